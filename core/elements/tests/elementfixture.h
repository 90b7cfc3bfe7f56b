// The element commands' tests: the application with its drawing view, the
// command settings at their defaults, drags as a person makes them, the
// element objects of the project with their type and attribute texts, and
// a small house plan drawn through the menu ids and clicks that later
// element tests add to.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/database/custmdata.h"
#include "core/api/windows.h"
#include "core/commands/params.h"
#include "core/commands/tests/shapefixture.h"
#include "core/elements/arcelems.h"
#include "core/elements/axisdata.h"
#include "core/elements/axisdlgs.h"
#include "core/elements/elemcom.h"
#include "core/elements/stairs.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/user/script.h"

namespace elmtest {

using cmdtest::Messages;

struct Segment {
  double x1, y1, x2, y2;
};

struct ElementObject {
  LONG object;
  std::string type;
  std::vector<std::pair<std::string, std::string>> attrs;  // system attributes, names without "TKMD:"
  std::vector<LONG> prims;
  std::string Attr(const std::string& name) const {
    for (const auto& a : attrs)
      if (a.first == name) return a.second;
    return "<none>";
  }
};

// The text of the last message box shown, empty when none was.
inline std::string LastBox() {
  for (auto it = script::History().rbegin(); it != script::History().rend(); ++it)
    if (it->kind == "messagebox") return it->text;
  return "";
}
// A window's text (up to 127 bytes).
inline std::string WindowText(HWND h) {
  char buf[128] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

class ElementTest : public cmdtest::ShapeTest {
 protected:
  // An arc wall drawn straight into the project: the two face arcs and the
  // two end lines of a quarter ring of the radius and thickness about the
  // origin. Its object.
  LONG ArcWall(double r, double t) {
    CAD_FileData& f = Current();
    const short type = CLI_GetObjectTypeId(const_cast<char*>("TKMD:円弧壁（平面）"));
    const LONG o = f.InsertObject(type);
    f.SetCurObject(o);
    std::string name = "TKMD:壁厚", value = ELM_Size(t);
    CLI_SetSystemAttribute(CLI_GetSystemAttTypeId(type, &name[0]), &value[0], 1, 1, 0);
    f.SetCurLayerIdx(CurWindow->FindDrawLayer());
    f.SetCurObject(o);
    const LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    const double ro = r + t / 2, ri = r - t / 2, q = 1.570796327;
    f.DrawArc(0, 0, ro, 0, q, q);
    f.DrawLine(0, ro, 0, ri);
    f.DrawArc(0, 0, ri, q, 0, -q);
    f.DrawLine(ri, 0, ro, 0);
    f.RefreshPrimExtent(p);
    f.SetUndo();
    return o;
  }

  // The project saved to "house.kmd" of the test's folder and loaded again:
  // the element objects come back with their types, attribute texts and
  // prim counts.
  void SaveLoadAndCompare(const std::vector<ElementObject>& drawn) {
    const std::string path = Win(dir_ + "/house.kmd");
    ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);
    ASSERT_EQ(Current().LoadProjectFile(path.c_str(), 0), 0);
    std::vector<ElementObject> loaded = Objects();
    ASSERT_EQ(loaded.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(drawn[i].type);
      EXPECT_EQ(loaded[i].type, drawn[i].type);
      EXPECT_EQ(loaded[i].attrs, drawn[i].attrs);
      EXPECT_EQ(loaded[i].prims.size(), drawn[i].prims.size());
    }
  }
  // The view over the drawing's rectangle painted into "house.png" of the
  // test's folder; *ox, *oy where the view's client corner lies in the
  // picture of the host window. Empty when it could not be saved.
  std::string PaintToPng(double x0, double y0, double x1, double y1, int* ox, int* oy) {
    CurWindow->ZoomRect(x0, y0, x1, y1);
    HWND h = view_->m_hWnd;
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    HDC dc = GetDC(h);
    const std::string png = dir_ + "/house.png";
    const bool saved = TekumaSavePng(dc, png.c_str());
    ReleaseDC(h, dc);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    RECT host{};
    GetWindowRect(host_, &host);
    *ox = origin.x - host.left, *oy = origin.y - host.top;
    return saved ? png : std::string();
  }
  // The lines python prints for the script and its arguments. The script
  // is a file of the system's own text (its literals are Shift-JIS).
  std::vector<std::string> Python(const std::string& script, const std::string& args) {
    const std::string file = dir_ + "/check.py";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return {};
    std::fputs("# -*- coding: cp932 -*-\n", f);
    std::fputs(script.c_str(), f);
    std::fclose(f);
    std::vector<std::string> out;
    FILE* p = popen(("/usr/bin/python3 '" + file + "' " + args).c_str(), "r");
    if (!p) return out;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string s = line;
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      out.push_back(s);
    }
    EXPECT_EQ(pclose(p), 0) << script;
    return out;
  }
  void SetUp() override {
    ShapeTest::SetUp();
    DRW_ResetCommandSettings();
    AxisData.Reset();
    // What the stair and arc command objects carry from one element to the
    // next, as the program starts with it, so that no test inherits the
    // clockwise turn or the stair's sides of another.
    for (CAD_StairComClass* c : {static_cast<CAD_StairComClass*>(&StairTurnCom),
                                 static_cast<CAD_StairComClass*>(&StairTurnRCom),
                                 static_cast<CAD_StairComClass*>(&StairStraightCom)})
      c->m_side = c->m_end = c->m_axis = 0;
    for (CAD_ArcElemComClass* c : {static_cast<CAD_ArcElemComClass*>(&ArcElemAngleCom),
                                   static_cast<CAD_ArcElemComClass*>(&ArcElemTwoPntCom),
                                   static_cast<CAD_ArcElemComClass*>(&ArcElemThreePntCom)}) {
      c->m_angle = 90, c->m_r = 0, c->m_start = 0, c->m_cw = 0;
      c->m_chosen = CAD_ElemPresetRec{};
    }
    ELM_MarkPos = ELM_MarkPositions{};  // the dialogs' mark sides
    SetMode(1);
    // Sizes on paper are drawing units, and the dimension settings are the
    // defaults.
    CAD_LayerRec l;
    const LONG idx = CurWindow->FindDrawLayer();
    ASSERT_GE(CurWindow->GetLayer(&l, idx), 0);
    l.Scale = 1.0;
    ASSERT_GE(CurWindow->SetLayer(&l, idx), 0);
    double p[7] = {2.5, 10, 10, 2.5, 7.5, 10, 2.5};
    CustmData.SetSunpoParam(p);
  }
  void TearDown() override {
    SetMode(1);
    ShapeTest::TearDown();
  }
  std::vector<Segment> Lines(LONG prim) {
    std::vector<Segment> out;
    for (const Element& e : Elements(prim))
      if (e.kind == 2) out.push_back({e.v[0], e.v[1], e.v[2], e.v[3]});
    return out;
  }
  int Count(LONG prim, char kind) {
    int n = 0;
    for (const Element& e : Elements(prim)) n += e.kind == kind;
    return n;
  }
  // The segments form one closed chain through the points in order.
  static void ExpectClosedStroke(const std::vector<Segment>& s, const std::vector<std::pair<double, double>>& pts) {
    ASSERT_EQ(s.size(), pts.size());
    for (size_t i = 0; i < s.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& a = pts[i];
      const auto& b = pts[(i + 1) % pts.size()];
      EXPECT_NEAR(s[i].x1, a.first, 1e-6);
      EXPECT_NEAR(s[i].y1, a.second, 1e-6);
      EXPECT_NEAR(s[i].x2, b.first, 1e-6);
      EXPECT_NEAR(s[i].y2, b.second, 1e-6);
    }
  }
  // Plan (1) or section (0) drawing.
  void SetMode(int plan) {
    Menu(plan ? 531 : 532);
  }
  // Press at one point, drag with the button down to the other, release.
  void Drag(double x1, double y1, double x2, double y2) {
    cmdtest::TargetX() = x1, cmdtest::TargetY() = y1;
    At(80, 80, WM_LBUTTONDOWN, MK_LBUTTON);
    cmdtest::TargetX() = x2, cmdtest::TargetY() = y2;
    At(90, 95, WM_MOUSEMOVE, MK_LBUTTON);
    At(90, 95, WM_LBUTTONUP);
    Current();
  }
  void RightClick(double x, double y) {
    cmdtest::TargetX() = x, cmdtest::TargetY() = y;
    At(50, 50, WM_RBUTTONDOWN, MK_RBUTTON);
    At(50, 50, WM_RBUTTONUP);
    Current();
  }
  // A two-point element: a click on the first point, then a press on the
  // second and a drag to the side point before the release.
  void TwoPoints(double x1, double y1, double x2, double y2, double sx, double sy) {
    MoveClick(x1, y1);
    Step(x2, y2);
    Drag(x2, y2, sx, sy);
  }
  // The live element objects of the project in object order.
  std::vector<ElementObject> Objects() {
    Current();
    std::vector<ElementObject> out;
    for (LONG i = 1; i < CLI_CountObject(); ++i) {
      if (CLI_IsValidObject(i) != 1 || CLI_SetCurObject(i) != 0) continue;
      ElementObject e{i, "", {}, {}};
      char name[256] = {};
      if (CLI_GetObjectTypeName(CLI_GetCurObjectType(), name) != 0) continue;
      e.type = name;
      int n = 0;
      CLI_ObjectTypeAttrTag* a = nullptr;
      if (CLI_GetObjectSystemAttr(i, &n, &a) == 0)
        for (int k = 0; k < n; ++k) e.attrs.push_back({a[k].Name, a[k].Value});
      if (CLI_StartObjectPrim(i) == 0)
        for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) e.prims.push_back(p);
      out.push_back(e);
    }
    return out;
  }
  std::vector<ElementObject> OfType(const std::string& type) {
    std::vector<ElementObject> out;
    for (ElementObject& e : Objects())
      if (e.type == type) out.push_back(e);
    return out;
  }
  // The extent of a prim's lines and circles.
  struct Box {
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  };
  Box Extent(LONG prim) {
    Box b;
    auto take = [&](double x, double y) {
      b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y), b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
    };
    for (const Element& e : Elements(prim)) {
      if (e.kind == 2) take(e.v[0], e.v[1]), take(e.v[2], e.v[3]);
      if (e.kind == 4) take(e.v[0] - e.v[2], e.v[1] - e.v[2]), take(e.v[0] + e.v[2], e.v[1] + e.v[2]);
    }
    return b;
  }
  // The grid spans typed into the span dialog one by one ("追加"), the mark
  // sides clicked in its mark dialog, OK pressed in both.
  void AnswerGrid(const char* xs, const char* ys, int xSide = 1, int ySide = 1) {
    std::string x = xs, y = ys;
    script::OnDialog("AXIS_BDL_MARK_EDIT", [=](HWND d) {
      script::PressButton(d, 1108 + xSide);
      script::PressButton(d, 1118 + ySide);
      script::PressButton(d, 1);
    });
    script::OnDialog("AXIS_BUNDLE", [=](HWND d) {
      TypeSpans(d, x, 1083);
      TypeSpans(d, y, 1094);
      script::PressButton(d, 1102);
      script::PressButton(d, 1);
    });
  }
  // Spans "a,b,..." into one side (first-axis field id; last, value and
  // "追加" follow it).
  static void TypeSpans(HWND d, const std::string& spans, int first) {
    const int add = first == 1083 ? 1087 : 1098;
    int k = 1;
    size_t start = 0;
    while (start <= spans.size()) {
      size_t comma = spans.find(',', start);
      const std::string v = spans.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (v.empty()) break;
      SetDlgItemTextA(d, first, std::to_string(k).c_str());
      SetDlgItemTextA(d, first + 1, std::to_string(k + 1).c_str());
      SetDlgItemTextA(d, first + 2, v.c_str());
      script::PressButton(d, add);
      ++k;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }

  // The house plan: a 6000 x 4000 grid, walls on its four outer axes, a
  // partition across it, columns at every crossing and an auxiliary line
  // beside the lower wall.
  void DrawHousePlan() {
    AnswerGrid("6000", "4000");
    Menu(525);
    MoveClick(0, 0);
    Menu(505);
    const double corners[5][2] = {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}, {0, 0}};
    for (int i = 0; i < 4; ++i)
      TwoPoints(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1], corners[i + 1][0],
                corners[i + 1][1]);
    Menu(544);
    TwoPoints(3000, 0, 3000, 4000, 3000, 4000);
    Menu(502);
    MoveClick(-1000, -1000);
    MoveClick(7000, 5000);
    Step(0, 0);
    Drag(0, 0, 0, 0);
    ELM_Setting("補助線", "param", 0) = 0;  // between two points
    Menu(523);
    MoveClick(0, -1500);
    MoveClick(6000, -1500);
    // A bent inner wall in the left room, finished by clicking its last
    // point again.
    Menu(506);
    MoveClick(500, 3000);
    MoveClick(1500, 3000);
    MoveClick(1500, 3500);
    MoveClick(1500, 3500);
    // A turning stair in the right room: base, width, the run, the corner.
    Menu(541);
    MoveClick(3500, 250);
    MoveClick(5500, 250);
    MoveClick(3600, 250);
    MoveClick(3600, 3750);
    MoveClick(3600, 300);
    // An arc wall by two points, turned clockwise with the switch key: the
    // quarter below and right of (1500, 1500).
    Menu(554);
    MoveClick(1500, 1500);
    MoveClick(2500, 1500);
    Step(1500, 500);
    Key(1365);
    Step(1500, 500);
    Drag(1500, 500, 1500, 500);
  }

  // ---- The house plan's openings and region ----
  // An arc wall bulging out of the right wall (drawn straight into the
  // project until the arc wall command draws it), 200 thick on a centre
  // radius of 1500 about (6000, 2000).
  LONG DrawArcWall() {
    CAD_FileData& f = Current();
    const short type = CLI_GetObjectTypeId(const_cast<char*>("TKMD:円弧壁（平面）"));
    const LONG o = f.InsertObject(type);
    f.SetCurObject(o);
    std::string name = "TKMD:壁厚", value = "200";
    CLI_SetSystemAttribute(CLI_GetSystemAttTypeId(type, &name[0]), &value[0], 1, 1, 0);
    f.SetCurLayerIdx(CurWindow->FindDrawLayer());
    f.SetCurObject(o);
    const LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    const double down = 4.712388981, half = 3.141592654;
    f.DrawArc(6000, 2000, 1600, down, down + half - 6.283185307, half);
    f.DrawLine(6000, 3600, 6000, 3400);
    f.DrawArc(6000, 2000, 1400, down + half - 6.283185307, down, -half);
    f.DrawLine(6000, 600, 6000, 400);
    f.RefreshPrimExtent(p);
    f.SetUndo();
    return o;
  }
  // A hinged door in the lower wall at x 1500 swinging into the room, a
  // FIX window in the upper wall at x 4500, a FIX window in the arc wall
  // at its middle, and the left room's outline made a region.
  void AddOpeningsAndRegion() {
    Menu(511);
    Step(1500, 50);  // onto the wall's inner face, then inside the wall
    MoveClick(1500, 20);
    Menu(516);
    Step(4500, 4050);
    MoveClick(4500, 4020);
    DrawArcWall();
    Menu(559);
    MoveClick(7600, 2000);
    AddPolyline({{100, 100}, {2900, 100}, {2900, 3900}, {100, 3900}, {100, 100}});
    script::OnDialog("SET_AREAR3", [](HWND h) {
      SetDlgItemTextA(h, 101, "居室");
      SetDlgItemTextA(h, 103, "LDK");
      script::PressButton(h, 1);
    });
    Menu(563);
    MoveClick(1500, 100);
    if (CommandState.Command) CommandState.Command->Term();  // the finish button
    Current();
  }
};

}  // namespace elmtest
