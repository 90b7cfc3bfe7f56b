// Painting prims in display order and the window's paint passes: the
// bucket order of every fill-order mode, hidden layers, the visibility bits,
// extent boxes refreshed while painting, the incremental paint, the
// selection and repaint lists with their order and emptying, erasing of
// deleted object prims, reference projects and external objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "core/display/damage.h"
#include "platform/gdi/tests/canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kHigh = RGB(255, 0, 255);
constexpr int16_t kBackId = 211, kHighId = 212;

// Five layers of scale 1 on a 180 mm sheet in a 200 x 200 client area: a
// world unit is a pixel and the origin sits at the client's centre.
// Colours 1 black, 2 red, 3 green.
class PrimPaint : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    for (const char* name : {"D", "E"}) {
      CAD_LayerRec l = fixture::Layer(name, 1.0);
      LONG id = f->InsertLayer(&l);
      CAD_PlanLayer e;
      std::memset(&e, 0, sizeof e);
      e.PlanId = planId_;
      e.LayerId = id;
      e.Mode = 2;
      f->InsertPlanLayer(planId_, &e, -1);
    }
    w->UpdateLayers(f, 1);
    for (LONG i = 0; i < w->CountLayer(); ++i) {
      CAD_LayerRec l;
      ASSERT_EQ(w->GetLayer(&l, i), 0);
      l.Scale = 1.0;
      l.OriginX = l.OriginY = 0.0;
      l.Width = l.Length = 180.0;
      w->SetLayer(&l, i);
    }
    w->SetDrawLayer(0);
    w->SetWorkLayer(0);
    Color.GetColor();
    canvas_ = std::make_unique<Canvas>(200, 200);
    gdi_.DC(canvas_->dc);
    gdi_.Init();
    FileWindowList.SetCurGdi(&gdi_);
    CAD_ColorStruct back = fixture::Color("back", kBackId, 255, 255, 255);
    CAD_ColorStruct high = fixture::Color("high", kHighId, 255, 0, 255);
    SystemColorTable.Set(&back, -1);
    SystemColorTable.Set(&high, -1);
    w->SetBackColor(kBackId);
    w->SetHighlightColor(kHighId);
    w->SetStatus(0.0, 0.0, 1.0);
    w->SetWysiwygMode(0);
    w->SetDrawSize(200, 200);
    f->m_colors.Term();
    f->m_colors.Init();
    for (const CAD_ColorStruct& c : {fixture::Color("black", 1, 0, 0, 0), fixture::Color("red", 2, 255, 0, 0),
                                     fixture::Color("green", 3, 0, 160, 0)})
      f->m_colors.Set(&c, -1);
    CAD_LStyleStruct plain = fixture::LStyle("solid", 1);
    plain.LineType = 1;
    plain.SizeType = 2;
    f->m_lstyles.Set(&plain, -1);
    w->ResetGdiCache();
    DisplaySwitches = CAD_DisplaySwitches();
  }
  void TearDown() override {
    w->EndRecord();
    CAD_OutputRecords().Clear();
    DisplaySwitches = CAD_DisplaySwitches();
    SystemColorTable.Delete(kBackId);
    SystemColorTable.Delete(kHighId);
    FileWindowList.SetCurGdi(nullptr);
    fixture::Project::TearDown();
  }

  CAD_PrimRec& P(LONG i) { return *f->PrimAt(i); }
  LONG NewPrim(CAD_FileData* in, int16_t layer, uint8_t color) {
    LONG p = in->InsertPrim();
    in->SetCurPrim(p);
    CAD_PrimRec* r = in->PrimAt(p);
    r->Layer = layer;
    r->Color = color;
    r->LStyle = 1;
    r->Back = 0;
    return p;
  }
  // A polyline prim through the points.
  LONG Poly(CAD_FileData* in, int16_t layer, uint8_t color, std::vector<std::pair<double, double>> pts) {
    LONG p = NewPrim(in, layer, color);
    in->AppendPoint(POINT_DATA | POINT_MOVE, pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) in->AppendPoint(POINT_DATA | POINT_LINE, pts[i].first, pts[i].second);
    return p;
  }
  LONG Line(int16_t layer, uint8_t color, double x1, double y1, double x2, double y2) {
    return Poly(f, layer, color, {{x1, y1}, {x2, y2}});
  }
  // A closed square filled with its own colour.
  LONG Square(CAD_FileData* in, int16_t layer, uint8_t color, double x0, double y0, double side) {
    LONG p = Poly(in, layer, color, {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}});
    in->PrimAt(p)->Back = color;
    return p;
  }
  void SetOrders(LONG layer, int16_t fill, int16_t line, uint8_t mode = 0) {
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, layer), 0);
    l.FillOrder = fill;
    l.LineOrder = line;
    if (mode) l.Mode = mode;
    ASSERT_EQ(w->SetLayer(&l, layer), 0);
  }
  // The x of each move record in record mode: the order prims were drawn in.
  std::vector<double> Moves(char paintMode) {
    CAD_OutputRecords().Clear();
    w->StartRecord();
    f->PaintPrims(0, f->CountPrim() - 1, paintMode);
    w->EndRecord();
    std::vector<double> xs;
    CAD_OutputRecord o;
    for (LONG k = 0; CAD_GetOutputRecord(k, &o) == 0; ++k)
      if (o.Kind == 1) xs.push_back(o.V[0]);
    CAD_OutputRecords().Clear();
    return xs;
  }
  COLORREF At(double x, double y) {
    POINT p;
    w->PlotToDevice(x, y, &p);
    return canvas_->At(p.x, p.y);
  }

  std::unique_ptr<Canvas> canvas_;
  C_GDI gdi_;
};

