#include "core/dialogs/objattrdlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/api/attrtypes.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/pickscan.h"
#include "core/api/shellsvc.h"
#include "core/api/windows.h"
#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/commands/selection.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/elements/catalogue.h"
#include "core/elements/fittings.h"
#include "core/elements/wallscan.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/listview.h"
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
  std::string stored;  // the value as kept (a numbered one without the serial)
  short orig = 0;      // the number the row had when read (0: a new name)
  int copyRead = 0;    // the copy flag as read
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

// Cancel asks first when an edit would be lost; true when the dialog may close.
bool MayDiscard(HWND dlg, const Edit& e) {
  if (!e.Changed()) return true;
  return MessageBoxA(dlg, "編集データを破棄して終了しますか。", "メッセージ", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---- "EDIT_ATT2" ------------------------------------------------------------------------------

enum : int { kAdd = 401, kDelete = 402, kRename = 403, kAllObjects = 410, kAllProjects = 411, kNameMax = 28 };

INT_PTR AttrProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct AttrForm {
  C_DIALOGBOX attr{714, AttrProc, "EDIT_ATT2"};
  C_PUSHBUTTON attrOk{&attr, kOk};
  C_PUSHBUTTON attrCancel{&attr, IDCANCEL};
};
void BindAttrForm(AttrForm& c);
CLIB_FirstUse<AttrForm, BindAttrForm> AttrBox;
Edit g_attrEdit;

// What one opening of the attribute editor keeps between its handlers.
struct AttrState {
  short chosen = -1;      // the type chosen in the combo box
  int valueRow = -1;      // the row whose value the value field shows
  size_t userAtOpen = 0;  // user rows when the dialog opened
  short userNumbers = 0;  // the highest user attribute number of the type then
  bool suppress = false;  // selection notices ignored (refilling, a name being typed)
  bool adding = false;    // the label edit under way is a new name
};
AttrState g_as;

std::vector<Row>& ShownRows() { return g_shown == 2 ? g_attrEdit.user : g_attrEdit.system; }
HWND AttrList(HWND dlg) { return GetDlgItem(dlg, kList); }

// A stored value as it is kept: a numbered value reads with the object's
// serial after it, which writing back would store as part of the text.
bool ReadStored(int kind, short number, std::string* value, int* copy, int* mask, int* seq) {
  char with[CAD_ATTR_VALUE_MAX] = {}, serial[CAD_ATTR_VALUE_MAX] = {};
  if (!CurFile || CurFile->GetAttribute(kind, number, with, copy, mask, seq, sizeof with, true) != 0) return false;
  *value = with;
  if (*seq) {
    CurFile->GetAttribute(kind, number, serial, nullptr, nullptr, nullptr, sizeof serial, false);
    const size_t n = std::strlen(serial);
    if (value->size() >= n) value->resize(value->size() - n);
  }
  return true;
}

// The object the dialog works on: the first selected object, else the
// first selected group's system object; a group without one is given one
// with the parts attributes (and the group selected anew). 0 for none.
LONG AttrObject(HWND dlg, bool create);

// The type combo box: every object type of the project by its plain name,
// with its id; the chosen one shown.
void FillAttrTypes(HWND dlg) {
  SendDlgItemMessageA(dlg, kType, CB_RESETCONTENT, 0, 0);
  CLI_StartObjectType();
  short id = 0;
  char name[256] = {};
  while (CLI_GetObjectType(&id, name) == 0) {
    if (id > 0) {
      const int i = int(SendDlgItemMessageA(dlg, kType, CB_ADDSTRING, 0, LPARAM(name + DLG_PrefixLength(name))));
      SendDlgItemMessageA(dlg, kType, CB_SETITEMDATA, WPARAM(i), LPARAM(id));
      if (id == g_as.chosen) SendDlgItemMessageA(dlg, kType, CB_SETCURSEL, WPARAM(i), 0);
    }
    name[0] = 0;
  }
}

LONG AttrObject(HWND dlg, bool create) {
  if (CLI_CountSelectObject() > 0) {
    CLI_StartSelectObject();
    const LONG o = CLI_GetSelectObject();
    return o > 0 ? o : 0;
  }
  if (CLI_CountSelectGroup() <= 0) return 0;
  CLI_StartSelectGroup();
  const LONG group = CLI_GetSelectGroup();
  LONG o = CLI_GetGroupSystemObject(group);
  if (o < 0 && create) {
    std::vector<CLI_ObjectTypeAttrTag> attrs;
    const CAD_ElementKind* parts = ELM_FindKind(50);
    const int n = parts ? int(parts->Attrs.size()) : 0;
    for (int i = 0; i < n; ++i) {
      const CAD_ElemAttrDef& a = parts->Attrs[size_t(i)];
      CLI_ObjectTypeAttrTag t{};
      sjis::CopyBounded(t.Name, sizeof t.Name, a.Name ? a.Name : "");
      t.CopyFlag = a.Copy, t.MaskFlag = a.NoEdit, t.SeqFlag = a.Numbering;
      attrs.push_back(t);
    }
    CLI_SetGroupAttr(group, int(attrs.size()), attrs.data());
    o = CLI_GetGroupSystemObject(group);
    FillAttrTypes(dlg);  // the group system object's type may be new
    CLI_SelectGroup(group, 1);
  }
  return o > 0 ? o : 0;
}

const char* Flag(int v) { return v ? "TRUE" : "FALSE"; }

// The list view holds the rows of the list shown; the selected row is
// inserted selected and scrolled into view.
void FillAttrList(HWND dlg) {
  HWND list = AttrList(dlg);
  const bool was = g_as.suppress;
  g_as.suppress = true;
  ListView_DeleteAllItems(list);
  const std::vector<Row>& rows = ShownRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_STATE;
    it.iItem = int(i);
    it.pszText = const_cast<char*>(r.name.c_str());
    it.state = int(i) == g_attrEdit.selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    const int at = ListView_InsertItem(list, &it);
    ListView_SetItemText(list, at, 1, r.value.c_str());
    ListView_SetItemText(list, at, 2, Flag(r.copy));
    ListView_SetItemText(list, at, 3, Flag(r.mask));
    ListView_SetItemText(list, at, 4, Flag(r.seq));
  }
  ListView_RedrawItems(list, 0, int(rows.size()) - 1);
  if (g_attrEdit.selected >= 0) ListView_EnsureVisible(list, g_attrEdit.selected, FALSE);
  g_as.suppress = was;
}

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }
void SetDefault(HWND dlg, int id) { SendMessageA(dlg, DM_SETDEFID, WPARAM(id), 0); }

