// Project file throughput: a project of 1,000,000 prims, 5,000,000 points,
// 100,000 objects and 1,000,000 attribute values saved and loaded, against
// a plain fwrite and fread of a file of the same size in the same run.
// Prints MB/s (10^6 bytes) of each; the best of several runs.
//
// bench_projectfile [folder] [runs] [--save-only | --load-only | --processes]
//   folder: default a new one in /dev/shm. --save-only saves the project
//   `runs` times and nothing else, --load-only saves it once and loads it
//   `runs` times, for a profiler.
//   --processes: projects of 10,000, 100,000 and 1,000,000 prims (a tenth as
//   many objects, as many attribute values), each loaded by a fresh process
//   of this program against a fresh process of it reading the same bytes
//   into fresh memory: whole processes, start to exit, in turns, the median
//   of the pair ratios (`runs` pairs, at least 5); beside them, labelled,
//   this program reading the bytes and this program starting and exiting
//   alone. KEEP_PROJECTS=1 leaves the projects in the folder, for a
//   profiler of the "--load PATH" form.
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "core/database/filedata.h"
#include "core/database/projectfile.h"
#include "core/database/tables.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/kernel.h"

namespace {

using benchutil::MakeFolder;
using benchutil::Now;
using benchutil::RemoveFolder;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

constexpr LONG kPrimsPerObject = 10;
constexpr LONG kPointsPerPrim = 5;
constexpr LONG kValuesPerObject = 10;

void Build(CAD_FileData& f, LONG objects = 100000) {
  f.Init();
  for (int i = 0; i < 3; ++i) {
    CAD_LayerRec l{};
    l.Id = i + 1;
    l.Mode = 2;
    l.Scale = 100.0;
    l.DisplayRatio = 1.0;
    std::snprintf(l.Name, sizeof l.Name, "L%d", i);
    std::memcpy(f.m_layers.Add(), &l, sizeof l);
  }
  CAD_ObjectRec sentinel{0, 0, 0, 0, 0, 0, -1};
  cad::Append(f.m_objects, sentinel);
  LONG prim = 0, point = 0;
  for (LONG o = 1; o <= objects; ++o) {
    CAD_ObjectRec obj{o, o, 1, 0, 0, 0, prim};
    cad::Append(f.m_objects, obj);
    for (LONG k = 0; k < kPrimsPerObject; ++k, ++prim) {
      CAD_PrimRec p;
      CAD_InitPrimRec(p);
      p.Id = prim + 1;
      p.Flags = PRIM_OBJECT;
      p.Layer = static_cast<int16_t>(prim % 3);
      p.Owner = o;
      p.Next = k + 1 < kPrimsPerObject ? prim + 1 : -1;
      p.PointStart = point;
      p.PointCount = kPointsPerPrim;
      cad::Append(f.m_prims, p);
      cad::Append(f.m_primExts, CAD_PrimExtRec{});
      for (LONG j = 0; j < kPointsPerPrim; ++j, ++point) {
        CAD_PointRec r{};
        r.Code = POINT_DATA | (j ? POINT_LINE : POINT_MOVE);
        r.X = double(point);
        r.Y = double(point) * 0.5;
        cad::Append(f.m_points, r);
      }
    }
  }
  f.EnsureAttrBlocks(objects);
  for (LONG o = 1; o <= objects; ++o) {
    C_DIMEXT* block = f.AttrBlock(1, o);
    for (LONG n = 1; n <= kValuesPerObject; ++n) {
      CAD_AttrRec v{};
      v.ObjectId = o;
      v.No = static_cast<int16_t>(n);
      std::snprintf(v.Text, sizeof v.Text, "v%ld", long(o * 10 + n));
      cad::Append(*block, v);
    }
  }
  f.m_objectIdCounter = objects;
  f.m_primIdCounter = prim;
  f.SetFileId(-1);  // shown in no window
}

// The "--load PATH" and "--read PATH" forms of a fresh process: the project
// loaded, or the file's bytes read into fresh memory; "--start PATH" does
// nothing but start and exit.
int ChildMain(const char* what, const char* path) {
  if (std::strcmp(what, "--start") == 0) return 0;
  if (std::strcmp(what, "--load") == 0) {
    CAD_FileData g;
    g.Init();
    return g.LoadProjectFile(winpath::ToWindows(path).c_str(), 0) == CAD_FILE_OK && g.CountPrim() > 0 ? 0 : 1;
  }
  struct stat st;
  if (stat(path, &st) != 0) return 1;
  FILE* in = std::fopen(path, "rb");
  std::vector<char> back(size_t(st.st_size));
  const bool ok = in && std::fread(back.data(), 1, back.size(), in) == back.size();
  if (in) std::fclose(in);
  return ok ? 0 : 1;
}

// Seconds of a fresh process of `program` given `args`, start to exit; -1
// when it failed.
double Process(const char* program, std::vector<const char*> args) {
  args.insert(args.begin(), program);
  args.push_back(nullptr);
  const double t0 = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    execv(program, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Now() - t0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The figure: this program loading the project against bench_plainread (a
// program of the C library alone) reading its bytes, so that the load's
// fixed costs, the start of a program of the whole core among them, count.
// Beside it, labelled, this program reading the bytes: the same start on
// both sides.
int Processes(const std::string& folder, int runs) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  std::string plain = self;
  plain = plain.substr(0, plain.rfind('/') + 1) + "bench_plainread";
  runs = std::max(runs, 5);
  for (LONG objects : {LONG(1000), LONG(10000), LONG(100000)}) {
    const std::string path = folder + "/load" + std::to_string(objects) + ".kmd";
    {
      CAD_FileData f;
      Build(f, objects);
      if (f.SaveProjectFile(winpath::ToWindows(path).c_str()) != CAD_FILE_OK)
        return std::fprintf(stderr, "save failed: %s\n", CAD_FileProblem().c_str()), 1;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 1;
    std::vector<double> ratios, sameStart, loads, reads, selfReads, starts;
    for (int run = 0; run < runs; ++run) {
      // In turns, a different side first each time.
      double t[4];
      for (int k = 0; k < 4; ++k) {
        const int side = (k + run) % 4;
        t[side] = side == 0   ? Process(self, {"--load", path.c_str()})
                  : side == 1 ? Process(plain.c_str(), {path.c_str()})
                  : side == 2 ? Process(self, {"--read", path.c_str()})
                              : Process(self, {"--start", path.c_str()});
        if (t[side] < 0) return std::fprintf(stderr, "a fresh process failed\n"), 1;
      }
      loads.push_back(t[0]), reads.push_back(t[1]), selfReads.push_back(t[2]), starts.push_back(t[3]);
      ratios.push_back(t[1] / t[0]), sameStart.push_back(t[2] / t[0]);
    }
    const double ratio = Median(ratios);
    std::printf("%8ld prims, %6.1f MB: load %7.2f ms, fresh read %7.2f ms: ratio %.2f (at least 0.7: %s)\n",
                long(objects * kPrimsPerObject), double(st.st_size) / 1e6, Median(loads) * 1e3, Median(reads) * 1e3,
                ratio, benchutil::Verdict(ratio >= 0.7));
    std::printf("%28sthe read by this program %7.2f ms: ratio %.2f (the same start on both sides)\n", "",
                Median(selfReads) * 1e3, Median(sameStart));
    std::printf("%28sthis program's start and exit alone %.2f ms (the fixed cost inside the load's figure)\n", "",
                Median(starts) * 1e3);
    if (!getenv("KEEP_PROJECTS")) ::unlink(path.c_str());
  }
  std::printf("(medians of %d fresh processes a side and of their pair ratios, in turns)\n", runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[1], "--load") == 0 || std::strcmp(argv[1], "--read") == 0 ||
                    std::strcmp(argv[1], "--start") == 0))
    return ChildMain(argv[1], argv[2]);
  std::string folder;
  int runs = 3;
  bool saveOnly = false, loadOnly = false, processes = false;
  for (int i = 1, plain = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--save-only") == 0)
      saveOnly = true;
    else if (std::strcmp(argv[i], "--processes") == 0)
      processes = true;
    else if (std::strcmp(argv[i], "--load-only") == 0)
      loadOnly = true;
    else if (plain++ == 0)
      folder = argv[i];
    else
      runs = std::max(1, atoi(argv[i]));
  }
  if (!folder.empty() && (folder[0] == '-' || !IsFolder(folder))) {
    // A mistyped option or a missing folder would only show at the first
    // save, as a save that failed.
    std::fprintf(stderr,
                 "%s: not a folder: %s\nusage: bench_projectfile [folder] [runs] [--save-only | --load-only | "
                 "--processes]\n",
                 argv[0], folder.c_str());
    return 2;
  }
  bool ownFolder = folder.empty();
  if (ownFolder) {
    folder = MakeFolder();
    if (folder.empty()) return 1;
  }
  if (processes) {
    std::printf("processors (affinity): %d   threads: 1 a process\n", kernel::ProcessorCount());
    const int rc = Processes(folder, runs);
    if (ownFolder && !RemoveFolder(folder)) return 1;
    return rc;
  }
  std::string projectPath = winpath::ToWindows(folder + "/bench.kmd");
  std::string plainPath = folder + "/plain.bin";

  // The save's release of the old file may use a second processor; the
  // load is one thread.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  CAD_FileData f;
  double t0 = Now();
  Build(f);
  std::printf("project: %ld objects, %ld prims, %ld points, %ld attribute values (built in %.2f s)\n",
              long(f.CountObject()), long(f.CountPrim()), long(f.CountPrimPoint()),
              long(f.CountObject() - 1) * kValuesPerObject, Now() - t0);

  if (saveOnly) {
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
      double t = Now();
      if (f.SaveProjectFile(projectPath.c_str()) != CAD_FILE_OK)
        return std::fprintf(stderr, "save failed: %s\n", CAD_FileProblem().c_str()), 1;
      double took = Now() - t;
      std::printf("save %d: %.3f s\n", run + 1, took);
      best = std::min(best, took);
    }
    std::printf("SaveProjectFile %.3f s (best of %d, over the old file from the second)\n", best, runs);
    if (ownFolder && !RemoveFolder(folder)) return 1;
    return 0;
  }

  if (loadOnly) {
    if (f.SaveProjectFile(projectPath.c_str()) != CAD_FILE_OK)
      return std::fprintf(stderr, "save failed: %s\n", CAD_FileProblem().c_str()), 1;
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
      double t = Now();
      CAD_FileData g;
      g.Init();
      if (g.LoadProjectFile(projectPath.c_str(), 0) != CAD_FILE_OK)
        return std::fprintf(stderr, "load failed: %s\n", CAD_FileProblem().c_str()), 1;
      best = std::min(best, Now() - t);
    }
    std::printf("LoadProjectFile %.3f s (best of %d)\n", best, runs);
    if (ownFolder && !RemoveFolder(folder)) return 1;
    return 0;
  }

