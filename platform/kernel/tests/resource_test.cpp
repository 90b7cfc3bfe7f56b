/*
 * Checks how dialogs, menus, accelerators, strings, images and raw data are found in loaded
 * modules and turned into structures. The fixture loads a core library and a test plug-in once,
 * and its tests look things up in those two handles. Two tests stand apart from the fixture: one
 * feeds damaged bytes straight to the parsers, the other runs the resource compiler on faulty
 * texts. A last test damages the plug-in's own resources at random and hands them to the same
 * parsers.
 */
#include "platform/kernel/resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/module.h"

namespace {

const DWORD kChildVisible = 0x40000000u | 0x10000000u;
// kCaption contains the bit of kBorder (0x00C00000 has 0x00800000 in it), so masking with kBorder
// also hits a captioned window. The tests compare whole styles instead.
const DWORD kPopup = 0x80000000u, kCaption = 0x00C00000u, kBorder = 0x00800000u, kSysMenu = 0x00080000u;
// kSetFont is expected in the dialogs that name a font and is missing from the one that does not.
const DWORD kSetFont = 0x40u, kModalFrame = 0x80u, kTabStop = 0x00010000u;

// The core and the test plug-in, loaded once for all tests, as the
// application loads them.
class Resources : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. Nothing is checked here; the first tests assert
  // that the handles are not null.
  static void SetUpTestSuite() {
    core_ = LoadLibraryA(winpath::ToWindows(std::string(TEKUMA_BINARY_DIR) + "/lib/libtekcore.so").c_str());
    plugin_ = LoadLibraryA(winpath::ToWindows(std::string(TEKUMA_BINARY_DIR) + "/testplugins/TestPlug.dll").c_str());
  }
  static void TearDownTestSuite() {
    // Released in the reverse order of loading, one call for each load above.
    FreeLibrary(plugin_);
    FreeLibrary(core_);
  }
  // The application's search: the core first, then the plug-ins in load order.
  static HMODULE Holder(LPCSTR kind, LPCSTR name) {
    // The order of this list is the search order: with a name present in both modules, the core
    // wins.
    for (HMODULE m : {core_, plugin_})
      if (FindResourceA(m, name, kind)) return m;
    return nullptr;
  }
  static HMODULE core_, plugin_;
};
HMODULE Resources::core_ = nullptr;
HMODULE Resources::plugin_ = nullptr;

TEST_F(Resources, CoreHoldsTheProgressDialog) {
  ASSERT_NE(core_, nullptr);
  res::DialogTemplate d;
  ASSERT_TRUE(res::FindDialog(core_, "PROGBAR_DLG", d));
  // The whole style is compared, so an extra bit fails as surely as a missing one.
  EXPECT_EQ(d.style, kPopup | kCaption | kSetFont);
  EXPECT_EQ(d.style & kSysMenu, 0u);
  EXPECT_EQ(d.cx, 267);
  EXPECT_EQ(d.cy, 24);
  EXPECT_EQ(d.fontName, "ＭＳ ゴシック");
  EXPECT_EQ(d.pointSize, 8);
  ASSERT_EQ(d.controls.size(), 2u);
  const res::DialogControl& bar = d.controls[0];
  EXPECT_EQ(bar.id, 110);
  EXPECT_EQ(bar.className, "msctls_progress32");
  EXPECT_EQ(bar.style, kChildVisible | kBorder);
  // Position and size are compared as one list, so a failure prints all four numbers together.
  EXPECT_EQ((std::vector<int>{bar.x, bar.y, bar.cx, bar.cy}), (std::vector<int>{0, 0, 267, 15}));
  const res::DialogControl& text = d.controls[1];
  EXPECT_EQ(text.id, 111);
  EXPECT_EQ(text.className, "static");
  EXPECT_EQ((std::vector<int>{text.x, text.y, text.cx, text.cy}), (std::vector<int>{72, 17, 194, 8}));
}

