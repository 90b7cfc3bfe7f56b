// "ＺＥＰＬＯ出力": the ZEPLO layer number of every layer of the plan;
// OK keeps them beside the file and writes the drawing.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/viewcalls.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/listbox.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"
#include "plugins/zeplo/zeplo.h"

namespace {
enum {
  kOk = 11,
  kCancel = 12,
  kName = 1000,
  kLayers = 1001,
  kNumber = 1002,
  kChange = 1003,
  kHead = 1004,
  kLabel = 1005
};

INT_PTR ExportProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_dialog(3002, ExportProc, "DXFSAVEPROJ");
INT_PTR ExportProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dialog.DefWndProc(h, m, unsigned(w), long(l)); }

// The path, the saved names and the layer list are shared by the handlers; ZPL_ExportDialog sets
// the first two before the window exists and empties both lists once it is gone.
std::string g_path;
// 1 means nothing was written. Open sets 0, Cancel puts 1 back, and Ok stores what ZPL_WriteFile
// returned, where 0 is success.
int g_result = 1;
std::vector<ZPL_ExportLayer> g_layers;
std::vector<ZPL_NamePair> g_table;

HWND D() { return g_dialog.Hwnd(); }

// Rows are added in the order of g_layers, so a row's index is the layer's index; Selected depends
// on that. A layer "A" with number 5 shows as "A", 29 blanks and "5".
void Fill() {
  SendDlgItemMessageA(D(), kLayers, LB_RESETCONTENT, 0, 0);
  for (const ZPL_ExportLayer& l : g_layers) {
    std::string row = l.name;
    // A name over 30 bytes is shortened first, so that the padding below still starts the number
    // in column 30.
    if (row.size() > 30) row.resize(sjis::CutLength(row.c_str(), 29));
    row.append(30 - std::min<size_t>(30, row.size()), ' ');
    row += std::to_string(l.number);
    SendDlgItemMessageA(D(), kLayers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}
void Enable(BOOL on) {
  EnableWindow(GetDlgItem(D(), kNumber), on);
  EnableWindow(GetDlgItem(D(), kChange), on);
}
// With no row selected the list box answers a negative index and the result is null. The pointer
// goes into g_layers and holds only until that vector changes.
ZPL_ExportLayer* Selected() {
  const LRESULT sel = SendDlgItemMessageA(D(), kLayers, LB_GETCURSEL, 0, 0);
  return sel >= 0 && static_cast<size_t>(sel) < g_layers.size() ? &g_layers[sel] : nullptr;
}

int Open(unsigned, unsigned, long) {
  HWND h = D();
  g_result = 0;
  SetWindowTextA(h, "ＺＥＰＬＯ出力");
  SendDlgItemMessageA(h, kLayers, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(h, kNumber, "");
  // The columns are made with blanks, so they line up only in a font of fixed width.
  SendDlgItemMessageA(h, kLayers, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  SendDlgItemMessageA(h, kName, EM_LIMITTEXT, 28, 0);
  SendDlgItemMessageA(h, kNumber, EM_LIMITTEXT, 255, 0);
  g_layers.clear();
  const short plan = CLI_GetCurPlan();
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    // The loop runs over plan indexes while the current plan is known by its id, hence the
    // comparison before anything is read.
    if (CLI_GetPlanId(i) != plan) continue;
    CLI_PlanStruct p{};
    CLI_GetPlan(&p, i);
    SetDlgItemTextA(h, kName, p.Name);
    for (LONG j = 0; j < CLI_CountLayer(plan); ++j) {
      CLI_LayerStruct rec{};
      if (CLI_GetLayer(plan, &rec, j) != 0) continue;
      // The default number is the layer's position counted from 1, so the third layer gets 3 even
      // if an earlier one could not be read. An entry of the saved table with the same name
      // replaces it, the last such entry winning.
      ZPL_ExportLayer l{rec.Name, static_cast<int>(j + 1)};
      for (const ZPL_NamePair& t : g_table)
        if (t.name == l.name) l.number = t.number;
      g_layers.push_back(l);
    }
    break;
  }
  Fill();
  EnableWindow(GetDlgItem(h, kName), FALSE);
  Enable(FALSE);
  SetDlgItemTextA(h, kHead, "ＺＥＰＬＯﾚｲﾔ");
  SetDlgItemTextA(h, kLabel, "変更するＺＥＰＬＯﾚｲﾔ:");
  return 1;
}

int Select(unsigned, unsigned, long) {
  ZPL_ExportLayer* l = Selected();
  if (!l) return 0;
  SetDlgItemTextA(D(), kNumber, std::to_string(l->number).c_str());
  Enable(TRUE);
  return 1;
}

int Change(unsigned, unsigned, long) {
  char text[300] = {};
  GetDlgItemTextA(D(), kNumber, text, sizeof text);
  if (!*text) {
    g_dialog.ExclamationO("レイヤ番号が入力されていません");
    return 1;
  }
  // Text that doesn't begin with a number gives 0 and is refused by the range check; "12a" passes
  // as 12.
  const int n = std::atoi(text);
  if (n > 200 || n <= 0) {
    g_dialog.ExclamationO("レイヤ番号は1から200の間を指定してください");
    return 1;
  }
  ZPL_ExportLayer* l = Selected();
  if (!l) return 0;
  l->number = n;
  // Fill empties the list and with it the selection, so the field is cleared and locked until a
  // row is chosen again.
  SetDlgItemTextA(D(), kNumber, "");
  Fill();
  Enable(FALSE);
  return 1;
}

// The window closes before the write, but g_layers is still filled, since ZPL_ExportDialog clears
// it only after Create returns. Painting is masked for the length of the write.
int Ok(unsigned, unsigned, long) {
  Mouse.Wait();
  g_dialog.Close();
  CLI_MaskPaint(1);
  const int textMode = ZPL_ReadTextMode();
  std::vector<ZPL_NamePair> pairs;
  for (const ZPL_ExportLayer& l : g_layers) pairs.push_back({l.name, l.number});
  // Cleared so that an error left by some earlier call is not reported for this write. The value
  // is copied right afterwards, before other calls can change it, and a failure that set none is
  // shown as EIO.
  errno = 0;
  g_result = ZPL_WriteFile(g_path.c_str(), g_layers, textMode);
  const int why = errno;
  // The numbers are kept only with the file they were chosen for.
  if (g_result == 0) ZPL_WriteLayerTable(g_path, pairs);
  CLI_MaskPaint(0);
  Mouse.BackCursor();
  // A save that did not happen is said, with the file and why.
  if (g_result != 0)
    MessageBoxA(
        nullptr,
        ("ＺＥＰＬＯファイルを保存できませんでした。\n" + g_path + "\n" + std::strerror(why ? why : EIO)).c_str(),
        "ＺＥＰＬＯ出力", MB_OK | MB_ICONEXCLAMATION);
  return 1;
}

int Cancel(unsigned, unsigned, long) {
  g_dialog.Close();
  g_result = 1;
  return 1;
}

// Objects of one file are constructed in the order they are defined: the controls need g_dialog
// before them, and the events need the controls they are tied to.
C_PUSHBUTTON g_ok(&g_dialog, kOk), g_cancel(&g_dialog, kCancel), g_change(&g_dialog, kChange);
C_LISTBOX g_list(&g_dialog, kLayers, 0);
C_EVENT g_onOpen(&g_dialog, Open, unsigned(CLIB_EV_CREATE));
C_EVENT g_onOk(&g_ok, Ok, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onCancel(&g_cancel, Cancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onChange(&g_change, Change, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSelect(&g_list, Select, unsigned(CLIB_EV_CHANGED));
}  // namespace

// The saved table has to be read before Create, because Open looks up the numbers in it while the
// window is being set up. A null path is taken as an empty one, and 1 is returned if the dialog
// could not be created.
int ZPL_ExportDialog(const char* path) {
  g_path = path ? path : "";
  g_table = ZPL_ReadLayerTable(g_path);
  g_result = 1;
  const bool ran = g_dialog.Create() != 0;
  g_layers.clear();
  g_table.clear();
  return ran ? g_result : 1;
}

int ZPL_WriteCallback(char* path, int) { return ZPL_ExportDialog(path); }
