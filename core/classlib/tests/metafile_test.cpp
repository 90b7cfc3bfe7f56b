// The metafile object: placeable files written and read back, read by an
// outside program, plain metafiles, and the file faults it reports.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/classlib/metafile.h"
#include "platform/base/bytes.h"
#include "platform/kernel/paths.h"

namespace {

class MetafileObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-cmf-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    for (const std::string& f : made_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  // The Linux path and the Windows text of a file in the test's folder.
  std::string Linux(const char* name) {
    made_.push_back(dir_ + "/" + name);
    return made_.back();
  }
  std::string Win(const char* name) { return winpath::ToWindows(Linux(name)); }

  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void Save(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), (std::streamsize)b.size());
  }

  // A drawing in a 1000 x 500 window: a frame, a filled ellipse, a line and
  // a text.
  static void Draw(C_METAFILE& m) {
    HDC dc = m.Create();
    ASSERT_NE(dc, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 1000, 500, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 10, RGB(200, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 10, 10, 990, 490);
    Ellipse(dc, 100, 100, 400, 400);
    MoveToEx(dc, 500, 50, nullptr);
    LineTo(dc, 950, 450);
    HFONT font = CreateFontA(60, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 520, 300, "Tekuma", 6);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(font);
    DeleteObject(pen);
    DeleteObject(brush);
    EXPECT_EQ(m.Close(), 1);
    ASSERT_NE(m.m_metafile, nullptr);
    EXPECT_EQ(m.m_recordDC, nullptr);
  }

  std::string dir_;
  std::vector<std::string> made_;
};

std::vector<uint32_t> Render(C_METAFILE& m) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 100, 50);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT all{0, 0, 100, 50};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 100, 50, nullptr);
  EXPECT_EQ(m.Play(dc), 1);
  // The play leaves the context's own state as it was.
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  std::vector<uint32_t> px;
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 100; x++) px.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  return px;
}

TEST_F(MetafileObjectTest, PlaceableFileReadsBackWithItsBoxAndUnits) {
  C_METAFILE m;
  Draw(m);
  int box[4] = {0, 0, 1000, 500};
  std::string path = Win("drawing.wmf");
  ASSERT_EQ(m.Write(path.c_str(), box, 1440), 1);

  std::vector<uint8_t> b = Bytes(made_.back());
  ASSERT_GE(b.size(), 22u + 18u);
  bytes::Reader r(b.data(), b.size());
  EXPECT_EQ(r.U32(), kPlaceableKey);
  EXPECT_EQ(r.U16(), 0);
  EXPECT_EQ(r.I16(), 0);
  EXPECT_EQ(r.I16(), 0);
  EXPECT_EQ(r.I16(), 1000);
  EXPECT_EQ(r.I16(), 500);
  EXPECT_EQ(r.U16(), 1440);
  EXPECT_EQ(r.U32(), 0u);
  uint16_t sum = 0;
  for (int i = 0; i < 10; i++) sum ^= (uint16_t)(b[2 * i] | b[2 * i + 1] << 8);
  EXPECT_EQ(r.U16(), sum);
  EXPECT_EQ(PlaceableChecksum(b.data()), sum);
  // Then the metafile itself, its size field counting 16-bit words.
  bytes::Reader mh(b.data() + 22, 18);
  mh.Skip(6);
  EXPECT_EQ(b.size(), 22u + mh.U32() * 2);

  C_METAFILE back;
  ASSERT_EQ(back.Read(path.c_str()), 1);
  ASSERT_NE(back.m_metafile, nullptr);
  int got[4] = {-1, -1, -1, -1}, units = 0;
  EXPECT_EQ(back.Bounds(got, &units), 1);
  EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(box, box + 4));
  EXPECT_EQ(units, 1440);
  // Written again, the bytes are the same.
  std::string again = Win("again.wmf");
  ASSERT_EQ(back.Write(again.c_str(), got, (unsigned short)units), 1);
  EXPECT_EQ(Bytes(made_.back()), b);
  // And it draws what the recording drew.
  std::vector<uint32_t> a = Render(m), c = Render(back);
  EXPECT_EQ(a, c);
  int drawn = 0;
  for (uint32_t v : c) drawn += v != RGB(255, 255, 255);
  EXPECT_GT(drawn, 1000);
}

