// Saving R13 drawings as DXF R13 through the exchange library's C interface.
//  - The reading benchmark's drawing (about 240,000 entities, ASCII and
//    binary) opened, given 1,000 layers and 100,000 CDBEntityAdd (lines,
//    circles and arcs on those layers), then saved in its own form
//    (CDBSaveAsDXF) against ezdxf's saveas of the same drawing with the
//    same additions; each side a fresh process that times the save alone
//    (the opening and the adds stand outside the timing), the two run in
//    turns three times, the median of the pair ratios, pinned to the first
//    processor of this process's affinity and to the first two. The
//    figure: at least ten times as fast. The whole processes' times (open,
//    adds and save) and their ratio beside.
//  - Growth: 50,000 and 100,000 adds on 2,500 and 5,000 new layers, the
//    adds' time; the ratio stays near 2 when nothing is quadratic.
//  - Inserts: 10,000 and 20,000 INSERTs of 2,500 and 5,000 added blocks,
//    added and saved; at most twice the time for twice as many.
//
// Run by hand, pinned: taskset -c N,M build/release/bin/bench_kadwix_r13_write
// (the files are made once, in the build tree, with python3-ezdxf).
// bench_kadwix_r13_write --save IN OUT BINARY LAYERS ADDS is the timed process.
#include <sched.h>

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

// The same additions in ezdxf, then the save timed.
const char kEzdxfSave[] =
    "import sys, time, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "layers, adds = int(sys.argv[4]), int(sys.argv[5])\n" KDW_R13_BENCH_EZDXF_ADDS
    "t = time.perf_counter()\n"
    "doc.saveas(sys.argv[2], fmt='bin' if sys.argv[3] == '1' else 'asc')\n"
    "print(time.perf_counter() - t)\n";

// The timed process: opening and adds, then the save alone; its seconds.
int Save(const char* in, const char* out, int binary, int layers, int adds) {
  const short h = CDBStartFileReading(winpath::ToWindows(in).c_str(), nullptr);
  if (h < 0) return 1;
  CDBEntityCount(h, -1);  // loaded whole
  const auto a0 = std::chrono::steady_clock::now();
  if (!AddR13BenchEntities(h, layers, adds)) return 1;
  const auto t0 = std::chrono::steady_clock::now();
  const short r = CDBSaveAsDXF(h, winpath::ToWindows(out).c_str(), binary);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  CDBEndOperation(h);
  if (r != 0) return 1;
  std::printf("%.6f %.6f\n", s, std::chrono::duration<double>(t0 - a0).count());
  return 0;
}

// The growth of inserts: `blocks` blocks of one line each added, then
// `inserts` INSERTs of them in turn, then the save; the seconds of the
// save and of the adds.
int SaveInserts(const char* in, const char* out, int blocks, int inserts) {
  const short h = CDBStartFileReading(winpath::ToWindows(in).c_str(), nullptr);
  if (h < 0) return 1;
  CDBEntityCount(h, -1);  // loaded whole
  const auto a0 = std::chrono::steady_clock::now();
  std::vector<short> index(static_cast<size_t>(blocks));
  CDB_ENTITY e;
  for (int i = 0; i < blocks; ++i) {
    std::string name = "ADDED" + std::to_string(i);  // the drawing has B0 ...
    CDB_STARTBLOCK_ENTITY_type b;
    CDBBlockDefault(h, &b);
    b.name = &name[0];
    index[size_t(i)] = CDBBlockAdd(h, &b);
    if (index[size_t(i)] < 0) return 1;
    CDBEntityDefault(h, &e, CDB_LINE);
    e.line.end[0] = 1 + i % 7;
    if (CDBEntityAdd(h, index[size_t(i)], &e) < 0) return 1;
  }
  for (int i = 0; i < inserts; ++i) {
    CDBEntityDefault(h, &e, CDB_INSERT);
    e.insert.block = index[size_t(i % blocks)];
    e.insert.point[0] = i % 1000, e.insert.point[1] = i / 1000;
    if (CDBEntityAdd(h, -1, &e) < 0) return 1;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const short r = CDBSaveAsDXF(h, winpath::ToWindows(out).c_str(), 0);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  CDBEndOperation(h);
  if (r != 0) return 1;
  std::printf("%.6f %.6f\n", s, std::chrono::duration<double>(t0 - a0).count());
  return 0;
}

// A process's printed seconds (the save's, then the adds'); -1 when it
// fails.
double Timed(const std::string& command, double* adds = nullptr) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  const int rc = pclose(p);
  if (!got || rc != 0) return -1;
  char* rest = nullptr;
  const double save = std::strtod(line, &rest);
  if (adds) *adds = std::strtod(rest, nullptr);
  return save;
}

