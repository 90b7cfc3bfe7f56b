// Copy and move keeping object attributes: one selected element handed to
// the element command of its type (a test command standing in for it), the
// message boxes of the selections that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/commands/editdispatch.h"
#include "core/commands/keepattr.h"
#include "core/commands/selection.h"
#include "core/commands/tests/elementfixture.h"
#include "core/database/hooks.h"
#include "core/shell/buildmode.h"
#include "core/shell/shellcontrol.h"
#include "platform/user/script.h"

namespace {

// Takes the hand-over as an element command does and keeps it.
struct TestElement : public CAD_DrawComClass, public EDT_KeepAttrTarget {
  void SetKeepMode(int m) override { mode = m; }
  void SetKeepSource(LONG o) override { source = o; }
  void SetKeepSizes(const double* v, int n) override { sizes.assign(v, v + n); }
  void SetKeepFitting(int k, int s, int t) override { kind = k, shutter = s, type = t; }
  void SetKeepAttributes(int ns, const CLI_ObjectTypeAttrTag* s, int nu, const CLI_ObjectTypeAttrTag*) override {
    system.assign(s, s + ns);
    users = nu;
  }
  int mode = 0, kind = -1, shutter = -1, type = -1, users = -1;
  LONG source = 0;
  std::vector<double> sizes;
  std::vector<CLI_ObjectTypeAttrTag> system;
};

// Projects without the building elements' catalogue: the tests make the
// element types with just the attributes each case needs.
class KeepAttr : public cmdtest::ElementTest {
 protected:
  void SetUp() override {
    elementTypes_ = CAD_Hooks().registerElementTypes;
    CAD_Hooks().registerElementTypes = nullptr;
    ElementTest::SetUp();
    script::Reset();
    real501_ = EDT_KeepTargetOf(501), real513_ = EDT_KeepTargetOf(513);
    EDT_RegisterKeepTarget(501, &column_);
    EDT_RegisterKeepTarget(513, &sliding_);
  }
  void TearDown() override {
    // The element commands' own registrations come back.
    EDT_RegisterKeepTarget(501, real501_);
    EDT_RegisterKeepTarget(513, real513_);
    ElementTest::TearDown();
    CAD_Hooks().registerElementTypes = elementTypes_;
  }
  void (*elementTypes_)() = nullptr;
  EDT_KeepAttrTarget* real501_ = nullptr;
  EDT_KeepAttrTarget* real513_ = nullptr;
  // An element object of the type with its system attributes, holding a
  // line from (0, 0) to (dx, dy).
  LONG Element(const char* type, const std::vector<std::pair<const char*, const char*>>& attrs, double dx, double dy) {
    std::string name = type;
    short t = CLI_SetObjectType(&name[0], const_cast<char*>("EL:"));
    LONG o = CLI_InsertObject(t);
    CLI_SetCurObject(o);
    for (auto& a : attrs) {
      std::string n = std::string("TKMD:") + a.first, v = a.second;
      short no = CLI_SetSystemAttType(t, &n[0]);
      CLI_SetSystemAttribute(no, &v[0], 1, 0, 0);
    }
    AddPrim([&](CAD_FileData& d) { d.DrawLine(0, 0, dx, dy); }, o);
    return o;
  }
  bool Told(const char* text) {
    for (const script::Shown& h : script::History())
      if (h.text == text) return true;
    return false;
  }
  TestElement column_, sliding_;
};

TEST_F(KeepAttr, ASquareColumnIsHandedItsSizesAngleAndAttributes) {
  EXPECT_EQ(EDT_IsEditCommandBuilt(241), 1);
  const LONG o = Element("TKMD:角柱（平面）",
                         {{"オブジェクト名", "C1"}, {"Ｘ方向寸法", "600"}, {"Ｙ方向寸法", "500"}, {"Ｘ方向寄寸", "10"},
                          {"Ｙ方向寄寸", "20"}},
                         100, 100);
  CLI_SelectObject(o);
  APP_SetBuildingDrawMode(532);
  Menu(241);
  EXPECT_EQ(column_.mode, 1);
  EXPECT_EQ(column_.source, o);
  ASSERT_EQ(column_.sizes.size(), 5u);
  EXPECT_EQ(column_.sizes[0], 600);
  EXPECT_EQ(column_.sizes[3], 20);
  EXPECT_NEAR(column_.sizes[4], 45, 1e-6);  // the first line's angle
  ASSERT_EQ(column_.system.size(), 5u);
  EXPECT_STREQ(column_.system[1].Value, "600");
  EXPECT_EQ(column_.Id(), 501u);
  EXPECT_EQ(column_.kind, -1);  // no fitting
  EXPECT_EQ(ShellControl.m_lastCommand, 501);
  EXPECT_EQ(CLI_GetBildDrawMode(), 2);  // the mode in force before comes back
  Menu(242);
  EXPECT_EQ(column_.mode, 2);
}

TEST_F(KeepAttr, ASlidingDoorsTypeTextGivesItsIndex) {
  struct Case {
    const char* text;
    int type;
  } cases[] = {{"３本引", 2}, {"片引き", 0}, {"その他", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Menu(1303);  // the fitting command the last run started lets go of the selection
    Current().ResetSelectObject();
    const LONG o = Element("TKMD:引違い（平面）",
                           {{"オブジェクト名", "D"}, {"種類", c.text}, {"開口巾", "1800"}, {"枠厚", "30"},
                            {"枠出", "5"}, {"繰り返し", "2"}, {"シャッター", "有り"}},
                           100, 0);
    CLI_SelectObject(o);
    Menu(241);
    EXPECT_EQ(sliding_.type, c.type);
    EXPECT_EQ(sliding_.kind, 3);
    EXPECT_EQ(sliding_.shutter, 1);
    EXPECT_EQ(sliding_.sizes, (std::vector<double>{1800, 0, 30, 5, 0, 2}));
  }
}

TEST_F(KeepAttr, SelectionsThatDoNotFitAreToldAndTheObjectSelectionStarts) {
  Menu(241);
  EXPECT_TRUE(Told("対象ｵﾌﾞｼﾞｪｸﾄが選択されていません。"));
  EXPECT_EQ(KeepAttrCopyCom.m_source, -1);
  const LONG a = Element("TKMD:角柱（平面）", {{"オブジェクト名", "A"}}, 10, 0);
  const LONG b = Element("TKMD:角柱（平面）", {{"オブジェクト名", "B"}}, 10, 0);
  CLI_SelectObject(a);
  CLI_SelectObject(b);
  Menu(242);
  EXPECT_TRUE(Told("ｵﾌﾞｼﾞｪｸﾄを１つだけ選択して下さい。"));
  EXPECT_EQ(CommandState.Command, &SelObjectCom);
  Current().ResetSelectObject();
  const LONG wall = Element("TKMD:壁", {{"オブジェクト名", "W"}}, 10, 0);
  CLI_SelectObject(wall);
  column_.mode = 0;
  Menu(241);
  EXPECT_TRUE(Told("対象外のｵﾌﾞｼﾞｪｸﾄが選択されています。"));
  EXPECT_EQ(column_.mode, 0);
}

}  // namespace
