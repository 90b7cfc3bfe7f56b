// The virtual printer: its device mode and papers, its capabilities and
// escapes, and print jobs that end as PDF files and page pictures.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <sched.h>
#include <sys/resource.h>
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

#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/tests/shell.h"
#include "platform/kernel/lasterror.h"
#include "platform/kernel/profile.h"

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  bool Read(const std::string& path) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return false;
    w = (int)img.width;
    h = (int)img.height;
    return true;
  }
  COLORREF At(int x, int y) const {
    const uint8_t* p = &rgb[((size_t)y * w + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

bool Near(COLORREF a, COLORREF b, int tol = 40) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-print-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    TekumaSetPrintFolder(dir_.c_str());
    TekumaSetPrintPictures(0);
  }
  void TearDown() override {
    TekumaSetPrintFolder(nullptr);
    TekumaSetPrintPictures(0);
    if (!getenv("TEKUMA_KEEP_PRINT_TEST")) Shell("rm -rf '" + dir_ + "'");
  }
  // Files of the folder, hidden ones included.
  std::vector<std::string> Files() {
    std::vector<std::string> out;
    std::istringstream in(Shell("ls -A '" + dir_ + "'"));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  HDC Printer(short paper = DMPAPER_A4, short orientation = DMORIENT_PORTRAIT) {
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = paper;
    dm.dmOrientation = orientation;
    return CreateDCA("WINSPOOL", TEKUMA_PRINTER_NAME, nullptr, &dm);
  }
  std::string dir_;
};

// One page with the kinds of drawing a drawing sheet has, placed in paper
// coordinates (the viewport origin moved by the printing offset).
void DrawSheet(HDC dc, const char* title) {
  POINT off{};
  Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off);
  SetMapMode(dc, MM_TEXT);
  SetViewportOrgEx(dc, -off.x, -off.y, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 600, 600, 1800, 1200);  // 1 to 3 inches across, 1 to 2 down
  HPEN blue = CreatePen(PS_SOLID, 24, RGB(0, 0, 255));
  SelectObject(dc, blue);
  MoveToEx(dc, 600, 1500, nullptr);
  LineTo(dc, 3000, 1500);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 2400, 2400, 3600, 3600);
  HFONT font =
      CreateFontA(-150, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "ＭＳ ゴシック");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 600, 2000, title, (int)std::strlen(title));
  // A 2 x 2 picture in memory, stretched over an inch.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bm = CreateCompatibleBitmap(dc, 2, 2);
  HGDIOBJ oldBm = SelectObject(mem, bm);
  SetPixel(mem, 0, 0, RGB(0, 128, 0));
  SetPixel(mem, 1, 0, RGB(255, 255, 0));
  SetPixel(mem, 0, 1, RGB(255, 255, 0));
  SetPixel(mem, 1, 1, RGB(0, 128, 0));
  StretchBlt(dc, 3000, 600, 600, 600, mem, 0, 0, 2, 2, SRCCOPY);
  SelectObject(mem, oldBm);
  DeleteObject(bm);
  DeleteDC(mem);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(font);
  DeleteObject(blue);
  DeleteObject(red);
}

