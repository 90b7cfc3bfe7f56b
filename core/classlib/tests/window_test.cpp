#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/control.h"
#include "core/classlib/event.h"
#include "core/classlib/menu.h"
#include "core/classlib/tests/bindings.h"
#include "core/classlib/tests/testwindow.h"
#include "core/classlib/window.h"
#include "platform/kernel/module.h"
#include "platform/kernel/resource.h"
#include "platform/user/user.h"

namespace {

struct Seen {
  unsigned int number = 0, code = 0;
  int calls = 0;
  unsigned short word = 0;
  LONG longMail = 0;
};
Seen seen;
C_WINDOW* mailWindow = nullptr;

int Record(unsigned int number, unsigned int code, long) {
  seen.number = number;
  seen.code = code;
  ++seen.calls;
  if (mailWindow) {
    seen.word = mailWindow->GetWordMail();
    seen.longMail = mailWindow->GetLongMail();
  }
  return 7;
}
int Second(unsigned int, unsigned int, long) { return 99; }
int Veto(unsigned int, unsigned int, long) { return 0; }

}  // namespace

TEST(WindowMessages, TableMapsMessagesToEvents) {
  struct Case {
    uint32_t msg, code;
  } cases[] = {
      {WM_MOUSEMOVE, 19},     {WM_LBUTTONDOWN, 11}, {WM_RBUTTONUP, 13},
      {WM_MBUTTONDBLCLK, 25}, {WM_NCLBUTTONUP, 31}, {WM_NCMBUTTONDBLCLK, 38},
      {WM_CREATE, 1},         {WM_INITDIALOG, 1},   {WM_CLOSE, 2},
      {WM_KILLFOCUS, 5},      {0x1404, 46},         {0x1406, 48},
      {0x1501, 21},           {0x1502, 22},         {0x1503, 20},
      {WM_DROPFILES, 50},     {WM_MOUSEWHEEL, 51},  {WM_COMMAND, 0},
      {WM_TIMER, 0},          {0x1407, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CLIB_EventOf(c.msg), c.code) << std::hex << c.msg;
  int n = 0;
  while (CLIB_MessageTable[n].message != 0) ++n;
  EXPECT_EQ(n, 38);
}

TEST(WindowEvents, FirstBindingDecidesAndUnboundAnswersOne) {
  C_WINDOW w;
  w.Init(CLIB_MAINWINDOW, 42);
  EXPECT_EQ(w.EventProc(42, 3, 0), 1);  // nothing bound: the default goes on
  C_EVENT a(&w, Record, 3u);
  C_EVENT b(&w, Second, 3u);
  seen = {};
  EXPECT_EQ(w.EventProc(42, 3, 0), 7);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.number, 42u);
  EXPECT_EQ(seen.code, 3u);
  // An unmapped message looks up code 0.
  EXPECT_EQ(w.EventProc(42, CLIB_EventOf(WM_TIMER), 0), 1);
}

TEST(WindowEvents, CopySharesListsAndOutlivesNothing) {
  C_WINDOW w;
  w.Init(CLIB_MAINWINDOW, 1);
  {
    C_WINDOW copy(w);
    C_EVENT e(&w, Veto, 2u);
    EXPECT_EQ(copy.EventProc(1, 2, 0), 0);  // the copy sees the original's binding
  }
  // The copy is gone; the original's lists are intact.
  EXPECT_EQ(w.EventProc(1, 2, 0), 0);
  EXPECT_EQ(w.Event()->Count(), 1);
}

