// The main frame: window and creation, the command filter, the host
// messages that make the drawing view, the close and the destruction that
// run the exit query and the shut-down, and the menu reduction.
#include <algorithm>
#include <cstring>

#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/api/drawcom.h"
#include "core/commands/dtp.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/shell/personal.h"
#include "core/shell/dialogbars.h"
#include "platform/kernel/registry.h"
#include "core/shell/frames.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/shellsvc.h"
#include "core/api/windows.h"
#include "core/database/windowdata.h"
#include "core/io/filedialog.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/globals.h"
#include "core/shell/addons.h"
#include "core/shell/contexthelp.h"
#include "core/shell/inputbox.h"
#include "core/shell/menumask.h"
#include "core/shell/projects.h"
#include "core/shell/pluginbars.h"
#include "core/shell/recent.h"
#include "core/shell/pluginloader.h"
#include "core/shell/shell.h"
#include "core/shell/urldrop.h"
#include "core/shell/viewctl.h"
#include "platform/base/sjis.h"

UINT APP_WmCreate = 0;

namespace {

// The ids the frame passes on; every other command and every control
// notification is answered as not handled.
const UINT kPassed[] = {131, 132, 602, 603, 604, 605, 606, 607, 608, 610, 903, 911, 1302, 1303};
constexpr UINT kPlaceDownloadedPart = 430;
constexpr UINT kHelpCommand = 1004;

}  // namespace

// The items of the running command's shortcut menu and its own keys come
// back as commands of this window too: without them the command could
// offer a menu whose choices never reach it.
bool APP_FrameCommandPassed(UINT id) {
  if (std::find(std::begin(kPassed), std::end(kPassed), id) != std::end(kPassed)) return true;
  // The desktop application's menu is whole: every command of it goes on.
  if (APP_DesktopApplication && id >= 1 && id <= 0xEFFF) return true;
  // The command a finished download of a dropped address posts here.
  if (id == kPlaceDownloadedPart) return true;
  if (id == 0) return false;
  for (int32_t item : APP_ShortcutItems) {
    if (item == 0) break;
    if (UINT(item) == id) return true;
  }
  for (int32_t key : APP_CommandAccels) {
    if (key == 0) break;
    if (UINT(key) == id) return true;
  }
  return false;
}

