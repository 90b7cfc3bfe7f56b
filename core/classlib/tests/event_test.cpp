#include <gtest/gtest.h>

#include <new>

#include "core/classlib/control.h"
#include "core/classlib/event.h"
#include "core/classlib/tests/bindings.h"
#include "core/classlib/window.h"

// Bindings on these objects are also made by the static constructors of
// event_bind_test.cpp, which may run before or after the ones here.
C_WINDOW OrderWindow;
namespace {
struct OrderInit {
  OrderInit() { OrderWindow.Init(CLIB_MAINWINDOW, 77); }
} orderInit;
int HereOnSize(unsigned int, unsigned int, long) { return 70; }
}  // namespace
static C_EVENT hereSize(&OrderWindow, HereOnSize, unsigned(CLIB_EV_SIZE));

int OrderMenuCalls = 0;
namespace {
int HereMenu(unsigned int id) {
  if (id == 4242) OrderMenuCalls += 1;
  return 1;
}
}  // namespace
static C_EVENT hereMenu(static_cast<C_MENU*>(nullptr), HereMenu, 4242u);

TEST(EventOrder, BindingsFromOtherFilesSurviveTheWindowsOwnInitialisation) {
  // Three bindings, two of them from the other file, whatever ran first.
  EXPECT_EQ(OrderWindow.Event()->Count(), 3);
  EXPECT_EQ(OrderWindow.WinNo(), 77u);
  EXPECT_EQ(OrderWindow.EventProc(77, CLIB_EV_MOVE, 0), 60);  // bound only in the other file
  // Both files bind event 7; the first constructed wins, and it is one of them.
  int size = OrderWindow.EventProc(77, CLIB_EV_SIZE, 0);
  EXPECT_TRUE(size == 70 || size == 71) << size;
  // Init again (a window is reopened many times) keeps every binding.
  OrderWindow.Init(CLIB_MAINWINDOW, 77);
  EXPECT_EQ(OrderWindow.Event()->Count(), 3);
  // Menu bindings of both files are on the 32-bit list.
  OrderMenuCalls = 0;
  LIST* saved = CLIB_CurrentMenuList();
  ASSERT_EQ(saved, CLIB_MenuList32());
  CLIB_MenuCommand(4242);
  EXPECT_EQ(OrderMenuCalls, 11);  // 1 from here, 10 from the other file
}

namespace {
int early(unsigned int, unsigned int, long) { return 33; }
}  // namespace

TEST(EventOrder, BindingMadeBeforeTheObjectIsConstructed) {
  // The binding's constructor runs on the object's storage first, as when
  // another file's initialiser runs before the object's.
  alignas(C_WINDOW) unsigned char storage[sizeof(C_WINDOW)];
  auto* w = reinterpret_cast<C_WINDOW*>(storage);
  C_EVENT e(w, early, 5u);
  new (w) C_WINDOW();
  w->Init(CLIB_MODALDIALOG, 4);
  EXPECT_EQ(w->EventProc(4, 5, 0), 33);
  w->~C_WINDOW();
  // The storage, used again for a new object, starts with no bindings.
  new (w) C_WINDOW();
  EXPECT_EQ(w->EventProc(4, 5, 0), 1);
  w->~C_WINDOW();
}

namespace {
class Plain : public C_CONTROL {
 public:
  Plain(C_WINDOW* owner, int id, int kind) { Regist(owner, id, kind); }
};
int calls[3];
int Click(unsigned int number, unsigned int id, long control) {
  EXPECT_EQ(number, 21u);
  EXPECT_EQ(id, 300u);
  EXPECT_NE(control, 0);
  ++calls[0];
  return 5;
}
int AnyEvent(unsigned int, unsigned int, long) {
  ++calls[1];
  return 6;
}
int Narrow(unsigned short number, unsigned short id, long) {
  EXPECT_EQ(number, 21);
  EXPECT_EQ(id, 300);
  ++calls[2];
  return 8;
}
}  // namespace

