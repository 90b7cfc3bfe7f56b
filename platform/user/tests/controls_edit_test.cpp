#include <cstring>
#include <tuple>

#include "platform/user/tests/controls_test.h"

using namespace ctltest;

namespace {

LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(h, msg, wp, lp); }
LPARAM Str(const char* s) { return reinterpret_cast<LPARAM>(s); }

struct EditTest : Fixture {
  HWND Make(DWORD style, const char* text = "") {
    dlg = MakeDialog(
        {Control("edit", 50, style | WS_BORDER | WS_TABSTOP, 5, 5, 120, style & ES_MULTILINE ? 60 : 12, text),
         Control("button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 80, 40, 14, "OK")},
        rec);
    HWND e = GetDlgItem(dlg, 50);
    SetFocus(e);
    Send(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    rec.commands.clear();
    return e;
  }
  std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    Send(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
};

TEST_F(EditTest, FieldsByStyleTakeWhatTheyAllow) {
  struct Case {
    const char* name;
    DWORD style;
    const char* typed;
    const char* want;
  };
  const Case cases[] = {
      {"plain", 0, "ab 12", "ab 12"},
      {"number only", ES_NUMBER, "1a2-3", "123"},
      {"upper case", ES_UPPERCASE, "abC", "ABC"},
      {"lower case", ES_LOWERCASE, "AbC", "abc"},
      {"read only", ES_READONLY, "abc", ""},
      {"double-byte", 0, "線種", "線種"},
      {"enter ignored in one line", 0, "a\rb", "ab"},
  };
  for (const Case& c : cases) {
    rec = Records{};
    HWND e = Make(c.style);
    script::Type(c.typed);
    EXPECT_EQ(TextOf(e), c.want) << c.name;
    DestroyWindow(dlg);
  }
}

TEST_F(EditTest, LimitSelectionAndNotifications) {
  HWND e = Make(0);
  Send(e, EM_LIMITTEXT, 5);
  script::Type("abc");
  EXPECT_EQ(rec.Codes(50), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  rec.commands.clear();
  script::Type("表示");  // only one double-byte character still fits; it is never split
  EXPECT_EQ(TextOf(e), "abc表");
  std::vector<int> codes = rec.Codes(50);
  EXPECT_EQ(codes.back(), EN_MAXTEXT);
  Send(e, EM_SETSEL, 1, 4);  // the end falls inside 表: it moves back to the character's start
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{1, 3}));
  Send(e, EM_REPLACESEL, FALSE, Str("XY"));
  EXPECT_EQ(TextOf(e), "aXY表");
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{3, 3}));
  script::Key(VK_HOME);
  script::Key(VK_RIGHT, true);
  script::Key(VK_RIGHT, true);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 2}));
  script::Key(VK_DELETE);
  EXPECT_EQ(TextOf(e), "Y表");
  script::Key(VK_END);
  script::Type("\b");
  EXPECT_EQ(TextOf(e), "Y");  // a backspace takes the whole double-byte character
  EXPECT_TRUE(Send(e, EM_GETMODIFY));
  SetWindowTextA(e, "new");
  EXPECT_FALSE(Send(e, EM_GETMODIFY));
  EXPECT_FALSE(Send(e, EM_CANUNDO));
  // Leaving and entering report the focus.
  rec.commands.clear();
  SetFocus(GetDlgItem(dlg, IDOK));
  SetFocus(e);
  EXPECT_EQ(rec.Codes(50), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
}

TEST_F(EditTest, UndoClipboardAndPassword) {
  HWND e = Make(0);
  script::Type("abc");
  Send(e, EM_SETSEL, 0, 1);
  Send(e, WM_CUT);
  EXPECT_EQ(TextOf(e), "bc");
  Send(e, EM_SETSEL, 2, 2);
  Send(e, WM_PASTE);
  EXPECT_EQ(TextOf(e), "bca");
  EXPECT_TRUE(Send(e, EM_UNDO));
  EXPECT_EQ(TextOf(e), "bc");
  EXPECT_TRUE(Send(e, EM_UNDO));  // undoing the undo
  EXPECT_EQ(TextOf(e), "bca");
  DestroyWindow(dlg);

  rec = Records{};
  HWND pw = Make(ES_PASSWORD);
  EXPECT_EQ(Send(pw, EM_GETPASSWORDCHAR), '*');
  script::Type("secret");
  EXPECT_EQ(TextOf(pw), "secret");
  // A password is not copied out.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  Send(pw, EM_SETSEL, 0, -1);
  Send(pw, WM_COPY);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(EditTest, MultiLineLinesAndKeys) {
  HWND e = Make(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL);
  script::Type("一行目\rtwo\r");
  script::Type("3");
  EXPECT_EQ(TextOf(e), "一行目\r\ntwo\r\n3");
  EXPECT_EQ(Send(e, EM_GETLINECOUNT), 3);
  EXPECT_EQ(Send(e, EM_LINEINDEX, 1), 8);
  EXPECT_EQ(Send(e, EM_LINEINDEX, 3), -1);
  EXPECT_EQ(Send(e, EM_LINELENGTH, 8), 3);
  EXPECT_EQ(Send(e, EM_LINEFROMCHAR, 9), 1);
  char buf[16];
  WORD room = sizeof buf;
  std::memcpy(buf, &room, sizeof room);
  EXPECT_EQ(Send(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 6);
  EXPECT_EQ(std::string(buf, 6), "一行目");
  room = 3;  // a short buffer takes whole characters only
  std::memcpy(buf, &room, sizeof room);
  EXPECT_EQ(Send(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), 2);
  // Up goes to the line above, at the same place or its end.
  script::Key(VK_UP);
  DWORD a, b;
  std::tie(a, b) = Sel(e);
  EXPECT_EQ(Send(e, EM_LINEFROMCHAR, a), 1);
  script::Key(VK_HOME, false, true);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 0}));
  script::Key(VK_END, true, true);
  EXPECT_EQ(Sel(e).second, static_cast<DWORD>(TextOf(e).size()));
  // Enter in a field that keeps it breaks the line; the dialog stays open.
  Send(e, EM_SETSEL, 0, 0);
  script::Key(VK_RETURN);
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_EQ(Send(e, EM_GETLINECOUNT), 4);
}

