// The arc elements entered by angle, by two points and by three points,
// their side shift, refusals, presets and store, and the ends cut at
// picked lines with the switch key choosing among the pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/commands/params.h"
#include "core/elements/arcelems.h"
#include "core/elements/bentwall.h"
#include "core/elements/stairs.h"
#include "core/elements/tests/elementfixture.h"
#include "core/shell/viewctl.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {

class ArcElems : public ElementTest {
 protected:
  // The arcs of a prim: radius, start and sweep (degrees, counter-clockwise).
  struct Arc {
    double r, start, sweep;
  };
  std::vector<Arc> Arcs(LONG prim) {
    std::vector<Arc> out;
    for (const Element& e : Elements(prim))
      if (e.kind == 5) {
        double s = e.v[3], w = e.v[5];
        if (w < 0) s = e.v[4], w = -w;
        out.push_back({e.v[2], s * 360 / 6.283185307, w * 360 / 6.283185307});
      }
    return out;
  }
  // Centre, then a press and release at the point, dragged to the side.
  void ByAngle(double x, double y, double sx, double sy) {
    MoveClick(0, 0);
    Step(x, y);
    Drag(x, y, sx, sy);
  }
  // A type 1 preset chosen: its sizes and the cut ends.
  void ChooseCutPreset(CAD_ArcElemComClass& c, double t, double o) {
    CAD_ElemPresetRec p{};
    p.Values[0] = t, p.Values[1] = o, p.Values[2] = 1;
    ASSERT_EQ(ArcElemStore.SetPreset(2, p), 1);
    c.ShortCut(5002);
  }
};

TEST_F(ArcElems, TheAngleVariantPlacesAQuarterBandOnTheSideHeld) {
  Menu(550);
  ByAngle(1000, 0, 1000, 0);
  std::vector<ElementObject> b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(b[0].prims.size(), 1u);
  std::vector<Arc> arcs = Arcs(b[0].prims[0]);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(std::min(arcs[0].r, arcs[1].r), 850, 1e-6);
  EXPECT_NEAR(std::max(arcs[0].r, arcs[1].r), 1150, 1e-6);
  for (const Arc& a : arcs) {
    EXPECT_NEAR(a.start, 0, 1e-6);
    EXPECT_NEAR(a.sweep, 90, 1e-6);
  }
  EXPECT_EQ(b[0].Attr("オブジェクト名").substr(0, 5), "RGIR:");
  EXPECT_EQ(b[0].Attr("梁巾"), "300");
  EXPECT_EQ(b[0].Attr("寄寸"), "60");
  EXPECT_EQ(b[0].Attr("タイプ"), "タイプ１");

  ByAngle(1000, 0, 1500, 0);  // dragged outside: the element reaches 60 inside
  b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 2u);
  std::vector<Arc> shifted = Arcs(b[1].prims[0]);
  ASSERT_EQ(shifted.size(), 2u);
  EXPECT_NEAR(std::min(shifted[0].r, shifted[1].r), 940, 1e-6);
  EXPECT_NEAR(std::max(shifted[0].r, shifted[1].r), 1240, 1e-6);

  // Radius 300 with thickness 300: refused with the kind's message.
  Messages().clear();
  ByAngle(300, 0, 300, 0);
  EXPECT_EQ(OfType("TKMD:円弧梁（平面）").size(), 2u);
  EXPECT_NE(std::find(Messages().begin(), Messages().end(), 2493u), Messages().end());
}

TEST_F(ArcElems, TheTwoPointVariantAndTheSwitchKey) {
  Menu(551);
  MoveClick(0, 0);
  MoveClick(1000, 0);
  Step(0, -1000);
  EXPECT_NEAR(ArcElemTwoPntCom.m_angle, 270, 1e-6);
  Key(1365);
  Step(0, -1000);
  EXPECT_NEAR(ArcElemTwoPntCom.m_angle, -90, 1e-6);
  Drag(0, -1000, 0, -1000);
  std::vector<ElementObject> b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 1u);
  std::vector<Arc> arcs = Arcs(b[0].prims[0]);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0].start, 270, 1e-6);  // clockwise from 0: the quarter below
  EXPECT_NEAR(arcs[0].sweep, 90, 1e-6);
}

