// The building elements on a large plan: the wall search under 1,000
// clicks on 10,000 walls among 100,000 prims, against the same search
// with the prim index switched off (a walk over every prim's box); and the
// square columns at the crossings of 100 x 100 and 200 x 200 grid axes,
// against inserting the same columns one by one through the programming
// interface. Each figure prints its ratio; the walls found must be equal.
//
// Run by hand: build/release/bin/bench_elements
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/database/primindex.h"
#include "core/elements/catalogue.h"
#include "core/elements/columns.h"
#include "core/elements/elemcom.h"
#include "core/elements/wallscan.h"
#include "platform/kernel/cpus.h"

namespace {

using benchplan::Seconds;

void Report(const char* what, double a, double b, const char* against) {
  std::printf("%-52s %10.3f ms   %s %10.3f ms   ratio %7.2f\n", what, a * 1e3, against, b * 1e3,
              b / (a > 0 ? a : 1e-9));
}

struct Plan : benchplan::PlanProject {
  Plan() {
    CurFile = file.get();
    ELM_RegisterElementTypes();
  }
  // A closed four-line element of the type, its box stored.
  void Band(const char* type, double x1, double y1, double x2, double y2) {
    if (ELM_BeginElement(type, 1, 1) < 0) return;
    CLI_DrawMove(x1, y1);
    CLI_DrawLine(x1, y2);
    CLI_DrawLine(x2, y2);
    CLI_DrawLine(x2, y1);
    CLI_DrawLine(x1, y1);
    file->RefreshPrimExtent(file->CountPrim() - 1);
  }
  void Axis(double x1, double y1, double x2, double y2) {
    if (ELM_BeginElement("TKMD:通り芯", 0, 0, false) < 0) return;
    CLI_DrawLine(x1, y1, x2, y2);
    file->RefreshPrimExtent(file->CountPrim() - 1);
  }
};

void WallSearch() {
  Plan p;
  // 10,000 walls 120 thick on a 100 x 100 lattice 1000 apart, and 90,000
  // short segments between them.
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      p.Band("TKMD:壁（平面）", i * 1000.0, j * 1000.0 - 60, i * 1000.0 + 800, j * 1000.0 + 60);
      ELM_WriteAttributes("TKMD:壁（平面）", {"120", "60"});
    }
  for (int k = 0; k < 90000; ++k) p.Seg(k % 300 * 330.0 + 100, k / 300 * 330.0 + 300, k % 300 * 330.0 + 104, k / 300 * 330.0 + 303);
  std::printf("%ld prims\n", long(p.file->CountPrim()));
  auto clicks = [&](std::vector<int>& found) {
    found.clear();
    for (int k = 0; k < 1000; ++k) {
      const int i = k * 37 % 100, j = k * 53 % 100;
      double t = 0, a = 0, l1[4], l2[4], cs[2], ce[2], c1[2], c2[2], c3[2], c4[2];
      int arc = 0;
      found.push_back(ELM_ScanWallOutline(-1, -1, i * 1000.0 + 400, j * 1000.0 + 60, &t, &a, l1, l2, cs, ce, c1, c2,
                                          c3, c4, &arc));
    }
  };
  std::vector<int> indexed, walked;
  CAD_PrimIndexOn = true;
  clicks(indexed);  // builds the index
  const double on = Seconds([&] { clicks(indexed); });
  CAD_PrimIndexOn = false;
  const double off = Seconds([&] { clicks(walked); });
  CAD_PrimIndexOn = true;
  Report("1,000 wall searches among 100,000 prims", on, off, "walk over every prim");
  size_t hits = 0;
  for (int f : indexed) hits += f >= 0;
  std::printf("%-52s %zu of 1000, %s\n", "walls found", hits, indexed == walked ? "equal" : "DIFFER");
}

double BulkColumns(int n, double* byCalls) {
  Plan p;
  for (int i = 0; i < n; ++i) p.Axis(i * 1000.0, -500, i * 1000.0, n * 1000.0);
  for (int j = 0; j < n; ++j) p.Axis(-500, j * 1000.0, n * 1000.0, j * 1000.0);
  double c[8];
  const double bulk = Seconds([&] {
    for (const auto& pt : CAD_SColBulkComClass::Crossings(-1000, -1000, n * 1000.0, n * 1000.0))
      if (ELM_SquareColumnOutline(pt.first, pt.second, 500, 500, 0, 0, 0, c)) ELM_InsertSquareColumn(c, 500, 500, 60, 60);
  });
  Plan q;
  *byCalls = Seconds([&] {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        ELM_SquareColumnOutline(i * 1000.0, j * 1000.0, 500, 500, 0, 0, 0, c);
        ELM_InsertSquareColumn(c, 500, 500, 60, 60);
      }
  });
  return bulk;
}

}  // namespace

int main() {
  // The element commands run on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  WallSearch();
  double calls100 = 0, calls200 = 0;
  const double bulk100 = BulkColumns(100, &calls100);
  Report("columns at 100 x 100 axis crossings", bulk100, calls100, "10,000 inserted by calls");
  const double bulk200 = BulkColumns(200, &calls200);
  Report("columns at 200 x 200 axis crossings", bulk200, calls200, "40,000 inserted by calls");
  std::printf("%-52s %7.2f (at most 2)\n", "time per column, 200 x 200 against 100 x 100",
              (bulk200 / 40000) / (bulk100 / 10000));
  return 0;
}
