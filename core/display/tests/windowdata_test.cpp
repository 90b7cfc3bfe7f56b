// The drawing-window record: defaults and settings, plans and layers of the
// window, its saved layer state, the view transform, zoom, scroll and
// stored views.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The shared project: scale 100 on A3 (420 x 297 mm), layers A (1:100),
// B (1:50, origin 10, 20) and C (1:100) in one plan; the window shows the
// plan with A as drawing and work layer.
class Window : public fixture::Project {
 protected:
  // Order matters: SetCurPlan works from the window's own plan entries, which UpdatePlanLayers(1)
  // first takes from the project. Without them the plan would answer -1 and hide the layers. A
  // failed ASSERT here also keeps the test body from running.
  void SetUp() override {
    fixture::Project::SetUp();
    ASSERT_EQ(w->UpdatePlanLayers(1), 0);
    ASSERT_EQ(w->SetCurPlan(planId_), 0);
  }
  // A client area that fits the sheet at 2 pixels per millimetre.
  void Size() { w->SetDrawSize(860, 614); }
  // A prim on a layer with a stored box.
  LONG Boxed(int16_t layer, LONG x1, LONG y1, LONG x2, LONG y2) {
    // The box is written straight into the record, so a test can choose it without a shape behind
    // it. The coordinates are world units at the scale of the prim's own layer, not of the drawing
    // layer.
    LONG p = f->InsertPrim();
    CAD_PrimRec* r = reinterpret_cast<CAD_PrimRec*>(f->m_prims.Ptr(p));
    r->Layer = layer;
    r->MinX = x1;
    r->MinY = y1;
    r->MaxX = x2;
    r->MaxY = y2;
    return p;
  }
};

// ---------------------------------------------------------------------------
// Defaults and settings

TEST(WindowRecord, InitTakesTheSettingsAndTheDefaults) {
  // The settings and the colour table are global, so they are put back at the end. An ASSERT added
  // in between would return early and leave these values to the tests that follow.
  const CAD_CustmData keep = CustmData;
  SystemColorTable.Init();
  // The channels differ by |10 - 250| = 240, |250 - 240| = 10 and |30 - 10| = 20. Red falls while
  // green and blue rise, so a signed difference would be negative in some channel whichever colour
  // is taken from the other.
  CAD_ColorStruct back = fixture::Color("back", 8, 250, 240, 10);
  CAD_ColorStruct draw = fixture::Color("draw", 1, 10, 250, 30);
  CAD_ColorStruct grid = fixture::Color("grid", 7, 1, 2, 3);
  for (CAD_ColorStruct* c : {&back, &draw, &grid}) SystemColorTable.Set(c, -1);
  CustmData.SetBackColor(8);
  CustmData.SetDrawColor(1);
  CustmData.SetGridColor(7);
  CustmData.SetZoomRate(20.0);
  CustmData.SetScrollRate(10.0);
  CustmData.SetZoomMax(64.0);
  CustmData.SetZoomMin(8.0);
  CustmData.SetPointP(1);
  CustmData.SetPointT(0);
  CustmData.SetPointS(1.5);
  CustmData.SetTextAngle(1);
  CustmData.SetArcDivide(0, 48);
  CustmData.SetCursorType(2);

  CAD_WindowData w;
  w.Init();
  // The settings hold percentages and the window holds fractions: 20.0 / 100 = 0.2 and 10.0 / 100
  // = 0.1.
  EXPECT_DOUBLE_EQ(w.m_zoomStep, 0.2);
  EXPECT_DOUBLE_EQ(w.m_scrollStep, 0.1);
  EXPECT_DOUBLE_EQ(w.m_zoomMax, 64.0);
  EXPECT_DOUBLE_EQ(w.m_zoomMin, 8.0);
  // |draw - back| per channel, red in the low byte.
  EXPECT_EQ(w.m_drawXorColor, COLORREF(240 | 10 << 8 | 20 << 16));
  EXPECT_EQ(w.m_gridLineColor, COLORREF(1 | 2 << 8 | 3 << 16));
  EXPECT_EQ(w.GetBackColor(), 8);
  EXPECT_EQ(w.m_markerColorId, 7);
  EXPECT_EQ(w.m_pointMarkMode, 1);
  EXPECT_EQ(w.GetPointType(), 2);  // PointT off
  EXPECT_DOUBLE_EQ(w.GetPointSize(), 1.5);
  EXPECT_EQ(w.GetPrintTextAngle(), 0);   // TextAngle on
  EXPECT_EQ(w.GetPrintCircleMode(), 1);  // ArcDivide off
  EXPECT_EQ(w.GetCircleDivide(), 48);
  EXPECT_EQ(w.m_cursorType, 2);
  // Fixed defaults.
  EXPECT_EQ(w.m_demotedMode, 2);
  EXPECT_DOUBLE_EQ(w.m_windowZoomFactor, 5.0);
  EXPECT_DOUBLE_EQ(w.m_fitMargin, 0.1);
  EXPECT_EQ(w.GetPickPixels(), 12);
  EXPECT_EQ(w.m_paperFrameColor, COLORREF(0x808080));
  EXPECT_EQ(w.m_penColor.Id, -1);
  EXPECT_EQ(w.m_lineStyle.Id, -1);
  EXPECT_EQ(w.m_font.Id, -1);
  EXPECT_EQ(w.m_pattern.Id, -1);
  EXPECT_DOUBLE_EQ(w.GetZoomRate(), 1.0);
  for (const CAD_ViewState& v : w.m_storedViews) EXPECT_DOUBLE_EQ(v.zoom, 1.0);
  EXPECT_DOUBLE_EQ(w.m_gridPitchX, 900.0);
  EXPECT_EQ(w.m_wysiwygMode, DisplaySwitches.m_wysiwygMode);
  EXPECT_EQ(w.m_visibility.Size(), kVisibilityBytes);
  // The bits pointer is a shortcut into the buffer of m_visibility, so the two must stay equal;
  // Release sets it to null.
  EXPECT_EQ(w.m_visibilityBits, w.m_visibility.Ptr());
  EXPECT_EQ(w.GetWorkLayerMode(), 255);  // no work layer: 255, not -1
  EXPECT_EQ(w.m_paperFrameShown, 1);

  // The apply step reads the changed settings again.
  CustmData.SetZoomRate(50.0);
  // TextAngle reaches the window inverted: 1 gave print text angle 0 above, and 0 gives 1 here, so
  // both directions are covered.
  CustmData.SetTextAngle(0);
  w.ApplySettings();
  EXPECT_DOUBLE_EQ(w.m_zoomStep, 0.5);
  EXPECT_EQ(w.GetPrintTextAngle(), 1);
  w.Release();
  EXPECT_EQ(w.m_visibilityBits, nullptr);
  CustmData = keep;
  SystemColorTable.Init();
}

TEST(WindowRecord, HiddenModeMakesTheVisibilityStale) {
  CAD_WindowData w;
  w.Init();
  // State 1 is set first so that the 0 read back can come only from SetHiddenMode.
  w.SetViewState(1);
  w.SetHiddenMode(2);
  EXPECT_EQ(w.GetHiddenMode(), 2);
  EXPECT_EQ(w.GetViewState(), 0);
}

// ---------------------------------------------------------------------------
// Plans and plan-layer entries

TEST_F(Window, CurrentPlanMakesItsFirstLayerTheDrawingLayer) {
  EXPECT_EQ(w->GetCurPlan(), planId_);
  EXPECT_EQ(w->GetDrawLayerIdx(), 0);
  EXPECT_EQ(w->GetWorkLayerIdx(), 0);
  // Of the mode numbers used in these tests, 1 is the drawing layer, 2 is what a former drawing
  // layer is demoted to by default, and 5 is hidden.
  EXPECT_EQ(w->GetLayerMode(0), 1);
  EXPECT_EQ(w->GetLayerMode(1), 2);
  EXPECT_EQ(w->GetPLayerMode(planId_, 0), 1);
  EXPECT_EQ(w->CountPlanLayer(planId_), 3);
  EXPECT_EQ(w->CountPlanLayerAll(), 3);
  // Entries without a scale or size take the project's.
  EXPECT_DOUBLE_EQ(w->GetLayerScale(1), 100.0);
  // The 100 just read for B is the project's scale. B's own record says 1:50, but that does not
  // come into it when the plan entry has no scale.
  CAD_LayerRec l;
  ASSERT_EQ(w->GetLayer(&l, 1), 0);
  EXPECT_DOUBLE_EQ(l.Width, 420.0);
  EXPECT_DOUBLE_EQ(l.Length, 297.0);
}

