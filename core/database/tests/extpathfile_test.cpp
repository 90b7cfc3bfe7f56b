// The path file: one line per live external object with a path, written
// and read back, with the reader's resynchronisation, its bounds on damaged
// lines, and the redirection of files that moved with the project.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/classlib/bmpfile.h"
#include "core/database/filedata.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"

namespace {

using filetest::ReadFile;
using filetest::WriteFile;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class PathFileTest : public fixture::Project {
 protected:
  std::string id() const { return std::to_string(f->GetFileId()); }
  void Place(int16_t kind, const std::string& path) {
    LONG ext = f->InsertExternal(kind, 0, 0, 1, 1);
    ASSERT_GT(ext, 0);
    std::vector<char> buf(path.begin(), path.end());
    buf.resize(CAD_EXT_PATH_MAX, '\0');
    ASSERT_EQ(f->SetExternalFilePass(ext, kind, buf.data()), 0);
  }
  struct Entry {
    LONG id;
    int16_t kind;
    std::string path;
  };
  // The path records read back object by object.
  std::vector<Entry> Entries() {
    std::vector<Entry> out;
    for (LONG i = 0; i < f->m_extPaths.Count(); ++i) {
      const CAD_ExtPathRec* r = cad::At<CAD_ExtPathRec>(f->m_extPaths, i);
      if (r->ExtId == 0) continue;
      char path[CAD_EXT_PATH_MAX];
      int16_t kind = 0;
      f->GetExternalFilePass(r->ExtId, &kind, path);
      out.push_back({r->ExtId, kind, path});
    }
    return out;
  }
  // The path file's folder as a rebuilt path names it (upper case).
  std::string Home() const {
    std::string home = dir.Win("");
    for (char& c : home)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return home;
  }
  filetest::TempDir dir;
};

TEST_F(PathFileTest, SavesOneLinePerLiveObjectWithAPath) {
  fixture::LogCapture log;
  Place(EXTERNAL_TEXT, "c:\\data\\a.txt");
  Place(EXTERNAL_BITMAP, "c:\\data\\gone.bmp");
  Place(EXTERNAL_BITMAP, "c:\\data\\b.bmp");
  Place(EXTERNAL_JPEG, "c:\\data\\front.jpg");
  ASSERT_EQ(f->DeleteExternal(2), 0);
  // A record of an unknown kind has no kind word.
  cad::At<CAD_ExtPathRec>(f->m_extPaths, 3)->Kind = 9;
  std::string pth = dir.Win("plan.PTH");
  ASSERT_EQ(f->SavePathFile(pth.c_str()), 0);
  EXPECT_EQ(ReadFile(dir.Host("plan.PTH")),
            Bytes("1:TEXT[C:\\DATA\\A.TXT]\r\n3:BITMAP[C:\\DATA\\B.BMP]\r\n4:[C:\\DATA\\FRONT.JPG]\r\n"));
  EXPECT_EQ(log.Take().back(), "Save External Files:PRJID=" + id() + ", Path=" + pth);

  // Nothing to write: -1. A file that cannot be made: -1, not success.
  ASSERT_EQ(f->DeleteExternal(1), 0);
  ASSERT_EQ(f->DeleteExternal(3), 0);
  ASSERT_EQ(f->DeleteExternal(4), 0);
  EXPECT_EQ(f->SavePathFile(pth.c_str()), -1);
  Place(EXTERNAL_TEXT, "c:\\x.txt");
  EXPECT_EQ(f->SavePathFile(dir.Win("no-such-folder\\plan.PTH").c_str()), -1);
}

TEST_F(PathFileTest, AFailedSaveLeavesTheOldFileWhole) {
  Place(EXTERNAL_TEXT, "c:\\data\\a.txt");
  std::string pth = dir.Win("plan.PTH");
  ASSERT_EQ(f->SavePathFile(pth.c_str()), 0);
  std::vector<uint8_t> before = ReadFile(dir.Host("plan.PTH"));
  for (int i = 0; i < 40; ++i) Place(EXTERNAL_BITMAP, "c:\\data\\" + std::string(100, 'p') + ".bmp");
  // A disk that fills up after a few bytes: the write fails part-way.
  struct rlimit keep;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &keep), 0);
  struct rlimit small = keep;
  small.rlim_cur = before.size() + 16;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  LONG saved = f->SavePathFile(pth.c_str());
  setrlimit(RLIMIT_FSIZE, &keep);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(saved, -1);
  EXPECT_EQ(ReadFile(dir.Host("plan.PTH")), before);
  // Nothing is left beside it.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"plan.PTH"});
}

