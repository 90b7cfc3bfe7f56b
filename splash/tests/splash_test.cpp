// The splash dialog on the headless platform with the virtual clock: its
// window, its picture and its three ticks.
#include <gtest/gtest.h>

#include "platform/user/presenter.h"
#include "splash/splash.h"

namespace {

// Runs what is queued, as the dialog's own loop would.
void Pump(HWND dlg) {
  MSG m;
  for (int guard = 0; guard < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard)
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

bool IsPicture(HWND dlg, int id) {
  // The window's surface holds the picture of `id` at its top-left, whole.
  HBITMAP pic = LoadBitmapA(SplashInstance(), MAKEINTRESOURCEA(id));
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, pic);
  HDC win = GetDC(dlg);
  RECT c;
  GetClientRect(dlg, &c);
  bool same = true;
  for (int y = 0; same && y < c.bottom; y += 7)
    for (int x = 0; same && x < c.right; x += 5) same = GetPixel(win, x, y) == GetPixel(mem, x, y);
  ReleaseDC(dlg, win);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(pic);
  return same;
}

TEST(Splash, ShowsOnePictureCentredOnTopAndEndsOnTheThirdTick) {
  script::Reset();
  script::SetEcho(false);
  // The clock stands still from here on: the dialog sets its timer when it
  // opens and the ticks below move time themselves (a real clock would run on
  // between the two and bring the third tick early).
  vclock::Advance(0);
  struct Seen {
    RECT rect{};
    DWORD style = 0, exStyle = 0;
    int picture = -1;
    bool openAfterTwo = false;
    bool endedOnThree = false;
  } seen;
  script::OnDialog("", [&seen](HWND dlg) {
    GetWindowRect(dlg, &seen.rect);
    seen.style = static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE));
    seen.exStyle = static_cast<DWORD>(GetWindowLongA(dlg, GWL_EXSTYLE));
    UpdateWindow(dlg);
    for (int id = 130; id <= 133; ++id)
      if (seen.picture < 0 && IsPicture(dlg, id)) seen.picture = id;
    for (int tick = 1; tick <= 3; ++tick) {
      vclock::Advance(999);
      Pump(dlg);
      if (tick == 3 && !IsWindowVisible(dlg)) return;  // not a tick early
      vclock::Advance(1);
      Pump(dlg);
      if (tick == 2) seen.openAfterTwo = IsWindowVisible(dlg) != FALSE;
      if (tick == 3) seen.endedOnThree = !IsWindowVisible(dlg);
    }
  });
  CSplashApp app;
  EXPECT_FALSE(app.InitInstance());
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(seen.rect.right - seen.rect.left, 556);
  EXPECT_EQ(seen.rect.bottom - seen.rect.top, 413);  // the first picture's size, even for the taller fourth
  EXPECT_EQ(seen.rect.left, (sw - 556) / 2);
  EXPECT_EQ(seen.rect.top, (sh - 413) / 2);
  EXPECT_TRUE(seen.exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(seen.exStyle & WS_EX_TOOLWINDOW);
  EXPECT_FALSE((seen.style & WS_CAPTION) == WS_CAPTION);
  EXPECT_FALSE(seen.style & (WS_BORDER | WS_THICKFRAME | WS_SYSMENU));
  EXPECT_GE(seen.picture, 130);
  EXPECT_TRUE(seen.openAfterTwo);
  EXPECT_TRUE(seen.endedOnThree);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].answer, IDCANCEL);
  EXPECT_FALSE(IsWindow(app.m_pMainWnd));  // destroyed after the modal loop
}

// A screen that notes what the window's surface holds each time pixels are
// copied to it, and lets a second go by whenever the loop waits.
class FirstFrames : public present::Presenter {
 public:
  const char* Name() const override { return "first frames"; }
  bool Visible() const override { return true; }
  void Open(HWND, const present::Look&, const RECT&) override {}
  void Close(HWND) override {}
  void Show(HWND h, bool shown, bool) override {
    if (shown && copies.empty()) shownBeforeAnyCopy = h;
  }
  void Move(HWND, const RECT&) override {}
  void Title(HWND, const std::string&) override {}
  void Copy(HWND h, const RECT&) override {
    int picture = 0;
    for (int id = 130; id <= 133 && !picture; ++id)
      if (IsPicture(h, id)) picture = id;
    copies.push_back(picture);
  }
  void Activate(HWND) override {}
  bool Wait(int) override {
    if (++waits > 10) return false;  // the dialog ends on its third tick long before
    vclock::Advance(1000);
    return true;
  }
  void Cursor(int) override {}
  void Commit(const std::string&) override {}
  void InputMethod(bool) override {}
  void Flush() override {}

  std::vector<int> copies;  // the picture each copy showed, 0 for none
  HWND shownBeforeAnyCopy = nullptr;
  int waits = 0;
};

// The first pixels the screen gets are a picture: the window is painted
// before it is shown (they were its unpainted, white surface before).
TEST(Splash, TheFirstFrameOnTheScreenIsAPicture) {
  script::Reset();
  script::SetEcho(false);
  vclock::Advance(0);
  FirstFrames screen;
  present::Install(&screen);
  CSplashApp app;
  EXPECT_FALSE(app.InitInstance());
  present::Install(nullptr);
  EXPECT_NE(screen.shownBeforeAnyCopy, nullptr);
  ASSERT_FALSE(screen.copies.empty());
  EXPECT_GE(screen.copies.front(), 130) << "the first frame copied to the screen is no picture";
  EXPECT_LE(screen.waits, 4) << "three ticks end the dialog";
}

}  // namespace
