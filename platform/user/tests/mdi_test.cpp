/*
 * Drives an MDI client window by messages and checks what its children, the window menu and the
 * frame look like afterwards. Each test gets a new frame with a menu bar, an MDICLIENT inside it,
 * and no children; NewChild adds them by message. The frame and child classes hand their messages
 * to the MDI default procedures, which do the work under test. Two globals link those procedures
 * to the fixture: the client handle the frame procedure needs, and a log of activation messages
 * that SetUp empties.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

namespace {

// One WM_MDIACTIVATE as a child received it: the receiver, then the two handles the message
// carries in wParam and lParam.
struct Activation {
  HWND to;
  HWND losing;
  HWND gaining;
};
std::vector<Activation> g_activations;
// Null while the frame is being created and destroyed for good, since the frame's procedure runs
// before its client exists. SetUp must set it before it relies on DefFrameProcA to size the
// client.
HWND g_frameClient = nullptr;

LRESULT FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(h, g_frameClient, m, wp, lp); }

// Logs before the default handling, so the entries stand in the order of delivery.
LRESULT ChildProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_MDIACTIVATE) g_activations.push_back({h, reinterpret_cast<HWND>(wp), reinterpret_cast<HWND>(lp)});
  return DefMDIChildProcA(h, m, wp, lp);
}

// Serves both as the control id of the first child and as its command id in the window menu; later
// children count on from it. It lies above 201, the menu's own item, so the two cannot clash.
const UINT kFirst = 500;

class MdiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "MdiTestFrame";
    ASSERT_NE(RegisterClassA(&wc), 0);
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = "MdiTestChild";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  // Gone with the suite: a run again registers them anew.
  static void TearDownTestSuite() {
    EXPECT_TRUE(UnregisterClassA("MdiTestFrame", nullptr));
    EXPECT_TRUE(UnregisterClassA("MdiTestChild", nullptr));
  }

  void SetUp() override {
    g_activations.clear();
    bar = CreateMenu();
    windowMenu = CreatePopupMenu();
    AppendMenuA(windowMenu, MF_STRING, 201, "並べて表示");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "ウィンドウ(&W)");
    frame = CreateWindowExA(0, "MdiTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, bar, nullptr,
                            nullptr);
    ASSERT_NE(frame, nullptr);
    // Tells the client which popup to append its children to and where their ids start.
    CLIENTCREATESTRUCT ccs{windowMenu, kFirst};
    client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, frame,
                             reinterpret_cast<HMENU>(1), nullptr, &ccs);
    ASSERT_NE(client, nullptr);
    g_frameClient = client;
    RECT c;
    GetClientRect(frame, &c);
    // The client was made 100 by 100. This size message, sent once the handle is stored, lets
    // DefFrameProcA stretch it over the frame's client area.
    SendMessageA(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  }

  void TearDown() override {
    // Takes the client, the children and the attached menu bar with it. The handle is cleared only
    // afterwards, because the frame still handles messages while it is destroyed.
    if (IsWindow(frame)) DestroyWindow(frame);
    g_frameClient = nullptr;
  }

  // The default position and size leave the placing to the client. The structure may live on the
  // stack because SendMessageA returns only after the child is made.
  HWND NewChild(const char* title, DWORD style = 0) {
    MDICREATESTRUCTA cs{"MdiTestChild", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT,  style, 0};
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
  }

  HWND Active(BOOL* maximized = nullptr) {
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  }

  // Reads the menu by position and writes a separator as "-", so one comparison covers the order,
  // the numbering and the separator.
  std::vector<std::string> MenuTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(windowMenu); ++i) {
      char text[64] = "";
      if (GetMenuState(windowMenu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) {
        out.push_back("-");
        continue;
      }
      GetMenuStringA(windowMenu, UINT(i), text, sizeof text, MF_BYPOSITION);
      out.push_back(text);
    }
    return out;
  }

  // The child's rectangle relative to the client's origin: a child created at 10, 20 gives left 10
  // and top 20 wherever the frame stands on the screen.
  RECT Place(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT o{0, 0};
    ClientToScreen(client, &o);
    OffsetRect(&r, -o.x, -o.y);
    return r;
  }

  HMENU bar = nullptr, windowMenu = nullptr;
  HWND frame = nullptr, client = nullptr;
};

TEST_F(MdiTest, ClientFillsFrameAndCreatesNumberedChildren) {
  RECT fc, cc;
  GetClientRect(frame, &fc);
  GetClientRect(client, &cc);
  EXPECT_EQ(cc.right, fc.right);
  EXPECT_EQ(cc.bottom, fc.bottom);

  HWND a = NewChild("図面A");
  HWND b = NewChild("図面B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetParent(a), client);
  EXPECT_EQ(GetDlgCtrlID(a), int(kFirst));
  EXPECT_EQ(GetDlgCtrlID(b), int(kFirst + 1));
  DWORD style = DWORD(GetWindowLongA(a, GWL_STYLE));
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_MDICHILD);
  EXPECT_EQ(Active(), b);

  // Both sides of a change get the same pair (losing, gaining).
  ASSERT_EQ(g_activations.size(), 3u);
  // Two creations make three messages: A replaces nobody and gets one, then B's arrival is told to
  // A first and to B second.
  EXPECT_EQ(g_activations[0].to, a);
  EXPECT_EQ(g_activations[0].losing, nullptr);
  EXPECT_EQ(g_activations[0].gaining, a);
  EXPECT_EQ(g_activations[1].to, a);
  EXPECT_EQ(g_activations[1].losing, a);
  EXPECT_EQ(g_activations[1].gaining, b);
  EXPECT_EQ(g_activations[2].to, b);
  EXPECT_EQ(g_activations[2].gaining, b);

  // The client puts a separator after the menu's own item and numbers the children from 1, so id
  // 500 is shown as "&1".
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"並べて表示", "-", "&1 図面A", "&2 図面B"}));
  EXPECT_TRUE(GetMenuState(windowMenu, kFirst + 1, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(windowMenu, kFirst, MF_BYCOMMAND) & MF_CHECKED);

  // A retitled child is retitled in the menu.
  SetWindowTextA(a, "平面");
  EXPECT_EQ(MenuTexts()[2], "&1 平面");
}

TEST_F(MdiTest, WindowMenuCommandAndNextActivate) {
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  HWND c = NewChild("C");
  EXPECT_EQ(Active(), c);
  // The frame's default procedure turns the id back into a child: 500 is the first one, A.
  SendMessageA(frame, WM_COMMAND, kFirst, 0);
  EXPECT_EQ(Active(), a);
  EXPECT_TRUE(GetMenuState(windowMenu, kFirst, MF_BYCOMMAND) & MF_CHECKED);
  // A wParam of 0 means the active child; lParam 0 steps forward and 1 steps back. In creation
  // order that gives A to B, B to A, and then A round to C.
  SendMessageA(client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), b);
  SendMessageA(client, WM_MDINEXT, 0, 1);
  EXPECT_EQ(Active(), a);
  SendMessageA(client, WM_MDINEXT, 0, 1);
  EXPECT_EQ(Active(), c);
  // The system-menu command of a child goes the same way.
  SendMessageA(c, WM_SYSCOMMAND, SC_NEXTWINDOW, 0);
  EXPECT_EQ(Active(), a);
  SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(b), 0);
  EXPECT_EQ(Active(), b);
  // A window that is not a child of this client changes nothing.
  SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame), 0);
  EXPECT_EQ(Active(), b);
}

TEST_F(MdiTest, MaximizedStateMovesWithActivation) {
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
  BOOL max = FALSE;
  EXPECT_EQ(Active(&max), b);
  EXPECT_TRUE(max);
  RECT cc, br;
  GetClientRect(client, &cc);
  GetClientRect(b, &br);
  // Client areas are compared, so the maximised child's border and caption take no room from the
  // client.
  EXPECT_EQ(br.right, cc.right);
  EXPECT_EQ(br.bottom, cc.bottom);

  SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  // A new child arrives maximised as well.
  HWND c = NewChild("C");
  EXPECT_TRUE(IsZoomed(c));
  EXPECT_FALSE(IsZoomed(a));

  // The frame grows: the maximised child follows the client.
  MoveWindow(frame, 0, 0, 800, 600, TRUE);
  GetClientRect(client, &cc);
  RECT fc;
  GetClientRect(frame, &fc);
  EXPECT_EQ(cc.right, fc.right);
  GetClientRect(c, &br);
  EXPECT_EQ(br.right, cc.right);
  EXPECT_EQ(br.bottom, cc.bottom);

  SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(c), 0);
  EXPECT_FALSE(IsZoomed(c));
  EXPECT_EQ(Active(&max), c);
  EXPECT_FALSE(max);
}

TEST_F(MdiTest, DestroyActivatesNextAndRenumbers) {
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  HWND c = NewChild("C");
  // Creation left C active, so A is activated first to make the destroyed child the active one. B,
  // next in creation order, takes over rather than C, and the ids close up: B goes from 501 to
  // 500, C from 502 to 501.
  SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(GetDlgCtrlID(b), int(kFirst));
  EXPECT_EQ(GetDlgCtrlID(c), int(kFirst + 1));
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"並べて表示", "-", "&1 B", "&2 C"}));

  // Closing through the child's own default procedure, and destroying it
  // behind the client's back, both leave the list consistent.
  SendMessageA(b, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(Active(), c);
  EXPECT_EQ(GetDlgCtrlID(c), int(kFirst));
  DestroyWindow(c);
  EXPECT_EQ(Active(), nullptr);
  // The separator goes with the last child.
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"並べて表示"}));
  // A window-menu id without a child is left to the frame's own default.
  EXPECT_EQ(DefFrameProcA(frame, client, WM_COMMAND, kFirst, 0), 0);
}

TEST_F(MdiTest, TileCascadeAndIcons) {
  MoveWindow(frame, 0, 0, 640, 480, TRUE);
  RECT cc;
  GetClientRect(client, &cc);
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  RECT ra = Place(a), rb = Place(b);
  // Stacked: full width, half height each, together covering the client.
  EXPECT_EQ(ra.left, 0);
  EXPECT_EQ(ra.right, cc.right);
  EXPECT_EQ(ra.top, 0);
  // Shared edges are checked instead of heights, so an odd client height passes whichever window
  // gets the spare pixel.
  EXPECT_EQ(rb.top, ra.bottom);
  EXPECT_EQ(rb.bottom, cc.bottom);
  SendMessageA(client, WM_MDITILE, MDITILE_VERTICAL, 0);
  ra = Place(a);
  rb = Place(b);
  EXPECT_EQ(ra.left, 0);
  EXPECT_EQ(rb.left, ra.right);
  EXPECT_EQ(rb.right, cc.right);
  EXPECT_EQ(ra.bottom, cc.bottom);

  SendMessageA(client, WM_MDICASCADE, 0, 0);
  ra = Place(a);
  rb = Place(b);
  // One cascade step, used both across and down.
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  // The active window (b) is placed last, on top and one step in.
  EXPECT_EQ(ra.left, 0);
  EXPECT_EQ(rb.left, step);
  EXPECT_EQ(rb.top, step);
  EXPECT_EQ(rb.right, cc.right);
  // GW_CHILD gives the topmost child.
  EXPECT_EQ(GetWindow(client, GW_CHILD), b);

  ShowWindow(a, SW_MINIMIZE);
  ShowWindow(b, SW_MINIMIZE);
  SendMessageA(client, WM_MDIICONARRANGE, 0, 0);
  ra = Place(a);
  rb = Place(b);
  EXPECT_EQ(ra.bottom, cc.bottom);
  EXPECT_EQ(rb.bottom, cc.bottom);
  EXPECT_NE(ra.left, rb.left);
  // Tiling leaves icons where they are and arranges nothing else.
  EXPECT_EQ(SendMessageA(client, WM_MDITILE, 0, 0), FALSE);
}

TEST_F(MdiTest, SetMenuMovesTheList) {
  NewChild("A");
  HMENU bar2 = CreateMenu();
  HMENU list2 = CreatePopupMenu();
  AppendMenuA(bar2, MF_POPUP, reinterpret_cast<UINT_PTR>(list2), "窓");
  HMENU old = reinterpret_cast<HMENU>(
      SendMessageA(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar2), reinterpret_cast<LPARAM>(list2)));
  EXPECT_EQ(old, bar);
  EXPECT_EQ(GetMenu(frame), bar2);
  // The old menu loses the child entries and their separator. The new one was empty, so it now
  // holds exactly two items: the separator, then A with id 500.
  EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"並べて表示"}));
  EXPECT_EQ(GetMenuItemCount(list2), 2);
  EXPECT_EQ(GetMenuItemID(list2, 1), kFirst);
  EXPECT_EQ(reinterpret_cast<HMENU>(SendMessageA(client, WM_MDIREFRESHMENU, 0, 0)), bar2);
  // The frame destroys whichever menu it holds when it goes, so it gets its first bar back before
  // the second is destroyed.
  SetMenu(frame, bar);
  DestroyMenu(bar2);
}

TEST_F(MdiTest, SystemKeysOfTheActiveChild) {
  HWND a = NewChild("A");
  HWND b = NewChild("B");
  BYTE keys[256] = {};
  // The high bit marks a key as held. Ctrl is read from the keyboard state, as the message names
  // only the other key.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  MSG m{frame, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
  EXPECT_TRUE(TranslateMDISysAccel(client, &m));
  EXPECT_EQ(Active(), a);
  m.wParam = VK_F4;
  EXPECT_TRUE(TranslateMDISysAccel(client, &m));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), b);
  m.wParam = 'A';
  EXPECT_FALSE(TranslateMDISysAccel(client, &m));
  // With Ctrl up, F4 alone must close nothing. The release also keeps the held key from leaking
  // into later tests.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  m.wParam = VK_F4;
  EXPECT_FALSE(TranslateMDISysAccel(client, &m));
  EXPECT_TRUE(IsWindow(b));
}

TEST_F(MdiTest, CreateMdiWindowAndFailures) {
  HWND a = CreateMDIWindowA("MdiTestChild", "X", 0, 10, 20, 200, 100, client, nullptr, 0);
  ASSERT_NE(a, nullptr);
  RECT r = Place(a);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(CreateMDIWindowA("NoSuchClass", "Y", 0, 0, 0, 10, 10, client, nullptr, 0), nullptr);
  EXPECT_EQ(SendMessageA(client, WM_MDICREATE, 0, 0), 0);
  EXPECT_EQ(Active(), a);
  // The failed creations used up no id: A keeps 500 and the next child gets 501.
  EXPECT_EQ(GetDlgCtrlID(a), int(kFirst));
  HWND b = NewChild("B");
  EXPECT_EQ(GetDlgCtrlID(b), int(kFirst + 1));
}

}  // namespace
