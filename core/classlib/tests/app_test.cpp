/*
 * Tests the library's App and Key globals and a message object. App is shared by the whole
 * program, so the tests put its instance back and free the modules they load; otherwise one test's
 * state would reach the next. The plug-in test uses a real module from the build folder and
 * follows it from loading through the resource search to its release.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"

namespace {

// The Windows form of a Linux path made of ASCII names.
std::string WinPath(const std::string& linux) {
  // For example, /tmp/a becomes C:\tmp\a.
  std::string w = "C:" + linux;
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}

std::string PluginPath() { return WinPath(std::string(TEKUMA_BINARY_DIR) + "/testplugins/TestPlug.dll"); }

}  // namespace

TEST(App, DirectoryAndFileOfTheCoreModule) {
  HINSTANCE saved = App.Instance();
  // With no module set, the folder is an empty string and not null.
  App.Instance(nullptr);
  EXPECT_STREQ(App.Directory(), "");
  App.Instance(GetModuleHandleA("libtekcore.so"));
  ASSERT_NE(App.Instance(), nullptr);
  std::string dir = App.Directory();
  EXPECT_EQ(dir, WinPath(std::string(TEKUMA_BINARY_DIR) + "/lib"));
  EXPECT_STREQ(App.File(), "libtekcore.so");
  App.Instance(saved);
}

TEST(App, TempFilePrefixKeepsThreeCharacters) {
  struct Case {
    const char* in;
    const char* kept;
  } cases[] = {
      {"KMD", "KMD"},  {"ABCDEF", "ABC"}, {"~K", "~K"},
      {"", ""},        {"表AB", "表A"},  // a double-byte character counts two bytes
      {"A表B", "A表"}, {"AB表", "AB"},   // never half of one
  };
  for (const auto& c : cases) {
    App.TempFilePrefix(c.in);
    EXPECT_STREQ(App.TempFilePrefix(), c.kept) << c.in;
  }
  // The prefix stays in App, so the last case's value would otherwise remain for later tests.
  App.TempFilePrefix("KMD");
}

TEST(App, LoadDllListsOnlyWhatLoaded) {
  // The counts below start from an empty list, so no other test may leave a plug-in loaded.
  ASSERT_EQ(App.CountDll(), 0);
  EXPECT_EQ(App.LoadDLL("C:\\no\\such\\folder\\Missing.dll"), 0);
  EXPECT_EQ(App.LoadDLL("Missing.dll"), 0);
  EXPECT_EQ(App.LoadDLL(""), 0);
  EXPECT_EQ(App.CountDll(), 0);
  ASSERT_EQ(App.LoadDLL(PluginPath().c_str()), 1);
  ASSERT_EQ(App.CountDll(), 1);
  // The module's folder became the current one.
  char cwd[512];
  ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  EXPECT_EQ(std::string(cwd), WinPath(std::string(TEKUMA_BINARY_DIR) + "/testplugins"));
  HINSTANCE h = App.Instance(0);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(h, GetModuleHandleA("TestPlug.dll"));
  // With one module loaded 0 is the sole valid index; 1 and -1 give null.
  EXPECT_EQ(App.Instance(1), nullptr);
  EXPECT_EQ(App.Instance(-1), nullptr);
  EXPECT_EQ(App.LoadDLL("C:\\no\\such\\Missing.dll"), 0);
  EXPECT_EQ(App.CountDll(), 1);

  // The resource search: the core first, then the plug-ins in load order.
  HINSTANCE core = GetModuleHandleA("libtekcore.so");
  HINSTANCE saved = App.Instance();
  App.Instance(core);
  EXPECT_EQ(App.Instance(RT_DIALOG, "PROGBAR_DLG"), core);  // both hold one
  EXPECT_EQ(App.Instance(RT_DIALOG, "plugin_dlg"), h);
  EXPECT_EQ(App.Instance(RT_ICON, "TINY_ICON"), h);  // an icon by its name
  EXPECT_EQ(App.Instance(RT_DIALOG, "NO_SUCH_DLG"), nullptr);
  // The name exists as a dialog, but the type must match too.
  EXPECT_EQ(App.Instance(RT_MENU, "PLUGIN_DLG"), nullptr);
  App.Instance(saved);
  App.FreeDLL();
  EXPECT_EQ(App.CountDll(), 0);
  EXPECT_EQ(GetModuleHandleA("TestPlug.dll"), nullptr);  // freed
  App.FreeDLL();                                         // nothing left to free twice
  EXPECT_EQ(App.CountDll(), 0);
}

TEST(Key, KeepsTheLastCodes) {
  // Three different values, so that codes sharing one store would be noticed.
  Key.Down(0x41);
  Key.Up(0x42);
  Key.Char('a');
  EXPECT_EQ(Key.Down(), 0x41);
  EXPECT_EQ(Key.Up(), 0x42);
  EXPECT_EQ(Key.Char(), 'a');
}

TEST(Message, StartsWithAnEmptyTitleAndNoTexts) {
  C_MESSAGE m;
  ASSERT_NE(m.Title(), nullptr);
  EXPECT_STREQ(m.Title(), "");
  EXPECT_EQ(m.Status(), 0u);
  EXPECT_EQ(m.InvalidText(), nullptr);
  EXPECT_EQ(m.NotInteger(), nullptr);
  char t[] = "不正な入力です。";
  m.InvalidText(t);
  m.Status(0x1000);
  // On char pointers EXPECT_EQ compares addresses: the object must hand back the very pointer it
  // was given.
  EXPECT_EQ(m.InvalidText(), t);
  EXPECT_EQ(m.Status(), 0x1000u);
}