TEST(VirtualPrinter, DeviceModeBytesAsDriversHaveThem) {
  HANDLE h = nullptr;
  char name[] = TEKUMA_PRINTER_NAME;
  ASSERT_TRUE(OpenPrinterA(name, &h, nullptr));
  LONG size = DocumentPropertiesA(nullptr, h, name, nullptr, nullptr, 0);
  ASSERT_EQ(size, 156 + TEKUMA_PRINTER_EXTRA);
  std::vector<unsigned char> b((size_t)size, 0xEE);
  ASSERT_EQ(DocumentPropertiesA(nullptr, h, name, reinterpret_cast<DEVMODEA*>(b.data()), nullptr, DM_OUT_BUFFER), 1);
  auto word = [&](int at) { return b[at] | b[at + 1] << 8; };
  struct Field {
    const char* what;
    int offset, value;
  } fields[] = {
      {"dmSpecVersion", 32, DM_SPECVERSION},
      {"dmSize", 36, 156},
      {"dmDriverExtra", 38, TEKUMA_PRINTER_EXTRA},
      {"dmOrientation", 44, DMORIENT_PORTRAIT},
      {"dmPaperSize", 46, DMPAPER_A4},
      {"dmPaperLength", 48, 2970},
      {"dmPaperWidth", 50, 2100},
      {"dmScale", 52, 100},
      {"dmCopies", 54, 1},
      {"dmPrintQuality", 58, 600},
      {"dmColor", 60, DMCOLOR_COLOR},
      {"dmYResolution", 64, 600},
  };
  for (const Field& f : fields) EXPECT_EQ(word(f.offset), f.value) << f.what;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data())), TEKUMA_PRINTER_NAME);
  EXPECT_EQ(b[40] | b[41] << 8, (int)(DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE) |
                                    DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX |
                                    DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[156]), 4), "TKVP");

  // A caller's fields are taken where the printer can do them, else the printer's stay.
  DEVMODEA in{};
  in.dmSize = sizeof in;
  in.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  in.dmPaperSize = 4242;  // no such paper
  in.dmCopies = 3;
  in.dmPrintQuality = 1234;
  DEVMODEA* out = reinterpret_cast<DEVMODEA*>(b.data());
  ASSERT_EQ(DocumentPropertiesA(nullptr, h, name, out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
  EXPECT_EQ(out->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(out->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(out->dmCopies, 3);
  EXPECT_EQ(out->dmPrintQuality, 600);
  EXPECT_TRUE(ClosePrinter(h));
  EXPECT_FALSE(ClosePrinter(h));

  char other[] = "Office Laser";
  HANDLE o = nullptr;
  EXPECT_FALSE(OpenPrinterA(other, &o, nullptr));
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(DocumentPropertiesA(nullptr, (HANDLE)0x1234, other, nullptr, nullptr, 0), -1);
}

TEST(VirtualPrinter, PapersNamesAndSizes) {
  const char* dev = TEKUMA_PRINTER_NAME;
  int n = DeviceCapabilitiesA(dev, "FILE:", DC_PAPERS, nullptr, nullptr);
  ASSERT_GT(n, 8);
  EXPECT_EQ(DeviceCapabilitiesA(dev, "FILE:", DC_PAPERNAMES, nullptr, nullptr), n);
  EXPECT_EQ(DeviceCapabilitiesA(dev, "FILE:", DC_PAPERSIZE, nullptr, nullptr), n);
  std::vector<WORD> ids((size_t)n);
  std::vector<char> names((size_t)n * 64, 'x');
  std::vector<POINT> sizes((size_t)n);
  DeviceCapabilitiesA(dev, "FILE:", DC_PAPERS, reinterpret_cast<char*>(ids.data()), nullptr);
  DeviceCapabilitiesA(dev, "FILE:", DC_PAPERNAMES, names.data(), nullptr);
  DeviceCapabilitiesA(dev, "FILE:", DC_PAPERSIZE, reinterpret_cast<char*>(sizes.data()), nullptr);
  struct Case {
    const char* name;
    int id, w, h;
  } cases[] = {
      {"A4", DMPAPER_A4, 2100, 2970},         {"A3", DMPAPER_A3, 2970, 4200},
      {"A2", DMPAPER_A2, 4200, 5940},         {"A1", DMPAPER_TEKUMA_A1, 5940, 8410},
      {"A0", DMPAPER_TEKUMA_A0, 8410, 11890}, {"B4 (JIS)", DMPAPER_B4, 2570, 3640},
      {"B5 (JIS)", DMPAPER_B5, 1820, 2570},   {"Letter", DMPAPER_LETTER, 2159, 2794},
  };
  for (const Case& c : cases) {
    int at = -1;
    for (int i = 0; i < n; i++)
      if (std::strncmp(&names[(size_t)i * 64], c.name, 64) == 0) at = i;
    ASSERT_GE(at, 0) << c.name;
    EXPECT_EQ(ids[(size_t)at], c.id) << c.name;
    EXPECT_EQ(sizes[(size_t)at].x, c.w) << c.name;
    EXPECT_EQ(sizes[(size_t)at].y, c.h) << c.name;
    // Each name fills its 64 bytes with zeros after it.
    for (size_t k = std::strlen(c.name); k < 64; k++) ASSERT_EQ(names[(size_t)at * 64 + k], 0) << c.name;
  }
  EXPECT_EQ(DeviceCapabilitiesA(dev, "FILE:", DC_SIZE, nullptr, nullptr), 156);
  EXPECT_EQ(DeviceCapabilitiesA(dev, "FILE:", DC_EXTRA, nullptr, nullptr), TEKUMA_PRINTER_EXTRA);
  EXPECT_EQ(DeviceCapabilitiesA(dev, "FILE:", DC_BINS, nullptr, nullptr), 1);
  EXPECT_EQ(DeviceCapabilitiesA("Office Laser", "Ne00:", DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesA(nullptr, nullptr, DC_PAPERS, nullptr, nullptr), -1);
}

TEST(VirtualPrinter, CapabilitiesAndPrintingOffsetAgree) {
  struct Case {
    const char* what;
    short paper, orientation;
    int w, h;
  } cases[] = {
      {"A4 portrait", DMPAPER_A4, DMORIENT_PORTRAIT, 4961, 7016},
      {"A3 landscape", DMPAPER_A3, DMORIENT_LANDSCAPE, 9921, 7016},
      {"A1 portrait", DMPAPER_TEKUMA_A1, DMORIENT_PORTRAIT, 14031, 19866},
      {"B5 landscape", DMPAPER_B5, DMORIENT_LANDSCAPE, 6071, 4299},
  };
  for (const Case& c : cases) {
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = c.paper;
    dm.dmOrientation = c.orientation;
    for (bool info : {false, true}) {
      HDC dc = info ? CreateICA("WINSPOOL", TEKUMA_PRINTER_NAME, nullptr, &dm)
                    : CreateDCA("WINSPOOL", TEKUMA_PRINTER_NAME, nullptr, &dm);
      ASSERT_NE(dc, nullptr) << c.what;
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600) << c.what;
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600) << c.what;
      EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.w) << c.what;
      EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.h) << c.what;
      int ox = GetDeviceCaps(dc, PHYSICALOFFSETX), oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
      EXPECT_EQ(ox, 100) << c.what;
      EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.w - 2 * ox) << c.what;
      EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.h - 2 * oy) << c.what;
      POINT off{-1, -1}, phys{-1, -1};
      EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off), 1) << c.what;
      EXPECT_EQ(off.x, ox);
      EXPECT_EQ(off.y, oy);
      EXPECT_EQ(ExtEscape(dc, GETPHYSPAGESIZE, 0, nullptr, sizeof phys, reinterpret_cast<char*>(&phys)), 1);
      EXPECT_EQ(phys.x, c.w);
      EXPECT_EQ(phys.y, c.h);
      // Too small an answer buffer is refused, not overrun.
      char small[4] = {1, 2, 3, 4};
      EXPECT_EQ(ExtEscape(dc, GETPRINTINGOFFSET, 0, nullptr, sizeof small, small), 0);
      EXPECT_EQ(small[0], 1);
      DeleteDC(dc);
    }
  }
  // The screen has no printing offset.
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  POINT off{};
  EXPECT_EQ(Escape(screen, GETPRINTINGOFFSET, 0, nullptr, &off), 0);
  DeleteDC(screen);
}