// The scopes are offered once a copy flag or a name changed.
void OfferScopes(HWND dlg) {
  Enable(dlg, kAllObjects, true);
  Enable(dlg, kAllProjects, true);
  Enable(dlg, kType, false);
}

// The selected row shown in the label, value field and copy box; what may
// be done with it enabled.
void ShowSelected(HWND dlg) {
  std::vector<Row>& rows = ShownRows();
  // A value typed for the row shown before is kept in it.
  if (g_as.valueRow >= 0 && g_as.valueRow < int(rows.size())) {
    Row& before = rows[size_t(g_as.valueRow)];
    const std::string typed = FieldText(dlg);
    if (!before.mask && typed != before.value) {
      before.value = before.stored = typed;
      before.changed = true;
      FillAttrList(dlg);
    }
  }
  const int s = g_attrEdit.selected;
  const bool user = g_shown == 2;
  if (s < 0 || s >= int(rows.size())) {
    g_as.valueRow = -1;
    Enable(dlg, kCopy, false);
    Enable(dlg, kDelete, false);
    Enable(dlg, kRename, false);
    Enable(dlg, kAdd, user);
    SetDlgItemTextA(dlg, kLabel, "");
    SetDlgItemTextA(dlg, kValue, "");
    Enable(dlg, kValue, false);
    Enable(dlg, kChange, false);
    return;
  }
  const Row& r = rows[size_t(s)];
  g_as.valueRow = s;
  SetDlgItemTextA(dlg, kLabel, (r.name + ":").c_str());
  SetDlgItemTextA(dlg, kValue, r.value.c_str());
  CheckDlgButton(dlg, kCopy, r.copy ? BST_CHECKED : BST_UNCHECKED);
  if (r.mask) {
    SetDefault(dlg, kOk);
    Enable(dlg, kValue, false);
    Enable(dlg, kChange, false);
    Enable(dlg, kCopy, false);
  } else {
    Enable(dlg, kValue, true);
    Enable(dlg, kChange, true);
    SetDefault(dlg, kChange);
    Enable(dlg, kCopy, user);
  }
  // The first user attribute keeps its name.
  Enable(dlg, kDelete, user && s > 0);
  Enable(dlg, kRename, user && s > 0);
  Enable(dlg, kAdd, user);
}

