// A project fetched from an FTP server, as a person meets it on a virtual X
// display: File → ｻｰﾊﾞ上のﾌｧｲﾙを開く, the server's address typed, 接続, the
// login typed into the connection dialog, first with a wrong password (the
// connection is refused in a box under the application's title; the dialog stays, not connected), then
// with the right one: the server's files are listed, the address goes into
// the history, and a double-click on the file opens it. No password is ever
// written to a file, and the main window takes no input while the open
// dialog runs, also after the login dialog inside it has closed. The login
// box belongs to the dialog that opened it. The drawn project saved on the
// server through File → ｻｰﾊﾞ上へﾌｧｲﾙを保存. A large fetch shows its
// progress and can be stopped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/classlib/dialog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/inet/tests/ftpserver.h"
#include "platform/kernel/paths.h"
#include "platform/user/progress.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr char kOpen[] = "ネット上のファイルを開く";
constexpr char kLogin[] = "接続ﾀﾞｲｱﾛｸﾞ";
constexpr char kWrong[] = "Wr0ngPassw0rd";
constexpr char kRight[] = "S3cretPassw0rd";

std::string Field(const char* title, int id) {
  char got[2048] = "";
  GetDlgItemTextA(FindWindowA(nullptr, title), id, got, sizeof got);
  return got;
}

// Clicks a field of a shown dialog, erases it and types the text.
std::string TypeInto(const char* title, int id, const std::string& text) {
  return ControlClick(FindWindowA(nullptr, title), title, id, 6, 6,
                      "sleep 0.2 key End key --repeat 40 --delay 10 BackSpace type --delay 40 '" + text + "'");
}

// Every file under the folder that holds the text.
void FilesHolding(const std::string& dir, const std::string& text, std::vector<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string p = dir + "/" + n;
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      FilesHolding(p, text, out);
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream f(p, std::ios::binary);
      std::stringstream all;
      all << f.rdbuf();
      if (all.str().find(text) != std::string::npos) out->push_back(p);
    }
  }
  closedir(d);
}

bool Said(size_t from, const std::string& text) {
  for (size_t i = from; i < script::History().size(); ++i)
    if (script::History()[i].text.find(text) != std::string::npos) return true;
  return false;
}

// The login dialog filled in and confirmed.
std::vector<Step> Login(const std::string& password, std::function<bool()> done) {
  return {
      Step{"the user", [] { return ShownWindow(kLogin) + TypeInto(kLogin, 1008, "tekuma"); },
           [] { return Field(kLogin, 1008) == "tekuma"; }},
      Step{"the password", [password] { return TypeInto(kLogin, 1009, password); },
           [password] { return Field(kLogin, 1009) == password; }},
      Step{"OK", [] { return ControlClick(FindWindowA(nullptr, kLogin), kLogin, IDOK); }, done},
  };
}

