#include "core/dialogs/objattrdlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/elements/catalogue.h"
#include "core/elements/fittings.h"
#include "core/elements/wallscan.h"
#include "platform/base/crtfmt.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

int DLG_PrefixLength(const char* text) {
  if (!text) return 0;
  const char* colon = std::strchr(text, ':');
  return colon ? int(colon - text) + 1 : int(std::strlen(text));
}

namespace {

enum : int {
  kType = 101,
  kList = 102,
  kLabel = 103,
  kValue = 104,
  kChange = 105,
  kChoiceLabel = 106,
  kChoice = 205,
  kSystem = 201,
  kUser = 202,
  kCopy = 300,
  kOk = 11,
};

// One attribute of the object as the dialog shows and edits it.
struct Row {
  short number = 0;
  bool changed = false;
  int copy = 0, mask = 0, seq = 0;
  std::string name, value, prefix;
};

// What one opening of either dialog works on.
struct Edit {
  LONG object = 0;
  short type = 0;
  std::vector<Row> system, user;
  int selected = -1;
  bool Changed() const {
    for (const Row& r : system)
      if (r.changed) return true;
    for (const Row& r : user)
      if (r.changed) return true;
    return false;
  }
};

// The list last shown in the attribute editor; it reopens on it.
int g_shown = 1;

// Reads the object's system (kind 1) or user attributes, numbered from 1
// until the type has no further name; names without a plain part are left out.
std::vector<Row> ReadRows(short type, int kind) {
  std::vector<Row> rows;
  for (short n = 1; n > 0; ++n) {
    char name[256] = {};
    if ((kind == 1 ? CLI_GetSystemAttTypeName(type, n, name) : CLI_GetUserAttTypeName(type, n, name)) != 0) break;
    int plain = DLG_PrefixLength(name);
    if (!name[plain]) continue;
    Row r;
    r.number = n;
    r.name = name + plain;
    r.prefix.assign(name, size_t(plain));
    char value[256] = {};
    if (kind == 1)
      CLI_GetSystemAttribute(n, value, &r.copy, &r.mask, &r.seq);
    else
      CLI_GetUserAttribute(n, value, &r.copy, &r.mask, &r.seq);
    r.value = value;
    rows.push_back(std::move(r));
  }
  return rows;
}

// The first selected object made current, with its type; false without one.
bool Open(Edit& e) {
  e = Edit{};
  CLI_SetCurProject(0);
  if (CLI_CountSelectObject() <= 0) return false;
  CLI_StartSelectObject();
  e.object = CLI_GetSelectObject();
  if (e.object <= 0 || CLI_SetCurObject(e.object) != 0) return false;
  e.type = CLI_GetCurObjectType();
  e.system = ReadRows(e.type, 1);
  e.user = ReadRows(e.type, 2);
  return true;
}

// The type combo box: every object type of the project by its plain name,
// the object's own chosen. Changing the type is not offered here.
void FillTypes(HWND dlg, short type) {
  SendDlgItemMessageA(dlg, kType, CB_RESETCONTENT, 0, 0);
  CLI_StartObjectType();
  short id = 0;
  char name[256] = {};
  while (CLI_GetObjectType(&id, name) == 0) {
    if (id <= 0) continue;
    int i = int(SendDlgItemMessageA(dlg, kType, CB_ADDSTRING, 0, LPARAM(name + DLG_PrefixLength(name))));
    SendDlgItemMessageA(dlg, kType, CB_SETITEMDATA, WPARAM(i), LPARAM(id));
    if (id == type) SendDlgItemMessageA(dlg, kType, CB_SETCURSEL, WPARAM(i), 0);
    name[0] = 0;
  }
  EnableWindow(GetDlgItem(dlg, kType), FALSE);
}

void FillList(HWND dlg, const std::vector<Row>& rows, int selected) {
  SendDlgItemMessageA(dlg, kList, LB_RESETCONTENT, 0, 0);
  for (const Row& r : rows) {
    std::string line = r.name + "\t" + r.value;
    SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, LPARAM(line.c_str()));
  }
  SendDlgItemMessageA(dlg, kList, LB_SETCURSEL, WPARAM(selected), 0);
}

