// The partial-area sum through the menu and the partial-area setting dialog
// through its caller's entry, both answered by scripts; the regions are
// made through the programming interface as the partial-region command
// makes them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/primcreate.h"
#include "core/commands/tests/shapefixture.h"
#include "core/dialogs/areadlgs.h"
#include "core/shell/defaultparams.h"
#include "platform/user/script.h"

namespace {

using cmdtest::ShapeTest;

// Regions are built through the API, summed by running the menu command with a scripted dialog,
// and the text shown there is split into cells for comparison. The box settings and the scripts
// are global, so they are put back around each test.
class PartialArea : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    // The boxes outlast a dialog, so a test that clicks some would otherwise change the columns
    // and subtotals the next one sees.
    MSR_AreaSumBoxes = MSR_AreaBoxes();
  }
  void TearDown() override {
    script::Reset();
    MSR_AreaSumBoxes = MSR_AreaBoxes();
    ShapeTest::TearDown();
  }
  static CLI_ObjectTypeAttrTag Attr(const char* name, const char* value) {
    CLI_ObjectTypeAttrTag a{};
    std::strcpy(a.Name, name);
    std::strcpy(a.Value, value);
    return a;
  }
  // A region of closed outlines (each a list of corners) and circles.
  LONG Region(const char* division, const char* floor, const char* room, const char* method,
              std::vector<std::vector<std::pair<double, double>>> outlines, std::vector<std::array<double, 3>> circles = {}) {
    // The area starts as "0", which is what a test finds again after undoing a sum.
    std::vector<CLI_ObjectTypeAttrTag> sys = {Attr("区分", division), Attr("階", floor), Attr("部屋", room),
                                              Attr("面積", "0"), Attr("面積計算方法", method)};
    const LONG o = CLI_CreateObjectStart(const_cast<char*>("TKMD:部分領域"), int(sys.size()), 0, sys.data(), nullptr,
                                         const_cast<char*>("部分領域:"));
    EXPECT_GT(o, 0);
    for (auto& corners : outlines) {
      std::vector<double> xs, ys;
      for (auto& c : corners) xs.push_back(c.first), ys.push_back(c.second);
      // The first corner is repeated to close the outline: four corners give a polyline of five
      // points.
      xs.push_back(corners[0].first), ys.push_back(corners[0].second);
      EXPECT_GE(CLI_CreatePrimPolyLine(int(xs.size()), xs.data(), ys.data(), 0, 0), 0);
    }
    for (auto& c : circles) EXPECT_GE(CLI_CreatePrimCircle(c[0], c[1], c[2], 0, 0), 0);
    char label[] = "居室";
    CLI_CreatePrimText(0, 0, 0, label, 2, 2, 0, 0);  // the region's name is no outline
    CLI_CreateObjectEnd();
    return o;
  }
  std::string StoredArea(LONG object) {
    if (CLI_SetCurObject(object) != 0) return "<none>";
    char name[] = "TKMD:面積";
    const short n = CLI_GetSystemAttTypeId(CLI_GetCurObjectType(), name);
    char out[256] = {};
    int copy, mask, seq;
    CLI_GetSystemAttribute(n, out, &copy, &mask, &seq);
    return out;
  }
  // The list SUM_AREA shows after the boxes are clicked.
  std::string Sum(std::vector<int> boxes = {}) {
    std::string text;
    script::OnDialog("SUM_AREA", [&](HWND d) {
      // The clicks come before the text is read, so the result shows the list as rebuilt for those
      // boxes, and the button that ends the dialog is pressed last.
      for (int b : boxes) SendMessageA(GetDlgItem(d, b), BM_CLICK, 0, 0);
      HWND edit = GetDlgItem(d, 101);
      // One byte more than the length leaves room for the terminating zero, which the resize then
      // drops.
      std::string t(size_t(GetWindowTextLengthA(edit)) + 1, '\0');
      GetWindowTextA(edit, &t[0], int(t.size()));
      t.resize(std::strlen(t.c_str()));
      text = t;
      script::PressButton(d, 1);
    });
    Menu(609);
    return text;
  }
  static std::vector<std::vector<std::string>> Table(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> cells;
      std::string cell;
      std::istringstream l(line);
      while (std::getline(l, cell, '\t')) cells.push_back(cell);
      // getline yields no cell after a final tab, so an empty last column is added by hand: "a"
      // and a tab gives two cells, not one.
      if (!line.empty() && line.back() == '\t') cells.push_back("");
      rows.push_back(cells);
    }
    return rows;
  }
};

