// The older shell's project list ("FILEOPEN_LIST") on a folder of 1,000
// projects: from the call that opens it to the moment it is shown with every
// project's line filled, against reading the 1,000 projects' headers with
// the information reader (CLI_InfoLoad), in the same run. Both sides cold:
// the files' pages are dropped before each run (posix_fadvise). The list may
// take at most 1.3 times as long as the headers.
//
// bench_openlist [runs]   (pinned by the caller: taskset -c N, or N,M)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/floorplan.h"
#include "core/api/info.h"
#include "core/database/filedata.h"
#include "core/database/projectfile.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

constexpr int kProjects = 1000;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string dir = benchutil::MakeQuietConfig();
  // The projects on a disk, where a person's lie, so that cold means cold.
  const std::string folder = benchutil::MakeDiskFolder("openlist");
  if (dir.empty() || folder.empty()) return 1;
  int status = 1;
  if (!GetDllMainWnd() || !APP_GetMainFrame()) {
    std::fprintf(stderr, "bench_openlist: the application did not start\n");
    _exit(1);
  }
  floorplan::Plan plan;
  if (!floorplan::Build(plan, floorplan::Size{400, 300, 2, 2, 1}) ||
      plan.f->SaveProjectFile(winpath::ToWindows(folder + "/p0000.kmd").c_str()) != CAD_FILE_OK) {
    std::fprintf(stderr, "bench_openlist: the project could not be saved\n");
    _exit(1);
  }
  std::vector<std::string> linux{folder + "/p0000.kmd"};
  for (int i = 1; i < kProjects; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/p%04d.kmd", i);
    std::system(("cp '" + folder + "/p0000.kmd' '" + folder + name + "'").c_str());
    linux.push_back(folder + name);
  }
  auto dropAll = [&] {
    for (const std::string& p : linux) benchutil::DropPages(p);
  };
  std::printf("processors (affinity): %d   threads: 1 (the interface thread)   %d projects   best of %d runs\n",
              kernel::ProcessorCount(), kProjects, runs);

  double headers = 1e30, listing = 1e30;
  bool ok = true;
  for (int r = 0; r < runs; ++r) {
    dropAll();
    const double t0 = Now();
    for (const std::string& p : linux) {
      std::string w = winpath::ToWindows(p);
      ok &= CLI_InfoLoad(&w[0]) == 0;
    }
    headers = std::min(headers, Now() - t0);
  }
  APP_ShellType = 0;
  size_t listed = 0;
  for (int r = 0; r < runs; ++r) {
    double shown = 0;
    // The plain dialog names a file of the folder; the list then shows the
    // folder's projects.
    script::OnFileDialog("", winpath::ToWindows(linux.front()));
    script::OnDialog("FILEOPEN_LIST", [&](HWND h) {
      shown = Now();
      listed = size_t(SendDlgItemMessageA(h, 101, LB_GETCOUNT, 0, 0));
      script::PressButton(h, 21);
    });
    dropAll();
    const double t0 = Now();
    APP_OpenProjectList();
    if (shown > 0)
      listing = std::min(listing, shown - t0);
    else
      ok = false;
  }
  if (ok && listed == size_t(kProjects)) {
    std::printf("  1,000 headers read (cold)         %8.1f ms\n", headers * 1e3);
    std::printf("  FILEOPEN_LIST shown filled (cold) %8.1f ms\n", listing * 1e3);
    const double ratio = listing / headers;
    std::printf("list / headers %.2f  (at most 1.3: %s)\n", ratio, benchutil::Verdict(ratio <= 1.3));
    status = 0;
  } else {
    std::fprintf(stderr, "bench_openlist: a header or the list failed (%zu listed)\n", listed);
  }
  std::fflush(stdout);
  benchutil::RemoveFolder(folder);
  benchutil::RemoveFolder(dir);
  _exit(status);
}
