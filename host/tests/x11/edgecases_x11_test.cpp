// Edge cases of the editing commands as a person meets them on a virtual X
// display: a chamfer of distance 0 and a rounding of radius 0 (the lines
// meet at their corner and nothing joins them), a line's end dragged back
// past its other end (the line turns round), and a line moved onto another
// layer by the element layer change and its finish button, then undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/commands/chamfer.h"
#include "core/commands/layerchange.h"
#include "core/commands/rounding.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

using Line = ViewLine;

size_t Arcs() {
  size_t n = 0;
  CAD_FileData* f = ViewFile();
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;) n += k == 5;
  }
  return n;
}

// The L of (120,300)-(420,300) and (420,300)-(420,140), as drawn.
void DrawCorner(Session& s, Line* h, Line* v) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{420, 300}, {420, 140}}));
  ASSERT_EQ(ViewLines().size(), 2u);
  *h = ViewLines()[0], *v = ViewLines()[1];
}

// The lines cut at a point short of the corner and then closed again at
// distance or radius 0: both lines end at their crossing, nothing joins them.
template <class Command>
void ZeroCorner(Session& s, Command& command, const char* item, std::function<bool()> built) {
  ClearDrawing(s);
  Line h, v;
  DrawCorner(s, &h, &v);
  double zero[1] = {0};
  command.SetParam(zero);
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"角処理", item});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "both lines", {{270, 300}, {420, 220}}, [&command] { return command.m_step == 2; }));
  steps.push_back(ClicksInView(s, "confirm", {{300, 200}}, built));
  ASSERT_TRUE(s.Run(steps)) << item;
  std::vector<Line> now = ViewLines();
  EXPECT_EQ(now.size(), 2u) << item;
  EXPECT_EQ(Arcs(), 0u) << item;
  for (const Line& l : now) {
    const bool atCorner = (std::fabs(l[0] - h[2]) < 1e-6 && std::fabs(l[1] - h[3]) < 1e-6) ||
                          (std::fabs(l[2] - h[2]) < 1e-6 && std::fabs(l[3] - h[3]) < 1e-6);
    EXPECT_TRUE(atCorner) << item << ": " << l[0] << " " << l[1] << " " << l[2] << " " << l[3];
  }
  EscapeCommand(s);
}

void ExtendBackwards(Session& s) {
  ClearDrawing(s);
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  const Line line = ViewLines()[0];
  const double scale = (line[2] - line[0]) / 300.0;
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"線延長"});
  ASSERT_FALSE(steps.empty());
  // The right end taken and dragged to the left of the left end.
  steps.push_back(ClicksInView(s, "pick near the end, then past the other end", {{400, 300}, {60, 300}},
                               [line] { return !ViewLines().empty() && std::fabs(ViewLines()[0][2] - line[2]) > 1e-6; }));
  ASSERT_TRUE(s.Run(steps));
  const Line l = ViewLines().at(0);
  // From the new point to the end that stayed.
  EXPECT_NEAR(l[0], line[0] - 60 * scale, 1.5 * scale);
  EXPECT_NEAR(l[2], line[0], 1e-9);
  EXPECT_NEAR(l[1], line[1], 1e-9);
  EXPECT_NEAR(l[3], line[1], 1e-9);
  EscapeCommand(s);
}

void LayerChange(Session& s) {
  ClearDrawing(s);
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  auto layerOfLine = [] {
    CAD_FileData* file = ViewFile();
    for (LONG i = 0; file && i < file->CountPrim(); ++i)
      if (!(file->PrimAt(i)->Flags & PRIM_DELETE)) return LONG(file->PrimAt(i)->Layer);
    return LONG(-1);
  };
  const LONG before = layerOfLine();
  const Line drawn = ViewLines().at(0);
  ASSERT_GE(AddViewLayer("Wall"), 0);
  CAD_WindowData* w = s.ViewWindow();
  w->UpdateLayers(1);
  LONG wall = -1;
  for (LONG i = 0; i < w->CountLayer(); ++i) {
    CAD_LayerRec l{};
    if (w->GetLayer(&l, i) == 0 && std::string(l.Name) == "Wall") wall = i;
  }
  ASSERT_GE(wall, 0);
  const LONG oldDrawLayer = w->GetDrawLayerIdx();
  w->SetDrawLayer(wall);

  std::vector<Step> steps = MenuPathSteps(s, "編集", {"要素ﾚｲﾔ変更"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "pick the line", {{270, 300}}, [] { return ElemLayerCom.m_count == 1; }));
  ASSERT_TRUE(s.Run(steps));
  ASSERT_TRUE(ClickButtonOf(s, "要素レイヤ変更", "終了", [before, layerOfLine] { return layerOfLine() != before; }));
  EXPECT_EQ(LivePrims(), 1u);
  const Line moved = ViewLines().at(0);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(moved[k], drawn[k], 1e-9);
  const std::string undo = MenuKeyOf(s, 211);
  EXPECT_TRUE(s.Do("undo", "xdotool key " + undo, [before, layerOfLine] { return layerOfLine() == before; }));
  EXPECT_EQ(LivePrims(), 1u);
  EscapeCommand(s);
  w->SetDrawLayer(oldDrawLayer);
}

void EdgeCases(Session& s) {
  ZeroCorner(s, ChamferCom, "角取り", [] { return ChamferCom.m_step == 0; });
  ZeroCorner(s, RoundCom, "丸め", [] { return RoundCom.m_step == 0; });
  double reset[1] = {100};
  ChamferCom.SetParam(reset);
  RoundCom.SetParam(reset);
  ExtendBackwards(s);
  LayerChange(s);
}

TEST(X11EditEdges, APersonChamfersAtZeroDragsAnEndBackAndChangesALayer) { InChild("edgecases", false, EdgeCases); }

}  // namespace