CMainFrame::CMainFrame() {
  // Update handlers for every id: the menu masking's.
  OnUpdateRange(1, 32768, [](CCmdUI* ui) { APP_UpdateCommandUI(ui, static_cast<int>(ui->m_nID)); });
  for (CControlBar* b : {static_cast<CControlBar*>(&m_mainBar), static_cast<CControlBar*>(&m_coordinateBox),
                         static_cast<CControlBar*>(&m_personalBox)})
    b->m_sizeDefault = CSize(0, 0);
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
  // The project windows are listed in the window menu, wherever it stands
  // on the bar (the library build's reduction leaves it last).
  if (HMENU bar = GetMenu())
    for (int i = 0; i < GetMenuItemCount(bar) && !m_hWindowMenu; ++i) {
      char text[64] = {};
      GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      if (APP_CutAtParenthesis(text) == "ｳｲﾝﾄﾞｳ") m_hWindowMenu = GetSubMenu(bar, i);
    }
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  APP_WmCreate = RegisterWindowMessageA("TKMD_WM_CREATE");
  APP_SetMainFrame(this);
  APP_SetMainFrameWindow(this);
  m_bAutoMenuEnable = FALSE;
  // 4-7. The bars: each fails the creation when it cannot be made.
  if (!m_mainBar.Build(this)) return -1;
  m_mainBar.SetWindowText("ﾒｲﾝﾊﾞｰ");
  if (!m_coordinateBox.Build(this)) return -1;
  m_coordinateBox.SetWindowText("ｺｰﾃﾞｨﾈｰﾄﾎﾞｯｸｽ");
  if (!m_personalBox.Build(this)) return -1;
  m_personalBox.SetWindowText("ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ");
  if (!m_systemBar.Build(this)) return -1;
  m_systemBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  m_systemBar.BindControls(0);
  m_systemBar.SetWindowText("ｼｽﾃﾑﾒﾆｭｰﾊﾞｰ");
  if (!m_layerBar.Build(this)) return -1;
  m_layerBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  m_layerBar.BindControls(0);
  m_layerBar.SetWindowText("図面ﾚｲﾔﾊﾞｰ");
  if (!m_positionBox.Build(this)) return -1;
  m_positionBox.EnableDocking(0);
  m_positionBox.BindControls();
  for (int i = 0; i < 4; ++i) {
    EnableWindow(m_positionBox.m_labels[i], TRUE);
    EnableWindow(m_positionBox.m_fields[i], TRUE);
  }
  m_positionBox.ShowFields(1);
  m_positionBox.SetWindowText("ﾎﾟｼﾞｼｮﾆﾝｸﾞﾎﾞｯｸｽ");
  if (!m_paramBox.Build(this)) return -1;
  m_paramBox.EnableDocking(0);
  m_paramBox.BindControls();
  m_paramBox.SetWindowText("ﾊﾟﾗﾒﾀﾎﾞｯｸｽ");
  if (!m_statusBar.Build(this) || !m_progressBar.Build(this)) return -1;
  for (int i = 0; i < 8; ++i)
    if (!m_groupBars[i].Build(this, i)) return -1;
  // 8. The status bars stay at the bottom edge.
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_statusBar, AFX_IDW_DOCKBAR_BOTTOM);
  DockControlBar(&m_progressBar, AFX_IDW_DOCKBAR_BOTTOM);
  // The shell control's lines and boxes reach the bars.
  ShellControl.LineShown = [](int kind, const char* text) {
    if (CMainFrame* f = APP_GetMainFrame()) kind == 1 ? f->m_statusBar.SetPrompt(text) : f->m_statusBar.SetError(text);
    APP_RefreshToolLabels(static_cast<short>(kind));
  };
  ShellControl.StyleComboRefresh = [](int which) {
    CMainFrame* f = APP_GetMainFrame();
    if (!f) return;
    switch (which) {
      case 1: f->m_systemBar.FillLineStyles(); break;
      case 2: f->m_systemBar.FillFonts(); break;
      case 3: f->m_systemBar.FillColors(); break;
      default: f->m_systemBar.FillPatterns(); break;
    }
  };
  APP_PlanLayerBarFill = [] {
    if (CMainFrame* f = APP_GetMainFrame()) f->m_layerBar.FillPlans(), f->m_layerBar.FillLayers();
  };
  APP_ShellBars.mainMenu = GetMenu();
  APP_ShellBars.positionBox = m_positionBox.m_hWnd;
  APP_ShellBars.paramBox = m_paramBox.m_hWnd;
  APP_ShellBars.planLayerBar = m_layerBar.m_hWnd;
  // 9. Placed here only when embedded; any other start places the bars itself.
  if (APP_EmbeddedStart) APP_PlaceFrameAndBars(this, true);
  // 10.
  for (CGroupToolBar& g : m_groupBars) g.Hide();
  // The class library's application and main-window objects get the frame.
  App.Hwnd(m_hWnd);
  if (C_WINDOW* w = APP_LibMainWindow()) w->Hwnd(m_hWnd);
  m_strTitle = API_GetMainTitle();
  SetTimer(m_hWnd, 99, 100, nullptr);
  return 0;
}

void CMainFrame::OnTimer(UINT_PTR) { Default(); }

