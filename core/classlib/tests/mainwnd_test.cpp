#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/control.h"
#include "core/classlib/event.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/listbox.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/mdi.h"
#include "core/classlib/menu.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/user.h"

namespace {

// ---- The frame and its document windows -----------------------------------------

LRESULT FrameProc(HWND, UINT, WPARAM, LPARAM);
C_MAINWINDOW Frame(1001, FrameProc, "TEST_FRAME");
LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Frame.DefWndProc(h, m, unsigned(w), long(l)); }

LRESULT DocProc(HWND, UINT, WPARAM, LPARAM);
C_MDIWINDOW Doc(1002, DocProc, "TEST_DOC");
LRESULT DocProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Doc.DefWndProc(h, m, unsigned(w), long(l)); }

C_CLIENT Client;

// What the handlers saw: (window number, event code) and what they answer.
struct Seen {
  unsigned int number;
  unsigned int code;
};
std::vector<Seen> seen;
int answerClose = 1;
int answerSysClose = 1;
int crtFlagAtCreate = -1;
long dropParam = 0;
std::vector<std::string> order;  // controls and command bindings, in the order they ran

int Record(unsigned int number, unsigned int code, long param) {
  seen.push_back({number, code});
  if (code == CLIB_EV_CREATE) crtFlagAtCreate = Frame.CrtFlag();
  if (code == CLIB_EV_DROPFILES) dropParam = param;
  if (code == CLIB_EV_CLOSE) return answerClose;
  if (code == CLIB_EV_SYSCLOSE) return answerSysClose;
  return 1;
}

C_EVENT frameCreate(&Frame, Record, unsigned(CLIB_EV_CREATE));
C_EVENT frameClose(&Frame, Record, unsigned(CLIB_EV_CLOSE));
C_EVENT frameMove(&Frame, Record, unsigned(CLIB_EV_MOVE));
C_EVENT frameSize(&Frame, Record, unsigned(CLIB_EV_SIZE));
C_EVENT frameDrop(&Frame, Record, unsigned(CLIB_EV_DROPFILES));
C_EVENT docCreate(&Doc, Record, unsigned(CLIB_EV_CREATE));
C_EVENT docClose(&Doc, Record, unsigned(CLIB_EV_CLOSE));
C_EVENT docFocus(&Doc, Record, unsigned(CLIB_EV_SETFOCUS));
C_EVENT docBlur(&Doc, Record, unsigned(CLIB_EV_KILLFOCUS));
C_EVENT docSysClose(&Doc, Record, unsigned(CLIB_EV_SYSCLOSE));
C_EVENT docKey(&Doc, Record, unsigned(CLIB_EV_KEYDOWN));

int OnCommand(unsigned int id) {
  order.push_back("command " + std::to_string(id));
  return 1;
}
C_EVENT command(static_cast<C_MENU*>(nullptr), OnCommand, 7301u);

// A control of the frame that notes every message it is given.
class Watcher : public C_CONTROL {
 public:
  explicit Watcher(C_WINDOW* owner) { Regist(owner, 0, CLIB_CK_STATIC); }
  void DefCntrProc(HWND, unsigned int msg, unsigned int wParam, long) override {
    order.push_back("control " + std::to_string(msg) + " " + std::to_string(LOWORD(wParam)));
  }
};
Watcher watcher(&Frame);

// A control of the documents that keeps one window per document: the
// instance a notification reaches is the one of its own document.
class DocField : public C_CONTROL {
 public:
  explicit DocField(C_WINDOW* owner) { Regist(owner, 40, CLIB_CK_STATIC); }
  HWND CreateMCI(HWND child) override {
    HWND h = CreateWindowExA(0, "static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child,
                             reinterpret_cast<HMENU>(uintptr_t(40)), nullptr, nullptr);
    instances.push_back({child, h});
    return h;
  }
  void LoadMCI(HWND child) override {
    for (auto& i : instances)
      if (i.first == child) m_hwnd = i.second;
  }
  void CloseMCI(HWND child) override {
    for (size_t k = 0; k < instances.size(); ++k)
      if (instances[k].first == child) {
        instances.erase(instances.begin() + long(k));
        return;
      }
  }
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) override {
    if (msg != WM_COMMAND || LOWORD(wParam) != 40) return;
    LoadMCI(window);
    notified.push_back({Window()->WinNo(), m_hwnd});
  }
  std::vector<std::pair<HWND, HWND>> instances;
  std::vector<std::pair<unsigned int, HWND>> notified;
};
DocField field(&Doc);

