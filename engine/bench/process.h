// What the engine's read benchmarks share: a file read by a fresh process
// of the benchmark itself (its "--read FILE" form) or by LibreDWG under
// node, on the first processors this run may use, its pages dropped
// first.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/api/kadrix40.h"
#include "engine/bench/clock.h"

namespace {

void DropPages(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// Seconds of a fresh process reading the file on `cpus` processors (the
// process's whole life, start to exit), or -1: this program's read, or
// with `node` set LibreDWG's (the judge script under node).
double ProcessRead(const char* self, const std::string& path, int cpus, const char* node = nullptr) {
  DropPages(path);
  const double t0 = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The first `cpus` processors of those this run may use, so that a run
    // pinned by taskset stays where it was put.
    cpu_set_t mine, set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof mine, &mine) == 0)
      for (int i = 0, n = 0; i < CPU_SETSIZE && n < cpus; ++i)
        if (CPU_ISSET(i, &mine)) CPU_SET(i, &set), ++n;
    sched_setaffinity(0, sizeof set, &set);
    if (node) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 1);
      execlp("node", "node", node, path.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(self, self, "--read", path.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Now() - t0;
}

// Whether the run may use that many processors; says so when it may not.
bool MayUse(int cpus) {
  cpu_set_t mine;
  const int available = sched_getaffinity(0, sizeof mine, &mine) == 0 ? CPU_COUNT(&mine) : 1;
  if (cpus <= available) return true;
  std::printf("%d processors: not measured, this run may use %d\n", cpus, available);
  return false;
}

// The "--read FILE" form: the file read once in this process; its exit
// code (0 read, 1 refused), or -1 when the arguments ask for something else.
int ReadWhenAsked(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--read") != 0) return -1;
  const int32_t n = CDBStartFileReading(argv[2]);
  if (n < 0) return 1;
  CDBEndOperation(n);
  return 0;
}

}  // namespace
