/*
 * Builds both plug-in folder paths as Windows paths; the user's folder is created on every
 * request, before its path is converted.
 */
#include "core/api/folders.h"

#include "core/classlib/app.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"

std::string APP_PluginFolder() { return std::string(App.Directory()) + "\\qzPlugins"; }

std::string APP_UserPluginFolder() {
  std::string linux = kernel::UserPluginFolder();
  kernel::MakeFolders(linux);
  return winpath::ToWindows(linux);
}

std::string APP_SettingsPath() { return APP_UserPluginFolder() + "\\Tkmd.ini"; }
