// The window layer's half of presenting, driven headless by a presenter that
// records what it is told and plays a person's input from a list of steps:
// screen windows kept in step, frames and menu bars drawn, and the message
// boxes, menus and file dialogs that wait for a person when nobody scripts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/user/user.h"

namespace {

struct Call {
  std::string what;
  HWND hwnd;
  RECT rect;
  std::string text;
};

class Recorder : public present::Presenter {
 public:
  const char* Name() const override { return "recorder"; }
  bool Visible() const override { return true; }
  void Open(HWND h, const present::Look& look, const RECT& s) override {
    looks.push_back(look);
    calls.push_back({"open", h, s, ""});
  }
  void Close(HWND h) override { calls.push_back({"close", h, {}, ""}); }
  void Show(HWND h, bool shown, bool) override { calls.push_back({shown ? "show" : "hide", h, {}, ""}); }
  void Move(HWND h, const RECT& s) override { calls.push_back({"move", h, s, ""}); }
  void Title(HWND h, const std::string& t) override { calls.push_back({"title", h, {}, t}); }
  void Copy(HWND h, const RECT& r) override { calls.push_back({"copy", h, r, ""}); }
  void Activate(HWND h) override { calls.push_back({"activate", h, {}, ""}); }
  bool Wait(int) override {
    if (steps.empty()) {
      // A loop still waiting when the person has done everything: a fault,
      // ended by Escape so that the test fails instead of hanging.
      if (++idle > 5) {
        ADD_FAILURE() << "waited with no input left";
        present::KeyInput(true, VK_ESCAPE, 9, 0x1B);
      }
      return false;
    }
    auto step = steps.front();
    steps.pop_front();
    step();
    return true;
  }
  void Cursor(int) override {}
  void Commit(const std::string& utf8) override { present::TextInput(enc::Utf8ToCp932(utf8)); }
  void InputMethod(bool open) override { calls.push_back({open ? "ime-on" : "ime-off", nullptr, {}, ""}); }
  void Flush() override {}

  std::vector<Call> Of(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }

  std::vector<Call> calls;
  std::vector<present::Look> looks;
  std::deque<std::function<void()>> steps;
  int idle = 0;
};

struct Presenting : ::testing::Test {
  void SetUp() override {
    script::Reset();
    script::SetEcho(false);
    present::Install(&rec);
  }
  void TearDown() override {
    present::Install(nullptr);
    for (HWND h : made)
      if (IsWindow(h)) DestroyWindow(h);
  }
  Recorder rec;
  std::vector<HWND> made;
};

LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

std::vector<std::pair<UINT, WPARAM>> g_commands;
LRESULT Commands(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND || m == WM_MENUSELECT) g_commands.push_back({m, w});
  return DefWindowProcA(h, m, w, l);
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  RegisterClassA(&wc);
}

// A person's click at a screen point, given to the window whose screen window it falls in.
void ClickScreen(HWND root, POINT p, UINT down = WM_LBUTTONDOWN) {
  RECT wr;
  GetWindowRect(root, &wr);
  RECT a = present::ShownArea(root);
  int x = p.x - wr.left - a.left, y = p.y - wr.top - a.top;
  present::MouseInput(root, WM_MOUSEMOVE, x, y);
  present::MouseInput(root, down, x, y);
  present::MouseInput(root, down + 1, x, y);
}

void ClickControl(HWND ctl) {
  RECT r;
  GetWindowRect(ctl, &r);
  ClickScreen(GetAncestor(ctl, GA_ROOT), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

HWND FindChild(HWND parent, const char* cls, const char* text) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char b[64] = "", t[256] = "";
    GetClassNameA(c, b, sizeof b);
    GetWindowTextA(c, t, sizeof t);
    if (sjis::CompareNoCase(b, cls) == 0 && (!text || std::string(t) == text)) return c;
  }
  return nullptr;
}

HWND TopOfClass(const char* cls) {
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) {
    char b[64] = "";
    GetClassNameA(t, b, sizeof b);
    if (sjis::CompareNoCase(b, cls) == 0 && IsWindowVisible(t)) return t;
  }
  return nullptr;
}

