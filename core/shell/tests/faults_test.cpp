#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/database/filedata.h"
#include "core/database/packed.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/shell/tests/shellfixture.h"

namespace {

using shelltest::ReadText;
using shelltest::ShellTest;

long SizeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

CAD_FileData* FirstProject() { return FileWindowList.FindFile(FileWindowList.GetFileId(0)); }

// A line in the project, so that a save shows in the file.
void AddLine(CAD_FileData* f) {
  FileWindowList.SetCurFile(f->GetFileId());
  f->SetCurPrim(f->InsertPrim());
  f->DrawLine(0, 0, 1000, 0);
  f->SetEdited();
}

class Faults : public ShellTest {};

// Closing the application with a changed project asks first: cancel keeps
// everything running, no closes without saving, yes saves.
TEST_F(Faults, ExitNeverDropsChangesWithoutAsking) {
  struct Case {
    const char* name;
    int answer;
    bool closed;
    bool saved;
  } cases[] = {{"cancel", IDCANCEL, false, false}, {"no", IDNO, true, false}, {"yes", IDYES, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Start(), nullptr);
    std::string path = Win(dir_ + "/plan-" + c.name + ".kmd");
    std::string linux = dir_ + "/plan-" + c.name + ".kmd";
    CAD_FileData* f = FirstProject();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->SaveProjectFile(path.c_str()), CAD_FILE_OK);
    f->SetFileName(path.c_str());
    long before = SizeOf(linux);
    AddLine(f);
    script::Reset();
    script::OnMessageBox("", c.answer);
    SendMessageA(Frame()->m_hWnd, WM_CLOSE, 0, 0);
    Drain();
    ASSERT_FALSE(script::History().empty());
    EXPECT_NE(script::History()[0].text.find("変更"), std::string::npos) << script::History()[0].text;
    EXPECT_EQ(AfxGetMainWnd() == nullptr, c.closed);
    EXPECT_EQ(SizeOf(linux) != before, c.saved);
    CloseApplication();
  }
}

// One untitled, changed drawing in the host's view: its close asks, and the
// answer "no" lets the application close (the close is not left to a
// command the frame's own filter drops).
TEST_F(Faults, AnUntitledChangedDrawingDoesNotBlockTheClose) {
  struct Case {
    const char* name;
    int answer;
    bool closed;
  } cases[] = {{"cancel stays", IDCANCEL, false}, {"no closes", IDNO, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Start(), nullptr);
    theApp.CloseAllDocuments(FALSE);  // the first empty document
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    SendMessageA(Frame()->m_hWnd, kHostCreateView, 0, reinterpret_cast<LPARAM>(host));
    ASSERT_NE(APP_GetView(), nullptr);
    ASSERT_EQ(APP_CountDocuments(), 1);
    AddLine(FileWindowList.FindFile(APP_GetViewDocument()->m_fileId));
    script::Reset();
    script::OnMessageBox("", c.answer);
    SendMessageA(Frame()->m_hWnd, WM_CLOSE, 0, 0);
    Drain();
    EXPECT_EQ(script::History().size(), 1u);
    EXPECT_EQ(AfxGetMainWnd() == nullptr, c.closed);
    CloseApplication();
    DestroyWindow(host);
  }
}

// The object attribute dialog needs one selected object; with none the
// message says so instead of speaking of several.
TEST_F(Faults, ObjectDialogWithoutSelectionSaysNoneIsSelected) {
  ASSERT_NE(Start(), nullptr);
  FileWindowList.SetCurFile(FirstProject()->GetFileId());
  ASSERT_EQ(CurFile->CountSelectObject(), 0);
  script::Reset();
  CLI_ExecTkmdCommand(714);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].text, "オブジェクトが選択されていません");
}

LRESULT FaultProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) raise(SIGFPE);
  return DefWindowProcA(h, m, w, l);
}

// A fault signal with the trap on: the changed project is saved from the
// message loop (not from the handler) and the process ends as failed.
TEST_F(Faults, ErrorTrapSavesOutsideTheHandlerAndEndsAsFailed) {
  Settings("AutoSave=0\r\n");
  trap_ = "1";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child: an ordinary start with the trap on, a change, then a fault
    // in a message handler.
    if (!Start() || !APP_ErrorTrapWindow()) _exit(2);
    AddLine(FirstProject());
    WNDCLASSA wc{};
    wc.lpfnWndProc = FaultProc;
    wc.lpszClassName = "FaultWindow";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "FaultWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PostMessageA(w, WM_USER + 1, 0, 0);
    theApp.Run();
    _exit(1);  // not reached: the trap ends the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGFPE);
  // The copy and the recovery list lie in the auto-save folder.
  std::system(("ls '" + Config("qzPlugins/Temp") + "' > '" + dir_ + "/saved.txt'").c_str());
  std::string list = ReadText(dir_ + "/saved.txt");
  size_t kmc = list.find(".KMC");
  ASSERT_NE(kmc, std::string::npos) << list;
  ASSERT_NE(list.find("KIF"), std::string::npos) << list;
  std::string saved = Config("qzPlugins/Temp/" + list.substr(list.rfind('\n', kmc) + 1, kmc + 4 - list.rfind('\n', kmc) - 1));
  ASSERT_GT(SizeOf(saved), 0);
  char unpacked[MAX_PATH] = {};
  ASSERT_EQ(PKD_ExpandKMC(Win(saved).c_str(), unpacked, 1, sizeof unpacked), 0);
  CAD_FileData back;
  EXPECT_EQ(back.LoadProjectFile(unpacked, 0), CAD_FILE_OK);
  std::string notice = ReadText(Config("qzPlugins/emergency.log"));
  EXPECT_NE(notice.find("fault signal"), std::string::npos);
  EXPECT_NE(notice.find("emergency save done"), std::string::npos);
}

// With the auto-save on (the default) the trap is taken off again after the start.
TEST_F(Faults, AutoSaveTakesTheTrapOff) {
  trap_ = "1";
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(APP_ErrorTrapWindow(), nullptr);
  CloseApplication();
  Settings("AutoSave=0\r\n");
  ASSERT_NE(Start(), nullptr);
  EXPECT_NE(APP_ErrorTrapWindow(), nullptr);
}

}  // namespace
