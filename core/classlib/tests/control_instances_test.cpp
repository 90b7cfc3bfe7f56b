// One control object serving many MDI children, the windows the control
// classes create for themselves, and copies of controls.
#include <gtest/gtest.h>

#include <memory>

#include "core/classlib/button.h"
#include "core/classlib/event.h"
#include "core/classlib/label.h"
#include "core/classlib/text.h"
#include "platform/user/dialog.h"
#include "platform/user/user.h"

namespace {

HWND StandIn(HWND parent = nullptr) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "INSTANCES_STANDIN";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "INSTANCES_STANDIN", "", parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 0, 0, 200,
                         150, parent, nullptr, nullptr, nullptr);
}

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongA(h, GWL_STYLE)); }

}  // namespace

TEST(ControlInstances, EachChildKeepsItsOwnStateAndWindow) {
  C_WINDOW mdi;
  mdi.Init(CLIB_MDIWINDOW, 5);
  int number = 0, kind = 0, on = 0;
  C_TEXT text(&mdi, 11, &number, 5);
  char caption[] = "g";
  C_GROUP group(&mdi, 12, &kind, caption);
  C_RADIOBUTTON one(&mdi, &group, 13, 1), two(&mdi, &group, 14, 2);
  C_ICONBUTTON toggle(&mdi, 15, &on, nullptr);
  C_FRAME frame(&mdi, 0x08);
  HWND frameParent = StandIn();
  HWND c1 = StandIn(frameParent), c2 = StandIn(frameParent);
  mdi.ControlCreateMCI(c1);
  mdi.ControlCreateMCI(c2);
  for (C_CONTROL* c : std::initializer_list<C_CONTROL*>{&text, &group, &one, &two, &toggle, &frame})
    EXPECT_EQ(c->Control()->Count(), 2);
  EXPECT_EQ(GetParent(text.Hwnd()), c2);
  EXPECT_EQ(SendMessageA(text.Hwnd(), EM_GETLIMITTEXT, 0, 0), 5);

  // The first child's field, selection and toggle.
  mdi.ControlLoadMCI(c1);
  HWND field1 = text.Hwnd();
  EXPECT_EQ(GetParent(field1), c1);
  SetWindowTextA(field1, "42");
  mdi.ControlProc(c1, WM_COMMAND, MAKEWPARAM(14, BN_CLICKED), 0);
  mdi.ControlProc(c1, WM_COMMAND, MAKEWPARAM(15, BN_CLICKED), 0);
  EXPECT_EQ(toggle.State(), 1);
  frame.LoadMCI(c1);
  frame.Move(3, 4, 30, 20);
  mdi.ControlSaveMCI(c1);

  mdi.ControlLoadMCI(c2);
  EXPECT_EQ(GetParent(text.Hwnd()), c2);
  EXPECT_EQ(group.Select(), 0);
  EXPECT_EQ(toggle.State(), 0);
  EXPECT_EQ(frame.Width(), 0);
  EXPECT_EQ(number, 0);  // read from the second child's empty field

  mdi.ControlLoadMCI(c1);
  EXPECT_EQ(text.Hwnd(), field1);
  EXPECT_EQ(number, 42);
  EXPECT_EQ(group.Select(), 2);
  EXPECT_EQ(toggle.State(), 1);
  EXPECT_EQ(frame.Left(), 3);
  EXPECT_EQ(frame.Width(), 30);

  mdi.ControlCloseMCI(c1);
  for (C_CONTROL* c : std::initializer_list<C_CONTROL*>{&text, &group, &one, &two, &toggle, &frame})
    EXPECT_EQ(c->Control()->Count(), 1);
  DestroyWindow(frameParent);
}

namespace {
struct CreateCase {
  const char* name;
  long style;
  DWORD want;
  DWORD absent;
};
}  // namespace

