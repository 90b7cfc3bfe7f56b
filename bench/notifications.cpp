// Notifications routed to the controls of a window: a window of n check
// boxes and push buttons receives 10,000 WM_COMMAND clicks spread over all
// its controls, each of which reaches the one control of its id. The time
// per message must not grow with the number of controls; the unrouted case
// (controls of a class the library does not know, which see every message)
// shows the walk it avoids.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/classlib/button.h"
#include "core/classlib/mainwnd.h"
#include "platform/user/user.h"

namespace {

LRESULT HostProc(HWND, UINT, WPARAM, LPARAM);
C_MAINWINDOW* host = nullptr;
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return host ? host->DefWndProc(h, m, unsigned(w), long(l)) : DefWindowProcA(h, m, w, l);
}

// A check box of a class derived in a program: asked for every message.
class OwnCheck : public C_CHECKBOX {
 public:
  using C_CHECKBOX::C_CHECKBOX;
};

struct Dialog {
  Dialog(int n, bool known) : window(7000, HostProc, "BENCH_CONTROLS") {
    host = &window;
    window.Left(0);
    window.Top(0);
    window.Width(800);
    window.Height(600);
    window.Create();
    for (int i = 0; i < n; ++i) {
      int id = 100 + i;
      if (i % 2 == 0) {
        C_CHECKBOX* c = known ? new C_CHECKBOX(&window, id, &value) : new OwnCheck(&window, id, &value);
        c->Create(0, 0, 50, 20);
        checks.emplace_back(c);
        controls.push_back(c);
      } else {
        auto* b = new C_PUSHBUTTON(&window, id, "実行", 0);
        b->Create(0, 0, 50, 20);
        buttons.emplace_back(b);
        controls.push_back(b);
      }
    }
  }
  ~Dialog() {
    DestroyWindow(window.Hwnd());
    host = nullptr;
  }
  C_MAINWINDOW window;
  int value = 0;
  std::vector<std::unique_ptr<C_CHECKBOX>> checks;
  std::vector<std::unique_ptr<C_PUSHBUTTON>> buttons;
  std::vector<C_CONTROL*> controls;
};

void Dispatch(benchmark::State& state, bool known) {
  const int n = int(state.range(0));
  Dialog d(n, known);
  const int messages = 10000;
  for (auto _ : state) {
    for (int k = 0; k < messages; ++k) {
      C_CONTROL* c = d.controls[size_t(k % n)];
      SendMessageA(d.window.Hwnd(), WM_COMMAND, MAKEWPARAM(c->Id(), BN_CLICKED), reinterpret_cast<LPARAM>(c->Hwnd()));
    }
  }
  state.SetItemsProcessed(state.iterations() * messages);
  state.counters["controls"] = n;
}

void BM_CommandToKnownControls(benchmark::State& state) { Dispatch(state, true); }
void BM_CommandToUnknownControls(benchmark::State& state) { Dispatch(state, false); }

BENCHMARK(BM_CommandToKnownControls)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandToUnknownControls)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
