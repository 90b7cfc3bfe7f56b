// Speed of the drawing engine's interface: 1,000,000 LINEs added to model
// space through CDBEntityAdd and walked back with CDBGetNextEntity, each
// way against the target of 5 million entities a second on one core; the
// time of the last tenth against the first shows that both stay linear.
// Prints entities per second by the clock and by the CPU time of the
// process (the machine may be shared: the load is printed too), the ratios
// to the target, and the memory a LINE costs.
//
// bench_engine [count]   (default 1000000)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/api/kadrix40.h"

namespace {

constexpr double kTarget = 5e6;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// CPU time of the process, user and system, in seconds.
struct Cpu {
  double user = 0, system = 0;
  static Cpu Now() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6, u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6};
  }
};

// Resident memory of the process in bytes.
long Resident() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

double LoadAverage() {
  double load = -1;
  FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return load;
  if (std::fscanf(f, "%lf", &load) != 1) load = -1;
  std::fclose(f);
  return load;
}

// One way: the clock and CPU times of the whole and of its first and last
// tenth.
struct Phase {
  double wall = 0, user = 0, system = 0, firstTenth = 0, lastTenth = 0;
  void Report(const char* what, long n) const {
    double rate = n / wall, cpuRate = n / (user + system);
    std::printf("%s %ld in %.3f s = %.2f M/s (target 5 M/s: ratio %.2f)\n", what, n, wall, rate / 1e6, rate / kTarget);
    std::printf("    CPU %.3f s (user %.3f, system %.3f) = %.2f M/s per CPU second (ratio %.2f)\n", user + system, user,
                system, cpuRate / 1e6, cpuRate / kTarget);
    std::printf("    last tenth against first tenth: %.2f (1.00 is linear)\n",
                firstTenth > 0 ? lastTenth / firstTenth : 0.0);
  }
};

// Times steps 0..n-1 of step(i); stops at the first step that fails.
template <class Step>
bool Run(long n, Phase* p, Step step) {
  long tenth = n / 10;
  Cpu c0 = Cpu::Now();
  double t0 = Now(), mark = t0;
  for (long i = 0; i < n; ++i) {
    if (!step(i)) return false;
    if (i + 1 == tenth) p->firstTenth = Now() - t0;
    if (i + 1 == n - tenth) mark = Now();
  }
  double t1 = Now();
  Cpu c1 = Cpu::Now();
  p->wall = t1 - t0;
  p->lastTenth = t1 - mark;
  p->user = c1.user - c0.user;
  p->system = c1.system - c0.system;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (count < 10) count = 10;
  std::printf("load average at start: %.2f on %ld cores\n", LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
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
  Phase add;
  bool added = Run(count, &add, [&](long i) {
    e.line.start = {static_cast<double>(i), 0.0, 0.0};
    e.line.end = {static_cast<double>(i), 1.0, 0.0};
    if (CDBEntityAdd(d, &ms, &e) == 0) return true;
    std::printf("CDBEntityAdd failed at %ld: %d\n", i, CDBGetLastError());
    return false;
  });
  if (!added) return 1;
  long after = Resident();

  // The walk: the first entity, then the next until there is none.
  RWE_HANDLE* h = nullptr;
  long walked = 0;
  double sum = 0;
  Phase walk;
  Run(count, &walk, [&](long i) {
    int32_t rc = i == 0 ? (CDBFirstEntity(d, &ms, &h) == 0 ? CDBGetCurrentEntity(d, &e) : -1) : CDBGetNextEntity(d, &e);
    if (rc != 0) return false;
    sum += e.line.end.y;
    ++walked;
    return true;
  });
  bool more = CDBGetNextEntity(d, &e) == 0;

  add.Report("entities added: ", count);
  walk.Report("entities walked:", walked);
  std::printf("memory per LINE: %.1f bytes (resident growth while adding)\n",
              static_cast<double>(after - before) / count);
  CDBEndOperation(d);
  if (sum != static_cast<double>(walked) || walked != count || more) {
    std::printf("walk gave %ld entities%s, expected %ld\n", walked, more ? " and more" : "", count);
    return 1;
  }
  return 0;
}
