// Drawings other programs wrote: ezdxf's R12 and R2000 files imported,
// saved, loaded again and painted; every sample file imported without a
// crash or a hang, its layers and prims counted against what ezdxf reads.
#include <sys/stat.h>

#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "core/api/windows.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/user/script.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/losses.h"
#include "plugins/convix/progress.h"
#include "plugins/convix/tests/convixfixture.h"

namespace convixtest {
namespace {

// The script runs as a separate process with a mode word ("make", "kinds", "leaders" or "count")
// and prints what ezdxf knows of the drawings, one fact a line. The tests parse those lines as
// their expected values, so its output format and the parsers below must change together.
const std::string kChecker = std::string(TEKUMA_TEST_DATA) + "/dxfcheck.py";

std::string SamplesFolder() { return SharedSamples("dxf-samples", "TEKUMA_DXF_SAMPLES"); }

// Adds two helpers to the common fixture: one sorts imported prims by owner, the other measures
// what the view really painted. The tests set the inherited plan_ anew for every drawing and read
// result_ after ImportFile.
class Outside : public ConvixTest {
 protected:
  // Prims of no object, and prims of parts.
  void Split(const std::vector<LONG>& made, std::vector<LONG>& loose, std::vector<LONG>& parts) {
    // An owner above 0 means the prim belongs to a part. Both lists keep the order of made, which
    // the first test needs to pair loose prims with the expected lines and points by index.
    for (LONG p : made) (Owner(p) > 0 ? parts : loose).push_back(p);
  }
  // Paints the current plan into a picture and counts the pixels other than
  // the background round two world points (the background taken beside
  // the second).
  void Ink(double ax, double ay, double bx, double by, const char* name, int* atA, int* atB) {
    HWND h = view_->m_hWnd;
    // The whole client area is marked dirty and UpdateWindow paints it at once, without waiting
    // for the message loop. Without this pair the picture could still show what was on screen
    // before the plan or the zoom changed.
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    HDC dc = GetDC(h);
    const std::string png = std::string(TEKUMA_BINARY_DIR) + "/" + name;
    ASSERT_TRUE(TekumaSavePng(dc, png.c_str()));
    ReleaseDC(h, dc);
    int wx = 0, wy = 0, gx = 0, gy = 0;
    CurWindow->WorldToScreen(ax, ay, &wx, &wy, 1);
    CurWindow->WorldToScreen(bx, by, &gx, &gy, 1);
    // The picture is the host window's: the view's client area lies inside it.
    POINT origin{0, 0};
    // WorldToScreen gave pixels in the view's client area, while the picture starts at the host's
    // outer corner. With the view's origin at screen (110, 80) and the host at (100, 50), both
    // points move by 10 and 30.
    ClientToScreen(h, &origin);
    RECT host{};
    GetWindowRect(host_, &host);
    wx += origin.x - host.left, gx += origin.x - host.left;
    wy += origin.y - host.top, gy += origin.y - host.top;
    // The inline script needs Pillow. For each point it counts the pixels of a 7 by 7 square that
    // differ from the background, so a count runs from 0 to 49. The square is clipped to the
    // picture, but the background pixel, 2 right of the second point and 20 above it, is read
    // directly and must lie inside the picture and on bare ground.
    const std::string ink =
        "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
        "def n(x,y):\n  g=im.getpixel((int(sys.argv[6]),int(sys.argv[7])))\n"
        "  return sum(1 for i in range(x-3,x+4) for j in range(y-3,y+4) if 0<=i<im.width and 0<=j<im.height and "
        "im.getpixel((i,j))!=g)\nprint(n(int(sys.argv[2]),int(sys.argv[3])), n(int(sys.argv[4]),int(sys.argv[5])))\" "
        "'" +
        png + "' " + std::to_string(wx) + " " + std::to_string(wy) + " " + std::to_string(gx) + " " +
        std::to_string(gy) + " " + std::to_string(gx + 2) + " " + std::to_string(gy - 20);
    std::vector<std::string> counts = Lines(ink);
    // A failed ASSERT only leaves this helper, not the test that called it. Callers therefore
    // start both counts at -1, which fails "more than 0" as well as "equal to 0".
    ASSERT_EQ(counts.size(), 1u);
    ASSERT_EQ(std::sscanf(counts[0].c_str(), "%d %d", atA, atB), 2);
  }
};

TEST_F(Outside, EzdxfDrawingsImportSaveLoadAndPaint) {
  const std::string out = dir_ + "/ezdxf";
  std::filesystem::create_directories(out);
  std::vector<std::string> lines = Lines("/usr/bin/python3 '" + kChecker + "' make '" + out + "'");
  ASSERT_FALSE(lines.empty()) << "python3-ezdxf is needed";
  // A line holds its two end points as four numbers, a point its coordinates from x on, and parts
  // is the number of prims expected inside parts.
  struct Expect {
    std::vector<std::vector<double>> lines, points;
    size_t parts = 0;
  };
  std::map<std::string, Expect> files;
  // The output is a stream with state: a "file" line names the drawing, and the facts after it
  // belong to that drawing until the next "file" line.
  std::string current;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string kind;
    in >> kind;
    std::vector<double> v;
    if (kind == "file") {
      in >> current;
      continue;
    }
    // Reads numbers until the line ends or a word turns up, so one loop serves kinds with
    // different counts of values.
    for (double d; in >> d;) v.push_back(d);
    if (kind == "line") files[current].lines.push_back(v);
    if (kind == "point") files[current].points.push_back(v);
    if (kind == "parts") files[current].parts = static_cast<size_t>(v[0]);
  }
  // An entry arises only when a fact follows the "file" line, so a drawing the script named but
  // said nothing about would be missing here.
  ASSERT_EQ(files.size(), 2u);
  for (auto& [name, want] : files) {
    SCOPED_TRACE(name);
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, name.c_str());
    // Each drawing gets a plan of its own, so the imports do not mix. After the loop plan_ still
    // holds the last one in name order, and that is the plan painted below.
    plan_ = CLI_InsertPlan(&plan, -1);
    DXF_ConvertState.TargetPlan = plan_;
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
    std::vector<LONG> made = ImportFile(Win(out + "/" + name));
    ASSERT_EQ(result_, 0);
    std::vector<std::string> layers = Layers();
    EXPECT_NE(std::find(layers.begin(), layers.end(), "壁"), layers.end());
    EXPECT_NE(std::find(layers.begin(), layers.end(), "建具"), layers.end());
    std::vector<LONG> loose, parts;
    Split(made, loose, parts);
    EXPECT_EQ(parts.size(), want.parts);
    // Must hold before the loops below, which index loose by position without checking its length.
    ASSERT_EQ(loose.size(), want.lines.size() + want.points.size());
    // The loose prims in file order: lines, then points.
    for (size_t i = 0; i < want.lines.size(); ++i) {
      std::vector<Element> e = Elements(loose[i]);
      ASSERT_EQ(e.size(), 1u);
      // Ends are compared in their own order, so a line imported from end to start would fail,
      // even though it would look the same.
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(e[0].v[k], want.lines[i][static_cast<size_t>(k)], 1e-9);
      EXPECT_EQ(LayerOf(loose[i]), "壁");
      EXPECT_TRUE(Same(ColourOf(loose[i]), Rgb{255, 0, 0}));
    }
    for (size_t i = 0; i < want.points.size(); ++i) {
      // Points follow all the lines: with three lines expected, point 0 is loose[3].
      std::vector<Element> e = Elements(loose[want.lines.size() + i]);
      ASSERT_EQ(e.size(), 1u);
      EXPECT_EQ(e[0].kind, PRIMDATA_POINT);
      EXPECT_NEAR(e[0].v[0], want.points[i][0], 1e-9);
    }
    // The array's copies share one part with each other, not with the
    // block inserted alone.
    std::set<LONG> owners;
    for (LONG p : parts) owners.insert(Owner(p));
    // Two owners in all: one part behind every copy in the array, and one for the block inserted
    // alone. Copies that each made a part would raise the number.
    EXPECT_EQ(owners.size(), 2u);
  }

