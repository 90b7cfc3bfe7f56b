/*
 * Checks the registry calls end to end, through key handles and through the text files that hold
 * the values. The fixture gives a test its own temporary directory by way of XDG_CONFIG_HOME, so
 * keys made by one test are not there for the next. A key is a folder below Root() and its values
 * sit in a file named %values in that folder. Several tests read or write that file directly, to
 * check the stored form or to play the part of another program, and then go back to the calls to
 * see whether both views agree.
 */
#include "platform/kernel/registry.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tests share no state but the environment variable and the process-wide registry code, so
// SetUp has to redirect the variable before a test makes its first registry call.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so the template has to be a
    // writable array and not a pointer to a literal. The result is copied to dir_ because the
    // array ends with this function.
    char tmpl[] = "/tmp/tekuma-registry-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  // Runs after a failed ASSERT in the test body as well, so a broken test leaves no directory
  // behind for later runs.
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  // Where HKEY_CURRENT_USER lies on disk. A key path continues from here with one folder per part:
  // "Software\\D" is Root() + "/Software/D".
  std::string Root() const { return dir_ + "/tekuma/registry/HKEY_CURRENT_USER"; }
  // Opens the key or creates it with full access, missing parents included. The check is an EXPECT
  // because ASSERT works only in functions that return void; after a failure the caller goes on
  // with whatever handle the call left, null at the start. The path is printed to tell which call
  // failed.
  static HKEY Create(HKEY parent, const char* path, DWORD* disposition = nullptr) {
    HKEY k = nullptr;
    EXPECT_EQ(
        RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k, disposition),
        ERROR_SUCCESS)
        << path;
    return k;
  }
  static std::string Query(HKEY k, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    if (RegQueryValueExA(k, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return "<none>";
    std::string data(size, '\0');
    EXPECT_EQ(RegQueryValueExA(k, name, nullptr, type, reinterpret_cast<BYTE*>(&data[0]), &size), ERROR_SUCCESS);
    return data;
  }
  // Walks the tree below folder and returns the full paths of entries whose bare name satisfies
  // want. A matching folder is listed and searched as well. A folder that cannot be opened adds
  // nothing, so an empty result alone does not prove that the folder exists.
  std::vector<std::string> Find(const std::string& folder, const std::function<bool(const std::string&)>& want) {
    std::vector<std::string> found;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (want(n)) found.push_back(folder + "/" + n);
        struct stat st;
        if (stat((folder + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          for (const std::string& f : Find(folder + "/" + n, want)) found.push_back(f);
      }
      closedir(d);
    }
    return found;
  }
  std::string dir_;
};

// Includes a NUL, a newline, a quote and a backslash, which would break a line of quoted text if
// they were stored as they are. The round trip therefore has to keep both the bytes and the
// length.
const BYTE kBinary[] = {0x00, 0xFF, '\n', '"', '\\', 0x81, 0x5C, 0x7F};

TEST_F(Registry, ValuesRoundTripAndPersist) {
  DWORD disp = 0;
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Marolek\\Tekuma Plugin\\設定", &disp);
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  // Four different bytes make a swapped byte order visible: the value is expected back as 78 56 34
  // 12, low byte first.
  DWORD dword = 0x12345678;
  const char text[] = "C:\\図面\\表.kmd";
  ASSERT_EQ(RegSetValueExA(k, "Left", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4), ERROR_SUCCESS);
  // sizeof counts the closing NUL, so it is stored as part of the data. The next value leaves it
  // out and has to come back as exactly three bytes, with no NUL added.
  ASSERT_EQ(RegSetValueExA(k, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "表示位置", 0, REG_BINARY, kBinary, sizeof kBinary), ERROR_SUCCESS);
  // A null name means the key's default value. The table below reads it back under the empty name,
  // so both spellings must reach the same value.
  ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8), ERROR_SUCCESS);
  // Null data is accepted here because the length is zero; the Failures test shows the same null
  // refused with a length of 4.
  ASSERT_EQ(RegSetValueExA(k, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  // The type is given as a plain number to show that type and bytes are handed back unchanged.
  ASSERT_EQ(RegSetValueExA(k, "Odd", 0, 11, reinterpret_cast<const BYTE*>("12345678"), 8), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);

  // Another handle, other spellings: the same key.
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\MAROLEK\\tekuma plugin\\設定", 0, KEY_READ, &again),
            ERROR_SUCCESS);
  struct Case {
    const char* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {"left", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {"Path", REG_SZ, std::string(text, sizeof text)},
      {"NoNul", REG_SZ, "abc"},
      {"表示位置", REG_BINARY, std::string(reinterpret_cast<const char*>(kBinary), sizeof kBinary)},
      {"", REG_SZ, std::string("default", 8)},
      {"Empty", REG_BINARY, ""},
      {"Odd", 11, "12345678"},
  };
  for (const Case& c : cases) {
    // Starts at a number that no case expects, so a query that leaves the type unset fails the
    // check.
    DWORD type = 99;
    EXPECT_EQ(Query(again, c.name, &type), c.data) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  RegCloseKey(again);

  // On disk: a folder per key, one values file, no temporaries.
  struct stat st;
  // The folders carry the spelling used when the key was created, not the one used to open it
  // later. The u8 prefix fixes this path to UTF-8 whatever encoding the plain literals have.
  EXPECT_EQ(stat((Root() + u8"/Software/Marolek/Tekuma Plugin/設定/%values").c_str(), &st), 0);
  // Searches from dir_ and not from Root(), so a leftover with a leading dot is found anywhere in
  // the test's directory.
  EXPECT_TRUE(Find(dir_, [](const std::string& n) { return n[0] == '.'; }).empty());
  // disp still says "created" from the first call, so the check below also proves that the call
  // writes it again.
  Create(HKEY_CURRENT_USER, "Software\\Marolek\\Tekuma Plugin\\設定", &disp);
  EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
}

// The size argument goes both ways: capacity in, stored length out. "hello" with its NUL takes 6
// bytes, so 5 is refused and 6 is just enough.
TEST_F(Registry, SizeProbingAndShortBuffers) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\T");
  ASSERT_EQ(RegSetValueExA(k, "s", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_SZ);
  // Seven x and a NUL make a valid string, so the check after the refused call can tell an
  // untouched buffer from a partly filled one.
  char buf[8] = "xxxxxxx";
  size = 5;
  EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(buf, "xxxxxxx");  // nothing copied
  size = 6;
  EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "hello");
  // With a buffer but no size the call cannot know how much fits, so it is refused. Without
  // either, as in the next call, there is nothing to overrun and the type alone is returned.
  EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);  // type only
  EXPECT_EQ(RegQueryValueExA(k, "none", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  RegCloseKey(k);
}

// Follows one key through replacing, listing and deleting. The order matters: the value indexes
// are checked before anything is deleted, and the subkeys made in the middle are the ones deleted
// at the end.
TEST_F(Registry, ReplaceEnumerateAndDelete) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\E");
  DWORD one = 1, two = 2;
  RegSetValueExA(k, "First", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegSetValueExA(k, "Second", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegSetValueExA(k, "FIRST", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4);  // replaces, keeps its place
  char name[32];
  DWORD nameSize = sizeof name, type = 0, data = 0, dataSize = 4;
  ASSERT_EQ(RegEnumValueA(k, 0, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(&data), &dataSize),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "First");
  // The returned length leaves out the NUL, although the capacity passed in has to include it.
  EXPECT_EQ(nameSize, 5u);
  EXPECT_EQ(data, 2u);
  // The last call left 5 here, the length of "First". Without the reset, "Second" would be refused
  // for lack of room.
  nameSize = sizeof name;
  ASSERT_EQ(RegEnumValueA(k, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Second");
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValueA(k, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_NO_MORE_ITEMS));
  nameSize = 6;  // "Second" needs 7 with its NUL
  EXPECT_EQ(RegEnumValueA(k, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_MORE_DATA));

  // Subkeys come sorted without regard to case; odd names survive the folder names.
  const char* subs[] = {"zeta", "Alpha", "beta", "a/b%c", ".hidden", "表"};
  // The handles are closed at once; the keys stay, since they live on disk and not in the handle.
  for (const char* s : subs) RegCloseKey(Create(k, s));
  std::vector<std::string> got;
  for (DWORD i = 0;; ++i) {
    nameSize = sizeof name;
    LONG r = RegEnumKeyExA(k, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    got.push_back(name);
  }
  // Ignoring case puts "a/b%c" before "Alpha", as '/' sorts below 'l'; a plain byte order would
  // put the capital A first. The slash cannot stand in a folder name, so this also shows that
  // names are translated back when listed.
  EXPECT_EQ(got, (std::vector<std::string>{".hidden", "a/b%c", "Alpha", "beta", "zeta", "表"}));

  // Deleting.
  EXPECT_EQ(RegDeleteValueA(k, "second"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k, "second"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Query(k, "Second"), "<none>");
  HKEY alpha = nullptr;
  ASSERT_EQ(RegOpenKeyExA(k, "ALPHA", 0, KEY_ALL_ACCESS, &alpha), ERROR_SUCCESS);
  RegCloseKey(Create(alpha, "child"));
  EXPECT_EQ(RegDeleteKeyA(k, "alpha"), static_cast<LONG>(ERROR_ACCESS_DENIED));  // has a subkey
  // The child goes first, since a key with subkeys is refused. The parent can then be deleted
  // although the handle alpha is still open on it.
  EXPECT_EQ(RegDeleteKeyA(alpha, "child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(k, "alpha"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(k, "alpha"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // A handle to a deleted key fails cleanly.
  EXPECT_EQ(RegSetValueExA(alpha, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            static_cast<LONG>(ERROR_KEY_DELETED));
  EXPECT_EQ(RegCloseKey(alpha), ERROR_SUCCESS);
  // Starts as something other than null, so the check below proves that a failed open clears the
  // handle.
  HKEY gone = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(k, "Alpha", 0, KEY_READ, &gone), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(gone, nullptr);
  RegCloseKey(k);
}

// Each bad call must return its own error code, since callers tell a missing key from a malformed
// path or a bad handle by it.
TEST_F(Registry, Failures) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &k),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // The literal holds two backslashes in a row, which leaves an empty part between a and b. That
  // is a malformed path and not merely a missing key.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "a\\\\b", 0, KEY_READ, &k), static_cast<LONG>(ERROR_BADKEY));
  HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7654320));
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(bogus, "x", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCloseKey(bogus), static_cast<LONG>(ERROR_INVALID_HANDLE));
  HKEY w = Create(HKEY_CURRENT_USER, "Software\\R");
  EXPECT_EQ(RegCloseKey(w), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(w), static_cast<LONG>(ERROR_INVALID_HANDLE));  // closed once only
  HKEY ro = nullptr;
  // The right to write belongs to the handle, not the key: the same key was opened with full
  // access a moment ago, yet a write through this one is denied.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\R", 0, KEY_READ, &ro), ERROR_SUCCESS);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExA(ro, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
            static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_BINARY, nullptr, 4),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), static_cast<LONG>(ERROR_BADKEY));
  RegCloseKey(ro);
}

// Mixes readable and unreadable lines in one file. A bad line must cost only its own value, and it
// must still be there after a write has stored the file again.
TEST_F(Registry, DamagedValueLinesAreKeptNotFatal) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\D");
  RegCloseKey(k);
  std::string file = Root() + "/Software/D/%values";
  // The key was created first because a stream makes files but no folders. The temporary stream
  // closes at the end of this statement, so the whole text is on disk before the key is opened.
  std::ofstream(file, std::ios::binary) << "; Tekuma registry values\n"
                                        << "garbage line\n"
                                        << "\"Good\"=dword:0000002a\n"
                                        << "\"Bad\"=dword:12\n"
                                        << "\"Esc\"=sz:\"\\x4\"\n"
                                        << "\"Text\"=sz:\"a\\\"b\\\\c\\x00\"\n";
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\D", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  // 0000002a is 42 written as eight hex digits, and reads back as 2a 00 00 00. "Bad" has two
  // digits instead of eight, and "Esc" has one digit after \x, so both count as absent.
  EXPECT_EQ(Query(k, "Good"), std::string("\x2a\0\0\0", 4));
  EXPECT_EQ(Query(k, "Bad"), "<none>");
  EXPECT_EQ(Query(k, "Esc"), "<none>");
  // In the file this is a\"b\\c\x00. Unescaped it gives a, a quote, b, a backslash, c and a NUL,
  // which makes 6 bytes.
  EXPECT_EQ(Query(k, "Text"), std::string("a\"b\\c\0", 6));
  DWORD v = 7;
  ASSERT_EQ(RegSetValueExA(k, "New", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  RegCloseKey(k);
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("garbage line\n"), std::string::npos);  // what could not be read is not lost
  EXPECT_NE(s.str().find("\"Bad\"=dword:12\n"), std::string::npos);
  EXPECT_NE(s.str().find("\"New\"=dword:00000007\n"), std::string::npos);
}

}  // namespace

namespace {

// A damaged values file never faults the reader, and a write into it keeps
// the lines it could not read.
TEST_F(Registry, RandomValuesFilesAreSurvived) {
  // Made mostly of characters that mean something in a values file, so random lines often come
  // close to valid ones and reach deeper into the reader than plain noise would.
  const char alphabet[] = "\"=:\\x0aZ dwordszhex(1)\n\r\x81\x5C%";
  uint32_t seed = 4242;
  // A fixed seed repeats the same 200 files in every run, so a failure can be reproduced. The low
  // bits of such a generator repeat after a short cycle, hence the shift by 8.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\F"));
  std::string file = Root() + "/Software/F/%values";
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    // Gives 0 to 159 bytes, so an empty file can come up too.
    size_t n = next() % 160;
    for (size_t i = 0; i < n; ++i) bytes += alphabet[next() % (sizeof alphabet - 1)];
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\F", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    char name[64];
    BYTE data[64];
    // Only the end of the list stops the loop early; another result, such as a name too long for
    // the buffer, is passed over. Both sizes are set anew in each turn because the call changes
    // them.
    for (DWORD i = 0; i < 8; ++i) {
      DWORD ns = sizeof name, ds = sizeof data;
      if (RegEnumValueA(k, i, name, &ns, nullptr, nullptr, data, &ds) == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    }
    DWORD v = static_cast<DWORD>(round);
    // Whatever the file holds, a write must succeed and be readable at once, even if the noise
    // happens to contain a value of the same name.
    ASSERT_EQ(RegSetValueExA(k, "Round", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    DWORD got = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "Round", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(got, v);
    RegCloseKey(k);
  }
}

}  // namespace

namespace {

TEST_F(Registry, LargeKeysEnumerateQuicklyAndSeeOtherWriters) {
  // 1,400 values written as one file (as another program or an older run
  // leaves them): enumerating them all reads the file once, not per index.
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Many");
  std::string text = "; values\n";
  for (int i = 0; i < 1400; ++i) {
    char line[64];
    // For i = 42 the line reads "v0042"=dword:0000002a, so the data of a value equals its position
    // in the file.
    std::snprintf(line, sizeof line, "\"v%04d\"=dword:%08x\n", i, static_cast<unsigned>(i));
    text += line;
  }
  std::string file = Root() + "/Software/Many/%values";
  // Written while k is already open, so the handle has to notice a file that it did not write
  // itself.
  std::ofstream(file, std::ios::binary) << text;
  auto t0 = std::chrono::steady_clock::now();
  DWORD count = 0;
  // count is the index asked for, the data expected there and, at the end, the number of values
  // found.
  for (;; ++count) {
    char name[32];
    DWORD nameSize = sizeof name, data = 0, dataSize = 4;
    LONG r = RegEnumValueA(k, count, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &dataSize);
    if (r != ERROR_SUCCESS) {
      EXPECT_EQ(r, static_cast<LONG>(ERROR_NO_MORE_ITEMS));
      break;
    }
    EXPECT_EQ(data, count);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(count, 1400u);
  // Reading the file again for each index would parse about 1400 times 1400 lines, nearly two
  // million; the limit is there to catch that growth.
  EXPECT_LT(seconds, 0.5);
  // A change by another writer (a new file in its place) is seen at once.
  std::ofstream(file + ".new", std::ios::binary) << "\"only\"=sz:\"x\"\n";
  // rename swaps in the finished file in one step, so a reader meets the old text or the new one,
  // not half of either. Contents remembered from the old file would still give "v0000" at index 0.
  ASSERT_EQ(std::rename((file + ".new").c_str(), file.c_str()), 0);
  char name[32];
  DWORD nameSize = sizeof name;
  ASSERT_EQ(RegEnumValueA(k, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "only");
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValueA(k, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_NO_MORE_ITEMS));
  // And our own writes too.
  DWORD seven = 7;
  ASSERT_EQ(RegSetValueExA(k, "second", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4), ERROR_SUCCESS);
  EXPECT_EQ(Query(k, "second"), std::string("\x07\0\0\0", 4));
  RegCloseKey(k);
}

TEST_F(Registry, ABatchWritesEachKeyOnceAtItsEndAndReadsSeeItMeanwhile) {
  // Reads the file without going through the registry calls, and so shows what has really been
  // written. A missing file gives an empty string.
  auto onDisk = [&](const char* key) {
    std::ifstream f(Root() + "/" + key + "/%values");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  HKEY settings = Create(HKEY_CURRENT_USER, "Settings");
  HKEY bar = Create(HKEY_CURRENT_USER, "Bar");
  HKEY gone = Create(HKEY_CURRENT_USER, "Gone");
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExA(settings, "Old", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  // Holds the line for "Old", so comparing with it later shows that neither the new values nor the
  // deletion have reached the file.
  const std::string before = onDisk("Settings");
  {
    // The batch lasts as long as this object, so the braces decide when the file is written.
    kernel::RegistryBatch outer;
    {
      kernel::RegistryBatch inner;  // nested: only the outermost writes
      for (DWORD v = 0; v < 20; ++v) {
        std::string name = "V" + std::to_string(v);
        ASSERT_EQ(RegSetValueExA(settings, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
                  ERROR_SUCCESS);
      }
      ASSERT_EQ(RegSetValueExA(bar, "Visible", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_SUCCESS);
      ASSERT_EQ(RegSetValueExA(gone, "X", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
      EXPECT_EQ(RegDeleteValueA(settings, "Old"), ERROR_SUCCESS);
    }
    // The inner batch has ended here and the outer one has not, so nothing may have been written
    // yet.
    EXPECT_EQ(onDisk("Settings"), before);
    EXPECT_EQ(onDisk("Bar"), "");
    // Every read sees the batch: queries, enumeration, other handles.
    HKEY other = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "settings", 0, KEY_READ, &other), ERROR_SUCCESS);
    EXPECT_EQ(Query(other, "V19"), std::string("\x13\0\0\0", 4));
    EXPECT_EQ(Query(other, "Old"), "<none>");
    char name[16];
    DWORD n = sizeof name;
    ASSERT_EQ(RegEnumValueA(other, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // "Old" was the first value of the key. With it deleted in the batch, "V0" moves up to index
    // 0.
    EXPECT_STREQ(name, "V0");
    RegCloseKey(other);
    RegCloseKey(gone);
    // "X" is still waiting to be written for this key. The deletion has to drop it, or the end of
    // the batch would bring the folder back.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Gone"), ERROR_SUCCESS);
  }
  // At the end: each key's file holds all its values; the deleted key stays gone.
  EXPECT_NE(onDisk("Settings").find("\"V19\"=dword:00000013"), std::string::npos) << onDisk("Settings");
  EXPECT_EQ(onDisk("Settings").find("Old"), std::string::npos);
  EXPECT_NE(onDisk("Bar").find("Visible"), std::string::npos);
  struct stat st;
  EXPECT_NE(stat((Root() + "/Gone").c_str(), &st), 0);
  EXPECT_EQ(Query(settings, "V7"), std::string("\x07\0\0\0", 4));
  // Outside a batch writes go straight to the file again.
  ASSERT_EQ(RegSetValueExA(bar, "Style", 0, REG_SZ, reinterpret_cast<const BYTE*>("2"), 2), ERROR_SUCCESS);
  EXPECT_NE(onDisk("Bar").find("Style"), std::string::npos);
  RegCloseKey(settings);
  RegCloseKey(bar);
}

}  // namespace