// Prim k (0..9) lies on layer k / 2 at x = 10 k - 80, with a fill when k is
// odd; the drawing order is read back as the list of k.
TEST_F(PrimPaint, DisplayOrderOfEveryFillOrderMode) {
  struct Case {
    int mode;
    int16_t orders[5][2];  // fill order, line order of layers A..E
    uint8_t modes[5];      // window layer modes (0 keeps the mode)
    std::vector<int> expected;
  } cases[] = {
      {2, {{0, 0}, {1, 0}, {2, 0}, {-1, 0}, {-3, 0}}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // Fills first in index order, then lines by fill order: 1, 2, none, -1, -3.
      {1, {{0, 0}, {1, 0}, {2, 0}, {-1, 0}, {-3, 0}}, {}, {1, 3, 5, 7, 9, 2, 4, 0, 6, 8}},
      // Line orders take ranks but do not order anything in mode 1.
      {1, {{0, 5}, {1, 7}, {2, 0}, {-1, -6}, {-3, 0}}, {}, {1, 3, 5, 7, 9, 2, 4, 0, 6, 8}},
      // Per order: fills, then lines.
      {3, {{0, 0}, {1, 0}, {2, 0}, {-1, 0}, {-3, 0}}, {}, {3, 2, 5, 4, 1, 0, 7, 6, 9, 8}},
      {3, {{0, 4}, {2, 0}, {1, 0}, {-3, 0}, {-1, -2}}, {}, {5, 4, 3, 2, 1, 0, 9, 8, 7, 6}},
      // Mode 4: B (2, 0): fills unordered, lines behind; C (1, -1): lines
      // behind, fills in front; D (-1, -1) in front, filled or not.
      {4, {{0, 0}, {2, 0}, {1, -1}, {-1, -1}, {0, 0}}, {}, {4, 2, 1, 3, 9, 0, 8, 5, 6, 7}},
      // A hidden layer is not painted, an unused one is.
      {2, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 5, 0, 6, 0}, {0, 1, 4, 5, 6, 7, 8, 9}},
      // Ranks follow the values, not the layers: order 2 before order 3.
      {1, {{0, 0}, {3, 0}, {1, 0}, {2, 0}, {0, 0}}, {0, 0, 5, 0, 0}, {1, 3, 7, 9, 6, 2, 0, 8}},
  };
  for (int k = 0; k < 10; ++k) {
    if (k % 2)
      Square(f, int16_t(k / 2), 2, 10.0 * k - 80, 0, 5);
    else
      Line(int16_t(k / 2), 1, 10.0 * k - 80, 0, 10.0 * k - 80, 5);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " first expected " << c.expected[0]);
    f->SetNuriMode(c.mode);
    ASSERT_EQ(f->GetNuriMode(), c.mode);
    for (LONG l = 0; l < 5; ++l) SetOrders(l, c.orders[l][0], c.orders[l][1], c.modes[l] ? c.modes[l] : (l ? 2 : 1));
    std::vector<int> got;
    for (double x : Moves(2)) got.push_back(int(std::lround((x + 80) / 10)));
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(PrimPaint, FillsBeforeLinesOnTheCanvas) {
  // A line, then a filled square over it on the same layer.
  Line(0, 1, -20, 0, 20, 0);
  Square(f, 0, 2, -10, -10, 20);
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    canvas_->Fill(kWhite);
    f->SetNuriMode(mode);
    f->PaintPrims(0, f->CountPrim() - 1, 2);
    // Mode 1 keeps the line on top; mode 2 paints in creation order.
    EXPECT_EQ(At(0, 0), mode == 1 ? kBlack : kRed);
    EXPECT_EQ(At(15, 0), kBlack);
  }
}

