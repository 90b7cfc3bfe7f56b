// The files behind external objects: recorded paths, loading pictures,
// metafiles and texts, JPEG and Targa conversion, file times, the reload
// of changed files and the natural sizes, with damaged files refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/classlib/bmpfile.h"
#include "core/classlib/file.h"
#include "core/classlib/jpegfile.h"
#include "core/classlib/metafile.h"
#include "core/classlib/targafile.h"
#include "core/database/filedata.h"
#include "core/database/packed.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"
#include "platform/windows.h"

namespace {

using filetest::ReadFile;
using filetest::WriteFile;

// A 24-bit picture of w x h pixels, rows padded to four bytes.
std::vector<uint8_t> Bmp(int w, int h) {
  // Rounds the row up to a multiple of four: 3 pixels are 9 bytes and take 12, 5 pixels are 15 and
  // take 16.
  int row = (w * 3 + 3) / 4 * 4;
  filetest::Bytes b;
  // The file header has 14 bytes and the info header 40, so the pixels begin at 54; a 3 x 2
  // picture is 54 + 2 * 12 = 78 bytes long.
  b.U8('B').U8('M').U32(54 + row * h).U32(0).U32(54);
  b.U32(40).I32(w).I32(h).U16(1).U16(24).U32(0).U32(row * h).I32(2835).I32(2835).U32(0).U32(0);
  // Fills the padding along with the pixels; the values wrap at 256, which does not matter for a
  // test pattern.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < row; ++x) b.U8(static_cast<uint8_t>(x * 40 + y));
  return b.b;
}

// Works byte by byte and is meant for ASCII text: it would change the trail byte of a double-byte
// character, which the project's own upper-casing leaves alone.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Gives each test a project f and a temporary folder whose files have two names, Host for the C
// library and Win for the calls under test. The helpers read the stored records directly, so that
// a test can check the storage as well as what the getters return.
class ExtFileTest : public fixture::Project {
 protected:
  std::string id() const { return std::to_string(f->GetFileId()); }
  // Takes the position of the record, not the object's id: with no moves or deletions, id 1 is at
  // position 0.
  CAD_ExternalRec Rec(LONG i) {
    CAD_ExternalRec r{};
    cad::Get(f->m_externals, i, r);
    return r;
  }
  // The call is given no size here, so the buffer has the full CAD_EXT_PATH_MAX.
  std::string Path(LONG ext) {
    char out[CAD_EXT_PATH_MAX];
    int16_t kind = 0;
    f->GetExternalFilePass(ext, &kind, out);
    return out;
  }
  // The buffer is filled with 'x' beforehand, so a missing final zero would show up as extra
  // characters.
  std::string Text(LONG ext, LONG* n = nullptr) {
    std::vector<char> out(CAD_EXT_TEXT_MAX, 'x');
    LONG got = f->GetExternalText(ext, out.data());
    if (n) *n = got;
    return out.data();
  }
  // The owner of each stored text piece in order, with 0 for a free one.
  std::vector<LONG> TextSlots() {
    std::vector<LONG> v;
    for (LONG i = 0; i < f->m_loadedTexts.Count(); ++i)
      v.push_back(cad::At<CAD_ExtTextRec>(f->m_loadedTexts, i)->ExtId);
    return v;
  }
  // Sets a file's last-write time (whole seconds since the epoch).
  static void Touch(const std::string& host, time_t when) {
    // Sets the access time and the write time alike. Fixed times let a test change a file without
    // waiting for the clock to move on.
    struct utimbuf t {
      when, when
    };
    ASSERT_EQ(utime(host.c_str(), &t), 0);
  }
  filetest::TempDir dir;
};

// A path needs its length plus one for the zero, divided by 128 and rounded up: 127 gives 128
// bytes and one record, 128 gives 129 and two, 300 gives 301 and three. The empty path still takes
// one.
TEST_F(ExtFileTest, PathsTakeRecordsOf128BytesWithTheZeroAlwaysStored) {
  struct Case {
    size_t length;
    LONG records;
  } cases[] = {{127, 1}, {128, 2}, {300, 3}, {0, 1}};
  LONG ext = 0;
  for (const Case& c : cases) {
    ++ext;
    LONG before = f->CountExternalPath();
    std::string p = "c:\\" + std::string(c.length > 3 ? c.length - 3 : 0, 'a');
    // Cuts the "c:\" prefix away for the case of length 0; the other lengths are already right.
    p.resize(c.length);
    // The path must be in writable memory, because the call upper-cases it in place.
    std::vector<char> buf(p.begin(), p.end());
    buf.push_back('\0');
    ASSERT_EQ(f->SetExternalFilePass(ext, EXTERNAL_TEXT, buf.data()), 0);
    EXPECT_EQ(f->CountExternalPath() - before, c.records) << c.length;
    EXPECT_EQ(Path(ext), Upper(p)) << c.length;
    EXPECT_EQ(std::string(buf.data()), Upper(p));  // the caller's text upper-cased
  }
  // Position 2 is the second record of the 128-character path: the first object took record 0 and
  // this one records 1 and 2. Its characters fill record 1 exactly, so just the zero is left here,
  // and the owner id 0 marks a continuation.
  const CAD_ExtPathRec* cont = cad::At<CAD_ExtPathRec>(f->m_extPaths, 2);
  EXPECT_EQ(cont->ExtId, 0);
  EXPECT_EQ(cont->Kind, 0);
  EXPECT_EQ(cont->Path[0], '\0');

  // The first path of an object sticks.
  char other[] = "C:\\OTHER.TXT";
  // A second path for the same object is refused with -2 and changes nothing.
  EXPECT_EQ(f->SetExternalFilePass(1, EXTERNAL_TEXT, other), -2);
  EXPECT_EQ(Path(1).size(), 127u);
  // No path: -1 and an empty text.
  char out[8] = "junk";
  // A kind no call would return, to show that a failed lookup leaves it alone.
  int16_t kind = 9;
  EXPECT_EQ(f->GetExternalFilePass(99, &kind, out, sizeof out), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(kind, 9);
}

TEST_F(ExtFileTest, UpperCasingAndBoundedReadsRespectDoubleByteCharacters) {
  fixture::LogCapture log;
  // "ツ" is 0x83 0x63: its trail byte is a lower-case letter's.
  char path[] = "c:\\dir\\ツab.bmp";
  ASSERT_EQ(f->SetExternalFilePass(4, EXTERNAL_BITMAP, path), 0);
  EXPECT_STREQ(path, "C:\\DIR\\ツAB.BMP");
  // The log has the path as the caller gave it, before the upper-casing.
  EXPECT_EQ(log.Take().at(0), "Set External File Pass:PRJID=" + id() + ", ExtId=4, ExtType=2, Path=c:\\dir\\ツab.bmp");
  int16_t kind = 0;
  // Room for eight bytes and the zero. "C:\DIR\" takes seven, and the eighth would be the first
  // half of ツ, so the text ends before it.
  char small[9];
  ASSERT_EQ(f->GetExternalFilePass(4, &kind, small, sizeof small), 0);
  EXPECT_EQ(kind, EXTERNAL_BITMAP);
  EXPECT_STREQ(small, "C:\\DIR\\");  // the double-byte character is not split
}

TEST_F(ExtFileTest, TextsAreStoredInPiecesOf32Bytes) {
  for (LONG ext : {1, 2, 3}) ASSERT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), ext);
  // 64 bytes fill two pieces exactly and need no third for a zero; 65 bytes take three, the last
  // with one character and 31 zeros.
  std::string t64(64, 'a'), t65(65, 'b');
  WriteFile(dir.Host("a.txt"), std::vector<uint8_t>(t64.begin(), t64.end()));
  WriteFile(dir.Host("b.txt"), std::vector<uint8_t>(t65.begin(), t65.end()));
  ASSERT_EQ(f->LoadExternalText(1, dir.Win("a.txt").c_str()), 0);
  ASSERT_EQ(f->LoadExternalText(2, dir.Win("b.txt").c_str()), 0);
  EXPECT_EQ(TextSlots(), (std::vector<LONG>{1, 1, 2, 2, 2}));
  const CAD_ExtTextRec* lastPiece = cad::At<CAD_ExtTextRec>(f->m_loadedTexts, 4);
  EXPECT_EQ(lastPiece->Text[0], 'b');
  EXPECT_EQ(std::string(lastPiece->Text + 1, 31), std::string(31, '\0'));
  LONG n = 0;
  EXPECT_EQ(Text(2, &n), t65);
  EXPECT_EQ(n, 65);
  // The file's time is noted.
  EXPECT_GE(Rec(1).Year, 2000);

