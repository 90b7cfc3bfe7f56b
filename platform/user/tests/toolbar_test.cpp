// The tool bar, its tips and the status bar, driven as a frame drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/toolbar.h"
#include "platform/user/user.h"

namespace {

struct Seen {
  std::vector<int> commands;
  std::vector<UINT> notes;  // TTN_* codes
  std::vector<UINT_PTR> noteIds;
  std::vector<DRAWITEMSTRUCT> draws;
  const char* tip = "tip";
};
Seen* g_seen = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_seen) {
    if (msg == WM_COMMAND) g_seen->commands.push_back(LOWORD(wp));
    if (msg == WM_NOTIFY) {
      NMHDR* n = reinterpret_cast<NMHDR*>(lp);
      g_seen->notes.push_back(n->code);
      g_seen->noteIds.push_back(n->idFrom);
      if (n->code == TTN_NEEDTEXTA) reinterpret_cast<NMTTDISPINFOA*>(n)->lpszText = const_cast<char*>(g_seen->tip);
      return 0;
    }
    if (msg == WM_DRAWITEM) {
      g_seen->draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "ToolbarTestParent";
    RegisterClassA(&wc);
    parent_ = CreateWindowExA(0, "ToolbarTestParent", "p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    g_seen = &seen_;
  }
  void TearDown() override {
    g_seen = nullptr;
    DestroyWindow(parent_);
  }
  HWND Toolbar(DWORD extra = 0) {
    HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | extra, 0, 0, 300, 200, parent_,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
    SendMessageA(tb, TB_SETBITMAPSIZE, 0, MAKELONG(16, 15));
    SendMessageA(tb, TB_SETBUTTONSIZE, 0, MAKELONG(24, 22));
    return tb;
  }
  // A 16 x 15 picture: light grey with a green square in its middle.
  static HBITMAP Picture() {
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 16, 15);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all{0, 0, 16, 15}, mid{6, 5, 10, 9};
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192)), green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, grey);
    FillRect(dc, &mid, green);
    DeleteObject(grey);
    DeleteObject(green);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bm;
  }
  static void Add(HWND tb, int image, int id, BYTE state = TBSTATE_ENABLED, BYTE style = TBSTYLE_BUTTON) {
    TBBUTTON b{};
    b.iBitmap = image;
    b.idCommand = id;
    b.fsState = state;
    b.fsStyle = style;
    ASSERT_TRUE(SendMessageA(tb, TB_INSERTBUTTON, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&b)));
  }
  static RECT Item(HWND tb, int index) {
    RECT r{};
    SendMessageA(tb, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  HWND parent_ = nullptr;
  Seen seen_;
};

TEST_F(Bars, ButtonsKeepTheirStatesAndRowsWrapTheLayout) {
  HWND tb = Toolbar();
  for (int i = 0; i < 35; ++i) Add(tb, 0, 100 + i);
  EXPECT_EQ(SendMessageA(tb, TB_BUTTONCOUNT, 0, 0), 35);
  // One row: across.
  EXPECT_EQ(Item(tb, 34).left, 34 * 24);
  EXPECT_EQ(Item(tb, 34).top, 0);
  RECT bound{};
  SendMessageA(tb, TB_SETROWS, MAKEWPARAM(7, FALSE), reinterpret_cast<LPARAM>(&bound));
  EXPECT_EQ(SendMessageA(tb, TB_GETROWS, 0, 0), 7);
  EXPECT_EQ(bound.right, 5 * 24);  // seven rows of five
  EXPECT_EQ(bound.bottom, 7 * 22);
  EXPECT_EQ(Item(tb, 5).left, 0);
  EXPECT_EQ(Item(tb, 5).top, 22);
  // More rows than buttons are never given.
  SendMessageA(tb, TB_SETROWS, MAKEWPARAM(50, FALSE), 0);
  EXPECT_EQ(SendMessageA(tb, TB_GETROWS, 0, 0), 35);

  EXPECT_EQ(SendMessageA(tb, TB_ISBUTTONENABLED, 101, 0), TRUE);
  SendMessageA(tb, TB_ENABLEBUTTON, 101, MAKELONG(FALSE, 0));
  EXPECT_EQ(SendMessageA(tb, TB_ISBUTTONENABLED, 101, 0), FALSE);
  SendMessageA(tb, TB_CHECKBUTTON, 102, MAKELONG(TRUE, 0));
  EXPECT_EQ(SendMessageA(tb, TB_ISBUTTONCHECKED, 102, 0), TRUE);
  EXPECT_EQ(SendMessageA(tb, TB_ISBUTTONCHECKED, 999, 0), -1);  // no such button
  EXPECT_EQ(SendMessageA(tb, TB_COMMANDTOINDEX, 110, 0), 10);
}

TEST_F(Bars, ASeparatorIsAsWideAsItsImageAndAnswersToItsCommand) {
  HWND tb = Toolbar();
  Add(tb, 0, 501);
  Add(tb, 0, 0, TBSTATE_ENABLED, TBSTYLE_SEP);   // the default width
  Add(tb, 60, 7000, TBSTATE_ENABLED, TBSTYLE_SEP);  // a control's place
  Add(tb, 0, 0);                                   // an empty slot of command 0
  RECT plain = Item(tb, 1), wide = Item(tb, 2);
  EXPECT_EQ(plain.right - plain.left, 8);
  EXPECT_EQ(wide.right - wide.left, 60);
  EXPECT_EQ(Item(tb, 3).left, wide.right);
  EXPECT_EQ(SendMessageA(tb, TB_COMMANDTOINDEX, 7000, 0), 2);
  EXPECT_TRUE(SendMessageA(tb, TB_HIDEBUTTON, 7000, MAKELONG(TRUE, 0)));
  EXPECT_EQ(SendMessageA(tb, TB_ISBUTTONHIDDEN, 7000, 0), TRUE);
  EXPECT_EQ(Item(tb, 3).left, plain.right);
  // Command 0 still names the button, never a separator.
  EXPECT_EQ(SendMessageA(tb, TB_COMMANDTOINDEX, 0, 0), 3);
}

TEST_F(Bars, AClickOnAnEnabledButtonSendsItsCommandToTheNotificationWindow) {
  HWND tb = Toolbar();
  Add(tb, 0, 501);
  Add(tb, 0, 0, TBSTATE_ENABLED, TBSTYLE_SEP);
  Add(tb, 0, 502, TBSTATE_INDETERMINATE);
  RECT sep = Item(tb, 1);
  EXPECT_EQ(sep.right - sep.left, 8);
  RECT a = Item(tb, 0), c = Item(tb, 2);
  script::Click(tb, a.left + 5, a.top + 5);
  script::Click(tb, c.left + 5, c.top + 5);  // greyed: nothing
  Pump();
  EXPECT_EQ(seen_.commands, std::vector<int>{501});
  // Another window may take the notifications.
  HWND other =
      CreateWindowExA(0, "ToolbarTestParent", "o", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(tb, TB_SETPARENT, reinterpret_cast<WPARAM>(other), 0)), parent_);
  script::Click(tb, a.left + 5, a.top + 5);
  Pump();
  EXPECT_EQ(seen_.commands.size(), 2u);  // the other window heard it (same recorder)
  DestroyWindow(other);
}