TEST_F(Resources, SearchPrefersTheCoreThenThePlugIn) {
  ASSERT_NE(plugin_, nullptr);
  // Both modules hold a dialog of this name, so the result shows the search order and not just
  // that the name exists.
  EXPECT_EQ(Holder(RT_DIALOG, "PROGBAR_DLG"), core_);
  EXPECT_EQ(Holder(RT_DIALOG, "PLUGIN_DLG"), plugin_);
  EXPECT_EQ(Holder(RT_MENU, "PLUGIN_DLG"), nullptr);  // the kind counts
  EXPECT_EQ(Holder(RT_DIALOG, "NO_SUCH_DLG"), nullptr);
  // The plug-in's own copy stays its own.
  res::DialogTemplate mine;
  // Asking one module directly passes over the search order. The width of 100 against 267 in the
  // core shows which copy was read.
  ASSERT_TRUE(res::FindDialog(plugin_, "PROGBAR_DLG", mine));
  EXPECT_EQ(mine.cx, 100);
  EXPECT_EQ(mine.caption, "plug-in copy");
  EXPECT_EQ(mine.style, kPopup | kCaption | kSysMenu | kModalFrame);  // the default, no font
}

// A name or kind can be a text or a small number carried in the pointer itself. "#300" is another
// spelling of the number 300, while "300" stays a text and "#30x" is no number. Strings are stored
// in blocks of 16 under id / 16 + 1, so string 17 lies in block 2.
TEST_F(Resources, NamesAndKindsAsWin32HasThem) {
  struct Case {
    LPCSTR name;
    LPCSTR kind;
    bool found;
  } cases[] = {
      {"PLUGIN_DLG", RT_DIALOG, true},
      {"plugin_dlg", RT_DIALOG, true},  // names compare without regard to case
      {MAKEINTRESOURCEA(300), RT_DIALOG, true},
      {"#300", RT_DIALOG, true},
      {"300", RT_DIALOG, false},  // a text, not an id
      {"#30x", RT_DIALOG, false},
      {MAKEINTRESOURCEA(301), RT_DIALOG, false},
      {MAKEINTRESOURCEA(7), "MYKIND", true},
      {"#7", "mykind", true},
      {"BLOB", RT_RCDATA, true},
      {"BLOB", "#10", true},
      {"TINY_BMP", RT_BITMAP, true},
      {"TINY_ICON", RT_GROUP_ICON, true},
      {MAKEINTRESOURCEA(1), RT_ICON, true},
      {MAKEINTRESOURCEA(5), RT_GROUP_CURSOR, true},
      {MAKEINTRESOURCEA(2), RT_STRING, true},  // ids 16..31
  };
  // A numeric name is printed as a number, since streaming it as text would read memory at address
  // 300 or the like.
  for (const Case& c : cases)
    EXPECT_EQ(FindResourceA(plugin_, c.name, c.kind) != nullptr, c.found)
        << (IS_INTRESOURCE(c.name) ? std::to_string(reinterpret_cast<uintptr_t>(c.name)) : std::string(c.name));
}

TEST_F(Resources, PlugInDialogTemplate) {
  res::DialogTemplate d;
  ASSERT_TRUE(res::FindDialog(plugin_, "PLUGIN_DLG", d));
  EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{10, 20, 200, 120}));
  EXPECT_EQ(d.style, kPopup | kCaption | kSysMenu | kModalFrame | kSetFont);
  EXPECT_EQ(d.exStyle, 0x80u);
  EXPECT_EQ(d.caption, "設定 \"テスト\"");
  EXPECT_EQ(d.fontName, "ＭＳ Ｐゴシック");
  EXPECT_EQ(d.pointSize, 9);
  EXPECT_EQ(d.menu, "PLUGIN_MENU");
  // An ASSERT, as the lines below index the list and must not run when it is shorter.
  ASSERT_EQ(d.controls.size(), 4u);
  EXPECT_EQ(d.controls[0].id, 1001);  // a defined name
  EXPECT_EQ(d.controls[0].className, "edit");
  EXPECT_EQ(d.controls[0].style, kChildVisible | 0x80u | kTabStop);
  EXPECT_EQ(d.controls[0].exStyle, 0x200u);
  // This is kChildVisible without 0x10000000, the one control of the four that is not visible from
  // the start.
  EXPECT_EQ(d.controls[1].style, 0x40000000u | 0x1u | kTabStop);  // NOT WS_VISIBLE
  EXPECT_EQ(d.controls[1].text, "OK");
  EXPECT_EQ(d.controls[2].id, 0xFFFF);
  EXPECT_EQ(d.controls[2].text, "表示");
  EXPECT_EQ(d.controls[3].style, kChildVisible | kBorder | 0x1u);
}

