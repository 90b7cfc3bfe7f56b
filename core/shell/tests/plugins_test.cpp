// The plug-in loader with test plug-ins built beside the tests, file types,
// menus and plug-in commands, and projects opened, saved and closed as
// documents of the drawing view.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/extobj.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/styles.h"
#include "core/classlib/app.h"
#include "core/commands/drawdispatch.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/archiver.h"
#include "core/io/filedialog.h"
#include "core/io/thumblist.h"
#include "core/shell/menus.h"
#include "core/shell/pluginloader.h"
#include "core/shell/projects.h"
#include "core/shell/recent.h"
#include "core/shell/shell.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/kernel/module.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/toolbar.h"
#include "platform/user/treeview.h"

namespace {

using shelltest::ShellTest;

template <class F>
F Fn(const char* module, const char* name) {
  HMODULE m = GetModuleHandleA(module);
  return m ? kernel::ProcAs<F>(GetProcAddress(m, name)) : nullptr;
}

bool HasBox(const std::string& part) {
  for (const script::Shown& s : script::History())
    if (s.text.find(part) != std::string::npos) return true;
  return false;
}

// A dialog of this template (or caption) was shown.
bool HasDialog(const std::string& name) {
  for (const script::Shown& s : script::History())
    if (s.kind == "dialog" && (s.caption == name || s.text == name)) return true;
  return false;
}

bool FileExists(const std::string& linuxPath) {
  struct stat st;
  return stat(linuxPath.c_str(), &st) == 0;
}

class PluginTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    FileDialogs.ClearFileTypes();
    API_ResetPluginMenus();
    APP_ClearRecentFiles();
    // Temporary copies of this test's projects stay in its own folder, out
    // of the way of other programs that look at the shared one.
    const char* tmp = std::getenv("TMPDIR");
    keptTmp_ = tmp ? tmp : "";
    hadTmp_ = tmp != nullptr;
    std::system(("mkdir -p '" + dir_ + "/tmp'").c_str());
    setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
    plugins_ = dir_ + "/plugins";
    std::string built = std::string(TEKUMA_BINARY_DIR) + "/testplugins/shell";
    std::system(("mkdir -p '" + plugins_ + "' && cp '" + built + "'/*.dll '" + plugins_ + "'/").c_str());
    // Not an ELF file, though it holds the entry's name.
    shelltest::WriteText(plugins_ + "/Text.dll", "_Z16TKMD_FileTypeDefv");
    // A link that leads out of the folder.
    std::system(("mkdir -p '" + dir_ + "/outside' && cp '" + built + "/TestHooks.dll' '" + dir_ +
                 "/outside/Outside.dll' && ln -s '" + dir_ + "/outside/Outside.dll' '" + plugins_ + "/Link.dll'")
                    .c_str());
  }
  void TearDown() override {
    ShellTest::TearDown();
    if (hadTmp_)
      setenv("TMPDIR", keptTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    App.FreeDLL();
    APP_ForgetPluginEntries();
    FileDialogs.ClearFileTypes();
    API_ResetPluginMenus();
  }
  void Load() { APP_LoadPluginsFrom(Win(plugins_).c_str()); }

  std::string plugins_;
  std::string keptTmp_;
  bool hadTmp_ = false;
};

TEST_F(PluginTest, LoaderTakesOnlySharedObjectsWithTheEntryOnceEach) {
  ASSERT_TRUE(Start());
  // The plug-ins of the build's own folder, loaded at the start.
  const LONG dlls = App.CountDll(), types = FileDialogs.CountFileTypes();
  Load();
  // FileType (both the file-type and the parts pass take it), Command and
  // Hooks: each listed once. NoExport held the name only, Text is no shared
  // object, Link leads outside the folder.
  EXPECT_EQ(App.CountDll(), dlls + 3);
  for (LONG i = 0; i < App.CountDll(); ++i)
    for (LONG k = 0; k < i; ++k) EXPECT_NE(App.Instance(i), App.Instance(k));
  EXPECT_EQ(GetModuleHandleA("TestNoExport.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleA("Outside.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleA("Link.dll"), nullptr);
  ASSERT_EQ(FileDialogs.CountFileTypes(), types + 1);
  EXPECT_STREQ(FileDialogs.GetFileType(types)->PatternUpper, "*.XYZ");
  EXPECT_EQ(APP_CallPluginEntry(APP_ENTRY_PARTS_PLACE), 393);
  EXPECT_EQ(APP_CallPluginEntry(APP_ENTRY_EXCEL), -1);
  // The drawing dispatcher calls the same entry for command 393.
  ASSERT_NE(G_fnEtcCadPartsPlace, nullptr);
  EXPECT_EQ(G_fnEtcCadPartsPlace(0), 393);
  EXPECT_EQ(G_fnCreateExcelData, nullptr);
  // The process's current folder is the one it was before.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_NE(std::string(cwd), plugins_);

  // Hooks: called once in each module; the two-argument form's answer counts.
  auto calls = Fn<int (*)(const char*)>("TestHooks.dll", "HookCalls");
  ASSERT_NE(calls, nullptr);
  int before = calls("Init"), plain = calls("InitPlain");
  APP_CallCustmHook("TKMD_CustmInit");
  EXPECT_EQ(calls("Init"), before + 1);
  EXPECT_EQ(calls("InitPlain"), plain + 1);
  EXPECT_EQ(APP_CallCustmHook("TKMD_CustmNoSuchHook"), -1);
  EXPECT_EQ(APP_CallCustmHookInt("TKMD_CustmHiddenMode", 1), 41);

  // Loading the folder again adds nothing.
  Load();
  EXPECT_EQ(App.CountDll(), dlls + 3);
  EXPECT_EQ(FileDialogs.CountFileTypes(), types + 2);  // the entry runs again, as a second registration
}

TEST_F(PluginTest, CommandLineModulesAreUpperCasedAndAFailureIsSaid) {
  ASSERT_TRUE(Start());
  const LONG dlls = App.CountDll();  // the build's own plug-ins
  std::string hooks = Win(plugins_ + "/TestHooks.dll");
  APP_LoadCommandLineDlls(("x /dll=" + hooks + " /DLL= /DLL=C:\\NO\\SUCH.DLL").c_str());
  EXPECT_EQ(App.CountDll(), dlls + 1);  // found through the case-blind path layer
  EXPECT_TRUE(HasBox("が見つからないかﾊﾞｰｼﾞｮﾝが違います"));
  Load();  // the folder's pass lists it no second time
  EXPECT_EQ(App.CountDll(), dlls + 3);
}

TEST_F(PluginTest, FileContainsStringFindsTheEndButNotACutText) {
  std::string f = dir_ + "/bytes.bin";
  shelltest::WriteText(f, std::string("ab\0cdTKMD", 9));
  EXPECT_EQ(API_FileContainsString(Win(f).c_str(), "TKMD"), 1);
  EXPECT_EQ(API_FileContainsString(Win(f).c_str(), "TKMDX"), 0);
  EXPECT_EQ(API_FileContainsString(Win(f).c_str(), "cdT"), 1);
  EXPECT_EQ(API_FileContainsString(Win(dir_ + "/none").c_str(), "a"), 0);
}

TEST(FileTypes, PatternsHoldTheExtensionAndTextsAreCut) {
  FileDialogSettings s;
  auto reader = [](char*, LONG, LONG, int) { return 0; };
  auto writer = [](char*, int) { return 0; };
  s.AddFileType("DXF", "*.DXF;*.dwg", reader, nullptr, 0);
  s.AddFileType("長い名前の種類です長い名前の種類です", "*.abcdefghijkl", nullptr, writer, 0);
  struct Case {
    const char* ext;
    bool reads;
  } cases[] = {{".DXF", true}, {".dxf", true}, {".DX", true}, {".DWG", true},
               {".XF", false}, {"", false},    {".", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    EXPECT_EQ(s.FindReader(c.ext) != nullptr, c.reads);
  }
  EXPECT_EQ(s.FindWriter(".DXF"), nullptr);  // the first type has no writer
  const CAD_FileTypeStruct* t = s.GetFileType(1);
  EXPECT_EQ(std::strlen(t->Name), 30u);  // 15 double-byte characters fit in 31 bytes
  EXPECT_STREQ(t->Pattern, "*.abcdefghi");
  EXPECT_STREQ(t->PatternUpper, "*.ABCDEFGHI");
}

TEST_F(PluginTest, MenuAndCommandOfAPluginRunWithTheirParameter) {
  ASSERT_TRUE(Start());
  Load();
  int starts = Fn<int (*)()>("TestCommand.dll", "CmdStarts")();
  APP_CallCustmHook("TKMD_CustmInit");
  int popup = Fn<int (*)()>("TestCommand.dll", "CmdPopup")();
  EXPECT_GT(popup, 1);
  EXPECT_EQ(Fn<int (*)()>("TestCommand.dll", "CmdAppend")(), 1);
  EXPECT_EQ(Fn<int (*)()>("TestCommand.dll", "CmdAttach")(), 1);
  EXPECT_EQ(Fn<int (*)()>("TestCommand.dll", "CmdAdd")(), 1);
  // One record for the item and its command; the bar's pop-up is named without its mark.
  char path[] = "ﾌﾟﾗｸﾞｲﾝ/ﾌﾟﾗｸﾞｲﾝ作図";
  EXPECT_EQ(CLI_GetMenuId(path), 6000u);
  char bare[] = "ﾌﾟﾗｸﾞｲﾝ(&P)";
  EXPECT_EQ(CLI_GetMenuId(bare), static_cast<unsigned>(popup));
  ASSERT_NE(API_FindPluginCommand(6000), nullptr);
  EXPECT_STREQ(API_FindPluginCommand(6000)->Prompt, "始点を指示");
  EXPECT_EQ(CLI_ExecTkmdCommand(6000), 1);
  EXPECT_EQ(Fn<int (*)()>("TestCommand.dll", "CmdStarts")(), starts + 1);
  EXPECT_STREQ(Fn<const char* (*)()>("TestCommand.dll", "CmdParam")(), "MODE=2");
  EXPECT_EQ(static_cast<void*>(CommandState.Command), Fn<void* (*)()>("TestCommand.dll", "CmdObject")());
  EXPECT_EQ(API_GetRunningPluginCommand(), 6000u);
}

TEST_F(PluginTest, CommandTableRules) {
  ASSERT_TRUE(Start());
  // A record made without a menu (-1) is found by its text alone, never
  // through a record before the table.
  EXPECT_EQ(CLI_AppendMenu(0xFFFFFFFFu, 6001, "単独", 1, "MYICON"), 1);
  char lone[] = "単独";
  EXPECT_EQ(CLI_GetMenuId(lone), 6001u);
  EXPECT_STREQ(CLI_GetMenuIcon(6001), "MYICON");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CLI_GetMenuIcon(70000)), 4464u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CLI_GetMenuIcon(1405)), 1405u);
  // The object form with the callback type registers nothing.
  static int dummy;
  EXPECT_EQ(CLI_AddCommand(6002, 2, static_cast<void*>(&dummy)), 0);
  EXPECT_EQ(API_FindPluginCommand(6002), nullptr);
  auto cb = []() { return 77; };
  EXPECT_EQ(CLI_AddCommand(6000, 2, +cb), 1);
  EXPECT_EQ(API_ExecPluginCommand(6000), 77);
  EXPECT_EQ(CLI_AddCommand2(6000, nullptr, nullptr, nullptr), 6002u);
  EXPECT_EQ(CLI_AddCommand2(6999, nullptr, nullptr, nullptr), 0u);
  // A freed record is taken by the next new id; masks still reach later records.
  EXPECT_EQ(CLI_DelCommand(6000), 1);
  EXPECT_EQ(CLI_SetMenuMask(6002, 4), 1);
  int count = API_CountPluginCommands();
  EXPECT_EQ(CLI_AddCommand(6100, 2, +cb), 1);
  EXPECT_EQ(API_CountPluginCommands(), count);
  // Texts are cut to their fields.
  std::string longParam(200, 'p');
  EXPECT_EQ(CLI_AddCommand(6101, 2, +cb, nullptr, nullptr, &longParam[0]), 1);
  EXPECT_EQ(std::strlen(API_FindPluginCommand(6101)->Param), 129u);
}

