#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/primcreate.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/database/windowdata.h"
#include "core/shell/autosave.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/shell/statusbar.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/kernel/files.h"
#include "platform/user/clock.h"
#include "tools/fuzz/fuzz.h"

extern char** environ;

namespace {

using shelltest::ReadText;
using shelltest::ShellTest;
using shelltest::WriteText;

// The names in a folder that begin with prefix and end with suffix (case kept).
std::vector<std::string> Named(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() >= prefix.size() + suffix.size() && n.compare(0, prefix.size(), prefix) == 0 &&
          n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(n);
    }
    closedir(d);
  }
  return out;
}

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// The first document's project, made current with its window.
CAD_FileData* FirstProject() {
  if (FileWindowList.CountWindow() <= 0) return nullptr;
  FileWindowList.SetCurWindow(FileWindowList.GetWindowId(0));
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  return CurFile;
}

std::string TempFolder() {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  return winpath::LinuxOf(temp);
}

class AutoSave : public ShellTest {
 protected:
  // The clock stands still from here on: the timer is set at start-up and
  // the test moves time itself (a real clock would run on between the two).
  void SetUp() override {
    ShellTest::SetUp();
    vclock::Advance(0);
  }
  std::string Folder() { return Config("qzPlugins/Temp"); }
  std::vector<std::string> Lists() { return Named(Folder(), "KIF", ".TMP"); }
  std::vector<std::string> Copies() { return Named(Folder(), "KDT", ".KMC"); }
  void Tick(DWORD ms) {
    vclock::Advance(ms);
    Drain();
  }
};

TEST_F(AutoSave, TheTimerWritesACopyAndAListAndANormalExitLeavesNeither) {
  Settings("AutoSaveTime=10\r\n");
  ASSERT_NE(Start(), nullptr);
  Drain();
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  frame->ShowWindow(SW_SHOW);
  frame->m_statusBar.ShowWindow(SW_SHOW);
  Drain();
  CAD_FileData* f = FirstProject();
  ASSERT_NE(f, nullptr);
  ASSERT_GE(CLI_CreatePrimLine(0, 0, 1000, 500, 0, 0), 0);
  ASSERT_EQ(f->GetEditFlag(), 1);
  Tick(599999);
  EXPECT_TRUE(Copies().empty());
  Tick(1);
  ASSERT_EQ(Copies().size(), 1u);
  ASSERT_EQ(Lists().size(), 1u);
  // The round counted its one project on the frame's progress bar and gave
  // the status bar back.
  CProgressStatusBar& progress = frame->m_progressBar;
  EXPECT_EQ(progress.GetPaneText(0), "自動保存しています...");
  EXPECT_STREQ(progress.m_unit, "ﾌﾟﾛｼﾞｪｸﾄ");
  EXPECT_EQ(progress.m_range, 1u);
  EXPECT_FALSE(progress.IsWindowVisible());
  EXPECT_TRUE(frame->m_statusBar.IsWindowVisible());
  // The list names the untitled project as "0" with its copy.
  std::string copy = Win(Folder() + "/" + Copies()[0]);
  EXPECT_EQ(ReadText(Folder() + "/" + Lists()[0]), ";This File Created by Tekuma\n0," + copy + "\n");
  // The project keeps its edited flag and has still no name of its own.
  EXPECT_EQ(f->GetEditFlag(), 1);
  EXPECT_STREQ(f->FileName(), "");
  // The copy is a packed project with the line in it.
  char unpacked[MAX_PATH] = {};
  ASSERT_EQ(PKD_ExpandKMC(copy.c_str(), unpacked, 1, sizeof unpacked), 0);
  CAD_FileData check;
  ASSERT_EQ(check.LoadProjectFile(unpacked, 0), 0);
  EXPECT_EQ(check.CountPrim(), f->CountPrim());
  // The next round keeps the same copy name.
  Tick(600000);
  ASSERT_EQ(Copies().size(), 1u);
  EXPECT_EQ(Win(Folder() + "/" + Copies()[0]), copy);
  CloseApplication();
  EXPECT_TRUE(Lists().empty());
  EXPECT_TRUE(Copies().empty());
  EXPECT_TRUE(Named(Folder(), "KIF", ".LCK").empty());
}

