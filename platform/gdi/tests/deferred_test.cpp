// Deferred paints: the device worker draws a paint's calls while the caller
// goes on; every picture and every answer must be the one a paint drawn
// call by call gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/internal.h"
#include "platform/kernel/cpus.h"
#include "tools/testing/onecpu.h"
#include "platform/gdi/tests/canvas.h"

namespace {

constexpr int kW = 320, kH = 240;

HFONT Gothic(int height, int escapement = 0) {
  return CreateFontA(height, 0, escapement, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, 0,
                     FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
}

// Whether this machine defers at all (one processor: never).
bool Defers() { return kernel::ProcessorCount() > 1 && !std::getenv("TEKUMA_PAINT_THREADS"); }

// Asks until the paints an earlier one sent alone are used up; true once
// the next paint would be deferred.
bool NextPaintDeferred() {
  for (int asked = 0; asked < 100; ++asked)
    if (TekumaDeferralPays()) return true;
  return false;
}
double CpuSeconds(clockid_t which) {
  timespec t{};
  clock_gettime(which, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// A small plan of what a window's paint does, with the calls that must see
// or change what was drawn before them. Every answer the device layer
// gives on the way is kept, to be compared too.
std::vector<long long> Plan(HDC dc, HDC other) {
  std::vector<long long> got;
  auto keep = [&](long long v) { got.push_back(v); };
  // Lines with pens that change, one deleted while the paint still uses it.
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 128, 0));
  HGDIOBJ oldPen = SelectObject(dc, red);
  keep((long long)(oldPen == GetStockObject(BLACK_PEN)));
  for (int i = 0; i < 40; i++) {
    POINT was{};
    MoveToEx(dc, 5 + i * 7, 5, &was);
    keep(was.x * 1000 + was.y);
    LineTo(dc, 40 + i * 5, 100 - i);
  }
  SelectObject(dc, dashed);
  DeleteObject(red);  // no longer selected: it goes, the lines drawn with it stay
  MoveToEx(dc, 10, 120, nullptr);
  // The dash pattern goes on across a saving and restoring of the context.
  for (int i = 0; i < 10; i++) {
    const int saved = SaveDC(dc);
    SetBkMode(dc, i % 2 ? OPAQUE : TRANSPARENT);
    SetBkColor(dc, RGB(200, 200, 0));
    LineTo(dc, 30 + i * 25, 120 + (i % 3) * 9);
    keep(RestoreDC(dc, saved));
    keep(GetBkMode(dc));
  }
  POINT tail[] = {{300, 150}, {250, 200}, {200, 150}};
  PolylineTo(dc, tail, 3);
  POINT now{};
  GetCurrentPositionEx(dc, &now);
  keep(now.x * 1000 + now.y);
  // A wide pen, deleted while still selected, then replaced.
  // Its handle is still the context's answer, and a saving of the context
  // keeps it alive.
  keep((long long)(SelectObject(dc, wide) == dashed));
  DeleteObject(wide);
  keep((long long)(GetCurrentObject(dc, OBJ_PEN) == wide));
  const int beforeZig = SaveDC(dc);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  keep((long long)(GetCurrentObject(dc, OBJ_PEN) == GetStockObject(WHITE_PEN)));
  RestoreDC(dc, beforeZig);
  keep((long long)(GetCurrentObject(dc, OBJ_PEN) == wide));
  POINT zig[] = {{20, 200}, {60, 170}, {100, 220}, {140, 180}};
  Polyline(dc, zig, 4);
  POINT ring[] = {{160, 10}, {230, 30}, {210, 90}, {170, 70}};
  // Fills: solid, hatched with a moved brush origin, a brush deleted at once.
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(128, 0, 128));
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  SetBrushOrgEx(dc, 3, 1, nullptr);
  SetBkMode(dc, OPAQUE);
  Polygon(dc, ring, 4);
  Ellipse(dc, 240, 20, 300, 80);
  SetBkMode(dc, TRANSPARENT);
  Rectangle(dc, 250, 90, 310, 130);
  HBRUSH solid = CreateSolidBrush(RGB(0, 200, 200));
  RECT box{100, 130, 160, 160};
  FillRect(dc, &box, solid);
  DeleteObject(solid);
  FrameRect(dc, &box, (HBRUSH)GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Arc(dc, 40, 140, 120, 220, 120, 180, 40, 180);
  Pie(dc, 130, 170, 190, 230, 190, 200, 160, 170);
  PatBlt(dc, 200, 210, 40, 20, DSTINVERT);
  // A pixel read in the middle sees what was drawn before it.
  keep(GetPixel(dc, 130, 145));
  keep(GetPixel(dc, 42, 98));
  // Texts, measured while others are drawn; one moves the current position.
  HFONT font = Gothic(-14);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(90, 0, 0));
  for (int i = 0; i < 6; i++) {
    const std::string s = "部屋 " + std::to_string(i);
    SIZE ext{};
    GetTextExtentPoint32A(dc, s.c_str(), (int)s.size(), &ext);
    keep(ext.cx * 1000 + ext.cy);
    TextOutA(dc, 10 + i * 50, 60 + (i % 2) * 12, s.c_str(), (int)s.size());
  }
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  keep(tm.tmHeight);
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 200, 100, nullptr);
  TextOutA(dc, 0, 0, "ABC", 3);
  GetCurrentPositionEx(dc, &now);
  keep(now.x * 1000 + now.y);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  // Clipping and a mapping, then a blit from the bitmap to itself and to
  // another context: both see every call before them.
  IntersectClipRect(dc, 0, 0, 200, 200);
  SetViewportOrgEx(dc, 7, 3, nullptr);
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(dc, blue);
  for (int i = 0; i < 30; i++) {
    MoveToEx(dc, 0, i * 7, nullptr);
    LineTo(dc, 250, 250 - i * 7);
  }
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SelectClipRgn(dc, nullptr);
  keep(BitBlt(dc, 250, 160, 60, 60, dc, 0, 0, SRCCOPY));
  keep(BitBlt(other, 0, 0, kW, kH, dc, 0, 0, SRCCOPY));
  SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 0, 235, nullptr);
  LineTo(dc, 319, 235);
  SetROP2(dc, R2_COPYPEN);
  SetPixel(dc, 1, 1, RGB(1, 2, 3));
  keep(GetPixel(dc, 1, 1));
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBrush);
  DeleteObject(hatch);
  SelectObject(dc, oldPen);
  DeleteObject(blue);
  DeleteObject(dashed);
  return got;
}

