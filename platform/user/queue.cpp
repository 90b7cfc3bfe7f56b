// The message queue of the process (one user-interface thread; other
// threads may only post to it), sending and posting, the default window procedure, hooks, timers on the platform clock
// and the paint cycle.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/base/sjis.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/user/clock.h"
#include "platform/user/internal.h"
#include "platform/user/presenter.h"
#include "platform/user/remote.h"
#include "platform/user/script.h"

using namespace userimpl;

namespace {

// A timer belongs to a window, or to the thread when hwnd is null. It posts nothing when it
// expires: ExpireTimers sets pending, and PeekMessageA makes up the WM_TIMER from the entry when
// nothing more urgent waits. SetTimer keeps elapse at 10 or more, so the division by it in
// ExpireTimers cannot be by zero.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC fn;
  unsigned long long due;  // clock time of the next expiry
  bool pending;            // expired, WM_TIMER not yet taken
};

// The handle identifies the entry for UnhookWindowsHookEx and CallNextHookEx; kind selects which
// events reach fn.
struct Hook {
  HHOOK handle;
  int kind;
  HOOKPROC fn;
};

// State of the one user-interface thread, kept without a lock. Other threads must go through the
// Inbox instead of touching it.
struct QueueState {
  std::deque<MSG> posted;
  // Quit is a flag and not an entry in posted, so that WM_QUIT comes out only once no posted
  // message fits the request.
  bool quit = false;
  int quitCode = 0;
  // The last message taken with PM_REMOVE; GetMessagePos and GetMessageTime answer from it.
  MSG last{};
  int sendDepth = 0;
  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 1;
  std::vector<Hook> hooks;  // newest first
  // Clock
  int virt = -1;  // -1: decided on first use
  unsigned long long virtualNow = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::map<std::string, UINT> registeredMessages;
  // Win32 gives registered messages the numbers from 0xC000 up, clear of the WM_USER and WM_APP
  // ranges.
  UINT nextRegistered = 0xC000;
};

// Allocated on first use and never freed, so the state outlives static destructors that may still
// call in here at process exit.
QueueState& Q() {
  static QueueState* s = new QueueState;
  return *s;
}

// Messages posted by threads other than the user-interface thread (the one
// that loaded the library) wait here, under a lock, until that thread's
// queue takes them in; a message to a window gone by then is dropped.
const std::thread::id g_uiThread = std::this_thread::get_id();

// The lock covers both deques. Whoever holds it only pushes or swaps; no callback or window
// procedure runs under it.
struct Inbox {
  std::mutex lock;
  std::deque<MSG> posted;
  std::deque<std::function<void()>> tasks;
};

// The tasks taken in from other threads, each announced by a thread message
// that the dispatch runs it by (so that it runs in a message loop, never
// inside a look at the queue).
std::deque<std::function<void()>>& UiTasks() {
  static auto* s = new std::deque<std::function<void()>>;
  return *s;
}

// The static makes the registration happen once; later calls return the same number without a map
// lookup.
UINT TaskMessage() {
  static const UINT m = RegisterWindowMessageA("TekumaUiTask");
  return m;
}

Inbox& In() {
  static Inbox* s = new Inbox;
  return *s;
}

unsigned long long NowMs();

// Moves what other threads left into the queue proper. Tasks are queued ahead of messages, so the
// order between a task and a message posted by the same thread is not kept; the order within each
// kind is.
void TakeInbox() {
  std::deque<MSG> taken;
  std::deque<std::function<void()>> tasks;
  {
    Inbox& in = In();
    // Both deques are swapped out in one short hold, so posting threads are not kept waiting while
    // windows are looked up and messages are queued.
    std::lock_guard<std::mutex> hold(in.lock);
    taken.swap(in.posted);
    tasks.swap(in.tasks);
  }
  for (std::function<void()>& t : tasks) {
    UiTasks().push_back(std::move(t));
    // One announcement goes in per task. DispatchMessageA takes the front task for each one, so
    // the two deques stay in step as long as each announcement is dispatched.
    MSG m{};
    m.message = TaskMessage();
    m.time = static_cast<DWORD>(NowMs());
    Q().posted.push_back(m);
  }
  for (MSG& m : taken) {
    // The window is checked here and not in PostMessageA, because the window table belongs to this
    // thread. A null hwnd is a thread message and passes.
    if (m.hwnd && !Find(m.hwnd)) continue;
    // The time becomes that of arrival in the queue, as the posting thread must not read the clock
    // state in Q().
    m.time = static_cast<DWORD>(NowMs());
    Q().posted.push_back(m);
  }
}

// Decides the clock once, from the presence of TEKUMA_TESTING whatever its value, and remembers it
// in virt. vclock::Advance and vclock::Set can still switch to the virtual clock later.
bool Virtual() {
  QueueState& q = Q();
  if (q.virt < 0) q.virt = std::getenv("TEKUMA_TESTING") ? 1 : 0;
  return q.virt == 1;
}

// Milliseconds since the queue state was created, or the virtual time. Kept in 64 bits so timer
// expiries do not wrap the way the DWORD tick count does after about 49.7 days.
unsigned long long NowMs() {
  QueueState& q = Q();
  if (Virtual()) return q.virtualNow;
  return static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - q.start).count());
}