// Layers of other scales and origins alternating from prim to prim: each
// prim is drawn where its own layer puts it, as when it is painted alone.
TEST_F(PrimPaint, AlternatingLayersKeepTheirOwnTransforms) {
  const double scales[] = {1.0, 2.0, 0.5}, origins[] = {0.0, 0.0, 7.5};
  for (LONG k = 0; k < 3; ++k) {
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, k), 0);
    l.Scale = scales[k];
    l.OriginX = origins[k];
    ASSERT_EQ(w->SetLayer(&l, k), 0);
  }
  for (int i = 0; i < 9; ++i) Line(int16_t(i % 3 == 1 ? 1 : i % 3 == 2 ? 2 : 0), 1, 4.0 + i, 0, 6.0 + i, 3);
  f->SetNuriMode(2);
  std::vector<double> alone;
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    CAD_OutputRecords().Clear();
    w->StartRecord();
    f->PaintPrims(i, i, 2);
    w->EndRecord();
    CAD_OutputRecord o;
    for (LONG k = 0; CAD_GetOutputRecord(k, &o) == 0; ++k)
      if (o.Kind == 1) alone.push_back(o.V[0]);
  }
  ASSERT_EQ(alone.size(), 9u);
  EXPECT_NE(alone[0] - 4.0, alone[1] - 5.0);  // the layers do place differently
  EXPECT_EQ(Moves(2), alone);
  EXPECT_EQ(Moves(2), alone);  // and again, from a new paint's layers
}

// The plotter holds the view's mapping for the length of one paint: each
// paint after a pan or zoom draws the prims where the window now maps them.
TEST_F(PrimPaint, EachPaintPlotsWithTheViewAsItIsThen) {
  Line(0, 1, -20, 0, 20, 0);
  const struct { double cx, cy, zoom; } cases[] = {{0, 0, 1}, {15, 10, 1}, {15, 10, 2}, {-12, 0, 0.5}, {0, 0, 1}};
  POINT before{-1, -1};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " zoom " << c.zoom);
    w->SetStatus(c.cx, c.cy, c.zoom);
    w->SetDrawSize(200, 200);
    canvas_->Fill(kWhite);
    w->ResetGdiCache();
    f->PaintPrims(0, f->CountPrim() - 1, 2);
    EXPECT_EQ(At(0, 0), kBlack);
    EXPECT_EQ(At(-18, 0), kBlack);
    EXPECT_EQ(At(18, 0), kBlack);
    EXPECT_EQ(At(0, 6), kWhite);
    POINT now;
    w->PlotToDevice(0, 0, &now);
    EXPECT_NE(now.x * 1000 + now.y, before.x * 1000 + before.y);  // each case moves the line
    before = now;
  }
}

// A paint that takes its prims from the index draws what a walk over every
// prim draws, after each kind of change: prims moved into and out of the
// view, deleted, added, made to be measured again, overlapping and filled.
TEST_F(PrimPaint, ThePaintByTheIndexDrawsAsTheWalk) {
  const LONG keep = CAD_FileData::PaintByIndexFrom;
  auto compare = [&](const char* step) {
    SCOPED_TRACE(step);
    std::vector<COLORREF> walked, indexed;
    for (LONG from : {LONG(1) << 30, LONG(0)}) {
      CAD_FileData::PaintByIndexFrom = from;
      canvas_->Fill(kWhite);
      w->ResetGdiCache();
      w->SetViewState(0);  // as after a change of view: every prim is tried
      f->PaintPrims(0, f->CountPrim() - 1, 1);
      std::vector<COLORREF>& px = from ? walked : indexed;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) px.push_back(canvas_->At(x, y));
    }
    EXPECT_EQ(walked, indexed);
    EXPECT_GT(std::count(walked.begin(), walked.end(), kWhite), 0);
    // The view meets few enough of the index's cells for the paint to take
    // from the index (else both paints would walk).
    int v[4];
    w->GetViewRect(&v[0], &v[1], &v[2], &v[3]);
    if (f->m_primIndex.Builds() > 0) {
      EXPECT_LT(f->m_primIndex.Share(*f, v[0], v[1], v[2], v[3]), 0.5);
    }
  };
  for (int i = 0; i < 12; ++i) Square(f, int16_t(i % 3), uint8_t(1 + i % 3), -90.0 + i * 14, -20.0 + (i % 4) * 9, 25);
  for (int i = 0; i < 8; ++i) Line(0, 1, -95, -95 + i * 25, 95, 95 - i * 20);
  LONG outside = Line(1, 2, 300, 300, 340, 310);
  compare("first paint");  // measures them all
  // As after a paint that measured many: the grid is built from the boxes.
  f->NotePrimChanged();
  compare("measured");
  // Moved into the view: new points, to be measured again.
  auto moveTo = [&](LONG p, double x0, double y0, double x1, double y1) {
    CAD_PrimRec r = P(p);
    CAD_PointRec pt;
    ASSERT_EQ(f->GetPointAt(0, r.PointStart, &pt), 0);
    pt.X = x0, pt.Y = y0;
    ASSERT_EQ(f->PutPointAt(0, r.PointStart, &pt), 0);
    ASSERT_EQ(f->GetPointAt(0, r.PointStart + 1, &pt), 0);
    pt.X = x1, pt.Y = y1;
    ASSERT_EQ(f->PutPointAt(0, r.PointStart + 1, &pt), 0);
    r.Flags |= PRIM_SET_SIZE;
    ASSERT_EQ(f->PutPrim(p, &r), 0);
  };
  moveTo(outside, -60, 60, 60, -60);
  compare("moved into the view");
  moveTo(3, 400, 400, 420, 420);
  compare("moved out of it");
  P(5).Flags |= PRIM_DELETE;
  compare("deleted");
  Square(f, 1, 2, -30, -30, 50);
  compare("added over the others");
  f->SetCurPrim(14);
  f->SetCurPrimLayer(2);
  compare("to another layer");
  CAD_FileData::PaintByIndexFrom = keep;
}

