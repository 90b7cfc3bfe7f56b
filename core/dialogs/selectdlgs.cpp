/*
 * Runs three modal dialogs that change or select objects and prims in bulk, and holds the scans
 * behind them. Each dialog lives in a form built at first use: its create handler presets the
 * controls, partly from the current selection, and its OK handler turns the control states into
 * arguments for one of the DLG_ functions. Those functions collect their matches in a vector
 * before acting on them, because the CLI_ calls work through a current object, a current prim and
 * running scans. A result of 1 closes the dialog; after 0 it stays open so that the user can
 * choose again.
 */
#include "core/dialogs/selectdlgs.h"

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/database/records.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

namespace {

// The plain message box of the batch dialogs: no owner, OK.
void Say(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

// The object types of the project into a drop-down list: the name after its
// first ":", the type id as item data; the type of the selected objects
// chosen when they all have one, else the first.
void FillTypes(HWND dlg, int id) {
  SendDlgItemMessageA(dlg, id, CB_RESETCONTENT, 0, 0);
  // 0 means that no type has been seen yet, so an empty selection fails the test further down and
  // leaves row 0 chosen.
  short uniform = 0;
  bool mixed = false;
  // The start call's count guards the first fetch: with nothing selected o is -1 at once and the
  // body never runs. Later a negative handle ends the walk.
  for (LONG o = CLI_StartSelectObject() > 0 ? CLI_GetSelectObject() : -1; o >= 0; o = CLI_GetSelectObject()) {
    CLI_SetCurObject(o);
    short t = CLI_GetCurObjectType();
    if (uniform == 0)
      uniform = t;
    else if (t != uniform)
      mixed = true;
  }
  int chosen = 0;
  CLI_StartObjectType();
  short typeId = 0;
  char name[256] = {};
  while (CLI_GetObjectType(&typeId, name) == 0) {
    const char* colon = std::strchr(name, ':');
    // The name "AB:CD:EF" is listed as "CD:EF", and one without a colon is listed whole. The id is
    // stored on the row that the add returns, which keeps text and id together.
    int row = int(SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, LPARAM(colon ? colon + 1 : name)));
    SendDlgItemMessageA(dlg, id, CB_SETITEMDATA, WPARAM(row), LPARAM(typeId));
    if (!mixed && uniform != 0 && typeId == uniform) chosen = row;
  }
  // On a list without rows this selects nothing, and ChosenTypeName then returns false.
  SendDlgItemMessageA(dlg, id, CB_SETCURSEL, WPARAM(chosen), 0);
}

// The full name of the chosen type; false when none is chosen.
bool ChosenTypeName(HWND dlg, int id, char* out) {
  // CB_GETCURSEL gives -1 when nothing is chosen. The full name is looked up again from the type
  // id, because the row text has lost its prefix and IsFitting compares whole names.
  int row = int(SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0));
  if (row < 0) return false;
  short typeId = short(SendDlgItemMessageA(dlg, id, CB_GETITEMDATA, WPARAM(row), 0));
  return CLI_GetObjectTypeName(typeId, out) == 0 && out[0];
}

// For the element and attribute dialogs, which both use 1713 to 1715 for the mode; 1713 needs no
// test, being the fallback. The hidden-line dialog gives the same ids other meanings, so it must
// not call this.
int ModeOf(HWND dlg) {
  if (IsDlgButtonChecked(dlg, 1714) == BST_CHECKED) return kSelectAdd;
  if (IsDlgButtonChecked(dlg, 1715) == BST_CHECKED) return kSelectRemove;
  return kSelectNew;
}

// The layer indices of the current plan that are not hidden in the window.
std::set<LONG> ShownLayers() {
  std::set<LONG> out;
  short plan = CLI_GetCurPlan();
  for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
    // Layers are listed by position but their mode is asked by index, so each position is
    // translated first. Negative indices are dropped.
    LONG idx = CLI_GetLayerIdx(plan, pos);
    if (idx >= 0 && CLI_GetLayerMode(idx) != CAD_LAYER_HIDDEN) out.insert(idx);
  }
  return out;
}

