// The gradation window on a headless view: its values before and after it
// was open, the samples its four buttons carry, the colour lists' swatches
// and the values a selected gradation prim hands it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/styles.h"
#include "core/commands/tests/viewfixture.h"
#include "core/dialogs/gradation.h"
#include "platform/user/script.h"

namespace {

constexpr int kSample1 = 1245;
// Colour 1 and 8 of the fixture's table: every channel runs one way or the other.
constexpr COLORREF kRgb1 = RGB(10, 200, 40), kRgb8 = RGB(250, 20, 120);

struct Info {
  int type, direction, outline, c1, c2, oc;
  double angle;
};
Info GetInfo() {
  char t = -1, d = -1, o = -1;
  short c1 = -1, c2 = -1, oc = -1;
  double a = -1;
  CLI_GetGradationInfo(&t, &d, &o, &c1, &c2, &oc, &a);
  return Info{t, d, o, c1, c2, oc, a};
}

// A bitmap's pixels, top row first.
struct Pixels {
  int w = 0, h = 0;
  std::vector<COLORREF> p;
  COLORREF at(int x, int y) const { return p[size_t(y) * w + x]; }
};
Pixels Read(HBITMAP bitmap) {
  Pixels out;
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return out;
  out.w = bm.bmWidth, out.h = bm.bmHeight;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.p.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

class Gradation : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    cmdtest::ViewTest::SetUp();
    if (HasFatalFailure()) return;
    CAD_FileData& f = Current();
    for (short id = 1; id <= 8; ++id) {
      CAD_ColorStruct c{};
      c.Id = id;
      c.Red = short(id * 20), c.Green = short(id * 10), c.Blue = short(255 - id * 20);
      if (id == 1) c.Red = 10, c.Green = 200, c.Blue = 40;
      if (id == 8) c.Red = 250, c.Green = 20, c.Blue = 120;
      CAD_ColorStruct had{};
      if (CLI_GetColor(id, &had) == 0) {
        kept_.push_back(had);
        std::memcpy(c.Name, had.Name, sizeof c.Name);
        ASSERT_EQ(CLI_ModifyColor(&c), 0);
      } else {
        f.m_colors.Set(&c, f.m_colors.Count());
      }
    }
    CLI_SetCurColor(4);
  }
  void TearDown() override {
    CLI_GradationDlg(0);
    DLG_Gradation() = DLG_GradationValues{};
    Current();
    for (CAD_ColorStruct& c : kept_) CLI_ModifyColor(&c);
    cmdtest::ViewTest::TearDown();
  }
  std::vector<CAD_ColorStruct> kept_;  // the table's own colours 1 to 8, put back
  HWND Window() { return GradationDlg.m_hWnd; }
  HWND Open() {
    CLI_GradationDlg(1);
    Drain();
    return Window();
  }
  // A line prim carrying a stored gradation, its own colour 7.
  LONG GradationPrim(uint8_t kind, uint8_t direction, uint8_t c1, uint8_t c2, int16_t outline) {
    LONG p = AddLine(0, 0, 100, 0);
    CAD_FileData& f = Current();
    CAD_PrimExtRec ext{};
    f.GetPrimExt(p, &ext);
    ext.GradKind = kind, ext.GradPattern = direction, ext.GradColor1 = c1, ext.GradColor2 = c2;
    ext.GradOutline = outline;
    EXPECT_GE(f.PutPrimExt(p, &ext), 0);
    f.PrimAt(p)->Color = 7;
    return p;
  }
  Pixels Sample(int direction) {
    HWND b = GetDlgItem(Window(), kSample1 + direction - 1);
    return Read(reinterpret_cast<HBITMAP>(SendMessageA(b, BM_GETIMAGE, IMAGE_BITMAP, 0)));
  }
  int Checked() {
    int n = 0;
    for (int id = 1239; id <= 1243; ++id) n += IsDlgButtonChecked(Window(), id) == BST_CHECKED;
    return n;
  }
  bool Pressed(int direction) {
    return (SendDlgItemMessageA(Window(), kSample1 + direction - 1, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  }
  short ListColour(int id) {
    HWND list = GetDlgItem(Window(), id);
    LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    return at < 0 ? short(-1) : short(SendMessageA(list, CB_GETITEMDATA, WPARAM(at), 0));
  }
};

// The drawing area of a sample: the bitmap deflated by 3 pixels across and
// 4 down, its width cut to a multiple of 4.
RECT Area(const Pixels& s) {
  RECT a{3, 4, s.w - 3, s.h - 4};
  a.right = a.left + (a.right - a.left) / 4 * 4;
  return a;
}

TEST_F(Gradation, InfoStartsAtTheDefaultsAndKeepsTheLastValuesAfterClosing) {
  const Info start = GetInfo();
  EXPECT_EQ(start.type, 1);
  EXPECT_EQ(start.direction, 1);
  EXPECT_EQ(start.outline, 0);
  EXPECT_EQ(start.c1, 1);
  EXPECT_EQ(start.c2, 8);
  EXPECT_EQ(start.oc, 1);
  EXPECT_EQ(start.angle, 0.0);
  // Closing a window that is not open does nothing.
  CLI_GradationDlg(0);
  EXPECT_EQ(CLI_GradationDlg(), 0);
  EXPECT_EQ(GetInfo().c2, 8);

  HWND w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(CLI_GradationDlg(), 1);
  EXPECT_EQ(ListColour(1238), 4);  // the current colour as outline
  script::PressButton(w, 1242);    // 右下対角線
  script::PressButton(w, 1248);
  script::PressButton(w, 1244);
  CLI_GradationDlg(0);
  EXPECT_EQ(CLI_GradationDlg(), 0);
  const Info last = GetInfo();
  EXPECT_EQ(last.type, 4);
  EXPECT_EQ(last.direction, 4);
  EXPECT_EQ(last.outline, 1);
  EXPECT_EQ(last.oc, 4);
}

// Each channel of a step's colour, as the sample painter truncates it.
int Channel(COLORREF c, int k) { return k == 0 ? GetRValue(c) : k == 1 ? GetGValue(c) : GetBValue(c); }

TEST_F(Gradation, HorizontalSamplesRunRowByRowInsideTheirArea) {
  ASSERT_NE(Open(), nullptr);
  const COLORREF face = GetSysColor(COLOR_3DFACE) & 0xFFFFFF;
  for (int direction = 1; direction <= 4; ++direction) {
    SCOPED_TRACE(direction);
    const Pixels s = Sample(direction);
    ASSERT_GT(s.w, 12);
    ASSERT_GT(s.h, 12);
    const RECT a = Area(s);
    const int steps = a.bottom - a.top;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const bool inside = x >= a.left && x < a.right && y >= a.top && y < a.bottom;
        if (!inside) {
          ASSERT_EQ(s.at(x, y), face) << x << "," << y;
        }
        if (inside) {
          ASSERT_EQ(s.at(x, y), s.at(a.left, y)) << "one colour a row: " << x << "," << y;
        }
      }
    const COLORREF from = direction % 2 ? kRgb1 : kRgb8, to = direction % 2 ? kRgb8 : kRgb1;
    EXPECT_EQ(s.at(a.left, a.top), from);
    // The increment per row, doubled there and back, which turns after
    // row steps / 2; each channel truncated.
    const bool back = direction >= 3;
    for (int k = 0; k < 3; ++k) {
      double inc = (Channel(to, k) - Channel(from, k)) / double(steps) * (back ? 2 : 1), v = Channel(from, k);
      for (int i = 0; i < steps; ++i) {
        ASSERT_EQ(Channel(s.at(a.left, a.top + i), k), int(v)) << "channel " << k << " row " << i;
        if (back && i == steps / 2) inc = -inc;
        v += inc;
      }
    }
    if (back) {
      EXPECT_NEAR(Channel(s.at(a.left, a.top + steps / 2), 0), Channel(to, 0), 2 * 240.0 / steps + 1);
    }
    if (!back) {
      EXPECT_NEAR(Channel(s.at(a.left, a.bottom - 1), 0), Channel(to, 0), 240.0 / steps + 1);
    }
  }
  // 縦: the same run across the columns.
  script::PressButton(Window(), 1240);
  const Pixels v = Sample(2);
  const RECT a = Area(v);
  EXPECT_EQ(v.at(a.left, a.top), kRgb8);
  EXPECT_EQ(v.at(a.left, a.bottom - 1), kRgb8);
  EXPECT_NE(v.at(a.right - 1, a.top), kRgb8);
  for (int x = a.left; x < a.right; ++x) EXPECT_EQ(v.at(x, a.top), v.at(x, a.bottom - 1));
}

TEST_F(Gradation, DiagonalsDrawWithAWidePenAndTheCircleLeavesTheFace) {
  ASSERT_NE(Open(), nullptr);
  const COLORREF face = GetSysColor(COLOR_3DFACE) & 0xFFFFFF;
  for (int type : {1241, 1242}) {
    SCOPED_TRACE(type);
    script::PressButton(Window(), type);
    const Pixels s = Sample(1);
    const RECT a = Area(s);
    // The sweep covers the whole area without gaps, and its two-pixel pen
    // reaches one pixel past the area's clipped ends and no further.
    int beyond = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const bool inside = x >= a.left && x < a.right && y >= a.top && y < a.bottom;
        const bool near = x >= a.left - 1 && x <= a.right && y >= a.top - 1 && y <= a.bottom;
        if (inside) {
          ASSERT_NE(s.at(x, y), face) << x << "," << y;
        }
        if (!near) {
          ASSERT_EQ(s.at(x, y), face) << x << "," << y;
        }
        if (!inside && s.at(x, y) != face) ++beyond;
      }
    EXPECT_GT(beyond, 0) << "a one-pixel pen stays inside the area";
    // The colour runs from colour 1 where the sweep starts to near colour 2
    // where it ends.
    const int first = type == 1241 ? a.left : a.right - 1, last = type == 1241 ? a.right - 1 : a.left;
    auto red = [](COLORREF c) { return int(GetRValue(c)); };
    EXPECT_LT(red(s.at(first, a.top)), 40);         // near colour 1's 10
    EXPECT_GT(red(s.at(last, a.bottom - 1)), 220);  // near colour 8's 250
  }
  script::PressButton(Window(), 1243);  // 円形
  for (int direction = 1; direction <= 4; ++direction) {
    const Pixels s = Sample(direction);
    ASSERT_FALSE(s.p.empty());
    for (COLORREF c : s.p) ASSERT_EQ(c, face);
  }
}

