// Rubber bands and markers: what the recorders put in the project's lists,
// and their exclusive-or drawing on a memory canvas, which a second drawing
// takes away again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "platform/gdi/tests/canvas.h"

namespace {

constexpr int kSize = 120;  // client area; with a 100 mm sheet 1 mm is 1 pixel, origin at (60, 60)
constexpr int16_t kBackId = 211, kRubId = 212;
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
constexpr double kPi = 3.14159265358979;

// Shared by the whole test program, so SetUp empties it. CatchInvalidate copies each rectangle in,
// because the pointer it receives need not stay valid after the call.
std::vector<RECT> invalidated;
void CatchInvalidate(const RECT* r, BOOL) { invalidated.push_back(*r); }

class Rubber : public fixture::Project {
 protected:
  void SetUp() override {
    // The base class goes first: the rest of SetUp works on the f and w it provides.
    fixture::Project::SetUp();
    Color.GetColor();
    gdi.DC(canvas.dc);
    gdi.Init();
    CurGdi = &gdi;
    // The assignment inside the argument yields the member itself, so the address passed is that
    // of backRec, which lives as long as the fixture, and not that of a temporary.
    SystemColorTable.Set(&(backRec = fixture::Color("back", kBackId, 255, 255, 255)), -1);
    // Rubber texts: black on the white back.
    SystemColorTable.Set(&(rubRec = fixture::Color("rub", kRubId, 0, 0, 0)), -1);
    // CustmData is global and outlives the test, so both colour numbers are kept before they are
    // overwritten and put back in TearDown.
    savedRub = CustmData.GetRubColor();
    savedBack = CustmData.GetBackColor();
    CustmData.SetRubColor(kRubId);
    CustmData.SetBackColor(kBackId);
    fixture::SheetWindow(w, 100.0, kSize);
    w->SetBackColor(kBackId);
    w->SetWysiwygMode(0);
    // White exclusive-or on the white canvas shows black.
    w->SetRubberXorColor(kWhite);
    w->ResetGdiCache();
    f->m_fonts.Term();
    f->m_fonts.Init();
    // The expected sizes in the text tests follow from these numbers: "abcd" is 4 x 5 = 20 wide
    // and 10 high, and each further line adds 12. Font 2 is the same record with a rectangle frame
    // at a gap of 1.
    CAD_FontStruct t = fixture::Font("f", 1);
    std::strcpy(t.FaceName, "ＭＳ ゴシック");
    t.SizeType = 1;
    t.Size = 10.0;
    t.Width = 5.0;
    t.LineSpace = 12.0;
    t.Weight = 400;
    f->m_fonts.Set(&t, -1);
    t.Id = 2;
    t.Frame = 2;
    t.FrameSize = 1.0;
    f->m_fonts.Set(&t, -1);
    f->SetTextRubberMode(1);
    CAD_PenWidth = 1;
    invalidated.clear();
  }
  // CurGdi points at a member of this fixture and the callback writes to a file-wide list, so both
  // are unhooked here. The two rounding settings are changed by the dimension test only, and the
  // base class comes last because it ends the project.
  void TearDown() override {
    CurGdi = nullptr;
    CAD_InvalidateViewRect = nullptr;
    CustmData.SetRoundSunpo(0);
    CustmData.SetSetSunpoRound(0);
    CustmData.SetRubColor(savedRub);
    CustmData.SetBackColor(savedBack);
    SystemColorTable.Delete(kBackId);
    SystemColorTable.Delete(kRubId);
    fixture::Project::TearDown();
  }

