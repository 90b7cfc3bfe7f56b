#include "core/classlib/window.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "core/classlib/app.h"
#include "core/classlib/control.h"
#include "core/classlib/dispatch.h"
#include "core/classlib/menu.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

const CLIB_MessageEvent CLIB_MessageTable[39] = {
    {WM_MOUSEMOVE, 19},
    {WM_NCMOUSEMOVE, 26},
    {WM_KEYDOWN, 43},
    {WM_KEYUP, 44},
    {WM_CHAR, 45},
    {WM_RBUTTONDOWN, 10},
    {WM_MBUTTONDOWN, 12},
    {WM_LBUTTONDOWN, 11},
    {WM_RBUTTONUP, 13},
    {WM_MBUTTONUP, 15},
    {WM_LBUTTONUP, 14},
    {WM_RBUTTONDBLCLK, 23},
    {WM_MBUTTONDBLCLK, 25},
    {WM_LBUTTONDBLCLK, 24},
    {CLIB_WM_USER20, 20},
    {CLIB_WM_USER22, 22},
    {CLIB_WM_USER21, 21},
    {WM_NCRBUTTONDOWN, 27},
    {WM_NCMBUTTONDOWN, 29},
    {WM_NCLBUTTONDOWN, 28},
    {WM_NCRBUTTONUP, 30},
    {WM_NCMBUTTONUP, 32},
    {WM_NCLBUTTONUP, 31},
    {WM_NCRBUTTONDBLCLK, 36},
    {WM_NCMBUTTONDBLCLK, 38},
    {WM_NCLBUTTONDBLCLK, 37},
    {WM_CREATE, 1},
    {WM_INITDIALOG, 1},
    {WM_CLOSE, 2},
    {WM_PAINT, 3},
    {WM_MOVE, 6},
    {WM_SIZE, 7},
    {WM_SETFOCUS, 4},
    {WM_KILLFOCUS, 5},
    {CLIB_WM_MAIL, 46},
    {CLIB_WM_USER48, 48},
    {WM_DROPFILES, 50},
    {WM_MOUSEWHEEL, 51},
    {0, 0},
};

uint32_t CLIB_EventOf(uint32_t msg) {
  for (const CLIB_MessageEvent* p = CLIB_MessageTable; p->message != 0; ++p)
    if (p->message == msg) return p->code;
  return 0;
}

int CLIB_EventItem::Call(unsigned int number, unsigned int c, long param) const {
  if (narrow) {
    return handler.small ? handler.small(static_cast<unsigned short>(number), static_cast<unsigned short>(c), param)
                         : 1;
  }
  return handler.wide ? handler.wide(number, c, param) : 1;
}

// ---- Owner lists ------------------------------------------------------------

namespace {

using RegistryMap = std::unordered_map<const void*, std::shared_ptr<CLIB_OwnerLists>>;

// Made on first use, by whichever static initialiser binds or constructs
// first; dropped when the library is unloaded. Owners destroyed after that
// find no registry and leave it alone.
RegistryMap* registry = nullptr;
struct RegistryTeardown {
  ~RegistryTeardown() {
    delete registry;
    registry = nullptr;
  }
} registryTeardown;

RegistryMap& Registry() {
  if (!registry) registry = new RegistryMap();
  return *registry;
}

}  // namespace

std::shared_ptr<CLIB_OwnerLists> CLIB_ListsFor(const void* owner) {
  auto& slot = Registry()[owner];
  if (!slot) slot = std::make_shared<CLIB_OwnerLists>();
  return slot;
}

void CLIB_ForgetLists(const void* owner, const CLIB_OwnerLists* lists) {
  if (!registry) return;
  auto& r = *registry;
  auto it = r.find(owner);
  if (it != r.end() && (!lists || it->second.get() == lists)) r.erase(it);
}

// ---- C_WNDCLASS ---------------------------------------------------------------

namespace {
// Stands for the white stock brush until the registration: never a handle.
const HBRUSH kStockWhite = reinterpret_cast<HBRUSH>(~uintptr_t(0));
}  // namespace

C_WNDCLASS::C_WNDCLASS() { Const(); }

C_WNDCLASS::C_WNDCLASS(WNDPROC proc, const char* className) {
  Const();
  m_wc.lpfnWndProc = proc;
  m_wc.lpszClassName = className;
}

