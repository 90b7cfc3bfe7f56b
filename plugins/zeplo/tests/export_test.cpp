// The export: the words of lines, arcs and texts, the scale that fits the
// drawing, the layer numbers of the dialog, the plug-in's file type, and a
// drawing read back after it was written.
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "core/api/drawing.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/database/filelist.h"
#include "core/io/filedialog.h"
#include "core/shell/pluginloader.h"
#include "core/shell/projects.h"
#include "plugins/zeplo/tests/zeplofixture.h"

namespace zeplotest {
namespace {

class Export : public ZeploTest {
 protected:
  void SetUp() override {
    ZeploTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, "EX");
    plan_ = CLI_InsertPlan(&plan, -1);
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
    AddLayer("DOOR");
    wall_ = AddLayer("WALL");
    ASSERT_EQ(CLI_SetCurLayer(wall_), 0);
    CAD_FontStruct f{};
    Current().m_fonts.GetAt(&f, 0);
    std::strcpy(f.Name, "F5");
    f.Id = static_cast<int16_t>(Current().m_fonts.GetMaxId() + 1);
    f.Size = 5;
    f.Width = 3;
    f.SizeType = 1;
    Current().m_fonts.Set(&f, -1);
    font_ = f.Id;
  }
  short AddLayer(const char* name) {
    CLI_LayerStruct l{};
    std::strcpy(l.Name, name);
    l.Mode = 2;
    l.Scale = 1;
    const LONG id = CLI_InsertLayer(plan_, &l);
    EXPECT_GE(id, 0);
    CLI_SetCurPlan(plan_);
    return static_cast<short>(CLI_GetLayerIdx(id));
  }
  void Prim() {
    const LONG p = CLI_InsertPrim();
    ASSERT_GE(p, 0);
    ASSERT_EQ(CLI_SetCurPrim(p), 0);
    CLI_SetFont(font_);
  }
  void Text(double x, double y, double degrees, const char* text) {
    Prim();
    std::string t = text;
    CLI_DrawText(x, y, degrees * M_PI / 180, &t[0], 0x41);
  }
  // The drawing written with the layer numbers and the text mode; its
  // records as make_zeplo.py decodes them.
  std::vector<std::string> Write(int textMode, const std::vector<ZPL_ExportLayer>& layers = {{"WALL", 7}}) {
    path_ = dir_ + "/out.zeplo";
    EXPECT_EQ(ZPL_WriteFile(Win(path_).c_str(), layers, textMode), 0);
    return Decode(path_);
  }
  short plan_ = 0, wall_ = 0, font_ = 0;
  std::string path_;
};

TEST_F(Export, WordsOfLinesArcsAndTextsAsTheFormatHoldsThem) {
  Prim();
  CLI_DrawLine(10, 20, 110, -30);
  Prim();
  CLI_DrawCircle(5, 5, 7);
  Prim();
  CLI_DrawArc(0, 0, 10, -M_PI / 2, 0, M_PI / 2);
  Text(1, 2, 45.7, "AB");
  Text(0, 0, 0, "A漢B");
  Text(0, 10, 0, "CD\r\nEF");
  // Mode 1: single bytes only ("A漢B" keeps n = 2); a text of two lines
  // places its second a line pitch (5) lower; -90 to 0 degrees is 27000, 0;
  // 45.7 degrees is 4500. 1024 + 14 × (records + end record) bytes.
  const std::vector<std::string> narrow = Write(1);
  EXPECT_EQ(narrow, (std::vector<std::string>{
                        "scale 1.00000 records 18 size 1276", "line 7 1 1 10 20 110 -30", "circle 7 5 5 7",
                        "arc 7 0 0 10 27000 0", "text 7 5 1 2 3 5 4500 0 2 \"AB\"", "text 7 5 0 0 3 5 0 0 2 \"AB\"",
                        "text 7 5 0 10 3 5 0 0 2 \"CD\"", "text 7 5 0 5 3 5 0 0 2 \"EF\"", "end"}));
  // Mode 0: full-width JIS codes, the width word doubled.
  const std::vector<std::string> wide = Write(0);
  ASSERT_EQ(wide.size(), 9u);
  EXPECT_EQ(wide[4], "text 7 6 1 2 6 5 4500 0 2 \"ＡＢ\"");
  EXPECT_EQ(wide[5], "text 7 6 0 0 6 5 0 0 3 \"Ａ漢Ｂ\"");
}

TEST_F(Export, TheScaleGrowsByTenthsUntilTheDrawingFitsAndAnyNumberOfRecordsIsWritten) {
  Prim();
  CLI_DrawMove(0, 0);
  CLI_DrawLine(50000, 0);
  std::vector<std::string> got = Write(1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "scale 1.61051 records 2 size 1052");
  EXPECT_EQ(got[1], "line 7 1 1 0 0 49999.9 0");  // 31046 × 1.61051
  // More records than one block of 25000 words.
  Prim();
  CLI_DrawMove(0, 0);
  for (int i = 1; i <= 30000; ++i) CLI_DrawLine(i % 100, i % 7);
  got = Write(1);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "scale 1.61051 records 30002 size " + std::to_string(1024 + 14 * 30002));
  EXPECT_EQ(got[30001].rfind("line 7 1 1 ", 0), 0u);
  EXPECT_EQ(got.back(), "end");
}

