// The main frame's bars as the started application has them: the tool bars
// with their buttons, pictures and tips, the placement kept in the
// registry, the status bars and the dialog bars.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/shellsvc.h"
#include "core/classlib/app.h"
#include "core/classlib/progbar.h"
#include "core/api/planlayer.h"
#include "core/api/viewcalls.h"
#include "core/database/cmdlog.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/database/styletables.h"
#include "core/dialogs/commandtext.h"
#include "core/shell/menus.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/base/crtfmt.h"
#include "platform/user/clock.h"
#include "platform/user/progress.h"
#include "platform/user/script.h"

namespace {

using shelltest::ShellTest;

class BarsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    APP_ShowAccelInTips = 1;
    APP_ShowToolTips = 1;
  }
  void TearDown() override {
    APP_ShowAccelInTips = 1;
    APP_ShowToolTips = 1;
    ShellTest::TearDown();
  }
  CMainFrame* Started() {
    EXPECT_NE(Start(), nullptr);
    return Frame();
  }
  // What the frame answers a tip request for a command.
  std::string Tip(UINT cmd) {
    NMTTDISPINFOA info{};
    info.hdr = NMHDR{nullptr, cmd, TTN_NEEDTEXTA};
    Frame()->SendMessage(WM_NOTIFY, cmd, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? info.lpszText : "<none>";
  }
  static TBBUTTON Button(CToolBar& bar, int i) {
    TBBUTTON b{};
    bar.Ctl(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
    return b;
  }
  // The frame's client coordinates of a window's top-left corner.
  POINT Corner(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    POINT p{r.left, r.top};
    ScreenToClient(Frame()->m_hWnd, &p);
    return p;
  }
  static bool AnyPixel(HWND h, const RECT& r, COLORREF c) {
    HDC dc = GetDC(h);
    bool found = false;
    for (int y = r.top; y < r.bottom && !found; ++y)
      for (int x = r.left; x < r.right && !found; ++x) found = GetPixel(dc, x, y) == c;
    ReleaseDC(h, dc);
    return found;
  }
};

TEST_F(BarsTest, TheMainBarHas28PositionsAndTheCoordinateBox35ButtonsInSevenRows) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->m_mainBar.GetCount(), 28);
  for (int i = 0; i < 28; ++i) {
    SCOPED_TRACE(i);
    TBBUTTON b = Button(f->m_mainBar, i);
    if (kMainBarCommands[i] == 0) {
      EXPECT_EQ(b.fsStyle, TBSTYLE_SEP);
    } else {
      EXPECT_EQ(b.idCommand, static_cast<int>(kMainBarCommands[i]));
      // Undo and Redo are greyed with their items: a new drawing has no step.
      const bool undoOrRedo = b.idCommand == 211 || b.idCommand == 212;
      EXPECT_EQ((b.fsState & TBSTATE_ENABLED) != 0, !undoOrRedo);
    }
  }
  EXPECT_EQ(Button(f->m_mainBar, 27).idCommand, 1001);
  ASSERT_EQ(f->m_coordinateBox.GetCount(), 35);
  EXPECT_EQ(f->m_coordinateBox.GetRowCount(), 7);
  EXPECT_EQ(Button(f->m_coordinateBox, 0).idCommand, 1301);
  EXPECT_EQ(Button(f->m_coordinateBox, 34).idCommand, 1366);
  EXPECT_TRUE(f->m_coordinateBox.GetBarStyle() & CBRS_SIZE_FIXED);
  // The personal box as made: 40 greyed slots for 721 to 760 with picture
  // 99 (the start-up then puts the user's slots on them).
  CPersonalBox made;
  ASSERT_TRUE(made.Build(f, 0xE8F5));
  ASSERT_EQ(made.GetCount(), 40);
  EXPECT_EQ(made.GetRowCount(), 8);
  EXPECT_EQ(Button(made, 39).idCommand, 760);
  EXPECT_TRUE(Button(made, 0).fsState & TBSTATE_INDETERMINATE);
  EXPECT_EQ(made.Records()[0].Resource, 99u);
  made.DestroyWindow();
  // Without a section "Personal" every slot of the frame's box is empty.
  ASSERT_EQ(f->m_personalBox.GetCount(), 40);
  EXPECT_EQ(f->m_personalBox.GetRowCount(), 8);
  EXPECT_EQ(Button(f->m_personalBox, 39).idCommand, 99);
  EXPECT_TRUE(Button(f->m_personalBox, 39).fsState & TBSTATE_INDETERMINATE);
  // The group bars: their commands, two rows except 0xE810's.
  EXPECT_EQ(f->m_groupBars[5].CountButtons(), 18);
  EXPECT_EQ(f->m_groupBars[5].m_openedBy, 500u);
  EXPECT_EQ(f->m_groupBars[0].Ctl(TB_GETROWS), 2);
  EXPECT_EQ(f->m_groupBars[6].Ctl(TB_GETROWS), 1);
  EXPECT_FALSE(f->m_groupBars[0].IsBarVisible());
  // The accessors hand out the frame's bars.
  EXPECT_EQ(APP_GetMainBar(), &f->m_mainBar);
  EXPECT_EQ(APP_GetCoordinateBox(), &f->m_coordinateBox);
  EXPECT_EQ(APP_GetStatusBar(), &f->m_statusBar);
  EXPECT_EQ(APP_GetPositionBox()->m_fields[3], GetDlgItem(f->m_positionBox.m_hWnd, 1624));
  EXPECT_EQ(APP_GetSystemMenuBar()->m_color.m_hWnd, GetDlgItem(f->m_systemBar.m_hWnd, 1633));
}

