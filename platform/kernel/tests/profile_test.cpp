#include "platform/kernel/profile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/lasterror.h"
#include "platform/kernel/paths.h"

namespace {

class Profiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-profile-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  // A file of the test folder: its Linux path and Windows text.
  std::string Host(const char* name) const { return dir_ + "/" + name; }
  std::string Win(const char* name) const { return winpath::ToWindows(Host(name)); }
  void Put(const char* name, const std::string& bytes) const { std::ofstream(Host(name), std::ios::binary) << bytes; }
  std::string Get(const std::string& host) const {
    std::ifstream in(host, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Files(const std::string& folder) const {
    std::vector<std::string> v;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) v.push_back(e->d_name);
      closedir(d);
    }
    return v;
  }
  std::string dir_;
};

const char kIni[] =
    "; 設定ファイル\r\n"
    "[その他]\r\n"
    "CmdLog=1\r\n"
    "  SetSunpoRound = 2 \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Hex=0x1F\r\n"
    "Neg=-12\r\n"
    "Text=abc\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Jp=表示\r\n"
    "\r\n"
    "[Recent]\r\n"
    "RecentPath1=C:\\data\\表.kmd\r\n"
    "[その他]\r\n"
    "Late=1\r\n"
    "[ソ]\r\n"
    "a=1\r\n"
    "[ア]\r\n"
    "b=2\r\n";

TEST_F(Profiles, ReadsValuesAsWin32Does) {
  Put("t.ini", kIni);
  std::string f = Win("t.ini");
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    const char* text;
    DWORD result;
  } cases[] = {
      {"その他", "CmdLog", "", 64, "1", 1},
      {"その他", "setsunporound", "", 64, "2", 1},     // any case, blanks trimmed
      {"その他", "Quoted", "", 64, "  spaced  ", 10},  // quotes stripped, blanks inside kept
      {"その他", "Single", "", 64, "x", 1},
      {"その他", "Dup", "", 64, "first", 5},         // the first of duplicate keys
      {"その他", "Late", "none", 64, "none", 4},     // a repeated section is not read
      {"その他", "Missing", "def  ", 64, "def", 3},  // default less trailing blanks
      {"その他", "Missing", nullptr, 64, "", 0},
      {"Recent", "RecentPath1", "", 64, "C:\\data\\表.kmd", 14},
      {"RECENT", "recentpath1", "", 64, "C:\\data\\表.kmd", 14},
      {"ソ", "a", "", 64, "1", 1},  // 0x5C trail byte in the name
      {"ア", "b", "", 64, "2", 1},
      {"\x83\x61", "b", "no", 64, "no", 2},  // a trail byte is no letter to fold
      {"その他", "Text", "", 3, "ab", 2},    // cut: size - 1
      {"その他", "Jp", "", 4, "表", 3},      // cut on a character boundary
      {"その他", "Jp", "", 5, "表示", 4},
      {"NoSection", "CmdLog", "d", 64, "d", 1},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, c.def, buf, c.size, f.c_str()), c.result) << c.key;
    EXPECT_STREQ(buf, c.text) << c.key;
  }
  char buf[4] = "abc";
  EXPECT_EQ(GetPrivateProfileStringA("その他", "CmdLog", "", buf, 0, f.c_str()), 0u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GetPrivateProfileStringA("その他", "CmdLog", "dflt", buf, 4, Win("missing.ini").c_str()), 3u);
  EXPECT_STREQ(buf, "dfl");
}

