// The file output: a project with its companions and external files into a
// new folder, the refusals before anything is written, a split set across
// fake removable disks written and read back byte for byte, the volume
// file's text, the overwrite question and the merge of a part's styles
// into "Parts.Set".
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/api/styles.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/io/filedialog.h"
#include "core/io/lists/filehelpers.h"
#include "core/io/output/fileoutput.h"
#include "core/api/state.h"
#include "core/classlib/printer.h"
#include "core/shell/globals.h"
#include "platform/user/commdlg.h"
#include "platform/user/folderdlg.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

// A missing file reads as an empty string. The split tests use this when they join a file from all
// disks, as a disk without a piece of it adds nothing.
std::string Read(const std::string& linux) {
  std::ifstream f(linux, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
// Replaces what the file held. The stream closes on return, so the bytes are there before the code
// under test opens the file.
void Write(const std::string& linux, const std::string& bytes) {
  std::ofstream f(linux, std::ios::binary);
  f << bytes;
}
// The names in a folder, sorted; with hidden, also those of the files
// being written.
std::vector<std::string> Names(const std::string& folder, bool hidden = false) {
  // A folder that does not exist gives an empty list, just like an empty folder.
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..") && (hidden || e->d_name[0] != '.'))
        out.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order. Sorting by byte puts capitals first, which is why expected lists
  // have "B.JPG" before "plan.BMP" and "plan.BMP" before "plan.kmd".
  std::sort(out.begin(), out.end());
  return out;
}
std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  // The shifted term changes the pattern every 512 bytes: with seed 1, byte 0 is 7 and byte 512 is
  // 8. Without it the content would repeat every 256 bytes and a lost or swapped block could go
  // unseen; with it the repeat comes after 131072 bytes.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return s;
}
// Splits at CR LF only. Empty lines in the middle are kept, a final line end adds no extra entry,
// and a last line without one still counts: "a\r\n" gives one line, "a\r\n\r\nb" gives three.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}
// Looks in the text and the caption of everything shown, so it answers for message boxes by their
// wording and for dialogs by their name. script::Reset starts the record afresh, which the
// negative checks after it depend on.
bool WasShown(const std::string& part) {
  for (const script::Shown& s : script::History())
    if (s.text.find(part) != std::string::npos || s.caption.find(part) != std::string::npos) return true;
  return false;
}

// One removable drive: a folder whose contents are the disk in it, of a
// fixed capacity; a disk change moves them away and brings the next disk.
struct FakeDrive {
  std::string folder;  // Linux
  // In bytes, 2847 blocks of 512. The file sizes in the split tests are chosen against this
  // number, so changing it changes how many disks they need.
  unsigned long long capacity = 1457664;
  // In the order they were filled; disk k of the set is entry k - 1.
  std::vector<std::string> disks;  // Linux folders holding each disk's files
};
// FakeFreeSpace is installed as a plain function and cannot carry a fixture pointer, so the
// running test's drive is reached through this. It must be null once that fixture is gone.
FakeDrive* g_drive = nullptr;

int FakeFreeSpace(const char* path, uint32_t*, uint32_t* bps, uint32_t* freeBytes) {
  const std::string l = winpath::LinuxOf(path);
  // Only paths under the drive folder are limited. Everywhere else reports the largest 32-bit
  // figure, so outputs to ordinary folders never ask for a disk.
  if (!g_drive || l.compare(0, g_drive->folder.size(), g_drive->folder) != 0) {
    *freeBytes = 0xFFFFFFFFu;
    return 1;
  }
  unsigned long long used = 0;
  // Hidden names are included because a file still being written takes up room as well.
  for (const std::string& n : Names(g_drive->folder, true)) {
    struct stat st {};
    // Folders do not count, so the "plan.KMV" folder of the volume file test leaves the whole
    // capacity free.
    if (stat((g_drive->folder + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      used += static_cast<unsigned long long>(st.st_size);
  }
  *bps = 512;
  *freeBytes = used >= g_drive->capacity ? 0 : static_cast<uint32_t>(g_drive->capacity - used);
  return 1;
}

// Gives each test its own temporary tree: "src" for the project, "ext" for external files and
// "drive" as the removable disk. Dialogs and message boxes are answered by scripts registered
// before the call that opens them.
class FileOutput : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A fatal failure in the base only returns from the base's SetUp, so it has to be checked here
    // before going on.
    if (HasFatalFailure()) return;
    // mkdtemp writes the final name into its argument, so this must be a modifiable array.
    char tmpl[] = "/tmp/tekuma-fileout-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::system(("mkdir -p '" + dir_ + "/src' '" + dir_ + "/ext' '" + dir_ + "/drive'").c_str());
    script::Reset();
    FILE_SetDiskFreeSpaceSource(FakeFreeSpace);
    drive_.folder = dir_ + "/drive";
    g_drive = &drive_;
  }
  void TearDown() override {
    // Detached before the fixture and its drive_ are destroyed; the base is torn down last, in
    // reverse of SetUp.
    g_drive = nullptr;
    FILE_SetDiskFreeSpaceSource(nullptr);
    std::system(("rm -rf '" + dir_ + "'").c_str());
    ViewTest::TearDown();
  }
  std::string Win(const std::string& linux) { return winpath::ToWindows(linux); }

  // A saved project "plan.kmd" with its ".SET" (the save's) and a ".BMP".
  std::string SaveProject(const std::string& folder, const char* name = "plan") {
    // Gives the project something to save.
    AddLine(0, 0, 5000, 3000);
    const std::string kmd = Win(folder + "/" + name + ".kmd");
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(QPR_SaveProject(kmd.c_str()), 0);
    Write(folder + "/" + name + ".BMP", Bytes(3000, 1));
    return kmd;
  }

  // Runs the output of source into folder (a Windows text) by the dialog.
  int Output(const std::string& source, const std::string& folder) {
    FileDialogs.SetFileName(source.c_str());
    const char* slash = std::strrchr(source.c_str(), '\\');
    // Joins the folder and the source's last part with its backslash: "X:\o" and "X:\src\plan.kmd"
    // give "X:\o\plan.kmd".
    std::snprintf(OutputFolderBuffer.Ptr(), OutputFolderBuffer.Size(), "%s%s", folder.c_str(), slash ? slash : "");
    // The folder is captured by value, so the script does not depend on this call's arguments if
    // the dialog is never shown.
    script::OnDialog("FILEMOVE_MSG", [folder](HWND h) {
      SetDlgItemTextA(h, 102, folder.c_str());
      script::PressButton(h, 11);
    });
    // The tests expect 0 for a finished output and 2 for one that was stopped.
    return FILE_RunOutputDialog(nullptr);
  }

  // Disk changes on the fake drive: a full disk is taken out (its files
  // kept as disk n), an input disk k put in.
  void ScriptDiskChanges() {
    // One registration answers every change: the final false keeps the handler in place, so a set
    // of three disks runs it twice.
    script::OnMessageBox(
        "ディスクがいっぱいになりました",
        [this](const std::string&, const std::string&, UINT) {
          const std::string to = dir_ + "/disk" + std::to_string(drive_.disks.size() + 1);
          // Moving the files empties the drive, and the next free space query sees a fresh disk.
          // The shell's * passes over names that start with a dot, so a file still being written
          // stays in the drive.
          std::system(("mkdir -p '" + to + "' && mv '" + drive_.folder + "'/* '" + to + "'/").c_str());
          drive_.disks.push_back(to);
          return IDOK;
        },
        false);
  }
  // The last disk never fills up, so no message takes it out. Call this after the output and
  // before counting or reading the disks.
  void TakeLastDisk() {
    const std::string to = dir_ + "/disk" + std::to_string(drive_.disks.size() + 1);
    std::system(("mkdir -p '" + to + "' && mv '" + drive_.folder + "'/* '" + to + "'/").c_str());
    drive_.disks.push_back(to);
  }
  // k counts from 1. The disk is copied and not moved, so the same one can be put in again, as the
  // wrong-disk step of the split test does.
  void PutDisk(size_t k) {
    std::system(
        ("rm -rf '" + drive_.folder + "'/* && cp '" + drive_.disks[k - 1] + "'/* '" + drive_.folder + "'/").c_str());
  }

  std::string dir_;
  FakeDrive drive_;
};

TEST_F(FileOutput, AProjectGoesWithItsCompanionsAndExternalsIntoANewFolder) {
  const std::string src = dir_ + "/src";
  const std::string kmd = SaveProject(src);
  Write(dir_ + "/ext/a.txt", "alpha");
  Write(dir_ + "/ext/b.jpg", Bytes(5000, 2));
  // c.txt was recorded elsewhere and moved beside the path file since.
  Write(src + "/c.txt", "gamma");
  const std::string pth = "1:TEXT[" + Win(dir_ + "/ext/a.txt") + "]\r\n" + "2:JPEG[" + Win(dir_ + "/ext/b.jpg") +
                          "]\r\n" + "no bracket here\r\n" + "3:TEXT[" + Win(dir_ + "/ext/A.TXT") + "]\r\n" + "4:TEXT[" +
                          Win(dir_ + "/gone/c.txt") + "]\r\n";
  Write(src + "/plan.PTH", pth);
  // Several levels are missing at once, so one confirmation has to create the whole chain.
  const std::string out = Win(dir_ + "/out/new/deeper");
  script::OnMessageBox("出力先フォルダが存在しません", IDOK);
  EXPECT_EQ(Output(kmd, out), 0);
  EXPECT_TRUE(WasShown("を作成しますか"));
  const std::string o = dir_ + "/out/new/deeper";
  const std::vector<std::string> want = {"A.TXT", "B.JPG", "C.TXT", "plan.BMP", "plan.PTH", "plan.SET", "plan.kmd"};
  EXPECT_EQ(Names(o), want);
  // Comparing inside EXPECT_TRUE keeps a failure report to the file name instead of printing the
  // binary contents.
  for (const char* f : {"plan.kmd", "plan.SET", "plan.BMP"}) EXPECT_TRUE(Read(o + "/" + f) == Read(src + "/" + f)) << f;
  EXPECT_TRUE(Read(o + "/B.JPG") == Read(dir_ + "/ext/b.jpg"));
  EXPECT_EQ(Read(o + "/C.TXT"), "gamma");
  // The path file names the new folder; the line without "[" is gone.
  std::string folder = Win(o) + "\\";
  // The rewritten path file records the folder in capitals. The cast to unsigned char is needed
  // because toupper is undefined for negative values, which bytes above 0x7F can be.
  for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::string> lines = Lines(Read(o + "/plan.PTH"));
  // Five lines went in and four come out, so the entry numbered 4 is now at index 3.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "1:TEXT[" + folder + "A.TXT]");
  EXPECT_EQ(lines[1], "2:JPEG[" + folder + "B.JPG]");
  EXPECT_EQ(lines[3], "4:TEXT[" + folder + "C.TXT]");
  // No volume file on a single disk; the source is whole.
  EXPECT_EQ(Read(src + "/plan.PTH"), pth);
}

TEST_F(FileOutput, RefusalsWriteNothing) {
  const std::string src = dir_ + "/src";
  const std::string kmd = SaveProject(src);
  const std::string before = Read(src + "/plan.kmd");
  // A second name for the source folder: comparing the path texts would not show that both are the
  // same.
  symlink(src.c_str(), (dir_ + "/alias").c_str());
  std::string upper = Win(src);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    std::string source, folder, message;
  } const cases[] = {
      {"same folder in other case", kmd, upper, "同一ディレクトリへの出力です。"},
      {"same folder by a link", kmd, Win(dir_ + "/alias"), "同一ディレクトリへの出力です。"},
      {"no folder", kmd, "", "出力先フォルダ名が指定されていません。"},
      {"missing source", Win(src + "/none.kmd"), Win(dir_ + "/o2"), "入力先ファイル none.kmd がオープンできません。"},
  };
  // The folder is made beforehand, so the check that it is empty applies to a destination that
  // could have been written.
  std::system(("mkdir -p '" + dir_ + "/o2'").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two cases expect the same message, so the record of the earlier one must be gone.
    script::Reset();
    // A refusal before the copy leaves the dialog open: Cancel closes it.
    script::OnDialog("FILEMOVE_MSG", [&](HWND h) {
      SetDlgItemTextA(h, 102, c.folder.c_str());
      script::PressButton(h, 11);
      // Pressing 11 may already have closed the dialog; Cancel is pressed only while its window
      // still exists.
      if (IsWindow(h)) script::PressButton(h, 21);
    });
    // Runs the dialog directly instead of through Output, whose script has no Cancel and would
    // leave a refusing dialog open.
    FileDialogs.SetFileName(c.source.c_str());
    const int result = FILE_RunOutputDialog(nullptr);
    EXPECT_NE(result, 0);
    EXPECT_TRUE(WasShown(c.message));
    EXPECT_EQ(Read(src + "/plan.kmd"), before);
    EXPECT_TRUE(Names(dir_ + "/o2").empty());
  }
}

TEST_F(FileOutput, ASplitSetIsWrittenAcrossDisksAndReadBack) {
  const std::string src = dir_ + "/src";
  const std::string kmd = SaveProject(src);
  // 3145728 bytes against 1457664 a disk: two disks hold 2915328, so at least 230400 bytes go on
  // to a third, and three are enough for the whole set.
  Write(src + "/plan.BMP", Bytes(3 * 1024 * 1024, 3));
  ScriptDiskChanges();
  EXPECT_EQ(Output(kmd, Win(drive_.folder)), 0);
  TakeLastDisk();
  // Fatal, because the lines below index three disks.
  ASSERT_EQ(drive_.disks.size(), 3u);
  std::vector<std::vector<std::string>> kmv;
  for (const std::string& d : drive_.disks) kmv.push_back(Lines(Read(d + "/plan.KMV")));
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(kmv[k].size(), 7u);
    EXPECT_EQ(kmv[k][0], kmv[0][0]);
    EXPECT_EQ(kmv[k][5], kmv[0][5]);
    EXPECT_EQ(kmv[k][1], kmv[0][1]);
  }
  EXPECT_EQ(kmv[0][0], "plan.kmd");
  // The last line is the disk's number, with 0 in place of 3 on the final disk: that is how the
  // reader knows no further disk follows.
  EXPECT_EQ(kmv[0][6], "1");
  EXPECT_EQ(kmv[1][6], "2");
  EXPECT_EQ(kmv[2][6], "0");
  EXPECT_EQ(kmv[0][4], "PLAN.BMP");
  EXPECT_EQ(kmv[0][2], "\t");  // no comment
  // Read back from disk 1; disk 1 offered again for disk 2 is refused.
  PutDisk(1);
  script::Reset();
  int asked = 0;
  script::OnMessageBox(
      "枚目の入力ディスクをセットして下さい",
      [&](const std::string& text, const std::string&, UINT) {
        ++asked;
        // The first request for disk 2 gets disk 1 and is refused, the second gets disk 2, and
        // then disk 3 is asked for: three questions in all.
        if (text.find("2 枚目") != std::string::npos) PutDisk(asked == 1 ? 1 : 2);
        if (text.find("3 枚目") != std::string::npos) PutDisk(3);
        return IDYES;
      },
      false);
  std::system(("mkdir -p '" + dir_ + "/back'").c_str());
  EXPECT_EQ(Output(Win(drive_.folder + "/plan.kmd"), Win(dir_ + "/back")), 0);
  EXPECT_TRUE(WasShown("フロッピーが違います。"));
  EXPECT_EQ(asked, 3);
  for (const char* f : {"plan.kmd", "plan.SET", "plan.BMP"}) {
    const std::string back = Read(dir_ + "/back/" + f), source = Read(src + "/" + f);
    // The sizes are compared first because their report shows how much is missing; the contents
    // check then covers the bytes.
    EXPECT_EQ(back.size(), source.size()) << f;
    EXPECT_TRUE(back == source) << f;
  }
}