// The first one and two processors this process may run on.
std::vector<std::string> PinSets() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
  if (cpus.empty()) cpus.push_back(0);
  std::vector<std::string> out{std::to_string(cpus[0])};
  if (cpus.size() > 1) out.push_back(std::to_string(cpus[0]) + "," + std::to_string(cpus[1]));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 6 && std::strcmp(argv[1], "--save") == 0)
    return Save(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  if (argc > 5 && std::strcmp(argv[1], "--inserts") == 0)
    return SaveInserts(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  const std::string self = argv[0];
  const std::string base = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_r13";
  if (!benchutil::MakeDxfPairWithEzdxf(base, kR13BenchMake)) return 1;
  const std::string script = base + "_save.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(kEzdxfSave, f);
    std::fclose(f);
  }
  const std::string out = base + "_saved.dxf";
  std::printf(
      "processors (affinity): %d   threads: 1 (the save runs on the caller's thread; with two processors\n"
      "the file's blocks are written behind by its helper)\n",
      kernel::ProcessorCount());
  for (int binary = 0; binary < 2; ++binary) {
    const std::string in = base + (binary ? ".bin.dxf" : ".dxf");
    std::printf("\n%s saved %s, with 1,000 layers and 100,000 entities added\n", in.c_str(),
                binary ? "binary" : "ASCII");
    for (const std::string& cpus : PinSets()) {
      const std::string pin = "taskset -c " + cpus + " ";
      const std::string args = "'" + in + "' '" + out + "' " + std::to_string(binary) + " 1000 100000";
      const benchutil::PrintedTurns t = benchutil::InTurnsPrinted(pin + "'" + self + "' --save " + args,
                                                                  pin + "/usr/bin/python3 '" + script + "' " + args, 3);
      std::printf(
          "  pinned to %-5s library save %7.3f s   ezdxf saveas %7.3f s   ratio %6.2f (at least 10: %s)\n"
          "  %-15s whole processes (open, adds, save): %7.3f s against %7.3f s, ratio %6.2f\n",
          cpus.c_str(), t.work.ours, t.work.theirs, t.work.ratio, benchutil::Verdict(t.work.ratio >= 10), "",
          t.whole.ours, t.whole.theirs, t.whole.ratio);
    }
  }
  // Growth: the adds' time (layer names checked, layers and line types
  // found by index) for twice the layers and entities.
  double small = 1e9, large = 1e9;
  const std::string in = base + ".dxf";
  for (int run = 0; run < 3; ++run) {
    double a = -1, b = -1;
    Timed("'" + self + "' --save '" + in + "' '" + out + "' 0 2500 50000", &a);
    Timed("'" + self + "' --save '" + in + "' '" + out + "' 0 5000 100000", &b);
    if (a > 0) small = std::min(small, a);
    if (b > 0) large = std::min(large, b);
  }
  std::printf(
      "\ngrowth: 2,500 layers and 50,000 entities added %7.3f s; twice as many %7.3f s\n  ratio %5.2f (near 2: "
      "linear)\n",
      small, large, small > 0 ? large / small : 0.0);
  // Inserts: the blocks found by index, their names by handle, for twice
  // the blocks and inserts (adds and save together).
  double fewer = 1e9, more = 1e9, fewerAdds = 1e9, moreAdds = 1e9;
  for (int run = 0; run < 3; ++run) {
    double aa = -1, ab = -1;
    const double sa = Timed("'" + self + "' --inserts '" + in + "' '" + out + "' 2500 10000", &aa);
    const double sb = Timed("'" + self + "' --inserts '" + in + "' '" + out + "' 5000 20000", &ab);
    if (sa >= 0 && aa >= 0) fewer = std::min(fewer, sa + aa), fewerAdds = std::min(fewerAdds, aa);
    if (sb >= 0 && ab >= 0) more = std::min(more, sb + ab), moreAdds = std::min(moreAdds, ab);
  }
  std::printf(
      "inserts: 2,500 blocks and 10,000 INSERTs added %7.3f s (and saved %7.3f s); 5,000 and 20,000 %7.3f s "
      "(%7.3f s)\n  ratio of the adds %5.2f (near 2: linear), with the save %5.2f (at most 2)\n",
      fewerAdds, fewer, moreAdds, more, fewerAdds > 0 && fewerAdds < 1e9 ? moreAdds / fewerAdds : 0.0,
      fewer > 0 && fewer < 1e9 ? more / fewer : 0.0);
  std::remove(out.c_str());
  return 0;
}
