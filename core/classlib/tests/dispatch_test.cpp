#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/button.h"
#include "core/classlib/dispatch.h"
#include "core/classlib/event.h"
#include "core/classlib/mainwnd.h"
#include "platform/user/user.h"

namespace {

LRESULT HostProc(HWND, UINT, WPARAM, LPARAM);
C_MAINWINDOW Host(1301, HostProc, "TEST_ROUTEHOST");
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Host.DefWndProc(h, m, unsigned(w), long(l)); }

std::vector<std::string> calls;

// A control of a class the library does not know: it sees every message.
class Watcher : public C_CONTROL {
 public:
  Watcher(C_WINDOW* owner, const char* name) : m_name(name) { Regist(owner, 0, CLIB_CK_STATIC); }
  void DefCntrProc(HWND, unsigned int msg, unsigned int wParam, long) override {
    if (msg == WM_COMMAND) calls.push_back(std::string(m_name) + " " + std::to_string(LOWORD(wParam)));
  }
  const char* m_name;
};

// Takes a control out of the host's list (its item compared byte for byte,
// so the stored item itself is given back).
void Unlist(C_CONTROL* c) {
  LIST* list = Host.Control();
  for (int i = 0; i < list->Count(); ++i) {
    auto* item = static_cast<CLIB_ControlItem*>(list->Get(i));
    if (item && item->control == c) {
      CLIB_ControlItem copy = *item;
      list->Del(&copy);
      return;
    }
  }
}

int first = 0, second = 0, third = 0;
C_CHECKBOX checkA(&Host, 11, &first);
Watcher watcher(&Host, "watcher");
C_CHECKBOX checkB(&Host, 11, &second);  // the same id as checkA
C_CHECKBOX checkC(&Host, 12, &third);

int OnClick(unsigned int, unsigned int id, long control) {
  const char* who = control == reinterpret_cast<long>(&checkA)   ? "A"
                    : control == reinterpret_cast<long>(&checkB) ? "B"
                                                                 : "C";
  calls.push_back(std::string(who) + " " + std::to_string(id));
  return 1;
}
C_EVENT clickA(&checkA, OnClick, unsigned(CLIB_EV_CLICKED));
C_EVENT clickB(&checkB, OnClick, unsigned(CLIB_EV_CLICKED));
C_EVENT clickC(&checkC, OnClick, unsigned(CLIB_EV_CLICKED));

class RouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host.Left(0);
    Host.Top(0);
    Host.Width(300);
    Host.Height(200);
    ASSERT_EQ(Host.Create(), 1);
    for (C_CHECKBOX* c : {&checkA, &checkB, &checkC}) ASSERT_NE(c->Create(0, 0, 50, 20), nullptr);
    // The boxes are made anew, unchecked: their variables start so too,
    // whatever an earlier test clicked.
    first = second = third = 0;
    calls.clear();
  }
  void TearDown() override {
    if (Host.Hwnd()) DestroyWindow(Host.Hwnd());
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void Click(C_CONTROL& c) {
    SendMessageA(Host.Hwnd(), WM_COMMAND, MAKEWPARAM(c.Id(), BN_CLICKED), reinterpret_cast<LPARAM>(c.Hwnd()));
  }
};

TEST_F(RouteTest, CommandReachesItsControlsAndTheUnknownOnesInListOrder) {
  Click(checkA);
  EXPECT_EQ(calls, (std::vector<std::string>{"A 11", "watcher 11", "B 11"}));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(third, 0);
  calls.clear();
  Click(checkC);
  EXPECT_EQ(calls, (std::vector<std::string>{"watcher 12", "C 12"}));
  EXPECT_EQ(third, 1);
  // A command of an id no control has still reaches the unknown one.
  calls.clear();
  SendMessageA(Host.Hwnd(), WM_COMMAND, 777, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"watcher 777"}));
}

TEST_F(RouteTest, TheIndexFollowsTheList) {
  Click(checkC);
  calls.clear();
  // Added after the first message: found at once.
  int late = 0;
  C_CHECKBOX* added = new C_CHECKBOX(&Host, 12, &late);
  ASSERT_NE(added->Create(0, 0, 50, 20), nullptr);
  Click(checkC);
  EXPECT_EQ(late, 1);
  // Taken out of the list again: no longer reached.
  Unlist(added);
  delete added;
  third = 0;
  Click(checkC);
  EXPECT_EQ(third, 1);
}

// A handler that takes a later control of the same message out of the list
// (a dialog that closes and deletes its controls): that control is not
// called any more.
C_CHECKBOX* doomed = nullptr;
int Remove(unsigned int, unsigned int, long) {
  if (doomed) {
    Unlist(doomed);
    delete doomed;
    doomed = nullptr;
  }
  return 1;
}
C_EVENT removeOnA(&checkA, Remove, unsigned(CLIB_EV_CLICKED));

TEST_F(RouteTest, ControlTakenOutDuringTheMessageIsNotCalled) {
  int late = 0;
  doomed = new C_CHECKBOX(&Host, 11, &late);
  ASSERT_NE(doomed->Create(0, 0, 50, 20), nullptr);
  Click(checkA);
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"A 11", "watcher 11", "B 11"}));
}

TEST_F(RouteTest, OtherMessagesAreLeftToTheWalk) {
  EXPECT_FALSE(CLIB_RouteToControls(Host.Lists(), Host.Hwnd(), WM_LBUTTONDOWN, 0, 0));
  EXPECT_TRUE(CLIB_RouteToControls(Host.Lists(), Host.Hwnd(), WM_VSCROLL, 0, 0));
}

}  // namespace
