// The plan, layer, sharing and copy dialogs reached from the plan and layer
// editing dialog (713), answered by scripts as a person fills them, the
// paper table, and the layer box's layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/classlib/window.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/dialogs/layerdlgs.h"
#include "core/dialogs/planlayerdlgs.h"
#include "core/shell/inputbox.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "core/dialogs/tests/dlgitems.h"
#include "platform/user/script.h"

namespace {

using dlgtest::Item;
using dlgtest::ListLine;
using dlgtest::Rows;

// Selects the rows of a multiple-selection list as a person's clicks do,
// with the list's notice.
void SelectRows(HWND dlg, int id, std::vector<int> rows) {
  SendDlgItemMessageA(dlg, id, LB_SETSEL, FALSE, LPARAM(-1));
  for (int r : rows) SendDlgItemMessageA(dlg, id, LB_SETSEL, TRUE, LPARAM(r));
  if (!rows.empty()) SendDlgItemMessageA(dlg, id, LB_SETCARETINDEX, WPARAM(rows.back()), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, id)));
}
void SelectRow(HWND dlg, int id, int row) { SelectRows(dlg, id, {row}); }

// Chooses a combo row as a person does: the selection and its notice.
void Choose(HWND dlg, int id, int row) {
  SendDlgItemMessageA(dlg, id, CB_SETCURSEL, WPARAM(row), 0);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, id)));
}
// The row whose item data is the value.
void ChooseData(HWND dlg, int id, LONG value) {
  const int n = int(SendDlgItemMessageA(dlg, id, CB_GETCOUNT, 0, 0));
  for (int r = 0; r < n; ++r)
    if (LONG(SendDlgItemMessageA(dlg, id, CB_GETITEMDATA, WPARAM(r), 0)) == value) return Choose(dlg, id, r);
  ADD_FAILURE() << "no row with " << value;
}

std::string LastBox() {
  for (auto it = script::History().rbegin(); it != script::History().rend(); ++it)
    if (it->kind == "messagebox") return it->text;
  return "";
}

class PlanLayerDialogs : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    elementTypes_ = CAD_Hooks().registerElementTypes;
    CAD_Hooks().registerElementTypes = nullptr;
    cmdtest::ViewTest::SetUp();
    plan_ = CLI_GetCurPlan();
    CLI_CopyPLayer(1);
    CLI_SetCurPlan(plan_);
    Current();
    // The project's basic paper and scale: Ａ３ landscape at 1/100.
    CLI_SetDrawing(6, 420, 297, 2, 100);
    script::Reset();
  }
  void TearDown() override {
    if (LayerBoxDialog().Hwnd()) LayerBoxDialog().Close();
    cmdtest::ViewTest::TearDown();
    CAD_Hooks().registerElementTypes = elementTypes_;
  }
  CLI_LayerStruct Layer(short plan, LONG pos) {
    Current();
    CLI_LayerStruct l{};
    EXPECT_EQ(CLI_GetLayer(plan, &l, pos), 0);
    return l;
  }
  CLI_PlanStruct PlanById(short id) {
    Current();
    CLI_PlanStruct p{};
    for (LONG i = 0; i < CLI_CountPlan(); ++i)
      if (CLI_GetPlanId(i) == id) CLI_GetPlan(&p, i);
    return p;
  }
  short AddPlan(const char* name) {
    CLI_PlanStruct p{};
    std::strcpy(p.Name, name);
    return CLI_InsertPlan(&p, -1);
  }
  LONG AddLayer(short plan, const char* name) {
    CLI_LayerStruct l{};
    std::strcpy(l.Name, name);
    l.Mode = CLI_CountLayer(plan) == 0 ? 1 : 2;
    l.Scale = 100;
    if (CLI_InsertLayer(plan, &l) < 0) return -1;
    return CLI_CountLayer(plan) - 1;
  }
  void (*elementTypes_)() = nullptr;
  short plan_ = 0;
};

