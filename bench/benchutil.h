// Shared pieces of the file-throughput tools: a clock, and a folder of their
// own in memory-backed storage (so that the disk's write-back does not time
// itself) that is removed again at the end.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace benchutil {

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A new folder under /dev/shm (or /tmp where there is none); empty if it
// could not be made.
inline std::string MakeFolder() {
  struct stat st;
  std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
  std::string t = base + "/tekuma-bench-XXXXXX";
  std::vector<char> tmpl(t.begin(), t.end());
  tmpl.push_back('\0');
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return std::string();
  }
  return tmpl.data();
}

// Removes a folder made by MakeFolder with everything in it.
inline bool RemoveFolder(const std::string& folder) {
  std::string cmd = "rm -rf '" + folder + "'";
  return system(cmd.c_str()) == 0;
}

}  // namespace benchutil
