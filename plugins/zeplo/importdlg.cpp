// "ＺＥＰＬＯ入力": names, paper and scale of the new plan and the names
// the ZEPLO layers get; OK makes the plan and reads the file into it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/listbox.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"
#include "plugins/zeplo/zeplo.h"

namespace {

struct Paper {
  const char* name;
  int shortSide, longSide;
};
// The row number is also the paper number exchanged with CLI_GetDrawing and CLI_SetDrawing, so the
// order must stay. The count of 12 is repeated in the range checks of Open and OkStep. Sizes are
// in millimetres.
const Paper kPapers[12] = {
    {"Ａ０", 841, 1189}, {"Ｂ０", 1030, 1456}, {"Ａ１", 594, 841}, {"Ｂ１", 728, 1030},
    {"Ａ２", 420, 594},  {"Ｂ２", 515, 728},   {"Ａ３", 297, 420}, {"Ｂ３", 364, 515},
    {"Ａ４", 210, 297},  {"Ｂ４", 257, 364},   {"Ａ５", 148, 210}, {"Ｂ５", 182, 257},
};
const int kScales[] = {1, 10, 20, 50, 100, 200, 500};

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

INT_PTR ImportProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_dialog(3000, ImportProc, "DXFEXISTPROJ");
INT_PTR ImportProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dialog.DefWndProc(h, m, unsigned(w), long(l)); }

// 1 is portrait, 2 landscape, matching the values given to the radio buttons below. Open sets it
// from the current drawing.
int g_orientation = 2;
bool g_runStarted = false;  // OK reached the read
std::vector<ZPL_NamePair> g_names;

HWND D() { return g_dialog.Hwnd(); }
std::string Field(int id) {
  char text[300] = {};
  GetDlgItemTextA(D(), id, text, sizeof text);
  return text;
}

