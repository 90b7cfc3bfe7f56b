// The full paint of a floor plan compared pixel for pixel with stored
// pictures: the plan seen whole, and a close view in which many prims cross
// the window's edge. Any change in what the paint draws (the plotter, the
// curves, the fills, the device layer beneath) shows here, so a change meant
// only to make the paint faster must leave both pictures as they are.
// Regenerate the pictures with TEKUMA_UPDATE_REFERENCES=1 only for a change
// that means to draw differently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/floorplan.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/colortable.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/tests/pngread.h"

namespace {

constexpr int kW = 640, kH = 360;

struct PaintPicture : ::testing::Test {
  Canvas canvas{kW, kH};
  C_GDI gdi;
  floorplan::Plan plan;

  void SetUp() override {
    Color.GetColor();
    gdi.DC(canvas.dc);
    gdi.Init();
    FileWindowList.SetCurGdi(&gdi);
    // 192 rooms of 100 prims, as dense as the benchmark's plan.
    ASSERT_TRUE(floorplan::Build(plan, floorplan::Size{kW, kH, 16, 12}));
  }
  void TearDown() override {
    FileWindowList.SetCurGdi(nullptr);
    if (plan.window) FileWindowList.DeleteWindow(plan.window);
    if (plan.file) FileWindowList.DeleteFile(plan.file);
  }