struct Result {
  std::vector<uint32_t> px, other;
  std::vector<long long> answers;
};

Result Paint(bool defer, bool* deferred = nullptr) {
  Canvas cv(kW, kH), other(kW, kH, RGB(0, 0, 0));
  const BOOL on = defer && TekumaBeginDeferredPaint(cv.dc);
  if (deferred) *deferred = on;
  Result r;
  r.answers = Plan(cv.dc, other.dc);
  if (on) TekumaEndDeferredPaint(cv.dc);
  // The context holds what the paint selected last.
  r.answers.push_back(GetCurrentObject(cv.dc, OBJ_PEN) == GetStockObject(BLACK_PEN));
  r.answers.push_back(GetCurrentObject(cv.dc, OBJ_BRUSH) == GetStockObject(WHITE_BRUSH));
  r.px = cv.Snapshot();
  r.other = other.Snapshot();
  return r;
}

}  // namespace

TEST(DeferredPaint, DrawsAndAnswersAsCallByCall) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  const Result sync = Paint(false);
  bool deferred = false;
  const Result def = Paint(true, &deferred);
  ASSERT_TRUE(deferred);
  EXPECT_EQ(def.answers, sync.answers);
  EXPECT_TRUE(def.px == sync.px);
  EXPECT_TRUE(def.other == sync.other);  // the blit to another context saw the whole paint before it
  // The plan draws something of each kind.
  Canvas blank(kW, kH);
  EXPECT_NE(sync.px, blank.Snapshot());
}

// A pen and a brush selected in the paint and deleted there stay the
// context's after it ends, as when drawn call by call.
TEST(DeferredPaint, LeavesTheContextWithWhatItSelected) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  auto paint = [](bool defer) {
    Canvas cv(kW, kH);
    const BOOL on = defer && TekumaBeginDeferredPaint(cv.dc);
    EXPECT_EQ(on, defer ? TRUE : FALSE);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
    for (int i = 0; i < 50; i++) {
      SelectObject(cv.dc, i % 2 ? pen : GetStockObject(BLACK_PEN));
      SelectObject(cv.dc, i % 3 ? brush : GetStockObject(GRAY_BRUSH));
      Rectangle(cv.dc, i * 6, i * 4, i * 6 + 20, i * 4 + 15);
    }
    DeleteObject(pen);
    DeleteObject(brush);
    if (on) TekumaEndDeferredPaint(cv.dc);
    const bool penKept = GetCurrentObject(cv.dc, OBJ_PEN) == pen,
               brushKept = GetCurrentObject(cv.dc, OBJ_BRUSH) == brush;
    Ellipse(cv.dc, 100, 100, 200, 180);  // drawn with both, after the paint
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(penKept);
    EXPECT_TRUE(brushKept);
    return cv.Snapshot();
  };
  EXPECT_TRUE(paint(true) == paint(false));
}

TEST(DeferredPaint, OffByEnvironmentAndWhereItCannotPay) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  Canvas cv(kW, kH);
  setenv("TEKUMA_PAINT_THREADS", "1", 1);
  EXPECT_FALSE(TekumaBeginDeferredPaint(cv.dc));
  unsetenv("TEKUMA_PAINT_THREADS");
  // One paint at a time; a recording context records instead.
  ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
  Canvas second(kW, kH);
  EXPECT_FALSE(TekumaBeginDeferredPaint(second.dc));
  EXPECT_FALSE(TekumaBeginDeferredPaint(cv.dc));
  TekumaEndDeferredPaint(cv.dc);
  TekumaEndDeferredPaint(cv.dc);  // a second end finds nothing to end
  HDC meta = CreateMetaFileA(nullptr);
  EXPECT_FALSE(TekumaBeginDeferredPaint(meta));
  DeleteMetaFile(CloseMetaFile(meta));
  EXPECT_FALSE(TekumaBeginDeferredPaint(nullptr));
}

// Pinned to one processor (as `taskset -c 0` runs it) the paint starts no
// worker, whatever the machine has; the old affinity comes back after.
TEST(DeferredPaint, NoWorkerOnOneProcessor) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  testing_support::OneProcessor pin;
  ASSERT_TRUE(pin.ok());
  const int pinned = kernel::ProcessorCount();
  Canvas cv(kW, kH);
  const bool deferred = TekumaBeginDeferredPaint(cv.dc);
  if (deferred) TekumaEndDeferredPaint(cv.dc);
  pin.Release();
  EXPECT_EQ(pinned, 1);
  EXPECT_FALSE(deferred);
  EXPECT_EQ(kernel::ProcessorCount(), pin.Before());
}

// Polylines large enough that the ring wraps around its end many times
// (and one too large for it, drawn at once), each continuing the last's
// dash pattern.
TEST(DeferredPaint, LargeCallsWrapTheQueue) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  auto paint = [](bool defer) {
    Canvas cv(kW, kH);
    const BOOL on = defer && TekumaBeginDeferredPaint(cv.dc);
    EXPECT_EQ(on, defer ? TRUE : FALSE);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(cv.dc, pen);
    std::vector<POINT> pts;
    // Short steps back and forth over the picture.
    auto wave = [](int v, int m) { return v % (2 * m) < m ? v % (2 * m) : 2 * m - 1 - v % (2 * m); };
    for (int k = 0; k < 30; k++) {
      const int n = k == 15 ? 300000 : 20000 + 997 * k;
      pts.resize((size_t)n);
      for (int i = 0; i < n; i++) pts[(size_t)i] = POINT{wave(i * 2 + k * 31, kW), wave(i * 3 + k * 17, kH)};
      MoveToEx(cv.dc, pts[0].x, pts[0].y, nullptr);
      PolylineTo(cv.dc, pts.data(), (DWORD)pts.size());
      // The caller's buffer is used again at once.
      std::fill(pts.begin(), pts.end(), POINT{0, 0});
    }
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    if (on) TekumaEndDeferredPaint(cv.dc);
    return cv.Snapshot();
  };
  const gdi_impl::DeferStats before = gdi_impl::DeferredStats();
  const std::vector<uint32_t> byCall = paint(false);
  EXPECT_TRUE(paint(true) == byCall);
  EXPECT_GE(gdi_impl::DeferredStats().synchronous, before.synchronous + 1);  // the one too large
}