TEST_F(Window, PlanEntriesGiveScaleAndPaperOnlyWhenSet) {
  CAD_PlanLayer e;
  ASSERT_EQ(w->GetPlanLayer(planId_, &e, 1), 0);
  e.Scale = 50.0;
  e.Width = 594.0;
  e.Length = 0.0005;  // one side missing: both sides from the project
  e.OriginX = 10.0;
  ASSERT_EQ(w->SetPlanLayer(planId_, &e, 1), 0);
  ASSERT_EQ(w->GetPlanLayer(planId_, &e, 2), 0);
  // 0.0005 is above zero yet counts as not set, so this scale falls back to the project's 100. The
  // paper has both sides here and is taken as 594 x 420.
  e.Scale = 0.0005;
  e.Width = 594.0;
  e.Length = 420.0;
  ASSERT_EQ(w->SetPlanLayer(planId_, &e, 2), 0);
  // Changed entries reach the window's layers only when the plan is made current again; before
  // this call GetLayer would still give the old values.
  ASSERT_EQ(w->SetCurPlan(planId_), 0);
  CAD_LayerRec b, c;
  ASSERT_EQ(w->GetLayer(&b, 1), 0);
  ASSERT_EQ(w->GetLayer(&c, 2), 0);
  EXPECT_DOUBLE_EQ(b.Scale, 50.0);
  EXPECT_DOUBLE_EQ(b.Width, 420.0);
  EXPECT_DOUBLE_EQ(b.Length, 297.0);
  EXPECT_DOUBLE_EQ(b.OriginX, 10.0);
  EXPECT_DOUBLE_EQ(c.Scale, 100.0);
  EXPECT_DOUBLE_EQ(c.Width, 594.0);
  EXPECT_DOUBLE_EQ(c.Length, 420.0);
}

TEST_F(Window, SetPlanLayerKeepsTheLayerIdAndMarksTheViewStale) {
  CAD_PlanLayer e, old;
  ASSERT_EQ(w->GetPlanLayer(planId_, &old, 1), 0);
  e = old;
  e.LayerId = 999;
  w->SetViewState(1);
  w->SetHiddenMode(3);
  // SetHiddenMode has just made the view stale, so the state goes back to 1. Otherwise the check
  // after the unchanged entry could not tell whether SetPlanLayer had touched it.
  w->SetViewState(1);
  ASSERT_EQ(w->SetPlanLayer(planId_, &e, 1), 0);  // same geometry, same visibility
  EXPECT_EQ(w->GetViewState(), 1);
  EXPECT_EQ(w->GetHiddenMode(), 3);
  // A changed scale alters the geometry, which drops the view state and also sets the hidden mode
  // back from 3 to 0.
  e.Scale = 200.0;
  ASSERT_EQ(w->SetPlanLayer(planId_, &e, 1), 0);
  EXPECT_EQ(w->GetViewState(), 0);
  EXPECT_EQ(w->GetHiddenMode(), 0);
  ASSERT_EQ(w->GetPlanLayer(planId_, &e, 1), 0);
  EXPECT_EQ(e.LayerId, old.LayerId);
  EXPECT_DOUBLE_EQ(e.Scale, 200.0);
  // The plan has entries 0 to 2, so 3 is one past the end. GetPlanLayerAt takes no plan, but with
  // a single plan in the list its limit is the same.
  EXPECT_EQ(w->SetPlanLayer(planId_, &e, 3), -1);
  EXPECT_EQ(w->GetPlanLayer(planId_, &e, -1), -1);
  EXPECT_EQ(w->GetPlanLayerAt(&e, 3), -1);
}

TEST_F(Window, PlanDrawingLayerDemotesTheFormerOne) {
  ASSERT_EQ(w->SetDrawPLayer(planId_, 2), 0);
  EXPECT_EQ(w->GetPLayerMode(planId_, 0), 2);
  EXPECT_EQ(w->GetPLayerMode(planId_, 2), 1);
  EXPECT_EQ(w->GetLayerMode(2), 2);  // the window's copies follow at SetCurPlan
  EXPECT_EQ(w->SetDrawPLayer(planId_, 3), -1);
  EXPECT_EQ(w->SetDrawPLayer(planId_, -1), -1);
  ASSERT_EQ(w->SetPLayerMode(planId_, 1, 4), 0);
  EXPECT_EQ(w->GetPLayerMode(planId_, 1), 4);
  ASSERT_EQ(w->SetPLayerMode(planId_, 1, 1), 0);  // mode 1 goes through the drawing layer
  EXPECT_EQ(w->GetPLayerMode(planId_, 2), 2);
  EXPECT_EQ(w->GetPLayerMode(planId_, 9), -1);
  ASSERT_EQ(w->SetCurPlan(planId_), 0);
  EXPECT_EQ(w->GetDrawLayerIdx(), 1);
  EXPECT_EQ(w->GetLayerMode(0), 2);
  EXPECT_EQ(w->GetLayerMode(1), 1);
  EXPECT_EQ(w->GetLayerMode(2), 2);
}

// A reader that adds a layer per name makes each new one the drawing layer:
// the former one was searched for by asking for every entry of the plan by
// number, each a walk of the list, so n layers took n^3 steps (a DXF of
// 2,000 layer names took 13 s to read). Here 1,500 entries, each made the
// drawing layer in turn, and one drawing layer at the end.
TEST_F(Window, DrawingLayerMovesAlongManyEntriesInLinearTime) {
  constexpr int kMore = 1500;
  std::vector<CAD_LayerRec> layers;
  for (int i = 0; i < kMore; ++i) layers.push_back(fixture::Layer(("N" + std::to_string(i)).c_str(), 100.0));
  for (CAD_LayerRec& l : layers) fixture::ShowLayers(f, planId_, {&l});
  // An entry of another plan between them is not counted.
  CAD_PlanLayer other{};
  other.PlanId = static_cast<int16_t>(planId_ + 1);
  other.LayerId = 1;
  other.Mode = 1;
  // At position 5 the foreign entry lies inside the run of this plan's entries, so a walk that
  // counted list positions instead of entries of the plan would be off by one from there on.
  f->InsertPlanLayer(other.PlanId, &other, 5);
  ASSERT_EQ(w->UpdatePlanLayers(1), 0);
  const LONG n = w->CountPlanLayer(planId_);
  ASSERT_EQ(n, kMore + 3);
  // The limit below is on elapsed time, not processor time, so other load on the machine counts
  // against it.
  const auto start = std::chrono::steady_clock::now();
  for (LONG k = 0; k < n; ++k) ASSERT_EQ(w->SetDrawPLayer(planId_, k), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0);  // a tenth of a second under the sanitizers; the walks took 15 s
  LONG drawing = 0;
  // The comparison gives 0 or 1, so the sum is the number of entries left with the drawing mode; a
  // missed demotion would make it more than 1.
  for (LONG k = 0; k < n; ++k) drawing += w->GetPLayerMode(planId_, k) == CAD_LAYER_DRAW;
  EXPECT_EQ(drawing, 1);
  EXPECT_EQ(w->GetPLayerMode(planId_, n - 1), CAD_LAYER_DRAW);
  EXPECT_EQ(w->GetPLayerMode(planId_, n - 2), 2);
  EXPECT_EQ(w->GetPLayerMode(other.PlanId, 0), 1);
}

