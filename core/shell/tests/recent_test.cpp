// The recent projects (list, settings, menu, reopening) and the address
// list readers (lookup, the internet-database menu).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/api/frame.h"
#include "core/commands/urllist.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/shell/menus.h"
#include "core/shell/projects.h"
#include "core/shell/recent.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/kernel/config.h"
#include "tools/fuzz/fuzz.h"

namespace {

using shelltest::ShellTest;

// Looks for the part as a substring anywhere in the whole history, so a test that wants only the
// latest call's text must call script::Reset() first.
bool Shown(const std::string& part) {
  for (const script::Shown& s : script::History())
    if (s.text.find(part) != std::string::npos) return true;
  return false;
}

// Finds the item by its command id, not its position. The buffer starts zeroed, so an id that is
// not in the menu gives an empty string instead of stale bytes.
std::string ItemText(HMENU menu, UINT id) {
  char buf[512] = "";
  GetMenuStringA(menu, id, buf, sizeof buf, MF_BYCOMMAND);
  return buf;
}

// The recent list is reached through free functions and outlives a single test. It is therefore
// emptied on both sides: after the base set-up and before the base tear-down.
class Recent : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    APP_ClearRecentFiles();
  }
  void TearDown() override {
    APP_ClearRecentFiles();
    ShellTest::TearDown();
  }
  // Joins the paths in list order, each followed by ";", so one string comparison checks count,
  // order and spelling together.
  std::string Paths() const {
    std::string out;
    for (int i = 0; i < APP_CountRecentFiles(); ++i) out += std::string(APP_GetRecentFile(i)->Path) + ";";
    return out;
  }
};

TEST_F(Recent, ReopeningTheThirdEntryMakesItFirst) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(MakeHostWithView("RecentHost"), nullptr);
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  // One saved project, copied under two more names, then closed.
  std::string a = dir_ + "/a.kmd";
  CurFile->SetFileName(Win(a).c_str());
  CurFile->SetEditFlag(1);
  ASSERT_EQ(APP_SaveProject(103), 0);
  // Error output is discarded because a companion file that the save did not write has nothing to
  // copy.
  for (const char* other : {"b", "c"})
    for (const char* ext : {".kmd", ".SET", ".PTH", ".BMP"})
      std::system(("cp '" + dir_ + "/a" + ext + "' '" + dir_ + "/" + other + ext + "' 2>/dev/null").c_str());
  ASSERT_EQ(APP_CloseProject(105), 0);
  // Drops whatever saving and closing may have listed, so the three adds below decide the whole
  // order.
  APP_ClearRecentFiles();
  // Each add goes to the front: adding a, b, c leaves c, b, a, which puts a.kmd third.
  for (const char* name : {"a", "b", "c"})
    APP_AddRecentFile(0, Win(dir_ + "/" + name + ".kmd").c_str(), name);
  ASSERT_EQ(Paths(), Win(dir_ + "/c.kmd") + ";" + Win(dir_ + "/b.kmd") + ";" + Win(dir_ + "/a.kmd") + ";");

  LONG files = FileWindowList.CountFile();
  // Id 21 stands for index 0, so 23 is index 2, here a.kmd. Reopening moves it to the front and
  // pushes the other two down: c, b, a becomes a, c, b.
  ShellControl.ExecCommand(23);  // the third entry, through the central execution
  EXPECT_EQ(FileWindowList.CountFile(), files + 1);
  ASSERT_EQ(APP_CountRecentFiles(), 3);
  // Only the reopened entry is compared without regard to case; the other two must keep the exact
  // text they were added with.
  EXPECT_TRUE(winpath::EqualNoCase(APP_GetRecentFile(0)->Path, Win(dir_ + "/a.kmd").c_str()));
  EXPECT_STREQ(APP_GetRecentFile(1)->Path, Win(dir_ + "/c.kmd").c_str());
  EXPECT_STREQ(APP_GetRecentFile(2)->Path, Win(dir_ + "/b.kmd").c_str());

  // An id past the list does nothing; a file gone is said and stays listed.
  std::string before = Paths();
  // Three entries occupy ids 21 to 23, so 25 would be index 4.
  ShellControl.ExecCommand(25);
  EXPECT_EQ(Paths(), before);
  // After the reordering b.kmd is at index 2, so id 23 now means this file.
  std::system(("rm '" + dir_ + "/b.kmd'").c_str());
  script::Reset();
  APP_OpenRecentFile(23);
  EXPECT_TRUE(Shown("\"" + Win(dir_ + "/b.kmd") + "\" は存在しません。"));
  EXPECT_EQ(Paths(), before);
}

