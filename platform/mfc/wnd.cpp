// Windows as objects: the framework's window procedure, the handle map,
// message cracking into the virtual handlers, command targets and the state
// objects of update handlers.
#include <map>
#include <set>

#include "platform/mfc/afxwin.h"
#include "platform/user/controls.h"

// PreCreateWindow puts this name in when the caller gives no class, so AfxRegisterWndClass must
// run before a window is made from it.
const char* const kAfxWndClass = "TekumaAfxWnd";

namespace {

// Constructed on first use, so a CWnd built during static initialisation finds it ready.
std::map<HWND, CWnd*>& Map() {
  static std::map<HWND, CWnd*> m;
  return m;
}
// Objects alive: a handler may delete its own object (a frame that closes).
std::set<const CWnd*>& Live() {
  static std::set<const CWnd*> s;
  return s;
}
// The object whose window is being made: bound to the handle by its first message.
thread_local CWnd* g_creating = nullptr;

}  // namespace

// Parks an object for AfxWndProc, which binds it to the next unmapped handle whose message arrives
// on this thread.
void AfxHookWindowCreate(CWnd* wnd) { g_creating = wnd; }

void AfxRegisterWndClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  // Without CS_DBLCLKS a window of this class gets no double-click messages, and OnLButtonDblClk
  // would not run.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = AfxWndProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kAfxWndClass;
  RegisterClassA(&wc);
  done = true;
}

// ---- Command targets ---------------------------------------------------

void CCmdTarget::OnCommandRange(UINT first, UINT last, std::function<void(UINT)> fn) {
  // The empty update slot makes OnCmdMsg pass this entry over for update queries, so one id can
  // have a command entry and a separate update entry.
  m_entries.push_back({first, last, std::move(fn), nullptr});
}

void CCmdTarget::OnUpdateRange(UINT first, UINT last, std::function<void(CCmdUI*)> fn) {
  m_entries.push_back({first, last, nullptr, std::move(fn)});
}

// Both ends of a range count, and the first entry that fits wins: with 100 to 199 registered
// before 150 to 150, command 150 runs the handler of the wide range.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra) {
  for (const Entry& e : m_entries) {
    if (id < e.first || id > e.last) continue;
    if (code == CN_COMMAND && e.cmd) {
      // For a command, a non-null extra only asks whether a handler exists: the answer is TRUE but
      // nothing runs. DoUpdate relies on this.
      if (!extra) e.cmd(id);
      return TRUE;
    }
    if (code == CN_UPDATE_COMMAND_UI && e.update) {
      if (extra) e.update(static_cast<CCmdUI*>(extra));
      return TRUE;
    }
  }
  return FALSE;
}

void CCmdUI::Enable(BOOL on) {
  // Set even without a menu, so that DoUpdate can tell that the enabled state was decided.
  m_bEnableChanged = true;
  if (m_hMenu) EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int check) {
  if (m_hMenu) CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const char* text) {
  if (m_hMenu) {
    // ModifyMenuA replaces all the flags of the item, so its grey and check state is read first
    // and passed back with the new text.
    UINT state = GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED | MF_DISABLED);
    ModifyMenuA(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  }
}

// Asks the target's update handler first. If there is none, the item is enabled exactly when a
// command handler exists for its id.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  m_bEnableChanged = false;
  if (!target) return FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
  if (!handled && disableIfNoHandler && !m_bEnableChanged) {
    // Only the address matters: non-null turns the command into a question, so updating a menu
    // does not execute its items.
    int probe = 0;
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, &probe));
  }
  return handled;
}

// ---- Device contexts ----------------------------------------------------

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = BeginPaint(m_hWnd, &m_ps); }
// EndPaint needs the same m_ps that BeginPaint filled, so the object must live as long as the
// painting.
CPaintDC::~CPaintDC() { EndPaint(m_hWnd, &m_ps); }
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = GetDC(m_hWnd); }
CClientDC::~CClientDC() { ReleaseDC(m_hWnd, m_hDC); }

// ---- Windows ------------------------------------------------------------

CWnd::CWnd() { Live().insert(this); }

