// The server file commands against an FTP server on the loopback address
// (one server, started here in a process of its own, for both sides of
// every figure: the plain one below, or with --python the tests' own, whose
// listing loop would hide both sides of the listing figure), in the
// running application, headless:
//   - listing: a folder of 10,000 project files entered by a double click in
//     "ネット上のファイルを開く" (command 165) until its list is filled and
//     painted, against a bare libcurl LIST of the same folder into memory
//     on a connection kept by the handle (the dialog's is made by its
//     connect button before; the same LIST on a new connection is printed
//     beside it); best of 5 listings in each run; target: at
//     most 2 times; the folder of 20,000 against that of 10,000: at most 2.2
//     times;
//   - fetch: a file of 100 MB chosen and opened through 165 (its type's
//     reader here does nothing, so what is timed is the fetch the command
//     makes) from the open button until the reader is called, against a
//     bare libcurl fetch of the same file into a file of the same folder,
//     flushed as the command flushes its copy; target: at most 1.2 times;
//   - put: a file of 100 MB put through "ネット上にファイルを保存" (command
//     166; its type's writer copies the bytes into the command's local
//     file, which is not timed) from the writer's return until the dialog
//     has ended (the folder's listing for the overwrite question, the put
//     under a name of its own and its rename, the local copy deleted),
//     against a bare libcurl upload of the same file; target: at most 1.2
//     times.
// Best of the runs; the figures and whether they meet the targets are
// printed, nothing here decides them. Pin it to one core or two with
// taskset; the commands run on the interface thread alone (the server is
// another process).
//
// bench_netfiles [runs] [--python] [--list]   (--python: the tests' server in
// place of the plain one below; --list: the listing figures alone, for a
// profile of the listing that the transfers would drown)
#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/shellsvc.h"
#include "core/io/filedialog.h"
#include "core/shell/globals.h"
#include "core/shell/serverfiles.h"
#include "platform/inet/tests/ftpserver.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

constexpr size_t kBigBytes = 100u << 20;
constexpr int kListRounds = 5;  // listings of each folder and side in a run
const char* const kUser = "tekuma";
const char* const kPassword = "secret";

std::string g_payload;        // the bytes of the 100 MB file
double g_readerCalled = 0;    // when the bench type's reader was last called
double g_writerReturned = 0;  // when its writer last returned

int BenchReader(char*, LONG, LONG, int) {
  g_readerCalled = Now();
  return 0;
}

