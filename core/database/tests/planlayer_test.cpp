// Plans, plan-layer entries and layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "core/database/tests/fixture.h"

using fixture::Project;

namespace {

class PlansAndLayers : public Project {
 protected:
  CAD_PlanRec Plan(const char* name) {
    CAD_PlanRec p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.Name, name);
    p.PaperNo = 3;
    p.Orientation = 2;
    p.Width = 420.0;
    p.Length = 297.0;
    return p;
  }
  std::string Id() const { return std::to_string(f->GetFileId()); }
};

}  // namespace

TEST(PlanIds, ThreePlansThenTheLastDeletedAndAnotherInserted) {
  CAD_FileData f;
  f.Init();
  CAD_PlanRec p{};
  EXPECT_EQ(f.InsertPlan(&p, -1), 1);
  EXPECT_EQ(f.InsertPlan(&p, -1), 2);
  EXPECT_EQ(f.InsertPlan(&p, 0), 3);  // before the first
  CAD_PlanRec out;
  f.GetPlan(&out, 0);
  EXPECT_EQ(out.Id, 3);
  EXPECT_EQ(f.DeletePlan(3), 0);
  EXPECT_EQ(f.InsertPlan(&p, 99), 3);
  EXPECT_EQ(f.DeletePlan(7), -1);
  EXPECT_EQ(f.GetPlan(&out, 3), -1);
}

TEST_F(PlansAndLayers, PlanLinesAndTheEditFlag) {
  fixture::LogCapture log;
  CAD_PlanRec p = Plan("2F");
  LONG id = f->InsertPlan(&p, -1);
  ASSERT_EQ(id, 2);
  f->SetEditFlag(0);
  CAD_PlanRec q = Plan("3F");
  q.Id = 77;
  EXPECT_EQ(f->SetPlan(&q, 1), 0);
  CAD_PlanRec out;
  f->GetPlan(&out, 1);
  EXPECT_EQ(out.Id, 2);  // the id is kept
  EXPECT_STREQ(out.Name, "3F");
  // A renamed plan is a change a save must not miss.
  EXPECT_EQ(f->GetEditFlag(), 1);
  EXPECT_EQ(f->SetPlan(&q, 5), -1);
  std::vector<std::string> want = {"Insert Plan:PRJID=" + Id() + ", Idx=-1, ID=2",
                                   "\t図面名=2F, 用紙番号=3, 方向=2, 幅=420.000000, 長さ=297.000000",
                                   "Modify Plan:PRJID=" + Id() + ", Idx=1",
                                   "\t図面名=3F, 用紙番号=3, 方向e=2, 幅=420.000000, 長さ=297.000000",
                                   "Modify Plan:PRJID=" + Id() + ", Idx=5",
                                   "\t図面名=3F, 用紙番号=3, 方向e=2, 幅=420.000000, 長さ=297.000000"};
  EXPECT_EQ(log.Take(), want);
}

TEST_F(PlansAndLayers, InsertLayerTakesTheDrawingsSizesAndLogs) {
  fixture::LogCapture log;
  CAD_LayerRec l = fixture::Layer("壁", 0.0, 1.5, -2.0);
  LONG id = f->InsertLayer(&l);
  ASSERT_EQ(id, 4);
  CAD_LayerRec out;
  LONG pos = f->GetLayer(&out, id);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(out.Scale, 100.0);
  EXPECT_EQ(out.Width, 420.0);
  EXPECT_EQ(out.Length, 297.0);
  EXPECT_EQ(out.DisplayRatio, 1.0);
  std::vector<std::string> want = {"Insert Layer:PRJID=" + Id() + ", ID=4",
                                   "\tﾚｲﾔ名=壁, ﾓｰﾄﾞ=2, 用紙番号=0, 方向=0, 幅=0.000000, 長さ=0.000000",
                                   "\tＸ原点=1.500000, Ｙ原点=-2.000000, 縮尺=0.000000"};
  EXPECT_EQ(log.Take(), want);
  EXPECT_EQ(f->GetLayer(nullptr, 99), -1);
  EXPECT_EQ(f->CountPlanLayer(0), 4);
  EXPECT_EQ(f->CountPlanLayer(planId_), 3);
}

TEST_F(PlansAndLayers, PlanLayerEntriesInsertBeforeTheNthOfThePlan) {
  CAD_PlanRec p = Plan("2F");
  int16_t second = static_cast<int16_t>(f->InsertPlan(&p, -1));
  CAD_PlanLayer e{};
  e.PlanId = second;
  e.LayerId = 1;
  EXPECT_EQ(f->InsertPlanLayer(second, &e, -1), 3);
  e.LayerId = 3;
  EXPECT_EQ(f->InsertPlanLayer(second, &e, 0), 3);  // before its first entry
  e.LayerId = 2;
  EXPECT_EQ(f->InsertPlanLayer(second, &e, 9), 5);  // past its entries: at the end
  CAD_PlanLayer out;
  std::vector<LONG> ids;
  for (LONG n = 0; f->GetPlanLayer(second, &out, n) == 0; ++n) ids.push_back(out.LayerId);
  EXPECT_EQ(ids, (std::vector<LONG>{3, 1, 2}));
  EXPECT_EQ(f->DeletePlanLayer(second, 7), -1);
}

