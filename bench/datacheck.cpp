// The data check of the prims (ﾌｧｲﾙ → ﾃﾞｰﾀﾁｪｯｸ) and its repair, in the
// running application with its drawing view, headless:
//   - the check of 500,000 prims of three lines each (1.5 M elements) on
//     100 layers, 1 % of them with a line of no length and 0.1 % with a
//     next prim past the table, against the bare walk reading the same prims
//     and their stored elements; target: at most 1.5 times;
//   - the repair of 100,000 problems against that of 50,000 in a project of
//     the same size; target: at most 2.2 times.
// Best of the runs for the check, one repair each (a repair changes the
// project); the figures and whether they meet the targets are printed,
// nothing here decides them. Pin it to one core or two with taskset to see
// both.
//
// bench_datacheck [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/dialogs/datacheck.h"
#include "platform/kernel/cpus.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

constexpr int kPrims = 500000, kLayers = 100;

// A plan of kLayers layers holding kPrims prims of three lines each; every
// `degenerate`-th has a line of no length, every `invalid`-th (0: none) a
// next prim past the table. Its window id.
LONG MakeProject(CTkmdView* view, int degenerate, int invalid) {
  const LONG window = hostview::NewShownPlan(view, kLayers);
  if (window <= 0) return -1;
  const short id = CLI_GetCurPlan();
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  unsigned seed = 99;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int k = 0; k < kPrims; ++k) {
    const double x = next() % 40000 / 100.0, y = next() % 28000 / 100.0;
    const LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->DrawLine(x, y, x + 3, y);
    if (degenerate && k % degenerate == 1)
      f->DrawLine(x + 3, y, x + 3, y);
    else
      f->DrawLine(x + 3, y, x + 3, y + 2);
    f->DrawLine(x + 3, y + 2, x, y + 2);
    f->PrimAt(p)->Layer = static_cast<int16_t>(CLI_GetLayerIdx(id, k % kLayers));
    f->RefreshPrimExtent(p);
    if (invalid && k % invalid == 7) f->PrimAt(p)->Next = kPrims + 1000;
  }
  return window;
}

// The same prims and their stored elements read, as the check reads them.
long BareWalk() {
  long elements = 0;
  CAD_FileData* f = CurFile;
  const LONG n = f ? f->CountPrim() : 0;
  for (LONG p = 0; p < n; ++p) {
    CAD_PrimRec r{};
    if (f->GetPrim(p, &r) != 0 || CLI_StartPrimTrueData(p) != 0) continue;
    double v[16];
    while (CLI_GetPrimData(v) != 0) ++elements;
  }
  return elements;
}

// One repair of a project whose every `degenerate`-th prim has a problem.
double Repair(CTkmdView* view, int degenerate, LONG* problems) {
  const LONG shownBefore = view->m_windowId;
  const LONG window = MakeProject(view, degenerate, 0);
  if (window <= 0) return -1;
  DLG_CheckPrims(0);
  DLG_Problems(problems);
  const double t = Now();
  DLG_RepairPrims();
  const double took = Now() - t;
  view->m_windowId = shownBefore;
  QPR_CloseProjectQuiet(0, window);
  hostview::Drain();
  return took;
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_datacheck")) _exit(1);
  script::SetEcho(false);
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  std::printf("(best of %d runs for the check)\n", runs);
  const LONG shownBefore = v.view->m_windowId;
  const LONG window = MakeProject(v.view, 100, 1000);
  if (window <= 0) {
    std::fprintf(stderr, "bench_datacheck: the project could not be made\n");
    _exit(1);
  }
  double walk = 1e9, check = 1e9;
  long elements = 0;
  LONG problems = 0;
  for (int r = 0; r < runs; ++r) {
    CLI_SetCurProject(window);
    double t = Now();
    elements = BareWalk();
    walk = std::min(walk, Now() - t);
    t = Now();
    DLG_CheckPrims(0);
    check = std::min(check, Now() - t);
    DLG_Problems(&problems);
  }
  std::printf(
      "%d prims, %ld elements, %d layers: check %.1f ms (%ld problems), bare walk %.1f ms, ratio %.2f "
      "(target <= 1.5: %s)\n",
      kPrims, elements, kLayers, check * 1e3, long(problems), walk * 1e3, check / std::max(walk, 1e-9),
      Verdict(check <= 1.5 * walk));
  v.view->m_windowId = shownBefore;
  QPR_CloseProjectQuiet(0, window);
  hostview::Drain();
  LONG half = 0, whole = 0;
  const double small = Repair(v.view, 10, &half), large = Repair(v.view, 5, &whole);
  std::printf("repair of %ld problems %.1f ms, of %ld problems %.1f ms, ratio %.2f (target <= 2.2: %s)\n", long(whole),
              large * 1e3, long(half), small * 1e3, large / std::max(small, 1e-9), Verdict(large <= 2.2 * small));
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