void FetchAProject(Session& s) {
  // The project on the server: one line, saved, then undone here so that
  // only the fetched project holds it.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {500, 300}}));
  const std::string srv = s.Dir() + "/srv";
  ASSERT_EQ(mkdir(srv.c_str(), 0700), 0);
  ASSERT_EQ(ViewFile()->SaveProjectFile(winpath::ToWindows(srv + "/plan.kmd").c_str()), 0);
  for (const char* e : {".SET", ".PTH", ".BMP", ".set", ".pth", ".bmp"}) std::remove((srv + "/plan" + e).c_str());
  ASSERT_TRUE(s.Do("undo by its key", "xdotool key ctrl+u", [] { return LivePrims() == 0; }));
  loopback::FtpServer server(srv, "tekuma", kRight);
  ASSERT_GT(server.Port(), 0);
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());

  // One run of steps: the dialogs stay open only while the steps go on.
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"ｻｰﾊﾞ上のﾌｧｲﾙを開く"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return TopShows(kOpen); };
  steps.push_back(Step{"the address", [&] { return ShownWindow(kOpen) + TypeInto(kOpen, 40001, address); },
                       [&] { return Field(kOpen, 40001) == address; }});
  Step connect{"接続", [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40008); },
               [] { return TopShows(kLogin); }};
  steps.push_back(connect);
  const size_t shown = script::History().size();
  for (Step& st : Login(kWrong, [] { return !TopShows(kLogin) && TopShows("Tekuma"); })) steps.push_back(st);
  // Refused: said so, nothing listed, and the dialog stays.
  bool refusedAndEmpty = false;
  steps.push_back(Step{"Return on the refusal", [] { return ShownWindow("Tekuma", "D", true) + "xdotool key Return"; },
                       [&] {
                         refusedAndEmpty = ListBoxLines(kOpen, 40007).empty();
                         return !TopShows("Tekuma") && TopShows(kOpen) && Said(shown, "サーバに接続できませんでした");
                       }});
  connect.what = "接続 again";
  steps.push_back(connect);
  for (Step& st : Login(kRight, [] {
         const std::vector<std::string> l = ListBoxLines(kOpen, 40007);
         return !TopShows(kLogin) && l.size() == 1 && l[0] == "plan.kmd";
       }))
    steps.push_back(st);
  // The server's address is kept for the next time.
  std::string path, kept;
  bool mainTakesInput = true;
  steps.push_back(Step{"the file clicked",
                       [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40007, 20, 6); },
                       [&] {
                         path = Field(kOpen, 40003);
                         // The login dialog has come and gone: the open dialog is still modal.
                         mainTakesInput = IsWindowEnabled(s.Main()) || ModalActive == 0;
                         std::ifstream ini(s.Dir() + "/tekuma/Tkmd.ini", std::ios::binary);
                         std::stringstream all;
                         all << ini.rdbuf();
                         kept = all.str();
                         return path == "ftp://127.0.0.1/plan.kmd";
                       }});
  // A double-click on the file fetches it and opens it in place of the
  // project here, once the question whether to save that is answered No.
  steps.push_back(
      Step{"the file double-clicked",
           // apart from the click before, so that it is one double-click
           [] { return "sleep 1; " + ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40007, 20, 6, "click 1"); },
           [] { return TopShows("Tekuma"); }});
  steps.push_back(Step{"no saving here", [] { return ShownWindow("Tekuma", "D", true) + "sleep 0.3; xdotool key n"; },
                       [&] { return !TopShows(kOpen) && !TopShows("Tekuma") && ViewFile() && LivePrims() == 1; }});
  const bool ran = s.Run(steps);
  std::string boxes;
  for (size_t i = shown; i < script::History().size(); ++i)
    boxes += script::History()[i].caption + ": " + script::History()[i].text + "\n";
  ASSERT_TRUE(ran) << enc::Cp932ToUtf8(boxes) << enc::Cp932ToUtf8(path);
  EXPECT_TRUE(refusedAndEmpty);
  EXPECT_FALSE(mainTakesInput);
  EXPECT_NE(kept.find("UrlList1=ftp://127.0.0.1"), std::string::npos) << kept;
  EXPECT_EQ(ViewLines().size(), 1u);

  std::vector<std::string> holding;
  for (const char* secret : {kWrong, kRight}) FilesHolding(s.Dir(), secret, &holding);
  EXPECT_TRUE(holding.empty()) << holding.front();
}

TEST(X11NetOpen, AWrongPasswordIsRefusedAndTheRightOneListsAndOpensTheServersProject) {
  InChild("netopen", true, FetchAProject);
}

