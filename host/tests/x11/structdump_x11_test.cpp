// The structure dump as a person reaches it on a virtual X display: Ctrl
// held while the right button is pressed on an empty place of the drawing
// offers ﾃｰﾌﾞﾙ ﾀﾞﾝﾌﾟ; its main window opens the prim window, whose spin and
// typed position step through the prims; the ".." beside the normal points
// opens the point window on the prim's first point, and 検索 centres the
// view on the prim; a prim's owner opens the object window, whose 検索
// centres the view on the object. What the windows show is checked against
// the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/windowdata.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/crtfmt.h"
#include "platform/windows.h"

// The project's object records, not the GDI's.
#undef GetObject

namespace {

using namespace x11app;

constexpr const char* kMain = "各種構造体ﾀﾞﾝﾌﾟ";
constexpr const char* kPrim = "ﾌﾟﾘﾐﾃｨﾌﾞ構造";
constexpr const char* kPoint = "ﾎﾟｲﾝﾄ構造";
constexpr const char* kObject = "ｵﾌﾞｼﾞｪｸﾄ構造";

std::string Field(const char* title, int id) { return TopItemText(title, id); }

// Where the view shows a drawing point, against the middle of the view.
bool CentredOn(Session& s, double x, double y) {
  CAD_WindowData* w = s.ViewWindow();
  CTkmdView* view = s.View();
  if (!w || !view) return false;
  int sx = 0, sy = 0;
  w->WorldToScreen(x, y, &sx, &sy, 1);
  RECT r;
  GetClientRect(view->m_hWnd, &r);
  return std::abs(sx - (r.right - r.left) / 2) <= 2 && std::abs(sy - (r.bottom - r.top) / 2) <= 2;
}

// Ctrl held while the right button is pressed on an empty place of the view.
Step OpenTheDump(Session&, POINT empty) {
  return {"Ctrl and the right button on an empty place",
          [empty] {
            return "xdotool mousemove --window $W " + N(empty.x) + " " + N(empty.y) +
                   " sleep 0.2 keydown ctrl sleep 0.2 click 3 sleep 0.2 keyup ctrl";
          },
          [] { return x11test::MenuWindows().size() == 1; }};
}
// ﾌﾟﾘﾐﾃｨﾌﾞ選択, ｵﾌﾞｼﾞｪｸﾄ選択, a separator, then ﾃｰﾌﾞﾙ ﾀﾞﾝﾌﾟ.
Step MenuChoice(Session& s) {
  return {"choose ﾃｰﾌﾞﾙ ﾀﾞﾝﾌﾟ",
          [&s] {
            const std::vector<HWND> open = x11test::MenuWindows();
            if (open.size() != 1) return std::string();
            RECT r;
            GetWindowRect(open[0], &r);
            const POINT p = s.OnScreen(POINT{r.left + 30, r.top + 2 + 2 * 20 + 8 + 10});
            return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
          },
          [] { return x11test::MenuWindows().empty() && TopShows(kMain); }};
}
// The prim of that position typed into the prim window and Return.
Step TypedPrim(const std::string& pos, std::function<bool()> done) {
  return {"prim " + pos + " typed and Return",
          [pos] {
            return ControlClick(
                ShownTop(kPrim), kPrim, 1043, 30, 6,
                "key End BackSpace BackSpace BackSpace type '" + pos + "'; sleep 0.3; xdotool key Return");
          },
          std::move(done)};
}

void ReachTheDumpAndWalkAPrim(Session& s) {
  CTkmdView* view = s.View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CLI_SetCurProject(view->m_windowId), 0);
  std::vector<LONG> prims;
  for (int i = 0; i < 3; ++i) {
    prims.push_back(CLI_CreatePrimLine(2000.0 + 700 * i, 1500, 2400.0 + 700 * i, 1900, 0, 0));
    ASSERT_GE(prims.back(), 0);
  }
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(prims[2], f->CountPrim() - 1);
  CAD_PrimRec first{}, last{};
  ASSERT_EQ(f->GetPrim(prims[0], &first), 0);
  ASSERT_EQ(f->GetPrim(prims[2], &last), 0);
  CAD_PointRec start{};
  ASSERT_EQ(f->GetPointAt(0, last.PointStart, &start), 0);
  CAD_LayerRec layer{};
  ASSERT_EQ(f->GetLayerAt(&layer, last.Layer), 0);
  double cx = 0, cy = 0, x1, y1, x2, y2;
  ASSERT_EQ(CLI_GetPrimCenterRect(prims[2], &cx, &cy, &x1, &y1, &x2, &y2), 0);
  ASSERT_FALSE(CentredOn(s, cx, cy));
  InvalidateRect(view->m_hWnd, nullptr, TRUE);