  // A text that shrinks frees its later pieces for any object; a load takes
  // the first free slots.
  WriteFile(dir.Host("b.txt"), std::vector<uint8_t>(10, 'c'));
  // Ten bytes need one piece, so the object's other two are set to owner 0 and the next load fills
  // them.
  ASSERT_EQ(f->LoadExternalText(2, dir.Win("b.txt").c_str()), 0);
  EXPECT_EQ(TextSlots(), (std::vector<LONG>{1, 1, 2, 0, 0}));
  ASSERT_EQ(f->LoadExternalText(3, dir.Win("a.txt").c_str()), 0);
  EXPECT_EQ(TextSlots(), (std::vector<LONG>{1, 1, 2, 3, 3}));
  EXPECT_EQ(Text(3), t64);

  // A zero inside the file drops the rest of its piece.
  std::vector<uint8_t> zero(40, 'z');
  zero[5] = 0;
  WriteFile(dir.Host("z.txt"), zero);
  ASSERT_EQ(f->LoadExternalText(1, dir.Win("z.txt").c_str()), 0);
  EXPECT_EQ(Text(1), "zzzzz" + std::string(8, 'z'));

  // A missing file: the old text is freed and -1.
  EXPECT_EQ(f->LoadExternalText(3, dir.Win("none.txt").c_str()), -1);
  EXPECT_EQ(Text(3), "");
  EXPECT_EQ(f->DeleteExternalText(3), -1);
}

