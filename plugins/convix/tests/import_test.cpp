// The import dialog as a script answers it, the runs it starts and the DXF
// import without dialog.
#include <unistd.h>

#include <cmath>
#include <set>
#include <string>

#include "core/api/frame.h"
#include "core/api/windows.h"
#include "platform/base/encoding.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "plugins/convix/importdlg.h"
#include "plugins/convix/tests/dxfbuild.h"

namespace convixtest {
namespace {

std::string ItemText(HWND d, int id, UINT getText, int i) {
  char text[300] = {};
  SendDlgItemMessageA(d, id, getText, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}
std::string Text(HWND d, int id) {
  char text[300] = {};
  GetDlgItemTextA(d, id, text, sizeof text);
  return text;
}
// The answers a person gives: names, scale, paper row and orientation.
void Fill(HWND d, const char* project, const char* drawing, const char* scale, int paper, int orientation) {
  SetDlgItemTextA(d, 1044, project);
  SetDlgItemTextA(d, 1045, drawing);
  SetDlgItemTextA(d, 1043, scale);
  SendDlgItemMessageA(d, 1006, CB_SETCURSEL, static_cast<WPARAM>(paper), 0);
  CheckDlgButton(d, 1004, orientation == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, 1005, orientation == 2 ? BST_CHECKED : BST_UNCHECKED);
}
// The text of the last message box shown.
std::string LastBox() {
  const auto& h = script::History();
  for (auto it = h.rbegin(); it != h.rend(); ++it)
    if (it->kind == "messagebox") return it->text;
  return "";
}

const std::string kTen = "LAYER10BYT";
const std::string kLong = "A_LAYER_NAME_OF_THIRTY_FIVE_BYTES_X";  // 35 bytes

class Import : public ConvixTest {
 protected:
  void SetUp() override {
    ConvixTest::SetUp();
    if (HasFatalFailure()) return;
    project_ = CLI_GetCurFile();
    std::string keep = "Current";
    CLI_SetProjectName(&keep[0]);
  }
  std::string Write(const std::string& name, const std::string& text) {
    shelltest::WriteText(dir_ + "/" + name, text);
    return Win(dir_ + "/" + name);
  }
  int Open(std::string path, int mode = 0) { return DXF_main(&path[0], project_, window_, mode); }
  // The id of the project's plan of that name, 0 when none.
  short PlanNamed(const std::string& name) {
    for (LONG i = 0; i < CLI_CountPlan(); ++i) {
      CLI_PlanStruct p{};
      if (CLI_GetPlan(&p, i) == 0 && name == p.Name) return CLI_GetCurPlan(), PlanId(i);
    }
    return 0;
  }
  short PlanId(LONG index) {
    CLI_PlanStruct p{};
    CLI_GetPlan(&p, index);
    CLI_SetCurPlan(p.Name);
    return CLI_GetCurPlan();
  }
  std::string ProjectName() {
    char name[300] = {};
    CLI_GetProjectName(name);
    return name;
  }
  std::string Drawing() {
    return File({Tables({{kTen, "CONTINUOUS", 1}, {kLong, "CONTINUOUS", 3}}),
                 Section("ENTITIES", Cat({Line(kTen, 0, 0, 1000, 0), Line(kLong, 0, 0, 0, 500)}))});
  }
  LONG project_ = 0;
};

TEST_F(Import, TheDialogShowsTheDrawingAndOkMakesANamedPlanOfItsLayers) {
  const std::string path = Write("plan.dxf", Drawing());
  std::vector<std::string> rows;
  std::string paper8, heading, project, drawing, scale;
  int scales = 0;
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    for (int i = 0; i < 2; ++i) rows.push_back(ItemText(d, 1138, LB_GETTEXT, i));
    paper8 = ItemText(d, 1006, CB_GETLBTEXT, 8);
    scales = static_cast<int>(SendDlgItemMessageA(d, 1043, CB_GETCOUNT, 0, 0));
    heading = Text(d, 1007), project = Text(d, 1044), drawing = Text(d, 1045), scale = Text(d, 1043);
    Fill(d, "House", "1F", "100", 6, 2);
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Open(path), 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], kTen + std::string(20, ' ') + kTen);
  EXPECT_EQ(rows[1], kLong.substr(0, 29) + kLong);
  EXPECT_EQ(paper8, "Ａ４(210×297)");
  EXPECT_EQ(scales, 7);
  EXPECT_EQ(heading, "ＤＸＦレイヤ名");
  EXPECT_EQ(project, "Current");  // the current project's name is proposed
  EXPECT_EQ(drawing, "plan");
  EXPECT_EQ(scale, "100");
  // The caller's project is renamed and holds the plan, on Ａ３ landscape.
  EXPECT_EQ(ProjectName(), "House");
  const short plan = PlanNamed("1F");
  ASSERT_GT(plan, 0);
  EXPECT_EQ(DXF_ConvertState.TargetPlan, plan);
  EXPECT_EQ(CLI_CountLayer(plan), 2);
  EXPECT_DOUBLE_EQ(DXF_ConvertState.PaperWidth, 42000);
  EXPECT_DOUBLE_EQ(DXF_ConvertState.PaperLength, 29700);
  short no = -1, orientation = 0;
  double w = 0, l = 0, s = 0;
  ASSERT_EQ(CLI_GetDrawing(&no, &w, &l, &orientation, &s), 0);
  EXPECT_EQ(no, 6);
  EXPECT_EQ(orientation, 2);
  EXPECT_DOUBLE_EQ(w, 420);
  EXPECT_DOUBLE_EQ(s, 100);
  // The lines lie in the plan where the file has them (half the paper
  // moved them once); no offset is left.
  CLI_SetCurPlan(plan);
  std::multiset<std::string> lines;
  for (LONG p : LivePrims())
    for (const Element& e : Elements(p))
      if (e.kind == PRIMDATA_LINE)
        lines.insert(std::to_string(std::lround(e.v[0])) + " " + std::to_string(std::lround(e.v[1])) + " " +
                     std::to_string(std::lround(e.v[2])) + " " + std::to_string(std::lround(e.v[3])));
  EXPECT_EQ(lines, (std::multiset<std::string>{"0 0 1000 0", "0 0 0 500"}));
  EXPECT_EQ(DXF_ConvertState.DrawingOffsetX, 0);
  EXPECT_EQ(DXF_ConvertState.DrawingOffsetY, 0);
  // The names the import used are kept beside the drawing.
  EXPECT_NE(shelltest::ReadText(dir_ + "/plan.kml").find(kTen), std::string::npos);
}

TEST_F(Import, InputErrorsKeepTheDialogOpenAndCancelKeepsNothing) {
  const std::string path = Write("plan.dxf", Drawing());
  struct Case {
    const char *project, *drawing, *scale, *message;
  } cases[] = {
      {"", "1F", "100", "プロジェクト名が入力されていません。"},
      {"House", "", "100", "図面名が入力されていません。"},
      {"House", "1F", "0", "縮尺の値が不正です。"},
      {"House", "1F", "0.5", "縮尺の値が不正です。"},
      {"House", "1F", "abc", "縮尺の値が不正です。"},
  };
  const LONG plans = CLI_CountPlan();
  std::vector<std::string> said;
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    for (const Case& c : cases) {
      Fill(d, c.project, c.drawing, c.scale, 8, 2);
      script::PressButton(d, 11);
      said.push_back(IsWindow(d) ? LastBox() : "closed");
    }
    script::PressButton(d, 12);
  });
  EXPECT_EQ(Open(path), -1);
  ASSERT_EQ(said.size(), 5u);
  for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i], cases[i].message) << i;
  EXPECT_EQ(CLI_CountPlan(), plans);
  // "1/100" reads as 1; Ａ４ landscape.
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    Fill(d, "Home", "1F", "1/100", 8, 2);
    script::PressButton(d, 1004);  // a click on 縦 checks it
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Open(path), 0);
  EXPECT_DOUBLE_EQ(DXF_ConvertState.Scale, 1);
  EXPECT_DOUBLE_EQ(DXF_ConvertState.PaperWidth, 210);
  EXPECT_DOUBLE_EQ(DXF_ConvertState.PaperLength, 297);
  EXPECT_DOUBLE_EQ(CVX_ScaleOf("  2.5e1x"), 25);
}

