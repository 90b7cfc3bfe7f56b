#include "platform/inet/inet.h"

// The library's functions are reached through CurlLib below, never by name.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/kernel/paths.h"

namespace {

bool StartsNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool HasControl(const char* s) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
    if (*p < 0x20 || *p == 0x7F) return true;
  return false;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decoded; false on a broken escape or an escaped NUL.
bool Unescape(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    int hi = i + 2 < in.size() ? Hex(in[i + 1]) : -1, lo = hi < 0 ? -1 : Hex(in[i + 2]);
    if (lo < 0 || (hi == 0 && lo == 0)) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// libcurl, opened at the first download: linked, it and the twenty-odd
// libraries it needs (TLS, Kerberos, LDAP, ...) would be mapped and bound at
// the start of every program of the platform, a good part of the start of
// one that downloads nothing. Where it cannot be opened each transfer
// fails as one that could not be made.
struct CurlLib {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  CURLcode (*easy_perform)(CURL*);
  void (*easy_reset)(CURL*);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

CURLcode NoSetopt(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode NoGetinfo(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }

// What a transfer meets without the library: no handle, no list.
CurlLib Absent() {
  CurlLib c;
  c.global_init = [](long) { return CURLE_FAILED_INIT; };
  c.easy_init = []() -> CURL* { return nullptr; };
  c.easy_setopt = NoSetopt;
  c.easy_getinfo = NoGetinfo;
  c.easy_perform = [](CURL*) { return CURLE_FAILED_INIT; };
  c.easy_reset = [](CURL*) {};
  c.easy_cleanup = [](CURL*) {};
  c.easy_strerror = [](CURLcode) { return "libcurl cannot be opened"; };
  c.multi_init = []() -> CURLM* { return nullptr; };
  c.multi_add_handle = [](CURLM*, CURL*) { return CURLM_BAD_HANDLE; };
  c.multi_remove_handle = [](CURLM*, CURL*) { return CURLM_BAD_HANDLE; };
  c.multi_perform = [](CURLM*, int*) { return CURLM_BAD_HANDLE; };
  c.multi_poll = [](CURLM*, struct curl_waitfd[], unsigned int, int, int*) { return CURLM_BAD_HANDLE; };
  c.multi_info_read = [](CURLM*, int*) -> CURLMsg* { return nullptr; };
  c.multi_cleanup = [](CURLM*) { return CURLM_BAD_HANDLE; };
  c.slist_append = [](curl_slist*, const char*) -> curl_slist* { return nullptr; };
  c.slist_free_all = [](curl_slist*) {};
  return c;
}

template <class F>
bool Bind(void* lib, const char* name, F& to) {
  void* f = dlsym(lib, name);
  if (f) to = reinterpret_cast<F>(f);
  return f != nullptr;
}

CurlLib Open() {
  // The library's name of binary compatibility since 7.16.
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  CurlLib c = Absent();
  if (!lib) return c;
  CurlLib got = c;
  const bool all =
      Bind(lib, "curl_global_init", got.global_init) && Bind(lib, "curl_easy_init", got.easy_init) &&
      Bind(lib, "curl_easy_setopt", got.easy_setopt) && Bind(lib, "curl_easy_getinfo", got.easy_getinfo) &&
      Bind(lib, "curl_easy_perform", got.easy_perform) && Bind(lib, "curl_easy_reset", got.easy_reset) &&
      Bind(lib, "curl_easy_cleanup", got.easy_cleanup) && Bind(lib, "curl_easy_strerror", got.easy_strerror) &&
      Bind(lib, "curl_multi_init", got.multi_init) && Bind(lib, "curl_multi_add_handle", got.multi_add_handle) &&
      Bind(lib, "curl_multi_remove_handle", got.multi_remove_handle) &&
      Bind(lib, "curl_multi_perform", got.multi_perform) && Bind(lib, "curl_multi_poll", got.multi_poll) &&
      Bind(lib, "curl_multi_info_read", got.multi_info_read) && Bind(lib, "curl_multi_cleanup", got.multi_cleanup) &&
      Bind(lib, "curl_slist_append", got.slist_append) && Bind(lib, "curl_slist_free_all", got.slist_free_all);
  if (!all) return c;  // the library stays open: nothing of it is called
  if (got.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return c;
  return got;
}

const CurlLib& Curl() {
  static const CurlLib lib = Open();
  return lib;
}

void InitCurl() { Curl(); }

}  // namespace

#undef curl_easy_setopt
#undef curl_easy_getinfo
#define curl_easy_init Curl().easy_init
#define curl_easy_setopt Curl().easy_setopt
#define curl_easy_getinfo Curl().easy_getinfo
#define curl_easy_perform Curl().easy_perform
#define curl_easy_reset Curl().easy_reset
#define curl_easy_cleanup Curl().easy_cleanup
#define curl_easy_strerror Curl().easy_strerror
#define curl_multi_init Curl().multi_init
#define curl_multi_add_handle Curl().multi_add_handle
#define curl_multi_remove_handle Curl().multi_remove_handle
#define curl_multi_perform Curl().multi_perform
#define curl_multi_poll Curl().multi_poll
#define curl_multi_info_read Curl().multi_info_read
#define curl_multi_cleanup Curl().multi_cleanup
#define curl_slist_append Curl().slist_append
#define curl_slist_free_all Curl().slist_free_all

namespace {

// The Linux path of a local file's object ("/home/u/a.kmd", "/C:/dir/a.kmd",
// "/C|/dir/a.kmd"); empty when it is none.
std::string LocalPath(const std::string& object) {
  std::string path;
  if (!Unescape(object, path) || path.empty()) return "";
  size_t q = path.find_first_of("?#");
  if (q != std::string::npos) path.resize(q);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) &&
      (path[2] == ':' || path[2] == '|')) {
    std::string win = path.substr(1);
    win[1] = ':';
    std::replace(win.begin(), win.end(), '/', '\\');
    return winpath::LinuxOf(win.c_str());
  }
  return path[0] == '/' ? path : "";
}

}  // namespace

BOOL AfxParseURLEx(const char* url, DWORD& service, std::string& server, std::string& object, unsigned short& port,
                   std::string& user, std::string& password) {
  service = AFX_INET_SERVICE_UNK;
  server.clear();
  object.clear();
  user.clear();
  password.clear();
  port = 0;
  if (!url || HasControl(url)) return FALSE;
  std::string s = url;
  size_t sep = s.find("://");
  if (sep == std::string::npos) return FALSE;
  std::string scheme = s.substr(0, sep), rest = s.substr(sep + 3);
  if (StartsNoCase(scheme, "http") && scheme.size() == 4) {
    service = AFX_INET_SERVICE_HTTP;
    port = INTERNET_DEFAULT_HTTP_PORT;
  } else if (StartsNoCase(scheme, "ftp") && scheme.size() == 3) {
    service = AFX_INET_SERVICE_FTP;
    port = INTERNET_DEFAULT_FTP_PORT;
  } else if (StartsNoCase(scheme, "file") && scheme.size() == 4) {
    service = AFX_INET_SERVICE_FILE;
  } else {
    return FALSE;
  }
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  object = slash == std::string::npos ? "/" : rest.substr(slash);
  if (service == AFX_INET_SERVICE_FILE) {
    // "file:///p" and "file://localhost/p" name this machine; "file://C:/p" a drive.
    if (authority.size() == 2 && std::isalpha(static_cast<unsigned char>(authority[0])) &&
        (authority[1] == ':' || authority[1] == '|')) {
      object = "/" + authority + object;
      authority.clear();
    }
    if (!authority.empty() && !StartsNoCase(authority, "localhost")) return FALSE;
    server = authority;
    return object.size() > 1 ? TRUE : FALSE;
  }
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    std::string credentials = authority.substr(0, at);
    authority = authority.substr(at + 1);
    size_t colon = credentials.find(':');
    user = credentials.substr(0, colon);
    if (colon != std::string::npos) password = credentials.substr(colon + 1);
  }
  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return FALSE;
    server = authority.substr(0, close + 1);
    std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return FALSE;
      portText = after.substr(1);
    }
  } else {
    size_t colon = authority.find(':');
    server = authority.substr(0, colon);
    if (colon != std::string::npos) portText = authority.substr(colon + 1);
  }
  if (server.empty()) return FALSE;
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit)) return FALSE;
    int p = std::atoi(portText.c_str());
    if (p < 1 || p > 65535) return FALSE;
    port = static_cast<unsigned short>(p);
  }
  return TRUE;
}

