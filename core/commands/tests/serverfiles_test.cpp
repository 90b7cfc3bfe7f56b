// Commands 165 and 166 with their dialogs against an FTP server the test
// starts on 127.0.0.1: a project fetched and opened, a project put on the
// server, and the local files they leave deleted at shut-down.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/tests/viewfixture.h"
#include "core/shell/globals.h"
#include "core/shell/serverfiles.h"
#include "platform/inet/inet.h"
#include "platform/inet/tests/ftpserver.h"
#include "platform/kernel/paths.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Listed(HWND dlg, int id) {
  std::vector<std::string> out;
  for (LRESULT i = 0; i < SendDlgItemMessageA(dlg, id, LB_GETCOUNT, 0, 0); ++i) {
    char buf[300] = {};
    SendDlgItemMessageA(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}

// A click on the entry of that name (a double click when asked).
void Choose(HWND dlg, int list, const char* name, bool twice) {
  const LRESULT at =
      SendDlgItemMessageA(dlg, list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  ASSERT_GE(at, 0) << name;
  SendDlgItemMessageA(dlg, list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(list, twice ? LBN_DBLCLK : LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dlg, list)));
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

class ServerFiles : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    std::system(("mkdir -p " + dir_ + "/srv/pub").c_str());
    // A project of the drawing on the server; entries the server names that
    // are no plain names.
    ASSERT_EQ(Current().SaveProjectFile(Win(dir_ + "/srv/pub/plan.kmd").c_str()), 0);
    std::ofstream(dir_ + "/srv/pub/.listing", std::ios::binary)
        << "-rw-r--r--   1 ftp  ftp  4 Jan 01 00:00 ../evil.kmd\r\n"
        << "-rw-r--r--   1 ftp  ftp  4 Jan 01 00:00 sub\\evil.kmd\r\n"
        << "drwxr-xr-x   1 ftp  ftp  4 Jan 01 00:00 ..\r\n";
    std::ofstream(dir_ + "/srv/notes.txt") << "not a project";
    server_ = std::make_unique<loopback::FtpServer>(dir_ + "/srv", "tekuma", "secret");
    ASSERT_GT(server_->Port(), 0);
    APP_DownloadedFiles.clear();
    APP_NetSavedFiles.clear();
    const std::string port = std::to_string(server_->Port());
    script::OnDialog(
        "接続ﾀﾞｲｱﾛｸﾞ",
        [port](HWND d) {
          SetDlgItemTextA(d, 1008, "tekuma");
          SetDlgItemTextA(d, 1009, "secret");
          SetDlgItemTextA(d, 1010, port.c_str());
          script::PressButton(d, IDOK);
        },
        false);
  }
  void TearDown() override {
    ViewTest::TearDown();
    server_.reset();
  }
  std::unique_ptr<loopback::FtpServer> server_;
};

// Connecting lists the login folder; entering "pub" lists the project and
// the up entry but none of the names that could leave the folder; the
// fetched project opens as a document without a local name of its own, and
// its local copy is deleted at shut-down. The history keeps the host, never
// the user or password typed into the address.
TEST_F(ServerFiles, AProjectIsFetchedOpenedAndItsCopyDeletedAtShutDown) {
  std::vector<std::string> root, pub;
  script::OnDialog("ネット上のファイルを開く", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 40001, "ftp://tekuma:secret@127.0.0.1/pub");
    script::PressButton(dlg, 40008);
    root = Listed(dlg, 40007);
    Choose(dlg, 40007, "pub", true);
    pub = Listed(dlg, 40007);
    Choose(dlg, 40007, "plan.kmd", false);
    script::PressButton(dlg, IDOK);
  });
  const LONG projects = FileWindowList.CountFile();
  Menu(165);
  EXPECT_EQ(root, (std::vector<std::string>{"pub"}));  // folders; "notes.txt" is no project
  EXPECT_TRUE(Has(pub, "上へ移動"));
  EXPECT_TRUE(Has(pub, "plan.kmd"));
  EXPECT_EQ(pub.size(), 2u) << "only plain names are listed";
  // It takes the place of the unchanged drawing the view showed.
  EXPECT_EQ(FileWindowList.CountFile(), projects);
  EXPECT_STREQ(CurFile->FileName(), "");
  ASSERT_EQ(APP_DownloadedFiles.size(), 1u);
  EXPECT_EQ(APP_DownloadedFiles[0].Number, 1);
  const std::string local = winpath::LinuxOf(APP_DownloadedFiles[0].Address.c_str());
  EXPECT_EQ(ReadFile(local), ReadFile(dir_ + "/srv/pub/plan.kmd"));
  const std::string settings = ReadFile(Config("Tkmd.ini"));
  EXPECT_NE(settings.find("UrlList1=ftp://127.0.0.1"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("secret"), std::string::npos);
  CloseApplication();
  EXPECT_FALSE(std::ifstream(local).good());
  EXPECT_TRUE(APP_DownloadedFiles.empty());
}

