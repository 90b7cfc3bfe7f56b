// The move command and the rectangle selection on large drawings.
//  - Moving a selection of 100,000 prims through the move command (220:
//    base point, target point, turned by 90 degrees) and undoing it; beside
//    it the same for 10,000 prims, so that the ratio per prim shows whether
//    the time grows with the count alone. With that many elements (above
//    "RubberMax") the command's preview is the selection's box and the move
//    runs a progress bar; the box preview is timed against the element by
//    element preview of the same selection.
//  - Selecting by rectangle among 1,000,000 prims through the rectangle
//    selection command (1306), against the walk over every prim (the prim
//    index switched off); both must select the same.
//
// Run by hand: build/release/bin/bench_commands
#include <cstdio>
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

// A lattice of columns x rows short segments, with the project current.
struct Project : benchplan::PlanProject {
  Project(LONG columns, LONG rows) {
    CurFile = file.get();
    for (LONG i = 0; i < columns; ++i)
      for (LONG j = 0; j < rows; ++j) Seg(i * 10.0, j * 10.0, i * 10.0 + 5, j * 10.0 + 2);
    file->SetUndo();
  }
};

struct MoveTimes {
  LONG prims = 0;
  double move = 0, undo = 0, box = 0, elements = 0;
  bool boxShown = false;
};

// The number of rubber lines registered now.
LONG RubberLines(CAD_FileData& f) {
  LONG n = 0;
  for (LONG i = 0; i < f.CountRubber(); ++i) {
    CAD_RubberRec r;
    if (f.GetRubberRecord(0, i, &r) && r.Kind == 2) ++n;
  }
  return n;
}

// Every prim of the lattice selected and moved by the move command from
// (0, 0) to (100, 0), turned by 90 degrees; then undone.
MoveTimes Move(LONG columns, LONG rows) {
  Project p(columns, rows);
  CAD_FileData& f = *p.file;
  f.SelectPrimRect(-1, -1, columns * 10.0 + 10, rows * 10.0 + 10, 1);
  MoveTimes out;
  out.prims = f.CountSelectPrim();
  MoveRotateCom.Id(220);
  MoveRotateCom.Init();
  double values[6] = {1, 1, 90, 0, 0, 0};
  MoveRotateCom.SetParam(values);
  MoveRotateCom.LButtonUp(0, 0);
  // The preview as the command draws it (a box above "RubberMax"), then the
  // same selection element by element.
  f.ClearRubber();
  out.box = Seconds([&] { MoveRotateCom.LButtonUpMove(100, 0); });
  // The base mark's line, the pointer line and the four edges of the box.
  out.boxShown = out.prims >= EDT_RubberMax && RubberLines(f) == 5;
  const int32_t keep = EDT_RubberMax;
  EDT_RubberMax = 1 << 30;
  f.ClearRubber();
  out.elements = Seconds([&] { MoveRotateCom.LButtonUpMove(100, 0); });
  EDT_RubberMax = keep;
  f.ClearRubber();
  out.move = Seconds([&] { MoveRotateCom.LButtonUp(100, 0); });
  f.SetUndo();
  out.undo = Seconds([&] { f.Undo(); });
  return out;
}

}  // namespace

int main() {
  const MoveTimes small = Move(100, 100);  // 10,000 prims
  const MoveTimes big = Move(400, 250);    // 100,000 prims
  auto perPrimRatio = [](double a, LONG na, double b, LONG nb) {
    return (na > 0 && nb > 0 && b > 0) ? (a / double(na)) / (b / double(nb)) : 0.0;
  };
  std::printf("%-58s %10.3f ms   per prim against 10,000: ratio %5.2f\n", "moving a selection of 100,000 prims",
              big.move * 1e3, perPrimRatio(big.move, big.prims, small.move, small.prims));
  std::printf("%-58s %10.3f ms   per prim against 10,000: ratio %5.2f\n", "undoing that move", big.undo * 1e3,
              perPrimRatio(big.undo, big.prims, small.undo, small.prims));
  std::printf("%-58s %10.3f ms   element by element %10.3f ms   ratio %7.1f   %s\n",
              "its preview above \"RubberMax\" (the selection's box)", big.box * 1e3, big.elements * 1e3,
              big.elements / (big.box > 0 ? big.box : 1e-12), big.boxShown ? "box shown" : "NO BOX");
  std::printf("  %ld prims moved (RubberMax %d)\n", long(big.prims), int(EDT_RubberMax));

  Project lattice(1000, 1000);  // 1,000,000 prims
  CAD_FileData& f = *lattice.file;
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
  std::printf("%-58s %10.3f ms   walk over every prim %10.3f ms   ratio %7.1f   %ld selected, results %s\n",
              "rectangle selection among 1,000,000 prims", indexed * 1e3, walked * 1e3,
              walked / (indexed > 0 ? indexed : 1e-9), long(a), a == b ? "equal" : "DIFFER");
  return 0;
}
