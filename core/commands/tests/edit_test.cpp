#include <cstring>
#include <cmath>

#include "core/shell/menumask.h"
#include "core/api/command.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/classlib/progbar.h"
#include "core/commands/editdispatch.h"
#include "core/commands/layerchange.h"
#include "core/commands/rounding.h"
#include "core/commands/stretch.h"
#include "core/commands/trim.h"
#include "platform/user/menu.h"
#include "platform/user/commdlg.h"
#include "platform/user/script.h"
#include "core/commands/lines.h"
#include "core/commands/move.h"
#include "core/commands/paste.h"
#include "core/commands/pickmodes.h"
#include "core/commands/selection.h"
#include "core/commands/params.h"
#include "core/commands/tests/viewfixture.h"
#include "core/api/copybuf.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/commands/drawdispatch.h"
#include "core/shell/inputbox.h"
#include "platform/user/clipboard.h"

namespace {

using cmdtest::ViewTest;

class Edit : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    a_ = AddLine(0, 0, 100, 0);
    b_ = AddLine(0, 50, 100, 50);
  }
  void TearDown() override {
    EDT_RubberMax = 1000;
    ViewTest::TearDown();
  }
  bool Selected(LONG p) { return Current().IsSelectPrim(p) != 0; }
  LONG a_ = -1, b_ = -1;
};

TEST_F(Edit, ClicksSelectTheNearestPrimAndKeysChooseTheMode) {
  ASSERT_TRUE(Starts(1302, &SelPrimCom));
  EXPECT_EQ(CAD_CommandState, 3);
  struct Case {
    const char* name;
    bool ctrl, shift;
    double x, y;
    bool a, b;
  } cases[] = {
      {"plain click replaces", false, false, 50, 0, true, false}, {"ctrl adds", true, false, 50, 50, true, true},
      {"shift removes", false, true, 50, 0, false, true},         {"both toggle off", true, true, 50, 50, false, false},
      {"both toggle on", true, true, 50, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoldKeys(c.ctrl, c.shift);
    Click(c.x, c.y);
    EXPECT_EQ(Selected(a_), c.a);
    EXPECT_EQ(Selected(b_), c.b);
  }
  ReleaseKeys();
  cmdtest::Messages().clear();
  Click(1e7, 1e7);  // nothing there
  EXPECT_TRUE(Shown(1161));
}

TEST_F(Edit, ADragOfMoreThanFivePixelsPicksByRectangle) {
  Menu(1302);
  struct Case {
    const char* name;
    int dx;
    bool rectangle;
  } cases[] = {{"5 pixels: a point pick", 5, false}, {"6 pixels: a rectangle", 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Current().ResetSelectPrim();
    cmdtest::TargetX() = -10, cmdtest::TargetY() = -10;
    At(100, 100, WM_LBUTTONDOWN, MK_LBUTTON);
    cmdtest::TargetX() = 110, cmdtest::TargetY() = 60;
    At(100 + c.dx, 100, WM_MOUSEMOVE, MK_LBUTTON);
    At(100 + c.dx, 100, WM_LBUTTONUP);
    Current();
    EXPECT_EQ(Selected(a_) && Selected(b_), c.rectangle);
    EXPECT_EQ(SelPrimCom.m_drag, 0);  // the release ends the drag
  }
}

TEST_F(Edit, EquallyNearLinesAskForF5) {
  LONG twin = AddLine(0, 0, 100, 0);
  Menu(1302);
  Click(50, 0);
  EXPECT_TRUE(Shown(1165));
  EXPECT_TRUE(Selected(a_));
  EXPECT_FALSE(Selected(twin));
  Key(2011);
  EXPECT_FALSE(Selected(a_));
  EXPECT_TRUE(Selected(twin));
}

TEST_F(Edit, APolygonTakes999PointsAndClosesItself) {
  ASSERT_TRUE(Starts(1316, &SelPolygonCom));
  EXPECT_EQ(SelPolygonCom.Id(), 1316u);
  EXPECT_EQ(CAD_CommandState, 5);
  for (int i = 0; i < 999; ++i) {
    double a = i * 6.283185307 / 999;
    Click(50 + 500 * std::cos(a), 25 + 500 * std::sin(a));
  }
  EXPECT_EQ(SelPolygonCom.m_count, 999);
  Click(0, 1000);
  EXPECT_STREQ(ShellControl.GetErrorText(), "［ﾌﾟﾘﾐﾃｨﾌﾞ選択］指定座標数の制限を越えました。");
  EXPECT_EQ(SelPolygonCom.m_count, 999);
  HoldKeys(true, false);  // Ctrl adds to what was selected
  Current().AddSelectPrim(b_);
  Key(2012);
  ReleaseKeys();
  EXPECT_TRUE(Selected(a_));
  EXPECT_TRUE(Selected(b_));
  EXPECT_EQ(SelPolygonCom.m_count, 0);
  // Fewer than three points: End does nothing.
  Click(0, 0);
  Click(10, 0);
  EXPECT_EQ(SelPolygonCom.Term(), 0);
  EXPECT_EQ(SelPolygonCom.m_count, 2);
  // 1318 is the same object, for groups.
  Menu(1318);
  EXPECT_EQ(CommandState.Command, &SelPolygonCom);
  EXPECT_EQ(SelPolygonCom.Id(), 1318u);
}

TEST_F(Edit, DeleteWhileALineWaitsRestartsTheLine) {
  Menu(311);
  Click(0, 0);
  ASSERT_EQ(TwoPointLineCom.m_count, 1);
  Current().AddSelectPrim(a_);
  Menu(219);
  EXPECT_TRUE(Current().PrimAt(a_)->Flags & PRIM_DELETE);
  EXPECT_FALSE(Current().PrimAt(b_)->Flags & PRIM_DELETE);
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);
  EXPECT_EQ(CAD_CommandState, 1);
  EXPECT_EQ(TwoPointLineCom.m_count, 0);
}

TEST_F(Edit, SelectAllEndsTheRunningCommand) {
  Menu(311);
  Menu(1312);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(CAD_CommandState, 0);
  EXPECT_TRUE(Selected(a_));
  EXPECT_TRUE(Selected(b_));
}

TEST_F(Edit, DeselectAllLetsGoOfEveryKindAndEndsTheCommand) {
  short type = CLI_SetObjectType(const_cast<char*>("部品"), const_cast<char*>("PT:"));
  LONG object = CLI_InsertObject(type);
  ASSERT_GE(object, 1);
  CLI_SelectObject(object);
  Current().AddSelectPrim(a_);
  Menu(311);
  Menu(1313);
  EXPECT_EQ(Current().CountSelectObject(), 0);
  EXPECT_FALSE(Selected(a_));
  EXPECT_EQ(CommandState.Command, nullptr);
}

TEST_F(Edit, CutDeletesOnlyWhatWasCopied) {
  Current().ResetSelectPrim();
  Menu(213);  // nothing to copy: nothing is deleted
  EXPECT_FALSE(Current().PrimAt(a_)->Flags & PRIM_DELETE);
  Current().AddSelectPrim(a_);
  Menu(213);
  EXPECT_TRUE(Current().PrimAt(a_)->Flags & PRIM_DELETE);
  EXPECT_FALSE(Current().PrimAt(b_)->Flags & PRIM_DELETE);
  EXPECT_EQ(CommandState.Command, nullptr);  // it gave back what ran before: nothing
}

TEST_F(Edit, EditCommandsOfLaterWorkStartInTheEditingState) {
  struct Case {
    int id;
    CAD_DrawComClass* command;
    int32_t state;  // the editing state, or the pick or rectangle cursor the command sets at its start
  } cases[] = {{223, &TrimCom, 3}, {227, &RoundCom, 3}, {233, &StretchCom, 2}, {237, &ElemLayerCom, 3}};
  Menu(311);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Menu(c.id);
    EXPECT_EQ(CommandState.Command, c.command);
    EXPECT_EQ(c.command->Id(), unsigned(c.id));
    EXPECT_EQ(CAD_CommandState, c.state);
  }
  // The rounding radius is the one its settings section keeps.
  std::vector<double>& radius = *DRW_Param("角処理/丸め", "SunpoParam");
  const double kept = radius[0];
  radius[0] = 25;
  EXPECT_EQ(RoundCom.Radius(), 25);
  radius[0] = kept;
}

