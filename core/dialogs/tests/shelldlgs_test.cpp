// The dialogs of the shell's own commands, run through the central
// execution on a headless view: modal ones answered by scripts, the
// modeless layer box driven through its window.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/hooks.h"
#include "core/dialogs/layerdlgs.h"
#include "core/dialogs/objattrdlg.h"
#include "core/dialogs/projectdlg.h"
#include "core/dialogs/selectdlgs.h"
#include "core/dialogs/settingsdlgs.h"
#include "core/shell/custsheet.h"
#include "platform/user/propsheet.h"
#include "core/classlib/registry.h"
#include "core/shell/addons.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "core/dialogs/tests/dlgitems.h"
#include "platform/user/script.h"

namespace {

using dlgtest::Item;
using dlgtest::ListLine;
using dlgtest::Rows;

// Selects the rows whose item data (the plan position) are given.
void SelectPositions(HWND dlg, int id, std::initializer_list<LONG> positions) {
  SendDlgItemMessageA(dlg, id, LB_SETSEL, FALSE, LPARAM(-1));
  for (int r = 0; r < Rows(dlg, id); ++r)
    for (LONG p : positions)
      if (LONG(SendDlgItemMessageA(dlg, id, LB_GETITEMDATA, WPARAM(r), 0)) == p) {
        SendDlgItemMessageA(dlg, id, LB_SETSEL, TRUE, LPARAM(r));
        SendDlgItemMessageA(dlg, id, LB_SETCARETINDEX, WPARAM(r), 0);
      }
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, id)));
}

bool WasShown(const char* text) {
  for (const script::Shown& s : script::History())
    if (s.text.find(text) != std::string::npos) return true;
  return false;
}

class ShellDialogs : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    // These tests make the object types they need themselves, numbered from
    // 1, in a project without the building elements' catalogue.
    elementTypes_ = CAD_Hooks().registerElementTypes;
    CAD_Hooks().registerElementTypes = nullptr;
    cmdtest::ViewTest::SetUp();
    plan_ = CLI_GetCurPlan();
    // The window's copies of the plan's layers, as an opened project has them.
    CLI_CopyPLayer(1);
    CLI_SetCurPlan(plan_);
    Current();
    script::Reset();
  }
  void TearDown() override {
    if (LayerBoxDialog().Hwnd()) LayerBoxDialog().Close();
    APP_ResetErrorTrap();
    APP_ShowToolTips = APP_ShowAccelInTips = 1;
    cmdtest::ViewTest::TearDown();
    CAD_Hooks().registerElementTypes = elementTypes_;
  }
  void (*elementTypes_)() = nullptr;
  // Layers added to the current plan, in edit mode.
  LONG AddLayer(const char* name) {
    CLI_LayerStruct l;
    std::memset(&l, 0, sizeof l);
    std::strcpy(l.Name, name);
    l.Mode = 2;
    l.Scale = 100;
    if (CLI_InsertLayer(plan_, &l) < 0) return -1;
    return CLI_CountLayer(plan_) - 1;
  }
  char Mode(LONG pos) {
    Current();
    return CLI_GetLayerMode(plan_, pos);
  }
  // A line as an object of the type, on the drawing layer.
  LONG AddObjectLine(short type, double y) {
    CAD_FileData& f = Current();
    f.SetCurLayerIdx(CurWindow->FindDrawLayer());
    LONG o = CLI_InsertObject(type);
    CLI_SetCurObject(o);
    LONG p = CLI_InsertPrim();
    CLI_SetCurPrim(p);
    CLI_DrawLine(0, y, 10, y);
    CLI_SetCurObject(0);
    return o;
  }
  short plan_ = 0;
};

// ---- 111 project settings ----------------------------------------------------------------------

TEST_F(ShellDialogs, ProjectDialogEditsNameCommentPaperAndScale) {
  short paper = 0, orient = 0;
  double w = 0, l = 0, scale = 0;
  std::string range;
  script::OnDialog("SET_PROJECT", [&](HWND dlg) {
    // Ａ３ landscape at 1/100.
    SendDlgItemMessageA(dlg, 105, CB_SETCURSEL, 6, 0);
    CheckRadioButton(dlg, 201, 202, 202);
    SetDlgItemTextA(dlg, 104, "100");
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(104, CBN_EDITCHANGE), 0);
    range = Item(dlg, 106);
    SetDlgItemTextA(dlg, 101, "  本社ビル");
    SetDlgItemTextA(dlg, 103, "第二案");
    SetDlgItemTextA(dlg, 104, "200");
    script::PressButton(dlg, 11);
  });
  Menu(111);
  EXPECT_EQ(range, "42000mm×29700mm");
  EXPECT_EQ(ProjectRequest.Result, 0);
  char text[256] = {};
  CLI_GetProjectName(text);
  EXPECT_STREQ(text, "本社ビル");  // leading blanks dropped
  CLI_GetProjectComment(text);
  EXPECT_STREQ(text, "第二案");
  ASSERT_EQ(CLI_GetDrawing(&paper, &w, &l, &orient, &scale), 0);
  EXPECT_EQ(paper, 6);
  EXPECT_EQ(orient, 2);
  EXPECT_DOUBLE_EQ(w, 420);
  EXPECT_DOUBLE_EQ(l, 297);
  EXPECT_DOUBLE_EQ(scale, 200);
}