TEST(WindowMail, PostMailIsHandledWhenItReturns) {
  TestWindow target(5), sender(6);
  ASSERT_EQ(target.Create(), 1);
  C_EVENT e(&target, Record, unsigned(CLIB_EV_MAIL));
  mailWindow = &target;
  seen = {};
  sender.PostMail(0x1234, 0x7654321L, &target);
  EXPECT_EQ(seen.calls, 1);  // no pump needed
  EXPECT_EQ(seen.code, 46u);
  EXPECT_EQ(seen.number, 5u);
  EXPECT_EQ(seen.word, 0x1234);
  EXPECT_EQ(seen.longMail, 0x7654321);
  // Null target: the parent; a parent without a window gets nothing.
  sender.SetParent(&target);
  sender.SendMail(9, nullptr);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.word, 9);
  TestWindow closed(7);
  sender.SendMail(1, &closed);
  EXPECT_EQ(seen.calls, 2);
  mailWindow = nullptr;
  DestroyWindow(target.Hwnd());
}

TEST(WindowClose, HandlerAnsweringZeroKeepsItOpen) {
  TestWindow w(8);
  ASSERT_EQ(w.Create(), 1);
  HWND h = w.Hwnd();
  {
    C_EVENT veto(&w, Veto, 2u);
    w.Close();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(w.Hwnd(), h);
  }
  // A window without the veto closes: a fresh object with no bindings.
  TestWindow other(9);
  ASSERT_EQ(other.Create(), 1);
  HWND h2 = other.Hwnd();
  other.Close();
  EXPECT_FALSE(IsWindow(h2));
  EXPECT_EQ(other.Hwnd(), nullptr);
  DestroyWindow(h);
}

TEST(WindowPlace, SizeIsOneMoreThanTheExtentAndCentringStaysOnScreen) {
  TestWindow w(10);
  ASSERT_EQ(w.Create(), 1);
  w.Move(10, 20, 100, 80);
  w.GetSize();
  EXPECT_EQ(w.Left(), 10);
  EXPECT_EQ(w.Top(), 20);
  EXPECT_EQ(w.Width(), 101);
  EXPECT_EQ(w.Height(), 81);
  RECT cr;
  GetClientRect(w.Hwnd(), &cr);
  EXPECT_EQ(w.ClientW(), cr.right);
  EXPECT_LT(w.ClientW(), 100);  // less the frame
  // Larger than the screen: pushed left of the screen's edge.
  int sw = Display.Width();
  C_WINDOW ref;  // centred on a reference window (its stored place)
  ref.Left(0);
  ref.Top(0);
  ref.Width(400);
  ref.Height(300);
  w.SetParent(&ref);
  w.Move(0, 0, sw + 200, 50);
  w.Center();
  EXPECT_EQ(w.Top(), 125);
  EXPECT_EQ(w.Left(), sw - (sw + 200));
  RECT wr;
  GetWindowRect(w.Hwnd(), &wr);
  EXPECT_EQ(wr.left, -200);
  // Without a reference, centred on the screen.
  w.SetParent(nullptr);
  w.CenterScreen();
  EXPECT_EQ(w.Left(), -100);
  // Without a window nothing is measured.
  C_WINDOW none;
  none.GetSize();
  EXPECT_EQ(none.Width(), 0);
  DestroyWindow(w.Hwnd());
}

TEST(WindowTitle, ReadsAtMostOneHundredCharacters) {
  TestWindow w(11);
  ASSERT_EQ(w.Create(), 1);
  std::string longTitle(150, 'x');
  w.Title(&longTitle[0]);
  EXPECT_EQ(std::strlen(w.Title()), 100u);
  char t[] = "図面";
  w.Title(t);
  EXPECT_STREQ(w.Title(), "図面");
  DestroyWindow(w.Hwnd());
  C_WINDOW none;
  none.Title(t);
  EXPECT_EQ(none.Title(), t);
}

