// The line-style and hatch-pattern registration dialogs answered by
// scripts on a headless view with a project open: what they write into the
// project's tables, what they refuse with which message, and the entries
// they never change.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/styles.h"
#include "core/classlib/dialog.h"
#include "core/commands/tests/viewfixture.h"
#include "core/dialogs/linesample.h"
#include "core/dialogs/lineregdlg.h"
#include "core/dialogs/patternregdlg.h"
#include "core/dialogs/tests/dlgitems.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

using dlgtest::Item;

// The records keep their doubles at their stored offsets: read by value.
double D(double v) { return v; }

// What a person does in the dialog, each followed by the messages it posts.
void Type(HWND dlg, int id, const char* text) {
  // The pump comes after the text is set because some of the dialog's reactions are posted, not
  // sent. Without it, a check of enabled buttons or of the sample right after typing could see the
  // state before the change.
  SetDlgItemTextA(dlg, id, text);
  CLIB_PumpMessages();
}
void Press(HWND dlg, int id) {
  script::PressButton(dlg, id);
  CLIB_PumpMessages();
}
// CB_SETCURSEL sends no notice to the parent, so CBN_SELCHANGE is sent by hand; without it the
// dialog would not learn of the choice. A row of -1, as RowOf gives for a missing text, clears the
// selection.
void Pick(HWND dlg, int id, int row) {
  HWND box = GetDlgItem(dlg, id);
  SendMessageA(box, CB_SETCURSEL, WPARAM(row), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(box));
  CLIB_PumpMessages();
}
// Searches the whole list from its top for the complete text, not for a beginning. The result is
// -1 when no row has it, which the tests use to show that an entry is not offered.
int RowOf(HWND dlg, int id, const char* text) {
  return int(SendDlgItemMessageA(dlg, id, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text)));
}
bool On(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
// Gives the value attached to the selected row, such as a colour's id, and not the row's number.
// With nothing selected it gives -1.
long Datum(HWND dlg, int id) {
  HWND box = GetDlgItem(dlg, id);
  return long(SendMessageA(box, CB_GETITEMDATA, SendMessageA(box, CB_GETCURSEL, 0, 0), 0));
}

// The message boxes shown since `from`.
std::vector<std::string> Said(size_t from) {
  // The history holds other kinds of events too, so `from` has to be a size of the whole history
  // taken earlier, not a number of boxes. Said(0) covers everything since the reset in SetUp.
  std::vector<std::string> out;
  for (size_t i = from; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox") out.push_back(script::History()[i].text);
  return out;
}

// The runs of black along the dialog's sample row, as the dialog shows it.
int SampleRuns(HWND dlg) {
  // A run is counted at each black pixel whose left neighbour is not black: black, black, white,
  // black gives 2. The scan begins two pixels before the row and ends two after it, so ink
  // spilling past the ends is seen as well.
  const DLG_SampleRow row = DLG_SampleRowOf(DLG_LineScale);
  HDC dc = GetDC(dlg);
  int runs = 0;
  bool in = false;
  for (int x = row.x0 - 2; x <= row.x0 + row.length + 2; ++x) {
    const bool ink = GetPixel(dc, x, row.y) == RGB(0, 0, 0);
    runs += ink && !in;
    in = ink;
  }
  ReleaseDC(dlg, dc);
  return runs;
}

// Run drives one dialog from its menu command to its closing; the static helpers then read the
// project's tables, so a test compares what was stored with what was typed. Entries made by a test
// are set at position 0, which is why the checks after a registration look there.
class RegistrationDialogs : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    // The base opens the project first; the reset then drops what the script recorded meanwhile,
    // so that Said(0) holds only the boxes of the test itself.
    cmdtest::ViewTest::SetUp();
    script::Reset();
  }
  // Opens the dialog through its menu command and runs `act` in it; the
  // dialog is closed afterwards. False when it never opened.
  bool Run(int command, const char* templ, std::function<void(HWND)> act) {
    // `ran` and `act` are captured by reference, which holds because the dialog is answered while
    // Menu is still running. Button 11 is pressed after `act`, so whatever the dialog does on
    // closing is done by the time Run returns.
    bool ran = false;
    script::OnDialog(templ, [&](HWND dlg) {
      ran = true;
      act(dlg);
      Press(dlg, 11);
    });
    Menu(command);
    return ran;
  }
  // Reads by position in the table, not by id. The record starts zeroed, so a failed read shows up
  // as an empty entry instead of stray values.
  static CAD_LStyleStruct LStyleAt(LONG i) {
    CAD_LStyleStruct s{};
    CLI_GetLStyle(i, &s);
    return s;
  }
  // CLI_GetPattern is overloaded on the type of its first argument: a LONG is a position, a short
  // an id. Changing the type of `i` would silently look up another pattern; the tests write
  // short(14) where they mean the id.
  static CAD_PatternStruct PatternAt(LONG i) {
    CAD_PatternStruct p{};
    CLI_GetPattern(i, &p);
    return p;
  }
  // Format lines of all patterns share one table and belong to a pattern through FormatId alone,
  // so they are counted by walking it all. LinesOf(0) counts the lines that no pattern owns.
  static int LinesOf(short id) {
    int n = 0;
    for (LONG i = 0; i < CLI_CountFormat(); ++i) {
      CAD_PatFormStruct f{};
      if (CLI_GetFormat(&f, i) == 0 && f.FormatId == id) ++n;
    }
    return n;
  }
};

