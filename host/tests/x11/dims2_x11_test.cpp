// Dimensions placed from the menu as a person places them on a virtual X
// display: a dimension between two points, the angle between two lines
// drawn before, a leader whose text is typed into the text dialog, a
// radius, a slope and a dimension's text moved; then the element count and
// the partial-area sum opened from the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/primcreate.h"
#include "core/api/primdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;

bool Shows(const char* title) {
  HWND w = FindWindowA(nullptr, title);
  return w && IsWindowVisible(w);
}

// How many live prims hold an element of the kind.
size_t PrimsWith(char kind) {
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  size_t n = 0;
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == kind) {
        ++n;
        break;
      }
  }
  return n;
}

// The commands clicking a control of a shown dialog, at its middle or
// near its top left corner; empty while there is no such control.
std::string ClickInDialog(const std::string& title, int id, bool middle) {
  HWND dlg = FindWindowA(nullptr, title.c_str());
  HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
  if (!c || !IsWindowVisible(dlg)) return "";
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(dlg, &wr);
  RECT a = present::ShownArea(dlg);
  const long x = middle ? (r.left + r.right) / 2 : r.left + 20, y = middle ? (r.top + r.bottom) / 2 : r.top + 10;
  return ShownWindow(title) + "xdotool mousemove --window $D " + N(x - wr.left - a.left) + " " + N(y - wr.top - a.top) +
         " sleep 0.2 click 1";
}

// Texts of the drawing's live prims.
std::vector<std::string> DrawnTexts() {
  std::vector<std::string> out;
  CAD_FileData* f = CurFile;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == 7 && f->GetPrimText()) out.push_back(f->GetPrimText());
  }
  return out;
}

size_t TextsStartingWith(const std::string& head) {
  size_t n = 0;
  for (const std::string& t : DrawnTexts()) n += t.compare(0, head.size(), head) == 0;
  return n;
}

void PointToPointAndAngle(Session& s) {
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "点間"}, {{120, 420}, {420, 420}},
                         [] { return PrimsWith(8) == 1; }));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {500, 300}}));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{300, 100}, {300, 380}}));
  const size_t arcs = PrimsWith(5);
  // The two lines picked, then the arc's place inside the upper right angle.
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "角度"}, {{420, 300}, {300, 160}, {380, 220}},
                         [arcs] { return PrimsWith(5) == arcs + 1; }));
  const std::vector<std::string> texts = DrawnTexts();
  const bool ninety = std::find(texts.begin(), texts.end(), "90°") != texts.end();
  EXPECT_TRUE(ninety) << "the angle of the two lines is written at the arc";
}

void Leader(Session& s) {
  const size_t before = LivePrims();
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"寸法線", "引き出し線"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Shows("引き出し線"); };
  const std::string typed = "壁";
  steps.push_back(Step{"type into the text dialog",
                       [] {
                         const std::string click = ClickInDialog("引き出し線", 101, false);
                         return click.empty() ? click
                                              : x11test::KeysFor(enc::Cp932ToUtf8("壁")) + click +
                                                    " sleep 0.2 type --delay 80 '" + enc::Cp932ToUtf8("壁") + "'";
                       },
                       [typed] {
                         HWND dlg = FindWindowA(nullptr, "引き出し線");
                         char text[64] = "";
                         if (dlg) GetDlgItemTextA(dlg, 101, text, sizeof text);
                         return typed == text;
                       }});
  steps.push_back(ButtonStep(s, "引き出し線", "OK", [] { return !Shows("引き出し線"); }));
  steps.push_back(ClicksInView(s, "the tip and the text's place", {{200, 350}, {260, 250}},
                               [before] { return LivePrims() == before + 2; }));
  EXPECT_TRUE(s.Run(steps));
  CAD_FileData* f = CurFile;
  ASSERT_NE(f, nullptr);
  bool found = false;
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == 7 && f->GetPrimText() && std::string(f->GetPrimText()) == typed) found = int(v[5]) == 0x41;
  }
  EXPECT_TRUE(found) << "the typed text stands on its underline, running rightwards";
}