// Texts measured between texts drawn make no flush: only the end waits.
TEST(DeferredPaint, MeasuresDoNotWaitForTheWorker) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  Canvas cv(kW, kH);
  ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
  HFONT font = Gothic(-12);
  SelectObject(cv.dc, font);
  const gdi_impl::DeferStats before = gdi_impl::DeferredStats();
  for (int i = 0; i < 200; i++) {
    SIZE ext{};
    GetTextExtentPoint32A(cv.dc, "寸法 1200", 9, &ext);
    TEXTMETRICA tm{};
    GetTextMetricsA(cv.dc, &tm);
    TextOutA(cv.dc, (i * 37) % kW, (i * 11) % kH, "寸法 1200", 9);
    SelectObject(cv.dc, GetStockObject(i % 2 ? WHITE_PEN : BLACK_PEN));
    LineTo(cv.dc, i % kW, (i * 3) % kH);
  }
  EXPECT_EQ(gdi_impl::DeferredStats().flushes, before.flushes);
  TekumaEndDeferredPaint(cv.dc);
  EXPECT_LE(gdi_impl::DeferredStats().flushes, before.flushes + 1);
  SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// A memory context on a white picture of its own, which a test ends (the
// context deleted or another bitmap selected) while a paint runs on it.
struct EndedPaint {
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bm = MakeDib(dc, kW, kH, &bits);
  HGDIOBJ old = SelectObject(dc, bm);
  EndedPaint() { std::fill_n(static_cast<uint32_t*>(bits), kW * kH, 0x00FFFFFFu); }
  ~EndedPaint() { EXPECT_TRUE(DeleteObject(bm)); }
  // A black line over every row.
  void Rows() const {
    for (int y = 0; y < kH; y++) {
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, kW, y);
    }
  }
  int Black() const {
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    return int(std::count(px, px + kW * kH, 0u));
  }
};

// Deleting the context, or selecting another bitmap into it, ends the
// deferral: the pixels drawn so far are all there.
TEST(DeferredPaint, EndsWithTheContextOrItsBitmap) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  for (int how = 0; how < 2; how++) {
    SCOPED_TRACE(how ? "another bitmap" : "context deleted");
    EndedPaint p;
    const HDC dc = p.dc;
    ASSERT_TRUE(TekumaBeginDeferredPaint(dc));
    p.Rows();
    if (how == 0) {
      EXPECT_TRUE(DeleteDC(dc));
    } else {
      HBITMAP next = CreateCompatibleBitmap(dc, 10, 10);
      SelectObject(dc, next);
      MoveToEx(dc, 0, 0, nullptr);
      LineTo(dc, 10, 0);  // drawn into the new bitmap at once
      EXPECT_EQ(GetPixel(dc, 5, 0), RGB(0, 0, 0));
      SelectObject(dc, p.old);
      DeleteObject(next);
      DeleteDC(dc);
    }
    EXPECT_FALSE(LineTo(dc, 1, 1));  // the handle is gone, with the paint's shortcut to it
    EXPECT_EQ(p.Black(), kW * kH);
    // The worker is free for the next paint.
    Canvas cv(8, 8);
    EXPECT_TRUE(TekumaBeginDeferredPaint(cv.dc));
    TekumaEndDeferredPaint(cv.dc);
  }
}

// A call the paint draws at once (a blit from another picture) takes the
// paint's recorder off its context while it draws: the paint goes on as its
// thread's own, the pens it kept found again without a lookup.
TEST(DeferredPaint, ACallDrawnAtOnceLeavesThePaintItsThreads) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  Canvas cv(64, 64), src(8, 8, RGB(0, 0, 255));
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
  HGDIOBJ old = SelectObject(cv.dc, red);
  MoveToEx(cv.dc, 0, 20, nullptr);
  LineTo(cv.dc, 64, 20);
  SelectObject(cv.dc, old);
  EXPECT_TRUE(BitBlt(cv.dc, 0, 0, 8, 8, src.dc, 0, 0, SRCCOPY));
  MoveToEx(cv.dc, 0, 30, nullptr);
  LineTo(cv.dc, 64, 30);
  EXPECT_EQ(gdi_impl::t_paintDC, (const void*)cv.dc);
  HGDIOBJ was = nullptr;
  EXPECT_TRUE(gdi_impl::SelectKept(red, &was));
  EXPECT_EQ(was, old);
  TekumaEndDeferredPaint(cv.dc);
  EXPECT_EQ(gdi_impl::t_paintDC, nullptr);
  EXPECT_EQ(GetPixel(cv.dc, 40, 20), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(cv.dc, 4, 4), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(cv.dc, 40, 30), RGB(0, 0, 0));
  SelectObject(cv.dc, old);
  DeleteObject(red);
}