CWnd::~CWnd() {
  // Leaves the live set first, so an AfxWndProc call still on the stack for this object sees that
  // it is gone.
  Live().erase(this);
  if (m_hWnd) {
    // The object goes before its window: the window lives on without it.
    Map().erase(m_hWnd);
    // The handle is unmapped and cleared before the window is destroyed. The messages sent during
    // destruction then find no entry for this half-destroyed object.
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    ::DestroyWindow(h);
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  auto it = Map().find(hwnd);
  return it == Map().end() ? nullptr : it->second;
}

// An override may change cs before the window is made; FALSE makes CreateEx stop without a window.
BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    AfxRegisterWndClass();
    cs.lpszClass = kAfxWndClass;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, CCreateContext* context) {
  CREATESTRUCTA cs{};
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = title;
  cs.style = static_cast<LONG>(style);
  cs.x = rect.left;
  cs.y = rect.top;
  // CW_USEDEFAULT in left stands for the whole size, as subtracting from it would give a
  // meaningless width. Otherwise left 10 and right 110 give a width of 100.
  cs.cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  cs.cy = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  // For a child window the menu argument carries the control id; other windows get a real menu.
  cs.hMenu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)) : MenuForCreate();
  cs.lpCreateParams = context;
  if (!PreCreateWindow(cs)) return FALSE;
  // The window procedure runs inside CreateWindowExA, so the object must be parked before the
  // call. If no message claimed it, the earlier value returns and this object cannot be bound to
  // an unrelated window.
  CWnd* outer = g_creating;
  g_creating = this;
  HWND h = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                           cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  if (g_creating == this) g_creating = outer;
  return h != nullptr;
}

BOOL CWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
  return CreateEx(0, className, title, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// A subclassed window falls back to its former procedure, which keeps the control's own behaviour.
LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (m_pfnSuper) return CallWindowProcA(m_pfnSuper, m_hWnd, msg, wp, lp);
  return DefWindowProcA(m_hWnd, msg, wp, lp);
}

// Refuses a null handle, an object that already has a window and a window that already has an
// object, which keeps the map one to one.
BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
  WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  if (!old) return FALSE;
  // Keeping AfxWndProc as the former procedure would send default handling back into WindowProc
  // without end.
  m_pfnSuper = old == AfxWndProc ? nullptr : old;
  m_hWnd = hwnd;
  // The map entry comes before the switch of procedure, so the first message through AfxWndProc
  // finds its object.
  Map()[hwnd] = this;
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
  return TRUE;
}

// The search starts at the parent, so a frame does not find itself; windows without an object are
// stepped over.
CFrameWnd* CWnd::GetParentFrame() const {
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    CWnd* w = FromHandlePermanent(h);
    if (w && w->IsFrameWnd()) return static_cast<CFrameWnd*>(w);
  }
  return nullptr;
}

void CWnd::DragAcceptFiles(BOOL accept) {
  m_acceptsFiles = accept;
  ::DragAcceptFiles(m_hWnd, accept);
}

// The answer goes back as the result of WM_CREATE, where -1 makes the creation fail.
int CWnd::OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
// A button click has a zero high word and is routed, as is an accelerator, whose lp is zero. An
// edit control's change notice has both set, so it is declined and WindowProc gives it to
// DefWindowProc.
BOOL CWnd::OnCommand(WPARAM wp, LPARAM lp) {
  // A control's notification goes back to the control first (reflection is
  // not needed here); a command goes through the routing.
  if (lp != 0 && HIWORD(wp) != 0) return FALSE;
  return OnCmdMsg(LOWORD(wp), CN_COMMAND, nullptr);
}
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnQueryEndSession() { return TRUE; }
void CWnd::OnDropFiles(HANDLE) { Default(); }
void CWnd::OnInitMenuPopup(HMENU, UINT, BOOL) { Default(); }