void CMainFrame::OnDropFiles(HANDLE handle) {
  HDROP drop = static_cast<HDROP>(handle);
  if (APP_DropHandled) {
    // The view already made an embedded item of this drop.
    APP_DropHandled = 0;
    DragFinish(drop);
    return;
  }
  if (APP_DropInProgress) {
    APP_DropInProgress = false;
    return;
  }
  APP_DropInProgress = true;
  UINT n = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    char path[261] = {};
    DragQueryFileA(drop, i, path, sizeof path);
    std::string ext;
    if (const char* dot = sjis::FindLastChar(path, '.'))
      for (const char* p = dot; *p; ++p) ext += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // Projects by their extension, compared in upper case, and the files a
    // plug-in's file type reads.
    bool project = ext == ".KMD" || ext == ".KMP" || ext == ".KMD2" || ext == ".KMC" || ext == ".KMT";
    if ((project || FileDialogs.FindReader(ext.c_str())) && APP_OpenFilePath(path) == 0) continue;
    // The file is handed to the picture insertion, else the text insertion.
    sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, path);
    DTP_DroppedFlag = 1;
    DTP_DroppedTemp = 0;
    const bool taken = EDT_DispatchEditCommand(106) || EDT_DispatchEditCommand(231);
    DTP_DroppedFlag = 0;
    if (taken) continue;
    std::string text = std::string("ﾄﾞﾛｯﾌﾟされたﾌｧｲﾙは読み込めない形式のﾌｧｲﾙです。\n") + path;
    if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text.c_str(), nullptr);
  }
  DragFinish(drop);
  APP_DropInProgress = false;
}

void CMainFrame::OnDestroy() {
  APP_DeleteToolBars();
  ShellControl.Shutdown();
  KillTimer(m_hWnd, 99);
  CMDIFrameWnd::OnDestroy();
  App.Hwnd(nullptr);
  if (C_WINDOW* w = APP_LibMainWindow()) w->Hwnd(nullptr);
  APP_SetMainFrame(nullptr);
  APP_SetMainFrameWindow(nullptr);
  APP_DrawingView = nullptr;
  PostQuitMessage(0);
}

void CMainFrame::OnClose() {
  // 1, 2. Whatever closes the application (this window, the drawing's
  // window, the session's end), every modified project is asked about
  // first, the drawing view's before the others: yes saves it (a name is
  // asked for one that has none), no drops its changes, cancel keeps the
  // application open. The exit query then closes every project.
  if (ShellControl.QueryExit()) return;
  // 3. Placement under "Settings".
  if (!APP_EmbeddedStart) {
    // About seventy values: one durable write per key, not per value.
    kernel::RegistryBatch batch;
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
    for (int i = 0; i < 7; ++i) SaveBarPlacement(Bars(i), BarName(i));
  }
  // 4. The plug-ins' end; the modules are freed after it.
  APP_CallCustmHook("TKMD_CustmTerm");
  // 5, 6.
  CMDIFrameWnd::OnClose();
  APP_ForgetPluginEntries();
  App.FreeDLL();
}

BOOL CMainFrame::OnQueryEndSession() {
  if (!CMDIFrameWnd::OnQueryEndSession()) return FALSE;
  return ShellControl.QueryExit() == 0;
}