TEST_F(Window, PlanWithoutLayersHidesEveryLayer) {
  const LONG draw = w->GetDrawLayerIdx();
  // The call answers -1 but still takes the plan number, so -1 does not mean that nothing changed.
  // The drawing layer's index stays as well, although that layer now has mode 5.
  EXPECT_EQ(w->SetCurPlan(77), -1);
  EXPECT_EQ(w->GetCurPlan(), 77);
  for (LONG i = 0; i < w->CountLayer(); ++i) EXPECT_EQ(w->GetLayerMode(i), 5);
  EXPECT_EQ(w->GetDrawLayerIdx(), draw);
  // Without a current project nothing changes.
  CAD_FileData* keep = CurFile;
  // Only EXPECT is used until the project is put back: an early return would leave CurFile null
  // for whatever runs next.
  CurFile = nullptr;
  EXPECT_EQ(w->SetCurPlan(planId_), -1);
  EXPECT_EQ(w->GetCurPlan(), 77);
  EXPECT_EQ(w->UpdatePlanLayers(1), -1);
  EXPECT_EQ(w->UpdateLayers(1), -1);
  CurFile = keep;
}

TEST_F(Window, UpdatePlanLayersKeepsTheWindowsModesUnlessAfresh) {
  ASSERT_EQ(w->SetPLayerMode(planId_, 2, 4), 0);
  // Argument 0 renews the entries but keeps the modes set in the window, and 1 drops them. Mode 4
  // was set in the window's copy alone; the project's entry still says 2.
  ASSERT_EQ(w->UpdatePlanLayers(0), 0);
  EXPECT_EQ(w->GetPLayerMode(planId_, 2), 4);
  EXPECT_EQ(w->GetPLayerMode(planId_, 0), 1);
  ASSERT_EQ(w->UpdatePlanLayers(1), 0);
  EXPECT_EQ(w->GetPLayerMode(planId_, 2), 2);  // the project's mode
}

// ---------------------------------------------------------------------------
// Layers

TEST_F(Window, DrawingLayerSearchAndChange) {
  CAD_LayerRec l;
  for (LONG i = 0; i < 3; ++i) {
    ASSERT_EQ(w->GetLayer(&l, i), 0);
    // Layer 1 gets mode 3 and the others 5, which leaves no mode-1 layer at all.
    l.Mode = i == 1 ? 3 : 5;
    w->SetLayer(&l, i);
  }
  // The two searches differ on purpose of the mode: FindDrawLayer accepts mode 1 alone and answers
  // -1, while GetDrawLayer falls back to mode 3.
  EXPECT_EQ(w->FindDrawLayer(), -1);
  EXPECT_EQ(w->GetDrawLayer(), 1);  // the first mode-3 layer
  // With no mode-1 layer nothing is demoted.
  ASSERT_EQ(w->SetDrawLayer(2), 0);
  EXPECT_EQ(w->GetLayerMode(1), 3);
  EXPECT_EQ(w->GetLayerMode(2), 1);
  ASSERT_EQ(w->SetDrawLayer(0), 0);
  EXPECT_EQ(w->GetLayerMode(2), 2);  // demoted
  EXPECT_EQ(w->DrawLayer().Mode, 1);
  // An index out of range answers -1 and also sets the drawing layer's index to -1. Layer 0 keeps
  // its mode 1, which is why GetLayer with -2 can still find it below.
  EXPECT_EQ(w->SetDrawLayer(3), -1);
  EXPECT_EQ(w->GetDrawLayerIdx(), -1);
  EXPECT_EQ(w->GetLayer(&l, 3), -1);
  ASSERT_EQ(w->GetLayer(&l, -2), 0);  // the mode-1 layer
  EXPECT_EQ(std::string(l.Name), "A");
}