  const POINT empty = s.InView(60, 60);
  const std::string lastPos = std::to_string(prims[2]);
  // What the windows showed, taken while they were open.
  std::map<int, std::string> prim, point;
  std::vector<std::string> codes;
  std::string seen, keptPosition, objectLink;
  std::vector<std::string> cut;  // texts wider than their controls
  auto take = [](const char* title, std::map<int, std::string>& into, std::vector<int> ids) {
    for (int id : ids) into[id] = Field(title, id);
  };
  std::vector<Step> steps = {
      OpenTheDump(s, empty),
      MenuChoice(s),
      ClickControlStep(kMain, 1166, [&] { return TopShows(kPrim) && Field(kPrim, 1045) == std::to_string(first.Id); }),
      {"the spin's up arrow", [] { return ControlClick(ShownTop(kPrim), kPrim, 1044, 5, 3); },
       [] { return Field(kPrim, 1043) == "1"; }},
      TypedPrim(lastPos,
                [&] {
                  seen = Field(kPrim, 1043) + " " + Field(kPrim, 1045);
                  if (!TopShows(kPrim) || Field(kPrim, 1045) != std::to_string(last.Id)) return false;
                  take(kPrim, prim, {1043, 1167, 1060, 1061, 1062, 1065, 1066, 1067, 1068, 1080, 1081});
                  for (const char* title : {kMain, kPrim})
                    for (const std::string& t : CutTexts(ShownTop(title))) cut.push_back(t);
                  objectLink = IsWindowEnabled(GetDlgItem(ShownTop(kPrim), 1084)) ? "on" : "off";
                  return true;
                }),
      ClickControlStep(kPrim, 1076,
                       [&] {
                         if (!TopShows(kPoint) || Field(kPoint, 1261) != std::to_string(last.PointStart)) return false;
                         take(kPoint, point, {1262, 1265, 1267, 1269});
                         codes = ListBoxLines(kPoint, 1264);
                         for (const std::string& t : CutTexts(ShownTop(kPoint))) cut.push_back(t);
                         return true;
                       }),
      ClickControlStep(kPoint, 1,
                       [&] {
                         keptPosition = Field(kPrim, 1043);
                         return !TopShows(kPoint) && TopShows(kPrim);
                       }),
      ClickControlStep(kPrim, 3, [&] { return CentredOn(s, cx, cy); }),
      ClickControlStep(kPrim, 1, [] { return !TopShows(kPrim) && TopShows(kMain); }),
      {"Escape in the main window", [] { return ShownWindow(kMain, "D", true) + "xdotool key Escape"; },
       [] { return !TopShows(kMain); }},
  };
  ASSERT_TRUE(s.Run(steps)) << "the prim window's position and id: " << seen;
  // The prim's record as the drawing holds it (its extent is kept once it
  // has been painted).
  ASSERT_EQ(f->GetPrim(prims[2], &last), 0);
  EXPECT_EQ(prim[1043], lastPos);
  EXPECT_EQ(prim[1167], std::to_string(f->CountPrim()));
  EXPECT_EQ(prim[1060], std::string(layer.Name));
  EXPECT_EQ(prim[1061], std::to_string(last.PointStart));
  EXPECT_EQ(prim[1062], std::to_string(last.PointStart + last.PointCount - 1));
  EXPECT_EQ(prim[1065] + " " + prim[1066] + " " + prim[1067] + " " + prim[1068],
            std::to_string(last.MinX) + " " + std::to_string(last.MinY) + " " + std::to_string(last.MaxX) + " " +
                std::to_string(last.MaxY));
  EXPECT_EQ(prim[1080], "-1");
  EXPECT_EQ(prim[1081], "無し");
  EXPECT_EQ(objectLink, "off");  // no object owns it
  // Its first point, reached through the "..".
  EXPECT_EQ(point[1262], std::to_string(f->CountPoint(0)));
  EXPECT_EQ(point[1265], crt_format("%f", double(start.X)));
  EXPECT_EQ(point[1267], crt_format("%f", double(start.Y)));
  EXPECT_EQ(point[1269], "");
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes[0], "POINT_DATA");
  // The prim window kept its place while the point window was over it.
  EXPECT_EQ(keptPosition, lastPos);
  EXPECT_TRUE(cut.empty()) << cut.front();
}