TEST_F(BarsTest, TipsNameTheCommandAndItsAcceleratorAndTheStatusBarItsDescription) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Tip(103), "保存 (Ctrl+S)");
  EXPECT_EQ(f->m_tipCommand, 103u);
  EXPECT_EQ(Tip(1322), "端点");  // the coordinate box; no accelerator
  // A group bar's button: its tip, and its description in the first pane;
  // the tip gone, the prompt is back.
  ShellControl.OutputPrompt("始点を指示してください");
  const std::string prompt = ShellControl.GetShownPrompt();
  EXPECT_EQ(Tip(341), "円/半径");
  EXPECT_EQ(f->m_statusBar.GetPaneText(0), "中心と円周上の座標を指定して円を作図します。");
  NMHDR pop{nullptr, 341, TTN_POP};
  f->SendMessage(WM_NOTIFY, 341, reinterpret_cast<LPARAM>(&pop));
  EXPECT_FALSE(prompt.empty());
  EXPECT_EQ(f->m_statusBar.GetPaneText(0), prompt);
  // The view's zones: the drawing area keeps the prompt, a strip shows its hint.
  struct Zone {
    int zone;
    std::string shown;
  } zones[] = {{4, "標準表示をします。(Home)"}, {0, prompt}, {14, "上へスクロールします。(↑)"}, {2, prompt}, {26, ""}};
  for (const Zone& z : zones) {
    ShellControl.ShowZoneTip(z.zone);
    EXPECT_EQ(f->m_statusBar.GetPaneText(0), z.shown) << "zone " << z.zone;
  }
  ShellControl.ShowZoneTip(0);
  EXPECT_EQ(f->m_tipCommand, 0u);
  // No bar has the command: no text.
  EXPECT_EQ(Tip(9999), "<none>");
  // The wide form.
  NMTTDISPINFOW wide{};
  wide.hdr = NMHDR{nullptr, 103, TTN_NEEDTEXTW};
  f->SendMessage(WM_NOTIFY, 103, reinterpret_cast<LPARAM>(&wide));
  ASSERT_NE(wide.lpszText, nullptr);
  EXPECT_EQ(std::wstring(wide.lpszText), L"保存 (Ctrl+S)");
  // Without the accelerators-in-tips flag the short text alone; without
  // tips at all nothing.
  APP_ShowAccelInTips = 0;
  EXPECT_EQ(Tip(103), "保存");
  APP_ShowToolTips = 0;
  EXPECT_EQ(Tip(103), "<none>");
}

TEST_F(BarsTest, TheMouseOnAMainBarButtonShowsItsTipAndDescription) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  f->ShowControlBar(&f->m_mainBar, TRUE, FALSE);
  f->DockControlBar(&f->m_mainBar, AFX_IDW_DOCKBAR_TOP);
  RECT r;
  f->m_mainBar.GetItemRect(f->m_mainBar.CommandToIndex(340), &r);
  f->m_mainBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, r.top + 5));
  HWND tip = reinterpret_cast<HWND>(f->m_mainBar.Ctl(TB_GETTOOLTIPS));
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(IsWindowVisible(tip));
  char text[80] = {};
  GetWindowTextA(tip, text, sizeof text);
  EXPECT_STREQ(text, "円・円弧・扇形関連");
  EXPECT_EQ(f->m_tipCommand, 340u);
  f->m_mainBar.GetItemRect(0, &r);
  f->m_mainBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 5, r.top + 5));
  GetWindowTextA(tip, text, sizeof text);
  EXPECT_STREQ(text, "保存 (Ctrl+S)");
}

TEST_F(BarsTest, TheDefaultPlacesDockTheBarsInLines) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 7; ++i) f->ShowControlBar(f->Bars(i), TRUE, FALSE);
  MoveWindow(f->m_hWnd, 0, 0, 1000, 700, TRUE);
  APP_PlaceFrameAndBars(f, false);  // no saved placement: the default places
  EXPECT_EQ(f->m_mainBar.m_dockSide, CBRS_ALIGN_TOP);
  EXPECT_EQ(f->m_layerBar.m_dockLine, f->m_systemBar.m_dockLine);  // beside the system menu bar
  EXPECT_NE(f->m_systemBar.m_dockLine, f->m_mainBar.m_dockLine);
  RECT sys, layer;
  f->m_systemBar.GetWindowRect(&sys);
  f->m_layerBar.GetWindowRect(&layer);
  EXPECT_EQ(layer.left, sys.right);
  EXPECT_EQ(layer.top, sys.top);
  // Down the right edge, one below the other.
  for (CControlBar* b : {static_cast<CControlBar*>(&f->m_paramBox), static_cast<CControlBar*>(&f->m_coordinateBox),
                         static_cast<CControlBar*>(&f->m_personalBox)}) {
    EXPECT_EQ(b->m_dockSide, CBRS_ALIGN_RIGHT);
    EXPECT_EQ(b->m_dockLine, f->m_positionBox.m_dockLine);
  }
  RECT pos, param;
  f->m_positionBox.GetWindowRect(&pos);
  f->m_paramBox.GetWindowRect(&param);
  EXPECT_EQ(param.top, pos.bottom);
  EXPECT_EQ(f->m_coordinateBox.GetRowCount(), 7);  // beside the docked boxes
}

