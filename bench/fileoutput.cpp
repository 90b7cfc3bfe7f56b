// The file output (ﾌｧｲﾙ入出力) of a project with its companions and external
// files into an empty folder, in the running application, headless:
//   - a project of about 200 MB (its thumbnail holding most of it) with
//     5,000 external files named by its path file, against a bare loop that
//     copies the same files in 1 MiB blocks, each through a temporary file
//     flushed and renamed in place, the externals together (as the output's
//     saves do); target: at most 1.3 times;
//   - 10,000 externals against 5,000 (the same small files); target: at
//     most 2.2 times.
// The sources' cached pages are let go before every run of either, so both
// read from the disk. Best of the runs. Pin it to one core or two with
// taskset to see both.
//
// bench_fileoutput [runs] [megabytes]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/database/quietproject.h"
#include "core/io/filedialog.h"
#include "core/io/output/fileoutput.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

void WriteFile(const std::string& path, size_t size, unsigned seed) {
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + seed) & 0xFF);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(block.size(), size - done);
    std::fwrite(block.data(), 1, n, f);
    done += n;
  }
  std::fclose(f);
}

struct Project {
  std::string folder, kmd;         // Linux folder, Windows path of the project file
  std::vector<std::string> files;  // every file the output copies (Linux paths)
};

// plan.kmd with its setting file, a thumbnail of `megabytes`, and a path
// file naming `externals` files of 4 KB in a folder of their own.
Project MakeProject(const std::string& base, const char* name, int externals, size_t megabytes) {
  Project p;
  p.folder = base + "/" + name;
  const std::string ext = p.folder + "-ext";
  std::system(("mkdir -p '" + p.folder + "' '" + ext + "'").c_str());
  const int w = QPR_NewProjectQuiet();
  p.kmd = winpath::ToWindows(p.folder + "/plan.kmd");
  QPR_SaveProject(p.kmd.c_str());
  QPR_CloseProjectQuiet(0, w);
  WriteFile(p.folder + "/plan.BMP", megabytes << 20, 7);
  std::string pth;
  for (int i = 0; i < externals; ++i) {
    const std::string e = ext + "/x" + std::to_string(i) + ".txt";
    WriteFile(e, 4096, static_cast<unsigned>(i));
    pth += std::to_string(i + 1) + ":TEXT[" + winpath::ToWindows(e) + "]\r\n";
    p.files.push_back(e);
  }
  FILE* f = std::fopen((p.folder + "/plan.PTH").c_str(), "wb");
  if (f) {
    std::fwrite(pth.data(), 1, pth.size(), f);
    std::fclose(f);
  }
  for (const char* c : {"/plan.kmd", "/plan.SET", "/plan.BMP", "/plan.PTH"}) p.files.push_back(p.folder + c);
  return p;
}

void DropAll(const Project& p) {
  for (const std::string& f : p.files) benchutil::DropPages(f);
}

// The file output through its dialog into a new empty folder.
double Output(const Project& p, const std::string& to) {
  std::system(("rm -rf '" + to + "' && mkdir -p '" + to + "'").c_str());
  DropAll(p);
  FileDialogs.SetFileName(p.kmd.c_str());
  const std::string dest = winpath::ToWindows(to) + "\\plan.kmd";
  std::snprintf(OutputFolderBuffer.Ptr(), OutputFolderBuffer.Size(), "%s", dest.c_str());
  script::OnDialog("FILEMOVE_MSG", 11);
  const double t = Now();
  const int result = FILE_RunOutputDialog(nullptr);
  const double took = Now() - t;
  if (result != 0) std::fprintf(stderr, "bench_fileoutput: the output answered %d\n", result);
  return took;
}

// The same files copied in 1 MiB blocks, each saved beside its target; the
// externals put in place together, as the output does.
double Bare(const Project& p, const std::string& to) {
  std::system(("rm -rf '" + to + "' && mkdir -p '" + to + "'").c_str());
  DropAll(p);
  std::vector<char> block(1 << 20);
  const double t = Now();
  kernel::CommitBatch externals;
  for (const std::string& f : p.files) {
    const std::string target = to + f.substr(f.rfind('/'));
    const int in = open(f.c_str(), O_RDONLY);
    const std::string temp = kernel::TempBeside(target);
    const int out = open(temp.c_str(), O_WRONLY | O_TRUNC);
    ssize_t n;
    while ((n = read(in, block.data(), block.size())) > 0)
      if (write(out, block.data(), static_cast<size_t>(n)) != n) break;
    close(in);
    close(out);
    if (f.find("-ext/") != std::string::npos)
      externals.Add(temp, target);
    else
      kernel::CommitTemp(temp, target);
  }
  externals.Commit();
  return Now() - t;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const size_t megabytes = argc > 2 ? static_cast<size_t>(std::max(1, std::atoi(argv[2]))) : 180;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_fileoutput")) _exit(1);
  script::SetEcho(false);
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  const std::string base = benchutil::MakeDiskFolder("fileoutput");
  if (base.empty()) _exit(1);
  const Project big = MakeProject(base, "big", 5000, megabytes);
  const Project five = MakeProject(base, "five", 5000, 1);
  const Project ten = MakeProject(base, "ten", 10000, 1);
  double out = 1e9, bare = 1e9, outFive = 1e9, outTen = 1e9, bareFive = 1e9, bareTen = 1e9;
  for (int r = 0; r < runs; ++r) {
    out = std::min(out, Output(big, base + "/out"));
    bare = std::min(bare, Bare(big, base + "/bare"));
    outFive = std::min(outFive, Output(five, base + "/out"));
    outTen = std::min(outTen, Output(ten, base + "/out"));
    bareFive = std::min(bareFive, Bare(five, base + "/bare"));
    bareTen = std::min(bareTen, Bare(ten, base + "/bare"));
  }
  std::printf("(best of %d runs; sources read cold)\n", runs);
  hostview::Report("output, project of ~200 MB and 5,000 externals", out, "bare copy", bare, 1.3);
  hostview::Report("output with 10,000 externals", outTen, "5,000 externals", outFive, 2.2);
  // What the file system alone makes of twice the files, for comparison.
  std::printf("  bare copy of 10,000 externals %.3f ms, of 5,000 %.3f ms: %.2f\n", bareTen * 1e3, bareFive * 1e3,
              bareTen / bareFive);
  std::fflush(stdout);
  std::system(("rm -rf '" + base + "'").c_str());
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