// The window keeps its answer to "which is the first drawing layer" from
// call to call. After every kind of change of a mode or of the layers, the
// answer, and the layer each move of the drawing layer demotes, are those a
// look at every layer's mode gives.
TEST_F(Window, TheKeptDrawingLayerFollowsEveryChange) {
  // The yardstick for the whole test: it reads the modes one by one and keeps nothing between
  // calls, so it cannot share an outdated answer with the window.
  auto firstDrawing = [&] {
    for (LONG i = 0; i < w->CountLayer(); ++i)
      if (w->GetLayerMode(i) == CAD_LAYER_DRAW) return i;
    // Both returns need the same type for the lambda's result to be deduced, hence LONG(-1) beside
    // the LONG index.
    return LONG(-1);
  };
  // ASSERT needs a function returning void and leaves only the lambda it stands in, so after a
  // failure here the row and the checks behind it still run.
  auto setMode = [&](LONG i, uint8_t mode) {
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, i), 0);
    l.Mode = mode;
    ASSERT_EQ(w->SetLayer(&l, i), 0);
  };
  // The layer and its plan entry go into the project only. The window learns of them through the
  // AppendNewLayer or UpdateLayers call of the row. Clearing the entry leaves its scale and paper
  // unset, so the project's apply.
  auto addLayer = [&](uint8_t planMode) {
    CAD_LayerRec l = fixture::Layer("N", 100.0);
    CAD_PlanLayer e;
    std::memset(&e, 0, sizeof e);
    e.PlanId = planId_;
    e.LayerId = f->InsertLayer(&l);
    e.Mode = planMode;
    f->InsertPlanLayer(planId_, &e, -1);
  };
  struct Row {
    const char* change;
    std::function<void()> apply;
  };
  // The window is reset before each row, but the project carries over: layers added by one row are
  // still there in the later ones. The loop below therefore asks for the layer count again after
  // each change.
  const std::vector<Row> rows = {
      {"moved on to a later layer", [&] { ASSERT_EQ(w->SetDrawLayer(2), 0); }},
      {"moved back to an earlier one", [&] {
         ASSERT_EQ(w->SetDrawLayer(2), 0);
         ASSERT_EQ(w->SetDrawLayer(1), 0);
       }},
      {"a second drawing layer set after the first", [&] { setMode(1, CAD_LAYER_DRAW); }},
      {"a second drawing layer set last", [&] { setMode(2, CAD_LAYER_DRAW); }},
      {"a second drawing layer set before the first", [&] {
         // The known answer is 2 when layer 0 takes the mode as well. An answer simply kept would
         // stay at 2, while the first drawing layer is now 0.
         ASSERT_EQ(w->SetDrawLayer(2), 0);
         setMode(0, CAD_LAYER_DRAW);
       }},
      {"the drawing mode taken from the only one", [&] { setMode(0, CAD_LAYER_EDIT); }},
      {"another field changed, the mode kept", [&] {
         CAD_LayerRec l;
         ASSERT_EQ(w->GetLayer(&l, 0), 0);
         l.Scale = 7.0;
         ASSERT_EQ(w->SetLayer(&l, 0), 0);
       }},
      {"the demoted mode is the drawing mode", [&] {
         // Demoting to the drawing mode leaves layer 0 as it was, so after the move to 1 both have
         // the mode and the first is still 0, not the layer just set.
         w->m_demotedMode = CAD_LAYER_DRAW;
         ASSERT_EQ(w->SetDrawLayer(1), 0);
       }},
      {"layers taken afresh from the project", [&] { ASSERT_EQ(w->UpdateLayers(1), 0); }},
      {"the plan's entries give another drawing layer", [&] {
         // SetPLayerMode demotes entry 0 in the window's plan entries; the window's layers, and
         // with them the answer, change to 2 only at SetCurPlan.
         ASSERT_EQ(w->SetPLayerMode(planId_, 2, static_cast<char>(CAD_LAYER_DRAW)), 0);
         ASSERT_EQ(w->SetCurPlan(planId_), 0);
       }},
      {"the plan's entries give two drawing layers, one before the kept one", [&] {
         CAD_PlanLayer e;
         ASSERT_EQ(w->GetPlanLayer(planId_, &e, 2), 0);
         e.Mode = CAD_LAYER_DRAW;
         // SetPlanLayer stores the mode without demoting another entry, unlike SetPLayerMode, so
         // entries 0 and 2 both have the drawing mode. The window then knows 2 as its answer, and
         // SetCurPlan has to bring it back to 0.
         ASSERT_EQ(w->SetPlanLayer(planId_, &e, 2), 0);
         ASSERT_EQ(w->SetDrawLayer(2), 0);
         ASSERT_EQ(w->FindDrawLayer(), 2);
         ASSERT_EQ(w->SetCurPlan(planId_), 0);
       }},
      {"a saved state of two drawing layers comes back", [&] {
         // Layers 0 and 2 are both saved with the drawing mode. The move to 2 then demotes 0, so
         // the answer is 2 until the saved modes return and make it 0 again.
         setMode(2, CAD_LAYER_DRAW);
         ASSERT_EQ(w->SaveLayerState(), 0);
         ASSERT_EQ(w->SetDrawLayer(2), 0);
         ASSERT_EQ(w->FindDrawLayer(), 2);
         ASSERT_EQ(w->RestoreLayerState(), 0);
       }},
      {"a saved layer state comes back", [&] {
         ASSERT_EQ(w->SaveLayerState(), 0);
         ASSERT_EQ(w->SetDrawLayer(2), 0);
         setMode(1, CAD_LAYER_DRAW);
         ASSERT_EQ(w->RestoreLayerState(), 0);
       }},
      // (Lists in step have a drawing layer, the first of the mode, before
      // the new one.)
      {"a new layer taken alone, of the drawing mode", [&] {
         ASSERT_EQ(w->UpdatePlanLayers(0), 0);
         ASSERT_EQ(w->SetCurPlan(planId_), 0);
         w->MarkLayersInStep(f);
         // AppendNewLayer is given the project's layer revision from before the insert, so it has
         // to be read before addLayer. The lists are likewise marked in step while they still are.
         const uint64_t before = f->LayerRevision();
         addLayer(CAD_LAYER_DRAW);
         ASSERT_EQ(w->AppendNewLayer(f, before), 0);
       }},
      {"a new layer taken in a rebuild", [&] {
         addLayer(CAD_LAYER_EDIT);
         ASSERT_EQ(w->UpdateLayers(0), 0);
       }},
      {"a record of the drawing mode added to the list itself", [&] {
         setMode(0, CAD_LAYER_EDIT);
         CAD_LayerRec l = fixture::Layer("X", 100.0);
         l.Mode = CAD_LAYER_DRAW;
         // The record is copied into the list directly, past SetLayer, so no method of the window
         // is called that could renew its answer. With layer 0 no longer drawing, the new last
         // layer is the right one.
         std::memcpy(w->m_layers.Add(), &l, sizeof l);
       }},
      {"the list emptied and filled again through itself", [&] {
         std::vector<CAD_LayerRec> all(static_cast<size_t>(w->CountLayer()));
         for (LONG i = 0; i < w->CountLayer(); ++i) ASSERT_EQ(w->GetLayer(&all[size_t(i)], i), 0);
         all[0].Mode = CAD_LAYER_EDIT;
         all[1].Mode = CAD_LAYER_DRAW;
         // The refilled list has as many records as before and differs in two modes only, so a
         // check of the count alone would miss the change; the answer goes from 0 to 1.
         w->m_layers.Clear();
         for (const CAD_LayerRec& l : all) std::memcpy(w->m_layers.Add(), &l, sizeof l);
       }},
      // The rows before leave the project its layers; these take them away.
      {"the first layer removed from the project", [&] {
         CAD_LayerRec l;
         ASSERT_EQ(w->GetLayer(&l, 0), 0);
         ASSERT_EQ(f->DeleteLayer(l.Id), 0);
         ASSERT_EQ(w->UpdateLayers(0), 0);
       }},
      {"every layer but one removed", [&] {
         // Removing the first layer each time shifts the rest down, so index 0 stays valid until
         // one is left. A failed ASSERT leaves the lambda, so the loop cannot run on without
         // progress.
         while (f->CountLayer() > 1) {
           CAD_LayerRec l;
           ASSERT_EQ(f->GetLayerAt(&l, 0), 0);
           ASSERT_EQ(f->DeleteLayer(l.Id), 0);
         }
         ASSERT_EQ(w->UpdateLayers(0), 0);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.change);
    ASSERT_EQ(w->UpdateLayers(1), 0);
    ASSERT_EQ(w->UpdatePlanLayers(1), 0);
    ASSERT_EQ(w->SetCurPlan(planId_), 0);
    // Put back for each row because one of them sets the demoted mode to the drawing mode.
    w->m_demotedMode = CAD_LAYER_EDIT;
    // The answer known before the change: A, found and set.
    ASSERT_EQ(w->SetDrawLayer(1), 0);
    ASSERT_EQ(w->SetDrawLayer(0), 0);
    ASSERT_EQ(w->FindDrawLayer(), 0);
    r.apply();
    EXPECT_EQ(w->FindDrawLayer(), firstDrawing());
    // Every move from there (to the last layer, then forwards and back)
    // demotes the first drawing layer a look finds, and leaves the answer a
    // look gives.
    const LONG n = w->CountLayer();
    for (LONG step = -1; step < 2 * n; ++step) {
      // With 3 layers the targets are 2, then 0, 1, 2, then 2, 1, 0, so a move onto the present
      // drawing layer is included. The first drawing layer is read before the move, since the move
      // is what demotes it.
      const LONG to = step < 0 ? n - 1 : step < n ? step : 2 * n - 1 - step, first = firstDrawing();
      ASSERT_EQ(w->SetDrawLayer(to), 0);
      if (first >= 0 && first != to) {
        EXPECT_EQ(w->GetLayerMode(first), w->m_demotedMode) << "to " << to;
      }
      EXPECT_EQ(w->FindDrawLayer(), firstDrawing()) << "to " << to;
      EXPECT_EQ(w->GetDrawLayer(), firstDrawing()) << "to " << to;
    }
  }
}

TEST_F(Window, WorkLayerIsASnapshotRefreshedThroughSetLayer) {
  EXPECT_EQ(w->SetWorkLayer(1), 0);
  EXPECT_DOUBLE_EQ(w->GetWorkLayerScale(), 100.0);
  CAD_LayerRec l;
  ASSERT_EQ(w->GetLayer(&l, 1), 0);
  l.Scale = 25.0;
  l.OriginX = 3.0;
  EXPECT_EQ(w->SetWorkLayer(1), -1);  // already the work layer: no copy
  // SetLayer stores the record and, because index 1 is the work layer, also renews the window's
  // copy, which is where the work-layer getters take the scale of 25 and the origin of 3 from.
  ASSERT_EQ(w->SetLayer(&l, 1), 0);
  EXPECT_DOUBLE_EQ(w->GetWorkLayerScale(), 25.0);
  EXPECT_DOUBLE_EQ(w->GetWorkLayerOriginX(), 3.0);
  // A refused index leaves the work layer as it was, unlike SetDrawLayer, which falls to -1.
  EXPECT_EQ(w->SetWorkLayer(9), -1);
  EXPECT_EQ(w->GetWorkLayerIdx(), 1);
}

TEST_F(Window, UpdateLayersKeepsTheWindowsValuesOfLayersThatMoved) {
  CAD_LayerRec a, b;
  ASSERT_EQ(w->GetLayer(&a, 0), 0);
  ASSERT_EQ(w->GetLayer(&b, 1), 0);
  b.Mode = 4;
  b.Scale = 33.0;
  b.OriginX = 99.0;
  w->SetLayer(&b, 1);
  // With A gone B moves from index 1 to 0, so its values can be carried over only by layer id.
  // Matched by index, B would take on A's mode 1 and scale 100.
  ASSERT_EQ(f->DeleteLayer(a.Id), 0);  // B moves to index 0
  ASSERT_EQ(w->UpdateLayers(0), 0);
  ASSERT_EQ(w->CountLayer(), 2);
  CAD_LayerRec l;
  ASSERT_EQ(w->GetLayer(&l, 0), 0);
  EXPECT_EQ(l.Id, b.Id);
  EXPECT_EQ(l.Mode, 4);
  EXPECT_DOUBLE_EQ(l.Scale, 33.0);
  EXPECT_DOUBLE_EQ(l.OriginX, 10.0);  // the origin is the project's
  EXPECT_DOUBLE_EQ(l.DisplayRatio, 1.0);
  // A was both drawing and work layer. Its indexes become -1 instead of passing to B, which now
  // stands at 0.
  EXPECT_EQ(w->GetDrawLayerIdx(), -1);
  EXPECT_EQ(w->GetWorkLayerIdx(), -1);
  ASSERT_EQ(w->UpdateLayers(1), 0);
  ASSERT_EQ(w->GetLayer(&l, 0), 0);
  EXPECT_EQ(l.Mode, 2);
  EXPECT_DOUBLE_EQ(l.Scale, 50.0);
}