TEST_F(PlansAndLayers, TheLastEntryOfALayerDeletesIt) {
  LONG onB = -1;
  f->SetCurLayerIdx(1);
  onB = Line(0, 0, 1, 1);
  CAD_PlanRec p = Plan("2F");
  int16_t second = static_cast<int16_t>(f->InsertPlan(&p, -1));
  CAD_PlanLayer e{};
  e.PlanId = second;
  e.LayerId = 2;  // layer B also in the second plan
  f->InsertPlanLayer(second, &e, -1);
  ASSERT_EQ(f->DeletePlanLayer(second, 0), 0);
  EXPECT_EQ(f->CountLayer(), 3);  // still in the first plan
  EXPECT_FALSE(Prim(onB).Flags & PRIM_DELETE);
  ASSERT_EQ(f->DeletePlanLayer(planId_, 1), 0);
  EXPECT_EQ(f->CountLayer(), 2);
  EXPECT_TRUE(Prim(onB).Flags & PRIM_DELETE);
  EXPECT_EQ(f->GetLayer(nullptr, 3), 1);  // the index was rebuilt
}

TEST_F(PlansAndLayers, DeleteLayerMovesThePrimsAbove) {
  LONG on[3];
  for (int i = 0; i < 3; ++i) {
    f->SetCurLayerIdx(i);
    on[i] = Line(0, 0, i + 1, 0);
  }
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  f->SetCurLayerIdx(0);
  f->InsertPrim();
  LONG kept = f->InsertObject(0);  // an object without prims is left alone
  f->SetCurObject(-1);
  f->SetCurLayerIdx(2);
  fixture::LogCapture log;
  ASSERT_EQ(f->DeleteLayer(1), 0);
  EXPECT_EQ(log.Take(), std::vector<std::string>{"Deletet Layer:PRID=" + Id() + ", ID=1, Idx=0"});
  EXPECT_TRUE(Prim(on[0]).Flags & PRIM_DELETE);
  EXPECT_EQ(Prim(on[1]).Layer, 0);
  EXPECT_EQ(Prim(on[2]).Layer, 1);
  EXPECT_TRUE(Object(o).Flags & OBJECT_DELETE);
  EXPECT_FALSE(Object(kept).Flags & OBJECT_DELETE);
  EXPECT_EQ(f->GetCurLayerIdx(), 1);  // still layer C
  EXPECT_EQ(f->DeleteLayer(99), -1);
}

TEST_F(PlansAndLayers, ASingleLayerIsNeverDeleted) {
  CAD_FileData g;
  g.Init();
  CAD_LayerRec l = fixture::Layer("A", 1.0);
  LONG id = g.InsertLayer(&l);
  fixture::LogCapture log;
  EXPECT_EQ(g.DeleteLayer(id), -1);
  EXPECT_EQ(g.CountLayer(), 1);
  EXPECT_EQ(log.Take(), std::vector<std::string>{"Deletet Layer:PRID=0, ID=1, Idx=0"});
}

TEST_F(PlansAndLayers, NoUndoOrRedoRevivesAPrimOnAMovedLayer) {
  // A prim on layer B deleted in one step, a prim on C created in another,
  // then B is deleted: neither step may be undone or redone any more, as
  // layer positions have moved under them.
  f->SetCurLayerIdx(1);
  LONG onB = Line(0, 0, 1, 1);
  f->SetUndo();
  f->DeletePrim(onB);
  f->SetUndo();
  f->SetCurLayerIdx(2);
  LONG onC = Line(0, 0, 2, 2);
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);  // onC's creation is undone: redo could bring it back
  ASSERT_TRUE(Prim(onC).Flags & PRIM_DELETE);
  ASSERT_EQ(f->DeleteLayer(2), 0);
  f->SetUndo();
  EXPECT_EQ(f->Redo(), -1);
  EXPECT_EQ(f->Undo(), -1);
  EXPECT_TRUE(Prim(onB).Flags & PRIM_DELETE);
  EXPECT_TRUE(Prim(onC).Flags & PRIM_DELETE);
  // Later work is undone as usual.
  f->SetCurLayerIdx(0);
  LONG next = Line(0, 0, 3, 3);
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Prim(next).Flags & PRIM_DELETE);
}