  // Reads by rising index until GetRubberRecord reports that there is no such record, so an empty
  // list gives an empty vector.
  std::vector<CAD_RubberRec> List(int list) {
    std::vector<CAD_RubberRec> out;
    CAD_RubberRec r;
    for (LONG i = 0; f->GetRubberRecord(list, i, &r); ++i) out.push_back(r);
    return out;
  }
  // Every kind is followed by a blank, the last one too, which is why the expected strings end in
  // a blank. An empty list gives "".
  std::string Kinds(int list) {
    std::string s;
    for (const CAD_RubberRec& r : List(list)) s += std::to_string(int(r.Kind)) + " ";
    return s;
  }
  bool BlackAt(int x, int y) const { return canvas.At(x, y) == kBlack; }
  // A pixel within one of (x, y) differs from the snapshot.
  bool ChangedNear(const std::vector<uint32_t>& before, int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (canvas.px[(y + dy) * kSize + x + dx] != before[(y + dy) * kSize + x + dx]) return true;
    return false;
  }

  // Declared before gdi, which holds its device context, so that the canvas is destroyed after
  // gdi.
  Canvas canvas{kSize, kSize};
  C_GDI gdi;
  CAD_ColorStruct backRec, rubRec;
  int16_t savedRub = 0, savedBack = 0;
};

// ---------------------------------------------------------------------------
// Recorders

TEST_F(Rubber, ASegmentStartingWhereTheLastEndedGoesOnWithThePolyline) {
  // Kind 1 starts a polyline and kind 2 draws on to a point. The second segment starts at the
  // stored end (10, 0), so it adds only its own end; a start at (20, 0) needs a new kind 1 first.
  f->LineRubber2(0, 0, 10, 0, 0, 1.0);
  f->LineRubber2(10, 0, 10, 10, 0, 1.0);
  EXPECT_EQ(Kinds(0), "1 2 2 ");
  f->ClearRubber();
  f->LineRubber2(0, 0, 10, 0, 0, 1.0);
  f->LineRubber2(20, 0, 20, 10, 0, 1.0);
  EXPECT_EQ(Kinds(0), "1 2 1 2 ");
  // A dotted segment makes the same test; after it a line starts anew.
  f->ClearRubber();
  f->LineRubber2(0, 0, 10, 0, 0, 1.0);
  // Starts where the line ended, so its kind 3 follows directly without a new start. The next line
  // begins exactly at the dotted end and still gets its own kind 1.
  f->DotLineRubber(10, 0, 20, 0, 0, 1.0);
  f->LineRubber2(20, 0, 30, 0, 0, 1.0);
  EXPECT_EQ(Kinds(0), "1 2 3 1 2 ");
  // The test compares the stored (scaled) point.
  f->ClearRubber();
  // The end (5, 0) is stored as (10, 0). Comparing the unscaled 5 with the stored 10 would break
  // the polyline and give "1 2 1 2 ".
  f->LineRubber2(0, 0, 5, 0, 0, 2.0);
  f->LineRubber2(5, 0, 5, 5, 0, 2.0);
  EXPECT_EQ(Kinds(0), "1 2 2 ");
  EXPECT_DOUBLE_EQ(List(0)[2].Value[1], 10.0);
  EXPECT_EQ(Kinds(1), "");
}

TEST_F(Rubber, PointsAreTurnedByTheDrawingAngleThenScaled) {
  // A view angle of 90 degrees turns points by minus 90: (10, 0) becomes (0, -10), and scale 2
  // makes that (0, -20). The arc's radius 3 is only scaled, to 6, and its angles are only turned:
  // pi becomes pi/2, and 0 becomes -pi/2, stored as 3 pi/2.
  w->SetDrawAngle(kPi / 2);
  f->MoveRubber(10, 0, 0, 1.0);
  f->DotRubber(10, 0, 5, 2.0);
  f->ArcRubber(10, 0, 3, kPi, 0.0, 0, 2.0);
  std::vector<CAD_RubberRec> r = List(0), m = List(5);
  ASSERT_EQ(r.size(), 2u);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NEAR(r[0].Value[0], 0.0, 1e-9);
  EXPECT_NEAR(r[0].Value[1], -10.0, 1e-9);
  EXPECT_EQ(m[0].Kind, 7);
  EXPECT_NEAR(m[0].Value[1], -20.0, 1e-9);
  EXPECT_EQ(r[1].Kind, 5);
  EXPECT_NEAR(r[1].Value[1], -20.0, 1e-9);
  EXPECT_DOUBLE_EQ(r[1].Value[2], 6.0);
  EXPECT_NEAR(r[1].Value[3], kPi / 2, 1e-9);
  EXPECT_NEAR(r[1].Value[4], 3 * kPi / 2, 1e-9);  // brought into 0..2 pi
  w->SetDrawAngle(0.0);
}

TEST_F(Rubber, CircleIsAWholeTurnAndAFanIsClosedOverItsArc) {
  f->CircleRubber(1, 2, 3, 0, 1.0);
  CAD_RubberRec c = List(0)[0];
  EXPECT_EQ(c.Kind, 5);
  EXPECT_DOUBLE_EQ(c.Value[3], 0.0);
  EXPECT_NEAR(c.Value[4], 2 * kPi, 1e-9);
  f->ClearRubber();
  f->FanRubber(0, 0, 10, 0, kPi / 2, 0, 1.0);
  // One straight side out to the arc's start (10, 0), the arc, then a new start at the arc's end
  // (0, 10) for the other side. The arc record does not carry the polyline on, hence the second
  // kind 1.
  EXPECT_EQ(Kinds(0), "1 2 5 1 2 ");
  std::vector<CAD_RubberRec> r = List(0);
  EXPECT_NEAR(r[1].Value[0], 10.0, 1e-9);
  EXPECT_NEAR(r[3].Value[1], 10.0, 1e-9);
  EXPECT_NEAR(r[4].Value[0], 0.0, 1e-9);
}

TEST_F(Rubber, ExternalFrameTakesTheDrawingLayersScale) {
  CAD_LayerRec l;
  w->GetLayer(&l, 0);
  // The recorder gets no scale argument, so the 2 can only come from the layer. A 10 x 4 frame
  // about (0, 0) reaches 5 and 2 to each side, and doubled it runs from (-10, -4) to (10, 4).
  l.Scale = 2.0;
  w->SetLayer(&l, 0);
  f->ExternalFrameRubber(0, 0, 10, 4, 1);
  std::vector<CAD_RubberRec> m = List(1);
  ASSERT_EQ(Kinds(1), "1 2 2 2 2 ");
  EXPECT_DOUBLE_EQ(m[0].Value[0], -10.0);
  EXPECT_DOUBLE_EQ(m[0].Value[1], -4.0);
  EXPECT_DOUBLE_EQ(m[2].Value[0], 10.0);
  EXPECT_DOUBLE_EQ(m[2].Value[1], 4.0);
}

// ---------------------------------------------------------------------------
// Texts and dimensions

TEST_F(Rubber, TextRecordHoldsItsMeasuredSizeOrOnlyTheFrameBox) {
  // The longest line sets the width: "abcd" gives 20 where "ab" would give 10, and the CR LF
  // counts for neither line.
  f->TextRubber(1, 2, 0.5, "ab\r\nabcd", 0x11, 1, 0, 1.0);
  std::vector<CAD_RubberRec> r = List(0);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Kind, 6);
  EXPECT_DOUBLE_EQ(r[0].Value[2], 0.5);
  EXPECT_DOUBLE_EQ(r[0].Value[3], 20.0);  // 4 bytes x 5
  EXPECT_DOUBLE_EQ(r[0].Value[4], 22.0);  // 1 x 12 + 10
  EXPECT_DOUBLE_EQ(r[0].Value[5], double(0x11));
  EXPECT_STREQ(r[0].Text, "ab\r\nabcd");
  EXPECT_EQ(r[0].Value16, 1);

