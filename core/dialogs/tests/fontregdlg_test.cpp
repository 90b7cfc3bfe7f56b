// The font registration dialog answered by scripts on the drawing view's
// project: registering, changing and deleting entries with the checks of
// their fields, the size-type switch, the Windows font chooser, the font
// list line of an update and what closing after a change does.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/api/frame.h"
#include "core/api/styles.h"
#include "core/classlib/dialog.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/dialogs/fontlist.h"
#include "core/dialogs/fontregdlg.h"
#include "core/dialogs/tests/dlgitems.h"
#include "core/shell/dialogbars.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

using dlgtest::Item;

// These ids have to match the controls of the dialog's template. kActual and kPrint are the two
// size types, stored in SizeType as 1 and 2.
enum {
  kName = 101,
  kActual = 106,
  kPrint = 107,
  kFace = 111,
  kSize = 121,
  kBoldOn = 131,
  kFrame = 151,
  kFrameSize = 152,
  kWidth = 180,
  kSpacing = 181,
  kClose = 11,
  kRegister = 12,
  kUpdate = 13,
  kDelete = 14,
  kWindowsFont = 21
};

// Text or a selection set by message does not make a combo box notify its parent as a user's input
// does. The helpers below therefore send the notification themselves; without it the dialog would
// not refresh its buttons and dependent fields.
void Notify(HWND dlg, int id, int code) {
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(GetDlgItem(dlg, id)));
}
void TypeName(HWND dlg, const char* name) {
  SetDlgItemTextA(dlg, kName, name);
  Notify(dlg, kName, CBN_EDITCHANGE);
}
void PickName(HWND dlg, const char* name) {
  // Starting at -1 searches from the first row, and the whole text has to match, so a longer name
  // with the same beginning is not picked.
  LRESULT row = SendDlgItemMessageA(dlg, kName, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name));
  // A failed assertion leaves just this helper; the calling steps go on with the earlier
  // selection.
  ASSERT_GE(row, 0) << name;
  SendDlgItemMessageA(dlg, kName, CB_SETCURSEL, WPARAM(row), 0);
  Notify(dlg, kName, CBN_SELCHANGE);
}
void TypeSize(HWND dlg, const char* size) {
  SetDlgItemTextA(dlg, kSize, size);
  Notify(dlg, kSize, CBN_EDITCHANGE);
}
bool On(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
int NameRows(HWND dlg) { return int(SendDlgItemMessageA(dlg, kName, CB_GETCOUNT, 0, 0)); }
std::string NameRow(HWND dlg, int row) {
  char buf[64] = {};
  SendDlgItemMessageA(dlg, kName, CB_GETLBTEXT, WPARAM(row), LPARAM(buf));
  return buf;
}

// Each test drives the real font command: Run opens the dialog, a script plays the user's steps
// and then closes it, and the test checks the font table, the font list file and the message boxes
// afterwards. The boxes are answered with OK and their texts pile up in said_ over the runs of a
// test.
class FontRegistration : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the view is relied on.
    if (HasFatalFailure()) return;
    script::OnMessageBox(
        "",
        [this](const std::string& text, const std::string&, UINT) {
          said_.push_back(text);
          return IDOK;
        },
        false);
    // The font list the updates write: the test's own.
    list_ = dir_ + "/dxf.fnt";
    DLG_SetFontListPath(winpath::ToWindows(list_).c_str());
  }
  void TearDown() override {
    // The path is held outside the fixture, so it is reset here or it would carry over into later
    // tests.
    DLG_SetFontListPath(nullptr);
    ViewTest::TearDown();
  }
  // Runs the dialog through the font command with the steps, then closes it.
  void Run(const std::function<void(HWND)>& steps) {
    // The command and the CLI calls work on the current project. It is set again after the
    // command, so that the checks after Run read the table of this view.
    CLI_SetCurProject(view_->m_windowId);
    // Without this flag a command that opened no dialog would skip the steps, and the expectations
    // in them, unnoticed.
    bool ran = false;
    script::OnDialog("REGINIT_FONT", [&](HWND dlg) {
      ran = true;
      steps(dlg);
      // Closing is part of what is tested: the work due after a change, such as choosing another
      // current font, is checked once Run has returned.
      script::PressButton(dlg, kClose);
    });
    ShellControl.ExecCommand(122, 0, 0);
    EXPECT_TRUE(ran);
    CLI_SetCurProject(view_->m_windowId);
  }
  static CAD_FontStruct Font(const char* name) {
    CAD_FontStruct f{};
    LONG n = CLI_CountFont();
    for (LONG i = 0; i < n; ++i)
      if (CLI_GetFont(i, &f) == 0 && std::strcmp(f.Name, name) == 0) return f;
    ADD_FAILURE() << name << " is not in the table";
    // The test goes on with a zeroed font after the recorded failure, so later mismatches such as
    // Id 0 may just follow from the missing name.
    return CAD_FontStruct{};
  }
  static bool Has(const char* name) {
    CAD_FontStruct f{};
    for (LONG i = 0; i < CLI_CountFont(); ++i)
      if (CLI_GetFont(i, &f) == 0 && std::strcmp(f.Name, name) == 0) return true;
    return false;
  }
  // Registers name with the size and width typed (print size unless actual).
  static void RegisterIn(HWND dlg, const char* name, const char* size, const char* width) {
    TypeName(dlg, name);
    TypeSize(dlg, size);
    // The width comes after the size because typing a size fills in a width of its own. A null
    // width keeps that one, while "" empties the field.
    if (width) SetDlgItemTextA(dlg, kWidth, width);
    script::PressButton(dlg, kRegister);
  }
  // Whether the system menu bar's font list holds the name.
  static bool BarLists(const char* name) {
    CSystemMenuBar* bar = APP_GetSystemMenuBar();
    if (!bar || !bar->m_font.m_hWnd) {
      // A missing bar is a failure of its own; a plain false would satisfy the tests that expect a
      // name to be gone.
      ADD_FAILURE() << "no system menu bar";
      return false;
    }
    for (int i = 0; i < bar->m_font.GetCount(); ++i) {
      if (bar->m_font.GetLBText(i) == name) return true;
    }
    return false;
  }
  // Message texts in the order they appeared. A test with several runs either clears this or
  // counts over them together.
  std::vector<std::string> said_;
  std::string list_;
};

