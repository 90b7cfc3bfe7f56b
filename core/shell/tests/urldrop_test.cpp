// Addresses dropped on the drawing view: the formats, the worker's
// download from a loopback server, the hand-over and command 430.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/api/drawcom.h"
#include "core/commands/drawdispatch.h"
#include "core/dialogs/downloaddlg.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/tests/shellfixture.h"
#include "core/shell/urldrop.h"
#include "platform/inet/tests/loopback.h"
#include "platform/kernel/files.h"
#include "platform/user/clipboard.h"
#include "platform/user/dialog.h"
#include "platform/user/progress.h"
#include "tools/fuzz/fuzz.h"

namespace {

using shelltest::ShellTest;

// Registering a name that is already registered gives back the same id, so these tests and the
// code they call agree on a format by its text alone. Registered ids fit in 16 bits, so the cast
// loses nothing.
CLIPFORMAT Format(const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatA(name)); }

// The size counts the closing zero, so a reader gets a complete C string. Calls with different
// formats add up on one object, which is how a drop with several formats is built.
void Offer(COleDataObject& data, CLIPFORMAT format, const std::string& text) {
  data.SetData(format, text.c_str(), text.size() + 1);
}

TEST(DroppedUrl, FormatsInTheirOrder) {
  const CLIPFORMAT contents = Format("FileContents"), url = Format("UniformResourceLocator"),
                   bookmark = Format("Netscape Bookmark"), parts = Format("Tekuma Parts Id");
  struct Item {
    CLIPFORMAT format;
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<Item> items;
    // The expected return value. It also decides the drag effect checked in the loop: an object
    // with an address is offered as a move, one without is refused.
    int found;
    const char* address;
  } cases[] = {
      {"shortcut with its prefix in lower case", {{contents, "[InternetShortcut]\r\nurl=http://h/a.kmd\r\n"}}, 1,
       "http://h/a.kmd"},
      {"plain text", {{CF_TEXT, "ftp://h/p.kmp"}}, 1, "ftp://h/p.kmp"},
      {"a line break after the text", {{CF_TEXT, "http://h/x.kmd\r\n"}}, 1, "http://h/x.kmd"},
      {"address format", {{url, "FILE:///tmp/p.kmd"}}, 1, "FILE:///tmp/p.kmd"},
      {"bookmark", {{bookmark, "http://b/"}}, 1, "http://b/"},
      {"the first format with an address wins", {{url, "http://first/"}, {CF_TEXT, "http://second/"}}, 1,
       "http://first/"},
      {"an empty shortcut lets the next format speak", {{contents, "[x]\r\n"}, {CF_TEXT, "http://t/"}}, 1,
       "http://t/"},
      {"another prefix starts nothing", {{CF_TEXT, "https://h/a.kmd"}}, 0, ""},
      {"a program's address starts nothing", {{url, "javascript:alert(1)"}}, 0, ""},
      {"no address", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COleDataObject data;
    for (const Item& i : c.items) Offer(data, i.format, i.text);
    // The buffer starts with a known text and is compared only when an address is found, so the
    // test sets no rule for its content after a miss.
    char out[kDroppedUrlSize] = "unchanged";
    EXPECT_EQ(APP_FindDroppedUrl(&data, out), c.found);
    if (c.found) {
      EXPECT_STREQ(out, c.address);
    }
    EXPECT_EQ(APP_DragEffect(&data, 0), c.found ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
  }

  // A part id is taken even when no address is found.
  APP_DroppedPartsId = 0;
  // The null buffer shows that a caller may ask without wanting the address. The return value
  // stays 0 for a part id, which is reported through APP_DroppedPartsId alone.
  COleDataObject ids;
  Offer(ids, parts, "PartsID:12");
  EXPECT_EQ(APP_FindDroppedUrl(&ids, nullptr), 0);
  EXPECT_EQ(APP_DroppedPartsId, 12);
  // This step relies on the 12 left by the one before: a prefix that does not match must leave the
  // stored id as it was, neither 99 nor reset to 0.
  COleDataObject wrong;
  Offer(wrong, parts, "partsid:99");  // the prefix is compared with case
  APP_FindDroppedUrl(&wrong, nullptr);
  EXPECT_EQ(APP_DroppedPartsId, 12);
}

TEST(DroppedUrl, DraggedFilesTakeTheirEffectFromTheKeys) {
  COleDataObject file;
  Offer(file, Format("FileName"), "C:\\a.bmp");
  EXPECT_EQ(APP_IsFileDrop(&file), 0);
  // The keys are the standard MK_ bits: 0x04 Shift, 0x08 Control, 0x20 Alt. Control with Shift
  // (0x0C) asks for a link, while Control with Alt (0x28) refuses the drop.
  struct Case {
    DWORD keys;
    DROPEFFECT effect;
  } cases[] = {{0, DROPEFFECT_MOVE},           {0x04, DROPEFFECT_MOVE}, {0x20, DROPEFFECT_MOVE},
               {0x08, DROPEFFECT_COPY},        {0x0C, DROPEFFECT_LINK}, {0x28, DROPEFFECT_NONE},
               {0x01 | 0x08, DROPEFFECT_COPY}};  // the mouse buttons do not count
  for (const Case& c : cases) EXPECT_EQ(APP_DragEffect(&file, c.keys), c.effect) << c.keys;
}

// The three buffers are reused from call to call. The second reply has two fields only, so the
// empty third text proves that a missing field clears the "x" left by the first call. An overlong
// field is cut to fit: of 600 characters, 255 and the closing zero remain in the 256-byte buffer.
TEST(BrowserReply, QuotedFieldsEscapesAndDoubleByteCharacters) {
  char address[256], title[256], third[256];
  APP_ParseBrowserInfo("\"http://page/\",\"Doors, and windows\",\"x\"", address, title, third);
  EXPECT_STREQ(address, "http://page/");
  EXPECT_STREQ(title, "Doors, and windows");
  EXPECT_STREQ(third, "x");
  APP_ParseBrowserInfo("\"a\",\"say \\\"hi\\\"\"", address, title, third);
  EXPECT_STREQ(title, "say \"hi\"");
  EXPECT_STREQ(third, "");
  // 表 ends in the byte of the backslash: it stays one character.
  APP_ParseBrowserInfo("\"u\",\"表示\"", address, title, third);
  EXPECT_STREQ(title, "表示");
  std::string longTitle = "\"u\",\"" + std::string(600, 't') + "\"";
  APP_ParseBrowserInfo(longTitle.c_str(), address, title, third);
  EXPECT_EQ(std::strlen(title), 255u);
}

TEST(DroppedUrl, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/urldrop";
  // The check answers with a text that is empty on success, so a failure prints its description
  // through the comparison.
  EXPECT_EQ(fuzz::CheckCorpus(dir, urldrop_fuzz::FuzzOne, 2000, 3), "");
}

// ---- Downloads --------------------------------------------------------------------------

std::vector<std::string> g_placed;  // the downloaded file of every command 430, as it ran
// Set in SetUp by the thread that runs the test, which is also the one that dispatches the window
// messages.
std::thread::id g_uiThread;
// One entry for each message box answered by the hook that SetUp installs. It is cleared per test
// and not by script::Reset.
std::vector<std::thread::id> g_boxThreads;

// The download's hand-over is what is tested here: 430 stands in for the
// placement, which would read the file and delete the drop's folder.
int Dispatch(int id) {
  if (id != 430) return DRW_DispatchDrawCommand(id);
  APP_TakeDownload();
  // An entry is added even when nothing is pending, as an empty text. The size of g_placed
  // therefore counts the runs of 430, and a run without a file shows up when the tests look at the
  // name.
  g_placed.push_back(DRW_DropPending ? DRW_DropTexts[0] : "");
  // Kept before the reset, so that the caller still learns what was pending while the next command
  // starts from a clear state.
  const int r = DRW_DropPending;
  DRW_DropPending = 0;
  return r;
}

// Stands in for a running browser: it answers one service name and returns 0 for others. The reply
// has the quoted form that APP_ParseBrowserInfo reads, with a comma inside the title that must not
// split it.
int Netscape(const char* service, char* reply, int size) {
  if (std::strcmp(service, "NETSCAPE") != 0) return 0;
  std::snprintf(reply, static_cast<size_t>(size), "\"http://shop/page\",\"Doors, and windows\",\"\"");
  return 1;
}

class Download : public ShellTest {
 protected:
  // The order matters: the base makes dir_ before the served folder goes inside it, and the files
  // are complete before the server starts. The hooks and counters come after Start and Drain, so
  // that nothing from the start-up is counted as a download's.
  void SetUp() override {
    ShellTest::SetUp();
    served_ = dir_ + "/served";
    std::system(("mkdir -p '" + served_ + "'").c_str());
    body_.assign(50000, '\0');
    // The multiplier is odd, so each run of 256 bytes takes every byte value once: 1, 14, 27 and
    // so on, zero and line breaks included. A download that treated the data as text or as a C
    // string would not compare equal.
    for (size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>(i * 13 + 1);
    other_ = std::string(30000, 'k');
    std::ofstream(served_ + "/part.kmd", std::ios::binary) << body_;
    std::ofstream(served_ + "/other.KMP", std::ios::binary) << other_;
    server_ = std::make_unique<loopback::Server>(served_);
    ASSERT_GT(server_->Port(), 0);
    ASSERT_NE(Start(), nullptr);
    host_ = MakeHostWithView("DownloadHost");
    ASSERT_NE(APP_GetView(), nullptr);
    Drain();
    // Forgets the boxes of the start-up; the history then holds only what the test itself causes.
    script::Reset();
    g_uiThread = std::this_thread::get_id();
    g_boxThreads.clear();
    script::OnMessageBox(
        "",
        [](const std::string&, const std::string&, UINT) {
          g_boxThreads.push_back(std::this_thread::get_id());
          return IDOK;
        },
        false);
    g_placed.clear();
    ShellControl.m_dispatch[0] = Dispatch;
    DRW_DropPending = 0;
    std::memset(DRW_DropTexts, 0, sizeof DRW_DropTexts);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    temp_ = winpath::LinuxOf(temp);
  }
  void TearDown() override {
    APP_WaitForDownloads(20000);
    Drain();
    APP_SetBrowserStandIn(nullptr);
    APP_SetDownloadLimit(CInternetSession::kDefaultByteLimit);
    ShellControl.m_dispatch[0] = nullptr;
    DRW_DropPending = 0;
    server_.reset();
    ShellTest::TearDown();
  }

  // The data object lives only as long as this call, while the worker may run on after it returns.
  BOOL Drop(const std::string& address) {
    COleDataObject data;
    Offer(data, Format("UniformResourceLocator"), address);
    return APP_GetView()->OnDrop(&data, DROPEFFECT_MOVE, CPoint(10, 10));
  }
  // Lets the workers end and the queue run out, counting the commands 430
  // posted to the main window on the way.
  void Finish() {
    // A failed assertion leaves only this function; the calling test goes on with its own checks.
    ASSERT_EQ(APP_WaitForDownloads(20000), 1);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Counted here because Drain dispatches without looking. The total is kept over several
      // calls of Finish in one test and starts at 0 for each test.
      if (m.message == WM_COMMAND && m.wParam == 430 && m.hwnd == Frame()->m_hWnd) ++posted430_;
      if (m.message != WM_QUIT) DispatchMessageA(&m);
    }
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(temp_.c_str())) {
      // The prefix picks out the downloads' own files from whatever else lies in the temporary
      // folder. A folder that cannot be opened gives an empty list.
      while (dirent* e = readdir(d))
        if (std::strncmp(e->d_name, "KMD", 3) == 0) out.push_back(e->d_name);
      closedir(d);
    }
    return out;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const script::Shown& s : script::History()) out.push_back(s.text);
    return out;
  }
  // Passes when no box was recorded, so the tests that call it also check how many boxes were
  // shown.
  void AllBoxesOnTheInterfaceThread() const {
    for (std::thread::id id : g_boxThreads) EXPECT_EQ(id, g_uiThread);
  }

  std::string served_, body_, other_, temp_;
  std::unique_ptr<loopback::Server> server_;
  HWND host_ = nullptr;
  int posted430_ = 0;
};