TEST_F(MetafileObjectTest, OutsideReaderRendersThePlaceableFile) {
  C_METAFILE m;
  Draw(m);
  int box[4] = {0, 0, 1000, 500};
  std::string wmf = Linux("outside.wmf");
  ASSERT_EQ(m.Write(winpath::ToWindows(wmf).c_str(), box, 1440), 1);
  if (system("command -v wmf2svg > /dev/null 2>&1") != 0) GTEST_SKIP() << "wmf2svg is not installed";
  std::string svg = Linux("outside.svg");
  std::string cmd = "wmf2svg -o '" + svg + "' '" + wmf + "' > /dev/null 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0);
  std::ifstream in(svg);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("<svg"), std::string::npos);
  // The frame, the ellipse, the line and the text are all there.
  EXPECT_NE(text.find("<rect"), std::string::npos) << text;
  EXPECT_NE(text.find("<ellipse"), std::string::npos) << text;
  EXPECT_NE(text.find("<line"), std::string::npos) << text;
  EXPECT_NE(text.find("Tekuma"), std::string::npos) << text;
  // Scaled by the box: the picture is twice as wide as high, and the frame
  // spans 980 of its 1000 units.
  auto number = [&](const std::string& from, const char* attr) {
    size_t at = text.find(from);
    if (at == std::string::npos) return -1.0;
    at = text.find(attr, at);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + std::strlen(attr));
  };
  double w = number("<svg", "width=\""), h = number("<svg", "height=\"");
  ASSERT_GT(h, 0);
  EXPECT_NEAR(w / h, 2.0, 0.01);
  EXPECT_NEAR(number("<rect", "width=\"") / w, 0.98, 0.005);
}

// A plan as the system writes it: device units of a tenth of a millimetre
// with y up, the window origin at the extent's upper left and its extent
// negative in y, in a placeable file of 254 units an inch. A wall, a door
// swing (arc), a pie, a chord and a column circle, their boxes given top
// above bottom.
TEST_F(MetafileObjectTest, ImageMagickDrawsEveryShapeOfAPlan) {
  if (system("convert -list format 2>/dev/null | grep -q ' WMF'") != 0)
    GTEST_SKIP() << "ImageMagick with its WMF reader is not installed";
  const int X1 = 0, Y1 = 300, X2 = 1000, Y2 = 750;
  C_METAFILE m;
  HDC dc = m.Create();
  ASSERT_NE(dc, nullptr);
  SetWindowOrgEx(dc, X1, Y2, nullptr);
  SetWindowExtEx(dc, X2 - X1, Y1 - Y2, nullptr);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 50, 700, 900, 650);
  Ellipse(dc, 100, 500, 250, 350);
  Arc(dc, 300, 600, 500, 400, 500, 500, 400, 600);
  Pie(dc, 550, 500, 700, 350, 700, 425, 625, 500);
  Chord(dc, 750, 500, 900, 350, 900, 425, 825, 350);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  ASSERT_EQ(m.Close(), 1);
  int box[4] = {X1, Y1, X2, Y2};
  std::string wmf = Linux("plan.wmf"), png = Linux("plan.png");
  ASSERT_EQ(m.Write(winpath::ToWindows(wmf).c_str(), box, 254), 1);
  if (getenv("KEEPWMF")) system(("cp '" + wmf + "' /tmp/f2exp/plan.wmf").c_str());
  // ImageMagick sizes the picture by the box and fits what is drawn into it.
  std::string cmd = "convert -density 72 '" + wmf + "' -background white -alpha remove -depth 8 gray:- 2>/dev/null";
  FILE* in = popen(cmd.c_str(), "r");
  ASSERT_NE(in, nullptr);
  std::vector<uint8_t> grey;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, in)) > 0;) grey.insert(grey.end(), buf, buf + n);
  ASSERT_EQ(pclose(in), 0) << "ImageMagick cannot read the plan";
  const int width = 284, height = 128;  // 100 mm x 45 mm at 72 dots an inch
  ASSERT_EQ(grey.size(), size_t(width * height));
  // Thin lines come out grey where they fall between pixels.
  auto dark = [&](int x, int y) { return grey[size_t(y) * width + x] < 240; };
  // The ink spans the wall's ends (x 50 to 900) and the wall's upper face to
  // the bottoms of the column and chord (y 700 to 350).
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      if (dark(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GT(x1 - x0, width / 2);
  ASSERT_GT(y1 - y0, height / 2);
  // Probes in plan units: dark on each outline, light beside it, so a shape
  // left out, drawn upside down or on its other side shows.
  struct Probe {
    const char* what;
    double x, y;
    bool dark;
  } probes[] = {
      {"wall, upper face", 475, 700, true},   {"wall, lower face", 475, 650, true},
      {"inside the wall", 475, 675, false},   {"column, left", 100, 425, true},
      {"column, top", 175, 500, true},        {"inside the column", 175, 425, false},
      {"door swing", 470.7, 570.7, true},     {"door swing, open side", 329.3, 429.3, false},
      {"pie, its arc", 678, 478, true},       {"pie, its edge to the centre", 662, 425, true},
      {"pie, left out", 572, 372, false},     {"chord, its arc", 750, 425, true},
      {"chord, its cut", 862.5, 387.5, true}, {"chord, left out", 878, 372, false},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    int px = int(std::lround(x0 + (p.x - 50) * (x1 - x0) / 850)),
        py = int(std::lround(y0 + (700 - p.y) * (y1 - y0) / 350));
    int ink = 0;
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        ink += dark(std::max(0, std::min(width - 1, px + dx)), std::max(0, std::min(height - 1, py + dy)));
    EXPECT_EQ(ink > 0, p.dark) << "at " << px << ", " << py << " of " << width << " x " << height;
  }
}

TEST_F(MetafileObjectTest, PlainMetafileHasAnEmptyBox) {
  HDC dc = CreateMetaFileA(nullptr);
  Rectangle(dc, 1, 1, 20, 20);
  HMETAFILE mf = CloseMetaFile(dc);
  std::vector<uint8_t> b(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, (UINT)b.size(), b.data());
  DeleteMetaFile(mf);
  std::string path = Linux("plain.wmf");
  Save(path, b);

  C_METAFILE m;
  m.m_left = m.m_right = 7;
  m.m_units = 9;
  ASSERT_EQ(m.Read(winpath::ToWindows(path).c_str()), 1);
  EXPECT_NE(m.m_metafile, nullptr);
  int box[4], units = -1;
  m.Bounds(box, &units);
  EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>(4, 0));
  EXPECT_EQ(units, 0);
  EXPECT_EQ(m.Clear(), 1);
  EXPECT_EQ(m.m_metafile, nullptr);
}

