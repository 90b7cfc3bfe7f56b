// The main frame: window and creation, the command filter, the host
// messages that make the drawing view, the close and the destruction that
// run the exit query and the shut-down, and the menu reduction.
#include <algorithm>
#include <cstring>

#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/commands/drawcom.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/shell/frames.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/globals.h"
#include "core/shell/menumask.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "platform/base/sjis.h"

UINT APP_WmCreate = 0;

namespace {

// The ids the frame passes on; every other command and every control
// notification is answered as not handled.
const UINT kPassed[] = {131, 132, 602, 603, 604, 605, 606, 607, 608, 610, 903, 911, 1302, 1303};

}  // namespace

bool APP_FrameCommandPassed(UINT id) {
  return std::find(std::begin(kPassed), std::end(kPassed), id) != std::end(kPassed);
}

CMainFrame::CMainFrame() {
  // Update handlers for every id: the menu masking's.
  OnUpdateRange(1, 32768, [](CCmdUI* ui) { APP_UpdateCommandUI(ui, static_cast<int>(ui->m_nID)); });
  for (CControlBar* b : {&m_mainBar, &m_systemBar, &m_layerBar, &m_positionBox, &m_paramBox, &m_coordinateBox,
                         &m_personalBox, &m_statusBar, &m_progressBar})
    b->m_sizeDefault = CSize(220, 24);
}

CControlBar* CMainFrame::Bars(int i) {
  CControlBar* bars[] = {&m_mainBar,  &m_systemBar,     &m_layerBar,   &m_positionBox,
                         &m_paramBox, &m_coordinateBox, &m_personalBox};
  return i >= 0 && i < 7 ? bars[i] : nullptr;
}

const char* CMainFrame::BarName(int i) {
  static const char* names[] = {"main", "system", "layer", "position", "param", "coordinate", "personal"};
  return i >= 0 && i < 7 ? names[i] : "";
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.cx = 220;
  cs.cy = 100;
  cs.style &= ~static_cast<LONG>(WS_MAXIMIZE | WS_SYSMENU | WS_THICKFRAME | FWS_ADDTOTITLE);
  cs.dwExStyle |= WS_EX_TOPMOST;
  return CMDIFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCTA cs) {
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  APP_WmCreate = RegisterWindowMessageA("TKMD_WM_CREATE");
  APP_SetMainFrame(this);
  m_bAutoMenuEnable = FALSE;
  // The bars: each fails the creation when it cannot be made.
  struct Bar {
    CControlBar* bar;
    UINT id;
    const char* title;
    DWORD dock;
  } bars[] = {
      {&m_mainBar, 0xE803, "ﾒｲﾝﾊﾞｰ", CBRS_ALIGN_ANY},
      {&m_coordinateBox, 0xE804, "ｺｰﾃﾞｨﾈｰﾄﾎﾞｯｸｽ", 0},
      {&m_personalBox, 0xE805, "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ", 0},
      {&m_systemBar, 137, "ｼｽﾃﾑﾒﾆｭｰﾊﾞｰ", CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM},
      {&m_layerBar, 141, "図面ﾚｲﾔﾊﾞｰ", CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM},
      {&m_positionBox, 144, "ﾎﾟｼﾞｼｮﾆﾝｸﾞﾎﾞｯｸｽ", 0},
      {&m_paramBox, 145, "ﾊﾟﾗﾒﾀﾎﾞｯｸｽ", 0},
      {&m_statusBar, 0xE807, "", CBRS_ALIGN_BOTTOM},
      {&m_progressBar, 0xE808, "", CBRS_ALIGN_BOTTOM},
  };
  for (const Bar& b : bars) {
    if (!b.bar->CreateBar(this, WS_VISIBLE | CBRS_FLYBY, b.id, b.title)) return -1;
    b.bar->EnableDocking(b.dock);
  }
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_statusBar, AFX_IDW_DOCKBAR_BOTTOM);
  DockControlBar(&m_progressBar, AFX_IDW_DOCKBAR_BOTTOM);
  ShowControlBar(&m_progressBar, FALSE, FALSE);
  // The class library's application and main-window objects get the frame.
  App.Hwnd(m_hWnd);
  if (C_WINDOW* w = APP_LibMainWindow()) w->Hwnd(m_hWnd);
  m_strTitle = "Tekuma Plugin";
  SetTimer(m_hWnd, 99, 100, nullptr);
  return 0;
}

