// The customisation sheet on a started shell, worked through its pages'
// controls: what OK stores and writes, what each page refuses and its
// defaults, the per-command defaults and shortcut keys, the folder browser
// of the first page, a settings file that cannot be written, and the
// picture of the grid-axis page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/styles.h"
#include "core/database/custmdata.h"
#include "core/database/records.h"
#include "core/dialogs/personalpage.h"
#include "core/shell/custsheet.h"
#include "core/shell/menumask.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/base/encoding.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/gdi/tests/pngread.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/folderdlg.h"
#include "platform/user/propsheet.h"

namespace {

using shelltest::ShellTest;

// The buffer starts empty, so a call that reads nothing gives "". Text longer than 299 bytes is
// cut there, as GetDlgItemTextA keeps room for the terminator.
std::string Text(HWND page, int id) {
  char t[300] = "";
  GetDlgItemTextA(page, id, t, sizeof t);
  return t;
}

// A part of the text or of the caption is enough, and it may stand in any entry of the script
// history. Order and number are not looked at, so a test that needs a count goes through the
// history itself.
bool Shown(const char* text) {
  for (const script::Shown& s : script::History())
    if (s.text.find(text) != std::string::npos || s.caption.find(text) != std::string::npos) return true;
  return false;
}

// Fixture for working the sheet from inside its own modal call. A test hands Run a function, which
// is called with the sheet open; it works controls through Page and the senders below and copies
// what it reads into locals, which are compared once the sheet has closed.
class CustomSheet : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Set before Start, so that the shell comes up with the switch already on.
    APP_SetDesktopApplication(1);  // the whole menu, as the program has it
    // A fatal failure here ends SetUp, and gtest then leaves out the test body, so no test works a
    // sheet without a shell.
    ASSERT_NE(Start(), nullptr);
    // Folders that pass the first page's check.
    CustmData.SetProjectDir("");
    CustmData.SetPartsDir("");
    CustmData.SetAutoSaveDir(Win(dir_).c_str());
  }
  void TearDown() override {
    ShellTest::TearDown();
    // Put back to 0 after the shell is down, so the switch does not carry over to the next test in
    // the same process.
    APP_SetDesktopApplication(0);
  }
  // The sheet opened at a page; `act` works it and may press a button,
  // else OK is pressed. The sheet's result.
  int Run(int page, std::function<void(HWND sheet)> act, int button = IDOK) {
    // The handler has to be registered before DLG_Customize, which comes back only after the sheet
    // has ended. It holds its own copies of `act` and `button`.
    script::OnDialog("カスタマイズ", [act, button](HWND sheet) {
      act(sheet);
      // `act` may have closed the sheet itself, so the button is pressed only if the window still
      // exists.
      if (IsWindow(sheet)) script::PressButton(sheet, button);
      // A refused OK leaves the sheet open: Cancel ends it.
      if (IsWindow(sheet)) script::PressButton(sheet, IDCANCEL);
    });
    // 1 for an accepted OK, 0 for Cancel. A refused OK also ends as 0, because the handler then
    // presses Cancel.
    return DLG_Customize(page);
  }
  // Null for a page that has not been made yet: opening at page 0 makes pages 0 to 2 only. A test
  // that works a later page therefore opens the sheet at that page.
  static HWND Page(int i) { return DLG_CustomizePageWindow(i); }
  // The page gets the notice that a click would send, but the button itself gets no message. For
  // radio buttons the callers therefore set the mark first with CheckRadioButton.
  static void Click(HWND page, int id) {
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(page, id)));
  }
  // Setting a selection by message sends no notice to the parent, so the change notice is sent by
  // hand; without it the page would not react to the new row.
  static void Choose(HWND page, int id, int row, bool combo) {
    SendDlgItemMessageA(page, id, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(row), 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE), LPARAM(GetDlgItem(page, id)));
  }
  // The first row whose item data equals `data`, or -1 if there is none. The data is compared, not
  // the text, so the order of the rows does not matter.
  static int RowOfData(HWND page, int id, LPARAM data, bool combo) {
    const int n = int(SendDlgItemMessageA(page, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendDlgItemMessageA(page, id, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i), 0) == data) return i;
    return -1;
  }
  // For list boxes only. The whole string must match, though case is ignored; -1 as the start
  // searches from the top, and the result is -1 if nothing matches.
  static int RowOfText(HWND page, int id, const char* text) {
    return int(SendDlgItemMessageA(page, id, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text)));
  }
  // -999 stands for "no row selected". It must differ from -1, which is real item data: the row
  // "指定なし" carries it.
  static LPARAM SelectedData(HWND page, int id, bool combo) {
    const LRESULT at = SendDlgItemMessageA(page, id, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return at < 0 ? -999 : SendDlgItemMessageA(page, id, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(at), 0);
  }
  // Reads the file at the moment of the call, so it shows what OK wrote only when called after
  // Run.
  std::string Ini() { return shelltest::ReadText(Config("qzPlugins/Tkmd.ini")); }
};