TEST(ControlInstances, CreatedWindowsCarryTheStyles) {
  HWND parent = StandIn();
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  owner.Hwnd(parent);
  const CreateCase texts[] = {
      {"plain", 0x01, 0, WS_BORDER | ES_MULTILINE | ES_RIGHT | ES_CENTER},
      {"right", 0x02, ES_RIGHT | ES_MULTILINE, WS_BORDER},
      {"centre_framed", 0x04 | 0x10, ES_CENTER | ES_MULTILINE | WS_BORDER, 0},
      {"outline", 0x08, WS_BORDER, ES_MULTILINE},
  };
  for (const CreateCase& c : texts) {
    SCOPED_TRACE(c.name);
    int v = 0;
    C_TEXT t(&owner, 20, &v, 0, c.style);
    HWND h = t.Create(0, 0, 40, 12);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(StyleOf(h) & c.want, c.want);
    EXPECT_EQ(StyleOf(h) & c.absent, 0u);
    EXPECT_EQ(GetParent(h), parent);
    C_EDIT e(&owner, 21, 0, c.style);
    HWND eh = e.Create(0, 0, 40, 12);
    EXPECT_NE(StyleOf(eh) & ES_MULTILINE, 0u);  // an edit is always multi-line
  }
  char label[] = "見出し";
  C_TEXT named(&owner, 22, label, 10);
  EXPECT_EQ(std::string(GetWindowTextLengthA(named.Create(0, 0, 40, 12)) ? "shown" : ""), "shown");
  C_CHECKBOX box(&owner, 23, static_cast<int*>(nullptr), label);
  EXPECT_EQ(StyleOf(box.Create(0, 0, 40, 12)) & BS_TYPEMASK, DWORD(BS_CHECKBOX));
  C_GROUP group(&owner, 24, static_cast<int*>(nullptr), label);
  C_RADIOBUTTON radio(&owner, &group, 25, 1, label);
  EXPECT_EQ(StyleOf(radio.Create(0, 0, 40, 12)) & BS_TYPEMASK, DWORD(BS_RADIOBUTTON));
  EXPECT_EQ(StyleOf(group.Create(0, 0, 40, 12)) & BS_TYPEMASK, DWORD(BS_GROUPBOX));
  C_PUSHBUTTON push(&owner, 26, label, 0x01 | 0x2000);
  DWORD ps = StyleOf(push.Create(0, 0, 40, 12));
  EXPECT_EQ(ps & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON));
  EXPECT_NE(ps & BS_MULTILINE, 0u);
  C_ICONBUTTON icon(&owner, 27, static_cast<char*>(nullptr));
  EXPECT_EQ(StyleOf(icon.Create(0, 0, 16, 16)) & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
  C_STATIC fixed(&owner, 28, label);
  char got[32];
  fixed.Create(0, 0, 40, 12);
  fixed.GetCaption(got, sizeof got);
  EXPECT_STREQ(got, label);
  C_FRAME frame(&owner, 29, 0x08);
  EXPECT_EQ(frame.Create(1, 2, 3, 4), nullptr);  // a frame never makes a window
  EXPECT_EQ(frame.Top(), 2);
  DestroyWindow(parent);
}

namespace {
int bound = 0;
int OnBound(unsigned int, unsigned int, long) {
  ++bound;
  return 1;
}
}  // namespace

TEST(ControlInstances, CopiesShareBindingsAndGoSafely) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  int v = 0;
  auto original = std::make_unique<C_TEXT>(&owner, 30, &v, 0, 0);
  C_EVENT binding(original.get(), OnBound, unsigned(CLIB_EV_EDITED));
  {
    C_TEXT copy(*original);
    bound = 0;
    copy.EventProc(long(reinterpret_cast<intptr_t>(&copy)), CLIB_EV_EDITED);
    EXPECT_EQ(bound, 1);
  }
  bound = 0;
  original->EventProc(long(reinterpret_cast<intptr_t>(original.get())), CLIB_EV_EDITED);
  EXPECT_EQ(bound, 1);  // the copy's end left the shared list alone
  original.reset();
}

TEST(ControlInstances, TabPageFormsPlaceTheControlOnItsPage) {
  C_WINDOW owner;
  owner.Init(CLIB_MAINWINDOW, 1);
  char title[] = "頁";
  C_STATIC tab(&owner, 70, title);  // any control can stand for the tab here
  int i = 0;
  short s = 0;
  double d = 0;
  char text[12];
  char* p = text;
  C_GROUP group(&owner, &tab, 1, &i);
  C_GROUP box(&owner, &tab, 1, 71, &s, title);
  C_TEXT t1(&owner, &tab, 1, 72, &d, 8, 0x400);
  C_TEXT t2(&owner, &tab, 1, 73, text);
  C_TEXT t3(&owner, &tab, 1, 74, p, 5);
  C_EDIT e1(&owner, &tab, 1, 75, 10, 0);
  C_EDIT e2(&owner, &tab, 1, 76, text);
  C_PUSHBUTTON b1(&owner, &tab, 1, 77), b2(&owner, &tab, 1, 78, title, 0);
  C_RADIOBUTTON r(&owner, &tab, 1, &group, 79, 2, title);
  C_CHECKBOX c1(&owner, &tab, 1, 80, &i), c2(&owner, &tab, 1, 81, &s, title);
  C_LABEL l1(&owner, &tab, 1, 82, title, 0x01), l2(&owner, &tab, 1, 83, 0x04u);
  C_FRAME f1(&owner, &tab, 1, 0x08u), f2(&owner, &tab, 1, 84u, 0x10u);
  C_STATIC st(&owner, &tab, 1, 85, title);
  C_PICTURE pic(&owner, &tab, 1, 86);
  for (C_CONTROL* c : std::initializer_list<C_CONTROL*>{&group, &box, &t1, &t2, &t3, &e1, &e2, &b1, &b2, &r, &c1, &c2,
                                                        &l1, &l2, &f1, &f2, &st, &pic}) {
    EXPECT_EQ(c->TabId(), 70);
    EXPECT_EQ(c->TabItem(), 1);
  }
  EXPECT_EQ(tab.TabId(), -1);
  EXPECT_EQ(t2.m_capacity, sizeof text);  // the array keeps its size
  EXPECT_EQ(t3.m_capacity, 0u);
  EXPECT_EQ(t1.m_type, uint32_t(CLIB_VT_DOUBLE));
  EXPECT_EQ(r.Group(), &group);
  EXPECT_EQ(c2.m_short, 1);
  EXPECT_EQ(f2.Id(), 84);
  EXPECT_EQ(owner.Control()->Count(), 19);
}
