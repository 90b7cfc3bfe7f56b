#include "platform/inet/inet.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

BOOL AfxParseURLEx(const char* url, DWORD& service, std::string& server, std::string& object,
                   unsigned short& port, std::string& user, std::string& password) {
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

BOOL AfxParseURL(const char* url, DWORD& service, std::string& server, std::string& object,
                 unsigned short& port) {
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
  if (!server || !*server || HasControl(server)) return nullptr;
  return new CFtpConnection(this, server, user ? user : "", password ? password : "", port);
}

CFtpConnection::CFtpConnection(CInternetSession* session, std::string server, std::string user,
                               std::string password, unsigned short port)
    : m_session(session),
      m_server(std::move(server)),
      m_user(std::move(user)),
      m_password(std::move(password)),
      m_port(port) {}

CInternetFile* CFtpConnection::OpenFile(const char* object, DWORD, DWORD, DWORD_PTR) {
  if (!object || HasControl(object)) return nullptr;
  std::string path = object[0] == '/' ? object : std::string("/") + object;
  std::string url = "ftp://" + m_server + ":" + std::to_string(m_port) + path;
  auto t = std::make_unique<inet::Transfer>();
  if (!t->StartRemote(url, false, m_session->Agent(), m_user, m_password, m_session->ByteLimit())) return nullptr;
  return new CInternetFile(std::move(t));
}
