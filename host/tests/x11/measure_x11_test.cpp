// The measuring dialogs as a person reaches them from the main window on a
// virtual X display: the partial-area sum of a plan's regions with its
// floor subtotals and grand total asked for by clicks and closed by the
// Return key, the distance of two clicked points in the result dialog, and
// the object count of a clicked region's type per layer. (The element count
// is reached the same way in dims2_x11_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/primcreate.h"
#include "core/database/custmdata.h"
#include "core/database/windowdata.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"

namespace {

using namespace x11app;

// A click at a control of a shown dialog (near its top left corner: the box
// of a check box, inside a button or a field).
Step ClickControl(const std::string& title, int id, std::function<bool()> done, int dx = 6, int dy = 6) {
  return Step{"click control " + N(id) + " of " + enc::Cp932ToUtf8(title),
              [title, id, dx, dy] {
                HWND dlg = ShownTop(title);
                return dlg ? ControlClick(dlg, title.c_str(), id, dx, dy) : std::string();
              },
              std::move(done)};
}

// A step that waits for what a shown dialog holds: `read` takes it and
// answers whether it is there.
Step ReadStep(const std::string& what, std::function<bool()> read) {
  return Step{what, [] { return std::string("sleep 0.2"); }, std::move(read)};
}

// The view point of a drawing point.
POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

CLI_ObjectTypeAttrTag Attr(const char* name, const char* value) {
  CLI_ObjectTypeAttrTag a{};
  std::snprintf(a.Name, sizeof a.Name, "%s", name);
  std::snprintf(a.Value, sizeof a.Value, "%s", value);
  return a;
}

// A partial region of one rectangle from (x, y), w by h drawing units (its
// command is not yet built: made as that command makes it).
void Region(const char* floor, const char* room, const char* method, double x, double y, double w, double h) {
  std::vector<CLI_ObjectTypeAttrTag> sys = {Attr("区分", "住戸"), Attr("階", floor), Attr("部屋", room),
                                            Attr("面積", "0"), Attr("面積計算方法", method)};
  ASSERT_GT(CLI_CreateObjectStart(const_cast<char*>("TKMD:部分領域"), int(sys.size()), 0, sys.data(), nullptr,
                                  const_cast<char*>("部分領域:")),
            0);
  double xs[] = {x, x + w, x + w, x, x}, ys[] = {y, y, y + h, y + h, y};
  EXPECT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
  CLI_CreateObjectEnd();
}

// Where the regions start: the drawing point at the view's (60, 400).
struct Origin {
  double x = 0, y = 0;
};
Origin Regions(Session& s) {
  Origin o;
  s.ViewWindow()->ScreenToWorld(60, 400, &o.x, &o.y);
  o.x = std::round(o.x), o.y = std::round(o.y);
  Region("1F", "居間", "加算", o.x, o.y, 3600, 2700);         // 9.72 m2, formula 3.6x2.7
  Region("1F", "寝室", "加算", o.x + 4000, o.y, 2700, 3600);  // 9.72 m2
  Region("2F", "吹抜", "減算", o.x + 8000, o.y, 1000, 1000);  // -1 m2
  // Shown, as the region command leaves them: a prim's extent, by which a
  // click finds it, is measured when it is first painted.
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  UpdateWindow(s.View()->m_hWnd);
  return o;
}

// The list shows the regions with floor subtotals and the grand total.
bool SumsShown(const std::string& text) {
  return text.find("住戸\t1F\t居間\t9.72 m2\t3.6x2.7\t[") != std::string::npos &&
         text.find("\t1F合計\t\t19.44 m2\r\n") != std::string::npos &&
         text.find("住戸\t2F\t吹抜\t-1 m2\t1x1\t[") != std::string::npos &&
         text.find("\t2F合計\t\t-1 m2\r\n") != std::string::npos &&
         text.find("合計\t\t\t18.44 m2\r\n") != std::string::npos;
}

void AreaSum(Session& s) {
  const std::string title = "部分面積表示";
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"部分領域", "面積表示"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [title] { return TopItemText(title, 101).find("3.6x2.7") != std::string::npos; };
  // By floor, and the grand total: each click rebuilds the list.
  steps.push_back(
      ClickControl(title, 202, [title] { return TopItemText(title, 101).find("1F合計") != std::string::npos; }));
  steps.push_back(ClickControl(title, 204, [title] { return SumsShown(TopItemText(title, 101)); }));
  // Return in the list's field presses the dialog's default button, OK.
  steps.push_back(ClickControl(
      title, 101,
      [title] {
        HWND dlg = ShownTop(title);
        return dlg && GetFocus() == GetDlgItem(dlg, 101);
      },
      40, 40));
  steps.push_back(Step{"Return closes " + enc::Cp932ToUtf8(title), [] { return std::string("xdotool key Return"); },
                       [title] { return !ShownTop(title); }});
  const bool ran = s.Run(steps);
  EXPECT_TRUE(ran);
  if (!ran) ADD_FAILURE() << "the list shown: " << enc::Cp932ToUtf8(TopItemText(title, 101));
}

// The number of a result text, and what follows it.
double Number(const std::string& text, std::string* unit) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (unit) *unit = end ? end : "";
  return v;
}