TEST_F(BarsTest, TipTextsFromTheirParts) {
  struct Case {
    const char* name;
    const char* text;
    bool accel;
    int alt, shift, ctrl;
    UINT key;
    const char* want;
  } const cases[] = {
      {"no accelerator", "削除", false, 0, 0, 0, 0, "削除"},
      {"shift and ctrl with delete", "削除", true, 0, 1, 1, 0x2E, "削除 (Shift+Ctrl+Delete)"},
      {"a key without a name", "線", true, 0, 0, 1, 0x07, "線 (Ctrl+)"},
      {"alt first", "x", true, 1, 1, 1, 0x70, "x (Alt+Shift+Ctrl+F1)"},
      {"arrow key", "上", true, 0, 0, 0, 0x26, "上 (↑)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[80];
    APP_ComposeTip(c.text, c.accel, c.alt, c.shift, c.ctrl, c.key, out, sizeof out);
    EXPECT_STREQ(out, c.want);
  }
  // A text longer than the 80-byte buffer is cut on a character boundary.
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "あ";
  char out[80];
  APP_ComposeTip(longText.c_str(), true, 0, 0, 1, 0x53, out, sizeof out);
  EXPECT_EQ(std::string(out), longText.substr(0, 78) + " ");  // 39 characters and what of the suffix fits
}

TEST_F(BarsTest, EveryBuiltInCommandHasBothTextsInTheTable) {
  // The table: its entries before the id 0 that ends it, each id once, both
  // texts there and whole in the buffers the callers give.
  const CAD_CommandTextStruct* table = APP_CommandTexts();
  std::set<int32_t> ids;
  int n = 0;
  for (; table[n].Id != 0; ++n) {
    SCOPED_TRACE(table[n].Id);
    EXPECT_TRUE(ids.insert(table[n].Id).second) << "twice";
    EXPECT_GE(table[n].Id, 101);
    EXPECT_LE(table[n].Id, 1506);
    EXPECT_GT(std::strlen(table[n].Description), 0u);
    EXPECT_LE(std::strlen(table[n].Description), size_t(APP_COMMAND_PROMPT_MAX));
    EXPECT_GT(std::strlen(table[n].ShortName), 0u);
    EXPECT_LE(std::strlen(table[n].ShortName), size_t(APP_COMMAND_TIP_MAX));
  }
  EXPECT_EQ(n, APP_COMMAND_TEXT_COUNT);
  // In the commands' own order, not by id.
  EXPECT_EQ(table[0].Id, 101);
  EXPECT_EQ(table[2].Id, 105);
  EXPECT_EQ(table[n - 1].Id, 1506);

  struct Case {
    long id;
    const char *description, *shortName;
  } cases[] = {
      {101, "ﾌﾟﾛｼﾞｪｸﾄを新規に作成します。", "新規作成"},
      {109, "ﾌﾟﾛｼﾞｪｸﾄﾃﾞｰﾀのﾁｪｯｸ及び修復を行います。", "ﾃﾞｰﾀﾁｪｯｸ"},
      {141, "Tekuma Webを終了します。", "終了"},
      {211, "Ｕｎｄｏを行います。", "Undo"},
      {311, "２点を指定して線分を作図します。", "線/２点"},
      {393, "他CADの部品図を直接Tekumaの部品として取り込みます。", "他CAD部品図配置"},
      {394, "XML部品を直接Tekumaの部品として取り込みます。", "XML部品配置"},
      {500, "建築作図関連の作図コマンドを選択します。", "建築関連１"},
      {714, "オブジェクトの属性を編集します。", "ｵﾌﾞｼﾞｪｸﾄ属性編集"},
      {715, "用紙角度を設定します。", "用紙角度"},
      {773, "オブジェクトの属性を編集し、形状を変更します。", "ｵﾌﾞｼﾞｪｸﾄ形状変更"},
      {1326, "分割点をピックします。", "分割点"},
      {1327, "オフセットの図形をピックの対象にします。", "ｵﾌｾｯﾄ"},
      {1341, "水平・垂直方向のみにカーソルを移動します。", "水平垂直"},
      {1342, "任意の角度方向のみにカーソルを移動します。", "角度"},
      {1351, "角度を0°にします。", " 0°"},
      {1503, "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽのﾂｰﾙﾎﾞﾀﾝの先頭にｽｸﾛｰﾙします。", "先頭にｽｸﾛｰﾙ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(APP_GetCommandHelp(c.id), c.description);
    EXPECT_STREQ(APP_GetCommandTip(c.id), c.shortName);
    char description[APP_COMMAND_PROMPT_MAX + 1] = "", shortName[APP_COMMAND_TIP_MAX + 1] = "";
    EXPECT_EQ(APP_GetBuiltinCommandText(c.id, description, shortName), 0);
    EXPECT_STREQ(description, c.description);
    EXPECT_STREQ(shortName, c.shortName);
  }
  // The command log names a started command by its short name.
  ASSERT_NE(APP_CommandTipHook, nullptr);
  EXPECT_STREQ(APP_CommandTipHook(103), "保存");
}

TEST_F(BarsTest, AnIdOutsideTheTableTakesAPlugInsTextsOrNone) {
  auto run = []() { return 1; };
  char prompt[] = "外部ｺﾏﾝﾄﾞを実行します。", tip[] = "外部ｺﾏﾝﾄﾞ", param[] = "";
  ASSERT_EQ(CLI_AddCommand(6200, 2, +run, prompt, tip, param), 1);
  struct Case {
    long id;
    const char *help, *tip;
  } cases[] = {
      {6200, "外部ｺﾏﾝﾄﾞを実行します。", "外部ｺﾏﾝﾄﾞ"},  // the plug-in's prompt and tool tip
      {9999, "", ""},                                  // nobody's
      {0, "", ""},                                     // ends the table, is never found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(APP_GetCommandHelp(c.id), c.help);
    EXPECT_STREQ(APP_GetCommandTip(c.id), c.tip);
    char description[APP_COMMAND_PROMPT_MAX + 1] = "x", shortName[APP_COMMAND_TIP_MAX + 1] = "y";
    EXPECT_EQ(APP_GetBuiltinCommandText(c.id, description, shortName), -1);
    EXPECT_STREQ(description, "x");  // untouched
    EXPECT_STREQ(shortName, "y");
  }
  // The command message takes the table first, then the plug-in's texts.
  char p[81], t[31], a[130];
  EXPECT_EQ(CLI_GetCommandMessage(715, p, t, a), 0);
  EXPECT_STREQ(t, "用紙角度");
  EXPECT_EQ(CLI_GetCommandMessage(6200, p, t, a), 0);
  EXPECT_STREQ(p, "外部ｺﾏﾝﾄﾞを実行します。");
  EXPECT_STREQ(t, "外部ｺﾏﾝﾄﾞ");
  EXPECT_EQ(CLI_DelCommand(6200), 1);
  EXPECT_STREQ(APP_GetCommandTip(6200), "");
}

TEST_F(BarsTest, ABarSavedDockedAtTheTopComesBackFloatingAtItsCorner) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  f->ShowControlBar(&f->m_mainBar, TRUE, FALSE);
  f->DockControlBar(&f->m_mainBar, AFX_IDW_DOCKBAR_TOP);
  ASSERT_FALSE(f->m_mainBar.IsFloating());
  EXPECT_EQ(f->m_mainBar.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
  EXPECT_EQ(f->m_mainBar.GetRowCount(), 1);  // docked at the top: one row
  POINT was = Corner(f->m_mainBar.m_hWnd);
  CloseApplication();  // the close saves every bar
  CWinApp* app = AfxGetApp();
  EXPECT_EQ(app->GetProfileInt("Bars\\main", "Docking", -1), 1);
  EXPECT_EQ(app->GetProfileInt("Bars\\main", "Visible", -1), 1);
  EXPECT_EQ(static_cast<int>(app->GetProfileInt("Bars\\main", "left", -1)), was.x);
  EXPECT_EQ(static_cast<int>(app->GetProfileInt("Bars\\main", "Flag", 0)), 1);

  f = Started();
  ASSERT_NE(f, nullptr);
  CMainBar& bar = f->m_mainBar;
  ASSERT_TRUE(bar.IsFloating());
  ASSERT_NE(bar.m_pFloatFrame, nullptr);
  POINT now = Corner(bar.m_pFloatFrame->m_hWnd);
  EXPECT_EQ(now.x, was.x);
  EXPECT_EQ(now.y, was.y);
  EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
  EXPECT_EQ(GetParent(bar.m_hWnd), bar.m_pFloatFrame->m_hWnd);
}

TEST_F(BarsTest, WithoutSavedPlacesTheBarsFloatAtTheClientOrigin) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  POINT origin{0, 0};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(CMainFrame::BarName(i));
    CControlBar* bar = f->Bars(i);
    ASSERT_TRUE(bar->IsFloating());
    ASSERT_NE(bar->m_pFloatFrame, nullptr);
    POINT p = Corner(bar->m_pFloatFrame->m_hWnd);
    EXPECT_EQ(p.x, origin.x);
    EXPECT_EQ(p.y, origin.y);
    bool boxes = i == 5 || i == 6;
    EXPECT_EQ(bar->GetBarStyle() & CBRS_ALIGN_ANY, boxes ? CBRS_ALIGN_RIGHT : 0u);
    // Phase two hid them, and the restore leaves them hidden.
    EXPECT_FALSE(bar->IsBarVisible());
  }
  // The floating coordinate box lies down the right alignment: 7 rows of 5.
  CSize s = f->m_coordinateBox.CalcFixedLayout(FALSE, FALSE);
  EXPECT_EQ(s.cx, 5 * 24 + 4);
  EXPECT_EQ(s.cy, 7 * 22 + 4);
}

