// The copy buffer's painter, drawn on a memory canvas: what it answers for
// the draw modes, fills before outlines, the text middle-mark gap, stored
// hatch lines, line-end marks and the buffer's own styles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/copybuffer.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "platform/gdi/tests/canvas.h"

using fixture::Pt;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlue = RGB(0, 0, 200);
constexpr double kPi = 3.14159265358979;

// Buffer ids: line styles 5 (plain) and 6 (its own marks), colours 7 red,
// 8 green, 9 blue, font 2, pattern 3 - none of which the project has.
constexpr int16_t kPlain = 5, kMarked = 6, kRedId = 7, kGreenId = 8, kBlueId = 9, kFontId = 2, kPatternId = 3;

CAD_LStyleStruct Style(const char* name, int16_t id) {
  CAD_LStyleStruct s = fixture::LStyle(name, id);
  s.LineType = 1;
  s.SizeType = 2;
  return s;
}

// A window whose drawing layer (scale 1, a 180 mm sheet) fills a 200 x 200
// client area at zoom 1, so that a world unit is a pixel with the origin at
// the client's centre, drawing on a white canvas; the project keeps only a
// black colour 1 and a line style 1, so the buffer's styles are all its own.
class CopyPaint : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    Color.GetColor();
    gdi.DC(canvas.dc);
    gdi.Init();
    CurGdi = &gdi;
    f->m_colors.Term();
    f->m_colors.Init();
    CAD_ColorStruct black = fixture::Color("black", 1, 0, 0, 0);
    f->m_colors.Set(&black, -1);
    f->m_lstyles.Term();
    f->m_lstyles.Init();
    CAD_LStyleStruct one = Style("one", 1);
    f->m_lstyles.Set(&one, -1);
    f->m_fonts.Term();
    f->m_fonts.Init();
    f->m_patterns.Term();
    f->m_patterns.Init();

    fixture::SheetWindow(w, 180.0, 200);
    int x1, y1, x2, y2;
    w->GetViewRect(&x1, &y1, &x2, &y2);  // computes the view's world rectangle
    w->SetWysiwygMode(0);
    w->ResetGdiCache();

    CopyBuffer.Clear(f->GetFileId());
    for (const CAD_ColorStruct& c :
         {fixture::Color("red", kRedId, 255, 0, 0), fixture::Color("green", kGreenId, 0, 160, 0),
          fixture::Color("blue", kBlueId, 0, 0, 200)})
      CopyBuffer.AddColor(&c);
    CAD_LStyleStruct plain = Style("plain", kPlain);
    CopyBuffer.AddLStyle(&plain);
  }
  void TearDown() override {
    CurGdi = nullptr;
    CopyBuffer.Clear(0);
    fixture::Project::TearDown();
  }

  // A buffered prim in red with the given point records.
  LONG Add(const std::vector<CAD_PointRec>& recs, uint8_t back = 0, uint8_t lstyle = kPlain, uint16_t flags = 0,
           int16_t pattern = 0, uint8_t font = 0) {
    CAD_PrimRec p;
    std::memset(&p, 0, sizeof p);
    p.Color = kRedId;
    p.LStyle = lstyle;
    p.Back = back;
    p.Flags = flags;
    p.Pattern = pattern;
    p.Font = font;
    CAD_PrimExtRec e{};
    LONG k = CopyBuffer.AddPrim(0, 0, &p, &e);
    for (CAD_PointRec r : recs) CopyBuffer.AddPoint(&r);
    return k;
  }
  static std::vector<CAD_PointRec> Square(double x1, double y1, double x2, double y2) {
    return {Pt(POINT_MOVE, x1, y1), Pt(POINT_LINE, x2, y1), Pt(POINT_LINE, x2, y2), Pt(POINT_LINE, x1, y2),
            Pt(POINT_LINE, x1, y1)};
  }
  static std::vector<CAD_PointRec> Arc(double cx, double cy, double r, double start, double sweep) {
    return {Pt(CENTER_POINT, cx, cy), Pt(RADIUS_DATA, r, sweep), Pt(ARC_ANGLE, start, start + sweep)};
  }
  LONG Paint(LONG k, int mode = 0) { return CopyBuffer.PaintPrim(k, 1.0, 1.0, 0, mode); }

  COLORREF At(double x, double y) {
    POINT p;
    w->PlotToDevice(x, y, &p);
    return canvas.At(p.x, p.y);
  }
  // Any pixel of the colour within d pixels of (x, y).
  bool Near(double x, double y, COLORREF c, int d = 1) {
    POINT p;
    w->PlotToDevice(x, y, &p);
    for (int dy = -d; dy <= d; ++dy)
      for (int dx = -d; dx <= d; ++dx)
        if (canvas.At(p.x + dx, p.y + dy) == c) return true;
    return false;
  }

  Canvas canvas{300, 300};
  C_GDI gdi;
};

}  // namespace

