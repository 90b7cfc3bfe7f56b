// Reading R13 DXF drawings through the exchange library's C interface.
//  - An ezdxf-made R2000 drawing of about 240,000 LINE, CIRCLE, ARC and
//    ELLIPSE entities on 50 layers, with blocks, its version word set to
//    "AC1012", ASCII and binary: opening plus the whole walk (every entity
//    copied out, the blocks and theirs) as a whole fresh process against
//    ezdxf.readfile of the same file as a whole fresh process (at least ten
//    times as fast), each pinned to one processor and to two; three turns,
//    the median of the pair ratios (the files in the page cache).
//  - Growth: drawings of 5,000 layers and 2,000 blocks and of twice as many,
//    opened and walked; the time ratio of the larger to the smaller stays
//    near 2 when nothing is quadratic.
//
// Run by hand: build/release/bin/bench_kadwix_r13 (the files are made once,
// in the build tree, which takes python3-ezdxf a few minutes).
// bench_kadwix_r13 --walk FILE is the process that is timed.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/kadwix_r13_drawing.h"
#include "bench/kadwixwalk.h"
#include "exchange/interface/cdb.h"
#include "exchange/r12/r12drawing.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"

namespace {

using benchutil::Exists;

using kadwixbench::Process;
using kadwixbench::Walk;

// A drawing of `layers` layers and `blocks` blocks of one line each, and
// one LINE for each block and layer in the entities section.
void Grown(const std::string& path, int layers, int blocks) {
  std::string s =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1012\n9\n$HANDSEED\n5\nFFFFF\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n5\n2\n70\n" +
      std::to_string(layers) + "\n";
  int handle = 0x100;
  auto H = [&] {
    char b[16];
    std::snprintf(b, sizeof b, "%X", handle++);
    return std::string(b);
  };
  s += "0\nLAYER\n5\n" + H() + "\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
  for (int i = 0; i < layers; ++i)
    s += "0\nLAYER\n5\n" + H() + "\n2\nLAYER" + std::to_string(i) + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
  s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
  s += "0\nBLOCK\n5\n" + H() + "\n8\n0\n2\n*MODEL_SPACE\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n5\n" + H() + "\n8\n0\n";
  for (int i = 0; i < blocks; ++i)
    s += "0\nBLOCK\n5\n" + H() + "\n8\n0\n2\nBLOCK" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n5\n" +
         H() + "\n8\nLAYER" + std::to_string(i % layers) + "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n5\n" + H() +
         "\n8\n0\n";
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < layers + blocks; ++i)
    s += "0\nLINE\n5\n" + H() + "\n8\nLAYER" + std::to_string(i % layers) + "\n10\n" + std::to_string(i) +
         "\n20\n0\n11\n1\n21\n1\n";
  s += "0\nENDSEC\n0\nEOF\n";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--walk") == 0) {
    const long n = Walk(argv[2]);
    std::printf("%ld\n", n);
    return n < 0 ? 1 : 0;
  }
  const std::string self = argv[0];
  const std::string base = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_r13";
  if (!benchutil::MakeDxfPairWithEzdxf(base, kR13BenchMake)) return 1;
  std::printf("processors (affinity): %d   threads: 1 (the reader runs on the caller's thread)\n",
              kernel::ProcessorCount());
  for (const char* form : {".dxf", ".bin.dxf"}) {
    const std::string path = base + form;
    std::printf("\n%s\n", path.c_str());
    // The first one and two processors of this run's own, so that a run
    // pinned by taskset stays where it was put.
    for (const std::string& cpus : {kadwixbench::FirstProcessors(1), kadwixbench::FirstProcessors(2)}) {
      if (cpus.empty()) continue;
      const std::string pin = "taskset -c " + cpus + " ";
      // Whole fresh processes, both started by the shell, in turns; the
      // median of the pair ratios.
      const kadwixbench::Turns t = kadwixbench::InTurns(
          pin + "'" + self + "' --walk '" + path + "'",
          pin + "/usr/bin/python3 -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' '" + path + "'", 3);
      std::printf(
          "  pinned to %-4s library open and walk %7.3f s   ezdxf.readfile %7.3f s   ratio %6.2f (at least 10: %s)\n",
          cpus.c_str(), t.ours, t.theirs, t.ratio, benchutil::Verdict(t.ratio >= 10));
    }
  }
  const std::string small = base + "_grow1.dxf", large = base + "_grow2.dxf";
  Grown(small, 5000, 2000);
  Grown(large, 10000, 4000);
  double ts = 1e9, tl = 1e9;
  for (int run = 0; run < 3; ++run) {
    ts = std::min(ts, Process("'" + self + "' --walk '" + small + "'"));
    tl = std::min(tl, Process("'" + self + "' --walk '" + large + "'"));
  }
  std::printf(
      "\ngrowth: 5,000 layers and 2,000 blocks %8.3f s; twice as many %8.3f s\n  ratio %5.2f (near 2: linear)\n", ts,
      tl, ts > 0 ? tl / ts : 0.0);
  std::remove(small.c_str());
  std::remove(large.c_str());
  return 0;
}