int BenchWriter(char* path, int) {
  // The command hands the path as Windows names it.
  const int out = ::open(winpath::LinuxOf(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  size_t done = 0;
  while (done < g_payload.size()) {
    const ssize_t w = ::write(out, g_payload.data() + done, g_payload.size() - done);
    if (w <= 0) break;
    done += size_t(w);
  }
  ::close(out);
  g_writerReturned = Now();
  return done == g_payload.size() ? 0 : -1;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// ---- A plain FTP server in a child process ------------------------------------------
//
// The tests' Python server spends most of a large folder's listing in its
// own loop, which would hide both sides behind it; this one answers the
// same commands as that one does (passive data connections, unix listing
// lines, the folder and file commands) at the speed of the system calls.
// Each control connection is served by a child of its own; paths stay
// inside the served folder.
class PlainFtpServer {
 public:
  PlainFtpServer(const std::string& root, const std::string& user, const std::string& password) {
    const int listener = Listen(&port_);
    if (listener < 0) return;
    // The listing of each folder is only read by the server, never by
    // the sides it serves: learnt once, so that both sides meet a server
    // that lists at the speed of a copy.
    Learn(root);
    if (DIR* d = opendir(root.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') Learn(root + "/" + e->d_name);
      closedir(d);
    }
    pid_ = fork();
    if (pid_ == 0) {
      signal(SIGCHLD, SIG_IGN);  // children of connections are reaped by the system
      for (;;) {
        const int c = accept(listener, nullptr, nullptr);
        if (c < 0) continue;
        if (fork() == 0) {
          close(listener);
          Session(c, root, user, password);
          _exit(0);
        }
        close(c);
      }
    }
    close(listener);
    if (pid_ < 0) port_ = 0;
  }
  ~PlainFtpServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PlainFtpServer(const PlainFtpServer&) = delete;
  PlainFtpServer& operator=(const PlainFtpServer&) = delete;
  unsigned short Port() const { return port_; }

 private:
  // A socket listening on 127.0.0.1 at a port the system picks.
  static int Listen(unsigned short* port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 16) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      if (s >= 0) close(s);
      return -1;
    }
    *port = ntohs(a.sin_port);
    return s;
  }

  // A folder's listing lines, sorted by name.
  static bool Build(const std::string& dir, std::string* out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    out->clear();
    char row[600];
    for (const std::string& n : names) {
      struct stat es {};
      if (stat((dir + "/" + n).c_str(), &es) != 0) continue;
      std::snprintf(row, sizeof row, "%crw-r--r--   1 ftp  ftp  %8lld Jan 01 00:00 %s\r\n",
                    S_ISDIR(es.st_mode) ? 'd' : '-', static_cast<long long>(es.st_size), n.c_str());
      *out += row;
    }
    return true;
  }

  // The folders' listings as the server found them at its start, each
  // with the folder's change time; kept by every connection's child.
  struct Cached {
    timespec changed{};
    std::string text;
  };
  static std::map<std::string, Cached>& Cache() {
    static std::map<std::string, Cached> cache;
    return cache;
  }
  static void Learn(const std::string& dir) {
    struct stat st {};
    Cached c;
    if (stat(dir.c_str(), &st) != 0 || !Build(dir, &c.text)) return;
    c.changed = st.st_mtim;
    Cache()[dir] = std::move(c);
  }
  // A folder's listing: the one learnt at the start while the folder has
  // not changed since (a file of it that grew in place would not show; the
  // benchmark changes none), else read now.
  static bool Listing(const std::string& dir, std::string* out) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const auto it = Cache().find(dir);
    if (it != Cache().end() && it->second.changed.tv_sec == st.st_mtim.tv_sec &&
        it->second.changed.tv_nsec == st.st_mtim.tv_nsec) {
      *out = it->second.text;
      return true;
    }
    return Build(dir, out);
  }

  static bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= size_t(w);
    }
    return true;
  }
  static void Say(int c, const std::string& text) {
    const std::string line = text + "\r\n";
    SendAll(c, line.data(), line.size());
  }

  // The virtual path of a name against the current folder, with "." and
  // ".." resolved inside the root.
  static std::string Where(const std::string& cwd, const std::string& arg) {
    const std::string p = !arg.empty() && arg[0] == '/' ? arg : cwd + "/" + arg;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= p.size()) {
      size_t end = p.find('/', at);
      if (end == std::string::npos) end = p.size();
      const std::string seg = p.substr(at, end - at);
      if (seg == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!seg.empty() && seg != ".") {
        parts.push_back(seg);
      }
      at = end + 1;
    }
    std::string out;
    for (const std::string& s : parts) out += "/" + s;
    return out.empty() ? "/" : out;
  }

  static void Session(int c, const std::string& root, const std::string& user, const std::string& password) {
    int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string cwd = "/", named, renaming, in;
    bool ok = false;
    int passive = -1;
    auto data = [&passive]() {
      const int d = passive < 0 ? -1 : accept(passive, nullptr, nullptr);
      if (passive >= 0) close(passive);
      passive = -1;
      return d;
    };
    Say(c, "220 ready");
    char buf[4096];
    for (;;) {
      const size_t eol = in.find('\n');
      if (eol == std::string::npos) {
        const ssize_t r = recv(c, buf, sizeof buf, 0);
        if (r <= 0) return;
        in.append(buf, size_t(r));
        continue;
      }
      std::string line = in.substr(0, eol);
      in.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t sp = line.find(' ');
      std::string cmd = line.substr(0, sp), arg = sp == std::string::npos ? "" : line.substr(sp + 1);
      for (char& ch : cmd) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      const std::string v = Where(cwd, arg), real = root + v;
      struct stat st {};
      const bool there = stat(real.c_str(), &st) == 0;
      if (cmd == "USER") {
        named = arg;
        Say(c, "331 password");
      } else if (cmd == "PASS") {
        ok = named == user && arg == password;
        Say(c, ok ? "230 in" : "530 refused");
      } else if (cmd == "QUIT") {
        Say(c, "221 bye");
        return;
      } else if (!ok) {
        Say(c, "530 not logged in");
      } else if (cmd == "PWD") {
        Say(c, "257 \"" + cwd + "\"");
      } else if (cmd == "CWD") {
        if (there && S_ISDIR(st.st_mode)) cwd = v;
        Say(c, there && S_ISDIR(st.st_mode) ? "250 ok" : "550 no such folder");
      } else if (cmd == "TYPE") {
        Say(c, "200 ok");
      } else if (cmd == "EPSV" || cmd == "PASV") {
        if (passive >= 0) close(passive);
        unsigned short port = 0;
        passive = Listen(&port);
        Say(c, cmd == "EPSV"
                   ? "229 passive (|||" + std::to_string(port) + "|)"
                   : "227 passive (127,0,0,1," + std::to_string(port >> 8) + "," + std::to_string(port & 255) + ")");
      } else if (cmd == "LIST" || cmd == "NLST") {
        const std::string target = Where(cwd, !arg.empty() && arg[0] == '-' ? "" : arg);
        std::string out;
        if (!Listing(root + target, &out)) {
          Say(c, "550 no such folder");
          continue;
        }
        Say(c, "150 listing");
        const int dc = data();
        if (dc >= 0) {
          SendAll(dc, out.data(), out.size());
          close(dc);
        }
        Say(c, "226 done");
      } else if (cmd == "SIZE") {
        Say(c, there && S_ISREG(st.st_mode) ? "213 " + std::to_string(st.st_size) : "550 no such file");
      } else if (cmd == "RETR") {
        const int fd = there && S_ISREG(st.st_mode) ? open(real.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (fd < 0) {
          Say(c, "550 no such file");
          continue;
        }
        Say(c, "150 sending");
        const int dc = data();
        off_t at = 0;
        while (dc >= 0 && at < st.st_size && sendfile(dc, fd, &at, size_t(st.st_size - at)) > 0) {
        }
        close(fd);
        if (dc >= 0) close(dc);
        Say(c, "226 done");
      } else if (cmd == "STOR") {
        if (there && S_ISDIR(st.st_mode)) {
          Say(c, "553 a folder has that name");
          continue;
        }
        const int fd = open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
          Say(c, "550 cannot write");
          continue;
        }
        Say(c, "150 receiving");
        const int dc = data();
        std::vector<char> chunk(1 << 18);
        bool whole = dc >= 0;
        for (ssize_t r; whole && (r = recv(dc, chunk.data(), chunk.size(), 0)) > 0;)
          whole = write(fd, chunk.data(), size_t(r)) == r;
        close(fd);
        if (dc >= 0) close(dc);
        Say(c, whole ? "226 stored" : "451 not stored");
      } else if (cmd == "RNFR") {
        renaming = real;
        Say(c, there ? "350 ready" : "550 no such file");
      } else if (cmd == "RNTO") {
        if (renaming.empty() || access(renaming.c_str(), F_OK) != 0)
          Say(c, "503 RNFR first");
        else if (there && S_ISDIR(st.st_mode))
          Say(c, "553 a folder has that name");
        else
          Say(c, rename(renaming.c_str(), real.c_str()) == 0 ? "250 renamed" : "550 not renamed");
        renaming.clear();
      } else if (cmd == "MKD") {
        Say(c, mkdir(real.c_str(), 0755) == 0 ? "257 \"" + v + "\" made" : "550 not made");
      } else if (cmd == "RMD") {
        Say(c, rmdir(real.c_str()) == 0 ? "250 removed" : "550 not removed");
      } else if (cmd == "DELE") {
        Say(c, there && S_ISREG(st.st_mode) && unlink(real.c_str()) == 0 ? "250 deleted" : "550 no such file");
      } else {
        Say(c, "502 not here");
      }
    }
  }

  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