BOOL CMainFrame::OnCommand(WPARAM wp, LPARAM lp) {
  UINT id = static_cast<UINT>(wp);  // notification codes ride in the high word: those never pass
  // An accelerator's command comes with 1 in the high word: it is the same
  // command as the menu item whose text shows the key, and passes as that
  // one does (a filter on the whole word would drop every key, Ctrl+P too).
  if (HIWORD(wp) == 1 && lp == 0) id = LOWORD(wp);
  // The controls of the plug-ins' tool bars pass whatever their id and
  // notification: without them those bars could never answer the user.
  HWND sender = reinterpret_cast<HWND>(lp);
  // The help command (F1 among the accelerators, which come with 1 in the
  // high word) opens the help of the moment; the filter would otherwise drop
  // the key.
  if (LOWORD(wp) == kHelpCommand && HIWORD(wp) <= 1 && lp == 0) {
    APP_ShowContextHelp();
    return TRUE;
  }
  // The File commands' keys (Ctrl+S save, Ctrl+A save as, Ctrl+Q close) run
  // them as their menu items do; the filter would otherwise drop the keys.
  if (HIWORD(wp) == 1 && lp == 0 && LOWORD(wp) >= 101 && LOWORD(wp) <= 105) {
    ShellControl.ExecCommand(LOWORD(wp), 0, 0);
    return TRUE;
  }
  // A choice in a box of the system menu bar or the plan/layer bar: without
  // its handler the box would show the choice and the drawing ignore it.
  // While the list is down the keys only move through it; the choice is
  // the entry it closes on.
  if (HIWORD(wp) == CBN_SELCHANGE && sender && !::SendMessageA(sender, CB_GETDROPPEDSTATE, 0, 0) &&
      APP_BarBoxSelected(LOWORD(wp)))
    return TRUE;
  bool toolControl = APP_IsToolControl(sender);
  if (!toolControl && !APP_FrameCommandPassed(id)) return FALSE;
  if (APP_DispatchToolCommand(LOWORD(wp), HIWORD(wp), sender)) return FALSE;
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

BOOL CMainFrame::OnNotify(WPARAM, LPARAM lp, LRESULT* result) {
  NMHDR* n = reinterpret_cast<NMHDR*>(lp);
  if (n && (n->code == TTN_NEEDTEXTA || n->code == TTN_NEEDTEXTW)) {
    m_tipCommand = static_cast<UINT>(n->idFrom);
    m_statusBar.ShowCommandHelp(m_tipCommand);
    // The first bar with a button of that command gives the tip.
    if (APP_ShowToolTips && !m_mainBar.GetTipText(n) && !m_coordinateBox.GetTipText(n) && !m_personalBox.GetTipText(n))
      for (CGroupToolBar& g : m_groupBars)
        if (g.GetTipText(n)) break;
  } else if (n && n->code == TTN_POP) {
    // The tip gone, the line says again what to do (the running command's
    // prompt), as when a menu closes; an empty line would leave the person
    // without it until the next prompt.
    m_statusBar.SetPrompt(ShellControl.GetShownPrompt());
    m_tipCommand = 0;
  }
  *result = 1;
  return TRUE;
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CMDIFrameWnd::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) {
    m_statusBar.LayoutPanes();
    APP_ResetPersonalBox(this);
  }
}

void CMainFrame::OnSetFocus(CWnd* old) {
  CMDIFrameWnd::OnSetFocus(old);
  // Back in the application: external files changed meanwhile are read
  // again and the views of their projects show them.
  const LONG before = FileWindowList.GetCurFile();
  for (LONG i = 0; i < FileWindowList.CountFile(); ++i) {
    const LONG fileId = FileWindowList.GetFileId(i);
    if (FileWindowList.SetCurFile(fileId) != 0 || !CurFile || CurFile->UpdateExternal() != 0) continue;
    for (LONG w = 0; w < FileWindowList.CountWindow(); ++w) {
      const LONG windowId = FileWindowList.GetWindowId(w);
      CAD_WindowData* data = FileWindowList.FindWindow(windowId);
      if (!data || data->GetFileId() != fileId) continue;
      if (CTkmdView* v = APP_FindViewByWindow(windowId)) {
        v->Invalidate(TRUE);
        ::UpdateWindow(v->m_hWnd);
      }
    }
  }
  if (before > 0) FileWindowList.SetCurFile(before);
}

void CMainFrame::OnMove(int x, int y) {
  CMDIFrameWnd::OnMove(x, y);
  m_statusBar.LayoutPanes();
}

