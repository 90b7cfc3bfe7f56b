// The selection by shape kind ("要素別選択", command 771) choosing 閉多角形
// over 300,000 prims on 200 layers of 20 plans (1 % of them closed squares
// of four lines, the rest single lines), in the running application with
// its drawing view, headless:
//   - 新規 against the bare walk of the same prims and their stored
//     elements (each prim's attributes and layer read, the elements of the
//     shown ones read through); target: at most 2 times;
//   - 追加 onto a selection of 100,000 prims against 新規 from the same
//     selection; target: at most 1.1 times.
// Best of the runs; the figures and whether they meet the targets are
// printed, nothing here decides them. Pin it to one core or two with
// taskset to see both.
//
// bench_selectkind [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/dialogs/selectdlgs.h"
#include "platform/kernel/cpus.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

constexpr int kPlans = 20, kLayersPerPlan = 10, kPrims = 300000, kSelected = 100000;

// The project, its first plan current; its window id.
LONG MakeProject(CTkmdView* view, std::vector<LONG>* lines) {
  const LONG window = QPR_NewProjectQuiet();
  if (window <= 0) return -1;
  view->m_windowId = window;
  CLI_SetCurProject(window);
  std::vector<LONG> layers;
  short first = -1;
  for (int pl = 0; pl < kPlans; ++pl) {
    CLI_PlanStruct plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "図面%02d", pl + 1);
    plan.PaperNo = 6;
    plan.Orientation = 2;
    plan.Width = 420, plan.Length = 297;
    const short id = CLI_InsertPlan(&plan, -1);
    if (id < 0) return -1;
    if (first < 0) first = id;
    for (int l = 0; l < kLayersPerPlan; ++l) {
      CLI_LayerStruct layer{};
      std::snprintf(layer.Name, sizeof layer.Name, "レイヤ%02d", l + 1);
      layer.Mode = l == 0 ? 1 : 2;
      layer.PaperNo = 6;
      layer.Orientation = 2;
      layer.Scale = 1;
      layer.Width = 420, layer.Length = 297;
      if (CLI_InsertLayer(id, &layer, 0) < 0) return -1;
    }
    for (LONG pos = 0; pos < CLI_CountLayer(id); ++pos) layers.push_back(CLI_GetLayerIdx(id, pos));
  }
  CLI_SetCurPlan(first);
  CLI_SetCurProject(window);
  CAD_FileData* f = CurFile;
  if (!f || layers.empty()) return -1;
  unsigned seed = 4711;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  lines->clear();
  for (int k = 0; k < kPrims; ++k) {
    const double x = next() % 40000 / 100.0, y = next() % 28000 / 100.0, d = 1 + next() % 500 / 100.0;
    const LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    if (k % 100 == 0) {
      f->DrawLine(x, y, x + d, y);
      f->DrawLine(x + d, y, x + d, y + d);
      f->DrawLine(x + d, y + d, x, y + d);
      f->DrawLine(x, y + d, x, y);
    } else {
      f->DrawLine(x, y, x + d, y + d);
      lines->push_back(p);
    }
    f->PrimAt(p)->Layer = static_cast<int16_t>(layers[size_t(k) % layers.size()]);
    f->RefreshPrimExtent(p);
  }
  return window;
}

// The bare walk: each prim's attributes and layer, and the elements of
// those on the shown layers; the elements read.
long BareWalk() {
  std::set<LONG> shown;
  const short plan = CLI_GetCurPlan();
  for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
    const LONG idx = CLI_GetLayerIdx(plan, pos);
    if (idx >= 0 && CLI_GetLayerMode(idx) != CAD_LAYER_HIDDEN) shown.insert(idx);
  }
  long elements = 0;
  const LONG n = CLI_CountPrim();
  for (LONG p = 0; p < n; ++p) {
    CLI_PrimAttrInfoTag attr{};
    if (CLI_GetPrimAttr(p, &attr) != 0 || CLI_SetCurPrim(p) != 0) continue;
    if (!shown.count(CLI_GetPrimLayer())) continue;
    if (CLI_StartPrimData(p) != 0) continue;
    double v[16];
    while (CLI_GetPrimData(v) != 0) ++elements;
  }
  return elements;
}

// The selection the 追加 starts from, made in one pass (one CLI_SelectPrim
// each looks the prim up in the selection so far: minutes for 100,000).
void SelectLines(const std::vector<LONG>& lines) {
  CLI_ResetSelect();
  API_SelectPrims(std::vector<LONG>(lines.begin(), lines.begin() + std::min(lines.size(), size_t(kSelected))),
                  SELECT_ADD);
}

using benchutil::Verdict;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_selectkind")) _exit(1);
  script::SetEcho(false);
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  std::printf("(best of %d runs each)\n", runs);
  std::vector<LONG> lines;
  const double t0 = Now();
  const LONG window = MakeProject(v.view, &lines);
  if (window <= 0) {
    std::fprintf(stderr, "bench_selectkind: the project could not be made\n");
    _exit(1);
  }
  std::printf("%d prims on %d layers of %d plans made in %.1f s\n", kPrims, kPlans * kLayersPerPlan, kPlans,
              Now() - t0);
  double walk = 1e9, fresh = 1e9, added = 1e9, freshFromSelection = 1e9;
  long elements = 0, selected = 0, squares = 0;
  for (int r = 0; r < runs; ++r) {
    CLI_SetCurProject(window);
    CLI_ResetSelect();
    double t = Now();
    elements = BareWalk();
    walk = std::min(walk, Now() - t);
    t = Now();
    DLG_SelectPrimByKind(4, 1, kSelectNew);
    fresh = std::min(fresh, Now() - t);
    squares = CLI_CountSelectPrim();
    SelectLines(lines);
    t = Now();
    DLG_SelectPrimByKind(4, 1, kSelectNew);
    freshFromSelection = std::min(freshFromSelection, Now() - t);
    SelectLines(lines);
    t = Now();
    DLG_SelectPrimByKind(4, 1, kSelectAdd);
    added = std::min(added, Now() - t);
    selected = CLI_CountSelectPrim();
  }
  std::printf(
      "bare walk %.1f ms (%ld elements), new (shinki) %.1f ms (%ld closed squares), ratio %.2f (target <= 2: %s)\n",
      walk * 1e3, elements, fresh * 1e3, squares, fresh / std::max(walk, 1e-9), Verdict(fresh <= 2 * walk));
  std::printf(
      "onto %d selected: add (tsuika) %.1f ms (%ld then selected), new %.1f ms, ratio %.2f (target <= 1.1: %s)\n",
      kSelected, added * 1e3, selected, freshFromSelection * 1e3, added / std::max(freshFromSelection, 1e-9),
      Verdict(added <= 1.1 * freshFromSelection));
  QPR_CloseProjectQuiet(0, window);
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