void CMainFrame::OnTimer(UINT_PTR) { Default(); }

namespace {
// A drop is being handled (a message box of it may let the next one in).
bool g_dropBusy = false;
// The last dropped file that was not opened as a project, for the image and
// text imports.
char g_droppedPath[256] = {};
}  // namespace

void CMainFrame::OnDropFiles(HANDLE handle) {
  HDROP drop = static_cast<HDROP>(handle);
  if (g_dropBusy) {
    g_dropBusy = false;
    return;
  }
  g_dropBusy = true;
  UINT n = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    char path[261] = {};
    DragQueryFileA(drop, i, path, sizeof path);
    std::string ext;
    if (const char* dot = sjis::FindLastChar(path, '.'))
      for (const char* p = dot; *p; ++p) ext += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // Projects by their extension, compared in upper case (plug-in readers come with the plug-ins).
    bool project = ext == ".KMD" || ext == ".KMP" || ext == ".KMD2" || ext == ".KMC" || ext == ".KMT";
    if (project && APP_OpenFilePath(path) == 0) continue;
    sjis::CopyBounded(g_droppedPath, sizeof g_droppedPath, path);
    if (EDT_DispatchEditCommand(106) || EDT_DispatchEditCommand(231)) continue;
    std::string text = std::string("ﾄﾞﾛｯﾌﾟされたﾌｧｲﾙは読み込めない形式のﾌｧｲﾙです。\n") + path;
    if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text.c_str(), nullptr);
  }
  DragFinish(drop);
  g_dropBusy = false;
}

void CMainFrame::OnDestroy() {
  ShellControl.Shutdown();
  KillTimer(m_hWnd, 99);
  CMDIFrameWnd::OnDestroy();
  App.Hwnd(nullptr);
  if (C_WINDOW* w = APP_LibMainWindow()) w->Hwnd(nullptr);
  APP_SetMainFrame(nullptr);
  APP_DrawingView = nullptr;
  PostQuitMessage(0);
}

void CMainFrame::OnClose() {
  // 1. One untitled, changed drawing: its close asks first (save, drop or
  // stay); only a cancel keeps the frame open.
  CTkmdDoc* doc = APP_GetViewDocument();
  if (APP_CountDocuments() == 1 && doc && doc->IsProjectModified() && doc->GetPathName().empty()) {
    if (CTkmdView* v = APP_GetView())
      FileWindowList.SetCurWindow(v->m_windowId), FileWindowList.SetCurFile(doc->m_fileId);
    if (APP_ExecBuiltinCommand(105) == 0) return;
  }
  // 2.
  if (ShellControl.QueryExit()) return;
  // 3. Placement under "Settings".
  if (!APP_EmbeddedStart) {
    if (IsIconic(m_hWnd)) ShowWindow(SW_RESTORE);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (GetWindowPlacement(m_hWnd, &wp)) {
      CWinApp* app = AfxGetApp();
      app->WriteProfileInt("Settings", "Length", static_cast<int>(wp.length));
      app->WriteProfileInt("Settings", "Flags", static_cast<int>(wp.flags));
      app->WriteProfileInt("Settings", "ShowCmd", static_cast<int>(wp.showCmd));
      app->WriteProfileInt("Settings", "MinPosX", wp.ptMinPosition.x);
      app->WriteProfileInt("Settings", "MinPosY", wp.ptMinPosition.y);
      app->WriteProfileInt("Settings", "MaxPosX", wp.ptMaxPosition.x);
      app->WriteProfileInt("Settings", "MaxPosY", wp.ptMaxPosition.y);
      app->WriteProfileInt("Settings", "PosLeft", wp.rcNormalPosition.left);
      app->WriteProfileInt("Settings", "PosRight", wp.rcNormalPosition.right);
      app->WriteProfileInt("Settings", "PosTop", wp.rcNormalPosition.top);
      app->WriteProfileInt("Settings", "PosBottom", wp.rcNormalPosition.bottom);
    }
  }
  // 5, 6.
  CMDIFrameWnd::OnClose();
  App.FreeDLL();
}

BOOL CMainFrame::OnQueryEndSession() {
  if (!CMDIFrameWnd::OnQueryEndSession()) return FALSE;
  return ShellControl.QueryExit() == 0;
}