void ExpireTimers() {
  unsigned long long now = NowMs();
  for (Timer& t : Q().timers)
    if (t.due <= now) {
      t.pending = true;
      // One WM_TIMER however many periods went by; the next expiry is a whole period ahead.
      unsigned long long periods = (now - t.due) / t.elapse + 1;
      t.due += periods * t.elapse;
    }
}

// The filter of PeekMessageA. A null hwnd accepts everything, -1 accepts only thread messages
// (those without a window), and another handle accepts that window and its children. A range of 0
// to 0 means no limit on the message number.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
    return false;
  }
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Stamps the message with the current clock and cursor position, so both describe the moment of
// posting, not of retrieval.
MSG Make(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wp;
  m.lParam = lp;
  m.time = static_cast<DWORD>(NowMs());
  GetCursorPos(&m.pt);
  return m;
}

// The first visible window (depth first, parents before children) that needs painting.
HWND FindPaint(const std::vector<HWND>& list, HWND filter) {
  for (HWND h : list) {
    Window* w = Find(h);
    // A hidden window ends the search below it, since its children cannot be seen either.
    if (!w || !(w->style & WS_VISIBLE)) continue;
    // With redraw switched off the window itself is passed over, but its children are still
    // searched.
    if (w->hasUpdate && w->redraw && (!filter || h == filter || IsChild(filter, h))) return h;
    std::vector<HWND> kids = w->children;
    if (HWND k = FindPaint(kids, filter)) return k;
  }
  return nullptr;
}

// Alt or F10 pressed with no key or click after it yet: its release puts
// the menu bar into keyboard mode.
bool g_menuKey = false;

// Updates the key table as input is taken from the queue, so GetKeyState reflects the messages the
// program has retrieved, not those still waiting. Bit 0x80 means down, bit 0x01 is the toggle used
// for Caps Lock.
void TrackKeys(const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      BYTE& k = KeyState(static_cast<int>(m.wParam));
      // Only the first press toggles; autorepeat arrives with 0x80 already set. Caps Lock goes
      // 0x00, 0x81 on press, 0x01 on release, then 0x80 on the next press and 0x00 on its release.
      if (!(k & 0x80)) k ^= 0x01;
      // A repeat of a held Alt leaves the mark alone, while a fresh press of another key clears
      // it, so Alt+F followed by releasing Alt does not open the menu bar. This test must come
      // before 0x80 is set below.
      if (!(k & 0x80))
        g_menuKey = m.wParam == VK_MENU ||
                    (m.wParam == VK_F10 && !(KeyState(VK_SHIFT) & 0x80) && !(KeyState(VK_CONTROL) & 0x80));
      k |= 0x80;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: KeyState(static_cast<int>(m.wParam)) &= ~0x80; break;
    case WM_LBUTTONDOWN:
      g_menuKey = false;
      KeyState(VK_LBUTTON) |= 0x80;
      break;
    case WM_LBUTTONUP: KeyState(VK_LBUTTON) &= ~0x80; break;
    case WM_RBUTTONDOWN:
      g_menuKey = false;
      KeyState(VK_RBUTTON) |= 0x80;
      break;
    case WM_RBUTTONUP: KeyState(VK_RBUTTON) &= ~0x80; break;
    case WM_MBUTTONDOWN:
      g_menuKey = false;
      KeyState(VK_MBUTTON) |= 0x80;
      break;
    case WM_MBUTTONUP: KeyState(VK_MBUTTON) &= ~0x80; break;
  }
}

// The hooks whose procedures run, innermost last: a procedure that hands
// on with CallNextHookEx without its own handle (as Windows allows) hands
// on from the one running.
std::vector<HHOOK>& RunningHooks() {
  static auto* s = new std::vector<HHOOK>;
  return *s;
}

// Runs just the first hook of the kind at or after index from and returns its answer. Older hooks
// run only if that procedure calls CallNextHookEx, which comes back here with a later index.
LRESULT CallHooks(int kind, int code, WPARAM wp, LPARAM lp, size_t from = 0) {
  auto& hooks = Q().hooks;
  for (size_t i = from; i < hooks.size(); ++i)
    if (hooks[i].kind == kind) {
      RunningHooks().push_back(hooks[i].handle);
      // The entry is not read again after this call, because the procedure may install or remove
      // hooks and so move the vector's contents.
      const LRESULT r = hooks[i].fn(code, wp, lp);
      RunningHooks().pop_back();
      return r;
    }
  return 0;
}

bool HasHook(int kind) {
  for (const Hook& h : Q().hooks)
    if (h.kind == kind) return true;
  return false;
}

}  // namespace

