/*
 * Ties control objects to their windows: registers them with an owner, moves, queries and draws
 * them, and runs their event bindings. The window methods work on the handle in m_hwnd and do
 * nothing, or return 0, while it is null. Subclassed windows share one registry, through which the
 * common window procedure finds the control for a window, calls the window's former procedure and
 * then hands the event to EventProc. On MDI children one object serves several windows: a record
 * per child holds the handle, and LoadMCI switches m_hwnd to it. Frame windows have a procedure of
 * their own that reports to the parent instead.
 */
#include "core/classlib/control.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/syspen.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"

C_FRAMECLASS FrameClass;

namespace {

// The registry lives from the library's load to its unload; constant
// initialised, so a control of any other initialiser can subclass.
LIST subClasses(int(sizeof(CLIB_SubClassRecord)));

using clib_pens::SysPen;
HPEN FramePen() { return SysPen(COLOR_WINDOWFRAME); }
HPEN ShadowPen() { return SysPen(COLOR_BTNSHADOW); }
HPEN WhitePen() { return static_cast<HPEN>(GetStockObject(WHITE_PEN)); }

// Linear search; the first record of the window wins, and index is written only on a hit. The
// result points at the list's own item, so callers that delete it, or run other code meanwhile,
// work on a copy.
CLIB_SubClassRecord* FindSubClass(HWND window, int* index = nullptr) {
  for (int i = 0; i < subClasses.Count(); ++i) {
    auto* r = static_cast<CLIB_SubClassRecord*>(subClasses.Get(i));
    if (r && r->window == window) {
      if (index) *index = i;
      return r;
    }
  }
  return nullptr;
}

}  // namespace

// Caches one pen per colour value, not per index: two system colours with the same value share a
// pen, and a changed system colour gets a new one at the next call. The pens are kept for the
// whole run and shared, so a caller must not delete them. A failed CreatePen leaves a null entry,
// which the next call tries to fill again.
HPEN clib_pens::SysPen(int index) {
  static std::map<COLORREF, HPEN>* pens = new std::map<COLORREF, HPEN>;
  COLORREF c = GetSysColor(index);
  HPEN& p = (*pens)[c];
  if (!p) p = CreatePen(PS_SOLID, 1, c);
  return p;
}

LIST* CLIB_SubClassList() { return &subClasses; }

// ---- C_CONTROL -------------------------------------------------------------

C_CONTROL::C_CONTROL() = default;

// The comma expression first makes the original fetch its lists, then copies the pointer. Without
// that call, copying a control whose lists were not yet used would copy null, and the two would no
// longer share one set. Subclass records are not copied: they go on naming the original.
C_CONTROL::C_CONTROL(const C_CONTROL& o)
    : m_window(o.m_window),
      m_hwnd(o.m_hwnd),
      m_id(o.m_id),
      m_selfEvent(o.m_selfEvent),
      m_lists((o.Lists(), o.m_lists)),
      m_tabId(o.m_tabId),
      m_tabItem(o.m_tabItem),
      m_newFlag(o.m_newFlag) {}

C_CONTROL& C_CONTROL::operator=(const C_CONTROL& o) {
  m_window = o.m_window;
  m_hwnd = o.m_hwnd;
  m_id = o.m_id;
  m_selfEvent = o.m_selfEvent;
  // Fetches the source's lists before the pointer is shared, as in the copy constructor.
  o.Lists();
  m_lists = o.m_lists;
  m_tabId = o.m_tabId;
  m_tabItem = o.m_tabItem;
  m_newFlag = o.m_newFlag;
  return *this;
}

C_CONTROL::~C_CONTROL() {
  // A window still subclassed for this object gets its own procedure back,
  // so that no message reaches a destroyed control.
  for (int i = 0; i < subClasses.Count();) {
    auto* r = static_cast<CLIB_SubClassRecord*>(subClasses.Get(i));
    if (r && r->control == this) {
      // The index stays put after a deletion, because the following item moves into this place.
      CLIB_SubClassRecord copy = *r;
      if (IsWindow(copy.window)) SetWindowLongA(copy.window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(copy.previous));
      subClasses.Del(&copy);
    } else {
      ++i;
    }
  }
  // The pointer is null here if Lists() was never called on this object.
  CLIB_ForgetLists(this, m_lists.get());
}