TEST_F(Download, ADroppedAddressIsFetchedByAWorkerAndCommand430PlacesIt) {
  // The server waits before it answers: the drop is over long before.
  EXPECT_EQ(Drop(server_->Url("slow/part.kmd")), FALSE);
  // The server is still holding back its answer, so the worker must be counted as running and
  // nothing may be handed over before the queue is dispatched.
  EXPECT_EQ(APP_RunningDownloads(), 1);
  EXPECT_EQ(DRW_DropPending, 0);
  Finish();
  EXPECT_EQ(posted430_, 1);
  ASSERT_EQ(g_placed.size(), 1u);
  EXPECT_EQ(ShellControl.m_lastCommand, 430);
  std::string file = winpath::LinuxOf(g_placed[0].c_str());
  EXPECT_EQ(file.compare(0, temp_.size() + 4, temp_ + "/KMD"), 0) << file;
  EXPECT_EQ(file.substr(file.size() - 4), ".kmd");
  EXPECT_EQ(shelltest::ReadText(file), body_);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits. What remains must be read and write for the owner alone,
  // since the file lies in a temporary folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No browser here: said, and the part is placed without page and title.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ブラウザ情報の取得に失敗しました。"});
  EXPECT_STREQ(DRW_DropTexts[1], "");
  AllBoxesOnTheInterfaceThread();
  EXPECT_EQ(FindWindowA(nullptr, "ﾌｧｲﾙのﾀﾞｳﾝﾛｰﾄﾞ"), nullptr);  // the progress window is gone
  std::remove(file.c_str());
}

