// The File-menu entries: the registrations on the drawing view's project,
// and saved projects printed through records that no window shows and that
// are all gone afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <string>

#include "core/api/planlayer.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/packed.h"
#include "core/database/quietproject.h"
#include "core/io/filedialog.h"
#include "core/shell/filemenu.h"
#include "core/shell/shell.h"
#include "platform/gdi/printer.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"
#include "platform/user/script.h"

namespace {

// The captions compared here are the dialogs' template names, such as "SAVEPRINT_LAYER". The
// history runs from the last script::Reset(), so a case that asks whether its own dialog came up
// has to reset first.
bool WasShown(const std::string& name) {
  for (const script::Shown& s : script::History())
    if (s.caption == name) return true;
  return false;
}

// Fixture with two different drawings: the project open in the view and the one saved as kmd_.
// Printing the saved one must not touch the open one, which the tests check by comparing Now()
// from before and after.
class FileMenu : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    cmdtest::ViewTest::SetUp();
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/tekuma-filemenu-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::system(("mkdir -p '" + dir_ + "/print'").c_str());
    // Sends the PDFs to the folder that Documents() and ClearDocuments() look in.
    TekumaSetPrintFolder((dir_ + "/print").c_str());
    script::Reset();
    // A saved project with one line, beside the open one.
    AddLine(0, 0, 5000, 3000);
    kmd_ = winpath::ToWindows(dir_ + "/saved.kmd");
    ASSERT_EQ(Current().SaveProjectFile(kmd_.c_str()), 0);
    // The saved line is removed only after the save and another is drawn, so the open project no
    // longer equals the file on disk.
    Current().DeletePrim(LivePrims().front());
    AddLine(-100, -100, 100, 100);
    Current();
  }
  void TearDown() override {
    // The shell style and the print folder are global and outlive a test, so both are put back
    // before the base class takes the view down.
    APP_ShellType = 0;
    TekumaSetPrintFolder(nullptr);
    std::system(("rm -rf '" + dir_ + "'").c_str());
    cmdtest::ViewTest::TearDown();
  }
  // A yes or no, not a count: ls succeeds as soon as one PDF matches, so two PDFs also give 1. The
  // wildcard stands outside the quotes so that the shell expands it.
  int Documents() { return std::system(("ls '" + dir_ + "/print'/*.pdf >/dev/null 2>&1").c_str()) == 0 ? 1 : 0; }
  // Needed between cases, because a PDF left from the previous one would make Documents() answer 1
  // again.
  void ClearDocuments() { std::system(("rm -f '" + dir_ + "/print'/*").c_str()); }
  // The dark pixels of a printed page at 30 dpi, left half and right half.
  std::pair<int, int> Dark(const std::string& pdf) {
    // Named without an extension: pdftoppm appends ".png" itself, and the script below adds the
    // same ending.
    const std::string png = dir_ + "/page";
    std::system(("pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + png + "'").c_str());
    std::string seen;
    // A pixel counts as dark when its grey value is below 128. The split is at w // 2, so with an
    // odd width the middle column goes to the right half: at 351 pixels the left half has columns
    // 0 to 174 and the right half 175 to 350.
    const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + png +
                            ".png').convert('L'); w, h = im.size; px = im.load(); "
                            "print(sum(1 for x in range(w // 2) for y in range(h) if px[x, y] < 128), "
                            "sum(1 for x in range(w // 2, w) for y in range(h) if px[x, y] < 128))\"";
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
      char buf[128];
      // A pipe may deliver its output in pieces, so it is read until fread returns 0.
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) seen.append(buf, n);
      pclose(p);
    }
    // If a tool fails, nothing is parsed and both halves stay -1. The callers test for more than
    // 0, so a page that was not rendered counts as having no dark pixels.
    int left = -1, right = -1;
    std::sscanf(seen.c_str(), "%d %d", &left, &right);
    return {left, right};
  }

  // What must be the same before and after a saved project's print.
  struct State {
    LONG files, windows, window, file, prims, temps;
    bool operator==(const State& o) const {
      return files == o.files && windows == o.windows && window == o.window && file == o.file && prims == o.prims &&
             temps == o.temps;
    }
  };
  // The members are evaluated from left to right, so the current window and file are noted before
  // the primitives are counted. An id of 0 stands for nothing current.
  State Now() {
    return State{FileWindowList.CountFile(),
                 FileWindowList.CountWindow(),
                 CurWindow ? CurWindow->GetWindowId() : 0,
                 CurFile ? CurFile->GetFileId() : 0,
                 static_cast<LONG>(LivePrimsOf(view_->m_windowId)),
                 PKD_GetTempKMD2Count()};
  }
  // Notes the current window and file by id, counts, then makes them current again, so that taking
  // a State does not itself alter what the next State compares. An id of 0 means there was nothing
  // to put back.
  size_t LivePrimsOf(LONG windowId) {
    LONG keepW = CurWindow ? CurWindow->GetWindowId() : 0, keepF = CurFile ? CurFile->GetFileId() : 0;
    const size_t n = LivePrims().size();
    if (keepW) FileWindowList.SetCurWindow(keepW);
    if (keepF) FileWindowList.SetCurFile(keepF);
    (void)windowId;
    return n;
  }
  // dir_ is a Linux path for the shell commands, kmd_ a Windows path for the project functions.
  std::string dir_, kmd_;
};

