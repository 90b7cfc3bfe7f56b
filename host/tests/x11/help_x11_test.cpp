// Help that opens: F1 and ﾍﾙﾌﾟ → 目次 hand the help's first page, built
// from the menu, to the desktop's opener (a stand-in xdg-open on PATH notes
// what it was given); the page lists every menu of the menu bar; without an
// opener a box says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
  HMENU bar = GetMenu(s.Main());
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char text[64] = "";
    GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const std::string menu = enc::Cp932ToUtf8(APP_CutAtParenthesis(text));
    EXPECT_NE(html.find(">" + menu + "<"), std::string::npos) << "the page lists the menu " << menu;
  }
  EXPECT_NE(html.find("id=\"c211\""), std::string::npos) << "each command has its place";
  EXPECT_NE(html.find("Ctrl+Z"), std::string::npos) << "with its keys";

  // ﾍﾙﾌﾟ → 目次: the same first page, at its top.
  const std::string clicks = MenuClicks(s, "ﾍﾙﾌﾟ", "目次");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  ASSERT_TRUE(s.Do("ﾍﾙﾌﾟ → 目次", clicks, [opened] { return Lines(opened).size() == 2; }));
  EXPECT_EQ(Lines(opened)[1], "file://" + page);

  // No opener to start: a box says so.
  setenv("TEKUMA_OPENER", (s.Dir() + "/no-such-opener").c_str(), 1);
  const size_t before = script::History().size();
  auto told = [before] {
    for (size_t i = before; i < script::History().size(); ++i)
      if (script::History()[i].kind == "messagebox" && script::History()[i].text.find("xdg-open") != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(s.Run({
      {"F1 without an opener", [] { return std::string("xdotool key F1"); },
       [] { return ShownWithControl("ヘルプ", IDOK) != nullptr; }},
      {"the box answered", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; }, told},
  }));
  unsetenv("TEKUMA_OPENER");
}

TEST(X11Help, F1AndTheContentsOpenTheFirstPageInTheBrowser) { InChild("help", false, HelpOpens); }

}  // namespace
