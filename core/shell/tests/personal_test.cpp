// The personal box as the started application builds it from the settings
// file's section "Personal": the slots and the commands they register, the
// buttons' commands, the pages of a docked box that has no room for all of
// them, and the section reader under fuzzing.
#include <cstring>
#include <string>

#include "core/dialogs/commandtext.h"
#include "core/shell/menus.h"
#include "core/shell/menumask.h"
#include "core/shell/personal.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/base/sjis.h"
#include "tools/fuzz/fuzz.h"

namespace {

using shelltest::ShellTest;

class PersonalTest : public ShellTest {
 protected:
  CMainFrame* Started(const std::string& section) {
    Settings("[Personal]\r\n" + section);
    EXPECT_NE(Start(), nullptr);
    return Frame();
  }
  static int ButtonCommand(CToolBar& bar, int i) {
    TBBUTTON b{};
    bar.Ctl(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
    return b.idCommand;
  }
  static int ButtonState(CToolBar& bar, int i) {
    TBBUTTON b{};
    bar.Ctl(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
    return b.fsState;
  }
  // An active project window squeezes the frame to its bars; the wrapping
  // is measured on a frame whose height the test sets, so the first
  // document's window goes.
  static void WithoutProjectWindow() { theApp.CloseAllDocuments(FALSE); }
  // Slots 1 to 12 with built-in commands that have pictures.
  static std::string TwelveSlots() {
    static const int kIds[12] = {103, 131, 713, 210, 219, 300, 330, 340, 370, 381, 500, 520};
    std::string s;
    for (int n = 1; n <= 12; ++n) s += "user" + std::to_string(n) + "_no=" + std::to_string(kIds[n - 1]) + "\r\n";
    return s;
  }
  // Sizes the frame so that the MDI client's bottom edge lies between the
  // middles of the box's rows `fit` - 1 and `fit` (the box stays where it is
  // docked).
  static void FitRows(CMainFrame* f, int fit, int perRow) {
    HWND area = f->m_hWndMDIClient;
    ASSERT_NE(area, nullptr);
    for (int round = 0; round < 3; ++round) {
      RECT a, r1, r2, w;
      GetWindowRect(area, &a);
      f->m_personalBox.GetItemRect((fit - 1) * perRow, &r1);
      f->m_personalBox.GetItemRect(fit * perRow, &r2);
      MapWindowPoints(f->m_personalBox.m_hWnd, nullptr, reinterpret_cast<POINT*>(&r1), 2);
      MapWindowPoints(f->m_personalBox.m_hWnd, nullptr, reinterpret_cast<POINT*>(&r2), 2);
      int want = ((r1.top + r1.bottom) / 2 + (r2.top + r2.bottom) / 2) / 2;
      if (a.bottom == want) return;
      GetWindowRect(f->m_hWnd, &w);
      MoveWindow(f->m_hWnd, w.left, w.top, w.right - w.left, w.bottom - w.top + (want - a.bottom), TRUE);
    }
  }
};

TEST_F(PersonalTest, TheSectionBuildsFortySlotsAndRegistersTheCommandsTheyNeed) {
  std::string longPrompt(100, 'p');
  CMainFrame* f = Started(
      "user1_name=部品\r\n"
      "user2_no=1404\r\nuser2_params=PNagashi.kmp\r\nuser2_baloon=流し\r\n"
      "user3_no=801\r\nuser3_name=ほか\r\n"
      "user4_name=NoSuch/Item\r\n"
      "user5_no=801\r\nuser5_type=1\r\nuser5_prompt=" +
      longPrompt +
      "\r\n"
      "user6_no=66337\r\n");
  ASSERT_NE(f, nullptr);
  const CAD_UserCommandStruct* s = APP_GetUserCommands();
  // "部品": a copy of the parts placement under a new id, showing 391's icon.
  EXPECT_GE(s[0].CommandId, 6000);
  EXPECT_EQ(s[0].IconId, 391);
  EXPECT_STREQ(s[0].Name, "部品");
  CAD_PluginCommandStruct* copy = API_FindPluginCommand(static_cast<unsigned>(s[0].CommandId));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<void*>(copy->Object), APP_PartsPlaceCommand);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(1), s[0].CommandId);
  // A parts button registers itself with its parameter text.
  EXPECT_EQ(CLI_GetPersonalBoxIcon(2), 1404);
  CAD_PluginCommandStruct* parts = API_FindPluginCommand(1404);
  ASSERT_NE(parts, nullptr);
  EXPECT_STREQ(parts->Param, "PNagashi.kmp");
  char prompt[81], tip[31], params[81];
  ASSERT_EQ(APP_FindUserCommand(1404, prompt, tip, params), 1);
  EXPECT_STREQ(tip, "流し");
  EXPECT_STREQ(params, "PNagashi.kmp");
  // A built-in command is sent as it is, with no record of its own.
  EXPECT_EQ(CLI_GetPersonalBoxIcon(3), 801);
  EXPECT_EQ(API_FindPluginCommand(801), nullptr);
  // A menu path no plug-in offers leaves the slot empty.
  EXPECT_EQ(s[3].CommandId, 0);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(4), 0);
  // Texts are cut to their fields.
  EXPECT_EQ(std::strlen(s[4].Prompt), 80u);
  // An id the 16-bit button table cannot hold names no command (it would
  // have become 801).
  EXPECT_EQ(s[5].CommandId, 0);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(6), 0);
  // Forty buttons; nothing outside them.
  EXPECT_EQ(f->m_personalBox.GetCount(), 40);
  for (int n = 7; n <= 40; ++n) {
    EXPECT_EQ(CLI_GetPersonalBoxIcon(n), 0) << n;
    EXPECT_EQ(ButtonCommand(f->m_personalBox, n - 1), 99) << n;
    EXPECT_TRUE(ButtonState(f->m_personalBox, n - 1) & TBSTATE_INDETERMINATE) << n;  // every empty slot greyed
  }
  EXPECT_FALSE(ButtonState(f->m_personalBox, 2) & TBSTATE_INDETERMINATE);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(0), -1);
  EXPECT_EQ(CLI_GetPersonalBoxIcon(41), -1);
  EXPECT_EQ(CLI_SetPersonalBoxIcon(41, 801, 801), -1);
  EXPECT_EQ(f->m_personalBox.GetRowCount(), 8);
}

