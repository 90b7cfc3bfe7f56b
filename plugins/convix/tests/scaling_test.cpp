// Imports of drawings with big tables (thousands of layers, line types and
// text styles, as real drawings have) take time in proportion to their size.
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/api/objects.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "plugins/convix/tests/convixfixture.h"
#include "plugins/convix/tests/dxfbuild.h"

#undef GetObject  // the project's, not the platform's

namespace convixtest {
namespace {

double Seconds(const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A drawing of n layers (each with a line of its own), n line types of
// distinct dashes (named with the tag) and n texts of n distinct styles
// that no font has.
std::string BigTables(int layers, int ltypes, int styles, bool layerTable = true, const std::string& tag = "") {
  L t = {"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LTYPE", "70", std::to_string(ltypes)};
  for (int i = 0; i < ltypes; ++i)
    t.insert(t.end(), {"0", "LTYPE", "2", "T" + tag + std::to_string(i), "70", "0", "3", "", "72", "65", "73", "2", "40",
                       "1.0", "49", std::to_string(1 + i * 0.001), "49", "-0.25"});
  t.insert(t.end(), {"0", "ENDTAB", "0", "TABLE", "2", "LAYER", "70", std::to_string(layers)});
  for (int i = 0; i < layers && layerTable; ++i)
    t.insert(t.end(), {"0", "LAYER", "2", "L" + std::to_string(i), "70", "0", "62", std::to_string(1 + i % 8), "6",
                       "T" + tag + std::to_string(ltypes ? i % ltypes : 0)});
  t.insert(t.end(), {"0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
  for (int i = 0; i < layers; ++i) {
    L l = Line("L" + std::to_string(i), i, 0, i, 10);
    t.insert(t.end(), l.begin(), l.end());
  }
  for (int i = 0; i < styles; ++i)
    t.insert(t.end(), {"0", "TEXT", "8", "L0", "10", std::to_string(i), "20", "0", "40", "2.5", "1", "A", "7",
                       "S" + std::to_string(i)});
  t.insert(t.end(), {"0", "ENDSEC", "0", "EOF"});
  return Dxf(t);
}

// What a window holds of the layers, byte for byte.
std::string LayerState(CAD_WindowData* w) {
  std::string s;
  auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  for (LONG i = 0; i < w->m_layers.Count(); ++i) add(w->m_layers.Ptr(i), sizeof(CAD_LayerRec));
  for (LONG i = 0; i < w->m_planLayers.Count(); ++i) add(w->m_planLayers.Ptr(i), sizeof(CAD_PlanLayer));
  const LONG fields[] = {w->m_curPlan, w->m_drawLayerIdx, w->m_workLayerIdx};
  add(fields, sizeof fields);
  return s;
}

class Scaling : public ConvixTest {
 protected:
  // A second window onto the project, its lists made from the project.
  LONG SecondWindow() {
    const LONG w = FileWindowList.InsertWindow(CLI_GetCurFile());
    FileWindowList.SetCurWindow(w);
    CurWindow->UpdateLayers(CurFile, 1);
    CurWindow->UpdatePlanLayers(1);
    CurWindow->SetCurPlan(plan_);
    CLI_SetCurProject(window_);
    return w;
  }
  // What each window shows of a plan: per position the name and mode, then
  // the drawing and current layers' names; and the objects made since.
  std::string View(short plan, const std::vector<LONG>& windows, LONG objectsBefore) {
    std::string s;
    for (LONG w : windows) {
      CLI_SetCurProject(w);
      for (LONG i = 0; i < CLI_CountLayer(plan); ++i) {
        CLI_LayerStruct l{};
        CLI_GetLayer(plan, &l, i);
        s += std::string(l.Name) + ":" + std::to_string(CLI_GetLayerMode(plan, i)) + " ";
      }
      CAD_LayerRec cur{};
      Current().GetLayerAt(&cur, Current().GetCurLayerIdx());
      s += std::string("| draw ") + CLI_GetDrawLayerName() + " current " + cur.Name + "\n";
    }
    CLI_SetCurProject(window_);
    for (LONG i = objectsBefore; i < Current().CountObject(); ++i) {
      CAD_ObjectRec o{};
      Current().GetObject(i, &o);
      s += "object " + std::to_string(o.Type) + "/" + std::to_string(o.Serial) + " ";
    }
    return s;
  }
  // A DWG drawing of big tables (dwgmake.py "tables"), as ezdxf writes it
  // and the exchange library saves it: its Windows path.
  // With lineTypeLines, a line in each line type, at x = its number.
  std::string MakeDwg(const std::string& name, int layers, int ltypes, int texts, bool lineTypeLines = false) {
    const std::string dxf = dir_ + "/" + name + ".dxf", dwg = Win(dir_ + "/" + name + ".dwg");
    const std::string make = "/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/dwgmake.py' tables '" + dxf +
                             "' " + std::to_string(layers) + " " + std::to_string(ltypes) + " " +
                             std::to_string(texts) + (lineTypeLines ? " lines" : "");
    EXPECT_EQ(std::system(make.c_str()), 0);
    const short h = CDBStartFileReading(Win(dxf).c_str(), nullptr);
    EXPECT_GE(h, 0);
    if (h < 0) return "";
    EXPECT_EQ(CDBSaveAsDWG(h, dwg.c_str()), 0);
    CDBEndOperation(h);
    return dwg;
  }
  // Each window as a rebuild of its lists from the project leaves it.
  void ExpectRebuilt(const std::vector<LONG>& windows) {
    for (LONG w : windows) {
      CLI_SetCurProject(w);
      const std::string got = LayerState(CurWindow);
      CurWindow->UpdateLayers(CurFile, 0);
      CurWindow->UpdatePlanLayers(0);
      CurWindow->SetCurPlan(CurWindow->GetCurPlan());
      EXPECT_TRUE(got == LayerState(CurWindow)) << "window " << w;
    }
    CLI_SetCurProject(window_);
  }
};

// The layers of a LAYER table go into the plan in one run and the windows'
// lists are rebuilt once: the plan, its modes, the drawing and current
// layers and the objects end as one insertion after another (each with its
// windows rebuilt) leaves them, in every window of the project.
TEST_F(Scaling, TableLayersEndAsOneByOneInsertionLeavesThem) {
  const LONG second = SecondWindow();
  const std::vector<LONG> windows = {window_, second};
  // Names as a dialog may leave them: two file layers sharing one name.
  const std::vector<std::string> names = {"A", "B", "A", "C", "D", "B", "E"};
  auto planNamed = [](const char* name) {
    CLI_PlanStruct p{};
    std::strcpy(p.Name, name);
    return CLI_InsertPlan(&p, -1);
  };
  // One by one, each insertion rebuilding the windows' lists (out of step
  // with the project, they take no layer alone).
  const short byOne = planNamed("ONE");
  ASSERT_EQ(CLI_SetCurPlan(byOne), 0);
  LONG objects = Current().CountObject();
  std::vector<std::string> seen;
  LONG input = -1;
  for (const std::string& n : names) {
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
    seen.push_back(n);
    CLI_LayerStruct rec{};
    std::strcpy(rec.Name, n.c_str());
    rec.Mode = 2;
    for (LONG w : windows) FileWindowList.FindWindow(w)->LeaveStep();
    const LONG index = CLI_GetLayerIdx(CLI_InsertLayer(byOne, &rec, 1));
    ASSERT_GE(index, 0);
    CLI_SetCurLayer(static_cast<short>(index));
    for (LONG i = 0; i < CLI_CountLayer(byOne); ++i)
      if ((input < 0 || i == input) && CLI_GetLayerMode(byOne, i) == 1) CLI_SetLayerMode(byOne, i, char(2));
    input = CLI_CountLayer(byOne) - 1;
    CLI_SetLayerMode(byOne, input, char(1));
    CLI_InsertObject(0);
  }
  CLI_SetCurProject(window_);
  CLI_SetCurPlan(byOne);
  const std::string want = View(byOne, windows, objects);

  const short inRun = planNamed("RUN");
  ASSERT_EQ(CLI_SetCurPlan(inRun), 0);
  DXF_ConvertState.TargetPlan = inRun;
  objects = Current().CountObject();
  DXF_LayerDef* head = nullptr;
  for (auto n = names.rbegin(); n != names.rend(); ++n) {
    DXF_LayerDef* d = new DXF_LayerDef{};
    std::snprintf(d->Name, sizeof d->Name, "F%s", n->c_str());
    std::strcpy(d->NewName, n->c_str());
    d->next = head;
    head = d;
  }
  DXF_CreateLayers(head, inRun);
  // Both file layers of a shared name find its one project layer.
  std::vector<int> indexOf;
  for (DXF_ConvertedLayer* c = DXF_GetConvertedLayers(); c; c = c->next) indexOf.push_back(c->LayerIndex);
  ASSERT_EQ(indexOf.size(), names.size());
  EXPECT_EQ(indexOf[0], indexOf[2]);
  EXPECT_EQ(indexOf[1], indexOf[5]);
  EXPECT_NE(indexOf[0], indexOf[1]);
  DXF_ReleaseConvertedLayers();
  DXF_ReleaseLayerDefs(head);
  EXPECT_EQ(View(inRun, windows, objects), want);
  ExpectRebuilt(windows);
  FileWindowList.DeleteWindow(second);
  CLI_SetCurProject(window_);
}

// The line styles one LTYPE table makes go in front of the table together,
// the last made first, each with the next id; a definition finds the styles
// made before it in the same table as the first of their name.
TEST_F(Scaling, LineTypesOfOneTableGoInFrontLastMadeFirst) {
  auto ltype = [](const std::string& name, const std::string& dash) {
    return L{"0", "LTYPE", "2", name, "70", "0", "3", "", "72", "65", "73", "2", "40", "1", "49", dash, "49", "-0.25"};
  };
  const short max = CLI_GetLStyleMaxId();
  const int count = CLI_CountLStyle();
  CAD_LStyleStruct oldFirst{};
  ASSERT_EQ(CLI_GetLStyle(LONG(0), &oldFirst), 0);
  // P; Q; P again alike (reused); P with other dashes (a new P, now the
  // first of its name); P alike that one (reused).
  const L ltypes = Cat({ltype("P", "0.5"), ltype("Q", "0.5"), ltype("P", "0.5"), ltype("P", "0.75"), ltype("P", "0.75")});
  Import(File({Tables({{"W", "P", 3}}, ltypes), Section("ENTITIES", Line("W", 0, 0, 10, 0))}));
  ASSERT_EQ(CLI_CountLStyle(), count + 3);
  std::vector<std::pair<std::string, int>> front;
  for (LONG i = 0; i < 4; ++i) {
    CAD_LStyleStruct r{};
    ASSERT_EQ(CLI_GetLStyle(i, &r), 0);
    front.push_back({r.Name, r.Id});
  }
  const std::vector<std::pair<std::string, int>> want = {
      {"P", max + 3}, {"Q", max + 2}, {"P", max + 1}, {oldFirst.Name, oldFirst.Id}};
  EXPECT_EQ(front, want);
  // The line on W (line type P) takes the first P of the map: the first made.
  EXPECT_EQ(Style(LivePrims().back()), max + 1);
}

// The line types of a DWG drawing find, through the index of one read,
// the styles the table's own search finds for each in turn (by name, else
// by kind and nearest thickness, the last in table order among equals),
// and make the same styles in the same order.
TEST_F(Scaling, DwgLineTypesFindWhatTheTableSearchFinds) {
  DwgState(42000, 29700);
  // Styles the search by fields compares, with thicknesses on both sides of
  // the import's (0.2 x 100 = 20) and equally far, a name twice, and one
  // with patterns the search passes over.
  CAD_FileData& f = Current();
  short id = static_cast<short>(CLI_GetLStyleMaxId() + 1);
  auto style = [&](const char* name, char kind, double thickness, double dash, char pattern = 0) {
    CAD_LStyleStruct r{};
    std::strcpy(r.Name, name);
    r.Id = id++;
    r.SizeType = 1;
    r.LineType = kind;
    r.Thickness = thickness;
    r.Pitch[0] = dash;
    r.Pitch[1] = 0.25;
    r.MiddlePattern = pattern;
    ASSERT_EQ(CLI_SetLStyle(&r, -1L), 0);
  };
  style("K1", 2, 19.0, 1.25);
  style("K2", 2, 21.0, 1.25);  // as far as K1: the later wins
  style("K3", 2, 25.0, 1.5);
  style("T3", 2, 19.5, 9.0);  // the name of a line type, other dashes
  const short alike = id;
  style("T3", 2, 20.5, 1.0);  // T0's dashes, as far as the one before
  style("K4", 4, 20.0, 1.25, 15);
  const std::string dwg = MakeDwg("lt", 0, 12, 0);
  ASSERT_FALSE(dwg.empty());
  // The table as it was, to read the drawing again without the index.
  std::vector<CAD_LStyleStruct> before;
  for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
    CAD_LStyleStruct r{};
    ASSERT_EQ(CLI_GetLStyle(i, &r), 0);
    before.push_back(r);
  }
  auto table = [] {
    std::string t;
    for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
      CAD_LStyleStruct r{};
      CLI_GetLStyle(i, &r);
      t.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return t;
  };
  const short h = DWGopenDrawing(dwg.c_str());
  ASSERT_GE(h, 0);
  CDB_HEADER_type header{};
  CDBGetAllVariables(h, &header);
  DWGsetLineTypeScale(header.ltscale);
  DWGreadLineTypes(h);
  std::vector<short> indexed;
  for (short i = 0; i < CDBLineTypeTableCount(h); ++i) indexed.push_back(DWGlineStyleOf(i));
  const std::string made = table();
  // Again, each line type asking the table itself.
  f.m_lstyles.Dim()->Count(0);
  ASSERT_EQ(CLI_SetLStyles(before.data(), static_cast<LONG>(before.size()), 0L), 0);
  std::vector<short> searched;
  size_t t0 = 0;
  DWGeachTableRecord(h, CDBLineTypeTableCount, CDBLineTypeTableGet,
                     [&](short, short got, const CDB_LTYPE_TBL_type& rec) {
                       if (got == 0 && rec.name && std::strcmp(rec.name, "T0") == 0) t0 = searched.size();
                       if (got != 0) {
                         searched.push_back(2);
                         return;
                       }
                       std::vector<double> lengths(static_cast<size_t>(std::max<int>(rec.dash_count, 0)));
                       for (size_t k = 0; k < lengths.size() && rec.dashes; ++k) lengths[k] = rec.dashes[k];
                       const short s = DWGimportLineType(rec.name, static_cast<int>(lengths.size()), lengths.data());
                       searched.push_back(s > 0 ? s : 2);
                     });
  CDBEndOperation(h);
  DWGreleaseLineStyles();
  EXPECT_EQ(indexed, searched);
  ASSERT_LT(t0, indexed.size());
  EXPECT_EQ(indexed[t0], alike);  // T0: no style of its name; of the nearest, the later
  EXPECT_TRUE(table() == made);
  // Some reused a style, some made one.
  EXPECT_GT(CLI_CountLStyle(), static_cast<int>(before.size()));
  EXPECT_LT(CLI_CountLStyle(), static_cast<int>(before.size()) + 12 + 4);
}

// Texts of a DWG drawing that each want a font of their own: fonts are made
// up to the largest id a primitive holds (255), then the texts take the
// nearest found; every text's font is one of the table's. (Fonts were
// made on, and a text of font 300 came out in font 44.)
TEST_F(Scaling, DwgTextsMakeFontsUpToTheIdsAPrimitiveHolds) {
  DwgState(42000, 29700);
  const std::string dwg = MakeDwg("texts", 1, 0, 400);
  ASSERT_FALSE(dwg.empty());
  ASSERT_NE(DWGreadLayers(dwg.c_str()), nullptr);
  const std::vector<LONG> before = LivePrims();
  ASSERT_EQ(DWGimport(dwg.c_str()), 0);
  EXPECT_EQ(CLI_GetFontMaxId(), 255);
  CAD_FontStruct last{};
  ASSERT_EQ(CLI_GetFont(short(255), &last), 0);
  // Text i stands i-th from the left with the height 2.5 + i / 2: its own
  // font while fonts were made, then the last made, the nearest.
  std::vector<std::pair<double, double>> sizes;  // x, font size
  for (LONG p : LivePrims()) {
    if (std::find(before.begin(), before.end(), p) != before.end()) continue;
    const std::vector<Element> e = Elements(p, true);
    if (e.empty() || e[0].kind != PRIMDATA_TEXT) continue;
    CAD_FontStruct font{};
    ASSERT_EQ(CLI_GetFont(short(Attr(p).Font), &font), 0);
    sizes.push_back({e[0].v[0], font.Size});
  }
  ASSERT_EQ(sizes.size(), 400u);
  std::sort(sizes.begin(), sizes.end());
  for (size_t i = 0; i < sizes.size(); ++i)
    EXPECT_NEAR(sizes[i].second, std::min(2.5 + double(i) / 2, double(last.Size)), 0.01) << "text " << i;
}

// Drawings of 300 line types, each with a line in its own (DXF: line i on
// layer Li of line type Ti; DWG: line i in Ti), made from a project whose
// largest style id is below 255. Styles are made up to id 255, the largest a
// primitive holds, the first line types each their own; every later line
// takes the style the table's own search finds for its kind (two dashes) and
// thickness. Every line's style exists. (Styles were made on, and the line
// of style 300 showed style 44.)
TEST_F(Scaling, LineTypesMakeStylesUpToTheIdsAPrimitiveHolds) {
  DwgState(42000, 29700);
  std::vector<CAD_LStyleStruct> table;  // as the project had it
  for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
    CAD_LStyleStruct r{};
    ASSERT_EQ(CLI_GetLStyle(i, &r), 0);
    table.push_back(r);
  }
  const short maxBefore = CLI_GetLStyleMaxId();
  ASSERT_LT(maxBefore, 200);
  for (const bool dwg : {false, true}) {
    SCOPED_TRACE(dwg ? "DWG" : "DXF");
    CLI_PlanStruct p{};
    std::snprintf(p.Name, sizeof p.Name, "lt%d", int(dwg));
    plan_ = CLI_InsertPlan(&p, -1);
    DXF_ConvertState.TargetPlan = plan_;
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
    // Each drawing meets the project's own styles.
    Current().m_lstyles.Dim()->Count(0);
    ASSERT_EQ(CLI_SetLStyles(table.data(), static_cast<LONG>(table.size()), 0L), 0);
    std::vector<LONG> made;
    if (dwg) {
      const std::string file = MakeDwg("lt300", 0, 300, 0, true);
      ASSERT_FALSE(file.empty());
      const std::vector<LONG> before = LivePrims();
      ASSERT_NE(DWGreadLayers(file.c_str()), nullptr);
      ASSERT_EQ(DWGimport(file.c_str()), 0);
      for (LONG q : LivePrims())
        if (std::find(before.begin(), before.end(), q) == before.end()) made.push_back(q);
    } else {
      made = Import(BigTables(300, 300, 0));
    }
    EXPECT_EQ(CLI_GetLStyleMaxId(), 255);
    CAD_LStyleStruct key{}, nearest{};
    key.SizeType = 1;
    key.LineType = 2;
    key.Thickness = 0.2 * DXF_ConvertState.Scale;
    const short rule = CLI_ScanLStyle(&key, &nearest);
    ASSERT_GT(rule, 0);
    std::vector<int> seen(300, 0);
    int own = 0, ownTop = 0, firstTaken = 300;
    for (LONG q : made) {
      const std::vector<Element> e = Elements(q, true);
      ASSERT_FALSE(e.empty());
      const int i = int(std::lround(e[0].v[0]));
      ASSERT_TRUE(i >= 0 && i < 300) << i;
      ++seen[size_t(i)];
      const short id = Style(q);
      CAD_LStyleStruct s{};
      ASSERT_EQ(CLI_GetLStyle(id, &s), 0) << "line " << i << " style " << id;
      ASSERT_LE(id, 255);
      // Its own style while styles were made, else the table search's answer.
      if (std::string(s.Name) == "T" + std::to_string(i)) {
        EXPECT_GT(id, maxBefore);
        EXPECT_EQ(s.LineType, 2);
        ++own;
        ownTop = std::max(ownTop, int(id));
      } else {
        EXPECT_EQ(id, rule) << "line " << i << " took " << s.Name;
        firstTaken = std::min(firstTaken, i);
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 300);
    // The first line types made their styles, up to id 255; the rest took one.
    EXPECT_EQ(ownTop, 255);
    EXPECT_EQ(own, firstTaken);
    EXPECT_GT(own, 255 - maxBefore - 3);
    EXPECT_LT(own, 300);
  }
}

// Imports at n and at 4n of each kind of big table: a step whose cost grows
// with the square of a table takes sixteen times as long at 4n, a linear one
// four times (the bound leaves room for a loaded machine and the sanitizers).
// Each import goes into a plan of its own and makes every layer and line
// type of its file.
TEST_F(Scaling, BigTablesImportInTimeInProportionToTheirSize) {
  struct Case {
    const char* what;
    bool dwg;
    int n;
    int layers, ltypes, texts;  // per n
  };
  const Case cases[] = {{"layers", false, 2000, 1, 0, 0},     {"line types", false, 2000, 0, 1, 0},
                        {"texts", false, 2000, 0, 0, 1},      {"DWG layers", true, 2000, 1, 0, 0},
                        {"DWG line types", true, 2000, 0, 1, 0}, {"DWG texts", true, 500, 0, 0, 1}};
  DwgState(42000, 29700);
  for (const Case& c : cases) {
    double seconds[2] = {0, 0};
    LONG others[2] = {0, 0};  // layers besides the n of the table
    for (int k = 0; k < 2; ++k) {
      const int n = c.n * (k ? 4 : 1);
      CLI_PlanStruct p{};
      std::snprintf(p.Name, sizeof p.Name, "%s%d", c.what, n);
      plan_ = CLI_InsertPlan(&p, -1);
      DXF_ConvertState.TargetPlan = plan_;
      ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
      const int styles = CLI_CountLStyle();
      const int maxId = CLI_GetLStyleMaxId();
      if (c.dwg) {
        const std::string dwg = MakeDwg("big" + std::to_string(n), n * c.layers, n * c.ltypes, n * c.texts);
        ASSERT_FALSE(dwg.empty());
        seconds[k] = Seconds([&] {
          ASSERT_NE(DWGreadLayers(dwg.c_str()), nullptr);
          EXPECT_EQ(DWGimport(dwg.c_str()), 0);
        });
      } else {
        const std::string text = BigTables(n * c.layers, n * c.ltypes, n * c.texts, true, std::to_string(n) + "_");
        seconds[k] = Seconds([&] { Import(text); });
        // Styles are made up to the largest id a primitive holds.
        EXPECT_EQ(CLI_CountLStyle() - styles, std::min(n * c.ltypes, 255 - maxId)) << c.what;
      }
      // (The texts' layer is made on demand.)
      others[k] = CLI_CountLayer(plan_) - n * c.layers;
    }
    EXPECT_EQ(others[0], others[1]) << c.what;
    EXPECT_LT(seconds[1], 9 * seconds[0] + 0.2) << c.what << ": " << seconds[0] << " s at " << c.n << ", "
                                               << seconds[1] << " s at " << 4 * c.n;
  }
}

// A project of the test's own with two windows onto it: plan "1F" with the
// layers A and B, and plan "X" with entries of A and B, or of A twice. Two
// entries of one layer on one plan keep its windows from ever being in
// step with the project (a refresh gives both entries one mode), so that
// every layer an import makes reaches them through a rebuild of their lists.
struct OwnProject {
  LONG file = 0, windows[2] = {0, 0};
  short plan = 0, other = 0, target = 0;
  explicit OwnProject(bool twice) {
    file = FileWindowList.InsertFile();
    FileWindowList.SetCurFile(file);
    CAD_FileData* f = CurFile;
    CAD_ProjectInfo info;
    f->GetInfo(&info);
    info.Scale = 100.0, info.Width = 420.0, info.Length = 297.0;
    f->SetInfo(&info);
    auto newPlan = [f](const char* name) {
      CAD_PlanRec p{};
      std::strcpy(p.Name, name);
      return static_cast<short>(f->InsertPlan(&p, -1));
    };
    plan = newPlan("1F");
    other = newPlan("X");
    LONG ids[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      CAD_LayerRec l{};
      std::strcpy(l.Name, k ? "B" : "A");
      l.Scale = 100.0;
      ids[k] = f->InsertLayer(&l);
      CAD_PlanLayer e{};
      e.PlanId = plan, e.LayerId = ids[k], e.Mode = 2;
      f->InsertPlanLayer(plan, &e, -1);
    }
    for (int k = 0; k < 2; ++k) {
      CAD_PlanLayer e{};
      e.PlanId = other, e.LayerId = ids[twice ? 0 : k], e.Mode = 2;
      f->InsertPlanLayer(other, &e, -1);
    }
    f->InsertObject(0);
    for (LONG& w : windows) {
      w = FileWindowList.InsertWindow(file);
      FileWindowList.SetCurWindow(w);
      CurWindow->UpdateLayers(f, 1);
      CurWindow->UpdatePlanLayers(1);
      CurWindow->SetCurPlan(plan);
    }
  }
  ~OwnProject() {
    for (LONG w : windows) FileWindowList.DeleteWindow(w);
    FileWindowList.DeleteFile(file);
  }
  CAD_WindowData* Window(int k) {
    CLI_SetCurProject(windows[k]);
    return CurWindow;
  }
  // What a window holds of the layers, byte for byte, but for the entries
  // of plan X.
  std::string Lists(int k) {
    CAD_WindowData* w = Window(k);
    std::string s;
    auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
    for (LONG i = 0; i < w->m_layers.Count(); ++i) add(w->m_layers.Ptr(i), sizeof(CAD_LayerRec));
    for (LONG i = 0; i < w->m_planLayers.Count(); ++i) {
      const CAD_PlanLayer* e = reinterpret_cast<const CAD_PlanLayer*>(w->m_planLayers.Ptr(i));
      if (e->PlanId != other) add(e, sizeof *e);
    }
    const LONG fields[] = {w->m_curPlan, w->m_drawLayerIdx, w->m_workLayerIdx, w->GetHiddenMode()};
    add(fields, sizeof fields);
    add(&w->m_drawLayer, sizeof w->m_drawLayer);
    add(&w->m_workLayer, sizeof w->m_workLayer);
    return s;
  }
  // The project's objects, prims (their attributes) and line styles.
  std::string Contents() {
    CLI_SetCurProject(windows[0]);
    CAD_FileData* f = CurFile;
    std::string s;
    for (LONG i = 0; i < f->CountObject(); ++i) {
      CAD_ObjectRec o{};
      f->GetObject(i, &o);
      s += "object " + std::to_string(o.Type) + "/" + std::to_string(o.Serial) + "\n";
    }
    for (LONG i = 0; i < CLI_CountPrim(); ++i) {
      CLI_PrimAttrInfoTag a{};
      if (CLI_GetPrimAttr(i, &a) == 0) s.append(reinterpret_cast<const char*>(&a), sizeof a);
    }
    for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
      CAD_LStyleStruct r{};
      if (CLI_GetLStyle(i, &r) == 0) s.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return s;
  }
};

// Entities of every kind on layers the LAYER table lacks, made one by one
// as the entities ask for them, between entities on layers of the table
// and on layers made before. In a project whose windows keep their step
// through the reader's own changes of modes, every layer made reaches them
// alone; the plan, its modes, the drawing and current layers, the objects,
// prims and line styles and both windows' lists end as in a project whose
// windows took every layer through a rebuild of their lists.
TEST_F(Scaling, LayersMadeOnDemandEndAsOneByOneInsertionWithRebuildsLeavesThem) {
  const std::string text = File(
      {Tables({{"T1", "DASHED", 1}, {"T2", "CONTINUOUS", 3}},
              {"0", "LTYPE", "2", "DASHED", "70", "0", "3", "", "72", "65", "73", "2", "40", "0.75", "49", "0.5", "49",
               "-0.25"}),
       Section("ENTITIES",
               Cat({Line("T1", 0, 0, 10, 0), Line("N1", 0, 1, 10, 1),
                    {"0", "CIRCLE", "8", "N2", "10", "5", "20", "5", "40", "2"}, Line("T2", 0, 2, 10, 2),
                    {"0", "TEXT", "8", "N3", "10", "1", "20", "1", "40", "2.5", "1", "A"},
                    {"0", "ARC", "8", "N1", "10", "5", "20", "5", "40", "3", "50", "0", "51", "90"},
                    {"0", "POINT", "8", "N4", "10", "3", "20", "3"}, Line("N2", 0, 3, 10, 3),
                    {"0", "LWPOLYLINE", "8", "N5", "90", "2", "70", "0", "10", "0", "20", "0", "10", "5", "20", "5"},
                    {"0", "ELLIPSE", "8", "N6", "10", "0", "20", "0", "11", "4", "21", "0", "40", "0.5", "41", "0",
                     "42", "6.283185"},
                    {"0", "SOLID", "8", "N7", "10", "0", "20", "0", "11", "1", "21", "0", "12", "0", "22", "1", "13",
                     "1", "23", "1"},
                    Line("T1", 0, 4, 10, 4), Line("N8", 0, 5, 10, 5), Line("N3", 0, 6, 10, 6)}))});
  OwnProject fast(false), whole(true);
  const DXF_ConvertStateType kept = DXF_ConvertState;
  for (OwnProject* p : {&fast, &whole}) {
    CLI_SetCurProject(p->windows[0]);
    CLI_PlanStruct pl{};
    std::strcpy(pl.Name, "DXF");
    p->target = CLI_InsertPlan(&pl, -1);
    ASSERT_EQ(CLI_SetCurPlan(p->target), 0);
    DXF_ConvertState.TargetProject = static_cast<int32_t>(CLI_GetCurFile());
    DXF_ConvertState.TargetWindow = static_cast<int32_t>(p->windows[0]);
    DXF_ConvertState.TargetPlan = p->target;
    const std::string path = dir_ + "/ondemand.dxf";
    shelltest::WriteText(path, text);
    DXF_ConvertState.SourcePath = Win(path);
    DXF_RunRead();
  }
  DXF_ConvertState = kept;
  EXPECT_EQ(fast.target, whole.target);
  // The made layers are there, in the order their entities asked for them.
  CLI_SetCurProject(fast.windows[0]);
  std::vector<std::string> names;
  for (LONG i = 0; i < CLI_CountLayer(fast.target); ++i) {
    CLI_LayerStruct l{};
    CLI_GetLayer(fast.target, &l, i);
    names.push_back(l.Name);
  }
  const std::vector<std::string> want = {"T1", "T2", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};
  EXPECT_EQ(names, want);
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(fast.Lists(k) == whole.Lists(k)) << "window " << k;
    CLI_SetCurProject(fast.windows[k]);
    const std::string draw = CLI_GetDrawLayerName();
    CLI_SetCurProject(whole.windows[k]);
    EXPECT_EQ(draw, CLI_GetDrawLayerName()) << "window " << k;
  }
  CLI_SetCurProject(fast.windows[0]);
  const LONG current = CurFile->GetCurLayerIdx();
  CLI_SetCurProject(whole.windows[0]);
  EXPECT_EQ(current, CurFile->GetCurLayerIdx());
  EXPECT_TRUE(fast.Contents() == whole.Contents());
  // One side kept its windows in step, the other never had them so.
  for (int k = 0; k < 2; ++k) {
    EXPECT_NE(fast.Window(k)->m_layerStep.file, nullptr) << "window " << k;
    EXPECT_EQ(whole.Window(k)->m_layerStep.file, nullptr) << "window " << k;
  }
  CLI_SetCurProject(window_);
}

// Layers that entities use and the LAYER table lacks, made one by one as
// the entities ask for them, at n and 2n: a step whose cost grows with the
// square of their number takes four times as long at 2n, a linear one twice
// (the bound leaves room for a loaded machine and the sanitizers). (Each
// made its plan current and every window's lists rebuilt: 8,000 took 17.6
// s.)
TEST_F(Scaling, LayersMadeOnDemandInTimeInProportionToTheirNumber) {
  const LONG second = SecondWindow();
  double seconds[2] = {0, 0};
  const int n = 4000;
  for (int k = 0; k < 2; ++k) {
    const int count = n << k;
    CLI_PlanStruct p{};
    std::snprintf(p.Name, sizeof p.Name, "demand%d", count);
    plan_ = CLI_InsertPlan(&p, -1);
    DXF_ConvertState.TargetPlan = plan_;
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
    const std::string path = dir_ + "/demand" + std::to_string(count) + ".dxf";
    shelltest::WriteText(path, BigTables(count, 0, 0, false));
    DXF_ConvertState.SourcePath = Win(path);
    seconds[k] = Seconds([&] { DXF_RunRead(); });
    EXPECT_EQ(CLI_CountLayer(plan_), count);
    RecordProperty("seconds_at_" + std::to_string(count), std::to_string(seconds[k]));
  }
  // The window the reader works in ends with the modes its last entities
  // set; the other took the layers alone.
  EXPECT_NE(CurWindow->m_layerStep.file, nullptr);
  ExpectRebuilt({second});
  EXPECT_LT(seconds[1], 3 * seconds[0] + 0.2)
      << seconds[0] << " s at " << n << " layers, " << seconds[1] << " s at " << 2 * n;
  FileWindowList.DeleteWindow(second);
  CLI_SetCurProject(window_);
}

// A DWG drawing of 300 line types with a line in each, written by ezdxf as
// DXF and saved by the exchange library: every line is drawn in a style of
// its own line type's pattern, as ezdxf reads it from the DXF (a line by
// layer in its layer's, one by block continuous), also past the 256
// positions a byte would number. T253 stands at table position 256, which
// entities read as "by layer": its lines came out in layer "0"'s
// Continuous, the style made of the table's ByBlock.
TEST_F(Scaling, DwgLineTypesPastPosition255KeepTheirOwn) {
  DwgState(42000, 29700);
  const std::string dxf = dir_ + "/positions.dxf", dwg = Win(dir_ + "/positions.dwg");
  const std::string maker = "/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/dwgmake.py' ";
  ASSERT_EQ(std::system((maker + "positions '" + dxf + "'").c_str()), 0);
  // What ezdxf reads of each line: its x, the count of dashes and each.
  const std::string judged = dir_ + "/positions.txt";
  ASSERT_EQ(std::system((maker + "lines '" + dxf + "' > '" + judged + "'").c_str()), 0);
  std::map<long, std::vector<double>> dashesAt;
  {
    std::ifstream in(judged);
    double x = 0;
    int count = 0;
    while (in >> x >> count) {
      std::vector<double>& d = dashesAt[std::lround(x)];
      for (double v; count-- > 0 && in >> v;) d.push_back(std::fabs(v));
    }
  }
  ASSERT_EQ(dashesAt.size(), 303u);
  const short h = CDBStartFileReading(Win(dxf).c_str(), nullptr);
  ASSERT_GE(h, 0);
  ASSERT_EQ(CDBSaveAsDWG(h, dwg.c_str()), 0);
  CDBEndOperation(h);
  const std::vector<LONG> before = LivePrims();
  ASSERT_NE(DWGreadLayers(dwg.c_str()), nullptr);
  ASSERT_EQ(DWGimport(dwg.c_str()), 0);
  std::set<long> seen;
  for (LONG q : LivePrims()) {
    if (std::find(before.begin(), before.end(), q) != before.end()) continue;
    const std::vector<Element> e = Elements(q, true);
    ASSERT_FALSE(e.empty());
    const long x = std::lround(e[0].v[0]);
    ASSERT_EQ(dashesAt.count(x), 1u) << x;
    seen.insert(x);
    const std::vector<double>& want = dashesAt[x];
    CAD_LStyleStruct s{};
    ASSERT_EQ(CLI_GetLStyle(Style(q), &s), 0) << "line " << x;
    EXPECT_EQ(int(s.LineType), want.empty() ? 1 : 2) << "line " << x << " in " << s.Name;
    for (size_t i = 0; i < want.size() && i < 6; ++i) EXPECT_NEAR(s.Pitch[i], want[i], 0.0001) << "line " << x;
    if (x == 253 || x == 1000) {
      EXPECT_STREQ(s.Name, "T253") << "line " << x;
    }
  }
  EXPECT_EQ(seen.size(), dashesAt.size());
}

}  // namespace
}  // namespace convixtest