TEST_F(ShellDialogs, ProjectDialogRefusesBlankNamesAndSmallScalesAndCancelLeavesAll) {
  char before[256] = {};
  CLI_GetProjectName(before);
  struct Case {
    const char* name;
    const char* scale;
    const char* said;
  };
  for (const Case& c : {Case{"   ", "100", "プロジェクト名が入力されていません。"}, Case{"A", "0.5", "縮尺の値が不正です。"},
                        Case{"A", "abc", "縮尺の値が不正です。"}}) {
    SCOPED_TRACE(c.scale);
    script::Reset();
    std::string nameAfter = "?";
    script::OnDialog("SET_PROJECT", [&](HWND dlg) {
      SetDlgItemTextA(dlg, 101, c.name);
      SetDlgItemTextA(dlg, 104, c.scale);
      script::PressButton(dlg, 11);
      nameAfter = Item(dlg, 101);
      script::PressButton(dlg, IDCANCEL);
    });
    EXPECT_EQ(DLG_EditProject(view_->m_windowId), -1);
    EXPECT_TRUE(WasShown(c.said));
    char now[256] = {};
    CLI_GetProjectName(now);
    EXPECT_STREQ(now, before);
    if (std::strcmp(c.name, "   ") == 0) {
      EXPECT_EQ(nameAfter, "");  // the blank name emptied
    }
  }
  // A window that no project stands behind opens nothing.
  script::Reset();
  EXPECT_EQ(DLG_EditProject(9999), -1);
  EXPECT_TRUE(script::History().empty());
}

// ---- 903 the layer box ------------------------------------------------------------------------

TEST_F(ShellDialogs, ANewProjectReopensTheLayerBoxWhenItWasOpenLastTime) {
  auto setVisible = [](LONG v) {
    ASSERT_EQ(Registry.Create(const_cast<char*>("Setting")), 0);
    Registry.SetLong("LBoxVisible", v);
    Registry.Close();
  };
  struct Case {
    const char* name;
    LONG visible;
    bool open;
  } cases[] = {{"closed last time", 0, false}, {"open last time", 1, true}};
  // The projects made here belong to no document, so no close of the
  // application takes them away: they are deleted at the end, or a later
  // test would find them ahead of its own in the list of windows.
  std::vector<std::pair<long, long>> made;
  struct Cleanup {
    std::vector<std::pair<long, long>>& made;
    ~Cleanup() {
      for (auto [file, window] : made) {
        FileWindowList.DeleteWindow(window);
        FileWindowList.DeleteFile(file);
      }
    }
  } cleanup{made};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (LayerBoxDialog().Hwnd()) Menu(903);
    setVisible(c.visible);
    long file = 0, window = 0;
    ASSERT_EQ(ShellControl.NewProject(&file, &window, 0), 1);
    made.emplace_back(file, window);
    EXPECT_EQ(LayerBoxDialog().Hwnd() != nullptr, c.open);
    EXPECT_EQ(ShellControl.IsMenuChecked(903), c.open ? 1 : 0);
  }
  // An open box is left as it is.
  HWND box = LayerBoxDialog().Hwnd();
  APP_ReopenLayerBox();
  EXPECT_EQ(LayerBoxDialog().Hwnd(), box);
  Menu(903);
  setVisible(0);
}

