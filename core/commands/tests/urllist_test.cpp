// The address list and the web addresses of objects: the lookup of a menu
// path, adding a link, and what may be handed to the opener.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/commands/editdispatch.h"
#include "core/commands/tests/viewfixture.h"
#include "core/commands/urllist.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/menu.h"
#include "platform/user/shellexec.h"
#include "tools/fuzz/fuzz.h"

namespace {

using cmdtest::ViewTest;

// The object calls take a plain char pointer, so the cast lets literals through. Nothing may write
// to the result, as it still points at the literal.
char* S(const char* s) { return const_cast<char*>(s); }

// Starts a test with the same small address list on disk and with an opener that records what it
// is asked to open. The list has a link A beside a longer AB, folders two deep, and one link with
// a script address.
class Urls : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // The test writes the list under its Linux path, while Value and the code under test name the
    // same file by its Windows path.
    list_ = winpath::LinuxOf(URL_UserListPath().c_str());
    shelltest::WriteText(list_,
                         "[Root:1]\r\n1=Folder:2\r\n2=A,URL:http://a.example/\r\n3=AB,URL:http://ab.example/\r\n"
                         "4=悪い,URL:javascript:alert(1)\r\n"
                         "[Folder:2]\r\n1=Deep:3\r\n[Deep:3]\r\n1=Link,URL:https://deep.example/x?a=1&b=2\r\n");
    // ShellExecute reports success by a value above 32, so the hook's 42 reads as a successful
    // start. The file argument is kept in opened_ in call order.
    script::OnShellExecute([this](const std::string& file, const std::string&) {
      opened_.push_back(file);
      return 42;
    });
  }
  void TearDown() override {
    // The hook holds this fixture's address, so it is taken away before the fixture is torn down.
    script::ClearShellExecute();
    ViewTest::TearDown();
  }
  // A missing section or key gives an empty string, so a comparison with the expected text also
  // proves that the entry exists. Values are cut at 255 characters.
  std::string Value(const char* section, const char* key) {
    char buf[256] = "";
    GetPrivateProfileStringA(section, key, "", buf, sizeof buf, URL_UserListPath().c_str());
    return buf;
  }
  std::string list_;
  std::vector<std::string> opened_;
};

// The parts of a path are split at && and followed from the top section. Folder&&Deep&&Link goes
// from [Root:1] by 1=Folder:2 to [Folder:2], by 1=Deep:3 to [Deep:3], and finds the link there.
TEST_F(Urls, AMenuPathFindsItsLinkByWholeTitles) {
  struct Case {
    const char* name;
    const char* path;
    const char* address;  // "" for none
  } cases[] = {
      {"top link", "A", "http://a.example/"},
      {"a longer title is another link", "AB", "http://ab.example/"},
      {"two folders deep", "Folder&&Deep&&Link", "https://deep.example/x?a=1&b=2"},
      {"the beginning of a title is not the title", "Fol&&Deep&&Link", ""},
      {"a component that matches nothing ends the lookup", "Nowhere&&A", ""},
      {"a folder is not a link", "Folder&&Deep", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh strings for each case make the address check meaningful for a failed lookup too: it
    // must not put anything into them.
    std::string title, address;
    EXPECT_EQ(URL_FindLink(c.path, &title, &address), c.address[0] ? 1 : 0);
    EXPECT_EQ(address, c.address);
  }
}

TEST_F(Urls, OnlyWebAndDocumentAddressesMayBeOpened) {
  std::string program = dir_ + "/prog";
  shelltest::WriteText(program, "#!/bin/sh\n");
  // The execute permission is what sets this file apart from plan.txt, which is written without it
  // and has to stay openable.
  chmod(program.c_str(), 0755);
  std::string document = dir_ + "/plan.txt";
  shelltest::WriteText(document, "x");
  struct Case {
    const char* name;
    std::string address;
    bool openable;
  } cases[] = {
      {"http", "http://example.com/a", true},
      {"https in capitals", "HTTPS://example.com/", true},
      {"a local document", "file://" + document, true},
      {"scheme only", "http://", false},
      {"javascript", "javascript:alert(1)", false},
      {"a program path", "/usr/bin/xterm", false},
      {"a Windows path", "C:\\Windows\\calc.exe", false},
      {"mailto", "mailto:a@example.com", false},
      {"a line break", "http://example.com/\n--help", false},
      {"a tab", "http://example.com/\tx", false},
      {"DEL", "http://example.com/\x7f", false},
      {"a local program", "file://" + program, false},
      {"a local program, escaped", "file://localhost" + program.substr(0, program.size() - 1) + "%67", false},
      {"a desktop entry", "file:///usr/share/applications/x.DESKTOP", false},
      {"a relative file address", "file://plan.txt", false},
      {"a broken escape", "file:///tmp/%zz", false},
  };
  // Checks the test and the opening together, so that an address refused by URL_IsOpenable cannot
  // still reach the opener through URL_OpenAddress. The escaped case spells the final g of prog as
  // %67, so it names the same program once decoded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(URL_IsOpenable(c.address.c_str()), c.openable);
    // The count below is per address, so the record of the earlier cases has to go first.
    opened_.clear();
    EXPECT_EQ(URL_OpenAddress(c.address.c_str()), c.openable ? 1 : 0);
    EXPECT_EQ(opened_.size(), c.openable ? 1u : 0u);
  }
}