TEST_F(Edit, HandlerIdsRunTheirHandlerAndStartNoCommand) {
  // Find and replace opens its dialog and is taken, and so are the picture
  // paste, which with nothing on the clipboard does nothing, and the image
  // output, whose file dialog is cancelled, and the address-list editor,
  // cancelled as well.
  script::OnDialog("EDIT_REPLACE", IDCANCEL);
  script::OnDialog("URLﾘｽﾄの編集", IDCANCEL);
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  struct Case {
    int id, taken;
  } cases[] = {{238, 1}, {235, 1}, {613, 1}, {239, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(EDT_DispatchEditCommand(c.id), c.taken);
    EXPECT_EQ(EDT_IsEditCommandBuilt(c.id), c.taken);
    EXPECT_EQ(CommandState.Command, nullptr);
  }
  bool replaceShown = false, listShown = false;
  for (const script::Shown& h : script::History()) {
    if (h.kind == "dialog" && h.caption == "EDIT_REPLACE") replaceShown = h.scripted;
    if (h.kind == "dialog" && (h.caption == "URLﾘｽﾄの編集" || h.text == "URLﾘｽﾄの編集")) listShown = h.scripted;
  }
  EXPECT_TRUE(replaceShown);
  EXPECT_TRUE(listShown);
}

// The items the selection menu offers, by id (0 for a separator).
std::vector<UINT> MenuIds(HMENU m) {
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(m); ++i)
    ids.push_back(GetMenuItemID(m, i) == UINT(-1) ? 0 : GetMenuItemID(m, i));
  return ids;
}