// Rows follow the order of ZPL_Import.layers, which Selected relies on. Layer 7 shows as "7", 29
// blanks and its name.
void FillLayers() {
  SendDlgItemMessageA(D(), kLayers, LB_RESETCONTENT, 0, 0);
  for (const ZPL_LayerNode& n : ZPL_Import.layers) {
    std::string row = std::to_string(n.number);
    row.append(30 - row.size(), ' ');
    row += n.name;
    SendDlgItemMessageA(D(), kLayers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

void EnableNewName(BOOL on) {
  EnableWindow(GetDlgItem(D(), kChange), on);
  EnableWindow(GetDlgItem(D(), kNewName), on);
}

// Null when no row is selected. The pointer goes into ZPL_Import.layers, so it must not be kept
// past a change of that vector.
ZPL_LayerNode* Selected() {
  const LRESULT sel = SendDlgItemMessageA(D(), kLayers, LB_GETCURSEL, 0, 0);
  return sel >= 0 && static_cast<size_t>(sel) < ZPL_Import.layers.size() ? &ZPL_Import.layers[sel] : nullptr;
}

// Ends the dialog with a message; the result of -1 makes ZPL_ImportDialog report that nothing was
// imported.
void Refuse(const std::string& text) {
  g_dialog.ExclamationO(text.c_str());
  g_dialog.Close();
  ZPL_Import.result = -1;
}

// The file's name without folder and without anything from its first dot.
std::string DefaultName(const std::string& path) {
  const char* s = path.c_str();
  // The second byte of a Shift-JIS character can equal a backslash, so a plain byte search could
  // split the name inside a character. "C:\a\plan.v2.zeplo" gives "plan".
  const char* slash = sjis::FindLastChar(s, '\\');
  std::string name = slash ? slash + 1 : s;
  const char* dot = sjis::FindChar(name.c_str(), '.');
  if (dot) name.resize(static_cast<size_t>(dot - name.c_str()));
  return name;
}

// Declared ahead because Open runs it directly in mode 3.
int OkStep();

// Runs while the window is created: it loads the file once to learn its layer numbers, then fills
// the fields from the file's name, the saved layer names and the current drawing. The records are
// not kept; ZPL_ReadFile loads them again.
int Open(unsigned, unsigned, long) {
  HWND h = D();
  SetWindowTextA(h, "ＺＥＰＬＯ入力");
  SetDlgItemTextA(h, kHeading, "ＺＥＰＬＯﾚｲﾔ");
  SendDlgItemMessageA(h, kLayers, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(h, kNewName, "");
  ZPL_Import.result = 0;
  SendDlgItemMessageA(h, kLayers, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  SendDlgItemMessageA(h, kProject, EM_LIMITTEXT, 28, 0);
  SendDlgItemMessageA(h, kDrawing, EM_LIMITTEXT, 28, 0);
  SendDlgItemMessageA(h, kNewName, EM_LIMITTEXT, 255, 0);
  SendDlgItemMessageA(h, kScale, CB_LIMITTEXT, 20, 0);
  const std::string& path = ZPL_Import.path;
  if (path.empty()) {
    Refuse("ＺＥＰＬＯファイルが選択されていません");
    return 1;
  }
  ZPL_File file;
  std::string why;
  std::vector<int> numbers;
  if (ZPL_LoadFile(path.c_str(), file, &why)) numbers = ZPL_ScanLayers(file);
  if (numbers.empty()) {
    // The load succeeded if no reason was given, so what is missing is a record with a layer
    // number.
    if (why.empty()) why = "レイヤ番号のあるレコードがありません。";
    Refuse("ＺＥＰＬＯファイルのフォーマットが正しくありません\n" + path + "\n" + why);
    return 1;
  }
  ZPL_Import.layers.clear();
  for (int n : numbers) {
    // A layer is named after its number unless the saved table has a name for it; among several
    // entries the last one wins.
    ZPL_LayerNode node{std::to_string(n), n};
    for (const ZPL_NamePair& p : g_names)
      if (p.number == n) node.name = p.name;
    ZPL_Import.layers.push_back(node);
  }
  std::string project = DefaultName(path);
  // Taken before the project name may be replaced by that of the current project, so the drawing
  // keeps the file's name.
  const std::string drawing = project;
  if (CLI_SetCurProject(0) == 0) {
    char name[300] = {};
    CLI_GetProjectName(name);
    project = name;
  }
  short paper = 0, orientation = 2;
  double width = 0, length = 0, scale = 0;
  std::string scaleText = "100";
  if (CLI_GetDrawing(&paper, &width, &length, &orientation, &scale) != -1) {
    if (orientation != 1 && orientation != 2) orientation = 2;
    // The fraction is cut off, so 50.5 is offered as 50; a scale of 0 leaves the preset 100.
    if (scale != 0) scaleText = std::to_string(static_cast<long>(scale));
  } else {
    // Set again because the failed call was given the variable to write to.
    orientation = 2;
  }
  FillLayers();
  for (const Paper& p : kPapers) {
    const std::string row =
        std::string(p.name) + "(" + std::to_string(p.shortSide) + "×" + std::to_string(p.longSide) + ")";
    SendDlgItemMessageA(h, kPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  for (int s : kScales)
    SendDlgItemMessageA(h, kScale, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(s).c_str()));
  EnableNewName(FALSE);
  SetDlgItemTextA(h, kProject, project.c_str());
  SetDlgItemTextA(h, kDrawing, drawing.c_str());
  SetDlgItemTextA(h, kScale, scaleText.c_str());
  SendDlgItemMessageA(h, kPaper, CB_SETCURSEL, static_cast<WPARAM>(paper >= 0 && paper < 12 ? paper : 0), 0);
  g_orientation = orientation;
  CheckDlgButton(h, kPortrait, orientation == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, kLandscape, orientation == 2 ? BST_CHECKED : BST_UNCHECKED);
  // Has to come last: OkStep reads its values back from the controls filled above. In this mode
  // the import runs without waiting for the user.
  if (ZPL_Import.mode == 3) OkStep();
  return 1;
}

int LayerSelected(unsigned, unsigned, long) {
  ZPL_LayerNode* n = Selected();
  if (!n) return 0;
  SetDlgItemTextA(D(), kNewName, n->name.c_str());
  EnableNewName(TRUE);
  return 1;
}

int ChangeName(unsigned, unsigned, long) {
  const std::string text = Field(kNewName);
  if (text.empty()) {
    g_dialog.ExclamationO("レイヤ名が入力されていません");
    return 1;
  }
  // The layer-table file keeps a name as one blank-separated word.
  if (text.find_first_of(" \t") != std::string::npos || text.find("　") != std::string::npos) {
    g_dialog.ExclamationO("レイヤ名に空白は使えません");
    return 1;
  }
  ZPL_LayerNode* n = Selected();
  if (!n) return 0;
  n->name = text;
  // Refilling drops the selection, so the name field is emptied and locked until another row is
  // chosen.
  FillLayers();
  SetDlgItemTextA(D(), kNewName, "");
  EnableNewName(FALSE);
  return 1;
}

int Cancel(unsigned, unsigned, long) {
  g_dialog.Close();
  ZPL_Import.result = -1;
  return 1;
}

int Ok(unsigned, unsigned, long) { return OkStep(); }

// Checks the input, prepares the project and the plan, then reads the file. A refused entry
// returns with the dialog still open, so the user can correct it. Mode 3 skips the name checks and
// uses the window passed to ZEPLO_main.
int OkStep() {
  HWND h = D();
  Mouse.Wait();
  const std::string project = Field(kProject), scaleText = Field(kScale);
  std::string drawing = Field(kDrawing);
  LRESULT row = SendDlgItemMessageA(h, kPaper, CB_GETCURSEL, 0, 0);
  // With no paper selected the index is negative, and the first paper is used.
  if (row < 0 || row >= 12) row = 0;
  const short orientation = IsDlgButtonChecked(h, kPortrait) == BST_CHECKED ? 1 : 2;
  if (ZPL_Import.mode != 3) {
    if (project.empty()) {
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
    // Here the result also chooses the branch: 0 means a project of its own, which gets the name
    // entered, and -1 means the name is that of the current window's project, which the plan then
    // joins.
    ZPL_Import.result = 0;
    const LONG current = CLI_GetCurWindow();
    if (current > 0 && CLI_SetCurWindow(current) == 0) {
      char name[300] = {};
      CLI_GetProjectName(name);
      if (project == name) ZPL_Import.result = -1;
    }
    if (ZPL_Import.result == 0) {
      CLI_SetCurProject(ZPL_Import.window);
      std::string p = project, empty;
      CLI_SetProjectName(&p[0]);
      CLI_SetProjectDate(&empty[0]);
      CLI_SetProjectComment(&empty[0]);
    } else {
      // Only a project that is being joined can already hold a plan of the same name, and such a
      // name is refused.
      for (LONG i = 0; i < CLI_CountPlan(); ++i) {
        CLI_PlanStruct plan{};
        if (CLI_GetPlan(&plan, i) == 0 && drawing == plan.Name) {
          Mouse.BackCursor();
          g_dialog.ExclamationO("同一図面名が存在します。");
          SetDlgItemTextA(h, kDrawing, "");
          return 1;
        }
      }
      std::string title = drawing + "/" + project;
      CLI_SetTitle(&title[0]);
      // From here on the import works in the joined window in place of the one passed in.
      ZPL_Import.window = CLI_GetCurWindow();
    }
  }
  const double scale = std::atof(scaleText.c_str());
  // Written as a negation so that NaN is refused as well; text that is no number gives 0 and fails
  // too.
  if (!(scale >= 1)) {
    Mouse.BackCursor();
    g_dialog.ExclamationO("縮尺の値が不正です。");
    return 1;
  }
  const Paper& p = kPapers[row];
  // A4 in portrait is 210 wide and 297 long, in landscape 297 wide and 210 long.
  const double width = orientation == 1 ? p.shortSide : p.longSide,
               length = orientation == 1 ? p.longSide : p.shortSide;
  CLI_MaskPaint(1);
  CLI_SetCurProject(ZPL_Import.window);
  CLI_SetDrawing(static_cast<short>(row), width, length, orientation, scale);
  CLI_PlanStruct plan{};
  sjis::CopyBounded(plan.Name, sizeof plan.Name, drawing.c_str());
  ZPL_Import.plan = CLI_InsertPlan(&plan, -1);
  CLI_SetCurPlan(ZPL_Import.plan);
  g_dialog.Close();
  // Tells ZPL_ImportDialog that a result of 0 comes from an import and not from a window that was
  // just closed.
  g_runStarted = true;
  if (CLI_SetCurProject(ZPL_Import.window) == 0) {
    CLI_CopyPLayer(1);
    CLI_CopyLayer(1);
  }
  // The plan is selected anew after a change of project, since the calls that follow work on
  // whatever is current.
  CLI_SetCurPlan(ZPL_Import.plan);
  std::vector<ZPL_NamePair> pairs;
  for (const ZPL_LayerNode& n : ZPL_Import.layers) pairs.push_back({n.name, n.number});
  // Saved under the drawing's path, where ZPL_ImportDialog looks, so the next import of this file
  // offers the same names.
  ZPL_WriteLayerTable(ZPL_Import.path, pairs);
  ZPL_ReadFile(ZPL_Import.path.c_str(), ZPL_Import.plan);
  // Only now may the nodes go: ZPL_ReadFile takes its layers from them and holds pointers to them
  // while it runs.
  ZPL_Import.layers.clear();
  CLI_SetCurPlan(ZPL_Import.plan);
  CLI_MaskPaint(0);
  CLI_SetCurProject(ZPL_Import.window);
  CLI_SetCurPlan(ZPL_Import.plan);
  CLI_RedrawProject();
  CLI_UpdateSystemMenu();
  Mouse.BackCursor();
  return 1;
}

// The order of definition is the order of construction, so the dialog comes before its controls
// and each control before its event.
C_PUSHBUTTON g_ok(&g_dialog, kOk), g_cancel(&g_dialog, kCancel), g_change(&g_dialog, kChange);
C_LISTBOX g_layerList(&g_dialog, kLayers, 0);
C_GROUP g_orientationGroup(&g_dialog, 200, &g_orientation, nullptr);
C_RADIOBUTTON g_portrait(&g_dialog, &g_orientationGroup, kPortrait, 1),
    g_landscape(&g_dialog, &g_orientationGroup, kLandscape, 2);
C_EVENT g_onOpen(&g_dialog, Open, unsigned(CLIB_EV_CREATE));
C_EVENT g_onOk(&g_ok, Ok, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onCancel(&g_cancel, Cancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onChange(&g_change, ChangeName, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSelect(&g_layerList, LayerSelected, unsigned(CLIB_EV_CHANGED));

}  // namespace

// The saved names are read before Create because Open uses them while the window is set up.
// Returns 0 after an import into a project of its own and -1 when cancelled or refused, and also
// when the plan joined the current project.
int ZPL_ImportDialog() {
  g_names = ZPL_ReadLayerTable(ZPL_Import.path);
  g_runStarted = false;
  const bool ran = g_dialog.Create() != 0;
  g_names.clear();
  ZPL_Import.layers.clear();
  // Closed by Escape or the close box, the dialog imported nothing.
  if (!ran || (!g_runStarted && ZPL_Import.result == 0)) ZPL_Import.result = -1;
  return ZPL_Import.result;
}

// Starts from a fresh state, so layers, positions and the part object of an earlier import can't
// carry over. A null path becomes empty, which Open refuses with a message.
int ZEPLO_main(char* path, LONG project, LONG window, int mode) {
  ZPL_Import = ZPL_ImportState();
  ZPL_Import.path = path ? path : "";
  ZPL_Import.project = project;
  ZPL_Import.window = window;
  ZPL_Import.mode = mode;
  return ZPL_ImportDialog();
}