TEST_F(PrimPaint, ExtentBoxesAreRefreshedAndPrimsOutsideTheViewSkipped) {
  LONG p = Line(0, 1, 10.4, -3.7, 20.6, 5.2);
  ASSERT_TRUE(P(p).Flags & PRIM_SET_SIZE);
  LONG before = f->GetCurPrim();
  f->PaintPrims(0, 0, 1);
  EXPECT_FALSE(P(p).Flags & PRIM_SET_SIZE);
  EXPECT_EQ(P(p).MinX, 10);
  EXPECT_EQ(P(p).MinY, -3);
  EXPECT_EQ(P(p).MaxX, 20);
  EXPECT_EQ(P(p).MaxY, 5);
  EXPECT_EQ(f->GetCurPrim(), before);

  // A stored box outside the view keeps the prim from being drawn, unless
  // printing.
  P(p).MinX = 500;
  P(p).MaxX = 600;
  canvas_->Fill(kWhite);
  f->PaintPrims(0, 0, 2);
  EXPECT_EQ(canvas_->Count(kBlack), 0);
}

// The stored box is tested against the view on each side, its edges
// included: a box one unit beyond a side keeps the prim from being drawn, a
// box that only touches it lets it draw.
TEST_F(PrimPaint, AStoredBoxMeetingTheViewOnlyAtAnEdgeStillDraws) {
  const LONG p = Line(0, 1, -20, -10, 20, 10);
  f->PaintPrims(0, 0, 1);  // measured
  int v[4];
  w->GetViewRect(&v[0], &v[1], &v[2], &v[3]);
  paintarea::WidenView(*w, v);
  const LONG left = v[0], bottom = v[1], right = v[2], top = v[3];
  const struct {
    const char* side;
    LONG box[4];  // MinX, MinY, MaxX, MaxY
    bool drawn;
  } cases[] = {
      {"left, touching", {left - 50, bottom, left, top}, true},
      {"left, beyond", {left - 50, bottom, left - 1, top}, false},
      {"right, touching", {right, bottom, right + 50, top}, true},
      {"right, beyond", {right + 1, bottom, right + 50, top}, false},
      {"bottom, touching", {left, bottom - 50, right, bottom}, true},
      {"bottom, beyond", {left, bottom - 50, right, bottom - 1}, false},
      {"top, touching", {left, top, right, top + 50}, true},
      {"top, beyond", {left, top + 1, right, top + 50}, false},
  };
  for (const auto& c : cases) {
    P(p).MinX = c.box[0];
    P(p).MinY = c.box[1];
    P(p).MaxX = c.box[2];
    P(p).MaxY = c.box[3];
    canvas_->Fill(kWhite);
    f->PaintPrims(0, 0, 2);
    EXPECT_EQ(canvas_->Count(kBlack) > 0, c.drawn) << c.side;
  }
}

TEST_F(PrimPaint, ALinkPrimIsBoxedWhereItIsPlaced) {
  // The origin lies outside the view, its placement inside.
  LONG o = f->InsertObject(1);
  f->SetCurObject(o);
  Line(0, 1, 150, 0, 160, 0);
  f->SetCurObject(-1);
  LONG l = f->InsertLinkObject(o, 0, 30, 0);
  ASSERT_GT(l, o);
  LONG lp = f->ObjectAt(l)->FirstPrim;
  ASSERT_TRUE(P(lp).Flags & PRIM_LINK);
  f->PaintPrims(0, f->CountPrim() - 1, 2);
  EXPECT_EQ(P(lp).MinX, -5);
  EXPECT_EQ(P(lp).MaxX, 5);
  EXPECT_EQ(At(0, 30), kBlack);
}