TEST_F(CopyPaint, WhatCannotOrMustNotBeDrawnAnswersWithoutDrawing) {
  LONG empty = Add({});
  LONG line = Add({Pt(POINT_MOVE, -50, 0), Pt(POINT_LINE, 50, 0)});
  LONG filled = Add(Square(-20, -20, 20, 20), kGreenId);
  LONG circle = Add({Pt(CENTER_POINT, 0, 0), Pt(CIRCLE_RADIUS, 30)}, kGreenId);
  LONG sector = Add(Arc(0, 0, 30, 0, kPi / 2), kGreenId);
  EXPECT_EQ(Paint(99), 0);
  EXPECT_EQ(Paint(-1), 0);
  EXPECT_EQ(Paint(empty), 0);
  EXPECT_EQ(Paint(line, 2), -1);  // mode 2 draws only filled prims
  // Mode 1 is how cut and copy by rectangle find the prims they cannot cut.
  EXPECT_EQ(Paint(filled, 1), -1);
  EXPECT_EQ(Paint(circle, 1), -1);
  EXPECT_EQ(Paint(sector, 1), -1);
  EXPECT_EQ(canvas.Count(kWhite), 300 * 300);
  EXPECT_EQ(Paint(line, 1), 1);  // an unfilled prim is drawn in mode 1
  EXPECT_EQ(At(0, 0), kRed);
}

TEST_F(CopyPaint, AClosedOutlineIsFilledAndThenOutlined) {
  LONG k = Add(Square(-20, -20, 20, 20), kGreenId);
  EXPECT_EQ(Paint(k, 2), 1);
  EXPECT_EQ(At(0, 0), kGreen);
  EXPECT_EQ(At(-20, 0), kRed);  // the outline lies over the fill
  EXPECT_EQ(At(20, 10), kRed);
  EXPECT_EQ(At(30, 0), kWhite);
  // The same outline left open is not filled.
  canvas.Fill(kWhite);
  std::vector<CAD_PointRec> open = Square(-20, -20, 20, 20);
  open.pop_back();
  EXPECT_EQ(Paint(Add(open, kGreenId)), 1);
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(20, 0), kRed);
}

TEST_F(CopyPaint, ArcsAreFilledAsSectorsAndClosedSplinesAreFilled) {
  LONG arc = Add(Arc(0, 0, 60, 0, kPi / 2), kGreenId);
  EXPECT_EQ(Paint(arc), 1);
  EXPECT_EQ(At(20, 20), kGreen);
  EXPECT_EQ(At(-20, 20), kWhite);
  EXPECT_EQ(At(20, -20), kWhite);
  EXPECT_TRUE(Near(60 * std::cos(kPi / 4), 60 * std::sin(kPi / 4), kRed));

  canvas.Fill(kWhite);
  LONG spline = Add({Pt(POINT_SPLINE_S, -40, 0), Pt(POINT_SPLINE_C, 0, 40), Pt(POINT_SPLINE_C, 40, 0),
                     Pt(POINT_SPLINE_C, 0, -40), Pt(POINT_SPLINE_E, -40, 0)},
                    kGreenId);
  EXPECT_EQ(Paint(spline), 1);
  EXPECT_EQ(At(0, 0), kGreen);
  EXPECT_TRUE(Near(40, 0, kRed));
  // A spline that does not come back to its start is only drawn.
  canvas.Fill(kWhite);
  LONG open = Add({Pt(POINT_SPLINE_S, -40, 0), Pt(POINT_SPLINE_C, 0, 40), Pt(POINT_SPLINE_E, 40, 0)}, kGreenId);
  EXPECT_EQ(Paint(open), 1);
  EXPECT_EQ(canvas.Count(kGreen), 0);
  EXPECT_TRUE(Near(0, 30, kRed, 10));
}

