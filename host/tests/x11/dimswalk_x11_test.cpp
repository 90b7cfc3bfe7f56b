// Dimensions and hatching walked through as a new user meets them on a
// virtual X display, with the odd input a person gives: the same point
// clicked twice, a chain with two points straight above each other,
// parallel lines for an angle, a rectangle without width, a circle without
// radius, a self-crossing polygon, an open outline picked for hatching or
// filled with one click. Each walk checks the figure drawn (values and
// places) or the refusal shown, and that nothing was inserted when refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/api/messages.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/commands/dimensions.h"
#include "core/commands/hatchcmds.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/systembar.h"

namespace {

using namespace x11app;

std::vector<DWORD> g_messages;

bool Told(DWORD n) { return std::find(g_messages.begin(), g_messages.end(), n) != g_messages.end(); }

// An element of a live prim, with its prim's number.
struct Element {
  LONG prim;
  char kind;
  double v[10];
  std::string text;
};
std::vector<Element> Elements() {
  std::vector<Element> out;
  CAD_FileData* f = CurFile;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    Element e{};
    e.prim = i;
    while ((e.kind = f->GetPrimData(e.v)) != 0) {
      e.text.clear();
      if (e.kind == 7) {
        const char* shown = f->GetPrimSunpoText();
        if (!shown) shown = f->GetPrimText();
        e.text = shown ? shown : "";
      }
      out.push_back(e);
    }
  }
  return out;
}

std::vector<Element> OfKind(char kind) {
  std::vector<Element> out;
  for (const Element& e : Elements())
    if (e.kind == kind) out.push_back(e);
  return out;
}

// The drawing point under a point of the view.
struct Pt {
  double x, y;
};
Pt World(Session& s, POINT p) {
  Pt w{};
  s.ViewWindow()->ScreenToWorld(int(p.x), int(p.y), &w.x, &w.y);
  return w;
}

// How far a clicked place may lie from the pixel's drawing point: a pixel,
// and the rounding of clicked points to the 100 of the point pitch.
double Pixel(Session& s) {
  Pt a = World(s, {100, 100}), b = World(s, {101, 100});
  return std::fabs(b.x - a.x) + 100.0;
}

Step Clicks(Session& s, const std::string& what, const std::vector<POINT>& points, std::function<bool()> done) {
  return ClicksInView(s, what, points, std::move(done));
}

Step Key(const std::string& key, std::function<bool()> done) {
  return Step{"key " + key, [key] { return "xdotool key " + key; }, std::move(done)};
}

// A command chosen through the menus, then the steps that follow it.
bool ByMenu(Session& s, const std::vector<const char*>& path, std::vector<Step> then) {
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", path);
  if (steps.empty()) return false;
  steps.back().done = [] { return x11test::MenuWindows().empty(); };
  steps.insert(steps.end(), then.begin(), then.end());
  return s.Run(steps);
}

// ---- Dimensions ---------------------------------------------------------------

void PointToPointTwiceOnOnePoint(Session& s) {
  g_messages.clear();
  const size_t before = LivePrims();
  // The first point clicked again: refused, nothing drawn; then the real end.
  EXPECT_TRUE(ByMenu(s, {"寸法線", "点間"},
                     {Clicks(s, "one point twice", {{150, 450}, {150, 450}}, [] { return Told(1722); }),
                      Clicks(s, "the end", {{450, 450}}, [before] { return LivePrims() == before + 1; })}));
  EXPECT_TRUE(Told(1722)) << "the repeated point is refused with its message";
  const std::vector<Element> dims = OfKind(8);
  ASSERT_EQ(dims.size(), 1u);
  const Pt a = World(s, {150, 450}), b = World(s, {450, 450});
  EXPECT_NEAR(dims[0].v[0], a.x, Pixel(s));
  EXPECT_NEAR(dims[0].v[2], b.x, Pixel(s));
}

