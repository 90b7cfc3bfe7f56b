// The yardstick of the start-up benchmark: the least an X program does to
// show a painted window. It opens the display, maps a white window with a
// grey band across its top, paints it on the first expose and stays until
// it is ended.
#include <X11/Xlib.h>
#include <unistd.h>

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  const int s = DefaultScreen(d);
  Window w = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, 800, 600, 0, BlackPixel(d, s), WhitePixel(d, s));
  XStoreName(d, w, "plain X window");
  XSelectInput(d, w, ExposureMask);
  XMapWindow(d, w);
  GC gc = XCreateGC(d, w, 0, nullptr);
  XSetForeground(d, gc, 0xD4D0C8);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == Expose && e.xexpose.count == 0) {
      XFillRectangle(d, w, gc, 0, 0, 800, 20);
      XFlush(d);
    }
  }
}
