// A save that cannot be written whole (here a file-size limit, as a full
// disk gives) reports a write error that names the file and the reason,
// and the old file stays as it was.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>

#include "engine/tests/fixture.h"

namespace {

class SaveFailure : public EngineTest {};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int FilesIn(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// A new drawing of 30,000 lines: output of several windows, so that a write
// behind can fail after others went through.
void AddLines(int32_t n) {
  RWE_HANDLE* model = nullptr;
  ASSERT_EQ(CDBBlockTableFindHandle(n, "*MODEL_SPACE", &model), 0);
  for (int i = 0; i < 30000; ++i) {
    RWE_ENTITY e;
    ASSERT_EQ(CDBEntityDefault(n, &e, RWE_LINE), 0);
    e.line.start = {i * 0.37, i * 1.1, 0};
    e.line.end = {i * 0.5, 1, 0};
    ASSERT_EQ(CDBEntityAdd(n, model, &e), 0);
  }
}

TEST_F(SaveFailure, FileSizeLimitGivesAWriteErrorAndKeepsTheOldFile) {
  int32_t n = CDBNew(Path("new.tmp").c_str(), 15);
  ASSERT_GE(n, 0);
  ASSERT_NO_FATAL_FAILURE(AddLines(n));
  // Each form written by the saving thread alone and behind it by a
  // helper, failing at the first write or a later one.
  struct Case {
    const char* name;
    int binary;
    const char* threads;
    rlim_t limit;
  } cases[] = {{"ascii", 0, "1", 64 * 1024},
               {"binary", 1, "1", 64 * 1024},
               {"ascii behind", 0, "2", 64 * 1024},
               {"binary behind", 1, "2", 64 * 1024},
               {"ascii later", 0, "1", 1536 * 1024},
               {"ascii behind later", 0, "2", 1536 * 1024},
               {"binary behind later", 1, "2", 1536 * 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path(c.binary ? "plan-bin.dxf" : "plan.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, path.c_str(), c.binary), 0);
    const std::string before = Bytes(path);
    ASSERT_GT(before.size(), 2 * c.limit);
    const int filesBefore = FilesIn(dir);

    const std::string report = UnderFileLimit(c.limit, [&] {
      setenv("KADRIX40_THREADS", c.threads, 1);
      return CDBSaveAsDxf15(n, path.c_str(), c.binary);
    });
    EXPECT_EQ(report, "-1 -418 File write error: " + path + ": " + std::strerror(EFBIG));
    // The old file is whole and no temporary file is left beside it.
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(FilesIn(dir), filesBefore);
  }
  char text[64];
  ASSERT_EQ(CDBGetErrorMessage(RWE_FILE_WRITE_ERROR, text, sizeof text), 0);
  EXPECT_STREQ(text, "File write error");
  CDBEndOperation(n);
}

TEST_F(SaveFailure, WrittenBehindOrNotASaveHasTheSameBytes) {
  int32_t n = CDBNew(Path("new.tmp").c_str(), 15);
  ASSERT_GE(n, 0);
  ASSERT_NO_FATAL_FAILURE(AddLines(n));
  // Alone; behind; and behind with the helper sharing the saving thread's
  // one processor, where the save takes back windows the helper has not
  // begun.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  for (int binary = 0; binary < 2; ++binary) {
    SCOPED_TRACE(binary);
    std::string saved[3];
    for (int way = 0; way < 3; ++way) {
      setenv("KADRIX40_THREADS", way ? "2" : "1", 1);
      cpu_set_t one;
      CPU_ZERO(&one);
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &one);
          break;
        }
      if (way == 2) {
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
      }
      // An R14 save leaves the handles as they are, so the saves are alike.
      const std::string path = Path(("save" + std::to_string(way) + ".dxf").c_str());
      EXPECT_EQ(CDBSaveAsDxf14(n, path.c_str(), binary), 0);
      sched_setaffinity(0, sizeof all, &all);
      unsetenv("KADRIX40_THREADS");
      saved[way] = Bytes(path);
    }
    EXPECT_GT(saved[0].size(), 3u << 20);  // several windows
    EXPECT_TRUE(saved[0] == saved[1]);
    EXPECT_TRUE(saved[0] == saved[2]);
  }
  CDBEndOperation(n);
}

}  // namespace
