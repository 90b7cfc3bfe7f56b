// The view a person works in: the application's drawing view (made inside a
// host window as a host program asks for one, headless) showing a floor plan
// of 200,000 and of 1,000,000 prims, driven through the view controller and
// the window's own paint. Each step is timed as a person causes it, from the
// controller's call to the finished pixels, against a full repaint of the
// same view right after it, and its pixels are compared with that full
// repaint:
//   - a pan by a tenth of the view (the wheel's horizontal scroll), back and
//     forth, the slower way's figure (one way may uncover only paper),
//   - zoom steps (the frame's zoom in and out, the wheel's, 全体表示 and
//     back), the time to
//     the scaled picture shown at once, the settled pixels compared,
//   - an expose, as the platform answers one (a copy from the window's kept
//     surface) and as the view sees one (a quarter of it uncovered),
//   - a one-prim insert, delete and move and a highlight of 100 prims, each a
//     command run by the controller, which repaints the command's changes,
//   - a pick right after a one-prim move against a pick on the unchanged index,
//   - at 1,000,000 prims, the view zoomed to 1 % of the plan against the same
//     view showing a project of only the rooms it shows.
// Each ratio is printed with its target and whether it is met; nothing here
// decides a figure.
//
// bench_view [runs] [--only 200000|1000000] [--repaints N]
// --repaints N paints the plan whole N times more and prints their median and
// a digest of the pixels (for a profile of the full repaint alone, and for
// comparing its pixels across builds), then goes to the next size.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/floorplan.h"
#include "bench/viewpixels.h"
#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/highlight.h"
#include "core/api/drawcom.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "platform/gdi/internal.h"
#include "platform/kernel/cpus.h"
#include "platform/user/presenter.h"

namespace {

using benchutil::Now;

constexpr int kHostWidth = 1920, kHostHeight = 1080;

using Project = floorplan::Plan;

// ---- the commands the controller runs ----

// A command whose execution is a function: the controller runs it and
// repaints what it changed, as after any command.
struct Step : CAD_DrawComClass {
  std::function<int()> run;
  int Exec() override { return run(); }
};

// ---- the view ----

struct Bench {
  HWND host = nullptr;
  CTkmdView* view = nullptr;
  HWND hv = nullptr;
  int runs = 5;
  int repaints = 0;  // --repaints

  static void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessageA(&m);
  }

  std::vector<uint32_t> Pixels() const { return viewpixels::Of(host); }
  static size_t Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    // BENCH_VIEW_WHERE=1 prints where the first pixels differ (surface x, y).
    static const bool where = std::getenv("BENCH_VIEW_WHERE") != nullptr;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && n++ < 20 && where)
        std::printf("    differs at %zu, %zu: %06x, full %06x\n", i % kHostWidth, i / kHostWidth, a[i], b[i]);
    return n;
  }

  // What the view shows now, painted whole by its own paint.
  double FullRepaint() {
    const double t = Now();
    InvalidateRect(hv, nullptr, TRUE);
    UpdateWindow(hv);
    return Now() - t;
  }
  double BestFull(int times) {
    double best = 1e9;
    for (int i = 0; i < times; ++i) best = std::min(best, FullRepaint());
    return best;
  }

  // The controller runs the command and repaints its changes.
  double RunCommand(const std::function<int()>& run) {
    Step step;
    step.run = run;
    CAD_DrawComClass* keep = CommandState.Command;
    CommandState.Command = &step;
    const double t = Now();
    ViewControl.ExecCommand();
    UpdateWindow(hv);  // whatever the command left invalid
    const double dt = Now() - t;
    CommandState.Command = keep;
    return dt;
  }

  // One step against the full repaint that follows it: the best of the runs
  // of each, and the differing pixels of the last run.
  struct Figure {
    double step = 1e9, full = 1e9;
    size_t differ = 0;
  };
  Figure Measure(const std::function<double()>& stepFn, const std::function<void()>& undo = nullptr, int times = 0) {
    Figure f;
    for (int i = 0; i < (times > 0 ? times : runs); ++i) {
      const double t = stepFn();
      const std::vector<uint32_t> after = Pixels();
      const double full = FullRepaint();
      f.differ = Differ(after, Pixels());
      f.step = std::min(f.step, t);
      f.full = std::min(f.full, full);
      if (undo) {
        undo();
        FullRepaint();
      }
    }
    return f;
  }
};