TEST_F(Edit, TheSelectionMenuOffersWhatCanRunOnTheSelection) {
  Menu(1302);
  std::vector<UINT> offered;
  auto answer = [&](UINT choose) {
    script::OnPopupMenu("", [&offered, choose](HMENU m) {
      offered = MenuIds(m);
      return choose;
    });
  };
  answer(0);
  Current().ResetSelectPrim();
  At(60, 60, WM_RBUTTONDOWN, MK_RBUTTON);
  Drain();
  EXPECT_EQ(offered, (std::vector<UINT>{1302, 1303}));
  // One selected prim: the edit commands, the object and group commands,
  // its information (a measuring command) and the two selections.
  Current().AddSelectPrim(a_);
  APP_UpdateMenuMask(1);  // as the idle time does after a selection changes
  answer(219);
  At(60, 60, WM_RBUTTONDOWN, MK_RBUTTON);
  Drain();
  EXPECT_EQ(offered,
            (std::vector<UINT>{0, 213, 214, 219, 220, 221, 222, 232, 0, 701, 702, 703, 704, 0, 608, 0, 1302, 1303}));
  // The choice reaches the command and runs through the central execution.
  EXPECT_TRUE(Current().PrimAt(a_)->Flags & PRIM_DELETE);
  EXPECT_EQ(CommandState.Command, &SelPrimCom);
}

TEST_F(Edit, ADoubleClickOnPrimsShowsTheirInformation) {
  static int infos = 0;
  infos = 0;
  EDT_PrimInfoDialog = [] { return ++infos; };
  Menu(1302);
  auto doubleClick = [&](double x, double y) {
    cmdtest::TargetX() = x, cmdtest::TargetY() = y;
    At(50, 50, WM_LBUTTONDOWN, MK_LBUTTON);
    At(50, 50, WM_LBUTTONUP);
    At(50, 50, WM_LBUTTONDBLCLK, MK_LBUTTON);
    At(50, 50, WM_LBUTTONUP);
    Current();
  };
  doubleClick(50, 0);
  EXPECT_EQ(infos, 1);
  EXPECT_EQ(CAD_CommandState, 3);
  // With two selected the information box says so, and no dialog opens.
  HoldKeys(true, false);
  doubleClick(50, 50);
  ReleaseKeys();
  EXPECT_EQ(infos, 1);
  bool told = false;
  for (const script::Shown& h : script::History())
    if (h.kind == "messagebox" && h.text == "複数のプリミティブが選択されています") told = true;
  EXPECT_TRUE(told);
  EDT_PrimInfoDialog = nullptr;
}

TEST_F(Edit, ADoubleClickOnAnObjectOpensItsAttributes) {
  static LONG opened = -1;
  opened = -1;
  EDT_ObjectAttrDialog = [](LONG id, int group) { return opened = group ? -2 : id, 1; };
  short type = CLI_SetObjectType(const_cast<char*>("部品"), const_cast<char*>("PT:"));
  LONG object = CLI_InsertObject(type);
  ASSERT_GE(object, 1);
  AddPrim([&](CAD_FileData& d) { d.DrawLine(0, 200, 100, 200); }, object);
  Menu(1303);
  cmdtest::TargetX() = 50, cmdtest::TargetY() = 200;
  At(50, 50, WM_LBUTTONDOWN, MK_LBUTTON);
  At(50, 50, WM_LBUTTONUP);
  At(50, 50, WM_LBUTTONDBLCLK, MK_LBUTTON);
  At(50, 50, WM_LBUTTONUP);
  EXPECT_EQ(opened, object);
  EXPECT_FALSE(Shown(1133));
  EDT_ObjectAttrDialog = nullptr;
}

TEST_F(Edit, SelectionShapesAreNotCommands) {
  for (int id : {1309, 1311, 1314, 225, 230, 236}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(EDT_DispatchEditCommand(id), 0);
  }
}

// The text, table and picture insertions ask first: a cancelled dialog
// answers not done and cancels the running command, and none is current.
TEST_F(Edit, ACancelledInsertionAnswersNotDoneAndEndsTheRunningCommand) {
  for (int id : {106, 231, 234}) {
    SCOPED_TRACE(id);
    Menu(311);
    Click(0, 0);
    ASSERT_EQ(CommandState.Command, &TwoPointLineCom);
    script::OnDialog("DTP_TEXT_EDIT", IDCANCEL);
    script::OnFileDialog("", [](script::FileRequest&) { return false; });
    EXPECT_EQ(EDT_DispatchEditCommand(id), 0);
    EXPECT_EQ(CommandState.Command, nullptr);
    EXPECT_EQ(EDT_IsEditCommandBuilt(id), 1);
  }
}

class Move : public Edit {
 protected:
  // A new part object holding one line (0,0)-(10,0), alone selected; its id
  // (0 or less when it could not be made).
  LONG SelectNewPartObject() {
    CAD_FileData& f = Current();
    short type = CLI_SetObjectType(const_cast<char*>("部品"), const_cast<char*>("PT:"));
    LONG object = CLI_InsertObject(type);
    if (object < 1) return object;
    AddPrim([&](CAD_FileData& d) { d.DrawLine(0, 0, 10, 0); }, object);
    f.ResetSelectPrim();
    CLI_SelectObject(object);
    return object;
  }
  // The one element of the one live prim that is not b_.
  Element Moved() {
    for (LONG p : LivePrims())
      if (p != b_) {
        auto els = Elements(p);
        if (els.size() == 1) return els[0];
      }
    return Element{};
  }
};

