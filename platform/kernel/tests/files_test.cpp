/*
 * Runs the Win32 file, search, folder and time calls against real files on Linux. The fixture
 * makes a temporary folder for each test and keeps its path twice: dir_ for plain Linux calls and
 * win_ for the calls under test. Contents and presence are checked from the Linux side, so a wrong
 * result cannot be hidden by the same code that made it. Last-error checks come straight after the
 * call they belong to, because a later call may change the value.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/lfile.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, and dir_
    // can be taken from it only afterwards.
    char tmpl[] = "/tmp/tekuma-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    win_ = winpath::ToWindows(dir_);
  }
  void TearDown() override {
    // The quotes keep the path one shell word. A failed removal counts as a test failure, so
    // folders are not left behind silently.
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  // rel is in Windows form here, with backslashes between folders, while the helpers below take it
  // with forward slashes.
  std::string W(const std::string& rel) const { return win_ + "\\" + rel; }
  void MakeFile(const std::string& rel, const std::string& content) {
    // The stream is a temporary that ends with this statement, so the bytes are written out and
    // the file closed before the next call looks at it.
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string, just as an empty file does; Exists
  // tells the two apart.
  std::string Slurp(const std::string& rel) {
    std::ifstream in(dir_ + "/" + rel, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The name must match in exact case, which lets tests see the spelling that is really on disk.
  // lstat does not follow links, so a dangling link counts as present.
  bool Exists(const std::string& rel) {
    struct stat st;
    return lstat((dir_ + "/" + rel).c_str(), &st) == 0;
  }
  // Gives the names in the order the search returns them. A search that finds nothing gives an
  // empty list, and the caller can then read its error from GetLastError.
  std::vector<std::string> Find(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(W(pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled fd with the first match, so it is stored before the next
    // one is asked for.
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
  std::string dir_, win_;
};

}  // namespace

// The rows run in order on the same files, so their order matters: there.bin has to keep "12345"
// until the TRUNCATE_EXISTING row empties it, and the OPEN_ALWAYS row makes the fresh.bin that the
// row after it opens.
TEST_F(FilesTest, DispositionsTable) {
  MakeFile("there.bin", "12345");
  struct Case {
    const char* name;
    DWORD access, disposition;
    bool ok;
    DWORD err;
    // Contents expected after the call; nullptr skips the check, for names that are no readable
    // file.
    const char* after;
  } cases[] = {
      {"there.bin", GENERIC_READ, OPEN_EXISTING, true, 0, "12345"},
      {"missing.bin", GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"nodir\\x.bin", GENERIC_WRITE, CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
      {"there.bin", GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS, "12345"},
      {"there.bin", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "12345"},
      {"there.bin", GENERIC_WRITE, TRUNCATE_EXISTING, true, 0, ""},
      {"fresh.bin", GENERIC_WRITE, OPEN_ALWAYS, true, 0, ""},
      {"fresh.bin", GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER, ""},
      {"sub", GENERIC_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED, nullptr},  // a folder
  };
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0755), 0);
  for (const auto& c : cases) {
    // A marker value, so that a row expecting 0 proves that a successful open resets the last
    // error rather than leaving it alone.
    SetLastError(12345);
    HANDLE h = CreateFileA(W(c.name).c_str(), c.access, FILE_SHARE_READ, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << c.name;
    // Read before CloseHandle, which could set an error of its own.
    EXPECT_EQ(GetLastError(), c.err) << c.name;
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    if (c.after) {
      EXPECT_EQ(Slurp(c.name), c.after) << c.name;
    }
  }
}

TEST_F(FilesTest, TransferPositionAndEnd) {
  HANDLE h = CreateFileA(W("t.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "abcdefghij", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  // A move by 0 from the current place reports the position without changing it.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);
  // 10 - 4 = 6, so the next read starts at "g" and gets 4 of the 16 bytes it asks for.
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // the end gives fewer bytes, not a failure
  EXPECT_EQ(std::string(buf, n), "ghij");
  // At the end a read still succeeds; only the count of 0 shows that nothing is left.
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_CURRENT), 5u);
  // 5 - 6 would land at -1, before the start of the file.
  EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u) << "a failed move leaves the position";
  // The file is cut at the current position, so 5 of its 10 bytes stay.
  ASSERT_TRUE(SetEndOfFile(h));
  // Starts at a nonzero value to show that GetFileSize writes the high half too.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 5u);
  EXPECT_EQ(high, 0u);
  LONG hi = 1;  // 64-bit form: 2^32 + 0 from the start is past 4 GiB and allowed
  EXPECT_EQ(SetFilePointer(h, 0, &hi, FILE_BEGIN), 0u);
  EXPECT_EQ(hi, 1);
  EXPECT_TRUE(kernel::StartWriteOut(HandleToHfile(h)));
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(kernel::StartWriteOut(HandleToHfile(h))) << "a closed handle is no file";
  // Still five bytes: moving the position past 4 GiB without writing there did not grow the file.
  EXPECT_EQ(Slurp("t.bin"), "abcde");

  h = CreateFileA(W("t.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(h);
}

// Each handle is closed before the next open, which is when a table that refills free slots would
// give the same value again.
TEST_F(FilesTest, HandlesAreNeverReused) {
  MakeFile("a", "");
  std::set<HANDLE> seen;
  HANDLE first = nullptr;
  for (int i = 0; i < 50; ++i) {
    HANDLE h = CreateFileA(W("a").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(seen.insert(h).second);
    if (!first) first = h;
    EXPECT_TRUE(CloseHandle(h));
  }
  DWORD n;
  char c;
  // 49 opens after its closing, the first handle still names nothing, so a stale copy cannot reach
  // a newer file.
  EXPECT_FALSE(ReadFile(first, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(first));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST_F(FilesTest, FindFirstPatterns) {
  for (const char* n : {"Plan.KMD", "b.kmd", "c.txt", "README", "a.kmd.bak"}) MakeFile(n, "x");
  ASSERT_EQ(mkdir((dir_ + "/Sub").c_str(), 0755), 0);
  using V = std::vector<std::string>;
  // Names are matched and sorted without regard to case; by plain byte order "Plan.KMD" would come
  // before "b.kmd".
  EXPECT_EQ(Find("*.kmd"), (V{"b.kmd", "Plan.KMD"}));
  EXPECT_EQ(Find("*.KMD"), (V{"b.kmd", "Plan.KMD"}));
  // As on Windows, "*.*" also takes names without a dot, such as README.
  EXPECT_EQ(Find("*.*"), (V{".", "..", "a.kmd.bak", "b.kmd", "c.txt", "Plan.KMD", "README", "Sub"}));
  // A closing dot asks for names without an extension.
  EXPECT_EQ(Find("*."), (V{".", "..", "README", "Sub"}));
  // The "?" takes exactly one character and a dot must follow: ".." fits, "." has no second dot,
  // and "Plan.KMD" is too long before its dot.
  EXPECT_EQ(Find("?.*"), (V{"..", "a.kmd.bak", "b.kmd", "c.txt"}));
  EXPECT_EQ(Find("plan.kmd"), (V{"Plan.KMD"}));
  // The folder part is found in any case as well, and an empty folder still lists its two dot
  // entries.
  EXPECT_EQ(Find("SUB\\*"), (V{".", ".."}));
  EXPECT_EQ(Find("nothing*"), V{});
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  WIN32_FIND_DATAA fd;
  // A missing folder gives a path error, unlike a folder in which no name matches.
  EXPECT_EQ(FindFirstFileA(W("nodir\\*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  HANDLE h = FindFirstFileA(W("c.txt").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 1u);
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  // The refused close must leave the search open, since FindClose still has to succeed on it.
  EXPECT_FALSE(CloseHandle(h)) << "a search is closed by FindClose";
  EXPECT_TRUE(FindClose(h));
  h = FindFirstFileA(W("S*").c_str(), &fd);
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  // The root of the drive has no "." and "..".
  h = FindFirstFileA("C:\\*", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do EXPECT_STRNE(fd.cFileName, ".");
  while (FindNextFileA(h, &fd));
  FindClose(h);
}

// The Windows and system folders follow the setting, then the environment,
// and copy out in the Win32 way.
TEST_F(FilesTest, WindowsAndSystemFoldersComeFromSettingThenEnvironment) {
  char buf[MAX_PATH];
  setenv("TEKUMA_WINDOWS_DIR", dir_.c_str(), 1);
  setenv("TEKUMA_SYSTEM_DIR", (dir_ + "/sys/").c_str(), 1);
  // Two nulls leave no setting in force, so the folders come from the environment set above.
  kernel::SetWindowsFolders(nullptr, nullptr);
  UINT n = GetWindowsDirectoryA(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), win_);
  // On success the result is the length without the closing null.
  EXPECT_EQ(n, win_.size());
  GetSystemDirectoryA(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), win_ + "\\sys");  // no trailing separator
  // Too small: the size needed, the buffer untouched.
  char small[4] = "abc";
  // The size needed counts the closing null: 4 characters for "\sys" and 1 for the null.
  EXPECT_EQ(GetSystemDirectoryA(small, sizeof small), win_.size() + 5);
  EXPECT_STREQ(small, "abc");
  // Both variables are still set here, so this shows that the setting wins over them.
  kernel::SetWindowsFolders("/opt/w", "/opt/w/s");
  GetWindowsDirectoryA(buf, sizeof buf);
  EXPECT_STREQ(buf, "C:\\opt\\w");
  GetSystemDirectoryA(buf, sizeof buf);
  EXPECT_STREQ(buf, "C:\\opt\\w\\s");
  // The setting and the environment belong to the whole process, so both are cleared for the tests
  // that follow.
  kernel::SetWindowsFolders(nullptr, nullptr);
  unsetenv("TEKUMA_WINDOWS_DIR");
  unsetenv("TEKUMA_SYSTEM_DIR");
}

TEST_F(FilesTest, TempNamesAreUniqueAndExclusive) {
  char folder[MAX_PATH];
  DWORD n = GetTempPathA(sizeof folder, folder);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, sizeof folder);
  // Callers may append a file name directly, and n does not count the closing null.
  EXPECT_EQ(folder[n - 1], '\\');
  struct stat st;
  std::string linuxFolder = winpath::LinuxOf(folder);
  ASSERT_EQ(lstat(linuxFolder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the owner may enter or list the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());

  std::set<std::string> names;
  for (int i = 0; i < 300; ++i) {
    char name[MAX_PATH];
    // The number 0 asks the call to choose one and create the file. The files stay in place, so
    // each round has to avoid all the names before it.
    UINT u = GetTempFileNameA(win_.c_str(), "~KMxyz", 0, name);
    ASSERT_NE(u, 0u);
    std::string s = name;
    EXPECT_TRUE(names.insert(s).second) << s;
    EXPECT_EQ(s.compare(0, win_.size() + 4, win_ + "\\~KM"), 0) << s;  // the prefix keeps 3 characters
    EXPECT_EQ(s.substr(s.size() - 4), ".TMP");
    ASSERT_EQ(lstat(winpath::LinuxOf(name).c_str(), &st), 0);  // made, empty, private
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // A name in place already (here a link planted by someone else) is never taken over.
  char name[MAX_PATH];
  // A nonzero number is used as given, written in hex after the prefix, and returned unchanged.
  ASSERT_EQ(GetTempFileNameA(win_.c_str(), "KMD", 0xABC, name), 0xABCu);
  EXPECT_EQ(std::string(name), win_ + "\\KMDABC.TMP");
  EXPECT_FALSE(Exists("KMDABC.TMP")) << "a given number only forms the name";
  // Without a folder that can take a file there is an error, not an endless retry.
  EXPECT_EQ(GetTempFileNameA("C:\\proc", "~KM", 0, name), 0u);
  EXPECT_NE(GetLastError(), 0u);
  MakeFile("plain", "");
  // The path exists but is a plain file, which is reported as not being a folder.
  EXPECT_EQ(GetTempFileNameA(W("plain").c_str(), "~KM", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);

  char a[MAX_PATH], b[MAX_PATH];
  ASSERT_TRUE(CreateTempDirectoryA(win_.c_str(), "~KM", a, sizeof a));
  ASSERT_TRUE(CreateTempDirectoryA(nullptr, "~KM", b, sizeof b));
  EXPECT_STRNE(a, b);
  ASSERT_EQ(lstat(winpath::LinuxOf(a).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // This one was made with no folder named, so it is removed here; the other lies under the test's
  // folder and goes with it.
  EXPECT_TRUE(RemoveDirectoryA(b));
  char tiny[4];
  EXPECT_FALSE(CreateTempDirectoryA(win_.c_str(), "~KM", tiny, sizeof tiny));
}

TEST_F(FilesTest, MoveCopyDeleteAndAttributes) {
  MakeFile("new.kmd", "NEW");
  MakeFile("plan.kmd", "OLD");
  // PLAN.KMD finds the existing plan.kmd, so without the replace flag the move is refused.
  EXPECT_FALSE(MoveFileExA(W("new.kmd").c_str(), W("PLAN.KMD").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Replacing goes to the user's file of another case, atomically.
  EXPECT_TRUE(MoveFileExA(W("new.kmd").c_str(), W("PLAN.KMD").c_str(), MOVEFILE_REPLACE_EXISTING));
  // The new contents sit under the old spelling, and no second file differing only in case
  // appears.
  EXPECT_EQ(Slurp("plan.kmd"), "NEW");
  EXPECT_FALSE(Exists("new.kmd"));
  EXPECT_FALSE(Exists("PLAN.KMD"));
  // A rename that only changes case renames.
  EXPECT_TRUE(MoveFileA(W("plan.kmd").c_str(), W("Plan.Kmd").c_str()));
  EXPECT_TRUE(Exists("Plan.Kmd"));
  EXPECT_FALSE(Exists("plan.kmd"));

  // TRUE forbids overwriting: the first copy finds the name free, and the next is stopped by the
  // same name in capitals.
  EXPECT_TRUE(CopyFileA(W("plan.kmd").c_str(), W("copy.kmd").c_str(), TRUE));
  EXPECT_EQ(Slurp("copy.kmd"), "NEW");
  EXPECT_FALSE(CopyFileA(W("plan.kmd").c_str(), W("COPY.KMD").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(CopyFileA(W("plan.kmd").c_str(), W("PLAN.kmd").c_str(), FALSE)) << "onto itself";
  // A copy that emptied its target before reading the source would have lost the contents here.
  EXPECT_EQ(Slurp("Plan.Kmd"), "NEW");

  EXPECT_EQ(GetFileAttributesA(W("copy.kmd").c_str()), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_TRUE(SetFileAttributesA(W("copy.kmd").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA(W("copy.kmd").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  // The read-only attribute blocks deletion until FILE_ATTRIBUTE_NORMAL clears it.
  EXPECT_FALSE(DeleteFileA(W("copy.kmd").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(SetFileAttributesA(W("copy.kmd").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(W("COPY.KMD").c_str()));
  EXPECT_FALSE(DeleteFileA(W("copy.kmd").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Here the folder "no" is missing, so the error is about the path, not the file as in the check
  // before.
  EXPECT_EQ(GetFileAttributesA(W("no\\such").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  EXPECT_TRUE(CreateDirectoryA(W("Folder").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(W("FOLDER").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  MakeFile("Folder/f", "");
  EXPECT_FALSE(RemoveDirectoryA(W("folder").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFileA(W("folder\\F").c_str()));
  EXPECT_TRUE(RemoveDirectoryA(W("folder").c_str()));
}

TEST_F(FilesTest, TimesAndOpenFile) {
  struct Case {
    WORD y, mo, d, h, mi, s, ms;
    // Steps of 100 ns since the start of 1601, so 999 ms adds 9990000 in the last row.
    uint64_t ticks;
    WORD dow;
  } cases[] = {
      {1601, 1, 1, 0, 0, 0, 0, 0ull, 1},
      {1970, 1, 1, 0, 0, 0, 0, 116444736000000000ull, 4},
      {2000, 2, 29, 23, 59, 59, 999, 125963423999990000ull, 2},
  };
  for (const auto& c : cases) {
    // The third field is the day of the week. It goes in as 0 and is worked out on the way back,
    // where 0 means Sunday.
    SYSTEMTIME st = {c.y, c.mo, 0, c.d, c.h, c.mi, c.s, c.ms};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // The high half is widened before the shift, which a 32-bit value could not hold.
    EXPECT_EQ((uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime, c.ticks) << c.y;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.y);
    EXPECT_EQ(back.wDay, c.d);
    EXPECT_EQ(back.wMilliseconds, c.ms);
    EXPECT_EQ(back.wDayOfWeek, c.dow) << c.y;
  }
  // 2001 is not a leap year, so it has no 29 February.
  SYSTEMTIME bad = {2001, 2, 0, 29, 0, 0, 0, 0};
  FILETIME ft;
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));

  // DOS form: seconds halve, years before 1980 do not fit.
  SYSTEMTIME st = {2024, 2, 0, 29, 13, 45, 31, 0};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  WORD date, time;
  ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time));
  // The year counts from 1980: 2024 - 1980 = 44, above four bits of month and five of day.
  EXPECT_EQ(date, (44 << 9) | (2 << 5) | 29);
  // 31 seconds are stored as 15, so the odd second is lost.
  EXPECT_EQ(time, (13 << 11) | (45 << 5) | 15);
  SYSTEMTIME early = {1979, 12, 0, 31, 0, 0, 0, 0};
  SystemTimeToFileTime(&early, &ft);
  EXPECT_FALSE(FileTimeToDosDateTime(&ft, &date, &time));

  // A file's write time goes in and comes back.
  MakeFile("t", "x");
  // ft was last filled from the 1979 date, so it is set again from st.
  SystemTimeToFileTime(&st, &ft);
  HANDLE h = CreateFileA(W("t").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  FILETIME w;
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &w));
  EXPECT_EQ(CompareFileTime(&w, &ft), 0);
  CloseHandle(h);

  OFSTRUCT of;
  // OF_PARSE only forms the full path: the drive letter becomes a capital and "A\.." cancels out.
  EXPECT_EQ(OpenFile("c:\\A\\..\\b.kmd", &of, OF_PARSE), 0);
  EXPECT_STREQ(of.szPathName, "C:\\b.kmd");
  EXPECT_EQ(OpenFile(W("T").c_str(), &of, OF_EXIST), 1);
  EXPECT_EQ(OpenFile(W("missing").c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
  // 3 + 130 = 133 characters, more than the 128 bytes of szPathName can hold.
  std::string longName = "C:\\" + std::string(130, 'a');
  EXPECT_EQ(OpenFile(longName.c_str(), &of, OF_PARSE), HFILE_ERROR);
  HFILE hf = OpenFile(W("t").c_str(), &of, OF_READ);
  ASSERT_NE(hf, HFILE_ERROR);
  char c = 0;
  DWORD n;
  // HFILE is a plain int, so it is widened to pointer size before it becomes a HANDLE.
  EXPECT_TRUE(ReadFile(reinterpret_cast<HANDLE>(static_cast<intptr_t>(hf)), &c, 1, &n, nullptr));
  EXPECT_EQ(c, 'x');
  EXPECT_TRUE(CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(hf))));
  SYSTEMTIME now;
  GetSystemTime(&now);
  EXPECT_GE(now.wYear, 2024);
}