  // Saved, loaded again, painted: the walls leave ink where they lie.
  const LONG live = static_cast<LONG>(LivePrims().size());
  const std::string kmd = Win(dir_ + "/plan.kmd");
  ASSERT_EQ(Current().SaveProjectFile(kmd.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(kmd.c_str(), 0), 0);
  EXPECT_EQ(static_cast<LONG>(LivePrims().size()), live);
  // The plan is chosen again by the number it had before the save, so this also relies on plan
  // numbers surviving the round trip through the file.
  ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
  // The rectangle takes in both points measured next, (1200, 1500) on a wall and (1100, 1500)
  // beside it. A point outside the view would be measured on something other than the drawing.
  CurWindow->ZoomRect(810, 848.5, 2010, 2148.5);
  int onWall = -1, between = -1;
  Ink(1200, 1500, 1100, 1500, "convix_plan.png", &onWall, &between);
  EXPECT_GT(onWall, 0);
  EXPECT_EQ(between, 0);
}

// The script prints one line for each prim the import should make, in the same order. Prim i is
// judged against line i, by checks that depend on the line's first word.
TEST_F(Outside, EzdxfEntitiesOfEveryKindWithJapaneseTexts) {
  const std::string out = dir_ + "/kinds";
  std::filesystem::create_directories(out);
  std::vector<std::string> lines = Lines("/usr/bin/python3 '" + kChecker + "' kinds '" + out + "'");
  ASSERT_FALSE(lines.empty()) << "python3-ezdxf is needed";
  DXF_ConvertState.PaperWidth = 4200;
  DXF_ConvertState.PaperLength = 2970;
  std::map<std::string, std::vector<std::string>> files;
  std::string current;
  for (const std::string& l : lines) {
    if (l.rfind("file ", 0) == 0) {
      // Takes the name up to the next blank: in "file ab.dxf x" the blank is at 11, so 6
      // characters from 5 give "ab.dxf". With no second blank the length is huge and substr takes
      // the rest of the line.
      current = l.substr(5, l.find(' ', 5) - 5);
      continue;
    }
    files[current].push_back(l);
  }
  ASSERT_EQ(files.size(), 2u);
  for (auto& [name, want] : files) {
    SCOPED_TRACE(name);
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, name.c_str());
    plan_ = CLI_InsertPlan(&plan, -1);
    DXF_ConvertState.TargetPlan = plan_;
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
    std::vector<LONG> made = ImportFile(Win(out + "/" + name));
    ASSERT_EQ(result_, 0);
    // Equal counts are what make the pairing by index valid. One prim too many or too few would
    // shift every comparison after it, so the test stops here.
    ASSERT_EQ(made.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      std::istringstream in(want[i]);
      std::string kind;
      in >> kind;
      SCOPED_TRACE(want[i]);
      std::vector<Element> e = Elements(made[i]);
      ASSERT_FALSE(e.empty());
      EXPECT_EQ(LayerOf(made[i]), "壁");
      if (kind == "circle") {
        double x, y, r;
        in >> x >> y >> r;
        EXPECT_EQ(e[0].kind, PRIMDATA_CIRCLE);
        EXPECT_NEAR(e[0].v[0], x, 1e-6);
        EXPECT_NEAR(e[0].v[1], y, 1e-6);
        EXPECT_NEAR(e[0].v[2], r, 1e-6);
      } else if (kind == "arc") {
        double sx, sy, ex, ey;
        in >> sx >> sy >> ex >> ey;
        ASSERT_EQ(e[0].kind, PRIMDATA_ARC);
        // An arc is centre v[0], v[1], radius v[2], start angle v[3] and sweep v[5] in radians.
        // Its end points are compared, not its angles, so a start a full turn away still passes.
        // Centre (10, 0), radius 5, start 0 and sweep pi/2 give (15, 0) and (10, 5).
        const double* v = e[0].v;
        EXPECT_NEAR(v[0] + v[2] * std::cos(v[3]), sx, 1e-6);
        EXPECT_NEAR(v[1] + v[2] * std::sin(v[3]), sy, 1e-6);
        EXPECT_NEAR(v[0] + v[2] * std::cos(v[3] + v[5]), ex, 1e-6);
        EXPECT_NEAR(v[1] + v[2] * std::sin(v[3] + v[5]), ey, 1e-6);
      } else if (kind == "ellipse") {
        double x, y, vx, vy;
        in >> x >> y >> vx >> vy;
        // A whole ellipse may arrive as either kind. Values 2 and 3 are the axis vector from the
        // centre, so both length and direction are checked.
        EXPECT_TRUE(e[0].kind == PRIMDATA_ELLARC || e[0].kind == PRIMDATA_ELLIPSE);
        EXPECT_NEAR(e[0].v[0], x, 1e-6);
        EXPECT_NEAR(e[0].v[2], vx, 1e-6);
        EXPECT_NEAR(e[0].v[3], vy, 1e-6);
      } else if (kind == "spline") {
        double n, x0, y0, x1, y1;
        in >> n >> x0 >> y0 >> x1 >> y1;
        // A spline is a run of elements, one for each point: the first carries the start and the
        // last the end, whatever number lies between. The count n has to be read to reach the
        // coordinates behind it.
        EXPECT_EQ(e[0].kind, PRIMDATA_SPLINE_START);
        EXPECT_NEAR(e[0].v[0], x0, 1e-6);
        EXPECT_NEAR(e.back().v[0], x1, 1e-6);
        EXPECT_NEAR(e.back().v[1], y1, 1e-6);
      } else if (kind == "text") {
        std::string hex;
        double x, y;
        in >> hex >> x >> y;
        std::string bytes;
        // Texts travel as hex so that blanks and double-byte characters pass through the pipe as
        // one word. "95c7" becomes the two bytes 0x95 and 0xC7, and these are compared with the
        // stored text byte for byte.
        for (size_t k = 0; k + 1 < hex.size(); k += 2)
          bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
        EXPECT_EQ(e[0].kind, PRIMDATA_TEXT);
        // GetPrimText takes no prim, so it is asked while made[i] is still the last prim read.
        // Reading another prim before this line would put the comparison at risk.
        EXPECT_EQ(std::string(Current().GetPrimText()), bytes);
        EXPECT_NEAR(e[0].v[0], x, 1e-6);
        EXPECT_NEAR(e[0].v[1], y, 1e-6);
      } else if (kind == "solid") {
        // The fill colour equals the line colour, which is how a filled shape is told from a mere
        // outline.
        EXPECT_EQ(Attr(made[i]).Back, Attr(made[i]).Color);
      } else if (kind == "trace" || kind == "lwpolyline" || kind == "polyline") {
        CAD_LStyleStruct s{};
        ASSERT_EQ(CLI_GetLStyle(Style(made[i]), &s), 0);
        // rfind with position 0 is a prefix test: "SOLID-2" passes and "XSOLID" does not. The name
        // is printed on failure.
        EXPECT_EQ(std::string(s.Name).rfind("SOLID", 0), 0u) << s.Name;
      } else if (kind == "mline") {
        EXPECT_EQ(e.size(), 4u);
        EXPECT_EQ(e[0].kind, PRIMDATA_WLINE);
      }
    }
  }
  // Saved, loaded again, painted: the circle leaves ink on its rim.
  const LONG live = static_cast<LONG>(LivePrims().size());
  const std::string kmd = Win(dir_ + "/kinds.kmd");
  ASSERT_EQ(Current().SaveProjectFile(kmd.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(kmd.c_str(), 0), 0);
  EXPECT_EQ(static_cast<LONG>(LivePrims().size()), live);
  ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
  // Both points lie in this rectangle. (1150, 1000) is on the rim and (1000, 1000) inside it,
  // where no ink proves the circle was not filled.
  CurWindow->ZoomRect(710, 748.5, 1310, 1248.5);
  int onRim = -1, inside = -1;
  Ink(1150, 1000, 1000, 1000, "convix_kinds.png", &onRim, &inside);
  EXPECT_GT(onRim, 0);
  EXPECT_EQ(inside, 0);
}

// A MULTILEADER is drawn from its context data (its legs, an arrow head at
// each tip, its text or its block) and a proxy entity from its graphics,
// where ezdxf finds them; neither is left counted.
TEST_F(Outside, MultileadersAndProxyGraphicsAreDrawnWhereEzdxfFindsThem) {
  const std::string folder = SamplesFolder();
  CONVIX_NEED_SAMPLES(folder);
  const std::string out = dir_ + "/leaders";
  std::filesystem::create_directories(out);
  // Maps the name the script prints to the path to import: one drawing is made by the script, two
  // come from the samples. The keys must match the printed names, since a lookup of an unknown
  // name yields an empty path.
  std::map<std::string, std::string> where = {{"multileader.dxf", out + "/multileader.dxf"}};
  std::string samples;
  for (const char* name : {"ldwg_r14_Leader.dxf", "ldwg_example_r14.dxf"}) {
    where[name] = folder + "/" + name;
    samples += " '" + where[name] + "'";
  }
  // Segments hold four numbers, tips two and circles three. A text is its bytes with its insertion
  // point.
  struct Want {
    std::vector<std::vector<double>> segs, tips, circles;
    std::vector<std::pair<std::string, std::vector<double>>> texts;
  };
  std::map<std::string, Want> files;
  std::string at;
  for (const std::string& l :
       Lines("/usr/bin/python3 '" + kChecker + "' leaders '" + out + "'" + samples + " 2>/dev/null")) {
    std::istringstream in(l);
    std::string kind, hex;
    in >> kind;
    if (kind == "file") {
      in >> at;
      continue;
    }
    // The hex word stands before the numbers and has to be taken first, or the loop below would
    // stop at it or read its leading digits as a coordinate.
    if (kind == "text") in >> hex;
    std::vector<double> v;
    for (double d; in >> d;) v.push_back(d);
    if (kind == "seg") files[at].segs.push_back(v);
    if (kind == "tip") files[at].tips.push_back(v);
    if (kind == "circle") files[at].circles.push_back(v);
    if (kind == "text") {
      std::string bytes;
      for (size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
      files[at].texts.emplace_back(bytes, v);
    }
  }
  // The script's error output is thrown away, so a missing library or a drawing it could not read
  // shows up only as a short count here.
  ASSERT_EQ(files.size(), 3u) << "python3-ezdxf is needed";
  // The tolerance grows with the first value but is at least 1e-6: at 5000 it is 0.005, at 0.5
  // still 0.000001. Drawings with large coordinates would fail a fixed limit through rounding
  // alone.
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); };
  for (auto& [name, want] : files) {
    SCOPED_TRACE(name);
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, "leaders");
    plan_ = CLI_InsertPlan(&plan, -1);
    DXF_ConvertState.TargetPlan = plan_;
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
    const std::vector<LONG> made = ImportFile(Win(where[name]));
    ASSERT_EQ(result_, 0);
    EXPECT_EQ(CVX_LossCount("MULTILEADER"), 0);
    EXPECT_EQ(CVX_LossCount("ACAD_PROXY_ENTITY"), 0);
    // Everything drawn is pooled by element kind, whichever entity it came from. The checks below
    // go one way: each expected item must be found, while extra drawn items are allowed.
    std::vector<std::vector<double>> segs, circles;
    std::vector<std::pair<std::string, std::vector<double>>> texts;
    for (LONG p : made)
      for (const Element& e : Elements(p)) {
        if (e.kind == PRIMDATA_LINE) segs.push_back({e.v[0], e.v[1], e.v[2], e.v[3]});
        if (e.kind == PRIMDATA_CIRCLE) circles.push_back({e.v[0], e.v[1], e.v[2]});
        if (e.kind == PRIMDATA_TEXT) texts.emplace_back(Current().GetPrimText(), std::vector<double>{e.v[0], e.v[1]});
      }
    for (const auto& w : want.segs) {
      const bool found = std::any_of(segs.begin(), segs.end(), [&](const std::vector<double>& g) {
        // A segment matches in either direction, since the order of its ends does not show in the
        // drawing.
        return (near(g[0], w[0]) && near(g[1], w[1]) && near(g[2], w[2]) && near(g[3], w[3])) ||
               (near(g[0], w[2]) && near(g[1], w[3]) && near(g[2], w[0]) && near(g[3], w[1]));
      });
      EXPECT_TRUE(found) << w[0] << " " << w[1] << " " << w[2] << " " << w[3];
    }
    // The arrow head's two sides meet at each tip.
    for (const auto& tip : want.tips) {
      // Counts segments with an end at the tip, and exactly two are wanted. A leg that itself ran
      // to the tip would be a third, so it has to stop short of it.
      const long ends = std::count_if(segs.begin(), segs.end(), [&](const std::vector<double>& g) {
        return (near(g[0], tip[0]) && near(g[1], tip[1])) || (near(g[2], tip[0]) && near(g[3], tip[1]));
      });
      EXPECT_EQ(ends, 2) << tip[0] << " " << tip[1];
    }
    for (const auto& w : want.circles) {
      const bool found = std::any_of(circles.begin(), circles.end(), [&](const std::vector<double>& g) {
        return near(g[0], w[0]) && near(g[1], w[1]) && near(g[2], w[2]);
      });
      EXPECT_TRUE(found) << "circle " << w[0] << " " << w[1] << " " << w[2];
    }
    for (const auto& [text, p] : want.texts) {
      const bool found = std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
        return t.first == text && near(t.second[0], p[0]) && near(t.second[1], p[1]);
      });
      EXPECT_TRUE(found) << text << " at " << p[0] << " " << p[1];
    }
    // Without these two checks a drawing for which the script listed nothing would pass, because
    // the loops above would have nothing to look for.
    EXPECT_FALSE(want.segs.empty());
    EXPECT_FALSE(want.texts.empty());
  }
}