TEST_F(AutoSave, ARoundWithoutChangesLeavesNothingAndTheIntervalFollowsTheSetting) {
  Settings("AutoSaveTime=10\r\n");
  ASSERT_NE(Start(), nullptr);
  Drain();
  CAD_FileData* f = FirstProject();
  ASSERT_NE(f, nullptr);
  f->SetEditFlag(0);
  Tick(600000);
  EXPECT_TRUE(Copies().empty());
  EXPECT_TRUE(Lists().empty());
  // 0 keeps the interval; another value replaces it.
  CustmData.SetAutoSaveTimer(0);
  EXPECT_EQ(CustmData.GetAutoSaveTime(), 10);
  CustmData.SetAutoSaveTimer(3);
  f = FirstProject();
  f->SetEdited();
  Tick(180000);
  EXPECT_EQ(Copies().size(), 1u);
  // Switched off, the timer stops.
  CustmData.SetAutoSave(0);
  CustmData.SetAutoSaveTimer(0);
  for (const std::string& c : Copies()) unlink((Folder() + "/" + c).c_str());
  Tick(600000);
  EXPECT_TRUE(Copies().empty());
  CustmData.SetAutoSave(1);
}

TEST_F(AutoSave, NoRoundWhileAMouseButtonIsDownOrAModalDialogRuns) {
  Settings("AutoSaveTime=1\r\n");
  ASSERT_NE(Start(), nullptr);
  Drain();
  FirstProject()->SetEdited();
  EnableWindow(AfxGetMainWnd()->m_hWnd, FALSE);
  Tick(60000);
  EXPECT_TRUE(Copies().empty());
  EnableWindow(AfxGetMainWnd()->m_hWnd, TRUE);
  Tick(60000);
  EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(AutoSave, TheEmergencySaveSaysWhereTheProjectsWentAndWritesTheSameCopies) {
  ASSERT_NE(Start(), nullptr);
  Drain();
  ASSERT_GE(CLI_CreatePrimLine(0, 0, 10, 10, 0, 0), 0);
  script::Reset();
  EXPECT_EQ(APP_SaveAll(2), 0);
  ASSERT_EQ(script::History().size(), 1u);
  const std::string& text = script::History()[0].text;
  EXPECT_EQ(text.find("　　　　　　　　修復不可能なエラーが発生しました。\n\n"), 0u);
  EXPECT_NE(text.find("\n   " + Win(Folder()) + "\n保存したﾌﾟﾛｼﾞｪｸﾄは、次回Tekuma Plugin起動時に自動で\n"),
            std::string::npos);
  EXPECT_EQ(Copies().size(), 1u);
  EXPECT_EQ(Lists().size(), 1u);
}

// The child of the crash test: it starts the application, saves a project
// under a name, changes it, lets the auto-save run and is killed.
TEST(AutoSaveChild, ChangesAProjectAndIsKilled) {
  if (!std::getenv("TEKUMA_AUTOSAVE_CHILD")) GTEST_SKIP() << "run by the crash test";
  std::string plan = std::getenv("TEKUMA_AUTOSAVE_CHILD");
  ASSERT_NE(GetDllMainWnd(), nullptr);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  CAD_FileData* f = FirstProject();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->SaveProjectFile(plan.c_str()), 0);
  f->SetFileName(plan.c_str());
  ASSERT_GE(CLI_CreatePrimLine(0, 0, 1000, 500, 0, 0), 0);
  vclock::Advance(600000);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  raise(SIGKILL);
}

