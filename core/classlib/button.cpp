/*
 * Wraps Win32 BUTTON windows as push, icon, radio and check buttons and as group boxes. Const
 * registers a control with its owner, and a window is then found in a dialog by Init(HWND) or made
 * through MakeButton. The buttons' DefCntrProc picks out the WM_COMMAND messages carrying their
 * own id, brings the picture or check mark up to date and then calls EventProc. Radio buttons and
 * mode 3 icon buttons don't switch themselves: they pass their value to C_GROUP::Select, which
 * calls On for the buttons of that group. Icon buttons and groups also keep one word per child
 * window, so that one object can serve several children.
 */
#include "core/classlib/button.h"

#include "core/classlib/app.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/resource.h"
#include "platform/user/dialog.h"
#include "platform/user/controls.h"

// Bitmap resources come with the drawing layer's resource half; until it is
// there a name finds no bitmap.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) __attribute__((weak));

#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#endif

namespace {

// The id travels in the menu argument, which for a child window is its control id. It passes
// through unsigned, so a negative id is not sign-extended to pointer width. A null caption leaves
// the window text empty.
HWND MakeButton(HWND parent, int id, DWORD style, const char* caption, int x, int y, int w, int h) {
  HWND b = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(unsigned(id))), App.Instance(), nullptr);
  if (b && caption) SetWindowTextA(b, caption);
  return b;
}

HBITMAP LoadNamedBitmap(const char* name, bool search) {
  // An undefined weak function has a null address, so this test has to come before the call.
  if (!name || !LoadBitmapA) return nullptr;
  // The module that holds the named resource is preferred; the application's own instance serves
  // when the search gives none or was not asked for.
  HINSTANCE module = search ? App.Instance(RT_BITMAP, name) : nullptr;
  if (!module) module = App.Instance();
  return LoadBitmapA(module, name);
}

// WM_COMMAND carries just 16 bits of id, so the control's id is cut to match: 0x12345 answers to
// 0x2345. Two controls of one window must therefore differ in their low 16 bits.
bool IsMine(unsigned int msg, unsigned int wParam, uint32_t id) {
  return msg == WM_COMMAND && LOWORD(wParam) == (id & 0xFFFF);
}

long Self(C_CONTROL* c) { return long(reinterpret_cast<intptr_t>(c)); }

}  // namespace

// ---- C_PUSHBUTTON ------------------------------------------------------------

void C_PUSHBUTTON::Const(void* owner, int id, char* caption, unsigned long style) {
  // The pointer is kept, not the text, so the string must live until the window has been created.
  m_caption = caption;
  m_style = uint32_t(style);
  Regist(owner, id, CLIB_CK_PUSHBUTTON);
  InitInstances(0);
}

void C_PUSHBUTTON::Init(HWND dialog) { m_hwnd = GetDlgItem(dialog, int(m_id)); }

HWND C_PUSHBUTTON::CreateIn(HWND parent, int x, int y, int w, int h) {
  DWORD s = 0;
  if (m_style & CLIB_PS_DEFAULT) s |= BS_DEFPUSHBUTTON;
  if (m_style & CLIB_PS_ICON) s |= BS_ICON;
  if (m_style & CLIB_PS_BITMAP) s |= BS_BITMAP;
  if (m_style & CLIB_PS_MULTILINE) s |= BS_MULTILINE;
  m_hwnd = MakeButton(parent, int(m_id), s, m_caption, x, y, w, h);
  return m_hwnd;
}

HWND C_PUSHBUTTON::Create(int x, int y, int w, int h) {
  return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h);
}

// The child's button starts with no size; whoever lays out the child has to move it.
HWND C_PUSHBUTTON::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_PUSHBUTTON::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (!IsMine(msg, wParam, m_id)) return;
  LoadMCI(window);
  if (HIWORD(wParam) == BN_CLICKED) EventProc(Self(this), CLIB_EV_CLICKED);
}

// The style decides how the name is read. With both style bits set the bitmap wins, and with
// neither nothing is loaded.
int C_PUSHBUTTON::SetImage(char* name) {
  if (m_style & CLIB_PS_BITMAP) return SetBitmap(name);
  if (m_style & CLIB_PS_ICON) return SetIcon(name);
  return 0;
}