TEST_F(Recent, SettingsSkipHalfPairsAndDropKeysPastTheCount) {
  // Must be written before Start(), which reads the list. Pair 2 has a path but no name and pair 4
  // is absent; reading goes on past both, so pairs 1, 3 and 5 become indexes 0, 1 and 2.
  Settings("[Recent]\r\nRecentPath1=C:\\one.kmd\r\nRecentPrj1=one\r\nRecentPath2=C:\\two.kmd\r\n"
           "RecentPath3=C:\\three.kmd\r\nRecentPrj3=three\r\nRecentPath5=C:\\five.kmd\r\nRecentPrj5=five\r\n");
  ASSERT_NE(Start(), nullptr);
  // The start-up read the list: the pair without its name is skipped.
  ASSERT_EQ(APP_CountRecentFiles(), 3);
  EXPECT_STREQ(APP_GetRecentFile(1)->Path, "C:\\three.kmd");
  EXPECT_STREQ(APP_GetRecentFile(2)->Name, "five");
  APP_ClearRecentFiles();
  // With an empty name the entry takes the file name from its path, here "last.kmd".
  APP_AddRecentFile(1, "C:\\x\\last.kmd", "");
  APP_SaveRecentFiles();
  EXPECT_EQ(std::string(CustmData.GetProfileString("Recent", "RecentPath1", "?")), "C:\\x\\last.kmd");
  EXPECT_EQ(std::string(CustmData.GetProfileString("Recent", "RecentPrj1", "?")), "last.kmd");
  // One entry is left, so saving must also remove the higher keys that the settings file still
  // held. The default "gone" comes back only when a key is absent or holds that very text.
  for (const char* key : {"RecentPath2", "RecentPrj3", "RecentPath5", "RecentPrj5"})
    EXPECT_EQ(std::string(CustmData.GetProfileString("Recent", key, "gone")), "gone") << key;
}