TEST_F(ArcElems, TheThreePointVariantRunsThroughItsPoints) {
  Menu(552);
  int flags[6] = {};
  ArcElemThreePntCom.ParamMask(flags);
  EXPECT_EQ(flags[2] + flags[3] + flags[4], 3);
  EXPECT_EQ(flags[0] + flags[1], 0);
  MoveClick(1000, 0);
  MoveClick(-1000, 0);
  // On the line of the two: no arc, and the next press is the third again.
  Messages().clear();
  Step(0, 0);
  Drag(0, 0, 0, 0);
  EXPECT_NE(std::find(Messages().begin(), Messages().end(), 2421u), Messages().end());
  EXPECT_TRUE(OfType("TKMD:円弧梁（平面）").empty());
  Step(0, 1000);
  Drag(0, 1000, 0, 1000);
  std::vector<ElementObject> b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 1u);
  std::vector<Arc> arcs = Arcs(b[0].prims[0]);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0].start, 0, 1e-6);  // the upper half
  EXPECT_NEAR(arcs[0].sweep, 180, 1e-6);
}

TEST_F(ArcElems, SectionWallsSizesTextsAndTheStore) {
  SetMode(0);
  Menu(553);
  Type(0, 0, {{0, 125.5}}, false);
  ByAngle(1000, 0, 1000, 0);
  std::vector<ElementObject> w = OfType("TKMD:円弧壁（断面）");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].Attr("壁厚"), "125.5");
  SetMode(1);
  // A thickness of 0 and a radius of 0.5 are not taken; an offset of 0 is.
  Menu(550);
  Type(0, 0, {{0, 0}, {1, 0}, {2, 0.5}}, false);
  double v[6] = {};
  ArcElemAngleCom.GetParam(v);
  EXPECT_EQ(v[0], 300);
  EXPECT_EQ(v[1], 0);
  EXPECT_NE(v[2], 0.5);
  Menu(1353);  // the shell's angle command sets the sweep
  EXPECT_EQ(ArcElemAngleCom.m_angle, 180);
  EXPECT_EQ(CAD_ArcElemComClass::PresetLabel(1, 1), "梁１(厚:300 寄:60 タイプ１)");
  EXPECT_EQ(CAD_ArcElemComClass::PresetLabel(1, 3), "梁３(厚:350 寄:60 タイプ２)");
  // A huge size from the settings file: the columns widen, the label stays
  // within its item.
  ELM_Setting("円弧梁", "type_4", 0) = 1e300;
  const std::string wide = CAD_ArcElemComClass::PresetLabel(1, 4);
  EXPECT_LE(wide.size(), 79u);
  EXPECT_EQ(wide.substr(0, 9), "梁４(厚:1");
  EXPECT_EQ(CAD_ArcElemComClass::PresetLabel(1, 1).substr(0, 12), "梁１(厚:300 ");
  Menu(556);
  EXPECT_EQ(CAD_ArcElemComClass::StoreKind(), 3);
  CAD_ElemPresetRec p{};
  EXPECT_EQ(ArcElemStore.GetPreset(2, &p), 1);
  EXPECT_EQ(p.Values[0], 75);
  EXPECT_EQ(ArcElemStore.GetPreset(5, &p), 0);
  EXPECT_EQ(ArcElemStore.SetPreset(0, p), 0);
  char block[600] = {};
  ASSERT_EQ(ArcElemStore.SaveParams(block), 520);
  ArcElemAngleCom.ShortCut(5004);
  EXPECT_EQ(ELM_Setting("円弧間仕切", "no", 0), 4);
  EXPECT_EQ(ArcElemStore.LoadParams(block, 520), 520);
  EXPECT_EQ(ELM_Setting("円弧間仕切", "no", 0), 1);
}

TEST_F(ArcElems, OneLineGivesTwoPiecesTheSwitchKeyAlternatesAClickInsertsTheShownOne) {
  AddPolyline({{500, 300}, {1500, 300}});
  Menu(550);
  ChooseCutPreset(ArcElemAngleCom, 200, 100);
  Type(0, 0, {{3, 90}}, false);
  ByAngle(1000, 0, 1000, 0);
  EXPECT_EQ(ArcElemAngleCom.m_step, 3);
  MoveClick(1000, 300);
  EXPECT_EQ(ArcElemAngleCom.m_lines, 1);
  ViewControl.TermCommand();
  Current();
  ASSERT_EQ(ArcElemAngleCom.m_candCount, 2);
  EXPECT_EQ(ArcElemAngleCom.m_candCur, 0);
  // F9 comes as the frame's command, which the frame passes on only for a
  // key the running command claimed: the angle variant claims it once
  // choosing starts.
  for (int want : {1, 0}) {
    PostMessageA(Frame()->m_hWnd, WM_COMMAND, 1365, 0);
    Drain();
    EXPECT_EQ(ArcElemAngleCom.m_candCur, want);
  }
  MoveClick(2000, 2000);
  std::vector<ElementObject> b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].Attr("タイプ"), "タイプ２");
  // The piece from 0 degrees up to the line: its outer arc ends at y 300.
  std::vector<Arc> arcs = Arcs(b[0].prims[0]);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(Lines(b[0].prims[0]).size(), 2u);
  for (const Arc& a : arcs) {
    EXPECT_NEAR(a.start, 0, 1e-6);
    EXPECT_NEAR(std::sin((a.start + a.sweep) / 360 * 6.283185307) * a.r, 300, 1e-3);
  }
}