TEST_F(ExtFileTest, ALongTextIsReadBackCutAndItsStoreBounded) {
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), 1);
  std::vector<uint8_t> big(40000);
  // A repeating alphabet, so that a piece stored out of order would be noticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>('A' + i % 26);
  WriteFile(dir.Host("big.txt"), big);
  ASSERT_EQ(f->LoadExternalText(1, dir.Win("big.txt").c_str()), 0);
  LONG n = 0;
  std::string got = Text(1, &n);
  // The count is 32000 but the text has 31999 characters, the last place being taken by the zero.
  EXPECT_EQ(n, 32000);
  EXPECT_EQ(got, std::string(big.begin(), big.begin() + 31999));
  // What a read-back can never give is not kept.
  EXPECT_LE(f->m_loadedTexts.Count(), 1000);
}

TEST_F(ExtFileTest, PicturesAndMetafilesLoadOrAreMarkedNotFound) {
  fixture::LogCapture log;
  ASSERT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 0, 0, 1, 1), 1);
  ASSERT_EQ(f->InsertExternal(EXTERNAL_METAFILE, 0, 0, 1, 1), 2);
  WriteFile(dir.Host("a.bmp"), Bmp(3, 2));
  Touch(dir.Host("a.bmp"), 1700000000);  // 2023-11-14 22:13:20 UTC
  ASSERT_EQ(f->LoadExternalBitmap(1, dir.Win("a.bmp").c_str()), 0);
  // The time is kept in UTC, so the numbers below do not depend on the machine's time zone.
  ASSERT_NE(f->ExternalBitmap(1), nullptr);
  EXPECT_EQ(f->ExternalBitmap(1)->BitmapWidth(), 3);
  CAD_ExternalRec r = Rec(0);
  EXPECT_FALSE(r.Flag & EXTERNAL_NOT_FOUND);
  EXPECT_EQ(std::vector<int>({r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second}),
            std::vector<int>({2023, 11, 14, 22, 13, 20}));

  // A damaged picture (more rows announced than held) is refused cleanly,
  // and the entry is reused.
  std::vector<uint8_t> bad = Bmp(3, 2);
  // Offset 22 is the height in the info header: 14 bytes of file header, then the size and width
  // fields. It now announces 4000 rows where the file holds two.
  filetest::PutU32(bad, 22, 4000);
  WriteFile(dir.Host("bad.bmp"), bad);
  // The return value is left out of the check; the failure shows in the object's not-found flag.
  f->LoadExternalBitmap(1, dir.Win("bad.bmp").c_str());
  EXPECT_TRUE(Rec(0).Flag & EXTERNAL_NOT_FOUND);
  EXPECT_EQ(Rec(0).Year, 2023);  // times unchanged
  // The object keeps its single entry, now with an empty picture of width 0, and that entry can
  // still be deleted.
  EXPECT_EQ(f->m_loadedBitmaps.Count(), 1);
  EXPECT_EQ(f->ExternalBitmap(1)->BitmapWidth(), 0);
  EXPECT_EQ(f->DeleteExternalBitmap(1), 0);
  EXPECT_EQ(f->DeleteExternalBitmap(7), -1);

  // A metafile: a good placeable one, then bytes that are no metafile.
  C_METAFILE m;
  HDC dc = m.Create();
  Rectangle(dc, 0, 0, 100, 50);
  m.Close();
  // The box is given in units of 1/1440 inch, so it is one inch wide and half an inch high.
  int box[4] = {0, 0, 1440, 720};
  ASSERT_EQ(m.Write(dir.Win("a.wmf").c_str(), box, 1440), 1);
  ASSERT_EQ(f->LoadExternalMetafile(2, dir.Win("a.wmf").c_str()), 0);
  EXPECT_FALSE(Rec(1).Flag & EXTERNAL_NOT_FOUND);
  ASSERT_NE(f->ExternalMetafile(2), nullptr);
  EXPECT_NE(f->ExternalMetafile(2)->m_metafile, nullptr);
  WriteFile(dir.Host("junk.wmf"), std::vector<uint8_t>(300, 0x5A));
  f->LoadExternalMetafile(2, dir.Win("junk.wmf").c_str());
  EXPECT_TRUE(Rec(1).Flag & EXTERNAL_NOT_FOUND);
  EXPECT_EQ(f->DeleteExternalMetafile(2), 0);

  std::vector<std::string> lines = log.Take();
  ASSERT_GE(lines.size(), 3u);
  // The two inserts were logged first, which makes the load the third line.
  EXPECT_EQ(lines[2], "Load External Bitmap:PRJID=" + id() + ", ExtId=1, Path=" + dir.Win("a.bmp"));
}