// Drives the window directly, without a download. The rows are hidden and shown independently of
// each other, so the checks after each step also look at a row that must not have changed yet.
TEST_F(Download, ProgressWindowShowsSizesAndABarOf10000) {
  CDownloadProgressDlg d;
  ASSERT_TRUE(d.Create());
  char text[64] = "";
  GetWindowTextA(d.Hwnd(), text, sizeof text);
  EXPECT_STREQ(text, "ﾌｧｲﾙのﾀﾞｳﾝﾛｰﾄﾞ");
  EXPECT_EQ(GetParent(d.Hwnd()), nullptr);
  RECT before{}, after{};
  GetWindowRect(GetDlgItem(d.Hwnd(), 1020), &before);
  // connecting: the location text alone, where it was
  d.HideLocationLabel();
  d.HideSizeRow();
  d.HideStatusRow();
  GetWindowRect(GetDlgItem(d.Hwnd(), 1020), &after);
  EXPECT_EQ(std::vector<LONG>({before.left, before.top, before.right}),
            std::vector<LONG>({after.left, after.top, after.right}));
  for (int id : {1256, 1257, 1021, 1258, 1259, 1022, 1260})
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d.Hwnd(), id))) << id;
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(d.Hwnd(), 1020)));
  d.ShowLocationLabel();
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(d.Hwnd(), 1256)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d.Hwnd(), 1021)));
  d.ShowSizeRow();
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(d.Hwnd(), 1021)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d.Hwnd(), 1022)));
  d.ShowStatusRow();
  for (int id : {1256, 1257, 1021, 1258, 1259, 1022, 1260})
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d.Hwnd(), id))) << id;
  // Only the field is set here; the two calls after it must bring the text into control 1020.
  d.m_location = "http://h/p.kmd";
  d.SetTotal(3000000);
  d.SetPos(1500000);
  auto item = [&](int id) {
    char t[64] = "";
    GetDlgItemTextA(d.Hwnd(), id, t, sizeof t);
    return std::string(t);
  };
  EXPECT_EQ(item(1020), "http://h/p.kmd");
  EXPECT_EQ(item(1021), "3,000,000");
  EXPECT_EQ(item(1022), "1,500,000");
  // Half of the total is half of the bar: 1,500,000 * 10000 / 3,000,000 = 5000. The product,
  // 15,000,000,000, does not fit in 32 bits, so the order and width of this calculation matter.
  EXPECT_EQ(SendDlgItemMessageA(d.Hwnd(), 110, PBM_GETPOS, 0, 0), 5000);
  // The edges of the bar: a total of 0 gives 0 and no division by zero, and a position past the
  // total, 9 of 7, stops at 10000.
  struct Case {
    long total, pos;
    int bar;
  } cases[] = {{1, 0, 0}, {1, 1, 10000}, {0, 5, 0}, {7, 9, 10000}};
  for (const Case& c : cases) {
    d.SetTotal(c.total);
    d.SetPos(c.pos);
    EXPECT_EQ(d.BarPos(), c.bar) << c.total << " " << c.pos;
  }
  d.Destroy();
  EXPECT_EQ(d.Hwnd(), nullptr);
}