void Distance(Session& s) {
  const std::string title = "計測結果";
  const POINT a{150, 300}, b{450, 300};
  double ax = 0, ay = 0, bx = 0, by = 0;
  s.ViewWindow()->ScreenToWorld(a.x, a.y, &ax, &ay);
  s.ViewWindow()->ScreenToWorld(b.x, b.y, &bx, &by);
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "２点長さ"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "the two points", {a, b}, [title] { return ShownTop(title) != nullptr; }));
  std::string label, result, second;
  steps.push_back(ReadStep("read the result", [&] {
    label = TopItemText(title, 1039);
    result = TopItemText(title, 1042);
    second = TopItemText(title, 1043);
    return !result.empty();
  }));
  steps.push_back(ClickControl(
      title, 2, [title] { return !ShownTop(title); }, 20, 6));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(label, "２点間の長さ");
  std::string unit;
  const double shown = Number(result, &unit);
  EXPECT_EQ(unit, "㎜") << enc::Cp932ToUtf8(result);
  // The length of the two clicked points, as far as the shown decimals
  // and the view's pixels tell.
  const double step = std::pow(10.0, -CustmData.GetRoundSurvey());
  double px = 0, py = 0, qx = 0, qy = 0;
  s.ViewWindow()->ScreenToWorld(0, 0, &px, &py);
  s.ViewWindow()->ScreenToWorld(1, 0, &qx, &qy);
  const double pixel = std::hypot(qx - px, qy - py);
  EXPECT_NEAR(shown, std::hypot(bx - ax, by - ay), step + 2 * pixel) << enc::Cp932ToUtf8(result);
  // "X距離, Y距離": the x distance, then the y distance of a level pair.
  std::string rest;
  const double dx = Number(second, &rest);
  EXPECT_NEAR(dx, std::fabs(bx - ax), step + 2 * pixel) << enc::Cp932ToUtf8(second);
  EXPECT_EQ(rest.compare(0, 2, ", "), 0) << enc::Cp932ToUtf8(second);
  std::string last;
  EXPECT_NEAR(Number(rest.substr(2), &last), 0.0, step + 2 * pixel) << enc::Cp932ToUtf8(second);
  EXPECT_EQ(last, " ㎜") << enc::Cp932ToUtf8(second);
}

// The object count: the type taken from a clicked region, counted over the
// whole drawing; the three regions lie on the drawing layer.
void ObjectCount(Session& s, const Origin& o) {
  const std::string options = "計測－数", result = "計測結果";
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "数"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [options] { return ShownTop(options) != nullptr; };
  steps.push_back(ClickControl(options, 1061, [options] {
    HWND dlg = ShownTop(options);
    return dlg && SendMessageA(GetDlgItem(dlg, 1061), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }));
  steps.push_back(ClickControl(
      options, 1, [options] { return !ShownTop(options); }, 20, 6));
  // The lower edge of the first region.
  const POINT edge = ViewPoint(s, o.x + 1800, o.y);
  RECT client;
  GetClientRect(s.View()->m_hWnd, &client);
  ASSERT_TRUE(edge.x > 0 && edge.x < client.right && edge.y > 0 && edge.y < client.bottom)
      << "the region's edge at " << edge.x << ", " << edge.y << " lies outside the view of " << client.right << " by "
      << client.bottom;
  steps.push_back(
      ClicksInView(s, "a region", {edge}, [result] { return !ListBoxLines(result.c_str(), 1053).empty(); }));
  std::vector<std::string> lines;
  std::string type;
  steps.push_back(ReadStep("read the counts", [&] {
    lines = ListBoxLines(result.c_str(), 1053);
    type = TopItemText(result, 1059);
    return !lines.empty();
  }));
  steps.push_back(ClickControl(
      result, 2, [result] { return !ShownTop(result); }, 20, 6));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(type, "部分領域");
  // One line per layer of the plan: the drawing layer holds the three.
  CAD_WindowData* w = s.ViewWindow();
  ASSERT_NE(w, nullptr);
  char expected[128];
  std::snprintf(expected, sizeof expected, "%-30s %d", w->DrawLayer().Name, 3);
  bool found = false;
  for (const std::string& l : lines) found = found || l == expected;
  EXPECT_TRUE(found) << "no line \"" << enc::Cp932ToUtf8(expected) << "\"";
  for (const std::string& l : lines) EXPECT_GE(l.size(), 31u) << enc::Cp932ToUtf8(l);
}

void MeasuringByMenu(Session& s) {
  const Origin o = Regions(s);
  AreaSum(s);
  ObjectCount(s, o);
  Distance(s);
}

TEST(X11Measuring, APersonSumsAreasMeasuresAndCountsFromTheMenu) { InChild("measure", false, MeasuringByMenu); }

}  // namespace