BOOL AfxParseURL(const char* url, DWORD& service, std::string& server, std::string& object, unsigned short& port) {
  std::string user, password;
  return AfxParseURLEx(url, service, server, object, port, user, password);
}

namespace inet {

// One transfer: a remote one through curl's multi interface, pulled by the
// reader, or a local file read directly.
class Transfer {
 public:
  ~Transfer() {
    if (m_multi && m_easy) curl_multi_remove_handle(m_multi, m_easy);
    if (m_easy) curl_easy_cleanup(m_easy);
    if (m_multi) curl_multi_cleanup(m_multi);
    if (m_fd >= 0) ::close(m_fd);
  }

  bool StartLocal(const std::string& path, uint64_t limit) {
    m_limit = limit;
    // Non-blocking open, so that a named pipe never stops the reader.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) return Fail("not a readable file");
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_total = static_cast<uint64_t>(st.st_size);
    if (m_total > m_limit) return Fail("larger than the limit");
    return true;
  }

  bool StartRemote(const std::string& url, bool http, const std::string& agent, const std::string& user,
                   const std::string& password, uint64_t limit) {
    InitCurl();
    m_limit = limit;
    m_http = http;
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_easy || !m_multi) return Fail("no transfer");
    curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,ftp");
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,ftp");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(m_easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    if (!agent.empty()) curl_easy_setopt(m_easy, CURLOPT_USERAGENT, agent.c_str());
    if (!user.empty()) curl_easy_setopt(m_easy, CURLOPT_USERNAME, user.c_str());
    if (!password.empty()) curl_easy_setopt(m_easy, CURLOPT_PASSWORD, password.c_str());
    if (http) curl_easy_setopt(m_easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_curlError);
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) return Fail("no transfer");
    // Open means: the answer has begun (or the transfer has ended).
    while (m_pending.empty() && !m_done) Pump();
    if (m_failed) return false;
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
      m_total = static_cast<uint64_t>(length);
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    m_status = status;
    return true;
  }

  UINT Read(void* out, UINT n) {
    if (m_failed || n == 0) return 0;
    if (m_fd >= 0) {
      if (m_received >= m_limit + 1) return 0;
      ssize_t got;
      do got = ::read(m_fd, out, n);
      while (got < 0 && errno == EINTR);
      if (got < 0) return Fail("read failed"), 0;
      m_received += static_cast<uint64_t>(got);
      if (m_received > m_limit) return Fail("larger than the limit"), 0;
      return static_cast<UINT>(got);
    }
    while (m_pending.size() == m_at && !m_done) Pump();
    if (m_failed && m_pending.size() == m_at) return 0;
    size_t take = std::min<size_t>(n, m_pending.size() - m_at);
    std::memcpy(out, m_pending.data() + m_at, take);
    m_at += take;
    if (m_at == m_pending.size()) {
      m_pending.clear();
      m_at = 0;
    }
    return static_cast<UINT>(take);
  }

  bool Failed() const { return m_failed; }
  const std::string& Error() const { return m_error; }
  uint64_t Total() const { return m_total; }
  uint64_t Received() const { return m_received; }
  long Status() const { return m_status; }

 private:
  static size_t OnData(char* data, size_t size, size_t count, void* self) {
    Transfer* t = static_cast<Transfer*>(self);
    size_t n = size * count;
    if (t->m_received + n > t->m_limit) {
      t->m_tooLarge = true;
      return 0;  // ends the transfer with an error
    }
    t->m_received += n;
    t->m_pending.append(data, n);
    return n;
  }

  void Pump() {
    int running = 0;
    if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
      Fail("transfer failed");
      m_done = true;
      return;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      m_done = true;
      if (msg->data.result != CURLE_OK)
        Fail(m_tooLarge || msg->data.result == CURLE_FILESIZE_EXCEEDED
                 ? "larger than the limit"
                 : (m_curlError[0] ? m_curlError : curl_easy_strerror(msg->data.result)));
    }
    if (!m_done && running == 0) m_done = true;
    if (!m_done) curl_multi_poll(m_multi, nullptr, 0, 200, nullptr);
  }

  bool Fail(const char* why) {
    if (!m_failed) m_error = why;
    m_failed = true;
    return false;
  }

  CURL* m_easy = nullptr;
  CURLM* m_multi = nullptr;
  int m_fd = -1;
  bool m_http = false, m_done = false, m_failed = false, m_tooLarge = false;
  std::string m_pending, m_error;
  size_t m_at = 0;
  uint64_t m_total = 0, m_received = 0, m_limit = 0;
  long m_status = 0;
  char m_curlError[CURL_ERROR_SIZE] = {};
};

}  // namespace inet