TEST_F(ArcElems, CutCandidatesByTheLines) {
  AddPolyline({{1200, 0}, {0, 1200}});
  Menu(550);
  ChooseCutPreset(ArcElemAngleCom, 200, 100);
  ByAngle(1000, 0, 1000, 0);
  MoveClick(600, 600);
  ViewControl.TermCommand();
  Current();
  EXPECT_EQ(ArcElemAngleCom.m_candCount, 5);
  Menu(550);  // a restart ends the choosing

  // Two lines each crossing the band once: the piece between, at once.
  AddPolyline({{500, 300}, {1500, 300}});
  AddPolyline({{300, 500}, {300, 1500}});
  ByAngle(1000, 0, 1000, 0);
  MoveClick(1000, 300);
  MoveClick(300, 1000);
  std::vector<ElementObject> b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 1u);
  std::vector<Arc> arcs = Arcs(b[0].prims[0]);
  ASSERT_EQ(arcs.size(), 2u);
  for (const Arc& a : arcs) {
    const double s = a.start / 360 * 6.283185307, e = (a.start + a.sweep) / 360 * 6.283185307;
    EXPECT_NEAR(std::sin(s) * a.r, 300, 1e-3);
    EXPECT_NEAR(std::cos(e) * a.r, 300, 1e-3);
  }

  // Finishing before any line: the whole ring as an outline.
  ByAngle(1000, 0, 1000, 0);
  ViewControl.TermCommand();
  Current();
  b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 2u);
  arcs = Arcs(b[1].prims[0]);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0].sweep, 90, 1e-6);
  EXPECT_NEAR(std::min(arcs[0].r, arcs[1].r), 900, 1e-6);
}

TEST_F(ArcElems, BackSpaceAtTheFirstLineStepReturnsToThePress) {
  Menu(550);
  ChooseCutPreset(ArcElemAngleCom, 200, 100);
  ByAngle(1000, 0, 1000, 0);
  ASSERT_EQ(ArcElemAngleCom.m_step, 3);
  ViewControl.BackSpace(0, 0);
  EXPECT_EQ(ArcElemAngleCom.m_step, 1);
  EXPECT_EQ(ViewControl.TerminateButtonWindow(), nullptr);
}

// The size dialog shows the kind of the arc command started last; after it
// the current preset applies again with its new values.
TEST_F(ArcElems, TheSizeDialogChangesTheKindStartedLast) {
  Menu(550);
  Menu(556);
  std::string caption, thickness;
  script::OnDialog("ATTR_RWALL_PLANE", [&](HWND d) {
    char text[128] = {};
    GetWindowTextA(d, text, sizeof text);
    caption = text;
    GetDlgItemTextA(d, 1017, text, sizeof text);
    thickness = text;
    // Preset 1: 厚み, 芯からの距離 and the type list (タイプ２ cuts the ends).
    SetDlgItemTextA(d, 1017, "70");
    SetDlgItemTextA(d, 1018, "30");
    SendDlgItemMessageA(d, 1066, CB_SETCURSEL, 1, 0);
    script::PressButton(d, 1);
  });
  ArcElemAngleCom.ShortCut(5005);
  EXPECT_EQ(caption, "間仕切壁寸法設定");
  EXPECT_EQ(thickness, "65");
  CAD_ElemPresetRec p{};
  ASSERT_EQ(ArcElemStore.GetPreset(1, &p), 1);
  EXPECT_EQ(p.Values[0], 70);
  EXPECT_EQ(p.Values[2], 1);
  EXPECT_EQ(ArcElemAngleCom.m_t, 70);
  EXPECT_EQ(ArcElemAngleCom.m_chosen.Values[2], 1);  // the cut ends now apply
  EXPECT_EQ(ELM_Setting("円弧間仕切", "param", 1), 30);
}

