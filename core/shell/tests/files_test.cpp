// The File commands as the menus run them (central execution) on the
// drawing view: new, open, save, close, the project given at start-up, the
// question every close of the application asks, the texts of files that
// cannot be read and where printing puts its PDF.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/print.h"
#include "core/shell/projects.h"
#include "core/shell/statusbar.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/gdi/printer.h"
#include "platform/user/commdlg.h"

namespace {

class Files : public shelltest::ShellTest {
 protected:
  void StartWithView() {
    ASSERT_NE(Start(), nullptr);
    host_ = MakeHostWithView("FilesHost");
    ASSERT_NE(host_, nullptr);
    ASSERT_NE(APP_GetView(), nullptr);
    Drain();
  }
  void TearDown() override {
    APP_StartupFile.clear();
    shelltest::ShellTest::TearDown();
    if (host_) DestroyWindow(host_);
  }
  // The project the drawing view shows, null when none.
  CAD_FileData* Shown() {
    CTkmdView* v = APP_GetView();
    CAD_WindowData* w = v ? FileWindowList.FindWindow(v->m_windowId) : nullptr;
    return w ? FileWindowList.FindFile(w->GetFileId()) : nullptr;
  }
  // A line drawn into the shown project, as a command leaves it: changed.
  void DrawLine() {
    ASSERT_EQ(CLI_SetCurProject(0), 0);
    CurFile->SetCurPrim(CurFile->InsertPrim());
    CurFile->DrawLine(0, 0, 1000, 500);
    CurFile->SetEditFlag(1);
  }
  static long Prims(CAD_FileData* f) {
    long n = 0;
    for (LONG i = 0; f && i < f->CountPrim(); ++i) n += (f->PrimAt(i)->Flags & PRIM_DELETE) ? 0 : 1;
    return n;
  }
  // The open projects whose file is the path.
  static int OpenAs(const std::string& linuxPath) {
    int n = 0;
    for (LONG i = 0; i < FileWindowList.CountFile(); ++i) {
      CAD_FileData* f = FileWindowList.FindFile(FileWindowList.GetFileId(i));
      n += f && *f->FileName() && winpath::EqualNoCase(f->FileName(), Win(linuxPath).c_str());
    }
    return n;
  }
  static std::vector<std::string> Questions() {
    std::vector<std::string> out;
    for (const script::Shown& s : script::History())
      if (s.text.find("が変更されています。") != std::string::npos) out.push_back(s.text);
    return out;
  }
  static bool Exists(const std::string& linuxPath) {
    struct stat st;
    return stat(linuxPath.c_str(), &st) == 0;
  }
  HWND host_ = nullptr;
};

TEST_F(Files, TheStartupFileIsTheOneTheDrawingViewShows) {
  StartWithView();
  DrawLine();
  DrawLine();
  const std::string kmd = dir_ + "/plan.kmd";
  ASSERT_EQ(CurFile->SaveProjectFile(Win(kmd).c_str()), 0);
  CurFile->SetEditFlag(0);
  CloseApplication();
  DestroyWindow(host_);
  // The command line's file is opened by the start-up, before any view.
  APP_StartupFile = Win(kmd);
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(OpenAs(kmd), 1);
  host_ = MakeHostWithView("FilesHost2");
  ASSERT_NE(host_, nullptr);
  Drain();
  ASSERT_NE(Shown(), nullptr);
  EXPECT_TRUE(winpath::EqualNoCase(Shown()->FileName(), Win(kmd).c_str())) << Shown()->FileName();
  EXPECT_EQ(Prims(Shown()), 2);
  // Only the view holds it, under its own name: a save goes back to the file.
  EXPECT_EQ(OpenAs(kmd), 1);
  EXPECT_TRUE(winpath::EqualNoCase(APP_GetViewDocument()->GetPathName().c_str(), Win(kmd).c_str()));
  EXPECT_EQ(Shown()->GetEditFlag(), 0);
}

TEST_F(Files, NewOpenSaveAndCloseFromTheCommands) {
  StartWithView();
  DrawLine();
  // New over a changed drawing asks, naming it; cancel keeps everything.
  script::Reset();
  script::OnMessageBox("が変更されています", IDCANCEL);
  CAD_FileData* before = Shown();
  CLI_ExecTkmdCommand(101);
  ASSERT_EQ(Questions().size(), 1u);
  // A new drawing has no window title yet: its project name names it.
  EXPECT_EQ(Questions()[0], "noname が変更されています。\n 保存しますか？");
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Prims(Shown()), 1);