  // Mode 0: the box of a left, top text hangs right and down from its anchor.
  f->ClearRubber();
  f->SetTextRubberMode(0);
  f->TextRubber(0, 0, 0.0, "abcd", 0x11, 1, 0, 1.0);
  EXPECT_EQ(Kinds(0), "1 2 2 2 2 ");
  r = List(0);
  // The outline starts at the anchor (0, 0), so its third point is the opposite corner, 20 to the
  // right and 10 down.
  EXPECT_DOUBLE_EQ(r[2].Value[0], 20.0);
  EXPECT_DOUBLE_EQ(r[2].Value[1], -10.0);

  // A text over 128 bytes is kept without its text.
  f->ClearRubber();
  f->SetTextRubberMode(1);
  std::string longText(129, 'a');
  f->TextRubber(0, 0, 0.0, longText.c_str(), 0x11, 1, 0, 1.0);
  EXPECT_STREQ(List(0)[0].Text, "");
}

TEST_F(Rubber, TextFrameBoxesByAlignment) {
  // The low hex digit of the alignment places the box horizontally (1 left, 2 centre, 4 right),
  // the high one vertically (1 top, 2 middle, 4 bottom). With 0x44 the anchor is the lower right
  // corner, so a 10 x 4 box covers x -10..0 and y 0..4.
  struct Case {
    double alignment;
    double left, bottom, right, top;
  } cases[] = {
      {0x11, 0, -4, 10, 0}, {0x22, -5, -2, 5, 2}, {0x44, -10, 0, 0, 4}, {0x00, 0, -4, 10, 0},  // no bits: left and top
  };
  for (const Case& c : cases) {
    f->ClearRubber();
    f->TextFrameRubber(0, 0, 0.0, 10, 4, c.alignment, 0, 1.0);
    std::vector<CAD_RubberRec> r = List(0);
    ASSERT_EQ(r.size(), 5u);
    // The limits start far outside the box, so the first point replaces them all. Comparing
    // extremes leaves open at which corner the outline starts.
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (const CAD_RubberRec& p : r) {
      x1 = std::min(x1, p.Value[0]), x2 = std::max(x2, p.Value[0]);
      y1 = std::min(y1, p.Value[1]), y2 = std::max(y2, p.Value[1]);
    }
    EXPECT_NEAR(x1, c.left, 1e-9) << c.alignment;
    EXPECT_NEAR(y1, c.bottom, 1e-9) << c.alignment;
    EXPECT_NEAR(x2, c.right, 1e-9) << c.alignment;
    EXPECT_NEAR(y2, c.top, 1e-9) << c.alignment;
    // The fifth point must return to the first, or the outline would stay open.
    EXPECT_DOUBLE_EQ(r[4].Value[0], r[0].Value[0]);
    EXPECT_DOUBLE_EQ(r[4].Value[1], r[0].Value[1]);
  }
  // Turned about the anchor by the text angle.
  f->ClearRubber();
  f->TextFrameRubber(0, 0, kPi / 2, 10, 4, 0x11, 0, 1.0);
  // Unturned, the second corner is (10, 0); a quarter turn about the anchor takes it to (0, 10).
  EXPECT_NEAR(List(0)[1].Value[0], 0.0, 1e-9);
  EXPECT_NEAR(List(0)[1].Value[1], 10.0, 1e-9);
}

