// The entries, the default name, the map files and the progress windows.
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/database/filelist.h"
#include "core/io/filedialog.h"
#include "core/shell/pluginloader.h"
#include "core/shell/projects.h"
#include "core/classlib/app.h"
#include "platform/user/script.h"
#include "plugins/convix/progress.h"
#include "plugins/convix/tests/convixfixture.h"

namespace convixtest {
namespace {

TEST(DefaultName, IsTheLastNameUpToItsFirstDot) {
  struct Case {
    const char* path;
    const char* name;  // null: none
  } cases[] = {
      {"C:\\data\\plan.dxf", "plan"}, {"C:\\data\\plan.rev.dxf", "plan"}, {"C:\\data\\plan", "plan"},
      {"C:\\data\\plan.", "plan."},   {"C:\\data\\", ""},                 {"plan.dxf", nullptr},
      {"\\plan.dxf", nullptr},        {"", nullptr},                      {"C:\\表\\ソ.dxf", "ソ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string p = c.path;
    char* got = DXFgetDefaultName(&p[0]);
    if (!c.name)
      EXPECT_EQ(got, nullptr);
    else
      EXPECT_STREQ(got, c.name);
  }
  EXPECT_EQ(DXFgetDefaultName(nullptr), nullptr);
  std::string longPath = "C:\\" + std::string(5000, 'd') + "\\" + std::string(3000, 'n') + ".dxf";
  ASSERT_NE(DXFgetDefaultName(&longPath[0]), nullptr);
  EXPECT_EQ(std::strlen(DXFgetDefaultName(&longPath[0])), 3000u);
}

class Entries : public ConvixTest {};

// A box that opens with the text (the file and why follow it).
bool BoxShown(const std::string& text) {
  for (const script::Shown& s : script::History())
    if (s.kind == "messagebox" && s.text.rfind(text + "\n", 0) == 0) return true;
  return false;
}

TEST_F(Entries, RefuseUnreadableDrawingsAndAnswerNotRunDuringARun) {
  std::string fxd = dir_ + "/plan.fxd";
  shelltest::WriteText(fxd, "AC1009");
  shelltest::WriteText(dir_ + "/plan.dwg", "other");
  std::string path = Win(fxd);
  const LONG plans = CLI_CountPlan();
  EXPECT_EQ(FLX_main(&path[0], 1, 1, 3), -1);
  EXPECT_EQ(DXF_ConvertState.EntryMode, 0);  // FLX treats placement as open
  EXPECT_EQ(DXF_ConvertState.FlxFlag, 1);
  EXPECT_EQ(DXF_ConvertState.PlacementObject, -1);
  EXPECT_TRUE(BoxShown("Flexa/Modanoファイルのフォーマットが正しくありません"));
  // Nothing was renamed: the file keeps its name, the DWG beside it its text.
  EXPECT_EQ(shelltest::ReadText(fxd), "AC1009");
  EXPECT_EQ(shelltest::ReadText(dir_ + "/plan.dwg"), "other");
  EXPECT_EQ(DXF_ConvertState.SourcePath, path);
  EXPECT_EQ(DWG_main(&path[0], 1, 1, 3), -1);
  EXPECT_EQ(DXF_ConvertState.EntryMode, 3);
  EXPECT_TRUE(BoxShown("ＤＷＧファイルのフォーマットが正しくありません"));
  EXPECT_EQ(DXF_main(&path[0], 1, 1, 2), -1);  // no line feed at all
  EXPECT_EQ(OKMD_main(&path[0], 1, 1, 3), -1);
  EXPECT_EQ(DXF_ConvertState.EntryMode, 0);
  EXPECT_EQ(CLI_CountPlan(), plans);
  // A cancelled export writes nothing and says so.
  script::OnDialog("DXFSAVEPROJ", 12, false);
  EXPECT_EQ(FLX_save(&path[0], 0), 1);
  EXPECT_EQ(DWG_saveR12(&path[0], 0), 1);
  EXPECT_EQ(shelltest::ReadText(fxd), "AC1009");

  // During a run the entries refuse without a dialog.
  {
    CVX_RunGuard running;
    const size_t shown = script::History().size();
    EXPECT_EQ(DXF_main(&path[0], 1, 1, 0), -1);
    EXPECT_EQ(FLX_main(&path[0], 1, 1, 0), -1);
    EXPECT_EQ(FLX_save(&path[0], 0), 1);
    EXPECT_EQ(DWG_saveR12(&path[0], 0), 1);
    EXPECT_EQ(script::History().size(), shown);
  }
  script::Reset();
}

TEST_F(Entries, TheLoadedPlugInListsItsTypeAndAnFxdIsRefusedLeavingNoProject) {
  FileDialogs.ClearFileTypes();
  const std::string plugins = dir_ + "/plugins";
  std::system(("mkdir -p '" + plugins + "' && cp '" + std::string(TEKUMA_BINARY_DIR) +
               "/lib/qzPlugins/Convix.dll' '" + plugins + "/'")
                  .c_str());
  APP_LoadPluginsFrom(Win(plugins).c_str());
  ASSERT_EQ(FileDialogs.CountFileTypes(), 1);
  EXPECT_STREQ(FileDialogs.GetFileType(0)->Name, "Flexa Plus/Modanoﾌｧｲﾙ");
  EXPECT_STREQ(FileDialogs.GetFileType(0)->Pattern, "*.fxd");
  for (bool save : {false, true})
    EXPECT_NE(APP_ProjectFilter(save).find("Flexa Plus/Modanoﾌｧｲﾙ(*.fxd)|*.fxd|"), std::string::npos) << save;
  const std::string fxd = dir_ + "/plan.fxd";
  shelltest::WriteText(fxd, "AC1009");
  const LONG files = FileWindowList.CountFile();
  EXPECT_EQ(APP_OpenFilePath(Win(fxd).c_str()), -1);
  EXPECT_EQ(FileWindowList.CountFile(), files);
  EXPECT_EQ(shelltest::ReadText(fxd), "AC1009");
  App.FreeDLL();
  APP_ForgetPluginEntries();
  FileDialogs.ClearFileTypes();
}

TEST_F(Entries, MapFilesTakeTheirLinesAsTheirPartsSay) {
  // Colour lines count by position among the valid lines.
  Map("DWGCONV.COL", "# comment\n\n1 0.0 0.0 1.0\nbad line\n3 1.0 0.0 0.0\n");
  DXF_ConvertState.FlxFlag = 0;
  DWGloadColorMap();
  ASSERT_NE(DWGgetColorMap(), nullptr);
  EXPECT_FLOAT_EQ(DWGgetColorMap()[1].Red, 1.0f);
  EXPECT_FLOAT_EQ(DWGgetColorMap()[2].Red, 0.0f);
  CAD_ColorStruct red{};
  CLI_GetColor(DWGcolorFromNumber(2), &red);
  EXPECT_EQ(red.Red, 255);
  EXPECT_EQ(red.Blue, 0);
  EXPECT_EQ(DWGcolorFromNumber(0), 0);
  EXPECT_EQ(DWGcolorFromNumber(256), 0);
  DWGreleaseColorMap();
  EXPECT_EQ(DWGcolorFromNumber(1), 0);

  Map("DXFCONV.INI", "DXFELLIPSE 2\r\nDXFOUTPUTSTYLE 15\r\nDXFSPLINE 9\r\n%%d °\r\n%%d x\r\n");
  DXF_LoadOptions(0);
  ASSERT_NE(DXF_GetOptions(), nullptr);
  EXPECT_EQ(DXF_GetOptions()->Ellipse, 20);
  EXPECT_EQ(DXF_GetOptions()->Spline, 9);
  EXPECT_EQ(DXF_GetOutputStyle(), 12);
  int n = 0;
  DXF_ReplaceCode* r = DXF_FindReplaceCode("%%d30", &n);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->Replacement, "°");
  EXPECT_EQ(n, 3);
  DXF_ReleaseOptions();
  EXPECT_EQ(DXF_GetOptions(), nullptr);

  // Name pairs keep the blank inside the project name; CR LF files read
  // alike; two leading blanks shift the project name as the rule says.
  Map("DXFCONV.LIN", "DASHED2 破線 2\r\n  DASHED2 破線 2\r\nLONELY\r\n");
  DXF_SetLinkKind(2);
  DXF_LineTypeName* m = DXF_LoadLineTypeNames();
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->DxfName, "DASHED2");
  EXPECT_STREQ(m->TekumaName, "破線 2");
  ASSERT_NE(m->next, nullptr);
  EXPECT_STREQ(m->next->TekumaName, "D2 破線 2");
  EXPECT_EQ(m->next->next, nullptr);
  DXF_ReleaseLineTypeNames();