// ---- The bare side: one libcurl easy transfer each ----------------------------

size_t IntoString(char* data, size_t size, size_t count, void* self) {
  static_cast<std::string*>(self)->append(data, size * count);
  return size * count;
}

size_t IntoFd(char* data, size_t size, size_t count, void* self) {
  const int fd = *static_cast<int*>(self);
  size_t done = 0, n = size * count;
  while (done < n) {
    const ssize_t w = ::write(fd, data + done, n - done);
    if (w <= 0) return 0;
    done += size_t(w);
  }
  return n;
}

size_t FromFd(char* data, size_t size, size_t count, void* self) {
  const ssize_t r = ::read(*static_cast<int*>(self), data, size * count);
  return r < 0 ? CURL_READFUNC_ABORT : size_t(r);
}

CURL* BareEasy(const std::string& url) {
  CURL* e = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_USERNAME, kUser);
  curl_easy_setopt(e, CURLOPT_PASSWORD, kPassword);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  return e;
}

// The folder's listing on the handle (a connection it keeps, as the
// dialog keeps its own, or a new one when it has none); its line count
// into *lines, or -1 when it failed. Its text goes into a buffer kept from
// one listing to the next, as the dialog's connection keeps its own: a new
// one's growth costs what the allocator's state of the moment makes it.
double BareList(CURL* e, const std::string& base, const std::string& folder, long* lines) {
  static std::string text;
  text.clear();
  const double t0 = Now();
  curl_easy_setopt(e, CURLOPT_URL, (base + folder + "/").c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &IntoString);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &text);
  const bool ok = curl_easy_perform(e) == CURLE_OK;
  const double t = Now() - t0;
  *lines = ok ? long(std::count(text.begin(), text.end(), '\n')) : -1;
  return t;
}

