// The stair's rubber band with 1,000 + 1,000 treads and the rounded
// landing: a pointer move (outline, well and every tread cut at the
// outline) against drawing the same tread lines as plain rubber lines,
// and the cost per tread at 1,000 + 1,000 against 100 + 100 (nothing may
// grow faster than the treads).
//
// Run by hand: build/release/bin/bench_stairrubber
#include <cstdio>
#include <vector>

#include "bench/planproject.h"
#include "core/api/rubber.h"
#include "core/commands/params.h"
#include "core/elements/catalogue.h"
#include "core/elements/elemcom.h"
#include "core/elements/stairs.h"
#include "platform/kernel/cpus.h"

namespace {

using benchplan::Seconds;

struct Plan : benchplan::PlanProject {
  Plan() {
    CurFile = file.get();
    ELM_RegisterElementTypes();
  }
};

constexpr int kMoves = 200;

// The stair fitted with n + n treads, the fifth point moving.
struct Fitted {
  Plan plan;
  CAD_StairComClass& c = StairTurnRCom;
  explicit Fitted(int n) {
    DRW_ResetCommandSettings();
    const char* s = "階段(折り返しＲ付き)";
    ELM_Setting(s, "work", 0) = n, ELM_Setting(s, "work", 1) = n, ELM_Setting(s, "work", 2) = 3;
    c.Init();
    const double pts[4][2] = {{0, 0}, {2400, 0}, {1200, 0}, {1200, 7500}};
    for (const auto& p : pts) c.LButtonUp(p[0], p[1]);
  }
  double Moves() {
    return Seconds([&] {
      for (int k = 0; k < kMoves; ++k) {
        plan.file->ClearRubber();
        c.LButtonUpMove(100 + k % 7, 100 + k % 5);
      }
    });
  }
  double PlainLines() {
    std::vector<double> x1(2200), y1(2200), x2(2200), y2(2200);
    return Seconds([&] {
      for (int k = 0; k < kMoves; ++k) {
        plan.file->ClearRubber();
        const int n = c.GetTreads(x1.data(), y1.data(), x2.data(), y2.data());
        for (int i = 0; i < n; ++i) {
          CLI_MoveRubber(x1[i], y1[i], 1.0);
          CLI_LineRubber(x2[i], y2[i], 1.0);
        }
      }
    });
  }
};

void Report(const char* what, double a, double b, const char* against, const char* bound) {
  std::printf("%-46s %9.3f ms   %s %9.3f ms   ratio %6.2f %s\n", what, a * 1e3 / kMoves, against, b * 1e3 / kMoves,
              a / (b > 0 ? b : 1e-12), bound);
}

}  // namespace

int main() {
  // The stair commands run on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  double big = 0, plain = 0, small = 0;
  {
    Fitted f(1000);
    f.Moves();  // warm
    big = f.Moves();
    plain = f.PlainLines();
  }
  {
    Fitted f(100);
    f.Moves();
    small = f.Moves();
  }
  Report("a move, 1,000 + 1,000 treads, rounded landing", big, plain, "plain tread lines", "(at most 3)");
  std::printf("%-46s %9.3f us   100 + 100 %9.3f us   ratio %6.2f (at most 2)\n", "per tread, 1,000 + 1,000",
              big * 1e6 / kMoves / 2003, small * 1e6 / kMoves / 203, (big / 2003) / (small / 203));
  return 0;
}