// A folder made on the server through the folder dialog, then removed by the
// Delete key on it after the question; the dialog ends with its Cancel.
void MakeAndRemoveAFolder(Session& s) {
  const std::string srv = s.Dir() + "/srv";
  ASSERT_EQ(mkdir(srv.c_str(), 0700), 0);
  std::ofstream(srv + "/plan.kmd") << "x";
  loopback::FtpServer server(srv, "tekuma", kRight);
  ASSERT_GT(server.Port(), 0);
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  const char kFolder[] = "フォルダ作成ﾀﾞｲｱﾛｸﾞ";
  struct stat st {};
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"ｻｰﾊﾞ上のﾌｧｲﾙを開く"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return TopShows(kOpen); };
  steps.push_back(Step{"the address", [&] { return ShownWindow(kOpen) + TypeInto(kOpen, 40001, address); },
                       [&] { return Field(kOpen, 40001) == address; }});
  steps.push_back(Step{"接続", [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40008); },
                       [] { return TopShows(kLogin); }});
  for (Step& l : Login(kRight, [] { return ListBoxLines(kOpen, 40007).size() == 1; })) steps.push_back(l);
  steps.push_back(Step{"フォルダの作成", [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40009); },
                       [&] { return TopShows(kFolder); }});
  steps.push_back(Step{"its name", [&] { return ShownWindow(kFolder) + TypeInto(kFolder, 1011, "drafts"); },
                       [&] { return Field(kFolder, 1011) == "drafts"; }});
  steps.push_back(Step{"OK", [&] { return ControlClick(FindWindowA(nullptr, kFolder), kFolder, IDOK); },
                       [&] {
                         const std::vector<std::string> l = ListBoxLines(kOpen, 40007);
                         return !TopShows(kFolder) && l.size() == 2 && l[0] == "drafts" &&
                                stat((srv + "/drafts").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                       }});
  steps.push_back(
      Step{"Delete on it",
           [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40007, 20, 6, "sleep 0.3 key Delete"); },
           [] { return TopShows("フォルダ削除確認ダイアログ"); }});
  steps.push_back(Step{"OK to the question",
                       [] { return ShownWindow("フォルダ削除確認ダイアログ", "D", true) + "xdotool key Return"; },
                       [] { return TopShows("フォルダ削除済み"); }});
  steps.push_back(Step{"OK to the news",
                       [] { return ShownWindow("フォルダ削除済み", "D", true) + "xdotool key Return"; },
                       [&] {
                         const std::vector<std::string> l = ListBoxLines(kOpen, 40007);
                         return !TopShows("フォルダ削除済み") && l.size() == 1 && l[0] == "plan.kmd" &&
                                stat((srv + "/drafts").c_str(), &st) != 0;
                       }});
  steps.push_back(Step{"ｷｬﾝｾﾙ", [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, IDCANCEL); },
                       [] { return !TopShows(kOpen); }});
  ASSERT_TRUE(s.Run(steps));
}

TEST(X11NetOpen, AFolderMadeOnTheServerIsListedAndTheDeleteKeyRemovesItAfterAsking) {
  InChild("netfolder", true, MakeAndRemoveAFolder);
}

