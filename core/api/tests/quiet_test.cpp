// Quiet projects through the interface: made, saved as packed projects,
// opened again by their packed name, saved into their unpacked copy, closed;
// the information reader on packed paths; failures that leave nothing
// behind and the old file whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/windowdata.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"

// The interface's calls as plug-ins declare them.
int CLI_NewProjectQuiet();
int CLI_OpenProjectQuiet(char* path);
void CLI_CloseProjectQuiet(int mode, LONG windowId);
int CLI_SaveProject(char* path);
int CLI_SetSaveProjectBitmap(int on);
int CLI_InfoLoad(char* path);
int CLI_InfoCountPlan();
int CLI_GetTempKMD(char* packedFile, char* outProject);
int CLI_GetTempKMD2Count();

namespace fs = std::filesystem;

namespace {

std::string Win(const std::string& host) {
  std::string w = "C:" + host;
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}
std::string Host(const std::string& win) {
  std::string h = win.substr(2);
  for (char& c : h)
    if (c == '\\') c = '/';
  return h;
}
std::vector<char> Buf(const std::string& s) {
  std::vector<char> b(s.begin(), s.end());
  b.resize(s.size() + 512, '\0');
  return b;
}
std::vector<uint8_t> Read(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::vector<std::string> TempFolders() {
  char tmp[MAX_PATH];
  GetTempPathA(sizeof tmp, tmp);
  std::vector<std::string> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(Host(tmp), ec))
    if (e.is_directory() && e.path().filename().string().rfind("~KM", 0) == 0) out.push_back(e.path());
  return out;
}

std::vector<std::string> g_hooks;
std::vector<std::string> g_thumbs;
int g_thumbResult = 0;

class Quiet : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-quiet-XXXXXX";
    root_ = mkdtemp(tmpl);
    g_hooks.clear();
    g_thumbs.clear();
    g_thumbResult = 0;
    CAD_Hooks().callPluginHook = [](const char* name) { g_hooks.push_back(name); };
    CAD_Hooks().saveThumbnail = [](const char* path) {
      g_thumbs.push_back(path);
      return g_thumbResult;
    };
    CLI_SetSaveProjectBitmap(1);
  }
  void TearDown() override {
    CAD_Hooks().callPluginHook = nullptr;
    CAD_Hooks().saveThumbnail = nullptr;
    PKD_DeleteTempKMD2();
    fs::remove_all(root_);
  }
  std::string W(const std::string& name) const { return Win(root_ + "/" + name); }
  std::string H(const std::string& name) const { return root_ + "/" + name; }
  // A new quiet project with one line, saved under the name.
  int MadeAndSaved(const std::string& name) {
    int id = CLI_NewProjectQuiet();
    EXPECT_GT(id, 0);
    CurFile->SetCurPrim(CurFile->InsertPrim());
    CurFile->DrawLine(0, 0, 100, 50);
    std::vector<char> p = Buf(W(name));
    EXPECT_EQ(CLI_SaveProject(p.data()), 0);
    return id;
  }
  std::string root_;
};

TEST_F(Quiet, ANewProjectHasTheDefaultDrawing) {
  LONG files = FileWindowList.CountFile();
  int id = CLI_NewProjectQuiet();
  ASSERT_GT(id, 0);
  EXPECT_EQ(FileWindowList.CountFile(), files + 1);
  ASSERT_NE(CurWindow, nullptr);
  EXPECT_EQ(CurWindow->GetWindowId(), id);
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  EXPECT_STREQ(info.Name, "noname");
  EXPECT_EQ(std::strlen(info.Date), 10u);
  EXPECT_EQ(info.Date[4], '/');
  EXPECT_EQ(info.Width, 420.0);  // A3, its long side as width
  EXPECT_EQ(info.Length, 297.0);
  EXPECT_EQ(info.Scale, 100.0);
  EXPECT_EQ(CurFile->GetEditFlag(), 0);
  EXPECT_EQ(CurFile->CountObject(), 1);  // the sentinel
  EXPECT_EQ(g_hooks, std::vector<std::string>{"TKMD_CustmLoad"});
  // Saving a project that was never named does nothing, not even the hook.
  g_hooks.clear();
  EXPECT_EQ(CLI_SaveProject(nullptr), -1);
  EXPECT_TRUE(g_hooks.empty());
  CLI_CloseProjectQuiet(1, id);
  EXPECT_EQ(FileWindowList.CountFile(), files);
  EXPECT_EQ(FileWindowList.FindWindow(id), nullptr);
  // The closed project's handle names no other window later.
  int next = CLI_NewProjectQuiet();
  EXPECT_NE(next, id);
  CLI_CloseProjectQuiet(1, next);
}

