// Long texts of R13 DXF drawings: an MTEXT of 2,000 chunks of 250
// characters and a 3DSOLID of 50,000 modeler lines, each against its doubled
// form, opened, read and its entity copied out. A text that grows by whole
// copies takes four times as long for twice the chunks; amortised growth
// about twice. One thread; run pinned to one processor and to two.
//
// Run by hand: build/release/bin/bench_kadwix_r13_texts [scale] (scale
// multiplies both sizes, 1 by default).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "bench/benchutil.h"
#include "exchange/interface/cdb.h"
#include "exchange/r13/r13drawing.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"

namespace {

// An R13 drawing whose ENTITIES section holds the one entity's groups.
std::string Drawing(const std::string& entity) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1012\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n5\n2\n70\n1\n0\nLAYER\n5\n10\n2\n0\n70\n0\n62\n7\n"
         "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n5\n3\n70\n1\n0\nSTYLE\n5\n11\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n3\ntxt\n"
         "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
         entity + "0\nENDSEC\n0\nEOF\n";
}

std::string Mtext(int chunks) {
  std::string e = "0\nMTEXT\n5\n20\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2.5\n";
  const std::string chunk(250, 'A');
  for (int i = 0; i < chunks; ++i) e += (i + 1 < chunks ? "3\n" : "1\n") + chunk + "\n";
  return Drawing(e);
}

std::string Solid(int lines) {
  std::string e = "0\n3DSOLID\n5\n20\n8\n0\n70\n1\n";
  for (int i = 0; i < lines; ++i) e += "1\nnoi nll n o " + std::to_string(i) + " kdo ooo ooo\n";
  return Drawing(e);
}

// One read of the file: open, load, the entity copied out.
double Read(const std::string& path, size_t* length) {
  double best = 1e30;
  {
    const double t0 = benchutil::Now();
    CR13Drawing d(nullptr, 0);
    if (!d.OpenDXF(winpath::ToWindows(path).c_str(), CDB_OPEN_READ) || !d.LoadDXF()) return -1;
    CDB_ENTITY e;
    *length = 0;
    if (d.FirstEntity(-1) >= 0 && d.GetCurrentEntity(&e) >= 0) {
      const char* t = e.common.type == CDB_MTEXT ? e.mtext.text : e.region.acis_data;
      *length = t ? std::char_traits<char>::length(t) : 0;
    }
    d.CloseDWGFile();
    best = std::min(best, benchutil::Now() - t0);
  }
  return best;
}

bool Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
  // On the disk before the clock starts: no write-back beside the reads.
  ok = ok && fsync(fileno(f)) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::string folder = benchutil::MakeFolder();
  std::printf("threads 1, processors %d\n", kernel::ProcessorCount());
  struct Case {
    const char* name;
    std::string small, large;
  } cases[] = {{"MTEXT 2,000 chunks of 250 characters", Mtext(2000 * scale), Mtext(4000 * scale)},
               {"3DSOLID of 50,000 modeler lines", Solid(50000 * scale), Solid(100000 * scale)}};
  int failed = 0;
  for (const Case& c : cases) {
    const std::string a = folder + "/small.dxf", b = folder + "/large.dxf";
    if (!Put(a, c.small) || !Put(b, c.large)) return 1;
    // The two in turn, the best of seven of each.
    size_t na = 0, nb = 0;
    double ta = 1e30, tb = 1e30;
    for (int run = 0; run < 7; ++run) {
      ta = std::min(ta, Read(a, &na));
      tb = std::min(tb, Read(b, &nb));
    }
    if (ta < 0 || tb < 0 || nb <= na) {
      std::printf("%s: the reads failed (%zu, %zu bytes of text)\n", c.name, na, nb);
      ++failed;
      continue;
    }
    const double ratio = tb / ta;
    std::printf("%s: %.2f ms, doubled %.2f ms, ratio %.2f (about 2: %s)\n", c.name, ta * 1e3, tb * 1e3, ratio,
                benchutil::Verdict(ratio < 2.6));
  }
  benchutil::RemoveFolder(folder);
  return failed;
}