void SelectFromList(HWND dlg) {
  if (g_as.suppress) return;
  g_attrEdit.selected = ListView_GetNextItem(AttrList(dlg), -1, LVNI_SELECTED);
  ShowSelected(dlg);
}

// Another list shown, or the list rebuilt after a change: no row selected.
void ResetList(HWND dlg) {
  g_attrEdit.selected = -1;
  g_as.valueRow = -1;
  FillAttrList(dlg);
  SetDlgItemTextA(dlg, kLabel, "");
  SetDlgItemTextA(dlg, kValue, "");
  Enable(dlg, kValue, false);
  Enable(dlg, kChange, false);
  SetFocus(GetDlgItem(dlg, kOk));
  Enable(dlg, kCopy, false);
  Enable(dlg, kDelete, false);
  Enable(dlg, kRename, false);
  Enable(dlg, kAdd, g_shown == 2);
}

bool AttrChanged() {
  return g_attrEdit.Changed() || g_attrEdit.user.size() != g_as.userAtOpen || g_as.chosen != g_attrEdit.type;
}

// Reads the object's rows as they are stored (a numbered value as its text).
std::vector<Row> ReadAttrRows(short type, int kind, short* highest) {
  std::vector<Row> rows = ReadRows(type, kind);
  for (Row& r : rows) {
    int c = 0, m = 0, q = 0;
    if (!ReadStored(kind, r.number, &r.stored, &c, &m, &q)) r.stored = r.value;
    r.orig = r.number;
    r.copyRead = r.copy;
  }
  if (highest) {
    *highest = 0;
    char name[256] = {};
    for (short n = 1; n > 0 && CLI_GetUserAttTypeName(type, n, name) == 0; ++n) *highest = n;
  }
  return rows;
}

int AttrLoad(unsigned, unsigned, long) {
  HWND dlg = AttrBox().attr.Hwnd();
  g_attrEdit = Edit{};
  g_as = AttrState{};
  CLI_SetCurProject(0);
  FillAttrTypes(dlg);
  HWND list = AttrList(dlg);
  static const struct {
    const char* text;
    int width;
  } kColumns[] = {{"属性名", 150}, {"属性", 250}, {"属性ｺﾋﾟｰ", 60}, {"編集不可", 60}, {"番号付加", 60}};
  for (int c = 0; c < 5; ++c) {
    LVCOLUMNA col{};
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = LVCFMT_LEFT;
    col.cx = kColumns[c].width;
    col.pszText = const_cast<char*>(kColumns[c].text);
    col.iSubItem = c;
    ListView_InsertColumn(list, c, &col);
  }
  ListView_SetExtendedListViewStyle(list, ListView_GetExtendedListViewStyle(list) | LVS_EX_FULLROWSELECT);
  if (CLI_CountSelectObject() <= 0 && CLI_CountSelectGroup() <= 0) {
    AttrBox().attr.Close();
    return 1;
  }
  const LONG object = AttrObject(dlg, true);
  if (object > 0 && CLI_SetCurObject(object) == 0) {
    g_attrEdit.object = object;
    g_attrEdit.type = CLI_GetCurObjectType();
    g_attrEdit.system = ReadAttrRows(g_attrEdit.type, 1, nullptr);
    g_attrEdit.user = ReadAttrRows(g_attrEdit.type, 2, &g_as.userNumbers);
    g_as.userAtOpen = g_attrEdit.user.size();
  }
  g_as.chosen = g_attrEdit.type;
  FillAttrTypes(dlg);
  FillAttrList(dlg);
  Enable(dlg, kCopy, false);
  Enable(dlg, kDelete, false);
  Enable(dlg, kRename, false);
  Enable(dlg, kAdd, g_shown == 2);
  CheckDlgButton(dlg, kAllObjects, BST_UNCHECKED);
  CheckDlgButton(dlg, kAllProjects, BST_UNCHECKED);
  Enable(dlg, kAllObjects, false);
  Enable(dlg, kAllProjects, false);
  CheckRadioButton(dlg, kSystem, kUser, g_shown == 2 ? kUser : kSystem);
  SendDlgItemMessageA(dlg, kValue, EM_LIMITTEXT, 255, 0);
  SetDlgItemTextA(dlg, kLabel, "");
  SetDlgItemTextA(dlg, kValue, "");
  CheckDlgButton(dlg, kCopy, BST_UNCHECKED);
  Enable(dlg, kValue, false);
  Enable(dlg, kChange, false);
  AttrBox().attr.Center();
  return 1;
}