TEST_F(PrimPaint, VisibilityBitsOfTheFullPaint) {
  LONG off = Line(0, 1, 150, 0, 160, 0);  // outside the view
  Line(0, 1, -20, 0, 20, 0);
  ASSERT_EQ(w->GetViewState(), 0);
  EXPECT_EQ(w->IsPrimVisible(off), 1);  // stale bits say nothing
  w->Paint();
  ASSERT_EQ(w->GetViewState(), 1);
  EXPECT_EQ(w->IsPrimVisible(off), 0);
  EXPECT_EQ(w->IsPrimVisible(1), 1);
  EXPECT_EQ(w->IsPrimVisible(400000), 1);
  EXPECT_EQ(w->IsPrimVisible(-1), 1);
  w->SetPrimVisible(400000, 0);
  EXPECT_EQ(w->IsPrimVisible(400000), 1);

  // The prim comes into view without the view changing: a full paint
  // still skips it, an incremental one of its index does not.
  ASSERT_EQ(P(off).PointCount, 2);
  for (LONG k = 0; k < 2; ++k) {
    CAD_PointRec* pt = cad::At<CAD_PointRec>(f->m_points, P(off).PointStart + k);
    pt->X = 40.0 * k;
    pt->Y = 30.0;
  }
  P(off).Flags |= PRIM_SET_SIZE;
  canvas_->Fill(kWhite);
  f->PaintPrims(0, 0, 1);
  EXPECT_EQ(At(20, 30), kWhite);
  // After a view change every prim is tried again.
  canvas_->Fill(kWhite);
  w->SetViewState(0);
  f->PaintPrims(0, 0, 1);
  EXPECT_EQ(At(20, 30), kBlack);
  EXPECT_EQ(w->IsPrimVisible(off), 1);

  // An incremental paint does not read the bits.
  canvas_->Fill(kWhite);
  w->SetPrimVisible(off, 0);
  f->PaintPrims(0, 0, 2);
  EXPECT_EQ(At(20, 30), kBlack);

  // A prim that drew nothing at the last full paint and is drawn again by
  // a repaint list (un-hidden, moved) is not lost at the next full paint.
  w->SetPrimVisible(off, 0);
  cad::Append(f->m_primRepaint, off);
  w->PaintPending6();
  w->ResetCancel();
  EXPECT_EQ(w->IsPrimVisible(off), 1);
  canvas_->Fill(kWhite);
  f->PaintPrims(0, 0, 1);
  EXPECT_EQ(At(20, 30), kBlack);

  // A prim the bits show that draws nothing at a full paint (its points
  // moved out of the view, its stored box as it was) loses its bit.
  const LONG gone = Line(0, 1, -20, 10, 20, 10);
  w->SetViewState(0);
  f->PaintPrims(gone, gone, 1);
  ASSERT_EQ(w->IsPrimVisible(gone), 1);
  for (LONG k = 0; k < 2; ++k) cad::At<CAD_PointRec>(f->m_points, P(gone).PointStart + k)->X = 150.0 + 10.0 * k;
  f->PaintPrims(gone, gone, 1);
  EXPECT_EQ(w->IsPrimVisible(gone), 0);

  // Reference mode neither reads nor writes the bits.
  w->m_referMode = 1;
  w->SetPrimVisible(1, 0);
  w->m_referMode = 0;
  EXPECT_EQ(w->IsPrimVisible(1), 1);
}

TEST_F(PrimPaint, IncrementalPaintDrawsOnlyWhatWasAdded) {
  Line(0, 1, -80, 0, -70, 0);
  w->Paint();
  EXPECT_EQ(w->m_paintedPrims, 1);
  Line(0, 1, -60, 0, -50, 0);
  Line(0, 1, -40, 0, -30, 0);
  CAD_OutputRecords().Clear();
  w->StartRecord();
  w->PaintNew();
  w->EndRecord();
  std::vector<double> xs;
  CAD_OutputRecord o;
  for (LONG k = 0; CAD_GetOutputRecord(k, &o) == 0; ++k)
    if (o.Kind == 1) xs.push_back(o.V[0]);
  EXPECT_EQ(xs, (std::vector<double>{-60, -40}));
  EXPECT_EQ(w->m_paintedPrims, 3);
  // Nothing new: nothing drawn.
  CAD_OutputRecords().Clear();
  w->StartRecord();
  w->PaintNew();
  w->EndRecord();
  EXPECT_EQ(CAD_OutputRecords().Count(), 0);
}

TEST_F(PrimPaint, RepaintListsInPassOrderThenEmptied) {
  // Prim 0 was deselected and selected again: the repaint pass draws it in
  // its colour, the selection pass after it in the highlight colour.
  LONG a = Line(0, 1, -40, 0, 40, 0);
  LONG b = Line(0, 1, -40, 20, 40, 20);
  P(a).Flags |= PRIM_SELECT;
  cad::Append(f->m_primRepaint, a);
  cad::Append(f->m_selPrims, a);
  cad::Append(f->m_primRepaint, b);
  w->m_rubberShown = 1;
  w->PaintPending6();
  EXPECT_EQ(w->m_rubberShown, 0);
  EXPECT_EQ(At(0, 0), kHigh);  // selected prims are drawn highlighted by either pass
  EXPECT_EQ(At(0, 20), kBlack);
  P(b).Flags |= PRIM_SELECT;
  w->PaintPending3();
  EXPECT_EQ(At(0, 20), kBlack);  // not in the selected list
  EXPECT_EQ(At(0, 0), kHigh);
  EXPECT_EQ(w->ResetCancel(), 1);
  EXPECT_EQ(f->m_primRepaint.Count(), 0);
  EXPECT_EQ(f->m_selPrims.Count(), 1);
  EXPECT_EQ(f->ResetCancel(), 0);

  // Two prims over each other: the list walked forward leaves the last
  // one on top, walked from its end (after an undo) the first.
  LONG red = Line(0, 2, -40, -20, 40, -20);
  LONG green = Line(0, 3, -40, -20, 40, -20);
  for (LONG reverse : {0, 1}) {
    SCOPED_TRACE(reverse);
    cad::Append(f->m_primRepaint, red);
    cad::Append(f->m_primRepaint, green);
    f->m_reverseRepaint = reverse;
    w->PaintPending6();
    EXPECT_EQ(At(0, -20), reverse ? kRed : kGreen);
    w->ResetCancel();
  }
  f->m_reverseRepaint = 0;
}