  // The DXF colour map: 257 is black after 300 lines.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "1 1.0 1.0 1.0\n";
  Map("DXFCONV.COL", many);
  DXF_LoadColorMap();
  EXPECT_FLOAT_EQ(DXF_GetColorMap()[255].Red, 1.0f);
  EXPECT_FLOAT_EQ(DXF_GetColorMap()[256].Red, 0.0f);
  // Link files: the presets, the file's lines replacing them in order.
  Map("OKMDCONV.COL", "1 0.0 0.0 0.0\n");
  DXF_SetLinkKind(1);
  DXF_LoadColorMap();
  EXPECT_FLOAT_EQ(DXF_GetColorMap()[0].Red, 0.0f);
  EXPECT_FLOAT_EQ(DXF_GetColorMap()[1].Green, 1.0f);
  DXF_SetLinkKind(2);

  // The font list: a value without a double quote gives no entry.
  Map("DXF.FNT", "[Font-List]\r\nSTANDARD1=2.500000 1.250000 2.500000 1.000000 0 0 \"明朝\"\r\nBAD=1 1 1 1 0 0 x\r\n");
  DXF_LoadFontList();
  DXF_FontListEntry* e = DXF_GetFontList();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Name, "STANDARD1");
  EXPECT_FLOAT_EQ(e->FontWidth, 1.25f);
  EXPECT_STREQ(e->FaceName, "明朝");
  EXPECT_EQ(e->next, nullptr);
  DXF_ReleaseFontList();
}

