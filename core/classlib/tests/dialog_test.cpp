/*
 * Drives modal and modeless dialogs through opening, input, closing and failure. Dialogs, their
 * controls and their event bindings are namespace-scope objects that attach to one another in
 * their constructors, and each window procedure hands its messages to its own dialog's DefWndProc.
 * A modal Create returns only once the dialog has ended, so the tests that act on an open dialog
 * first register a script::OnDialog callback to play the user, then check the results after
 * Create. The dialog objects and the handlers' counters and switches outlive a single test, so a
 * test sets the ones it depends on before opening anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/control.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "platform/base/sjis.h"
#include "platform/kernel/module.h"
#include "platform/user/user.h"

namespace {

// An edit field and the OK button of TEST_DLG in small: the field copies its
// text into a bounded variable, the button accepts the dialog.
class Field : public C_CONTROL {
 public:
  Field(C_WINDOW* owner, int id, char* var, size_t size) : m_var(var), m_size(size) { Regist(owner, id, CLIB_CK_EDIT); }
  // Looks the handle up from the dialog passed in, because each opening makes a new window and the
  // old handle is then dead.
  void Init(HWND dialog) override { m_hwnd = GetDlgItem(dialog, Id()); }
  // The nonzero answer matters: OkButton closes the dialog only when the window's Input succeeds.
  int Input() override {
    char text[256];
    GetWindowTextA(m_hwnd, text, sizeof text);
    sjis::CopyBounded(m_var, m_size, text);
    return 1;
  }
  char* m_var;
  size_t m_size;
};

class OkButton : public C_CONTROL {
 public:
  explicit OkButton(C_WINDOW* owner) { Regist(owner, IDOK, CLIB_CK_PUSHBUTTON); }
  // The order of the conditions counts: input is gathered only for the OK command, and the dialog
  // closes only after that input was accepted, so the variables are filled before Create returns.
  void DefCntrProc(HWND, unsigned int msg, unsigned int wParam, long) override {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK && Window()->Input()) Window()->Close();
  }
};

// Declared ahead because the dialog object needs the procedure's address while the procedure's
// body needs the dialog object.
INT_PTR TestProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX TestDialog(30, TestProc, "TEST_DLG");
INT_PTR TestProc(HWND h, UINT m, WPARAM w, LPARAM l) { return TestDialog.DefWndProc(h, m, unsigned(w), long(l)); }
// Room for three double-byte characters: they take six bytes and the terminator a seventh, while a
// fourth character would need nine in all.
char typed[8];
Field field(&TestDialog, 101, typed, sizeof typed);
OkButton ok(&TestDialog);

// Starts at -1 so that a handler that never ran can be told from one that saw ModalActive at 0.
int modalDuringInit = -1;
int inits = 0;
int OnInit(unsigned int number, unsigned int, long) {
  EXPECT_EQ(number, 30u);
  modalDuringInit = ModalActive;
  ++inits;
  return 1;
}
C_EVENT testInit(&TestDialog, OnInit, unsigned(CLIB_EV_CREATE));

// The close handler's answer: 0 refuses, 1 agrees. It is shared by the tests that open TestDialog,
// so a test that sets it to 0 must set it back before the dialog can close.
int allowClose = 1;
int closes = 0;
// Counts refused requests as well as granted ones.
int OnClose(unsigned int, unsigned int, long) {
  ++closes;
  return allowClose;
}
C_EVENT testClose(&TestDialog, OnClose, unsigned(CLIB_EV_CLOSE));

// Points App at the running program's own module for the length of a test. The destructor puts the
// former instance back even when a failed ASSERT leaves the test early.
struct UseTestModule {
  UseTestModule() : saved(App.Instance()) { App.Instance(GetModuleHandleA(nullptr)); }
  ~UseTestModule() { App.Instance(saved); }
  HINSTANCE saved;
};

}  // namespace

TEST(ModalDialog, AnsweredByScript) {
  UseTestModule use;
  script::Reset();
  std::memset(typed, 0, sizeof typed);
  inits = 0;
  bool sawOpen = false;
  // Runs inside Create below, so the locals it captures by reference are still alive.
  script::OnDialog("TEST_DLG", [&](HWND dlg) {
    sawOpen = TestDialog.Hwnd() == dlg && IsWindow(dlg);
    SetDlgItemTextA(dlg, 101, "図面の名前");  // longer than the variable
    // Sets off the whole chain: OkButton gets the command, Field copies its text into typed, and
    // Close asks OnClose, which agrees.
    script::PressButton(dlg, IDOK);
  });
  EXPECT_EQ(TestDialog.Create(), 1);
  EXPECT_TRUE(sawOpen);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(modalDuringInit, 1);
  EXPECT_EQ(ModalActive, 0);
  EXPECT_EQ(TestDialog.Hwnd(), nullptr);
  EXPECT_EQ(TestDialog.FirstOpen(), 0);
  // Cut to the variable, on a character boundary.
  EXPECT_STREQ(typed, "図面の");
  // An ASSERT, since back() on an empty history would be undefined.
  ASSERT_FALSE(script::History().empty());
  EXPECT_EQ(script::History().back().caption, "TEST_DLG");
  script::Reset();
}

TEST(ModalDialog, CloseHandlerAnsweringZeroKeepsItOpen) {
  UseTestModule use;
  script::Reset();
  closes = 0;
  bool stayed = false;
  RECT before{}, after{};
  script::OnDialog("TEST_DLG", [&](HWND dlg) {
    GetWindowRect(dlg, &before);
    allowClose = 0;
    // Refused by OnClose, so the dialog must still be open, visible and in its old place
    // afterwards.
    SendMessageA(dlg, WM_CLOSE, 0, 0);
    stayed = IsWindow(dlg) && IsWindowVisible(dlg) && TestDialog.Hwnd() == dlg;
    GetWindowRect(dlg, &after);
    allowClose = 1;
    // Moved by the user before it closes: the next opening comes back here.
    MoveWindow(dlg, 40, 50, before.right - before.left, before.bottom - before.top, TRUE);
    TestDialog.Close();
  });
  EXPECT_EQ(TestDialog.Create(), 1);
  // One refused WM_CLOSE and one granted Close.
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(EqualRect(&before, &after));

  // Reopened where it was closed, exactly its size again (no sizing border).
  RECT again{};
  script::OnDialog("TEST_DLG", [&](HWND dlg) {
    GetWindowRect(dlg, &again);
    script::PressButton(dlg, IDOK);
  });
  EXPECT_EQ(TestDialog.Create(), 1);
  EXPECT_EQ(again.left, 40);
  EXPECT_EQ(again.top, 50);
  // Sizes are compared as differences because the window now stands at another position than when
  // before was taken.
  EXPECT_EQ(again.right - again.left, before.right - before.left);
  EXPECT_EQ(again.bottom - again.top, before.bottom - before.top);
  script::Reset();
}

namespace {
INT_PTR Cancel12Proc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX Cancel12Dialog(36, Cancel12Proc, "CANCEL12_DLG");
INT_PTR Cancel12Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Cancel12Dialog.DefWndProc(h, m, unsigned(w), long(l));
}
int cancel12Allow = 1, cancel12Closes = 0;
int Cancel12Close(unsigned int, unsigned int, long) {
  ++cancel12Closes;
  return cancel12Allow;
}
C_EVENT cancel12Close(&Cancel12Dialog, Cancel12Close, unsigned(CLIB_EV_CLOSE));

// Escape typed into the dialog's field, and what it has queued run.
void TypeEscape(HWND dlg) {
  // The key message is built by hand and given straight to IsDialogMessageA, which turns Escape
  // into a Cancel command.
  MSG key{GetDlgItem(dlg, 101), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  IsDialogMessageA(dlg, &key);
  // Visibility is tested before each message is taken, so once the dialog has closed the rest of
  // the queue is left alone.
  for (MSG m; IsWindowVisible(dlg) && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&m);
}
}  // namespace

// Escape in a dialog without a control of the Cancel id is the close box:
// the close handler decides, and is asked once.
TEST(ModalDialog, EscapeWithoutACancelIdAsksTheCloseHandler) {
  UseTestModule use;
  script::Reset();
  cancel12Closes = 0;
  bool stayed = false;
  int askedWhenRefused = 0;
  script::OnDialog("CANCEL12_DLG", [&](HWND dlg) {
    SetFocus(GetDlgItem(dlg, 101));
    cancel12Allow = 0;
    TypeEscape(dlg);
    stayed = IsWindowVisible(dlg) && Cancel12Dialog.Hwnd() == dlg;
    // Noted between the two key presses: the final total of 2 alone would not show that the
    // refused one asked just once.
    askedWhenRefused = cancel12Closes;
    cancel12Allow = 1;
    TypeEscape(dlg);
  });
  EXPECT_EQ(Cancel12Dialog.Create(), 1);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(askedWhenRefused, 1);
  EXPECT_EQ(cancel12Closes, 2);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].answer, 1) << "ended by its close handling";
  script::Reset();
}

namespace {
INT_PTR SizeProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX SizeDialog(31, SizeProc, "SIZE_DLG");
INT_PTR SizeProc(HWND h, UINT m, WPARAM w, LPARAM l) { return SizeDialog.DefWndProc(h, m, unsigned(w), long(l)); }
}  // namespace

// Compares two successive openings, so no absolute size is assumed: a dialog 200 wide at the first
// must be 201 wide at the second.
TEST(ModalDialog, SizingBorderGrowsByOneAtEachOpening) {
  UseTestModule use;
  RECT r1{}, r2{};
  script::OnDialog("SIZE_DLG", [&](HWND dlg) {
    GetWindowRect(dlg, &r1);
    SizeDialog.Close();
  });
  ASSERT_EQ(SizeDialog.Create(), 1);
  script::OnDialog("SIZE_DLG", [&](HWND dlg) {
    GetWindowRect(dlg, &r2);
    SizeDialog.Close();
  });
  ASSERT_EQ(SizeDialog.Create(), 1);
  EXPECT_EQ(r2.right - r2.left, r1.right - r1.left + 1);
  EXPECT_EQ(r2.bottom - r2.top, r1.bottom - r1.top + 1);
  script::Reset();
}

namespace {
INT_PTR MissingProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX Missing(32, MissingProc, "NO_SUCH_DLG");
INT_PTR MissingProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Missing.DefWndProc(h, m, unsigned(w), long(l)); }

INT_PTR PluginProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX PluginDialog(33, PluginProc, "PLUGIN_DLG");
INT_PTR PluginProc(HWND h, UINT m, WPARAM w, LPARAM l) { return PluginDialog.DefWndProc(h, m, unsigned(w), long(l)); }

// Builds a Windows path from the build directory: /out/x becomes
// C:\out\x\testplugins\TestPlug.dll.
std::string PluginPath() {
  std::string w = "C:" + std::string(TEKUMA_BINARY_DIR) + "/testplugins/TestPlug.dll";
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}
}  // namespace

TEST(ModalDialog, FailureIsReportedAndPluginTemplatesAreFound) {
  UseTestModule use;
  script::Reset();
  EXPECT_EQ(Missing.Create(), 0);
  // A failed opening must leave the modal state as it was, with a parent or without.
  EXPECT_EQ(ModalActive, 0);
  C_WINDOW parent;
  EXPECT_EQ(Missing.Create(&parent), 0);
  EXPECT_EQ(ModalActive, 0);
  EXPECT_TRUE(script::History().empty());  // nothing was shown

  // A plug-in's dialog, opened with a parent, from the plug-in's module.
  EXPECT_EQ(PluginDialog.Create(&parent), 0);
  ASSERT_EQ(App.LoadDLL(PluginPath().c_str()), 1);
  EXPECT_EQ(PluginDialog.Create(&parent), 1);
  EXPECT_EQ(PluginDialog.GetParent(), &parent);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].caption, "PLUGIN_DLG");
  EXPECT_EQ(PluginDialog.Create(), 1);  // and without one
  App.FreeDLL();
  script::Reset();
}

// ---- Modeless dialogs -----------------------------------------------------

namespace {
INT_PTR ToolProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOG ToolDialog(34, ToolProc, "TOOL_DLG");
INT_PTR ToolProc(HWND h, UINT m, WPARAM w, LPARAM l) { return ToolDialog.DefWndProc(h, m, unsigned(w), long(l)); }

INT_PTR NoneProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOG NoDialog(35, NoneProc, "NO_SUCH_DLG");
INT_PTR NoneProc(HWND h, UINT m, WPARAM w, LPARAM l) { return NoDialog.DefWndProc(h, m, unsigned(w), long(l)); }

bool InModelessList(HWND h) {
  LIST* l = CLIB_ModelessList();
  // The list stores the handles themselves, so Get yields a pointer to an HWND.
  for (int i = 0; i < l->Count(); ++i)
    if (*static_cast<HWND*>(l->Get(i)) == h) return true;
  return false;
}
// Works the opposite way to allowClose: nonzero makes the close handler answer 0 and refuse.
int keepOpen = 1;
int ToolClose(unsigned int, unsigned int, long) { return keepOpen ? 0 : 1; }
C_EVENT toolClose(&ToolDialog, ToolClose, unsigned(CLIB_EV_CLOSE));
}  // namespace

TEST(ModelessDialog, OpenPumpCommandsAndClose) {
  UseTestModule use;
  EXPECT_EQ(NoDialog.Create(), 0);
  EXPECT_EQ(NoDialog.Abort(), 0);

  C_WINDOW parent;
  ASSERT_EQ(ToolDialog.Create(&parent), 1);
  // Kept in a local because Hwnd() becomes null on closing, while the old handle is still needed
  // to check that the window is gone.
  HWND h = ToolDialog.Hwnd();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_TRUE(InModelessList(h));
  EXPECT_EQ(GetWindow(h, GW_OWNER), App.Hwnd());  // owned by the main window, not the parent
  EXPECT_EQ(ToolDialog.GetParent(), &parent);
  EXPECT_EQ(ToolDialog.Create(), 1);  // already open: only activated
  EXPECT_EQ(ToolDialog.Hwnd(), h);

  // A command posted while a long operation runs is learnt through Abort.
  EXPECT_EQ(ToolDialog.Abort(), 0);
  // Posted, not sent, so it waits in the queue until Abort pumps it and returns the command's id.
  PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(ToolDialog.Abort(), IDOK);

  // The close handler vetoes, then agrees.
  keepOpen = 1;
  ToolDialog.Close();
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(InModelessList(h));
  keepOpen = 0;
  ToolDialog.Close();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(InModelessList(h));
  EXPECT_EQ(ToolDialog.Hwnd(), nullptr);
  EXPECT_EQ(ToolDialog.Abort(), 0);
}

TEST(ModelessDialog, PumpWithoutModelessDialogsStillDispatches) {
  // A modeless dialog left open by an earlier test would defeat the purpose here, so the test
  // stops at once.
  ASSERT_EQ(CLIB_ModelessList()->Count(), 0);
  HWND label = CreateWindowExA(0, "static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(label, nullptr);
  // Static because the posted message carries only the pointer; the text must still exist when it
  // is dispatched.
  static const char text[] = "済";
  PostMessageA(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  // A second message, so the pump has to empty the queue and not stop after the first.
  PostMessageA(label, WM_NULL, 0, 0);
  CLIB_PumpMessages();
  char got[8] = {};
  GetWindowTextA(label, got, sizeof got);
  EXPECT_STREQ(got, "済");
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  DestroyWindow(label);
}

namespace {
INT_PTR TabProc(HWND, UINT, WPARAM, LPARAM);
C_DIALOGBOX TabDialog(36, TabProc, "TOOL_DLG");
INT_PTR TabProc(HWND h, UINT m, WPARAM w, LPARAM l) { return TabDialog.DefWndProc(h, m, unsigned(w), long(l)); }

// A control on a tab page that records what reaches it.
class PageProbe : public C_CONTROL {
 public:
  PageProbe(C_WINDOW* owner, int id, int tab, int page) {
    Regist(owner, id, CLIB_CK_STATIC);
    TabId(tab);
    TabItem(page);
  }
  // Records the request without touching a window, so the probes work with no real control behind
  // them.
  void Visible(int on) override { shown = on; }
  void DefCntrProc(HWND from, unsigned int msg, unsigned int wParam, long lParam) override {
    if (msg == WM_COMMAND) {
      lastFrom = from;
      lastWord = wParam;
      lastLong = lParam;
    }
  }
  // -1 means Visible was never called, apart from 0 for hidden and 1 for shown.
  int shown = -1;
  HWND lastFrom = nullptr;
  unsigned int lastWord = 0;
  long lastLong = 0;
};
// Two pages of tab 500 and one control that belongs to no tab, which a page change must leave
// alone.
PageProbe page0(&TabDialog, 601, 500, 0), page1(&TabDialog, 602, 500, 1), noTab(&TabDialog, 603, -1, -1);
}  // namespace

TEST(ModalDialog, TabSelectionShowsItsPageAndReachesTheControls) {
  UseTestModule use;
  script::OnDialog("TOOL_DLG", [&](HWND dlg) {
    // Opening shows page 0 of every tab.
    EXPECT_EQ(page0.shown, 1);
    EXPECT_EQ(page1.shown, 0);
    HWND tab = CreateWindowExA(0, "SysTabControl32", "", WS_CHILD, 0, 0, 50, 20, dlg,
                               reinterpret_cast<HMENU>(uintptr_t(500)), nullptr, nullptr);
    // A real tab control answers its current page only once it has pages.
    for (const char* title : {"一", "二"}) {
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(title);
      SendMessageA(tab, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
    }
    // Clears what the opening recorded, so the checks below see only the effect of the
    // notification.
    page0.shown = page1.shown = noTab.shown = -1;
    NMHDR nm{tab, 500, UINT(-551)};
    SendMessageA(dlg, WM_NOTIFY, 500, reinterpret_cast<LPARAM>(&nm));
    // The tab's current page (0 here) is shown, the others of that tab hidden.
    EXPECT_EQ(page0.shown, 1);
    EXPECT_EQ(page1.shown, 0);
    EXPECT_EQ(noTab.shown, -1);
    EXPECT_EQ(GetFocus(), tab);
    // Every control hears of it as a command from the tab.
    EXPECT_EQ(page1.lastFrom, tab);
    // The low word is the tab's id and the high word is 1: 500 + 65536 = 66036.
    EXPECT_EQ(page1.lastWord, 500u | (1u << 16));
    EXPECT_EQ(page1.lastLong, long(reinterpret_cast<intptr_t>(tab)));
    TabDialog.Close();
  });
  EXPECT_EQ(TabDialog.Create(), 1);
  script::Reset();
}