TEST_F(PrimPaint, IncrementalRepaintRunsThePassesInTheirOrder) {
  // Over one another: a prim of a deselected object (green), a deselected
  // prim (red), a selected prim, and later a new prim (black).
  LONG obj = f->InsertObject(1);
  f->SetCurObject(obj);
  Line(0, 3, -40, 0, 40, 0);
  f->SetCurObject(0);
  LONG red = Line(0, 2, -40, 0, 40, 0);
  LONG sel = Line(0, 1, -40, 0, 40, 0);
  w->Paint();
  P(sel).Flags |= PRIM_SELECT;

  cad::Append(f->m_objectRepaint, obj);
  cad::Append(f->m_primRepaint, red);
  w->PaintChanges();
  EXPECT_EQ(At(0, 0), kRed);  // deselected objects before deselected prims
  EXPECT_EQ(w->ResetCancel(), 1);
  EXPECT_EQ(f->m_objectRepaint.Count(), 0);
  EXPECT_EQ(f->m_primRepaint.Count(), 0);

  cad::Append(f->m_primRepaint, red);
  cad::Append(f->m_selPrims, sel);
  w->PaintChanges();
  EXPECT_EQ(At(0, 0), kHigh);  // the selection after the repaint lists
  w->ResetCancel();

  Line(0, 1, -40, 0, 40, 0);
  cad::Append(f->m_primRepaint, red);
  w->PaintChanges();
  EXPECT_EQ(At(0, 0), kBlack);  // what was added comes last
  EXPECT_EQ(w->m_paintedPrims, f->CountPrim());
  w->ResetCancel();
  EXPECT_EQ(f->m_primRepaint.Count(), 0);
  EXPECT_EQ(f->m_selPrims.Count(), 1);  // the selection stays
}

TEST_F(PrimPaint, ObjectPassesMarkMembersAndEraseDeletedPrims) {
  LONG obj = f->InsertObject(1);
  f->SetCurObject(obj);
  LONG keep = Line(0, 1, -40, 0, 40, 0);
  LONG gone = Line(0, 1, -40, 20, 40, 20);
  ASSERT_EQ(f->GetPrimCount(obj), 2);
  w->Paint();
  canvas_->Fill(kWhite);
  LONG saved = f->GetCurPrim();
  cad::Append(f->m_selObjects, obj);
  w->PaintPending2();
  EXPECT_TRUE(P(keep).Flags & PRIM_OBJECT);
  EXPECT_TRUE(P(gone).Flags & PRIM_OBJECT);
  EXPECT_EQ(At(0, 0), kBlack);
  EXPECT_EQ(At(0, 20), kBlack);

  P(gone).Flags |= PRIM_DELETE;
  cad::Append(f->m_objectRepaint, obj);
  w->PaintPending5();
  EXPECT_EQ(At(0, 20), kWhite);  // drawn in the background: erased
  EXPECT_EQ(At(0, 0), kBlack);
  EXPECT_EQ(f->GetCurPrim(), saved);
  EXPECT_EQ(f->GetCurObject(), obj);
  w->ResetCancel();
  EXPECT_EQ(f->m_objectRepaint.Count(), 0);
}

TEST_F(PrimPaint, ReferencesInTheirColoursWithTheCurrentReferenceRestored) {
  Line(0, 1, -40, 0, 40, 0);
  LONG n = f->AddRefer(planId_, 1);
  ASSERT_GE(n, 0);
  CAD_ReferRec rec;
  ASSERT_TRUE(cad::Get(f->m_refers, n, rec));
  CAD_FileData* r = rec.Project;
  CAD_LayerRec shown = fixture::Layer("R", 1.0), hidden = fixture::Layer("H", 1.0);
  hidden.Mode = 5;
  r->InsertLayer(&shown);
  r->InsertLayer(&hidden);
  CAD_ColorStruct green = fixture::Color("green", 1, 0, 160, 0);
  r->m_colors.Set(&green, -1);
  Poly(r, 0, 1, {{-40, 30}, {40, 30}});
  Poly(r, 1, 1, {{-40, -30}, {40, -30}});
  f->RestoreCurRefer();
  CurReferFile = nullptr;  // some other current reference
  w->PaintRefer();
  EXPECT_EQ(At(0, 30), kGreen);   // colour 1 of the reference's own table
  EXPECT_EQ(At(0, -30), kWhite);  // on its hidden layer
  EXPECT_EQ(At(0, 0), kWhite);    // the project's own prims are not painted here
  EXPECT_EQ(CurReferFile, nullptr);
  EXPECT_EQ(w->m_referMode, 0);
  EXPECT_EQ(w->GetViewState(), 0);  // the window's bits are left alone
  w->Paint();
  EXPECT_EQ(At(0, 0), kBlack);
}