// Lengths are in millimetres and areas in square metres: 3600 by 2700 gives 9.72. The second
// region is the same rectangle run clockwise, which swaps the factors in its formula but not its
// area. The third adds a 1 m square and a circle of radius 1 m, 1 + 3.14159 = 4.14159, and its
// method turns the total negative while the formula stays unsigned.
TEST_F(PartialArea, RectanglesCirclesAndSubtractedRegionsAreListedWithTheirFormulas) {
  EXPECT_EQ(Sum(), "部分領域が設定されていません。");
  const LONG lr = Region("住戸", "1F", "居間", "加算", {{{0, 0}, {3600, 0}, {3600, 2700}, {0, 2700}}});
  Region("住戸", "1F", "寝室", "加算", {{{3600, 0}, {0, 0}, {0, 2700}, {3600, 2700}}});
  Region("住戸", "2F", "吹抜", "減算", {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}}, {{{5000, 5000, 1000}}});
  ASSERT_EQ(MSR_IsMeasureCommandBuilt(609), 1);
  const std::vector<std::vector<std::string>> rows = Table(Sum());
  // One heading row and one row for each of the three regions.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"区分", "階", "部屋", "面積", "根拠式", "図面名"}));
  EXPECT_EQ(rows[1][3], "9.72 m2");
  EXPECT_EQ(rows[1][4], "3.6x2.7");
  EXPECT_EQ(rows[2][4], "2.7x3.6");
  EXPECT_EQ(rows[3][3], "-4.14159 m2");
  EXPECT_EQ(rows[3][4], "1x1+1^2x3.14159");
  EXPECT_EQ(rows[1][5].front(), '[');
  EXPECT_EQ(CommandState.Command, nullptr);
  // The recomputed area is written back, as an undo step of its own.
  EXPECT_EQ(StoredArea(lr), "9.72");
  Menu(311);  // undo is taken while a command runs
  Undo();
  EXPECT_EQ(StoredArea(lr), "0");
  // Each region has an outline and a name text, and the third a circle as well: 2 + 2 + 3 = 7.
  EXPECT_EQ(LivePrims().size(), 7u) << "the regions themselves stay";

  // Subtotals by floor (sorted floor, division, room) and the grand total.
  const std::vector<std::vector<std::string>> byFloor = Table(Sum({202, 204, 301}));
  // The heading, two rooms and the subtotal of 1F, one room and the subtotal of 2F, then the grand
  // total.
  ASSERT_EQ(byFloor.size(), 7u);
  EXPECT_EQ(byFloor[0].size(), 5u) << "no formula column";
  EXPECT_EQ(byFloor[3], (std::vector<std::string>{"", "1F合計", "", "19.44 m2"}));
  EXPECT_EQ(byFloor[5], (std::vector<std::string>{"", "2F合計", "", "-4.14159 m2"}));
  // Twice 9.72 is 19.44, and less the subtracted 4.14159 that leaves 15.29841.
  EXPECT_EQ(byFloor[6], (std::vector<std::string>{"合計", "", "", "15.29841 m2"}));
  EXPECT_EQ(MSR_AreaSumBoxes.floor, 1);
  // Opening again changes nothing in the project: the areas are as stored.
  const LONG stepsBefore = Current().SetUndo();
  // The undo above set the first region's area back to 0, and the sum by floor ran after it, so
  // this run starts from areas already brought up to date.
  Sum();
  EXPECT_EQ(Current().SetUndo(), stepsBefore);
}

// Texts are told apart by all their bytes: alike at their start, in their
// middle or at their end, longer than a value's piece, or of one to three
// bytes; equal texts of two regions share one subtotal.
TEST_F(PartialArea, RoomsAlikeInTheirBytesGetSubtotalsOfTheirOwn) {
  // Each region measures 1 m2, so a subtotal's area is also the number of regions that were merged
  // into it.
  const std::vector<std::vector<std::pair<double, double>>> square = {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}};
  // The names are given out of order and one comes twice: eight regions must give seven subtotals
  // in byte order, with 2 m2 for the repeated name.
  for (const char* room : {"aaaaaaaaaaaaaaaaY", "ba", "abcdefgh2jklm", "aaaaaaaaaaaaaaaaX", "a", "abcdefgh1jklm", "ab",
                           "aaaaaaaaaaaaaaaaX"})
    Region("住戸", "1F", room, "加算", square);
  std::vector<std::pair<std::string, std::string>> subtotals;
  // Subtotal rows have four cells, with the room in the third. The suffix is two characters of two
  // bytes each, hence the 4, and the length test passes over a cell that holds the suffix alone.
  for (const std::vector<std::string>& row : Table(Sum({203})))
    if (row.size() == 4 && row[2].size() > 4 && row[2].compare(row[2].size() - 4, 4, "合計") == 0)
      subtotals.emplace_back(row[2], row[3]);
  EXPECT_EQ(subtotals, (std::vector<std::pair<std::string, std::string>>{{"a合計", "1 m2"},
                                                                          {"aaaaaaaaaaaaaaaaX合計", "2 m2"},
                                                                          {"aaaaaaaaaaaaaaaaY合計", "1 m2"},
                                                                          {"ab合計", "1 m2"},
                                                                          {"abcdefgh1jklm合計", "1 m2"},
                                                                          {"abcdefgh2jklm合計", "1 m2"},
                                                                          {"ba合計", "1 m2"}}));
}