// A list box of the documents: one list window per document.
int docPick = -1;
C_LISTBOX docList(&Doc, 42, &docPick, 0);
std::vector<unsigned int> listNumbers;
int OnListChange(unsigned int number, unsigned int, long) {
  listNumbers.push_back(number);
  return 1;
}
C_EVENT docListChange(&docList, OnListChange, unsigned(CLIB_EV_CHANGED));

std::vector<unsigned int> CodesOf(unsigned int number) {
  std::vector<unsigned int> out;
  for (const Seen& s : seen)
    if (s.number == number) out.push_back(s.code);
  return out;
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    order.clear();
    answerClose = answerSysClose = 1;
    Frame.Left(10);
    Frame.Top(10);
    Frame.Width(600);
    Frame.Height(400);
    ASSERT_EQ(Frame.Create(), 1);
  }
  void TearDown() override {
    answerClose = 1;
    if (Frame.Hwnd()) DestroyWindow(Frame.Hwnd());
    Pump();
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    Frame.Hwnd(nullptr);
  }
  HWND ActiveDoc() { return reinterpret_cast<HWND>(SendMessageA(App.HClient(), WM_MDIGETACTIVE, 0, 0)); }
};

TEST_F(FrameTest, CreationMakesTheApplicationWindow) {
  EXPECT_EQ(App.Hwnd(), Frame.Hwnd());
  EXPECT_EQ(App.Window(), &Frame);
  EXPECT_EQ(crtFlagAtCreate, 0);
  EXPECT_EQ(Frame.CrtFlag(), 1);
  EXPECT_EQ(CodesOf(1001).front(), unsigned(CLIB_EV_CREATE));
  C_MAINWINDOW nameless(1009, FrameProc, nullptr);
  EXPECT_EQ(nameless.Create(), 0);
}

