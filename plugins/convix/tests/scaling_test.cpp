// Imports of drawings with big tables (thousands of layers, line types and
// text styles, as real drawings have) take time in proportion to their size.
#include <chrono>
#include <functional>
#include <string>

#include "core/api/objects.h"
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
  // One by one, each insertion refreshing the windows.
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

// Imports at n and at 4n of each kind of big table: a step whose cost grows
// with the square of a table takes sixteen times as long at 4n, a linear one
// four times (the bound leaves room for a loaded machine and the sanitizers).
// Each import goes into a plan of its own and makes every layer and line
// type of its file.
TEST_F(Scaling, BigTablesImportInTimeInProportionToTheirSize) {
  struct Case {
    const char* what;
    int n;
    int layers, ltypes;  // per n
  };
  const Case cases[] = {{"layers", 2000, 1, 0}, {"line types", 2000, 0, 1}};
  for (const Case& c : cases) {
    double seconds[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const int n = c.n * (k ? 4 : 1);
      CLI_PlanStruct p{};
      std::snprintf(p.Name, sizeof p.Name, "%s%d", c.what, n);
      plan_ = CLI_InsertPlan(&p, -1);
      DXF_ConvertState.TargetPlan = plan_;
      ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
      const std::string text = BigTables(n * c.layers, n * c.ltypes, 0, true, std::to_string(n) + "_");
      const int styles = CLI_CountLStyle();
      seconds[k] = Seconds([&] { Import(text); });
      EXPECT_EQ(CLI_CountLayer(plan_), n * c.layers) << c.what;
      EXPECT_EQ(CLI_CountLStyle() - styles, n * c.ltypes) << c.what;
    }
    EXPECT_LT(seconds[1], 9 * seconds[0] + 0.2) << c.what << ": " << seconds[0] << " s at " << c.n << ", "
                                               << seconds[1] << " s at " << 4 * c.n;
  }
}

}  // namespace
}  // namespace convixtest