TEST_F(Window, SavedLayerStateComesBackWhole) {
  Size();
  w->ZoomInBy(1.0);
  w->MemoryWindow(3);
  ASSERT_EQ(w->SaveLayerState(), 0);
  const double zoom = w->GetZoomRate();
  // The window shows something else for a while.
  w->ZoomReset();
  w->SetCurPlan(55);
  // The lists come back with three records each after being emptied here, so the saved state holds
  // copies and does not depend on the window's lists.
  w->m_layers.Clear();
  w->m_planLayers.Clear();
  w->SetStoredView(3, 1.0, 1.0, 9.0);
  ASSERT_EQ(w->RestoreLayerState(), 0);
  EXPECT_EQ(w->CountLayer(), 3);
  EXPECT_EQ(w->CountPlanLayerAll(), 3);
  EXPECT_EQ(w->GetCurPlan(), planId_);
  EXPECT_EQ(w->GetDrawLayerIdx(), 0);
  EXPECT_EQ(w->GetLayerMode(0), 1);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), zoom);
  // Slot 3 was overwritten with zoom 9 in the meantime, so the stored views belong to the saved
  // state too.
  EXPECT_DOUBLE_EQ(w->m_storedViews[3].zoom, zoom);
  EXPECT_EQ(std::string(w->DrawLayer().Name), "A");
  EXPECT_EQ(w->RestoreLayerState(), -1);  // nothing saved any more
}

// ---------------------------------------------------------------------------
// Size and conversions

TEST_F(Window, DrawSizeFitsTheSheetLessTwentyPixels) {
  struct Case {
    int w, h;
    double zoom, u;
  } cases[] = {
      {860, 614, 1.0, 2.0},         // 840 / 420 = 594 / 297 = 2
      {860, 914, 1.0, 2.0},         // the narrower direction decides
      {860, 614, 3.0, 6.0},         // u includes the zoom factor
      {20, 20, 1.0, 20.0 / 420.0},  // 20 pixels or less: no margin
      {21, 400, 1.0, 1.0 / 420.0},
  };
  for (const Case& c : cases) {
    // SetDrawSize multiplies the fitted ratio by the zoom factor, so the zoom has to be set first:
    // 2 * 3 = 6 in the third case. The centre uses integer division, 21 / 2 = 10.
    w->m_zoom = c.zoom;
    w->SetDrawSize(c.w, c.h);
    EXPECT_DOUBLE_EQ(w->GetDisplayRatio(), c.u) << c.w << "x" << c.h;
    EXPECT_EQ(w->m_centerX, c.w / 2);
    EXPECT_EQ(w->m_centerY, c.h / 2);
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, 2), 0);
    EXPECT_DOUBLE_EQ(l.DisplayRatio, c.u);
    EXPECT_DOUBLE_EQ(w->GetWorkLayerRatio(), c.u);
  }
}

TEST_F(Window, DrawSizeCopiesTheWindowsLayerValuesIntoTheProject) {
  CAD_LayerRec l;
  ASSERT_EQ(w->GetLayer(&l, 1), 0);
  l.Scale = 30.0;
  l.OriginY = 7.0;
  w->SetLayer(&l, 1);
  // Sizing the window also writes its layer values back into the project: scale 30 and origin 7,
  // changed in the window alone until now, show up in the project's record.
  Size();
  CAD_LayerRec p;
  ASSERT_EQ(f->GetLayerAt(&p, 1), 0);
  EXPECT_DOUBLE_EQ(p.Scale, 30.0);
  EXPECT_DOUBLE_EQ(p.OriginY, 7.0);
  // A window of another project leaves the current one alone.
  l.Scale = 40.0;
  w->SetLayer(&l, 1);
  const LONG own = w->m_fileId;
  // With a file id that is not the current project's, the write-back is skipped, so the project
  // keeps 30 although the window's layer now says 40.
  w->m_fileId = own + 100;
  Size();
  ASSERT_EQ(f->GetLayerAt(&p, 1), 0);
  EXPECT_DOUBLE_EQ(p.Scale, 30.0);
  w->m_fileId = own;
}

TEST_F(Window, DrawSizeWithoutADrawingLayerStaysFinite) {
  w->m_drawLayerIdx = -1;
  CAD_LayerRec l;
  for (LONG i = 0; i < 3; ++i) {
    ASSERT_EQ(w->GetLayer(&l, i), 0);
    l.Mode = i == 0 ? 5 : 2;
    w->SetLayer(&l, i);
  }
  Size();  // the first shown layer stands in
  EXPECT_EQ(std::string(w->DrawLayer().Name), "B");
  EXPECT_DOUBLE_EQ(w->GetDisplayRatio(), 2.0);
  for (LONG i = 0; i < 3; ++i) {
    ASSERT_EQ(w->GetLayer(&l, i), 0);
    l.Mode = 5;
    w->SetLayer(&l, i);
  }
  // Ids other than -1 make it visible that sizing with all layers hidden clears the remembered pen
  // and font along with the drawing layer.
  w->m_penColor.Id = 4;
  w->m_font.Id = 4;
  Size();
  EXPECT_EQ(w->DrawLayer().Name[0], '\0');
  EXPECT_DOUBLE_EQ(w->GetDisplayRatio(), 1.0);
  EXPECT_EQ(w->m_penColor.Id, -1);
  EXPECT_EQ(w->m_font.Id, -1);
  // A sheet of no size is no division by zero either.
  ASSERT_EQ(w->SetDrawLayer(1), 0);
  // The width is cleared in the window's copy of the drawing layer, the one SetDrawSize divides
  // by; the ratio then falls back to 1.
  w->m_drawLayer.Width = 0.0;
  Size();
  EXPECT_DOUBLE_EQ(w->GetDisplayRatio(), 1.0);
}

TEST_F(Window, WorldToScreenPutsYDownAroundTheClientCentre) {
  Size();  // u = 2, centre (430, 307)
  struct Case {
    double x, y;
    int sx, sy;
  } cases[] = {
      {0, 0, 430, 307},        {1000, 500, 450, 297},  // paper (10, 5)
      {-1000, -500, 410, 317}, {25, 0, 431, 307},      // 430.5 rounds away from zero
      {-21525, 0, -1, 307},                            // -0.5 too
      {-21475, 0, 1, 307},                             // 0.5
      {0, 25, 430, 307},                               // 306.5
      {0, 15375, 430, -1},                             // -0.5
  };
  // At scale 100 the screen point is x = 430 + wx / 100 * 2 and y = 307 - wy / 100 * 2, so (1000,
  // 500) gives 430 + 20 and 307 - 10.
  for (const Case& c : cases) {
    int sx = 0, sy = 0;
    w->WorldToScreen(c.x, c.y, &sx, &sy, 1);
    EXPECT_EQ(sx, c.sx) << c.x << "," << c.y;
    EXPECT_EQ(sy, c.sy) << c.x << "," << c.y;
  }
  double wx, wy;
  w->ScreenToWorld(450, 297, &wx, &wy);
  EXPECT_DOUBLE_EQ(wx, 1000.0);
  EXPECT_DOUBLE_EQ(wy, 500.0);
  w->ScreenToWorld(410, 317, &wx, &wy);
  EXPECT_DOUBLE_EQ(wx, -1000.0);
  EXPECT_DOUBLE_EQ(wy, -500.0);
  // The offset moves the drawing; a work layer of its own scale and origin
  // places its world points on the same paper.
  w->m_offsetX = 1.0;
  int sx, sy;
  w->WorldToScreen(1000, 500, &sx, &sy, 1);
  // The offset is in paper millimetres: 1 mm at 2 pixels per millimetre moves the point from 450
  // to 452.
  EXPECT_EQ(sx, 452);
  CAD_LayerRec b;
  ASSERT_EQ(w->GetLayer(&b, 1), 0);
  b.Scale = 50.0;
  b.OriginX = 10.0;
  b.OriginY = 20.0;
  w->SetLayer(&b, 1);
  w->SetWorkLayer(1);
  // For B the paper point is -500 / 50 + 10 = 0 and -1000 / 50 + 20 = 0, which leaves only the
  // offset: 430 + 1 * 2 = 432.
  w->WorldToScreen(-500, -1000, &sx, &sy, 1);  // paper (0, 0)
  EXPECT_EQ(sx, 432);
  EXPECT_EQ(sy, 307);
}