TEST_F(ShellDialogs, LayerBoxTogglesRefillsOnMailAndClosesWithTheLastWindow) {
  Menu(903);
  HWND box = LayerBoxDialog().Hwnd();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ShellControl.IsMenuChecked(903), 1);
  int rows = Rows(box, 102);
  ASSERT_GE(rows, 1);
  EXPECT_EQ(ListLine(box, 102, 0).substr(0, 2), "作");
  // A new layer shows after the interface's refresh mail.
  LONG pos = AddLayer("壁");
  ASSERT_GE(pos, 0);
  EXPECT_EQ(Rows(box, 102), rows);
  CLI_UpdateLayerBox();
  ASSERT_EQ(Rows(box, 102), rows + 1);
  EXPECT_EQ(ListLine(box, 102, rows), "編 [1] 壁");
  // The box's own buttons: hidden on the new layer, never on the drawing layer.
  SelectPositions(box, 102, {0, pos});
  script::PressButton(box, 205);
  EXPECT_EQ(Mode(pos), 5);
  EXPECT_EQ(Mode(0), 1);
  EXPECT_EQ(ListLine(box, 102, rows), "非 [1] 壁");
  // "作図" with two layers asks for one.
  SelectPositions(box, 102, {0, pos});
  script::PressButton(box, 201);
  EXPECT_TRUE(WasShown("レイヤを１つだけ選択してください。"));
  // The second 903 closes it and unchecks the command.
  Menu(903);
  EXPECT_EQ(LayerBoxDialog().Hwnd(), nullptr);
  EXPECT_EQ(ShellControl.IsMenuChecked(903), 0);
  // Reopened where it was left.
  Menu(903);
  ASSERT_NE(LayerBoxDialog().Hwnd(), nullptr);
  MoveWindow(LayerBoxDialog().Hwnd(), 40, 60, 210, 230, TRUE);
  Menu(903);
  Menu(903);
  RECT r{};
  ASSERT_NE(LayerBoxDialog().Hwnd(), nullptr);
  GetWindowRect(LayerBoxDialog().Hwnd(), &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right - r.left, 210);
  EXPECT_EQ(r.bottom - r.top, 230);
  Menu(903);
  // Open again, mail 4 closes it.
  Menu(903);
  ASSERT_NE(LayerBoxDialog().Hwnd(), nullptr);
  APP_PostLayerBoxMail(kLayerBoxLastWindowClosed);
  EXPECT_EQ(LayerBoxDialog().Hwnd(), nullptr);
  EXPECT_EQ(ShellControl.IsMenuChecked(903), 0);
  // And the view's last window going sends it.
  Menu(903);
  ASSERT_NE(LayerBoxDialog().Hwnd(), nullptr);
  // The view's window as the last one closes it.
  for (LONG i = FileWindowList.CountWindow() - 1; i >= 0; --i)
    if (FileWindowList.GetWindowId(i) != view_->m_windowId) FileWindowList.DeleteWindow(FileWindowList.GetWindowId(i));
  ASSERT_EQ(FileWindowList.CountWindow(), 1);
  ViewControl.OnDestroy(view_);
  EXPECT_EQ(FileWindowList.CountWindow(), 0);
  EXPECT_EQ(LayerBoxDialog().Hwnd(), nullptr);
}

// ---- 713 plan and layer editing ---------------------------------------------------------------

TEST_F(ShellDialogs, PlanLayerDialogSetsModesButKeepsTheDrawingLayer) {
  LONG a = AddLayer("A"), b = AddLayer("B");
  CAD_FileData& f = Current();
  LONG p = AddLine(0, 0, 10, 0);
  CLI_SelectPrim(p);
  ASSERT_EQ(f.CountSelectPrim(), 1);
  std::string line;
  script::OnDialog("SET_LAYER", [&](HWND dlg) {
    SelectPositions(dlg, 101, {0, a});
    script::PressButton(dlg, 114);  // 表示
    line = ListLine(dlg, 101, int(a));
    // 作図 on one layer makes it the drawing layer.
    SelectPositions(dlg, 101, {b});
    script::PressButton(dlg, 111);
    script::PressButton(dlg, IDOK);
  });
  Menu(713);
  EXPECT_EQ(line, "表　示　 [1] A");
  EXPECT_EQ(Mode(a), 4);
  EXPECT_EQ(Mode(b), 1);
  EXPECT_NE(Mode(0), 1);
  // The command starts from an empty selection.
  EXPECT_EQ(Current().CountSelectPrim(), 0);
}