TEST_F(Download, TwoDownloadsAtOnceKeepTheirOwnResults) {
  APP_SetBrowserStandIn(Netscape);
  Drop(server_->Url("slow/part.kmd"));
  Drop(server_->Url("other.KMP"));  // overwrites the shared buffer while the first runs
  Finish();
  EXPECT_EQ(posted430_, 2);
  ASSERT_EQ(g_placed.size(), 2u);
  // A set, because either download may finish first. Both bodies must be there, whichever command
  // placed them.
  std::set<std::string> contents;
  for (const std::string& p : g_placed) {
    contents.insert(shelltest::ReadText(winpath::LinuxOf(p.c_str())));
    std::remove(winpath::LinuxOf(p.c_str()).c_str());
  }
  EXPECT_EQ(contents, (std::set<std::string>{body_, other_}));
  EXPECT_NE(g_placed[0], g_placed[1]);
  EXPECT_STREQ(DRW_DropTexts[1], "http://shop/page");
  EXPECT_STREQ(DRW_DropTexts[2], "Doors, and windows");
  EXPECT_TRUE(Boxes().empty());
}

// The two limit rows differ in when the size can be known: the 50000 bytes are over 1000 either
// way, but without a length in the answer this shows only while reading. An address without a
// server gets its own text, apart from those that cannot be opened.
TEST_F(Download, FailuresAreSaidOnTheInterfaceThreadAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::string address;
    uint64_t limit;
    const char* box;
  } cases[] = {
      {"no such file", server_->Url("missing.kmd"), CInternetSession::kDefaultByteLimit, "URLが開けません\nURL="},
      {"larger than the limit", server_->Url("part.kmd"), 1000, "URLが開けません\nURL="},
      {"larger than the limit, no length", server_->Url("nolength/part.kmd"), 1000, "URLが開けません\nURL="},
      {"no server in the address", "http:///x.kmd", CInternetSession::kDefaultByteLimit, "URLが不正\nURL="},
      {"nobody listens", "http://127.0.0.1:1/x.kmd", CInternetSession::kDefaultByteLimit, "URLが開けません\nURL="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the history, so that the single box expected below belongs to this row. The hook is
    // installed again after it.
    script::Reset();
    script::OnMessageBox(
        "",
        [](const std::string&, const std::string&, UINT) {
          g_boxThreads.push_back(std::this_thread::get_id());
          return IDOK;
        },
        false);
    APP_SetDownloadLimit(c.limit);
    Drop(c.address);
    Finish();
    EXPECT_EQ(posted430_, 0);
    EXPECT_TRUE(g_placed.empty());
    ASSERT_EQ(script::History().size(), 1u);
    EXPECT_EQ(script::History()[0].text, c.box + c.address);
    EXPECT_TRUE(script::History()[0].type & MB_ICONSTOP);
    // A download broken off by the limit must take its partly written file with it.
    EXPECT_TRUE(TempFiles().empty());
  }
  // The thread list is not cleared between rows, so this one call covers the boxes of the whole
  // table.
  AllBoxesOnTheInterfaceThread();
}

