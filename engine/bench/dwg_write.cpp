// Speed of the DWG writer: drawings of 100,000 and 200,000 entities (LINEs
// and CIRCLEs on 50 layers, made once by the fixture writer and kept in the
// build tree), read once, then saved in this process as DWG R2000 against
// the engine's ASCII DXF R2000 write of the same drawing (the DWG save
// should take at most as long); an in-place save after one entity changed
// against the save-as (at most a tenth); the save of 200,000 entities read
// from DXF (ezdxf's twin of the fixture) against 100,000 (at most 2.2
// times); and a drawing of long runs (a 100,000-vertex LWPOLYLINE, a
// 1,000,000-vertex POLYLINE and a 5,000-edge HATCH, written here as DXF
// once) saved as DWG R2000 against its ASCII DXF R2000 write (at most as
// long). The best of five runs of each,
// interleaved, on the processors this run may use (pin it with taskset).
// Both saves go to files beside each other in the build tree, each under a
// temporary name flushed to disk and renamed over the last run's file; with
// two processors or more each has a helper thread that writes its output
// behind (KADRIX40_THREADS=1 writes alone).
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

// The drawing as DWG R2000 and beside it (path + ".dxf") as DXF, written by
// ezdxf.
bool Make(const std::string& path, int lines, int circles) {
  if (access(path.c_str(), R_OK) == 0 && access((path + ".dxf").c_str(), R_OK) == 0) return true;
  const std::string cmd = "/usr/bin/python3 '" + kScript + "' --json '{\"version\": \"AC1015\", \"generate\": " +
                          "{\"lines\": " + std::to_string(lines) + ", \"circles\": " + std::to_string(circles) +
                          ", \"layers\": 50}}' '" + path + "' '" + path + ".dxf'";
  return std::system(cmd.c_str()) == 0;
}

