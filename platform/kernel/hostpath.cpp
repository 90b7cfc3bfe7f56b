#include "platform/kernel/hostpath.h"

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"

// The translation itself lives in winpath (paths.h); these keep the module
// and profile services' forms, where a relative name stays relative.
namespace kernel_detail {
namespace {

bool IsRelative(const char* p) {
  bool drive = ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
  return !drive && p[0] != '\\' && p[0] != '/';
}

std::string Lexical(const char* p) {
  std::string s;
  for (; *p; p = sjis::Next(p)) {
    size_t n = sjis::CharLen(p);
    if (n == 1 && *p == '\\')
      s += '/';
    else
      s.append(p, n);
  }
  return enc::Cp932ToUtf8(s);
}

}  // namespace

std::string ToHostPath(const char* winPath) {
  if (!winPath) return std::string();
  if (IsRelative(winPath)) return Lexical(winPath);
  return winpath::LinuxOf(winPath);
}

std::string ToExistingHostPath(const char* winPath) {
  if (!winPath) return std::string();
  return winpath::LinuxOf(winPath);
}

std::string FromHostPath(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') {
    std::string w = enc::Utf8ToCp932(hostPath);
    for (char& c : w)
      if (c == '/') c = '\\';
    return w;
  }
  return winpath::ToWindows(hostPath);
}

}  // namespace kernel_detail