// A prim of a named object: its ".." opens the object window on that object,
// whose 検索 centres the view on the object.
void FromAPrimToItsObject(Session& s) {
  CTkmdView* view = s.View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CLI_SetCurProject(view->m_windowId), 0);
  const short type = CLI_SetObjectType(const_cast<char*>("TEST:扉"), const_cast<char*>("TEST:"));
  ASSERT_GT(type, 0);
  const short nameNo = CLI_SetSystemAttType(type, const_cast<char*>("TEST:オブジェクト名"));
  const LONG object = CLI_InsertObject(type);
  ASSERT_GT(object, 0);
  ASSERT_EQ(CLI_SetCurObject(object), 0);
  LONG prim = -1;
  for (int i = 0; i < 2; ++i) {
    prim = CLI_InsertPrim();
    ASSERT_GE(prim, 0);
    CLI_SetCurPrim(prim);
    CLI_DrawLine(5000.0 + 600 * i, 4000, 5400.0 + 600 * i, 4300);
  }
  ASSERT_EQ(CLI_SetCurObject(object), 0);
  ASSERT_GE(CLI_SetSystemAttribute(nameNo, const_cast<char*>("D1"), 0, 0, 0), 0);
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  CAD_ObjectRec o{};
  ASSERT_EQ(f->GetObject(object, &o), 0);
  double cx = 0, cy = 0, x1, y1, x2, y2;
  ASSERT_EQ(CLI_GetObjectCenterRect(object, &cx, &cy, &x1, &y1, &x2, &y2), 0);
  ASSERT_FALSE(CentredOn(s, cx, cy));
  InvalidateRect(view->m_hWnd, nullptr, TRUE);
  std::string owner, ownerName, objectShown, typeName, firstPrim;
  std::vector<std::string> cut;
  const std::vector<Step> steps = {
      OpenTheDump(s, s.InView(60, 60)),
      MenuChoice(s),
      ClickControlStep(kMain, 1166, [] { return TopShows(kPrim); }),
      TypedPrim(std::to_string(prim),
                [&] {
                  if (Field(kPrim, 1043) != std::to_string(prim) || Field(kPrim, 1079) != std::to_string(object))
                    return false;
                  owner = Field(kPrim, 1079);
                  ownerName = Field(kPrim, 1081);
                  return true;
                }),
      ClickControlStep(kPrim, 1084,
                       [&] {
                         if (!TopShows(kObject)) return false;
                         objectShown = Field(kObject, 1155);
                         typeName = Field(kObject, 1158);
                         firstPrim = Field(kObject, 1161);
                         cut = CutTexts(ShownTop(kObject));
                         return true;
                       }),
      ClickControlStep(kObject, 3, [&] { return CentredOn(s, cx, cy); }),
      ClickControlStep(kObject, 1, [] { return !TopShows(kObject) && TopShows(kPrim); }),
      ClickControlStep(kPrim, 1, [] { return !TopShows(kPrim) && TopShows(kMain); }),
      {"Escape in the main window", [] { return ShownWindow(kMain, "D", true) + "xdotool key Escape"; },
       [] { return !TopShows(kMain); }},
  };
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(ownerName, "D1");
  EXPECT_EQ(objectShown, std::to_string(o.Id));
  EXPECT_EQ(typeName, "TEST:扉");
  EXPECT_EQ(firstPrim, std::to_string(o.FirstPrim));
  EXPECT_TRUE(cut.empty()) << cut.front();
}

TEST(X11StructDump, APrimOpensItsObjectWhoseLocateCentresTheView) {
  InChild("structdump-object", false, FromAPrimToItsObject);
}

