// The plug-ins' tool bars and dialog bars, made by a test plug-in that the
// real loader loads: numbers and ids, the controls' notifications through
// the frame, labels, tips, visibility, docking and the frame's own bars.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/messages.h"
#include "core/classlib/app.h"
#include "core/shell/menumask.h"
#include "core/shell/menus.h"
#include "core/shell/pluginbars.h"
#include "core/shell/pluginloader.h"
#include "core/shell/tests/shellfixture.h"
#include "core/shell/toolbars.h"
#include "platform/kernel/module.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"

namespace {

using shelltest::ShellTest;

class PluginBars : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    API_ResetPluginMenus();
    std::string folder = dir_ + "/bars";
    std::string built = std::string(TEKUMA_BINARY_DIR) + "/testplugins/shellbars";
    std::system(("mkdir -p '" + folder + "' && cp '" + built + "'/TestToolBars.dll '" + folder + "'/").c_str());
    ASSERT_TRUE(Start());
    APP_LoadPluginsFrom(Win(folder).c_str());
    APP_CallCustmHook("TKMD_CustmInit");
    value_ = Fn<int (*)(const char*)>("BarsValue");
    answer_ = Fn<void (*)(int)>("BarsSetAnswer");
    ASSERT_NE(value_, nullptr);
    ASSERT_NE(answer_, nullptr);
    ASSERT_NE(Bar(0), nullptr);
  }
  void TearDown() override {
    ShellTest::TearDown();
    App.FreeDLL();
    APP_ForgetPluginEntries();
    API_ResetPluginMenus();
  }
  template <class F>
  F Fn(const char* name) {
    HMODULE m = GetModuleHandleA("TestToolBars.dll");
    return m ? kernel::ProcAs<F>(GetProcAddress(m, name)) : nullptr;
  }
  static CPluginToolBar* Bar(LONG id) {
    CAD_ToolBarEntryStruct* e = APP_FindToolBar(id);
    return e ? e->ToolBar : nullptr;
  }
  int V(const char* name) { return value_(name); }
  HWND Control(const char* name) { return CLI_GetToolButtonHwnd(0, V(name)); }
  // The notification a control sends its parent, as the control sends it.
  static void Notify(HWND control, UINT code) {
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
  }
  int (*value_)(const char*) = nullptr;
  void (*answer_)(int) = nullptr;
};