namespace userimpl {

// Callable from any thread, the user-interface thread included; in each case the task waits for a
// message loop to dispatch it and does not run inside this call.
void PostUiTask(std::function<void()> task) {
  {
    Inbox& in = In();
    std::lock_guard<std::mutex> hold(in.lock);
    in.tasks.push_back(std::move(task));
  }
  // Woken after the lock is released, so the loop can enter the inbox without waiting for this
  // thread.
  present::Wake();
}

// Drops messages already in the queue for the window. Those still in the inbox are handled by
// TakeInbox, which looks the window up before queueing them.
void ForgetQueued(HWND hwnd) {
  auto& p = Q().posted;
  p.erase(std::remove_if(p.begin(), p.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), p.end());
}

// Removing the entry also removes an expired but untaken WM_TIMER, since that exists only as the
// pending flag.
void ForgetTimers(HWND hwnd) {
  auto& t = Q().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [hwnd](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

}  // namespace userimpl

// ---- Clock ---------------------------------------------------------------

namespace vclock {

DWORD Now() { return static_cast<DWORD>(NowMs()); }

bool IsVirtual() { return Virtual(); }

void Advance(DWORD ms) {
  QueueState& q = Q();
  // Switching from the real clock starts virtual time at the present reading, so running timers
  // keep the time they had left.
  if (!Virtual()) {
    q.virtualNow = NowMs();
    q.virt = 1;
  }
  q.virtualNow += ms;
  // A jump over several periods still leaves one pending expiry per timer.
  ExpireTimers();
}

void Set(DWORD ms) {
  QueueState& q = Q();
  unsigned long long before = NowMs();
  q.virt = 1;
  if (ms < before) {
    // Time does not run backwards for the timers: their expiries move with it.
    for (Timer& t : q.timers) t.due = t.due - before + ms;
  }
  q.virtualNow = ms;
  ExpireTimers();
}

// Returns -1 when there are no timers and 0 when one is pending or already due; otherwise the
// milliseconds to the nearest expiry. GetMessageA relies on telling -1 from 0.
long long NextTimerIn() {
  long long best = -1;
  unsigned long long now = NowMs();
  for (const Timer& t : Q().timers) {
    long long in = t.pending ? 0 : static_cast<long long>(t.due > now ? t.due - now : 0);
    if (best < 0 || in < best) best = in;
  }
  return best;
}

}  // namespace vclock

DWORD GetTickCount() { return vclock::Now(); }

// ---- Timers --------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC fn) {
  if (hwnd && !Find(hwnd)) return 0;
  QueueState& q = Q();
  if (elapse < 10) elapse = 10;  // the shortest period Win32 keeps
  if (elapse > 0x7FFFFFFF) elapse = 0x7FFFFFFF;
  if (!hwnd) {
    // A thread timer: the id given names an existing one to replace, else a new id.
    auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; });
    if (id == 0 || it == q.timers.end()) {
      id = q.nextTimerId++;
      // Set to end() so that an id of 0, or one that names no thread timer, adds a new entry and
      // erases nothing.
      it = q.timers.end();
    }
    if (it != q.timers.end()) q.timers.erase(it);
    q.timers.push_back(Timer{nullptr, id, elapse, fn, NowMs() + elapse, false});
    return id;
  }
  // For a window the pair of hwnd and id is the key: setting it again replaces the old entry and
  // starts a full new period, with any pending expiry discarded.
  auto it =
      std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it != q.timers.end()) q.timers.erase(it);
  q.timers.push_back(Timer{hwnd, id, elapse, fn, NowMs() + elapse, false});
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& t = Q().timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  // A WM_TIMER already in the queue for it is dropped too.
  auto& p = Q().posted;
  p.erase(std::remove_if(p.begin(), p.end(),
                         [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
          p.end());
  return TRUE;
}

// ---- Sending and posting -------------------------------------------------

struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};

// Calls the window procedure directly and returns its result, ahead of everything queued. Returns
// 0 when the window is gone or has no procedure. Callers must look the window up again afterwards,
// because the procedure may have destroyed it.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // The list is fixed before the first send, and each handle is checked again because an earlier
    // receiver may have destroyed a later one.
    std::vector<HWND> list = TopLevel();
    for (HWND h : list)
      if (Find(h)) SendMessageA(h, msg, wParam, lParam);
    return 0;
  }
  if (remote::IsRemote(hwnd)) return remote::Send(hwnd, msg, wParam, lParam);
  Window* w = Find(hwnd);
  if (!w || !w->proc) return 0;
  if (HasHook(WH_CALLWNDPROC)) {
    CWPSTRUCT c{lParam, wParam, msg, hwnd};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&c));
    // The hook procedure may have destroyed the window, which would leave w dangling.
    if ((w = Find(hwnd)) == nullptr) return 0;
  }
  QueueState& q = Q();
  q.sendDepth++;
  LRESULT r = w->proc(hwnd, msg, wParam, lParam);
  q.sendDepth--;
  return r;
}

BOOL InSendMessage() { return FALSE; }  // one thread: a send never crosses threads

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Another thread may touch nothing but the inbox, so neither the window nor the cursor is
  // consulted: pt stays zero, and TRUE means handed over, not that the window exists.
  if (std::this_thread::get_id() != g_uiThread) {
    if (hwnd == HWND_BROADCAST) return FALSE;
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    {
      Inbox& in = In();
      std::lock_guard<std::mutex> hold(in.lock);
      in.posted.push_back(m);
    }
    present::Wake();  // a loop waiting for input takes it in at once
    return TRUE;
  }
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : TopLevel()) Q().posted.push_back(Make(h, msg, wParam, lParam));
    return TRUE;
  }
  if (remote::IsRemote(hwnd)) {
    // For a window of another process the message goes out at once and does not pass through this
    // queue; the result of the send is discarded.
    remote::Send(hwnd, msg, wParam, lParam);
    return TRUE;
  }
  if (hwnd && !Find(hwnd)) return FALSE;
  Q().posted.push_back(Make(hwnd, msg, wParam, lParam));
  return TRUE;
}

