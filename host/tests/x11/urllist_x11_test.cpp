// The internet-database menu over a damaged address list "UrlList.ini", as
// a person meets it on a virtual X display: a value far longer than a line
// should be, control bytes and binary junk, a folder that names a section
// the file lacks, an empty section and a folder that names itself. The menu
// opens with its fixed items and the list's folders and links, a good
// folder's cascade shows its link, and the program goes on. And the
// address-list editor opened from that menu: a folder made (a name with a
// bracket refused first), a link renamed, one deleted, OK, and the menu and
// the file then hold exactly that.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"
#include "platform/user/treeview.h"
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

// ---- The address-list editor, reached from the menu ----------------------

constexpr char kEditor[] = "URLﾘｽﾄの編集";
constexpr int kTree = 1275;

HWND EditorTree() {
  HWND dlg = ShownWithControl(kEditor, kTree);
  return dlg ? GetDlgItem(dlg, kTree) : nullptr;
}

std::string ItemText(HWND tree, HTREEITEM item) {
  char buf[512] = "";
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  TreeView_GetItem(tree, &it);
  return buf;
}

// The texts of the root's children in the editor's tree.
std::vector<std::string> TopEntries() {
  std::vector<std::string> out;
  HWND tree = EditorTree();
  if (!tree) return out;
  for (HTREEITEM i = TreeView_GetChild(tree, TreeView_GetRoot(tree)); i; i = TreeView_GetNextSibling(tree, i))
    out.push_back(ItemText(tree, i));
  return out;
}

bool Editing() {
  HWND tree = EditorTree();
  return tree && TreeView_GetEditControl(tree) != nullptr;
}

// A click on the root's child of that text, where the editor draws it.
std::string ClickEntry(const std::string& text) {
  HWND tree = EditorTree();
  if (!tree) return "";
  HWND dlg = GetParent(tree);
  for (HTREEITEM i = TreeView_GetChild(tree, TreeView_GetRoot(tree)); i; i = TreeView_GetNextSibling(tree, i)) {
    if (ItemText(tree, i) != text) continue;
    RECT r{}, wr{};
    TreeView_GetItemRect(tree, i, &r, TRUE);
    POINT p{r.left + 6, (r.top + r.bottom) / 2};
    ClientToScreen(tree, &p);
    GetWindowRect(dlg, &wr);
    const RECT a = present::ShownArea(dlg);
    return ShownWindow(kEditor) + "xdotool mousemove --window $D " + N(p.x - wr.left - a.left) + " " +
           N(p.y - wr.top - a.top) + " sleep 0.2 click 1";
  }
  return "";
}

std::string ClickButton(int id) { return ControlClick(ShownWithControl(kEditor, kTree), kEditor, id); }

std::string Keys(const std::string& what) { return x11test::UntilKeysReachTheProgram() + what; }

bool SelectedIs(const std::string& text) {
  HWND tree = EditorTree();
  HTREEITEM sel = tree ? TreeView_GetSelection(tree) : nullptr;
  return sel && ItemText(tree, sel) == text;
}

void EditTheList(Session& s) {
  const std::string file = s.Dir() + "/tekuma/UrlList.ini";
  {
    std::ofstream ini(file, std::ios::binary);
    ini << "[Root:1]\r\n1=Plans:2\r\n2=Site,URL:http://site.example/\r\n3=Old,URL:http://old.example/\r\n"
        << "[Plans:2]\r\n1=Deep,URL:http://deep.example/\r\n";
    ASSERT_TRUE(ini.good());
  }
  const std::string open = MenuClicks(s, kMenu, kEditor);
  ASSERT_FALSE(open.empty()) << BarTexts(s);
  std::vector<Step> steps{
      {"the editor from the menu", [open] { return open; },
       [] { return TopEntries() == std::vector<std::string>{"Plans", "Site", "Old"}; }},
      {"ﾌｫﾙﾀﾞの作成", [] { return ClickButton(1278); }, [] { return Editing(); }},
      // A bracket would end the folder's section name in the file: refused.
      {"a name with a bracket", [] { return Keys("xdotool type --delay 60 'a]b'; sleep 0.2; xdotool key Return"); },
       [] { return WindowsTitled(kEditor) == 2; }},
      {"Return on the refusal", [] { return Keys("xdotool key Return"); },
       [] { return WindowsTitled(kEditor) == 1 && Editing(); }},
      {"the folder's name", [] { return Keys("xdotool type --delay 60 Docs; sleep 0.2; xdotool key Return"); },
       [] { return !Editing() && TopEntries() == std::vector<std::string>{"Plans", "Site", "Old", "Docs"}; }},
      {"onto Old", [] { return ClickEntry("Old"); }, [] { return SelectedIs("Old"); }},
      {"名前の変更", [] { return ClickButton(1279); }, [] { return Editing(); }},
      {"the new title", [] { return Keys("xdotool type --delay 60 New; sleep 0.2; xdotool key Return"); },
       [] { return !Editing() && TopEntries() == std::vector<std::string>{"Plans", "Site", "New", "Docs"}; }},
      {"onto Site", [] { return ClickEntry("Site"); }, [] { return SelectedIs("Site"); }},
      {"削除", [] { return ClickButton(1280); }, [] { return WindowsTitled(kEditor) == 2; }},
      {"Yes", [] { return Keys("xdotool key Return"); },
       [] { return TopEntries() == std::vector<std::string>{"Plans", "New", "Docs"}; }},
      {"OK", [] { return ClickButton(IDOK); }, [] { return WindowsTitled(kEditor) == 0; }},
  };
  // The menu, opened again, shows the list as edited.
  POINT bar{}, item{};
  bool enabled = false;
  ASSERT_TRUE(MenuItemPoints(s, kMenu, kEditor, &bar, &item, &enabled));
  EXPECT_TRUE(enabled);
  std::vector<std::string> items;
  steps.push_back(Step{"the menu again",
                       [bar] { return "xdotool mousemove --window $W " + N(bar.x) + " " + N(bar.y) + " click 1"; },
                       [&] {
                         items = Texts(InternetMenu(s));
                         return x11test::MenuWindows().size() == 1 && items.size() > 3;
                       }});
  steps.push_back(Step{"Escape", [] { return std::string("xdotool key Escape sleep 0.3 key Escape"); },
                       [] { return x11test::MenuWindows().empty(); }});
  ASSERT_TRUE(s.Run(steps));
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(items.begin() + 3, items.end()), (std::vector<std::string>{"Plans", "New", "Docs"}));
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, std::string("[Root:1]\r\n1=Plans:2\r\n2=New,URL:http://old.example/\r\n3=Docs:3\r\n"
                       "[Plans:2]\r\n1=Deep,URL:http://deep.example/\r\n"));
}

TEST(X11UrlList, APersonEditsTheAddressListAndTheMenuShowsIt) { InChild("urlledit", true, EditTheList); }

}  // namespace
