// Frames: loading with a menu, the view pane, command routing through the
// active view and document, menu update handlers, the layout of control
// bars; the MDI frame with its client, and child frames inside it.
#include <algorithm>

#include "platform/mfc/afxwin.h"
#include "platform/user/mdi.h"
#include "platform/user/remote.h"

// ---- Frames -------------------------------------------------------------

CFrameWnd::~CFrameWnd() {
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
  if (!CreateEx(0, nullptr, m_strTitle.c_str(), style & ~static_cast<DWORD>(FWS_ADDTOTITLE | FWS_PREFIXTITLE), r,
                parent, 0, context)) {
    if (m_hMenuDefault && !m_hWnd) {
      DestroyMenu(m_hMenuDefault);
      m_hMenuDefault = nullptr;
    }
    return FALSE;
  }
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (Default() == -1) return -1;
  // A top-level frame can be found by the program's other processes (a
  // second start hands its file to the first).
  if (!IsChildFrame() && !(GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD)) remote::Publish(m_hWnd);
  CCreateContext* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
  if (IsChildFrame() && cs && cs->lpCreateParams)  // an MDI child: the context rides in MDICREATESTRUCT
    context = reinterpret_cast<CCreateContext*>(static_cast<MDICREATESTRUCTA*>(cs->lpCreateParams)->lParam);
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
  m_pViewActive = view;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* v = GetActiveView();
  return v ? v->GetDocument() : nullptr;
}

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
      doc->OnCloseDocument();
      return;
    }
  }
  DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  delete this;
}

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

void CFrameWnd::DockControlBar(CControlBar* bar, UINT side, const RECT*) {
  if (!bar) return;
  AddControlBar(bar);
  DWORD allowed = bar->m_dwDockStyle ? bar->m_dwDockStyle : CBRS_ALIGN_ANY;
  bar->m_dockSide = SideOf(side, allowed & (m_dockAlign ? m_dockAlign : CBRS_ALIGN_ANY));
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD) {
  if (!bar) return;
  AddControlBar(bar);
  bar->m_dockSide = 0;
  bar->m_floatPoint = point;
  POINT p = point;
  ScreenToClient(m_hWnd, &p);
  CSize s = bar->CalcFixedLayout(FALSE, TRUE);
  ::SetWindowPos(bar->m_hWnd, HWND_TOP, p.x, p.y, s.cx, s.cy, SWP_NOACTIVATE);
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar || !bar->m_hWnd) return;
  ::ShowWindow(bar->m_hWnd, show ? SW_SHOWNA : SW_HIDE);
  RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  RECT r;
  GetClientRect(&r);
  for (CControlBar* b : m_bars) {
    if (!b->m_hWnd || b->IsFloating() || !b->IsWindowVisible()) continue;
    bool horizontal = b->m_dockSide == CBRS_ALIGN_TOP || b->m_dockSide == CBRS_ALIGN_BOTTOM;
    CSize s = b->CalcFixedLayout(horizontal, horizontal);
    switch (b->m_dockSide) {
      case CBRS_ALIGN_TOP:
        ::MoveWindow(b->m_hWnd, r.left, r.top, r.right - r.left, s.cy, TRUE);
        r.top = std::min<LONG>(r.bottom, r.top + s.cy);
        break;
      case CBRS_ALIGN_BOTTOM:
        r.bottom = std::max<LONG>(r.top, r.bottom - s.cy);
        ::MoveWindow(b->m_hWnd, r.left, r.bottom, r.right - r.left, s.cy, TRUE);
        break;
      case CBRS_ALIGN_LEFT:
        ::MoveWindow(b->m_hWnd, r.left, r.top, s.cx, r.bottom - r.top, TRUE);
        r.left = std::min<LONG>(r.right, r.left + s.cx);
        break;
      default:
        r.right = std::max<LONG>(r.left, r.right - s.cx);
        ::MoveWindow(b->m_hWnd, r.right, r.top, s.cx, r.bottom - r.top, TRUE);
        break;
    }
  }
  m_inner = r;
  if (HWND pane = GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::MoveWindow(pane, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// ---- MDI frame ----------------------------------------------------------

int CMDIFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  HMENU menu = GetMenu();
  if (!m_hWindowMenu && menu) {
    int n = GetMenuItemCount(menu);
    if (n > 0) m_hWindowMenu = GetSubMenu(menu, n - 1);
  }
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
  mcs.lParam = reinterpret_cast<LPARAM>(context);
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

void CMDIChildWnd::MDIDestroy() {
  if (m_mdiFrame && m_mdiFrame->m_hWndMDIClient)
    ::SendMessageA(m_mdiFrame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// ---- Control bars -------------------------------------------------------

CControlBar::~CControlBar() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL) { return m_sizeDefault; }

BOOL CControlBar::CreateBar(CFrameWnd* parent, DWORD style, UINT id, const char* title) {
  if (!parent) return FALSE;
  RECT r{0, 0, m_sizeDefault.cx, m_sizeDefault.cy};
  m_dwStyle = style;
  if (!CreateEx(0, nullptr, title, WS_CHILD | WS_CLIPSIBLINGS | (style & WS_VISIBLE), r, parent, id)) return FALSE;
  parent->AddControlBar(this);
  return TRUE;
}
