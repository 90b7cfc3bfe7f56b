// The auxiliary window ("補助ｳｨﾝﾄﾞｳ") painting the plan the drawing view
// shows, at the view's size and with the view's centre and zoom, against
// the drawing view's own full paint of it (its navigation frame off): a lattice of 300 x 300 boxes
// (90,000 prims) in a 1920 x 1080 view, headless. Target: at most 1.1 times
// the view's paint, and the two pictures equal pixel for pixel. Best of the
// runs; pin it to one core or two with taskset to see both (the view's
// paint threads follow the affinity).
//
// bench_subwindow [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/hostview.h"
#include "core/classlib/dialog.h"
#include "core/classlib/label.h"
#include "core/classlib/window.h"
#include "core/dialogs/subwindow.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/cpus.h"

namespace {

using benchutil::Now;

// The client pixels of a window, rows top first.
std::vector<uint32_t> Pixels(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, c.right, -c.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<uint32_t> out;
  if (!bm) return out;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  HDC dc = GetDC(h);
  BitBlt(mem, 0, 0, c.right, c.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(h, dc);
  const auto* p = static_cast<const uint32_t*>(bits);
  out.assign(p, p + size_t(c.right) * size_t(c.bottom));
  for (uint32_t& v : out) v &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_subwindow")) _exit(1);
  const int processors = kernel::ProcessorCount();
  std::printf("processors (affinity): %d   view paint threads: %d   (best of %d runs)\n", processors,
              benchutil::PaintThreads(processors), runs);
  hostview::Lattice lattice;
  lattice.columns = lattice.rows = 300;
  lattice.boxes = true;
  // The view's navigation frame (its zones' dashed lines and labels) is the
  // view's own and no part of the plan: left out of both.
  ViewControl.SetFrameShown(0);
  const floorplan::Plan plan = hostview::Make(v, lattice);
  RECT view;
  GetClientRect(v.hv, &view);
  const double full = v.BestFull(runs);

  // The window opened over the project, then sized so that its picture is
  // the view's size, and given the view's centre and zoom.
  hostview::Current(plan);
  CLI_OpenSubWindow(nullptr, 0, 0, view.right, view.bottom);
  hostview::Drain();
  HWND sub = DLG_SubWindow().Hwnd();
  HWND picture = DLG_SubWindowPicture().Hwnd();
  if (!sub || !picture) {
    std::fprintf(stderr, "bench_subwindow: the auxiliary window did not open\n");
    _exit(1);
  }
  RECT outer, inner;
  GetWindowRect(sub, &outer);
  GetClientRect(sub, &inner);
  CLI_MoveSubWindow(0, 0, view.right + (outer.right - outer.left - inner.right),
                    view.bottom + (outer.bottom - outer.top - inner.bottom));
  hostview::Drain();
  double cx = 0, cy = 0, zoom = 0;
  CAD_WindowData* shown = FileWindowList.FindWindow(plan.window);
  if (shown) shown->GetStatus(&cx, &cy, &zoom);
  if (CAD_WindowData* own = FileWindowList.FindWindow(DLG_SubWindowId())) own->SetStatus(cx, cy, zoom);
  hostview::Current(plan);
  double aux = 1e9;
  for (int r = 0; r < runs; ++r) {
    const double t0 = Now();
    CLI_RedrawSubWindow();
    aux = std::min(aux, Now() - t0);
  }
  RECT pic;
  GetClientRect(picture, &pic);
  v.FullRepaint();
  const std::vector<uint32_t> a = Pixels(v.hv), b = Pixels(picture);
  size_t differ = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
  long left = pic.right, top = pic.bottom, right = -1, bottom = -1;
  if (a.size() == b.size())
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        ++differ;
        const long x = long(i % size_t(pic.right)), y = long(i / size_t(pic.right));
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  std::printf("view %d x %d, picture %d x %d, %d prims\n", int(view.right), int(view.bottom), int(pic.right),
              int(pic.bottom), lattice.columns * lattice.rows);
  hostview::Report("auxiliary window paint", aux, "view full paint", full, 1.1);
  std::printf("  pixels differing: %zu of %zu (%s)", differ, a.size(), differ == 0 ? "equal" : "NOT equal");
  if (differ && right >= 0) std::printf(", within (%ld, %ld)-(%ld, %ld)", left, top, right, bottom);
  std::printf("\n");
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