// Menus nest: a pop-up holds its own list of items, and here one of those is a pop-up again. The
// sizes are asserted before the lists are indexed at each level.
TEST_F(Resources, MenuTree) {
  res::Menu m;
  ASSERT_TRUE(res::FindMenu(plugin_, "PLUGIN_MENU", m));
  ASSERT_EQ(m.items.size(), 2u);
  const res::MenuItem& file = m.items[0];
  EXPECT_TRUE(file.IsPopup());
  EXPECT_EQ(file.text, "ファイル(&F)");
  ASSERT_EQ(file.items.size(), 4u);
  // The text is kept whole. The & mark and the shortcut after the tab are left in for whoever
  // shows the menu.
  EXPECT_EQ(file.items[0].text, "開く(&O)...\tCtrl+O");
  EXPECT_EQ(file.items[0].id, 101);
  EXPECT_EQ(file.items[0].flags, 0u);
  EXPECT_EQ(file.items[1].flags, MF_GRAYED);
  EXPECT_TRUE(file.items[2].IsSeparator());
  ASSERT_TRUE(file.items[3].IsPopup());
  ASSERT_EQ(file.items[3].items.size(), 1u);
  EXPECT_EQ(file.items[3].items[0].text, "表.kmd");
  EXPECT_EQ(file.items[3].items[0].flags, MF_CHECKED);
  EXPECT_EQ(m.items[1].id, 200);
  EXPECT_EQ(m.items[1].flags, MF_HELP);
}

TEST_F(Resources, AcceleratorTable) {
  std::vector<res::Accel> a;
  ASSERT_TRUE(res::FindAccelerators(plugin_, "PLUGIN_ACCEL", a));
  ASSERT_EQ(a.size(), 4u);
  // A caret key is stored as its control character: O is the 15th letter, so ^O becomes 15. It is
  // a character and not a virtual key, which is why the flags are 0.
  EXPECT_EQ((std::vector<int>{a[0].fVirt, a[0].key, a[0].cmd}), (std::vector<int>{0, 15, 101}));  // ^O
  EXPECT_EQ((std::vector<int>{a[1].fVirt, a[1].key, a[1].cmd}),
            (std::vector<int>{FVIRTKEY | FCONTROL | FSHIFT, 'S', 102}));
  EXPECT_EQ((std::vector<int>{a[2].fVirt, a[2].key, a[2].cmd}), (std::vector<int>{FVIRTKEY, 0x70, 200}));
  EXPECT_EQ((std::vector<int>{a[3].fVirt, a[3].key, a[3].cmd}),
            (std::vector<int>{FVIRTKEY | FALT | FNOINVERT, 0x2E, 103}));
}

// Results count bytes without the NUL, and these characters take two bytes each, so five of them
// give 10. With room for 4, one is kept for the NUL; the 3 left hold one whole character, and half
// of the next is not copied. The result is therefore 2.
TEST_F(Resources, StringTable) {
  struct Case {
    UINT id;
    int max;
    const char* text;
    int result;
  } cases[] = {
      {1, 64, "最初", 4}, {17, 64, "ソフト表示", 10},
      {17, 4, "ソ", 2},  // cut on a character boundary, room for the NUL
      {17, 5, "ソフ", 4}, {17, 1, "", 0},
      {18, 64, "", 0},  // an empty string counts as none
      {2, 64, "", 0},     {40, 64, "", 0},
  };
  for (const Case& c : cases) {
    char buf[64];
    // Filled with x so that a missing NUL, or an untouched buffer where an empty string is due,
    // fails the text check.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadStringA(plugin_, c.id, buf, c.max), c.result) << c.id << "/" << c.max;
    EXPECT_STREQ(buf, c.text) << c.id << "/" << c.max;
  }
  char buf[8] = "keep";
  // With no room even for a NUL the buffer must stay as it was.
  EXPECT_EQ(LoadStringA(plugin_, 1, buf, 0), 0);
  EXPECT_STREQ(buf, "keep");
}