TEST_F(FileMenu, ASavedProjectPrintsAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    bool packed;
  } const cases[] = {{"kmd", false}, {"kmd2", true}, {"kmc", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kmd_;
    if (c.packed) {
      path = winpath::ToWindows(dir_ + "/saved." + c.name);
      ASSERT_EQ(std::string(c.name) == "kmd2" ? PKD_CompressKMD2(kmd_.c_str(), path.c_str())
                                              : PKD_SaveKMC(kmd_.c_str(), path.c_str()),
                0);
    }
    // Taken after the packing, so that only what the print itself leaves behind can make a
    // difference.
    const State before = Now();
    // The answer has to be registered before the print starts, because the dialog opens and closes
    // within that call.
    script::OnDialog("SAVEPRINT_LAYER", [](HWND dlg) {
      CheckDlgButton(dlg, 132, BST_CHECKED);
      script::PressButton(dlg, IDOK);
    });
    // The function takes a writable char pointer, hence a local string and &path[0] instead of
    // c_str().
    EXPECT_EQ(APP_PrintSavedProject(nullptr, &path[0]), 1);
    EXPECT_TRUE(WasShown("SAVEPRINT_LAYER"));
    EXPECT_EQ(Documents(), 1);
    // For the packed cases this also shows that the unpacked copy is gone, since the State holds
    // the number of such copies.
    EXPECT_TRUE(Now() == before);
    ClearDocuments();
    script::Reset();
  }
}

// The packed file already has an unpacked copy in use when it is printed. The clean-up after the
// print must remove only what the print added, never the copy the open project works on.
TEST_F(FileMenu, PrintingAPackedFileThatIsOpenLeavesItsOpenCopyAlone) {
  std::string path = winpath::ToWindows(dir_ + "/open.kmd2");
  ASSERT_EQ(PKD_CompressKMD2(kmd_.c_str(), path.c_str()), 0);
  const int open = QPR_OpenProjectQuiet(path.c_str());
  ASSERT_GT(open, 0);
  char copy[MAX_PATH] = {};
  // A result of 0 means that an unpacked copy is registered for this path; its name is kept to
  // compare after the print.
  ASSERT_EQ(PKD_GetTempKMD(path.c_str(), copy, sizeof copy), 0);
  Current();
  // The quietly opened project and its copy are already counted here, so equality afterwards means
  // that they are still there.
  const State before = Now();
  script::OnDialog("SAVEPRINT_LAYER", IDOK);
  EXPECT_EQ(APP_PrintSavedProject(nullptr, &path[0]), 1);
  EXPECT_EQ(Documents(), 1);
  EXPECT_TRUE(Now() == before);
  char still[MAX_PATH] = {};
  // Three checks, as each could fail alone: the copy is still registered, under the same name, and
  // its file still exists on disk.
  EXPECT_EQ(PKD_GetTempKMD(path.c_str(), still, sizeof still), 0);
  EXPECT_STREQ(still, copy);
  EXPECT_TRUE(std::ifstream(winpath::LinuxOf(copy)).good());
  QPR_CloseProjectQuiet(0, open);
}