// Resets the tab page to -1, so a page has to be set after this call, not before. With a null
// owner the fields are set but the control enters no list.
void C_CONTROL::Regist(void* owner, int id, int kind) {
  m_window = static_cast<C_WINDOW*>(owner);
  m_id = uint32_t(id);
  m_selfEvent = 1;
  m_tabId = -1;
  m_tabItem = -1;
  if (owner) {
    CLIB_ControlItem item{uint32_t(kind), this};
    auto lists = CLIB_ListsFor(owner);
    (kind == CLIB_CK_TOOLBUTTON ? lists->tool : lists->control).Add(&item);
  }
}

// The bindings come from this object, the id from the control passed in; a 0 there gives id 0. The
// walk ends before m_last, which is an end mark and not an item. With bindings for codes 5, 0 and
// 7, code 5 runs the first two and returns the second one's answer.
int C_CONTROL::EventProc(long control, unsigned int code) {
  unsigned int number = m_window ? m_window->WinNo() : 0;
  auto* c = reinterpret_cast<C_CONTROL*>(control);
  unsigned int id = c ? unsigned(c->Id()) : 0;
  int result = 1;
  LIST& events = Lists().event;
  for (LINK* l = events.m_first; l && l != events.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_EventItem*>(l->Get());
    if (item && (item->code == code || item->code == 0)) result = item->Call(number, id, control);
  }
  return result;
}

void C_CONTROL::Move(int x, int y, int w, int h) {
  if (m_hwnd) MoveWindow(m_hwnd, x, y, w, h, TRUE);
}