int C_PUSHBUTTON::SetBitmap(char* name) {
  if (!name) return 0;
  // The new bitmap is found before the old one goes, so that a name that is
  // not found leaves the button showing a bitmap that still exists.
  HBITMAP loaded = LoadNamedBitmap(name, true);
  if (!loaded) return 0;
  if (m_bitmap) DeleteObject(m_bitmap);
  // The name is kept as a pointer as well, while the loaded handle now belongs to this object
  // until Term or the next successful SetBitmap.
  m_bitmapName = name;
  m_bitmap = loaded;
  // Without a window the bitmap is still kept, but the result is 0 because no button has received
  // it.
  if (!m_hwnd) return 0;
  SendMessageA(m_hwnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(loaded));
  return 1;
}

int C_PUSHBUTTON::SetIcon(char* name) {
  if (!name) return 0;
  // Unlike LoadNamedBitmap, there is no fallback to the application's instance: an icon whose
  // module is not found gives 0.
  HINSTANCE module = App.Instance(RT_GROUP_ICON, name);
  if (!module) return 0;
  HICON icon = LoadIconA(module, name);
  if (!icon || !m_hwnd) return 0;
  SendMessageA(m_hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  return 1;
}

void C_PUSHBUTTON::Term() {
  if (m_bitmap) DeleteObject(m_bitmap);
  // Clearing the handle keeps a second Term, or a later SetBitmap, from deleting the same bitmap
  // again.
  m_bitmap = nullptr;
}

// ---- C_ICONBUTTON ------------------------------------------------------------

C_ICONBUTTON::C_ICONBUTTON(void* owner, int id, char* bitmap) {
  Const(owner, nullptr, id, bitmap, nullptr);
  m_mode = 1;
}

C_ICONBUTTON::C_ICONBUTTON(void* owner, int id, int* variable, char* bitmap) {
  Const(owner, nullptr, id, bitmap, nullptr);
  m_mode = 2;
  m_variable = variable;
  // The variable is only read here and reduced to 0 or 1, so a variable of 7 starts the button as
  // on. A null variable starts it as off.
  m_state = variable && *variable ? 1 : 0;
}

C_ICONBUTTON::C_ICONBUTTON(void* owner, C_GROUP* group, int id, int value, char* bitmap) {
  Const(owner, group, id, bitmap, nullptr);
  m_mode = 3;
  m_value = value;
  // A choice starts off, whatever the group holds; it comes on when the group's Select reaches it.
  m_state = 0;
}

// A copy shows the same bitmap but never deletes it: only one owner does.
C_ICONBUTTON::C_ICONBUTTON(const C_ICONBUTTON& o) : C_CONTROL(o) {
  m_mode = o.m_mode;
  m_value = o.m_value;
  m_state = o.m_state;
  m_variable = o.m_variable;
  m_bitmapName = o.m_bitmapName;
  m_bitmap = o.m_bitmap;
  m_group = o.m_group;
  // The handle stays valid for the copy only while the source keeps its bitmap.
  m_ownsBitmap = false;
}

C_ICONBUTTON& C_ICONBUTTON::operator=(const C_ICONBUTTON& o) {
  if (this == &o) return *this;
  // A handle that both objects share must survive, since this object goes on showing it after the
  // assignment.
  if (m_ownsBitmap && m_bitmap && m_bitmap != o.m_bitmap) DeleteObject(m_bitmap);
  C_CONTROL::operator=(o);
  m_mode = o.m_mode;
  m_value = o.m_value;
  m_state = o.m_state;
  m_variable = o.m_variable;
  m_bitmapName = o.m_bitmapName;
  m_bitmap = o.m_bitmap;
  m_group = o.m_group;
  m_ownsBitmap = false;
  return *this;
}

C_ICONBUTTON::~C_ICONBUTTON() {
  if (m_ownsBitmap && m_bitmap) DeleteObject(m_bitmap);
}

void C_ICONBUTTON::Const(void* owner, C_GROUP* group, int id, char* bitmap, HBITMAP handle) {
  Regist(owner, id, CLIB_CK_ICONBUTTON);
  InitInstances(1);
  m_group = group;
  m_bitmapName = bitmap;
  m_bitmap = handle;
  m_ownsBitmap = false;
}

// Does nothing once a handle is held, whether it was loaded earlier or given to Const, so Init and
// CreateMCI may both call it. Ownership is taken only when the load succeeded.
void C_ICONBUTTON::LoadBitmapOnce() {
  if (m_bitmap || !m_bitmapName) return;
  m_bitmap = LoadNamedBitmap(m_bitmapName, true);
  m_ownsBitmap = m_bitmap != nullptr;
}

void C_ICONBUTTON::Init(HWND dialog) {
  LoadBitmapOnce();
  m_hwnd = GetDlgItem(dialog, int(m_id));
}

HWND C_ICONBUTTON::Create(int x, int y, int w, int h) {
  m_hwnd = MakeButton(m_window ? m_window->Hwnd() : nullptr, int(m_id), BS_OWNERDRAW, nullptr, x, y, w, h);
  if (m_mode == 2 || m_mode == 3) On(m_state);
  return m_hwnd;
}

HWND C_ICONBUTTON::CreateMCI(HWND child) {
  LoadBitmapOnce();
  m_hwnd = MakeButton(child, int(m_id), BS_OWNERDRAW, nullptr, 0, 0, 16, 16);
  m_state = 0;
  int32_t off = 0;
  // One word is stored per child, matching InitInstances(1) in Const; LoadMCI and SaveMCI use it
  // as words[0] for the on/off state.
  AddInstance(child, m_hwnd, &off, 1);
  if (m_mode == 2 || m_mode == 3) On(0);
  return m_hwnd;
}

// Points the object at one child's button and state. For a child without a record the fields keep
// their former values.
void C_ICONBUTTON::LoadMCI(HWND child) {
  if (CLIB_InstanceRecord* r = FindInstance(child)) {
    m_hwnd = r->window;
    m_state = r->words[0];
  }
}

void C_ICONBUTTON::SaveMCI(HWND child) {
  if (CLIB_InstanceRecord* r = FindInstance(child)) r->words[0] = m_state;
}

void C_ICONBUTTON::CloseMCI(HWND child) { RemoveInstance(child); }

void C_ICONBUTTON::Init() { On(0); }

// Any non-zero value counts as on and is stored as 1, in the state and in the bound variable
// alike. Without a window only the picture is left out, so the state may be set before creation.
void C_ICONBUTTON::On(int on) {
  if (on) {
    if (m_hwnd) Draw(CLIB_IS_DOWN);
    m_state = 1;
    if (m_variable) *m_variable = 1;
  } else {
    if (m_hwnd) Draw(CLIB_IS_UP);
    m_state = 0;
    if (m_variable) *m_variable = 0;
  }
}

int C_ICONBUTTON::Input() {
  if (m_mode == 2 && m_variable) *m_variable = m_state;
  return 1;
}

void C_ICONBUTTON::Update() {
  if (m_mode == 2 && m_variable) {
    // On also writes the variable back in reduced form: a variable holding 5 becomes 1 after this
    // call.
    m_state = *m_variable;
    On(m_state);
  }
}

// Paints the whole button at once, outside any paint message, in the state passed in. It does not
// read m_state, so On may draw before it stores the new value.
void C_ICONBUTTON::Draw(unsigned int state) {
  if (!m_hwnd) return;
  // A checkerboard that lets every other pixel of the bitmap through.
  static const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP checker = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH pattern = CreatePatternBrush(checker);
  HDC dc = GetDC(m_hwnd);
  // The brush and its bitmap already exist at this point, so the early way out has to delete them
  // too.
  if (!dc) {
    DeleteObject(pattern);
    DeleteObject(checker);
    return;
  }
  RECT rc{};
  GetClientRect(m_hwnd, &rc);
  // A monochrome bitmap takes the context's text and background colours when it is copied, so they
  // are set before the blit.
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // A switched-on toggle or choice gets a white face to stand out from the others; a plain button
  // that is pressed keeps the button face colour.
  if (state == CLIB_IS_DOWN && (m_mode == 2 || m_mode == 3)) {
    BackColor(dc, GetSysColor(COLOR_WINDOW));
    Fill(dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  } else {
    BackColor(dc, GetSysColor(COLOR_BTNFACE));
    Fill(dc, GetSysColorBrush(COLOR_BTNFACE));
  }
  HGDIOBJ oldBrush = SelectObject(dc, pattern);
  if (m_bitmap) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ oldBitmap = SelectObject(mem, m_bitmap);
    // With the same mapping mode in both contexts, the logical width and height given to BitBlt
    // mean the same on either side.
    SetMapMode(mem, GetMapMode(dc));
    BITMAP bm{};
    GetObjectA(m_bitmap, sizeof bm, &bm);
    POINT size{bm.bmWidth, bm.bmHeight};
    DPtoLP(dc, &size, 1);
    POINT origin{0, 0};
    DPtoLP(mem, &origin, 1);
    // Centres the bitmap: a client width of 40 and a bitmap of 16 give x = 12. A bitmap of 24 in a
    // width of 16 gives -4, so it is cut equally on both sides.
    int x = (rc.right - rc.left - size.x) / 2, y = (rc.bottom - rc.top - size.y) / 2;
    BitBlt(dc, x, y, size.x, size.y, mem, origin.x, origin.y, state == CLIB_IS_DISABLED ? 0x00CA0746u : SRCCOPY);
    // A bitmap can be selected into only one context at a time, and this handle may be shared with
    // copies of the button, so it is taken out before the context goes.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
  }
  Frame(dc, state);
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
  // The pattern brush must leave the context before it is deleted below.
  SelectObject(dc, oldBrush);
  ReleaseDC(m_hwnd, dc);
  DeleteObject(pattern);
  DeleteObject(checker);
}

void C_ICONBUTTON::DrawItem(DRAWITEMSTRUCT* record) {
  if (!record || record->CtlID != m_id) return;
  switch (record->itemState) {
    case ODS_SELECTED:
      // Modes 2 and 3 draw nothing while pressed; their picture changes when the click reaches On.
      if (m_mode == 1) Draw(CLIB_IS_DOWN);
      break;
    case ODS_GRAYED:
    case ODS_DISABLED: Draw(CLIB_IS_DISABLED); break;
    default: Draw(m_mode != 1 && m_state ? CLIB_IS_DOWN : CLIB_IS_UP); break;
  }
}

void C_ICONBUTTON::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (!IsMine(msg, wParam, m_id)) return;
  // Must come before m_state is read, or the click would toggle the state of whichever child was
  // loaded last.
  LoadMCI(window);
  unsigned int code = HIWORD(wParam);
  switch (code) {
    case BN_CLICKED:
      if (m_mode == 2) {
        On(m_state ? 0 : 1);
      } else if (m_mode == 3) {
        // Select comes back through On for the buttons listed in the group's window, so m_state is
        // up to date before SaveMCI stores it.
        if (m_group) m_group->Select(m_value);
      } else {
        Draw(CLIB_IS_DOWN);
        // The owner hands the release back to this button, which then draws
        // itself up again.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(m_id, BN_UNHILITE), reinterpret_cast<LPARAM>(m_hwnd));
      }
      break;
    case BN_HILITE:
      if (m_mode == 1) Draw(CLIB_IS_DOWN);
      break;
    case BN_UNHILITE:
      if (m_mode == 1) Draw(CLIB_IS_UP);
      break;
  }
  // The state is stored before the event, so a handler that loads another child cannot lose it.
  // The nested BN_UNHILITE call also passes here but raises no event.
  SaveMCI(window);
  if (code == BN_CLICKED) EventProc(Self(this), CLIB_EV_CLICKED);
}