TEST_F(Urls, InternetMenuItemsOpenTheirLinks) {
  // The frame may come without a menu bar, and the items can be found only in a menu that hangs on
  // the frame.
  HMENU bar = GetMenu(Frame()->m_hWnd);
  if (!bar) {
    bar = CreateMenu();
    SetMenu(Frame()->m_hWnd, bar);
  }
  HMENU internet = CreatePopupMenu(), folder = CreatePopupMenu(), deep = CreatePopupMenu();
  AppendMenuA(internet, MF_STRING, 612, "URLﾘｽﾄに追加(&A)");
  AppendMenuA(internet, MF_POPUP, reinterpret_cast<UINT_PTR>(folder), "Folder");
  AppendMenuA(folder, MF_POPUP, reinterpret_cast<UINT_PTR>(deep), "Deep");
  // The titles on the way down give the path Folder&&Deep&&Link, which has to match the list
  // written in SetUp.
  AppendMenuA(deep, MF_STRING, 1801, "Link");
  AppendMenuA(internet, MF_STRING, 1802, "A");
  AppendMenuA(internet, MF_STRING, 1803, "悪い");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(internet), "ｲﾝﾀｰﾈｯﾄDB(&U)");
  HMENU other = CreatePopupMenu();
  // The same title as a real link, but under another top menu, so matching by title alone would
  // wrongly open it.
  AppendMenuA(other, MF_STRING, 1804, "A");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(other), "別(&X)");

  // The dispatch answers 1 for all five ids, whether or not an address is opened.
  for (int id : {1801, 1802, 1803, 1804, 1999}) EXPECT_EQ(EDT_DispatchEditCommand(id), 1) << id;
  // The unsafe link, the item outside the internet menu and the missing one open nothing.
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://deep.example/x?a=1&b=2", "http://a.example/"}));
  // Opening a link is done at once and must not leave a drawing command current.
  EXPECT_EQ(CommandState.Command, nullptr);
}