// Paints begin and end on the window's thread, but another thread may end
// one: delete its context or select another bitmap into it. The paint's
// own thread then finds the context as that thread left it (gone, or
// drawing into the new bitmap at once) and begins its next paint as ever.
TEST(DeferredPaint, APaintEndedOnAnotherThreadLeavesItsOwnThreadFree) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  for (int how = 0; how < 2; how++) {
    SCOPED_TRACE(how ? "another bitmap" : "context deleted");
    EndedPaint p;
    const HDC dc = p.dc;
    HBITMAP next = CreateCompatibleBitmap(dc, 10, 10);
    std::mutex mu;
    std::condition_variable turn;
    int step = 0;
    auto go = [&](int to) {
      std::lock_guard<std::mutex> g(mu);
      step = to;
      turn.notify_all();
    };
    auto await = [&](int at) {
      std::unique_lock<std::mutex> g(mu);
      turn.wait(g, [&] { return step >= at; });
    };
    BOOL began = FALSE, lineAfter = FALSE, nextBegan = FALSE;
    HGDIOBJ selectedAfter = nullptr;
    bool drawnAfter = false;  // the line drawn at once, into the new bitmap
    std::thread painter([&] {
      began = TekumaBeginDeferredPaint(dc);
      p.Rows();
      go(1);
      await(2);
      PatBlt(dc, 0, 0, 10, 10, WHITENESS);
      lineAfter = MoveToEx(dc, 0, 0, nullptr) && LineTo(dc, 10, 0);
      selectedAfter = SelectObject(dc, GetStockObject(BLACK_PEN));
      if (how == 1) drawnAfter = GetPixel(dc, 5, 0) == RGB(0, 0, 0) && GetPixel(dc, 5, 5) == RGB(255, 255, 255);
      Canvas cv(8, 8);
      nextBegan = TekumaBeginDeferredPaint(cv.dc);
      TekumaEndDeferredPaint(cv.dc);
    });
    await(1);
    if (how == 0) {
      EXPECT_TRUE(DeleteDC(dc));
    } else {
      SelectObject(dc, next);
    }
    go(2);
    painter.join();
    EXPECT_TRUE(began);
    EXPECT_EQ(p.Black(), kW * kH);  // the paint's lines, drawn before it ended
    if (how == 0) {
      EXPECT_EQ(selectedAfter, nullptr);
      EXPECT_FALSE(lineAfter);
    } else {
      EXPECT_NE(selectedAfter, nullptr);
      EXPECT_TRUE(lineAfter);
      EXPECT_TRUE(drawnAfter);
      SelectObject(dc, p.old);
      DeleteDC(dc);
    }
    EXPECT_TRUE(nextBegan);
    DeleteObject(next);
  }
}

// A deferred paint during which neither thread ran (the worker's processor
// given to other work, or the paint waiting) lasted longer than the two ran
// together: the next paints are drawn on their own thread, and a while
// later deferral is tried again.
TEST(DeferredPaint, APaintTheWorkerDidNotShortenMakesTheNextOnesDrawAlone) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  auto drain = [] {
    int asked = 0;
    while (!TekumaDeferralPays() && ++asked < 100) {
    }
    return asked;
  };
  ASSERT_LT(drain(), 100);  // whatever earlier paints left
  Canvas cv(kW, kH);
  const gdi_impl::DeferStats before = gdi_impl::DeferredStats();
  ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
  MoveToEx(cv.dc, 1, 1, nullptr);
  LineTo(cv.dc, kW - 2, kH - 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  TekumaEndDeferredPaint(cv.dc);
  EXPECT_EQ(cv.At(kW / 2, kH / 2), RGB(0, 0, 0));  // the line drawn all the same
  EXPECT_FALSE(TekumaDeferralPays());
  // Counted as such, with the wall time that neither thread ran.
  const gdi_impl::DeferStats after = gdi_impl::DeferredStats();
  EXPECT_EQ(after.notShortened, before.notShortened + 1);
  EXPECT_GE(after.wall - before.wall, 0.03);
  EXPECT_LT(after.paintCpu - before.paintCpu + after.workerCpu - before.workerCpu, 0.9 * (after.wall - before.wall));
  const int alone = drain();
  EXPECT_GT(alone, 0);
  EXPECT_LT(alone, 100);
}

// A paint whose own thread was busy throughout with little to hand over
// (a view's first paint of its background) leaves the next paint deferred.
TEST(DeferredPaint, APaintBusyOnItsOwnThreadLeavesTheNextOneDeferred) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  ASSERT_TRUE(NextPaintDeferred());
  auto cpu = [] { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); };
  Canvas cv(kW, kH);
  ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = cpu();
  volatile double sink = 0;
  while (cpu() - cpu0 < 0.02) sink = sink + 1;  // 20 ms of the paint's own work
  TekumaEndDeferredPaint(cv.dc);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  if (cpu() - cpu0 < 0.9 * wall) GTEST_SKIP() << "the paint's thread was kept off its processor";
  EXPECT_TRUE(TekumaDeferralPays());
}

// The mirror of that: a paint that hands the worker a large fill and waits
// for it (a view's first paint of its background) could gain nothing, and
// the moments the two threads take to wake each other are no sign that the
// next paints would draw faster alone.
TEST(DeferredPaint, APaintWaitingForTheWorkersFillLeavesTheNextOneDeferred) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  ASSERT_TRUE(NextPaintDeferred());
  auto cpu = [] { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); };
  Canvas cv(1000, 1000);
  // The worker started and asleep, as between a person's paints. The
  // start of its thread (this test run first, or on a loaded machine) may
  // make this paint one that sends the next ones alone: those are used up.
  ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
  Rectangle(cv.dc, 0, 0, 10, 10);
  TekumaEndDeferredPaint(cv.dc);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(NextPaintDeferred());
  HBRUSH brush = CreateSolidBrush(RGB(0, 90, 200));
  const HGDIOBJ was = SelectObject(cv.dc, brush);
  // Enough fills for the worker to take about 20 ms on this build (an
  // optimised one fills 40 in well under the 5 ms the judgement needs),
  // timed drawn directly on a picture of their size first.
  int fills = 40;
  {
    Canvas probe(1000, 1000);
    const HGDIOBJ before = SelectObject(probe.dc, brush);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 40; i++) Ellipse(probe.dc, i % 7, i % 5, 1000 - i % 3, 1000 - i % 11);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    SelectObject(probe.dc, before);
    if (took > 0 && took < 0.02) fills = int(std::min(4000.0, 40 * std::ceil(0.02 / took)));
  }
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = cpu(), own0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
  for (int i = 0; i < fills; i++) Ellipse(cv.dc, i % 7, i % 5, 1000 - i % 3, 1000 - i % 11);
  TekumaEndDeferredPaint(cv.dc);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  const double own = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - own0;
  SelectObject(cv.dc, was);
  DeleteObject(brush);
  EXPECT_EQ(cv.At(500, 500), RGB(0, 90, 200));
  ASSERT_GT(wall, 0.005) << "the worker drew the ellipses too fast to judge the paint";
  if (cpu() - cpu0 < 0.9 * wall) GTEST_SKIP() << "the paint's threads were kept off their processors";
  // A paint whose own thread ran for a tenth of it or more (a slow build's
  // recording, the thread's wake kept waiting) is judged as one both
  // threads shared, not as a wait for the worker's fill.
  if (own * 10 >= wall) GTEST_SKIP() << "the paint's own thread ran for " << own / wall << " of the paint";
  EXPECT_TRUE(TekumaDeferralPays());
}

