// The internet classes over libcurl: an address parsed into service,
// server, object and port; a session that opens an address for reading
// (HTTP, FTP and local files); an FTP connection; and the file that is read
// block by block.
//
// Only three services are known: HTTP, FTP and local files. Nothing here
// hands an address to a shell or another program. A redirect may lead only
// to HTTP or FTP, never to a local file. Every transfer has a byte limit
// (the session's, a default of 64 MiB) and time limits, so that a server that
// sends without end or stops sending cannot keep a reader forever. A local
// file is read only when it is a regular file.
//
// The calls are meant for one thread per session: a worker thread owns its
// session and the files it opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/mfc/archive.h"

// Services of a parsed address.
constexpr DWORD AFX_INET_SERVICE_FTP = 1;
constexpr DWORD AFX_INET_SERVICE_HTTP = 3;
constexpr DWORD AFX_INET_SERVICE_FILE = 5;
constexpr DWORD AFX_INET_SERVICE_UNK = 0x1000;

constexpr unsigned short INTERNET_DEFAULT_FTP_PORT = 21;
constexpr unsigned short INTERNET_DEFAULT_HTTP_PORT = 80;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_FLAG_DONT_CACHE = 0x04000000;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 2;
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// Splits an address "service://[user[:password]@]server[:port]/object":
// the service ("http", "ftp", "file", letters compared without case), the
// server, the object (from the "/" after the server on, "/" when empty) and
// the port (the service's default when none is given). FALSE when the
// address has no "://", no server (except for files), an unknown service,
// a port that is not a number from 1 to 65535, or a control character.
BOOL AfxParseURL(const char* url, DWORD& service, std::string& server, std::string& object, unsigned short& port);
// The same with the user and password of the address (empty when none).
BOOL AfxParseURLEx(const char* url, DWORD& service, std::string& server, std::string& object, unsigned short& port,
                   std::string& user, std::string& password);

namespace inet {
class Transfer;
}

// A file opened by a session or a connection, read in blocks.
class CInternetFile : public CFile {
 public:
  ~CInternetFile() override;
  // Up to n bytes; 0 at the end of the file and after a failure (then
  // Failed() says so and Error() says what went wrong).
  UINT Read(void* out, UINT n) override;
  bool Write(const void*, UINT) override { return false; }
  // The length the server announced (0 when it announced none).
  uint64_t GetLength() const override;
  void Close();
  // HTTP_QUERY_CONTENT_LENGTH or HTTP_QUERY_STATUS_CODE, with
  // HTTP_QUERY_FLAG_NUMBER: the number into value; FALSE when not known.
  BOOL QueryInfo(DWORD query, DWORD& value);
  bool Failed() const;
  const std::string& Error() const;
  // Bytes read so far.
  uint64_t Received() const;

 private:
  friend class CInternetSession;
  friend class CFtpConnection;
  explicit CInternetFile(std::unique_ptr<inet::Transfer> t);
  std::unique_ptr<inet::Transfer> m_transfer;
};

class CInternetConnection {
 public:
  virtual ~CInternetConnection() = default;
  virtual void Close() {}
};

class CInternetSession;

// One entry of a server folder's listing.
struct CFtpEntry {
  std::string name;
  bool folder = false;
};

// The same as the listing's own text names it: a view of the connection's
// copy of that text, valid until the connection's next call.
struct CFtpEntryView {
  std::string_view name;
  bool folder = false;
};

// A logged-in FTP connection with a current server folder. Every call is one
// blocking exchange with the server (passive data connections) over one
// control connection, which is kept between calls and made again (with the
// login) when the server has closed it. Names are taken relative to the
// current folder unless they begin with "/"; a name with a control
// character is refused before anything is sent.
class CFtpConnection : public CInternetConnection {
 public:
  ~CFtpConnection() override;
  CFtpConnection(const CFtpConnection&) = delete;
  CFtpConnection& operator=(const CFtpConnection&) = delete;
  // The object opened for reading (GENERIC_READ, binary); null when it
  // cannot be opened.
  CInternetFile* OpenFile(const char* object, DWORD access = GENERIC_READ, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
                          DWORD_PTR context = 1);
  // Ends the kept control connection (with QUIT) now rather than at the
  // connection's end; a later call logs in again.
  void Close() override;

