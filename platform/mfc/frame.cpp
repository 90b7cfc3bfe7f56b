// Frames: loading with a menu, the view pane, command routing through the
// active view and document, menu update handlers, the layout of control
// bars; the MDI frame with its client, and child frames inside it.
#include <algorithm>

#include "platform/mfc/afxext.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/mdi.h"
#include "platform/user/remote.h"

// ---- Frames -------------------------------------------------------------

CFrameWnd::~CFrameWnd() {
  // Bars can outlive the frame; without this ~CControlBar would call RemoveControlBar on a frame
  // that is gone.
  for (CControlBar* b : m_bars) b->m_pDockSite = nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  CWinApp* app = AfxGetApp();
  HINSTANCE inst = app ? app->m_hInstance : nullptr;
  if (!m_hMenuDefault) m_hMenuDefault = LoadMenuA(inst, MAKEINTRESOURCEA(resourceId));
  if (m_strTitle.empty()) {
    char title[256] = {};
    if (LoadStringA(inst, resourceId, title, sizeof title) > 0)
      m_strTitle = title;
    else if (app)
      m_strTitle = app->m_pszAppName;
  }
  RECT r{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  // The two title bits belong to the library, not to Windows: they are kept here for
  // OnUpdateFrameTitle and masked out of the style the window is created with.
  m_frameStyle = style & static_cast<DWORD>(FWS_ADDTOTITLE | FWS_PREFIXTITLE);
  if (!CreateEx(0, nullptr, m_strTitle.c_str(), style & ~static_cast<DWORD>(FWS_ADDTOTITLE | FWS_PREFIXTITLE), r,
                parent, 0, context)) {
    // Windows destroys a menu together with the window it is attached to; a frame that has no
    // window has to free the menu here.
    if (m_hMenuDefault && !m_hWnd) {
      DestroyMenu(m_hMenuDefault);
      m_hMenuDefault = nullptr;
    }
    return FALSE;
  }
  return TRUE;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  // Only a child frame's caption follows its document here; a top-level
  // frame keeps the caption its owner gives it.
  if (!IsChildFrame() || !(m_frameStyle & FWS_ADDTOTITLE)) return;
  CDocument* doc = GetActiveDocument();
  UpdateFrameTitleForDocument(addToTitle && doc ? doc->GetTitle().c_str() : nullptr);
}

// Appends the window number only when it is above 0; UpdateFrameCounts stores -1 for a lone frame.
// For a document a.txt and number 2 a child frame reads a.txt:2, while another frame puts its own
// title and a dash before that.
void CFrameWnd::UpdateFrameTitleForDocument(const char* documentName) {
  if (!m_hWnd) return;
  std::string text = m_strTitle;
  if (documentName) {
    std::string doc = documentName;
    if (m_nWindow > 0) doc += ":" + std::to_string(m_nWindow);
    text = IsChildFrame() ? doc : m_strTitle + " - " + doc;
  }
  SetWindowText(text.c_str());
}

int CFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (Default() == -1) return -1;
  // A top-level frame can be found by the program's other processes (a
  // second start hands its file to the first).
  if (!IsChildFrame() && !(GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD)) remote::Publish(m_hWnd);
  // For a child frame this reading has the wrong type; the pointer is not followed until the next
  // test has replaced it.
  CCreateContext* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
  if (IsChildFrame() && cs && cs->lpCreateParams)  // an MDI child: the context rides in MDICREATESTRUCT
    context = reinterpret_cast<CCreateContext*>(static_cast<MDICREATESTRUCTA*>(cs->lpCreateParams)->lParam);
  // A context without a view class is no error: the frame is made empty. Returning -1 makes the
  // window creation fail.
  if (context && context->m_pNewViewClass && !CreateView(context)) return -1;
  return 0;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CCmdTarget* made = context->m_pNewViewClass->CreateObject();
  CView* view = dynamic_cast<CView*>(made);
  if (!view) {
    delete made;
    return nullptr;
  }
  // Set before the window exists, so messages during creation already find the document; the view
  // enters the document's list later, in its OnCreate.
  view->m_pDocument = context->m_pCurrentDoc;
  RECT r;
  GetClientRect(&r);
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, id, context)) {
    if (!view->m_hWnd) delete view;  // no window: nothing will delete it
    return nullptr;
  }
  if (!m_pViewActive) m_pViewActive = view;
  return view;
}

