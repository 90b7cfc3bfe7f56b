// Drawing one prim: draw modes, fills and gradations, the middle text gap,
// texts, line-end marks on open and closed outlines, stored hatch lines,
// the hidden-line underlay, keep fill and outlines beyond the buffers' first
// size, on a memory canvas and in record mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/tests/fixture.h"
#include "core/display/windowdata.h"
#include "core/shell/custmdata.h"
#include "platform/gdi/tests/canvas.h"

#undef DrawText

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
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, 0), 0);
    l.Scale = 1.0;
    l.OriginX = l.OriginY = 0.0;
    l.Width = l.Length = 180.0;
    w->SetLayer(&l, 0);
    w->SetDrawLayer(0);
    w->SetWorkLayer(0);
    w->SetStatus(0.0, 0.0, 1.0);
    w->SetWysiwygMode(0);
    w->SetDrawSize(200, 200);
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
  CAD_FontStruct big = fixture::Font("text", 2);
  std::strcpy(big.FaceName, "ＭＳ ゴシック");
  big.SizeType = 2;
  big.Size = 12.0;
  big.Width = 8.0;
  big.Weight = 400;
  Put(f->m_fonts, big);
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
  EXPECT_EQ(At(0, 3), kRed);    // filled
  EXPECT_EQ(At(0, 0), kBlue);   // a hatch row (drawn over the fill)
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

}  // namespace
