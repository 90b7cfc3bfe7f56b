// The customisation sheet as a person works it on a virtual X display: the
// auto-save interval of page 動作 clicked and typed, another tab chosen and
// 動作 again, OK; the interval is the settings object's and the settings
// file's, and the page shows whole again after the other tab.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/custmdata.h"
#include "host/tests/x11/session.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr const char* kSheet = "カスタマイズ";
enum { kTabs = 1000, kInterval = 1067 };

HWND Sheet() {
  HWND h = FindWindowA(nullptr, kSheet);
  return h && IsWindowVisible(h) ? h : nullptr;
}

std::string FieldText() {
  char t[16] = "";
  if (HWND h = Sheet()) GetDlgItemTextA(h, kInterval, t, sizeof t);
  return t;
}

bool FieldShown() {
  HWND h = Sheet();
  return h && IsWindowVisible(GetDlgItem(h, kInterval));
}

// A click on a tab of the sheet's strip, in its middle.
Step TabStep(int tab, std::function<bool()> done) {
  auto commands = [tab]() -> std::string {
    HWND h = Sheet();
    RECT r{};
    if (!h || !SendDlgItemMessageA(h, kTabs, TCM_GETITEMRECT, WPARAM(tab), LPARAM(&r))) return "";
    return ControlClick(h, kSheet, kTabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  return Step{"tab " + N(tab), commands, std::move(done)};
}

std::string SettingsFile(Session& s) {
  std::ifstream in(s.Dir() + "/tekuma/qzPlugins/Tkmd.ini", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void IntervalTypedAndKept(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return Sheet() != nullptr && FieldText() == "10"; };
  // Into the field at its right end, its two digits taken back, 15 typed.
  steps.push_back(Step{"the interval typed",
                       [] {
                         HWND h = Sheet();
                         RECT r{};
                         GetClientRect(GetDlgItem(h, kInterval), &r);
                         return ControlClick(h, kSheet, kInterval, r.right - 3, r.bottom / 2,
                                             "sleep 0.2 key BackSpace BackSpace sleep 0.2 type 15");
                       },
                       [] { return FieldText() == "15"; }});
  steps.push_back(TabStep(1, [] { return !FieldShown(); }));
  steps.push_back(TabStep(0, [] { return FieldShown(); }));
  // A picture of the sheet's own X window, and where the field lies in it:
  // right of the digits, inside its frame.
  const std::string png = s.Dir() + "/page-again.png";
  POINT at{-1, -1};
  steps.push_back(Step{"the sheet's picture",
                       [png, &at] {
                         HWND sheet = Sheet();
                         RECT fr, wr;
                         GetWindowRect(GetDlgItem(sheet, kInterval), &fr);
                         GetWindowRect(sheet, &wr);
                         const RECT a = present::ShownArea(sheet);
                         at = POINT{fr.right - 5 - wr.left - a.left, (fr.top + fr.bottom) / 2 - wr.top - a.top};
                         return ShownWindow(kSheet, "D") + "sleep 0.3; import -window $D '" + png + "'";
                       },
                       [] { return true; }});
  steps.push_back(ButtonStep(s, kSheet, "OK", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));

  // The page is drawn whole again after the other tab: the field's white box.
  Picture shot;
  ASSERT_TRUE(ReadPng(png, &shot));
  ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < shot.w && at.y < shot.h);
  EXPECT_EQ(shot.At(at.x, at.y), 0xFFFFFFu) << "the field is not drawn";
  EXPECT_EQ(CustmData.GetAutoSaveTime(), 15);
  EXPECT_NE(SettingsFile(s).find("AutoSaveTime=15"), std::string::npos);
}

TEST(X11CustomizeSheet, TheIntervalTypedIntoTheFirstPageIsKeptAndThePageShowsWholeAfterAnotherTab) {
  InChild("custsheet", true, IntervalTypedAndKept);
}

}  // namespace

namespace {

enum { kDistanceA = 1151, kDistancesReset = 1010 };

std::string DistanceA() {
  char t[32] = "";
  if (HWND h = Sheet()) GetDlgItemTextA(h, kDistanceA, t, sizeof t);
  return t;
}

bool DistanceShown() {
  HWND h = Sheet();
  return h && IsWindowVisible(GetDlgItem(h, kDistanceA)) && !IsWindowVisible(GetDlgItem(h, kInterval));
}

double SettingA() {
  double v[7] = {};
  CustmData.GetSunpoParam(v);
  return v[0];
}

// Page "通り芯・寸法線": distance A typed and kept by OK; opened again, the
// reset button brings the defaults into the fields and Cancel keeps what
// was set.
void DistancesTypedAndKept(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return Sheet() != nullptr; };
  steps.push_back(TabStep(5, [] { return DistanceShown() && DistanceA() == "2.5"; }));
  steps.push_back(Step{"distance A typed",
                       [] {
                         HWND h = Sheet();
                         RECT r{};
                         GetClientRect(GetDlgItem(h, kDistanceA), &r);
                         return ControlClick(h, kSheet, kDistanceA, r.right - 3, r.bottom / 2,
                                             "sleep 0.2 key BackSpace BackSpace BackSpace sleep 0.2 type 5");
                       },
                       [] { return DistanceA() == "5"; }});
  steps.push_back(ButtonStep(s, kSheet, "OK", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(SettingA(), 5.0);
  EXPECT_NE(SettingsFile(s).find("SunpoParam=5"), std::string::npos);

  steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Sheet() != nullptr; };
  steps.push_back(TabStep(5, [] { return DistanceShown() && DistanceA() == "5"; }));
  steps.push_back(Step{"the reset button",
                       [] { return ControlClick(Sheet(), kSheet, kDistancesReset, 10, 6); },
                       [] { return DistanceA() == "2.5"; }});
  steps.push_back(ButtonStep(s, kSheet, "ｷｬﾝｾﾙ", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(SettingA(), 5.0) << "Cancel keeps the distances set before";
}

TEST(X11CustomizeSheet, TheDimensionDistancesAreTypedOnTheirPageAndKeptByOk) {
  InChild("custsunpo", true, DistancesTypedAndKept);
}

}  // namespace