TEST_F(Presenting, ScreenWindowsFollowTheTopLevelWindows) {
  Register("PresFrame", Plain);
  HWND frame = CreateWindowExA(0, "PresFrame", "図面", WS_OVERLAPPEDWINDOW, 100, 50, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
  HWND pop =
      CreateWindowExA(WS_EX_TOPMOST, "PresFrame", "", WS_POPUP, 10, 10, 80, 60, nullptr, nullptr, nullptr, nullptr);
  made = {frame, pop};
  present::Sync();
  EXPECT_TRUE(rec.Of("open").empty()) << "nothing is put on the screen before it is shown";
  ShowWindow(frame, SW_SHOW);
  ShowWindow(pop, SW_SHOWNA);
  UpdateWindow(frame);
  present::Sync();
  auto opens = rec.Of("open");
  ASSERT_EQ(opens.size(), 2u);
  // The frame's screen window shows what lies inside its frame and caption; the pop-up is placed whole.
  RECT in{0, 0, 0, 0};
  AdjustWindowRectEx(&in, WS_OVERLAPPEDWINDOW & ~WS_CAPTION, FALSE, 0);
  int b = -in.left, cap = GetSystemMetrics(SM_CYCAPTION);
  for (size_t i = 0; i < opens.size(); ++i) {
    if (opens[i].hwnd == frame) {
      EXPECT_TRUE(rec.looks[i].managed);
      EXPECT_TRUE(rec.looks[i].sizable);
      EXPECT_EQ(opens[i].rect.left, 100 + b);
      EXPECT_EQ(opens[i].rect.top, 50 + b + cap);
      EXPECT_EQ(opens[i].rect.right, 500 - b);
    } else {
      EXPECT_EQ(opens[i].hwnd, pop);
      EXPECT_FALSE(rec.looks[i].managed);
      EXPECT_TRUE(rec.looks[i].topmost);
      EXPECT_EQ(opens[i].rect.left, 10);
      EXPECT_EQ(opens[i].rect.bottom, 70);
    }
  }
  ASSERT_FALSE(rec.Of("copy").empty());
  for (const Call& c : rec.Of("copy")) {
    RECT a = present::ShownArea(c.hwnd), r;
    EXPECT_TRUE(IntersectRect(&r, &c.rect, &a) && EqualRect(&r, &c.rect)) << "a copy stays inside the shown area";
  }
  rec.calls.clear();
  SetWindowTextA(frame, "平面図");
  MoveWindow(frame, 120, 60, 400, 300, TRUE);
  present::Sync();
  ASSERT_EQ(rec.Of("title").size(), 1u);
  EXPECT_EQ(rec.Of("title")[0].text, "平面図");
  ASSERT_EQ(rec.Of("move").size(), 1u);
  EXPECT_EQ(rec.Of("move")[0].rect.left, 120 + b);

  // The window manager moves and sizes it: the window follows and is not told back.
  rec.calls.clear();
  present::Moved(frame, RECT{300, 200, 300 + 500, 200 + 350});
  present::Sync();
  RECT wr;
  GetWindowRect(frame, &wr);
  EXPECT_EQ(wr.left, 300 - b);
  EXPECT_EQ(wr.top, 200 - b - cap);
  EXPECT_EQ(wr.right - wr.left, 500 + 2 * b);
  EXPECT_TRUE(rec.Of("move").empty());

  rec.calls.clear();
  DestroyWindow(pop);
  present::Sync();
  ASSERT_EQ(rec.Of("close").size(), 1u);
  EXPECT_EQ(rec.Of("close")[0].hwnd, pop);
}

// A greyed item under the pointer is highlighted with its text still grey,
// so that it does not look like a choice (it took the highlight's text
// colour, and a click on it did nothing).
TEST_F(Presenting, AGreyedItemUnderThePointerKeepsItsGreyText) {
  Register("PresGreyFrame", Commands);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "開く(&O)");
  AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "保存(&S)");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ファイル(&F)");
  HWND frame = CreateWindowExA(0, "PresGreyFrame", "図面", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 400, 300, nullptr,
                               bar, nullptr, nullptr);
  made = {frame};
  SetActiveWindow(frame);
  present::Sync();
  RECT wr;
  GetWindowRect(frame, &wr);
  int b = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION), mh = GetSystemMetrics(SM_CYMENU);
  HWND menu = nullptr;
  int lit = 0, grey = 0, white = 0;  // pixels of the greyed item's row
  rec.steps.push_back([&] {
    menu = TopOfClass("#32768");
    ASSERT_NE(menu, nullptr);
    RECT a = present::ShownArea(menu);
    present::MouseInput(menu, WM_MOUSEMOVE, 30 - a.left, 2 + 20 + 10 - a.top);  // onto 保存
  });
  rec.steps.push_back([&] {
    HDC dc = GetWindowDC(menu);
    for (int y = 22; y < 42; ++y)
      for (int x = 22; x < 60; ++x) {  // where its text is
        const COLORREF c = GetPixel(dc, x, y);
        lit += c == GetSysColor(COLOR_HIGHLIGHT);
        grey += c == GetSysColor(COLOR_GRAYTEXT);
        white += c == GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
    ReleaseDC(menu, dc);
    present::KeyInput(true, VK_ESCAPE, 9, 0x1B);
  });
  ClickScreen(frame, POINT{wr.left + b + 10, wr.top + b + cap + mh / 2});
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_GT(lit, 300) << "the item under the pointer is highlighted";
  EXPECT_GT(grey, 10) << "its text is grey";
  EXPECT_EQ(white, 0) << "and not in the highlight's text colour";
}