// Two contexts on the same pixels (both the screen's): the second draws with
// a pen set-up it kept from before the first one's deferred paint began. Its
// line must land after every call of the paint before it, as when the paint
// is drawn call by call, not under lines the worker draws later.
TEST(DeferredPaint, AnotherContextsKeptPenWaitsForThePaintBeforeIt) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  auto row = [](bool defer) {
    HDC a = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HDC b = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // Dashed: not a thin solid pen, so b draws through its kept set-up.
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(b, dashed);
    MoveToEx(b, 0, 0, nullptr);
    LineTo(b, 40, 0);  // the set-up is made and kept
    if (defer) {
      EXPECT_TRUE(TekumaBeginDeferredPaint(a));
    }
    for (int k = 0; k < 100; k++)
      for (int y = 0; y < 100; y++) {
        MoveToEx(a, 0, y, nullptr);
        LineTo(a, 400, y);
      }
    MoveToEx(b, 0, 50, nullptr);
    LineTo(b, 400, 50);
    if (defer) TekumaEndDeferredPaint(a);
    std::vector<COLORREF> got;
    for (int x = 0; x < 400; x++) got.push_back(GetPixel(b, x, 50));
    SelectObject(b, old);
    DeleteObject(dashed);
    DeleteDC(a);
    DeleteDC(b);
    return got;
  };
  const std::vector<COLORREF> sync = row(false);
  ASSERT_EQ(std::count(sync.begin(), sync.end(), RGB(0, 0, 0)), 0) << "the dashed line lies over the paint's";
  for (int i = 0; i < 5; i++) EXPECT_EQ(row(true), sync) << "run " << i;
}

// A copy from the part of a picture that a deferred paint does not draw in
// goes on beside the paint: the worker takes rows between the calls, no
// call waits for it, and its end leaves every row copied; the paint's own
// context and a recording one are refused.
TEST(DeferredPaint, ACopyBesideThePaintTakesTheWorkersIdleTime) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  Canvas picture(kW, kH), screen(kW, kH, RGB(0, 0, 0));
  for (int y = 0; y < kH; y++)
    for (int x = kW / 2; x < kW; x++) picture.px[y * kW + x] = uint32_t(x * 7 + y * 131) & 0xFFFFFF;
  const std::vector<uint32_t> before = picture.Snapshot();
  EXPECT_FALSE(TekumaStartCopyBeside(picture.dc, 0, 0, 1, 1, picture.bm, 1, 1));
  HDC meta = CreateMetaFileA(nullptr);
  EXPECT_FALSE(TekumaStartCopyBeside(meta, 0, 0, 1, 1, picture.bm, 0, 0));
  DeleteMetaFile(CloseMetaFile(meta));
  // The right half, and a rectangle reaching past the picture's right edge,
  // whose part beyond it leaves the screen as it was.
  ASSERT_TRUE(TekumaStartCopyBeside(screen.dc, kW / 2, 0, kW / 2, kH / 2, picture.bm, kW / 2, 0));
  ASSERT_TRUE(TekumaStartCopyBeside(screen.dc, kW / 2, kH / 2, kW, kH / 2, picture.bm, kW / 2, kH / 2));
  ASSERT_TRUE(TekumaBeginDeferredPaint(picture.dc));
  IntersectClipRect(picture.dc, 0, 0, kW / 2, kH);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  SelectObject(picture.dc, pen);
  const gdi_impl::DeferStats calls = gdi_impl::DeferredStats();
  for (int i = 0; i < 2000; i++) {
    MoveToEx(picture.dc, 0, i % kH, nullptr);
    LineTo(picture.dc, kW, (i * 7) % kH);
  }
  TekumaFinishCopyBeside();
  EXPECT_EQ(gdi_impl::DeferredStats().waits, calls.waits);
  SelectObject(picture.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  TekumaEndDeferredPaint(picture.dc);
  TekumaFinishCopyBeside();  // nothing left: no wait
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      ASSERT_EQ(screen.px[y * kW + x], x < kW / 2 ? 0u : before[size_t(y * kW + x)]) << x << "," << y;
      if (x >= kW / 2) {
        ASSERT_EQ(picture.px[y * kW + x], before[size_t(y * kW + x)]) << x << "," << y;
      }
    }
}

// A move and a line in one call draw, and leave the current position and
// the dash pattern's place, as the two calls do: drawn call by call and in
// a deferred paint, with thin, dashed and wide pens, lines partly outside
// the picture, and lines that go on from where one ended, in its pen's
// pattern or another's.
TEST(DeferredPaint, AMoveAndALineInOneCallAreTheTwoCalls) {
  auto draw = [](HDC dc, bool oneCall, std::vector<long long>* answers) {
    HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(200, 0, 0)), CreatePen(PS_DOT, 1, RGB(0, 0, 200)),
                   CreatePen(PS_DASH, 1, RGB(0, 120, 0)), CreatePen(PS_SOLID, 4, RGB(90, 90, 0))};
    const HGDIOBJ was = SelectObject(dc, pens[0]);
    for (int i = 0; i < 120; ++i) {
      SelectObject(dc, pens[i % 4]);
      const int x0 = (i * 37) % (kW + 40) - 20, y0 = (i * 53) % (kH + 40) - 20;
      const int x1 = (i * 91) % (kW + 40) - 20, y1 = (i * 17) % (kH + 40) - 20;
      if (oneCall) {
        TekumaMoveLine(dc, x0, y0, x1, y1);
      } else {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
      }
      if (i % 3 == 0) LineTo(dc, x1 + 30, y1 + 11);  // the dashes go on from the line's
      if (i % 4 == 0 && i % 3 != 0) {
        // Dots going on from where a thin solid line left the pattern.
        SelectObject(dc, pens[1]);
        LineTo(dc, x1 - 23, y1 + 17);
      }
      POINT at{};
      GetCurrentPositionEx(dc, &at);
      answers->push_back(at.x * 100000LL + at.y);
    }
    SelectObject(dc, was);
    for (HPEN p : pens) DeleteObject(p);
  };
  auto paint = [&](bool oneCall, bool defer, bool* deferred) {
    Canvas cv(kW, kH);
    const BOOL on = defer && TekumaBeginDeferredPaint(cv.dc);
    *deferred = on;
    std::vector<long long> answers;
    draw(cv.dc, oneCall, &answers);
    if (on) TekumaEndDeferredPaint(cv.dc);
    return std::make_pair(cv.Snapshot(), answers);
  };
  bool deferred = false;
  const auto two = paint(false, false, &deferred);
  const auto one = paint(true, false, &deferred);
  EXPECT_TRUE(one.first == two.first);
  EXPECT_EQ(one.second, two.second);
  Canvas blank(kW, kH);
  EXPECT_NE(two.first, blank.Snapshot());
  if (!Defers()) return;
  const auto oneDeferred = paint(true, true, &deferred);
  ASSERT_TRUE(deferred);
  EXPECT_TRUE(oneDeferred.first == two.first);
  EXPECT_EQ(oneDeferred.second, two.second);
}