TEST_F(ShellDialogs, PlanLayerDialogKeepsAPlanWithoutLayersChosen) {
  CLI_PlanStruct p;
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.Name, "2F");
  short empty = CLI_InsertPlan(&p, -1);
  ASSERT_GT(empty, 0);
  Current();
  auto choose = [](HWND dlg, short plan) {
    int n = int(SendDlgItemMessageA(dlg, 102, CB_GETCOUNT, 0, 0));
    for (int r = 0; r < n; ++r)
      if (short(SendDlgItemMessageA(dlg, 102, CB_GETITEMDATA, WPARAM(r), 0)) == plan)
        SendDlgItemMessageA(dlg, 102, CB_SETCURSEL, WPARAM(r), 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(102, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, 102)));
  };
  int rowsOfEmpty = -1;
  short chosenAfter = 0;
  script::OnDialog("SET_LAYER", [&](HWND dlg) {
    choose(dlg, empty);
    rowsOfEmpty = Rows(dlg, 101);
    // Leaving it before it has a layer is refused; the choice goes back.
    choose(dlg, plan_);
    int row = int(SendDlgItemMessageA(dlg, 102, CB_GETCURSEL, 0, 0));
    chosenAfter = short(SendDlgItemMessageA(dlg, 102, CB_GETITEMDATA, WPARAM(row), 0));
    script::PressButton(dlg, IDOK);  // refused as well: the plan still has no layer
    SendMessageA(dlg, WM_CLOSE, 0, 0);
  });
  Menu(713);
  EXPECT_EQ(rowsOfEmpty, 0);
  EXPECT_TRUE(WasShown("レイヤが設定されていません。"));
  EXPECT_EQ(chosenAfter, empty);
}

TEST_F(ShellDialogs, PlanLayerDialogDeletesLayersAndPlansAfterAsking) {
  LONG a = AddLayer("A");
  CLI_PlanStruct p;
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.Name, "2F");
  short second = CLI_InsertPlan(&p, -1);
  ASSERT_GT(second, 0);
  Current();
  ASSERT_GT(a, 0);
  ASSERT_EQ(CLI_CountLayer(plan_), 2);
  LONG layersAfter = -1;
  char firstMode = 0;
  script::OnMessageBox("を削除してよいですか。", IDNO);
  script::OnMessageBox("を削除してよいですか。", IDYES);
  script::OnMessageBox("を削除してよいですか。", IDYES);
  script::OnDialog("SET_LAYER", [&](HWND dlg) {
    // The drawing layer, refused once, then deleted: the first left takes over.
    SelectPositions(dlg, 101, {0});
    script::PressButton(dlg, 134);
    SelectPositions(dlg, 101, {0});
    script::PressButton(dlg, 134);
    CLI_SetCurProject(0);
    layersAfter = CLI_CountLayer(plan_);
    firstMode = CLI_GetLayerMode(plan_, LONG(0));
    // The plan shown (the fixture's), deleted.
    script::PressButton(dlg, 123);
    script::PressButton(dlg, IDOK);
  });
  Menu(713);
  EXPECT_EQ(CLI_CountPlan(), 1);
  EXPECT_EQ(CLI_GetPlanId(LONG(0)), second);
  EXPECT_EQ(layersAfter, 1);
  EXPECT_EQ(firstMode, 1);
}

TEST_F(ShellDialogs, PlanLayerDialogKeepsTheLastPlanAndLayer) {
  script::OnDialog("SET_LAYER", [&](HWND dlg) {
    script::PressButton(dlg, 123);
    script::PressButton(dlg, IDOK);
  });
  Menu(713);
  EXPECT_TRUE(WasShown("削除できません。"));
  EXPECT_EQ(CLI_CountPlan(), 1);
}

// ---- 911 layer list ------------------------------------------------------------------------------

TEST_F(ShellDialogs, LayerListPagesSixLayersAndSetsTheSelectedRowsMode) {
  // The fixture's layer and six more: two pages, the second with one row.
  LONG last = -1;
  for (const char* n : {"L1", "L2", "L3", "L4", "L5", "L6"}) last = AddLayer(n);
  std::string pages, secondPage, secondRowMode, drawing;
  bool lastEnabled = false;
  script::OnDialog("レイヤ一覧", [&](HWND dlg) {
    pages = Item(dlg, 2030);
    drawing = Item(dlg, 2031);
    script::PressButton(dlg, 4);  // LAST
    secondPage = Item(dlg, 2000) + "|" + Item(dlg, 2001);
    lastEnabled = IsWindowEnabled(GetDlgItem(dlg, 4));
    SetDlgItemTextA(dlg, 2027, "9");
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(2027, EN_KILLFOCUS), 0);
    // The field is read once the focus has moved on: after what is queued.
    for (MSG m; PeekMessageA(&m, dlg, 0, 0, PM_REMOVE);) DispatchMessageA(&m);
    script::PressButton(dlg, 3);  // TOP
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(2001, STN_CLICKED), 0);
    script::PressButton(dlg, 9);  // 非表示 on row 1
    secondRowMode = Item(dlg, 2007);
    script::PressButton(dlg, IDOK);
  });
  Menu(911);
  EXPECT_EQ(pages, "/2");
  EXPECT_EQ(secondPage, "L6|");
  EXPECT_FALSE(lastEnabled);
  EXPECT_TRUE(WasShown("ページ範囲外です。"));
  EXPECT_EQ(secondRowMode, "非表示[1]");
  EXPECT_EQ(Mode(1), 5);
  EXPECT_EQ(drawing.rfind("作図レイヤ ： ", 0), 0u);
  EXPECT_GT(last, 0);
}