// ---- line styles -------------------------------------------------------------------------

TEST_F(RegistrationDialogs, ANewLineStyleGoesToTheFrontWithItsFields) {
  // Both are read before the dialog opens, since the new entry is expected to add one to the count
  // and to take the highest id plus one.
  const LONG count = CLI_CountLStyle();
  const short max = CLI_GetLStyleMaxId();
  bool onlyTwoIntervals = false, actionsOffAfter = false;
  ASSERT_TRUE(Run(121, "REGISTER_LINE", [&](HWND dlg) {
    // The two leading spaces are typed on purpose: after the registration the field and the stored
    // name are both without them.
    Type(dlg, 101, "  一点破線");
    EXPECT_TRUE(On(dlg, 12));
    Press(dlg, 112);  // 点線
    onlyTwoIntervals = On(dlg, 121) && On(dlg, 122) && !On(dlg, 123) && !On(dlg, 126);
    Type(dlg, 121, "2");
    Type(dlg, 122, "1");
    // The sample follows the intervals as they are typed: 15 whole periods
    // and what the rest of the row takes.
    const double typed[6] = {2, 1};
    // The 3 is the stored line type of 点線, the same value LineType is checked for below. The
    // expected number of runs comes from the dash routine with the same intervals and scale, so
    // this compares the drawing with the calculation.
    EXPECT_EQ(SampleRuns(dlg), int(DLG_SampleDashes(3, typed, DLG_LineScale).size()));
    EXPECT_GT(SampleRuns(dlg), 15);
    Press(dlg, 111);
    EXPECT_EQ(SampleRuns(dlg), 1) << "solid: one line";
    Press(dlg, 115);
    EXPECT_EQ(SampleRuns(dlg), 0) << "transparent: the row erased";
    Press(dlg, 112);
    Type(dlg, 141, "0.35");
    // Row 15 of the symbol list is the text entry, and choosing it opens field 156, where the text
    // for the line's end is typed.
    Pick(dlg, 255, 15);  // 文字 at the end
    EXPECT_TRUE(On(dlg, 156));
    Type(dlg, 156, "GL");
    Press(dlg, 12);
    EXPECT_EQ(dlgtest::Item(dlg, 101), "一点破線");
    actionsOffAfter = !On(dlg, 12) && !On(dlg, 13) && !On(dlg, 14);
  }));
  EXPECT_TRUE(onlyTwoIntervals);
  EXPECT_TRUE(actionsOffAfter);
  ASSERT_EQ(CLI_CountLStyle(), count + 1);
  const CAD_LStyleStruct s = LStyleAt(0);
  EXPECT_STREQ(s.Name, "一点破線");
  EXPECT_EQ(s.Id, max + 1);
  EXPECT_EQ(s.SizeType, 2);
  EXPECT_EQ(s.LineType, 3);
  EXPECT_EQ(D(s.Pitch[0]), 2.0);
  EXPECT_EQ(D(s.Pitch[1]), 1.0);
  EXPECT_EQ(D(s.Thickness), 0.3) << "the second decimal is cut";
  EXPECT_EQ(s.EndPattern, 15);
  EXPECT_STREQ(s.EndText, "GL");
  EXPECT_EQ(s.Flags, 0);
  EXPECT_TRUE(Said(0).empty());
}

