// The File-menu entries of file input and output, the style registrations
// and saved-project printing, with their dialogs.
#include "core/shell/filemenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/combo.h"
#include "core/classlib/listbox.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/window.h"
#include "core/database/custmdata.h"
#include "core/dialogs/lineregdlg.h"
#include "core/dialogs/patternregdlg.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/database/projectfile.h"
#include "core/database/quietproject.h"
#include "core/database/windowdata.h"
#include "core/dialogs/fontregdlg.h"
#include "core/io/filedialog.h"
#include "core/io/print.h"
#include "core/shell/defaultparams.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace {

// ----- the registration dialogs -----

// The drawing view's window and its project become current, then the
// dialog runs on them.
void ViewCurrent() {
  CTkmdView* view = APP_GetView();
  if (view && view->m_windowId > 0 && FileWindowList.SetCurWindow(view->m_windowId) == 0 && CurWindow)
    FileWindowList.SetCurFile(CurWindow->GetFileId());
}

}  // namespace

int APP_OpenLineStyleRegistration() { return ViewCurrent(), DLG_LineStyleRegistration(), 1; }
int APP_OpenFontRegistration() { return ViewCurrent(), DLG_FontRegistration(), 1; }
int APP_OpenPatternRegistration() { return ViewCurrent(), DLG_PatternRegistration(), 1; }

// ----- file lists -----

