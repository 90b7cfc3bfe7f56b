// Start-up and shut-down of the application: the application object's
// steps, the three phases of the shell control, the single-instance check
// and hand-off, the application message, the exit query and the shut-down;
// the exports for the host.
#include "core/api/command.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/shellsvc.h"
#include "core/commands/dtp.h"
#include "core/commands/params.h"
#include "core/commands/transform.h"
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/control.h"
#include "core/classlib/display.h"
#include "core/classlib/error.h"
#include "core/classlib/file.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/help.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/printer.h"
#include "core/classlib/registry.h"
#include "core/database/colortable.h"
#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/styletables.h"
#include "core/database/cmdlog.h"
#include "core/shell/personal.h"
#include "platform/kernel/cpus.h"
#include "core/shell/attrdefaults.h"
#include "core/shell/defaultparams.h"
#include "core/shell/frames.h"
#include "core/database/custmdata.h"
#include "core/database/windowdata.h"
#include "core/io/filedialog.h"
#include "core/shell/buildmode.h"
#include "core/shell/folders.h"
#include "core/shell/globals.h"
#include "core/database/msgbank.h"
#include "core/shell/pluginloader.h"
#include "core/shell/recent.h"
#include "core/shell/oleitems.h"
#include "core/shell/shell.h"
#include "core/shell/serverfiles.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/ole/ole.h"
#include "platform/user/remote.h"
#include "core/shell/projects.h"
#include "core/shell/autosave.h"
#include "core/shell/inputbox.h"
#include "core/shell/menumask.h"
#include "core/database/packed.h"
#include "core/shell/menus.h"

extern char** environ;

CTkmdApp theApp;
CCommandLineInfo APP_CmdInfo;

int32_t APP_StartupComplete = 0;
int32_t APP_NewDocBuildsProject = 0;
int32_t APP_EmbeddedStart = 0;
int32_t APP_NewDocInProgress = 0;
std::string APP_StartupFile;
C_HELP APP_HelpOnHelp;

namespace {

// The application's command-line text: what the host handed over, else empty.
std::string g_cmdLine;
char g_emptyText[1] = "";
HHOOK g_msgFilterHook = nullptr;
C_FONT g_uiFont, g_fixedFont;

const char* kCompany = "Marolek";
const char* kProduct = "Tekuma Plugin";

// The text output dialog's filter index (its dialog sets it; kept from run
// to run). The picture insertion keeps its own in its option word.
LONG g_dtpSaveFilterIndex = 1;
// Settings read in phase one and kept for the parts that use them.
int g_enableGradation = 1;
int g_showControlPlanLayer = 0;

// The registry key "Setting" of the application: create-or-open, read or
// write, close (the class library keeps one key open at a time).
bool SettingString(const char* value, std::string* read, const char* write) {
  if (Registry.Create("Setting") != 0) return false;
  bool ok;
  if (read) {
    char buf[1024] = {};
    ok = Registry.GetString(value, buf, sizeof buf) == 0;
    if (ok) *read = buf;
  } else if (write) {
    ok = Registry.SetString(value, write) == 0;
  } else {
    ok = Registry.DeleteValue(value) == 0;
  }
  Registry.Close();
  return ok;
}

}  // namespace

// The splash runner: starts the splash program of the plug-in folder and
// ends at once; nothing waits for the program. It is started through a
// child that ends at once, so the program is nobody's to reap.
void APP_SplashThread() {
  std::string exe = APP_PluginFolder() + "\\QzStart.exe";
  std::string linux = winpath::LinuxOf(exe.c_str());
  struct stat st;
  if (linux.empty() || stat(linux.c_str(), &st) != 0) return;  // nothing to start, nothing reported
  char* argv[] = {const_cast<char*>(linux.c_str()), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) {
      execve(argv[0], argv, environ);
      _exit(127);
    }
    _exit(0);
  }
  if (child > 0)
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

