// R13 symbol tables and entity lists at scale, through the library's own
// objects:
//  - 10,000 and 20,000 layers added through LayerTableAdd into a drawing
//    read from DWG (handles registered in its object map and control
//    object), then every layer found by its name and by its handle;
//  - 100,000 and 200,000 model-space entities reconciled with their link
//    gaps, a tenth of them read again.
// The larger of each pair should take about twice as long as the smaller
// (nothing quadratic). Each set runs, best of seven (layers) and three
// (entities) taken in turns, as a fresh process
// pinned to one processor (2) and to two (2 and 3); the work runs on the
// caller's thread.
//
// Run by hand: build/release/bin/bench_kadwix_r13_tables
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13reconcile.h"
#include "exchange/r13/r13tables.h"
#include "platform/kernel/cpus.h"

namespace {

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Layers(int n) {
  CR13Drawing d(nullptr, 0);
  d.SetDwg(1);
  d.GetHeader()->SetHandSeed("100");
  auto start = std::chrono::steady_clock::now();
  std::vector<std::string> handles;
  handles.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "L%d", i);
    CDB_LAYER_TBL_type r{};
    r.name = name;
    r.color = 7;
    r.ltype = -1;
    if (d.LayerTableAdd(&r) < 0) return -1;
  }
  CR13SymbolTable* t = d.GetTable(51);
  for (int i = 0; i < t->GetCount(); ++i) handles.push_back(t->GetRecordAt(i)->GetHandle());
  long found = 0;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "l%d", i);
    found += t->FindIndexByName(name) == i;
    found += t->FindIndexByHandle(handles[size_t(i)].c_str()) == i;
  }
  const double s = Seconds(start);
  return found == 2L * n ? s : -1;
}

struct Entity : CR13EntLine {
  Entity(CR13Drawing* d, uint32_t handle) : CR13EntLine(d) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(handle));
    SetHandleText(text);
  }
};

double Reconcile(int n) {
  CR13Drawing d(nullptr, 0);
  CR13Block block(&d);
  CR13EntityList* list = block.GetEntityList();
  for (int i = 0; i < n; ++i) list->Add(new Entity(&d, uint32_t(16 + 2 * i)));
  auto start = std::chrono::steady_clock::now();
  CR13EntityReconciler r(&block);
  for (int i = 0; i < n; ++i) {
    CR13Entity* e = list->GetAt(i);
    e->SetLinkTexts("2", "");
    r.AddLinkGaps(e);
    if (i % 10 == 0) r.AddReplacement(new Entity(&d, uint32_t(16 + 2 * i)));
  }
  r.Apply();
  const double s = Seconds(start);
  return list->GetCount() == n ? s : -1;
}

// The best of some runs of each size, taking turns so that a busy spell of
// the machine falls on both sizes alike.
void BestPair(double (*run)(int), int n, int runs, double* small, double* large) {
  *small = *large = -1;
  for (int i = 0; i < runs; ++i) {
    const double a = run(n), b = run(2 * n);
    if (a < 0 || b < 0) {
      *small = *large = -1;
      return;
    }
    if (*small < 0 || a < *small) *small = a;
    if (*large < 0 || b < *large) *large = b;
  }
}

void Run() {
  std::printf("  processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  double a, b, c, e;
  BestPair(Layers, 10000, 7, &a, &b);
  std::printf("  layers added and found: 10,000 %.3f s, 20,000 %.3f s, ratio %.2f\n", a, b, a > 0 ? b / a : 0);
  BestPair(Reconcile, 100000, 3, &c, &e);
  std::printf("  entities reconciled: 100,000 %.3f s, 200,000 %.3f s, ratio %.2f\n", c, e, c > 0 ? e / c : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--run") == 0) {
    Run();
    return 0;
  }
  for (const char* cpus : {"2", "2,3"}) {
    std::printf("pinned to %s\n", cpus);
    std::fflush(stdout);
    const std::string cmd = std::string("taskset -c ") + cpus + " '" + argv[0] + "' --run";
    if (std::system(cmd.c_str()) != 0) return 1;
  }
  return 0;
}