// Closed by its close box (or Escape, which asks the same), before OK or
// after OK refused the input, the dialog is cancelled: nothing is imported
// and the caller keeps no project.
TEST_F(Import, TheCloseBoxCancelsTheImport) {
  const std::string path = Write("plan.dxf", Drawing());
  const LONG plans = CLI_CountPlan();
  for (const char* scale : {"100", "0"}) {
    script::OnDialog("DXFEXISTPROJ", [scale](HWND d) {
      Fill(d, "House", "1F", scale, 8, 2);
      if (std::string(scale) == "0") script::PressButton(d, 11);
      SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(Open(path), -1) << scale;
    EXPECT_EQ(CLI_CountPlan(), plans) << scale;
  }
}

TEST_F(Import, APaperOutsideTheTableSelectsTheFirstRow) {
  const std::string path = Write("plan.dxf", Drawing());
  ASSERT_EQ(CLI_SetDrawing(20, 500, 400, 2, 50), 0);
  short paper = 0, orientation = 0;
  double w = 0, l = 0, sc = 0;
  ASSERT_EQ(CLI_GetDrawing(&paper, &w, &l, &orientation, &sc), 0);
  ASSERT_EQ(paper, 20);  // the project keeps a paper the table lacks
  LRESULT selected = -1;
  std::string scale;
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    selected = SendDlgItemMessageA(d, 1006, CB_GETCURSEL, 0, 0);
    scale = Text(d, 1043);
    SetDlgItemTextA(d, 1044, "House");
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Open(path), 0);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(scale, "50");
  EXPECT_DOUBLE_EQ(DXF_ConvertState.PaperWidth, 1189 * 50);
}

TEST_F(Import, KeepingTheCurrentProjectsNameAddsAPlanAndARepeatedNameIsRefused) {
  const std::string path = Write("plan.dxf", Drawing());
  for (int run = 0; run < 2; ++run) {
    std::string said;
    script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
      Fill(d, "Current", "1F", "100", 0, 2);
      const size_t shown = script::History().size();
      script::PressButton(d, 11);
      if (script::History().size() != shown) {
        said = LastBox() + "|" + Text(d, 1045);
        script::PressButton(d, 12);
      }
    });
    EXPECT_EQ(Open(path), -1) << run;
    EXPECT_EQ(said, run == 0 ? "" : "同一図面名が存在します。|") << run;
  }
  EXPECT_EQ(ProjectName(), "Current");
  EXPECT_GT(PlanNamed("1F"), 0);
  EXPECT_STREQ(Current().GetTitle(), "1F/Current");
}