namespace {

// The dialog-message hook of the thread: the file dialogs' filter (help
// keys, no context menus); menu masking brings its own use.
LRESULT MsgFilterProc(int code, WPARAM wp, LPARAM lp) {
  if (code >= 0 && FDLG_FilterMessage(code, reinterpret_cast<const MSG*>(lp))) return 1;
  return CallNextHookEx(g_msgFilterHook, code, wp, lp);
}

// A name handed over, without the double quotes around it.
std::string Unquote(std::string s) {
  if (!s.empty() && s[0] == '"') {
    s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
  }
  return s;
}

// The command-line file: the first blank-separated token that does not begin
// with "/D", upper-cased, without its quotes, with a name and an extension.
std::string CommandLineFile(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    bool quoted = i < text.size() && text[i] == '"';
    if (quoted) {
      ++i;
      while (i < text.size() && text[i] != '"') ++i;
      if (i < text.size()) ++i;
    } else {
      while (i < text.size() && text[i] != ' ') ++i;
    }
    std::string tok = text.substr(start, i - start);
    if (tok.empty()) continue;
    if (tok.size() >= 2 && tok[0] == '/' && (tok[1] == 'D' || tok[1] == 'd')) continue;
    tok = Unquote(tok);
    std::string up;
    for (size_t k = 0; k < tok.size(); ++k) {
      unsigned char c = static_cast<unsigned char>(tok[k]);
      bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
      up += lead ? tok[k] : static_cast<char>(std::toupper(c));
      if (lead && k + 1 < tok.size()) up += tok[++k];
    }
    size_t slash = up.find_last_of("\\/");
    std::string name = slash == std::string::npos ? up : up.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "";
    return up;
  }
  return "";
}

// The settings file before the settings object has read it (phase one).
int IniInt(const char* section, const char* key, int defaultValue) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, APP_SettingsPath().c_str()));
}

}  // namespace

// ---- The application object ---------------------------------------------

CTkmdApp::CTkmdApp() : CWinApp("Tekuma Plugin") {
  OnCommandRange(1, 10000, [this](UINT id) { OnCommandRange(id); });
  // Insert-new-object is offered only while a drawing view exists.
  OnUpdateRange(57856, 57856, [](CCmdUI* ui) { ui->Enable(APP_GetView() != nullptr); });
}

