// The clipboard shared with other programs, through a screen that stands
// in for the X selections: what another program holds is read as
// Shift-JIS text, what this one puts on the clipboard (text, a picture) is
// offered as UTF-8 and PNG, another program's copy takes the clipboard
// over, and an edit control's selection is offered as PRIMARY.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/encoding.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/presenter.h"
#include "platform/user/user.h"

namespace {

class Selections : public present::QuietPresenter {
 public:
  const char* Name() const override { return "selections"; }
  void OwnSelection(bool primary) override { ++owned[primary ? 1 : 0]; }
  bool ReadSelection(bool primary, std::string* utf8) override {
    const std::string& t = other[primary ? 1 : 0];
    if (t.empty()) return false;
    *utf8 = t;
    return true;
  }
  int owned[2] = {0, 0};
  std::string other[2];  // what another program holds, UTF-8
};

struct SharedClipboard : ::testing::Test {
  void SetUp() override { present::Install(&screen); }
  void TearDown() override {
    present::SelectionLost(false);
    present::SelectionLost(true);
    present::Install(nullptr);
  }
  static std::string Text(HANDLE h) {
    const char* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
    std::string t = p ? p : "";
    if (p) GlobalUnlock(h);
    return t;
  }
  static void PutText(const char* sjis) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, std::strlen(sjis) + 1);
    std::strcpy(static_cast<char*>(GlobalLock(mem)), sjis);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
  }
  Selections screen;
};

TEST_F(SharedClipboard, AnotherProgramsTextIsReadAsShiftJis) {
  present::SelectionLost(false);
  screen.other[0] = enc::Cp932ToUtf8("平面図テスト");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(Text(GetClipboardData(CF_TEXT)), "平面図テスト");
  EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
  CloseClipboard();
  EXPECT_EQ(screen.owned[0], 0) << "reading takes nothing over";
  screen.other[0].clear();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(SharedClipboard, TextPutOnTheClipboardIsOfferedAsUtf8UntilAnotherProgramCopies) {
  PutText("壁芯");
  EXPECT_EQ(screen.owned[0], 1);
  EXPECT_EQ(present::SelectionTargets(false), std::vector<std::string>{"UTF8_STRING"});
  std::string bytes;
  ASSERT_TRUE(present::SelectionBytes(false, "UTF8_STRING", &bytes));
  EXPECT_EQ(bytes, enc::Cp932ToUtf8("壁芯"));
  EXPECT_FALSE(present::SelectionBytes(false, "image/png", &bytes));
  // Another program's copy: the clipboard holds its text from then on.
  screen.other[0] = "ABC";
  present::SelectionLost(false);
  EXPECT_TRUE(present::SelectionTargets(false).empty());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(Text(GetClipboardData(CF_TEXT)), "ABC");
  CloseClipboard();
}

TEST_F(SharedClipboard, APictureIsOfferedAsPng) {
  HDC screenDc = GetDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(screenDc, 8, 4);
  ReleaseDC(nullptr, screenDc);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, bm);
  CloseClipboard();
  EXPECT_EQ(present::SelectionTargets(false), std::vector<std::string>{"image/png"});
  std::string png;
  ASSERT_TRUE(present::SelectionBytes(false, "image/png", &png));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n", 8), 0);
}

TEST_F(SharedClipboard, AnEditControlsSelectionIsOfferedAsPrimaryAndTheMiddleButtonPastesIt) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_VISIBLE | WS_POPUP | ES_AUTOHSCROLL, 0, 0, 200, 24, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "間取り");
  SetFocus(edit);
  SendMessageA(edit, WM_CHAR, 1, 0);  // Ctrl+A
  EXPECT_EQ(screen.owned[1], 1);
  std::string bytes;
  ASSERT_TRUE(present::SelectionBytes(true, "UTF8_STRING", &bytes));
  EXPECT_EQ(bytes, enc::Cp932ToUtf8("間取り"));
  // Another program's selection pastes where the middle button lets go.
  screen.other[1] = enc::Cp932ToUtf8("図");
  SendMessageA(edit, WM_MBUTTONDOWN, 0, MAKELPARAM(0, 10));
  SendMessageA(edit, WM_MBUTTONUP, 0, MAKELPARAM(0, 10));
  char text[64] = "";
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_EQ(std::string(text), "図間取り");
  DestroyWindow(edit);
}

}  // namespace
