/*
 * Drives C_TEXT and C_EDIT through real edit controls, mostly inside a dialog that a script plays.
 * Fields and their variables are globals bound once to TextDialog, and Reset gives the variables
 * known values before a test. RunTextDialog opens the dialog, lets the test body type and move the
 * focus, then closes it. Leaving a field is what triggers reading and checking, so results are
 * examined after Leave has pumped the queue. Tests of limits or styles build their own C_WINDOW
 * and edit control instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "platform/kernel/module.h"
#include "platform/user/dialog.h"
#include "platform/user/imm.h"
#include "platform/user/script.h"
#include "platform/user/user.h"
#include "core/classlib/tests/testmodule.h"

namespace {

// Declared ahead because the dialog's constructor needs the procedure and the procedure needs the
// dialog.
INT_PTR TextProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX TextDialog(40, TextProc, "TEXT_DLG");
INT_PTR TextProc(HWND h, UINT m, WPARAM w, LPARAM l) { return TextDialog.DefWndProc(h, m, unsigned(w), long(l)); }

short count = 0;
double scale = 0;
int total = 0;
// The bytes in after follow text directly, so a copy that runs over the 8 bytes shows up there.
struct {
  char text[8];
  char after[8];
} name;
int loose = 0;
char notes[16];

int accept = 1;
int checks = 0;
// Gets the address of the field's variable, already converted. accept decides the answer, so a
// test can refuse first and relent later.
int Checked(void* v) {
  ++checks;
  EXPECT_EQ(v, &scale);
  return accept;
}

char countInvalid[] = "数量";
char looseInvalid[] = "ゆるい";
// The fields hold on to TextDialog, which is why they are defined after it: globals of one source
// file are constructed in order. nameField and notesEdit are given no limit, yet their copies stop
// at the size of the array.
C_TEXT countField(&TextDialog, 101, &count, 6, 0x100, countInvalid);
C_TEXT scaleField(&TextDialog, 102, &scale, 10, 0x400, nullptr, Checked);
C_TEXT totalField(&TextDialog, 103, &total, 12, 0x2000 | 0x200);
C_TEXT nameField(&TextDialog, 104, name.text);
C_TEXT looseField(&TextDialog, 105, &loose, 8, 0x1000 | 0x200, looseInvalid);
C_EDIT notesEdit(&TextDialog, 106, notes);

int edits = 0;
int OnEdited(unsigned int, unsigned int, long) {
  ++edits;
  return 1;
}
C_EVENT nameEdited(&nameField, OnEdited, unsigned(CLIB_EV_EDITED));

std::string Text(HWND dlg, int id) {
  char b[128] = {};
  GetDlgItemTextA(dlg, id, b, sizeof b);
  return b;
}

// Enters a field as a person would: the focus moves there, then the keys.
void TypeInto(HWND dlg, int id, const char* text) {
  HWND f = GetDlgItem(dlg, id);
  SetFocus(f);
  Pump();
  // Selecting everything and sending a backspace empties the field first, so an empty text leaves
  // it blank. The cast below keeps the bytes of double-byte characters from being sign-extended.
  SendMessageA(f, EM_SETSEL, 0, -1);
  SendMessageA(f, WM_CHAR, '\b', 0);
  for (const char* p = text; *p; ++p) SendMessageA(f, WM_CHAR, WPARAM(static_cast<unsigned char>(*p)), 0);
}

void Leave(HWND dlg, int toId) {
  SetFocus(GetDlgItem(dlg, toId));
  // The pump lets messages posted by the focus change run, so a check or a return of the focus has
  // happened before the test looks.
  Pump();
}

int InvalidBoxes(const std::string& text) {
  int n = 0;
  for (const auto& s : script::History())
    if (s.kind == "messagebox" && s.text.find(text) != std::string::npos) ++n;
  return n;
}

void Reset() {
  count = 123;
  scale = 3.0;
  total = 1234567;
  std::memset(&name, 0, sizeof name);
  std::strcpy(name.text, "abc");
  // Filled without a terminator, so this array must be compared by length and not as a string.
  std::memset(name.after, 'z', sizeof name.after);
  loose = 4;
  std::strcpy(notes, "memo");
  accept = 1;
  checks = 0;
  edits = 0;
  script::Reset();
}

// Runs the dialog with the script body; the body ends by closing it.
template <class F>
void RunTextDialog(F body) {
  // The body runs while Create is still waiting, which makes capturing it by reference valid. A
  // failed ASSERT in the body returns from the body only, so the dialog is still closed.
  script::OnDialog("TEXT_DLG", [&](HWND dlg) {
    body(dlg);
    TextDialog.Close();
  });
  ASSERT_EQ(TextDialog.Create(), 1);
}

}  // namespace

TEST(TextField, ShowsEachVariableByItsType) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    EXPECT_EQ(Text(dlg, 101), "123");
    EXPECT_EQ(Text(dlg, 102), "3");  // the bare point removed
    EXPECT_EQ(Text(dlg, 103), "1,234,567");
    EXPECT_EQ(Text(dlg, 104), "abc");
    EXPECT_EQ(Text(dlg, 106), "memo");
    scale = 2.5;
    total = -1234;
    count = -5;
    // Changing a variable does not change the control; Update carries the new values over.
    TextDialog.Update();
    EXPECT_EQ(Text(dlg, 102), "2.5");
    EXPECT_EQ(Text(dlg, 103), "-1,234");
    EXPECT_EQ(Text(dlg, 101), "-5");
  });
}

TEST(TextField, ShortFieldRefusesOutOfRangeOnLeaving) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    // 40000 is above the short maximum of 32767, so the old value stays, one message appears and
    // the focus returns. Error gives 0 after a refusal and 1 once a value is accepted.
    TypeInto(dlg, 101, "40000");
    Leave(dlg, 105);
    EXPECT_EQ(count, 123);  // kept
    EXPECT_EQ(InvalidBoxes(std::string(countInvalid) + (Message.InvalidText() ? Message.InvalidText() : "")), 1);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));  // back in the field
    EXPECT_EQ(countField.Error(), 0);
    TypeInto(dlg, 101, "-32768");
    Leave(dlg, 105);
    EXPECT_EQ(count, -32768);
    EXPECT_EQ(countField.Error(), 1);
    EXPECT_EQ(InvalidBoxes(countInvalid), 1);  // no second message
  });
}

namespace {
struct CheckCase {
  const char* name;
  long style;
  const char* text;
  int accepted;
  int stored;  // the int variable afterwards (it starts at 4)
};
}  // namespace

// Refused texts leave the 4 in place. Accepted ones are converted to int, so "1.5" gives 1 and a
// number too large ends at 2147483647. The 23-digit text makes sure that the range check itself is
// not fooled by overflow.
TEST(TextField, StyleChecksAsATable) {
  const CheckCase cases[] = {
      {"short_max", 0x100, "32767", 1, 32767},
      {"short_over", 0x100, "32768", 0, 4},
      {"short_min", 0x20000, "-32768", 1, -32768},
      {"short_under", 0x20000, "-32769", 0, 4},
      {"short_huge", 0x100, "99999999999999999999999", 0, 4},
      {"integer_point", 0x200, "1.5", 0, 4},
      {"integer_letters", 0x200, "12a", 0, 4},
      {"integer_inner_blank", 0x200, "1 2", 0, 4},
      {"integer_blanks_signs", 0x200, " -12", 1, -12},
      {"number_point", 0x400, "1.5", 1, 1},
      {"number_two_points", 0x800, "1.2.3", 1, 1},
      {"empty_is_zero", 0x200, "", 1, 0},
      {"lone_sign_is_zero", 0x200, "-", 1, 0},
      {"unchecked_any_text", 0, "x7", 1, 0},
      {"int_saturates", 0x200, "99999999999", 1, 2147483647},
  };
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  HWND edit = CreateWindowExA(0, "edit", "", WS_VISIBLE, 0, 0, 50, 12, nullptr, nullptr, nullptr, nullptr);
  script::Reset();
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    int v = 4;
    C_TEXT field(&owner, 7, &v, 0, c.style);
    field.Hwnd(edit);
    SetWindowTextA(edit, c.text);
    EXPECT_EQ(field.Input(), c.accepted);
    EXPECT_EQ(v, c.stored);
  }
  // The owner has no window: refusals were reported to no one.
  DestroyWindow(edit);
}

TEST(TextField, CheckFunctionRefusesAfterStoring) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    accept = 0;
    TypeInto(dlg, 102, "7.25");
    Leave(dlg, 105);
    EXPECT_EQ(checks, 1);
    // The function sees the variable only after it has been written, so unlike a failed style
    // check its refusal leaves the new value behind.
    EXPECT_DOUBLE_EQ(scale, 7.25);  // converted, then refused
    EXPECT_EQ(scaleField.Error(), 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 102));
    accept = 1;
    Leave(dlg, 105);
    EXPECT_EQ(scaleField.Error(), 1);
  });
}

TEST(TextField, NoCheckOnLeavingButTheDialogReadChecks) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    TypeInto(dlg, 105, "1.5");
    Leave(dlg, 101);
    EXPECT_EQ(InvalidBoxes(looseInvalid), 0);
    // Leaving this field stores whatever the text converts to and shows no message. The same text
    // is refused once the whole dialog is read with Input.
    EXPECT_EQ(loose, 1);  // read unchecked, as atoi does
    EXPECT_EQ(TextDialog.Input(), 0);
    EXPECT_EQ(InvalidBoxes(looseInvalid), 1);
  });
}

TEST(TextField, SeparatorsReadBackAndAnEmptiedFieldStaysEmpty) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    TypeInto(dlg, 103, "7654321");
    Leave(dlg, 101);
    EXPECT_EQ(total, 7654321);
    EXPECT_EQ(Text(dlg, 103), "7,654,321");  // shown again with separators
    // Commas are accepted on input as well, although letters and points are refused for an integer
    // field.
    TypeInto(dlg, 103, "1,234,567");
    Leave(dlg, 101);
    EXPECT_EQ(total, 1234567);
    TypeInto(dlg, 103, "");
    Leave(dlg, 101);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(Text(dlg, 103), "");  // not "0"
  });
}

TEST(TextField, EnteringSelectsAndSwitchesTheInputMethod) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    HWND text = GetDlgItem(dlg, 104), number = GetDlgItem(dlg, 101);
    SetFocus(text);
    Pump();
    EXPECT_TRUE(ImmGetOpenStatus(ImmGetContext(text)));
    EXPECT_EQ(nameField.GetSelectStart(), 0);
    EXPECT_EQ(nameField.GetSelectEnd(), 3);
    SetFocus(number);
    Pump();
    EXPECT_FALSE(ImmGetOpenStatus(ImmGetContext(number)));
    countField.Style(0x100 | 0x4000);
    // The input method is switched on entering, so the focus has to leave the number field and
    // come back for the new style to count.
    SetFocus(text);
    Pump();
    SetFocus(number);
    Pump();
    EXPECT_TRUE(ImmGetOpenStatus(ImmGetContext(number)));
    // The fields are shared by the tests in this program, so a changed style has to be put back.
    countField.Style(0x100);
  });
}

TEST(TextField, TextCopiesAreBoundedAndEditsReported) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    edits = 0;
    // Seven double-byte characters, 14 bytes. Seven bytes fit before the zero, which would split
    // the fourth character, so three are kept.
    TypeInto(dlg, 104, "図面の名前です");
    EXPECT_GT(edits, 0);
    Leave(dlg, 101);
    EXPECT_STREQ(name.text, "図面の");  // 7 bytes and the zero, on a character boundary
    EXPECT_EQ(std::string(name.after, sizeof name.after), std::string(8, 'z'));
    // The focus enters the edit before its text is replaced, because the reading happens on the
    // way out.
    Leave(dlg, 106);
    SetDlgItemTextA(dlg, 106, "a long memo that does not fit");
    Leave(dlg, 101);  // an edit reads itself on leaving
    EXPECT_STREQ(notes, "a long memo tha");
  });
}

TEST(TextField, PointerBufferIsBoundedByTheLimit) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  char buffer[16];
  std::memset(buffer, 'z', sizeof buffer);
  // Passed as a pointer, the buffer has no known size, so the limit of 5 is the only bound: five
  // letters, a zero at index 5, and index 6 untouched.
  char* p = buffer;
  C_TEXT field(&owner, 7, p, 5);
  HWND edit = CreateWindowExA(0, "edit", "", WS_VISIBLE, 0, 0, 50, 12, nullptr, nullptr, nullptr, nullptr);
  field.Hwnd(edit);
  SetWindowTextA(edit, "abcdefghij");
  EXPECT_EQ(field.Input(), 1);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(buffer[6], 'z');
  DestroyWindow(edit);
}

TEST(TextField, InitEmptiesFieldAndVariable) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    TextDialog.Init();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(scale, 0.0);
    EXPECT_STREQ(name.text, "");
    EXPECT_STREQ(notes, "");
    EXPECT_EQ(Text(dlg, 101), "");
    EXPECT_EQ(Text(dlg, 106), "");
  });
}

TEST(TextField, ReadOnlyLookAnswersOnlyForItsOwnWindow) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  int v = 0;
  C_TEXT field(&owner, 7, &v, 0, 0x80);
  C_TEXT plain(&owner, 8, &v, 0, 0);
  HWND edit = CreateWindowExA(0, "edit", "", WS_VISIBLE, 0, 0, 50, 12, nullptr, nullptr, nullptr, nullptr);
  field.Hwnd(edit);
  plain.Hwnd(edit);
  HDC dc = GetDC(edit);
  // Handles are squeezed into the integer types of the colour message, so the comparison has to
  // work on the converted value.
  long self = long(reinterpret_cast<intptr_t>(edit));
  unsigned int dcWord = unsigned(reinterpret_cast<uintptr_t>(dc));
  EXPECT_EQ(field.CntrColorProc(nullptr, WM_CTLCOLOREDIT, dcWord, self), GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_BTNTEXT));
  // Another window whose handle shares the low 16 bits is not this field.
  EXPECT_EQ(field.CntrColorProc(nullptr, WM_CTLCOLOREDIT, dcWord, self ^ 0x10000), nullptr);
  EXPECT_EQ(plain.CntrColorProc(nullptr, WM_CTLCOLOREDIT, dcWord, self), nullptr);
  // Both fields carry the same window, and the owner still returns the brush of the one with the
  // read-only look.
  EXPECT_EQ(owner.ColorProc(nullptr, WM_CTLCOLOREDIT, dcWord, self), GetSysColorBrush(COLOR_BTNFACE));
  ReleaseDC(edit, dc);
  DestroyWindow(edit);
}

TEST(TextField, LeavingForAnotherProgramRunsNoCheck) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    HWND other = CreateWindowExA(0, "edit", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 12, nullptr, nullptr,
                                 nullptr, nullptr);
    TypeInto(dlg, 101, "40000");
    // The focus goes to a window outside the dialog. The bad text stays unchecked, with no
    // message, and the variable keeps its value.
    SetActiveWindow(other);
    SetFocus(other);
    Pump();
    EXPECT_EQ(InvalidBoxes(countInvalid), 0);
    EXPECT_EQ(count, 123);
    DestroyWindow(other);
  });
}

TEST(TextField, TwoRefusingFieldsDoNotTakeTheFocusFromEachOther) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    SetDlgItemTextA(dlg, 102, "abc");  // not a number, never entered yet
    TypeInto(dlg, 101, "40000");
    // The refusal in 101 pulls the focus back out of 102, whose text is bad too. If 102 checked
    // itself on that forced exit, the fields would pass the focus to and fro with a message each
    // time.
    Leave(dlg, 102);
    Pump();
    EXPECT_EQ(InvalidBoxes(countInvalid), 1);
    EXPECT_EQ(script::History().size(), 1u);  // one message, not a loop of them
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
    // Once the first is mended, the second checks itself as usual.
    TypeInto(dlg, 101, "7");
    Leave(dlg, 102);
    EXPECT_EQ(count, 7);
    Leave(dlg, 104);
    EXPECT_EQ(scaleField.Error(), 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 102));
  });
}

TEST(TextField, EditClosesTheInputMethodAndFieldsPaintTheirFrame) {
  UseTestModule use;
  Reset();
  RunTextDialog([](HWND dlg) {
    HWND text = GetDlgItem(dlg, 104), notes = GetDlgItem(dlg, 106);
    SetFocus(text);
    Pump();
    ASSERT_TRUE(ImmGetOpenStatus(ImmGetContext(text)));
    SetFocus(notes);
    Pump();
    EXPECT_FALSE(ImmGetOpenStatus(ImmGetContext(notes)));  // only style 0x4000 opens it

    // Style 0x08 is added only for this check; the corner pixel shows whether Paint drew the
    // frame.
    countField.Style(0x100 | 0x08);
    countField.Paint();
    HWND f = GetDlgItem(dlg, 101);
    HDC dc = GetDC(f);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    ReleaseDC(f, dc);
    countField.Style(0x100);
  });
}

TEST(TextField, SelectionReplaceLimitAndEditTexts) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  HWND top = CreateWindowExA(0, "edit", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  owner.Hwnd(top);
  char buffer[32] = "abcdef";
  C_TEXT field(&owner, 7, buffer, 0);
  HWND h = field.Create(0, 0, 80, 12);
  ASSERT_NE(h, nullptr);
  char got[32];
  GetWindowTextA(h, got, sizeof got);
  EXPECT_STREQ(got, "abcdef");  // a text variable is shown when the field is made
  // Positions 1 to 3 cover "bc", so the replacement turns "abcdef" into "aXYdef".
  field.SetSelect(1, 3);
  EXPECT_EQ(field.GetSelectStart(), 1);
  EXPECT_EQ(field.GetSelectEnd(), 3);
  field.Replace("XY");
  GetWindowTextA(h, got, sizeof got);
  EXPECT_STREQ(got, "aXYdef");
  field.Limit(4);
  EXPECT_EQ(SendMessageA(h, EM_GETLIMITTEXT, 0, 0), 4);

  C_EDIT edit(&owner, 8, 0, 0);
  edit.Create(0, 20, 80, 40);
  edit.SetText("図面の名前");
  edit.SetText(static_cast<char*>(nullptr));  // ignored
  // Four bytes and the zero hold exactly two of the five double-byte characters.
  char small[5];
  edit.GetText(small, sizeof small);
  EXPECT_STREQ(small, "図面");
  edit.GetText(static_cast<char*>(nullptr));  // nothing to fill
  // Three bytes hold one character and half of the next, so only the first is copied. With the
  // zero, at most four bytes may be written, which leaves index 4 alone.
  edit.Limit(3);
  char three[8];
  std::memset(three, 'z', sizeof three);
  edit.GetText(three);  // bounded by the limit and the zero
  EXPECT_STREQ(three, "図");
  EXPECT_EQ(three[4], 'z');
  EXPECT_EQ(edit.Input(), 1);  // no buffer: nothing read, always accepted
  DestroyWindow(top);
}