// ---- C_RADIOBUTTON -----------------------------------------------------------

void C_RADIOBUTTON::Const(void* owner, C_GROUP* group, int id, int value, char* caption) {
  Regist(owner, id, CLIB_CK_RADIOBUTTON);
  InitInstances(0);
  m_group = group;
  m_value = value;
  m_caption = caption;
}

void C_RADIOBUTTON::Init(HWND dialog) { m_hwnd = GetDlgItem(dialog, int(m_id)); }

HWND C_RADIOBUTTON::CreateIn(HWND parent, int x, int y, int w, int h) {
  // BS_RADIOBUTTON does not check itself when clicked; the mark changes only through On, normally
  // called by the group.
  m_hwnd = MakeButton(parent, int(m_id), BS_RADIOBUTTON, m_caption, x, y, w, h);
  return m_hwnd;
}

HWND C_RADIOBUTTON::Create(int x, int y, int w, int h) {
  return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h);
}

HWND C_RADIOBUTTON::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_RADIOBUTTON::On(int on) { Message(BM_SETCHECK, on == 1 ? BST_CHECKED : BST_UNCHECKED, 0); }

int C_RADIOBUTTON::Checked() { return Message(BM_GETCHECK, 0, 0) ? 1 : 0; }

void C_RADIOBUTTON::Checked(int on) {
  // Asking for the state the button already has does nothing, so the group raises no event. Any
  // non-zero value counts as checked here.
  if ((on ? 1 : 0) == Checked() || !m_group) return;
  m_group->Select(on ? m_value : 0);
}

