// Top-level windows of other processes of the same user: enough for one
// program to find another's main window by its class and send it a message,
// as a second start of an application hands its file to the first.
//
// A window that is published listens on a socket in the user's
// configuration folder ("windows/<pid>-<handle>", with its class name in
// "<pid>-<handle>.cls"); FindWindowA looks there when no window of this
// process has the class, and answers a handle that stands for the other
// process's window. SendMessageA to such a handle carries the message and
// its two integers across and waits (at most five seconds) for the result.
//
// Only what may cross does: the peer must run as the same user, and the
// receiving process dispatches only the messages it declared safe with
// AllowRemoteMessage (integers only: a pointer from another process means
// nothing here), besides WM_NULL and WM_CLOSE; every other message answers 0
// without being dispatched. Requests are served when the receiving process
// looks at its queue: GetMessageA before it waits, PeekMessageA at most
// every 20 ms (a loop that never waits looks constantly).
#pragma once

#include "platform/base/wintypes.h"

namespace remote {

// Makes a top-level window findable by other processes; FALSE when the
// socket could not be made. Unpublished when the window is destroyed.
BOOL Publish(HWND hwnd);
void Unpublish(HWND hwnd);
// The handle standing for another process's window of the class, null when none.
HWND Find(const char* className);
bool IsRemote(HWND hwnd);
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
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