TEST_F(AutoSave, AfterACrashTheNextStartOffersTheSavedCopies) {
  std::string plan = Win(dir_ + "/plan.kmd");
  // The settings the child starts with (the same as Start writes).
  std::string plugins = dir_ + "/tekuma/qzPlugins";
  std::system(("mkdir -p '" + plugins + "'").c_str());
  WriteText(plugins + "/Tkmd.ini", "[その他]\r\nErrorTrap=0\r\nInitialBitmap=0\r\nAutoSaveTime=10\r\n");
  std::vector<std::string> env;
  // The child runs the one test it is named; the shard this run may be of
  // (ctest runs the program in shards) is not handed on.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) != 0 && std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0)
      env.push_back(*e);
  env.push_back("TEKUMA_AUTOSAVE_CHILD=" + plan);
  env.push_back("TEKUMA_TESTING=1");
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe", filter = "--gtest_filter=AutoSaveChild.*";
  char* argv[] = {&self[0], &filter[0], nullptr};
  pid_t pid;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", &quiet, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // The killed run left its list and copy behind.
  ASSERT_EQ(Lists().size(), 1u);
  ASSERT_EQ(Copies().size(), 1u);
  std::string copy = Win(Folder() + "/" + Copies()[0]);
  EXPECT_EQ(ReadText(Folder() + "/" + Lists()[0]), ";This File Created by Tekuma\n" + plan + "," + copy + "\n");

  // The next start asks, and "yes" opens the copy as the project, changed.
  std::string asked;
  script::OnMessageBox("前回異常終了", [&](const std::string& text, const std::string&, UINT) {
    asked = text;
    return IDYES;
  });
  Settings("AutoSaveTime=10\r\n");
  ASSERT_NE(Start(), nullptr);
  Drain();
  EXPECT_NE(asked.find("それらのプロジェクトを読み込みますか？"), std::string::npos);
  EXPECT_NE(asked.find("\"いいえ\""), std::string::npos);
  CAD_FileData* recovered = nullptr;
  for (LONG i = 0; i < FileWindowList.CountFile(); ++i) {
    CAD_FileData* f = FileWindowList.FindFile(FileWindowList.GetFileId(i));
    if (f && plan == f->FileName()) recovered = f;
  }
  ASSERT_NE(recovered, nullptr);
  EXPECT_EQ(recovered->GetEditFlag(), 1);
  CAD_FileData onDisk;
  ASSERT_EQ(onDisk.LoadProjectFile(plan.c_str(), 0), 0);
  EXPECT_GT(recovered->CountPrim(), onDisk.CountPrim());  // the line drawn after the last save
  CTkmdDoc* doc = APP_FindDocByFile(recovered->GetFileId());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPathName(), plan);
  // The list is gone at once; the copy goes at the exit.
  EXPECT_TRUE(Lists().empty());
  ASSERT_EQ(APP_ExitDeletes().size(), 1u);
  EXPECT_EQ(APP_ExitDeletes()[0], copy);
  CloseApplication();
  EXPECT_TRUE(Copies().empty());
}

class Recovery : public AutoSave {
 protected:
  // A list left by an earlier run, naming copies.
  std::string LeaveList(const std::string& name, const std::string& text) {
    std::system(("mkdir -p '" + Folder() + "'").c_str());
    WriteText(Folder() + "/" + name, text);
    return Folder() + "/" + name;
  }
  std::string LeaveCopy(const std::string& name, const char* projectName = nullptr) {
    // A real packed project: the first document's, written before the start.
    std::system(("mkdir -p '" + Folder() + "'").c_str());
    std::string path = Folder() + "/" + name;
    CAD_FileData f;
    if (projectName) {
      CAD_ProjectInfo info;
      f.GetInfo(&info);
      std::snprintf(info.Name, sizeof info.Name, "%s", projectName);
      f.SetInfo(&info);
    }
    std::string kmd = dir_ + "/seed.kmd";
    EXPECT_EQ(f.SaveProjectFile(Win(kmd).c_str()), 0);
    EXPECT_EQ(PKD_SaveKMC(Win(kmd).c_str(), Win(path).c_str()), 0);
    return path;
  }
};

TEST_F(Recovery, AnsweringNoDropsTheListAtOnceAndTheCopiesAtTheExit) {
  std::string copy = LeaveCopy("KDT0A1B.KMC");
  std::string list = LeaveList("KIF00A1.TMP", ";This File Created by Tekuma\n0," + Win(copy) + "\n");
  script::OnMessageBox("前回異常終了", IDNO);
  ASSERT_NE(Start(), nullptr);
  Drain();
  EXPECT_FALSE(Exists(list));
  EXPECT_TRUE(Exists(copy));
  EXPECT_EQ(APP_CountDocuments(), 1);  // only the first document
  CloseApplication();
  EXPECT_FALSE(Exists(copy));
}