TEST_F(Quiet, PackedProjectsOpenSaveIntoTheirCopyAndClose) {
  // A fresh temporary copy packs and goes again.
  std::vector<std::string> folders = TempFolders();
  int copies = CLI_GetTempKMD2Count();
  int made = MadeAndSaved("x.kmd2");
  CLI_CloseProjectQuiet(1, made);
  EXPECT_EQ(TempFolders(), folders);
  EXPECT_EQ(CLI_GetTempKMD2Count(), copies);
  std::vector<uint8_t> packed = Read(H("x.kmd2"));
  ASSERT_GT(packed.size(), 20u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(packed.data())), "TKMD2 HEADER");
  EXPECT_EQ(packed[16], 3);  // project, setting and path file
  EXPECT_EQ(g_thumbs, std::vector<std::string>{W("x.BMP")});

  // Opened by its packed name, in either case of its extension.
  LONG prims = 1;
  for (const char* name : {"x.kmd2", "x.KMD2"}) {
    SCOPED_TRACE(name);
    std::vector<char> p = Buf(W(name));
    int id = CLI_OpenProjectQuiet(p.data());
    ASSERT_GT(id, 0);
    EXPECT_EQ(CurFile->FileName(), W(name));  // as given
    EXPECT_EQ(CurFile->CountPrim(), prims++);
    char copy[256];
    ASSERT_EQ(CLI_GetTempKMD(p.data(), copy), 0);
    // An edit saved under its own name goes into the copy and is packed.
    CurFile->SetCurPrim(CurFile->InsertPrim());
    CurFile->DrawLine(5, 5, 6, 6);
    CurFile->SetEdited();
    EXPECT_EQ(CLI_SaveProject(nullptr), 0);
    std::vector<uint8_t> project = Read(Host(copy)), again = Read(H("x.kmd2"));
    ASSERT_GT(again.size(), 20 + 3 * 36 + project.size());
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 20 + 3 * 36, again.begin() + 20 + 3 * 36 + project.size()), project);
    CLI_CloseProjectQuiet(1, id);
    EXPECT_FALSE(fs::exists(Host(copy)));
    EXPECT_EQ(CLI_GetTempKMD(p.data(), copy), -1);
  }
  std::vector<char> p = Buf(W("x.kmd2"));
  int id = CLI_OpenProjectQuiet(p.data());
  EXPECT_EQ(CurFile->CountPrim(), 3);
  CLI_CloseProjectQuiet(1, id);

  // The information reader counts its plans without opening it.
  LONG files = FileWindowList.CountFile();
  ASSERT_EQ(CLI_InfoLoad(p.data()), 0);
  EXPECT_EQ(CLI_InfoCountPlan(), 0);
  EXPECT_EQ(FileWindowList.CountFile(), files);
}

TEST_F(Quiet, KmcProjectsOpenAndSave) {
  int made = MadeAndSaved("y.kmc");
  CLI_CloseProjectQuiet(1, made);
  std::vector<char> p = Buf(W("y.kmc"));
  int id = CLI_OpenProjectQuiet(p.data());
  ASSERT_GT(id, 0);
  EXPECT_EQ(CurFile->CountPrim(), 1);
  CurFile->SetEdited();
  CLI_CloseProjectQuiet(2, id);  // saves the edited project first
  ASSERT_EQ(CLI_InfoLoad(p.data()), 0);
  EXPECT_EQ(CLI_InfoCountPlan(), 0);
}