// Neither side of a deferred paint uses its processor to wait: the paint's
// thread sleeps through its flush while the worker draws, and the worker
// sleeps once it has drawn what it was given, though the next calls may be
// a moment away.
TEST(DeferredPaint, NeitherSideSpinsWhileItWaits) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  auto drain = [] {
    for (int asked = 0; !TekumaDeferralPays() && asked < 100; ++asked) {
    }
  };
  auto cpu = [](clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
  };
  auto now = [] { return std::chrono::steady_clock::now(); };
  auto seconds = [](std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); };
  drain();
  {
    // Filled ellipses over a large picture: cheap to hand over, long to
    // draw, so that the end waits for the worker.
    Canvas cv(1000, 1000);
    ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
    HBRUSH brush = CreateSolidBrush(RGB(0, 90, 200));
    const HGDIOBJ was = SelectObject(cv.dc, brush);
    for (int i = 0; i < 300; i++) Ellipse(cv.dc, i % 7, i % 5, 1000 - i % 3, 1000 - i % 11);
    const auto wall0 = now();
    const double cpu0 = cpu(CLOCK_THREAD_CPUTIME_ID);
    TekumaEndDeferredPaint(cv.dc);
    const double wall = seconds(now() - wall0), spent = cpu(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    SelectObject(cv.dc, was);
    DeleteObject(brush);
    EXPECT_EQ(cv.At(500, 500), RGB(0, 90, 200));
    ASSERT_GT(wall, 0.005) << "the worker drew the ellipses too fast for the end to wait";
    EXPECT_LT(spent, 0.001) << "the end waited " << wall * 1e3 << " ms";
  }
  drain();
  {
    // A paint that reads a pixel now and then, the worker catching up at
    // each, and between them the paint's thread busy with other work.
    Canvas cv(kW, kH);
    ASSERT_TRUE(TekumaBeginDeferredPaint(cv.dc));
    const double others0 = cpu(CLOCK_PROCESS_CPUTIME_ID) - cpu(CLOCK_THREAD_CPUTIME_ID);
    constexpr int kBreaks = 40;
    for (int i = 0; i < kBreaks; i++) {
      MoveToEx(cv.dc, 0, i, nullptr);
      LineTo(cv.dc, kW, i);
      EXPECT_EQ(GetPixel(cv.dc, kW / 2, i), RGB(0, 0, 0));
      const auto until = now() + std::chrono::milliseconds(1);
      while (now() < until) {
      }
    }
    const double others = cpu(CLOCK_PROCESS_CPUTIME_ID) - cpu(CLOCK_THREAD_CPUTIME_ID) - others0;
    TekumaEndDeferredPaint(cv.dc);
    // The worker's share: forty short lines and as many wake-ups, far
    // below the forty milliseconds it waited.
    EXPECT_LT(others, 0.004);
  }
  drain();
}

// A paint handing over calls faster than the worker draws them fills the
// ring several times over: the paint's thread waits for room in a few long
// waits, not once for every call after the ring first filled, and the
// pixels are those drawn call by call.
TEST(DeferredPaint, AFullRingWaitsForRoomInFewWaits) {
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  constexpr int kCalls = 1500, kPoints = 1000;  // 8 KB a call: three times the ring
  auto paint = [](bool defer, uint64_t* waits) {
    Canvas cv(400, 400);
    const gdi_impl::DeferStats before = gdi_impl::DeferredStats();
    const BOOL on = defer && TekumaBeginDeferredPaint(cv.dc);
    EXPECT_EQ(on, defer ? TRUE : FALSE);
    std::vector<POINT> pts(kPoints);
    for (int k = 0; k < kCalls; k++) {
      // Short steps: many bytes to hand over, each quick to draw, but
      // slower than it is to copy.
      for (int i = 0; i < kPoints; i++) pts[size_t(i)] = POINT{(k * 3 + i * 2) % 400, (k * 7 + (i % 40) * 3) % 400};
      SetDCPenColor(cv.dc, RGB(k % 256, (k * 7) % 256, 90));
      SelectObject(cv.dc, GetStockObject(DC_PEN));
      Polyline(cv.dc, pts.data(), kPoints);
    }
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    if (on) TekumaEndDeferredPaint(cv.dc);
    *waits = gdi_impl::DeferredStats().waits - before.waits;
    return cv.Snapshot();
  };
  for (int asked = 0; !TekumaDeferralPays() && asked < 100; ++asked) {
  }
  uint64_t waits = 0;
  const std::vector<uint32_t> byCall = paint(false, &waits);
  EXPECT_TRUE(paint(true, &waits) == byCall);
  EXPECT_GE(waits, 2u) << "the ring never filled: the test shows nothing";
  EXPECT_LT(waits, uint64_t(kCalls / 10)) << waits << " waits";
}

