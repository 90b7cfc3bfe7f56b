/*
 * Browses the tables of the open project's database, one record at a time, in dialog windows
 * opened from a main list of buttons. A Kind tells how to count, read and print one table;
 * OpenRecord puts a Browser for it on g_open and runs its window, and RecordProc finds that
 * Browser again for each message. ShowRecord is the path from a position to the screen: the kind
 * reads the record into a Page, and the Page is copied into the controls. Link buttons open
 * further windows on top, so the stack must unwind in the order it grew. Shared state is CurFile
 * and the project's current object, prim and plan, which browsing and locating move. The Dump
 * functions at the end find a record in the drawing and check an edited prim, apart from the
 * windows.
 */
#include "core/dialogs/structdump.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <strings.h>

#include "core/api/drawing.h"
#include "core/api/grid.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/containers.h"
#include "core/classlib/event.h"
#include "core/classlib/dialog.h"
#include "core/commands/externaledit.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/dialogs/structdumpfields.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/user/updown.h"
#include "platform/windows.h"

// The project's object records, not the drawing objects of the GDI.
#undef GetObject

namespace {

using dump::FlagNames;
using dump::Hex8;

// Control ids the record templates share. RecordProc handles the zoom and update buttons itself,
// while kLocate is passed on to the kind, which may give button 3 another use, as AttrKindT does.
constexpr int kSpin = 1044;
// Enter in a dialog also arrives as IDOK, so this id alone does not mean that the button was
// pressed; RecordProc looks at the focus as well.
constexpr int kClose = IDOK;  // 閉じる
constexpr int kLocate = 3;
constexpr int kZoomIn = 4;
constexpr int kZoomOut = 5;
constexpr int kUpdate = 6;
constexpr int kNextPrimBox = 1080;
constexpr const char kNotShown[] = "削除されているか存在しないため、表示できません";

std::string Dec(long long v) { return crt_format("%lld", v); }
std::string Fix2(double v) { return crt_format("%.02f", v); }
// Record fields are fixed arrays that may be filled to the last byte without a terminator, so the
// length is bounded by the array size. A char[4] holding ABCD gives four characters instead of
// running on into the next field.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// ---- Record windows ----------------------------------------------------------------

// What one record shows: texts of edit boxes, lines of list boxes, radio
// pairs, and the enabled state of its buttons.
struct Page {
  std::vector<std::pair<int, std::string>> texts;
  std::vector<std::pair<int, std::vector<std::string>>> lists;
  std::vector<std::pair<int, int>> checks;  // button, checked
  // Button id and whether it is enabled.
  std::vector<std::pair<int, bool>> buttons;
};

// One table as the dump browses it.
class Kind {
 public:
  Kind(int templ, int posBox, int countBox) : templ(templ), posBox(posBox), countBox(countBox) {}
  virtual ~Kind() = default;
  // The dialog template, the edit box for the position and the box for the number of records. A
  // box id of 0 means the window has none: ShowRecord, ApplyTyped and InitRecord test for it, and
  // the project window uses 0 for both.
  const int templ, posBox, countBox;
  // Objects set this to 1, since position 0 holds their sentinel; the other tables count from 0.
  LONG first = 0;          // the position of the first record
  // Handed to dump::TypedPosition with the first and last positions each time a typed number is
  // applied.
  bool clampTop = true;    // a typed position past the last shows the last
  bool skipEmpty = false;  // with no records the spin and the first show are skipped
  virtual std::string Caption() const { return ""; }
  virtual LONG Count() const = 0;
  // Fills the page from the record at pos; false when it cannot be read.
  virtual bool Show(LONG pos, Page& page) = 0;
  // The edit and list boxes a record fills, cleared before each showing.
  virtual std::vector<int> Fields() const = 0;
  // A button of the record at pos; 1 when the kind handled it.
  virtual int Command(int id, LONG pos) = 0;
};

// A kind given as a table: how to count and read its records, and per
// field a control and how the field reads.
template <class Rec>
class TableKind : public Kind {
 public:
  // The members of these row types are plain function pointers, so the lambdas given for them
  // cannot capture anything. Whatever a field needs besides the database record must travel inside
  // Rec, which is why PrimAt and PointAt wrap their records with extra members.
  struct Row {
    int id;
    std::string (*text)(const Rec&);
  };
  struct List {
    int id;
    std::vector<std::string> (*lines)(const Rec&);
  };
  // The enabled test runs twice: in Show to set the button's state, and again in Command on a
  // freshly read record before follow is called. follow can therefore assume that the test holds.
  struct Link {
    int id;
    bool (*enabled)(const Rec&);
    void (*follow)(const Rec&);
  };
  // A state of -1, which is also used for an unreadable record, leaves both buttons of the pair
  // unchecked.
  struct Radio {
    int on, off;
    int (*state)(const Rec&);  // 1 on, 0 off, else neither
  };
  TableKind(int templ, int posBox, int countBox) : Kind(templ, posBox, countBox) {}

  // count and read are std::function, unlike the row members, because some kinds capture a table
  // number in them. They run only after CurFile was found non-null, so they may use it without a
  // test of their own.
  std::function<LONG()> count;
  std::function<bool(LONG, Rec&)> read;
  std::vector<Row> rows;
  std::vector<List> lists;
  std::vector<Link> links;
  std::vector<Radio> radios;
  // Null means that any record that can be read may be located.
  bool (*locatable)(const Rec&) = nullptr;
  // Null means the kind has no locating: Show leaves button 3 alone and Command does not claim it.
  // A result of 0 brings up the kNotShown message.
  int (*locate)(LONG, const Rec&) = nullptr;
  std::string caption;
  // What the fields say when the record cannot be read (empty otherwise).
  std::vector<std::pair<int, std::string>> unreadable;