CView* CFrameWnd::GetActiveView() const { return m_pViewActive; }

void CFrameWnd::SetActiveView(CView* view) {
  CView* old = m_pViewActive;
  if (old == view) return;
  // Stored before the two calls, so a handler that asks for the active view gets the new one.
  m_pViewActive = view;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* v = GetActiveView();
  return v ? v->GetDocument() : nullptr;
}

// The order is the active view with its document and template, then the frame, then the
// application. A child frame leaves the application out, because CMDIFrameWnd::OnCmdMsg tries the
// child first and reaches the application itself at the end.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra) {
  if (CView* v = m_pViewActive)
    if (v->OnCmdMsg(id, code, extra)) return TRUE;
  if (CCmdTarget::OnCmdMsg(id, code, extra)) return TRUE;
  if (!IsChildFrame())
    if (CWinApp* app = AfxGetApp())
      if (app->OnCmdMsg(id, code, extra)) return TRUE;
  return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wp, LPARAM lp) { return CWnd::OnCommand(wp, lp); }

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu) {
  if (sysMenu || !popup) return;
  int n = GetMenuItemCount(popup);
  for (int i = 0; i < n; ++i) {
    UINT id = GetMenuItemID(popup, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separator or sub-menu
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_hMenu = popup;
    ui.DoUpdate(this, m_bAutoMenuEnable);
  }
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // The main window: every document may refuse, then all close.
    if (!app->SaveAllModified()) return;
    // Reached only after every document agreed, so one Cancel leaves all of them open.
    app->CloseAllDocuments(FALSE);
    if (!m_hWnd) return;
    DestroyWindow();
    return;
  }
  if (CDocument* doc = GetActiveDocument()) {
    if (!doc->CanCloseFrame(this)) return;
    // The last frame of its document closes the document (and so the frame).
    int frames = 0;
    for (CView* v : doc->Views())
      if (v->GetParentFrame() && v->GetParentFrame() != this) ++frames;
    if (frames == 0) {
      // Destroys this frame by way of its views, and a destroyed frame deletes itself; hence the
      // return at once, without touching a member.
      doc->OnCloseDocument();
      return;
    }
  }
  DestroyWindow();
}

LRESULT CFrameWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MENUSELECT) {
    const UINT flags = HIWORD(wp);
    const bool closed = flags == 0xFFFF && lp == 0;
    // For a popup entry the low word is an index, not a command id, and a closed menu has no item
    // at all; these cases send 0, as a separator does.
    const UINT id = closed || (flags & (MF_POPUP | MF_SEPARATOR)) ? 0 : LOWORD(wp);
    ::SendMessageA(m_hWnd, WM_SETMESSAGESTRING, id, 0);
    return 0;
  }
  return CWnd::WindowProc(msg, wp, lp);
}

// The object deletes itself once its window is gone, so frames must come from new, and no pointer
// to one may be used after its window is destroyed. The main frame also ends the message loop.
void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  delete this;
}

// Only the main frame asks about unsaved documents; other frames agree at once, so the user is not
// asked twice.
BOOL CFrameWnd::OnQueryEndSession() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pMainWnd == this ? app->SaveAllModified() : TRUE;
}

void CFrameWnd::OnSize(UINT type, int, int) {
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end()) m_bars.push_back(bar);
  bar->m_pDockSite = this;
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

namespace {
// An explicit dock bar id is taken as it is. For any other value the first permitted side counts,
// in the order top, bottom, left, right: with left and right allowed the answer is left.
UINT SideOf(UINT side, DWORD allowed) {
  switch (side) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: break;
  }
  for (UINT s : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
    if (allowed & s) return s;
  return CBRS_ALIGN_TOP;
}
}  // namespace

namespace {
// The window rectangle of a bar in screen coordinates.
RECT ScreenRect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r;
}
}  // namespace

