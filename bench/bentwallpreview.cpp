// The bent wall's preview as the pointer moves: the fixed part drawn again
// as markers and the live segment as rubber lines, at 998 segments against
// 100 segments, per segment (nothing may grow faster than the segments).
//
// Run by hand: build/release/bin/bench_bentwallpreview
#include <cstdio>

#include "bench/planproject.h"
#include "core/commands/params.h"
#include "core/elements/bentwall.h"
#include "core/elements/catalogue.h"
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

// Seconds per move with n points clicked (a zigzag: no point folds back).
double PerMove(int points) {
  Plan plan;
  DRW_ResetCommandSettings();
  BentWallCom.Init();
  for (int i = 0; i < points; ++i) BentWallCom.LButtonUp(i * 100.0, (i % 2) * 100.0);
  auto moves = [&] {
    for (int k = 0; k < kMoves; ++k) {
      plan.file->ClearRubber();
      plan.file->ClearMarkers();
      BentWallCom.LButtonUpMove(points * 100.0 + k % 7, 300.0 + k % 5);
    }
  };
  moves();  // warm
  const double t = Seconds(moves) / kMoves;
  BentWallCom.Init();
  return t;
}

}  // namespace

int main() {
  // The bent wall runs on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  const double big = PerMove(999), small = PerMove(101);
  std::printf("%-40s %9.3f us   100 segments %9.3f us\n", "a move at 998 segments", big * 1e6, small * 1e6);
  std::printf("%-40s %9.3f us   100 segments %9.3f us   ratio %6.2f (at most 2)\n", "per segment, 998 segments",
              big * 1e6 / 998, small * 1e6 / 100, (big / 998) / (small / 100));
  return 0;
}
