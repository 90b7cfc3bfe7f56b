#include <gtest/gtest.h>

#include <cstring>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/database/tests/fixture.h"

namespace {

CLI_PlanStruct Plan(const char* name) {
  CLI_PlanStruct p;
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.Name, name);
  p.Width = 420;
  p.Length = 297;
  return p;
}

CLI_LayerStruct Layer(const char* name, signed char mode = 2) {
  CLI_LayerStruct l;
  std::memset(&l, 0, sizeof l);
  std::strcpy(l.Name, name);
  l.Mode = mode;
  l.Scale = 100;
  return l;
}

// The fixture's project (plan "1F" with layers A, B, C) shown in its window
// through the interface.
class PlanLayer : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
    CLI_CopyPLayer(1);
    ASSERT_EQ(CLI_SetCurPlan(planId_), 0);
  }
};

}  // namespace

TEST_F(PlanLayer, PlanIdsAreOneMoreThanTheLargestAndNeverReused) {
  // The fixture's plan is 1.
  CLI_PlanStruct p = Plan("2F");
  EXPECT_EQ(CLI_InsertPlan(&p, -1), 2);
  p = Plan("3F");
  EXPECT_EQ(CLI_InsertPlan(&p, -1), 3);
  ASSERT_EQ(CLI_DeletePlan(2), 0);
  p = Plan("4F");
  EXPECT_EQ(CLI_InsertPlan(&p, 0), 4);
  // Inserted first, the others keep their ids.
  EXPECT_EQ(CLI_GetPlanId(LONG(0)), 4);
  EXPECT_EQ(CLI_GetPlanId(LONG(1)), 1);
  EXPECT_EQ(CLI_GetPlanId(LONG(2)), 3);
  EXPECT_EQ(CLI_GetPlanId(const_cast<char*>("3F")), 3);
  EXPECT_EQ(CLI_CountPlan(), 3);
  EXPECT_STREQ(CLI_GetCurPlanName(), "1F");
}

TEST_F(PlanLayer, ASharedLayerCountsItsPlansAndGoesWithItsLastEntry) {
  CLI_PlanStruct p = Plan("2F");
  short plan2 = CLI_InsertPlan(&p, -1);
  CLI_LayerStruct b = Layer("B");
  ASSERT_GT(CLI_CommonLayer(plan2, planId_, &b), 0);
  EXPECT_EQ(CLI_CountCommon(planId_, &b), 2);
  EXPECT_EQ(CLI_QueryLayer(plan2, planId_, &b), 1);
  ASSERT_EQ(CLI_InitCountSharedLayer(), 0);
  EXPECT_EQ(CLI_CountSharedLayer(planId_, LONG(1)), 2);
  EXPECT_EQ(CLI_CountSharedLayer(planId_, LONG(0)), 1);
  CLI_TermCountSharedLayer();
  EXPECT_EQ(CLI_CountSharedLayer(LONG(2)), 0);

  // A prim on C (index 2), then B leaves plan 1: the record stays for plan 2.
  ASSERT_EQ(CLI_SetCurLayer(short(2)), 0);
  LONG onC = CLI_InsertPrim();
  ASSERT_EQ(CLI_DeleteLayer(planId_, 1), 0);
  EXPECT_EQ(CLI_CountLayer(short(0)), 3);
  EXPECT_EQ(CLI_CountLayer(planId_), 2);
  // Its last entry goes: the record goes, C moves down to index 1.
  ASSERT_EQ(CLI_DeleteLayer(plan2, 0), 0);
  EXPECT_EQ(CLI_CountLayer(short(0)), 2);
  EXPECT_EQ(CLI_GetLayerIdx(planId_, LONG(1)), 1);
  CAD_PrimRec prim = Prim(onC);
  EXPECT_EQ(prim.Layer, 1);
  CLI_LayerStruct got;
  ASSERT_EQ(CLI_GetLayer(planId_, &got, 1), 0);
  EXPECT_STREQ(got.Name, "C");
}