TEST_F(PlansAndLayers, LayerModesAndPositions) {
  EXPECT_EQ(f->SetLayerMode(2, 1), 0);
  EXPECT_EQ(f->GetCurLayerIdx(), 2);
  EXPECT_EQ(f->GetLayerMode(2), 1);
  EXPECT_EQ(f->GetLayerMode(3), -1);
  EXPECT_EQ(f->SetCurLayerIdx(3), -1);
  CAD_LayerRec l;
  ASSERT_EQ(f->GetLayerAt(&l, 0), 0);
  l.Scale = 0.0;
  l.Id = 55;
  ASSERT_EQ(f->SetLayerAt(&l, 0), 0);
  f->GetLayerAt(&l, 0);
  EXPECT_EQ(l.Id, 1);
  EXPECT_EQ(l.Scale, 100.0);
  EXPECT_EQ(f->SetLayerAt(&l, 9), -1);
}

TEST(WindowDrawLayer, TheFirstDrawingLayerIsFoundAndDemotedAcrossBlocks) {
  // More layers than one block of the window's table holds, so that the
  // search runs past a block's end; each row puts the drawing mode on some
  // layers, and the first of them is the one found and the one demoted.
  constexpr LONG kLayers = 10003;
  struct Row {
    std::vector<LONG> drawing;
    LONG found, next;
  };
  const std::vector<Row> rows = {
      {{}, -1, 5},
      {{9999}, 9999, 10001},
      {{10000}, 10000, 2},
      {{10002}, 10002, 10002},
      {{7, 10001}, 7, 10000},
  };
  for (const Row& r : rows) {
    CAD_WindowData w;
    w.Init();
    for (LONG i = 0; i < kLayers; ++i) {
      CAD_LayerRec l{};
      l.Id = static_cast<int16_t>(i % 30000 + 1);
      l.Mode = CAD_LAYER_EDIT;
      std::memcpy(w.m_layers.Add(), &l, sizeof l);
    }
    for (LONG d : r.drawing) {
      CAD_LayerRec l;
      ASSERT_EQ(w.GetLayer(&l, d), 0);
      l.Mode = CAD_LAYER_DRAW;
      ASSERT_EQ(w.SetLayer(&l, d), 0);
    }
    SCOPED_TRACE(r.found);
    EXPECT_EQ(w.FindDrawLayer(), r.found);
    // No drawing layer: the first of the next modes stands in.
    EXPECT_EQ(w.GetDrawLayer(), r.found >= 0 ? r.found : 0);
    ASSERT_EQ(w.SetDrawLayer(r.next), 0);
    EXPECT_EQ(w.GetLayerMode(r.next), CAD_LAYER_DRAW);
    if (r.found >= 0 && r.found != r.next) {
      EXPECT_EQ(w.GetLayerMode(r.found), CAD_LAYER_EDIT);
    }
    // Only the first was demoted: a second drawing layer stays one.
    for (size_t k = 1; k < r.drawing.size(); ++k) EXPECT_EQ(w.GetLayerMode(r.drawing[k]), CAD_LAYER_DRAW);
    EXPECT_EQ(w.FindDrawLayer(), r.drawing.size() > 1 ? std::min(r.next, r.drawing[1]) : r.next);
    EXPECT_EQ(w.GetDrawLayerIdx(), w.FindDrawLayer());
    EXPECT_EQ(w.SetDrawLayer(kLayers), -1);
  }
}

