// Printing speed: a drawing of 200,000 and of 100,000 line prims on an A3
// sheet at 1:1, printed to an A3 landscape PDF as the print command does it without
// its sheet (the work project built, the page printed from it, the work
// project dropped), against the same plan painted by its window into a
// memory bitmap of the page at the PDF printer's 600 dpi (9,921 x 7,016
// pixels). In the same run:
//   - the print of 200,000 prims may take at most 3 times as long as the
//     paint into the bitmap;
//   - the print of 200,000 prims may take at most 2.2 times as long as that
//     of 100,000.
// Each ratio is printed with its target and whether it is met; the best of
// the runs is compared. With BENCH_PRINT_KEEP=path the last document is
// copied there and the last page bitmap written beside it (path.png), with
// the printed page's own picture (path.page.png) under TEKUMA_PRINT_PNG_DPI.
//
// bench_print [runs]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/benchutil.h"
#include "core/api/drawing.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/windows.h"
#include "core/api/print.h"
#include "core/classlib/gdi.h"
#include "core/classlib/printer.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/print.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/kernel/cpus.h"

namespace {

using benchutil::Now;

constexpr int kPageWidth = 9921, kPageHeight = 7016;  // A3 landscape at 600 dpi

// `settle`, when given, runs before each timed run, outside the time.
double Best(int runs, const std::function<bool()>& fn, bool* ok, const std::function<void()>& settle = nullptr) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    if (settle) settle();
    const double t0 = Now();
    if (!fn()) *ok = false;
    best = std::min(best, Now() - t0);
  }
  return best;
}

struct Timed {
  double print = 0, paint = 0;
  bool ok = true;
};

// The application's drawing on an A3 sheet at 1:1: `lines` short lines in a
// grid over the sheet, drawn through the programming interface.
Timed RunSize(long lines, int runs, const std::string& out) {
  Timed t;
  CTkmdView* view = APP_GetView();
  auto current = [&] {
    FileWindowList.SetCurWindow(view->m_windowId);
    FileWindowList.SetCurFile(CurWindow->GetFileId());
  };
  current();
  const short plan = CLI_GetCurPlan();
  CLI_LayerStruct base{};
  CLI_GetLayer(plan, &base, 0);
  base.Scale = 1, base.Width = 420, base.Length = 297;
  CLI_SetLayer(plan, &base, 0);
  CLI_SetDrawing(0, 420, 297, 2, 1);
  // The larger drawing is the smaller one with as many lines again between
  // its lines.
  const long across = 500, up = 400;
  for (long i = CLI_CountPrim(); i < lines; ++i) {
    const long k = i % 100000, half = i / 100000;
    const double x = -200 + 400.0 * double(k % across) / across + half * 0.4;
    const double y = -140 + 280.0 * double(k / across) / (up / 2) + half * 0.35;
    CLI_CreatePrimLine(x, y, x + 0.6, y + 0.4, 0, 0);
  }
  std::printf("\n%ld prims\n", long(CLI_CountPrim()));
  // Into the memory bitmap of the page: the window shows the sheet whole.
  {
    Canvas page(kPageWidth, kPageHeight);
    C_GDI gdi;
    gdi.DC(page.dc);
    gdi.Init();
    C_GDI* kept = CurGdi;
    auto paint = [&] {
      current();
      FileWindowList.SetCurGdi(&gdi);
      CAD_WindowData* w = CurWindow;
      w->SetDrawSize(kPageWidth, kPageHeight);
      w->SetStatus(0.0, 0.0, 1.0);
      page.Fill(RGB(255, 255, 255));
      w->ResetGdiCache();
      w->Paint();
      FileWindowList.SetCurGdi(kept);
      return true;
    };
    paint();  // extents are measured on the first paint
    t.paint = Best(runs, paint, &t.ok);
    size_t inked = 0;
    for (size_t i = 0; i < size_t(kPageWidth) * kPageHeight; ++i) inked += (page.px[i] & 0xFFFFFF) != 0xFFFFFF;
    if (inked == 0) t.ok = false;
    std::printf("  inked pixels of the bitmap: %zu\n", inked);
    // Kept beside the kept document, to lay a reader's rendering over it.
    if (const char* keep = std::getenv("BENCH_PRINT_KEEP"))
      TekumaSavePng(page.dc, (std::string(keep) + ".png").c_str());
  }
  // To the PDF: the paper frame's range, printed directly.
  auto print = [&] {
    current();
    std::system(("rm -f '" + out + "'/*.pdf").c_str());
    PRN_SetRangeOptions(1, 0, 0);
    PRN_SetSheetMode(0);
    const int printed = PRN_PrintNow();
    if (printed != 1) std::fprintf(stderr, "bench_print: the print answered %d\n", printed);
    return printed == 1 && PRN_GetWorkWindow() == -1;
  };
  // Between two prints the application's message loop runs: the view
  // repaints what the last print's end asked for (the print's own window
  // put back), which is no part of the next print.
  auto settle = [] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessageA(&m);
  };
  t.print = Best(runs, print, &t.ok, settle);
  struct stat st{};
  const char* file = TekumaLastPrintedFile();
  const long bytes = file && stat(file, &st) == 0 ? long(st.st_size) : -1;
  if (bytes < lines) t.ok = false;  // the lines are not in it
  std::printf("  the PDF: %ld bytes\n", bytes);
  if (const char* keep = std::getenv("BENCH_PRINT_KEEP")) {
    const std::string pdf = file ? file : "";
    std::system(("cp '" + pdf + "' '" + keep + "'").c_str());
    // The page's own picture, when TEKUMA_PRINT_PNG_DPI asks for one.
    if (pdf.size() > 4)
      std::system(("cp '" + pdf.substr(0, pdf.size() - 4) + "-1.png' '" + keep + ".page.png' 2>/dev/null").c_str());
  }
  std::printf("  paint into the %d x %d page bitmap  %8.1f ms\n", kPageWidth, kPageHeight, t.paint * 1e3);
  std::printf("  print to the A3 PDF                   %8.1f ms\n", t.print * 1e3);
  return t;
}

