/*
 * Exercises check boxes, radio buttons, groups, push buttons and icon buttons, checking bound
 * variables, window state, logged events and drawn pixels. Part of the tests share one file-scope
 * dialog whose controls write to file-scope variables and whose handlers append to a common log. A
 * helper clears that log, runs a test body while the dialog is open and then closes it. The
 * variables keep their values between tests, so a test that depends on a starting value sets it
 * first. The other tests build their own owner window and work on local controls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/module.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"
#include "platform/user/user.h"
#include "platform/user/controls.h"
#include "core/classlib/tests/testmodule.h"

namespace {

// Declared ahead of its body because the dialog object takes its address while the body in turn
// calls that object.
INT_PTR ButtonProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX ButtonDialog(41, ButtonProc, "BUTTON_DLG");
INT_PTR ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) { return ButtonDialog.DefWndProc(h, m, unsigned(w), long(l)); }

// Storage bound to the controls below. `confirm` and `flag` differ in width so that check boxes
// are tested on an int as well as a short.
int confirm = 0;
short flag = 0;
int kind = 0;
int toggled = 0;
char okCaption[] = "実行";

C_CHECKBOX confirmBox(&ButtonDialog, 201, &confirm);
C_CHECKBOX flagBox(&ButtonDialog, 202, &flag);
// The buttons given `&kinds` share this one selection, held in `kind`: selecting a button stores
// that button's value, and 0 matches none of them.
C_GROUP kinds(&ButtonDialog, 210, &kind, nullptr);
C_RADIOBUTTON first(&ButtonDialog, &kinds, 211, 1);
C_RADIOBUTTON second(&ButtonDialog, &kinds, 212, 2);
C_RADIOBUTTON third(&ButtonDialog, &kinds, 213, 3);
C_PUSHBUTTON run(&ButtonDialog, 220, okCaption, 0);
// Has value 2 like `second`, so a selection of 2 turns on a radio button and an icon button
// together.
C_ICONBUTTON choice(&ButtonDialog, &kinds, 230, 2, nullptr);
C_ICONBUTTON toggle(&ButtonDialog, 231, &toggled, nullptr);
// The cast gives the null the type char*, which decides the constructor overload.
C_ICONBUTTON plainIcon(&ButtonDialog, 232, static_cast<char*>(nullptr));

// Handlers append here in the order they run, so comparing the whole vector checks the order as
// well as the set of events.
std::vector<std::string> events;
int Note(const char* what) {
  events.push_back(what);
  return 1;
}
int OnConfirmClick(unsigned int, unsigned int, long) { return Note("confirm16"); }
int OnConfirmDouble(unsigned int, unsigned int, long) { return Note("confirm17"); }
int OnThird(unsigned int, unsigned int, long) { return Note("third16"); }
int OnKinds(unsigned int, unsigned int, long) { return Note("kinds18"); }
int OnRun(unsigned int, unsigned int id, long) {
  EXPECT_EQ(id, 220u);
  return Note("run16");
}
int OnChoice(unsigned int, unsigned int, long) { return Note("choice16"); }
// These objects take the addresses of the controls above. Initialisation within a source file
// follows declaration order, so keep them below the dialog and its controls.
C_EVENT e1(&confirmBox, OnConfirmClick, unsigned(CLIB_EV_CLICKED));
C_EVENT e2(&confirmBox, OnConfirmDouble, unsigned(CLIB_EV_DBLCLK));
C_EVENT e3(&third, OnThird, unsigned(CLIB_EV_CLICKED));
C_EVENT e4(&kinds, OnKinds, unsigned(CLIB_EV_CHANGED));
C_EVENT e5(&run, OnRun, unsigned(CLIB_EV_CLICKED));
C_EVENT e6(&choice, OnChoice, unsigned(CLIB_EV_CLICKED));

bool IsChecked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// Sends the dialog the notification a button would send, with the id in the low word and the code
// in the high word: id 201 with BN_DOUBLECLICKED (5) gives 0x000500C9. SendMessage returns after
// handling, so callers need no Pump. The native button gets no click from this, so a changed check
// mark comes from the class's handling.
void Notify(HWND dlg, int id, int code) {
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

// Runs `body` from the script handler registered for the dialog's template name, so the window and
// its controls exist while it checks them. The handler holds `body` by reference, so it must not
// be run after this function returns. Checks on `events` may follow the call, because the log is
// cleared at the start and not at the end.
template <class F>
void RunButtonDialog(F body) {
  UseTestModule use;
  script::Reset();
  events.clear();
  script::OnDialog("BUTTON_DLG", [&](HWND dlg) {
    body(dlg);
    // Closing comes last because the body looks up controls by id in the live window.
    ButtonDialog.Close();
  });
  ASSERT_EQ(ButtonDialog.Create(), 1);
  script::Reset();
}

}  // namespace

TEST(CheckBox, OnlyOneChecksAndAClickStoresOne) {
  // A value that is neither 0 nor 1 tells a test for exactly 1 from a test for non-zero.
  confirm = 2;
  flag = 1;
  RunButtonDialog([](HWND dlg) {
    ButtonDialog.Update();
    events.clear();                     // the group reported its value
    EXPECT_FALSE(IsChecked(dlg, 201));  // 2 is not 1
    EXPECT_TRUE(IsChecked(dlg, 202));
    script::PressButton(dlg, 201);
    Pump();
    EXPECT_TRUE(IsChecked(dlg, 201));
    EXPECT_EQ(confirm, 1);
    script::PressButton(dlg, 202);
    Pump();
    EXPECT_EQ(flag, 0);
  });
  // Button 202 was clicked too, but `flagBox` has no event attached, so just the click on 201 is
  // logged.
  EXPECT_EQ(events, std::vector<std::string>{"confirm16"});
}

TEST(CheckBox, DoubleClickInvertsOnce) {
  confirm = 0;
  RunButtonDialog([](HWND dlg) {
    ButtonDialog.Update();
    events.clear();
    // From 0, the click stores 1 and the double click must leave it there. If both inverted,
    // `confirm` would end at 0 again.
    Notify(dlg, 201, BN_CLICKED);
    Notify(dlg, 201, BN_DOUBLECLICKED);
    EXPECT_TRUE(IsChecked(dlg, 201));
    EXPECT_EQ(confirm, 1);
  });
  // Both handlers still run, although the state changed once.
  EXPECT_EQ(events, (std::vector<std::string>{"confirm16", "confirm17"}));
}

TEST(ButtonGroup, SelectSwitchesRadioAndIconButtonsAndRaisesChanged) {
  kind = 1;
  RunButtonDialog([](HWND dlg) {
    ButtonDialog.Update();
    EXPECT_TRUE(IsChecked(dlg, 211));
    EXPECT_FALSE(IsChecked(dlg, 212));
    // This came from Update alone, as no button has been pressed yet.
    EXPECT_EQ(events, std::vector<std::string>{"kinds18"});
    events.clear();
    ButtonDialog.Update();  // the same value again still reports
    EXPECT_EQ(events, std::vector<std::string>{"kinds18"});
    events.clear();

    script::PressButton(dlg, 213);
    Pump();
    EXPECT_EQ(kind, 3);
    EXPECT_TRUE(IsChecked(dlg, 213));
    EXPECT_FALSE(IsChecked(dlg, 211));
    // `choice` stands for 2, so a selection of 3 leaves it off.
    EXPECT_EQ(choice.State(), 0);
    // The group's changed event comes before the button's own click event, so a click handler
    // already sees the new value in `kind`.
    EXPECT_EQ(events, (std::vector<std::string>{"kinds18", "third16"}));

    // The icon button of value 2 selects it for the whole group.
    events.clear();
    Notify(dlg, 230, BN_CLICKED);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(choice.State(), 1);
    // Radio button 212 also has value 2, so it follows the icon button without a click of its own.
    EXPECT_TRUE(IsChecked(dlg, 212));
    EXPECT_FALSE(IsChecked(dlg, 213));
    EXPECT_EQ(events, (std::vector<std::string>{"kinds18", "choice16"}));

    // Unchecking the checked radio button selects 0, a value no button has.
    second.Checked(0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(kinds.Select(), 0);
    for (int id : {211, 212, 213}) EXPECT_FALSE(IsChecked(dlg, id));
    EXPECT_EQ(choice.State(), 0);
    // Checking a radio button stores that button's value, 3 here, not the 1 passed as the
    // argument.
    third.Checked(1);
    EXPECT_EQ(kind, 3);

    // Selecting 1 first makes the return to 0 by Init visible.
    kinds.Select(1);
    ButtonDialog.Init();
    EXPECT_EQ(kind, 0);
    EXPECT_FALSE(IsChecked(dlg, 211));
  });
}

TEST(ButtonGroup, ShortVariableAndGroupWithoutWindow) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  short s = -3;
  C_GROUP g(&owner, &s);
  EXPECT_EQ(g.Select(), -3);                   // read at construction, sign-extended
  EXPECT_EQ(g.Create(0, 0, 10, 10), nullptr);  // no id: no window
  // 70000 does not fit in 16 bits: 70000 - 65536 leaves 4464 in `s`.
  g.Select(70000);
  EXPECT_EQ(s, short(70000 & 0xFFFF));
  g.Select(5);
  // Changes the variable behind the group's back. Input then copies the group's own selection, 5,
  // over the 9, so the data flows from control to variable.
  s = 9;
  EXPECT_EQ(g.Input(), 1);
  EXPECT_EQ(s, 5);
}

TEST(IconButton, ToggleAndPlainClick) {
  toggled = 0;
  RunButtonDialog([](HWND dlg) {
    ButtonDialog.Update();
    Notify(dlg, 231, BN_CLICKED);
    EXPECT_EQ(toggle.State(), 1);
    EXPECT_EQ(toggled, 1);
    HWND b = GetDlgItem(dlg, 231);
    HDC dc = GetDC(b);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));  // the look of a button that is on
    ReleaseDC(b, dc);
    Notify(dlg, 231, BN_CLICKED);
    EXPECT_EQ(toggled, 0);
    dc = GetDC(b);
    EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_BTNFACE));
    // The outermost pixel keeps the frame colour while the button is off, whereas the face colour
    // is read further in.
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    ReleaseDC(b, dc);

    // A push button reports its click with its id.
    script::PressButton(dlg, 220);
    Pump();
    // Update has already logged the group's event in this run, so just the last entry is compared.
    EXPECT_EQ(events.back(), "run16");
  });
}

TEST(IconButton, DrawsTheBitmapCentredAndGreyedWhenDisabled) {
  RunButtonDialog([](HWND dlg) {
    HWND b = GetDlgItem(dlg, 231);
    HDC screen = GetDC(nullptr);
    HBITMAP red = CreateCompatibleBitmap(screen, 4, 4);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, red);
    HBRUSH redBrush = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 4, 4};
    FillRect(mem, &all, redBrush);
    // The bitmap must leave this device context before the button draws it, since a bitmap can be
    // selected into one context at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    toggle.m_bitmap = red;  // a bitmap the button does not own
    RECT rc;
    GetClientRect(b, &rc);
    int cx = rc.right / 2, cy = rc.bottom / 2;
    toggle.Draw(CLIB_IS_UP);
    HDC dc = GetDC(b);
    EXPECT_EQ(GetPixel(dc, cx, cy), RGB(255, 0, 0));
    // The 4x4 image covers cx-2 to cx+1, so a point three pixels up and left of the centre shows
    // the button face.
    EXPECT_EQ(GetPixel(dc, cx - 3, cy - 3), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(b, dc);
    toggle.Draw(CLIB_IS_DISABLED);
    dc = GetDC(b);
    // Counts red over the same 4x4 area. An image drawn in full would give 16.
    int redCount = 0;
    for (int y = cy - 2; y < cy + 2; ++y)
      for (int x = cx - 2; x < cx + 2; ++x)
        if (GetPixel(dc, x, y) == RGB(255, 0, 0)) ++redCount;
    ReleaseDC(b, dc);
    EXPECT_LT(redCount, 16);  // dithered, not the whole image
    // `toggle` outlives this test, so it must drop the handle before the bitmap is deleted.
    toggle.m_bitmap = nullptr;
    DeleteObject(red);
    DeleteObject(redBrush);
  });
}

TEST(IconButton, PlainButtonDrawnDownOnlyForExactlySelected) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  C_ICONBUTTON plain(&owner, 5, static_cast<char*>(nullptr));
  HWND top = CreateWindowExA(0, "edit", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
  // The window is made by hand and attached, so DrawItem can be called directly with chosen state
  // bits.
  plain.Hwnd(CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 20, 20, top,
                             reinterpret_cast<HMENU>(5), nullptr, nullptr));
  auto pixel = [&] {
    HDC dc = GetDC(plain.Hwnd());
    COLORREF c = GetPixel(dc, 1, 1);
    ReleaseDC(plain.Hwnd(), dc);
    return c;
  };
  DRAWITEMSTRUCT d{};
  d.CtlID = 5;
  d.itemState = ODS_SELECTED;
  plain.DrawItem(&d);
  EXPECT_EQ(pixel(), GetSysColor(COLOR_BTNSHADOW));  // pressed line
  // The state is compared as a whole, not tested for one bit: with the focus bit added it no
  // longer equals ODS_SELECTED, and the button is drawn up.
  d.itemState = ODS_SELECTED | ODS_FOCUS;
  plain.DrawItem(&d);
  EXPECT_EQ(pixel(), RGB(255, 255, 255));  // raised bevel: drawn up
  // Destroying the parent also destroys the child button.
  DestroyWindow(top);
}

TEST(PushButton, MissingBitmapFailsAndKeepsWhatItShows) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  C_PUSHBUTTON b(&owner, 9, "x", 0x80);
  HWND top = CreateWindowExA(0, "edit", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  owner.Hwnd(top);
  ASSERT_NE(b.Create(0, 0, 30, 20), nullptr);
  EXPECT_EQ((GetWindowLongA(b.Hwnd(), GWL_STYLE) & BS_BITMAP), LONG_PTR(BS_BITMAP));
  char caption[16];
  b.GetCaption(caption, sizeof caption);
  EXPECT_STREQ(caption, "x");
  // Taken before the failing calls, so the later comparison shows that a failed load leaves the
  // displayed image alone.
  HBITMAP shown = reinterpret_cast<HBITMAP>(SendMessageA(b.Hwnd(), BM_GETIMAGE, 0, 0));
  char missing[] = "NO_SUCH_BITMAP";
  EXPECT_EQ(b.SetImage(missing), 0);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(b.Hwnd(), BM_GETIMAGE, 0, 0)), shown);
  EXPECT_EQ(b.SetImage(nullptr), 0);
  C_PUSHBUTTON plain(&owner, 10, "y", 0);
  EXPECT_EQ(plain.SetImage(missing), 0);  // neither bitmap nor icon style
  DestroyWindow(top);
}

TEST(IconButton, PlainClickFlashesDownAndComesBackUp) {
  RunButtonDialog([](HWND dlg) {
    HWND b = GetDlgItem(dlg, 232);
    auto corner = [&] {
      HDC dc = GetDC(b);
      COLORREF c = GetPixel(dc, 1, 1);
      ReleaseDC(b, dc);
      return c;
    };
    // Starting from the down look means that the later colour can only come from a redraw.
    plainIcon.Draw(CLIB_IS_DOWN);
    EXPECT_EQ(corner(), GetSysColor(COLOR_BTNSHADOW));
    events.clear();
    Notify(dlg, 232, BN_CLICKED);
    // The release reached the button itself, which drew itself up again.
    EXPECT_EQ(corner(), RGB(255, 255, 255));
    EXPECT_EQ(plainIcon.State(), 0);
  });
}

TEST(IconButton, ACopyNeverDeletesTheBitmap) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  HDC screen = GetDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  {
    C_ICONBUTTON owned(&owner, 5, static_cast<char*>(nullptr));
    owned.m_bitmap = bm;
    // This flag makes the destructor delete the bitmap. The copies below end first and must leave
    // it alone, although they hold the same handle.
    owned.m_ownsBitmap = true;  // as if loaded from its name
    {
      C_ICONBUTTON copy(owned);
      // Default construction followed by assignment covers the assignment operator, while `copy`
      // covers the copy constructor.
      C_ICONBUTTON assigned;
      assigned = owned;
      EXPECT_EQ(copy.m_bitmap, bm);
    }
    BITMAP info{};
    EXPECT_NE(GetObjectA(bm, sizeof info, &info), 0);  // still there
  }
  // GetObject returns 0 for a handle that no longer exists, which serves here as the test for
  // deletion.
  BITMAP info{};
  EXPECT_EQ(GetObjectA(bm, sizeof info, &info), 0);  // the owner deleted it
}

// Bitmap resources come with the drawing layer; the bitmap half of this test
// waits for it.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) __attribute__((weak));

TEST(PushButton, ImagesFromResourcesReplaceEachOtherOnlyWhenFound) {
  UseTestModule use;
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  HWND top = CreateWindowExA(0, "edit", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  owner.Hwnd(top);
  char icon[] = "BUTTON_ICON", bitmap[] = "BUTTON_BMP", missing[] = "NO_SUCH_IMAGE";
  C_PUSHBUTTON withIcon(&owner, 11, "i", 0x40);
  withIcon.Create(0, 0, 30, 20);
  EXPECT_EQ(withIcon.SetImage(icon), 1);
  // The 1 asks for the icon image. The bitmap checks below pass 0.
  LRESULT shownIcon = SendMessageA(withIcon.Hwnd(), BM_GETIMAGE, 1, 0);
  EXPECT_NE(shownIcon, 0);
  EXPECT_EQ(withIcon.SetIcon(missing), 0);
  EXPECT_EQ(SendMessageA(withIcon.Hwnd(), BM_GETIMAGE, 1, 0), shownIcon);

  // The weak declaration has a null address when nothing defines the function, so the bitmap half
  // is skipped instead of failing to link.
  if (LoadBitmapA) {
    C_PUSHBUTTON withBitmap(&owner, 12, "b", 0x80);
    withBitmap.Create(0, 0, 30, 20);
    EXPECT_EQ(withBitmap.SetImage(bitmap), 1);  // the first image is a success too
    auto shown = reinterpret_cast<HBITMAP>(SendMessageA(withBitmap.Hwnd(), BM_GETIMAGE, 0, 0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(withBitmap.SetBitmap(missing), 0);
    // The button still shows a bitmap that exists.
    EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(withBitmap.Hwnd(), BM_GETIMAGE, 0, 0)), shown);
    BITMAP info{};
    EXPECT_EQ(GetObjectA(shown, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 8);
    // Term must delete the loaded bitmap and also clear the member, so that no stale handle
    // remains for later use.
    withBitmap.Term();
    EXPECT_EQ(withBitmap.m_bitmap, nullptr);
    EXPECT_EQ(GetObjectA(shown, sizeof info, &info), 0);  // deleted by Term
  }
  DestroyWindow(top);
}