TEST_F(MetafileObjectTest, FileFaults) {
  C_METAFILE m;
  Draw(m);
  int box[4] = {-10, -20, 300, 400};
  std::string good = Win("good.wmf");
  ASSERT_EQ(m.Write(good.c_str(), box, 254), 1);
  const std::vector<uint8_t> bytes = Bytes(made_.back());

  // No file: 0, and the object holds nothing.
  C_METAFILE r;
  EXPECT_EQ(r.Read(Win("missing.wmf").c_str()), 0);
  EXPECT_EQ(r.m_metafile, nullptr);

  // More than the header announces (beyond the 128 spare bytes): 0.
  std::vector<uint8_t> longer = bytes;
  longer.resize(bytes.size() + 129, 0);
  std::string longPath = Linux("long.wmf");
  Save(longPath, longer);
  EXPECT_EQ(r.Read(winpath::ToWindows(longPath).c_str()), 0);
  EXPECT_EQ(r.m_metafile, nullptr);
  // Up to 128 spare bytes are taken.
  longer.resize(bytes.size() + 128);
  Save(longPath, longer);
  EXPECT_EQ(r.Read(winpath::ToWindows(longPath).c_str()), 1);
  EXPECT_NE(r.m_metafile, nullptr);

  // A damaged metafile behind a good header: 1, no metafile, the box as read;
  // playing draws nothing and does not fail.
  struct Damage {
    const char* name;
    size_t keep;         // bytes kept
    uint32_t sizeField;  // 0: as written
  } damages[] = {
      {"truncated", bytes.size() - 10, 0},
      {"header_only", 22 + 18, 0},
      {"huge_size_field", bytes.size(), 0x7FFFFFFFu},
      {"placeable_header_only", 22, 0},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> b(bytes.begin(), bytes.begin() + (ptrdiff_t)d.keep);
    if (d.sizeField) {
      for (int i = 0; i < 4; i++) b[22 + 6 + i] = (uint8_t)(d.sizeField >> (8 * i));
    }
    std::string p = Linux("damaged.wmf");
    Save(p, b);
    C_METAFILE x;
    EXPECT_EQ(x.Read(winpath::ToWindows(p).c_str()), 1) << d.name;
    EXPECT_EQ(x.m_metafile, nullptr) << d.name;
    int got[4], units = 0;
    x.Bounds(got, &units);
    EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(box, box + 4)) << d.name;
    EXPECT_EQ(units, 254) << d.name;
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(x.Play(dc), 1) << d.name;
    DeleteDC(dc);
  }

  // Writing: nothing held, an unwritable place.
  C_METAFILE empty;
  EXPECT_EQ(empty.Write(Win("none.wmf").c_str(), box, 254), 0);
  EXPECT_EQ(m.Write(winpath::ToWindows(dir_ + "/no/such/folder.wmf").c_str(), box, 254), 0);
}

TEST_F(MetafileObjectTest, WriteTakesTheGivenMetafile) {
  C_METAFILE m;
  Draw(m);
  HDC dc = CreateMetaFileA(nullptr);
  Ellipse(dc, 0, 0, 10, 10);
  HMETAFILE other = CloseMetaFile(dc);
  int box[4] = {0, 0, 10, 10};
  std::string path = Win("taken.wmf");
  ASSERT_EQ(m.Write(other, path.c_str(), box, 96), 1);
  EXPECT_EQ(m.m_metafile, other);
  std::vector<uint8_t> b = Bytes(made_.back());
  std::vector<uint8_t> bits(GetMetaFileBitsEx(other, 0, nullptr));
  GetMetaFileBitsEx(other, (UINT)bits.size(), bits.data());
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 22, b.end()), bits);
  // A second recording replaces the held one; a recording dropped midway
  // leaves nothing behind.
  m.Create();
  m.Create();
  EXPECT_EQ(m.Close(), 1);
  EXPECT_NE(m.m_metafile, other);
  EXPECT_EQ(m.Close(), 1);  // nothing recording: the held metafile stays
  EXPECT_NE(m.m_metafile, nullptr);
}

}  // namespace