TEST_F(Download, AddressesReachNoShellAndNameNoExtensionOfTheirChoice) {
  APP_SetBrowserStandIn(Netscape);
  std::string mark = dir_ + "/touched";
  // Shell syntax in an address is only ever a name the server does not have.
  Drop(server_->Url("$(touch%20" + mark + ").kmd"));
  // The same attempt with backquotes and a plain space. If a shell ever ran either address, the
  // marker file would exist.
  Drop(server_->Url("`touch " + mark + "`"));
  Finish();
  struct stat st;
  EXPECT_NE(stat(mark.c_str(), &st), 0);
  // The extension comes from the path only when it is short and plain.
  struct Case {
    std::string address;
    // The ending expected on the temporary file, in the case the address has it: ".KMP" stays in
    // capitals. A query or fragment is cut off first, so "part.kmd?x=../../evil.sh" gives ".kmd".
    const char* ending;
  } cases[] = {{server_->Url("part.kmd?x=../../evil.sh"), ".kmd"},
               {server_->Url("nolength/part.kmd#a.exe"), ".kmd"},
               {"file://" + served_ + "/other.KMP", ".KMP"}};  // a local file: the user's own drop
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Drops the entries of the row before, so that the one file checked below is this row's.
    g_placed.clear();
    Drop(c.address);
    Finish();
    ASSERT_EQ(g_placed.size(), 1u);
    std::string file = winpath::LinuxOf(g_placed[0].c_str());
    EXPECT_EQ(file.substr(file.size() - std::strlen(c.ending)), c.ending);
    EXPECT_EQ(file.find("evil"), std::string::npos);
    std::remove(file.c_str());
  }
}

}  // namespace