TEST_F(Import, LayerNamesComeFromTheTableFileAndTheChangeButton) {
  const std::string path = Write("plan.dxf", Drawing());
  // Two entries for one name: the later wins.
  shelltest::WriteText(dir_ + "/plan.kml", "#\nFIRST\t" + kTen + "\nWALLS\t" + kTen + "\n");
  const std::string tooLong(50, 'N');
  std::string shownNew, emptySaid, rowAfter;
  BOOL enabledBefore = TRUE;
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    enabledBefore = IsWindowEnabled(GetDlgItem(d, 1000));
    SendDlgItemMessageA(d, 1138, LB_SETCURSEL, 1, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1138, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1138)));
    shownNew = Text(d, 1046);
    SetDlgItemTextA(d, 1046, "");
    script::PressButton(d, 1000);
    emptySaid = LastBox();
    SetDlgItemTextA(d, 1046, tooLong.c_str());
    script::PressButton(d, 1000);
    rowAfter = ItemText(d, 1138, LB_GETTEXT, 1);
    Fill(d, "House", "1F", "100", 0, 2);
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Open(path), 0);
  EXPECT_FALSE(enabledBefore);
  EXPECT_EQ(shownNew, kLong);
  EXPECT_EQ(emptySaid, "レイヤ名が入力されていません");
  EXPECT_EQ(rowAfter, kLong.substr(0, 29) + tooLong.substr(0, 39));
  const short plan = PlanNamed("1F");
  std::vector<std::string> names;
  for (LONG i = 0; i < CLI_CountLayer(plan); ++i) {
    CLI_LayerStruct l{};
    CLI_GetLayer(plan, &l, i);
    names.push_back(l.Name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"WALLS", tooLong.substr(0, 39)}));
}

