// The internet-database menu over a damaged address list "UrlList.ini", as
// a person meets it on a virtual X display: a value far longer than a line
// should be, control bytes and binary junk, a folder that names a section
// the file lacks, an empty section and a folder that names itself. The menu
// opens with its fixed items and the list's folders and links, a good
// folder's cascade shows its link, and the program goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr char kMenu[] = "ｲﾝﾀｰﾈｯﾄDB";

HMENU InternetMenu(Session& s) {
  HMENU bar = GetMenu(s.Main());
  const int at = ItemPos(bar, kMenu);
  return at < 0 ? nullptr : GetSubMenu(bar, at);
}

std::vector<std::string> Texts(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    char text[512] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    out.push_back(text);
  }
  return out;
}

void OpenADamagedList(Session& s) {
  {
    std::ofstream ini(s.Dir() + "/tekuma/UrlList.ini", std::ios::binary);
    ini << "[Root:1]\r\n"
        << "1=Plans:2\r\n"
        << "2=" << std::string(200000, 'x') << ",URL:http://long.example/\r\n"
        << "3=\x01\x02\xff\xfe" << std::string("\0\0junk", 6) << "\r\n"
        << "4=Missing:9\r\n"
        << "5=Loop:3\r\n"
        << "6=Empty:4\r\n"
        << "no equals sign at all\r\n"
        << "[Plans:2]\r\n"
        << "1=Site,URL:http://example.com/\r\n"
        << "[Loop:3]\r\n"
        << "1=Loop:3\r\n"
        << "[Empty:4]\r\n"
        << std::string("\xff\xfe\0[[[=]]]\r\n", 12);
    ASSERT_TRUE(ini.good());
  }
  // The list fills the menu when it opens: its folders are known only then.
  POINT bar{}, item{};
  bool enabled = false;
  ASSERT_TRUE(MenuItemPoints(s, kMenu, "URLﾘｽﾄの編集", &bar, &item, &enabled)) << BarTexts(s);
  std::vector<std::string> items, plans;
  std::vector<Step> steps;
  steps.push_back(Step{"open the menu",
                       [bar] { return "xdotool mousemove --window $W " + N(bar.x) + " " + N(bar.y) + " click 1"; },
                       [&] {
                         items = Texts(InternetMenu(s));
                         return x11test::MenuWindows().size() == 1 && items.size() > 3;
                       }});
  steps.push_back(Step{"onto Plans",
                       [&] {
                         const std::vector<HWND> open = x11test::MenuWindows();
                         HMENU menu = InternetMenu(s);
                         const int pos = ItemPos(menu, "Plans");
                         if (open.size() != 1 || pos < 0) return std::string();
                         RECT r;
                         GetWindowRect(open[0], &r);
                         int y = r.top + 2;
                         for (int k = 0; k < pos; ++k) y += GetMenuState(menu, UINT(k), MF_BYPOSITION) & MF_SEPARATOR ? 8 : 20;
                         const POINT p = s.OnScreen(POINT{r.left + 30, y + 10});
                         return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y);
                       },
                       [&] {
                         HMENU menu = InternetMenu(s);
                         const int at = ItemPos(menu, "Plans");
                         plans = at < 0 ? std::vector<std::string>() : Texts(GetSubMenu(menu, at));
                         return x11test::MenuWindows().size() == 2 && plans.size() == 1 && plans[0] == "Site";
                       }});
  steps.push_back(Step{"Escape", [] { return std::string("xdotool key Escape sleep 0.3 key Escape sleep 0.3 key Escape"); },
                       [] { return x11test::MenuWindows().empty(); }});
  std::string seen;
  const bool ran = s.Run(steps);
  for (const std::string& t : items) seen += enc::Cp932ToUtf8(t.substr(0, 40)) + "\n";
  ASSERT_TRUE(ran) << seen;
  // The fixed items, then the six entries of the top folder in file order.
  ASSERT_EQ(items.size(), 9u) << seen;
  EXPECT_EQ(items[3], "Plans");
  EXPECT_EQ(items[4].compare(0, 10, "xxxxxxxxxx"), 0);
  EXPECT_EQ(items[6], "Missing");
  EXPECT_EQ(items[7], "Loop");
  EXPECT_EQ(items[8], "Empty");
  // The program goes on, its window there and taking input.
  EXPECT_TRUE(IsWindow(s.Main()) && IsWindowEnabled(s.Main()));
}

TEST(X11UrlList, ADamagedAddressListOpensTheMenuWithItsGoodEntries) {
  InChild("urllist", true, OpenADamagedList);
}

}  // namespace
