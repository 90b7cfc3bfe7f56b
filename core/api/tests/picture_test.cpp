// The drawing as a bitmap file and as a placeable metafile, read back by
// outside programs (Pillow, libwmf).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/grid.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/windowdata.h"
#include "platform/gdi/tests/shell.h"
#include "platform/kernel/paths.h"

namespace {

// Each test gets its own temporary directory and a drawing holding one diagonal line. Files are
// written through a Windows-style path and read back through the plain path in out_.
class Picture : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    cmdtest::ViewTest::SetUp();
    char tmpl[] = "/tmp/tekuma-picture-XXXXXX";
    // mkdtemp overwrites the X's in place, so the template has to be a writable array and not a
    // literal.
    out_ = mkdtemp(tmpl);
    AddLine(0, 0, 20000, 10000);
  }
  void TearDown() override {
    std::system(("rm -rf '" + out_ + "'").c_str());
    cmdtest::ViewTest::TearDown();
  }
  // Gives the char buffer the save calls take, with the terminator added by hand. The temporary
  // lasts until the end of the calling expression, so data() stays valid during the call.
  std::vector<char> Win(const std::string& name) {
    std::string w = winpath::ToWindows(out_ + "/" + name);
    std::vector<char> v(w.begin(), w.end());
    v.push_back('\0');
    return v;
  }
  std::string out_;
};

TEST_F(Picture, TheBitmapHasTheAskedSizeAndDepthAndShowsTheDrawing) {
  struct Case {
    int bits;
    const char* mode;
  };
  for (const Case& c : {Case{24, "RGB"}, Case{8, "P"}}) {
    SCOPED_TRACE(c.bits);
    const std::string name = "plan" + std::to_string(c.bits) + ".bmp";
    ASSERT_EQ(CLI_SaveBitmap(Win(name).data(), 200, 120, c.bits), 0);
    // Size, mode, and more than one colour: the line lies on the background.
    std::string seen = Shell("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + out_ + "/" + name +
                              "'); print(im.size, im.mode, len(im.convert('RGB').getcolors(100000)))\"");
    // The last space splits the output: "(200, 120) RGB 2" gives "(200, 120) RGB" here and 2 as
    // the colour count below.
    EXPECT_EQ(seen.substr(0, seen.rfind(' ')), std::string("(200, 120) ") + c.mode) << seen;
    // 200 x 120 is 24000 pixels, under the limit given to getcolors, so it returns a list and not
    // None.
    EXPECT_GT(std::atoi(seen.substr(seen.rfind(' ') + 1).c_str()), 1) << seen;
  }
  // A file that cannot be written is said to have failed.
  std::string gone = winpath::ToWindows(out_ + "/no/such/folder/x.bmp");
  EXPECT_EQ(CLI_SaveBitmap(&gone[0], 200, 120, 24), -1);
}

TEST_F(Picture, TheDrawingViewShowsTheGridInEitherDisplayMode) {
  // The view paints it itself (mode 1, the start) or leaves it to the
  // window's own paint (mode 0): either way it is seen.
  auto inked = [&]() {
    // Invalidating and then updating makes the window paint at once, before its pixels are read.
    InvalidateRect(view_->m_hWnd, nullptr, TRUE);
    UpdateWindow(view_->m_hWnd);
    RECT r;
    GetClientRect(view_->m_hWnd, &r);
    HDC dc = GetDC(view_->m_hWnd);
    // Pixel (1, 1) serves as the background colour; every second pixel in both directions is
    // compared with it.
    const COLORREF back = GetPixel(dc, 1, 1);
    int n = 0;
    for (int y = 0; y < r.bottom; y += 2)
      for (int x = 0; x < r.right; x += 2) n += GetPixel(dc, x, y) != back;
    ReleaseDC(view_->m_hWnd, dc);
    return n;
  };
  EXPECT_EQ(CLI_GetGridDispMode(), 1);
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    CLI_SetGridDispMode(mode);
    Current();
    // The grid is off for the first count, so the line's own pixels are not taken for grid.
    CLI_SetGrid(0, 0, 0, 0, 0);
    const int without = inked();
    const double* r = CurWindow->m_viewRect;
    // An eighth of the visible width keeps several grid steps in view at any zoom: a view 20000
    // wide gives 2500.
    const double pitch = (r[2] - r[0]) / 8;
    ASSERT_GT(pitch, 0.001);
    ASSERT_EQ(CLI_SetGrid(1, pitch, pitch, 0, 0), 0);
    EXPECT_GT(inked(), without + 100);
  }
  CLI_SetGrid(0, 0, 0, 0, 0);
  CLI_SetGridDispMode(1);
}

TEST_F(Picture, TheMetafileIsPlaceableWithAValidChecksumAndDraws) {
  ASSERT_EQ(CLI_SaveMetaFile(Win("plan.wmf").data()), 0);
  std::ifstream in(out_ + "/plan.wmf", std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 22 bytes of placeable header and 18 of the standard one; the word reads below stay within
  // them.
  ASSERT_GT(b.size(), 22u + 18u);
  auto word = [&](size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); };
  EXPECT_EQ(word(0) | (uint32_t(word(2)) << 16), 0x9AC6CDD7u);
  // Units per inch: 254 makes one unit a tenth of a millimetre.
  EXPECT_EQ(word(14), 254);
  // The checksum is the XOR of the header's first ten words, stored in the eleventh at byte 20.
  uint16_t sum = 0;
  for (size_t at = 0; at < 20; at += 2) sum ^= word(at);
  EXPECT_EQ(sum, word(20));
  EXPECT_EQ(std::system(("wmf2svg -o '" + out_ + "/plan.svg' '" + out_ + "/plan.wmf' 2>/dev/null").c_str()), 0);
  std::ifstream svg(out_ + "/plan.svg");
  std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.find("<path") != std::string::npos || text.find("<line") != std::string::npos ||
              text.find("<polyline") != std::string::npos)
      << text.substr(0, 400);
  // An empty drawing has nothing to frame.
  for (LONG p : LivePrims()) Current().DeletePrim(p);
  EXPECT_EQ(CLI_SaveMetaFile(Win("empty.wmf").data()), -1);
}

}  // namespace
