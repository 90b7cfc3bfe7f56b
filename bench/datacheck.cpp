// The data check of the prims (ﾌｧｲﾙ → ﾃﾞｰﾀﾁｪｯｸ) and its repair, in the
// running application with its drawing view, headless:
//   - the check of 500,000 prims of three lines each (1.5 M elements) on
//     100 layers, 1 % of them with a line of no length and 0.1 % with a
//     next prim past the table, against the bare walk reading the same prims
//     and their stored elements; target: at most 1.5 times;
//   - the repair of 100,000 problems against that of 50,000 in a project of
//     the same size (500,000 prims, every fifth or every tenth with a line
//     of no length, each rebuilt as a copy); target: at most 2.2 times.
// Best of the runs for each; a repair changes its project, so every repair
// run has a new one, the two sizes taking turns so that both see the same
// machine. Wall and processor time are both printed (the processor time
// leaves out other programs sharing the core), and whether the prim table
// had to grow for the repair's copies: a growth that copied the table would
// cost its whole size once, whatever the number of problems. The same
// repairs are then timed on tables grown beforehand, which leaves the
// repair's own work. The figures and whether they meet the targets are
// printed, nothing here decides them. Pin it to one core or two with
// taskset to see both.
//
// bench_datacheck [runs]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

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

struct RepairRun {
  double wall = 1e9, cpu = 1e9, growth = 1e9;
  LONG problems = 0;
  LONG primsBefore = 0, heldBefore = 0, primsAfter = 0, heldAfter = 0;
};

// The records the prim table holds without growing.
LONG PrimsHeld(const CAD_FileData& f) { return LONG(f.m_prims.m_held / std::max(1u, f.m_prims.m_length)); }

// One repair of a new project whose every `degenerate`-th prim has a
// problem; the best times so far are kept in `best`. With `growFirst` the
// prim and extension tables are first grown (timed apart) to hold a copy
// of every prim with a problem, so that the repair's time is its own work.
bool Repair(CTkmdView* view, int degenerate, RepairRun& best, bool growFirst = false) {
  const LONG shownBefore = view->m_windowId;
  const LONG window = MakeProject(view, degenerate, 0);
  if (window <= 0) return false;
  DLG_CheckPrims(0);
  DLG_Problems(&best.problems);
  CAD_FileData* f = CurFile;
  best.primsBefore = f->CountPrim();
  best.heldBefore = PrimsHeld(*f);
  if (growFirst) {
    const LONG n = f->CountPrim(), records = n + best.problems;
    const double g = Now();
    f->m_prims.Ptr(records - 1);
    f->m_primExts.Ptr(records - 1);
    best.growth = std::min(best.growth, Now() - g);
    f->m_prims.Count(n);
    f->m_primExts.Count(n);
  }
  const double t = Now(), c = CpuNow();
  DLG_RepairPrims();
  best.wall = std::min(best.wall, Now() - t);
  best.cpu = std::min(best.cpu, CpuNow() - c);
  best.primsAfter = f->CountPrim();
  best.heldAfter = PrimsHeld(*f);
  view->m_windowId = shownBefore;
  QPR_CloseProjectQuiet(0, window);
  hostview::Drain();
  return true;
}

// The repairs of 50,000 and of 100,000 problems, `runs` of each, the two
// sizes taking turns.
void RepairBoth(CTkmdView* view, int runs, bool growFirst, RepairRun& small, RepairRun& large) {
  for (int r = 0; r < runs; ++r) {
    const bool smallFirst = r % 2 == 0;
    if (!Repair(view, smallFirst ? 10 : 5, smallFirst ? small : large, growFirst) ||
        !Repair(view, smallFirst ? 5 : 10, smallFirst ? large : small, growFirst)) {
      std::fprintf(stderr, "bench_datacheck: a repair project could not be made\n");
      _exit(1);
    }
  }
}

void PrintTable(const char* what, const RepairRun& r) {
  std::printf("  %s: prims %ld -> %ld, table held %ld -> %ld records (%s)\n", what, long(r.primsBefore),
              long(r.primsAfter), long(r.heldBefore), long(r.heldAfter),
              r.heldAfter != r.heldBefore ? "grown during the repair" : "not grown");
}

using benchutil::Verdict;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_datacheck")) _exit(1);
  script::SetEcho(false);
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  std::printf("(best of %d runs for the check and for each repair)\n", runs);
  const LONG shownBefore = v.view->m_windowId;
  const LONG window = MakeProject(v.view, 100, 1000);
  if (window <= 0) {
    std::fprintf(stderr, "bench_datacheck: the project could not be made\n");
    _exit(1);
  }
  // The check neutralises the invalid records in place; each run gets them
  // back, so that every run walks and checks the same drawing.
  std::vector<std::pair<LONG, CAD_PrimRec>> invalid;
  if (CAD_FileData* f = CurFile)
    for (LONG p = 0; p < f->CountPrim(); ++p)
      if (f->PrimAt(p)->Next >= f->CountPrim()) invalid.emplace_back(p, *f->PrimAt(p));
  double walk = 1e9, check = 1e9;
  long elements = 0;
  LONG problems = 0;
  for (int r = 0; r < runs; ++r) {
    CLI_SetCurProject(window);
    for (const auto& [p, rec] : invalid) *CurFile->PrimAt(p) = rec;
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
  RepairRun small, large;
  RepairBoth(v.view, runs, false, small, large);
  std::printf(
      "repair of %ld problems %.1f ms (cpu %.1f), of %ld problems %.1f ms (cpu %.1f), ratio %.2f, cpu ratio %.2f "
      "(target <= 2.2: %s)\n",
      long(large.problems), large.wall * 1e3, large.cpu * 1e3, long(small.problems), small.wall * 1e3, small.cpu * 1e3,
      large.wall / std::max(small.wall, 1e-9), large.cpu / std::max(small.cpu, 1e-9),
      Verdict(large.wall <= 2.2 * small.wall));
  PrintTable("50,000", small);
  PrintTable("100,000", large);
  // The same repairs on tables grown beforehand: what is left is the
  // repair's own work, which should double with the problems.
  RepairRun smallGrown, largeGrown;
  RepairBoth(v.view, runs, true, smallGrown, largeGrown);
  std::printf(
      "  on tables grown beforehand (the growth to %ld records alone %.1f ms): %ld problems %.1f ms, %ld problems "
      "%.1f ms, ratio %.2f\n",
      long(largeGrown.primsBefore + largeGrown.problems), largeGrown.growth * 1e3, long(largeGrown.problems),
      largeGrown.wall * 1e3, long(smallGrown.problems), smallGrown.wall * 1e3,
      largeGrown.wall / std::max(smallGrown.wall, 1e-9));
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
