// The idle handler of the drawing view (external objects selected, moved
// and resized with the pointer).
#include "core/commands/externaledit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/api/cmdinput.h"
#include "core/api/extobj.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/rubber.h"
#include "core/api/state.h"
#include "core/classlib/app.h"
#include "core/classlib/file.h"
#include "core/database/cmdlog.h"
#include "core/database/extplace.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "platform/mfc/afxole.h"
#include "platform/user/menu.h"
#include "platform/user/msgbox.h"

CAD_ExtFrameComClass ExternalEditCom;
void (*APP_StructDumpHook)() = nullptr;

namespace {
// The object's rectangle where the current window shows it, in the drawing
// coordinates the pointer gives (its own layer's origin seen through the
// drawing layer); false when the object is gone.
bool ShownRect(LONG id, double out[4]) {
  CAD_ExternalRec r;
  CAD_WindowData* w = CurWindow;
  if (!CurFile || !w || CurFile->GetExternal(&r, id) != 0) return false;
  const extplace::LayerPlace l = extplace::PlaceOf(w, r.Layer), d = extplace::PlaceOf(w, w->GetDrawLayer());
  const double in[4] = {extplace::ViewX(r.X1, l, d), extplace::ViewY(r.Y1, l, d), extplace::ViewX(r.X2, l, d),
                        extplace::ViewY(r.Y2, l, d)};
  EXT_DragRect(0, in, 0.0, 0.0, 0.0, 0.0, 0.0, out);
  return true;
}
}  // namespace

void EXT_DragRect(int handle, const double in[4], double aspect, double offsetX, double offsetY, double x, double y,
                  double out[4]) {
  double x1 = in[0], y1 = in[1], x2 = in[2], y2 = in[3];
  switch (handle) {
    case 1: y2 = y, x1 = x2 - (y - y1) * aspect; break;
    case 2: y2 = y; break;
    case 3: y2 = y, x2 = x1 + (y - y1) * aspect; break;
    case 4: x2 = x; break;
    case 5: y1 = y, x2 = x1 + (y2 - y) * aspect; break;
    case 6: y1 = y; break;
    case 7: y1 = y, x1 = x2 - (y2 - y) * aspect; break;
    case 8: x1 = x; break;
    case 9: {
      const double dx = x - offsetX - (x1 + x2) / 2, dy = y - offsetY - (y1 + y2) / 2;
      x1 += dx, x2 += dx, y1 += dy, y2 += dy;
      break;
    }
    default: break;
  }
  out[0] = std::min(x1, x2), out[2] = std::max(x1, x2);
  out[1] = std::min(y1, y2), out[3] = std::max(y1, y2);
}

namespace {
constexpr int kTableRule = 10;
constexpr DWORD kSelectedMessage = 1135;

// The left button and the hover leave a turned view alone.
bool Turned() { return CurWindow && std::fabs(CurWindow->GetDrawAngle()) > 0.00001; }
}  // namespace

int CAD_ExtFrameComClass::Init() {
  m_rect[0] = m_rect[1] = m_rect[2] = m_rect[3] = 0.0;
  m_handle = 0;
  m_id = 0;
  return 0;
}

// Nothing to cancel: a drag ends at its release.
int CAD_ExtFrameComClass::Cancel() { return 0; }

int CAD_ExtFrameComClass::LButtonDown(double x, double y) {
  if (Turned()) return 0;
  const LONG selected = CLI_GetSelectExternal();
  if (selected <= 0) return 0;
  const int touched = CLI_TouchExternalFrame(x, y);
  if (touched < 1 || touched > kTableRule || !ShownRect(selected, m_rect)) return 0;
  m_handle = touched;
  m_id = selected;
  const double h = m_rect[3] - m_rect[1];
  m_aspect = h > 0.00001 ? (m_rect[2] - m_rect[0]) / h : 0.0;
  m_offsetX = x - (m_rect[0] + m_rect[2]) / 2, m_offsetY = y - (m_rect[1] + m_rect[3]) / 2;
  m_pressX = x;
  m_lineShift = 0.0;
  if (touched == kTableRule) RuleBounds(selected);
  return 0;
}

