// Drawing one prim: draw modes, fills and gradations, the middle text gap,
// texts, line-end marks on open and closed outlines, stored hatch lines,
// the hidden-line underlay, keep fill and outlines beyond the buffers' first
// size, on a memory canvas and in record mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/api/styles.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "core/display/hatching.h"
#include "platform/gdi/tests/canvas.h"

namespace {

constexpr double kPi = 3.141592653589793;
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A style record put into its table: replaces the one of its id, or is added.
template <class Table, class Rec>
void Put(Table& t, const Rec& r) {
  if (t.Modify(&r) < 0) t.Set(&r, -1);
}

// One output record with the values of its continuations.
struct Rec {
  int kind;
  std::vector<double> v;
};

// A window of 200 x 200 pixels onto a 180 mm sheet of scale 1: one world
// unit is one pixel, the world origin at the client's centre (100, 100).
// Colours 1 black, 2 red, 3 green, 4 blue.
class PrimDrawing : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    Color.GetColor();
    canvas_ = std::make_unique<Canvas>(200, 200);
    gdi_.DC(canvas_->dc);
    gdi_.Init();
    FileWindowList.SetCurGdi(&gdi_);
    w->SetStatus(0.0, 0.0, 1.0);
    w->SetWysiwygMode(0);
    fixture::SheetWindow(w, 180.0, 200);
    w->m_circleDivCount = 36;
    const COLORREF rgb[4] = {kBlack, kRed, kGreen, kBlue};
    for (int i = 0; i < 4; ++i) {
      CAD_ColorStruct c = fixture::Color("c", int16_t(i + 1), GetRValue(rgb[i]), GetGValue(rgb[i]), GetBValue(rgb[i]));
      Put(f->m_colors, c);
    }
    CAD_LStyleStruct plain = fixture::LStyle("solid", 1);
    plain.LineType = 1;
    plain.SizeType = 2;
    Put(f->m_lstyles, plain);
    CAD_FontStruct font = fixture::Font("mark", 1);
    font.SizeType = 2;
    font.Size = 1.0;
    font.Width = 1.0;
    Put(f->m_fonts, font);
    w->ResetGdiCache();
  }
  void TearDown() override {
    w->EndRecord();
    CustmData.SetSetSunpoRound(0);
    CustmData.SetRoundSunpo(0);
    FileWindowList.SetCurGdi(nullptr);
    fixture::Project::TearDown();
  }

  // Font 2: large enough to be drawn as text, not as its box.
  void PutTextFont() {
    CAD_FontStruct big = fixture::Font("text", 2);
    std::strcpy(big.FaceName, "ＭＳ ゴシック");
    big.SizeType = 2;
    big.Size = 12.0;
    big.Width = 8.0;
    big.Weight = 400;
    Put(f->m_fonts, big);
  }
  CAD_PrimRec& P(LONG i) { return *f->PrimAt(i); }
  LONG NewPrim() {
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    P(p).Color = 1;
    P(p).LStyle = 1;
    P(p).Back = 0;
    P(p).Pattern = 0;
    P(p).Font = 0;
    return p;
  }
  void Add(uint32_t code, double x, double y) { f->AppendPoint(code, x, y); }
  // A polyline prim through the points.
  LONG Poly(std::vector<std::pair<double, double>> pts) {
    LONG p = NewPrim();
    Add(POINT_DATA | POINT_MOVE, pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) Add(POINT_DATA | POINT_LINE, pts[i].first, pts[i].second);
    return p;
  }
  LONG Square(double x0, double y0, double side) {
    return Poly({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}});
  }
  LONG Circle(double cx, double cy, double r) {
    LONG p = NewPrim();
    Add(POINT_DATA | CENTER_POINT, cx, cy);
    Add(LENGTH1_DATA | CIRCLE_RADIUS, r, 0);
    return p;
  }
  CAD_PrimExtRec Ext(LONG i) {
    CAD_PrimExtRec x{};
    f->GetPrimExt(i, &x);
    return x;
  }
  LONG Draw(LONG i, int mode = 0, int keepFill = 1) {
    CAD_PrimRec p = P(i);
    CAD_PrimExtRec x = Ext(i);
    int view[4];
    w->GetViewRect(&view[0], &view[1], &view[2], &view[3]);
    CAD_LayerRec l;
    w->GetLayer(&l, 0);
    f->SetLayerTransform(&w->DrawLayer(), &l);
    return f->DrawPrim(&p, &x, view, 1.0, 1.0, 0, mode, keepFill);
  }
  std::vector<Rec> Recorded(LONG i, int mode = 0, int keepFill = 1, LONG* result = nullptr) {
    CAD_OutputRecords().Clear();
    w->StartRecord();
    LONG r = Draw(i, mode, keepFill);
    w->EndRecord();
    if (result) *result = r;
    std::vector<Rec> out;
    CAD_OutputRecord o;
    for (LONG k = 0; CAD_GetOutputRecord(k, &o) == 0; ++k) {
      if (o.Kind == 0 && !out.empty()) {
        out.back().v.push_back(o.V[0]);
        out.back().v.push_back(o.V[1]);
      } else {
        out.push_back({o.Kind, {o.V[0], o.V[1]}});
      }
    }
    CAD_OutputRecords().Clear();
    return out;
  }
  static int CountKind(const std::vector<Rec>& recs, int kind) {
    int n = 0;
    for (const Rec& r : recs) n += r.kind == kind;
    return n;
  }
  // The move and line records as "M x,y" / "L x,y" texts.
  static std::vector<std::string> Lines(const std::vector<Rec>& recs) {
    std::vector<std::string> out;
    char buf[64];
    for (const Rec& r : recs) {
      if (r.kind != 1 && r.kind != 2) continue;
      std::snprintf(buf, sizeof buf, "%c %g,%g", r.kind == 1 ? 'M' : 'L', std::round(r.v[0] * 1e6) / 1e6 + 0.0,
                    std::round(r.v[1] * 1e6) / 1e6 + 0.0);
      out.push_back(buf);
    }
    return out;
  }
  POINT Dev(double x, double y) {
    POINT p;
    w->PlotToDevice(x, y, &p);
    return p;
  }
  COLORREF At(double x, double y) {
    POINT p = Dev(x, y);
    return canvas_->At(p.x, p.y);
  }
  bool NearColour(double x, double y, COLORREF c, int d = 1) {
    POINT p = Dev(x, y);
    for (int dy = -d; dy <= d; ++dy)
      for (int dx = -d; dx <= d; ++dx)
        if (canvas_->At(p.x + dx, p.y + dy) == c) return true;
    return false;
  }

  // What drawing prim i leaves: by the paint's own way (DrawPrim, the
  // paint's settings held when asked) or by the outline's pass (general).
  struct Drawn {
    LONG answer;
    std::vector<uint32_t> pixels;
    CAD_DecoderState decoder;
    std::string text;
  };
  Drawn DrawnWay(LONG i, bool general, bool held, double layerScale = 1.0) {
    CAD_PrimRec prim = P(i);
    CAD_PrimExtRec ext = Ext(i);
    w->ResetGdiCache();
    canvas_->Fill(kWhite);
    f->m_paintDecoder = CAD_DecoderState{};
    CAD_LayerRec l;
    w->GetLayer(&l, 0);
    l.Scale *= layerScale;
    f->SetLayerTransform(&w->DrawLayer(), &l);
    int view[4];
    w->GetViewRect(&view[0], &view[1], &view[2], &view[3]);
    std::unique_ptr<CAD_HeldPlotSettings> settings;
    if (held && !general) settings = std::make_unique<CAD_HeldPlotSettings>(*w);
    const LONG r = general ? f->DrawOutlinedPrim(&prim, &ext, 1.0, 1.0, 0, 0, 1, false)
                           : f->DrawPrim(&prim, &ext, view, 1.0, 1.0, 0, 0, 1);
    return Drawn{r, canvas_->Snapshot(), f->m_paintDecoder, f->GetPrimSunpoText() ? f->GetPrimSunpoText() : ""};
  }

  std::unique_ptr<Canvas> canvas_;
  C_GDI gdi_;
};