CInternetFile::CInternetFile(std::unique_ptr<inet::Transfer> t) : m_transfer(std::move(t)) {}
CInternetFile::~CInternetFile() = default;

UINT CInternetFile::Read(void* out, UINT n) { return m_transfer ? m_transfer->Read(out, n) : 0; }
uint64_t CInternetFile::GetLength() const { return m_transfer ? m_transfer->Total() : 0; }
void CInternetFile::Close() { m_transfer.reset(); }
bool CInternetFile::Failed() const { return m_transfer && m_transfer->Failed(); }
uint64_t CInternetFile::Received() const { return m_transfer ? m_transfer->Received() : 0; }

const std::string& CInternetFile::Error() const {
  static const std::string none;
  return m_transfer ? m_transfer->Error() : none;
}

BOOL CInternetFile::QueryInfo(DWORD query, DWORD& value) {
  if (!m_transfer) return FALSE;
  switch (query & ~HTTP_QUERY_FLAG_NUMBER) {
    case HTTP_QUERY_CONTENT_LENGTH:
      if (!m_transfer->Total()) return FALSE;
      value = static_cast<DWORD>(std::min<uint64_t>(m_transfer->Total(), 0xFFFFFFFFu));
      return TRUE;
    case HTTP_QUERY_STATUS_CODE:
      if (!m_transfer->Status()) return FALSE;
      value = static_cast<DWORD>(m_transfer->Status());
      return TRUE;
    default: return FALSE;
  }
}

