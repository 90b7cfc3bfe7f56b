// A person draws building elements from the "建築作図" menu of the main
// window: a wall by its two points and a square column by one click, a
// bent wall, a stair and an arc wall, each an element object of its type
// with its size texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/elements/arcelems.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/database/windowdata.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;

// The type name and one system attribute of the object that owns the
// drawing's last live prim.
struct LastElement {
  std::string type, attr;
};
LastElement Last(const char* attrName) {
  LastElement out;
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  if (!f) return out;
  FileWindowList.SetCurFile(doc->m_fileId);
  LONG object = -1;
  for (LONG i = 0; i < f->CountPrim(); ++i)
    if (!(f->PrimAt(i)->Flags & PRIM_DELETE)) object = f->PrimAt(i)->Owner;
  if (object <= 0 || CLI_SetCurObject(object) != 0) return out;
  char name[256] = {};
  if (CLI_GetObjectTypeName(CLI_GetCurObjectType(), name) == 0) out.type = name;
  int n = 0;
  CLI_ObjectTypeAttrTag* a = nullptr;
  if (CLI_GetObjectSystemAttr(object, &n, &a) == 0)
    for (int k = 0; k < n; ++k)
      if (std::string(a[k].Name) == attrName) out.attr = a[k].Value;
  return out;
}

// The number of live element objects of the type in the view's drawing.
size_t CountOf(const char* type) {
  CTkmdDoc* doc = APP_GetViewDocument();
  if (!doc || !FileWindowList.FindFile(doc->m_fileId)) return 0;
  FileWindowList.SetCurFile(doc->m_fileId);
  const short id = CLI_GetObjectTypeId(const_cast<char*>(type));
  size_t n = 0;
  for (LONG i = 1; id != 0 && i < CLI_CountObject(); ++i)
    n += CLI_IsValidObject(i) == 1 && CLI_SetCurObject(i) == 0 && CLI_GetCurObjectType() == id;
  return n;
}

// The middle of the last arc of the drawing's last live prim, its y.
double LastArcMiddleY() {
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  if (!f) return 1e300;
  FileWindowList.SetCurFile(doc->m_fileId);
  LONG prim = -1;
  for (LONG i = 0; i < f->CountPrim(); ++i)
    if (!(f->PrimAt(i)->Flags & PRIM_DELETE)) prim = i;
  double y = 1e300, v[8] = {};
  if (prim < 0 || CLI_StartPrimData(prim) != 0) return y;
  for (char k = CLI_GetPrimData(v); k != 0; k = CLI_GetPrimData(v))
    if (k == 5) y = v[1] + v[2] * std::sin(v[3] + v[5] / 2);
  return y;
}

// The drawing y of a view point.
double ArcCentreY(Session& s, int x, int y) {
  double wx = 0, wy = 0;
  s.ViewWindow()->ScreenToWorld(x, y, &wx, &wy);
  return wy;
}


// A click into a field of a dialog and the text typed there.
Step TypeInto(const char* title, int field, const std::string& text) {
  const std::string t = title;
  return Step{"type into " + t,
              [t, field, text] {
                HWND dlg = FindWindowA(nullptr, t.c_str());
                HWND edit = dlg ? GetDlgItem(dlg, field) : nullptr;
                if (!edit) return std::string();
                RECT r, wr;
                GetWindowRect(edit, &r);
                GetWindowRect(dlg, &wr);
                RECT a = present::ShownArea(dlg);
                return x11test::KeysFor(text) + ShownWindow(t.c_str()) + "xdotool mousemove --window $D " +
                       N(r.left + 4 - wr.left - a.left) +
                       " " + N(r.top + 6 - wr.top - a.top) +
                       " sleep 0.2 click --repeat 3 1 sleep 0.2 type --delay 60 '" + text + "'";
              },
              [t, field, text] {
                HWND dlg = FindWindowA(nullptr, t.c_str());
                char got[64] = "";
                if (dlg) GetDlgItemTextA(dlg, field, got, sizeof got);
                return text == got;
              }};
}


// The view point of a drawing point.
POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

