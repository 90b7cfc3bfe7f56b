#include "host/mainwindow.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "host/filetypes.h"
#include "platform/base/sjis.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace host {
namespace {

HWND g_frame = nullptr;
HWND g_pane = nullptr;
WNDPROC g_clientProc = nullptr;
WNDPROC g_frameProc = nullptr;
// The client window lists its project windows here, in a menu nobody
// opens: they are hidden with it, and their items in the ｳｲﾝﾄﾞｳ menu only
// activated windows no one could see.
HMENU g_unseenList = nullptr;
// The ｳｲﾝﾄﾞｳ menu's item of the drawing view: above the client window's
// own list ids (0xFF00 on), which its hidden windows would take.
constexpr UINT kViewListItem = 0xFF80;
// The ﾌｧｲﾙ menu's item of the host's drawing conversion.
constexpr UINT kConvertItem = 0xFF70;

// The last part of a Windows path.
std::string BaseName(const std::string& path) {
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  return slash ? std::string(slash + 1) : path;
}

// The file's name as the disk spells it. A project opened by its path (the
// command line, the recent projects, a drop) keeps the path upper-cased, as
// the open decides the file's kind by it; the person knows the file by its
// own name, which on Linux is not the same file in other letters. Looked up
// again only when the path changes: the title is asked for at every idle.
std::string ShownFileName(const std::string& windowsPath) {
  static std::string lastPath, lastName;
  if (windowsPath != lastPath || lastName.empty()) {
    lastPath = windowsPath;
    const std::string shown = APP_ShownPath(windowsPath.c_str());  // Shift-JIS: '/' is never a trail byte
    const size_t slash = shown.rfind('/');
    lastName = slash == std::string::npos ? BaseName(windowsPath) : shown.substr(slash + 1);
  }
  return lastName;
}

// The pane follows the frame's client area; the view follows the pane.
LRESULT CALLBACK PaneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_SIZE:
      if (g_frame && IsWindow(g_frame)) SendMessageA(g_frame, kHostPlaceView, 0, reinterpret_cast<LPARAM>(h));
      return 0;
    case WM_SETFOCUS:
      // The keys belong to the drawing.
      if (CTkmdView* v = APP_GetView()) ::SetFocus(v->m_hWnd);
      return 0;
    case WM_DESTROY:
      if (h == g_pane) g_pane = nullptr;
      return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// The pane takes the place the frame's layout gives its client window.
void FitPane(HWND client) {
  if (!g_pane || !IsWindow(g_pane) || !g_frame) return;
  RECT r;
  GetWindowRect(client, &r);
  POINT tl{r.left, r.top};
  ScreenToClient(g_frame, &tl);
  RECT now;
  GetWindowRect(g_pane, &now);
  POINT at{now.left, now.top};
  ScreenToClient(g_frame, &at);
  if (at.x != tl.x || at.y != tl.y || now.right - now.left != r.right - r.left || now.bottom - now.top != r.bottom - r.top)
    SetWindowPos(g_pane, HWND_TOP, tl.x, tl.y, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
}

LRESULT CALLBACK ClientProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Whoever moves the window menu (a plug-in's CLI_SetWindowMenu), the
  // hidden windows stay out of the menus a person sees.
  if (m == WM_MDISETMENU && g_unseenList) l = reinterpret_cast<LPARAM>(g_unseenList);
  LRESULT r = CallWindowProcA(g_clientProc, h, m, w, l);
  if (m == WM_SIZE || m == WM_MOVE) FitPane(h);
  return r;
}

// The pop-up of the bar of that title, wherever a plug-in put it.
HMENU BarMenu(const char* title) {
  HMENU bar = g_frame ? GetMenu(g_frame) : nullptr;
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    char text[64] = {};
    GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (APP_CutAtParenthesis(text) == title) return GetSubMenu(bar, i);
  }
  return nullptr;
}
HMENU WindowMenu() { return BarMenu("ｳｲﾝﾄﾞｳ"); }

// The conversion's item under 開く of the ﾌｧｲﾙ menu, put back whenever the
// menu opens without it (a plug-in or the core may build the menu anew).
void AddConvertItem(HMENU menu) {
  if (!menu || GetMenuState(menu, kConvertItem, MF_BYCOMMAND) != static_cast<UINT>(-1)) return;
  int at = -1;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (APP_CutAtParenthesis(text) == "開く") {
      at = i + 1;
      break;
    }
  }
  InsertMenuA(menu, static_cast<UINT>(at), MF_BYPOSITION | MF_STRING, kConvertItem, "DXF/DWG変換(&W)...");
}