TEST_F(PrimPaint, ExternalObjectsUnderOrOverThePrims) {
  // A placeholder frame with its diagonals under a filled square.
  f->InsertExternal(EXTERNAL_BITMAP, -30, -30, 30, 30);
  Square(f, 0, 2, -20, -20, 40);
  const COLORREF frame = w->m_paperFrameColor;
  w->m_paperFrameShown = 0;
  for (LONG over : {0, 1}) {
    SCOPED_TRACE(over);
    canvas_->Fill(kWhite);
    DisplaySwitches.m_externalDispMode = over ? 0 : 1;
    w->m_paintedPrims = w->m_paintedExternals = 0;
    w->Paint();
    EXPECT_EQ(w->m_paintedExternals, 1);
    EXPECT_EQ(w->m_paintedPrims, 1);
    EXPECT_EQ(At(10, 10), over ? frame : kRed);  // on the diagonal
    EXPECT_EQ(At(-30, 25), frame);
  }
}

TEST_F(PrimPaint, PaperFrameAndBackground) {
  w->FillBack(0, 0, 200, 200);
  EXPECT_EQ(canvas_->Count(kWhite), 200 * 200);
  canvas_->Fill(kBlack);
  w->FillBack(10, 10, 20, 20);
  EXPECT_EQ(canvas_->Count(kWhite), 100);
  canvas_->Fill(kWhite);
  w->PaintPaperFrame();
  // The 180 x 180 sheet round the origin.
  EXPECT_EQ(At(-90, 0), w->m_paperFrameColor);
  EXPECT_EQ(At(0, 90), w->m_paperFrameColor);
  EXPECT_EQ(At(0, 0), kWhite);
  canvas_->Fill(kWhite);
  w->m_paperFrameShown = 0;
  w->PaintPaperFrame();
  EXPECT_EQ(canvas_->Count(kWhite), 200 * 200);
}

TEST_F(PrimPaint, NothingWithoutAWindowOrDevice) {
  Line(0, 1, -40, 0, 40, 0);
  FileWindowList.SetCurGdi(nullptr);
  w->Paint();
  EXPECT_EQ(w->m_paintedPrims, 0);
  FileWindowList.SetCurGdi(&gdi_);
  CAD_WindowData* saved = CurWindow;
  CurWindow = nullptr;
  f->PaintPrims(0, 0, 1);
  f->PaintSelectedPrims();
  CurWindow = saved;
  EXPECT_EQ(canvas_->Count(kBlack), 0);
  // A range starting outside the list paints nothing; one ending beyond it
  // is cut to the list.
  f->PaintPrims(1, 5, 2);
  EXPECT_EQ(canvas_->Count(kBlack), 0);
  f->PaintPrims(-1, 0, 2);
  EXPECT_EQ(canvas_->Count(kBlack), 0);
  f->PaintPrims(0, 99, 2);
  EXPECT_GT(canvas_->Count(kBlack), 0);
}

}  // namespace