// One row of the table: what is typed, and the single message expected. In `pitch` a null pointer
// leaves the field as the dialog shows it, while "" empties it.
struct LineCheck {
  const char* what;
  int typeButton;  // 111 solid ... 115 transparent
  const char* pitch[6];
  const char* width;
  int startRow, endRow;  // rows of the symbol lists
  const char* x;
  const char* y;
  const char* refusal;  // "" when accepted
};

TEST_F(RegistrationDialogs, LineStyleValuesAreCheckedInOrder) {
  // The symbol rows differ in what they need: 1 and 2, the dots, ask for the Y size only, 3, an
  // arrow, is refused without its X size, and 15, the text, needs neither. Intervals matter only
  // for types that have them: 112 checks its first, 113 also its fourth, 111 and 115 none.
  const LineCheck cases[] = {
      {"dotted without its first interval", 112, {"", "1"}, "0.5", 0, 0, "", "", "0.0 より大きい値を入力して下さい。[線の間隔１]"},
      {"dash-dot without its fourth", 113, {"1", "1", "1", ""}, "0.5", 0, 0, "", "",
       "0.0 より大きい値を入力して下さい。[線の間隔４]"},
      {"solid needs no intervals", 111, {}, "0.5", 0, 0, "", "", ""},
      {"transparent neither", 115, {}, "0.5", 0, 0, "", "", ""},
      {"no width", 111, {}, "", 0, 0, "", "", "0.0 より大きい値を入力して下さい。[線の太さ]"},
      {"a width of four digits", 111, {}, "1234", 0, 0, "", "", "桁数制限(整数部 3桁)を越えています。[線の太さ]"},
      {"texts at both ends need no size", 111, {}, "0.5", 15, 15, "", "", ""},
      {"a dot needs its Y size", 111, {}, "0.5", 1, 0, "", "", "0.0 より大きい値を入力して下さい。[ﾊﾟﾀｰﾝｻｲｽﾞ(Y)]"},
      {"a dot with its Y size", 111, {}, "0.5", 2, 0, "", "2", ""},
      {"an arrow needs its X size", 111, {}, "0.5", 0, 3, "", "2", "0.0 より大きい値を入力して下さい。[ﾊﾟﾀｰﾝｻｲｽﾞ(X)]"},
      {"an arrow's X of four digits", 111, {}, "0.5", 0, 3, "1234", "2",
       "桁数制限(整数部 3桁)を越えています。[ﾊﾟﾀｰﾝｻｲｽﾞ(X)]"},
      {"an arrow with both sizes", 111, {}, "0.5", 12, 0, "12.34", "2", ""},
  };
  // Accepted cases stay in the table for the rest of the loop, and a name that already exists
  // cannot be registered again, so the counter gives each case a name of its own.
  int n = 0;
  for (const LineCheck& c : cases) {
    SCOPED_TRACE(c.what);
    const LONG count = CLI_CountLStyle();
    const size_t from = script::History().size();
    const std::string name = "検査" + std::to_string(n++);
    ASSERT_TRUE(Run(121, "REGISTER_LINE", [&](HWND dlg) {
      Type(dlg, 101, name.c_str());
      Press(dlg, c.typeButton);
      for (int i = 0; i < 6; ++i)
        if (c.pitch[i]) Type(dlg, 121 + i, c.pitch[i]);
      Type(dlg, 141, c.width);
      Pick(dlg, 251, c.startRow);
      Pick(dlg, 255, c.endRow);
      Type(dlg, 161, c.x);
      Type(dlg, 162, c.y);
      Press(dlg, 12);
    }));
    const std::vector<std::string> said = Said(from);
    if (c.refusal[0]) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0], c.refusal);
      EXPECT_EQ(CLI_CountLStyle(), count) << "nothing is written";
    } else {
      // The streamed text is evaluated only when the expectation fails, that is when `said` has an
      // entry, so front() is not called on an empty vector.
      EXPECT_TRUE(said.empty()) << said.front();
      EXPECT_EQ(CLI_CountLStyle(), count + 1);
    }
  }
  // The arrow's X of 12.34 is kept as 12.3.
  EXPECT_EQ(D(LStyleAt(0).PatternSizeX), 12.3);
  // Position 0 holds the last accepted case, so these two checks depend on the arrow with both
  // sizes staying the last row of the table.
  EXPECT_EQ(LStyleAt(0).StartPattern, 12);
}