// The login box opened inside the open dialog is the open dialog's own: while
// it is up the open dialog takes no clicks (a click on its 接続 opens no
// second login and takes nothing from the one shown), and the login's OK
// still connects and lists the server.
void ClickUnderTheLogin(Session& s) {
  const std::string srv = s.Dir() + "/srv";
  ASSERT_EQ(mkdir(srv.c_str(), 0700), 0);
  std::ofstream(srv + "/plan.kmd") << "x";
  loopback::FtpServer server(srv, "tekuma", kRight);
  ASSERT_GT(server.Port(), 0);
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"ｻｰﾊﾞ上のﾌｧｲﾙを開く"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return TopShows(kOpen); };
  steps.push_back(Step{"the address", [&] { return ShownWindow(kOpen) + TypeInto(kOpen, 40001, address); },
                       [&] { return Field(kOpen, 40001) == address; }});
  HWND login = nullptr;
  steps.push_back(Step{"接続", [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40008); },
                       [&] { return (login = ShownTop(kLogin)) != nullptr; }});
  bool openTookNoInput = false, loginOwned = false;
  const size_t shown = script::History().size();
  steps.push_back(Step{"接続 of the open dialog again, under the login",
                       [] { return ControlClick(ShownWithControl(kOpen, 40008), kOpen, 40008, 6, 6, "sleep 1"); },
                       [&] {
                         HWND open = ShownWithControl(kOpen, 40008);
                         openTookNoInput = open && !IsWindowEnabled(open);
                         loginOwned = open && GetWindow(login, GW_OWNER) == open;
                         return WindowsTitled(kLogin) == 1 && ShownTop(kLogin) == login;
                       }});
  for (Step& l : Login(kRight, [] {
         const std::vector<std::string> lines = ListBoxLines(kOpen, 40007);
         return !TopShows(kLogin) && lines.size() == 1 && lines[0] == "plan.kmd";
       }))
    steps.push_back(l);
  bool openTakesInputAgain = false;
  steps.push_back(Step{"ｷｬﾝｾﾙ",
                       [&] {
                         openTakesInputAgain = IsWindowEnabled(ShownWithControl(kOpen, 40008));
                         return ControlClick(FindWindowA(nullptr, kOpen), kOpen, IDCANCEL);
                       },
                       [] { return !TopShows(kOpen); }});
  ASSERT_TRUE(s.Run(steps));
  EXPECT_TRUE(openTookNoInput);
  EXPECT_TRUE(loginOwned);
  EXPECT_TRUE(openTakesInputAgain);
  // One login box in all: the click under it opened none.
  int logins = 0;
  for (size_t i = shown; i < script::History().size(); ++i) logins += script::History()[i].text == kLogin;
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(IsWindowEnabled(s.Main()));
}

TEST(X11NetOpen, TheLoginBoxBelongsToTheOpenDialogWhichTakesNoClicksMeanwhile) {
  InChild("netnested", true, ClickUnderTheLogin);
}

constexpr char kProgress[] = "ﾌｧｲﾙのﾀﾞｳﾝﾛｰﾄﾞ";

// A large project fetched from a slow server shows the download window with
// its size, how far it has come and its bar; its ｷｬﾝｾﾙ stops the fetch, which
// leaves no part of the file here, and the open dialog takes input again.
void StopALargeFetch(Session& s) {
  const std::string srv = s.Dir() + "/srv";
  ASSERT_EQ(mkdir(srv.c_str(), 0700), 0);
  std::ofstream(srv + "/big.kmd", std::ios::binary) << "BIGPLAN" << std::string((8 << 20) - 7, 'B');
  std::ofstream(srv + "/.slow") << "";
  loopback::FtpServer server(srv, "tekuma", kRight);
  ASSERT_GT(server.Port(), 0);
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"ｻｰﾊﾞ上のﾌｧｲﾙを開く"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return TopShows(kOpen); };
  steps.push_back(Step{"the address", [&] { return ShownWindow(kOpen) + TypeInto(kOpen, 40001, address); },
                       [&] { return Field(kOpen, 40001) == address; }});
  steps.push_back(Step{"接続", [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40008); },
                       [] { return TopShows(kLogin); }});
  for (Step& l : Login(kRight, [] {
         const std::vector<std::string> lines = ListBoxLines(kOpen, 40007);
         return !TopShows(kLogin) && lines.size() == 1 && lines[0] == "big.kmd";
       }))
    steps.push_back(l);
  steps.push_back(Step{"the file clicked",
                       [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40007, 20, 6); },
                       [] { return Field(kOpen, 40003) == "ftp://127.0.0.1/big.kmd"; }});
  std::string size, location;
  bool openTookNoInput = false;
  steps.push_back(Step{"the file double-clicked",
                       [] { return "sleep 1; " + ControlClick(FindWindowA(nullptr, kOpen), kOpen, 40007, 20, 6, "click 1"); },
                       [&] {
                         HWND w = ShownTop(kProgress);
                         if (!w) return false;
                         size = TopItemText(kProgress, 1021);
                         location = TopItemText(kProgress, 1020);
                         openTookNoInput = !IsWindowEnabled(ShownWithControl(kOpen, 40008));
                         return SendDlgItemMessageA(w, 110, PBM_GETPOS, 0, 0) > 0 && !TopItemText(kProgress, 1022).empty();
                       }});
  steps.push_back(Step{"its ｷｬﾝｾﾙ", [] { return ControlClick(ShownTop(kProgress), kProgress, IDCANCEL); },
                       [] {
                         HWND open = ShownWithControl(kOpen, 40008);
                         return !TopShows(kProgress) && open && IsWindowEnabled(open);
                       },
                       60});
  steps.push_back(Step{"ｷｬﾝｾﾙ of the open dialog",
                       [] { return ControlClick(FindWindowA(nullptr, kOpen), kOpen, IDCANCEL); },
                       [] { return !TopShows(kOpen); }});
  const size_t shown = script::History().size();
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(size, "8,388,608");
  EXPECT_EQ(location, "ftp://127.0.0.1/big.kmd");
  EXPECT_TRUE(openTookNoInput);
  // Stopped by the person: no error box.
  EXPECT_FALSE(Said(shown, "ファイルが取得できませんでした"));
  std::vector<std::string> holding;
  FilesHolding(s.Dir(), "BIGPLAN", &holding);
  ASSERT_EQ(holding.size(), 1u) << holding.back();
  EXPECT_EQ(holding[0], srv + "/big.kmd");
}