void CFrameWnd::DockControlBar(CControlBar* bar, UINT side, const RECT* rect) {
  if (!bar) return;
  AddControlBar(bar);
  DWORD allowed = bar->m_dwDockStyle ? bar->m_dwDockStyle : CBRS_ALIGN_ANY;
  UINT s = SideOf(side, allowed & (m_dockAlign ? m_dockAlign : CBRS_ALIGN_ANY));
  // Back from floating: the bar's parent is the frame again.
  if (bar->m_pFloatFrame) {
    CWnd* f = bar->m_pFloatFrame;
    bar->m_pFloatFrame = nullptr;
    // The bar's window moves back to this frame before the floating one is destroyed; as a child
    // of that window it would be destroyed with it.
    if (bar->m_hWnd) ::SetParent(bar->m_hWnd, m_hWnd);
    f->DestroyWindow();
    delete f;
  }
  // A rectangle whose middle lies inside a line already docked at that side
  // puts the bar in that line (after its bars); otherwise the bar opens a
  // line. The middle, not the edge: a line is as thick as its thickest bar,
  // and a wider bar's saved place starts outside a line of narrower ones.
  int line = 0;
  if (rect) {
    for (CControlBar* b : m_bars) {
      if (b == bar || b->IsFloating() || b->m_dockSide != s || !b->IsBarVisible()) continue;
      RECT w = ScreenRect(b->m_hWnd);
      bool across = s == CBRS_ALIGN_TOP || s == CBRS_ALIGN_BOTTOM;
      // A rectangle from 30 to 56 has its middle at 43 and joins a line covering 28 to 54. The far
      // edge is excluded: a middle at 54 is outside that line.
      LONG at = across ? rect->top + (rect->bottom - rect->top) / 2 : rect->left + (rect->right - rect->left) / 2;
      LONG lo = across ? w.top : w.left, hi = across ? w.bottom : w.right;
      if (at >= lo && at < hi) {
        line = b->m_dockLine;
        break;
      }
    }
  }
  // 0 means no line was found and is also what a floating bar carries, so m_nextLine must start
  // above 0.
  if (line == 0) line = m_nextLine++;
  // Later in the list means later in its line.
  m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
  m_bars.push_back(bar);
  bar->m_dockLine = line;
  bar->m_dockSide = s;
  bar->m_dwStyle = (bar->m_dwStyle & ~static_cast<DWORD>(CBRS_ALIGN_ANY)) | s;
  // The first layout turns and places a visible bar, so it already has its new orientation when
  // the message below arrives.
  RecalcLayout();
  // The bar may change its shape for its new side; the layout follows.
  if (bar->m_hWnd) {
    ::SendMessageA(bar->m_hWnd, WM_CHILDACTIVATE, 0, 0);
    RecalcLayout();
  }
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style) {
  if (!bar || !bar->m_hWnd) return;
  AddControlBar(bar);
  // The floating frame is shown only if the bar was: floating a hidden bar keeps it hidden.
  bool shown = bar->IsBarVisible() != FALSE;
  bar->m_dockSide = 0;
  bar->m_dockLine = 0;
  bar->m_floatPoint = point;
  bar->m_dwStyle = (bar->m_dwStyle & ~static_cast<DWORD>(CBRS_ALIGN_ANY)) | (style & CBRS_ALIGN_ANY);
  CFloatFrame* f = static_cast<CFloatFrame*>(bar->m_pFloatFrame);
  if (!f) {
    f = new CFloatFrame(bar);
    char title[256] = {};
    ::GetWindowTextA(bar->m_hWnd, title, sizeof title);
    RECT r{point.x, point.y, point.x + 10, point.y + 10};
    if (!f->CreateEx(WS_EX_TOOLWINDOW, nullptr, title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, r, this,
                     0)) {
      delete f;
      return;
    }
    bar->m_pFloatFrame = f;
    ::SetParent(bar->m_hWnd, f->m_hWnd);
  }
  ::SetWindowPos(f->m_hWnd, nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  f->FitBar();
  ::ShowWindow(f->m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
  RecalcLayout();
  ::SendMessageA(bar->m_hWnd, WM_CHILDACTIVATE, 0, 0);
  // Fitted again, since the bar may have changed its shape on the message just sent.
  f->FitBar();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar || !bar->m_hWnd) return;
  ::ShowWindow(bar->m_hWnd, show ? SW_SHOWNA : SW_HIDE);
  if (bar->m_pFloatFrame && bar->m_pFloatFrame->m_hWnd) {
    static_cast<CFloatFrame*>(bar->m_pFloatFrame)->FitBar();
    ::ShowWindow(bar->m_pFloatFrame->m_hWnd, show ? SW_SHOWNA : SW_HIDE);
  }
  // A hidden bar keeps its line number, so when shown again it returns to its place; meanwhile the
  // layout skips it.
  RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  RECT r;
  GetClientRect(&r);
  // Lines in the order they were made; each takes the thickness of its
  // thickest bar, its bars placed one after another along it.
  std::vector<int> lines;
  for (CControlBar* b : m_bars)
    if (!b->IsFloating() && std::find(lines.begin(), lines.end(), b->m_dockLine) == lines.end())
      lines.push_back(b->m_dockLine);
  for (int line : lines) {
    std::vector<std::pair<CControlBar*, CSize>> in;
    UINT side = 0;
    for (CControlBar* b : m_bars) {
      if (b->m_dockLine != line || b->IsFloating() || !b->IsBarVisible()) continue;
      side = b->m_dockSide;
      bool horizontal = side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_BOTTOM;
      // Set before the size is asked for, because a bar's size may depend on its orientation.
      b->SetOrientation(horizontal);
      in.push_back({b, b->CalcFixedLayout(FALSE, horizontal)});
    }
    if (in.empty()) continue;
    bool across = side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_BOTTOM;
    LONG thick = 0;
    for (auto& e : in) thick = std::max<LONG>(thick, across ? e.second.cy : e.second.cx);
    LONG pos = across ? r.left : r.top;
    LONG end = across ? r.right : r.bottom;
    for (auto& e : in) {
      // A bar is cut at the end of its line: with 100 units left, a bar 150 long gets 100 and the
      // next one 0.
      LONG len = std::min<LONG>(std::max<LONG>(0, end - pos), across ? e.second.cx : e.second.cy);
      HWND h = e.first->m_hWnd;
      switch (side) {
        case CBRS_ALIGN_TOP: ::MoveWindow(h, pos, r.top, len, e.second.cy, TRUE); break;
        case CBRS_ALIGN_BOTTOM: ::MoveWindow(h, pos, r.bottom - e.second.cy, len, e.second.cy, TRUE); break;
        case CBRS_ALIGN_LEFT: ::MoveWindow(h, r.left, pos, e.second.cx, len, TRUE); break;
        default: ::MoveWindow(h, r.right - e.second.cx, pos, e.second.cx, len, TRUE); break;
      }
      pos += len;
    }
    switch (side) {
      // The limits keep the rectangle from turning inside out: 20 units of height and a line of 26
      // leave height 0, not -6.
      case CBRS_ALIGN_TOP: r.top = std::min<LONG>(r.bottom, r.top + thick); break;
      case CBRS_ALIGN_BOTTOM: r.bottom = std::max<LONG>(r.top, r.bottom - thick); break;
      case CBRS_ALIGN_LEFT: r.left = std::min<LONG>(r.right, r.left + thick); break;
      default: r.right = std::max<LONG>(r.left, r.right - thick); break;
    }
  }
  m_inner = r;
  // CMDIFrameWnd::OnCreate gives its client window this id, so the client is fitted here like a
  // view.
  if (HWND pane = GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::MoveWindow(pane, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// ---- MDI frame ----------------------------------------------------------

int CMDIFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  HMENU menu = GetMenu();
  // Unless set earlier, the last popup of the menu bar becomes the window menu, where the client
  // lists its children.
  if (!m_hWindowMenu && menu) {
    int n = GetMenuItemCount(menu);
    if (n > 0) m_hWindowMenu = GetSubMenu(menu, n - 1);
  }
  // 0xFF00 is the id of the first child window; Windows counts up from there, so command ids must
  // stay below it.
  CLIENTCREATESTRUCT ccs{m_hWindowMenu, 0xFF00};
  RECT r;
  GetClientRect(&r);
  m_hWndMDIClient = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_PANE_FIRST)), nullptr, &ccs);
  return m_hWndMDIClient ? 0 : -1;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  return DefFrameProcA(m_hWnd, m_hWndMDIClient, msg, wp, lp);
}