TEST_F(PrimDrawing, EmptyPrimsAndDrawModes) {
  LONG none = NewPrim();
  ASSERT_LT(P(none).PointStart, 0);
  EXPECT_EQ(Draw(none), 0);

  LONG line = Poly({{-50, 0}, {50, 0}});
  EXPECT_EQ(Draw(line, 2), -1);  // not filled: excluded
  EXPECT_EQ(canvas_->Count(kBlack), 0);
  EXPECT_EQ(Draw(line, 1), 1);  // nothing to skip
  EXPECT_GT(canvas_->Count(kBlack), 0);

  LONG disc = Circle(0, 50, 10);
  P(disc).Back = 2;
  LONG square = Square(-80, -80, 20);
  P(square).Back = 2;
  canvas_->Fill(kWhite);
  EXPECT_EQ(Draw(disc, 1), -1);
  EXPECT_EQ(Draw(square, 1), -1);
  EXPECT_EQ(canvas_->Count(kRed), 0);
  EXPECT_EQ(Draw(square, 2), 1);
  EXPECT_EQ(At(-70, -70), kRed);
}

// The moves and lines of a prim are decoded in the drawing pass itself,
// between its curves: a prim of two runs with an arc and a circle between
// them paints the pixels of the same pieces drawn as prims of their own
// (a move ends the run before it, which keeps no last pixel), also with a
// run that leaves the view.
TEST_F(PrimDrawing, APrimOfRunsAndCurvesPaintsAsItsPiecesApart) {
  for (double reach : {60.0, 140.0}) {
    SCOPED_TRACE(reach);
    const std::vector<std::pair<double, double>> first = {{-70.4, -50.2}, {-20.7, -45.9}, {-10.3, 5.6}};
    const std::vector<std::pair<double, double>> second = {{-60.1, 30.3}, {reach, 42.8}, {35.5, 70.1}, {-5.2, 80.6}};
    auto arc = [&] {
      Add(POINT_DATA | CENTER_POINT, 20.5, -20.3);
      Add(LENGTH1_DATA | RADIUS_DATA, 25.7, 2.1);
      Add(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, 0.4, 2.5);
    };
    auto circle = [&] {
      Add(POINT_DATA | CENTER_POINT, -40.2, 50.7);
      Add(LENGTH1_DATA | CIRCLE_RADIUS, 12.3, 0);
    };
    const LONG whole = Poly(first);
    arc();
    circle();
    Add(POINT_DATA | POINT_MOVE, second[0].first, second[0].second);
    for (size_t i = 1; i < second.size(); ++i) Add(POINT_DATA | POINT_LINE, second[i].first, second[i].second);
    canvas_->Fill(kWhite);
    Draw(whole);
    const std::vector<uint32_t> together(canvas_->px, canvas_->px + 200 * 200);

    const LONG a = Poly(first);
    const LONG b = NewPrim();
    arc();
    const LONG c = NewPrim();
    circle();
    const LONG d = Poly(second);
    canvas_->Fill(kWhite);
    for (LONG i : {a, b, c, d}) Draw(i);
    const std::vector<uint32_t> apart(canvas_->px, canvas_->px + 200 * 200);
    EXPECT_GT(canvas_->Count(kBlack), 300);
    EXPECT_TRUE(together == apart);

    // Two runs of plain points in one prim: the second move ends the first.
    const LONG runs = Poly(first);
    Add(POINT_DATA | POINT_MOVE, second[0].first, second[0].second);
    for (size_t i = 1; i < second.size(); ++i) Add(POINT_DATA | POINT_LINE, second[i].first, second[i].second);
    canvas_->Fill(kWhite);
    Draw(runs);
    const std::vector<uint32_t> inOne(canvas_->px, canvas_->px + 200 * 200);
    canvas_->Fill(kWhite);
    for (LONG i : {a, d}) Draw(i);
    EXPECT_GT(canvas_->Count(kBlack), 200);
    EXPECT_TRUE(inOne == std::vector<uint32_t>(canvas_->px, canvas_->px + 200 * 200));
  }
}

TEST_F(PrimDrawing, FilledRectangleIsFilledOnceThenOutlined) {
  LONG sq = Square(-40, -40, 80);
  P(sq).Back = 2;
  LONG result = 0;
  std::vector<Rec> recs = Recorded(sq, 0, 1, &result);
  // The fill's outline points first (kind 8), then the outline itself.
  ASSERT_FALSE(recs.empty());
  size_t firstLine = 0;
  while (firstLine < recs.size() && recs[firstLine].kind == 8) ++firstLine;
  EXPECT_GE(firstLine, 4u);
  EXPECT_EQ(CountKind(recs, 8), int(firstLine));  // one fill, before the lines
  EXPECT_EQ(Lines(recs), (std::vector<std::string>{"M -40,-40", "L 40,-40", "L 40,40", "L -40,40", "L -40,-40"}));

  // On the canvas: red inside, the black outline on top.
  EXPECT_EQ(Draw(sq), 1);
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(0, -40), kBlack);
  EXPECT_EQ(At(40, 10), kBlack);

  // With a gradation and no outline only the fill is drawn.
  CAD_PrimExtRec x = Ext(sq);
  x.GradKind = 1;
  x.GradPattern = 1;
  x.GradColor1 = 2;
  x.GradColor2 = 4;
  x.GradOutline = 0;
  f->PutPrimExt(sq, &x);
  P(sq).Back = 0;
  recs = Recorded(sq, 0, 1, &result);
  EXPECT_EQ(result, 1);
  EXPECT_GT(CountKind(recs, 8), 0);
  EXPECT_TRUE(Lines(recs).empty());
  canvas_->Fill(kWhite);
  EXPECT_EQ(Draw(sq), 1);
  EXPECT_EQ(canvas_->Count(kBlack), 0);
  EXPECT_NE(At(0, 0), kWhite);  // the gradation
  // With the outline switch on, the outline follows the gradation.
  x.GradOutline = 1;
  f->PutPrimExt(sq, &x);
  EXPECT_EQ(Draw(sq), 1);
  EXPECT_EQ(At(0, -40), kBlack);
}