TEST_F(Move, ALineTurnedByNinetyDegreesAboutTheTarget) {
  Current().ResetSelectPrim();
  LONG ten = AddLine(0, 0, 10, 0);
  Current().DeletePrim(a_);
  Current().DeletePrim(b_);
  Current().SetUndo();
  Current().AddSelectPrim(ten);
  ASSERT_TRUE(Starts(220, &MoveRotateCom));
  EXPECT_EQ(CAD_CommandState, 4);
  EXPECT_EQ(CAD_ParamBox.Count, 3);
  double v[6] = {1, 1, 90};
  MoveRotateCom.SetParam(v);
  Click(0, 0);
  EXPECT_TRUE(Shown(1271));
  Click(100, 0);
  std::vector<LONG> live = LivePrims();
  ASSERT_EQ(live.size(), 1u);
  auto els = Elements(live[0]);
  ASSERT_EQ(els.size(), 1u);
  EXPECT_NEAR(els[0].v[0], 100, 1e-6);
  EXPECT_NEAR(els[0].v[1], 0, 1e-6);
  EXPECT_NEAR(els[0].v[2], 100, 1e-6);
  EXPECT_NEAR(els[0].v[3], 10, 1e-6);
  EXPECT_TRUE(Selected(live[0]));  // the moved prim stays selected
  // One undo gives the line back where it was.
  Menu(211);
  live = LivePrims();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], ten);
}

// A selection cursor saved by the session before a shut-down in the same
// process is no cursor of the next: the first command started after the new
// start keeps the cursor mode it asks for.
TEST_F(Move, ANewStartForgetsASelectionCursorOfTheSessionBefore) {
  CLI_SetSelPointCursor();  // as a running command's pick does; the close ends nothing of it
  CloseApplication();
  if (IsWindow(host_)) DestroyWindow(host_);
  StartWithView();
  if (HasFatalFailure()) return;
  Current().AddSelectPrim(AddLine(0, 0, 10, 0));
  ASSERT_TRUE(Starts(220, &MoveRotateCom));
  EXPECT_EQ(CAD_CommandState, 4);
}

TEST_F(Move, ScalesAreTakenOnlyWhenPositive) {
  Menu(220);
  double v[6] = {2, 3, 45};
  MoveRotateCom.SetParam(v);
  double bad[6] = {0, -1, 10};
  MoveRotateCom.SetParam(bad);
  EXPECT_EQ(MoveRotateCom.m_sx, 2);
  EXPECT_EQ(MoveRotateCom.m_sy, 3);
  EXPECT_EQ(MoveRotateCom.m_angle, 10);
  MoveRotateCom.InputAngle(3.141592654);
  EXPECT_NEAR(MoveRotateCom.m_angle, 180, 1e-6);
  MoveRotateCom.m_sx = MoveRotateCom.m_sy = 1;
  MoveRotateCom.m_angle = 0;
}

// An infinite factor or a NaN angle typed into the box would turn every
// moved element into non-numbers: the box is refused whole, for move,
// scale and stretch alike.
TEST_F(Move, ANonNumberTypedIntoTheBoxIsRefusedWhole) {
  struct Case {
    int id;
    CAD_DrawComClass* command;
    double* kept[3];
  } cases[] = {
      {220, &MoveRotateCom, {&MoveRotateCom.m_sx, &MoveRotateCom.m_sy, &MoveRotateCom.m_angle}},
      {221, &ScaleRotateCom, {&ScaleRotateCom.m_sx, &ScaleRotateCom.m_sy, &ScaleRotateCom.m_angle}},
      {233, &StretchCom, {&StretchCom.m_dx, &StretchCom.m_dy, nullptr}},
  };
  for (const Case& c : cases) {
    Menu(c.id);
    ASSERT_EQ(CommandState.Command, c.command) << c.id;
    double before[3];
    for (int i = 0; i < 3; ++i) before[i] = c.kept[i] ? *c.kept[i] : 0;
    for (double odd : {INFINITY, NAN}) {
      double typed[6] = {2, odd, 30};
      c.command->SetParam(typed);
      for (int i = 0; i < 3; ++i) {
        if (c.kept[i]) {
          EXPECT_EQ(*c.kept[i], before[i]) << c.id << " field " << i;
        }
      }
    }
    c.command->Cancel();
  }
}

TEST_F(Move, UnequalScalesTurnACircleIntoAnEllipse) {
  CAD_FileData& f = Current();
  LONG c = AddCircle(0, 0, 10);
  f.AddSelectPrim(c);
  Menu(220);
  double v[6] = {2, 1, 0};
  MoveRotateCom.SetParam(v);
  Click(0, 0);
  Click(50, 0);
  bool found = false;
  for (LONG p : LivePrims())
    for (auto& e : Elements(p))
      if (e.kind == 10) {
        found = true;
        EXPECT_NEAR(e.v[0], 50, 1e-6);
        EXPECT_NEAR(std::hypot(e.v[2], e.v[3]), 20, 1e-6);
        EXPECT_NEAR(e.v[4], std::sqrt(1 - 0.25), 1e-6);
      }
  EXPECT_TRUE(found);
  MoveRotateCom.m_sx = 1;
}