TEST_F(RegistrationDialogs, APickedDashedStyleShowsAsDottedAndIsStoredSo) {
  // The entry is written past the dialog, with values the dialog itself would not produce, to see
  // how it shows them and what an update makes of them. Type 2 has no button of its own: it
  // appears under 点線 and comes back as type 3.
  CAD_LStyleStruct s{};
  std::strcpy(s.Name, "古い破線");
  s.Id = short(CLI_GetLStyleMaxId() + 1);
  s.SizeType = 1;
  s.LineType = 2;
  // The third and fourth intervals are set although two are in use, so that the empty field 123
  // proves they are held back and not merely absent.
  s.Pitch[0] = 3, s.Pitch[1] = 1, s.Pitch[2] = 7, s.Pitch[3] = 7;
  // Shown as 0.3, so the display rounds this value up, whereas a typed 0.35 is cut to 0.3 when it
  // is registered.
  s.Thickness = 0.25;
  s.Font = 0;     // none: shown as font 4
  s.Color = 99;   // no such colour: shown as item 0
  s.Flags = 1;    // kept by an update
  ASSERT_EQ(CLI_SetLStyle(&s, 0), 0);
  bool dotted = false, actual = false;
  std::string first, third, width;
  long font = -1, color = -1;
  ASSERT_TRUE(Run(121, "REGISTER_LINE", [&](HWND dlg) {
    Pick(dlg, 101, 0);
    dotted = IsDlgButtonChecked(dlg, 112) == BST_CHECKED;
    actual = IsDlgButtonChecked(dlg, 106) == BST_CHECKED;
    first = Item(dlg, 121);
    third = Item(dlg, 123);
    width = Item(dlg, 141);
    font = Datum(dlg, 171);
    color = Datum(dlg, 272);
    EXPECT_TRUE(On(dlg, 13) && On(dlg, 14) && !On(dlg, 12));
    // 2点鎖線, then back to 点線: the texts of 3 to 6 stay in their fields
    // and are stored with the entry.
    Press(dlg, 114);
    // These go in while 2点鎖線 has the fields open. Going back to 点線 disables them without clearing
    // them, and the update stores disabled fields too: Pitch[2] becomes 4 and Pitch[5] becomes 7.
    Type(dlg, 123, "4");
    Type(dlg, 124, "5");
    Type(dlg, 125, "6");
    Type(dlg, 126, "7");
    Press(dlg, 112);
    EXPECT_FALSE(On(dlg, 123));
    Press(dlg, 13);
  }));
  EXPECT_TRUE(dotted);
  EXPECT_TRUE(actual);
  EXPECT_EQ(first, "3.0");
  EXPECT_EQ(third, "") << "a dotted style shows two intervals";
  EXPECT_EQ(width, "0.3");
  EXPECT_EQ(font, 4);
  EXPECT_EQ(color, 0);
  const CAD_LStyleStruct after = LStyleAt(0);
  EXPECT_EQ(after.Id, s.Id);
  EXPECT_EQ(after.LineType, 3);
  EXPECT_EQ(D(after.Pitch[2]), 4.0);
  EXPECT_EQ(D(after.Pitch[5]), 7.0);
  EXPECT_EQ(after.Flags, 1);
}

// With a colour deleted, the table's last colour has an id above the
// table's length: it is still a colour, shown and kept by an update.
TEST_F(RegistrationDialogs, AColourIdAboveTheTablesLengthIsKept) {
  // The short selects the colour by id, the LONG below the last one by position. If the ids run
  // from 1 to N, removing one leaves N-1 entries while the last id is still N, so a range check
  // against the count would reject a colour that exists.
  ASSERT_EQ(CLI_DeleteColor(short(5)), 0);
  CAD_ColorStruct last{};
  ASSERT_EQ(CLI_GetColor(LONG(CLI_CountColor() - 1), &last), 0);
  ASSERT_GT(last.Id, CLI_CountColor());
  CAD_LStyleStruct s{};
  std::strcpy(s.Name, "色付き");
  s.Id = short(CLI_GetLStyleMaxId() + 1);
  s.LineType = 1;
  s.Thickness = 0.2;
  s.Font = 1;
  // The record keeps the colour id in a char, so the stored value is compared after the same cast
  // at the end, while the dialog's item data is compared with the uncast id.
  s.Color = char(last.Id);
  ASSERT_EQ(CLI_SetLStyle(&s, 0), 0);
  long shown = -1;
  ASSERT_TRUE(Run(121, "REGISTER_LINE", [&](HWND dlg) {
    Pick(dlg, 101, 0);
    shown = Datum(dlg, 272);
    // An update with nothing edited: the colour must survive being loaded into the list and
    // written back.
    Press(dlg, 13);
  }));
  EXPECT_EQ(shown, last.Id);
  EXPECT_EQ(LStyleAt(0).Color, char(last.Id));
}