// The remote file into the local path, flushed; the bytes come, or 0.
double BareFetch(const std::string& url, const std::string& local, size_t* bytes) {
  const double t0 = Now();
  int fd = ::open(local.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  CURL* e = BareEasy(url);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &IntoFd);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &fd);
  const bool ok = fd >= 0 && curl_easy_perform(e) == CURLE_OK;
  curl_easy_cleanup(e);
  if (ok) ::fsync(fd);
  struct stat st {};
  *bytes = ok && fstat(fd, &st) == 0 ? size_t(st.st_size) : 0;
  if (fd >= 0) ::close(fd);
  return Now() - t0;
}

double BarePut(const std::string& local, const std::string& url, bool* ok) {
  const double t0 = Now();
  int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
  CURL* e = BareEasy(url);
  curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, &FromFd);
  curl_easy_setopt(e, CURLOPT_READDATA, &fd);
  curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(kBigBytes));
  *ok = fd >= 0 && curl_easy_perform(e) == CURLE_OK;
  curl_easy_cleanup(e);
  if (fd >= 0) ::close(fd);
  return Now() - t0;
}

// ---- The dialogs' side -------------------------------------------------------------

void Press(HWND dlg, int id) { SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id))); }

LRESULT Count(HWND dlg, int list) { return SendDlgItemMessageA(dlg, list, LB_GETCOUNT, 0, 0); }

// A click (or a double click) on the entry of that name; false when the
// list has none.
bool Choose(HWND dlg, int list, const char* name, bool twice) {
  const LRESULT at = SendDlgItemMessageA(dlg, list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name));
  if (at < 0) return false;
  SendDlgItemMessageA(dlg, list, LB_SETCURSEL, WPARAM(at), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(list, twice ? LBN_DBLCLK : LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, list)));
  return true;
}