class ProjectTest : public PluginTest {
 protected:
  HWND StartWithView() {
    if (!Start()) return nullptr;
    Load();
    return MakeHostWithView("ProjectHost");
  }
  std::string Project(const std::string& name) { return dir_ + "/" + name; }
};

TEST_F(ProjectTest, SaveWritesTheFilesAndOpenReadsThemBack) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_NE(APP_GetView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  char name[] = "保存試験";
  CLI_SetProjectName(name);
  std::string kmd = Project("x.kmd");
  // An external object whose path the path file carries.
  std::string t1 = Project("t1.txt"), t2 = Project("t2.txt");
  shelltest::WriteText(t1, "one");
  shelltest::WriteText(t2, "two");
  std::string winT1 = Win(t1);
  const LONG ext = CLI_InsertExternalTextFile(0, 0, 5, 5, &winT1[0]);
  ASSERT_GT(ext, 0);
  CurFile->SetFileName(Win(kmd).c_str());
  CurFile->SetEditFlag(1);
  ASSERT_EQ(APP_SaveProject(103), 0);
  EXPECT_TRUE(HasBox("保存が終了しました。"));
  EXPECT_EQ(CurFile->GetEditFlag(), 0);
  for (const char* e : {".SET", ".PTH", ".BMP"}) EXPECT_TRUE(FileExists(Project(std::string("x") + e))) << e;
  // The thumbnail is a 200 x 120 picture.
  std::string bmp = Project("x.BMP");
  std::string check = "/usr/bin/python3 -c \"from PIL import Image; im=Image.open('" + bmp +
                      "'); import sys; sys.exit(0 if im.size==(200,120) else 1)\"";
  EXPECT_EQ(std::system(check.c_str()), 0);

  // The companions are what the open reads: a colour only the setting file
  // holds, and the object's path changed in the path file alone.
  const int colours = CLI_CountColor();
  CAD_ColorStruct colour{};
  std::strcpy(colour.Name, "追加色");
  colour.Red = 10;
  ASSERT_EQ(CLI_SetColor(&colour, -1), 0);
  ASSERT_EQ(CLI_CountColor(), colours + 1);
  ASSERT_EQ(CurFile->SaveSetFile(Win(Project("x.SET")).c_str()), 0);
  {
    std::string pth = shelltest::ReadText(Project("x.PTH"));
    std::string lower = pth;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("t1.txt");
    ASSERT_NE(at, std::string::npos) << pth;
    pth[at + 1] = '2';
    shelltest::WriteText(Project("x.PTH"), pth);
  }
  CurFile->SetEditFlag(0);
  if (CTkmdDoc* doc = APP_GetViewDocument()) doc->SetModifiedFlag(FALSE);  // closed without a save

  // Closed, then opened again by path: the project, its window, the hook and the recent list.
  ASSERT_EQ(APP_CloseProject(105), 0);
  LONG files = FileWindowList.CountFile();
  auto loads = Fn<int (*)(const char*)>("TestHooks.dll", "HookCalls");
  int before = loads("Load");
  // The menus are masked anew: a command that needs an open project comes back.
  auto needsProject = []() { return 1; };
  ASSERT_EQ(CLI_AddCommand(6500, 2, +needsProject), 1);
  ASSERT_EQ(CLI_SetMenuMask(6500, 4), 1);
  API_FindPluginCommand(6500)->Enabled = 0;
  ASSERT_EQ(APP_OpenFilePath(Win(kmd).c_str()), 0);
  EXPECT_EQ(API_FindPluginCommand(6500)->Enabled, 1);
  EXPECT_EQ(FileWindowList.CountFile(), files + 1);
  EXPECT_EQ(loads("Load"), before + 1);
  EXPECT_EQ(Fn<int (*)()>("TestHooks.dll", "HookLastFile")(), static_cast<int>(CLI_GetCurFile()));
  EXPECT_EQ(Fn<int (*)()>("TestHooks.dll", "HookLastWindow")(), static_cast<int>(CLI_GetCurWindow()));
  char got[64] = {};
  CLI_GetProjectName(got);
  EXPECT_STREQ(got, "保存試験");
  EXPECT_EQ(CLI_CountColor(), colours + 1);  // read from x.SET
  int16_t kind = 0;
  char extPath[260] = {};
  ASSERT_EQ(CurFile->GetExternalFilePass(ext, &kind, extPath, sizeof extPath), 0);
  EXPECT_TRUE(winpath::EqualNoCase(extPath, Win(t2).c_str())) << extPath;  // read from x.PTH
  ASSERT_GE(APP_CountRecentFiles(), 1);
  EXPECT_TRUE(winpath::EqualNoCase(APP_GetRecentFile(0)->Path, Win(kmd).c_str()));
  EXPECT_STREQ(APP_GetRecentFile(0)->Name, "保存試験");
  // Opened again: the already-open message, nothing opened.
  EXPECT_EQ(APP_OpenFilePath(Win(kmd).c_str()), -1);
  EXPECT_TRUE(HasBox("プロジェクトがすでに開かれています。"));
  EXPECT_EQ(FileWindowList.CountFile(), files + 1);
}