CInternetSession::CInternetSession(const char* agent, DWORD_PTR, DWORD, const char*, const char*, DWORD)
    : m_agent(agent ? agent : "") {}
CInternetSession::~CInternetSession() = default;

CInternetFile* CInternetSession::OpenRemote(const std::string& url, bool http) {
  DWORD service;
  std::string server, object, user, password;
  unsigned short port;
  if (!AfxParseURLEx(url.c_str(), service, server, object, port, user, password)) return nullptr;
  auto t = std::make_unique<inet::Transfer>();
  if (!t->StartRemote(url, http, m_agent, user, password, m_limit)) return nullptr;
  return new CInternetFile(std::move(t));
}

CInternetFile* CInternetSession::OpenURL(const char* url, DWORD_PTR, DWORD, const char*, DWORD) {
  DWORD service;
  std::string server, object;
  unsigned short port;
  if (!AfxParseURL(url, service, server, object, port)) return nullptr;
  if (service == AFX_INET_SERVICE_FILE) {
    std::string path = LocalPath(object);
    if (path.empty()) return nullptr;
    auto t = std::make_unique<inet::Transfer>();
    if (!t->StartLocal(path, m_limit)) return nullptr;
    return new CInternetFile(std::move(t));
  }
  return OpenRemote(url, service == AFX_INET_SERVICE_HTTP);
}

CFtpConnection* CInternetSession::GetFtpConnection(const char* server, const char* user, const char* password,
                                                   unsigned short port, BOOL) {
  m_ftpError.clear();
  if (!server || !*server || HasControl(server) || std::strpbrk(server, "/\\@:?#") != nullptr) {
    m_ftpError = "bad server name";
    return nullptr;
  }
  if ((user && HasControl(user)) || (password && HasControl(password))) {
    m_ftpError = "bad user or password";
    return nullptr;
  }
  std::unique_ptr<CFtpConnection> c(new CFtpConnection(this, server, user ? user : "", password ? password : "",
                                                       port ? port : INTERNET_DEFAULT_FTP_PORT));
  // The login folder becomes the current folder.
  std::string pwd;
  if (!c->Commands({"PWD"}, &pwd) || pwd.empty()) {
    m_ftpError = c->m_error.empty() ? "no login folder" : c->m_error;
    return nullptr;
  }
  c->m_cwd = pwd;
  return c.release();
}

CFtpConnection::CFtpConnection(CInternetSession* session, std::string server, std::string user, std::string password,
                               unsigned short port)
    : m_session(session),
      m_server(std::move(server)),
      m_user(std::move(user)),
      m_password(std::move(password)),
      m_port(port) {}

CFtpConnection::~CFtpConnection() { Close(); }

void CFtpConnection::Close() {
  if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
  m_easy = nullptr;
}

