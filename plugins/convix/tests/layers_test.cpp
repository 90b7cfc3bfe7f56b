// Layer names kept beside each drawing, the export layer lists, and the
// layers and line types of DWG drawings through the exchange library.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/tests/convixfixture.h"

namespace convixtest {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class LayerTables : public ConvixTest {
 protected:
  void TearDown() override {
    DWGfreeLayers();
    DWGreleaseLineStyles();
    DXF_ReleaseLayerTable();
    DWGreleaseLayerTable();
    DXF_ConvertState.ImportLayers = nullptr;
    ConvixTest::TearDown();
  }
  // A plan of the named layers, made current.
  void Plan(std::initializer_list<const char*> names) {
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, "EXPORT");
    const short id = CLI_InsertPlan(&plan, -1);
    ASSERT_GT(id, 0);
    for (const char* n : names) {
      CLI_LayerStruct l{};
      std::strcpy(l.Name, n);
      l.Mode = 2;
      ASSERT_GE(CLI_InsertLayer(id, &l, 1), 0);
    }
    ASSERT_EQ(CLI_SetCurPlan(id), 0);
  }
};

TEST_F(LayerTables, TablesKeepTheirPairsBesideTheDrawing) {
  EXPECT_EQ(CVX_LayerTableLine("\x95\xc7", "A"), "\x95\xc7\t\t\t\tA\n");  // 壁: four tabs
  EXPECT_EQ(CVX_LayerTableLine(std::string(20, 'n').c_str(), "A"), std::string(20, 'n') + "\t\tA\n");
  EXPECT_EQ(CVX_LayerTableLine(std::string(40, 'n').c_str(), "A"), std::string(40, 'n') + "\tA\n");

  // C:\w\Plan.DXF writes C:\w\Plan.kml and ends in dxf again.
  const std::string drawing = Win(dir_ + "/Plan.DXF");
  DXF_ConvertState.SourcePath = drawing;
  DXF_SetLinkKind(2);
  DXF_LayerDef* a = DXF_NewLayerTableEntry();
  std::strcpy(a->NewName, "1F \x95\xc7");  // a blank: read back whole
  std::strcpy(a->Name, "WALL");
  DXF_LayerDef* b = DXF_NewLayerTableEntry();
  std::strcpy(b->NewName, "\x8c\x9a\x8b\xef");  // 建具
  std::strcpy(b->Name, "DOOR");
  DXF_WriteLayerTable(DXF_GetLayerTable());
  EXPECT_EQ(DXF_ConvertState.SourcePath, drawing.substr(0, drawing.size() - 3) + "dxf");
  const std::string text = Slurp(dir_ + "/Plan.kml");
  EXPECT_EQ(text.rfind("#\r\n# Tekuma => DXF LayerTable\r\n#\r\n\r\n", 0), 0u);
  DXF_ReleaseLayerTable();
  DXF_ReadLayerTable(Win(dir_ + "/Plan.kml").c_str());
  std::vector<std::pair<std::string, std::string>> pairs;
  for (DXF_LayerDef* r = DXF_GetLayerTable(); r; r = r->next) pairs.push_back({r->NewName, r->Name});
  const std::vector<std::pair<std::string, std::string>> want = {{"1F \x95\xc7", "WALL"}, {"\x8c\x9a\x8b\xef", "DOOR"}};
  EXPECT_EQ(pairs, want);
  // Lines typed by hand: names parted by tabs keep their blanks, names
  // parted by blanks alone are two words; blanks round them go.
  std::ofstream(dir_ + "/hand.kml", std::ios::binary) << "#\r\n  A B \t\t C D \r\nE  F\r\n\tG\tH\r\n";
  DXF_ReleaseLayerTable();
  DXF_ReadLayerTable(Win(dir_ + "/hand.kml").c_str());
  pairs.clear();
  for (DXF_LayerDef* r = DXF_GetLayerTable(); r; r = r->next) pairs.push_back({r->NewName, r->Name});
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"A B", "C D"}, {"E", "F"}, {"G", "H"}}));

  // The DWG side names its file by the form.
  DXF_ConvertState.FlxFlag = 0;
  DWGlayerPair pair{};
  std::strcpy(pair.TekumaLayer, "T");
  std::strcpy(pair.FileLayer, "F");
  DWGwriteLayerTable(Win(dir_ + "/plan.dwg").c_str(), &pair);
  DWGreadLayerTable(Win(dir_ + "/plan.dwg").c_str());
  ASSERT_NE(DWGgetLayerTable(), nullptr);
  EXPECT_STREQ(DWGgetLayerTable()->TekumaLayer, "T");
  EXPECT_STREQ(DWGgetLayerTable()->FileLayer, "F");
  EXPECT_NE(Slurp(dir_ + "/plan.dtl").find("DWG-File LayerTable"), std::string::npos);
}