void APP_DockBarsAtDefaults(CMainFrame* f) {
  if (!f) return;
  // The default places: the main bar, the system menu bar and beside it
  // the plan/layer bar at the top; the four boxes down the right edge.
  auto dock = [f](CControlBar* bar, UINT side, const RECT* at) {
    f->DockControlBar(bar, side, at);
    f->RecalcLayout(TRUE);
  };
  dock(&f->m_mainBar, AFX_IDW_DOCKBAR_TOP, nullptr);
  dock(&f->m_systemBar, AFX_IDW_DOCKBAR_TOP, nullptr);
  RECT r;
  f->m_systemBar.GetWindowRect(&r);
  OffsetRect(&r, r.right - r.left + 1, 0);
  dock(&f->m_layerBar, AFX_IDW_DOCKBAR_TOP, &r);
  dock(&f->m_positionBox, AFX_IDW_DOCKBAR_RIGHT, nullptr);
  CControlBar* above = &f->m_positionBox;
  for (CControlBar* bar : {static_cast<CControlBar*>(&f->m_paramBox), static_cast<CControlBar*>(&f->m_coordinateBox),
                           static_cast<CControlBar*>(&f->m_personalBox)}) {
    above->GetWindowRect(&r);
    OffsetRect(&r, 0, r.bottom - r.top + 1);
    dock(bar, AFX_IDW_DOCKBAR_RIGHT, &r);
    above = bar;
  }
}

void APP_PlaceFrameAndBars(CMainFrame* f, bool withWindow) {
  CWinApp* app = AfxGetApp();
  if (!f || !app) return;
  if (app->GetProfileInt("Settings", "Length", 0) == 0) {
    if (withWindow) f->ShowWindow(SW_SHOW);
    APP_DockBarsAtDefaults(f);
    return;
  }
  if (withWindow) {
    WINDOWPLACEMENT wp{};
    wp.length = 44;
    wp.flags = app->GetProfileInt("Settings", "Flags", 0);
    wp.showCmd = app->GetProfileInt("Settings", "ShowCmd", 0);
    wp.ptMinPosition = {static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "MinPosX", 0))),
                        static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "MinPosY", 0)))};
    wp.ptMaxPosition = {static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "MaxPosX", 0))),
                        static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "MaxPosY", 0)))};
    wp.rcNormalPosition = {static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "PosLeft", 0))),
                           static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "PosTop", 0))),
                           static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "PosRight", 0))),
                           static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "PosBottom", 0)))};
    SetWindowPlacement(f->m_hWnd, &wp);
    f->ShowWindow(SW_SHOW);
  }
  for (int i = 0; i < 7; ++i) f->LoadBarPlacement(f->Bars(i), CMainFrame::BarName(i), 0);
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kHostCreateView: return OnHostCreateView(wp, lp);
    case kHostNothing: return 0;
    case kHostPlaceView: return OnHostPlaceView(lp);
    case kHostRepaint: return OnHostRepaint();
    case WM_NCLBUTTONDBLCLK: return 0;
    case WM_ERASEBKGND: {
      // What the bars leave of the client area (the rest of a dock line,
      // below the boxes) is the bars' face, not unpainted surface.
      RECT r;
      ::GetClientRect(m_hWnd, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_HELP:
      APP_ShowContextHelp();
      return CMDIFrameWnd::WindowProc(msg, wp, lp);
    case WM_SETMESSAGESTRING:
      OnMenuHelp(static_cast<UINT>(wp));
      return CMDIFrameWnd::WindowProc(msg, wp, lp);
    case WM_INITMENUPOPUP:
      // The internet-database popup is filled from the address list each time it opens.
      FillUrlMenu(reinterpret_cast<HMENU>(wp));
      return CMDIFrameWnd::WindowProc(msg, wp, lp);
    default: return CMDIFrameWnd::WindowProc(msg, wp, lp);
  }
}

