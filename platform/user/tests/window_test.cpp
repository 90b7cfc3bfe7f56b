#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/internal.h"
#include "platform/user/user.h"

namespace {

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<Seen> g_seen;

LRESULT RecordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  g_seen.push_back({h, m, wp, lp});
  return DefWindowProcA(h, m, wp, lp);
}

std::vector<UINT> MessagesOf(HWND h, std::initializer_list<UINT> only) {
  std::vector<UINT> out;
  for (const Seen& s : g_seen)
    if (s.hwnd == h)
      for (UINT m : only)
        if (s.msg == m) out.push_back(m);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TestWnd";
    wc.cbWndExtra = 16;
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  // Gone with the suite: a run again registers it anew.
  static void TearDownTestSuite() { EXPECT_TRUE(UnregisterClassA("TestWnd", nullptr)); }
  void SetUp() override {
    script::Reset();
    g_seen.clear();
  }
  void TearDown() override {
    for (HWND h : made_) DestroyWindow(h);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND Top(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int x = 100, int y = 50, int cx = 400, int cy = 300) {
    HWND h = CreateWindowExA(0, "TestWnd", "top", style, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
    made_.push_back(h);
    return h;
  }
  HWND Child(HWND parent, int id, int x = 10, int y = 20, int cx = 50, int cy = 30, DWORD style = WS_VISIBLE) {
    return CreateWindowExA(0, "TestWnd", "", WS_CHILD | style, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  std::vector<HWND> made_;
};

TEST_F(WindowTest, CreationSendsTheCreateSequenceAndDuplicateClassFails) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "testwnd";  // class names ignore case
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);

  HWND h = Top();
  ASSERT_TRUE(IsWindow(h));
  auto seq = MessagesOf(h, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS});
  std::vector<UINT> want{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(seq, want);
  char text[16];
  EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 3);
  EXPECT_STREQ(text, "top");
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  char cls[32];
  EXPECT_EQ(GetClassNameA(h, cls, sizeof cls), 7);
  EXPECT_STREQ(cls, "TestWnd");
}

TEST_F(WindowTest, WindowAndClientRectanglesHaveExclusiveEdges) {
  HWND h = Top(WS_OVERLAPPEDWINDOW, 100, 50, 400, 300);
  RECT r;
  ASSERT_TRUE(GetWindowRect(h, &r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 500);  // left + width: the right edge is not part of the window
  EXPECT_EQ(r.bottom, 350);
  RECT c;
  ASSERT_TRUE(GetClientRect(h, &c));
  // Sizing frame 4 on each side, caption 19.
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.top, 0);
  EXPECT_EQ(c.right, 400 - 8);
  EXPECT_EQ(c.bottom, 300 - 8 - 19);
  RECT adj{0, 0, c.right, c.bottom};
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adj.right - adj.left, 400);
  EXPECT_EQ(adj.bottom - adj.top, 300);

  HWND k = Child(h, 7, 10, 20, 50, 30, WS_VISIBLE | WS_BORDER);
  POINT p{0, 0};
  ClientToScreen(k, &p);
  EXPECT_EQ(p.x, 100 + 4 + 10 + 1);
  EXPECT_EQ(p.y, 50 + 4 + 19 + 20 + 1);
  ScreenToClient(h, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
  GetClientRect(k, &c);
  EXPECT_EQ(c.right, 48);
  EXPECT_EQ(c.bottom, 28);
  EXPECT_EQ(GetDlgItem(h, 7), k);
  EXPECT_EQ(GetDlgCtrlID(k), 7);
  EXPECT_EQ(GetParent(k), h);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  POINT inside{p.x, p.y};
  ClientToScreen(h, &inside);
  EXPECT_EQ(WindowFromPoint(inside), k);
  POINT edge{0, 0};
  ClientToScreen(k, &edge);
  edge.x += 48;  // one past the last client column, still on the border
  EXPECT_EQ(WindowFromPoint(edge), k);
  edge.x += 1;  // first column outside the child
  EXPECT_EQ(WindowFromPoint(edge), h);
}

TEST_F(WindowTest, SentMessagesRunAtOnceAndPostedOnesInOrderFromTheQueue) {
  HWND h = Top();
  g_seen.clear();
  PostMessageA(h, WM_USER + 1, 1, 0);
  PostMessageA(h, WM_USER + 2, 2, 0);
  SendMessageA(h, WM_USER + 3, 3, 0);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].msg, static_cast<UINT>(WM_USER + 3));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));  // filter, not removed
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  std::vector<UINT> got;
  PostQuitMessage(5);
  while (GetMessageA(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
    got.push_back(m.message);
  }
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 5u);
  // Posted messages come before the quit; painting of the new window comes after it.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(got[1], static_cast<UINT>(WM_USER + 2));
  // With nothing left the loop ends instead of waiting, and says so.
  int before = script::IdleQuits();
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(script::IdleQuits(), before + 1);
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x7777), WM_USER, 0, 0));
}

