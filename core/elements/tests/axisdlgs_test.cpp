// The grid-axis dialogs answered by script: span editing with its faults,
// what OK stores, the mark list with its renumbering, and the single axis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/elements/axes.h"
#include "core/elements/axisdata.h"
#include "core/elements/axisdlgs.h"
#include "core/elements/dispatch.h"
#include "core/elements/tests/elementfixture.h"
#include "core/shell/globals.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {


// Reads a list box row by row through messages. LB_GETTEXT takes no buffer size, so a row must fit
// in 128 bytes with its terminator. A count of zero or an error value below it gives an empty
// vector.
std::vector<std::string> ListRows(HWND d, int id) {
  std::vector<std::string> out;
  const int n = int(SendDlgItemMessageA(d, id, LB_GETCOUNT, 0, 0));
  for (int r = 0; r < n; ++r) {
    char buf[128] = {};
    SendDlgItemMessageA(d, id, LB_GETTEXT, WPARAM(r), LPARAM(buf));
    out.push_back(buf);
  }
  return out;
}

// One edit of the X side: first and last axis, span, the button.
void XEdit(HWND d, const char* a, const char* b, const char* s, int button) {
  // All three fields are rewritten on each call, so nothing carries over from the previous edit.
  // The button picks the operation: 1087 appends, 1090 inserts, 1092 changes and 1093 removes.
  SetDlgItemTextA(d, 1083, a);
  SetDlgItemTextA(d, 1084, b);
  SetDlgItemTextA(d, 1085, s);
  script::PressButton(d, button);
}

std::vector<std::string> StoredMarks(int (CAD_AxisData::*count)() const, void (CAD_AxisData::*get)(char**)) {
  // One spare slot keeps the array non-empty even when no marks are stored. The getter only fills
  // in pointers, and the return copies the texts into strings.
  std::vector<char*> p(size_t((AxisData.*count)()) + 1);
  (AxisData.*get)(p.data());
  return std::vector<std::string>(p.begin(), p.begin() + (AxisData.*count)());
}

using AxisDialogs = ElementTest;