TEST_F(PrimDrawing, KeepFillOffDrawsTheOutlineAloneAndLeavesTheRecordsAsTheyWere) {
  LONG sq = Square(-40, -40, 80);
  P(sq).Back = 2;
  CAD_PrimExtRec x = Ext(sq);
  x.GradKind = 1;
  x.GradColor1 = 2;
  x.GradColor2 = 4;
  f->PutPrimExt(sq, &x);
  EXPECT_EQ(Draw(sq, 0, 0), 1);
  EXPECT_EQ(At(0, 0), kWhite);  // no fill of its own, no stale gradation
  EXPECT_EQ(At(0, -40), kBlack);
  // Every way out leaves the prim's back colour and gradation as they were.
  LONG disc = Circle(0, 0, 10);
  P(disc).Back = 3;
  EXPECT_EQ(Draw(disc, 1, 0), -1);  // draw mode 1 stops at the circle's fill
  EXPECT_EQ(Draw(sq, 1, 0), -1);    // ... and at the rectangle's
  EXPECT_EQ(Draw(sq, 2, 0), 1);
  EXPECT_EQ(P(sq).Back, 2);
  EXPECT_EQ(Ext(sq).GradKind, 1);
  EXPECT_EQ(P(disc).Back, 3);
}

TEST_F(PrimDrawing, MiddleTextLeavesAGapInTheFirstElement) {
  // Two characters of width 1, print size, drawing layer scale 1: a gap of 2.
  CAD_LStyleStruct s = fixture::LStyle("mid", 5);
  s.LineType = 1;
  s.SizeType = 2;
  s.MiddlePattern = LPAT_TEXT;
  std::strcpy(s.MiddleText, "AB");
  s.Font = 1;
  Put(f->m_lstyles, s);
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> pts;
    std::vector<std::string> lines;
  } const cases[] = {
      {"segment_of_ten", {{0, 0}, {10, 0}}, {"M 0,0", "L 4,0", "M 6,0", "L 10,0"}},
      // Only the first element gets the gap.
      {"polyline", {{0, 0}, {10, 0}, {10, 10}}, {"M 0,0", "L 4,0", "M 6,0", "L 10,0", "L 10,10"}},
      // A first segment shorter than the gap is left out, and the next one
      // still starts at its end.
      {"short_first_segment", {{0, 0}, {1, 0}, {1, 10}}, {"M 0,0", "M 1,0", "L 1,10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG p = Poly(c.pts);
    P(p).LStyle = 5;
    std::vector<Rec> recs = Recorded(p);
    std::vector<std::string> lines = Lines(recs);
    ASSERT_GE(lines.size(), c.lines.size());
    lines.resize(c.lines.size());  // the marks come after the passes
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(CountKind(recs, 5), 1);  // the middle text itself
  }
  // An arc of radius 10 over a quarter turn: two pieces either side of a
  // gap of 2 / 10 radians.
  LONG arc = NewPrim();
  P(arc).LStyle = 5;
  Add(POINT_DATA | CENTER_POINT, 0, 0);
  Add(LENGTH1_DATA | RADIUS_DATA, 10, kPi / 2);
  Add(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, 0, kPi / 2);
  std::vector<Rec> recs = Recorded(arc);
  std::vector<Rec> arcs;
  for (const Rec& r : recs)
    if (r.kind == 4) arcs.push_back(r);
  ASSERT_EQ(arcs.size(), 2u);
  const double t = kPi / 4 - 0.1;
  EXPECT_NEAR(arcs[0].v[3], 0, 1e-9);
  EXPECT_NEAR(arcs[0].v[5], t, 1e-9);
  EXPECT_NEAR(arcs[1].v[3], kPi / 2 - t, 1e-9);
  EXPECT_NEAR(arcs[1].v[4], kPi / 2, 1e-9);
}

TEST_F(PrimDrawing, StartMarkOnAnOpenOutlineOnly) {
  CAD_LStyleStruct s = fixture::LStyle("arrow", 6);
  s.LineType = 1;
  s.SizeType = 2;
  s.StartPattern = LPAT_I_ARROW;
  s.PatternSizeX = 3;
  s.PatternSizeY = 1;
  Put(f->m_lstyles, s);
  LONG open = Poly({{0, 0}, {50, 0}, {50, 30}});
  P(open).LStyle = 6;
  std::vector<std::string> lines = Lines(Recorded(open));
  EXPECT_EQ(lines, (std::vector<std::string>{"M 0,0", "L 50,0", "L 50,30", "M 3,1", "L 0,0", "L 3,-1"}));
  LONG closed = Poly({{0, 0}, {50, 0}, {50, 30}, {0, 0}});
  P(closed).LStyle = 6;
  EXPECT_EQ(Lines(Recorded(closed)), (std::vector<std::string>{"M 0,0", "L 50,0", "L 50,30", "L 0,0"}));
  // A lone circle counts as closed.
  LONG c = Circle(0, 0, 5);
  P(c).LStyle = 6;
  EXPECT_TRUE(Lines(Recorded(c)).empty());
}

TEST_F(PrimDrawing, TextsAlignmentAndDimensionZeros) {
  auto text = [&](const char* s, double align) {
    LONG p = NewPrim();
    P(p).Font = 1;
    Add(POINT_DATA | TEXT_ORIGIN, -60, 0);
    Add(ANGLE1_DATA | TEXT_ROTATION, 0, align);
    Add(LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE, 40, 10);
    f->AppendTextPoint(STRING_DATA | TEXT_END, s, nullptr);
    return p;
  };
  LONG p = text("ABC", 2.9999999);
  std::vector<Rec> recs = Recorded(p);
  ASSERT_EQ(CountKind(recs, 5), 1);
  EXPECT_EQ(recs[0].kind, 5);
  EXPECT_EQ(recs[0].v[3], 3.0);

  // Trailing zeros go from number texts only, and only when asked for: the
  // canvas shows the same as the shorter text drawn directly.
  PutTextFont();
  CustmData.SetRoundSunpo(2);
  struct Case {
    const char* stored;
    int on;
    const char* shown;
  } const cases[] = {
      {"1,200.50", 1, "1,200.5"},
      {"A.10", 1, "A.10"},
      {"1,200.50", 0, "1,200.50"},
      {"3.00", 1, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.on ? " on" : " off"));
    CustmData.SetSetSunpoRound(uint8_t(c.on));
    LONG t = text(c.stored, 0x11);
    P(t).Font = 2;
    canvas_->Fill(kWhite);
    ASSERT_EQ(Draw(t), 1);
    std::vector<uint32_t> drawn = canvas_->Snapshot();
    canvas_->Fill(kWhite);
    std::string shown = c.shown;
    w->DrawText(-60, 0, 0, 40, 10, &shown[0], 0x11, 0, 1.0);
    EXPECT_EQ(canvas_->Snapshot(), drawn);
    EXPECT_LT(canvas_->Count(kWhite), 200 * 200);  // something was drawn
  }
}

