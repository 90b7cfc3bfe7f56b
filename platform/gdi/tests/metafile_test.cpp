// Metafiles: what a recording plays back equals what the calls draw at once,
// the bytes follow the standard layout, and damaged bytes are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/kernel/paths.h"

namespace {

// Records GDI calls into a metafile, plays the result on a fresh canvas and compares it pixel by
// pixel with the same calls made directly. The scene functions take a target and a source context,
// so one scene can be run on a canvas or on a recording. Other tests read the recorded bytes back
// word by word, or damage a small sample and expect the loader to refuse it. Contexts made by
// CreateMetaFileA end in CloseMetaFile, and the handle it gives is released with DeleteMetaFile.
const int kW = 160, kH = 120;

// A small 24-bit picture with a colour ramp, for the bitmap records.
struct Picture {
  BITMAPINFO info{};
  std::vector<uint8_t> bits;
  Picture(int w, int h) {
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // DIB rows are padded to a multiple of 4 bytes. A width of 5 would need 15 bytes and take 16;
    // the widths used here, 8 and 4, give 24 and 12 with no padding.
    size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
    bits.assign(stride * h, 0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint8_t* p = &bits[y * stride + x * 3];
        // Bytes go blue, green, red. For the largest picture used, 8 x 6, the values reach 140,
        // 150 and down to 185, so no channel wraps.
        p[0] = (uint8_t)(x * 20);
        p[1] = (uint8_t)(y * 30);
        p[2] = (uint8_t)(255 - x * 10);
      }
  }
};

// Shapes, lines, fills, texts, pictures and state, with objects made and
// deleted along the way as the display does.
void Scene(HDC dc, HDC source) {
  HPEN red = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 160));
  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 120, 0));
  HBRUSH yellow = CreateSolidBrush(RGB(240, 220, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(90, 0, 90));
  HGDIOBJ oldPen = SelectObject(dc, red);
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  Rectangle(dc, 5, 5, 60, 40);
  SelectObject(dc, wide);
  MoveToEx(dc, 10, 100, nullptr);
  LineTo(dc, 70, 60);
  LineTo(dc, 90, 110);
  SelectObject(dc, dash);
  SelectObject(dc, hatch);
  Ellipse(dc, 70, 5, 150, 55);
  POINT tri[3] = {{100, 60}, {150, 70}, {120, 115}};
  Polygon(dc, tri, 3);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Arc(dc, 20, 45, 60, 85, 60, 65, 20, 65);
  SelectObject(dc, red);
  // The pen is deleted in mid-scene, once red has replaced it in the context, so a recording has
  // to cope with an object that goes away while later ones are still to be made.
  DeleteObject(dash);
  Pie(dc, 120, 80, 158, 118, 158, 100, 139, 80);
  POINT zig[5] = {{2, 118}, {12, 108}, {22, 118}, {32, 108}, {42, 118}};
  Polyline(dc, zig, 5);
  POINT two[8] = {{62, 62}, {72, 62}, {72, 72}, {62, 72}, {76, 62}, {86, 62}, {86, 72}, {76, 72}};
  // The eight points are split by these counts: the first four make one square, the last four the
  // other.
  INT counts[2] = {4, 4};
  SelectObject(dc, yellow);
  PolyPolygon(dc, two, counts, 2);
  RoundRect(dc, 90, 88, 118, 108, 8, 8);
  RECT fill{2, 44, 18, 58};
  FillRect(dc, &fill, hatch);
  RECT frame{20, 88, 40, 104};
  FrameRect(dc, &frame, (HBRUSH)GetStockObject(BLACK_BRUSH));
  for (int i = 0; i < 10; i++) SetPixel(dc, 50 + i, 115, RGB(0, 0, 255));

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 90, 200));
  HFONT font = CreateFontA(14, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0,
                           FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
  HGDIOBJ oldFont = SelectObject(dc, font);
  // The length counts bytes, not characters: in Shift-JIS the three kanji take two bytes each, and
  // the space and two letters make nine.
  TextOutA(dc, 8, 8, "平面図 AB", 9);
  // One advance per character, so the spacing of these four digits is fixed by the call and not by
  // the font's own widths.
  INT dx[4] = {12, 12, 12, 12};
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(220, 255, 220));
  ExtTextOutA(dc, 70, 58, 0, nullptr, "1234", 4, dx);
  SelectObject(dc, oldFont);
  DeleteObject(font);

  Picture pic(8, 6);
  StretchDIBits(dc, 130, 4, 24, 18, 0, 0, 8, 6, pic.bits.data(), &pic.info, DIB_RGB_COLORS, SRCCOPY);
  // Reads columns and rows 2 to 13, which lie inside the 16 x 16 picture of Source.
  if (source) BitBlt(dc, 4, 62, 12, 12, source, 2, 2, SRCCOPY);

  // Clipping inside a saved state, and exclusive-or drawing.
  SaveDC(dc);
  IntersectClipRect(dc, 40, 20, 120, 50);
  SetROP2(dc, R2_XORPEN);
  SelectObject(dc, wide);
  MoveToEx(dc, 30, 30, nullptr);
  LineTo(dc, 140, 40);
  // Brings back the clip, the drawing mode and the red pen together; the lines below rely on all
  // three, since the wide pen and the exclusive-or mode were set after the save.
  RestoreDC(dc, -1);
  HRGN clip = CreateRectRgn(0, 0, 80, 120);
  SelectClipRgn(dc, clip);
  // Selecting a clip region copies it, so the handle can go at once. The next line runs to x = 159
  // but shows only up to x = 79; the one after the clip is lifted shows whole.
  DeleteObject(clip);
  MoveToEx(dc, 0, 80, nullptr);
  LineTo(dc, 159, 80);
  SelectClipRgn(dc, nullptr);
  MoveToEx(dc, 0, 84, nullptr);
  LineTo(dc, 159, 84);

  // The original pen and brush go back first, because red and yellow are still selected and are
  // deleted just below.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(red);
  DeleteObject(wide);
  DeleteObject(yellow);
  DeleteObject(hatch);
}

