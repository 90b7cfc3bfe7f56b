// Reading DWG R13 files with the exchange library:
//  - a drawing make_dwg13.py writes of about 240,000 entities on 50
//    layers (LINEs, CIRCLEs, ARCs, TEXTs, INSERTs of 2,000 blocks, INSERTs
//    with an ATTRIB, POLYLINEs of four vertices, 3,000 linear and aligned
//    DIMENSIONs each with its own block): open and the whole walk as a
//    whole fresh process against LibreDWG (its WebAssembly build under
//    node, tools/testing/dwg_judge.mjs) reading the same file, pinned to
//    one processor and to two, and against the engine (libkadrix40.so)
//    opening and walking the drawing's ASCII twin the same way;
//  - growth: 1,000 blocks and 50,000 INSERTs against twice as many.
// Each comparison runs the two processes in turns (five turns on one
// processor, three on two) and gives the medians of their times and of the
// turns' ratios, so that a busy machine's slow moments fall on both; the
// peak memory of one process of each beside them. The files are written
// once into the build tree. The processors are the first one and two of
// the run's affinity unless given: kadwix_dwg13 [ONE TWO]. kadwix_dwg13 --phases FILE times
// one process's open, walk and end apart; --listing FILE OUT a digest of
// its walks and its saves, for comparing two builds. Where the open's time goes: a
// sampling profile of one --walk process (perf record -g, or callgrind for
// instruction counts that a busy machine does not blur); the bit reader's
// reads are inline, so their cost shows in the decoders that make them.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/kadwixwalk.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/r12/r12drawing.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/cpus.h"

namespace {

using kadwixbench::InTurns;
using kadwixbench::Process;
using kadwixbench::Turns;
using kadwixbench::Walk;

bool Make(const std::string& path, const std::string& json) {
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  const std::string cmd = "/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/exchange/r13/tests/make_dwg13.py' dwg '" + path +
                          "' '" + path + ".dxf' '" + json + "'";
  return std::system(cmd.c_str()) == 0;
}

// The peak resident memory of one whole process of the command (run by
// the shell, which it replaces), in MB; 0 when it fails.
double PeakMb(const std::string& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (pid < 0 || wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return double(use.ru_maxrss) / 1024.0;
}

// One process's phases: the open, the first entity handed out, the rest of
// the walk, the drawing's end, each with its time and the memory pages it
// first touched (minor faults), for a profile's split: kadwix_dwg13
// --phases FILE, run as a process of its own, pinned by the caller.
int Phases(const char* path) {
  using Clock = std::chrono::steady_clock;
  auto faults = [] {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return long(use.ru_minflt);
  };
  const Clock::time_point start = Clock::now();
  long before = faults();
  Clock::time_point at = start;
  auto phase = [&](const char* name) {
    const Clock::time_point now = Clock::now();
    const long f = faults();
    std::printf("  %-26s %8.1f ms %7ld page faults\n", name, std::chrono::duration<double>(now - at).count() * 1e3,
                f - before);
    at = now;
    before = f;
  };
  const short h = CDBStartFileReading(winpath::ToWindows(path).c_str(), nullptr);
  if (h < 0) return std::printf("%s: error %d\n", path, CDBGetReadErrorNumber(h)), 1;
  phase("open");
  long n = 0;
  CDB_ENTITY e;
  int32_t id = CDBFirstEntity(h, -1);
  if (id >= 0 && CDBGetCurrentEntity(h, &e) >= 0) {
    ++n;
    KDW_FreeEntityCopy(&e);
  }
  phase("first entity");
  for (id = id >= 0 ? CDBNextEntity(h) : id; id >= 0; id = CDBNextEntity(h))
    if (CDBGetCurrentEntity(h, &e) >= 0) {
      ++n;
      KDW_FreeEntityCopy(&e);
    }
  kadwixbench::ForEachBlock(h, [&](short k) {
    for (id = CDBFirstEntity(h, k); id >= 0; id = CDBNextEntity(h))
      if (CDBGetCurrentEntity(h, &e) >= 0) {
        ++n;
        KDW_FreeEntityCopy(&e);
      }
  });
  phase("rest of the walk");
  CDBEndOperation(h);
  phase("end of the drawing");
  std::printf("  %ld entities, %.1f ms in all before the process's exit\n", n,
              std::chrono::duration<double>(at - start).count() * 1e3);
  return 0;
}

// For comparing two builds (kadwix_dwg13 --listing FILE OUT): the digest
// of two whole walks of the drawing (the second hands out what the first
// resolved) with the layers, then its saves as DWG, ASCII and binary DXF
// beside OUT, whose bytes the caller compares.
int Listing(const char* path, const std::string& out) {
  const short h = CDBStartFileReading(winpath::ToWindows(path).c_str(), nullptr);
  if (h < 0) return std::printf("%s: error %d\n", path, CDBGetReadErrorNumber(h)), 1;
  kadwixbench::Digest d;
  long n = 0;
  CDB_ENTITY e;
  auto entities = [&](short block) {
    for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h))
      if (std::memset(static_cast<void*>(&e), 0, sizeof e), CDBGetCurrentEntity(h, &e) >= 0) {
        ++n;
        d.Entity(e);
        KDW_FreeEntityCopy(&e);
      }
  };
  for (int turn = 0; turn < 2; ++turn) {
    for (short i = 0, c = CDBLayerTableCount(h); i < c; ++i) {
      CDB_LAYER_TBL_type layer{};
      char name[64] = {};
      layer.name = name;
      if (CDBLayerTableGet(h, i, &layer) < 0) continue;
      d.Add(name, sizeof name);
      layer.name = nullptr;
      d.Add(&layer, sizeof layer);
    }
    entities(-1);
    kadwixbench::ForEachBlock(h, entities);
  }
  int saved = 0;
  for (int form : {2, 0, 1}) {
    const std::string to = out + (form == 2 ? ".dwg" : form == 0 ? ".dxf" : ".bin.dxf");
    saved += (form == 2 ? CDBSaveAsDWG(h, winpath::ToWindows(to).c_str())
                        : CDBSaveAsDXF(h, winpath::ToWindows(to).c_str(), form)) >= 0;
  }
  std::printf("%s: %ld records, digest %016llx, %d saves\n", path, n, static_cast<unsigned long long>(d.h), saved);
  CDBEndOperation(h);
  return 0;
}