// Externals are put in place together; a disk that fills among them takes
// every external finished before it, so that each one, joined from the
// disks in order, is whole and nothing temporary is left on any disk.
TEST_F(FileOutput, ExternalsSplitAcrossDisksArriveWhole) {
  const std::string src = dir_ + "/src";
  const std::string kmd = SaveProject(src);
  std::string pth;
  std::vector<std::string> sources;
  // 24 files of 153600 bytes make 3686400, more than the 2915328 two disks hold. Nine fit whole on
  // one disk and a tenth does not, so the disk fills in the middle of the externals.
  for (int i = 0; i < 24; ++i) {
    const std::string e = dir_ + "/ext/e" + std::to_string(i) + ".dat";
    // A different seed for each file makes pieces joined from the wrong external show up.
    Write(e, Bytes(150 * 1024, static_cast<unsigned>(10 + i)));
    pth += std::to_string(i + 1) + ":TEXT[" + Win(e) + "]\r\n";
    sources.push_back(e);
  }
  Write(src + "/plan.PTH", pth);
  ScriptDiskChanges();
  EXPECT_EQ(Output(kmd, Win(drive_.folder)), 0);
  TakeLastDisk();
  ASSERT_GE(drive_.disks.size(), 3u);
  for (const std::string& d : drive_.disks)
    for (const std::string& n : Names(d, true)) EXPECT_NE(n[0], '.') << d << "/" << n;
  for (size_t i = 0; i < sources.size(); ++i) {
    std::string joined;
    // Joined in disk order. A file that was not split comes from one disk alone, and the others
    // add nothing.
    for (const std::string& d : drive_.disks) joined += Read(d + "/E" + std::to_string(i) + ".DAT");
    EXPECT_TRUE(joined == Read(sources[i])) << i;
  }
}

