// The drawing commands' tests beside the view fixture: current styles to
// check on the stored prims, values typed into the parameter box with
// Return or Tab, and outlines drawn straight into the project to pick.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "core/api/windows.h"
#include "core/commands/tests/viewfixture.h"
#include "core/shell/viewctl.h"

namespace cmdtest {

class ShapeTest : public ViewTest {
 protected:
  static constexpr short kColor = 5, kLStyle = 3, kPattern = 4;

  void SetUp() override {
    ViewTest::SetUp();
    CAD_FileData& f = Current();
    CAD_ColorStruct c{};
    c.Id = kColor;
    f.m_colors.Set(&c, f.m_colors.Count());
    f.m_colors.SetCur(kColor);
    CAD_LStyleStruct l{};
    l.Id = kLStyle;
    f.m_lstyles.Set(&l, f.m_lstyles.Count());
    f.m_lstyles.SetCur(kLStyle);
    CAD_PatternStruct p{};
    p.Id = kPattern;
    f.m_patterns.Set(&p, f.m_patterns.Count());
    f.m_patterns.SetCur(kPattern);
  }
  void TearDown() override {
    CLI_SetDrawAngle(0.0);
    ViewTest::TearDown();
  }

  // The box as the command shows it with the given fields typed over, then
  // Return (Tab and Return, as the key does) or Tab alone, at (x, y).
  void Type(double x, double y, std::vector<std::pair<int, double>> fields, bool enter = true) {
    double v[10] = {};
    if (CommandState.Command) CommandState.Command->GetParam(v);
    for (auto& f : fields) v[f.first] = f.second;
    ViewControl.Tab(x, y, v);
    if (enter) ViewControl.Return(x, y, v);
    Current();
  }
  // A move to the point (at another screen point each time, since the view
  // passes on only moves that change it) and a click there.
  void Step(double x, double y) {
    moves_ = (moves_ + 1) % 40;
    Move(x, y, 60 + moves_, 70 + moves_);  // inside the frame strips
  }
  void MoveClick(double x, double y) {
    Step(x, y);
    Click(x, y);
  }
  int moves_ = 0;
  // The elements of the only live prim (a failure when there are more or
  // none).
  std::vector<Element> Only() {
    std::vector<LONG> prims = LivePrims();
    EXPECT_EQ(prims.size(), 1u);
    return prims.empty() ? std::vector<Element>{} : Elements(prims.back());
  }
  std::vector<Element> Last() {
    std::vector<LONG> prims = LivePrims();
    return prims.empty() ? std::vector<Element>{} : Elements(prims.back());
  }
  const CAD_PrimRec* LastPrim() {
    std::vector<LONG> prims = LivePrims();
    return prims.empty() ? nullptr : Current().PrimAt(prims.back());
  }
  // The elements as stored, not as the window shows them.
  std::vector<Element> Stored(LONG prim) { return Elements(prim, true); }
  // A polyline (closed when the last point is the first) or a circle drawn
  // straight into the project as one prim, pickable at once.
  LONG AddPolyline(const std::vector<std::pair<double, double>>& pts) {
    return AddPrim([&](CAD_FileData& f) {
      f.DrawMove(pts[0].first, pts[0].second);
      for (size_t i = 1; i < pts.size(); ++i) f.DrawLineTo(pts[i].first, pts[i].second);
    });
  }
  void ExpectStyles(const CAD_PrimRec* p, bool pattern) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Color, kColor);
    EXPECT_EQ(p->LStyle, kLStyle);
    if (pattern) {
      EXPECT_EQ(p->Pattern, kPattern);
    }
    EXPECT_EQ(p->Layer, CurWindow->FindDrawLayer());
  }
  void Undo() { Menu(211); }
};

}  // namespace cmdtest