TEST_F(Import, ADrawingWithoutLayersAsksAndOneThatMakesNoneLeavesNoPlan) {
  const std::string bare = Write("bare.dxf", File({Section("ENTITIES", {})}));
  const LONG plans = CLI_CountPlan();
  script::OnMessageBox("レイヤ名が設定されていません", IDNO);
  EXPECT_EQ(Open(bare), -1);
  EXPECT_EQ(CLI_CountPlan(), plans);
  // Yes goes on with an empty list; the import makes no layer.
  script::OnMessageBox("レイヤ名が設定されていません", IDYES);
  int rows = -1;
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    rows = static_cast<int>(SendDlgItemMessageA(d, 1138, LB_GETCOUNT, 0, 0));
    Fill(d, "House", "1F", "100", 0, 2);
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Open(bare), -1);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(LastBox(), "ＤＸＦファイルのフォーマットが正しくありません\n" + enc::Utf8ToCp932(dir_ + "/bare.dxf") +
                           "\nＤＸＦファイルではないか、壊れています。");
  EXPECT_EQ(CLI_CountPlan(), plans);
  EXPECT_EQ(PlanNamed("1F"), 0);
  EXPECT_NE(access((dir_ + "/bare.kml").c_str(), F_OK), 0);
  // A line on a layer the table lacks makes it, with one warning box of no
  // caption after the repaint.
  const std::string loose = Write("loose.dxf", File({Section("ENTITIES", Line("ODD", 0, 0, 10, 10))}));
  script::OnMessageBox("レイヤ名が設定されていません", IDYES);
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    Fill(d, "Other", "2F", "100", 0, 2);
    script::PressButton(d, 11);
  });
  const size_t before = script::History().size();
  EXPECT_EQ(Open(loose), 0);
  int warnings = 0;
  for (size_t i = before; i < script::History().size(); ++i)
    if (script::History()[i].text.find("レイヤー定義が誤っています") != std::string::npos) {
      ++warnings;
      EXPECT_EQ(script::History()[i].caption, "");
    }
  EXPECT_EQ(warnings, 1);
  EXPECT_GT(PlanNamed("2F"), 0);
}

TEST_F(Import, WithoutDialogTheFileNamesProjectAndPlanAndPlacementMakesOnePart) {
  const std::string site = Write("site.dxf", Drawing());
  EXPECT_EQ(Open(site, 2), 0);
  EXPECT_EQ(ProjectName(), "site");
  const short plan = PlanNamed("site");
  ASSERT_GT(plan, 0);
  EXPECT_DOUBLE_EQ(DXF_ConvertState.PaperWidth, 118900);
  short no = -1, orientation = 0;
  double w = 0, l = 0, s = 0;
  CLI_GetDrawing(&no, &w, &l, &orientation, &s);
  EXPECT_EQ(no, 0);
  EXPECT_EQ(orientation, 2);
  EXPECT_DOUBLE_EQ(s, 100);
  EXPECT_EQ(DXF_ConvertState.DrawingOffsetX, 0);
  // LF only, empty, or without any line feed: refused with no plan.
  const LONG plans = CLI_CountPlan();
  for (const std::string& text :
       {Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}, "\n"), std::string(), std::string("0")}) {
    EXPECT_EQ(Open(Write("lf.dxf", text), 2), -1);
    EXPECT_EQ(CLI_CountPlan(), plans);
  }
  // Placement: no dialog waits, every prim goes into one part, no warning.
  const std::string loose =
      Write("place.dxf", File({Tables({{kTen, "CONTINUOUS", 1}}),
                               Section("ENTITIES", Cat({Line(kTen, 0, 0, 10, 0), Line("ODD", 0, 0, 0, 10)}))}));
  const size_t before = script::History().size();
  std::vector<LONG> old = LivePrims();
  EXPECT_EQ(Open(loose, 3), 0);
  std::vector<LONG> made;
  for (LONG p : LivePrims())
    if (std::find(old.begin(), old.end(), p) == old.end()) made.push_back(p);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_GT(Owner(made[0]), 0);
  EXPECT_EQ(Owner(made[0]), Owner(made[1]));
  for (size_t i = before; i < script::History().size(); ++i)
    EXPECT_EQ(script::History()[i].kind, "dialog") << script::History()[i].text;
}