// The thread id is ignored: the message goes to the user-interface thread's queue without a
// window.
BOOL PostThreadMessageA(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(nullptr, msg, wParam, lParam);
}

// Sets the flag that PeekMessageA turns into WM_QUIT. Messages posted before or after this call
// are still delivered first, and a second call before then replaces the exit code.
void PostQuitMessage(int exitCode) {
  Q().quit = true;
  Q().quitCode = exitCode;
}

// Offers one message in a fixed order: posted messages, then quit, then painting, then timers.
// Painting and timers thus come when the queue is otherwise quiet, and many invalidations merge
// into one WM_PAINT. The intake steps at the top run even for a PM_NOREMOVE look.
BOOL PeekMessageA(LPMSG out, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  if (!out) return FALSE;
  QueueState& q = Q();
  bool remove = (flags & PM_REMOVE) != 0;
  remote::Serve();  // other processes' messages to this one's published windows
  TakeInbox();      // and other threads' messages
  // What was drawn reaches the screen before the loop looks for more to do.
  present::Sync();
  ExpireTimers();
  MSG m{};
  bool found = false;
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, hwnd, lo, hi)) continue;
    m = *it;
    // The message was copied to m first; the iterator is invalid after the erase, and the loop
    // leaves at once.
    if (remove) q.posted.erase(it);
    found = true;
    break;
  }
  // WM_QUIT ignores both the window and the range filter, so a loop that asks for a narrow range
  // still learns of it.
  if (!found && q.quit) {
    m = Make(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quit = false;
    found = true;
  }
  if (!found && (lo == 0 && hi == 0 ? true : (WM_PAINT >= lo && WM_PAINT <= hi))) {
    std::vector<HWND> top = TopLevel();
    // Nothing is removed for WM_PAINT even with PM_REMOVE: the window keeps being offered until
    // BeginPaint, ValidateRect or the dispatch clears its update.
    if (HWND p = FindPaint(top, hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) ? nullptr : hwnd)) {
      m = Make(p, WM_PAINT, 0, 0);
      found = hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    }
  }
  if (!found && (lo == 0 && hi == 0 ? true : (WM_TIMER >= lo && WM_TIMER <= hi))) {
    for (Timer& t : q.timers) {
      if (!t.pending) continue;
      MSG tm = Make(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.fn));
      // The range was settled by the condition above, so 0, 0 leaves only the window to be
      // compared.
      if (!Matches(tm, hwnd, 0, 0)) continue;
      if (remove) t.pending = false;
      // A PM_NOREMOVE look leaves pending set, so the same expiry is offered again on the next
      // call.
      m = tm;
      found = true;
      break;
    }
  }
  if (!found) return FALSE;
  // Runs before the hook, so the key table follows the message as it was queued, even if the hook
  // changes it.
  if (remove) TrackKeys(m);
  if (HasHook(WH_GETMESSAGE))
    CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&m));
  if (remove) q.last = m;
  *out = m;
  return TRUE;
}

// Loops over PeekMessageA and, when it comes back empty, tries each source that could still bring
// something. Each one that reports progress restarts the loop, so new work goes through the normal
// order and filter.
BOOL GetMessageA(LPMSG out, HWND hwnd, UINT lo, UINT hi) {
  if (!out) return -1;
  for (;;) {
    if (PeekMessageA(out, hwnd, lo, hi, PM_REMOVE)) return out->message == WM_QUIT ? FALSE : TRUE;
    // Before waiting, requests of other processes are looked for at once
    // (a look at the queue may have left them for later).
    if (remote::ServeNow()) continue;
    // A published window may still hear from another process: wait for it
    // as long as the environment allows (TEKUMA_REMOTE_WAIT_MS; none by default).
    if (remote::Any()) {
      const char* env = std::getenv("TEKUMA_REMOTE_WAIT_MS");
      int ms = env ? std::atoi(env) : 0;
      if (ms > 0 && remote::Wait(ms)) continue;
    }
    if (script::RunIdle()) continue;
    // With a person at the screen, the loop waits for input or the next timer.
    if (present::WaitForInput()) continue;
    long long next = vclock::NextTimerIn();
    // Sleeping would not move the virtual clock, so only the real one is waited for. A result of 0
    // can come from a pending timer whose WM_TIMER the caller's filter refuses; the 1 ms sleep
    // then keeps the loop from spinning.
    if (next >= 0 && !Virtual()) {
      // On the real clock, waiting for a timer is waiting for time, not for a person.
      std::this_thread::sleep_for(std::chrono::milliseconds(next > 0 ? next : 1));
      continue;
    }
    // Nothing can ever arrive: the loop ends as if the program were told to quit.
    script::NoteIdleQuit();
    *out = Make(nullptr, WM_QUIT, 0, 0);
    return FALSE;
  }
}

// Only looks: input is brought into the queue and searched for, but nothing is taken out of it.
BOOL GetInputState() {
  present::TakeInput();
  TakeInbox();
  for (const MSG& m : Q().posted)
    if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
        (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST))
      return TRUE;
  return FALSE;
}