  // Paints the window twice (the first paint measures the prims' extents)
  // and compares the second with the stored picture of that name: as the
  // paint runs (its device calls drawn by the device worker where the
  // machine has more than one processor), and drawn call by call.
  void Check(const char* name) {
    const char* was = std::getenv("TEKUMA_PAINT_THREADS");
    const std::string keep = was ? was : "";
    for (const bool oneThread : {false, true}) {
      SCOPED_TRACE(oneThread ? "one thread" : "as it runs");
      if (oneThread) setenv("TEKUMA_PAINT_THREADS", "1", 1);
      CheckPaint(name);
    }
    if (was)
      setenv("TEKUMA_PAINT_THREADS", keep.c_str(), 1);
    else
      unsetenv("TEKUMA_PAINT_THREADS");
  }
  void CheckPaint(const char* name) {
    for (int i = 0; i < 2; ++i) {
      canvas.Fill(RGB(255, 255, 255));
      plan.w->ResetGdiCache();
      plan.w->Paint();
    }
    const std::string rendered = std::string(TEKUMA_BINARY_DIR) + "/" + name + ".png";
    const std::string reference = std::string(TEKUMA_TEST_DATA) + "/" + name + ".png";
    ASSERT_TRUE(TekumaSavePng(canvas.dc, rendered.c_str()));
    if (std::getenv("TEKUMA_UPDATE_REFERENCES")) {
      ASSERT_TRUE(TekumaSavePng(canvas.dc, reference.c_str()));
    }
    int w = 0, h = 0, rw = 0, rh = 0;
    std::vector<uint8_t> got, want;
    ASSERT_TRUE(pngtest::ReadPng(rendered, w, h, got));
    ASSERT_TRUE(pngtest::ReadPng(reference, rw, rh, want)) << "regenerate with TEKUMA_UPDATE_REFERENCES=1";
    ASSERT_EQ(w, rw);
    ASSERT_EQ(h, rh);
    size_t differ = 0, inked = 0;
    for (size_t i = 0; i < got.size(); i += 3) {
      differ += got[i] != want[i] || got[i + 1] != want[i + 1] || got[i + 2] != want[i + 2];
      inked += want[i] != 255 || want[i + 1] != 255 || want[i + 2] != 255;
    }
    EXPECT_GT(inked, got.size() / 3 / 10) << "the stored picture holds little of a plan";
    EXPECT_EQ(differ, 0u) << "pixels differ from " << reference << "; the paint is at " << rendered;
  }
};

TEST_F(PaintPicture, TheWholePlanPaintsAsTheStoredPicture) { Check("paint_whole"); }

// Zoomed in on a corner: walls, arcs, circles and hatched rooms cut by every
// edge of the window.
TEST_F(PaintPicture, ACloseViewPaintsAsTheStoredPicture) {
  plan.w->SetStatus(-150.0, 70.0, 3.3);
  plan.w->SetDrawSize(kW, kH);
  Check("paint_close");
}

// A full paint takes the fills of the last one as they were: fills added
// and taken away since (no paint between saw them) draw as a paint of a
// project that was never painted, fills first.
TEST_F(PaintPicture, FillsChangedAfterAPaintPaintAsAFreshProject) {
  auto paint = [&](floorplan::Plan& p) {
    canvas.Fill(RGB(255, 255, 255));
    p.w->ResetGdiCache();
    p.w->Paint();
    return std::vector<uint32_t>(canvas.px, canvas.px + size_t(kW) * kH);
  };
  // The walls of rooms 3 and 150 filled, that of room 5 (filled) left
  // empty: an early and a late fill the last paint did not know of.
  auto change = [](floorplan::Plan& p) {
    ASSERT_EQ(p.f->PrimAt(500)->Back, 6);
    p.f->PrimAt(300)->Back = 5;
    p.f->PrimAt(15000)->Back = 2;
    p.f->PrimAt(500)->Back = 0;
  };
  const char* was = std::getenv("TEKUMA_PAINT_THREADS");
  const std::string keep = was ? was : "";
  for (const bool oneThread : {false, true}) {
    SCOPED_TRACE(oneThread ? "one thread" : "as it runs");
    if (oneThread) setenv("TEKUMA_PAINT_THREADS", "1", 1);
    floorplan::Plan fresh;
    ASSERT_TRUE(floorplan::Build(fresh, floorplan::Size{kW, kH, 16, 12}));
    change(fresh);
    paint(fresh);  // the first paint measures the extents
    const std::vector<uint32_t> want = paint(fresh);
    FileWindowList.DeleteWindow(fresh.window);
    FileWindowList.DeleteFile(fresh.file);
    ASSERT_EQ(FileWindowList.SetCurFile(plan.file), 0);
    ASSERT_EQ(FileWindowList.SetCurWindow(plan.window), 0);
    paint(plan);
    const std::vector<uint32_t> before = paint(plan);
    change(plan);
    const std::vector<uint32_t> got = paint(plan);
    size_t differ = 0, changed = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      differ += (got[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF);
      changed += (got[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF);
    }
    EXPECT_GT(changed, 100u) << "the changed fills show";
    EXPECT_EQ(differ, 0u);
    // Back as the plan was built, for the other pass.
    plan.f->PrimAt(300)->Back = 0;
    plan.f->PrimAt(15000)->Back = 0;
    plan.f->PrimAt(500)->Back = 6;
  }
  if (was)
    setenv("TEKUMA_PAINT_THREADS", keep.c_str(), 1);
  else
    unsetenv("TEKUMA_PAINT_THREADS");
}

}  // namespace

// A view paints straight on its window's screen: a context at the client's
// place inside the larger surface of the whole window, bounded by the client
// area. Its pixels are those a bitmap of the client's own size gets, and
// nothing beyond the client changes: the plan seen whole, close (prims cut
// by every edge, hatched, filled, dashed), from far off (tiny), and with the
// plan off the view, as the paint runs and drawn call by call.
TEST_F(PaintPicture, AWindowsContextInsideItsSurfacePaintsAsABitmapOfItsOwn) {
  const struct {
    const char* what;
    double x, y, zoom;
  } views[] = {{"whole", 0, 0, 0}, {"close", -150.0, 70.0, 3.3}, {"far off", 0, 0, 0.05}, {"beside", 4000, 0, 1}};
  constexpr int kLeft = 5, kTop = 3;
  Canvas screen(kW + 11, kH + 8, RGB(1, 2, 3));
  const RECT bounds{kLeft, kTop, kLeft + kW, kTop + kH};
  double cx, cy, zoom;
  plan.w->GetStatus(&cx, &cy, &zoom);
  const char* was = std::getenv("TEKUMA_PAINT_THREADS");
  const std::string keep = was ? was : "";
  for (const bool oneThread : {false, true}) {
    if (oneThread) setenv("TEKUMA_PAINT_THREADS", "1", 1);
    for (const auto& v : views) {
      SCOPED_TRACE(std::string(v.what) + (oneThread ? ", one thread" : ", as it runs"));
      if (v.zoom > 0)
        plan.w->SetStatus(v.x, v.y, v.zoom);
      else
        plan.w->SetStatus(cx, cy, zoom);
      plan.w->SetDrawSize(kW, kH);
      for (int i = 0; i < 2; ++i) {  // the first paint measures the extents
        canvas.Fill(RGB(255, 255, 255));
        plan.w->ResetGdiCache();
        plan.w->Paint();
      }
      const std::vector<uint32_t> own(canvas.px, canvas.px + size_t(kW) * kH);
      screen.Fill(RGB(1, 2, 3));
      HDC client = TekumaCreateBitmapDC(screen.bm, kLeft, kTop, &bounds);
      ASSERT_NE(client, nullptr);
      RECT all{0, 0, kW, kH};
      FillRect(client, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
      gdi.DC(client);
      gdi.Init();
      const BOOL deferred = TekumaDeferralPays() && TekumaBeginDeferredPaint(client);
      plan.w->ResetGdiCache();
      plan.w->Paint();
      if (deferred) TekumaEndDeferredPaint(client);
      gdi.DC(canvas.dc);
      gdi.Init();
      DeleteDC(client);
      size_t differ = 0, beyond = 0, inked = 0;
      for (int y = 0; y < screen.h; ++y)
        for (int x = 0; x < screen.w; ++x) {
          const uint32_t got = screen.px[size_t(y) * screen.w + x] & 0xFFFFFF;
          const bool inside = x >= kLeft && x < kLeft + kW && y >= kTop && y < kTop + kH;
          if (!inside) {
            beyond += got != 0x010203u;
            continue;
          }
          const uint32_t want = own[size_t(y - kTop) * kW + (x - kLeft)] & 0xFFFFFF;
          differ += got != want;
          inked += want != 0xFFFFFFu;
        }
      EXPECT_EQ(differ, 0u);
      EXPECT_EQ(beyond, 0u);
      if (std::string(v.what) != "beside") {
        EXPECT_GT(inked, 100u) << "the view shows little of the plan";
      }
    }
  }
  if (was)
    setenv("TEKUMA_PAINT_THREADS", keep.c_str(), 1);
  else
    unsetenv("TEKUMA_PAINT_THREADS");
}