TEST_F(Rubber, FontFrameAddsARectangleAroundTheText) {
  f->TextRubber(0, 0, 0.0, "abcd", 0x22, 2, 0, 1.0);
  EXPECT_EQ(Kinds(0), "6 1 2 2 2 2 ");
  std::vector<CAD_RubberRec> r = List(0);
  // Centred text 20 x 10 with a gap of 1.
  EXPECT_DOUBLE_EQ(r[1].Value[0], -11.0);
  EXPECT_DOUBLE_EQ(r[1].Value[1], -6.0);
  EXPECT_DOUBLE_EQ(r[3].Value[0], 11.0);
  EXPECT_DOUBLE_EQ(r[3].Value[1], 6.0);

  // A left, top text turned upright runs up from its anchor: the frame
  // stays around it (x -1..11 about 5, y -1..21 about 10).
  f->ClearRubber();
  f->TextRubber(0, 0, kPi / 2, "abcd", 0x11, 2, 0, 1.0);
  r = List(0);
  ASSERT_EQ(r.size(), 6u);
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
  // Record 0 is the text, whose first two values are its anchor and not a frame corner, so the
  // loop starts at 1.
  for (size_t i = 1; i < r.size(); ++i) {
    x1 = std::min(x1, r[i].Value[0]), x2 = std::max(x2, r[i].Value[0]);
    y1 = std::min(y1, r[i].Value[1]), y2 = std::max(y2, r[i].Value[1]);
  }
  EXPECT_NEAR(x1, -1.0, 1e-9);
  EXPECT_NEAR(x2, 11.0, 1e-9);
  EXPECT_NEAR(y1, -1.0, 1e-9);
  EXPECT_NEAR(y2, 21.0, 1e-9);
}