void C_WNDCLASS::Const() {
  std::memset(&m_wc, 0, sizeof m_wc);
  m_wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // The icon, the cursor and the stock white background are looked up when
  // the class is registered (the registration sets them): a class made at
  // start and registered later, or never, costs the program's start no
  // lookup, and no stock object is made for it.
  m_wc.hbrBackground = kStockWhite;
  m_iconName = nullptr;
  m_cursorName = nullptr;
}

void C_WNDCLASS::Icon(const char* name) {
  if (!m_wc.hInstance) m_iconName = name;
}

void C_WNDCLASS::Cursor(const char* name) {
  m_cursorName = name;
  if (!name) m_wc.hCursor = nullptr;
}

int C_WNDCLASS::Regist() {
  if (App.PrevInstance()) return 1;
  m_wc.hIcon = m_iconName ? LoadIconA(m_wc.hInstance, m_iconName) : LoadIconA(nullptr, IDI_APPLICATION);
  if (m_cursorName) {
    HCURSOR c = LoadCursorA(nullptr, m_cursorName);
    if (!c) c = LoadCursorA(m_wc.hInstance, m_cursorName);
    m_wc.hCursor = c;
  } else {
    m_wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  }
  if (m_wc.hbrBackground == kStockWhite) m_wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassA(&m_wc);
  return 1;
}

// ---- C_WINDOW -------------------------------------------------------------------

char CLIB_TitleBuffer[101];

namespace {
HDC PaintDc = nullptr;
HWND PaintWindow = nullptr;
}  // namespace

C_WINDOW::C_WINDOW() : m_left(CW_USEDEFAULT), m_top(CW_USEDEFAULT), m_width(CW_USEDEFAULT), m_height(CW_USEDEFAULT) {}

C_WINDOW::C_WINDOW(const C_WINDOW& o)
    : m_class(o.m_class),
      m_crtFlag(o.m_crtFlag),
      m_winNo(o.m_winNo),
      m_type(o.m_type),
      m_hwnd(o.m_hwnd),
      m_title(o.m_title),
      m_style(o.m_style),
      m_left(o.m_left),
      m_top(o.m_top),
      m_width(o.m_width),
      m_height(o.m_height),
      m_clientW(o.m_clientW),
      m_clientH(o.m_clientH),
      m_wordMail(o.m_wordMail),
      m_longMail(o.m_longMail),
      m_parent(o.m_parent),
      m_parameter(o.m_parameter),
      m_menu(o.m_menu),
      m_lists((o.Lists(), o.m_lists)) {}

C_WINDOW& C_WINDOW::operator=(const C_WINDOW& o) {
  if (this == &o) return *this;
  Lists();
  o.Lists();
  std::shared_ptr<CLIB_OwnerLists> mine = m_lists;
  m_class = o.m_class;
  m_crtFlag = o.m_crtFlag;
  m_winNo = o.m_winNo;
  m_type = o.m_type;
  m_hwnd = o.m_hwnd;
  m_title = o.m_title;
  m_style = o.m_style;
  m_left = o.m_left;
  m_top = o.m_top;
  m_width = o.m_width;
  m_height = o.m_height;
  m_clientW = o.m_clientW;
  m_clientH = o.m_clientH;
  m_wordMail = o.m_wordMail;
  m_longMail = o.m_longMail;
  m_parent = o.m_parent;
  m_parameter = o.m_parameter;
  m_menu = o.m_menu;
  m_lists = o.m_lists;
  // Later bindings on this object go where its lists now are.
  if (mine != m_lists) {
    CLIB_ForgetLists(this, mine.get());
    Registry()[this] = m_lists;
  }
  return *this;
}

C_WINDOW::~C_WINDOW() {
  if (App.Window() == this) App.Window(nullptr);
  CLIB_ForgetLists(this, m_lists.get());
}

void C_WINDOW::Init(unsigned int type, unsigned int number) {
  m_crtFlag = 0;
  m_type = type;
  m_hwnd = nullptr;
  m_title = nullptr;
  m_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  m_parameter = nullptr;
  m_winNo = number;
}