BOOL CTkmdApp::InitInstance() {
  // 1. OLE on this thread; already initialised there is a failure too.
  HRESULT ole = CoInitialize(nullptr);
  if (ole != S_OK) {
    if (ole == S_FALSE) CoUninitialize();  // balance the call that found it initialised
    return FALSE;
  }
  auto fail = [] {
    CoUninitialize();  // a failed start leaves the thread as it found it
    return FALSE;
  };
  // 3. The command-line text: whatever the host handed over.
  g_cmdLine.clear();
  for (const std::string& a : AfxGetArguments()) {
    if (!g_cmdLine.empty()) g_cmdLine += ' ';
    g_cmdLine += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
  }
  m_lpCmdLine = g_cmdLine.empty() ? g_emptyText : &g_cmdLine[0];
  // 4. The class library's globals.
  Color.GetColor();
  SystemFont.Get();
  APP_CmdInfo = CCommandLineInfo();
  ParseCommandLine(APP_CmdInfo);
  m_hInstance = kernel::ModuleOfAddress(reinterpret_cast<const void*>(&GetDllMainWnd));
  App.Instance(m_hInstance);
  App.CmdLine(m_lpCmdLine);
  App.Window(APP_LibMainWindow());
  // 5. Phase one.
  if (!ShellControl.StartupPhase1()) return fail();
  // 6. The splash program, unless embedded.
  // A thread of its own that ends at once; with one processor, no thread.
  if (!APP_CmdInfo.m_bRunEmbedded && IniInt("その他", "InitialBitmap", 1) != 0) {
    if (kernel::ProcessorCount() > 1)
      std::thread(APP_SplashThread).detach();
    else
      APP_SplashThread();
  }
  // 7, 8.
  APP_StartupComplete = 0;
  SetRegistryKey(kCompany);
  LoadStdProfileSettings(4);
  // 9. The document template (document, child frame, view).
  // (A restart in the same process keeps the template of the first start.)
  if (DocTemplates().empty()) {
    CMultiDocTemplate* tmpl =
        new CMultiDocTemplate(129, RUNTIME_CLASS(CTkmdDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CTkmdView));
    tmpl->SetContainerInfo(6);
    AddDocTemplate(tmpl);
  }
  // 10. The main frame from resource 128.
  CMainFrame* frame = new CMainFrame;
  if (!frame->LoadFrame(128, 0x00CF8000u, nullptr, nullptr)) {
    if (!frame->m_hWnd) delete frame;
    return fail();
  }
  m_pMainWnd = frame;
  // 11, 12.
  APP_CmdInfo = CCommandLineInfo();
  ParseCommandLine(APP_CmdInfo);
  if (!ShellControl.StartupPhase2()) {
    APP_SetMessageFolder(nullptr);
    CloseAllDocuments(FALSE);
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
    return fail();
  }
  // 13. Embedded or automated: the container drives the rest.
  if (APP_CmdInfo.m_bRunEmbedded) {
    APP_NewDocBuildsProject = 1;
    APP_EmbeddedStart = 1;
  }
  if (APP_CmdInfo.m_bRunEmbedded || APP_CmdInfo.m_bRunAutomated) {
    APP_LayoutStatusPanes();
    return TRUE;
  }
  // 14. Nothing of the shell command runs.
  APP_CmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
  // 15. The title: the one a plug-in set, else the product's.
  frame->m_strTitle = API_GetMainTitle();
  frame->SetWindowText(API_GetMainTitle());
  // 16. Placement from "Settings".
  if (GetProfileInt("Settings", "Length", 0) == 0) {
    frame->ShowWindow(SW_SHOW);
  } else {
    WINDOWPLACEMENT wp{};
    wp.length = 44;
    wp.flags = GetProfileInt("Settings", "Flags", 0);
    wp.showCmd = SW_SHOWNA;
    wp.ptMinPosition = {static_cast<LONG>(GetProfileInt("Settings", "MinPosX", 0)),
                        static_cast<LONG>(GetProfileInt("Settings", "MinPosY", 0))};
    wp.ptMaxPosition = {static_cast<LONG>(GetProfileInt("Settings", "MaxPosX", 0)),
                        static_cast<LONG>(GetProfileInt("Settings", "MaxPosY", 0))};
    LONG left = static_cast<LONG>(GetProfileInt("Settings", "PosLeft", 0));
    LONG top = static_cast<LONG>(GetProfileInt("Settings", "PosTop", 0));
    LONG right = static_cast<LONG>(GetProfileInt("Settings", "PosRight", 0));
    LONG bottom = static_cast<LONG>(GetProfileInt("Settings", "PosBottom", 0));
    // The saved right and bottom edges are the window's; only a placement
    // without a usable rectangle falls back to the frame's creation size.
    if (right <= left || bottom <= top) {
      right = left + 220;
      bottom = top + 64;
    }
    wp.rcNormalPosition = {left, top, right, bottom};
    SetWindowPlacement(frame->m_hWnd, &wp);
    frame->ShowWindow(SW_SHOW);
  }
  // 17. The seven bars float where they were saved (hidden when saved hidden).
  for (int i = 0; i < 7; ++i) frame->LoadBarPlacement(frame->Bars(i), CMainFrame::BarName(i), 0);
  // 18, 19, 20.
  frame->UpdateWindow();
  ShellControl.StartupPhase3();
  APP_StartupComplete = 1;
  // 21, 22. The first document, which gets a project; then the projects an
  // abnormal end left behind are offered.
  APP_NewDocBuildsProject = 1;
  NewDocument();
  APP_RecoverAutoSaved();
  APP_UpdateMenuMask(1);
  // The prompt line says what to do, as after Escape.
  if (!CommandState.Command) CLI_OutputMessage(1000);
  if (m_pMainWnd) {
    frame->RecalcLayout(TRUE);
    frame->DragAcceptFiles(TRUE);
  }
  return TRUE;
}