// The two cases depend on their order: accepting the first puts its room name at the head of the
// shared history, and the second must find it there.
TEST_F(PartialArea, SettingDialogNamesTheRegionFromItsHistories) {
  APP_DefaultParamLists& lists = APP_DefaultLists();
  lists.ThirdNames = {"寝室"};
  struct Case {
    const char* name;
    double area;
    std::string shown;
  } cases[] = {{"decimals", 9720000, "9.72 m2"}, {"whole", 12000000, "12 m2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EDT_AreaSetting io;
    io.area = c.area;
    std::string shown;
    std::vector<std::string> rooms;
    int sign = 0;
    script::OnDialog("SET_AREAR3", [&](HWND d) {
      char t[64] = {};
      // The area, the sign and the room list are read before anything is entered, so they show how
      // the dialog opens.
      GetDlgItemTextA(d, 104, t, sizeof t);
      shown = t;
      sign = IsDlgButtonChecked(d, 201) ? 1 : 0;
      HWND room = GetDlgItem(d, 103);
      for (LRESULT i = 0; i < SendMessageA(room, CB_GETCOUNT, 0, 0); ++i) {
        char s[64] = {};
        SendMessageA(room, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s));
        rooms.push_back(s);
      }
      // The floor is left untouched on purpose, for the checks that an empty name is returned as
      // empty and not remembered.
      SetDlgItemTextA(d, 101, "住戸");
      SetDlgItemTextA(d, 103, "書斎");
      SendMessageA(GetDlgItem(d, 202), BM_CLICK, 0, 0);
      script::PressButton(d, 1);
    });
    EXPECT_EQ(EDT_AreaSettingDialog(&io), 1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(sign, 1) << "it always opens adding";
    EXPECT_EQ(io.sign, 2);
    EXPECT_STREQ(io.division, "住戸");
    EXPECT_STREQ(io.floor, "");
    EXPECT_STREQ(io.room, "書斎");
    EXPECT_EQ(rooms.front(), c.area == 9720000 ? "寝室" : "書斎");
  }
  // The same room was entered in both cases, yet it stands in the list once, ahead of the older
  // name.
  EXPECT_EQ(lists.ThirdNames, (std::vector<std::string>{"書斎", "寝室"})) << "known names are not added again";
  EXPECT_TRUE(lists.FloorNames.empty()) << "an empty name is not kept";
  // The lists come back after a restart from the default-parameter file.
  char dir[] = "/tmp/tekuma-area-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // The program takes a drive path with backslashes, while mkdtemp, unlink and rmdir use the plain
  // host path to the same directory.
  std::string path = std::string("C:") + dir + "\\tkmd.sys";
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  ASSERT_EQ(APP_SaveDefaultParamsAt(path.c_str()), 0);
  // Emptied before loading, so the name found afterwards can only have come from the file.
  lists.ThirdNames.clear();
  ASSERT_EQ(APP_LoadDefaultParamsAt(path.c_str()), 0);
  EXPECT_EQ(lists.ThirdNames.front(), "書斎");
  // The file goes first because rmdir removes only an empty directory.
  unlink((std::string(dir) + "/tkmd.sys").c_str());
  rmdir(dir);

  // A long text is cut to 30 bytes on a character boundary; the title bar's
  // close is a Cancel.
  EDT_AreaSetting io;
  script::OnDialog("SET_AREAR3", [](HWND d) {
    // The field's limit is raised to 100 so that the cut being tested is not the field's own.
    SendMessageA(GetDlgItem(d, 101), CB_LIMITTEXT, 100, 0);
    SetDlgItemTextA(d, 101, "a部分領域の名前としてはとても長い区分");
    script::PressButton(d, 1);
  });
  EXPECT_EQ(EDT_AreaSettingDialog(&io), 1);
  // One single-byte letter and fourteen two-byte characters make 29; a thirtieth byte would be
  // half of the next character.
  EXPECT_EQ(std::strlen(io.division), 29u);
  // Posted rather than sent, so the close is handled by the dialog's message loop after this
  // script has returned.
  script::OnDialog("SET_AREAR3", [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); });
  // Preset to 1 so that a value left over from an earlier run could not pass for a Cancel.
  io.accepted = 1;
  EXPECT_EQ(EDT_AreaSettingDialog(&io), 0);
  // The lists are shared by the whole program, so names left here would show up in later tests.
  lists.ThirdNames.clear();
  lists.UsageNames.clear();
}

}  // namespace