template <class F>
void C_WINDOW::EachControl(F f) {
  for (LINK* l = Lists().control.m_first; l && l != Lists().control.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_ControlItem*>(l->Get());
    if (item && item->control) f(*item);
  }
}

template <class F>
void C_WINDOW::EachTool(F f) {
  for (LINK* l = Lists().tool.m_first; l && l != Lists().tool.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_ControlItem*>(l->Get());
    if (item && item->control) f(*item);
  }
}

void C_WINDOW::Menu(C_MENU* menu) {
  m_menu = menu;
  App.Menu(menu);
}

void C_WINDOW::GetSize() {
  int ox = 0, oy = 0;
  if (m_type == CLIB_MDIWINDOW) {
    RECT rc;
    if (App.HClient() && GetWindowRect(App.HClient(), &rc)) {
      ox = rc.left;
      oy = rc.top;
    }
  }
  RECT rc;
  if (!m_hwnd || !GetWindowRect(m_hwnd, &rc)) {
    m_left = m_top = m_width = m_height = 0;
    m_clientW = m_clientH = 0;
    return;
  }
  m_left = rc.left - ox;
  m_top = rc.top - oy;
  m_width = rc.right - rc.left + 1;
  m_height = rc.bottom - rc.top + 1;
  if (m_type == CLIB_MDICLIENT) {
    m_clientW = m_width;
    m_clientH = m_height;
    return;
  }
  RECT cr;
  if (GetClientRect(m_hwnd, &cr)) {
    m_clientW = cr.right - cr.left;
    m_clientH = cr.bottom - cr.top;
  } else {
    m_clientW = m_clientH = 0;
  }
}

void C_WINDOW::Move(int x, int y, int w, int h) {
  if (m_hwnd) MoveWindow(m_hwnd, x, y, w, h, m_crtFlag ? TRUE : FALSE);
  m_left = x;
  m_top = y;
  m_width = w;
  m_height = h;
}

void C_WINDOW::Center() {
  C_WINDOW* ref = m_parent;
  if (!ref && App.Hwnd()) ref = App.Window();
  if (!ref) {
    CenterScreen();
    return;
  }
  // The windows' real rectangles where they exist: the recorded fields may
  // still hold a creation default such as CW_USEDEFAULT.
  int64_t rl = ref->m_left, rt = ref->m_top, rw = ref->m_width, rh = ref->m_height;
  RECT r;
  if (ref->m_hwnd && GetWindowRect(ref->m_hwnd, &r))
    rl = r.left, rt = r.top, rw = r.right - r.left, rh = r.bottom - r.top;
  if (m_hwnd && GetWindowRect(m_hwnd, &r)) m_width = r.right - r.left, m_height = r.bottom - r.top;
  int x = static_cast<int>(rl + (rw - m_width) / 2);
  int y = static_cast<int>(rt + (rh - m_height) / 2);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  int sw = Display.Width(), sh = Display.Height();
  if (x + m_width > sw) x = sw - m_width;
  if (y + m_height > sh) y = sh - m_height;
  if (m_hwnd) Move(x, y, m_width, m_height);
  m_left = x;
  m_top = y;
}

void C_WINDOW::CenterScreen() {
  int x = (Display.Width() - m_width) / 2;
  int y = (Display.Height() - m_height) / 2;
  if (m_hwnd) Move(x, y, m_width, m_height);
  m_left = x;
  m_top = y;
}

void C_WINDOW::Show() {
  if (m_hwnd) ::ShowWindow(m_hwnd, App.CmdShow());
}

void C_WINDOW::ShowIcon() {
  if (m_hwnd) ::ShowWindow(m_hwnd, SW_SHOWMINNOACTIVE);
}

void C_WINDOW::Update() {
  EachControl([](CLIB_ControlItem& i) { i.control->Update(); });
}

int C_WINDOW::Input() {
  for (LINK* l = Lists().control.m_first; l && l != Lists().control.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_ControlItem*>(l->Get());
    if (item && item->control && item->control->Input() == 0) return 0;
  }
  return 1;
}

void C_WINDOW::SetFocus() {
  if (m_hwnd) ::SetFocus(m_hwnd);
}

void C_WINDOW::Init() {
  EachControl([](CLIB_ControlItem& i) { i.control->Init(); });
}