// The window list of the ｳｲﾝﾄﾞｳ menu: the drawing view, named after its
// project and checked, then each project waiting in a frame nobody sees
// (recovered after an abnormal end), which choosing brings into the view;
// nothing for a closed project. The menu ends with its separator before
// the list.
std::vector<LONG> g_listedFiles;  // the file ids of the waiting projects listed, in item order

std::string ListText(int number, const std::string& name) {
  std::string text = "&" + std::to_string(number) + " ";
  for (char c : name) text += c == '&' ? std::string("&&") : std::string(1, c);  // no access key of the name
  return text;
}

void ListViewWindow(HMENU menu) {
  DeleteMenu(menu, kViewListItem, MF_BYCOMMAND);
  for (size_t i = 0; i < g_listedFiles.size(); ++i)
    DeleteMenu(menu, kViewListItem + 1 + static_cast<UINT>(i), MF_BYCOMMAND);
  g_listedFiles.clear();
  const std::string name = ViewProjectName(nullptr);
  std::vector<std::pair<LONG, std::string>> waiting;
  // Items below the one the view's frame may take later: at most 9, as a
  // window list numbers them.
  for (CTkmdDoc* doc : APP_HiddenProjectDocuments())
    if (waiting.size() + (name.empty() ? 0 : 1) < 9) waiting.emplace_back(doc->m_fileId, ProjectNameOf(doc, nullptr));
  if (name.empty() && waiting.empty()) return;
  const int n = GetMenuItemCount(menu);
  const bool endsInSeparator =
      n > 0 && !GetSubMenu(menu, n - 1) && (GetMenuState(menu, static_cast<UINT>(n - 1), MF_BYPOSITION) & MF_SEPARATOR);
  if (n > 0 && !endsInSeparator) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  int number = 1;
  if (!name.empty()) AppendMenuA(menu, MF_STRING | MF_CHECKED, kViewListItem, ListText(number++, name).c_str());
  for (const auto& w : waiting) {
    AppendMenuA(menu, MF_STRING, kViewListItem + 1 + static_cast<UINT>(g_listedFiles.size()),
                ListText(number++, w.second).c_str());
    g_listedFiles.push_back(w.first);
  }
}

// A waiting project chosen from the list comes into the drawing view, the
// view's own (when it has a person's work) going where that one waited.
void BringListedProject(UINT id) {
  const size_t at = id - kViewListItem - 1;
  if (at >= g_listedFiles.size()) return;
  const LONG fileId = g_listedFiles[at];
  for (CTkmdDoc* doc : APP_HiddenProjectDocuments())
    if (doc->m_fileId == fileId) {
      APP_BringProjectIntoView(doc);
      break;
    }
  UpdateTitle();
  if (CTkmdView* v = APP_GetView()) ::SetFocus(v->m_hWnd);
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(w) == WindowMenu())
    ListViewWindow(reinterpret_cast<HMENU>(w));
  if (m == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(w) == BarMenu("ﾌｧｲﾙ"))
    AddConvertItem(reinterpret_cast<HMENU>(w));
  if (m == WM_COMMAND && HIWORD(w) == 0) {
    if (LOWORD(w) == kConvertItem) {
      ConvertDrawing(h);
      return 0;
    }
    // The view's window is the active one already: only the keys go to it.
    if (LOWORD(w) == kViewListItem) {
      if (CTkmdView* v = APP_GetView()) ::SetFocus(v->m_hWnd);
      return 0;
    }
    if (LOWORD(w) > kViewListItem && LOWORD(w) <= kViewListItem + 9) {
      BringListedProject(LOWORD(w));
      return 0;
    }
  }
  return CallWindowProcA(g_frameProc, h, m, w, l);
}

