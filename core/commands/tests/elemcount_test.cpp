// The element usage count through the measuring menu: the tree of the
// project, its plans and layers, and the counts for the item chosen in it,
// the dialog answered by a script.
#include <cstring>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/commands/tests/shapefixture.h"
#include "core/dialogs/elemcount.h"
#include "platform/user/script.h"
#include "platform/user/treeview.h"

namespace {

using cmdtest::ShapeTest;

// The dialog is read inside a script while it is open, and the lists are compared after it has
// closed. The count mode is a global that outlives the dialog, so each test here leaves it at
// 1163.
class ElementCount : public ShapeTest {
 protected:
  void TearDown() override {
    script::Reset();
    ShapeTest::TearDown();
  }
  // The tree view copies the label into the caller's buffer, at most 256 bytes with the
  // terminator. The buffer starts zeroed, so a failed call gives an empty string.
  static std::string Text(HWND tree, HTREEITEM item) {
    char buf[256] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    TreeView_GetItem(tree, &it);
    return buf;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& l) {
    for (const std::string& x : lines)
      if (x == l) return true;
    return false;
  }
};

TEST_F(ElementCount, CountsPerKindAndTypeForTheChosenItem) {
  ASSERT_EQ(MSR_IsMeasureCommandBuilt(610), 1);
  // A four-segment polyline, a circle, and two columns on the drawing layer.
  AddPolyline({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
  AddCircle(500, 500, 100);
  const short column = CLI_SetObjectType(const_cast<char*>("TKMD:柱"), const_cast<char*>("柱:"));
  CAD_FileData& f = Current();
  // Each column object gets a prim of one line, so the two add 2 to the line count by kind and 2
  // to the count by type.
  for (int i = 0; i < 2; ++i) {
    const LONG o = CLI_InsertObject(column);
    f.SetCurLayerIdx(CurWindow->FindDrawLayer());
    f.SetCurObject(o);
    const LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    f.DrawLine(0, 2000.0 * i, 100, 2000.0 * i);
    f.SetUndo();
  }
  // A second plan sharing the drawing layer.
  const short plan = CLI_GetCurPlan();
  // Filled here and kept, because its name is needed again for the marked label expected under the
  // second plan.
  CLI_LayerStruct drawing{};
  ASSERT_GE(CLI_GetLayer(&drawing, short(CurWindow->FindDrawLayer())), 0);
  CLI_PlanStruct second{};
  std::strcpy(second.Name, "立面図");
  const short secondId = CLI_InsertPlan(&second, -1);
  ASSERT_GT(secondId, 0);
  ASSERT_GE(CLI_CommonLayer(secondId, plan, &drawing), 0);

  std::vector<std::string> project, plan2, byObject, again;
  std::vector<std::string> secondLayers;
  // The lambda fills the outer vectors by reference while the menu command below runs. An ASSERT
  // in it leaves only the lambda, not the test.
  script::OnDialog("APL_ELEMCOUNT", [&](HWND dlg) {
    HWND tree = GetDlgItem(dlg, 1161);
    EXPECT_EQ(GetFocus(), tree);
    HTREEITEM root = TreeView_GetSelection(tree);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, TreeView_GetRoot(tree));
    project = cmdtest::ListBoxLines(dlg, 1004);
    // The second plan lists the shared layer with its mark.
    HTREEITEM last = nullptr;
    // Walks the root's children to the last one, where the newly inserted plan is expected; the
    // name check below confirms it.
    for (HTREEITEM p = TreeView_GetChild(tree, root); p; p = TreeView_GetNextSibling(tree, p)) last = p;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Text(tree, last), "立面図");
    for (HTREEITEM l = TreeView_GetChild(tree, last); l; l = TreeView_GetNextSibling(tree, l))
      secondLayers.push_back(Text(tree, l));
    // Selecting an item notifies the dialog before the call returns, so the list can be read
    // straight away.
    TreeView_SelectItem(tree, last);
    plan2 = cmdtest::ListBoxLines(dlg, 1004);
    SendMessageA(GetDlgItem(dlg, 1162), BM_CLICK, 0, 0);
    byObject = cmdtest::ListBoxLines(dlg, 1004);
    EXPECT_EQ(TreeView_GetSelection(tree), last) << "the mode keeps the chosen item";
    // Back to the root with the count by type still on: the result must equal the second plan's, 2
    // columns.
    TreeView_SelectItem(tree, root);
    again = cmdtest::ListBoxLines(dlg, 1004);
    SendMessageA(GetDlgItem(dlg, 1163), BM_CLICK, 0, 0);
    script::PressButton(dlg, 2);
  });
  Menu(610);
  EXPECT_EQ(CommandState.Command, nullptr);
  // A kind with no elements still has its line, as the spline's 0 shows.
  ASSERT_EQ(project.size(), 9u);
  EXPECT_EQ(project[0], "線分　　　： 6");  // four of the polyline, one a column
  EXPECT_EQ(project[2], "円　　　　： 1");
  EXPECT_EQ(project[8], "スプライン： 0");
  EXPECT_EQ(plan2, project) << "the shared layer holds everything";
  ASSERT_EQ(secondLayers.size(), 1u);
  EXPECT_EQ(secondLayers[0], std::string("[共] ") + drawing.Name);
  ASSERT_EQ(byObject.size(), 1u);
  EXPECT_EQ(byObject[0], "TKMD:柱： 2");
  EXPECT_EQ(again, byObject);
  EXPECT_EQ(MSR_ElementCountMode, 1163);
}

TEST_F(ElementCount, AnEmptyLayerHasNoObjects) {
  std::vector<std::string> lines;
  script::OnDialog("APL_ELEMCOUNT", [&](HWND dlg) {
    SendMessageA(GetDlgItem(dlg, 1162), BM_CLICK, 0, 0);
    lines = cmdtest::ListBoxLines(dlg, 1004);
    // Posted rather than sent, so the close is handled after the script has finished with the
    // dialog.
    PostMessageA(dlg, WM_CLOSE, 0, 0);  // the title bar's close
  });
  Menu(610);
  EXPECT_EQ(lines, std::vector<std::string>{"ｵﾌﾞｼﾞｪｸﾄはありません"});
  // This test closes the dialog in mode 1162, and the other test reads its first list expecting
  // counts by kind.
  MSR_ElementCountMode = 1163;
}

}  // namespace