// The prims on the shown layers.
std::vector<LONG> Candidates() {
  std::vector<LONG> out;
  std::set<LONG> layers = ShownLayers();
  LONG n = CLI_CountPrim();
  for (LONG p = 0; p < n; ++p) {
    CLI_PrimAttrInfoTag attr{};
    // The layer query below takes no argument and reads the current prim, so the prim has to be
    // made current first. A prim that fails either call is passed over, and the last one reached
    // stays current on return.
    if (CLI_GetPrimAttr(p, &attr) != 0 || CLI_SetCurPrim(p) != 0) continue;
    if (layers.count(CLI_GetPrimLayer())) out.push_back(p);
  }
  return out;
}

// The selection protocol: add or remove, the selection cleared just before
// the first match of a new selection.
struct Selector {
  int mode;
  bool first = true;
  // Ask for the action only once a match is certain, since the first call in new mode clears the
  // selection. Three objects in new mode give reset and add, then add, then add. Use one Selector
  // for a whole run: a fresh one for each object would clear the ones before it.
  int Call() {
    if (first && mode == kSelectNew) CLI_ResetSelect();
    first = false;
    return mode == kSelectRemove ? SELECT_REMOVE : SELECT_ADD;
  }
};

// ---- Hidden-line batch change ----------------------------------------------------------------

constexpr const char* kHideCaption = "隠線モード一括変更";
// IsFitting compares with strcmp after sjis::ToUpper, so an entry must be written in the form that
// conversion yields, prefix included, or it can never match.
const char* const kFittings[] = {"TKMD:開口（平面）",    "TKMD:片側開き（平面）", "TKMD:引違い（平面）",
                                 "TKMD:折戸（平面）",    "TKMD:スイング（平面）", "TKMD:ＦＩＸ窓（平面）",
                                 "TKMD:回転ドア（平面）"};
constexpr int16_t kFittingLineStyle = 14;

bool IsFitting(const char* typeName) {
  // The conversion works in place, so it gets a copy. At most 255 bytes are copied into the zeroed
  // buffer, which keeps the terminator; a longer name is cut and then equals none of the short
  // entries.
  char upper[256] = {};
  std::strncpy(upper, typeName, sizeof upper - 1);
  sjis::ToUpper(upper);
  for (const char* f : kFittings)
    if (std::strcmp(upper, f) == 0) return true;
  return false;
}

// Declared ahead because the form takes its address, while its body needs HideBox, which can only
// follow the form.
INT_PTR HideProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct HideForm {
  // The buttons take the address of this member, and members are constructed in declaration order,
  // so it stays first.
  C_DIALOGBOX hide{770, HideProc, MAKEINTRESOURCEA(142)};
  C_PUSHBUTTON hideOk{&hide, IDOK};
  C_PUSHBUTTON hideCancel{&hide, IDCANCEL};
};
void BindHideForm(HideForm& c);
CLIB_FirstUse<HideForm, BindHideForm> HideBox;

int HideLoad(unsigned, unsigned, long) {
  HWND dlg = HideBox().hide.Hwnd();
  CLI_SetCurProject(0);
  FillTypes(dlg, 1700);
  // Three separate pairs: 1715 and 1716 for the scope, 1711 and 1712 for the object's own flag,
  // 1713 and 1714 for the partner's. Each call clears only its own pair. The start state is the
  // whole project with both flags on.
  CheckRadioButton(dlg, 1715, 1716, 1715);
  CheckRadioButton(dlg, 1711, 1712, 1711);
  CheckRadioButton(dlg, 1713, 1714, 1713);
  HideBox().hide.Center();
  return 1;
}