void ChainWithAStraightPair(Session& s) {
  // Points A, B straight above A, C to the right: placed above the points,
  // the horizontal chain measures only A-C (B has A's x).
  g_messages.clear();
  const size_t dims = OfKind(8).size();
  const POINT A{150, 300}, B{150, 250}, C{350, 300}, place{250, 150};
  EXPECT_TRUE(ByMenu(s, {"寸法線", "水平・垂直"},
                     {Clicks(s, "three points, the last twice", {A, B, C, C}, [] { return Told(1692); }),
                      Clicks(s, "the dimension line", {place}, [dims] { return OfKind(8).size() == dims + 1; })}));
  const std::vector<Element> all = OfKind(8);
  ASSERT_EQ(all.size(), dims + 1);
  const Element& d = all.back();
  const Pt a = World(s, A), c = World(s, C), p = World(s, place);
  const double px = Pixel(s);
  EXPECT_NEAR(d.v[0], a.x, px);
  EXPECT_NEAR(d.v[2], c.x, px);
  EXPECT_NEAR(d.v[1], p.y, px);
  EXPECT_NEAR(d.v[3], p.y, px);
}

void AngleOfParallelLines(Session& s) {
  g_messages.clear();
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 120}, {500, 120}}));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 180}, {500, 180}}));
  const size_t before = LivePrims();
  EXPECT_TRUE(ByMenu(s, {"寸法線", "角度"},
                     {Clicks(s, "two parallel lines", {{300, 120}, {300, 180}}, [] { return Told(1733); })}));
  EXPECT_EQ(LivePrims(), before) << "parallel lines give no angle";
  EXPECT_TRUE(s.Do("right button restarts", "xdotool click 3", [] { return true; }));
}

void RadiusFromTheCentreAndSlopeOfAFlatLine(Session& s) {
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円半径"}, {{650, 300}, {700, 300}}));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{600, 420}, {800, 420}}));
  g_messages.clear();
  const size_t before = LivePrims();
  // The circle picked, then its centre as the start: no point of the circle
  // lies that way.
  EXPECT_TRUE(ByMenu(s, {"寸法線", "半径"},
                     {Clicks(s, "the circle and its centre", {{700, 300}, {650, 300}}, [] { return Told(1744); })}));
  EXPECT_TRUE(s.Do("right button restarts", "xdotool click 3", [] { return true; }));
  EXPECT_TRUE(ByMenu(s, {"寸法線", "勾配"}, {Clicks(s, "a flat line", {{700, 420}}, [] { return Told(1752); })}));
  EXPECT_EQ(LivePrims(), before);
}

bool ErrorShown(const char* text) {
  const char* shown = ShellControl.GetErrorText();
  return shown && std::string(shown) == text;
}

void SteppedOnOneRow(Session& s) {
  // Three points on one row and the default interval of 3000: the inner
  // line stands 3000 in from the pointer. Placed nearer the row than that,
  // it would come out on the far side of the points (and the rubber band
  // showed nothing there): refused. Farther off, the stack stands between.
  const size_t dims = OfKind(8).size();
  const POINT A{100, 600}, B{200, 600}, C{350, 600}, tooNear{250, 570}, place{250, 420};
  const char* refused = "［寸法線/段違い］寸法線の位置が正しくありません。";
  ShellControl.ClearErrorText();
  EXPECT_TRUE(ByMenu(s, {"寸法線", "段違い寸法線"},
                     {Clicks(s, "three points, the last twice", {A, B, C, C}, [] { return SunpoStepCom.m_placing == 1; }),
                      Clicks(s, "too near the row", {tooNear}, [refused] { return ErrorShown(refused); }),
                      Clicks(s, "the outer line", {place}, [dims] { return OfKind(8).size() == dims + 2; })}));
  const std::vector<Element> all = OfKind(8);
  ASSERT_EQ(all.size(), dims + 2);
  const Pt a = World(s, A), b = World(s, B), c = World(s, C), p = World(s, place);
  const double px = Pixel(s), w = 3000.0;
  // Drawn from the last point down: A-C at the pointer, A-B one interval in.
  EXPECT_NEAR(all[dims].v[0], a.x, px);
  EXPECT_NEAR(all[dims].v[2], c.x, px);
  EXPECT_NEAR(all[dims].v[1], p.y, px);
  EXPECT_NEAR(all[dims + 1].v[0], a.x, px);
  EXPECT_NEAR(all[dims + 1].v[2], b.x, px);
  EXPECT_NEAR(all[dims + 1].v[1], p.y - w, px);
  EXPECT_GT(all[dims + 1].v[1], a.y) << "the inner line stands between the outer one and the points";
}