// A mapped scene: anisotropic mapping with origins, as metafile output sets it.
void MappedScene(HDC dc, HDC) {
  // The mode comes before the extents: in the fixed mapping modes the extent calls are ignored.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1000, -500, nullptr);
  SetViewportExtEx(dc, 160, 80, nullptr);
  SetWindowOrgEx(dc, 0, 500, nullptr);
  // With these settings a point lands at x * 160 / 1000 and (500 - y) * 80 / 500 + 10, so the
  // rectangle's corner (100, 400) falls on pixel (16, 26) and (900, 100) on (144, 74).
  SetViewportOrgEx(dc, 0, 10, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 20, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  Rectangle(dc, 100, 400, 900, 100);
  Ellipse(dc, 200, 350, 800, 150);
  // Doubles the window extents to 2000 x -1000, which halves the drawing scale: the line now ends
  // at pixel (80, 50) and not at (160, 90).
  ScaleWindowExtEx(dc, 2, 1, 2, 1, nullptr);
  MoveToEx(dc, 0, 500, nullptr);
  LineTo(dc, 1000, 0);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Every pixel has a value of its own, so a blit that reads from the wrong offset changes the
// compared picture.
struct Source {
  Canvas c{16, 16};
  Source() {
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) c.px[y * 16 + x] = (uint32_t)((x * 16) << 16 | (y * 16) << 8 | 0x40);
  }
};

// Uses EXPECT and not ASSERT because a function that returns a value cannot hold a fatal
// assertion. The caller owns the returned handle.
HMETAFILE Record(const std::function<void(HDC, HDC)>& scene, HDC source) {
  HDC mdc = CreateMetaFileA(nullptr);
  EXPECT_NE(mdc, nullptr);
  EXPECT_EQ(GetObjectType(mdc), (DWORD)OBJ_METADC);
  scene(mdc, source);
  return CloseMetaFile(mdc);
}

std::vector<uint8_t> BitsOf(HMETAFILE mf) {
  // A null buffer asks only for the size; the second call must then deliver exactly that many
  // bytes.
  std::vector<uint8_t> b(GetMetaFileBitsEx(mf, 0, nullptr));
  EXPECT_EQ(GetMetaFileBitsEx(mf, (UINT)b.size(), b.data()), b.size());
  return b;
}

// Each playing gets a new canvas, so nothing left by an earlier one can hide or cause a
// difference.
std::vector<uint32_t> Played(HMETAFILE mf) {
  Canvas c(kW, kH);
  EXPECT_TRUE(PlayMetaFile(c.dc, mf));
  return c.Snapshot();
}

int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
  // Surplus pixels count as differences too, so pictures of unequal size never compare as equal:
  // lengths 5 and 3 with the same first three pixels give 2.
  return n + (int)(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(MetafileTest, PlaybackDrawsWhatTheCallsDraw) {
  Source src;
  struct Case {
    const char* name;
    std::function<void(HDC, HDC)> scene;
  } cases[] = {{"scene", Scene}, {"mapped", MappedScene}};
  for (const Case& k : cases) {
    Canvas direct(kW, kH);
    k.scene(direct.dc, src.c.dc);
    HMETAFILE mf = Record(k.scene, src.c.dc);
    ASSERT_NE(mf, nullptr) << k.name;
    std::vector<uint32_t> played = Played(mf);
    EXPECT_EQ(Differences(direct.Snapshot(), played), 0) << k.name;
    // The picture is not blank: the comparison means something.
    EXPECT_GT(Differences(Canvas(kW, kH).Snapshot(), played), 500) << k.name;
    // Through its bytes it plays the same.
    std::vector<uint8_t> bits = BitsOf(mf);
    HMETAFILE again = SetMetaFileBitsEx((UINT)bits.size(), bits.data());
    ASSERT_NE(again, nullptr) << k.name;
    EXPECT_EQ(Differences(Played(again), played), 0) << k.name;
    HMETAFILE copy = CopyMetaFileA(mf, nullptr);
    EXPECT_EQ(BitsOf(copy), bits);
    DeleteMetaFile(copy);
    DeleteMetaFile(again);
    EXPECT_TRUE(DeleteMetaFile(mf));
    // The handle is gone after the first deletion, and a second one has to be reported as failed.
    EXPECT_FALSE(DeleteMetaFile(mf));
  }
}

TEST(MetafileTest, HeaderAndRecordLayout) {
  HDC mdc = CreateMetaFileA(nullptr);
  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  SelectObject(mdc, pen);
  MoveToEx(mdc, 10, 20, nullptr);
  LineTo(mdc, -5, 40000);  // beyond 16 bits: held at the end of the range
  HMETAFILE mf = CloseMetaFile(mdc);
  // Deleted only after the recording is closed, so no record of the deletion appears in the list
  // expected below.
  DeleteObject(pen);
  ASSERT_NE(mf, nullptr);
  std::vector<uint8_t> b = BitsOf(mf);
  bytes::Reader r(b.data(), b.size());
  EXPECT_EQ(r.U16(), 1);       // in memory
  EXPECT_EQ(r.U16(), 9);       // header words
  EXPECT_EQ(r.U16(), 0x0300);  // version
  // The size is counted in 16-bit words and includes the header: 9 + 8 + 4 + 5 + 5 + 3 = 34 words,
  // or 68 bytes.
  EXPECT_EQ(r.U32(), b.size() / 2);
  EXPECT_EQ(r.U16(), 1);   // one object
  EXPECT_EQ(r.U32(), 8u);  // the pen's record is the largest
  EXPECT_EQ(r.U16(), 0);
  struct Rec {
    uint32_t words;
    uint16_t fn;
    // The parameters in stored order, last argument first for the points, so MoveToEx(10, 20)
    // gives 20, 10. The words field counts three more for the size and function: the pen has 5
    // parameters and 8 words. Its colour takes two words, low one first: RGB(1, 2, 3) is 0x0201,
    // 0x0003.
    std::vector<int> params;
  } expected[] = {
      {8, META_CREATEPENINDIRECT, {PS_DASH, 3, 0, 0x0201, 0x0003}},
      {4, META_SELECTOBJECT, {0}},
      {5, META_MOVETO, {20, 10}},
      {5, META_LINETO, {32767, -5}},
      {3, META_EOF, {}},
  };
  for (const Rec& e : expected) {
    EXPECT_EQ(r.U32(), e.words);
    EXPECT_EQ(r.U16(), e.fn);
    for (int v : e.params) EXPECT_EQ(r.I16(), (int16_t)v) << e.fn;
  }
  EXPECT_TRUE(r.Ok());
  // Nothing may follow the end record.
  EXPECT_EQ(r.Remaining(), 0u);
  DeleteMetaFile(mf);
}

TEST(MetafileTest, ObjectTableStaysSmall) {
  // Pens made, used and deleted one after another leave the table.
  HDC mdc = CreateMetaFileA(nullptr);
  for (int i = 0; i < 500; i++) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(i & 255, 0, 0));
    HGDIOBJ old = SelectObject(mdc, pen);
    LineTo(mdc, i, i);
    // The pen must be out of the context before it is deleted, otherwise its place in the table
    // could not be given to the next one.
    SelectObject(mdc, old);
    DeleteObject(pen);
  }
  HMETAFILE mf = CloseMetaFile(mdc);
  std::vector<uint8_t> b = BitsOf(mf);
  // Bytes 10 and 11 of the header hold the size of the object table, low byte first. Without reuse
  // of places it would be 500 here.
  EXPECT_LE(b[10] | b[11] << 8, 3);
  EXPECT_NE(SetMetaFileBitsEx((UINT)b.size(), b.data()), nullptr);
  DeleteMetaFile(mf);
}

