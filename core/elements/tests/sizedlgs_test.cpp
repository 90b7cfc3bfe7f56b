// The size dialogs of the four-double presets, answered by script as a
// person fills them: checks, factory values, the bent wall's hidden offset
// and the values a dialog does not show.
#include <gtest/gtest.h>

#include <string>

#include "core/commands/framework.h"
#include "core/elements/columns.h"
#include "core/elements/sizedlgs.h"
#include "core/elements/straight.h"
#include "core/elements/tests/elementfixture.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {

// Runs the dialogs without a person: a handler registered with script::OnDialog acts inside the
// named dialog, and the presets read back afterwards show what was written. The handler has to be
// registered before the call that opens the dialog. In the handlers button 1 is OK, 2 is cancel
// and 1200 fills in the factory values.
class SizeDialogs : public ElementTest {
 protected:
  // Gives a copy, so a preset read before a dialog runs can be compared with the one after it.
  // Presets count from 1 to 4.
  CAD_ElemPresetRec Preset(ELM_ElementComClass& c, int n) {
    CAD_ElemPresetRec r;
    c.GetPreset(n, &r);
    return r;
  }
  // Compares just the two leading values of each preset; row 0 of want belongs to preset 1.
  void ExpectPresets(ELM_ElementComClass& c, const double (&want)[4][2]) {
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(n);
      EXPECT_DOUBLE_EQ(Preset(c, n).Values[0], want[n - 1][0]);
      EXPECT_DOUBLE_EQ(Preset(c, n).Values[1], want[n - 1][1]);
    }
  }
};

TEST_F(SizeDialogs, AThicknessAtTheLimitIsRefusedWithFocusAndNothingWritten) {
  Menu(505);
  const CAD_ElemPresetRec keep = Preset(WallCom, 2);
  bool refused = false, focused = false, stayed = false, refusedTyped = false;
  script::OnDialog("ATTR_WALL_PLANE", [&](HWND d) {
    // The limit itself is refused, while 0.011 further down is taken. Field 1022 is the thickness
    // of preset 2, 1023 its offset and 1026 the thickness of preset 3.
    SetDlgItemTextA(d, 1022, "0.01");
    SetDlgItemTextA(d, 1026, "0");  // a later failure is not reported
    script::PressButton(d, 1);
    refused = LastBox() == "壁厚には０以上の実数値を入力して下さい";
    focused = GetFocus() == GetDlgItem(d, 1022);
    stayed = IsWindow(d) && Preset(WallCom, 2).Values[0] == keep.Values[0];
    // Text the number check refuses stops OK before any check or write.
    SetDlgItemTextA(d, 1022, "abc");
    // The wording of this refusal is left open: a longer history shows that something was
    // reported, and the window must still be there.
    const size_t shown = script::History().size();
    script::PressButton(d, 1);
    refusedTyped = script::History().size() > shown && IsWindow(d);
    SetDlgItemTextA(d, 1022, "0.011");
    SetDlgItemTextA(d, 1023, "-60");
    SetDlgItemTextA(d, 1026, "150");
    script::PressButton(d, 1);
  });
  WallCom.ShortCut(5005);
  EXPECT_TRUE(refused) << LastBox();
  EXPECT_TRUE(focused);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(refusedTyped);
  CAD_ElemPresetRec got = Preset(WallCom, 2);
  EXPECT_DOUBLE_EQ(got.Values[0], 0.011);
  EXPECT_DOUBLE_EQ(got.Values[1], -60);
  EXPECT_DOUBLE_EQ(Preset(WallCom, 3).Values[0], 150);
}