TEST_F(BarsTest, TheRowsFollowTheDockingSide) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  CCoordinateBox& box = f->m_coordinateBox;
  f->ShowControlBar(&box, TRUE, FALSE);
  f->DockControlBar(&box, AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(box.GetRowCount(), 35);  // alone on the right: one column
  EXPECT_EQ(APP_PersonalSingleLine, 1);
  f->ShowControlBar(&f->m_paramBox, TRUE, FALSE);
  f->DockControlBar(&f->m_paramBox, AFX_IDW_DOCKBAR_RIGHT);
  f->DockControlBar(&box, AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(box.GetRowCount(), 7);  // below a docked parameter box
  EXPECT_EQ(APP_PersonalSingleLine, 0);
  RECT r;
  box.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, 5 * 24 + 4);  // five columns across the right edge
  f->DockControlBar(&box, AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(box.GetRowCount(), 1);
  f->FloatControlBar(&box, CPoint(10, 10), CBRS_ALIGN_RIGHT);
  EXPECT_EQ(box.GetRowCount(), 1);  // floating keeps the rows
  EXPECT_EQ(APP_PersonalSingleLine, 0);
  // The main bar docked at the left is always one column.
  f->ShowControlBar(&f->m_mainBar, TRUE, FALSE);
  f->DockControlBar(&f->m_mainBar, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(f->m_mainBar.GetRowCount(), 28);
}

TEST_F(BarsTest, GroupBarsFloatCaptionlessUnderTheirMainBarButton) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  f->ShowControlBar(&f->m_mainBar, TRUE, FALSE);
  f->DockControlBar(&f->m_mainBar, AFX_IDW_DOCKBAR_TOP);
  CGroupToolBar& lines = f->m_groupBars[1];
  int x = 0, y = 0;
  ASSERT_EQ(f->m_mainBar.GetButtonScreenPoint(lines.m_openedBy, &x, &y), 1);
  RECT item;
  f->m_mainBar.GetItemRect(f->m_mainBar.CommandToIndex(300), &item);
  POINT below{item.left, item.bottom + 1};
  ClientToScreen(f->m_mainBar.m_hWnd, &below);
  EXPECT_EQ(x, below.x);
  EXPECT_EQ(y, below.y);
  EXPECT_EQ(f->m_mainBar.GetButtonScreenPoint(9999, &x, &y), 0);
  lines.FloatAt(x, y);
  ASSERT_NE(lines.m_pFloatFrame, nullptr);
  HWND frame = lines.m_pFloatFrame->m_hWnd;
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_EQ(GetWindowLongA(frame, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU), 0);
  RECT r;
  GetWindowRect(frame, &r);
  EXPECT_EQ(r.left, x);
  EXPECT_EQ(r.top, y);
  lines.Hide();
  EXPECT_FALSE(IsWindowVisible(frame));
  // The command handler: a group id opens its bar, again closes it, another id closes the bars.
  CGroupToolBar& circles = f->m_groupBars[3];
  APP_GroupBarCommand(340);
  EXPECT_TRUE(circles.IsBarVisible());
  APP_GroupBarCommand(300);
  EXPECT_FALSE(circles.IsBarVisible());
  EXPECT_TRUE(lines.IsBarVisible());
  APP_GroupBarCommand(300);
  EXPECT_FALSE(lines.IsBarVisible());
  APP_GroupBarCommand(340);
  APP_GroupBarCommand(103);
  EXPECT_FALSE(circles.IsBarVisible());
}

TEST_F(BarsTest, PicturesAreSharedPerResourceAndEmptySlotsAreGreyed) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  {
    CCommandToolBar bar;
    ASSERT_TRUE(bar.Create(f, 0xE8F0));
    ASSERT_EQ(bar.InsertButton(0, 210, 210, nullptr, 1), 1);
    ASSERT_EQ(bar.InsertButton(1, 211, 210, nullptr, 1), 1);   // the same picture
    ASSERT_EQ(bar.InsertButton(2, 0, 300, nullptr, 1), 1);     // an empty slot
    ASSERT_EQ(bar.InsertButton(3, 212, 4242, nullptr, 1), 1);  // no such picture: 169 stands in
    ASSERT_EQ(bar.InsertSeparator(4), 1);
    const auto& r = bar.Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].Bitmap, r[1].Bitmap);
    EXPECT_EQ(bar.FindBitmap(1, 210, nullptr), r[0].Bitmap);
    EXPECT_EQ(r[2].Command, 99u);
    EXPECT_EQ(r[2].Resource, 99u);
    EXPECT_EQ(bar.IsButtonEnabled(99), 0);
    EXPECT_NE(r[3].Bitmap, nullptr);
    // Enabling answers 0 when nothing changes.
    EXPECT_EQ(bar.EnableButton(210, 1), 0);
    EXPECT_NE(bar.EnableButton(210, 0), 0);
    EXPECT_EQ(bar.IsButtonEnabled(210), 0);
    bar.CheckButton(211, 1);
    EXPECT_EQ(APP_IsToolButtonChecked(&bar, 211), 1);
    // Replacing a button takes a new command and picture, enabled.
    ASSERT_EQ(bar.SetButtonImage(2, 1301, 1301, nullptr, 0), 1);
    EXPECT_EQ(Button(bar, 2).idCommand, 1301);
    EXPECT_EQ(bar.IsButtonEnabled(1301), 1);
  }  // the bar deletes each picture once (the sanitizer watches)
}

