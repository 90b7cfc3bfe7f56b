// Shared pieces of the file-throughput tools: a clock, and a folder of their
// own in memory-backed storage (so that the disk's write-back does not time
// itself) that is removed again at the end.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace benchutil {

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A new folder whose name begins with `prefix`; empty if it could not be made.
inline std::string MakeFolderNamed(const std::string& prefix) {
  std::string t = prefix + "XXXXXX";
  std::vector<char> tmpl(t.begin(), t.end());
  tmpl.push_back('\0');
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return std::string();
  }
  return tmpl.data();
}

// A new folder under /dev/shm (or /tmp where there is none); empty if it
// could not be made.
inline std::string MakeFolder() {
  struct stat st;
  std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
  return MakeFolderNamed(base + "/tekuma-bench-");
}

// A folder of the run's own that the shell takes as its configuration
// (XDG_CONFIG_HOME, TMPDIR), with settings for a quiet start: no error trap,
// no start-up picture. Empty if it could not be made.
inline std::string MakeQuietConfig() {
  const std::string dir = MakeFolder();
  if (dir.empty()) return dir;
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  setenv("TMPDIR", dir.c_str(), 1);
  if (system(("mkdir -p '" + dir + "/tekuma/qzPlugins'").c_str()) != 0) return std::string();
  if (FILE* ini = std::fopen((dir + "/tekuma/qzPlugins/Tkmd.ini").c_str(), "wb")) {
    std::fputs("[その他]\r\nErrorTrap=0\r\nInitialBitmap=0\r\n", ini);
    std::fclose(ini);
  }
  return dir;
}

// The threads a view's full paint draws on: the interface thread, and the
// device worker when there is more than one processor (unless
// TEKUMA_PAINT_THREADS=1 keeps it off).
inline int PaintThreads(int processors) {
  const char* v = std::getenv("TEKUMA_PAINT_THREADS");
  return processors > 1 && !(v && std::atoi(v) == 1) ? 2 : 1;
}

// A new folder on a disk, under /tmp, named after the benchmark: for files
// read or flushed where a person's files lie (in memory-backed storage a
// flush costs nothing and nothing is ever cold). Empty if it could not be made.
inline std::string MakeDiskFolder(const char* name) {
  return MakeFolderNamed(std::string("/tmp/tekuma-bench-") + name + "-");
}

// The file's cached pages let go, so that the next read goes to the disk.
inline void DropPages(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

inline const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

// Removes a folder made by MakeFolder with everything in it.
inline bool RemoveFolder(const std::string& folder) {
  std::string cmd = "rm -rf '" + folder + "'";
  return system(cmd.c_str()) == 0;
}

// A file that is there and not empty.
inline bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

// The text and binary DXF pair `base`.dxf and `base`.bin.dxf, made by the
// ezdxf script `make` (given `base`) when they are not there yet.
inline bool MakeDxfPairWithEzdxf(const std::string& base, const char* make) {
  if (Exists(base + ".dxf") && Exists(base + ".bin.dxf")) return true;
  std::printf("making %s.dxf and .bin.dxf with ezdxf...\n", base.c_str());
  const std::string script = base + ".py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(make, f);
    std::fclose(f);
  }
  if (std::system(("/usr/bin/python3 '" + script + "' '" + base + "'").c_str()) != 0 || !Exists(base + ".dxf")) {
    std::printf("python3-ezdxf could not make the files\n");
    return false;
  }
  return true;
}

// A whole process's wall time in seconds, started by the shell as a user's
// command is; -1 when it fails.
inline double Process(const std::string& command) {
  const double t0 = Now();
  const int rc = std::system((command + " >/dev/null 2>&1").c_str());
  const double s = Now() - t0;
  return rc == 0 ? s : -1;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Two sides timed in turns, `turns` times: the median of the pair ratios
// theirs / ours (above 1: ours is faster) and the median times of each; a
// failed run of either side (a time of 0 or less) gives a ratio of 0.
struct Turns {
  double ratio = 0, ours = 0, theirs = 0;
};
inline Turns InTurnsOf(const std::function<double()>& ours, const std::function<double()>& theirs, int turns) {
  std::vector<double> a, b, r;
  for (int i = 0; i < turns; ++i) {
    // Alternating which goes first, so neither always meets the other's
    // leftovers in the caches.
    double x, y;
    if (i % 2) {
      y = theirs();
      x = ours();
    } else {
      x = ours();
      y = theirs();
    }
    if (x <= 0 || y <= 0) return {};
    a.push_back(x), b.push_back(y), r.push_back(y / x);
  }
  return {Median(r), Median(a), Median(b)};
}

// Two commands run as whole fresh processes in turns (see InTurnsOf).
inline Turns InTurns(const std::string& ours, const std::string& theirs, int turns) {
  return InTurnsOf([&] { return Process(ours); }, [&] { return Process(theirs); }, turns);
}

// A whole fresh process that times its own work and prints the seconds
// first: those seconds, and the process's whole wall time in `whole`; -1
// when it fails.
inline double PrintedSeconds(const std::string& command, double* whole = nullptr) {
  const double t0 = Now();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  while (std::fgetc(p) != EOF) {
  }
  const int rc = pclose(p);
  if (whole) *whole = Now() - t0;
  return got && rc == 0 ? std::strtod(line, nullptr) : -1;
}

// Two such processes in turns (see InTurnsOf): the figure of the work each
// timed itself, and beside it that of the whole processes.
struct PrintedTurns {
  Turns work, whole;
};
inline PrintedTurns InTurnsPrinted(const std::string& ours, const std::string& theirs, int turns) {
  std::vector<double> wholeOurs, wholeTheirs;
  PrintedTurns t;
  t.work = InTurnsOf(
      [&] {
        double w = 0;
        const double s = PrintedSeconds(ours, &w);
        wholeOurs.push_back(w);
        return s;
      },
      [&] {
        double w = 0;
        const double s = PrintedSeconds(theirs, &w);
        wholeTheirs.push_back(w);
        return s;
      },
      turns);
  if (t.work.ratio <= 0 || wholeOurs.size() != wholeTheirs.size()) return t;
  std::vector<double> r;
  for (size_t i = 0; i < wholeOurs.size(); ++i) r.push_back(wholeTheirs[i] / wholeOurs[i]);
  t.whole = {Median(r), Median(wholeOurs), Median(wholeTheirs)};
  return t;
}

}  // namespace benchutil