// Name maps of 60,000 lines read in linear time and in order: each line was
// appended by walking the chain from its head (a 400 KB map took 5 s;
// these took 32 s under the sanitizers, now half a second).
TEST_F(Entries, LongNameMapsReadInLinearTime) {
  constexpr int kLines = 60000;
  std::string lin, fnt;
  for (int i = 0; i < kLines; ++i) {
    lin += "L" + std::to_string(i) + " T" + std::to_string(i) + "\r\n";
    fnt += "F" + std::to_string(i) + " G" + std::to_string(i) + "\r\n";
  }
  Map("DXFCONV.LIN", lin);
  Map("DWGCONV.LIN", lin);
  Map("DXFCONV.FNT", fnt);
  DXF_SetLinkKind(2);
  DXF_ConvertState.FlxFlag = 0;
  const auto start = std::chrono::steady_clock::now();
  const DXF_LineTypeName* dxf = DXF_LoadLineTypeNames();
  const DWGlineStyle* dwg = DWGloadLineTypeNames();
  const DXF_FontName* fonts = DXF_LoadFontNames(2);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0);
  int n = 0;
  for (const DXF_LineTypeName* m = dxf; m; m = m->next, ++n)
    if (n == kLines - 1) {
      EXPECT_STREQ(m->TekumaName, ("T" + std::to_string(n)).c_str());
    }
  EXPECT_EQ(n, kLines);
  n = 0;
  for (const DWGlineStyle* m = dwg; m; m = m->next, ++n)
    if (n == kLines - 1) {
      EXPECT_STREQ(m->DwgName, ("L" + std::to_string(n)).c_str());
    }
  EXPECT_EQ(n, kLines);
  n = 0;
  for (const DXF_FontName* m = fonts; m; m = m->next, ++n)
    if (n == kLines - 1) {
      EXPECT_STREQ(m->ExternalName, ("F" + std::to_string(n)).c_str());
    }
  EXPECT_EQ(n, kLines);
  DXF_ReleaseLineTypeNames();
  DWGreleaseLineTypeNames();
  DXF_ReleaseFontNames();
}

