// A copy made later: a view paints straight on its screen and keeps its
// picture by a copy from it that is made only when either bitmap is next
// reached. Whatever reaches it first, the destination must end with the
// source's pixels as they were when the copy was asked for, and the source
// with what was drawn on it since.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/copylater.h"
#include "platform/gdi/internal.h"
#include "platform/kernel/cpus.h"

namespace {

constexpr int kW = 96, kH = 64;

// A memory context on a compatible bitmap (not a section, whose bits a
// caller reaches without a call).
struct Picture {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  explicit Picture(COLORREF fill, int w = kW, int h = kH) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bm = CreateCompatibleBitmap(screen, w, h);
    DeleteDC(screen);
    old = SelectObject(dc, bm);
    HBRUSH b = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, b);
    DeleteObject(b);
  }
  ~Picture() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  // The pixels, read through the platform (which makes a copy still owed
  // into this bitmap first).
  std::vector<uint32_t> Pixels() const {
    int w = 0, h = 0;
    ptrdiff_t stride = 0;
    const uint32_t* p = TekumaBitmapPixels(bm, &w, &h, &stride);
    std::vector<uint32_t> out;
    for (int y = 0; p && y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(p[y * (stride / 4) + x] & 0xFFFFFF);
    return out;
  }
};

// A picture with something in every row and column.
void Draw(HDC dc, COLORREF c, int seed) {
  HPEN pen = CreatePen(PS_SOLID, 1 + seed % 3, c);
  HGDIOBJ was = SelectObject(dc, pen);
  for (int i = 0; i < 12; ++i) {
    MoveToEx(dc, (i * 37 + seed) % kW, (i * 11) % kH, nullptr);
    LineTo(dc, (i * 53 + seed * 7) % kW, (i * 29 + 5) % kH);
  }
  Ellipse(dc, 10 + seed % 20, 5, 60, 40);
  SelectObject(dc, was);
  DeleteObject(pen);
}

bool Defers() { return kernel::ProcessorCount() > 1 && !std::getenv("TEKUMA_PAINT_THREADS"); }

