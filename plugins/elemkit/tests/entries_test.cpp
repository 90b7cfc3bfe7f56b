// The plug-in as the core loads it: its file type in the File dialogs' and
// its pop-up under "建築作図"; the VRML conversion texts and attributes.
#include "core/api/drawcom.h"
#include "core/classlib/app.h"
#include "core/io/filedialog.h"
#include "core/shell/menus.h"
#include "core/shell/pluginloader.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "platform/user/menu.h"
#include "plugins/elemkit/tests/elemkitfixture.h"

namespace elktest {
namespace {

// Checks the plug-in from two sides. One test copies the built library into a folder, has the
// application load it and inspects the file types, menu items and commands it registered; it needs
// the whole desktop application and so has a fixture of its own. The others call the plug-in's
// functions directly on a drawing: VRML texts are formatted and parsed, defaults are loaded from a
// settings file and dropped again, and attributes and layer modes are written and read back. The
// defaults stay in memory, so a changed settings file counts after the next load.
class Entries : public ElemkitTest {};

std::string MenuText(HMENU m, int pos) {
  char buf[128] = {};
  GetMenuStringA(m, static_cast<UINT>(pos), buf, sizeof buf, MF_BYPOSITION);
  return buf;
}

// The desktop application as it starts, with its whole menu bar.
class Loaded : public shelltest::ShellTest {
 protected:
  // The flag is a global, so TearDown clears it again before the base fixture shuts down;
  // otherwise later tests would run as the desktop application.
  void SetUp() override {
    ShellTest::SetUp();
    APP_DesktopApplication = 1;
  }
  void TearDown() override {
    APP_DesktopApplication = 0;
    ShellTest::TearDown();
  }
};

TEST_F(Loaded, ThePlugInListsItsTypeAndPutsItsPopupUnderBuildingDrawing) {
  ASSERT_TRUE(Start());
  // Both tables are emptied before loading, so that the count of one file type below can come from
  // the plug-in alone.
  FileDialogs.ClearFileTypes();
  API_ResetPluginMenus();
  const std::string plugins = dir_ + "/plugins";
  std::system(("mkdir -p '" + plugins + "' && cp '" ELEMKIT_DLL "' '" + plugins + "/'").c_str());
  APP_LoadPluginsFrom(Win(plugins).c_str());
  // The start hook puts the pop-up on the bar, as the start-up calls it.
  APP_CallCustmHook("TKMD_CustmInit");
  ASSERT_EQ(FileDialogs.CountFileTypes(), 1);
  EXPECT_STREQ(FileDialogs.GetFileType(0)->Name, "IFCﾌｧｲﾙ");
  EXPECT_STREQ(FileDialogs.GetFileType(0)->Pattern, "*.ifc");
  EXPECT_NE(FileDialogs.FindReader(".IFC"), nullptr);
  EXPECT_NE(FileDialogs.FindWriter(".ifc"), nullptr);
  for (bool save : {false, true})
    EXPECT_NE(APP_ProjectFilter(save).find("IFCﾌｧｲﾙ(*.ifc)|*.ifc|"), std::string::npos) << save;
  HMENU building = nullptr;
  ASSERT_GE(CLI_GetPopupMenu(const_cast<char*>("建築作図"), &building), 0);
  ASSERT_NE(building, nullptr);
  const int n = GetMenuItemCount(building);
  ASSERT_GT(n, 0);
  // The pop-up is expected as the last item of the building menu, hence n - 1 here and for its
  // submenu.
  EXPECT_EQ(MenuText(building, n - 1), "ｴﾚﾒﾝﾄｷｯﾄ(&K)");
  HMENU mine = GetSubMenu(building, n - 1);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(MenuText(mine, 0), "VRML属性の設定");
  const unsigned id = GetMenuItemID(mine, 0);
  EXPECT_GE(id, kFirstPluginCommand);
  const CAD_PluginCommandStruct* c = API_FindPluginCommand(id);
  ASSERT_NE(c, nullptr);
  // The element commands as command objects, the set-up operations as calls.
  const char* const items[9] = {
      "梁", "角柱", "天井", "敷地", "片開き", "FIX窓", "通り芯の作成", "レイヤの順次表示", "敷地を表示して保存"};
  ASSERT_EQ(GetMenuItemCount(mine), 10);
  // Item 0 is the VRML dialog, so name k sits at position k + 1, which makes ten items for nine
  // names. The first six are type 1 and carry a command object; the last three are type 2 and have
  // none.
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(MenuText(mine, k + 1), items[k]);
    const CAD_PluginCommandStruct* item = API_FindPluginCommand(GetMenuItemID(mine, k + 1));
    ASSERT_NE(item, nullptr) << items[k];
    EXPECT_EQ(item->Type, k < 6 ? 1 : 2) << items[k];
    EXPECT_EQ(k < 6, item->Object != nullptr) << items[k];
  }
  // The registered types and commands belong to the library being released, so the tables are
  // emptied along with it and nothing is left for the next test.
  App.FreeDLL();
  APP_ForgetPluginEntries();
  FileDialogs.ClearFileTypes();
  API_ResetPluginMenus();
}

TEST_F(Entries, VrmlTextsTakeTheBuiltInDefaultsWithoutTheSettingsFile) {
  // The text holds three heights with two decimals, two integers passed through, three colour
  // values and a factor. The last argument picks the colours: 0 gives 252 168 27 and 5 gives 165
  // 105 25.
  EXPECT_EQ(ELK_FormatVrmlText(4800, -300, 0, 0, 0, 0), "4800.00 -300.00 0.00 0 0 252 168 27 0.75");
  EXPECT_EQ(ELK_FormatVrmlText(600, 3300, 0, 1, 2, 5), "600.00 3300.00 0.00 1 2 165 105 25 0.75");
  // Grid axes have no entry: colour and heights zero.
  EXPECT_EQ(ELK_FormatVrmlText(0, 0, 0, 0, 0, 8), "0.00 0.00 0.00 0 0 0 0 0 0.00");
  double a = 9, b = 9, c = 9, s = 9;
  int ints[5] = {7, 7, 7, 7, 7};
  // Three numbers fill the three heights and then the text ends. The integers and the factor keep
  // what the caller put in, 7 and 9, so a caller must set them beforehand.
  ELK_ParseVrmlText("1 2 3", &a, &b, &c, ints, &s);
  EXPECT_EQ(a + b + c, 6.0);
  EXPECT_EQ(ints[0], 7);
  EXPECT_EQ(s, 9.0);
}

TEST_F(Entries, TheSettingsFileBesideTheModuleGivesColoursAndHeights) {
  shelltest::WriteText(folder_ + "/Tkmd_vr.ini",
                       "[共通情報]\r\n階高=3000\r\n梁成=600\r\n[柱]\r\nDiffuseColor=1 2\r\n鏡面指数=0.5\r\n");
  ELK_LoadVrmlDefaults();
  // The colour line has just two numbers, 1 and 2, and the third comes out as 0. The factor 0.5 is
  // written with two decimals.
  EXPECT_EQ(ELK_FormatVrmlText(1, 2, 3, 0, 0, 0), "1.00 2.00 3.00 0 0 1 2 0 0.50");
  // A girder without the attribute reads the girder depth and what is left.
  LONG girder = Element(elk::kGirder, "GIR:", {Attr("梁巾", "300")}, 0, 0, 3000, 300, 0, 0, 0, -1);
  double h1 = 0, h2 = 0, h3 = 7;
  EXPECT_EQ(ELK_ReadVrmlHeights(girder, &h1, &h2, &h3), 0);
  EXPECT_EQ(h1, 600);
  // What is left is the storey height less the girder depth, 3000 - 600 = 2400. The third height
  // starts at 7 to show that the call really sets it to 0.
  EXPECT_EQ(h2, 2400);
  EXPECT_EQ(h3, 0);
  std::remove((folder_ + "/Tkmd_vr.ini").c_str());
  ELK_LoadVrmlDefaults();
  // With the file gone, the reload brings back the built-in values, 250 for the depth and 2250 for
  // the rest, 2500 together.
  EXPECT_EQ(ELK_ReadVrmlHeights(girder, &h1, &h2, &h3), 0);
  EXPECT_EQ(std::vector<double>({h1, h2, h3}), std::vector<double>({250, 2250, 0}));
}

TEST_F(Entries, WritingTheVrmlAttributeKeepsTheOtherUserAttributes) {
  CLI_ObjectTypeAttrTag sys[] = {Attr("オブジェクト名", "WAL:"), Attr("壁厚", "150")};
  CLI_ObjectTypeAttrTag user[] = {Attr("属性", "note"), Attr("色", "白"), Attr("VRML:VRML変換情報", "1 2 3")};
  LONG o = CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(elk::kWall)), 2, 3, sys, user);
  ASSERT_GT(o, 0);
  CLI_CreatePrimRect(0, 0, 1000, 150, 0.0, 0, 0);
  CLI_CreateObjectEnd();
  ASSERT_EQ(ELK_WriteVrmlAttr(o, 2500.9, 0, 0, 0, 0, 1), 0);
  int count = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  ASSERT_EQ(CLI_GetObjectUserAttr(o, &count, &attrs), 0);
  std::vector<std::string> values;
  for (int k = 0; k < count; ++k) values.push_back(std::string(attrs[k].Name) + "=" + attrs[k].Value);
  EXPECT_NE(std::find(values.begin(), values.end(), "属性=note"), values.end());
  EXPECT_NE(std::find(values.begin(), values.end(), "色=白"), values.end());
  EXPECT_NE(std::find(values.begin(), values.end(), "VRML:VRML変換情報=2500.90 0.00 0.00 0 0 230 220 210 0.75"),
            values.end());
  // Counts by the prefix "VRML:", so an old value left beside the new one would make two.
  EXPECT_EQ(std::count_if(values.begin(), values.end(), [](const std::string& v) { return v.rfind("VRML:", 0) == 0; }),
            1);
}

