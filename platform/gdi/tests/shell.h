// Small file helpers of the printing tests: the output of a shell command
// (listing or removing a test's own temporary folder) and whether a path exists.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

inline std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

inline bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