TEST_F(FileMenu, ACancelledOrUnreadablePrintLeavesNothingEither) {
  const State before = Now();
  script::OnDialog("SAVEPRINT_LAYER", IDCANCEL);
  // The result is 1 for a cancelled print and for an unreadable file as well, so success is judged
  // by Documents() and the messages instead.
  EXPECT_EQ(APP_PrintSavedProject(nullptr, &kmd_[0]), 1);
  EXPECT_EQ(Documents(), 0);
  EXPECT_TRUE(Now() == before);
  // Bytes that are no project: the message, no dialog, nothing kept.
  std::system(("printf 'not a project' > '" + dir_ + "/bad.kmd'").c_str());
  std::system(("printf 'not packed' > '" + dir_ + "/bad.kmd2'").c_str());
  // The name has a space and Japanese characters, to take such a path through to the message. File
  // names on disk are UTF-8, hence the u8 literal, while the message is in code page 932 and the
  // expected text is converted below.
  std::system(("printf '' > '" + dir_ + u8"/空の 図面.kmc'").c_str());
  // The message names which of the chosen files and why (a list prints several).
  const struct {
    const char *name, *why;
  } cases[] = {
      {"bad.kmd", "プロジェクトファイルではないか、壊れています。"},
      {"bad.kmd2", "プロジェクトファイルではないか、壊れています。"},
      {u8"空の 図面.kmc", "ファイルが空です。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the history, which still holds the layer dialog of the cancelled print; without this
    // the check that no dialog came up would fail.
    script::Reset();
    std::string bad = winpath::ToWindows(dir_ + "/" + c.name);
    EXPECT_EQ(APP_PrintSavedProject(nullptr, &bad[0]), 1);
    EXPECT_FALSE(WasShown("SAVEPRINT_LAYER"));
    ASSERT_FALSE(script::History().empty());
    EXPECT_EQ(script::History().back().text,
              "図面が読み込めないため、印刷できません。\n" + enc::Utf8ToCp932(dir_ + "/" + c.name) + "\n" + c.why);
    EXPECT_TRUE(Now() == before);
  }
}

// The plan chosen in the plan-and-layer dialog is printed with the marks
// made on its own layers; the drawing layer cannot be marked not printed.
TEST_F(FileMenu, TheChosenPlanPrintsWithTheMarksOfItsOwnLayers) {
  // A second plan: a line on its layer "左" in the sheet's left half, one on
  // its layer "右" in the right half; "左" is its drawing layer.
  Current();
  const short first = CLI_GetCurPlan();
  CAD_LayerRec rec{};
  // The new layers take paper, orientation, scale and size from the present drawing layer, so that
  // both lie on the same sheet.
  ASSERT_EQ(CurWindow->GetLayer(&rec, CurWindow->GetDrawLayerIdx()), 0);
  CLI_LayerStruct base{};
  base.PaperNo = static_cast<signed char>(rec.PaperNo), base.Orientation = static_cast<signed char>(rec.Orientation);
  base.Scale = rec.Scale, base.Width = rec.Width, base.Length = rec.Length;
  // Distances on the sheet are multiplied by the scale to get drawing coordinates: at a scale of
  // 100 the two lines stand at x = -5000 and x = 5000 and run from y = -5000 to 5000.
  const double s = base.Scale;
  CLI_PlanStruct plan{};
  std::strcpy(plan.Name, "二階");
  plan.PaperNo = base.PaperNo, plan.Orientation = base.Orientation;
  plan.Width = base.Width, plan.Length = base.Length;
  const short second = CLI_InsertPlan(&plan, -1);
  ASSERT_GT(second, 0);
  // The order of insertion sets the positions used from here on: "左" is 0 and "右" is 1, both in
  // x[] and in the dialog's list.
  for (const char* name : {"左", "右"}) {
    CLI_LayerStruct l = base;
    std::strcpy(l.Name, name);
    l.Mode = CAD_LAYER_EDIT;
    ASSERT_GE(CLI_InsertLayer(second, &l), 0);
  }
  ASSERT_EQ(CLI_SetCurPlan(second), 0);
  const double x[2] = {-50 * s, 50 * s};
  // Position 0 comes last on purpose: the last CLI_SetDrawLayer call leaves "左" as the plan's
  // drawing layer.
  for (LONG pos : {1, 0}) {
    ASSERT_EQ(CLI_SetDrawLayer(second, pos), 0);
    AddLine(x[pos], -50 * s, x[pos], 50 * s);
  }
  // The file is saved with the first plan current, so the second one is printed only if the choice
  // in the dialog takes effect.
  CLI_SetCurPlan(first);
  const std::string path = winpath::ToWindows(dir_ + "/plans.kmd");
  ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);

  struct Case {
    const char* name;
    bool markRight;
    bool left, right;
  } const cases[] = {{"unmarked", false, true, true}, {"right not printed", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script::Reset();
    // The starting values are the opposite of what is expected, so a dialog that never ran its
    // script fails the checks below.
    struct Seen {
      LRESULT lines = -1;
      std::string before0, after0, after1;
      BOOL printedOn = TRUE, notPrintedOn = FALSE;
    } seen;
    const bool mark = c.markRight;
    script::OnDialog("SAVEPRINT_LAYER", [&seen, mark, second](HWND dlg) {
      HWND plans = GetDlgItem(dlg, 102);
      // The plan is found by the number stored with each entry, not by its text or place in the
      // list.
      for (LRESULT i = 0; i < SendMessageA(plans, CB_GETCOUNT, 0, 0); ++i)
        if (SendMessageA(plans, CB_GETITEMDATA, i, 0) == second) SendMessageA(plans, CB_SETCURSEL, i, 0);
      // CB_SETCURSEL sends no notification to the dialog, so the one a user's choice would cause
      // is sent by hand. The layer list is read only after it.
      SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(102, CBN_SELCHANGE), reinterpret_cast<LPARAM>(plans));
      HWND list = GetDlgItem(dlg, 101);
      seen.lines = SendMessageA(list, LB_GETCOUNT, 0, 0);
      char text[160] = {};
      SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
      seen.before0 = text;
      if (mark) {
        // Both lines chosen, the right one last: only it changes.
        SendMessageA(list, LB_SETSEL, TRUE, 0);
        SendMessageA(list, LB_SETSEL, TRUE, 1);
        // With both lines selected, the caret tells which one was chosen last. The selection
        // messages do not notify the dialog either, so LBN_SELCHANGE follows.
        SendMessageA(list, LB_SETCARETINDEX, 1, 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        // The button states are read before button 115 is pressed, because the press changes the
        // line's mark.
        seen.printedOn = IsWindowEnabled(GetDlgItem(dlg, 114));
        seen.notPrintedOn = IsWindowEnabled(GetDlgItem(dlg, 115));
        script::PressButton(dlg, 115);
      }
      // The mark is part of the line's text, so both lines are fetched again after the change.
      SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
      seen.after0 = text;
      SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
      seen.after1 = text;
      script::PressButton(dlg, IDOK);
    });
    std::string p = path;
    EXPECT_EQ(APP_PrintSavedProject(nullptr, &p[0]), 1);
    EXPECT_EQ(seen.lines, 2);
    EXPECT_EQ(seen.before0, "＊印刷　 [1] 左");
    EXPECT_EQ(seen.after0, "＊印刷　 [1] 左");
    EXPECT_EQ(seen.after1, c.markRight ? "非印刷　 [1] 右" : "　印刷　 [1] 右");
    if (c.markRight) {
      EXPECT_FALSE(seen.printedOn);
      EXPECT_TRUE(seen.notPrintedOn);
    }
    ASSERT_EQ(Documents(), 1);
    const std::pair<int, int> dark = Dark(TekumaLastPrintedFile());
    // One dark pixel is enough: apart from the two lines the sheet has to be blank, or the half
    // without a printed line would not come out as 0.
    EXPECT_EQ(dark.first > 0, c.left);
    EXPECT_EQ(dark.second > 0, c.right);
    ClearDocuments();
  }
}

TEST_F(FileMenu, TheSavedProjectCommandPrintsTheChosenFiles) {
  // The Explorer style: the chosen file is printed.
  APP_ShellType = 1;
  script::OnFileDialog("保存図面印刷", [&](script::FileRequest& r) {
    EXPECT_EQ(r.filters.size(), 2u);
    // EXPECT_EQ does not stop the callback, so the element is read only when there is one.
    if (!r.filters.empty()) {
      EXPECT_EQ(r.filters[0].second, "*.kmc;*.kmd;*.kmd2");
    }
    r.path = kmd_;
    return true;
  });
  script::OnDialog("SAVEPRINT_LAYER", IDOK);
  Menu(135);
  EXPECT_EQ(Documents(), 1);
  ClearDocuments();
  // The older style lists the folder's projects, packed ones too: the
  // ".kmd2" line prints, twice (the list stays), the second cancelled; its
  // unpacked copy is gone after each.
  APP_ShellType = 0;
  // The folder now holds saved.kmd and saved.kmd2, the two lines expected in the list.
  std::string packed = winpath::ToWindows(dir_ + "/saved.kmd2");
  ASSERT_EQ(PKD_CompressKMD2(kmd_.c_str(), packed.c_str()), 0);
  script::Reset();
  FileDialogs.SetInitialFolder(winpath::ToWindows(dir_).c_str());
  LRESULT listed = -1;
  // Starts as true so that the check at the end fails if the callback never gets as far as setting
  // it.
  bool copyAfterFirst = true;
  script::OnDialog("SAVEPRINT_LIST", [&](HWND dlg) {
    listed = SendDlgItemMessageA(dlg, 101, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < listed; ++i)
      if (SendDlgItemMessageA(dlg, 101, LB_GETITEMDATA, i, 0) == 1) SendDlgItemMessageA(dlg, 101, LB_SETCURSEL, i, 0);
    // LB_SETCURSEL does not notify the dialog, so the file name field is filled only after this
    // message. The name read from it confirms that the packed file was picked.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, 101)));
    char file[64] = {};
    GetDlgItemTextA(dlg, 114, file, sizeof file);
    EXPECT_STREQ(file, "saved.KMD2");
    // The first press prints with the IDOK answer registered just before the menu command; the
    // answer is then changed to IDCANCEL for the second press.
    script::PressButton(dlg, 11);
    char copy[MAX_PATH] = {};
    copyAfterFirst = PKD_GetTempKMD(packed.c_str(), copy, sizeof copy) == 0;
    script::OnDialog("SAVEPRINT_LAYER", IDCANCEL);
    script::PressButton(dlg, 11);
    script::PressButton(dlg, 21);
  });
  script::OnDialog("SAVEPRINT_LAYER", IDOK);
  Menu(135);
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(Documents(), 1);
  EXPECT_FALSE(copyAfterFirst);
  char copy[MAX_PATH] = {};
  EXPECT_NE(PKD_GetTempKMD(packed.c_str(), copy, sizeof copy), 0);
}

TEST_F(FileMenu, TheRegistrationsRunOnTheDrawingViewsProject) {
  struct Case {
    int id;
    const char* dialog;
  } const cases[] = {{121, "REGISTER_LINE"}, {122, "REGINIT_FONT"}, {124, "REGISTER_PATTERN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    script::Reset();
    // No window has this id. The command has to make the view's project current by itself, which
    // is read while its dialog is open.
    FileWindowList.SetCurWindow(999999);  // nothing current
    LONG current = 0, entries = -1;
    script::OnDialog(c.dialog, [&](HWND dlg) {
      current = CurWindow ? CurWindow->GetWindowId() : 0;
      // The names sit in a list box or in the name field's list; the
      // line-style and pattern dialogs close with their button 11.
      HWND names = GetDlgItem(dlg, 101);
      char kind[32] = {};
      GetClassNameA(names, kind, sizeof kind);
      // List boxes and combo boxes use different messages for the number of entries, so the class
      // decides which is sent. Window class names do not depend on case.
      const bool combo = strcasecmp(kind, "combobox") == 0;
      entries = static_cast<LONG>(SendMessageA(names, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
      script::PressButton(dlg, GetDlgItem(dlg, 11) ? 11 : IDCANCEL);
    });
    EXPECT_EQ(ShellControl.ExecCommand(c.id, 0, 0), 1);
    EXPECT_TRUE(WasShown(c.dialog));
    EXPECT_EQ(current, view_->m_windowId);
    EXPECT_GT(entries, 0);
  }
}

TEST_F(FileMenu, FileInputAndOutputListsTheFolder) {
  APP_ShellType = 0;
  LRESULT listed = -1;
  FileDialogs.SetInitialFolder(winpath::ToWindows(dir_).c_str());
  script::OnDialog("FILEMOVE_LIST", [&](HWND dlg) {
    listed = SendDlgItemMessageA(dlg, 101, LB_GETCOUNT, 0, 0);
    script::PressButton(dlg, IDCANCEL);
  });
  EXPECT_EQ(APP_MoveProjectFiles(), 1);
  // Only saved.kmd counts; the print folder beside it is not listed as a project.
  EXPECT_EQ(listed, 1);
}

}  // namespace
