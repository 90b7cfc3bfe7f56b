// Element and prim scans, the rectangle, overlap and object-type scans and
// the selection of prims and objects: what commands find and select at a
// point and in a rectangle, and that the prim index changes none of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/prjutil.h"
#include "core/database/tests/drawfixture.h"

namespace {

using ScanTest = fixture::Drawing;

TEST_F(ScanTest, TwoLinesCrossingAtThePointAreCycledByNext) {
  LONG a = Seg(-50, 0, 50, 0);
  LONG b = Seg(0, -50, 0, 50);
  LONG prim = -1, element = -1;
  char kind = 0;
  double v[7];
  ASSERT_EQ(f->ScanElementPoint(0, 0, &prim, &element, &kind, v, 0), 2);
  EXPECT_EQ(prim, a);
  EXPECT_EQ(kind, 2);
  ASSERT_EQ(f->NextScanElement(&prim, &element, &kind, v), 1);
  EXPECT_EQ(prim, b);
  ASSERT_EQ(f->NextScanElement(&prim, &element, &kind, v), 1);
  EXPECT_EQ(prim, a);  // wrapped to the first
  // A further scan, wherever it points, confirms the one shown last.
  ASSERT_EQ(f->ScanElementPoint(30, 30, &prim, &element, &kind, v, 0), 1);
  EXPECT_EQ(prim, a);
  EXPECT_EQ(f->NextScanElement(&prim, &element, &kind, v), 0);
  // Farther than the margin from everything: nothing.
  EXPECT_EQ(f->ScanElementPoint(80, 80, &prim, &element, &kind, v, 0), 0);
}

TEST_F(ScanTest, RectangleScanFollowsTheScanMode) {
  LONG inside = Seg(10, 10, 20, 20);
  LONG across = Seg(10, 10, 80, 10);
  LONG prim, element;
  f->SetScanMode(1);
  ASSERT_EQ(f->StartScanElement2(30, 30, 0, 0, 0), 1);
  ASSERT_EQ(f->GetScanElement(&prim, &element), 0);
  EXPECT_EQ(prim, inside);
  EXPECT_EQ(f->GetScanElement(&prim, &element), -1);
  f->SetScanMode(0);
  ASSERT_EQ(f->StartScanElement2(0, 0, 30, 30, 0), 2);
  f->GetScanElement(&prim, &element);
  f->GetScanElement(&prim, &element);
  EXPECT_EQ(prim, across);
}

TEST_F(ScanTest, PolygonScanJudgesEllipsesByTheirShape) {
  // An ellipse inside the triangle's box but outside the triangle.
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawEllipse(80, 80, 5, 0, 0.5);
  Boxed(p);
  LONG q = f->InsertPrim();
  f->SetCurPrim(q);
  f->DrawEllipse(20, 20, 5, 0, 0.5);
  Boxed(q);
  double xs[4] = {0, 100, 0, 0}, ys[4] = {0, 0, 100, 0};
  f->SetScanMode(1);
  ASSERT_EQ(f->StartScanElement3(4, xs, ys, 0), 1);
  LONG prim, element;
  f->GetScanElement(&prim, &element);
  EXPECT_EQ(prim, q);
}

TEST_F(ScanTest, OverlapScanFindsACircleInsideAPolygon) {
  LONG room = Rect(0, 0, 100, 100);
  LONG circle = Circle(50, 50, 10);
  // Two polylines whose boxes overlap but that neither cross nor enclose.
  LONG hook = Poly({200, 200, 300, 200, 300, 300, 290, 300, 290, 210, 200, 210});
  LONG* found = nullptr;
  ASSERT_EQ(f->ScanOverlapPrim(room, 0, &found), 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found[0], circle);
  LONG other = Seg(220, 220, 280, 280);
  (void)hook;
  EXPECT_EQ(f->ScanOverlapPrim(other, 0, &found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST(Wildcard, StarsOnlyAtEitherEnd) {
  struct Case {
    const char* text;
    const char* pattern;
    int match;
  } cases[] = {
      {"abcXabc", "*abc", 0},  {"Xabc", "*abc", 1}, {"abcX", "abc*", 1}, {"XabcX", "*abc*", 1},
      {"abcXabc", "*abc*", 1}, {"abc", "abc", 1},   {"abcd", "abc", 0},  {"anything", "*", 1},
      {"a*c", "a*c", 1},       {"abc", "a*c", 0},   {"表示", "*示", 1},  {"", "*abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    EXPECT_EQ(PRJ_MatchWildcard(c.text, c.pattern), c.match);
  }
}

TEST_F(ScanTest, RectangleSelectionFollowsTheScanMode) {
  LONG inside = Seg(10, 10, 20, 20);
  LONG across = Seg(10, 15, 80, 15);
  f->SetScanMode(1);
  ASSERT_EQ(f->SelectPrimRect(0, 0, 30, 30, 1), 1);
  EXPECT_TRUE(Prim(inside).Flags & PRIM_SELECT);
  EXPECT_FALSE(Prim(across).Flags & PRIM_SELECT);
  f->SetScanMode(0);
  ASSERT_EQ(f->SelectPrimRect(0, 0, 30, 30, 1), 1);
  EXPECT_TRUE(Prim(across).Flags & PRIM_SELECT);
  // Mode 3 takes them off and queues them for repainting.
  ASSERT_EQ(f->SelectPrimRect(0, 0, 30, 30, 3), 1);
  EXPECT_FALSE(Prim(inside).Flags & PRIM_SELECT);
  // Both queued, behind the one the second new selection reset.
  ASSERT_EQ(f->m_primRepaint.Count(), 3);
  EXPECT_EQ(List(f->m_primRepaint)[1], inside);
  EXPECT_EQ(List(f->m_primRepaint)[2], across);
  // The list keeps an entry for each selected prim only: mode 4 turns both
  // on, then off again.
  auto selected = [&] {
    std::vector<LONG> v;
    for (LONG x : List(f->m_selPrims))
      if (x >= 0) v.push_back(x);
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_TRUE(selected().empty());
  ASSERT_EQ(f->SelectPrimRect(5, 5, 25, 25, 4), 1);
  EXPECT_EQ(selected(), (std::vector<LONG>{std::min(inside, across), std::max(inside, across)}));
  ASSERT_EQ(f->SelectPrimRect(0, 0, 30, 30, 4), 1);
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(Prim(inside).Flags & PRIM_SELECT);
  EXPECT_FALSE(Prim(across).Flags & PRIM_SELECT);
}

TEST_F(ScanTest, NextCandidateCyclesTwoEquallyNearObjectsAndAlwaysEnds) {
  LONG a = ObjectSeg(-50, 5, 50, 5);
  LONG b = ObjectSeg(-50, -5, 50, -5);
  const LONG oa = Prim(a).Owner, ob = Prim(b).Owner;
  ASSERT_EQ(f->SelectObjectPoint(0, 0, 1), 2);
  EXPECT_TRUE(Object(oa).Flags & OBJECT_SELECT);
  EXPECT_FALSE(Object(ob).Flags & OBJECT_SELECT);
  f->SelectObjectPoint(0, 0, 5);
  EXPECT_FALSE(Object(oa).Flags & OBJECT_SELECT);
  EXPECT_TRUE(Object(ob).Flags & OBJECT_SELECT);
  f->SelectObjectPoint(0, 0, 5);
  EXPECT_TRUE(Object(oa).Flags & OBJECT_SELECT);
  EXPECT_FALSE(Object(ob).Flags & OBJECT_SELECT);
  // The drawing changed under the cycle: no prim ties any more. The step
  // ends after one round and the cycle is over.
  f->PrimAt(b)->Flags |= PRIM_DELETE;
  f->PrimAt(a)->Flags |= PRIM_DELETE;
  EXPECT_EQ(f->SelectObjectPoint(0, 0, 5), 0);
  EXPECT_EQ(f->SelectObjectPoint(0, 0, 5), 0);
}

TEST_F(ScanTest, ScansAndSelectionsGiveWhatTheWalkOverEveryPrimGives) {
  for (int i = 0; i < 900; ++i) {
    const double x = (i % 30) * 7.0, y = (i / 30) * 7.0;
    if (i % 3 == 0)
      Circle(x, y, 3);
    else
      Seg(x, y, x + 5 + i % 4, y + 2);
  }
  auto run = [&](bool index) {
    CAD_PrimIndexOn = index;
    std::vector<LONG> out;
    LONG prim, element;
    f->SetScanMode(0);
    out.push_back(f->StartScanElement2(20, 20, 90, 70, 0));
    while (f->GetScanElement(&prim, &element) == 0) out.insert(out.end(), {prim, element});
    out.push_back(f->StartScanElement1(50, 50, 0));
    while (f->GetScanElement(&prim, &element) == 0) out.insert(out.end(), {prim, element});
    f->SelectPrimRect(10, 10, 120, 100, 1);
    out.push_back(f->m_selPrims.Count());
    out.push_back(f->SelectPrimPoint(71, 71, 1));
    for (LONG k = 0; k < f->m_selPrims.Count(); ++k) out.push_back(*reinterpret_cast<LONG*>(f->m_selPrims.Ptr(k)));
    CAD_PrimIndexOn = true;
    return out;
  };
  EXPECT_EQ(run(true), run(false));
}

// Rectangle selections one after another, large answers and empty ones in
// turn, over deleted prims, prims on a shown-only and on a hidden layer and
// prims lying on the rectangle's edges: each selects what the walk over
// every prim selects, in its order, and marks the same prims.
TEST_F(ScanTest, RectangleSelectionsInTurnGiveWhatTheWalkOverEveryPrimGives) {
  for (const uint8_t mode : {CAD_LAYER_DISPLAY, CAD_LAYER_HIDDEN}) {
    CAD_LayerRec layer;
    ASSERT_EQ(w->GetLayer(&layer, 0), 0);
    layer.Mode = mode;
    std::memcpy(w->m_layers.Add(), &layer, sizeof layer);
    f->InsertLayer(&layer);
  }
  for (int i = 0; i < 900; ++i) {
    const double x = (i % 30) * 7.0, y = (i / 30) * 7.0;
    const LONG p = i % 3 == 0 ? Circle(x, y, 3) : Seg(x, y, x + 5, y + 2);
    if (i % 11 == 0) f->PrimAt(p)->Flags |= PRIM_DELETE;
    f->PrimAt(p)->Layer = int16_t(i % 13 == 0 ? 1 : i % 17 == 0 ? 2 : 0);
  }
  Seg(50, 40, 80, 40);  // on the lower edge of the middle rectangle
  Seg(80, 45, 80, 60);  // on its right edge
  f->NotePrimChanged();
  const double rects[][4] = {
      {-10, -10, 220, 220},  // every prim
      {300, 300, 400, 400},  // none
      {50, 40, 80, 70},      // prims on its edges
      {80, 70, 50, 40},      // the same drawn the other way
      {-10, -10, 0, 0},      // a corner of the drawing
      {21, -10, 21, 220},    // no width, along a column of prims
      {-10, -10, 220, 220},  // every prim again, after the small ones
  };
  auto run = [&](bool index) {
    CAD_PrimIndexOn = index;
    std::vector<LONG> out;
    for (const int scanMode : {0, 1})
      for (const auto& q : rects) {
        f->SetScanMode(scanMode);
        out.push_back(f->SelectPrimRect(q[0], q[1], q[2], q[3], 1));
        const std::vector<LONG> list = List(f->m_selPrims);
        out.push_back(LONG(list.size()));
        out.insert(out.end(), list.begin(), list.end());
        for (LONG i = 0; i < f->CountPrim(); ++i)
          if (f->PrimAt(i)->Flags & PRIM_SELECT) out.push_back(-i - 1);
      }
    f->ResetSelectPrim();
    CAD_PrimIndexOn = true;
    return out;
  };
  const std::vector<LONG> indexed = run(true);
  EXPECT_EQ(indexed, run(false));
  // The whole drawing's crossing selection: the prims neither deleted nor
  // on the two layers the selection passes over.
  ASSERT_GT(indexed.size(), 2u);
  EXPECT_GT(indexed[1], 500);
}

// Prims drawn or changed since they were last measured (their stored boxes
// stale: inside the rectangle while the prim lies outside, and the other
// way round) are measured as the selection comes to them: every mode and
// scan mode selects what the walk over every prim selects, in its order,
// and leaves the prims measured as it does.
TEST_F(ScanTest, RectangleSelectionMeasuresStalePrimsAsTheWalkOverEveryPrimDoes) {
  std::vector<LONG> stale;
  for (int i = 0; i < 600; ++i) {
    const double x = (i % 30) * 7.0, y = (i / 30) * 7.0;
    const LONG p = i % 3 == 0 ? Circle(x, y, 3) : Seg(x, y, x + 5 + i % 4, y + 2);
    if (i % 7 == 0) stale.push_back(p);
  }
  f->PrimAt(stale[3])->Flags |= PRIM_DELETE;
  struct Box {
    LONG l, b, r, t;
  };
  // Stale boxes: a prim outside the rectangle boxed at its middle, one
  // inside boxed far away, one boxed nowhere.
  auto makeStale = [&] {
    for (size_t k = 0; k < stale.size(); ++k) {
      CAD_PrimRec& p = *f->PrimAt(stale[k]);
      const Box box = k % 3 == 0 ? Box{60, 50, 62, 52} : k % 3 == 1 ? Box{900, 900, 905, 905} : Box{1, 1, 0, 0};
      p.MinX = box.l, p.MinY = box.b, p.MaxX = box.r, p.MaxY = box.t;
      p.Flags |= PRIM_SET_SIZE;
      f->NotePrimChanged(stale[k]);
    }
  };
  auto run = [&](bool index, int scanMode, char mode) {
    CAD_PrimIndexOn = index;
    f->ResetSelectPrim();
    f->SelectPrimRect(0, 0, 200, 200, 1);  // a selection for the modes that add to it or take from it
    makeStale();
    f->SetScanMode(scanMode);
    std::vector<LONG> out{f->SelectPrimRect(30, 20, 120, 90, mode)};
    const std::vector<LONG> list = List(f->m_selPrims);
    out.insert(out.end(), list.begin(), list.end());
    out.push_back(-2);
    for (LONG i = 0; i < f->CountPrim(); ++i) {
      const CAD_PrimRec& p = *f->PrimAt(i);
      if (p.Flags & PRIM_SET_SIZE) continue;  // not asked for by either walk
      out.insert(out.end(), {i, p.Flags, p.MinX, p.MinY, p.MaxX, p.MaxY});
    }
    CAD_PrimIndexOn = true;
    return out;
  };
  for (const int scanMode : {0, 1})
    for (const char mode : {1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "scan mode " << scanMode << ", mode " << int(mode));
      const std::vector<LONG> indexed = run(true, scanMode, mode);
      EXPECT_EQ(indexed, run(false, scanMode, mode));
      EXPECT_GT(indexed.size(), 10u);
    }
}

}  // namespace