CInternetFile* CFtpConnection::OpenFile(const char* object, DWORD, DWORD, DWORD_PTR) {
  if (!object || HasControl(object)) return nullptr;
  std::string path = object[0] == '/' ? object : std::string("/") + object;
  std::string url = "ftp://" + m_server + ":" + std::to_string(m_port) + path;
  auto t = std::make_unique<inet::Transfer>();
  if (!t->StartRemote(url, false, m_session->Agent(), m_user, m_password, m_session->ByteLimit())) return nullptr;
  return new CInternetFile(std::move(t));
}

// ---- FTP folders and files ------------------------------------------------------

namespace {

// One blocking exchange with the server: the responses go to *replies, the
// body (a listing, a fetched file) to the sink, an upload comes from the fd.
struct Exchange {
  std::string replies;
  std::string* body = nullptr;
  int out = -1, in = -1;
  uint64_t limit = 0, received = 0;
  bool tooLarge = false;

  static size_t OnReply(char* data, size_t size, size_t count, void* self) {
    static_cast<Exchange*>(self)->replies.append(data, size * count);
    return size * count;
  }
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    Exchange* e = static_cast<Exchange*>(self);
    size_t n = size * count;
    if (e->received + n > e->limit) {
      e->tooLarge = true;
      return 0;
    }
    e->received += n;
    if (e->body) {
      e->body->append(data, n);
      return n;
    }
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::write(e->out, data + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return 0;
      done += static_cast<size_t>(w);
    }
    return n;
  }
  static size_t OnUpload(char* data, size_t size, size_t count, void* self) {
    Exchange* e = static_cast<Exchange*>(self);
    ssize_t r;
    do r = ::read(e->in, data, size * count);
    while (r < 0 && errno == EINTR);
    return r < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(r);
  }
};

// Each byte that is not unreserved in an address is escaped.
std::string Escape(const std::string& segment) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : segment) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The folder the last "257" reply names: the text between its first pair
// of quotes, with doubled quotes taken as one.
std::string PwdOf(const std::string& replies) {
  std::string found;
  size_t at = 0;
  while ((at = replies.find("257 ", at)) != std::string::npos) {
    if (at == 0 || replies[at - 1] == '\n') {
      size_t q = replies.find('"', at);
      size_t eol = replies.find('\n', at);
      if (q != std::string::npos && q < eol) {
        std::string dir;
        for (size_t i = q + 1; i < replies.size() && replies[i] != '\r' && replies[i] != '\n'; ++i) {
          if (replies[i] == '"') {
            if (i + 1 < replies.size() && replies[i + 1] == '"') {
              dir += '"';
              ++i;
              continue;
            }
            break;
          }
          dir += replies[i];
        }
        found = dir;
      }
    }
    at += 4;
  }
  return found;
}

// Where the ninth blank-parted field of a unix listing line begins, found
// from a mask of the blanks of its first 64 bytes (the fields before the
// name mostly take some 50): false when it does not begin within them.
// `readable` bytes from the line's start may be read (the listing's text
// beyond the line): a line with 64 of them is read where it stands, as a
// copy would cost more than the rest.
bool NinthField(std::string_view line, size_t readable, const char*& start) {
  const size_t n = std::min<size_t>(line.size(), 64);
  char head[64];
  const char* bytes = line.data();
  if (readable < 64) {
    std::memset(head, ' ', sizeof head);
    std::memcpy(head, line.data(), n);
    bytes = head;
  }
  uint64_t blanks = n < 64 ? ~uint64_t(0) << n : 0;  // what follows the line counts as blank
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  for (int k = 0; k < 4; ++k) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    blanks |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, blank)))) << (16 * k);
  }
#else
  for (size_t i = 0; i < 64; ++i) blanks |= uint64_t(bytes[i] == ' ') << i;
#endif
  // A field begins at a byte that is no blank and follows a blank (or
  // begins the line); the first eight such beginnings are passed over.
  uint64_t begins = ~blanks & ((blanks << 1) | 1);
  for (int i = 0; i < 8; ++i) begins &= begins - 1;  // none left stays none
  if (!begins) return false;
  start = line.data() + __builtin_ctzll(begins);
  return true;
}

