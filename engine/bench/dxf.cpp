// Speed of the DXF reader and writer on a drawing of 240,000 entities
// (lines, polylines, arcs, circles and texts on 50 layers, about 40 MB of
// ASCII DXF), made once by make_big_dxf.py with ezdxf and kept in the build
// tree, as R2000 (lightweight polylines) and as R12 (POLYLINE and VERTEX
// entities), each in ASCII and binary. Each figure is printed with its ratio
// against its comparison, measured in the same run:
//   - reading: against ezdxf.readfile of the same file (at least 10 times
//     as fast), each side a whole fresh process started by the shell, three
//     turns, the median of the pair ratios (the warm read in this process
//     printed beside); and against a plain read of the same bytes into a
//     newly allocated buffer of the file's size (at least a quarter of its
//     speed);
//   - the first read in a fresh process (this program run again) against a
//     plain read of the same bytes in a fresh process (at least a quarter
//     of its speed);
//   - peak memory of a read: the maximum resident size of a fresh process
//     that reads the file less that of a fresh process that does not, at
//     most twice the file;
//   - writing ASCII and binary: against fwrite of the same bytes to a file
//     in the same folder, so on the same file system (at least half its
//     speed); both are flushed to disk (fsync), as every save of the engine
//     is. Written once into the build folder and once into tmpfs
//     (/dev/shm), where the flush costs nothing and the writer's own work
//     is the whole difference. There both sides spend about the same in
//     the system (the pages a write(2) allocates and clears, the replaced
//     file's pages freed at the rename; each side's user and system time is
//     printed: the engine's system time is a little below fwrite's, its
//     pieces of 1 MB being copied from the cache), and the way the bytes are written
//     does not lessen it: write(2) of 64 KB to 4 MB pieces costs the same,
//     one 40 MB write a little more, fallocate first about 1.4 times as
//     much, and ftruncate with mmap of the file (its pages faulted in by
//     MADV_POPULATE_WRITE) about 1.7 times.
//     Of the writer's own work, these were measured one at a time against
//     the writer as it was then (pinned to one processor, in turns) and
//     changed nothing beyond the runs' spread of some 3 %: the fixed form's line made as words of
//     digits (the whole digits counted from the bit length, no loop) and
//     stored in the window and in the memo alike, instead of copied there
//     from the window just stored; a point's two or three groups written
//     with one check of the room and the place kept local between them;
//     the zero and the memo's lines taken inline at every real; the memo's
//     places asked for ahead of a point; 1,024 or 2,048 memo places in
//     place of 4,096 (16,384 made a save some 3 % longer). Making every fixed-form line instead of copying the
//     memo's made a save some 9 ms longer (about 9 ns a real): a memo hit
//     is much cheaper than the shortest exact making of the line, and the
//     misses (coordinates met once) are a line made either way. A window
//     of 256 KB, which leaves room in the processor's second-level cache,
//     saved nothing either; nor did storing a missed real's line in the memo
//     as it is made (in words to window and memo alike, or made in
//     registers and stored in the two pieces that a memo hit reads, so that
//     no line is read back from bytes just stored in smaller pieces): both
//     made a save 4 to 8 % longer.
//     Together, though, the code lines made at compile time (so that a
//     group of a known code stores its line as constants), a point's groups
//     under one check, the zero and the memo's lines taken where the group
//     is written, the common fixed form made inline without a loop, and the
//     handle, layer and entity type groups written without calls, took
//     about a fifth off the instructions of an ASCII save (292 to 232
//     million), a tenth or more of its user time (a median 16.9 to 14.8 ms
//     over 18 runs in turns, one processor) and 2 to 3 ms of the save; the
//     ratio of the bests moved less than that, fwrite's best of nine runs
//     shifting between 16 and 22 ms from run to run; the write figure is
//     therefore the median of the nine turns' ratios, the best of each
//     printed beside it.
//     With two processors or more the engine's save writes behind with a
//     helper thread, and the file it replaces is let go by another; the
//     line after each write figure says which.
// The engine reads a large file with a helper thread reading ahead; the
// read by one thread alone (KADRIX40_THREADS=1) is printed beside it.
// Against the plain read times are the best of nine runs in this process, so that other work on a shared machine counts
// as little as it can; the runs of the figures compared are interleaved
// (plain, engine, plain, engine, ...), so that a burst of other work falls
// on both sides alike.
//
// bench_dxf [entities] [--no-ezdxf] [--write-only]   (default 240000;
// another count makes other files; --no-ezdxf leaves out the slow outside
// reader while tuning, --write-only every figure but the writes')
#include <fcntl.h>
#include <sched.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "engine/api/kadrix40.h"
#include "engine/bench/clock.h"

