#include "platform/kernel/module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/sjis.h"
#include "platform/kernel/lasterror.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/resource.h"

namespace {

struct NameCase {
  const char* decorated;
  const char* translated;
};

TEST(EntryName, TranslatesDecoratedNamesToGccNames) {
  // Right-hand sides are what g++ 12 gives the same declarations.
  const NameCase cases[] = {
      {"?TKMD_FileTypeDef@@YAXXZ", "_Z16TKMD_FileTypeDefv"},
      {"?EtcCadPartsPlace@@YAHXZ", "_Z16EtcCadPartsPlacev"},
      {"?TKMD_CustmInit@@YAHHH@Z", "_Z14TKMD_CustmInitii"},
      {"?TKMD_CustmHiddenMode@@YAHH@Z", "_Z20TKMD_CustmHiddenModei"},
      {"?f1@@YAXPAD@Z", "_Z2f1Pc"},
      {"?f2@@YAXPBD@Z", "_Z2f2PKc"},
      {"?f3@@YAXPAD0@Z", "_Z2f3PcS_"},    // back-reference / substitution
      {"?f4@@YAXPBD0@Z", "_Z2f4PKcS0_"},  // const char counts as its own entry
      {"?f5@@YAXPADPBD10@Z", "_Z2f5PcPKcS1_S_"},
      {"?f6@@YANNN@Z", "_Z2f6dd"},
      {"?f7@@YAXPBDZZ", "_Z2f7PKcz"},  // variadic
      {"?f8@@YAXPAXAAHABH@Z", "_Z2f8PvRiRKi"},
      {"?f9@@YAXPDDDEFGIM_N@Z", "_Z2f9PVKcchstjfb"},
      {"TKMD_CustmInit", "TKMD_CustmInit"},  // plain names stay
      {"?f@@YAHQ", ""},                      // cut short
      {"?f@@YAHHH", ""},                     // no terminator
      {"?f@@YAHXZjunk", ""},
      {"?f@C@@QAEHXZ", ""},  // member functions are not used
      {"?@@YAXXZ", ""},
      {"?f@@YAH9@Z", ""},  // back-reference to nothing
  };
  for (const NameCase& c : cases) EXPECT_EQ(kernel::TranslateEntryName(c.decorated), c.translated) << c.decorated;
}

std::string PluginHostPath() { return std::string(TEKUMA_BINARY_DIR) + "/testplugins/TestPlug.dll"; }
std::string PluginWinPath() { return winpath::ToWindows(PluginHostPath()); }

// An object of static life made before any module was loaded, so that it
// is destroyed after everything the module layer made for itself.
struct FreedAtExit {
  HMODULE module = nullptr;
  ~FreedAtExit() {
    if (module) FreeLibrary(module);
  }
} g_freedAtExit;

TEST(Module, AModuleFreedWhileTheProcessEndsIsFreedSafely) {
  // The application object frees its plug-ins from its destructor, as the
  // process ends.
  EXPECT_EXIT(
      {
        g_freedAtExit.module = LoadLibraryA(PluginWinPath().c_str());
        std::exit(g_freedAtExit.module ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Module, LoadsAPlugInAndFindsItsEntries) {
  HMODULE m = LoadLibraryA(PluginWinPath().c_str());
  ASSERT_NE(m, nullptr);

  auto fileType = kernel::ProcAs<void (*)()>(GetProcAddress(m, "?TKMD_FileTypeDef@@YAXXZ"));
  auto hook = kernel::ProcAs<int (*)(int, int)>(GetProcAddress(m, "?TKMD_CustmInit@@YAHHH@Z"));
  auto hook1 = kernel::ProcAs<int (*)(int)>(GetProcAddress(m, "?TKMD_CustmHiddenMode@@YAHH@Z"));
  auto count = kernel::ProcAs<int (*)(const char*, const char*)>(GetProcAddress(m, "?PluginCountChars@@YAHPBD0@Z"));
  auto plain = kernel::ProcAs<int (*)()>(GetProcAddress(m, "PluginPlainEntry"));
  auto calls = reinterpret_cast<int*>(GetProcAddress(m, "PluginCalls"));
  ASSERT_TRUE(fileType && hook && hook1 && count && plain && calls);
  fileType();
  EXPECT_EQ(*calls, 1);
  EXPECT_EQ(hook(3, 7), 307);
  EXPECT_EQ(hook1(1), 2);
  EXPECT_EQ(count("ab", "cde"), 5);
  EXPECT_EQ(plain(), 42);

  // Absent entries, the other hook form, and exports of the plug-in's own
  // dependencies (the platform library) are not the plug-in's.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(m, "?TKMD_CustmInit@@YAHXZ"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(m, "?TKMD_CustmTerm@@YAHHH@Z"), nullptr);
  EXPECT_EQ(GetProcAddress(m, "LoadLibraryA"), nullptr);
  EXPECT_EQ(GetProcAddress(m, "?Bad@@YAHQ"), nullptr);
  EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCEA(1)), nullptr);

  // One identity for the module however it is reached.
  EXPECT_EQ(kernel::ModuleOfAddress(reinterpret_cast<void*>(hook)), m);
  EXPECT_EQ(GetModuleHandleA("testplug.DLL"), m);
  HMODULE viaEx = nullptr;
  EXPECT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(calls), &viaEx));
  EXPECT_EQ(viaEx, m);