BOOL CTkmdApp::PreTranslateMessage(MSG* msg) {
  CWnd* main = m_pMainWnd;
  if (main && main->m_hWnd) {
    // 2. Modeless dialogs of the main frame get their keys first; the
    // fields of the positioning and parameter boxes keep theirs.
    HWND to = msg ? msg->hwnd : nullptr, up = to ? GetParent(to) : nullptr;
    auto inBox = [](HWND h) { return h && (h == APP_ShellBars.positionBox || h == APP_ShellBars.paramBox); };
    if (msg && GetActiveWindow() != APP_LibMainWindow()->Hwnd() && !inBox(to) && !inBox(up)) {
      for (HWND h = GetWindow(main->m_hWnd, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV)) {
        if (GetAncestor(h, GA_ROOTOWNER) != main->m_hWnd && GetParent(h) != main->m_hWnd) continue;
        if (IsDialogMessageA(h, msg)) return TRUE;
      }
    }
  }
  // 3. The accelerators of the commands.
  if (APP_TranslateAccelerator(msg)) return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

BOOL CTkmdApp::OnIdle(LONG count) {
  APP_FlushCommandLog();
  return CWinApp::OnIdle(count);
}

int CTkmdApp::ExitInstance() { return CWinApp::ExitInstance(); }

void CTkmdApp::NewDocument() {
  APP_NewDocInProgress = 1;
  OnFileNew();
  APP_NewDocInProgress = 0;
}

// ---- Phases -------------------------------------------------------------

BOOL CAD_ShellControl::StartupPhase1() {
  // 1. Table capacities and the copy buffer.
  CLI_InitCadInitData();
  CopyBuffer.Init();
  // 2. Settings of "その他".
  APP_ReadCommandLogSettings(APP_SettingsPath().c_str());
  g_enableGradation = IniInt("その他", "EnableGradation", 1);
  g_showControlPlanLayer = IniInt("その他", "ShowControlPlanLayer", 0);
  // 3. The command log, in the user's plug-in folder.
  SYSTEMTIME now;
  GetLocalTime(&now);
  APP_OpenCommandLogIn(APP_UserPluginFolder().c_str(), now.wMonth, now.wDay, now.wHour, now.wMinute);
  // 4. The registry accessor.
  Registry.Init(const_cast<char*>(kCompany), const_cast<char*>(kProduct));
  APP_FindDialogMessageHook();
  // 5.
  if (!CheckSingleInstance()) return FALSE;
  // 6.
  App.TempFilePrefix("KMD");
  // 7. Help.
  std::string helpDir = std::string(App.Directory()) + "\\vantic";
  Help.Directory(&helpDir[0]);
  Help.File(const_cast<char*>("tkmd.hlp"));
  APP_HelpOnHelp.File(const_cast<char*>("winhelp.hlp"));
  APP_WriteLog(0, "ﾍﾙﾌﾟを初期化しました");
  // 8.
  Printer.Init();
  APP_WriteLog(0, "ﾌﾟﾘﾝﾀを初期化しました");
  // 9.
  FrameClass.Regist("TKMD_FRAME");
  File.Directory(App.Directory());
  Message.InvalidText(const_cast<char*>("不正な入力です。"));
  Message.Title(const_cast<char*>("Tekuma"));
  // 10. The command state.
  APP_ResetCommandState();
  API_ResetCursorState();
  APP_CursorConstraint = 0;
  APP_SelectMode = 1309;
  ViewInput = CAD_InputState();
  // 11, 12. The system attribute tables with their built-in defaults, then
  // "tkmd.sys" over them. Every new project copies these tables, so left
  // empty a first run's drawing would have no colours at all.
  APP_InitSystemAttributes();
  APP_LoadDefaultParams("tkmd.sys");
  return TRUE;
}

int CAD_ShellControl::CheckSingleInstance() {
  std::string className;
  if (!SettingString("ClassName", &className, nullptr) || className.empty()) return 1;
  HWND other = FindWindowA(className.c_str(), nullptr);
  if (!other) return 1;
  SetForegroundWindow(other);
  if (!App.CmdLine() || !*App.CmdLine()) return 0;
  SettingString("OpenFile", nullptr, App.CmdLine());
  SendMessageA(other, kAppUserMessage, 5, 0);
  return 0;
}

BOOL CAD_ShellControl::StartupPhase2() {
  // 1. Settings and message files.
  if (!CustmData.Init()) return FALSE;
  // The commands' values kept from the last run, and the preview threshold.
  DRW_ReadCommandSettings();
  EDT_ReadRubberMax();
  APP_ReadOleSettings();
  // A second start may send the application message from its own process.
  AllowRemoteMessage(kAppUserMessage);
  // 2. The plug-ins, then the modules the command line names; every
  // top-level item is enabled.
  APP_LoadPlugins();
  APP_LoadCommandLineDlls();
  CWnd* main = AfxGetMainWnd();
  HMENU menu = main ? main->GetMenu() : nullptr;
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) EnableMenuItem(menu, i, MF_BYPOSITION | MF_ENABLED);
  // 3. The error trap.
  if (std::atoi(CustmData.GetProfileString("その他", "ErrorTrap", "1")) != 0)
    APP_SetErrorTrap(APP_LibMainWindow()->Hwnd());
  // 4.
  if (main) SetForegroundWindow(main->m_hWnd);
  // 5. Settings applied.
  ViewInput.numericPending = 0;
  ViewControl.SetFrameUse(CustmData.GetFrameUse());
  ViewControl.SetFrameShown(CustmData.GetFrame());
  // The navigation switch that point picking reads.
  CLI_SnapMode(std::atoi(CustmData.GetProfileString("ウィンドウ", "Navigation", "0")));
  CustmData.SetAutoSaveTimer(0);
  if (CustmData.GetProfileInt("その他", "AutoSave", 1) == 1) APP_ResetErrorTrap();
  // 6. The window shortcut menu follows the settings.
  CLI_SetShortCutWindowMenu(CustmData.GetJWC());
  // 7. The project folder of the settings.
  if (!APP_EmbeddedStart) {
    std::string dir = CustmData.GetProfileString("ディレクトリ", "Project", "");
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    if (!dir.empty()) {
      std::string linux = winpath::LinuxOf(dir.c_str());
      struct stat st;
      if (linux.empty() || stat(linux.c_str(), &st) != 0) {
        std::string text = "ｶｽﾀﾏｲｽﾞで設定されているﾌﾟﾛｼﾞｪｸﾄのﾃﾞｨﾚｸﾄﾘ\n  " + dir + "  は存在しません。\n" +
                           "「設定/ｶｽﾀﾏｲｽﾞ」で正しいﾃﾞｨﾚｸﾄﾘ名を設定してください。";
        APP_LibMainWindow()->InformationO(text.c_str(), "エラー");
      }
    }
  }
  // 8. Shell type: no version bit to test here, so "ShellType" decides (default the newer dialogs).
  int shell = std::atoi(CustmData.GetProfileString("その他", "ShellType", "-1"));
  APP_ShellType = (shell == 0 || shell == 1) ? shell : 1;
  // 9, 10. The menu masked, plan drawing, the accelerators with their menu texts.
  if (main) APP_ShellBars.mainMenu = main->GetMenu();
  APP_UpdateMenuMask(0);
  APP_SetBuildingDrawMode(APP_PLAN_DRAWING_COMMAND);
  APP_WriteLog(0, "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽを設定を開始します");
  APP_LoadPersonalBox();
  APP_WriteLog(0, "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽの設定を終了しました");
  APP_InitAccelerators();
  // 11, 12. The menu reduced to what the library build offers (the
  // desktop application keeps it whole); the bars hidden.
  if (!APP_DesktopApplication) APP_ReduceMainMenu();
  if (CMainFrame* f = APP_GetMainFrame()) {
    for (int i = 0; i < 7; ++i)
      if (f->Bars(i)->m_hWnd) f->Bars(i)->ShowWindow(SW_HIDE);
    if (f->m_progressBar.m_hWnd) f->m_progressBar.ShowWindow(SW_HIDE);
  }
  // 13, 14. The plug-ins' start, then the recent projects.
  APP_CallCustmHook("TKMD_CustmInit");
  APP_LoadRecentFiles();
  // 15. The user-interface fonts.
  g_uiFont.Font(const_cast<char*>("ＭＳ Ｐゴシック"), -12, 0, 0, 2);
  // 16. The main window's class name for a second instance.
  if (main) {
    char cls[256] = {};
    GetClassNameA(main->m_hWnd, cls, sizeof cls);
    SettingString("ClassName", nullptr, cls);
  }
  return TRUE;
}