TEST_F(Bars, TheMouseOverAButtonAsksForItsTipAndLeavingItPopsIt) {
  HWND tb = Toolbar(TBSTYLE_TOOLTIPS);
  Add(tb, 0, 601);
  Add(tb, 0, 602);
  RECT a = Item(tb, 0), b = Item(tb, 1);
  seen_.tip = "保存 (Ctrl+S)";
  SendMessageA(tb, WM_MOUSEMOVE, 0, MAKELPARAM(a.left + 3, a.top + 3));
  ASSERT_EQ(seen_.notes.size(), 1u);
  EXPECT_EQ(seen_.notes[0], TTN_NEEDTEXTA);
  EXPECT_EQ(seen_.noteIds[0], 601u);
  HWND tip = reinterpret_cast<HWND>(SendMessageA(tb, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(IsWindowVisible(tip));
  char text[64] = {};
  GetWindowTextA(tip, text, sizeof text);
  EXPECT_STREQ(text, "保存 (Ctrl+S)");
  // The same button again asks nothing; the next one pops the first.
  SendMessageA(tb, WM_MOUSEMOVE, 0, MAKELPARAM(a.left + 4, a.top + 4));
  SendMessageA(tb, WM_MOUSEMOVE, 0, MAKELPARAM(b.left + 3, b.top + 3));
  ASSERT_EQ(seen_.notes.size(), 3u);
  EXPECT_EQ(seen_.notes[1], TTN_POP);
  EXPECT_EQ(seen_.noteIds[2], 602u);
  SendMessageA(tb, WM_MOUSEMOVE, 0, MAKELPARAM(290, 190));  // over no button
  EXPECT_EQ(seen_.notes.back(), TTN_POP);
  EXPECT_FALSE(IsWindowVisible(tip));
}

// The pointer that leaves the bar for another window sends the bar no move
// of its own: the tip still goes (it stayed over the drawing view before).
TEST_F(Bars, ATipGoesWhenThePointerMovesOnIntoAnotherWindow) {
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT, 0, 0,
                            300, 30, parent_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  Add(tb, 0, 601);
  RECT a = Item(tb, 0);
  vclock::Advance(0);
  ASSERT_TRUE(script::MouseMove(tb, a.left + 3, a.top + 3));
  Pump();
  HWND tip = reinterpret_cast<HWND>(SendMessageA(tb, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(IsWindowVisible(tip));
  // Over the parent below the bar, no move reaches the bar at all.
  ASSERT_TRUE(script::MouseMove(parent_, 200, 150));
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip)) << "nothing told the bar yet";
  vclock::Advance(500);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(seen_.notes.back(), TTN_POP);
  EXPECT_EQ(vclock::NextTimerIn(), -1) << "the bar stops looking once the pointer is gone";
  // Back over the button, the tip shows again.
  ASSERT_TRUE(script::MouseMove(tb, a.left + 4, a.top + 4));
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip));
  DestroyWindow(tb);
}

