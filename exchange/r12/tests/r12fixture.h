// What the R12 tests share: the fixture scripts (ezdxf DXF drawings, the
// struct DWG writer, the font files) run by /usr/bin/python3, and a drawing
// opened on a file of the private folder with no control-shape file about.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "exchange/interface/tests/fixture.h"
#include "exchange/r12/r12drawing.h"
#include "platform/kernel/files.h"

namespace r12test {

using kadwix_test::TempFolder;

inline bool HavePython() { return access("/usr/bin/python3", X_OK) == 0; }

// Runs a fixture script of the source tree; its output, rc in *rc.
inline std::string RunScript(const std::string& script, const std::string& args, int* rc = nullptr) {
  std::string cmd = "/usr/bin/python3 " TEKUMA_SOURCE_DIR "/" + script + " " + args + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  if (!p) return out;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  int r = pclose(p);
  if (rc) *rc = r;
  return out;
}

// A DWG R12 file from a JSON description (see make_dwg.py); its Windows path.
inline std::string MakeDwg(const TempFolder& t, const std::string& name, const std::string& json) {
  t.Put(name + ".json", json);
  int rc = -1;
  std::string out = RunScript("exchange/r12/tests/make_dwg.py", t.Linux(name) + " " + t.Linux(name + ".json"), &rc);
  EXPECT_EQ(rc, 0) << out;
  return t.Windows(name);
}

inline std::string MakeFont(const TempFolder& t, const std::string& kind, const std::string& name,
                            const std::string& json) {
  int rc = -1;
  std::string out = RunScript("exchange/interface/tests/make_fonts.py", kind + " " + t.Linux(name) + " '" + json + "'", &rc);
  EXPECT_EQ(rc, 0) << out;
  return t.Windows(name);
}

// The Windows and system folders point at an empty folder of the test, so
// no control-shape file is found unless the test puts one there.
class NoControlFile {
 public:
  NoControlFile() { kernel::SetWindowsFolders(folder.Linux("win").c_str(), folder.Linux("sys").c_str()); }
  ~NoControlFile() { kernel::SetWindowsFolders(nullptr, nullptr); }
  TempFolder folder;
};

}  // namespace r12test
