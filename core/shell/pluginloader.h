// The plug-in loader and the add-on hooks.
//
// At start-up the loader looks through the plug-in folder ("qzPlugins"
// beside the core) for modules that carry one of the known entries and
// loads them: file-type plug-ins register their types at once, the entries
// of the parts-placement, XML and spreadsheet plug-ins are kept for the
// commands that call them. Modules named on the command line ("/DLL=") are
// loaded as they are. Every loaded module then takes part in the add-on
// hooks: "TKMD_Custm..." functions called in each module in load order.
//
// What is loaded, and how often:
// - a candidate is a regular file of the folder (a symbolic link is never
//   followed, so nothing outside the folder is reached) whose name ends in
//   ".DLL" in any case, that is an ELF shared object and whose bytes hold
//   the entry's name as this platform spells it; nothing else is loaded;
// - a module that several passes (or the command line) take is loaded and
//   listed once; the hooks are called once in it;
// - a module that holds the name but does not export the entry leaves the
//   application's module list again, so no hook, resource lookup or final
//   unload reaches it;
// - the loader gives the process's current folder back after each load.
#pragma once

#include <string>

// The kept entries, 0 while absent.
enum APP_PluginEntryKind {
  APP_ENTRY_PARTS_PLACE = 0,  // command 393
  APP_ENTRY_READ_XML,         // command 154
  APP_ENTRY_XML_PARTS,        // command 394
  APP_ENTRY_XML_PARTS_SAVE,   // command 155
  APP_ENTRY_EXCEL,            // command 167
  APP_ENTRY_COUNT
};
using APP_PluginEntry = int (*)();

// The four folder passes over the plug-in folder, then the menu bar is
// redrawn. Always 0.
int APP_LoadPlugins();
// The same over a given folder (a Windows path).
int APP_LoadPluginsFrom(const char* folder);
// The "/DLL=" modules of the application's command line (or of the given
// one): each is loaded, or reported in a message box and the log.
void APP_LoadCommandLineDlls();
void APP_LoadCommandLineDlls(const char* commandLine);

APP_PluginEntry APP_GetPluginEntry(int kind);
// The entry of the command, called: its answer, or -1 when absent.
int APP_CallPluginEntry(int kind);

// Calls the hook in every loaded module in its form without arguments and
// in its form with the current window's project and window ids (0 and 0
// without a current window); the answer of the last module with the second
// form, -1 when none has it.
int APP_CallCustmHook(const char* name);
// The one-integer form: the last answer, -1 when no module has it.
int APP_CallCustmHookInt(const char* name, int value);

// 1 when the bytes of text occur anywhere in the file, 0 otherwise or when
// the file cannot be read.
int API_FileContainsString(const char* path, const char* text);

// Drops the kept entries (the modules go with C_APP::FreeDLL).
void APP_ForgetPluginEntries();