TEST_F(Window, DrawingAngleTurnsOnlyWhenAsked) {
  Size();
  w->SetDrawAngle(kPi / 2);
  EXPECT_EQ(w->m_drawAngleOn, 1);
  int sx, sy;
  // A quarter turn takes paper (10, 0) to (0, 10), which is 20 pixels above the centre: 307 - 20 =
  // 287.
  w->WorldToScreen(1000, 0, &sx, &sy, 1);
  EXPECT_EQ(sx, 430);
  EXPECT_EQ(sy, 287);
  w->WorldToScreen(1000, 0, &sx, &sy, 0);  // cursor and base-point marks
  EXPECT_EQ(sx, 450);
  EXPECT_EQ(sy, 307);
  // The sum is brought back into one turn: 1.75 pi + 0.5 pi = 2.25 pi, which leaves pi / 4.
  EXPECT_NEAR(w->AddDrawAngle(kPi * 1.75), kPi / 4, 1e-9);
  // An angle this small counts as none: the switch goes off and AddDrawAngle returns its argument
  // unchanged.
  w->SetDrawAngle(0.0005);
  EXPECT_EQ(w->m_drawAngleOn, 0);
  EXPECT_DOUBLE_EQ(w->AddDrawAngle(1.0), 1.0);
}

TEST_F(Window, FarPointsStayInsideTheIntegerRange) {
  Size();
  int sx = 0, sy = 0;
  // 1e15 / 100 * 2 is far beyond an int, and converting such a double is undefined in C++, so the
  // result has to be clamped first. As y runs down, a large negative world y ends at INT_MAX.
  w->WorldToScreen(1e15, -1e15, &sx, &sy, 1);
  EXPECT_EQ(sx, INT_MAX);
  EXPECT_EQ(sy, INT_MAX);
  w->WorldToScreen(-1e15, 1e15, &sx, &sy, 1);
  EXPECT_EQ(sx, INT_MIN);
  EXPECT_EQ(sy, INT_MIN);
  EXPECT_EQ(w->LengthToDevice(1e15), INT_MAX);
  EXPECT_FALSE(CAD_InDeviceRange(sx, 0));
  // The edge of the range: paper 15,785 mm right of the centre is 32,000.
  w->WorldToScreen(1578500, 0, &sx, &sy, 1);
  EXPECT_EQ(sx, 32000);
  EXPECT_TRUE(CAD_InDeviceRange(sx, sy));
  // Half a millimetre further is one pixel more, 430 + 31571 = 32001, so 32000 is the last value
  // inside the range.
  w->WorldToScreen(1578550, 0, &sx, &sy, 1);
  EXPECT_FALSE(CAD_InDeviceRange(sx, sy));
}

TEST_F(Window, LengthsOnScreenWithTextLimitsAndWhilePrinting) {
  Size();
  // The text limits are global switches, so they are saved here and put back before the remaining
  // checks; an early return in between would leave them changed.
  const CAD_DisplaySwitches keep = DisplaySwitches;
  EXPECT_EQ(w->LengthToDevice(1000), 20);
  EXPECT_EQ(w->LengthToDevice(1020), 20);     // 20.4
  EXPECT_EQ(w->LengthToDevice(1025), 21);     // 20.5 rounds up
  EXPECT_EQ(w->PaperLengthToDevice(2.7), 5);  // truncated
  EXPECT_EQ(w->TextLengthToDevice(1000), 20);
  // The maximum caps the pixels per millimetre used for text: 1000 units are 10 mm, drawn at 1.5
  // instead of 2, giving 15. The minimum of 3 below raises the same text to 30.
  DisplaySwitches.m_textMaxRatioOn = 1;
  DisplaySwitches.m_textMaxRatio = 1.5;
  EXPECT_EQ(w->TextLengthToDevice(1000), 15);
  EXPECT_EQ(w->TextPaperLengthToDevice(10), 15);
  EXPECT_EQ(w->LengthToDevice(1000), 20);  // other lengths are not limited
  DisplaySwitches.m_textMaxRatioOn = 0;
  DisplaySwitches.m_textMinRatioOn = 1;
  DisplaySwitches.m_textMinRatio = 3.0;
  EXPECT_EQ(w->TextLengthToDevice(1000), 30);
  EXPECT_EQ(w->TextPaperLengthToDevice(10), 30);
  // From here to EndMetaFile lengths use 10 units per millimetre instead of the view's ratio, so
  // 10 mm become 100.
  w->StartMetaFile();
  EXPECT_EQ(w->LengthToDevice(1000), 100);  // 0.1 mm units
  EXPECT_EQ(w->TextLengthToDevice(1000), 100);
  EXPECT_EQ(w->PaperLengthToDevice(2.75), 27);
  w->EndMetaFile();
  DisplaySwitches = keep;
  EXPECT_DOUBLE_EQ(w->DeviceLengthToWorld(20), 1000.0);
  EXPECT_DOUBLE_EQ(w->GetPickMargin(), 600.0);  // 12 px / 2 * 100
  // The margin needs the work layer's ratio and scale; without a work layer it is 0.
  w->m_workLayerIdx = -1;
  EXPECT_DOUBLE_EQ(w->GetPickMargin(), 0.0);
}

TEST_F(Window, ViewRectangleFollowsTheViewAndTheAngle) {
  int r[4];
  w->SetViewRect(1, 2, 3, 4);
  w->GetViewRect(&r[0], &r[1], &r[2], &r[3]);  // never sized: as given
  EXPECT_EQ(r[2], 3);
  Size();
  w->GetViewRect(&r[0], &r[1], &r[2], &r[3]);
  // The edges come in the order left, bottom, right, top. Half the width is 430 / 2 * 100 = 21500
  // and half the height 307 / 2 * 100 = 15350.
  EXPECT_EQ(r[0], -21500);
  EXPECT_EQ(r[1], -15350);
  EXPECT_EQ(r[2], 21500);
  EXPECT_EQ(r[3], 15350);
  EXPECT_DOUBLE_EQ(w->m_viewRect[3], 15350.0);
  // After a quarter turn the rectangle is the box around the turned client area, so the half width
  // and half height change places.
  w->SetDrawAngle(kPi / 2);
  w->GetViewRect(&r[0], &r[1], &r[2], &r[3]);
  EXPECT_NEAR(w->m_viewRect[0], -15350.0, 1e-6);
  EXPECT_NEAR(w->m_viewRect[1], -21500.0, 1e-6);
  EXPECT_NEAR(w->m_viewRect[2], 15350.0, 1e-6);
  EXPECT_NEAR(w->m_viewRect[3], 21500.0, 1e-6);
  w->SetDrawAngle(0.0);
  w->m_offsetX = 0.255;  // 25.5 world units
  // The offset shifts the view the other way: -21500 - 25.5 = -21525.5 and 21500 - 25.5 = 21474.5
  // before truncation. GetViewRect also refreshes m_viewRect, which keeps the unrounded values.
  w->GetViewRect(&r[0], &r[1], &r[2], &r[3]);
  EXPECT_EQ(r[0], -21525);  // truncated toward zero
  EXPECT_EQ(r[2], 21474);
}

TEST_F(Window, RoundPointUsesTheDecimalStepOfTheView) {
  Size();  // scale 100, zoom 1, u 2: step 100
  struct Case {
    double in, out;
  } cases[] = {{149.9, 100}, {150.0, 100}, {150.1, 200}, {-150.0, -100}, {-150.1, -200}, {49, 0}};
  // An exact half goes toward zero for both signs: 150 gives 100 and -150 gives -100, while 150.1
  // already gives 200.
  for (const Case& c : cases) {
    double x = c.in, y = c.in;
    w->RoundPoint(&x, &y);
    EXPECT_DOUBLE_EQ(x, c.out) << c.in;
    EXPECT_DOUBLE_EQ(y, c.out) << c.in;
  }
  w->m_zoom = 4.0;
  // The ratio includes the zoom only once the size is set again: u = 2 * 4 = 8, hence 4 * 8 = 32.
  Size();  // Z * u = 32: step 10
  double x = 1234.0, y = 0.0;
  w->RoundPoint(&x, &y);
  EXPECT_DOUBLE_EQ(x, 1230.0);
}