// What is written reads back as the same lines, arcs and texts.
TEST_F(Export, AWrittenDrawingReadsBackAsTheSameRecords) {
  Prim();
  CLI_DrawLine(-100, 20, 300, 40);
  Prim();
  CLI_DrawArc(10, 10, 50, M_PI, M_PI * 1.5, M_PI / 2);
  Text(5, 6, 30, "XYZ");
  Text(7, 8, 0, "図面");
  const std::vector<std::string> first = Write(0);
  const std::string again = dir_ + "/again.zeplo";
  std::string in = Win(path_);
  ZPL_Import = ZPL_ImportState();
  ZPL_Import.path = in;
  ZPL_Import.mode = 3;
  ZPL_Import.layers = {{"WALL", 7}};
  CLI_PlanStruct plan{};
  std::strcpy(plan.Name, "BACK");
  const short back = CLI_InsertPlan(&plan, -1);
  ASSERT_EQ(ZPL_ReadFile(in.c_str(), back), 0);
  ASSERT_EQ(CLI_SetCurPlan(back), 0);
  ASSERT_EQ(ZPL_WriteFile(Win(again).c_str(), {{"WALL", 7}}, 0), 0);
  EXPECT_EQ(Decode(again), first);
}

// The dialog: numbers 1 to 200 only; OK writes the file and keeps the
// numbers beside it; Cancel writes nothing.
TEST_F(Export, TheDialogTakesLayerNumbersFromOneTo200AndKeepsThemBesideTheFile) {
  Prim();
  CLI_DrawLine(0, 0, 10, 10);
  std::vector<std::string> boxes, rows;
  std::string title;
  script::OnDialog("DXFSAVEPROJ", [&](HWND d) {
    char text[300] = {};
    GetWindowTextA(d, text, sizeof text);
    title = text;
    for (const char* n : {"0", "201", "", "abc", "200"}) {
      SendDlgItemMessageA(d, 1001, LB_SETCURSEL, 1, 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(1001, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1001)));
      SetDlgItemTextA(d, 1002, n);
      script::PressButton(d, 1003);
      boxes.push_back(LastBox());
      script::Reset();
    }
    rows = cmdtest::ListBoxLines(d, 1001);
    script::PressButton(d, 11);
  });
  const std::string out = dir_ + "/dlg.zeplo";
  std::string path = Win(out);
  EXPECT_EQ(ZPL_WriteCallback(&path[0], 0), 0);
  EXPECT_EQ(title, "ＺＥＰＬＯ出力");
  const std::string range = "レイヤ番号は1から200の間を指定してください";
  EXPECT_EQ(boxes, (std::vector<std::string>{range, range, "レイヤ番号が入力されていません", range, ""}));
  EXPECT_EQ(rows,
            (std::vector<std::string>{"DOOR" + std::string(26, ' ') + "1", "WALL" + std::string(26, ' ') + "200"}));
  const std::vector<std::string> got = Decode(out);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1], "line 200 1 1 0 0 10 10");
  std::vector<std::string> kept;
  for (const ZPL_NamePair& p : ZPL_ReadLayerTable(path)) kept.push_back(p.name + "=" + std::to_string(p.number));
  EXPECT_EQ(kept, (std::vector<std::string>{"DOOR=1", "WALL=200"}));
  // The next export starts from the kept numbers; Cancel writes nothing.
  script::OnDialog("DXFSAVEPROJ", [&](HWND d) {
    rows = cmdtest::ListBoxLines(d, 1001);
    script::PressButton(d, 12);
  });
  std::remove(out.c_str());
  EXPECT_EQ(ZPL_WriteCallback(&path[0], 0), 1);
  EXPECT_EQ(rows[1], "WALL" + std::string(26, ' ') + "200");
  struct stat st;
  EXPECT_NE(stat(out.c_str(), &st), 0);
  // A folder that does not exist: nothing written, the box names the file.
  std::string nowhere = Win(dir_ + "/missing/x.zeplo");
  script::OnDialog("DXFSAVEPROJ", 11);
  EXPECT_EQ(ZPL_WriteCallback(&nowhere[0], 0), 1);
  EXPECT_EQ(LastBox().rfind("ＺＥＰＬＯファイルを保存できませんでした。\n" + nowhere + "\n", 0), 0u) << LastBox();
}