TEST(X11NetOpen, ALargeFetchShowsItsProgressAndItsCancelLeavesNoPartOfTheFile) {
  InChild("netprogress", true, StopALargeFetch);
}

constexpr char kSave[] = "ネット上にファイルを保存";

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The save dialog opened from the File menu, the address typed, 接続 and
// the login with that password: the steps up to the login's OK, which ends
// when `done` holds.
std::vector<Step> OpenSaveAndLogIn(Session& s, const std::string& address, const std::string& password,
                                   std::function<bool()> done) {
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"ｻｰﾊﾞ上へﾌｧｲﾙを保存"});
  if (steps.empty()) return steps;
  steps.back().done = [] { return TopShows(kSave); };
  steps.push_back(Step{"the address", [address] { return ShownWindow(kSave) + TypeInto(kSave, 40101, address); },
                       [address] { return Field(kSave, 40101) == address; }});
  steps.push_back(Step{"接続", [] { return ControlClick(ShownWithControl(kSave, 40108), kSave, 40108); },
                       [] { return TopShows(kLogin); }});
  for (Step& l : Login(password, done)) steps.push_back(l);
  return steps;
}

// The file name typed and 保存 pressed, which ends when `done` holds.
std::vector<Step> NameAndSave(const std::string& name, std::function<bool()> done) {
  return {Step{"the file name", [name] { return TypeInto(kSave, 40110, name); },
               [name] { return Field(kSave, 40110) == name; }},
          Step{"保存", [] { return ControlClick(ShownWithControl(kSave, IDOK), kSave, IDOK); }, done}};
}

