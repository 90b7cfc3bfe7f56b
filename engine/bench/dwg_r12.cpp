// Speed of the release-12 DWG reader: an R12 drawing of 100,000 entities
// (LINEs, CIRCLEs and 1,000 INSERTs on 50 layers) and 1,000 blocks, made
// once by the fixture writer and kept in the build tree with the same
// drawing as R12 binary DXF (through ezdxf), each read by a fresh process
// with its pages dropped first, on one processor and on two; the best of
// seven runs of each, interleaved, and the ratio (the DWG read should be at
// least as fast as the binary DXF read). Then the cost per entity of twice
// the entities (nothing quadratic: at most 1.3).
//
// bench_dwg_r12            (runs everything)
// bench_dwg_r12 --read F   (one read of F in this process)
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/api/kadrix40.h"
#include "engine/bench/clock.h"
#include "engine/bench/process.h"

namespace {

const std::string kDir = TEKUMA_BENCH_DIR;
const std::string kScript = TEKUMA_BENCH_SCRIPT;

// The DWG of `lines` LINEs, 10,000 CIRCLEs and 1,000 blocks with an INSERT
// each, and beside it the same drawing as R12 binary DXF; "" when the
// writer failed.
std::string Make(int lines) {
  const std::string dwg = kDir + "/dwg12_" + std::to_string(lines + 11000) + ".dwg";
  if (access(dwg.c_str(), R_OK) != 0 || access((dwg + ".bin.dxf").c_str(), R_OK) != 0) {
    const std::string cmd =
        "/usr/bin/python3 '" + kScript +
        "' --json '{\"version\": \"AC1009\", \"generate\": " + "{\"lines\": " + std::to_string(lines) +
        ", \"circles\": 10000, \"layers\": 50, \"blocks\": 1000}}' '" + dwg + "' '" + dwg + ".bin.dxf'";
    if (std::system(cmd.c_str()) != 0) return "";
  }
  return dwg;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = ReadWhenAsked(argc, argv); code >= 0) return code;
  const std::string dwg = Make(89000), dwg2 = Make(189000);
  if (dwg.empty() || dwg2.empty()) {
    std::printf("the fixture writer could not make the drawings\n");
    return 1;
  }
  const std::string dxf = dwg + ".bin.dxf";
  for (int cpus : {1, 2}) {
    if (!MayUse(cpus)) continue;
    double bestDwg = 1e9, bestDxf = 1e9, bestDwg2 = 1e9;
    for (int run = 0; run < 7; ++run) {
      bestDwg = std::min(bestDwg, ProcessRead(argv[0], dwg, cpus));
      bestDxf = std::min(bestDxf, ProcessRead(argv[0], dxf, cpus));
      bestDwg2 = std::min(bestDwg2, ProcessRead(argv[0], dwg2, cpus));
    }
    if (bestDwg < 0 || bestDxf < 0 || bestDwg2 < 0) {
      std::printf("%d processors: a read failed\n", cpus);
      return 1;
    }
    // The R12 DWG read is one thread (and a helper reading the file from
    // two processors on); the DXF read takes as many as it has processors
    // (at most four).
    const char* s = cpus > 1 ? "s" : "";
    std::printf(
        "%d processor%s, reading threads DWG 1%s, DXF %d: R12 DWG %.1f ms, R12 binary DXF %.1f ms, DWG / DXF "
        "%.2f (at most 1.00)\n",
        cpus, s, cpus > 1 ? " and a file reader" : "", cpus < 4 ? cpus : 4, bestDwg * 1e3, bestDxf * 1e3,
        bestDwg / bestDxf);
    std::printf("%d processor%s: 200,000 entities %.1f ms, per entity %.2f of 100,000's (at most 1.30)\n", cpus, s,
                bestDwg2 * 1e3, (bestDwg2 / 200000) / (bestDwg / 100000));
  }
  return 0;
}