void CMainFrame::OnMenuHelp(UINT id) {
  if (id >= 21 && id <= 30) {
    m_statusBar.SetPrompt("指定されたﾌﾟﾛｼﾞｪｸﾄを開きます。");
  } else if (id >= 1801 && id <= 2000) {
    m_statusBar.SetPrompt("指定されたURLを表示します。");
  } else if (id == 0) {
    // Nothing highlighted, or the menu closed: the running command's prompt
    // comes back rather than an empty line.
    m_statusBar.SetPrompt(ShellControl.GetShownPrompt());
  } else {
    m_statusBar.ShowCommandHelp(id);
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
  APP_LayoutPersonalBox(this);
  // The active project window keeps a client one pixel high: the frame shows
  // its caption, menu and bars only. The shrink resizes the frame, whose size
  // handling lays it out again: only the outer pass measures and resizes.
  static bool shrinking = false;
  BOOL maximised = FALSE;
  CMDIChildWnd* c = MDIGetActive(&maximised);
  if (!c || shrinking) return;
  // A host that keeps the drawing view inside the frame's own client area
  // made the frame its main window: squeezed, it would hide the drawing.
  if (CTkmdView* v = APP_GetView(); v && v->m_hWnd && IsChild(m_hWnd, v->m_hWnd)) return;
  if (!maximised) ::SendMessageA(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(c->m_hWnd), 0);
  shrinking = true;
  // A client squeezed to nothing tells no height to take off: the frame
  // grows in doubling steps until the client shows again, then takes the
  // exact height (bounded, so that a layout that never settles ends).
  int grow = 1;
  for (int pass = 0; pass < 32; ++pass) {
    RECT frame, client;
    GetWindowRect(&frame);
    ::GetClientRect(c->m_hWnd, &client);
    const int now = frame.bottom - frame.top;
    const int inside = client.bottom - client.top;
    const int height = inside > 0 ? now - inside + 1 : now + grow;
    if (height == now) break;
    if (inside <= 0) grow *= 2;
    // Neither moved, nor raised, nor activated: the frame must not take the
    // activation (and so the keys) from the host's window with the drawing view.
    SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  shrinking = false;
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
  // The drawing view's document always gets a project of its own to show.
  APP_NewDocBuildsProject = 1;
  doc->OnNewDocument();
  view->OnInitialUpdate();
  const char* path = reinterpret_cast<const char*>(wp);
  if (path && *path) {
    APP_OpenFilePath(path);
    // Saved only under a name chosen later; the document keeps the
    // project's name as its title (the question before a close names it).
    CTkmdDoc* shown = APP_GetViewDocument();
    if (CAD_FileData* f = shown ? FileWindowList.FindFile(shown->m_fileId) : nullptr) {
      f->SetFileName("");
      shown->SetPathName("");
      FileWindowList.SetCurFile(shown->m_fileId);
      char name[64] = {};
      CLI_GetProjectName(name);
      shown->SetTitle(name);
    }
  } else {
    // The file of the command line, opened by the start-up before this
    // view existed, is the one the view shows.
    APP_ShowStartupFileInView();
  }
  return 0;
}

LRESULT CMainFrame::OnHostPlaceView(LPARAM lp) {
  CTkmdView* view = APP_GetView();
  HWND host = reinterpret_cast<HWND>(lp);
  if (!view || !IsWindow(host)) return 0;
  RECT r;
  ::GetClientRect(host, &r);
  SetWindowPos(view->m_hWnd, HWND_TOP, 0, 0, r.right, r.bottom, SWP_SHOWWINDOW);
  // Painted at once, and again whole at the next paint (the current window
  // need not be the view's).
  view->Invalidate(TRUE);
  CLI_PaintAll();
  return 0;
}

LRESULT CMainFrame::OnHostRepaint() {
  if (CTkmdView* view = APP_GetView()) InvalidateRect(view->m_hWnd, nullptr, TRUE);
  return 0;
}

// ---- The address menu ------------------------------------------------------


void CMainFrame::FillUrlMenu(HMENU popup) { APP_InitUrlMenu(popup); }

int CMainFrame::FindSubMenuPath(HMENU menu, HMENU target, std::string* path) {
  if (!menu || !target || !path) return 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) continue;
    char text[1025] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const std::string before = *path;
    if (!path->empty()) *path += "&&";
    *path += text;
    if (sub == target || FindSubMenuPath(sub, target, path)) return 1;
    *path = before;
  }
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
    // A pop-up's state carries its item count in the high byte: only an
    // item without a sub-menu can be a separator.
    bool separator =
        !GetSubMenu(menu, i) && (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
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