TEST_F(WindowTest, KeyDownTranslatesToCharactersWithShiftState) {
  HWND h = Top();
  struct Case {
    UINT vk;
    bool shift;
    int want;
  } cases[] = {{'A', false, 'a'},        {'A', true, 'A'},   {'2', true, '"'},
               {VK_RETURN, false, '\r'}, {0xBB, false, ';'}, {VK_F1, false, -1}};
  for (const Case& c : cases) {
    BYTE keys[256] = {};
    if (c.shift) keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    MSG m{};
    m.hwnd = h;
    m.message = WM_KEYDOWN;
    m.wParam = c.vk;
    TranslateMessage(&m);
    MSG out;
    bool got = PeekMessageA(&out, h, WM_CHAR, WM_CHAR, PM_REMOVE);
    if (c.want < 0) {
      EXPECT_FALSE(got) << c.vk;
    } else {
      ASSERT_TRUE(got) << c.vk;
      EXPECT_EQ(out.wParam, static_cast<WPARAM>(c.want)) << c.vk;
    }
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
}

LRESULT CALLBACK Upper(HWND h, UINT m, WPARAM wp, LPARAM lp);
WNDPROC g_old = nullptr;
LRESULT CALLBACK Upper(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 9) return 99;
  if (m == WM_SETTEXT) {
    std::string t = reinterpret_cast<const char*>(lp);
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return CallWindowProcA(g_old, h, m, wp, reinterpret_cast<LPARAM>(t.c_str()));
  }
  return CallWindowProcA(g_old, h, m, wp, lp);
}

TEST_F(WindowTest, SubclassingReplacesTheProcedureAndForwardsThroughCallWindowProc) {
  HWND h = Top();
  g_old = reinterpret_cast<WNDPROC>(SetWindowLongA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Upper)));
  EXPECT_EQ(g_old, RecordingProc);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(h, GWL_WNDPROC)), Upper);
  EXPECT_EQ(SendMessageA(h, WM_USER + 9, 0, 0), 99);
  g_seen.clear();
  SetWindowTextA(h, "abc");
  ASSERT_EQ(g_seen.size(), 1u);  // the old procedure still saw the message
  char buf[8];
  GetWindowTextA(h, buf, sizeof buf);
  EXPECT_STREQ(buf, "ABC");
  // Restoring the old procedure undoes it.
  SetWindowLongA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_old));
  EXPECT_EQ(SendMessageA(h, WM_USER + 9, 0, 0), 0);

  // Pointer-sized user data and extra bytes survive.
  static int anchor;
  SetWindowLongA(h, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&anchor));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongA(h, GWL_USERDATA)), &anchor);
  SetWindowLongA(h, 8, reinterpret_cast<LONG_PTR>(&anchor));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongA(h, 8)), &anchor);
  EXPECT_EQ(SetWindowLongA(h, 16, 1), 0);  // past the extra bytes: refused
  HWND k = Child(h, 3);
  SetWindowLongA(k, GWL_ID, 44);
  EXPECT_EQ(GetDlgItem(h, 44), k);
  EXPECT_TRUE(GetWindowLongA(k, GWL_STYLE) & WS_CHILD);
}