// Tables of 60,000 pairs read in linear time and in order: each line was
// appended by walking the chain to its end (an 800 KB table took 16 s).
// The DXF table goes after the entries already there.
TEST_F(LayerTables, LongTablesReadInLinearTime) {
  constexpr int kPairs = 60000;
  std::string lines = "#\r\n# Tekuma => DXF LayerTable\r\n#\r\n\r\n";
  for (int i = 0; i < kPairs; ++i) lines += "T" + std::to_string(i) + "\tF" + std::to_string(i) + "\r\n";
  std::ofstream(dir_ + "/Long.kml", std::ios::binary) << lines;
  std::ofstream(dir_ + "/long.dtl", std::ios::binary) << lines;
  DXF_ConvertState.FlxFlag = 0;
  DXF_LayerDef* first = DXF_NewLayerTableEntry();
  std::strcpy(first->NewName, "KEPT");
  const auto start = std::chrono::steady_clock::now();
  DXF_ReadLayerTable(Win(dir_ + "/Long.kml").c_str());
  DWGreadLayerTable(Win(dir_ + "/long.dwg").c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0);  // a fifth of a second under the sanitizers; the walks took 27 s
  int n = 0;
  const DXF_LayerDef* last = nullptr;
  for (const DXF_LayerDef* r = DXF_GetLayerTable(); r; r = r->next, ++n) last = r;
  EXPECT_EQ(n, kPairs + 1);
  EXPECT_STREQ(DXF_GetLayerTable()->NewName, "KEPT");
  EXPECT_STREQ(DXF_GetLayerTable()->next->NewName, "T0");
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last->Name, ("F" + std::to_string(kPairs - 1)).c_str());
  n = 0;
  const DWGlayerPair* lastPair = nullptr;
  for (const DWGlayerPair* r = DWGgetLayerTable(); r; r = r->next, ++n) lastPair = r;
  EXPECT_EQ(n, kPairs);
  ASSERT_NE(lastPair, nullptr);
  EXPECT_STREQ(lastPair->TekumaLayer, ("T" + std::to_string(kPairs - 1)).c_str());
}

