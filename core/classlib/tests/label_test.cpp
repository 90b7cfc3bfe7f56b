/*
 * Opens a dialog and checks how its static text, label, frames and picture paint, move and answer
 * clicks. The dialog, the controls on it and their event handlers are globals tied together by
 * address. RunLabelDialog opens the dialog and runs a test's body from a script hook while the
 * windows exist, then closes it. Handlers add a name to events, which shows what fired and in what
 * order. Because the controls are shared by the tests, a changed style has to be put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/label.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/module.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"
#include "platform/user/user.h"
#include "core/classlib/tests/testmodule.h"

namespace {

// Declared ahead because the two need each other: the dialog is constructed with the procedure,
// and the procedure calls the dialog.
INT_PTR LabelProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX LabelDialog(42, LabelProc, "LABEL_DLG");
INT_PTR LabelProc(HWND h, UINT m, WPARAM w, LPARAM l) { return LabelDialog.DefWndProc(h, m, unsigned(w), long(l)); }

char fixedText[] = "固定の文字";
// Globals in one file are constructed from top to bottom, so the dialog has to stand before its
// controls and the controls before the events that point at them.
C_STATIC fixed(&LabelDialog, 301, fixedText);
C_LABEL name(&LabelDialog, 302, 0x05);  // no text of its own: the item's
C_FRAME box(&LabelDialog, 303, 0x1100);
C_PICTURE picture(&LabelDialog, 304);
C_FRAME drawn(&LabelDialog, 0x08);  // no id: drawn on the dialog

std::vector<std::string> events;
// Checks the shared paint slot from inside a paint: it holds the picture's device context between
// BeginPaint and EndPaint and is null afterwards. The red square covers pixel 3,3, which the test
// reads later.
int OnPicturePaint(unsigned int, unsigned int, long) {
  events.push_back("picture3");
  HDC dc = picture.BeginPaint();
  EXPECT_EQ(CLIB_PaintSlot(), dc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 8, 8};
  FillRect(dc, &r, red);
  DeleteObject(red);
  picture.EndPaint();
  EXPECT_EQ(CLIB_PaintSlot(), nullptr);
  return 1;
}
int OnNameClick(unsigned int, unsigned int, long) {
  events.push_back("name11");
  return 1;
}
int OnBoxClick(unsigned int, unsigned int, long) {
  events.push_back("box11");
  return 1;
}
int OnDrawnClick(unsigned int, unsigned int, long) {
  events.push_back("drawn11");
  return 1;
}
C_EVENT p3(&picture, OnPicturePaint, unsigned(CLIB_EV_PAINT));
C_EVENT n11(&name, OnNameClick, unsigned(CLIB_EV_LBUTTONDOWN));
C_EVENT b11(&box, OnBoxClick, unsigned(CLIB_EV_LBUTTONDOWN));
C_EVENT d11(&drawn, OnDrawnClick, unsigned(CLIB_EV_LBUTTONDOWN));

// The frame class the dialog's drawn frame uses must be known too.
struct UseFrameModule : UseTestModule {
  // The base class is constructed first, so the test module is already in use when the frame class
  // is registered.
  UseFrameModule() { FrameClass.Regist("TKMD_FRAME"); }
};

// Columns of the window that hold a pixel of the colour.
std::vector<int> ColumnsOf(HWND h, COLORREF colour, int rows) {
  RECT rc;
  GetClientRect(h, &rc);
  HDC dc = GetDC(h);
  // Filled from left to right, each column at most once, so front() is the leftmost column with
  // the colour and back() the rightmost. An empty result means that the colour was not drawn.
  std::vector<int> cols;
  for (int x = 0; x < rc.right; ++x)
    for (int y = 0; y < std::min<int>(rows, rc.bottom); ++y)
      if (GetPixel(dc, x, y) == colour) {
        cols.push_back(x);
        break;
      }
  ReleaseDC(h, dc);
  return cols;
}

template <class F>
void RunLabelDialog(F body) {
  UseFrameModule use;
  script::Reset();
  events.clear();
  script::OnDialog("LABEL_DLG", [&](HWND dlg) {
    // Lets waiting messages, such as the first paints, run before the body, which would otherwise
    // find their events and update regions mixed with its own.
    Pump();
    body(dlg);
    // The hook closes the dialog itself, and the result of Create is checked after that.
    LabelDialog.Close();
  });
  ASSERT_EQ(LabelDialog.Create(), 1);
  script::Reset();
}

}  // namespace

TEST(Label, StaticShowsItsTextAndLabelPaintsItsItemsText) {
  RunLabelDialog([](HWND dlg) {
    fixed.Modify("別");
    char b[32];
    GetDlgItemTextA(dlg, 301, b, sizeof b);
    EXPECT_STREQ(b, "別");
    // Modify changed only the text shown in the item. Update brings back the text the control was
    // constructed with.
    fixed.Update();
    GetDlgItemTextA(dlg, 301, b, sizeof b);
    EXPECT_STREQ(b, fixedText);

    HWND h = GetDlgItem(dlg, 302);
    // Red sets the text's pixels apart from the background, so the columns found are those of the
    // text.
    name.Color(RGB(255, 0, 0));
    name.Update();
    RECT rc;
    GetClientRect(h, &rc);
    std::vector<int> cols = ColumnsOf(h, RGB(255, 0, 0), rc.bottom);
    ASSERT_FALSE(cols.empty());  // the item's own text was drawn
    // One line, centred: the text's columns sit around the middle.
    int mid = (cols.front() + cols.back()) / 2;
    EXPECT_NEAR(mid, rc.right / 2, 3);
    // Centred text must keep clear of the left edge; the multi-line style further down has to
    // start within the first four columns instead.
    EXPECT_GT(cols.front(), 4);

    // 0x45: multi-line, from the top left.
    name.m_style = 0x45;
    name.Update();
    cols = ColumnsOf(h, RGB(255, 0, 0), rc.bottom);
    ASSERT_FALSE(cols.empty());
    EXPECT_LE(cols.front(), 4);
    // The label is a global, so the style is put back for the checks that follow and for other
    // tests.
    name.m_style = 0x05;

    // Colour 0 is the system's window-text colour; the background the window's.
    name.Color(0);
    name.Update();
    EXPECT_FALSE(ColumnsOf(h, GetSysColor(COLOR_WINDOWTEXT), rc.bottom).empty());
    INT index = COLOR_WINDOWTEXT;
    // SetSysColors changes the colour for the whole system, so the old value is kept and restored
    // below.
    COLORREF before = GetSysColor(COLOR_WINDOWTEXT), blue = RGB(0, 0, 255);
    SetSysColors(1, &index, &blue);
    name.Update();
    EXPECT_FALSE(ColumnsOf(h, blue, rc.bottom).empty());  // follows the system colours
    SetSysColors(1, &index, &before);
    HDC dc = GetDC(h);
    EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_WINDOW));
    ReleaseDC(h, dc);
  });
}

TEST(Label, FrameSuppressedBarsAndPaintOnlyWhereAsked) {
  RunLabelDialog([](HWND dlg) {
    HWND h = GetDlgItem(dlg, 303);
    EXPECT_GT(box.Width(), 0);  // taken from the item
    // Leaves nothing to repaint. The black painted next is a marker that Paint must not touch
    // until the window is invalidated.
    ValidateRect(h, nullptr);
    HDC dc = GetDC(h);
    RECT all{0, 0, 400, 400};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(h, dc);
    box.Paint();  // nothing to repaint: nothing drawn
    dc = GetDC(h);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
    ReleaseDC(h, dc);
    // FALSE asks for no erasing of the background, so the new colour must come from the frame's
    // own painting.
    InvalidateRect(h, nullptr, FALSE);
    box.Paint();
    dc = GetDC(h);
    COLORREF fill = GetSysColor(COLOR_APPWORKSPACE);
    EXPECT_EQ(GetPixel(dc, 2, 2), fill);
    EXPECT_EQ(GetPixel(dc, 2, 0), fill);  // no etched bar along the top
    EXPECT_EQ(GetPixel(dc, 2, box.Height() - 2), fill);
    ReleaseDC(h, dc);
  });
}

TEST(Label, FrameWithoutIdInvalidatesItsOldPlace) {
  RunLabelDialog([](HWND dlg) {
    drawn.Create(10, 10, 30, 20);
    EXPECT_EQ(drawn.Left(), 10);
    // Clears the update region, so that what is found after the move was invalidated by the move
    // alone.
    ValidateRect(dlg, nullptr);
    drawn.Move(50, 10, 30, 20);
    RECT u{};
    ASSERT_TRUE(GetUpdateRect(dlg, &u, FALSE));
    // The frame covered columns 10 to 40 before the move. Unless that old area is invalidated too,
    // its picture would stay on the dialog.
    EXPECT_LE(u.left, 10);
    EXPECT_GE(u.right, 40);
    EXPECT_EQ(drawn.Left(), 50);
    // Painted by the dialog where it is now (inside, below the fixed text,
    // which as a child lies over the dialog's own drawing).
    InvalidateRect(dlg, nullptr, FALSE);
    UpdateWindow(dlg);
    HDC dc = GetDC(dlg);
    // 50,10 is the corner of the new place and shows the border colour; 55,27 lies inside its 20
    // rows and shows the fill.
    EXPECT_EQ(GetPixel(dc, 50, 10), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetPixel(dc, 55, 27), GetSysColor(COLOR_APPWORKSPACE));
    ReleaseDC(dlg, dc);
  });
}

TEST(Label, ClicksReachEveryFrameAndReportedMessagesBecomeEvents) {
  RunLabelDialog([](HWND dlg) {
    events.clear();
    // Handed to the dialog directly, so no window picks a target for the click. Both frames answer
    // and the label does not; its event comes only from a message to its own item, as below.
    LabelDialog.ControlProc(dlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(190, 100));
    EXPECT_EQ(events, (std::vector<std::string>{"box11", "drawn11"}));
    events.clear();
    SendMessageA(GetDlgItem(dlg, 302), WM_LBUTTONDOWN, MK_LBUTTON, 0);  // reported by the frame window
    EXPECT_EQ(events, std::vector<std::string>{"name11"});
  });
}

TEST(Label, PicturePaintsThroughTheSharedSlot) {
  RunLabelDialog([](HWND dlg) {
    events.clear();
    picture.Update();
    // Update only marks the item for painting here; the waiting paint message has to be delivered
    // before the handler's event is looked for.
    Pump();
    EXPECT_EQ(events, std::vector<std::string>{"picture3"});
    HWND h = GetDlgItem(dlg, 304);
    HDC dc = GetDC(h);
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 0, 0));
    ReleaseDC(h, dc);
    RECT r;
    // Nothing may be left to repaint after EndPaint, since a window with an update region keeps
    // getting paint messages.
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
  });
  // With no dialog and no id there is no window to paint on: BeginPaint gives null, and EndPaint
  // must cope with being called all the same.
  C_PICTURE unattached(nullptr, 0);
  EXPECT_EQ(unattached.BeginPaint(), nullptr);
  unattached.EndPaint();
}
