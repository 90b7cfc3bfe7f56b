// Where the system's files lie. The application folder is the core module's
// folder; its "qzPlugins" holds what the system is delivered with (plug-ins,
// message files, the splash program). What the shell writes — the settings
// file "Tkmd.ini", "tkmd.sys", the command logs, emergency saves — goes to
// the same-named folder under the user's configuration folder, which is
// made when first asked for.
#pragma once

#include <string>

std::string APP_PluginFolder();
std::string APP_UserPluginFolder();
// "Tkmd.ini" of the user's plug-in folder.
std::string APP_SettingsPath();
