// The redraw entries of stored fittings called by another module: a test
// plug-in loaded with dlopen calls them by their exported names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/elements/arcfix.h"
#include "core/elements/fittings.h"
#include "core/elements/sectfit.h"
#include "core/elements/tests/elementfixture.h"

namespace elmtest {
namespace {

using PlanFn = void (*)(LONG, char*, double*, double*, double*, int, int, short, short);
using ArcFn = void (*)(LONG, char*, double*, double*, double*, int, int, short);
using SectFn = void (*)(LONG, char*, double*, double*, double*, int, int, short);
using QuadFn = int (*)(LONG);

// Goes through a module loaded at run time, so the cases cover the exported names as well as what
// a redraw does to the project held by this program. Each case places a fitting by clicks, fetches
// an entry by name and hands it the stored object's number. A pointer from Entry is valid only
// while module_ stays loaded.
class RedrawPlugin : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    FitPlaneCom.ForgetCurrent();
    FitSectCom.ForgetCurrent();
    const std::string dll = std::string(TEKUMA_BINARY_DIR) + "/testplugins/elements/TestRedraw.dll";
    // RTLD_NOW binds every symbol at load, so an unresolved one fails here with its dlerror text
    // and not at the first call. RTLD_LOCAL keeps the plug-in's names out of the global lookup;
    // they are reached through this handle.
    module_ = dlopen(dll.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown runs even after the assertion in SetUp has failed, so module_ may be null here.
    if (module_) dlclose(module_);
    SetMode(1);
    ElementTest::TearDown();
  }
  // The cast is unchecked: F must match the exported signature exactly. An unknown name gives
  // null, which the cases test before calling.
  template <class F>
  F Entry(const char* name) {
    return reinterpret_cast<F>(dlsym(module_, name));
  }
  void* module_ = nullptr;
};

TEST_F(RedrawPlugin, APlanDoorIsReplacedThroughThePlugIn) {
  PlanFn redraw = Entry<PlanFn>("RedrawPlan");
  ASSERT_NE(redraw, nullptr);
  ELM_Setting("壁", "param", 0) = 150;
  Menu(505);
  TwoPoints(0, 0, 4000, 0, 4000, 0);
  Menu(511);
  Type(2000, 40, {{0, 800}, {1, 0}, {2, 30}, {3, 10}, {4, 0}}, false);
  Step(2000, 75);
  MoveClick(2000, 40);
  std::vector<ElementObject> doors = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(doors.size(), 1u);
  const LONG old = doors[0].object;
  // The first five values follow the fields typed above; only the width differs, 800 before and
  // 1000 now.
  double values[6] = {1000, 0, 30, 10, 0, 1}, previous[6] = {800, 0, 30, 10, 0, 1}, base[2] = {2000, 0};
  const LONG records = Current().CountObject();
  redraw(old, const_cast<char*>("片側開き（平面）"), values, previous, base, 1, 0, 0, 0);
  EXPECT_EQ(Current().CountObject(), records) << "a preview writes no record";
  redraw(old, const_cast<char*>("片側開き（平面）"), values, previous, base, 1, 1, 0, 0);
  doors = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(doors.size(), 1u);
  // A redraw puts a new object in place of the old one, so a number kept from before it no longer
  // names the door.
  EXPECT_NE(doors[0].object, old);
  EXPECT_EQ(doors[0].Attr("開口巾１"), "1000");
}

TEST_F(RedrawPlugin, ASectionGrilleIsRedrawnAndTheFirstSelectedObjectReselected) {
  SectFn redraw = Entry<SectFn>("RedrawSect");
  QuadFn quadrant = Entry<QuadFn>("SectQuadrant");
  ASSERT_NE(redraw, nullptr);
  ASSERT_NE(quadrant, nullptr);
  SetMode(0);
  Menu(518);
  Type(0, 0, {{0, 800}, {1, 800}, {2, 8}, {3, 0}}, false);
  MoveClick(0, 0);
  EXPECT_EQ(FitSectCom.m_quadrant, 0);
  MoveClick(5000, 0);
  std::vector<ElementObject> g = OfType("TKMD:面格子（断面）");
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(quadrant(g[0].object), 0);
  // The other grille selected first: the redraw selects it again.
  const LONG other = g[1].object;
  CLI_SelectObject(other, SELECT_REPLACE);
  ASSERT_EQ(CLI_CountSelectObject(), 1);
  // Sizes stand in the order of the typed fields: width 1200, height 900, 4 divisions.
  double sizes[4] = {1200, 900, 4, 0}, base[2] = {0, 0};
  const LONG records = Current().CountObject();
  redraw(g[0].object, const_cast<char*>("面格子（断面）"), sizes, nullptr, base, 1, 0, 0);
  EXPECT_EQ(Current().CountObject(), records) << "a preview writes no record";
  ASSERT_EQ(CLI_StartSelectObject(), 1);
  EXPECT_EQ(CLI_GetSelectObject(), other);
  // A name outside the table changes nothing.
  redraw(g[0].object, const_cast<char*>("窓"), sizes, nullptr, base, 1, 1, 0);
  EXPECT_EQ(Current().CountObject(), records);
  redraw(g[0].object, const_cast<char*>("面格子（断面）"), sizes, nullptr, base, 1, 1, 0);
  std::vector<ElementObject> now = OfType("TKMD:面格子（断面）");
  ASSERT_EQ(now.size(), 2u);
  // The rebuilt grille is listed last, so the untouched one moves from index 1 to index 0.
  EXPECT_EQ(now[0].object, other);
  EXPECT_EQ(now[1].Attr("開口巾"), "1200");
  EXPECT_EQ(now[1].Attr("分割数"), "4");
}

TEST_F(RedrawPlugin, AnArcFixWindowIsRedrawnInItsWall) {
  ArcFn redraw = Entry<ArcFn>("RedrawArc");
  QuadFn quadrant = Entry<QuadFn>("ArcQuadrant");
  ASSERT_NE(redraw, nullptr);
  ASSERT_NE(quadrant, nullptr);
  DrawArcWall();  // centre (6000, 2000), radius 1500, 200 thick
  Menu(559);
  Type(0, 0, {{0, 600}, {2, 30}, {3, 10}, {4, 0}}, false);
  // The radius runs to the middle of the wall, so the outer face is at 6000 + 1500 + 200 / 2 =
  // 7600.
  MoveClick(7600, 2000);
  std::vector<ElementObject> w = OfType("TKMD:円弧ＦＩＸ窓（平面）");
  ASSERT_EQ(w.size(), 1u);
  // Read before the redraw, because that replaces the object.
  const int q = quadrant(w[0].object);
  // The base as placed: on the wall's outer face.
  double values[6] = {800, 0, 30, 10, 0, 1}, base[2] = {7600, 2000};
  redraw(w[0].object, const_cast<char*>("円弧ＦＩＸ窓（平面）"), values, nullptr, base, 1, 1, 0);
  std::vector<ElementObject> now = OfType("TKMD:円弧ＦＩＸ窓（平面）");
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0].object, w[0].object);
  EXPECT_EQ(now[0].Attr("開口巾"), "800");
  EXPECT_EQ(quadrant(now[0].object), q) << "the same side of the wall";
}

}  // namespace
}  // namespace elmtest