TEST_F(ProjectTest, PluginFileTypeReaderAndWriter) {
  ASSERT_NE(StartWithView(), nullptr);
  std::string xyz = Project("a.xyz");
  shelltest::WriteText(xyz, "xyz");
  ASSERT_EQ(APP_OpenFilePath(Win(xyz).c_str()), 0);
  EXPECT_EQ(Fn<int (*)()>("TestFileType.dll", "XyzReads")(), 1);
  EXPECT_EQ(Fn<int (*)()>("TestFileType.dll", "XyzReadMode")(), 0);
  EXPECT_EQ(Fn<long (*)()>("TestFileType.dll", "XyzReadFile")(), CLI_GetCurFile());
  EXPECT_TRUE(winpath::EqualNoCase(Fn<const char* (*)()>("TestFileType.dll", "XyzDllName")(), Win(xyz).c_str()));
  EXPECT_STREQ(CurFile->FileName(), "");  // a plug-in type gets no file name
  // Saved as another ".xyz": the writer's 0 is a success, the project keeps its file name.
  std::string out = Project("b.xyz");
  script::OnFileDialog("", Win(out));
  EXPECT_EQ(APP_SaveProjectAs(104), 0);
  EXPECT_EQ(Fn<int (*)()>("TestFileType.dll", "XyzWrites")(), 1);
  EXPECT_STREQ(CurFile->FileName(), "");
  // An extension nobody reads is said, and leaves no project behind.
  LONG files = FileWindowList.CountFile();
  std::string dx = Project("c.dx");
  shelltest::WriteText(dx, "dx");
  EXPECT_EQ(APP_OpenFilePath(Win(dx).c_str()), -1);
  EXPECT_TRUE(HasBox("処理できないﾌｧｲﾙの種類です。"));
  EXPECT_EQ(FileWindowList.CountFile(), files);
}

TEST_F(ProjectTest, QueryCloseHookAnswerSevenClosesWithoutAsking) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  LONG fileId = CLI_GetCurFile();
  CurFile->SetEditFlag(1);
  Fn<void (*)(int)>("TestHooks.dll", "HookSetQueryClose")(7);
  int asked = Fn<int (*)(const char*)>("TestHooks.dll", "HookCalls")("QueryClose");
  size_t shown = script::History().size();
  EXPECT_EQ(APP_CloseProject(105), 0);
  EXPECT_EQ(script::History().size(), shown);  // no question
  EXPECT_EQ(FileWindowList.FindFile(fileId), nullptr);
  EXPECT_EQ(Fn<int (*)(const char*)>("TestHooks.dll", "HookCalls")("QueryClose"), asked + 1);
  Fn<void (*)(int)>("TestHooks.dll", "HookSetQueryClose")(0);
}

TEST_F(ProjectTest, CloseAsksAndCancelKeepsTheProject) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  LONG fileId = CLI_GetCurFile();
  Fn<void (*)(int)>("TestHooks.dll", "HookSetQueryClose")(0);
  CurFile->SetEditFlag(1);
  script::OnMessageBox("変更されています", IDCANCEL);
  EXPECT_EQ(APP_CloseProject(105), -1);
  EXPECT_NE(FileWindowList.FindFile(fileId), nullptr);
  // CLI_CloseProject: mode 5 leaves an edited project open, mode 0 drops the changes and closes.
  CLI_CloseProject(5, 0);
  EXPECT_NE(FileWindowList.FindFile(fileId), nullptr);
  size_t shown = script::History().size();
  CLI_CloseProject(0, 0);
  EXPECT_EQ(FileWindowList.FindFile(fileId), nullptr);
  EXPECT_EQ(script::History().size(), shown);
}

TEST_F(ProjectTest, KmcIsACompoundFileWithOneContentsStream) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  char name[] = "複合";
  CLI_SetProjectName(name);
  std::string kmc = Project("p.kmc");
  script::OnFileDialog("", Win(kmc));
  ASSERT_EQ(APP_SaveProjectAs(104), 0);
  ASSERT_TRUE(FileExists(kmc));
  std::string check = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO('" + kmc +
                      "'); l=o.listdir(); d=o.openstream('Contents').read(); "
                      "sys.exit(0 if l==[['Contents']] and d.startswith(b'TKMC HEADER') else 1)\"";
  EXPECT_EQ(std::system(check.c_str()), 0);
  // Opened again after the close: the unpacked copy is read.
  ASSERT_EQ(APP_CloseProject(105), 0);
  ASSERT_EQ(APP_OpenFilePath(Win(kmc).c_str()), 0);
  char got[64] = {};
  CLI_GetProjectName(got);
  EXPECT_STREQ(got, "複合");
}

TEST_F(ProjectTest, AFailedDocumentOpenIsReportedAsFailed) {
  ASSERT_NE(StartWithView(), nullptr);
  std::string bad = Project("bad.kmc");
  shelltest::WriteText(bad, "not a compound file");
  CTkmdDoc* doc = APP_GetViewDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->OnOpenDocument(Win(bad).c_str()));
  LONG files = FileWindowList.CountFile();
  EXPECT_EQ(APP_OpenFilePath(Win(bad).c_str()), -1);
  EXPECT_EQ(FileWindowList.CountFile(), files);
}

TEST_F(ProjectTest, GradationIsReadFromThePrimsExtensionRecord) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  CAD_PrimExtRec ext{};
  ext.GradKind = 2;
  ext.GradPattern = 3;
  ext.GradColor1 = 200;
  ext.GradColor2 = 7;
  ext.GradOutline = 1;
  ext.GradRgb = 0x00102030u;
  ext.GradParam = 0.25;
  CAD_PrimRec prim{};
  LONG index = CurFile->InsertPrim(&prim, &ext);
  char type = 0, dir = 0, third = 0;
  short c1 = 0, c2 = 0;
  double v = 0;
  ASSERT_EQ(CLI_GetGradation(index, &type, &dir, &third, &c1, &c2, &v), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(dir, 3);
  EXPECT_EQ(third, 1);
  EXPECT_EQ(c1, 200);  // widened from its byte, not sign-extended
  EXPECT_EQ(c2, 7);
  EXPECT_EQ(v, 0.25);
  unsigned long w1 = 0, w2 = 0;
  ASSERT_EQ(CLI_GetGradation(index, &type, &dir, &third, &w1, &w2, &v), 0);
  EXPECT_EQ(w1, 0x00102030u);
  EXPECT_EQ(w2, 0x00102030u);
  short untouched = 99;
  EXPECT_EQ(CLI_GetGradation(index + 1000, &type, &dir, &third, &untouched, &c2, &v), -1);
  EXPECT_EQ(untouched, 99);
  EXPECT_EQ(CLI_SetGradation(1, 1, 1, 1ul, 2ul, 0.5), -1);
}

// The older and the newer shell pick the file their own way; the project
// kinds keep their rules whichever picks it.
struct ShellType {
  explicit ShellType(int type) : kept(APP_ShellType) { APP_ShellType = type; }
  ~ShellType() { APP_ShellType = kept; }
  int kept;
};

struct MenuNo {
  explicit MenuNo(int id) : kept(APP_MenuNo) { APP_MenuNo = id; }
  ~MenuNo() { APP_MenuNo = kept; }
  int32_t kept;
};

std::string ItemText(HWND panel, int id) {
  char buf[128] = {};
  GetDlgItemTextA(panel, id, buf, sizeof buf);
  return buf;
}

std::string Name() {
  char got[64] = {};
  CLI_GetProjectName(got);
  return got;
}

TEST_F(ProjectTest, SaveAsOfASavedProjectAsksItsNameAndMissingFilesMayStopTheSave) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  char name[] = "旧名";
  CLI_SetProjectName(name);
  // Never saved: the save under a name asks for no project name.
  script::OnFileDialog("", Win(Project("n1.kmd")));
  ASSERT_EQ(APP_SaveProjectAs(104), 0);
  EXPECT_FALSE(HasDialog("PROJECT_NAME"));
  // Saved before: a packed target asks, the name loses its leading blanks.
  std::string startName, startComment;
  script::OnDialog("PROJECT_NAME", [&](HWND d) {
    char t[128] = {};
    GetDlgItemTextA(d, 101, t, sizeof t);
    startName = t;
    SetDlgItemTextA(d, 101, "  新名 ");
    SetDlgItemTextA(d, 102, "説明");
    script::PressButton(d, 11);
  });
  script::OnFileDialog("", Win(Project("n2.kmc")));
  ASSERT_EQ(APP_SaveProjectAs(104), 0);
  EXPECT_EQ(startName, "旧名");
  EXPECT_EQ(Name(), "新名 ");
  char comment[128] = {};
  CLI_GetProjectComment(comment);
  EXPECT_STREQ(comment, "説明");
  CAD_PlanRec plan{};
  std::string planName;
  for (LONG i = 0; i < CurFile->CountPlan(); ++i)
    if (CurFile->GetPlan(&plan, i) == 0 && plan.Id == CurWindow->GetCurPlan()) planName = plan.Name;
  EXPECT_EQ(std::string(CurFile->GetTitle()), planName + "/新名 ");
  // A name of blanks is refused and emptied; a dialog left without a name
  // keeps the project's.
  bool emptied = false;
  script::OnDialog("PROJECT_NAME", [&](HWND d) {
    SetDlgItemTextA(d, 101, "   ");
    script::PressButton(d, 11);
    char t[16] = "x";
    GetDlgItemTextA(d, 101, t, sizeof t);
    emptied = t[0] == '\0';
    script::PressButton(d, 12);
  });
  script::OnFileDialog("", Win(Project("n3.kmd")));
  ASSERT_EQ(APP_SaveProjectAs(104), 0);
  EXPECT_TRUE(HasBox("プロジェクト名が入力されていません。"));
  EXPECT_TRUE(emptied);
  EXPECT_EQ(Name(), "新名 ");

  // An object whose file has gone: "no" stops the save and the save under a
  // name before anything is written; "yes" saves.
  std::string gone = Project("gone.txt");
  shelltest::WriteText(gone, "text");
  std::string winGone = Win(gone);
  ASSERT_GT(CLI_InsertExternalTextFile(0, 0, 5, 5, &winGone[0]), 0);
  std::remove(gone.c_str());
  std::remove(Project("n3.kmd").c_str());
  script::OnMessageBox("見つかりません", IDNO);
  EXPECT_EQ(APP_SaveProject(103), -1);
  EXPECT_FALSE(FileExists(Project("n3.kmd")));
  script::OnMessageBox("見つかりません", IDNO);
  script::OnFileDialog("", Win(Project("n4.kmd")));
  EXPECT_EQ(APP_SaveProjectAs(104), -1);
  EXPECT_FALSE(FileExists(Project("n4.kmd")));
  EXPECT_TRUE(winpath::EqualNoCase(CurFile->FileName(), Win(Project("n3.kmd")).c_str()));
  script::OnMessageBox("見つかりません", IDYES);
  EXPECT_EQ(APP_SaveProject(103), 0);
  EXPECT_TRUE(FileExists(Project("n3.kmd")));
}