// Selected vertices move by the offset alone: the scales and the angle are
// set back and locked, the preview shows the points moved, and with Shift
// and Ctrl held the points move in their own prim.
TEST_F(Move, SelectedPointsMoveByTheOffsetAloneWithTheFieldsLocked) {
  CAD_FileData& f = Current();
  f.DeletePrim(a_);
  f.DeletePrim(b_);
  LONG line = AddLine(0, 0, 10, 0);
  Menu(1301);
  ASSERT_GT(f.SelectPointPoint(10, 0, 1), 0);
  ASSERT_EQ(f.CountSelectPoint(), 1);
  MoveRotateCom.m_sx = 3, MoveRotateCom.m_angle = 45;
  Menu(220);
  EXPECT_EQ(MoveRotateCom.m_sx, 1);
  EXPECT_EQ(MoveRotateCom.m_angle, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(CAD_ParamBox.Shown(i));
    EXPECT_FALSE(CAD_ParamBox.Editable(i));
  }
  Click(0, 0);
  f.ClearRubber();
  MoveRotateCom.LButtonUpMove(5, 5);
  bool marked = false;
  for (LONG i = 0; i < f.CountRubber(); ++i) {
    CAD_RubberRec r;
    if (f.GetRubberRecord(0, i, &r) && std::fabs(r.Value[0] - 15) < 1e-9 && std::fabs(r.Value[1] - 5) < 1e-9)
      marked = true;
  }
  EXPECT_TRUE(marked);
  Click(5, 5);
  auto ends = [&](LONG p) {
    auto els = Elements(p);
    return els.size() == 1 ? std::vector<double>{els[0].v[0], els[0].v[1], els[0].v[2], els[0].v[3]}
                           : std::vector<double>{};
  };
  std::vector<LONG> live = LivePrims();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_NE(live[0], line);  // the first form rewrites the prim
  EXPECT_EQ(ends(live[0]), (std::vector<double>{0, 0, 15, 5}));
  // The second form, in the prim itself.
  const LONG moved = live[0];
  f.ResetSelectPoint();
  ASSERT_GT(f.SelectPointPoint(15, 5, 1), 0);
  Click(0, 0);
  HoldKeys(true, true);
  Click(5, 5);
  ReleaseKeys();
  live = LivePrims();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], moved);
  EXPECT_EQ(ends(moved), (std::vector<double>{0, 0, 20, 10}));
}