// A drawing that cannot be read: the format's message names the file (a
// Japanese name as it is spelt) and why, and no plan is left.
TEST_F(Import, ABadDrawingIsNamedWithWhyAndLeavesNoPlan) {
  const std::string binary("AutoCAD Binary DXF\r\n\x1a\0\0\0", 25);
  struct Case {
    int (*entry)(char*, LONG, LONG, int);
    const char *file, *bytes, *message, *why;
    size_t size;
  } cases[] = {
      {DXF_main, u8"古い 図面.dxf", "a note, not a drawing\r\n", "ＤＸＦファイルのフォーマットが正しくありません",
       "ＤＸＦファイルではないか、壊れています。", 0},
      // A binary file is read as its text form: this one holds no drawing.
      {DXF_main, "bin.dxf", binary.data(), "ＤＸＦファイルのフォーマットが正しくありません",
       "ＤＸＦファイルではないか、壊れています。", binary.size()},
      {DXF_main, "empty.dxf", "", "ＤＸＦファイルのフォーマットが正しくありません", "ファイルが空です。", 0},
      {DWG_main, "r2000.dwg", "AC1015 a later release", "ＤＷＧファイルのフォーマットが正しくありません",
       "このＤＷＧファイルの版(R2000, AC1015)は読み込めません。読み込めるのはR11/R12とR13の版です。", 0},
      {DWG_main, "r2004.dwg", "AC1018 a later release", "ＤＷＧファイルのフォーマットが正しくありません",
       "このＤＷＧファイルの版(R2004, AC1018)は読み込めません。読み込めるのはR11/R12とR13の版です。", 0},
      {DWG_main, "r2018.dwg", "AC1032 a later release", "ＤＷＧファイルのフォーマットが正しくありません",
       "このＤＷＧファイルの版(R2018, AC1032)は読み込めません。読み込めるのはR11/R12とR13の版です。", 0},
      {DWG_main, "r26.dwg", "AC1003 an early release", "ＤＷＧファイルのフォーマットが正しくありません",
       "このＤＷＧファイルの版(R2.6, AC1003)は読み込めません。読み込めるのはR11/R12とR13の版です。", 0},
      {DWG_main, "r10.dwg", "AC1006 an early release", "ＤＷＧファイルのフォーマットが正しくありません",
       "このＤＷＧファイルの版(R10, AC1006)は読み込めません。読み込めるのはR11/R12とR13の版です。", 0},
      {DWG_main, u8"壊れた.dwg", "AC1009 cut", "ＤＷＧファイルのフォーマットが正しくありません",
       "ＤＷＧファイルではないか、壊れています。", 0},
      // R13 is read: a damaged one is damage, not a release refused.
      {DWG_main, "r13cut.dwg", "AC1012 cut", "ＤＷＧファイルのフォーマットが正しくありません",
       "ＤＷＧファイルではないか、壊れています。", 0},
      {DWG_main, "gone.dwg", nullptr, "ＤＷＧファイルのフォーマットが正しくありません", "ファイルがありません。", 0},
      {FLX_main, "plan.fxd", "FLX?", "Flexa/Modanoファイルのフォーマットが正しくありません",
       "Flexa/Modanoファイルではないか、壊れています。", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string linux = dir_ + "/" + c.file;
    if (c.bytes) shelltest::WriteText(linux, c.size ? std::string(c.bytes, c.size) : std::string(c.bytes));
    const LONG plans = CLI_CountPlan();
    // A DXF file without layers is asked about and goes on to the run; a
    // DWG one is refused as the dialog opens.
    if (c.entry == DXF_main) {
      script::OnMessageBox("レイヤ名が設定されていません", IDYES);
      script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
        Fill(d, "House", "1F", "100", 0, 2);
        script::PressButton(d, 11);
      });
    }
    std::string path = Win(linux);
    EXPECT_EQ(c.entry(&path[0], project_, window_, 0), -1);
    EXPECT_EQ(LastBox(), std::string(c.message) + "\n" + enc::Utf8ToCp932(linux) + "\n" + c.why)
        << enc::Cp932ToUtf8(LastBox());
    EXPECT_EQ(CLI_CountPlan(), plans);
    EXPECT_EQ(PlanNamed("1F"), 0);
    // The run wrote the layer table before the read: it goes again.
    EXPECT_NE(access((linux.substr(0, linux.size() - 3) + "kml").c_str(), F_OK), 0);
  }
}