// ---------------------------------------------------------------------------
// Zoom

TEST_F(Window, ZoomInStopsAtTheMaximumInclusive) {
  w->SetZoomMax(4.0);
  w->SetViewState(1);
  // A rate of 1.0 doubles the zoom, since the factor is 1 + rate: 1 to 2, then 2 to 4.
  EXPECT_EQ(w->ZoomInBy(1.0), 1);
  EXPECT_EQ(w->GetViewState(), 0);
  EXPECT_EQ(w->ZoomInBy(1.0), 1);  // exactly the maximum
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 4.0);
  w->SetViewState(1);
  EXPECT_EQ(w->ZoomInBy(1.0), 0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 4.0);
  EXPECT_EQ(w->GetViewState(), 1);  // left as it was
  // Even the refused step stores the previous view: the accepted one before it had left 2 here,
  // and now it is 4.
  EXPECT_DOUBLE_EQ(w->m_prevZoom, 4.0);
  w->SetZoomStep(0.25);
  w->SetZoomMax(100.0);
  // The stored step of 0.25 gives 4 * 1.25 = 5.
  EXPECT_EQ(w->ZoomIn(), 1);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 5.0);
}

TEST_F(Window, ZoomOutStopsAtTheReciprocalOfTheDivisorAndAnswersZero) {
  // The minimum is a divisor, so 4 means a smallest zoom of 1 / 4. The third step would reach
  // 0.125 and is held at 0.25.
  w->SetZoomMin(4.0);
  w->SetZoomStep(1.0);
  // The answer is 0 even when the zoom did change, so it cannot be used to detect the limit.
  EXPECT_EQ(w->ZoomOut(), 0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 0.5);
  EXPECT_EQ(w->ZoomOutBy(1.0), 0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 0.25);
  EXPECT_EQ(w->ZoomOutBy(1.0), 0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 0.25);
  EXPECT_DOUBLE_EQ(w->m_prevZoom, 0.25);
  w->SwapPreviousView();
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 0.25);
}

TEST_F(Window, ZoomRectFitsTheRectangleAndCentresIt) {
  Size();
  w->m_offsetX = 3.0;
  // Degenerate rectangles change nothing, not even the previous view.
  EXPECT_EQ(w->ZoomRect(0, 0, 0, 100), 0);
  // A height of about 1e-11 counts as none, as 0 does.
  EXPECT_EQ(w->ZoomRect(0, 5, 100, 5 + 1e-11), 0);
  EXPECT_DOUBLE_EQ(w->m_prevOffsetX, 0.0);
  EXPECT_DOUBLE_EQ(w->m_offsetX, 3.0);

  w->SetZoomMax(100.0);
  w->SetViewState(1);
  EXPECT_EQ(w->ZoomRect(1000, 2000, 3000, 4000), 1);
  EXPECT_EQ(w->GetViewState(), 0);
  // 43000 / 2000 against 30700 / 2000: the height decides.
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 15.35);
  // The offset is the negative paper position of the rectangle's centre: (2000, 3000) at scale 100
  // gives -20 and -30.
  EXPECT_DOUBLE_EQ(w->m_offsetX, -20.0);
  EXPECT_DOUBLE_EQ(w->m_offsetY, -30.0);
  EXPECT_DOUBLE_EQ(w->m_prevOffsetX, 3.0);
  // Zooming does not renew the display ratio, so the size is set again before the view rectangle
  // is read. The height then fits exactly, and the width shows more than was asked for.
  Size();
  int r[4];
  w->GetViewRect(&r[0], &r[1], &r[2], &r[3]);
  EXPECT_NEAR(w->m_viewRect[1], 2000.0, 1e-6);
  EXPECT_NEAR(w->m_viewRect[3], 4000.0, 1e-6);
  EXPECT_LT(r[0], 1000);
  EXPECT_GT(r[2], 3000);

  // Past the maximum: clamped, offsets set all the same; no lower limit.
  w->ZoomReset();
  Size();
  w->SetZoomMax(10.0);
  // The fit would be 30700 / 2000 = 15.35, above the maximum of 10.
  EXPECT_EQ(w->ZoomRect(-1000, -1000, 1000, 1000), 0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 10.0);
  EXPECT_DOUBLE_EQ(w->m_offsetX, 0.0);
  w->ZoomReset();
  Size();
  // A divisor of 1 would stop the stepwise zoom at 1, yet the fit of 30700 / 2000000 goes well
  // below it.
  w->SetZoomMin(1.0);
  EXPECT_EQ(w->ZoomRect(-1e6, -1e6, 1e6, 1e6), 1);
  EXPECT_LT(w->GetZoomRate(), 1.0);
}

TEST_F(Window, ZoomDataFitsTheShownPrimsWithTheMargin) {
  Size();
  w->SetZoomMax(100.0);
  // No prims: the view stays, only the visibility is made stale.
  w->SetViewState(1);
  w->ZoomData();
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 1.0);
  EXPECT_EQ(w->GetViewState(), 0);

  Boxed(0, 0, 0, 1000, 500);
  // This deleted prim and the one on the hidden layer lie far away, so counting either would make
  // the zoom far smaller.
  LONG gone = Boxed(0, -90000, -90000, -80000, -80000);
  reinterpret_cast<CAD_PrimRec*>(f->m_prims.Ptr(gone))->Flags |= PRIM_DELETE;
  CAD_LayerRec c;
  ASSERT_EQ(w->GetLayer(&c, 2), 0);
  c.Mode = 5;  // a hidden layer does not count
  w->SetLayer(&c, 2);
  Boxed(2, 50000, 50000, 60000, 60000);
  w->ZoomData();
  // Box (-100, -50)-(1100, 550): 43000 / 1200 against 30700 / 600.
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 43000.0 / 1200.0);
  // The margin is 0.1 of each side and is added at both ends, so the centre stays at (500, 250),
  // which gives -5 and -2.5 at scale 100.
  EXPECT_DOUBLE_EQ(w->m_offsetX, -5.0);
  EXPECT_DOUBLE_EQ(w->m_offsetY, -2.5);
}

TEST_F(Window, DataAreaTakesLayersAndTheDrawingAngle) {
  // The sevens mark the outputs as untouched, since 0 could also be a real result.
  double box[4] = {7, 7, 7, 7};
  EXPECT_EQ(f->GetDataArea(100, 0, 0, &box[0], &box[1], &box[2], &box[3]), 0);
  EXPECT_EQ(box[0], 7);  // no data: the box is left alone
  Boxed(0, 0, 0, 1000, 500);
  Boxed(0, -2000000000, 0, 0, 0);  // a prim without a box yet
  CAD_LayerRec b;
  ASSERT_EQ(w->GetLayer(&b, 1), 0);
  b.Scale = 50.0;
  b.OriginX = 10.0;
  w->SetLayer(&b, 1);
  Boxed(1, 0, 0, 100, 100);  // paper (10, 0)-(12, 2): world (1000, 0)-(1200, 200)
  ASSERT_EQ(f->GetDataArea(100, 0, 0, &box[0], &box[1], &box[2], &box[3]), 1);
  EXPECT_DOUBLE_EQ(box[0], 0.0);
  EXPECT_DOUBLE_EQ(box[1], 0.0);
  EXPECT_DOUBLE_EQ(box[2], 1200.0);
  EXPECT_DOUBLE_EQ(box[3], 500.0);
  // The area is the project's, but the angle comes from the current window. A quarter turn takes
  // (x, y) to (-y, x), so 0 to 500 in y becomes -500 to 0 in x.
  w->SetDrawAngle(kPi / 2);
  ASSERT_EQ(f->GetDataArea(100, 0, 0, &box[0], &box[1], &box[2], &box[3]), 1);
  EXPECT_NEAR(box[0], -500.0, 1e-9);
  EXPECT_NEAR(box[1], 0.0, 1e-9);
  EXPECT_NEAR(box[2], 0.0, 1e-9);
  EXPECT_NEAR(box[3], 1200.0, 1e-9);
  CAD_WindowData* keep = CurWindow;
  // Without a current window there are no layer settings or angle to work with, and the call
  // answers 0 although prims exist.
  CurWindow = nullptr;
  EXPECT_EQ(f->GetDataArea(100, 0, 0, &box[0], &box[1], &box[2], &box[3]), 0);
  CurWindow = keep;
}

