// The stair and arc-element size dialogs answered by script on presets the
// test holds, and the stair schematics painted to PNG and looked at by
// Pillow.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/api/drawcom.h"
#include "core/elements/stairdlgs.h"
#include "core/elements/tests/elementfixture.h"
#include "core/shell/globals.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {


// Holds four presets in memory and lends them out through Access. Both lambdas capture this, so
// the object must stay alive and in place while the dialog runs. The preset index counts from 0
// and is not range checked.
struct Stairs {
  short counts[4][4] = {};
  double lengths[4][9] = {};
  ELM_StairAccess Access() {
    return {[this](int i, short* c, double* l) {
              std::copy(counts[i], counts[i] + 4, c);
              std::copy(lengths[i], lengths[i] + 9, l);
            },
            [this](int i, const short* c, const double* l) {
              std::copy(c, c + 4, counts[i]);
              std::copy(l, l + 9, lengths[i]);
            }};
  }
};

// The dialogs run with a command of the fixture's own as the current one, so a test can choose its
// Id.
class StairDialogs : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    saved_ = CommandState.Command;
    CommandState.Command = &running_;
  }
  void TearDown() override {
    // The global pointer goes back before the fixture dies, since running_ is a member and the
    // pointer would dangle otherwise.
    CommandState.Command = saved_;
    ElementTest::TearDown();
  }
  CAD_DrawComClass running_;
  CAD_DrawComClass* saved_ = nullptr;
};

// One script holds a bad length and a bad count at once. The first OK must complain about the
// count; only with the count mended does the length message appear. A refused OK leaves the dialog
// open, so the script simply goes on.
TEST_F(StairDialogs, CountsAreCheckedBeforeLengthsAndHiddenLengthsPassThrough) {
  Stairs s;
  for (int p = 0; p < 4; ++p) {
    s.counts[p][0] = 10, s.counts[p][1] = 10, s.counts[p][2] = 1, s.counts[p][3] = 2;
    // Each length slot gets its own value, 100 to 900, so a slot that was dropped or shifted shows
    // up: index 3 holds 400, index 7 holds 800.
    for (int i = 0; i < 9; ++i) s.lengths[p][i] = 100 * (i + 1);
  }
  std::string first, second, frame;
  script::OnDialog("ATTR_KAIDAN1_PLANE", [&](HWND d) {
    frame = WindowText(GetDlgItem(d, 1011));
    SetDlgItemTextA(d, 1004, "-1");  // preset 1's Ｐ１
    SetDlgItemTextA(d, 1301, "-2");  // preset 4's 段数１
    script::PressButton(d, 1);
    first = LastBox();
    SetDlgItemTextA(d, 1301, "0");
    script::PressButton(d, 1);
    second = LastBox();
    SetDlgItemTextA(d, 1004, "0");  // zero is a length
    // The zero-based selection 3 is stored as it is, replacing the initial 1.
    SendDlgItemMessageA(d, 1303, CB_SETCURSEL, 3, 0);
    script::PressButton(d, 1);
  });
  ASSERT_TRUE(ELM_RunStairDialog(541, s.Access()));
  EXPECT_EQ(frame, "なし");
  EXPECT_EQ(first, "段数に負の値は設定できません。");
  EXPECT_EQ(second, "寸法に負の値は設定できません。");
  EXPECT_EQ(s.lengths[0][0], 0);
  EXPECT_EQ(s.counts[3][0], 0);
  EXPECT_EQ(s.counts[3][2], 3);
  EXPECT_EQ(s.lengths[2][3], 400);  // (Ｐ３) and (Ｐ６) are not shown
  EXPECT_EQ(s.lengths[2][7], 800);
}

// The presets start at zero, so the expected numbers can only come from button 1400, which fills
// in the factory values.
TEST_F(StairDialogs, FactoryValuesAndTheStraightKind) {
  Stairs s;
  script::OnDialog("ATTR_KAIDAN2_PLANE", [](HWND d) {
    script::PressButton(d, 1400);
    script::PressButton(d, 1);
  });
  ELM_RunStairDialog(542, s.Access());
  EXPECT_EQ(s.counts[2][0], 13);
  EXPECT_EQ(s.counts[2][1], 5);
  EXPECT_EQ(s.counts[2][2], 2);
  EXPECT_EQ(s.counts[2][3], 1);  // あり
  EXPECT_EQ(s.lengths[2][1], 3500);
  EXPECT_EQ(s.lengths[2][6], 1200);  // Ｐ５ not shown, set by the factory values
  Stairs t;
  std::string refused;
  script::OnDialog("ATTR_KAIDAN3_PLANE", [&](HWND d) {
    script::PressButton(d, 1400);
    // Field 1201 is the third preset's count: the later 12 lands in counts[2][0], while the first
    // preset keeps its factory 15.
    SetDlgItemTextA(d, 1201, "-3");
    script::PressButton(d, 1);
    refused = LastBox();
    SetDlgItemTextA(d, 1201, "12");
    script::PressButton(d, 1);
  });
  ELM_RunStairDialog(543, t.Access());
  EXPECT_EQ(refused, "段数に負の値は設定できません。");
  EXPECT_EQ(t.counts[2][0], 12);
  EXPECT_EQ(t.counts[0][0], 15);
  EXPECT_EQ(t.lengths[3][1], 1500);
  EXPECT_EQ(t.lengths[3][3], 1200);
  // 544 belongs to no stair dialog and gives false, so no script is registered for it.
  EXPECT_FALSE(ELM_RunStairDialog(544, t.Access()));
}