TEST_F(ExtFileTest, NaturalSizesInMillimetres) {
  WriteFile(dir.Host("a.bmp"), Bmp(96, 48));
  double w = 0, h = 0;
  ASSERT_EQ(f->SizeExternalBitmap(dir.Win("a.bmp").c_str(), &w, &h), 0);
  // Works the resolution back from the width, so the test fixes no value for the screen: 96 pixels
  // measured as 25.4 mm would mean 96 per inch. The height then has to agree with the same
  // resolution.
  const double perInch = 96.0 / (w / 25.4);  // the screen's resolution
  EXPECT_GT(perInch, 0.0);
  EXPECT_NEAR(h, 48 / perInch * 25.4, 1e-9);
  EXPECT_EQ(f->SizeExternalBitmap(dir.Win("none.bmp").c_str(), &w, &h), -1);

  C_METAFILE m;
  HDC dc = m.Create();
  Rectangle(dc, 0, 0, 100, 50);
  m.Close();
  int box[4] = {0, 0, 1440, 720};
  ASSERT_EQ(m.Write(dir.Win("a.wmf").c_str(), box, 1440), 1);
  ASSERT_EQ(f->SizeExternalMetaFile(dir.Win("a.wmf").c_str(), &w, &h), 0);
  // 1440 units at 1440 to the inch are 25.4 mm, and 720 are half of that.
  EXPECT_DOUBLE_EQ(w, 25.4);
  EXPECT_DOUBLE_EQ(h, 12.7);
  // A plain metafile has no box.
  HDC plainDc = CreateMetaFileA(nullptr);
  Rectangle(plainDc, 1, 1, 20, 20);
  HMETAFILE mf = CloseMetaFile(plainDc);
  // The first call, without a buffer, returns the size needed and the second copies the bytes.
  // Both must come before DeleteMetaFile, which ends the handle.
  std::vector<uint8_t> bytes(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteMetaFile(mf);
  WriteFile(dir.Host("plain.wmf"), bytes);
  // A readable metafile without a placeable header gives -3, while bytes that are no metafile give
  // -1.
  EXPECT_EQ(f->SizeExternalMetaFile(dir.Win("plain.wmf").c_str(), &w, &h), -3);
  WriteFile(dir.Host("junk.wmf"), std::vector<uint8_t>(300, 0x5A));
  EXPECT_EQ(f->SizeExternalMetaFile(dir.Win("junk.wmf").c_str(), &w, &h), -1);

  C_JPEGFILE jpeg;
  // The converters of the class library return 1 for success, unlike the project's methods, which
  // return 0.
  ASSERT_EQ(jpeg.Bmp2Jpeg(dir.Win("a.bmp").c_str(), dir.Win("a.jpg").c_str()), 1);
  ASSERT_EQ(f->SizeExternalJpegFile(dir.Win("a.jpg").c_str(), &w, &h), 0);
  EXPECT_NEAR(w, 96 / perInch * 25.4, 1e-9);
  C_TARGAFILE targa;
  ASSERT_EQ(targa.Jpeg2Targa(dir.Win("a.jpg").c_str(), dir.Win("a.tga").c_str()), 1);
  ASSERT_EQ(f->SizeExternalTargaFile(dir.Win("a.tga").c_str(), &w, &h), 0);
  EXPECT_NEAR(h, 48 / perInch * 25.4, 1e-9);
  // A start marker and an application segment whose length of 1 is less than the two bytes the
  // length field itself takes.
  WriteFile(dir.Host("bad.jpg"), std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 1});
  EXPECT_EQ(f->SizeExternalJpegFile(dir.Win("bad.jpg").c_str(), &w, &h), -1);
  EXPECT_EQ(f->SizeExternalTargaFile(dir.Win("none.tga").c_str(), &w, &h), -1);
}

