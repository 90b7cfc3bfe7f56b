#include "platform/kernel/config.h"

#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kernel {

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tekuma";
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    if (passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir ? pw->pw_dir : "";
  }
  if (h.empty()) h = "/tmp";
  return h + "/.config/tekuma";
}

std::string UserPluginFolder() { return ConfigFolder() + "/qzPlugins"; }

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  std::string temp = TempBeside(path);
  if (temp.empty()) return false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  return CommitTemp(temp, path);
}

namespace {

std::string UserCopyOf(const std::string& programFile) {
  const char* slash = sjis::FindLastChar(programFile.c_str(), '\\');
  return winpath::ToWindows(UserPluginFolder()) + "\\" + (slash ? slash + 1 : programFile.c_str());
}

bool IsFile(const std::string& windowsPath) {
  struct stat st;
  return ::stat(winpath::LinuxOf(windowsPath.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string UserCopyToRead(const std::string& programFile) {
  const std::string copy = UserCopyOf(programFile);
  return IsFile(copy) ? copy : programFile;
}

std::string UserCopyToWrite(const std::string& programFile) {
  const std::string copy = UserCopyOf(programFile);
  if (IsFile(copy)) return copy;
  if (!MakeFolders(UserPluginFolder())) return programFile;
  std::string bytes;
  if (ReadWholeFile(winpath::LinuxOf(programFile.c_str()), bytes) &&
      !WriteFileAtomic(winpath::LinuxOf(copy.c_str()), bytes))
    return programFile;
  return copy;
}

}  // namespace kernel