TEST(WindowMessageBox, TypeBitsAndNoBoxWithoutAWindow) {
  TestWindow w(12);
  ASSERT_EQ(w.Create(), 1);
  script::Reset();
  static char caption[] = "Tekuma";
  Message.Title(caption);
  UINT savedStatus = Message.Status();
  Message.Status(0x1000);  // system-modal
  struct Case {
    int (*ask)(C_WINDOW&);
    UINT type;
  } cases[] = {
      {[](C_WINDOW& x) { return x.QuestionYNC("q", 2); }, 0x23 | MB_DEFBUTTON2},
      {[](C_WINDOW& x) { return x.QuestionYN("q", 3); }, 0x24 | MB_DEFBUTTON3},
      {[](C_WINDOW& x) { return x.QuestionO("q"); }, 0x20},
      {[](C_WINDOW& x) { return x.StopOC("q"); }, 0x11},
      {[](C_WINDOW& x) { return x.ExclamationO("q"); }, 0x30},
      {[](C_WINDOW& x) { return x.InformationOC("q"); }, 0x41},
  };
  for (const auto& c : cases) c.ask(w);
  const auto& h = script::History();
  ASSERT_EQ(h.size(), std::size(cases));
  for (size_t i = 0; i < h.size(); ++i) EXPECT_EQ(h[i].type, cases[i].type | 0x1000) << i;
  w.ValueError("12a", "は数値ではありません");
  EXPECT_EQ(script::History().back().text, "12aは数値ではありません");
  Message.Status(savedStatus);
  C_WINDOW none;
  EXPECT_EQ(none.StopO("q"), 0);
  EXPECT_EQ(script::History().size(), std::size(cases) + 1);
  DestroyWindow(w.Hwnd());
  script::Reset();
}

TEST(WindowHooks, MemoryFullClosesTheMainWindow) {
  TestWindow w(13);
  ASSERT_EQ(w.Create(), 1);
  HWND h = w.Hwnd();
  // The mouse reaches the window object's handle through the same hooks.
  Mouse.SetCapture(&w);
  EXPECT_EQ(GetCapture(), h);
  Mouse.ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  App.Window(&w);
  App.Hwnd(h);
  script::Reset();
  static char caption[] = "Tekuma";  // a caption that outlives the test
  Message.Title(caption);
  int32_t saved = Error.m_reported;
  Error.m_reported = 0;
  Error.MemoryFull();
  EXPECT_FALSE(IsWindow(h));
  Error.m_reported = saved;
  App.Window(nullptr);
  App.Hwnd(nullptr);
  script::Reset();
}

namespace {
// A control that only records what its owner fans out to it.
class Probe : public C_CONTROL {
 public:
  Probe(C_WINDOW* owner, int id, int tab, int page) {
    Regist(owner, id, CLIB_CK_STATIC);
    TabId(tab);
    TabItem(page);
  }
  void Init(HWND dialog) override { attached = dialog; }
  void Visible(int on) override { visible = on; }
  int Input() override {
    ++inputs;
    return accept;
  }
  HWND attached = nullptr;
  int visible = -9;
  int inputs = 0;
  int accept = 1;
};
}  // namespace

TEST(WindowControls, FanOutAndTabPages) {
  C_WINDOW w;
  w.Init(CLIB_MODELESSDIALOG, 3);
  Probe p0(&w, 10, 50, 0), p1(&w, 11, 50, 1), other(&w, 12, 60, 1), free(&w, 13, -1, -1);
  HWND fake = reinterpret_cast<HWND>(0x1234);
  w.ControlInit(fake);
  EXPECT_EQ(p0.attached, fake);
  EXPECT_EQ(free.attached, fake);
  w.ControlVisible(-1, 0);  // page 0 of every tab
  EXPECT_EQ(p0.visible, 1);
  EXPECT_EQ(p1.visible, 0);
  EXPECT_EQ(other.visible, 0);
  EXPECT_EQ(free.visible, -9);  // on no tab: untouched
  w.ControlVisible(60, 1);
  EXPECT_EQ(other.visible, 1);
  EXPECT_EQ(p0.visible, 1);  // another tab: untouched
  // Input stops at the first control that refuses.
  p1.accept = 0;
  EXPECT_EQ(w.Input(), 0);
  EXPECT_EQ(p0.inputs, 1);
  EXPECT_EQ(other.inputs, 0);
}

// ---- The whole: a main window with a menu and an accelerator --------------