// Saves the view's project under a name into a file.
void SaveNamed(const std::string& name, const std::string& windowsPath) {
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  std::string n = name;
  CLI_SetProjectName(&n[0]);
  CurFile->SetFileName(windowsPath.c_str());
  ASSERT_EQ(APP_SaveProject(0), 0);
}

std::vector<std::string> ListLines(HWND dialog) {
  std::vector<std::string> lines;
  for (LRESULT i = 0; i < SendDlgItemMessageA(dialog, 101, LB_GETCOUNT, 0, 0); ++i) {
    char line[128] = {};
    SendDlgItemMessageA(dialog, 101, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
    lines.push_back(line);
  }
  return lines;
}

// Selects lines of an extended-selection list (-1: all) as a click does.
void SelectLines(HWND dialog, int index) {
  SendDlgItemMessageA(dialog, 101, LB_SETSEL, TRUE, index);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 101)));
}

// The index of the first type whose line holds the text.
int TypeIndex(HWND dialog, const char* part) {
  for (LRESULT i = 0; i < SendDlgItemMessageA(dialog, 140, CB_GETCOUNT, 0, 0); ++i) {
    char line[256] = {};
    SendDlgItemMessageA(dialog, 140, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
    if (std::strstr(line, part)) return static_cast<int>(i);
  }
  return -1;
}

void ChooseType(HWND dialog, int index0) {
  SendDlgItemMessageA(dialog, 140, CB_SETCURSEL, static_cast<WPARAM>(index0), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(140, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 140)));
}

TEST_F(ProjectTest, DeleteTakesTheCompanionsAndStopsAtAFileThatStays) {
  ASSERT_NE(StartWithView(), nullptr);
  std::string d = Project("del");
  ASSERT_EQ(std::system(("mkdir -p '" + d + "'").c_str()), 0);
  SaveNamed("pa", Win(d + "/a.kmd"));
  SaveNamed("pc", Win(d + "/c.kmd"));
  SaveNamed("pb", Win(d + "/b.kmd"));
  ASSERT_EQ(std::system(("cp '" + d + "/a.kmd' '" + d + "/q.kmp'").c_str()), 0);
  for (const char* f : {"a.KMV", "a.KML"}) shelltest::WriteText(d + "/" + f, "x");
  shelltest::WriteText(d + "/n.kmd", "not a project");  // not listed
  ShellType older(0);
  // "No" at the question deletes nothing.
  std::vector<std::string> lines;
  std::string folderLabel;
  FileDialogs.SetInitialFolder(Win(d).c_str());
  script::OnDialog("FILEDELETE_LIST", [&](HWND h) {
    lines = ListLines(h);
    folderLabel = ItemText(h, 131);
    SelectLines(h, -1);
    script::PressButton(h, 41);
    script::PressButton(h, 11);
  });
  script::OnMessageBox("選択されたプロジェクトを削除してよいですか？", IDNO);
  CLI_ExecTkmdCommand(108);
  EXPECT_TRUE(HasDialog("FILEDELETE_LIST"));
  for (const char* f : {"a.kmd", "b.kmd", "c.kmd", "c.SET"}) EXPECT_TRUE(FileExists(d + "/" + f)) << f;
  // The projects by their names, each a 92-byte line of name and comment.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 92u);
  EXPECT_EQ(lines[0].substr(0, 3), "pa ");
  EXPECT_EQ(lines[1].substr(0, 2), "pb");
  EXPECT_EQ(lines[2].substr(0, 2), "pc");
  EXPECT_EQ(folderLabel, Win(d));

  // All three chosen, the middle one gone meanwhile: the last goes first
  // with its companions, the vanished one stops the walk, the first stays;
  // the list shows what the folder holds, the first line's details and
  // "削除" greyed.
  struct After {
    std::vector<std::string> lines;
    std::string file, name;
    bool deleteEnabled = true;
    std::vector<std::string> parts;
    std::string partFile;
  } after;
  FileDialogs.SetInitialFolder(Win(d).c_str());
  script::OnDialog("FILEDELETE_LIST", [&](HWND h) {
    SelectLines(h, -1);
    std::remove((d + "/b.kmd").c_str());
    script::PressButton(h, 41);
    after.lines = ListLines(h);
    after.file = ItemText(h, 114);
    after.name = ItemText(h, 111);
    after.deleteEnabled = IsWindowEnabled(GetDlgItem(h, 41));
    ChooseType(h, 1);  // 部品ﾌｧｲﾙ(*.kmp)
    after.parts = ListLines(h);
    after.partFile = ItemText(h, 114);
    script::PressButton(h, 11);
  });
  script::OnMessageBox("選択されたプロジェクトを削除してよいですか？", IDYES);
  EXPECT_EQ(APP_DeleteProjects(108), 1);
  EXPECT_FALSE(FileExists(d + "/c.kmd"));
  EXPECT_FALSE(FileExists(d + "/c.SET"));
  EXPECT_TRUE(HasBox("b.KMD の削除に失敗しました。"));
  EXPECT_TRUE(FileExists(d + "/a.kmd"));
  ASSERT_EQ(after.lines.size(), 1u);
  // The listing's names carry upper-cased extensions.
  EXPECT_EQ(after.file, "a.KMD");
  EXPECT_EQ(after.name, "pa");
  EXPECT_FALSE(after.deleteEnabled);
  ASSERT_EQ(after.parts.size(), 1u);
  EXPECT_EQ(after.partFile, "q.KMP");

  // The project file alone: its settings, path file and picture go with it, nothing else.
  FileDialogs.SetInitialFolder(Win(d).c_str());
  script::OnDialog("FILEDELETE_LIST", [](HWND h) {
    SelectLines(h, 0);
    script::PressButton(h, 41);
    script::PressButton(h, 11);
  });
  script::OnMessageBox("選択されたプロジェクトを削除してよいですか？", IDYES);
  APP_DeleteProjects(108);
  for (const char* f : {"a.kmd", "a.SET", "a.PTH", "a.BMP"}) EXPECT_FALSE(FileExists(d + "/" + f)) << f;
  for (const char* f : {"a.KMV", "a.KML"}) EXPECT_TRUE(FileExists(d + "/" + f)) << f;
  // The newer shell deletes the one file chosen: a drawing file takes its ".KML".
  ShellType newer(1);
  for (const char* f : {"x.dxf", "x.KML", "x.SET"}) shelltest::WriteText(d + "/" + f, "x");
  script::OnFileDialog("プロジェクトを削除", Win(d + "/x.dxf"));
  script::OnMessageBox("選択されたプロジェクトを削除してよいですか？", IDYES);
  APP_DeleteProjects(108);
  EXPECT_FALSE(FileExists(d + "/x.dxf"));
  EXPECT_FALSE(FileExists(d + "/x.KML"));
  EXPECT_TRUE(FileExists(d + "/x.SET"));
}