void C_RADIOBUTTON::Modify(char* text) {
  if (m_hwnd) SetWindowTextA(m_hwnd, text ? text : "");
}

void C_RADIOBUTTON::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (!IsMine(msg, wParam, m_id)) return;
  LoadMCI(window);
  unsigned int code = HIWORD(wParam);
  if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return;
  // The group raises its changed event inside Select, so that event comes before this button's own
  // click or double-click event.
  if (m_group) m_group->Select(m_value);
  EventProc(Self(this), code == BN_CLICKED ? CLIB_EV_CLICKED : CLIB_EV_DBLCLK);
}

// ---- C_CHECKBOX ----------------------------------------------------------------

void C_CHECKBOX::Const(void* owner, int id, int* variable, char* caption) {
  Regist(owner, id, CLIB_CK_CHECKBOX);
  InitInstances(0);
  m_variable = variable;
  m_caption = caption;
  // The constructor for a short variable sets this to 1 after calling Const; setting it earlier
  // would be undone here.
  m_short = 0;
}

void C_CHECKBOX::Init(HWND dialog) { m_hwnd = GetDlgItem(dialog, int(m_id)); }

HWND C_CHECKBOX::CreateIn(HWND parent, int x, int y, int w, int h) {
  // BS_CHECKBOX leaves the mark alone on a click, which is why DefCntrProc inverts it. An
  // automatic style would flip it twice.
  m_hwnd = MakeButton(parent, int(m_id), BS_CHECKBOX, m_caption, x, y, w, h);
  return m_hwnd;
}