BOOL CAD_ShellControl::StartupPhase3() {
  CWnd* main = AfxGetMainWnd();
  g_msgFilterHook = SetWindowsHookExA(WH_MSGFILTER, MsgFilterProc, App.Instance(), 0);
  APP_CallCustmHook("TKMD_CustmInit2");
  APP_WriteLog(0, "ｳｨﾝﾄﾞｳの作成を終了しました");
  std::string file = APP_StartupFile.empty() ? CommandLineFile(App.CmdLine() ? App.CmdLine() : "") : APP_StartupFile;
  if (!file.empty() && main) {
    APP_StartupFile = file;
    APP_OpenFilePath(file.c_str());
  }
  return TRUE;
}

void APP_ShowStartupFileInView() {
  CTkmdView* view = APP_GetView();
  if (APP_StartupFile.empty() || !view) return;
  for (LONG i = 0; i < FileWindowList.CountFile(); ++i) {
    const LONG fileId = FileWindowList.GetFileId(i);
    CAD_FileData* f = FileWindowList.FindFile(fileId);
    if (!f || !*f->FileName() || !winpath::EqualNoCase(f->FileName(), APP_StartupFile.c_str())) continue;
    CTkmdDoc* doc = APP_FindDocByFile(fileId);
    if (doc == view->GetDocument() || f->GetEditFlag() || (doc && doc->IsModified())) return;
    // Its own window goes, and the file opens again in the drawing view.
    if (doc)
      doc->OnCloseDocument();
    else
      FileWindowList.DeleteFile(fileId);
    if (!FileWindowList.FindFile(fileId)) APP_OpenFilePath(APP_StartupFile.c_str());
    return;
  }
}