namespace {
int opened = 0;
int everything = 0;
int OnOpen(unsigned int id) {
  if (id == 101) ++opened;
  return 1;
}
int OnAny(unsigned int) {
  ++everything;
  return 1;
}
}  // namespace

TEST(MainWindow, MenuAndAcceleratorReachTheCommandHandler) {
  HINSTANCE saved = App.Instance();
  App.Instance(GetModuleHandleA(nullptr));  // the test program holds the resources
  TestWindow w(1);
  ASSERT_EQ(w.Create(), 1);
  App.Window(&w);
  App.Hwnd(w.Hwnd());
  C_MENU menu("MAIN_MENU", 1, 1000);
  ASSERT_NE(menu.HMenu(), nullptr);
  w.Menu(&menu);
  EXPECT_EQ(App.Menu(), &menu);
  SetMenu(w.Hwnd(), menu.HMenu());
  ASSERT_NE(menu.HWindow(), nullptr);
  EXPECT_EQ(GetMenuItemID(menu.HWindow(), 0), 201u);

  static C_MENU* bound = &menu;
  BindingsForTheTest own;
  C_EVENT open(bound, OnOpen, 101u);
  C_EVENT any(bound, OnAny, 0u);
  opened = everything = 0;

  // From the menu bar, as a person picks it.
  ASSERT_TRUE(script::PickMenuItem(w.Hwnd(), 101));
  Pump();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(everything, 1);

  // From the keyboard, through the library's table and the application's filter.
  std::vector<res::Accel> accels;
  ASSERT_TRUE(res::FindAccelerators(GetModuleHandleA(nullptr), "MAIN_ACCEL", accels));
  std::vector<ACCEL> table;
  for (const auto& a : accels) table.push_back(ACCEL{a.fVirt, a.key, a.cmd});
  C_ACCELERATOR accel("MAIN_ACCEL");
  EXPECT_EQ(accel.Accelerator(table.data(), int(table.size())), -1);
  ASSERT_NE(C_ACCELERATOR::Table(), nullptr);
  EXPECT_STREQ(C_ACCELERATOR::Name(), "MAIN_ACCEL");
  PostMessageA(w.Hwnd(), WM_KEYDOWN, VK_F5, 0);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAcceleratorA(w.Hwnd(), C_ACCELERATOR::Table(), &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(everything, 2);
  // Any other command reaches only the id-0 binding.
  CLIB_MenuCommand(555);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(everything, 3);
  accel.Term();
  EXPECT_EQ(C_ACCELERATOR::Table(), nullptr);

  App.Menu(nullptr);
  App.Window(nullptr);
  App.Hwnd(nullptr);
  SetMenu(w.Hwnd(), nullptr);
  DestroyWindow(w.Hwnd());
  App.Instance(saved);
}

TEST(Menu, ItemStatesAndTexts) {
  HINSTANCE saved = App.Instance();
  App.Instance(GetModuleHandleA(nullptr));
  C_MENU menu("MAIN_MENU", 1, 1000);
  EXPECT_EQ(menu.Enabled(101u), 1);
  EXPECT_EQ(menu.Enabled(102u), 0);  // greyed in the resource
  EXPECT_EQ(menu.Checked(103u), 1);
  EXPECT_EQ(menu.Checked(101u), 0);
  // A missing id is neither enabled nor checked.
  EXPECT_EQ(menu.Enabled(999u), 0);
  EXPECT_EQ(menu.Checked(999u), 0);
  // A range across missing ids changes only the existing ones.
  menu.Enabled(0, 100, 110);
  EXPECT_EQ(menu.Enabled(101u), 0);
  EXPECT_EQ(menu.Enabled(103u), 0);
  EXPECT_EQ(GetMenuState(menu.HMenu(), 104, MF_BYCOMMAND), UINT(-1));
  menu.Enabled(1, 101u);
  EXPECT_EQ(menu.Enabled(101u), 1);
  menu.Checked(1, 101, 103);
  EXPECT_EQ(menu.Checked(101u), 1);
  EXPECT_EQ(menu.Checked(102u), 1);
  menu.Checked(0, 103u);
  EXPECT_EQ(menu.Checked(103u), 0);

  char buf[64];
  EXPECT_EQ(menu.GetString(103, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "表示範囲");
  // Bounded, and never half of a double-byte character.
  EXPECT_EQ(menu.GetString(103, buf, 4), 2);
  EXPECT_STREQ(buf, "表");
  EXPECT_EQ(menu.GetString(103, buf, 1), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(menu.GetString(999, buf, sizeof buf), 0);
  EXPECT_EQ(menu.Modify(101, 105, "閉じる"), 1);
  EXPECT_EQ(menu.GetString(105, buf, sizeof buf), 6);
  menu.AppendMenuA(1, 202, "重ねて表示");
  menu.InsertSeparator(1, 0);
  EXPECT_EQ(GetMenuItemCount(menu.HWindow()), 3);
  menu.DeleteMenu(1, 0);
  EXPECT_EQ(GetMenuItemID(menu.HWindow(), 1), 202u);
  menu.AppendPopup("ヘルプ");
  EXPECT_EQ(GetMenuItemCount(menu.HMenu()), 3);
  menu.DeletePopup(2);
  EXPECT_EQ(GetMenuItemCount(menu.HMenu()), 2);
  App.Instance(saved);
}

TEST(Menu, PopupOfAMenuBarShowsItsFirstSubmenu) {
  HINSTANCE saved = App.Instance();
  App.Instance(GetModuleHandleA(nullptr));
  TestWindow w(2);
  ASSERT_EQ(w.Create(), 1);
  App.Hwnd(w.Hwnd());
  C_MENU menu("MAIN_MENU", CLIB_POPUP_RIGHT | CLIB_POPUP_RIGHTBUTTON);
  HMENU shown = nullptr;
  script::OnPopupMenu("", [&](HMENU m) -> UINT {
    shown = m;
    return 0;
  });
  menu.Popup(50, 60);
  EXPECT_EQ(shown, GetSubMenu(menu.HMenu(), 0));
  // Made at run time as a pop-up: the menu itself is shown.
  C_MENU popup(nullptr, 0u);
  popup.CreatePopup();
  popup.AppendMenuA(0, 7, "削除");
  script::OnPopupMenu("削除", [&](HMENU m) -> UINT {
    shown = m;
    return 0;
  });
  popup.Popup(1, 1);
  EXPECT_EQ(shown, popup.HMenu());
  App.Hwnd(nullptr);
  DestroyWindow(w.Hwnd());
  script::Reset();
  App.Instance(saved);
}

// The stock icon and cursor are taken at registration, whatever was set
// between the class's making and its registration.
TEST(WindowClass, RegistrationGivesTheStockIconCursorAndBrush) {
  // background: -2 left as made (the white stock brush), -1 set to none,
  // else the stock object set.
  struct Case {
    const char* name;
    bool clearCursor;
    int background;
  } cases[] = {{"TekumaWndClassPlain", false, -2},
               {"TekumaWndClassNoCursor", true, -2},
               {"TekumaWndClassNoBackground", false, -1},
               {"TekumaWndClassBlack", false, BLACK_BRUSH}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_WNDCLASS wc(DefWindowProcA, c.name);
    if (c.clearCursor) wc.Cursor(nullptr);
    HBRUSH background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (c.background != -2) {
      background = c.background < 0 ? nullptr : static_cast<HBRUSH>(GetStockObject(c.background));
      wc.Background(background);
    }
    ASSERT_EQ(wc.Regist(), 1);
    WNDCLASSA got{};
    ASSERT_TRUE(GetClassInfoA(nullptr, c.name, &got));
    EXPECT_EQ(got.hIcon, LoadIconA(nullptr, IDI_APPLICATION));
    EXPECT_EQ(got.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_NE(got.hCursor, nullptr);
    EXPECT_EQ(got.hbrBackground, background);
    EXPECT_EQ(got.style, UINT(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
  }
}