TEST_F(PlanLayer, ModeFlagTwoRefusesTheTwoArgumentCalls) {
  ASSERT_EQ(CLI_SetTkmdMode(2), 0);
  CLI_LayerStruct d = Layer("D");
  EXPECT_EQ(CLI_InsertLayer(planId_, &d), -1);
  EXPECT_EQ(CLI_DeleteLayer(planId_, 0), -1);
  EXPECT_EQ(CLI_SetLayer(planId_, &d, 0), -1);
  EXPECT_EQ(CLI_CountLayer(planId_), 3);
  LONG id = CLI_InsertLayer(planId_, &d, 1);
  EXPECT_GT(id, 0);
  EXPECT_EQ(CLI_CountLayer(planId_), 4);
  // The window was rebuilt: the new layer is there with its mode.
  EXPECT_EQ(CLI_GetLayerMode(planId_, LONG(3)), 2);
}

TEST_F(PlanLayer, TheLastEntryOfTheOnlyLayerStays) {
  CLI_PlanStruct p = Plan("solo");
  short plan2 = CLI_InsertPlan(&p, -1);
  // Leave the project one layer: delete A and C, which only plan 1 holds.
  ASSERT_EQ(CLI_DeleteLayer(planId_, 2), 0);
  ASSERT_EQ(CLI_DeleteLayer(planId_, 0), 0);
  ASSERT_EQ(CLI_CountLayer(short(0)), 1);
  EXPECT_EQ(CLI_DeleteLayer(planId_, 0), -1);
  EXPECT_EQ(CLI_CountLayer(planId_), 1);
  EXPECT_EQ(CLI_CountLayer(plan2), 0);
}

TEST_F(PlanLayer, ModesByFlagsStayWithinTheFiveModes) {
  struct Case {
    const char* name;
    int disp, search, input;
    int mode;
  } cases[] = {
      {"all three", 1, 1, 1, 1}, {"shown and searched", 1, 1, 0, 2},  {"shown only", 1, 0, 0, 4},
      {"hidden", 0, 0, 0, 5},    {"searched, not shown", 0, 1, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CLI_SetLayerMode(planId_, LONG(1), c.disp, c.search, c.input), 0);
    EXPECT_EQ(CLI_GetPLayerMode(planId_, 1), c.mode);
  }
  EXPECT_EQ(CLI_IsDispLayer(planId_, 9), 1);  // an absent entry counts as shown
  EXPECT_EQ(CLI_IsSearchLayer(planId_, 1), 0);
}

TEST_F(PlanLayer, TheLayerIdListsStopAtTheCallersRoom) {
  LONG out[3] = {-7, -7, -7};
  EXPECT_EQ(CLI_GetDispLayerIds(planId_, 1, out, 2), 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], -7);
  EXPECT_EQ(CLI_GetSearchLayerIds(planId_, 1, out), 3);
}

TEST_F(PlanLayer, DrawingLayerDisplayOrderAndManagementLayer) {
  ASSERT_EQ(CLI_SetDrawLayer(planId_, LONG(2)), 0);
  EXPECT_EQ(CLI_GetDrawLayer(), 2);
  EXPECT_STREQ(CLI_GetDrawLayerName(), "C");
  EXPECT_EQ(CLI_GetPLayerMode(planId_, 0), 2);  // the previous one is demoted
  int kind = 9, n = 9;
  ASSERT_EQ(CLI_SetLayerOrder(LONG(1), 2, 3), 1);
  ASSERT_EQ(CLI_GetLayerOrder(LONG(1), &kind, &n), 1);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(CLI_SetLayerOrder(LONG(1), 5, 3), 0);

  EXPECT_EQ(CLI_GetControlLayerId(), -1);
  LONG id = CLI_InsertControlLayer(planId_);
  ASSERT_GT(id, 0);
  LONG index = CLI_GetControlLayerId();
  EXPECT_EQ(index, CLI_GetLayerIdx(id));
  EXPECT_EQ(CLI_InsertControlLayer(planId_), index);
  EXPECT_EQ(CLI_GetLayerMode(index), 5);
  short control = CLI_InsertControlPlan();
  EXPECT_EQ(CLI_InsertControlPlan(), control);
  EXPECT_EQ(CLI_GetControlPlanId(), control);
}