TEST_F(Entries, TheLayerHelpersActOnANamedLayerOnlyAndListsParse) {
  CLI_LayerStruct a{}, b{};
  std::strcpy(a.Name, "柱");
  std::strcpy(b.Name, "壁");
  a.Mode = b.Mode = 1;
  CLI_InsertLayer(plan_, &a);
  CLI_InsertLayer(plan_, &b);
  ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
  // The modes the window shows the plan's layers in.
  auto mode = [this](LONG pos) { return static_cast<int>(CLI_GetLayerMode(plan_, pos)); };
  const LONG n = CLI_CountLayer(plan_);
  std::vector<int> before;
  for (LONG p = 0; p < n; ++p) before.push_back(mode(p));
  ELK_SelectInputLayer("ない");  // no such layer: nothing changes
  for (LONG p = 0; p < n; ++p) EXPECT_EQ(mode(p), before[size_t(p)]);
  EXPECT_LT(ELK_SetLayerModeByName("ない", 5), 0);
  ELK_SelectInputLayer("壁");
  // The two layers were inserted last, 柱 before 壁, so n - 2 is 柱. Selecting 壁 for input moves it
  // from mode 1 to 2.
  EXPECT_EQ(mode(n - 2), 2);  // the other layer shown
  EXPECT_EQ(ELK_SetLayerModeByName("柱", 5), 0);
  EXPECT_EQ(mode(n - 2), 5);
  double v[4] = {9, 9, 9, 9};
  // The entry x is no number but keeps its place as 0, and the blank before 0 is skipped. Reading
  // stops at the capacity of 4, so 1, 2 and 3 are not stored or counted.
  EXPECT_EQ(ELK_ParseNumberList("600, 0,x,250,1,2,3", v, 4), 4);
  EXPECT_EQ(std::vector<double>(v, v + 4), std::vector<double>({600, 0, 0, 250}));
}

}  // namespace
}  // namespace elktest
