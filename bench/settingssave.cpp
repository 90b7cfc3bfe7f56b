// The customisation sheet's save: the settings object written to its file
// with the command section, 300 and 600 command entries, against one write
// of the same bytes through the platform's whole-file save (a temporary
// file beside it, flushed, renamed) in the same run. Prints milliseconds of
// each (the best of several runs, the two taking turns), the ratio of the
// save to the plain write at 300 entries and of 600 entries to 300, the
// threads and the processors.
// The files go where a settings file lies, on a disk (a folder of the run's
// own under /tmp, or the one given); in memory-backed storage the flush
// costs nothing and the ratio shows the formatting and parsing alone. The
// file is warm, as it is when a person presses OK: the program read it at
// its start.
//
// bench_settingssave [folder] [runs]
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "core/database/custmdata.h"
#include "platform/kernel/config.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"

namespace {

using benchutil::Now;
using benchutil::RemoveFolder;

// The built-in entries repeated under new ids until there are `count`.
std::vector<CAD_CustmCommandStruct> Entries(int count) {
  std::vector<CAD_CustmCommandStruct> out;
  const CAD_CustmCommandStruct* table = CAD_BuiltinCommands();
  for (int i = 0; int(out.size()) < count; ++i) {
    CAD_CustmCommandStruct c = table[i % (CAD_CUSTM_COMMAND_COUNT - 1)];
    c.Id = int16_t(2000 + i);
    c.Key = (i % 3) ? 0 : 0x41 + uint32_t(i % 26);
    c.Ctrl = uint8_t(i % 2);
    out.push_back(c);
  }
  return out;
}

struct Timing {
  double save = 1e9, plain = 1e9;
  size_t bytes = 0;
};

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

// One size's settings object and files, written once before: each save
// then rewrites its keys in place, as a person's file is.
struct Case {
  CAD_CustmData data;
  std::string ini, plain;
  Timing t;
};

void Prepare(Case& c, const std::string& folder, int count) {
  c.ini = folder + "/Tkmd" + std::to_string(count) + ".ini";
  c.plain = folder + "/plain" + std::to_string(count) + ".ini";
  c.data.SetIniPath(winpath::ToWindows(c.ini).c_str());
  // The bench's own list in the object (it owns it; only the bench swaps it).
  const_cast<std::vector<CAD_CustmCommandStruct>&>(c.data.Commands()) = Entries(count);
  c.data.Save();
}

void Run(Case& c, int r) {
  // A changed value each run, so that every save writes.
  c.data.SetZoomRate(41 + r);
  double t0 = Now();
  if (c.data.Save() != 0) {
    std::fprintf(stderr, "the save failed\n");
    std::exit(1);
  }
  c.t.save = std::min(c.t.save, Now() - t0);
  const std::string bytes = ReadAll(c.ini);
  c.t.bytes = bytes.size();
  t0 = Now();
  if (!kernel::WriteFileAtomic(c.plain, bytes)) {
    std::fprintf(stderr, "the plain write failed\n");
    std::exit(1);
  }
  c.t.plain = std::min(c.t.plain, Now() - t0);
}

// The save and the plain write take turns, and the two sizes take turns, in
// the same folder, so that all meet the disk in the same state; the best of
// each counts.
void Measure(const std::string& folder, int runs, Timing& a, Timing& b) {
  Case small, large;
  Prepare(small, folder, 300);
  Prepare(large, folder, 600);
  for (int r = 0; r < runs; ++r) {
    Run(small, r);
    Run(large, r);
  }
  a = small.t;
  b = large.t;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : "";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const bool own = folder.empty();
  if (own) {
    char tmpl[] = "/tmp/tekuma-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    folder = tmpl;
  }
  Timing a, b;
  Measure(folder, runs, a, b);
  std::printf("threads 1, processors %d, best of %d runs, in %s\n", kernel::ProcessorCount(), runs, folder.c_str());
  auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
  std::printf("300 entries: save %.3f ms, plain write of the same %zu bytes %.3f ms, ratio %.2f (at most 2: %s)\n",
              a.save * 1e3, a.bytes, a.plain * 1e3, a.save / a.plain, verdict(a.save <= 2 * a.plain));
  std::printf("600 entries: save %.3f ms, plain write of the same %zu bytes %.3f ms, ratio %.2f\n", b.save * 1e3,
              b.bytes, b.plain * 1e3, b.save / b.plain);
  std::printf("600 against 300 entries: %.2f (at most 2.2: %s)\n", b.save / a.save, verdict(b.save <= 2.2 * a.save));
  if (own) RemoveFolder(folder);
  return 0;
}