// The value field shows the selected row; it is open only for a row that may
// be edited.
void ShowRow(HWND dlg, const Row* r, bool editable, bool copyOpen) {
  SetDlgItemTextA(dlg, kLabel, r ? (r->name + ":").c_str() : "");
  SetDlgItemTextA(dlg, kValue, r ? r->value.c_str() : "");
  EnableWindow(GetDlgItem(dlg, kValue), r && editable);
  EnableWindow(GetDlgItem(dlg, kChange), r && editable);
  if (HWND copy = GetDlgItem(dlg, kCopy)) {
    CheckDlgButton(dlg, kCopy, r && r->copy ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(copy, r && editable && copyOpen);
  }
}

std::string FieldText(HWND dlg) {
  char buf[256] = {};
  GetDlgItemTextA(dlg, kValue, buf, sizeof buf);
  return buf;
}

// Writes the changed rows into the current object; the project counts as
// edited and the writes close the open undo step. Nothing changed, nothing
// written.
// The changed rows written into the current object (the project counts as
// edited); false when nothing changed.
bool WriteRows(Edit& e) {
  CLI_SetCurProject(0);
  if (!e.Changed()) return false;
  CLI_SetEditFlag(1);
  if (e.object > 0 && CLI_SetCurObject(e.object) == 0 && CLI_GetCurObjectType() == e.type) {
    for (Row& r : e.system)
      if (r.changed) CLI_SetSystemAttribute(r.number, const_cast<char*>(r.value.c_str()), r.copy, r.mask, r.seq);
    for (Row& r : e.user)
      if (r.changed) CLI_SetUserAttribute(r.number, const_cast<char*>(r.value.c_str()), r.copy, r.mask, r.seq);
  }
  return true;
}

void WriteBack(Edit& e) {
  if (WriteRows(e)) CLI_SetUndo();
}

// Cancel asks first when an edit would be lost; true when the dialog may close.
bool MayDiscard(HWND dlg, const Edit& e) {
  if (!e.Changed()) return true;
  return MessageBoxA(dlg, "編集データを破棄して終了しますか。", "メッセージ", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---- "EDIT_ATT2" ------------------------------------------------------------------------------

INT_PTR AttrProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_attr(714, AttrProc, "EDIT_ATT2");
C_PUSHBUTTON g_attrOk(&g_attr, kOk);
C_PUSHBUTTON g_attrCancel(&g_attr, IDCANCEL);
Edit g_attrEdit;

std::vector<Row>& ShownRows() { return g_shown == 2 ? g_attrEdit.user : g_attrEdit.system; }

void AttrShow(HWND dlg) {
  std::vector<Row>& rows = ShownRows();
  int s = g_attrEdit.selected;
  const Row* r = s >= 0 && s < int(rows.size()) ? &rows[size_t(s)] : nullptr;
  // Rows marked not editable keep their value; only user rows carry a copy
  // flag that may change here.
  ShowRow(dlg, r, r && !r->mask, g_shown == 2);
}

int AttrLoad(unsigned, unsigned, long) {
  HWND dlg = g_attr.Hwnd();
  if (!Open(g_attrEdit)) {
    g_attr.Close();
    return 1;
  }
  FillTypes(dlg, g_attrEdit.type);
  CheckRadioButton(dlg, kSystem, kUser, g_shown == 2 ? kUser : kSystem);
  SendDlgItemMessageA(dlg, kValue, EM_LIMITTEXT, 255, 0);
  FillList(dlg, ShownRows(), -1);
  AttrShow(dlg);
  g_attr.Center();
  return 1;
}

int AttrAccept(unsigned, unsigned, long) {
  WriteBack(g_attrEdit);
  g_attr.Close();
  return 1;
}

int AttrCancel(unsigned, unsigned, long) {
  if (MayDiscard(g_attr.Hwnd(), g_attrEdit)) g_attr.Close();
  return 1;
}

INT_PTR AttrProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == g_attr.Hwnd()) {
    int id = LOWORD(w), code = HIWORD(w);
    std::vector<Row>& rows = ShownRows();
    int s = g_attrEdit.selected;
    Row* r = s >= 0 && s < int(rows.size()) ? &rows[size_t(s)] : nullptr;
    if (id == kList && code == LBN_SELCHANGE) {
      g_attrEdit.selected = int(SendDlgItemMessageA(h, kList, LB_GETCURSEL, 0, 0));
      AttrShow(h);
    } else if ((id == kSystem || id == kUser) && code == BN_CLICKED) {
      g_shown = id == kUser ? 2 : 1;
      g_attrEdit.selected = -1;
      FillList(h, ShownRows(), -1);
      AttrShow(h);
    } else if (id == kChange && code == BN_CLICKED && r && !r->mask) {
      r->value = FieldText(h);
      r->changed = true;
      FillList(h, rows, s);
      SetFocus(GetDlgItem(h, kOk));
    } else if (id == kCopy && code == BN_CLICKED && r && g_shown == 2) {
      // The row's flag decides, whatever state the click left the box in.
      r->copy = r->copy ? 0 : 1;
      CheckDlgButton(h, kCopy, r->copy ? BST_CHECKED : BST_UNCHECKED);
      r->changed = true;
    }
  }
  return g_attr.DefWndProc(h, m, unsigned(w), long(l));
}

C_EVENT g_onAttrLoad(&g_attr, AttrLoad, unsigned(CLIB_EV_CREATE));
C_EVENT g_onAttrOk(&g_attrOk, AttrAccept, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onAttrCancel(&g_attrCancel, AttrCancel, unsigned(CLIB_EV_CLICKED));

// ---- "MODIFY_OBJ" -----------------------------------------------------------------------------

INT_PTR ModifyProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_modify(773, ModifyProc, "MODIFY_OBJ");
C_PUSHBUTTON g_modifyOk(&g_modify, kOk);
C_PUSHBUTTON g_modifyCancel(&g_modify, IDCANCEL);
Edit g_modifyEdit;

// The fitting that OK rebuilds: its group, sizes as read and as edited (the
// six slots of the fitting commands), origin, display type, shutter and the
// reference point it is placed at again.
struct Shape {
  int group = 0;      // 0 plan, 1 section, 2 arc wall
  std::string plain;  // the chosen type's plain name (the object's until another is chosen)
  std::string name;   // the object's name (オブジェクト名)
  std::vector<std::string> params;
  double read[6] = {}, edited[6] = {};
  int origin = 1;
  short subtype = 0, shutter = 0;
  double ref[2] = {0, 0};
};
Shape g_shape;

const char* const kSectTypes[] = {"開口（断面）",     "片側開き（断面）", "引違い（断面）",
                                  "ＦＩＸ窓（断面）", "面格子（断面）",   "ガラリ（断面）"};
const char* const kArcFix = "円弧ＦＩＸ窓（平面）";
const char* const kOrigins[] = {"中央", "左", "右", "下", "左下", "右下", "上", "左上", "右上"};

bool IsSection(const std::string& plain) {
  for (const char* t : kSectTypes)
    if (plain == t) return true;
  return false;
}

// The size attributes of a type, in the order of their slots.
std::vector<std::string> ParamsOf(const std::string& t) {
  if (t == "角柱（平面）") return {"Ｘ方向寸法", "Ｙ方向寸法", "Ｘ方向寄寸", "Ｙ方向寄寸"};
  if (t == "壁（平面）") return {"Ｘ方向寸法", "Ｙ方向寸法"};
  if (t == "開口（平面）") return {"開口巾"};
  if (t == "片側開き（平面）" || t == "スイング（平面）") return {"開口巾１", "開口巾２", "枠厚", "枠出"};
  if (t == "折戸（平面）" || t == "ＦＩＸ窓（平面）" || t == "回転ドア（平面）" || t == kArcFix)
    return {"開口巾", "枠厚", "枠出"};
  if (t == "引違い（平面）") return {"開口巾", "枠厚", "枠出", "繰り返し"};
  if (t == "開口（断面）" || t == "片側開き（断面）" || t == "引違い（断面）" || t == "ＦＩＸ窓（断面）")
    return {"開口巾", "開口高"};
  if (t == "面格子（断面）" || t == "ガラリ（断面）") return {"開口巾", "開口高", "分割数"};
  return {};
}

// The slot of a size attribute of the type, -1 for none.
int SlotOf(const Shape& sh, const std::string& name) {
  bool known = false;
  for (size_t i = 0; i < sh.params.size(); ++i)
    if (sh.params[i] == name) known = true;
  if (!known) return -1;
  if (name == "開口巾" || name == "開口巾１") return 0;
  if (name == "開口巾２" || name == "開口高") return 1;
  if (name == "枠厚" || name == "分割数") return 2;
  if (name == "枠出") return 3;
  if (name == "繰り返し") return 5;
  for (size_t i = 0; i < sh.params.size(); ++i)  // the columns' and walls' sizes by their order
    if (sh.params[i] == name) return int(i);
  return -1;
}

short SubtypeOf(const std::string& t) {
  if (t == "タイプ２" || t == "２本引違い" || t == "４枚折戸" || t == "壁厚の1/2表示") return 1;
  if (t == "タイプ３" || t == "３本引違い" || t == "表示なし" || t == "表示無し") return 2;
  if (t == "タイプ４" || t == "４本引違い") return 3;
  return 0;
}

// The display types a type offers, index 0 first.
std::vector<std::string> DisplayTypes(const std::string& t) {
  if (t == "片側開き（平面）") return {"単線表示", "壁厚の1/2表示", "表示なし"};
  if (t == "引違い（平面）") return {"片引き", "２本引き", "３本引き", "４本引き"};
  if (t == "折戸（平面）") return {"２枚折戸", "４枚折戸"};
  if (t == "ＦＩＸ窓（平面）") return {"ＦＩＸ"};
  if (t == "回転ドア（平面）") return {"回転ドア"};
  if (t == "開口（断面）" || t == kArcFix) return {"タイプ１", "タイプ２"};
  if (t == "片側開き（断面）" || t == "引違い（断面）") return {"タイプ１", "タイプ２", "タイプ３", "タイプ４"};
  if (t == "ＦＩＸ窓（断面）" || t == "面格子（断面）" || t == "ガラリ（断面）")
    return {"タイプ１", "タイプ２", "タイプ３"};
  return {};
}

// A special row's choices and the one the fitting has.
std::vector<std::string> ChoicesOf(const Shape& sh, const Row& r, int* current) {
  if (r.name == "シャッター") {
    *current = sh.shutter;
    return {"無し", "有り"};
  }
  if (r.name == "配置原点") {
    *current = sh.origin - 1;
    return std::vector<std::string>(kOrigins, kOrigins + (sh.group == 1 ? 9 : 3));
  }
  *current = sh.subtype;
  return DisplayTypes(sh.plain);
}

// Where the fitting is placed again. A plan or arc-wall fitting: on its
// first line (middle, or the frame thickness in from the end of its origin),
// or on the arc that follows it; a section fitting: the point of its origin
// on the box of the selection.
void ReferencePoint(Shape& sh, LONG object) {
  if (sh.group == 1) {
    double x1 = 1e10, y1 = 1e10, x2 = -1e10, y2 = -1e10;
    int g = 0, o = 0, e = 0;
    if (CLI_GetSelectedRect(&x1, &y1, &x2, &y2, &g, &o, &e) <= 0 || x1 > x2) {
      sh.ref[0] = sh.ref[1] = 0;
      return;
    }
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double xs[9] = {cx, x1, x2, cx, x1, x2, cx, x1, x2}, ys[9] = {cy, cy, cy, y1, y1, y1, y2, y2, y2};
    const int k = sh.origin >= 1 && sh.origin <= 9 ? sh.origin - 1 : 0;
    sh.ref[0] = xs[k], sh.ref[1] = ys[k];
    return;
  }
  if (object <= 0 || CLI_StartObjectPrim(object) != 0) return;
  std::vector<LONG> prims;
  for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) prims.push_back(p);
  int seen = 0;
  for (LONG p : prims) {
    if (CLI_StartPrimData(p) != 0) continue;
    double v[8] = {};
    for (char k = CLI_GetPrimData(v); k != 0; k = CLI_GetPrimData(v)) {
      if (seen == 0 && k == 2) {
        const double len = std::hypot(v[2] - v[0], v[3] - v[1]), d = sh.edited[2];
        if (sh.origin == 2 && len > 0) {
          sh.ref[0] = v[0] + (v[2] - v[0]) * d / len, sh.ref[1] = v[1] + (v[3] - v[1]) * d / len;
        } else if (sh.origin == 3 && len > 0) {
          sh.ref[0] = v[2] + (v[0] - v[2]) * d / len, sh.ref[1] = v[3] + (v[1] - v[3]) * d / len;
        } else {
          sh.ref[0] = (v[0] + v[2]) / 2, sh.ref[1] = (v[1] + v[3]) / 2;
        }
      } else if (seen == 1 && k == 5) {
        const double r = v[2] - (sh.edited[3] != 0 ? sh.edited[3] : 30);
        const double mid = (v[3] + v[4]) / 2, half = r != 0 ? sh.edited[0] / r / 2 : 0;
        const double a = sh.origin == 2 ? mid + half : sh.origin == 3 ? mid - half : mid;
        sh.ref[0] = v[0] + std::cos(a) * r, sh.ref[1] = v[1] + std::sin(a) * r;
      } else {
        return;
      }
      if (++seen == 2) return;
    }
  }
}

// The sizes, choices and reference point of the object the dialog opened on.
void ReadShape(const Edit& e) {
  Shape sh;
  char name[256] = {};
  if (CLI_GetObjectTypeName(e.type, name) == 0) sh.plain = name + DLG_PrefixLength(name);
  sh.group = sh.plain == kArcFix ? 2 : IsSection(sh.plain) ? 1 : 0;
  sh.params = ParamsOf(sh.plain);
  for (const Row& r : e.system) {
    const int slot = SlotOf(sh, r.name);
    if (slot >= 0) sh.read[slot] = sh.edited[slot] = std::atof(r.value.c_str());
    if (r.name == "オブジェクト名") sh.name = r.value;
    if (r.name == "配置原点") {
      sh.origin = 1;
      for (int k = 0; k < (sh.group == 1 ? 9 : 3); ++k)
        if (r.value == kOrigins[k]) sh.origin = k + 1;
    } else if (r.name == "開口部表示タイプ" || r.name == "タイプ") {
      sh.subtype = SubtypeOf(r.value);
    } else if (r.name == "シャッター") {
      sh.shutter = r.value == "有り" ? 1 : 0;
    }
  }
  ReferencePoint(sh, e.object);
  g_shape = sh;
}

// The fitting built again from the edited sizes at its reference point by
// its command (mode 1: the old object goes); false for a type no fitting
// command builds.
bool Rebuild(LONG object) {
  Shape& sh = g_shape;
  std::string plain = sh.plain;
  char* type = &plain[0];
  if (sh.plain == kArcFix) {
    CLI_DrawFitArcObject(object, type, sh.edited, sh.read, sh.ref, sh.origin, 1, sh.shutter);
  } else if (IsSection(sh.plain)) {
    CLI_DrawFitSectObject(object, type, sh.edited, sh.read, sh.ref, sh.origin, 1, sh.subtype);
  } else {
    if (sh.params.empty() || sh.plain == "角柱（平面）" || sh.plain == "壁（平面）") return false;
    CLI_DrawFitPlaneObject(object, type, sh.edited, sh.read, sh.ref, sh.origin, 1, sh.shutter, sh.subtype);
  }
  return true;
}

// The display type, shutter and origin are chosen from a list, and the
// object's name is fixed: none is typed here.
bool Special(const Row& r) {
  return r.name == "開口部表示タイプ" || r.name == "タイプ" || r.name == "シャッター" || r.name == "配置原点";
}
bool Typed(const Row& r) { return !Special(r) && r.name != "オブジェクト名"; }

// A plan or arc-wall fitting made wider than the wall under its reference
// point by the value typed for a size (equal is allowed; without a wall
// there, nothing to compare).
bool TooWideForItsWall(const std::string& name, double value) {
  Shape& sh = g_shape;
  const int slot = SlotOf(sh, name);
  if (sh.group == 1 || slot < 0) return false;
  double p[6];
  std::copy(std::begin(sh.edited), std::end(sh.edited), p);
  p[slot] = value;
  if (p[5] == 0) p[5] = 1;
  const double width = p[0] * p[5] + p[1];
  if (width <= 0) return false;
  double length = -1;
  double T = 0, angle = 0, a[4], b[4], cs[2] = {NAN, NAN}, ce[2] = {NAN, NAN}, c[4][2] = {};
  int arc = 0;
  if (ELM_ScanWallOutline(-1, -1, sh.ref[0], sh.ref[1], &T, &angle, a, b, cs, ce, c[0], c[1], c[2], c[3], &arc) >= 0 &&
      !std::isnan(cs[0])) {
    length = std::hypot(ce[0] - cs[0], ce[1] - cs[1]);
  } else {
    double centre[2] = {0, 0}, radius = 0, start = 0, end = 0, sweep = 0;
    if (CLI_ScanArcWall(sh.ref[0], sh.ref[1], centre, &T, &radius, &start, &end, &sweep) >= 0)
      length = std::fabs(sweep) * radius;
  }
  return length >= 0 && width + 2 * p[2] > length;
}

// A typed size: read as a number, checked against the range of its kind and
// written back in the shortest form (900.000000 as 900, 12.500000 as 12.5);
// false after the refusal was said.
bool TakeSize(HWND dlg, Row& r, const std::string& text) {
  double v = std::atof(text.c_str());
  bool whole = r.name == "繰り返し" || r.name == "分割数";
  bool bad = !std::isfinite(v);
  if (r.name == "開口巾" || r.name == "開口巾１" || r.name == "開口巾２" || r.name == "開口高" || r.name == "枠厚" ||
      r.name == "枠出")
    bad = bad || v < 0 || (v > 0 && v <= 0.001) || v >= 10000000;
  else if (r.name == "繰り返し")
    bad = bad || v < 1 || v > 16960;
  else if (r.name == "分割数")
    bad = bad || v < 2 || v > 16960;
  if (bad) {
    MessageBoxA(dlg, "範囲外の値です。", "メッセージ", MB_OK);
    return false;
  }
  if (TooWideForItsWall(r.name, v)) {
    MessageBoxA(dlg, "建具の幅が壁の長さを越えています。", "メッセージ", MB_OK);
    return false;
  }
  char buf[512];
  if (whole) {
    std::snprintf(buf, sizeof buf, "%d", int(v));
  } else {
    std::snprintf(buf, sizeof buf, "%lf", v);
    if (std::strchr(buf, '.')) {
      char* end = buf + std::strlen(buf);
      while (end > buf && end[-1] == '0') *--end = 0;
      if (end > buf && end[-1] == '.') *--end = 0;
    }
  }
  r.value = buf;
  return true;
}

// The fitting types of the group the object belongs to, by their plain
// names, the object's own chosen: the type the fitting is to become.
void FillFittingTypes(HWND dlg, const Shape& sh, short type) {
  static const char* const kPlan[] = {"開口（平面）",     "片側開き（平面）", "引違い（平面）",  "折戸（平面）",
                                      "スイング（平面）", "ＦＩＸ窓（平面）", "回転ドア（平面）"};
  std::vector<std::string> names;
  if (sh.group == 1)
    names.assign(std::begin(kSectTypes), std::end(kSectTypes));
  else
    names.assign(std::begin(kPlan), std::end(kPlan));
  if (sh.group == 2) names.push_back(kArcFix);
  SendDlgItemMessageA(dlg, kType, CB_RESETCONTENT, 0, 0);
  CLI_StartObjectType();
  short id = 0;
  char name[256] = {};
  while (CLI_GetObjectType(&id, name) == 0) {
    const std::string plain = name + DLG_PrefixLength(name);
    name[0] = 0;
    if (id <= 0) continue;
    bool offered = false;
    for (const std::string& n : names) offered = offered || n == plain;
    if (!offered) continue;
    const int i = int(SendDlgItemMessageA(dlg, kType, CB_ADDSTRING, 0, LPARAM(plain.c_str())));
    SendDlgItemMessageA(dlg, kType, CB_SETITEMDATA, WPARAM(i), LPARAM(id));
    if (id == type) SendDlgItemMessageA(dlg, kType, CB_SETCURSEL, WPARAM(i), 0);
  }
}

// Another type chosen: the rows become the chosen kind's attributes, made
// from the sizes as edited (with defaults for empty frame sizes and repeat)
// and the fitting's choices; the edits of the rows are dropped.
void ChooseType(HWND dlg, const std::string& plain) {
  static const struct {
    const char* name;
    int kind;
  } kKinds[] = {{"開口（平面）", 14},     {"片側開き（平面）", 16}, {"引違い（平面）", 18},   {"折戸（平面）", 20},
                {"スイング（平面）", 21}, {"ＦＩＸ窓（平面）", 23}, {"回転ドア（平面）", 25}, {"開口（断面）", 15},
                {"片側開き（断面）", 17}, {"引違い（断面）", 19},   {"ＦＩＸ窓（断面）", 24}, {"面格子（断面）", 26},
                {"ガラリ（断面）", 27}};
  Shape& sh = g_shape;
  sh.plain = plain;
  const CAD_ElementKind* kind = nullptr;
  for (const auto& k : kKinds)
    if (plain == k.name) kind = ELM_FindKind(k.kind);
  std::vector<Row> rows;
  for (size_t i = 0; kind && i < kind->Attrs.size(); ++i) {
    const CAD_ElemAttrDef& a = kind->Attrs[i];
    const std::string n = a.Name;
    double* v = sh.edited;
    if (v[2] == 0) v[2] = n == "枠厚" ? 30 : 10;
    if (v[3] == 0) v[3] = n == "枠出" ? 10 : 0;
    if (v[5] == 0) v[5] = 1;
    Row r;
    r.number = short(i + 1);
    r.name = n;
    r.prefix = "TKMD:";
    r.copy = a.Copy, r.mask = a.NoEdit, r.seq = a.Numbering;
    auto whole = [](double x) { return crt_format("%d", int(x)); };
    if (n == "オブジェクト名")
      r.value = sh.name;
    else if (n == "開口巾" || n == "開口巾１")
      r.value = whole(v[0]);
    else if (n == "開口巾２" || n == "開口高")
      r.value = whole(v[1]);
    else if (n == "枠厚" || n == "分割数")
      r.value = whole(v[2]);
    else if (n == "枠出")
      r.value = whole(v[3]);
    else if (n == "繰り返し")
      r.value = whole(v[5]);
    else if (n == "タイプ") {
      r.value = plain == "引違い（平面）"     ? "片引き"
                : plain == "ＦＩＸ窓（平面）" ? "ＦＩＸ"
                : plain == "回転ドア（平面）" ? "回転ドア"
                : plain == "折戸（平面）"     ? "２枚折戸"
                                              : "タイプ１";
      sh.subtype = 0;
    } else if (n == "開口部表示タイプ") {
      r.value = "単線表示";
      sh.subtype = 0;
    } else if (n == "シャッター") {
      r.value = "無し";
      sh.shutter = 0;
    } else if (n == "配置原点") {
      r.value = sh.origin >= 1 && sh.origin <= 3 ? kOrigins[sh.origin - 1] : kOrigins[0];
    }
    rows.push_back(std::move(r));
  }
  sh.params = ParamsOf(plain);
  g_modifyEdit.system = std::move(rows);
  g_modifyEdit.selected = -1;
  FillList(dlg, g_modifyEdit.system, -1);
}

// The selected row: a size or text in the value field, a special row's
// choices in the choice box, the object's name in neither.
void ModifyShow(HWND dlg) {
  std::vector<Row>& rows = g_modifyEdit.system;
  int s = g_modifyEdit.selected;
  const Row* r = s >= 0 && s < int(rows.size()) ? &rows[size_t(s)] : nullptr;
  SendDlgItemMessageA(dlg, kChoice, CB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(dlg, kChoiceLabel, "");
  EnableWindow(GetDlgItem(dlg, kChoice), FALSE);
  if (r && Special(*r)) {
    ShowRow(dlg, nullptr, false, false);
    SetDlgItemTextA(dlg, kChoiceLabel, (r->name + ":").c_str());
    int current = 0;
    for (const std::string& c : ChoicesOf(g_shape, *r, &current))
      SendDlgItemMessageA(dlg, kChoice, CB_ADDSTRING, 0, LPARAM(c.c_str()));
    SendDlgItemMessageA(dlg, kChoice, CB_SETCURSEL, WPARAM(current), 0);
    EnableWindow(GetDlgItem(dlg, kChoice), TRUE);
    EnableWindow(GetDlgItem(dlg, kChange), TRUE);
    return;
  }
  ShowRow(dlg, r, r && Typed(*r), false);
  if (r && !Typed(*r)) SetDlgItemTextA(dlg, kLabel, "");
}

// A special row takes the choice: its text shows in the row and the
// fitting's display type, shutter or origin (and with it the reference
// point) follow; the row is not counted as changed, the rebuild uses them.
void TakeChoice(HWND dlg, Row& r) {
  const int pick = int(SendDlgItemMessageA(dlg, kChoice, CB_GETCURSEL, 0, 0));
  if (pick < 0) return;
  char text[128] = {};
  SendDlgItemMessageA(dlg, kChoice, CB_GETLBTEXT, WPARAM(pick), LPARAM(text));
  r.value = text;
  if (r.name == "シャッター") {
    g_shape.shutter = short(pick);
  } else if (r.name == "配置原点") {
    g_shape.origin = pick + 1;
    ReferencePoint(g_shape, g_modifyEdit.object);
  } else {
    g_shape.subtype = short(pick);
  }
}

int ModifyLoad(unsigned, unsigned, long) {
  HWND dlg = g_modify.Hwnd();
  if (!Open(g_modifyEdit)) {
    g_modify.Close();
    return 1;
  }
  ReadShape(g_modifyEdit);
  FillFittingTypes(dlg, g_shape, g_modifyEdit.type);
  SendDlgItemMessageA(dlg, kValue, EM_LIMITTEXT, 255, 0);
  FillList(dlg, g_modifyEdit.system, -1);
  ModifyShow(dlg);
  g_modify.Center();
  return 1;
}

// The changed rows written, then the fitting rebuilt from its sizes in the
// same undo step (the rebuild's selection command opens the next one).
int ModifyAccept(unsigned, unsigned, long) {
  const bool wrote = WriteRows(g_modifyEdit);
  g_modify.Close();
  if (!Rebuild(g_modifyEdit.object) && wrote) CLI_SetUndo();
  return 1;
}

int ModifyCancel(unsigned, unsigned, long) {
  if (MayDiscard(g_modify.Hwnd(), g_modifyEdit)) g_modify.Close();
  return 1;
}

INT_PTR ModifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == g_modify.Hwnd()) {
    int id = LOWORD(w), code = HIWORD(w);
    std::vector<Row>& rows = g_modifyEdit.system;
    int s = g_modifyEdit.selected;
    Row* r = s >= 0 && s < int(rows.size()) ? &rows[size_t(s)] : nullptr;
    if (id == kList && code == LBN_SELCHANGE) {
      g_modifyEdit.selected = int(SendDlgItemMessageA(h, kList, LB_GETCURSEL, 0, 0));
      ModifyShow(h);
    } else if (id == kType && code == CBN_SELCHANGE) {
      const int pick = int(SendDlgItemMessageA(h, kType, CB_GETCURSEL, 0, 0));
      char text[256] = {};
      if (pick >= 0 && SendDlgItemMessageA(h, kType, CB_GETLBTEXT, WPARAM(pick), LPARAM(text)) > 0 &&
          g_shape.plain != text) {
        ChooseType(h, text);
        ModifyShow(h);
      }
    } else if (id == kChange && code == BN_CLICKED && r && Special(*r)) {
      TakeChoice(h, *r);
      g_modifyEdit.selected = -1;
      FillList(h, rows, -1);
      ModifyShow(h);
      SetFocus(GetDlgItem(h, kOk));
    } else if (id == kChange && code == BN_CLICKED && r && Typed(*r)) {
      if (TakeSize(h, *r, FieldText(h))) {
        r->changed = true;
        const int slot = SlotOf(g_shape, r->name);
        if (slot >= 0) g_shape.edited[slot] = std::atof(FieldText(h).c_str());
        FillList(h, rows, s);
        SetFocus(GetDlgItem(h, kOk));
      }
    }
  }
  return g_modify.DefWndProc(h, m, unsigned(w), long(l));
}

C_EVENT g_onModifyLoad(&g_modify, ModifyLoad, unsigned(CLIB_EV_CREATE));
C_EVENT g_onModifyOk(&g_modifyOk, ModifyAccept, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onModifyCancel(&g_modifyCancel, ModifyCancel, unsigned(CLIB_EV_CLICKED));

}  // namespace

void DLG_EditObjectAttr() { g_attr.Create(); }
void DLG_ModifyObject() { g_modify.Create(); }

C_DIALOGBOX& ObjectAttrDialog() { return g_attr; }
C_DIALOGBOX& ModifyObjectDialog() { return g_modify; }