// Imports every sample and compares totals with those of ezdxf. Kinds that map one to one must
// agree exactly; the others are held between bounds, because one entity may turn into different
// prims.
TEST_F(Outside, EverySampleImportsOrIsRefusedByName) {
  const std::string folder = SamplesFolder();
  CONVIX_NEED_SAMPLES(folder);
  int imported = 0, refused = 0;  // none is refused now
  // What ezdxf reads of every sample, in one run of it.
  std::string all;
  std::vector<std::filesystem::path> samples;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // These two files lie among the samples but are no drawings. Passed on, they would be imported
    // and counted as samples.
    if (name == "manifest.tsv" || name == "README.md") continue;
    samples.push_back(entry.path());
    // All paths go into a single command, so Python and ezdxf start once and not once for each
    // sample.
    all += " '" + entry.path().string() + "'";
  }
  std::map<std::string, std::map<std::string, long>> counts;
  std::map<std::string, std::vector<std::string>> layerNames;
  std::string at;
  for (const std::string& l : Lines("/usr/bin/python3 '" + kChecker + "' count" + all)) {
    std::istringstream in(l);
    std::string key;
    in >> key;
    if (key == "file")
      in >> at;
    else if (key == "layer")
      layerNames[at].push_back(l.substr(6));
    else
      in >> counts[at][key];
  }
  // Catches a script that broke off halfway: a sample with no count at all would otherwise be
  // compared with zeros.
  ASSERT_EQ(counts.size(), samples.size());
  for (const auto& path : samples) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    // Not const, because operator[] inserts a zero for a key the script did not print. A kind it
    // left out thus means that none is expected.
    std::map<std::string, long>& want = counts[name];
    const std::vector<std::string>& names = layerNames[name];
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, "sample");
    plan_ = CLI_InsertPlan(&plan, -1);
    DXF_ConvertState.TargetPlan = plan_;
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
    std::vector<LONG> made = ImportFile(Win(path.string()));
    EXPECT_EQ(result_, 0);
    ++imported;
    // The progress window was there: it heard of the file's bytes.
    EXPECT_GT(CVX_GetProgress(CVX_DXF_READ).Done, 0);
    // Stands after the result and progress checks on purpose: a file ezdxf cannot read must still
    // import with result 0, and only the comparison is dropped.
    if (!want["readable"]) continue;  // ezdxf refuses it; read as far as it goes
    std::vector<std::string> layers = Layers();
    // Layers are checked one way only. The project may hold others, such as those of samples
    // imported before.
    for (const std::string& n : names) EXPECT_NE(std::find(layers.begin(), layers.end(), n), layers.end()) << n;
    std::vector<LONG> loose, parts;
    for (LONG p : made) (Owner(p) > 0 ? parts : loose).push_back(p);
    // The loose prims by what they show.
    std::map<std::string, long> got;
    // A prim is classed by its first element alone, so one made of many elements still counts
    // once.
    for (LONG p : loose) {
      std::vector<Element> e = Elements(p);
      const char k = e.empty() ? 0 : e[0].kind;
      got[k == PRIMDATA_CIRCLE                            ? "circle"
          : k == PRIMDATA_ELLIPSE || k == PRIMDATA_ELLARC ? "ellipse"
          : k == PRIMDATA_SPLINE_START                    ? "spline"
          : k == PRIMDATA_TEXT                            ? "text"
          : k == PRIMDATA_WLINE                           ? "mline"
                                                          : "other"]++;
    }
    for (const char* k : {"circle", "ellipse", "spline"}) EXPECT_EQ(got[k], want[k]) << k;
    EXPECT_GE(got["text"], want["text"]);
    // A dimension drawn from a block of a text and arcs begins with its text.
    EXPECT_LE(got["text"], want["text"] + want["mtext"] + want["dims"]);
    EXPECT_LE(got["mline"], want["mline"]);
    EXPECT_LE(static_cast<long>(loose.size()), want["top"] + want["dims"]);
    EXPECT_LE(static_cast<long>(parts.size()), want["parts"]);
  }
  // Binary files are read as text ones are.
  EXPECT_EQ(imported, static_cast<int>(samples.size()));
  (void)refused;
}

}  // namespace
}  // namespace convixtest