TEST_F(ProjectTest, TheOlderShellOpensTheFileChosenInTheFolderList) {
  ASSERT_NE(StartWithView(), nullptr);
  std::string d = Project("list");
  ASSERT_EQ(std::system(("mkdir -p '" + d + "'").c_str()), 0);
  SaveNamed("一覧", Win(d + "/p.kmd"));
  ASSERT_EQ(APP_CloseProject(105), 0);
  shelltest::WriteText(d + "/a.kmd", "not a project");  // left out
  shelltest::WriteText(d + "/z.xyz", "xyz");
  ShellType older(0);
  // Cancelled: nothing opened. The reference command's title; the list
  // holds the one project, its details, and OK follows the selection.
  struct Seen {
    std::string title, name, file;
    std::vector<std::string> lines, plugin;
    bool okAtStart = false, okWithout = true;
  } seen;
  {
    MenuNo running(151);
    FileDialogs.SetInitialFolder(Win(d).c_str());
    script::OnDialog("FILEOPEN_LIST", [&](HWND h) {
      char title[64] = {};
      GetWindowTextA(h, title, sizeof title);
      seen.title = title;
      seen.lines = ListLines(h);
      seen.name = ItemText(h, 111);
      seen.file = ItemText(h, 114);
      seen.okAtStart = IsWindowEnabled(GetDlgItem(h, 11));
      SendDlgItemMessageA(h, 101, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SendMessageA(h, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, 101)));
      seen.okWithout = IsWindowEnabled(GetDlgItem(h, 11));
      ChooseType(h, TypeIndex(h, "*.xyz"));  // the plug-in's type: bare names
      seen.plugin = ListLines(h);
      script::PressButton(h, 21);
    });
    EXPECT_EQ(APP_OpenProject(102), 0);
  }
  EXPECT_EQ(seen.title, "参照するプロジェクトの指定");
  ASSERT_EQ(seen.lines.size(), 1u);
  EXPECT_EQ(seen.lines[0].rfind("一覧", 0), 0u);
  EXPECT_EQ(seen.name, "一覧");
  EXPECT_EQ(seen.file, "p.KMD");
  EXPECT_TRUE(seen.okAtStart);
  EXPECT_FALSE(seen.okWithout);
  ASSERT_EQ(seen.plugin.size(), 1u);
  EXPECT_EQ(seen.plugin[0], "z.XYZ");
  // A double click chooses the line.
  LONG files = FileWindowList.CountFile();
  FileDialogs.SetInitialFolder(Win(d).c_str());
  script::OnDialog("FILEOPEN_LIST", [](HWND h) {
    SendDlgItemMessageA(h, 101, LB_SETCURSEL, 0, 0);
    SendMessageA(h, WM_COMMAND, MAKEWPARAM(101, LBN_DBLCLK), reinterpret_cast<LPARAM>(GetDlgItem(h, 101)));
  });
  EXPECT_EQ(APP_OpenProject(102), 1);
  EXPECT_EQ(FileWindowList.CountFile(), files + 1);
  EXPECT_EQ(Name(), "一覧");
}

TEST(ProjectLists, LinesAndFolderLabels) {
  struct Line {
    const char* name;
    std::string projectName, comment;
    std::string expectName, expectComment;  // the two columns without their blanks
  } lines[] = {
      {"sixty single bytes", std::string(60, 'n'), "c", std::string(60, 'n'), "c"},
      {"a double-byte character cut at byte 60", std::string(59, 'n') + "漢字", "", std::string(59, 'n'), ""},
      {"a long comment", "p", std::string(40, 'c'), "p", std::string(30, 'c')},
  };
  for (const Line& c : lines) {
    SCOPED_TRACE(c.name);
    CAD_ProjectInfo info{};
    std::memcpy(info.Name, c.projectName.data(), std::min(c.projectName.size(), sizeof info.Name - 1));
    std::memcpy(info.Comment, c.comment.data(), std::min(c.comment.size(), sizeof info.Comment - 1));
    char out[96];
    std::memset(out, 'X', sizeof out);
    FILE_FormatProjectLine(info, out);
    const std::string line = out;
    ASSERT_EQ(line.size(), 92u);
    std::string name = line.substr(0, 61), comment = line.substr(61);
    EXPECT_EQ(name[60], ' ');
    EXPECT_EQ(comment[30], ' ');
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!comment.empty() && comment.back() == ' ') comment.pop_back();
    EXPECT_EQ(name, c.expectName);
    EXPECT_EQ(comment, c.expectComment);
  }
  // A folder part counts its trailing backslash: 59 characters are shown whole.
  const std::string f59 = "\\" + std::string(28, 'a') + "\\" + std::string(28, 'b');
  const std::string f51 = "\\" + std::string(24, 'a') + "\\" + std::string(24, 'b');
  struct Label {
    std::string folder, label;
  } labels[] = {
      {"C:\\", "C:\\"},
      {"C:\\work\\", "C:\\work"},
      {"C:" + f59, "C:" + f59},
      {"C:\\" + std::string(10, 'x') + f51, "C:\\..." + f51},  // 62: the first folder goes
      {"C:\\" + std::string(30, 'a') + "\\" + std::string(30, 'b') + "\\cc",
       "C:\\...\\" + std::string(30, 'b') + "\\cc"},
  };
  for (const Label& c : labels) {
    SCOPED_TRACE(c.folder);
    char out[256] = {};
    FILE_GetShortFolderLabel(c.folder.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.label);
  }
}

TEST_F(ProjectTest, ACaptionShowsTheHostNameOnlyWhileSeveralFramesShowTheDocument) {
  ASSERT_NE(StartWithView(), nullptr);
  CDocTemplate* t = AfxGetApp()->DocTemplates().front();
  CDocument* doc = t->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->Views().size(), 1u);
  CTkmdView* first = dynamic_cast<CTkmdView*>(doc->Views()[0]);
  ASSERT_NE(first, nullptr);
  std::strcpy(first->m_hostObjectName, "一つ目");
  CFrameWnd* one = first->GetParentFrame();
  SetWindowTextA(one->m_hWnd, "元の題");
  auto caption = [](CFrameWnd* f) {
    char t[256] = {};
    GetWindowTextA(f->m_hWnd, t, sizeof t);
    return std::string(t);
  };
  doc->SetTitle("文書");
  EXPECT_EQ(caption(one), "元の題");  // one frame: the caption stays
  CFrameWnd* two = t->CreateNewFrame(doc, one);
  ASSERT_NE(two, nullptr);
  for (CView* v : doc->Views())
    if (v != first) std::strcpy(static_cast<CTkmdView*>(v)->m_hostObjectName, "二つ目");
  t->InitialUpdateFrame(two, doc, TRUE);
  EXPECT_EQ(caption(one), "一つ目");
  EXPECT_EQ(caption(two), "二つ目");
  two->DestroyWindow();
  Drain();
  doc->SetTitle("別");
  EXPECT_EQ(caption(one), "一つ目");
  // Idle time marks the views visible, even in a hidden frame.
  one->ShowWindow(SW_HIDE);
  CTkmdDoc* tkmd = static_cast<CTkmdDoc*>(doc);
  tkmd->m_bLastVisible = FALSE;
  AfxGetApp()->OnIdle(0);
  EXPECT_TRUE(tkmd->m_bLastVisible);
  doc->OnCloseDocument();
}

long long g_freeBytes = 0;