TEST_F(Quiet, FailuresLeaveNoRecordAndTheOldFileWhole) {
  LONG files = FileWindowList.CountFile(), windows = FileWindowList.CountWindow();
  std::ofstream(H("bad.kmd2")) << "TKMD2 HEADER but not a packed project";
  std::ofstream(H("note.txt")) << "text";
  for (const char* name : {"bad.kmd2", "note.txt", "none.kmd"}) {
    SCOPED_TRACE(name);
    std::vector<char> p = Buf(W(name));
    EXPECT_EQ(CLI_OpenProjectQuiet(p.data()), -1);
    EXPECT_EQ(FileWindowList.CountFile(), files);
    EXPECT_EQ(FileWindowList.CountWindow(), windows);
  }
  int id = MadeAndSaved("z.kmd");
  std::vector<uint8_t> before = Read(H("z.kmd"));
  // Closing an edited project with mode 1 saves nothing.
  CurFile->SetCurPrim(CurFile->InsertPrim());
  CurFile->DrawLine(1, 1, 2, 2);
  CurFile->SetEdited();
  // A thumbnail that cannot be drawn does not fail the save.
  g_thumbResult = -1;
  std::vector<char> other = Buf(W("other.kmd"));
  EXPECT_EQ(CLI_SaveProject(other.data()), 0);
  // With the option off no thumbnail is asked for.
  g_thumbs.clear();
  CLI_SetSaveProjectBitmap(0);
  EXPECT_EQ(CLI_SaveProject(other.data()), 0);
  EXPECT_TRUE(g_thumbs.empty());
  // A pack that cannot be written leaves the project edited.
  CurFile->SetEdited();
  std::vector<char> nowhere = Buf(W("no/such/z.kmd2"));
  EXPECT_EQ(CLI_SaveProject(nowhere.data()), -1);
  EXPECT_EQ(CurFile->GetEditFlag(), 1);
  CLI_CloseProjectQuiet(1, id);
  EXPECT_EQ(Read(H("z.kmd")), before);
}

}  // namespace

namespace {

// A parts file keeps its settings in "Parts.Set" of the user's plug-in
// folder, not beside itself, and opening one reads them from there; the
// program's own folder, which every user shares, is left as it was.
TEST_F(Quiet, PartsFilesKeepTheirSettingsInTheUsersPluginFolder) {
  HINSTANCE saved = App.Instance();
  App.Instance(GetModuleHandleA("libtekcore.so"));
  setenv("XDG_CONFIG_HOME", H("config").c_str(), 1);
  struct Back {
    HINSTANCE instance;
    ~Back() {
      unsetenv("XDG_CONFIG_HOME");
      App.Instance(instance);
    }
  } back{saved};
  const std::string program = Host(std::string(App.Directory()) + "\\qzPlugins\\Parts.Set");
  const bool existed = fs::exists(program);
  const std::vector<uint8_t> before = Read(program);
  const std::string parts = H("config/tekuma/qzPlugins/Parts.Set");
  int id = CLI_NewProjectQuiet();
  ASSERT_GT(id, 0);
  CAD_LStyleStruct style{};
  std::strcpy(style.Name, "parts line");
  style.Id = 77;
  style.LineType = 1;
  ASSERT_GE(CurFile->m_lstyles.Set(&style, -1), 0);
  std::vector<char> p = Buf(W("door.KMP"));
  EXPECT_EQ(CLI_SaveProject(p.data()), 0);
  CLI_CloseProjectQuiet(1, id);
  EXPECT_TRUE(fs::exists(H("door.KMP")));
  EXPECT_FALSE(fs::exists(H("door.SET")));
  EXPECT_FALSE(fs::exists(H("door.PTH")));
  EXPECT_TRUE(fs::exists(parts));
  EXPECT_EQ(fs::exists(program), existed);
  EXPECT_EQ(Read(program), before);

  std::vector<char> q = Buf(W("door.KMP"));
  int opened = CLI_OpenProjectQuiet(q.data());
  ASSERT_GT(opened, 0);
  CAD_LStyleStruct read{};
  EXPECT_GE(CurFile->m_lstyles.Get(&read, 77), 0);
  EXPECT_STREQ(read.Name, "parts line");
  CLI_CloseProjectQuiet(1, opened);
}

}  // namespace
