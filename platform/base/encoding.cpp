#include "platform/base/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace enc {
namespace {

// One iconv descriptor per direction, opened on first use. The system runs
// its user interface on one thread; the descriptors are thread-local so that
// tests and helpers on other threads stay safe too.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Returns false when some input had to be replaced.
  bool Run(const std::string& in, std::string& out) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      out = in;
      return false;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    bool clean = true;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, dst - buf);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        // Invalid or incomplete sequence: replace one byte and go on.
        clean = false;
        out.push_back('?');
        ++src;
        --srcLeft;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return clean;
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& FromUtf8() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

// ASCII is the same bytes in both: such a text (most paths, every name of
// the system's own files) is taken as it is, and a program that sees no
// other never opens the converters and their modules.
bool Ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& s) {
  if (Ascii(s)) return s;
  std::string out;
  ToUtf8().Run(s, out);
  return out;
}

std::string Utf8ToCp932(const std::string& s) {
  if (Ascii(s)) return s;
  std::string out;
  FromUtf8().Run(s, out);
  return out;
}

bool IsValidUtf8ForCp932(const std::string& s) {
  if (Ascii(s)) return true;
  std::string out;
  return FromUtf8().Run(s, out);
}

}  // namespace enc