// The bench's file type in the dialog's type box; false when it is not there.
bool ChooseBenchType(HWND dlg, int combo) {
  const LRESULT n = SendDlgItemMessageA(dlg, combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char label[512] = {};
    SendDlgItemMessageA(dlg, combo, CB_GETLBTEXT, WPARAM(i), LPARAM(label));
    if (!std::strstr(label, "*.bin")) continue;
    SendDlgItemMessageA(dlg, combo, CB_SETCURSEL, WPARAM(i), 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, combo)));
    return true;
  }
  return false;
}

struct Figures {
  double list[2] = {1e9, 1e9}, bareList[2] = {1e9, 1e9}, freshList[2] = {1e9, 1e9};
  long listed[2] = {0, 0}, bareLines[2] = {0, 0};
  double fetch = 1e9, bareFetch = 1e9, put = 1e9, barePut = 1e9;
  size_t fetched = 0, bareFetched = 0, put_bytes = 0;
  bool bareFetchOk = true, barePutOk = true;
  std::string failed;
};

void Fail(Figures& f, const std::string& why) {
  if (f.failed.empty()) f.failed = why;
}

void Measure(Figures& f, const std::string& srv, const std::string& local, unsigned short port, int runs,
             bool listOnly) {
  const std::string base = "ftp://127.0.0.1:" + std::to_string(port) + "/";
  const char* const folders[2] = {"list10000", "list20000"};
  const std::string portText = std::to_string(port);
  // Every connect button's login box is answered with the user and port.
  const auto answerLogin = [portText]() {
    script::OnDialog(
        "接続ﾀﾞｲｱﾛｸﾞ",
        [portText](HWND d) {
          SetDlgItemTextA(d, 1008, kUser);
          SetDlgItemTextA(d, 1009, kPassword);
          SetDlgItemTextA(d, 1010, portText.c_str());
          script::PressButton(d, IDOK);
        },
        false);
  };
  answerLogin();

  // The bare listing's connection, made and logged in once (untimed), as
  // the dialog's is by its connect button before the folder is entered.
  CURL* bare = BareEasy(base);
  long warm = 0;
  BareList(bare, base, "", &warm);
  for (int r = 0; r < runs; ++r) {
    // Listing: both sides, in turn, a few times each (a listing is short
    // next to the transfers, and the best of more of them is steadier).
    for (int k = 0; k < kListRounds; ++k)
      for (int i = 0; i < 2; ++i) {
        long lines = 0;
        f.bareList[i] = std::min(f.bareList[i], BareList(bare, base, folders[i], &lines));
        f.bareLines[i] = lines;
        CURL* fresh = BareEasy(base);
        f.freshList[i] = std::min(f.freshList[i], BareList(fresh, base, folders[i], &lines));
        curl_easy_cleanup(fresh);
      }
    script::OnDialog("ネット上のファイルを開く", [&](HWND dlg) {
      SetDlgItemTextA(dlg, 40001, "127.0.0.1");
      Press(dlg, 40008);
      for (int k = 0; k < kListRounds; ++k)
        for (int i = 0; i < 2; ++i) {
          const double t0 = Now();
          if (!Choose(dlg, 40007, folders[i], true)) return Fail(f, std::string("no folder ") + folders[i]);
          hostview::Drain();  // the filled list painted, as the user sees it
          const double t = Now() - t0;
          f.list[i] = std::min(f.list[i], t);
          f.listed[i] = long(Count(dlg, 40007));
          if (!Choose(dlg, 40007, "上へ移動", true)) return Fail(f, "no up entry");
        }
      script::PressButton(dlg, IDCANCEL);
    });
    CLI_ExecTkmdCommand(165);
    hostview::Drain();
    if (listOnly) continue;

    // Fetch: the bare one, then the command's.
    size_t got = 0;
    f.bareFetch = std::min(f.bareFetch, BareFetch(base + "big/data.bin", local + "/bare.bin", &got));
    f.bareFetched = got;
    f.bareFetchOk = f.bareFetchOk && got == kBigBytes;
    ::unlink((local + "/bare.bin").c_str());
    double pressed = 0;
    script::OnMessageBox("", IDOK, false);
    script::OnDialog("ネット上のファイルを開く", [&](HWND dlg) {
      SetDlgItemTextA(dlg, 40001, "127.0.0.1");
      Press(dlg, 40008);
      if (!ChooseBenchType(dlg, 40004)) return Fail(f, "the open dialog has no bench type");
      if (!Choose(dlg, 40007, "big", true) || !Choose(dlg, 40007, "data.bin", false))
        return Fail(f, "no big/data.bin in the open dialog");
      g_readerCalled = 0;
      pressed = Now();
      Press(dlg, IDOK);
    });
    CLI_ExecTkmdCommand(165);
    hostview::Drain();
    if (g_readerCalled == 0 || APP_DownloadedFiles.empty()) {
      Fail(f, "the fetched file was not opened");
    } else {
      f.fetch = std::min(f.fetch, g_readerCalled - pressed);
      struct stat st {};
      f.fetched =
          stat(winpath::LinuxOf(APP_DownloadedFiles.back().Address.c_str()).c_str(), &st) == 0 ? size_t(st.st_size) : 0;
    }
    APP_DeleteServerFiles();

    // Put: the bare one, then the command's.
    bool ok = false;
    f.barePut = std::min(f.barePut, BarePut(srv + "/big/data.bin", base + "up/bare.bin", &ok));
    f.barePutOk = f.barePutOk && ok;
    ::unlink((srv + "/up/bare.bin").c_str());
    ::unlink((srv + "/up/put.bin").c_str());
    double ended = 0;
    g_writerReturned = 0;
    script::OnDialog("ネット上にファイルを保存", [&](HWND dlg) {
      SetDlgItemTextA(dlg, 40101, "127.0.0.1");
      Press(dlg, 40108);
      if (!ChooseBenchType(dlg, 40104)) return Fail(f, "the save dialog has no bench type");
      if (!Choose(dlg, 40107, "up", true)) return Fail(f, "no folder up in the save dialog");
      SetDlgItemTextA(dlg, 40110, "put.bin");
      Press(dlg, IDOK);
      ended = Now();
    });
    CLI_ExecTkmdCommand(166);
    hostview::Drain();
    struct stat st {};
    f.put_bytes = stat((srv + "/up/put.bin").c_str(), &st) == 0 ? size_t(st.st_size) : 0;
    if (g_writerReturned == 0 || f.put_bytes != kBigBytes)
      Fail(f, "the put did not leave the file whole on the server");
    else
      f.put = std::min(f.put, ended - g_writerReturned);
    APP_DeleteServerFiles();
    script::Reset();
    answerLogin();
  }
  curl_easy_cleanup(bare);
}