TEST_F(Gradation, ASelectedGradationPrimLoadsItsValues) {
  const LONG p = GradationPrim(2, 2, 3, 5, 1);
  Current().AddSelectPrim(p);
  ASSERT_NE(Open(), nullptr);
  Info got = GetInfo();
  EXPECT_EQ(got.type, 2);
  EXPECT_EQ(got.direction, 2);
  EXPECT_EQ(got.c1, 3);
  EXPECT_EQ(got.c2, 5);
  EXPECT_EQ(got.outline, 1);
  EXPECT_EQ(got.oc, 4);  // opening shows the current colour as outline
  EXPECT_EQ(ListColour(1236), 3);
  EXPECT_EQ(ListColour(1237), 5);
  EXPECT_EQ(ListColour(1238), 4);
  EXPECT_EQ(IsDlgButtonChecked(Window(), 1240), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(Window(), 1244), BST_CHECKED);
  EXPECT_TRUE(Pressed(2));
  EXPECT_FALSE(Pressed(1));
  // The samples show the loaded run: 縦, colour 5 at the left of sample 1.
  {
    const Pixels s = Sample(1);
    const RECT a = Area(s);
    EXPECT_EQ(s.at(a.left, a.top), COLORREF(RGB(60, 30, 195)));
    EXPECT_EQ(s.at(a.left, a.bottom - 1), s.at(a.left, a.top));
  }
  // Refreshed while open: the prim's own colour becomes the outline colour.
  CLI_GradationDlg(1);
  EXPECT_EQ(GetInfo().oc, 7);
  EXPECT_EQ(ListColour(1238), 7);

  // Nothing selected, two selected, or a prim without gradation: nothing
  // changes and the lists are not refilled (a marker item stays).
  DLG_Gradation().Colour1 = 6;
  const LONG plain = AddLine(0, 10, 50, 10);
  const LONG other = GradationPrim(3, 1, 2, 2, 0);
  struct Case {
    const char* what;
    std::vector<LONG> selected;
  };
  for (const Case& c : {Case{"none", {}}, Case{"two", {p, other}}, Case{"plain", {plain}}}) {
    SCOPED_TRACE(c.what);
    Current().ResetSelectPrim();
    for (LONG s : c.selected) Current().AddSelectPrim(s);
    HWND list = GetDlgItem(Window(), 1236);
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    CLI_GradationDlg(1);
    EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), count + 1);
    EXPECT_EQ(DLG_Gradation().Colour1, 6);
    EXPECT_EQ(GetInfo().type, 2);
    SendMessageA(list, CB_DELETESTRING, WPARAM(count), 0);
  }
}