namespace convixtest {
namespace {

// Takes the source and the written drawing, and reports its verdict through its exit status: 0
// when nothing is missing.
const std::string kRoundTrip = std::string(TEKUMA_TEST_DATA) + "/roundtrip.py";

// Every sample the converter reads, imported and written again in both
// forms: ezdxf finds each line, arc, circle, point and text of the source
// in what was written, where it stood in the source.
TEST_F(Outside, EverySampleReadComesBackWholeFromARoundTrip) {
  const std::string folder = SamplesFolder();
  CONVIX_NEED_SAMPLES(folder);
  // Set before the loop, so the answer is ready whichever conversion asks; nobody is there to
  // press a button.
  script::OnMessageBox("", IDOK, false);  // the Japanese-name question
  std::vector<std::filesystem::path> samples;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() != ".tsv" && entry.path().extension() != ".md") samples.push_back(entry.path());
  // A directory is listed in no fixed order. Sorting makes runs repeatable, and the drawing made
  // below is added afterwards and so comes last.
  std::sort(samples.begin(), samples.end());
  // And an R2000 drawing of 46 lines and an MTEXT of 510 characters.
  const std::string made = dir_ + "/long_mtext.dxf";
  // The 64 words of 7 letters and 63 blanks make 511 characters, and the cut to 510 leaves the
  // last word as "word06". The lines run from length 10 to 55, so no two are alike and a lost one
  // cannot be hidden by another.
  ASSERT_EQ(
      std::system(("/usr/bin/python3 -c \"import sys, ezdxf\ndoc = ezdxf.new('R2000')\nm = doc.modelspace()\n"
                   "[m.add_line((i, 0), (i, 10 + i)) for i in range(46)]\n"
                   "m.add_mtext(' '.join('word%03d' % i for i in range(64))[:510], dxfattribs={'char_height': 2.5, "
                   "'insert': (5, 80)})\ndoc.saveas(sys.argv[1])\" '" +
                   made + "'")
                      .c_str()),
      0);
  samples.push_back(made);
  int judged = 0;
  for (const auto& path : samples) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    CLI_PlanStruct plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "RT%d", judged);
    plan_ = CLI_InsertPlan(&plan, -1);
    DXF_ConvertState.TargetPlan = plan_;
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
    // Skipped samples do not raise judged, so the minimum at the end keeps this line from hiding a
    // general failure to import.
    if (ImportFile(Win(path.string())).empty() || result_ != 0) continue;  // read as far as it goes: not judged
    for (int version : {12, 14}) {
      // The setting is written before the layer list is built and the drawing written, so both
      // forms come from the same imported plan and differ only by this value.
      Map("DXFCONV.INI", "DXFOUTPUTSTYLE " + std::to_string(version) + "\n");
      DXF_SetLinkKind(2);
      DXF_SetExportLayers(DXF_BuildExportLayers());
      ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
      const std::string out = dir_ + "/rt" + std::to_string(version) + ".dxf";
      // DXF_WriteDrawing wants a writable buffer, hence a named string in place of a temporary's
      // c_str().
      std::string win = Win(out);
      ASSERT_EQ(DXF_WriteDrawing(&win[0]), 0) << version;
      // The shell adds the script's exit status as a last line, "rc 0" on success. Everything the
      // script said before it is kept and shown on failure.
      const std::vector<std::string> said =
          Lines("/usr/bin/python3 '" + kRoundTrip + "' '" + path.string() + "' '" + out + "'; echo rc $?");
      ASSERT_FALSE(said.empty());
      std::string all;
      for (const std::string& line : said) all += line + "\n";
      EXPECT_EQ(said.back(), "rc 0") << version << "\n" << all;
    }
    ++judged;
  }
  // The made drawing counts too. Without this floor, a run in which every import came back empty
  // would pass with nothing compared.
  EXPECT_GE(judged, 20);
}

}  // namespace
}  // namespace convixtest
