#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/canvas.h"

namespace {

struct ScreenSize {
  ScreenSize(int w, int h) { TekumaSetScreenSize(w, h); }
  ~ScreenSize() { TekumaSetScreenSize(1920, 1080); }
};

}  // namespace

TEST(DeviceContext, DisplayCapabilities) {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  struct Case {
    int index, want;
  } cases[] = {
      {HORZRES, 1920},    {VERTRES, 1080},      {LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {BITSPIXEL, 32},
      {PLANES, 1},        {NUMCOLORS, -1},      {HORZSIZE, 508},  {VERTSIZE, 286},  {TECHNOLOGY, DT_RASDISPLAY},
      {PHYSICALWIDTH, 0}, {PHYSICALOFFSETX, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDeviceCaps(ic, c.index), c.want) << c.index;
  EXPECT_EQ(LOGPIXELSX, 88);
  EXPECT_EQ(LOGPIXELSY, 90);
  EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_BITBLT);
  EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_STRETCHDIB);
  EXPECT_TRUE(DeleteDC(ic));
  EXPECT_FALSE(DeleteDC(ic));  // a handle goes once
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 0);
}

TEST(DeviceContext, ScreenSizeIsSettable) {
  ScreenSize s(800, 600);
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
  SIZE sz = TekumaGetScreenSize();
  EXPECT_EQ(sz.cx, 800);
  DeleteDC(dc);
}

TEST(DeviceContext, VirtualPrinterFollowsDeviceMode) {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
  dm.dmPaperSize = DMPAPER_A3;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPrintQuality = 300;
  HDC p = CreateDCA("winspool", "Tekuma Printer", nullptr, &dm);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetDeviceCaps(p, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(p, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(p, PHYSICALWIDTH), 4961);   // 420 mm at 300 dpi
  EXPECT_EQ(GetDeviceCaps(p, PHYSICALHEIGHT), 3508);  // 297 mm
  EXPECT_EQ(GetDeviceCaps(p, PHYSICALOFFSETX), 50);
  EXPECT_EQ(GetDeviceCaps(p, HORZRES), 4961 - 100);
  EXPECT_EQ(GetDeviceCaps(p, HORZSIZE), 412);
  POINT off{};
  EXPECT_EQ(Escape(p, GETPRINTINGOFFSET, 0, nullptr, &off), 1);
  EXPECT_EQ(off.x, 50);
  EXPECT_EQ(off.y, 50);
  DeleteDC(p);

  HDC def = CreateICA("winspool", "Tekuma Printer", nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(def, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(def, PHYSICALWIDTH), 4961);  // A4 portrait, 210 mm
  DeleteDC(def);
}

TEST(DeviceContext, StockObjectsAndSystemColours) {
  struct Case {
    int index;
    DWORD type;
  } cases[] = {
      {WHITE_BRUSH, OBJ_BRUSH}, {BLACK_BRUSH, OBJ_BRUSH},     {NULL_BRUSH, OBJ_BRUSH},
      {BLACK_PEN, OBJ_PEN},     {NULL_PEN, OBJ_PEN},          {WHITE_PEN, OBJ_PEN},
      {SYSTEM_FONT, OBJ_FONT},  {DEFAULT_GUI_FONT, OBJ_FONT}, {DEFAULT_PALETTE, OBJ_PAL},
  };
  for (const auto& c : cases) {
    HGDIOBJ o = GetStockObject(c.index);
    ASSERT_NE(o, nullptr) << c.index;
    EXPECT_EQ(GetObjectType(o), c.type) << c.index;
    EXPECT_TRUE(DeleteObject(o));  // stock objects survive deletion
    EXPECT_EQ(GetStockObject(c.index), o);
  }
  EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
  EXPECT_EQ(GetStockObject(9), nullptr);
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectA(GetStockObject(GRAY_BRUSH), sizeof lb, &lb), (int)sizeof lb);
  EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  for (int i = 0; i <= 30; i++) EXPECT_EQ(GetSysColor(i) >> 24, 0u) << i;
  EXPECT_EQ(GetSysColor(31), 0u);
  EXPECT_EQ(GetSysColor(-1), 0u);
}

// A system colour's brush is of its colour, whether the colour was changed
// before any brush was asked for or after; a brush given out before a change
// keeps the old colour, and deleting one leaves it in place.
TEST(DeviceContext, SystemColourBrushesFollowTheirColours) {
  auto colourOf = [](HBRUSH b) {
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectA(b, sizeof lb, &lb), (int)sizeof lb);
    return lb.lbColor;
  };
  const INT first[] = {COLOR_INFOBK};
  const COLORREF firstColour[] = {RGB(1, 2, 3)}, firstWas[] = {GetSysColor(COLOR_INFOBK)};
  ASSERT_TRUE(SetSysColors(1, first, firstColour));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(1, 2, 3));
  EXPECT_EQ(colourOf(GetSysColorBrush(COLOR_INFOBK)), RGB(1, 2, 3));

  const INT index[] = {COLOR_BTNFACE};
  const COLORREF was[] = {GetSysColor(COLOR_BTNFACE)}, changed[] = {RGB(10, 20, 30)};
  HBRUSH before = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_EQ(colourOf(before), was[0]);
  EXPECT_TRUE(DeleteObject(before));
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), before);
  ASSERT_TRUE(SetSysColors(1, index, changed));
  HBRUSH after = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_NE(after, before);
  EXPECT_EQ(colourOf(after), RGB(10, 20, 30));
  EXPECT_EQ(colourOf(before), was[0]);
  EXPECT_EQ(GetSysColorBrush(31), nullptr);
  ASSERT_TRUE(SetSysColors(1, index, was));
  ASSERT_TRUE(SetSysColors(1, first, firstWas));
}
TEST(DeviceContext, TextMetricsOfTheSelectedFont) {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(ic, &tm));
  EXPECT_EQ(tm.tmHeight, 18);  // the system font's cell
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);

  // A negative height is the character height, a positive one the cell.
  HFONT chr = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0,
                          FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
  HGDIOBJ old = SelectObject(ic, chr);
  EXPECT_EQ(old, GetStockObject(SYSTEM_FONT));
  ASSERT_TRUE(GetTextMetricsA(ic, &tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
  EXPECT_EQ(tm.tmAveCharWidth, 6);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // fixed pitch: the bit is clear
  char face[LF_FACESIZE];
  EXPECT_GT(GetTextFaceA(ic, sizeof face, face), 0);
  EXPECT_STREQ(face, "ＭＳ ゴシック");

  HFONT cell = CreateFontA(40, 0, 0, 0, FW_BOLD, 1, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "ＭＳ Ｐゴシック");
  SelectObject(ic, cell);
  ASSERT_TRUE(GetTextMetricsA(ic, &tm));
  EXPECT_EQ(tm.tmHeight, 40);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_EQ(tm.tmItalic, 1);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);

  // A width is the average character width.
  HFONT wide = CreateFontA(-20, 20, 0, 0, 0, 0, 0, 0, 1, 4, 0, 0, 4, "ＭＳ ゴシック");
  SelectObject(ic, wide);
  ASSERT_TRUE(GetTextMetricsA(ic, &tm));
  EXPECT_EQ(tm.tmAveCharWidth, 20);
  SelectObject(ic, GetStockObject(SYSTEM_FONT));
  DeleteObject(chr);
  DeleteObject(cell);
  DeleteObject(wide);
  DeleteDC(ic);
}

