#include "core/database/tempfiles.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/windows.h"

namespace {

// Kept by their Linux paths, so that the removal at unload needs nothing
// of the platform that may already be gone.
struct Made {
  std::vector<std::string> files;
  ~Made() { Remove(); }
  void Remove() {
    for (const std::string& f : files) std::remove(f.c_str());
    files.clear();
  }
};

Made& Files() {
  static Made made;
  return made;
}

}  // namespace

int CAD_MakeTempFile(char* out, const char* prefix) {
  if (!out) return 0;
  out[0] = '\0';
  char folder[MAX_PATH];
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return 0;
  // The platform tries a bounded number of random names, exclusively.
  if (GetTempFileNameA(folder, prefix ? prefix : "", 0, out) == 0) {
    out[0] = '\0';
    return 0;
  }
  std::string host = winpath::LinuxOf(out);
  if (!host.empty()) Files().files.push_back(host);
  return 1;
}

size_t CAD_CountTempFiles() { return Files().files.size(); }

void CAD_RemoveTempFiles() { Files().Remove(); }
