#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/control.h"
#include "core/classlib/event.h"
#include "core/classlib/tests/testwindow.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/user.h"

namespace {

// A control with nothing of its own but a count of its reads; its instance
// records are made the way a derived class makes them.
class Probe : public C_CONTROL {
 public:
  Probe(C_WINDOW* owner, int id, int kind = CLIB_CK_STATIC) {
    Regist(owner, id, kind);
    InitInstances(0);
  }
  int Input() override {
    ++inputs;
    return 1;
  }
  HWND CreateMCI(HWND child) override {
    AddInstance(child, made);
    return made;
  }
  int inputs = 0;
  HWND made = nullptr;
};

// Messages a plain child window receives, to tell what reached it.
std::vector<UINT>& Received() {
  static std::vector<UINT> v;
  return v;
}
std::vector<std::pair<WPARAM, LPARAM>>& Commands() {
  static std::vector<std::pair<WPARAM, LPARAM>> v;
  return v;
}
LRESULT CALLBACK RecordProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  Received().push_back(msg);
  if (msg == WM_COMMAND) Commands().push_back({w, l});
  if (msg == WM_GETDLGCODE) return DLGC_WANTCHARS;
  return DefWindowProcA(h, msg, w, l);
}

HWND RecordWindow(HWND parent, int id, int x = 0, int y = 0, int w = 20, int h = 12) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordProc;
    wc.lpszClassName = "CONTROL_TEST_REC";
    RegisterClassA(&wc);
    registered = true;
  }
  DWORD style = parent ? (WS_CHILD | WS_VISIBLE) : WS_OVERLAPPEDWINDOW;
  return CreateWindowExA(0, "CONTROL_TEST_REC", "", style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

struct Call {
  unsigned int number, id;
  long control;
  int which;
};
std::vector<Call> calls;
int First(unsigned int n, unsigned int id, long c) {
  calls.push_back({n, id, c, 1});
  return 5;
}
int Every(unsigned int n, unsigned int id, long c) {
  calls.push_back({n, id, c, 2});
  return 9;
}

class ControlHost : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.Init(CLIB_MAINWINDOW, 7);
    ASSERT_EQ(owner.Create(), 1);
    ShowWindow(owner.Hwnd(), SW_SHOW);
    SetActiveWindow(owner.Hwnd());
  }
  void TearDown() override {
    if (owner.Hwnd()) DestroyWindow(owner.Hwnd());
    Pump();
  }
  TestWindow owner{7};
};

}  // namespace

TEST(ControlBase, EveryMatchingBindingRunsInListOrder) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 12);
  Probe probe(&owner, 301);
  Probe lone(&owner, 302);
  C_EVENT click(&probe, First, unsigned(CLIB_EV_CLICKED));
  C_EVENT all(&probe, Every, 0u);
  calls.clear();
  long self = long(reinterpret_cast<intptr_t>(&probe));
  EXPECT_EQ(probe.EventProc(self, CLIB_EV_CLICKED), 9);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].which, 1);
  EXPECT_EQ(calls[1].which, 2);
  EXPECT_EQ(calls[0].number, 12u);
  EXPECT_EQ(calls[0].id, 301u);
  EXPECT_EQ(calls[0].control, self);
  calls.clear();
  EXPECT_EQ(probe.EventProc(self, CLIB_EV_CHANGED), 9);  // only the catch-all
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].which, 2);
  EXPECT_EQ(lone.EventProc(long(reinterpret_cast<intptr_t>(&lone)), CLIB_EV_CLICKED), 1);
}

TEST(ControlBase, RegistrationFillsTheOwnersLists) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  Probe text(&owner, 10, CLIB_CK_TEXT);
  Probe tool(&owner, 11, CLIB_CK_TOOLBUTTON);
  ASSERT_EQ(owner.Control()->Count(), 1);
  ASSERT_EQ(owner.Tool()->Count(), 1);
  auto* c = static_cast<CLIB_ControlItem*>(owner.Control()->Get(0));
  auto* t = static_cast<CLIB_ControlItem*>(owner.Tool()->Get(0));
  EXPECT_EQ(c->control, &text);
  EXPECT_EQ(c->kind, uint32_t(CLIB_CK_TEXT));
  EXPECT_EQ(t->control, &tool);
  EXPECT_EQ(text.Window(), &owner);
  EXPECT_EQ(text.Id(), 10);
  EXPECT_EQ(text.SelfEvent(), 1);
  EXPECT_EQ(text.TabId(), -1);
  EXPECT_EQ(text.TabItem(), -1);
  EXPECT_EQ(text.NewFlag(), 0);
  // No MDI child owner: no instances are ever kept.
  text.made = reinterpret_cast<HWND>(1);
  text.CreateMCI(reinterpret_cast<HWND>(2));
  EXPECT_EQ(text.Control()->Count(), 0);
}