TEST_F(Rubber, DimensionTextByTheRoundingSettings) {
  // round is the number of decimals, and trim drops the zeros at their end together with a point
  // left bare: 12.00 becomes "12". Thousands are grouped either way.
  struct Case {
    double length;
    int round, trim;
    const char* text;
  } cases[] = {
      {1234.5, 2, 0, "1,234.50"},
      {1234.5, 2, 1, "1,234.5"},
      {12.0, 2, 1, "12"},
      {12.0, 0, 1, "12"},
  };
  for (const Case& c : cases) {
    CustmData.SetRoundSunpo(c.round);
    CustmData.SetSetSunpoRound(uint8_t(c.trim));
    f->ClearRubber();
    // Without a text the recorder writes the distance between the two end points, here c.length. A
    // given text such as "W1" is taken as it stands.
    f->SunpoRubber(0, 0, c.length, 0, 5, 5, 0.0, nullptr, 0x22, 1, 0, 1.0);
    std::vector<CAD_RubberRec> r = List(0);
    ASSERT_EQ(Kinds(0), "1 2 6 ");
    EXPECT_STREQ(r[2].Text, c.text) << c.length << " " << c.round << " " << c.trim;
    EXPECT_DOUBLE_EQ(r[2].Value[0], 5.0);
  }
  f->ClearRubber();
  f->SunpoRubber(0, 0, 10, 0, 5, 5, 0.0, "W1", 0x22, 1, 0, 1.0);
  EXPECT_STREQ(List(0)[2].Text, "W1");
}

// ---------------------------------------------------------------------------
// Drawing by exclusive-or

TEST_F(Rubber, EachShapeIsDrawnAndTakenAwayAgain) {
  // World (x, y) lies at pixel (60 + x, 60 - y): the circle of radius 20 meets (80, 60). For the
  // two marks the pixel is on an arm and not at the centre: (10, 10) is pixel (70, 50), and the
  // cross is looked for at (73, 50).
  struct Case {
    const char* name;
    std::function<void()> record;
    int x, y;  // a pixel the shape covers
  } cases[] = {
      {"polyline", [&] { f->LineRubber2(-20, 0, 20, 0, 0, 1.0), f->LineRubber(20, 20, 0, 1.0); }, 70, 60},
      {"dotted", [&] { f->DotLineRubber(-20, -10, 20, -10, 0, 1.0); }, 40, 70},
      {"rect", [&] { f->RectRubber(-10, -10, 10, 10, 0, 1.0); }, 50, 55},
      {"circle", [&] { f->CircleRubber(0, 0, 20, 0, 1.0); }, 80, 60},
      {"arc", [&] { f->ArcRubber(0, 0, 20, 0.0, kPi, 0, 1.0); }, 60, 40},
      {"cross", [&] { f->DotRubber(10, 10, 0, 1.0); }, 73, 50},
      {"x mark", [&] { f->PointRubber(10, 10, 0, 1.0); }, 71, 49},
      {"ellipse", [&] { f->EllipseRubber(0, 0, 30, 0, 0.8, 0, 1.0); }, 90, 60},
      {"elliptic arc", [&] { f->EllipseArcRubber(0, 0, 30, 0, 0.0, kPi, 0.8, 0, 1.0); }, 90, 60},
      {"spline",
       [&] {
         // These arrays are gone when the lambda returns, before ShowRubberList runs, so the
         // recorder has to keep the points themselves.
         const double xs[] = {-30, 0, 30}, ys[] = {0, 20, 0};
         f->SplineRubber(3, xs, ys, 0, 1.0);
       },
       30, 60},
      {"ray", [&] { f->RayRubber(0, 5, 1, 5, 0, 1.0); }, 5, 55},
  };
  for (const Case& c : cases) {
    // A drawing underneath that the bands cross.
    canvas.Fill(kWhite);
    // With a line already there, erasing must bring back both the white ground and the drawn
    // pixels. Painting the band over in white would pass on an empty canvas but fail here.
    gdi.Move(0, 60);
    gdi.Line(120, 60);
    const std::vector<uint32_t> before = canvas.Snapshot();
    f->ClearRubber();
    c.record();
    ASSERT_GT(f->CountRubber(), 0) << c.name;
    EXPECT_EQ(f->ShowRubberList(), 1);
    EXPECT_NE(canvas.Snapshot(), before) << c.name;
    EXPECT_TRUE(ChangedNear(before, c.x, c.y)) << c.name;
    EXPECT_EQ(f->EraseRubberList(), 1);
    EXPECT_EQ(canvas.Snapshot(), before) << c.name;
    EXPECT_EQ(w->GetRubberBandMode(), 0) << c.name;
  }
}