namespace {

// A new project nobody has named or changed: closing it loses nothing.
bool IsFreshProject(CTkmdDoc* doc, CAD_FileData* f) {
  return doc && f && !*f->FileName() && !f->GetEditFlag() && !doc->IsModified();
}

}  // namespace

void APP_DropUnseenStartupDocuments() {
  CTkmdView* view = APP_GetView();
  CWinApp* app = AfxGetApp();
  if (!view || !app) return;
  // The start-up's first document went to a frame the desktop hides; with the
  // drawing view showing its own project it would only linger unseen, keep
  // the menus as if a drawing were open once the view's project closes, and
  // give the status bar its rectangle. Only an unnamed, unchanged one goes:
  // a recovered or opened project is a person's work.
  std::vector<CTkmdDoc*> unseen;
  for (CDocTemplate* t : app->DocTemplates())
    for (CDocument* d : t->Documents()) {
      CTkmdDoc* doc = dynamic_cast<CTkmdDoc*>(d);
      if (!doc || doc == view->GetDocument() || doc->IsEmbeddedDoc()) continue;
      if (IsFreshProject(doc, FileWindowList.FindFile(doc->m_fileId))) unseen.push_back(doc);
    }
  for (CTkmdDoc* doc : unseen) doc->OnCloseDocument();
  if (CTkmdDoc* shown = view->GetDocument(); shown && FileWindowList.FindFile(shown->m_fileId)) {
    FileWindowList.SetCurFile(shown->m_fileId);
    FileWindowList.SetCurWindow(view->m_windowId);
  }
}

namespace {

// The view of a document that shows a project window other than the
// drawing view's: a frame of the template nobody sees on the desktop.
CTkmdView* HiddenViewOf(CTkmdDoc* doc, CTkmdView* drawingView) {
  if (!doc || doc->IsEmbeddedDoc() || !FileWindowList.FindFile(doc->m_fileId)) return nullptr;
  for (CView* v : doc->Views()) {
    CTkmdView* tv = dynamic_cast<CTkmdView*>(v);
    if (tv && tv != drawingView && FileWindowList.FindWindow(tv->m_windowId)) return tv;
  }
  return nullptr;
}

// The items of one document handed to another, in their order.
void MoveItems(CTkmdDoc* from, CTkmdDoc* to) {
  for (COleClientItem* item : from->ClientItems()) {
    from->RemoveItem(item);
    to->AddItem(item);
  }
}

// The drawing view's window made current at the view's size, and shown.
void ShowViewWindow(CTkmdView* view, LONG fileId) {
  FileWindowList.SetCurFile(fileId);
  if (FileWindowList.SetCurWindow(static_cast<LONG>(view->m_windowId)) == 0 && view->m_hWnd) {
    RECT r;
    GetClientRect(view->m_hWnd, &r);
    CurWindow->SetDrawSize(r.right - r.left, r.bottom - r.top);
    view->Invalidate(TRUE);
  }
  ShellControl.RefreshPlanLayerBar(0);
  APP_UpdateMenuMask(1);
}

}  // namespace

