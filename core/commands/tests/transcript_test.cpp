// The drawing commands driven by one script each (menu id, moves, clicks,
// Back Space, typed values with Tab and Return, the right button), with
// what a person sees after every step written down: the prompts and
// warnings shown, the parameter box (labels, which fields are shown and
// editable, the values) and the prims made. The transcript is compared
// with the one kept in tests/data, so that a change in how the commands are
// written cannot change what they do unnoticed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "core/commands/framework.h"
#include "core/commands/tests/shapefixture.h"
#include "core/shell/globals.h"

namespace {

using cmdtest::Messages;
using cmdtest::ShapeTest;

class Transcript : public ShapeTest {
 protected:
  void Note(const char* what) {
    out_ << what << ":";
    for (DWORD m : Messages()) out_ << " " << m;
    Messages().clear();
    out_ << " | box " << CAD_ParamBox.Count;
    for (int i = 0; i < 6; ++i) {
      if (!CAD_ParamBox.Shown(i)) continue;
      char v[64];
      std::snprintf(v, sizeof v, "%.6g", CAD_ParamBox.Values[i]);
      out_ << " [" << CAD_ParamBox.Labels[i] << (CAD_ParamBox.Editable(i) ? "" : "*") << "=" << v << "]";
    }
    std::vector<LONG> prims = LivePrims();
    out_ << " | prims " << prims.size();
    if (!prims.empty())
      for (const Element& e : Elements(prims.back())) {
        out_ << " (" << int(e.kind);
        for (double d : e.v) {
          char v[64];
          std::snprintf(v, sizeof v, " %.6f", d);
          out_ << v;
        }
        out_ << ")";
      }
    out_ << "\n";
  }
  void Run(int id) {
    out_ << "== " << id << "\n";
    AddLine(-300, -300, 300, -300);  // a base line for the commands that pick one
    Messages().clear();
    Menu(id);
    Note("start");
    Step(30, 40);
    Note("move");
    Click(0, 0);
    Note("click 0,0");
    Step(100, 20);
    Note("move");
    Click(100, 20);
    Note("click 100,20");
    Key(2003);
    Note("backspace");
    Click(100, 20);
    Step(50, 120);
    Note("click, move");
    Click(50, 120);
    Note("click 50,120");
    Step(70, 90);
    Click(70, 90);
    Note("click 70,90");
    Type(200, 200, {{0, 55.5}, {1, 7.25}, {2, 30}}, false);
    Note("tab");
    Type(200, 200, {{0, 55.5}, {1, 7.25}, {2, 30}});
    Note("return");
    Click(-40, 10);
    Type(-40, 80, {{0, 0.5}, {1, -3}, {2, 400}});
    Note("click, return");
    Click(10, 10);
    Step(20, 30);
    At(50, 50, WM_RBUTTONDOWN, MK_RBUTTON);
    At(50, 50, WM_RBUTTONUP);
    Note("right button");
    Key(2003);
    Note("backspace");
    Click(300, 10);
    Click(310, 90);
    Click(250, 150);
    Key(2012);
    Note("three clicks, end");
    Key(2002);
    Note("escape");
  }
  std::ostringstream out_;
};

// The script runs in a process of its own: the command objects keep their
// values from one figure (and test) to the next, so that a run after other
// tests would start from what they left.
TEST_F(Transcript, Script) {
  const char* out = std::getenv("TEKUMA_TRANSCRIPT_CHILD");
  if (!out) GTEST_SKIP() << "run by TranscriptKept";
  const int ids[] = {301, 311, 312, 313, 314, 317, 321, 322, 323, 331, 332, 333, 334, 341, 342, 343,
                     344, 345, 346, 347, 348, 351, 352, 353, 354, 361, 362, 420, 421, 422, 423, 424};
  for (int id : ids) Run(id);
  std::ofstream(out) << out_.str();
}

TEST(TranscriptKept, TheDrawingCommandsDoWhatTheyDidBefore) {
  char path[] = "/tmp/tekuma-transcript-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The child runs the one test it is named, whatever shard this run is of.
  const std::string run = std::string("TEKUMA_TRANSCRIPT_CHILD=") + path + " GTEST_TOTAL_SHARDS=1 GTEST_SHARD_INDEX=0 '" +
                          self + "' --gtest_filter=Transcript.Script --gtest_brief=1 > /dev/null 2>&1";
  EXPECT_EQ(std::system(run.c_str()), 0);
  std::ifstream got(path);
  std::stringstream have;
  have << got.rdbuf();
  std::remove(path);
  // A change meant to alter what the commands do keeps its transcript anew.
  if (const char* keep = std::getenv("TEKUMA_TRANSCRIPT_OUT")) std::ofstream(keep) << have.str();
  std::ifstream in(std::string(TEKUMA_TEST_DATA) + "/transcript.txt");
  std::stringstream want;
  want << in.rdbuf();
  ASSERT_FALSE(want.str().empty()) << "no kept transcript";
  EXPECT_EQ(have.str(), want.str());
}

}  // namespace