// Handles are answered from a cache of the thread that uses them: a handle
// let go is never found again, on this thread or on one that used it before,
// and an object still selected lives on in its context.
TEST(DeviceContext, ADeletedHandleIsGoneOnEveryThread) {
  Canvas cv(8, 8);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  ASSERT_EQ(GetObjectType(red), (DWORD)OBJ_PEN);
  // Another thread looks both up (into its own cache) and waits.
  std::mutex m;
  std::condition_variable cv2;
  int step = 0;
  DWORD seenBefore = 0, seenAfter = 1, brushAfter = 0;
  std::thread other([&] {
    seenBefore = GetObjectType(red);
    GetObjectType(blue);
    std::unique_lock<std::mutex> l(m);
    step = 1;
    cv2.notify_all();
    cv2.wait(l, [&] { return step == 2; });
    seenAfter = GetObjectType(red);
    brushAfter = GetObjectType(blue);
  });
  {
    std::unique_lock<std::mutex> l(m);
    cv2.wait(l, [&] { return step == 1; });
  }
  SelectObject(cv.dc, red);
  ASSERT_TRUE(DeleteObject(red));
  EXPECT_EQ(GetObjectType(red), 0u);
  EXPECT_EQ(SelectObject(cv.dc, red), nullptr);
  {
    std::lock_guard<std::mutex> l(m);
    step = 2;
  }
  cv2.notify_all();
  other.join();
  EXPECT_EQ(seenBefore, (DWORD)OBJ_PEN);
  EXPECT_EQ(seenAfter, 0u);
  EXPECT_EQ(brushAfter, (DWORD)OBJ_BRUSH);  // the others stay found
  // The context still draws with the pen it holds.
  MoveToEx(cv.dc, 0, 0, nullptr);
  LineTo(cv.dc, 4, 0);
  EXPECT_EQ(cv.At(1, 0), RGB(255, 0, 0));
  // Handles made after stay apart from the one that went.
  HPEN again = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  EXPECT_NE(again, red);
  EXPECT_EQ(GetObjectType(again), (DWORD)OBJ_PEN);
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  DeleteObject(again);
  DeleteObject(blue);
}