// The name of a listing line: unix form (nine fields, a link's target cut
// off) or DOS form (date, time, "<DIR>" or a size, name), a view of the
// line. Fields are parted by blanks; the name runs from its field's start
// to the line's end. A folder of thousands is read line by line, so the
// fields are stepped over in place, never copied; `readable` bytes from the
// line's start may be read, at least the line's own.
bool ParseListLine(std::string_view line, size_t readable, CFtpEntryView& e) {
  const char* p = line.data();
  const char* const end = p + line.size();
  // The next field's start, p past its end; false when none is left.
  const auto field = [&p, end](const char*& start) {
    while (p < end && *p == ' ') ++p;
    start = p;
    while (p < end && *p != ' ') ++p;
    return p > start;
  };
  const char* start = nullptr;
  if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
    // 01-01-20  12:00AM  <DIR>  name
    const char* kind = nullptr;
    if (!field(start) || !field(start) || !field(kind)) return false;
    const std::string_view kindText(kind, static_cast<size_t>(p - kind));
    if (!field(start)) return false;
    e.folder = kindText == "<DIR>";
    e.name = std::string_view(start, static_cast<size_t>(end - start));
    return true;
  }
  if (!NinthField(line, readable, start)) {
    if (line.size() <= 64) return false;  // the mask saw it whole
    for (int i = 0; i < 9; ++i)
      if (!field(start)) return false;
  }
  const char kind = line[0];
  e.folder = kind == 'd';
  e.name = std::string_view(start, static_cast<size_t>(end - start));
  if (kind == 'l') {
    const size_t arrow = e.name.find(" -> ");
    if (arrow != std::string_view::npos) e.name = e.name.substr(0, arrow);
  }
  return !e.name.empty();
}

}  // namespace

std::string CFtpConnection::Absolute(const char* name) const {
  std::string n = name ? name : "";
  if (!n.empty() && n[0] == '/') return n;
  std::string base = m_cwd.empty() ? "/" : m_cwd;
  if (base.back() != '/') base += '/';
  return base + n;
}

// "ftp://server:port/%2F..." names the path from the server's root, whatever
// the login folder is.
std::string CFtpConnection::UrlOf(const std::string& absolute, bool folder) const {
  std::string url = "ftp://" + m_server + ":" + std::to_string(m_port) + "/%2F";
  size_t at = 0;
  bool first = true;
  while (at <= absolute.size()) {
    size_t end = absolute.find('/', at);
    if (end == std::string::npos) end = absolute.size();
    std::string seg = absolute.substr(at, end - at);
    if (!seg.empty()) {
      if (!first) url += '/';
      url += Escape(seg);
      first = false;
    }
    at = end + 1;
  }
  if (folder && url.back() != '/') url += '/';
  return url;
}

namespace {

// The connection's transfer handle made ready for one exchange: made at
// the first, and from then on cleared of the last exchange's settings but
// not of its live control connection, which curl takes again while the
// server keeps it (and replaces when the server has closed it), so that
// each exchange after the first needs no new connection and login.
CURL* Easy(void*& handle, const std::string& url, const std::string& user, const std::string& password, Exchange& x,
           curl_slist* commands) {
  InitCurl();
  if (handle)
    curl_easy_reset(static_cast<CURL*>(handle));
  else
    handle = curl_easy_init();
  CURL* e = static_cast<CURL*>(handle);
  if (!e) return nullptr;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  curl_easy_setopt(e, CURLOPT_USERNAME, user.empty() ? "anonymous" : user.c_str());
  curl_easy_setopt(e, CURLOPT_PASSWORD, password.c_str());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Exchange::OnReply);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Exchange::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &x);
  if (commands) curl_easy_setopt(e, CURLOPT_QUOTE, commands);
  return e;
}

// The command a transfer on a kept connection begins with. curl (7.88)
// sends a transfer's EPSV at once when the connection is already in the
// transfer's folder, and when the answer comes back within that first step
// it waits a whole second before it opens the data connection; after one
// exchange more (this no-op, its refusal ignored) the answer never comes
// that early.
struct TransferStart {
  curl_slist* list = curl_slist_append(nullptr, "*NOOP");
  ~TransferStart() { curl_slist_free_all(list); }
  TransferStart() = default;
  TransferStart(const TransferStart&) = delete;
  TransferStart& operator=(const TransferStart&) = delete;
};

// After an exchange: nothing of it stays set in the handle (its sinks and
// its command list go with it), while the connection is kept; a server
// that does not answer the final QUIT does not hold the connection's end.
void Park(CURL* e) {
  curl_easy_reset(e);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, 5L);
}

