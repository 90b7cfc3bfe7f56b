/*
 * Runs a CAD_CustmData object against a private Tkmd.ini in a fresh temporary folder and compares
 * what it reads, keeps and writes. Keys are planted or looked up with the profile functions, while
 * the object loads them with Read and ReadCommandDefaults and stores them with Write,
 * WriteCommandDefaults or Save. The same file is reached by two spellings, a host path for the C
 * library and a "C:\" path for the settings code. The shortcut hook, the display switches and
 * XDG_CONFIG_HOME are process-wide, so a test that changes one puts it back before the next test
 * runs.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/custmdata.h"
#include "core/database/windowdata.h"
#include "platform/kernel/profile.h"

namespace {

// A settings object of its own on "<temp>\qzPlugins\Tkmd.ini".
class Settings : public ::testing::Test {
 protected:
  // Builds the folder but no file, so that a test starts from a missing ini. mkdtemp overwrites
  // the X characters in place, which is why the template is a writable array and not a pointer to
  // a literal.
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-custm-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    host_ = tmpl;
    mkdir((host_ + "/qzPlugins").c_str(), 0700);
    // The host root is seen as drive C, so /tmp/tekuma-custm-ab12cd becomes
    // C:\tmp\tekuma-custm-ab12cd.
    win_ = "C:" + host_;
    for (char& c : win_)
      if (c == '/') c = '\\';
    ini_ = win_ + "\\qzPlugins\\Tkmd.ini";
    s_.SetIniPath(ini_.c_str());
  }
  // rmdir removes a folder when it is empty, so the file goes first and then the folders from the
  // inside out. A test that puts anything else under host_ has to delete it itself.
  void TearDown() override {
    CAD_CustmAccelKeyHook = nullptr;
    std::remove((host_ + "/qzPlugins/Tkmd.ini").c_str());
    rmdir((host_ + "/qzPlugins").c_str());
    rmdir(host_.c_str());
  }
  void Set(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, ini_.c_str());
  }
  std::string Get(const char* section, const char* key) {
    char buf[256];
    GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, ini_.c_str());
    return buf;
  }
  // The key names of a section.
  std::vector<std::string> Keys(const char* section) {
    // A null key name asks for the key names of the section, one after another with a zero behind
    // each. The loop therefore steps by the length plus one: "101" takes four bytes.
    std::vector<char> buf(65536);
    DWORD n = GetPrivateProfileStringA(section, nullptr, "", buf.data(), DWORD(buf.size()), ini_.c_str());
    std::vector<std::string> keys;
    for (DWORD i = 0; i < n;) {
      std::string k(&buf[i]);
      keys.push_back(k);
      i += DWORD(k.size()) + 1;
    }
    return keys;
  }
  std::string host_, win_, ini_;
  CAD_CustmData s_;
};

}  // namespace

// Read loads the general settings and ReadCommandDefaults the command table; both return 0 even
// when there is no file.
TEST_F(Settings, WithoutAFileEveryKeyHasItsDefault) {
  ASSERT_EQ(s_.Read(), 0);
  ASSERT_EQ(s_.ReadCommandDefaults(), 0);
  EXPECT_STREQ(s_.GetUserName(), "名前不明");
  EXPECT_STREQ(s_.GetCompanyName(), "会社名不明");
  EXPECT_STREQ(s_.GetProjectDir(), "");
  // The default parts folder lies beside qzPlugins, one level above the ini's own folder, and
  // keeps its final backslash, which a folder set through SetPartsDir loses.
  EXPECT_EQ(std::string(s_.GetPartsDir()), win_ + "\\parts\\");
  EXPECT_EQ(std::string(s_.GetAutoSaveDir()), win_ + "\\qzPlugins\\Temp");
  EXPECT_EQ(s_.GetPaperSize(), 6);
  EXPECT_EQ(s_.GetPaperOrient(), 2);
  EXPECT_EQ(s_.GetLayerScale(), 4);
  // The layer scale is an index, and GetScale turns it into the ratio: 4 gives 100.
  EXPECT_DOUBLE_EQ(s_.GetScale(s_.GetLayerScale()), 100.0);
  EXPECT_DOUBLE_EQ(s_.GetZoomRate(), 40);
  EXPECT_DOUBLE_EQ(s_.GetScrollRate(), 25);
  EXPECT_DOUBLE_EQ(s_.GetZoomMax(), 100);
  EXPECT_DOUBLE_EQ(s_.GetZoomMin(), 100);
  int16_t colours[] = {s_.GetBackColor(), s_.GetDrawColor(), s_.GetEditColor(), s_.GetKenjiColor(),
                       s_.GetRubColor(),  s_.GetGridColor(), s_.GetCursorType()};
  EXPECT_EQ(std::vector<int16_t>(colours, colours + 7), (std::vector<int16_t>{8, 13, 3, 4, 6, 9, 1}));
  EXPECT_EQ(s_.GetRoundSunpo(), 0);
  EXPECT_EQ(s_.GetRoundSurvey(), 2);
  EXPECT_EQ(s_.GetSetSunpoRound(), 0);
  EXPECT_EQ(s_.GetTabStop(), 8);
  EXPECT_EQ(s_.GetPartMode(), 1);
  EXPECT_EQ(s_.GetTextAngle(), 0);
  int count = 0;
  EXPECT_EQ(s_.GetArcDivide(&count), 0);
  EXPECT_EQ(count, 180);
  // Starts at a value the default does not have, so that the 0 below must have been stored by the
  // call.
  int16_t kind = -1;
  double grid[4];
  s_.GetGrid(&kind, grid);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(std::vector<double>(grid, grid + 4), (std::vector<double>{455, 455, 0, 0}));
  double sunpo[7];
  s_.GetSunpoParam(sunpo);
  EXPECT_EQ(std::vector<double>(sunpo, sunpo + 7), (std::vector<double>{2.5, 10, 10, 2.5, 7.5, 10, 2.5}));
  EXPECT_EQ(s_.GetFrame(), 1);
  EXPECT_EQ(s_.GetFrameUse(), 1);
  EXPECT_EQ(s_.GetAutoSave(), 1);
  EXPECT_EQ(s_.GetAutoSaveTime(), 10);
  EXPECT_EQ(s_.GetParamDialog(), 1);
  EXPECT_EQ(s_.GetJWC(), 0);
  EXPECT_EQ(s_.GetPointP(), 0);
  EXPECT_EQ(s_.GetPointT(), 1);
  EXPECT_DOUBLE_EQ(s_.GetPointS(), 0.8);
  EXPECT_EQ(s_.GetHideLineType(), 10);
  int32_t wheel[4];
  s_.GetWheelActions(wheel);
  EXPECT_EQ(std::vector<int32_t>(wheel, wheel + 4), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_DOUBLE_EQ(s_.GetWheelZoomRate(), 10);
  EXPECT_DOUBLE_EQ(s_.GetWheelScrollRate(), 10);
  EXPECT_EQ(s_.GetSystemGrowth(1), 1024);
  EXPECT_EQ(s_.GetLoadFilterIndex(), 1);
  EXPECT_EQ(s_.GetWysiwygMode(), 1);
  EXPECT_EQ(s_.GetWysiwygLevel(), 0);
  EXPECT_EQ(s_.GetFocusMode(), 0);
  // The 251 entries include the empty one with id 0, so a walk through the commands yields 250.
  EXPECT_EQ(s_.GetCommandCount(), 251);
  EXPECT_EQ(s_.GetGroupCount(), 15);
  // Reading wrote nothing.
  EXPECT_EQ(access((host_ + "/qzPlugins/Tkmd.ini").c_str(), F_OK), -1);
}

TEST_F(Settings, NumbersAreNarrowedAsTheirFieldsKeepThem) {
  // 200 does not fit a signed byte and becomes 200 - 256 = -56; 70000 keeps its low 16 bits, 70000
  // - 65536 = 4464.
  Set("その他", "HideLineType", "200");
  Set("その他", "TabStop", "70000");
  Set("その他", "RoundSunpo", "abc");
  // Prim is read back through index 1 and Object through index 0. The 10 lies below the minimum of
  // 1024 and is raised to it, while 5000 stays.
  Set("System", "Prim", "10");
  Set("System", "Object", "5000");
  Set("その他", "ArcDivide", "1,36");
  // The first number is the kind and is cut to a whole number, 2.9 to 2. The two numbers the list
  // lacks keep their default of 0, just as the short SunpoParam list below replaces three values
  // and leaves the other four.
  Set("その他", "Grid", "2.9,100,200");
  Set("その他", "SunpoParam", "1,2,3");
  Set("ウィンドウ", "ZoomRate", "12.5");
  Set("その他", "WysiwygMode", "2");
  // Read also stores the mode in the global DisplaySwitches, so its old content is saved here and
  // put back before the remaining checks.
  const CAD_DisplaySwitches keep = DisplaySwitches;
  s_.Read();
  EXPECT_EQ(DisplaySwitches.m_wysiwygMode, 2);  // what new drawing windows take
  DisplaySwitches = keep;
  EXPECT_EQ(s_.GetHideLineType(), -56);    // a signed byte
  EXPECT_EQ(s_.GetTabStop(), 4464);        // the low 16 bits
  EXPECT_EQ(s_.GetRoundSunpo(), 0);        // not a number: 0
  EXPECT_EQ(s_.GetSystemGrowth(1), 1024);  // raised to the minimum
  EXPECT_EQ(s_.GetSystemGrowth(0), 5000);
  int count = 0;
  EXPECT_EQ(s_.GetArcDivide(&count), 1);
  EXPECT_EQ(count, 36);
  int16_t kind;
  double grid[4];
  s_.GetGrid(&kind, grid);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(std::vector<double>(grid, grid + 4), (std::vector<double>{100, 200, 0, 0}));
  double sunpo[7];
  s_.GetSunpoParam(sunpo);
  EXPECT_EQ(std::vector<double>(sunpo, sunpo + 7), (std::vector<double>{1, 2, 3, 2.5, 7.5, 10, 2.5}));
  EXPECT_DOUBLE_EQ(s_.GetZoomRate(), 12.5);
}

TEST_F(Settings, WriteKeepsLongsAtTheirFullWidth) {
  s_.Read();
  // 70000 needs more than 16 bits; it must reach the file and come back whole, unlike TabStop,
  // which is cut when read.
  s_.SetAutoSaveTime(70000);
  s_.SetZoomRate(40);
  s_.SetPointS(0.8);
  s_.SetProjectDir("C:\\Data\\");
  ASSERT_EQ(s_.Write(), 0);
  EXPECT_EQ(Get("その他", "AutoSaveTime"), "70000");
  // Fractional values are written with two decimals, in lists as well.
  EXPECT_EQ(Get("ウィンドウ", "ZoomRate"), "40.00");
  EXPECT_EQ(Get("その他", "PointS"), "0.80");
  EXPECT_EQ(Get("その他", "SunpoParam"), "2.50,10.00,10.00,2.50,7.50,10.00,2.50");
  EXPECT_EQ(Get("その他", "ArcDivide"), "0,180");
  EXPECT_EQ(Get("ディレクトリ", "Project"), "C:\\Data");
  EXPECT_EQ(Get("その他", "ToolBar"), "1");
  EXPECT_EQ(Get("ウィンドウ", "ZoomMax"), "<none>");  // only read here
  // A second object has nothing in memory from the first, so the value it returns must come from
  // the file.
  CAD_CustmData again;
  again.SetIniPath(ini_.c_str());
  again.Read();
  EXPECT_EQ(again.GetAutoSaveTime(), 70000);
  // The hidden-line setter writes its key at once.
  s_.SetHideLineType(12);
  EXPECT_EQ(Get("その他", "HideLineType"), "12");
}

// An entry is written as line style, colour, font and pattern, followed by the shortcut when there
// is one. The set drops repeated names, so equal sizes show that no id was written twice.
TEST_F(Settings, TheCommandDefaultsOfAnUnchangedTableGive251Keys) {
  s_.ReadCommandDefaults();
  ASSERT_EQ(s_.WriteCommandDefaults(), 0);
  std::vector<std::string> keys = Keys(CUSTM_SEC_COMMANDS);
  EXPECT_EQ(keys.size(), 251u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 251u);
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "0"), "0,0,0,0");
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "101"), "1,1,1,0,Ctrl+N");
  // The shift modifier has the token "Sift" in the file, and the shortcut test below reads it back
  // under the same spelling.
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "215"), "0,0,0,0,Ctrl+Sift+X");
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "211"), "0,0,0,0,Ctrl+U");
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "903"), "0,0,0,0,Alt+Q");
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "1203"), "0,0,0,0,↑");
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "371"), "8,1,2,0");
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "401"), "1,1,1,1");
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "524"), "6,1,3,0");
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "311"), "2,1,1,0");
}

// Each value is planted for command 101, whose built-in shortcut is Ctrl+N, and the result is
// checked in the current table, in the built-in table and at the accelerator hook.
TEST_F(Settings, ShortcutsReadFromTheCommandDefaults) {
  struct Case {
    const char* value;
    uint32_t key;
    int ctrl, shift, alt;
  } cases[] = {
      {"1,1,1,0", 0, 0, 0, 0},  // cleared
      {"1,1,1,0,Ctrl+Q", 'Q', 1, 0, 0},
      {"1,1,1,0,ctrl+N", 'N', 0, 0, 0},      // the lower-case token is ignored
      {"1,1,1,0,Ctrl+Enter", 'N', 1, 0, 0},  // no key name: the built-in one stays
      {"2,3,4,5,Ctrl+Sift+Alt+F12", 0x7B, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Set(CUSTM_SEC_COMMANDS, "101", c.value);
    std::vector<std::string> registered;
    // A lambda used as a plain function pointer cannot capture, so it reaches the vector through a
    // static pointer. The vector lives for one pass of the loop, so the hook must be cleared
    // before the pass ends.
    static std::vector<std::string>* out;
    out = &registered;
    // The hook takes alt, shift, ctrl and the key code in that order. Filtering on 101 keeps the
    // shortcuts of other commands out of the count.
    CAD_CustmAccelKeyHook = [](int16_t id, int alt, int shift, int ctrl, uint32_t key) {
      if (id == 101)
        out->push_back(std::to_string(alt) + std::to_string(shift) + std::to_string(ctrl) + std::to_string(key));
    };
    s_.ReadCommandDefaults();
    CAD_CustmAccelKeyHook = nullptr;
    CAD_CustmCommandStruct cmd;
    // The last argument picks the table: 0 for the current one, 1 for the built-in one.
    ASSERT_EQ(s_.FindCommand(101, &cmd, 0), 0);
    EXPECT_EQ(cmd.Key, c.key);
    EXPECT_EQ(cmd.Ctrl, c.ctrl);
    EXPECT_EQ(cmd.Shift, c.shift);
    EXPECT_EQ(cmd.Alt, c.alt);
    // A cleared shortcut has key 0 and is not registered at all.
    EXPECT_EQ(registered.size(), c.key ? 1u : 0u);
    // The built-in table is never changed.
    ASSERT_EQ(s_.FindCommand(101, &cmd, 1), 0);
    EXPECT_EQ(cmd.Key, uint32_t('N'));
  }
  // Four different numbers, so that two swapped fields would show.
  Set(CUSTM_SEC_COMMANDS, "101", "2,3,4,5,Ctrl+Sift+Alt+F12");
  s_.ReadCommandDefaults();
  CAD_CustmCommandStruct cmd;
  s_.FindCommand(101, &cmd, 0);
  EXPECT_EQ(std::vector<int>({cmd.LStyle, cmd.Color, cmd.Font, cmd.Pattern}), std::vector<int>({2, 3, 4, 5}));
}

TEST_F(Settings, TheCommandListByGroup) {
  s_.ReadCommandDefaults();
  CAD_CustmCommandStruct c;
  // The position of the walk is kept in the settings object: StartCommandList sets it, and
  // GetNextCommand returns 1 with an entry or 0 at the end. Group 9 holds the single command 1004.
  s_.StartCommandList(9);
  EXPECT_EQ(s_.GetNextCommand(&c, 0), 1);
  EXPECT_EQ(c.Id, 1004);
  EXPECT_EQ(s_.GetNextCommand(&c, 0), 0);
  // All groups: every command once, never the empty entry.
  s_.StartCommandList(-1);
  int n = 0;
  while (s_.GetNextCommand(&c, 1) == 1) {
    EXPECT_NE(c.Id, 0);
    ++n;
  }
  EXPECT_EQ(n, 250);
  CAD_CustmGroupStruct g;
  ASSERT_EQ(s_.GetGroup(15, &g), 0);
  EXPECT_STREQ(g.Name, "追加ｺﾏﾝﾄﾞ");
  EXPECT_EQ(s_.GetGroup(16, &g), -1);
  EXPECT_EQ(s_.FindCommand(9999, &c, 0), -1);
  c.LStyle = 7;
  // Fetches the whole entry first, since ModifyCommand takes a complete record; the call after it
  // overwrites c, so the 7 checked there comes from the table.
  s_.FindCommand(312, &c, 0);
  c.LStyle = 7;
  EXPECT_EQ(s_.ModifyCommand(312, &c), 0);
  s_.FindCommand(312, &c, 0);
  EXPECT_EQ(c.LStyle, 7);
  EXPECT_EQ(s_.ModifyCommand(9999, &c), -1);
}

TEST_F(Settings, FoldersAndLimits) {
  s_.SetProjectDir("C:\\Data\\");
  EXPECT_STREQ(s_.GetProjectDir(), "C:\\Data");
  s_.SetProjectDir("");
  EXPECT_STREQ(s_.GetProjectDir(), "");
  s_.SetPartsDir("C:\\表\\");  // the trail byte of 表 is a backslash
  // In bytes 表 is 0x95 0x5C. Just the separator behind it goes; taking the 0x5C as one more
  // separator would cut the character in half.
  EXPECT_STREQ(s_.GetPartsDir(), "C:\\表");
  s_.SetZoomMax(50);
  // Zero and negative limits are ignored and the earlier value stays: 50 for the maximum set
  // above, 100 for the minimum that was never set.
  for (double v : {0.0, -5.0}) s_.SetZoomMax(v);
  EXPECT_DOUBLE_EQ(s_.GetZoomMax(), 50);
  s_.SetZoomMin(-1);
  EXPECT_DOUBLE_EQ(s_.GetZoomMin(), 100);
}

// The save builds the file in one pass; it leaves every byte as the profile
// writer (which a bare file name still goes through) leaves it: keys in
// place with the file's spelling, the other sections, comments and line
// endings kept, the keys the file lacks added.
TEST_F(Settings, TheSaveWritesTheBytesTheProfileWriterWrites) {
  // A bare file name is looked up in the tekuma folder under XDG_CONFIG_HOME, so pointing that at
  // the temporary folder keeps the user's own settings out of the test. The old value is copied
  // because setenv may invalidate what getenv returned.
  const std::string config = host_ + "/config";
  mkdir(config.c_str(), 0700);
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  const std::string keep = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  mkdir((config + "/tekuma").c_str(), 0700);
  // The text mixes both line endings, spells a key in lower case with blanks around the equals
  // sign, has its commands out of order and ends without a line break.
  const std::string before =
      "; the user's own note\n[ウィンドウ]\r\nzoomrate = 10\r\nNavigation=1\r\n\r\n[ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ]\r\n1=101\r\n"
      "[ﾃﾞﾌｫﾙﾄの線種／色／フォント／パターン]\r\n311=2,1,1,0,Ctrl+F12\r\n101=0,0,0,0\r\n\r\n[その他]\r\nCmdLog=1";
  for (const std::string& path : {host_ + "/qzPlugins/Tkmd.ini", config + "/tekuma/Tkmd.ini"})
    std::ofstream(path, std::ios::binary) << before;
  CAD_CustmData bare;
  bare.SetIniPath("Tkmd.ini");
  for (CAD_CustmData* d : {&s_, &bare}) {
    d->ReadCommandDefaults();
    // The default folders are built from the ini path, which differs between the two objects, so
    // both get fixed ones before the bytes are compared.
    d->SetPartsDir("C:\\parts\\");
    d->SetAutoSaveDir("C:\\temp");
    d->SetZoomRate(55.5);
    d->SetProjectDir("C:\\プロジェクト\\");
    CAD_CustmCommandStruct c;
    ASSERT_EQ(d->FindCommand(101, &c, 0), 0);
    c.Key = 0x7B;
    c.Alt = 1;
    d->ModifyCommand(101, &c);
    ASSERT_EQ(d->Save(), 0);
  }
  std::string fast, general;
  {
    std::ifstream in(config + "/tekuma/Tkmd.ini", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    general = all.str();
  }
  {
    std::ifstream in(host_ + "/qzPlugins/Tkmd.ini", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    fast = all.str();
  }
  EXPECT_EQ(fast, general);
  // The file's entry for 101 had no shortcut, so Ctrl+N was cleared on reading and Alt is the one
  // modifier left.
  EXPECT_EQ(Get(CUSTM_SEC_COMMANDS, "101"), "0,0,0,0,Alt+F12");
  EXPECT_EQ(Get("ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ", "1"), "101");
  EXPECT_EQ(fast.compare(0, 22, "; the user's own note\n"), 0);
  // In place, with the file's spelling of the key.
  EXPECT_NE(fast.find("\r\nzoomrate=" + Get("ウィンドウ", "ZoomRate") + "\r\n"), std::string::npos);
  // Two commands were in the file already, so 249 were added.
  EXPECT_EQ(Keys(CUSTM_SEC_COMMANDS).size(), 251u);
  // Saving again with nothing changed leaves the file as it is.
  struct stat first {
  }, second{};
  stat((host_ + "/qzPlugins/Tkmd.ini").c_str(), &first);
  ASSERT_EQ(s_.Save(), 0);
  stat((host_ + "/qzPlugins/Tkmd.ini").c_str(), &second);
  // A save that put a new file in place of the old one would show here as another inode number.
  EXPECT_EQ(first.st_ino, second.st_ino);
  // A reader that keeps the file parsed (an older file, read once) sees the
  // next save at once.
  const timespec old[2] = {{time(nullptr) - 10, 0}, {time(nullptr) - 10, 0}};
  // The file is dated ten seconds back so that the reader counts it as old and keeps its parsed
  // copy, which the next save must outdate.
  ASSERT_EQ(utimensat(AT_FDCWD, (host_ + "/qzPlugins/Tkmd.ini").c_str(), old, 0), 0);
  const std::string was = Get("ウィンドウ", "ZoomRate");
  s_.SetZoomRate(75);
  ASSERT_EQ(s_.Save(), 0);
  EXPECT_NE(Get("ウィンドウ", "ZoomRate"), was);
  EXPECT_EQ(std::atof(Get("ウィンドウ", "ZoomRate").c_str()), 75.0);
  // An unset variable and an empty one are different states, hence the two branches. The config
  // folder is removed afterwards so that TearDown can remove host_.
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  (void)std::system(("rm -rf '" + config + "'").c_str());
}