void RadiusSlopeAndEdit(Session& s) {
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円半径"}, {{160, 160}, {210, 160}}));
  // The circle picked, a start outside it, an end inside, the text's place.
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "半径"}, {{210, 160}, {240, 160}, {175, 160}, {250, 130}},
                         [] { return TextsStartingWith("R=") == 1; }));
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{340, 130}, {490, 80}}));
  const size_t texts = DrawnTexts().size();
  // The sloped line picked, then the side of the triangle.
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "勾配"}, {{415, 105}, {470, 140}},
                         [texts] { return DrawnTexts().size() == texts + 2; }));
  // The point-to-point dimension picked and its text moved past its right
  // end: two extension lines join it.
  const size_t lines = PrimsWith(2);
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "寸法線編集"}, {{200, 420}, {520, 440}},
                         [lines] { return PrimsWith(2) == lines + 2; }));
}

// A control of a dialog clicked where it is drawn.
Step ControlStep(const char* title, int id, std::function<bool()> done) {
  const std::string t = title;
  return Step{"click control " + N(id) + " of " + t, [t, id] { return ClickInDialog(t, id, true); }, std::move(done)};
}

bool Lists(const char* title, int id, const std::string& line) {
  for (const std::string& l : ListBoxLines(title, id))
    if (l == line) return true;
  return false;
}

void ElementCount(Session& s) {
  const char* title = "使用要素数表示";
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"使用要素数ｶｳﾝﾄ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [title] { return Shows(title); };
  // Counted by element: the one point-to-point dimension of the drawing.
  steps.push_back(ControlStep(title, 1163, [title] { return Lists(title, 1004, "寸法線　　： 1"); }));
  steps.push_back(ControlStep(title, 2, [title] { return !Shows(title); }));
  const bool ran = s.Run(steps);
  EXPECT_TRUE(ran);
  if (!ran)
    for (const std::string& l : ListBoxLines(title, 1004)) ADD_FAILURE() << enc::Cp932ToUtf8(l);
}

CLI_ObjectTypeAttrTag Attr(const char* name, const char* value) {
  CLI_ObjectTypeAttrTag a{};
  std::strcpy(a.Name, name);
  std::strcpy(a.Value, value);
  return a;
}

void AreaSum(Session& s) {
  // One partial region of 3.6 m by 2.7 m (its command is not yet built).
  std::vector<CLI_ObjectTypeAttrTag> sys = {Attr("区分", "住戸"), Attr("階", "1F"), Attr("部屋", "居間"),
                                            Attr("面積", "0"), Attr("面積計算方法", "加算")};
  ASSERT_GT(CLI_CreateObjectStart(const_cast<char*>("TKMD:部分領域"), int(sys.size()), 0, sys.data(), nullptr,
                                  const_cast<char*>("部分領域:")),
            0);
  double xs[] = {0, 3600, 3600, 0, 0}, ys[] = {0, 0, 2700, 2700, 0};
  EXPECT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
  CLI_CreateObjectEnd();
  const char* title = "部分面積表示";
  auto Listed = [title] {
    HWND dlg = FindWindowA(nullptr, title);
    char text[4096] = "";
    if (dlg) GetDlgItemTextA(dlg, 101, text, sizeof text);
    const std::string t = text;
    return t.find("居間") != std::string::npos && t.find("9.72 m2") != std::string::npos &&
           t.find("3.6x2.7") != std::string::npos;
  };
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"部分領域", "面積表示"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [Listed] { return Listed(); };
  steps.push_back(ControlStep(title, 1, [title] { return !Shows(title); }));
  EXPECT_TRUE(s.Run(steps));
}

void DimensionsByMenu(Session& s) {
  PointToPointAndAngle(s);
  Leader(s);
  RadiusSlopeAndEdit(s);
  ElementCount(s);
  AreaSum(s);
}

TEST(X11Dimensions, APersonPlacesDimensionsFromTheMenu) { InChild("dims", false, DimensionsByMenu); }

}  // namespace
