// Corners inside one prim as a person meets them on a virtual X display: a
// polyline drawn from the menu has its corner chamfered (the new segment
// sits between the two in the prim's order), a rectangle has the corner
// between its last and first sides rounded (the arc closes the outline at
// its end), and each is undone by the key the edit menu shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/commands/chamfer.h"
#include "core/commands/rounding.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// One drawing element: its kind and its first values.
struct Element {
  char kind;
  std::array<double, 6> v;
};

// The elements of the one live prim, in order (empty unless there is one).
std::vector<Element> OnlyPrim() {
  std::vector<Element> out;
  CAD_FileData* f = ViewFile();
  LONG live = -1, count = 0;
  for (LONG i = 0; f && i < f->CountPrim(); ++i)
    if (!(f->PrimAt(i)->Flags & PRIM_DELETE)) live = i, ++count;
  if (count != 1) return out;
  f->StartPrimData(live);
  double v[10];
  for (char k; (k = f->GetPrimData(v)) != 0;)
    if (k != 1) out.push_back({k, {v[0], v[1], v[2], v[3], v[4], v[5]}});
  return out;
}

bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

void ChamferPolyline(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"線", "連続"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.push_back(ClicksInView(s, "the polyline's points", {{120, 300}, {420, 300}, {420, 140}},
                               [] { return FindWindowA(nullptr, "連続線") != nullptr; }));
  steps.push_back(ButtonStep(s, "連続線", "終了", [] { return OnlyPrim().size() == 2; }));
  ASSERT_TRUE(s.Run(steps));
  EscapeCommand(s);
  const std::vector<Element> drawn = OnlyPrim();
  const auto& a = drawn[0].v;
  const auto& b = drawn[1].v;
  const double d = (a[2] - a[0]) / 4;
  double distance[1] = {d};
  ChamferCom.SetParam(distance);
  steps = MenuPathSteps(s, "編集", {"角処理", "角取り"});
  steps.push_back(ClicksInView(s, "both segments", {{270, 300}, {420, 220}}, [] { return ChamferCom.m_step == 2; }));
  steps.push_back(ClicksInView(s, "confirm", {{300, 200}}, [] { return OnlyPrim().size() == 3; }));
  ASSERT_TRUE(s.Run(steps));
  // In order: the first side cut short, the chamfer, the second side.
  const std::vector<Element> now = OnlyPrim();
  const double up = b[3] > b[1] ? 1 : -1;
  ASSERT_EQ(now.size(), 3u);
  EXPECT_TRUE(Near(now[0].v[0], a[0]) && Near(now[0].v[2], a[2] - d)) << now[0].v[0] << " " << now[0].v[2];
  EXPECT_TRUE(Near(now[1].v[0], a[2] - d) && Near(now[1].v[1], a[3]) && Near(now[1].v[2], b[0]) &&
              Near(now[1].v[3], b[1] + up * d))
      << now[1].v[0] << " " << now[1].v[1] << " " << now[1].v[2] << " " << now[1].v[3];
  EXPECT_TRUE(Near(now[2].v[1], b[1] + up * d) && Near(now[2].v[3], b[3]));
  const std::string undo = MenuKeyOf(s, 211);
  EXPECT_TRUE(s.Do("undo", "xdotool key " + undo, [] { return OnlyPrim().size() == 2; }));
  EscapeCommand(s);
  double reset[1] = {100};
  ChamferCom.SetParam(reset);
}

void RoundRectangle(Session& s) {
  ClearDrawing(s);
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"多角形", "長方形・対角"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "two corners", {{120, 140}, {420, 300}}, [] { return OnlyPrim().size() == 4; }));
  ASSERT_TRUE(s.Run(steps));
  EscapeCommand(s);
  const std::vector<Element> drawn = OnlyPrim();
  ASSERT_EQ(drawn.size(), 4u);
  // The first side's start is where the last side ends: the corner to round.
  const double cx = drawn[0].v[0], cy = drawn[0].v[1];
  ASSERT_TRUE(Near(drawn[3].v[2], cx) && Near(drawn[3].v[3], cy));
  double scale = 0;
  for (const Element& e : drawn) scale = std::max(scale, std::fabs(e.v[2] - e.v[0]) / 300.0);
  ASSERT_GT(scale, 0);
  // Where that corner shows, and a point a third along each of its sides.
  double minX = 1e300, maxY = -1e300;
  for (const Element& e : drawn) minX = std::min({minX, e.v[0], e.v[2]}), maxY = std::max({maxY, e.v[1], e.v[3]});
  const int px = int(std::lround(120 + (cx - minX) / scale)), py = int(std::lround(140 + (maxY - cy) / scale));
  auto along = [&](const Element& e, bool fromStart) {
    const double t = 1.0 / 3;
    const double x = fromStart ? e.v[0] + t * (e.v[2] - e.v[0]) : e.v[2] + t * (e.v[0] - e.v[2]);
    const double y = fromStart ? e.v[1] + t * (e.v[3] - e.v[1]) : e.v[3] + t * (e.v[1] - e.v[3]);
    return POINT{LONG(std::lround(px + (x - cx) / scale)), LONG(std::lround(py - (y - cy) / scale))};
  };
  const double r = 30 * scale;
  double radius[1] = {r};
  RoundCom.SetParam(radius);
  steps = MenuPathSteps(s, "編集", {"角処理", "丸め"});
  steps.push_back(ClicksInView(s, "last and first sides", {along(drawn[3], false), along(drawn[0], true)},
                               [] { return RoundCom.m_step == 2; }));
  steps.push_back(ClicksInView(s, "confirm", {{300, 220}}, [] { return OnlyPrim().size() == 5; }));
  ASSERT_TRUE(s.Run(steps));
  // The sides keep their order; the arc comes last, from the last side's
  // new end to the first side's new start.
  const std::vector<Element> now = OnlyPrim();
  ASSERT_EQ(now.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(now[size_t(i)].kind, 2) << i;
  EXPECT_EQ(now[4].kind, 5);
  EXPECT_NEAR(now[4].v[2], r, 1e-6);
  EXPECT_FALSE(Near(now[0].v[0], cx) && Near(now[0].v[1], cy)) << "the first side still starts at the corner";
  EXPECT_FALSE(Near(now[3].v[2], cx) && Near(now[3].v[3], cy)) << "the last side still ends at the corner";
  const std::string undo = MenuKeyOf(s, 211);
  EXPECT_TRUE(s.Do("undo", "xdotool key " + undo, [] { return OnlyPrim().size() == 4; }));
  EscapeCommand(s);
  double reset[1] = {100};
  RoundCom.SetParam(reset);
}

void Corners(Session& s) {
  ChamferPolyline(s);
  RoundRectangle(s);
}

TEST(X11PolyCorner, APersonChamfersAPolylineAndRoundsARectangleCorner) { InChild("polycorner", false, Corners); }

}  // namespace