TEST_F(CopyPaint, ATextMiddleMarkLeavesAGapInTheFirstSegment) {
  // Two characters of width 10 on print size: half the gap is 10.
  CAD_FontStruct font = fixture::Font("mark", kFontId);
  std::strcpy(font.FaceName, "ＭＳ ゴシック");
  font.SizeType = 2;
  font.Size = 6.0;
  font.Width = 10.0;
  font.Weight = 400;
  font.Color = kBlueId;  // the mark's text in blue, apart from the red line
  CopyBuffer.AddFont(&font);
  CAD_LStyleStruct marked = Style("marked", kMarked);
  marked.MiddlePattern = 15;
  std::strcpy(marked.MiddleText, "AB");
  marked.Font = kFontId;
  CopyBuffer.AddLStyle(&marked);
  LONG k = Add({Pt(POINT_MOVE, -50, 0), Pt(POINT_LINE, 50, 0), Pt(POINT_LINE, 50, 40)}, 0, kMarked);
  EXPECT_EQ(Paint(k), 1);
  EXPECT_EQ(At(-20, 0), kRed);
  EXPECT_EQ(At(20, 0), kRed);
  for (double x : {-8.0, -4.0, 0.0, 4.0, 8.0}) EXPECT_NE(At(x, 0), kRed) << x;
  EXPECT_EQ(At(50, 20), kRed);  // only the first segment has the gap

  // A segment no longer than the gap is left out.
  canvas.Fill(kWhite);
  EXPECT_EQ(Paint(Add({Pt(POINT_MOVE, -10, 30), Pt(POINT_LINE, 10, 30)}, 0, kMarked)), 0);
  EXPECT_EQ(canvas.Count(kRed), 0);

  // An arc loses the same length at its middle: 10 / 40 rad either side.
  canvas.Fill(kWhite);
  EXPECT_EQ(Paint(Add(Arc(0, 0, 40, 0, kPi), 0, kMarked)), 1);
  EXPECT_FALSE(Near(0, 40, kRed));
  EXPECT_TRUE(Near(40 * std::cos(kPi / 4), 40 * std::sin(kPi / 4), kRed));
  EXPECT_TRUE(Near(-40 * std::cos(kPi / 4), 40 * std::sin(kPi / 4), kRed));
}

TEST_F(CopyPaint, StoredHatchLinesAreDrawnWithThePatternsPen) {
  CAD_PatternStruct pattern;
  std::memset(&pattern, 0, sizeof pattern);
  std::strcpy(pattern.Name, "hatch");
  pattern.Id = kPatternId;
  pattern.Color = kBlueId;
  CopyBuffer.AddPattern(&pattern);
  std::vector<CAD_PointRec> recs = Square(-40, -40, 40, 40);
  for (double y : {-20.0, 0.0, 20.0}) {
    recs.push_back(Pt(POINT_MOVE, -40, y));
    recs.push_back(Pt(POINT_LINE, 40, y));
  }
  LONG k = Add(recs, 0, kPlain, PRIM_HATCHING, kPatternId);
  EXPECT_EQ(Paint(k), 1);
  EXPECT_EQ(At(-40, 30), kRed);
  EXPECT_EQ(At(10, 30), kWhite);
  for (double y : {-20.0, 0.0, 20.0}) EXPECT_EQ(At(10, y), kBlue) << y;
  // Without the hatching flag the same records are all the prim's own lines.
  canvas.Fill(kWhite);
  EXPECT_EQ(Paint(Add(recs, 0, kPlain, 0, kPatternId)), 1);
  EXPECT_EQ(At(10, 0), kRed);
}

TEST_F(CopyPaint, LineEndMarksGoOnlyOnOpenOutlines) {
  CAD_LStyleStruct dots = Style("dots", kMarked);
  dots.StartPattern = 1;  // a filled dot of radius 5
  dots.PatternSizeX = 10.0;
  dots.PatternSizeY = 10.0;
  CopyBuffer.AddLStyle(&dots);
  std::vector<CAD_PointRec> open = Square(-40, -40, 40, 40);
  open.pop_back();
  EXPECT_EQ(Paint(Add(open, 0, kMarked)), 1);
  EXPECT_EQ(At(-43, -43), kRed);  // the dot round the start, outside the lines
  canvas.Fill(kWhite);
  EXPECT_EQ(Paint(Add(Square(-40, -40, 40, 40), 0, kMarked)), 1);
  EXPECT_EQ(At(-43, -43), kWhite);
}