TEST(PaperSize, TheTableByNumberAndOrientation) {
  struct Case {
    int paper, orient;
    double w, l;
  } cases[] = {{1, 1, 841, 1189}, {1, 2, 1189, 841}, {12, 0, 257, 182}, {7, 2, 420, 297}, {0, 1, 0, 0}, {0, 2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper * 10 + c.orient);
    double w = -1, l = -1;
    EXPECT_EQ(DLG_GetPaperSize(c.paper, c.orient, &w, &l), 1);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(l, c.l);
  }
  double w = -1, l = -1;
  EXPECT_EQ(DLG_GetPaperSize(13, 1, &w, &l), 0);
  EXPECT_EQ(w, 0);
}

// A plan made on Ａ３ landscape, then two layers in it through the layer
// dialog: the first the drawing layer, origins a quarter of the paper.
TEST_F(PlanLayerDialogs, APlanOnA3AndItsTwoLayers) {
  CLI_PlanStruct own = PlanById(plan_);
  std::string taken, range, orientAfterPaper, noLayer, rows1, rows2;
  int newPlanEnabledWithout = -1;
  // The plan dialog: first a taken name, then "1F" on Ａ３ (row 7).
  script::OnDialog("CREATE_PLAN2", [&](HWND d) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 201)));  // the basic paper has no orientation
    SetDlgItemTextA(d, 101, own.Name);
    Choose(d, 104, 7);
    orientAfterPaper = IsDlgButtonChecked(d, 202) == BST_CHECKED ? "横" : "?";
    range = Item(d, 105);
    script::PressButton(d, 1);
    taken = LastBox();
    SetDlgItemTextA(d, 101, "1F");
    script::PressButton(d, 1);
  });
  auto layer = [](const char* name, const char* x, const char* y) {
    std::string n = name, a = x, b = y;
    script::OnDialog("CREATE_LAYER2", [=](HWND d) {
      SetDlgItemTextA(d, 101, n.c_str());
      SetDlgItemTextA(d, 104, a.c_str());
      SetDlgItemTextA(d, 105, b.c_str());
      script::PressButton(d, 1);
    });
  };
  layer("L1", "左側", "上部");
  layer("L2", "右側", "下部");
  script::OnDialog("SET_LAYER", [&](HWND d) {
    script::PressButton(d, 121);
    // The new plan is chosen, without layers: OK refuses to leave it so.
    newPlanEnabledWithout = IsWindowEnabled(GetDlgItem(d, 121));
    script::PressButton(d, IDOK);
    noLayer = LastBox();
    script::PressButton(d, 131);
    rows1 = std::to_string(Rows(d, 101));
    script::PressButton(d, 131);
    rows2 = ListLine(d, 101, 0) + "|" + ListLine(d, 101, 1);
    script::PressButton(d, IDOK);
  });
  Menu(713);
  EXPECT_EQ(taken, "すでに登録されています。");
  EXPECT_EQ(orientAfterPaper, "横");
  EXPECT_EQ(range, "42000mm×29700mm  (1/100)");
  EXPECT_EQ(newPlanEnabledWithout, 0);
  EXPECT_EQ(noLayer, "レイヤが設定されていません。");
  EXPECT_EQ(rows1, "1");
  EXPECT_EQ(rows2, "作　図　 [1] L1|編　集　 [1] L2");
  Current();
  const short made = CLI_GetCurPlan();
  CLI_PlanStruct p = PlanById(made);
  EXPECT_STREQ(p.Name, "1F");
  EXPECT_EQ(int(p.PaperNo), 7);
  EXPECT_EQ(int(p.Orientation), 2);
  EXPECT_EQ(double(p.Width), 420);
  EXPECT_EQ(double(p.Length), 297);
  ASSERT_EQ(CLI_CountLayer(made), 2);
  CLI_LayerStruct l1 = Layer(made, 0), l2 = Layer(made, 1);
  EXPECT_EQ(int(l1.Mode), 1);
  EXPECT_EQ(int(l2.Mode), 2);
  EXPECT_DOUBLE_EQ(double(l1.OriginX), -105);
  EXPECT_DOUBLE_EQ(double(l1.OriginY), 74.25);
  EXPECT_DOUBLE_EQ(double(l2.OriginX), 105);
  EXPECT_DOUBLE_EQ(double(l2.OriginY), -74.25);
  EXPECT_EQ(int(l1.PaperNo), 7);
  EXPECT_EQ(double(l1.Scale), 0);  // the basic scale
}