double Best(const std::string& command) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double t = Process(command);
    if (t >= 0) best = std::min(best, t);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--phases") == 0) return Phases(argv[2]);
  if (argc > 3 && std::strcmp(argv[1], "--listing") == 0) return Listing(argv[2], argv[3]);
  if (argc > 2 && std::strcmp(argv[1], "--walk") == 0) {
    const long n = Walk(argv[2]);
    std::printf("%ld\n", n);
    return n < 0 ? 1 : 0;
  }
  const std::string self = argv[0];
  // A new description takes a new name, so that a build tree holding the
  // file of an older one makes it anew.
  const std::string big = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_dwg13_mixdim.dwg";
  if (!Make(big, R"({"generate": {"lines": 121000, "circles": 30000, "layers": 50},
                     "mix": {"arcs": 30000, "texts": 20000, "attribs": 10000, "polylines": 6000, "dimensions": 3000},
                     "inserts": {"count": 20000, "blocks": 2000}})"))
    return 1;
  std::printf(
      "processors (affinity): %d; each run pinned as shown, threads: 1 (the reader on the caller's thread,\n"
      "which makes the entities' memory too)\n%s\n",
      kernel::ProcessorCount(), big.c_str());
  const char* home = std::getenv("HOME");
  const std::string judges = std::string("TEKUMA_JUDGES='") + (home ? home : "") + "/.cache/tekuma-judges' ";
  // Unless told, the first one and two processors of this run's own, so
  // that a run pinned by taskset stays where it was put.
  const std::string one = argc > 2 ? argv[1] : kadwixbench::FirstProcessors(1),
                    two = argc > 2 ? argv[2] : kadwixbench::FirstProcessors(2);
  for (const std::string& cpus : {one, two}) {
    if (cpus.empty()) continue;
    const std::string pin = std::string("taskset -c ") + cpus + " ";
    const int turns = cpus.find(',') == std::string::npos ? 5 : 3;
    const std::string ours = pin + "'" + self + "' --walk '" + big + "'";
    const Turns peer =
        InTurns(ours, judges + pin + "node " TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs '" + big + "'", turns);
    if (peer.ratio <= 0)
      std::printf("  LibreDWG (node) did not read the file: is scripts/setup.sh's judge installed?\n");
    std::printf("  pinned to %-5s library open and walk %7.3f s   LibreDWG (node) %7.3f s   ratio %6.2f (%d turns)\n",
                cpus.c_str(), peer.ours, peer.theirs, peer.ratio, turns);
#ifdef TEKUMA_ENGINE_WALKER
    const std::string engineWalk = pin + "'" TEKUMA_ENGINE_WALKER "' --walk '" + big + ".dxf'";
    const Turns engine = InTurns(ours, engineWalk, turns);
    if (engine.ratio <= 0) std::printf("  the engine did not read the ASCII twin\n");
    std::printf(
        "  %-15s library %7.3f s   engine open and walk of the ASCII twin %7.3f s   ratio %6.2f (at least 1: "
        "as fast)\n",
        "", engine.ours, engine.theirs, engine.ratio);
    std::printf("  %-15s peak memory: library %.0f MB, engine %.0f MB\n", "", PeakMb(ours), PeakMb(engineWalk));
#endif
  }
  const std::string small = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_dwg13_g1.dwg";
  const std::string large = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_dwg13_g2.dwg";
  if (!Make(small, R"({"inserts": {"count": 50000, "blocks": 1000}})") ||
      !Make(large, R"({"inserts": {"count": 100000, "blocks": 2000}})"))
    return 1;
  const double ts = Best("taskset -c " + one + " '" + self + "' --walk '" + small + "'");
  const double tl = Best("taskset -c " + one + " '" + self + "' --walk '" + large + "'");
  std::printf("growth: 1,000 blocks and 50,000 inserts %7.3f s; twice as many %7.3f s   ratio %5.2f (near 2: linear)\n",
              ts, tl, ts > 0 ? tl / ts : 0.0);
  return 0;
}