TEST_F(PlanLayer, NoProjectGivesTheFailureValues) {
  FileWindowList.SetCurFile(0);
  FileWindowList.SetCurWindow(0);
  CLI_PlanStruct p = Plan("x");
  EXPECT_EQ(CLI_InsertPlan(&p, -1), -1);
  EXPECT_EQ(CLI_CountPlan(), -1);
  EXPECT_EQ(CLI_GetCurPlan(), -1);
  EXPECT_EQ(CLI_CountCommon(1, nullptr), 0);
  EXPECT_EQ(CLI_GetLayerMode(short(1), LONG(0)), 0);
  EXPECT_STREQ(CLI_GetCurPlanName(), "");
}

namespace {

// Live prims on a layer index of the current project.
int PrimsOn(int16_t layer) {
  int n = 0;
  for (LONG i = 0; i < CurFile->CountPrim(); ++i) {
    const CAD_PrimRec* p = CurFile->PrimAt(i);
    if (p && !(p->Flags & PRIM_DELETE) && p->Layer == layer) ++n;
  }
  return n;
}

}  // namespace

TEST_F(PlanLayer, ALayersContentsAreCopiedWithinAProjectAndBetweenProjects) {
  ASSERT_EQ(CLI_SetCurLayer(planId_, LONG(0)), 0);
  Line(0, 0, 10, 0);
  Line(0, 5, 10, 5);
  const LONG w1 = windowId_;
  struct Refused {
    const char* name;
    LONG dstPos, srcPos;
  } refused[] = {{"the layer onto itself", 0, 0}, {"a position past the plan", 7, 0}, {"from no layer", 2, 9}};
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CLI_CopyLayer(w1, planId_, c.dstPos, w1, planId_, c.srcPos), 0);
  }
  EXPECT_EQ(CLI_CopyLayer(w1, planId_, -1, w1, planId_, 0), 0);   // -1 in the same plan: itself
  EXPECT_EQ(CLI_CopyLayer(w1, planId_, 2, 9999, planId_, 0), 0);  // no such window
  ASSERT_EQ(CLI_CopyLayer(w1, planId_, 2, w1, planId_, 0), 1);
  ASSERT_EQ(CLI_SetCurProject(w1), 0);
  EXPECT_EQ(PrimsOn(2), 2);
  EXPECT_EQ(PrimsOn(0), 2);

  // A second project with one plan of one layer.
  const LONG file2 = FileWindowList.InsertFile();
  ASSERT_EQ(FileWindowList.SetCurFile(file2), 0);
  CAD_FileData* g = CurFile;
  CAD_PlanRec plan{};
  std::strcpy(plan.Name, "2F");
  const int16_t plan2 = static_cast<int16_t>(g->InsertPlan(&plan, -1));
  CAD_LayerRec l = fixture::Layer("Z", 100.0);
  CAD_PlanLayer e{};
  e.PlanId = plan2;
  e.LayerId = g->InsertLayer(&l);
  e.Mode = 2;
  g->InsertPlanLayer(plan2, &e, -1);
  g->InsertObject(0);
  const LONG w2 = FileWindowList.InsertWindow(file2);
  ASSERT_EQ(FileWindowList.SetCurWindow(w2), 0);
  CurWindow->UpdateLayers(g, 1);
  g->SetUndo();

  // Into a new layer of the other project's plan.
  ASSERT_EQ(CLI_CopyLayer(w2, plan2, -1, w1, planId_, 0), 1);
  EXPECT_EQ(CurFile, f);  // the source is left current
  ASSERT_EQ(CLI_SetCurProject(w2), 0);
  EXPECT_EQ(CLI_CountLayer(plan2), 2);
  EXPECT_EQ(PrimsOn(int16_t(CLI_GetLayerIdx(plan2, LONG(1)))), 2);
  EXPECT_EQ(PrimsOn(int16_t(CLI_GetLayerIdx(plan2, LONG(0)))), 0);
  FileWindowList.DeleteWindow(w2);
  FileWindowList.DeleteFile(file2);
  ASSERT_EQ(CLI_SetCurProject(w1), 0);
}