BOOL WaitMessage() {
  MSG m;
  if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  if (present::WaitForInput()) return TRUE;
  long long next = vclock::NextTimerIn();
  if (next > 0 && !Virtual()) std::this_thread::sleep_for(std::chrono::milliseconds(next));
  return TRUE;
}

// The cursor position is packed as two 16-bit halves, x in the low one.
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(Q().last.pt.x, Q().last.pt.y)); }
LONG GetMessageTime() { return static_cast<LONG>(Q().last.time); }

// The characters of the Japanese keyboard for the virtual keys, unshifted and shifted.
static int KeyChar(UINT vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl+A to Ctrl+Z give 1 to 26; Ctrl+C, for example, is 'C' - 'A' + 1 = 3.
    if (ctrl) return static_cast<int>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other: both on gives a lower-case letter.
    bool upper = shift != caps;
    return upper ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (ctrl) {
    if (vk == VK_RETURN) return '\n';
    if (vk == VK_BACK) return 0x7F;
    if (vk == 0xDB) return 0x1B;
    if (vk == 0xDC) return 0x1C;
    if (vk == 0xDD) return 0x1D;
    return -1;
  }
  if (vk >= '0' && vk <= '9') {
    // Indexed by digit: Shift+2 reads entry 2, the double quote. The leading zero byte stands for
    // Shift+0, which makes no character and is turned into -1.
    static const char kShifted[] = "\0!\"#$%&'()";
    if (!shift) return static_cast<int>(vk);
    int c = kShifted[vk - '0'];
    return c ? c : -1;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case 0xBA: return shift ? '*' : ':';
    case 0xBB: return shift ? '+' : ';';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '=' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '`' : '@';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '~' : '^';
    case 0xE2: return shift ? '_' : '\\';
  }
  return -1;
}

// Leaves the key message as it is and adds the character message beside it. The result is TRUE for
// a key-down even if the key makes no character.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  // The character the keyboard made for the key, where a screen told it.
  int scan = static_cast<int>((msg->lParam >> 16) & 0xFF);
  int c = scan ? KeyCharOf(scan) : -2;
  if (c == -2) c = KeyChar(static_cast<UINT>(msg->wParam), shift, ctrl, caps);
  if (c >= 0) {
    // Posted at the front: the character follows its key before anything else queued.
    MSG ch = Make(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(c), msg->lParam);
    Q().posted.push_front(ch);
  }
  return TRUE;
}

// Window, id and procedure must all match a live timer, so a WM_TIMER taken before KillTimer no
// longer calls the procedure afterwards.
static bool IsRegisteredTimerProc(HWND hwnd, UINT_PTR id, LPARAM fn) {
  for (const Timer& t : Q().timers)
    if (t.hwnd == hwnd && t.id == id && reinterpret_cast<LPARAM>(t.fn) == fn) return true;
  return false;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (!msg->hwnd && msg->message == TaskMessage() && !UiTasks().empty()) {
    std::function<void()> task = std::move(UiTasks().front());
    // The task leaves the deque before it runs, because it may itself enter a message loop and
    // dispatch the next one.
    UiTasks().pop_front();
    if (task) task();
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure that was given to SetTimer is called: a posted lParam is not trusted.
    if (!IsRegisteredTimerProc(msg->hwnd, msg->wParam, msg->lParam)) return 0;
    // A timer procedure replaces the window procedure for this message and may run with a null
    // window. A WM_TIMER without one goes on to the window below.
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, vclock::Now());
    return 0;
  }
  Window* w = Find(msg->hwnd);
  if (!w) return 0;
  LRESULT r = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A window that does not validate would be painted forever; the queue validates for it.
    if ((w = Find(msg->hwnd)) != nullptr) {
      w->hasUpdate = false;
      w->erase = false;
    }
  }
  return r;
}

// Calls the given procedure straight away, without the WH_CALLWNDPROC hook that SendMessageA runs;
// this is how a subclass passes on to the procedure it replaced.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

// Names are compared without regard to ASCII case, so "Foo" and "FOO" share one number. Returns 0
// for a null or empty name.
UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) return 0;
  std::string k = name;
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  QueueState& q = Q();
  auto it = q.registeredMessages.find(k);
  if (it != q.registeredMessages.end()) return it->second;
  UINT id = q.nextRegistered++;
  q.registeredMessages.emplace(k, id);
  return id;
}

// ---- Hooks ---------------------------------------------------------------

HHOOK SetWindowsHookExA(int kind, HOOKPROC fn, HINSTANCE, DWORD) {
  if (!fn) return nullptr;
  if (kind != WH_MSGFILTER && kind != WH_GETMESSAGE && kind != WH_CALLWNDPROC && kind != WH_KEYBOARD &&
      kind != WH_MOUSE && kind != WH_CBT)
    return nullptr;
  // The newest hook goes to the front, so it is asked first and decides whether older ones see the
  // event. The module and thread arguments are ignored, and an unsupported kind yields null.
  HHOOK h = reinterpret_cast<HHOOK>(NewHandleValue());
  Q().hooks.insert(Q().hooks.begin(), Hook{h, kind, fn});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& hs = Q().hooks;
  auto it = std::find_if(hs.begin(), hs.end(), [hook](const Hook& h) { return h.handle == hook; });
  if (it == hs.end()) return FALSE;
  hs.erase(it);
  return TRUE;
}