// A drawing cut before its EOF keeps what was read and says so in a box
// over it that names the file; a whole one, or one without dialog, gets
// no such box.
TEST_F(Import, ACutDrawingKeepsWhatWasReadAndSaysItEndsEarly) {
  const std::string whole = Drawing();
  const std::string cut = whole.substr(0, whole.rfind("ENDSEC"));
  // The texts of the boxes shown since, that say the file ends early.
  auto cutBoxes = [](size_t from) {
    std::vector<std::string> texts;
    for (size_t i = from; i < script::History().size(); ++i)
      if (script::History()[i].text.find("途中で終わっています") != std::string::npos)
        texts.push_back(script::History()[i].text);
    return texts;
  };
  struct Case {
    const char *file, *plan;
    std::string text;
    int mode;
    size_t boxes;
  } cases[] = {
      {u8"切れた 図面.dxf", "Cut", cut, 0, 1},
      {"whole.dxf", "Whole", whole, 0, 0},
      {"quiet.dxf", "", cut, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, c.text);
    if (c.mode != 2)
      script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
        Fill(d, c.plan, c.plan, "100", 0, 2);  // a project of its own
        script::PressButton(d, 11);
      });
    const size_t before = script::History().size();
    const std::vector<LONG> old = LivePrims();
    EXPECT_EQ(Open(path, c.mode), 0);
    EXPECT_EQ(LivePrims().size(), old.size() + 2);  // both lines were read
    const std::vector<std::string> said = cutBoxes(before);
    ASSERT_EQ(said.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(said[0], "ＤＸＦファイルが途中で終わっています。\n" + enc::Utf8ToCp932(dir_ + "/" + c.file) +
                             "\n読み込めたところまでを取り込みました。")
          << enc::Cp932ToUtf8(said[0]);
    }
    if (c.mode == 0) {
      EXPECT_GT(PlanNamed(c.plan), 0);
    }
  }
}

TEST_F(Import, ADwgRunWhoseDrawingCannotBeReadLeavesNoPlan) {
  // The DWG's table of an earlier import is kept as it was; the FLX file
  // had none, and is left none.
  const std::string mine = "#\n# Tekuma => DWG-File LayerTable\n#\n\nWALL2\t\t\t\tWALL\n";
  Write("bad.dtl", mine);
  for (int flx : {0, 1}) {
    SCOPED_TRACE(flx);
    DXF_ConvertState.SourcePath = Write(flx ? "bad.fxd" : "bad.dwg", "AC1015 not a drawing");
    DXF_ConvertState.FlxFlag = flx;
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, "DWG");
    DXF_ConvertState.TargetPlan = CLI_InsertPlan(&plan, -1);
    ASSERT_GT(DXF_ConvertState.TargetPlan, 0);
    const LONG plans = CLI_CountPlan();
    DXF_ConvertState.Result = 0;
    CVX_RunDwgImport(nullptr);
    EXPECT_EQ(DXF_ConvertState.Result, -1);
    EXPECT_EQ(CLI_CountPlan(), plans - 1);
    EXPECT_EQ(PlanNamed("DWG"), 0);
    EXPECT_FALSE(CVX_Running());
  }
  EXPECT_EQ(shelltest::ReadText(dir_ + "/bad.dtl"), mine);
  EXPECT_NE(access((dir_ + "/bad.fxl").c_str(), F_OK), 0);
}