TEST_F(PathFileTest, APathEndingInALeadByteStillEndsItsLine) {
  Place(EXTERNAL_TEXT, "c:\\data\\\x95");  // cut after the lead byte of a double-byte character
  Place(EXTERNAL_TEXT, "c:\\data\\b.txt");
  std::string pth = dir.Win("plan.PTH");
  ASSERT_EQ(f->SavePathFile(pth.c_str()), 0);
  EXPECT_EQ(ReadFile(dir.Host("plan.PTH")), Bytes("1:TEXT[C:\\DATA\\]\r\n2:TEXT[C:\\DATA\\B.TXT]\r\n"));
  f->m_extPaths.Count(0);
  ASSERT_EQ(f->LoadPathFile(pth.c_str()), 0);
  std::vector<Entry> e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].id, 2);
}

TEST_F(PathFileTest, LongPathsAndLargeIdsComeBackAsTheyWere) {
  // A picture of 300 bytes' path that exists where it was recorded.
  std::string sub(100, 'd');
  ASSERT_EQ(mkdir(dir.Host(sub).c_str(), 0700), 0);
  std::string longPath = dir.Win(sub) + "\\";
  longPath += std::string(300 - longPath.size() - 4, 'f') + ".bmp";
  ASSERT_EQ(longPath.size(), 300u);
  std::string longHost = dir.Host(sub) + longPath.substr(dir.Win(sub).size());
  for (char& c : longHost)
    if (c == '\\') c = '/';
  WriteFile(longHost, Bytes("no picture"));
  Place(EXTERNAL_BITMAP, longPath);
  f->m_externalIdCounter = 122;
  Place(EXTERNAL_TABLE, "c:\\t\\tab.txt");
  ASSERT_EQ(f->CountExternal(), 2);
  std::string pth = dir.Win("p.PTH");
  ASSERT_EQ(f->SavePathFile(pth.c_str()), 0);
  std::vector<uint8_t> bytes = ReadFile(dir.Host("p.PTH"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "1:BITMAP[C");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);

  f->m_extPaths.Count(0);
  ASSERT_EQ(f->LoadPathFile(pth.c_str()), 0);
  EXPECT_EQ(f->CountExternalPath(), 4);  // three records for the long path
  std::vector<Entry> e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].id, 1);
  EXPECT_EQ(e[0].kind, EXTERNAL_BITMAP);
  EXPECT_EQ(e[1].id, 123);
  EXPECT_EQ(e[1].kind, EXTERNAL_TABLE);
  // Neither file exists: both are looked for beside the path file, and the
  // objects are marked or left empty.
  std::string upper = longPath;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  EXPECT_EQ(e[0].path, upper);
  // A file missing where it was recorded is looked for beside the path file.
  EXPECT_EQ(e[1].path, Home() + "TAB.TXT");
  // The picture is no picture: the object is marked.
  CAD_ExternalRec r{};
  cad::Get(f->m_externals, 0, r);
  EXPECT_TRUE(r.Flag & EXTERNAL_NOT_FOUND);
  std::remove(longHost.c_str());
  rmdir(dir.Host(sub).c_str());
}