// Finds the position of the calling hook and goes on from the entry after it, which is the next
// older. If the hook has been removed meanwhile, its position is lost and the chain ends with 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto& hs = Q().hooks;
  if (!hook && !RunningHooks().empty()) hook = RunningHooks().back();
  for (size_t i = 0; i < hs.size(); ++i)
    if (hs[i].handle == hook) return CallHooks(hs[i].kind, code, wParam, lParam, i + 1);
  return 0;
}

// TRUE means a WH_MSGFILTER hook has dealt with the message, so a modal loop should not process it
// further.
BOOL CallMsgFilterA(LPMSG msg, int code) {
  if (!msg) return FALSE;
  return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}

// ---- Painting ------------------------------------------------------------

static void AddUpdate(Window* w, const RECT* rect, bool erase) {
  if (!w->redraw) return;
  RECT c = ClientInWindow(*w);
  RECT client{0, 0, c.right - c.left, c.bottom - c.top};
  RECT r = client;
  if (rect && !IntersectRect(&r, rect, &client)) return;
  if (IsRectEmpty(&r)) return;
  if (w->hasUpdate)
    UnionRect(&w->update, &w->update, &r);
  else
    w->update = r;
  w->hasUpdate = true;
  if (erase) w->erase = true;
}

static void SubtractUpdate(Window* w, const RECT* rect) {
  if (!w->hasUpdate) return;
  if (!rect) {
    w->hasUpdate = false;
    w->erase = false;
    return;
  }
  RECT& u = w->update;
  // The bounding box shrinks only where the validated rectangle covers a whole side.
  if (rect->left <= u.left && rect->right >= u.right) {
    if (rect->top <= u.top && rect->bottom >= u.bottom) {
      w->hasUpdate = false;
      w->erase = false;
      return;
    }
    if (rect->top <= u.top && rect->bottom > u.top)
      u.top = rect->bottom;
    else if (rect->bottom >= u.bottom && rect->top < u.bottom)
      u.bottom = rect->top;
  } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
    if (rect->left <= u.left && rect->right > u.left)
      u.left = rect->right;
    else if (rect->right >= u.right && rect->left < u.right)
      u.right = rect->left;
  }
  if (IsRectEmpty(&u)) {
    w->hasUpdate = false;
    w->erase = false;
  }
}

// Applies the flags to the window and, with RDW_ALLCHILDREN, to the whole tree below it. It only
// marks; no message is sent from here.
static void Redraw(HWND hwnd, const RECT* rect, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return;
  if (flags & RDW_INVALIDATE) AddUpdate(w, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) SubtractUpdate(w, rect);
  if (flags & RDW_NOERASE) w->erase = false;
  if (flags & RDW_ALLCHILDREN) {
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) {
      Window* kw = Find(k);
      if (!kw) continue;
      const RECT* kr = nullptr;
      RECT local;
      if (rect) {
        // The rectangle in the child's client coordinates.
        POINT po = ClientOrigin(*w), ko = ClientOrigin(*kw);
        local = *rect;
        // Example: parent client origin (100,100), child (110,120). A rectangle starting at
        // (15,30) in the parent starts at (5,10) in the child. AddUpdate clips whatever lies
        // outside the child.
        OffsetRect(&local, po.x - ko.x, po.y - ko.y);
        kr = &local;
      }
      // The immediate flags are taken off so that RedrawWindow paints once, after the whole tree
      // is marked.
      Redraw(k, kr, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
    }
  }
}

// Without a window it covers all top-level windows. The region argument is ignored; only the
// rectangle counts, and a null one means the whole client area.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!hwnd) {
    std::vector<HWND> top = TopLevel();
    for (HWND t : top) RedrawWindow(t, rect, nullptr, flags);
    return TRUE;
  }
  if (!Find(hwnd)) return FALSE;
  Redraw(hwnd, rect, flags);
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    std::vector<HWND> top = TopLevel();
    // With no window given, rect and erase are ignored: all top-level windows and their children
    // are invalidated whole, with erase.
    for (HWND t : top) RedrawWindow(t, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
  }
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  AddUpdate(w, rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  SubtractUpdate(w, rect);
  return TRUE;
}

// Reports the update without clearing it. Only the erase mark can go, and only if the window's
// WM_ERASEBKGND handler returns nonzero.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (!w->hasUpdate) {
    if (rect) SetRectEmpty(rect);
    return FALSE;
  }
  if (rect) *rect = w->update;
  if (erase && w->erase) {
    HDC dc = GetDC(hwnd);
    if (SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0))
      if ((w = Find(hwnd)) != nullptr) w->erase = false;
    ReleaseDC(hwnd, dc);
  }
  return TRUE;
}

// Paints at once by sending WM_PAINT past the queue, then does the same for the children. A window
// with nothing to update gets no message, but its children are still visited.
BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (w->hasUpdate && w->redraw && IsWindowVisible(hwnd)) {
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    // The handler may have destroyed the window; its children list must not be read then.
    if ((w = Find(hwnd)) == nullptr) return TRUE;
    w->hasUpdate = false;
    w->erase = false;
  }
  // A copy, because paint handlers run during the loop and may create or destroy children.
  // UpdateWindow looks each handle up again.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) UpdateWindow(k);
  return TRUE;
}

