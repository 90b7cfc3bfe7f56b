// The move command and the rectangle selection on large drawings.
//  - Moving a selection of 100,000 segments (turned and moved, as the move
//    command does it) and undoing it; beside it the same per prim for
//    10,000, so that the ratio shows whether the time grows with the count
//    alone. The preview above "RubberMax" is the selection's box: its time
//    is printed against the element-by-element preview.
//  - Selecting by rectangle a tenth of 1,000,000 segments through the
//    selection command, against the walk over every prim (the prim index
//    switched off); both must select the same.
//
// Run by hand: build/release/bin/bench_commands
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/planproject.h"
#include "core/commands/move.h"
#include "core/commands/selection.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/primindex.h"
#include "core/database/windowdata.h"

namespace {

using benchplan::Seconds;

// A grid of side x side short segments, with the project current.
struct Project : benchplan::PlanProject {
  explicit Project(LONG side) {
    CurFile = file.get();
    for (LONG i = 0; i < side; ++i)
      for (LONG j = 0; j < side; ++j) Seg(i * 10.0, j * 10.0, i * 10.0 + 5, j * 10.0 + 2);
    file->SetUndo();
  }
};

EDT_Transform Turn() {
  EDT_Transform t;
  t.Dx = 100, t.Dy = 0, t.Bx = 100, t.By = 0, t.Angle = 90 / 360.0 * 6.283185307;
  return t;
}

// Seconds per prim of moving every prim of a lattice, and of its undo.
void Move(LONG side, double* move, double* undo, double* box, double* elements) {
  Project p(side);
  CAD_FileData& f = *p.file;
  f.SelectPrimRect(-1, -1, side * 10.0 + 10, side * 10.0 + 10, 1);
  const double n = double(f.CountSelectPrim());
  EDT_ElementCount = static_cast<int32_t>(n);
  double x1, y1, x2, y2;
  EDT_GetSelectedRect(&x1, &y1, &x2, &y2);
  *box = Seconds([&] {
    f.ClearRubber();
    EDT_PreviewSelection(Turn(), x1, y1, x2, y2);
  });
  const int32_t keep = EDT_RubberMax;
  EDT_RubberMax = 1 << 30;
  *elements = Seconds([&] {
    f.ClearRubber();
    EDT_PreviewSelection(Turn(), x1, y1, x2, y2);
  });
  EDT_RubberMax = keep;
  f.ClearRubber();
  *move = Seconds([&] { EDT_MoveSelection(Turn(), 0, "move"); }) / n;
  f.SetUndo();
  *undo = Seconds([&] { f.Undo(); }) / n;
  std::printf("  %ld prims selected and moved, %ld after the undo\n", long(n), long(f.CountSelectPrim()));
}

}  // namespace

int main() {
  double m1, u1, b1, e1, m2, u2, b2, e2;
  Move(100, &m1, &u1, &b1, &e1);
  Move(317, &m2, &u2, &b2, &e2);  // 100,489 prims
  std::printf("%-52s %10.3f ms   per prim against 10,000: ratio %5.2f\n", "moving a selection of 100,000 prims",
              m2 * 100489 * 1e3, m2 / (m1 > 0 ? m1 : 1e-12));
  std::printf("%-52s %10.3f ms   per prim against 10,000: ratio %5.2f\n", "undoing that move", u2 * 100489 * 1e3,
              u2 / (u1 > 0 ? u1 : 1e-12));
  std::printf("%-52s %10.3f ms   element by element %10.3f ms   ratio %7.1f\n",
              "the preview of 100,000 prims as a box (RubberMax)", b2 * 1e3, e2 * 1e3, e2 / (b2 > 0 ? b2 : 1e-12));

  Project big(1000);
  CAD_FileData& f = *big.file;
  SelPrimRectCom.Id(1306);
  auto select = [&](LONG* count) {
    SelPrimRectCom.Init();
    SelPrimRectCom.LButtonUp(-1, -1);
    SelPrimRectCom.LButtonUp(3161, 3161);  // a tenth of the lattice
    *count = f.CountSelectPrim();
  };
  LONG a = 0, b = 0;
  std::vector<LONG> first;
  f.m_primIndex.Query(f, 0, 0, 1, 1, first);  // the first query builds the index
  const double indexed = Seconds([&] { select(&a); });
  CAD_PrimIndexOn = false;
  const double walked = Seconds([&] { select(&b); });
  CAD_PrimIndexOn = true;
  std::printf("%-52s %10.3f ms   walk over every prim %10.3f ms   ratio %7.1f   %ld selected, results %s\n",
              "rectangle selection among 1,000,000 prims", indexed * 1e3, walked * 1e3,
              walked / (indexed > 0 ? indexed : 1e-9), long(a), a == b ? "equal" : "DIFFER");
  return 0;
}
