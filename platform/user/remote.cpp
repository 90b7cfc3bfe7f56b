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
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/user/window.h"

namespace {

struct Published {
  HWND hwnd;
  int fd;
  std::string socketPath, classPath, titlePath;
  std::string title;  // as last written
};

// What a request asks: a message for the window (the first and, for older
// peers, the only kind: the others carry WM_NULL, which such a peer answers
// with 0), its placement (a Placement follows), its showing (wParam the
// command), whether it is visible, or its rectangle (a nonzero answer is
// followed by its Bounds). A peer that does not know a kind answers 0.
enum Kind : uint32_t { kMessage = 0, kPlace = 1, kShow = 2, kVisible = 3, kRect = 4 };

struct Request {
  uint32_t msg;
  uint32_t kind;
  int64_t wParam;
  int64_t lParam;
};

struct Placement {
  int32_t insertAfter;  // one of the four named z-orders
  int32_t x, y, cx, cy;
  uint32_t flags;
};

struct Bounds {  // screen coordinates
  int32_t left, top, right, bottom;
};

// Names read from the folder are bounded: a longer file is no match.
constexpr size_t kClassMax = 256;
constexpr size_t kTitleMax = 1024;
constexpr UINT kPlaceFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                             SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_NOCOPYBITS | SWP_NOOWNERZORDER;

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

// A peer gone before the answer is a failed write, not a SIGPIPE that ends
// this process.
bool WriteAll(int fd, const void* p, size_t n) {
  const char* b = static_cast<const char*>(p);
  while (n) {
    ssize_t k = send(fd, b, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    b += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// A connection to a listening socket of the same user; -1 otherwise (errno
// tells a socket nobody listens on from one of another user: EPERM).
int Connect(const std::string& path) {
  sockaddr_un a;
  if (!Address(path, &a)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    const int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  if (!SameUser(fd)) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

// The whole file when it holds at most max bytes.
bool ReadBounded(const std::string& path, size_t max, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  out.assign(max + 1, '\0');
  size_t got = 0;
  for (ssize_t k; got <= max && (k = read(fd, &out[got], max + 1 - got)) > 0;) got += static_cast<size_t>(k);
  close(fd);
  if (got > max) return false;
  out.resize(got);
  return true;
}

std::string TitleOf(HWND hwnd) {
  char title[kTitleMax + 1] = {};
  GetWindowTextA(hwnd, title, sizeof title);
  return title;
}

int Clamp(int32_t v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The answer to a request; a rectangle asked for is put in *rect.
int64_t Apply(const Published& p, const Request& r, int conn, Bounds* rect) {
  if (r.kind == kPlace) {
    Placement q{};
    if (!ReadAll(conn, &q, sizeof q, 1000) || !IsWindow(p.hwnd)) return 0;
    UINT flags = q.flags & kPlaceFlags;
    HWND after = reinterpret_cast<HWND>(static_cast<intptr_t>(q.insertAfter));
    if (after != HWND_TOP && after != HWND_BOTTOM && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
      after = nullptr;
      flags |= SWP_NOZORDER;
    }
    return SetWindowPos(p.hwnd, after, Clamp(q.x, -32768, 32767), Clamp(q.y, -32768, 32767), Clamp(q.cx, 0, 32767),
                        Clamp(q.cy, 0, 32767), flags);
  }
  if (!IsWindow(p.hwnd)) return 0;
  if (r.kind == kShow)
    return r.wParam >= SW_HIDE && r.wParam <= SW_FORCEMINIMIZE ? ShowWindow(p.hwnd, static_cast<int>(r.wParam)) : 0;
  if (r.kind == kVisible) return IsWindowVisible(p.hwnd);
  if (r.kind == kRect) {
    RECT w{};
    if (!GetWindowRect(p.hwnd, &w)) return 0;
    *rect = Bounds{w.left, w.top, w.right, w.bottom};
    return 1;
  }
  if (r.kind == kMessage && (r.msg == WM_NULL || r.msg == WM_CLOSE || Allowed().count(r.msg)))
    return SendMessageA(p.hwnd, r.msg, static_cast<WPARAM>(r.wParam), static_cast<LPARAM>(r.lParam));
  return 0;
}

void ServeOne(const Published& p, int conn) {
  Request r{};
  if (!SameUser(conn) || !ReadAll(conn, &r, sizeof r, 1000)) return;
  Bounds rect{};
  const int64_t result = Apply(p, r, conn, &rect);
  if (WriteAll(conn, &result, sizeof result) && r.kind == kRect && result) WriteAll(conn, &rect, sizeof rect);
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
  Published p{hwnd, -1, folder + "/" + name, folder + "/" + name + ".cls", folder + "/" + name + ".ttl", TitleOf(hwnd)};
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
  char cls[kClassMax + 1] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  // The title first: a finder that sees the class sees the title with it.
  if (!kernel::WriteFileAtomic(p.titlePath, p.title) || !kernel::WriteFileAtomic(p.classPath, cls)) {
    close(p.fd);
    unlink(p.titlePath.c_str());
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
    unlink(v[i].titlePath.c_str());
    unlink(v[i].socketPath.c_str());
    v.erase(v.begin() + static_cast<long>(i));
    return;
  }
}

bool Any() { return !Mine().empty(); }

void Retitled(HWND hwnd, const char* title) {
  for (Published& p : Mine())
    if (p.hwnd == hwnd && p.title != title && kernel::WriteFileAtomic(p.titlePath, title)) p.title = title;
}

HWND Find(const char* className, const char* title) {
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
    std::string cls, shown;
    if (!ReadBounded(folder + "/" + n, kClassMax, cls) || strcasecmp(cls.c_str(), className) != 0) continue;
    if (title && (!ReadBounded(socketPath + ".ttl", kTitleMax, shown) || shown != title)) continue;
    int fd = Connect(socketPath);
    if (fd < 0) {  // its process is gone: the entry is stale
      if (errno == ECONNREFUSED || errno == ENOENT) {
        unlink(socketPath.c_str());
        unlink((folder + "/" + n).c_str());
        unlink((socketPath + ".ttl").c_str());
      }
      continue;
    }
    close(fd);
    auto& known = Remotes();
    size_t i = 0;
    while (i < known.size() && known[i] != socketPath) ++i;
    if (i == known.size()) known.push_back(socketPath);
    return reinterpret_cast<HWND>(kRemoteBase + 4 * i);
  }
  return nullptr;
}

bool IsRemote(HWND hwnd) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  return v >= kRemoteBase && v < kRemoteBase + 4 * Remotes().size() && (v - kRemoteBase) % 4 == 0;
}

namespace {
// The other process's answer to a request (and what follows a nonzero one,
// replySize bytes into reply); 0 when it cannot be had.
int64_t Ask(HWND hwnd, const Request& r, const void* extra, size_t extraSize, void* reply = nullptr,
            size_t replySize = 0) {
  if (!IsRemote(hwnd)) return 0;
  int fd = Connect(Remotes()[(reinterpret_cast<uintptr_t>(hwnd) - kRemoteBase) / 4]);
  if (fd < 0) return 0;
  int64_t result = 0;
  if (!WriteAll(fd, &r, sizeof r) || (extraSize && !WriteAll(fd, extra, extraSize)) ||
      !ReadAll(fd, &result, sizeof result, 5000) || (result && replySize && !ReadAll(fd, reply, replySize, 5000)))
    result = 0;
  close(fd);
  return result;
}
}  // namespace

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return static_cast<LRESULT>(
      Ask(hwnd, {msg, kMessage, static_cast<int64_t>(wParam), static_cast<int64_t>(lParam)}, nullptr, 0));
}

BOOL Place(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // A handle of this process means nothing there: only the named z-orders cross.
  if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM && insertAfter != HWND_TOPMOST &&
      insertAfter != HWND_NOTOPMOST) {
    insertAfter = HWND_TOP;
    flags |= SWP_NOZORDER;
  }
  const Placement q{static_cast<int32_t>(reinterpret_cast<intptr_t>(insertAfter)), x, y, cx, cy, flags};
  return Ask(hwnd, {WM_NULL, kPlace, 0, 0}, &q, sizeof q) ? TRUE : FALSE;
}

BOOL Show(HWND hwnd, int cmd) { return Ask(hwnd, {WM_NULL, kShow, cmd, 0}, nullptr, 0) ? TRUE : FALSE; }

BOOL IsVisible(HWND hwnd) { return Ask(hwnd, {WM_NULL, kVisible, 0, 0}, nullptr, 0) ? TRUE : FALSE; }

BOOL WindowRect(HWND hwnd, RECT* rect) {
  Bounds q{};
  if (!Ask(hwnd, {WM_NULL, kRect, 0, 0}, nullptr, 0, &q, sizeof q)) return FALSE;
  *rect = RECT{q.left, q.top, q.right, q.bottom};
  return TRUE;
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

namespace remote {

namespace {
int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  if (pid > 0) return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
  (void)pid;
  return -1;
}
}  // namespace

Awaited WaitForWindow(const char* className, const char* title, pid_t pid, int timeoutMs) {
  Awaited a;
  const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
  // The watch is made before the first look: a window published between
  // the two still wakes the wait.
  const std::string folder = Folder();
  int watch = -1;
  if (kernel::MakeFolders(folder)) {
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0 && inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
      close(watch);
      watch = -1;
    }
  }
  const int child = OpenPidFd(pid);
  bool childKnown = pid > 0;  // false once waitpid says it is not ours
  // Without a watch (or a way to hear the child end) the wait looks again
  // after a pause that grows, never in a tight loop.
  int pause = 10;
  for (;;) {
    if ((a.window = FindWindowA(className, title)) != nullptr) {
      a.outcome = Awaited::kShown;
      break;
    }
    if (childKnown) {
      int status = 0;
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        a.outcome = Awaited::kExited;
        a.status = status;
        break;
      }
      if (r < 0 && errno == ECHILD) childKnown = false;
    }
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      a.outcome = Awaited::kTimedOut;
      break;
    }
    pollfd fds[2];
    nfds_t n = 0;
    if (watch >= 0) fds[n++] = {watch, POLLIN, 0};
    if (child >= 0) fds[n++] = {child, POLLIN, 0};
    int ms = static_cast<int>(left);
    if (watch < 0 || (pid > 0 && child < 0)) {
      ms = ms < pause ? ms : pause;
      pause = pause < 160 ? pause * 2 : 320;
    }
    if (poll(fds, n, ms) > 0) {
      if (watch >= 0 && (fds[0].revents & POLLIN)) {
        alignas(inotify_event) char events[4096];
        while (read(watch, events, sizeof events) > 0) {
        }
      }
      // A child that is not ours (nobody to reap it) ends the wait here.
      const pollfd& last = fds[n - 1];
      if (!childKnown && child >= 0 && last.fd == child && (last.revents & POLLIN)) {
        if ((a.window = FindWindowA(className, title)) != nullptr) {
          a.outcome = Awaited::kShown;
        } else {
          a.outcome = Awaited::kExited;
          a.status = -1;
        }
        break;
      }
    }
  }
  if (watch >= 0) close(watch);
  if (child >= 0) close(child);
  return a;
}

}  // namespace remote
