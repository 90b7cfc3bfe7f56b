/*
 * Plays a second X client beside the test, using Xlib alone. Open makes the connection and window
 * that the other calls share through two file-wide variables, so it must succeed before TakeFocus,
 * WarpPointer or DestroyWindowNamed is called. Churn opens a separate connection and touches
 * neither variable, which lets it run on a thread of its own.
 */
#include "platform/x11/tests/foreign.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>

namespace foreign {
namespace {
Display* g_display = nullptr;
Window g_window = 0;
}  // namespace

bool Open() {
  g_display = XOpenDisplay(nullptr);
  if (!g_display) return false;
  Window root = DefaultRootWindow(g_display);
  g_window = XCreateSimpleWindow(g_display, root, 0, 0, 60, 60, 0, 0, 0);
  XStoreName(g_display, g_window, "Another program");
  // Selected before the map request, or the MapNotify awaited below would not be reported.
  XSelectInput(g_display, g_window, StructureNotifyMask);
  XMapWindow(g_display, g_window);
  for (int i = 0; i < 200; ++i) {  // at most two seconds for the map
    XEvent e;
    // When no such event is queued, the check also flushes the output buffer, so the first pass
    // sends the requests made above.
    if (XCheckTypedWindowEvent(g_display, g_window, MapNotify, &e)) return true;
    usleep(10000);
  }
  return false;
}

unsigned long WindowId() { return g_window; }

void Churn(const bool volatile* stop) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  Window root = DefaultRootWindow(d), windows[32] = {};
  XSetWindowAttributes a{};
  // Keeps a window manager from intercepting the map or framing these windows.
  a.override_redirect = True;
  for (unsigned k = 0; !*stop; ++k) {
    // At k = 32 the index is 0 again: the first window goes, and its child with it.
    Window& w = windows[k % 32];
    if (w) XDestroyWindow(d, w);
    w = XCreateWindow(d, root, 1200, 1000, 4, 4, 0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                      &a);
    XCreateSimpleWindow(d, w, 0, 0, 2, 2, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
    usleep(5000);
  }
  XCloseDisplay(d);
}

void TakeFocus() {
  XSetInputFocus(g_display, g_window, RevertToParent, CurrentTime);
  XSync(g_display, False);
}

void WarpPointer(int x, int y) {
  XWarpPointer(g_display, None, DefaultRootWindow(g_display), 0, 0, 0, 0, x, y);
  XSync(g_display, False);
}

bool DestroyWindowNamed(const char* name) {
  Window root = DefaultRootWindow(g_display), parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(g_display, root, &root, &parent, &children, &n)) return false;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(g_display, children[i], &title) && title && std::strcmp(title, name) == 0) found = children[i];
    if (title) XFree(title);
  }
  if (children) XFree(children);
  if (!found) return false;
  XDestroyWindow(g_display, found);
  XSync(g_display, False);
  return true;
}

void Close() {
  if (!g_display) return;
  XDestroyWindow(g_display, g_window);
  XCloseDisplay(g_display);
  g_display = nullptr;
}

}  // namespace foreign