TEST_F(ProjectTest, FreeSpaceOfTenMegabytesIsEnoughNineIsNot) {
  ASSERT_NE(StartWithView(), nullptr);
  auto kept = APP_MeasureFreeBytes;
  APP_MeasureFreeBytes = [](const char*) { return g_freeBytes; };
  struct Case {
    const char* name;
    std::string path;
    long long bytes;
    bool warned;
  } cases[] = {
      {"ten megabytes", Win(Project("x.kmd")), 10ll << 20, false},
      {"nine megabytes", Win(Project("x.kmd")), 9ll << 20, true},
      {"plenty", Win(Project("x.kmd")), 1ll << 40, false},
      {"a network path", "\\\\server\\share\\x.kmd", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_freeBytes = c.bytes;
    FileDialogs.SetFileName(c.path.c_str());
    script::Reset();
    APP_CheckDiskSpace(1);
    EXPECT_EQ(HasBox("ドライブの空き容量が少なくなりました。"), c.warned);
    if (c.warned) {
      EXPECT_TRUE(HasBox("      Cﾄﾞﾗｲﾌﾞ  9Mbyte\n"));
    }
  }
  APP_MeasureFreeBytes = kept;
}

// A 24-bit BMP of one colour.
void WriteBmp(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4, size = row * static_cast<uint32_t>(h);
  std::string out;
  auto u16 = [&](uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  out += "BM", u32(54 + size), u32(0), u32(54);
  u32(40), u32(static_cast<uint32_t>(w)), u32(static_cast<uint32_t>(h)), u16(1), u16(24), u32(0), u32(size);
  u32(2835), u32(2835), u32(0), u32(0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out += static_cast<char>(b), out += static_cast<char>(g), out += static_cast<char>(r);
    out.append(row - static_cast<uint32_t>(w) * 3, '\0');
  }
  shelltest::WriteText(path, out);
}

// The picture the panel shows: its size and the colour of a pixel inside.
struct Shown {
  int width = 0, height = 0;
  COLORREF pixel = CLR_INVALID;
};
Shown Picture(HWND panel) {
  Shown s;
  HBITMAP b = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(panel, 2000, STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP bm{};
  if (!b || !GetObjectA(b, sizeof bm, &bm)) return s;
  s.width = bm.bmWidth, s.height = bm.bmHeight;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, b);
  s.pixel = GetPixel(mem, 60, 10);
  SelectObject(mem, old);
  DeleteDC(mem);
  return s;
}

TEST_F(ProjectTest, TheNewerShellsOpenDialogPreviewsTheSelectedProject) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  ShellType newer(1);
  char name[] = "下見試験";
  CLI_SetProjectName(name);
  // The management plan is never listed to the user.
  CLI_PlanStruct control{};
  std::strcpy(control.Name, kControlPlanName);
  ASSERT_GE(CLI_InsertPlan(&control, -1), 0);
  CurFile->SetFileName(Win(Project("seen.kmd")).c_str());
  ASSERT_EQ(APP_SaveProject(0), 0);
  WriteBmp(Project("seen.BMP"), 200, 120, 255, 0, 0);
  // A project whose thumbnail has the wrong size, and a file that is no project.
  ASSERT_EQ(std::system(("cp '" + Project("seen.kmd") + "' '" + Project("wide.kmd") + "'").c_str()), 0);
  WriteBmp(Project("wide.BMP"), 201, 120, 255, 0, 0);
  shelltest::WriteText(Project("junk.kmd"), "not a project");
  ASSERT_EQ(APP_CloseProject(105), 0);

  struct Case {
    const char* name;
    std::string file;
    std::string projectName;
    bool thumbnail;  // else "FILE_NOT2"
  } cases[] = {
      {"a project with its thumbnail", "seen.kmd", "下見試験", true},
      {"a thumbnail of 201 x 120", "wide.kmd", "下見試験", false},
      {"no project", "junk.kmd", "", false},
  };
  struct Seen {
    Shown first, picture;
    std::string name;
    std::vector<std::string> tree;
    bool archiveOffered = true;
    size_t listed = 0;
  };
  std::vector<Seen> seen;
  // A dialog with no folder of its own starts in the settings' project folder.
  const std::string keptProjectDir = CustmData.GetProjectDir();
  CustmData.SetProjectDir(Win(dir_).c_str());
  FileDialogs.SetInitialFolder("");
  for (const Case& c : cases) {
    script::OnFileDialog("プロジェクトを開く", [&](script::FileRequest& r) {
      Seen s;
      if (!r.panel) return false;
      s.first = Picture(r.panel);
      s.archiveOffered = IsWindowEnabled(GetDlgItem(r.panel, 2033));
      s.listed = ProjectNameList.size();
      r.Select(Win(Project(c.file)));
      s.picture = Picture(r.panel);
      s.name = ItemText(r.panel, 2003);
      // The tree's items top to bottom, two spaces deeper for each level.
      HWND tree = GetDlgItem(r.panel, 2001);
      std::function<void(HTREEITEM, std::string)> walk = [&](HTREEITEM item, std::string indent) {
        for (; item; item = TreeView_GetNextSibling(tree, item)) {
          char line[128] = {};
          TVITEMA it{};
          it.mask = TVIF_TEXT, it.hItem = item, it.pszText = line, it.cchTextMax = sizeof line;
          SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
          s.tree.push_back(indent + line);
          walk(TreeView_GetChild(tree, item), indent + "  ");
        }
      };
      walk(TreeView_GetRoot(tree), "");
      seen.push_back(s);
      return false;  // looked at, cancelled
    });
    EXPECT_EQ(APP_OpenProject(102), 0);
    // Cancelled: the result says so and the folder's names are gone.
    EXPECT_EQ(FileDialogResult, -1);
    EXPECT_TRUE(ProjectNameList.empty());
  }
  ASSERT_EQ(seen.size(), 3u);
  const Shown none = seen[0].first;  // before any selection: "FILE_NOT2"
  EXPECT_EQ(none.width, 200);
  EXPECT_EQ(none.height, 120);
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(seen[i].archiveOffered);
    EXPECT_EQ(seen[i].listed, 3u);  // the folder's three .kmd files
    for (const std::string& line : seen[i].tree) EXPECT_EQ(line.find(kControlPlanName), std::string::npos) << line;
    EXPECT_EQ(seen[i].name, c.projectName);
    EXPECT_EQ(seen[i].picture.width, 200);
    if (c.thumbnail)
      EXPECT_EQ(seen[i].picture.pixel, RGB(255, 0, 0));
    else
      EXPECT_EQ(seen[i].picture.pixel, none.pixel);
    // The tree: the project, then its plans and their layers.
    if (c.projectName.empty()) {
      EXPECT_TRUE(seen[i].tree.empty());
    } else {
      ASSERT_GE(seen[i].tree.size(), 2u);
      EXPECT_EQ(seen[i].tree[0], c.projectName);
      EXPECT_EQ(seen[i].tree[1].rfind("  ", 0), 0u);
      ASSERT_GE(seen[i].tree.size(), 3u);
      EXPECT_EQ(seen[i].tree[2].rfind("    ", 0), 0u);  // a layer under its plan
    }
  }
  EXPECT_NE(none.pixel, RGB(255, 0, 0));

  // Chosen: the extension upper-cased, the folder kept for the next dialog.
  script::OnFileDialog("プロジェクトを開く", Win(Project("seen.kmd")));
  EXPECT_EQ(APP_OpenProject(102), 1);
  EXPECT_EQ(FileDialogResult, 0);
  EXPECT_STREQ(FileDialogs.GetFileName(), (Win(Project("seen")) + ".KMD").c_str());
  EXPECT_STREQ(FileDialogs.GetInitialFolder(), Win(dir_).c_str());
  CustmData.SetProjectDir(keptProjectDir.c_str());
}

TEST_F(ProjectTest, TheNewerShellsSaveDialogCompletesANameFromTheChosenType) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  ShellType newer(1);
  CurFile->SetFileName(Win(Project("old.kmd")).c_str());
  std::string startName;
  script::OnDialog("PROJECT_NAME", [](HWND d) { script::PressButton(d, 11); });
  script::OnFileDialog("プロジェクトを別名で保存", [&](script::FileRequest& r) {
    startName = r.file;
    r.filterIndex = 2;  // ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd)
    r.path = Win(Project("typed."));
    return true;
  });
  EXPECT_EQ(APP_SaveProjectAs(104), 0);
  EXPECT_EQ(startName, "old");
  EXPECT_TRUE(FileExists(Project("typed.KMD")));
  EXPECT_STREQ(CurFile->FileName(), (Win(Project("typed")) + ".KMD").c_str());
}

RECT ScreenOf(HWND window, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(window, id), &r);
  return r;
}
std::string TextOf(HWND window, int id) {
  char buf[260] = {};
  GetDlgItemTextA(window, id, buf, sizeof buf);
  return buf;
}

TEST_F(ProjectTest, TheNewerShellsSaveDialogLaysItsPanelOutAndRenamesForEachChosenType) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  ShellType newer(1);
  CurFile->SetFileName(Win(Project("old.kmd")).c_str());
  script::OnDialog(
      "PROJECT_NAME", [](HWND d) { script::PressButton(d, 11); }, false);
  struct Seen {
    int grown = 0;
    LONG thumbTop = 0, listBottom = 0, okTop = 0, commentBottom = 0;
    std::string first, kmc, kmd2;
  } seen;
  script::OnFileDialog("プロジェクトを別名で保存", [&](script::FileRequest& r) {
    if (!r.panel || !r.SetType) return false;
    RECT frame{};
    GetWindowRect(r.dialog, &frame);
    seen.grown = static_cast<int>(frame.bottom - frame.top) - 380;
    seen.thumbTop = ScreenOf(r.panel, 2000).top;
    seen.listBottom = ScreenOf(r.dialog, 0x460).bottom;
    seen.okTop = ScreenOf(r.dialog, IDOK).top;
    seen.commentBottom = ScreenOf(r.panel, 2004).bottom;
    seen.first = TextOf(r.dialog, 0x480);
    r.SetType(1);  // ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc)
    seen.kmc = TextOf(r.dialog, 0x480);
    SetDlgItemTextA(r.dialog, 0x480, "C:\\other\\x.kmd");
    r.SetType(3);  // ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd2): the typed folder goes
    seen.kmd2 = TextOf(r.dialog, 0x480);
    r.path = Win(dir_) + "\\" + seen.kmd2;
    return true;
  });
  EXPECT_EQ(APP_SaveProjectAs(104), 0);
  // The panel stands below the list, the dialog's own fields below the panel.
  EXPECT_EQ(seen.grown, 30);
  EXPECT_EQ(seen.thumbTop, seen.listBottom + 5);
  EXPECT_GT(seen.okTop, seen.commentBottom);
  EXPECT_EQ(seen.first, "old");
  EXPECT_EQ(seen.kmc, "old.KMC");
  EXPECT_EQ(seen.kmd2, "x.KMD2");
  EXPECT_TRUE(FileExists(Project("x.KMD2")));
  EXPECT_EQ(FileDialogs.SaveFilterIndex, 3);

  // A folder chosen without a file name keeps the dialog open: nothing is saved.
  script::OnFileDialog("プロジェクトを別名で保存", [&](script::FileRequest& r) {
    r.path = Win(dir_) + "\\";
    return true;
  });
  EXPECT_EQ(APP_SaveProjectAs(104), -1);
  EXPECT_TRUE(HasBox("ﾌｧｲﾙ名が入力されていません"));
}