// The commonest calls are written straight into the queue by their entry
// points while no state waits to go ahead of them: every change of state
// between them, every reading of the pixels and every length of point list
// must still come out as the calls drawn one by one.
TEST(DeferredPaint, CallsWrittenStraightDrawAsCallByCall) {
  struct Case {
    const char* name;
    void (*draw)(HDC dc);
  };
  static const Case cases[] = {
      {"pens, colours and modes change between lines",
       [](HDC dc) {
         HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(200, 0, 0)), CreatePen(PS_DASH, 1, RGB(0, 0, 200)),
                        CreatePen(PS_SOLID, 3, RGB(0, 120, 0))};
         const HGDIOBJ was = SelectObject(dc, pens[0]);
         for (int i = 0; i < 300; ++i) {
           if (i % 7 == 0) SelectObject(dc, pens[(i / 7) % 3]);
           if (i % 11 == 0) SetBkMode(dc, i % 2 ? OPAQUE : TRANSPARENT);
           if (i % 13 == 0) SetBkColor(dc, RGB(i % 256, 200, 0));
           if (i % 17 == 0) SetROP2(dc, i % 2 ? R2_XORPEN : R2_COPYPEN);
           TekumaMoveLine(dc, (i * 37) % kW, (i * 53) % kH, (i * 91) % kW, (i * 17) % kH);
           LineTo(dc, (i * 29) % kW, (i * 43) % kH);
         }
         SetROP2(dc, R2_COPYPEN);
         SelectObject(dc, was);
         for (HPEN p : pens) DeleteObject(p);
       }},
      {"pens and brushes selected again, and back, with and without drawing between",
       [](HDC dc) {
         HPEN pens[] = {CreatePen(PS_DOT, 1, RGB(0, 0, 160)), CreatePen(PS_SOLID, 2, RGB(160, 0, 0))};
         HBRUSH brush = CreateSolidBrush(RGB(0, 160, 160));
         const HGDIOBJ wasPen = SelectObject(dc, pens[0]), wasBrush = SelectObject(dc, brush);
         for (int i = 0; i < 200; ++i) {
           SelectObject(dc, pens[i % 2]);
           SelectObject(dc, pens[i % 2]);
           MoveToEx(dc, i, 10 + i % 40, nullptr);
           LineTo(dc, kW - i, kH - 10 - i % 50);
           // A pen selected after a brush, its own last selection before the line.
           SelectObject(dc, i % 3 ? brush : GetStockObject(HOLLOW_BRUSH));
           SelectObject(dc, pens[(i + 1) % 2]);
           if (i % 5 == 0) SelectObject(dc, pens[i % 2]);
           SelectObject(dc, brush);
           if (i % 4 == 0) SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
           TekumaMoveLine(dc, kW - i, i, i, kH - i % 70);
           if (i % 20 == 0) Rectangle(dc, i, i / 2, i + 30, i / 2 + 20);
           if (i % 9 == 0) Ellipse(dc, i, 100, i + 25, 125);
         }
         SelectObject(dc, wasPen);
         SelectObject(dc, wasBrush);
         for (HPEN p : pens) DeleteObject(p);
         DeleteObject(brush);
       }},
      {"outline circles among brush selections, small and large, thin and dashed, then fills",
       [](HDC dc) {
         HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(150, 0, 0)), CreatePen(PS_DASH, 1, RGB(0, 0, 150)),
                        CreatePen(PS_SOLID, 3, RGB(0, 110, 0))};
         HBRUSH brushes[] = {CreateSolidBrush(RGB(0, 170, 170)), CreateHatchBrush(HS_CROSS, RGB(170, 0, 170))};
         const HGDIOBJ wasPen = SelectObject(dc, pens[0]), wasBrush = SelectObject(dc, brushes[0]);
         for (int i = 0; i < 240; ++i) {
           if (i % 5 == 0) SelectObject(dc, pens[(i / 5) % 3]);
           // A brush selected just before the circle, with nothing drawn between.
           if (i % 3 == 0) SelectObject(dc, brushes[(i / 3) % 2]);
           const int size = i % 4 == 0 ? 90 + i % 40 : 4 + i % 23;
           const int x = (i * 37) % (kW - 20) - 10, y = (i * 53) % (kH - 20) - 10;
           TekumaHollowEllipse(dc, x, y, x + size, y + size * 2 / 3);
           if (i % 7 == 0) Ellipse(dc, x + 5, y + 5, x + 25, y + 19);  // filled with what is selected
           if (i % 11 == 0) TekumaMoveLine(dc, x, y, x + size, y);
         }
         Rectangle(dc, 10, 10, 60, 40);
         SelectObject(dc, wasPen);
         SelectObject(dc, wasBrush);
         for (HPEN p : pens) DeleteObject(p);
         for (HBRUSH b : brushes) DeleteObject(b);
       }},
      {"pens found again by handle after a handle let go, the worker's pen moved by pens selected again before",
       [](HDC dc) {
         HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(210, 0, 0)), CreatePen(PS_SOLID, 1, RGB(0, 0, 210)),
                        CreatePen(PS_SOLID, 1, RGB(0, 150, 0))};
         const HGDIOBJ was = SelectObject(dc, pens[0]);
         auto letGo = [] { DeleteObject(CreatePen(PS_SOLID, 1, RGB(1, 2, 3))); };
         for (int i = 0; i < 50; ++i) {
           const HPEN a = pens[i % 3], b = pens[(i + 1) % 3];
           // Both looked up afresh, then b found again by its handle.
           letGo();
           SelectObject(dc, b);
           TekumaMoveLine(dc, 0, i * 4, kW, i * 4);
           SelectObject(dc, a);
           TekumaMoveLine(dc, 0, i * 4 + 1, kW, i * 4 + 1);
           SelectObject(dc, b);
           TekumaMoveLine(dc, 0, i * 4 + 2, kW, i * 4 + 2);
           // a looked up afresh: the worker has b, not a.
           letGo();
           SelectObject(dc, a);
           TekumaMoveLine(dc, 0, i * 4 + 3, kW, i * 4 + 3);
         }
         SelectObject(dc, was);
         for (HPEN p : pens) DeleteObject(p);
       }},
      {"point lists of one, two and many points, and lists longer than the queue",
       [](HDC dc) {
         std::vector<POINT> pts;
         for (int i = 0; i < 6000; ++i) pts.push_back(POINT{(i * 7) % kW, (i * 13 + i / 50) % kH});
         HPEN pen = CreatePen(PS_DASHDOT, 1, RGB(120, 0, 120));
         const HGDIOBJ was = SelectObject(dc, pen);
         const int sizes[] = {1, 2, 3, 40, 2100, 6000};
         for (int round = 0; round < 40; ++round)
           for (int n : sizes) {
             const POINT* p = pts.data() + (round * 31) % 200;
             if (n > (int)pts.size() - 200) n = (int)pts.size() - 200;
             Polyline(dc, p, n);
             if (round % 4 == 0) Polygon(dc, p, std::min(n, 12));
             SelectObject(dc, round % 2 ? pen : GetStockObject(BLACK_PEN));
           }
         SelectObject(dc, was);
         DeleteObject(pen);
       }},
      {"clips change between lines, and pixels read in the middle",
       [](HDC dc) {
         for (int i = 0; i < 400; ++i) {
           if (i % 50 == 0) {
             SelectClipRgn(dc, nullptr);
             IntersectClipRect(dc, i / 5, i / 10, kW - i / 5, kH - i / 10);
           }
           if (i % 90 == 0) ExcludeClipRect(dc, 100, 100, 140, 130);
           TekumaMoveLine(dc, 0, (i * 3) % kH, kW, (i * 7) % kH);
           if (i % 64 == 0) SetPixel(dc, i % kW, 5, GetPixel(dc, (i * 3) % kW, (i * 5) % kH) ^ 0xFFFFFF);
         }
         SelectClipRgn(dc, nullptr);
       }},
      {"more lines than the queue holds",
       [](HDC dc) {
         for (int i = 0; i < 250000; ++i) {
           const int x = (i * 7919) % kW, y = (i * 211 + i / kW) % kH;
           TekumaMoveLine(dc, x, y, x + i % 9 - 4, y + i % 7 - 3);
           if (i % 1000 == 0) SetROP2(dc, (i / 1000) % 2 ? R2_NOT : R2_COPYPEN);
         }
         SetROP2(dc, R2_COPYPEN);
       }},
  };
  Canvas blank(kW, kH);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto paint = [&](bool defer) {
      Canvas cv(kW, kH);
      const BOOL on = defer && TekumaBeginDeferredPaint(cv.dc);
      EXPECT_EQ(on, defer ? TRUE : FALSE);
      c.draw(cv.dc);
      POINT at{};
      GetCurrentPositionEx(cv.dc, &at);
      if (on) TekumaEndDeferredPaint(cv.dc);
      std::vector<uint32_t> px = cv.Snapshot();
      px.push_back(uint32_t(at.x * 65536 + at.y));
      return px;
    };
    const std::vector<uint32_t> direct = paint(false);
    std::vector<uint32_t> empty = blank.Snapshot();
    empty.push_back(direct.back());
    EXPECT_NE(direct, empty);
    if (!Defers()) continue;
    ASSERT_TRUE(NextPaintDeferred());
    EXPECT_TRUE(paint(true) == direct);
  }
}