  double save = 1e9, saveOver = 1e9, load = 1e9, plainWrite = 1e9, plainRead = 1e9, plainReadWarm = 1e9,
         plainReadLarge = 1e9;
  double bytes = 0;
  std::vector<char> data;
  for (int run = 0; run < runs; ++run) {
    // Over the file of the last run (the file system frees its pages when
    // the new one takes its name), then as a new file, as the plain write
    // below writes one.
    double t = Now();
    if (f.SaveProjectFile(projectPath.c_str()) != CAD_FILE_OK)
      return std::fprintf(stderr, "save failed: %s\n", CAD_FileProblem().c_str()), 1;
    saveOver = std::min(saveOver, Now() - t);
    ::unlink((folder + "/bench.kmd").c_str());
    t = Now();
    if (f.SaveProjectFile(projectPath.c_str()) != CAD_FILE_OK)
      return std::fprintf(stderr, "save failed: %s\n", CAD_FileProblem().c_str()), 1;
    save = std::min(save, Now() - t);
    struct stat st;
    if (stat((folder + "/bench.kmd").c_str(), &st) != 0) return 1;
    bytes = double(st.st_size);

    t = Now();
    {
      CAD_FileData g;
      g.Init();
      if (g.LoadProjectFile(projectPath.c_str(), 0) != CAD_FILE_OK)
        return std::fprintf(stderr, "load failed: %s\n", CAD_FileProblem().c_str()), 1;
      if (g.CountPrim() != f.CountPrim() || g.CountPrimPoint() != f.CountPrimPoint()) return 1;
      load = std::min(load, Now() - t);
    }

    data.assign(size_t(st.st_size), 'x');
    ::unlink(plainPath.c_str());
    t = Now();
    FILE* out = std::fopen(plainPath.c_str(), "wb");
    bool ok = out && std::fwrite(data.data(), 1, data.size(), out) == data.size();
    if (out) ok = std::fclose(out) == 0 && ok;
    plainWrite = std::min(plainWrite, Now() - t);
    // Into fresh memory, as a load fills new tables; and into memory that
    // is already there.
    t = Now();
    FILE* in = std::fopen(plainPath.c_str(), "rb");
    std::vector<char> back(data.size());
    ok = ok && in && std::fread(back.data(), 1, back.size(), in) == back.size();
    if (in) std::fclose(in);
    plainRead = std::min(plainRead, Now() - t);
    t = Now();
    in = std::fopen(plainPath.c_str(), "rb");
    ok = ok && in && std::fread(back.data(), 1, back.size(), in) == back.size();
    if (in) std::fclose(in);
    plainReadWarm = std::min(plainReadWarm, Now() - t);
    // Into fresh memory of large pages, as the load asks for its large
    // tables (shown beside the figure, not compared).
    t = Now();
    {
      void* big = ::mmap(nullptr, data.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      ok = ok && big != MAP_FAILED;
      if (big != MAP_FAILED) {
        ::madvise(big, data.size(), MADV_HUGEPAGE);
        in = std::fopen(plainPath.c_str(), "rb");
        ok = ok && in && std::fread(big, 1, data.size(), in) == data.size();
        if (in) std::fclose(in);
        ::munmap(big, data.size());
      }
    }
    plainReadLarge = std::min(plainReadLarge, Now() - t);
    if (!ok) return std::fprintf(stderr, "plain write or read failed\n"), 1;
  }
  auto mbs = [&](double t) { return bytes / t / 1e6; };
  std::printf("file: %.1f MB\n", bytes / 1e6);
  std::printf("plain fwrite          %8.1f MB/s\n", mbs(plainWrite));
  std::printf("plain fread, fresh    %8.1f MB/s\n", mbs(plainRead));
  std::printf("plain fread, warm     %8.1f MB/s\n", mbs(plainReadWarm));
  std::printf("plain fread, fresh large pages %8.1f MB/s (the load asks for large pages for its large tables)\n",
              mbs(plainReadLarge));
  std::printf("SaveProjectFile       %8.1f MB/s  (%.3f s, ratio %.2f to plain write; a new file)\n", mbs(save), save,
              plainWrite / save);
  std::printf("  over the old file   %8.1f MB/s  (%.3f s, ratio %.2f)\n", mbs(saveOver), saveOver,
              plainWrite / saveOver);
  std::printf("LoadProjectFile       %8.1f MB/s  (%.3f s, ratio %.2f to plain read, fresh; at least 0.7: %s)\n",
              mbs(load), load, plainRead / load, plainRead / load >= 0.7 ? "met" : "NOT met");
  std::printf("  against the plain read into large pages: ratio %.2f\n", plainReadLarge / load);
  std::printf("(best of %d runs each, in %s)\n", runs, folder.c_str());
  if (ownFolder) {
    if (!RemoveFolder(folder)) return 1;
  }
  return 0;
}