TEST_F(Move, AtRubberMaxThePreviewIsABoxAndAProgressBarRuns) {
  Current().AddSelectPrim(a_);
  Current().AddSelectPrim(b_);
  struct Case {
    const char* name;
    int rubberMax;
    bool box;
  } cases[] = {{"below", 1000, false}, {"at the threshold", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EDT_RubberMax = c.rubberMax;
    Menu(220);
    Click(0, 0);
    Current().ClearRubber();
    MoveRotateCom.LButtonUpMove(10, 10);
    // Element by element: the base mark, the pointer line and one line per
    // prim; as a box: the base mark, the pointer line and four edges.
    LONG lines = 0;
    for (LONG i = 0; i < Current().CountRubber(); ++i) {
      CAD_RubberRec r;
      if (Current().GetRubberRecord(0, i, &r) && r.Kind == 2) ++lines;
    }
    EXPECT_EQ(lines, c.box ? 5 : 3);
    Progbar.m_total = 0;
    Click(10, 10);
    EXPECT_EQ(Progbar.Total(), c.box ? 2u : 0u);
  }
}

TEST_F(Move, PickModesGiveTheRunningLineItsNextPoint) {
  LONG l1 = AddLine(-50, -50, 50, 50), l2 = AddLine(-50, 50, 50, -50);
  (void)l1, (void)l2;
  Menu(311);
  Click(200, 200);
  Menu(1329);
  EXPECT_TRUE(Shown(1145));
  const LONG markers = Current().CountMarker();
  Click(25, 25);
  EXPECT_TRUE(Shown(1146));
  EXPECT_GT(Current().CountMarker(), markers);  // the first element is marked
  Click(-25, 25);
  EXPECT_EQ(ViewInput.crossPickOn, 0);
  EXPECT_EQ(CAD_MouseState, 1);
  EXPECT_EQ(TwoPointLineCom.m_count, 1);  // the line kept its first point
  Click(300, 300);                        // wherever the user clicks, the crossing is taken
  auto last = Elements(LivePrims().back());
  ASSERT_EQ(last.size(), 1u);
  EXPECT_NEAR(last[0].v[2], 0, 1e-6);
  EXPECT_NEAR(last[0].v[3], 0, 1e-6);

  // Two parallel lines have no crossing: 1147 and the mode has ended.
  Click(200, 200);
  Menu(1329);
  Click(50, 0);
  cmdtest::Messages().clear();
  Click(50, 50);
  EXPECT_TRUE(Shown(1147));
  EXPECT_EQ(ViewInput.crossPickOn, 0);

  // The point between two clicks.
  Menu(1330);
  Click(0, 0);
  Click(10, 20);
  EXPECT_EQ(CAD_MouseState, 1);
  Click(400, 400);
  last = Elements(LivePrims().back());
  ASSERT_EQ(last.size(), 1u);
  EXPECT_NEAR(last[0].v[2], 5, 1e-6);
  EXPECT_NEAR(last[0].v[3], 10, 1e-6);
}

TEST_F(Move, PasteCentresTheCopyOnThePressOrPutsAnEdgeThereByADrag) {
  Current().ResetSelectPrim();
  Current().AddSelectPrim(a_);  // (0,0)-(100,0)
  Menu(214);
  ASSERT_TRUE(Starts(217, &PasteCom));
  EXPECT_EQ(CAD_CommandState, 4);
  EXPECT_EQ(CAD_ParamBox.Count, 1);
  PasteCom.SetAngle(15);
  for (double odd : {INFINITY, NAN}) {  // a non-number typed for the angle leaves it as it was
    double typed[6] = {odd};
    PasteCom.SetParam(typed);
    EXPECT_EQ(PasteCom.m_angle, 15);
  }
  const size_t before = LivePrims().size();
  auto placed = [&]() {
    auto els = Elements(LivePrims().back());
    return els.size() == 1 ? els[0] : Element{};
  };
  struct Case {
    const char* name;
    double angle, px, py, dragX, dragY;
    double x1, y1, x2, y2;
  } cases[] = {
      {"press and release: the centre on the press", 0, 500, 500, 500, 500, 450, 500, 550, 500},
      {"a drag to the right: the left edge on the press", 0, 1000, 0, 1040, 0, 1000, 0, 1100, 0},
      {"a small drag changes nothing", 0, 0, 300, 20, 300, -50, 300, 50, 300},
      {"turned by 90 degrees", 90, 0, 0, 0, 0, 0, -50, 0, 50},
      {"turned: the drag is judged in the turned frame", 90, 0, 1000, 0, 1040, 0, 1000, 0, 1100},
  };
  size_t n = before;
  int screen = 60;  // the pointer moves on the screen each time, as a drag does
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PasteCom.SetAngle(c.angle);
    cmdtest::TargetX() = c.px, cmdtest::TargetY() = c.py;
    At(50, 50, WM_LBUTTONDOWN, MK_LBUTTON);
    cmdtest::TargetX() = c.dragX, cmdtest::TargetY() = c.dragY;
    At(++screen, 50, WM_MOUSEMOVE, MK_LBUTTON);
    At(screen, 50, WM_LBUTTONUP);
    Current();
    ASSERT_EQ(LivePrims().size(), ++n);
    Element e = placed();
    EXPECT_NEAR(e.v[0], c.x1, 1e-6);
    EXPECT_NEAR(e.v[1], c.y1, 1e-6);
    EXPECT_NEAR(e.v[2], c.x2, 1e-6);
    EXPECT_NEAR(e.v[3], c.y2, 1e-6);
  }
  // The command stays ready; one undo takes one placement away.
  EXPECT_EQ(CommandState.Command, &PasteCom);
  Menu(211);
  EXPECT_EQ(LivePrims().size(), n - 1);
  PasteCom.SetAngle(0);
}

TEST_F(Move, LinkPastePlacesALinkOfEachCopiedObject) {
  CAD_FileData& f = Current();
  ASSERT_GE(SelectNewPartObject(), 1);
  f.AddSelectPrim(b_);  // a loose prim in the buffer is not placed
  Menu(214);
  const LONG objects = f.CountObject();
  ASSERT_TRUE(Starts(218, &LinkPasteCom));
  EXPECT_TRUE(Shown(1250));
  EXPECT_TRUE(Shown(1002));  // the buffer comes from this project
  Click(100, 100);
  CAD_FileData& g = Current();
  ASSERT_EQ(g.CountObject(), objects + 1);
  const CAD_ObjectRec* link = g.ObjectAt(g.CountObject() - 1);
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->Flags & OBJECT_LINK);
  // The buffer's centre (50, 25) went to (100, 100): the loose line would lie at y 125.
  for (LONG q : LivePrims())
    for (auto& e : Elements(q)) EXPECT_FALSE(e.kind == 2 && std::fabs(e.v[1] - 125) < 1e-6);
}