// A control's lists are made when first asked for; the paths that meet a
// control whose lists were never asked for: a copy still shares them, and
// bindings made on a control that is gone do not reach the next one made in
// its place.
TEST(ControlBase, ListsAskedForLateAreSharedAndForgotten) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 3);
  Probe original(&owner, 40);
  Probe copy(original);
  C_EVENT onOriginal(&original, First, unsigned(CLIB_EV_CLICKED));
  calls.clear();
  EXPECT_EQ(copy.EventProc(0, CLIB_EV_CLICKED), 5);
  EXPECT_EQ(copy.Event(), original.Event());
  Probe assigned(&owner, 41);
  assigned = original;
  EXPECT_EQ(assigned.Event(), original.Event());

  alignas(Probe) unsigned char place[sizeof(Probe)];
  auto* first = new (place) Probe(&owner, 42);
  C_EVENT onFirst(first, Every, 0u);
  first->~Probe();
  auto* second = new (place) Probe(&owner, 43);
  calls.clear();
  EXPECT_EQ(second->EventProc(0, CLIB_EV_CLICKED), 1);
  EXPECT_TRUE(calls.empty());
  second->~Probe();
}

TEST(ControlBase, WithoutAWindowNothingHappens) {
  Probe p(nullptr, 1);
  char buffer[8] = "keep";
  p.GetCaption(buffer);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(p.Message(WM_GETTEXTLENGTH, 0, 0), 0);
  p.Move(1, 2, 3, 4);
  p.Enabled(0);
  p.Visible(1);
  EXPECT_EQ(p.Enabled(), 0);
  EXPECT_EQ(p.Visible(), 0);
  EXPECT_EQ(p.Width(), 0);
  EXPECT_EQ(p.Focus(), 0);
}

TEST_F(ControlHost, TheFocusedControlIsNeverHiddenOrDisabled) {
  Probe a(&owner, 1), b(&owner, 2);
  a.Hwnd(RecordWindow(owner.Hwnd(), 1));
  b.Hwnd(RecordWindow(owner.Hwnd(), 2, 30));
  a.SetFocus();  // not a dialog: the focus is set directly
  ASSERT_EQ(a.Focus(), 1);
  a.Visible(0);
  a.Enabled(0);
  EXPECT_EQ(a.Visible(), 1);
  EXPECT_EQ(a.Enabled(), 1);
  b.Visible(2);
  EXPECT_EQ(b.Visible(), 0);
  b.Visible(1);
  EXPECT_EQ(b.Visible(), 1);
  b.Enabled(0);
  EXPECT_EQ(b.Enabled(), 0);
}

TEST_F(ControlHost, PlaceCaptionAndBoundedCopies) {
  Probe p(&owner, 3);
  p.Hwnd(RecordWindow(owner.Hwnd(), 3, 5, 6, 30, 10));
  EXPECT_EQ(p.Left(), 5);
  EXPECT_EQ(p.Top(), 6);
  EXPECT_EQ(p.Width(), 30);
  EXPECT_EQ(p.Height(), 10);
  p.Move(8, 9);
  EXPECT_EQ(p.Left(), 8);
  EXPECT_EQ(p.Width(), 30);

  p.SetCaption("図面図面図面");
  char small[6];
  std::memset(small, 'x', sizeof small);
  p.GetCaption(small, sizeof small);
  EXPECT_STREQ(small, "図面");  // cut before a character that would not fit
  std::string longText(600, 'a');
  p.SetCaption(longText.c_str());
  char big[CLIB_CaptionSize + 8];
  std::memset(big, 'x', sizeof big);
  p.GetCaption(big);
  EXPECT_EQ(std::strlen(big), size_t(CLIB_CaptionSize - 1));
  EXPECT_EQ(big[CLIB_CaptionSize], 'x');
  p.SetCaption(static_cast<char*>(nullptr));  // ignored
  p.GetCaption(big);
  EXPECT_EQ(std::strlen(big), size_t(CLIB_CaptionSize - 1));
}

TEST_F(ControlHost, SetFocusInADialogAsksTheDialogManager) {
  C_WINDOW dialog;
  dialog.Init(CLIB_MODALDIALOG, 3);
  dialog.Hwnd(RecordWindow(owner.Hwnd(), 90, 0, 0, 100, 100));
  Probe p(&dialog, 4);
  p.Hwnd(RecordWindow(dialog.Hwnd(), 4));
  Received().clear();
  Commands().clear();
  p.SetFocus();
  // Only the dialog was asked; the field did not take the focus itself.
  EXPECT_NE(std::find(Received().begin(), Received().end(), UINT(WM_NEXTDLGCTL)), Received().end());
  EXPECT_EQ(p.Focus(), 0);
}