TEST_F(PlanLayerDialogs, APaperChangeRewritesAllLayersAndAFrameCloseIsCancel) {
  AddLayer(plan_, "A");
  AddLayer(plan_, "B");
  const int layers = int(CLI_CountLayer(plan_));
  script::OnDialog("CREATE_PLAN2", [](HWND d) {
    Choose(d, 104, 9);  // Ａ４
    CheckDlgButton(d, 202, BST_UNCHECKED);
    script::PressButton(d, 201);
    script::PressButton(d, 1);
  });
  script::OnDialog("SET_LAYER", [](HWND d) {
    script::PressButton(d, 122);
    script::PressButton(d, IDOK);
  });
  Menu(713);
  for (int pos = 0; pos < layers; ++pos) {
    SCOPED_TRACE(pos);
    CLI_LayerStruct l = Layer(plan_, pos);
    EXPECT_EQ(int(l.PaperNo), 9);
    EXPECT_EQ(int(l.Orientation), 1);
    EXPECT_EQ(double(l.Width), 210);
    EXPECT_EQ(double(l.Length), 297);
  }
  // The dialog's close box after an earlier OK: the opener sees a cancel.
  script::OnDialog("CREATE_PLAN2", [](HWND d) {
    SetDlgItemTextA(d, 101, "closed");
    SendMessageA(d, WM_CLOSE, 0, 0);
  });
  PlanRequest.Create = 0;
  PlanRequest.PlanId = plan_;
  EXPECT_EQ(DLG_RunPlanDialog(), 0);
  EXPECT_STRNE(PlanById(plan_).Name, "closed");
}

TEST_F(PlanLayerDialogs, ASharedLayerEntersInEditModeAndCountsItsPlans) {
  const LONG a = AddLayer(plan_, "共有");
  const short second = AddPlan("2F"), third = AddPlan("3F");
  AddLayer(second, "x");
  AddLayer(third, "y");
  Current();
  auto share = [](short to) {
    script::OnDialog("COMMON_LAYER", [=](HWND d) {
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1)));  // nothing chosen yet
      ChooseData(d, 103, to);
      script::PressButton(d, 1);
    });
  };
  share(second);
  share(third);
  std::string line;
  script::OnDialog("SET_LAYER", [&](HWND d) {
    SelectRow(d, 101, int(a));
    script::PressButton(d, 132);
    SelectRow(d, 101, int(a));
    script::PressButton(d, 132);
    line = ListLine(d, 101, int(a));
    script::PressButton(d, IDOK);
  });
  Menu(713);
  EXPECT_EQ(line.substr(line.find('[')), "[3] 共有");
  Current();
  ASSERT_EQ(CLI_CountLayer(second), 2);
  EXPECT_STREQ(Layer(second, 1).Name, "共有");
  EXPECT_EQ(int(Layer(second, 1).Mode), 2);
}

TEST_F(PlanLayerDialogs, TheCopyBetweenLayersReportsItsEnd) {
  const LONG b = AddLayer(plan_, "B");
  CAD_FileData& f = Current();
  f.SetCurLayerIdx(CurWindow->FindDrawLayer());
  AddLine(0, 0, 100, 0);
  const LONG source = CLI_GetLayerIdx(plan_, LONG(0)), destination = CLI_GetLayerIdx(plan_, b);
  auto onLayer = [&](LONG layer) {
    int n = 0;
    for (LONG i = 0; i < Current().CountPrim(); ++i) {
      CAD_PrimRec p;
      if (Current().GetPrim(i, &p) >= 0 && !(p.Flags & PRIM_DELETE) && p.Layer == layer) ++n;
    }
    return n;
  };
  const int before = onLayer(source);
  ASSERT_GE(before, 1);
  std::string done;
  bool sameRefused = false, disabledAfter = false;
  script::OnDialog("COPY_LAYER", [&](HWND d) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 100)));
    ChooseData(d, 201, plan_);  // the destination plan: its first layer is the source
    sameRefused = !IsWindowEnabled(GetDlgItem(d, 100));
    ChooseData(d, 202, destination);
    script::PressButton(d, 100);
    done = LastBox();
    disabledAfter = !IsWindowEnabled(GetDlgItem(d, 100));
    script::PressButton(d, 1);
  });
  script::OnDialog("SET_LAYER", [](HWND d) {
    script::PressButton(d, 135);
    script::PressButton(d, IDOK);
  });
  Menu(713);
  EXPECT_TRUE(sameRefused);
  EXPECT_EQ(done, "コピーが終了しました。");
  EXPECT_TRUE(disabledAfter);
  EXPECT_EQ(onLayer(destination), before);
  EXPECT_EQ(onLayer(source), before);
}