TEST_F(Presenting, CaptionAndMenuBarAreDrawnAndTheMenuIsTrackedByMouse) {
  Register("PresMenuFrame", Commands);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "開く(&O)\tCtrl+O");
  AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "保存(&S)");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ファイル(&F)");
  AppendMenuA(bar, MF_STRING, 200, "ヘルプ(&H)");
  HWND frame = CreateWindowExA(0, "PresMenuFrame", "図面", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 400, 300, nullptr,
                               bar, nullptr, nullptr);
  made = {frame};
  SetActiveWindow(frame);
  present::Sync();
  HDC dc = GetWindowDC(frame);
  int b = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION), mh = GetSystemMetrics(SM_CYMENU);
  EXPECT_EQ(GetPixel(dc, 200, b + 1), GetSysColor(COLOR_ACTIVECAPTION)) << "the caption of the active window";
  // The bar's first item has its text drawn: not every pixel of it is the menu colour.
  std::vector<RECT> none;
  int inked = 0;
  for (int x = b + 4; x < b + 60; ++x)
    for (int y = b + cap + 2; y < b + cap + mh - 2; ++y) inked += GetPixel(dc, x, y) != GetSysColor(COLOR_MENU);
  EXPECT_GT(inked, 20);
  ReleaseDC(frame, dc);

  g_commands.clear();
  // Click the "File" item of the bar, then "Open" in the menu that opens.
  RECT wr;
  GetWindowRect(frame, &wr);
  POINT onFile{wr.left + b + 10, wr.top + b + cap + mh / 2};
  HWND seenMenu = nullptr;
  rec.steps.push_back([&] {
    seenMenu = TopOfClass("#32768");
    ASSERT_NE(seenMenu, nullptr);
    RECT m;
    GetWindowRect(seenMenu, &m);
    EXPECT_EQ(m.left, wr.left + b);
    EXPECT_EQ(m.top, wr.top + b + cap + mh) << "the menu drops below its bar item";
    // The grayed item is no choice: the menu stays open.
    ClickScreen(seenMenu, POINT{m.left + 30, m.top + 2 + 20 + 10});
  });
  rec.steps.push_back([&] {
    EXPECT_TRUE(IsWindow(seenMenu));
    RECT m;
    GetWindowRect(seenMenu, &m);
    ClickScreen(seenMenu, POINT{m.left + 30, m.top + 2 + 10});
  });
  ClickScreen(frame, onFile);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(seenMenu)) << "the menu is gone once chosen";
  // The owner heard of each highlighted item and of the menu's close before
  // the command came: "Open" by its id, then the close (0xFFFF).
  std::vector<std::pair<UINT, WPARAM>> selects, commands;
  for (auto& c : g_commands) (c.first == WM_MENUSELECT ? selects : commands).push_back(c);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].second), 101);
  ASSERT_GE(selects.size(), 2u);
  EXPECT_EQ(LOWORD(selects[selects.size() - 2].second), 101);
  EXPECT_EQ(HIWORD(selects.back().second), 0xFFFF);

  // A shortcut menu chosen by keys: down twice skips nothing but wraps, Enter chooses.
  HMENU pop = CreatePopupMenu();
  AppendMenuA(pop, MF_STRING, 301, "線");
  AppendMenuA(pop, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(pop, MF_STRING, 302, "円");
  rec.steps.push_back([] { present::KeyInput(true, VK_DOWN, 116, -1); });
  rec.steps.push_back([] { present::KeyInput(true, VK_DOWN, 116, -1); });
  rec.steps.push_back([] { present::KeyInput(true, VK_RETURN, 36, '\r'); });
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD, 300, 300, 0, frame, nullptr), 302);
  rec.steps.push_back([] { present::KeyInput(true, VK_ESCAPE, 9, 0x1B); });
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD, 300, 300, 0, frame, nullptr), 0);
  // An item's letter after a single '&' chooses it; "&&" is a plain '&'.
  AppendMenuA(pop, MF_STRING, 303, "R&&D(&D)");
  rec.steps.push_back([] { present::KeyInput(true, 'D', 40, 'd'); });
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD, 300, 300, 0, frame, nullptr), 303);
  DestroyMenu(pop);
}

