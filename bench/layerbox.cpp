// The layer box ("LAYERBOX_DLG") and the plan and layer editing dialog
// ("SET_LAYER") refilling their lists, in the running application with its
// drawing view, on a project of 100 plans of 300 layers each, against one of
// ten times the layers (100 x 3,000) and one of ten times the plans
// (1,000 x 300). Each project is made quietly and shown in the view; then
//   - the layer box's refill as its mail 3 asks for one (every plan into the
//     plan list, the current plan's layers with their sharing counts into
//     the layer list),
//   - "SET_LAYER" opened and closed (its opening fills both lists), and a
//     change of plan inside it (the layer list refilled for the new plan)
// are timed, best of the runs. The ratios to the 100 x 300 project are
// printed with the target (at most 20 for ten times the size: nothing
// quadratic) and whether they meet it; nothing here decides a figure.
//
// bench_layerbox [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchutil.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/database/quietproject.h"
#include "core/classlib/dialog.h"
#include "core/classlib/window.h"
#include "core/database/filelist.h"
#include "core/dialogs/layerdlgs.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/cpus.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

void Drain() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessageA(&m);
}

struct Times {
  double box = 1e9, open = 1e9, change = 1e9;
  int boxRows = 0, editRows = 0;
};

// A project of the given plans and layers, quietly made and shown in the
// view; its window id.
LONG MakeProject(CTkmdView* view, int plans, int layers) {
  const LONG window = QPR_NewProjectQuiet();
  if (window <= 0) return -1;
  view->m_windowId = window;
  CLI_SetCurProject(window);
  // The sentinel plan of a new project goes; the plans come in order.
  for (int p = 0; p < plans; ++p) {
    CLI_PlanStruct plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "図面%04d", p + 1);
    plan.PaperNo = 6;
    plan.Orientation = 2;
    plan.Width = 420, plan.Length = 297;
    const short id = CLI_InsertPlan(&plan, -1);
    if (id < 0) return -1;
    for (int l = 0; l < layers; ++l) {
      CLI_LayerStruct layer{};
      std::snprintf(layer.Name, sizeof layer.Name, "%04d-レイヤ%05d", p + 1, l + 1);
      layer.Mode = l == 0 ? 1 : 2;
      layer.PaperNo = 6;
      layer.Orientation = 2;
      layer.Scale = 100;
      layer.Width = 420, layer.Length = 297;
      // The windows follow once, after the last layer.
      const bool last = p == plans - 1 && l == layers - 1;
      if (CLI_InsertLayer(id, &layer, last ? 1 : 0) < 0) return -1;
    }
  }
  CLI_SetCurPlan(CLI_GetPlanId(LONG(0)));
  return window;
}

Times Measure(int runs) {
  Times t;
  // The layer box, open beside the view.
  if (!DLG_LayerBoxOpen()) DLG_ToggleLayerBox();
  Drain();
  HWND box = LayerBoxDialog().Hwnd();
  if (box) {
    for (int r = 0; r < runs; ++r) {
      const double t0 = Now();
      SendMessageA(box, CLIB_WM_MAIL, WPARAM(kLayerBoxRefresh), 0);
      t.box = std::min(t.box, Now() - t0);
    }
    t.boxRows = int(SendDlgItemMessageA(box, 102, LB_GETCOUNT, 0, 0));
    DLG_ToggleLayerBox();
    Drain();
  }
  // "SET_LAYER": opened and closed; inside, the plan changed to the second
  // and back.
  for (int r = 0; r < runs; ++r) {
    double inside = 1e9;
    script::OnDialog("SET_LAYER", [&](HWND d) {
      for (int k = 0; k < 2; ++k) {
        const double t0 = Now();
        SendDlgItemMessageA(d, 102, CB_SETCURSEL, WPARAM(k == 0 ? 1 : 0), 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(102, CBN_SELCHANGE), LPARAM(GetDlgItem(d, 102)));
        inside = std::min(inside, Now() - t0);
      }
      t.editRows = int(SendDlgItemMessageA(d, 101, LB_GETCOUNT, 0, 0));
      SendMessageA(d, WM_CLOSE, 0, 0);
    });
    const double t0 = Now();
    DLG_EditPlanLayer();
    const double whole = Now() - t0;
    Drain();
    t.open = std::min(t.open, whole - inside * 2);
    t.change = std::min(t.change, inside);
  }
  return t;
}

void Ratio(const char* what, double base, double bigger) {
  const double r = bigger / std::max(base, 1e-9);
  std::printf("    %-44s %8.2f   target <= 20   %s\n", what, r, r <= 20 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string dir = benchutil::MakeQuietConfig();
  if (dir.empty()) return 1;
  CTkmdView* view = nullptr;
  if (GetDllMainWnd() && APP_GetMainFrame()) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BenchLayerBoxHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "BenchLayerBoxHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr,
                                nullptr, nullptr, nullptr);
    if (host) SendMessageA(APP_GetMainFrame()->m_hWnd, kHostCreateView, 0, reinterpret_cast<LPARAM>(host));
    Drain();
    view = APP_GetView();
  }
  if (!view) {
    std::fprintf(stderr, "bench_layerbox: the drawing view could not be made\n");
    _exit(1);
  }
  std::printf("processors (affinity): %d   threads: 1 (the dialogs fill their lists on the UI thread)\n",
              kernel::ProcessorCount());
  std::printf("(best of %d runs each)\n", runs);
  const LONG shownBefore = view->m_windowId;
  struct Size {
    int plans, layers;
  } sizes[3] = {{100, 300}, {100, 3000}, {1000, 300}};
  Times got[3];
  for (int i = 0; i < 3; ++i) {
    const double t0 = Now();
    const LONG window = MakeProject(view, sizes[i].plans, sizes[i].layers);
    if (window <= 0) {
      std::fprintf(stderr, "bench_layerbox: the project %d x %d could not be made\n", sizes[i].plans,
                   sizes[i].layers);
      _exit(1);
    }
    const double made = Now() - t0;
    got[i] = Measure(runs);
    std::printf("%5d plans x %5d layers (made in %.2f s): box refill %.3f ms (%d rows), SET_LAYER opening %.3f ms, "
                "plan change %.3f ms (%d rows)\n",
                sizes[i].plans, sizes[i].layers, made, got[i].box * 1e3, got[i].boxRows, got[i].open * 1e3,
                got[i].change * 1e3, got[i].editRows);
    view->m_windowId = shownBefore;
    QPR_CloseProjectQuiet(0, window);
    Drain();
  }
  std::printf("ratios to 100 plans x 300 layers:\n");
  Ratio("layer box refill, ten times the layers", got[0].box, got[1].box);
  Ratio("layer box refill, ten times the plans", got[0].box, got[2].box);
  Ratio("SET_LAYER opening, ten times the layers", got[0].open, got[1].open);
  Ratio("SET_LAYER opening, ten times the plans", got[0].open, got[2].open);
  Ratio("SET_LAYER plan change, ten times the layers", got[0].change, got[1].change);
  Ratio("SET_LAYER plan change, ten times the plans", got[0].change, got[2].change);
  std::fflush(stdout);
  benchutil::RemoveFolder(dir);
  // The application is left as it is: its close asks questions a benchmark
  // has no one to answer.
  _exit(0);
}