TEST(MetafileTest, PlaysInsideTheCallersSaves) {
  HDC mdc = CreateMetaFileA(nullptr);
  SaveDC(mdc);
  SetTextColor(mdc, RGB(255, 0, 0));
  // During playback the target already holds a save of the caller's, so this level has to be taken
  // relative to the recording's own saves and not as a level of the target.
  RestoreDC(mdc, 1);   // an absolute level of the recording
  RestoreDC(mdc, -1);  // nothing saved any more: not recorded
  HMETAFILE mf = CloseMetaFile(mdc);
  Canvas c(4, 4);
  SetTextColor(c.dc, RGB(0, 0, 255));
  int level = SaveDC(c.dc);
  SetTextColor(c.dc, RGB(0, 255, 0));
  EXPECT_TRUE(PlayMetaFile(c.dc, mf));
  // The caller's own save is still there and its colour is back.
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 255, 0));
  // The level taken before playback must still be valid and lead back to blue.
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 255));
  DeleteMetaFile(mf);
}

TEST(MetafileTest, FileMetafileWrittenAndRead) {
  // A writable array and not a pointer to a literal, since mkdtemp replaces the X characters in
  // place.
  char tmpl[] = "/tmp/tekuma-mf-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // The GDI calls take the Windows form of the path, while the removal at the end uses the host's
  // form.
  std::string win = winpath::ToWindows(std::string(tmpl) + "/picture.wmf");
  Source src;
  HDC mdc = CreateMetaFileA(win.c_str());
  ASSERT_NE(mdc, nullptr);
  Scene(mdc, src.c.dc);
  HMETAFILE written = CloseMetaFile(mdc);
  ASSERT_NE(written, nullptr);
  HMETAFILE read = GetMetaFileA(win.c_str());
  ASSERT_NE(read, nullptr);
  std::vector<uint8_t> b = BitsOf(read);
  EXPECT_EQ(b[0], 2);  // a file's metafile
  EXPECT_EQ(b, BitsOf(written));
  EXPECT_EQ(Differences(Played(read), Played(written)), 0);
  EXPECT_EQ(GetMetaFileA((win + "x").c_str()), nullptr);
  // A folder that cannot hold the file: no recording at all.
  EXPECT_EQ(CreateMetaFileA(winpath::ToWindows(std::string(tmpl) + "/none/a.wmf").c_str()), nullptr);
  DeleteMetaFile(read);
  DeleteMetaFile(written);
  // The file goes first, since rmdir removes only an empty folder.
  std::remove((std::string(tmpl) + "/picture.wmf").c_str());
  rmdir(tmpl);
}