TEST_F(PersonalTest, TheSlotsTipAndPromptFollowTheBuiltInTexts) {
  CMainFrame* f = Started("user1_no=1410\r\nuser1_type=1\r\nuser1_prompt=部品を置きます\r\nuser1_baloon=置く\r\n");
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(APP_GetCommandTip(1410), "置く");
  EXPECT_STREQ(APP_GetCommandHelp(1410), "部品を置きます");
  char prompt[81], tip[31], params[81];
  EXPECT_EQ(CLI_GetCommandMessage(1410, prompt, tip, params), 0);
  EXPECT_STREQ(tip, "置く");
  EXPECT_STREQ(prompt, "部品を置きます");
  // No source knows the id: -1, and the buffers are emptied.
  EXPECT_EQ(CLI_GetCommandMessage(5999, prompt, tip, params), -1);
  EXPECT_STREQ(prompt, "");
  EXPECT_STREQ(tip, "");
  EXPECT_STREQ(params, "");
}

TEST_F(PersonalTest, ARightDockedBoxWithTwelveFittingRowsPagesThroughTheSlots) {
  CMainFrame* f = Started(TwelveSlots());
  ASSERT_NE(f, nullptr);
  WithoutProjectWindow();
  CPersonalBox& box = f->m_personalBox;
  MoveWindow(f->m_hWnd, 0, 0, 800, 600, TRUE);
  f->ShowControlBar(&box, TRUE, FALSE);
  f->DockControlBar(&box, AFX_IDW_DOCKBAR_RIGHT);
  ASSERT_EQ(box.GetRowCount(), 40);  // alone on the right: one column
  FitRows(f, 12, 1);
  f->RecalcLayout(TRUE);
  const APP_PersonalPaging& p = APP_PersonalPages();
  ASSERT_EQ(p.Fit, 12);
  EXPECT_EQ(p.Visible, 10);
  EXPECT_EQ(APP_PersonalSingleLine, 1);
  EXPECT_EQ(ButtonCommand(box, 0), 1501);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(ButtonCommand(box, n), CLI_GetPersonalBoxIcon(n)) << n;
  EXPECT_EQ(ButtonCommand(box, 11), 1502);
  EXPECT_EQ(ButtonCommand(box, 12), 99);  // the empty button
  // The arrows live on the buttons only.
  EXPECT_EQ(CLI_GetPersonalBoxIcon(1), 103);
  EXPECT_EQ(APP_PersonalArrowState(1501), 0);
  EXPECT_EQ(APP_PersonalArrowState(1502), 1);
  // One page on moves every slot one button on.
  APP_PagePersonalBox(1502);
  EXPECT_EQ(p.Page, 1);
  EXPECT_EQ(ButtonCommand(box, 1), CLI_GetPersonalBoxIcon(2));
  EXPECT_EQ(ButtonCommand(box, 0), 1501);
  EXPECT_EQ(ButtonCommand(box, 11), 1502);
  EXPECT_EQ(APP_PersonalArrowState(1501), 1);
  // Forward stops at 40 - 10.
  for (int i = 0; i < 40; ++i) ShellControl.ExecCommand(1502);
  EXPECT_EQ(p.Page, 30);
  EXPECT_EQ(APP_PersonalArrowState(1502), 0);
  EXPECT_EQ(APP_PersonalArrowState(1506), 0);
  ShellControl.ExecCommand(1501);
  EXPECT_EQ(p.Page, 29);
  // A resize starts again at the first page.
  RECT w;
  GetWindowRect(f->m_hWnd, &w);
  MoveWindow(f->m_hWnd, w.left, w.top, w.right - w.left + 10, w.bottom - w.top, TRUE);
  EXPECT_EQ(p.Page, 0);
  EXPECT_EQ(p.Fit, 12);
  EXPECT_EQ(ButtonCommand(box, 1), 103);
}