TEST_F(LayerTables, ExportListsNumberTheirLayers) {
  Plan({"A", "Z", "B", "C"});
  DWGbuildExportLayers();
  std::strcpy(DWGgetExportLayers()->next->FileLayer, "0");
  char name[40] = "unchanged";
  EXPECT_EQ(DWGexportLayerIndex(0, name), 1);
  EXPECT_STREQ(name, "A");
  EXPECT_EQ(DWGexportLayerIndex(1, name), 0);
  EXPECT_STREQ(name, "0");
  EXPECT_EQ(DWGexportLayerIndex(2, name), 2);
  EXPECT_EQ(DWGexportLayerIndex(3, name), 3);
  EXPECT_EQ(DWGexportLayerIndex(4, name), -1);

  Plan({"Wall", "Door", "Grid"});
  std::vector<std::string> classes;
  for (DXF_LayerDef* r = DXF_BuildClassList(); r; r = r->next) classes.push_back(r->Name);
  EXPECT_EQ(classes, (std::vector<std::string>{"1", "2", "3"}));
  // After a link-file import that mapped class 12 to Wall.
  DXF_LayerDef held{};
  std::strcpy(held.Name, "12");
  std::strcpy(held.NewName, "Wall");
  DXF_ConvertState.ImportLayers = &held;
  classes.clear();
  for (DXF_LayerDef* r = DXF_BuildClassList(); r; r = r->next) classes.push_back(r->Name);
  EXPECT_EQ(classes, (std::vector<std::string>{"12", "2", "3"}));

  // The DXF list takes the remembered name of a layer, the first entry's.
  DXF_LayerDef* e = DXF_NewLayerTableEntry();
  std::strcpy(e->NewName, "Door");
  std::strcpy(e->Name, "D-1");
  std::vector<std::string> names;
  for (DXF_LayerDef* r = DXF_BuildExportLayers(); r; r = r->next) names.push_back(r->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Wall", "D-1", "Grid"}));
  EXPECT_EQ(DXF_GetLayerTable(), nullptr);
}

TEST_F(LayerTables, DrawingLayersKeepTheirPlacesAndShareRenamedOnes) {
  DWGappendLayer(0, "A", 1, 0);
  DWGappendLayer(1, "", 2, 0);  // nameless: no record, and no other moves
  DWGappendLayer(2, "B", 5, 3);
  DWGappendLayer(3, "C", 3, 1);
  std::vector<std::string> names;
  for (DWGlayerDef* r = DWGgetLayers(); r; r = r->Next) names.push_back(r->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  std::strcpy(DWGgetLayers()->Next->NewName, "SAME");
  std::strcpy(DWGgetLayers()->Next->Next->NewName, "SAME");
  const size_t before = Layers().size();
  DWGmakeLayers();
  EXPECT_EQ(Layers().size(), before + 2);
  EXPECT_EQ(DWGlayerIndexOf(2), DWGlayerIndexOf(3));
  EXPECT_NE(DWGlayerIndexOf(0), DWGlayerIndexOf(2));
  EXPECT_EQ(DWGlayerLineTypeOf(2), 3);
  EXPECT_EQ(DWGlayerIndexOf(1), 0);  // the nameless one
  EXPECT_EQ(DWGlayerIndexOf(9), 0);
  EXPECT_EQ(DWGlayerIndexOf(-1), DWGlayerIndexOf(0));
}

TEST_F(LayerTables, LineTypesBecomeStylesOrReuseMappedOnes) {
  DXF_ConvertState.Scale = 100;
  DWGsetLineTypeScale(2);
  const double dashed[] = {0.5, -0.25};
  const short id = DWGimportLineType("DASHED", 2, dashed);
  CAD_LStyleStruct s{};
  ASSERT_EQ(CLI_GetLStyle(id, &s), 0);
  const double d0 = s.Pitch[0], d1 = s.Pitch[1], width = s.Thickness;
  EXPECT_EQ(s.LineType, 2);
  EXPECT_NEAR(d0, 1.0, 1e-9);
  EXPECT_NEAR(d1, 0.5, 1e-9);
  EXPECT_NEAR(width, 20, 1e-9);
  EXPECT_EQ(DWGimportLineType("DASHED", 2, dashed), id);  // an equal style is reused

  const double seven[] = {1, -1, 2, -2, 3, -3, 4};
  ASSERT_EQ(CLI_GetLStyle(DWGimportLineType("SEVEN", 7, seven), &s), 0);
  const double sixth = s.Pitch[5];
  EXPECT_EQ(s.LineType, 5);
  EXPECT_NEAR(sixth, 6, 1e-9);

  // A type the map names takes the style it maps to.
  Map("DWGCONV.LIN", "HIDDEN DASHED\r\n");
  const int count = CLI_CountLStyle();
  EXPECT_EQ(DWGimportLineType("HIDDEN", 1, dashed), id);
  EXPECT_EQ(CLI_CountLStyle(), count);
  DWGreleaseLineTypeNames();

  // Positions: a type the library could not deliver keeps its place.
  DWGappendLineStyle(0, id);
  DWGappendLineStyle(1, 0);
  DWGappendLineStyle(2, 7);
  EXPECT_EQ(DWGlineStyleOf(0), id);
  EXPECT_EQ(DWGlineStyleOf(1), 2);
  EXPECT_EQ(DWGlineStyleOf(2), 7);
  EXPECT_EQ(DWGlineStyleOf(5), 2);
}

TEST_F(LayerTables, AnR13DrawingGivesItsLayers) {
  const DWGlayerDef* l =
      DWGreadLayers(Win(std::string(TEKUMA_SOURCE_DIR) + "/exchange/r13/tests/corpus/dwg13/lines_block.dwg").c_str());
  std::vector<std::string> names;
  for (; l; l = l->Next) names.push_back(l->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"0", "WALL"}));
  EXPECT_EQ(DWGreadLayersResult(), 0);
}

