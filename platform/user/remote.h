// Top-level windows of other processes of the same user: enough for one
// program to find another's main window by its class and send it a message,
// as a second start of an application hands its file to the first.
//
// A window that is published listens on a socket in the user's
// configuration folder ("windows/<pid>-<handle>", with its class name in
// "<pid>-<handle>.cls" and its title in "<pid>-<handle>.ttl", rewritten
// when the title changes); FindWindowA looks there when no window of this
// process matches, and answers a handle that stands for the other
// process's window. SendMessageA to such a handle carries the message and
// its two integers across and waits (at most five seconds) for the result;
// SetWindowPos and ShowWindow ask the other process to place and show its
// window itself, and IsWindowVisible and GetWindowRect ask it whether its
// window is shown and where (nothing about it is kept here: each answer is
// the other process's own at the time of asking).
//
// Only what may cross does: the peer must run as the same user, and the
// receiving process dispatches only the messages it declared safe with
// AllowRemoteMessage (integers only: a pointer from another process means
// nothing here), besides WM_NULL and WM_CLOSE; every other message answers 0
// without being dispatched. A placement carries only a z-order of the four
// named ones (HWND_TOP ... HWND_NOTOPMOST) and the placement flags. Requests are served when the receiving process
// looks at its queue: GetMessageA before it waits, PeekMessageA at most
// every 20 ms (a loop that never waits looks constantly).
#pragma once

#include <sys/types.h>

#include "platform/base/wintypes.h"

namespace remote {

// Makes a top-level window findable by other processes; FALSE when the
// socket could not be made. Unpublished when the window is destroyed.
BOOL Publish(HWND hwnd);
void Unpublish(HWND hwnd);
// A window's title was set: a published one's is written again.
void Retitled(HWND hwnd, const char* title);
// The handle standing for another process's window of the class (and of
// the title, when one is given), null when none.
HWND Find(const char* className, const char* title = nullptr);
bool IsRemote(HWND hwnd);
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// SetWindowPos and ShowWindow of another process's window, done there.
BOOL Place(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL Show(HWND hwnd, int cmd);
// IsWindowVisible and GetWindowRect (screen coordinates) of another
// process's window, answered there; FALSE when it cannot be asked.
BOOL IsVisible(HWND hwnd);
BOOL WindowRect(HWND hwnd, RECT* rect);

// Waits for a window of the class and title (FindWindowA's answer, this
// process's windows first) to be there, at most timeoutMs; pid, when
// positive, is a child of this process that is to show it, and its end
// ends the wait (the child is then reaped). Wakes when a window is
// published or retitled, or the child ends; never looks in a loop.
struct Awaited {
  enum Outcome { kShown, kExited, kTimedOut } outcome = kTimedOut;
  HWND window = nullptr;  // kShown
  int status = 0;         // kExited: the child's wait status (-1 when unknown)
};
Awaited WaitForWindow(const char* className, const char* title, pid_t pid, int timeoutMs);
// Serves the requests waiting on this process's published windows; true
// when one was served. Called again within a few milliseconds it answers
// false without looking (a loop that never waits calls it constantly);
// ServeNow always looks.
bool Serve();
bool ServeNow();
// Waits up to ms for a request and serves it; true when one was served.
bool Wait(int ms);
// Whether this process has published windows.
bool Any();

}  // namespace remote

// Declares a message that another process may send to this one's published windows.
void AllowRemoteMessage(UINT msg);
