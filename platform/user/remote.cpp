#include "platform/user/remote.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/user/window.h"

namespace {

struct Published {
  HWND hwnd;
  int fd;
  std::string socketPath, classPath;
};

struct Request {
  uint32_t msg;
  uint32_t pad;
  int64_t wParam;
  int64_t lParam;
};

std::vector<Published>& Mine() {
  static std::vector<Published> v;
  return v;
}
std::vector<std::string>& Remotes() {  // socket paths of found windows, by handle
  static std::vector<std::string> v;
  return v;
}
std::set<UINT>& Allowed() {
  static std::set<UINT> s;
  return s;
}

constexpr uintptr_t kRemoteBase = 0x7F000000u;

std::string Folder() { return kernel::ConfigFolder() + "/windows"; }

bool Address(const std::string& path, sockaddr_un* a) {
  if (path.size() >= sizeof a->sun_path) return false;
  std::memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  std::memcpy(a->sun_path, path.c_str(), path.size());
  return true;
}

bool SameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

bool ReadAll(int fd, void* p, size_t n, int timeoutMs) {
  char* b = static_cast<char*>(p);
  while (n) {
    pollfd pf{fd, POLLIN, 0};
    if (poll(&pf, 1, timeoutMs) <= 0) return false;
    ssize_t k = read(fd, b, n);
    if (k <= 0) return false;
    b += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool WriteAll(int fd, const void* p, size_t n) {
  const char* b = static_cast<const char*>(p);
  while (n) {
    ssize_t k = write(fd, b, n);
    if (k <= 0) return false;
    b += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

int Connect(const std::string& path) {
  sockaddr_un a;
  if (!Address(path, &a)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void ServeOne(const Published& p, int conn) {
  Request r{};
  if (!SameUser(conn) || !ReadAll(conn, &r, sizeof r, 1000)) return;
  int64_t result = 0;
  if (IsWindow(p.hwnd) && (r.msg == WM_NULL || r.msg == WM_CLOSE || Allowed().count(r.msg)))
    result = SendMessageA(p.hwnd, r.msg, static_cast<WPARAM>(r.wParam), static_cast<LPARAM>(r.lParam));
  WriteAll(conn, &result, sizeof result);
}

}  // namespace

void AllowRemoteMessage(UINT msg) { Allowed().insert(msg); }

namespace remote {

BOOL Publish(HWND hwnd) {
  std::string folder = Folder();
  if (!kernel::MakeFolders(folder)) return FALSE;
  char name[64];
  std::snprintf(name, sizeof name, "%d-%lx", static_cast<int>(getpid()),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
  Published p{hwnd, -1, folder + "/" + name, folder + "/" + name + ".cls"};
  sockaddr_un a;
  if (!Address(p.socketPath, &a)) return FALSE;
  unlink(p.socketPath.c_str());
  p.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (p.fd < 0) return FALSE;
  if (bind(p.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(p.fd, 8) != 0) {
    close(p.fd);
    return FALSE;
  }
  chmod(p.socketPath.c_str(), 0600);
  char cls[256] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  if (!kernel::WriteFileAtomic(p.classPath, cls)) {
    close(p.fd);
    unlink(p.socketPath.c_str());
    return FALSE;
  }
  Mine().push_back(p);
  return TRUE;
}

void Unpublish(HWND hwnd) {
  auto& v = Mine();
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].hwnd != hwnd) continue;
    close(v[i].fd);
    unlink(v[i].classPath.c_str());
    unlink(v[i].socketPath.c_str());
    v.erase(v.begin() + static_cast<long>(i));
    return;
  }
}

bool Any() { return !Mine().empty(); }

HWND Find(const char* className) {
  if (!className) return nullptr;
  std::string folder = Folder();
  DIR* d = opendir(folder.c_str());
  if (!d) return nullptr;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  for (const std::string& n : names) {
    if (n.size() < 5 || n.compare(n.size() - 4, 4, ".cls") != 0) continue;
    std::string socketPath = folder + "/" + n.substr(0, n.size() - 4);
    bool mine = false;
    for (const Published& p : Mine()) mine = mine || p.socketPath == socketPath;
    if (mine) continue;
    std::string cls;
    if (!kernel::ReadWholeFile(folder + "/" + n, cls) || strcasecmp(cls.c_str(), className) != 0) continue;
    int fd = Connect(socketPath);
    if (fd < 0) {  // its process is gone: the entry is stale
      if (errno == ECONNREFUSED || errno == ENOENT) {
        unlink(socketPath.c_str());
        unlink((folder + "/" + n).c_str());
      }
      continue;
    }
    close(fd);
    Remotes().push_back(socketPath);
    return reinterpret_cast<HWND>(kRemoteBase + 4 * (Remotes().size() - 1));
  }
  return nullptr;
}

bool IsRemote(HWND hwnd) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  return v >= kRemoteBase && v < kRemoteBase + 4 * Remotes().size() && (v - kRemoteBase) % 4 == 0;
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsRemote(hwnd)) return 0;
  int fd = Connect(Remotes()[(reinterpret_cast<uintptr_t>(hwnd) - kRemoteBase) / 4]);
  if (fd < 0) return 0;
  Request r{msg, 0, static_cast<int64_t>(wParam), static_cast<int64_t>(lParam)};
  int64_t result = 0;
  if (!WriteAll(fd, &r, sizeof r) || !ReadAll(fd, &result, sizeof result, 5000)) result = 0;
  close(fd);
  return static_cast<LRESULT>(result);
}

namespace {
// Served requests answer within kServeEvery of arriving when the program is
// busy: a loop that looks at its queue without waiting (a long import
// keeping its progress window alive) asks the listening sockets no more
// often than that, so looking at the queue costs no system call.
constexpr int64_t kServeEvery = 20000000;  // nanoseconds
int64_t g_lastServe = INT64_MIN;

int64_t CoarseNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);  // read from memory, no system call
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}
}  // namespace

bool Serve() {
  if (Mine().empty()) return false;
  const int64_t now = CoarseNow();
  if (g_lastServe != INT64_MIN && now - g_lastServe < kServeEvery && now >= g_lastServe) return false;
  return ServeNow();
}

bool ServeNow() {
  g_lastServe = CoarseNow();
  bool served = false;
  std::vector<Published> list = Mine();  // a handler may unpublish
  for (const Published& p : list) {
    for (;;) {
      int conn = accept4(p.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) break;
      ServeOne(p, conn);
      close(conn);
      served = true;
    }
  }
  return served;
}

bool Wait(int ms) {
  std::vector<pollfd> fds;
  for (const Published& p : Mine()) fds.push_back({p.fd, POLLIN, 0});
  if (fds.empty() || poll(fds.data(), fds.size(), ms) <= 0) return false;
  return ServeNow();
}

}  // namespace remote