std::vector<CTkmdDoc*> APP_HiddenProjectDocuments() {
  std::vector<CTkmdDoc*> out;
  CTkmdView* view = APP_GetView();
  CTkmdDoc* mine = view ? view->GetDocument() : nullptr;
  CWinApp* app = AfxGetApp();
  if (!app) return out;
  for (CDocTemplate* t : app->DocTemplates())
    for (CDocument* d : t->Documents()) {
      CTkmdDoc* doc = dynamic_cast<CTkmdDoc*>(d);
      if (doc && doc != mine && HiddenViewOf(doc, view)) out.push_back(doc);
    }
  return out;
}

int APP_BringProjectIntoView(CTkmdDoc* hidden) {
  CTkmdView* view = APP_GetView();
  CTkmdDoc* mine = view ? view->GetDocument() : nullptr;
  CTkmdView* hiddenView = HiddenViewOf(hidden, view);
  if (!mine || !hiddenView || hidden == mine || mine->IsEmbeddedDoc()) return 0;
  // A command under way belongs to the window it started in.
  ViewControl.CancelCommand();
  mine->ClearItemSelections();
  hidden->ClearItemSelections();
  ViewControl.ForgetPicture(view);
  const LONG fileId = hidden->m_fileId;
  const LONG windowId = static_cast<LONG>(hiddenView->m_windowId);
  CAD_FileData* own = FileWindowList.FindFile(mine->m_fileId);
  const bool ownShown = own && FileWindowList.FindWindow(view->m_windowId);
  if (ownShown && (!IsFreshProject(mine, own) || !mine->ClientItems().empty())) {
    // A person's project in the view: the two trade places, the view's
    // going to the frame the other leaves, with its window, items, names
    // and unsaved state, so that each is still there to save or be asked
    // about at the exit.
    std::swap(view->m_windowId, hiddenView->m_windowId);
    std::swap(mine->m_fileId, hidden->m_fileId);
    std::swap(mine->m_lastItemId, hidden->m_lastItemId);
    std::vector<COleClientItem*> mineItems = mine->ClientItems();
    for (COleClientItem* item : mineItems) mine->RemoveItem(item);
    MoveItems(hidden, mine);
    for (COleClientItem* item : mineItems) hidden->AddItem(item);
    const std::string path = mine->GetPathName(), title = mine->GetTitle(), project = mine->GetProjectPath();
    const BOOL modified = mine->IsModified();
    mine->SetPathName(hidden->GetPathName().c_str(), FALSE);
    mine->SetTitle(hidden->GetTitle().c_str());
    mine->SetProjectPath(hidden->GetProjectPath());
    mine->SetModifiedFlag(hidden->IsModified());
    hidden->SetPathName(path.c_str(), FALSE);
    hidden->SetTitle(title.c_str());
    hidden->SetProjectPath(project.c_str());
    hidden->SetModifiedFlag(modified);
    ShowViewWindow(view, fileId);
    return 1;
  }
  // The view's fresh project (or none, once closed) makes room: its window
  // and record go, and the hidden frame hands its window, project and items
  // over and closes without touching them.
  if (own) ViewControl.OnDestroy(view);
  hiddenView->m_windowId = -1;
  hidden->m_fileId = 0;
  MoveItems(hidden, mine);
  mine->m_lastItemId = hidden->m_lastItemId;
  mine->m_fileId = fileId;
  view->m_windowId = windowId;
  mine->SetPathName(hidden->GetPathName().c_str(), FALSE);
  mine->SetTitle(hidden->GetTitle().c_str());
  mine->SetProjectPath(hidden->GetProjectPath());
  mine->SetModifiedFlag(hidden->IsModified());
  hidden->SetModifiedFlag(FALSE);
  hidden->OnCloseDocument();
  ShowViewWindow(view, fileId);
  return 1;
}

void APP_ShowHiddenProjectInView() {
  CTkmdView* view = APP_GetView();
  CTkmdDoc* mine = view ? view->GetDocument() : nullptr;
  if (!mine || mine->IsEmbeddedDoc()) return;
  // Only a fresh project of the view, or none, makes room: never a person's work.
  CAD_FileData* own = FileWindowList.FindFile(mine->m_fileId);
  if (own && FileWindowList.FindWindow(view->m_windowId) &&
      (!IsFreshProject(mine, own) || !mine->ClientItems().empty()))
    return;
  const std::vector<CTkmdDoc*> hidden = APP_HiddenProjectDocuments();
  if (!hidden.empty()) APP_BringProjectIntoView(hidden.front());
}

// ---- Application message -------------------------------------------------

