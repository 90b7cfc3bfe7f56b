/*
 * Checks the internet classes from the outside: URL parsing on a table of cases, then HTTP, local
 * files and FTP against real servers on the loopback address. Each of the two fixtures makes a
 * temporary folder, fills it, and only then starts a server over it; after the test the server
 * goes first and the folder second. The tests compare what the client reports with the bytes on
 * disk, on the server's side as well as the local one. The last test runs the FTP readers over a
 * stored corpus.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/inet/inet.h"
#include "platform/inet/tests/ftpserver.h"
#include "platform/inet/tests/loopback.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"
#include <iterator>
#include <vector>

namespace {

// The accepted rows fix the defaults: port 80 for http and 21 for ftp, "/" when the URL has no
// path, and a user and password left out of the server's name. The refused rows sit on the edges,
// such as port 0 and port 65536, one more than 16 bits hold.
TEST(ParseUrl, ServicesServersPortsAndRefusals) {
  struct Case {
    const char* url;
    BOOL ok;
    // In rows with ok FALSE this and the columns after it are not compared; they only fill the
    // row.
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
    // The results are declared afresh for each row, so a value left by the row before cannot make
    // this one pass.
    DWORD service = 0;
    std::string server, object;
    unsigned short port = 0;
    BOOL ok = AfxParseURL(c.url, service, server, object, port);
    EXPECT_EQ(ok, c.ok);
    // After a refusal only the return value counts; what the parser leaves in its outputs is not
    // fixed by this test.
    if (!c.ok) continue;
    EXPECT_EQ(service, c.service);
    EXPECT_EQ(server, c.server);
    EXPECT_EQ(object, c.object);
    EXPECT_EQ(port, c.port);
  }
}

// Serves one file of known bytes over HTTP. The same folder is also read through file URLs, so
// both ways are held against the same body_.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tekuma-inet-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // 200,000 bytes are 24 full blocks of 8,192 and one of 3,392, so a read loop meets a short
    // last block. The size is also twice the byte limit that a later test sets.
    body_.assign(200000, '\0');
    // i * 7 alone would repeat every 256 bytes, and a lost or doubled block would go unseen. The
    // second term shifts the pattern: byte 0 is 0, while byte 8192 is 32, because 8192 * 7 is a
    // multiple of 256 and 8192 / 251 is 32.
    for (size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>(i * 7 + i / 251);
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // server starts.
    std::ofstream(dir_ + "/part.kmd", std::ios::binary) << body_;
    server_ = std::make_unique<loopback::Server>(dir_);
    ASSERT_GT(server_->Port(), 0);
  }
  void TearDown() override {
    // The server is stopped before its folder is deleted, so it never serves a half-removed tree.
    server_.reset();
    std::system(("rm -rf " + dir_).c_str());
  }

  // Everything the file gives, in blocks of 8,192 bytes.
  static std::string ReadAll(CInternetFile* f) {
    // A Read of zero ends the loop, and it does not tell a finished file from a broken one. A test
    // that cares asks Failed() afterwards.
    std::string got;
    char buf[8192];
    while (UINT n = f->Read(buf, sizeof buf)) got.append(buf, n);
    return got;
  }

  std::string dir_, body_;
  std::unique_ptr<loopback::Server> server_;
};

// The same bytes are fetched twice, once with a Content-Length header and once without, and must
// arrive whole both times.
TEST_F(Loopback, HttpWithAndWithoutALength) {
  CInternetSession session("Tekuma Web");
  std::unique_ptr<CInternetFile> f(session.OpenURL(server_->Url("part.kmd").c_str()));
  ASSERT_TRUE(f);
  DWORD length = 0;
  ASSERT_TRUE(f->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
  EXPECT_EQ(length, body_.size());
  EXPECT_EQ(ReadAll(f.get()), body_);
  EXPECT_FALSE(f->Failed());

  // This path answers without a length header, so only the closing of the connection marks the end
  // of the body.
  std::unique_ptr<CInternetFile> g(session.OpenURL(server_->Url("nolength/part.kmd").c_str()));
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
  // Zero stands here for a length that is not known, not for an empty file: the full body still
  // follows.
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
  // The file's 200,000 bytes are announced in the header, so the open can refuse them before any
  // of the body is read.
  EXPECT_EQ(session.OpenURL(server_->Url("part.kmd").c_str()), nullptr);
  // No length is announced here, so the limit has to work on the bytes as they come. Without it
  // ReadAll would not return.
  std::unique_ptr<CInternetFile> f(session.OpenURL(server_->Url("endless").c_str()));
  // Refused at the open or by the read that passes the limit.
  bool refused = !f || (ReadAll(f.get()).size() <= 100000u && f->Failed());
  EXPECT_TRUE(refused);
}

TEST_F(Loopback, LocalFilesOnlyWhenRegular) {
  CInternetSession session("Tekuma Web");
  // dir_ begins with a slash, so the URL gets the three slashes of a file URL with an empty host.
  std::unique_ptr<CInternetFile> f(session.OpenURL(("file://" + dir_ + "/part.kmd").c_str()));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetLength(), body_.size());
  EXPECT_EQ(ReadAll(f.get()), body_);
  EXPECT_EQ(session.OpenURL(("file://" + dir_).c_str()), nullptr);  // a folder
  EXPECT_EQ(session.OpenURL("file:///dev/zero"), nullptr);          // a device never ends
  std::string fifo = dir_ + "/pipe";
  // The pipe has no writer. A plain blocking open for reading would wait for one forever, so a
  // wrong order of checks would show as a hanging test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(session.OpenURL(("file://" + fifo).c_str()), nullptr);  // and a pipe never blocks the reader
}

}  // namespace

// ---- FTP folders and files against a server of the test's own ----------------

namespace {

// Keeps two trees under one temporary folder: "srv" is what the server shows and "local" is the
// client's side. Tests change either one directly to set up a case and look at the other for the
// result.
class FtpLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-ftp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::system(("mkdir -p " + dir_ + "/srv/pub/full " + dir_ + "/local").c_str());
    std::ofstream(dir_ + "/srv/pub/plan.kmd", std::ios::binary) << "PLAN";
    // This file keeps "full" from being empty, so that removing the folder must fail.
    std::ofstream(dir_ + "/srv/pub/full/x", std::ios::binary) << "x";
    // Entries only the listing names: a DOS line, a link, a line of nothing.
    std::ofstream(dir_ + "/srv/pub/.listing", std::ios::binary)
        << "01-01-20  12:00AM       <DIR>          dosdir\r\n"
        << "01-01-20  12:00AM                  12 dos file.kmd\r\n"
        << "lrwxrwxrwx   1 ftp  ftp  4 Jan 01 00:00 link.kmd -> plan.kmd\r\n"
        << "total 3\r\n";
    server_ = std::make_unique<loopback::FtpServer>(dir_ + "/srv", "tekuma", "secret");
    ASSERT_GT(server_->Port(), 0);
  }
  void TearDown() override {
    server_.reset();
    std::system(("rm -rf " + dir_).c_str());
  }
  // The caller owns the result and wraps it in a unique_ptr; a refused login gives nullptr. The
  // connection comes from session_, which outlives it, because tests keep their connections as
  // locals of the test body.
  CFtpConnection* Connect(const char* password = "secret") {
    return session_.GetFtpConnection("127.0.0.1", "tekuma", password, server_->Port());
  }
  // The connection takes local paths in Windows form, while the checks on disk use the plain path
  // under dir_.
  std::string Local(const std::string& name) const { return winpath::ToWindows(dir_ + "/local/" + name); }
  // A file that is missing reads as an empty string, so tests that need to know it is absent try
  // to open it instead.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
  CInternetSession session_;
  std::unique_ptr<loopback::FtpServer> server_;
};

TEST_F(FtpLoopback, LoginFoldersAndListing) {
  EXPECT_EQ(Connect("wrong"), nullptr);
  // A server name with a path in it is refused, even though the login itself would be right.
  EXPECT_EQ(session_.GetFtpConnection("127.0.0.1/pub", "tekuma", "secret", server_->Port()), nullptr);
  std::unique_ptr<CFtpConnection> c(Connect());
  ASSERT_TRUE(c);
  std::string dir, url;
  c->GetCurrentDirectory(dir);
  EXPECT_EQ(dir, "/");
  EXPECT_TRUE(c->SetCurrentDirectory("pub"));
  c->GetCurrentDirectory(dir);
  c->GetCurrentDirectoryAsURL(url);
  EXPECT_EQ(dir, "/pub");
  EXPECT_EQ(url, "ftp://127.0.0.1/pub");
  EXPECT_FALSE(c->SetCurrentDirectory("nowhere"));
  // Sent as it stands, the line break would end the CWD command and start a DELE. The listing
  // below still holds plan.kmd, which shows that no such command ran.
  EXPECT_FALSE(c->SetCurrentDirectory("full\r\nDELE plan.kmd"));
  c->GetCurrentDirectory(dir);
  EXPECT_EQ(dir, "/pub");

  CFtpFileFind find(c.get());
  ASSERT_TRUE(find.FindFile("/pub/*"));
  std::vector<std::pair<std::string, bool>> seen;
  BOOL more = TRUE;
  // FindNextFile says whether more entries follow the one it has just loaded. The fifth entry
  // comes with FALSE, so it is stored before the condition is looked at; a loop that stored only
  // on TRUE would lose it.
  while (more) {
    more = find.FindNextFile();
    seen.push_back({find.GetFileName(), find.IsDirectory() != 0});
  }
  find.Close();
  // The real entries come first, sorted by the server, then the lines of ".listing" in their own
  // order. The "total" line names nothing, and the link counts as a file.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"full", true}, {"plan.kmd", false}, {"dosdir", true}, {"dos file.kmd", false}, {"link.kmd", false}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(c->SetCurrentDirectory("/"));
  ASSERT_TRUE(find.FindFile("//*"));  // the root's pattern
  find.FindNextFile();
  EXPECT_EQ(find.GetFileName(), "pub");
  find.Close();
  // Closed, the control connection is gone; the next call logs in anew and
  // keeps the folder it was in.
  EXPECT_TRUE(c->SetCurrentDirectory("pub"));
  c->Close();
  std::vector<CFtpEntry> entries;
  // The path is absolute, so the listing alone would not show that the folder was restored; the
  // check of the current folder after it does.
  EXPECT_TRUE(c->List("/pub", entries));
  EXPECT_EQ(entries.size(), 5u);
  c->GetCurrentDirectory(dir);
  EXPECT_EQ(dir, "/pub");
}

TEST_F(FtpLoopback, FilesAreFetchedPutAndRemovedWithoutOverwritingLocalOnes) {
  std::unique_ptr<CFtpConnection> c(Connect());
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->SetCurrentDirectory("pub"));
  EXPECT_TRUE(c->GetFile("plan.kmd", Local("got.kmd").c_str()));
  EXPECT_EQ(Read(dir_ + "/local/got.kmd"), "PLAN");
  // The local file now differs from the server's, so an overwrite by the next fetch would show in
  // its content.
  std::ofstream(dir_ + "/local/got.kmd", std::ios::binary) << "MINE";
  EXPECT_FALSE(c->GetFile("plan.kmd", Local("got.kmd").c_str()));  // fail if it exists
  EXPECT_EQ(Read(dir_ + "/local/got.kmd"), "MINE");
  EXPECT_FALSE(c->GetFile("missing.kmd", Local("none.kmd").c_str()));
  EXPECT_FALSE(std::ifstream(dir_ + "/local/none.kmd").good());  // no file left behind

  EXPECT_TRUE(c->PutFile(Local("got.kmd").c_str(), "up.kmd"));
  EXPECT_EQ(Read(dir_ + "/srv/pub/up.kmd"), "MINE");
  EXPECT_FALSE(c->PutFile(Local("got.kmd").c_str(), "full"));  // a folder has that name

  EXPECT_TRUE(c->CreateDirectory("made"));
  // The second attempt fails in the server's os.mkdir, which reaches the client as a 550 reply.
  EXPECT_FALSE(c->CreateDirectory("made"));
  EXPECT_FALSE(c->RemoveDirectory("full"));  // not empty
  EXPECT_TRUE(c->RemoveDirectory("made"));
  EXPECT_TRUE(c->Remove("up.kmd"));
  EXPECT_FALSE(c->Remove("up.kmd"));
  EXPECT_FALSE(std::ifstream(dir_ + "/srv/pub/up.kmd").good());
}

// Each form of listing line names its entry, or none: the name runs from
// the ninth blank-parted field (the fourth of a DOS line) to the line's end,
// wherever in the line that field begins; a link's target is cut off.
TEST_F(FtpLoopback, ListingLinesOfEachFormNameTheirEntries) {
  // A name of 84 characters, to reach well past the length of the other lines.
  const std::string far = std::string(80, 'n') + ".kmd";
  struct Line {
    std::string text;
    const char* name;  // nullptr: no entry
    bool folder;
  };
  // Among the edges: blanks before a name are dropped but those after it kept, "->" cuts a link
  // only with blanks around it, and "<DIR>x" does not make a folder. The row without a line end
  // has to stay last, since the rows are joined and any row after it would run into its name.
  const Line lines[] = {
      {"-rw-r--r--   1 ftp  ftp  4 Jan 01 00:00 plan.kmd\r\n", "plan.kmd", false},
      {"drwxr-xr-x   2 ftp  ftp  4096 Jan 01 2020 sub folder\r\n", "sub folder", true},
      {"-rw-r--r--   1 ftp  ftp  4 Jan 01 00:00    spaced.kmd \r\n", "spaced.kmd ", false},
      {"lrwxrwxrwx   1 ftp  ftp  4 Jan 01 00:00 link.kmd -> plan.kmd\r\n", "link.kmd", false},
      {"lrwxrwxrwx   1 ftp  ftp  4 Jan 01 00:00 odd->name\r\n", "odd->name", false},
      {"-rw-r--r--   1 averyveryverylongowner averyveryverylonggroup 123456789 Jan 01 00:00 beyond.kmd\r\n",
       "beyond.kmd", false},
      {"-rw-r--r--   1 ftp  ftp  4 Jan 01 00:00 " + far + "\r\n", far.c_str(), false},
      {"-rw-r--r-- 1 ftp ftp 4 Jan 01 00:00 newline only.kmd\n", "newline only.kmd", false},
      {"01-01-20  12:00AM       <DIR>          dosdir\r\n", "dosdir", true},
      {"01-01-20  12:00AM                  12 dos file.kmd\r\n", "dos file.kmd", false},
      {"01-01-20  12:00AM  <DIR>x  notdir\r\n", "notdir", false},
      {"01-01-20  12:00AM\r\n", nullptr, false},
      {"total 3\r\n", nullptr, false},
      {"-rw-r--r--   1 ftp  ftp  4 Jan 01 00:00\r\n", nullptr, false},          // eight fields
      {"-rw-r--r--\t1 ftp ftp 4 Jan 01 00:00 tabbed.kmd\r\n", nullptr, false},  // a tab parts nothing
      {"\r\n", nullptr, false},
      {"-rw-r--r--   1 ftp  ftp  4 Jan 01 00:00 last.kmd", "last.kmd", false},  // no line end
  };
  std::string listing;
  std::vector<std::pair<std::string, bool>> expected;
  // All rows go into one listing, so a line that names nothing must also leave its neighbours
  // intact.
  for (const Line& l : lines) {
    listing += l.text;
    if (l.name) expected.push_back({l.name, l.folder});
  }
  // The folder is otherwise empty and the server hides ".listing" itself, so only the rows above
  // can appear.
  ASSERT_EQ(mkdir((dir_ + "/srv/lines").c_str(), 0755), 0);
  std::ofstream(dir_ + "/srv/lines/.listing", std::ios::binary) << listing;
  std::unique_ptr<CFtpConnection> c(Connect());
  ASSERT_TRUE(c);
  std::vector<CFtpEntry> entries;
  ASSERT_TRUE(c->List("/lines", entries));
  std::vector<std::pair<std::string, bool>> seen;
  for (const CFtpEntry& e : entries) seen.push_back({e.name, e.folder});
  EXPECT_EQ(seen, expected);
  std::vector<CFtpEntryView> views;
  // The overload that fills views must give the same entries as the one above; the names are
  // copied into strings so that both compare with the same list.
  ASSERT_TRUE(c->List("/lines", views));
  seen.clear();
  for (const CFtpEntryView& e : views) seen.push_back({std::string(e.name), e.folder});
  EXPECT_EQ(seen, expected);
}

// A file renamed onto a taken name replaces it; refusals and a server that
// hangs up in the middle of a file say why.
TEST_F(FtpLoopback, RenamesAndFailuresWithTheirReasons) {
  EXPECT_EQ(Connect("wrong"), nullptr);
  // A failed login leaves no connection to ask, so the reason is kept by the session.
  EXPECT_NE(session_.GetLastFtpError().find("530"), std::string::npos) << session_.GetLastFtpError();
  std::unique_ptr<CFtpConnection> c(Connect());
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->SetCurrentDirectory("pub"));
  std::ofstream(dir_ + "/local/new.kmd", std::ios::binary) << "NEW";
  // The file is put under a temporary name and then renamed, so plan.kmd changes from the old
  // content to the new in one step.
  ASSERT_TRUE(c->PutFile(Local("new.kmd").c_str(), "~plan.kmd.part"));
  EXPECT_TRUE(c->Rename("~plan.kmd.part", "plan.kmd"));
  EXPECT_EQ(Read(dir_ + "/srv/pub/plan.kmd"), "NEW");
  EXPECT_FALSE(std::ifstream(dir_ + "/srv/pub/~plan.kmd.part").good());
  EXPECT_FALSE(c->Rename("missing.kmd", "other.kmd"));
  EXPECT_NE(c->GetLastError().find("550"), std::string::npos) << c->GetLastError();
  EXPECT_FALSE(c->Rename("plan.kmd", "full"));  // a folder has that name
  EXPECT_FALSE(c->Rename("plan.kmd\r\nDELE x", "y"));

  // The server tests only whether this file exists, and looks for it in the root of the served
  // tree, not in "pub".
  std::ofstream(dir_ + "/srv/.cut") << "";
  std::ofstream(dir_ + "/local/big.kmd", std::ios::binary) << std::string(1 << 20, 'B');
  EXPECT_FALSE(c->PutFile(Local("big.kmd").c_str(), "big.kmd"));
  EXPECT_FALSE(c->GetLastError().empty());
  // The server takes at most 65,536 bytes at a time and writes half of the first piece, so no more
  // than 32,768 of the 1,048,576 bytes remain.
  EXPECT_LT(Read(dir_ + "/srv/pub/big.kmd").size(), size_t(1) << 20);  // what such a server leaves
  // The server hung up on the connection; the next calls log in again.
  std::remove((dir_ + "/srv/.cut").c_str());
  // The name is relative, so this passes only if the new login also returns to "pub".
  EXPECT_TRUE(c->Remove("big.kmd"));
  EXPECT_TRUE(c->PutFile(Local("big.kmd").c_str(), "big.kmd")) << c->GetLastError();
  EXPECT_EQ(Read(dir_ + "/srv/pub/big.kmd").size(), size_t(1) << 20);
}

// A fetch tells how far it has come and of how much, and stops when told to,
// leaving no file.
TEST_F(FtpLoopback, AFetchTellsItsProgressAndStopsWhenAsked) {
  std::unique_ptr<CFtpConnection> c(Connect());
  ASSERT_TRUE(c);
  std::ofstream(dir_ + "/srv/pub/big.kmd", std::ios::binary) << std::string(3 << 20, 'B');
  ASSERT_TRUE(c->SetCurrentDirectory("pub"));
  uint64_t lastDone = 0, total = 0;
  // Returning true lets the fetch go on. The last report must carry the full 3,145,728 bytes, both
  // as done and as size.
  c->onProgress = [&](uint64_t done, uint64_t size) {
    lastDone = done;
    total = size;
    return true;
  };
  EXPECT_TRUE(c->GetFile("big.kmd", Local("whole.kmd").c_str()));
  EXPECT_EQ(lastDone, uint64_t(3) << 20);
  EXPECT_EQ(total, uint64_t(3) << 20);
  // This answers true only while nothing has come, so the first report of received bytes stops the
  // fetch partway.
  c->onProgress = [](uint64_t done, uint64_t) { return done == 0; };
  EXPECT_FALSE(c->GetFile("big.kmd", Local("stopped.kmd").c_str()));
  EXPECT_FALSE(std::ifstream(dir_ + "/local/stopped.kmd").good());
  // A stopped fetch leaves the connection fit for the next one.
  c->onProgress = nullptr;
  EXPECT_TRUE(c->GetFile("big.kmd", Local("again.kmd").c_str())) << c->GetLastError();
  EXPECT_EQ(Read(dir_ + "/local/again.kmd").size(), size_t(3) << 20);
}

}  // namespace

// The listing and reply readers take their corpus and mutants.
TEST(Fuzz, FtpListingAndRepliesTakeTheirCorpusAndMutants) {
  // An empty string from CheckCorpus is the passing result; anything else is printed by the failed
  // comparison. The folder is joined to TEKUMA_SOURCE_DIR by the compiler, so that macro has to be
  // a string literal.
  EXPECT_EQ(fuzz::CheckCorpus(TEKUMA_SOURCE_DIR "/platform/inet/tests/corpus/ftplist", ftp_fuzz::FuzzOne, 3000), "");
}