namespace {

// A project like the fixture's (plan "1F", layers A, B, C) with two windows
// onto it; the ids of both windows.
struct TwoWindows {
  LONG file = 0, windows[2] = {0, 0};
  short plan = 0;
  explicit TwoWindows() {
    file = FileWindowList.InsertFile();
    FileWindowList.SetCurFile(file);
    CAD_FileData* f = CurFile;
    CAD_ProjectInfo info;
    f->GetInfo(&info);
    info.Scale = 100.0, info.Width = 420.0, info.Length = 297.0;
    f->SetInfo(&info);
    CAD_PlanRec p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.Name, "1F");
    plan = static_cast<short>(f->InsertPlan(&p, -1));
    CAD_LayerRec a = fixture::Layer("A", 100.0), b = fixture::Layer("B", 50.0, 10.0, 20.0),
                 c = fixture::Layer("C", 100.0);
    fixture::ShowLayers(f, plan, {&a, &b, &c});
    f->InsertObject(0);
    for (LONG& w : windows) {
      w = FileWindowList.InsertWindow(file);
      FileWindowList.SetCurWindow(w);
      CurWindow->UpdateLayers(f, 1);
      CurWindow->UpdatePlanLayers(1);
      CurWindow->SetCurPlan(plan);
    }
  }
  ~TwoWindows() {
    for (LONG w : windows) FileWindowList.DeleteWindow(w);
    FileWindowList.DeleteFile(file);
  }
  CAD_WindowData* Window(int k) {
    FileWindowList.SetCurWindow(windows[k]);
    return CurWindow;
  }
};

// What a window shows of the layers, byte for byte.
std::string LayerState(CAD_WindowData* w) {
  std::string s;
  auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  for (LONG i = 0; i < w->m_layers.Count(); ++i) add(w->m_layers.Ptr(i), sizeof(CAD_LayerRec));
  for (LONG i = 0; i < w->m_planLayers.Count(); ++i) add(w->m_planLayers.Ptr(i), sizeof(CAD_PlanLayer));
  const LONG fields[] = {w->m_curPlan, w->m_drawLayerIdx, w->m_workLayerIdx, w->GetHiddenMode()};
  add(fields, sizeof fields);
  add(&w->m_drawLayer, sizeof w->m_drawLayer);
  add(&w->m_workLayer, sizeof w->m_workLayer);
  return s;
}

}  // namespace