  std::string Caption() const override { return caption; }
  LONG Count() const override { return CurFile && count ? count() : 0; }
  // Reads the record once and lets each row, list, link and radio derive its part from that copy.
  // Link and locate buttons are added even when the read fails, so that they get disabled instead
  // of keeping the state of the record shown before. The texts then come from `unreadable`, and
  // the lists stay empty.
  bool Show(LONG pos, Page& page) override {
    Rec r{};
    const bool ok = CurFile && read && read(pos, r);
    for (const Link& l : links) page.buttons.push_back({l.id, ok && l.enabled && l.enabled(r)});
    for (const Radio& x : radios) {
      const int s = ok ? x.state(r) : -1;
      page.checks.push_back({x.on, s == 1});
      page.checks.push_back({x.off, s == 0});
    }
    if (locate) page.buttons.push_back({kLocate, ok && (!locatable || locatable(r))});
    if (!ok) {
      page.texts = unreadable;
      return false;
    }
    for (const Row& row : rows) page.texts.push_back({row.id, row.text(r)});
    for (const List& l : lists) page.lists.push_back({l.id, l.lines(r)});
    return true;
  }
  std::vector<int> Fields() const override {
    std::vector<int> ids;
    for (const Row& row : rows) ids.push_back(row.id);
    for (const List& l : lists) ids.push_back(l.id);
    return ids;
  }
  // Reads the record again instead of relying on what is on screen, as the project may have
  // changed since it was shown. A known button returns 1 even when its record is gone or its link
  // is disabled; 0 lets RecordProc pass the message on to the dialog's default handling.
  int Command(int id, LONG pos) override {
    Rec r{};
    const bool ok = CurFile && read && read(pos, r);
    if (id == kLocate && locate) {
      // The three tests run in this order because locatable and locate need a record that was
      // really read.
      if (!ok || (locatable && !locatable(r)) || !locate(pos, r)) MessageBoxA(nullptr, kNotShown, nullptr, MB_OK);
      return 1;
    }
    for (const Link& l : links) {
      if (l.id != id) continue;
      if (ok && l.enabled && l.enabled(r)) l.follow(r);
      return 1;
    }
    return 0;
  }
};

// One open record window: the kind, its shown position, its edit mode.
struct Browser {
  Browser(Kind& k, LONG start, bool edit);
  Kind& kind;
  // A position in the table, not a record id. It may lie outside the table: the lookups by id pass
  // -1 when they find nothing, and the window then shows an unreadable record.
  LONG pos;
  // Taken once in InitRecord and used for all range tests afterwards, so it must be set before the
  // first ShowRecord.
  LONG count = 0;
  bool edit;
  // Set before the window is closed, so that the position box losing its focus on the way out does
  // not show another record through ApplyTyped.
  bool closing = false;
  C_DIALOGBOX box;
};

C_DIALOG& MainDialog();
// The pointers refer to local variables of the running OpenRecord calls, so an entry is valid just
// between the push and the pop there.
std::vector<Browser*> g_open;  // the record windows open, outermost first

INT_PTR RecordProc(HWND h, UINT m, WPARAM w, LPARAM l);

// Only prepares the box; the window itself appears when OpenRecord calls Create, after the Browser
// is on g_open.
Browser::Browser(Kind& k, LONG start, bool e)
    : kind(k), pos(start), edit(e), box(unsigned(k.templ), RecordProc, MAKEINTRESOURCEA(k.templ)) {}

// For five objects counted from 1 this is 5, for five prims counted from 0 it is 4. An empty table
// gives first - 1, so InRange is false for every position.
LONG Last(const Browser& b) { return b.kind.first + b.count - 1; }
bool InRange(const Browser& b, LONG p) { return p >= b.kind.first && p <= Last(b); }

// Does nothing when the template has no such control, so a kind may list fields that its window
// lacks.
void SetText(HWND dlg, int id, const std::string& text) {
  if (HWND c = GetDlgItem(dlg, id)) SetWindowTextA(c, text.c_str());
}

// Makes p the shown position and refills the window. A position that cannot be read is accepted as
// well: its number appears in the position box, the fields stay blank or take the kind's
// `unreadable` texts, and the kind's link buttons go grey.
void ShowRecord(Browser& b, LONG p) {
  HWND dlg = b.box.Hwnd();
  b.pos = p;
  if (b.kind.posBox) SetText(dlg, b.kind.posBox, Dec(p));
  // Everything is cleared first, because an unreadable record supplies few texts or none and the
  // values of the record before would stay on screen. List lines are appended, so without the
  // reset they would pile up with each showing.
  for (int id : b.kind.Fields()) {
    HWND c = GetDlgItem(dlg, id);
    char cls[16] = "";
    if (c) GetClassNameA(c, cls, sizeof cls);
    if (!c) continue;
    // The window class decides how a control is emptied. The comparison ignores case because the
    // system reports the class as ListBox.
    if (strcasecmp(cls, "listbox") == 0)
      SendMessageA(c, LB_RESETCONTENT, 0, 0);
    else
      SetWindowTextA(c, "");
  }
  Page page;
  b.kind.Show(p, page);
  for (const auto& t : page.texts) SetText(dlg, t.first, t.second);
  for (const auto& l : page.lists) {
    HWND c = GetDlgItem(dlg, l.first);
    for (const std::string& line : l.second) SendMessageA(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  for (const auto& c : page.checks) CheckDlgButton(dlg, c.first, c.second ? BST_CHECKED : BST_UNCHECKED);
  for (const auto& e : page.buttons) EnableWindow(GetDlgItem(dlg, e.first), e.second);
  if (b.edit) EnableWindow(GetDlgItem(dlg, kUpdate), TRUE);
  // The spin follows only positions inside the table; for -1 or an empty table it keeps its place.
  if (InRange(b, p)) SendDlgItemMessageA(dlg, kSpin, UDM_SETPOS32, 0, p);
}

// Shows the record whose number stands in the position box. It runs when the box loses the focus,
// on Enter and before button 3 acts, so that pos agrees with what was typed.
void ApplyTyped(Browser& b) {
  if (!b.kind.posBox || b.closing) return;
  char text[32] = "";
  GetDlgItemTextA(b.box.Hwnd(), b.kind.posBox, text, sizeof text);
  ShowRecord(b, dump::TypedPosition(text, b.kind.first, Last(b), b.kind.clampTop));
}

// Prepares the window once, from WM_INITDIALOG. The count comes first, because the spin's range
// and the InRange test inside ShowRecord both depend on it.
void InitRecord(Browser& b) {
  HWND dlg = b.box.Hwnd();
  const std::string caption = b.kind.Caption();
  if (!caption.empty()) SetWindowTextA(dlg, caption.c_str());
  b.count = b.kind.Count();
  if (b.kind.countBox) SetText(dlg, b.kind.countBox, Dec(b.count));
  EnableWindow(GetDlgItem(dlg, kUpdate), b.edit);
  // The next-prim box is made writable just in edit mode. UpdatePrim reads it together with the
  // style, colour and layer boxes.
  if (b.edit) SendDlgItemMessageA(dlg, kNextPrimBox, EM_SETREADONLY, FALSE, 0);
  // Showing position -1 clears the fields and disables the links, but it also writes -1 into the
  // position box, hence the blanking afterwards. The spin's range is not set on this path.
  if (b.kind.skipEmpty && b.count == 0) {
    ShowRecord(b, -1);
    SetText(dlg, b.kind.posBox, "");
    return;
  }
  // In an empty table the last position is first - 1, and an up-down control takes an upper limit
  // below the lower one as reversed arrows. The range is therefore narrowed to the single value
  // first.
  SendDlgItemMessageA(dlg, kSpin, UDM_SETRANGE32, b.kind.first, b.count > 0 ? Last(b) : b.kind.first);
  ShowRecord(b, b.pos);
}

void UpdatePrim(Browser& b);

// Serves all record windows at once. The owner is found by window handle; during WM_INITDIALOG the
// box may not know its handle yet, so the top of g_open, which OpenRecord pushed just before
// creating the window, stands in. Messages that arrive earlier still find no Browser and are left
// to the system.
INT_PTR RecordProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Browser* b = nullptr;
  for (Browser* o : g_open)
    if (o->box.Hwnd() == h) b = o;
  if (!b && m == WM_INITDIALOG && !g_open.empty()) b = g_open.back();
  if (!b) return FALSE;
  if (m == WM_INITDIALOG) {
    // The base handling goes first, because InitRecord reaches the controls through the box's own
    // handle. Its result is kept and returned, since it tells the system whether to set the
    // initial focus.
    INT_PTR r = b->box.DefWndProc(h, m, unsigned(w), long(l));
    InitRecord(*b);
    return r;
  }
  if (m == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMUPDOWN*>(l);
    if (nm && int(nm->hdr.idFrom) == kSpin && int(nm->hdr.code) == UDN_DELTAPOS) {
      // Added in 64 bits, because iPos + iDelta could overflow an int. With positions 0 to 4 and
      // the spin at 4, a step of 1 gives 5, which is outside the range, and the record stays as it
      // is.
      const long long next = (long long)nm->iPos + nm->iDelta;
      if (InRange(*b, LONG(next)) && next >= INT32_MIN && next <= INT32_MAX) ShowRecord(*b, LONG(next));
      return FALSE;  // the spin always moves
    }
  }
  if (m == WM_COMMAND) {
    const int id = LOWORD(w), code = HIWORD(w);
    if (id == b->kind.posBox && code == EN_KILLFOCUS) {
      ApplyTyped(*b);
      return TRUE;
    }
    if (code == BN_CLICKED) {
      // A mouse click moves the focus to the button, while Enter pressed in an edit box sends the
      // same id with the focus still in that box. A window without a position box has nothing to
      // apply and closes on either.
      if (id == IDOK) {
        // Enter shows the typed position; only 閉じる itself closes.
        if (GetFocus() == GetDlgItem(h, kClose) || !b->kind.posBox) {
          b->closing = true;
          b->box.Close();
        } else {
          ApplyTyped(*b);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        b->closing = true;
        b->box.Close();
        return TRUE;
      }
      if (id == kZoomIn) return CLI_ZoomIn(), TRUE;
      if (id == kZoomOut) return CLI_ZoomOut(), TRUE;
      if (id == kUpdate && b->edit) return UpdatePrim(*b), TRUE;
      // Applies a number still being edited, so that the command below works on the position
      // visible in the box.
      if (id == kLocate) ApplyTyped(*b);
      // The command may run another record window and return only after that one is closed. This
      // Browser is still alive then, being a local of an outer OpenRecord, but its window may have
      // gone, so closing and the handle are tested before the record is shown again.
      if (b->kind.Command(id, b->pos)) {
        // What a window opened over this one changed shows on return.
        if (!b->closing && IsWindow(h)) ShowRecord(*b, b->pos);
        return TRUE;
      }
    }
  }
  return b->box.DefWndProc(h, m, unsigned(w), long(l));
}

// Runs a record window of that kind over the window on top.
void OpenRecord(Kind& kind, LONG start, bool edit = false) {
  if (!CurFile) return;
  // The window on top becomes the parent, or the main dialog when no record window is open. If
  // that one has no window either, the box is created without a parent.
  C_WINDOW* parent = g_open.empty() ? static_cast<C_WINDOW*>(&MainDialog()) : &g_open.back()->box;
  if (!parent->Hwnd()) parent = nullptr;
  Browser b(kind, start, edit);
  // Must come before Create, as RecordProc takes the top of g_open for the window being
  // initialised. Create has to run the dialog to its end before it returns: the Browser is a local
  // variable and is popped right after. Nested calls balance their own push and pop, so the entry
  // removed is this one.
  g_open.push_back(&b);
  if (parent)
    b.box.Create(parent);
  else
    b.box.Create();
  g_open.pop_back();
}

// ---- Lookups the fields share ------------------------------------------------------

template <class Rec>
bool StyleById(short id, Rec* out);
// These lookups by id pass a short, whereas OpenStyleAt and the read functions of the kinds call
// the same functions with a LONG position. Keep the argument types apart when changing either
// side.
template <>
bool StyleById(short id, CAD_LStyleStruct* out) {
  return CLI_GetLStyle(id, out) == 0;
}
template <>
bool StyleById(short id, CAD_FontStruct* out) {
  return CLI_GetFont(id, out) == 0;
}
template <>
bool StyleById(short id, CAD_ColorStruct* out) {
  return CLI_GetColor(id, out) == 0;
}
template <>
bool StyleById(short id, CAD_PatternStruct* out) {
  return CLI_GetPattern(id, out) == 0;
}

// The range is tested before the id is narrowed to short: 65537 would otherwise turn into 1 and
// find the style with that id. Ids below 1 mean that no style is set.
template <class Rec>
bool StyleExists(int id) {
  Rec r{};
  return id >= 1 && id <= SHRT_MAX && StyleById<Rec>(short(id), &r);
}
// The name of the style of that id; `none` below 1, "" when no record has it.
template <class Rec>
std::string StyleName(int id, const char* none) {
  if (id < 1) return none;
  Rec r{};
  return id <= SHRT_MAX && StyleById<Rec>(short(id), &r) ? Text(r.Name) : std::string();
}

// Gives the part behind the first colon: "ab:cd" becomes "cd". A name without a colon gives "",
// which ObjectName treats as unusable for a type and skips for an attribute.
std::string AfterPrefix(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : "";
}

// Takes an object's position, not its id. Position 0, the sentinel, and deleted objects are not
// live.
bool LiveObject(LONG index) {
  CAD_ObjectRec o{};
  return CurFile && index >= 1 && index < CurFile->CountObject() && CurFile->GetObject(index, &o) == 0 &&
         !(o.Flags & OBJECT_DELETE);
}

// The owner's name: its system attribute named オブジェクト名, "" when none.
std::string ObjectName(LONG owner) {
  // Makes the owner the project's current object, since the calls below work on that one, and
  // leaves it current afterwards. Callers that depend on the current object must set it again.
  if (owner <= 0 || CLI_SetCurObject(owner) != 0) return "";
  const short type = CLI_GetCurObjectType();
  char typeName[256] = {};
  if (CLI_GetObjectTypeName(type, typeName) != 0 || AfterPrefix(typeName).empty()) return "";
  // Attribute numbers start at 1, and the walk ends with the first number that has no name. Should
  // names go on for ever, the short wraps to a negative value after 32767 and the condition stops
  // the loop.
  for (short number = 1; number > 0; ++number) {
    char att[256] = {};
    if (CLI_GetSystemAttTypeName(type, number, att) != 0) break;
    const std::string name = AfterPrefix(att);
    if (name.empty() || name.compare(0, 14, "オブジェクト名") != 0) continue;
    char value[256] = {};
    int copy = 0, mask = 0, seq = 0;
    if (CLI_GetSystemAttribute(number, value, &copy, &mask, &seq) >= 0) return value;
    break;
  }
  return "";
}

// Takes a group id. An id of 0 or below and an unknown id both give "", which the callers show as
// 無し or take as a disabled link.
std::string GroupName(LONG id) {
  char name[64] = {};
  return id > 0 && CLI_GetGroupName(id, name) == 0 ? std::string(name) : std::string();
}

// Takes a layer's position, which is what a prim stores in Layer. The caller must know that
// CurFile is set.
bool ReadLayer(LONG pos, CAD_LayerRec& r) { return CurFile->GetLayerAt(&r, pos) == 0; }

// ---- The kinds -----------------------------------------------------------------------

TableKind<CAD_LStyleStruct>& LStyleKind();
// Declared ahead because the windows link in circles: a prim opens its object, and the object's
// first-prim button opens a prim again. Each function fills its kinds on the first call and hands
// out the same ones later.
TableKind<CAD_FontStruct>& FontKind();
TableKind<CAD_ColorStruct>& ColorKind();
TableKind<CAD_PatternStruct>& PatternKind();
TableKind<CAD_PatFormStruct>& PatFormKind();
TableKind<CAD_LayerRec>& LayerKind();
TableKind<CAD_PlanRec>& PlanKind();
Kind& ProjectKind();
Kind& PrimKind();
Kind& PointKind(int table);
Kind& ObjectKind();
Kind& GroupKind();
Kind& TypeKind();
Kind& AttTypeKind(int kind);
Kind& AttrKind(int kind);

// Turns a style id into the position the record window needs, by walking the table until the first
// match. With ids 3, 7 and 9 stored in that order, id 7 opens position 1. When nothing matches,
// the window opens at -1 and shows an empty record.
template <class Rec>
void OpenStyleAt(int id) {
  LONG pos = -1;
  const int n = std::is_same<Rec, CAD_LStyleStruct>::value  ? CLI_CountLStyle()
                : std::is_same<Rec, CAD_FontStruct>::value  ? CLI_CountFont()
                : std::is_same<Rec, CAD_ColorStruct>::value ? CLI_CountColor()
                                                            : CLI_CountPattern();
  for (LONG p = 0; p < n && pos < 0; ++p) {
    Rec r{};
    bool ok;
    // The choice has to be made at compile time, since each getter accepts just its own record
    // type and the other branches would not compile for Rec.
    if constexpr (std::is_same<Rec, CAD_LStyleStruct>::value)
      ok = CLI_GetLStyle(p, &r) == 0;
    else if constexpr (std::is_same<Rec, CAD_FontStruct>::value)
      ok = CLI_GetFont(p, &r) == 0;
    else if constexpr (std::is_same<Rec, CAD_ColorStruct>::value)
      ok = CLI_GetColor(p, &r) == 0;
    else
      ok = CLI_GetPattern(p, &r) == 0;
    if (ok && r.Id == id) pos = p;
  }
  if constexpr (std::is_same<Rec, CAD_LStyleStruct>::value)
    OpenRecord(LStyleKind(), pos);
  else if constexpr (std::is_same<Rec, CAD_FontStruct>::value)
    OpenRecord(FontKind(), pos);
  else if constexpr (std::is_same<Rec, CAD_ColorStruct>::value)
    OpenRecord(ColorKind(), pos);
  else
    OpenRecord(PatternKind(), pos);
}

// Finds an object by id, starting behind the sentinel. Deleted objects are passed over, so one
// that carries the same id is not opened in place of the live one.
void OpenObjectAtId(LONG id) {
  LONG pos = -1;
  for (LONG p = 1; CurFile && p < CurFile->CountObject() && pos < 0; ++p) {
    CAD_ObjectRec o{};
    if (CurFile->GetObject(p, &o) == 0 && o.Id == id && !(o.Flags & OBJECT_DELETE)) pos = p;
  }
  OpenRecord(ObjectKind(), pos);
}
void OpenGroupAtId(LONG id) {
  LONG pos = -1;
  for (LONG p = 0; CurFile && p < CurFile->CountGroup() && pos < 0; ++p) {
    CAD_GroupRec g{};
    if (CurFile->GetGroupAt(&g, p) == 0 && g.Id == id) pos = p;
  }
  OpenRecord(GroupKind(), pos);
}
// Object types are handed out as pointers into the project, and a position may yield null, so the
// pointer is tested before its id is compared.
void OpenTypeAtId(int id) {
  LONG pos = -1;
  for (LONG p = 0; CurFile && p < CurFile->CountObjectType() && pos < 0; ++p)
    if (const CAD_ObjectTypeRec* t = CurFile->ObjectTypeAt(p); t && t->Id == id) pos = p;
  OpenRecord(TypeKind(), pos);
}
// Used for the project's saved plan, which is stored as a plan id and not as a position.
void OpenPlanAtId(int id) {
  LONG pos = -1;
  for (LONG p = 0; CurFile && p < CurFile->CountPlan() && pos < 0; ++p) {
    CAD_PlanRec r{};
    if (CurFile->GetPlan(&r, p) == 0 && r.Id == id) pos = p;
  }
  OpenRecord(PlanKind(), pos);
}

// ---- Prims -----------------------------------------------------------------------

struct PrimAt {
  LONG pos;
  CAD_PrimRec p;
  std::string owner;  // the owning object's name
};

// The PRIM_GROUP flag decides how Owner is to be read: set, it holds a group's id; clear, an
// object's position. Every use of Owner in the prim window has to ask this first.
bool ObjectOwner(const CAD_PrimRec& p) { return !(p.Flags & PRIM_GROUP); }

Kind& PrimKind() {
  static TableKind<PrimAt> k = [] {
    TableKind<PrimAt> t(150, 1043, 1167);
    t.count = [] { return CLI_CountPrim(); };
    // Reading a prim also makes it the project's current prim. The owner's name is fetched here,
    // once per read, because ObjectName moves the current object; the rows then just print the
    // stored text.
    t.read = [](LONG pos, PrimAt& r) {
      r.pos = pos;
      if (pos < 0 || pos >= CurFile->CountPrim()) return false;
      CLI_SetCurPrim(pos);
      if (CurFile->GetPrim(pos, &r.p) != 0) return false;
      if (ObjectOwner(r.p) && r.p.Owner > 0) r.owner = ObjectName(r.p.Owner);
      return true;
    };
    t.rows = {
        {1045, [](const PrimAt& r) { return Dec(r.p.Id); }},
        {1179, [](const PrimAt& r) { return Hex8(r.p.Flags); }},
        {1048, [](const PrimAt& r) { return Dec(r.p.LStyle); }},
        {1055, [](const PrimAt& r) { return StyleName<CAD_LStyleStruct>(r.p.LStyle, "未設定"); }},
        {1049, [](const PrimAt& r) { return Dec(r.p.Color); }},
        {1056, [](const PrimAt& r) { return StyleName<CAD_ColorStruct>(r.p.Color, "未設定"); }},
        {1050, [](const PrimAt& r) { return Dec(r.p.Back); }},
        {1057, [](const PrimAt& r) { return StyleName<CAD_ColorStruct>(r.p.Back, "未設定"); }},
        {1051, [](const PrimAt& r) { return Dec(r.p.Font); }},
        {1058, [](const PrimAt& r) { return StyleName<CAD_FontStruct>(r.p.Font, "未設定"); }},
        {1052, [](const PrimAt& r) { return Dec(r.p.Pattern); }},
        {1059, [](const PrimAt& r) { return StyleName<CAD_PatternStruct>(r.p.Pattern, "未設定"); }},
        {1053, [](const PrimAt& r) { return Dec(r.p.Layer); }},
        {1060,
         [](const PrimAt& r) {
           CAD_LayerRec l{};
           return ReadLayer(r.p.Layer, l) ? Text(l.Name) : std::string("なし");
         }},
        {1079, [](const PrimAt& r) { return Dec(ObjectOwner(r.p) ? r.p.Owner : 0); }},
        {1081,
         [](const PrimAt& r) {
           // A deleted owner is shown as 無し although its position still stands in the box beside
           // it, and so is an owner without a name.
           return ObjectOwner(r.p) && LiveObject(r.p.Owner) && !r.owner.empty() ? r.owner : std::string("無し");
         }},
        {1082, [](const PrimAt& r) { return Dec(ObjectOwner(r.p) ? 0 : r.p.Owner); }},
        {1083,
         [](const PrimAt& r) {
           const std::string n = ObjectOwner(r.p) ? std::string() : GroupName(r.p.Owner);
           return n.empty() ? std::string("無し") : n;
         }},
        {1080, [](const PrimAt& r) { return Dec(r.p.Next); }},
        {1061, [](const PrimAt& r) { return Dec(r.p.PointStart); }},
        {1062,
         [](const PrimAt& r) {
           // The last point belongs to the prim: start 10 with 4 points shows 13. Without points
           // the start itself is shown, not the position before it. The sum is formed in 64 bits
           // so that large stored values do not overflow.
           return Dec(r.p.PointCount > 0 ? (long long)r.p.PointStart + r.p.PointCount - 1 : r.p.PointStart);
         }},
        {1063, [](const PrimAt& r) { return Dec(r.p.EnvStart); }},
        {1064,
         [](const PrimAt& r) {
           // The same inclusive end as for the points, here for the range in the second point
           // table.
           return Dec(r.p.EnvCount > 0 ? (long long)r.p.EnvStart + r.p.EnvCount - 1 : r.p.EnvStart);
         }},
        {1065, [](const PrimAt& r) { return Dec(r.p.MinX); }},
        {1066, [](const PrimAt& r) { return Dec(r.p.MinY); }},
        {1067, [](const PrimAt& r) { return Dec(r.p.MaxX); }},
        {1068, [](const PrimAt& r) { return Dec(r.p.MaxY); }},
    };
    t.lists = {{1046, [](const PrimAt& r) { return FlagNames(r.p.Flags, dump::kPrimFlags); }}};
    // Styles and groups are stored by id and have to be searched for, while the layer, the next
    // prim and the point starts are positions and are opened directly. The enabled tests keep a
    // position outside its table, such as the -1 that ends a chain of prims, from being followed.
    t.links = {
        {1070, [](const PrimAt& r) { return StyleExists<CAD_LStyleStruct>(r.p.LStyle); },
         [](const PrimAt& r) { OpenStyleAt<CAD_LStyleStruct>(r.p.LStyle); }},
        {1071, [](const PrimAt& r) { return StyleExists<CAD_ColorStruct>(r.p.Color); },
         [](const PrimAt& r) { OpenStyleAt<CAD_ColorStruct>(r.p.Color); }},
        {1072, [](const PrimAt& r) { return StyleExists<CAD_ColorStruct>(r.p.Back); },
         [](const PrimAt& r) { OpenStyleAt<CAD_ColorStruct>(r.p.Back); }},
        {1073, [](const PrimAt& r) { return StyleExists<CAD_FontStruct>(r.p.Font); },
         [](const PrimAt& r) { OpenStyleAt<CAD_FontStruct>(r.p.Font); }},
        {1074, [](const PrimAt& r) { return StyleExists<CAD_PatternStruct>(r.p.Pattern); },
         [](const PrimAt& r) { OpenStyleAt<CAD_PatternStruct>(r.p.Pattern); }},
        {1075,
         [](const PrimAt& r) {
           CAD_LayerRec l{};
           return ReadLayer(r.p.Layer, l);
         },
         [](const PrimAt& r) { OpenRecord(LayerKind(), r.p.Layer); }},
        {1084, [](const PrimAt& r) { return ObjectOwner(r.p) && LiveObject(r.p.Owner); },
         // The owner is the object's position, not its id.
         [](const PrimAt& r) { OpenRecord(ObjectKind(), r.p.Owner); }},
        {1085, [](const PrimAt& r) { return !ObjectOwner(r.p) && !GroupName(r.p.Owner).empty(); },
         [](const PrimAt& r) { OpenGroupAtId(r.p.Owner); }},
        {1086, [](const PrimAt& r) { return r.p.Next >= 0 && r.p.Next < CurFile->CountPrim(); },
         [](const PrimAt& r) { OpenRecord(PrimKind(), r.p.Next); }},
        {1076, [](const PrimAt& r) { return r.p.PointStart >= 0 && r.p.PointStart < CurFile->CountPoint(0); },
         [](const PrimAt& r) { OpenRecord(PointKind(0), r.p.PointStart); }},
        {1077, [](const PrimAt& r) { return r.p.EnvStart >= 0 && r.p.EnvStart < CurFile->CountPoint(1); },
         [](const PrimAt& r) { OpenRecord(PointKind(1), r.p.EnvStart); }},
    };
    t.locatable = [](const PrimAt& r) { return !(r.p.Flags & PRIM_DELETE); };
    t.locate = [](LONG pos, const PrimAt&) { return DumpLocatePrim(pos); };
    return t;
  }();
  return k;
}

// Reads a decimal number from a box. The flag is only ever cleared, so one flag can collect the
// outcome of a row of calls; an empty box or a value outside 32 bits clears it. The returned
// number means nothing once the flag is false.
LONG BoxNumber(HWND dlg, int id, bool* ok) {
  char text[32] = "";
  GetDlgItemTextA(dlg, id, text, sizeof text);
  char* end = nullptr;
  // strtoll sets errno on overflow but does not reset it on success, so a value left over from an
  // earlier call would look like a failure.
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  *ok = *ok && end != text && errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
  return LONG(v);
}

// Writes the edited boxes back to the shown prim: confirm, read the stored record, parse, check,
// write, show again. Any failure on the way leaves the stored record untouched.
void UpdatePrim(Browser& b) {
  HWND dlg = b.box.Hwnd();
  if (MessageBoxA(dlg, "変更しますか？", nullptr, MB_YESNO) != IDYES) return;
  CAD_PrimRec stored{};
  if (!CurFile || CurFile->GetPrim(b.pos, &stored) != 0) return;
  // Starts from the stored record, so the members without a box to edit, such as the flags, the
  // owner and the ranges of points, are written back unchanged.
  CAD_PrimRec edited = stored;
  bool ok = true;
  const LONG color = BoxNumber(dlg, 1049, &ok), lstyle = BoxNumber(dlg, 1048, &ok), back = BoxNumber(dlg, 1050, &ok),
             font = BoxNumber(dlg, 1051, &ok), layer = BoxNumber(dlg, 1053, &ok), pattern = BoxNumber(dlg, 1052, &ok),
             next = BoxNumber(dlg, kNextPrimBox, &ok);
  std::string why = ok ? "" : "数値を入力して下さい。";
  if (ok) {
    // The value is narrowed even when it is out of range: 300 would be stored as 44. That does no
    // harm, since `why` is then set and nothing is written. When several numbers are out of range,
    // the message of the last one tested is shown.
    auto byte = [&](LONG v, uint8_t& out, const char* what) {
      if (v < 0 || v > 255) why = std::string(what) + "の番号が不正です。";
      out = uint8_t(v);
    };
    byte(color, edited.Color, "色");
    byte(lstyle, edited.LStyle, "線種");
    byte(back, edited.Back, "背景色");
    byte(font, edited.Font, "ﾌｫﾝﾄ");
    // Tests just that the number fits the 16-bit field; whether such a layer or pattern exists is
    // left to DumpCheckPrimEdit.
    if (layer < SHRT_MIN || layer > SHRT_MAX) why = "ﾚｲﾔ番号が不正です。";
    if (pattern < SHRT_MIN || pattern > SHRT_MAX) why = "ﾊﾟﾀｰﾝの番号が不正です。";
    edited.Layer = int16_t(layer);
    edited.Pattern = int16_t(pattern);
    edited.Next = next;
    // Runs only when all numbers fitted their fields, because it judges the narrowed values and
    // could accept a wrapped one.
    if (why.empty()) why = DumpCheckPrimEdit(b.pos, stored, edited);
  }
  if (!why.empty()) {
    MessageBoxA(dlg, why.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A diagnostic write in place: no undo step, no log line.
  CurFile->PutPrim(b.pos, &edited);
  ShowRecord(b, b.pos);
}

// ---- Points ----------------------------------------------------------------------

struct PointAt {
  // 0 for the table a prim's PointStart refers to, 1 for that of its EnvStart. It is kept with the
  // record because the locate function cannot capture it.
  int table;
  CAD_PointRec p;
};

Kind& PointKind(int table) {
  static TableKind<PointAt> kinds[2] = {TableKind<PointAt>(172, 1261, 1262), TableKind<PointAt>(172, 1261, 1262)};
  // The two kinds are constructed empty and filled on the first call. The flag keeps later calls
  // from assigning their tables again, which could happen while a window is reading from them.
  static bool made = false;
  if (!made) {
    made = true;
    for (int i = 0; i < 2; ++i) {
      TableKind<PointAt>& t = kinds[i];
      // i is captured by value; the lambda outlives the loop that declares it.
      t.count = [i] { return CurFile->CountPoint(i); };
      t.read = [i](LONG pos, PointAt& r) {
        r.table = i;
        return CurFile->GetPointAt(i, pos, &r.p) == 0;
      };
      t.rows = {
          {1263, [](const PointAt& r) { return Hex8(r.p.Code); }},
          {1265,
           [](const PointAt& r) {
             // The point's code decides which of its fields mean anything, and the others are left
             // blank instead of showing stray numbers.
             return dump::PointFields(r.p.Code) & dump::kShowX ? crt_format("%f", double(r.p.X)) : std::string();
           }},
          {1266,
           [](const PointAt& r) {
             // Shows the lower half of the number's 64-bit pattern, copied out with memcpy because
             // reading a double through an integer pointer is undefined. A double of 0.1, with the
             // pattern 3FB999999999999A, gives 9999999A.
             uint64_t bits;
             const double x = r.p.X;
             std::memcpy(&bits, &x, sizeof bits);
             return dump::PointFields(r.p.Code) & dump::kShowX ? Hex8(uint32_t(bits)) : std::string();
           }},
          {1267,
           [](const PointAt& r) {
             return dump::PointFields(r.p.Code) & dump::kShowY ? crt_format("%f", double(r.p.Y)) : std::string();
           }},
          {1268,
           [](const PointAt& r) {
             uint64_t bits;
             const double y = r.p.Y;
             std::memcpy(&bits, &y, sizeof bits);
             return dump::PointFields(r.p.Code) & dump::kShowY ? Hex8(uint32_t(bits)) : std::string();
           }},
          {1269,
           [](const PointAt& r) {
             return dump::PointFields(r.p.Code) & dump::kShowText ? dump::PointText(r.p.Text) : std::string();
           }},
      };
      t.lists = {{1264, [](const PointAt& r) { return FlagNames(r.p.Code, dump::kPointCodes); }}};
      // Points without this flag have no place in the drawing to show; DumpLocatePoint makes the
      // same test.
      t.locatable = [](const PointAt& r) { return (r.p.Code & POINT_DATA) != 0; };
      t.locate = [](LONG pos, const PointAt& r) { return DumpLocatePoint(r.table, pos); };
    }
  }
  return kinds[table ? 1 : 0];
}

// ---- Objects, groups, types and attributes -------------------------------------------

Kind& ObjectKind() {
  static TableKind<CAD_ObjectRec> k = [] {
    TableKind<CAD_ObjectRec> t(156, 1153, 1190);
    // Goes together with the count below: a table of 6 entries holds 5 objects, browsed as
    // positions 1 to 5.
    t.first = 1;
    // Object 0 is the sentinel, not an object.
    t.count = [] { return CurFile->CountObject() > 0 ? CurFile->CountObject() - 1 : 0; };
    // Refuses the sentinel as well as the -1 of a failed lookup before the database is asked.
    t.read = [](LONG pos, CAD_ObjectRec& r) { return pos >= 1 && CurFile->GetObject(pos, &r) == 0; };
    t.rows = {
        {1155, [](const CAD_ObjectRec& r) { return Dec(r.Id); }},
        {1191, [](const CAD_ObjectRec& r) { return Hex8(r.Flags); }},
        {1157, [](const CAD_ObjectRec& r) { return Dec(r.Type); }},
        {1158,
         [](const CAD_ObjectRec& r) {
           char name[64] = {};
           return r.Type > 0 && CLI_GetObjectTypeName(r.Type, name) == 0 ? std::string(name) : std::string("無し");
         }},
        {1160, [](const CAD_ObjectRec& r) { return Dec(r.Serial); }},
        {1049, [](const CAD_ObjectRec& r) { return Dec(r.Link); }},
        {1161, [](const CAD_ObjectRec& r) { return Dec(r.FirstPrim); }},
        {1163, [](const CAD_ObjectRec& r) { return Dec(r.GroupId); }},
        {1164,
         [](const CAD_ObjectRec& r) {
           const std::string n = GroupName(r.GroupId);
           return n.empty() ? std::string("無し") : n;
         }},
    };
    t.lists = {{1156, [](const CAD_ObjectRec& r) { return FlagNames(r.Flags, dump::kObjectFlags); }}};
    t.links = {
        {1159,
         [](const CAD_ObjectRec& r) {
           char name[64] = {};
           return r.Type > 0 && CLI_GetObjectTypeName(r.Type, name) == 0;
         },
         [](const CAD_ObjectRec& r) { OpenTypeAtId(r.Type); }},
        // The link's own table has no window of the dump.
        {1087, [](const CAD_ObjectRec&) { return false; }, [](const CAD_ObjectRec&) {}},
        {1162, [](const CAD_ObjectRec& r) { return r.FirstPrim >= 0 && r.FirstPrim < CurFile->CountPrim(); },
         [](const CAD_ObjectRec& r) { OpenRecord(PrimKind(), r.FirstPrim); }},
        {1165, [](const CAD_ObjectRec& r) { return !GroupName(r.GroupId).empty(); },
         [](const CAD_ObjectRec& r) { OpenGroupAtId(r.GroupId); }},
    };
    // Deleted objects can still be browsed, but the button for finding them in the drawing is
    // disabled.
    t.locatable = [](const CAD_ObjectRec& r) { return !(r.Flags & OBJECT_DELETE); };
    t.locate = [](LONG pos, const CAD_ObjectRec&) { return DumpLocateObject(pos); };
    return t;
  }();
  return k;
}

Kind& GroupKind() {
  static TableKind<CAD_GroupRec> k = [] {
    TableKind<CAD_GroupRec> t(158, 1184, 1189);
    t.count = [] { return CurFile->CountGroup(); };
    t.read = [](LONG pos, CAD_GroupRec& r) { return CurFile->GetGroupAt(&r, pos) == 0; };
    t.rows = {
        {1185, [](const CAD_GroupRec& r) { return Dec(r.Id); }},
        {1187, [](const CAD_GroupRec& r) { return Hex8(r.Flags); }},
        {1188, [](const CAD_GroupRec& r) { return Text(r.Name); }},
    };
    t.lists = {{1186, [](const CAD_GroupRec& r) { return FlagNames(r.Flags, dump::kGroupFlags); }}};
    t.locatable = [](const CAD_GroupRec& r) { return !(r.Flags & GROUP_DELETE); };
    // Passes the group's id instead of the position, as DumpLocateGroup looks groups up by id.
    t.locate = [](LONG, const CAD_GroupRec& r) { return DumpLocateGroup(r.Id); };
    return t;
  }();
  return k;
}

Kind& TypeKind() {
  static TableKind<CAD_ObjectTypeRec> k = [] {
    TableKind<CAD_ObjectTypeRec> t(162, 1215, 1216);
    t.count = [] { return CLI_StartObjectType(); };
    t.read = [](LONG pos, CAD_ObjectTypeRec& r) {
      const CAD_ObjectTypeRec* p = CurFile->ObjectTypeAt(pos);
      // Copies the record, so the page does not depend on the project's own storage while it is
      // being filled.
      if (p) r = *p;
      return p != nullptr;
    };
    t.rows = {
        {1217, [](const CAD_ObjectTypeRec& r) { return Dec(r.Id); }},
        {1158, [](const CAD_ObjectTypeRec& r) { return Text(r.Name); }},
        {1218, [](const CAD_ObjectTypeRec& r) { return Text(r.DefaultName); }},
        {1156, [](const CAD_ObjectTypeRec& r) { return Dec(r.MaxSerial); }},
    };
    return t;
  }();
  return k;
}

struct AttTypeAt {
  int kind;
  CAD_AttTypeRec r;
};

Kind& AttTypeKind(int kind) {
  static TableKind<AttTypeAt> kinds[2] = {TableKind<AttTypeAt>(163, 1219, 1220), TableKind<AttTypeAt>(163, 1219, 1220)};
  static bool made = false;
  if (!made) {
    made = true;
    for (int i = 0; i < 2; ++i) {
      // The database numbers the two sets 1 for system and 2 for user attributes, one more than
      // the index into kinds.
      const int which = i + 1;
      TableKind<AttTypeAt>& t = kinds[i];
      t.caption = which == 1 ? "ｵﾌﾞｼﾞｪｸﾄ属性ﾀｲﾌﾟ構造 (ｼｽﾃﾑ)" : "ｵﾌﾞｼﾞｪｸﾄ属性ﾀｲﾌﾟ構造 (ﾕｰｻﾞ)";
      t.skipEmpty = true;
      t.count = [which] { return CurFile->CountAttType(which); };
      t.read = [which](LONG pos, AttTypeAt& r) {
        const CAD_AttTypeRec* p = CurFile->AttTypeAt(which, pos);
        if (p) r.r = *p;
        r.kind = which;
        return p != nullptr;
      };
      t.rows = {
          {1217, [](const AttTypeAt& r) { return Dec(r.r.TypeId); }},
          {1221, [](const AttTypeAt& r) { return Dec(r.r.No); }},
          {1222, [](const AttTypeAt& r) { return Text(r.r.Name); }},
      };
      t.links = {
          {1159, [](const AttTypeAt& r) { return r.r.No >= 1; }, [](const AttTypeAt& r) { OpenTypeAtId(r.r.TypeId); }}};
    }
  }
  // Any number other than 1 selects the user attributes.
  return kinds[kind == 1 ? 0 : 1];
}

// The attribute values: records of the storage block of the current object.
class AttrKindT : public TableKind<CAD_AttrRec> {
 public:
  explicit AttrKindT(int which) : TableKind<CAD_AttrRec>(164, 1224, 1225), which(which) {}
  const int which;
  // Overridden because button 3 of this window exports all attributes instead of locating a
  // record.
  int Command(int id, LONG pos) override;
};

C_DIMEXT* CurAttrBlock(int kind) {
  if (!CurFile) return nullptr;
  const LONG object = CurFile->GetCurObject();
  // The attribute values are stored in blocks of 100 objects each, so object 250 has its values in
  // block 2. The block number serves just for the range test; AttrBlock itself is given the
  // object's position.
  const LONG block = object / 100;
  if (block < 0 || block >= CurFile->CountAttrBlock(kind)) return nullptr;
  return CurFile->AttrBlock(kind, object);
}

// Copies one record out of a block. A missing block or an index outside it gives false and leaves
// `out` as it was.
bool AttrAt(C_DIMEXT* block, LONG i, CAD_AttrRec& out) {
  if (!block || i < 0 || i >= block->Count()) return false;
  std::memcpy(&out, block->Ptr(i), sizeof out);
  return true;
}

std::string ValueText(const CAD_AttrRec& r) { return std::string(r.Text, strnlen(r.Text, sizeof r.Text)); }

// Every attribute record of the project as text: the system ones, then the
// user ones, block by block.
void ExportAttributes() {
  char path[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = g_open.empty() ? nullptr : g_open.back()->box.Hwnd();
  ofn.lpstrFilter = "全てのﾌｧｲﾙ(*.*)\0*.*\0\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  // Nothing is written when the file dialog was cancelled. The project is tested here, after the
  // dialog has been closed, because everything below reads from it.
  if (!GetOpenFileNameA(&ofn) || !CurFile) return;
  std::string text;
  // Kept so that the walk over the blocks leaves the project's current object as it found it.
  const LONG keep = CurFile->GetCurObject();
  for (int kind = 1; kind <= 2; ++kind) {
    text += kind == 1 ? "[ｼｽﾃﾑ属性]\r\n" : "[ﾕｰｻﾞ属性]\r\n";
    text += "No\tId\tType\tFlg\tAtt\r\n";
    for (LONG b = 0; b < CurFile->CountAttrBlock(kind); ++b) {
      // AttrBlock expects an object's position, so the block number is turned back into the first
      // position it covers: block 2 is asked for with 200.
      C_DIMEXT* block = CurFile->AttrBlock(kind, b * 100);
      CAD_AttrRec r{};
      // The number in the first column counts within its block and starts again at 0 in the next.
      // The flags byte is widened with its sign, so a byte of 80 hex is printed as ffffff80, the
      // same value the window passes to Hex8.
      for (LONG i = 0; block && i < block->Count(); ++i)
        if (AttrAt(block, i, r))
          text += crt_format("%ld\t%ld\t%d\t%lx\t%s\r\n", long(i), long(r.ObjectId), int(r.No),
                             static_cast<unsigned long>(uint32_t(int32_t(int8_t(r.Flags)))), ValueText(r).c_str());
    }
  }
  CurFile->SetCurObject(keep);
  // The chosen path is in Windows form and is translated before writing. An empty translation is
  // reported like a failed write, with the path as the user knows it.
  const std::string linux = winpath::LinuxOf(path);
  if (linux.empty() || !kernel::WriteFileAtomic(linux, text)) {
    const std::string why = std::string(path) + "\nﾌｧｲﾙに書き込めませんでした。";
    MessageBoxA(ofn.hwndOwner, why.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
  }
}

int AttrKindT::Command(int id, LONG pos) {
  // Taken before the base class sees it; the other buttons of the window are ordinary links.
  if (id == 3) {
    ExportAttributes();
    return 1;
  }
  return TableKind<CAD_AttrRec>::Command(id, pos);
}

// Needs two lookups, since a value record names its object by id but not the object's type. The
// first finds the live object and takes its type; the second finds the attribute type with that
// type id and number. Without an object the type stays -1, the second walk is skipped and the
// window opens empty.
void OpenAttTypeOf(int which, const CAD_AttrRec& r) {
  int16_t type = -1;
  for (LONG p = 1; p < CurFile->CountObject(); ++p) {
    CAD_ObjectRec o{};
    if (CurFile->GetObject(p, &o) == 0 && o.Id == r.ObjectId && !(o.Flags & OBJECT_DELETE)) {
      type = o.Type;
      break;
    }
  }
  LONG pos = -1;
  for (LONG p = 0; type >= 0 && p < CurFile->CountAttType(which) && pos < 0; ++p)
    if (const CAD_AttTypeRec* t = CurFile->AttTypeAt(which, p); t && t->TypeId == type && t->No == r.No) pos = p;
  OpenRecord(AttTypeKind(which), pos);
}

Kind& AttrKind(int kind) {
  static AttrKindT kinds[2] = {AttrKindT(1), AttrKindT(2)};
  static bool made = false;
  if (!made) {
    made = true;
    for (AttrKindT& t : kinds) {
      // A local copy, which the lambdas below capture by value instead of holding a reference to
      // the kind.
      const int which = t.which;
      t.caption = which == 1 ? "ｵﾌﾞｼﾞｪｸﾄ属性構造 (ｼｽﾃﾑ)" : "ｵﾌﾞｼﾞｪｸﾄ属性構造 (ﾕｰｻﾞ)";
      t.skipEmpty = true;
      // The window reads the block of object 1, so it counts that block.
      t.count = [which] {
        // Selects object 1 as the project's current object and leaves it selected, because read
        // goes through the current object too.
        CLI_SetCurObject(1);
        C_DIMEXT* b = CurAttrBlock(which);
        return b ? b->Count() : 0;
      };
      // Takes the block of the current object, so the count made when the window opened applies as
      // long as that object lies in the same block of 100.
      t.read = [which](LONG pos, CAD_AttrRec& r) { return AttrAt(CurAttrBlock(which), pos, r); };
      t.rows = {
          {1155, [](const CAD_AttrRec& r) { return Dec(r.ObjectId); }},
          {1161, [](const CAD_AttrRec& r) { return Dec(r.No); }},
          {1227, [](const CAD_AttrRec& r) { return Hex8(uint32_t(int32_t(int8_t(r.Flags)))); }},
          {1228, [](const CAD_AttrRec& r) { return ValueText(r); }},
      };
      t.lists = {{1226, [](const CAD_AttrRec& r) { return FlagNames(r.Flags, dump::kAttrFlags); }}};
      t.links = {{1162, [](const CAD_AttrRec& r) { return r.ObjectId >= 1; },
                  [](const CAD_AttrRec& r) { OpenObjectAtId(r.ObjectId); }}};
      // Two nearly equal entries, because follow is a plain function pointer and cannot capture
      // `which`; the number has to be written into each lambda.
      if (which == 1)
        t.links.push_back(
            {1163, [](const CAD_AttrRec& r) { return r.No >= 1; }, [](const CAD_AttrRec& r) { OpenAttTypeOf(1, r); }});
      else
        t.links.push_back(
            {1163, [](const CAD_AttrRec& r) { return r.No >= 1; }, [](const CAD_AttrRec& r) { OpenAttTypeOf(2, r); }});
    }
  }
  return kinds[kind == 1 ? 0 : 1];
}

// ---- Project, plans and layers ---------------------------------------------------------

std::string PaperName(int number) {
  // An unknown paper number may give no name; the number in brackets is then the only thing shown.
  const char* name = CLI_GetPaperName(short(number), 1);
  return crt_format("%s (no=%d)", name ? name : "", number);
}

Kind& ProjectKind() {
  static TableKind<CAD_ProjectInfo> k = [] {
    TableKind<CAD_ProjectInfo> t(165, 0, 0);
    // There is a single project, so the count is fixed and read ignores the position. With no
    // position box, the window can be neither typed into nor paged.
    t.count = [] { return LONG(1); };
    t.read = [](LONG, CAD_ProjectInfo& r) { return CurFile->GetInfo(&r) == 0; };
    t.rows = {
        {1229, [](const CAD_ProjectInfo& r) { return Text(r.Name); }},
        {1211, [](const CAD_ProjectInfo& r) { return Text(r.Date); }},
        {1167, [](const CAD_ProjectInfo& r) { return Text(r.Comment); }},
        {1199, [](const CAD_ProjectInfo& r) { return std::string(dump::EditFlagText(r.EditFlag)); }},
        {1202, [](const CAD_ProjectInfo& r) { return Fix2(r.Scale); }},
        {1197, [](const CAD_ProjectInfo& r) { return PaperName(r.PaperNo); }},
        {1198, [](const CAD_ProjectInfo& r) { return std::string(dump::OrientationText(r.Orientation)); }},
        {1203, [](const CAD_ProjectInfo& r) { return Fix2(r.Width); }},
        {1204, [](const CAD_ProjectInfo& r) { return Fix2(r.Length); }},
        {1230, [](const CAD_ProjectInfo& r) { return Dec(r.SavedPlan); }},
        {1081, [](const CAD_ProjectInfo& r) { return std::string(dump::FillOrderText(r.FillOrder)); }},
    };
    t.links = {{1231, [](const CAD_ProjectInfo& r) { return r.SavedPlan > 0; },
                [](const CAD_ProjectInfo& r) { OpenPlanAtId(r.SavedPlan); }}};
    return t;
  }();
  return k;
}

// A plan's or layer's paper, with the project's drawing settings standing
// in for paper 0. Plans and layers number their papers from 1 (Ａ０), the
// project from 0, so the name is looked up by the numbering it came in.
struct Paper {
  // The number as its source stores it, so the same paper may show different numbers for a layer
  // and for the project.
  int number;
  double width, length, scale;
  int orientation;
  std::string Text() const { return crt_format("%s (no=%d)", name.c_str(), number); }
  // The initialisers in PaperOf list the members in the order of their declaration, with the name
  // last; moving a member means changing them too.
  std::string name;
};
// A layer's paper 3 and the project's paper 2 are the same size, both named by LayerPaperText(2),
// but they are printed with their own numbers. Paper 0 takes size, scale and orientation from the
// project as well; if these cannot be read, the record's own values stand.
template <class R>
Paper PaperOf(const R& r, double scale) {
  Paper p{r.PaperNo, r.Width, r.Length, scale, r.Orientation, dump::LayerPaperText(int(r.PaperNo) - 1)};
  if (r.PaperNo == 0) {
    short paper = 0, orient = 0;
    double w = 0, l = 0, s = 0;
    if (CLI_GetDrawing(&paper, &w, &l, &orient, &s) == 0)
      p = Paper{paper, w, l, s, orient, dump::LayerPaperText(paper)};
  }
  return p;
}
// A plan record supplies no scale here, and the plan window does not show one, so 0.0 merely fills
// the member.
Paper PlanPaper(const CAD_PlanRec& r) { return PaperOf(r, 0.0); }
Paper LayerPaper(const CAD_LayerRec& r) { return PaperOf(r, r.Scale); }

TableKind<CAD_PlanRec>& PlanKind() {
  static TableKind<CAD_PlanRec> k = [] {
    TableKind<CAD_PlanRec> t(161, 1207, 1208);
    t.clampTop = false;
    t.count = [] { return CurFile->CountPlan(); };
    t.read = [](LONG pos, CAD_PlanRec& r) { return CurFile->GetPlan(&r, pos) == 0; };
    t.rows = {
        {1209, [](const CAD_PlanRec& r) { return Dec(r.Id); }},
        {1210, [](const CAD_PlanRec& r) { return Text(r.Name); }},
        {1167, [](const CAD_PlanRec& r) { return Text(r.Comment); }},
        {1211, [](const CAD_PlanRec& r) { return Text(r.Date); }},
        {1197, [](const CAD_PlanRec& r) { return PlanPaper(r).Text(); }},
        {1198, [](const CAD_PlanRec& r) { return std::string(dump::OrientationText(PlanPaper(r).orientation)); }},
        {1203, [](const CAD_PlanRec& r) { return Fix2(PlanPaper(r).width); }},
        {1204, [](const CAD_PlanRec& r) { return Fix2(PlanPaper(r).length); }},
    };
    // Lists the names of the plan's layers. The plan is addressed by its id and each entry leads
    // to its layer by LayerId. An entry whose layer is not found is left out, so the list can be
    // shorter than the plan's count.
    t.lists = {{1212, [](const CAD_PlanRec& r) {
                  std::vector<std::string> names;
                  // The project's own entries of the plan, as the database
                  // holds them (a window keeps copies of its plan's).
                  const LONG n = CurFile->CountPlanLayer(r.Id);
                  for (LONG i = 0; i < n; ++i) {
                    CAD_PlanLayer e{};
                    CAD_LayerRec l{};
                    if (CurFile->GetPlanLayer(r.Id, &e, i) == 0 && CurFile->GetLayer(&l, e.LayerId) >= 0)
                      names.push_back(Text(l.Name));
                  }
                  return names;
                }}};
    return t;
  }();
  return k;
}

TableKind<CAD_LayerRec>& LayerKind() {
  static TableKind<CAD_LayerRec> k = [] {
    TableKind<CAD_LayerRec> t(159, 1192, 1193);
    t.count = [] { return CurFile->CountLayer(); };
    t.read = [](LONG pos, CAD_LayerRec& r) { return ReadLayer(pos, r); };
    // Given for a layer that cannot be read, so that the window says so instead of staying blank.
    t.unreadable = {{1194, "-1"}, {1166, "ﾚｲﾔ情報が取得できません"}};
    t.rows = {
        {1194, [](const CAD_LayerRec& r) { return Dec(r.Id); }},
        {1208, [](const CAD_LayerRec& r) { return Dec(CLI_GetLayerIdx(LONG(r.Id))); }},
        {1195, [](const CAD_LayerRec& r) { return Dec(r.UserNo); }},
        {1166, [](const CAD_LayerRec& r) { return Text(r.Name); }},
        {1167, [](const CAD_LayerRec& r) { return Text(r.Comment); }},
        {1196, [](const CAD_LayerRec& r) { return std::string(dump::LayerModeText(r.Mode)); }},
        {1197, [](const CAD_LayerRec& r) { return LayerPaper(r).Text(); }},
        {1198, [](const CAD_LayerRec& r) { return std::string(dump::OrientationText(LayerPaper(r).orientation)); }},
        {1199, [](const CAD_LayerRec& r) { return crt_format("%d", int(r.Unit)); }},
        {1200, [](const CAD_LayerRec& r) { return Fix2(r.OriginX); }},
        {1201, [](const CAD_LayerRec& r) { return Fix2(r.OriginY); }},
        {1202, [](const CAD_LayerRec& r) { return Fix2(LayerPaper(r).scale); }},
        {1203, [](const CAD_LayerRec& r) { return Fix2(LayerPaper(r).width); }},
        {1204, [](const CAD_LayerRec& r) { return Fix2(LayerPaper(r).length); }},
        {1207, [](const CAD_LayerRec& r) { return dump::DisplayOrderText(r.FillOrder); }},
        {1209, [](const CAD_LayerRec& r) { return dump::DisplayOrderText(r.LineOrder); }},
        {1205, [](const CAD_LayerRec&) { return std::string(); }},
    };
    t.lists = {{1206, [](const CAD_LayerRec& r) {
                  // The header is an ordinary list line, so a layer that is in no plan still shows
                  // that one line.
                  std::vector<std::string> lines{"識別番号\tﾚｲﾔ位置\t図面名"};
                  const LONG number = CLI_GetLayerIdx(LONG(r.Id));
                  // The layer's id is first turned into its position, which the plan walk expects.
                  // The walk has to be started before CLI_GetLayerPlan can be asked for its
                  // results.
                  if (number < 0 || CLI_StartLayerPlan(number) < 1) return lines;
                  LONG pos = 0;
                  // Each call returns the position of the next plan and puts the layer's place
                  // within that plan into pos; a negative result ends the walk. Plan id 7 with the
                  // layer at place 2 gives a line starting with 007 and 002, separated by a tab.
                  for (LONG plan; (plan = CLI_GetLayerPlan(&pos)) >= 0;) {
                    CAD_PlanRec p{};
                    if (CurFile->GetPlan(&p, plan) != 0) continue;
                    lines.push_back(crt_format("%03hd\t%03ld\t%s", p.Id, long(pos), Text(p.Name).c_str()));
                  }
                  return lines;
                }}};
    return t;
  }();
  return k;
}

// ---- Attribute tables ----------------------------------------------------------------

TableKind<CAD_LStyleStruct>& LStyleKind() {
  static TableKind<CAD_LStyleStruct> k = [] {
    using R = CAD_LStyleStruct;
    TableKind<R> t(151, 1079, 1180);
    t.count = [] { return LONG(CLI_CountLStyle()); };
    t.read = [](LONG pos, R& r) { return CLI_GetLStyle(pos, &r) == 0; };
    // Control ids are unique within one template but not across them: 1070 is a link button in the
    // prim window and a pitch box here. Each of the three pattern texts is printed just when its
    // pattern is number 15; otherwise its box stays blank.
    t.rows = {
        {1081, [](const R& r) { return Dec(r.Id); }},
        {1046, [](const R& r) { return Text(r.Name); }},
        {1088, [](const R& r) { return std::string(dump::SizeTypeText(r.SizeType)); }},
        {1089, [](const R& r) { return Fix2(r.Thickness); }},
        {1090, [](const R& r) { return std::string(dump::LineTypeText(r.LineType)); }},
        {1091, [](const R& r) { return Fix2(r.Pitch[0]); }},
        {1057, [](const R& r) { return Fix2(r.Pitch[1]); }},
        {1069, [](const R& r) { return Fix2(r.Pitch[2]); }},
        {1070, [](const R& r) { return Fix2(r.Pitch[3]); }},
        {1071, [](const R& r) { return Fix2(r.Pitch[4]); }},
        {1072, [](const R& r) { return Fix2(r.Pitch[5]); }},
        {1092, [](const R& r) { return std::string(dump::LineEndText(r.StartPattern)); }},
        {1093, [](const R& r) { return r.StartPattern == 15 ? Text(r.StartText) : std::string(); }},
        {1094, [](const R& r) { return std::string(dump::LineEndText(r.MiddlePattern)); }},
        {1095, [](const R& r) { return r.MiddlePattern == 15 ? Text(r.MiddleText) : std::string(); }},
        {1096, [](const R& r) { return std::string(dump::LineEndText(r.EndPattern)); }},
        {1097, [](const R& r) { return r.EndPattern == 15 ? Text(r.EndText) : std::string(); }},
        {1073, [](const R& r) { return Fix2(r.PatternSizeX); }},
        {1074, [](const R& r) { return Fix2(r.PatternSizeY); }},
        {1098, [](const R& r) { return Dec(r.Font); }},
        {1099, [](const R& r) { return StyleName<CAD_FontStruct>(r.Font, "未定義"); }},
        {1084, [](const R& r) { return Dec(r.Color); }},
        {1086, [](const R& r) { return StyleName<CAD_ColorStruct>(r.Color, "未定義"); }},
    };
    t.links = {
        {1100, [](const R& r) { return StyleExists<CAD_FontStruct>(r.Font); },
         [](const R& r) { OpenStyleAt<CAD_FontStruct>(r.Font); }},
        {1087, [](const R& r) { return StyleExists<CAD_ColorStruct>(r.Color); },
         [](const R& r) { OpenStyleAt<CAD_ColorStruct>(r.Color); }},
    };
    return t;
  }();
  return k;
}

TableKind<CAD_FontStruct>& FontKind() {
  static TableKind<CAD_FontStruct> k = [] {
    using R = CAD_FontStruct;
    // Opened from its own button and from the font links of prims and line styles. Its two radio
    // pairs differ for odd values: an Italic of 2 leaves both buttons clear, while any weight
    // below 700 checks the second one.
    TableKind<R> t(152, 1101, 1181);
    t.count = [] { return LONG(CLI_CountFont()); };
    t.read = [](LONG pos, R& r) { return CLI_GetFont(pos, &r) == 0; };
    t.rows = {
        {1103, [](const R& r) { return Dec(r.Id); }},
        {1104, [](const R& r) { return Text(r.Name); }},
        {1105, [](const R& r) { return std::string(dump::SizeTypeText(r.SizeType)); }},
        {1106, [](const R& r) { return Fix2(r.Size); }},
        {1107, [](const R& r) { return Text(r.FaceName); }},
        {1108, [](const R& r) { return std::string(dump::FontOptionText(r.Frame)); }},
        {1109, [](const R& r) { return Fix2(r.FrameSize); }},
        {1110, [](const R& r) { return Fix2(r.Width); }},
        {1111, [](const R& r) { return Fix2(r.LineSpace); }},
        {1112, [](const R& r) { return Dec(r.Color); }},
        {1113, [](const R& r) { return StyleName<CAD_ColorStruct>(r.Color, "未定義"); }},
    };
    // Italic 1 is italic, as the font records keep it; the weight is bold
    // from 700 on.
    t.radios = {{1117, 1118, [](const R& r) { return r.Italic == 1   ? 1
                                                     : r.Italic == 0 ? 0
                                                                     : -1; }},
                {1115, 1116, [](const R& r) { return r.Weight >= 700 ? 1 : 0; }}};
    t.links = {{1114, [](const R& r) { return StyleExists<CAD_ColorStruct>(r.Color); },
                [](const R& r) { OpenStyleAt<CAD_ColorStruct>(r.Color); }}};
    return t;
  }();
  return k;
}

TableKind<CAD_ColorStruct>& ColorKind() {
  static TableKind<CAD_ColorStruct> k = [] {
    using R = CAD_ColorStruct;
    // The end of the style links: a colour refers to nothing else and has no place in the drawing.
    // With neither links nor locate set, Command returns 0 for each button.
    TableKind<R> t(154, 1137, 1182);
    t.count = [] { return LONG(CLI_CountColor()); };
    t.read = [](LONG pos, R& r) { return CLI_GetColor(pos, &r) == 0; };
    t.rows = {
        {1139, [](const R& r) { return Dec(r.Id); }},   {1140, [](const R& r) { return Text(r.Name); }},
        {1141, [](const R& r) { return Dec(r.Red); }},  {1142, [](const R& r) { return Dec(r.Green); }},
        {1143, [](const R& r) { return Dec(r.Blue); }},
    };
    return t;
  }();
  return k;
}

TableKind<CAD_PatternStruct>& PatternKind() {
  static TableKind<CAD_PatternStruct> k = [] {
    using R = CAD_PatternStruct;
    TableKind<R> t(153, 1117, 1183);
    t.count = [] { return LONG(CLI_CountPattern()); };
    t.read = [](LONG pos, R& r) { return CLI_GetPattern(pos, &r) == 0; };
    // Both origin texts, 1128 and 1115, are derived from the single member Place, one for each
    // direction. Box 1125 holds a constant and does not depend on the record.
    t.rows = {
        {1122, [](const R& r) { return Dec(r.Id); }},
        {1123, [](const R& r) { return Text(r.Name); }},
        {1124, [](const R& r) { return std::string(dump::SizeTypeText(r.SizeType)); }},
        {1125, [](const R&) { return std::string("0"); }},
        {1126, [](const R& r) { return Text(r.FormatName); }},
        {1128, [](const R& r) { return std::string(dump::OriginXText(r.Place)); }},
        {1129, [](const R& r) { return Fix2(r.StartX); }},
        {1115, [](const R& r) { return std::string(dump::OriginYText(r.Place)); }},
        {1116, [](const R& r) { return Fix2(r.StartY); }},
        {1130, [](const R& r) { return Dec(dump::RepeatCount(r.RepeatX)); }},
        {1131, [](const R& r) { return Dec(dump::RepeatCount(r.RepeatY)); }},
        {1132, [](const R& r) { return Fix2(r.OffsetX); }},
        {1133, [](const R& r) { return Fix2(r.Angle); }},
        {1134, [](const R& r) { return Dec(r.LStyle); }},
        {1135, [](const R& r) { return StyleName<CAD_LStyleStruct>(r.LStyle, "未定義"); }},
        {1119, [](const R& r) { return Dec(r.Color); }},
        {1120, [](const R& r) { return StyleName<CAD_ColorStruct>(r.Color, "未定義"); }},
    };
    t.links = {
        // The format lines have no id of their own to open them at.
        {1127, [](const R&) { return false; }, [](const R&) {}},
        {1136, [](const R& r) { return StyleExists<CAD_LStyleStruct>(r.LStyle); },
         [](const R& r) { OpenStyleAt<CAD_LStyleStruct>(r.LStyle); }},
        {1121, [](const R& r) { return StyleExists<CAD_ColorStruct>(r.Color); },
         [](const R& r) { OpenStyleAt<CAD_ColorStruct>(r.Color); }},
    };
    return t;
  }();
  return k;
}

TableKind<CAD_PatFormStruct>& PatFormKind() {
  static TableKind<CAD_PatFormStruct> k = [] {
    using R = CAD_PatFormStruct;
    // No other window links here, so the table is reached from the main window alone.
    TableKind<R> t(155, 1144, 1145);
    t.count = [] { return CLI_CountFormat(); };
    t.read = [](LONG pos, R& r) { return CLI_GetFormat(&r, pos) == 0; };
    t.rows = {
        {1146, [](const R& r) { return Dec(r.FormatId); }},
        {1147, [](const R& r) { return dump::FormatKindText(r.Kind); }},
        {1148, [](const R& r) { return std::string(dump::ConstFlagText(r.Const[0])); }},
        {1149, [](const R& r) { return std::string(dump::ConstFlagText(r.Const[1])); }},
        {1150, [](const R& r) { return std::string(dump::ConstFlagText(r.Const[2])); }},
        {1151, [](const R& r) { return std::string(dump::ConstFlagText(r.Const[3])); }},
        {1152, [](const R& r) { return std::string(dump::ConstFlagText(r.Const[4])); }},
        {1092, [](const R& r) { return Fix2(r.Value[0]); }},
        {1058, [](const R& r) { return Fix2(r.Value[1]); }},
        {1073, [](const R& r) { return Fix2(r.Value[2]); }},
        {1074, [](const R& r) { return Fix2(r.Value[3]); }},
        {1075, [](const R& r) { return Fix2(r.Value[4]); }},
    };
    return t;
  }();
  return k;
}

// ---- The main window -------------------------------------------------------------------

INT_PTR MainProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct MainForm {
  C_DIALOG dialog{9999, MainProc, MAKEINTRESOURCEA(157)};
};
// CLIB_FirstUse wants a binding function, but this form has no control members to bind.
void BindMainForm(MainForm&) {}
CLIB_FirstUse<MainForm, BindMainForm> MainBox;
C_DIALOG& MainDialog() { return MainBox().dialog; }

// Sets the main window's buttons to match the project. All are first switched by whether a project
// is open; after that, those of tables that may be empty are disabled one by one. Button 1223 is
// not in the list and keeps its state.
void Refresh() {
  HWND dlg = MainBox().dialog.Hwnd();
  if (!dlg) return;
  static const int kAll[] = {1183, 1182, 1180, 1179, 1178, 1172, 1174, 1177, 1175,
                             1166, 1176, 1167, 1173, 1168, 1169, 1170, 1171};
  CAD_FileData* f = CurFile;
  for (int id : kAll) EnableWindow(GetDlgItem(dlg, id), f != nullptr);
  if (!f) return;
  EnableWindow(GetDlgItem(dlg, 1167), CLI_CountGroup() != 0);
  // The sentinel is counted too, so a project without objects still reports one entry.
  EnableWindow(GetDlgItem(dlg, 1176), CLI_CountObject() > 1);
  EnableWindow(GetDlgItem(dlg, 1166), CLI_CountPrim() != 0);
  EnableWindow(GetDlgItem(dlg, 1177), f->CountPoint(0) > 0);
  // AttrKind counts the block of object 1, so the two attribute buttons must be judged by the same
  // block; otherwise a button could open an empty window.
  CLI_SetCurObject(1);
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT* b = CurAttrBlock(kind);
    EnableWindow(GetDlgItem(dlg, kind == 1 ? 1179 : 1180), b && b->Count() > 0);
  }
  EnableWindow(GetDlgItem(dlg, 1178), CLI_StartObjectType() != 0);
  EnableWindow(GetDlgItem(dlg, 1182), f->CountAttType(1) > 0);
  EnableWindow(GetDlgItem(dlg, 1183), f->CountAttType(2) > 0);
}

// The high bit tells that the key is down at the moment; the low bit would be its toggle state.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Opens the table that belongs to a button. OpenRecord returns after the window and all those
// opened from it have closed, and the buttons are then brought up to date. Unknown ids return
// early, without that refresh.
void MainButton(int id) {
  switch (id) {
    case 1173: OpenRecord(ProjectKind(), 0); break;
    case 1174: OpenRecord(PlanKind(), 0); break;
    case 1175: OpenRecord(LayerKind(), 0); break;
    case 1167: OpenRecord(GroupKind(), 0); break;
    case 1176: OpenRecord(ObjectKind(), 1); break;
    // Holding Shift and Ctrl while pressing the button opens the prims for editing, which enables
    // the update button and the next-prim box. Prims opened through links use the default and are
    // read-only.
    case 1166: OpenRecord(PrimKind(), 0, Held(VK_SHIFT) && Held(VK_CONTROL)); break;
    case 1177: OpenRecord(PointKind(0), 0); break;
    case 1179: OpenRecord(AttrKind(1), 0); break;
    case 1180: OpenRecord(AttrKind(2), 0); break;
    case 1178: OpenRecord(TypeKind(), 0); break;
    case 1182: OpenRecord(AttTypeKind(1), 0); break;
    case 1183: OpenRecord(AttTypeKind(2), 0); break;
    case 1168: OpenRecord(LStyleKind(), 0); break;
    case 1169: OpenRecord(FontKind(), 0); break;
    case 1170: OpenRecord(ColorKind(), 0); break;
    case 1171: OpenRecord(PatternKind(), 0); break;
    case 1172: OpenRecord(PatFormKind(), 0); break;
    case 1223: break;
    default: return;
  }
  Refresh();
}

INT_PTR MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG) {
    INT_PTR r = MainBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
    Refresh();
    return r;
  }
  if (h == MainBox().dialog.Hwnd() && m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
    const int id = LOWORD(w);
    if (id == IDCANCEL) {
      MainBox().dialog.Close();
      return TRUE;
    }
    // Buttons are ignored while a record window is open. Starting a second chain from here would
    // put it on top of g_open although its parent is another window.
    if (g_open.empty()) MainButton(id);
    return TRUE;
  }
  return MainBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

struct Hook {
  // Runs during static initialisation, so the hook is set before main begins.
  Hook() { APP_StructDumpHook = DLG_StructDump; }
} g_hook;

// ---- Locating --------------------------------------------------------------------------

// Makes current the first plan holding the layer, showing the layer there
// when it is hidden.
bool SelectLayerPlan(LONG layer) {
  // Takes a layer's position. A layer that is in no plan cannot be shown, and the callers then
  // give up.
  if (CLI_StartLayerPlan(layer) < 1) return false;
  LONG pos = -1;
  const LONG plan = CLI_GetLayerPlan(&pos);
  if (plan < 0) return false;
  // CLI_GetLayerPlan gives the plan's position, but the calls below want its id, so the one is
  // turned into the other. In the mode calls, pos is the layer's place within this plan, not in
  // the project. The plan and mode chosen here stay in force even if the caller fails later.
  const short id = CLI_GetPlanId(plan);
  CLI_SetCurPlan(id);
  if (CLI_GetLayerMode(id, pos) == CAD_LAYER_HIDDEN) CLI_SetLayerMode(id, pos, char(CAD_LAYER_DISPLAY));
  return true;
}

}  // namespace

// Opens the main window, or just refreshes its buttons when it is already there, so that one such
// window exists at a time. The handle is tested with IsWindow too, as it could belong to a window
// that is gone.
void DLG_StructDump() {
  if (MainBox().dialog.Hwnd() && IsWindow(MainBox().dialog.Hwnd())) {
    Refresh();
    return;
  }
  MainBox().dialog.Create(nullptr);
}

C_DIALOG& StructDumpDialog() { return MainBox().dialog; }

// Marks a prim given by position and centres the drawing on it; 1 on success, 0 when it is
// deleted, out of range or in no plan. The plan is switched before anything is marked, so that the
// prim's layer is on show.
int DumpLocatePrim(LONG prim) {
  CAD_PrimRec p{};
  if (!CurFile || prim < 0 || prim >= CLI_CountPrim() || CurFile->GetPrim(prim, &p) != 0 || (p.Flags & PRIM_DELETE))
    return 0;
  if (!SelectLayerPlan(p.Layer)) return 0;
  CLI_InitMarker();
  CLI_MarkerPrim(prim);
  double cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Of the results just the centre is used. If it cannot be found, the plan and the marker already
  // set remain.
  if (CLI_GetPrimCenterRect(prim, &cx, &cy, &x1, &y1, &x2, &y2) != 0) return 0;
  CLI_CenterWindow(cx, cy);
  return 1;
}

// Works like DumpLocatePrim, but an object has no layer of its own, so the layer of its first prim
// picks the plan. An object whose first prim cannot be read is not located.
int DumpLocateObject(LONG object) {
  CAD_ObjectRec o{};
  CAD_PrimRec p{};
  if (!CurFile || object < 1 || object >= CLI_CountObject() || CurFile->GetObject(object, &o) != 0 ||
      (o.Flags & OBJECT_DELETE) || CurFile->GetPrim(o.FirstPrim, &p) != 0)
    return 0;
  if (!SelectLayerPlan(p.Layer)) return 0;
  CLI_InitMarker();
  CLI_MarkerObject(object);
  double cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (CLI_GetObjectCenterRect(object, &cx, &cy, &x1, &y1, &x2, &y2) != 0) return 0;
  CLI_CenterWindow(cx, cy);
  return 1;
}

int DumpLocateGroup(LONG groupId) {
  // Looked up by its id: ids are not positions, and may exceed the count.
  const CAD_GroupRec* g = CurFile ? CurFile->FindGroup(groupId) : nullptr;
  if (!g || (g->Flags & GROUP_DELETE)) return 0;
  // Objects are tried before loose prims. The first member found decides the result, even when it
  // cannot be located itself; the prims are looked at only if the group yields no object.
  if (CLI_StartGroupObject(groupId) == 0) {
    const LONG object = CLI_GetGroupObject();
    if (object > 0) return DumpLocateObject(object);
  }
  if (CLI_StartGroupPrim(groupId) == 0) {
    const LONG prim = CLI_GetGroupPrim();
    if (prim >= 0) return DumpLocatePrim(prim);
  }
  return 0;
}

// Points do not know their prim, so the prims are searched for the range that covers the position,
// and the first one that is not deleted wins. The range is half open: start 10 with 4 points
// covers 10 to 13 but not 14, and a count of 0 covers nothing. -1 means that no prim uses the
// point.
LONG DumpFindPrimOfPoint(int table, LONG point) {
  if (!CurFile) return -1;
  for (LONG i = 0; i < CurFile->CountPrim(); ++i) {
    CAD_PrimRec p{};
    if (CurFile->GetPrim(i, &p) != 0 || (p.Flags & PRIM_DELETE)) continue;
    const long long start = table ? p.EnvStart : p.PointStart, count = table ? p.EnvCount : p.PointCount;
    if (start <= point && point < start + count) return i;
  }
  return -1;
}

// The point's prim is needed first, because its layer decides which plan to show. A point that no
// undeleted prim uses cannot be located.
int DumpLocatePoint(int table, LONG point) {
  if (!CurFile || point < 0 || point >= CurFile->CountPoint(table)) return 0;
  const LONG prim = DumpFindPrimOfPoint(table, point);
  CAD_PrimRec p{};
  if (prim < 0 || CurFile->GetPrim(prim, &p) != 0 || !SelectLayerPlan(p.Layer)) return 0;
  CAD_PointRec r{};
  if (CurFile->GetPointAt(table, point, &r) != 0 || !(r.Code & POINT_DATA)) return 0;
  CLI_InitMarker();
  CLI_DotMarker(r.X, r.Y, 1.0);
  CLI_CenterWindow(r.X, r.Y);
  return 1;
}

// Returns the message for the first value that cannot be accepted, or "" when the edit may be
// stored. Each value is judged only if it was changed, so a prim that already holds a bad number
// can still have its other fields edited.
std::string DumpCheckPrimEdit(LONG position, const CAD_PrimRec& stored, const CAD_PrimRec& edited) {
  if (!CurFile) return "ﾌﾟﾛｼﾞｪｸﾄがありません。";
  if (edited.Layer != stored.Layer && (edited.Layer < 0 || edited.Layer >= CurFile->CountLayer()))
    return "ﾚｲﾔ番号が不正です。";
  // Changing a colour from 5 to 0 passes, as 0 means none; from 5 to 9 passes only if colour 9
  // exists; leaving 5 as it is passes even when no colour 5 is left.
  auto style = [](int before, int after, bool exists) { return after != before && after != 0 && !exists; };
  if (style(stored.LStyle, edited.LStyle, StyleExists<CAD_LStyleStruct>(edited.LStyle)))
    return "線種の番号が不正です。";
  if (style(stored.Color, edited.Color, StyleExists<CAD_ColorStruct>(edited.Color))) return "色の番号が不正です。";
  if (style(stored.Back, edited.Back, StyleExists<CAD_ColorStruct>(edited.Back))) return "背景色の番号が不正です。";
  if (style(stored.Font, edited.Font, StyleExists<CAD_FontStruct>(edited.Font))) return "ﾌｫﾝﾄの番号が不正です。";
  if (style(stored.Pattern, edited.Pattern, StyleExists<CAD_PatternStruct>(edited.Pattern)))
    return "ﾊﾟﾀｰﾝの番号が不正です。";
  if (edited.Next != stored.Next) {
    const LONG count = CurFile->CountPrim();
    // -1 is allowed and ends the chain. A prim cannot be its own successor.
    if (edited.Next < -1 || edited.Next >= count || edited.Next == position) return "次のﾌﾟﾘﾐﾃｨﾌﾞが不正です。";
    // The chain from the new next must end without coming back here.
    LONG at = edited.Next;
    // Follows the chain from the new successor. For prim 2, a chain 4, 7, 2 comes back and is
    // refused. A loop that misses the prim is caught by the step limit: with 3 prims, a fourth
    // visit must repeat one. Without the limit such a loop would keep the check running for ever.
    for (LONG steps = 0; at >= 0 && steps <= count; ++steps) {
      if (at == position) return "次のﾌﾟﾘﾐﾃｨﾌﾞが不正です。";
      CAD_PrimRec p{};
      // A successor that cannot be read counts as the end of the chain, not as an error.
      if (CurFile->GetPrim(at, &p) != 0) break;
      at = p.Next;
      if (steps == count) return "次のﾌﾟﾘﾐﾃｨﾌﾞが不正です。";
    }
  }
  return "";
}