TEST_F(FileOutput, AnUnwritableVolumeFileStopsTheOutput) {
  const std::string src = dir_ + "/src";
  const std::string kmd = SaveProject(src);
  // 2097152 bytes do not fit on one disk, so the output needs a second disk and therefore a volume
  // file.
  Write(src + "/plan.BMP", Bytes(2 * 1024 * 1024, 4));
  // A folder where the volume file would go: it cannot be created.
  std::system(("mkdir -p '" + drive_.folder + "/plan.KMV'").c_str());
  ScriptDiskChanges();
  // The output must end with 2 before it asks for another disk, since a disk without its volume
  // file could not be matched on reading back.
  EXPECT_EQ(Output(kmd, Win(drive_.folder)), 2);
  EXPECT_TRUE(WasShown("ボリューム情報ファイル"));
  EXPECT_FALSE(WasShown("ディスクがいっぱいになりました"));
  // What the first disk got was removed again.
  EXPECT_EQ(Names(drive_.folder), std::vector<std::string>{"plan.KMV"});
}

TEST_F(FileOutput, TheOverwriteQuestion) {
  const std::string src = dir_ + "/src";
  const std::string kmd = SaveProject(src);
  const std::string o = dir_ + "/o";
  std::system(("mkdir -p '" + o + "'").c_str());
  // Three bytes each, which the question's size text must show; all three files exist, so each
  // could raise a question.
  for (const char* f : {"plan.kmd", "plan.SET", "plan.BMP"}) Write(o + "/" + f, "old");
  // "すべてを上書き" once: no more questions.
  int asked = 0;
  script::OnDialog(
      "FILEMOVE_MBOX",
      [&](HWND h) {
        ++asked;
        char size[80] = {};
        GetDlgItemTextA(h, 102, size, sizeof size);
        // rfind from position 0 matches only at the start, so the date after the size may be
        // anything.
        EXPECT_EQ(std::string(size).rfind("3 バイト ", 0), 0u) << size;
        script::PressButton(h, 21);
      },
      false);
  EXPECT_EQ(Output(kmd, Win(o)), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Read(o + "/plan.BMP") == Read(src + "/plan.BMP"));
  // "いいえ" ends the output: the old files stay.
  script::Reset();
  // Only these two are put back to "old"; the ".BMP" already has the source's content from the
  // first run.
  Write(o + "/plan.kmd", "old");
  Write(o + "/plan.SET", "old");
  script::OnDialog("FILEMOVE_MBOX", 2);
  EXPECT_EQ(Output(kmd, Win(o)), 2);
  EXPECT_EQ(Read(o + "/plan.kmd"), "old");
  EXPECT_EQ(Read(o + "/plan.SET"), "old");
}