// A prim of circle, arc or text records alone is drawn by the paint's own
// way for them: the same pixels, answer and decoder state as the outline's
// pass, which every other prim takes; so too while the paint's settings
// are held, when a prim of one circle or arc is drawn from them.
TEST_F(PrimDrawing, CurveAndTextPrimsDrawAsTheOutlinesPassDrawsThem) {
  auto arc = [&](double cx, double cy, double r, double a, double sweep) {
    Add(POINT_DATA | CENTER_POINT, cx, cy);
    Add(LENGTH1_DATA | RADIUS_DATA, r, sweep);
    Add(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, a, std::fmod(a + sweep, 2 * kPi));
  };
  auto text = [&](const char* s, double x, double y, double angle = 0.3, double alignment = 0x11) {
    Add(POINT_DATA | TEXT_ORIGIN, x, y);
    Add(ANGLE1_DATA | TEXT_ROTATION, angle, alignment);
    Add(LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE, 60, 12);
    f->AppendTextPoint(STRING_DATA | TEXT_END, s, nullptr);
  };
  PutTextFont();
  const struct {
    const char* name;
    std::function<void()> make;
    int font;
  } cases[] = {
      {"circle", [&] { Add(POINT_DATA | CENTER_POINT, 10, -5), Add(LENGTH1_DATA | CIRCLE_RADIUS, 30, 0); }, 0},
      {"arc", [&] { arc(-20, 10, 40, 0.5, 2.0); }, 0},
      {"small arc", [&] { arc(0, 0, 3, 1.0, 0.4); }, 0},
      {"clockwise arc", [&] { arc(-20, 10, 40, 2.5, -2.0); }, 0},
      {"whole turn as an arc", [&] { arc(5, 5, 30, 0.0, 2 * kPi); }, 0},
      {"small arc over the view's edge", [&] { arc(98, 0, 3, 2.0, 2.5); }, 0},
      {"circle over the view's edge",
       [&] { Add(POINT_DATA | CENTER_POINT, 90, 40), Add(LENGTH1_DATA | CIRCLE_RADIUS, 30, 0); }, 0},
      {"arc larger than the device draws", [&] { arc(0, -2950, 3000, 1.4, 0.35); }, 0},
      {"two arcs and a circle",
       [&] {
         arc(-30, 0, 20, 0, 1.5);
         arc(30, 0, 25, 3.0, 4.0);
         Add(LENGTH1_DATA | CIRCLE_RADIUS, 10, 0);
       },
       0},
      {"radius before its centre", [&] { Add(LENGTH1_DATA | CIRCLE_RADIUS, 15, 0); }, 0},
      {"small text as its box", [&] { text("AB", -40, 20); }, 1},
      {"small upright texts as their boxes",
       [&] { text("AB", -40.3, 20.6, 0.0), text("CD", 12.5, -33.5, 0.0, 0x22), text("EF", 0.49, 0.51, 0.0, 0x44); }, 1},
      {"small upright text over the view's edge", [&] { text("AB", 70.2, -95.7, 0.0); }, 1},
      {"number text", [&] { text("12.50", -50, 30); }, 2},
      {"text in pieces", [&] { text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", -90, -20); }, 2},
      {"two texts", [&] { text("12.50", -50, 30), text("XY", 10, -60); }, 2},
  };
  for (const bool held : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (held ? ", settings held" : ""));
      CustmData.SetRoundSunpo(2);
      CustmData.SetSetSunpoRound(1);
      const LONG p = NewPrim();
      P(p).Font = int16_t(c.font);
      P(p).Color = 2;
      c.make();
      const Drawn paint = DrawnWay(p, false, held), pass = DrawnWay(p, true, held);
      EXPECT_EQ(paint.answer, pass.answer);
      EXPECT_EQ(paint.pixels, pass.pixels);
      EXPECT_EQ(paint.decoder.TextLength, pass.decoder.TextLength);
      EXPECT_EQ(paint.decoder.Dimension, pass.decoder.Dimension);
      EXPECT_EQ(paint.text, pass.text);
      EXPECT_LT(canvas_->Count(kWhite), 200 * 200);  // something was drawn
    }
}

// A dimension prim (its line, then its text's records) is drawn by the
// paint's own way for it: the same pixels, answer, decoder state and
// dimension text as the outline's pass, whatever its figure, its own text,
// the decimals and their trim, and the layer's scale.
TEST_F(PrimDrawing, DimensionPrimsDrawAsTheOutlinesPassDrawsThem) {
  auto dim = [&](double x1, double y1, double x2, double y2, const char* text = nullptr) {
    f->DrawSunpoText(x1, y1, x2, y2, (x1 + x2) / 2, (y1 + y2) / 2 + 4, text, 0.0, 0x42);
  };
  PutTextFont();
  const struct {
    const char* name;
    std::function<void()> make;
    int decimals, trim;
    double layerScale;
  } cases[] = {
      {"whole figure", [&] { dim(-60, 0, 40, 0); }, 2, 1, 1.0},
      {"figure of decimals", [&] { dim(-60, -10, 63.456, -10); }, 2, 1, 1.0},
      {"figure's zero trimmed", [&] { dim(-60, 0, -47.5, 0); }, 2, 1, 1.0},
      {"figure's zero kept", [&] { dim(-60, 0, -47.5, 0); }, 2, 0, 1.0},
      {"no decimals", [&] { dim(-60, 0, 10.7, 0); }, 0, 1, 1.0},
      {"slanted", [&] { dim(-50, -40, 30, 20); }, 2, 1, 1.0},
      {"tie of the rounding", [&] { dim(0, 0, 0.125, 0); }, 2, 0, 1.0},
      {"no length", [&] { dim(10, 10, 10, 10); }, 2, 1, 1.0},
      {"over the view's edge", [&] { dim(-150, 20, 50, 20); }, 2, 1, 1.0},
      {"its own text", [&] { dim(-60, 0, 40, 0, "ABC"); }, 2, 1, 1.0},
      {"its own number text trimmed", [&] { dim(-60, 0, 40, 0, "3.00"); }, 2, 1, 1.0},
      {"its own text in pieces", [&] { dim(-90, 0, 40, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"); }, 2, 1, 1.0},
      {"line alone", [&] { f->DrawSunpo(-60, 30, 40, 30); }, 2, 1, 1.0},
      {"layer of another scale", [&] { dim(-30, 0, 20.25, 0); }, 2, 1, 2.0},
      {"a circle after it",
       [&] { dim(-60, 0, 40, 0), Add(POINT_DATA | CENTER_POINT, 0, -40), Add(LENGTH1_DATA | CIRCLE_RADIUS, 20, 0); }, 2,
       1, 1.0},
      {"two dimensions", [&] { dim(-60, 0, 40, 0), dim(-60, -50, 12.5, -50); }, 2, 1, 1.0},
  };
  for (const bool held : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (held ? ", settings held" : ""));
      CustmData.SetRoundSunpo(uint8_t(c.decimals));
      CustmData.SetSetSunpoRound(uint8_t(c.trim));
      const LONG p = NewPrim();
      P(p).Font = 2;
      P(p).Color = 2;
      c.make();
      const Drawn paint = DrawnWay(p, false, held, c.layerScale), pass = DrawnWay(p, true, held, c.layerScale);
      EXPECT_EQ(paint.answer, pass.answer);
      EXPECT_EQ(paint.pixels, pass.pixels);
      EXPECT_EQ(paint.decoder.TextLength, pass.decoder.TextLength);
      EXPECT_EQ(paint.decoder.Dimension, pass.decoder.Dimension);
      EXPECT_EQ(paint.decoder.SunpoX, pass.decoder.SunpoX);
      EXPECT_EQ(paint.decoder.SunpoY, pass.decoder.SunpoY);
      EXPECT_EQ(paint.text, pass.text);
      EXPECT_LT(canvas_->Count(kWhite), 200 * 200);  // something was drawn
    }
}

TEST_F(PrimDrawing, StoredHatchLinesTakeThePatternsPen) {
  CAD_PatternStruct pat{};
  std::strcpy(pat.Name, "diag");
  pat.Id = 3;
  pat.Color = 2;  // red
  pat.RepeatX = 10;
  pat.RepeatY = 10;
  pat.SizeType = 2;
  Put(f->m_patterns, pat);
  CAD_PatFormStruct line{};
  line.FormatId = 3;
  line.Kind = 1;
  line.Value[2] = 10;  // a horizontal line across each cell
  f->m_patterns.SetFormat(&line, f->m_patterns.CountFormat());
  LONG sq = Square(-40, -40, 80);
  P(sq).Pattern = 3;
  P(sq).Flags |= PRIM_HATCHING;
  Add(POINT_DATA | POINT_MOVE, -40, 5);
  Add(POINT_DATA | POINT_LINE, 40, 5);
  EXPECT_EQ(Draw(sq), 1);
  EXPECT_EQ(At(0, -40), kBlack);
  EXPECT_EQ(At(0, 5), kRed);
  // No pattern hatching on top of the stored lines.
  EXPECT_EQ(At(0, 10), kWhite);
  EXPECT_EQ(CountKind(Recorded(sq), 18), 0);
  // Without the flag the pattern hatches the outline, between the hatching
  // brackets of record mode.
  LONG sq2 = Square(-40, -40, 80);
  P(sq2).Pattern = 3;
  std::vector<Rec> recs = Recorded(sq2);
  EXPECT_EQ(CountKind(recs, 18), 1);
  EXPECT_EQ(CountKind(recs, 19), 1);
  canvas_->Fill(kWhite);
  Draw(sq2);
  EXPECT_EQ(At(0, 10), kRed);
  EXPECT_EQ(At(0, 50), kWhite);
}

TEST_F(PrimDrawing, HiddenModeDrawsTheWholePrimBeneathItsVisiblePieces) {
  CAD_LStyleStruct hid = fixture::LStyle("hidden", 10);
  hid.LineType = 1;
  hid.Color = 3;  // green
  Put(f->m_lstyles, hid);
  CustmData.SetHideLineType(10);
  LONG line = Poly({{-50, 0}, {50, 0}});
  // The visible piece that hidden-line processing left: the right half.
  LONG env = f->m_envPoints.Count();
  cad::Append(f->m_envPoints, fixture::Pt(POINT_DATA | POINT_MOVE, 0, 0));
  cad::Append(f->m_envPoints, fixture::Pt(POINT_DATA | POINT_LINE, 50, 0));
  P(line).EnvStart = env;
  P(line).EnvCount = 2;
  P(line).Flags |= PRIM_DOT_HIDE;
  w->SetHiddenMode(1);
  EXPECT_EQ(Draw(line), 1);
  EXPECT_EQ(At(-25, 0), kGreen);
  EXPECT_EQ(At(25, 0), kBlack);
  // Without hidden mode the prim's own points in its own style.
  w->SetHiddenMode(0);
  canvas_->Fill(kWhite);
  Draw(line);
  EXPECT_EQ(At(-25, 0), kBlack);
  EXPECT_EQ(canvas_->Count(kGreen), 0);
}

TEST_F(PrimDrawing, LongOutlinesAndSplinesAreDrawnWhole) {
  CAD_PatternStruct pat{};
  std::strcpy(pat.Name, "rows");
  pat.Id = 4;
  pat.Color = 4;  // blue
  pat.RepeatY = 7;
  pat.SizeType = 2;
  Put(f->m_patterns, pat);
  CAD_PatFormStruct line{};
  line.FormatId = 4;
  line.Kind = 1;
  line.Value[0] = -100;  // from (-100, 0) to (100, 0): no columns, one line a row
  line.Value[2] = 100;
  f->m_patterns.SetFormat(&line, f->m_patterns.CountFormat());
  // A filled, hatched polygon of 1,500 sides (beyond 1,000 outline elements).
  std::vector<std::pair<double, double>> ring;
  for (int i = 0; i <= 1500; ++i)
    ring.push_back({60 * std::cos(2 * kPi * i / 1500), 60 * std::sin(2 * kPi * i / 1500)});
  ring.back() = ring.front();
  LONG poly = Poly(ring);
  P(poly).Back = 2;
  P(poly).Pattern = 4;
  EXPECT_EQ(Draw(poly), 1);
  EXPECT_EQ(At(0, 3), kRed);   // filled
  EXPECT_EQ(At(0, 0), kBlue);  // a hatch row (drawn over the fill)
  EXPECT_EQ(At(0, 7), kBlue);
  EXPECT_TRUE(NearColour(0, 60, kBlack));  // the outline
  EXPECT_EQ(At(0, 70), kWhite);
  EXPECT_EQ(At(-70, 0), kWhite);  // the hatch rows stop at the outline

  // A closed spline of 150 points, filled: drawn, filled and outlined.
  canvas_->Fill(kWhite);
  LONG spl = NewPrim();
  P(spl).Back = 3;
  for (int i = 0; i < 150; ++i) {
    const double a = 2 * kPi * i / 149;
    const uint32_t role = i == 0 ? POINT_SPLINE_S : i == 149 ? POINT_SPLINE_E : POINT_SPLINE_C;
    Add(POINT_DATA | role, 50 * std::cos(a), 50 * std::sin(a));
  }
  EXPECT_EQ(Draw(spl), 1);
  EXPECT_EQ(At(0, 0), kGreen);
  EXPECT_TRUE(NearColour(-50, 0, kBlack, 2));
  EXPECT_TRUE(NearColour(0, 50, kBlack, 2));
}

// ----- Pattern hatching -----

struct Seg {
  double x1, y1, x2, y2;
};

class Hatching : public PrimDrawing {
 protected:
  // Pattern 7 with the given lattice and format lines (kind, a..e).
  void Pattern(double dx, double dy, double of, double angle, unsigned place, std::vector<std::vector<double>> lines) {
    CAD_PatternStruct pat{};
    std::strcpy(pat.Name, "test");
    pat.Id = 7;
    pat.SizeType = 2;
    pat.RepeatX = dx;
    pat.RepeatY = dy;
    pat.OffsetX = of;
    pat.Angle = angle;
    pat.Place = uint16_t(place);
    Put(f->m_patterns, pat);
    // Format lines of an earlier call are moved out of the way.
    for (LONG i = 0; i < f->m_patterns.CountFormat(); ++i) {
      CAD_PatFormStruct old;
      f->m_patterns.GetFormat(&old, i);
      if (old.FormatId == 7) {
        old.FormatId = 99;
        f->m_patterns.SetFormat(&old, i);
      }
    }
    for (const auto& l : lines) {
      CAD_PatFormStruct line{};
      line.FormatId = 7;
      line.Kind = char(l[0]);
      for (size_t k = 1; k < l.size() && k <= 5; ++k) line.Value[k - 1] = l[k];
      f->m_patterns.SetFormat(&line, f->m_patterns.CountFormat());
    }
  }
  // The pieces the hatching draws over a path, in record mode.
  // pointStart names the prim whose pieces the window keeps between paints.
  std::vector<Rec> HatchRecords(const std::vector<char>& kinds, const std::vector<double>& values, double angle = 0.0,
                                double scale = 1.0, LONG pointStart = 0) {
    CAD_PrimRec prim{};
    prim.Pattern = 7;
    prim.PointStart = pointStart;
    CAD_OutputRecords().Clear();
    w->StartRecord();
    f->PaintHatching(&prim, int(kinds.size()), kinds.data(), values.data(), 1.0, scale, angle, 0);
    w->EndRecord();
    std::vector<Rec> out;
    CAD_OutputRecord o;
    for (LONG k = 0; CAD_GetOutputRecord(k, &o) == 0; ++k) {
      if (o.Kind == 0 && !out.empty()) {
        out.back().v.push_back(o.V[0]);
        out.back().v.push_back(o.V[1]);
      } else {
        out.push_back({o.Kind, {o.V[0], o.V[1]}});
      }
    }
    return out;
  }
  std::vector<Seg> Segments(const std::vector<Rec>& recs) {
    std::vector<Seg> out;
    for (size_t i = 0; i + 1 < recs.size(); ++i)
      if (recs[i].kind == 1 && recs[i + 1].kind == 2)
        out.push_back({recs[i].v[0], recs[i].v[1], recs[i + 1].v[0], recs[i + 1].v[1]});
    return out;
  }
  static void SquarePath(double half, std::vector<char>* k, std::vector<double>* v) {
    *k = {1, 1, 1, 1, 1};
    *v = {-half, -half, half, -half, half, half, -half, half, -half, -half};
  }
};

TEST_F(Hatching, LatticeWithoutRepeatDrawsEachLineOnceAtItsOrigin) {
  std::vector<char> k;
  std::vector<double> v;
  SquarePath(40, &k, &v);
  struct Case {
    const char* name;
    unsigned place;
    Seg want;
  } const cases[] = {
      {"origin_zero", 0x00, {5, 5, 15, 5}},
      {"fixed_start", 0x11, {-5, 15, 5, 15}},  // StartX -10, StartY 10
      {"box_minimum", 0x22, {-35, -35, -25, -35}},
      {"box_maximum_x_centre_y", 0x48, {45, 5, 55, 5}},  // outside: not drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pattern(0, 0, 0, 0, c.place, {{1, 5, 5, 15, 5}, {3, 0, 0, 3}});
    CAD_PatternStruct pat;
    f->GetPatternOrDefault(&pat, 7);
    pat.StartX = -10;
    pat.StartY = 10;
    Put(f->m_patterns, pat);
    std::vector<Rec> recs = HatchRecords(k, v);
    std::vector<Seg> segs = Segments(recs);
    if (c.want.x1 > 40) {
      EXPECT_TRUE(segs.empty());
      continue;
    }
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_NEAR(segs[0].x1, c.want.x1, 1e-9);
    EXPECT_NEAR(segs[0].y1, c.want.y1, 1e-9);
    EXPECT_NEAR(segs[0].x2, c.want.x2, 1e-9);
    // The circle: whole round a point inside, a quarter round the corner.
    EXPECT_EQ(CountKind(recs, c.place == 0x22 ? 4 : 3), 1);
  }
}

static bool SameRecords(const std::vector<Rec>& a, const std::vector<Rec>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].v != b[i].v) return false;
  return true;
}

// The pieces a repaint draws from what an earlier paint of the prim kept
// are those a prim never painted before gets, whichever input of the walk
// changed in between.
TEST_F(Hatching, RepaintDrawsWhatAFreshWalkDrawsAfterAnyChange) {
  std::vector<char> k;
  std::vector<double> v;
  SquarePath(35, &k, &v);
  const std::vector<std::vector<double>> lines = {{1, 0, 0, 10, 0}, {3, 5, 5, 2}};
  struct Case {
    const char* name;
    void (*change)(CAD_FileData* file, std::vector<double>* values, double* angle, double* scale);
  } const cases[] = {
      {"nothing", [](CAD_FileData*, std::vector<double>*, double*, double*) {}},
      {"outline_moved", [](CAD_FileData*, std::vector<double>* values, double*, double*) { (*values)[4] += 7; }},
      {"angle", [](CAD_FileData*, std::vector<double>*, double* angle, double*) { *angle = 0.3; }},
      {"scale", [](CAD_FileData*, std::vector<double>*, double*, double* scale) { *scale = 0.5; }},
      {"repeat",
       [](CAD_FileData* file, std::vector<double>*, double*, double*) {
         CAD_PatternStruct pat;
         file->GetPatternOrDefault(&pat, 7);
         pat.RepeatY = 6;
         Put(file->m_patterns, pat);
       }},
      {"format_line_edited_in_place",
       [](CAD_FileData* file, std::vector<double>*, double*, double*) {
         for (LONG i = 0; i < file->m_patterns.CountFormat(); ++i) {
           CAD_PatFormStruct line;
           file->m_patterns.GetFormat(&line, i);
           if (line.FormatId == 7 && line.Kind == 3) {
             line.Value[2] = 4;
             file->m_patterns.SetFormat(&line, i);
           }
         }
       }},
  };
  LONG fresh = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pattern(10, 10, 0, 0, 0, lines);
    std::vector<double> values = v;
    double angle = 0, scale = 1;
    const std::vector<Rec> before = HatchRecords(k, values, angle, scale, 5);
    ASSERT_FALSE(before.empty());
    c.change(f, &values, &angle, &scale);
    const std::vector<Rec> again = HatchRecords(k, values, angle, scale, 5);
    EXPECT_TRUE(SameRecords(again, HatchRecords(k, values, angle, scale, ++fresh)));
    EXPECT_EQ(SameRecords(again, before), std::string(c.name) == "nothing");
  }
}

