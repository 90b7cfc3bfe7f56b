/*
 * Runs one dialog for the import of four formats and starts the import from it. CVX_ImportDialog
 * stores the format and creates the dialog; Open then reads the source's layers, applies the
 * layer-table file and fills the controls. Changes to a new name go straight into the layer
 * records, which OkProcessing hands to the format's import after it has checked the fields and
 * prepared project, drawing and plan. The source path, the targets and the outcome travel in
 * DXF_ConvertState, where a Result of -1 is what a refused or cancelled dialog leaves.
 */
#include "plugins/convix/importdlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/listbox.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"
#include "plugins/convix/badfile.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/layertable.h"

// Sides in millimetres, short one first. The row index is also the paper number exchanged with
// CLI_GetDrawing and CLI_SetDrawing and the row of the paper combo box, so the order must stay.
const DXF_PaperSize DXF_PaperSizes[12] = {
    {"Ａ０", 841, 1189}, {"Ｂ０", 1030, 1456}, {"Ａ１", 594, 841}, {"Ｂ１", 728, 1030},
    {"Ａ２", 420, 594},  {"Ｂ２", 515, 728},   {"Ａ３", 297, 420}, {"Ｂ３", 364, 515},
    {"Ａ４", 210, 297},  {"Ｂ４", 257, 364},   {"Ａ５", 148, 210}, {"Ｂ５", 182, 257},
};

// Emptied at each OK and filled only when the drawing joins the project already open.
CVX_KeptProject CVX_Kept;

namespace {

const int kScaleList[] = {1, 10, 20, 50, 100, 200, 500};

// Control ids of the template DXFEXISTPROJ.
enum {
  kOk = 11,
  kCancel = 12,
  kProject = 1044,
  kDrawing = 1045,
  kHeading = 1007,
  kNewName = 1046,
  kLayers = 1138,
  kChange = 1000,
  kScale = 1043,
  kPaper = 1006,
  kPortrait = 1004,
  kLandscape = 1005,
};

// What sets the four dialogs apart.
struct Kind {
  const char* title;    // null: the template's caption
  const char* heading;  // null: the template's heading
  const char* noPath;
  const char* badFile;  // null: the question about missing layers
  const char* defaultScale;
};
// Indexed by CVX_Format, so the rows must keep that enum's order. Only the DXF row has no badFile,
// which makes Open ask whether to go on without layers.
const Kind kKinds[] = {
    {"Flexa/Modano入力", "Flexa/Modanoレイヤ", "Flexa/Modanoファイルが選択されていません",
     "Flexa/Modanoファイルのフォーマットが正しくありません", "100"},
    {"ＤＷＧ入力", "ＤＷＧレイヤ", "ＤＷＧファイルが選択されていません",
     "ＤＷＧファイルのフォーマットが正しくありません", "1"},
    {nullptr, nullptr, "ＤＸＦファイルのフォーマットが正しくありません", nullptr, "100"},
    {"OmniKMD入力", "OmniKMDｸﾗｽ", "ＯＰＤファイルが選択されていません",
     "ＯＰＤファイルのフォーマットが正しくありません", "100"},
};

// Declared first because g_dialog takes the procedure and the procedure calls g_dialog.
INT_PTR ImportProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_dialog(3000, ImportProc, "DXFEXISTPROJ");
INT_PTR ImportProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dialog.DefWndProc(h, m, unsigned(w), long(l)); }

// The run under way, and what each format keeps between its runs.
CVX_Format g_format = CVX_DXF;
// One paper row for each CVX_Format; Open replaces it when the current project has drawing
// settings.
int g_paperRow[4] = {0, 0, 0, 0};
// Outlives the dialog: ReleaseLayers frees it, except that a DXF import takes the list over and
// leaves null here.
DXF_LayerDef* g_dxfLayers = nullptr;
DWGlayerDef* g_dwgLayers = nullptr;
short g_previousPlan = -1;
bool g_runStarted = false;  // the OK processing reached the import run
int g_orientation = 2;      // 1 portrait, 2 landscape

