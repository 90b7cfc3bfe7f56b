#include "core/api/shellsvc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/api/drawcom.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/classlib/app.h"
#include "core/classlib/help.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/progbar.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "platform/base/sjis.h"
#include "platform/mfc/afxwin.h"

namespace {
char g_mainTitle[40] = {};
char g_commandLine[296] = {};
}  // namespace

int CLI_RegisterFileType(char* name, char* pattern, int (*reader)(char*, LONG, LONG, int), int (*writer)(char*, int),
                         int flag) {
  API_AddFileType(name, pattern, reader, writer, flag);
  return 1;
}

void CLI_DllGetFileName(char* out) {
  if (out) sjis::CopyBounded(out, 260, API_DialogFileName());
}

char* CLI_GetTkmdDirectory() {
  static char folder[600] = {};
  static bool made = false;
  if (!made) {
    std::snprintf(folder, sizeof folder, "%s\\%s", App.Directory(), "qzPlugins");
    made = true;
  }
  return folder;
}

char* CLI_GetCommandLine() {
  sjis::CopyBounded(g_commandLine, sizeof g_commandLine, App.CmdLine() ? App.CmdLine() : "");
  return g_commandLine;
}

void CLI_SetMainTitle(char* title) {
  sjis::CopyBounded(g_mainTitle, sizeof g_mainTitle, title ? title : "");
  if (CFrameWnd* f = APP_GetMainFrameWindow()) {
    f->m_strTitle = g_mainTitle;
    if (f->m_hWnd) f->SetWindowText(g_mainTitle);
  }
}

char* API_GetMainTitle() {
  static char fallback[] = "Tekuma Plugin";
  return g_mainTitle[0] ? g_mainTitle : fallback;
}

void CLI_SetTitle(char* title) {
  if (CurFile) CurFile->SetTitle(title ? title : "");
}

char* CLI_GetDrawWindowTitle(LONG) {
  static char empty[1] = {};
  empty[0] = '\0';
  return empty;
}

// ---- Commands --------------------------------------------------------------------

namespace {
int g_cursorLength = 20;
int g_paramStart = 0;
int g_toolIcons[23] = {};
}  // namespace

int CLI_GetMenuNo() { return APP_MenuNo; }

void CLI_ExecCurCommandInit() {
  if (CommandState.Command) CommandState.Command->Init();
}

// The interrupting command is the command interface's (cmdinput.cpp).
CAD_DrawComClass* API_GetInterruptCommand() { return ViewInput.interrupt; }

void CLI_SetPickHook(int (*hook)(double*, double*)) { API_SetPickHook(hook); }
void CLI_CommandEvent(int) {}
void CLI_OutputWarning(char*, int) {}
void CLI_OutputIndicator(LONG, LONG, char*) {}

// ---- Cursor and fields -------------------------------------------------------------

short CLI_CursorType() { return CustmData.GetCursorType(); }
void CLI_CursorType(short type) {
  if (type < 0 || type > 2) return;
  CustmData.SetCursorType(type);
  CustmData.ApplyToWindows();
}

void CLI_CursorLength(int length) {
  if (length <= 0) return;
  g_cursorLength = length;
  CLI_RedrawMainWindow();
}
int CLI_CursorLength() { return g_cursorLength; }

void CLI_SetParamBoxInitPosition(int field) {
  if (field >= 0 && field <= 9) g_paramStart = field;
}
int CLI_GetParamBoxInitPosition() { return g_paramStart; }

// The setting in force is the settings object's, which every paint reads:
// a change shows at once on the dimensions already drawn.
void CLI_ShowDecimals(int value) {
  if (value == CLI_ShowDecimals()) return;
  CustmData.SetSetSunpoRound(value ? 1 : 0);
  CustmData.WriteProfileLong("その他", "SetSunpoRound", value);
  CLI_RedrawMainWindow();
}
int CLI_ShowDecimals() { return CustmData.GetSetSunpoRound(); }

void CLI_UseFrameMenu(int use) {
  if (use == API_FrameSwitch(0)) return;
  API_FrameSwitch(0) = use;
  if (use) API_FrameSwitch(1) = 1;
  CLI_RedrawMainWindow();
  CustmData.WriteProfileLong("その他", "FrameUse", use);
  CustmData.WriteProfileLong("その他", "Frame", use ? 1 : 0);
}
int CLI_UseFrameMenu() {
  CLI_RedrawMainWindow();
  return API_FrameSwitch(0);
}
void CLI_ShowFrameMenu(int shown) {
  if (shown) API_FrameSwitch(0) = 1;
  API_FrameSwitch(1) = shown;
  CLI_RedrawMainWindow();
  CustmData.WriteProfileLong("その他", "FrameUse", shown ? 1 : 0);
  CustmData.WriteProfileLong("その他", "Frame", shown);
}
int CLI_ShowUseFrameMenu() {
  CLI_RedrawMainWindow();
  return API_FrameSwitch(1);
}

// ---- Main window -----------------------------------------------------------------------

HWND CLI_GetMainWindow() {
  C_WINDOW* w = App.Window();
  return w ? w->Hwnd() : nullptr;
}
char* CLI_GetMainWindow2() { return reinterpret_cast<char*>(CLI_GetMainWindow()); }
void CLI_GetMainWindow(C_MAINWINDOW** out) {
  if (out) *out = static_cast<C_MAINWINDOW*>(App.Window());
}