// The n-th entry of a plan is found without a walk of the whole list: a
// caller that walked the 20,000 entries of a plan by number, changing each,
// took a walk for every one.
TEST_F(PlansAndLayers, TheEntriesOfAPlanAreFoundByNumberAsAWalkFindsThem) {
  CAD_PlanRec p = Plan("big");
  const int16_t big = static_cast<int16_t>(f->InsertPlan(&p, -1));
  const int16_t other = static_cast<int16_t>(f->InsertPlan(&p, -1));
  auto entry = [](LONG plan, LONG layer) {
    CAD_PlanLayer e;
    std::memset(&e, 0, sizeof e);
    e.PlanId = plan;
    e.LayerId = layer;
    e.Mode = CAD_LAYER_EDIT;
    return e;
  };
  // What a walk of the list gives: each plan's entries' layer ids in order.
  auto same = [&](const char* step) {
    std::map<LONG, std::vector<LONG>> walked;
    for (LONG i = 0; i < f->CountPlanLayerAll(); ++i) {
      CAD_PlanLayer e;
      if (f->GetPlanLayerAt(&e, i) == 0) walked[e.PlanId].push_back(e.LayerId);
    }
    for (int16_t plan : {planId_, big, other, int16_t(99)}) {
      const std::vector<LONG>& ids = walked[plan];
      EXPECT_EQ(f->CountPlanLayer(plan), LONG(ids.size())) << step;
      for (LONG n = -1; n <= LONG(ids.size()); ++n) {
        CAD_PlanLayer e{};
        const LONG got = f->GetPlanLayer(plan, &e, n) == 0 ? e.LayerId : -1;
        const LONG want = n >= 0 && n < LONG(ids.size()) ? ids[size_t(n)] : -1;
        if (got != want) {
          ADD_FAILURE() << step << ": plan " << plan << " entry " << n << ": " << got << " != " << want;
          return;
        }
      }
    }
  };
  const int kEntries = 20000;
  for (int i = 0; i < kEntries; ++i) {
    CAD_PlanLayer e = entry(i % 7 ? big : other, 100 + i);
    f->InsertPlanLayer(static_cast<int16_t>(e.PlanId), &e, -1);
  }
  const LONG inBig = f->CountPlanLayer(big);
  ASSERT_EQ(inBig, kEntries - (kEntries + 6) / 7);
  const auto start = std::chrono::steady_clock::now();
  for (LONG n = 0; n < inBig; ++n) {
    CAD_PlanLayer e{};
    ASSERT_EQ(f->GetPlanLayer(big, &e, n), 0);
    e.Mode = CAD_LAYER_HIDDEN;
    ASSERT_EQ(f->SetPlanLayer(big, &e, n), 0);
    ASSERT_EQ(f->CountPlanLayer(big), inBig);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Under the sanitizers: 50 s with a walk for each entry.
  std::printf("20,000 entries of a plan got and changed by number in %.3f s\n", seconds);
  EXPECT_LT(seconds, 2.0);
  same("20,000 entries of two plans, each entry changed");

  CAD_PlanLayer e = entry(big, 7);
  f->InsertPlanLayer(big, &e, 3);
  same("an entry put before the plan's fourth");
  f->DeletePlanLayer(big, 10);
  same("the plan's eleventh deleted");
  e = entry(other, 8);
  f->SetPlanLayer(big, &e, 5);
  same("the plan's sixth moved to another plan in place");
  f->DeletePlan(other);
  same("the other plan deleted with its entries");
}

// The same of a window's copy of the entries (its own list).
TEST(WindowPlanLayers, TheEntriesOfAPlanAreFoundByNumberAsAWalkFindsThem) {
  CAD_WindowData w;
  w.Init();
  const int kEntries = 20000;
  for (int i = 0; i < kEntries; ++i) {
    CAD_PlanLayer e;
    std::memset(&e, 0, sizeof e);
    e.PlanId = i % 7 ? 2 : 3;
    e.LayerId = 100 + i;
    e.Mode = CAD_LAYER_EDIT;
    std::memcpy(w.m_planLayers.Add(), &e, sizeof e);
  }
  auto same = [&](const char* step) {
    std::map<LONG, std::vector<LONG>> walked;
    for (LONG i = 0; i < w.CountPlanLayerAll(); ++i) {
      CAD_PlanLayer e;
      if (w.GetPlanLayerAt(&e, i) == 0) walked[e.PlanId].push_back(e.LayerId);
    }
    for (int16_t plan : {2, 3, 4}) {
      const std::vector<LONG>& ids = walked[plan];
      EXPECT_EQ(w.CountPlanLayer(plan), LONG(ids.size())) << step;
      for (LONG n = -1; n <= LONG(ids.size()); ++n) {
        CAD_PlanLayer e{};
        const LONG got = w.GetPlanLayer(plan, &e, n) == 0 ? e.LayerId : -1;
        const LONG want = n >= 0 && n < LONG(ids.size()) ? ids[size_t(n)] : -1;
        if (got != want) {
          ADD_FAILURE() << step << ": plan " << plan << " entry " << n << ": " << got << " != " << want;
          return;
        }
      }
    }
  };
  const LONG inTwo = w.CountPlanLayer(2);
  const auto start = std::chrono::steady_clock::now();
  for (LONG n = 0; n < inTwo; ++n) {
    CAD_PlanLayer e{};
    ASSERT_EQ(w.GetPlanLayer(2, &e, n), 0);
    e.Mode = CAD_LAYER_HIDDEN;
    ASSERT_EQ(w.SetPlanLayer(2, &e, n), 0);
    ASSERT_EQ(w.GetPLayerMode(2, n), CAD_LAYER_HIDDEN);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("a window's 20,000 entries got and changed by number in %.3f s\n", seconds);
  EXPECT_LT(seconds, 2.0);
  same("each entry changed");
  CAD_PlanLayer e{};
  ASSERT_EQ(w.GetPlanLayer(2, &e, 4), 0);
  e.PlanId = 3;
  ASSERT_EQ(w.SetPlanLayer(2, &e, 4), 0);
  same("the fifth moved to another plan in place");
  ASSERT_EQ(w.SaveLayerState(), 0);
  w.m_planLayers.Count(10);
  ASSERT_EQ(w.RestoreLayerState(), 0);
  same("a saved state restored");
  w.Release();
}