TEST(FileOutputTexts, ShortNamesSizesAndVolumeLines) {
  // 41 bytes of name and extension: "...\" and 36 bytes of the name.
  const std::string name41 = std::string(37, 'a') + ".KMD";
  // The limit is 40 bytes. 37 + 4 = 41 is shortened to 4 + 36 = 40 and loses its extension, while
  // 36 + 4 = 40 in the next check comes back whole.
  EXPECT_EQ(FILE_ShortFileName(("C:\\x\\" + name41).c_str()), "...\\" + std::string(36, 'a'));
  EXPECT_EQ(FILE_ShortFileName(("C:\\x\\" + std::string(36, 'a') + ".KMD").c_str()), std::string(36, 'a') + ".KMD");
  // A double-byte character across byte 36 is not cut in half.
  const std::string kana = std::string(35, 'a') + "図面" + ".KMD";
  // Byte 36 would be the first half of a character, so the cut moves back to 35.
  EXPECT_EQ(FILE_ShortFileName(("C:\\x\\" + kana).c_str()), "...\\" + std::string(35, 'a'));
  char tmpl[] = "/tmp/tekuma-fileout-txt-XXXXXX";
  const std::string d = mkdtemp(tmpl);
  Write(d + "/f", "12345");
  std::tm t{};
  // Years count from 1900 and months from 0, so this is 4 March 2001. The -1 leaves daylight
  // saving to mktime, so the time reads back the same in any zone.
  t.tm_year = 101, t.tm_mon = 2, t.tm_mday = 4, t.tm_hour = 5, t.tm_min = 6, t.tm_sec = 7, t.tm_isdst = -1;
  utimbuf times{std::mktime(&t), std::mktime(&t)};
  utime((d + "/f").c_str(), &times);
  EXPECT_EQ(FILE_SizeDateText(winpath::ToWindows(d + "/f").c_str()), "5 バイト 01/03/04 05:06:07");
  EXPECT_EQ(FILE_SizeDateText(winpath::ToWindows(d + "/none").c_str()), "");
  // Volume lines: a part has "none" in lines 2-4, an empty comment is a tab.
  CAD_ProjectInfo info{};
  std::strcpy(info.Name, "計画");
  std::strcpy(info.Date, "2026/12/30");
  // The project name and date are filled in, yet a part must not show them.
  EXPECT_EQ(FILE_VolumeText("p.KMP", info, "P.SET", "s", 2), "p.KMP\r\nnone\r\nnone\r\nnone\r\nP.SET\r\ns\r\n2\r\n");
  // The arguments appear in the order file, project data, file at the disk change, its stamp and
  // disk number; the project data takes three lines: name, comment and date.
  const std::string kmd = FILE_VolumeText("plan.kmd2", info, "PLAN.BMP", "2026/12/30 01:02:03", 0);
  EXPECT_EQ(kmd, "plan.kmd2\r\n計画\r\n\t\r\n2026/12/30\r\nPLAN.BMP\r\n2026/12/30 01:02:03\r\n0\r\n");
  // Read back through any line-end style, the tab an empty comment.
  struct Style {
    const char* name;
    const char* end;
  } const styles[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
  for (const Style& s : styles) {
    SCOPED_TRACE(s.name);
    std::string text = kmd;
    // Steps past the replacement. For CR LF the text does not change, and searching from the same
    // place would find the same line end for ever.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += std::strlen(s.end))
      text.replace(at, 2, s.end);
    Write(d + "/v.KMV", text);
    FILE_VolumeFilePath = winpath::ToWindows(d + "/v.KMV");
    // A value the text does not contain, so finding 0 afterwards proves the number was set by the
    // reading.
    FILE_VolumeNumber = -1;
    ASSERT_EQ(FILE_ReadVolumeProjectInfo(), 1);
    EXPECT_STREQ(FILE_VolumeProjectInfo.Name, "計画");
    EXPECT_STREQ(FILE_VolumeProjectInfo.Comment, "");
    EXPECT_STREQ(FILE_VolumeProjectInfo.Date, "2026/12/30");
    EXPECT_EQ(FILE_VolumeNumber, 0);
  }
  // An empty line reads as a blank, so line 5 stays line 5; four lines give 0.
  EXPECT_EQ(FILE_SplitVolumeText("a\r\n\r\nc\r\n"), (std::vector<std::string>{"a", " ", "c"}));
  Write(d + "/v.KMV", "a\nb\nc\nd\n");
  // A file that ends before the number line still reads, and sets the number to 0.
  FILE_VolumeNumber = -1;
  EXPECT_EQ(FILE_ReadVolumeProjectInfo(), 1);
  EXPECT_EQ(FILE_VolumeNumber, 0);
  FILE_VolumeFilePath = winpath::ToWindows(d + "/missing.KMV");
  FILE_VolumeNumber = -1;
  EXPECT_EQ(FILE_ReadVolumeProjectInfo(), 0);
  // A missing file gives 0 and leaves the number as it was, unlike the short file above.
  EXPECT_EQ(FILE_VolumeNumber, -1);
  // These are plain tests without the fixture, so the folder is removed here.
  std::system(("rm -rf '" + d + "'").c_str());
}

TEST(FileOutputTexts, TheVolumeFileCorpusReplays) {
  const std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/io/tests/corpus/kmv";
  // Runs the stored volume files through the fuzz target's own entry, so they stay checked in an
  // ordinary test run.
  EXPECT_EQ(fuzz::CheckCorpus(dir, volumefile_fuzz::FuzzOne, 2000), "");
}

// ----- parts -----

CAD_ColorStruct Color(const char* name, int id, int r, int g, int b) {
  CAD_ColorStruct c{};
  // strncpy fills the rest of the field with zeros but adds no terminator to a name as long as the
  // field, so names passed here must be shorter.
  std::strncpy(c.Name, name, sizeof c.Name);
  c.Id = static_cast<int16_t>(id), c.Red = static_cast<int16_t>(r), c.Green = static_cast<int16_t>(g),
  c.Blue = static_cast<int16_t>(b);
  return c;
}

// Adds control over the style tables, so a test can save one set as "Parts.Set" and then build a
// part whose ids clash with it.
class PartsOutput : public FileOutput {
 protected:
  // Replaces the current project's colours and line styles.
  void SetTables(const std::vector<CAD_ColorStruct>& colors, const std::vector<std::pair<int, int>>& lstyles) {
    while (CLI_CountColor() > 0) {
      CAD_ColorStruct c{};
      // The LONG overload reads by position, while the short one used in the merge test reads by
      // id. Deletion goes by id, so the first entry is read to learn it, until the table is empty.
      CLI_GetColor(static_cast<LONG>(0), &c);
      CLI_DeleteColor(c.Id);
    }
    // Copied for each round because the call takes a modifiable struct and the table passed in is
    // const.
    for (CAD_ColorStruct c : colors) CLI_SetColor(&c, -1);
    while (CLI_CountLStyle() > 0) {
      CAD_LStyleStruct l{};
      CLI_GetLStyle(static_cast<LONG>(0), &l);
      CLI_DeleteLStyle(l.Id);
    }
    for (auto [id, color] : lstyles) {
      CAD_LStyleStruct l{};
      // The name follows from the id, so style 7 is "line7" and cannot match "line1" in the other
      // table.
      std::snprintf(l.Name, sizeof l.Name, "line%d", id);
      l.Id = static_cast<int16_t>(id);
      l.Color = static_cast<char>(color);
      l.Thickness = 0.1;
      CLI_SetLStyle(&l, -1);
    }
  }
  std::string PartsSet() {
    char p[MAX_PATH] = {};
    QPR_PartsSettingPath(p, sizeof p, true);
    return p;
  }
};

TEST_F(PartsOutput, APartWithoutItsOwnSettingsTakesACopyOfPartsSet) {
  const std::string src = dir_ + "/src";
  AddLine(0, 0, 100, 100);
  const std::string kmp = Win(src + "/door.kmp");
  // Saved without a ".SET" beside it, which is the condition this test needs; SaveProject would
  // have written one.
  ASSERT_EQ(Current().SaveProjectFile(kmp.c_str()), 0);
  ASSERT_EQ(Current().SaveSetFile(PartsSet().c_str()), 0);
  std::system(("mkdir -p '" + dir_ + "/o'").c_str());
  EXPECT_EQ(Output(kmp, Win(dir_ + "/o")), 0);
  char read[MAX_PATH] = {};
  QPR_PartsSettingPath(read, sizeof read);
  EXPECT_EQ(Read(dir_ + "/o/door.SET"), Read(winpath::LinuxOf(read)));
}

TEST_F(PartsOutput, APartsOwnStylesMergeIntoPartsSetOnce) {
  const std::string src = dir_ + "/src";
  // "Parts.Set": red 1, green 3; line style 1 in red.
  SetTables({Color("red", 1, 255, 0, 0), Color("green", 3, 0, 255, 0)}, {{1, 1}});
  ASSERT_EQ(Current().SaveSetFile(PartsSet().c_str()), 0);
  // The part: green as 1 (only its id differs), blue as 3 (new: 4); line
  // style 7 in green, which must end up in 3, not chained on to 4.
  SetTables({Color("green", 1, 0, 255, 0), Color("blue", 3, 0, 0, 255)}, {{7, 1}});
  // Goes from the end so that a deletion cannot shift a primitive still to be visited.
  for (LONG i = Current().CountPrim() - 1; i >= 0; --i) Current().DeletePrim(i);
  AddLine(0, 0, 100, 100);
  AddLine(0, 0, 100, -100);
  {
    CAD_FileData& f = Current();
    CAD_PrimRec p{};
    LONG n = 0;
    for (LONG i = 0; i < f.CountPrim(); ++i) {
      if (f.GetPrim(i, &p) != 0 || (p.Flags & PRIM_DELETE)) continue;
      // The first line is green (1) and the second blue (3) by the part's ids. Green must become 3
      // and blue 4; replacing the ids one after the other in place would turn green into 3 and
      // then into 4.
      p.Color = n == 0 ? 1 : 3;
      p.LStyle = 7;
      f.PutPrim(i, &p);
      ++n;
    }
  }
  const std::string kmp = Win(src + "/door.kmp");
  ASSERT_EQ(Current().SaveProjectFile(kmp.c_str()), 0);
  ASSERT_EQ(Current().SaveSetFile(Win(src + "/door.SET").c_str()), 0);
  std::system(("mkdir -p '" + dir_ + "/o'").c_str());
  EXPECT_EQ(Output(kmp, Win(dir_ + "/o")), 0);
  const std::vector<std::string> written = Names(dir_ + "/o");
  // With its styles merged, the part must not bring a settings file of its own.
  EXPECT_EQ(std::find(written.begin(), written.end(), "door.SET"), written.end());
  // Read "Parts.Set" and the copied part back.
  const LONG w = QPR_OpenProjectQuiet(Win(dir_ + "/o/door.kmp").c_str());
  ASSERT_GT(w, 0);
  ASSERT_EQ(QPR_SetCurProject(w), 0);
  // Loads "Parts.Set" over the copied part, so its renumbered primitives are checked against the
  // merged tables.
  CurFile->LoadSetFile(PartsSet().c_str());
  std::map<std::string, int> ids;
  for (LONG i = 0; i < CLI_CountColor(); ++i) {
    CAD_ColorStruct c{};
    CLI_GetColor(i, &c);
    ids[c.Name] = c.Id;
  }
  EXPECT_EQ(ids.size(), 3u);
  // Green was in "Parts.Set" already and keeps its id there; blue takes the id after the largest,
  // 3 + 1 = 4.
  EXPECT_EQ(ids["green"], 3);
  EXPECT_EQ(ids["blue"], 4);
  const int lstyles = CLI_CountLStyle();
  EXPECT_EQ(lstyles, 2);
  CAD_LStyleStruct l{};
  ASSERT_EQ(CLI_GetLStyle(static_cast<short>(2), &l), 0);  // line7 as the next id
  // The style refers to its colour by id, so that reference has to be renumbered together with the
  // colours: 1 became 3.
  EXPECT_EQ(l.Color, 3);
  std::vector<int> colors;
  for (LONG i = 0; i < CurFile->CountPrim(); ++i) {
    CAD_PrimRec p{};
    if (CurFile->GetPrim(i, &p) == 0 && !(p.Flags & PRIM_DELETE)) {
      colors.push_back(p.Color);
      EXPECT_EQ(p.LStyle, 2);
    }
  }
  // In primitive order, the 1 and 3 set above.
  EXPECT_EQ(colors, (std::vector<int>{3, 4}));
  QPR_CloseProjectQuiet(0, w);
  // The same part again adds nothing to "Parts.Set".
  const std::string before = Read(winpath::LinuxOf(PartsSet().c_str()));
  script::Reset();
  script::OnDialog("FILEMOVE_MBOX", 21, false);
  std::system(("rm -rf '" + dir_ + "/o2' && mkdir -p '" + dir_ + "/o2'").c_str());
  EXPECT_EQ(Output(kmp, Win(dir_ + "/o2")), 0);
  EXPECT_EQ(Read(winpath::LinuxOf(PartsSet().c_str())), before);
}

TEST_F(PartsOutput, AStyleWhoseIdAPrimCannotHoldRefusesTheMerge) {
  const std::string src = dir_ + "/src";
  // "Parts.Set" has line style 255 already: a new one would be 256.
  SetTables({Color("red", 1, 255, 0, 0)}, {{255, 1}});
  ASSERT_EQ(Current().SaveSetFile(PartsSet().c_str()), 0);
  const std::string before = Read(winpath::LinuxOf(PartsSet().c_str()));
  // "line3" is unknown to "Parts.Set" and needs a new id. Ids go on from the largest, so 255 leads
  // to 256 even though 3 is free there.
  SetTables({Color("red", 1, 255, 0, 0)}, {{3, 1}});
  AddLine(0, 0, 100, 100);
  const std::string kmp = Win(src + "/door.kmp");
  ASSERT_EQ(Current().SaveProjectFile(kmp.c_str()), 0);
  ASSERT_EQ(Current().SaveSetFile(Win(src + "/door.SET").c_str()), 0);
  std::system(("mkdir -p '" + dir_ + "/o'").c_str());
  EXPECT_EQ(Output(kmp, Win(dir_ + "/o")), 2);
  EXPECT_TRUE(WasShown("部品の設定を統合できません"));
  // The refusal has to come before anything is written: neither the settings nor the destination
  // may change.
  EXPECT_TRUE(Read(winpath::LinuxOf(PartsSet().c_str())) == before);
  EXPECT_TRUE(Names(dir_ + "/o").empty());
}

// ----- the newer shell's dialogs of 107, 108 and 131 -----

class FileMenuDialogs : public FileOutput {
 protected:
  void SetUp() override {
    FileOutput::SetUp();
    // Set after the base has built its state. The variable is global, so TearDown puts it back to
    // 0 for the tests that follow.
    APP_ShellType = 1;
  }
  void TearDown() override {
    APP_ShellType = 0;
    FileOutput::TearDown();
  }
};

TEST_F(FileMenuDialogs, FileOutputChoosesTheFileThenTheFolder) {
  const std::string src = dir_ + "/src";
  const std::string kmd = SaveProject(src);
  std::string ok;
  script::OnFileDialog("ファイル入出力", [&](script::FileRequest& r) {
    r.Select(kmd);
    ok = std::string(256, '\0');
    // Read while the dialog is open and a file is selected, since the button's text belongs to
    // that moment. The 256-byte buffer is then cut to the text's length.
    GetDlgItemTextA(r.dialog, IDOK, &ok[0], 256);
    ok.resize(std::strlen(ok.c_str()));
    r.path = kmd;
    return true;
  });
  const std::string folder = Win(dir_ + "/picked");
  std::system(("mkdir -p '" + dir_ + "/picked'").c_str());
  script::OnDialog(FOLDERDLG_CAPTION, [&](HWND h) {
    SetDlgItemTextA(h, FOLDERDLG_PATH_ID, folder.c_str());
    script::PressButton(h, IDOK);
  });
  // The folder shown is the destination; a new sub-folder typed there.
  const std::string sub = folder + "\\New";
  script::OnDialog("FILEMOVE_MSG", [&](HWND h) {
    char shown[MAX_PATH] = {};
    GetDlgItemTextA(h, 102, shown, sizeof shown);
    // The folder dialog's result arrives with a backslash added.
    EXPECT_EQ(std::string(shown), folder + "\\");
    SetDlgItemTextA(h, 102, sub.c_str());
    script::PressButton(h, 11);
  });
  script::OnMessageBox("を作成しますか", IDOK);
  Menu(107);
  EXPECT_EQ(ok, "実行");
  // Menu hands back no result, so the outcome is read from the global.
  EXPECT_EQ(FILE_OutputResult, 0);
  // The chosen file goes under its upper-cased extension.
  EXPECT_EQ(Names(dir_ + "/picked/New"), (std::vector<std::string>{"plan.BMP", "plan.KMD", "plan.SET"}));
  // The source's own folder is refused before anything runs.
  script::Reset();
  script::OnFileDialog("ファイル入出力", kmd);
  script::OnDialog(FOLDERDLG_CAPTION, [&](HWND h) {
    SetDlgItemTextA(h, FOLDERDLG_PATH_ID, Win(src).c_str());
    script::PressButton(h, IDOK);
  });
  Menu(107);
  EXPECT_TRUE(WasShown("同一ディレクトリへの出力です。"));
  EXPECT_FALSE(WasShown("FILEMOVE_MSG"));
}

TEST_F(FileMenuDialogs, DeleteTakesEveryChosenFileWithItsCompanions) {
  const std::string src = dir_ + "/src";
  SaveProject(src, "one");
  Write(src + "/one.PTH", "");
  // "two" checks which companions go by type: its ".KML" is removed with the ".dxf", but a ".SET"
  // does not belong to a ".dxf" and stays.
  Write(src + "/two.dxf", "0\nEOF\n");
  Write(src + "/two.KML", "x");
  Write(src + "/two.SET", "kept");
  Write(src + "/three.kmd", "x");
  std::string ok;
  script::OnFileDialog("プロジェクトを削除", [&](script::FileRequest& r) {
    EXPECT_TRUE(r.flags & OFN_ALLOWMULTISELECT);
    r.Select(Win(src + "/one.kmd"));
    ok = std::string(256, '\0');
    GetDlgItemTextA(r.dialog, IDOK, &ok[0], 256);
    ok.resize(std::strlen(ok.c_str()));
    // Two chosen: the last of them goes too.
    SetDlgItemTextA(r.dialog, 0x480, "\"one.kmd\" \"two.dxf\"");
    r.path = Win(src + "/one.kmd");
    return true;
  });
  script::OnMessageBox("選択されたプロジェクトを削除してよいですか？", IDYES);
  Menu(108);
  EXPECT_EQ(ok, "削除");
  // What remains is the project that was not chosen and the ".SET" that belongs to no deleted
  // file; "one" is gone with its ".SET", ".BMP" and ".PTH".
  EXPECT_EQ(Names(src), (std::vector<std::string>{"three.kmd", "two.SET"}));
}

TEST_F(FileMenuDialogs, PrintWithoutAPrinterSaysSoAndTheCommandGoesOn) {
  char kept[64] = {};
  std::snprintf(kept, sizeof kept, "%s", Printer.DeviceName());
  // Starts a command, so there is a running one that the print dialog could disturb.
  Menu(311);
  const CAD_DrawComClass* running = CommandState.Command;
  Printer.DeviceName(const_cast<char*>(""));
  Menu(131);
  // Put back before the checks, so the global printer does not stay without a name for later
  // tests.
  Printer.DeviceName(kept);
  EXPECT_TRUE(WasShown("ﾌﾟﾘﾝﾀが設定されていません。ｺﾝﾄﾛｰﾙﾊﾟﾈﾙでﾌﾟﾘﾝﾀを追加して下さい"));
  EXPECT_EQ(CommandState.Command, running);
}

// ----- the older shell -----

class OldShellFiles : public FileOutput {
 protected:
  void SetUp() override {
    FileOutput::SetUp();
    APP_ShellType = 0;
  }
};

TEST_F(OldShellFiles, TheInputAndOutputListSkipsLaterDisksAndOutputsTheChosenProject) {
  // A folder holding disk 2 of a split set: nothing listed, and it says so.
  const std::string disk2 = dir_ + "/disk2";
  std::system(("mkdir -p '" + disk2 + "'").c_str());
  Write(disk2 + "/plan.kmd", Bytes(1000, 5));
  // The last argument makes this disk 2 of its set. Its project file may be a continuation, so it
  // must not be offered in the list.
  Write(disk2 + "/plan.KMV", FILE_VolumeText("plan.kmd", CAD_ProjectInfo{}, "PLAN.KMD", "2026/12/30 01:02:03", 2));
  FileDialogs.SetInitialFolder(Win(disk2).c_str());
  // Starts at -1, so the expected 0 can only come from the script having run.
  LRESULT listed = -1;
  script::OnDialog("FILEMOVE_LIST", [&](HWND h) {
    listed = SendDlgItemMessageA(h, 101, LB_GETCOUNT, 0, 0);
    script::PressButton(h, 21);
  });
  Menu(107);
  EXPECT_EQ(listed, 0);
  EXPECT_TRUE(WasShown("フロッピーが違います。"));
  // A project folder: the chosen project goes where the folder dialog says.
  script::Reset();
  const std::string kmd = SaveProject(dir_ + "/src");
  std::system(("mkdir -p '" + dir_ + "/o'").c_str());
  FileDialogs.SetInitialFolder(Win(dir_ + "/src").c_str());
  std::string named;
  script::OnFileDialog("ファイル出力先の指定", [&](script::FileRequest& r) {
    named = r.file;
    // Only the folder of this path is used; the copy keeps the project's name.
    r.path = Win(dir_ + "/o") + "\\whatever.kmd";
    return true;
  });
  script::OnDialog("FILEMOVE_MSG", 11);
  script::OnDialog("FILEMOVE_LIST", [&](HWND h) {
    listed = SendDlgItemMessageA(h, 101, LB_GETCOUNT, 0, 0);
    SendDlgItemMessageA(h, 101, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no notification, so the selection change a click would cause is sent by
    // hand; the dialog learns of the choice from it.
    SendMessageA(h, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, 101)));
    script::PressButton(h, 11);
    script::PressButton(h, 21);
  });
  Menu(107);
  EXPECT_EQ(listed, 1);
  // The list's names carry upper-cased extensions, and so does the copy.
  EXPECT_EQ(named, "plan.KMD");
  EXPECT_EQ(FILE_OutputResult, 0);
  EXPECT_EQ(Names(dir_ + "/o"), (std::vector<std::string>{"plan.BMP", "plan.KMD", "plan.SET"}));
}