TEST_F(ProjectTest, TheNewerShellsOpenDialogHidesTheNameAndItsOkFollowsTheSelection) {
  ASSERT_NE(StartWithView(), nullptr);
  ShellType newer(1);
  const std::string file = Win(Project("some.kmd"));
  shelltest::WriteText(Project("some.kmd"), "x");
  struct Case {
    const char* name;
    int command;
    std::string selected;
    bool enabled;
    const char* okText;  // null: as the template has it
  } cases[] = {
      {"the open, a file", 102, file, true, nullptr},       {"the open, a folder", 102, Win(dir_), true, nullptr},
      {"the reference, a file", 151, file, true, "実行"},   {"another command, a folder", 135, Win(dir_), true, "開く"},
      {"another command, a file", 135, file, true, "実行"}, {"the delete, a file", 108, file, true, "削除"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuNo running(c.command);
    bool nameShown = true, okAtStart = true, okAfter = false, okInOtherFolder = true;
    std::string okText;
    script::OnFileDialog("", [&](script::FileRequest& r) {
      if (!r.panel || !r.Select || !r.SetFolder) return false;
      nameShown = IsWindowVisible(GetDlgItem(r.dialog, 0x480));
      okAtStart = IsWindowEnabled(GetDlgItem(r.dialog, IDOK));
      r.Select(c.selected);
      okAfter = IsWindowEnabled(GetDlgItem(r.dialog, IDOK));
      okText = TextOf(r.dialog, IDOK);
      r.SetFolder(Win(dir_));
      okInOtherFolder = IsWindowEnabled(GetDlgItem(r.dialog, IDOK));
      return false;
    });
    EXPECT_EQ(FileDialogs.OpenProjectDialog(nullptr), 0);
    EXPECT_FALSE(nameShown);
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(okAfter, c.enabled);
    if (c.okText) {
      EXPECT_EQ(okText, c.okText);
    }
    EXPECT_FALSE(okInOtherFolder);
  }
}

TEST(ThumbList, NameLinesCutAtThirtyBytesOnACharacter) {
  struct Case {
    const char* name;
    std::string text;
    size_t first;
  } cases[] = {
      {"short", "abc", 3},
      {"45 single bytes", std::string(45, 'n'), 30},
      {"byte 30 starts a double-byte character", std::string(29, 'n') + "漢字", 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string one, two;
    FILE_SplitNameLines(c.text.c_str(), &one, &two);
    EXPECT_EQ(one, c.text.substr(0, c.first));
    EXPECT_EQ(two, c.text.substr(c.first));
  }
}

TEST_F(ProjectTest, TheThumbnailListPagesByRowsAndPagesAndAClickChooses) {
  ASSERT_NE(StartWithView(), nullptr);
  std::string d = Project("thumbs");
  ASSERT_EQ(std::system(("mkdir -p '" + d + "'").c_str()), 0);
  SaveNamed("一覧表", Win(d + "/p1.kmd"));
  ASSERT_EQ(APP_CloseProject(105), 0);
  std::vector<std::string> files;
  for (int i = 1; i <= 7; ++i) {
    const std::string f = d + "/p" + std::to_string(i) + ".kmd";
    if (i > 1) {
      ASSERT_EQ(std::system(("cp '" + d + "/p1.kmd' '" + f + "'").c_str()), 0);
    }
    files.push_back(Win(f));
  }
  WriteBmp(d + "/p1.BMP", 200, 120, 255, 0, 0);
  std::remove((d + "/p2.BMP").c_str());
  struct State {
    bool prevPage, prevRow, nextRow, nextPage;
    bool operator==(const State& o) const {
      return prevPage == o.prevPage && prevRow == o.prevRow && nextRow == o.nextRow && nextPage == o.nextPage;
    }
  };
  auto state = [](HWND h) {
    return State{IsWindowEnabled(GetDlgItem(h, 21)) != 0, IsWindowEnabled(GetDlgItem(h, 22)) != 0,
                 IsWindowEnabled(GetDlgItem(h, 23)) != 0, IsWindowEnabled(GetDlgItem(h, 24)) != 0};
  };
  std::vector<State> states;
  COLORREF withThumb = 0, without = 0;
  script::OnDialog("PRJBMP_LIST", [&](HWND h) {
    states.push_back(state(h));
    UpdateWindow(h);  // painted as it is shown
    HDC dc = GetDC(h);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    withThumb = GetPixel(dc, 5, 5);
    without = GetPixel(dc, 22 * tm.tmAveCharWidth + 5, 5);
    ReleaseDC(h, dc);
    script::PressButton(h, 23);  // 次行: files 4 to 7
    states.push_back(state(h));
    script::PressButton(h, 22);  // 前行
    states.push_back(state(h));
    script::PressButton(h, 23);
    // Below the two rows nothing is pointed; the second cell of the page is file 5.
    RECT outer{};
    GetWindowRect(h, &outer);
    const int W = 22 * tm.tmAveCharWidth, C = static_cast<int>(8.78 * tm.tmHeight);
    SetCursorPos(outer.left + 5 + W / 2, outer.top + 24 + 2 * C + 3);
    SendMessageA(h, WM_MOUSEMOVE, 0, 0);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SetCursorPos(outer.left + 5 + W + W / 2, outer.top + 24 + C / 2);
    SendMessageA(h, WM_MOUSEMOVE, 0, 0);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  });
  EXPECT_EQ(FILE_RunThumbList(nullptr, files), 4);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_TRUE((states[0] == State{false, false, true, true}));
  EXPECT_TRUE((states[1] == State{false, true, false, false}));
  EXPECT_TRUE((states[2] == State{false, false, true, true}));
  EXPECT_EQ(withThumb, RGB(255, 0, 0));
  EXPECT_NE(without, RGB(255, 0, 0));
  // Closed without a choice: -1. Six files: no paging.
  files.pop_back();
  State six{};
  script::OnDialog("PRJBMP_LIST", [&](HWND h) {
    six = state(h);
    script::PressButton(h, 2);
  });
  EXPECT_EQ(FILE_RunThumbList(nullptr, files), -1);
  EXPECT_TRUE((six == State{false, false, false, false}));

  // The open list's "一覧表": a choice there opens that file.
  ShellType older(0);
  FileDialogs.SetInitialFolder(files[0].substr(0, files[0].rfind('\\')).c_str());
  script::OnDialog("FILEOPEN_LIST", [](HWND h) { script::PressButton(h, 41); });
  script::OnDialog("PRJBMP_LIST", [](HWND h) {
    RECT outer{};
    GetWindowRect(h, &outer);
    SetCursorPos(outer.left + 10, outer.top + 30);
    SendMessageA(h, WM_MOUSEMOVE, 0, 0);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  });
  EXPECT_TRUE(winpath::EqualNoCase(APP_OpenProjectList().c_str(), files[0].c_str()));
}

HWND ToolBarOf(HWND dialog) {
  for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) == "ToolbarWindow32") return w;
  }
  return nullptr;
}

TEST_F(ProjectTest, TheNewerShellsOpenDialogOffersTheFoldersProjectsAsThumbnails) {
  ASSERT_NE(StartWithView(), nullptr);
  ShellType newer(1);
  MenuNo running(102);
  std::string d = Project("shown"), empty = Project("empty");
  ASSERT_EQ(std::system(("mkdir -p '" + d + "' '" + empty + "'").c_str()), 0);
  SaveNamed("一覧甲", Win(d + "/b.kmd"));
  ASSERT_EQ(APP_CloseProject(105), 0);
  ASSERT_EQ(std::system(("cp '" + d + "/b.kmd' '" + d + "/a.kmd'").c_str()), 0);
  shelltest::WriteText(d + "/c.kmp", "a parts file is no project of the list");
  FileDialogs.SetFilter(APP_ProjectFilter(false).c_str(), 0);
  FileDialogs.SetInitialFolder(Win(d).c_str());
  struct Seen {
    bool hasList = false, listEnabled = false, newFolderGone = false, emptyDisabled = false;
    int offered = -1;
    std::string tip;
  } seen;
  script::OnFileDialog("プロジェクトを開く", [&](script::FileRequest& r) {
    HWND bar = ToolBarOf(r.dialog);
    if (!bar || !r.SetFolder) return false;
    seen.hasList = SendMessageA(bar, TB_COMMANDTOINDEX, 51, 0) >= 0;
    seen.listEnabled = SendMessageA(bar, TB_ISBUTTONENABLED, 51, 0) != 0;
    seen.newFolderGone = true;
    for (LRESULT i = 0; i < SendMessageA(bar, TB_BUTTONCOUNT, 0, 0); ++i) {
      TBBUTTON b{};
      SendMessageA(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
      if (!(b.fsStyle & TBSTYLE_SEP) && b.iBitmap == 11) seen.newFolderGone = false;
    }
    {
      // Its tip names it.
      RECT b{};
      SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(SendMessageA(bar, TB_COMMANDTOINDEX, 51, 0)),
                   reinterpret_cast<LPARAM>(&b));
      SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2));
      char tip[64] = {};
      if (HWND t = reinterpret_cast<HWND>(SendMessageA(bar, TB_GETTOOLTIPS, 0, 0))) GetWindowTextA(t, tip, sizeof tip);
      seen.tip = tip;
    }
    r.SetFolder(Win(empty));
    seen.emptyDisabled = SendMessageA(bar, TB_ISBUTTONENABLED, 51, 0) == 0;
    r.SetFolder(Win(d));
    // A click on the list button; the second project chosen there.
    script::OnDialog("PRJBMP_LIST", [&](HWND h) {
      seen.offered = 0;
      for (int id : {21, 22, 23, 24}) seen.offered += IsWindowEnabled(GetDlgItem(h, id)) ? 1 : 0;
      RECT outer{};
      GetWindowRect(h, &outer);
      HDC dc = GetDC(h);
      TEXTMETRICA tm{};
      GetTextMetricsA(dc, &tm);
      ReleaseDC(h, dc);
      SetCursorPos(outer.left + 5 + 22 * tm.tmAveCharWidth + 10, outer.top + 30);
      SendMessageA(h, WM_MOUSEMOVE, 0, 0);
      SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    });
    RECT button{};
    SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(SendMessageA(bar, TB_COMMANDTOINDEX, 51, 0)),
                 reinterpret_cast<LPARAM>(&button));
    const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(bar, WM_LBUTTONUP, 0, at);
    return false;  // the list's choice pressed OK itself
  });
  EXPECT_EQ(FileDialogs.OpenProjectDialog(nullptr), 1);
  EXPECT_TRUE(seen.hasList);
  EXPECT_TRUE(seen.listEnabled);
  EXPECT_TRUE(seen.newFolderGone);
  EXPECT_TRUE(seen.emptyDisabled);
  EXPECT_EQ(seen.tip, "一覧表の表示");
  EXPECT_EQ(seen.offered, 0);  // two projects: nothing to page
  EXPECT_STREQ(FileDialogs.GetFileName(), (Win(d) + "\\b.KMD").c_str());
}