TEST_F(CopyPaint, TheResultTellsWhetherAnythingReachedTheDevice) {
  CAD_FontStruct font = fixture::Font("text", kFontId);
  std::strcpy(font.FaceName, "ＭＳ ゴシック");
  font.SizeType = 2;
  font.Size = 10.0;
  font.Weight = 400;
  CopyBuffer.AddFont(&font);
  CAD_PointRec text = Pt(STRING_DATA | TEXT_END);
  std::memcpy(text.Text, "AB", 3);
  struct Case {
    const char* what;
    std::vector<CAD_PointRec> recs;
    uint8_t font;
    LONG result;
  } cases[] = {
      {"segment in view", {Pt(POINT_MOVE, -10, 0), Pt(POINT_LINE, 10, 0)}, 0, 1},
      {"segment beyond the view", {Pt(POINT_MOVE, 1000, 1000), Pt(POINT_LINE, 1100, 1000)}, 0, 0},
      {"circle beyond the view", {Pt(CENTER_POINT, 1000, 1000), Pt(CIRCLE_RADIUS, 5)}, 0, 1},
      {"arc", Arc(0, 0, 20, 0, 1), 0, 1},
      {"point", {Pt(POINT_POINT, 5, 5)}, 0, 1},
      {"text",
       {Pt(TEXT_ORIGIN, 0, 0), Pt(TEXT_ROTATION, 0, 34), Pt(TEXT_RECT_SIZE, 20, 10), text},
       static_cast<uint8_t>(kFontId),
       1},
      {"ellipse", {Pt(CENTER_POINT, 0, 0), Pt(ELLIPSE_VECTOR, 30, 0), Pt(ELLIPSE_ECCENT, 0.5)}, 0, 1},
      {"no element completed", {Pt(POINT_MOVE, 0, 0), Pt(CENTER_POINT, 3, 3)}, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Paint(Add(c.recs, 0, kPlain, 0, 0, c.font)), c.result) << c.what;
}

// A text record's alignment value comes from a file: one that no int holds
// is drawn as alignment 0, never converted past the int range.
TEST_F(CopyPaint, ATextWhoseAlignmentNoIntHoldsIsDrawnAsAlignmentZero) {
  CAD_FontStruct font = fixture::Font("text", kFontId);
  std::strcpy(font.FaceName, "ＭＳ ゴシック");
  font.SizeType = 2;
  font.Size = 10.0;
  font.Weight = 400;
  CopyBuffer.AddFont(&font);
  CAD_PointRec text = Pt(STRING_DATA | TEXT_END);
  std::memcpy(text.Text, "AB", 3);
  auto paint = [&](double alignment) {
    canvas.Fill(kWhite);
    w->ResetGdiCache();
    EXPECT_EQ(Paint(Add({Pt(TEXT_ORIGIN, -30, 20), Pt(TEXT_ROTATION, 0, alignment), Pt(TEXT_RECT_SIZE, 20, 10), text},
                        0, kPlain, 0, 0, static_cast<uint8_t>(kFontId))),
              1)
        << alignment;
    return canvas.Snapshot();
  };
  const std::vector<uint32_t> plain = paint(0);
  ASSERT_NE(canvas.Count(kWhite), 300 * 300);  // the text reached the canvas
  for (double v : {3e9, -3e9, 1e300, std::nan("")}) EXPECT_EQ(paint(v), plain) << v;
}

TEST_F(CopyPaint, TheBuffersStylesAreUsedAndTheProjectsComeBackAfterwards) {
  // The project has neither colour 7 nor line style 5: the prim is still red.
  LONG k = Add({Pt(POINT_MOVE, -50, 0), Pt(POINT_LINE, 50, 0)});
  EXPECT_EQ(Paint(k), 1);
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(w->GetStyleSource(), nullptr);
  // Colour 1 of the project is black, whatever the buffer held under id 1.
  CAD_ColorStruct one = fixture::Color("white", 1, 255, 255, 255);
  CopyBuffer.AddColor(&one);
  w->SelectLinePen(1, 1, 0, 0, 1);
  EXPECT_EQ(w->GetPenColorRec()->Red, 0);
  EXPECT_STREQ(w->GetPenColorRec()->Name, "black");
}