TEST_F(PlanLayerDialogs, TheLayerBoxSplitsItsRightColumnInFive) {
  Menu(903);
  HWND box = LayerBoxDialog().Hwnd();
  ASSERT_NE(box, nullptr);
  RECT plans{}, client{};
  GetWindowRect(GetDlgItem(box, 101), &plans);
  const int ch = plans.bottom - plans.top;
  // A client height 103 pixels below the plan list.
  RECT outer{};
  GetWindowRect(box, &outer);
  GetClientRect(box, &client);
  const int frame = (outer.bottom - outer.top) - (client.bottom - client.top);
  MoveWindow(box, outer.left, outer.top, 200, ch + 103 + frame, TRUE);
  GetClientRect(box, &client);
  ASSERT_EQ(client.bottom - ch, 103);
  std::vector<int> heights;
  for (int id = 201; id <= 205; ++id) {
    RECT r{};
    GetWindowRect(GetDlgItem(box, id), &r);
    heights.push_back(r.bottom - r.top);
    RECT c{};
    GetWindowRect(GetDlgItem(box, IDOK), &c);
    EXPECT_EQ(r.left, c.left);
  }
  EXPECT_EQ(heights, (std::vector<int>{20, 21, 20, 21, 20}));
}

// The box opens where it was closed, with its size, and the mail of the last
// window's closing shuts it like "ｸﾛｰｽﾞ", unchecking 903.
TEST_F(PlanLayerDialogs, TheLayerBoxReopensInItsPlaceAndTheLastWindowsMailClosesIt) {
  Menu(903);
  HWND box = LayerBoxDialog().Hwnd();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(APP_IsButtonChecked(903), 1);
  MoveWindow(box, 37, 41, 251, 333, TRUE);
  script::PressButton(box, IDOK);  // ｸﾛｰｽﾞ
  EXPECT_EQ(LayerBoxDialog().Hwnd(), nullptr);
  EXPECT_EQ(APP_IsButtonChecked(903), 0);
  Menu(903);
  box = LayerBoxDialog().Hwnd();
  ASSERT_NE(box, nullptr);
  RECT r{};
  GetWindowRect(box, &r);
  EXPECT_EQ(r.left, 37);
  EXPECT_EQ(r.top, 41);
  EXPECT_EQ(r.right - r.left, 251);
  EXPECT_EQ(r.bottom - r.top, 333);
  SendMessageA(box, CLIB_WM_MAIL, WPARAM(kLayerBoxLastWindowClosed), 0);
  EXPECT_EQ(LayerBoxDialog().Hwnd(), nullptr);
  EXPECT_EQ(DLG_LayerBoxOpen(), 0);
  EXPECT_EQ(APP_IsButtonChecked(903), 0);
}