// Layers added one by one reach every window of their project as a rebuild
// of its lists after each would leave them, whether the window takes the new
// layer alone or, after a change on either side, is rebuilt whole.
TEST_F(PlanLayer, NewLayersReachEachWindowAsARebuildLeavesIt) {
  TwoWindows fast, whole;
  // The same steps on both projects; `whole` rebuilds its windows after
  // each new layer the way the interface always did.
  auto rebuild = [](TwoWindows& t) {
    CAD_FileData* f = CurFile;
    for (int k = 0; k < 2; ++k) {
      CAD_WindowData* w = t.Window(k);
      w->UpdateLayers(f, 0);
      w->UpdatePlanLayers(0);
      if (w->SetCurPlan(w->GetCurPlan()) != 0) w->SetCurPlan(CLI_GetPlanId(LONG(0)));
    }
  };
  auto add = [&](TwoWindows& t, bool byRebuild, short plan, const char* name, signed char mode, double ox) {
    CLI_SetCurProject(t.windows[0]);
    CLI_LayerStruct l = Layer(name, mode);
    l.OriginX = ox;
    ASSERT_GE(CLI_InsertLayer(plan, &l, byRebuild ? 0 : 1), 0) << name;
    if (byRebuild) rebuild(t);
  };
  // Each step: a change made before the layer (on either side), then the layer.
  struct Step {
    const char* name;
    signed char mode;
    double ox;
    bool secondPlan;
    void (*before)(TwoWindows&);
  };
  const Step steps[] = {
      {"N1", 2, 0, false, nullptr},
      {"N2", 1, 0, false, nullptr},  // a second drawing layer after the first
      {"N3", 5, 7.5, false, nullptr},
      {"N4", 2, 0, false, [](TwoWindows& t) { t.Window(1)->SetPLayerMode(t.plan, 0, CAD_LAYER_DISPLAY); }},
      {"N5", 4, 0, false,
       [](TwoWindows&) {
         CAD_ProjectInfo info;
         CurFile->GetInfo(&info);
         info.Width = 594.0;
         CurFile->SetInfo(&info);
       }},
      {"N6", 3, 0, false,
       [](TwoWindows&) {  // a layer renamed in the project alone
         CAD_LayerRec r;
         CurFile->GetLayerAt(&r, 1);
         std::strcpy(r.Name, "B2");
         CurFile->SetLayerAt(&r, 1);
       }},
      {"O1", 2, 0, true, nullptr},  // on a plan neither window shows
      {"N7", 2, 0, false, nullptr},
  };
  short second[2] = {0, 0};
  for (TwoWindows* t : {&fast, &whole}) {
    CLI_SetCurProject(t->windows[0]);
    CLI_PlanStruct p = Plan("2F");
    second[t == &whole] = CLI_InsertPlan(&p, -1);
  }
  int alone = 0;
  for (const Step& s : steps) {
    for (TwoWindows* t : {&fast, &whole}) {
      CLI_SetCurProject(t->windows[0]);
      if (s.before) s.before(*t);
      add(*t, t == &whole, s.secondPlan ? second[t == &whole] : t->plan, s.name, s.mode, s.ox);
      if (t == &fast && !s.before) alone += fast.Window(0)->m_layerStep.file != nullptr;
    }
    for (int k = 0; k < 2; ++k) {
      CLI_SetCurProject(fast.windows[0]);
      const std::string got = LayerState(fast.Window(k));
      CLI_SetCurProject(whole.windows[0]);
      EXPECT_EQ(got, LayerState(whole.Window(k))) << s.name << ", window " << k;
    }
  }
  // The steps without a change before them took the new layer alone.
  EXPECT_GE(alone, 4);
  CLI_SetCurProject(windowId_);
}

