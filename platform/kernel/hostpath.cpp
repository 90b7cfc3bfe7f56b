#include "platform/kernel/hostpath.h"

#include <cstring>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"

namespace kernel_detail {

std::string ToHostPath(const char* winPath) {
  if (!winPath) return std::string();
  std::string s;
  const char* p = winPath;
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
  for (; *p; p = sjis::Next(p)) {
    size_t n = sjis::CharLen(p);
    if (n == 1 && *p == '\\')
      s += '/';
    else
      s.append(p, n);
  }
  return enc::Cp932ToUtf8(s);
}

std::string FromHostPath(const std::string& hostPath) {
  std::string w = enc::Utf8ToCp932(hostPath);
  std::string out;
  if (!w.empty() && w[0] == '/') out = "C:";
  for (char c : w) out += (c == '/') ? '\\' : c;
  return out;
}

}  // namespace kernel_detail

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace kernel_detail {

namespace {
bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}
}  // namespace

std::string ToExistingHostPath(const char* winPath) {
  std::string path = ToHostPath(winPath);
  if (path.empty() || Exists(path)) return path;
  std::string done;
  size_t pos = 0;
  if (path[0] == '/') {
    done = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string comp = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    std::string candidate = done + comp;
    if (!comp.empty() && !Exists(candidate)) {
      std::string dirName = done.empty() ? "." : done;
      if (DIR* d = ::opendir(dirName.c_str())) {
        std::string match;
        int matches = 0;
        while (dirent* e = ::readdir(d)) {
          if (::strcasecmp(e->d_name, comp.c_str()) == 0) {
            match = e->d_name;
            ++matches;
          }
        }
        ::closedir(d);
        if (matches == 1) candidate = done + match;
      }
    }
    if (slash == std::string::npos) return candidate;
    done = candidate + "/";
    pos = slash + 1;
  }
  return path;
}

}  // namespace kernel_detail