TEST_F(FrameTest, SystemColourChangeRereadsTheSharedColours) {
  Color.GetColor();
  const COLORREF old = GetSysColor(COLOR_WINDOW);
  const INT index = COLOR_WINDOW;
  const COLORREF pink = RGB(250, 200, 210);
  ASSERT_TRUE(SetSysColors(1, &index, &pink));
  EXPECT_EQ(Color.Window(), old);
  SendMessageA(Frame.Hwnd(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(Color.Window(), pink);
  ASSERT_TRUE(SetSysColors(1, &index, &old));
  SendMessageA(Frame.Hwnd(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(Color.Window(), old);
}

TEST_F(FrameTest, CloseAndEndOfSessionAskTheHandler) {
  answerClose = 0;
  Frame.Close();
  EXPECT_TRUE(IsWindow(Frame.Hwnd()));
  EXPECT_EQ(SendMessageA(Frame.Hwnd(), WM_QUERYENDSESSION, 0, 0), 0);
  answerClose = 1;
  EXPECT_EQ(SendMessageA(Frame.Hwnd(), WM_QUERYENDSESSION, 0, 0), 1);
  HWND h = Frame.Hwnd();
  Frame.Close();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Frame.Hwnd(), nullptr);
  EXPECT_EQ(App.Hwnd(), nullptr);
  EXPECT_EQ(App.Window(), nullptr);
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FrameTest, MenuCommandsReachBindingsAfterTheControls) {
  SendMessageA(Frame.Hwnd(), WM_COMMAND, 7301, 0);
  Pump();
  EXPECT_EQ(order, (std::vector<std::string>{"control 273 7301", "command 7301"}));
  order.clear();
  // A control's notification and the window's own scroll bar are no commands.
  SendMessageA(Frame.Hwnd(), WM_COMMAND, 7301, reinterpret_cast<LPARAM>(Frame.Hwnd()));
  SendMessageA(Frame.Hwnd(), WM_VSCROLL, 7301, 0);
  Pump();
  EXPECT_EQ(order, (std::vector<std::string>{"control 273 7301", "control 277 7301"}));
}

TEST_F(FrameTest, MoveAndSizeRunTheirHandlerOnce) {
  seen.clear();
  MoveWindow(Frame.Hwnd(), 30, 40, 500, 300, TRUE);
  EXPECT_EQ(CodesOf(1001), (std::vector<unsigned int>{CLIB_EV_MOVE, CLIB_EV_SIZE}));
  EXPECT_EQ(Frame.Left(), 30);
  EXPECT_EQ(Frame.Width(), 501);
  seen.clear();
  SendMessageA(Frame.Hwnd(), WM_DROPFILES, 0x1234, 0);
  EXPECT_EQ(CodesOf(1001), (std::vector<unsigned int>{CLIB_EV_DROPFILES}));
  EXPECT_EQ(dropParam, 0x1234);
}

TEST_F(FrameTest, ClientFillsTheFrameAndIsForgottenWithIt) {
  ASSERT_EQ(Client.Create(nullptr), 1);
  EXPECT_EQ(App.HClient(), Client.Hwnd());
  EXPECT_EQ(App.Client(), &Client);
  EXPECT_EQ(Client.Create(nullptr), 0);  // one client only
  MoveWindow(Frame.Hwnd(), 0, 0, 640, 480, TRUE);
  RECT fc, cc;
  GetClientRect(Frame.Hwnd(), &fc);
  GetClientRect(Client.Hwnd(), &cc);
  EXPECT_EQ(cc.right, fc.right);
  EXPECT_EQ(cc.bottom, fc.bottom);
  HWND client = Client.Hwnd();
  DestroyWindow(Frame.Hwnd());
  EXPECT_FALSE(IsWindow(client));
  EXPECT_EQ(App.HClient(), nullptr);
  // Closed explicitly, the client is forgotten the same way.
  ASSERT_EQ(Frame.Create(), 1);
  ASSERT_EQ(Client.Create(nullptr), 1);
  Client.Close();
  EXPECT_EQ(App.HClient(), nullptr);
  EXPECT_EQ(App.Client(), nullptr);
  EXPECT_EQ(Client.Hwnd(), nullptr);
}

TEST_F(FrameTest, DocumentsKeepTheirNumbersAndInstances) {
  ASSERT_EQ(Client.Create(nullptr), 1);
  seen.clear();
  field.notified.clear();
  listNumbers.clear();
  char t1[] = "平面図", t2[] = "立面図";
  ASSERT_EQ(Doc.Create(t1, 7), 1);
  HWND d7 = Doc.Hwnd();
  ASSERT_EQ(Doc.Create(t2, 8), 1);
  HWND d8 = Doc.Hwnd();
  ASSERT_NE(d7, d8);
  EXPECT_EQ(Client.Count(), 2u);
  EXPECT_EQ(Client.WindowId(0), 7u);
  EXPECT_EQ(Client.WindowId(1), 8u);
  EXPECT_EQ(Client.WindowId(2), 0u);
  EXPECT_EQ(Client.Active(), 8u);
  EXPECT_EQ(Doc.Active(), 8);

  // Creation and activation events carry each document's own number; the
  // document that gains activation gets 4, the one that loses it 5.
  EXPECT_EQ(CodesOf(7), (std::vector<unsigned int>{CLIB_EV_CREATE, CLIB_EV_SETFOCUS, CLIB_EV_KILLFOCUS}));
  EXPECT_EQ(CodesOf(8), (std::vector<unsigned int>{CLIB_EV_CREATE, CLIB_EV_SETFOCUS}));

  // One control object, one window per document.
  ASSERT_EQ(field.instances.size(), 2u);
  EXPECT_NE(field.instances[0].second, field.instances[1].second);
  EXPECT_EQ(GetParent(field.instances[0].second), d7);
  SendMessageA(d7, WM_COMMAND, 40, reinterpret_cast<LPARAM>(field.instances[0].second));
  SendMessageA(d8, WM_COMMAND, 40, reinterpret_cast<LPARAM>(field.instances[1].second));
  ASSERT_EQ(field.notified.size(), 2u);
  EXPECT_EQ(field.notified[0], std::make_pair(7u, field.instances[0].second));
  EXPECT_EQ(field.notified[1], std::make_pair(8u, field.instances[1].second));

  // The list box keeps one list per document.
  Doc.Select(7u);
  HWND list7 = docList.Hwnd();
  docList.Add("平面");
  docList.Add("立面");
  Doc.Select(8u);
  HWND list8 = docList.Hwnd();
  EXPECT_NE(list7, list8);
  EXPECT_EQ(GetParent(list8), d8);
  EXPECT_EQ(docList.Count(), 0);
  docList.Add("断面");
  SendMessageA(list7, LB_SETCURSEL, 1, 0);
  SendMessageA(d7, WM_COMMAND, MAKEWPARAM(42, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list7));
  EXPECT_EQ(docPick, 1);
  EXPECT_EQ(listNumbers, (std::vector<unsigned int>{7}));
  SendMessageA(list8, LB_SETCURSEL, 0, 0);
  SendMessageA(d8, WM_COMMAND, MAKEWPARAM(42, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list8));
  EXPECT_EQ(docPick, 0);
  EXPECT_EQ(listNumbers, (std::vector<unsigned int>{7, 8}));

  // The object points at the document whose message was handled last.
  seen.clear();
  SendMessageA(d7, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(Doc.Hwnd(), d7);
  EXPECT_EQ(Doc.WinNo(), 7u);
  EXPECT_EQ(CodesOf(7), (std::vector<unsigned int>{CLIB_EV_KEYDOWN}));
  EXPECT_EQ(Doc.Select(8u), d8);
  EXPECT_EQ(Doc.WinNo(), 8u);
  Doc.Select();
  EXPECT_EQ(Doc.Hwnd(), d8);
  Client.Activate(7);
  EXPECT_EQ(Client.Active(), 7u);
  Doc.Activate(8u);
  EXPECT_EQ(ActiveDoc(), d8);
}

TEST_F(FrameTest, DocumentCloseAsksTheHandler) {
  ASSERT_EQ(Client.Create(nullptr), 1);
  char t[] = "図";
  ASSERT_EQ(Doc.Create(t, 21), 1);
  HWND a = Doc.Hwnd();
  ASSERT_EQ(Doc.Create(t, 22), 1);
  HWND b = Doc.Hwnd();
  answerClose = 0;
  SendMessageA(a, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(a));
  // The close command of its system menu is refused by event 49.
  answerSysClose = 0;
  SendMessageA(b, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(b));
  EXPECT_EQ(Client.Count(), 2u);
  answerClose = answerSysClose = 1;
  size_t instances = field.instances.size();
  SendMessageA(a, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Client.Count(), 1u);
  EXPECT_EQ(field.instances.size(), instances - 1);
  EXPECT_EQ(Client.Active(), 22u);
  SendMessageA(b, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(Client.Count(), 0u);
}

TEST_F(FrameTest, DocumentsDestroyedWithTheFrameLeaveTheTable) {
  ASSERT_EQ(Client.Create(nullptr), 1);
  char t[] = "図";
  size_t instances = field.instances.size();
  ASSERT_EQ(Doc.Create(t, 61), 1);
  ASSERT_EQ(Doc.Create(t, 62), 1);
  EXPECT_EQ(Client.Count(), 2u);
  DestroyWindow(Frame.Hwnd());
  EXPECT_EQ(Client.Count(), 0u);
  EXPECT_EQ(field.instances.size(), instances);
}

TEST_F(FrameTest, CloseAllAndCloseByNumber) {
  ASSERT_EQ(Client.Create(nullptr), 1);
  char t[] = "図";
  ASSERT_EQ(Doc.Create(t, 31), 1);
  ASSERT_EQ(Doc.Create(t, 32), 1);
  ASSERT_EQ(Doc.Create(t, 32), 1);
  ASSERT_EQ(Doc.Create(t, 33), 1);
  Client.Close(32);
  EXPECT_EQ(Client.Count(), 2u);
  EXPECT_EQ(Client.WindowId(0), 31u);
  EXPECT_EQ(Client.WindowId(1), 33u);
  Client.CloseAll();
  EXPECT_EQ(Client.Count(), 0u);
}

TEST_F(FrameTest, DocumentWithoutClientIsNotListed) {
  char t[] = "図";
  ASSERT_EQ(App.HClient(), nullptr);
  unsigned int before = Client.Count();
  EXPECT_EQ(Doc.Create(t, 41), 0);
  EXPECT_EQ(Client.Count(), before);
  // The arrangement requests need a client.
  Client.Cascade();
  Client.TileHorizontal();
  EXPECT_EQ(Client.Active(), 0u);
}

TEST_F(FrameTest, ArrangementGoesThroughTheClient) {
  ASSERT_EQ(Client.Create(nullptr), 1);
  MoveWindow(Frame.Hwnd(), 0, 0, 640, 480, TRUE);
  char t[] = "図";
  ASSERT_EQ(Doc.Create(t, 51), 1);
  HWND a = Doc.Hwnd();
  ASSERT_EQ(Doc.Create(t, 52), 1);
  HWND b = Doc.Hwnd();
  Client.TileVertical();
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  EXPECT_EQ(ra.top, rb.top);
  EXPECT_EQ(ra.right, rb.left);
  Client.TileHorizontal();
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  EXPECT_EQ(ra.left, rb.left);
  EXPECT_EQ(ra.bottom, rb.top);
  Doc.Select(52u);
  Doc.ShowMaximized();
  EXPECT_TRUE(IsZoomed(b));
  Doc.ShowIcon();
  EXPECT_TRUE(IsIconic(b));
  Client.Arrange();
  RECT cc;
  GetClientRect(Client.Hwnd(), &cc);
  POINT o{0, 0};
  ClientToScreen(Client.Hwnd(), &o);
  GetWindowRect(b, &rb);
  EXPECT_EQ(rb.bottom - o.y, cc.bottom);
  Client.CloseAll();
}

}  // namespace