TEST_F(PluginBars, BarIdsWindowIdsControlNumbersAndToolIds) {
  CPluginToolBar* bar = Bar(0);
  EXPECT_EQ(V("bar"), 0);
  EXPECT_EQ(GetDlgCtrlID(bar->m_hWnd), 59492);
  EXPECT_EQ(V("second"), 1);
  EXPECT_EQ(GetDlgCtrlID(Bar(1)->m_hWnd), 59493);
  EXPECT_EQ(V("dialogBar"), 2);
  ASSERT_NE(APP_FindToolBar(2)->DialogBar, nullptr);
  EXPECT_EQ(GetDlgCtrlID(APP_FindToolBar(2)->DialogBar->m_hWnd), 59494);
  EXPECT_EQ(APP_FindToolBar(3), nullptr);
  EXPECT_EQ(APP_FindToolBar(-1), nullptr);
  // Text field, separator, button: numbers 0, 1, 2; the separator has no record.
  EXPECT_EQ(V("textNumber"), 0);
  EXPECT_EQ(V("buttonNumber"), 2);
  EXPECT_EQ(CLI_GetToolId(0, 0), 7000);
  EXPECT_EQ(CLI_GetToolId(0, 1), -1);
  EXPECT_EQ(CLI_GetToolId(0, 2), 7001);
  EXPECT_EQ(CLI_GetToolId(0, V("bitmapNumber")), 7008);
  EXPECT_EQ(CLI_GetToolId(1, 0), 7009);  // the counter runs over every bar
  // Every control stands on the item of its own number.
  EXPECT_EQ(bar->GetCount(), V("bitmapNumber") + 1);
  for (const CAD_ToolControlStruct& r : bar->Controls()) {
    TBBUTTON b{};
    ASSERT_TRUE(bar->Ctl(TB_GETBUTTON, static_cast<WPARAM>(r.Number), reinterpret_cast<LPARAM>(&b)));
    EXPECT_EQ(b.fsStyle, TBSTYLE_SEP);
    EXPECT_EQ(static_cast<uint32_t>(b.idCommand), r.ToolId);
    EXPECT_EQ(b.iBitmap, r.Width);
  }
  // Unknown bars and the dialog bar take no controls and answer nothing.
  for (LONG id : {-1L, 3L, 2L}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(CLI_CreateToolText(id, 4, 1, 0, 0, nullptr), -1);
    EXPECT_EQ(CLI_CreateToolButton(id, 4, 1, const_cast<char*>("x"), 5u), -1);
    EXPECT_EQ(CLI_GetToolId(id, 0), -1);
    EXPECT_EQ(CLI_GetToolVisible(id), -1);
    EXPECT_EQ(CLI_GetToolBarPosition(id, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(CLI_SetToolTips(id, 0, const_cast<char*>("p"), const_cast<char*>("t")), 0);
  }
  EXPECT_EQ(CLI_GetToolControlHwnd(6999), nullptr);
  EXPECT_EQ(CLI_GetToolControlVisible(9999), -1);
  // Shut-down deletes the bars; the next start counts from 7000 again.
  APP_DeleteToolBars();
  EXPECT_EQ(APP_CountToolBars(), 0);
  LONG again = CLI_CreateToolbar(const_cast<char*>("再"), 0x100, 0, 0, const_cast<char*>("ＭＳ ゴシック"), 12, 0);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(CLI_CreateToolText(again, 4, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(CLI_GetToolId(again, 0), 7000);
}

TEST_F(PluginBars, ATextFieldFiresWhenItLosesTheFocusOnly) {
  HWND field = Control("textNumber");
  ASSERT_NE(field, nullptr);
  HWND other = Control("buttonNumber");
  SetFocus(field);
  script::Type("12.5");  // EN_CHANGE on every character
  Drain();
  EXPECT_EQ(V("text"), 0);
  SetFocus(other);  // EN_KILLFOCUS through the bar and the frame
  Drain();
  EXPECT_EQ(V("text"), 1);
  EXPECT_EQ(APP_DispatchToolCommand(0, EN_CHANGE, field), 0);
  EXPECT_EQ(V("text"), 1);
  // Fired with three zeros; the bars answer 1 when the callback answers non-zero.
  EXPECT_EQ(APP_DispatchToolCommand(0, EN_KILLFOCUS, field), 1);
  EXPECT_EQ(V("text"), 2);
  answer_(0);
  EXPECT_EQ(APP_DispatchToolCommand(0, EN_KILLFOCUS, field), 0);
  EXPECT_EQ(V("text"), 3);
  // A window that no bar holds is no control of theirs.
  EXPECT_EQ(APP_DispatchToolCommand(0, EN_KILLFOCUS, Frame()->m_hWnd), 0);
  EXPECT_FALSE(APP_IsToolControl(Frame()->m_hWnd));
}

TEST_F(PluginBars, ButtonsRunTheirCallbackOrTheirCommand) {
  HWND button = Control("buttonNumber");
  RECT r;
  GetClientRect(button, &r);
  script::Click(button, r.right / 2, r.bottom / 2);
  Drain();
  EXPECT_EQ(V("button"), 1);
  // The command button runs plug-in command 6000 through the central execution.
  HWND command = Control("commandNumber");
  EXPECT_EQ(GetDlgCtrlID(command), 6000);
  script::Click(command, 3, 3);
  Drain();
  EXPECT_EQ(V("command"), 1);
  EXPECT_EQ(APP_DispatchToolCommand(6000, BN_CLICKED, command), 1);
  EXPECT_EQ(V("command"), 2);
  // Image buttons: every notification fires them; labels never.
  EXPECT_EQ(APP_DispatchToolCommand(0, BN_CLICKED, Control("bitmapNumber")), 1);
  EXPECT_EQ(V("bitmap"), 1);
  EXPECT_EQ(APP_DispatchToolCommand(0, 0, Control("prompt")), 0);
  EXPECT_EQ(APP_DispatchToolCommand(0, 0, Control("error")), 0);
}

TEST_F(PluginBars, CombosFireOnTheirSelectionAndTheEditFieldOnlyOnceItShowsIt) {
  HWND list = Control("comboList"), edit = Control("comboEdit");
  CLI_ToolComboAddString(0, V("comboList"), const_cast<char*>("一"));
  CLI_ToolComboEditAddString(0, V("comboList"), const_cast<char*>("二"));  // both families reach any combo box
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 2);
  CLI_ToolComboDelString(0, V("comboList"), 0);
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 1);
  CLI_ToolComboClearString(0, V("comboList"));
  EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 0);
  CLI_ToolComboAddString(0, V("textNumber"), const_cast<char*>("x"));  // not a combo box: nothing
  EXPECT_EQ(APP_DispatchToolCommand(0, CBN_SELCHANGE, list), 1);
  EXPECT_EQ(APP_DispatchToolCommand(0, CBN_KILLFOCUS, list), 0);
  EXPECT_EQ(V("combo"), 1);

  std::string longText(300, 'a');
  CLI_ToolComboEditAddString(0, V("comboEdit"), const_cast<char*>(longText.c_str()));
  SendMessageA(edit, CB_SETCURSEL, 0, 0);
  // The selection change posts the code to the bar and answers nothing yet.
  EXPECT_EQ(APP_DispatchToolCommand(0, CBN_SELCHANGE, edit), 0);
  EXPECT_EQ(V("comboEditFired"), 0);
  Drain();
  EXPECT_EQ(V("comboEditFired"), 1);
  // The callback read the field's text, cut to the 128-byte buffer (the
  // list entry itself was cut to 255 bytes when it was handed in).
  EXPECT_EQ(V("comboEditSeen"), 127);
  EXPECT_EQ(SendMessageA(edit, CB_GETLBTEXTLEN, 0, 0), kToolTextLimit - 1);
  EXPECT_EQ(APP_DispatchToolCommand(0, CBN_KILLFOCUS, edit), 1);
  EXPECT_EQ(V("comboEditFired"), 2);
  EXPECT_EQ(CLI_ToolComboEditGetText(0, V("textNumber")), nullptr);
  EXPECT_EQ(CLI_ToolComboEditGetText(7, 0), nullptr);
}

TEST_F(PluginBars, LabelsShowThePromptAndTheErrorLine) {
  const CAD_ToolControlStruct* prompt = Bar(0)->FindByNumber(V("prompt"));
  const CAD_ToolControlStruct* error = Bar(0)->FindByNumber(V("error"));
  ASSERT_TRUE(prompt && error && prompt->Label && error->Label);
  char text[128];
  CLI_OutputError(const_cast<char*>("入力が違います"), 0);
  GetWindowTextA(error->Window, text, sizeof text);
  EXPECT_STREQ(text, "入力が違います");
  EXPECT_EQ(error->Label->m_textColour, static_cast<COLORREF>(0x0000FF));
  CLI_OutputPrompt(const_cast<char*>("始点を指示"), 0);
  GetWindowTextA(prompt->Window, text, sizeof text);
  EXPECT_STREQ(text, "始点を指示");
  EXPECT_EQ(prompt->Label->m_textColour, static_cast<COLORREF>(0));
  // The error line cleared empties the error labels.
  ShellControl.ClearErrorText();
  GetWindowTextA(error->Window, text, sizeof text);
  EXPECT_STREQ(text, "");
  // The label's own colour reaches its painting.
  HDC dc = GetDC(error->Window);
  LRESULT brush = SendMessageA(Bar(0)->m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(error->Window));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), error->Label->m_brush);
  EXPECT_EQ(GetTextColor(dc), static_cast<COLORREF>(0x0000FF));
  ReleaseDC(error->Window, dc);

  // A user label keeps at most its buffer (16 bytes) on a character boundary; always -1.
  LONG user = V("user");
  EXPECT_EQ(CLI_SetToolUserLabel(1, user, const_cast<char*>("あいうえおかきくけこ"), 0x00FF00), -1);
  const CAD_ToolControlStruct* u = Bar(1)->FindByNumber(user);
  GetWindowTextA(u->Window, text, sizeof text);
  EXPECT_STREQ(text, "あいうえおかき");
  EXPECT_EQ(u->Label->m_textColour, static_cast<COLORREF>(0x00FF00));
  EXPECT_EQ(CLI_SetToolUserLabel(1, V("secondButton"), const_cast<char*>("x"), 0), -1);  // no label: nothing
  GetWindowTextA(CLI_GetToolButtonHwnd(1, V("secondButton")), text, sizeof text);
  EXPECT_STREQ(text, "前");
}

