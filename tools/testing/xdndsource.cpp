// tekuma_xdndsource: another program's drag of a link, for the X tests.
//
//   tekuma_xdndsource WINDOW X Y URI [TITLE]
//
// Drags URI onto the X window WINDOW (a decimal or 0x id) by XDND and drops
// it at (X, Y) of that window: an enter, a few positions moving onto the
// point, each answered by the window's status, then the drop. It offers
// "text/uri-list" (the URI and CR LF) and, with a TITLE (UTF-8), also
// "text/x-moz-url" (UTF-16LE "URI\nTITLE", as browsers send it), answering
// the window's requests for them while the drag lasts. The URI goes as
// given, so a test may offer bytes that are no address at all.
//
// Exits 0 when the window took the drop (its finish says so), 1 when it
// refused it (a status or the finish said no), 2 on anything else (no
// display, a window that speaks no XDND, an answer that never came).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

Display* d = nullptr;
Window src = 0, target = 0;
Atom aAware, aEnter, aPosition, aStatus, aLeave, aDrop, aFinished, aSelection, aTypeList, aCopy, aTargets, aUriList,
    aMozUrl;
std::string uriList, mozUrl;
std::vector<Atom> offered;

int NoteError(Display*, XErrorEvent*) { return 0; }

// UTF-8 to UTF-16LE (characters beyond the first plane as surrogate pairs).
std::string Utf16le(const std::string& s) {
  std::string out;
  auto put = [&out](unsigned u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  };
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp = c;
    size_t n = 1;
    if (c >= 0xF0 && i + 3 < s.size())
      cp = ((c & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu), n = 4;
    else if (c >= 0xE0 && i + 2 < s.size())
      cp = ((c & 15u) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), n = 3;
    else if (c >= 0xC0 && i + 1 < s.size())
      cp = ((c & 31u) << 6) | (s[i + 1] & 0x3Fu), n = 2;
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

void Send(Atom type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(src);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  XFlush(d);
}

void Answer(const XSelectionRequestEvent& r) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  const Atom property = r.property != None ? r.property : r.target;
  if (r.selection == aSelection) {
    if (r.target == aTargets) {
      std::vector<Atom> list = offered;
      list.push_back(aTargets);
      XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
      reply.xselection.property = property;
    } else if (r.target == aUriList || (r.target == aMozUrl && !mozUrl.empty())) {
      const std::string& bytes = r.target == aUriList ? uriList : mozUrl;
      XChangeProperty(d, r.requestor, property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
      reply.xselection.property = property;
    }
  }
  XSendEvent(d, r.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

// Waits for a client message of the type from the target, answering the
// target's requests for the data meanwhile; false after `ms`.
bool WaitForMessage(Atom type, XClientMessageEvent* out, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) {
        Answer(e.xselectionrequest);
      } else if (e.type == ClientMessage && e.xclient.message_type == type &&
                 static_cast<Window>(e.xclient.data.l[0]) == target) {
        *out = e.xclient;
        return true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

// A time from the server: a property changed on the source window.
Time ServerTime() {
  XSelectInput(d, src, PropertyChangeMask);
  unsigned char nothing = 0;
  XChangeProperty(d, src, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
  XEvent e;
  XWindowEvent(d, src, PropertyChangeMask, &e);
  return e.xproperty.time;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: %s WINDOW X Y URI [TITLE]\n", argv[0]);
    return 2;
  }
  target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const std::string uri = argv[4];
  d = XOpenDisplay(nullptr);
  if (!d || !target) {
    std::fprintf(stderr, "xdndsource: no display or no window\n");
    return 2;
  }
  XSetErrorHandler(NoteError);
  const char* names[] = {"XdndAware", "XdndEnter",     "XdndPosition",  "XdndStatus",   "XdndLeave",
                         "XdndDrop",  "XdndFinished",  "XdndSelection", "XdndTypeList", "XdndActionCopy",
                         "TARGETS",   "text/uri-list", "text/x-moz-url"};
  Atom atoms[13];
  XInternAtoms(d, const_cast<char**>(names), 13, False, atoms);
  aAware = atoms[0], aEnter = atoms[1], aPosition = atoms[2], aStatus = atoms[3], aLeave = atoms[4];
  aDrop = atoms[5], aFinished = atoms[6], aSelection = atoms[7], aTypeList = atoms[8], aCopy = atoms[9];
  aTargets = atoms[10], aUriList = atoms[11], aMozUrl = atoms[12];

  uriList = uri + "\r\n";
  if (argc == 6) {
    mozUrl = Utf16le(uri + "\n" + argv[5]);
    offered.push_back(aMozUrl);
  }
  offered.push_back(aUriList);

  // The version the window speaks.
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* prop = nullptr;
  long version = 0;
  if (XGetWindowProperty(d, target, aAware, 0, 1, False, XA_ATOM, &type, &format, &n, &after, &prop) == Success &&
      prop && n == 1)
    version = *reinterpret_cast<long*>(prop);
  if (prop) XFree(prop);
  if (version < 3) {
    std::fprintf(stderr, "xdndsource: window 0x%lx speaks no XDND (version %ld)\n", target, version);
    return 2;
  }
  version = std::min(version, 5L);

  src = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  const Time time = ServerTime();
  XSetSelectionOwner(d, aSelection, src, time);
  if (XGetSelectionOwner(d, aSelection) != src) {
    std::fprintf(stderr, "xdndsource: the drag's selection could not be taken\n");
    return 2;
  }
  XChangeProperty(d, src, aTypeList, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(offered.data()),
                  static_cast<int>(offered.size()));

  long enter1 = version << 24;
  Send(aEnter, enter1, static_cast<long>(offered[0]), offered.size() > 1 ? static_cast<long>(offered[1]) : 0, 0);

  // Onto the point in a few steps, each answered.
  int rootX = 0, rootY = 0;
  Window child;
  bool accepted = false;
  for (int step = 3; step >= 0; --step) {
    XTranslateCoordinates(d, target, DefaultRootWindow(d), x - step * 6, y - step * 4, &rootX, &rootY, &child);
    Send(aPosition, 0, (static_cast<long>(rootX) << 16) | (rootY & 0xFFFF), static_cast<long>(time + 1 + 3 - step),
         static_cast<long>(aCopy));
    XClientMessageEvent status{};
    if (!WaitForMessage(aStatus, &status, 8000)) {
      std::fprintf(stderr, "xdndsource: no status from the window\n");
      return 2;
    }
    accepted = status.data.l[1] & 1;
  }
  if (!accepted) {
    Send(aLeave, 0, 0, 0, 0);
    std::printf("refused\n");
    return 1;
  }
  Send(aDrop, 0, static_cast<long>(time + 5), 0, 0);
  XClientMessageEvent finished{};
  if (!WaitForMessage(aFinished, &finished, 15000)) {
    std::fprintf(stderr, "xdndsource: the window never finished the drop\n");
    return 2;
  }
  const bool taken = finished.data.l[1] & 1;
  std::printf(taken ? "dropped\n" : "refused\n");
  return taken ? 0 : 1;
}