// ---- damaged metafiles ----

// A metafile of a pen, a line, a text and a picture, as bytes.
std::vector<uint8_t> Sample() {
  // The damage cases look up these records by function, so a call taken out here leaves a case
  // without its target.
  HDC mdc = CreateMetaFileA(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(9, 9, 9));
  SelectObject(mdc, pen);
  MoveToEx(mdc, 1, 2, nullptr);
  POINT p[3] = {{1, 1}, {5, 9}, {9, 1}};
  Polyline(mdc, p, 3);
  TextOutA(mdc, 3, 3, "abc", 3);
  Picture pic(4, 4);
  StretchDIBits(mdc, 0, 0, 4, 4, 0, 0, 4, 4, pic.bits.data(), &pic.info, DIB_RGB_COLORS, SRCCOPY);
  HMETAFILE mf = CloseMetaFile(mdc);
  DeleteObject(pen);
  std::vector<uint8_t> b = BitsOf(mf);
  DeleteMetaFile(mf);
  return b;
}

// Byte offset of the n-th record with function fn.
size_t Find(const std::vector<uint8_t>& b, uint16_t fn) {
  // The header takes 9 words, so the first record starts at byte 18. The search stops at the first
  // record that matches.
  size_t pos = 18;
  while (pos + 6 <= b.size()) {
    uint32_t words = b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16 | (uint32_t)b[pos + 3] << 24;
    if ((b[pos + 4] | b[pos + 5] << 8) == fn) return pos;
    // Sizes are in words and cover the whole record. A size of zero would never advance, so the
    // bytes must still be sound up to the record sought.
    pos += words * 2;
  }
  // Zero can stand for not found because the header lies there and no record can.
  return 0;
}

