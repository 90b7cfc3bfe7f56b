// The started shell with one 1920 x 1080 drawing view in a host window
// (headless), as a host program asks for one, for the benchmarks of
// commands that preview, paint or open dialogs: a configuration folder of
// the run's own and a quiet start, the pointer's messages sent to the view,
// and a project of a lattice of prims shown whole in it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchutil.h"
#include "bench/floorplan.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "platform/windows.h"

namespace hostview {

constexpr int kWidth = 1920, kHeight = 1080;

inline void Drain() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessageA(&m);
}

// A quiet project of one A3 plan "図面" with `layers` 1:1 layers (named by
// `format` from 1, the first the drawing layer), shown in the view with
// its window and plan current: the window id, or -1.
inline LONG NewShownPlan(CTkmdView* view, int layers, const char* format = "レイヤ%03d") {
  const LONG window = QPR_NewProjectQuiet();
  if (window <= 0) return -1;
  view->m_windowId = window;
  CLI_SetCurProject(window);
  CLI_PlanStruct plan{};
  std::snprintf(plan.Name, sizeof plan.Name, "図面");
  plan.PaperNo = 6;
  plan.Orientation = 2;
  plan.Width = 420, plan.Length = 297;
  const short id = CLI_InsertPlan(&plan, -1);
  if (id < 0) return -1;
  for (int l = 0; l < layers; ++l) {
    CLI_LayerStruct layer{};
    std::snprintf(layer.Name, sizeof layer.Name, format, l + 1);
    layer.Mode = l == 0 ? 1 : 2;
    layer.PaperNo = 6;
    layer.Orientation = 2;
    layer.Scale = 1;
    layer.Width = 420, layer.Length = 297;
    if (CLI_InsertLayer(id, &layer, l == layers - 1 ? 1 : 0) < 0) return -1;
  }
  CLI_SetCurPlan(id);
  CLI_SetCurProject(window);
  return CurFile ? window : -1;
}

struct View {
  HWND host = nullptr, hv = nullptr;
  CTkmdView* view = nullptr;
  std::string dir;  // the run's configuration folder