// Turns the pending update into a clipped device context and clears it. The order matters: the
// rectangle is saved to rcPaint first, children are marked from it, and the marks are cleared
// before the erase message is sent.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = Find(hwnd);
  if (!w || !ps) return nullptr;
  std::memset(ps, 0, sizeof *ps);
  HDC dc = GetDC(hwnd);
  ps->hdc = dc;
  if (w->hasUpdate) ps->rcPaint = w->update;
  // Painting, the erase included, stays inside what needs it: a parent that
  // paints again where a child was must not wipe the siblings elsewhere,
  // which are not painted again.
  if (dc && w->hasUpdate)
    IntersectClipRect(dc, ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right, ps->rcPaint.bottom);
  // The update is one rectangle round everything asked for, and a parent
  // paints over its children: each visible child paints again where the
  // parent paints (a frame between two hidden fields was wiped, and only
  // the fields' own places were painted again).
  if (w->hasUpdate) {
    const POINT po = ClientOrigin(*w);
    for (HWND k : w->children) {
      Window* kw = Find(k);
      if (!kw || !(kw->style & WS_VISIBLE)) continue;
      RECT local = ps->rcPaint;
      const POINT ko = ClientOrigin(*kw);
      OffsetRect(&local, po.x - ko.x, po.y - ko.y);
      // AddUpdate clips to the child's client area, so a child the painted rectangle does not
      // touch is left unmarked.
      AddUpdate(kw, &local, w->erase);
    }
  }
  bool erase = w->erase;
  w->hasUpdate = false;
  w->erase = false;
  ps->fErase = TRUE;
  // The erase uses the clipped context made above. w is not used after the send, as the handler
  // may destroy the window.
  if (erase) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

// Only releases the context; the update was already cleared in BeginPaint.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- Default window procedure --------------------------------------------

static LRESULT HitTest(HWND hwnd, LPARAM lp) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (!PtInRect(&wr, p)) return HTNOWHERE;
  RECT c;
  GetClientRect(hwnd, &c);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  OffsetRect(&c, o.x, o.y);
  if (PtInRect(&c, p)) return HTCLIENT;
  Window* w = Find(hwnd);
  if (!w) return HTNOWHERE;
  RECT in = NonClientInsets(w->style, w->exStyle, w->menu != nullptr);
  // Scroll bars lie outside the client rectangle, to its right and below it, within its extent.
  // The square where both bars meet belongs to neither.
  if ((w->style & WS_VSCROLL) && p.x >= c.right && p.y >= c.top && p.y < c.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && p.y >= c.bottom && p.x >= c.left && p.x < c.right) return HTHSCROLL;
  LONG b = in.left;
  if (p.y < wr.top + b) return (w->style & WS_THICKFRAME) ? HTTOP : HTBORDER;
  if (p.y >= wr.bottom - b) return (w->style & WS_THICKFRAME) ? HTBOTTOM : HTBORDER;
  if (p.x < wr.left + b) return (w->style & WS_THICKFRAME) ? HTLEFT : HTBORDER;
  if (p.x >= wr.right - b) return (w->style & WS_THICKFRAME) ? HTRIGHT : HTBORDER;
  // WS_CAPTION is made of two style bits, so both must be present; a plain border has just one.
  // With the window top at 100, a 4-pixel frame and a caption of 19, rows 104 to 122 are the
  // caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < wr.top + b + GetSystemMetrics(SM_CYCAPTION)) return HTCAPTION;
  if (w->menu) return HTMENU;
  return HTBORDER;
}