int CLI_GetMainWindowRect(int* x, int* y, int* width, int* height) {
  RECT r{};
  if (CFrameWnd* f = APP_GetMainFrameWindow())
    if (f->m_hWnd) GetWindowRect(f->m_hWnd, &r);
  if (x) *x = r.left;
  if (y) *y = r.top;
  if (width) *width = r.right - r.left;
  if (height) *height = r.bottom - r.top;
  return 0;
}

void CLI_MoveMainWindow(int x, int y, int width, int height) {
  if (CFrameWnd* f = APP_GetMainFrameWindow())
    if (f->m_hWnd) MoveWindow(f->m_hWnd, x, y, width, height, TRUE);
}

void CLI_RedrawMainWindow() {
  if (CFrameWnd* f = APP_GetMainFrameWindow())
    if (f->m_hWnd)
      RedrawWindow(f->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CLI_SetToolBarIcon(int button, int icon) {
  if (button >= 1 && button <= 22) g_toolIcons[button] = icon;
}
int API_GetToolBarIcon(int button) { return button >= 1 && button <= 22 ? g_toolIcons[button] : 0; }

namespace {
std::string g_mainIcon;
}  // namespace

void CLI_SetMainIcon(char* name) {
  if (!name) return;
  g_mainIcon = name;
  HINSTANCE module = App.Instance(RT_GROUP_ICON, name);
  HICON icon = module ? LoadIconA(module, name) : nullptr;
  CFrameWnd* f = APP_GetMainFrameWindow();
  if (!icon || !f || !f->m_hWnd) return;
  SendMessageA(f->m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SetClassLongA(f->m_hWnd, GCL_HICON, reinterpret_cast<LONG_PTR>(icon));
}
const char* API_GetMainIcon() { return g_mainIcon.c_str(); }

// ---- Progress ------------------------------------------------------------------------------

void CLI_CreateProgressBar(char* title) {
  if (API_FrameProgress(0, title, 0)) return;
  if (Progbar.m_hwnd && IsWindow(Progbar.m_hwnd)) Progbar.Close();
  Progbar.Create(title ? title : const_cast<char*>(""));
  Progbar.SetUnit("");
  Progbar.SetPos(0);
}

void CLI_SetProgressBarUnit(char* unit) {
  if (!API_FrameProgress(1, unit ? unit : "", 0)) Progbar.SetUnit(unit ? unit : "");
}

void CLI_SetProgressBarRange(unsigned long total) {
  if (!API_FrameProgress(2, nullptr, static_cast<uint32_t>(total))) Progbar.SetRange(total);
}

void CLI_SetProgressBarCount(unsigned long count) {
  if (!API_FrameProgress(3, nullptr, static_cast<uint32_t>(count))) Progbar.SetPos(count);
}

void CLI_DestroyProgressBar() {
  if (!API_FrameProgress(4, nullptr, 0)) Progbar.Close();
}

// ---- Help ----------------------------------------------------------------------------------

int APP_HelpOpened = 0;

void CLI_OpenHelp(char* folder, char* file, int context) {
  static C_HELP* help = new C_HELP();  // made on the first call, kept for the run
  char dir[1024] = "";
  if (folder && folder[0])
    sjis::CopyBounded(dir, sizeof dir, folder);
  else
    sjis::CopyBounded(dir, sizeof dir, App.Directory());
  help->Directory(dir);
  char name[1024] = "";
  if (file) sjis::CopyBounded(name, sizeof name, file);
  help->File(name);
  help->Create(App.Window(), static_cast<unsigned long>(context));
  APP_HelpOpened = 1;
}

// ---- Gradation ----------------------------------------------------------------------------

namespace {
bool ReadExt(LONG prim, CAD_PrimExtRec* ext) { return CurFile && CurFile->GetPrimExt(prim, ext) == 0; }
}  // namespace

int CLI_GetGradation(LONG prim, char* type, char* direction, char* third, short* colour1, short* colour2,
                     double* value) {
  CAD_PrimExtRec ext{};
  if (!ReadExt(prim, &ext)) return -1;
  if (type) *type = static_cast<char>(ext.GradKind);
  if (direction) *direction = static_cast<char>(ext.GradPattern);
  if (third) *third = static_cast<char>(ext.GradOutline);
  if (colour1) *colour1 = ext.GradColor1;
  if (colour2) *colour2 = ext.GradColor2;
  if (value) *value = ext.GradParam;
  return 0;
}

int CLI_GetGradation(LONG prim, char* type, char* direction, char* third, unsigned long* colour1,
                     unsigned long* colour2, double* value) {
  CAD_PrimExtRec ext{};
  if (!ReadExt(prim, &ext)) return -1;
  if (type) *type = static_cast<char>(ext.GradKind);
  if (direction) *direction = static_cast<char>(ext.GradPattern);
  if (third) *third = static_cast<char>(ext.GradOutline);
  if (colour1) *colour1 = ext.GradRgb;
  if (colour2) *colour2 = ext.GradRgb;
  if (value) *value = ext.GradParam;
  return 0;
}

int CLI_SetGradation(char, char, char, unsigned long, unsigned long, double) { return -1; }

// The four style boxes of the system menu bar, from the tables now in use.
void CLI_UpdateSystemMenu() { API_RefreshStyleBoxes(); }
