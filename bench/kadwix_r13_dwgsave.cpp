// Saving R13 drawings as DWG R13 through the exchange library's C interface.
//  - The DWG reading benchmark's drawing (make_dwg13.py: about 240,000
//    LINEs, CIRCLEs and INSERTs on 50 layers, 2,000 blocks) opened, given
//    100 layers and 100,000 CDBEntityAdd (lines, circles and arcs on those
//    layers), then saved with CDBSaveAsDWG, against ezdxf's saveas of the
//    same drawing (its DXF twin, nothing here writes DWG) with the same
//    additions, as DXF; each side a fresh process that times the save alone
//    (the opening and the adds stand outside the timing), the two run in
//    turns three times, the median of the pair ratios, pinned to one
//    processor and to two. The figure: at least ten times as fast. The
//    whole processes' times (open, adds and save) and their ratio beside.
//  - Growth: the save after 50,000 and after 100,000 adds; the ratio of the
//    saves' times stays near the ratio of the objects written when nothing
//    is quadratic.
//
// Run by hand, pinned: bench_kadwix_r13_dwgsave [ONE TWO] (processors, 0
// and 0,1 unless given). bench_kadwix_r13_dwgsave --save IN OUT LAYERS ADDS
// is the timed process.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/kadwix_r13_drawing.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"

namespace {

const char kEzdxfSave[] =
    "import sys, time, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "layers, adds = int(sys.argv[3]), int(sys.argv[4])\n" KDW_R13_BENCH_EZDXF_ADDS
    "t = time.perf_counter()\n"
    "doc.saveas(sys.argv[2])\n"
    "print(time.perf_counter() - t)\n";

// The timed process: opening and adds, then the save alone; its seconds.
int Save(const char* in, const char* out, int layers, int adds) {
  const short h = CDBStartFileReading(winpath::ToWindows(in).c_str(), nullptr);
  if (h < 0) return 1;
  CDBEntityCount(h, -1);  // loaded whole
  if (!AddR13BenchEntities(h, layers, adds)) return 1;
  const auto t0 = std::chrono::steady_clock::now();
  const short r = CDBSaveAsDWG(h, winpath::ToWindows(out).c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  CDBEndOperation(h);
  if (r != 0) return 1;
  std::printf("%.6f\n", s);
  return 0;
}

// The least of three fresh processes' printed seconds (growth: one side
// against itself).
double Best(const std::string& command) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double t = benchutil::PrintedSeconds(command);
    if (t >= 0) best = std::min(best, t);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 5 && std::strcmp(argv[1], "--save") == 0)
    return Save(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  const std::string self = argv[0];
  // The reading benchmark's drawing (the same description, so the file
  // made by either is the other's).
  const std::string big = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_dwg13.dwg";
  if (FILE* f = std::fopen(big.c_str(), "rb")) {
    std::fclose(f);
  } else {
    const std::string make = "/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/exchange/r13/tests/make_dwg13.py' dwg '" + big +
                             "' '" + big +
                             ".dxf' '{\"generate\": {\"lines\": 160000, \"circles\": 40000, \"layers\": 50}, "
                             "\"inserts\": {\"count\": 40000, \"blocks\": 2000}}'";
    if (std::system(make.c_str()) != 0) return 1;
  }
  const std::string script = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_dwgsave.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(kEzdxfSave, f);
    std::fclose(f);
  }
  const std::string out = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_dwg13_saved";
  std::printf(
      "processors (affinity): %d   threads: 1 (the save runs on the caller's thread; with two processors\n"
      "the file's blocks are written behind by its helper)\n%s with 100 layers and 100,000 entities added\n",
      kernel::ProcessorCount(), big.c_str());
  const std::string one = argc > 2 ? argv[1] : "0", two = argc > 2 ? argv[2] : "0,1";
  for (const std::string& cpus : {one, two}) {
    const std::string pin = "taskset -c " + cpus + " ";
    const benchutil::PrintedTurns t = benchutil::InTurnsPrinted(
        pin + "'" + self + "' --save '" + big + "' '" + out + ".dwg' 100 100000",
        pin + "/usr/bin/python3 '" + script + "' '" + big + ".dxf' '" + out + ".dxf' 100 100000", 3);
    std::printf(
        "  pinned to %-5s library SaveAsDWG %7.3f s   ezdxf saveas (DXF) %7.3f s   ratio %6.2f (at least 10: %s)\n"
        "  %-15s whole processes (open, adds, save): %7.3f s against %7.3f s, ratio %6.2f\n",
        cpus.c_str(), t.work.ours, t.work.theirs, t.work.ratio, benchutil::Verdict(t.work.ratio >= 10), "",
        t.whole.ours, t.whole.theirs, t.whole.ratio);
  }
  const double a = Best("taskset -c " + one + " '" + self + "' --save '" + big + "' '" + out + ".dwg' 100 50000");
  const double b = Best("taskset -c " + one + " '" + self + "' --save '" + big + "' '" + out + ".dwg' 100 100000");
  std::printf("growth: the save after 50,000 adds %7.3f s, after 100,000 %7.3f s   ratio %5.2f (objects 1.17)\n", a, b,
              a > 0 ? b / a : 0.0);
  std::remove((out + ".dwg").c_str());
  std::remove((out + ".dxf").c_str());
  return 0;
}