  // Save of the untitled drawing asks for a name and writes it.
  const std::string a = dir_ + "/a.kmd";
  script::Reset();
  script::OnFileDialog("", Win(a));
  CLI_ExecTkmdCommand(103);
  ASSERT_TRUE(Exists(a));
  EXPECT_TRUE(winpath::EqualNoCase(Shown()->FileName(), Win(a).c_str()));
  EXPECT_EQ(Shown()->GetEditFlag(), 0);
  // A second save goes to the same file without a dialog (none is scripted:
  // one would be cancelled and nothing written).
  DrawLine();
  CLI_ExecTkmdCommand(103);
  EXPECT_EQ(Shown()->GetEditFlag(), 0);
  {
    CAD_FileData back;
    back.Init();
    ASSERT_EQ(back.LoadProjectFile(Win(a).c_str(), 0), 0);
    EXPECT_EQ(Prims(&back), 2);
  }

  // New on a saved drawing asks nothing; the saved one is closed.
  script::Reset();
  CLI_ExecTkmdCommand(101);
  EXPECT_TRUE(Questions().empty());
  ASSERT_NE(Shown(), nullptr);
  EXPECT_STREQ(Shown()->FileName(), "");
  EXPECT_EQ(Prims(Shown()), 0);
  EXPECT_EQ(OpenAs(a), 0);
  const LONG files = FileWindowList.CountFile();

  // Open shows the file in the view, in place of the new drawing.
  script::OnFileDialog("", Win(a));
  CLI_ExecTkmdCommand(102);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_TRUE(winpath::EqualNoCase(Shown()->FileName(), Win(a).c_str()));
  EXPECT_EQ(Prims(Shown()), 2);
  EXPECT_EQ(FileWindowList.CountFile(), files);
  EXPECT_EQ(OpenAs(a), 1);

  // Close with a change asks; no drops it and the view stays, empty.
  DrawLine();
  script::Reset();
  script::OnMessageBox("が変更されています", IDNO);
  CLI_ExecTkmdCommand(105);
  EXPECT_EQ(Questions().size(), 1u);
  EXPECT_EQ(Shown(), nullptr);
  ASSERT_NE(APP_GetView(), nullptr);
  EXPECT_EQ(OpenAs(a), 0);
  {
    CAD_FileData back;
    back.Init();
    ASSERT_EQ(back.LoadProjectFile(Win(a).c_str(), 0), 0);
    EXPECT_EQ(Prims(&back), 2);  // the dropped change never reached the file
  }
  // New brings a drawing back into the empty view.
  CLI_ExecTkmdCommand(101);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Prims(Shown()), 0);
  // The recent list's first item opens the file last saved or opened, in the view.
  CLI_ExecTkmdCommand(21);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_TRUE(winpath::EqualNoCase(Shown()->FileName(), Win(a).c_str())) << Shown()->FileName();
  EXPECT_EQ(Prims(Shown()), 2);
}

TEST_F(Files, EveryCloseOfTheApplicationAsksAboutEveryModifiedProject) {
  StartWithView();
  DrawLine();
  const LONG shownId = Shown()->GetFileId();
  // A second changed project beside it, in a window of its own.
  APP_NewDocBuildsProject = 1;
  theApp.NewDocument();
  APP_NewDocBuildsProject = 0;
  CAD_FileData* other = nullptr;
  for (LONG i = 0; i < FileWindowList.CountFile(); ++i) {
    CAD_FileData* f = FileWindowList.FindFile(FileWindowList.GetFileId(i));
    if (f && f->GetFileId() != shownId && APP_FindDocByFile(f->GetFileId())) other = f;
  }
  ASSERT_NE(other, nullptr);
  char name[] = "別図面";
  FileWindowList.SetCurFile(other->GetFileId());
  CLI_SetProjectName(name);
  other->SetTitle("/別図面");
  other->SetEditFlag(1);

  // Cancel at the first question keeps the application and both changes.
  script::Reset();
  script::OnMessageBox("が変更されています", IDCANCEL);
  Frame()->SendMessage(WM_CLOSE);
  ASSERT_NE(AfxGetMainWnd(), nullptr);
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_NE(Questions()[0].find("noname"), std::string::npos) << Questions()[0];  // the drawing view's first
  EXPECT_EQ(FileWindowList.FindFile(shownId)->GetEditFlag(), 1);

  // No for the drawing, yes for the other (saved under a name it is asked for).
  const std::string b = dir_ + "/b.kmd";
  script::Reset();
  script::OnMessageBox("noname", IDNO);
  script::OnMessageBox("別図面", IDYES);
  script::OnFileDialog("", Win(b));
  Frame()->SendMessage(WM_CLOSE);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  ASSERT_EQ(Questions().size(), 2u);
  EXPECT_EQ(Questions()[1], "/別図面 が変更されています。\n 保存しますか？");
  EXPECT_TRUE(Exists(b));
  // The framework's own question, without the project's name, never comes.
  for (const script::Shown& s : script::History()) EXPECT_EQ(s.text.find("への変更を保存しますか"), std::string::npos);
}