TEST_F(WindowTest, GetTextIsBoundedOnACharacterBoundary) {
  HWND h = Top();
  SetWindowTextA(h, "図面表示");  // 8 bytes
  char buf[6];
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "図面");
  EXPECT_EQ(GetWindowTextLengthA(h), 8);
}

TEST_F(WindowTest, FocusAndCaptureChangesAreAnnounced) {
  HWND h = Top();
  HWND a = Child(h, 1), b = Child(h, 2);
  SetFocus(a);
  g_seen.clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].hwnd, a);
  EXPECT_EQ(g_seen[0].msg, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(reinterpret_cast<HWND>(g_seen[0].wp), b);
  EXPECT_EQ(g_seen[1].hwnd, b);
  EXPECT_EQ(g_seen[1].msg, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(reinterpret_cast<HWND>(g_seen[1].wp), a);
  EXPECT_EQ(GetFocus(), b);

  // A disabled window loses the focus and cannot take it.
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(b), nullptr);
  EXPECT_FALSE(IsWindowEnabled(b));
  EnableWindow(b, TRUE);

  g_seen.clear();
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(GetCapture(), a);
  EXPECT_EQ(SetCapture(b), a);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].hwnd, a);
  EXPECT_EQ(g_seen[0].msg, static_cast<UINT>(WM_CAPTURECHANGED));
  EXPECT_EQ(reinterpret_cast<HWND>(g_seen[0].lp), b);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].hwnd, b);
  EXPECT_EQ(g_seen[1].lp, 0);

  // Destroying the focused, capturing window hands both back.
  SetFocus(a);
  SetCapture(a);
  DestroyWindow(a);
  EXPECT_EQ(GetFocus(), h);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, ActivationMovesBetweenTopLevelWindows) {
  HWND one = Top(), two = Top();
  EXPECT_EQ(GetActiveWindow(), two);
  g_seen.clear();
  SetActiveWindow(one);
  auto twoSeq = MessagesOf(two, {WM_ACTIVATE, WM_KILLFOCUS});
  std::vector<UINT> wantTwo{WM_ACTIVATE, WM_KILLFOCUS};
  EXPECT_EQ(twoSeq, wantTwo);
  EXPECT_EQ(GetActiveWindow(), one);
  EXPECT_EQ(GetFocus(), one);
  EXPECT_EQ(GetTopWindow(nullptr), one);
  // Hiding the active window activates another.
  ShowWindow(one, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), two);
  EXPECT_FALSE(IsWindowVisible(one));
}

TEST_F(WindowTest, DestroyGoesToTheWindowBeforeItsChildrenAndFreesChildrenFirst) {
  HWND h = Top();
  HWND a = Child(h, 1);
  HWND aa = Child(a, 2);
  HWND owned = CreateWindowExA(0, "TestWnd", "", WS_POPUP, 0, 0, 10, 10, h, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), h);
  g_seen.clear();
  ASSERT_TRUE(DestroyWindow(h));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : g_seen)
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) order.push_back({s.hwnd, s.msg});
  std::vector<std::pair<HWND, UINT>> want{{owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {h, WM_DESTROY},
                                          {a, WM_DESTROY},     {aa, WM_DESTROY},      {aa, WM_NCDESTROY},
                                          {a, WM_NCDESTROY},   {h, WM_NCDESTROY}};
  EXPECT_EQ(order, want);
  for (HWND x : {h, a, aa, owned}) EXPECT_FALSE(IsWindow(x));
  // Handles are not reused: a new window never takes a dead one's value.
  HWND again = Top();
  for (HWND x : {h, a, aa, owned}) EXPECT_NE(again, x);
  EXPECT_FALSE(DestroyWindow(h));
}