void Ratio(const char* what, double r, double target) {
  std::printf("%-44s %6.2f  (target at most %.1f: %s)\n", what, r, target, r <= target ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // A configuration folder of the run's own, and a quiet start.
  const std::string dir = benchutil::MakeQuietConfig();
  if (dir.empty()) return 1;
  std::system(("mkdir -p '" + dir + "/pdf'").c_str());
  int status = 1;
  HWND host = nullptr;
  if (GetDllMainWnd() && APP_GetMainFrame()) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BenchPrintHost";
    RegisterClassA(&wc);
    host = CreateWindowExA(0, "BenchPrintHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 900, nullptr, nullptr,
                           nullptr, nullptr);
    if (host) SendMessageA(APP_GetMainFrame()->m_hWnd, kHostCreateView, 0, reinterpret_cast<LPARAM>(host));
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessageA(&m);
  }
  if (!APP_GetView()) {
    std::fprintf(stderr, "bench_print: the application's drawing view could not be made\n");
  } else {
    const std::string out = dir + "/pdf";
    TekumaSetPrintFolder(out.c_str());
    Printer.Modify(DM_PAPERSIZE, DMPAPER_A3);
    CLI_SetPrinterOrientation(2);
    const char* threads = std::getenv("TEKUMA_PAINT_THREADS");
    // The print's page is recorded on this thread; its content is compressed
    // a megabyte at a time by this thread and up to three helpers.
    const int helpers = std::max(0, std::min(3, kernel::ProcessorCount() - 1));
    std::printf("processors (affinity): %d   paint threads: %s   print threads: %d   best of %d runs\n",
                kernel::ProcessorCount(),
                threads ? threads : (kernel::ProcessorCount() > 1 ? "2 (the paint and the device worker)" : "1"),
                1 + helpers, runs);
    const Timed half = RunSize(100000, runs, out);
    const Timed big = RunSize(200000, runs, out);
    if (big.ok && half.ok && big.paint > 0 && half.print > 0) {
      std::printf("\n");
      Ratio("print of 200,000 / paint into the page bitmap", big.print / big.paint, 3.0);
      Ratio("print of 200,000 / print of 100,000", big.print / half.print, 2.2);
      status = 0;
    } else {
      std::fprintf(stderr, "bench_print: a print or paint failed\n");
    }
    TekumaSetPrintFolder(nullptr);
  }
  std::fflush(stdout);
  benchutil::RemoveFolder(dir);
  // The application is left as it is: its close asks questions a benchmark
  // has no one to answer.
  _exit(status);
}