  double FullRepaint() {
    const double t = benchutil::Now();
    InvalidateRect(hv, nullptr, TRUE);
    UpdateWindow(hv);
    return benchutil::Now() - t;
  }
  double BestFull(int times) {
    double best = 1e9;
    for (int i = 0; i < times; ++i) best = std::min(best, FullRepaint());
    return best;
  }
  void Pointer(int x, int y) {
    // The view reads the pointer where the screen has it.
    POINT at{x, y};
    ClientToScreen(hv, &at);
    SetCursorPos(at.x, at.y);
  }
  // One pointer move over the view, with what it left to paint.
  double Move(int x, int y) {
    Pointer(x, y);
    const double t = benchutil::Now();
    SendMessageA(hv, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    UpdateWindow(hv);
    return benchutil::Now() - t;
  }
  // The best of ten moves back and forth after a first one.
  double BestMove() {
    Move(900, 500);
    double best = 1e9;
    for (int i = 0; i < 10; ++i) best = std::min(best, Move(i % 2 ? 900 : 960, i % 2 ? 500 : 530));
    return best;
  }
  // A left click at the drawing point of the current window, with what it
  // left to paint.
  double Click(double wx, double wy) {
    int x = 0, y = 0;
    CurWindow->WorldToScreen(wx, wy, &x, &y, 1);
    Pointer(x, y);
    SendMessageA(hv, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    const double t = benchutil::Now();
    SendMessageA(hv, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(hv, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    UpdateWindow(hv);
    return benchutil::Now() - t;
  }
};

// Starts the shell and makes the view; false (with a message) when it
// could not be made.
inline bool Start(View& v, const char* program) {
  v.dir = benchutil::MakeQuietConfig();
  if (v.dir.empty()) return false;
  if (GetDllMainWnd() && APP_GetMainFrame()) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BenchViewHost";
    RegisterClassA(&wc);
    v.host = CreateWindowExA(0, "BenchViewHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
    if (v.host) SendMessageA(APP_GetMainFrame()->m_hWnd, kHostCreateView, 0, reinterpret_cast<LPARAM>(v.host));
    Drain();
    v.view = APP_GetView();
  }
  if (!v.view) {
    std::fprintf(stderr, "%s: the drawing view could not be made\n", program);
    return false;
  }
  v.hv = v.view->m_hWnd;
  return true;
}

// A project of columns x rows prims, 10 apart and centred on the origin,
// each a polyline of `segments` short lines (a closed box of four when
// `boxes`), `perObject` prims to an object when not 0.
struct Lattice {
  int columns = 1, rows = 1, segments = 1;
  bool boxes = false;
  int perObject = 0;
};

inline void Current(const floorplan::Plan& p) {
  FileWindowList.SetCurWindow(p.window);
  FileWindowList.SetCurFile(p.file);
}

// A new project of a sheet width x height (world units) shown whole in the
// view, made current, with nothing drawn.
inline floorplan::Plan Empty(View& v, double width, double height) {
  floorplan::Plan p;
  RECT client;
  GetClientRect(v.hv, &client);
  floorplan::Size sheet{int(client.right), int(client.bottom), 1, 1, 1};
  sheet.sheetWidth = std::max(width, height * kWidth / kHeight);
  sheet.sheetHeight = sheet.sheetWidth * kHeight / kWidth;
  floorplan::Build(p, sheet, floorplan::Rooms{}, nullptr);
  // Build's one room is dropped.
  for (LONG i = p.f->CountPrim() - 1; i >= 0; --i) p.f->DeletePrim(i);
  p.f->SetUndo();
  v.view->m_windowId = p.window;
  Current(p);
  return p;
}

// The lattice's project, shown whole with a margin of 200 around it.
inline floorplan::Plan Make(View& v, const Lattice& l) {
  floorplan::Plan p = Empty(v, l.columns * 10.0 + 200, l.rows * 10.0 + 200);
  const double left = -l.columns * 5.0, bottom = -l.rows * 5.0;
  int n = 0;
  for (int i = 0; i < l.columns; ++i)
    for (int j = 0; j < l.rows; ++j, ++n) {
      if (l.perObject > 0 && n % l.perObject == 0) p.f->SetCurObject(p.f->InsertObject(0));
      const LONG prim = p.f->InsertPrim();
      p.f->SetCurPrim(prim);
      const double x = left + i * 10.0, y = bottom + j * 10.0;
      p.f->AppendPoint(POINT_DATA | POINT_MOVE, x, y);
      if (l.boxes) {
        p.f->AppendPoint(POINT_DATA | POINT_LINE, x + 6, y);
        p.f->AppendPoint(POINT_DATA | POINT_LINE, x + 6, y + 4);
        p.f->AppendPoint(POINT_DATA | POINT_LINE, x, y + 4);
        p.f->AppendPoint(POINT_DATA | POINT_LINE, x, y);
      } else {
        for (int k = 1; k <= l.segments; ++k)
          p.f->AppendPoint(POINT_DATA | POINT_LINE, x + k * 5.0 / l.segments, y + (l.segments == 1 ? 2 : k % 2));
      }
      p.f->RefreshPrimExtent(prim);
    }
  p.f->SetCurObject(0);
  p.f->SetUndo();
  Current(p);
  v.FullRepaint();  // extents are measured on the first paint
  return p;
}

inline void Report(const char* what, double a, const char* against, double b, double target) {
  const double ratio = a / b;
  std::printf("  %-54s %9.3f ms   %-16s %9.3f ms   %5.2f (at most %.2g) %s\n", what, a * 1e3, against, b * 1e3, ratio,
              target, ratio <= target ? "met" : "NOT met");
}

}  // namespace hostview
