#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The program as a person starts it: headless, in a fresh configuration
// folder, on the project the tour makes of the sample.
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-app-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    bin_ = std::string(TEKUMA_BINARY_DIR) + "/bin/tekuma --presenter headless";
    ASSERT_EQ(std::system((Env() + bin_ + " --tour " + TEKUMA_SOURCE_DIR + "/samples " + dir_ + "/out > " + dir_ +
                           "/tour.txt 2>&1")
                              .c_str()),
              0);
    project_ = dir_ + "/out/plan.kmd";
    ASSERT_TRUE(Exists(project_));
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string Env() const { return "XDG_CONFIG_HOME=" + dir_ + "/config "; }
  // Runs the program; its exit code, its output in *out.
  int Run(const std::string& args, std::string* out, const std::string& env = "") {
    std::string log = dir_ + "/run.txt";
    int status = std::system((Env() + env + bin_ + " " + args + " > " + log + " 2>&1").c_str());
    *out = ReadText(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string dir_, bin_, project_;
};

TEST_F(Program, StartsHeadlessOpensTheSampleAndClosesAgain) {
  std::string out;
  ASSERT_EQ(Run(project_, &out), 0) << out;
  for (const char* said : {"Main window made", "Drawing view made in the main window",
                           "Nothing more to do: closing the application", "The main window closed (destroyed)"})
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
  // The project opened at start-up, with the tour's eight prims, is the one
  // the drawing view shows.
  EXPECT_NE(out.find(project_ + ", 8 prims"), std::string::npos) << out;
  EXPECT_NE(out.find("the drawing view shows " + project_), std::string::npos) << out;
  // What the run leaves lies under the user's configuration folder.
  EXPECT_TRUE(Exists(dir_ + "/config/tekuma/qzPlugins/Tkmd.ini"));
  EXPECT_TRUE(Exists(dir_ + "/config/tekuma/qzPlugins/tkmd.sys"));
  EXPECT_TRUE(Exists(dir_ + "/config/tekuma/registry"));
}

// A second process finds the first by the class name it stored, hands its
// file over ("OpenFile" and the application message) and ends; the first
// opens the file.
TEST_F(Program, ASecondInstanceHandsItsFileToTheFirstProcess) {
  std::string firstLog = dir_ + "/first.txt";
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // The first waits up to 20 s after the last message for another process:
    // a sanitized second instance on a busy machine takes seconds to start.
    std::string cmd = Env() + "TEKUMA_REMOTE_WAIT_MS=20000 " + bin_ + " > " + firstLog + " 2>&1";
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until the first has published its main window and stored its class
  // name, which a second start looks for (the name is stored a moment after
  // the window is published; a sanitized start on a loaded machine can take
  // many seconds between the two).
  std::string windows = dir_ + "/config/tekuma/windows";
  const std::string values =
      dir_ + "/config/tekuma/registry/HKEY_CURRENT_USER/Software/Marolek/Tekuma Plugin/Setting/%values";
  bool up = false;
  for (int i = 0; i < 1200 && !up; ++i) {
    bool published = false;
    if (DIR* d = opendir(windows.c_str())) {
      while (dirent* e = readdir(d)) published = published || std::string(e->d_name).find(".cls") != std::string::npos;
      closedir(d);
    }
    up = published && ReadText(values).find("\"ClassName\"") != std::string::npos;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(up) << ReadText(firstLog);
  std::string out;
  EXPECT_EQ(Run(project_, &out), 3) << out;
  EXPECT_NE(out.find("another instance"), std::string::npos) << out;
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  std::string log = ReadText(firstLog);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  // The first process held the handed project when it closed.
  size_t closing = log.find("Nothing more to do");
  ASSERT_NE(closing, std::string::npos) << log;
  EXPECT_NE(log.find(project_ + ", 8 prims", closing), std::string::npos) << log;
  // The hand-over value was taken away again.
  std::string after = ReadText(values);
  EXPECT_EQ(after.find("OpenFile"), std::string::npos) << after;
  EXPECT_NE(after.find("ClassName"), std::string::npos) << after;
}

}  // namespace
