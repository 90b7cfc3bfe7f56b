/*
 * Checks how Windows-style CP932 paths are turned into Linux paths and back, and how the file
 * calls behave when given them. The table tests go straight to the winpath functions, while the
 * fixture tests build real files on disk and reach them through calls such as CreateFileA. Two
 * things run through the cases: names match without regard to case, and a double-byte character is
 * never split at its second byte. Current folder, environment, drive settings and last error are
 * state of the whole process, so the order of statements inside a test matters.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/kernel.h"

namespace {

// A private Linux folder per test, with its Windows form.
class PathsTest : public ::testing::Test {
 protected:
  // mkdtemp writes the unique suffix over the Xs in place, so the template has to be a writable
  // array and not a pointer to a literal.
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-paths-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    win_ = winpath::ToWindows(dir_);
  }
  // Moves to the root first, since a test may have made the folder its current one. FAIL returns
  // at once, so nothing is deleted if that move fails.
  void TearDown() override {
    if (chdir("/") != 0) FAIL();
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  void MakeFile(const std::string& linuxName, const std::string& content) {
    std::ofstream(dir_ + "/" + linuxName, std::ios::binary) << content;
  }
  // A missing file reads as an empty string, so comparing with non-empty text also proves that the
  // file is there.
  std::string Slurp(const std::string& linuxName) {
    std::ifstream in(dir_ + "/" + linuxName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir_, win_;
};

}  // namespace

TEST(Paths, RootIsDriveCBothWays) {
  EXPECT_EQ(winpath::ToWindows("/home/u/a.kmd"), "C:\\home\\u\\a.kmd");
  EXPECT_EQ(winpath::ToWindows("/"), "C:\\");
  winpath::LinuxPath lp;
  ASSERT_EQ(winpath::ToLinux("C:\\home\\u\\a.kmd", lp), 0u);
  EXPECT_EQ(lp.path.substr(0, 5), "/home");
  EXPECT_EQ(winpath::LinuxOf("c:/"), "/");
  // Bytes that are no CP932 text name no Linux file.
  EXPECT_EQ(winpath::ToLinux("C:\\tmp\\a\x81", lp), ERROR_INVALID_NAME);
}

TEST(Paths, FullPathTable) {
  // The rows without a root, "rel\f.txt" and "C:name", are completed from this folder, which is
  // C:\tmp in Windows form.
  ASSERT_EQ(chdir("/tmp"), 0);
  struct Case {
    const char* in;
    const char* want;
    DWORD err;
  } cases[] = {
      {"C:\\a\\b\\..\\c.kmd", "C:\\a\\c.kmd", 0},
      {"c:/a//b/./c", "C:\\a\\b\\c", 0},
      {"C:\\a\\..\\..\\x", "C:\\x", 0},
      {"rel\\f.txt", "C:\\tmp\\rel\\f.txt", 0},
      {"\\top", "C:\\top", 0},
      {"C:name", "C:\\tmp\\name", 0},  // relative to the current folder of C:
      {"Q:name", "Q:\\name", 0},       // another drive's root
      {"C:\\dir.\\file. . ", "C:\\dir\\file", 0},
      {"C:\\a\\b<c", nullptr, ERROR_INVALID_NAME},
      {"C:\\a|b\\c", nullptr, ERROR_INVALID_NAME},
      {"C:\\a\\*.kmd", nullptr, ERROR_INVALID_NAME},
      {"\\\\server\\share\\x", nullptr, ERROR_BAD_PATHNAME},
      {"", nullptr, ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    std::string out;
    DWORD e = winpath::FullPath(c.in, out);
    EXPECT_EQ(e, c.err) << c.in;
    // A row with a null want expects a failure, and only its error code is compared.
    if (c.want) {
      EXPECT_EQ(out, c.want) << c.in;
    }
  }
  // A trail byte '|' (0x7C) or '\' (0x5C) is part of its character, not a separator or a bad name.
  std::string so = "C:\\x\\\x83\x5C\\\x83\x7C";
  std::string out;
  ASSERT_EQ(winpath::FullPath(so.c_str(), out), 0u);
  EXPECT_EQ(out, so);
  char buf[MAX_PATH];
  LPSTR part = nullptr;
  DWORD n = GetFullPathNameA("C:\\dir\\sub\\", sizeof buf, buf, &part);
  EXPECT_STREQ(buf, "C:\\dir\\sub\\");
  EXPECT_EQ(n, std::strlen(buf));
  // The path ends in a separator, so there is no file name to point at and the pointer is set to
  // null.
  EXPECT_EQ(part, nullptr);
  GetFullPathNameA("C:\\dir\\f.kmd", sizeof buf, buf, &part);
  EXPECT_STREQ(part, "f.kmd");
  // When the buffer is too small the result is the size needed with the ending NUL: 12 characters
  // and one more give 13. On success, as above, the NUL is not counted.
  EXPECT_EQ(GetFullPathNameA("C:\\dir\\f.kmd", 5, buf, nullptr), std::strlen("C:\\dir\\f.kmd") + 1);
}

TEST(Paths, OtherDrivesMapToSetFolders) {
  EXPECT_EQ(winpath::DriveFolder('D'), "");
  winpath::LinuxPath lp;
  EXPECT_EQ(winpath::ToLinux("D:\\x", lp), ERROR_PATH_NOT_FOUND);
  setenv("TEKUMA_DRIVE_E", "/srv/e/", 1);
  // The drive letter may be in either case, and the slash at the end of the variable's value is
  // dropped.
  EXPECT_EQ(winpath::DriveFolder('e'), "/srv/e");
  EXPECT_EQ(winpath::ToWindows("/srv/e/plans/a.kmd"), "E:\\plans\\a.kmd");
  // "/srv/e" is a prefix of this text but not a whole folder of it, so the path stays on C:.
  EXPECT_EQ(winpath::ToWindows("/srv/elsewhere"), "C:\\srv\\elsewhere");
  EXPECT_TRUE(winpath::SetDriveFolder('E', "/mnt/e2"));  // a setting wins over the environment
  EXPECT_EQ(winpath::LinuxOf("E:\\plans\\a.kmd"), "/mnt/e2/plans/a.kmd");
  // Null takes the setting away, and the environment's folder shows through again.
  EXPECT_TRUE(winpath::SetDriveFolder('E', nullptr));
  EXPECT_EQ(winpath::DriveFolder('E'), "/srv/e");
  // C: is fixed to the root and cannot be moved; other drives take only an absolute folder.
  EXPECT_FALSE(winpath::SetDriveFolder('C', "/x"));
  EXPECT_FALSE(winpath::SetDriveFolder('D', "relative"));
  unsetenv("TEKUMA_DRIVE_E");
}

// A dot in a pattern need not be in the name: "*.*" takes "README" and "plan.*" takes "plan",
// while "*." takes only names without an extension.
TEST(Paths, PatternsMatchWithoutCase) {
  struct Case {
    const char* pat;
    const char* name;
    bool want;
  } cases[] = {
      {"*.kmd", "Plan.KMD", true},
      {"*.kmd", "plan.kmdx", false},
      {"*.*", "README", true},
      {"*", ".hidden", true},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"*.", "README", true},
      {"*.", "a.txt", false},
      {"A*B", "axxb", true},
      {"plan.*", "plan", true},
      {"plan.*", "plan.kmd", true},
      {"*x*", "abc", false},
      // '?' takes a whole double-byte character; a trail byte 'a' is not the letter.
      {"?.kmd", "\x95\x5C.kmd", true},
      {"\x82\x61", "\x82\x41", false},
      {"\x95\x5C*",
       "\x95\x5C"
       "abc",
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(winpath::MatchPattern(c.pat, c.name), c.want) << c.pat << " " << c.name;
  EXPECT_TRUE(winpath::EqualNoCase("Abc\x95\x5C", "aBC\x95\x5C"));
  // The two differ only in the second byte, 0x61 against 0x41. Folding byte by byte would take
  // them for 'a' and 'A' and call two different characters equal.
  EXPECT_FALSE(winpath::EqualNoCase("\x82\x61", "\x82\x41"));
}

TEST_F(PathsTest, JapaneseFolderSurvivesSplittingAndUpperCasing) {
  // "ソフト表" in UTF-8 on disk; in the system it is CP932 with two 0x5C trail bytes.
  std::string folderUtf8 = u8"ソフト表";
  ASSERT_EQ(mkdir((dir_ + "/" + folderUtf8).c_str(), 0755), 0);
  MakeFile(folderUtf8 + "/plan.kmd", "data");
  std::string folderCp = enc::Utf8ToCp932(folderUtf8);
  std::string recorded = win_ + "\\" + folderCp + "\\plan.kmd";
  auto parts = winpath::Split(recorded.c_str());
  // Stops the test before the index size() - 2 below could wrap around.
  ASSERT_GE(parts.size(), 2u);
  EXPECT_EQ(parts[parts.size() - 2], folderCp);
  EXPECT_EQ(parts.back(), "plan.kmd");

  // Recorded paths are upper-cased; the double-byte characters stay, and the path opens the file.
  std::string upper = recorded;
  sjis::ToUpper(&upper[0]);
  // The second bytes of フ and ト are 0x74 and 0x67, the codes of 't' and 'g'. Upper-casing byte by
  // byte would turn them into 0x54 and 0x47, and the folder would no longer be found.
  EXPECT_NE(upper.find(folderCp), std::string::npos);
  HANDLE h = CreateFileA(upper.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  char buf[8] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "data");
  EXPECT_TRUE(CloseHandle(h));
  char cwd[MAX_PATH];
  ASSERT_TRUE(SetCurrentDirectoryA((win_ + "\\" + folderCp).c_str()));
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_EQ(std::string(cwd), win_ + "\\" + folderCp);
  EXPECT_NE(GetFileAttributesA("PLAN.KMD"), INVALID_FILE_ATTRIBUTES);  // relative, upper-cased
}

TEST_F(PathsTest, UpperCasedPathReadsAndReplacesTheUsersFile) {
  ASSERT_EQ(mkdir((dir_ + "/work").c_str(), 0755), 0);
  MakeFile("work/plan.kmd", "old contents");
  std::string upper = win_ + "\\WORK\\PLAN.KMD";
  winpath::LinuxPath lp;
  ASSERT_EQ(winpath::ToLinux(upper.c_str(), lp), 0u);
  EXPECT_TRUE(lp.exists);
  EXPECT_EQ(lp.path, dir_ + "/work/plan.kmd");

  HANDLE h = CreateFileA(upper.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The open succeeds and still sets this code to tell that a file was replaced, so it has to be
  // read before another call changes it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  DWORD put = 0;
  EXPECT_TRUE(WriteFile(h, "new", 3, &put, nullptr));
  EXPECT_TRUE(CloseHandle(h));
  // The old text must be cut off as well: writing three bytes over it without truncating would
  // leave "new contents".
  EXPECT_EQ(Slurp("work/plan.kmd"), "new");
  struct stat st;
  EXPECT_NE(stat((dir_ + "/work/PLAN.KMD").c_str(), &st), 0) << "no second file";

  // A new name is created as spelled, inside the existing folder of another case.
  h = CreateFileA((win_ + "\\Work\\New.KMD").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(stat((dir_ + "/work/New.KMD").c_str(), &st), 0);
}

TEST(Paths, TerminalTextsShowLinuxPaths) {
  // Texts are the system's own Shift-JIS; the terminal gets UTF-8 with every
  // Windows path in Linux form, and the rest as it stands.
  struct Case {
    const char* name;
    std::string text, shown;
  } cases[] = {
      {"a path in a sentence", "cannot open C:\\tmp\\plan.kmd.", "cannot open /tmp/plan.kmd."},
      {"a Japanese name and a Japanese bracket", "「C:\\tmp\\平面図.kmd」が開けません",
       u8"「/tmp/平面図.kmd」が開けません"},
      {"a trail byte 0x5C inside a name", "C:\\tmp\\ソ表.kmd", u8"/tmp/ソ表.kmd"},
      {"two paths and quotes", "'C:\\a\\b' to \"C:\\c\"", "'/a/b' to \"/c\""},
      {"an unmapped drive stays as written", "Q:\\x\\y", "Q:\\x\\y"},
      {"no path", "A:B and x:y", "A:B and x:y"},
      {"a letter inside a word", "abC:\\x", "abC:\\x"},
  };
  // A drive letter counts only at the start of a word and with a separator after the colon, so
  // "abC:\x" and "A:B" stay. The bracket 「 ends in byte 0x75, the code of 'u', yet the path after
  // it must still be recognised.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winpath::ForTerminal(c.text), c.shown);
  }
}

TEST(Paths, ErrorReasonsAreTheSystemsWords) {
  // The failed call's own errno, while its code is the last error.
  kernel::FailErrno(EISDIR);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // EISDIR and EACCES both go with ERROR_ACCESS_DENIED, so the code alone could not give this
  // text; FailErrno has to keep the errno beside it.
  EXPECT_EQ(kernel::ErrorReason(GetLastError()), std::strerror(EISDIR));
  // Otherwise the errno the code stands for.
  SetLastError(ERROR_ACCESS_DENIED);
  // Setting the same code again drops the kept EISDIR, and the reason falls back to the code's
  // usual errno.
  EXPECT_EQ(kernel::ErrorReason(GetLastError()), std::strerror(EACCES));
  EXPECT_EQ(kernel::ErrorReason(ERROR_FILE_NOT_FOUND), std::strerror(ENOENT));
  EXPECT_EQ(kernel::ErrorReason(ERROR_DISK_FULL), std::strerror(ENOSPC));
  // A missing file opened through the file layer.
  HANDLE h = CreateFileA("C:\\tmp\\no-such-folder-tekuma\\x.kmd", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(kernel::ErrorReason(GetLastError()), std::strerror(ENOENT));
}