HWND C_CHECKBOX::Create(int x, int y, int w, int h) {
  return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h);
}

HWND C_CHECKBOX::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_CHECKBOX::On(int on) { Message(BM_SETCHECK, on == 1 ? BST_CHECKED : BST_UNCHECKED, 0); }

int C_CHECKBOX::Checked() { return Message(BM_GETCHECK, 0, 0) ? 1 : 0; }

void C_CHECKBOX::Modify(char* text) {
  if (m_hwnd) SetWindowTextA(m_hwnd, text ? text : "");
}

void C_CHECKBOX::Update() {
  if (!m_variable) return;
  // The variable is read at its real width, since reading an int through a pointer to a short
  // would mix in the bytes behind it. As On checks only for 1, a variable of 2 shows as unchecked.
  On(m_short ? int(*reinterpret_cast<short*>(m_variable)) : *m_variable);
}

int C_CHECKBOX::Input() {
  if (!m_variable) return 1;
  // Writing an int here would overwrite the two bytes that follow a short.
  if (m_short)
    *reinterpret_cast<short*>(m_variable) = short(Checked());
  else
    *m_variable = Checked();
  return 1;
}

void C_CHECKBOX::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (!IsMine(msg, wParam, m_id)) return;
  LoadMCI(window);
  switch (HIWORD(wParam)) {
    case BN_CLICKED:
      Invert();
      // The variable is updated before the event, so the handler already sees the new value.
      Input();
      EventProc(Self(this), CLIB_EV_CLICKED);
      break;
    case BN_DOUBLECLICKED: EventProc(Self(this), CLIB_EV_DBLCLK); break;
  }
}