TEST_F(RegistrationDialogs, DefaultLineStylesCanBeShownButNotChanged) {
  const LONG count = CLI_CountLStyle();
  ASSERT_GE(count, 14);
  // New styles go to the front, so the end of the table is where the default ones are found. The
  // whole record is kept for a byte comparison at the end, which would also notice a change in a
  // field the dialog does not show.
  const CAD_LStyleStruct last = LStyleAt(count - 1);
  bool changeable = true;
  ASSERT_TRUE(Run(121, "REGISTER_LINE", [&](HWND dlg) {
    Pick(dlg, 101, int(count - 1));
    changeable = On(dlg, 13) || On(dlg, 14);
    // A new name typed over it offers registration only.
    Type(dlg, 101, "写し");
    EXPECT_TRUE(On(dlg, 12));
    EXPECT_FALSE(On(dlg, 13));
    // An existing name offers nothing.
    Type(dlg, 101, last.Name);
    EXPECT_FALSE(On(dlg, 12) || On(dlg, 13) || On(dlg, 14));
  }));
  EXPECT_FALSE(changeable);
  const CAD_LStyleStruct now = LStyleAt(count - 1);
  EXPECT_EQ(std::memcmp(&last, &now, sizeof last), 0);
}

TEST_F(RegistrationDialogs, DeletingALineStyleMakesStyleOneCurrentOnClose) {
  CAD_LStyleStruct s{};
  std::strcpy(s.Name, "消す線");
  s.Id = short(CLI_GetLStyleMaxId() + 1);
  s.LineType = 1;
  s.Thickness = 0.1;
  ASSERT_EQ(CLI_SetLStyle(&s, 0), 0);
  // The doomed style is made current first; otherwise the final check for style 1 could pass
  // without the dialog having changed anything.
  CLI_SetCurLStyle(s.Id);
  ASSERT_EQ(CLI_GetCurLStyle(), s.Id);
  const LONG count = CLI_CountLStyle();
  int rows = -1;
  ASSERT_TRUE(Run(121, "REGISTER_LINE", [&](HWND dlg) {
    Pick(dlg, 101, 0);
    Press(dlg, 14);
    // Counted while the dialog is still open: the list has to lose its row at the deletion, not at
    // the next opening.
    rows = int(SendDlgItemMessageA(dlg, 101, CB_GETCOUNT, 0, 0));
  }));
  EXPECT_EQ(CLI_CountLStyle(), count - 1);
  EXPECT_EQ(rows, count - 1);
  EXPECT_EQ(CLI_GetCurLStyle(), 1);
}

// ---- hatch patterns ----------------------------------------------------------------------