void CAD_ExtFrameComClass::RuleBounds(long table) {
  // The left border widens or narrows the first column, any other rule the
  // column before it. The column never gets narrower than the pick margin
  // (or than it is): past that it would turn inside out, and the table with
  // it when the rule crossed the opposite border.
  m_shiftMin = -HUGE_VAL, m_shiftMax = HUGE_VAL;
  const int16_t rule = CLI_GetSelectVLine();
  double l = 0, t = 0, r = 0, b = 0;
  if (rule < 0 || CLI_GetCellSize(table, rule == 0 ? 0 : int16_t(rule - 1), 0, &l, &t, &r, &b) != 0) return;
  const double width = std::fabs(r - l);
  const double keep = std::min(width, CurWindow ? CurWindow->GetPickMargin() : 0.0);
  if (rule == 0)
    m_shiftMax = width - keep;
  else
    m_shiftMin = keep - width;
}

int CAD_ExtFrameComClass::LButtonDownMove(double x, double y) {
  if (Turned() || !m_id || !m_handle) return 0;
  API_SetHandleCursor(m_handle);
  if (m_handle == kTableRule) {
    m_lineShift = std::min(std::max(x - m_pressX, m_shiftMin), m_shiftMax);
    x = m_pressX + m_lineShift;
    double rule[4] = {x, m_rect[1], x, m_rect[3]};
    CLI_PrimRubber(2, rule);
    return 0;
  }
  double r[4];
  EXT_DragRect(m_handle, m_rect, m_aspect, m_offsetX, m_offsetY, x, y, r);
  double edges[4][4] = {{r[0], r[1], r[2], r[1]}, {r[2], r[1], r[2], r[3]}, {r[2], r[3], r[0], r[3]}, {r[0], r[3], r[0], r[1]}};
  for (double* e : edges) CLI_PrimRubber(2, e);
  return 0;
}

int CAD_ExtFrameComClass::LButtonUp(double x, double y) {
  CLI_ResetSelectItem();
  if (Turned()) return 0;
  const int handle = m_handle;
  const LONG id = m_id;
  m_handle = 0;
  m_id = 0;
  if (!handle || !id) {
    if (CLI_SelectExternalObject(x, y) > 0) {
      CLI_OutputMessage(kSelectedMessage);
      return 0;
    }
    return 1;
  }
  if (handle == kTableRule) {
    // The left border moves the table's left edge, any other rule the right
    // edge, and the column before the rule takes up the change.
    const int16_t rule = CLI_GetSelectVLine();
    if (rule == 0)
      CLI_MoveTable(id, m_rect[0] + m_lineShift, m_rect[1], m_rect[2], m_rect[3], 0);
    else if (rule > 0)
      CLI_MoveTable(id, m_rect[0], m_rect[1], m_rect[2] + m_lineShift, m_rect[3], static_cast<int16_t>(rule - 1));
    return 1;
  }
  double r[4];
  EXT_DragRect(handle, m_rect, m_aspect, m_offsetX, m_offsetY, x, y, r);
  CLI_MoveExternalObject(id, r[0], r[1], r[2], r[3]);
  return 1;
}

int EXT_ItemHandle(const double r[4], double margin, double x, double y) {
  const double x1 = std::min(r[0], r[2]), x2 = std::max(r[0], r[2]);
  const double y1 = std::min(r[1], r[3]), y2 = std::max(r[1], r[3]);
  if (x < x1 || x > x2 || y < y1 || y > y2) return 0;
  const double h = margin / 2, mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  const bool left = x <= x1 + h, right = x >= x2 - h, top = y >= y2 - h, bottom = y <= y1 + h;
  const bool midX = std::fabs(x - mx) <= h, midY = std::fabs(y - my) <= h;
  // The codes in order: the first box that holds the point.
  const bool box[8] = {top && left, top && midX, top && right, right && midY,
                       bottom && right, bottom && midX, bottom && left, left && midY};
  for (int i = 0; i < 8; ++i)
    if (box[i]) return i + 1;
  return 9;
}