TEST_F(Presenting, AMessageBoxWaitsForAPersonWhoPressesAButton) {
  rec.steps.push_back([] {
    HWND box = GetActiveWindow();
    ASSERT_NE(box, nullptr);
    char cap[64] = "";
    GetWindowTextA(box, cap, sizeof cap);
    EXPECT_STREQ(cap, "確認");
    EXPECT_NE(FindChild(box, "static", "図面を保存しますか?"), nullptr);
    HWND no = FindChild(box, "button", "いいえ(&N)");
    ASSERT_NE(no, nullptr);
    ClickControl(no);
  });
  EXPECT_EQ(MessageBoxA(nullptr, "図面を保存しますか?", "確認", MB_YESNOCANCEL), IDNO);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].kind, "messagebox");
  EXPECT_FALSE(script::History()[0].scripted);
  // Escape answers Cancel; a script still answers first when there is one.
  rec.steps.push_back([] { present::KeyInput(true, VK_ESCAPE, 9, 0x1B); });
  EXPECT_EQ(MessageBoxA(nullptr, "続けますか?", "確認", MB_OKCANCEL), IDCANCEL);
  script::OnMessageBox("", IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "上書きしますか?", "確認", MB_YESNO), IDYES);
  EXPECT_TRUE(rec.steps.empty());
}

TEST_F(Presenting, TheOpenDialogListsTheFolderAndTakesATypedName) {
  char dir[] = "/tmp/tekuma-open-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string d = dir;
  for (const char* f : {"/a.kmd", "/b.txt"}) std::fclose(std::fopen((d + f).c_str(), "w"));
  ASSERT_EQ(mkdir((d + "/sub").c_str(), 0755), 0);
  std::string win = winpath::ToWindows(d);
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFilter = "図面 (*.kmd)\0*.kmd\0すべて (*.*)\0*.*\0";
  ofn.lpstrInitialDir = win.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST;
  std::vector<std::string> listed;
  rec.steps.push_back([&] {
    HWND dlg = GetActiveWindow();
    ASSERT_NE(dlg, nullptr);
    HWND list = FindChild(dlg, "listbox", nullptr);
    ASSERT_NE(list, nullptr);
    int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char t[MAX_PATH] = "";
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
      listed.push_back(t);
    }
    // The name typed into the field, then Enter.
    present::TextInput("a.kmd");
  });
  rec.steps.push_back([] { present::KeyInput(true, VK_RETURN, 36, '\r'); });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(file), win + "\\a.kmd");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[sub]", "a.kmd"}));
  std::remove((d + "/a.kmd").c_str());
  std::remove((d + "/b.txt").c_str());
  rmdir((d + "/sub").c_str());
  rmdir(dir);
}

