// Messages to one standard control while a window holds many: the cost of
// a request must not grow with the number of controls beside it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/windows.h"

namespace {

struct Panel {
  HWND top = nullptr;
  std::vector<HWND> lists;
  explicit Panel(int controls) {
    top = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < controls; ++i)
      lists.push_back(CreateWindowExA(0, "listbox", "", WS_CHILD | LBS_NOTIFY, 0, 0, 100, 100, top,
                                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(100 + i)), nullptr, nullptr));
    for (int k = 0; k < 50; ++k) SendMessageA(lists.back(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("項目"));
  }
  ~Panel() { DestroyWindow(top); }
};

// Selecting and reading back an item of the last list box of the panel.
void BM_ListBoxRequest(benchmark::State& state) {
  Panel p(static_cast<int>(state.range(0)));
  HWND lb = p.lists.back();
  int i = 0;
  for (auto _ : state) {
    SendMessageA(lb, LB_SETCURSEL, static_cast<WPARAM>(i++ % 50), 0);
    benchmark::DoNotOptimize(SendMessageA(lb, LB_GETCURSEL, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ListBoxRequest)->Arg(1)->Arg(100)->Arg(2000);

// Filling a sorted list: items arrive in no order and are placed by a binary search.
void BM_SortedListFill(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> texts;
  for (int k = 0; k < n; ++k) texts.push_back("item" + std::to_string((k * 7919) % n));
  for (auto _ : state) {
    Panel p(1);
    HWND lb = CreateWindowExA(0, "listbox", "", WS_CHILD | LBS_SORT, 0, 0, 100, 100, p.top, nullptr, nullptr, nullptr);
    for (const std::string& t : texts) SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    benchmark::DoNotOptimize(SendMessageA(lb, LB_GETCOUNT, 0, 0));
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
// The fitted complexity printed after the runs must read N lgN (a vector of
// items made this quadratic).
BENCHMARK(BM_SortedListFill)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oNLogN);

}  // namespace
BENCHMARK_MAIN();