  const std::string& GetServerName() const { return m_server; }
  // The current folder as the server names it ("/" at the root), and as an
  // address "ftp://server/path".
  BOOL GetCurrentDirectory(std::string& dir) const;
  BOOL GetCurrentDirectoryAsURL(std::string& url) const;
  // FALSE when the server refuses the folder; the current one stays.
  BOOL SetCurrentDirectory(const char* dir);
  BOOL CreateDirectory(const char* dir);
  BOOL RemoveDirectory(const char* dir);
  BOOL Remove(const char* file);
  // The remote file into the local (Windows) path; with failIfExists an
  // existing local file is never overwritten. A failed fetch leaves no file.
  BOOL GetFile(const char* remote, const char* local, BOOL failIfExists = TRUE, DWORD attributes = 0,
               DWORD flags = FTP_TRANSFER_TYPE_BINARY, DWORD_PTR context = 1);
  // Told while GetFile runs: the bytes come so far and the file's size (0
  // while the server has not said it); false stops the fetch, which then
  // fails and leaves no file. Empty: nobody is told.
  std::function<bool(uint64_t done, uint64_t total)> onProgress;
  BOOL PutFile(const char* local, const char* remote, DWORD flags = FTP_TRANSFER_TYPE_BINARY, DWORD_PTR context = 1);
  // Gives a server file another name; FALSE when the server refuses (some
  // refuse a new name that is taken).
  BOOL Rename(const char* existing, const char* renamed);
  // Why the last call that failed failed: the server's refusal as it wrote
  // it ("530 Login incorrect."), else what became of the transfer.
  const std::string& GetLastError() const { return m_error; }
  // The entries of a server folder (unix and DOS listing lines); FALSE when
  // it cannot be listed.
  BOOL List(const std::string& folder, std::vector<CFtpEntry>& out);
  // The same entries as views of the listing's text (valid until the next
  // call): a folder of thousands is read without a string made for each.
  BOOL List(const std::string& folder, std::vector<CFtpEntryView>& out);

 private:
  friend class CInternetSession;
  CFtpConnection(CInternetSession* session, std::string server, std::string user, std::string password,
                 unsigned short port);
  // The commands after the login, in order; the folder the last "PWD" among
  // them names into *pwd. FALSE when one was refused.
  bool Commands(const std::vector<std::string>& commands, std::string* pwd);
  std::string Absolute(const char* name) const;
  std::string UrlOf(const std::string& absolute, bool folder) const;
  CInternetSession* m_session;
  std::string m_server, m_user, m_password;
  unsigned short m_port;
  std::string m_cwd = "/";
  std::string m_error;
  void* m_easy = nullptr;  // the transfer handle that holds the connection
  // The last listing's text: its memory kept, so that a large folder's
  // next listing is not written into pages fresh from the system.
  std::string m_listing;
};

// The entries of one server folder, visited as the file finder of the
// framework visits them: FindFile lists the folder of the pattern
// ("folder/*"), each FindNextFile makes the next entry current and answers
// whether one more follows.
class CFtpFileFind {
 public:
  explicit CFtpFileFind(CFtpConnection* connection, DWORD_PTR /*context*/ = 1) : m_connection(connection) {}
  BOOL FindFile(const char* pattern = nullptr, DWORD flags = INTERNET_FLAG_DONT_CACHE);
  BOOL FindNextFile();
  std::string GetFileName() const;
  BOOL IsDirectory() const;
  void Close();

 private:
  CFtpConnection* m_connection;
  std::vector<CFtpEntry> m_entries;
  long m_at = -1;
};

class CInternetSession {
 public:
  explicit CInternetSession(const char* agent = nullptr, DWORD_PTR context = 1,
                            DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, const char* proxy = nullptr,
                            const char* bypass = nullptr, DWORD flags = 0);
  virtual ~CInternetSession();
  // Opens an HTTP, FTP or local-file address for reading: null when the
  // address is not one of these, cannot be reached, or (HTTP) the server
  // answered with an error status. The caller deletes the file.
  CInternetFile* OpenURL(const char* url, DWORD_PTR context = 1, DWORD flags = 0, const char* headers = nullptr,
                         DWORD headersLength = 0);
  // Logs in to the server (port 0: the standard one); null when it cannot
  // be reached or refuses the login. The caller deletes the connection.
  CFtpConnection* GetFtpConnection(const char* server, const char* user = nullptr, const char* password = nullptr,
                                   unsigned short port = INTERNET_DEFAULT_FTP_PORT, BOOL passive = FALSE);
  void Close() {}
  // Why the last GetFtpConnection that answered null failed (as
  // CFtpConnection::GetLastError gives it).
  const std::string& GetLastFtpError() const { return m_ftpError; }
  BOOL EnableStatusCallback(BOOL = TRUE) { return TRUE; }
  // The most bytes one file of this session may deliver; more fails the read.
  void SetByteLimit(uint64_t limit) { m_limit = limit; }
  uint64_t ByteLimit() const { return m_limit; }
  const std::string& Agent() const { return m_agent; }

  static constexpr uint64_t kDefaultByteLimit = 64ull << 20;

 private:
  friend class CFtpConnection;
  CInternetFile* OpenRemote(const std::string& url, bool http);
  std::string m_agent;
  std::string m_ftpError;
  uint64_t m_limit = kDefaultByteLimit;
};

// Fuzz entry point: the bytes as a server's folder listing (every line
// parsed into an entry) and as its replies (the folder a "257" reply names,
// the refusal a failure reports).
namespace ftp_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace ftp_fuzz