// Stores the low 16 bits, low byte first: 400 becomes 0x90, 0x01.
void Put16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

TEST(MetafileTest, DamagedMetafilesAreRefused) {
  const std::vector<uint8_t> good = Sample();
  // If Find gave 0, a case would overwrite the header and be refused for the wrong reason.
  ASSERT_NE(Find(good, META_POLYLINE), 0u);
  ASSERT_NE(Find(good, META_STRETCHDIB), 0u);
  // Offsets start at a record's first byte: 6 bytes of size and function, then the parameters. The
  // picture record has 11 parameter words, 22 bytes, before its bitmap header, in which the height
  // is at 8 and the bit count at 14. The size written at byte 6 of the file is in words, so giving
  // it the byte count claims twice the data there is.
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 7); }},
      {"header_only_part", [](std::vector<uint8_t>& b) { b.resize(12); }},
      {"size_beyond_bytes", [](std::vector<uint8_t>& b) { Put32(b, 6, (uint32_t)b.size()); }},
      {"not_a_metafile", [](std::vector<uint8_t>& b) { Put16(b, 0, 7); }},
      {"record_size_zero", [](std::vector<uint8_t>& b) { Put32(b, Find(b, META_MOVETO), 0); }},
      {"record_size_beyond_end", [](std::vector<uint8_t>& b) { Put32(b, Find(b, META_MOVETO), 0x40000000); }},
      {"record_cut_short", [](std::vector<uint8_t>& b) { Put32(b, Find(b, META_MOVETO), 4); }},
      {"object_index_beyond_table", [](std::vector<uint8_t>& b) { Put16(b, Find(b, META_SELECTOBJECT) + 6, 5); }},
      {"no_room_for_objects", [](std::vector<uint8_t>& b) { Put16(b, 10, 0); }},
      {"point_count_beyond_record", [](std::vector<uint8_t>& b) { Put16(b, Find(b, META_POLYLINE) + 6, 400); }},
      {"text_beyond_record", [](std::vector<uint8_t>& b) { Put16(b, Find(b, META_TEXTOUT) + 6, 300); }},
      {"picture_taller_than_its_bytes",
       [](std::vector<uint8_t>& b) { Put32(b, Find(b, META_STRETCHDIB) + 6 + 22 + 8, 4000); }},
      {"picture_header_size_wrong",
       [](std::vector<uint8_t>& b) { Put32(b, Find(b, META_STRETCHDIB) + 6 + 22, 0x7FFFFFFF); }},
      {"picture_bit_count_7", [](std::vector<uint8_t>& b) { Put16(b, Find(b, META_STRETCHDIB) + 6 + 22 + 14, 7); }},
  };
  for (const Case& c : cases) {
    // Each case starts from the sound bytes, so a refusal comes from its one change.
    std::vector<uint8_t> b = good;
    c.damage(b);
    EXPECT_EQ(SetMetaFileBitsEx((UINT)b.size(), b.data()), nullptr) << c.name;
  }
  EXPECT_EQ(SetMetaFileBitsEx(0, nullptr), nullptr);
  // A run-length picture is well-formed: the metafile is taken, the picture
  // left out.
  std::vector<uint8_t> rle = good;
  // Byte 16 of the bitmap header is the compression field.
  Put32(rle, Find(rle, META_STRETCHDIB) + 6 + 22 + 16, BI_RLE8);
  HMETAFILE kept = SetMetaFileBitsEx((UINT)rle.size(), rle.data());
  EXPECT_NE(kept, nullptr);
  DeleteMetaFile(kept);
  // The undamaged bytes must be taken, or the refusals above would prove nothing.
  HMETAFILE ok = SetMetaFileBitsEx((UINT)good.size(), good.data());
  ASSERT_NE(ok, nullptr);
  Canvas canvas(16, 16);
  EXPECT_TRUE(PlayMetaFile(canvas.dc, ok));
  EXPECT_FALSE(PlayMetaFile(canvas.dc, nullptr));
  DeleteMetaFile(ok);
}