// Pens and brushes deleted while selected, or while a saved state of the
// context still names them, stay whole however many others are selected
// after them (the context holds what it selected in a few places only).
TEST(DeviceContext, SelectedObjectsOutliveTheirHandles) {
  Canvas cv(40, 8);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  SelectObject(cv.dc, red);
  SelectObject(cv.dc, green);
  const int saved = SaveDC(cv.dc);
  DeleteObject(red);
  DeleteObject(green);
  // Far more pens and brushes than the context keeps places for, each
  // deleted once the next is selected.
  for (int i = 0; i < 200; i++) {
    HPEN p = CreatePen(PS_SOLID, 1, RGB(0, 0, i));
    HBRUSH b = CreateSolidBrush(RGB(i, 0, 0));
    HGDIOBJ oldPen = SelectObject(cv.dc, p);
    HGDIOBJ oldBrush = SelectObject(cv.dc, b);
    if (i > 0) {
      DeleteObject(oldPen);
      DeleteObject(oldBrush);
    }
    MoveToEx(cv.dc, 0, 7, nullptr);
    LineTo(cv.dc, 40, 7);
  }
  EXPECT_EQ(cv.At(3, 7), RGB(0, 0, 199));
  DeleteObject(SelectObject(cv.dc, GetStockObject(BLACK_PEN)));
  DeleteObject(SelectObject(cv.dc, GetStockObject(WHITE_BRUSH)));
  // The saved state brings back the deleted pen and brush, and both draw.
  ASSERT_TRUE(RestoreDC(cv.dc, saved));
  Rectangle(cv.dc, 0, 0, 10, 6);
  EXPECT_EQ(cv.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(cv.At(5, 3), RGB(0, 255, 0));
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
}

// A brush selected back and forth, as a circle's outline selects the
// hollow brush and then the fill's again: each selection answers the one
// before and the next figure is filled by the one selected, also once the
// fill's handle is deleted while it lies between selections.
TEST(DeviceContext, BrushesSelectedInTurnAnswerAndFillByTheLast) {
  Canvas cv(12, 8);
  const HGDIOBJ hollow = GetStockObject(NULL_BRUSH);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const HGDIOBJ first = SelectObject(cv.dc, green);
  struct Step {
    HGDIOBJ brush;
    COLORREF inside;  // at the rectangle's middle
  } steps[] = {
      {hollow, RGB(255, 255, 255)}, {green, RGB(0, 255, 0)}, {hollow, RGB(255, 255, 255)},
      {red, RGB(255, 0, 0)},        {green, RGB(0, 255, 0)}, {red, RGB(255, 0, 0)},
  };
  HGDIOBJ was = green;
  for (const Step& s : steps) {
    EXPECT_EQ(SelectObject(cv.dc, s.brush), was);
    cv.Fill(RGB(255, 255, 255));
    Rectangle(cv.dc, 0, 0, 12, 8);
    EXPECT_EQ(cv.At(6, 4), s.inside);
    EXPECT_EQ(cv.At(0, 0), RGB(0, 0, 0));  // the pen's outline either way
    was = s.brush;
  }
  // Deleted while selected, the red brush fills until another comes.
  DeleteObject(red);
  cv.Fill(RGB(255, 255, 255));
  Rectangle(cv.dc, 0, 0, 12, 8);
  EXPECT_EQ(cv.At(6, 4), RGB(255, 0, 0));
  for (const HGDIOBJ b : {hollow, GetStockObject(WHITE_BRUSH), hollow}) SelectObject(cv.dc, b);
  EXPECT_EQ(SelectObject(cv.dc, green), hollow);
  cv.Fill(RGB(255, 255, 255));
  Rectangle(cv.dc, 0, 0, 12, 8);
  EXPECT_EQ(cv.At(6, 4), RGB(0, 255, 0));
  SelectObject(cv.dc, first);
  DeleteObject(green);
}

// A context on part of a bitmap whose reach does not begin at its origin (a
// child window partly outside its parent's client): a clip set on it is
// taken from what it reaches, and the clip box says the same.
TEST(DeviceContext, AClipOnAContextOfPartOfABitmapKeepsToItsReach) {
  Canvas cv(60, 40, RGB(255, 255, 255));
  const RECT reach{20, 5, 40, 25};
  HDC dc = TekumaCreateBitmapDC(cv.bm, 10, 5, &reach);
  ASSERT_NE(dc, nullptr);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 20);
  IntersectClipRect(dc, -100, -100, 100, 100);
  const RECT all{-100, -100, 100, 100};
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(dc, &all, black);
  DeleteObject(black);
  DeleteDC(dc);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 60; x++) {
      const bool inside = x >= reach.left && x < reach.right && y >= reach.top && y < reach.bottom;
      ASSERT_EQ(cv.px[y * 60 + x], inside ? 0u : 0xFFFFFFu) << x << "," << y;
    }
}