int HideOk(unsigned, unsigned, long) {
  HWND dlg = HideBox().hide.Hwnd();
  CLI_SetCurProject(0);
  char name[256] = {};
  if (!ChosenTypeName(dlg, 1700, name)) {
    Say("プロジェクトまたは図面中に指定したオブジェクトが存在しません。", kHideCaption);
    return 1;
  }
  // Only the first button of each pair is read; the other one is its opposite.
  int whole = IsDlgButtonChecked(dlg, 1715) == BST_CHECKED;
  int mine = IsDlgButtonChecked(dlg, 1711) == BST_CHECKED;
  int partner = IsDlgButtonChecked(dlg, 1713) == BST_CHECKED;
  // The project is marked as edited only when the change reports 1. On 0 the dialog stays open.
  if (DLG_ChangeHideMode(name, whole, mine, partner) == 1) {
    CLI_SetEditFlag(1);
    HideBox().hide.Close();
  }
  return 1;
}

int HideCancel(unsigned, unsigned, long) {
  HideBox().hide.Close();
  return 1;
}

INT_PTR HideProc(HWND h, UINT m, WPARAM w, LPARAM l) { return HideBox().hide.DefWndProc(h, m, unsigned(w), long(l)); }

void BindHideForm(HideForm& c) {
  // Nothing reads the array afterwards, so the connections come from constructing its C_EVENT
  // entries. The cast to void only silences the warning about an unused variable.
  const C_EVENT bindings[] = {
      {&c.hide, HideLoad, unsigned(CLIB_EV_CREATE)},
      {&c.hideOk, HideOk, unsigned(CLIB_EV_CLICKED)},
      {&c.hideCancel, HideCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- Selection by object type or shape kind ------------------------------------------------

constexpr const char* kKindCaption = "特定要素一括選択";
// The row number is the kind number: KindOk passes the chosen row straight on, and
// DLG_ClassifyPrim answers in the same numbers. Row 4, for example, is what a closed chain of
// three lines yields. Reordering the names means changing the classifier too.
const char* const kKinds[15] = {"点",         "線分", "連続線", "Ｗ線",       "閉多角形", "円",   "円弧",  "扇形",
                                "円弧系部材", "楕円", "楕円弧", "スプライン", "寸法線",   "文字", "その他"};

INT_PTR KindProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct KindForm {
  C_DIALOGBOX kind{771, KindProc, MAKEINTRESOURCEA(129)};
  C_PUSHBUTTON kindOk{&kind, IDOK};
  C_PUSHBUTTON kindCancel{&kind, IDCANCEL};
};
void BindKindForm(KindForm& c);
CLIB_FirstUse<KindForm, BindKindForm> KindBox;

// Button 1712 stands for the search by shape. It opens the kind list and the check box for prims
// that belong to objects, and closes the type list; the other button does the reverse.
void KindEnable(HWND dlg) {
  bool prims = IsDlgButtonChecked(dlg, 1712) == BST_CHECKED;
  EnableWindow(GetDlgItem(dlg, 1700), !prims);
  EnableWindow(GetDlgItem(dlg, 1701), prims);
  EnableWindow(GetDlgItem(dlg, 1721), prims);
}

int KindLoad(unsigned, unsigned, long) {
  HWND dlg = KindBox().kind.Hwnd();
  CLI_SetCurProject(0);
  FillTypes(dlg, 1700);
  SendDlgItemMessageA(dlg, 1701, CB_RESETCONTENT, 0, 0);
  for (const char* k : kKinds) SendDlgItemMessageA(dlg, 1701, CB_ADDSTRING, 0, LPARAM(k));
  // The kind of the selected prims when they share one.
  short uniform = -1;
  bool mixed = false;
  std::vector<LONG> selected;
  // The handles are collected first because DLG_ClassifyPrim makes each prim current and reads its
  // data, which is kept out of the running selection walk.
  for (LONG p = CLI_StartSelectPrim() > 0 ? CLI_GetSelectPrim() : -1; p >= 0; p = CLI_GetSelectPrim())
    selected.push_back(p);
  // Here -1 means no kind yet, as 0 is a real kind. Two circles and a line give 5, 5 and 1, so
  // mixed is set and the list falls back to row 0.
  for (LONG p : selected) {
    short k = 14;
    DLG_ClassifyPrim(p, &k);
    if (uniform < 0)
      uniform = k;
    else if (k != uniform)
      mixed = true;
  }
  SendDlgItemMessageA(dlg, 1701, CB_SETCURSEL, WPARAM(!mixed && uniform >= 0 ? uniform : 0), 0);
  // The dialog opens on the search by shape when prims are selected or when nothing is. Only a
  // selection of objects without any prims opens it on the search by type.
  bool prims = !selected.empty() || CLI_CountSelectObject() == 0;
  CheckRadioButton(dlg, 1711, 1712, prims ? 1712 : 1711);
  CheckDlgButton(dlg, 1721, BST_CHECKED);
  CheckRadioButton(dlg, 1713, 1715, 1713);
  // Has to follow the radio buttons, whose state it reads.
  KindEnable(dlg);
  KindBox().kind.Center();
  return 1;
}

int KindOk(unsigned, unsigned, long) {
  HWND dlg = KindBox().kind.Hwnd();
  CLI_SetCurProject(0);
  int mode = ModeOf(dlg);
  int done = 0;
  if (IsDlgButtonChecked(dlg, 1712) == BST_CHECKED) {
    // Without a chosen row this would be -1, which no prim is classified as, so the search would
    // end in its message for no match.
    short kind = short(SendDlgItemMessageA(dlg, 1701, CB_GETCURSEL, 0, 0));
    done = DLG_SelectPrimByKind(kind, IsDlgButtonChecked(dlg, 1721) == BST_CHECKED, mode);
  } else {
    char name[256] = {};
    if (ChosenTypeName(dlg, 1700, name))
      done = DLG_SelectObjectByType(name, mode);
    else
      Say("表示レイヤ中に指定したオブジェクトが存在しません。", kKindCaption);
  }
  // After a failed search done is still 0 and a message has been shown, so the dialog stays for
  // another try.
  if (done) KindBox().kind.Close();
  return 1;
}

int KindCancel(unsigned, unsigned, long) {
  KindBox().kind.Close();
  return 1;
}

INT_PTR KindProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // In WM_COMMAND the low word is the control and the high word the notification. The click is not
  // swallowed; DefWndProc still gets it below.
  if (m == WM_COMMAND && h == KindBox().kind.Hwnd() && (LOWORD(w) == 1711 || LOWORD(w) == 1712) &&
      HIWORD(w) == BN_CLICKED)
    KindEnable(h);
  return KindBox().kind.DefWndProc(h, m, unsigned(w), long(l));
}

void BindKindForm(KindForm& c) {
  const C_EVENT bindings[] = {
      {&c.kind, KindLoad, unsigned(CLIB_EV_CREATE)},
      {&c.kindOk, KindOk, unsigned(CLIB_EV_CLICKED)},
      {&c.kindCancel, KindCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- Selection by attributes ------------------------------------------------------------------

constexpr const char* kAttrCaption = "ﾀｲﾌﾟ別ﾌﾟﾘﾐﾃｨﾌﾞ選択";
// Index 0 is line style, 1 font, 2 colour and 3 pattern. The lists 1700 + i, the check boxes 1721
// + i and the ids and values arrays all follow this order. Line style with colour gives 8 | 2 =
// 10.
constexpr int kCriterionBits[4] = {8, 4, 2, 1};

INT_PTR AttrProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct AttrForm {
  C_DIALOGBOX attr{772, AttrProc, MAKEINTRESOURCEA(143)};
  C_PUSHBUTTON attrOk{&attr, IDOK};
  C_PUSHBUTTON attrCancel{&attr, IDCANCEL};
};
void BindAttrForm(AttrForm& c);
CLIB_FirstUse<AttrForm, BindAttrForm> AttrBox;

// The id goes in as item data, since the row number need not equal it. Readers cast back to short,
// so a negative id survives the trip.
void AddStyle(HWND dlg, int list, const char* name, short id) {
  int row = int(SendDlgItemMessageA(dlg, list, CB_ADDSTRING, 0, LPARAM(name)));
  SendDlgItemMessageA(dlg, list, CB_SETITEMDATA, WPARAM(row), LPARAM(id));
}

void AttrEnable(HWND dlg) {
  // A list can be used only while its own criterion is ticked.
  for (int i = 0; i < 4; ++i) EnableWindow(GetDlgItem(dlg, 1700 + i), IsDlgButtonChecked(dlg, 1721 + i) == BST_CHECKED);
}

int AttrLoad(unsigned, unsigned, long) {
  HWND dlg = AttrBox().attr.Hwnd();
  CLI_SetCurProject(0);
  for (int i = 0; i < 4; ++i) SendDlgItemMessageA(dlg, 1700 + i, CB_RESETCONTENT, 0, 0);
  // i is a position in the table, not an id. An entry that cannot be read gets no row, so rows and
  // positions may drift apart.
  for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
    CAD_LStyleStruct s{};
    if (CLI_GetLStyle(i, &s) == 0) AddStyle(dlg, 1700, s.Name, s.Id);
  }
  for (LONG i = 0; i < CLI_CountFont(); ++i) {
    CAD_FontStruct s{};
    if (CLI_GetFont(i, &s) == 0) AddStyle(dlg, 1701, s.Name, s.Id);
  }
  for (LONG i = 0; i < CLI_CountColor(); ++i) {
    CAD_ColorStruct s{};
    if (CLI_GetColor(i, &s) == 0) AddStyle(dlg, 1702, s.Name, s.Id);
  }
  for (LONG i = 0; i < CLI_CountPattern(); ++i) {
    CAD_PatternStruct s{};
    if (CLI_GetPattern(i, &s) == 0) AddStyle(dlg, 1703, s.Name, s.Id);
  }
  // The defaults: first row in each list, all four criteria ticked, prims of objects included, all
  // criteria required, new selection. The preselection below changes only the lists and the
  // criteria.
  for (int i = 0; i < 4; ++i) {
    SendDlgItemMessageA(dlg, 1700 + i, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dlg, 1721 + i, BST_CHECKED);
  }
  CheckDlgButton(dlg, 1725, BST_CHECKED);
  CheckRadioButton(dlg, 1711, 1712, 1711);
  CheckRadioButton(dlg, 1713, 1715, 1713);
  // Selected prims that agree in all four attributes preselect them; a value
  // that no row carries leaves its criterion off.
  std::vector<LONG> selected;
  for (LONG p = CLI_StartSelectPrim() > 0 ? CLI_GetSelectPrim() : -1; p >= 0; p = CLI_GetSelectPrim())
    selected.push_back(p);
  // An empty selection does not count as uniform, and neither does one with a prim whose
  // attributes cannot be read; in both cases the defaults stand.
  bool uniform = !selected.empty();
  CLI_PrimAttrInfoTag first{};
  for (size_t i = 0; i < selected.size() && uniform; ++i) {
    CLI_PrimAttrInfoTag a{};
    if (CLI_GetPrimAttr(selected[i], &a) != 0) {
      uniform = false;
      break;
    }
    if (i == 0)
      first = a;
    else if (a.LStyle != first.LStyle || a.Font != first.Font || a.Color != first.Color || a.Pattern != first.Pattern)
      uniform = false;
  }
  if (uniform) {
    const short values[4] = {first.LStyle, first.Font, first.Color, first.Pattern};
    for (int i = 0; i < 4; ++i) {
      // The row is found by its stored id. If the shared pattern id sits in row 3, found becomes 3
      // and the scan stops.
      int n = int(SendDlgItemMessageA(dlg, 1700 + i, CB_GETCOUNT, 0, 0)), found = -1;
      for (int r = 0; r < n && found < 0; ++r)
        if (short(SendDlgItemMessageA(dlg, 1700 + i, CB_GETITEMDATA, WPARAM(r), 0)) == values[i]) found = r;
      if (found >= 0)
        SendDlgItemMessageA(dlg, 1700 + i, CB_SETCURSEL, WPARAM(found), 0);
      else
        CheckDlgButton(dlg, 1721 + i, BST_UNCHECKED);
    }
  }
  // Setting a check box from code sends no click notification, so the lists are brought into line
  // here, after the last change to the boxes.
  AttrEnable(dlg);
  AttrBox().attr.Center();
  return 1;
}

int AttrOk(unsigned, unsigned, long) {
  HWND dlg = AttrBox().attr.Hwnd();
  CLI_SetCurProject(0);
  int criteria = 0;
  unsigned ids[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    int row = int(SendDlgItemMessageA(dlg, 1700 + i, CB_GETCURSEL, 0, 0));
    // The cast to short extends the sign: an id of -2 becomes 0xFFFFFFFE, a form that
    // DLG_MatchPrimAttr accepts. An empty list gives row -1, which leaves its id at 0 and drops
    // its criterion even when ticked.
    if (row >= 0) ids[i] = unsigned(short(SendDlgItemMessageA(dlg, 1700 + i, CB_GETITEMDATA, WPARAM(row), 0)));
    if (IsDlgButtonChecked(dlg, 1721 + i) == BST_CHECKED && row >= 0) criteria |= kCriterionBits[i];
  }
  // Without this check the search would match nothing and blame the drawing instead of the empty
  // settings.
  if (criteria == 0) {
    MessageBoxA(dlg, "ﾌﾟﾘﾐﾃｨﾌﾞ選択条件が未設定です。", kAttrCaption, MB_OK);
    return 1;
  }
  int any = IsDlgButtonChecked(dlg, 1712) == BST_CHECKED;
  int withObjects = IsDlgButtonChecked(dlg, 1725) == BST_CHECKED;
  if (DLG_SelectPrimByAttr(criteria, ids, any, withObjects, ModeOf(dlg)) == 1) AttrBox().attr.Close();
  return 1;
}

int AttrCancel(unsigned, unsigned, long) {
  AttrBox().attr.Close();
  return 1;
}

INT_PTR AttrProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Only the four criterion boxes matter here; 1725, the switch for prims of objects, governs no
  // list.
  if (m == WM_COMMAND && h == AttrBox().attr.Hwnd() && LOWORD(w) >= 1721 && LOWORD(w) <= 1724 &&
      HIWORD(w) == BN_CLICKED)
    AttrEnable(h);
  return AttrBox().attr.DefWndProc(h, m, unsigned(w), long(l));
}

void BindAttrForm(AttrForm& c) {
  const C_EVENT bindings[] = {
      {&c.attr, AttrLoad, unsigned(CLIB_EV_CREATE)},
      {&c.attrOk, AttrOk, unsigned(CLIB_EV_CLICKED)},
      {&c.attrCancel, AttrCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int DLG_ChangeHideMode(char* typeName, int wholeProject, int hideMyself, int hidePartner) {
  if (!typeName) return 0;
  const bool fitting = IsFitting(typeName);
  // The first argument sets the scope, 0 for the project and 1 for the shown layers. The result
  // says how many times CLI_GetObjectNext may be called for this scan.
  LONG n = CLI_ScanObjectType(wholeProject ? 0 : 1, typeName);
  if (n <= 0) {
    Say("プロジェクトまたは図面中に指定したオブジェクトが存在しません。", kHideCaption);
    return 0;
  }
  std::vector<LONG> objects;
  for (LONG i = 0; i < n; ++i) objects.push_back(CLI_GetObjectNext());
  for (LONG o : objects) {
    CLI_SetCurObject(o);
    int count = CLI_CountSelectObjectPrim(o);
    // Stays -1 when the object offers no suitable prim.
    LONG target = -1;
    CLI_StartObjectPrim(o);
    // A single prim is taken whatever its line style. Among several, only a fitting tells which
    // one to use, and its first match ends the search.
    if (count == 1) {
      target = CLI_GetObjectPrim();
    } else if (count > 1 && fitting) {
      // A fitting's hidden lines live on its prim of line style 14.
      for (int k = 0; k < count && target < 0; ++k) {
        LONG p = CLI_GetObjectPrim();
        CLI_PrimAttrInfoTag a{};
        if (CLI_GetPrimAttr(p, &a) == 0 && a.LStyle == kFittingLineStyle) target = p;
      }
    } else if (count > 1) {
      Say("指定したオブジェクトに複数のプリミティブが存在するため処理出来ません。", kHideCaption);
      return 0;
    }
    // An object without prims, or a fitting without the wanted line style, is passed over and does
    // not make the call fail. The setters below name no prim, so they depend on this one being
    // current.
    if (target < 0 || CLI_SetCurPrim(target) != 0) continue;
    CLI_SetHideMyself(hideMyself ? 1 : 0);
    CLI_SetHidePartner(hidePartner ? 1 : 0);
  }
  return 1;
}

int DLG_ClassifyPrim(LONG prim, short* kind) {
  // Element counts and the lines in order, for the chain test.
  int points = 0, lines = 0, wide = 0, circles = 0, arcs = 0, texts = 0, dims = 0, ellipses = 0, earcs = 0, splines = 0,
      other = 0;
  std::vector<std::array<double, 4>> segs;
  CLI_SetCurPrim(prim);
  // If the data cannot be opened every count stays 0 and the kind is 14. Otherwise the loop reads
  // elements until the code 0.
  if (CLI_StartPrimData(prim) == 0) {
    double v[16] = {};
    for (char k; (k = CLI_GetPrimData(v)) != 0;) {
      switch (k) {
        case 9: ++points; break;
        // Only plain lines keep their coordinates, start point then end point; for the other
        // elements the count is enough.
        case 2:
          ++lines;
          segs.push_back({v[0], v[1], v[2], v[3]});
          break;
        case 3: ++wide; break;
        case 4: ++circles; break;
        case 5: ++arcs; break;
        case 7: ++texts; break;
        case 8: ++dims; break;
        case 10: ++ellipses; break;
        case 11: ++earcs; break;
        case 12:
        case 13:
        case 14: ++splines; break;
        default: ++other; break;
      }
    }
  }
  // Points meet when they differ by less than 0.001 on each axis, so small rounding differences do
  // not break a chain.
  auto meets = [](double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) < 0.001 && std::fabs(y1 - y2) < 0.001;
  };
  // Each line must start where the one before it ended, in stored order and direction; a single
  // reversed line breaks the chain. (0,0)-(10,0), (10,0)-(10,5), (10,5)-(0,0) is chained and
  // closed, giving kind 4. Without the last line it is kind 2. A line there and back is closed as
  // well, but has only two lines and stays kind 2.
  bool chained = !segs.empty();
  for (size_t i = 1; i < segs.size() && chained; ++i)
    chained = meets(segs[i - 1][2], segs[i - 1][3], segs[i][0], segs[i][1]);
  bool closed = chained && segs.size() >= 2 && meets(segs.back()[2], segs.back()[3], segs[0][0], segs[0][1]);
  const int total = points + lines + wide + circles + arcs + texts + dims + ellipses + earcs + splines + other;
  // Nearly every test wants one count to make up the total, so mixtures end as 14. The exception
  // is kind 12: texts with dimension elements, or texts with exactly one line. One text and two of
  // code 8 give 12, while code 8 alone gives 14. The single line is tested before the chain,
  // because one line also counts as chained.
  short k = 14;
  if (total == 0)
    k = 14;
  else if (points == total)
    k = 0;
  else if (lines == total && lines == 1)
    k = 1;
  else if (lines == total && closed && lines >= 3)
    k = 4;
  else if (lines == total && chained)
    k = 2;
  else if (wide == total)
    k = 3;
  else if (circles == total)
    k = 5;
  else if (arcs == total && arcs == 1)
    k = 6;
  else if (ellipses == total)
    k = 9;
  else if (earcs == total && earcs == 1)
    k = 10;
  else if (splines == total)
    k = 11;
  else if (texts == total)
    k = 13;
  else if (texts > 0 && (texts + dims == total || (lines == 1 && texts + lines == total)))
    k = 12;
  // kind may be null. The prim stays current, which DLG_SelectPrimByKind relies on.
  if (kind) *kind = k;
  return 1;
}

int DLG_SelectObjectByType(char* typeName, int mode) {
  // A null name is treated like a type without objects.
  LONG n = typeName ? CLI_ScanObjectType(1, typeName) : 0;
  if (n <= 0) {
    Say("表示レイヤ中に指定したオブジェクトが存在しません。", kKindCaption);
    return 0;
  }
  std::vector<LONG> objects;
  for (LONG i = 0; i < n; ++i) objects.push_back(CLI_GetObjectNext());
  Selector sel{mode};
  // One Selector serves the whole loop, so in new mode only the first object clears the selection.
  for (LONG o : objects) CLI_SelectObject(o, sel.Call());
  CLI_FlushWindow();
  return 1;
}

int DLG_SelectPrimByKind(short kind, int withObjectPrims, int mode) {
  std::vector<LONG> matches;
  for (LONG p : Candidates()) {
    short k = 14;
    DLG_ClassifyPrim(p, &k);
    if (k != kind) continue;
    // Asks about the current prim, which DLG_ClassifyPrim has just set; 0 means that it belongs to
    // no object.
    if (!withObjectPrims && CLI_GetPrimObject() != 0) continue;
    matches.push_back(p);
  }
  // Returning before a Selector is asked leaves the existing selection untouched.
  if (matches.empty()) {
    Say("表示レイヤ中に指定したプリミティブが存在しません。", kKindCaption);
    return 0;
  }
  Selector sel{mode};
  // The argument is evaluated before the call, so a new selection is cleared first and then filled
  // in one go.
  API_SelectPrims(matches, sel.Call());
  CLI_RedrawProject();
  return 1;
}

int DLG_MatchPrimAttr(LONG prim, int criteria, const unsigned ids[4], int any) {
  CLI_PrimAttrInfoTag a{};
  if (!ids || CLI_GetPrimAttr(prim, &a) != 0) return 0;
  const short values[4] = {a.LStyle, a.Font, a.Color, a.Pattern};
  int checked = 0, held = 0;
  for (int i = 0; i < 4; ++i) {
    if (!(criteria & kCriterionBits[i])) continue;
    ++checked;
    // Only the low 16 bits of an id count, read as signed: for an attribute of -1 both 65535 and
    // 0xFFFFFFFF match.
    if (unsigned(values[i]) == unsigned(short(ids[i])) || unsigned(short(values[i])) == ids[i]) ++held;
  }
  // With no criterion set, held == checked would be 0 == 0 and every prim would match.
  if (checked == 0) return 0;
  // With criteria 10, a prim of the right line style but the wrong colour has checked 2 and held
  // 1: it passes when any is set and fails otherwise.
  return any ? held > 0 : held == checked;
}

int DLG_SelectPrimByAttr(int criteria, const unsigned ids[4], int any, int withObjectPrims, int mode) {
  std::vector<LONG> matches;
  for (LONG p : Candidates()) {
    if (!DLG_MatchPrimAttr(p, criteria, ids, any)) continue;
    // Matching reads the attributes by handle and sets no current prim, so this is needed before
    // the question about its object.
    CLI_SetCurPrim(p);
    if (!withObjectPrims && CLI_GetPrimObject() != 0) continue;
    matches.push_back(p);
  }
  if (matches.empty()) {
    Say("表示レイヤ中に指定した条件のプリミティブが存在しません。", kAttrCaption);
    return 0;
  }
  Selector sel{mode};
  API_SelectPrims(matches, sel.Call());
  CLI_FlushWindow();
  return 1;
}

int DLG_HideModeBatch() { return HideBox().hide.Create(); }
int DLG_SelectElements() { return KindBox().kind.Create(); }
int DLG_SelectByAttr() { return AttrBox().attr.Create(); }
// These go through the same first-use holders as the launchers, so they refer to the very boxes
// that the handlers work on.
C_DIALOGBOX& HideModeDialog() { return HideBox().hide; }
C_DIALOGBOX& ElementSelectDialog() { return KindBox().kind; }
C_DIALOGBOX& AttrSelectDialog() { return AttrBox().attr; }