// Many prims kept, then each made again several times over (the kept
// table grows and the pieces of replaced walks are dropped from under the
// rest): every repaint still draws its own prim's pieces.
TEST_F(Hatching, ManyKeptPrimsEachDrawTheirOwnPiecesAcrossEdits) {
  Pattern(10, 10, 0, 0, 0, {{1, 0, 0, 10, 0}, {3, 5, 5, 2}});
  constexpr int kPrims = 300;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<Rec>> first(kPrims);
    for (int i = 0; i < kPrims; ++i) {
      std::vector<char> k;
      std::vector<double> v;
      SquarePath(20 + i % 7, &k, &v);
      first[size_t(i)] = HatchRecords(k, v, 0.1 * round, 1.0, 10 + 3 * i);
      ASSERT_FALSE(first[size_t(i)].empty());
    }
    for (int i = 0; i < kPrims; ++i) {
      std::vector<char> k;
      std::vector<double> v;
      SquarePath(20 + i % 7, &k, &v);
      ASSERT_TRUE(SameRecords(HatchRecords(k, v, 0.1 * round, 1.0, 10 + 3 * i), first[size_t(i)])) << i;
    }
  }
}

TEST_F(Hatching, StraightLinesAreJoinedIntoOnePiecePerRowOrColumn) {
  std::vector<char> k;
  std::vector<double> v;
  SquarePath(35, &k, &v);
  // A 45-degree hatch of horizontal lines of one cell's length: one piece a
  // row, all at 45 degrees, 10 apart.
  Pattern(10, 10, 0, 45, 0, {{1, 0, 0, 10, 0}});
  std::vector<Seg> segs = Segments(HatchRecords(k, v));
  ASSERT_GT(segs.size(), 5u);
  std::vector<double> offsets;
  for (const Seg& s : segs) {
    EXPECT_NEAR(std::atan2(s.y2 - s.y1, s.x2 - s.x1), kPi / 4, 1e-9);
    offsets.push_back((s.y1 - s.x1) / std::sqrt(2.0));
  }
  std::sort(offsets.begin(), offsets.end());
  for (size_t i = 1; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i] - offsets[i - 1], 10, 1e-6);
  // The pattern's angle and the angle given add up.
  Pattern(10, 10, 0, 30, 0, {{1, 0, 0, 10, 0}});
  std::vector<Seg> turned = Segments(HatchRecords(k, v, 15.0 / 180 * kPi));
  ASSERT_EQ(turned.size(), segs.size());
  for (size_t i = 0; i < segs.size(); ++i) {
    EXPECT_NEAR(turned[i].x1, segs[i].x1, 1e-6);
    EXPECT_NEAR(turned[i].y2, segs[i].y2, 1e-6);
  }
  // A vertical line of one row's height in unshifted rows: one line a
  // column across the whole outline.
  Pattern(10, 10, 0, 0, 0, {{1, 0, 0, 0, 10}});
  segs = Segments(HatchRecords(k, v));
  ASSERT_EQ(segs.size(), 7u);  // x = -30 .. 30
  for (const Seg& s : segs) {
    EXPECT_NEAR(s.x1, s.x2, 1e-9);
    EXPECT_NEAR(std::fabs(s.y2 - s.y1), 70, 1e-9);
  }
  // Shifted rows are not joined: a piece per cell.
  Pattern(10, 10, 5, 0, 0, {{1, 0, 0, 0, 10}});
  EXPECT_GT(Segments(HatchRecords(k, v)).size(), 40u);
}