// ---- C_GROUP -------------------------------------------------------------------

void C_GROUP::Const(void* owner, int id, char* caption) {
  Regist(owner, id, CLIB_CK_GROUP);
  InitInstances(1);
  m_caption = caption;
  // The constructors fill in the variable pointer before calling Const, so the starting value can
  // be read here. It is stored directly rather than through Select: no button is switched and no
  // event is raised.
  if (m_variable)
    m_value = *m_variable;
  else if (m_shortVariable)
    m_value = *m_shortVariable;
  else
    m_value = 0;
}

void C_GROUP::Init(HWND dialog) {
  if (m_id) m_hwnd = GetDlgItem(dialog, int(m_id));
}

HWND C_GROUP::CreateIn(HWND parent, int x, int y, int w, int h) {
  // A group with id 0 has no box on screen; it only holds the value and ties its buttons together.
  if (!m_id) return nullptr;
  m_hwnd = MakeButton(parent, int(m_id), BS_GROUPBOX, m_caption, x, y, w, h);
  return m_hwnd;
}

HWND C_GROUP::Create(int x, int y, int w, int h) { return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h); }

HWND C_GROUP::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  // The child gets a record even when the group has no box, since the chosen value has to be kept
  // per child either way. It starts with the value the group holds now.
  AddInstance(child, h, &m_value, 1);
  return h;
}

void C_GROUP::LoadMCI(HWND child) {
  if (CLIB_InstanceRecord* r = FindInstance(child)) {
    m_hwnd = r->window;
    m_value = r->words[0];
  }
}

void C_GROUP::SaveMCI(HWND child) {
  if (CLIB_InstanceRecord* r = FindInstance(child)) r->words[0] = m_value;
}

void C_GROUP::CloseMCI(HWND child) { RemoveInstance(child); }

// Resets the choice to 0 and raises the changed event through Select, unlike Const, which keeps
// the variable's value.
void C_GROUP::Init() {
  if (m_variable) *m_variable = 0;
  if (m_shortVariable) *m_shortVariable = 0;
  Select(0);
}

void C_GROUP::Update() {
  if (m_variable) Select(*m_variable);
  if (m_shortVariable) Select(*m_shortVariable);
}

int C_GROUP::Input() {
  if (m_variable) *m_variable = m_value;
  if (m_shortVariable) *m_shortVariable = short(m_value);
  return 1;
}

void C_GROUP::Select(int value) {
  // The value and the variables are set before any button is switched, so handlers see the new
  // choice. With a short variable only the low 16 bits arrive there: 70000 is stored as 4464,
  // while m_value keeps 70000.
  m_value = value;
  if (m_variable) *m_variable = value;
  if (m_shortVariable) *m_shortVariable = short(value);
  if (m_window) {
    LIST* list = m_window->Control();
    for (LINK* l = list->m_first; l && l != list->m_last; l = l->Next()) {
      auto* item = static_cast<CLIB_ControlItem*>(l->Get());
      if (!item || !item->control) continue;
      // The registered kind is what makes the static_cast valid, so a control must be registered
      // under the kind of its real class.
      if (item->kind == CLIB_CK_ICONBUTTON) {
        auto* b = static_cast<C_ICONBUTTON*>(item->control);
        // With buttons of values 1, 2 and 3, Select(2) calls On with 0, 1 and 0. A value that no
        // button has turns them all off, and buttons sharing a value come on together.
        if (b->Group() == this) b->On(b->GId() == value ? 1 : 0);
      } else if (item->kind == CLIB_CK_RADIOBUTTON) {
        auto* b = static_cast<C_RADIOBUTTON*>(item->control);
        if (b->Group() == this) b->On(b->GId() == value ? 1 : 0);
      }
    }
  }
  // Raised even when the value did not change, so a handler that calls Select on the same group
  // needs its own condition to stop.
  EventProc(Self(this), CLIB_EV_CHANGED);
}
