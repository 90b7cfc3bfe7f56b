// Speed of the drawing engine's interface: 1,000,000 LINEs added to model
// space through CDBEntityAdd and walked back with CDBGetNextEntity, each
// way against the target of 5 million entities a second on one core; the
// rate of the last tenth against the first shows that adding stays linear.
// Prints entities per second, the ratios, and the memory a LINE costs.
//
// bench_engine [count]   (default 1000000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/api/kadrix40.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Resident memory of the process in bytes.
long Resident() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

constexpr double kTarget = 5e6;

}  // namespace

int main(int argc, char** argv) {
  long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (count < 10) count = 10;
  int32_t d = CDBNew("bench.tmp", 14);
  if (d < 0) {
    std::printf("CDBNew failed: %d\n", CDBGetLastError());
    return 1;
  }
  RWE_HANDLE* model = nullptr;
  if (CDBBlockTableFindHandle(d, "*MODEL_SPACE", &model) != 0) return 1;
  RWE_HANDLE ms = *model;
  RWE_ENTITY e;
  if (CDBEntityDefault(d, &e, RWE_LINE) != 0) return 1;

  long before = Resident();
  long tenth = count / 10;
  double firstTenth = 0, lastTenth = 0;
  double t0 = Now(), mark = t0;
  for (long i = 0; i < count; ++i) {
    e.line.start = {static_cast<double>(i), 0.0, 0.0};
    e.line.end = {static_cast<double>(i), 1.0, 0.0};
    if (CDBEntityAdd(d, &ms, &e) != 0) {
      std::printf("CDBEntityAdd failed at %ld: %d\n", i, CDBGetLastError());
      return 1;
    }
    if (i + 1 == tenth) firstTenth = Now() - mark;
    if (i + 1 == count - tenth) mark = Now();
  }
  double t1 = Now();
  lastTenth = t1 - mark;
  long after = Resident();

  RWE_HANDLE* h = nullptr;
  long walked = 0;
  double sum = 0;
  double t2 = Now();
  if (CDBFirstEntity(d, &ms, &h) == 0 && CDBGetCurrentEntity(d, &e) == 0) {
    do {
      sum += e.line.end.y;
      ++walked;
    } while (CDBGetNextEntity(d, &e) == 0);
  }
  double t3 = Now();

  double addRate = count / (t1 - t0), walkRate = walked / (t3 - t2);
  std::printf("entities added:  %ld in %.3f s = %.2f M/s (target 5 M/s: ratio %.2f)\n", count,
              t1 - t0, addRate / 1e6, addRate / kTarget);
  std::printf("entities walked: %ld in %.3f s = %.2f M/s (target 5 M/s: ratio %.2f)\n", walked,
              t3 - t2, walkRate / 1e6, walkRate / kTarget);
  std::printf("adding, last tenth against first tenth: %.2f (1.00 is linear)\n",
              firstTenth > 0 ? lastTenth / firstTenth : 0.0);
  std::printf("memory per LINE: %.1f bytes (resident growth)\n",
              static_cast<double>(after - before) / count);
  if (sum != static_cast<double>(walked) || walked != count) {
    std::printf("walk gave %ld entities, expected %ld\n", walked, count);
    return 1;
  }
  CDBEndOperation(d);
  return 0;
}