TEST_F(FontRegistration, ANewFontGoesToTheFrontWithOneDecimalKept) {
  const short maxId = CLI_GetFontMaxId();
  const LONG before = CLI_CountFont();
  bool onlyRegister = false;
  int rows = 0;
  std::string first;
  Run([&](HWND dlg) {
    EXPECT_EQ(Item(dlg, kFace), "ＭＳ 明朝");
    EXPECT_EQ(IsDlgButtonChecked(dlg, kPrint), UINT(BST_CHECKED));
    TypeName(dlg, "図面文字");
    // A name that is not in the table can be registered or given a Windows font, but there is no
    // entry yet to update or delete.
    onlyRegister = On(dlg, kRegister) && On(dlg, kWindowsFont) && !On(dlg, kUpdate) && !On(dlg, kDelete);
    // Width emptied: refused, nothing stored.
    RegisterIn(dlg, "図面文字", "3.5", "");
    RegisterIn(dlg, "図面文字", "3.5", "1.75");
    rows = NameRows(dlg);
    first = NameRow(dlg, 0);
  });
  EXPECT_TRUE(onlyRegister);
  // Two presses, one message: the empty width was refused and the second registration went through
  // silently.
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_EQ(said_[0], "0.0 より大きい値を入力して下さい。[文字幅]");
  EXPECT_EQ(CLI_CountFont(), before + 1);
  EXPECT_EQ(rows, before + 1);
  EXPECT_EQ(first, "図面文字");
  CAD_FontStruct f{};
  ASSERT_EQ(CLI_GetFont(LONG(0), &f), 0);
  EXPECT_STREQ(f.Name, "図面文字");
  // Place and id are independent: the new font stands in row 0 but gets the highest id so far plus
  // one.
  EXPECT_EQ(f.Id, maxId + 1);
  EXPECT_EQ(f.SizeType, 2);
  EXPECT_STREQ(f.FaceName, "ＭＳ 明朝");
  EXPECT_DOUBLE_EQ(f.Size, 3.5);
  // The typed 1.75 is cut to one decimal, not rounded to 1.8.
  EXPECT_DOUBLE_EQ(f.Width, 1.7);
  EXPECT_DOUBLE_EQ(f.LineSpace, 4.0);
  EXPECT_EQ(f.Frame, 0);
  EXPECT_EQ(f.Weight, 0);
  // A registration writes no font list line.
  EXPECT_TRUE(DLG_ReadFontList(DLG_FontListPath().c_str()).empty());
}