TEST_F(Profiles, ReadsIntegers) {
  Put("t.ini", kIni);
  std::string f = Win("t.ini");
  struct Case {
    const char* key;
    INT def;
    UINT result;
  } cases[] = {
      {"CmdLog", 0, 1},
      {"SetSunpoRound", 0, 2},
      {"Hex", 0, 31},
      {"Neg", 0, static_cast<UINT>(-12)},
      {"Text", 5, 0},
      {"Missing", 7, 7},
      {"Missing", -1, static_cast<UINT>(-1)},
      {"Quoted", 9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileIntA("その他", c.key, c.def, f.c_str()), c.result) << c.key;
}

std::string List(const char* buf, DWORD n) { return std::string(buf, n + 1); }
// A literal with its inner NULs.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

TEST_F(Profiles, ListsSectionsAndKeys) {
  Put("t.ini", kIni);
  std::string f = Win("t.ini");
  char buf[256];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, f.c_str());
  EXPECT_EQ(List(buf, n), Bytes("その他\0Recent\0ソ\0ア\0\0"));
  n = GetPrivateProfileStringA("その他", nullptr, "", buf, sizeof buf, f.c_str());
  EXPECT_EQ(List(buf, n), Bytes("CmdLog\0SetSunpoRound\0Quoted\0Single\0Hex\0Neg\0Text\0Dup\0Jp\0\0"));
  // Too small: the last name is cut, two NULs end it, the result is size - 2.
  std::memset(buf, 'x', sizeof buf);
  n = GetPrivateProfileStringA("その他", nullptr, "", buf, 10, f.c_str());
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::string(buf, 10), Bytes("CmdLog\0S\0\0"));
  std::memset(buf, 'x', sizeof buf);
  n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 10, f.c_str());  // "その他" is 6 bytes
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::string(buf, 10), Bytes("その他\0R\0\0"));
  n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 9, f.c_str());  // cut inside "Recent" is fine;
  EXPECT_EQ(n, 7u);                                                       // inside a double-byte one is not
  EXPECT_EQ(std::string(buf, 9), Bytes("その他\0\0\0"));
  n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 6, f.c_str());
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buf, 6), Bytes("その\0\0"));
  // Nothing to list.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetPrivateProfileStringA("NoSection", nullptr, "", buf, sizeof buf, f.c_str()), 0u);
  EXPECT_EQ(std::string(buf, 2), Bytes("\0\0"));
  n = GetPrivateProfileSectionA("ソ", buf, sizeof buf, f.c_str());
  EXPECT_EQ(List(buf, n), Bytes("a=1\0\0"));
}

TEST_F(Profiles, WritesKeepEverythingElse) {
  const std::string original =
      "; head comment\r\n"
      "[A]\r\n"
      "one = 1\r\n"
      "; inside A\r\n"
      "two=2\r\n"
      "\r\n"
      "[B]\n"
      "three=3\n";
  Put("w.ini", original);
  std::string f = Win("w.ini");
  struct Step {
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } steps[] = {
      // Replace: the key keeps its spelling and place.
      {"a", "ONE", "uno", "; head comment\r\n[A]\r\none=uno\r\n; inside A\r\ntwo=2\r\n\r\n[B]\nthree=3\n"},
      // Add to a section: after its last line, before the blank one.
      {"A", "新キー", "値",
       "; head comment\r\n[A]\r\none=uno\r\n; inside A\r\ntwo=2\r\n新キー=値\r\n\r\n[B]\nthree=3\n"},
      // Add a section at the end.
      {"C", "k", "v",
       "; head comment\r\n[A]\r\none=uno\r\n; inside A\r\ntwo=2\r\n新キー=値\r\n\r\n[B]\nthree=3\n[C]\r\nk=v\r\n"},
      // Add to the last section of the file.
      {"C", "k2", "",
       "; head comment\r\n[A]\r\none=uno\r\n; inside "
       "A\r\ntwo=2\r\n新キー=値\r\n\r\n[B]\nthree=3\n[C]\r\nk=v\r\nk2=\r\n"},
      // Delete a key, then a section with its lines.
      {"A", "two", nullptr,
       "; head comment\r\n[A]\r\none=uno\r\n; inside A\r\n新キー=値\r\n\r\n[B]\nthree=3\n[C]\r\nk=v\r\nk2=\r\n"},
      {"b", nullptr, nullptr,
       "; head comment\r\n[A]\r\none=uno\r\n; inside A\r\n新キー=値\r\n\r\n[C]\r\nk=v\r\nk2=\r\n"},
      // Deleting what is not there changes nothing.
      {"Z", nullptr, nullptr,
       "; head comment\r\n[A]\r\none=uno\r\n; inside A\r\n新キー=値\r\n\r\n[C]\r\nk=v\r\nk2=\r\n"},
      {"A", "none", nullptr,
       "; head comment\r\n[A]\r\none=uno\r\n; inside A\r\n新キー=値\r\n\r\n[C]\r\nk=v\r\nk2=\r\n"},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(WritePrivateProfileStringA(s.section, s.key, s.value, f.c_str())) << s.section;
    EXPECT_EQ(Get(Host("w.ini")), s.after) << s.section << "/" << (s.key ? s.key : "(null)");
  }
  char buf[32];
  GetPrivateProfileStringA("A", "新キー", "", buf, sizeof buf, f.c_str());
  EXPECT_STREQ(buf, "値");
  // No temporary file is left beside it.
  EXPECT_EQ(Files(dir_), std::vector<std::string>{"w.ini"});
}