// The drawn project saved on the loopback server: a wrong password is
// refused by a box that names the server and its answer; with the right one
// the name of a file already there asks before overwriting (Cancel keeps the
// dialog and the server's file), OK puts the project there with the bytes a
// local save writes. Then a server that hangs up in the middle of the file
// is reported with the file's address, and the file it held stays whole.
void SaveOnTheServer(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {500, 300}}));
  const std::string srv = s.Dir() + "/srv";
  ASSERT_EQ(mkdir(srv.c_str(), 0700), 0);
  std::ofstream(srv + "/plan.kmd", std::ios::binary) << "OLD";
  loopback::FtpServer server(srv, "tekuma", kRight);
  ASSERT_GT(server.Port(), 0);
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  const size_t shown = script::History().size();

  std::vector<Step> steps = OpenSaveAndLogIn(s, address, kWrong, [] { return !TopShows(kLogin) && TopShows("Tekuma"); });
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.push_back(Step{"Return on the refusal", [] { return ShownWindow("Tekuma", "D", true) + "xdotool key Return"; },
                       [&] { return !TopShows("Tekuma") && TopShows(kSave) && Said(shown, "127.0.0.1: 530"); }});
  steps.push_back(Step{"接続 again", [] { return ControlClick(ShownWithControl(kSave, 40108), kSave, 40108); },
                       [] { return TopShows(kLogin); }});
  for (Step& l : Login(kRight, [] { return !TopShows(kLogin) && Field(kSave, 40103) == "ftp://127.0.0.1/"; }))
    steps.push_back(l);
  for (Step& n : NameAndSave("plan.kmd", [] { return TopShows("保存警告ダイアログ"); })) steps.push_back(n);
  steps.push_back(Step{"Cancel to the question", [] { return ShownWindow("保存警告ダイアログ", "D", true) + "xdotool key Escape"; },
                       [&] { return !TopShows("保存警告ダイアログ") && TopShows(kSave) && Bytes(srv + "/plan.kmd") == "OLD"; }});
  steps.push_back(Step{"保存 again", [] { return ControlClick(ShownWithControl(kSave, IDOK), kSave, IDOK); },
                       [] { return TopShows("保存警告ダイアログ"); }});
  steps.push_back(Step{"OK to the question", [] { return ShownWindow("保存警告ダイアログ", "D", true) + "xdotool key Return"; },
                       [&] { return !TopShows("保存警告ダイアログ") && !TopShows(kSave); }});
  std::string boxes;
  auto Boxes = [&] {
    boxes.clear();
    for (size_t i = shown; i < script::History().size(); ++i)
      boxes += script::History()[i].caption + ": " + script::History()[i].text + "\n";
    return enc::Cp932ToUtf8(boxes);
  };
  ASSERT_TRUE(s.Run(steps)) << Boxes();
  const std::string onServer = Bytes(srv + "/plan.kmd");
  const std::string local = s.Dir() + "/local.kmd";
  ASSERT_EQ(QPR_SaveProject(winpath::ToWindows(local).c_str()), 0);
  EXPECT_TRUE(onServer == Bytes(local)) << onServer.size() << " bytes on the server, " << Bytes(local).size() << " here";
  EXPECT_GT(onServer.size(), 3u);
  struct stat st {};
  EXPECT_NE(stat((srv + "/~plan.kmd.part").c_str(), &st), 0);
  // The project keeps its own place: saving on the server named no local file for it.
  EXPECT_EQ(std::string(ViewFile()->FileName()).find("~KM"), std::string::npos) << ViewFile()->FileName();

  // The server hangs up in the middle of the next file.
  std::ofstream(srv + "/.cut") << "";
  const size_t cutShown = script::History().size();
  steps = OpenSaveAndLogIn(s, address, kRight, [] { return !TopShows(kLogin) && Field(kSave, 40103) == "ftp://127.0.0.1/"; });
  for (Step& n : NameAndSave("plan.kmd", [] { return TopShows("保存警告ダイアログ"); })) steps.push_back(n);
  steps.push_back(Step{"OK to the question", [] { return ShownWindow("保存警告ダイアログ", "D", true) + "xdotool key Return"; },
                       [] { return !TopShows("保存警告ダイアログ") && TopShows("Tekuma"); }});
  steps.push_back(Step{"Return on the failure", [] { return ShownWindow("Tekuma", "D", true) + "xdotool key Return"; },
                       [&] {
                         return !TopShows("Tekuma") && !TopShows(kSave) &&
                                Said(cutShown, "登録に失敗しました。\nftp://127.0.0.1/plan.kmd");
                       }});
  ASSERT_TRUE(s.Run(steps)) << Boxes();
  EXPECT_TRUE(Bytes(srv + "/plan.kmd") == onServer) << Bytes(srv + "/plan.kmd").size() << " bytes left of " << onServer.size();
  EXPECT_NE(stat((srv + "/~plan.kmd.part").c_str(), &st), 0);
}

TEST(X11NetSave, TheDrawnProjectGoesToTheServerAfterAskingAndACutTransferLeavesTheOldFileWhole) {
  InChild("netsave", true, SaveOnTheServer);
}

}  // namespace