// A folder's files are listed by the selected type's extensions, taken from
// a name's first "." and in any case of their letters; folders whatever
// their names; never a name that is no plain name. The list keeps its order.
TEST_F(ServerFiles, FilesOfTheSelectedTypeAndEveryFolderAreListed) {
  std::system(("mkdir -p " + dir_ + "/srv/kinds").c_str());
  std::string listing;
  for (const char* name : {"lower.kmd", "UPPER.KMD", "plan.Kmd2", "plan.kmc", ".kmd", "表.kmd", "\x81.kmd", "a.b.kmd",
                           "plan.kmd3", "plan.km", "noext", "kmd", "ctl\x01.kmd", "tab\t.kmd"})
    listing += std::string("-rw-r--r--   1 ftp  ftp  4 Jan 01 00:00 ") + name + "\r\n";
  for (const char* name : {"v2.dir", "Folder", "..", "a/b"})
    listing += std::string("drwxr-xr-x   1 ftp  ftp  4 Jan 01 00:00 ") + name + "\r\n";
  std::ofstream(dir_ + "/srv/kinds/.listing", std::ios::binary) << listing;
  std::vector<std::string> kinds;
  script::OnDialog("ネット上のファイルを開く", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 40001, "127.0.0.1");
    script::PressButton(dlg, 40008);
    Choose(dlg, 40007, "kinds", true);
    kinds = Listed(dlg, 40007);
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(165);
  // The order of the sorted list: letters in either case alike, then the
  // double-byte characters by their bytes (a lead byte 0x81 before "上").
  EXPECT_EQ(kinds, (std::vector<std::string>{".kmd", "Folder", "lower.kmd", "plan.kmc", "plan.Kmd2", "UPPER.KMD",
                                             "v2.dir", "\x81.kmd", "上へ移動", "表.kmd"}));
}

// A bare name is completed with the selected type (.kmc) and put on the
// server; the drawing keeps its own file name and its changes still count as
// unsaved. A name the server already has asks first; Cancel keeps the
// dialog open and the server's file as it was.
TEST_F(ServerFiles, TheProjectIsPutUnderTheTypedNameAndAnExistingNameAsksFirst) {
  CAD_FileData& f = Current();
  f.SetFileName(Win(dir_ + "/mine.kmd").c_str());
  f.SetEditFlag(1);
  script::OnDialog("ネット上にファイルを保存", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 40101, "127.0.0.1");
    script::PressButton(dlg, 40108);
    SetDlgItemTextA(dlg, 40110, "up");
    script::PressButton(dlg, IDOK);
  });
  Menu(166);
  const std::string put = ReadFile(dir_ + "/srv/up.kmc");
  ASSERT_GE(put.size(), 8u);
  EXPECT_EQ(put.substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4));  // a compound file
  EXPECT_EQ(std::string(Current().FileName()), Win(dir_ + "/mine.kmd"));
  EXPECT_EQ(Current().GetEditFlag(), 1);
  ASSERT_EQ(APP_NetSavedFiles.size(), 1u);

  const std::string before = ReadFile(dir_ + "/srv/pub/plan.kmd");
  bool asked = false;
  script::OnMessageBox("上書きしますか", [&](const std::string&, const std::string&, UINT) {
    asked = true;
    return IDCANCEL;
  });
  bool stayed = false;
  script::OnDialog("ネット上にファイルを保存", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 40101, "127.0.0.1");
    script::PressButton(dlg, 40108);
    // The listing shows the files of the chosen type: the plain project files.
    SendDlgItemMessageA(dlg, 40104, CB_SETCURSEL, 1, 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(40104, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, 40104)));
    Choose(dlg, 40107, "pub", true);
    Choose(dlg, 40107, "plan.kmd", false);  // the name goes into the name field
    script::PressButton(dlg, IDOK);
    Drain();
    stayed = IsWindow(dlg) != 0;
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(166);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(ReadFile(dir_ + "/srv/pub/plan.kmd"), before);
  EXPECT_EQ(APP_NetSavedFiles.size(), 1u);  // a cancelled dialog records nothing
}

