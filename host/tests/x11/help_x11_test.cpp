// Help that opens: F1 and ﾍﾙﾌﾟ → 目次 hand the help's first page, built
// from the menu, to the desktop's opener (a stand-in xdg-open on PATH notes
// what it was given); the page lists every menu of the menu bar, each menu
// has its page, and F1 in a dialog opens the page of its command; without
// an opener, or with one that finds no browser, a box says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/api/drawcom.h"
#include "core/api/state.h"
#include "core/shell/frames.h"
#include "core/shell/shell.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(FileText(path));
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

// The page an address names: "file://" and the anchor taken off (the
// build's paths need no escapes).
std::string PageOf(const std::string& url) {
  std::string p = url.compare(0, 7, "file://") == 0 ? url.substr(7) : std::string();
  const size_t hash = p.find('#');
  return hash == std::string::npos ? p : p.substr(0, hash);
}

void HelpOpens(Session& s) {
  const std::string bin = s.Dir() + "/bin", opened = s.Dir() + "/opened.txt";
  ASSERT_EQ(std::system(("mkdir -p '" + bin + "' && printf '#!/bin/sh\\necho \"$1\" >> \"%s\"\\n' '" + opened +
                         "' > '" + bin + "/xdg-open' && chmod +x '" + bin + "/xdg-open'")
                            .c_str()),
            0);
  unsetenv("TEKUMA_OPENER");
  setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
  ASSERT_TRUE(s.Do("F1", "xdotool key F1", [opened] { return Lines(opened).size() == 1; }));
  const std::string url = Lines(opened)[0];
  const std::string page = PageOf(url);
  ASSERT_FALSE(page.empty()) << "a file address: " << url;
  EXPECT_EQ(page.substr(page.size() - 10), "index.html") << "the first page";
  const std::string html = FileText(page);
  ASSERT_FALSE(html.empty()) << page;
  const std::string dir = page.substr(0, page.size() - 10);
  HMENU bar = GetMenu(s.Main());
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char text[64] = "";
    GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const std::string menu = enc::Cp932ToUtf8(APP_CutAtParenthesis(text));
    EXPECT_NE(html.find(">" + menu + "<"), std::string::npos) << "the page lists the menu " << menu;
  }
  // Each menu its page, each item there at its place with its keys; each
  // command a page of its own with its name, help text and keys.
  const std::string edit = FileText(dir + "menu-2.html");
  EXPECT_NE(html.find("href=\"menu-2.html\""), std::string::npos);
  EXPECT_NE(edit.find("id=\"c211\""), std::string::npos) << "each command has its place";
  EXPECT_NE(edit.find("Ctrl+Z"), std::string::npos) << "with its keys";
  const std::string undo = FileText(dir + "c211.html");
  for (const char* shown : {"Undo", "Ｕｎｄｏを行います。", "Ctrl+Z", "menu-2.html#c211"})
    EXPECT_NE(undo.find(enc::Cp932ToUtf8(shown)), std::string::npos) << shown << " on the command's page";

  // ﾍﾙﾌﾟ → 目次: the same first page, at its top.
  const std::string clicks = MenuClicks(s, "ﾍﾙﾌﾟ", "目次");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  ASSERT_TRUE(s.Do("ﾍﾙﾌﾟ → 目次", clicks, [opened] { return Lines(opened).size() == 2; }));
  EXPECT_EQ(Lines(opened)[1], "file://" + page);

  // F1 in a dialog: the page of the command that opened it.
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ﾌﾟﾛｼﾞｪｸﾄ変更"});
  ASSERT_FALSE(steps.empty());
  const std::string project = "プロジェクト変更設定";
  steps.back().done = [project] { return ShownTop(project) != nullptr; };
  steps.push_back({"F1 in the dialog", [project] { return ShownWindow(project, "D", true) + "xdotool key F1"; },
                   [opened] { return Lines(opened).size() == 3; }});
  steps.push_back({"the dialog closed", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Escape"; },
                   [project] { return ShownTop(project) == nullptr; }});
  const size_t asked = script::History().size();
  ASSERT_TRUE(s.Run(steps)) << [asked] {
    std::string calls;
    for (size_t i = asked; i < script::History().size(); ++i)
      calls += script::History()[i].kind + " " + std::to_string(script::History()[i].answer) + "; ";
    return "after the dialog opened: " + calls;
  }();
  EXPECT_EQ(Lines(opened)[2], "file://" + dir + "c111.html");

  // F1 while a command runs, the pointer in the view: that command's page.
  std::vector<Step> point = MenuPathSteps(s, "汎用作図", {"点"});
  ASSERT_FALSE(point.empty());
  point.back().done = [] { return CommandState.Command && CommandState.Command->Id() == 301; };
  const POINT inView = s.InView(300, 300);
  point.push_back({"F1 in the view",
                   [inView] {
                     return "xdotool mousemove --window $W " + N(inView.x) + " " + N(inView.y) +
                            "; sleep 0.2; xdotool key F1";
                   },
                   [opened] { return Lines(opened).size() == 4; }});
  ASSERT_TRUE(s.Run(point));
  EXPECT_EQ(Lines(opened)[3], "file://" + dir + "c301.html");
  EscapeCommand(s);

  // An opener that finds no browser (xdg-open's status 3) and no opener at
  // all: a box says so each time.
  const std::string failing = s.Dir() + "/failing-opener";
  ASSERT_EQ(std::system(("printf '#!/bin/sh\\nexit 3\\n' > '" + failing + "' && chmod +x '" + failing + "'").c_str()),
            0);
  struct Case {
    const char* what;
    std::string opener, told;
  } cases[] = {{"no browser", failing, "終了コード 3"},
               {"no opener", s.Dir() + "/no-such-opener", "xdg-open が見つかりません"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("TEKUMA_OPENER", c.opener.c_str(), 1);
    const size_t before = script::History().size();
    const std::string told = c.told;
    auto said = [before, told] {
      for (size_t i = before; i < script::History().size(); ++i)
        if (script::History()[i].kind == "messagebox" && script::History()[i].text.find(told) != std::string::npos)
          return true;
      return false;
    };
    EXPECT_TRUE(s.Run({
        {"F1", [] { return std::string("xdotool key F1"); },
         [] { return ShownWithControl("ヘルプ", IDOK) != nullptr; }},
        {"the box answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; }, said},
    }));
  }
  unsetenv("TEKUMA_OPENER");
}

TEST(X11Help, F1AndTheContentsOpenTheFirstPageInTheBrowser) { InChild("help", false, HelpOpens); }

}  // namespace