TEST_F(PluginBars, ATallLabelMakesTheButtonsTallerAComboListDoesNot) {
  CPluginToolBar* top = Bar(0);
  CPluginToolBar* bottom = Bar(1);
  int cell = top->m_cell.cy;
  ASSERT_GT(cell, 0);
  // The first bar's drop-down lists are ten cells high; its buttons are not.
  EXPECT_LT(HIWORD(top->Ctl(TB_GETBUTTONSIZE)), 10 * cell);
  // The second bar's user label is three cells high: so is every item.
  EXPECT_EQ(HIWORD(bottom->Ctl(TB_GETBUTTONSIZE)), 3 * cell);
  RECT item;
  bottom->GetItemRect(V("secondButton"), &item);
  EXPECT_EQ(item.bottom - item.top, 3 * cell);
  EXPECT_EQ(bottom->CalcFixedLayout(FALSE, TRUE).cy, 3 * cell + 4);
}

TEST_F(PluginBars, TipsAndStatusTextOfTheControlUnderThePointer) {
  CPluginToolBar* bar = Bar(0);
  const CAD_ToolControlStruct* command = bar->FindByNumber(V("commandNumber"));
  EXPECT_EQ(CLI_SetToolTips(0, V("commandNumber"), const_cast<char*>("図を描きます"), const_cast<char*>("作図する")), 1);
  ASSERT_EQ(CLI_SetAccelKey(6000, 0, 0, 1, 'K'), 0);
  APP_ShowAccelInTips = 1;
  RECT area;
  ASSERT_TRUE(bar->m_tips.GetToolRect(bar->m_hWnd, command->ToolId, &area));
  POINT at{area.left + 2, area.top + 1};
  POINT screen = at;
  ClientToScreen(bar->m_hWnd, &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageA(bar->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(bar->m_tips.ShownText(), "作図する (Ctrl+K)");
  EXPECT_EQ(Frame()->m_statusBar.GetPaneText(0), "図を描きます");
  // The wide request gets the same text.
  NMTTDISPINFOW wide{};
  wide.hdr = NMHDR{bar->m_tips.m_hWnd, command->ToolId, TTN_NEEDTEXTW};
  SendMessageA(bar->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
  ASSERT_NE(wide.lpszText, nullptr);
  EXPECT_EQ(std::wstring(wide.lpszText), L"作図する (Ctrl+K)");
  // Without the option the key stays out; an empty tip removes it.
  APP_ShowAccelInTips = 0;
  SendMessageA(bar->m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(at.x, at.y));
  SendMessageA(bar->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(bar->m_tips.ShownText(), "作図する");
  APP_ShowAccelInTips = 1;
  // A plug-in's long tip is cut on a character boundary.
  std::string longTip;
  for (int i = 0; i < 200; ++i) longTip += "長";
  EXPECT_EQ(CLI_SetToolTips(static_cast<int>(command->ToolId), const_cast<char*>(""), const_cast<char*>(longTip.c_str())), 1);
  EXPECT_EQ(command->Prompt, nullptr);
  ASSERT_NE(command->Tip, nullptr);
  EXPECT_EQ(std::strlen(command->Tip), static_cast<size_t>(kToolTextLimit - 2));
  // Off every tool: nothing answered.
  NMTTDISPINFOA none{};
  none.hdr = NMHDR{bar->m_tips.m_hWnd, 0, TTN_NEEDTEXTA};
  SetCursorPos(-500, -500);
  LRESULT r = SendMessageA(bar->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&none));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(none.lpszText, nullptr);
  CLI_SetAccelKey(6000, 0, 0, 0, 0);
}

TEST_F(PluginBars, HiddenControlsGiveUpTheirPlaceAndMasksReachTheMenus) {
  CPluginToolBar* bar = Bar(0);
  LONG number = V("buttonNumber");
  HWND button = Control("buttonNumber");
  int tool = CLI_GetToolId(0, number);
  int wide = bar->CalcFixedLayout(FALSE, TRUE).cx;
  RECT nextBefore;
  GetWindowRect(Control("commandNumber"), &nextBefore);
  CLI_SetToolControlVisible(0, number, 0);
  EXPECT_EQ(CLI_GetToolControlVisible(0, number), 0);
  EXPECT_FALSE(IsWindowVisible(button));
  EXPECT_EQ(bar->Ctl(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(tool)), TRUE);
  int width = bar->FindByNumber(number)->Width;
  EXPECT_EQ(bar->CalcFixedLayout(FALSE, TRUE).cx, wide - width);
  RECT nextHidden;
  GetWindowRect(Control("commandNumber"), &nextHidden);
  EXPECT_EQ(nextHidden.left, nextBefore.left - width);
  CLI_SetToolControlVisible(tool, 1);
  EXPECT_EQ(CLI_GetToolControlVisible(tool), 1);
  EXPECT_TRUE(IsWindowVisible(button));
  EXPECT_EQ(bar->CalcFixedLayout(FALSE, TRUE).cx, wide);
  GetWindowRect(Control("commandNumber"), &nextHidden);
  EXPECT_EQ(nextHidden.left, nextBefore.left);

  // The icon button runs 4321, which no table knows: its state is the menus'.
  EXPECT_EQ(APP_GetToolButtonEnabled(4321), 1);
  EXPECT_EQ(APP_GetToolButtonEnabled(4322), -1);
  CLI_SetToolButtonMask(4321, 0);
  EXPECT_EQ(APP_GetToolButtonEnabled(4321), 0);
  EXPECT_FALSE(IsWindowEnabled(Control("icon")));
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 4321, "項目");
  CCmdUI ui;
  ui.m_nID = 4321;
  ui.m_hMenu = menu;
  ui.m_nIndex = 0;
  EXPECT_EQ(APP_UpdateCommandUI(&ui, 4321), 1);
  EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
  CLI_SetToolControlMask(CLI_GetToolId(0, V("icon")), 1);
  EXPECT_EQ(APP_UpdateCommandUI(&ui, 4321), 1);
  EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
  // Nothing answers 4322: it is greyed rather than left to do nothing.
  ui.m_nID = 4322;
  EXPECT_EQ(APP_UpdateCommandUI(&ui, 4322), 1);
  EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
  DestroyMenu(menu);

  // Images: icon and bitmap buttons take them, other controls do not; a
  // picture no module holds still counts as done.
  EXPECT_NE(bar->FindByNumber(V("icon"))->Icon, nullptr);
  EXPECT_NE(bar->FindByNumber(V("bitmapNumber"))->Bitmap, nullptr);
  EXPECT_EQ(CLI_SetToolButtonImage(0, V("icon"), const_cast<char*>("PLUG_ICON")), 0);
  EXPECT_EQ(CLI_SetToolButtonImage(0, V("bitmapNumber"), const_cast<char*>("NO_SUCH_PICTURE")), 0);
  EXPECT_EQ(bar->FindByNumber(V("bitmapNumber"))->Bitmap, nullptr);
  EXPECT_EQ(CLI_SetToolButtonImage(0, V("textNumber"), const_cast<char*>("PLUG_ICON")), -1);
  EXPECT_EQ(CLI_SetToolButtonImage(0, 1, const_cast<char*>("PLUG_ICON")), -1);
}

TEST_F(PluginBars, DockedOnTheLeftTheReadPositionPutsItBack) {
  CPluginToolBar* bar = Bar(0);
  ASSERT_EQ(CLI_SetToolBarPosition(0, 0x800, 1, 0), 0);
  int dock = 0, row = 0, pos = 0;
  ASSERT_EQ(CLI_GetToolBarPosition(0, &dock, &row, &pos), 0);
  EXPECT_EQ(dock, 0x800);
  EXPECT_EQ(row, 1);
  EXPECT_FALSE(bar->IsHorizontal());
  RECT before;
  bar->GetWindowRect(&before);
  ASSERT_EQ(CLI_SetToolBarPosition(0, dock, row, pos), 0);
  RECT after;
  bar->GetWindowRect(&after);
  EXPECT_TRUE(EqualRect(&before, &after));
  int d2 = 0, r2 = 0, p2 = 0;
  CLI_GetToolBarPosition(0, &d2, &r2, &p2);
  EXPECT_EQ(d2, dock);
  EXPECT_EQ(r2, row);
  EXPECT_EQ(p2, pos);
  // Down the side every control's item is a greyed button, the controls one under another.
  RECT a, b;
  GetWindowRect(Control("textNumber"), &a);
  GetWindowRect(Control("buttonNumber"), &b);
  EXPECT_GT(b.top, a.top);
  EXPECT_EQ(bar->Ctl(TB_ISBUTTONENABLED, static_cast<WPARAM>(CLI_GetToolId(0, 0))), FALSE);
  // Bad sides and rows leave it alone.
  EXPECT_EQ(CLI_SetToolBarPosition(0, 0x300, 1, 0), -1);
  EXPECT_EQ(CLI_SetToolBarPosition(0, 0x100, 0, 0), -1);
  bar->GetWindowRect(&after);
  EXPECT_TRUE(EqualRect(&before, &after));
  // Floating: the row and position are the frame's client point of the floating frame.
  ASSERT_EQ(CLI_SetToolBarPosition(0, 0, 30, 40), 0);
  ASSERT_EQ(CLI_GetToolBarPosition(0, &dock, &row, &pos), 0);
  EXPECT_EQ(dock, 0);
  EXPECT_EQ(row, 30);
  EXPECT_EQ(pos, 40);
  // Back at the top, across again.
  ASSERT_EQ(CLI_SetToolBarPosition(0, 0x100, 1, 0), 0);
  CLI_GetToolBarPosition(0, &dock, &row, &pos);
  EXPECT_EQ(dock, 0x100);
  EXPECT_TRUE(bar->IsHorizontal());
  GetWindowRect(Control("textNumber"), &a);
  GetWindowRect(Control("buttonNumber"), &b);
  EXPECT_EQ(b.top, a.top);
}

TEST_F(PluginBars, ClosingAFloatingBarCallsTheCloseHookOnce) {
  ASSERT_EQ(CLI_SetToolBarPosition(0, 0, 10, 10), 0);
  CPluginToolBar* bar = Bar(0);
  ASSERT_NE(bar->m_pFloatFrame, nullptr);
  EXPECT_EQ(CLI_GetToolVisible(0), 1);
  int before = V("close");
  SendMessageA(bar->m_pFloatFrame->m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(V("close"), before + 1);
  EXPECT_EQ(CLI_GetToolVisible(0), 0);
  CLI_SetToolVisible(0, 1);
  EXPECT_EQ(CLI_GetToolVisible(0), 1);
  EXPECT_EQ(V("close"), before + 1);
  CLI_SetToolVisible(2, 0);  // a dialog bar: nothing
  // Shut-down deletes the bars without calling the hook.
  APP_DeleteToolBars();
  EXPECT_EQ(V("close"), before + 1);
}

TEST_F(PluginBars, TheDialogBarComesFromThePluginsTemplateAndItsProcedureSeesItsCommands) {
  CPluginDialogBar* dlg = APP_FindToolBar(2)->DialogBar;
  ASSERT_NE(dlg, nullptr);
  HWND apply = GetDlgItem(dlg->m_hWnd, 1701);
  ASSERT_NE(apply, nullptr);
  ASSERT_NE(GetDlgItem(dlg->m_hWnd, 1702), nullptr);
  // With 0x2000 it starts hidden, docked on the left by the dock argument.
  EXPECT_FALSE(dlg->IsBarVisible());
  EXPECT_EQ(dlg->m_dockSide, CBRS_ALIGN_LEFT);
  char title[64];
  GetWindowTextA(dlg->m_hWnd, title, sizeof title);
  EXPECT_STREQ(title, "ﾌﾟﾗｸﾞｲﾝ設定");
  Notify(apply, BN_CLICKED);
  EXPECT_EQ(V("dialog"), 1);
  // No template of that name: no bar, no entry.
  int count = APP_CountToolBars();
  EXPECT_EQ(CLI_CreateDialogbar(const_cast<char*>("x"), 0, 0, GetModuleHandleA("TestToolBars.dll"),
                                const_cast<char*>("NO_SUCH_DIALOG"), static_cast<APP_DialogBarProc>(nullptr)),
            -1);
  EXPECT_EQ(APP_CountToolBars(), count);
  // Without 0x2000 and a side it is visible.
  LONG shown = CLI_CreateDialogbar(const_cast<char*>("表示"), 0, 0, GetModuleHandleA("TestToolBars.dll"),
                                   const_cast<char*>("PLUG_DIALOG"), static_cast<CWnd*>(nullptr));
  ASSERT_EQ(shown, count);
  EXPECT_TRUE(APP_FindToolBar(shown)->DialogBar->IsBarVisible());
  EXPECT_EQ(APP_FindToolBar(shown)->DialogBar->GetBarStyle() & CBRS_FLYBY, CBRS_FLYBY);
}

TEST_F(PluginBars, PluginTextsAreCopiedWithinBounds) {
  std::string title(1000, 'T');
  std::string font(200, 'F');
  LONG bar = CLI_CreateToolbar(const_cast<char*>(title.c_str()), 0x200, 0, 0, const_cast<char*>(font.c_str()), 12, 0);
  ASSERT_GE(bar, 0);
  char text[2048];
  EXPECT_EQ(GetWindowTextA(Bar(bar)->m_hWnd, text, sizeof text), kToolTextLimit - 1);
  // A text buffer far beyond what a field holds is kept to the limit.
  LONG field = CLI_CreateToolText(bar, 4, 1, 0, 1 << 30, nullptr);
  EXPECT_EQ(Bar(bar)->FindByNumber(field)->TextSize, kToolBufferLimit);
  LONG label = CLI_CreateToolUserLabel(bar, 4, 1, 0, 0xFFFFFFFFu);
  EXPECT_EQ(Bar(bar)->FindByNumber(label)->TextSize, kToolBufferLimit);
  LONG small = CLI_CreateToolText(bar, 4, 1, 0, -5, nullptr);
  EXPECT_EQ(Bar(bar)->FindByNumber(small)->TextSize, kDefaultToolBuffer);
  std::string caption(600, 'B');
  LONG button = CLI_CreateToolButton(bar, 4, 1, const_cast<char*>(caption.c_str()), 0u);
  EXPECT_EQ(GetWindowTextA(CLI_GetToolButtonHwnd(bar, button), text, sizeof text), kToolTextLimit - 1);
  // Null texts are empty ones.
  LONG none = CLI_CreateToolButton(bar, 4, 1, static_cast<char*>(nullptr), 0u);
  EXPECT_EQ(GetWindowTextA(CLI_GetToolButtonHwnd(bar, none), text, sizeof text), 0);
  EXPECT_EQ(CLI_SetToolTips(CLI_GetToolId(bar, none), nullptr, nullptr), 1);
  CLI_ToolComboAddString(0, V("comboList"), nullptr);
}

TEST_F(PluginBars, FrameBarsShowAndHideByCallAndByMask) {
  CMainFrame* f = Frame();
  auto all = [f] {
    return std::vector<CControlBar*>{&f->m_mainBar,     &f->m_statusBar,     &f->m_progressBar, &f->m_systemBar,
                                     &f->m_layerBar,    &f->m_positionBox,   &f->m_paramBox,    &f->m_coordinateBox,
                                     &f->m_personalBox};
  };
  auto showAll = [&] {
    for (CControlBar* b : all()) f->ShowControlBar(b, TRUE, FALSE);
  };
  struct Case {
    const char* name;
    int mask;
    std::vector<CControlBar*> hidden;
  };
  const Case cases[] = {
      {"minus one hides nothing", -1, {}},
      {"zero hides all", 0, all()},
      {"main bar", 0x100, {&f->m_mainBar}},
      {"status bars", 0x1, {&f->m_statusBar, &f->m_progressBar}},
      {"system and plan/layer bars", 0x10, {&f->m_systemBar, &f->m_layerBar}},
      {"positioning and parameter boxes", 0x1000, {&f->m_positionBox, &f->m_paramBox}},
      {"coordinate box", 0x10000, {&f->m_coordinateBox}},
      {"personal box", 0x100000, {&f->m_personalBox}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showAll();
    CLI_SetWindowStyle(c.mask);
    for (CControlBar* b : all()) {
      bool hide = std::find(c.hidden.begin(), c.hidden.end(), b) != c.hidden.end();
      EXPECT_EQ(b->IsBarVisible() == FALSE, hide);
    }
  }
  showAll();
  CLI_DeleteToolBar();
  EXPECT_FALSE(f->m_mainBar.IsBarVisible());
  EXPECT_NE(f->m_mainBar.m_hWnd, nullptr);  // hidden, not destroyed
  EXPECT_TRUE(f->m_statusBar.IsBarVisible());
  CLI_StatusBarVisible(0);
  EXPECT_FALSE(f->m_progressBar.IsBarVisible());
  CLI_StatusBarVisible(1);
  EXPECT_TRUE(f->m_progressBar.IsBarVisible());
  CLI_PersonalBoxVisible(0);
  EXPECT_FALSE(f->m_personalBox.IsBarVisible());
  CLI_CoordinateBoxVisible(0);
  CLI_PositionBoxVisible(0);
  CLI_SystemMenuVisible(0);
  EXPECT_FALSE(f->m_layerBar.IsBarVisible());
  EXPECT_FALSE(f->m_paramBox.IsBarVisible());
  EXPECT_FALSE(f->m_coordinateBox.IsBarVisible());
}

}  // namespace