TEST_F(Gradation, StoredTypesSixAndSevenAreKeptWithNoRadioChecked) {
  for (uint8_t kind : {uint8_t(6), uint8_t(7)}) {
    SCOPED_TRACE(int(kind));
    CLI_GradationDlg(0);
    Current().ResetSelectPrim();
    Current().AddSelectPrim(GradationPrim(kind, 3, 1, 8, 0));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(GetInfo().type, kind);
    EXPECT_EQ(GetInfo().direction, 3);
    EXPECT_EQ(Checked(), 0);
    // Choosing the outline leaves the stored type alone.
    script::PressButton(Window(), 1244);
    EXPECT_EQ(GetInfo().type, kind);
    const COLORREF face = GetSysColor(COLOR_3DFACE) & 0xFFFFFF;
    for (COLORREF c : Sample(1).p) ASSERT_EQ(c, face);
  }
}

TEST_F(Gradation, ColourListsAreOwnerDrawnSwatchesTwelvePixelsHigh) {
  HWND w = Open();
  ASSERT_NE(w, nullptr);
  for (int id : {1236, 1237, 1238}) {
    SCOPED_TRACE(id);
    HWND list = GetDlgItem(w, id);
    EXPECT_EQ(SendMessageA(list, CB_GETITEMHEIGHT, WPARAM(-1), 0), 12);
    EXPECT_EQ(SendMessageA(list, CB_GETITEMHEIGHT, 0, 0), 12);
    EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), CLI_CountColor());
  }
  // An unselected item: the window colour, the swatch of its id inset by
  // 2 pixels across and 1 down.
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, 40, -12, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bm, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  DRAWITEMSTRUCT di{ODT_COMBOBOX, 1237, 7, ODA_DRAWENTIRE, 0, GetDlgItem(w, 1237), dc, RECT{0, 0, 40, 12}, 8};
  SendMessageA(w, WM_DRAWITEM, 1237, reinterpret_cast<LPARAM>(&di));
  const COLORREF window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
  EXPECT_EQ(GetPixel(dc, 1, 5) & 0xFFFFFF, window);
  EXPECT_EQ(GetPixel(dc, 20, 0) & 0xFFFFFF, window);
  EXPECT_EQ(GetPixel(dc, 2, 1) & 0xFFFFFF, kRgb8);
  EXPECT_EQ(GetPixel(dc, 37, 10) & 0xFFFFFF, kRgb8);
  EXPECT_EQ(GetPixel(dc, 38, 10) & 0xFFFFFF, window);
  // Disabled: the background alone.
  di.itemState = ODS_DISABLED;
  SendMessageA(w, WM_DRAWITEM, 1237, reinterpret_cast<LPARAM>(&di));
  EXPECT_EQ(GetPixel(dc, 20, 6) & 0xFFFFFF, window);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
}