// An object that is no bitmap is shown in two steps: the conversion writes a temporary bitmap and
// returns its name, and LoadExternalBitmap then loads that file. Converting the same object again
// gives the same name, while another object gets its own.
TEST_F(ExtFileTest, JpegAndTargaObjectsGoThroughOneTemporaryBitmapEach) {
  fixture::LogCapture log;
  WriteFile(dir.Host("a.bmp"), Bmp(8, 4));
  C_JPEGFILE jpeg;
  ASSERT_EQ(jpeg.Bmp2Jpeg(dir.Win("a.bmp").c_str(), dir.Win("a.jpg").c_str()), 1);
  C_TARGAFILE targa;
  ASSERT_EQ(targa.Jpeg2Targa(dir.Win("a.jpg").c_str(), dir.Win("a.tga").c_str()), 1);
  ASSERT_EQ(f->InsertExternal(EXTERNAL_JPEG, 0, 0, 1, 1), 1);
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TARGA, 0, 0, 1, 1), 2);

  char first[256] = "", again[256] = "", tga[256] = "";
  ASSERT_EQ(f->ConvertExternalJpeg(1, dir.Win("a.jpg").c_str(), first), 0);
  ASSERT_EQ(f->ConvertExternalJpeg(1, dir.Win("a.jpg").c_str(), again), 0);
  EXPECT_STREQ(first, again);
  ASSERT_EQ(f->LoadExternalBitmap(1, first), 0);
  EXPECT_EQ(f->ExternalBitmap(1)->BitmapWidth(), 8);
  // Loading notes the time of the file it was given, here the temporary bitmap. The time of the
  // real source is therefore stored afterwards, since that is the file to watch for changes.
  ASSERT_EQ(f->SetExternalFileTime(1, dir.Win("a.jpg").c_str()), 0);
  EXPECT_EQ(f->SetExternalFileTime(1, dir.Win("none.jpg").c_str()), -1);

  ASSERT_EQ(f->ConvertExternalTarga(2, dir.Win("a.tga").c_str(), tga), 0);
  EXPECT_STRNE(tga, first);
  ASSERT_EQ(f->LoadExternalBitmap(2, tga), 0);
  EXPECT_EQ(f->ExternalBitmap(2)->BitmapHeight(), 4);
  std::vector<std::string> lines = log.Take();
  ASSERT_GE(lines.size(), 4u);
  // The destination is empty in the log because the buffer was still empty when the first
  // conversion began.
  EXPECT_EQ(lines[2], "Convert External Jpeg:PRJID=" + id() + ", ExtId=1, Src=" + dir.Win("a.jpg") + ", Des=");

  // Damaged input is refused before any file is made.
  WriteFile(dir.Host("bad.jpg"), std::vector<uint8_t>{0xFF, 0xD8, 0xFF});
  char none[256] = "";
  EXPECT_EQ(f->ConvertExternalJpeg(3, dir.Win("bad.jpg").c_str(), none), -1);
  EXPECT_EQ(f->ConvertExternalTarga(3, dir.Win("bad.jpg").c_str(), none), -1);
  EXPECT_STREQ(none, "");

  // The project's release deletes the temporary bitmaps.
  C_FILE probe;
  ASSERT_EQ(probe.Exist(first), 1);
  ASSERT_EQ(probe.Exist(tga), 1);
  // The names are checked before and after, so the release itself must have deleted the files.
  // Init then sets the project up again, so that the fixture is left with an initialised one.
  f->Release();
  EXPECT_EQ(probe.Exist(first), 0);
  EXPECT_EQ(probe.Exist(tga), 0);
  f->Init();
}

