// Packing and unpacking a 200 MB project with 20 external files (KMD2),
// side by side with copying the same files with cp on the same disk.
// bench_packed [folder]  (default: a new folder under /tmp)
//
// Five rounds in turns (cp, pack, unpack); each figure is the median, each
// ratio the median of the rounds' ratios. Caches are warm (the files were
// just written), and no run inherits another's dirty pages: every file a run
// writes is flushed or removed outside the clock before the next, and each
// run writes new files. The pack and cp are one thread each.
//
// The pack is a save: its file is flushed to the disk before the rename and
// the folder after, so it cannot finish before the disk has taken its
// bytes. cp's copies are left in the page cache; "cp + sync" flushes them
// (an fsync of each copy), and the flush alone gives the disk's write rate
// for 23 files flushed one by one. The pack copies while the disk writes
// (each slice started toward it once copied), so the figure against the
// bare cp is bound by the disk: it is met only where the disk writes at
// least half as fast as cp copies in memory. One file written back in
// large pieces can take less than that flush alone. Both comparisons are
// printed, and the pack against the flush alone.
// Replacing an old pack is timed apart, against cp over its last copies:
// the rename frees the old file's blocks as cp's truncation frees the old
// copies', which a disk mounted with "discard" trims there and then.
#include <fcntl.h>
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

int Run(const std::string& cmd) { return std::system(cmd.c_str()); }

// Flushes the files to the disk; false when one cannot be.
bool Flush(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) return false;
    ::close(fd);
  }
  return true;
}