TEST(RecentMenuText, ShortLongFolderAndLongName) {
  // The third case has a stem of 46 characters: it is cut to 30, ending in "0123", then "..." and
  // the extension follow, hence four dots in a row. The fourth has a stem of exactly 30 and stays
  // whole.
  struct Case {
    const char* name;
    const char* path;
    const char* want;
  } cases[] = {
      {"short path whole", "C:\\a\\b.kmd", "&1 C:\\a\\b.kmd (n)"},
      {"60 bytes, short name: first folders, then the name", "C:\\folder01\\folder02\\folder03\\folder04\\folder05\\p.kmd",
       "&1 C:\\folder01\\folder02\\folder03\\...\\p.kmd (n)"},
      {"long name cut to 30 bytes", "C:\\d\\abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ.kmd",
       "&1 C:\\...\\abcdefghijklmnopqrstuvwxyz0123....kmd (n)"},
      {"no folder fits: the drive", "C:\\averyveryverylongfoldername\\abcdefghijklmnopqrstuvwxyz0123.kmd",
       "&1 C:\\...\\abcdefghijklmnopqrstuvwxyz0123.kmd (n)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char text[512];
    APP_RecentMenuText(0, c.path, "n", text, sizeof text);
    EXPECT_STREQ(text, c.want);
  }
}

TEST_F(Recent, MenuItemsFollowTheListWithoutDoubling) {
  ASSERT_NE(Start(), nullptr);
  HMENU menu = nullptr;
  ASSERT_EQ(CLI_GetRecentFileMenu(&menu), 1);
  APP_ClearRecentFiles();
  EXPECT_EQ(APP_BuildRecentMenu(), 0);  // nothing to show
  APP_AddRecentFile(0, "C:\\a.kmd", "A");
  APP_AddRecentFile(0, "C:\\b.kmd", "B");
  // Counted before the list is built, so the checks below measure only what the build adds.
  int before = GetMenuItemCount(menu);
  ASSERT_EQ(APP_BuildRecentMenu(), 1);
  EXPECT_EQ(GetMenuItemCount(menu), before + 2);  // two items after the menu's closing line
  EXPECT_EQ(ItemText(menu, 21), "&1 C:\\b.kmd (B)");
  EXPECT_EQ(ItemText(menu, 22), "&2 C:\\a.kmd (A)");
  // Adding a listed path again moves it to the front. The rebuild must then replace the old items:
  // the count stays at two more and id 21 changes its text.
  APP_AddRecentFile(0, "C:\\a.kmd", "A");
  ASSERT_EQ(APP_BuildRecentMenu(), 1);
  EXPECT_EQ(GetMenuItemCount(menu), before + 2);
  EXPECT_EQ(ItemText(menu, 21), "&1 C:\\a.kmd (A)");
  // One line between the menu's last command and the list: the File menu
  // once ended with a separator of its own, and the list added another.
  auto separator = [&](int at) { return (GetMenuState(menu, UINT(at), MF_BYPOSITION) & MF_SEPARATOR) != 0; };
  // Starts at 1 because each position is compared with the one before it.
  for (int i = 1; i < GetMenuItemCount(menu); ++i) EXPECT_FALSE(separator(i - 1) && separator(i)) << "at " << i;
}

// ---- The address list ----------------------------------------------------------------

class UrlList : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    kernel::MakeFolders(dir_ + "/tekuma");
    file_ = URL_UserListPath();
  }
  // file_ holds a Windows path, so it is converted before the text is written to disk.
  void Write(const std::string& text) { shelltest::WriteText(winpath::LinuxOf(file_.c_str()), text); }
  std::string file_;
};

TEST_F(UrlList, LookupTakesPrefixesSkipsUnmatchedNamesAndAnswersEmptyWithoutAList) {
  // Filled with "x" so that the empty strings checked below prove the lookup cleared both buffers.
  char name[256] = "x", address[256] = "x";
  EXPECT_EQ(APP_LookupUrl("A", name, address), 0);  // no list yet
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(address, "");
  // A section is headed by a name and number. An entry that repeats such a heading, like
  // "Makers:2", leads into that folder; an entry with ",URL:" is a link.
  Write("[Root:1]\r\n1=Makers:2\r\n2=Top,URL:http://top/\r\n"
        "[Makers:2]\r\n1=Doors,URL:http://doors/\r\n2=Windows,URL:http://windows/\r\n");
  struct Case {
    const char* path;
    int found;
    const char* name;
    const char* address;
  } cases[] = {
      {"Makers&&Windows", 1, "Windows", "http://windows/"},
      {"Makers&Windows", 1, "Windows", "http://windows/"},       // every run of "&" separates
      {"Makers&&Nothing&&Doors", 1, "Doors", "http://doors/"},    // an unmatched name is passed over
      {"Mak&&Win", 1, "Windows", "http://windows/"},             // names match the beginning
      {"Top", 1, "Top", "http://top/"},
      {"Makers", 0, "", ""},
      {"", 0, "", ""},
  };
  // The buffers are not reset between cases, so "Makers", a folder and not a link, must clear what
  // "Top" left in them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(APP_LookupUrl(c.path, name, address), c.found);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(address, c.address);
  }
}