TEST_F(StairDialogs, TheSchematicsHaveTheirSegmentsAndInk) {
  const std::string dir = ::testing::TempDir() + "/stairs";
  ::mkdir(dir.c_str(), 0700);
  const int segments[3] = {39, 32, 19};
  for (int k = 0; k < 3; ++k) {
    const int id = 541 + k;
    SCOPED_TRACE(id);
    EXPECT_EQ(ELM_StairSchematicSegments(id), segments[k]);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap and
    // would pass that format on.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 300, 200);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 300, 200};
    // A new bitmap has no defined contents; the white ground makes dark pixels mean ink.
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(ELM_PaintStairSchematic(id, dc, 300, 200));
    ASSERT_TRUE(TekumaSavePng(dc, (dir + "/stair" + std::to_string(id) + ".png").c_str()));
    // The bitmap must leave the DC before DeleteObject, which fails on a selected one.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
  // Prints one number per image, its count of pixels darker than 128 in grey.
  const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image\nfor k in (541, 542, 543):\n"
                          "  im = Image.open('" + dir + "/stair%d.png' % k).convert('L')\n"
                          "  print(sum(1 for p in im.getdata() if p < 128))\"";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  int inked = 0;
  for (char line[64]; std::fgets(line, sizeof line, p);) {
    EXPECT_GT(std::atoi(line), 200) << line;
    ++inked;
  }
  pclose(p);
  // If Python or an image fails, fewer than three lines arrive, and this check catches it.
  EXPECT_EQ(inked, 3);
}

// The same dialog runs under two command Ids on one store, so the second run starts from what the
// first left.
TEST_F(StairDialogs, TheArcDialogFollowsTheKind) {
  CAD_ElemPresetRec store[4] = {{{300, 60, 1, 9}}, {{300, 60, 0, 9}}, {{300, 60, 0, 9}}, {{300, 60, 0, 9}}};
  // Preset numbers count from 1 here, unlike in Stairs, hence n - 1. The comma expression makes
  // both calls report 1.
  ELM_PresetAccess access{[&](int n, CAD_ElemPresetRec* r) { return *r = store[n - 1], 1; },
                          [&](int n, CAD_ElemPresetRec r) { return store[n - 1] = r, 1; }};
  running_.Id(556);
  std::string caption, row, type;
  script::OnDialog("ATTR_RWALL_PLANE", [&](HWND d) {
    caption = WindowText(d);
    row = WindowText(GetDlgItem(d, 1000));
    char t[32] = {};
    SendDlgItemMessageA(d, 1066, CB_GETLBTEXT, SendDlgItemMessageA(d, 1066, CB_GETCURSEL, 0, 0), LPARAM(t));
    type = t;
    SendDlgItemMessageA(d, 1066, CB_SETCURSEL, 0, 0);
    // Unlike a thickness, this value may be negative and is stored as -20.
    SetDlgItemTextA(d, 1018, "-20");
    script::PressButton(d, 1);
  });
  ELM_RunArcSizeDialog(access);
  EXPECT_EQ(caption, "間仕切壁寸法設定");
  EXPECT_EQ(row, "壁１");
  EXPECT_EQ(type, "タイプ２");
  EXPECT_EQ(store[0].Values[2], 0.0);
  EXPECT_EQ(store[0].Values[1], -20);
  // The 9 is a marker in a value the test does not edit; it must survive the round trip.
  EXPECT_EQ(store[0].Values[3], 9);
  running_.Id(561);
  std::string thin;
  script::OnDialog("ATTR_RWALL_PLANE", [&](HWND d) {
    script::PressButton(d, 1200);
    SetDlgItemTextA(d, 1022, "0.01");
    script::PressButton(d, 1);
    thin = LastBox();
    SetDlgItemTextA(d, 1022, "150");
    script::PressButton(d, 1);
  });
  ELM_RunArcSizeDialog(access);
  EXPECT_EQ(thin, "厚みには０以上の実数値を入力して下さい");
  const double thickness[4] = {120, 150, 180, 200}, types[4] = {0, 1, 1, 0};
  for (int p = 0; p < 4; ++p) {
    // The factory button resets all four presets, so the earlier -20 is gone as well.
    EXPECT_EQ(store[p].Values[0], thickness[p]);
    EXPECT_EQ(store[p].Values[1], 0);
    EXPECT_EQ(store[p].Values[2], types[p]);
  }
}

}  // namespace
}  // namespace elmtest
