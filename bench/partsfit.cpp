// A part that fits into walls, followed by the cursor on a large plan:
//  - 500 moves of a fitting part of 2,000 elements over 2,000 walls among
//    100,000 prims, against the bare work of the same moves (the wall scan
//    at each point and the stretched elements drawn as rubber prims, turned
//    to the wall): at most 1.3 times;
//  - the same part with 4,000 elements against 2,000: at most 2.2 times.
// Each figure prints its ratio.
//
// Run by hand: build/release/bin/bench_partsfit
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/elementplan.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/commands/params.h"
#include "core/api/primdata.h"
#include "core/commands/partsplace.h"
#include "core/commands/transform.h"
#include "core/elements/catalogue.h"
#include "core/elements/elemcom.h"
#include "core/elements/wallscan.h"
#include "platform/kernel/cpus.h"

namespace {

using benchplan::Seconds;

struct Plan : benchplan::ElementPlan {
  // A part far from the walls: its frame 600 by 100 and `elements` short
  // lines in all (the frame's four among them), picked by the placement.
  void FittingPart(int elements) {
    const short type = CLI_GetObjectTypeId(const_cast<char*>("TKMD:部品"));
    const LONG o = file->InsertObject(type);
    const double x0 = -100000, y0 = -100000;
    file->SetCurObject(o);
    LONG p = file->InsertPrim();
    file->SetCurPrim(p);
    CLI_SetCurPrim(p);
    CLI_SetLStyle(14);
    CLI_DrawMove(x0, y0);
    CLI_DrawLine(x0, y0 + 100);
    CLI_DrawLine(x0 + 600, y0 + 100);
    CLI_DrawLine(x0 + 600, y0);
    CLI_DrawLine(x0, y0);
    file->RefreshPrimExtent(p);
    file->SetCurObject(o);
    p = file->InsertPrim();
    file->SetCurPrim(p);
    for (int k = 0; k < elements - 4; ++k) {
      const double x = x0 + (k % 60) * 10, y = y0 + (k / 60) * 3;
      file->DrawLine(x, y, x + 6, y + 2);
    }
    file->RefreshPrimExtent(p);
    PartsPlaceCom.Init();  // it lets the selection go: the part is selected after it
    CLI_ResetSelect();
    CLI_SelectObject(o);
    PartsPlaceCom.m_baseIndex = 1;
    if (PartsPlaceCom.AnalysePart() != 0) {
      CLI_PrimAttrInfoTag attr{};
      const int got = CLI_GetPrimAttr(p - 1, &attr);
      const auto els = EDT_ReadPrimElements(p - 1);
      std::printf("  the part has no frame (attr %d style %d, %zu elements, first kind %d)\n", got, attr.LStyle,
                  els.size(), els.empty() ? -1 : els[0].Kind);
    }
    PartsPlaceCom.m_mode = 1, PartsPlaceCom.m_step = 1, PartsPlaceCom.m_picked = 1, PartsPlaceCom.m_pressed = 0;
    PartsPlaceCom.m_offset = 0;
  }
};

struct Times {
  double fit = 0, bare = 0;
  long found = 0;
};

// 2,000 walls 800 long on a 50 x 40 lattice, short segments up to the prim
// count, and 500 moves onto the walls' faces.
Times Tracking(long prims, int elements) {
  Plan p;
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 40; ++j) p.Wall(i * 1000.0, i * 1000.0 + 800, j * 1000.0);
  const long fill = prims - p.file->CountPrim();
  const long across = 400, down = fill / across + 1;
  for (long k = 0; k < fill; ++k) {
    const double x = (k % across) * (50000.0 / across) + 37, y = (k / across) * (40000.0 / down) + 211;
    p.Seg(x, y, x + 4, y + 3);
  }
  p.FittingPart(elements);
  auto point = [](int k, double* x, double* y) {
    const int w = k * 37 % 2000, i = w / 40, j = w % 40;
    *x = i * 1000.0 + 400, *y = j * 1000.0 + 60;
  };
  Times t;
  auto moves = [&] {
    t.found = 0;
    for (int k = 0; k < 500; ++k) {
      double x, y;
      point(k, &x, &y);
      p.file->ClearRubber();
      PartsPlaceCom.FitIntoWall(x, y, 0);
      t.found += PartsPlaceCom.m_wallId >= 0;
    }
  };
  moves();  // builds the prim index
  t.fit = Seconds(moves);
  // The bare work: the scan, then every stretched element turned to the
  // wall and drawn as a rubber prim.
  int current = -1, arc = 0;
  double corners[4][2] = {};
  t.bare = Seconds([&] {
    for (int k = 0; k < 500; ++k) {
      double x, y, thick = 120, angle = 0, a[4], b[4], cs[2], ce[2];
      point(k, &x, &y);
      p.file->ClearRubber();
      current = ELM_ScanWallOutline(current, current, x, y, &thick, &angle, a, b, cs, ce, corners[0], corners[1],
                                    corners[2], corners[3], &arc);
      const double c = std::cos(angle), s = std::sin(angle);
      for (const PARTS_PrimRec& r : PartsPlaceCom.m_primList) {
        if (r.Kind == 1) continue;
        for (const PARTS_ElementRec& e : r.Elements) {
          double v[7];
          std::memcpy(v, e.S, sizeof v);
          for (int q = 0; q < 4; q += 2) {
            const double px = e.S[q], py = e.S[q + 1];
            v[q] = x + px * c - py * s, v[q + 1] = y + px * s + py * c;
          }
          CLI_PrimRubber(e.Kind, v);
        }
      }
    }
  });
  p.file->ClearRubber();
  PartsPlaceCom.Init();
  return t;
}

}  // namespace

int main() {
  // The placement runs on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  const Times t2 = Tracking(100000, 2000), t4 = Tracking(100000, 4000);
  std::printf("%-62s %9.3f ms   bare %9.3f ms   ratio %5.2f (at most 1.3)   walls found %ld of 500\n",
              "500 moves of a fitting part of 2,000 elements, 2,000 walls", t2.fit * 1e3, t2.bare * 1e3,
              t2.fit / (t2.bare > 0 ? t2.bare : 1e-12), t2.found);
  std::printf("%-62s %9.3f ms   2,000 %9.3f ms   ratio %5.2f (at most 2.2)   walls found %ld of 500\n",
              "the same with 4,000 elements", t4.fit * 1e3, t2.fit * 1e3, t4.fit / (t2.fit > 0 ? t2.fit : 1e-12),
              t4.found);
  return 0;
}