void C_CONTROL::Move(int x, int y) {
  if (!m_hwnd) return;
  RECT rc;
  if (!GetWindowRect(m_hwnd, &rc)) return;
  MoveWindow(m_hwnd, x, y, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void C_CONTROL::SetFocus() {
  if (!m_hwnd) return;
  if (m_window && (m_window->Type() == CLIB_MODALDIALOG || m_window->Type() == CLIB_MODELESSDIALOG) &&
      m_window->Hwnd()) {
    // A nonzero last argument tells the dialog manager that wParam is a window handle and not a
    // direction.
    SendMessageA(m_window->Hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hwnd), 1);
  } else if (GetFocus() != m_hwnd) {
    ::SetFocus(m_hwnd);
  }
}

int C_CONTROL::Enabled() { return m_hwnd && IsWindowEnabled(m_hwnd) ? 1 : 0; }

void C_CONTROL::Enabled(int on) {
  if (!m_hwnd) return;
  if (on == 0 && Focus()) return;
  EnableWindow(m_hwnd, on ? TRUE : FALSE);
}

int C_CONTROL::Visible() { return m_hwnd && IsWindowVisible(m_hwnd) ? 1 : 0; }

void C_CONTROL::Visible(int on) {
  if (!m_hwnd) return;
  if (on == 0 && Focus()) return;
  ShowWindow(m_hwnd, on == 1 ? SW_SHOWNORMAL : SW_HIDE);
}

void C_CONTROL::BackColor(HDC dc, unsigned long colour) { SetBkColor(dc, COLORREF(colour)); }

void C_CONTROL::TextColor(HDC dc, unsigned long colour) { SetTextColor(dc, COLORREF(colour)); }

void C_CONTROL::SetFont(HFONT font) {
  if (m_hwnd) SendMessageA(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
}

void C_CONTROL::Fill(HDC dc, HBRUSH brush) {
  RECT rc{};
  if (m_hwnd) GetClientRect(m_hwnd, &rc);
  FillRect(dc, &rc, brush);
}

// LineTo leaves out its end point, so each stroke's last pixel is drawn by the next one. In a 10
// by 6 client area the outline runs (0,5), (0,0), (9,0), (9,5) and back to (0,5), which the first
// stroke has already set.
void C_CONTROL::Frame(HDC dc, unsigned long style) {
  RECT rc{};
  if (m_hwnd) GetClientRect(m_hwnd, &rc);
  const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  if (style & CLIB_FS_OUTLINE) {
    SelectObject(dc, FramePen());
    MoveToEx(dc, l, b - 1, nullptr);
    LineTo(dc, l, t);
    LineTo(dc, r - 1, t);
    LineTo(dc, r - 1, b - 1);
    LineTo(dc, l, b - 1);
  }
  if (style & (CLIB_FS_SUNKEN | CLIB_FS_RAISED)) {
    // Both styles cover the same pixels, so with both bits set the raised edge, drawn second, is
    // what remains.
    for (uint32_t bit : {uint32_t(CLIB_FS_SUNKEN), uint32_t(CLIB_FS_RAISED)}) {
      if (!(style & bit)) continue;
      bool sunken = bit == CLIB_FS_SUNKEN;
      SelectObject(dc, sunken ? ShadowPen() : WhitePen());
      MoveToEx(dc, l, b - 1, nullptr);
      LineTo(dc, l, t);
      LineTo(dc, r - 1, t);
      SelectObject(dc, sunken ? WhitePen() : ShadowPen());
      LineTo(dc, r - 1, b - 1);
      LineTo(dc, l, b - 1);
    }
  }
  // Two nested rings, white at the left and top, shadow at the right and bottom. At 10 by 6 the
  // outer white line covers (1,4) to (1,1) and on to (7,1); the shadow line takes over at (8,1)
  // and stops at (2,4), leaving the lower left corner white.
  if (style & (CLIB_FS_BEVEL | CLIB_FS_BEVEL2)) {
    SelectObject(dc, WhitePen());
    MoveToEx(dc, l + 1, b - 2, nullptr);
    LineTo(dc, l + 1, t + 1);
    LineTo(dc, r - 2, t + 1);
    MoveToEx(dc, l + 2, b - 3, nullptr);
    LineTo(dc, l + 2, t + 2);
    LineTo(dc, r - 3, t + 2);
    SelectObject(dc, ShadowPen());
    MoveToEx(dc, r - 2, t + 1, nullptr);
    LineTo(dc, r - 2, b - 2);
    LineTo(dc, l + 1, b - 2);
    MoveToEx(dc, r - 3, t + 2, nullptr);
    LineTo(dc, r - 3, b - 3);
    LineTo(dc, l + 2, b - 3);
  }
  // Comes after the bevel, so its shadow line replaces the white of the bevel's outer ring.
  if (style & CLIB_FS_PRESSED) {
    SelectObject(dc, ShadowPen());
    MoveToEx(dc, l + 1, b - 2, nullptr);
    LineTo(dc, l + 1, t + 1);
    LineTo(dc, r - 1, t + 1);
  }
}

// The owner's window is preferred to the direct parent as the origin. With neither, the value
// stays in screen coordinates.
int C_CONTROL::Left() {
  RECT rc;
  if (!m_hwnd || !GetWindowRect(m_hwnd, &rc)) return 0;
  POINT p{rc.left, rc.top};
  HWND owner = m_window && m_window->Hwnd() ? m_window->Hwnd() : GetParent(m_hwnd);
  if (owner) ScreenToClient(owner, &p);
  return p.x;
}

int C_CONTROL::Top() {
  RECT rc;
  if (!m_hwnd || !GetWindowRect(m_hwnd, &rc)) return 0;
  POINT p{rc.left, rc.top};
  HWND owner = m_window && m_window->Hwnd() ? m_window->Hwnd() : GetParent(m_hwnd);
  if (owner) ScreenToClient(owner, &p);
  return p.y;
}

int C_CONTROL::Width() {
  RECT rc;
  if (!m_hwnd || !GetWindowRect(m_hwnd, &rc)) return 0;
  return rc.right - rc.left;
}

int C_CONTROL::Height() {
  RECT rc;
  if (!m_hwnd || !GetWindowRect(m_hwnd, &rc)) return 0;
  return rc.bottom - rc.top;
}

long C_CONTROL::Message(unsigned int msg, unsigned int wParam, long lParam) {
  if (!m_hwnd) return 0;
  return long(SendMessageA(m_hwnd, msg, wParam, lParam));
}

int C_CONTROL::Focus() { return m_hwnd && GetFocus() == m_hwnd ? 1 : 0; }

void C_CONTROL::GetCaption(char* buffer) { GetCaption(buffer, CLIB_CaptionSize); }

// Reads the whole text into a buffer of its own first, since a cut made by WM_GETTEXT could fall
// between the two bytes of a character. CopyBounded then shortens it to size.
void C_CONTROL::GetCaption(char* buffer, int size) {
  if (!m_hwnd || !buffer || size <= 0) return;
  LRESULT n = SendMessageA(m_hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (n < 0) n = 0;
  std::string text(size_t(n) + 1, '\0');
  SendMessageA(m_hwnd, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(&text[0]));
  sjis::CopyBounded(buffer, size_t(size), text.c_str());
}

void C_CONTROL::SetCaption(char* text) {
  if (m_hwnd && text) SendMessageA(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// ---- Instances -------------------------------------------------------------

void C_CONTROL::InitInstances(int words) {
  // Needs the owner to be set already, as its type decides whether the list gets a record size.
  if (m_window && m_window->Type() == CLIB_MDIWINDOW) Lists().instance.Init(CLIB_InstanceSize(words));
}

// Works back from the item size: with four-byte handles the head takes 8 bytes, so 28-byte items
// give (28 - 8) / 4 = 5 words. A list without a record size gives 0.
int C_CONTROL::InstanceWords() const {
  int size = Lists().instance.m_size;
  if (size <= int(offsetof(CLIB_InstanceRecord, words))) return 0;
  return (size - int(offsetof(CLIB_InstanceRecord, words))) / int(sizeof(int32_t));
}

CLIB_InstanceRecord* C_CONTROL::FindInstance(HWND child) {
  LIST& list = Lists().instance;
  if (list.m_size < CLIB_InstanceSize(0)) return nullptr;
  for (LINK* l = list.m_first; l && l != list.m_last; l = l->Next()) {
    auto* r = static_cast<CLIB_InstanceRecord*>(l->Get());
    if (r && r->child == child) return r;
  }
  return nullptr;
}

// Builds the record in a zeroed buffer of exactly one item. Words not passed stay 0 and surplus
// ones are dropped: with five words per record and a count of 2, the last three are 0. A child
// that already has a record is not looked for.
void C_CONTROL::AddInstance(HWND child, HWND window, const int32_t* words, int count) {
  LIST& list = Lists().instance;
  if (list.m_size < CLIB_InstanceSize(0)) return;
  std::vector<char> bytes(size_t(list.m_size), 0);
  CLIB_InstanceRecord head{};
  head.child = child;
  head.window = window;
  std::memcpy(bytes.data(), &head, size_t(CLIB_InstanceSize(0)));
  int have = InstanceWords();
  if (words && count > 0)
    std::memcpy(bytes.data() + CLIB_InstanceSize(0), words, sizeof(int32_t) * size_t(count < have ? count : have));
  list.Add(bytes.data());
}

void C_CONTROL::RemoveInstance(HWND child) {
  LIST& list = Lists().instance;
  CLIB_InstanceRecord* r = FindInstance(child);
  if (!r) return;
  // Sized by the list and not by the struct, because records with fewer than five words are
  // shorter than CLIB_InstanceRecord.
  std::vector<char> bytes(size_t(list.m_size));
  std::memcpy(bytes.data(), r, bytes.size());
  list.Del(bytes.data());
}

void C_CONTROL::CloseMCI(HWND child) { RemoveInstance(child); }

void C_CONTROL::LoadMCI(HWND child) {
  CLIB_InstanceRecord* r = FindInstance(child);
  if (!r) return;
  // Set before the virtual Input, so that an override reading m_hwnd meets the selected child's
  // window.
  m_hwnd = r->window;
  Input();
}

// ---- Subclassing -------------------------------------------------------------

void C_CONTROL::SetSubClass(unsigned int flags) {
  if (!m_hwnd) return;
  auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongA(m_hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CLIB_SubClassProc)));
  if (!previous) return;
  // Subclassing twice would make the library's procedure its own previous
  // one: the flags of the first item are kept instead.
  if (previous == &CLIB_SubClassProc) {
    // Flags accumulate: 1 followed by 4 gives 5. The record's control and previous procedure stay
    // as first stored.
    if (CLIB_SubClassRecord* r = FindSubClass(m_hwnd)) r->flags |= flags;
    return;
  }
  CLIB_SubClassRecord rec{m_hwnd, previous, this, flags};
  subClasses.Add(&rec);
}

// Ends all reporting for the window at once, whichever SetSubClass calls added the flags.
void C_CONTROL::DelSubClass() {
  if (!m_hwnd) return;
  CLIB_SubClassRecord* r = FindSubClass(m_hwnd);
  if (!r) return;
  CLIB_SubClassRecord copy = *r;
  SetWindowLongA(copy.window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(copy.previous));
  subClasses.Del(&copy);
}

// Handles a message in three steps: note the key, let the previous procedure act, then report the
// event. A binding therefore sees the control after it has processed the message.
LRESULT CLIB_SubClassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  CLIB_SubClassRecord* r = FindSubClass(window);
  if (!r) return 0;
  // The item may go while the message is handled.
  CLIB_SubClassRecord rec = *r;
  bool report = false, holdBack = false;
  if (rec.flags & CLIB_SC_KEYS) {
    switch (msg) {
      // Asks the dialog manager to leave keys such as Tab, Enter and the arrows to this window;
      // the previous procedure is not consulted.
      case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
      case WM_KEYDOWN:
        Key.Down(int(wParam));
        report = true;
        break;
      case WM_KEYUP:
        Key.Up(int(wParam));
        report = true;
        break;
      case WM_CHAR:
        Key.Char(int(wParam));
        report = true;
        // Enter (13) is kept from the previous procedure but still reported, and the message is
        // answered with 0.
        holdBack = wParam == 13;
        break;
    }
  }
  if ((rec.flags & CLIB_SC_MOUSE) && (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP))
    report = true;
  if ((rec.flags & CLIB_SC_FOCUS) && (msg == WM_SETFOCUS || msg == WM_KILLFOCUS)) report = true;
  LRESULT result = 0;
  if (!holdBack) result = CallWindowProcA(rec.previous, window, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // The window is gone: its item would name a dead window.
    if (CLIB_SubClassRecord* still = FindSubClass(window)) {
      CLIB_SubClassRecord copy = *still;
      subClasses.Del(&copy);
    }
    return result;
  }
  if (report) {
    if (uint32_t code = CLIB_EventOf(msg)) {
      // Only while the control still holds the window.
      if (FindSubClass(window)) rec.control->EventProc(long(reinterpret_cast<intptr_t>(rec.control)), code);
    }
  }
  return result;
}

// ---- The frame window class ----------------------------------------------

int C_FRAMECLASS::Regist(char* name) {
  // The settings must precede the base class's Regist, which registers the class with them. The
  // null brush means default erasing paints nothing, so the background is left to whoever draws on
  // the paint report.
  WndProc(&CLIB_FrameWndProc);
  Background(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  Instance(App.Instance());
  Cursor(IDC_ARROW);
  ClassName(name);
  return C_WNDCLASS::Regist();
}

LRESULT CLIB_FrameWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Parent and id are read before the message is handled, because default handling may destroy the
  // window.
  HWND parent = GetParent(window);
  WORD id = WORD(GetDlgCtrlID(window));
  switch (msg) {
    // Requests a repaint of the whole area and is not itself reported to the parent.
    case WM_SIZE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_PAINT:
      // SendMessageA returns only after the parent has handled the report, so drawing done there
      // is finished before the area is validated. Without the validation Windows would keep
      // sending WM_PAINT.
      if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, 15), reinterpret_cast<LPARAM>(window));
      ValidateRect(window, nullptr);
      return 0;
    default: {
      LRESULT r = DefWindowProcA(window, msg, wParam, lParam);
      // The parent may have gone during default handling, hence the second check. Id 100 and
      // message 0x0201 are packed as 0x02010064; the message's own wParam and lParam are not
      // passed on.
      if (parent && IsWindow(parent))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, WORD(msg)), reinterpret_cast<LPARAM>(window));
      return r;
    }
  }
}