TEST_F(EditTest, AClickPlacesTheCaretAndADragSelects) {
  HWND e = Make(0, "abcdef");
  EXPECT_EQ(TextOf(e), "abcdef");
  LRESULT p3 = Send(e, EM_POSFROMCHAR, 3);
  int x3 = static_cast<short>(LOWORD(p3));
  RECT c;
  GetClientRect(e, &c);
  script::Click(e, x3 + 1, c.bottom / 2);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{3, 3}));
  int x5 = static_cast<short>(LOWORD(Send(e, EM_POSFROMCHAR, 5)));
  script::MouseDown(e, x3 + 1, c.bottom / 2);
  script::MouseMove(e, x5 + 1, c.bottom / 2);
  script::MouseUp(e, x5 + 1, c.bottom / 2);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{3, 5}));
  EXPECT_EQ(LOWORD(Send(e, EM_CHARFROMPOS, 0, MAKELPARAM(x5 + 1, c.bottom / 2))), 5);
}

}  // namespace

namespace {

TEST_F(EditTest, AMultiLineFieldsOwnBarFollowsItsLines) {
  HWND e = Make(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL);
  EXPECT_TRUE(GetWindowLongA(e, GWL_STYLE) & WS_VSCROLL);  // kept, disabled, while all lines fit
  std::string text;
  for (int i = 0; i < 20; ++i) text += "行\r\n";
  SetWindowTextA(e, text.c_str());
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 20);
  EXPECT_GT(si.nPage, 0u);
  EXPECT_LT(si.nPage, 21u);
  SendMessageA(e, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 1);
  // The caret moved to the end brings the last line into view.
  Send(e, EM_SETSEL, static_cast<WPARAM>(text.size()), static_cast<LPARAM>(text.size()));
  int first = static_cast<int>(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_EQ(first + static_cast<int>(si.nPage), 21);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), first);
}

}  // namespace

namespace {

// Lines end at LF or CR LF, never at an LF taken as the trail byte of a
// double-byte character; the line messages read them after every change.
TEST_F(EditTest, LinesEndWhereNoCharacterTakesTheLineFeed) {
  HWND e = Make(ES_MULTILINE | ES_WANTRETURN);
  struct Case {
    const char* text;
    std::vector<LRESULT> starts;
  };
  const Case cases[] = {
      {"", {0}},
      {"a\r\nb\nc", {0, 3, 5}},
      {"\x82\n" "a", {0}},                      // a lead byte takes the LF
      {"\x82\x82\n" "a", {0, 3}},               // one character, then the LF
      {"\x82\x82\x82\n" "a\r\n", {0, 7}},       // the third lead takes the LF
      {"\x82\r\n" "a", {0, 3}},                 // the lead takes the CR only
      {"\x82\xa0\x82\n" "b\n\n", {0, 6, 7}},    // a single-byte kana before the run
      {"\x82\x60\n\x82\x60\r\n", {0, 3, 7}},    // double-byte characters ending lines
  };
  for (const Case& c : cases) {
    SetWindowTextA(e, c.text);
    ASSERT_EQ(Send(e, EM_GETLINECOUNT), LRESULT(c.starts.size())) << c.text;
    for (size_t k = 0; k < c.starts.size(); ++k) EXPECT_EQ(Send(e, EM_LINEINDEX, k), c.starts[k]) << c.text << " " << k;
  }
  // Typing changes the lines the messages give.
  SetWindowTextA(e, "ab");
  Send(e, EM_SETSEL, 1, 1);
  script::Type("\r");
  EXPECT_EQ(Send(e, EM_GETLINECOUNT), 2);
  EXPECT_EQ(Send(e, EM_LINEINDEX, 1), 3);
  script::Key(VK_BACK);
  EXPECT_EQ(Send(e, EM_GETLINECOUNT), 1);
  EXPECT_EQ(TextOf(e), "ab");
}

}  // namespace

namespace {

// A text handed over without a copy reads and scrolls as one set by
// SetWindowTextA; the caller gets the field's old text back, and a text
// with a NUL inside is copied up to it and stays the caller's.
TEST_F(EditTest, ATextHandedOverIsTheFieldsAndTheOldOneComesBack) {
  HWND e = Make(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, "old");
  std::string text;
  for (int i = 0; i < 30; ++i) text += "行" + std::to_string(i) + "\r\n";
  const std::string want = text;
  Send(e, EM_SETSEL, 2, 2);
  ASSERT_TRUE(TekumaSwapWindowText(e, &text));
  EXPECT_EQ(TextOf(e), want);
  EXPECT_EQ(text, "old");
  EXPECT_EQ(Send(e, EM_GETLINECOUNT), 31);
  EXPECT_EQ(Sel(e), (std::pair<DWORD, DWORD>{0, 0}));  // as after WM_SETTEXT
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 30);
  std::string withNul("ab\0cd", 5);
  ASSERT_TRUE(TekumaSwapWindowText(e, &withNul));
  EXPECT_EQ(TextOf(e), "ab");
  EXPECT_EQ(withNul, std::string("ab\0cd", 5));
  std::string none = "x";
  EXPECT_FALSE(TekumaSwapWindowText(nullptr, &none));
  EXPECT_EQ(none, "x");
}

}  // namespace
