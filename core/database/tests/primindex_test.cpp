// The prim index answers as the walk over every prim does, and every change
// of a box or layer in place makes it build itself again; the box of a prim
// measured from its elements, texts sized from their font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/database/projectfile.h"
#include "core/database/tests/drawfixture.h"
#include "core/database/tests/filetestutil.h"

namespace {

class PrimIndexTest : public fixture::Drawing {
 protected:
  std::vector<LONG> Query(LONG l, LONG b, LONG r, LONG t) {
    std::vector<LONG> out;
    f->m_primIndex.Query(*f, l, b, r, t, out);
    return out;
  }
  std::vector<LONG> Walk(LONG l, LONG b, LONG r, LONG t) {
    CAD_PrimIndexOn = false;
    std::vector<LONG> out = Query(l, b, r, t);
    CAD_PrimIndexOn = true;
    return out;
  }
};

TEST_F(PrimIndexTest, AnswersAsTheWalkOverEveryPrim) {
  // Small prims on a lattice and a few long ones across it.
  for (int i = 0; i < 400; ++i) Seg((i % 20) * 10, (i / 20) * 10, (i % 20) * 10 + 3, (i / 20) * 10 + 3);
  Seg(-50, 55, 300, 55);
  Seg(95, -50, 95, 300);
  const LONG rects[][4] = {{0, 0, 5, 5}, {40, 40, 120, 61}, {-100, -100, -60, -60}, {90, 0, 96, 300}, {0, 0, 200, 200}};
  for (const auto& q : rects) EXPECT_EQ(Query(q[0], q[1], q[2], q[3]), Walk(q[0], q[1], q[2], q[3]));
}

TEST_F(PrimIndexTest, EveryChangeInPlaceIsSeenByTheNextQuery) {
  for (int i = 0; i < 100; ++i) Seg(i * 10, 0, i * 10 + 5, 5);
  LONG p = 5;
  ASSERT_EQ(Query(1000, 1000, 1010, 1010), std::vector<LONG>{});
  const LONG builds = f->m_primIndex.Builds();
  // A box written through PutPrim.
  CAD_PrimRec rec = Prim(p);
  rec.MinX = rec.MinY = 1000;
  rec.MaxX = rec.MaxY = 1005;
  ASSERT_EQ(f->PutPrim(p, &rec), 0);
  EXPECT_EQ(Query(1000, 1000, 1010, 1010), std::vector<LONG>{p});
  EXPECT_EQ(Query(50, 0, 55, 5), Walk(50, 0, 55, 5));            // its old cell no longer answers it
  EXPECT_EQ(Query(-10, -10, 990, 10), Walk(-10, -10, 990, 10));  // nor do cells wholly inside a query
  // A change of one prim is kept up without building the grid again.
  EXPECT_EQ(f->m_primIndex.Builds(), builds);
  // A box measured again after its points moved (as painting does).
  CAD_PointRec pt;
  f->GetPointAt(0, Prim(7).PointStart, &pt);
  pt.X = 2000, pt.Y = 2000;
  f->PutPointAt(0, Prim(7).PointStart, &pt);
  Boxed(7);
  EXPECT_EQ(Query(1999, 1999, 2001, 2001), std::vector<LONG>{7});
  // Prims appended after the build are found too.
  LONG q = Seg(3000, 3000, 3001, 3001);
  EXPECT_EQ(Query(2999, 2999, 3002, 3002), std::vector<LONG>{q});
  // A layer changed in place, and a font that makes a text be measured
  // again: still found, and still without a build.
  f->SetCurPrim(q);
  f->SetCurPrimLayer(1);
  EXPECT_EQ(Query(2999, 2999, 3002, 3002), std::vector<LONG>{q});
  EXPECT_EQ(f->m_primIndex.Builds(), builds);
  // A change of many at once builds it again.
  f->SetTextPrimsSetSize();
  EXPECT_EQ(Query(0, 0, 100, 5), Walk(0, 0, 100, 5));
  EXPECT_GT(f->m_primIndex.Builds(), builds);
}

TEST_F(PrimIndexTest, ThePrimsOfLayersAreThoseAWalkFinds) {
  for (int i = 0; i < 60; ++i) {
    f->SetCurLayerIdx(i % 3);
    Seg(i * 10, 0, i * 10 + 5, 5);
  }
  auto walk = [&](const std::vector<char>& layers) {
    std::vector<LONG> out;
    for (LONG i = 0; i < f->CountPrim(); ++i) {
      const CAD_PrimRec p = Prim(i);
      if (p.Layer >= 0 && size_t(p.Layer) < layers.size() && layers[size_t(p.Layer)]) out.push_back(i);
    }
    return out;
  };
  auto same = [&](const char* step) {
    for (const std::vector<char>& layers : std::vector<std::vector<char>>{{0, 1}, {1, 0, 1}, {0, 0, 0, 1}, {1, 1, 1}}) {
      std::vector<LONG> got;
      ASSERT_TRUE(f->m_primIndex.OfLayers(*f, layers, got)) << step;
      EXPECT_EQ(got, walk(layers)) << step << ", layers " << int(layers[0]) << int(layers[1]);
    }
  };
  Query(0, 0, 1, 1);  // built
  same("as built");
  const LONG builds = f->m_primIndex.Builds();
  f->SetCurPrim(4);  // from layer 1 to 2
  f->SetCurPrimLayer(2);
  same("a layer set in place");
  CAD_PrimRec rec = Prim(9);  // from layer 0 to 1
  rec.Layer = 1;
  ASSERT_EQ(f->PutPrim(9, &rec), 0);
  same("a record put back on another layer");
  f->SetCurPrim(4);  // and back again
  f->SetCurPrimLayer(1);
  same("a layer set back");
  f->SetCurLayerIdx(1);
  Seg(1000, 0, 1005, 5);
  same("a prim appended");
  f->DeletePrim(7);
  same("a prim deleted (still on its layer)");
  EXPECT_EQ(f->m_primIndex.Builds(), builds);
  // Behind the prims the index does not answer: the caller walks.
  f->NotePrimChanged();
  std::vector<LONG> got{1};
  EXPECT_FALSE(f->m_primIndex.OfLayers(*f, {1, 1, 1}, got));
  EXPECT_TRUE(got.empty());
  Query(0, 0, 1, 1);
  same("built again");
}

TEST_F(PrimIndexTest, PrimsNotMeasuredYetAreOfferedWhenNoneHasABox) {
  // A project read or drawn and never painted: no prim has a box yet.
  std::vector<LONG> fresh;
  for (int i = 0; i < 20; ++i) fresh.push_back(Line(i * 10, 0, i * 10 + 5, 0));
  for (LONG k : fresh) ASSERT_TRUE(Prim(k).Flags & PRIM_SET_SIZE);
  f->m_primRevision++;  // built from these alone
  EXPECT_EQ(Query(0, -1, 6, 1), fresh);
  EXPECT_EQ(Query(0, -1, 6, 1), Walk(0, -1, 6, 1));
}

TEST_F(PrimIndexTest, AFreshPrimIsOfferedBeforeItsFirstMeasure) {
  for (int i = 0; i < 50; ++i) Seg(i * 10, 0, i * 10 + 5, 5);
  ASSERT_TRUE(Query(0, 0, 1, 1).size() == 1u);  // built
  // Drawn and not yet painted: no box, but a query over its points finds it,
  // before and after the index builds again.
  LONG fresh = Line(5000, 5000, 5010, 5000);
  ASSERT_TRUE(Prim(fresh).Flags & PRIM_SET_SIZE);
  auto has = [&](const std::vector<LONG>& v) { return std::find(v.begin(), v.end(), fresh) != v.end(); };
  EXPECT_TRUE(has(Query(5004, 4999, 5006, 5001)));
  EXPECT_TRUE(has(Walk(5004, 4999, 5006, 5001)));
  f->m_primRevision++;
  EXPECT_TRUE(has(Query(5004, 4999, 5006, 5001)));
  // Measured, it is found by its box alone.
  f->RefreshPrimExtent(fresh);
  EXPECT_TRUE(has(Query(5004, 4999, 5006, 5001)));
  EXPECT_FALSE(has(Query(0, 0, 1, 1)));
}

TEST_F(PrimIndexTest, TextRecordedWithoutAWindowGetsItsTrueBox) {
  // A print-size font of 3 mm per character on a layer of scale 100: a
  // frame of 300 units a character.
  CAD_FontStruct font = fixture::Font("F", 1);
  font.SizeType = 2;
  font.Width = 3.0;
  font.Size = 3.0;
  f->m_fonts.Set(&font, -1);
  CAD_LayerRec l;
  f->GetLayerAt(&l, 0);
  l.Scale = 100.0;
  f->SetLayerAt(&l, 0);
  w->GetLayer(&l, 0);
  l.Scale = 100.0;
  w->SetLayer(&l, 0);
  CAD_WindowData* keep = CurWindow;
  CurWindow = nullptr;
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->PrimAt(p)->Font = 1;
  f->PrimAt(p)->Layer = 0;
  f->DrawText(0, 0, 0, "abcd", 0x1 | 0x40);
  CurWindow = keep;
  Boxed(p);
  CAD_PrimRec r = Prim(p);
  EXPECT_GE(r.MaxX - r.MinX, 1199);
  EXPECT_GE(r.MaxY - r.MinY, 299);
}

// A text's frame comes from its font and its layer's scale: a layer hidden
// and shown again leaves it measured (a command that hides layers would
// otherwise send every text of the project to be measured again, a pass
// over every prim), while a new scale, through the entry or with the plan
// selected again, has it measured to that scale.
TEST_F(PrimIndexTest, ATextIsMeasuredAgainForANewScaleNotForANewMode) {
  CAD_FontStruct font = fixture::Font("F", 1);
  font.SizeType = 2;  // print size: scaled by the layer
  font.Width = 3.0;
  font.Size = 3.0;
  f->m_fonts.Set(&font, -1);
  const int16_t plan = planId_;
  ASSERT_EQ(w->UpdatePlanLayers(1), 0);
  ASSERT_EQ(w->SetCurPlan(plan), 0);
  CAD_LayerRec l;
  ASSERT_EQ(w->GetLayer(&l, 1), 0);
  const double scale = l.Scale;
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->PrimAt(p)->Font = 1;
  f->PrimAt(p)->Layer = 1;
  f->DrawText(0, 0, 0, "abcd", 0x1 | 0x40);
  Boxed(p);
  const LONG width = Prim(p).MaxX - Prim(p).MinX;
  ASSERT_NEAR(width, 4 * 3.0 * scale, 2);
  for (uint8_t mode : {CAD_LAYER_HIDDEN, CAD_LAYER_DISPLAY, CAD_LAYER_DRAW, CAD_LAYER_HIDDEN, CAD_LAYER_EDIT}) {
    ASSERT_EQ(w->SetPLayerMode(plan, 1, char(mode)), 0);
    EXPECT_FALSE(Prim(p).Flags & PRIM_SET_SIZE) << "mode " << int(mode);
    ASSERT_EQ(w->SetCurPlan(plan), 0);
    EXPECT_FALSE(Prim(p).Flags & PRIM_SET_SIZE) << "mode " << int(mode) << ", the plan selected again";
  }
  const struct {
    const char* name;
    bool throughEntry;
    double scale;
  } cases[] = {{"the window's entry given a new scale", true, 2 * scale},
               {"the project's entry given a new scale, the plan selected again", false, 4 * scale}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAD_PlanLayer e;
    ASSERT_EQ(w->GetPlanLayer(plan, &e, 1), 0);
    e.Scale = c.scale;
    e.Mode = CAD_LAYER_HIDDEN;  // a new mode beside it
    if (c.throughEntry) {
      ASSERT_EQ(w->SetPlanLayer(plan, &e, 1), 0);
    } else {
      ASSERT_EQ(f->SetPlanLayer(plan, &e, 1), 0);
      ASSERT_EQ(w->UpdatePlanLayers(0), 0);
    }
    ASSERT_EQ(w->SetCurPlan(plan), 0);
    ASSERT_TRUE(Prim(p).Flags & PRIM_SET_SIZE);
    f->RefreshPrimExtent(p);
    EXPECT_NEAR(Prim(p).MaxX - Prim(p).MinX, 4 * 3.0 * c.scale, 2);
  }
}

// Texts of fonts of actual size (no layer scale in their frames) on a
// project whose font table starts empty.
class FontTexts : public PrimIndexTest {
 protected:
  void SetUp() override {
    PrimIndexTest::SetUp();
    while (f->m_fonts.Count() > 0) {
      CAD_FontStruct any;
      ASSERT_EQ(f->m_fonts.GetAt(&any, 0), 0);
      ASSERT_EQ(f->m_fonts.Delete(any.Id), 0);
    }
  }
  static CAD_FontStruct Font(int16_t id, double width, double size) {
    CAD_FontStruct r = fixture::Font(id == 1 ? "F1" : "F2", id);
    r.SizeType = 1;
    r.Width = width;
    r.Size = size;
    r.LineSpace = size;
    return r;
  }
  // A text of the font drawn and measured.
  LONG Text(int16_t font) {
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->PrimAt(p)->Font = font;
    f->PrimAt(p)->Layer = 0;
    f->DrawText(0, 0, 0, "abcd", 0x1 | 0x40);
    Boxed(p);
    return p;
  }
  std::vector<LONG> Frame(LONG p) {
    const CAD_PrimRec r = Prim(p);
    return std::vector<LONG>{r.MinX, r.MinY, r.MaxX, r.MaxY};
  }
  // The text measured as the next paint measures it has the frame of a
  // text drawn fresh with its font.
  void ExpectFreshFrame(LONG p) {
    f->RefreshPrimExtent(p);
    const LONG fresh = Text(Prim(p).Font);
    EXPECT_EQ(Frame(p), Frame(fresh)) << "text " << p;
    f->DeletePrim(fresh);
  }
};

// A change of the font table sends the texts whose font it changes to be
// measured again, and those alone. A font the table lacks stands for font 1.
TEST_F(FontTexts, AFontChangedInTheTableHasItsTextsMeasuredAgain) {
  CAD_FontStruct one = Font(1, 3.0, 3.0), two = Font(2, 4.0, 4.0);
  ASSERT_EQ(f->SetFont(&one, -1), 0);
  ASSERT_EQ(f->SetFont(&two, -1), 0);
  const LONG ofOne = Text(1), ofTwo = Text(2), ofNine = Text(9);
  const std::vector<LONG> texts{ofOne, ofTwo, ofNine};
  ASSERT_NEAR(Frame(ofOne)[2] - Frame(ofOne)[0], 12, 1);

  const struct {
    const char* name;
    std::function<LONG()> change;
    std::vector<LONG> marked;
  } cases[] = {
      {"font 1 wider and taller", [&] { return f->ModifyFont(&(one = Font(1, 5.0, 7.0))); }, {ofOne, ofNine}},
      {"font 2 narrower", [&] { return f->ModifyFont(&(two = Font(2, 2.0, 4.0))); }, {ofTwo}},
      {"font 2 deleted: its text takes font 1", [&] { return f->DeleteFont(2); }, {ofTwo}},
      {"font 2 added again", [&] { return f->SetFont(&(two = Font(2, 6.0, 2.0)), 0); }, {ofTwo}},
      {"font 1 deleted: every text of a missing font has none", [&] { return f->DeleteFont(1); }, {ofOne, ofNine}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.change(), 0);
    for (LONG p : texts) {
      const bool want = std::find(c.marked.begin(), c.marked.end(), p) != c.marked.end();
      EXPECT_EQ((Prim(p).Flags & PRIM_SET_SIZE) != 0, want) << "text " << p;
      ExpectFreshFrame(p);
    }
  }
  // A change the table refuses marks nothing.
  CAD_FontStruct absent = Font(7, 9.0, 9.0);
  EXPECT_EQ(f->ModifyFont(&absent), -1);
  EXPECT_EQ(f->DeleteFont(7), -1);
  for (LONG p : texts) EXPECT_FALSE(Prim(p).Flags & PRIM_SET_SIZE);
}

// Font changes made while the marks are held (an import making fonts as it
// reads) mark nothing until the last hold ends, then the texts every one
// of them changes, in one walk.
TEST_F(FontTexts, HeldFontChangesMarkTheirTextsWhenTheLastHoldEnds) {
  CAD_FontStruct one = Font(1, 3.0, 3.0), two = Font(2, 4.0, 4.0), three = Font(3, 5.0, 5.0);
  for (CAD_FontStruct* font : {&one, &two, &three}) ASSERT_EQ(f->SetFont(font, -1), 0);
  const LONG ofOne = Text(1), ofTwo = Text(2), ofThree = Text(3), ofNine = Text(9);
  const std::vector<LONG> texts{ofOne, ofTwo, ofThree, ofNine};
  auto marked = [&] {
    std::vector<LONG> m;
    for (LONG p : texts)
      if (Prim(p).Flags & PRIM_SET_SIZE) m.push_back(p);
    return m;
  };
  f->HoldFontMarks();
  f->HoldFontMarks();
  ASSERT_EQ(f->ModifyFont(&(two = Font(2, 2.0, 4.0))), 0);
  ASSERT_EQ(f->ModifyFont(&(two = Font(2, 6.0, 4.0))), 0);
  ASSERT_EQ(f->DeleteFont(1), 0);
  EXPECT_EQ(marked(), std::vector<LONG>{});
  f->ReleaseFontMarks();
  EXPECT_EQ(marked(), std::vector<LONG>{}) << "an inner hold's end";
  f->ReleaseFontMarks();
  EXPECT_EQ(marked(), (std::vector<LONG>{ofOne, ofTwo, ofNine}));
  for (LONG p : texts) ExpectFreshFrame(p);
  // A release without a hold marks nothing; marks are made at once again.
  f->ReleaseFontMarks();
  EXPECT_EQ(marked(), std::vector<LONG>{});
  ASSERT_EQ(f->ModifyFont(&(three = Font(3, 1.0, 1.0))), 0);
  EXPECT_EQ(marked(), std::vector<LONG>{ofThree});
}

// Settings read into a project replace its fonts: its texts are measured
// again with those read.
TEST_F(FontTexts, SettingsReadInMeasureTheTextsAgain) {
  filetest::TempDir dir;
  CAD_FontStruct small = Font(1, 3.0, 3.0), large = Font(1, 5.0, 7.0);
  ASSERT_EQ(f->m_fonts.Set(&large, -1), 0);
  ASSERT_EQ(f->SaveSetFile(dir.Win("large.set").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  ASSERT_EQ(f->m_fonts.Modify(&small), 0);
  const LONG p = Text(1);
  const std::vector<LONG> before = Frame(p);
  ASSERT_EQ(f->LoadSetFile(dir.Win("large.set").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  EXPECT_TRUE(Prim(p).Flags & PRIM_SET_SIZE);
  ExpectFreshFrame(p);
  EXPECT_NE(Frame(p), before);
}

TEST_F(PrimIndexTest, StraightLinesAreMeasuredByTheirPoints) {
  // Prims of moves and lines alone are measured from their points; a move
  // that starts no line adds nothing, as in the decoder; any other element
  // (a circle here) is measured whole.
  struct Case {
    const char* name;
    std::function<void()> draw;
    double box[4];
  } cases[] = {
      {"one line", [&] { f->DrawLine(-3, 7, 12, 2); }, {-3, 2, 12, 7}},
      {"a polyline", [&] { f->DrawMove(0, 0), f->DrawLineTo(5, 9), f->DrawLineTo(-4, 3); }, {-4, 0, 5, 9}},
      {"two lines apart", [&] { f->DrawLine(0, 0, 1, 1), f->DrawLine(100, -50, 101, -49); }, {0, -50, 101, 1}},
      {"a move left over", [&] { f->DrawLine(0, 0, 1, 1), f->DrawMove(500, 500); }, {0, 0, 1, 1}},
      {"a line and a circle", [&] { f->DrawLine(0, 0, 1, 1), f->DrawCircle(50, 50, 10); }, {0, 0, 60, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    c.draw();
    double b[4] = {};
    ASSERT_EQ(f->GetPrimRect(f->PrimAt(p), &b[0], &b[1], &b[2], &b[3], 0), 1);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(b[k], c.box[k], 1e-9) << k;
    Boxed(p);
    CAD_PrimRec r = Prim(p);
    EXPECT_EQ(r.MinX, LONG(std::trunc(c.box[0] - 1e-10)));
    EXPECT_EQ(r.MaxY, LONG(std::trunc(c.box[3] + 1e-10)));
    EXPECT_FALSE(r.Flags & PRIM_SET_SIZE);
  }
}

}  // namespace