TEST_F(Hatching, PiecesOutsideAConcaveOutlineAreLeftOut) {
  // A "U": the row at y = 15 crosses both legs and the notch between them.
  std::vector<char> k(9, 1);
  std::vector<double> v = {0, 0, 30, 0, 30, 20, 20, 20, 20, 10, 10, 10, 10, 20, 0, 20, 0, 0};
  Pattern(0, 10, 0, 0, 0x10, {{1, -100, 5, 100, 5}});  // rows at y = 5 and 15 (StartY 0)
  std::vector<Seg> segs = Segments(HatchRecords(k, v));
  ASSERT_EQ(segs.size(), 3u);  // y = 5 whole; y = 15 in each leg only
  for (const Seg& s : segs) {
    const double mid = (s.x1 + s.x2) / 2;
    EXPECT_FALSE(s.y1 > 10 && mid > 10 && mid < 20);
  }
}

TEST_F(Hatching, CurvedOutlinesAreJoinedAndCirclesHatchedOver) {
  Pattern(0, 10, 0, 0, 0x10, {{1, -100, 5, 100, 5}});  // rows at y = 5 + 10j
  // The row y = 5 of a hatching: its pieces' x ends, in order.
  auto row = [&](const std::vector<char>& k, const std::vector<double>& v) {
    std::vector<double> xs;
    for (const Seg& s : Segments(HatchRecords(k, v)))
      if (std::fabs(s.y1 - 5) < 1e-9) xs.push_back(std::min(s.x1, s.x2)), xs.push_back(std::max(s.x1, s.x2));
    std::sort(xs.begin(), xs.end());
    return xs;
  };
  const double bulge = 40 + std::sqrt(1600.0 - 25.0);
  struct Case {
    const char* name;
    std::vector<char> k;
    std::vector<double> v;
    std::vector<double> xs;
    double tol;
  } const cases[] = {
      // An edge, a bulge whose ends the outline reaches without vertices of
      // their own, and a closing edge back to the start.
      {"arc_joined_to_its_edges",
       {1, 1, 2, 1},
       {-40, -40, 40, -40, 40, 0, 40, -kPi / 2, kPi, -40, 40},
       {-40, bulge},
       1e-6},
      // A circle inside a circle is hatched over: cut where the row crosses
      // it, every piece drawn.
      {"ring",
       {3, 3},
       {0, 0, 40, 0, 0, 10},
       {-std::sqrt(1575.0), -std::sqrt(75.0), -std::sqrt(75.0), std::sqrt(75.0), std::sqrt(75.0), std::sqrt(1575.0)},
       1e-6},
      // So is a circle inside a square.
      {"square_round_circle",
       {1, 1, 1, 1, 1, 3},
       {-40, -40, 40, -40, 40, 40, -40, 40, -40, -40, 0, 0, 10},
       {-40, -std::sqrt(75.0), -std::sqrt(75.0), std::sqrt(75.0), std::sqrt(75.0), 40},
       1e-6},
      // An ellipse (semi-axes 40 and 32) is cut where the row meets it.
      {"ellipse", {5}, {0, 0, 40, 0, 0.6}, {-40 * std::sqrt(1 - 25.0 / 1024), 40 * std::sqrt(1 - 25.0 / 1024)}, 1e-6},
      // Half an ellipse closed by its diameter.
      {"elliptic_half",
       {4, 1},
       {0, 0, 40, 0, 0, kPi, 0.6, 40, 0},
       {-40 * std::sqrt(1 - 25.0 / 1024), 40 * std::sqrt(1 - 25.0 / 1024)},
       0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> got = row(c.k, c.v);
    ASSERT_EQ(got.size(), c.xs.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.xs[i], c.tol) << i;
  }
}

TEST_F(Hatching, LatticeBeyondTheCapIsNotDrawn) {
  std::vector<char> k;
  std::vector<double> v;
  SquarePath(40, &k, &v);
  Pattern(0.01, 0.01, 0, 0, 0, {{3, 0, 0, 0.002}});  // 8,000 x 8,000 cells
  EXPECT_TRUE(HatchRecords(k, v).empty());
  SquarePath(1e9, &k, &v);
  Pattern(1e-3, 1e-3, 0, 0, 0, {{3, 0, 0, 0.0002}});  // cell numbers past any int
  EXPECT_TRUE(HatchRecords(k, v).empty());
  // A repeat of 1e-5 or less is no repeat: one cell at the origin.
  Pattern(1e-9, 1e-9, 0, 0, 0, {{3, 0, 0, 2}});
  EXPECT_EQ(CountKind(HatchRecords(k, v), 3), 1);
}

TEST_F(Hatching, ALatticeTooLargeForTheOutlineStillDrawsWhatIsInView) {
  // A room far larger than the view (which shows about -90 .. 90), hatched
  // with short dashes every 10 units: 4e8 cells over the room, a few hundred
  // in view. The view is drawn; the same room in record mode (an exporter
  // wants the whole) is still refused.
  const LONG room = Square(-1e5, -1e5, 2e5);
  P(room).Pattern = 7;
  Pattern(10, 10, 0, 0, 0, {{1, 0, 0, 5, 0}});
  canvas_->Fill(kWhite);
  Draw(room);
  for (double x : {-80.0, -40.0, 0.0, 40.0, 70.0}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(NearColour(x + 2.5, 0, kBlack));  // a dash of the cell at x
    EXPECT_EQ(At(x + 7.5, 5), kWhite);            // the gap between cells
  }
  EXPECT_EQ(CountKind(Recorded(room), 1), 1);  // only the outline's own run
  // Rotated, the pieces in view are the whole hatching's: one every 10
  // units along the turned rows.
  Pattern(10, 10, 0, 30, 0, {{1, 0, 0, 5, 0}});
  canvas_->Fill(kWhite);
  Draw(room);
  EXPECT_TRUE(NearColour(2.5 * std::cos(kPi / 6), 2.5 * std::sin(kPi / 6), kBlack));
  // Even the view would need too many cuts: nothing is drawn.
  Pattern(0.05, 0.05, 0, 0, 0, {{1, 0, 0, 0.02, 0}});
  canvas_->Fill(kWhite);
  Draw(room);
  EXPECT_EQ(canvas_->Count(kWhite), 200 * 200);
}

TEST_F(Hatching, DrawHatchingStoresThePiecesInThePrim) {
  Pattern(0, 10, 0, 0, 0x10, {{1, -100, 5, 100, 5}});
  LONG sq = Square(-40, -40, 80);
  P(sq).Pattern = 7;
  P(sq).Flags |= PRIM_ORIGIN;
  // A prim sharing its points (as the placed copies of a link do).
  LONG copy = NewPrim();
  P(copy) = P(sq);
  P(copy).Flags = PRIM_LINK;
  f->SetCurPrim(sq);
  const LONG before = P(sq).PointCount;
  EXPECT_EQ(CLI_DrawHatching(0.0), 0);
  EXPECT_TRUE(P(sq).Flags & PRIM_HATCHING);
  EXPECT_TRUE(P(copy).Flags & PRIM_HATCHING);
  const LONG added = P(sq).PointCount - before;
  EXPECT_EQ(added, 16);  // rows at y = -35 .. 35: a move and a line each
  CAD_PointRec r;
  ASSERT_EQ(f->GetPointAt(0, P(sq).PointStart + before, &r), 0);
  EXPECT_TRUE(r.Code & POINT_MOVE);
  EXPECT_NEAR(r.Y, -35, 1e-9);
  // Hatched again, the stored lines are not taken for outline.
  f->SetCurPrim(sq);
  EXPECT_EQ(CLI_DrawHatching(0.0), 0);
  EXPECT_EQ(P(sq).PointCount - before, 2 * added);
  // The painter draws them with the pattern's pen and hatches no more.
  EXPECT_EQ(CountKind(Recorded(sq), 18), 0);
  // No project: -1.
  CAD_FileData* cur = CurFile;
  CurFile = nullptr;
  EXPECT_EQ(CLI_DrawHatching(0.0), -1);
  CurFile = cur;
}

TEST_F(Hatching, FormatValuesComeFromTheLineOrThePattern) {
  CAD_PatternStruct pat{};
  pat.RepeatX = 8;
  pat.RepeatY = 6;
  pat.OffsetX = 3;
  CAD_PatFormStruct line{};
  for (int i = 0; i < 5; ++i) line.Value[i] = 100 + i;
  const char consts[] = {0, 1, 2, 3, 4, 5, 6};
  const double want[] = {101, 8, 6, 4, 3, 3, 0};
  for (int c = 0; c < 7; ++c) {
    SCOPED_TRACE(c);
    line.Const[1] = consts[c];
    EXPECT_EQ(f->FormatValue(&pat, &line, 2), want[c]);
  }
  EXPECT_EQ(f->FormatValue(&pat, &line, 0), 0.0);
  EXPECT_EQ(f->FormatValue(&pat, &line, 6), 0.0);
  Pattern(0, 0, 0, 0, 0, {{1, 1, 2, 3, 4}, {3, 0, 0, 1}});
  CAD_PatFormStruct got;
  ASSERT_EQ(CLI_StartFormatData(7), 0);
  EXPECT_EQ(CLI_GetFormatData(&got), 0);
  EXPECT_EQ(got.Kind, 1);
  EXPECT_EQ(CLI_GetFormatData(&got), 0);
  EXPECT_EQ(got.Kind, 3);
  EXPECT_EQ(CLI_GetFormatData(&got), -1);
  EXPECT_EQ(CLI_StartFormatData(55), -1);
}

}  // namespace
