// The application shell: the application object and its start-up and
// shut-down, the shell-control object with the central execution of
// commands, the command routing, the error trap and the exports for the
// host program.
//
// The start-up runs on the host's first GetDllMainWnd (loading the library
// only builds the application object), in the fixed order of its steps and
// three phases; a failed step makes GetDllMainWnd answer 0 with the
// application undone again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/api/state.h"
#include "core/shell/shellcontrol.h"
#include "platform/mfc/afxwin.h"

class CAD_DrawComClass;
class CTkmdDoc;

// ---- The application object ---------------------------------------------
class CTkmdApp : public CWinApp {
 public:
  CTkmdApp();
  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnIdle(LONG count) override;
  int ExitInstance() override;
  // The message loop with the error trap's recovery point around it.
  int Run() override;
  // File New with the new-document-in-progress flag set meanwhile.
  void NewDocument();
  // The command-range handler (ids 1 to 10000); the base's registration of
  // a range stays visible beside it.
  using CWinApp::OnCommandRange;
  void OnCommandRange(UINT id);
};
extern CTkmdApp theApp;
// The process command-line record.
extern CCommandLineInfo APP_CmdInfo;

// Flags kept by the shell (0 at load).
extern int32_t APP_StartupComplete;
extern int32_t APP_NewDocBuildsProject;
// The project dialog the new-project routine shows for the new window: 1
// keeps the project, 0 (a Cancel) drops it. Set by the dialogs' library.
extern int (*APP_ProjectDialog)(LONG windowId);
extern int32_t APP_EmbeddedStart;
extern int32_t APP_NewDocInProgress;
extern int32_t APP_ShellType;
// The start-up file name: from the command line or handed over by a second instance.
extern std::string APP_StartupFile;
// Once the drawing view exists, the project of the start-up file moves into
// it: the start-up opened it before there was a view, in a window of its
// own that nobody sees. Nothing when there is no such project, when the
// view shows it already or when it holds changes.
void APP_ShowStartupFileInView();
// Closes the start-up's documents nobody sees once the drawing view shows a
// project of its own (unnamed and unchanged ones only).
void APP_DropUnseenStartupDocuments();
// Gives the drawing view the first project of a hidden frame (the start-up
// opens recovered projects before the view exists), when the view's own is
// fresh or closed; the hidden frame closes.
void APP_ShowHiddenProjectInView();
// The documents whose projects show in frames of their own beside the
// drawing view (frames nobody sees on the desktop), in the template's order.
std::vector<CTkmdDoc*> APP_HiddenProjectDocuments();
// The project of such a document comes into the drawing view. A fresh or
// closed project of the view makes room (the frame closes); a person's
// project trades places with it, going to that frame with its window,
// items, names and unsaved state. 1 when it came, else 0.
int APP_BringProjectIntoView(CTkmdDoc* doc);

// The desktop application: set by a host that gives a person the whole
// application before it starts the core (0 at load). The start-up then
// keeps the main menu whole instead of reducing it to what the library
// build offers, the main frame passes every command of its menu on, and
// the command handler drops no id.
extern int32_t APP_DesktopApplication;
void APP_SetDesktopApplication(int on);
// Whether a command id is answered by a command that is there: one of the
// group dispatchers' tables names a built command for it, or the central
// execution handles it itself. A menu item or button of an id that is not
// built is greyed, never a choice that silently does nothing.
int APP_IsCommandBuilt(int id);
// The last id that reached the central execution (or the command handler's
// save), and whether a part of it took the id: a dispatcher, a row of the
// built-in switch, or the execution's own handling of the id.
struct APP_CommandRecord {
  int id;
  int taken;
};
extern APP_CommandRecord APP_LastCommand;

// The router: shortcut-menu items and command accelerators of the running
// command go to the view control, everything else to the central execution.
int APP_RouteCommand(int id);
// The commands the shell handles itself; 1 when the id was one of them.
int APP_ExecBuiltinCommand(int id);
// Removes the occurrence-th item (counted from 0) whose text, cut at its
// first "(", equals itemText (empty: a separator) from the menu at menuPos
// of the main frame's menu bar, or from its sub-menu named subMenuText.
int APP_DeleteMenuItem(int menuPos, const char* subMenuText, int occurrence, const char* itemText);
// The start-up's reduction of the main menu to what this library offers.
void APP_ReduceMainMenu();
// A text cut at its first "(" or at its tab, the accelerator part
// (double-byte characters stepped over).
std::string APP_CutAtParenthesis(const char* text);

int CLI_ExecTkmdCommand(int id);

// The class library's main-window object (message boxes over the main frame),
// kept in core/api/state.cpp.
class C_WINDOW;
C_WINDOW* APP_LibMainWindow();
// The help on using help (the main help file is the class library's `Help`).
class C_HELP;
extern C_HELP APP_HelpOnHelp;

// The coordinate box's buttons follow the state: the pick buttons the pick
// flags (all unchecked with on 0); the constraint buttons the active
// constraint; one selection-mode button (1309, 1311, 1314), which becomes
// the selection mode; the selection-kind buttons 1301 to 1304 the kind of
// id (1301 for 1301, 1305, 1315 and so on); the scan-range button 1319 a
// current project whose scan mode is off.
void APP_UpdatePickButtons(int on);
void APP_ToggleCursorConstraint(int id);
void APP_SetSelectMode(int id);
void APP_UpdateSelectButtons(int id);
// Switches a cursor constraint (1341 or 1342) on or off: the word the view
// reads and the buttons that show it.
void APP_ToggleConstraint(int id);
void APP_UpdateScanModeButton();

// ---- Error trap ----------------------------------------------------------
// Installs the trap for floating-point errors, illegal instructions, access
// violations and aborts; the window is kept. The handler itself only records
// the signal and runs the emergency save prepared in advance (see errortrap.cpp).
void APP_SetErrorTrap(HWND window);
// Writes every changed project as its auto-save copy with the recovery list
// (the emergency save); 0, or the result of the first failing save.
int APP_EmergencySaveAll();
// Takes the trap off: the handling from before it comes back.
void APP_ResetErrorTrap();
HWND APP_ErrorTrapWindow();

// ---- Exports for the host -----------------------------------------------
HWND GetDllMainWnd();
CWinApp* GetDllApp();
int Vantic_DllMain(HINSTANCE instance, DWORD reason, void* reserved);