TEST_F(Printing, TwoPagesBecomeAPdfAndPictures) {
  TekumaSetPrintPictures(50);
  HDC dc = Printer();
  ASSERT_NE(dc, nullptr);
  DOCINFOA di{sizeof(DOCINFOA), "平面図 1階", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0) << TekumaLastPrintError();
  ASSERT_GT(StartPage(dc), 0);
  DrawSheet(dc, "平面図 ABC");
  EXPECT_EQ(TekumaGetDCBitmap(dc), nullptr);  // pages are recorded, never drawn into memory
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  DrawSheet(dc, "立面図 DEF");
  ASSERT_GT(EndPage(dc), 0);
  // Nothing is written under the final name before the job ends.
  std::string pdf = dir_ + "/" + u8"平面図 1階.pdf";
  EXPECT_FALSE(Exists(pdf));
  ASSERT_GT(EndDoc(dc), 0) << TekumaLastPrintError();
  DeleteDC(dc);
  ASSERT_TRUE(Exists(pdf));
  EXPECT_EQ(std::string(TekumaLastPrintedFile()), pdf);
  EXPECT_EQ(Files().size(), 3u);  // the document and two pictures, no temporary file left

  std::string info = Shell("pdfinfo '" + pdf + "' 2>&1");
  size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2) << info;
  EXPECT_NE(info.find("595.276 x 841.89"), std::string::npos) << info;  // A4 in points, the paper exactly
  // The document's name is its title; the file has the permissions of a new file.
  size_t title = info.find("Title:");
  ASSERT_NE(title, std::string::npos) << info;
  EXPECT_EQ(info.find(u8"平面図 1階", title), info.find_first_not_of(' ', title + 6)) << info;
  struct stat st {};
  ASSERT_EQ(stat(pdf.c_str(), &st), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  // The texts are text in the document, in the font they were drawn with.
  std::string text = Shell("pdftotext '" + pdf + "' - 2>&1");
  EXPECT_NE(text.find(u8"平面図 ABC"), std::string::npos) << text;
  EXPECT_NE(text.find(u8"立面図 DEF"), std::string::npos) << text;
  std::string fonts = Shell("pdffonts '" + pdf + "' 2>&1");
  EXPECT_NE(fonts.find("IPA"), std::string::npos) << fonts;

  // Poppler's rendering of the document and the printer's own picture show the same page.
  Shell("pdftoppm -r 50 -png '" + pdf + "' '" + dir_ + "/poppler'");
  Picture ours, theirs;
  ASSERT_TRUE(ours.Read(dir_ + "/" + u8"平面図 1階-1.png"));
  ASSERT_TRUE(theirs.Read(dir_ + "/poppler-1.png"));
  EXPECT_EQ(ours.w, 413);
  EXPECT_EQ(ours.h, 585);
  // Poppler rounds the page's pixel size up.
  ASSERT_NEAR(theirs.w, ours.w, 1);
  ASSERT_NEAR(theirs.h, ours.h, 1);
  struct Probe {
    const char* what;
    int x, y;
    COLORREF c;
  } probes[] = {
      {"red box", 100, 75, RGB(255, 0, 0)},
      {"outside the box", 160, 75, RGB(255, 255, 255)},
      {"blue line", 150, 125, RGB(0, 0, 255)},
      {"picture, green quarter", 262, 62, RGB(0, 128, 0)},
      {"picture, yellow quarter", 287, 62, RGB(255, 255, 0)},
      {"inside the circle", 250, 250, RGB(255, 255, 255)},
      {"margin", 2, 2, RGB(255, 255, 255)},
  };
  for (const Picture* p : {&ours, &theirs})
    for (const Probe& pr : probes)
      EXPECT_TRUE(Near(p->At(pr.x, pr.y), pr.c)) << pr.what << (p == &ours ? " (ours)" : " (pdf)");
  // The text: its dark pixels fall where poppler's are.
  int dark = 0, both = 0, theirsDark = 0;
  auto isDark = [](COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; };
  for (int y = 150; y < 190; y++)
    for (int x = 40; x < 140; x++) {
      bool da = isDark(ours.At(x, y)), db = isDark(theirs.At(x, y)), near = false;
      for (int k = -1; k <= 1; k++)
        for (int m = -1; m <= 1; m++) near = near || isDark(theirs.At(x + m, y + k));
      dark += da;
      theirsDark += db;
      both += da && near;
    }
  EXPECT_GT(dark, 60);
  EXPECT_NEAR(theirsDark, dark, dark / 4);
  EXPECT_GT(both, dark * 9 / 10);
}