TEST_F(CustomSheet, OkAtOnceStoresTheFirstThreePagesAndLeavesTheOthersAsTheyWere) {
  // Values unlike the defaults (zoom 40, wheel actions 0, 1, 2, 3), so that a page falling back to
  // its defaults would be noticed.
  CustmData.SetZoomRate(55);
  int32_t wheel[4] = {3, 2, 1, 0};
  CustmData.SetWheelActions(wheel);
  bool made[kCustomizePages] = {};
  std::string paper;
  bool paperEnabled = true;
  ASSERT_EQ(Run(0,
                [&](HWND) {
                  // Asked while the sheet is open, since the page windows belong to it.
                  for (int i = 0; i < kCustomizePages; ++i) made[i] = Page(i) != nullptr;
                  char row[64] = "";
                  SendDlgItemMessageA(Page(0), 1020, CB_GETLBTEXT, 0, LPARAM(row));
                  paper = row;
                  paperEnabled = IsWindowEnabled(GetDlgItem(Page(0), 1020));
                }),
            1);
  // Pages 0, 1 and 2 exist although only page 0 was opened; the later ones do not.
  for (int i = 0; i < kCustomizePages; ++i) EXPECT_EQ(made[i], i < 3) << i;
  EXPECT_EQ(paper, "Ａ０(841×1189)");
  EXPECT_FALSE(paperEnabled);
  const std::string ini = Ini();
  EXPECT_NE(ini.find("ZoomRate=55"), std::string::npos);
  EXPECT_NE(ini.find("ZMAction1=3"), std::string::npos);
  EXPECT_NE(ini.find("[ﾃﾞﾌｫﾙﾄの線種／色／フォント／パターン]"), std::string::npos);
  // The wheel page was never made, so OK must have left its actions alone: the first is still 3.
  int32_t after[4] = {};
  CustmData.GetWheelActions(after);
  EXPECT_EQ(after[0], 3);
}

