// The personal box page of the customisation sheet as a person works it on
// a virtual X display: ｶｽﾀﾏｲｽﾞ from the menu, the page's tab, a group and a
// command chosen, a slot already taken clicked and the command put into it
// (the overwrite question answered OK), an icon chosen for the slot, OK;
// the box's button then runs the command. The program started again on the
// settings file the first run left shows the slot with its icon and runs
// its command.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/dialogs/personalpage.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/personal.h"
#include "core/shell/toolbars.h"
#include "host/tests/x11/session.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/user/propsheet.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr const char* kSheet = "カスタマイズ";
constexpr const char* kChooser = "ｱｲｺﾝの変更";
constexpr int kTabs = PSH_TABCONTROL_ID, kPage = 6, kGroupList = 1000, kCommandList = 1001, kAdd = 1122, kLine = 311;

HWND Sheet() {
  HWND h = FindWindowA(nullptr, kSheet);
  return h && IsWindowVisible(h) ? h : nullptr;
}
HWND Page() {
  HWND p = DLG_PersonalPage();
  return p && IsWindowVisible(p) ? p : nullptr;
}

// A click inside a control of the page, (dx, dy) from its corner, in the
// sheet's X window; `then` follows.
std::string ClickOnPage(int id, int dx, int dy, const std::string& then = "") {
  HWND sheet = Sheet(), page = Page();
  HWND c = page ? GetDlgItem(page, id) : nullptr;
  if (!c) return "";
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(sheet, &wr);
  const RECT a = present::ShownArea(sheet);
  return ShownWindow(kSheet) + "xdotool mousemove --window $D " + N(r.left + dx - wr.left - a.left) + " " +
         N(r.top + dy - wr.top - a.top) + " sleep 0.2 click 1" + (then.empty() ? "" : " " + then);
}
std::string ClickMiddle(int id, const std::string& then = "") {
  HWND c = Page() ? GetDlgItem(Page(), id) : nullptr;
  RECT r{};
  if (c) GetClientRect(c, &r);
  return c ? ClickOnPage(id, r.right / 2, r.bottom / 2, then) : "";
}

int ListRowOf(int command) {
  HWND l = Page() ? GetDlgItem(Page(), kCommandList) : nullptr;
  for (LRESULT i = 0, n = l ? SendMessageA(l, LB_GETCOUNT, 0, 0) : 0; i < n; ++i)
    if (SendMessageA(l, LB_GETITEMDATA, WPARAM(i), 0) == command) return int(i);
  return -1;
}