namespace {

TEST_F(PrimPaint, CursorFigureAndBasePointMarkByExclusiveOr) {
  w->SetDrawXorColor(RGB(255, 255, 255));  // white on white gives black
  DisplaySwitches.m_cursorLength = 5;
  struct Case {
    char type;
    int pixels;
  } cases[] = {{0, 0}, {1, 200 + 199}, {2, 4 * 5 + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    canvas_->Fill(kWhite);
    w->SetCursorType(c.type);
    w->HideCursorMark();  // nothing shown: nothing drawn
    EXPECT_EQ(canvas_->Count(kBlack), 0);
    w->ShowCursorMark(10, 20);
    w->ShowCursorMark(10, 20);  // once only
    EXPECT_EQ(canvas_->Count(kBlack), c.pixels);
    if (c.pixels) {
      EXPECT_EQ(At(10, 20), kBlack);
    }
    w->HideCursorMark();
    EXPECT_EQ(canvas_->Count(kBlack), 0);
    EXPECT_EQ(w->m_cursorShown, 0);
  }

  // The base-point mark comes with the cursor figure when the project has
  // a pick base point; without one nothing is drawn and nothing is left to
  // take away.
  w->SetCursorType(0);
  canvas_->Fill(kWhite);
  w->ShowCursorMark(0, 0);
  EXPECT_EQ(w->m_baseMarkShown, 0);
  f->m_pickMarkKind = 1;
  w->HideCursorMark();
  EXPECT_EQ(canvas_->Count(kBlack), 0);
  f->m_pickBaseX = -30;
  f->m_pickBaseY = 40;
  w->ShowCursorMark(0, 0);
  EXPECT_EQ(canvas_->Count(kBlack), 9 + 4 + 4);
  EXPECT_EQ(At(-30, 40), kBlack);
  w->HideCursorMark();
  EXPECT_EQ(canvas_->Count(kBlack), 0);
  f->m_pickMarkKind = 0;
}

}  // namespace

namespace {

// With the grid display mode 0 the paint draws the grid over the prims.
TEST_F(PrimPaint, GridOverThePrimsWhenTheDisplayModeIsZero) {
  Square(f, 0, 2, -20, -20, 40);
  w->m_paperFrameShown = 0;
  w->SetGridLineColor(kGreen);
  w->SetGrid(1);
  w->SetGridPitch(50, 50);
  const LONG saved = DisplaySwitches.m_gridDispMode;
  for (LONG mode : {1, 0}) {
    SCOPED_TRACE(mode);
    canvas_->Fill(kWhite);
    DisplaySwitches.m_gridDispMode = mode;
    w->m_paintedPrims = w->m_paintedExternals = 0;
    w->Paint();
    EXPECT_EQ(At(0, 10), mode ? kRed : kGreen);
    EXPECT_EQ(At(10, 10), kRed);
  }
  DisplaySwitches.m_gridDispMode = saved;
}

}  // namespace

namespace {

TEST_F(PrimPaint, IncrementalRepaintDrawsHighlightsAndPointMarks) {
  LONG line = Line(0, 2, -40, 0, 40, 0);
  w->Paint();
  EXPECT_EQ(At(0, 0), kRed);
  ASSERT_EQ(f->HighlightPrim(line, 1), 0);
  w->PaintChanges();
  EXPECT_EQ(At(0, 0), kHigh);
  w->ResetCancel();
  ASSERT_EQ(f->HighlightPrim(line, 0), 0);
  w->PaintChanges();
  EXPECT_EQ(At(0, 0), kRed);  // the mark taken away: drawn in its own colour
  w->ResetCancel();
  // A selected end gets a cross in the highlight colour beside it; when it
  // is deselected the cross is drawn in the background colour.
  CAD_SelPoint sp{line, 1};
  cad::Append(f->m_selPoints, sp);
  w->PaintChanges();
  EXPECT_EQ(At(40, 4), kHigh);
  w->ResetCancel();
  f->ResetSelectPoint();
  w->PaintChanges();
  EXPECT_EQ(canvas_->At(0, 0), At(40, 4));
}

}  // namespace

// Texts of one font and turn with texts of other fonts and turns between
// them, painted together, come out as each painted alone: a text whose font
// and turn the device still holds from an earlier text of the paint draws
// with it, and every other text gets its own.
TEST_F(PrimPaint, TextsBetweenOtherFontsAndTurnsKeepTheirOwn) {
  auto font = [&](int16_t id, double size, double width) {
    CAD_FontStruct s = fixture::Font("f", id);
    std::strcpy(s.FaceName, "ＭＳ ゴシック");
    s.SizeType = 2;
    s.Weight = 400;
    s.Size = size;
    s.Width = width;
    f->m_fonts.Set(&s, -1);
  };
  font(1, 12.0, 7.0);  // drawn as text
  font(2, 2.0, 1.0);   // drawn as its box
  font(3, 16.0, 9.0);  // drawn as text, larger
  const double turn = 30.0 * 3.141592653589793 / 180.0;
  struct Text {
    int16_t font;
    double angle;
    uint8_t color;
  } const texts[] = {{1, turn, 1}, {2, 0.0, 2},  {1, turn, 1}, {1, turn, 2}, {1, 0.0, 1},
                     {3, turn, 1}, {1, turn, 3}, {2, turn, 1}, {1, turn, 1}};
  int k = 0;
  for (const Text& t : texts) {
    const LONG p = NewPrim(f, 0, t.color);
    P(p).Font = uint8_t(t.font);
    const double x = -70.0 + 45.0 * (k % 4), y = 60.0 - 40.0 * (k / 4);
    f->AppendPoint(POINT_DATA | TEXT_ORIGIN, x, y);
    f->AppendPoint(ANGLE1_DATA | TEXT_ROTATION, t.angle, 0x11);
    f->AppendPoint(LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE, 30, 12);
    f->AppendTextPoint(STRING_DATA | TEXT_END, "Hg8", nullptr);
    ++k;
  }
  canvas_->Fill(kWhite);
  f->PaintPrims(0, f->CountPrim() - 1, 2);
  const std::vector<uint32_t> together = canvas_->Snapshot();
  const int32_t lastTurn = Font.m_escapement;
  // Each text alone in a paint of its own, laid over the others (they do
  // not overlap).
  const uint32_t paper = together[0];
  std::vector<uint32_t> alone(together.size(), paper);
  int inked = 0;
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    canvas_->Fill(kWhite);
    f->PaintPrims(i, i, 2);
    const std::vector<uint32_t> one = canvas_->Snapshot();
    int mine = 0;
    for (size_t q = 0; q < one.size(); ++q)
      if (one[q] != paper) {
        EXPECT_EQ(alone[q], paper) << "texts overlap at " << q;
        alone[q] = one[q];
        ++mine;
      }
    EXPECT_GT(mine, 0) << "text " << i << " drew nothing";
    inked += mine;
  }
  EXPECT_GT(inked, 0);
  EXPECT_TRUE(together == alone);
  EXPECT_NEAR(lastTurn, 300, 1);  // the last text's turn is left in the font
}
