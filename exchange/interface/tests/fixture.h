// What the exchange library's tests share: the file tests' private folder,
// with the whole-file writes and reads these tests use.
#pragma once

#include <string>
#include <vector>

#include "core/database/tests/filetestutil.h"

namespace kadwix_test {

class TempFolder : public filetest::TempDir {
 public:
  std::string Linux(const std::string& name) const { return Host(name); }
  std::string Windows(const std::string& name) const { return Win(name); }
  // Writes the bytes and returns the file's Windows path.
  std::string Put(const std::string& name, const std::string& bytes) const {
    filetest::WriteFile(Host(name), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return Win(name);
  }
  std::string Get(const std::string& name) const {
    std::vector<uint8_t> b = filetest::ReadFile(Host(name));
    return std::string(b.begin(), b.end());
  }
};

}  // namespace kadwix_test
