// Start-up to the first painted window, as a person waits for it: the time
// from starting the program until its window is on the X screen with the
// menu bar painted over a white drawing area, against the same time for a
// tiny Xlib program that maps one painted window (bench_plainx_window),
// measured alike in the same run. Needs an X display (xvfb-run will do):
//   xvfb-run -a build/release/bin/bench_startup
// Prints each time and the ratio, with the number of processors.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "platform/kernel/cpus.h"

extern char** environ;

namespace {

Display* g_display = nullptr;
std::string g_bin;
std::vector<double> g_plain, g_tekuma;

// The window of that name on the screen, or 0.
Window Named(Window parent, const char* suffix) {
  Window root = 0, up = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(g_display, parent, &root, &up, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(g_display, kids[i], &name) && name) {
      std::string s = name;
      XFree(name);
      if (s.size() >= std::string(suffix).size() && s.compare(s.size() - std::string(suffix).size(), std::string::npos,
                                                               suffix) == 0)
        found = kids[i];
    }
    if (!found) found = Named(kids[i], suffix);
  }
  if (kids) XFree(kids);
  return found;
}

// Painted: mapped, the top band the menu bar's face and the middle white.
bool Painted(Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(g_display, w, &a) || a.map_state != IsViewable || a.width < 100 || a.height < 100)
    return false;
  XImage* top = XGetImage(g_display, w, a.width - 4, 8, 1, 1, AllPlanes, ZPixmap);
  XImage* mid = XGetImage(g_display, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
  bool ok = top && mid && (XGetPixel(top, 0, 0) & 0xFFFFFF) == 0xD4D0C8 && (XGetPixel(mid, 0, 0) & 0xFFFFFF) == 0xFFFFFF;
  if (top) XDestroyImage(top);
  if (mid) XDestroyImage(mid);
  return ok;
}

// Seconds from the start of the program until its window is painted; -1
// when it did not come within 30 s.
double TimeToPaint(const std::vector<std::string>& args, const char* name) {
  std::vector<char*> argv;
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  const double start = benchutil::Now();
  pid_t pid = 0;
  // What the program says (and its lost display when it is ended) is not the bench's output.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  double took = -1;
  while (benchutil::Now() - start < 30) {
    Window w = Named(DefaultRootWindow(g_display), name);
    if (w && Painted(w)) {
      took = benchutil::Now() - start;
      break;
    }
    usleep(2000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return took;
}

void Run(benchmark::State& state, const std::vector<std::string>& args, const char* name, std::vector<double>* into) {
  for (auto _ : state) {
    const double t = TimeToPaint(args, name);
    if (t < 0) {
      state.SkipWithError("the window was not painted within 30 s");
      return;
    }
    into->push_back(t);
    state.SetIterationTime(t);
  }
}

void PlainXWindow(benchmark::State& state) { Run(state, {g_bin + "/bench_plainx_window"}, "plain X window", &g_plain); }

void TekumaFirstPaint(benchmark::State& state) {
  // A fresh configuration each run: the first start a person makes.
  const std::string config = benchutil::MakeFolder();
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  Run(state, {g_bin + "/tekuma", "--presenter", "x11"}, " - Tekuma", &g_tekuma);
  benchutil::RemoveFolder(config);
}

BENCHMARK(PlainXWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(TekumaFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  g_display = XOpenDisplay(nullptr);
  if (!g_display) {
    std::fprintf(stderr, "bench_startup: no X display (run it under xvfb-run or on a desktop)\n");
    return 1;
  }
  char self[4096] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  g_bin = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
  g_bin = g_bin.substr(0, g_bin.rfind('/'));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double plain = Median(g_plain), tekuma = Median(g_tekuma);
  std::printf("start-up to the first painted window, median of %zu: tekuma %.3f s (target 0.5 s), plain X window "
              "%.3f s, ratio %.1f, %d processors\n",
              g_tekuma.size(), tekuma, plain, plain > 0 ? tekuma / plain : 0.0, kernel::ProcessorCount());
  XCloseDisplay(g_display);
  return tekuma > 0 && tekuma <= 0.5 ? 0 : 2;
}