// The shown window that asks whether a used slot is overwritten (it has
// no caption: found by its insert button).
HWND Question() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND h, LPARAM out) -> BOOL {
        if (IsWindowVisible(h) && GetDlgItem(h, 1130)) {
          *reinterpret_cast<HWND*>(out) = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HBITMAP BoxImageOf(UINT command) {
  CMainFrame* f = APP_GetMainFrame();
  if (!f) return nullptr;
  for (const CCommandToolBar::ButtonRecord& r : f->m_personalBox.Records())
    if (r.Command == command) return r.Handle;
  return nullptr;
}
bool RedInTheMiddle(HBITMAP image) {
  if (!image) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, image);
  const bool red = GetPixel(dc, 8, 7) == RGB(255, 0, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  return red;
}

// The section "Personal" of a settings file, its heading included.
std::string PersonalSection(const std::string& ini) {
  std::FILE* f = std::fopen(ini.c_str(), "rb");
  std::string all;
  if (f) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
    std::fclose(f);
  }
  const size_t at = all.find("[Personal]");
  if (at == std::string::npos) return "";
  const size_t end = all.find("\n[", at);
  return all.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

void Append(Session& s, const std::string& text) {
  std::FILE* f = std::fopen((s.Dir() + "/tekuma/qzPlugins/Tkmd.ini").c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fputs(("\r\n" + text).c_str(), f);
  std::fclose(f);
}

Step SlotButtonStep(Session& s) {
  CMainFrame* f = APP_GetMainFrame();
  return ToolButtonStep(s, f ? &f->m_personalBox : nullptr, kLine, [] { return CLI_GetCurCommandId() == kLine; });
}

void PutLineIntoFirstSlot(Session& s, const std::string& keepDir) {
  const std::string icon = winpath::ToWindows(keepDir + "/r.ico");
  ASSERT_EQ(CLI_GetPersonalBoxIcon(1), 801) << "the settings file's slot 1";
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return Sheet() != nullptr; };
  steps.push_back(Step{"the page's tab",
                       [] {
                         HWND h = Sheet();
                         RECT r{};
                         if (!h || !SendDlgItemMessageA(h, kTabs, TCM_GETITEMRECT, WPARAM(kPage), LPARAM(&r))) return std::string();
                         return ControlClick(h, kSheet, kTabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                       },
                       [] { return Page() != nullptr && ListRowOf(103) >= 0; }});
  // The group list dropped and its third group, 汎用作図, taken.
  steps.push_back(Step{"the group 汎用作図", [] { return ClickMiddle(kGroupList, "sleep 0.4 key Down Down Return"); },
                       [] { return ListRowOf(kLine) >= 0; }});
  steps.push_back(Step{"the command 線/２点",
                       [] {
                         HWND l = GetDlgItem(Page(), kCommandList);
                         RECT r{};
                         const int row = ListRowOf(kLine);
                         if (row < 0 || SendMessageA(l, LB_GETITEMRECT, WPARAM(row), LPARAM(&r)) == LB_ERR) return std::string();
                         RECT client{};
                         GetClientRect(l, &client);
                         if (r.bottom > client.bottom) return std::string();  // not in sight
                         POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                         RECT lw{};
                         GetWindowRect(l, &lw);
                         POINT c{0, 0};
                         ClientToScreen(l, &c);
                         return ClickOnPage(kCommandList, p.x + c.x - lw.left, p.y + c.y - lw.top);
                       },
                       [] {
                         return SendDlgItemMessageA(Page(), kCommandList, LB_GETCURSEL, 0, 0) == ListRowOf(kLine);
                       }});
  steps.push_back(Step{"slot 1", [] { return ClickMiddle(721); },
                       [] { return IsWindowEnabled(GetDlgItem(Page(), kAdd)) != FALSE; }});
  steps.push_back(Step{"→", [] { return ClickMiddle(kAdd); }, [] { return Question() != nullptr; }});
  // The question's OK, in the window that holds the focus.
  steps.push_back(Step{"OK to the question",
                       [] {
                         HWND q = Question();
                         HWND ok = q ? GetDlgItem(q, 1) : nullptr;
                         if (!ok) return std::string();
                         RECT r, wr;
                         GetWindowRect(ok, &r);
                         GetWindowRect(q, &wr);
                         const RECT a = present::ShownArea(q);
                         return "sleep 0.3; Q=$(xdotool getactivewindow); xdotool mousemove --window $Q " +
                                N((r.left + r.right) / 2 - wr.left - a.left) + " " +
                                N((r.top + r.bottom) / 2 - wr.top - a.top) + " sleep 0.2 click 1";
                       },
                       [] { return Question() == nullptr; }});
  steps.push_back(Step{"slot 1 again", [] { return ClickMiddle(721); },
                       [] { return IsWindowEnabled(GetDlgItem(Page(), 1005)) != FALSE; }});
  steps.push_back(Step{"ｱｲｺﾝの変更...", [] { return ClickMiddle(1005); },
                       [] { return FindWindowA(nullptr, kChooser) != nullptr; }});
  steps.push_back(TypeIntoDialogField(kChooser, 1131, icon));
  // The first OK loads the typed file's icons, the second takes the first.
  steps.push_back(ClickControlStep(kChooser, 1, [] {
    HWND c = FindWindowA(nullptr, kChooser);
    return c && SendDlgItemMessageA(c, 1132, LB_GETCOUNT, 0, 0) == 1;
  }));
  steps.push_back(ClickControlStep(kChooser, 1, [] { return FindWindowA(nullptr, kChooser) == nullptr; }));
  steps.push_back(ButtonStep(s, kSheet, "OK", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(CLI_GetPersonalBoxIcon(1), kLine);
  EXPECT_STREQ(APP_GetUserCommands()[0].Bitmap, icon.c_str());
  EXPECT_TRUE(RedInTheMiddle(BoxImageOf(kLine))) << "the slot shows the chosen icon";

  ASSERT_TRUE(s.Run({SlotButtonStep(s)})) << "the box's button runs the command";
  EscapeCommand(s);
  std::filesystem::copy_file(s.Dir() + "/tekuma/qzPlugins/Tkmd.ini", keepDir + "/Tkmd.ini");
}

void TheSlotIsThereAgain(Session& s) {
  EXPECT_EQ(CLI_GetPersonalBoxIcon(1), kLine);
  EXPECT_TRUE(RedInTheMiddle(BoxImageOf(kLine))) << "the slot shows its icon after a new start";
  ASSERT_TRUE(s.Run({SlotButtonStep(s)}));
  EscapeCommand(s);
}

TEST(X11PersonalBox, ACommandPutIntoATakenSlotWithAnIconRunsFromTheBoxAndComesBackAfterAStart) {
  char made[] = "/tmp/tekuma-perbox-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string keepDir = made;
  std::filesystem::copy_file(TEKUMA_SOURCE_DIR "/platform/user/tests/corpus/icons/red32-24bit.ico",
                             keepDir + "/r.ico");
  // Slot 1 is taken before the person comes.
  InChild(
      "perbox", true, [keepDir](Session& s) { PutLineIntoFirstSlot(s, keepDir); },
      [](Session& s) { Append(s, "[Personal]\r\nuser1_no=801\r\n"); });
  const std::string section = PersonalSection(keepDir + "/Tkmd.ini");
  EXPECT_NE(section.find("user1_no=311"), std::string::npos) << section;
  // Started again with the section the first run wrote.
  InChild("perbox2", true, TheSlotIsThereAgain, [section](Session& s) { Append(s, section); });
  std::error_code gone;
  std::filesystem::remove_all(keepDir, gone);
}

}  // namespace