TEST_F(RegistrationDialogs, ANewPatternCopiesTheLinesOfItsModelsFormat) {
  const LONG count = CLI_CountPattern();
  const short max = CLI_GetPatternMaxId();
  CAD_PatternStruct model{};
  ASSERT_EQ(CLI_GetPattern(short(14), &model), 0);
  const int modelLines = LinesOf(14);
  ASSERT_GT(modelLines, 0);
  std::string interval;
  ASSERT_TRUE(Run(124, "REGISTER_PATTERN", [&](HWND dlg) {
    EXPECT_EQ(RowOf(dlg, 101, "なし              ＊"), -1) << "no hatching is not offered";
    // The model has to be picked before the name is typed. Picking loads its format and values
    // into the fields, and the new name then turns them into a registration; RepeatX, which is not
    // typed, shows that the model's value was taken over.
    Pick(dlg, 101, RowOf(dlg, 101, model.Name));
    interval = Item(dlg, 152);
    Type(dlg, 101, "横線５");
    EXPECT_TRUE(On(dlg, 12));
    Type(dlg, 152, "5");
    Type(dlg, 171, "12.34");
    Press(dlg, 12);
    EXPECT_EQ(RowOf(dlg, 101, "横線５"), 0);
  }));
  EXPECT_EQ(interval, "2.0");
  ASSERT_EQ(CLI_CountPattern(), count + 1);
  const CAD_PatternStruct p = PatternAt(0);
  EXPECT_STREQ(p.Name, "横線５");
  EXPECT_EQ(p.Id, max + 1);
  EXPECT_STREQ(p.FormatName, model.FormatName);
  EXPECT_EQ(D(p.RepeatY), 5.0);
  EXPECT_EQ(D(p.RepeatX), D(model.RepeatX));
  EXPECT_EQ(D(p.Angle), 12.3);
  // Place packs several values: the low four bits hold the X start mode, 16 is a 1 in the next
  // four bits, and 0x1000 is the fill colour's mark. Together they make 0x1011.
  EXPECT_EQ(p.Place, 1 | 16 | 0x1000) << "the model's start modes, and the fill colour marked valid";
  // The new pattern owns copies under its own id, as many as the model has, and the model's count
  // must not drop: lines are copied, not moved.
  EXPECT_EQ(LinesOf(p.Id), modelLines);
  EXPECT_EQ(LinesOf(14), modelLines);
  EXPECT_TRUE(Said(0).empty());
}

struct PatternCheck {
  const char* what;
  const char* format;  // the model pattern's id decides it when empty
  short model;
  int xModeRow;  // 0: 座標指定
  const char* startX;
  const char* intervalX;
  const char* intervalY;
  const char* offset;
  const char* angle;
  const char* refusal;
};

TEST_F(RegistrationDialogs, PatternValuesAreCheckedInOrder) {
  // The limits from both sides: 360 is refused and -359.9 accepted. For the start X the sign uses
  // up one of the six places, so -12345.5 just fits with a sign and five digits, while 1234567 has
  // seven.
  const PatternCheck cases[] = {
      {"a turn of 360", "", 14, 2, "", "5", "5", "", "360", "入力範囲(-359.9 ～ 359.9)を越えています。[回転角度]"},
      {"a turn of -359.9", "", 14, 2, "", "5", "5", "", "-359.9", ""},
      {"a start X of seven digits", "", 14, 0, "1234567", "5", "5", "", "0",
       "桁数制限(整数部 6桁)を越えています。[開始点(X)]"},
      {"a start X of six, the sign counted", "", 14, 0, "-12345.5", "5", "5", "", "0", ""},
      {"no X interval", "", 14, 2, "", "", "5", "", "0", "0.0 より大きい値を入力して下さい。[繰り返し間隔(X)]"},
      {"no Y interval", "", 14, 2, "", "5", "", "", "0", "0.0 より大きい値を入力して下さい。[繰り返し間隔(Y)]"},
      {"rubble needs no Y interval", "", 10, 2, "", "5", "", "", "0", ""},
      {"tatami needs no interval", "", -1, 2, "", "", "", "", "0", ""},
      {"an offset of four digits", "", 14, 2, "", "5", "5", "1234", "0",
       "桁数制限(整数部 3桁)を越えています。[(X)オフセット]"},
      {"a negative offset", "", 14, 2, "", "5", "5", "-5", "0", ""},
  };
  // A pattern of a tatami format (the built-in ones name theirs "帖").
  CAD_PatternStruct tatami{};
  std::strcpy(tatami.Name, "畳の柄");
  std::strcpy(tatami.FormatName, "和室６畳");
  // This id is known only at run time, so the table writes -1 for it and the loop puts the real
  // one in.
  tatami.Id = short(CLI_GetPatternMaxId() + 1);
  ASSERT_EQ(CLI_SetPattern(&tatami, 0), 0);
  int n = 0;
  // The row is taken by value because its model may be replaced below; the table itself is const.
  for (PatternCheck c : cases) {
    SCOPED_TRACE(c.what);
    if (c.model == -1) c.model = tatami.Id;
    const LONG count = CLI_CountPattern();
    const size_t from = script::History().size();
    const std::string name = "検査" + std::to_string(n++);
    CAD_PatternStruct model{};
    ASSERT_EQ(CLI_GetPattern(c.model, &model), 0);
    ASSERT_TRUE(Run(124, "REGISTER_PATTERN", [&](HWND dlg) {
      Pick(dlg, 101, RowOf(dlg, 101, model.Name));
      Type(dlg, 101, name.c_str());
      Pick(dlg, 141, c.xModeRow);
      Type(dlg, 142, c.startX);
      Type(dlg, 151, c.intervalX);
      Type(dlg, 152, c.intervalY);
      Type(dlg, 161, c.offset);
      Type(dlg, 171, c.angle);
      Press(dlg, 12);
    }));
    const std::vector<std::string> said = Said(from);
    if (c.refusal[0]) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0], c.refusal);
      EXPECT_EQ(CLI_CountPattern(), count);
      continue;
    }
    EXPECT_TRUE(said.empty()) << said.front();
    ASSERT_EQ(CLI_CountPattern(), count + 1);
    const CAD_PatternStruct p = PatternAt(0);
    // The case that types -5 is accepted without a message, yet the stored offset must not be
    // below zero.
    EXPECT_GE(D(p.OffsetX), 0.0);
    // For these formats the empty interval fields are accepted and stored as 0: the Y interval for
    // pattern 10, both for the tatami format.
    if (c.model == 10) {
      EXPECT_EQ(D(p.RepeatY), 0.0);
    }
    if (c.model == tatami.Id) {
      EXPECT_EQ(D(p.RepeatX + p.RepeatY), 0.0);
    }
    if (c.xModeRow == 0) {
      EXPECT_EQ(D(p.StartX), -12345.5);
      // Only the low four bits are compared, because Place also carries the other start mode and
      // the colour mark. Row 0 of the list is stored as mode 1, not 0.
      EXPECT_EQ(p.Place & 0xF, 1);
    }
  }
}

