// The layer list ("レイヤ一覧", command 911) paging through a plan of 60
// layers holding 300,000 line prims (5,000 a layer), in the running
// application with its drawing view, headless:
//   - a page move ("LAST", then "TOP") with the six preview boxes painted,
//     against the list's own paint of the same six layers into six bitmaps
//     of the boxes' sizes (the least a page move must draw); target: at most
//     1.3 times;
//   - the same on a plan of 120 layers with the same prims on the page (the
//     layers off the page hold theirs too): target within 1.1 times of the
//     60-layer figure, as nothing of a page move grows with the layers
//     off it.
// Best of the runs; the figures and whether they meet the targets are
// printed, nothing here decides them. Pin it to one core or two with
// taskset to see both (the paint threads follow the affinity).
//
// bench_layerlist [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/classlib/dialog.h"
#include "core/classlib/window.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/dialogs/layerdlgs.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "platform/kernel/cpus.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

constexpr int kPerLayer = 5000;

// One plan of `layers` layers, each with kPerLayer short lines spread over
// the paper; made quietly and shown in the view. Its window id.
LONG MakeProject(CTkmdView* view, int layers) {
  const LONG window = hostview::NewShownPlan(view, layers);
  if (window <= 0) return -1;
  const short id = CLI_GetCurPlan();
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  unsigned seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (LONG pos = 0; pos < CLI_CountLayer(id); ++pos) {
    const LONG number = CLI_GetLayerIdx(id, pos);
    for (int k = 0; k < kPerLayer; ++k) {
      const double x = next() % 40000 / 100.0, y = next() % 28000 / 100.0;
      const double dx = next() % 2000 / 100.0 - 10, dy = next() % 2000 / 100.0 - 10;
      const LONG p = f->InsertPrim();
      f->SetCurPrim(p);
      f->DrawLine(x, y, x + dx, y + dy);
      f->PrimAt(p)->Layer = static_cast<int16_t>(number);
      f->PrimAt(p)->Color = 1;
      f->RefreshPrimExtent(p);
    }
  }
  return window;
}

struct Times {
  double move = 1e9, own = 1e9;
  int pages = 0;
  long ink = 0;
};

void PaintBoxes(HWND d) {
  for (int r = 0; r < 6; ++r) UpdateWindow(GetDlgItem(d, 2013 + r));
}

Times Measure(int runs) {
  Times t;
  script::OnDialog("レイヤ一覧", [&](HWND d) {
    hostview::Drain();
    PaintBoxes(d);
    char pages[32] = "";
    GetDlgItemTextA(d, 2030, pages, sizeof pages);
    t.pages = std::atoi(pages + 1);
    for (int r = 0; r < runs; ++r) {
      for (int button : {4, 3}) {
        const double t0 = Now();
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(d, button)));
        PaintBoxes(d);
        t.move = std::min(t.move, Now() - t0);
        // The list's own paint of the page now shown, into six bitmaps of
        // the boxes' sizes.
        HDC screen = GetDC(nullptr);
        std::vector<HBITMAP> bitmaps;
        std::vector<RECT> boxes;
        for (int row = 0; row < 6; ++row) {
          RECT c;
          GetClientRect(GetDlgItem(d, 2013 + row), &c);
          boxes.push_back(c);
          bitmaps.push_back(CreateCompatibleBitmap(screen, c.right, c.bottom));
        }
        HDC mem = CreateCompatibleDC(screen);
        const double t1 = Now();
        for (int row = 0; row < 6; ++row) {
          HGDIOBJ old = SelectObject(mem, bitmaps[size_t(row)]);
          DLG_PaintLayerPreview(d, row, mem, boxes[size_t(row)]);
          SelectObject(mem, old);
        }
        t.own = std::min(t.own, Now() - t1);
        // The ink the boxes show: a page that drew nothing times nothing.
        t.ink = 0;
        for (int row = 0; row < 6; ++row) {
          HGDIOBJ old = SelectObject(mem, bitmaps[size_t(row)]);
          for (int y = 1; y < boxes[size_t(row)].bottom - 1; y += 2)
            for (int x = 1; x < boxes[size_t(row)].right - 1; x += 2)
              t.ink += (GetPixel(mem, x, y) & 0xFFFFFF) != 0xFFFFFF;
          SelectObject(mem, old);
        }
        DeleteDC(mem);
        for (HBITMAP b : bitmaps) DeleteObject(b);
        ReleaseDC(nullptr, screen);
      }
    }
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(d, IDOK)));
  });
  DLG_LayerList();
  hostview::Drain();
  return t;
}

using benchutil::Verdict;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_layerlist")) _exit(1);
  CTkmdView* view = v.view;
  const int processors = kernel::ProcessorCount();
  std::printf("processors (affinity): %d   paint threads: %d\n", processors, benchutil::PaintThreads(processors));
  std::printf("(best of %d runs each)\n", runs);
  const LONG shownBefore = view->m_windowId;
  Times got[2];
  const int sizes[2] = {60, 120};
  for (int i = 0; i < 2; ++i) {
    const double t0 = Now();
    const LONG window = MakeProject(view, sizes[i]);
    if (window <= 0) {
      std::fprintf(stderr, "bench_layerlist: the plan of %d layers could not be made\n", sizes[i]);
      _exit(1);
    }
    const double made = Now() - t0;
    got[i] = Measure(runs);
    std::printf(
        "%4d layers, %7d prims (made in %.1f s, %d pages): page move %.3f ms, own paint of its six "
        "boxes %.3f ms (%ld inked pixels in a sample of theirs), ratio %.2f (target <= 1.3: %s)\n",
        sizes[i], sizes[i] * kPerLayer, made, got[i].pages, got[i].move * 1e3, got[i].own * 1e3, got[i].ink,
        got[i].move / std::max(got[i].own, 1e-9), Verdict(got[i].move <= 1.3 * got[i].own));
    view->m_windowId = shownBefore;
    QPR_CloseProjectQuiet(0, window);
    hostview::Drain();
  }
  const double grow = got[1].move / std::max(got[0].move, 1e-9);
  std::printf("page move, 120 layers against 60: %.2f (target <= 1.1: %s)\n", grow, Verdict(grow <= 1.1));
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
