// The editing commands' tests beside the shape fixture: prims of any
// elements drawn straight into the project, and the stored lines and arcs
// compared with what they should be.
#pragma once

#include <cstring>

#include "core/api/planlayer.h"
#include "core/commands/tests/shapefixture.h"

namespace cmdtest {

class ElementTest : public ShapeTest {
 protected:
  static constexpr double kTol = 1e-6;

  static void ExpectLine(const Element& e, double x1, double y1, double x2, double y2) {
    EXPECT_EQ(e.kind, 2);
    EXPECT_NEAR(e.v[0], x1, kTol);
    EXPECT_NEAR(e.v[1], y1, kTol);
    EXPECT_NEAR(e.v[2], x2, kTol);
    EXPECT_NEAR(e.v[3], y2, kTol);
  }
  static void ExpectArc(const Element& e, double cx, double cy, double r, double start, double end) {
    EXPECT_EQ(e.kind, 5);
    EXPECT_NEAR(e.v[0], cx, kTol);
    EXPECT_NEAR(e.v[1], cy, kTol);
    EXPECT_NEAR(e.v[2], r, kTol);
    EXPECT_NEAR(e.v[3], start, kTol);
    EXPECT_NEAR(e.v[4], end, kTol);
  }
  // The corner of the corner commands' tests: a line to (1000, 0) and one
  // up from there, two prims.
  void AddCorner() {
    AddLine(0, 0, 1000, 0);
    AddLine(1000, 0, 1000, 1000);
  }
  // Both lines of that corner (or of an outline along it) picked on the
  // parts that stay.
  void PickCorner() {
    Click(500, 0);
    Click(1000, 500);
  }
  // A second layer in the current plan, named `name`, with the draw layer's
  // width and length, `scale` times its scale and its origin moved by
  // (dx, dy) from the draw layer's; the index of a layer other than the draw
  // layer (the new one), -1 when none.
  LONG AddOtherLayer(const char* name, double scale = 1, double dx = 0, double dy = 0) {
    const LONG drawLayer = CurWindow->FindDrawLayer();
    CAD_LayerRec base;
    if (CurWindow->GetLayer(&base, drawLayer) < 0) return -1;
    CLI_LayerStruct l{};
    std::strncpy(l.Name, name, sizeof l.Name - 1);
    l.Mode = 2;
    l.Scale = base.Scale * scale, l.Width = base.Width, l.Length = base.Length;
    if (dx != 0 || dy != 0) l.OriginX = base.OriginX + dx, l.OriginY = base.OriginY + dy;
    CLI_InsertLayer(CLI_GetCurPlan(), &l, 1);
    Current();
    LONG other = -1;
    for (LONG i = 0; i < CurWindow->CountLayer(); ++i)
      if (i != drawLayer) other = i;
    return other;
  }
  // The prim's elements without its pen moves.
  std::vector<Element> Shapes(LONG prim) {
    std::vector<Element> out;
    for (const Element& el : Elements(prim))
      if (el.kind != 1) out.push_back(el);
    return out;
  }
  // The command of the menu id picks the element at p (its step 1 then),
  // the pointer moves to q and a click there fixes it.
  template <class Command>
  void PickAndDrag(int menu, Command& command, double px, double py, double qx, double qy) {
    Menu(menu);
    ASSERT_EQ(CommandState.Command, &command);
    Click(px, py);
    ASSERT_EQ(command.m_step, 1);
    Step(qx, qy);
    Click(qx, qy);
  }
  // Those of every live prim, in prim order.
  std::vector<std::vector<Element>> Drawn() {
    std::vector<std::vector<Element>> out;
    for (LONG p : LivePrims()) out.push_back(Shapes(p));
    return out;
  }
};

}  // namespace cmdtest
