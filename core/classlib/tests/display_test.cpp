/*
 * Checks that the library's screen and system font figures match what Windows itself reports.
 */
#include <gtest/gtest.h>

#include "core/classlib/app.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

TEST(Display, ScreenFiguresAgreeBetweenMetricsAndDeviceCaps) {
  EXPECT_GT(Display.Width(), 0);
  EXPECT_GT(Display.Height(), 0);
  EXPECT_EQ(Display.Get(HORZRES), Display.Width());
  EXPECT_EQ(Display.Get(VERTRES), Display.Height());
  EXPECT_GT(Display.Get(LOGPIXELSX), 0);
  // The width meant is a bar's thickness, hence the vertical metric for the horizontal bar and the
  // other way round.
  EXPECT_EQ(Display.HScrollWidth(), GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(Display.VScrollWidth(), GetSystemMetrics(SM_CXVSCROLL));
}

TEST(SystemFont, ReadsTheDisplayFontMetrics) {
  C_SYSTEMFONT f;
  // Nothing is measured until Get is called.
  EXPECT_EQ(f.Height(), 0);
  f.Get();
  HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  DeleteDC(dc);
  EXPECT_GT(f.Height(), 0);
  EXPECT_EQ(f.Height(), tm.tmHeight);
  // Width is that of the widest character, not the average.
  EXPECT_EQ(f.Width(), tm.tmMaxCharWidth);
  EXPECT_GE(f.Width(), tm.tmAveCharWidth);
}
