/*
 * Checks how numbered messages get from files to the prompt and error lines. Tests assemble
 * message files byte by byte, write them to a temporary folder and point the ini path there, so
 * that the loader finds them. The loader fills banks shared by the whole process; output by number
 * then picks a bank by the thousands and an entry by the rest, and the entry's kind picks the
 * line. Load failures are read back from the script's record of message boxes. The last tests
 * drive the two lines and the command log directly, without the fixture, and so restore the shared
 * state themselves.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/database/custmdata.h"
#include "core/database/msgbank.h"
#include "core/shell/shellcontrol.h"
#include "platform/base/bytes.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

// One message before packing. Kind 'P' goes to the prompt line, 'W' and 'E' to the error line.
struct Entry {
  char kind;
  // Index from 0 into the file's title table, or -1 for no title: 2 gives ［三番目］ in Bank1.
  int16_t title;
  std::string text;
};

// A message file as the delivered ones are laid out.
std::vector<uint8_t> MessageFile(uint16_t bank, const std::vector<Entry>& entries,
                                 const std::vector<std::string>& titles) {
  // A 6-byte header comes first, then 10 bytes per entry, 20 per title, and last the texts.
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  w.U16(static_cast<uint16_t>(entries.size()));
  w.U16(bank);
  w.U16(static_cast<uint16_t>(titles.size()));
  for (const Entry& e : entries) {
    w.U8(static_cast<uint8_t>(e.kind));
    w.U8(0);
    w.I16(e.title);
    w.U32(0xDEADBEEF);  // ignored on reading
    w.U16(static_cast<uint16_t>(e.text.size()));
  }
  for (const std::string& t : titles) {
    // Titles fill fixed 20-byte fields, so one may not exceed 20 bytes: the subtraction is
    // unsigned and would wrap.
    std::string padded = t + std::string(20 - t.size(), ' ');
    w.Bytes(padded.data(), 20);
  }
  // The texts run together without terminators, so a reader can place them only by adding up the
  // lengths in entry order.
  for (const Entry& e : entries) w.Bytes(e.text.data(), e.text.size());
  return out;
}

// Bank 1 of 400 entries: 1203 a prompt with the third title, 1001 an empty
// warning, 1005 of kind "X", 1010 an empty prompt.
std::vector<uint8_t> Bank1() {
  // The index is the number less 1000, so e[203] is message 1203. Entries not replaced below are
  // untitled prompts.
  std::vector<Entry> e(400, Entry{'P', -1, "既定"});
  e[203] = {'P', 2, "点を指示"};
  e[1] = {'W', -1, ""};
  e[5] = {'X', -1, "見えない"};
  e[10] = {'P', -1, ""};
  e[11] = {'E', 0, "開けません"};
  e[12] = {'P', 7, "題なし"};  // a title index past the table
  return MessageFile(1, e, {"一番", "  ", "三番目"});
}

// Gives each test an empty folder of its own and puts the ini path, banks and script record back
// afterwards.
class MessageBank : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-msg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    host_ = tmpl;
    // The same folder in two spellings: host_ for the POSIX calls, win_ with drive and backslashes
    // for the code under test.
    win_ = "C:" + host_;
    for (char& c : win_)
      if (c == '/') c = '\\';
    keep_ = CustmData.GetIniPath();
    CustmData.SetIniPath((win_ + "\\Tkmd.ini").c_str());
    script::Reset();
    ShellControl.OutputPrompt("");
    ShellControl.ClearErrorText();
  }
  // The files must go before rmdir, which removes only an empty folder. Tkmd.ini is removed by
  // name because writing a key creates it without Put, so made_ does not hold it.
  void TearDown() override {
    APP_FreeMessageFiles();
    CustmData.SetIniPath(keep_.c_str());
    for (const std::string& f : made_) std::remove(f.c_str());
    std::remove((host_ + "/Tkmd.ini").c_str());
    rmdir(host_.c_str());
    script::Reset();
  }
  // Writing a name again replaces the file. made_ then lists it twice, and the second remove
  // merely fails.
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(host_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    made_.push_back(host_ + "/" + name);
  }
  // Returns the boxes in the order shown, as "caption:text", leaving out other kinds of record.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const script::Shown& s : script::History())
      if (s.kind == "messagebox") texts.push_back(s.caption + ":" + s.text);
    return texts;
  }
  std::string host_, win_, keep_;
  std::vector<std::string> made_;
};

}  // namespace

TEST_F(MessageBank, TheDefaultFilesLoadIntoTheBanksTheirHeadersName) {
  Put("tkmdmsg1.msg", Bank1());
  Put("tkmdmsg2.msg", MessageFile(2, {{'E', -1, "第二"}}, {}));
  ASSERT_EQ(APP_LoadMessageFiles(), 1);
  EXPECT_TRUE(Boxes().empty());

  struct Case {
    DWORD number;
    const char* prompt;  // null: unchanged ("")
    const char* error;
  } cases[] = {
      {1203, "［三番目］点を指示", ""},                  // title without its padding
      {1500, "", "未定義のメッセージ番号です。(1500)"},  // past the 400 entries
      {999, "", "未定義のメッセージ番号です。(999)"},
      {0, "", "未定義のメッセージ番号です。(0)"},
      {1010, "", "未定義のメッセージ番号です。(1010)"},  // empty above 1002
      {1011, "", "［一番］開けません"},
      {1012, "", "未定義のメッセージ番号です。(1012)"},  // no such title
      {1005, "", ""},                                    // kind "X": nothing
      {2000, "", "第二"},
      {3000, "", "未定義のメッセージ番号です。(3000)"},  // no such bank
  };
  // Both lines are emptied before each number, since a message touches at most one of them and the
  // other would still show the previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ShellControl.OutputPrompt("");
    ShellControl.ClearErrorText();
    CLI_OutputMessage(c.number);
    EXPECT_STREQ(ShellControl.GetShownPrompt(), c.prompt);
    EXPECT_STREQ(ShellControl.GetErrorText(), c.error);
  }
  // 1001 goes by its kind although its text is empty: the error line empties.
  ShellControl.SetErrorText("前のエラー");
  CLI_OutputMessage(1001);
  EXPECT_STREQ(ShellControl.GetErrorText(), "");
}

TEST_F(MessageBank, KeysNameOtherFilesInThePluginFolderOrByFullPath) {
  Put("mine.msg", MessageFile(1, {{'P', -1, "私の"}}, {}));
  // Msg2 has no key, so the default name still applies and the file must exist. Zero entries and
  // zero titles are accepted.
  Put("tkmdmsg2.msg", MessageFile(2, {}, {}));
  Put("third.msg", MessageFile(3, {{'P', -1, "三"}}, {}));
  CustmData.WriteProfileString(CUSTM_SEC_DIR, "Msg1", "mine.msg");
  CustmData.WriteProfileString(CUSTM_SEC_DIR, "Msg3", (win_ + "\\third.msg").c_str());
  ASSERT_EQ(APP_LoadMessageFiles(), 1);
  CLI_OutputMessage(1000);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "私の");
  CLI_OutputMessage(3000);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "三");
}

TEST_F(MessageBank, AMissingFileFailsTheStartUpAfterTwoBoxes) {
  Put("tkmdmsg1.msg", Bank1());
  EXPECT_EQ(APP_LoadMessageFiles(), 0);
  std::vector<std::string> want = {"Tekuma:ﾒｯｾｰｼﾞﾌｧｲﾙが見つかりません (" + win_ + "\\tkmdmsg2.msg)",
                                   "Tekuma:いくつかのﾒｯｾｰｼﾞﾌｧｲﾙが読み込めなかった為、Tekumaの起動ができませんでした。"};
  EXPECT_EQ(Boxes(), want);
  // The bank that did load stays.
  CLI_OutputMessage(1203);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "［三番目］点を指示");
}

// Each case spoils only the first file. The second stays valid, so the boxes expected are those of
// one refusal and the closing one.
TEST_F(MessageBank, ADamagedFileIsRefusedWithoutReadingPastItsEnd) {
  std::vector<uint8_t> good = Bank1();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool readError;  // the reader's own box first
  } cases[] = {
      {"entry count past the end",
       [&] {
         // Each lambda works on its own copy, so damage does not add up. Here 65535 entries of 10
         // bytes would need 655350 bytes, far more than the file has.
         auto b = good;
         b[0] = 0xFF;
         b[1] = 0xFF;
         return b;
       }(),
       true},
      {"title count past the end",
       [&] {
         auto b = good;
         b[4] = 0xFF;
         b[5] = 0x7F;
         return b;
       }(),
       true},
      {"text past the end",
       [&] {
         auto b = good;
         // The tables stay whole; only the last entry's text is 3 bytes shorter than its recorded
         // length.
         b.resize(b.size() - 3);
         return b;
       }(),
       true},
      {"short header", {0x01, 0x00, 0x01}, false},
      {"bank 10", MessageFile(10, {{'P', -1, "x"}}, {}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the boxes of the previous case, which would otherwise be compared again.
    script::Reset();
    Put("tkmdmsg1.msg", c.bytes);
    Put("tkmdmsg2.msg", MessageFile(2, {}, {}));
    EXPECT_EQ(APP_LoadMessageFiles(), 0);
    std::vector<std::string> want;
    if (c.readError) want.push_back("Error:ﾒｯｾｰｼﾞﾌｧｲﾙから読み込めません");
    want.push_back("Tekuma:正しいﾒｯｾｰｼﾞﾌｧｲﾙではありません (" + win_ + "\\tkmdmsg1.msg)");
    want.push_back("Tekuma:いくつかのﾒｯｾｰｼﾞﾌｧｲﾙが読み込めなかった為、Tekumaの起動ができませんでした。");
    EXPECT_EQ(Boxes(), want);
  }
}

TEST_F(MessageBank, TheDeliveredFilesHoldTheSystemsMessages) {
  std::string plugins = std::string(TEKUMA_BINARY_DIR) + "/lib/qzPlugins";
  for (int n : {1, 2}) {
    std::string path = plugins + "/tkmdmsg" + std::to_string(n) + ".msg";
    std::vector<uint8_t> bytes = fuzz::ReadAll(path);
    APP_MessageBank bank;
    std::string why;
    ASSERT_TRUE(APP_ParseMessageFile(bytes.data(), bytes.size(), &bank, &why)) << path << " " << why;
    EXPECT_EQ(bank.Number, n);
    // Bank 1 alone is installed, as the numbers output below all lie from 1000 to 1999.
    if (n == 1) APP_SetMessageBank(bank);
  }
  CLI_OutputMessage(1000);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "コマンドを選択してください。");
  CLI_OutputMessage(1190);
  EXPECT_STREQ(ShellControl.GetErrorText(),
               "［選択］同じ距離に複数の要素があります。F5で次の候補に切り替え、もう一度指示して確定してください。");
  ShellControl.ClearErrorText();
  CLI_OutputMessage(1999);
  EXPECT_STREQ(ShellControl.GetErrorText(), "未定義のメッセージ番号です。(1999)");
}

TEST(MessageFileReader, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/msgbank";
  EXPECT_EQ(fuzz::CheckCorpus(dir, msgbank_fuzz::FuzzOne, 3000), "");
}

TEST(ShellControl, PromptAndErrorLines) {
  std::string shown;
  // A static pointer lets the lambda reach the local string without a capture.
  static std::string* seen;
  seen = &shown;
  ShellControl.LineShown = [](int kind, const char* text) { *seen += std::to_string(kind) + ":" + text + ";"; };
  ShellControl.OutputPrompt("始点");
  ShellControl.OutputPrompt("始点");  // unchanged: not shown again
  ShellControl.OutputPrompt(nullptr);
  ShellControl.SetErrorText("誤り");
  ShellControl.SetErrorText(nullptr);
  ShellControl.ClearErrorText();
  // The hook must go before the test returns, because it writes to a string that dies with it.
  ShellControl.LineShown = nullptr;
  // Kind 1 is the prompt and 2 the error line. The null prompt adds nothing, and the two calls
  // that follow the error add one empty line between them.
  EXPECT_EQ(shown, "1:始点;2:誤り;2:;");
  EXPECT_STREQ(ShellControl.GetRequestedPrompt(), "始点");
  ShellControl.OutputPrompt("");
}

TEST(ShellControl, AnErrorLineKeepsTheCommandLogAtTheEnd) {
  char tmpl[] = "/tmp/tekuma-keep-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string win = "C:" + std::string(tmpl);
  for (char& c : win)
    if (c == '/') c = '\\';
  APP_CmdLog().on = 1;
  APP_OpenCommandLogIn(win.c_str(), 1, 1, 0, 0);
  // The name is built from the numbers passed on opening: 1, 1, 0, 0 become 01010000.
  std::string file = std::string(tmpl) + "/CmdLog-01010000.txt";
  // The error has to come while the log is open, as closing is the point where the file is kept.
  ShellControl.SetErrorText("ﾌｧｲﾙが開けません");
  APP_CloseCommandLog();
  EXPECT_EQ(access(file.c_str(), F_OK), 0);
  ShellControl.ClearErrorText();
  // The settings are shared by the process, so later tests get the defaults back.
  APP_CmdLog() = APP_CmdLogSettings();
  std::remove(file.c_str());
  rmdir(tmpl);
}