TEST_F(Resources, BitmapsIconsCursorsAndData) {
  const BYTE* bits;
  DWORD size;
  ASSERT_TRUE(res::FindBitmapBits(plugin_, "TINY_BMP", bits, size));
  EXPECT_EQ(size, 40u + 16u);  // the file less its 14-byte header
  // The first byte of the info header is the low byte of its own size, 40. Seeing it here proves
  // that the data starts at that header.
  EXPECT_EQ(bits[0], 40);

  std::vector<res::IconImage> icon;
  ASSERT_TRUE(res::FindIconImages(plugin_, "TINY_ICON", false, icon));
  ASSERT_EQ(icon.size(), 2u);
  EXPECT_EQ((std::vector<int>{icon[0].width, icon[0].height, icon[0].bitCount}), (std::vector<int>{16, 16, 32}));
  EXPECT_EQ((std::vector<int>{icon[1].width, icon[1].height}), (std::vector<int>{32, 32}));
  // The header, 32 x 32 pixels of 4 bytes, and a mask of one bit per pixel: 32 pixels make 4 bytes
  // a row, times 32 rows. Together that is 40 + 4096 + 128 = 4264.
  EXPECT_EQ(icon[1].size, 40u + 32 * 32 * 4 + 4 * 32);
  EXPECT_EQ(icon[1].data[0], 40);

  std::vector<res::IconImage> cursor;
  ASSERT_TRUE(res::FindIconImages(plugin_, MAKEINTRESOURCEA(5), true, cursor));
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_EQ((std::vector<int>{cursor[0].width, cursor[0].height, cursor[0].hotX, cursor[0].hotY}),
            (std::vector<int>{16, 16, 3, 5}));
  // The hot spot is reported in its own fields, and the data begins at the header just as it does
  // for an icon.
  EXPECT_EQ(cursor[0].data[0], 40);
  // The flag picks the kind to look for, so an icon's name is not found among the cursors.
  EXPECT_FALSE(res::FindIconImages(plugin_, "TINY_ICON", true, cursor));

  HRSRC r = FindResourceA(plugin_, "BLOB", RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(plugin_, r), 9u);
  const char* blob = static_cast<const char*>(LockResource(LoadResource(plugin_, r)));
  ASSERT_NE(blob, nullptr);
  // Both strings need their length spelled out, because the data begins with a NUL and would
  // otherwise compare as empty.
  EXPECT_EQ(std::string(blob, 9), std::string("\0\1\2tekuma", 9));
  // A resource handle is only good with its own module.
  EXPECT_EQ(LoadResource(core_, r), nullptr);
  EXPECT_EQ(SizeofResource(core_, r), 0u);
  int junk = 0;
  // A pointer that did not come from FindResourceA has to be refused, not followed.
  EXPECT_EQ(LoadResource(plugin_, reinterpret_cast<HRSRC>(&junk)), nullptr);
}

TEST_F(Resources, SecondLoadSharesTheResources) {
  HMODULE extra =
      LoadLibraryA(winpath::ToWindows(std::string(TEKUMA_BINARY_DIR) + "/testplugins/TestPlug.dll").c_str());
  ASSERT_EQ(extra, plugin_);
  // Loading again returned the same handle and added one reference. This call gives back only that
  // one, so the fixture's own load keeps the module and its resources alive.
  EXPECT_TRUE(FreeLibrary(extra));  // still loaded once
  EXPECT_NE(FindResourceA(plugin_, "PLUGIN_DLG", RT_DIALOG), nullptr);
}

TEST(ResourceParse, DamagedBytesAreRefused) {
  res::DialogTemplate d;
  std::vector<res::Accel> a;
  res::Menu m;
  // Every cut of a good template fails cleanly.
  HMODULE core = LoadLibraryA(winpath::ToWindows(std::string(TEKUMA_BINARY_DIR) + "/lib/libtekcore.so").c_str());
  ASSERT_NE(core, nullptr);
  HRSRC r = FindResourceA(core, "PROGBAR_DLG", RT_DIALOG);
  ASSERT_NE(r, nullptr);
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(core, r)));
  DWORD size = SizeofResource(core, r);
  // Tries each length from 0 up to one byte short of the whole. The real bytes are passed with a
  // smaller size, so the parser has to go by the size it is given. The module is freed only
  // afterwards, as bytes points into it.
  for (DWORD n = 0; n < size; ++n) EXPECT_FALSE(res::ParseDialog(bytes, n, d)) << n;
  EXPECT_TRUE(res::ParseDialog(bytes, size, d));
  FreeLibrary(core);

  // A text length past the end.
  const BYTE longText[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 'a'};
  // The length field claims 65535 characters where a single byte is left.
  EXPECT_FALSE(res::ParseDialog(longText, sizeof longText, d));
  // Pop-ups nested without end.
  std::vector<BYTE> deep;
  // Each turn adds 8 bytes that open one more level and close none, so 1000 levels make 8000
  // bytes. The parser has to give up in good order instead of running out of stack.
  for (int i = 0; i < 1000; ++i) deep.insert(deep.end(), {1, 0, 0x10, 0, 0, 0, 0, 0});
  EXPECT_FALSE(res::ParseMenu(deep.data(), deep.size(), m));
  // Seven bytes, one short of the 8 that an accelerator entry takes.
  const BYTE odd[] = {0x80, 0, 1, 0, 2, 0, 0};
  EXPECT_FALSE(res::ParseAccelerators(odd, sizeof odd, a));
  EXPECT_FALSE(res::ParseDialog(nullptr, 10, d));
}

