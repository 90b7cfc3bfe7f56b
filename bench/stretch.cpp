// Stretch and scale-and-rotate on large drawings, through the commands.
//  - Stretch in a lattice of 100,000 line prims: a rectangle over 2,000 and
//    over 10,000 prims (its right edge cutting through the last column, so
//    those lines stretch), timed for the pick, the finish (the points
//    selected) and the move; the ratios per prim of 10,000 against 2,000
//    show whether the time grows with the count alone. The preview of one
//    pointer move of the offset phase is timed too.
//  - Scale and rotate of 10,000 prims of 10 segments each: one preview
//    move, and the write against the move command's move of the same
//    selection.
//
// Run by hand: build/release/bin/bench_stretch
#include <cstdio>

#include "bench/planproject.h"
#include "core/commands/move.h"
#include "core/commands/stretch.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "platform/kernel/cpus.h"

namespace {

using benchplan::Seconds;

struct Lattice : benchplan::PlanProject {
  // columns x rows prims, each a run of `segments` short lines.
  Lattice(LONG columns, LONG rows, int segments) {
    CurFile = file.get();
    for (LONG i = 0; i < columns; ++i)
      for (LONG j = 0; j < rows; ++j) {
        if (segments == 1) {
          Seg(i * 10.0, j * 10.0, i * 10.0 + 5, j * 10.0 + 2);
          continue;
        }
        CAD_FileData& f = *file;
        LONG p = f.InsertPrim();
        f.SetCurPrim(p);
        f.AppendPoint(POINT_DATA | POINT_MOVE, i * 10.0, j * 10.0);
        for (int k = 1; k <= segments; ++k) f.AppendPoint(POINT_DATA | POINT_LINE, i * 10.0 + k * 0.5, j * 10.0 + (k % 2));
        CAD_PrimRec* r = f.PrimAt(p);
        r->Layer = 0;
        r->Flags &= uint16_t(~PRIM_SET_SIZE);
        r->MinX = LONG(i * 10), r->MinY = LONG(j * 10), r->MaxX = LONG(i * 10 + 6), r->MaxY = LONG(j * 10 + 1);
      }
    file->SetUndo();
  }
};

struct StretchTimes {
  LONG prims = 0;
  double pick = 0, finish = 0, preview = 0, move = 0;
  LONG points = 0;
};

// A rectangle over columns x rows of the 400 x 250 lattice, cutting through
// the lines of its last column.
StretchTimes Stretch(LONG columns, LONG rows) {
  Lattice p(400, 250, 1);
  StretchTimes out;
  out.prims = columns * rows;
  StretchCom.Id(233);
  double offset[2] = {0, 0};
  StretchCom.Init();
  StretchCom.SetParam(offset);
  StretchCom.Init();
  out.pick = Seconds([&] {
    StretchCom.LButtonUp(-1, -1);
    StretchCom.LButtonUp(columns * 10.0 - 7, rows * 10.0 - 5);
  });
  out.finish = Seconds([&] { StretchCom.Term(); });
  out.points = p.file->CountSelectPoint();
  StretchCom.LButtonUp(0, 0);  // the base point
  p.file->ClearRubber();
  out.preview = Seconds([&] { StretchCom.LButtonUpMove(30, 20); });
  p.file->ClearRubber();
  out.move = Seconds([&] { StretchCom.LButtonUp(30, 20); });
  return out;
}

}  // namespace

int main() {
  std::printf("processors (affinity): %d; no worker threads\n", kernel::ProcessorCount());
  const StretchTimes small = Stretch(50, 40);    // 2,000 prims
  const StretchTimes big = Stretch(100, 100);    // 10,000 prims
  auto ratio = [&](double a, double b) { return (a / double(big.prims)) / (b / double(small.prims)); };
  std::printf("%-52s %10.3f ms   per prim against 2,000: ratio %5.2f\n", "stretch pick of 10,000 prims", big.pick * 1e3,
              ratio(big.pick, small.pick));
  std::printf("%-52s %10.3f ms   per prim against 2,000: ratio %5.2f   %ld points\n", "its finish (points selected)",
              big.finish * 1e3, ratio(big.finish, small.finish), long(big.points));
  std::printf("%-52s %10.3f ms   per prim against 2,000: ratio %5.2f\n", "its move", big.move * 1e3,
              ratio(big.move, small.move));
  std::printf("%-52s %10.3f ms   per prim against 2,000: ratio %5.2f\n", "one preview move of the offset phase",
              big.preview * 1e3, ratio(big.preview, small.preview));

  // Scale and rotate against the move of the same selection.
  double write = 0, move = 0, preview = 0;
  {
    Lattice p(100, 100, 10);
    p.file->SelectPrimRect(-1, -1, 1010, 1010, 1);
    ScaleRotateCom.Id(221);
    ScaleRotateCom.Init();
    double v[3] = {2, 1, 90};
    ScaleRotateCom.SetParam(v);
    ScaleRotateCom.LButtonUp(0, 0);
    p.file->ClearRubber();
    preview = Seconds([&] { ScaleRotateCom.LButtonUpMove(5, 5); });
    p.file->ClearRubber();
    write = Seconds([&] { ScaleRotateCom.LButtonUp(5, 5); });
  }
  {
    Lattice p(100, 100, 10);
    p.file->SelectPrimRect(-1, -1, 1010, 1010, 1);
    MoveRotateCom.Id(220);
    MoveRotateCom.Init();
    double v[3] = {2, 1, 90};
    MoveRotateCom.SetParam(v);
    MoveRotateCom.LButtonUp(0, 0);
    move = Seconds([&] { MoveRotateCom.LButtonUp(100, 0); });
  }
  std::printf("%-52s %10.3f ms\n", "scale and rotate preview, 10,000 prims x 10 lines", preview * 1e3);
  std::printf("%-52s %10.3f ms   the move's %10.3f ms   ratio %5.2f\n", "its write", write * 1e3, move * 1e3,
              write / (move > 0 ? move : 1e-12));
  return 0;
}