TEST_F(Entries, ReadProgressRefreshesPastTheFirstThousandBytesThenPerPercent) {
  shelltest::WriteText(dir_ + "/big.dxf", std::string(50000, 'x'));
  DXF_ConvertState.SourcePath = Win(dir_ + "/big.dxf");
  DXF_OpenReadProgress();
  CVX_ProgressView v = CVX_GetProgress(CVX_DXF_READ);
  ASSERT_NE(v.Window, nullptr);
  EXPECT_EQ(v.Total, 50000);
  EXPECT_STREQ(v.TotalText, "50000");
  std::vector<int> at;
  for (int done = 100; done <= 3000; done += 100) {
    const int before = CVX_GetProgress(CVX_DXF_READ).Refreshes;
    DXF_ReadProgress(100);
    if (CVX_GetProgress(CVX_DXF_READ).Refreshes != before) at.push_back(done);
  }
  EXPECT_EQ(at, (std::vector<int>{1000, 1500, 2000, 2500, 3000}));
  EXPECT_STREQ(CVX_GetProgress(CVX_DXF_READ).DoneText, "3000");
  // A refresh serves the progress window only: a message for the main
  // window waits; closing the window stops the refreshes.
  HWND main = Frame()->m_hWnd;
  PostMessageA(main, WM_USER + 77, 0, 0);
  PostMessageA(static_cast<HWND>(v.Window), WM_CLOSE, 0, 0);
  // The window is shown and its queue served at most every 40 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int i = 0; i < 10; ++i) DXF_ReadProgress(500);
  EXPECT_EQ(CVX_GetProgress(CVX_DXF_READ).Stopped, -1);
  EXPECT_EQ(CVX_GetProgress(CVX_DXF_READ).Window, nullptr);
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, main, WM_USER + 77, WM_USER + 77, PM_REMOVE));
  DXF_CloseReadProgress();
}

// The reader hands the progress window its bytes gathered between the
// refreshes: the window counts and refreshes as it does when told of every
// pair, and hears of every byte of the file once (a block's bytes too,
// however often its inserts replay it).
TEST_F(Entries, AnImportsProgressCountsAsEveryPairToldAlone) {
  std::vector<std::string> lines = {"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", " 10", "0", " 20", "0"};
  for (const char* end : {"5", "9"}) {
    const std::vector<std::string> line = {"0", "LINE", "  8", "0", " 10", "0", " 20", "0", " 11", end, " 21", "1"};
    lines.insert(lines.end(), line.begin(), line.end());
  }
  lines.insert(lines.end(), {"0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
  for (int i = 0; i < 800; ++i) {
    const std::string x = std::to_string(i % 97), y = std::to_string(i / 97) + ".25";
    const std::vector<std::string> line = {"0", "LINE", "  8", "A", " 10", x, " 20", y, " 11", x + "5", " 21", y};
    lines.insert(lines.end(), line.begin(), line.end());
    if (i % 4 == 0) lines.insert(lines.end(), {"0", "INSERT", "  2", "B", "  8", "A", " 10", x, " 20", y});
  }
  lines.insert(lines.end(), {"0", "ENDSEC", "0", "EOF"});
  const std::string text = Dxf(lines);
  EXPECT_EQ(Import(text).size(), 800u + 200 * 2);
  const CVX_ProgressView read = CVX_GetProgress(CVX_DXF_READ);
  const std::string readText = read.DoneText;
  EXPECT_EQ(read.Done, static_cast<int>(text.size()));
  EXPECT_GT(read.Refreshes, 90);
  // The same pairs told one by one.
  DXF_OpenReadProgress();
  for (size_t i = 0; i + 1 < lines.size(); i += 2) DXF_ReadProgress(static_cast<int>(lines[i].size() + lines[i + 1].size() + 4));
  const CVX_ProgressView alone = CVX_GetProgress(CVX_DXF_READ);
  DXF_CloseReadProgress();
  EXPECT_EQ(alone.Done, read.Done);
  EXPECT_EQ(alone.Refreshes, read.Refreshes);
  EXPECT_EQ(std::string(alone.DoneText), readText);
}

TEST_F(Entries, SaveProgressOfAThousandPrimsShowsSevenAndFourteen) {
  while (CLI_CountPrim() < 1000) CLI_InsertPrim();
  ASSERT_EQ(CLI_CountPrim(), 1000);
  DXF_OpenSaveProgress();
  std::vector<std::pair<int, std::string>> shown;
  for (int call = 1; call <= 45; ++call) {
    const int before = CVX_GetProgress(CVX_DXF_SAVE).Refreshes;
    DXF_SaveProgress();
    if (CVX_GetProgress(CVX_DXF_SAVE).Refreshes != before) shown.push_back({call, CVX_GetProgress(CVX_DXF_SAVE).DoneText});
  }
  DXF_CloseSaveProgress();
  EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{{21, "7"}, {42, "14"}}));
}

}  // namespace
}  // namespace convixtest