namespace {

const char kMoveFilter1[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmd2;*.kmc|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
const char kMoveFilter0[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)|*.kmd;*.kmc|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
const char kPrintFilter1[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc;*.kmd;*.kmd2)|*.kmc;*.kmd;*.kmd2|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";
const char kPrintFilter0[] = "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc;*.kmd;*.kmd2)|*.kmc;*.kmd|部品ﾌｧｲﾙ(*.kmp)|*.kmp|";

// The filter of the file input and output: the project and parts files,
// then every file type that plug-ins registered.
std::string MoveFilter() {
  std::string f = APP_ShellType == 1 ? kMoveFilter1 : kMoveFilter0;
  for (int i = 0; i < FileDialogs.CountFileTypes(); ++i)
    if (const CAD_FileTypeStruct* t = FileDialogs.GetFileType(i))
      f += std::string(t->Name) + "(" + t->Pattern + ")|" + t->Pattern + "|";
  return f;
}

}  // namespace

int APP_MoveProjectFiles() {
  if (APP_ShellType == 1) {
    C_WINDOW* main = APP_LibMainWindow();
    FileDialogs.SetProjectFilter();
    FileDialogs.FileOutputDialog(main ? main->Hwnd() : nullptr);
  } else {
    FileDialogs.SetFilter(MoveFilter().c_str(), 1);
    APP_RunMoveList(MoveFilter());
  }
  return 1;
}

int APP_PrintSavedProjects() {
  FileDialogs.SetFilter(APP_ShellType == 1 ? kPrintFilter1 : kPrintFilter0, 1);
  if (APP_ShellType == 1) {
    C_WINDOW* main = APP_LibMainWindow();
    FileDialogs.SavedPrintDialog(main ? main->Hwnd() : nullptr);
  } else {
    APP_RunSavedPrintList();
  }
  return 1;
}

// ----- the plan-and-layer dialog -----

namespace {

INT_PTR LayerProc(HWND h, UINT m, WPARAM w, LPARAM l);

// Controls: the plan list 102, the layer list 101, "印刷" 114 and "非印刷"
// 115, the options "包絡" 131 and "線巾付" 132.
enum { kLayerList = 101, kPlanList = 102, kPrinted = 114, kNotPrinted = 115, kEnvelope = 131, kLineWidths = 132 };

// The dialog's controls, made at its first use.
struct LayerForm {
  C_DIALOGBOX dialog{135, LayerProc, "SAVEPRINT_LAYER"};
  C_COMBO layerPlanBox{&dialog, kPlanList, 0};
  C_LISTBOX layerListBox{&dialog, kLayerList, 0};
  C_PUSHBUTTON layerPrinted{&dialog, kPrinted};
  C_PUSHBUTTON layerNotPrinted{&dialog, kNotPrinted};
  C_PUSHBUTTON layerOk{&dialog, IDOK};
  C_PUSHBUTTON layerCancel{&dialog, IDCANCEL};
};
void BindLayerForm(LayerForm& c);
CLIB_FirstUse<LayerForm, BindLayerForm> LayerBox;
INT_PTR LayerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return LayerBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

// Result word: 0 OK, -1 otherwise; the two options.
int g_layerResult = -1;
int g_envelope = 0, g_lineWidths = 0;
LONG g_layerWindow = 0;
int16_t g_layerPlan = 0;  // the plan whose layers are listed

bool ShowControlPlanLayer() { return CustmData.GetProfileInt(CUSTM_SEC_OTHER, "ShowControlPlanLayer", 0) != 0; }

// Every step on the quiet project first makes its window current.
CAD_WindowData* LayerWindow() {
  if (g_layerWindow <= 0 || CLI_SetCurProject(g_layerWindow) != 0) return nullptr;
  return CurWindow;
}

void ModeButtons(HWND h, BOOL printed, BOOL notPrinted) {
  EnableWindow(GetDlgItem(h, kPrinted), printed);
  EnableWindow(GetDlgItem(h, kNotPrinted), notPrinted);
}

const char* ModeText(int mode) {
  switch (mode) {
    case CAD_LAYER_DRAW: return "＊印刷";
    case CAD_LAYER_EDIT:
    case CAD_LAYER_REFER:
    case CAD_LAYER_DISPLAY: return "　印刷";
    case CAD_LAYER_HIDDEN: return "非印刷";
    default: return "";
  }
}

// One line per layer of the plan: its mode, how many plans share it, its
// name; the item data is the layer's position in the plan.
void FillLayers(HWND h, int16_t plan) {
  SendDlgItemMessageA(h, kLayerList, LB_RESETCONTENT, 0, 0);
  if (!LayerWindow()) return;
  const bool showControl = ShowControlPlanLayer();
  CLI_InitCountSharedLayer();
  for (LONG i = 0; i < CLI_CountLayer(plan); ++i) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(plan, &l, i) != 0) continue;
    if (!showControl && std::strcmp(l.Name, kControlLayerName) == 0) continue;
    char line[160];
    std::snprintf(line, sizeof line, "%s　 [%d] %s", ModeText(l.Mode), CLI_CountSharedLayer(plan, i), l.Name);
    const LRESULT at = SendDlgItemMessageA(h, kLayerList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    if (at >= 0) SendDlgItemMessageA(h, kLayerList, LB_SETITEMDATA, static_cast<WPARAM>(at), i);
  }
  CLI_TermCountSharedLayer();
}

int LayerOpen(unsigned, unsigned, long) {
  HWND h = LayerBox().dialog.Hwnd();
  SendDlgItemMessageA(h, kLayerList, LB_RESETCONTENT, 0, 0);
  g_layerResult = -1;
  g_layerPlan = 0;
  if (CAD_WindowData* w = LayerWindow()) {
    int16_t plan = w->GetCurPlan();
    const int16_t control = CLI_GetControlPlanId();
    if (control > 0 && plan == control) plan = CLI_GetPlanId(static_cast<LONG>(1));
    const bool showControl = ShowControlPlanLayer();
    for (LONG i = 0; i < CLI_CountPlan(); ++i) {
      CLI_PlanStruct p{};
      if (CLI_GetPlan(&p, i) != 0) continue;
      if (!showControl && std::strcmp(p.Name, kControlPlanName) == 0) continue;
      const LRESULT at = SendDlgItemMessageA(h, kPlanList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.Name));
      if (at < 0) continue;
      const int16_t id = CLI_GetPlanId(i);
      SendDlgItemMessageA(h, kPlanList, CB_SETITEMDATA, static_cast<WPARAM>(at), id);
      if (id == plan) SendDlgItemMessageA(h, kPlanList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    if (plan == 0) plan = CLI_GetPlanId(static_cast<LONG>(0));
    g_layerPlan = plan;
    FillLayers(h, plan);
  }
  CheckDlgButton(h, kEnvelope, BST_CHECKED);
  CheckDlgButton(h, kLineWidths, BST_CHECKED);
  ModeButtons(h, FALSE, FALSE);
  return 1;
}

// Another plan: its own layers, with their own marks, are listed and the
// window shows that plan from now on.
int LayerPlanChange(unsigned, unsigned, long) {
  HWND h = LayerBox().dialog.Hwnd();
  const LRESULT at = SendDlgItemMessageA(h, kPlanList, CB_GETCURSEL, 0, 0);
  if (at < 0) return 1;
  g_layerPlan = static_cast<int16_t>(SendDlgItemMessageA(h, kPlanList, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  SendDlgItemMessageA(h, kLayerList, LB_RESETCONTENT, 0, 0);
  if (CAD_WindowData* w = LayerWindow()) w->SetCurPlan(g_layerPlan);
  FillLayers(h, g_layerPlan);
  ModeButtons(h, FALSE, FALSE);
  return 1;
}

// The buttons follow the mode of the line that has the focus.
int LayerSelect(unsigned, unsigned, long) {
  HWND h = LayerBox().dialog.Hwnd();
  const LRESULT caret = SendDlgItemMessageA(h, kLayerList, LB_GETCARETINDEX, 0, 0);
  CAD_WindowData* w = LayerWindow();
  if (caret < 0 || !w) return 1;
  const LONG pos = static_cast<LONG>(SendDlgItemMessageA(h, kLayerList, LB_GETITEMDATA, static_cast<WPARAM>(caret), 0));
  switch (w->GetPLayerMode(g_layerPlan, pos)) {
    case CAD_LAYER_DRAW: ModeButtons(h, FALSE, FALSE); break;
    case CAD_LAYER_EDIT:
    case CAD_LAYER_REFER:
    case CAD_LAYER_DISPLAY: ModeButtons(h, FALSE, TRUE); break;
    case CAD_LAYER_HIDDEN: ModeButtons(h, TRUE, FALSE); break;
    default: ModeButtons(h, TRUE, TRUE); break;
  }
  return 1;
}

// A double click makes the layer the plan's drawing layer.
int LayerDoubleClick(unsigned, unsigned, long) {
  HWND h = LayerBox().dialog.Hwnd();
  const LRESULT caret = SendDlgItemMessageA(h, kLayerList, LB_GETCARETINDEX, 0, 0);
  CAD_WindowData* w = LayerWindow();
  if (caret >= 0 && w) {
    w->SetDrawPLayer(g_layerPlan, static_cast<LONG>(SendDlgItemMessageA(h, kLayerList, LB_GETITEMDATA,
                                                                        static_cast<WPARAM>(caret), 0)));
    w->SetCurPlan(g_layerPlan);
  }
  FillLayers(h, g_layerPlan);
  ModeButtons(h, FALSE, FALSE);
  return 1;
}

// The chosen layers of the listed plan become printed (shown only) or not
// printed, in the window's own plan-layer entries; the drawing layer stays.
void MarkLayers(char mode) {
  HWND h = LayerBox().dialog.Hwnd();
  if (g_layerWindow <= 0 || FileWindowList.SetCurWindow(g_layerWindow) != 0 || !CurWindow) return;
  CAD_WindowData* w = CurWindow;
  bool changed = false;
  const LRESULT count = SendDlgItemMessageA(h, kLayerList, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendDlgItemMessageA(h, kLayerList, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
    const LONG pos = static_cast<LONG>(SendDlgItemMessageA(h, kLayerList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (w->GetPLayerMode(g_layerPlan, pos) == CAD_LAYER_DRAW) continue;
    w->SetPLayerMode(g_layerPlan, pos, mode);
    changed = true;
  }
  if (FileWindowList.SetCurFile(w->GetFileId()) == 0) w->SetCurPlan(g_layerPlan);
  if (changed) FillLayers(h, g_layerPlan);
}
int LayerPrinted(unsigned, unsigned, long) {
  MarkLayers(CAD_LAYER_DISPLAY);
  return 1;
}
int LayerNotPrinted(unsigned, unsigned, long) {
  MarkLayers(CAD_LAYER_HIDDEN);
  return 1;
}

int LayerOk(unsigned, unsigned, long) {
  HWND h = LayerBox().dialog.Hwnd();
  g_envelope = IsDlgButtonChecked(h, kEnvelope) == BST_CHECKED;
  g_lineWidths = IsDlgButtonChecked(h, kLineWidths) == BST_CHECKED;
  if (LayerWindow() && g_layerPlan > 0) CLI_SetCurPlan(g_layerPlan);
  g_layerResult = 0;
  LayerBox().dialog.Close();
  return 1;
}
int LayerCancel(unsigned, unsigned, long) {
  g_layerResult = -1;
  LayerBox().dialog.Close();
  return 1;
}

void BindLayerForm(LayerForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, LayerOpen, unsigned(CLIB_EV_CREATE)},
      {&c.layerPlanBox, LayerPlanChange, unsigned(CLIB_EV_CHANGED)},
      {&c.layerListBox, LayerSelect, unsigned(CLIB_EV_CHANGED)},
      {&c.layerListBox, LayerDoubleClick, unsigned(CLIB_EV_DBLCLK)},
      {&c.layerPrinted, LayerPrinted, unsigned(CLIB_EV_CLICKED)},
      {&c.layerNotPrinted, LayerNotPrinted, unsigned(CLIB_EV_CLICKED)},
      {&c.layerOk, LayerOk, unsigned(CLIB_EV_CLICKED)},
      {&c.layerCancel, LayerCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

struct WaitCursor {
  WaitCursor() { Mouse.Wait(); }
  ~WaitCursor() { Mouse.Arrow(); }
};

// The window's print settings from the settings file.
void TakePrintSettings(CAD_WindowData* w) {
  w->SetPrintTextAngle(CustmData.GetTextAngle() == 0 ? 1 : 0);
  int divide = 0;
  w->SetPrintCircleMode(CustmData.GetArcDivide(&divide) == 0 ? 1 : 0);
  w->SetCircleDivide(static_cast<uint16_t>(divide));
  w->SetPointPrint(CustmData.GetPointP() != 0 ? 1 : 0);
  w->SetPointType(CustmData.GetPointT() != 0 ? 1 : 2);
  w->SetPointSize(CustmData.GetPointS());
}

}  // namespace

int APP_PrintSavedProject(HWND owner, char* path) {
  if (!path || !*path) return 1;
  FileDialogs.SetFileName(path);
  const std::string ext = PKD_Extension(path);
  // What was current before: the print leaves it so.
  const LONG keptWindow = CurWindow ? CurWindow->GetWindowId() : 0;
  const LONG keptFile = CurFile ? CurFile->GetFileId() : 0;
  // 2. A packed project is read from its unpacked copy, deleted at the end.
  const bool packed = ext == ".KMD2" || ext == ".KMC";
  std::string work = path;
  // Unpacked copies are found and removed by the packed file's name. When a
  // project of its own has this file open, the print unpacks a private copy
  // of the file, so that the removal never takes that project's files.
  std::string source = path, privateFolder;
  bool unpacked = true;
  std::string why;  // what the unpacking found, for the box of a failed read
  if (packed) {
    char copy[MAX_PATH] = {};
    char folder[MAX_PATH] = {};
    if (PKD_GetTempKMD(path, copy, sizeof copy) == 0) {
      if (PKD_MakeTempFolder(folder, sizeof folder) == 0) {
        privateFolder = folder;
        source = privateFolder + "\\print" + ext;
        unpacked = CopyFileA(path, source.c_str(), TRUE) != 0;
        if (!unpacked) why = "the private copy cannot be written";
      } else {
        unpacked = false;
        why = "no temporary folder can be made";
      }
    }
    copy[0] = '\0';
    WaitCursor wait;
    if (unpacked) {
      unpacked = (ext == ".KMD2" ? PKD_ExpandKMD2(source.c_str(), copy, 1, sizeof copy)
                                 : PKD_ExpandKMC(source.c_str(), copy, 1, sizeof copy)) == 0;
      if (!unpacked) why = PKD_Problem();
    }
    work = copy;
  }
  // 3.
  const LONG fileId = FileWindowList.InsertFile();
  const LONG windowId = fileId > 0 ? FileWindowList.InsertWindow(fileId) : 0;
  if (windowId > 0 && FileWindowList.SetCurFile(fileId) == 0) {
    CAD_FileData* f = CurFile;
    // 5.
    bool read;
    {
      WaitCursor wait;
      read = unpacked && f->LoadProjectFile(work.c_str(), 1) == 0;
    }
    if (!read) {
      // Which of the chosen files, and why: a list prints several.
      if (unpacked) why = CAD_FileProblem();
      const std::string text = std::string("図面が読み込めないため、印刷できません。\n") + APP_FileAndWhy(path, why);
      if (C_WINDOW* main = APP_LibMainWindow()) main->ExclamationO(text.c_str());
    } else {
      // 6.
      FileWindowList.SetCurFile(fileId);
      if (FileWindowList.SetCurWindow(windowId) == 0) {
        CurWindow->UpdatePlanLayers(1);
        CurWindow->UpdateLayers(1);
        CurWindow->SetDrawSize(800, 600);
      }
      // 7.
      CLI_MaskPaint(1);
      CLI_SetCurPlan(static_cast<short>(0));
      if (owner) EnableWindow(owner, FALSE);
      g_layerWindow = windowId;
      g_layerResult = -1;
      LayerBox().dialog.Create();
      g_layerWindow = 0;
      if (g_layerResult == 0) {
        // 8. The setting and path files by the kind of the read project.
        {
          WaitCursor wait;
          const std::string kind = PKD_Extension(work.c_str());
          std::string set;
          if (kind == ".KMD" || kind == ".KMT") {
            set = PKD_WithExtension(work.c_str(), ".SET");
          } else {
            char parts[MAX_PATH];
            QPR_PartsSettingPath(parts, sizeof parts);
            set = parts;
          }
          f->LoadSetFile(set.c_str());
          f->LoadPathFile(PKD_WithExtension(set.c_str(), ".PTH").c_str());
        }
        // 9, 10.
        FileWindowList.SetCurWindow(windowId);
        FileWindowList.SetCurFile(fileId);
        if (CAD_WindowData* w = FileWindowList.FindWindow(windowId)) {
          w->SetWysiwygMode(g_lineWidths ? 1 : 0);
          w->SetHiddenMode(g_envelope ? 1 : 0);
          if (g_envelope) {
            WaitCursor wait;
            f->ResetSelectPrim();
            f->HideProcess();
          }
          TakePrintSettings(w);
          // 11.
          PRN_PrintCurrentWindow(windowId, windowId);
        }
      }
      if (owner) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
      }
      CLI_MaskPaint(0);
    }
  }
  // 13 to 15: every record and copy made here goes.
  if (windowId > 0) FileWindowList.DeleteWindow(windowId);
  if (fileId > 0) FileWindowList.DeleteFile(fileId);
  if (packed) PKD_DeleteTempKMD2(source.c_str());
  if (!privateFolder.empty()) {
    DeleteFileA(source.c_str());
    RemoveDirectoryA(privateFolder.c_str());
  }
  if (keptFile > 0 && FileWindowList.FindFile(keptFile)) FileWindowList.SetCurFile(keptFile);
  if (keptWindow > 0 && FileWindowList.FindWindow(keptWindow)) FileWindowList.SetCurWindow(keptWindow);
  CLI_RedrawWindow();
  return 1;
}