BOOL CMainFrame::OnCommand(WPARAM wp, LPARAM lp) {
  UINT id = static_cast<UINT>(wp);  // notification codes ride in the high word: those never pass
  if (!APP_FrameCommandPassed(id)) return FALSE;
  if (CTkmdView* v = APP_GetView())
    if (v->OnCmdMsg(id, CN_COMMAND, nullptr)) return TRUE;
  if (CMDIFrameWnd::OnCommand(wp, lp)) return TRUE;
  if (lp == 0 && (id & 0xF000) == 0xF000) {
    CMDIFrameWnd::DefWindowProc(WM_COMMAND, wp, lp);
    return TRUE;
  }
  return FALSE;
}

BOOL CMainFrame::OnNotify(WPARAM, LPARAM, LRESULT* result) {
  *result = 1;
  return TRUE;
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kHostCreateView: return OnHostCreateView(wp, lp);
    case kHostNothing: return 0;
    case kHostPlaceView: return OnHostPlaceView(lp);
    case kHostRepaint: return OnHostRepaint();
    case WM_NCLBUTTONDBLCLK: return 0;
    default: return CMDIFrameWnd::WindowProc(msg, wp, lp);
  }
}

LRESULT CMainFrame::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kAppUserMessage) {
    ShellControl.OnUserMessage(static_cast<int>(wp), static_cast<int>(lp));
    return 0;
  }
  return CMDIFrameWnd::DefWindowProc(msg, wp, lp);
}

void CMainFrame::RecalcLayout(BOOL notify) {
  CMDIFrameWnd::RecalcLayout(notify);
  // The active project window keeps a client one pixel high: the frame shows
  // its caption, menu and bars only.
  BOOL maximised = FALSE;
  if (CMDIChildWnd* c = MDIGetActive(&maximised)) {
    if (!maximised) ::SendMessageA(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(c->m_hWnd), 0);
  }
}

LRESULT CMainFrame::OnHostCreateView(WPARAM wp, LPARAM lp) {
  if (GetActiveView() && MDIGetActive() == nullptr) return 0;  // a view of its own already
  if (APP_GetView()) return 0;
  HWND host = reinterpret_cast<HWND>(lp);
  CWinApp* app = AfxGetApp();
  if (!app || app->DocTemplates().empty() || !IsWindow(host)) return 0;
  CDocTemplate* tmpl = app->DocTemplates().front();
  CTkmdDoc* doc = dynamic_cast<CTkmdDoc*>(tmpl->CreateNewDocument());
  if (!doc) return 0;
  CTkmdView* view = new CTkmdView;
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(CTkmdView);
  ctx.m_pCurrentDoc = doc;
  RECT r;
  ::GetClientRect(host, &r);
  CWnd hostWnd;
  hostWnd.m_hWnd = host;
  BOOL made = view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, &hostWnd, 0, &ctx);
  hostWnd.m_hWnd = nullptr;
  if (!made) {
    if (!view->m_hWnd) delete view;
    doc->OnCloseDocument();
    return 0;
  }
  APP_DrawingView = view;
  doc->OnNewDocument();
  view->OnInitialUpdate();
  const char* path = reinterpret_cast<const char*>(wp);
  if (path && *path) APP_OpenFilePath(path);
  // Saved only under a name chosen later.
  if (CAD_FileData* f = FileWindowList.FindFile(doc->m_fileId)) f->SetFileName("");
  doc->SetPathName("");
  return 0;
}

LRESULT CMainFrame::OnHostPlaceView(LPARAM lp) {
  CTkmdView* view = APP_GetView();
  HWND host = reinterpret_cast<HWND>(lp);
  if (!view || !IsWindow(host)) return 0;
  RECT r;
  ::GetClientRect(host, &r);
  SetWindowPos(view->m_hWnd, HWND_TOP, 0, 0, r.right, r.bottom, SWP_SHOWWINDOW);
  view->Invalidate(TRUE);
  return 0;
}

LRESULT CMainFrame::OnHostRepaint() {
  if (CTkmdView* view = APP_GetView()) InvalidateRect(view->m_hWnd, nullptr, TRUE);
  return 0;
}

// ---- Menu reduction ------------------------------------------------------