TEST_F(UrlList, MenuOfFoldersThatNameThemselvesEnds) {
  // Root names itself, A and B name each other.
  Write("[Root:1]\r\n1=Root:1\r\n2=A:2\r\n3=L,URL:http://l/\r\n[A:2]\r\n1=B:3\r\n2=AL,URL:http://al/\r\n"
        "[B:3]\r\n1=A:2\r\n2=Root:1\r\n");
  HMENU menu = CreatePopupMenu();
  // Ids are given depth first: Root's first entry adds none, A opens B, whose two entries are both
  // open above, then AL gets 1801 and L gets 1802. That makes two links.
  EXPECT_EQ(APP_FillUrlMenu(menu, file_.c_str(), "Root:1"), 2);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  HMENU self = GetSubMenu(menu, 0);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetMenuItemCount(self), 0);  // the folder open above stays empty
  HMENU a = GetSubMenu(menu, 1), b = a ? GetSubMenu(a, 0) : nullptr;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ItemText(a, 1801), "AL");
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(b, 0)), 0);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(b, 1)), 0);
  EXPECT_EQ(ItemText(menu, 1802), "L");
  // Destroys the submenus as well, so self, a and b are not valid after this.
  DestroyMenu(menu);

  // A chain deeper than the limit stops at it.
  std::string chain = "[Root:1]\r\n1=F:1\r\n";
  // Each folder names the next one first and then holds one link. Root uses up one level without a
  // link of its own, so the links counted equal the remaining levels.
  for (int i = 1; i <= 40; ++i)
    chain += "[F:" + std::to_string(i) + "]\r\n1=F:" + std::to_string(i + 1) + "\r\n2=x,URL:http://x/\r\n";
  Write(chain);
  menu = CreatePopupMenu();
  EXPECT_EQ(APP_FillUrlMenu(menu, file_.c_str(), "Root:1"), kUrlMenuDepth - 1);
  DestroyMenu(menu);
}

// The range has room for 200 links. Sub comes first in Root and takes 1801 to 1950 for s1 to s150;
// Root's own links start at r2 with 1951, so r51 gets 2000 and r52 to r120 get no item.
TEST_F(UrlList, LinkIdsStayWithin1801To2000) {
  std::string text = "[Root:1]\r\n1=Sub:2\r\n";
  std::string sub = "[Sub:2]\r\n";
  for (int i = 1; i <= 150; ++i) sub += std::to_string(i) + "=s" + std::to_string(i) + ",URL:http://s/\r\n";
  for (int i = 2; i <= 120; ++i) text += std::to_string(i) + "=r" + std::to_string(i) + ",URL:http://r/\r\n";
  Write(text + sub);
  HMENU menu = CreatePopupMenu();
  EXPECT_EQ(APP_FillUrlMenu(menu, file_.c_str(), "Root:1"), 200);
  EXPECT_EQ(ItemText(GetSubMenu(menu, 0), 1801), "s1");
  EXPECT_EQ(ItemText(menu, 2000), "r51");
  // GetMenuState answers -1 for an id that no item has.
  for (UINT id = 2001; id <= 2012; ++id) EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND), UINT(-1)) << id;
  DestroyMenu(menu);
}

TEST_F(UrlList, InternetMenuIsRefilledWhenItOpens) {
  Write("[Root:1]\r\n1=One,URL:http://one/\r\n");
  ASSERT_NE(Start(), nullptr);
  HMENU bar = CreateMenu(), popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 612, "URLﾘｽﾄに追加(&A)");
  AppendMenuA(popup, MF_STRING, 613, "URLﾘｽﾄの編集(&I)");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  // Attached this way the popup belongs to the bar, so destroying the bar at the end destroys
  // both.
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "ｲﾝﾀｰﾈｯﾄDB(&U)");
  HMENU old = GetMenu(Frame()->m_hWnd);
  SetMenu(Frame()->m_hWnd, bar);
  // The second round shows that an opening replaces the links of the one before: two commands, the
  // separator and "One" make four items, where appending again would make five.
  for (int round = 0; round < 2; ++round) {
    Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(ItemText(popup, 1801), "One");
  }
  // SetMenu does not destroy the menu it replaces. The frame gets its own menu back first, so that
  // the bar is no longer in use when it is destroyed.
  SetMenu(Frame()->m_hWnd, old);
  DestroyMenu(bar);
}

TEST(UrlListFill, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/urlmenu";
  // The check answers with a text, empty on success, so comparing it with "" prints the failure
  // itself.
  EXPECT_EQ(fuzz::CheckCorpus(dir, urlmenu_fuzz::FuzzOne, 400, 3), "");
}

}  // namespace