namespace {
// The pixel colours of a control's frame drawn into a bitmap with XOR, so
// that a line drawn twice disappears.
struct FrameCase {
  const char* name;
  unsigned long style;
  std::vector<std::pair<POINT, int>> expect;  // 0 untouched, 1 frame, 2 shadow, 3 white
};
}  // namespace

TEST_F(ControlHost, FrameStylesDrawTheirLinesOnce) {
  Probe p(&owner, 5);
  p.Hwnd(RecordWindow(owner.Hwnd(), 5, 0, 0, 20, 12));
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF white = RGB(255, 255, 255);
  const FrameCase cases[] = {
      {"outline", 0x08, {{{0, 0}, 1}, {{19, 11}, 1}, {{0, 11}, 1}, {{1, 1}, 0}}},
      {"sunken",
       0x10,
       {{{0, 0}, 2}, {{0, 11}, 2}, {{18, 0}, 2}, {{19, 0}, 3}, {{19, 5}, 3}, {{10, 11}, 3}, {{1, 1}, 0}}},
      {"raised", 0x20, {{{0, 0}, 3}, {{18, 0}, 3}, {{19, 0}, 2}, {{19, 5}, 2}, {{10, 11}, 2}}},
      {"bevel", 0x100, {{{1, 1}, 3}, {{2, 2}, 3}, {{18, 5}, 2}, {{17, 5}, 2}, {{5, 10}, 2}, {{0, 0}, 0}, {{3, 3}, 0}}},
      {"bevel_both_bits", 0x500, {{{1, 1}, 3}, {{2, 2}, 3}, {{18, 5}, 2}, {{17, 5}, 2}, {{5, 9}, 2}, {{3, 3}, 0}}},
      {"pressed", 0x200, {{{1, 1}, 2}, {{1, 10}, 2}, {{18, 1}, 2}, {{19, 1}, 0}, {{2, 2}, 0}}},
      {"none", 0x1000, {{{0, 0}, 0}, {{1, 1}, 0}}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 20, 12);
    ReleaseDC(nullptr, screen);
    HDC dc = TekumaCreateBitmapDC(bm, 0, 0, nullptr);
    RECT all{0, 0, 20, 12};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetROP2(dc, R2_XORPEN);
    p.Frame(dc, c.style);
    for (const auto& [pt, kind] : c.expect) {
      COLORREF want = kind == 0 ? 0 : kind == 1 ? frame : kind == 2 ? shadow : white;
      EXPECT_EQ(GetPixel(dc, pt.x, pt.y), want) << pt.x << "," << pt.y;
    }
    DeleteDC(dc);
    DeleteObject(bm);
  }
}

namespace {
std::vector<int> reported;
int OnChar(unsigned int, unsigned int, long) {
  reported.push_back(CLIB_EV_CHAR);
  return 1;
}
int OnKeyDown(unsigned int, unsigned int, long) {
  reported.push_back(CLIB_EV_KEYDOWN);
  return 1;
}
int OnLButton(unsigned int, unsigned int, long) {
  reported.push_back(CLIB_EV_LBUTTONDOWN);
  return 1;
}
int OnFocus(unsigned int, unsigned int, long) {
  reported.push_back(CLIB_EV_SETFOCUS);
  return 1;
}
void BindReports(C_CONTROL* c, std::vector<std::unique_ptr<C_EVENT>>& keep) {
  keep.emplace_back(new C_EVENT(c, OnChar, unsigned(CLIB_EV_CHAR)));
  keep.emplace_back(new C_EVENT(c, OnKeyDown, unsigned(CLIB_EV_KEYDOWN)));
  keep.emplace_back(new C_EVENT(c, OnLButton, unsigned(CLIB_EV_LBUTTONDOWN)));
  keep.emplace_back(new C_EVENT(c, OnFocus, unsigned(CLIB_EV_SETFOCUS)));
}
}  // namespace

