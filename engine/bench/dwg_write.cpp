// Speed of the DWG writer: drawings of 100,000 and 200,000 entities (LINEs
// and CIRCLEs on 50 layers, made once by the fixture writer and kept in the
// build tree), read once, then saved in this process as DWG R2000 against
// the engine's ASCII DXF R2000 write of the same drawing (the DWG save
// should take at most as long); an in-place save after one entity changed
// against the save-as (at most a tenth); and the save of 200,000 entities
// against 100,000 (at most 2.2 times). The best of five runs of each,
// interleaved, on the processors this run may use (pin it with taskset).
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/api/kadrix40.h"
#include "engine/bench/clock.h"

namespace {

const std::string kDir = TEKUMA_BENCH_DIR;
const std::string kScript = TEKUMA_BENCH_SCRIPT;

bool Make(const std::string& path, int lines, int circles) {
  if (access(path.c_str(), R_OK) == 0) return true;
  const std::string cmd = "/usr/bin/python3 '" + kScript + "' --json '{\"version\": \"AC1015\", \"generate\": " +
                          "{\"lines\": " + std::to_string(lines) + ", \"circles\": " + std::to_string(circles) +
                          ", \"layers\": 50}}' '" + path + "'";
  return std::system(cmd.c_str()) == 0;
}

template <class F>
double Best(F f, int runs = 5) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const double t0 = Now();
    if (!f()) return -1;
    best = std::min(best, Now() - t0);
  }
  return best;
}

}  // namespace

int main() {
  const std::string small = kDir + "/dwg_write_100k.dwg", large = kDir + "/dwg_write_200k.dwg";
  if (!Make(small, 90000, 10000) || !Make(large, 180000, 20000)) {
    std::printf("the fixture writer could not make the drawings\n");
    return 1;
  }
  cpu_set_t set;
  int cpus = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
  const int32_t a = CDBStartFileReading(small.c_str()), b = CDBStartFileReading(large.c_str());
  if (a < 0 || b < 0) {
    std::printf("the drawings could not be read\n");
    return 1;
  }
  const std::string out = kDir + "/dwg_write_out.dwg", dxf = kDir + "/dwg_write_out.dxf";
  const std::string outLarge = kDir + "/dwg_write_out_200k.dwg";
  double dwg = 1e30, ascii = 1e30, big = 1e30;
  for (int i = 0; i < 5; ++i) {
    dwg = std::min(dwg, Best([&] { return CDBSaveAs15(a, out.c_str()) == 0; }, 1));
    ascii = std::min(ascii, Best([&] { return CDBSaveAsDxf15(a, dxf.c_str(), 0) == 0; }, 1));
    big = std::min(big, Best([&] { return CDBSaveAs15(b, outLarge.c_str()) == 0; }, 1));
  }
  // In place: the drawing read from the file just written, one entity
  // moved through the interface, saved again.
  const int32_t c = CDBStartFileReading(out.c_str());
  RWE_HANDLE* model = nullptr;
  RWE_HANDLE* first = nullptr;
  RWE_ENTITY e{};
  double inPlace = -1;
  if (c >= 0 && CDBBlockTableFindHandle(c, "*MODEL_SPACE", &model) == 0 && CDBFirstEntity(c, model, &first) == 0 &&
      CDBGetCurrentEntity(c, &e) == 0) {
    inPlace = Best([&] {
      e.line.end.x += 1.0;
      return CDBEntityModify(c, model, &e) == 0 && CDBSave(c) == 0;
    });
  }
  if (dwg < 0 || ascii < 0 || big < 0 || inPlace < 0) {
    std::printf("a save failed\n");
    return 1;
  }
  const char* s = cpus == 1 ? "" : "s";
  std::printf(
      "%d processor%s: 100,000 entities as DWG R2000 %.1f ms, as ASCII DXF R2000 %.1f ms, DWG / DXF %.2f "
      "(at most 1.00: %s)\n",
      cpus, s, dwg * 1e3, ascii * 1e3, dwg / ascii, dwg <= ascii ? "met" : "NOT met");
  std::printf("%d processor%s: in-place save after one change %.1f ms, %.2f of the save-as (at most 0.10: %s)\n", cpus,
              s, inPlace * 1e3, inPlace / dwg, inPlace <= dwg / 10 ? "met" : "NOT met");
  std::printf("%d processor%s: 200,000 entities %.1f ms, %.2f of 100,000's (at most 2.20: %s)\n", cpus, s, big * 1e3,
              big / dwg, big <= 2.2 * dwg ? "met" : "NOT met");
  return 0;
}
