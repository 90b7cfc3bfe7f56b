#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/inet/inet.h"
#include "platform/inet/tests/loopback.h"

namespace {

TEST(ParseUrl, ServicesServersPortsAndRefusals) {
  struct Case {
    const char* url;
    BOOL ok;
    DWORD service;
    const char* server;
    const char* object;
    unsigned short port;
  } cases[] = {
      {"http://example.com/a/b.kmd", TRUE, AFX_INET_SERVICE_HTTP, "example.com", "/a/b.kmd", 80},
      {"HTTP://127.0.0.1:8080", TRUE, AFX_INET_SERVICE_HTTP, "127.0.0.1", "/", 8080},
      {"ftp://u:p@ftp.example/pub/x.kmp", TRUE, AFX_INET_SERVICE_FTP, "ftp.example", "/pub/x.kmp", 21},
      {"http://[::1]:81/x", TRUE, AFX_INET_SERVICE_HTTP, "[::1]", "/x", 81},
      {"file:///home/u/a.kmd", TRUE, AFX_INET_SERVICE_FILE, "", "/home/u/a.kmd", 0},
      {"file://C:/dir/a.kmd", TRUE, AFX_INET_SERVICE_FILE, "", "/C:/dir/a.kmd", 0},
      {"file://otherhost/share/a.kmd", FALSE, AFX_INET_SERVICE_FILE, "", "", 0},
      {"gopher://example/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
      {"http:/example", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
      {"http://:80/", FALSE, AFX_INET_SERVICE_HTTP, "", "", 0},
      {"http://h:0/", FALSE, AFX_INET_SERVICE_HTTP, "h", "", 0},
      {"http://h:65536/", FALSE, AFX_INET_SERVICE_HTTP, "h", "", 0},
      {"http://h:8x/", FALSE, AFX_INET_SERVICE_HTTP, "h", "", 0},
      {"http://h/a\nb", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    DWORD service = 0;
    std::string server, object;
    unsigned short port = 0;
    BOOL ok = AfxParseURL(c.url, service, server, object, port);
    EXPECT_EQ(ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(service, c.service);
    EXPECT_EQ(server, c.server);
    EXPECT_EQ(object, c.object);
    EXPECT_EQ(port, c.port);
  }
}

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-inet-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    body_.assign(200000, '\0');
    for (size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>(i * 7 + i / 251);
    std::ofstream(dir_ + "/part.kmd", std::ios::binary) << body_;
    server_ = std::make_unique<loopback::Server>(dir_);
    ASSERT_GT(server_->Port(), 0);
  }
  void TearDown() override {
    server_.reset();
    std::system(("rm -rf " + dir_).c_str());
  }

  // Everything the file gives, in blocks of 8,192 bytes.
  static std::string ReadAll(CInternetFile* f) {
    std::string got;
    char buf[8192];
    while (UINT n = f->Read(buf, sizeof buf)) got.append(buf, n);
    return got;
  }

  std::string dir_, body_;
  std::unique_ptr<loopback::Server> server_;
};

TEST_F(Loopback, HttpWithAndWithoutALength) {
  CInternetSession session("Tekuma Web");
  std::unique_ptr<CInternetFile> f(session.OpenURL(server_->Url("part.kmd").c_str()));
  ASSERT_TRUE(f);
  DWORD length = 0;
  ASSERT_TRUE(f->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
  EXPECT_EQ(length, body_.size());
  EXPECT_EQ(ReadAll(f.get()), body_);
  EXPECT_FALSE(f->Failed());

  std::unique_ptr<CInternetFile> g(session.OpenURL(server_->Url("nolength/part.kmd").c_str()));
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
  EXPECT_EQ(g->GetLength(), 0u);
  EXPECT_EQ(ReadAll(g.get()), body_);
}

TEST_F(Loopback, ErrorsLimitsAndRedirectsToFilesFail) {
  CInternetSession session("Tekuma Web");
  EXPECT_EQ(session.OpenURL(server_->Url("missing.kmd").c_str()), nullptr);  // 404
  EXPECT_EQ(session.OpenURL(server_->Url("to-file").c_str()), nullptr);      // never to a local file
  EXPECT_EQ(session.OpenURL("http://127.0.0.1:1/x"), nullptr);               // nobody listens

  // A length over the limit fails at once; a stream without end at the limit.
  session.SetByteLimit(100000);
  EXPECT_EQ(session.OpenURL(server_->Url("part.kmd").c_str()), nullptr);
  std::unique_ptr<CInternetFile> f(session.OpenURL(server_->Url("endless").c_str()));
  // Refused at the open or by the read that passes the limit.
  bool refused = !f || (ReadAll(f.get()).size() <= 100000u && f->Failed());
  EXPECT_TRUE(refused);
}

TEST_F(Loopback, LocalFilesOnlyWhenRegular) {
  CInternetSession session("Tekuma Web");
  std::unique_ptr<CInternetFile> f(session.OpenURL(("file://" + dir_ + "/part.kmd").c_str()));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetLength(), body_.size());
  EXPECT_EQ(ReadAll(f.get()), body_);
  EXPECT_EQ(session.OpenURL(("file://" + dir_).c_str()), nullptr);  // a folder
  EXPECT_EQ(session.OpenURL("file:///dev/zero"), nullptr);           // a device never ends
  std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(session.OpenURL(("file://" + fifo).c_str()), nullptr);  // and a pipe never blocks the reader
}

}  // namespace