// A trailing number counts up and keeps its leading zeros (X09 gives X10), while letters carry
// like digits and may grow (AZ gives BA, zz gives aaa). Nine Z's have no successor, since the
// carry would need a tenth letter.
TEST(MarkSuccessor, ByTheLastCharacter) {
  struct Case {
    const char* mark;
    const char* next;  // null: none
  } cases[] = {{"X9", "X10"}, {"X09", "X10"}, {"007", "008"}, {"XA", "XB"},      {"AZ", "BA"},
               {"Z", "AA"},   {"zz", "aaa"},  {"Y", "Z"},     {"A-", nullptr},   {"壁", nullptr},
               {"Ｘ1", "Ｘ2"}, {"", nullptr},  {"ZZZZZZZZZ", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    std::string next = "?";
    EXPECT_EQ(ELM_NextMark(c.mark, &next), c.next != nullptr);
    if (c.next) {
      EXPECT_EQ(next, c.next);
    }
  }
}

// The rows and messages are captured while the dialog is open and compared after it has closed.
// Each edit works on the list the previous one left, so the order of the calls matters.
TEST_F(AxisDialogs, SpansAreEditedWithTheirChecksAndOkStoresDefaultMarks) {
  std::vector<std::string> appended, inserted, removed, changed;
  std::string zero, adding, empty;
  script::OnDialog("AXIS_BUNDLE", [&](HWND d) {
    XEdit(d, "1", "4", "3000", 1087);  // spans 1 to 3
    // Three spans end at axis 4, so the append fills the gap from there to axis 8: four spans of
    // 1000, seven rows in all.
    XEdit(d, "6", "8", "1000", 1087);  // beyond the list: 4 to 7
    appended = ListRows(d, 1086);
    XEdit(d, "4", "9", "", 1093);  // removes 4 to 7
    // Two new spans go in at 2 and 3, and the old spans 2 and 3 move to 4 and 5.
    XEdit(d, "2", "4", "1500", 1090);
    inserted = ListRows(d, 1086);
    XEdit(d, "4", "9", "", 1093);
    removed = ListRows(d, 1086);
    // Three spans remain here. Axes 2 to 6 cover spans 2 to 5, so two are replaced, two are added
    // and the list has five.
    XEdit(d, "2", "6", "2500", 1092);  // replaces 2, 3 and lengthens
    changed = ListRows(d, 1086);
    XEdit(d, "1", "2", "0", 1092);
    zero = LastBox();
    // Axis 2 lies inside the list, and appending there is refused.
    XEdit(d, "2", "4", "100", 1087);
    adding = LastBox();
    // The refused OK leaves the dialog open, so the Y spans can still be entered below.
    script::PressButton(d, 1);  // no Y spans yet
    empty = LastBox();
    SetDlgItemTextA(d, 1094, "1");
    SetDlgItemTextA(d, 1095, "3");
    SetDlgItemTextA(d, 1096, "4000");
    script::PressButton(d, 1098);
    script::PressButton(d, 1);
  });
  EXPECT_EQ(ELM_ExecElementCommand(525), 1);
  EXPECT_EQ(CommandState.Command, &AxisBundleCom);
  ASSERT_EQ(appended.size(), 7u);
  EXPECT_EQ(appended[3], "   4 ～   5 1000.00");
  EXPECT_EQ(inserted, (std::vector<std::string>{"   1 ～   2 3000.00", "   2 ～   3 1500.00", "   3 ～   4 1500.00",
                                                  "   4 ～   5 3000.00", "   5 ～   6 3000.00"}));
  EXPECT_EQ(removed.size(), 3u);
  ASSERT_EQ(changed.size(), 5u);
  EXPECT_EQ(changed[1], "   2 ～   3 2500.00");
  EXPECT_EQ(changed[4], "   5 ～   6 2500.00");
  EXPECT_EQ(zero, "入力スパン値に誤りがあります。");
  EXPECT_EQ(adding, "指定された番号には追加できません。");
  EXPECT_EQ(empty, "Ｙ方向の通り芯が設定されていません。");
  // Five spans have six axes, so there is one mark more than spans on each side.
  EXPECT_EQ(AxisData.CountX(), 5);
  EXPECT_EQ(StoredMarks(&CAD_AxisData::CountXMark, &CAD_AxisData::GetXMarks),
            (std::vector<std::string>{"X1", "X2", "X3", "X4", "X5", "X6"}));
  EXPECT_EQ(StoredMarks(&CAD_AxisData::CountYMark, &CAD_AxisData::GetYMarks),
            (std::vector<std::string>{"Y1", "Y2", "Y3"}));
}

// The Y side is filled so that X is the only one missing. The entered Y span is dropped on
// closing, because only an accepted OK stores the lists.
TEST_F(AxisDialogs, TheFrameCloseStartsNoGridAndAnEmptyXIsNamed) {
  std::string message;
  script::OnDialog("AXIS_BUNDLE", [&](HWND d) {
    SetDlgItemTextA(d, 1094, "1");
    SetDlgItemTextA(d, 1095, "2");
    SetDlgItemTextA(d, 1096, "4000");
    script::PressButton(d, 1098);
    script::PressButton(d, 1);
    message = LastBox();
    SendMessageA(d, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(ELM_ExecElementCommand(525), 0);
  EXPECT_EQ(message, "Ｘ方向の通り芯が設定されていません。");
  EXPECT_NE(CommandState.Command, &AxisBundleCom);
  EXPECT_EQ(AxisData.CountY(), 0);
}

TEST_F(AxisDialogs, TheMarkListRenumbersFromItsFirstMark) {
  AnswerGrid("6000,6000,6000", "4000");
  Menu(525);
  std::vector<std::string> shown, a1, y, hyphen;
  std::string twoLines;
  auto change = [](HWND d, int row, const char* text) {
    SendDlgItemMessageA(d, 1104, LB_SETCURSEL, WPARAM(row), 0);
    SetDlgItemTextA(d, 1103, text);
    script::PressButton(d, 1107);
  };
  // Both scripts must be registered before the run: button 1102 of the outer dialog opens this one
  // while the outer is still up.
  script::OnDialog("AXIS_BDL_MARK_EDIT", [&](HWND d) {
    shown = ListRows(d, 1104);
    change(d, 0, "A1");
    a1 = ListRows(d, 1104);
    change(d, 0, "Y");
    y = ListRows(d, 1104);
    change(d, 1, "Q");  // not the first: only that one
    // C- has no successor, so only the first row changes and Q, AA and AB stay as they were.
    change(d, 0, "C-");
    twoLines = LastBox();
    hyphen = ListRows(d, 1104);
    script::PressButton(d, 1);
  });
  script::OnDialog("AXIS_BUNDLE", [](HWND d) {
    script::PressButton(d, 1102);
    script::PressButton(d, 2);  // the marks stay stored
  });
  // The result is 0 because the outer dialog was cancelled, yet the marks accepted in the inner
  // one are kept.
  EXPECT_EQ(ELM_RunAxisBundleDialog(), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"X1", "X2", "X3", "X4"}));
  EXPECT_EQ(a1, (std::vector<std::string>{"A1", "A2", "A3", "A4"}));
  EXPECT_EQ(y, (std::vector<std::string>{"Y", "Z", "AA", "AB"}));
  EXPECT_EQ(twoLines, "通り符号の自動変更できない文字が入力されました。\n個別に変更します。");
  EXPECT_EQ(hyphen, (std::vector<std::string>{"C-", "Q", "AA", "AB"}));
  EXPECT_EQ(StoredMarks(&CAD_AxisData::CountXMark, &CAD_AxisData::GetXMarks), hyphen);
}

TEST_F(AxisDialogs, TheSingleAxisMarkIsEmptyForALeadingFullWidthBlank) {
  AnswerGrid("6000", "4000");
  Menu(525);
  auto answer = [](const char* text) {
    std::string t = text;
    script::OnDialog("AXIS_INDV_MARK_EDIT", [=](HWND d) {
      SetDlgItemTextA(d, 1123, t.c_str());
      script::PressButton(d, 1126);  // right
      script::PressButton(d, 1);
    });
  };
  int n = 0;
  answer("　A");
  EXPECT_EQ(ELM_RunAxisMarkDialog(), 1);
  EXPECT_STREQ(AxisData.GetLastMark(), "");
  EXPECT_EQ(AxisData.CountIndvMark(&n), 0);
  answer("X2");  // listed already: the last mark, not a typed one
  ELM_RunAxisMarkDialog();
  EXPECT_STREQ(AxisData.GetLastMark(), "X2");
  EXPECT_EQ(AxisData.CountIndvMark(&n), 0);
  answer("K7");
  ELM_RunAxisMarkDialog();
  EXPECT_EQ(AxisData.CountIndvMark(&n), 1);
  // The side is the button's offset from 1124, so 1126 gives 2.
  EXPECT_EQ(AxisData.GetIndvMarkPos(), 2);
  // The list: typed marks first, then Y, then X (each group reversed).
  std::vector<std::string> listed;
  // This script replaces the typed answer and only reads the list. X2 appears once although it was
  // also entered by hand, since a mark already listed is not added again.
  script::OnDialog("AXIS_INDV_MARK_EDIT", [&](HWND d) {
    listed = ListRows(d, 1124);
    SendMessageA(d, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(ELM_RunAxisMarkDialog(), 0);
  EXPECT_EQ(listed, (std::vector<std::string>{"K7", "Y2", "Y1", "X2", "X1"}));
}

}  // namespace
}  // namespace elmtest