// The desktop's drawing view comes after the start-up: the recovered
// project, opened into a frame the desktop hides, is the one it shows; the
// view's own fresh project and the start-up's unseen one go.
TEST_F(Recovery, TheDrawingViewShowsTheRecoveredProject) {
  std::string copy = LeaveCopy("KDT0A2B.KMC");
  const std::string plan = Win(dir_ + "/plan.kmd");
  LeaveList("KIF00A2.TMP", ";This File Created by Tekuma\n" + plan + "," + Win(copy) + "\n");
  script::OnMessageBox("前回異常終了", IDYES);
  ASSERT_NE(Start(), nullptr);
  Drain();
  ASSERT_EQ(APP_CountDocuments(), 2);  // the start-up's first one and the recovered one
  ASSERT_NE(MakeHostWithView("RecoveryHost"), nullptr);
  Drain();
  CTkmdView* view = APP_GetView();
  ASSERT_NE(view, nullptr);
  APP_DropUnseenStartupDocuments();
  APP_ShowHiddenProjectInView();
  Drain();
  EXPECT_EQ(APP_CountDocuments(), 1);
  EXPECT_EQ(FileWindowList.CountFile(), 1);
  EXPECT_EQ(FileWindowList.CountWindow(), 1);
  CTkmdDoc* doc = APP_GetViewDocument();
  ASSERT_NE(doc, nullptr);
  CAD_FileData* shown = FileWindowList.FindFile(doc->m_fileId);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(shown->FileName()), plan);
  EXPECT_EQ(shown->GetEditFlag(), 1);  // still to be saved
  EXPECT_EQ(doc->GetPathName(), plan);
  EXPECT_TRUE(doc->IsModified());
  ASSERT_NE(FileWindowList.FindWindow(view->m_windowId), nullptr);
  EXPECT_EQ(FileWindowList.FindWindow(view->m_windowId)->GetFileId(), doc->m_fileId);
  // A view showing a person's project keeps it.
  APP_ShowHiddenProjectInView();
  EXPECT_EQ(APP_GetViewDocument()->m_fileId, doc->m_fileId);
  script::OnMessageBox("", IDNO);  // the exit's save question
  CloseApplication();
}

// Three recovered projects: the first shown, the others waiting in frames
// nobody sees. One chosen trades places with the view's; the view's closed
// gives its place to the next. Each keeps its file and unsaved state, and
// every question (the close's, the exit's) asks about a project once.
TEST_F(Recovery, EachRecoveredProjectComesIntoTheViewAndIsAskedAboutOnce) {
  const std::vector<std::string> paths = {Win(dir_ + "/a.kmd"), Win(dir_ + "/b.kmd"), Win(dir_ + "/c.kmd")};
  const char* names[] = {"recA", "recB", "recC"};
  std::string list = ";This File Created by Tekuma\n";
  for (size_t i = 0; i < paths.size(); ++i)
    list += paths[i] + "," + Win(LeaveCopy("KDT0E" + std::to_string(i) + ".KMC", names[i])) + "\n";
  LeaveList("KIF00E5.TMP", list);
  script::OnMessageBox("前回異常終了", IDYES);
  ASSERT_NE(Start(), nullptr);
  Drain();
  ASSERT_NE(MakeHostWithView("RecoveredThreeHost"), nullptr);
  Drain();
  APP_DropUnseenStartupDocuments();
  APP_ShowHiddenProjectInView();
  Drain();
  // What a document holds: its path, its project's file and whether unsaved.
  auto held = [](CTkmdDoc* doc) {
    CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
    if (!f) return std::string("none");
    const bool oneWindow = FileWindowList.CountFileWindow(doc->m_fileId) == 1;
    return doc->GetPathName() + (doc->GetPathName() == f->FileName() ? "" : " file " + std::string(f->FileName())) +
           (doc->IsProjectModified() ? " unsaved" : "") + (oneWindow ? "" : " windows?");
  };
  auto waiting = [&] {
    std::vector<std::string> out;
    for (CTkmdDoc* d : APP_HiddenProjectDocuments()) out.push_back(held(d));
    return out;
  };
  const std::string a = paths[0] + " unsaved", b = paths[1] + " unsaved", c = paths[2] + " unsaved";
  EXPECT_EQ(held(APP_GetViewDocument()), a);
  ASSERT_EQ(waiting(), (std::vector<std::string>{b, c}));

  // The third chosen: the first waits in its frame.
  ASSERT_EQ(APP_BringProjectIntoView(APP_HiddenProjectDocuments()[1]), 1);
  EXPECT_EQ(held(APP_GetViewDocument()), c);
  EXPECT_EQ(waiting(), (std::vector<std::string>{b, a}));
  CTkmdView* view = APP_GetView();
  ASSERT_NE(FileWindowList.FindWindow(view->m_windowId), nullptr);
  EXPECT_EQ(FileWindowList.FindWindow(view->m_windowId)->GetFileId(), APP_GetViewDocument()->m_fileId);
  EXPECT_EQ(FileWindowList.CountFile(), 3);

  // The view's closed (not saved): the next waiting one comes.
  script::Reset();
  script::OnMessageBox("", IDNO, false);
  APP_DesktopApplication = 1;
  EXPECT_EQ(APP_CloseProject(105), 0);
  APP_DesktopApplication = 0;
  EXPECT_EQ(held(APP_GetViewDocument()), b);
  EXPECT_EQ(waiting(), (std::vector<std::string>{a}));
  CloseApplication();
  std::vector<std::string> asked;
  for (const script::Shown& s : script::History())
    if (s.text.find("が変更されています。") != std::string::npos) asked.push_back(s.text.substr(0, s.text.find(' ')));
  EXPECT_EQ(asked, (std::vector<std::string>{"/recC", "/recB", "/recA"}));
}