TEST_F(Rubber, EllipticArcWithoutItsAnglesDrawsNothing) {
  // Written straight into the list as kind 10, because EllipseArcRubber would supply the angles
  // too. The list is only shown and not erased: a second exclusive-or would hide anything wrongly
  // drawn.
  f->AddRubberRecord(0, 10, 0, 0, 30, 0, 0.8, 0, nullptr, 1);
  const std::vector<uint32_t> before = canvas.Snapshot();
  f->ShowRubberList();
  EXPECT_EQ(canvas.Snapshot(), before);
}

TEST_F(Rubber, FarAndBrokenCoordinatesNeverOverflow) {
  // Far beyond the range of int, where converting a double is undefined in C++, so coordinates
  // have to be limited before they become pixels.
  const double big = 1e300;
  f->LineRubber2(-big, 0, big, 0, 0, 1.0);
  f->RectRubber(-big, -big, big, big, 0, 1.0);
  f->CircleRubber(big, 0, big, 0, 1.0);
  f->DotRubber(big, big, 0, 1.0);
  f->PointRubber(-big, big, 0, 1.0);
  f->EllipseRubber(big, 0, big, 0, 0.5, 0, 1.0);
  f->RayRubber(0, 0, big, big, 0, 1.0);
  // NaN and infinity go in past the recorders. In the arc record the NaN stands in the radius.
  // Since the list is both shown and erased, the final comparison proves that the two drawings
  // cancel, not that nothing was drawn.
  f->AddRubberRecord(0, 2, NAN, INFINITY, 0, 0, 0, 0, nullptr, 1);
  f->AddRubberRecord(0, 5, 0, 0, NAN, 0, 1, 0, nullptr, 1);
  f->AddRubberRecord(0, 15, 0, 0, 0, 0, 0, 0, nullptr, 1);
  const std::vector<uint32_t> before = canvas.Snapshot();
  f->ShowRubberList();
  f->EraseRubberList();
  EXPECT_EQ(canvas.Snapshot(), before);
}

TEST_F(Rubber, TextsAreShownAndTheirAreaRepaintedWhenTheBandGoes) {
  CAD_InvalidateViewRect = CatchInvalidate;
  f->TextRubber(-20, 10, 0.0, "ABCD", 0x11, 1, 0, 1.0);
  f->ShowRubberList();
  const RECT ink = canvas.Box(kBlack);
  ASSERT_GE(ink.right, ink.left);
  // Showing must not ask for a repaint; only the erasing below does.
  EXPECT_TRUE(invalidated.empty());
  f->EraseRubberList();
  ASSERT_EQ(invalidated.size(), 1u);
  // The text 20 x 10 hangs right and down from (-20, 10): device (40, 50).
  const RECT r = invalidated[0];
  EXPECT_NEAR(r.left, 40, 1);
  EXPECT_NEAR(r.top, 50, 1);
  EXPECT_NEAR(r.right, 60, 1);
  EXPECT_NEAR(r.bottom, 60, 1);
  // The repainted area has to cover the ink's full width, or remains of the text would stay at its
  // sides.
  EXPECT_LE(r.left, ink.left);
  EXPECT_GE(r.right, ink.right);
  // Erasing writes the text in the background colour.
  EXPECT_EQ(canvas.Count(kBlack), 0);
  // Markers are not repainted.
  f->TextRubber(-20, 10, 0.0, "ABCD", 0x11, 1, 1, 1.0);
  f->ShowMarkerList();
  f->EraseMarkers(1);
  EXPECT_EQ(invalidated.size(), 1u);
}