TEST_F(Presenting, KeysAndCommittedTextReachTheFocusAsCharacters) {
  Register("PresEditHost", Plain);
  HWND host = CreateWindowExA(0, "PresEditHost", "入力", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                              nullptr, nullptr, nullptr);
  made = {host};
  HWND edit = CreateWindowExA(0, "edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 200, 20, host,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  SetFocus(edit);
  auto pump = [] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  };
  // The keyboard's own character wins over the Japanese layout's for the key:
  // Shift with the key 0xBA makes '*' on that layout, ':' on this keyboard.
  present::KeyInput(true, VK_SHIFT, 50, -1);
  present::KeyInput(true, 0xBA, 47, ':');
  present::KeyInput(false, 0xBA, 47, -1);
  present::KeyInput(false, VK_SHIFT, 50, -1);
  present::KeyInput(true, 'A', 38, 'a');
  pump();
  // What the input method commits, as UTF-8, becomes the Shift-JIS characters.
  present::Current().Commit(u8"図面");
  pump();
  char buf[64] = "";
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_EQ(std::string(buf), std::string(":a") + "図面");
  // The open status of the input context turns the screen's input method on and off.
  HIMC c = ImmGetContext(edit);
  rec.calls.clear();
  ImmSetOpenStatus(c, TRUE);
  ImmSetOpenStatus(c, TRUE);
  ImmSetOpenStatus(c, FALSE);
  ImmReleaseContext(edit, c);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[0].what, "ime-on");
  EXPECT_EQ(rec.calls[1].what, "ime-off");
}

}  // namespace

namespace {
std::vector<std::pair<HWND, UINT>> g_clicks;
LRESULT NoteClicks(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN || m == WM_MOUSEWHEEL) g_clicks.push_back({h, m});
  return DefWindowProcA(h, m, w, l);
}
}  // namespace

// Without a window manager the screen may stack windows otherwise than the
// window layer: a click goes to the window whose screen window received
// it, and the wheel to what lies under the pointer there, whatever has the focus.
TEST_F(Presenting, InputGoesToTheWindowTheScreenShowedItIn) {
  Register("PresClicks", NoteClicks);
  HWND below = CreateWindowExA(0, "PresClicks", "below", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
  HWND above = CreateWindowExA(0, "PresClicks", "above", WS_POPUP | WS_VISIBLE, 100, 80, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HWND child = CreateWindowExA(0, "PresClicks", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, below, nullptr, nullptr,
                               nullptr);
  // A field drawn inside a grey frame made before it, so stacked above it,
  // as the dialog templates have them: the frame lets the mouse through.
  HWND frame = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_GRAYFRAME, 150, 100, 100, 60, below,
                               nullptr, nullptr, nullptr);
  HWND field = CreateWindowExA(0, "PresClicks", "", WS_CHILD | WS_VISIBLE, 160, 120, 60, 20, below, nullptr, nullptr,
                               nullptr);
  RECT fr;
  GetWindowRect(field, &fr);
  ASSERT_TRUE(frame && field);
  made = {below, above};
  SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(above);
  present::Sync();
  struct Case {
    const char* name;
    HWND received;
    POINT screen;
    UINT msg;
    HWND want;
  } cases[] = {
      {"a click the screen showed on the lower window", below, {150, 100}, WM_LBUTTONDOWN, below},
      {"a click on its child", below, {65, 65}, WM_LBUTTONDOWN, child},
      {"a click on the upper window", above, {150, 100}, WM_LBUTTONDOWN, above},
      {"the wheel under the pointer, not at the focus", below, {65, 65}, WM_MOUSEWHEEL, child},
      {"a click through a frame on the field under it", below, {fr.left + 5, fr.top + 5}, WM_LBUTTONDOWN, field},
      {"a click on a frame with nothing under it", below, {fr.left - 5, fr.top - 5}, WM_LBUTTONDOWN, below},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_clicks.clear();
    RECT wr;
    GetWindowRect(c.received, &wr);
    RECT a = present::ShownArea(c.received);
    present::MouseInput(c.received, c.msg, c.screen.x - wr.left - a.left, c.screen.y - wr.top - a.top,
                        c.msg == WM_MOUSEWHEEL ? WHEEL_DELTA : 0);
    if (c.msg == WM_LBUTTONDOWN)
      present::MouseInput(c.received, WM_LBUTTONUP, c.screen.x - wr.left - a.left, c.screen.y - wr.top - a.top);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    ASSERT_FALSE(g_clicks.empty());
    EXPECT_EQ(g_clicks[0].first, c.want);
    EXPECT_EQ(g_clicks[0].second, c.msg);
  }
}

namespace {
std::vector<HWND> g_left;
LRESULT NoteLeaves(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MOUSELEAVE) g_left.push_back(h);
  return DefWindowProcA(h, m, w, l);
}
}  // namespace