// Why an exchange failed: the server's last refusal (a reply line of code
// 4xx or 5xx), else the transfer's own error.
std::string FailureOf(const std::string& replies, CURLcode code) {
  std::string refusal;
  size_t at = 0;
  while (at < replies.size()) {
    size_t eol = replies.find('\n', at);
    if (eol == std::string::npos) eol = replies.size();
    std::string line = replies.substr(at, eol - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.size() >= 3 && (line[0] == '4' || line[0] == '5') && std::isdigit(static_cast<unsigned char>(line[1])) &&
        std::isdigit(static_cast<unsigned char>(line[2])))
      refusal = line;
    at = eol + 1;
  }
  if (!refusal.empty()) {
    for (char& c : refusal)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return refusal.substr(0, 200);
  }
  return code == CURLE_OK ? std::string() : std::string(curl_easy_strerror(code));
}

int FetchProgress(void* self, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* told = static_cast<std::function<bool(uint64_t, uint64_t)>*>(self);
  return (*told)(done > 0 ? uint64_t(done) : 0, total > 0 ? uint64_t(total) : 0) ? 0 : 1;
}

}  // namespace

bool CFtpConnection::Commands(const std::vector<std::string>& commands, std::string* pwd) {
  curl_slist* list = nullptr;
  for (const std::string& c : commands) {
    if (HasControl(c.c_str())) {
      curl_slist_free_all(list);
      return false;
    }
    list = curl_slist_append(list, c.c_str());
  }
  Exchange x;
  x.limit = 0;
  std::string ignored;
  x.body = &ignored;
  CURL* e = Easy(m_easy, "ftp://" + m_server + ":" + std::to_string(m_port) + "/", m_user, m_password, x, list);
  bool ok = false;
  m_error.clear();
  if (e) {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_easy_perform(e);
    ok = code == CURLE_OK;
    if (!ok) m_error = FailureOf(x.replies, code);
    Park(e);
  }
  curl_slist_free_all(list);
  if (ok && pwd) *pwd = PwdOf(x.replies);
  return ok;
}

BOOL CFtpConnection::GetCurrentDirectory(std::string& dir) const {
  dir = m_cwd;
  return TRUE;
}

BOOL CFtpConnection::GetCurrentDirectoryAsURL(std::string& url) const {
  url = "ftp://" + m_server + (m_cwd.empty() || m_cwd[0] != '/' ? "/" : "") + m_cwd;
  return TRUE;
}

BOOL CFtpConnection::SetCurrentDirectory(const char* dir) {
  if (!dir || HasControl(dir)) return FALSE;
  std::string pwd;
  if (!Commands({"CWD " + Absolute(dir), "PWD"}, &pwd) || pwd.empty()) return FALSE;
  m_cwd = pwd;
  return TRUE;
}

BOOL CFtpConnection::CreateDirectory(const char* dir) {
  return dir && *dir && !HasControl(dir) && Commands({"MKD " + Absolute(dir)}, nullptr);
}
BOOL CFtpConnection::RemoveDirectory(const char* dir) {
  return dir && *dir && !HasControl(dir) && Commands({"RMD " + Absolute(dir)}, nullptr);
}
BOOL CFtpConnection::Remove(const char* file) {
  return file && *file && !HasControl(file) && Commands({"DELE " + Absolute(file)}, nullptr);
}
BOOL CFtpConnection::Rename(const char* existing, const char* renamed) {
  return existing && *existing && renamed && *renamed && !HasControl(existing) && !HasControl(renamed) &&
         Commands({"RNFR " + Absolute(existing), "RNTO " + Absolute(renamed)}, nullptr);
}

BOOL CFtpConnection::List(const std::string& folder, std::vector<CFtpEntryView>& out) {
  out.clear();
  if (HasControl(folder.c_str())) return FALSE;
  Exchange x;
  std::string& text = m_listing;
  text.clear();
  x.body = &text;
  x.limit = 8u << 20;  // a listing larger than this is no folder to browse
  TransferStart start;
  CURL* e = Easy(m_easy, UrlOf(Absolute(folder.c_str()), true), m_user, m_password, x, start.list);
  if (!e) return FALSE;
  const bool ok = curl_easy_perform(e) == CURLE_OK;
  Park(e);
  if (!ok) return FALSE;
  // Lines of a server's listing run to some 60 bytes: room for them all
  // at once, whatever a few longer ones leave unused.
  out.reserve(text.size() / 48 + 1);
  const char* p = text.data();
  const char* const end = p + text.size();
  CFtpEntryView entry;
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!eol) eol = end;
    std::string_view line(p, static_cast<size_t>(eol - p));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (ParseListLine(line, static_cast<size_t>(end - p), entry)) out.push_back(entry);
    p = eol + 1;
  }
  return TRUE;
}