int C_WINDOW::Error() {
  for (LINK* l = Lists().control.m_first; l && l != Lists().control.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_ControlItem*>(l->Get());
    if (item && item->control && item->control->Error() == 0) return 0;
  }
  return 1;
}

char* C_WINDOW::Title() {
  if (!m_hwnd) return m_title;
  CLIB_TitleBuffer[0] = '\0';
  SendMessageA(m_hwnd, WM_GETTEXT, sizeof CLIB_TitleBuffer, reinterpret_cast<LPARAM>(CLIB_TitleBuffer));
  CLIB_TitleBuffer[sizeof CLIB_TitleBuffer - 1] = '\0';
  return CLIB_TitleBuffer;
}

void C_WINDOW::Title(char* title) {
  m_title = title;
  if (m_hwnd) SendMessageA(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title ? title : ""));
}

void C_WINDOW::Enabled(int on) {
  if (m_hwnd) EnableWindow(m_hwnd, on ? TRUE : FALSE);
}

int C_WINDOW::Enabled() { return m_hwnd && IsWindowEnabled(m_hwnd) ? 1 : 0; }

void C_WINDOW::Visible(int on) {
  if (!m_hwnd) return;
  if (on == 1) {
    ::ShowWindow(m_hwnd, SW_SHOWNORMAL);
  } else if (GetFocus() != m_hwnd) {
    ::ShowWindow(m_hwnd, SW_HIDE);
  }
}

int C_WINDOW::Visible() { return m_hwnd && IsWindowVisible(m_hwnd) ? 1 : 0; }

HDC C_WINDOW::BeginPaint() {
  if (!m_hwnd) return nullptr;
  PaintDc = GetDC(m_hwnd);
  PaintWindow = m_hwnd;
  return PaintDc;
}

void C_WINDOW::EndPaint() {
  if (PaintDc) ReleaseDC(PaintWindow, PaintDc);
  PaintDc = nullptr;
  PaintWindow = nullptr;
}

void C_WINDOW::Paint() {
  if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

void C_WINDOW::ShowWindow() {
  if (m_hwnd) ::ShowWindow(m_hwnd, SW_SHOWNORMAL);
}

void C_WINDOW::ShowMaximized() {
  if (m_hwnd) ::ShowWindow(m_hwnd, SW_SHOWMAXIMIZED);
}

void C_WINDOW::TopMost() {
  if (m_hwnd) SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int C_WINDOW::IsIconic() { return m_hwnd && ::IsIconic(m_hwnd) ? 1 : 0; }
int C_WINDOW::IsZoomed() { return m_hwnd && ::IsZoomed(m_hwnd) ? 1 : 0; }
int C_WINDOW::BaseUnitX() { return LOWORD(GetDialogBaseUnits()); }
int C_WINDOW::BaseUnitY() { return HIWORD(GetDialogBaseUnits()); }

int C_WINDOW::ScreenX(int x) {
  POINT p{x, 0};
  if (m_hwnd) ClientToScreen(m_hwnd, &p);
  return p.x;
}

int C_WINDOW::ScreenY(int y) {
  POINT p{0, y};
  if (m_hwnd) ClientToScreen(m_hwnd, &p);
  return p.y;
}

int C_WINDOW::CursorX() {
  POINT p{0, 0};
  GetCursorPos(&p);
  if (m_hwnd) ScreenToClient(m_hwnd, &p);
  return p.x;
}

int C_WINDOW::CursorY() {
  POINT p{0, 0};
  GetCursorPos(&p);
  if (m_hwnd) ScreenToClient(m_hwnd, &p);
  return p.y;
}

void C_WINDOW::Activate() {
  if (m_hwnd) SetActiveWindow(m_hwnd);
}

void C_WINDOW::Placement(int flags, int show, int left, int top, int right, int bottom) {
  if (!m_hwnd) return;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  wp.flags = UINT(flags);
  wp.showCmd = UINT(show);
  wp.ptMinPosition = POINT{-1, -1};
  wp.ptMaxPosition = POINT{-4, -4};
  wp.rcNormalPosition = RECT{left, top, right, bottom};
  SetWindowPlacement(m_hwnd, &wp);
}

void C_WINDOW::Placement(int* flags, int* show, int* left, int* top, int* right, int* bottom) {
  if (!m_hwnd) return;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(m_hwnd, &wp)) return;
  if (flags) *flags = int(wp.flags);
  if (show) *show = int(wp.showCmd);
  if (left) *left = wp.rcNormalPosition.left;
  if (top) *top = wp.rcNormalPosition.top;
  if (right) *right = wp.rcNormalPosition.right;
  if (bottom) *bottom = wp.rcNormalPosition.bottom;
}

int C_WINDOW::EventProc(unsigned int number, unsigned int code, long param) {
  LIST& events = Lists().event;
  for (LINK* l = events.m_first; l && l != events.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_EventItem*>(l->Get());
    if (item && item->code == code) return item->Call(number, code, param);
  }
  return 1;
}

void C_WINDOW::ControlProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  if (CLIB_RouteToControls(Lists(), hwnd, msg, wParam, lParam)) return;
  EachControl([&](CLIB_ControlItem& i) { i.control->DefCntrProc(hwnd, msg, wParam, lParam); });
}