TEST_F(Rubber, TextAreaOutsideTheViewOrInRecordModeIsNotInvalidated) {
  CAD_InvalidateViewRect = CatchInvalidate;
  // World (500, 500) is pixel (560, -440), well off the 120 x 120 canvas.
  w->InvalidateTextArea(500, 500, 0.0, 20, 10, 0x11, 1.0);
  EXPECT_TRUE(invalidated.empty());
  // Centred, turned a quarter: 10 wide and 20 high on the device.
  w->InvalidateTextArea(0, 0, kPi / 2, 20, 10, 0x22, 1.0);
  ASSERT_EQ(invalidated.size(), 1u);
  EXPECT_NEAR(invalidated[0].right - invalidated[0].left, 10, 1);
  EXPECT_NEAR(invalidated[0].bottom - invalidated[0].top, 20, 1);
  // The output records are global, so they are emptied before and after. While recording, the call
  // leaves a record with the text's anchor and no repaint request, and the count stays at one.
  CAD_OutputRecords().Clear();
  w->StartRecord();
  w->InvalidateTextArea(1, 2, 0.5, 20, 10, 0x22, 1.0);
  w->EndRecord();
  EXPECT_EQ(invalidated.size(), 1u);
  CAD_OutputRecord rec;
  ASSERT_EQ(CAD_GetOutputRecord(0, &rec), 0);
  EXPECT_EQ(rec.Kind, 5);
  EXPECT_DOUBLE_EQ(rec.V[0], 1.0);
  EXPECT_DOUBLE_EQ(rec.V[1], 2.0);
  CAD_OutputRecords().Clear();
}

TEST_F(Rubber, TextRubberModeZeroShowsOnlyTheBox) {
  f->SetTextRubberMode(0);
  f->TextRubber(-20, 10, 0.0, "ABCD", 0x11, 1, 0, 1.0);
  f->ShowRubberList();
  const RECT box = canvas.Box(kBlack);
  EXPECT_NEAR(box.left, 40, 1);
  EXPECT_NEAR(box.right, 60, 1);
  EXPECT_NEAR(box.top, 50, 1);
  EXPECT_NEAR(box.bottom, 60, 1);
  // The box spans pixels 40..60 by 50..60: (50, 50) is on its upper edge, (50, 55) inside it,
  // where a text or a filled box would show ink.
  EXPECT_TRUE(BlackAt(50, 50));
  EXPECT_FALSE(BlackAt(50, 55));
}

TEST_F(Rubber, MarkerListDrawsTheRecordsFromTo) {
  for (int i = 0; i < 6; ++i) f->PointRubber(-40 + 15 * i, 0, 1, 1.0);
  // The end index is exclusive: 3 to 5 draws markers 3 and 4, at pixels x = 65 and 80, and the end
  // index 5 comes back.
  EXPECT_EQ(f->DrawMarkerList(3, 5, 1), 5);
  for (int i = 0; i < 6; ++i) {
    const int x = 60 - 40 + 15 * i;
    // One pixel right of the mark's centre and one above it, on a diagonal arm.
    EXPECT_EQ(BlackAt(x + 1, 59), i == 3 || i == 4) << i;
  }
}