// A moved link goes by the offset and turns about the target point; it
// does not jump to the offset as if that were its place.
TEST_F(Move, ALinkMovesByTheOffsetAndTurnsAboutTheTarget) {
  CAD_FileData& f = Current();
  ASSERT_GE(SelectNewPartObject(), 1);
  Menu(214);
  Menu(218);
  Click(100, 100);
  // The live link and its origin.
  auto link = [&](double* x, double* y, double* a) {
    for (LONG o = f.CountObject() - 1; o >= 1; --o) {
      const CAD_ObjectRec* r = f.ObjectAt(o);
      if (!r || !(r->Flags & OBJECT_LINK) || (r->Flags & OBJECT_DELETE)) continue;
      if (f.SetCurObject(o) != 0 || f.GetObjectOrigin(x, y, a) != 0) return LONG(-1);
      return o;
    }
    return LONG(-1);
  };
  double x0, y0, a0;
  LONG l0 = link(&x0, &y0, &a0);
  ASSERT_GE(l0, 1);
  struct Case {
    const char* name;
    double angle;
  } cases[] = {{"straight", 0}, {"turned by 90", 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG from = link(&x0, &y0, &a0);
    ASSERT_GE(from, 1);
    Menu(1303);  // the paste's restart would let go of the selection
    f.ResetSelectPrim();
    f.ResetSelectObject();
    CLI_SelectObject(from);
    Menu(220);
    ASSERT_EQ(EDT_GatherSelection().LinkObjects.size(), 1u);
    double v[6] = {1, 1, c.angle};
    MoveRotateCom.SetParam(v);
    Click(0, 0);
    Click(30, 0);
    double x1, y1, a1;
    ASSERT_GE(link(&x1, &y1, &a1), 1);
    // Offset (30, 0), then the turn about (30, 0).
    const double r = c.angle / 360.0 * 6.283185307;
    const double mx = x0 + 30 - 30, my = y0;
    EXPECT_NEAR(x1, 30 + mx * std::cos(r) - my * std::sin(r), 1e-6);
    EXPECT_NEAR(y1, mx * std::sin(r) + my * std::cos(r), 1e-6);
    EXPECT_NEAR(std::remainder(a1 - a0 - r, 6.283185307), 0, 1e-6);
  }
  MoveRotateCom.m_angle = 0;
}

TEST_F(Move, LinkPasteInAnotherDrawingOfTheProjectPlacesNothing) {
  ASSERT_GE(SelectNewPartObject(), 1);
  Menu(214);
  ASSERT_EQ(CLI_CopyFileId(), CLI_GetCurFile());
  CLI_PlanStruct plan{};
  std::strcpy(plan.Name, "2F");
  const short other = CLI_InsertPlan(&plan, -1);
  ASSERT_GT(other, 0);
  ASSERT_NE(other, CLI_CopyPlanId());
  CLI_LayerStruct layer{};
  std::strcpy(layer.Name, "2F");
  ASSERT_GE(CLI_InsertLayer(other, &layer, 1), 0);
  ASSERT_EQ(CLI_SetCurPlan(other), 0);
  const LONG objects = Current().CountObject();
  ASSERT_TRUE(Starts(218, &LinkPasteCom));
  cmdtest::Messages().clear();
  CLI_SetCurPlan(other);
  Click(100, 100);
  EXPECT_TRUE(Shown(1253));
  EXPECT_FALSE(Shown(1252));
  EXPECT_EQ(Current().CountObject(), objects);
}

TEST_F(Move, AReplacedCommandRepaintsTheViewAtOnceOnlyWhileABoxFieldHasTheFocus) {
  // Stale pixels stand for the figures the replaced command's Init took away.
  auto stain = [&]() {
    Drain();
    HDC dc = GetDC(view_->m_hWnd);
    RECT r{200, 150, 206, 156};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(view_->m_hWnd, dc);
  };
  auto stained = [&]() {
    HDC dc = GetDC(view_->m_hWnd);
    const bool black = GetPixel(dc, 203, 153) == RGB(0, 0, 0);
    ReleaseDC(view_->m_hWnd, dc);
    return black;
  };
  Menu(311);
  SetFocus(view_->m_hWnd);
  stain();
  Menu(312);
  EXPECT_TRUE(stained()) << "no paint of its own while the view has the focus";

  HWND field = APP_ShellBars.positionBox ? GetDlgItem(APP_ShellBars.positionBox, IDC_POS_X) : nullptr;
  ASSERT_NE(field, nullptr);
  SetFocus(field);
  ASSERT_EQ(APP_IsParamFieldFocused(), 1);
  stain();
  Menu(311);
  EXPECT_FALSE(stained()) << "repainted at once with the replaced command";
  EXPECT_EQ(CommandState.Command, DRW_CommandOf(311));  // the new command is current again
  SetFocus(view_->m_hWnd);
}

// What ends a pick mode and what does not, and what the running line keeps.
TEST_F(Move, PickModesEndOnlyByTheirPointARightClickOrTheNextCommand) {
  AddLine(-50, -50, 50, 50);
  Menu(311);
  Click(200, 200);
  // The same line twice: 1147, the first element stays taken.
  Menu(1329);
  Click(25, 25);
  cmdtest::Messages().clear();
  Click(26, 26);
  EXPECT_TRUE(Shown(1147));
  EXPECT_EQ(PickCrossCom.m_count, 1);
  EXPECT_EQ(ViewInput.crossPickOn, 1);
  // Escape leaves the mode waiting and the line with its point.
  Key(2002);
  EXPECT_EQ(ViewInput.crossPickOn, 1);
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);
  EXPECT_EQ(TwoPointLineCom.m_count, 1);
  // The next command ends the mode; it gets no picked point.
  Menu(312);
  EXPECT_EQ(ViewInput.crossPickOn, 0);
  EXPECT_EQ(CAD_MouseState, 0);
  Click(7, 8);
  ASSERT_EQ(PolyLineCom.m_count, 1);
  double x, y;
  PolyLineCom.Point(0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 7);
  EXPECT_DOUBLE_EQ(y, 8);
  // Both clicks of 1330 at one place: that place is the point.
  Menu(311);
  Click(200, 200);
  Menu(1330);
  Click(40, 30);
  Click(40, 30);
  EXPECT_EQ(CAD_MouseState, 1);
  Click(0, 0);
  auto last = Elements(LivePrims().back());
  ASSERT_EQ(last.size(), 1u);
  EXPECT_NEAR(last[0].v[2], 40, 1e-9);
  EXPECT_NEAR(last[0].v[3], 30, 1e-9);
  // A right click after the zoom's first corner ends the zoom; the line
  // goes on with its point.
  Click(200, 200);
  Menu(1212);
  Click(0, 0);
  At(50, 50, WM_RBUTTONDOWN, MK_RBUTTON);
  At(50, 50, WM_RBUTTONUP);
  EXPECT_EQ(ViewInput.zoomRectOn, 0);
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);
  EXPECT_EQ(TwoPointLineCom.m_count, 1);
  // Escape during the zoom ends the zoom and stops the line as well.
  Menu(1212);
  Click(0, 0);
  cmdtest::Messages().clear();
  Key(2002);
  EXPECT_EQ(ViewInput.zoomRectOn, 0);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_TRUE(Shown(1000));
}

