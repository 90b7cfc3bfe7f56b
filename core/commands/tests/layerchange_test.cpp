// The layer change through the drawing view: prims drawn on a second layer
// are collected by clicks and rectangles and moved by the finish button.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/selection.h"
#include "core/commands/layerchange.h"
#include "core/commands/tests/viewfixture.h"
#include "platform/user/menu.h"

namespace {

class LayerChange : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    drawLayer_ = CurWindow->FindDrawLayer();
    // A second layer of the drawing layer's scale and sheet.
    CAD_LayerRec base;
    ASSERT_EQ(CurWindow->GetLayer(&base, drawLayer_), 0);
    CLI_LayerStruct l{};
    std::strcpy(l.Name, "B");
    l.Mode = 2;
    l.Scale = base.Scale, l.Width = base.Width, l.Length = base.Length;
    l.OriginX = base.OriginX, l.OriginY = base.OriginY;
    CLI_InsertLayer(CLI_GetCurPlan(), &l, 1);
    Current();
    for (LONG i = 0; i < CurWindow->CountLayer(); ++i)
      if (i != drawLayer_) other_ = i;
    ASSERT_GE(other_, 0);
    // Five lines on the other layer; the first three make an object.
    CurWindow->SetDrawLayer(other_);
    for (int i = 0; i < 5; ++i) lines_.push_back(AddLine(0, 100.0 * i, 1000, 100.0 * i));
    CurWindow->SetDrawLayer(drawLayer_);
    ASSERT_EQ(CurWindow->FindDrawLayer(), drawLayer_);
    const short type = CLI_SetObjectType(const_cast<char*>("TKMD:一般"), const_cast<char*>("一般:"));
    CLI_SetSystemAttType(type, const_cast<char*>("TKMD:オブジェクト名"));
    for (int i = 0; i < 3; ++i) Current().AddSelectPrim(lines_[size_t(i)]);
    Menu(701);
    Current().ResetSelectPrim();
    lines_.clear();
    for (LONG p : LivePrims()) lines_.push_back(p);
    ASSERT_EQ(lines_.size(), 5u);
  }
  void Start() {
    ASSERT_TRUE(Starts(237, &ElemLayerCom));
  }
  // The layers of the live prims, by their lines' heights.
  std::vector<LONG> Layers() {
    std::vector<LONG> out(5, -1);
    for (LONG p : LivePrims()) {
      const CAD_PrimRec* r = Current().PrimAt(p);
      std::vector<Element> e = Elements(p);
      const long row = e.empty() ? -1 : std::lround(e[0].v[1] / 100.0);
      EXPECT_TRUE(row >= 0 && row < 5) << "a prim at " << (e.empty() ? 0.0 : e[0].v[1]);
      if (row >= 0 && row < 5) out[size_t(row)] = r->Layer;
    }
    return out;
  }
  // The shortcut menu at a right click, answered with the item.
  void Choose(UINT item) {
    script::OnPopupMenu("", [item](HMENU) { return item; });
    At(60, 60, WM_RBUTTONDOWN, MK_RBUTTON);
    At(60, 60, WM_RBUTTONUP);
    Drain();
    Current();
  }
  LONG drawLayer_ = -1, other_ = -1;
  std::vector<LONG> lines_;
};

TEST_F(LayerChange, OnePrimBringsItsObjectAndTheFinishMovesAllInOneUndoStep) {
  Start();
  EXPECT_TRUE(Shown(1396));
  Click(500, 100);  // a prim of the object
  EXPECT_EQ(ElemLayerCom.m_count, 3);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  Click(500, 200);  // another of the same object adds nothing
  EXPECT_EQ(ElemLayerCom.m_count, 3);
  Click(500, 400);
  EXPECT_EQ(ElemLayerCom.m_count, 4);
  // Nothing moves before the finish.
  EXPECT_EQ(Layers(), std::vector<LONG>(5, other_));
  Key(2012);
  EXPECT_EQ(Layers(), (std::vector<LONG>{drawLayer_, drawLayer_, drawLayer_, other_, drawLayer_}));
  EXPECT_EQ(ElemLayerCom.m_count, 0);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  Menu(211);  // Undo
  EXPECT_EQ(Layers(), std::vector<LONG>(5, other_));
}

TEST_F(LayerChange, ARectangleTakesTheObjectOnceAndBackSpaceDropsThePickItCameWith) {
  Start();
  Choose(5002);
  EXPECT_EQ(ElemLayerCom.m_mode, 1);
  EXPECT_TRUE(Shown(1397));
  Click(-10, -10);
  EXPECT_TRUE(Shown(1398));
  Click(1010, 150);  // the first two lines of the object
  EXPECT_EQ(ElemLayerCom.m_count, 3);
  Click(-10, 350);
  Click(1010, 450);  // the fourth line
  EXPECT_EQ(ElemLayerCom.m_count, 4);
  Key(2003);  // BackSpace: the second pick goes
  EXPECT_EQ(ElemLayerCom.m_count, 3);
  EXPECT_TRUE(CLI_IsTerminateButtonOpen());
  Key(2003);  // the only pick left: the command starts over
  EXPECT_EQ(ElemLayerCom.m_count, 0);
  EXPECT_FALSE(CLI_IsTerminateButtonOpen());
  EXPECT_EQ(ElemLayerCom.m_mode, 1);  // the mode stays
  Choose(5001);
  EXPECT_EQ(ElemLayerCom.m_mode, 0);
  // An empty rectangle takes nothing.
  Choose(5002);
  Click(5000, 5000);
  Click(6000, 6000);
  EXPECT_EQ(ElemLayerCom.m_count, 0);
  Choose(5001);
}

TEST_F(LayerChange, WithoutADrawingLayerTheFinishIsRefusedAndTheCollectionStays) {
  Start();
  Click(500, 300);
  ASSERT_EQ(ElemLayerCom.m_count, 1);
  // The window loses its drawing layer: every layer shown only.
  for (LONG i = 0; i < CurWindow->CountLayer(); ++i) {
    CAD_LayerRec l;
    CurWindow->GetLayer(&l, i);
    l.Mode = 3;
    CurWindow->SetLayer(&l, i);
  }
  ASSERT_LT(CurWindow->FindDrawLayer(), 0);
  EXPECT_EQ(ElemLayerCom.Term(), 0);
  EXPECT_EQ(ElemLayerCom.m_count, 1);
  EXPECT_EQ(Layers(), std::vector<LONG>(5, other_));
}

}  // namespace