// Each way the first of the two bitmaps is reached after the copy is asked
// for: the destination then holds the source as it was, the source what
// was drawn on it.
TEST(LaterCopy, WhateverReachesEitherBitmapFirstFindsTheCopyMade) {
  struct Case {
    const char* what;
    std::function<void(Picture& from, Picture& to)> reach;
  };
  const std::vector<Case> cases = {
      {"a drawing on the source", [](Picture& from, Picture&) { Draw(from.dc, RGB(200, 0, 0), 3); }},
      {"a drawing on the destination", [](Picture&, Picture& to) { Draw(to.dc, RGB(0, 0, 200), 5); }},
      {"a pixel read from the destination", [](Picture&, Picture& to) { (void)GetPixel(to.dc, 1, 1); }},
      {"a fill of the source's whole",
       [](Picture& from, Picture&) {
         RECT all{0, 0, kW, kH};
         FillRect(from.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
       }},
      {"the destination copied elsewhere",
       [](Picture&, Picture& to) {
         Picture third(RGB(0, 0, 0));
         BitBlt(third.dc, 0, 0, kW, kH, to.dc, 0, 0, SRCCOPY);
       }},
      {"a context made on the source, drawn on",
       [](Picture& from, Picture&) {
         HDC other = TekumaCreateBitmapDC(from.bm, 0, 0, nullptr);
         ASSERT_NE(other, nullptr);
         Draw(other, RGB(0, 150, 0), 8);
         DeleteDC(other);
       }},
      {"a deferred paint begun on the source",
       [](Picture& from, Picture&) {
         const BOOL on = TekumaBeginDeferredPaint(from.dc);
         Draw(from.dc, RGB(120, 0, 120), 2);
         if (on) TekumaEndDeferredPaint(from.dc);
       }},
      {"the next copy asked for",
       [](Picture& from, Picture&) {
         Picture other(RGB(0, 0, 0));
         ASSERT_TRUE(TekumaCopyLater(other.dc, 0, 0, kW, kH, from.dc, 0, 0));
         Draw(from.dc, RGB(10, 10, 10), 4);
         EXPECT_NE(other.Pixels(), from.Pixels());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture from(RGB(255, 255, 255)), to(RGB(0, 80, 0));
    Draw(from.dc, RGB(0, 0, 0), 1);
    const std::vector<uint32_t> shown = from.Pixels();
    ASSERT_TRUE(TekumaCopyLater(to.dc, 0, 0, kW, kH, from.dc, 0, 0));
    c.reach(from, to);
    // What the destination holds now is the copy with what was drawn on
    // it since, if anything: drawn again over the source's old pixels.
    Picture old(RGB(255, 255, 255));
    Draw(old.dc, RGB(0, 0, 0), 1);
    ASSERT_EQ(old.Pixels(), shown);
    if (std::string(c.what) == "a drawing on the destination") Draw(old.dc, RGB(0, 0, 200), 5);
    EXPECT_EQ(to.Pixels(), old.Pixels());
  }
}

// A reading of the source for a screen leaves the copy owed (the source's
// pixels are not changed by it), and the copy is still made from the
// pixels as they were asked for; one let go is not made after.
TEST(LaterCopy, AScreensReadingWaitsAndALetGoCopyIsNotMadeAfter) {
  Picture from(RGB(255, 255, 255)), to(RGB(0, 80, 0));
  Draw(from.dc, RGB(0, 0, 0), 1);
  const std::vector<uint32_t> shown = from.Pixels();
  ASSERT_TRUE(TekumaCopyLater(to.dc, 0, 0, kW, kH, from.dc, 0, 0));
  int w = 0, h = 0;
  ptrdiff_t stride = 0;
  ASSERT_NE(TekumaBitmapPixels(from.bm, &w, &h, &stride), nullptr);
  EXPECT_TRUE(gdi_impl::Find<gdi_impl::BitmapObj>(to.bm, gdi_impl::Kind::Bitmap)->later);
  Draw(from.dc, RGB(200, 0, 0), 6);
  EXPECT_EQ(to.Pixels(), shown);

  // Let go, then the destination painted whole, as a view does: no part of
  // the copy lands on it after (the worker may have made some before).
  Picture other(RGB(0, 0, 90));
  ASSERT_TRUE(TekumaCopyLater(other.dc, 0, 0, kW, kH, from.dc, 0, 0));
  TekumaDropLaterCopy(to.dc);  // not the one owed into other: it stays owed
  EXPECT_TRUE(gdi_impl::Find<gdi_impl::BitmapObj>(other.bm, gdi_impl::Kind::Bitmap)->later);
  TekumaDropLaterCopy(other.dc);
  BitBlt(other.dc, 0, 0, kW, kH, nullptr, 0, 0, BLACKNESS);
  Draw(from.dc, RGB(0, 0, 0), 9);
  EXPECT_EQ(other.Pixels(), std::vector<uint32_t>(size_t(kW) * kH, 0u));
  EXPECT_FALSE(gdi_impl::Find<gdi_impl::BitmapObj>(from.bm, gdi_impl::Kind::Bitmap)->later);
}

// The copy is a blit's: within the destination's clip, from a rectangle
// that may reach past the source; refused where a blit would scale, for
// one bitmap, a recording context and a section.
TEST(LaterCopy, CopiesWhatABlitCopiesAndRefusesWhatItCannotOwe) {
  Picture from(RGB(255, 255, 255)), to(RGB(0, 80, 0)), blit(RGB(0, 80, 0));
  Draw(from.dc, RGB(0, 0, 0), 1);
  for (HDC d : {to.dc, blit.dc}) {
    ExcludeClipRect(d, 10, 10, 30, 20);
    SetViewportOrgEx(d, 3, -2, nullptr);
  }
  ASSERT_TRUE(TekumaCopyLater(to.dc, 5, 4, kW, kH - 10, from.dc, 40, 7));
  BitBlt(blit.dc, 5, 4, kW, kH - 10, from.dc, 40, 7, SRCCOPY);
  EXPECT_EQ(to.Pixels(), blit.Pixels());

  EXPECT_FALSE(TekumaCopyLater(from.dc, 0, 0, 10, 10, from.dc, 20, 20));
  HDC meta = CreateMetaFileA(nullptr);
  EXPECT_FALSE(TekumaCopyLater(meta, 0, 0, 10, 10, from.dc, 0, 0));
  EXPECT_FALSE(TekumaCopyLater(from.dc, 0, 0, 10, 10, meta, 0, 0));
  DeleteMetaFile(CloseMetaFile(meta));
  Picture scaled(RGB(0, 0, 0));
  SetMapMode(scaled.dc, MM_ANISOTROPIC);
  SetWindowExtEx(scaled.dc, 1, 1, nullptr);
  SetViewportExtEx(scaled.dc, 2, 2, nullptr);
  EXPECT_FALSE(TekumaCopyLater(scaled.dc, 0, 0, 10, 10, from.dc, 0, 0));
  HDC sdc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(sdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ was = SelectObject(sdc, section);
  EXPECT_FALSE(TekumaCopyLater(sdc, 0, 0, 10, 10, from.dc, 0, 0));
  EXPECT_FALSE(TekumaCopyLater(from.dc, 0, 0, 10, 10, sdc, 0, 0));
  SelectObject(sdc, was);
  DeleteObject(section);
  DeleteDC(sdc);
}

// The parts asked to be made at once are copied at once; a drawing on the
// source clipped to them leaves the rest owed, and the rest is still the
// source as it was; one reaching past them makes it.
TEST(LaterCopy, PartsMadeAtOnceLetTheirOwnDrawingLeaveTheRestOwed) {
  Picture from(RGB(255, 255, 255)), to(RGB(0, 80, 0));
  Draw(from.dc, RGB(0, 0, 0), 1);
  const std::vector<uint32_t> shown = from.Pixels();
  // A frame of 10 pixels: the top and bottom rows, and the sides between.
  const RECT parts[4] = {{0, 0, kW, 10}, {0, 10, 10, kH - 10}, {kW - 10, 10, kW, kH - 10}, {0, kH - 10, kW, kH}};
  ASSERT_TRUE(TekumaCopyLater(to.dc, 0, 0, kW, kH, from.dc, 0, 0, parts, 4));
  const int saved = SaveDC(from.dc);
  ExcludeClipRect(from.dc, 10, 10, kW - 10, kH - 10);
  Draw(from.dc, RGB(200, 0, 0), 4);
  RECT all{0, 0, kW, kH};
  FillRect(from.dc, &all, (HBRUSH)GetStockObject(GRAY_BRUSH));
  auto* bm = gdi_impl::Find<gdi_impl::BitmapObj>(to.bm, gdi_impl::Kind::Bitmap);
  EXPECT_TRUE(bm->later) << "a drawing within the parts made the copy";
  RestoreDC(from.dc, saved);
  Draw(from.dc, RGB(0, 0, 200), 7);  // past the parts
  EXPECT_FALSE(bm->later);
  EXPECT_EQ(to.Pixels(), shown);
}

TEST(LaterCopy, ClipHoldsOnlyARectangleItDrawsWhole) {
  Picture p(RGB(255, 255, 255));
  EXPECT_TRUE(TekumaClipHolds(p.dc, 0, 0, kW, kH));
  EXPECT_FALSE(TekumaClipHolds(p.dc, 0, 0, kW + 1, kH));  // past the bitmap
  EXPECT_FALSE(TekumaClipHolds(p.dc, -1, 0, kW, kH));
  const int saved = SaveDC(p.dc);
  ExcludeClipRect(p.dc, 40, 30, 41, 31);  // one pixel out
  EXPECT_FALSE(TekumaClipHolds(p.dc, 0, 0, kW, kH));
  EXPECT_TRUE(TekumaClipHolds(p.dc, 0, 0, 40, kH));  // the pieces around the hole together
  RestoreDC(p.dc, saved);
  // A window's context: its bounds in the bitmap, its origin inside it.
  const RECT bounds{8, 4, 8 + 50, 4 + 40};
  HDC child = TekumaCreateBitmapDC(p.bm, 8, 4, &bounds);
  EXPECT_TRUE(TekumaClipHolds(child, 0, 0, 50, 40));
  EXPECT_FALSE(TekumaClipHolds(child, 0, 0, 51, 40));
  DeleteDC(child);
  HDC meta = CreateMetaFileA(nullptr);
  EXPECT_FALSE(TekumaClipHolds(meta, 0, 0, 1, 1));
  DeleteMetaFile(CloseMetaFile(meta));
}

// With a second processor the device worker makes the copy at once, while
// the caller draws elsewhere; whoever reaches a bitmap first waits for it.
TEST(LaterCopy, TheWorkerCopiesBesideTheCallerAndIsWaitedFor) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  for (int round = 0; round < 20; ++round) {
    Picture from(RGB(255, 255, 255), 640, 480), to(RGB(0, 80, 0), 640, 480), elsewhere(RGB(0, 0, 0));
    Draw(from.dc, RGB(0, 0, 0), round);
    const std::vector<uint32_t> shown = from.Pixels();
    ASSERT_TRUE(TekumaCopyLater(to.dc, 0, 0, 640, 480, from.dc, 0, 0));
    Draw(elsewhere.dc, RGB(255, 255, 255), round);
    if (round % 2) {
      Draw(from.dc, RGB(200, 0, 0), round + 1);
      EXPECT_EQ(to.Pixels(), shown);
    } else {
      EXPECT_EQ(to.Pixels(), shown);
    }
  }
}

}  // namespace