TEST_F(PersonalTest, BesideADockedPositioningBoxTheArrowsTakeARow) {
  CMainFrame* f = Started(TwelveSlots());
  ASSERT_NE(f, nullptr);
  WithoutProjectWindow();
  CPersonalBox& box = f->m_personalBox;
  MoveWindow(f->m_hWnd, 0, 0, 800, 700, TRUE);
  f->ShowControlBar(&f->m_positionBox, TRUE, FALSE);
  f->DockControlBar(&f->m_positionBox, AFX_IDW_DOCKBAR_RIGHT);
  f->ShowControlBar(&box, TRUE, FALSE);
  f->DockControlBar(&box, AFX_IDW_DOCKBAR_RIGHT);
  ASSERT_EQ(box.GetRowCount(), 8);
  FitRows(f, 6, 5);
  f->RecalcLayout(TRUE);
  const APP_PersonalPaging& p = APP_PersonalPages();
  ASSERT_EQ(p.Fit, 6);
  EXPECT_EQ(p.Visible, 5);
  EXPECT_EQ(APP_PersonalSingleLine, 0);
  const int arrows[5] = {1503, 1501, 99, 1502, 1504};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(ButtonCommand(box, 25 + k), arrows[k]) << k;
    EXPECT_EQ(ButtonCommand(box, 30 + k), 99) << k;
  }
  EXPECT_EQ(ButtonCommand(box, 0), 103);
  // Each page moves the slots by five; forward stops at 8 - 5.
  ShellControl.ExecCommand(1502);
  EXPECT_EQ(ButtonCommand(box, 0), CLI_GetPersonalBoxIcon(6));
  ShellControl.ExecCommand(1504);
  EXPECT_EQ(p.Page, 3);
  ShellControl.ExecCommand(1502);
  EXPECT_EQ(p.Page, 3);
  ShellControl.ExecCommand(1503);
  EXPECT_EQ(p.Page, 0);
}