BOOL CAD_ShellControl::OnUserMessage(int code, int value) {
  switch (code) {
    case 2: Shutdown(); break;
    case 9: APP_CallCustmHookInt("TKMD_CustmUserMessage", value); break;
    case 5: {
      std::string name;
      if (!SettingString("OpenFile", &name, nullptr)) name.clear();
      SettingString("OpenFile", nullptr, nullptr);
      APP_StartupFile = Unquote(name);
      if (CWnd* main = AfxGetMainWnd()) SetForegroundWindow(main->m_hWnd);
      if (!APP_StartupFile.empty()) APP_OpenFilePath(APP_StartupFile.c_str());
      break;
    }
    default: break;
  }
  return TRUE;
}

// ---- Exit and shut-down --------------------------------------------------

BOOL CAD_ShellControl::QueryExit() {
  APP_CallCustmHook("TKMD_CustmQueryExit");
  // Every project window closes; a modified project is asked about first
  // (yes saves, no drops it, cancel stops the exit), so that no change is
  // lost without a question.
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  if (APP_QuerySaveAll() != 0) return TRUE;
  // Answered: the documents close without a second question.
  for (CDocTemplate* t : app->DocTemplates())
    for (CDocument* d : std::vector<CDocument*>(t->Documents())) d->SetModifiedFlag(FALSE);
  app->CloseAllDocuments(FALSE);
  // Every copy of a project that was open goes with its recovery entry.
  APP_SaveAll(0);
  return FALSE;
}

BOOL CAD_ShellControl::Shutdown() {
  APP_SaveRecentFiles();
  // The current values go into the set in use before the file is written;
  // a set that would not fit is said and the stored one kept.
  DRW_StoreCurrentSet();
  CustmData.WriteProfileString("その他", "DefaultParam", DRW_CurrentSetName().c_str());
  APP_SaveDefaultParams("tkmd.sys");
  API_DestroyPluginMenus();
  APP_RestoreCommandMasks();
  DRW_WriteCommandSettings();
  APP_SetMessageFolder(nullptr);
  // What the next start reads back: the dialogs' filter indices and the
  // windows' display mode ("その他").
  CustmData.WriteProfileLong("その他", "LoadFilterIndex", FileDialogs.LoadFilterIndex);
  CustmData.WriteProfileLong("その他", "SaveFilterIndex", FileDialogs.SaveFilterIndex);
  CustmData.WriteProfileLong("その他", "LoadDtpFilterIndex", int32_t(DtpImageCom.Option()));
  CustmData.WriteProfileLong("その他", "SaveDtpFilterIndex", g_dtpSaveFilterIndex);
  CustmData.WriteProfileLong("その他", "WysiwygMode", DisplaySwitches.m_wysiwygMode);
  CustmData.WriteProfileLong("その他", "WysiwygLevel", DisplaySwitches.m_wysiwygLevel);
  g_uiFont.Term();
  g_fixedFont.Term();
  // 7. The files the recovery left for the exit; the auto-save's own copies.
  APP_DeleteExitFiles();
  APP_SaveAll(0);
  // 8. The accelerators go with the menu they were shown in.
  APP_ClearAccelList();
  APP_BuildAcceleratorTable();
  APP_ShellBars.mainMenu = nullptr;
  APP_FreePersonalBoxImages();
  if (g_msgFilterHook) UnhookWindowsHookEx(g_msgFilterHook);
  g_msgFilterHook = nullptr;
  APP_ResetErrorTrap();
  APP_FlushCommandLog();
  APP_CloseCommandLog();
  PKD_DeleteTempKMD2();  // the unpacked copies of packed projects
  APP_DeleteServerFiles();
  // The documents closed their own projects; a project no document showed
  // any more (the drawing view took a newly opened one) is still listed, and
  // a new start in this process would find it beside its first document.
  FileWindowList.Clear();
  CoUninitialize();  // the application has ended on this thread
  return TRUE;
}

// ---- Exports -------------------------------------------------------------

HWND GetDllMainWnd() {
  if (!AfxGetMainWnd()) {
    if (CWinApp* app = AfxGetApp()) {
      if (!app->InitInstance()) app->ExitInstance();
    }
  }
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

CWinApp* GetDllApp() { return AfxGetApp(); }

int Vantic_DllMain(HINSTANCE, DWORD, void*) { return 1; }