// A file is parsed once for a run of reads; whatever changes it after a read
// (another program writing in place, a rename over it, its removal, this
// process's own write) is seen by the next read.
TEST_F(Profiles, ReadsFollowEveryChangeOfTheFile) {
  const std::string f = Win("c.ini");
  char buf[32];
  auto read = [&] {
    GetPrivateProfileStringA("S", "k", "none", buf, sizeof buf, f.c_str());
    return std::string(buf);
  };
  EXPECT_EQ(read(), "none");
  Put("c.ini", "[S]\r\nk=1\r\n");
  EXPECT_EQ(read(), "1");
  // Written a while ago, so that its parse is kept.
  const timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("c.ini").c_str(), old, 0), 0);
  EXPECT_EQ(read(), "1");
  EXPECT_EQ(read(), "1");
  {
    // The same size, written in place: only the file's times tell.
    std::fstream in(Host("c.ini"), std::ios::in | std::ios::out | std::ios::binary);
    in.seekp(7);
    in.put('2');
  }
  EXPECT_EQ(read(), "2");
  Put("d.ini", "[S]\r\nk=3\r\n");
  ASSERT_EQ(std::rename(Host("d.ini").c_str(), Host("c.ini").c_str()), 0);
  EXPECT_EQ(read(), "3");
  EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, f.c_str()), 3u);
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "4", f.c_str()));
  EXPECT_EQ(read(), "4");
  ASSERT_EQ(std::remove(Host("c.ini").c_str()), 0);
  EXPECT_EQ(read(), "none");
}

TEST_F(Profiles, WritesNewFilesAndRefusesBadOnes) {
  std::string f = Win("new.ini");
  EXPECT_TRUE(WritePrivateProfileStringA("Font-List", "ＭＳ 明朝", "1,0", f.c_str()));
  EXPECT_EQ(Get(Host("new.ini")), "[Font-List]\r\nＭＳ 明朝=1,0\r\n");
  // A file without a last line ending gets one before anything is added.
  Put("noeol.ini", "[S]\r\nk=v");
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k2", "w", Win("noeol.ini").c_str()));
  EXPECT_EQ(Get(Host("noeol.ini")), "[S]\r\nk=v\r\nk2=w\r\n");
  // Deleting from a missing file makes none.
  EXPECT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, Win("none.ini").c_str()));
  EXPECT_EQ(Files(dir_).size(), 2u);

  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", Win("no/such/folder.ini").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", f.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, f.c_str()));  // a flush

  // A bare file name lives in the configuration folder, made when needed.
  EXPECT_TRUE(WritePrivateProfileStringA("その他", "CmdLog", "1", "Tkmd.ini"));
  EXPECT_EQ(Get(dir_ + "/config/tekuma/Tkmd.ini"), "[その他]\r\nCmdLog=1\r\n");
  EXPECT_EQ(GetPrivateProfileIntA("その他", "CmdLog", 0, "TKMD.INI"), 1u);
}