// The window that took the pointer's last move is told when the pointer
// leaves it: for another window of the same screen window, for the frame
// round the client area, or for the screen outside the window; once, and
// only the window the pointer was over.
TEST_F(Presenting, APointerLeavingAWindowLeavesItAMessage) {
  Register("PresLeaves", NoteLeaves);
  HWND top = CreateWindowExA(0, "PresLeaves", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  HWND other = CreateWindowExA(0, "PresLeaves", "other", WS_POPUP | WS_VISIBLE, 400, 50, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HWND a = CreateWindowExA(0, "PresLeaves", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, top, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "PresLeaves", "", WS_CHILD | WS_VISIBLE, 120, 10, 80, 40, top, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top && other && a && b);
  made = {top, other};
  present::Sync();
  // A point of `in`'s client area as the screen window of `root` reports it.
  auto move = [](HWND root, HWND in, int x, int y) {
    POINT p{x, y};
    ClientToScreen(in, &p);
    RECT wr;
    GetWindowRect(root, &wr);
    RECT shown = present::ShownArea(root);
    present::MouseInput(root, WM_MOUSEMOVE, p.x - wr.left - shown.left, p.y - wr.top - shown.top);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  };
  auto left = [] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    std::vector<HWND> got;
    got.swap(g_left);
    return got;
  };
  move(top, a, 5, 5);
  move(top, a, 20, 8);
  EXPECT_TRUE(left().empty()) << "a move within the window";
  move(top, b, 5, 5);
  EXPECT_EQ(left(), std::vector<HWND>{a});
  present::MouseLeft(other);
  EXPECT_TRUE(left().empty()) << "another screen window left";
  present::MouseLeft(top);
  EXPECT_EQ(left(), std::vector<HWND>{b});
  present::MouseLeft(top);
  EXPECT_TRUE(left().empty()) << "left twice";
  move(top, a, 5, 5);
  move(top, top, -2, 5);  // onto the frame's border
  EXPECT_EQ(left(), std::vector<HWND>{a});
}

// A window the window manager enlarges: the new part of the surface is the
// window's own background, the menu bar and the frame are drawn again, and
// all of it is copied to the screen.
TEST_F(Presenting, AnEnlargedWindowIsPaintedWholeMenuBarIncluded) {
  Register("PresGrow", Plain);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 100, "開く");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "ﾌｧｲﾙ(&F)");
  HWND w = CreateWindowExA(0, "PresGrow", "grow", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr, bar,
                           nullptr, nullptr);
  made = {w};
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  present::Sync();
  RECT shown = present::ShownArea(w);
  RECT wr;
  GetWindowRect(w, &wr);
  rec.calls.clear();
  const RECT screen{wr.left + shown.left, wr.top + shown.top, wr.left + shown.left + 600, wr.top + shown.top + 450};
  present::Moved(w, screen);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  present::Sync();
  // The whole shown area went to the screen.
  RECT copied{};
  for (const Call& c : rec.Of("copy")) UnionRect(&copied, &copied, &c.rect);
  RECT a = present::ShownArea(w);
  EXPECT_EQ(copied.right, a.right);
  EXPECT_EQ(copied.bottom, a.bottom);
  int sw = 0, sh = 0;
  ptrdiff_t stride = 0;
  const uint32_t* px = present::SurfacePixels(w, &sw, &sh, &stride);
  ASSERT_NE(px, nullptr);
  auto at = [&](LONG x, LONG y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px) + y * stride)[x] & 0xFFFFFF;
  };
  // The new lower right corner of the client area is the class's window colour.
  RECT client;
  GetClientRect(w, &client);
  POINT corner{client.right - 3, client.bottom - 3};
  ClientToScreen(w, &corner);
  const uint32_t windowColour = GetSysColor(COLOR_WINDOW);
  const uint32_t want = ((windowColour & 0xFF) << 16) | (windowColour & 0xFF00) | ((windowColour >> 16) & 0xFF);
  GetWindowRect(w, &wr);
  EXPECT_EQ(at(corner.x - wr.left, corner.y - wr.top), want);
  // The menu bar's right end, where the window grew, is the bar's face, not black.
  POINT barEnd{client.right - 5, -GetSystemMetrics(SM_CYMENU) / 2};
  ClientToScreen(w, &barEnd);
  EXPECT_NE(at(barEnd.x - wr.left, barEnd.y - wr.top), 0u);
}