TEST_F(Files, AFileThatCannotBeReadIsNamedWithItsReason) {
  StartWithView();
  CAD_FileData* shown = Shown();
  const std::string damaged = dir_ + "/damaged.kmd";
  {
    // A real project cut short.
    const std::string whole = dir_ + "/whole.kmd";
    ASSERT_EQ(shown->SaveProjectFile(Win(whole).c_str()), 0);
    std::string bytes = shelltest::ReadText(whole);
    shelltest::WriteText(damaged, bytes.substr(0, bytes.size() / 2));
  }
  shelltest::WriteText(dir_ + "/foreign.kmd", "\x89PNG\r\n\x1a\n not a project at all");
  shelltest::WriteText(dir_ + "/empty.kmd", "");
  mkdir((dir_ + "/folder.kmd").c_str(), 0755);
  shelltest::WriteText(dir_ + "/packed.kmd2", "KMD2 but nothing after it");
  struct Case {
    const char* name;
    const char* file;
    const char* reason;
  } cases[] = {
      {"missing", "gone.kmd", "ファイルがありません。"},
      {"a folder", "folder.kmd", "フォルダです。ファイルではありません。"},
      {"empty", "empty.kmd", "ファイルが空です。"},
      {"foreign bytes", "foreign.kmd", "プロジェクトファイルではないか、壊れています。"},
      {"cut short", "damaged.kmd", "プロジェクトファイルではないか、壊れています。\n(ファイルが途中で切れています)"},
      {"a packed file that does not unpack", "packed.kmd2", "プロジェクトファイルではないか、壊れています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script::Reset();
    const std::string path = dir_ + "/" + c.file;
    EXPECT_EQ(APP_OpenFilePath(Win(path).c_str()), -1);
    ASSERT_EQ(script::History().size(), 1u);
    const std::string& text = script::History()[0].text;
    // The system's text first, then the file as Linux names it, then why.
    EXPECT_EQ(text.rfind("読み込めません。\n" + path + "\n" + c.reason, 0), 0u) << text;
    // Why, in the person's language: the readers' own notes are English.
    const std::string why = text.substr(std::min(text.size(), std::string("読み込めません。\n" + path).size()));
    bool latin = false;
    for (const char* p = why.c_str(); *p; p = sjis::Next(p)) latin = latin || (!sjis::IsLead(*p) && std::isalpha(*p));
    EXPECT_FALSE(latin) << text;
    // The drawing view keeps what it showed.
    EXPECT_EQ(Shown(), shown);
  }
}

// A setting file beside the project that cannot be read: the project opens
// with the standard styles and says so, and the file is kept as ".bad"
// before a save writes over it. Without a setting file nothing is said.
TEST_F(Files, ADamagedSettingFileIsSaidAndKeptBeside) {
  StartWithView();
  CAD_FileData* shown = Shown();
  const std::string kmd = dir_ + "/styled.kmd", set = dir_ + "/styled.SET";
  ASSERT_EQ(shown->SaveProjectFile(Win(kmd).c_str()), 0);
  ASSERT_EQ(shown->SaveSetFile(Win(set).c_str()), 0);
  const std::string bytes = shelltest::ReadText(set);
  shelltest::WriteText(set, bytes.substr(0, bytes.size() / 2));
  script::Reset();
  ASSERT_EQ(APP_OpenFilePath(Win(kmd).c_str()), 0);
  EXPECT_NE(Shown(), shown);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].text, "設定ファイルが読み込めません。\n" + set +
                                           "\n設定ファイルではないか、壊れています。\n"
                                           "線種・文字・色・ﾊｯﾁﾝｸﾞは標準のもので開きます。"
                                           "元のファイルは名前の後に.badを付けて残しました。");
  EXPECT_EQ(shelltest::ReadText(set + ".bad"), bytes.substr(0, bytes.size() / 2));
  // The same project without a setting file opens without a word.
  const std::string plain = dir_ + "/plain.kmd";
  ASSERT_EQ(std::system(("cp '" + kmd + "' '" + plain + "'").c_str()), 0);
  script::Reset();
  ASSERT_EQ(APP_OpenFilePath(Win(plain).c_str()), 0);
  EXPECT_TRUE(script::History().empty()) << script::History().front().text;
}

