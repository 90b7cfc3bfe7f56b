// tekuma_xwindow: how the drivers of the X tests find a window they work.
//
//   tekuma_xwindow [-t SECONDS] [-f CLASS] [-a] (--name RE | --class RE)
//   tekuma_xwindow --keys TEXT
//
// Prints the id of the first shown window whose name (--name) or class
// (--class) matches the extended regular expression (case ignored), as
// `xdotool search --onlyvisible` would, once one shows; with -f, once keys
// typed go to a shown window of class CLASS as well (the window holding the
// focus, or the one under the pointer while the focus follows it); with -a,
// every such window, one a line. Fails, saying so, after SECONDS (20).
//
// Windows come and go while the tree is walked (a dialog that just closed,
// the frame the window manager drops after it, a menu's popup). A request
// on a window already gone fails with BadWindow; for this walk that window
// is simply not there. (The distribution's xdotool ends with its default
// error handler then, whatever window was asked for.) Between walks the
// tool waits for what the server says changed: windows mapped, unmapped,
// made, destroyed, renamed, the focus moved.
//
// With --keys, every character of TEXT (UTF-8) that no key gives yet is
// bound to a key that gives nothing, and stays bound for the display's
// life; then the tool exits. `xdotool type` binds such a character to a
// spare key only while it presses it and restores the map at once, while
// the program's Xlib fetches the map when it looks the key up: a program
// slow to read its input reads the restored map and the key means nothing.
// Bound beforehand, xdotool finds the character in the map and types it
// without remapping. The server tells every client of the change before
// any key pressed after it, so the program never looks such a key up in
// the map from before.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

int Ignore(Display*, XErrorEvent*) { return 0; }

struct Walker {
  Display* d;
  Atom netName, utf8;
  std::set<Window> watched;

  std::string Name(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
        data && type == utf8) {
      out.assign(reinterpret_cast<char*>(data), n);
    } else {
      XTextProperty text{};
      if (XGetWMName(d, w, &text) && text.value) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(d, &text, &list, &count) >= Success && count > 0 && list) {
          out = list[0];
          XFreeStringList(list);
        } else {
          out.assign(reinterpret_cast<char*>(text.value), text.nitems);
        }
        XFree(text.value);
      }
    }
    if (data) XFree(data);
    return out;
  }

  std::string Class(Window w) {
    XClassHint hint{};
    std::string out;
    if (XGetClassHint(d, w, &hint)) {
      // Either part, as xdotool's --class matches.
      out = std::string(hint.res_name ? hint.res_name : "") + "\n" + (hint.res_class ? hint.res_class : "");
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    return out;
  }

  bool Shown(Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
  }

  // Depth first, each window's children bottom to top, as xdotool walks.
  void Walk(Window w, const std::function<void(Window)>& visit) {
    if (watched.insert(w).second)
      XSelectInput(d, w, SubstructureNotifyMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
    std::vector<Window> kids(children, children + n);
    if (children) XFree(children);
    for (Window c : kids) {
      visit(c);
      Walk(c, visit);
    }
  }
};

bool Matches(const std::regex& re, const std::string& text) {
  // A class is two words (instance and class): either may match.
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    if (std::regex_search(text.substr(start, end == std::string::npos ? std::string::npos : end - start), re))
      return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: tekuma_xwindow [-t SECONDS] [-f CLASS] [-a] (--name RE | --class RE)\n"
               "       tekuma_xwindow --keys TEXT\n");
  return 2;
}

// The code points of UTF-8 text; false on a malformed sequence.
bool CodePoints(const std::string& text, std::vector<unsigned long>* out) {
  static const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || i + more >= text.size()) return false;
    unsigned long cp = more == 0 ? c : c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out->push_back(cp);
    i += more + 1;
  }
  return true;
}

// The Unicode keysym of a character: xdotool finds a character by what
// the keysyms of the map stand for, and Xlib gives it from this one. None
// for control characters, which no key types.
KeySym KeysymOf(unsigned long cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return NoSymbol;
  return 0x01000000 | cp;
}

bool IsUnicodeKeysym(KeySym s) { return s >= 0x01000000 && s <= 0x0110FFFF; }