// The drawing of long runs as an ASCII DXF file.
bool MakeRuns(const std::string& path) {
  if (access(path.c_str(), R_OK) == 0) return true;
  const std::string part = path + ".part";
  FILE* f = std::fopen(part.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n");
  std::fprintf(f, "0\nLWPOLYLINE\n8\n0\n90\n100000\n70\n0\n");
  for (int i = 0; i < 100000; ++i) std::fprintf(f, "10\n%d.25\n20\n%d.5\n", i, i % 17);
  std::fprintf(f, "0\nPOLYLINE\n8\n0\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n0\n");
  for (int i = 0; i < 1000000; ++i)
    std::fprintf(f, "0\nVERTEX\n8\n0\n10\n%d.5\n20\n%d.25\n30\n0.0\n%s", i, i % 23, i % 5 ? "" : "42\n0.5\n");
  std::fprintf(f, "0\nSEQEND\n8\n0\n");
  // The hatch's boundary: 5,000 line edges round a square.
  std::fprintf(f,
               "0\nHATCH\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n2\nSOLID\n70\n1\n71\n0\n"
               "91\n1\n92\n1\n93\n5000\n");
  for (int i = 0; i < 5000; ++i) {
    auto corner = [](int k, double* x, double* y) {
      const int side = k / 1250, at = k % 1250;
      const double t = at * 0.8;
      *x = side == 0 ? t : side == 1 ? 1000 : side == 2 ? 1000 - t : 0;
      *y = side == 0 ? 0 : side == 1 ? t : side == 2 ? 1000 : 1000 - t;
    };
    double x0, y0, x1, y1;
    corner(i, &x0, &y0);
    corner((i + 1) % 5000, &x1, &y1);
    std::fprintf(f, "72\n1\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n", x0, y0, x1, y1);
  }
  std::fprintf(f, "97\n0\n75\n0\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n");
  const bool ok = std::fclose(f) == 0;
  return ok && std::rename(part.c_str(), path.c_str()) == 0;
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
  // The first drawing read from its DWG; the two of the growth figure read
  // from their DXF twins.
  const int32_t a = CDBStartFileReading(small.c_str()), b = CDBStartFileReading((large + ".dxf").c_str());
  const int32_t a2 = CDBStartFileReading((small + ".dxf").c_str());
  if (a < 0 || b < 0 || a2 < 0) {
    std::printf("the drawings could not be read\n");
    return 1;
  }
  const std::string out = kDir + "/dwg_write_out.dwg", dxf = kDir + "/dwg_write_out.dxf";
  const std::string outLarge = kDir + "/dwg_write_out_200k.dwg";
  double dwg = 1e30, ascii = 1e30, big = 1e30, fromDxf = 1e30;
  for (int i = 0; i < 5; ++i) {
    dwg = std::min(dwg, Best([&] { return CDBSaveAs15(a, out.c_str()) == 0; }, 1));
    ascii = std::min(ascii, Best([&] { return CDBSaveAsDxf15(a, dxf.c_str(), 0) == 0; }, 1));
    fromDxf = std::min(fromDxf, Best([&] { return CDBSaveAs15(a2, outLarge.c_str()) == 0; }, 1));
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
  if (dwg < 0 || ascii < 0 || big < 0 || fromDxf < 0 || inPlace < 0) {
    std::printf("a save failed\n");
    return 1;
  }
  // The long runs.
  const std::string runs = kDir + "/dwg_write_runs.dxf";
  const int32_t r = MakeRuns(runs) ? CDBStartFileReading(runs.c_str()) : -1;
  if (r < 0) {
    std::printf("the drawing of long runs could not be made or read\n");
    return 1;
  }
  const std::string runsDwg = kDir + "/dwg_write_runs_out.dwg", runsDxf = kDir + "/dwg_write_runs_out.dxf";
  double runsDwgTime = 1e30, runsDxfTime = 1e30;
  for (int i = 0; i < 5; ++i) {
    runsDwgTime = std::min(runsDwgTime, Best([&] { return CDBSaveAs15(r, runsDwg.c_str()) == 0; }, 1));
    runsDxfTime = std::min(runsDxfTime, Best([&] { return CDBSaveAsDxf15(r, runsDxf.c_str(), 0) == 0; }, 1));
  }
  if (runsDwgTime < 0 || runsDxfTime < 0) {
    std::printf("a save of the long runs failed\n");
    return 1;
  }
  // The threads of each save: the save, and its helper where it has one.
  const char* env = std::getenv("KADRIX40_THREADS");
  const int threads = (env && *env ? std::atoi(env) : cpus) >= 2 ? 2 : 1;
  std::printf("%d processor%s, threads of each save (DWG and DXF alike) %d\n", cpus, cpus == 1 ? "" : "s", threads);
  const char* s = cpus == 1 ? "" : "s";
  std::printf(
      "%d processor%s: 100,000 entities as DWG R2000 %.1f ms, as ASCII DXF R2000 %.1f ms, DWG / DXF %.2f "
      "(at most 1.00: %s)\n",
      cpus, s, dwg * 1e3, ascii * 1e3, dwg / ascii, dwg <= ascii ? "met" : "NOT met");
  std::printf("%d processor%s: in-place save after one change %.1f ms, %.2f of the save-as (at most 0.10: %s)\n", cpus,
              s, inPlace * 1e3, inPlace / dwg, inPlace <= dwg / 10 ? "met" : "NOT met");
  std::printf(
      "%d processor%s: read from DXF, 200,000 entities as DWG R2000 %.1f ms, %.2f of 100,000's %.1f ms (at most "
      "2.20: %s)\n",
      cpus, s, big * 1e3, big / fromDxf, fromDxf * 1e3, big <= 2.2 * fromDxf ? "met" : "NOT met");
  std::printf(
      "%d processor%s: 100,000-vertex LWPOLYLINE, 1,000,000-vertex POLYLINE and 5,000-edge HATCH as DWG R2000 "
      "%.1f ms, as ASCII DXF R2000 %.1f ms, DWG / DXF %.2f (at most 1.00: %s)\n",
      cpus, s, runsDwgTime * 1e3, runsDxfTime * 1e3, runsDwgTime / runsDxfTime,
      runsDwgTime <= runsDxfTime ? "met" : "NOT met");
  return 0;
}