// A pattern that is the model of its own format (the first of its format
// name) keeps its lines through an update: they are neither released nor
// copied onto themselves again.
TEST_F(RegistrationDialogs, UpdatingAPatternOfItsOwnFormatKeepsItsLines) {
  CAD_PatternStruct p{};
  std::strcpy(p.Name, "独自の柄");
  // No other pattern here is given this format name, so the entry is both the one being updated
  // and the one its lines would be copied from. Releasing its lines before copying would leave
  // nothing to copy.
  std::strcpy(p.FormatName, "独自");
  p.Id = short(CLI_GetPatternMaxId() + 1);
  p.SizeType = 2;
  p.LStyle = 2;
  p.Place = 4 | 64 | 0x1000;
  p.RepeatX = p.RepeatY = 3;
  ASSERT_EQ(CLI_SetPattern(&p, 0), 0);
  for (int i = 0; i < 3; ++i) {
    CAD_PatFormStruct f{};
    f.FormatId = p.Id;
    f.Kind = 1;
    // The three lines get the values 1, 2 and 3, so they are distinct records, and each is
    // appended at the end of the table.
    f.Value[2] = 1.0 + i;
    ASSERT_EQ(CLI_SetFormat(&f, CLI_CountFormat()), 0);
  }
  const LONG lines = CLI_CountFormat();
  // The second round updates the entry as the first one left it, so a loss or doubling that shows
  // only on a repeated update is caught too.
  for (int round = 0; round < 2; ++round)
    ASSERT_TRUE(Run(124, "REGISTER_PATTERN", [&](HWND dlg) {
      Pick(dlg, 101, RowOf(dlg, 101, "独自の柄"));
      EXPECT_TRUE(On(dlg, 13));
      Type(dlg, 171, "45");
      Press(dlg, 13);
    }));
  EXPECT_EQ(LinesOf(p.Id), 3);
  // The count by owner alone could stay at 3 while old lines were left behind and new ones added;
  // the unchanged length of the whole table rules that out.
  EXPECT_EQ(CLI_CountFormat(), lines);
  EXPECT_EQ(D(PatternAt(0).Angle), 45.0);
}