TEST_F(Rubber, MarkersStayUntilTheyAreErasedAndCleared) {
  const std::vector<uint32_t> before = canvas.Snapshot();
  f->DotRubber(-20, 0, 1, 1.0);
  w->ShowMarkers();
  EXPECT_EQ(w->GetMarkersPainted(), 1);
  // The centre is pixel (40, 60), so this one is on the right arm. Exclusive-or makes it a count
  // as well: black after one drawing, white again after two.
  EXPECT_TRUE(BlackAt(42, 60));
  f->DotRubber(20, 0, 1, 1.0);
  w->ShowNewMarkers();
  EXPECT_EQ(w->GetMarkersPainted(), 2);
  EXPECT_TRUE(BlackAt(82, 60));
  EXPECT_TRUE(BlackAt(42, 60));  // the first was not drawn again

  // Rubber bands come and go over them.
  f->LineRubber2(-30, 0, 30, 0, 0, 1.0);
  w->ShowRubber();
  w->ShowRubber();  // shown already: not drawn twice
  EXPECT_EQ(w->IsRubberShown(), 1);
  w->PaintChanges();
  EXPECT_EQ(w->IsRubberShown(), 0);
  w->PaintRubber();
  // Black again means that the band is off these pixels; with it still over them they would be
  // white.
  EXPECT_TRUE(BlackAt(42, 60));
  EXPECT_TRUE(BlackAt(82, 60));

  // Takes the drawn markers off the canvas, which is then as it was at the start. The records are
  // removed separately by ClearMarkers.
  w->InitMarker();
  EXPECT_EQ(w->IsMarkersShown(), 0);
  EXPECT_EQ(canvas.Snapshot(), before);
  f->ClearMarkers();
  EXPECT_EQ(f->CountMarker(), 0);
  // Markers cleared from the scan mark on draw nothing.
  f->DotRubber(-20, 0, 1, 1.0);
  f->MarkScanList();
  f->DotRubber(20, 0, 1, 1.0);
  // Drops only what was added after the mark, so the marker at (-20, 0) survives and the one at
  // (20, 0) does not.
  f->ClearScanListFromMark();
  f->ShowMarkerList();
  EXPECT_TRUE(BlackAt(42, 60));
  EXPECT_FALSE(BlackAt(82, 60));
}

TEST_F(Rubber, NothingIsDrawnWithoutAWindowOrADevice) {
  f->CircleRubber(0, 0, 20, 0, 1.0);
  f->DotRubber(0, 0, 1, 1.0);
  const std::vector<uint32_t> before = canvas.Snapshot();
  // A missing device still counts as success with nothing drawn, while a missing window makes the
  // calls return 0. Each pointer is put back before the next part, so that only one is missing at
  // a time.
  CurGdi = nullptr;
  EXPECT_EQ(f->ShowRubberList(), 1);
  EXPECT_EQ(f->ShowMarkerList(), 1);
  CurGdi = &gdi;
  EXPECT_EQ(canvas.Snapshot(), before);

  CAD_WindowData* const saved = CurWindow;
  CurWindow = nullptr;
  EXPECT_EQ(f->ShowRubberList(), 0);
  EXPECT_EQ(f->DrawMarkerList(0, 1, 1), 0);
  CurWindow = saved;
  EXPECT_EQ(canvas.Snapshot(), before);
  // A window with no layers draws without faults.
  CAD_WindowData bare;
  bare.Init();
  f->TextRubber(0, 0, 0.0, "ab", 0x11, 1, 0, 1.0);
  f->RayRubber(0, 0, 1, 1, 0, 1.0);
  CurWindow = &bare;
  EXPECT_EQ(f->ShowRubberList(), 1);
  EXPECT_EQ(f->EraseRubberList(), 1);
  // The fixture's window becomes current again before bare is released, so that CurWindow never
  // points at a released window.
  CurWindow = saved;
  bare.Release();
  // Recorded without a window: no turning.
  CurWindow = nullptr;
  f->MoveRubber(3, 4, 0, 1.0);
  CurWindow = saved;
  // The new record is the last in the list, after the circle, text and ray, and holds the point's
  // y unchanged.
  EXPECT_DOUBLE_EQ(List(0).back().Value[1], 4.0);
}

}  // namespace
