// The entity readers beyond lines and points: curves under inserts, traces,
// solids and multilines, polylines with bulges and widths, construction
// lines clipped to the paper, splines, texts and their fonts, dimensions.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "core/api/primdata.h"
#include "platform/base/encoding.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/fullwidth.h"
#include "plugins/convix/losses.h"
#include "plugins/convix/tests/convixfixture.h"
#include "plugins/convix/tests/dxfbuild.h"

namespace convixtest {
namespace {

std::string N(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

class Entity : public ConvixTest {
 protected:
  // The file of the records at top level, with layer A (colour 1) and B.
  std::vector<LONG> Top(const L& records, const L& more = {}) {
    return Import(File({Tables({{"A", "CONTINUOUS", 1}, {"B", "CONTINUOUS", 5}}), more, Section("ENTITIES", records)}),
                  "e" + std::to_string(++files_) + ".dxf");
  }
  CAD_LStyleStruct StyleOf(LONG prim) {
    CAD_LStyleStruct s{};
    CLI_GetLStyle(Style(prim), &s);
    return s;
  }
  std::string TextOf(LONG prim) {
    Elements(prim);
    const char* t = Current().GetPrimText();
    return t ? t : "";
  }
  int files_ = 0;
};

L Insert(const std::string& block, double x, double y, double sx, double sy, double angle) {
  return {"0", "INSERT", "8", "A", "2", block, "10", N(x), "20", N(y), "41", N(sx), "42", N(sy), "50", N(angle)};
}
L Circle(double x, double y, double r, const std::string& layer = "A") {
  return {"0", "CIRCLE", "8", layer, "10", N(x), "20", N(y), "40", N(r)};
}

TEST_F(Entity, ArcsRunCounterClockwiseWhateverTheHeaderSays) {
  for (int angdir : {0, 1}) {
    SCOPED_TRACE(angdir);
    L header = Section("HEADER", {"9", "$ANGDIR", "70", std::to_string(angdir)});
    std::vector<LONG> made =
        Top({"0", "ARC", "8", "A", "10", "5", "20", "5", "40", "2", "50", "350", "51", "10"}, header);
    ASSERT_EQ(made.size(), 1u);
    std::vector<Element> e = Elements(made[0]);
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(e[0].kind, PRIMDATA_ARC);
    EXPECT_NEAR(e[0].v[3], 350 / 360.0 * 6.283185307, 1e-6);
    EXPECT_NEAR(e[0].v[5], 0.349066, 1e-5);
  }
}

TEST_F(Entity, CirclesFollowTheirInsertsScales) {
  L blocks = Blocks({{"C", Circle(10, 0, 3, "0")}});
  // Dropped below the radius bound; made at it (the core itself keeps no
  // circle under 0.001, so the prim stays empty).
  std::vector<LONG> made = Top(Cat({Circle(0, 0, 0.00005), Circle(0, 0, 0.0001)}));
  ASSERT_EQ(made.size(), 1u);

  made = Top(Insert("C", 100, 0, 2, 2, 0), blocks);
  ASSERT_EQ(made.size(), 1u);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0].kind, PRIMDATA_CIRCLE);
  EXPECT_NEAR(e[0].v[0], 120, 1e-9);
  EXPECT_NEAR(e[0].v[2], 6, 1e-9);

  // Mirrored in both axes: still a circle, its centre mirrored.
  made = Top(Insert("C", 100, 0, -1, -1, 0), blocks);
  ASSERT_EQ(made.size(), 1u);
  e = Elements(made[0]);
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0].kind, PRIMDATA_CIRCLE);
  EXPECT_NEAR(e[0].v[0], 90, 1e-9);
  EXPECT_NEAR(e[0].v[2], 3, 1e-9);

  // Scales (2, 1): the polygon of the ellipse of axes 2r and r, 20 sides.
  made = Top(Insert("C", 100, 0, 2, 1, 0), blocks);
  ASSERT_EQ(made.size(), 1u);
  e = Elements(made[0]);
  ASSERT_EQ(e.size(), 20u);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const Element& l : e) {
    ASSERT_EQ(l.kind, PRIMDATA_LINE);
    for (int i : {0, 2}) minX = std::min(minX, l.v[i]), maxX = std::max(maxX, l.v[i]);
    for (int i : {1, 3}) minY = std::min(minY, l.v[i]), maxY = std::max(maxY, l.v[i]);
  }
  EXPECT_NEAR(minX, 114, 1e-9);
  EXPECT_NEAR(maxX, 126, 1e-9);
  EXPECT_NEAR(maxY - minY, 6, 0.1);
  EXPECT_NEAR(e[0].v[0], 126, 1e-9);
}

TEST_F(Entity, EllipsesTurnWithTheirInsertAndRefuseRatiosBeyondOne) {
  L ellipse = {"0", "ELLIPSE", "8", "0",  "10",  "10", "20", "0",  "11",
               "5", "21",      "0", "40", "0.5", "41", "0",  "42", "0"};
  std::vector<LONG> made = Top(Insert("E", 100, 0, 1, 1, 90), Blocks({{"E", ellipse}}));
  ASSERT_EQ(made.size(), 1u);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, PRIMDATA_ELLIPSE);  // start and end 0: the whole ellipse
  EXPECT_NEAR(e[0].v[0], 100, 1e-9);
  EXPECT_NEAR(e[0].v[1], 10, 1e-9);
  EXPECT_NEAR(e[0].v[2], 0, 1e-9);
  EXPECT_NEAR(e[0].v[3], 5, 1e-9);
  EXPECT_NEAR(e[0].v[4], std::sqrt(0.75), 1e-9);

  L half = {"0", "ELLIPSE", "8", "A",  "10", "0",  "20", "0",  "11",
            "5", "21",      "0", "40", "1",  "41", "0",  "42", "3.14159"};
  L bad = {"0", "ELLIPSE", "8", "A", "10", "0", "20", "0", "11", "5", "21", "0", "40", "1.5", "41", "0", "42", "1"};
  made = Top(Cat({half, bad}));
  ASSERT_EQ(made.size(), 1u);
  e = Elements(made[0]);
  ASSERT_EQ(e.size(), 1u);
  ASSERT_EQ(e[0].kind, PRIMDATA_ELLARC);
  EXPECT_NEAR(e[0].v[5], 3.14159, 1e-9);
  EXPECT_NEAR(e[0].v[6], 0, 1e-9);  // ratio 1: a round one
}