TEST_F(OldShellFiles, TheFolderChangeTakesTheFilesOnlyOnceMovedAndGoesBackOnCancel) {
  const std::string a = dir_ + "/a", sub = a + "/sub", empty = dir_ + "/empty";
  std::system(("mkdir -p '" + sub + "' '" + empty + "'").c_str());
  Write(a + "/p.kmd", "p");
  Write(a + "/q.dxf", "q");
  Write(sub + "/r.kmd", "r");
  Write(sub + "/s.kmd", "s");
  // A folder whose path is longer than the old 260-byte fields.
  std::string deep = dir_;
  while (deep.size() < 300) deep += "/" + std::string(40, 'd');
  // Built from parts of 40 characters, so the whole path passes 300 while each name stays within
  // the file system's limit.
  std::system(("mkdir -p '" + deep + "'").c_str());
  Write(deep + "/d.kmd", "d");
  // Only ".kmd" is asked for, so "q.dxf" must never appear in a list.
  FileDialogs.SetFilter("ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd)|*.kmd|", 1);
  struct Case {
    const char* name;
    int folderOnly;
    std::string start, moveTo;  // moveTo "": OK at once; "cancel": Cancel
    int result;
    std::string folder;
    std::vector<std::string> names;
  } const cases[] = {
      {"folder only, OK at once", 1, a, "", 0, a, {"KEPT"}},
      {"folder only, moved first", 1, a, sub, 1, sub, {"r.KMD", "s.KMD"}},
      {"files, a folder without any", 0, a, empty, 1, empty, {}},
      {"cancelled", 0, sub, "cancel", 0, a, {"KEPT"}},
      {"a long path", 0, a, deep, 1, deep, {"d.KMD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script::Reset();
    // A marker: it survives exactly where no new folder was read.
    ProjectNameList = {"KEPT"};
    // Cancel goes back to this folder and not to the initial one, which the cancelled case shows
    // by starting in "sub" and ending in "a".
    FDLG_ListFolder = Win(a) + "\\";
    FileDialogs.SetInitialFolder(Win(c.start).c_str());
    std::string caption;
    script::OnFileDialog("ディレクトリの変更", [&](script::FileRequest& r) {
      char title[64] = {};
      GetWindowTextA(r.dialog, title, sizeof title);
      caption = title;
      if (c.moveTo == "cancel") return false;
      // A path ending in a backslash names a folder without a file. With an empty moveTo the
      // dialog's own path is left, as when OK is pressed at once.
      if (!c.moveTo.empty()) r.path = Win(c.moveTo) + "\\";
      return true;
    });
    EXPECT_EQ(FileDialogs.ChangeFolderDialog(nullptr, c.folderOnly), c.result);
    EXPECT_EQ(caption, "ディレクトリの変更");
    EXPECT_TRUE(winpath::EqualNoCase(FileDialogs.GetFolder(), Win(c.folder).c_str())) << FileDialogs.GetFolder();
    EXPECT_EQ(ProjectNameList, c.names);
  }
  // The listing of a long path whole.
  ProjectNameList.clear();
  FileDialogs.SetInitialFolder(Win(deep).c_str());
  EXPECT_EQ(FileDialogs.OpenFileDialog(nullptr), 0);
  EXPECT_EQ(ProjectNameList, (std::vector<std::string>{"d.KMD"}));
  EXPECT_EQ(FDLG_ListFolder, Win(deep) + "\\");
  // The delete list's folder change runs in the mode of the last one.
  script::Reset();
  ProjectNameList = {"KEPT"};
  FileDialogs.SetInitialFolder(Win(a).c_str());
  script::OnFileDialog("ディレクトリの変更", [](script::FileRequest&) { return true; });
  // The last change above ran with folderOnly 0, so this one lists files although the folder stays
  // the same: the marker gives way to "p.KMD".
  EXPECT_EQ(FileDialogs.ChangeDeleteFolderDialog(nullptr), 1);
  EXPECT_EQ(ProjectNameList, (std::vector<std::string>{"p.KMD"}));
}

TEST_F(OldShellFiles, TheOutputFolderRefusesTheSourcesOwnFolderInAnySpelling) {
  const std::string kmd = SaveProject(dir_ + "/src");
  const std::vector<std::string> before = Names(dir_ + "/src");
  ProjectNameList = {"plan.KMD"};
  // Choice 0 points at the single entry of ProjectNameList set just above, so the list must be
  // filled first.
  FileDialogs.SetListChoice(0);
  FileDialogs.SetFileName(kmd.c_str());
  script::OnFileDialog("ファイル出力先の指定", [&](script::FileRequest& r) {
    // The folder differs in case and the file name is another one: the refusal must go by the
    // folder alone.
    r.path = Win(dir_) + "\\SRC\\other.kmd";
    return true;
  });
  EXPECT_EQ(FileDialogs.OutputFolderDialog(nullptr), 0);
  EXPECT_TRUE(WasShown("同一ディレクトリへの出力です。"));
  EXPECT_FALSE(WasShown("FILEMOVE_MSG"));  // the output never ran
  // Neither a new name nor changed bytes: the source's companion still has the content SaveProject
  // wrote.
  EXPECT_EQ(Names(dir_ + "/src"), before);
  EXPECT_EQ(Read(dir_ + "/src/plan.BMP"), Bytes(3000, 1));
}

TEST_F(OldShellFiles, SaveAsGivesANameWithoutExtensionTheCompoundKind) {
  FileDialogs.SetSaveFilter();
  FileDialogs.SetInitialFolder(Win(dir_).c_str());
  struct Case {
    const char* name;
    std::string present, typed, chosen;
    DWORD index;  // 0: the last entry
  } const cases[] = {
      {"typed without extension", "", "plan", "plan.KMC", 0},
      {"present file of an unknown type", Win(dir_ + "/x.abc"), "plan.kmd", "plan.kmd", 99},
      {"present project file", Win(dir_ + "/x.kmd"), "plan.", "plan.KMC", 2},
  };
  // A name with an extension is kept as typed, while "plan" and "plan." both get ".KMC", since a
  // lone dot is no extension.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script::Reset();
    FileDialogs.SetFileName(c.present.c_str());
    DWORD index = 0, entries = 0;
    script::OnFileDialog("プロジェクトを別名で保存", [&](script::FileRequest& r) {
      index = r.filterIndex;
      entries = static_cast<DWORD>(r.filters.size());
      r.path = Win(dir_) + "\\" + c.typed;
      return true;
    });
    ASSERT_EQ(FileDialogs.SaveAsDialog(nullptr), 1);
    EXPECT_EQ(std::string(FileDialogs.GetFileName()), Win(dir_) + "\\" + c.chosen);
    // Filter entries count from 1, so the last one's number equals their count; 99 stands for it
    // in the table. A 0 in the table leaves the index unchecked.
    if (c.index == 99) {
      EXPECT_EQ(index, entries);
    } else if (c.index) {
      EXPECT_EQ(index, c.index);
    }
  }
}

}  // namespace