// Keys set in one rewrite leave the file as the same writes one by one do:
// values with line ends in them (as the converter's font list has), keys
// met again, keys of another spelling, a file of other sections and LF lines.
TEST_F(Profiles, KeysSetTogetherLeaveTheFileAsWritesOneByOne) {
  using Keys = std::vector<std::pair<std::string, std::string>>;
  const Keys keys = {
      {"STANDARD1", "2.500000 1.250000 2.500000 1.000000 0 0 \"明朝\"\n"},
      {"old", "new"},
      {"STANDARD2", "5.000000 2.500000 5.000000 1.000000 0 0 \"\"\n"},
      {"standard1", "3.000000 1.500000 3.000000 1.000000 0 0 \"明朝\"\n"},
      {"cr", "a\rb"},
      {"plain", "x"}};
  // New keys only, each once (the one-insert way), and kinds of key that
  // leave it: a blank before the name, a section's bracket, a key twice
  // in other case, a value broken inside.
  const Keys news = {{"S1", "1 \"a\"\n"}, {"S2", "2 = two"}, {"S3", "\n"}, {"", "empty"}, {"S4", "4\n"}};
  const Keys others[] = {{{"S1", "1\n"}, {" S2", "2\n"}}, {{"S1", "1\n"}, {"[S2", "2"}},
                         {{"S1", "1\n"}, {"s1", "2\n"}}, {{"S1", "1\n"}, {"S2", "2\n3\n"}}};
  std::vector<Keys> lists = {keys, news};
  lists.insert(lists.end(), std::begin(others), std::end(others));
  const std::string starts[] = {"", "; fonts\n[Other]\nk=v\n[Font-List]\nold=1\n\n[Z]\nz=1", "[Font-List]\r\nold=1",
                                "[Font-List]\r\nold=1\r\n\r\n  \r\n", "[Font-List]\r\nold=1\r\n  "};
  for (const Keys& list : lists)
    for (const std::string& start : starts) {
      SCOPED_TRACE(start + " / " + list[0].first + " " + list[1].first);
      std::remove(Host("one.ini").c_str());
      std::remove(Host("all.ini").c_str());
      if (!start.empty()) {  // else both are made
        Put("one.ini", start);
        Put("all.ini", start);
      }
      for (const auto& k : list)
        ASSERT_TRUE(WritePrivateProfileStringA("Font-List", k.first.c_str(), k.second.c_str(), Win("one.ini").c_str()));
      ASSERT_TRUE(WritePrivateProfileKeys("Font-List", list, Win("all.ini").c_str()));
      EXPECT_EQ(Get(Host("all.ini")), Get(Host("one.ini")));
    }
  ASSERT_TRUE(WritePrivateProfileKeys("Font-List", keys, Win("all.ini").c_str()));
  char buf[64];
  GetPrivateProfileStringA("Font-List", "STANDARD1", "", buf, sizeof buf, Win("all.ini").c_str());
  EXPECT_STREQ(buf, "3.000000 1.500000 3.000000 1.000000 0 0 \"明朝\"");
  // Nothing to set writes nothing; a file that cannot be written says so.
  EXPECT_TRUE(WritePrivateProfileKeys("S", {}, Win("none.ini").c_str()));
  struct stat st;
  EXPECT_NE(::stat(Host("none.ini").c_str(), &st), 0);
  EXPECT_FALSE(WritePrivateProfileKeys("S", {{"k", "v"}}, Win("no/such/folder.ini").c_str()));
  EXPECT_FALSE(WritePrivateProfileKeys(nullptr, {{"k", "v"}}, Win("all.ini").c_str()));
}

TEST_F(Profiles, WinIniNamesTheVirtualPrinter) {
  char buf[128];
  EXPECT_EQ(GetProfileStringA("windows", "device", "", buf, sizeof buf), 35u);
  EXPECT_STREQ(buf, "Tekuma Virtual Printer,tekuma,FILE:");
  DWORD n = GetProfileStringA("devices", nullptr, "", buf, sizeof buf);
  EXPECT_EQ(List(buf, n), Bytes("Tekuma Virtual Printer\0\0"));
  GetProfileStringA("Devices", "tekuma virtual printer", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "tekuma,FILE:");
  EXPECT_EQ(GetProfileIntA("windows", "none", 3), 3u);
  // The first write starts the user's win.ini from the built-in one.
  EXPECT_TRUE(WriteProfileStringA("windows", "DoubleClickSpeed", "500"));
  EXPECT_EQ(GetProfileIntA("windows", "DoubleClickSpeed", 0), 500u);
  GetProfileStringA("windows", "device", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "Tekuma Virtual Printer,tekuma,FILE:");
  EXPECT_TRUE(WriteProfileStringA("windows", "device", nullptr));
  EXPECT_EQ(GetProfileStringA("windows", "device", "gone", buf, sizeof buf), 4u);
  struct stat st;
  EXPECT_EQ(stat((dir_ + "/config/tekuma/win.ini").c_str(), &st), 0);
}

}  // namespace

