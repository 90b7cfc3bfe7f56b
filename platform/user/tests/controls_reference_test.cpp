// One dialog with every kind of standard control, painted and compared with
// a stored picture: a change in how any control paints itself shows here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/tests/pngread.h"
#include "platform/user/tests/controls_test.h"

namespace {

using namespace ctltest;

struct ReferenceDialog : Fixture {};

TEST_F(ReferenceDialog, EveryKindOfControlPaintsAsTheStoredPicture) {
  dlg = MakeSampleDialog(rec);
  ASSERT_TRUE(dlg);

  HDC dc = GetWindowDC(dlg);
  const std::string rendered = std::string(TEKUMA_BINARY_DIR) + "/controls_reference.png";
  const std::string reference = std::string(TEKUMA_TEST_DATA) + "/controls_reference.png";
  ASSERT_TRUE(TekumaSavePng(dc, rendered.c_str()));
  if (std::getenv("TEKUMA_UPDATE_REFERENCES")) {
    ASSERT_TRUE(TekumaSavePng(dc, reference.c_str()));
  }
  ReleaseDC(dlg, dc);

  int w = 0, h = 0, rw = 0, rh = 0;
  std::vector<uint8_t> got, want;
  ASSERT_TRUE(pngtest::ReadPng(rendered, w, h, got));
  ASSERT_TRUE(pngtest::ReadPng(reference, rw, rh, want)) << "regenerate with TEKUMA_UPDATE_REFERENCES=1";
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  // Pixels that differ clearly, and the dark pixels (texts, frames, marks)
  // of the reference, which must nearly all be there.
  int differ = 0, dark = 0, darkMissing = 0;
  for (size_t i = 0; i < got.size(); i += 3) {
    int d = std::abs(got[i] - want[i]) + std::abs(got[i + 1] - want[i + 1]) + std::abs(got[i + 2] - want[i + 2]);
    differ += d > 60;
    bool refDark = want[i] + want[i + 1] + want[i + 2] < 200;
    dark += refDark;
    darkMissing += refDark && got[i] + got[i + 1] + got[i + 2] >= 200;
  }
  EXPECT_GT(dark, 1000);  // the picture really holds texts and frames
  EXPECT_LE(differ, int(got.size() / 3 / 200)) << "rendered picture at " << rendered;
  EXPECT_LE(darkMissing, dark / 50);
}

}  // namespace
