// The previews of two editing commands in a 1920 x 1080 drawing view (the
// host window as a host program asks for one, headless), each pointer move
// against a full repaint of the same view:
//  - stretch in a lattice of 100,000 line prims, a rectangle over 10,000 of
//    them: one pointer move of the offset phase against one repaint;
//  - scale and rotate of 10,000 prims of 10 segments each, all selected:
//    one pointer move against the repaint of those prims.
// The moves go to the view as the pointer's messages, so the rubber bands
// are drawn as a person sees them.
//
// Run by hand: build/release/bin/bench_previews
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchutil.h"
#include "bench/floorplan.h"
#include "core/commands/move.h"
#include "core/commands/stretch.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/cpus.h"
#include "platform/windows.h"

namespace {

using benchutil::Now;

constexpr int kHostWidth = 1920, kHostHeight = 1080;

void Drain() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessageA(&m);
}

struct View {
  HWND host = nullptr, hv = nullptr;
  CTkmdView* view = nullptr;

  double FullRepaint() {
    const double t = Now();
    InvalidateRect(hv, nullptr, TRUE);
    UpdateWindow(hv);
    return Now() - t;
  }
  double BestFull(int times) {
    double best = 1e9;
    for (int i = 0; i < times; ++i) best = std::min(best, FullRepaint());
    return best;
  }
  // One pointer move over the view, with what it left to paint.
  double Move(int x, int y) {
    // The view reads the pointer where the screen has it.
    POINT at{x, y};
    ClientToScreen(hv, &at);
    SetCursorPos(at.x, at.y);
    const double t = Now();
    SendMessageA(hv, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    UpdateWindow(hv);
    return Now() - t;
  }
  // The best of ten moves back and forth after a first one.
  double BestMove() {
    Move(900, 500);
    double best = 1e9;
    for (int i = 0; i < 10; ++i) best = std::min(best, Move(i % 2 ? 900 : 960, i % 2 ? 500 : 530));
    return best;
  }
};

// A project of columns x rows prims of `segments` short lines each, 10
// apart, centred on the origin, shown whole in the view.
floorplan::Plan Lattice(View& v, int columns, int rows, int segments) {
  floorplan::Plan p;
  RECT client;
  GetClientRect(v.hv, &client);
  const double width = columns * 10.0 + 200, height = rows * 10.0 + 200;
  floorplan::Size sheet{int(client.right), int(client.bottom), 1, 1, 1};
  sheet.sheetWidth = std::max(width, height * kHostWidth / kHostHeight);
  sheet.sheetHeight = sheet.sheetWidth * kHostHeight / kHostWidth;
  floorplan::Build(p, sheet, floorplan::Rooms{}, nullptr);
  // Build's one room is dropped: only the lattice is drawn.
  for (LONG i = p.f->CountPrim() - 1; i >= 0; --i) p.f->DeletePrim(i);
  const double left = -columns * 5.0, bottom = -rows * 5.0;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const LONG prim = p.f->InsertPrim();
      p.f->SetCurPrim(prim);
      const double x = left + i * 10.0, y = bottom + j * 10.0;
      p.f->AppendPoint(POINT_DATA | POINT_MOVE, x, y);
      for (int k = 1; k <= segments; ++k)
        p.f->AppendPoint(POINT_DATA | POINT_LINE, x + k * 5.0 / segments, y + (segments == 1 ? 2 : k % 2));
      p.f->RefreshPrimExtent(prim);
    }
  p.f->SetUndo();
  v.view->m_windowId = p.window;
  FileWindowList.SetCurWindow(p.window);
  FileWindowList.SetCurFile(p.file);
  v.FullRepaint();  // extents are measured on the first paint
  return p;
}

void Report(const char* what, double move, double full, double target) {
  std::printf("  %-52s %9.3f ms   full repaint %9.3f ms   %5.2f (at most %.1f)\n", what, move * 1e3, full * 1e3,
              move / full, target);
}

void StretchPreview(View& v) {
  floorplan::Plan p = Lattice(v, 400, 250, 1);
  const double full = v.BestFull(3);
  FileWindowList.SetCurWindow(p.window);
  FileWindowList.SetCurFile(p.file);
  StretchCom.Id(233);
  double offset[2] = {0, 0};
  StretchCom.Init();
  StretchCom.SetParam(offset);
  StretchCom.Init();
  CommandState.Command = &StretchCom;
  // 100 x 100 prims from the lattice's corner, the right edge through the
  // last column's lines.
  StretchCom.LButtonUp(-2001, -1251);
  StretchCom.LButtonUp(-2000 + 100 * 10.0 - 7, -1250 + 100 * 10.0 - 5);
  StretchCom.Term();
  StretchCom.LButtonUp(-1500, -750);  // the base point
  const double move = v.BestMove();
  Report("stretch preview, 10,000 of 100,000 prims", move, full, 1.0);
  ViewControl.EndCommand(0);
}

void ScalePreview(View& v) {
  floorplan::Plan p = Lattice(v, 100, 100, 10);
  const double full = v.BestFull(3);
  FileWindowList.SetCurWindow(p.window);
  FileWindowList.SetCurFile(p.file);
  p.f->SelectPrimRect(-1000, -1000, 1000, 1000, 1);
  ScaleRotateCom.Id(221);
  ScaleRotateCom.Init();
  double values[3] = {2, 1, 90};
  ScaleRotateCom.SetParam(values);
  CommandState.Command = &ScaleRotateCom;
  ScaleRotateCom.LButtonUp(0, 0);
  const double move = v.BestMove();
  Report("scale and rotate preview, 10,000 prims x 10 lines", move, full, 1.5);
  ViewControl.EndCommand(0);
}

}  // namespace

int main() {
  // A configuration folder of the run's own, and a quiet start.
  const std::string dir = benchutil::MakeQuietConfig();
  if (dir.empty()) return 1;
  View v;
  if (GetDllMainWnd() && APP_GetMainFrame()) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BenchPreviewHost";
    RegisterClassA(&wc);
    v.host = CreateWindowExA(0, "BenchPreviewHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, kHostWidth, kHostHeight,
                             nullptr, nullptr, nullptr, nullptr);
    if (v.host) SendMessageA(APP_GetMainFrame()->m_hWnd, kHostCreateView, 0, reinterpret_cast<LPARAM>(v.host));
    Drain();
    v.view = APP_GetView();
  }
  if (!v.view) {
    std::fprintf(stderr, "bench_previews: the drawing view could not be made\n");
    return 1;
  }
  v.hv = v.view->m_hWnd;
  std::printf("processors (affinity): %d   threads: 1, the interface thread (a full repaint: %d)\n",
              kernel::ProcessorCount(), benchutil::PaintThreads(kernel::ProcessorCount()));
  StretchPreview(v);
  ScalePreview(v);
  std::fflush(stdout);
  benchutil::RemoveFolder(dir);
  // The application is left as it is: its close asks questions a benchmark
  // has no one to answer.
  _exit(0);
}