TEST_F(ArcElems, RingGeometryAndTheSideShift) {
  CAD_ArcElemComClass& c = ArcElemAngleCom;
  Menu(550);
  c.m_cx = c.m_cy = 0, c.m_r = 1000, c.m_t = 300, c.m_o = 60;
  struct Case {
    double held, shift;
  } shifts[] = {{1400, 90}, {600, -90}, {1200, 0}};
  for (const Case& k : shifts) {
    c.SideShift(k.held, 0);
    EXPECT_NEAR(c.m_s, k.shift, 1e-9) << k.held;
  }
  ELM_ArcRing g;
  c.m_angle = -90;
  ASSERT_TRUE(c.RingGeometry(1000, 30, &g));
  EXPECT_NEAR(g.a0 * 360 / 6.283185307, 300, 1e-6);
  EXPECT_NEAR(g.a1 * 360 / 6.283185307, 390, 1e-6);
  EXPECT_NEAR(g.w * 360 / 6.283185307, 90, 1e-6);
  c.m_angle = 90;
  EXPECT_FALSE(c.RingGeometry(300, 0, &g));  // the inner radius would be 150, still refused
}

TEST_F(ArcElems, ClockwiseThroughTheBottomAndTheSameLinePickedTwice) {
  Menu(552);
  MoveClick(1000, 0);
  MoveClick(-1000, 0);
  Step(0, -1000);
  Drag(0, -1000, 0, -1000);
  std::vector<ElementObject> b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 1u);
  std::vector<Arc> arcs = Arcs(b[0].prims[0]);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0].start, 180, 1e-6);  // the lower half
  EXPECT_NEAR(arcs[0].sweep, 180, 1e-6);

  AddPolyline({{500, 300}, {1500, 300}});
  AddPolyline({{5000, 5000}, {6000, 5000}});  // far from the ring
  Menu(550);
  ChooseCutPreset(ArcElemAngleCom, 200, 100);
  ByAngle(1000, 0, 1000, 0);
  MoveClick(1000, 300);
  MoveClick(1000, 300);  // the same line again: one line
  EXPECT_EQ(ArcElemAngleCom.m_lines, 1);
  EXPECT_EQ(ArcElemAngleCom.m_candCount, 2);
  Menu(550);
  ByAngle(1000, 0, 1000, 0);
  MoveClick(5500, 5000);  // wholly outside: the whole ring at once
  ViewControl.TermCommand();
  Current();
  b = OfType("TKMD:円弧梁（平面）");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(Arcs(b[1].prims[0])[0].sweep, 90, 1e-6);
}

// The shortcut menus by the right button, answered as a person would.
TEST_F(ArcElems, TheShortcutMenusOfferThePresetsAndTakeTheChoice) {
  struct Case {
    int id;
    std::string first, settings;
    UINT choice;
    std::function<void()> check;
  } cases[] = {
      {506, "壁１(厚:100)", "設定．．．", 5003, [] { EXPECT_EQ(ELM_Setting("折れ壁", "param", 0), 150); }},
      {541, StairTurnCom.PresetLabel(1), "設定...", 5002,
       [] {
         EXPECT_EQ(ELM_Setting("階段(折り返し)", "no", 0), 2);
         EXPECT_EQ(StairTurnCom.m_autoFit, 0);
         EXPECT_EQ(StairTurnCom.Value("段数３"), 1);
       }},
      {550, "梁１(厚:300 寄:60 タイプ１)", "設定．．．", 5003,
       [] {
         EXPECT_EQ(ArcElemAngleCom.m_t, 350);
         EXPECT_EQ(ArcElemAngleCom.m_chosen.Values[2], 1);
         EXPECT_EQ(ELM_Setting("円弧梁", "no", 0), 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Menu(c.id);
    std::vector<std::string> offered;
    const UINT choice = c.choice;
    script::OnPopupMenu("", [&offered, choice](HMENU m) {
      for (int i = 0; i < GetMenuItemCount(m); ++i) {
        char text[512] = {};
        GetMenuStringA(m, i, text, sizeof text, MF_BYPOSITION);
        offered.push_back(text);
      }
      return choice;
    });
    RightClick(0, 0);
    Drain();
    ASSERT_EQ(offered.size(), 8u);
    EXPECT_EQ(offered[0], "取り消し");
    EXPECT_EQ(offered[2], c.first);
    EXPECT_EQ(offered[7], c.settings);
    c.check();
  }
}

}  // namespace
}  // namespace elmtest