// Back Space after a pick mode's first pick takes the mode back to its
// start (before it, it changes nothing), the running line keeping its
// point; the picks then go on and the line takes their point.
TEST_F(Move, PickModesGoBackToTheirStartByBackSpace) {
  AddLine(-50, -50, 50, 50);
  AddLine(-50, 50, 50, -50);
  struct Case {
    int id;
    const int32_t* count;
    const int32_t* on;
    double x, y;  // the point the two picks give
  } cases[] = {{1329, &PickCrossCom.m_count, &ViewInput.crossPickOn, 0, 0},
               {1330, &PickMidCom.m_count, &ViewInput.midPickOn, 0, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Menu(311);
    Click(200, 200);
    Menu(c.id);
    Key(2003);
    EXPECT_EQ(*c.on, 1);
    EXPECT_EQ(*c.count, 0);
    Click(25, 25);
    EXPECT_EQ(*c.count, 1);
    Key(2003);
    EXPECT_EQ(*c.count, 0);
    EXPECT_EQ(*c.on, 1);
    EXPECT_EQ(TwoPointLineCom.m_count, 1);
    Click(-25, 25);  // a new first pick
    Click(25, 25);
    EXPECT_EQ(*c.on, 0);
    Click(300, 300);
    auto last = Elements(LivePrims().back());
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NEAR(last[0].v[2], c.x, 1e-6);
    EXPECT_NEAR(last[0].v[3], c.y, 1e-6);
  }
}

TEST_F(Move, ZoomKeepsTheRunningLinesPoint) {
  Menu(311);
  Click(0, 0);
  double before[3];
  CurWindow->GetStatus(&before[0], &before[1], &before[2]);
  Menu(1212);
  EXPECT_EQ(ViewInput.zoomRectOn, 1);
  Click(100, 50, 150, 100);
  Click(20, 10, 60, 60);  // corners in any order
  EXPECT_EQ(ViewInput.zoomRectOn, 0);
  double after[3];
  CurWindow->GetStatus(&after[0], &after[1], &after[2]);
  EXPECT_NE(before[2], after[2]);
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);
  EXPECT_EQ(TwoPointLineCom.m_count, 1);
  Click(100, 0);
  EXPECT_EQ(TwoPointLineCom.m_count, 0);
}

}  // namespace

namespace {

// A moved spline keeps every one of its points, however many it has.
TEST_F(Move, ASplineOfManyPointsMovesWhole) {
  CAD_FileData& f = Current();
  std::vector<double> xs, ys;
  for (int i = 0; i < 1500; ++i) xs.push_back(i * 2.0), ys.push_back((i % 3) * 5.0);
  LONG s = f.InsertPrim();
  f.SetCurPrim(s);
  ASSERT_GE(f.DrawSpline(1500, xs.data(), ys.data()), 0);
  f.RefreshPrimExtent(s);
  f.SetUndo();
  auto count = [&](LONG p, double* firstX) {
    int n = 0;
    for (auto& e : Elements(p))
      if (e.kind >= 12 && e.kind <= 14) {
        if (e.kind == 13) *firstX = e.v[0];
        ++n;
      }
    return n;
  };
  double x0 = 0, x1 = 0;
  const int before = count(s, &x0);
  ASSERT_GE(before, 1500);
  f.AddSelectPrim(s);
  EDT_Transform t;
  t.Dx = 10;
  ASSERT_EQ(EDT_MoveSelection(t, 0, "move"), 1);
  LONG moved = LivePrims().back();
  EXPECT_EQ(count(moved, &x1), before);
  EXPECT_NEAR(x1, x0 + 10, 1e-6);
}

}  // namespace