// The file system of a folder and its mount options, as findmnt tells.
std::string MountOf(const std::string& dir) {
  std::string out;
  if (FILE* p = popen(("findmnt -no FSTYPE,OPTIONS -T '" + dir + "' 2>/dev/null").c_str(), "r")) {
    char line[512];
    if (std::fgets(line, sizeof line, p)) out = line;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out.empty() ? "unknown" : out;
}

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
  std::vector<std::string> sources, copies;
  for (const char* n : {"plan.kmd", "plan.set", "plan.pth"}) sources.push_back(src + "/" + n);
  for (int i = 0; i < kFiles; ++i) sources.push_back(src + "/pic" + std::to_string(i) + ".bmp");
  std::string copy = dir + "/copy";
  for (const std::string& from : sources) copies.push_back(copy + from.substr(src.size()));
  std::string packed = Win(dir + "/plan.kmd2");
  std::string packedHost = dir + "/plan.kmd2";
  if (!Flush(sources)) return std::fprintf(stderr, "cannot flush the project\n"), 1;

  constexpr int kRounds = 5;
  std::vector<double> cp, cpOver, rOver, flush, cpSync, pack, over, unpack, rPack, rPackSync, rUnpack, rFloor;
  for (int round = 0; round < kRounds; ++round) {
    // cp into an empty folder, then its copies flushed.
    benchutil::RemoveFolder(copy);
    mkdir(copy.c_str(), 0700);
    double t0 = benchutil::Now();
    if (Run("cp" + files + " '" + copy + "/'") != 0) return std::fprintf(stderr, "cp failed\n"), 1;
    double t1 = benchutil::Now();
    if (!Flush(copies)) return std::fprintf(stderr, "cannot flush the copies\n"), 1;
    double t2 = benchutil::Now();
    // cp again over its flushed copies, then those flushed outside the clock.
    double t2a = benchutil::Now();
    if (Run("cp" + files + " '" + copy + "/'") != 0) return std::fprintf(stderr, "cp failed\n"), 1;
    double t2b = benchutil::Now();
    if (!Flush(copies)) return std::fprintf(stderr, "cannot flush the copies\n"), 1;
    // A new pack, then one over it.
    ::unlink(packedHost.c_str());
    double t3 = benchutil::Now();
    if (PKD_CompressKMD2(project.c_str(), packed.c_str()) != 0)
      return std::fprintf(stderr, "pack: %s\n", PKD_Problem().c_str()), 1;
    double t4 = benchutil::Now();
    if (PKD_CompressKMD2(project.c_str(), packed.c_str()) != 0)
      return std::fprintf(stderr, "pack: %s\n", PKD_Problem().c_str()), 1;
    double t5 = benchutil::Now();
    // Each unpack makes a fresh folder (as opening does); the copy is
    // removed after, outside the clock.
    char out[512];
    bool ok = PKD_ExpandKMD2(packed.c_str(), out, 1, sizeof out) == 0;
    double t6 = benchutil::Now();
    PKD_DeleteTempKMD2(packed.c_str());
    if (!ok) return std::fprintf(stderr, "unpack: %s\n", PKD_Problem().c_str()), 1;
    cp.push_back(t1 - t0);
    flush.push_back(t2 - t1);
    cpOver.push_back(t2b - t2a);
    rOver.push_back((t2b - t2a) / (t5 - t4));
    cpSync.push_back(t2 - t0);
    pack.push_back(t4 - t3);
    over.push_back(t5 - t4);
    unpack.push_back(t6 - t5);
    rPack.push_back((t1 - t0) / (t4 - t3));
    rPackSync.push_back((t2 - t0) / (t4 - t3));
    rUnpack.push_back((t1 - t0) / (t6 - t5));
    rFloor.push_back((t2 - t1) / (t4 - t3));
  }
  using benchutil::Median;
  const double mb = static_cast<double>(bytes) / 1e6;
  const double mCp = Median(cp), mFlush = Median(flush), mSync = Median(cpSync), mPack = Median(pack);
  const double mOver = Median(over), mUnpack = Median(unpack);
  const double packOfCp = Median(rPack), packOfSync = Median(rPackSync), unpackOfCp = Median(rUnpack);
  std::printf("%.0f MB in %d files, folder %s (%s); processors (affinity): %d, threads: 1\n", mb, kFiles + 3,
              dir.c_str(), MountOf(dir).c_str(), kernel::ProcessorCount());
  std::printf("medians of %d rounds in turns, caches warm\n", kRounds);
  std::printf("%-24s %7.3f s %6.0f MB/s  (its copies left in the page cache)\n", "cp", mCp, mb / mCp);
  std::printf("%-24s %7.3f s %6.0f MB/s  (the flush alone %.3f s: the disk takes %.0f MB/s)\n", "cp + sync", mSync,
              mb / mSync, mFlush, mb / mFlush);
  std::printf("%-24s %7.3f s %6.0f MB/s  %.2f of cp, %.2f of cp + sync, %.2f of the disk's flush alone\n",
              "pack KMD2 (flushed)", mPack, mb / mPack, packOfCp, packOfSync, Median(rFloor));
  std::printf("%-24s %7.3f s %6.0f MB/s  (its copies over the last ones)\n", "cp over", Median(cpOver),
              mb / Median(cpOver));
  std::printf("%-24s %7.3f s %6.0f MB/s  %.2f of cp over (the old pack's blocks freed by the rename)\n",
              "pack over the last pack", mOver, mb / mOver, Median(rOver));
  std::printf("%-24s %7.3f s %6.0f MB/s  %.2f of cp\n", "unpack KMD2", mUnpack, mb / mUnpack, unpackOfCp);
  const bool packMet = packOfCp >= 0.5, unpackMet = unpackOfCp >= 0.5;
  std::printf("%s: packing at least half the speed of cp (%.2f)\n", benchutil::Verdict(packMet), packOfCp);
  if (!packMet)
    std::printf(
        "  bound by the disk: a flushed pack waits for the disk to take %.0f MB at %.0f MB/s (%.3f s);\n"
        "  against cp that is at best %.2f, where cp leaves its copies unwritten\n",
        mb, mb / mFlush, mFlush, mCp / mFlush);
  std::printf("%s: packing at least half the speed of cp + sync (%.2f)\n", benchutil::Verdict(packOfSync >= 0.5),
              packOfSync);
  std::printf("%s: unpacking at least half the speed of cp (%.2f)\n", benchutil::Verdict(unpackMet), unpackOfCp);
  benchutil::RemoveFolder(dir);
  return packMet && unpackMet ? 0 : 2;
}
