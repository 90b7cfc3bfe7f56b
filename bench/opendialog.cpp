// The project open dialog on a folder of 2,000 projects, each with its
// 200 x 120 thumbnail: from the dialog's call to the moment it is shown with
// the folder listed (its project names collected, its panel laid out), against
// reading the 2,000 projects' headers with the information reader
// (CLI_InfoLoad), in the same run. The listing may take at most as long as
// the headers.
//
// bench_opendialog [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/floorplan.h"
#include "core/api/info.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/io/filedialog.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"

namespace {

using benchutil::Now;

constexpr int kProjects = 2000;

// A 24-bit BMP of w x h pixels in one grey.
void WriteBmp(const std::string& path, int w, int h) {
  const int row = (w * 3 + 3) & ~3, size = 54 + row * h;
  std::vector<unsigned char> b(size_t(size), 0x80);
  auto put = [&](int at, int v, int n) {
    for (int i = 0; i < n; ++i) b[size_t(at + i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, size, 4), put(6, 0, 4), put(10, 54, 4), put(14, 40, 4), put(18, w, 4), put(22, h, 4);
  put(26, 1, 2), put(28, 24, 2), put(30, 0, 4), put(34, row * h, 4), put(38, 2835, 4), put(42, 2835, 4);
  put(46, 0, 4), put(50, 0, 4);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string dir = benchutil::MakeQuietConfig();
  if (dir.empty()) return 1;
  const std::string folder = dir + "/projects";
  std::system(("mkdir -p '" + folder + "'").c_str());
  int status = 1;
  if (!GetDllMainWnd() || !APP_GetMainFrame()) {
    std::fprintf(stderr, "bench_opendialog: the application did not start\n");
    _exit(1);
  }
  // One small project, copied 2,000 times, each copy with its thumbnail.
  floorplan::Plan plan;
  if (!floorplan::Build(plan, floorplan::Size{400, 300, 2, 2, 1}) ||
      plan.f->SaveProjectFile(winpath::ToWindows(folder + "/p0000.kmd").c_str()) != CAD_FILE_OK) {
    std::fprintf(stderr, "bench_opendialog: the project could not be saved\n");
    _exit(1);
  }
  WriteBmp(folder + "/p0000.BMP", 200, 120);
  std::vector<std::string> paths{winpath::ToWindows(folder + "/p0000.kmd")};
  for (int i = 1; i < kProjects; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/p%04d", i);
    std::system(("cp '" + folder + "/p0000.kmd' '" + folder + name + ".kmd' && cp '" + folder + "/p0000.BMP' '" +
                 folder + name + ".BMP'")
                    .c_str());
    paths.push_back(winpath::ToWindows(folder + name + ".kmd"));
  }
  std::printf("processors (affinity): %d   %d projects with thumbnails   best of %d runs\n",
              kernel::ProcessorCount(), kProjects, runs);

  double headers = 1e30, listing = 1e30;
  bool ok = true;
  for (int r = 0; r < runs; ++r) {
    const double t0 = Now();
    for (std::string p : paths) ok &= CLI_InfoLoad(&p[0]) == 0;
    headers = std::min(headers, Now() - t0);
  }
  APP_ShellType = 1;
  size_t listed = 0;
  for (int r = 0; r < runs; ++r) {
    double shown = 0;
    script::OnFileDialog("", [&](script::FileRequest&) {
      shown = Now();
      listed = ProjectNameList.size();
      return false;
    });
    FileDialogs.SetInitialFolder(winpath::ToWindows(folder).c_str());
    FileDialogs.SetOpenFilter();
    const double t0 = Now();
    FileDialogs.OpenProjectDialog(nullptr);
    if (shown > 0) listing = std::min(listing, shown - t0);
    else ok = false;
  }
  if (ok && listed == size_t(kProjects)) {
    std::printf("  2,000 headers read            %8.1f ms\n", headers * 1e3);
    std::printf("  the open dialog listed        %8.1f ms\n", listing * 1e3);
    const double ratio = listing / headers;
    std::printf("listing / headers %.2f  (target at most 1.0: %s)\n", ratio, ratio <= 1.0 ? "met" : "NOT met");
    status = 0;
  } else {
    std::fprintf(stderr, "bench_opendialog: a header or the listing failed (%zu listed)\n", listed);
  }
  std::fflush(stdout);
  benchutil::RemoveFolder(dir);
  _exit(status);
}