int BindKeys(const std::string& text) {
  std::vector<unsigned long> cps;
  if (!CodePoints(text, &cps)) {
    std::fprintf(stderr, "tekuma_xwindow: --keys: not UTF-8: %s\n", text.c_str());
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "tekuma_xwindow: no display\n");
    return 1;
  }
  int low = 0, high = 0, per = 0;
  XDisplayKeycodes(d, &low, &high);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
  XModifierKeymap* mods = XGetModifierMapping(d);
  std::set<KeySym> needed;
  for (unsigned long cp : cps)
    if (KeysymOf(cp) != NoSymbol) needed.insert(KeysymOf(cp));
  // Keys that give nothing come first; then keys an earlier call bound
  // (Unicode keysyms only) to characters this text does not hold: a long
  // run of tests types more characters than there are keys to spare.
  std::set<KeySym> have;
  std::vector<KeyCode> spare, reused;
  for (int k = low; map && k <= high; ++k) {
    bool none = true, ours = true, keep = false;
    for (int j = 0; j < per; ++j) {
      const KeySym s = map[(k - low) * per + j];
      if (s == NoSymbol) continue;
      none = false;
      // Latin-1 keysyms stand for their own code points.
      const KeySym u = s < 0x100 ? 0x01000000 | s : s;
      have.insert(u);
      ours = ours && IsUnicodeKeysym(s) && s > 0x010000FF;
      keep = keep || needed.count(u);
    }
    bool modifier = false;
    for (int m = 0; mods && m < 8 * mods->max_keypermod; ++m)
      if (mods->modifiermap[m] == k) modifier = true;
    if (modifier) continue;
    if (none) spare.push_back(static_cast<KeyCode>(k));
    else if (ours && !keep) reused.push_back(static_cast<KeyCode>(k));
  }
  std::vector<KeySym> wanted;
  for (KeySym s : needed)
    if (!have.count(s)) wanted.push_back(s);
  int rc = 0;
  // One key that gives nothing is left for xdotool, which binds there what
  // it cannot find.
  if (!spare.empty()) spare.pop_back();
  spare.insert(spare.end(), reused.begin(), reused.end());
  if (wanted.size() > spare.size()) {
    std::fprintf(stderr, "tekuma_xwindow: --keys: %zu characters to bind, %zu spare keys\n", wanted.size(),
                 spare.size());
    rc = 1;
  } else {
    for (size_t i = 0; i < wanted.size(); ++i) {
      KeySym both[] = {wanted[i], wanted[i]};  // unshifted and shifted, as xdotool binds
      XChangeKeyboardMapping(d, spare[i], 2, both, 1);
    }
    XSync(d, False);
  }
  if (mods) XFreeModifiermap(mods);
  if (map) XFree(map);
  XCloseDisplay(d);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 20;
  bool all = false, byName = true;
  std::string focusClass, pattern;
  bool havePattern = false;
  if (argc >= 2 && std::string(argv[1]) == "--keys") return argc == 3 ? BindKeys(argv[2]) : Usage();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-t" && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (a == "-f" && i + 1 < argc) {
      focusClass = argv[++i];
    } else if (a == "-a") {
      all = true;
    } else if ((a == "--name" || a == "--class") && i + 1 < argc) {
      byName = a == "--name";
      pattern = argv[++i];
      havePattern = true;
    } else {
      return Usage();
    }
  }
  if (!havePattern) return Usage();
  std::regex re, ours;
  try {
    const auto flags = std::regex::extended | std::regex::icase;
    re = std::regex(pattern, flags);
    if (!focusClass.empty()) ours = std::regex(focusClass, flags);
  } catch (const std::regex_error&) {
    std::fprintf(stderr, "tekuma_xwindow: not a regular expression: %s\n", pattern.c_str());
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "tekuma_xwindow: no display\n");
    return 1;
  }
  XSetErrorHandler(Ignore);
  Walker w{d, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), {}};
  const Window root = DefaultRootWindow(d);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string keysTo = "none";
  for (;;) {
    std::vector<Window> found;
    std::set<Window> program;
    w.Walk(root, [&](Window c) {
      if (!w.Shown(c)) return;
      const std::string cls = !byName || !focusClass.empty() ? w.Class(c) : std::string();
      if (byName ? Matches(re, w.Name(c)) : Matches(re, cls)) found.push_back(c);
      if (!focusClass.empty() && Matches(ours, cls)) program.insert(c);
    });
    bool ready = !found.empty();
    if (ready && !focusClass.empty()) {
      Window focus = None;
      int revert = 0;
      XGetInputFocus(d, &focus, &revert);
      std::vector<Window> to{focus};
      if (focus == None || focus == PointerRoot || focus == root) {
        // Keys go to the window under the pointer: any window on its way down.
        to.clear();
        Window at = root;
        for (int depth = 0; at && depth < 32; ++depth) {
          Window r = 0, child = 0;
          int rx, ry, x, y;
          unsigned mask;
          if (!XQueryPointer(d, at, &r, &child, &rx, &ry, &x, &y, &mask)) break;
          if (child) to.push_back(child);
          at = child;
        }
      }
      ready = false;
      keysTo = "none";
      for (Window t : to) {
        if (t) keysTo = std::to_string(t);
        if (program.count(t)) ready = true;
      }
    }
    if (ready) {
      for (Window f : found) {
        std::printf("%lu\n", static_cast<unsigned long>(f));
        if (!all) break;
      }
      XCloseDisplay(d);
      return 0;
    }
    // Until the server reports a change (or the time is up).
    XFlush(d);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (!XPending(d)) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    }
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
  }
  std::fprintf(stderr, "tekuma_xwindow: no window shows for %s '%s'%s after %d s\n", byName ? "--name" : "--class",
               pattern.c_str(),
               focusClass.empty() ? "" : (" with keys going to a window of " + focusClass + " (they go to " + keysTo + ")").c_str(),
               seconds);
  XCloseDisplay(d);
  return 1;
}