void Print(const char* what, double step, double full, const char* against, double target, size_t differ,
           bool checked = true) {
  const double ratio = step / (full > 0 ? full : 1e-9);
  char pixels[64] = "";
  if (checked) std::snprintf(pixels, sizeof pixels, "   differing pixels %zu", differ);
  // The pixels must equal the full repaint's as well as the time be met.
  const char* verdict = ratio > target ? "NOT met" : checked && differ ? "met in time, pixels DIFFER" : "met";
  if (target > 0)
    std::printf("  %-34s %9.3f ms   %s %9.3f ms   ratio %6.3f (at most %.2f: %s)%s\n", what, step * 1e3, against,
                full * 1e3, ratio, target, verdict, pixels);
  else
    std::printf("  %-34s %9.3f ms   %s %9.3f ms   ratio %6.3f (no target)%s\n", what, step * 1e3, against, full * 1e3,
                ratio, pixels);
}

// A point of the drawing in the middle of the view, for the edits.
void Middle(double* x, double* y) {
  int x1, y1, x2, y2;
  CurWindow->GetViewRect(&x1, &y1, &x2, &y2);
  *x = (x1 + x2) / 2.0;
  *y = (y1 + y2) / 2.0;
}

int RunSize(Bench& b, long prims, int runs) {
  b.runs = runs;
  const bool big = prims >= 1000000;
  // 100 prims a room; the large plan on a sheet five times the area.
  const double k = big ? std::sqrt(5.0) : 1.0;
  RECT client;
  GetClientRect(b.hv, &client);
  floorplan::Size sheet{int(client.right), int(client.bottom), big ? 125 : 50, big ? 80 : 40, 1};
  sheet.sheetWidth = kHostWidth * k;
  sheet.sheetHeight = kHostHeight * k;
  std::vector<floorplan::Rng> states;
  Project p;
  long rooms = 0;
  double t0 = Now();
  if (!floorplan::Build(p, sheet, floorplan::Rooms{&states, nullptr}, &rooms))
    return std::fprintf(stderr, "bench_view: the project could not be made\n"), 1;
  std::printf("\n%ld prims (%ld rooms, built in %.2f s), view %ld x %ld pixels\n", long(p.f->CountPrim()), long(rooms),
              Now() - t0, long(client.right), long(client.bottom));
  const long shownBefore = b.view->m_windowId;
  b.view->m_windowId = p.window;
  FileWindowList.SetCurWindow(p.window);
  FileWindowList.SetCurFile(p.file);
  b.FullRepaint();  // extents are measured on the first paint
  const gdi_impl::DeferStats d0 = gdi_impl::DeferredStats();
  const double full = b.BestFull(runs);
  const gdi_impl::DeferStats d1 = gdi_impl::DeferredStats();
  // Within a frame: 16 ms at 200,000 prims on one processor, 33 ms at
  // 1,000,000 on two.
  const double frame = big ? 33e-3 : 16e-3;
  // Some of the runs drawn alone: a paint before them was judged not to
  // have gained from the worker.
  char how[96];
  if (d1.paints == d0.paints)
    std::snprintf(how, sizeof how, "drawn on the paint's thread");
  else if (d1.paints - d0.paints < uint64_t(runs))
    std::snprintf(how, sizeof how, "the device worker draws beside %d of the %d paints", int(d1.paints - d0.paints),
                  runs);
  else
    std::snprintf(how, sizeof how, "the device worker draws beside the paint");
  std::printf("  %-34s %9.3f ms   (%s; at most %.0f ms on %s: %s)\n", "full repaint of the whole plan", full * 1e3, how,
              frame * 1e3, big ? "two processors" : "one processor", full <= frame ? "met" : "NOT met");
  // How the device worker went along with the paint: where the paint
  // waited for it, the figure is the worker's drawing, not the paint's.
  if (d1.paints > d0.paints) {
    const double n = double(d1.paints - d0.paints);
    std::printf(
        "    per deferred paint: %.1f flushes waiting %.2f ms in all, %.1f waits for the device worker, %.1f calls "
        "drawn at once, %.1f sleeps of the worker for want of calls\n",
        double(d1.flushes - d0.flushes) / n, (d1.flushWait - d0.flushWait) * 1e3 / n, double(d1.waits - d0.waits) / n,
        double(d1.synchronous - d0.synchronous) / n, double(d1.sleeps - d0.sleeps) / n);
    // Whether the two threads ran side by side: on one processor their
    // times add up to the wall time, and such a paint sends the next ones
    // to draw alone.
    std::printf(
        "    the paint's thread ran %.2f ms and the device worker %.2f ms of %.2f ms; %d of the %d paints judged not "
        "shortened\n",
        (d1.paintCpu - d0.paintCpu) * 1e3 / n, (d1.workerCpu - d0.workerCpu) * 1e3 / n, (d1.wall - d0.wall) * 1e3 / n,
        int(d1.notShortened - d0.notShortened), int(n));
  }

  if (b.repaints > 0) {
    std::vector<double> times;
    for (int i = 0; i < b.repaints; ++i) times.push_back(b.FullRepaint());
    std::sort(times.begin(), times.end());
    uint64_t digest = 1469598103934665603ull;  // FNV-1a of the pixels
    for (uint32_t px : b.Pixels()) digest = (digest ^ px) * 1099511628211ull;
    std::printf("  %-34s %9.3f ms   (median of %d; pixels %016llx)\n", "full repaint", times[times.size() / 2] * 1e3,
                b.repaints, (unsigned long long)digest);
    b.view->m_windowId = shownBefore;
    FileWindowList.DeleteWindow(p.window);
    FileWindowList.DeleteFile(p.file);
    return 0;
  }

  // At 1,000,000 prims: the view zoomed to 1 % of the plan, against the
  // same view showing a project of only the rooms it shows (before any
  // edit, so that both hold the same prims).
  if (big) {
    FileWindowList.SetCurWindow(p.window);
    FileWindowList.SetCurFile(p.file);
    double cx, cy, zoom;
    CurWindow->GetStatus(&cx, &cy, &zoom);
    CurWindow->SetStatus(cx, cy, zoom * 10.0);
    b.FullRepaint();
    FileWindowList.SetCurWindow(p.window);
    int x1, y1, x2, y2;
    CurWindow->GetViewRect(&x1, &y1, &x2, &y2);
    CurWindow->GetStatus(&cx, &cy, &zoom);
    const double zoomed = b.BestFull(runs);
    const std::vector<uint32_t> whole = b.Pixels();
    Project only;
    const double shown[4] = {double(x1), double(y1), double(x2), double(y2)};
    if (!floorplan::Build(only, sheet, floorplan::Rooms{&states, shown}))
      return std::fprintf(stderr, "bench_view: the project could not be made\n"), 1;
    only.w->SetStatus(cx, cy, zoom);
    b.view->m_windowId = only.window;
    b.FullRepaint();
    const double alone = b.BestFull(runs);
    const size_t differ = Bench::Differ(whole, b.Pixels());
    std::printf("  (the view shows %.2f %% of the plan; the project of its rooms holds %ld prims)\n",
                100.0 * (x2 - x1) * (y2 - y1) / (sheet.sheetWidth * sheet.sheetHeight), long(only.f->CountPrim()));
    Print("view zoomed to 1 %", zoomed, alone, "its prims alone", 3.0, differ);
    b.view->m_windowId = p.window;
    FileWindowList.DeleteWindow(only.window);
    FileWindowList.DeleteFile(only.file);
    FileWindowList.SetCurWindow(p.window);
    FileWindowList.SetCurFile(p.file);
    CurWindow->SetStatus(cx, cy, zoom / 10.0);
    b.FullRepaint();
  }
  // A pan by a tenth of the view: the wheel scrolls across.
  {
    int32_t actions[4] = {1, 1, 1, 1};
    CustmData.SetWheelActions(actions);
    CustmData.SetWheelScrollRate(10.0);
    int x1, y1, x2, y2, after1, dummy;
    FileWindowList.SetCurWindow(p.window);
    CurWindow->GetViewRect(&x1, &y1, &x2, &y2);
    // Back and forth over the same part of the plan: where the view shows
    // the plan's edge one way uncovers paper and the other the plan, so the
    // figure is the slower way's best.
    short dir = -120;
    double best[2] = {1e9, 1e9};
    int way = 0;
    Bench::Figure f = b.Measure(
        [&] {
          const double t = Now();
          ViewControl.MouseWheel(b.view, dir);
          UpdateWindow(b.hv);
          const double dt = Now() - t;
          best[way] = std::min(best[way], dt);
          way ^= 1;
          dir = short(-dir);
          return dt;
        },
        nullptr, 2 * b.runs);
    f.step = std::max(best[0], best[1]);
    FileWindowList.SetCurWindow(p.window);
    CurWindow->GetViewRect(&after1, &dummy, &dummy, &dummy);
    ViewControl.MouseWheel(b.view, -120);
    UpdateWindow(b.hv);
    int moved;
    CurWindow->GetViewRect(&moved, &dummy, &dummy, &dummy);
    char what[64];
    std::snprintf(what, sizeof what, "pan by %.3f of the view", std::fabs(double(moved - after1)) / (x2 - x1));
    Print(what, f.step, f.full, "full repaint", 0.2, f.differ);
    ViewControl.MouseWheel(b.view, 120);
    b.FullRepaint();
  }
  // Zoom steps: the frame's zoom in and out, and 全体表示 from a zoomed-in
  // view. A step shows the kept picture scaled at once and has the view
  // painted whole by the message it posts: the step's figure is the time
  // to the scaled picture (at most 16 ms at 200,000 prims on one
  // processor, 33 ms at 1,000,000 on two), the settled pixels (the
  // posted paint taken) are compared with the full repaint after it.
  {
    // A zone of the frame, or the wheel's zoom for a zone below 0.
    auto step = [&](int zone) {
      if (zone >= 0) return ViewControl.RunZone(b.view, zone);
      int32_t actions[4] = {2, 2, 2, 2};
      CustmData.SetWheelActions(actions);
      ViewControl.MouseWheel(b.view, short(zone == -1 ? 120 : -120));
    };
    auto zoom = [&](const char* what, int there, int back) {
      bool go = true;
      double settled = 1e9;
      const Bench::Figure f = b.Measure([&] {
        const double t = Now();
        step(go ? there : back);
        UpdateWindow(b.hv);
        const double dt = Now() - t;
        while (ViewControl.ShowsScaled(b.view)) Bench::Drain();
        settled = std::min(settled, Now() - t);
        go = !go;
        return dt;
      });
      if (!go) {
        step(back);
        b.FullRepaint();
      }
      std::printf(
          "  %-34s %9.3f ms   (at most %.0f ms: %s)   settled %9.3f ms   full repaint %9.3f ms   "
          "settled pixels differing %zu\n",
          what, f.step * 1e3, frame * 1e3, f.step <= frame ? "met" : "NOT met", settled * 1e3, f.full * 1e3, f.differ);
    };
    zoom("zoom step (in and out)", 6, 8);
    zoom("wheel zoom (in and out)", -1, -2);
    ViewControl.RunZone(b.view, 6);
    ViewControl.RunZone(b.view, 6);
    b.FullRepaint();
    zoom("whole view and back", 4, 10);
    ViewControl.RunZone(b.view, 4);
    b.FullRepaint();
  }
  // An expose: the platform copies the uncovered part from the window's kept
  // surface (the headless presenter has no screen to copy it to); and the
  // view's own answer when a quarter of it is uncovered and invalidated.
  {
    const RECT all{0, 0, kHostWidth, kHostHeight};
    const Bench::Figure f = b.Measure([&] {
      const double t = Now();
      present::Exposed(b.host, all);
      return Now() - t;
    });
    Print("expose: platform copy (headless)", f.step, f.full, "full repaint", 0.05, f.differ);
    const RECT quarter{client.right / 4, client.bottom / 4, client.right * 3 / 4, client.bottom * 3 / 4};
    const Bench::Figure g = b.Measure([&] {
      const double t = Now();
      InvalidateRect(b.hv, &quarter, TRUE);
      UpdateWindow(b.hv);
      return Now() - t;
    });
    Print("expose: a quarter uncovered", g.step, g.full, "full repaint", 0.05, g.differ);
  }
  // One-prim edits, each a command the controller runs.
  FileWindowList.SetCurWindow(p.window);
  FileWindowList.SetCurFile(p.file);
  double mx, my;
  Middle(&mx, &my);
  {
    int n = 0;
    const Bench::Figure f = b.Measure([&] {
      const double x = mx + 3 * (n % 7), y = my + 2 * (n / 7);
      ++n;
      return b.RunCommand([&] {
        // A prim of its own (a line alone would go on the current prim).
        const LONG prim = CLI_InsertPrim();
        return prim >= 0 && CLI_SetCurPrim(prim) == 0 && CLI_DrawLine(x, y, x + 25, y + 11) >= 0 ? 1 : 0;
      });
    });
    Print("one-prim insert", f.step, f.full, "full repaint", 0.05, f.differ);
  }
  // Prims near the middle of the view, where others overlap them.
  std::vector<LONG> near;
  {
    const LONG count = p.f->CountPrim();
    for (LONG i = 0; i < count && near.size() < 200; ++i) {
      CAD_PrimRec r;
      if (p.f->GetPrim(i, &r) < 0 || (r.Flags & PRIM_DELETE)) continue;
      if (std::fabs((r.MinX + r.MaxX) / 2.0 - mx) < 60 && std::fabs((r.MinY + r.MaxY) / 2.0 - my) < 40)
        near.push_back(i);
    }
  }
  std::printf("  (%zu prims near the middle of the view for the edits)\n", near.size());
  if (near.size() >= size_t(runs) + 102) {
    size_t next = 0;
    const Bench::Figure del = b.Measure([&] {
      const LONG prim = near[next++];
      return b.RunCommand([&] { return CLI_DeletePrim(prim) >= 0 ? 1 : 0; });
    });
    Print("one-prim delete", del.step, del.full, "full repaint", 0.05, del.differ);
    LONG moving = near[next++];
    const Bench::Figure mv = b.Measure([&] {
      const LONG prim = moving;
      double t = b.RunCommand([&] {
        const LONG moved = CLI_MovePrim(prim, 0, 0, 7, 5, 0.0, 1.0, 1.0);
        if (moved >= 0) moving = moved;
        return moved >= 0 ? 1 : 0;
      });
      return t;
    });
    Print("one-prim move", mv.step, mv.full, "full repaint", 0.05, mv.differ);
    std::vector<LONG> lit(near.begin() + long(next), near.begin() + long(next) + 100);
    const Bench::Figure hl = b.Measure(
        [&] {
          return b.RunCommand([&] {
            for (LONG prim : lit) CLI_HighlightPrim(prim, 1);
            return 1;
          });
        },
        [&] {
          b.RunCommand([&] {
            for (LONG prim : lit) CLI_HighlightPrim(prim, 0);
            return 1;
          });
        });
    Print("highlight of 100 prims", hl.step, hl.full, "full repaint", 0.05, hl.differ);
    // A pick at the moved prim right after it moved again, against the same
    // pick on the index as it then is.
    FileWindowList.SetCurWindow(p.window);
    FileWindowList.SetCurFile(p.file);
    const LONG mode = PICK_END | PICK_MIDDLE | PICK_CROSS | PICK_ON_LINE;
    double edited = 1e9, unchanged = 1e9;
    bool same = true;
    for (int i = 0; i < runs; ++i) {
      const LONG prim = moving;
      b.RunCommand([&] {
        const LONG moved = CLI_MovePrim(prim, 0, 0, -7, -5, 0.0, 1.0, 1.0);
        if (moved >= 0) moving = moved;
        return moved >= 0 ? 1 : 0;
      });
      FileWindowList.SetCurWindow(p.window);
      FileWindowList.SetCurFile(p.file);
      CAD_PrimRec r;
      p.f->GetPrim(moving, &r);
      double x = (r.MinX + r.MaxX) / 2.0, y = (r.MinY + r.MaxY) / 2.0;
      const double ax = x, ay = y;
      double t = Now();
      const LONG first = p.f->PickPoint(mode, &x, &y, 4, 0.0, 0);
      edited = std::min(edited, Now() - t);
      double x2 = ax, y2 = ay;
      t = Now();
      const LONG second = p.f->PickPoint(mode, &x2, &y2, 4, 0.0, 0);
      unchanged = std::min(unchanged, Now() - t);
      same = same && first == second && x == x2 && y == y2;
    }
    Print("pick right after a one-prim move", edited, unchanged, "unchanged index", 2.0, 0, false);
    if (!same) std::printf("  the two picks found DIFFERENT points\n");
  } else {
    std::printf("  too few prims near the middle for the delete, move, highlight and pick\n");
  }

  b.view->m_windowId = shownBefore;
  FileWindowList.DeleteWindow(p.window);
  FileWindowList.DeleteFile(p.file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, repaints = 0;
  long only = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--only" && i + 1 < argc)
      only = std::atol(argv[++i]);
    else if (a == "--repaints" && i + 1 < argc)
      repaints = std::max(1, std::atoi(argv[++i]));
    else
      runs = std::max(1, std::atoi(argv[i]));
  }
  // A configuration folder of the run's own, and a quiet start.
  const std::string dir = benchutil::MakeQuietConfig();
  if (dir.empty()) return 1;
  Bench b;
  int status = 1;
  if (GetDllMainWnd() && APP_GetMainFrame()) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BenchViewHost";
    RegisterClassA(&wc);
    b.host = CreateWindowExA(0, "BenchViewHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, kHostWidth, kHostHeight, nullptr,
                             nullptr, nullptr, nullptr);
    if (b.host) SendMessageA(APP_GetMainFrame()->m_hWnd, kHostCreateView, 0, reinterpret_cast<LPARAM>(b.host));
    Bench::Drain();
    b.view = APP_GetView();
  }
  if (!b.view) {
    std::fprintf(stderr, "bench_view: the drawing view could not be made\n");
  } else {
    b.hv = b.view->m_hWnd;
    b.repaints = repaints;
    const char* threads = std::getenv("TEKUMA_PAINT_THREADS");
    std::printf("processors (affinity): %d   paint threads: %s\n", kernel::ProcessorCount(),
                threads ? threads : (kernel::ProcessorCount() > 1 ? "2 (the paint and the device worker)" : "1"));
    std::printf("(each step against the full repaint of the same view right after it, best of %d runs)\n", runs);
    status = 0;
    for (long prims : {200000L, 1000000L})
      if (!only || only == prims) status |= RunSize(b, prims, prims >= 1000000 ? std::max(1, runs - 2) : runs);
  }
  std::fflush(stdout);
  benchutil::RemoveFolder(dir);
  // The application is left as it is: its close asks questions a benchmark
  // has no one to answer.
  _exit(status);
}
