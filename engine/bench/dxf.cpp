// Speed of the DXF reader and writer on a drawing of 240,000 entities
// (lines, lightweight polylines, arcs, circles and texts on 50 layers, about
// 40 MB of ASCII DXF), made once by make_big_dxf.py with ezdxf and kept in
// the build tree. Each figure is printed with its ratio against its
// comparison, measured in the same run:
//   - reading ASCII and binary: against ezdxf.readfile of the same file
//     (at least 10 times as fast) and against a plain read of the same
//     bytes into a newly allocated buffer of the file's size (at least a
//     quarter of its speed);
//   - writing ASCII and binary: against fwrite of the same bytes to a file
//     in the same folder (at least half its speed); both are flushed to
//     disk, as every save of the engine is;
//   - peak memory of a read, in a fresh process: at most twice the file.
// The engine reads a large file with a helper thread reading ahead; the
// read by one thread alone (KADRIX40_THREADS=1) is printed beside it.
// Times are the best of nine runs (ezdxf's of one), so that other work on
// a shared machine counts as little as it can; the runs of the figures
// compared are interleaved (plain, engine, plain, engine, ...), so that a
// burst of other work falls on both sides alike.
//
// bench_dxf [entities] [--no-ezdxf]   (default 240000; another count makes
// other files; --no-ezdxf leaves out the slow outside reader while tuning)
#include <fcntl.h>
#include <sys/stat.h>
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

#include "engine/api/kadrix40.h"

namespace {

const std::string kDir = TEKUMA_BENCH_DIR;
const std::string kScript = TEKUMA_BENCH_SCRIPT;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}
long long Size(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? st.st_size : 0;
}

std::string Run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

constexpr int kRuns = 9;