// Layers made one by one as a drawing's reader makes those its tables lack:
// each time the plan made current, the layer inserted, made the current and
// the input layer (the one before it back to display mode) and the window's
// drawing layer, with other changes on either side between. Every window of
// the project ends each step as one rebuilt after the insertion leaves it,
// and the reader's own changes of modes keep the windows in step with the
// project, so that the next layer reaches them alone.
TEST_F(PlanLayer, LayersMadeOnDemandReachEachWindowAsARebuildLeavesIt) {
  TwoWindows fast, whole;
  auto rebuild = [](TwoWindows& t) {
    CAD_FileData* f = CurFile;
    for (int k = 0; k < 2; ++k) {
      CAD_WindowData* w = t.Window(k);
      w->UpdateLayers(f, 0);
      w->UpdatePlanLayers(0);
      if (w->SetCurPlan(w->GetCurPlan()) != 0) w->SetCurPlan(CLI_GetPlanId(LONG(0)));
    }
    CLI_SetCurProject(t.windows[0]);
  };
  LONG input[2] = {-1, -1};  // the reader's input layer on each side
  bool inStep = false;       // the last insertion found every window in step
  // The reader's calls for one layer; `whole` keeps its windows out of
  // step and rebuilds them after the insertion, as the interface always did.
  auto onDemand = [&](TwoWindows& t, const char* name) {
    const bool byRebuild = &t == &whole;
    CLI_SetCurProject(t.windows[0]);
    ASSERT_EQ(CLI_SetCurPlan(t.plan), 0);
    if (!byRebuild) {
      bool all = true;
      for (int k = 0; k < 2; ++k) all = all && t.Window(k)->InStep(CurFile, CurFile->LayerRevision());
      CLI_SetCurProject(t.windows[0]);
      inStep = all;
    }
    CLI_LayerStruct l = Layer(name);
    l.Scale = 0;  // the project's
    const LONG id = CLI_InsertLayer(t.plan, &l, byRebuild ? 0 : 1);
    ASSERT_GE(id, 0) << name;
    if (byRebuild) rebuild(t);
    const LONG index = CLI_GetLayerIdx(id);
    ASSERT_EQ(CLI_SetCurLayer(short(index)), 0);
    LONG& in = input[byRebuild];
    if (in >= 0 && CLI_GetLayerMode(t.plan, in) == 1) CLI_SetLayerMode(t.plan, in, char(2));
    in = CLI_CountLayer(t.plan) - 1;
    CLI_SetLayerMode(t.plan, in, char(1));
    CLI_InsertObject(0);
    ASSERT_EQ(CLI_SetDrawLayer(index), 0);
  };
  struct Step {
    const char* name;
    const char* change;  // what happens before the layer, null nothing
    void (*before)(TwoWindows&);
  };
  const Step steps[] = {
      {"D1", nullptr, nullptr},
      {"D2", nullptr, nullptr},
      {"D3", nullptr, nullptr},
      {"D4", "the plan made current, then an entity's earlier layer the drawing layer",
       [](TwoWindows& t) {
         CLI_SetCurPlan(t.plan);
         CLI_SetDrawLayer(LONG(4));  // D2's
       }},
      {"D5", nullptr, nullptr},
      {"D6", "the work layer another", [](TwoWindows&) { CLI_SetCurLayer(CLI_GetPlanId(LONG(0)), LONG(1)); }},
      {"D6b", "the work layer another, in the other window", [](TwoWindows& t) { t.Window(1)->SetWorkLayer(1); }},
      {"D6c", nullptr, nullptr},
      {"D7", "a layer shown only, in the other window",
       [](TwoWindows& t) { t.Window(1)->SetPLayerMode(t.plan, 1, CAD_LAYER_DISPLAY); }},
      {"D8", "the plan made current, then a layer hidden",
       [](TwoWindows& t) {
         CLI_SetCurPlan(t.plan);
         CLI_SetLayerMode(t.plan, LONG(2), char(CAD_LAYER_HIDDEN));
       }},
      {"D9", nullptr, nullptr},
      {"D10", "layers demoted to display mode",
       [](TwoWindows& t) { t.Window(0)->m_demotedMode = CAD_LAYER_DISPLAY; }},
      {"D11", nullptr, nullptr},
      {"D12", "an entry placed elsewhere",
       [](TwoWindows& t) {
         CAD_PlanLayer e;
         ASSERT_EQ(t.Window(0)->GetPlanLayer(t.plan, &e, 0), 0);
         e.OriginX = 12.5;
         t.Window(0)->SetPlanLayer(t.plan, &e, 0);
       }},
      {"D13", nullptr, nullptr},
      {"D14", "the other plan shown, then this one again",
       [](TwoWindows&) {
         CLI_PlanStruct p = Plan("2F");
         const short other = CLI_InsertPlan(&p, -1);
         CLI_LayerStruct l = Layer("O1");
         CLI_InsertLayer(other, &l, 1);
         CLI_SetCurPlan(other);
       }},
      {"D15", nullptr, nullptr},
      {"D16", "the project's sheet",
       [](TwoWindows&) {
         CAD_ProjectInfo info;
         CurFile->GetInfo(&info);
         info.Width = 594.0;
         CurFile->SetInfo(&info);
       }},
      {"D17", nullptr, nullptr},
      {"D18", nullptr, nullptr},
  };
  bool first = true;
  for (const Step& s : steps) {
    for (TwoWindows* t : {&fast, &whole}) {
      if (t == &whole)
        for (int k = 0; k < 2; ++k) t->Window(k)->LeaveStep();
      CLI_SetCurProject(t->windows[0]);
      if (s.before) s.before(*t);
      onDemand(*t, s.name);
      if (HasFatalFailure()) return;
    }
    for (int k = 0; k < 2; ++k) {
      CLI_SetCurProject(fast.windows[0]);
      const std::string got = LayerState(fast.Window(k));
      CLI_SetCurProject(whole.windows[0]);
      EXPECT_EQ(got, LayerState(whole.Window(k))) << s.name << " after " << (s.change ? s.change : "nothing")
                                                  << ", window " << k;
    }
    // With nothing between, the reader's own changes kept every window in
    // step (the first layer met lists no refresh had left).
    if (!s.before && !first) {
      EXPECT_TRUE(inStep) << s.name;
    }
    first = false;
  }
  CLI_SetCurProject(windowId_);
}