std::string APP_CutAtParenthesis(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    if (*p == '(' || *p == '\t') break;  // the accelerator part too
    out += *p;
    if (sjis::IsLead(*p) && p[1]) out += *++p;
  }
  return out;
}

int APP_DeleteMenuItem(int menuPos, const char* subMenuText, int occurrence, const char* itemText) {
  CWnd* main = AfxGetMainWnd();
  HMENU bar = main ? main->GetMenu() : nullptr;
  HMENU menu = bar ? GetSubMenu(bar, menuPos) : nullptr;
  if (!menu) return 0;
  auto textAt = [](HMENU m, int i) {
    char buf[40] = {};
    GetMenuStringA(m, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
    return APP_CutAtParenthesis(buf);
  };
  if (subMenuText && *subMenuText) {
    std::string want = APP_CutAtParenthesis(subMenuText);
    HMENU sub = nullptr;
    for (int i = 0; i < GetMenuItemCount(menu) && !sub; ++i)
      if (GetSubMenu(menu, i) && textAt(menu, i) == want) sub = GetSubMenu(menu, i);
    if (!sub) return 0;
    menu = sub;
  }
  std::string want = APP_CutAtParenthesis(itemText ? itemText : "");
  int seen = 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    bool separator = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
    bool match = want.empty() ? separator : (!separator && textAt(menu, i) == want);
    if (!match) continue;
    if (seen++ == occurrence) return DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  }
  return 0;
}

void APP_ReduceMainMenu() {
  // Position of a top-level menu by its text (the positions move as menus go).
  auto pos = [](const char* text) {
    CWnd* main = AfxGetMainWnd();
    HMENU bar = main ? main->GetMenu() : nullptr;
    for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
      char buf[40] = {};
      GetMenuStringA(bar, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
      if (APP_CutAtParenthesis(buf) == text) return i;
    }
    return -1;
  };
  auto del = [](int p, const char* sub, int n, const char* item) { return APP_DeleteMenuItem(p, sub, n, item); };
  for (const char* t : {"新規作成", "開く", "閉じる", "ﾌｧｲﾙ入出力", "削除", "終了"}) del(0, nullptr, 0, t);
  del(0, nullptr, 5, "");
  for (const char* t : {"部品ﾗｲﾌﾞﾗﾘ", "建具部品登録"}) del(0, "登録", 0, t);
  del(2, nullptr, 0, "部品配置");
  del(6, nullptr, 0, "プラス１");
  for (const char* t : {"並べて表示", "重ねて表示"}) del(8, nullptr, 0, t);
  del(0, "登録", 0, "");
  del(8, nullptr, 0, "");
  // Step 9: new and open get a key no keyboard produces.
  APP_SetAccel(101, 0, 1);
  APP_SetAccel(102, 0, 1);
  del(0, "登録", 0, "ｸﾞﾙｰﾌﾟ部品ﾗｲﾌﾞﾗﾘ");
  del(0, nullptr, 0, "ｻｰﾊﾞ上のﾌｧｲﾙを開く");
  del(8, nullptr, 0, "ﾂｰﾙﾊﾞｰ");
  CWnd* main = AfxGetMainWnd();
  HMENU bar = main ? main->GetMenu() : nullptr;
  for (const char* t : {"汎用作図", "建築作図", "編集", "設定", "表示", "ｲﾝﾀｰﾈｯﾄDB", "ﾍﾙﾌﾟ"}) {
    int p = pos(t);
    if (bar && p >= 0) DeleteMenu(bar, static_cast<UINT>(p), MF_BYPOSITION);
  }
  for (const char* t :
       {"上書き保存", "名前を付けて保存", "ｱｰｶｲﾌﾞﾌｧｲﾙ入出力設定", "ｻｰﾊﾞ上へﾌｧｲﾙを保存", "ﾃﾞｰﾀﾁｪｯｸ", "別ﾌﾟﾛｼﾞｪｸﾄ参照",
        "別ﾌﾟﾛｼﾞｪｸﾄ参照解除", "別ﾌﾟﾛｼﾞｪｸﾄ取込", "登録", "建具表・部品表出力", "XML部品出力", "保存図面印刷"})
    del(0, nullptr, 0, t);
  for (int i = 0; i < 5; ++i) del(0, nullptr, 0, "");
  if (main) main->DrawMenuBar();
}