TEST_F(LayerTables, LaterReleasesAndUnreadableDrawingsAreRefusedWithoutHarm) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  for (const char* version : {"AC1003", "AC1006", "AC1014", "AC1015", "AC1018", "AC1032"}) {
    SCOPED_TRACE(version);
    shelltest::WriteText(dir_ + "/late.dwg", std::string(version) + std::string(200, '\0'));
    EXPECT_EQ(DWGopenDrawing(Win(dir_ + "/late.dwg").c_str()), -404);
    EXPECT_EQ(DWGreadLayers(Win(dir_ + "/late.dwg").c_str()), nullptr);
  }
  EXPECT_EQ(DWGopenDrawing(Win(dir_ + "/missing.dwg").c_str()), -123);
  // R13 is read: a damaged one is damage, not a release refused.
  shelltest::WriteText(dir_ + "/r13.dwg", "AC1012" + std::string(200, '\0'));
  EXPECT_EQ(DWGopenDrawing(Win(dir_ + "/r13.dwg").c_str()), -123);
  EXPECT_EQ(DWGrefusedRelease(), "");
  DWGappendLayer(0, "KEPT", 1, 0);
  EXPECT_EQ(DWGimport(Win(dir_ + "/late.dwg").c_str()), -1);
  // The layers were made all the same; the directory stayed.
  const std::vector<std::string> layers = Layers();
  EXPECT_NE(std::find(layers.begin(), layers.end(), "KEPT"), layers.end());
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, cwd);
}

}  // namespace
}  // namespace convixtest

namespace convixtest {
namespace {

// A DWG layer name keeps 31 bytes, cut between characters and never inside
// a "\U+" escape; a table file's name takes the place of any extension.
TEST(LayerNames, CutOnCharactersAndEscapesAndTablesBesideAnyExtension) {
  EXPECT_EQ(DWGlayerName((std::string(30, 'a') + "壁").c_str()), std::string(30, 'a'));
  EXPECT_EQ(DWGlayerName((std::string(26, 'a') + "\\U+0416B").c_str()), std::string(26, 'a'));
  EXPECT_EQ(DWGlayerName((std::string(24, 'a') + "\\U+0416B").c_str()), std::string(24, 'a') + "\\U+0416");
  EXPECT_EQ(DWGlayerName("short"), "short");
  EXPECT_EQ(CVX_LayerTablePath("C:\\d\\X.dxfb", CVX_TABLE_DXF), "C:\\d\\X.kml");
  EXPECT_EQ(CVX_LayerTablePath("C:\\d\\X.DXF", CVX_TABLE_DXF), "C:\\d\\X.kml");
  EXPECT_EQ(CVX_LayerTablePath("C:\\d.x\\plan", CVX_TABLE_DWG), "C:\\d.x\\plan.dtl");
}

}  // namespace
}  // namespace convixtest