TEST_F(WindowTest, ShowStatesMinimiseMaximiseAndRestoreThePlacement) {
  HWND h = Top(WS_OVERLAPPEDWINDOW, 100, 50, 400, 300);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_FALSE(ShowWindow(h, SW_SHOWMAXIMIZED));
  EXPECT_TRUE(IsZoomed(h));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, -4);
  EXPECT_EQ(r.right, 1924);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(h, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  EXPECT_EQ(wp.rcNormalPosition.right, 500);
  ShowWindow(h, SW_SHOWMINNOACTIVE);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_FALSE(IsZoomed(h));
  GetWindowPlacement(h, &wp);
  EXPECT_EQ(wp.flags, WPF_RESTORETOMAXIMIZED);
  ShowWindow(h, SW_RESTORE);  // back to maximised, as it was
  EXPECT_TRUE(IsZoomed(h));
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(h));
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 350);

  // A stored placement is applied again.
  wp.showCmd = SW_SHOWNORMAL;
  wp.flags = 0;
  wp.rcNormalPosition = RECT{10, 20, 210, 220};
  g_seen.clear();
  SetWindowPlacement(h, &wp);
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 210);
  auto sizes = MessagesOf(h, {WM_SIZE, WM_MOVE});
  EXPECT_FALSE(sizes.empty());
  MoveWindow(h, 5, 6, 100, 80, TRUE);
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right, 105);
  EXPECT_EQ(r.bottom, 86);

  SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
  HWND other = Top();
  EXPECT_EQ(GetTopWindow(nullptr), h);  // topmost stays above a newly activated window
  (void)other;
}

TEST_F(WindowTest, InvalidationDrivesThePaintCycle) {
  HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 208, 127);  // client 200 x 100
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  RECT u;
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, TRUE);
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 5);
  EXPECT_EQ(u.right, 60);
  EXPECT_EQ(u.bottom, 20);
  g_seen.clear();
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  DispatchMessageA(&m);
  auto seq = MessagesOf(h, {WM_PAINT, WM_ERASEBKGND});
  std::vector<UINT> want{WM_PAINT, WM_ERASEBKGND};
  EXPECT_EQ(seq, want);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

  RECT big{-50, -50, 500, 500};
  InvalidateRect(h, &big, FALSE);
  GetUpdateRect(h, &u, FALSE);
  EXPECT_EQ(u.right, 200);  // clipped to the client area
  EXPECT_EQ(u.bottom, 100);
  RECT left{0, 0, 120, 100};
  ValidateRect(h, &left);
  GetUpdateRect(h, &u, FALSE);
  EXPECT_EQ(u.left, 120);
  g_seen.clear();
  UpdateWindow(h);
  EXPECT_EQ(MessagesOf(h, {WM_PAINT}).size(), 1u);
  // Painting gets a device context on the window's pixels.
  InvalidateRect(h, nullptr, TRUE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  EXPECT_NE(dc, nullptr);
  EXPECT_EQ(ps.hdc, dc);
  EXPECT_EQ(ps.rcPaint.right, 200);
  EXPECT_TRUE(ps.fErase);  // the class has no background brush
  EndPaint(h, &ps);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  HDC other = GetDC(h);
  EXPECT_NE(other, nullptr);
  EXPECT_EQ(ReleaseDC(h, other), 1);
  EXPECT_EQ(ReleaseDC(h, other), 0);  // not twice
  SendMessageA(h, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(h, nullptr, TRUE);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
}

// A top-level window's pixels are kept for the next window of its size; that
// window starts on clean pixels, never on what the last one drew.
TEST_F(WindowTest, ANewWindowOfADestroyedOnesSizeStartsOnCleanPixels) {
  auto paintWhite = [](HWND w) {
    HDC dc = GetDC(w);
    RECT all{0, 0, 400, 300};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(w, dc);
  };
  auto inked = [](HWND w) {
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    const uint32_t* px = TekumaBitmapPixels(userimpl::WindowSurface(w), &width, &height, &stride);
    EXPECT_NE(px, nullptr);
    size_t n = 0;
    for (int y = 0; px && y < height; ++y)
      for (int x = 0; x < width; ++x) n += (px[y * stride / 4 + x] & 0xFFFFFF) != 0;
    return n;
  };
  HWND first = Top(WS_POPUP, 0, 0, 300, 200);
  paintWhite(first);
  EXPECT_EQ(inked(first), 300u * 200u);
  const HBITMAP pixels = userimpl::WindowSurface(first);
  DestroyWindow(first);
  HWND again = Top(WS_POPUP, 10, 10, 300, 200);
  EXPECT_EQ(userimpl::WindowSurface(again), pixels);  // taken again, not made anew
  EXPECT_EQ(inked(again), 0u);
  paintWhite(again);
  DestroyWindow(again);
  HWND other = Top(WS_POPUP, 0, 0, 320, 200);  // another size: pixels of its own
  EXPECT_EQ(inked(other), 0u);
  HWND beside = Top(WS_POPUP, 0, 0, 300, 200);  // the kept pixels went to nobody else
  EXPECT_EQ(inked(beside), 0u);
}

int g_procFired = 0;
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++g_procFired; }