// Pens and brushes the paint selected before are selected again without
// their handles looked up: the old objects answered, a deleted one refused
// (its handle gone, as another object's going empties what the paint
// keeps), and the lines drawn with the right pen, as call by call.
TEST(DeferredPaint, SelectionsMadeAgainAnswerAsCallByCall) {
  auto paint = [](bool defer, std::vector<long long>* answers) {
    Canvas cv(kW, kH);
    const BOOL on = defer && TekumaBeginDeferredPaint(cv.dc);
    EXPECT_EQ(on, defer ? TRUE : FALSE);
    HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(200, 0, 0)), CreatePen(PS_SOLID, 1, RGB(0, 0, 200)),
                   CreatePen(PS_DOT, 1, RGB(0, 140, 0))};
    HBRUSH brush = CreateSolidBrush(RGB(0, 160, 160));
    auto handle = [&](HGDIOBJ o) -> long long {
      for (int k = 0; k < 3; ++k)
        if (o == pens[k]) return k + 1;
      if (o == brush) return 10;
      if (o == GetStockObject(BLACK_PEN)) return 20;
      if (o == GetStockObject(WHITE_BRUSH)) return 30;
      return o ? 99 : 0;
    };
    for (int i = 0; i < 120; ++i) {
      answers->push_back(handle(SelectObject(cv.dc, pens[i % 3])));
      if (i % 4 == 0) answers->push_back(handle(SelectObject(cv.dc, i % 8 ? brush : GetStockObject(WHITE_BRUSH))));
      TekumaMoveLine(cv.dc, i * 2, 5, kW - i, kH - 5 - i % 30);
      if (i % 10 == 9) Rectangle(cv.dc, i, 40, i + 20, 60);
      if (i == 50) {
        // Another object let go: the pens are found by their handles again.
        DeleteObject(CreatePen(PS_SOLID, 2, RGB(1, 2, 3)));
      }
      if (i == 80) {
        // The dotted pen, deleted while not selected, is refused from here on.
        SelectObject(cv.dc, pens[0]);
        DeleteObject(pens[2]);
      }
      answers->push_back(handle(GetCurrentObject(cv.dc, OBJ_PEN)));
    }
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
    if (on) TekumaEndDeferredPaint(cv.dc);
    DeleteObject(pens[0]);
    DeleteObject(pens[1]);
    DeleteObject(brush);
    return cv.Snapshot();
  };
  std::vector<long long> direct, deferred;
  const std::vector<uint32_t> px = paint(false, &direct);
  EXPECT_NE(std::count(direct.begin(), direct.end(), 0), 0);  // the deleted pen refused
  if (!Defers()) GTEST_SKIP() << "this machine paints on one thread";
  ASSERT_TRUE(NextPaintDeferred());
  EXPECT_TRUE(paint(true, &deferred) == px);
  EXPECT_EQ(deferred, direct);
}