// A file that does not open as a project: a double click says so and keeps
// the dialog (the useless copy goes at once); the open button says so and
// ends it all the same, the copy kept for the clean-up at shut-down.
TEST_F(ServerFiles, AFileThatDoesNotOpenKeepsTheDialogOnlyAfterADoubleClick) {
  std::ofstream(dir_ + "/srv/bad.kmd", std::ios::binary) << "not a project file";
  std::vector<std::string> said;
  script::OnMessageBox(
      "開けません",
      [&said](const std::string& text, const std::string&, UINT) {
        said.push_back(text);
        return IDOK;
      },
      false);
  bool stayed = false;
  script::OnDialog("ネット上のファイルを開く", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 40001, "127.0.0.1");
    script::PressButton(dlg, 40008);
    Choose(dlg, 40007, "bad.kmd", true);
    Drain();
    stayed = IsWindow(dlg) != 0;
    Choose(dlg, 40007, "bad.kmd", false);
    script::PressButton(dlg, IDOK);
  });
  const LONG projects = FileWindowList.CountFile();
  Menu(165);
  script::Reset();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(said, (std::vector<std::string>{"プロジェクトが開けませんでした", "プロジェクトが開けませんでした"}));
  EXPECT_EQ(FileWindowList.CountFile(), projects);
  ASSERT_EQ(APP_DownloadedFiles.size(), 1u);
  EXPECT_EQ(ReadFile(winpath::LinuxOf(APP_DownloadedFiles[0].Address.c_str())), "not a project file");
}

// A file larger than the session's default limit (a large project) is
// fetched whole: the local copy is no memory buffer.
TEST_F(ServerFiles, AFileLargerThanTheSessionsDefaultLimitIsFetchedWhole) {
  const uint64_t size = CInternetSession::kDefaultByteLimit + 1;
  std::ofstream(dir_ + "/srv/big.kmd", std::ios::binary).close();
  ASSERT_EQ(truncate((dir_ + "/srv/big.kmd").c_str(), static_cast<off_t>(size)), 0);
  std::vector<std::string> said;
  script::OnMessageBox(
      "",
      [&said](const std::string& text, const std::string&, UINT) {
        said.push_back(text);
        return IDOK;
      },
      false);
  script::OnDialog("ネット上のファイルを開く", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 40001, "127.0.0.1");
    script::PressButton(dlg, 40008);
    Choose(dlg, 40007, "big.kmd", false);
    script::PressButton(dlg, IDOK);
  });
  Menu(165);
  script::Reset();
  // Fetched, then refused as a project (its bytes are no project's).
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "プロジェクトが開けませんでした");
  EXPECT_FALSE(Has(said, "ファイルが取得できませんでした"));
  ASSERT_EQ(APP_DownloadedFiles.size(), 1u);
  struct stat st {};
  ASSERT_EQ(stat(winpath::LinuxOf(APP_DownloadedFiles[0].Address.c_str()).c_str(), &st), 0);
  EXPECT_EQ(static_cast<uint64_t>(st.st_size), size);
}