void C_WINDOW::ToolProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  EachTool([&](CLIB_ControlItem& i) { i.control->DefCntrProc(hwnd, msg, wParam, lParam); });
}

void C_WINDOW::ControlInit(HWND dialog) {
  EachControl([&](CLIB_ControlItem& i) { i.control->Init(dialog); });
  EachTool([&](CLIB_ControlItem& i) { i.control->Init(dialog); });
}

void C_WINDOW::ControlInit2(HWND dialog) {
  auto last = [](LIST& list) -> C_CONTROL* {
    if (list.Count() == 0) return nullptr;
    auto* item = static_cast<CLIB_ControlItem*>(list.Get(list.Count() - 1));
    return item ? item->control : nullptr;
  };
  if (C_CONTROL* c = last(Lists().control)) c->Init(dialog);
  if (C_CONTROL* c = last(Lists().tool)) c->Init(dialog);
}

void C_WINDOW::ControlTerm() {
  for (LIST* list : {&Lists().control, &Lists().tool}) {
    for (int i = 0; i < list->Count();) {
      auto* item = static_cast<CLIB_ControlItem*>(list->Get(i));
      C_CONTROL* c = item ? item->control : nullptr;
      if (!c) {
        ++i;
        continue;
      }
      c->Term();
      if (c->NewFlag()) {
        CLIB_ControlItem copy = *item;
        list->Del(&copy);
        delete c;
      } else {
        ++i;
      }
    }
  }
}

void C_WINDOW::ControlCreateMCI(HWND child) {
  EachControl([&](CLIB_ControlItem& i) { i.control->CreateMCI(child); });
}
void C_WINDOW::ControlCloseMCI(HWND child) {
  EachControl([&](CLIB_ControlItem& i) { i.control->CloseMCI(child); });
}
void C_WINDOW::ControlLoadMCI(HWND child) {
  EachControl([&](CLIB_ControlItem& i) { i.control->LoadMCI(child); });
}
void C_WINDOW::ControlSaveMCI(HWND child) {
  EachControl([&](CLIB_ControlItem& i) { i.control->SaveMCI(child); });
}

void C_WINDOW::ControlMeasureItem(long record) {
  auto* r = reinterpret_cast<MEASUREITEMSTRUCT*>(record);
  EachControl([&](CLIB_ControlItem& i) { i.control->MeasureItem(r); });
}

void C_WINDOW::ControlDrawItem(long record) {
  auto* r = reinterpret_cast<DRAWITEMSTRUCT*>(record);
  EachControl([&](CLIB_ControlItem& i) { i.control->DrawItem(r); });
}

void C_WINDOW::ControlPaint() {
  EachControl([](CLIB_ControlItem& i) {
    if (i.kind == CLIB_CK_FRAME && i.control->Id() == 0) i.control->Paint();
  });
  EachTool([](CLIB_ControlItem& i) { i.control->Paint(); });
}

void C_WINDOW::ControlVisible(int tab, int page) {
  auto apply = [&](CLIB_ControlItem& i) {
    C_CONTROL* c = i.control;
    if (c->TabId() < 0) return;
    if (tab != -1 && c->TabId() != tab) return;
    c->Visible(c->TabItem() == page ? 1 : 0);
  };
  EachControl(apply);
  EachTool(apply);
}