// Pillow reads the four samples as PNG: one colour a row, each channel
// monotone between the two colours (within a rounding step), and the
// circular type's samples the face colour alone.
TEST_F(Gradation, PillowReadsTheSamplesAsPng) {
  ASSERT_NE(Open(), nullptr);
  char dir[] = "/tmp/tekuma-gradation-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string base = dir;
  auto save = [&](const char* tag) {
    for (int d = 1; d <= 4; ++d) {
      HWND b = GetDlgItem(Window(), kSample1 + d - 1);
      auto bm = reinterpret_cast<HBITMAP>(SendMessageA(b, BM_GETIMAGE, IMAGE_BITMAP, 0));
      ASSERT_TRUE(TekumaSavePng(bm, (base + "/" + tag + std::to_string(d) + ".png").c_str()));
    }
  };
  save("h");
  script::PressButton(Window(), 1243);
  save("c");
  const COLORREF face = GetSysColor(COLOR_3DFACE) & 0xFFFFFF;
  const std::string script = base + "/check.py";
  std::ofstream(script)
      << "import sys\nfrom PIL import Image\n"
         "d, a, b, face = sys.argv[1], eval(sys.argv[2]), eval(sys.argv[3]), eval(sys.argv[4])\n"
         "bad = []\n"
         "for n in range(1, 5):\n"
         "  im = Image.open('%s/h%d.png' % (d, n)).convert('RGB')\n"
         "  w, h = im.size\n"
         "  l, t, r, btm = 3, 4, 3 + (w - 6) // 4 * 4, h - 4\n"
         "  rows = []\n"
         "  for y in range(t, btm):\n"
         "    seen = set(im.getpixel((x, y)) for x in range(l, r))\n"
         "    if len(seen) != 1: bad.append('h%d row %d has %d colours' % (n, y, len(seen)))\n"
         "    rows.append(im.getpixel((l, y)))\n"
         "  s, e = (a, b) if n % 2 else (b, a)\n"
         "  if rows[0] != s: bad.append('h%d starts at %s' % (n, rows[0]))\n"
         "  half = len(rows) // 2 + 1 if n > 2 else len(rows)\n"
         "  for k in range(3):\n"
         "    lo, hi = min(s[k], e[k]) - 1, max(s[k], e[k]) + 1\n"
         "    run = [p[k] for p in rows]\n"
         "    if any(v < lo or v > hi for v in run): bad.append('h%d channel %d leaves the run' % (n, k))\n"
         "    up, dn = run[:half], run[half - 1:]\n"
         "    sign = 1 if e[k] >= s[k] else -1\n"
         "    if any(sign * (q - p) < -1 for p, q in zip(up, up[1:])): bad.append('h%d channel %d turns' % (n, k))\n"
         "    if n > 2 and any(sign * (q - p) > 1 for p, q in zip(dn, dn[1:])): bad.append('h%d channel %d no return' "
         "% (n, k))\n"
         "  im = Image.open('%s/c%d.png' % (d, n)).convert('RGB')\n"
         "  if set(im.getdata()) != {face}: bad.append('c%d not plain' % n)\n"
         "print('OK' if not bad else '; '.join(bad[:5]))\n";
  auto rgb = [](COLORREF c) {
    return "(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
           std::to_string(GetBValue(c)) + ")";
  };
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + base + "' '" + rgb(kRgb1) + "' '" + rgb(kRgb8) +
                          "' '" + rgb(face) + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[1024] = {};
  std::string out;
  while (std::fgets(line, sizeof line, p)) out += line;
  const int status = pclose(p);
  if (out.find("No module named 'PIL'") != std::string::npos && !std::getenv("CI"))
    GTEST_SKIP() << "python3 with Pillow is not available";
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "OK\n");
  std::system(("rm -rf '" + base + "'").c_str());
}

}  // namespace