TEST_F(ProjectTest, TheArchiveOptionHandsTheFileToTheConfiguredProgram) {
  ASSERT_NE(StartWithView(), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  ShellType newer(1);
  ARC_ForgetSettings();
  struct Option {
    ~Option() { FDLG_ArchiveOutput = 0; }
  } option;
  FDLG_ArchiveOutput = 1;
  FDLG_AttachViewer = 1;
  // No program named: the save dialog offers no archive options and both
  // come back off; the project is saved, nothing is started.
  bool offered = true;
  script::OnFileDialog("", [&](script::FileRequest& r) {
    offered = r.panel && IsWindowEnabled(GetDlgItem(r.panel, 2033));
    CheckDlgButton(r.panel, 2033, BST_CHECKED);  // a disabled box does not count
    r.path = Win(Project("first.kmd"));
    return r.panel != nullptr;
  });
  EXPECT_EQ(APP_SaveProjectAs(104), 0);
  EXPECT_FALSE(offered);
  EXPECT_TRUE(FileExists(Project("first.kmd")));
  EXPECT_EQ(FDLG_ArchiveOutput, 0);
  EXPECT_EQ(FDLG_AttachViewer, 0);
  EXPECT_FALSE(HasBox("実行ファイル名を指定して下さい。"));
  // A program that writes down its arguments, one a line.
  const std::string program = Project("arc.sh");
  shelltest::WriteText(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  shelltest::WriteText(Config("Tkmd.ini"), "[ARCHIVE]\r\nSave_Archiver=" + Win(program) +
                                               "\r\nSave_Cmd=-a  -b\r\nSave_Cmd2=-z\r\nLoad_Archiver=" + Win(program) +
                                               "\r\nLoad_Cmd=-x\r\n");
  ARC_ForgetSettings();
  // The saved file is one argument whatever its name holds.
  const std::string saved = Project("a b;c.kmd");
  // With the program the options are offered; the archive box, marked, sets the option.
  script::OnDialog("PROJECT_NAME", [](HWND d) { script::PressButton(d, 11); });
  script::OnFileDialog("", [&](script::FileRequest& r) {
    offered = r.panel && IsWindowEnabled(GetDlgItem(r.panel, 2033)) && IsWindowEnabled(GetDlgItem(r.panel, 2034));
    CheckDlgButton(r.panel, 2033, BST_CHECKED);
    r.path = Win(saved);
    return true;
  });
  EXPECT_EQ(APP_SaveProjectAs(104), 0);
  EXPECT_TRUE(offered);
  EXPECT_EQ(FDLG_ArchiveOutput, 1);
  EXPECT_EQ(FDLG_AttachViewer, 0);
  EXPECT_EQ(shelltest::ReadText(Project("args.txt")), "-a\n-b\n" + saved + "\n-z\n");
  // The next save dialog starts with the box as this one left it.
  bool marked = false;
  script::OnFileDialog("", [&](script::FileRequest& r) {
    marked = IsDlgButtonChecked(r.panel, 2033) == BST_CHECKED;
    return false;
  });
  EXPECT_EQ(APP_SaveProjectAs(104), -1);
  EXPECT_TRUE(marked);
  // Opened under the archive type: the extraction program gets the file, nothing is read.
  FDLG_ArchiveOutput = 0;
  const std::string archive = Project("x.lzh");
  shelltest::WriteText(archive, "packed");
  LONG files = FileWindowList.CountFile();
  script::OnFileDialog("", [&](script::FileRequest& r) {
    // The archive type follows the system's own types; registered types come after it.
    for (size_t i = 0; i < r.filters.size(); ++i)
      if (r.filters[i].first == "ｱｰｶｲﾌﾞﾌｧｲﾙ(*.*)") r.filterIndex = static_cast<DWORD>(i + 1);
    r.path = Win(archive);
    return r.filterIndex == 4;
  });
  EXPECT_EQ(APP_OpenProject(102), 1);
  EXPECT_TRUE(HasBox("アーカイバを起動します。"));
  EXPECT_EQ(shelltest::ReadText(Project("args.txt")), "-x\n" + archive + "\n");
  EXPECT_EQ(FileWindowList.CountFile(), files);
  EXPECT_EQ(FDLG_ArchiveTypeChosen, 0);
  // A program named once and gone since is said, and nothing starts.
  std::remove(program.c_str());
  EXPECT_EQ(ARC_RunLoadArchiver(Win(archive).c_str()), 0);
  EXPECT_TRUE(HasBox("指定された解凍用実行ファイルが見つかりません。"));
  ARC_ForgetSettings();
}

TEST_F(ProjectTest, ArchiversAreStartedWholeAndAFailedStartIsSaid) {
  ASSERT_NE(StartWithView(), nullptr);
  ARC_ForgetSettings();
  FDLG_AttachViewer = 0;
  // A program whose path is longer than any short field, in a folder with a blank.
  const std::string folder = Project("archivers with a long folder name " + std::string(30, 'd'));
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string program = folder + "/arc.sh";
  ASSERT_GT(Win(program).size(), 60u);
  shelltest::WriteText(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  shelltest::WriteText(Config("Tkmd.ini"), "[ARCHIVE]\r\nSave_Archiver=" + Win(program) + "\r\n");
  const std::string saved = Project("plan.kmd");
  shelltest::WriteText(saved, "saved");
  EXPECT_EQ(ARC_RunSaveArchiver(Win(saved).c_str()), 1);
  EXPECT_EQ(shelltest::ReadText(folder + "/args.txt"), saved + "\n");
  EXPECT_FALSE(HasBox("アーカイバの起動に失敗しました。"));
  // A program that is there but cannot be started: said, and the saved file stays.
  ASSERT_EQ(chmod(program.c_str(), 0644), 0);
  EXPECT_EQ(ARC_RunSaveArchiver(Win(saved).c_str()), 1);
  EXPECT_TRUE(HasBox("アーカイバの起動に失敗しました。"));
  EXPECT_EQ(shelltest::ReadText(saved), "saved");
  // A self-extracting archive cannot run here.
  const std::string exe = Project("PACK.EXE");
  shelltest::WriteText(exe, "MZ");
  EXPECT_EQ(ARC_RunLoadArchiver(Win(exe).c_str()), 0);
  EXPECT_TRUE(HasBox("アーカイバの起動に失敗しました。"));
  ARC_ForgetSettings();
}

TEST(RecentFiles, NewestFirstFiveAtMostRenamedInPlace) {
  APP_ClearRecentFiles();
  for (int i = 1; i <= 6; ++i) {
    std::string p = "C:\\P" + std::to_string(i) + ".KMD";
    APP_AddRecentFile(0, p.c_str(), ("n" + std::to_string(i)).c_str());
  }
  ASSERT_EQ(APP_CountRecentFiles(), 5);
  EXPECT_STREQ(APP_GetRecentFile(0)->Path, "C:\\P6.KMD");
  EXPECT_STREQ(APP_GetRecentFile(4)->Path, "C:\\P2.KMD");
  APP_AddRecentFile(0, "c:\\p4.kmd", "n4");  // the third moves up, under the path as given
  EXPECT_STREQ(APP_GetRecentFile(0)->Path, "c:\\p4.kmd");
  EXPECT_STREQ(APP_GetRecentFile(1)->Path, "C:\\P6.KMD");
  EXPECT_STREQ(APP_GetRecentFile(2)->Path, "C:\\P5.KMD");
  EXPECT_EQ(APP_CountRecentFiles(), 5);
  APP_AddRecentFile(0, "c:\\p4.kmd", "改名");
  EXPECT_STREQ(APP_GetRecentFile(0)->Name, "改名");
  APP_AddRecentFile(1, "C:\\dir\\Q.KMD", "ignored");
  EXPECT_STREQ(APP_GetRecentFile(0)->Name, "Q.KMD");
  APP_ClearRecentFiles();
}

}  // namespace