TEST_F(PersonalTest, WhenEveryButtonFitsNoArrowsAppear) {
  CMainFrame* f = Started(TwelveSlots());
  ASSERT_NE(f, nullptr);
  CPersonalBox& box = f->m_personalBox;
  MoveWindow(f->m_hWnd, 0, 0, 1400, 400, TRUE);
  f->ShowControlBar(&box, TRUE, FALSE);
  f->DockControlBar(&box, AFX_IDW_DOCKBAR_TOP);
  ASSERT_EQ(box.GetRowCount(), 1);
  f->RecalcLayout(TRUE);
  EXPECT_EQ(APP_PersonalSingleLine, 0);
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(APP_IsArrowCommand(ButtonCommand(box, i))) << i;
  EXPECT_EQ(ButtonCommand(box, 0), 103);
}

TEST_F(PersonalTest, BitmapTextsGiveTheButtonsTheirPicturesOnceEach) {
  std::string ico = Win(std::string(TEKUMA_SOURCE_DIR) + "/platform/user/tests/corpus/icons/red32-24bit.ico");
  std::string bmp = Win(std::string(TEKUMA_SOURCE_DIR) + "/core/resources/buttons/103.bmp");
  std::string text = Win(std::string(TEKUMA_SOURCE_DIR) + "/core/shell/personal.h");
  CMainFrame* f = Started("user1_no=103\r\nuser1_bmp=" + ico + "\r\nuser2_no=131\r\nuser2_bmp=" + ico +
                          "\r\nuser3_no=713\r\nuser3_bmp=" + bmp + "\r\nuser4_no=210\r\nuser4_bmp=" + ico +
                          ",3\r\n");
  ASSERT_NE(f, nullptr);
  auto handleOf = [f](UINT cmd) -> HBITMAP {
    for (const CCommandToolBar::ButtonRecord& r : f->m_personalBox.Records())
      if (r.Command == cmd) return r.Handle;
    return nullptr;
  };
  // The icon file's icon, drawn on the face and shrunk: red in the middle.
  HBITMAP red = handleOf(103);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(handleOf(131), red);  // the same text: one picture
  BITMAP info{};
  ASSERT_TRUE(GetObjectA(red, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 15);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, red);
  EXPECT_EQ(GetPixel(dc, 8, 7), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
  SelectObject(dc, old);
  DeleteDC(dc);
  // A bitmap file is read as a bitmap of 16 by 16.
  HBITMAP fromBmp = handleOf(713);
  ASSERT_NE(fromBmp, nullptr);
  ASSERT_TRUE(GetObjectA(fromBmp, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 16);
  // The fourth icon of a file with one falls back to the command's picture.
  HBITMAP fourth = handleOf(210);
  EXPECT_NE(fourth, red);
  // A refresh finds the pictures in the cache and makes none anew.
  LONG cached = ShellControl.m_boxImages.Count();
  ShellControl.RefreshPersonalBoxIcons(0, 0);
  EXPECT_EQ(ShellControl.m_boxImages.Count(), cached);
  EXPECT_EQ(handleOf(103), red);
  // A button that leaves a cached picture lets the picture live on in the
  // cache (the bar does not delete a handle it was given).
  CAD_UserCommandStruct* slots = APP_GetUserCommands();
  slots[0].Bitmap[0] = slots[1].Bitmap[0] = '\0';
  ShellControl.RefreshPersonalBoxIcons(0, 0);
  EXPECT_NE(handleOf(103), red);
  EXPECT_TRUE(GetObjectA(red, sizeof info, &info));
  sjis::CopyBounded(slots[0].Bitmap, sizeof slots[0].Bitmap, ico.c_str());
  ShellControl.RefreshPersonalBoxIcons(1, 0);
  EXPECT_EQ(handleOf(103), red);
  // The file-icon calls.
  EXPECT_EQ(APP_CountFileIcons(&ico[0]), 1);
  EXPECT_EQ(APP_CountFileIcons(&text[0]), 0);
  EXPECT_EQ(APP_ExtractFileIcon(&text[0], 0), nullptr);
  HICON icon = APP_ExtractFileIcon(&ico[0], 0);
  EXPECT_NE(icon, nullptr);
  DestroyIcon(icon);
}

TEST(PersonalSectionReader, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/corpus/personal";
  EXPECT_EQ(fuzz::CheckCorpus(dir, personal_fuzz::FuzzOne, 3000, 3), "");
}

}  // namespace
