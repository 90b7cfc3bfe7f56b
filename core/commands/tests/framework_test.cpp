/*
 * Checks how drawing commands are started, replaced, refused and given preset angles, using a
 * probe command that logs the calls it receives. Tests start a probe directly or go through the
 * dispatcher by id, then compare the log with the expected order and read the current command, the
 * state flag and the parameter box. Those three are globals shared by the whole program, so the
 * fixture resets them around each test. The log is global too, which lets one list show the order
 * of calls across two probes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/drawcom.h"
#include "core/commands/drawdispatch.h"
#include "core/commands/framework.h"
#include "core/shell/globals.h"

namespace {

std::vector<std::string> g_calls;

// A command that records its calls as "name.method" and answers from its public fields, so a test
// can make it refuse to start (start = 0) or accept angles (useAngle = 1) without another class.
class Probe : public CAD_DrawComClass {
 public:
  int start = 1, useAngle = 0;
  // -1 is none of the preset angles, so a test can tell that SetAngle was not called.
  double angle = -1;
  char a[4] = "A", b[4] = "B";
  int Init() override { return Note("Init"); }
  int EndCommand() override { return Note("EndCommand"), 1; }
  unsigned idAtStart = 0;
  int StartCommand(char*) override {
    idAtStart = Id();  // Id comes first
    return Note("StartCommand"), start;
  }
  int ParamList(char** labels) override {
    Note("ParamList");
    // The labels point into the probe itself, so they last only as long as it does. The gap at
    // index 1 lies below the returned count of 3, to test a hidden field between two shown ones.
    labels[0] = a;
    labels[1] = nullptr;
    labels[2] = b;
    return 3;
  }
  int ParamMask(int* flags) override {
    Note("ParamMask");
    flags[2] = 1;
    return 0;
  }
  int GetParam(double* v) override {
    Note("GetParam");
    // Index 1 gets a value although its label is null; the start test expects the box to hold 0
    // there, not 2.5.
    v[0] = 1.5, v[1] = 2.5, v[2] = angle;
    return 0;
  }
  int UseAngle() override { return useAngle; }
  void SetAngle(double d) override { angle = d; }
  // Returns 0 so that an override can log and answer in one expression; those needing another
  // answer put it after a comma.
  int Note(const char* what) {
    g_calls.push_back(name + "." + what);
    return 0;
  }
  std::string name = "p";
};

// Id is not virtual: the probe notes it through the order of the others.
class Framework : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    CommandState.Command = nullptr;
    CAD_CommandState = 0;
    DRW_ClearParamBox();
  }
  // Probes are locals of the test body and are already destroyed here, so the pointer is only
  // cleared; calling EndCommand through it would touch a dead object.
  void TearDown() override {
    CommandState.Command = nullptr;
    CAD_CommandState = 0;
  }
};

TEST_F(Framework, StartCallsTheOperationsInOrderAndFillsTheBox) {
  Probe p;
  ASSERT_EQ(DRW_StartCommand(&p, 311), 1);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"p.StartCommand", "p.Init", "p.ParamList", "p.ParamMask", "p.GetParam"}));
  EXPECT_EQ(p.Id(), 311u);
  EXPECT_EQ(p.idAtStart, 311u);
  EXPECT_EQ(CommandState.Command, &p);
  EXPECT_EQ(CAD_CommandState, 1);
  // A null label hides its field even below the count; a flagged field is
  // shown but not editable.
  EXPECT_TRUE(CAD_ParamBox.Editable(0));
  EXPECT_FALSE(CAD_ParamBox.Shown(1));
  EXPECT_TRUE(CAD_ParamBox.Shown(2));
  EXPECT_FALSE(CAD_ParamBox.Editable(2));
  EXPECT_EQ(CAD_ParamBox.Values[0], 1.5);
  EXPECT_EQ(CAD_ParamBox.Values[1], 0.0);
}

// The old command is not brought back after a refusal, and the refusing one gets neither Init nor
// the parameter calls.
TEST_F(Framework, ARefusedStartLeavesNoCommandAndAnEmptyBox) {
  Probe old, p;
  old.name = "old";
  ASSERT_EQ(DRW_StartCommand(&old, 312), 1);
  g_calls.clear();
  p.start = 0;
  EXPECT_EQ(DRW_StartCommand(&p, 311), 0);
  // The running one was replaced before the new one refused.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"old.Init", "old.EndCommand", "p.StartCommand"}));
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(CAD_CommandState, 0);
  EXPECT_EQ(CAD_ParamBox.Count, 0);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(CAD_ParamBox.Shown(i));
}

TEST_F(Framework, TheDrawingDispatcherStartsThroughTheSameSteps) {
  Probe p;
  p.name = "old";
  ASSERT_EQ(DRW_StartCommand(&p, 999), 1);
  g_calls.clear();
  ASSERT_EQ(DRW_DispatchDrawCommand(311), 1);
  // Only the probe's ending is logged, because the command started for 311 is the program's own
  // object, which writes nothing to the log.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"old.Init", "old.EndCommand"}));
  ASSERT_NE(CommandState.Command, nullptr);
  EXPECT_EQ(CommandState.Command, DRW_CommandOf(311));
  EXPECT_EQ(CommandState.Command->Id(), 311u);
}

// The parts registration has no object of its own: through the drawing
// dispatcher the running command goes through the whole start again under
// its id.
TEST_F(Framework, RegistrationRestartsTheRunningCommandUnderItsId) {
  Probe p;
  ASSERT_EQ(DRW_StartCommand(&p, 311), 1);
  g_calls.clear();
  ASSERT_EQ(DRW_DispatchDrawCommand(125), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Init", "p.EndCommand", "p.StartCommand", "p.Init", "p.ParamList",
                                               "p.ParamMask", "p.GetParam"}));
  EXPECT_EQ(p.idAtStart, 125u);
  EXPECT_EQ(CommandState.Command, &p);
  // Refused there, nothing is current and the box is empty.
  p.start = 0;
  g_calls.clear();
  EXPECT_EQ(DRW_DispatchDrawCommand(125), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Init", "p.EndCommand", "p.StartCommand"}));
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(CAD_ParamBox.Count, 0);
}

TEST_F(Framework, IdsWithoutACommandAreDeclined) {
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"no row", 156},
               {"no row", 318},
               {"no row", 335},
               {"selection shape", 1309},
               {"selection shape", 1311},
               {"selection shape", 1314},
               {"drop without a file", 430},
               {"registration without a command", 125},
               {"later command", 391}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.id);
    EXPECT_EQ(DRW_DispatchDrawCommand(c.id), 0);
    EXPECT_EQ(CommandState.Command, nullptr);
  }
}

int g_plugin = 0;
int PlugIn() { return g_plugin; }

TEST_F(Framework, PlugInIdsAnswerWhatTheEntryAnswers) {
  EXPECT_EQ(DRW_DispatchDrawCommand(154), 1);  // no plug-in: the item has no effect
  G_fnReadXml = PlugIn;
  g_plugin = 0;
  EXPECT_EQ(DRW_DispatchDrawCommand(154), 0);
  g_plugin = 7;
  EXPECT_EQ(DRW_DispatchDrawCommand(154), 1);
  // The fixture does not reset this pointer, so leaving it set would carry the entry into later
  // tests.
  G_fnReadXml = nullptr;
  EXPECT_EQ(CommandState.Command, nullptr);
}

TEST_F(Framework, AngleButtonsReachOnlyACommandThatTakesAnAngle) {
  Probe p;
  ASSERT_EQ(DRW_StartCommand(&p, 220), 1);
  EXPECT_EQ(DRW_AngleButton(1354), 0);
  EXPECT_EQ(p.angle, -1);
  p.useAngle = 1;
  const double want[4] = {0, 90, 180, 270};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(DRW_AngleButton(1351 + i), 1);
    EXPECT_EQ(p.angle, want[i]);
    // The new angle gets here only through GetParam, which copies it to index 2, so this shows
    // that the box was read again after SetAngle.
    EXPECT_EQ(CAD_ParamBox.Values[2], want[i]);  // the box shows it again
  }
}

}  // namespace