// Replays the message held in m_current, not the arguments of the handler: an override that passes
// changed values to the base does not change the default handling.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The coordinates are signed, since a captured mouse can be left of or above the window: lp
  // 0x0014FFFB gives x -5 and y 20.
  auto pt = [lp] { return CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); };
  UINT flags = static_cast<UINT>(wp);
  switch (msg) {
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lp));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_SIZE: OnSize(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;
    case WM_MOVE: OnMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: {
      CDC dc(reinterpret_cast<HDC>(wp));
      return OnEraseBkgnd(&dc);
    }
    case WM_COMMAND:
      if (OnCommand(wp, lp)) return 0;
      return DefWindowProc(msg, wp, lp);
    case WM_NOTIFY: {
      LRESULT r = 0;
      if (OnNotify(wp, lp, &r)) return r;
      return DefWindowProc(msg, wp, lp);
    }
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wp)); return 0;
    // The other window may have no object here, so the handler must accept null.
    case WM_SETFOCUS: OnSetFocus(FromHandlePermanent(reinterpret_cast<HWND>(wp))); return 0;
    case WM_KILLFOCUS: OnKillFocus(FromHandlePermanent(reinterpret_cast<HWND>(wp))); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, pt()); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, pt()); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, pt()); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, pt()); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, pt()); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, pt()); return 0;
    case WM_MBUTTONUP: OnMButtonUp(flags, pt()); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, pt()); return 0;
    // The high word of wp holds the wheel movement, so only the low word is passed as flags. The
    // point is in screen coordinates, unlike that of the button messages.
    case WM_MOUSEWHEEL: return OnMouseWheel(LOWORD(wp), GET_WHEEL_DELTA_WPARAM(wp), pt());
    case WM_SETCURSOR: return OnSetCursor(FromHandlePermanent(reinterpret_cast<HWND>(wp)), LOWORD(lp), HIWORD(lp));
    case WM_QUERYENDSESSION: return OnQueryEndSession();
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HANDLE>(wp)); return 0;
    case WM_INITMENUPOPUP: OnInitMenuPopup(reinterpret_cast<HMENU>(wp), LOWORD(lp), HIWORD(lp)); return 0;
    case WM_DRAWITEM: {
      // A framework child draws its own items.
      const DRAWITEMSTRUCT* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      LRESULT r = 0;
      if (di && di->hwndItem && di->hwndItem != m_hWnd)
        if (CWnd* child = FromHandlePermanent(di->hwndItem))
          if (child->OnChildNotify(msg, wp, lp, &r)) return r;
      return DefWindowProc(msg, wp, lp);
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
      // A framework child may choose its own colours.
      HWND from = reinterpret_cast<HWND>(lp);
      LRESULT r = 0;
      if (from && from != m_hWnd)
        if (CWnd* child = FromHandlePermanent(from))
          if (child->OnChildNotify(msg, wp, lp, &r)) return r;
      return DefWindowProc(msg, wp, lp);
    }
    default: return DefWindowProc(msg, wp, lp);
  }
}

LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  // The first message arrives before CreateWindowExA returns. Binding here gives OnCreate a valid
  // m_hWnd.
  if (!w && g_creating) {
    w = g_creating;
    // Cleared before dispatch, so windows made by this object's handlers are not bound to it as
    // well.
    g_creating = nullptr;
    w->m_hWnd = hwnd;
    Map()[hwnd] = w;
  }
  if (!w) return DefWindowProcA(hwnd, msg, wp, lp);
  // Messages nest: a button handler that resizes its window receives WM_SIZE inside. Restoring the
  // saved message lets a later Default in the outer handler replay the button message.
  MSG saved = w->m_current;
  w->m_current = MSG{hwnd, msg, wp, lp, 0, {0, 0}};
  LRESULT r = w->WindowProc(msg, wp, lp);
  // Until this test w may dangle, so it is only compared as a pointer and not dereferenced.
  if (!Live().count(w)) return r;  // deleted by its own handler
  // This is the last message of a window, so the binding ends after its handler has run. With
  // m_hWnd null, a delete in PostNcDestroy does not destroy the window again; w is not touched
  // after that call.
  if (msg == WM_NCDESTROY) {
    Map().erase(hwnd);
    w->m_hWnd = nullptr;
    w->PostNcDestroy();  // may delete w
    return r;
  }
  w->m_current = saved;
  return r;
}