// Where the window goes: as it was left (the frame saves its placement when
// it closes), else a good part of the screen.
void PlaceMainWindow(HWND frame) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  RECT r{0, 0, std::min(1100, sw), std::min(800, sh)};
  bool maximised = false;
  CWinApp* app = AfxGetApp();
  if (app && app->GetProfileInt("Settings", "Length", 0) != 0) {
    RECT saved{static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "PosLeft", 0))),
               static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "PosTop", 0))),
               static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "PosRight", 0))),
               static_cast<LONG>(static_cast<int>(app->GetProfileInt("Settings", "PosBottom", 0)))};
    // A rectangle too small to work in (the menu window's own size) or off
    // the screen is not taken.
    RECT screen{0, 0, sw, sh}, on;
    if (saved.right - saved.left >= 400 && saved.bottom - saved.top >= 300 && IntersectRect(&on, &saved, &screen))
      r = saved;
    maximised = app->GetProfileInt("Settings", "ShowCmd", 0) == SW_SHOWMAXIMIZED;
  }
  LONG_PTR style = GetWindowLongA(frame, GWL_STYLE);
  style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  SetWindowLongA(frame, GWL_STYLE, style);
  SetWindowLongA(frame, GWL_EXSTYLE, GetWindowLongA(frame, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_TOPMOST));
  SetWindowPos(frame, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  if (maximised) ShowWindow(frame, SW_MAXIMIZE);
}

std::string BarSection(int i) { return std::string("Bars\\") + CMainFrame::BarName(i); }

// The start-up floats every bar at its saved point (at the frame's corner
// when none was saved). In the main window the bars go back into the frame:
// never saved, at their default places; saved docked, on their side at
// their saved place; saved floating, they float as restored.
void DockBars(CMainFrame* f) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  bool anySaved = false;
  for (int i = 0; i < 7; ++i) anySaved = anySaved || app->GetProfileInt(BarSection(i).c_str(), "Flag", 0) != 0;
  if (!anySaved) {
    APP_DockBarsAtDefaults(f);
    return;
  }
  for (int i = 0; i < 7; ++i) {
    const std::string section = BarSection(i);
    const char* s = section.c_str();
    CControlBar* bar = f->Bars(i);
    if (!bar || app->GetProfileInt(s, "Flag", 0) == 0 || app->GetProfileInt(s, "Docking", 0) != 1) continue;
    const DWORD style = static_cast<DWORD>(app->GetProfileInt(s, "Style", 0));
    const UINT side = (style & CBRS_ALIGN_LEFT)     ? AFX_IDW_DOCKBAR_LEFT
                      : (style & CBRS_ALIGN_RIGHT)  ? AFX_IDW_DOCKBAR_RIGHT
                      : (style & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
                                                    : AFX_IDW_DOCKBAR_TOP;
    POINT tl{static_cast<LONG>(static_cast<int>(app->GetProfileInt(s, "left", 0))),
             static_cast<LONG>(static_cast<int>(app->GetProfileInt(s, "top", 0)))};
    POINT br{static_cast<LONG>(static_cast<int>(app->GetProfileInt(s, "right", 0))),
             static_cast<LONG>(static_cast<int>(app->GetProfileInt(s, "bottom", 0)))};
    ClientToScreen(f->m_hWnd, &tl);
    ClientToScreen(f->m_hWnd, &br);
    RECT at{tl.x, tl.y, br.x, br.y};
    f->DockControlBar(bar, side, &at);
    f->RecalcLayout(TRUE);
  }
}

// The start-up hides the frame's bars; in the main window they are shown,
// except those a person left hidden.
void ShowBars(CMainFrame* f) {
  CWinApp* app = AfxGetApp();
  for (int i = 0; i < 7; ++i) {
    CControlBar* bar = f->Bars(i);
    if (bar && bar->m_hWnd && (!app || app->GetProfileInt(BarSection(i).c_str(), "Visible", 1) != 0))
      f->ShowControlBar(bar, TRUE, FALSE);
  }
  f->RecalcLayout(TRUE);
}

}  // namespace