// ---- 908 tool-bar settings -------------------------------------------------------------------

TEST_F(ShellDialogs, ToolBarSettingsStoreTheTipSwitchesOnlyWhenClosed) {
  // Esc: nothing stored.
  script::OnDialog("ﾂｰﾙﾊﾞｰの設定", [](HWND dlg) {
    CheckDlgButton(dlg, 1019, BST_UNCHECKED);
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(908);
  EXPECT_EQ(APP_ShowToolTips, 1);
  // "閉じる" stores, and the layer box is refilled.
  Menu(903);
  HWND box = LayerBoxDialog().Hwnd();
  ASSERT_NE(box, nullptr);
  int rows = Rows(box, 102);
  AddLayer("新");
  bool accelEnabled = true;
  script::OnDialog("ﾂｰﾙﾊﾞｰの設定", [&](HWND dlg) {
    CheckDlgButton(dlg, 1019, BST_UNCHECKED);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(1019, BN_CLICKED), 0);
    accelEnabled = IsWindowEnabled(GetDlgItem(dlg, 1020));
    CheckDlgButton(dlg, 1020, BST_UNCHECKED);
    script::PressButton(dlg, IDOK);
  });
  Menu(908);
  EXPECT_FALSE(accelEnabled);
  EXPECT_EQ(APP_ShowToolTips, 0);
  EXPECT_EQ(APP_ShowAccelInTips, 0);
  EXPECT_EQ(Rows(box, 102), rows + 1);
}

// ---- 712 and 721-760 customisation ---------------------------------------------------------

TEST_F(ShellDialogs, CustomisationKeepsAutoSaveOffWhileOpenAndStoresItOnOk) {
  CustmData.SetAutoSave(1);
  CustmData.SetAutoSaveTime(10);
  CustmData.SetProjectDir("");
  CustmData.SetPartsDir("");
  CustmData.SetAutoSaveDir("C:\\tmp");
  int whileOpen = -1;
  HWND trapWhileOpen = nullptr;
  script::OnDialog("カスタマイズ", [&](HWND sheet) {
    HWND dlg = DLG_CustomizePageWindow(0);
    whileOpen = CustmData.GetAutoSave();
    trapWhileOpen = APP_ErrorTrapWindow();
    // Out of range: refused, the sheet stays.
    SetDlgItemTextA(dlg, 1067, "61");
    script::PressButton(sheet, IDOK);
    SetDlgItemTextA(dlg, 1067, "25");
    script::PressButton(sheet, IDOK);
  });
  Menu(712);
  EXPECT_EQ(whileOpen, 0);
  EXPECT_NE(trapWhileOpen, nullptr);
  EXPECT_TRUE(WasShown("自動保存の間隔が正しい範囲にありません"));
  EXPECT_EQ(CustmData.GetAutoSave(), 1);
  EXPECT_EQ(CustmData.GetAutoSaveTime(), 25);
  EXPECT_EQ(APP_ErrorTrapWindow(), nullptr);  // auto-save on: no trap
  EXPECT_EQ(APP_Customizing, 0);
  // Written to the settings file.
  EXPECT_EQ(CustmData.GetProfileInt("その他", "AutoSaveTime", 0), 25);

  // Switched off: the trap stands in for it.
  script::OnDialog("カスタマイズ", [&](HWND sheet) {
    CheckRadioButton(DLG_CustomizePageWindow(0), 1065, 1066, 1066);
    script::PressButton(sheet, IDOK);
  });
  Menu(712);
  EXPECT_EQ(CustmData.GetAutoSave(), 0);
  EXPECT_NE(APP_ErrorTrapWindow(), nullptr);
  EXPECT_EQ(CustmData.GetProfileInt("その他", "AutoSave", 1), 0);

  // Cancel puts the state of entry back and writes nothing.
  script::OnDialog("カスタマイズ", [&](HWND sheet) {
    HWND dlg = DLG_CustomizePageWindow(0);
    CheckRadioButton(dlg, 1065, 1066, 1065);
    SetDlgItemTextA(dlg, 1067, "5");
    script::PressButton(sheet, IDCANCEL);
  });
  Menu(712);
  EXPECT_EQ(CustmData.GetAutoSave(), 0);
  EXPECT_EQ(CustmData.GetAutoSaveTime(), 25);
  EXPECT_NE(APP_ErrorTrapWindow(), nullptr);

  // The close box cancels as well: auto-save on at entry is on again, untrapped.
  CustmData.SetAutoSave(1);
  APP_ResetErrorTrap();
  script::OnDialog("カスタマイズ", [](HWND sheet) { SendMessageA(sheet, WM_CLOSE, 0, 0); });
  Menu(712);
  EXPECT_EQ(CustmData.GetAutoSave(), 1);
  EXPECT_EQ(APP_ErrorTrapWindow(), nullptr);
}

TEST_F(ShellDialogs, TheSlotCommandsOpenThePersonalBoxPageAtTheirSlot) {
  for (int id : {721, 727, 760}) {
    SCOPED_TRACE(id);
    HWND current = nullptr, personal = nullptr, button = nullptr;
    LRESULT state = 0, check = 0;
    script::OnDialog("カスタマイズ", [&](HWND sheet) {
      current = PropSheet_GetCurrentPageHwnd(sheet);
      personal = DLG_CustomizePageWindow(6);
      button = GetDlgItem(personal, id);
      state = SendMessageA(button, BM_GETSTATE, 0, 0);
      check = SendMessageA(button, BM_GETCHECK, 0, 0);
      script::PressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(APP_ExecBuiltinCommand(id), 1);
    ASSERT_NE(personal, nullptr);
    EXPECT_EQ(current, personal);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(check == BST_CHECKED || (state & BST_PUSHED));
  }
}

// ---- 770 hidden-line batch, 771 and 772 selections ------------------------------------------

TEST_F(ShellDialogs, HideModeBatchSetsBothFlagsOnTheObjectsOfTheType) {
  short wall = CLI_SetObjectType(const_cast<char*>("TKMD:壁（平面）"), const_cast<char*>("W:"));
  short col = CLI_SetObjectType(const_cast<char*>("TKMD:柱（平面）"), const_cast<char*>("C:"));
  ASSERT_GT(wall, 0);
  ASSERT_GT(col, 0);
  AddObjectLine(wall, 0);
  AddObjectLine(wall, 10);
  AddObjectLine(col, 20);
  Current().SetEditFlag(0);
  script::OnDialog("隠線ﾓｰﾄﾞ一括変更", [&](HWND dlg) {
    // The wall type, hide myself off, hide partner on.
    int n = int(SendDlgItemMessageA(dlg, 1700, CB_GETCOUNT, 0, 0));
    for (int r = 0; r < n; ++r)
      if (short(SendDlgItemMessageA(dlg, 1700, CB_GETITEMDATA, WPARAM(r), 0)) == wall)
        SendDlgItemMessageA(dlg, 1700, CB_SETCURSEL, WPARAM(r), 0);
    CheckRadioButton(dlg, 1711, 1712, 1712);
    script::PressButton(dlg, IDOK);
  });
  Menu(770);
  int walls = 0, cols = 0;
  for (LONG p : LivePrims()) {
    CLI_PrimAttrInfoTag a{};
    ASSERT_EQ(CLI_GetPrimAttr(p, &a), 0);
    const int owner = a.Owner, mine = a.HideMine, partner = a.HidePartner;
    CLI_SetCurObject(owner);
    if (CLI_GetCurObjectType() == wall) {
      ++walls;
      EXPECT_EQ(mine, 0);
      EXPECT_EQ(partner, 1);
    } else if (CLI_GetCurObjectType() == col) {
      ++cols;
      EXPECT_EQ(partner, 0);
    }
  }
  EXPECT_EQ(walls, 2);
  EXPECT_EQ(cols, 1);
  int edited = 0;
  CLI_GetEditFlag(&edited);
  EXPECT_EQ(edited, 1);
}

TEST_F(ShellDialogs, SelectionByTypeAndByKindKeepsTheOldSelectionWithoutAMatch) {
  short wall = CLI_SetObjectType(const_cast<char*>("TKMD:壁（平面）"), const_cast<char*>("W:"));
  LONG o = AddObjectLine(wall, 0);
  LONG loose = AddLine(0, 50, 10, 50);
  CLI_SelectPrim(loose);
  // Prims of kind 円 (none here): said, the selection stays.
  script::OnDialog("特定要素の選択", [](HWND dlg) {
    SendDlgItemMessageA(dlg, 1701, CB_SETCURSEL, 5, 0);
    script::PressButton(dlg, IDOK);
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(771);
  EXPECT_TRUE(WasShown("表示レイヤ中に指定したプリミティブが存在しません。"));
  EXPECT_EQ(Current().CountSelectPrim(), 1);
  // The single lines, without those of objects, as a new selection.
  script::Reset();
  script::OnDialog("特定要素の選択", [](HWND dlg) {
    SendDlgItemMessageA(dlg, 1701, CB_SETCURSEL, 1, 0);
    CheckDlgButton(dlg, 1721, BST_UNCHECKED);
    script::PressButton(dlg, IDOK);
  });
  Menu(771);
  EXPECT_EQ(Current().CountSelectPrim(), 1);
  // The walls as objects.
  CLI_ResetSelect();
  script::OnDialog("特定要素の選択", [](HWND dlg) {
    CheckRadioButton(dlg, 1711, 1712, 1711);
    script::PressButton(dlg, IDOK);
  });
  Menu(771);
  ASSERT_EQ(Current().CountSelectObject(), 1);
  CLI_StartSelectObject();
  EXPECT_EQ(CLI_GetSelectObject(), o);
}

TEST_F(ShellDialogs, ShapeKindsOfLineFigures) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 4>> lines;
    short kind;
  };
  const std::vector<Case> cases = {
      {"one line", {{0, 0, 10, 0}}, 1},
      {"open chain", {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}}, 2},
      {"closed square", {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}, 4},
      {"two lines closed", {{0, 0, 10, 0}, {10, 0, 0, 0}}, 2},
      {"separate lines", {{0, 0, 10, 0}, {0, 5, 10, 5}, {0, 9, 10, 9}}, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAD_FileData& f = Current();
    f.SetCurLayerIdx(CurWindow->FindDrawLayer());
    f.SetCurObject(0);
    LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    for (const auto& l : c.lines) f.DrawLine(l[0], l[1], l[2], l[3]);
    short kind = -1;
    EXPECT_EQ(DLG_ClassifyPrim(p, &kind), 1);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST_F(ShellDialogs, SelectionByAttributeAllOrAny) {
  Current();
  CLI_SetCurProject(0);
  LONG red = AddLine(0, 0, 10, 0), dashed = AddLine(0, 10, 10, 10), both = AddLine(0, 20, 10, 20);
  auto set = [](LONG p, short colour, short style) {
    CLI_SetCurPrim(p);
    CLI_SetColor(colour);
    CLI_SetLStyle(style);
  };
  CLI_PrimAttrInfoTag base{};
  ASSERT_EQ(CLI_GetPrimAttr(red, &base), 0);
  const short otherColour = short(base.Color + 1), otherStyle = short(base.LStyle + 1);
  set(red, otherColour, base.LStyle);
  set(dashed, base.Color, otherStyle);
  set(both, otherColour, otherStyle);
  const unsigned ids[4] = {unsigned(otherStyle), 0, unsigned(otherColour), 0};
  Current();
  // "all": line style and colour both; "any": either.
  EXPECT_EQ(DLG_SelectPrimByAttr(8 | 2, ids, 0, 1, kSelectNew), 1);
  EXPECT_EQ(Current().CountSelectPrim(), 1);
  EXPECT_EQ(DLG_SelectPrimByAttr(8 | 2, ids, 1, 1, kSelectNew), 1);
  EXPECT_EQ(Current().CountSelectPrim(), 3);
  // Removing the colour matches leaves the dashed one.
  EXPECT_EQ(DLG_SelectPrimByAttr(2, ids, 0, 1, kSelectRemove), 1);
  EXPECT_EQ(Current().CountSelectPrim(), 1);
  // No criterion: the dialog says so and stays.
  script::OnDialog("ﾀｲﾌﾟ別ﾌﾟﾘﾐﾃｨﾌﾞ選択", [](HWND dlg) {
    for (int id = 1721; id <= 1724; ++id) CheckDlgButton(dlg, id, BST_UNCHECKED);
    script::PressButton(dlg, IDOK);
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(772);
  EXPECT_TRUE(WasShown("ﾌﾟﾘﾐﾃｨﾌﾞ選択条件が未設定です。"));
}

// ---- 714, 773 the dialogs on one selected object ----------------------------------------------

// An object of a new type with the given system and user attributes
// ({name, value, not-editable}), selected alone.
struct Attr {
  const char* name;
  const char* value;
  int mask;
};
class ObjectDialogs : public ShellDialogs {
 protected:
  LONG Object(const char* type, std::initializer_list<Attr> system, std::initializer_list<Attr> user) {
    short t = CLI_SetObjectType(const_cast<char*>(type), const_cast<char*>(""));
    for (const Attr& a : system) CLI_SetSystemAttType(t, const_cast<char*>(a.name));
    for (const Attr& a : user) CLI_SetUserAttType(t, const_cast<char*>(a.name));
    LONG o = AddObjectLine(t, 0);
    CLI_SetCurObject(o);
    short n = 1;
    for (const Attr& a : system) CLI_SetSystemAttribute(n++, const_cast<char*>(a.value), 1, a.mask, 0);
    n = 1;
    for (const Attr& a : user) CLI_SetUserAttribute(n++, const_cast<char*>(a.value), 0, a.mask, 0);
    CLI_ResetSelect();
    CLI_SelectObject(o);
    return o;
  }
  // The value (and copy flag) of attribute n of the selected object.
  std::string Value(int kind, short n, int* copy = nullptr) {
    Current();
    CLI_StartSelectObject();
    CLI_SetCurObject(CLI_GetSelectObject());
    char out[256] = {};
    int c = 0, m = 0, q = 0;
    if (kind == 1)
      CLI_GetSystemAttribute(n, out, &c, &m, &q);
    else
      CLI_GetUserAttribute(n, out, &c, &m, &q);
    if (copy) *copy = c;
    return out;
  }
  static void Pick(HWND dlg, int row) {
    SendDlgItemMessageA(dlg, 102, LB_SETCURSEL, WPARAM(row), 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(102, LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, 102)));
  }
  static void Type(HWND dlg, const char* value) {
    SetDlgItemTextA(dlg, 104, value);
    script::PressButton(dlg, 105);
  }
};

TEST_F(ObjectDialogs, PrefixLength) {
  EXPECT_EQ(DLG_PrefixLength("TKMD:壁厚"), 5);
  EXPECT_EQ(DLG_PrefixLength("abc"), 3);
  EXPECT_EQ(DLG_PrefixLength(":x"), 1);
}

TEST_F(ObjectDialogs, ShapeDialogChecksSizesAndStoresThemOnOk) {
  Object("TKMD:片側開き（平面）", {{"TKMD:開口巾", "800", 0}, {"TKMD:繰り返し", "1", 0}, {"TKMD:オブジェクト名", "ドア", 0}},
         {});
  struct Case {
    int row;
    const char* typed;
    const char* stored;  // nullptr: refused
  };
  const Case cases[] = {
      {0, "900.50", "900.5"}, {0, "0.0005", nullptr}, {0, "0", "0"},        {0, "9999999", "9999999"},
      {0, "10000000", nullptr}, {1, "3.7", "3"},      {1, "16961", nullptr}, {1, "16960", "16960"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    script::Reset();
    script::OnDialog("MODIFY_OBJ", [&](HWND dlg) {
      Pick(dlg, c.row);
      Type(dlg, c.typed);
      script::PressButton(dlg, 11);
    });
    std::string before = Value(1, short(c.row + 1));
    Menu(773);
    EXPECT_EQ(WasShown("範囲外の値です。"), c.stored == nullptr);
    EXPECT_EQ(Value(1, short(c.row + 1)), c.stored ? c.stored : before);
  }
  // The object's name is not typed here.
  bool nameOpen = true;
  script::OnDialog("MODIFY_OBJ", [&](HWND dlg) {
    Pick(dlg, 2);
    nameOpen = IsWindowEnabled(GetDlgItem(dlg, 104));
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(773);
  EXPECT_FALSE(nameOpen);
  // Cancel (answered yes) leaves the value.
  script::OnMessageBox("編集データを破棄して終了しますか。", IDYES);
  script::OnDialog("MODIFY_OBJ", [&](HWND dlg) {
    Pick(dlg, 0);
    Type(dlg, "1200");
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(773);
  EXPECT_EQ(Value(1, 1), "9999999");
}

// ---- 1003 about ---------------------------------------------------------------------------------

TEST_F(ShellDialogs, AboutShowsReleaseAndUser) {
  CustmData.SetUserName("山田");
  std::string release, user;
  script::OnDialog("Tekumaについて", [&](HWND dlg) {
    release = Item(dlg, 1023);
    user = Item(dlg, 1024);
    script::PressButton(dlg, IDOK);
  });
  EXPECT_EQ(APP_ExecBuiltinCommand(1003), 1);
  EXPECT_EQ(release, "Rel. 5.0");
  EXPECT_EQ(user, "山田");
}

}  // namespace
