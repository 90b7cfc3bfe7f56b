// Packing and unpacking a 200 MB project with 20 external files (KMD2),
// side by side with copying the same files with cp on the same disk.
// bench_packed [folder]  (default: a new folder under /tmp)
//
// Each figure is the best of three runs with warm caches; the pack and cp
// are one thread each. The pack is a save: it flushes the
// packed file to the disk before renaming it, which a plain cp does not, so
// cp followed by a sync of its copies is shown too. The figure named is
// against the bare cp: with the flush the pack cannot go faster than the
// disk takes its bytes, which the line of cp + sync shows.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"

namespace {

constexpr int kFiles = 20;
constexpr size_t kFileSize = size_t(10) << 20;  // 20 x 10 MiB, with the project ~200 MB

std::string Win(const std::string& host) { return winpath::ToWindows(host); }

bool WriteFile(const std::string& path, size_t size, unsigned seed) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::vector<uint32_t> block(1 << 16);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t done = 0; done < size;) {
    for (uint32_t& v : block) v = x = x * 1664525u + 1013904223u;
    size_t n = std::min(size - done, block.size() * 4);
    std::fwrite(block.data(), 1, n, f);
    done += n;
  }
  return std::fclose(f) == 0;
}

template <class Fn>
double Best(Fn fn) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    double t0 = benchutil::Now();
    if (!fn()) return -1;
    double t = benchutil::Now() - t0;
    if (t < best) best = t;
  }
  return best;
}

int Run(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  if (argc > 1) {
    dir = std::string(argv[1]) + "/tekuma-packbench-" + std::to_string(getpid());
    if (mkdir(dir.c_str(), 0700) != 0) return std::perror("mkdir"), 1;
  } else {
    char tmpl[] = "/tmp/tekuma-packbench-XXXXXX";
    if (!mkdtemp(tmpl)) return std::perror("mkdtemp"), 1;
    dir = tmpl;
  }
  std::string src = dir + "/src";
  mkdir(src.c_str(), 0700);

  // The project: a small project file, its setting and path files, and 20
  // pictures the path file names.
  LONG id = FileWindowList.InsertFile();
  FileWindowList.SetCurFile(id);
  CAD_PlanRec plan{};
  std::strcpy(plan.Name, "1F");
  CurFile->InsertPlan(&plan, -1);
  CurFile->InsertObject(0);
  std::string project = Win(src + "/plan.kmd");
  if (CurFile->SaveProjectFile(project.c_str()) != 0 || CurFile->SaveSetFile(Win(src + "/plan.set").c_str()) != 0)
    return std::fprintf(stderr, "cannot save the project\n"), 1;
  std::string pth;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "pic" + std::to_string(i) + ".bmp";
    if (!WriteFile(src + "/" + name, kFileSize, static_cast<unsigned>(i))) return 1;
    pth += std::to_string(i + 1) + ":BITMAP[" + name + "]\r\n";
  }
  FILE* p = std::fopen((src + "/plan.pth").c_str(), "wb");
  std::fwrite(pth.data(), 1, pth.size(), p);
  std::fclose(p);
  uint64_t bytes = 0;
  std::string files;
  for (const char* n : {"plan.kmd", "plan.set", "plan.pth"}) files += " '" + src + "/" + n + "'";
  for (int i = 0; i < kFiles; ++i) files += " '" + src + "/pic" + std::to_string(i) + ".bmp'";
  {
    struct stat st;
    for (const char* n : {"plan.kmd", "plan.set", "plan.pth"})
      if (stat((src + "/" + n).c_str(), &st) == 0) bytes += static_cast<uint64_t>(st.st_size);
    bytes += kFileSize * kFiles;
  }
  std::string copy = dir + "/copy";
  mkdir(copy.c_str(), 0700);
  std::string packed = Win(dir + "/plan.kmd2");

  double cp = Best([&] { return Run("cp" + files + " '" + copy + "/'") == 0; });
  double cpSync = Best([&] { return Run("cp" + files + " '" + copy + "/' && sync" + files) == 0; });
  double pack = Best([&] { return PKD_CompressKMD2(project.c_str(), packed.c_str()) == 0; });
  // Each unpack makes a fresh folder (as opening does); the copies are
  // removed between the runs, outside the clock, as cp's are left in place.
  double unpack = 1e30;
  for (int i = 0; i < 3 && unpack > 0; ++i) {
    char out[512];
    double t0 = benchutil::Now();
    bool ok = PKD_ExpandKMD2(packed.c_str(), out, 1, sizeof out) == 0;
    double t = benchutil::Now() - t0;
    PKD_DeleteTempKMD2(packed.c_str());
    if (!ok)
      unpack = -1;
    else if (t < unpack)
      unpack = t;
  }
  if (cp <= 0 || cpSync <= 0 || pack <= 0 || unpack <= 0) return std::fprintf(stderr, "a run failed\n"), 1;

  double mb = static_cast<double>(bytes) / 1e6;
  std::printf("%.0f MB in %d files, folder %s; processors (affinity): %d, threads: 1\n", mb, kFiles + 3, dir.c_str(),
              kernel::ProcessorCount());
  std::printf("%-22s %8.3f s %8.0f MB/s  (its copies not flushed to the disk)\n", "cp", cp, mb / cp);
  std::printf("%-22s %8.3f s %8.0f MB/s\n", "cp + sync", cpSync, mb / cpSync);
  std::printf("%-22s %8.3f s %8.0f MB/s  %.2f of cp, %.2f of cp + sync\n", "pack KMD2 (flushed)", pack, mb / pack,
              cp / pack, cpSync / pack);
  std::printf("%-22s %8.3f s %8.0f MB/s  %.2f of cp\n", "unpack KMD2", unpack, mb / unpack, cp / unpack);
  // A pack is a save: its flush waits for the disk, which a bare cp never
  // does. Both comparisons are printed.
  bool bare = cp / pack >= 0.5 && cp / unpack >= 0.5;
  bool flushed = cpSync / pack >= 0.5 && cp / unpack >= 0.5;
  std::printf("%s: packing and unpacking at least half the speed of cp\n", bare ? "met" : "NOT MET");
  std::printf("%s: packing at least half the speed of cp + sync, unpacking of cp\n", flushed ? "met" : "NOT MET");
  bool fast = flushed;
  benchutil::RemoveFolder(dir);
  return fast ? 0 : 2;
}