// A whole file that a read gave up on for want of memory or of room to
// unpack is not called damaged; a name the note quotes decides nothing.
TEST_F(Files, AReadThatFailedForWantOfMemoryOrRoomDoesNotCallTheFileDamaged) {
  const std::string path = dir_ + "/whole.kmd2";
  shelltest::WriteText(path, "bytes of a project");
  const struct {
    const char *note, *reason;
  } cases[] = {
      {"block 5 does not fit in memory", "メモリが足りません。"},
      {"the member cannot be written (No space left on device): C:\\tmp\\x.KMD", "作業用の一時ファイルを作れません。"},
      {"no temporary folder can be made", "作業用の一時ファイルを作れません。"},
      {"the packed file cannot be read (Input/output error): C:\\a.kmd2", "ファイルの読み込み中にエラーが起きました。"},
      {"the member name \"memory cannot be read\" is not a plain file name",
       "プロジェクトファイルではないか、壊れています。"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(APP_CannotReadText(Win(path).c_str(), c.note), "読み込めません。\n" + path + "\n" + c.reason) << c.note;
}

TEST_F(Files, PrintingNamesThePdfAfterTheProjectFileSaysWhereAndKeepsEarlierOnes) {
  char tmpl[] = "/tmp/tekuma-files-print-XXXXXX";
  const std::string out = mkdtemp(tmpl);
  TekumaSetPrintFolder(out.c_str());
  PRN_ResetSettings();
  PRN_SetSheetMode(0);
  StartWithView();
  DrawLine();
  const std::string kmd = dir_ + u8"/平面 1.kmd";
  script::OnFileDialog("", Win(kmd));
  CLI_ExecTkmdCommand(104);
  ASSERT_TRUE(Exists(kmd));
  CPromptStatusBar* bar = APP_GetStatusBar();
  ASSERT_NE(bar, nullptr);
  const std::string first = out + u8"/平面 1.pdf", second = out + u8"/平面 1-2.pdf";
  CLI_ExecTkmdCommand(131);
  ASSERT_TRUE(Exists(first));
  const std::string firstBytes = shelltest::ReadText(first);
  EXPECT_EQ(bar->GetPaneText(0), "PDFに印刷しました: " + enc::Utf8ToCp932(first));
  // Printed again: a new file beside the first, which stays as it was.
  CLI_ExecTkmdCommand(131);
  EXPECT_TRUE(Exists(second));
  EXPECT_EQ(shelltest::ReadText(first), firstBytes);
  EXPECT_EQ(bar->GetPaneText(0), "PDFに印刷しました: " + enc::Utf8ToCp932(second));
  // A print that fails says why on the error line, and in a box (the line
  // alone is easily missed once the print sheet has closed).
  TekumaSetPrintFolder((out + "/no such folder").c_str());
  const size_t shown = script::History().size();
  CLI_ExecTkmdCommand(131);
  EXPECT_EQ(bar->GetPaneText(1).rfind("印刷できません: ", 0), 0u) << bar->GetPaneText(1);
  std::vector<std::string> boxes;
  for (size_t i = shown; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox") boxes.push_back(script::History()[i].text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], bar->GetPaneText(1));
  EXPECT_NE(boxes[0].find("no such folder"), std::string::npos);
  TekumaSetPrintFolder(nullptr);
  PRN_ResetSettings();
  std::system(("rm -rf '" + out + "'").c_str());
}

}  // namespace