TEST_F(FontRegistration, RefusalsLeaveTheTableAlone) {
  const LONG before = CLI_CountFont();
  struct Case {
    const char* name;
    bool actual;
    const char* size;
    const char* said;
  } const cases[] = {
      {"A=B", false, "3.5", "フォント名称に使用できない文字"},
      {"ゼ[", false, "3.5", "フォント名称に使用できない文字"},
      {"新", false, "", "0.0 より大きい値を入力して下さい。[ﾌｫﾝﾄｻｲｽﾞ]"},
      {"新", false, "abc", "0.0 より大きい値を入力して下さい。[ﾌｫﾝﾄｻｲｽﾞ]"},
      {"新", false, "123456", "桁数制限(整数部 5桁)を越えています。[ﾌｫﾝﾄｻｲｽﾞ]"},
      {"新", true, "12345678", "桁数制限(整数部 7桁)を越えています。[ﾌｫﾝﾄｻｲｽﾞ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.size);
    said_.clear();
    Run([&](HWND dlg) {
      // The size type is switched before the size is typed, because the switch converts the number
      // already in the field.
      if (c.actual) script::PressButton(dlg, kActual);
      TypeName(dlg, c.name);
      TypeSize(dlg, c.size);
      // Width and spacing get good values, so the refusal can come from the name or size of the
      // case alone. They follow the size, which would otherwise overwrite the width.
      SetDlgItemTextA(dlg, kWidth, "1.0");
      SetDlgItemTextA(dlg, kSpacing, "4.0");
      script::PressButton(dlg, kRegister);
    });
    ASSERT_EQ(said_.size(), 1u);
    // Compared as a beginning, since a message may go on after the quoted part.
    EXPECT_EQ(said_[0].rfind(c.said, 0), 0u) << said_[0];
    EXPECT_EQ(CLI_CountFont(), before);
  }
  // The name of an existing entry, leading blanks aside.
  Run([&](HWND dlg) { RegisterIn(dlg, "先客", "3.5", nullptr); });
  // Leading blanks aside, a typed name that is there cannot be registered.
  bool registrable = true;
  Run([&](HWND dlg) {
    // No entry is picked here, so the typed name is neither new nor a chosen entry, and all three
    // buttons stay off.
    TypeName(dlg, "  先客");
    registrable = On(dlg, kRegister) || On(dlg, kUpdate) || On(dlg, kDelete);
  });
  EXPECT_FALSE(registrable);
  // The digit limits pass at their edge.
  Run([&](HWND dlg) { RegisterIn(dlg, "五桁", "12345", "1.0"); });
  Run([&](HWND dlg) {
    // Seven digits pass for an actual size only; as a print size the limit is five.
    script::PressButton(dlg, kActual);
    RegisterIn(dlg, "七桁", "1234567", "1.0");
  });
  EXPECT_TRUE(Has("五桁"));
  EXPECT_TRUE(Has("七桁"));
  EXPECT_EQ(Font("七桁").SizeType, 1);
}

TEST_F(FontRegistration, NoFontGetsAnIdAPrimitiveCannotHold) {
  // A primitive keeps its font id in one byte: with id 255 taken, a new
  // font would be drawn in another's place.
  CAD_FontStruct top{};
  std::strcpy(top.Name, "最後");
  top.Id = 255;
  top.SizeType = 2;
  top.Size = 3.5, top.Width = 1.75, top.LineSpace = 4;
  // The font is put straight into the table, as reaching id 255 through the dialog would take many
  // registrations.
  ASSERT_EQ(CLI_SetFont(&top, LONG(0)), 0);
  const LONG before = CLI_CountFont();
  // The next id would be 255 + 1 = 256, which one byte holds as 0.
  Run([&](HWND dlg) { RegisterIn(dlg, "溢れ", "3.5", nullptr); });
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_EQ(said_[0].rfind("これ以上フォントを登録できません。", 0), 0u) << said_[0];
  EXPECT_EQ(CLI_CountFont(), before);
  EXPECT_FALSE(Has("溢れ"));
}

TEST_F(FontRegistration, TheSizeTypeSwitchConvertsTheSize) {
  std::string actual[3], print[3];
  Run([&](HWND dlg) {
    TypeSize(dlg, "3.5");
    script::PressButton(dlg, kActual);
    // The fields are read between the presses, while the dialog is still open.
    actual[0] = Item(dlg, kSize), actual[1] = Item(dlg, kWidth), actual[2] = Item(dlg, kSpacing);
    script::PressButton(dlg, kPrint);
    print[0] = Item(dlg, kSize), print[1] = Item(dlg, kWidth), print[2] = Item(dlg, kSpacing);
  });
  EXPECT_EQ(actual[0], "350.0");
  EXPECT_EQ(actual[1], "175.0");
  EXPECT_EQ(actual[2], "400.0");
  EXPECT_EQ(print[0], "3.5");
  // 175.0 goes back to 1.75 and is shown with one decimal as 1.8, so switching there and back does
  // not restore the width exactly.
  EXPECT_EQ(print[1], "1.8");
  EXPECT_EQ(print[2], "4.0");
}

TEST_F(FontRegistration, UpdateKeepsTheIdAndWritesTheListLine) {
  Run([&](HWND dlg) {
    RegisterIn(dlg, "甲", "3.5", "1.75");
    RegisterIn(dlg, "乙", "5", nullptr);
  });
  const CAD_FontStruct before = Font("甲");
  bool editable = false;
  Run([&](HWND dlg) {
    PickName(dlg, "甲");
    // Picking an entry turns the buttons round: it can be updated, deleted or given a Windows
    // font, but not registered again.
    editable = On(dlg, kUpdate) && On(dlg, kDelete) && On(dlg, kWindowsFont) && !On(dlg, kRegister);
    // Under the other entry's name: refused.
    TypeName(dlg, "乙");
    SetDlgItemTextA(dlg, kName, "乙");
    EXPECT_FALSE(On(dlg, kUpdate));
    script::PressButton(dlg, kUpdate);  // disabled: nothing happens
    // Under its own name, a bold face of 4.0 mm with a frame.
    PickName(dlg, "甲");
    TypeSize(dlg, "4.0");
    script::PressButton(dlg, kBoldOn);
    SendDlgItemMessageA(dlg, kFrame, CB_SETCURSEL, 1, 0);  // "枠"
    // The frame size field becomes usable through this notification, so it has to come before the
    // size is typed.
    Notify(dlg, kFrame, CBN_SELCHANGE);
    EXPECT_TRUE(On(dlg, kFrameSize));
    SetDlgItemTextA(dlg, kFrameSize, "0.5");
    script::PressButton(dlg, kUpdate);
  });
  EXPECT_TRUE(editable);
  EXPECT_TRUE(said_.empty()) << testing::PrintToString(said_);
  const CAD_FontStruct after = Font("甲");
  EXPECT_EQ(after.Id, before.Id);
  EXPECT_DOUBLE_EQ(after.Size, 4.0);
  // No width was typed. It is half the new size, not the old 1.7 scaled along, which would give
  // about 1.9.
  EXPECT_DOUBLE_EQ(after.Width, 2.0);
  EXPECT_EQ(after.Weight, 700);
  // The list row and the stored value differ: row 1 is kept as frame 2.
  EXPECT_EQ(after.Frame, 2);
  EXPECT_DOUBLE_EQ(after.FrameSize, 0.5);
  auto lines = DLG_ReadFontList(DLG_FontListPath().c_str());
  // The two registrations wrote no lines, so the single line comes from the update.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Name, "甲");
  EXPECT_DOUBLE_EQ(lines[0].Size, 4.0);
  EXPECT_DOUBLE_EQ(lines[0].Height, 4.0);
  // 2.0 / 4.0 = 0.5, the default for a name that had no line before.
  EXPECT_DOUBLE_EQ(lines[0].WidthFactor, 0.5);
  EXPECT_EQ(lines[0].Weight, 700);

  // A new name is an update: the id stays, the old name's line too.
  Run([&](HWND dlg) {
    PickName(dlg, "甲");
    // The dialog still works on the picked entry while another name is typed, which makes this a
    // renaming. Deleting is off because the typed name is no longer the entry's.
    TypeName(dlg, "丙");
    EXPECT_TRUE(On(dlg, kUpdate));
    EXPECT_FALSE(On(dlg, kDelete));
    script::PressButton(dlg, kUpdate);
  });
  EXPECT_FALSE(Has("甲"));
  EXPECT_EQ(Font("丙").Id, before.Id);
  // The lines of both names, 甲 and 丙.
  EXPECT_EQ(DLG_ReadFontList(DLG_FontListPath().c_str()).size(), 2u);
}

// A text drawn with a font the dialog then enlarges is measured again:
// picking, selection by window and the extents take the new frame.
TEST_F(FontRegistration, AnUpdateHasTheFontsTextsMeasuredAgain) {
  Run([&](HWND dlg) { RegisterIn(dlg, "甲", "3.5", "1.75"); });
  const short id = Font("甲").Id;
  CAD_FileData* f = CurFile;
  ASSERT_NE(f, nullptr);
  // Draws the same text in the font's present state. It is called once before the update and once
  // after it, and the second text is the measure for the first.
  auto text = [&] {
    const LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    // The font has to be set before the text is drawn, so that the text is measured with it.
    f->PrimAt(p)->Font = id;
    f->DrawText(0, 0, 0, "abcd", 0x1 | 0x40);
    f->PrimAt(p)->Flags |= PRIM_SET_SIZE;
    f->RefreshPrimExtent(p);
    return p;
  };
  auto width = [&](LONG p) { return f->PrimAt(p)->MaxX - f->PrimAt(p)->MinX; };
  const LONG p = text();
  const LONG before = width(p);
  Run([&](HWND dlg) {
    PickName(dlg, "甲");
    TypeSize(dlg, "7.0");
    SetDlgItemTextA(dlg, kWidth, "3.5");
    script::PressButton(dlg, kUpdate);
  });
  // The lambdas and p refer to this file object, so the rest makes sense only if the dialog left
  // it in place.
  ASSERT_EQ(CurFile, f);
  EXPECT_TRUE(f->PrimAt(p)->Flags & PRIM_SET_SIZE);
  f->RefreshPrimExtent(p);
  // Compared with a freshly drawn text rather than a fixed number, so the test does not depend on
  // the metrics of the installed face.
  EXPECT_EQ(width(p), width(text()));
  // Equality alone would also hold if the update had changed neither text.
  EXPECT_GT(width(p), before);
}

TEST_F(FontRegistration, AFontListThatCannotBeWrittenIsTold) {
  Run([&](HWND dlg) { RegisterIn(dlg, "丁", "3.5", nullptr); });
  // A list whose replacement cannot be written, as on a full disk.
  const std::string old = "[Font-List]\r\n";
  shelltest::WriteText(list_, old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  Run([&](HWND dlg) {
    PickName(dlg, "丁");
    TypeSize(dlg, "4.0");
    // The limit covers the press of the update button alone, so other writes of the dialog or its
    // closing are not hit by it.
    rlimit small = saved;
    small.rlim_cur = old.size();
    setrlimit(RLIMIT_FSIZE, &small);
    script::PressButton(dlg, kUpdate);
    setrlimit(RLIMIT_FSIZE, &saved);
  });
  std::signal(SIGXFSZ, handler);
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_EQ(said_[0].rfind("フォントリストファイルに書き込めませんでした。", 0), 0u) << said_[0];
  EXPECT_NE(said_[0].find("dxf.fnt"), std::string::npos) << "the message names the file";
  EXPECT_EQ(shelltest::ReadText(list_), old);
  EXPECT_DOUBLE_EQ(Font("丁").Size, 4.0) << "the table has the change";
}

TEST_F(FontRegistration, ImportedFramesAndWidthFactorSurviveAnUpdate) {
  // A font as an import makes it: frame 6 (a frame with the width factor
  // in force), a factor and a colour whose id is beyond the colour count.
  CAD_ColorStruct sparse{};
  std::strcpy(sparse.Name, "濃紺");
  // The gap of 40 keeps the id from being mistaken for a row of the colour list.
  sparse.Id = short(CLI_GetColorMaxId() + 40);
  ASSERT_EQ(CLI_SetColor(&sparse, LONG(CLI_CountColor())), 0);
  CAD_FontStruct f{};
  std::strcpy(f.Name, "取込");
  f.Id = short(CLI_GetFontMaxId() + 1);
  f.SizeType = 2;
  std::strcpy(f.FaceName, "ＭＳ ゴシック");
  f.Size = 3.0, f.Width = 1.5, f.LineSpace = 4.0;
  f.Frame = 6, f.FrameSize = 0.8, f.WidthFactor = 0.75;
  f.Color = sparse.Id;
  ASSERT_EQ(CLI_SetFont(&f, 0), 0);
  std::string shownFrame;
  Run([&](HWND dlg) {
    PickName(dlg, "取込");
    char text[32] = {};
    // The inner message gives the selected row, the outer one the text of that row.
    SendDlgItemMessageA(dlg, kFrame, CB_GETLBTEXT, SendDlgItemMessageA(dlg, kFrame, CB_GETCURSEL, 0, 0), LPARAM(text));
    shownFrame = text;
    SetDlgItemTextA(dlg, kWidth, "1.2");
    script::PressButton(dlg, kUpdate);
  });
  EXPECT_EQ(shownFrame, "枠");
  const CAD_FontStruct after = Font("取込");
  // The changed width proves that the update was carried out, so the unchanged fields below were
  // really kept.
  EXPECT_DOUBLE_EQ(after.Width, 1.2);
  // Frame 6 is shown in the same row as frame 2. Storing the value of the shown row would turn 6
  // into 2, so a frame the user did not touch has to keep its stored value.
  EXPECT_EQ(after.Frame, 6);
  EXPECT_DOUBLE_EQ(after.WidthFactor, 0.75);
  EXPECT_DOUBLE_EQ(after.FrameSize, 0.8);
  EXPECT_EQ(after.Color, sparse.Id);
}

TEST_F(FontRegistration, TheDefaultsAtTheTailCannotBeChanged) {
  // The last fifteen rows are the defaults; with fewer rows the index below would be negative.
  ASSERT_GE(CLI_CountFont(), 15);
  CAD_FontStruct last{};
  ASSERT_EQ(CLI_GetFont(LONG(CLI_CountFont() - 1), &last), 0);
  CAD_FontStruct firstDefault{};
  ASSERT_EQ(CLI_GetFont(LONG(CLI_CountFont() - 15), &firstDefault), 0);
  bool anyOn = true;
  Run([&](HWND dlg) {
    PickName(dlg, last.Name);
    anyOn = On(dlg, kUpdate) || On(dlg, kDelete) || On(dlg, kWindowsFont) || On(dlg, kRegister);
    // Both ends of the block are tried, the last row and the first of the fifteen, to catch a
    // bound that is off by one.
    PickName(dlg, firstDefault.Name);
    anyOn = anyOn || On(dlg, kUpdate) || On(dlg, kDelete);
  });
  EXPECT_FALSE(anyOn);
}

TEST_F(FontRegistration, ClosingAfterADeletionMakesFontOneCurrent) {
  Run([&](HWND dlg) { RegisterIn(dlg, "消去", "3.5", nullptr); });
  const short id = Font("消去").Id;
  CLI_SetCurFont(id);
  // Cleared after the registration and the change of font, so that a flag found set later comes
  // from the runs below.
  CLI_SetEditFlag(0);
  // Closing without a change touches nothing.
  Run([&](HWND) {});
  // Starts at -1, so a call that stored nothing is not taken for "not edited".
  int edited = -1;
  CLI_GetEditFlag(&edited);
  EXPECT_EQ(CLI_GetCurFont(), id);
  EXPECT_EQ(edited, 0);
  EXPECT_TRUE(BarLists("消去"));
  int rows = 0, rowsAfter = 0;
  Run([&](HWND dlg) {
    PickName(dlg, "消去");
    rows = NameRows(dlg);
    script::PressButton(dlg, kDelete);
    rowsAfter = NameRows(dlg);
  });
  EXPECT_EQ(rowsAfter, rows - 1);
  EXPECT_FALSE(Has("消去"));
  EXPECT_FALSE(BarLists("消去"));
  CLI_GetEditFlag(&edited);
  // The deleted font was the current one; its id no longer names an entry, so font 1 takes its
  // place.
  EXPECT_EQ(CLI_GetCurFont(), 1);
  EXPECT_EQ(edited, 1);
}

TEST_F(FontRegistration, TheWindowsFontChooserProposesAndConverts) {
  // The shown sizes follow 0.35 mm a point: 10 points give 3.5, 12 give 4.2, 11 give 3.85, shown
  // as 3.9, and 23 give just under 8.05, shown as 8.0.
  struct Case {
    const char* size;
    int chosen;  // tenths of a point
    const char* shown;
  } const cases[] = {{"3.5", 100, "3.5"}, {"3.5", 120, "4.2"}, {"3.5", 110, "3.9"}, {"2.0", 230, "8.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + std::to_string(c.chosen));
    int offeredWeight = -1;
    std::string shown, width, face;
    script::OnChooseFont([&](LOGFONTA& font, INT& points, COLORREF&) {
      // Read before it is overwritten below. It is the weight the dialog offers, 0 for a font that
      // is not bold, and -1 would mean that the chooser did not open.
      offeredWeight = font.lfWeight;
      points = c.chosen;
      std::strcpy(font.lfFaceName, "IPAゴシック");
      font.lfWeight = 700;
      return true;
    });
    Run([&](HWND dlg) {
      TypeName(dlg, "試し");
      // A name not in the table turns the chooser's button on. Nothing is registered, so each case
      // starts from the same table.
      TypeSize(dlg, c.size);
      script::PressButton(dlg, kWindowsFont);
      shown = Item(dlg, kSize), width = Item(dlg, kWidth), face = Item(dlg, kFace);
      EXPECT_EQ(IsDlgButtonChecked(dlg, kBoldOn), UINT(BST_CHECKED));
    });
    EXPECT_EQ(offeredWeight, 0);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(face, "IPAゴシック");
  }
  int h = 0, p = 0;
  DLG_ProposeFontHeight(3.5, &h, &p);
  EXPECT_EQ(h, -99);
  EXPECT_EQ(p, 100);
  DLG_ProposeFontHeight(2.0, &h, &p);  // 6 points: 2.1 mm is the first at or above
  EXPECT_EQ(h, -60);
  EXPECT_EQ(p, 60);
  // 72 points come to 25.2 mm, well below 100 mm, so the proposal stops at the largest size
  // instead of finding one at or above.
  DLG_ProposeFontHeight(100.0, &h, &p);
  EXPECT_EQ(h, -690);
  EXPECT_EQ(p, 720);
}

}  // namespace