TEST(MetafileTest, RandomDamageNeverReadsOutside) {
  const std::vector<uint8_t> good = Sample();
  // A fixed seed gives the same damage in each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  Canvas canvas(16, 16);
  int accepted = 0;
  for (int i = 0; i < 3000; i++) {
    std::vector<uint8_t> b = good;
    int flips = 1 + (int)(rng() % 4);
    for (int k = 0; k < flips; k++) b[rng() % b.size()] = (uint8_t)rng();
    // About one input in four is also cut, to any length from zero to one byte less than the
    // whole.
    if (rng() % 4 == 0) b.resize(rng() % b.size());
    // Exact-size copies, so that the sanitizer sees any read past the end.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[b.size() ? b.size() : 1]);
    std::memcpy(exact.get(), b.data(), b.size());
    HMETAFILE mf = SetMetaFileBitsEx((UINT)b.size(), exact.get());
    if (mf) {
      accepted++;
      // The result is not checked: damaged records may fail to play, but must not read outside the
      // bytes.
      PlayMetaFile(canvas.dc, mf);
      DeleteMetaFile(mf);
    }
  }
  // At least one damaged input has to get past the loader, or the player would never be exercised.
  EXPECT_GT(accepted, 0);
}

}  // namespace

namespace {

// A plan as the system writes it: y up (isotropic mapping, negative y
// extent), a wall, a door swing (arc), a pie, a chord and a column circle.
void PlanScene(HDC dc, HDC) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1000, 1000, nullptr);
  SetViewportExtEx(dc, kW, -kW, nullptr);
  // A point lands at x * 0.16 and 120 - y * 0.16, so the ellipse's box from (100, 500) to (250,
  // 350) covers pixels 16 to 40 across and 40 to 64 down.
  SetViewportOrgEx(dc, 0, kH, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  Rectangle(dc, 50, 700, 900, 650);
  Ellipse(dc, 100, 500, 250, 350);  // boxes given top above bottom, as y up gives them
  Arc(dc, 300, 600, 500, 400, 500, 500, 400, 600);
  Pie(dc, 550, 500, 700, 350, 700, 425, 625, 500);
  Chord(dc, 750, 500, 900, 350, 900, 425, 825, 350);
  SelectObject(dc, old);
  DeleteObject(pen);
}