TEST_F(Entity, SolidsAreFilledOutlinesTracesWideLines) {
  L solid = {"0",  "SOLID", "8", "A",  "62", "3",  "10", "0",  "20", "0",  "11",
             "10", "21",    "0", "12", "0",  "22", "10", "13", "10", "23", "10"};
  L triangle = {"0",  "SOLID", "8",  "A", "10", "0",  "20", "0", "11", "10",
                "21", "0",     "12", "0", "22", "10", "13", "0", "23", "10"};
  std::vector<LONG> made = Top(Cat({solid, triangle}));
  ASSERT_EQ(made.size(), 2u);
  std::vector<Element> e = Elements(made[0]);
  const double square[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  ASSERT_EQ(e.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(e[i].v[0], square[i][0], 1e-9);
    EXPECT_NEAR(e[i].v[1], square[i][1], 1e-9);
    EXPECT_NEAR(e[i].v[2], square[i + 1][0], 1e-9);
    EXPECT_NEAR(e[i].v[3], square[i + 1][1], 1e-9);
  }
  EXPECT_EQ(Attr(made[0]).Back, Attr(made[0]).Color);
  EXPECT_TRUE(Same(ColourOf(made[0]), Rgb{0, 255, 0}));
  EXPECT_EQ(Elements(made[1]).size(), 3u);

  auto trace = [](double w) {
    return L{"0",  "TRACE", "8",  "A",  "10", "0", "20", "0",  "11", "0",
             "21", N(w),    "12", "10", "22", "0", "13", "10", "23", N(w)};
  };
  made = Top(Cat({trace(2), trace(2.05), trace(3)}));
  ASSERT_EQ(made.size(), 3u);
  e = Elements(made[0]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NEAR(e[0].v[1], 1, 1e-9);
  EXPECT_NEAR(e[0].v[2], 10, 1e-9);
  EXPECT_NEAR(e[0].v[3], 1, 1e-9);
  EXPECT_STREQ(StyleOf(made[0]).Name, "SOLID1");
  const double thickness = StyleOf(made[0]).Thickness;
  EXPECT_NEAR(thickness, 2, 1e-9);
  EXPECT_EQ(Style(made[1]), Style(made[0]));
  EXPECT_STREQ(StyleOf(made[2]).Name, "SOLID2");
}

TEST_F(Entity, TraceStylesStayLinearInTheirNumber) {
  // Ten thousand widths: styles up to id 255 (the largest a primitive
  // holds), the nearest width after that; found and named through the
  // index, they take a moment, not the quadratic minutes.
  L records;
  for (int i = 0; i < 10000; ++i) {
    const double w = 1 + i * 0.25;
    L t = {"0",  "TRACE", "8",  "A",  "10", "0", "20", "0",  "11", "0",
           "21", N(w),    "12", "10", "22", "0", "13", "10", "23", N(w)};
    records.insert(records.end(), t.begin(), t.end());
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<LONG> made = Top(records);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(made.size(), 10000u);
  EXPECT_EQ(CLI_GetLStyleMaxId(), 255);
  for (LONG p : {made[0], made[100], made.back()}) EXPECT_EQ(std::string(StyleOf(p).Name).rfind("SOLID", 0), 0u);
  const double last = StyleOf(made.back()).Thickness, early = StyleOf(made[100]).Thickness;
  EXPECT_GT(last, early);
  EXPECT_LT(seconds, 60.0);
}

TEST_F(Entity, MultilinesMitreTheirSides) {
  auto mline = [](const std::vector<std::pair<double, double>>& v, const L& before = {}) {
    L m = {"0", "MLINE", "8", "A", "2", "STANDARD", "40", "2"};
    m.insert(m.end(), before.begin(), before.end());
    m.insert(m.end(), {"72", std::to_string(v.size())});
    for (auto& p : v) m.insert(m.end(), {"11", N(p.first), "21", N(p.second)});
    return m;
  };
  // A vertex before the count is none; a count beyond the file is none.
  L huge = {"0", "MLINE", "8", "A", "72", "2000000000", "11", "1", "21", "1"};
  std::vector<LONG> made = Top(
      Cat({mline({{0, 0}, {100, 0}, {100, 100}}, {"11", "7", "21", "7"}), mline({{0, 0}, {50, 0}, {100, 0}}), huge}));
  ASSERT_EQ(made.size(), 3u);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_EQ(e.size(), 4u);
  for (const Element& w : e) EXPECT_EQ(w.kind, PRIMDATA_WLINE);
  // The sides meet at the mitre points.
  std::set<std::pair<long, long>> ends;
  for (const Element& w : e)
    for (int i : {0, 2}) ends.insert({std::lround(w.v[i]), std::lround(w.v[i + 1])});
  EXPECT_TRUE(ends.count({150, -50}));
  EXPECT_TRUE(ends.count({50, 50}));
  EXPECT_FALSE(ends.count({7, 7}));
  EXPECT_EQ(Style(made[0]), 2);
  // In one line: the sides join at the shared vertex's offsets.
  e = Elements(made[1]);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_NEAR(e[0].v[2], 50, 1e-9);
  EXPECT_NEAR(std::fabs(e[0].v[3]), 50, 1e-9);
  EXPECT_TRUE(Elements(made[2]).empty());
}

TEST_F(Entity, PolylinesDrawBulgesAndTakeWidthStyles) {
  auto polyline = [](int flags, const L& head, const std::vector<std::tuple<double, double, double>>& v) {
    L p = {"0", "POLYLINE", "8", "A", "66", "1", "70", std::to_string(flags)};
    p.insert(p.end(), head.begin(), head.end());
    for (auto& x : v)
      p.insert(p.end(),
               {"0", "VERTEX", "8", "A", "10", N(std::get<0>(x)), "20", N(std::get<1>(x)), "42", N(std::get<2>(x))});
    p.insert(p.end(), {"0", "SEQEND"});
    return p;
  };
  std::vector<LONG> made = Top(
      Cat({polyline(1, {}, {{0, 0, 1}, {10, 0, 1}}), polyline(0, {"40", "0.5", "41", "1.3"}, {{0, 0, 0}, {5, 5, 0}}),
           polyline(0, {"40", "1.3"}, {{0, 0, 0}, {6, 5, 0}}), polyline(128, {}, {{0, 0, 0}, {1, 1, 0}})}));
  // Flag 128 only says how the line type runs along it: drawn as any other.
  ASSERT_EQ(made.size(), 4u);
  ASSERT_EQ(Elements(made[3]).size(), 1u);
  EXPECT_NEAR(Elements(made[3])[0].v[2], 1, 1e-9);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_EQ(e.size(), 2u);
  for (const Element& a : e) {
    EXPECT_EQ(a.kind, PRIMDATA_ARC);
    EXPECT_NEAR(a.v[2], 5, 1e-9);
    EXPECT_NEAR(a.v[5], 3.141592654, 1e-6);
  }
  EXPECT_NEAR(e[0].v[1], 0, 1e-9);
  EXPECT_STREQ(StyleOf(made[1]).Name, "SOLID1");
  const double thickness = StyleOf(made[1]).Thickness;
  EXPECT_NEAR(thickness, 1.3, 1e-9);
  EXPECT_EQ(Style(made[2]), Style(made[1]));

  // With a style of id 255 in the project (the largest a primitive holds)
  // no width style is made.
  CAD_LStyleStruct top{};
  std::strcpy(top.Name, "TOP");
  top.Id = 255;
  top.SizeType = 1;
  top.LineType = 1;
  top.Thickness = 0.2;
  ASSERT_EQ(CLI_SetLStyle(&top, -1L), 0);
  const int before = CLI_CountLStyle();
  made = Top(polyline(0, {"40", "7"}, {{0, 0, 0}, {5, 5, 0}}));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(CLI_CountLStyle(), before);

  // LWPOLYLINE: vertices before the count, and a count beyond the file, are none.
  L lw = {"0",  "LWPOLYLINE", "8",  "A", "10", "99", "20", "99", "90", "2", "70", "1",
          "10", "0",          "20", "0", "42", "1",  "10", "10", "20", "0", "42", "1"};
  L huge = {"0", "LWPOLYLINE", "8", "A", "90", "2000000000", "70", "0", "10", "1", "20", "1"};
  made = Top(Cat({lw, huge}));
  ASSERT_EQ(made.size(), 2u);
  e = Elements(made[0]);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, PRIMDATA_ARC);
  EXPECT_TRUE(Elements(made[1]).empty());
}

TEST_F(Entity, ConstructionLinesAreClippedToThePaper) {
  DXF_ConvertState.PaperWidth = 420;
  DXF_ConvertState.PaperLength = 297;
  L header = Section("HEADER", {"9", "$LIMMIN", "10", "0", "20", "0", "9", "$LIMMAX", "10", "420", "20", "297"});
  auto line = [](const char* kind, double x, double y, double dx, double dy) {
    return L{"0", kind, "8", "A", "10", N(x), "20", N(y), "11", N(dx), "21", N(dy)};
  };
  struct Case {
    const char* what;
    L record;
    double x1, y1, x2, y2;
  } cases[] = {
      {"horizontal xline", line("XLINE", 5, 7, 1, 0), -210, 7, 210, 7},
      {"horizontal xline far off", line("XLINE", 5, 7000, 1, 0), -210, 7000, 210, 7000},
      {"vertical xline", line("XLINE", 5, 7, 0, 1), 5, -148.5, 5, 148.5},
      // Through the lower left corner, its direction of unit length: the
      // bottom and left hits differ in their last bits.
      {"xline through a corner", line("XLINE", 99, 6, 0.8944271909999159, 0.4472135954999579), -210, -148.5, 210, 61.5},
      {"ray leftwards", line("RAY", 0, 0, -1, 0), -210, 0, 0, 0},
      {"ray down right", line("RAY", 0, 0, 1, -1), 0, 0, 148.5, -148.5},
      {"ray down", line("RAY", 0, 0, 0, -1), 0, -148.5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    L nothing = line("XLINE", 1, 1, 0.00001, 0);  // no direction
    L stranger = {"0", "XLINE", "8", "NOWHERE", "10", "0", "20", "0", "11", "1", "21", "1"};
    std::vector<LONG> made = Top(Cat({c.record, nothing, stranger}), header);
    ASSERT_EQ(made.size(), 1u);
    std::vector<Element> e = Elements(made[0]);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NEAR(e[0].v[0], c.x1, 1e-9);
    EXPECT_NEAR(e[0].v[1], c.y1, 1e-9);
    EXPECT_NEAR(e[0].v[2], c.x2, 1e-9);
    EXPECT_NEAR(e[0].v[3], c.y2, 1e-9);
  }
  const std::vector<std::string> layers = Layers();  // no layer was made for the stranger
  EXPECT_EQ(std::find(layers.begin(), layers.end(), "NOWHERE"), layers.end());
}

TEST_F(Entity, SplinesOfManyPointsBecomePolygons) {
  auto spline = [](int n, bool countFirst) {
    L s = {"0", "SPLINE", "8", "A", "71", "3"};
    if (countFirst) s.insert(s.end(), {"73", std::to_string(n)});
    for (int i = 0; i < n; ++i) s.insert(s.end(), {"10", N(i), "20", N(i % 2)});
    if (!countFirst) s.insert(s.end(), {"73", std::to_string(n)});
    return s;
  };
  std::vector<LONG> made = Top(Cat({spline(100, true), spline(101, true), spline(5, false)}));
  ASSERT_EQ(made.size(), 2u);  // points before the count are none: nothing to draw
  std::vector<Element> e = Elements(made[0]);
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0].kind, PRIMDATA_SPLINE_START);
  EXPECT_EQ(e.back().kind, PRIMDATA_SPLINE_END);
  EXPECT_NEAR(e.back().v[0], 99, 1e-9);
  e = Elements(made[1]);
  ASSERT_EQ(e.size(), 100u);
  for (const Element& l : e) EXPECT_EQ(l.kind, PRIMDATA_LINE);
}

// A spline that gives the points it passes through is drawn through them;
// one without (or with some missing) through its control points as before.
TEST_F(Entity, ASplineWithFitPointsIsDrawnThroughThem) {
  const L control = {"73", "4", "10", "0", "20", "0", "10", "1", "20", "5", "10", "3", "20", "5", "10", "4", "20", "0"};
  L whole = {"0", "SPLINE", "8", "A", "71", "3"}, cut = whole;
  whole.insert(whole.end(), control.begin(), control.end());
  cut.insert(cut.end(), control.begin(), control.end());
  for (const char* p : {"74", "3", "11", "0", "21", "0", "11", "2", "21", "4", "11", "4", "21", "0"})
    whole.push_back(p);
  for (const char* p : {"74", "3", "11", "0", "21", "0", "11", "2", "21", "4"}) cut.push_back(p);
  const std::vector<LONG> made = Top(Cat({whole, cut}));
  ASSERT_EQ(made.size(), 2u);
  std::vector<std::vector<double>> points[2];
  for (int k = 0; k < 2; ++k)
    for (const Element& e : Elements(made[static_cast<size_t>(k)])) points[k].push_back({e.v[0], e.v[1]});
  EXPECT_EQ(points[0], (std::vector<std::vector<double>>{{0, 0}, {2, 4}, {4, 0}}));
  EXPECT_EQ(points[1], (std::vector<std::vector<double>>{{0, 0}, {1, 5}, {3, 5}, {4, 0}}));
}

// The point lists of these records are kept from one record to the next:
// a record without its count after a full one of its kind draws nothing of
// the one before.
TEST_F(Entity, ARecordWithoutItsCountTakesNoPointsOfTheOneBefore) {
  struct Case {
    const char* kind;
    L full, countless;
  } cases[] = {
      {"SPLINE",
       {"0",  "SPLINE", "8",  "A", "71", "3", "73", "4", "10", "0", "20", "0",
        "10", "1",      "20", "2", "10", "2", "20", "0", "10", "3", "20", "2"},
       {"0", "SPLINE", "8", "A", "71", "3", "10", "5", "20", "5", "10", "6", "20", "7"}},
      {"MLINE",
       {"0", "MLINE", "8", "A", "2", "STANDARD", "40", "2", "72", "2", "11", "0", "21", "0", "11", "100", "21", "0"},
       {"0", "MLINE", "8", "A", "2", "STANDARD", "40", "2", "11", "5", "21", "5", "11", "50", "21", "5"}},
      {"LWPOLYLINE",
       {"0", "LWPOLYLINE", "8", "A", "90", "2", "70", "0", "10", "0", "20", "0", "10", "10", "20", "0"},
       {"0", "LWPOLYLINE", "8", "A", "70", "0", "10", "5", "20", "5", "10", "6", "20", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::vector<LONG> made = Top(Cat({c.full, c.countless}));
    ASSERT_FALSE(made.empty());
    EXPECT_FALSE(Elements(made[0]).empty());
    for (size_t i = 1; i < made.size(); ++i) EXPECT_TRUE(Elements(made[i]).empty());
  }
}

TEST_F(Entity, TextsAlignConvertAndChooseTheirFonts) {
  auto text = [](const std::string& s, const L& more) {
    L t = {"0", "TEXT", "8", "A", "1", s, "10", "1", "20", "2", "40", "2.5"};
    t.insert(t.end(), more.begin(), more.end());
    return t;
  };
  L styles = {"0",     "SECTION", "2",    "TABLES", "0",  "TABLE", "2",      "STYLE", "0",
              "STYLE", "2",       "TATE", "70",     "68", "0",     "ENDTAB", "0",     "ENDSEC"};
  std::vector<LONG> made = Top(Cat({text("AB", {"72", "1", "73", "2", "11", "11", "21", "21"}), text("A^ B", {}),
                                    text("ABC", {"7", "TATE"}), text("", {})}),
                               styles);
  ASSERT_EQ(made.size(), 3u);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, PRIMDATA_TEXT);
  EXPECT_NEAR(e[0].v[0], 11, 1e-9);
  EXPECT_NEAR(e[0].v[1], 21, 1e-9);
  EXPECT_EQ(static_cast<int>(e[0].v[5]), 0x22);
  e = Elements(made[1]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NEAR(e[0].v[0], 1, 1e-9);
  EXPECT_EQ(static_cast<int>(e[0].v[5]), 0x41);
  EXPECT_EQ(TextOf(made[1]), "A^B");
  EXPECT_EQ(TextOf(made[2]), "A\r\nB\r\nC");
  ASSERT_EQ(Elements(made[2]).size(), 1u);
  EXPECT_EQ(static_cast<int>(Elements(made[2])[0].v[5]), 0x12);

  // Fonts for heights: STANDARD1 and STANDARD2 made, 2.6 finds STANDARD1,
  // each made font noted in the plug-in folder's font list.
  made = Top(Cat({text("a", {"40", "2.5"}), text("b", {"40", "5"}), text("c", {"40", "2.6"})}));
  ASSERT_EQ(made.size(), 3u);
  CAD_FontStruct f1{}, f2{};
  ASSERT_EQ(CLI_GetFont(Attr(made[0]).Font, &f1), 0);
  ASSERT_EQ(CLI_GetFont(Attr(made[1]).Font, &f2), 0);
  EXPECT_STREQ(f1.Name, "STANDARD1");
  EXPECT_STREQ(f2.Name, "STANDARD2");
  const double size = f1.Size, width = f1.Width;
  EXPECT_NEAR(size, 2.5, 1e-9);
  EXPECT_NEAR(width, 1.25, 1e-9);
  EXPECT_EQ(Attr(made[2]).Font, Attr(made[0]).Font);
  std::ifstream list(folder_ + "/DXF.FNT");
  std::stringstream all;
  all << list.rdbuf();
  EXPECT_NE(all.str().find("STANDARD1"), std::string::npos);
  EXPECT_NE(all.str().find("STANDARD2"), std::string::npos);

  // Full width with "DXFTEXTMODE" 1.
  Map("DXFCONV.INI", "DXFTEXTMODE 1\r\n");
  made = Top(text("AB1", {}));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(TextOf(made[0]), "\x82\x60\x82\x61\x82\x50");
}

TEST_F(Entity, FontsOfThousandsOfHeightsAreThoseThePassesFind) {
  // 5,000 texts of heights in a scrambled order (many within 2 of one
  // another, some met again), of three styles, width factors and scales:
  // every font choice, checked against the passes over the table that the
  // indexes stand for, finds the same font; the ids stop at 255.
  L texts;
  const char* styles[] = {"STANDARD", "MINCHO", "VERYLONGSTYLENAME_ABCDEF"};
  uint32_t r = 12345;
  for (int k = 0; k < 5000; ++k) {
    r = r * 1103515245u + 12345u;
    const double h = 0.5 + static_cast<double>((r >> 8) % 40000) / 100.0;
    const std::string width = (r >> 4) % 3 == 0 ? "0.8" : "1";
    const L t = {"0",  "TEXT", "8",  "A", "7",  styles[(r >> 20) % 3], "1",  "T",
                 "10", "0",    "20", "0", "40", std::to_string(h),     "41", width};
    texts.insert(texts.end(), t.begin(), t.end());
  }
  DXF_CheckFontIndex(true);
  std::vector<LONG> made = Top(texts);
  const long checks = DXF_FontIndexChecks(), differences = DXF_FontIndexDifferences();
  DXF_CheckFontIndex(false);
  ASSERT_EQ(made.size(), 5000u);
  EXPECT_GT(checks, 5000);
  EXPECT_EQ(differences, 0) << checks;
  std::set<short> fonts;
  for (LONG p : made) fonts.insert(Attr(p).Font);
  EXPECT_GT(fonts.size(), 200u);
  EXPECT_LE(*fonts.rbegin(), 255);
}

TEST_F(Entity, KeptFontAnswersGoOnlyWhileWhatTheyRestOnStays) {
  auto text = [](const std::string& style, double h, double oblique = 0, double widthFactor = 1) {
    return L{"0", "TEXT", "8", "A",  "7",  style, "1",        "T",  "10",
             "0", "20",   "0", "40", N(h), "51",  N(oblique), "41", N(widthFactor)};
  };
  auto name = [this](LONG prim) {
    CAD_FontStruct f{};
    EXPECT_EQ(CLI_GetFont(Attr(prim).Font, &f), 0);
    return std::string(f.Name, strnlen(f.Name, sizeof f.Name));
  };
  // "ST" 5.1 first takes STANDARD1 (the nearest font, whose name begins
  // with ST); once SX1 of that very size is made the nearest is SX1, which
  // "ST" may not take: the answer given before is not used again, ST1 is made.
  std::vector<LONG> made = Top(Cat({text("STANDARD", 5), text("ST", 5.1), text("SX", 5.1), text("ST", 5.1)}));
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(name(made[1]), "STANDARD1");
  EXPECT_EQ(name(made[2]), "SX1");
  EXPECT_EQ(name(made[3]), "ST1");
  // A font made under a name the run looked at before the one it answered
  // (a noted STANDARD1 of 7.1, for slanted texts, made anew): the upright
  // 7.1 then finds the new STANDARD1. And one made under the name a style
  // gives (SY1, made for a wide "SY"), which answers that style first.
  Map("DXF.FNT", "[Font-List]\r\nSTANDARD1=7.100000 3.550000 7.100000 1.000000 1 0 \"\"\r\n");
  made = Top(Cat({text("STANDARD", 7), text("STANDARD", 7.1), text("STANDARD", 7.15, 10), text("STANDARD", 7.1),
                  text("SY1", 5), text("SY1", 5.1), text("SY", 5.5, 0, 2), text("SY1", 5.1)}));
  ASSERT_EQ(made.size(), 8u);
  EXPECT_EQ(name(made[1]), "STANDARD2");
  EXPECT_EQ(name(made[2]), "STANDARD1");
  EXPECT_EQ(Attr(made[3]).Font, Attr(made[2]).Font);
  EXPECT_EQ(name(made[5]), "SY11");
  EXPECT_EQ(name(made[6]), "SY1");
  EXPECT_EQ(Attr(made[7]).Font, Attr(made[6]).Font);

  // Scrambled heights, met again while fonts are still made, of styles that
  // are prefixes of one another and noted fonts whose names the numbering
  // meets: every kept answer used is the font a fresh choice finds, and
  // answers do outlive the fonts made after them.
  Map("DXF.FNT",
      "[Font-List]\r\nSTANDARD3=12.000000 6.000000 12.000000 1.000000 0 0 \"\"\r\n"
      "ST2=30.000000 15.000000 30.000000 1.000000 0 0 \"\"\r\n");
  L texts;
  const char* styles[] = {"STANDARD", "ST", "SX", "STANDARD3"};
  uint32_t r = 777;
  for (int k = 0; k < 3000; ++k) {
    r = r * 1103515245u + 12345u;
    const double h = 0.5 + static_cast<double>((r >> 8) % 400) / 10.0;
    const L t = text(styles[(r >> 20) % 4], h);
    texts.insert(texts.end(), t.begin(), t.end());
  }
  DXF_CheckFontIndex(true);
  DXF_KeepFontAnswers(true);
  made = Top(texts);
  const long checks = DXF_FontIndexChecks(), differences = DXF_FontIndexDifferences();
  const long held = DXF_FontAnswersHeldPastMade();
  DXF_CheckFontIndex(false);
  ASSERT_EQ(made.size(), 3000u);
  EXPECT_GT(held, 100);
  EXPECT_GT(checks, 3000);
  EXPECT_EQ(differences, 0) << checks;
}

TEST_F(Entity, LongStyleNamesGetNumberedFontsThatEndInTheirWholeNumber) {
  // Font names hold 21 bytes: a style of 24 (and one of 20, whose tenth
  // font needs two digits) still gets a new name for each height, and a
  // height met again finds its font.
  for (const std::string style : {"VERYLONGSTYLENAME_ABCDEF", "STYLENAME_OF_20_BYTE"}) {
    SCOPED_TRACE(style);
    L texts;
    for (int k = 1; k <= 12; ++k)
      texts = Cat(
          {texts, {"0", "TEXT", "8", "A", "7", style, "1", "T", "10", "0", "20", "0", "40", std::to_string(2.5 * k)}});
    texts = Cat({texts, {"0", "TEXT", "8", "A", "7", style, "1", "T", "10", "0", "20", "0", "40", "2.5"}});
    std::vector<LONG> made = Top(texts);
    ASSERT_EQ(made.size(), 13u);
    std::set<std::string> names;
    for (size_t k = 0; k < 12; ++k) {
      CAD_FontStruct f{};
      ASSERT_EQ(CLI_GetFont(Attr(made[k]).Font, &f), 0);
      const std::string name(f.Name, strnlen(f.Name, sizeof f.Name));
      EXPECT_EQ(name.substr(name.size() - std::to_string(k + 1).size()), std::to_string(k + 1)) << name;
      EXPECT_NEAR(f.Size, 2.5 * static_cast<double>(k + 1), 1e-9);
      names.insert(name);
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(Attr(made[12]).Font, Attr(made[0]).Font);
  }
}

TEST_F(Entity, TextsInInsertsAreScaledAndMirrored) {
  L text = {"0", "TEXT", "8", "0", "1", "X", "10", "10", "20", "0", "40", "2.5"};
  std::vector<LONG> made = Top(Insert("T", 100, 0, -2, 2, 0), Blocks({{"T", text}}));
  ASSERT_EQ(made.size(), 1u);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NEAR(e[0].v[0], 80, 1e-9);  // mirrored about the insertion point
  CAD_FontStruct f{};
  ASSERT_EQ(CLI_GetFont(Attr(made[0]).Font, &f), 0);
  const double size = f.Size;
  EXPECT_NEAR(size, 5, 1e-9);
  EXPECT_EQ(LayerOf(made[0]), "A");  // layer "0" takes the insert's
}

TEST_F(Entity, MTextDropsItsControlCodes) {
  L mtext = {"0", "MTEXT", "8", "A", "10", "0", "20", "0", "40", "3", "71", "9", "3", "{\\fArial;ABC}", "1", "\\PDEF"};
  L centre = {"0", "MTEXT", "8", "A", "71", "5", "1", "\\{x\\}"};
  L stranger = {"0", "MTEXT", "8", "NOWHERE", "1", "lost"};
  std::vector<LONG> made = Top(Cat({mtext, centre, stranger}));
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(TextOf(made[0]), "ABC\r\nDEF");
  ASSERT_EQ(Elements(made[0]).size(), 1u);
  EXPECT_EQ(static_cast<int>(Elements(made[0])[0].v[5]), 0x44);
  EXPECT_EQ(TextOf(made[1]), "{x}");
  ASSERT_EQ(Elements(made[1]).size(), 1u);
  EXPECT_EQ(static_cast<int>(Elements(made[1])[0].v[5]), 0x22);

  // A text beyond the bound is cut on a character boundary.
  std::string big;
  for (int i = 0; i < 300; ++i) {
    big += "x";
    for (int j = 0; j < 125; ++j) big += "\x95\xc7";  // 壁
  }
  const std::string t = DXF_ConvertMText(big + "\\P\x95");
  EXPECT_EQ(t.size(), 65534u);
  size_t i = 0;
  while (i < t.size()) i += static_cast<unsigned char>(t[i]) == 0x95 ? 2 : 1;
  EXPECT_EQ(i, t.size());
  EXPECT_EQ(DXF_ConvertMText("a\\Lb\\U+\\Hx;c\x95"), "abc");
}

TEST_F(Entity, DimensionsDrawTheirBlockInOnePrimitive) {
  L text = {"0", "TEXT", "8", "DIM", "1", "100", "10", "5", "20", "1", "40", "2.5"};
  L block = Cat({Line("DIM", 0, 0, 10, 0), Line("DIM", 0, 0, 0, 5), text});
  L dim = {"0", "DIMENSION", "8", "A", "2", "*D1"};
  std::vector<LONG> made = Top(dim, Blocks({{"*D1", block}}));
  ASSERT_EQ(made.size(), 1u);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[0].kind, PRIMDATA_SUNPO);
  EXPECT_EQ(TextOf(made[0]), "100");
  EXPECT_EQ(e.back().kind, PRIMDATA_LINE);
  EXPECT_NEAR(e.back().v[3], 5, 1e-9);
}

TEST_F(Entity, LargeDimensionBlocksKeepTheirFileOrder) {
  // Twenty thousand lines in one anonymous block, kept in file order and
  // drawn as one primitive.
  L block;
  for (int i = 0; i < 20000; ++i) {
    L l = Line("DIM", i, 0, i, 1);
    block.insert(block.end(), l.begin(), l.end());
  }
  std::vector<LONG> made = Top({"0", "DIMENSION", "8", "A", "2", "*D9"}, Blocks({{"*D9", block}}));
  ASSERT_EQ(made.size(), 1u);
  std::vector<Element> e = Elements(made[0]);
  ASSERT_EQ(e.size(), 20000u);
  for (size_t i = 0; i < e.size(); ++i) {
    ASSERT_EQ(e[i].kind, PRIMDATA_LINE);
    ASSERT_NEAR(e[i].v[0], static_cast<double>(i), 1e-9);
  }
}

TEST(FullWidth, SingleBytesBecomeTheirFullWidthForms) {
  EXPECT_EQ(CVX_ToFullWidth("A1 "), "\x82\x60\x82\x50\x81\x40");
  EXPECT_EQ(CVX_ToFullWidth("\xb1"), "\x83\x41");              // ｱ → ア
  EXPECT_EQ(CVX_ToFullWidth("\x95\xc7\r\n"), "\x95\xc7\r\n");  // 壁 and the line end stay
  EXPECT_EQ(CVX_FullWidthOf(0x5c), 0x818F);                    // the yen sign
  EXPECT_EQ(CVX_FullWidthOf(0x0a), 0);
}

}  // namespace
}  // namespace convixtest

namespace convixtest {
namespace {

// Bit for bit: a zero keeps its sign.
uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(Numbers, DecimalValuesReadAsTheRunTimeReadsThem) {
  for (const char* v : {"0",
                        "-0.5",
                        "  12.25",
                        "+3",
                        "1234567.891",
                        "0.0001",
                        "0.1",
                        "2.675",
                        "-1e-5",
                        "6.02e23",
                        "123456789012345678",
                        "0.30000000000000004",
                        "7.",
                        ".5",
                        "12abc",
                        "99999999999999.9",
                        "007.250",
                        "-000.0",
                        "0.000000000000000000001",
                        "0.00000000000000000000001",
                        "1000000.000000000",
                        "000000000000000000012.5",
                        "-0.0",
                        "-.5",
                        "1E5",
                        "2.5E-3",
                        "-7.25e",
                        "123456789012345",
                        "1234567890.12345",
                        "1234567890.123456",
                        "0.1234567890123456",
                        "-999999999999999",
                        "5.0\r",
                        "12 34",
                        "\t-3.5"})
    EXPECT_EQ(Bits(DXF_Double(v)), Bits(std::strtod(v, nullptr))) << v;
  for (const char* v : {"nan", "inf", "0x10", "-0x10", "0X1p3", "abc", "", "-", ".", "-.", "+", "1e309", "-2e400"})
    EXPECT_EQ(Bits(DXF_Double(v)), Bits(0.0)) << v;
  // The long forms files write (16 and 17 digits, exponents), the edges of
  // the range and halfway cases, then many made at random: as strtod.
  std::vector<std::string> longForms = {
      "0.8944271909999159", "6.123233995736766e-17", "-1.4142135623730951", "1.2246467991473532e-16",
      "9007199254740993", "9007199254740992.5", "-9007199254740993.000000000000001", "1.7976931348623157e308",
      "2.2250738585072011e-308", "4.9e-324", "2e-324", "1e-400", "-3e-330", "0.1000000000000000055511151231257827",
      "1.00000000000000011102230246251565404236316680908203125", "123456789012345678901234567890.5e-10",
      "1.15000000000000002", "+0.30000000000000004", "  -2.4999999999999999e3", "7.0000000000000000000001E+2",
      "9007199254740995", "9007199254740993.0", "18014398509481986", "18014398509481987", "1234567890123456789",
      "9999999999999999999", "0.1234567890123456789", "0.0001234567890123456789", "12345678901234567890",
      "1.0000000000000001", "0.99999999999999994", "4503599627370497.5", "-0.00000000000000001", "1.1500000000000001",
      // Digits about 2^53, the largest the quotient of two doubles takes
      // exactly, at powers of ten about 10^22.
      "9007199254740992", "0.9007199254740992", "-0.0000009007199254740992", "0.00000009007199254740992",
      "9007199254740991.9", "0.09007199254740993", "1234567890123456.7"};
  uint64_t seed = 88172645463325252ull;
  auto next = [&] { return seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17; };
  for (int i = 0; i < 20000; ++i) {
    char v[64];
    const unsigned long long mantissa = next() % 100000000000000000ull;
    const int point = static_cast<int>(next() % 18), exponent = static_cast<int>(next() % 80) - 40;
    std::string digits = std::to_string(mantissa);
    digits.insert(digits.size() - std::min<size_t>(digits.size(), static_cast<size_t>(point)), ".");
    std::snprintf(v, sizeof v, "%s%s%s", next() % 2 ? "-" : "", digits.c_str(),
                  i % 3 ? "" : ("e" + std::to_string(exponent)).c_str());
    longForms.push_back(v);
  }
  for (const std::string& v : longForms)
    EXPECT_EQ(Bits(DXF_Double(v.c_str())), Bits(std::strtod(v.c_str(), nullptr))) << v;
}

// The points of lines and points in inserts are placed as the core's
// conversion places them, bit for bit, through chains of inserts of every
// angle (zeros of either sign, repeated and alternating, as the kept turn
// meets them), scale and mirror.
TEST(Transforms, LinesAndPointsArePlacedAsTheCoreConversionPlacesThem) {
  uint64_t seed = 0x2545F4914F6CDD1Dull;
  auto next = [&] { return seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17; };
  auto real = [&](double span) { return (static_cast<double>(next() % 2000001) / 1000000.0 - 1.0) * span; };
  const double angles[] = {0.0, -0.0, 0.0,    1.5707963267948966, 3.141592653589793, -2.5,
                           0.5, 0.5,  1e-300, 6.283185307179586};
  const double scales[] = {1, 2, -1, -0.5, 0.25, 1e-9, 0};
  for (int i = 0; i < 4000; ++i) {
    DXF_InsertRec outer{}, inner{};
    for (DXF_InsertRec* r : {&inner, &outer}) {
      r->X = real(1000), r->Y = real(1000), r->DX = real(100), r->DY = real(100);
      r->ScaleX = i % 3 ? scales[next() % 7] : real(10);
      r->ScaleY = i % 5 ? r->ScaleX : scales[next() % 7];
      r->Angle = i % 4 ? angles[(i + (r == &outer)) % 10] : real(7);
    }
    inner.Outer = i % 2 ? &outer : nullptr;
    for (char kind : {char(PRIMDATA_LINE), char(PRIMDATA_POINT)}) {
      const int count = kind == PRIMDATA_LINE ? 4 : 2;
      double mine[4], theirs[4];
      for (int k = 0; k < count; ++k)
        mine[k] = theirs[k] = i % 7 ? real(500) : (k % 2 ? inner.Y : inner.X) - (k % 2 ? inner.DY : inner.DX);
      DXF_TransformChain(kind, mine, count, &inner);
      DXF_ConvertChain(kind, theirs, count, &inner);
      for (int k = 0; k < count; ++k) ASSERT_EQ(Bits(mine[k]), Bits(theirs[k])) << i << " " << int(kind) << " " << k;
    }
  }
}

// Integers: as strtol reads them, clamped to int, 0 without digits.
TEST(Numbers, IntegerValuesReadAsTheRunTimeReadsThem) {
  for (const char* v :
       {"0",          "-0",          "7",          "256",        "-12",         "123456789",   "-123456789",
        "1234567890", "-2147483648", "2147483647", "2147483648", "-2147483649", "99999999999", "000000000012",
        "+5",         "  5",         "\t-3",       "5x",         "12.5",        "0x10",        "-",
        "",           "abc",         "62\r",       "- 4"}) {
    const long wide = std::strtol(v, nullptr, 10);
    const int expected = wide > 2147483647L        ? 2147483647
                         : wide < -2147483647L - 1 ? -2147483647 - 1
                                                   : static_cast<int>(wide);
    EXPECT_EQ(DXF_Int(v), expected) << v;
  }
}

}  // namespace
}  // namespace convixtest

namespace convixtest {
namespace {

constexpr double kTwoPi = 6.283185307179586;

class Kinds : public Entity {
 protected:
  std::multiset<std::string> Segs(const std::vector<LONG>& prims) {
    std::multiset<std::string> out;
    char s[200];
    for (LONG p : prims)
      for (const Element& e : Elements(p))
        if (e.kind == PRIMDATA_LINE) {
          const auto r = [](double v) { return std::round(v * 1e6) / 1e6 + 0.0; };
          std::snprintf(s, sizeof s, "%g %g %g %g", r(e.v[0]), r(e.v[1]), r(e.v[2]), r(e.v[3]));
          out.insert(s);
        }
    return out;
  }
};

// The extrusion of 2D entities places them on the plan as other readers do
// (ezdxf's ocs().to_wcs): seen from below, x is mirrored and turns go the
// other way.
TEST_F(Kinds, TheObjectCoordinateSystemOfTwoDimensionalEntitiesIsApplied) {
  const L below = {"210", "0", "220", "0", "230", "-1"};
  std::vector<LONG> made =
      Top(Cat({{"0", "ARC", "8", "A", "10", "10", "20", "5", "40", "2", "50", "0", "51", "90"},
               below,
               {"0", "CIRCLE", "8", "A", "10", "10", "20", "5", "40", "3"},
               below,
               {"0", "LWPOLYLINE", "8", "A", "90", "2", "70", "0", "10", "1", "20", "0", "10", "2", "20", "1"},
               below,
               {"0", "TEXT", "8", "A", "10", "3", "20", "4", "40", "2", "1", "T"},
               below,
               Insert("B", 10, 0, 1, 1, 0),
               below}),
          Blocks({{"B", Line("0", 0, 0, 1, 0)}}));
  ASSERT_EQ(made.size(), 5u);
  std::vector<Element> arc = Elements(made[0]);
  ASSERT_EQ(arc[0].kind, PRIMDATA_ARC);
  EXPECT_NEAR(arc[0].v[0], -10, 1e-9);
  EXPECT_NEAR(arc[0].v[1], 5, 1e-9);
  // From 90 to 180 degrees counter-clockwise on the plan.
  EXPECT_NEAR(arc[0].v[3], kTwoPi / 4, 1e-9);
  EXPECT_NEAR(arc[0].v[5], kTwoPi / 4, 1e-9);
  std::vector<Element> circle = Elements(made[1]);
  EXPECT_NEAR(circle[0].v[0], -10, 1e-9);
  EXPECT_EQ(Segs({made[2]}), (std::multiset<std::string>{"-1 0 -2 1"}));
  std::vector<Element> text = Elements(made[3]);
  ASSERT_EQ(text[0].kind, PRIMDATA_TEXT);
  EXPECT_NEAR(text[0].v[0], -3, 1e-9);
  EXPECT_NEAR(text[0].v[1], 4, 1e-9);
  EXPECT_EQ(Segs({made[4]}), (std::multiset<std::string>{"-10 0 -11 0"}));
}

// A proxy entity's graphics, as writers store them: circles, arcs (about a
// normal pointing down they run clockwise), polylines under a pushed
// transform, wide texts and colours are drawn; a shell is counted; an
// entry running past the stream's end ends it.
TEST_F(Kinds, ProxyGraphicsAreDrawnAndWhatTheyCannotDrawIsCounted) {
  std::string g;
  const auto u32 = [](std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 255);
  };
  const auto f64 = [](std::string& b, double v) {
    char c[8];
    std::memcpy(c, &v, 8);
    b.append(c, 8);
  };
  const auto entry = [&](uint32_t kind, const std::vector<double>& reals, const std::string& tail = "") {
    std::string body;
    for (double r : reals) f64(body, r);
    body += tail;
    u32(g, static_cast<uint32_t>(body.size() + 8));
    u32(g, kind);
    g += body;
  };
  std::string one, wide, none;
  u32(one, 1);
  u32(none, 0);
  for (uint16_t c : {0x58C1, 0x0041, 0x0000, 0x0000})
    wide += static_cast<char>(c & 255), wide += static_cast<char>(c >> 8);
  entry(14, {}, one);                                                           // colour 1
  entry(2, {10, 20, 0, 5, 0, 0, 1});                                            // circle
  entry(4, {0, 0, 0, 2, 0, 0, -1, 1, 0, 0, 3.14159265358979323846 / 2}, none);  // arc seen from below
  entry(29, {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});                // moved by (100, 0)
  std::string two;
  u32(two, 2);
  for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 0.0}) f64(two, v);
  entry(6, {}, two);  // a polyline
  entry(31, {});
  entry(36, {5, 5, 0, 0, 0, 1, 0, 1, 0, 2.5, 1, 0}, wide);  // "壁A", turned a quarter
  entry(9, {}, one);                                        // a shell
  std::string cut;
  u32(cut, 200);
  u32(cut, 6);
  g += cut;
  std::string head;
  u32(head, static_cast<uint32_t>(g.size() + 8));
  u32(head, 8);
  g = head + g;
  static const char kHex[] = "0123456789ABCDEF";
  L proxy = {"0", "ACAD_PROXY_ENTITY", "8", "A", "100", "AcDbProxyEntity", "90", "498", "92", std::to_string(g.size())};
  for (size_t i = 0; i < g.size(); i += 100) {
    std::string chunk;
    for (size_t k = i; k < g.size() && k < i + 100; ++k)
      chunk += kHex[static_cast<unsigned char>(g[k]) >> 4], chunk += kHex[static_cast<unsigned char>(g[k]) & 15];
    proxy.insert(proxy.end(), {"310", chunk});
  }
  // The entity's own data after it is none of its graphics.
  proxy.insert(proxy.end(), {"93", "8", "310", "0200000000000000"});
  std::vector<LONG> made = Top(Cat({proxy, Line("A", 0, 0, 1, 0), {"62", "1"}}));
  ASSERT_EQ(made.size(), 5u);
  std::vector<Element> circle = Elements(made[0]), arc = Elements(made[1]), text = Elements(made[3]);
  ASSERT_EQ(circle[0].kind, PRIMDATA_CIRCLE);
  EXPECT_NEAR(circle[0].v[0], 10, 1e-9);
  EXPECT_NEAR(circle[0].v[2], 5, 1e-9);
  EXPECT_EQ(Attr(made[0]).Color, Attr(made[4]).Color);  // colour 1, as the red line's
  ASSERT_EQ(arc[0].kind, PRIMDATA_ARC);
  EXPECT_NEAR(arc[0].v[3], 3 * 3.14159265358979323846 / 2, 1e-9);
  EXPECT_NEAR(arc[0].v[5], 3.14159265358979323846 / 2, 1e-9);
  EXPECT_EQ(Segs({made[2]}), (std::multiset<std::string>{"100 0 101 1"}));
  ASSERT_EQ(text[0].kind, PRIMDATA_TEXT);
  EXPECT_EQ(TextOf(made[3]), "壁A");
  EXPECT_NEAR(text[0].v[0], 5, 1e-9);
  EXPECT_NEAR(text[0].v[2], 3.14159265358979323846 / 2, 1e-9);
  EXPECT_EQ(CVX_LossCount("SHELL (proxy)"), 1);
  EXPECT_EQ(CVX_LossCount("ACAD_PROXY_ENTITY"), 0);
}