TEST_F(ControlHost, SubclassedKeysReachTheEventsAndEnterStopsThere) {
  Probe p(&owner, 6);
  std::vector<std::unique_ptr<C_EVENT>> keep;
  BindReports(&p, keep);
  p.Hwnd(RecordWindow(owner.Hwnd(), 6));
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongA(p.Hwnd(), GWL_WNDPROC));
  p.SetSubClass(CLIB_SC_KEYS);
  Received().clear();
  reported.clear();
  EXPECT_EQ(SendMessageA(p.Hwnd(), WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTALLKEYS));
  SendMessageA(p.Hwnd(), WM_CHAR, 13, 0);
  EXPECT_EQ(Key.Char(), 13);
  SendMessageA(p.Hwnd(), WM_CHAR, 'a', 0);
  SendMessageA(p.Hwnd(), WM_KEYDOWN, VK_F5, 0);
  EXPECT_EQ(Key.Down(), VK_F5);
  SendMessageA(p.Hwnd(), WM_LBUTTONDOWN, 0, 0);  // not asked for: passed on, no event
  EXPECT_EQ(Received(), (std::vector<UINT>{WM_CHAR, WM_KEYDOWN, WM_LBUTTONDOWN}));
  EXPECT_EQ(reported, (std::vector<int>{CLIB_EV_CHAR, CLIB_EV_CHAR, CLIB_EV_KEYDOWN}));
  p.DelSubClass();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(p.Hwnd(), GWL_WNDPROC)), original);
  Received().clear();
  SendMessageA(p.Hwnd(), WM_CHAR, 13, 0);
  EXPECT_EQ(Received(), std::vector<UINT>{WM_CHAR});
  // A window that is not subclassed gets nothing from the library procedure.
  EXPECT_EQ(CLIB_SubClassProc(p.Hwnd(), WM_GETDLGCODE, 0, 0), 0);
}

TEST_F(ControlHost, SubclassedMouseAndFocusAndAControlThatGoesFirst) {
  HWND h = RecordWindow(owner.Hwnd(), 8);
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongA(h, GWL_WNDPROC));
  {
    Probe p(&owner, 8);
    std::vector<std::unique_ptr<C_EVENT>> keep;
    BindReports(&p, keep);
    p.Hwnd(h);
    p.SetSubClass(CLIB_SC_MOUSE | CLIB_SC_FOCUS);
    reported.clear();
    SendMessageA(h, WM_LBUTTONDOWN, 0, 0);
    SendMessageA(h, WM_SETFOCUS, 0, 0);
    SendMessageA(h, WM_CHAR, 'a', 0);  // keys were not asked for
    EXPECT_EQ(reported, (std::vector<int>{CLIB_EV_LBUTTONDOWN, CLIB_EV_SETFOCUS}));
  }
  // The control object is gone: its window has its own procedure again.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(h, GWL_WNDPROC)), original);
  EXPECT_EQ(CLIB_SubClassList()->Count(), 0);
}

TEST_F(ControlHost, FrameWindowsReportTheirMessagesToTheParent) {
  FrameClass.Regist("TKMD_FRAME");
  HWND parent = RecordWindow(owner.Hwnd(), 50, 0, 0, 100, 80);
  HWND frame = CreateWindowExA(0, "TKMD_FRAME", "", WS_CHILD | WS_VISIBLE, 2, 2, 40, 30, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(77)), App.Instance(), nullptr);
  ASSERT_NE(frame, nullptr);
  Pump();
  Commands().clear();
  SendMessageA(frame, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0].first, WPARAM(MAKEWPARAM(77, 0x201)));
  EXPECT_EQ(Commands()[0].second, reinterpret_cast<LPARAM>(frame));
  Commands().clear();
  InvalidateRect(frame, nullptr, FALSE);
  UpdateWindow(frame);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(HIWORD(Commands()[0].first), 15);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(frame, &r, FALSE));  // validated after the report
}

TEST(ControlBase, InstancesOfMdiChildren) {
  C_WINDOW mdi;
  mdi.Init(CLIB_MDIWINDOW, 4);
  Probe p(&mdi, 9);
  HWND c1 = reinterpret_cast<HWND>(0x1001), c2 = reinterpret_cast<HWND>(0x1002);
  HWND w1 = reinterpret_cast<HWND>(0x2001), w2 = reinterpret_cast<HWND>(0x2002);
  p.made = w1;
  mdi.ControlCreateMCI(c1);
  p.made = w2;
  mdi.ControlCreateMCI(c2);
  EXPECT_EQ(p.Control()->Count(), 2);
  p.inputs = 0;
  mdi.ControlLoadMCI(c1);
  EXPECT_EQ(p.Hwnd(), w1);
  EXPECT_EQ(p.inputs, 1);                     // the variable takes the selected child's content
  p.LoadMCI(reinterpret_cast<HWND>(0x9999));  // no record: nothing changes
  EXPECT_EQ(p.Hwnd(), w1);
  EXPECT_EQ(p.inputs, 1);
  mdi.ControlCloseMCI(c1);
  EXPECT_EQ(p.Control()->Count(), 1);
  p.LoadMCI(c1);
  EXPECT_EQ(p.Hwnd(), w1);
  p.LoadMCI(c2);
  EXPECT_EQ(p.Hwnd(), w2);
}