namespace {

const std::string kDir = TEKUMA_BENCH_DIR;
const std::string kScript = TEKUMA_BENCH_SCRIPT;

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}
long long Size(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? st.st_size : 0;
}

constexpr int kRuns = 9;

// The processor time of this process so far (all its threads), in user
// space and in the system, in seconds.
struct CpuTime {
  double user = 0, system = 0;
};
CpuTime Cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return {u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6, u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6};
}

// The best of n runs of each function, taken in turn (f0, f1, ..., f0, f1,
// ...); a run that fails makes that best -1. With cpu, each function's
// processor time over its n runs is added there; with turns, each turn's
// times.
template <size_t N, class F>
std::array<double, N> BestInterleaved(int n, const std::array<F, N>& fs, std::array<CpuTime, N>* cpu = nullptr,
                                      std::vector<std::array<double, N>>* turns = nullptr) {
  std::array<double, N> best;
  best.fill(1e30);
  for (int i = 0; i < n; ++i) {
    std::array<double, N> turn{};
    for (size_t k = 0; k < N; ++k) {
      if (best[k] < 0) continue;
      const CpuTime c0 = Cpu();
      double t0 = Now();
      if (!fs[k]()) {
        best[k] = -1;
      } else {
        turn[k] = Now() - t0;
        best[k] = std::min(best[k], turn[k]);
      }
      if (cpu) {
        const CpuTime c1 = Cpu();
        (*cpu)[k].user += c1.user - c0.user;
        (*cpu)[k].system += c1.system - c0.system;
      }
    }
    if (turns) turns->push_back(turn);
  }
  return best;
}

// A plain read of the file's bytes, as a reader that holds a whole file
// does it: the file opened, its size asked, a buffer of that size newly
// allocated, the bytes read into it whole, the buffer given back.
bool PlainRead(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    close(fd);
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size), got = 0;
  char* buf = new char[size];
  ssize_t n;
  while (got < size && (n = read(fd, buf + got, size - got)) > 0) got += static_cast<size_t>(n);
  close(fd);
  delete[] buf;
  return got == size;
}

bool EngineRead(const std::string& path) {
  int32_t d = CDBStartFileReading(path.c_str());
  if (d < 0) {
    std::printf("  read of %s failed: %d\n", path.c_str(), CDBGetLastError());
    return false;
  }
  CDBEndOperation(d);
  return true;
}

// The engine's first read of the file (this program's --first form)
// against ezdxf.readfile, each a whole fresh process started by the shell,
// in turns; the median of the pair ratios.
benchutil::Turns EzdxfTurns(const std::string& path) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = 0;
  return benchutil::InTurns("'" + std::string(self) + "' --first '" + path + "'",
                            "/usr/bin/python3 -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' '" + path + "'", 3);
}