TEST_F(WindowTest, TimersFireOnTheVirtualClockWithoutWaiting) {
  HWND h = Top();
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // Make the clock virtual before reading it: otherwise the first Advance
  // starts from the system clock, which may have moved on since t0.
  vclock::Advance(0);
  DWORD t0 = GetTickCount();
  SetTimer(h, 7, 1000, nullptr);
  UINT_PTR thread = SetTimer(nullptr, 0, 250, CountTimer);
  EXPECT_NE(thread, 0u);
  vclock::Advance(999);
  EXPECT_EQ(GetTickCount(), t0 + 999);
  int timers = 0;
  g_procFired = 0;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_TIMER && m.hwnd == h) ++timers;
    DispatchMessageA(&m);
  }
  EXPECT_EQ(timers, 0);
  EXPECT_EQ(g_procFired, 1);  // 250 came due once: several periods make one message
  vclock::Advance(1);
  g_seen.clear();
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(MessagesOf(h, {WM_TIMER}).size(), 1u);
  EXPECT_EQ(g_seen[0].wp, 7u);
  vclock::Advance(5000);
  EXPECT_TRUE(KillTimer(h, 7));
  EXPECT_FALSE(KillTimer(h, 7));
  g_seen.clear();
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_TRUE(MessagesOf(h, {WM_TIMER}).empty());  // killed before it was taken
  KillTimer(nullptr, thread);

  // A posted WM_TIMER naming a procedure nobody registered is not called.
  g_procFired = 0;
  PostMessageA(h, WM_TIMER, 1, reinterpret_cast<LPARAM>(CountTimer));
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(g_procFired, 0);
  // Timers of a destroyed window are gone.
  SetTimer(h, 1, 10, nullptr);
  DestroyWindow(h);
  vclock::Advance(100);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

std::vector<UINT> g_hooked;
LRESULT CALLBACK GetMsgHook(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  if (wp == PM_REMOVE) g_hooked.push_back(m->message);
  if (m->message == WM_USER + 50) m->message = WM_USER + 51;  // a hook may change the message
  return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(WindowTest, GetMessageHookSeesAndMayChangeEveryRetrievedMessage) {
  HWND h = Top();
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, GetMsgHook, nullptr, 0);
  ASSERT_NE(hook, nullptr);
  g_hooked.clear();
  PostMessageA(h, WM_USER + 50, 0, 0);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 51));
  EXPECT_EQ(g_hooked, std::vector<UINT>{WM_USER + 50});
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  PostMessageA(h, WM_USER + 50, 0, 0);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 50));
}

TEST_F(WindowTest, SystemCursorsIconsAndMetrics) {
  const ULONG_PTR ids[] = {32512, 32513, 32514, 32515, 32516, 32640, 32642, 32643, 32644, 32645};
  std::vector<HCURSOR> seen;
  for (ULONG_PTR id : ids) {
    HCURSOR c = LoadCursorA(nullptr, MAKEINTRESOURCEA(id));
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(id)), c);  // shared, like system cursors
    for (HCURSOR o : seen) EXPECT_NE(o, c);
    seen.push_back(c);
  }
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, "NOT_A_SYSTEM_CURSOR"), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(seen[1]), arrow);
  EXPECT_EQ(GetCursor(), seen[1]);

  SetCursorPos(300, 200);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 200);
  SetCursorPos(5000, -3);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 1919);
  EXPECT_EQ(p.y, 0);

  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 16);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);

  // The class cursor is set over the client area.
  HWND h = Top();
  SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS));
}