// Supplies the behaviour of messages a window procedure passes on, often by sending further
// messages to the same window. After such a send, w has to be looked up again before use.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // The title may be a resource number disguised as a pointer; reading that as text would
      // crash. Returning TRUE lets the creation continue.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      // When the text being set is the very buffer announced in g_textSwap, the strings are
      // exchanged instead of copied, and the old title ends up in the announced string. The note
      // is cleared at once so it applies to one message only.
      if (g_textSwap.text && g_textSwap.window == hwnd && lp &&
          reinterpret_cast<const char*>(lp) == g_textSwap.text->c_str()) {
        w->text.swap(*g_textSwap.text);
        g_textSwap = TextSwap();
      } else {
        w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      }
      // Other processes find a published window by the title it has now.
      if (remote::Any()) remote::Retitled(hwnd, w->text.c_str());
      return TRUE;
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lp);
      if (!buf || wp == 0) return 0;
      return static_cast<LRESULT>(sjis::CopyBounded(buf, wp, w->text.c_str(), w->text.size()));
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    // Switching redraw off discards the pending update. Switching it on invalidates nothing, so
    // the program has to ask for the repaint itself.
    case WM_SETREDRAW:
      w->redraw = wp != 0;
      if (!w->redraw) {
        w->hasUpdate = false;
        w->erase = false;
      }
      return 0;
    case WM_SETICON: {
      // wp chooses the large icon when nonzero and the small one when zero. The previous handle is
      // returned; it is not destroyed here.
      HICON old = wp ? w->bigIcon : w->smallIcon;
      (wp ? w->bigIcon : w->smallIcon) = reinterpret_cast<HICON>(lp);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wp ? w->bigIcon : w->smallIcon);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Beginning and ending the paint validates the window, erasing the background if that was
      // asked for, so the update does not come back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return userimpl::EraseBackground(hwnd, reinterpret_cast<HDC>(wp));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return userimpl::ControlColor(reinterpret_cast<HDC>(wp), msg);
    // WM_MOVE and WM_SIZE come from here. A window procedure that handles this message without
    // passing it on will not receive them by this way.
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE)) {
        RECT c = ClientInWindow(*w);
        SendMessageA(hwnd, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(w->rect.left + c.left), static_cast<WORD>(w->rect.top + c.top)));
        // The WM_MOVE handler may have destroyed the window, and the size branch below reads w.
        if ((w = Find(hwnd)) == nullptr) return 0;
      }
      if (!(pos->flags & SWP_NOSIZE)) {
        RECT c = ClientInWindow(*w);
        WPARAM type = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                      : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                 : SIZE_RESTORED;
        SendMessageA(hwnd, WM_SIZE, type, MAKELPARAM(c.right - c.left, c.bottom - c.top));
      }
      return 0;
    }
    case WM_ACTIVATE:
      // The high word is nonzero for a minimized window, which does not take the focus.
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        // The parent is asked first; a nonzero answer from it decides for the child.
        LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wp, lp);
        if (r) return r;
      }
      return 1;  // MA_ACTIVATE
    case WM_SETCURSOR:
      if (w->style & WS_CHILD)
        if (SendMessageA(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      if ((w = Find(hwnd)) == nullptr) return FALSE;
      if (LOWORD(lp) == HTCLIENT && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      // HTERROR is negative (-2), but LOWORD yields it as 65534; the cast to SHORT restores the
      // sign for the comparison.
      if (LOWORD(lp) != HTCLIENT && static_cast<SHORT>(LOWORD(lp)) != HTERROR) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
      }
      return FALSE;
    case WM_NCHITTEST: return HitTest(hwnd, lp);
    case WM_NCPAINT:
      if (!(w->style & WS_CHILD)) userimpl::PaintFrame(hwnd);
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wp == HTMENU && w->menu && !(w->style & WS_CHILD)) {
        userimpl::TrackMenuBar(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      } else if (wp == HTCLOSE || wp == HTSYSMENU) {
        // Posted, not sent, so the window is closed after the handling of this click has returned.
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_IME_CHAR:
      // An ANSI window takes a double-byte character as its lead and trail bytes.
      if (wp > 0xFF) SendMessageA(hwnd, WM_CHAR, (wp >> 8) & 0xFF, lp);
      if (IsWindow(hwnd)) SendMessageA(hwnd, WM_CHAR, wp & 0xFF, lp);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used internally by Windows and must be masked
      // off before comparing.
      switch (wp & 0xFFF0) {
        case SC_KEYMENU: userimpl::KeyMenu(hwnd, static_cast<int>(lp)); break;
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam says Alt was down. Child windows do not react, so Alt+F4 closes only a
      // window that is not a child.
      if (wp == VK_F4 && (lp & (1 << 29)) && !(w->style & WS_CHILD)) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Alt or F10 released alone: the menu bar in keyboard mode.
      if ((wp == VK_MENU || wp == VK_F10) && g_menuKey) {
        g_menuKey = false;
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      // Alt with a character drops the menu of the bar item whose access key
      // it is (Alt+Space, the window menu, is the parent's in a child window).
      if (!(lp & (1 << 29)) || wp == '\t' || wp == 0x1B) return 0;
      // The character used up the Alt press; without this its release would also put the menu bar
      // into keyboard mode.
      g_menuKey = false;
      if (wp == ' ' && (w->style & WS_CHILD))
        SendMessageA(GetParent(hwnd), msg, wp, lp);
      else if (wp != ' ')
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp));
      return 0;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Passed up through the parents until a window handles it or one without WS_CHILD is
      // reached.
      if (w->style & WS_CHILD) return SendMessageA(w->parent, msg, wp, lp);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_GETDLGCODE: return 0;
    case WM_DROPFILES: return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_NCCALCSIZE: return 0;
  }
  return 0;
}

// ---- Rectangles ----------------------------------------------------------

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

// Rectangles are half-open, so equal edges already mean empty. Inverted ones and a null pointer
// count as empty too.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// The left and top edges are inside, the right and bottom ones outside, so two rectangles sharing
// an edge never both contain a point.
BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

// Negative amounts shrink the rectangle. Nothing stops the edges from crossing; IsRectEmpty then
// reports the result as empty.
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Built in a local first, so dst may be the same object as a or b. Rectangles that only touch
  // give right == left and count as not intersecting.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.right <= r.left || r.bottom <= r.top) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

// Gives the smallest rectangle round both. An empty one is ignored, as its coordinates would
// otherwise stretch the result: {0,0,0,0} with {50,50,60,60} gives {50,50,60,60}. dst may be one
// of the inputs, which AddUpdate relies on.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      SetRectEmpty(dst);
      return FALSE;
    }
    *dst = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *dst = *a;
    return TRUE;
  }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}