int CAD_ExtFrameComClass::LButtonUpMove(double x, double y) {
  if (Turned()) return 0;
  const LONG selected = CLI_GetSelectExternal();
  double r[4];
  if (selected <= 0 && CurWindow && API_SelectedItemRect(r)) {
    API_SetHandleCursor(EXT_ItemHandle(r, CurWindow->GetPickMargin(), x, y));
    m_handle = 0;
    m_id = 0;
    return 0;
  }
  if (selected <= 0) return 0;
  const int touched = CLI_TouchExternalFrame(x, y);
  API_SetHandleCursor(touched);
  int16_t column = -1, row = -1;
  double c[4];
  if (CLI_GetSelectCell(&column, &row) == 0 && CLI_GetCellSize(selected, column, row, &c[0], &c[1], &c[2], &c[3]) == 0) {
    double edges[4][4] = {{c[0], c[1], c[2], c[1]}, {c[2], c[1], c[2], c[3]}, {c[2], c[3], c[0], c[3]}, {c[0], c[3], c[0], c[1]}};
    for (double* e : edges) CLI_PrimRubber(2, e);
    return 1;
  }
  return 0;
}

bool EXT_IsSharedObject(const char* path) {
  // The header of an ELF file: its class, its byte order and its type (3, a
  // shared object), read through the path translation of the platform.
  C_FILE f;
  if (f.OpenRead(path) == INVALID_HANDLE_VALUE) return false;
  unsigned char h[18] = {};
  const LONG n = f.Read(reinterpret_cast<char*>(h), LONG(sizeof h));
  f.Close();
  if (n != LONG(sizeof h) || h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return false;
  const unsigned type = h[5] == 2 ? (unsigned(h[16]) << 8 | h[17]) : (unsigned(h[17]) << 8 | h[16]);
  return type == 3;
}

namespace {
// The items of the table-cell menu.
enum : int {
  kAlignLeft = 5000,
  kAlignCenter = 5001,
  kAlignRight = 5002,
  kAlignSpaced = 5003,
  kAlignTop = 5004,
  kAlignMiddle = 5005,
  kAlignBottom = 5006,
  kHideBottom = 5007,
  kHideRight = 5008,
  kScopeCell = 5009,
  kScopeColumn = 5010,
  kScopeRow = 5011,
  kScopeTable = 5012,
  kThickFrame = 5013,
  kThinRules = 5014,
  kDeleteItem = 219,
  kAddonDll = 9998,
  kStructDump = 9999,
};
const unsigned kAlignBits[] = {CELL_LEFT, CELL_CENTER, CELL_RIGHT, CELL_SPACED, CELL_TOP, CELL_MIDDLE, CELL_BOTTOM};

// The add-on: a plug-in module the user picks, loaded for the rest of the run.
void LoadAddon() {
  static C_FILE* dialog = new C_FILE;  // keeps the folder from one pick to the next
  dialog->FileFilter("DLLﾌｧｲﾙ(*.dll)|*.dll|", 1);
  dialog->OpenTitle("AddonするDLLの指定");
  dialog->OpenFlags(4);
  if (!dialog->OpenDialog(App.Window(), 0)) return;
  const std::string path = dialog->FileName();
  // A module runs its own code as it loads: the user says so first, and
  // only a shared object is loaded at all.
  const std::string ask = "\"" + path + "\"\nをﾛｰﾄﾞします。ﾓｼﾞｭｰﾙのﾌﾟﾛｸﾞﾗﾑが実行されます。よろしいですか？";
  if (MessageBoxA(App.Hwnd(), ask.c_str(), "Tekuma - DLLのｱﾄﾞｵﾝ", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  APP_WriteLog(0, "[%s]をﾛｰﾄﾞします。", path.c_str());
  // The load makes the module's folder current; the program's own goes back.
  char cwd[4096];
  const bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  const int loaded = EXT_IsSharedObject(path.c_str()) && App.LoadDLL(path.c_str());
  if (haveCwd && chdir(cwd) != 0) APP_WriteLog(0, "Addon:cannot return to %s", cwd);
  if (!loaded) {
    const std::string text = "\"" + path + "\"\nが見つからないかﾊﾞｰｼﾞｮﾝが違います";
    MessageBoxA(App.Hwnd(), text.c_str(), "Tekuma - DLLﾛｰﾄﾞｴﾗｰ", MB_OK | MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND);
    APP_WriteLog(0, "[%s]をﾛｰﾄﾞできませんでした。", path.c_str());
  }
  if (App.Hwnd()) DrawMenuBar(App.Hwnd());
}

void Item(int id, const char* text) { CLI_SetShortCutMenuItem(id, const_cast<char*>(text)); }
void Check(int id, bool on) { CLI_SetShortCutMenuStatus(id, on ? 1 : 2); }
}  // namespace

int CAD_ExtFrameComClass::RButtonDown(double, double) {
  int16_t column = -1, row = -1;
  const LONG table = CLI_GetSelectExternal();
  if (table > 0 && CLI_GetSelectCell(&column, &row) == 0) {
    // The cell under the cursor of the selected table: its alignment and
    // rules, the scope they are changed in, and the table's two styles.
    if (m_scope == 0) m_scope = kScopeCell;
    m_cellAlign = CLI_GetCellAlign(table, column, row);
    m_cellLine = CLI_GetCellLine(table, column, row);
    const int style = CLI_GetTableStyle(table);
    CLI_CreateShortCutMenu();
    Item(kAlignLeft, "左寄せ");
    Item(kAlignCenter, "左右中央");
    Item(kAlignRight, "右寄せ");
    Item(kAlignSpaced, "均等割り付け");
    CLI_SetShortCutMenuSeparator();
    Item(kAlignTop, "上寄せ");
    Item(kAlignMiddle, "上下中央");
    Item(kAlignBottom, "下寄せ");
    CLI_SetShortCutMenuSeparator();
    Item(kHideBottom, "水平線を非表示");
    Item(kHideRight, "垂直線を非表示");
    CLI_SetShortCutMenuSeparator();
    Item(kScopeCell, "セルを変更");
    Item(kScopeColumn, "列全体を変更");
    Item(kScopeRow, "行全体を変更");
    Item(kScopeTable, "表全体を変更");
    CLI_SetShortCutMenuSeparator();
    Item(kThickFrame, "枠線を太線で作図");
    Item(kThinRules, "罫線を細線で作図");
    for (int id = kScopeCell; id <= kScopeTable; ++id) Check(id, id == m_scope);
    for (int i = 0; i < 7; ++i) Check(kAlignLeft + i, m_cellAlign >= 0 && (unsigned(m_cellAlign) & kAlignBits[i]));
    Check(kHideBottom, m_cellLine >= 0 && (m_cellLine & CELL_NO_BOTTOM));
    Check(kHideRight, m_cellLine >= 0 && (m_cellLine & CELL_NO_RIGHT));
    Check(kThickFrame, style >= 0 && (style & EXTERNAL_TABLE_FRAME));
    Check(kThinRules, style >= 0 && (style & EXTERNAL_TABLE_GRID));
    CLI_PopupShortCutMenu();
    CLI_DestroyShortCutMenu();
    return 0;
  }
  std::string type;
  std::vector<std::string> verbs;
  if (API_SelectedItemMenu(&type, &verbs)) {
    // The selected embedded item: its delete, and its verbs under "Object"
    // (a chosen verb comes back to the view as ID_OLE_VERB_FIRST + verb).
    char text[320];
    std::snprintf(text, sizeof text, "%s ｵﾌﾞｼﾞｪｸﾄの削除", type.c_str());
    CLI_CreateShortCutMenu();
    Item(kDeleteItem, text);
    CLI_SetShortCutMenuSeparator();
    CLI_CreateShortCutMenuPopup(const_cast<char*>("ｵﾌﾞｼﾞｪｸﾄ"));
    for (size_t i = 0; i < verbs.size() && ID_OLE_VERB_FIRST + i <= ID_OLE_VERB_LAST; ++i)
      Item(static_cast<int>(ID_OLE_VERB_FIRST + i), verbs[i].c_str());
    CLI_CreateShortCutMenuPopupEnd();
    CLI_PopupShortCutMenu();
    CLI_DestroyShortCutMenu();
    return 0;
  }
  if (table > 0) return 0;
  // Nothing selected: a plug-in may show its own menu, else the two
  // selections, and with Ctrl held the structure dump and the add-on load.
  if (API_CallCustmHook("TKMD_CustmShortCutMenu") >= 1) return 0;
  CLI_CreateShortCutMenu();
  Item(1302, "ﾌﾟﾘﾐﾃｨﾌﾞ選択");
  Item(1303, "ｵﾌﾞｼﾞｪｸﾄ選択");
  if (GetKeyState(VK_CONTROL) & 0x8000) {
    CLI_SetShortCutMenuSeparator();
    Item(kStructDump, "ﾃｰﾌﾞﾙ ﾀﾞﾝﾌﾟ");
    Item(kAddonDll, "DLLのｱﾄﾞｵﾝ");
  }
  CLI_PopupShortCutMenu();
  CLI_DestroyShortCutMenu();
  return 0;
}

int CAD_ExtFrameComClass::ShortCut(int item) {
  if (API_CallCustmHookInt("TKMD_CustmShortCutMenuExec", item) == 1) return 0;
  switch (item) {
    case kDeleteItem:
    case 1301:
    case 1302:
    case 1303:
    case 1304:
    case 1312:
    case 1313: API_ShellExecCommand(item); return 0;
    case kStructDump:
      if (APP_StructDumpHook) APP_StructDumpHook();
      return 0;
    case kAddonDll: LoadAddon(); return 0;
    case kScopeCell:
    case kScopeColumn:
    case kScopeRow:
    case kScopeTable: m_scope = item; return 0;
    case kThickFrame:
    case kThinRules: {
      const LONG table = CLI_GetSelectExternal();
      const int style = table > 0 ? CLI_GetTableStyle(table) : -1;
      if (style < 0) return 0;
      CLI_SetTableStyle(table, style ^ (item == kThickFrame ? EXTERNAL_TABLE_FRAME : EXTERNAL_TABLE_GRID));
      return 1;
    }
    default: break;
  }
  if (item < kAlignLeft || item > kHideRight) return 0;
  const LONG table = CLI_GetSelectExternal();
  int16_t column = -1, row = -1, columns = 0, rows = 0;
  if (table <= 0 || CLI_GetSelectCell(&column, &row) != 0 || CLI_GetTableClmRow(table, &columns, &rows) != 0) return 0;
  // A rule is hidden everywhere in the scope when the chosen cell showed it
  // as the menu opened, and shown everywhere when it hid it.
  const int lineBit = item == kHideBottom ? CELL_NO_BOTTOM : CELL_NO_RIGHT;
  const bool hide = item >= kHideBottom && !(m_cellLine >= 0 && (m_cellLine & lineBit));
  for (int16_t r = 0; r < rows; ++r)
    for (int16_t c = 0; c < columns; ++c) {
      const bool in = m_scope == kScopeTable || (m_scope == kScopeColumn && c == column) ||
                      (m_scope == kScopeRow && r == row) || (c == column && r == row);
      if (!in) continue;
      if (item <= kHideRight && item >= kHideBottom) {
        const int line = CLI_GetCellLine(table, c, r);
        if (line < 0) continue;
        CLI_SetCellLine(table, c, r, hide ? (line | lineBit) : (line & ~lineBit));
      } else {
        const int align = CLI_GetCellAlign(table, c, r);
        if (align < 0) continue;
        const int group = item <= kAlignSpaced ? 0xF : 0x70;
        CLI_SetCellAlign(table, c, r, (align & ~group) | int(kAlignBits[item - kAlignLeft]));
      }
    }
  return 1;
}