TEST_F(WindowTest, InputMethodStateIsKept) {
  HWND h = Top();
  HIMC imc = ImmGetContext(h);
  ASSERT_NE(imc, nullptr);
  EXPECT_FALSE(ImmGetOpenStatus(imc));
  EXPECT_TRUE(ImmSetOpenStatus(imc, TRUE));
  EXPECT_TRUE(ImmGetOpenStatus(imc));
  DWORD conv = 0, sent = 0;
  ImmSetConversionStatus(imc, IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_ROMAN, IME_SMODE_NONE);
  ImmReleaseContext(h, imc);
  HIMC again = ImmGetContext(h);
  ASSERT_TRUE(ImmGetConversionStatus(again, &conv, &sent));
  EXPECT_EQ(conv, IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_ROMAN);
  EXPECT_EQ(sent, IME_SMODE_NONE);
  EXPECT_EQ(ImmGetContext(reinterpret_cast<HWND>(0x12345)), nullptr);
  // A window given no context has no input method.
  HWND k = Child(h, 1);
  ImmAssociateContext(k, nullptr);
  EXPECT_EQ(ImmGetContext(k), nullptr);
  ImmSetOpenStatus(again, FALSE);
}

}  // namespace

namespace {

// A window class of one background brush, registered once.
void RegisterBrushClass(const char* name, int brush) {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, name, &wc)) return;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = name;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
  ASSERT_NE(RegisterClassA(&wc), 0);
}

void PumpAll() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The colour of a pixel of a top-level window's surface.
uint32_t PixelAt(HWND top, int x, int y) {
  int width = 0, height = 0;
  ptrdiff_t stride = 0;
  const uint32_t* px = TekumaBitmapPixels(userimpl::WindowSurface(top), &width, &height, &stride);
  return px ? px[y * stride / 4 + x] & 0xFFFFFF : 0x123456u;
}

}  // namespace