// The 100 MB file's bytes.
std::string Payload() {
  std::string bytes(kBigBytes, '\0');
  unsigned seed = 12345;
  for (char& c : bytes) c = char((seed = seed * 1103515245u + 12345u) >> 24);
  return bytes;
}

bool MakeServerFolder(const std::string& srv) {
  for (const char* sub : {"/list10000", "/list20000", "/big", "/up"})
    if (::mkdir((srv + sub).c_str(), 0755) != 0) return false;
  for (int n : {10000, 20000})
    for (int i = 0; i < n; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/list%d/plan%05d.kmd", n, i);
      const int fd = ::open((srv + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return false;
      ::close(fd);
    }
  return WriteWhole(srv + "/big/data.bin", g_payload);
}

const char* Verdict(double ratio, double target) { return ratio <= target ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool python = false, listOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--python") == 0)
      python = true;
    else if (std::strcmp(argv[i], "--list") == 0)
      listOnly = true;
    else
      runs = std::max(1, std::atoi(argv[i]));
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  g_payload = Payload();
  const std::string folder = benchutil::MakeFolder();
  if (folder.empty()) _exit(1);
  const std::string srv = folder + "/srv";
  if (::mkdir(srv.c_str(), 0755) != 0 || !MakeServerFolder(srv)) {
    std::fprintf(stderr, "bench_netfiles: the server's folder could not be made in %s\n", folder.c_str());
    _exit(1);
  }
  // The server starts before the application and without the payload in
  // memory, so that the child of each connection is made quickly.
  g_payload = std::string();
  std::unique_ptr<PlainFtpServer> plain;
  std::unique_ptr<loopback::FtpServer> tests;
  unsigned short port = 0;
  if (python) {
    tests = std::make_unique<loopback::FtpServer>(srv, kUser, kPassword);
    port = tests->Port();
  } else {
    plain = std::make_unique<PlainFtpServer>(srv, kUser, kPassword);
    port = plain->Port();
  }
  if (port == 0) {
    std::fprintf(stderr, "bench_netfiles: the FTP server did not start\n");
    _exit(1);
  }
  g_payload = Payload();
  hostview::View v;
  if (!hostview::Start(v, "bench_netfiles")) _exit(1);
  script::SetEcho(false);
  FileDialogs.RegisterFileType("ﾍﾞﾝﾁﾌｧｲﾙ", "*.bin", &BenchReader, &BenchWriter, 0);
  const int processors = kernel::ProcessorCount();
  std::printf("processors (affinity): %d   threads: 1 (the interface thread; the server, %s, is another process)\n",
              processors, python ? "the tests' Python one" : "a plain one in C++");
  std::printf("(best of %d runs each)\n", runs);
  Figures f;
  Measure(f, srv, v.dir, port, runs, listOnly);
  plain.reset();
  tests.reset();
  benchutil::RemoveFolder(folder);
  if (!f.failed.empty()) {
    std::fprintf(stderr, "bench_netfiles: %s\n", f.failed.c_str());
    benchutil::RemoveFolder(v.dir);
    _exit(1);
  }
  for (int i = 0; i < 2; ++i) {
    const double ratio = f.list[i] / std::max(f.bareList[i], 1e-9);
    std::printf(
        "%5d entries: dialog list %.2f ms (%ld rows), bare LIST %.2f ms (%ld lines; %.2f ms on a new connection), "
        "ratio %.2f (%.2f against the new connection's)",
        i ? 20000 : 10000, f.list[i] * 1e3, f.listed[i], f.bareList[i] * 1e3, f.bareLines[i], f.freshList[i] * 1e3,
        ratio, f.list[i] / std::max(f.freshList[i], 1e-9));
    // The 20,000 entries' target is against the 10,000 (below).
    if (i == 0) std::printf(" (target <= 2: %s)", Verdict(ratio, 2));
    std::printf("\n");
  }
  const double grow = f.list[1] / std::max(f.list[0], 1e-9);
  std::printf("20,000 against 10,000 entries: dialog %.2f, bare %.2f (target <= 2.2 for the dialog: %s)\n", grow,
              f.bareList[1] / std::max(f.bareList[0], 1e-9), Verdict(grow, 2.2));
  if (listOnly) {
    benchutil::RemoveFolder(v.dir);
    _exit(0);
  }
  const double fetchRatio = f.fetch / std::max(f.bareFetch, 1e-9);
  std::printf(
      "100 MB fetch: through 165 %.2f ms (%zu bytes), bare %.2f ms (%zu bytes%s), ratio %.2f "
      "(target <= 1.2: %s)\n",
      f.fetch * 1e3, f.fetched, f.bareFetch * 1e3, f.bareFetched, f.bareFetchOk ? "" : ", FAILED", fetchRatio,
      Verdict(fetchRatio, 1.2));
  const double putRatio = f.put / std::max(f.barePut, 1e-9);
  std::printf("100 MB put: through 166 %.2f ms (%zu bytes), bare %.2f ms%s, ratio %.2f (target <= 1.2: %s)\n",
              f.put * 1e3, f.put_bytes, f.barePut * 1e3, f.barePutOk ? "" : " (FAILED)", putRatio,
              Verdict(putRatio, 1.2));
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
