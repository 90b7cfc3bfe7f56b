// Zeplo's tests: the application headless with its drawing view, a plug-in
// folder of the test's own for the settings files, and the drawings that
// make_zeplo.py writes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/commands/tests/viewfixture.h"
#include "platform/gdi/tests/shell.h"
#include "platform/user/script.h"
#include "plugins/zeplo/zeplo.h"

namespace zeplotest {

// The lines a command prints.
inline std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> out;
  const std::string text = Shell(command);
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

inline std::string Script() { return std::string(ZEPLO_DATA) + "/make_zeplo.py"; }

class ZeploTest : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = dir_ + "/zeplo";
    data_ = dir_ + "/data";
    std::system(("mkdir -p '" + folder_ + "'").c_str());
    ZPL_SetFolder(Win(folder_).c_str());
    // The drawings are written afresh, so a test never changes the tree's.
    const int rc = std::system(("python3 '" + Script() + "' write '" + data_ + "'").c_str());
    if (rc != 0) {
      if (std::getenv("CI")) FAIL() << "make_zeplo.py could not write the drawings";
      GTEST_SKIP() << "python3 could not run make_zeplo.py";
    }
    script::Reset();
  }
  void TearDown() override {
    script::Reset();
    ZPL_SetFolder(nullptr);
    ViewTest::TearDown();
  }
  std::string Data(const std::string& name) { return Win(data_ + "/" + name); }
  std::vector<std::string> Decode(const std::string& linuxPath) {
    return Lines("python3 '" + Script() + "' decode '" + linuxPath + "'");
  }
  std::string folder_, data_;
};

// The text of the last message box shown.
inline std::string LastBox() {
  const auto& h = script::History();
  for (auto it = h.rbegin(); it != h.rend(); ++it)
    if (it->kind == "messagebox") return it->text;
  return "";
}

}  // namespace zeplotest
