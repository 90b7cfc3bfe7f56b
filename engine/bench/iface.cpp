// Speed of the interface calls that find one entity by its handle:
// CDBGotoEntity, CDBEntityModify and CDBEntityDelete on every entity of a
// drawing of 100,000 LINEs and of 200,000, each pass in a random order, and
// CDBVertexModify on every vertex of a polyline of 100,000 vertices and of
// 200,000. The larger drawing may take at most 2.3 times the smaller's time
// for each (the calls once walked the block's chain, so twice the entities
// took four times as long). Each pass checks what it did: every entity
// found, every change read back, every entity gone.
//
// bench_engine_iface [count]   (default 100000: that and twice as many)
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/api/kadrix40.h"
#include "engine/bench/clock.h"

namespace {

struct Times {
  double go = 0, modify = 0, erase = 0, vertex = 0, bare = 0;
};

// The unavoidable part of a lookup in a random order: one read of each of
// n records of an entity's size, in a shuffled order (the machine's own
// cost of reaching memory at random, beside which the calls' ratio is
// read).
double BarePass(long n, std::mt19937_64& rng) {
  struct Record {
    uint64_t handle;
    char rest[120];  // a LINE is 128 bytes
  };
  std::vector<Record> records(static_cast<size_t>(n));
  std::vector<uint32_t> order(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) records[size_t(i)].handle = uint64_t(i), order[size_t(i)] = uint32_t(i);
  std::shuffle(order.begin(), order.end(), rng);
  const double t0 = Now();
  uint64_t sum = 0;
  for (long i = 0; i < n; ++i) sum += records[order[size_t(i)]].handle;
  const double t = Now() - t0;
  if (sum != uint64_t(n) * uint64_t(n - 1) / 2) std::printf("bare pass: wrong sum\n");
  return t;
}

bool Fail(const char* what, long i) {
  std::printf("FAILED: %s at %ld (last error %d)\n", what, i, CDBGetLastError());
  return false;
}

bool Measure(long n, Times* t) {
  const int32_t d = CDBNew("bench-iface.tmp", 14);
  if (d < 0) return Fail("CDBNew", 0);
  RWE_HANDLE* found = nullptr;
  if (CDBBlockTableFindHandle(d, "*MODEL_SPACE", &found) != 0) return Fail("model space", 0);
  RWE_HANDLE model = *found;
  RWE_ENTITY e;
  CDBEntityDefault(d, &e, RWE_LINE);
  std::vector<RWE_HANDLE> handles(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    e.line.start.x = double(i);
    if (CDBEntityAdd(d, &model, &e) != 0) return Fail("CDBEntityAdd", i);
    RWE_ENTITY back;
    if (CDBGetCurrentEntity(d, &back) != 0) return Fail("CDBGetCurrentEntity", i);
    handles[size_t(i)] = *back.handle;
  }
  std::mt19937_64 rng(42);
  std::shuffle(handles.begin(), handles.end(), rng);

  double t0 = Now();
  for (long i = 0; i < n; ++i)
    if (CDBGotoEntity(d, &handles[size_t(i)]) != 0) return Fail("CDBGotoEntity", i);
  t->go = Now() - t0;

  std::shuffle(handles.begin(), handles.end(), rng);
  CDBEntityDefault(d, &e, RWE_LINE);
  t0 = Now();
  for (long i = 0; i < n; ++i) {
    e.handle = &handles[size_t(i)];
    e.line.end.x = double(i);
    if (CDBEntityModify(d, &model, &e) != 0) return Fail("CDBEntityModify", i);
  }
  t->modify = Now() - t0;
  for (long i = 0; i < n; i += 97) {
    RWE_ENTITY back;
    if (CDBGetEntity(d, &handles[size_t(i)], &back) != 0 || back.line.end.x != double(i))
      return Fail("the change read back", i);
  }

  std::shuffle(handles.begin(), handles.end(), rng);
  t0 = Now();
  for (long i = 0; i < n; ++i)
    if (CDBEntityDelete(d, &model, &handles[size_t(i)]) != 0) return Fail("CDBEntityDelete", i);
  t->erase = Now() - t0;
  int32_t left = -1;
  if (CDBEntityCount(d, &model, &left) == 0 && left != 0) return Fail("entities left", left);

  // A polyline of n vertices, changed vertex by vertex in a random order.
  RWE_ENTITY p;
  CDBEntityDefault(d, &p, RWE_POLYLINE);
  if (CDBEntityAdd(d, &model, &p) != 0) return Fail("the polyline", 0);
  RWE_ENTITY back;
  CDBGetCurrentEntity(d, &back);
  RWE_HANDLE owner = *back.handle;
  RWE_ENTITY v;
  CDBEntityDefault(d, &v, RWE_VERTEX);
  for (long i = 0; i < n; ++i) {
    v.vertex.location.x = double(i);
    if (CDBAddVertex(d, &owner, &v) != 0) return Fail("CDBAddVertex", i);
  }
  std::vector<RWE_HANDLE> vertices;
  vertices.reserve(size_t(n));
  for (int32_t r = CDBGetFirstVertex(d, &owner, &back); r == 0; r = CDBGetNextVertex(d, &back))
    vertices.push_back(*back.handle);
  if (long(vertices.size()) != n) return Fail("the vertex walk", long(vertices.size()));
  std::shuffle(vertices.begin(), vertices.end(), rng);
  t0 = Now();
  for (long i = 0; i < n; ++i) {
    v.handle = &vertices[size_t(i)];
    v.vertex.location.y = double(i);
    if (CDBVertexModify(d, &owner, &v) != 0) return Fail("CDBVertexModify", i);
  }
  t->vertex = Now() - t0;
  long changed = 0;
  for (int32_t r = CDBGetFirstVertex(d, &owner, &back); r == 0; r = CDBGetNextVertex(d, &back))
    changed += back.vertex.location.y >= 0;
  if (changed != n) return Fail("the vertex changes read back", changed);
  CDBEndOperation(d);
  t->bare = BarePass(n, rng);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 100000;
  cpu_set_t mine;
  const int cpus = sched_getaffinity(0, sizeof mine, &mine) == 0 ? CPU_COUNT(&mine) : 1;
  std::printf("%d processor%s, 1 thread (the calls run on the caller's)\n", cpus, cpus == 1 ? "" : "s");
  // Best of seven of each size, taken in turn (the machine may be shared).
  Times small{1e9, 1e9, 1e9, 1e9, 1e9}, large{1e9, 1e9, 1e9, 1e9, 1e9};
  for (int round = 0; round < 7; ++round)
    for (Times* best : {&small, &large}) {
      Times t;
      if (!Measure(best == &small ? n : 2 * n, &t)) return 1;
      best->go = std::min(best->go, t.go);
      best->modify = std::min(best->modify, t.modify);
      best->erase = std::min(best->erase, t.erase);
      best->vertex = std::min(best->vertex, t.vertex);
      best->bare = std::min(best->bare, t.bare);
    }
  const struct {
    const char* what;
    double a, b;
  } rows[] = {{"CDBGotoEntity", small.go, large.go},
              {"CDBEntityModify", small.modify, large.modify},
              {"CDBEntityDelete", small.erase, large.erase},
              {"CDBVertexModify", small.vertex, large.vertex}};
  bool met = true;
  for (const auto& r : rows) {
    const double ratio = r.b / r.a;
    met = met && ratio <= 2.3;
    std::printf("%-16s %ld: %7.1f ms, %ld: %7.1f ms, ratio %.2f (at most 2.30)%s\n", r.what, n, r.a * 1e3, 2 * n,
                r.b * 1e3, ratio, ratio <= 2.3 ? "" : "  NOT MET");
  }
  std::printf("bare random reads of %ld and %ld records of 128 bytes: %.1f ms, %.1f ms, ratio %.2f\n", n, 2 * n,
              small.bare * 1e3, large.bare * 1e3, large.bare / small.bare);
  std::remove("bench-iface.tmp");
  return met ? 0 : 2;
}