TEST_F(Import, ALinkFileOpensThroughItsDialogWhereItsClassesLie) {
  const std::string drawing = File({Tables({{"12", "CONTINUOUS", 1}, {"3", "CONTINUOUS", 3}}),
                                    Section("ENTITIES", Cat({Line("12", 0, 0, 1000, 0), Line("3", 0, 0, 0, 500)}))});
  std::string path = Write("link.opd", drawing);
  std::string title, heading, project;
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    char text[64] = {};
    GetWindowTextA(d, text, sizeof text);
    title = text, heading = Text(d, 1007), project = Text(d, 1044);
    Fill(d, "Link", "1F", "100", 6, 2);
    script::PressButton(d, 11);
  });
  EXPECT_EQ(OKMD_main(&path[0], project_, window_, 3), 0);  // placement mode shows the dialog too
  EXPECT_EQ(title, "OmniKMD入力");
  EXPECT_EQ(heading, "OmniKMDｸﾗｽ");
  EXPECT_EQ(project, "Current");
  EXPECT_EQ(ProjectName(), "Link");
  const short plan = PlanNamed("1F");
  ASSERT_GT(plan, 0);
  EXPECT_EQ(CLI_CountLayer(plan), 2);
  // No offset: the line lies where the file has it, in no part.
  CLI_SetCurPlan(plan);
  bool found = false;
  for (LONG p : LivePrims())
    for (const Element& e : Elements(p))
      if (e.kind == PRIMDATA_LINE && e.v[0] == 0 && e.v[1] == 0 && e.v[2] == 1000 && e.v[3] == 0) {
        found = true;
        EXPECT_EQ(Owner(p), 0);
      }
  EXPECT_TRUE(found);
  EXPECT_EQ(DXF_ConvertState.LinkKind, 1);
  // The classes stay the import's for a later export, and beside the file.
  ASSERT_NE(DXF_ConvertState.ImportLayers, nullptr);
  EXPECT_STREQ(DXF_ConvertState.ImportLayers->Name, "12");
  EXPECT_NE(shelltest::ReadText(dir_ + "/link.opl").find("12"), std::string::npos);

  // A link file without layers is refused by the dialog.
  std::string empty = Write("none.opd", File({Section("ENTITIES", Line("0", 0, 0, 1, 1))}));
  EXPECT_EQ(OKMD_main(&empty[0], project_, window_, 0), -1);
  EXPECT_EQ(LastBox(), "ＯＰＤファイルのフォーマットが正しくありません\n" + enc::Utf8ToCp932(dir_ + "/none.opd") +
                           "\nｸﾗｽの定義がありません。");
}

}  // namespace
}  // namespace convixtest

namespace convixtest {
namespace {

// A source of any extension imports (".dxfb" was turned into ".ddxf" by
// the layer-table write) with its table beside it, and an import that
// could not take every record ends with a box naming the kinds and counts.
TEST_F(Import, AnyExtensionImportsAndWhatIsLeftOutIsNamedAtTheEnd) {
  const std::string path =
      Write("plan.dxfb",
            File({Tables({{kTen, "CONTINUOUS", 1}}), Section("ENTITIES", Cat({Line(kTen, 0, 0, 1000, 0),
                                                                              {"0", "3DFACE", "8", kTen},
                                                                              {"0", "3DFACE", "8", kTen},
                                                                              {"0", "MULTILEADER", "8", kTen}}))}));
  script::OnDialog("DXFEXISTPROJ", [&](HWND d) {
    Fill(d, "House", "Faces", "100", 0, 2);
    script::PressButton(d, 11);
  });
  EXPECT_EQ(Open(path), 0);
  EXPECT_EQ(LastBox(), "読み込めなかった図形があります。\n3DFACE: 2\nMULTILEADER: 1");
  const short plan = PlanNamed("Faces");
  ASSERT_GT(plan, 0);
  CLI_SetCurPlan(plan);
  EXPECT_EQ(LivePrims().size(), 1u);
  EXPECT_EQ(access((dir_ + "/plan.kml").c_str(), F_OK), 0);
  EXPECT_EQ(DXF_ConvertState.SourcePath, path);
}

}  // namespace
}  // namespace convixtest