// Deleting the drawing layer makes the first remaining layer the drawing
// layer; 作図 with two layers selected asks for one.
TEST_F(PlanLayerDialogs, DeletingTheDrawingLayerHandsItToTheFirstRemaining) {
  Current();
  const short plan = AddPlan("2F");
  ASSERT_GT(plan, 0);
  for (const char* name : {"L1", "L2", "L3"}) ASSERT_GE(AddLayer(plan, name), 0);
  std::string twoSelected, question;
  script::OnMessageBox("を削除してよいですか", IDYES, true);
  script::OnDialog("SET_LAYER", [&](HWND d) {
    ChooseData(d, 102, plan);
    SendDlgItemMessageA(d, 101, LB_SETSEL, TRUE, 0);
    SendDlgItemMessageA(d, 101, LB_SETSEL, TRUE, 1);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), LPARAM(GetDlgItem(d, 101)));
    script::PressButton(d, 111);
    twoSelected = LastBox();
    SelectRow(d, 101, 0);  // L1, the drawing layer
    script::PressButton(d, 134);
    question = LastBox();
    script::PressButton(d, IDOK);
  });
  Menu(713);
  EXPECT_EQ(twoSelected, "レイヤを１つだけ選択してください。");
  EXPECT_EQ(question, "レイヤ:L1\nを削除してよいですか。");
  ASSERT_EQ(CLI_CountLayer(plan), 2);
  const CLI_LayerStruct first = Layer(plan, 0);
  EXPECT_STREQ(first.Name, "L2");
  EXPECT_EQ(int(first.Mode), 1);
  EXPECT_EQ(int(Layer(plan, 1).Mode), 2);
}

void DoubleClickRow(HWND dlg, int id, int row) {
  SelectRows(dlg, id, {row});
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK), LPARAM(GetDlgItem(dlg, id)));
}

// Whether the drawing view has something to repaint after `act`; the
// messages posted meanwhile (the layer box's refresh mail) are handled
// afterwards.
template <class F>
bool Repaints(F act) {
  HWND view = APP_GetView()->GetSafeHwnd();
  ValidateRect(view, nullptr);
  act();
  RECT r{};
  const bool repaint = GetUpdateRect(view, &r, FALSE) != FALSE;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  return repaint;
}

// The plan delete: refused while the list shows one plan, asked by name,
// kept on No; on Yes the first plan takes the choice and shows its layers.
TEST_F(PlanLayerDialogs, DeletingAPlanAsksByNameAndTheFirstPlanTakesItsPlace) {
  AddLayer(plan_, "基準");
  const LONG plans = CLI_CountPlan();
  std::string refused;
  script::OnDialog("SET_LAYER", [&](HWND d) {
    script::PressButton(d, 123);
    refused = LastBox();
    script::PressButton(d, IDOK);
  });
  Menu(713);
  EXPECT_EQ(refused, "削除できません。");
  EXPECT_EQ(CLI_CountPlan(), plans);

  const short second = AddPlan("2F");
  AddLayer(second, "x");
  Current();
  std::string question, chosenAfter, rowAfter;
  script::OnMessageBox("を削除してよいですか", IDNO, true);
  script::OnMessageBox("を削除してよいですか", IDYES, true);
  script::OnDialog("SET_LAYER", [&](HWND d) {
    ChooseData(d, 102, second);
    script::PressButton(d, 123);  // No
    question = LastBox();
    EXPECT_EQ(CLI_CountPlan(), plans + 1);
    script::PressButton(d, 123);  // Yes
    chosenAfter = Item(d, 102);
    rowAfter = ListLine(d, 101, 0);
    script::PressButton(d, IDOK);
  });
  Menu(713);
  EXPECT_EQ(question, "図面:2F\nを削除してよいですか。");
  Current();
  EXPECT_EQ(CLI_CountPlan(), plans);
  EXPECT_EQ(chosenAfter, PlanById(plan_).Name);
  EXPECT_EQ(rowAfter.substr(rowAfter.find('[')), "[1] " + std::string(Layer(plan_, 0).Name));
  EXPECT_EQ(CLI_GetCurPlan(), plan_);
}