// The label edit of a name ended: an empty name or one another row of the
// list shown has is said and typed again; otherwise the row takes it.
// Answers whether the list view keeps the text (the list is refilled
// either way).
bool EndName(HWND dlg, const NMLVDISPINFOA& di) {
  HWND list = AttrList(dlg);
  char typed[64] = {};
  GetWindowTextA(ListView_GetEditControl(list), typed, sizeof typed);
  std::string name = di.item.pszText && di.item.pszText[0] ? di.item.pszText : typed;
  std::vector<Row>& rows = g_attrEdit.user;
  const int s = g_attrEdit.selected;
  const char* refusal = nullptr;
  if (name.empty()) {
    refusal = "属性名を入力して下さい";
  } else {
    for (size_t i = 0; i < rows.size(); ++i)
      if (int(i) != s && rows[i].name == name)
        refusal = "入力された属性名は既に存在します。違う属性名を入力して下さい。";
  }
  if (refusal) {
    MessageBoxA(dlg, refusal, "メッセージ", MB_OK | MB_ICONEXCLAMATION);
    ListView_EditLabel(list, di.item.iItem);
    return false;
  }
  int row = s;
  if (g_as.adding || s < 0 || s >= int(rows.size())) {
    Row r;
    r.prefix = "TKMD:";
    r.copy = r.copyRead = 1;
    rows.push_back(r);
    row = int(rows.size()) - 1;
  }
  Row& r = rows[size_t(row)];
  r.name = name;
  r.changed = true;
  r.number = short(row + 1);
  g_as.adding = false;
  g_attrEdit.selected = row;
  FillAttrList(dlg);
  SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) & ~LONG(LVS_EDITLABELS));
  g_as.suppress = false;
  g_as.valueRow = -1;
  ShowSelected(dlg);
  return false;
}

void StartNameEdit(HWND dlg, int item) {
  HWND list = AttrList(dlg);
  SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) | LONG(LVS_EDITLABELS));
  SetFocus(list);
  ListView_EditLabel(list, item);
  OfferScopes(dlg);
}

void AddName(HWND dlg) {
  g_as.suppress = true;
  g_as.adding = true;
  g_attrEdit.selected = -1;
  HWND list = AttrList(dlg);
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  LVITEMA it{};
  it.mask = LVIF_TEXT;
  it.iItem = ListView_GetItemCount(list);
  it.pszText = const_cast<char*>("新しい属性名");
  const int at = ListView_InsertItem(list, &it);
  ListView_SetItemText(list, at, 1, "");
  ListView_SetItemText(list, at, 2, Flag(1));
  ListView_SetItemText(list, at, 3, Flag(0));
  ListView_SetItemText(list, at, 4, Flag(0));
  StartNameEdit(dlg, at);
}