TEST_F(Bars, PicturesAreCopiedAndPaintedOnTheirButtons) {
  HWND tb = Toolbar();
  HBITMAP pic = Picture();
  TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(pic)};
  int image = static_cast<int>(SendMessageA(tb, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&ab)));
  EXPECT_EQ(image, 0);
  DeleteObject(pic);  // the bar keeps its own copy
  Add(tb, image, 700);
  Add(tb, image, 701, TBSTATE_INDETERMINATE);
  UpdateWindow(tb);
  HDC dc = GetDC(tb);
  RECT a = Item(tb, 0), b = Item(tb, 1);
  int ax = a.left + 4 + 7, ay = a.top + 3 + 6;  // the picture is centred in the button
  EXPECT_EQ(GetPixel(dc, ax, ay), RGB(0, 255, 0));
  // A greyed button shows no colour of its picture.
  EXPECT_NE(GetPixel(dc, b.left + 4 + 7, b.top + 3 + 6), RGB(0, 255, 0));
  ReleaseDC(tb, dc);
}

TEST_F(Bars, StatusPartsTextsAndOwnerDrawnParts) {
  HWND sb = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 280, 400, 20, parent_,
                            reinterpret_cast<HMENU>(9), nullptr, nullptr);
  int rights[3] = {100, 250, -1};
  ASSERT_TRUE(SendMessageA(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
  EXPECT_EQ(SendMessageA(sb, SB_GETPARTS, 0, 0), 3);
  SendMessageA(sb, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("(0,0)-(10,20)"));
  char text[64] = {};
  LRESULT len = SendMessageA(sb, SB_GETTEXTLENGTHA, 1, 0);
  EXPECT_EQ(LOWORD(len), 13);
  SendMessageA(sb, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "(0,0)-(10,20)");
  RECT r{};
  SendMessageA(sb, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.right, 400);  // -1: to the end
  static const char line[] = "prompt";
  SendMessageA(sb, SB_SETTEXTA, 0 | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(line));
  UpdateWindow(sb);
  ASSERT_EQ(seen_.draws.size(), 1u);
  EXPECT_EQ(seen_.draws[0].itemID, 0u);
  EXPECT_EQ(seen_.draws[0].CtlID, 9u);
  EXPECT_EQ(reinterpret_cast<const char*>(seen_.draws[0].itemData), line);
  EXPECT_FALSE(SendMessageA(sb, SB_SETPARTS, 300, reinterpret_cast<LPARAM>(rights)));  // too many parts
}

TEST_F(Bars, AStatusBarWithoutASetFontWritesInTheGuiFont) {
  HWND sb = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 280, 400, 20, parent_, nullptr,
                            nullptr, nullptr);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(sb, WM_GETFONT, 0, 0));
  EXPECT_EQ(font, GetStockObject(DEFAULT_GUI_FONT));
  // The widest view rectangle a drawing shows fits a 200-pixel pane in it,
  // as it does on the system the panes were sized for; in the device
  // context's own system font it does not.
  static const char rect[] = "(-15391,-10834)-(15391,10834)";
  HDC dc = GetDC(sb);
  SIZE gui{}, system{};
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32A(dc, rect, int(sizeof rect - 1), &gui);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextExtentPoint32A(dc, rect, int(sizeof rect - 1), &system);
  SelectObject(dc, old);
  ReleaseDC(sb, dc);
  EXPECT_LT(gui.cx, 200 - 4);
  EXPECT_GT(system.cx, 200);
  // A font set is the one given back.
  HGDIOBJ other = GetStockObject(ANSI_VAR_FONT);
  SendMessageA(sb, WM_SETFONT, reinterpret_cast<WPARAM>(other), FALSE);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(sb, WM_GETFONT, 0, 0)), other);
}

}  // namespace