TEST_F(PathFileTest, ReaderSkipsBadLinesAndStaysWithinWhatItRead) {
  for (int i = 0; i < 3; ++i) ASSERT_GT(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), 0);
  // Each skipped line resynchronises three bytes after its digits and
  // separator; a trail byte 0x5D of "ズ" (0x83 0x5D) is not the closing
  // bracket; an id too large for 32 bits is skipped.
  std::string text =
      "123:TEXT[C:\\A.TXT]\r\n"
      "45:JPEG[C:\\ズ.JPG]\r\n"
      "10:TABLE[]\r\n"
      "0:TEXT[C:\\ZERO.TXT]\r\n"
      "7:WORD[C:\\W.TXT]\r\n"
      "9999999999:TEXT[C:\\BIG.TXT]\r\n"
      "8:TEXT[C:\\NOEND";
  WriteFile(dir.Host("p.PTH"), Bytes(text));
  ASSERT_EQ(f->LoadPathFile(dir.Win("p.PTH").c_str()), 0);
  std::vector<Entry> e = Entries();
  std::vector<LONG> ids;
  for (const Entry& x : e) ids.push_back(x.id);
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e[0].id, 123);
  EXPECT_EQ(e[1].id, 45);
  EXPECT_EQ(e[1].kind, EXTERNAL_JPEG);
  EXPECT_EQ(e[2].id, 10);
  EXPECT_EQ(e[2].path, "");  // an empty path is kept, not rebuilt
  for (LONG x : ids) {
    EXPECT_NE(x, 0);
    EXPECT_NE(x, 7);
    EXPECT_NE(x, 1410065407);  // the overflowed 9999999999
  }
  // The missing-file rebuild keeps the double-byte name whole.
  EXPECT_EQ(e[1].path, Home() + "ズ.JPG");

  // A path that never closes stops at the end of the file: no path was read
  // whole. The rebuilt path beside the path file is kept whole in its records.
  std::string endless = "5:BITMAP[C:\\" + std::string(5000, 'Q');
  WriteFile(dir.Host("q.PTH"), Bytes(endless));
  f->m_extPaths.Count(0);
  EXPECT_EQ(f->LoadPathFile(dir.Win("q.PTH").c_str()), -1);
  e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].id, 5);
  EXPECT_EQ(f->CountExternalPath(), static_cast<LONG>((Home().size() + 5000) / 128 + 1));

  // A line without "[" does not take the next line's path.
  WriteFile(dir.Host("r.PTH"), Bytes("6:TEXT\r\n7:TEXT[C:\\R.TXT]\r\n"));
  f->m_extPaths.Count(0);
  ASSERT_EQ(f->LoadPathFile(dir.Win("r.PTH").c_str()), 0);
  e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].id, 6);
  EXPECT_EQ(e[0].path, "");
  EXPECT_EQ(e[1].id, 7);
  EXPECT_EQ(e[1].path, Home() + "R.TXT");
}

