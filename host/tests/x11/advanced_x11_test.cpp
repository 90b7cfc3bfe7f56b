// The advanced settings as a person reaches them on a virtual X display:
// the customisation sheet's OK clicked with Ctrl held opens them; a size
// under its bound is refused with a message, the dialog stays and nothing
// is written; with it mended OK says that a restart is needed and writes
// the keys into "Tkmd.ini".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// Window captions, by which the steps find their targets. The advanced settings share theirs with
// their message boxes, so WindowsTitled(kAdvanced) follows the talk: 1 is the dialog alone, 2 the
// dialog with a message over it, 0 both gone.
constexpr const char* kSheet = "カスタマイズ";
constexpr const char* kAdvanced = "高度な設定";
enum { kCmdLog = 1038, kCmdLogSize = 1042, kPrim = 1033 };

// The dialog, not a message box under its caption.
HWND Advanced() { return ShownWithControl(kAdvanced, kPrim); }

// Empty while the dialog is not up, so a step waiting for a value simply goes on waiting.
std::string Field(int id) {
  char t[64] = "";
  if (HWND h = Advanced()) GetDlgItemTextA(h, id, t, sizeof t);
  return t;
}

// Read in binary so that the carriage returns stay in the text, which the check for the refused
// value relies on. A file that is not there yet reads as empty.
std::string Settings(Session& s) {
  std::ifstream in(s.Dir() + "/tekuma/qzPlugins/Tkmd.ini", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A click at the middle of a control of the advanced settings, then keys.
Step Click(int id, const std::string& then, std::function<bool()> done) {
  // The control is measured when the step runs, since the dialog does not exist yet while the list
  // of steps is built. The click lands 3 pixels inside the right edge, at half the height.
  return Step{"click " + N(id),
              [id, then] {
                RECT r{};
                GetClientRect(GetDlgItem(Advanced(), id), &r);
                return ControlClick(Advanced(), kAdvanced, id, r.right - 3, r.bottom / 2, then);
              },
              std::move(done)};
}

void CtrlOkOpensThemAndABadSizeIsRefused(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return FindWindowA(nullptr, kSheet) != nullptr; };
  std::vector<std::string> cut;
  bool sizeOffAtFirst = false;
  // OK of the sheet with Ctrl held.
  steps.push_back(Step{"Ctrl and OK",
                       [] {
                         HWND sheet = FindWindowA(nullptr, kSheet);
                         HWND ok = sheet ? GetDlgItem(sheet, IDOK) : nullptr;
                         // With no sheet or no OK button there is nothing to aim at, and the
                         // command stays empty.
                         if (!ok) return std::string();
                         RECT r, wr;
                         GetWindowRect(ok, &r);
                         GetWindowRect(sheet, &wr);
                         const RECT a = present::ShownArea(sheet);
                         // The button's centre is turned from screen coordinates into ones
                         // relative to the shown window. Ctrl goes down before the click and up
                         // after it, with pauses between, so that it is held when the button acts.
                         return ShownWindow(kSheet) + "xdotool mousemove --window $D " +
                                N((r.left + r.right) / 2 - wr.left - a.left) + " " +
                                N((r.top + r.bottom) / 2 - wr.top - a.top) +
                                " sleep 0.2 keydown ctrl sleep 0.2 click 1 sleep 0.2 keyup ctrl";
                       },
                       [&] {
                         // Besides waiting for the dialog, this records its first state. The log
                         // size must be looked at here, because a later step switches the log on
                         // and enables the field.
                         HWND h = Advanced();
                         if (!h) return false;
                         cut = CutTexts(h);
                         sizeOffAtFirst = !IsWindowEnabled(GetDlgItem(h, kCmdLogSize));
                         return true;
                       }});
  // 1000 primitive blocks: under the bound of 1024.
  steps.push_back(Click(kPrim, "sleep 0.2 key End BackSpace BackSpace BackSpace BackSpace 1 0 0 0",
                        [] { return Field(kPrim) == "1000"; }));
  // The count of 2 shows that the message came up while the dialog stayed open.
  steps.push_back(ButtonStep(s, kAdvanced, "OK", [] { return WindowsTitled(kAdvanced) == 2; }));
  // Done only once the message is gone, the dialog is still there and the focus is back in the
  // field at fault.
  steps.push_back(Step{"Return on the refusal",
                       [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
                       [] { return WindowsTitled(kAdvanced) == 1 && Advanced() && GetFocus() == GetDlgItem(Advanced(), kPrim); }});
  // End and four BackSpaces clear the four digits of "1000" before 40000 is typed; a digit left
  // over would fail the comparison and the step.
  steps.push_back(Click(kPrim, "sleep 0.2 key End BackSpace BackSpace BackSpace BackSpace 4 0 0 0 0",
                        [] { return Field(kPrim) == "40000"; }));
  steps.push_back(Click(kCmdLog, "", [] { return IsWindowEnabled(GetDlgItem(Advanced(), kCmdLogSize)) != 0; }));
  steps.push_back(ButtonStep(s, kAdvanced, "OK", [] { return WindowsTitled(kAdvanced) == 2; }));
  // This time the Return ends everything: the message, the dialog and the sheet under it must all
  // be gone.
  steps.push_back(Step{"Return on the restart message",
                       [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
                       [] { return WindowsTitled(kAdvanced) == 0 && FindWindowA(nullptr, kSheet) == nullptr; }});
  // The history may already hold entries, so only those added from this index on are taken as the
  // run's own.
  const size_t before = script::History().size();
  const std::string settingsBefore = Settings(s);
  ASSERT_TRUE(s.Run(steps));

  EXPECT_TRUE(cut.empty()) << "cut short: " << (cut.empty() ? "" : cut.front());
  EXPECT_TRUE(sizeOffAtFirst) << "the log size waits for the log to be switched on";
  std::vector<std::string> said;
  for (size_t i = before; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox") said.push_back(script::History()[i].text);
  // Fatal on a mismatch, because the next lines index both entries.
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], "ﾌﾟﾘﾐﾃｨﾌﾞの初期確保ﾌﾞﾛｯｸ数には1024以上の値を入力して下さい。");
  EXPECT_EQ(said[1], "設定した項目を有効にするために、TKMDを再起動して下さい。");
  const std::string after = Settings(s);
  // The carriage return ends the match at the whole value, so that a longer number such as 10000
  // would not be taken for 1000.
  EXPECT_EQ(after.find("Prim=1000\r"), std::string::npos) << "the refused value was written";
  EXPECT_NE(after.find("Prim=40000"), std::string::npos);
  EXPECT_NE(after.find("CmdLog=1"), std::string::npos);
  // No step touches this key, so finding it shows that OK writes more than the changed fields.
  EXPECT_NE(after.find("ZoomMax=100.00"), std::string::npos) << "every key is written, with its default";
}

TEST(X11AdvancedSettings, CtrlOkOpensThemAndASizeUnderItsBoundIsRefused) {
  InChild("advanced", false, CtrlOkOpensThemAndABadSizeIsRefused);
}

}  // namespace