TEST_F(Printing, LargeSheetsAreNeverHeldAsBitmaps) {
  struct rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  HDC dc = Printer(DMPAPER_TEKUMA_A1);
  ASSERT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 14031);
  DOCINFOA di{sizeof(DOCINFOA), "A1 sheet", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  DrawSheet(dc, "A1");
  RECT all{0, 0, 14000, 19800};
  FillRect(dc, &all, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(TekumaGetDCBitmap(dc), nullptr);
  DeleteDC(dc);
  getrusage(RUSAGE_SELF, &after);
  // A page of 14031 x 19866 pixels would take over a gigabyte.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 300L * 1024);
  std::string info = Shell("pdfinfo '" + dir_ + "/A1 sheet.pdf' 2>&1");
  EXPECT_NE(info.find("1683.7"), std::string::npos) << info;  // 594 mm in points
}

// The file a person chose takes the next document, replacing one of that
// name; the one after goes to the print folder again.
TEST_F(Printing, TheChosenFileTakesTheNextDocumentOnly) {
  EXPECT_TRUE(TekumaPrintFolderNamed());
  const std::string chosen = dir_ + "/chosen.pdf";
  Shell("echo old > '" + chosen + "'");
  TekumaSetNextPrintFile(chosen.c_str());
  for (int i = 0; i < 2; ++i) {
    HDC dc = Printer();
    DOCINFOA di{sizeof(DOCINFOA), "plan", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0) << TekumaLastPrintError();
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(TekumaLastPrintedFile(), i == 0 ? chosen : dir_ + "/plan.pdf");
  }
  EXPECT_EQ(Shell("head -c 5 '" + chosen + "'"), "%PDF-");
}

TEST_F(Printing, ManyLinesPrintAsOneOutlineEach) {
  // A drawing of many short lines: each shows on paper, and the document stays small.
  HDC dc = Printer();
  DOCINFOA di{sizeof(DOCINFOA), "grid", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  HPEN pen = CreatePen(PS_SOLID, 6, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  for (int row = 0; row < 40; row++)
    for (int k = 0; k < 100; k++) {
      MoveToEx(dc, 100 + k * 40, 100 + row * 120, nullptr);
      LineTo(dc, 120 + k * 40, 100 + row * 120);
    }
  // A polyline drawn piece by piece: each piece starts where the last ended.
  MoveToEx(dc, 100, 5000, nullptr);
  for (int k = 1; k <= 40; k++) LineTo(dc, 100 + k * 100, k % 2 ? 5300 : 5000);
  SelectObject(dc, old);
  DeleteObject(pen);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string pdf = dir_ + "/grid.pdf";
  struct stat st;
  ASSERT_EQ(stat(pdf.c_str(), &st), 0);
  EXPECT_LT(st.st_size, 200 * 1024);
  Shell("pdftoppm -r 150 -png '" + pdf + "' '" + dir_ + "/grid'");
  Picture p;
  ASSERT_TRUE(p.Read(dir_ + "/grid-1.png"));
  // At 150 dpi a device unit is a quarter pixel: line k of row r lies at
  // x = (100 + offset + k * 40 + 10) / 4, y = (100 + offset + r * 120) / 4.
  int hits = 0;
  for (int row = 0; row < 40; row++)
    for (int k = 0; k < 100; k++) {
      int x = (100 + 100 + k * 40 + 10) / 4, y = (100 + 100 + row * 120 + 1) / 4;
      hits += GetRValue(p.At(x, y)) < 128;
    }
  EXPECT_EQ(hits, 4000);
  int gaps = 0;
  for (int k = 0; k < 100; k++) gaps += GetRValue(p.At((200 + k * 40 + 32) / 4, (200 + 1) / 4)) > 200;
  EXPECT_EQ(gaps, 100);  // the lines do not run into each other
}

// The content streams of a document, inflated (cairo compresses every one).
std::string ContentOf(const std::string& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), out;
  for (size_t p = d.find("stream\n"); p != std::string::npos; p = d.find("stream\n", p + 1)) {
    if (p >= 3 && d.compare(p - 3, 3, "end") == 0) continue;
    std::vector<unsigned char> buf(1 << 22);
    uLongf n = buf.size();
    size_t start = p + 7, end = d.find("endstream", start);
    if (end == std::string::npos) break;
    if (uncompress(buf.data(), &n, (const Bytef*)d.data() + start, (uLong)(end - start)) == Z_OK)
      out.append((const char*)buf.data(), n);
  }
  return out;
}

TEST_F(Printing, CosmeticPensAreHairlines) {
  // Lines of a cosmetic pen are the thinnest a viewer or printer draws: one
  // dark pixel across at any zoom; a wide pen keeps its width.
  HDC dc = Printer();
  DOCINFOA di{sizeof(DOCINFOA), "hairlines", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  HPEN pens[] = {CreatePen(PS_SOLID, 0, 0), CreatePen(PS_SOLID, 1, 0),
                 ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &lb, 0, nullptr), CreatePen(PS_DASH, 0, 0),
                 CreatePen(PS_SOLID, 24, 0)};
  const int kRows = 5;
  for (int i = 0; i < kRows; i++) {
    HGDIOBJ old = SelectObject(dc, pens[i]);
    MoveToEx(dc, 500, 1000 + 400 * i, nullptr);
    LineTo(dc, 3500, 1000 + 400 * i);
    SelectObject(dc, old);
    DeleteObject(pens[i]);
  }
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string pdf = dir_ + "/hairlines.pdf";
  std::string content = ContentOf(pdf);
  EXPECT_NE(content.find("\n0 w\n"), std::string::npos) << content;
  EXPECT_EQ(content.find("0.0123"), std::string::npos) << content;
  // 24 units at 600 dpi, in device units under the page's matrix of 0.12 points a unit.
  EXPECT_NE(content.find("0.12 0 0 0.12 "), std::string::npos) << content;
  EXPECT_NE(content.find("\n24 w\n"), std::string::npos) << content;
  EXPECT_NE(Shell("pdfinfo '" + pdf + "' 2>&1").find("Pages:"), std::string::npos);  // the file is whole

  for (int dpi : {72, 1200}) {
    SCOPED_TRACE(dpi);
    // Paper units are device units plus the printing offset of 100; only
    // the part of the page with the lines is drawn.
    auto paper = [&](int units) { return (int)std::lround((units + 100) * dpi / 600.0); };
    int ox = paper(400), oy = paper(800);
    std::string stem = dir_ + "/at" + std::to_string(dpi);
    Shell("pdftoppm -r " + std::to_string(dpi) + " -x " + std::to_string(ox) + " -y " + std::to_string(oy) + " -W " +
          std::to_string(paper(1600) - ox) + " -H " + std::to_string(paper(2800) - oy) + " -png '" + pdf + "' '" +
          stem + "'");
    Picture p;
    ASSERT_TRUE(p.Read(stem + "-1.png"));
    auto px = [&](int units) { return paper(units) - ox; };
    for (int i = 0; i < kRows; i++) {
      SCOPED_TRACE(i);
      int y0 = paper(1000 + 400 * i) - oy, dark = 0, darkest = 255;
      // Across the line at the start of a dash, and along it.
      int x = px(500 + 4);
      for (int y = y0 - 150 * dpi / 600; y <= y0 + 150 * dpi / 600; y++) {
        int v = GetRValue(p.At(x, y));
        dark += v < 160;
        darkest = std::min(darkest, v);
      }
      EXPECT_LT(darkest, 60);  // black, not a faint grey
      if (i < 4)
        EXPECT_EQ(dark, 1);
      else
        EXPECT_NEAR(dark, 24 * dpi / 600.0, 2);
      if (i == 3 && dpi > 300) {  // a gap is under a pixel at 72 dpi
        int on = 0, off = 0;
        for (int u = 500; u < 1500; u += 2) {
          bool d = false;
          for (int y = y0 - 1; y <= y0 + 1; y++) d |= GetRValue(p.At(px(u), y)) < 160;
          (d ? on : off)++;
        }
        EXPECT_GT(on, 0);
        EXPECT_GT(off, 0);  // the dashes stay dashes
      }
    }
  }
}

TEST_F(Printing, LongRunsArriveWhole) {
  // A run of several megabytes is compressed a piece at a time, beside the
  // writing when there are processors for it: on one processor and on two,
  // every line arrives, the first and the last among them.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; c++)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  for (size_t use = 1; use <= cpus.size(); use++) {
    SCOPED_TRACE(use);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (size_t k = 0; k < use; k++) CPU_SET(cpus[k], &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    HDC dc = Printer(DMPAPER_A3);
    std::string name = "long" + std::to_string(use);
    DOCINFOA di{sizeof(DOCINFOA), name.c_str(), nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    // 160,000 short lines, about 3.5 MB of operators.
    for (int row = 0; row < 400; row++)
      for (int k = 0; k < 400; k++) {
        MoveToEx(dc, 200 + k * 16, 200 + row * 16, nullptr);
        LineTo(dc, 208 + k * 16, 200 + row * 16);
      }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0) << TekumaLastPrintError();
    DeleteDC(dc);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    const std::string pdf = dir_ + "/" + name + ".pdf";
    EXPECT_GT(ContentOf(pdf).size(), 3u << 20);
    // At 300 dpi a unit is half a pixel; the printing offset is 100 units.
    Shell("pdftoppm -r 300 -gray '" + pdf + "' '" + dir_ + "/" + name + "'");
    std::ifstream in(dir_ + "/" + name + "-1.pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    std::vector<unsigned char> px((size_t)w * h);
    in.read(reinterpret_cast<char*>(px.data()), (std::streamsize)px.size());
    ASSERT_TRUE(in) << magic;
    int hits = 0;
    for (int row = 0; row < 400; row++)
      for (int k = 0; k < 400; k++) {
        const int x = (300 + 4 + k * 16) / 2, y = (300 + row * 16) / 2;
        hits += px[(size_t)y * w + x] < 128;
      }
    EXPECT_EQ(hits, 160000);
  }
}

// Shapes, brushes, pens, clipping, pictures and text in device units.
void Scene(HDC dc) {
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
  HBRUSH solid = CreateSolidBrush(RGB(0, 160, 0));
  HPEN wide = CreatePen(PS_SOLID, 9, RGB(200, 0, 0));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, hatch), oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  SetBkMode(dc, TRANSPARENT);
  Rectangle(dc, 20, 20, 200, 140);
  SelectObject(dc, solid);
  SelectObject(dc, wide);
  Ellipse(dc, 240, 20, 420, 160);
  Pie(dc, 440, 20, 580, 160, 580, 90, 510, 20);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Chord(dc, 20, 180, 200, 320, 20, 250, 200, 250);
  SelectObject(dc, dashed);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Arc(dc, 240, 180, 420, 320, 420, 250, 240, 250);
  RoundRect(dc, 440, 180, 580, 320, 40, 40);
  POINT star[5] = {{100, 340}, {160, 520}, {10, 410}, {190, 410}, {40, 520}};
  SelectObject(dc, solid);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  SetPolyFillMode(dc, ALTERNATE);
  for (POINT& p : star) p.x += 200;
  Polygon(dc, star, 5);
  // A picture of 4 x 4 cells, 24 bits, bottom-up, stretched fivefold.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 4;
  bi.bmiHeader.biHeight = 4;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  unsigned char bits[4 * 12];
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      unsigned char* p = bits + y * 12 + x * 3;
      p[0] = (unsigned char)(x * 80);
      p[1] = (unsigned char)(y * 80);
      p[2] = (unsigned char)((x + y) % 2 ? 255 : 0);
    }
  StretchDIBits(dc, 440, 360, 80, 80, 0, 0, 4, 4, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
  // The same picture unscaled, lines 1 to 3 of it from its second column.
  SetDIBitsToDevice(dc, 540, 360, 3, 3, 1, 0, 0, 4, bits, &bi, DIB_RGB_COLORS);
  // Clipped to a band: only its part of the rectangle shows.
  SaveDC(dc);
  IntersectClipRect(dc, 440, 470, 580, 500);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Rectangle(dc, 440, 450, 580, 590);
  RestoreDC(dc, -1);
  RECT band{20, 540, 300, 590};
  FillRect(dc, &band, hatch);
  // Text on an opaque box, underlined, and turned a quarter.
  HFONT font = CreateFontA(-40, 0, 0, 0, FW_BOLD, 0, 1, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "ＭＳ ゴシック");
  HFONT turned = CreateFontA(-30, 0, 900, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "ＭＳ 明朝");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkColor(dc, RGB(255, 255, 0));
  SetTextColor(dc, RGB(0, 0, 160));
  RECT box{320, 530, 590, 590};
  ExtTextOutA(dc, 330, 540, ETO_OPAQUE, &box, "図面 AB", 7, nullptr);
  SelectObject(dc, turned);
  SetTextAlign(dc, TA_BASELINE);
  TextOutA(dc, 580, 500, "縦", 2);
  // A vertical face run downwards: full-width characters stand up in their cells.
  HFONT vertical =
      CreateFontA(-40, 0, 2700, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "@ＭＳ ゴシック");
  SelectObject(dc, vertical);
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  TextOutA(dc, 260, 330, "縦書き、AB", 10);
  SelectObject(dc, turned);
  DeleteObject(vertical);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteObject(turned);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(hatch);
  DeleteObject(solid);
  DeleteObject(wide);
  DeleteObject(dashed);
}

TEST_F(Printing, PrintedPageMatchesTheRaster) {
  // A small sheet at 600 dpi, drawn as a picture of 600 dpi: one picture
  // pixel for each device unit, so the printed page and the same calls
  // drawn into memory can be laid over each other.
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
  dm.dmPaperSize = DMPAPER_USER;
  dm.dmPaperWidth = 400;
  dm.dmPaperLength = 400;
  // The same page printed again with a line of a mixing operation on it
  // (multiplied, below everything else) is drawn by cairo alone; without
  // it the plain shapes are written as operators of their own. Poppler
  // shows both documents alike.
  for (bool mixing : {false, true}) {
    HDC dc = CreateDCA("WINSPOOL", TEKUMA_PRINTER_NAME, nullptr, &dm);
    ASSERT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 945);
    TekumaSetPrintPictures(600);
    const char* name = mixing ? "mixing" : "scene";
    DOCINFOA di{sizeof(DOCINFOA), name, nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    Scene(dc);
    if (mixing) {
      SetROP2(dc, R2_MASKPEN);
      MoveToEx(dc, 20, 598, nullptr);
      LineTo(dc, 580, 598);
    }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string pdf = dir_ + "/" + name + ".pdf";
    EXPECT_EQ(ContentOf(pdf).find("0.12 0 0 0.12 ") != std::string::npos, !mixing) << name;
    Shell("pdftoppm -r 600 -png '" + pdf + "' '" + dir_ + "/poppler-" + name + "'");
  }
  Picture printed, plain, mixed;
  ASSERT_TRUE(printed.Read(dir_ + "/scene-1.png"));
  ASSERT_EQ(printed.w, 945);
  Canvas raster(600, 600);
  Scene(raster.dc);
  if (std::getenv("TEKUMA_KEEP_PRINT_TEST")) TekumaSavePng(raster.dc, (dir_ + "/raster.png").c_str());
  int differ = 0, inked = 0;
  for (int y = 0; y < 600; y++)
    for (int x = 0; x < 600; x++) {
      COLORREF a = raster.At(x, y), b = printed.At(x + 100, y + 100);
      inked += a != RGB(255, 255, 255);
      differ += !Near(a, b, 100);
    }
  EXPECT_GT(inked, 60000);
  // The unscaled picture, pixel for pixel.
  for (int y = 360; y < 363; y++)
    for (int x = 540; x < 543; x++)
      EXPECT_TRUE(Near(raster.At(x, y), printed.At(x + 100, y + 100), 8)) << x << "," << y;
  // Edges fall differently (smoothed on one side, whole pixels on the other); nothing more.
  EXPECT_LT(differ, inked / 30) << differ << " of " << inked;

  ASSERT_TRUE(plain.Read(dir_ + "/poppler-scene-1.png"));
  ASSERT_TRUE(mixed.Read(dir_ + "/poppler-mixing-1.png"));
  ASSERT_EQ(plain.w, mixed.w);
  ASSERT_EQ(plain.h, mixed.h);
  int apart = 0, dark = 0;
  for (int y = 100; y < 695; y++)  // above the mixing line
    for (int x = 100; x < 700; x++) {
      dark += GetRValue(plain.At(x, y)) < 128 || GetGValue(plain.At(x, y)) < 128;
      apart += !Near(plain.At(x, y), mixed.At(x, y), 60);
    }
  EXPECT_GT(dark, 20000);
  // Smoothed edges may fall a little apart, the shapes not.
  EXPECT_LT(apart, dark / 100) << apart << " of " << dark;
}

TEST_F(Printing, FarCoordinatesAreCutToThePaper) {
  // Lines and areas reaching far beyond the paper, as a zoomed-in drawing prints them.
  TekumaSetPrintPictures(50);
  HDC dc = Printer();
  DOCINFOA di{sizeof(DOCINFOA), "far", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  HPEN pen = CreatePen(PS_SOLID, 60, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, -2000000000, 1100, nullptr);
  LineTo(dc, 2000000000, 1100);
  MoveToEx(dc, 1100, -2000000000, nullptr);
  LineTo(dc, 1100, 2000000000);
  // Slanted: through device (0, 1000) and (2400, 2200), rising one in two.
  MoveToEx(dc, -1000000000, -500000000 + 1000, nullptr);
  LineTo(dc, 1000000000, 500000000 + 1000);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  SelectObject(dc, GetStockObject(NULL_PEN));
  // A band from far left to far right between y = 2300 and 2900.
  POINT band[4] = {{-1500000000, 2300}, {1500000000, 2300}, {1500000000, 2900}, {-1500000000, 2900}};
  Polygon(dc, band, 4);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(red);
  DeleteObject(pen);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  for (const char* file : {"/far-1.png", "/poppler-1.png"}) {
    if (std::string(file) == "/poppler-1.png")
      Shell("pdftoppm -r 50 -png '" + dir_ + "/far.pdf' '" + dir_ + "/poppler'");
    Picture p;
    ASSERT_TRUE(p.Read(dir_ + file)) << file;
    // Device 1100 is paper 1200: 100 pixels at 50 dpi; the band is paper 2400 to 3000.
    for (int x : {20, 200, 390}) EXPECT_LT(GetRValue(p.At(x, 100)), 100) << file << " across at " << x;
    for (int y : {20, 300, 560}) EXPECT_LT(GetRValue(p.At(100, y)), 100) << file << " down at " << y;
    // Device (1200, 1600) and (4200, 3100) are paper (1300, 1700) and (4300, 3200).
    EXPECT_LT(GetRValue(p.At(108, 142)), 100) << file << " slanted";
    EXPECT_LT(GetRValue(p.At(358, 266)), 100) << file << " slanted";
    for (int x : {20, 200, 390}) EXPECT_TRUE(Near(p.At(x, 225), RGB(255, 0, 0))) << file << " band at " << x;
    EXPECT_TRUE(Near(p.At(200, 300), RGB(255, 255, 255))) << file;
  }
}

TEST_F(Printing, DocumentNamesStayInTheFolder) {
  struct Case {
    const char* doc;
    const char* file;
  } cases[] = {
      {"../../etc/passwd", "_.._etc_passwd.pdf"},
      {"C:\\Windows\\x", "C__Windows_x.pdf"},
      {"..", "document.pdf"},
      {"", "document-2.pdf"},  // the name printed before is kept: the new one is numbered
      {"ソ表能", u8"ソ表能.pdf"},  // trail bytes 0x5C are no folder separators
  };
  for (const Case& c : cases) {
    HDC dc = Printer();
    DOCINFOA di{sizeof(DOCINFOA), c.doc, nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0) << c.doc;
    StartPage(dc);
    EndPage(dc);
    ASSERT_GT(EndDoc(dc), 0) << c.doc;
    DeleteDC(dc);
    EXPECT_EQ(std::string(TekumaLastPrintedFile()), dir_ + "/" + c.file) << c.doc;
    EXPECT_TRUE(Exists(dir_ + "/" + c.file)) << c.doc;
  }
}

TEST_F(Printing, OutputPathAndFailuresAreClear) {
  // An output file named by the caller, a Windows path text.
  std::string win = "C:" + dir_ + "/given.pdf";
  for (char& ch : win)
    if (ch == '/') ch = '\\';
  HDC dc = Printer();
  DOCINFOA named{sizeof(DOCINFOA), "ignored", win.c_str(), nullptr, 0};
  ASSERT_GT(StartDocA(dc, &named), 0) << TekumaLastPrintError();
  StartPage(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(Exists(dir_ + "/given.pdf"));

  // A port name is no file name.
  DOCINFOA toPort{sizeof(DOCINFOA), "port", "FILE:", nullptr, 0};
  ASSERT_GT(StartDocA(dc, &toPort), 0) << TekumaLastPrintError();
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(Exists(dir_ + "/port.pdf"));

  std::string file = dir_ + "/plain-file";
  std::ofstream(file) << "x";
  struct Case {
    const char* what;
    std::string folder;
    std::string output;
    DWORD error;
  } cases[] = {
      {"absent folder", dir_ + "/absent", "", ERROR_PATH_NOT_FOUND},
      {"folder that is a file", file, "", ERROR_DIRECTORY},
      {"output in an absent folder", "", "C:\\no\\such\\folder\\x.pdf", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    if (!c.folder.empty()) TekumaSetPrintFolder(c.folder.c_str());
    DOCINFOA di{sizeof(DOCINFOA), "doc", c.output.empty() ? nullptr : c.output.c_str(), nullptr, 0};
    SetLastError(0);
    EXPECT_EQ(StartDocA(dc, &di), SP_ERROR) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_STRNE(TekumaLastPrintError(), "") << c.what;
    // Without a job there are no pages.
    EXPECT_EQ(StartPage(dc), SP_ERROR) << c.what;
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << c.what;
    TekumaSetPrintFolder(dir_.c_str());
  }
  if (geteuid() != 0) {
    std::string ro = dir_ + "/readonly";
    mkdir(ro.c_str(), 0500);
    TekumaSetPrintFolder(ro.c_str());
    DOCINFOA di{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocA(dc, &di), SP_ERROR);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    TekumaSetPrintFolder(dir_.c_str());
  }
  // A screen context prints nothing.
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  DOCINFOA di{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocA(screen, &di), SP_ERROR);
  DeleteDC(screen);
  DeleteDC(dc);
}

BOOL StopAtOnce(HDC, int) { return FALSE; }

TEST_F(Printing, AbortedJobsLeaveNothing) {
  DOCINFOA di{sizeof(DOCINFOA), "aborted", nullptr, nullptr, 0};
  HDC dc = Printer();
  ASSERT_GT(StartDocA(dc, &di), 0);
  StartPage(dc);
  DrawSheet(dc, "x");
  EXPECT_EQ(Files().size(), 1u);  // the document being written, under another name
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);

  // A context deleted in the middle of a job.
  ASSERT_GT(StartDocA(dc, &di), 0);
  StartPage(dc);
  DeleteDC(dc);

  // An abort procedure that stops the job after its first page.
  dc = Printer();
  EXPECT_EQ(SetAbortProc(dc, StopAtOnce), 1);
  ASSERT_GT(StartDocA(dc, &di), 0);
  StartPage(dc);
  EXPECT_EQ(EndPage(dc), SP_APPABORT);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
  EXPECT_TRUE(Files().empty());
}

}  // namespace