// Every button of the main window opens its record window, each showing its
// labels and buttons whole, and Escape closes it again.
void EveryWindowWhole(Session& s) {
  CTkmdView* view = s.View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CLI_SetCurProject(view->m_windowId), 0);
  // Something in every table: an object of a type with a system and a user
  // value, in a group.
  const short type = CLI_SetObjectType(const_cast<char*>("TEST:扉"), const_cast<char*>("TEST:"));
  ASSERT_GT(type, 0);
  const short sysNo = CLI_SetSystemAttType(type, const_cast<char*>("TEST:オブジェクト名"));
  const short userNo = CLI_SetUserAttType(type, const_cast<char*>("U:メモ"));
  const LONG object = CLI_InsertObject(type);
  ASSERT_GT(object, 0);
  ASSERT_EQ(CLI_SetCurObject(object), 0);
  const LONG prim = CLI_InsertPrim();
  ASSERT_GE(prim, 0);
  CLI_SetCurPrim(prim);
  CLI_DrawLine(100, 100, 400, 300);
  ASSERT_EQ(CLI_SetCurObject(object), 0);
  ASSERT_GE(CLI_SetSystemAttribute(sysNo, const_cast<char*>("D1"), 0, 0, 0), 0);
  ASSERT_GE(CLI_SetUserAttribute(userNo, const_cast<char*>("memo"), 0, 0, 0), 0);
  ASSERT_GT(ViewFile()->InsertGroup("G1"), 0);
  const struct {
    int button;
    const char* title;
  } windows[] = {
      {1173, "ﾌﾟﾛｼﾞｪｸﾄ構造"},
      {1174, "図面構造"},
      {1175, "ﾚｲﾔ構造"},
      {1167, "ｸﾞﾙｰﾌﾟ構造"},
      {1176, "ｵﾌﾞｼﾞｪｸﾄ構造"},
      {1166, kPrim},
      {1177, kPoint},
      {1179, "ｵﾌﾞｼﾞｪｸﾄ属性構造 (ｼｽﾃﾑ)"},
      {1180, "ｵﾌﾞｼﾞｪｸﾄ属性構造 (ﾕｰｻﾞ)"},
      {1178, "ｵﾌﾞｼﾞｪｸﾄﾀｲﾌﾟ構造"},
      {1182, "ｵﾌﾞｼﾞｪｸﾄ属性ﾀｲﾌﾟ構造 (ｼｽﾃﾑ)"},
      {1183, "ｵﾌﾞｼﾞｪｸﾄ属性ﾀｲﾌﾟ構造 (ﾕｰｻﾞ)"},
      {1168, "線種構造"},
      {1169, "ﾌｫﾝﾄ構造"},
      {1170, "色構造"},
      {1171, "ﾊｯﾁﾝｸﾞﾊﾟﾀｰﾝ構造"},
      {1172, "ﾊｯﾁﾝｸﾞﾊﾟﾀｰﾝ ﾌｫｰﾏｯﾄ構造"},
  };
  std::vector<std::string> cut;
  std::vector<Step> steps = {OpenTheDump(s, s.InView(60, 60)), MenuChoice(s)};
  steps.back().done = [&cut] {
    if (x11test::MenuWindows().size() || !TopShows(kMain)) return false;
    for (const std::string& t : CutTexts(ShownTop(kMain))) cut.push_back(std::string("main: ") + t);
    return true;
  };
  for (const auto& w : windows) {
    const std::string title = w.title;
    steps.push_back(ClickControlStep(kMain, w.button, [&cut, title] {
      HWND d = ShownTop(title);
      if (!d) return false;
      for (const std::string& t : CutTexts(d)) cut.push_back(title + ": " + t);
      return true;
    }));
    // Escape closes it (the search for a window by its title takes the
    // brackets of the attribute windows' titles for a pattern).
    steps.push_back({"Escape in " + title, [] { return std::string("sleep 0.3; xdotool key Escape"); },
                     [title] { return !TopShows(title.c_str()) && TopShows(kMain); }});
  }
  ASSERT_TRUE(s.Run(steps));
  std::string all;
  for (const std::string& t : cut) all += t + "\n";  // already UTF-8
  EXPECT_TRUE(cut.empty()) << all;
}

TEST(X11StructDump, EveryRecordWindowOpensWithItsTextsWhole) { InChild("structdump-all", false, EveryWindowWhole); }

TEST(X11StructDump, CtrlRightClickOpensTheDumpAndItsPrimAndPointWindows) {
  InChild("structdump", false, ReachTheDumpAndWalkAPrim);
}

}  // namespace