TEST_F(Window, ZoomAboutAPointUsesTheWindowZoomFactor) {
  w->SetZoomMax(20.0);
  w->SetZoomMin(4.0);
  // The third argument is the zoom to start from, not the present one: 2 * 5 = 10 although the
  // window is at 1. From 5 the result would be 25, so the next call is clamped to 20 and answers
  // 0.
  EXPECT_EQ(w->ZoomWindow(1000, -500, 2.0), 1);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 10.0);
  EXPECT_DOUBLE_EQ(w->m_offsetX, -10.0);
  EXPECT_DOUBLE_EQ(w->m_offsetY, 5.0);
  EXPECT_EQ(w->ZoomWindow(0, 0, 5.0), 0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 20.0);
  // ZoomWindow2 divides by the same factor: 5 / 5 = 1.
  EXPECT_EQ(w->ZoomWindow2(0, 0, 5.0), 1);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 1.0);
  EXPECT_EQ(w->ZoomWindow2(0, 0, 1.0), 0);  // 0.2 is below 1 / 4
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 0.25);
  // With a drawing angle the point is turned first.
  w->SetDrawAngle(kPi / 2);
  // A quarter turn takes (1000, 0) to (0, 1000), so the offset falls on y: -1000 / 100 = -10.
  // CenterWindow leaves the zoom alone.
  w->CenterWindow(1000, 0);
  EXPECT_NEAR(w->m_offsetX, 0.0, 1e-9);
  EXPECT_NEAR(w->m_offsetY, -10.0, 1e-9);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 0.25);
  w->ZoomReset();
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 1.0);
  EXPECT_DOUBLE_EQ(w->m_offsetY, 0.0);
  // ZoomReset stored the view it replaced, so the swap brings back both zoom and offset.
  w->SwapPreviousView();
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 0.25);
  EXPECT_NEAR(w->m_offsetY, -10.0, 1e-9);
}

TEST_F(Window, ScrollMovesByAFractionOfTheSheetAtThisZoom) {
  w->m_zoom = 2.0;
  w->SetScrollStep(0.25);
  struct Case {
    // Lambdas without captures convert to plain function pointers, which lets one loop run all
    // eight scroll methods.
    int (*op)(CAD_WindowData*);
    double dx, dy;
  } cases[] = {
      {[](CAD_WindowData* v) { return v->ScrollXPlus(); }, 52.5, 0},
      {[](CAD_WindowData* v) { return v->ScrollXMinus(); }, -52.5, 0},
      {[](CAD_WindowData* v) { return v->ScrollYPlus(); }, 0, 37.125},
      {[](CAD_WindowData* v) { return v->ScrollYMinus(); }, 0, -37.125},
      {[](CAD_WindowData* v) { return v->ScrollXPlusYPlus(); }, 52.5, 37.125},
      {[](CAD_WindowData* v) { return v->ScrollXPlusYMinus(); }, 52.5, -37.125},
      {[](CAD_WindowData* v) { return v->ScrollXMinusYPlus(); }, -52.5, 37.125},
      {[](CAD_WindowData* v) { return v->ScrollXMinusYMinus(); }, -52.5, -37.125},
  };
  for (const Case& c : cases) {
    // The step is the sheet size times the scroll step over the zoom: 420 * 0.25 / 2 = 52.5 and
    // 297 * 0.25 / 2 = 37.125. Starting at 1 instead of 0 shows that the previous offset was
    // really stored.
    w->m_offsetX = w->m_offsetY = 1.0;
    w->SetViewState(1);
    EXPECT_EQ(c.op(w), 1);
    EXPECT_DOUBLE_EQ(w->m_offsetX, 1.0 + c.dx);
    EXPECT_DOUBLE_EQ(w->m_offsetY, 1.0 + c.dy);
    EXPECT_DOUBLE_EQ(w->m_prevOffsetX, 1.0);
    EXPECT_EQ(w->GetViewState(), 0);
  }
  w->m_offsetX = w->m_offsetY = 0.0;
  // The By forms take the fraction as an argument in place of the stored step: 420 * 0.5 / 2 =
  // 105.
  EXPECT_EQ(w->ScrollXPlusBy(0.5), 1);
  EXPECT_EQ(w->ScrollYMinusBy(0.5), 1);
  EXPECT_DOUBLE_EQ(w->m_offsetX, 105.0);
  EXPECT_DOUBLE_EQ(w->m_offsetY, -74.25);
  EXPECT_EQ(w->ScrollXMinusBy(0.5), 1);
  EXPECT_EQ(w->ScrollYPlusBy(0.5), 1);
  EXPECT_DOUBLE_EQ(w->m_offsetX, 0.0);
  EXPECT_DOUBLE_EQ(w->m_offsetY, 0.0);
}

TEST_F(Window, StoredViewsAndStatus) {
  w->m_zoom = 3.0;
  w->m_offsetX = -10.0;
  w->m_offsetY = 4.0;
  EXPECT_EQ(w->MemoryWindow(5), 0);
  // The slots run from 0 to 5; these are the first values outside at either end, and a refused
  // read leaves its outputs alone.
  for (int bad : {-1, 6}) {
    EXPECT_EQ(w->MemoryWindow(bad), -1);
    EXPECT_EQ(w->RestoreWindow(bad), -1);
    EXPECT_EQ(w->SetStoredView(bad, 0, 0, 1), -1);
    double cx = 7, cy = 7, z = 7;
    EXPECT_EQ(w->GetStoredView(bad, &cx, &cy, &z), -1);
    EXPECT_EQ(cx, 7);
    EXPECT_EQ(z, 7);
  }
  double cx, cy, z;
  ASSERT_EQ(w->GetStoredView(5, &cx, &cy, &z), 0);
  EXPECT_DOUBLE_EQ(cx, 1000.0);  // -Fx * S
  EXPECT_DOUBLE_EQ(cy, -400.0);
  EXPECT_DOUBLE_EQ(z, 3.0);
  w->ZoomReset();
  w->SetViewState(1);
  w->m_prevZoom = 7.0;
  ASSERT_EQ(w->RestoreWindow(5), 0);
  EXPECT_DOUBLE_EQ(w->GetZoomRate(), 3.0);
  EXPECT_DOUBLE_EQ(w->m_offsetX, -10.0);
  EXPECT_EQ(w->GetViewState(), 1);       // the callers repaint the whole window
  EXPECT_DOUBLE_EQ(w->m_prevZoom, 7.0);  // restoring keeps the previous view

  ASSERT_EQ(w->SetStoredView(0, 2000.0, -300.0, 0.5), 0);
  // Storing a world centre reverses the conversion above: -2000 / 100 = -20 and 300 / 100 = 3.
  EXPECT_DOUBLE_EQ(w->m_storedViews[0].offsetX, -20.0);
  EXPECT_DOUBLE_EQ(w->m_storedViews[0].offsetY, 3.0);
  // SetStatus and GetStatus use the same conversion on the live view, so centre -500 becomes
  // offset 5; like RestoreWindow, setting it leaves the previous view as it was.
  w->SetStatus(-500.0, 100.0, 2.5);
  w->GetStatus(&cx, &cy, &z);
  EXPECT_DOUBLE_EQ(cx, -500.0);
  EXPECT_DOUBLE_EQ(cy, 100.0);
  EXPECT_DOUBLE_EQ(z, 2.5);
  EXPECT_DOUBLE_EQ(w->m_offsetX, 5.0);
  EXPECT_DOUBLE_EQ(w->m_prevZoom, 7.0);
}

}  // namespace