void LeaderCancelled(Session& s) {
  const size_t before = LivePrims();
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"寸法線", "引き出し線"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return TopShows("引き出し線"); };
  steps.push_back(ButtonStep(s, "引き出し線", "ｷｬﾝｾﾙ", [] { return !TopShows("引き出し線"); }));
  steps.push_back(Clicks(s, "clicks after the cancel", {{600, 150}, {700, 100}}, [] { return true; }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(LivePrims(), before) << "a cancelled leader draws nothing";
}

// The point-to-point dimension's text moved past its right end twice, then
// back to the middle: its two extra lines are made once, replaced, then
// taken away with the dimension's group.
void EditOutAndBack(Session& s) {
  const size_t lines = OfKind(2).size();
  auto Edit = [&s](POINT to, std::function<bool()> done) {
    return ByMenu(s, {"寸法線", "寸法線編集"}, {Clicks(s, "the dimension and the text's place", {{300, 450}, to}, done)});
  };
  auto TextAt = [](double x) {
    for (const Element& e : OfKind(7))
      if (std::fabs(e.v[0] - x) < 1.0) return true;
    return false;
  };
  EXPECT_TRUE(Edit({560, 450}, [lines] { return OfKind(2).size() == lines + 2; }));
  // A rewritten prim comes last: the edited dimension.
  const std::vector<Element> dims = OfKind(8);
  ASSERT_FALSE(dims.empty());
  EXPECT_NEAR(dims.back().v[1], World(s, {300, 450}).y, Pixel(s));
  const double end = std::fmax(dims.back().v[0], dims.back().v[2]);
  EXPECT_GT(OfKind(7).back().v[0], end) << "the text stands beyond the right end";
  const double first = OfKind(7).back().v[0];
  EXPECT_TRUE(Edit({620, 450}, [first, TextAt] { return !TextAt(first); }));
  EXPECT_EQ(OfKind(2).size(), lines + 2) << "the extra lines are replaced, not added";
  EXPECT_TRUE(Edit({300, 480}, [lines] { return OfKind(2).size() == lines; }));
}

void DimensionsWalk(Session& s) {
  CLI_MessageHook = [](DWORD n) { g_messages.push_back(n); };
  PointToPointTwiceOnOnePoint(s);
  ChainWithAStraightPair(s);
  AngleOfParallelLines(s);
  RadiusFromTheCentreAndSlopeOfAFlatLine(s);
  SteppedOnOneRow(s);
  LeaderCancelled(s);
  EditOutAndBack(s);
  CLI_MessageHook = nullptr;
}

TEST(X11DimensionsWalk, OddInputToTheDimensionCommands) { InChild("dimswalk", false, DimensionsWalk); }

// ---- Hatching and filling ---------------------------------------------------------

void RectangleWithoutWidth(Session& s) {
  g_messages.clear();
  const size_t before = LivePrims();
  EXPECT_TRUE(ByMenu(s, {"ﾊｯﾁﾝｸﾞ", "矩形"},
                     {Clicks(s, "two corners straight above each other", {{120, 120}, {120, 220}},
                             [] { return Told(1792); }),
                      Clicks(s, "a real corner", {{220, 220}}, [before] { return LivePrims() == before + 1; })}));
  EXPECT_EQ(LivePrims(), before + 1);
}

// Turned by 30 degrees (as typed into the parameter box), a rectangle whose
// second corner is its first has no area either: refused, nothing drawn.
void TurnedRectangleOnOnePoint(Session& s) {
  g_messages.clear();
  const size_t before = LivePrims();
  double angle[1] = {30};
  HatchRectCom.SetParam(angle);
  EXPECT_TRUE(ByMenu(s, {"ﾊｯﾁﾝｸﾞ", "矩形"},
                     {Clicks(s, "one corner twice", {{650, 200}, {650, 200}}, [] { return Told(1792); })}));
  EXPECT_EQ(LivePrims(), before);
  double flat[1] = {0};
  HatchRectCom.SetParam(flat);
  EXPECT_TRUE(s.Do("right button restarts", "xdotool click 3", [] { return true; }));
}

void CircleWithoutRadius(Session& s) {
  g_messages.clear();
  const size_t before = LivePrims();
  EXPECT_TRUE(ByMenu(s, {"塗りつぶし", "円"},
                     {Clicks(s, "centre and the same point", {{320, 170}, {320, 170}}, [] { return Told(1852); }),
                      Clicks(s, "a radius", {{360, 170}}, [before] { return LivePrims() == before + 1; })}));
  // The colour the fill command made current is the one its box shows.
  EXPECT_EQ(APP_GetColorBoxSelData(), CLI_GetCurColor());
}

void SelfCrossingPolygon(Session& s) {
  g_messages.clear();
  const size_t before = LivePrims();
  EXPECT_TRUE(ByMenu(s, {"ﾊｯﾁﾝｸﾞ", "多角形"},
                     {Clicks(s, "a bow tie", {{420, 120}, {520, 220}, {520, 120}, {420, 220}},
                             [] { return Told(1812); }),
                      Key("End", [before] { return LivePrims() == before + 1; })}));
}

void OpenOutlinePicked(Session& s) {
  // Three sides of a square: open.
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 320}, {220, 320}}));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{220, 320}, {220, 420}}));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{220, 420}, {120, 420}}));
  g_messages.clear();
  const size_t before = LivePrims();
  EXPECT_TRUE(ByMenu(s, {"ﾊｯﾁﾝｸﾞ", "図形"}, {Clicks(s, "an open line", {{170, 320}}, [] { return Told(1821); })}));
  g_messages.clear();
  EXPECT_TRUE(ByMenu(s, {"塗りつぶし", "ﾜﾝﾎﾟｲﾝﾄ面塗り"},
                     {Clicks(s, "the open outline", {{220, 370}}, [] { return Told(2351); })}));
  EXPECT_EQ(LivePrims(), before) << "an open outline is neither hatched nor filled";
  // The fourth side closes it: one click fills the square.
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 420}, {120, 320}}));
  const size_t closed = LivePrims();
  EXPECT_TRUE(ByMenu(s, {"塗りつぶし", "ﾜﾝﾎﾟｲﾝﾄ面塗り"},
                     {Clicks(s, "the closed outline", {{220, 370}}, [closed] { return LivePrims() == closed + 1; })}))
      << [] { std::string m; for (DWORD n : g_messages) m += " " + N(n); return m; }();
}

void HatchingWalk(Session& s) {
  CLI_MessageHook = [](DWORD n) { g_messages.push_back(n); };
  RectangleWithoutWidth(s);
  TurnedRectangleOnOnePoint(s);
  CircleWithoutRadius(s);
  SelfCrossingPolygon(s);
  OpenOutlinePicked(s);
  CLI_MessageHook = nullptr;
}

TEST(X11HatchingWalk, OddInputToTheHatchingAndFillCommands) { InChild("hatchwalk", false, HatchingWalk); }

}  // namespace