// A kind no reader takes inside a block is counted at each replay, whether
// the block is replayed from its parsed records or read again; a proxy
// entity in it is drawn at each.
TEST_F(Kinds, KindsWithoutReadersInBlocksAreCountedAtEachReplay) {
  const L face = {"0", "3DFACE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "0", "12", "1", "22", "1"};
  const L insert = {"0", "INSERT", "8", "A", "2", "B", "10", "0", "20", "0"};
  for (bool parsed : {true, false}) {
    SCOPED_TRACE(parsed ? "parsed" : "read again");
    DXF_UseParsedBlocks(parsed);
    Top(Cat({insert, insert, insert}), Blocks({{"B", Cat({Line("0", 0, 0, 1, 0), face})}}));
    EXPECT_EQ(CVX_LossCount("3DFACE"), 3);
  }
  DXF_UseParsedBlocks(true);
}

// 3D polylines and meshes come in as their projection on the plan; a
// LEADER as its path; anonymous blocks are inserted; what no reader takes
// is counted by kind for the message that ends the import.
TEST_F(Kinds, ThreeDimensionalAndAnonymousKindsComeInAndTheRestIsCounted) {
  const L vertex = {"0", "VERTEX", "8", "A"};
  const auto v = [&](double x, double y, double z, int flags, const L& more = {}) {
    L r = Cat({vertex, {"10", N(x), "20", N(y), "30", N(z), "70", std::to_string(flags)}, more});
    return r;
  };
  std::vector<LONG> made =
      Top(Cat({{"0", "POLYLINE", "8", "A", "66", "1", "70", "8"},
               v(0, 0, 5, 32),
               v(10, 0, 7, 32),
               v(10, 10, 1, 32),
               {"0", "SEQEND"},
               // A triangle whose third edge is unseen.
               {"0", "POLYLINE", "8", "A", "66", "1", "70", "64", "71", "3", "72", "1"},
               v(0, 0, 0, 192),
               v(20, 0, 0, 192),
               v(0, 20, 3, 192),
               v(0, 0, 0, 128, {"71", "1", "72", "2", "73", "-3"}),
               {"0", "SEQEND"},
               {"0", "LEADER", "8", "A", "76", "2", "10", "1", "20", "1", "30", "0", "10", "5", "20", "1", "30", "0"},
               {"0", "INSERT", "8", "A", "2", "*U1", "10", "100", "20", "0"},
               {"0", "MULTILEADER", "8", "A"},
               {"0", "3DFACE", "8", "A"},
               {"0", "3DFACE", "8", "A"}}),
          Blocks({{"*U1", Line("0", 0, 0, 0, 5)}}));
  EXPECT_EQ(Segs(made),
            (std::multiset<std::string>{"0 0 10 0", "10 0 10 10", "0 0 20 0", "20 0 0 20", "1 1 5 1", "100 0 100 5"}));
  EXPECT_EQ(CVX_LossCount("3DFACE"), 2);
  EXPECT_EQ(CVX_LossCount("MULTILEADER"), 1);
  EXPECT_EQ(CVX_LossCount("POLYLINE"), 0);
  const std::string text = CVX_LossText();
  EXPECT_NE(text.find("3DFACE: 2"), std::string::npos) << text;
  EXPECT_NE(text.find("MULTILEADER: 1"), std::string::npos) << text;
}

}  // namespace
}  // namespace convixtest