bool IsDxfFamily() { return g_format == CVX_DXF || g_format == CVX_OKMD; }
const Kind& K() { return kKinds[g_format]; }
HWND D() { return g_dialog.Hwnd(); }

std::string Field(int id) {
  char text[300] = {};
  GetDlgItemTextA(D(), id, text, sizeof text);
  return text;
}

// The records as the list shows them: source name and new name.
struct Row {
  char* name;
  char* newName;
};
// The rows point into the live records, so writing through newName changes what the import
// receives. They follow the order of the linked list, which is how a list box index finds its
// record: index 2 is the third record.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  if (IsDxfFamily())
    for (DXF_LayerDef* d = g_dxfLayers; d; d = d->next) rows.push_back({d->Name, d->NewName});
  else
    for (DWGlayerDef* d = g_dwgLayers; d; d = d->Next) rows.push_back({d->Name, d->NewName});
  return rows;
}

void FillLayers() {
  // Clearing the list also drops the selection.
  SendDlgItemMessageA(D(), kLayers, LB_RESETCONTENT, 0, 0);
  for (const Row& r : Rows()) {
    const std::string row = CVX_LayerRow(r.name, r.newName);
    SendDlgItemMessageA(D(), kLayers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

void EnableNewName(BOOL on) {
  EnableWindow(GetDlgItem(D(), kChange), on);
  EnableWindow(GetDlgItem(D(), kNewName), on);
}

// The record of the selected row (the first without a selection).
Row* Selected(std::vector<Row>& rows) {
  LRESULT sel = SendDlgItemMessageA(D(), kLayers, LB_GETCURSEL, 0, 0);
  if (sel < 0) sel = 0;
  // Null when there are no layers, as after going on with a DXF file without any.
  return static_cast<size_t>(sel) < rows.size() ? &rows[static_cast<size_t>(sel)] : nullptr;
}

void ReleaseLayers() {
  // The state may still point at this list; that pointer has to go before the list is freed.
  if (DXF_ConvertState.ImportLayers == g_dxfLayers) DXF_ConvertState.ImportLayers = nullptr;
  DXF_ReleaseLayerDefs(g_dxfLayers);
  g_dxfLayers = nullptr;
}

// Closes the dialog with nothing imported; a null text closes it without a message.
void Refuse(const char* text) {
  if (text) g_dialog.ExclamationO(text);
  g_dialog.Close();
  DXF_ConvertState.Result = -1;
}

// The new names a layer-table file beside the source gives: the last entry
// of a source name wins.
void ApplyLayerTable() {
  const std::string& source = DXF_ConvertState.SourcePath;
  if (g_format == CVX_DXF || g_format == CVX_OKMD) {
    if (source.size() < 3) return;
    std::string table = CVX_LayerTablePath(source.c_str(), g_format == CVX_DXF ? CVX_TABLE_DXF : CVX_TABLE_OKMD);
    // Released before and after, so entries of another drawing's table don't mix with this one.
    DXF_ReleaseLayerTable();
    DXF_ReadLayerTable(table.c_str());
    DXF_ApplyLayerTable(g_dxfLayers);
    DXF_ReleaseLayerTable();
  } else {
    DWGreadLayerTable(source.c_str());
    // The DWG table stays loaded here; CVX_ImportDialog releases it once the dialog has ended.
    DWGapplyLayerTable(g_dwgLayers);
  }
}

std::string NumberText(double v) {
  char text[64];
  // Gives the shortest plain form: 100 becomes "100" and 2.5 becomes "2.5", without trailing
  // zeros.
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

int OkProcessing();

// The box of a source that gives no layer list: the format's message, the
// file and why (the message alone did not say which file, nor why).
void RefuseBadFile() {
  // A problem with the file itself comes first; only without one does the layer reader's result
  // choose the reason.
  const std::string& source = DXF_ConvertState.SourcePath;
  std::string why = CVX_FileProblem(source.c_str());
  if (why.empty()) {
    // A link file that reads gives no list only without classes.
    if (g_format == CVX_OKMD)
      why = "ｸﾗｽの定義がありません。";
    else if (DWGreadLayersResult() == -404)
      why = "このＤＷＧファイルの版(" + (DWGrefusedRelease().empty() ? std::string("R14以降") : DWGrefusedRelease()) +
            ")は読み込めません。読み込めるのはR11/R12とR13の版です。";
    else if (DWGreadLayersResult() == 0)
      why = "名前の付いたレイヤがありません。";
    else
      why = std::string(g_format == CVX_DWG ? "ＤＷＧ" : "Flexa/Modano") + "ファイルではないか、壊れています。";
  }
  // badFile is not null here, since Open takes the question instead for the format without one.
  Refuse(CVX_BadFileText(K().badFile, source.c_str(), why).c_str());
}

int Open(unsigned, unsigned, long) {
  HWND h = D();
  SendDlgItemMessageA(h, kLayers, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(h, kNewName, "");
  // CVX_ImportDialog relies on this 0 to recognise a dialog that was closed without an answer.
  DXF_ConvertState.Result = 0;
  // The columns of the rows line up only in a fixed-pitch font.
  SendDlgItemMessageA(h, kLayers, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  if (K().title) SetWindowTextA(h, K().title);
  if (K().heading) SetDlgItemTextA(h, kHeading, K().heading);
  SendDlgItemMessageA(h, kProject, EM_LIMITTEXT, 28, 0);
  SendDlgItemMessageA(h, kDrawing, EM_LIMITTEXT, 28, 0);
  // More can be typed than is kept: ChangeName stores what fits the 40-byte field.
  SendDlgItemMessageA(h, kNewName, EM_LIMITTEXT, 255, 0);
  SendDlgItemMessageA(h, kScale, CB_LIMITTEXT, 20, 0);
  std::string& source = DXF_ConvertState.SourcePath;
  if (source.empty()) {
    Refuse(K().noPath);
    return 1;
  }
  if (IsDxfFamily()) {
    // Frees the list that an earlier run of either DXF-family format may have left.
    ReleaseLayers();
    g_dxfLayers = DXF_PreReadLayers(source.c_str());
    if (!g_dxfLayers) {
      if (K().badFile) {
        RefuseBadFile();
        return 1;
      }
      if (g_dialog.QuestionYN("ＤＸＦファイルにレイヤ名が設定されていません。\n続行しますか？") == IDNO) {
        Refuse(nullptr);
        return 1;
      }
    }
  } else {
    g_dwgLayers = DWGreadLayers(source.c_str());
    if (!g_dwgLayers) {
      RefuseBadFile();
      return 1;
    }
  }
  // Has to come before FillLayers, or the rows would show the names from before the table was
  // applied.
  ApplyLayerTable();
  // The current project's name when there is one, else the file's.
  const char* fileName = DXFgetDefaultName(&source[0]);
  std::string project = fileName ? fileName : "";
  if (CLI_SetCurProject(0) == 0) {
    char name[300] = {};
    CLI_GetProjectName(name);
    project = name;
  }
  short paper = 0, orientation = 2;
  double width = 0, length = 0, scale = 0;
  std::string scaleText = K().defaultScale;
  // The current project's drawing settings replace the defaults. A stored scale of 0 is shown as
  // 100, also for DWG, whose own default is 1.
  if (CLI_GetDrawing(&paper, &width, &length, &orientation, &scale) == 0) {
    // A paper outside the table would leave OK without a row: the first row.
    g_paperRow[g_format] = paper >= 0 && paper < 12 ? paper : 0;
    if (orientation != 1 && orientation != 2) orientation = 2;
    scaleText = scale == 0 ? "100" : NumberText(scale);
  } else {
    // Set again in case the failed call changed it.
    orientation = 2;
    scaleText = K().defaultScale;
  }
  fileName = DXFgetDefaultName(&source[0]);
  const std::string drawing = fileName ? fileName : "";
  FillLayers();
  for (const DXF_PaperSize& p : DXF_PaperSizes) {
    const std::string row = std::string(p.Name) + "(" + NumberText(p.Short) + "×" + NumberText(p.Long) + ")";
    SendDlgItemMessageA(h, kPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  // These are suggestions; OK reads the text of the box, so another scale can be typed.
  for (int s : kScaleList)
    SendDlgItemMessageA(h, kScale, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(NumberText(s).c_str()));
  EnableNewName(FALSE);
  SetDlgItemTextA(h, kProject, project.c_str());
  SetDlgItemTextA(h, kDrawing, drawing.c_str());
  SetDlgItemTextA(h, kScale, scaleText.c_str());
  SendDlgItemMessageA(h, kPaper, CB_SETCURSEL, static_cast<WPARAM>(g_paperRow[g_format]), 0);
  // The radio group is bound to this variable, so it is set along with the buttons. OkProcessing
  // reads the portrait button itself.
  g_orientation = orientation;
  CheckDlgButton(h, kPortrait, orientation == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, kLandscape, orientation == 2 ? BST_CHECKED : BST_UNCHECKED);
  // A DXF import with a nonzero entry mode, or a DWG import with mode 3, runs OK at once. This
  // must stay last, because OkProcessing reads its input back from the controls. If a check fails
  // there, the dialog stays open for the user to correct the field.
  const int mode = DXF_ConvertState.EntryMode;
  if ((g_format == CVX_DXF && mode != 0) || (g_format == CVX_DWG && mode == 3)) OkProcessing();
  return 1;
}

int LayerSelected(unsigned, unsigned, long) {
  std::vector<Row> rows = Rows();
  Row* r = Selected(rows);
  if (!r) return 0;
  SetDlgItemTextA(D(), kNewName, r->newName);
  EnableNewName(TRUE);
  return 1;
}

int ChangeName(unsigned, unsigned, long) {
  const std::string text = Field(kNewName);
  if (text.empty()) {
    g_dialog.ExclamationO("レイヤ名が入力されていません");
    return 1;
  }
  // New names aren't compared with each other, so two source layers may get the same one.
  std::vector<Row> rows = Rows();
  Row* r = Selected(rows);
  if (!r) return 0;
  // Row holds bare pointers while CVX_SetNewName wants a 40-byte array, so the name is built here
  // and copied whole. NewName must therefore have at least 40 bytes in both record types.
  char field[40];
  CVX_SetNewName(field, text.c_str());
  std::memcpy(r->newName, field, sizeof field);
  FillLayers();
  // The refill dropped the selection, so the name can't be edited again until a row is picked.
  SetDlgItemTextA(D(), kNewName, "");
  EnableNewName(FALSE);
  return 1;
}

int Cancel(unsigned, unsigned, long) {
  g_dialog.Close();
  DXF_ConvertState.Result = -1;
  // An OKMD list is kept until the next Open of a DXF-family import releases it.
  if (g_format == CVX_DXF) ReleaseLayers();
  return 1;
}

int Ok(unsigned, unsigned, long) { return OkProcessing(); }

// Checks the input, settles the target project, sets paper and scale, inserts the plan and starts
// the import. A failed check shows its message and returns with the dialog still open, so this can
// run several times for one dialog.
int OkProcessing() {
  HWND h = D();
  Mouse.Wait();
  if (g_format == CVX_DXF) DXF_SetLinkKind(2);
  if (g_format == CVX_OKMD) DXF_SetLinkKind(1);
  const std::string project = Field(kProject), drawing = Field(kDrawing), scaleText = Field(kScale);
  const LRESULT paperSel = SendDlgItemMessageA(h, kPaper, CB_GETCURSEL, 0, 0);
  // Without a selection the combo box answers a negative index; row 0 keeps the table lookup below
  // in range.
  const int row = paperSel >= 0 && paperSel < 12 ? static_cast<int>(paperSel) : 0;
  g_paperRow[g_format] = row;
  const short orientation = IsDlgButtonChecked(h, kPortrait) == BST_CHECKED ? 1 : 2;
  // In entry mode 3 these two formats skip the name checks and the choice of project, and use the
  // target window already set.
  const bool placement = DXF_ConvertState.EntryMode == 3 && (g_format == CVX_DXF || g_format == CVX_DWG);
  g_previousPlan = -1;
  // Clears what an earlier attempt in the same dialog may have filled.
  CVX_Kept = CVX_KeptProject();
  if (!placement) {
    if (project.empty()) {
      // The wait cursor set at the top is taken back before each message.
      Mouse.BackCursor();
      g_dialog.ExclamationO("プロジェクト名が入力されていません。");
      SetFocus(GetDlgItem(h, kProject));
      return 1;
    }
    if (drawing.empty()) {
      Mouse.BackCursor();
      g_dialog.ExclamationO("図面名が入力されていません。");
      SetFocus(GetDlgItem(h, kDrawing));
      return 1;
    }
    // Result serves as a flag for the next steps: 0 sets up the target window's project under the
    // typed name, -1 adds the drawing to the open project. With "A" open, typing "A" gives -1 and
    // typing "B" leaves 0.
    DXF_ConvertState.Result = 0;
    const LONG current = CLI_GetCurWindow();
    if (current > 0 && CLI_SetCurWindow(current) == 0) {
      char name[300] = {};
      CLI_GetProjectName(name);
      if (project == name) DXF_ConvertState.Result = -1;
    }
    if (DXF_ConvertState.Result == 0) {
      if (g_format == CVX_DXF) CLI_SetCurWindow(DXF_ConvertState.TargetWindow);
      CLI_SetCurProject(DXF_ConvertState.TargetWindow);
      std::string p = project, empty;
      CLI_SetProjectName(&p[0]);
      empty = "";
      CLI_SetProjectDate(&empty[0]);
      CLI_SetProjectComment(&empty[0]);
    } else {
      // Plan names must be unique within the project; the comparison is exact, so names differing
      // in case pass.
      for (LONG i = 0; i < CLI_CountPlan(); ++i) {
        CLI_PlanStruct plan{};
        if (CLI_GetPlan(&plan, i) == 0 && drawing == plan.Name) {
          Mouse.BackCursor();
          g_dialog.ExclamationO("同一図面名が存在します。");
          SetDlgItemTextA(h, kDrawing, "");
          return 1;
        }
      }
      // Must be read before CLI_SetDrawing below overwrites the settings. kept is true only if
      // both calls succeed.
      CVX_Kept.kept =
          CLI_GetEditFlag(&CVX_Kept.edit) == 0 && CLI_GetDrawing(&CVX_Kept.paper, &CVX_Kept.width, &CVX_Kept.length,
                                                                 &CVX_Kept.orientation, &CVX_Kept.scale) == 0;
      std::string title = drawing + "/" + project;
      CLI_SetTitle(&title[0]);
      // From here the open project is the target, which the plan insertion below depends on.
      DXF_ConvertState.TargetProject = static_cast<int32_t>(CLI_GetCurFile());
      DXF_ConvertState.TargetWindow = static_cast<int32_t>(CLI_GetCurWindow());
      if (g_format == CVX_DXF) g_previousPlan = CLI_GetCurPlan();
    }
  }
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  const double scale = CVX_ScaleOf(scaleText.c_str());
  // Refuses text without a number, which CVX_ScaleOf turns into 0, and scales below 1 such as 0.5.
  // The negated test would refuse a NaN too.
  if (!(scale >= 1)) {
    Mouse.BackCursor();
    g_dialog.ExclamationO("縮尺の値が不正です。");
    return 1;
  }
  const DXF_PaperSize& p = DXF_PaperSizes[row];
  // Portrait puts the short side across, landscape the long one. Ａ３ landscape at scale 100 gives
  // 420 by 297 here and 42000 by 29700 in the state, while CLI_SetDrawing gets the unscaled sides.
  const double width = orientation == 1 ? p.Short : p.Long, length = orientation == 1 ? p.Long : p.Short;
  DXF_ConvertState.Scale = scale;
  DXF_ConvertState.PaperWidth = width * scale;
  DXF_ConvertState.PaperLength = length * scale;
  CLI_SetDrawing(static_cast<short>(row), width, length, orientation, scale);
  CLI_PlanStruct plan{};
  sjis::CopyBounded(plan.Name, sizeof plan.Name, drawing.c_str());
  DXF_ConvertState.TargetPlan = CLI_InsertPlan(&plan, -1);
  g_dialog.Close();
  // Set before the import, or CVX_ImportDialog would take a Result of 0 for a dialog closed
  // unanswered.
  g_runStarted = true;
  if (g_format == CVX_OKMD) {
    CVX_RunOkmdImport(g_dxfLayers);
  } else if (IsDxfFamily()) {
    // The list is handed over, so the global is cleared first and a later ReleaseLayers can't free
    // it again.
    DXF_LayerDef* layers = g_dxfLayers;
    g_dxfLayers = nullptr;
    CVX_RunDxfImport(layers, g_previousPlan);
  } else {
    CVX_RunDwgImport(g_dwgLayers);
  }
  return 1;
}

// These objects take the address of g_dialog and must be defined after it, as objects of one file
// are constructed in order of definition. The events tie each control to its handler.
C_PUSHBUTTON g_ok(&g_dialog, kOk), g_cancel(&g_dialog, kCancel), g_change(&g_dialog, kChange);
C_LISTBOX g_layerList(&g_dialog, kLayers, 0);
// 縦 is a plain radio button: the group checks the one clicked.
C_GROUP g_orientationGroup(&g_dialog, 200, &g_orientation, nullptr);
C_RADIOBUTTON g_portrait(&g_dialog, &g_orientationGroup, kPortrait, 1),
    g_landscape(&g_dialog, &g_orientationGroup, kLandscape, 2);
C_EVENT g_onOpen(&g_dialog, Open, unsigned(CLIB_EV_CREATE));
C_EVENT g_onOk(&g_ok, Ok, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onCancel(&g_cancel, Cancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onChange(&g_change, ChangeName, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSelect(&g_layerList, LayerSelected, unsigned(CLIB_EV_CHANGED));

}  // namespace

// Pads a short name to 30 bytes so the new names form a column: "WALL" gets 26 blanks. The export
// dialog builds its rows with this as well.
std::string CVX_LayerRow(const char* name, const char* newName) {
  std::string row = name ? name : "";
  if (row.size() > 30)
    row.resize(sjis::CutLength(row.c_str(), 29));
  else
    row.append(30 - row.size(), ' ');
  return row + (newName ? newName : "");
}

// Reads the leading number and ignores the rest: " 50abc" gives 50 and "1/100" gives 1. Scanning
// by hand keeps strtod from accepting words or hexadecimal, so "inf" and "0x10" both give 0.
double CVX_ScaleOf(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
  }
  if (!digits) return 0;
  // An exponent counts only if a digit follows: "2e3" is 2000, but "2e" is 2.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
      p = q;
    }
  }
  const double v = std::strtod(std::string(start, p).c_str(), nullptr);
  // NaN fails v == v, and an overflowing "1e400" fails the bounds; both answer 0, which OK refuses
  // as a scale.
  return v == v && v < 1e300 && v > -1e300 ? v : 0;
}

void CVX_SetNewName(char (&field)[40], const char* text) { sjis::CopyBounded(field, sizeof field, text ? text : ""); }

// Answers 0 whenever the dialog ran, even if it was cancelled, and -1 if it could not be made;
// whether anything was imported is told by DXF_ConvertState.Result.
int CVX_ImportDialog(CVX_Format format) {
  g_format = format;
  g_dwgLayers = nullptr;
  g_runStarted = false;
  const int ran = g_dialog.Create();
  if (format == CVX_DWG || format == CVX_FLX) DWGreleaseLayerTable();
  // Closed by Escape or the close box, the dialog imported nothing: the
  // caller is told so, as after Cancel, and keeps no empty project.
  if (ran && !g_runStarted && DXF_ConvertState.Result == 0) DXF_ConvertState.Result = -1;
  return ran ? 0 : -1;
}