TEST_F(Urls, AnAddedLinkTakesTheKeyAfterTheLargest) {
  // The keys 1, 2 and 5 have a gap. The new link must get 6, neither the free 3 nor the entry
  // count plus one.
  shelltest::WriteText(list_, "[Root:1]\r\n1=x:2\r\n2=a,URL:http://a/\r\n5=b,URL:http://b/\r\n");
  ASSERT_EQ(URL_AddLink("新", "http://new.example/"), 1);
  EXPECT_EQ(Value("Root:1", "6"), "新,URL:http://new.example/");
  EXPECT_EQ(Value("Root:1", "5"), "b,URL:http://b/");
  // A top folder whose key list is long: the new key is still a new one.
  std::string text = "[Root:1]\r\n";
  // The 400 key names take 1092 digits and 400 terminators, 1492 bytes in all, so a reader with a
  // short buffer would miss the last keys and reuse one.
  for (int i = 1; i <= 400; ++i) text += std::to_string(i) + "=t" + std::to_string(i) + ",URL:http://x/\r\n";
  shelltest::WriteText(list_, text);
  ASSERT_EQ(URL_AddLink("last", "http://last/"), 1);
  EXPECT_EQ(Value("Root:1", "401"), "last,URL:http://last/");
  EXPECT_EQ(Value("Root:1", "300"), "t300,URL:http://x/");
  // Without a list the file is made with the top folder and key 1.
  std::remove(list_.c_str());
  ASSERT_EQ(URL_AddLink("one", "http://one/"), 1);
  EXPECT_EQ(Value("Root:1", "1"), "one,URL:http://one/");
  // A title with line breaks stays on its line; one with the link mark, or
  // an address with a line break, is refused; the list keeps its shape.
  ASSERT_EQ(URL_AddLink("a\r\n[Evil:9]\r\n1=x", "http://two/"), 1);
  // The two line break characters become two spaces, so the text that looked like a section header
  // stays inside the title.
  EXPECT_EQ(Value("Root:1", "2"), "a  [Evil:9]  1=x,URL:http://two/");
  EXPECT_EQ(URL_AddLink("a,URL:http://other/", "http://three/"), 0);
  EXPECT_EQ(URL_AddLink("b", "http://four/\r\n[Evil:9]"), 0);
  // Compares the whole file, which shows that the two refused calls wrote nothing at all.
  EXPECT_EQ(shelltest::ReadText(list_),
            "[Root:1]\r\n1=one,URL:http://one/\r\n2=a  [Evil:9]  1=x,URL:http://two/\r\n");
}