TEST_F(Recovery, OnlyOwnListsAndCopiesInTheFolderAreTouched) {
  // A list of another program is left alone without a question.
  std::string foreign = LeaveList("KIF00B2.TMP", ";Made by someone else\n0,x.KMC\n");
  // A list that names a file outside the auto-save folder: that file is
  // neither opened nor deleted.
  std::string precious = dir_ + "/precious.KMC";
  WriteText(precious, "keep me");
  std::string outside = LeaveList("KIF00C3.TMP", ";This File Created by Tekuma\n0," + Win(precious) + "\n");
  // A live run's list (its lock held) is not offered.
  std::string live = LeaveList("KIF00D4.TMP", ";This File Created by Tekuma\n0," + Win(Folder() + "/KDT9.KMC") + "\n");
  int lock = open((Folder() + "/KIF00D4.LCK").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  int questions = 0;
  script::OnMessageBox(
      "前回異常終了",
      [&](const std::string&, const std::string&, UINT) {
        ++questions;
        return IDYES;
      },
      false);
  ASSERT_NE(Start(), nullptr);
  Drain();
  EXPECT_EQ(questions, 1);  // the list naming the outside file only
  EXPECT_TRUE(Exists(foreign));
  EXPECT_FALSE(Exists(outside));
  EXPECT_TRUE(Exists(live));
  bool failed = false;
  for (const script::Shown& s : script::History()) failed = failed || s.text == "プロジェクトの読み込みに失敗しました";
  EXPECT_TRUE(failed);
  CloseApplication();
  EXPECT_TRUE(Exists(precious));
  EXPECT_EQ(ReadText(precious), "keep me");
  close(lock);
}

TEST_F(Recovery, LeftoverTemporaryEntriesGoOnlyWhileNoOtherRunIsAlive) {
  // The fixture gives the test a temporary folder of its own.
  std::string temp = TempFolder();
  ASSERT_EQ(temp.compare(0, dir_.size(), dir_), 0);
  std::string file = temp + "/~KMleft.TMP", folder = temp + "/~KMleftdir", fresh = temp + "/~KMfresh.TMP";
  WriteText(file, "x");
  WriteText(fresh, "z");
  std::system(("mkdir -p '" + folder + "/inner'").c_str());
  WriteText(folder + "/inner/a", "y");
  // Left by a run two hours ago.
  struct timeval old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
  utimes(file.c_str(), old);
  utimes(folder.c_str(), old);
  // Another run of this user holds the shared lock: nothing is removed.
  int other = open((temp + "/tekuma.run").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_SH), 0);
  ASSERT_NE(Start(), nullptr);
  EXPECT_TRUE(Exists(file));
  EXPECT_TRUE(Exists(folder + "/inner/a"));
  CloseApplication();
  close(other);
  // Alone, the next start clears the old ones; a fresh entry may be another program's.
  ASSERT_NE(Start(), nullptr);
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(Exists(fresh));
}

TEST(RecoveryListReader, LinesAreCutAtTheirLastComma) {
  std::vector<APP_RecoveryLine> lines;
  std::string text = ";This File Created by Tekuma\r\nC:\\a,b.kmd,C:\\t\\KDT1.KMC\r\nno comma\n0,C:\\t\\KDT2.KMC";
  ASSERT_EQ(APP_ParseRecoveryList(text.data(), text.size(), lines), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].project, "C:\\a,b.kmd");
  EXPECT_EQ(lines[0].copy, "C:\\t\\KDT1.KMC");
  EXPECT_EQ(lines[1].project, "0");
  std::string other = ";Another list\n0,x";
  EXPECT_EQ(APP_ParseRecoveryList(other.data(), other.size(), lines), -1);
  EXPECT_TRUE(lines.empty());
}

TEST(RecoveryListReader, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/recovery";
  EXPECT_EQ(fuzz::CheckCorpus(dir, recovery_fuzz::FuzzOne, 3000), "");
}

}  // namespace
