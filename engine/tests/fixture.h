// One fixture for the engine's tests: every drawing is ended afterwards,
// and the last error and failure text start clean.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/api/kadrix40.h"
#include "engine/api/registry.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"

// What a shell command printed (the outside readers the tests ask).
inline std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// What a save (a call answering its result) said, as "RESULT ERROR TEXT",
// run in a child process under a file-size limit: past the limit a write
// fails with EFBIG, as on a full disk, instead of ending the process.
template <class Save>
std::string UnderFileLimit(rlim_t limit, Save save) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{limit, limit};
    setrlimit(RLIMIT_FSIZE, &lim);
    const int32_t result = save();
    char msg[512] = {};
    CDBGetLastErrorMsg(msg, sizeof msg - 1);
    const std::string report = std::to_string(result) + " " + std::to_string(CDBGetLastError()) + " " + msg;
    (void)!write(pipeFd[1], report.data(), report.size());
    _exit(0);
  }
  close(pipeFd[1]);
  std::string report;
  char buf[512];
  for (ssize_t k; (k = read(pipeFd[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(k));
  close(pipeFd[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) report += " (the child did not end)";
  return report;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RWE_Registry().Clear();
    RWE_Registry().ClearMessage();
    RWE_SetLastError(0);
    char tmpl[] = "/tmp/kadrix40-test-XXXXXX";
    dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  }
  void TearDown() override {
    RWE_TestFailAllocations(-1);
    RWE_Registry().Clear();
    std::string cmd = "rm -rf '" + dir + "'";
    if (dir != "/tmp") (void)!system(cmd.c_str());
  }
  std::string Path(const char* name) const { return dir + "/" + name; }
  static bool Exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }
  // The drawing of a number.
  static CRweDrawing* Drawing(int32_t n) { return RWE_Registry().Get(n); }
  // The call answered -1 and left the error.
  static ::testing::AssertionResult Refused(int32_t answer, int32_t error) {
    const int32_t last = CDBGetLastError();
    if (answer == -1 && last == error) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answered " << answer << " with error " << last << ", not -1 with "
                                         << error;
  }
  // A new block of the name in the drawing; its handle, found by the name.
  static RWE_HANDLE* AddBlock(int32_t n, const char* name, const char* findAs = nullptr) {
    RWE_BLOCK_TBL b;
    EXPECT_EQ(CDBBlockTableDefault(&b), 0);
    b.name = name;
    EXPECT_EQ(CDBAddBlock(n, &b), 0);
    RWE_HANDLE* h = nullptr;
    EXPECT_EQ(CDBBlockTableFindHandle(n, findAs ? findAs : name, &h), 0);
    return h;
  }

  std::string dir;
};