// Where a child window was, its parent paints again once the child is
// hidden or moved away; a moved child paints at its new place. Before, the
// parameter box kept showing the values of fields the next command hid.
TEST_F(WindowTest, AHiddenOrMovedChildLeavesItsPlaceToTheParentsPaint) {
  RegisterBrushClass("WhiteParent", WHITE_BRUSH);
  RegisterBrushClass("BlackChild", BLACK_BRUSH);
  HWND top =
      CreateWindowExA(0, "WhiteParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(top);
  HWND child =
      CreateWindowExA(0, "BlackChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, top, nullptr, nullptr, nullptr);
  auto pump = PumpAll;
  auto at = [top](int x, int y) { return PixelAt(top, x, y); };
  // A frame round the child, made first (so above it), stays drawn.
  HWND frame = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 5, 5, 60, 40, top, nullptr,
                               nullptr, nullptr);
  SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  pump();
  ASSERT_EQ(at(20, 20), 0x000000u);
  ASSERT_EQ(at(100, 20), 0xFFFFFFu);
  ASSERT_NE(at(5, 20), 0xFFFFFFu);
  // A sibling elsewhere is not painted again: the parent's erase must not reach it.
  HWND far =
      CreateWindowExA(0, "BlackChild", "", WS_CHILD | WS_VISIBLE, 150, 60, 20, 20, top, nullptr, nullptr, nullptr);
  pump();
  ASSERT_EQ(at(160, 70), 0x000000u);
  ShowWindow(child, SW_HIDE);
  pump();
  EXPECT_EQ(at(20, 20), 0xFFFFFFu) << "the hidden child's place";
  EXPECT_NE(at(5, 20), 0xFFFFFFu) << "the frame over it";
  EXPECT_EQ(at(160, 70), 0x000000u) << "a sibling away from it";
  DestroyWindow(frame);
  DestroyWindow(far);
  ShowWindow(child, SW_SHOW);
  pump();
  ASSERT_EQ(at(20, 20), 0x000000u);
  MoveWindow(child, 90, 10, 50, 30, TRUE);
  pump();
  EXPECT_EQ(at(20, 20), 0xFFFFFFu) << "the place the child left";
  EXPECT_EQ(at(100, 20), 0x000000u) << "the child at its new place";
  // A move asked not to redraw leaves the pixels to the caller.
  MoveWindow(child, 10, 10, 50, 30, FALSE);
  pump();
  EXPECT_EQ(at(100, 20), 0x000000u);
}

// Two fields hidden together: the parent paints the one rectangle round
// both places, and the frames there (lying between the fields, outside each
// field's own place) are painted again too. Before, the parameter box lost
// the lines between its cells whenever a command's fields went.
TEST_F(WindowTest, FieldsHiddenTogetherLeaveTheFramesBetweenThemDrawn) {
  RegisterBrushClass("WhiteParent", WHITE_BRUSH);
  RegisterBrushClass("BlackChild", BLACK_BRUSH);
  HWND top =
      CreateWindowExA(0, "WhiteParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(top);
  auto at = [top](int x, int y) { return PixelAt(top, x, y); };
  // Two cells side by side, sharing the column x = 64, each with a field.
  for (int x : {5, 64})
    CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, x, 5, 60, 40, top, nullptr, nullptr,
                    nullptr);
  HWND left =
      CreateWindowExA(0, "BlackChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, top, nullptr, nullptr, nullptr);
  HWND right =
      CreateWindowExA(0, "BlackChild", "", WS_CHILD | WS_VISIBLE, 70, 10, 40, 20, top, nullptr, nullptr, nullptr);
  PumpAll();
  ASSERT_EQ(at(64, 20), 0x000000u);
  ShowWindow(left, SW_HIDE);
  ShowWindow(right, SW_HIDE);
  PumpAll();
  EXPECT_EQ(at(20, 20), 0xFFFFFFu) << "the hidden fields' places";
  EXPECT_EQ(at(80, 20), 0xFFFFFFu);
  EXPECT_EQ(at(60, 20), 0xFFFFFFu) << "inside the cells, between the fields";
  EXPECT_EQ(at(64, 20), 0x000000u) << "the frames' shared column between the fields";
  EXPECT_EQ(at(5, 20), 0x000000u) << "the left frame's outer edge";
}

// A child with WS_CLIPSIBLINGS paints around the siblings above it: the
// page of a property sheet lies on the tab control, which painted its face
// over the page's controls.
TEST_F(WindowTest, AClipSiblingsChildPaintsAroundTheSiblingsAboveIt) {
  RegisterBrushClass("ClipParent", WHITE_BRUSH);
  RegisterBrushClass("ClipUnder", BLACK_BRUSH);
  RegisterBrushClass("ClipAbove", GRAY_BRUSH);
  HWND top =
      CreateWindowExA(0, "ClipParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(top);
  auto pump = PumpAll;
  auto at = [top](int x, int y) { return PixelAt(top, x, y); };
  for (DWORD clip : {DWORD(WS_CLIPSIBLINGS), DWORD(0)}) {
    HWND under = CreateWindowExA(0, "ClipUnder", "", WS_CHILD | WS_VISIBLE | clip, 10, 10, 100, 60, top, nullptr,
                                 nullptr, nullptr);
    HWND above =
        CreateWindowExA(0, "ClipAbove", "", WS_CHILD | WS_VISIBLE, 20, 20, 30, 20, top, nullptr, nullptr, nullptr);
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    pump();
    EXPECT_EQ(at(80, 50), 0x000000u);
    if (clip)
      EXPECT_EQ(at(25, 25), 0x808080u) << "the sibling above stays on top";
    else
      EXPECT_EQ(at(25, 25), 0x000000u) << "without the style the later paint wins, as before";
    DestroyWindow(above);
    DestroyWindow(under);
  }
}
