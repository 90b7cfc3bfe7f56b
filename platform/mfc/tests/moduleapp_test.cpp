#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxwin.h"

// A plug-in's own application object: the process's application stays,
// the plug-in's module gets a state of its own that finds its resources.
namespace {

constexpr UINT kPluginDialog = 700;  // only the plug-in has it

// Ends at once: DoModal says whether the template was found (IDOK) or not (-1).
class Probe : public CDialog {
 public:
  Probe() : CDialog(kPluginDialog) {}
  BOOL OnInitDialog() override {
    EndDialog(IDOK);
    return TRUE;
  }
};

HMODULE LoadPlugin() {
  return LoadLibraryA(winpath::ToWindows(std::string(TEKUMA_BINARY_DIR) + "/testplugins/AppPlug.dll").c_str());
}

TEST(ModuleApp, APluginsAppKeepsTheProcessAppAndGivesItsModuleItsResources) {
  for (const bool withApp : {true, false}) {
    SCOPED_TRACE(withApp ? "an application exists" : "no application");
    std::unique_ptr<CWinApp> main(withApp ? new CWinApp("Main") : nullptr);
    ASSERT_EQ(AfxGetApp(), main.get());
    const HINSTANCE before = AfxGetResourceHandle();

    HMODULE plugin = LoadPlugin();
    ASSERT_NE(plugin, nullptr) << kernel::LastLoadError();
    auto object = kernel::ProcAs<CWinApp* (*)()>(GetProcAddress(plugin, "PluginAppObject"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(AfxGetApp(), main.get());
    EXPECT_EQ(AfxGetResourceHandle(), before);
    AFX_MODULE_STATE* state = AfxFindModuleState(plugin);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state, object()->ModuleState());
    EXPECT_EQ(state->m_pCurrentWinApp, object());
    EXPECT_EQ(state->m_hCurrentInstanceHandle, plugin);
    EXPECT_EQ(object()->m_hInstance, plugin);
    EXPECT_EQ(AfxFindModuleState(nullptr), nullptr);

    // The template is the plug-in's: found in its state, not in the process's.
    EXPECT_EQ(Probe().DoModal(), -1);
    {
      AFX_MANAGE_STATE(state);
      EXPECT_EQ(AfxGetModuleState(), state);
      EXPECT_EQ(AfxGetResourceHandle(), plugin);
      EXPECT_EQ(AfxGetInstanceHandle(), plugin);
      EXPECT_EQ(Probe().DoModal(), IDOK);
      // A resource module set in the plug-in's state is the plug-in's alone.
      const HMODULE program = GetModuleHandleA(nullptr);
      AfxSetResourceHandle(program);
      EXPECT_EQ(AfxGetResourceHandle(), program);
      EXPECT_EQ(Probe().DoModal(), -1);
      AfxSetResourceHandle(nullptr);
      EXPECT_EQ(AfxGetResourceHandle(), plugin);
    }
    EXPECT_EQ(AfxGetResourceHandle(), before);
    EXPECT_NE(AfxGetModuleState(), state);

    // Unloaded, the plug-in's state is gone and the application is as it was.
    ASSERT_TRUE(FreeLibrary(plugin));
    EXPECT_EQ(AfxFindModuleState(plugin), nullptr);
    EXPECT_EQ(AfxGetApp(), main.get());
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(ModuleApp, ASecondAppObjectOfTheProgramDoesNotReplaceTheFirst) {
  CWinApp main("Main");
  {
    CWinApp second("Second");
    EXPECT_EQ(AfxGetApp(), &main);
    EXPECT_NE(second.ModuleState(), nullptr);
  }
  EXPECT_EQ(AfxGetApp(), &main);
  EXPECT_EQ(main.ModuleState(), nullptr);
}

}  // namespace