namespace convixtest {
namespace {

// Texts and names of the code page the header names come in as Shift-JIS
// (Cyrillic is in it); "\U+XXXX" escapes likewise; what Shift-JIS lacks is
// '?' and counted for the end message.
TEST_F(Kinds, TextsOfOtherCodePagesAndEscapesBecomeShiftJis) {
  const std::string list = "\xCB\xE8\xF1\xF2";  // "Лист" in code page 1251
  const L header = Section("HEADER", {"9", "$ACADVER", "1", "AC1009", "9", "$DWGCODEPAGE", "3", "ANSI_1251"});
  std::vector<LONG> made = Import(File({header, Tables({{list, "CONTINUOUS", 1}}),
                                        Section("ENTITIES", Cat({Line(list, 0, 0, 1, 0),
                                                                 {"0", "TEXT", "8", list, "10", "0", "20", "0", "40",
                                                                  "2", "1", list + " \\U+58C1\\U+00E9"}}))}),
                                  "cyrillic.dxf");
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(LayerOf(made[0]), enc::Utf8ToCp932(u8"Лист"));
  EXPECT_EQ(LayerOf(made[1]), LayerOf(made[0]));
  EXPECT_EQ(TextOf(made[1]), enc::Utf8ToCp932(u8"Лист 壁") + "?");
  EXPECT_EQ(CVX_LossCount("?"), 1);
  EXPECT_NE(CVX_LossText().find("?に置き換え): 1"), std::string::npos);
  // A Shift-JIS file keeps its bytes: a trail byte that is a backslash
  // starts no escape.
  made = Import(Entities({"0", "TEXT", "8", "A", "10", "0", "20", "0", "40", "2", "1", "\x95\\U+0041"}), "sjis.dxf");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(TextOf(made[0]), "\x95\\U+0041");
}

// An insert of negative and unequal scales with a rotation places its
// lines as other readers do: scaled, then turned, then moved.
TEST_F(Kinds, InsertsOfNegativeScalesPlaceTheirLinesAsOtherReadersDo) {
  const double cases[][3] = {{1, -1, 90}, {-2, 1, 30}, {3256.5, -1843.5, 311.34}, {-1, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]));
    std::vector<LONG> made = Top(Insert("M", 10, 20, c[0], c[1], c[2]), Blocks({{"M", Line("0", 1, 2, 3, 5)}}));
    ASSERT_EQ(made.size(), 1u);
    const double a = c[2] / 360 * kTwoPi;
    const auto at = [&](double x, double y, double* out) {
      out[0] = 10 + std::cos(a) * c[0] * x - std::sin(a) * c[1] * y;
      out[1] = 20 + std::sin(a) * c[0] * x + std::cos(a) * c[1] * y;
    };
    double p[2], q[2];
    at(1, 2, p);
    at(3, 5, q);
    const std::vector<Element> e = Elements(made[0]);
    ASSERT_EQ(e.size(), 1u);
    const double tol = 1e-6 * std::max(1.0, std::fabs(c[0]) + std::fabs(c[1]));
    EXPECT_NEAR(e[0].v[0], p[0], tol);
    EXPECT_NEAR(e[0].v[1], p[1], tol);
    EXPECT_NEAR(e[0].v[2], q[0], tol);
    EXPECT_NEAR(e[0].v[3], q[1], tol);
  }
}

}  // namespace
}  // namespace convixtest