// The plug-in loaded from a plug-in folder lists its type, and File → Open
// of a ZEPLO file runs its import.
TEST_F(Export, TheLoadedPlugInOpensAZeploFileFromTheFileDialogsType) {
  FileDialogs.ClearFileTypes();
  const std::string plugins = dir_ + "/plugins";
  std::system(("mkdir -p '" + plugins + "' && cp '" + std::string(TEKUMA_BINARY_DIR) + "/lib/qzPlugins/Zeplo.dll' '" +
               plugins + "/'")
                  .c_str());
  APP_LoadPluginsFrom(Win(plugins).c_str());
  ASSERT_EQ(FileDialogs.CountFileTypes(), 1);
  EXPECT_STREQ(FileDialogs.GetFileType(0)->Name, "ZEPLOﾌｧｲﾙ");
  EXPECT_STREQ(FileDialogs.GetFileType(0)->Pattern, "*.zeplo");
  for (bool save : {false, true})
    EXPECT_NE(APP_ProjectFilter(save).find("ZEPLOﾌｧｲﾙ(*.zeplo)|*.zeplo|"), std::string::npos) << save;
  script::OnMessageBox("保存しますか", IDNO);
  script::OnDialog("ＺＥＰＬＯ入力", [&](HWND d) {
    SetDlgItemTextA(d, 1044, "Opened");
    script::PressButton(d, 11);
  });
  EXPECT_EQ(APP_OpenFilePath(Data("plan.zeplo").c_str()), 0);
  char name[300] = {};
  CLI_GetProjectName(name);
  EXPECT_STREQ(name, "Opened");
  CLI_PlanStruct plan{};
  ASSERT_EQ(CLI_GetPlan(&plan, CLI_CountPlan() - 1), 0);
  EXPECT_STRCASEEQ(plan.Name, "plan");  // the core hands the reader its path as typed, or upper-cased
  EXPECT_GT(LivePrims().size(), 8u);
  App.FreeDLL();
  APP_ForgetPluginEntries();
  FileDialogs.ClearFileTypes();
}

}  // namespace
}  // namespace zeplotest
