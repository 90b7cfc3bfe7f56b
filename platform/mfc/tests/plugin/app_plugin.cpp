// A plug-in for the framework tests: an application object of its own, as
// a plug-in has one for its module's state, and a dialog template of its own.
#include "platform/mfc/afxwin.h"

namespace {
class PluginApp : public CWinApp {
 public:
  PluginApp() : CWinApp("Plug-in Test") {}
};
PluginApp g_pluginApp;
}  // namespace

extern "C" CWinApp* PluginAppObject() { return &g_pluginApp; }
