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
#include <memory>
#include <string>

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
BOOL AfxParseURL(const char* url, DWORD& service, std::string& server, std::string& object,
                 unsigned short& port);
// The same with the user and password of the address (empty when none).
BOOL AfxParseURLEx(const char* url, DWORD& service, std::string& server, std::string& object,
                   unsigned short& port, std::string& user, std::string& password);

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

class CFtpConnection : public CInternetConnection {
 public:
  // The object opened for reading (GENERIC_READ, binary); null when it
  // cannot be opened.
  CInternetFile* OpenFile(const char* object, DWORD access = GENERIC_READ, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
                          DWORD_PTR context = 1);
  void Close() override {}

 private:
  friend class CInternetSession;
  CFtpConnection(CInternetSession* session, std::string server, std::string user, std::string password,
                 unsigned short port);
  CInternetSession* m_session;
  std::string m_server, m_user, m_password;
  unsigned short m_port;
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
  CFtpConnection* GetFtpConnection(const char* server, const char* user = nullptr, const char* password = nullptr,
                                   unsigned short port = INTERNET_DEFAULT_FTP_PORT, BOOL passive = FALSE);
  void Close() {}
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
  uint64_t m_limit = kDefaultByteLimit;
};