TEST(MetafileTest, PlansWithYUpReachOutsideReadersWhole) {
  Source src;
  Canvas direct(kW, kH);
  PlanScene(direct.dc, src.c.dc);
  HMETAFILE mf = Record(PlanScene, src.c.dc);
  ASSERT_NE(mf, nullptr);
  // The system's own player is unchanged by the normalised boxes.
  EXPECT_EQ(Differences(direct.Snapshot(), Played(mf)), 0);
  // Every box record holds left < right and, y pointing up, top > bottom:
  // the box's corners map to the device's top left and bottom right.
  std::vector<uint8_t> b = BitsOf(mf);
  int boxes = 0;
  for (size_t pos = 18; pos + 6 <= b.size();) {
    bytes::Reader r(b.data() + pos, b.size() - pos);
    uint32_t words = r.U32();
    uint16_t fn = r.U16();
    // No record is shorter than its own size and function, and a size of zero would keep the loop
    // in place.
    if (words < 3) break;
    // Arc, pie and chord carry four more values, their two end points; -1 marks records that are
    // passed over, the rectangle among them.
    int extra = fn == META_ELLIPSE ? 0 : (fn == META_ARC || fn == META_PIE || fn == META_CHORD) ? 4 : -1;
    if (extra >= 0) {
      int16_t v[8];
      for (int i = 0; i < 4 + extra; i++) v[i] = r.I16();
      // Parameters are stored last argument first, so the end points precede the box: for the
      // ellipse the values read 350, 250, 500, 100.
      int bottom = v[extra], right = v[extra + 1], top = v[extra + 2], left = v[extra + 3];
      EXPECT_LT(left, right) << fn;
      EXPECT_GT(top, bottom) << fn;
      ++boxes;
    }
    pos += size_t(words) * 2;
  }
  // Without this count the checks in the loop could pass by matching no record at all.
  EXPECT_EQ(boxes, 4);  // ellipse, arc, pie, chord
  // libwmf draws every shape with positive radii.
  char tmpl[] = "/tmp/tekuma-wmf-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/plan.wmf";
  HMETAFILE saved = CopyMetaFileA(mf, winpath::ToWindows(file).c_str());
  ASSERT_NE(saved, nullptr);
  std::string svg = file + ".svg";
  std::string cmd = "wmf2svg -o '" + svg + "' '" + file + "' 2>/dev/null";
  // The shell also gives a non-zero status when the command is not found. The checks on the
  // records have already run by then; only those on the drawing are skipped.
  if (std::system(cmd.c_str()) != 0) {
    std::remove(file.c_str());
    rmdir(tmpl);
    GTEST_SKIP() << "wmf2svg is not available";
  }
  std::FILE* in = std::fopen(svg.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
  std::fclose(in);
  // Looks for any attribute whose value begins with a minus sign.
  EXPECT_EQ(text.find("=\"-"), std::string::npos) << text;  // no negative radius or size
  size_t ellipses = 0, paths = 0;
  for (size_t at = 0; (at = text.find("<ellipse", at)) != std::string::npos; ++at) ++ellipses;
  for (size_t at = 0; (at = text.find("<path", at)) != std::string::npos; ++at) ++paths;
  // A shape may be written as an ellipse or as a path, so only the sum of both is held to the four
  // curved shapes.
  EXPECT_GE(ellipses + paths, 4u) << text;
  DeleteMetaFile(saved);
  DeleteMetaFile(mf);
  std::remove(svg.c_str());
  std::remove(file.c_str());
  rmdir(tmpl);
}

}  // namespace
