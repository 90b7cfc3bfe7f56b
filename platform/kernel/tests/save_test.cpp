// Saves through a temporary file beside the target: the old file stays
// whole when a save fails, a new file gets the user's permissions, an old
// one keeps its own, and nothing is left beside it.
#include "platform/kernel/save.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"

namespace {

class Saves : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-save-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  std::string Host(const char* n) const { return dir_ + "/" + n; }
  std::string Get(const std::string& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
      closedir(d);
    }
    return out;
  }
  static mode_t ModeOf(const std::string& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
  std::string dir_;
};

TEST_F(Saves, NewAndReplacedFilesTakeTheRightPermissions) {
  mode_t old = umask(022);
  ASSERT_TRUE(kernel::WriteFileAtomic(Host("new.txt"), "one"));
  EXPECT_EQ(ModeOf(Host("new.txt")), 0644u);
  chmod(Host("new.txt").c_str(), 0640);
  ASSERT_TRUE(kernel::WriteFileAtomic(Host("new.txt"), "two"));
  EXPECT_EQ(ModeOf(Host("new.txt")), 0640u);
  EXPECT_EQ(Get(Host("new.txt")), "two");
  // Through the Windows-path form.
  {
    kernel::SaveBeside save(winpath::ToWindows(Host("w.kmd")).c_str());
    ASSERT_FALSE(save.TempPath().empty());
    std::string temp = winpath::LinuxOf(save.TempPath().c_str());
    EXPECT_EQ(temp.compare(0, dir_.size() + 1, dir_ + "/"), 0);  // beside the target
    std::ofstream(temp, std::ios::binary) << "kmd";
    ASSERT_TRUE(save.Commit());
  }
  EXPECT_EQ(Get(Host("w.kmd")), "kmd");
  EXPECT_EQ(ModeOf(Host("w.kmd")), 0644u);
  umask(old);
  // Abandoned saves leave nothing behind.
  { kernel::SaveBeside dropped(winpath::ToWindows(Host("x.kmd")).c_str()); }
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"new.txt", "w.kmd"}));
}

TEST_F(Saves, AFailedWriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(kernel::WriteFileAtomic(Host("a.ini"), "old contents"));
  struct rlimit keep;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &keep), 0);
  struct rlimit small = keep;
  small.rlim_cur = 8;  // the disk fills after eight bytes
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool saved = kernel::WriteFileAtomic(Host("a.ini"), std::string(4096, 'n'));
  setrlimit(RLIMIT_FSIZE, &keep);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Get(Host("a.ini")), "old contents");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.ini"});
  // A target in a missing folder cannot be saved.
  EXPECT_FALSE(kernel::WriteFileAtomic(Host("none/a.ini"), "x"));
  EXPECT_TRUE(kernel::TempBeside(Host("none/a.ini")).empty());
}

// A name as long as a file's name may be is saved: its temporary name
// beside it, eight bytes longer, was refused as too long. The cut falls
// before a character of two bytes, not inside it.
TEST_F(Saves, ANameOfTheLongestLengthIsSaved) {
  for (const std::string& name :
       {std::string(251, 'n') + ".dxf", std::string(u8"\u00e9") + std::string(249, 'n') + ".dxf",
        std::string(246, 'n') + u8"\u00e9\u00e9.dxf"}) {
    ASSERT_LE(name.size(), 255u);
    const std::string path = Host(name.c_str());
    EXPECT_TRUE(kernel::WriteFileAtomic(path, "x")) << name.size();
    EXPECT_EQ(Get(path), "x");
    EXPECT_EQ(Names().size(), 1u);  // no temporary file left
    std::remove(path.c_str());
  }
}

// Files put in place together: nothing changes before the commit, a rename
// that fails names its target and leaves no temporary file, and a batch
// dropped uncommitted leaves the targets as they were.
TEST_F(Saves, ABatchPutsItsFilesInPlaceTogether) {
  ASSERT_TRUE(kernel::WriteFileAtomic(Host("a.txt"), "old a"));
  auto temp = [&](const char* target, const char* text) {
    const std::string t = kernel::TempBeside(Host(target));
    std::ofstream(t, std::ios::binary) << text;
    return t;
  };
  {
    kernel::CommitBatch batch;
    batch.Add(temp("a.txt", "new a"), Host("a.txt"));
    batch.Add(temp("b.txt", "new b"), Host("b.txt"));
    EXPECT_EQ(Get(Host("a.txt")), "old a");
    EXPECT_EQ(Names().size(), 3u);  // a.txt and two temporary files
    ASSERT_TRUE(batch.Commit());
    EXPECT_TRUE(batch.Empty());
  }
  EXPECT_EQ(Get(Host("a.txt")), "new a");
  EXPECT_EQ(Get(Host("b.txt")), "new b");
  {
    kernel::CommitBatch dropped;
    dropped.Add(temp("a.txt", "lost"), Host("a.txt"));
  }
  EXPECT_EQ(Get(Host("a.txt")), "new a");
  EXPECT_EQ(Names().size(), 2u);
  // A folder stands where the second file should go: the first is in place,
  // the failure names the second and nothing temporary stays.
  ASSERT_EQ(mkdir(Host("d").c_str(), 0755), 0);
  ASSERT_TRUE(kernel::WriteFileAtomic(Host("d/inside"), "x"));
  kernel::CommitBatch batch;
  batch.Add(temp("c.txt", "new c"), Host("c.txt"));
  batch.Add(temp("d", "not a folder"), Host("d"));
  batch.Add(temp("e.txt", "new e"), Host("e.txt"));
  std::string failed;
  EXPECT_FALSE(batch.Commit(&failed));
  EXPECT_EQ(failed, Host("d"));
  EXPECT_EQ(Get(Host("c.txt")), "new c");
  EXPECT_EQ(Get(Host("d/inside")), "x");
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d"}));
}

}  // namespace