// UpdateExternal compares the time of each object's file with the time noted at the last load; it
// returns 0 when something was reloaded and -1 when nothing was. A file that is missing, like that
// of object 3, does not count as changed.
TEST_F(ExtFileTest, UpdateReloadsOnlyFilesWhoseTimeChanged) {
  ASSERT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 0, 0, 1, 1), 1);
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), 2);
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), 3);  // its file is missing
  WriteFile(dir.Host("a.bmp"), Bmp(3, 2));
  WriteFile(dir.Host("a.txt"), {'o', 'l', 'd'});
  Touch(dir.Host("a.bmp"), 1700000000);
  Touch(dir.Host("a.txt"), 1700000000);
  std::string bmp = dir.Win("a.bmp"), txt = dir.Win("a.txt"), gone = dir.Win("gone.txt");
  // The call upper-cases bmp itself, so the load below asks for A.BMP and must still find a.bmp.
  ASSERT_EQ(f->SetExternalFilePass(1, EXTERNAL_BITMAP, &bmp[0]), 0);
  ASSERT_EQ(f->SetExternalFilePass(2, EXTERNAL_TEXT, &txt[0]), 0);
  ASSERT_EQ(f->SetExternalFilePass(3, EXTERNAL_TEXT, &gone[0]), 0);
  ASSERT_EQ(f->LoadExternalBitmap(1, bmp.c_str()), 0);
  ASSERT_EQ(f->LoadExternalText(2, txt.c_str()), 0);
  EXPECT_EQ(f->UpdateExternal(), -1);  // nothing changed

  WriteFile(dir.Host("a.bmp"), Bmp(5, 2));
  // 100 seconds later is 22:15:00, which gives the minute checked below.
  Touch(dir.Host("a.bmp"), 1700000100);
  EXPECT_EQ(f->UpdateExternal(), 0);
  EXPECT_EQ(f->ExternalBitmap(1)->BitmapWidth(), 5);
  EXPECT_EQ(Rec(0).Minute, 15);
  // The reload noted the new time, so a second update has nothing to do.
  EXPECT_EQ(f->UpdateExternal(), -1);

  WriteFile(dir.Host("a.txt"), {'n', 'e', 'w', '!'});
  Touch(dir.Host("a.txt"), 1700000200);
  EXPECT_EQ(f->UpdateExternal(), 0);
  EXPECT_EQ(Text(2), "new!");
}