BOOL CFtpConnection::List(const std::string& folder, std::vector<CFtpEntry>& out) {
  out.clear();
  std::vector<CFtpEntryView> views;
  if (!List(folder, views)) return FALSE;
  out.reserve(views.size());
  for (const CFtpEntryView& v : views) out.push_back({std::string(v.name), v.folder});
  return TRUE;
}

BOOL CFtpConnection::GetFile(const char* remote, const char* local, BOOL failIfExists, DWORD, DWORD, DWORD_PTR) {
  if (!remote || !*remote || HasControl(remote) || !local) return FALSE;
  const std::string path = winpath::LinuxOf(local);
  if (path.empty()) return FALSE;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0644);
  if (fd < 0) return FALSE;
  Exchange x;
  x.out = fd;
  x.limit = m_session->ByteLimit();
  TransferStart start;
  CURL* e = Easy(m_easy, UrlOf(Absolute(remote), false), m_user, m_password, x, start.list);
  bool ok = false;
  if (e) {
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
    if (onProgress) {
      curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &FetchProgress);
      curl_easy_setopt(e, CURLOPT_XFERINFODATA, &onProgress);
    }
    const CURLcode code = curl_easy_perform(e);
    ok = code == CURLE_OK && !x.tooLarge;
    m_error = ok ? std::string() : x.tooLarge ? "larger than a file may be" : FailureOf(x.replies, code);
    Park(e);
  }
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

BOOL CFtpConnection::PutFile(const char* local, const char* remote, DWORD, DWORD_PTR) {
  m_error = "the file to send cannot be read";
  if (!remote || !*remote || HasControl(remote) || !local) return FALSE;
  const std::string path = winpath::LinuxOf(local);
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FALSE;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FALSE;
  }
  Exchange x;
  x.in = fd;
  std::string ignored;
  x.body = &ignored;
  TransferStart start;
  CURL* e = Easy(m_easy, UrlOf(Absolute(remote), false), m_user, m_password, x, start.list);
  bool ok = false;
  if (e) {
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    // A project of many megabytes goes in large reads and sends.
    curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 1L << 20);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Exchange::OnUpload);
    curl_easy_setopt(e, CURLOPT_READDATA, &x);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
    const CURLcode code = curl_easy_perform(e);
    ok = code == CURLE_OK;
    m_error = ok ? std::string() : FailureOf(x.replies, code);
    Park(e);
  } else {
    m_error = "no transfer";
  }
  ::close(fd);
  return ok;
}

BOOL CFtpFileFind::FindFile(const char* pattern, DWORD) {
  Close();
  if (!m_connection) return FALSE;
  // "folder/*": the folder; a pattern without a folder lists the current one.
  std::string folder = pattern ? pattern : "*";
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
  if (folder.empty()) {
    std::string cwd;
    m_connection->GetCurrentDirectory(cwd);
    folder = pattern && pattern[0] == '/' ? "/" : cwd;
  }
  while (folder.size() > 1 && folder.compare(0, 2, "//") == 0) folder.erase(0, 1);
  return m_connection->List(folder, m_entries) && !m_entries.empty();
}

BOOL CFtpFileFind::FindNextFile() {
  if (m_at + 1 < static_cast<long>(m_entries.size())) ++m_at;
  return m_at + 1 < static_cast<long>(m_entries.size());
}

std::string CFtpFileFind::GetFileName() const {
  return m_at >= 0 && m_at < static_cast<long>(m_entries.size()) ? m_entries[m_at].name : std::string();
}

BOOL CFtpFileFind::IsDirectory() const {
  return m_at >= 0 && m_at < static_cast<long>(m_entries.size()) && m_entries[m_at].folder;
}

void CFtpFileFind::Close() {
  m_entries.clear();
  m_at = -1;
}

int ftp_fuzz::FuzzOne(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t at = 0, names = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    CFtpEntryView e;
    if (ParseListLine(std::string_view(text).substr(at, end - at), text.size() - at, e)) names += e.name.size();
    at = end + 1;
  }
  return static_cast<int>((names + PwdOf(text).size() + FailureOf(text, CURLE_OK).size()) & 0);
}