  char name[MAX_PATH];
  DWORD n = GetModuleFileNameA(m, name, sizeof name);
  EXPECT_EQ(std::string(name), PluginWinPath());
  EXPECT_EQ(n, PluginWinPath().size());
  // Too small a buffer: cut and terminated, the result is the size.
  char small[8];
  EXPECT_EQ(GetModuleFileNameA(m, small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small), PluginWinPath().substr(0, 7));

  // A second load counts: the module stays until the last FreeLibrary.
  std::string upper = PluginWinPath();
  sjis::ToUpper(&upper[0]);
  HMODULE again = LoadLibraryA(upper.c_str());  // case does not matter
  EXPECT_EQ(again, m);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandleA("TestPlug.dll"), m);
  EXPECT_NE(FindResourceA(m, "PLUGIN_DLG", RT_DIALOG), nullptr);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandleA("TestPlug.dll"), nullptr);
  // Its resources went with it.
  EXPECT_EQ(FindResourceA(m, "PLUGIN_DLG", RT_DIALOG), nullptr);
  EXPECT_FALSE(FreeLibrary(m));
  EXPECT_EQ(GetProcAddress(m, "PluginPlainEntry"), nullptr);
}

TEST(Module, FailuresAreNullNotCrashes) {
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA("C:\\no\\such\\Plugin.dll"), nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("NoSuchPlugin.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // A file that is there but is no module says why.
  std::string notElf = std::string(TEKUMA_BINARY_DIR) + "/module_test_not_elf.dll";
  std::FILE* f = std::fopen(notElf.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("MZ not an ELF file", f);
  std::fclose(f);
  EXPECT_EQ(LoadLibraryA(winpath::ToWindows(notElf).c_str()), nullptr);
  EXPECT_NE(kernel::LastLoadError().find("module_test_not_elf.dll"), std::string::npos) << kernel::LastLoadError();
  std::remove(notElf.c_str());
  EXPECT_FALSE(FreeLibrary(nullptr));
  int notAModule = 0;
  HMODULE bogus = reinterpret_cast<HMODULE>(&notAModule);
  EXPECT_EQ(GetProcAddress(bogus, "x"), nullptr);
  char buf[16] = "unchanged";
  EXPECT_EQ(GetModuleFileNameA(bogus, buf, sizeof buf), 0u);
  EXPECT_EQ(GetModuleHandleA("NoSuchPlugin.dll"), nullptr);
}

TEST(Module, MainProgramIsTheNullModule) {
  HMODULE main = GetModuleHandleA(nullptr);
  ASSERT_NE(main, nullptr);
  static int here = 0;
  EXPECT_EQ(kernel::ModuleOfAddress(&here), main);
  char a[MAX_PATH], b[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, a, sizeof a), 0u);
  ASSERT_GT(GetModuleFileNameA(main, b, sizeof b), 0u);
  EXPECT_STREQ(a, b);
  EXPECT_EQ(std::string(a).substr(0, 3), "C:\\");
  // The platform library is a module of its own.
  HMODULE platform = kernel::ModuleOfAddress(reinterpret_cast<void*>(&LoadLibraryA));
  EXPECT_NE(platform, main);
  EXPECT_EQ(GetModuleHandleA("libtekplatform.so"), platform);
}

TEST(Module, SearchesTheFileForTheTranslatedEntryName) {
  std::string plugin = PluginWinPath();
  EXPECT_TRUE(kernel::ModuleFileHasEntry(plugin.c_str(), "?TKMD_FileTypeDef@@YAXXZ"));
  EXPECT_TRUE(kernel::ModuleFileHasEntry(plugin.c_str(), "PluginPlainEntry"));
  EXPECT_FALSE(kernel::ModuleFileHasEntry(plugin.c_str(), "?G_fnReadXml@@YAHXZ"));
  EXPECT_FALSE(kernel::ModuleFileHasEntry("C:\\no\\such.dll", "?TKMD_FileTypeDef@@YAXXZ"));

  // A name across the reader's block boundary is found too.
  std::string host = std::string(TEKUMA_BINARY_DIR) + "/module_test_blocks.bin";
  std::FILE* f = std::fopen(host.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::string fill((1 << 16) - 5, 'x');
  std::fputs(fill.c_str(), f);
  std::fputs("_Z16EtcCadPartsPlacev", f);
  std::fclose(f);
  std::string win = winpath::ToWindows(host);
  EXPECT_TRUE(kernel::ModuleFileHasEntry(win.c_str(), "?EtcCadPartsPlace@@YAHXZ"));
  EXPECT_FALSE(kernel::ModuleFileHasEntry(win.c_str(), "?TKMD_FileTypeDef@@YAXXZ"));
  std::remove(host.c_str());
}

}  // namespace