// The best of n runs of each function, taken in turn (f0, f1, ..., f0, f1,
// ...); a run that fails makes that best -1.
template <size_t N, class F>
std::array<double, N> BestInterleaved(int n, const std::array<F, N>& fs) {
  std::array<double, N> best;
  best.fill(1e30);
  for (int i = 0; i < n; ++i)
    for (size_t k = 0; k < N; ++k) {
      if (best[k] < 0) continue;
      double t0 = Now();
      if (!fs[k]())
        best[k] = -1;
      else
        best[k] = std::min(best[k], Now() - t0);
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

// ezdxf's own time for readfile, without the interpreter's start.
double EzdxfRead(const std::string& path) {
  std::string out = Run("/usr/bin/python3 -c \"import time, ezdxf; t = time.perf_counter(); ezdxf.readfile('" + path +
                        "'); print(time.perf_counter() - t)\" 2>/dev/null");
  return out.empty() ? -1 : std::atof(out.c_str());
}

// fwrite of a file's bytes to another file, flushed to disk.
bool Fwrite(const std::vector<char>& bytes, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  return std::fclose(f) == 0 && ok;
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

// Peak resident memory that a read adds, measured in a fresh process (this
// program run again with --peak), so that nothing of this one counts.
// A field of /proc/self/status in bytes (VmHWM, RssFile, ...).
long long Status(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atoll(line + n + 1);
  std::fclose(f);
  return kb * 1024;
}

// The growth of the peak resident memory, less the pages of program and
// library code first touched by the read (file pages, shared with every
// process), which are not memory the read takes.
long long PeakHere(const std::string& path) {
  long long hwm = Status("VmHWM"), file = Status("RssFile");
  int32_t d = CDBStartFileReading(path.c_str());
  if (d < 0) return -1;
  return (Status("VmHWM") - hwm) - (Status("RssFile") - file);
}

long long ReadPeak(const std::string& path) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = 0;
  std::string out = Run("'" + std::string(self) + "' --peak '" + path + "'");
  return out.empty() ? -1 : std::atoll(out.c_str());
}

int failures = 0;
void Report(const char* what, double ratio, double target, bool atLeast) {
  bool ok = atLeast ? ratio >= target : ratio <= target;
  if (!ok) ++failures;
  std::printf("  %-44s %8.3f  (target %s %.2f) %s\n", what, ratio, atLeast ? ">=" : "<=", target, ok ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak") {
    std::printf("%lld\n", PeakHere(argv[2]));
    return 0;
  }
  // The engine's reads reuse the memory of the drawing closed before (its
  // kept pool pieces), so the plain read's buffer gets the same: the C
  // allocator keeps what it is given back instead of mapping a buffer of
  // more than 32 MB afresh for every read, where the page faults of fresh
  // memory (on a virtual machine many times those of the read) would be
  // timed for the plain read alone.
  mallopt(M_MMAP_THRESHOLD, 512 << 20);
  mallopt(M_TRIM_THRESHOLD, 1024 << 20);
  long count = 240000;
  bool ezdxf = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-ezdxf")
      ezdxf = false;
    else
      count = std::atol(argv[i]);
  }
  std::string ascii = kDir + "/bench_dxf_" + std::to_string(count) + ".dxf";
  std::string binary = kDir + "/bench_dxf_" + std::to_string(count) + "_bin.dxf";
  if (!Exists(ascii) || !Exists(binary)) {
    std::printf("making the drawing with ezdxf (once)...\n");
    std::string cmd = "/usr/bin/python3 '" + kScript + "' '" + ascii + "' '" + binary + "' " + std::to_string(count);
    if (system(cmd.c_str()) != 0 || !Exists(ascii)) {
      std::printf("making the drawing failed\n");
      return 1;
    }
  }
  std::printf("DXF of %ld entities\n", count);
  struct Form {
    const char* name;
    std::string path;
  } forms[] = {{"ASCII", ascii}, {"binary", binary}};
  for (const Form& f : forms) {
    double mb = Size(f.path) / 1e6;
    std::printf("%s, %.1f MB:\n", f.name, mb);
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
    double ez = ezdxf ? EzdxfRead(f.path) : 0.0;
    if (engine < 0 || oneThread < 0 || plain < 0 || ez < 0) {
      std::printf("  a read failed\n");
      return 1;
    }
    std::printf("  engine read %.3f s (%.0f MB/s), plain read %.3f s (%.0f MB/s), ezdxf.readfile %.2f s\n", engine,
                mb / engine, plain, mb / plain, ez);
    if (ezdxf) Report("read speed / ezdxf.readfile", ez / engine, 10.0, true);
    Report("read speed / plain read", plain / engine, 0.25, true);
    std::printf("  one thread: engine read %.3f s, read speed / plain read %.2f\n", oneThread, plain / oneThread);
    long long peak = ReadPeak(f.path);
    std::printf("  peak memory of the read %.1f MB\n", peak / 1e6);
    Report("peak memory / file size", double(peak) / Size(f.path), 2.0, false);
  }

  int32_t d = CDBStartFileReading(ascii.c_str());
  if (d < 0) return 1;
  for (int binaryOut = 0; binaryOut < 2; ++binaryOut) {
    std::string out = kDir + "/bench_dxf_out" + (binaryOut ? "_bin" : "") + ".dxf";
    // A first save gives the bytes that fwrite writes.
    if (CDBSaveAsDxf15(d, out.c_str(), binaryOut) != 0) return 1;
    std::vector<char> bytes = Bytes(out);
    std::string copy = out + ".fwrite";
    using Run = std::function<bool()>;
    std::array<double, 2> t = BestInterleaved<2, Run>(
        kRuns, {Run([&] { return Fwrite(bytes, copy); }),
                Run([&] { return CDBSaveAsDxf15(d, out.c_str(), binaryOut) == 0; })});
    double plain = t[0], engine = t[1];
    if (plain < 0 || engine < 0) {
      std::printf("  a write failed\n");
      return 1;
    }
    unlink(copy.c_str());
    double mb = bytes.size() / 1e6;
    std::printf("write %s, %.1f MB: engine %.3f s (%.0f MB/s), fwrite %.3f s (%.0f MB/s)\n",
                binaryOut ? "binary" : "ASCII", mb, engine, mb / engine, plain, mb / plain);
    Report("write speed / fwrite", plain / engine, 0.5, true);
    unlink(out.c_str());
  }
  CDBEndOperation(d);
  std::printf(failures ? "%d figure(s) missed\n" : "all figures hold\n", failures);
  return failures ? 2 : 0;
}