// The mode buttons leave the drawing layer in mode 1; an OK after a change
// shows every window of the project again, ending on the last one; an OK
// without a change stays in the view's window.
TEST_F(PlanLayerDialogs, ModeButtonsKeepTheDrawingLayerAndAChangeRedrawsEveryWindow) {
  const LONG a = AddLayer(plan_, "A"), b = AddLayer(plan_, "B");
  const LONG drawing = CLI_CountLayer(plan_) - 3;  // the fixture's own layer
  ASSERT_EQ(int(Layer(plan_, drawing).Mode), 1);
  const LONG secondWindow = FileWindowList.InsertWindow(Current().GetFileId());
  ASSERT_GT(secondWindow, 0);
  const LONG first = FileWindowList.GetCurWindow();
  std::vector<int> after5, after3;
  auto modes = [&] {
    std::vector<int> m;
    for (LONG pos : {drawing, a, b}) m.push_back(int(CLI_GetLayerMode(plan_, pos)));
    return m;
  };
  script::OnDialog("SET_LAYER", [&](HWND d) {
    SelectRows(d, 101, {int(drawing), int(a), int(b)});
    script::PressButton(d, 115);
    after5 = modes();
    SelectRows(d, 101, {int(a)});
    script::PressButton(d, 113);
    after3 = modes();
    script::PressButton(d, IDOK);
  });
  DLG_EditPlanLayer();
  EXPECT_EQ(after5, (std::vector<int>{1, 5, 5}));
  EXPECT_EQ(after3, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(FileWindowList.GetCurWindow(), first);

  script::OnMessageBox("を削除してよいですか", IDYES, true);
  script::OnDialog("SET_LAYER", [&](HWND d) {
    SelectRows(d, 101, {int(b)});
    script::PressButton(d, 134);
    script::PressButton(d, IDOK);
  });
  // The dialog itself (713 makes the view's window current again after it).
  Current();
  DLG_EditPlanLayer();
  EXPECT_EQ(FileWindowList.GetCurWindow(), secondWindow);
  EXPECT_EQ(CLI_CountLayer(plan_), 2);
  FileWindowList.DeleteWindow(secondWindow);
}

// The layer box's buttons and double click: modes 2 to 5 leave the drawing
// layer alone and repaint only when a layer enters or leaves hiding; 作図
// hands the drawing layer over; a double click on a hidden layer makes it
// the drawing layer and repaints, on a shown one it does not repaint.
TEST_F(PlanLayerDialogs, TheLayerBoxModesAndDoubleClickRepaintOnlyAroundHiding) {
  const LONG a = AddLayer(plan_, "A"), b = AddLayer(plan_, "B");
  const LONG drawing = CLI_CountLayer(plan_) - 3;
  Menu(903);
  HWND box = LayerBoxDialog().Hwnd();
  ASSERT_NE(box, nullptr);
  auto modes = [&] {
    Current();
    std::vector<int> m;
    for (LONG pos : {drawing, a, b}) m.push_back(int(CLI_GetLayerMode(plan_, pos)));
    return m;
  };
  struct Step {
    const char* what;
    std::vector<int> rows;
    int button;  // 0: a double click on the one row
    std::vector<int> modes;
    bool repaint;
  } steps[] = {
      {"参照 on a shown layer", {int(a)}, 203, {1, 3, 2}, false},
      {"非表示 with the drawing layer", {int(drawing), int(a), int(b)}, 205, {1, 5, 5}, true},
      {"表示 on a hidden layer", {int(a)}, 204, {1, 4, 5}, true},
      {"double click on a shown layer", {int(a)}, 0, {-1, 1, 5}, false},
      {"double click on a hidden layer", {int(b)}, 0, {-1, -1, 1}, true},
      {"作図", {int(drawing)}, 201, {1, -1, -1}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const bool repainted = Repaints([&] {
      if (s.button)
        SelectRows(box, 102, s.rows), script::PressButton(box, s.button);
      else
        DoubleClickRow(box, 102, s.rows[0]);
    });
    const std::vector<int> got = modes();
    for (size_t i = 0; i < got.size(); ++i)
      if (s.modes[i] >= 0) EXPECT_EQ(got[i], s.modes[i]) << i;
      else EXPECT_NE(got[i], 1) << i;  // the former drawing layer
    EXPECT_EQ(repainted, s.repaint);
  }
  // The list shows the modes by their short names.
  const std::string line = ListLine(box, 102, int(b));
  const char* const shortNames[6] = {"", "作", "編", "参", "表", "非"};
  const int mode = Layer(plan_, b).Mode;
  ASSERT_TRUE(mode >= 1 && mode <= 5);
  EXPECT_EQ(line, std::string(shortNames[mode]) + " [1] B");
}

}  // namespace