// Null without a client, without an active child, and when the active window is not a
// CMDIChildWnd; only without a client is *maximised left unwritten.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximised) const {
  if (!m_hWndMDIClient) return nullptr;
  BOOL max = FALSE;
  HWND h = reinterpret_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max)));
  if (maximised) *maximised = max;
  return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(h));
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* c = MDIGetActive();
  return c ? static_cast<CFrameWnd*>(c) : this;
}

CView* CMDIFrameWnd::GetActiveView() const {
  CMDIChildWnd* c = MDIGetActive();
  return c ? c->GetActiveView() : m_pViewActive;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra) {
  if (CMDIChildWnd* c = MDIGetActive())
    if (c->OnCmdMsg(id, code, extra)) return TRUE;
  return CFrameWnd::OnCmdMsg(id, code, extra);
}

void CMDIFrameWnd::RecalcLayout(BOOL notify) { CFrameWnd::RecalcLayout(notify); }

// ---- MDI child ----------------------------------------------------------

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    AfxRegisterWndClass();
    cs.lpszClass = kAfxWndClass;
  }
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT, DWORD style, CWnd* parent, CCreateContext* context) {
  m_mdiFrame = dynamic_cast<CMDIFrameWnd*>(parent);
  if (!m_mdiFrame) {
    if (CWinApp* app = AfxGetApp()) m_mdiFrame = dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd);
  }
  if (!m_mdiFrame || !m_mdiFrame->m_hWndMDIClient) return FALSE;
  CWinApp* app = AfxGetApp();
  if (m_strTitle.empty() && app) m_strTitle = app->m_pszAppName;
  CREATESTRUCTA cs{};
  m_frameStyle = style & static_cast<DWORD>(FWS_ADDTOTITLE | FWS_PREFIXTITLE);
  cs.style = static_cast<LONG>(style & ~static_cast<DWORD>(FWS_ADDTOTITLE | FWS_PREFIXTITLE)) | WS_CHILD;
  cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
  if (!PreCreateWindow(cs)) return FALSE;
  MDICREATESTRUCTA mcs{};
  mcs.szClass = cs.lpszClass;
  mcs.szTitle = m_strTitle.c_str();
  mcs.x = cs.x;
  mcs.y = cs.y;
  mcs.cx = cs.cx;
  mcs.cy = cs.cy;
  mcs.style = static_cast<DWORD>(cs.style) & ~static_cast<DWORD>(WS_CHILD);
  // CFrameWnd::OnCreate takes the context out of here. The message is sent, not posted, so the
  // caller's context on the stack outlives its use.
  mcs.lParam = reinterpret_cast<LPARAM>(context);
  // The MDI client makes the window, not this object, so the hook is what ties the two together.
  // It is cleared afterwards so that no later window picks this object up.
  AfxHookWindowCreate(this);
  HWND h = reinterpret_cast<HWND>(
      ::SendMessageA(m_mdiFrame->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  AfxHookWindowCreate(nullptr);
  return h != nullptr;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) { return DefMDIChildProcA(m_hWnd, msg, wp, lp); }

void CMDIChildWnd::OnSize(UINT type, int cx, int cy) {
  Default();  // the child's own handling (maximised state) first
  CFrameWnd::OnSize(type, cx, cy);
}

void CMDIChildWnd::MDIActivate() {
  if (m_mdiFrame && m_mdiFrame->m_hWndMDIClient)
    ::SendMessageA(m_mdiFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// An MDI child is destroyed through its client, which drops it from the window menu and activates
// another child.
void CMDIChildWnd::MDIDestroy() {
  if (m_mdiFrame && m_mdiFrame->m_hWndMDIClient)
    ::SendMessageA(m_mdiFrame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// ---- Control bars -------------------------------------------------------

CControlBar::~CControlBar() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  if (m_pFloatFrame) {
    CWnd* f = m_pFloatFrame;
    // Both objects forget each other before the deletion, so the floating frame cannot reach back
    // into a bar that is being destroyed.
    m_pFloatFrame = nullptr;
    static_cast<CFloatFrame*>(f)->m_bar = nullptr;
    if (m_hWnd) ::SetParent(m_hWnd, nullptr);
    delete f;
  }
}

BOOL CControlBar::IsBarVisible() const {
  // Reads the bar's own style bit, not IsWindowVisible: a bar in a frame that is not yet shown
  // counts as visible and gets its room in the layout.
  return m_hWnd && (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE) ? TRUE : FALSE;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL) { return m_sizeDefault; }

BOOL CControlBar::CreateBar(CFrameWnd* parent, DWORD style, UINT id, const char* title) {
  if (!parent) return FALSE;
  RECT r{0, 0, m_sizeDefault.cx, m_sizeDefault.cy};
  m_dwStyle = style;
  // Only WS_VISIBLE passes from the bar style to the window; the other bits stay in m_dwStyle,
  // since as window style bits they would mean something else.
  if (!CreateEx(0, nullptr, title, WS_CHILD | WS_CLIPSIBLINGS | (style & WS_VISIBLE), r, parent, id)) return FALSE;
  parent->AddControlBar(this);
  return TRUE;
}