// What the pages refuse when left (or at OK) while they are shown, and what
// passes: one case per check, with the message said.
TEST_F(CustomSheet, EachPageRefusesItsBadValuesAndKeepsTheSheetOpen) {
  // One row of the table: `set` puts the value into the page's controls, then Run presses OK.
  struct Case {
    const char* name;
    int page;
    std::function<void(HWND)> set;
    const char* message;  // null: passes
  };
  // /proc in Windows form: the folder exists, so it passes the existence check, but no file can be
  // created in it.
  const std::string unwritable = "C:\\proc";
  // Several rows come in pairs around a limit or a switch. An interval of 61 is refused, yet
  // passes with auto-save off; a count of 0 passes when arcs are not split; -0.01 is refused while
  // -0.005 still passes.
  const std::vector<Case> cases = {
      {"interval 0", 0, [](HWND p) { SetDlgItemTextA(p, 1067, "0"); }, "自動保存の間隔が正しい範囲にありません"},
      {"interval 61", 0, [](HWND p) { SetDlgItemTextA(p, 1067, "61"); }, "自動保存の間隔が正しい範囲にありません"},
      {"interval 61, auto-save off", 0,
       [](HWND p) {
         CheckRadioButton(p, 1065, 1066, 1066);
         SetDlgItemTextA(p, 1067, "61");
       },
       nullptr},
      {"missing folder", 0, [](HWND p) { SetDlgItemTextA(p, 1033, "C:\\no\\such\\folder"); },
       "指定された ﾌﾟﾛｼﾞｪｸﾄﾃﾞｨﾚｸﾄﾘ は存在しません"},
      {"unwritable folder", 0, [unwritable](HWND p) { SetDlgItemTextA(p, 1035, unwritable.c_str()); },
       "ﾃﾞｨﾚｸﾄﾘ書き込みｴﾗｰ"},
      {"rounding 11", 0, [](HWND p) { SetDlgItemTextA(p, 1039, "11"); }, "寸法線の丸め込み値が正しい範囲にありません"},
      {"zoom 0", 1, [](HWND p) { SetDlgItemTextA(p, 1024, "0"); }, "拡大縮小率の値が正しくありません"},
      {"scroll 0", 1, [](HWND p) { SetDlgItemTextA(p, 1025, "0"); }, "スクロール率の値が正しくありません"},
      {"zoom no number", 1, [](HWND p) { SetDlgItemTextA(p, 1024, "4x"); }, "数値を入力してください。"},
      {"split into 0", 2,
       [](HWND p) {
         CheckRadioButton(p, 1043, 1044, 1043);
         SetDlgItemTextA(p, 1045, "0");
       },
       "円弧の分割数が正しくありません"},
      {"unsplit, 0", 2,
       [](HWND p) {
         CheckRadioButton(p, 1043, 1044, 1044);
         SetDlgItemTextA(p, 1045, "0");
       },
       nullptr},
      {"points of size 0", 2,
       [](HWND p) {
         CheckRadioButton(p, 1052, 1053, 1052);
         SetDlgItemTextA(p, 1058, "0");
       },
       "点の大きさが正しくありません"},
      {"distance -0.01", 5, [](HWND p) { SetDlgItemTextA(p, 1154, "-0.01"); }, "０以上の実数値を入力して下さい"},
      {"distance -0.005", 5, [](HWND p) { SetDlgItemTextA(p, 1154, "-0.005"); }, nullptr},
      {"wheel zoom 0", 7, [](HWND p) { SetDlgItemTextA(p, 1024, "0"); }, "拡大縮小率の値が正しくありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the messages of the case before. Two cases expect the same zoom message, so an old
    // one could otherwise make a later case pass.
    script::Reset();
    const int result = Run(c.page, [&](HWND) {
      HWND page = Page(c.page);
      // An ASSERT inside the lambda leaves only the lambda; Run still presses the button and
      // closes the sheet.
      ASSERT_NE(page, nullptr);
      c.set(page);
    });
    EXPECT_EQ(result, c.message ? 0 : 1);
    if (c.message) {
      EXPECT_TRUE(Shown(c.message));
    }
  }
}

TEST_F(CustomSheet, OkStoresWhatThePagesShow) {
  const std::string folder = Win(dir_) + "\\";
  // Opened at page 2, so page 0 is hidden while its folder field is set. OK has to store both.
  ASSERT_EQ(Run(2,
                [&](HWND) {
                  SetDlgItemTextA(Page(0), 1033, folder.c_str());
                  CheckRadioButton(Page(2), 1043, 1044, 1043);
                  SetDlgItemTextA(Page(2), 1045, "90");
                }),
            1);
  // The trailing "\" dropped; the arcs written as switch and count.
  EXPECT_EQ(std::string(CustmData.GetProjectDir()), Win(dir_));
  int count = 0;
  // The return value is the switch and `count` the number of parts, the same pair that the profile
  // string holds as "1,90".
  EXPECT_EQ(CustmData.GetArcDivide(&count), 1);
  EXPECT_EQ(count, 90);
  EXPECT_EQ(std::string(CustmData.GetProfileString("その他", "ArcDivide", "")), "1,90");
  // Nothing left behind by the write test.
  EXPECT_EQ(std::system(("ls -A '" + dir_ + "' | grep -q '^~KMD'").c_str()) == 0, false);
}

TEST_F(CustomSheet, DefaultsButtonsAndTheFrameMenuSwitch) {
  // Starts as true, the opposite of what is expected, so the check fails if the lambda never gets
  // that far.
  bool shownPairEnabled = true;
  std::string interval, round1, round2, zoom, scroll, wheelZoom;
  LPARAM paper = -1, scale = -1;
  std::vector<LPARAM> colours;
  std::vector<LRESULT> actions;
  // Opened at page 7 so that this page is made along with the first three. It ends with Cancel
  // because only the contents of the controls matter here.
  Run(
      7,
      [&](HWND) {
        HWND p0 = Page(0), p1 = Page(1), p7 = Page(7);
        CheckRadioButton(p1, 1063, 1064, 1064);
        Click(p1, 1064);
        // The "or" makes this false only when both controls are disabled.
        shownPairEnabled = IsWindowEnabled(GetDlgItem(p1, 1056)) || IsWindowEnabled(GetDlgItem(p1, 1057));
        Click(p0, 1010);
        paper = SendDlgItemMessageA(p0, 1020, CB_GETCURSEL, 0, 0);
        scale = SendDlgItemMessageA(p0, 1202, CB_GETCURSEL, 0, 0);
        interval = Text(p0, 1067), round1 = Text(p0, 1039), round2 = Text(p0, 1040);
        Click(p1, 1010);
        zoom = Text(p1, 1024), scroll = Text(p1, 1025);
        for (int id : {1026, 1027, 1028, 1029, 1030}) colours.push_back(SelectedData(p1, id, true));
        Click(p7, 1010);
        wheelZoom = Text(p7, 1024);
        for (int id : {1047, 1048, 1049, 1050}) actions.push_back(SendDlgItemMessageA(p7, id, CB_GETCURSEL, 0, 0));
      },
      IDCANCEL);
  EXPECT_FALSE(shownPairEnabled);
  EXPECT_EQ(paper, 6);  // Ａ３
  EXPECT_EQ(scale, 4);  // 1/100
  EXPECT_EQ(interval, "10");
  EXPECT_EQ(round1, "0");
  EXPECT_EQ(round2, "2");
  EXPECT_EQ(zoom, "40");
  EXPECT_EQ(scroll, "25");
  // Colour numbers, compared with the item data and not with row positions. Each one must first be
  // found in the system colour table.
  const LPARAM want[5] = {8, 13, 4, 6, 9};
  for (int i = 0; i < 5; ++i) {
    CAD_ColorStruct c{};
    ASSERT_EQ(CLI_GetSystemColor(short(want[i]), &c), 0) << i;
    EXPECT_EQ(colours[size_t(i)], want[i]) << i;
  }
  EXPECT_EQ(wheelZoom, "10");
  EXPECT_EQ(actions, (std::vector<LRESULT>{0, 1, 2, 3}));
}

TEST_F(CustomSheet, PerCommandDefaultsListTheGroupsAndResetADeletedColour) {
  CAD_CustmCommandStruct line{};
  ASSERT_EQ(CustmData.FindCommand(311, &line, 0), 0);
  // Planted before the sheet opens, so the page meets a colour number that the table does not
  // have.
  line.Color = 9999;  // no such colour
  CustmData.ModifyCommand(311, &line);
  int rows3 = 0, rows4 = 0;
  LPARAM colour = 0;
  ASSERT_EQ(Run(3,
                [&](HWND) {
                  HWND p = Page(3);
                  rows3 = int(SendDlgItemMessageA(p, 1001, LB_GETCOUNT, 0, 0));
                  const int at = RowOfText(p, 1001, "線/２点");
                  ASSERT_GE(at, 0);
                  // Choosing the command makes the page show its settings; the unknown colour then
                  // appears as item data -1.
                  Choose(p, 1001, at, false);
                  colour = SelectedData(p, 1007, false);
                  // Another group refills the command list, which goes from 64 rows to 41.
                  Choose(p, 1000, 1, true);
                  rows4 = int(SendDlgItemMessageA(p, 1001, LB_GETCOUNT, 0, 0));
                }),
            1);
  EXPECT_EQ(rows3, 64);
  EXPECT_EQ(rows4, 41);
  EXPECT_EQ(colour, -1);  // "指定なし"
  // rfind from position 0 matches only at the start, so the message must begin with "色" and a line
  // break.
  bool said = false;
  for (const script::Shown& s : script::History())
    if (s.caption == "Tekuma" && s.text.rfind("色\n", 0) == 0) said = true;
  EXPECT_TRUE(said);
  // Read again after OK: the reset reached the stored command and not just the page.
  CustmData.FindCommand(311, &line, 0);
  EXPECT_EQ(line.Color, -1);
}

TEST_F(CustomSheet, ShortcutKeysRefuseATakenCombinationAndOkInstallsTheRest) {
  // The group comes first, because the command list holds the commands of the chosen group only.
  auto pick = [&](HWND p, const char* group, const char* command) {
    Choose(p, 1000, int(SendDlgItemMessageA(p, 1000, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(group))), true);
    const int at = RowOfText(p, 1001, command);
    ASSERT_GE(at, 0) << command;
    Choose(p, 1001, at, false);
  };
  auto key = [&](HWND p, unsigned code, bool ctrl, bool shift) {
    // The boxes are read each time and clicked only if they differ from the wanted state, as they
    // may still be set from the key before.
    if ((IsDlgButtonChecked(p, 1006) == BST_CHECKED) != ctrl) Click(p, 1006);
    if ((IsDlgButtonChecked(p, 1004) == BST_CHECKED) != shift) Click(p, 1004);
    // The key row is chosen last, so both boxes already stand as wanted when the page gets the
    // notice.
    Choose(p, 1003, RowOfData(p, 1003, LPARAM(code), false), false);
  };
  int keyRows = 0;
  ASSERT_EQ(Run(4,
                [&](HWND) {
                  HWND p = Page(4);
                  keyRows = int(SendDlgItemMessageA(p, 1003, LB_GETCOUNT, 0, 0));
                  // Ctrl+N is "新規作成"'s, which the page does not list.
                  pick(p, "汎用作図", "線/２点");
                  key(p, 'N', true, false);
                  // N, Shift+N and Ctrl+F12 are free.
                  key(p, VK_F12, true, false);
                  pick(p, "汎用作図", "線/連続");
                  key(p, 'N', false, false);
                  pick(p, "汎用作図", "円・円弧/円半径");
                  key(p, 'N', false, true);
                  // Page 2 is changed in the same run, so that the settings file read below also
                  // holds "1,90".
                  CheckRadioButton(Page(2), 1043, 1044, 1043);
                  SetDlgItemTextA(Page(2), 1045, "90");
                }),
            1);
  EXPECT_EQ(keyRows, 60);
  int alt = 0, shift = 0, ctrl = 0;
  unsigned code = 0;
  // Only Ctrl+N was refused: N and Shift+N went to two other commands.
  int refusals = 0;
  // Each comparison adds 0 or 1, so the sum is the number of refusals.
  for (const script::Shown& m : script::History()) refusals += m.text.find("キーは既に使われています") != std::string::npos;
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(Shown("\"Ctrl+N\"キーは既に使われています"));
  // 312 is "線/連続" with plain N and 341 is "円・円弧/円半径" with Shift+N. The same key code may serve
  // both because Shift tells them apart.
  for (int id : {312, 341}) {
    ASSERT_EQ(CLI_GetAccelKey(unsigned(id), &alt, &shift, &ctrl, &code), 0) << id;
    EXPECT_EQ(code, unsigned('N')) << id;
    EXPECT_EQ(shift, id == 341 ? 1 : 0) << id;
  }
  ASSERT_EQ(CLI_GetAccelKey(311, &alt, &shift, &ctrl, &code), 0);
  EXPECT_EQ(code, unsigned(VK_F12));
  EXPECT_EQ(ctrl, 1);
  CAD_CustmCommandStruct held{};
  // Command 101 owned Ctrl+N from the start, and the refused attempt must not have taken it away.
  ASSERT_EQ(CustmData.FindCommand(101, &held, 0), 0);
  EXPECT_EQ(held.Key, uint32_t('N'));  // still "新規作成"'s
  EXPECT_EQ(held.Ctrl, 1);
  const std::string value = CustmData.GetProfileString("ﾃﾞﾌｫﾙﾄの線種／色／フォント／パターン", "311", "");
  EXPECT_GE(value.size(), 9u);
  // The shortcut is the last field of the line; ",Ctrl+F12" is 9 bytes long.
  EXPECT_EQ(value.substr(value.size() - 9), ",Ctrl+F12");
  // The file as another program reads it.
  const std::string check =
      "python3 -c \"import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp932')\n"
      "o=c['その他']\n"
      "assert float(c['ウィンドウ']['ZoomRate'])==40\n"
      "assert o['ArcDivide']=='1,90',o['ArcDivide']\n"
      "assert [o['ZMAction%d'%i] for i in (1,2,3,4)]==['0','1','2','3']\n"
      "assert c['ﾃﾞﾌｫﾙﾄの線種／色／フォント／パターン']['311'].endswith(',Ctrl+F12')\n"
      "\" '" +
      Config("qzPlugins/Tkmd.ini") + "'";
  // The command text is in code page 932 and is turned into UTF-8 for the shell, while Python
  // decodes the file as cp932, so the Japanese names meet as the same characters. A failed assert
  // gives a non-zero exit code.
  EXPECT_EQ(std::system(enc::Cp932ToUtf8(check).c_str()), 0) << "configparser on the settings file";
  char menu[80] = "";
  // The menu of the running frame is read, so the new key has to show without a restart.
  GetMenuStringA(GetMenu(Frame()->m_hWnd), 311, menu, sizeof menu, MF_BYCOMMAND);
  EXPECT_NE(std::string(menu).find("\tCtrl+F12"), std::string::npos) << menu;
}

TEST_F(CustomSheet, TheFolderButtonTakesThePickedFolderAndADriveRootKeepsItsBackslash) {
  const std::string sub = dir_ + "/picked";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  struct Case {
    std::string typed, stored;
  };
  // The first case loses its trailing backslash. "C:\" keeps it, since "C:" alone means the
  // current folder of the drive and not its root.
  for (const Case& c : {Case{Win(sub) + "\\", Win(sub)}, Case{"C:\\", "C:\\"}}) {
    std::string title, field;
    // Registered ahead of the sheet's own handler; it runs nested inside it, when the click on
    // 1034 opens the folder dialog.
    script::OnDialog(FOLDERDLG_CAPTION, [&](HWND dlg) {
      char t[128] = "";
      GetWindowTextA(GetWindow(dlg, GW_CHILD), t, sizeof t);
      title = t;
      SetDlgItemTextA(dlg, FOLDERDLG_PATH_ID, c.typed.c_str());
      script::PressButton(dlg, IDOK);
    });
    Run(
        0,
        [&](HWND) {
          // The click is sent, not posted, so it returns after the folder dialog has closed and
          // the field can be read at once.
          Click(Page(0), 1034);
          field = Text(Page(0), 1033);
        },
        IDCANCEL);
    EXPECT_EQ(title, "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙの格納パス");
    EXPECT_EQ(field, c.stored);
  }
}

TEST_F(CustomSheet, ASettingsFileThatCannotBeWrittenIsSaidByName) {
  // Moves the settings file to a place where none can be created.
  CustmData.SetIniPath("C:\\proc\\Tkmd.ini");
  // The folders are set again after the change of path, so that the first page's check passes and
  // the write is what fails.
  CustmData.SetPartsDir("");
  CustmData.SetAutoSaveDir(Win(dir_).c_str());
  // Still 1: a failed write is reported, but does not turn OK into a refusal.
  ASSERT_EQ(Run(0, [](HWND) {}), 1);
  bool said = false;
  for (const script::Shown& s : script::History())
    if (s.text.find("C:\\proc\\Tkmd.ini") != std::string::npos) said = true;
  EXPECT_TRUE(said);
}

TEST(SunpoPicture, AxisMarksAndCaptionsStandOnTheGrid) {
  // 194 x 194: two pixels a grid step.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made to match the screen and not `dc`: a new memory DC holds a monochrome bitmap, and a bitmap
  // made to match it would be monochrome too.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 194, 194);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  DLG_DrawSunpoPicture(dc, 194, 194);
  char tmpl[] = "/tmp/tekuma-sunpo-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string png = std::string(tmpl) + "/sunpo.png";
  ASSERT_TRUE(TekumaSavePng(bmp, png.c_str()));
  // The bitmap has to be out of the DC before it can be deleted, so the old one is selected back
  // first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
  // Read back from the PNG.
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(pngtest::ReadPng(png, w, h, rgb));
  ASSERT_EQ(w, 194);
  ASSERT_EQ(h, 194);
  // Three bytes a pixel, row after row without padding: (20, 80) begins at (80 * 194 + 20) * 3 =
  // 46620. All three channels must be below 64, so a strong single colour does not count.
  auto dark = [&](int x, int y) {
    const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return p[0] < 64 && p[1] < 64 && p[2] < 64;
  };
  // The mark circles of radius 10 about (20, 10), (60, 10), (100, 10): their
  // left and right ends, and an empty centre.
  for (int cx : {20, 60, 100}) {
    // Either of two neighbouring pixels will do at each end, which leaves room for rounding: for
    // cx = 20 the left end may be at x = 10 or 11, the right end at 29 or 30.
    EXPECT_TRUE(dark(cx - 10, 10) || dark(cx - 9, 10)) << cx;
    EXPECT_TRUE(dark(cx + 9, 10) || dark(cx + 10, 10)) << cx;
  }
  // An axis line (10,20)-(10,55) is at x = 20 from y = 40 to 110.
  EXPECT_TRUE(dark(20, 80));
  // Captions at the bottom, centred on x = 60 and x = 160: ink just above
  // the bottom near each centre, none far between them.
  auto inkNear = [&](int x0, int x1) {
    // Looks at the bottom 14 rows, from x0 up to but not including x1.
    for (int x = x0; x < x1; ++x)
      for (int y = 180; y < 194; ++y)
        if (dark(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(inkNear(30, 90));
  EXPECT_TRUE(inkNear(130, 190));
  // x = 110 is halfway between the two centres, so ink here would mean that a caption is too wide
  // or out of place.
  EXPECT_FALSE(inkNear(108, 112));
  std::system((std::string("rm -rf ") + tmpl).c_str());
}

}  // namespace