TEST_F(ExtFileTest, FormatStoresTheTextSettings) {
  fixture::LogCapture log;
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), 1);
  // The insert raised the edit flag. It is cleared here to show that the format call leaves it
  // alone.
  f->SetEditFlag(0);
  ASSERT_EQ(f->FormatExternalTextFile(1, 0x8001, 3, 4, -2), 0);
  CAD_ExternalRec r = Rec(0);
  EXPECT_EQ(r.Dtp, 0x8001u);
  EXPECT_EQ(r.Font, 3);
  EXPECT_EQ(r.Tab, 4);
  EXPECT_EQ(r.Color, -2);  // sign-extended
  EXPECT_EQ(f->GetEditFlag(), 0);
  EXPECT_EQ(f->FormatExternalTextFile(9, 0, 0, 0, 0), -1);
  // The log gives the Dtp value in decimal: 0x8001 is 32769.
  EXPECT_EQ(log.Take().at(1), "Set External Text Format:PRJID=" + id() + ", ExtId=1, Dtp=32769, Font=3, Tab=4, Col=-2");
}

TEST_F(ExtFileTest, AFileInAnUnpackedProjectIsCopiedOut) {
  // An unpacked copy of a packed project, registered as unpacking does.
  char unpacked[MAX_PATH] = {};
  ASSERT_EQ(PKD_MakeTempFolder(unpacked, sizeof unpacked), 0);
  const char* packed = "C:\\WORK\\PLAN.KMD2";
  AddTempFolder(packed, (std::string(unpacked) + "\\PLAN.KMD").c_str(), unpacked);
  // Turns the "C:\" path into the host path by dropping the first three characters and changing
  // the separators.
  std::string unpackedHost = "/" + std::string(unpacked).substr(3);
  for (char& c : unpackedHost)
    if (c == '\\') c = '/';
  std::vector<uint8_t> bytes = Bmp(4, 4);
  WriteFile(unpackedHost + "/pic.bmp", bytes);
  // The folder made by the call below is appended to the list, so this count is also its index.
  int before = PKD_GetTempKMD2Count();
  std::string p = std::string(unpacked) + "\\pic.bmp";
  std::vector<char> buf(p.begin(), p.end());
  // The call writes the path of the copy back into this buffer, and that path can be longer than
  // the one passed in.
  buf.resize(CAD_EXT_PATH_MAX, '\0');
  ASSERT_EQ(f->SetExternalFilePass(1, EXTERNAL_BITMAP, buf.data()), 0);
  std::string copy = buf.data();
  // Had the file been left where it was, the buffer would hold the same path in upper case.
  EXPECT_NE(copy, Upper(p));
  ASSERT_GT(copy.size(), 8u);
  EXPECT_EQ(copy.substr(copy.size() - 8), "\\PIC.BMP");
  EXPECT_EQ(Path(1), copy);
  // The new folder is registered as one of no packed project.
  ASSERT_EQ(PKD_GetTempKMD2Count(), before + 1);
  char folder[256], key[256];
  ASSERT_EQ(PKD_GetTempKMD2(before, folder, key), 0);
  EXPECT_STREQ(key, "");
  EXPECT_EQ(copy.substr(0, std::strlen(folder)), folder);
  // A byte-for-byte copy in a private folder of its own.
  std::string host = "/" + std::string(folder).substr(3);
  for (char& c : host)
    if (c == '\\') c = '/';
  struct stat st;
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  // The owner alone has access to the new folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadFile(host + "/PIC.BMP"), bytes);

  // Outside the unpacked folder the path is kept.
  char other[] = "c:\\data\\x.bmp";
  ASSERT_EQ(f->SetExternalFilePass(2, EXTERNAL_BITMAP, other), 0);
  EXPECT_STREQ(other, "C:\\DATA\\X.BMP");
  // A folder whose name merely begins like the unpacked one is no copy.
  std::string look = std::string(unpacked) + "X\\y.bmp";
  std::vector<char> alike(look.begin(), look.end());
  alike.resize(CAD_EXT_PATH_MAX, '\0');
  ASSERT_EQ(f->SetExternalFilePass(3, EXTERNAL_BITMAP, alike.data()), 0);
  EXPECT_EQ(std::string(alike.data()), Upper(look));

  // The clean-up of the copies removes both folders with their files.
  PKD_DeleteTempKMD2(packed);
  PKD_DeleteTempKMD2();
  EXPECT_NE(stat(host.c_str(), &st), 0);
  EXPECT_NE(stat(unpackedHost.c_str(), &st), 0);
}

}  // namespace