void DeleteName(HWND dlg) {
  std::vector<Row>& rows = g_attrEdit.user;
  const int s = g_attrEdit.selected;
  if (s <= 0 || s >= int(rows.size())) return;
  char typeName[256] = {};
  const int pick = int(SendDlgItemMessageA(dlg, kType, CB_GETCURSEL, 0, 0));
  if (pick >= 0) SendDlgItemMessageA(dlg, kType, CB_GETLBTEXT, WPARAM(pick), LPARAM(typeName));
  const std::string& name = rows[size_t(s)].name;
  const std::string text =
      crt_format("属性名［%s］を削除すると［%s］オブジェクト全ての［%s］属性が削除されます。\n削除してよろしいですか？",
                 name.c_str(), typeName, name.c_str());
  if (MessageBoxA(dlg, text.c_str(), "メッセージ", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  rows.erase(rows.begin() + s);
  ResetList(dlg);
  OfferScopes(dlg);
}

// ---- OK -------------------------------------------------------------------------------------

// Every live object of the type, by its full name.
std::vector<LONG> ObjectsOfType(const char* fullName) {
  std::vector<LONG> out;
  CLI_ScanObjectType(0, const_cast<char*>(fullName));
  for (LONG o = CLI_GetObjectNext(); o > 0; o = CLI_GetObjectNext()) out.push_back(o);
  return out;
}

// Whether the user attribute names differ from the type's.
bool NamesChanged(short type) {
  const std::vector<Row>& rows = g_attrEdit.user;
  if (rows.size() != g_as.userAtOpen) return true;
  for (size_t i = 0; i < rows.size(); ++i) {
    char name[256] = {};
    if (rows[i].orig != short(i + 1) || CLI_GetUserAttTypeName(type, rows[i].number, name) != 0 ||
        rows[i].name != name + DLG_PrefixLength(name))
      return true;
  }
  return false;
}

// The user attribute types of the type defined anew in row order, and the
// user values of every object of the type moved to their rows' new numbers
// in the same undo step: a deleted name's values go with it. The edited
// object then gets every row written.
void RenumberUserAttributes(LONG object, short type, const char* fullName) {
  std::vector<Row>& rows = g_attrEdit.user;
  std::vector<LONG> objects = ObjectsOfType(fullName);
  if (std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
  struct Kept {
    short number;
    std::string value;
    int copy, mask, seq;
  };
  std::vector<std::vector<Kept>> kept(objects.size());
  for (size_t k = 0; k < objects.size(); ++k) {
    if (objects[k] == object || CLI_SetCurObject(objects[k]) != 0) continue;
    for (size_t i = 0; i < rows.size(); ++i) {
      Kept v{short(i + 1), {}, 0, 0, 0};
      if (rows[i].orig > 0 && ReadStored(2, rows[i].orig, &v.value, &v.copy, &v.mask, &v.seq))
        kept[k].push_back(std::move(v));
    }
  }
  const short highest = std::max<short>(g_as.userNumbers, short(g_as.userAtOpen));
  for (LONG o : objects) {
    if (CLI_SetCurObject(o) != 0) continue;
    if (CurFile->FindAttributeFast(2) < 0) continue;
    for (short n = 1; n <= highest; ++n) CurFile->DeleteAttribute(2, n);
  }
  CurFile->UpdateAttType(2, type);
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& r = rows[i];
    const std::string full = crt_format("%s%s", r.prefix.c_str(), r.name.c_str());
    CLI_SetUserAttType(type, const_cast<char*>(full.c_str()));
    r.number = short(i + 1);
    r.changed = true;
  }
  for (size_t k = 0; k < objects.size(); ++k) {
    if (kept[k].empty() || CLI_SetCurObject(objects[k]) != 0) continue;
    for (Kept& v : kept[k]) CLI_SetUserAttribute(v.number, &v.value[0], v.copy, v.mask, v.seq);
  }
}

// Every object of the type takes the copy flag of each row whose flag the
// dialog changed, keeping its own value. A row's writes go in one batch:
// the values of a hundred objects share a block, and a write one by one
// walks the whole block to drop the old value.
void CarryFlags(std::vector<Row>& rows, int kind, const std::vector<LONG>& objects, const char* title) {
  CLI_CreateProgressBar(const_cast<char*>(title));
  CLI_SetProgressBarUnit(const_cast<char*>("ｵﾌﾞｼﾞｪｸﾄ"));
  CLI_SetProgressBarRange((unsigned long)(objects.size() * rows.size()));
  std::vector<LONG> changed;
  std::vector<std::string> values;
  std::vector<CAD_FileData::AttributeWrite> writes;
  for (size_t i = 0; i < rows.size(); ++i) {
    CLI_SetProgressBarCount((unsigned long)(i * objects.size()));
    Row& r = rows[i];
    if (!r.changed || r.copy == r.copyRead || !CurFile) continue;
    changed.clear();
    values.clear();
    for (LONG o : objects) {
      if (CLI_SetCurObject(o) != 0) continue;
      std::string value;
      int c = 0, m = 0, q = 0;
      ReadStored(kind, r.number, &value, &c, &m, &q);
      if (c == r.copy) continue;
      changed.push_back(o);
      values.push_back(std::move(value));
    }
    writes.clear();
    for (size_t k = 0; k < changed.size(); ++k) writes.push_back({changed[k], r.number, values[k].c_str()});
    CurFile->SetAttributeValues(kind, writes, r.copy, r.mask, r.seq);
  }
  CLI_DestroyProgressBar();
}

void WriteSameType(HWND dlg, LONG object) {
  const short type = g_attrEdit.type;
  char fullName[256] = {};
  CLI_GetObjectTypeName(type, fullName);
  if (CLI_SetCurObject(object) != 0) return;
  for (Row& r : g_attrEdit.system)
    if (r.changed) CLI_SetSystemAttribute(r.number, &r.stored[0], r.copy, r.mask, r.seq);
  if (NamesChanged(type)) RenumberUserAttributes(object, type, fullName);
  if (CLI_SetCurObject(object) != 0) return;
  for (Row& r : g_attrEdit.user)
    if (r.changed) CLI_SetUserAttribute(r.number, &r.stored[0], r.copy, r.mask, r.seq);
  if (IsDlgButtonChecked(dlg, kAllProjects) == BST_CHECKED) {
    for (Row& r : g_attrEdit.system) {
      if (!r.changed) continue;
      const std::string name = crt_format("%s%s", r.prefix.c_str(), r.name.c_str());
      CLI_SetAttributeTypeDefault(1, fullName, const_cast<char*>(name.c_str()), r.copy, r.mask, r.seq);
    }
    // The type's user defaults are replaced as a whole.
    CLI_DeleteAttributeTypeDefault(2, fullName);
    for (Row& r : g_attrEdit.user) {
      const std::string name = crt_format("%s%s", r.prefix.c_str(), r.name.c_str());
      CLI_SetAttributeTypeDefault(2, fullName, const_cast<char*>(name.c_str()), r.copy, r.mask, r.seq);
    }
    if (API_SaveDefaultParams("tkmd.sys") != 0)
      MessageBoxA(dlg, "tkmd.sysを書き込めませんでした。", "メッセージ", MB_OK | MB_ICONEXCLAMATION);
  }
  if (IsDlgButtonChecked(dlg, kAllObjects) == BST_CHECKED) {
    const std::vector<LONG> objects = ObjectsOfType(fullName);
    CarryFlags(g_attrEdit.system, 1, objects, "ｼｽﾃﾑ属性を更新しています...");
    CarryFlags(g_attrEdit.user, 2, objects, "ﾕｰｻﾞ属性を更新しています...");
  }
}

// Each selected object becomes the chosen type: a new object of it takes
// the old one's live prims, the old one goes, and its name attribute takes
// the type's definition text.
void ChangeType() {
  const short chosen = g_as.chosen;
  std::vector<LONG> selected;
  CLI_StartSelectObject();
  for (LONG o = CLI_GetSelectObject(); o >= 0; o = CLI_GetSelectObject()) selected.push_back(o);
  for (LONG old : selected) {
    const LONG made = CLI_ChangeObject(old, chosen);
    if (made <= 0) continue;
    std::vector<LONG> prims;
    if (CLI_StartObjectPrim(old) == 0)
      for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) prims.push_back(p);
    CLI_SetCurObject(made);
    for (LONG p : prims) CLI_ChangePrimObject(p);
    CLI_DeleteObject(old);
    CLI_SetCurObject(made);
    char text[256] = {};
    CLI_GetObjectTypeDefault(chosen, text);
    const short number = CLI_GetSystemAttTypeId(chosen, const_cast<char*>("TKMD:オブジェクト名"));
    if (number != 0) CLI_SetSystemAttribute(number, text, 1, 1, 1);
  }
  CLI_PaintNew();
}

int AttrAccept(unsigned, unsigned, long) {
  HWND dlg = AttrBox().attr.Hwnd();
  HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  CLI_SetCurProject(0);
  if (!AttrChanged()) {
    SetCursor(cursor);
    AttrBox().attr.Close();
    return 1;
  }
  CLI_SetEditFlag(1);
  const LONG object = AttrObject(dlg, false);
  if (object > 0) {
    if (g_as.chosen == g_attrEdit.type)
      WriteSameType(dlg, object);
    else
      ChangeType();
  }
  CLI_SetUndo();
  SetCursor(cursor);
  AttrBox().attr.Close();
  return 1;
}

int AttrCancel(unsigned, unsigned, long) {
  HWND dlg = AttrBox().attr.Hwnd();
  if (AttrChanged() &&
      MessageBoxA(dlg, "編集データを破棄して終了しますか。", "メッセージ", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 1;
  AttrBox().attr.Close();
  return 1;
}

INT_PTR AttrProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY && h == AttrBox().attr.Hwnd() && l) {
    const NMHDR& hdr = *reinterpret_cast<const NMHDR*>(l);
    const int code = int(hdr.code);
    if (int(hdr.idFrom) == kList) {
      if (code == LVN_ITEMCHANGED || code == NM_CLICK) {
        SelectFromList(h);
      } else if (code == LVN_BEGINLABELEDITA) {
        // The full name, prefix and all, is kept in a record of 28 bytes.
        const std::vector<Row>& rows = g_attrEdit.user;
        const int s = g_attrEdit.selected;
        const size_t prefix = !g_as.adding && s >= 0 && s < int(rows.size()) ? rows[size_t(s)].prefix.size() : 5;
        SendMessageA(ListView_GetEditControl(hdr.hwndFrom), EM_LIMITTEXT,
                     WPARAM(std::max<int>(1, kNameMax - int(prefix))), 0);
      } else if (code == LVN_ENDLABELEDITA) {
        SetWindowLongA(h, DWL_MSGRESULT, EndName(h, *reinterpret_cast<const NMLVDISPINFOA*>(l)) ? TRUE : FALSE);
        return TRUE;
      }
    }
  }
  if (m == WM_COMMAND && h == AttrBox().attr.Hwnd()) {
    const int id = LOWORD(w), code = HIWORD(w);
    std::vector<Row>& rows = ShownRows();
    const int s = g_attrEdit.selected;
    Row* r = s >= 0 && s < int(rows.size()) ? &rows[size_t(s)] : nullptr;
    if ((id == kSystem || id == kUser) && code == BN_CLICKED) {
      g_shown = id == kUser ? 2 : 1;
      ResetList(h);
    } else if (id == kChange && code == BN_CLICKED && r && !r->mask) {
      r->value = r->stored = FieldText(h);
      r->changed = true;
      ResetList(h);
      Enable(h, kType, false);
      SetDefault(h, kOk);
    } else if (id == kCopy && code == BN_CLICKED && r && g_shown == 2 && !r->mask) {
      const std::string typed = FieldText(h);
      if (typed != r->value) r->value = r->stored = typed;
      // The row's flag decides, whatever state the click left the box in.
      r->copy = r->copy ? 0 : 1;
      CheckDlgButton(h, kCopy, r->copy ? BST_CHECKED : BST_UNCHECKED);
      r->changed = true;
      FillAttrList(h);
      OfferScopes(h);
    } else if (id == kAdd && code == BN_CLICKED && g_shown == 2) {
      AddName(h);
    } else if (id == kRename && code == BN_CLICKED && r && g_shown == 2 && s > 0) {
      g_as.suppress = true;
      g_as.adding = false;
      StartNameEdit(h, s);
    } else if (id == kDelete && code == BN_CLICKED && r && g_shown == 2 && s > 0) {
      DeleteName(h);
    } else if (id == kType && code == CBN_SELCHANGE) {
      const int pick = int(SendDlgItemMessageA(h, kType, CB_GETCURSEL, 0, 0));
      if (pick >= 0) g_as.chosen = short(SendDlgItemMessageA(h, kType, CB_GETITEMDATA, WPARAM(pick), 0));
      if (g_as.chosen != g_attrEdit.type) {
        g_attrEdit.selected = -1;
        ListView_SetItemState(AttrList(h), -1, 0, LVIS_SELECTED);
        ListView_RedrawItems(AttrList(h), 0, ListView_GetItemCount(AttrList(h)) - 1);
      }
    }
  }
  return AttrBox().attr.DefWndProc(h, m, unsigned(w), long(l));
}

void BindAttrForm(AttrForm& c) {
  const C_EVENT bindings[] = {
      {&c.attr, AttrLoad, unsigned(CLIB_EV_CREATE)},
      {&c.attrOk, AttrAccept, unsigned(CLIB_EV_CLICKED)},
      {&c.attrCancel, AttrCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// A double click on one object in the object selection, or on one group in
// the group selection, opens the editor on it (it reads the selection).
int OpenFromDoubleClick(LONG, int) { return AttrBox().attr.Create(); }
[[maybe_unused]] const bool g_doubleClick = (EDT_ObjectAttrDialog = OpenFromDoubleClick, true);

// ---- "MODIFY_OBJ" -----------------------------------------------------------------------------

INT_PTR ModifyProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct ModifyForm {
  C_DIALOGBOX modify{773, ModifyProc, "MODIFY_OBJ"};
  C_PUSHBUTTON modifyOk{&modify, kOk};
  C_PUSHBUTTON modifyCancel{&modify, IDCANCEL};
};
void BindModifyForm(ModifyForm& c);
CLIB_FirstUse<ModifyForm, BindModifyForm> ModifyBox;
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
  HWND dlg = ModifyBox().modify.Hwnd();
  if (!Open(g_modifyEdit)) {
    ModifyBox().modify.Close();
    return 1;
  }
  ReadShape(g_modifyEdit);
  FillFittingTypes(dlg, g_shape, g_modifyEdit.type);
  SendDlgItemMessageA(dlg, kValue, EM_LIMITTEXT, 255, 0);
  FillList(dlg, g_modifyEdit.system, -1);
  ModifyShow(dlg);
  ModifyBox().modify.Center();
  return 1;
}

// The changed rows written, then the fitting rebuilt from its sizes in the
// same undo step (the rebuild's selection command opens the next one).
int ModifyAccept(unsigned, unsigned, long) {
  const bool wrote = WriteRows(g_modifyEdit);
  ModifyBox().modify.Close();
  if (!Rebuild(g_modifyEdit.object) && wrote) CLI_SetUndo();
  return 1;
}

int ModifyCancel(unsigned, unsigned, long) {
  if (MayDiscard(ModifyBox().modify.Hwnd(), g_modifyEdit)) ModifyBox().modify.Close();
  return 1;
}

INT_PTR ModifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == ModifyBox().modify.Hwnd()) {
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
  return ModifyBox().modify.DefWndProc(h, m, unsigned(w), long(l));
}

void BindModifyForm(ModifyForm& c) {
  const C_EVENT bindings[] = {
      {&c.modify, ModifyLoad, unsigned(CLIB_EV_CREATE)},
      {&c.modifyOk, ModifyAccept, unsigned(CLIB_EV_CLICKED)},
      {&c.modifyCancel, ModifyCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

void DLG_EditObjectAttr() { AttrBox().attr.Create(); }
void DLG_ModifyObject() { ModifyBox().modify.Create(); }

C_DIALOGBOX& ObjectAttrDialog() { return AttrBox().attr; }
C_DIALOGBOX& ModifyObjectDialog() { return ModifyBox().modify; }