HBRUSH C_WINDOW::ColorProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  for (LINK* l = Lists().control.m_first; l && l != Lists().control.m_last; l = l->Next()) {
    auto* item = static_cast<CLIB_ControlItem*>(l->Get());
    if (!item || !item->control || item->kind != CLIB_CK_TEXT) continue;
    if (HBRUSH b = item->control->CntrColorProc(hwnd, msg, wParam, lParam)) return b;
  }
  return nullptr;
}

void C_WINDOW::SendMail(int w, long l, C_WINDOW* to) {
  C_WINDOW* target = to ? to : m_parent;
  if (!target || !target->m_hwnd) return;
  SendMessageA(target->m_hwnd, CLIB_WM_MAIL, WPARAM(unsigned(w)), LPARAM(l));
}

void C_WINDOW::SendMail(int w, C_WINDOW* to) { SendMail(w, 0L, to); }
void C_WINDOW::SendMail(long l, C_WINDOW* to) { SendMail(0, l, to); }

int C_WINDOW::Message(const char* text, int button, const char* caption, unsigned int type) {
  if (!m_hwnd) return 0;
  if (button == 2) type |= MB_DEFBUTTON2;
  if (button == 3) type |= MB_DEFBUTTON3;
  if (!caption) caption = ::Message.Title() ? ::Message.Title() : "";
  return MessageBoxA(m_hwnd, text ? text : "", caption, type);
}

int C_WINDOW::QuestionYNC(const char* t, int b, const char* c) { return Message(t, b, c, ::Message.Status() | 0x23); }
int C_WINDOW::QuestionYN(const char* t, int b, const char* c) { return Message(t, b, c, ::Message.Status() | 0x24); }
int C_WINDOW::QuestionOC(const char* t, int b, const char* c) { return Message(t, b, c, ::Message.Status() | 0x21); }
int C_WINDOW::StopOC(const char* t, int b, const char* c) { return Message(t, b, c, ::Message.Status() | 0x11); }
int C_WINDOW::ExclamationOC(const char* t, int b, const char* c) { return Message(t, b, c, ::Message.Status() | 0x31); }
int C_WINDOW::InformationOC(const char* t, int b, const char* c) { return Message(t, b, c, ::Message.Status() | 0x41); }
int C_WINDOW::QuestionO(const char* t, const char* c) { return Message(t, 1, c, ::Message.Status() | 0x20); }
int C_WINDOW::StopO(const char* t, const char* c) { return Message(t, 1, c, ::Message.Status() | 0x10); }
int C_WINDOW::ExclamationO(const char* t, const char* c) { return Message(t, 1, c, ::Message.Status() | 0x30); }
int C_WINDOW::InformationO(const char* t, const char* c) { return Message(t, 1, c, ::Message.Status() | 0x40); }

int C_WINDOW::ValueError(const char* value, const char* text) {
  std::string s;
  if (value) s += value;
  if (text) s += text;
  return ExclamationO(s.c_str(), nullptr);
}

int C_WINDOW::InvalidText(const char* value) { return ValueError(value, ::Message.InvalidText()); }
int C_WINDOW::MemoryFull() { return StopO(::Message.MemoryFull(), nullptr); }
int C_WINDOW::CntrMemoryFull() { return StopO(::Message.MemoryFull(), nullptr); }

// ---- The hooks through which the memory-full report reaches windows ------

namespace {

void CloseWindowObject(C_WINDOW* w) {
  if (w) w->Close();
}
HWND HandleOf(C_WINDOW* w) { return w ? w->Hwnd() : nullptr; }

struct InstallHooks {
  InstallHooks() { CLIB_Window = CLIB_WindowHooks{CloseWindowObject, HandleOf}; }
} installHooks;

}  // namespace

// ---- The shared paint slot, for the controls that paint through it ---------

void CLIB_SetPaintSlot(HDC dc, HWND window) {
  PaintDc = dc;
  PaintWindow = dc ? window : nullptr;
}
HDC CLIB_PaintSlot() { return PaintDc; }
HWND CLIB_PaintSlotWindow() { return PaintWindow; }