// fwrite of a file's bytes to a new file beside path, flushed to disk and
// renamed over path: the same steps as the engine's save (a new file in the
// same folder, so on the same file system, synced and renamed).
bool Fwrite(const std::vector<char>& bytes, const std::string& path) {
  const std::string temp = path + ".new";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

std::vector<char> Bytes(const std::string& path) {
  std::vector<char> b(static_cast<size_t>(Size(path)));
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  size_t n = std::fread(b.data(), 1, b.size(), f);
  std::fclose(f);
  b.resize(n);
  return b;
}

// A field of /proc/self/status in bytes (VmHWM: the maximum resident size),
// or of another file of the same form (smaps_rollup: AnonHugePages).
long long Status(const char* field, const char* file = "/proc/self/status") {
  FILE* f = std::fopen(file, "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atoll(line + n + 1);
  std::fclose(f);
  return kb * 1024;
}

// This program run again with the given arguments, in a fresh process: what
// it printed (its seconds, then its maximum resident size in bytes), or
// empty when it failed. The child reports its own maximum resident size:
// the one the system keeps for a child counts the parent's pages it had
// before its exec.
struct Child {
  std::string out;
  double seconds = -1;
  long long maxResident = -1;
  long long huge = 0;  // of it in huge pages
};

Child RunSelf(const std::vector<std::string>& args) {
  Child c;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return c;
  self[n] = 0;
  int fds[2];
  if (pipe(fds) != 0) return c;
  std::vector<char*> argv{self};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return c;
  }
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execv(self, argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[256];
  ssize_t got;
  while ((got = read(fds[0], buf, sizeof buf)) > 0) c.out.append(buf, size_t(got));
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      std::sscanf(c.out.c_str(), "%lf %lld %lld", &c.seconds, &c.maxResident, &c.huge) != 3)
    c.maxResident = -1;
  return c;
}

// The child's side: one read of the file (by the engine or plainly), timed,
// or nothing at all (the idle process); its seconds and its maximum
// resident size printed.
int ChildMain(const std::string& what, const std::string& path) {
  const double t0 = Now();
  const bool ok = what == "--idle" || (what == "--plain" ? PlainRead(path) : CDBStartFileReading(path.c_str()) >= 0);
  const double t = Now() - t0;
  if (!ok) return 1;
  // The pool's largest pieces are huge pages, resident whole from their
  // first byte: what of the peak they hold says how much of it is the
  // rounding of the last piece.
  std::printf("%.6f %lld %lld\n", t, Status("VmHWM"), Status("AnonHugePages", "/proc/self/smaps_rollup"));
  return 0;
}

// The best of kRuns first reads in fresh processes, plain and engine in
// turns; and the peak memory of a read, the read's maximum resident size
// less the idle process's (the least of each over the runs).
struct Fresh {
  double plain = 1e30, engine = 1e30;
  long long readResident = -1, idleResident = -1, readHuge = 0;
};
Fresh FreshReads(const std::string& path) {
  Fresh f;
  auto least = [](long long& v, long long x) {
    if (x >= 0 && (v < 0 || x < v)) v = x;
  };
  for (int i = 0; i < kRuns; ++i) {
    Child p = RunSelf({"--plain", path});
    Child e = RunSelf({"--first", path});
    Child idle = RunSelf({"--idle", path});
    if (p.maxResident < 0 || e.maxResident < 0 || idle.maxResident < 0) return Fresh{-1, -1, -1, -1, 0};
    f.plain = std::min(f.plain, p.seconds);
    f.engine = std::min(f.engine, e.seconds);
    if (f.readResident < 0 || e.maxResident < f.readResident) f.readHuge = e.huge;
    least(f.readResident, e.maxResident);
    least(f.idleResident, idle.maxResident);
  }
  return f;
}

int failures = 0;
void Report(const char* what, double ratio, double target, bool atLeast) {
  bool ok = atLeast ? ratio >= target : ratio <= target;
  if (!ok) ++failures;
  std::printf("  %-44s %8.3f  (target %s %.2f) %s\n", what, ratio, atLeast ? ">=" : "<=", target, ok ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 &&
      (std::string(argv[1]) == "--plain" || std::string(argv[1]) == "--first" || std::string(argv[1]) == "--idle"))
    return ChildMain(argv[1], argv[2]);
  // The engine's reads reuse the memory of the drawing closed before (its
  // kept pool pieces), so the plain read's buffer gets the same: the C
  // allocator keeps what it is given back instead of mapping a buffer of
  // more than 32 MB afresh for every read, where the page faults of fresh
  // memory (on a virtual machine many times those of the read) would be
  // timed for the plain read alone.
  mallopt(M_MMAP_THRESHOLD, 512 << 20);
  mallopt(M_TRIM_THRESHOLD, 1024 << 20);
  long count = 240000;
  bool ezdxf = true, writeOnly = false;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    if (std::string(argv[i]) == "--no-ezdxf")
      ezdxf = false;
    else if (std::string(argv[i]) == "--write-only")
      writeOnly = true;
    else if ((count = std::strtol(argv[i], &end, 10)) <= 0 || *end)
      // Anything else (--help too) would otherwise make and time drawings of no entities.
      return std::fprintf(stderr, "usage: bench_dxf [ENTITIES (240000)] [--no-ezdxf] [--write-only]\n"), 2;
  }
  struct Form {
    const char* name;
    std::string path;
  };
  std::vector<Form> forms;
  for (const char* version : {"R2000", "R12"}) {
    const std::string stem =
        kDir + "/bench_dxf_" + std::to_string(count) + (std::string(version) == "R12" ? "_r12" : "");
    const std::string ascii = stem + ".dxf", binary = stem + "_bin.dxf";
    if (!Exists(ascii) || !Exists(binary)) {
      std::printf("making the %s drawing with ezdxf (once)...\n", version);
      std::string cmd = "/usr/bin/python3 '" + kScript + "' '" + ascii + "' '" + binary + "' " + std::to_string(count) +
                        " " + version;
      if (system(cmd.c_str()) != 0 || !Exists(ascii)) {
        std::printf("making the drawing failed\n");
        return 1;
      }
    }
    forms.push_back(Form{version, ascii});
    forms.push_back(Form{version, binary});
  }
  const std::string ascii = forms[0].path;
  // The processors the engine's reads may use, as the engine counts them
  // (its affinity, up to 4); KADRIX40_THREADS=1 reads with one thread and no
  // helper reading ahead.
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int processors = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  const char* asked = std::getenv("KADRIX40_THREADS");
  int threads = processors < 1 ? 1 : processors > 4 ? 4 : processors;
  if (asked && std::atoi(asked) >= 1) threads = std::min(std::atoi(asked), 16);
  std::printf("processors (affinity): %d   read threads: %d (the one-thread figures: 1)\n", processors, threads);
  std::printf("DXF of %ld entities\n", count);
  for (size_t form = 0; form < (writeOnly ? 0 : forms.size()); ++form) {
    const Form& f = forms[form];
    double mb = Size(f.path) / 1e6;
    std::printf("%s %s, %.1f MB:\n", f.name, form % 2 ? "binary" : "ASCII", mb);
    PlainRead(f.path);  // into the page cache
    using Run = std::function<bool()>;
    std::array<double, 3> t = BestInterleaved<3, Run>(
        kRuns, {Run([&] { return PlainRead(f.path); }), Run([&] { return EngineRead(f.path); }), Run([&] {
                  setenv("KADRIX40_THREADS", "1", 1);
                  bool ok = EngineRead(f.path);
                  unsetenv("KADRIX40_THREADS");
                  return ok;
                })});
    double plain = t[0], engine = t[1], oneThread = t[2];
    const benchutil::Turns ez = ezdxf ? EzdxfTurns(f.path) : benchutil::Turns{1, 1, 1};
    if (engine < 0 || oneThread < 0 || plain < 0 || ez.ratio <= 0) {
      std::printf("  a read failed\n");
      return 1;
    }
    std::printf("  engine read %.3f s (%.0f MB/s), plain read %.3f s (%.0f MB/s)", engine, mb / engine, plain,
                mb / plain);
    std::printf("\n");
    if (ezdxf) {
      std::printf(
          "  whole fresh processes in turns (median of 3): engine %.3f s, ezdxf.readfile %.2f s (warm engine read in "
          "this process, best of %d: %.1f times ezdxf's)\n",
          ez.ours, ez.theirs, kRuns, ez.theirs / engine);
      Report("read speed / ezdxf.readfile, fresh processes", ez.ratio, 10.0, true);
    }
    Report("read speed / plain read", plain / engine, 0.25, true);
    std::printf("  one thread: engine read %.3f s, read speed / plain read %.2f\n", oneThread, plain / oneThread);
    const Fresh fresh = FreshReads(f.path);
    if (fresh.engine < 0) {
      std::printf("  a read in a fresh process failed\n");
      return 1;
    }
    std::printf("  first read in a fresh process: engine %.3f s, plain read %.3f s\n", fresh.engine, fresh.plain);
    Report("first read speed / plain read, fresh", fresh.plain / fresh.engine, 0.25, true);
    const long long peak = fresh.readResident - fresh.idleResident;
    std::printf(
        "  maximum resident size: reading %.1f MB, idle %.1f MB, peak memory of the read %.1f MB (%.1f MB in huge "
        "pages)\n",
        fresh.readResident / 1e6, fresh.idleResident / 1e6, peak / 1e6, fresh.readHuge / 1e6);
    Report("peak memory / file size", double(peak) / Size(f.path), 2.0, false);
  }

  int32_t d = CDBStartFileReading(ascii.c_str());
  if (d < 0) return 1;
  // The writes go into the build folder (a disk) and into a memory file
  // system (tmpfs), where the disk's own time is out of both sides and the
  // figure is the writer's alone.
  std::vector<std::string> writeDirs{kDir};
  struct statfs shm;
  if (statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC && access("/dev/shm", W_OK) == 0)
    writeDirs.push_back("/dev/shm");
  else
    std::printf("no tmpfs at /dev/shm: the writes go to the build folder only\n");
  for (const std::string& dir : writeDirs) {
    for (int binaryOut = 0; binaryOut < 2; ++binaryOut) {
      std::string out = dir + "/bench_dxf_out" + std::to_string(getpid()) + (binaryOut ? "_bin" : "") + ".dxf";
      // A first save gives the bytes that fwrite writes.
      if (CDBSaveAsDxf15(d, out.c_str(), binaryOut) != 0) return 1;
      std::vector<char> bytes = Bytes(out);
      std::string copy = out + ".fwrite";
      using Run = std::function<bool()>;
      std::array<CpuTime, 2> cpu{};
      std::vector<std::array<double, 2>> turns;
      std::array<double, 2> t = BestInterleaved<2, Run>(kRuns, {Run([&] { return Fwrite(bytes, copy); }), Run([&] {
                                                                  return CDBSaveAsDxf15(d, out.c_str(), binaryOut) == 0;
                                                                })},
                                                        &cpu, &turns);
      double plain = t[0], engine = t[1];
      if (plain < 0 || engine < 0) {
        std::printf("  a write failed\n");
        return 1;
      }
      // Both files on one file system, as the comparison is meant.
      struct stat a, b;
      const bool sameFs = stat(out.c_str(), &a) == 0 && stat(copy.c_str(), &b) == 0 && a.st_dev == b.st_dev;
      unlink(copy.c_str());
      double mb = bytes.size() / 1e6;
      std::printf("write %s, %.1f MB: engine %.3f s (%.0f MB/s), fwrite %.3f s (%.0f MB/s), both into %s (%s)\n",
                  binaryOut ? "binary" : "ASCII", mb, engine, mb / engine, plain, mb / plain, dir.c_str(),
                  sameFs ? "one file system" : "NOT one file system");
      // The engine writes behind with a helper thread when it may use two
      // processors or more (as it counts them for reading).
      std::printf("  write threads: %d%s\n", threads >= 2 ? 2 : 1,
                  threads >= 2 ? " (a helper writes behind; the replaced file is let go by another)" : "");
      // Where each side's time goes, the mean of its runs: the system's
      // part (the file's pages allocated, filled and, at the rename, the
      // replaced file's freed) against the writer's own work in user space.
      // With two processors the thread that lets the replaced file go may
      // still run when the next run starts, and is counted there.
      std::printf("  processor time a run: engine user %.1f ms, system %.1f ms; fwrite user %.1f ms, system %.1f ms\n",
                  cpu[1].user / kRuns * 1e3, cpu[1].system / kRuns * 1e3, cpu[0].user / kRuns * 1e3,
                  cpu[0].system / kRuns * 1e3);
      if (!sameFs) ++failures;
      // The figure is the median of the turns' ratios, as against the
      // peers: the best of each side would take fwrite's luckiest run
      // (its flush scatters far more than the engine's save) against the
      // engine's.
      std::vector<double> ratios;
      for (const auto& turn : turns)
        if (turn[1] > 0) ratios.push_back(turn[0] / turn[1]);
      const double median = benchutil::Median(ratios);
      std::printf("  best of %d each: %.3f of fwrite (beside the figure)\n", kRuns, plain / engine);
      Report("write speed / fwrite, median of the turns", median, 0.5, true);
      unlink(out.c_str());
    }
  }
  CDBEndOperation(d);
  std::printf(failures ? "%d figure(s) missed\n" : "all figures hold\n", failures);
  return failures ? 2 : 0;
}