TEST(EventControl, EveryMatchingBindingRunsAndTheLastAnswers) {
  C_WINDOW owner;
  owner.Init(CLIB_MODALDIALOG, 21);
  alignas(Plain) unsigned char storage[sizeof(Plain)];
  auto* c = reinterpret_cast<Plain*>(storage);
  C_EVENT a(reinterpret_cast<C_CONTROL*>(c), Click, 16u);  // before the control exists
  new (c) Plain(&owner, 300, CLIB_CK_PUSHBUTTON);
  C_EVENT b(static_cast<C_CONTROL*>(c), AnyEvent, 0u);
  long self = reinterpret_cast<long>(static_cast<C_CONTROL*>(c));
  calls[0] = calls[1] = calls[2] = 0;
  EXPECT_EQ(c->EventProc(self, 16), 6);  // both ran, in list order; the second answers
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(c->EventProc(self, 17), 6);  // code 0 sees every event
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 2);
  C_EVENT n(static_cast<C_CONTROL*>(c), Narrow, static_cast<unsigned short>(18));
  EXPECT_EQ(c->EventProc(self, 18), 8);
  EXPECT_EQ(calls[2], 1);
  // Registered in the owner's control list; a tool button in the tool list.
  EXPECT_EQ(owner.Control()->Count(), 1);
  Plain tool(&owner, 301, CLIB_CK_TOOLBUTTON);
  EXPECT_EQ(owner.Control()->Count(), 1);
  EXPECT_EQ(owner.Tool()->Count(), 1);
  // No bindings: 1.
  EXPECT_EQ(tool.EventProc(reinterpret_cast<long>(&tool), 16), 1);
  c->~Plain();
}

namespace {
int toolCalls[2];
int ToolAny(unsigned int, unsigned int, long) { return ++toolCalls[0]; }
int ToolSpecific(unsigned int id, unsigned int event, long) {
  EXPECT_EQ(id, 900u);
  EXPECT_EQ(event, 4u);
  return ++toolCalls[1];
}
}  // namespace

TEST(EventTool, FirstMatchingRecordOnly) {
  BindingsForTheTest own;
  toolCalls[0] = toolCalls[1] = 0;
  CLIB_ToolEvent(900, 4, 0);  // possibly no list yet: nothing happens
  EXPECT_EQ(toolCalls[0] + toolCalls[1], 0);
  C_EVENT specific(900u, ToolSpecific, 4u);
  C_EVENT any(0u, ToolAny, 0u);
  CLIB_ToolEvent(900, 4, 0);
  EXPECT_EQ(toolCalls[1], 1);
  EXPECT_EQ(toolCalls[0], 0);  // the first match was enough
  CLIB_ToolEvent(901, 5, 0);
  EXPECT_EQ(toolCalls[0], 1);
}

namespace {
int wide = 0, narrow = 0;
int MenuWide(unsigned int) { return ++wide; }
int MenuNarrow(unsigned short id) {
  if (id == 0) ++narrow;
  return ++narrow;
}
}  // namespace

TEST(EventMenu, OnlyTheFormBoundLastIsDispatched) {
  BindingsForTheTest own;
  LIST* before = CLIB_CurrentMenuList();
  C_EVENT w(static_cast<C_MENU*>(nullptr), MenuWide, 0u);
  EXPECT_EQ(CLIB_CurrentMenuList(), CLIB_MenuList32());
  C_EVENT n(static_cast<C_MENU*>(nullptr), MenuNarrow, static_cast<unsigned short>(0));
  EXPECT_EQ(CLIB_CurrentMenuList(), CLIB_MenuList16());
  wide = narrow = 0;
  EXPECT_EQ(CLIB_MenuCommand(12), 1);
  EXPECT_EQ(wide, 0);
  EXPECT_EQ(narrow, 1);
  // Command 0 calls an id-0 record twice.
  narrow = 0;
  CLIB_MenuCommand(0);
  EXPECT_EQ(narrow, 4);
  // Back to the wide list for the other tests of this program.
  C_EVENT again(static_cast<C_MENU*>(nullptr), MenuWide, 0xFFFFFFFEu);
  EXPECT_EQ(CLIB_CurrentMenuList(), CLIB_MenuList32());
  (void)before;
}