namespace {

// Damaged files: random bytes of the kinds that matter to the reader
// (brackets, '=', ';', line ends, lead bytes) read without fault, and a write
// into them adds its key and keeps every other byte.
TEST_F(Profiles, ValuesAndNamesEndAtTheirFirstNul) {
  const char file[] = "[s]\r\nk=ab\0cd\r\nname\0tail=v\r\n[t\0u]\r\n";
  Put("n.ini", std::string(file, sizeof file - 1));
  std::string f = Win("n.ini");
  char buf[64];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buf, sizeof buf, f.c_str()), 2u);
  EXPECT_STREQ(buf, "ab");
  // A NUL before "=" leaves no key; a section name ends at its NUL.
  EXPECT_EQ(GetPrivateProfileStringA("s", "name", "d", buf, sizeof buf, f.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, f.c_str()), 4u);
  EXPECT_EQ(std::memcmp(buf, "s\0t\0\0", 5), 0);
}

TEST_F(Profiles, RandomFilesReadAndTakeWrites) {
  const char alphabet[] = "[]=; \t\r\nabAB\x81\x5C\x83\x41\xE0\x9F\"'";
  uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::string f = Win("r.ini");
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    size_t n = next() % 200;
    for (size_t i = 0; i < n; ++i) bytes += alphabet[next() % (sizeof alphabet - 1)];
    Put("r.ini", bytes);
    char buf[64];
    GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, f.c_str());
    GetPrivateProfileStringA("a", nullptr, "", buf, sizeof buf, f.c_str());
    GetPrivateProfileStringA("a", "b", "", buf, sizeof buf, f.c_str());
    GetPrivateProfileIntA("A", "B", 0, f.c_str());
    ASSERT_TRUE(WritePrivateProfileStringA("新", "key", "value", f.c_str()));
    EXPECT_EQ(GetPrivateProfileStringA("新", "key", "", buf, sizeof buf, f.c_str()), 5u) << bytes;
    std::string after = Get(Host("r.ini"));
    EXPECT_EQ(after.compare(0, bytes.size(), bytes), 0) << "round " << round;
  }
}

// A file the program keeps in its own folder and changes as it runs: the
// writes go to the user's copy (made from the program's file, its keys
// kept), the program's file stays as it was, and the reads find the copy
// once it exists, whatever the case of its name.
TEST_F(Profiles, WritesToAProgramFileGoToTheUsersCopy) {
  ASSERT_EQ(mkdir(Host("program").c_str(), 0700), 0);
  Put("program/DXF.FNT", "[Font-List]\r\nOld=1\r\n");
  const std::string program = Win("program") + "\\DXF.FNT";
  EXPECT_EQ(kernel::UserCopyToRead(program), program) << "no copy yet";
  const std::string copy = kernel::UserCopyToWrite(program);
  EXPECT_EQ(winpath::LinuxOf(copy.c_str()), dir_ + "/config/tekuma/qzPlugins/DXF.FNT");
  EXPECT_TRUE(WritePrivateProfileStringA("Font-List", "New", "2", copy.c_str()));
  EXPECT_EQ(Get(Host("program/DXF.FNT")), "[Font-List]\r\nOld=1\r\n");
  const std::string read = kernel::UserCopyToRead(Win("program") + "\\dxf.fnt");
  EXPECT_EQ(GetPrivateProfileIntA("Font-List", "Old", 0, read.c_str()), 1);
  EXPECT_EQ(GetPrivateProfileIntA("Font-List", "New", 0, read.c_str()), 2);
  EXPECT_EQ(kernel::UserCopyToWrite(program), copy) << "made once";
  // Without a file in the program's folder the copy starts empty.
  const std::string fresh = kernel::UserCopyToWrite(Win("program") + "\\Parts.Set");
  EXPECT_EQ(winpath::LinuxOf(fresh.c_str()), dir_ + "/config/tekuma/qzPlugins/Parts.Set");
  struct stat st;
  EXPECT_NE(stat(winpath::LinuxOf(fresh.c_str()).c_str(), &st), 0);
}

}  // namespace