// Records that follow one another without line breaks read as with them
// (each resynchronises three bytes after its "]"), in time that grows with
// the file: 160,000 of them (2.3 MB) took 9 s when every record searched
// the rest of the file for its line's end.
TEST_F(PathFileTest, RecordsWithoutLineBreaksReadInOnePass) {
  std::string glued = "1:TEXT[C:\\A.TXT]xx3:JPEG[C:\\B.JPG]xx";
  WriteFile(dir.Host("g.PTH"), Bytes(glued));
  ASSERT_EQ(f->LoadPathFile(dir.Win("g.PTH").c_str()), 0);
  std::vector<Entry> e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].path, Home() + "A.TXT");
  EXPECT_EQ(e[1].id, 3);
  EXPECT_EQ(e[1].kind, EXTERNAL_JPEG);
  EXPECT_EQ(e[1].path, Home() + "B.JPG");

  std::string many;
  for (int i = 1; i <= 160000; ++i) many += std::to_string(i) + ":TEXT[]xx";
  WriteFile(dir.Host("m.PTH"), Bytes(many));
  f->m_extPaths.Count(0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(f->LoadPathFile(dir.Win("m.PTH").c_str()), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(f->CountExternalPath(), 160000);
}

TEST_F(PathFileTest, ALineLongerThanAnyBufferReadsBackAsWritten) {
  // A text whose path, of the longest length an object takes (2,047
  // bytes), exists there, then a picture: the first line is 2,057 bytes.
  std::string host = dir.Host(""), win = dir.Win("");
  while (win.size() < 2047 - 240) {
    std::string part(200, 'd');
    host += part + "/";
    win += part + "\\";
    ASSERT_EQ(mkdir(host.c_str(), 0700), 0);
  }
  std::string name = std::string(2047 - 4 - win.size(), 'f');
  std::string text = win + name + ".TXT";
  ASSERT_EQ(text.size(), 2047u);
  WriteFile(host + name + ".TXT", Bytes("text"));
  Place(EXTERNAL_TEXT, text);
  Place(EXTERNAL_TARGA, "C:\\X.TGA");
  std::string pth = dir.Win("plan.PTH");
  ASSERT_EQ(f->SavePathFile(pth.c_str()), 0);
  ASSERT_GT(ReadFile(dir.Host("plan.PTH")).size(), 2048u);
  f->m_extPaths.Count(0);
  ASSERT_EQ(f->LoadPathFile(pth.c_str()), 0);
  std::vector<Entry> e = Entries();
  ASSERT_EQ(e.size(), 2u);
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  EXPECT_EQ(e[0].path, upper);
  EXPECT_EQ(e[1].id, 2);
  EXPECT_EQ(e[1].kind, EXTERNAL_TARGA);
  EXPECT_EQ(e[1].path, Home() + "X.TGA");
  std::filesystem::remove_all(dir.Host(std::string(200, 'd')));
}

TEST_F(PathFileTest, MissingFileStillLoadsTheObjectsThatHavePaths) {
  fixture::LogCapture log;
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), 1);
  WriteFile(dir.Host("a.txt"), Bytes("hello"));
  std::string p = dir.Win("a.txt");
  ASSERT_EQ(f->SetExternalFilePass(1, EXTERNAL_TEXT, &p[0]), 0);
  std::string pth = dir.Win("none.PTH");
  EXPECT_EQ(f->LoadPathFile(pth.c_str()), -1);
  EXPECT_EQ(f->CountExternalPath(), 1);
  std::vector<char> out(CAD_EXT_TEXT_MAX, 0);
  EXPECT_EQ(f->GetExternalText(1, out.data()), 5);
  EXPECT_STREQ(out.data(), "hello");
  std::vector<std::string> lines = log.Take();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Load External Files:PRJID=" + id() + ", Path=" + pth);
}

TEST_F(PathFileTest, FilesThatMovedWithTheProjectAreFoundBesideIt) {
  // The project was saved elsewhere; its pictures now lie beside the path file.
  {
    // A 2 x 2 picture.
    filetest::Bytes b;
    b.U8('B').U8('M').U32(54 + 16).U32(0).U32(54);
    b.U32(40).I32(2).I32(2).U16(1).U16(24).U32(0).U32(16).I32(2835).I32(2835).U32(0).U32(0);
    for (int i = 0; i < 16; ++i) b.U8(static_cast<uint8_t>(i * 15));
    WriteFile(dir.Host("FRONT.BMP"), b.b);
  }
  ASSERT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 0, 0, 1, 1), 1);
  WriteFile(dir.Host("plan.PTH"), Bytes("1:BITMAP[C:\\OLD\\PLACE\\FRONT.BMP]\r\n"));
  ASSERT_EQ(f->LoadPathFile(dir.Win("plan.PTH").c_str()), 0);
  std::vector<Entry> e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].path, Home() + "FRONT.BMP");
  CAD_ExternalRec r{};
  cad::Get(f->m_externals, 0, r);
  EXPECT_FALSE(r.Flag & EXTERNAL_NOT_FOUND);
  ASSERT_NE(f->ExternalBitmap(1), nullptr);
  EXPECT_EQ(f->ExternalBitmap(1)->BitmapWidth(), 2);
}

}  // namespace
