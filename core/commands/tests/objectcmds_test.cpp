// The object and group commands of the settings menu, chosen through the
// central execution as the menu sends them.
#include <cstring>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/commands/lines.h"
#include "core/commands/objectcmds.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/hooks.h"
#include "core/shell/globals.h"

namespace {

using cmdtest::ViewTest;

class ObjectCommands : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Three parallel lines from x = 0 to 100, at y = 0, 10 and 20; lines_ keeps their prim numbers
    // in that order.
    for (int i = 0; i < 3; ++i) lines_.push_back(AddLine(0, 10.0 * i, 100, 10.0 * i));
  }
  short GeneralType() {
    const short type = CLI_SetObjectType(const_cast<char*>("TKMD:一般"), const_cast<char*>("一般:"));
    CLI_SetSystemAttType(type, const_cast<char*>("TKMD:オブジェクト名"));
    return type;
  }
  void SelectLines() {
    for (LONG p : lines_) Current().AddSelectPrim(p);
  }
  // The objects of the live prims.
  std::vector<LONG> Owners() {
    // Each prim is made current first because CLI_GetPrimObject takes no prim and answers for the
    // current one. The last live prim therefore stays current afterwards. A result of 0 or less
    // counts as a loose prim in these tests.
    std::vector<LONG> out;
    for (LONG p : LivePrims()) {
      CLI_SetCurPrim(p);
      out.push_back(CLI_GetPrimObject());
    }
    return out;
  }
  std::vector<LONG> lines_;
};

TEST_F(ObjectCommands, MakeObjectGathersTheSelectedLinesIntoOneNamedObject) {
  const short type = GeneralType();
  SelectLines();
  Menu(701);
  // Owners are looked up through the live prims, not lines_, since making an object re-inserts its
  // lines and the old numbers no longer serve.
  const std::vector<LONG> owners = Owners();
  ASSERT_EQ(owners.size(), 3u);
  EXPECT_GE(owners[0], 1);
  EXPECT_EQ(owners[1], owners[0]);
  EXPECT_EQ(owners[2], owners[0]);
  EXPECT_EQ(Current().CountSelectPrim(), 0);
  EXPECT_EQ(CommandState.Command, nullptr);

  // The attribute is read from the current object, so this has to come before
  // CLI_GetSystemAttribute.
  CLI_SetCurObject(owners[0]);
  char name[256] = {};
  int copy = 0, mask = 0, seq = 0;
  CLI_GetSystemAttribute(CLI_GetSystemAttTypeId(type, const_cast<char*>("TKMD:オブジェクト名")), name, &copy, &mask,
                         &seq);
  // Only the first seven characters are compared; whatever follows the colon is left open.
  EXPECT_EQ(std::strncmp(name, "noname:", 7), 0) << name;

  // Release: the object goes, its prims stay as loose prims.
  CLI_SelectObject(owners[0]);
  Menu(702);
  for (LONG o : Owners()) EXPECT_LE(o, 0);
  // The loop above would also pass on an empty drawing, so the count proves the lines survived.
  EXPECT_EQ(LivePrims().size(), 3u);
  EXPECT_FALSE(CLI_IsValidObject(owners[0]));
}

TEST_F(ObjectCommands, NothingSelectedIsToldAndChangesNothing) {
  GeneralType();
  Menu(701);
  EXPECT_TRUE(Shown(1130));
  Menu(702);
  EXPECT_TRUE(Shown(1131));
  for (LONG o : Owners()) EXPECT_LE(o, 0);
  EXPECT_EQ(EDT_DispatchObjectCommand(705), 0);
}

// A project without the building elements' types, which bring the general
// type into every other project.
class ObjectCommandsWithoutElementTypes : public ObjectCommands {
 protected:
  void SetUp() override {
    // The hook is global: it is cleared before the base SetUp runs and put back after the base
    // TearDown, so later tests get it again.
    elementTypes_ = CAD_Hooks().registerElementTypes;
    CAD_Hooks().registerElementTypes = nullptr;
    ObjectCommands::SetUp();
  }
  void TearDown() override {
    ObjectCommands::TearDown();
    CAD_Hooks().registerElementTypes = elementTypes_;
  }
  void (*elementTypes_)() = nullptr;
};

TEST_F(ObjectCommandsWithoutElementTypes, WithoutTheGeneralTypeNoObjectIsMade) {
  SelectLines();
  Menu(701);
  for (LONG o : Owners()) EXPECT_LE(o, 0);
  // Equal numbers in equal order show that the lines were not even re-inserted.
  EXPECT_EQ(LivePrims(), lines_);
}

TEST_F(ObjectCommands, MakeGroupLeavesOutAPrimOfAnObjectAndSaysSo) {
  GeneralType();
  Current().AddSelectPrim(lines_[0]);
  Menu(701);
  const LONG object = Owners().back();  // the re-inserted line comes last
  ASSERT_GE(object, 1);
  CLI_SelectObject(object);
  Current().AddSelectPrim(LivePrims().back());  // the object's own line
  Menu(703);
  EXPECT_TRUE(Shown(1132));
  // Asked for afresh, because the number in object dates from before the move into the group.
  const LONG moved = Owners().back();  // the object, re-inserted into the group
  ASSERT_GE(moved, 1);
  CLI_SetCurObject(moved);
  EXPECT_GT(CLI_GetObjectGroup(), 0);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(Current().CountSelectPrim(), 0);
  EXPECT_EQ(Current().CountSelectObject(), 0);
}

TEST_F(ObjectCommands, ShowHideTogglesAndTheRunningCommandGoesOn) {
  Current().AddSelectPrim(lines_[1]);
  Menu(711);
  EXPECT_TRUE(Current().PrimAt(lines_[1])->Flags & PRIM_HIDE);
  EXPECT_FALSE(Current().PrimAt(lines_[0])->Flags & PRIM_HIDE);
  EXPECT_EQ(CommandState.Command, nullptr);

  Menu(311);
  // The first click fixes one end of the line, leaving the command at state 1, which the last
  // check expects to find untouched by 711.
  Click(500, 500);
  ASSERT_EQ(CommandState.Command, &TwoPointLineCom);
  Menu(711);  // nothing selected: every hidden prim shows again
  EXPECT_FALSE(Current().PrimAt(lines_[1])->Flags & PRIM_HIDE);
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);
  EXPECT_EQ(CAD_CommandState, 1);
}

}  // namespace