TEST_F(BarsTest, TheMainBarShowsItsPictures) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  f->ShowControlBar(&f->m_mainBar, TRUE, FALSE);
  f->DockControlBar(&f->m_mainBar, AFX_IDW_DOCKBAR_TOP);
  f->m_mainBar.UpdateWindow();
  RECT save, del;
  f->m_mainBar.GetItemRect(0, &save);
  f->m_mainBar.GetItemRect(6, &del);
  EXPECT_TRUE(AnyPixel(f->m_mainBar.m_hWnd, save, RGB(0, 0, 128)));  // the diskette
  EXPECT_FALSE(AnyPixel(f->m_mainBar.m_hWnd, save, RGB(255, 0, 0)));
  EXPECT_TRUE(AnyPixel(f->m_mainBar.m_hWnd, del, RGB(255, 0, 0)));  // the red cross of delete
}

// The 16 x 15 pixels of a button picture resource, row by row.
std::vector<COLORREF> PicturePixels(UINT id) {
  std::vector<COLORREF> px;
  HBITMAP bm = LoadBitmapA(App.Instance(), MAKEINTRESOURCEA(id));
  if (!bm) return px;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) px.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
  return px;
}

// What the resource script draws for a command without a picture of its
// own: its number in the text band (rows 5 to 9) under a coloured mark
// across row 1 (columns 2 to 13), and nothing else.
bool IsNumberLabel(const std::vector<COLORREF>& px) {
  const COLORREF face = RGB(192, 192, 192);
  const COLORREF mark = px[1 * 16 + 2];
  if (mark == face) return false;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) {
      COLORREF c = px[static_cast<size_t>(y * 16 + x)];
      if (y == 1) {
        if ((x >= 2 && x <= 13) != (c == mark)) return false;
      } else if ((y < 5 || y > 9) && c != face) {
        return false;
      }
    }
  return true;
}

TEST_F(BarsTest, EveryGroupBarButtonHasAPictureOfItsOwn) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 8; ++i) {
    const APP_GroupBarDef& def = kGroupBars[i];
    // A button whose picture does not load is left off its bar.
    EXPECT_EQ(f->m_groupBars[i].CountButtons(), def.Count) << "bar " << def.OpenedBy;
    std::vector<std::vector<COLORREF>> pictures;
    for (int k = 0; k < def.Count; ++k) {
      const UINT cmd = def.Commands[k];
      std::vector<COLORREF> px = PicturePixels(cmd);
      ASSERT_EQ(px.size(), 240u) << cmd;
      EXPECT_FALSE(IsNumberLabel(px)) << cmd << " is drawn as its number";
      for (int j = 0; j < k; ++j)
        EXPECT_TRUE(px != pictures[static_cast<size_t>(j)]) << cmd << " looks like " << def.Commands[j];
      pictures.push_back(px);
    }
  }
}

// A coordinate-box picture that is only a short label: its frame and, inside
// it, ink of one colour in the text band (rows 5 to 9) alone.
bool IsFramedLabel(const std::vector<COLORREF>& px) {
  const COLORREF face = RGB(192, 192, 192);
  COLORREF ink = face;
  for (int y = 1; y < 14; ++y)
    for (int x = 1; x < 15; ++x) {
      COLORREF c = px[static_cast<size_t>(y * 16 + x)];
      if (c == face) continue;
      if (y < 5 || y > 9 || (ink != face && c != ink)) return false;
      ink = c;
    }
  return true;
}

TEST_F(BarsTest, EveryCoordinateBoxButtonHasAFramedPictureOfItsOwn) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  CCommandToolBar& box = f->m_coordinateBox;
  ASSERT_EQ(box.GetCount(), 35);
  std::vector<std::vector<COLORREF>> pictures;
  std::vector<int> commands;
  for (int k = 0; k < 35; ++k) {
    const int cmd = Button(box, k).idCommand;
    std::vector<COLORREF> px = PicturePixels(static_cast<UINT>(cmd));
    ASSERT_EQ(px.size(), 240u) << cmd << " has no picture of its own";
    // The box's grey frame round the edge.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(px[static_cast<size_t>(i)], RGB(128, 128, 128)) << cmd << " top " << i;
      EXPECT_EQ(px[static_cast<size_t>(14 * 16 + i)], RGB(128, 128, 128)) << cmd << " bottom " << i;
    }
    for (int j = 0; j < 15; ++j) {
      EXPECT_EQ(px[static_cast<size_t>(j * 16)], RGB(128, 128, 128)) << cmd << " left " << j;
      EXPECT_EQ(px[static_cast<size_t>(j * 16 + 15)], RGB(128, 128, 128)) << cmd << " right " << j;
    }
    EXPECT_FALSE(IsFramedLabel(px)) << cmd << " is drawn as a short label";
    for (size_t j = 0; j < pictures.size(); ++j) EXPECT_TRUE(px != pictures[j]) << cmd << " looks like " << commands[j];
    pictures.push_back(px);
    commands.push_back(cmd);
  }
}