// The Delete key removes the entry last clicked from the server after
// asking: Cancel keeps it, a folder with contents is refused, an empty one
// and a file go, and their entries with them.
TEST_F(ServerFiles, TheDeleteKeyRemovesServerFoldersAndFilesAfterAsking) {
  std::system(("mkdir -p " + dir_ + "/srv/pub/old " + dir_ + "/srv/pub/keep").c_str());
  std::ofstream(dir_ + "/srv/pub/keep/x") << "x";
  std::ofstream(dir_ + "/srv/pub/gone.kmd") << "x";
  std::vector<std::string> said;
  int answers = 0;
  script::OnMessageBox(
      "削除",
      [&](const std::string& text, const std::string&, UINT) {
        said.push_back(text);
        // The first question is answered Cancel, every other OK.
        return text.find("を削除します") != std::string::npos && answers++ == 0 ? IDCANCEL : IDOK;
      },
      false);
  std::vector<std::string> left;
  script::OnDialog("ネット上のファイルを開く", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 40001, "127.0.0.1");
    script::PressButton(dlg, 40008);
    Choose(dlg, 40007, "pub", true);
    HWND list = GetDlgItem(dlg, 40007);
    for (const char* name : {"gone.kmd", "gone.kmd", "keep", "old"}) {
      Choose(dlg, 40007, name, false);
      SendMessageA(list, WM_KEYDOWN, VK_DELETE, 0);
    }
    left = Listed(dlg, 40007);
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(165);
  script::Reset();
  EXPECT_EQ(said, (std::vector<std::string>{"ファイル　“gone.kmd”　を削除します", "ファイル　“gone.kmd”　を削除します",
                                            "ファイルが削除されました", "フォルダ　“keep”　とその中身を削除します",
                                            "フォルダが削除できませんでした", "フォルダ　“old”　とその中身を削除します",
                                            "フォルダが削除されました"}));
  EXPECT_FALSE(std::ifstream(dir_ + "/srv/pub/gone.kmd").good());
  EXPECT_TRUE(std::ifstream(dir_ + "/srv/pub/keep/x").good());
  EXPECT_FALSE(Has(left, "old"));
  EXPECT_FALSE(Has(left, "gone.kmd"));
  EXPECT_TRUE(Has(left, "keep"));
  EXPECT_TRUE(APP_DownloadedFiles.empty());  // cancelled: nothing recorded
}

// Addresses that reach no FTP server are refused before any connection, and
// a port the connection cannot take keeps the login dialog open.
TEST_F(ServerFiles, WebAddressesEmptyAddressesAndBadPortsAreRefused) {
  std::vector<std::string> said;
  script::Reset();
  script::OnMessageBox(
      "",
      [&](const std::string& text, const std::string&, UINT) {
        said.push_back(text);
        return IDOK;
      },
      false);
  bool portRefused = false;
  const std::string port = std::to_string(server_->Port());
  script::OnDialog("接続ﾀﾞｲｱﾛｸﾞ", [&](HWND d) {
    SetDlgItemTextA(d, 1010, "70000");
    script::PressButton(d, IDOK);
    Drain();
    portRefused = IsWindow(d) != 0;
    SetDlgItemTextA(d, 1008, "tekuma");
    SetDlgItemTextA(d, 1009, "secret");
    SetDlgItemTextA(d, 1010, port.c_str());
    script::PressButton(d, IDOK);
  });
  std::vector<std::string> listed;
  script::OnDialog("ネット上のファイルを開く", [&](HWND dlg) {
    for (const char* address : {"", "http://127.0.0.1/", "127.0.0.1"}) {
      SetDlgItemTextA(dlg, 40001, address);
      script::PressButton(dlg, 40008);
    }
    listed = Listed(dlg, 40007);
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(165);
  script::Reset();
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said[0], "アドレスを入力してください");
  EXPECT_EQ(said[1], "Httpサーバへのアクセスはできません");
  EXPECT_EQ(said[2], "ポートNoには0から65535までの整数を入力してください。");
  EXPECT_TRUE(portRefused);
  EXPECT_TRUE(Has(listed, "pub"));
}

}  // namespace