TEST_F(SizeDialogs, FactoryValuesByCommandAndCancelKeepsThePresets) {
  struct Case {
    int id;
    ELM_ElementComClass* command;
    double want[4][2];
  } cases[] = {
      {505, &WallCom, {{100, 60}, {120, 60}, {150, 60}, {180, 60}}},
      {544, &PartitionCom, {{65, 0}, {75, 0}, {90, 0}, {100, 0}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    Menu(c.id);
    // The marks 1 and 2 occur in no factory row, so a preset that was not written can be told from
    // one that was.
    for (int n = 1; n <= 4; ++n) c.command->SetPreset(n, CAD_ElemPresetRec{{1, 2, 3, 4}});
    script::OnDialog("ATTR_WALL_PLANE", [](HWND d) {
      // The button changes the fields alone; the presets are written by OK, which is why a cancel
      // after it leaves the mark 1.
      script::PressButton(d, 1200);
      script::PressButton(d, 2);
    });
    c.command->ShortCut(5005);
    EXPECT_DOUBLE_EQ(Preset(*c.command, 1).Values[0], 1);
    script::OnDialog("ATTR_WALL_PLANE", [](HWND d) {
      script::PressButton(d, 1200);
      script::PressButton(d, 1);
    });
    c.command->ShortCut(5005);
    ExpectPresets(*c.command, c.want);
  }
}

TEST_F(SizeDialogs, TheBentWallHidesItsOffsetsYetWritesThem) {
  // The dialog follows the running command's id.
  Menu(505);
  WallCom.Id(506);
  for (int n = 1; n <= 4; ++n) WallCom.SetPreset(n, CAD_ElemPresetRec{{1, 2, 3, 4}});
  // headHidden starts false and so also fails if the handler never runs; fieldsHidden starts true
  // because it is narrowed with && over the four fields.
  bool headHidden = false, fieldsHidden = true;
  script::OnDialog("ATTR_WALL_PLANE", [&](HWND d) {
    headHidden = !IsWindowVisible(GetDlgItem(d, 1005));
    for (int id : {1018, 1023, 1027, 1031}) fieldsHidden = fieldsHidden && !IsWindowVisible(GetDlgItem(d, id));
    // A child of a hidden window counts as invisible too, so one visible thickness field shows
    // that the offsets were hidden on their own.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1017)));
    script::PressButton(d, 1200);
    script::PressButton(d, 1);
  });
  WallCom.ShortCut(5005);
  // WallCom is a global, so the id is put back for whatever uses it next.
  WallCom.Id(505);
  EXPECT_TRUE(headHidden);
  EXPECT_TRUE(fieldsHidden);
  // The second column holds the proof: the offsets went from the mark 2 to 60 although their
  // fields were hidden.
  ExpectPresets(WallCom, {{100, 60}, {120, 60}, {150, 60}, {180, 60}});
}

TEST_F(SizeDialogs, SquareColumnsCheckBothSizesAndOffsetsMayBeNegative) {
  Menu(501);
  std::string first;
  script::OnDialog("ATTR_SCOL_PLANE", [&](HWND d) {
    // The first size is valid, so the message must come from the check of the second.
    SetDlgItemTextA(d, 1017, "500");
    SetDlgItemTextA(d, 1018, "0");
    script::PressButton(d, 1);
    // Taken before the next OK, so that a later box cannot replace the text.
    first = LastBox();
    SetDlgItemTextA(d, 1018, "400");
    SetDlgItemTextA(d, 1020, "-5");
    SetDlgItemTextA(d, 1021, "-7");
    script::PressButton(d, 1);
  });
  SColPlaneCom.ShortCut(5005);
  EXPECT_EQ(first, "Ｙ方向寸法には０以上の実数値を入力して下さい");
  CAD_ElemPresetRec r = Preset(SColPlaneCom, 1);
  EXPECT_DOUBLE_EQ(r.Values[1], 400);
  EXPECT_DOUBLE_EQ(r.Values[2], -5);
  EXPECT_DOUBLE_EQ(r.Values[3], -7);
}

TEST_F(SizeDialogs, ValuesNotShownComeBackAsRead) {
  CAD_ElemPresetRec store[4] = {{{120, 1, 2, 3}}, {{150, 4, 5, 6}}, {{180, 7, 8, 9}}, {{200, 10, 11, 12}}};
  // Maps presets 1 to 4 onto indexes 0 to 3 and returns 1 through the comma operator. Both
  // functions hold store by reference, so it has to outlive the dialog call.
  ELM_PresetAccess access{[&](int n, CAD_ElemPresetRec* r) { return *r = store[n - 1], 1; },
                          [&](int n, CAD_ElemPresetRec r) { return store[n - 1] = r, 1; }};
  script::OnDialog("ATTR_SLAB_PLANE", [](HWND d) {
    EXPECT_FALSE(GetDlgItem(d, 1018));  // one column
    SetDlgItemTextA(d, 1030, "210.5");
    script::PressButton(d, 1);
  });
  ASSERT_TRUE(ELM_RunSizeDialogOn("ATTR_SLAB_PLANE", 0, access));
  EXPECT_DOUBLE_EQ(store[3].Values[0], 210.5);
  // The untouched values run on from row to row: n = 3 and j = 1 give 10, the second value of the
  // last preset.
  for (int n = 0; n < 4; ++n)
    for (int j = 1; j < 4; ++j) EXPECT_DOUBLE_EQ(store[n].Values[j], 3 * n + j);
  // The factory values set only the leading value.
  script::OnDialog("ATTR_SLAB_PLANE", [](HWND d) {
    script::PressButton(d, 1200);
    script::PressButton(d, 1);
  });
  ELM_RunSizeDialogOn("ATTR_SLAB_PLANE", 0, access);
  EXPECT_DOUBLE_EQ(store[0].Values[0], 120);
  // The 210.5 typed in the first run gives way to the factory 200, while the 12 behind it stays.
  EXPECT_DOUBLE_EQ(store[3].Values[0], 200);
  EXPECT_DOUBLE_EQ(store[3].Values[3], 12);
}

TEST_F(SizeDialogs, AFrameCloseWritesNothing) {
  Menu(505);
  const double before = Preset(WallCom, 1).Values[0];
  script::OnDialog("ATTR_WALL_PLANE", [](HWND d) {
    SetDlgItemTextA(d, 1017, "333");
    // WM_CLOSE is what the frame's close box leads to; it ends the dialog without OK, so the typed
    // 333 must be dropped.
    SendMessageA(d, WM_CLOSE, 0, 0);
  });
  WallCom.ShortCut(5005);
  EXPECT_DOUBLE_EQ(Preset(WallCom, 1).Values[0], before);
}

}  // namespace
}  // namespace elmtest