// A grid through the grid dialog, columns at its crossings, a single axis
// and an auxiliary line along a grid axis.
void GridColumnsAxisAuxiliary(Session& s) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  s.ViewWindow()->ScreenToWorld(100, 380, &ax, &ay);
  s.ViewWindow()->ScreenToWorld(420, 160, &bx, &by);
  const long spanX = std::lround(bx - ax), spanY = std::lround(by - ay);
  ASSERT_GT(spanX, 0);
  ASSERT_GT(spanY, 0);
  const char* title = "通り芯（一括）設定";
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"通り芯設定（一括）"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [title] { return TopShows(title); };
  // One span each way: first and last axis, the span, "追加".
  const struct {
    int first, add;
    long span;
  } sides[2] = {{1083, 1087, spanX}, {1094, 1098, spanY}};
  for (const auto& side : sides) {
    const int first = side.first, add = side.add;
    steps.push_back(TypeInto(title, first, "1"));
    steps.push_back(TypeInto(title, first + 1, "2"));
    steps.push_back(TypeInto(title, first + 2, std::to_string(side.span)));
    steps.push_back(ClickControlStep(title, add, [title, first] {
      HWND dlg = FindWindowA(nullptr, title);
      return dlg && SendDlgItemMessageA(dlg, first + 3, LB_GETCOUNT, 0, 0) == 1;
    }));
  }
  steps.push_back(ClickControlStep(title, 1, [title] { return !TopShows(title); }));
  const POINT origin = ViewPoint(s, ax, ay);
  steps.push_back(ClicksInView(s, "place the grid", {origin}, [] { return CountOf("TKMD:通り芯") == 4; }));
  EXPECT_TRUE(s.Run(steps));

  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"角柱（一括）"}, {{60, 395}, {460, 120}, {250, 250}},
                         [] { return CountOf("TKMD:角柱（平面）") == 5; }));

  // The single axis at its offset from the lowest grid axis (picked
  // first), its mark typed into the dialog that opens.
  const POINT onAxis = ViewPoint(s, ax + spanX / 2.0, ay);
  std::vector<Step> axis = MenuPathSteps(s, "建築作図", {"通り芯設定（個別）"});
  ASSERT_FALSE(axis.empty());
  axis.push_back(
      ClicksInView(s, "the base axis and the points", {onAxis, {150, 300}, {350, 300}}, [] { return TopShows("通り符号設定"); }));
  axis.push_back(TypeInto("通り符号設定", 1123, "A"));
  axis.push_back(ClickControlStep("通り符号設定", 1, [] { return CountOf("TKMD:通り芯") == 5; }));
  EXPECT_TRUE(s.Run(axis));

  // The auxiliary line at its offset from the lowest grid axis.
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"補助線"}, {onAxis, {150, 300}, {350, 300}},
                         [] { return CountOf("TKMD:補助線") == 1; }));
}

void DrawsElements(Session& s) {
  ASSERT_TRUE(APP_IsCommandBuilt(505));
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{120, 300}, {420, 300}}));
  LastElement wall = Last("壁厚");
  EXPECT_EQ(wall.type, "TKMD:壁（平面）");
  EXPECT_EQ(wall.attr, "100");
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"角柱（個別）"}, {{300, 150}}));
  LastElement column = Last("Ｘ方向寸法");
  EXPECT_EQ(column.type, "TKMD:角柱（平面）");
  EXPECT_EQ(column.attr, "500");
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"間仕切り壁"}, {{120, 200}, {420, 200}}));
  EXPECT_EQ(Last("壁厚").type, "TKMD:間仕切壁（平面）");
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"梁"}, {{120, 250}, {420, 250}}));
  EXPECT_EQ(Last("梁巾").attr, "300");
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"丸柱"}, {{200, 150}}));
  EXPECT_EQ(Last("直径").type, "TKMD:丸柱（平面）");
  // A bent wall of two segments, finished by clicking its last point
  // again; a turning stair by its five points; an arc wall by its centre
  // and a click on its start.
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"壁（折れ壁）"}, {{380, 60}, {440, 60}, {440, 110}, {440, 110}},
                         [] { return CountOf("TKMD:壁（平面）") == 3; }));
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"階段", "折り返し"}, {{330, 390}, {430, 390}, {340, 390}, {340, 320}, {345, 385}},
                         [] { return CountOf("TKMD:階段（平面）") == 1; }));
  EXPECT_EQ(Last("階段タイプ").attr, "折り返し");
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"壁（円弧）", "角度"}, {{60, 60}, {140, 60}},
                         [] { return CountOf("TKMD:円弧壁（平面）") == 1; }));
  EXPECT_EQ(Last("壁厚").attr, "120");
  // An arc beam by two points turned clockwise with F9 before its end.
  std::vector<Step> beam = MenuPathSteps(s, "建築作図", {"梁（円弧）", "２点"});
  ASSERT_FALSE(beam.empty());
  beam.push_back(ClicksInView(s, "the centre and the start", {{200, 60}, {280, 60}},
                              [] { return ArcElemTwoPntCom.m_step == 2; }));
  beam.push_back(Step{"F9", [] { return std::string("xdotool key F9"); }, [] { return ArcElemTwoPntCom.m_cw == 1; }});
  beam.push_back(ClicksInView(s, "the end below", {{200, 140}}, [] { return CountOf("TKMD:円弧梁（平面）") == 1; }));
  EXPECT_TRUE(s.Run(beam));
  EXPECT_EQ(Last("梁巾").type, "TKMD:円弧梁（平面）");
  EXPECT_LT(LastArcMiddleY(), ArcCentreY(s, 200, 60)) << "the quarter below the centre";
  GridColumnsAxisAuxiliary(s);
  // In section drawing the wall writes its section type and the column
  // menu item draws the section column.
  EXPECT_TRUE(MenuCommand(s, "建築作図", "断面系作図", 532));
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{100, 100}, {100, 380}}));
  EXPECT_EQ(Last("壁厚").type, "TKMD:壁（断面）");
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"角柱（個別）"}, {{450, 100}, {450, 380}}));
  EXPECT_EQ(Last("寸法").type, "TKMD:角柱（断面）");
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"床"}, {{100, 390}, {450, 390}}));
  EXPECT_EQ(Last("床厚").type, "TKMD:床（断面）");
}

TEST(X11Elements, APersonDrawsTheElementsFromTheBuildingMenu) { InChild("elements", false, DrawsElements); }

}  // namespace
