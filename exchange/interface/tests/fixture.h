// What the exchange library's tests share: a private folder for files and
// the Windows paths the library takes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"

namespace kadwix_test {

class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/kadwix-test-XXXXXX";
    if (mkdtemp(name)) dir_ = name;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string Linux(const std::string& name) const { return dir_ + "/" + name; }
  // Writes the bytes and returns the file's Windows path.
  std::string Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Linux(name), std::ios::binary) << bytes;
    return Windows(name);
  }
  std::string Windows(const std::string& name) const { return winpath::ToWindows(Linux(name)); }
  std::string Get(const std::string& name) const {
    std::ifstream in(Linux(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string dir_;
};

}  // namespace kadwix_test