// In the first case the nameless entry must not end the reading of keys, so the links take 3 and
// 4. In the second the largest key has no successor and the lowest free keys are used: 1, then 3
// because 2 is taken.
TEST_F(Urls, EveryKeyCountsAndAnAddedLinkNeverReplacesOne) {
  struct Case {
    const char* name;
    const char* list;
    const char* lookup;    // a link the list holds
    const char* address;   // its address
    const char* added[2];  // the keys two added links take
  } cases[] = {
      {"an empty key is one more entry", "[Root:1]\r\n1=A,URL:http://a.example/\r\n=junk\r\n2=B,URL:http://b.example/\r\n",
       "B", "http://b.example/", {"3", "4"}},
      {"the largest key there can be",
       "[Root:1]\r\n9223372036854775807=B,URL:http://b.example/\r\n2=C,URL:http://c.example/\r\n", "B",
       "http://b.example/", {"1", "3"}},
      {"a number past the largest", "[Root:1]\r\n99999999999999999999=B,URL:http://b.example/\r\n", "B",
       "http://b.example/", {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shelltest::WriteText(list_, c.list);
    std::string title, address;
    EXPECT_EQ(URL_FindLink(c.lookup, &title, &address), 1);
    EXPECT_EQ(address, c.address);
    ASSERT_EQ(URL_AddLink("new1", "http://1/"), 1);
    // The second link shows that the first one was counted when the next key was chosen.
    ASSERT_EQ(URL_AddLink("new2", "http://2/"), 1);
    EXPECT_EQ(Value("Root:1", c.added[0]), "new1,URL:http://1/");
    EXPECT_EQ(Value("Root:1", c.added[1]), "new2,URL:http://2/");
    // The old link is looked up again because a badly chosen key would have overwritten it.
    EXPECT_EQ(URL_FindLink(c.lookup, &title, &address), 1);
    EXPECT_EQ(address, c.address);
  }
}

// The titles A and B each stand for both a link and a folder, in opposite orders. A part before
// the last must pick the folder and the last part the link, whichever comes first in the section.
TEST_F(Urls, OnlyThePathsLastComponentIsALink) {
  shelltest::WriteText(list_,
                       "[Root:1]\r\n1=A,URL:http://first.example/\r\n2=A:2\r\n3=B:3\r\n4=B,URL:http://b.example/\r\n"
                       "[A:2]\r\n1=Deep,URL:http://deep.example/\r\n[B:3]\r\n1=x,URL:http://x/\r\n");
  struct Case {
    const char* path;
    const char* address;
  } cases[] = {
      {"A&&Deep", "http://deep.example/"},  // not the link A met on the way
      {"A", "http://first.example/"},
      {"B", "http://b.example/"},  // not the folder B before it
      {"A&&Nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string title, address;
    EXPECT_EQ(URL_FindLink(c.path, &title, &address), c.address[0] ? 1 : 0);
    EXPECT_EQ(address, c.address);
  }
}

TEST_F(Urls, AProgramWithAJapaneseNameIsNeverOpened) {
  // The list and drawings hold Shift-JIS; the file's Linux name is UTF-8.
  std::string program = dir_ + "/" + enc::Cp932ToUtf8("設計ツール");
  shelltest::WriteText(program, "#!/bin/sh\n");
  chmod(program.c_str(), 0755);
  shelltest::WriteText(dir_ + "/" + enc::Cp932ToUtf8("平面図.txt"), "x");
  // The address carries the Shift-JIS bytes while the file was created under the UTF-8 name, so
  // its permissions can be seen only after the name is converted.
  EXPECT_FALSE(URL_IsOpenable(("file://" + dir_ + "/設計ツール").c_str()));
  opened_.clear();
  EXPECT_EQ(URL_OpenAddress(("file://" + dir_ + "/設計ツール").c_str()), 0);
  EXPECT_TRUE(opened_.empty());
  // A document with a Japanese name still opens, so the refusal above is not simply one of names
  // outside ASCII.
  EXPECT_TRUE(URL_IsOpenable(("file://" + dir_ + "/平面図.txt").c_str()));
}

TEST_F(Urls, TheSelectedObjectsAddressOpensAndGoesToTheList) {
  short type = CLI_SetObjectType(S("部品"), S("PT:"));
  short url = CLI_SetSystemAttType(type, S("TKMD:URL"));
  short title = CLI_SetSystemAttType(type, S("TKMD:URLﾀｲﾄﾙ"));
  LONG object = CLI_InsertObject(type);
  ASSERT_GE(object, 1);
  // The attribute calls take no object, so they write to the one made current here. The URL
  // commands below go by the selection instead, hence the separate CLI_SelectObject.
  CLI_SetCurObject(object);
  ASSERT_EQ(CLI_SetSystemAttribute(url, S("https://maker.example/p"), 0, 0, 0), 0);
  ASSERT_EQ(CLI_SetSystemAttribute(title, S("メーカー"), 0, 0, 0), 0);
  CLI_SelectObject(object);
  EXPECT_EQ(EDT_SelectedObjectHasUrl(), 1);
  EXPECT_EQ(EDT_OpenObjectUrl(), 1);
  EXPECT_EQ(opened_, std::vector<std::string>{"https://maker.example/p"});
  EXPECT_EQ(EDT_AddObjectUrl(), 1);
  // The list from SetUp ends at key 4, so the object's link takes 5, with the title attribute as
  // its title.
  EXPECT_EQ(Value("Root:1", "5"), "メーカー,URL:https://maker.example/p");
  // An address that may not be opened is refused here too.
  ASSERT_EQ(CLI_SetSystemAttribute(url, S("file:///bin/sh"), 0, 0, 0), 0);
  opened_.clear();
  // The command still answers 1 when the address is refused. Only the empty record shows that
  // nothing was opened.
  EXPECT_EQ(EDT_OpenObjectUrl(), 1);
  EXPECT_TRUE(opened_.empty());
}

// Runs the list reader over the stored corpus and mutations of it. The check returns a text, and
// the test passes when that text is empty.
TEST(UrlListReader, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/commands/tests/corpus/urllist";
  EXPECT_EQ(fuzz::CheckCorpus(dir, urllist_fuzz::FuzzOne, 300, 3), "");
}

}  // namespace