// The resource compiler refuses bad texts with the line of the fault.
TEST(ResourceCompiler, ReportsFaultsWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"dialog A 0 0 1 1 {}\n\ndialog a 0 0 2 2 {}\n", ":3: error: resource defined twice"},
      {"dialog A 0 0 1 1 {\n style WS_POPUP | WS_NOSUCH\n}\n", ":2: error: unknown name WS_NOSUCH"},
      {"menu M {\n item \"open 101\n}\n", ":2: error: unterminated text"},
      {"strings {\n 1 \"\xF0\x9F\x98\x80\"\n}\n", ":2: error: text has characters"},
      {"bitmap B \"no-such-file.bmp\"\n", ":1: error: cannot read"},
      {"accelerators K {\n \"ab\" 1\n}\n", ":2: error: an accelerator key text is one character"},
      {"dialog A 0 0 70000 1 {}\n", ":1: error: coordinate out of range"},
      {"frobnicate\n", ":1: error: unknown statement frobnicate"},
  };
  std::string dir = std::string(TEKUMA_BINARY_DIR) + "/rc_test";
  std::string mk = "mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(mk.c_str()), 0);
  for (const Case& c : cases) {
    std::string in = dir + "/bad.rc";
    // The temporary stream is closed at the end of this statement, so the compiler finds the
    // complete text.
    std::ofstream(in) << c.text;
    // popen passes on standard output alone; 2>&1 adds the error stream, so messages are caught on
    // either.
    std::string cmd = "'" + std::string(TEKUMA_BINARY_DIR) + "/bin/tekuma_rc' '" + in + "' '" + dir + "/bad.cpp' 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    EXPECT_NE(status, 0) << c.text;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.text << " gave: " << out;
  }
}

}  // namespace

namespace {

// Random damage to compiled resources: the parsers answer or refuse, never
// read outside the bytes (the sanitizers watch).
TEST_F(Resources, RandomDamageIsRefusedOrRead) {
  struct Item {
    LPCSTR kind;
    LPCSTR name;
  } items[] = {{RT_DIALOG, "PLUGIN_DLG"}, {RT_MENU, "PLUGIN_MENU"}, {RT_ACCELERATOR, "PLUGIN_ACCEL"}};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (const Item& it : items) {
    HRSRC r = FindResourceA(plugin_, it.name, it.kind);
    ASSERT_NE(r, nullptr);
    const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(plugin_, r)));
    // A copy, so that the damage stays out of the module's own bytes and each round starts again
    // from good data.
    std::vector<BYTE> good(p, p + SizeofResource(plugin_, r));
    for (int round = 0; round < 2000; ++round) {
      std::vector<BYTE> bad = good;
      int flips = 1 + static_cast<int>(next() % 4);
      for (int f = 0; f < flips; ++f) bad[next() % bad.size()] = static_cast<BYTE>(next());
      // Cuts off up to a quarter: from 100 bytes, between 0 and 25 go. The + 1 makes the full
      // quarter possible and keeps the divisor above zero for very small data.
      bad.resize(bad.size() - next() % (bad.size() / 4 + 1));
      // Copied to the heap at its exact size, so a read past the end is caught.
      std::unique_ptr<BYTE[]> exact(new BYTE[bad.size() ? bad.size() : 1]);
      std::copy(bad.begin(), bad.end(), exact.get());
      res::DialogTemplate d;
      res::Menu m;
      std::vector<res::Accel> a;
      if (it.kind == RT_DIALOG && res::ParseDialog(exact.get(), bad.size(), d)) {
        EXPECT_LE(d.controls.size(), 0xFFFFu);
      }
      // Either answer is fine for a damaged menu; what counts is that the parser returns without
      // touching memory outside the block.
      if (it.kind == RT_MENU) res::ParseMenu(exact.get(), bad.size(), m);
      if (it.kind == RT_ACCELERATOR && res::ParseAccelerators(exact.get(), bad.size(), a)) {
        // An entry takes 8 bytes, so a parser that reports more entries than the data can hold has
        // read beyond it.
        EXPECT_LE(a.size() * 8, bad.size());
      }
    }
  }
}

}  // namespace
