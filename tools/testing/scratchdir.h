// A test's folder in /tmp, removed at the end of the scope when the test
// passed and kept (with its screenshots and settings) when it failed. Left
// behind by every run, such folders made the case-insensitive path lookup,
// which lists /tmp, slower test after test.
// Header only, like onecpu.h.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class ScratchDir {
 public:
  // prefix: "/tmp/tekuma-NAME"; the folder is prefix-XXXXXX.
  explicit ScratchDir(const std::string& prefix) {
    std::string tmpl = prefix + "-XXXXXX";
    if (mkdtemp(&tmpl[0])) path_ = tmpl;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    if (::testing::Test::HasFailure()) {
      std::printf("kept for the failure: %s\n", path_.c_str());
      return;
    }
    std::error_code gone;
    std::filesystem::remove_all(path_, gone);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testing_support