HWND ViewPane() { return g_pane; }

bool MakeMainWindow(HWND frame) {
  CMainFrame* f = APP_GetMainFrame();
  if (!f || f->m_hWnd != frame || !f->m_hWndMDIClient) return false;
  g_frame = frame;
  WNDCLASSA wc{};
  wc.lpfnWndProc = PaneProc;
  wc.lpszClassName = "TekumaViewPane";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1));
  RegisterClassA(&wc);
  // The pane stands in the place of the frame's client window, which is
  // hidden with the project windows it holds: the drawing view is where a
  // person works.
  g_pane = CreateWindowExA(0, "TekumaViewPane", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 1, 1, frame,
                           nullptr, nullptr, nullptr);
  if (!g_pane) return false;
  ShowWindow(f->m_hWndMDIClient, SW_HIDE);
  FitPane(f->m_hWndMDIClient);
  g_clientProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(f->m_hWndMDIClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientProc)));
  if (!g_unseenList) g_unseenList = CreatePopupMenu();
  SendMessageA(f->m_hWndMDIClient, WM_MDISETMENU, 0, 0);
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(frame, GWLP_WNDPROC)) != &FrameProc)
    g_frameProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameProc)));
  AddConvertItem(BarMenu("ﾌｧｲﾙ"));
  // The host messages: the view in the pane, at the pane's size. The
  // project of the command line is the start-up's to open.
  SendMessageA(frame, kHostCreateView, 0, reinterpret_cast<LPARAM>(g_pane));
  CTkmdView* view = APP_GetView();
  if (!view) return false;
  // The start-up's first document sits in the hidden client window; the
  // view's project is the one a person works on.
  APP_DropUnseenStartupDocuments();
  // Projects the start-up recovered went there too: the first is shown.
  APP_ShowHiddenProjectInView();
  // Placed once the view is inside: the frame lays itself out around it.
  PlaceMainWindow(frame);
  ShowBars(f);
  DockBars(f);
  SendMessageA(frame, kHostPlaceView, 0, reinterpret_cast<LPARAM>(g_pane));
  SetActiveWindow(frame);
  ::SetFocus(view->m_hWnd);
  UpdateTitle();
  // Whenever the queue runs dry the title catches up with the project.
  script::OnIdle([] {
    UpdateTitle();
    return false;
  });
  return true;
}

std::string ProjectNameOf(CTkmdDoc* doc, bool* modifiedOut) {
  // A closed project leaves its document without one: nothing is named.
  if (doc && !FileWindowList.FindFile(doc->m_fileId)) return "";
  std::string name;
  bool modified = false;
  if (doc) {
    if (!doc->GetPathName().empty()) name = ShownFileName(doc->GetPathName());
    CAD_FileData* file = FileWindowList.FindFile(doc->m_fileId);
    if (name.empty() && file) {
      char path[260] = {};
      file->GetFileName(path);
      if (*path) name = ShownFileName(path);
    }
    if (name.empty() && file) {
      // A project never saved goes by its own name.
      CAD_ProjectInfo info{};
      file->GetInfo(&info);
      name = info.Name;
    }
    modified = doc->IsProjectModified() != FALSE;
  }
  if (name.empty()) name = "noname";
  if (modifiedOut) *modifiedOut = modified;
  return name;
}

std::string ViewProjectName(bool* modifiedOut) { return ProjectNameOf(APP_GetViewDocument(), modifiedOut); }

std::string MainTitle() {
  bool modified = false;
  const std::string name = ViewProjectName(&modified);
  if (name.empty()) return "Tekuma";
  return (modified ? "*" : "") + name + " - Tekuma";
}

void UpdateTitle() {
  if (!g_frame || !IsWindow(g_frame)) return;
  const std::string want = MainTitle();
  char now[300] = {};
  GetWindowTextA(g_frame, now, sizeof now);
  if (want != now) SetWindowTextA(g_frame, want.c_str());
}

}  // namespace host
