// Helpers of the file tests: a private folder named both ways, whole-file
// reads and writes, and a walk over the blocks of a record file that knows
// nothing of the code under test.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace filetest {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/tekuma-filetest-XXXXXX";
    if (mkdtemp(tmpl)) host_ = tmpl;
  }
  ~TempDir() {
    for (const std::string& n : Names()) std::remove((host_ + "/" + n).c_str());
    rmdir(host_.c_str());
  }
  // The Windows path of a file in the folder, and its Linux path.
  std::string Win(const std::string& name) const {
    std::string w = "C:" + host_ + "/" + name;
    for (char& c : w)
      if (c == '/') c = '\\';
    return w;
  }
  std::string Host(const std::string& name) const { return host_ + "/" + name; }
  std::vector<std::string> Names() const { return NamesIn(host_); }
  // The entries of a folder, "." and ".." left out.
  static std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) out.push_back(e->d_name);
      closedir(d);
    }
    return out;
  }

 private:
  std::string host_;
};

inline std::vector<uint8_t> ReadFile(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& host, const std::vector<uint8_t>& bytes) {
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

struct Block {
  uint16_t kind, tag;
  uint32_t size, count;
  size_t header;  // offset of the header
  size_t body;    // offset of the raw bytes or of the first record
  size_t end;     // offset after the block
};

// The blocks of a whole record file in file order.
inline std::vector<Block> Blocks(const std::vector<uint8_t>& b) {
  std::vector<Block> out;
  size_t pos = 0;
  while (pos + 12 <= b.size()) {
    Block k;
    k.kind = U16(b, pos);
    k.tag = U16(b, pos + 2);
    k.size = U32(b, pos + 4);
    k.count = U32(b, pos + 8);
    k.header = pos;
    k.body = pos + 12 + (k.kind == 2 ? 0 : 4);
    k.end = k.body + (k.kind == 2 ? k.size : size_t(k.size) * k.count);
    out.push_back(k);
    pos = k.end;
  }
  return out;
}

// The first block with the tag (tag 0 and all zeros when there is none).
inline Block Find(const std::vector<Block>& blocks, uint16_t tag) {
  for (const Block& k : blocks)
    if (k.tag == tag) return k;
  return Block{};
}

// Little-endian bytes put together field by field.
class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  Bytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  Bytes& I16(int16_t v) { return U16(uint16_t(v)); }
  Bytes& I32(int32_t v) { return U32(uint32_t(v)); }
  Bytes& F64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return U32(uint32_t(u)).U32(uint32_t(u >> 32));
  }
  Bytes& Text(const char* s, size_t width) {
    size_t n = std::strlen(s);
    for (size_t i = 0; i < width; ++i) U8(i < n ? uint8_t(s[i]) : 0);
    return *this;
  }
  Bytes& Zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  // A block header; arrays and lists get their parameter too.
  Bytes& Header(uint16_t kind, uint16_t tag, uint32_t size, uint32_t count, uint32_t para) {
    U16(kind).U16(tag).U32(size).U32(count);
    if (kind != 2) U32(para);
    return *this;
  }
  std::vector<uint8_t> b;
};

}  // namespace filetest
