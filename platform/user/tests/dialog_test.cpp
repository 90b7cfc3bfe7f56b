/*
 * Checks dialogs, menus, accelerators and message hooks against resources that the test writes
 * itself as bytes. The builders fill global vectors while the program starts, g_entries points
 * into them, and the suite registers that table once, so that templates are found by name. Modal
 * dialogs are answered by callbacks registered with script::OnDialog before the blocking call,
 * while modeless ones are driven by hand-made messages. SettingsProc carries values between a
 * dialog and the test's Answer, and FrameProc logs the menu and command messages that the owner
 * window gets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/user/user.h"

namespace {

// Writes a 16-bit length and then the bytes, with no terminator. The length counts bytes, not
// characters: "グリッド(&G)" is 12, two for each of the four kana and four for the rest. An empty
// string is just a zero length.
void Str(bytes::Writer& w, const char* s) {
  size_t n = std::strlen(s);
  w.U16(static_cast<uint16_t>(n));
  w.Bytes(s, n);
}

// One row of a dialog table, in dialog units. The fields stand in the order that is handy for the
// tables; DialogBytes puts them into the order of the template.
struct Ctl {
  WORD id;
  DWORD style;
  short x, y, cx, cy;
  const char* cls;
  const char* text;
};

// Writes a template field by field without padding. The order and width of each write are the
// format, so a field added or moved here shifts everything the loader reads after it.
std::vector<uint8_t> DialogBytes(DWORD style, short cx, short cy, const char* caption, const std::vector<Ctl>& ctls) {
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  w.U32(style);
  w.U32(0);
  w.I16(10);
  w.I16(10);
  w.I16(cx);
  w.I16(cy);
  w.U16(9);
  Str(w, "ＭＳ ゴシック");
  Str(w, caption);
  Str(w, "");
  Str(w, "");
  // The count comes ahead of the controls and has to match the number of records that follow;
  // taking it from the vector keeps the two in step.
  w.U16(static_cast<uint16_t>(ctls.size()));
  for (const Ctl& c : ctls) {
    w.U16(c.id);
    // WS_CHILD and WS_VISIBLE are added here, so the tables list only the styles that differ.
    w.U32(c.style | WS_CHILD | WS_VISIBLE);
    w.U32(0);
    w.I16(c.x);
    w.I16(c.y);
    w.I16(c.cx);
    w.I16(c.cy);
    Str(w, c.cls);
    Str(w, c.text);
  }
  return out;
}

// Each menu level starts with its number of entries, and each entry is flags, id and text. An
// MF_POPUP entry is followed at once by the level it opens, so the bar is 2 entries holding
// pop-ups of 3 and 1. The counts are written by hand and must change with the items.
std::vector<uint8_t> MenuBytes() {
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  w.U16(2);
  w.U16(MF_POPUP);
  w.U16(0);
  Str(w, "ファイル(&F)");
  w.U16(3);
  // The comma operator evaluates from left to right, so the three writes keep their order.
  w.U16(0), w.U16(201), Str(w, "開く(&O)...\tCtrl+O");
  w.U16(MF_SEPARATOR), w.U16(0), Str(w, "");
  w.U16(MF_GRAYED), w.U16(202), Str(w, "保存(&S)\tCtrl+S");
  w.U16(MF_POPUP);
  w.U16(0);
  Str(w, "表示(&V)");
  w.U16(1);
  w.U16(MF_CHECKED), w.U16(301), Str(w, "グリッド(&G)");
  return out;
}

// Each entry takes 8 bytes (1 + 1 + 2 + 2 + 2), so the four make 32. No count is written.
std::vector<uint8_t> AccelBytes() {
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  auto entry = [&](BYTE virt, WORD key, WORD cmd) { w.U8(virt), w.U8(0), w.U16(key), w.U16(cmd), w.U16(0); };
  entry(FVIRTKEY | FCONTROL, 'O', 201);
  entry(FVIRTKEY | FCONTROL, 'S', 202);
  entry(FVIRTKEY, VK_F5, 500);
  // The 0x80 flag marks the last entry. A new entry has to go above this one, or the flag has to
  // move to it.
  entry(0x80 | FVIRTKEY | FSHIFT | FCONTROL, 'G', 301);
  return out;
}

const DWORD kDlgStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// The order of the rows is the tab order and sets the groups. WS_GROUP on 102 opens the radio
// group and WS_GROUP on 104 closes it, so 102 and 103 exclude each other and the arrow keys stay
// between them.
std::vector<uint8_t> g_dialog =
    DialogBytes(kDlgStyle, 200, 100, "図形の設定",
                {{100, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 80, 12, "edit", ""},
                 {101, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 26, 80, 10, "button", "塗りつぶし"},
                 {102, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 40, 40, 10, "button", "線"},
                 {103, BS_AUTORADIOBUTTON, 60, 40, 40, 10, "button", "面"},
                 {104, SS_LEFT | WS_GROUP, 10, 54, 60, 8, "static", "説明"},
                 {IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 90, 80, 50, 14, "button", "OK"},
                 {IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 80, 50, 14, "button", "ｷｬﾝｾﾙ"}});
// Well formed up to its only control, whose class isn't registered, so creation fails after the
// template has been found and read.
std::vector<uint8_t> g_bad = DialogBytes(kDlgStyle, 50, 50, "壊れた", {{5, 0, 0, 0, 10, 10, "NoSuchControl", ""}});
std::vector<uint8_t> g_menu = MenuBytes();
std::vector<uint8_t> g_accel = AccelBytes();

// Must stay below the four vectors: globals of one file are initialized from top to bottom, and
// data() and size() are read here. Changing a vector later could leave its entry pointing at freed
// memory. The first number tells dialogs (5), menu (4) and accelerators (9) apart.
const res::Entry g_entries[] = {
    {5, nullptr, 0, "TEST_DLG", g_dialog.data(), static_cast<DWORD>(g_dialog.size())},
    {5, nullptr, 0, "BAD_DLG", g_bad.data(), static_cast<DWORD>(g_bad.size())},
    {4, nullptr, 0, "TEST_MENU", g_menu.data(), static_cast<DWORD>(g_menu.size())},
    {9, nullptr, 0, "TEST_ACC", g_accel.data(), static_cast<DWORD>(g_accel.size())},
};

// Owned by the test and passed by address as the dialog's init parameter, so it has to outlive the
// dialog. The name goes in and comes back; the other fields only come back.
struct Answer {
  std::string name;
  bool fill = false;
  int shape = 0;
  int initCalls = 0;
};

INT_PTR CALLBACK SettingsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // DWL_USER holds the Answer only from WM_INITDIALOG on; until then this reads no usable pointer.
  auto* a = reinterpret_cast<Answer*>(GetWindowLongA(dlg, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongA(dlg, DWL_USER, lp);
      // a was read before the slot was filled, so it has to be set again for the lines below.
      a = reinterpret_cast<Answer*>(lp);
      a->initCalls++;
      SetDlgItemTextA(dlg, 100, a->name.c_str());
      // Starts with 102 chosen, so shape stays 0 unless something picks 103.
      CheckRadioButton(dlg, 102, 103, 102);
      return TRUE;
    case WM_COMMAND:
      // Only the id is looked at, not the notification code, so a click on OK and Enter on the
      // default button take the same path.
      if (LOWORD(wp) == IDOK) {
        char buf[64];
        GetDlgItemTextA(dlg, 100, buf, sizeof buf);
        a->name = buf;
        a->fill = IsDlgButtonChecked(dlg, 101) == BST_CHECKED;
        a->shape = IsDlgButtonChecked(dlg, 103) == BST_CHECKED ? 1 : 0;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// A procedure that never ends its dialog.
INT_PTR CALLBACK StubbornProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp);
std::vector<std::pair<UINT, WPARAM>> g_frame;
bool g_allowSave = false;
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Logs in order of arrival, so tests can look at the first and last record of a menu action.
  if (m == WM_COMMAND || m == WM_INITMENU || m == WM_INITMENUPOPUP) g_frame.push_back({m, wp});
  // Sets item 202 as the first pop-up opens, which comes before an item is chosen, so picks and
  // accelerators meet the state that g_allowSave asks for at that moment. A frame without a menu
  // bar is passed over, as are other pop-ups.
  if (m == WM_INITMENUPOPUP && GetMenu(h) && reinterpret_cast<HMENU>(wp) == GetSubMenu(GetMenu(h), 0))
    EnableMenuItem(reinterpret_cast<HMENU>(wp), 202, MF_BYCOMMAND | (g_allowSave ? MF_ENABLED : MF_GRAYED));
  return DefWindowProcA(h, m, wp, lp);
}

class DialogTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The module keeps to g_entries, which lives as long as the
  // program.
  static void SetUpTestSuite() {
    res::RegisterModule(g_entries, sizeof g_entries / sizeof g_entries[0]);
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "DlgTestFrame";
    RegisterClassA(&wc);
  }
  void SetUp() override {
    // Clears earlier scripts and history first, since tests count the history from zero.
    script::Reset();
    g_frame.clear();
    g_allowSave = false;
    frame_ = CreateWindowExA(0, "DlgTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // A test that destroys the frame itself sets frame_ to null, and this call then merely fails.
    DestroyWindow(frame_);
    MSG m;
    // Empties the thread's queue, so that messages left by one test aren't met by the next.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND frame_ = nullptr;
};

}  // namespace

TEST_F(DialogTest, ModalDialogFromTemplateIsAnsweredByItsScript) {
  Answer a;
  a.name = "壁";
  bool ownerDisabled = false;
  // Registered beforehand because DialogBoxParamA returns only when the dialog has ended. The
  // script runs inside that call, so capturing locals by reference holds.
  script::OnDialog("TEST_DLG", [&](HWND dlg) {
    ownerDisabled = !IsWindowEnabled(frame_);
    char buf[16];
    GetDlgItemTextA(dlg, 100, buf, sizeof buf);
    EXPECT_STREQ(buf, "壁");  // WM_INITDIALOG ran first
    SetDlgItemTextA(dlg, 100, "柱");
    // Toggles the automatic check box once, from unchecked to checked, which OK then reads back as
    // fill.
    script::PressButton(dlg, 101);
    script::PressButton(dlg, 103);
    script::PressButton(dlg, IDOK);
  });
  INT_PTR r = DialogBoxParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a));
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(a.initCalls, 1);
  EXPECT_EQ(a.name, "柱");
  EXPECT_TRUE(a.fill);
  EXPECT_EQ(a.shape, 1);  // the second radio button cleared the first
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(frame_));
  EXPECT_EQ(GetActiveWindow(), frame_);
  ASSERT_EQ(script::History().size(), 1u);
  const script::Shown& s = script::History()[0];
  EXPECT_EQ(s.kind, "dialog");
  // For a dialog the history's caption is the template name, while the title of the window is in
  // text.
  EXPECT_EQ(s.caption, "TEST_DLG");
  EXPECT_EQ(s.text, "図形の設定");
  EXPECT_TRUE(s.scripted);
  EXPECT_EQ(s.answer, IDOK);
}

// A modal dialog opened from another, both owned by the frame: its end
// leaves the frame disabled under the first one, which becomes active
// again (the frame took the keys, and its clicks, while the first dialog
// still ran).
TEST_F(DialogTest, ANestedDialogEndingLeavesTheFrameDisabledAndTheOuterOneActive) {
  Answer a, b;
  // Starts as true, so the check below also fails if the outer script never gets this far.
  bool frameEnabledAfterInner = true;
  HWND activeAfterInner = nullptr, outer = nullptr;
  INT_PTR inner = 0;
  script::OnDialog("TEST_DLG", [&](HWND dlg) {
    outer = dlg;
    // Registered under the same name while the outer script is running; it answers the call on the
    // next line. The inner dialog has its own Answer, b, so the two don't mix.
    script::OnDialog("TEST_DLG", [](HWND d) { script::PressButton(d, IDOK); });
    inner = DialogBoxParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&b));
    // Has to be read here, after the inner dialog has ended and before the outer one does, because
    // the end of the outer dialog enables the frame again.
    frameEnabledAfterInner = IsWindowEnabled(frame_);
    activeAfterInner = GetActiveWindow();
    script::PressButton(dlg, IDOK);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a)), IDOK);
  EXPECT_EQ(inner, IDOK);
  EXPECT_FALSE(frameEnabledAfterInner);
  EXPECT_EQ(activeAfterInner, outer);
  EXPECT_TRUE(IsWindowEnabled(frame_));
  EXPECT_EQ(GetActiveWindow(), frame_);
}

TEST_F(DialogTest, UnscriptedDialogsAnswerTheirDefaultAndNeverBlock) {
  Answer a;
  a.name = "既定";
  EXPECT_EQ(DialogBoxParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a)), IDOK);
  EXPECT_EQ(a.name, "既定");  // the default button went through the dialog procedure
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_FALSE(script::History()[0].scripted);

  // A procedure that ignores every button is still ended.
  EXPECT_EQ(DialogBoxParamA(nullptr, "TEST_DLG", frame_, StubbornProc, 0), IDCANCEL);
  // A script that presses nothing leaves the default to answer.
  script::OnDialog("図形", [](HWND) {});
  // The script was registered under "図形", which is the start of the title and not of the template
  // name, so a script can be found by part of the title.
  EXPECT_EQ(DialogBoxParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a)), IDOK);
  EXPECT_EQ(script::History().size(), 3u);
  // Index 2 is the third dialog shown. It counts as scripted although its script pressed nothing.
  EXPECT_TRUE(script::History()[2].scripted);
  EXPECT_TRUE(IsWindowEnabled(frame_));

  // Missing template and a control of an unknown class: -1, nothing shown.
  EXPECT_EQ(DialogBoxParamA(nullptr, "NO_SUCH_DLG", frame_, SettingsProc, 0), -1);
  // The Answer is null here, so this relies on WM_INITDIALOG not being sent when a control fails:
  // SettingsProc would write through it.
  EXPECT_EQ(DialogBoxParamA(nullptr, "BAD_DLG", frame_, SettingsProc, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(frame_));
}

TEST_F(DialogTest, DialogUnitsFollowTheDialogFont) {
  LONG base = GetDialogBaseUnits();
  EXPECT_EQ(LOWORD(base), 6);
  EXPECT_EQ(HIWORD(base), 12);
  Answer a;
  HWND dlg = CreateDialogParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a));
  ASSERT_NE(dlg, nullptr);
  // With base units of 6 by 12, x becomes x * 6 / 4 and y becomes y * 12 / 8, so both grow by
  // half: 4 to 6, 8 to 12, 200 to 300 and 100 to 150.
  RECT r{4, 8, 200, 100};
  MapDialogRect(dlg, &r);
  EXPECT_EQ(r.left, 6);
  EXPECT_EQ(r.top, 12);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 150);
  RECT c;
  // The template's 200 by 100 is the size of the client area; caption and frame come on top of it.
  GetClientRect(dlg, &c);
  EXPECT_EQ(c.right, 300);
  EXPECT_EQ(c.bottom, 150);
  // Window rectangles are in screen coordinates, so the client origin is taken off before
  // comparing with the template: 50 by 14 units give 75 by 21 pixels.
  GetWindowRect(GetDlgItem(dlg, IDOK), &r);
  POINT o{0, 0};
  ClientToScreen(dlg, &o);
  EXPECT_EQ(r.left - o.x, 135);  // 90 dialog units across
  EXPECT_EQ(r.right - r.left, 75);
  EXPECT_EQ(r.bottom - r.top, 21);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 100));  // WM_INITDIALOG returned TRUE
  DestroyWindow(dlg);
}

TEST_F(DialogTest, KeyboardNavigationFollowsTabStopsGroupsAndTheDefaultButton) {
  Answer a;
  HWND dlg = CreateDialogParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a));
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  // Hands a key message for the focused window straight to the dialog, past the queue. Shift isn't
  // part of the message but is read from the keyboard state, where 0x80 means down; the state is
  // cleared afterwards so that the next key isn't shifted.
  auto key = [&](UINT vk, bool shift = false) {
    BYTE keys[256] = {};
    if (shift) keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    MSG m{};
    m.hwnd = GetFocus();
    m.message = WM_KEYDOWN;
    m.wParam = vk;
    EXPECT_TRUE(IsDialogMessageA(dlg, &m));
    BYTE none[256] = {};
    SetKeyboardState(none);
  };
  HWND edit = GetDlgItem(dlg, 100);
  SetFocus(edit);
  std::vector<int> order;
  // Five steps from the edit visit each tab stop once and come back to it.
  for (int i = 0; i < 5; ++i) {
    key(VK_TAB);
    order.push_back(GetDlgCtrlID(GetFocus()));
  }
  // The second radio button has no tab stop; the static is skipped.
  EXPECT_EQ(order, (std::vector<int>{101, 102, IDOK, IDCANCEL, 100}));
  key(VK_TAB, true);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);

  SetFocus(GetDlgItem(dlg, 102));
  key(VK_RIGHT);  // within the group, and the automatic radio button is chosen
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 103);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 103), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 102), static_cast<UINT>(BST_UNCHECKED));
  // After 103 comes the static, which opens a new group, so the focus goes back to 102.
  key(VK_DOWN);  // wraps inside the group
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 102);

  // Typing reaches the edit; Enter presses the default button.
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  for (char ch : std::string("a\x82\xa0")) {  // "a" and a double-byte character typed as two bytes
    // The cast through unsigned char matters where char is signed: 0x82 would otherwise be
    // extended into a huge wParam.
    MSG m{edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0, 0, {0, 0}};
    IsDialogMessageA(dlg, &m);
  }
  char buf[16];
  GetDlgItemTextA(dlg, 100, buf, sizeof buf);
  EXPECT_STREQ(buf, "a\x82\xa0");
  key(VK_RETURN);
  EXPECT_EQ(a.name, "a\x82\xa0");
  EXPECT_FALSE(IsWindowVisible(dlg));  // EndDialog hid it
  // EndDialog only hides a dialog that has no modal loop, so the test destroys it.
  DestroyWindow(dlg);

  // Escape is Cancel; DM_SETDEFID moves the default.
  dlg = CreateDialogParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a));
  // The low word holds the id; the high word only says that there is a default button.
  EXPECT_EQ(LOWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)), IDOK);
  SendMessageA(dlg, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(LOWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)), IDCANCEL);
  // The default is also kept in the button styles, so moving it has to change both buttons.
  // BS_TYPEMASK cuts the style down to the button type.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_PUSHBUTTON));
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & BS_TYPEMASK,
            static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
  // With TRUE as lParam, wParam is the window to focus and not a direction.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 101)), TRUE);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
  DestroyWindow(dlg);
}

// Access keys: the letter after '&' or after the templates' 0x1E mark. A
// character the focused control does not take, or one typed with Alt,
// presses the button of that key, clicks a check box, or moves the focus on
// from a label; the edit under the focus keeps its plain characters.
TEST_F(DialogTest, AccessKeysPressClickOrMoveOnFromTheirControls) {
  Answer a;
  HWND dlg = CreateDialogParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a));
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SetDlgItemTextA(dlg, 101, "塗りつぶし(\x1EP\x1Fﾇ)");
  SetDlgItemTextA(dlg, 104, "説明(&D)");
  SetDlgItemTextA(dlg, IDCANCEL, "ｷｬﾝｾﾙ(&N)");
  SetDlgItemTextA(dlg, IDOK, "R&&D");  // "&&" is a plain '&': no key
  // Sends to whichever control has the focus at that moment, so the result of each call depends on
  // where the one before left the focus.
  auto type = [&](UINT msg, char ch) {
    MSG m{GetFocus(), msg, static_cast<WPARAM>(ch), 0, 0, {0, 0}};
    return IsDialogMessageA(dlg, &m);
  };
  HWND edit = GetDlgItem(dlg, 100);
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  type(WM_CHAR, 'p');
  char buf[16];
  GetDlgItemTextA(dlg, 100, buf, sizeof buf);
  EXPECT_STREQ(buf, "p") << "the edit takes its characters";
  EXPECT_EQ(IsDlgButtonChecked(dlg, 101), static_cast<UINT>(BST_UNCHECKED));
  type(WM_SYSCHAR, 'p');  // Alt+P
  EXPECT_EQ(IsDlgButtonChecked(dlg, 101), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
  type(WM_CHAR, 'P');  // the check box takes no characters: its own key again
  EXPECT_EQ(IsDlgButtonChecked(dlg, 101), static_cast<UINT>(BST_UNCHECKED));
  type(WM_CHAR, 'd');  // the label's key: the focus goes to the control after it
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
  type(WM_CHAR, 'd');  // from OK ("R&&D" has no key): the label's again, nothing is pressed
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
  EXPECT_TRUE(IsWindowVisible(dlg));
  // Cancel runs SettingsProc's IDCANCEL branch, and EndDialog there hides the window.
  type(WM_CHAR, 'n');
  EXPECT_FALSE(IsWindowVisible(dlg)) << "cancel pressed";
  DestroyWindow(dlg);
}

TEST_F(DialogTest, DialogItemIntegers) {
  Answer a;
  HWND dlg = CreateDialogParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a));
  struct Case {
    const char* text;
    BOOL isSigned;
    bool ok;
    UINT value;
  } cases[] = {{"42", FALSE, true, 42},
               {" -17 ", TRUE, true, static_cast<UINT>(-17)},
               {"-17", FALSE, false, 0},
               {"12a", TRUE, false, 0},
               {"", TRUE, false, 0},
               {"4294967295", FALSE, true, 4294967295u},
               {"4294967296", FALSE, false, 0},
               {"2147483648", TRUE, false, 0}};
  // The limits are those of 32 bits: 4294967295 still fits unsigned and one more doesn't, while
  // 2147483648 is one above the signed maximum. A refused text gives 0, and blanks around a number
  // are accepted.
  for (const Case& c : cases) {
    SetDlgItemTextA(dlg, 100, c.text);
    // Starts non-zero, so a call that left it untouched would look like a success and fail the
    // refused cases.
    BOOL ok = 2;
    UINT v = GetDlgItemInt(dlg, 100, &ok, c.isSigned);
    EXPECT_EQ(ok != FALSE, c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  SetDlgItemInt(dlg, 100, static_cast<UINT>(-5), TRUE);
  char buf[8];
  GetDlgItemTextA(dlg, 100, buf, sizeof buf);
  EXPECT_STREQ(buf, "-5");
  DestroyWindow(dlg);
}

TEST_F(DialogTest, MenusFromResourcesWalkAndChange) {
  HMENU bar = LoadMenuA(nullptr, "TEST_MENU");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 201u);
  EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));  // a pop-up
  // For a pop-up the item count sits in the high byte above the flags: 3 entries give 0x300, plus
  // MF_POPUP.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (3u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuState(bar, 202, MF_BYCOMMAND), MF_GRAYED);  // found inside the pop-up
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
  char buf[32];
  EXPECT_EQ(GetMenuStringA(bar, 301, buf, sizeof buf, MF_BYCOMMAND), 12);
  EXPECT_STREQ(buf, "グリッド(&G)");
  // A buffer of 7 leaves 6 bytes for text after the terminator, which is three double-byte
  // characters.
  EXPECT_EQ(GetMenuStringA(bar, 301, buf, 7, MF_BYCOMMAND), 6);  // cut on a character boundary
  EXPECT_STREQ(buf, "グリッ");
  // The return value is the state before the call, and the resource has 301 checked.
  EXPECT_EQ(CheckMenuItem(bar, 301, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
  EXPECT_EQ(EnableMenuItem(bar, 202, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);

  // Inserts before the named item, so the order becomes 201, separator, 203, 202.
  ASSERT_TRUE(InsertMenuA(file, 202, MF_BYCOMMAND | MF_STRING, 203, "名前を付けて保存(&A)"));
  EXPECT_EQ(GetMenuItemID(file, 2), 203u);
  EXPECT_EQ(GetMenuItemID(file, 3), 202u);
  ASSERT_TRUE(ModifyMenuA(file, 203, MF_BYCOMMAND | MF_STRING, 204, "上書き"));
  EXPECT_EQ(GetMenuItemID(file, 2), 204u);
  // Only the flag is read back and the menu is never drawn here, so the handle needn't name a real
  // bitmap.
  HBITMAP fakeBitmap = reinterpret_cast<HBITMAP>(0x1234);
  ASSERT_TRUE(ModifyMenuA(file, 204, MF_BYCOMMAND | MF_BITMAP, 204, reinterpret_cast<LPCSTR>(fakeBitmap)));
  EXPECT_TRUE(GetMenuState(file, 204, MF_BYCOMMAND) & MF_BITMAP);
  ASSERT_TRUE(DeleteMenu(file, 204, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(file), 3);
  // Fetched before the removal, after which the bar no longer leads to it.
  HMENU view = GetSubMenu(bar, 1);
  ASSERT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));  // removed, not destroyed
  EXPECT_TRUE(IsMenu(view));
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "表示(&V)"));
  ASSERT_TRUE(DeleteMenu(bar, 1, MF_BYPOSITION));  // deleted with its pop-up
  EXPECT_FALSE(IsMenu(view));

  // The bar of a window takes a line of its client area and goes with it.
  RECT before, after;
  GetClientRect(frame_, &before);
  ASSERT_TRUE(SetMenu(frame_, bar));
  GetClientRect(frame_, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(GetMenu(frame_), bar);
  // Destroying the frame destroys its menu too. frame_ is then cleared so that TearDown doesn't
  // use the old handle.
  DestroyWindow(frame_);
  frame_ = nullptr;
  EXPECT_FALSE(IsMenu(bar));
}

TEST_F(DialogTest, MenuPicksAndAcceleratorsReachWmCommand) {
  HMENU bar = LoadMenuA(nullptr, "TEST_MENU");
  SetMenu(frame_, bar);
  HACCEL acc = LoadAcceleratorsA(nullptr, "TEST_ACC");
  ASSERT_NE(acc, nullptr);
  // With no buffer the call only returns the number of entries.
  EXPECT_EQ(CopyAcceleratorTableA(acc, nullptr, 0), 4);
  auto pump = [] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  };
  pump();
  // Cleared after pumping, so messages from setting up the window aren't taken for the pick's.
  g_frame.clear();
  EXPECT_TRUE(script::PickMenuItem(frame_, 201));
  pump();
  ASSERT_FALSE(g_frame.empty());
  EXPECT_EQ(g_frame.front().first, static_cast<UINT>(WM_INITMENU));
  EXPECT_EQ(g_frame.back().first, static_cast<UINT>(WM_COMMAND));
  // The high word is 0 for a command from a menu and 1 for one from an accelerator, as in the
  // table below.
  EXPECT_EQ(g_frame.back().second, MAKEWPARAM(201, 0));
  // The window grays 202 as its pop-up opens: the pick does nothing.
  g_frame.clear();
  EXPECT_FALSE(script::PickMenuItem(frame_, 202));
  pump();
  // Opening the menu is still logged, so the last record is one of those messages and not a
  // command.
  EXPECT_NE(g_frame.back().first, static_cast<UINT>(WM_COMMAND));

  struct Case {
    bool ctrl, shift;
    UINT vk;
    UINT msg;
    int translated;
    WPARAM command;  // 0: none
  } cases[] = {
      {true, false, 'O', WM_KEYDOWN, 1, MAKEWPARAM(201, 1)},
      {false, false, 'O', WM_KEYDOWN, 0, 0},  // Ctrl is part of the key
      {true, true, 'O', WM_KEYDOWN, 0, 0},    // and so is Shift
      {true, false, 'S', WM_KEYDOWN, 1, 0},   // disabled item: taken, no command
      {false, false, VK_F5, WM_KEYDOWN, 1, MAKEWPARAM(500, 1)},
      {true, true, 'G', WM_KEYDOWN, 1, MAKEWPARAM(301, 1)},  // the entry that ends the table
      {false, false, VK_F5, WM_KEYUP, 0, 0},
  };
  for (const Case& c : cases) {
    BYTE keys[256] = {};
    if (c.ctrl) keys[VK_CONTROL] = 0x80;
    if (c.shift) keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    g_frame.clear();
    MSG m{frame_, c.msg, c.vk, 0, 0, {0, 0}};
    // The result says whether the key was taken, not whether a command was sent: Ctrl+S gives 1
    // while item 202 is grayed. F5 maps to 500, which isn't in the menu, and its command is sent
    // all the same.
    EXPECT_EQ(TranslateAcceleratorA(frame_, acc, &m), c.translated) << c.vk;
    WPARAM got = 0;
    // No pumping is needed, as the command reaches FrameProc before the call returns. Zero stays
    // if there was none.
    for (auto& f : g_frame)
      if (f.first == WM_COMMAND) got = f.second;
    EXPECT_EQ(got, c.command) << c.vk;
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
  g_allowSave = true;  // once enabled, Ctrl+S works
  BYTE ctrl[256] = {};
  ctrl[VK_CONTROL] = 0x80;
  SetKeyboardState(ctrl);
  g_frame.clear();
  MSG m{frame_, WM_KEYDOWN, 'S', 0, 0, {0, 0}};
  // FrameProc enables 202 during this call, when the pop-up's init message arrives, so nothing has
  // to touch the menu beforehand.
  EXPECT_EQ(TranslateAcceleratorA(frame_, acc, &m), 1);
  EXPECT_EQ(g_frame.back(), (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(202, 1)}));
  SetKeyboardState(none);
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
  EXPECT_EQ(TranslateAcceleratorA(frame_, acc, &m), 0);
}

TEST_F(DialogTest, ShortcutMenusAreAnsweredByScript) {
  HMENU pop = CreatePopupMenu();
  AppendMenuA(pop, MF_STRING, 11, "切り取り");
  AppendMenuA(pop, MF_STRING | MF_GRAYED, 12, "貼り付け");
  auto pump = [] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  };
  pump();
  g_frame.clear();
  EXPECT_TRUE(TrackPopupMenu(pop, TPM_RIGHTBUTTON, 10, 10, 0, frame_, nullptr));  // unscripted: dismissed
  pump();
  EXPECT_EQ(g_frame.size(), 1u);  // only WM_INITMENUPOPUP
  script::OnPopupMenu("切り取り", 11u);
  EXPECT_TRUE(TrackPopupMenu(pop, TPM_RIGHTBUTTON, 10, 10, 0, frame_, nullptr));
  pump();
  EXPECT_EQ(g_frame.back(), (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(11, 0)}));
  script::OnPopupMenu("", 12u);  // grayed: not chosen
  // With TPM_RETURNCMD the choice is the return value, and 0 means that nothing was chosen.
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD, 0, 0, 0, frame_, nullptr), 0);
  script::OnPopupMenu("", 11u);
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD | TPM_CENTERALIGN, 0, 0, 0, frame_, nullptr), 11);
  // Each of the four calls leaves a record, dismissed or not.
  ASSERT_EQ(script::History().size(), 4u);
  EXPECT_EQ(script::History()[0].kind, "popupmenu");
  EXPECT_FALSE(script::History()[0].scripted);
  EXPECT_EQ(script::History()[1].answer, 11);
  // The pop-up belongs to no window or bar, so nothing else would destroy it.
  DestroyMenu(pop);
}

namespace {
int g_filtered = 0;
LRESULT CALLBACK CountFilter(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  // Takes only the one private message the test posts. Everything else is handed on, so the
  // dialog's own input still works.
  if (code == MSGF_DIALOGBOX && m->message == WM_USER + 77) {
    ++g_filtered;
    return 1;  // taken: the dialog never sees it
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}
int g_seen = 0;
LRESULT CALLBACK PassingFilter(int code, WPARAM wp, LPARAM lp) {
  ++g_seen;
  return CallNextHookEx(nullptr, code, wp, lp);  // no handle of its own: on from itself
}
}  // namespace

TEST_F(DialogTest, ModalLoopRunsTheMessageFilterAndPassesAQuitOn) {
  HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, CountFilter, nullptr, 0);
  ASSERT_NE(hook, nullptr);
  // A later filter that hands every message on leaves the earlier one its say.
  g_seen = 0;
  // The newest hook is called first, so the message gets to CountFilter only through
  // PassingFilter's CallNextHookEx.
  HHOOK later = SetWindowsHookExA(WH_MSGFILTER, PassingFilter, nullptr, 0);
  ASSERT_NE(later, nullptr);
  g_filtered = 0;
  Answer a;
  script::OnDialog("TEST_DLG", [&](HWND dlg) {
    // Posted from the script so that the dialog's own loop fetches it and runs the filters on it.
    PostMessageA(dlg, WM_USER + 77, 0, 0);
    PostQuitMessage(3);  // the dialog ends and the quit stays for the outer loop
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TEST_DLG", frame_, SettingsProc, reinterpret_cast<LPARAM>(&a)), IDOK);
  EXPECT_EQ(g_filtered, 1);
  EXPECT_GE(g_seen, 1);
  // The hooks belong to the thread and not to the dialog, so they would go on running in later
  // tests.
  UnhookWindowsHookEx(later);
  UnhookWindowsHookEx(hook);
  MSG m;
  bool quit = false;
  // Looks for the quit without dispatching anything; its wParam must still be the 3 given to
  // PostQuitMessage.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(m.wParam, 3u);
    }
  EXPECT_TRUE(quit);
}
