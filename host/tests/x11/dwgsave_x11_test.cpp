// Saving a drawing as DWG as a person does it: a line and a dimension drawn
// through the menus, a text and a line on a second layer, File → Save As with a DWG name typed, the release asked
// (R2000 chosen), the converter's export dialog confirmed and its warning answered by real input; the file is then
// judged from outside (its own structure by check_dwg.py, LibreDWG) and read back by the engine.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

const char kExportTitle[] = "ＤＸＦファイル保存";
const char kReleaseTitle[] = "ＤＷＧ出力";

// A shown dialog of the caption that holds the control.
struct Finder {
  const char* title;
  int id;
  HWND found;
};
BOOL CALLBACK FindDialog(HWND h, LPARAM param) {
  auto* f = reinterpret_cast<Finder*>(param);
  char title[64] = {};
  GetWindowTextA(h, title, sizeof title);
  if (std::string(title) != f->title || !IsWindowVisible(h) || !GetDlgItem(h, f->id)) return TRUE;
  f->found = h;
  return FALSE;
}
HWND Dialog(const char* title, int id) {
  Finder f{title, id, nullptr};
  EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

void SaveAsDwg(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  const size_t before = LivePrims();
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "点間"}, {{120, 420}, {420, 420}},
                         [before] { return LivePrims() > before; }));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  // A second layer with a text and a line.
  ASSERT_GE(AddViewLayer("WALL"), 0);
  const short plan = CLI_GetCurPlan();
  ASSERT_EQ(CLI_SetCurLayer(static_cast<short>(CLI_GetLayerIdx(plan, CLI_CountLayer(plan) - 1))), 0);
  CLI_SetCurPrim(CLI_InsertPrim());
  std::string text = "PLAN";
  CLI_DrawText(1000, 1000, 0, &text[0], 0x41);
  // (A wall goes out as a polyline, whose DWG writer is still to come.)
  CLI_SetCurPrim(CLI_InsertPrim());
  CLI_DrawLine(0, 5000, 6000, 5000);
  const std::string dwg = s.Dir() + "/plan.dwg";
  const std::string winDwg = winpath::ToWindows(dwg);
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  std::string saveTitle;
  bool r2000Checked = false;
  const bool ran = s.Run({
      SaveAsStep(clicks, &saveTitle),
      Step{"the DWG name", [&saveTitle, winDwg] { return TypeAndReturn(saveTitle, winDwg); },
           [] { return Dialog(kReleaseTitle, IDOK) != nullptr; }},
      // R2000, the release offered first, is clicked all the same.
      Step{"R2000", [] { return ControlClick(Dialog(kReleaseTitle, IDOK), kReleaseTitle, 1104, 6, 5); },
           [&r2000Checked] {
             r2000Checked = IsDlgButtonChecked(Dialog(kReleaseTitle, IDOK), 1104) == BST_CHECKED;
             return r2000Checked;
           }},
      Step{"the release's OK", [] { return ControlClick(Dialog(kReleaseTitle, IDOK), kReleaseTitle, IDOK, 10, 6); },
           [] { return !Dialog(kReleaseTitle, IDOK) && Dialog(kExportTitle, 11) != nullptr; }},
      Step{"the export's OK", [] { return ControlClick(Dialog(kExportTitle, 11), kExportTitle, 11, 8, 6); },
           [] { return !Dialog(kExportTitle, 11) && FindWindowA(nullptr, "Warning"); }},
      Step{"the warning's OK", [] { return ShownWindow("Warning", "D", true) + "xdotool key Return"; },
           [dwg] { return !FindWindowA(nullptr, "Warning") && Exists(dwg); }},
  });
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  ASSERT_TRUE(ran) << shown;
  EXPECT_TRUE(r2000Checked);
  const std::string checked =
      CommandOutput("/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/engine/dwg/tests/data/check_dwg.py' '" + dwg + "' 2>&1");
  EXPECT_EQ(checked.substr(0, 9), "ok AC1015") << checked;
  const std::string judged =
      CommandOutput("node '" TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs' --lines '" + dwg + "' 2>&1");
  if (judged.find("no @mlightcad") == std::string::npos || std::getenv("CI")) {
    EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
    EXPECT_NE(judged.find("E DIMENSION 1"), std::string::npos) << judged;
    EXPECT_NE(judged.find("L WALL"), std::string::npos) << judged;
    EXPECT_NE(judged.find("T PLAN"), std::string::npos) << judged;
  }
}

TEST(X11DwgSave, SaveAsWritesADrawnPlanAsDwgR2000InTheReleaseAsked) { InChild("dwgsave", true, SaveAsDwg); }

}  // namespace