TEST_F(BarsTest, TheBitmapBarTakesFiftyButtons) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  CBitmapToolBar bar;
  ASSERT_TRUE(bar.Create(f, 0xE8F1));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(bar.AddButton(i, 2000 + static_cast<UINT>(i), 169, nullptr), 1);
  EXPECT_EQ(bar.AddButton(50, 3000, 169, nullptr), 0);
  EXPECT_EQ(bar.CountButtons(), 50);
  NMTTDISPINFOA info{};
  info.hdr = NMHDR{nullptr, 4000, TTN_NEEDTEXTA};
  EXPECT_EQ(bar.GetTipText(&info.hdr), 0);  // not a button of this bar
}

TEST_F(BarsTest, TheStatusBarShowsTheRectangleTheZoomAndRedErrors) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  CPromptStatusBar& sb = f->m_statusBar;
  sb.ShowRect(-10, 20, 3000, 4000);
  EXPECT_EQ(sb.GetPaneText(2), "(-10,20)-(3000,4000)");
  sb.ShowZoom(0.125);  // halfway: away from zero, as the system's run-time
  EXPECT_EQ(sb.GetPaneText(3), "0.13");
  sb.ShowZoom(2.5);
  EXPECT_EQ(sb.GetPaneText(3), "2.50");
  sb.ClearRect();
  sb.ClearZoom();
  EXPECT_EQ(sb.GetPaneText(2), "");
  EXPECT_EQ(sb.GetPaneText(3), "");
  // A painted drawing view shows what its window shows.
  HWND host = MakeHostWithView("BarsHost");
  ASSERT_NE(APP_GetView(), nullptr);
  APP_GetView()->UpdateWindow();
  CAD_WindowData* w = FileWindowList.FindWindow(APP_GetView()->m_windowId);
  ASSERT_NE(w, nullptr);
  int x1, y1, x2, y2;
  w->GetViewRect(&x1, &y1, &x2, &y2);
  EXPECT_EQ(sb.GetPaneText(2), crt_format("(%d,%d)-(%d,%d)", x1, y1, x2, y2));
  EXPECT_EQ(sb.GetPaneText(3), crt_format("%.2f", w->GetZoomRate()));
  DestroyWindow(host);
  EXPECT_EQ(sb.ShowCommandHelp(341), 1);
  EXPECT_EQ(sb.ShowCommandHelp(9999), 0);  // no text anywhere
  // The shell control's lines reach the bar.
  ShellControl.SetErrorText("ｴﾗｰ");
  EXPECT_EQ(sb.GetPaneText(1), "ｴﾗｰ");
  // The panes: on a frame that is not maximised the second pane ends the
  // client height plus 234 before the right edge, the last two take 200 and 34.
  f->ShowWindow(SW_SHOW);
  sb.ShowWindow(SW_SHOW);
  MoveWindow(f->m_hWnd, 0, 0, 900, 200, TRUE);  // the frame lays the bar out across its width
  RECT c;
  sb.GetClientRect(&c);
  int parts[4] = {};
  ASSERT_EQ(SendMessageA(sb.m_hWnd, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 4);
  EXPECT_NEAR(parts[1], c.right - (c.bottom + 234), 1);
  EXPECT_EQ(parts[2] - parts[1], 200);
  EXPECT_EQ(parts[3] - parts[2], 34);
  // The error pane is drawn in red.
  sb.UpdateWindow();
  RECT pane;
  sb.GetItemRect(1, &pane);
  EXPECT_TRUE(AnyPixel(sb.m_hWnd, pane, RGB(255, 0, 0)));
  // The error pane takes what its text needs, the prompt the rest.
  ASSERT_EQ(SendMessageA(sb.m_hWnd, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 4);
  EXPECT_GT(parts[0], (parts[1] * 3) / 4) << "a short error leaves the prompt most of the room";
  // A prompt longer than its pane stops at the pane's edge: the error pane
  // beside it shows no black of the prompt. With no error the prompt has
  // all but a sliver of the room.
  ShellControl.SetErrorText("");
  std::string longPrompt;
  for (int i = 0; i < 40; ++i) longPrompt += "始点を指定してください。";
  sb.SetPrompt(longPrompt.c_str());
  sb.UpdateWindow();
  ASSERT_EQ(SendMessageA(sb.m_hWnd, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 4);
  EXPECT_GE(parts[0], parts[1] - 8);
  RECT first;
  sb.GetItemRect(0, &first);
  EXPECT_TRUE(AnyPixel(sb.m_hWnd, first, RGB(0, 0, 0)));
  sb.GetItemRect(1, &pane);
  RECT inside{pane.left + 2, pane.top + 2, pane.right - 2, pane.bottom - 2};
  EXPECT_FALSE(AnyPixel(sb.m_hWnd, inside, RGB(0, 0, 0)));
  // Both long: the error keeps half the room.
  ShellControl.SetErrorText(longPrompt.c_str());
  ASSERT_EQ(SendMessageA(sb.m_hWnd, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 4);
  EXPECT_NEAR(parts[0], parts[1] / 2, 2);
  ShellControl.SetErrorText("");
}

TEST_F(BarsTest, PluginProgressGoesToTheFramesBarWhileItsStatusBarShowsElseToTheDialog) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  f->ShowWindow(SW_SHOW);
  f->m_statusBar.ShowWindow(SW_SHOW);
  CProgressStatusBar& pb = f->m_progressBar;
  CLI_CreateProgressBar(const_cast<char*>("読み込み"));
  ASSERT_TRUE(pb.IsWindowVisible());
  CLI_SetProgressBarUnit(const_cast<char*>("unit"));
  CLI_SetProgressBarRange(1000);
  CLI_SetProgressBarCount(250);
  EXPECT_EQ(pb.GetPaneText(2), "250/1,000 unit");
  EXPECT_EQ(Progbar.m_hwnd && IsWindow(Progbar.m_hwnd), false);
  CLI_DestroyProgressBar();
  EXPECT_FALSE(pb.IsWindowVisible());
  EXPECT_TRUE(f->m_statusBar.IsWindowVisible());

  // Without a shown status bar the progress dialog counts instead.
  f->m_statusBar.ShowWindow(SW_HIDE);
  CLI_CreateProgressBar(const_cast<char*>("書き込み"));
  EXPECT_FALSE(pb.IsWindowVisible());
  ASSERT_TRUE(Progbar.m_hwnd && IsWindow(Progbar.m_hwnd));
  CLI_SetProgressBarUnit(const_cast<char*>("件"));
  CLI_SetProgressBarRange(40);
  CLI_SetProgressBarCount(10);
  EXPECT_EQ(Progbar.Total(), 40u);
  EXPECT_EQ(Progbar.Position(), 10u);
  EXPECT_STREQ(Progbar.Unit(), "件");
  // A second create starts over: closed, opened, the count and unit empty.
  CLI_CreateProgressBar(const_cast<char*>("again"));
  EXPECT_EQ(Progbar.Position(), 0u);
  EXPECT_STREQ(Progbar.Unit(), "");
  CLI_DestroyProgressBar();
  EXPECT_FALSE(Progbar.m_hwnd && IsWindow(Progbar.m_hwnd) && IsWindowVisible(Progbar.m_hwnd));
}

TEST_F(BarsTest, PluginHelpOpensAtItsContextAndIsNoted) {
  ASSERT_NE(Started(), nullptr);
  APP_HelpOpened = 0;
  struct Case {
    const char* name;
    const char* folder;
    std::string path;
  } cases[] = {{"a folder of its own", "C:\\help", "C:\\help\\plugin.hlp"},
               {"the application folder", "", std::string(App.Directory()) + "\\plugin.hlp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLI_OpenHelp(const_cast<char*>(c.folder), const_cast<char*>("plugin.hlp"), 42);
    ASSERT_FALSE(script::History().empty());
    const script::Shown& h = script::History().back();
    EXPECT_EQ(h.kind, "winhelp");
    EXPECT_EQ(h.caption, c.path);
    EXPECT_EQ(h.type, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(h.answer, 42);
    EXPECT_EQ(APP_HelpOpened, 1);
  }
}

TEST_F(BarsTest, TheProgressBarCountsOfItsRangeAndRepaintsAtMostEvery200ms) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  CProgressStatusBar& pb = f->m_progressBar;
  pb.SetCount(5);  // hidden: nothing
  EXPECT_EQ(pb.m_count, 0u);
  f->m_statusBar.ShowWindow(SW_HIDE);
  pb.Open("x");  // no status bar shown: no progress bar either
  EXPECT_FALSE(pb.IsWindowVisible());
  f->ShowWindow(SW_SHOW);
  f->m_statusBar.ShowWindow(SW_SHOW);
  vclock::Advance(1000);
  pb.Open("読み込み");
  ASSERT_TRUE(pb.IsWindowVisible());
  EXPECT_FALSE(f->m_statusBar.IsWindowVisible());
  EXPECT_EQ(pb.GetPaneText(0), "読み込み");
  pb.SetUnit("unit");
  pb.SetRange(1000);
  pb.SetCount(250);
  EXPECT_EQ(pb.m_progress.GetPos(), 2500);
  EXPECT_EQ(static_cast<int>(SendMessageA(pb.m_progress.m_hWnd, PBM_GETRANGE, FALSE, 0)), 10000);
  EXPECT_EQ(pb.GetPaneText(2), "250/1,000 unit");
  pb.SetRange(1234567);
  pb.SetCount(1234);
  EXPECT_EQ(pb.GetPaneText(2), "1234/1,234,567 unit");
  // Counts within 200 milliseconds change the text without a repaint.
  vclock::Advance(300);
  pb.SetCount(1);
  DWORD painted = APP_ProgressPaintTick;
  EXPECT_EQ(painted, GetTickCount());
  vclock::Advance(50);
  pb.SetCount(2);
  pb.SetCount(3);
  EXPECT_EQ(APP_ProgressPaintTick, painted);
  EXPECT_EQ(pb.GetPaneText(2), "3/1,234,567 unit");
  vclock::Advance(200);
  pb.SetCount(4);
  EXPECT_EQ(APP_ProgressPaintTick, GetTickCount());
  // A long unit is cut to its 19 bytes; a range of 0 keeps counts at the start.
  pb.SetUnit("abcdefghijklmnopqrstuvwxyz");
  EXPECT_STREQ(pb.m_unit, "abcdefghijklmnopqrs");
  pb.SetRange(0);
  pb.SetCount(77);
  EXPECT_EQ(pb.m_progress.GetPos(), 0);
  pb.Close();
  EXPECT_FALSE(pb.IsWindowVisible());
  EXPECT_TRUE(f->m_statusBar.IsWindowVisible());
}

TEST_F(BarsTest, TheSystemMenuBarListsTheStylesOfTheCurrentTables) {
  Settings("EnableGradation=0\r\n");
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  CSystemMenuBar& bar = f->m_systemBar;
  CAD_LStyleTable& styles = CurFile ? CurFile->m_lstyles : SystemLStyleTable;
  bar.FillLineStyles();
  ASSERT_EQ(bar.m_lstyle.GetCount(), styles.Count() + 1);
  EXPECT_EQ(bar.m_lstyle.GetLBText(bar.m_lstyle.GetCount() - 1), "      (登   録)");
  EXPECT_EQ(static_cast<LONG>(bar.m_lstyle.GetItemData(bar.m_lstyle.GetCount() - 1)), -1);
  EXPECT_EQ(APP_ComboGetSelData(&bar.m_lstyle), styles.GetCur());
  // Colours: sixteen, the current one's entry, no gradation, the palette.
  CAD_ColorTable& colors = CurFile ? CurFile->m_colors : SystemColorTable;
  colors.m_curId = 20;
  bar.FillColors();
  ASSERT_EQ(bar.m_color.GetCount(), 18);
  EXPECT_EQ(static_cast<LONG>(bar.m_color.GetItemData(17)), -1);
  EXPECT_EQ(bar.m_color.GetLBText(17), "(ｶﾗｰﾊﾟﾚｯﾄ)");
  EXPECT_EQ(APP_ComboGetSelData(&bar.m_color), 17);  // above 16: the current colour's entry
  // Selecting by data: the first item with it; none leaves the selection.
  EXPECT_EQ(APP_ComboSelectByData(&bar.m_color, 3), 2);
  EXPECT_EQ(APP_ComboSelectByData(&bar.m_color, 99), -1);
  EXPECT_EQ(APP_ComboGetSelData(&bar.m_color), 3);
  EXPECT_EQ(bar.m_colorItemHeight, bar.m_lstyle.GetItemHeight(0) + 2);
}

TEST_F(BarsTest, ThePlanLayerBarMarksTheLayersAndHidesTheManagementPlan) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  // The first document's window and project are current.
  CDocument* doc = AfxGetApp()->DocTemplates().front()->Documents().front();
  CTkmdView* view = dynamic_cast<CTkmdView*>(doc->Views().front());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CLI_SetCurProject(view->m_windowId), 0);
  CLI_PlanStruct plan{};
  std::strcpy(plan.Name, "一階");
  short id = CLI_InsertPlan(&plan, CLI_CountPlan());
  ASSERT_GT(id, 0);
  CLI_LayerStruct a{}, b{};
  std::strcpy(a.Name, "壁");
  a.Mode = 1;
  std::strcpy(b.Name, "家具");
  b.Mode = 5;
  ASSERT_GE(CLI_InsertLayer(id, &a), 0);
  ASSERT_GE(CLI_InsertLayer(id, &b), 0);
  ASSERT_EQ(CLI_SetCurPlan(id), 0);
  CLI_InsertControlPlan();
  CPlanLayerBar& bar = f->m_layerBar;
  bar.FillPlans();  // hidden: not refilled
  int before = bar.m_plan.GetCount();
  f->ShowControlBar(&bar, TRUE, FALSE);
  f->ShowWindow(SW_SHOW);
  bar.FillPlans();
  bar.FillLayers();
  EXPECT_NE(bar.m_plan.GetCount(), before);
  for (int i = 0; i < bar.m_plan.GetCount(); ++i) EXPECT_NE(bar.m_plan.GetLBText(i), kControlPlanName);
  EXPECT_EQ(APP_ComboGetSelData(&bar.m_plan), id);
  ASSERT_EQ(bar.m_layer.GetCount(), 2);
  EXPECT_EQ(bar.m_layer.GetLBText(0), "作 [1] 壁");
  EXPECT_EQ(bar.m_layer.GetLBText(1), "非 [1] 家具");
  EXPECT_EQ(bar.m_layer.GetSel(), 0);  // the last drawing layer
  // While painting is masked the boxes keep what they show.
  CLI_MaskPaint(1);
  bar.m_layer.ResetContent();
  bar.FillLayers();
  EXPECT_EQ(bar.m_layer.GetCount(), 0);
  CLI_MaskPaint(0);
}

TEST_F(BarsTest, TheCoordinateBoxButtonsFollowTheState) {
  CMainFrame* f = Started();
  ASSERT_NE(f, nullptr);
  CCoordinateBox& box = f->m_coordinateBox;
  auto checked = [&box](UINT id) { return APP_IsToolButtonChecked(&box, id); };
  CommandState.PickFlags = PICK_END | PICK_GRID;
  APP_UpdatePickButtons(1);
  EXPECT_EQ(checked(1322), 1);
  EXPECT_EQ(checked(1328), 1);
  EXPECT_EQ(checked(1324), 0);
  APP_UpdatePickButtons(0);
  EXPECT_EQ(checked(1322), 0);
  APP_SetSelectMode(1311);
  EXPECT_EQ(APP_SelectMode, 1311);
  EXPECT_EQ(checked(1311), 1);
  EXPECT_EQ(checked(1309), 0);
  APP_UpdateSelectButtons(1316);
  EXPECT_EQ(checked(1302), 1);
  EXPECT_EQ(checked(1301), 0);
  APP_CursorConstraint = 1342;
  APP_ToggleCursorConstraint(1342);
  EXPECT_EQ(checked(1342), 1);
  EXPECT_EQ(checked(1341), 0);
  APP_CursorConstraint = 0;
  // The shell control's check reaches the button wherever it shows.
  ShellControl.CheckCommand(1363, 1);
  EXPECT_EQ(checked(1363), 1);
  ShellControl.CheckCommand(1363, 0);
  EXPECT_EQ(checked(1363), 0);
  APP_UpdateScanModeButton();
  EXPECT_EQ(checked(1319), CurFile && CurFile->GetScanMode() == 0 ? 1 : 0);
}

TEST(RatioTracker, KeepsTheRatioOfItsRectangle) {
  CRatioTracker t(0, 0, 200, 100);
  EXPECT_DOUBLE_EQ(t.m_ratio, 2.0);
  RECT r{0, 0, 180, 50};
  t.AdjustRect(2, &r);  // bottom right
  EXPECT_EQ(r.right, 100);
  RECT l{50, 0, 300, 30};
  t.AdjustRect(3, &l);  // bottom left
  EXPECT_EQ(l.left, 240);
  RECT side{0, 0, 180, 50};
  t.AdjustRect(5, &side);  // a side: as proposed
  EXPECT_EQ(side.right, 180);
}

}  // namespace