TEST_F(RegistrationDialogs, DeletingAPatternLeavesItsLinesWithoutOwner) {
  const short model = 14;
  const int modelLines = LinesOf(model);
  CAD_PatternStruct made{};
  ASSERT_TRUE(Run(124, "REGISTER_PATTERN", [&](HWND dlg) {
    CAD_PatternStruct m{};
    CLI_GetPattern(model, &m);
    Pick(dlg, 101, RowOf(dlg, 101, m.Name));
    Type(dlg, 101, "消す柄");
    Press(dlg, 12);
  }));
  made = PatternAt(0);
  ASSERT_STREQ(made.Name, "消す柄");
  // Taken after the registration and before the deletion, so the difference measured below comes
  // from the second dialog alone.
  const int free = LinesOf(0);
  const LONG count = CLI_CountPattern();
  ASSERT_TRUE(Run(124, "REGISTER_PATTERN", [&](HWND dlg) {
    Pick(dlg, 101, RowOf(dlg, 101, "消す柄"));
    Press(dlg, 14);
    EXPECT_EQ(RowOf(dlg, 101, "消す柄"), -1);
  }));
  EXPECT_EQ(CLI_CountPattern(), count - 1);
  EXPECT_EQ(LinesOf(made.Id), 0);
  // Deleting a pattern does not shorten the format table: its lines stay there with FormatId 0.
  // With 4 free lines before and a model of 3, there would be 7.
  EXPECT_EQ(LinesOf(0), free + modelLines);
  EXPECT_EQ(LinesOf(model), modelLines) << "the model keeps its own";
  EXPECT_EQ(CLI_GetCurPattern(), 0);
}

TEST_F(RegistrationDialogs, BuiltInPatternsAreModelsOnly) {
  const LONG count = CLI_CountPattern();
  const CAD_PatternStruct last = PatternAt(count - 1);
  bool changeable = true;
  ASSERT_TRUE(Run(124, "REGISTER_PATTERN", [&](HWND dlg) {
    // Looks at the last 20 entries, where the built-in patterns stand because new ones go to the
    // front. The flag starts as true, so the test fails if none of them is found in the list, and
    // the loop ends at the first one that could be changed.
    for (LONG i = count - 20; i < count; ++i) {
      const CAD_PatternStruct p = PatternAt(i);
      const int row = RowOf(dlg, 101, p.Name);
      if (row < 0) continue;  // no hatching is not listed
      Pick(dlg, 101, row);
      if (On(dlg, 13) || On(dlg, 14)) changeable = true, i = count;
      else changeable = false;
    }
  }));
  EXPECT_FALSE(changeable);
  const CAD_PatternStruct now = PatternAt(count - 1);
  EXPECT_EQ(std::memcmp(&last, &now, sizeof last), 0);
}

// Format names are compared whole: one that begins another is listed too.
TEST_F(RegistrationDialogs, FormatNamesThatBeginOthersAreListed) {
  // The longer name is set first and the shorter one then goes in front of it. Each pattern brings
  // a format of its own name, so the format list 106 needs both rows; a comparison limited to the
  // length of the shorter name would take them for one.
  for (const char* f : {"格子ABC", "格子AB"}) {
    CAD_PatternStruct p{};
    std::strcpy(p.Name, f);
    std::strcpy(p.FormatName, f);
    p.Id = short(CLI_GetPatternMaxId() + 1);
    ASSERT_EQ(CLI_SetPattern(&p, 0), 0);
  }
  int both = 0;
  ASSERT_TRUE(Run(124, "REGISTER_PATTERN", [&](HWND dlg) {
    both = (RowOf(dlg, 106, "格子ABC") >= 0) + (RowOf(dlg, 106, "格子AB") >= 0);
    // Picking the shorter one chooses its own format, not the longer.
    Pick(dlg, 101, RowOf(dlg, 101, "格子AB"));
    EXPECT_EQ(Item(dlg, 106), "格子AB");
  }));
  EXPECT_EQ(both, 2);
}

// Needs no project, only the name. A tatami size gives 2 and takes precedence, as "ＧＬ６畳" shows
// with both parts in it; 割栗 or ＧＬ names give 1, and a name with neither, or an empty one, gives 0.
TEST(PatternFormatKind, ByTheNamesParts) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"畳４畳半", 2}, {"６畳間", 2}, {"８畳", 2}, {"割栗石", 1}, {"地盤ＧＬ", 1},
               {"ＧＬ６畳", 2}, {"水平線", 0}, {"", 0},
               // "奄" ends in the byte 0x82 and "f" is 0x66: with "Ｌ" after
               // them the bytes of "ＧＬ" appear, across a character boundary.
               {"奄fＬ", 0}};
  for (const Case& c : cases) EXPECT_EQ(DLG_PatternFormatKind(c.name), c.kind) << c.name;
}

}  // namespace
