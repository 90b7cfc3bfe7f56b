// PLACEHOLDER, to be deleted when the shell-frame work is merged: the least
// of the settings file, message bank, command-log opening, shell accessors
// and bar buttons that the start-up, the routing and the view call. The real
// ones replace these names one for one.
#pragma once

#include <string>
#include <vector>

class CMainFrame;
class CTkmdView;
class CTkmdDoc;
class C_WINDOW;

// Folders. The application folder is the core module's folder; its
// "qzPlugins" holds what the system is delivered with (plug-ins, message
// files). The files the shell writes (settings, "tkmd.sys", command logs)
// go to the same-named folder under the user's configuration folder.
std::string APP_PluginFolder();
std::string APP_UserPluginFolder();
// "Tkmd.ini" of the user's plug-in folder.
std::string APP_SettingsPath();

// The settings file: what the start-up reads and writes.
int CUST_GetProfileInt(const char* section, const char* key, int defaultValue);
std::string CUST_GetProfileString(const char* section, const char* key, const char* defaultValue);
void CUST_WriteProfileLong(const char* section, const char* key, long value);
// Reads the settings the start-up applies, then the message files; 0 when a
// message file could not be read (after its message boxes).
int CUST_Init();

// Message bank: the named message files must all open and carry a header.
int APP_LoadMessageFiles();
void CLI_OutputMessage(unsigned long number);
// The numbers shown since the start (for the tests of what a command shows).
const std::vector<unsigned long>& APP_ShownMessages();

// Command log: settings from the settings file, flush at idle time.
void APP_OpenCommandLog(int on, int sizeMB);
void APP_FlushCommandLog();
void APP_CloseCommandLog();
void APP_LogCommandStart(int id);

// Accessors.
CMainFrame* APP_GetMainFrame();
CTkmdView* APP_GetView();
void APP_SetView(CTkmdView* view);
// The class library's main-window object (bound to the main frame).
C_WINDOW* APP_LibMainWindow();
CTkmdDoc* APP_GetViewDocument();
long APP_GetViewWindowId();
CTkmdView* APP_FindViewByWindow(long windowId);
int APP_CountDocuments();

// Coordinate-box buttons: their checks follow the state (no bars yet).
void APP_UpdatePickButtons(int on);
void APP_ToggleCursorConstraint(int id);
void APP_UpdateSelectButtons(int id);
