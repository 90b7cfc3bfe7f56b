// The X11 presenter: one X window per top-level window over Xlib. Pixels go
// from the windows' surfaces to the screen through MIT-SHM images (plain
// images where the server cannot share memory); button, motion and key
// events, focus, configure, expose and close requests go back to the window
// layer's input paths; text comes through XIM, its commits handed over as
// Shift-JIS; other programs' drags arrive by XDND (version 5), their links
// ("text/x-moz-url", "text/uri-list") fetched within a size limit and handed
// to the window layer's drop targets. A library of its own, loaded only when
// a person is to see the windows, so that nothing else links Xlib.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/gdi/gdi.h"
#include "platform/ole/dataobject.h"
#include "platform/user/dragdrop.h"
#include "platform/user/presenter.h"
#include "platform/user/window.h"

namespace {

int g_xerror = 0;

int NoteError(Display*, XErrorEvent* e) {
  // A request that failed (a focus given to a window not yet mapped, a
  // shared segment refused) is noted, never fatal.
  g_xerror = e->error_code ? e->error_code : 1;
  return 0;
}

struct ScreenWin {
  ::Window x = 0;
  bool managed = true;
  bool topmost = false;
  bool mapped = false;
  bool wantMapped = false;
  XIC ic = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo seg{};
  bool shared = false;
  int w = 0, h = 0;  // of the image
};

int VkOf(KeySym ks) {
  if (ks >= XK_a && ks <= XK_z) return static_cast<int>('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return static_cast<int>('A' + (ks - XK_A));
  if (ks >= XK_0 && ks <= XK_9) return static_cast<int>('0' + (ks - XK_0));
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (ks - XK_KP_0));
  if (ks >= XK_F1 && ks <= XK_F12) return static_cast<int>(VK_F1 + (ks - XK_F1));
  switch (ks) {
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_Pause: return VK_PAUSE;
    case XK_Print: return VK_SNAPSHOT;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Henkan: return VK_CONVERT;
    case XK_Muhenkan: return VK_NONCONVERT;
    case XK_Kanji:
    case XK_Zenkaku_Hankaku: return VK_KANJI;
    case XK_Hiragana_Katakana: return VK_KANA;
    // The keys of the punctuation, by their unshifted symbols.
    case XK_colon: return 0xBA;
    case XK_semicolon: return 0xBB;
    case XK_equal: return 0xBB;
    case XK_comma: return 0xBC;
    case XK_minus: return 0xBD;
    case XK_period: return 0xBE;
    case XK_slash: return 0xBF;
    case XK_at:
    case XK_grave: return 0xC0;
    case XK_bracketleft: return 0xDB;
    case XK_backslash: return 0xDC;
    case XK_bracketright: return 0xDD;
    case XK_asciicircum:
    case XK_apostrophe: return 0xDE;
  }
  return 0;
}

unsigned int ShapeOfCursor(int id) {
  switch (id) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32516: return XC_sb_up_arrow;
    case 32640:
    case 32646: return XC_fleur;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    case 32648: return XC_X_cursor;
    case 32650: return XC_watch;
    case 32651: return XC_question_arrow;
  }
  return XC_left_ptr;
}

class X11Presenter : public present::Presenter {
 public:
  bool Init(std::string* why) {
    XInitThreads();
    d_ = XOpenDisplay(nullptr);
    if (!d_) {
      *why = "the display could not be opened";
      return false;
    }
    XSetErrorHandler(NoteError);
    screen_ = DefaultScreen(d_);
    root_ = RootWindow(d_, screen_);
    visual_ = DefaultVisual(d_, screen_);
    depth_ = DefaultDepth(d_, screen_);
    if (visual_->c_class != TrueColor || depth_ < 15) {
      *why = "the display has no true-colour visual";
      XCloseDisplay(d_);
      d_ = nullptr;
      return false;
    }
    shm_ = XShmQueryExtension(d_);
    gc_ = DefaultGC(d_, screen_);
    Bool ok = False;
    XkbSetDetectableAutoRepeat(d_, True, &ok);
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WM_USER_TIME",
                           "CLIPBOARD",
                           "TARGETS",
                           "TEXT",
                           "text/plain;charset=utf-8",
                           "image/png",
                           "INCR",
                           "TEKUMA_SELECTION",
                           "TIMESTAMP",
                           "XdndAware",
                           "XdndEnter",
                           "XdndPosition",
                           "XdndStatus",
                           "XdndLeave",
                           "XdndDrop",
                           "XdndFinished",
                           "XdndSelection",
                           "XdndTypeList",
                           "XdndActionCopy",
                           "text/uri-list",
                           "text/x-moz-url"};
    XInternAtoms(d_, const_cast<char**>(names), kAtoms, False, atoms_);
    // The window that holds the selections and receives what other programs send.
    XSetWindowAttributes sa{};
    sa.event_mask = PropertyChangeMask;
    sel_ = XCreateWindow(d_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &sa);
    // The screen size is the X screen's.
    TekumaSetScreenSize(DisplayWidth(d_, screen_), DisplayHeight(d_, screen_));
    OpenInputMethod();
    return true;
  }

  const char* Name() const override { return "x11"; }
  bool Visible() const override { return true; }

  void Open(HWND hwnd, const present::Look& look, const RECT& s) override {
    Close(hwnd);
    ScreenWin& w = wins_[hwnd];
    w.managed = look.managed;
    w.topmost = look.topmost;
    XSetWindowAttributes a{};
    a.override_redirect = look.managed ? False : True;
    // No background of the server's own: every pixel of the window comes
    // from its surface, and one painted white at the map would show until
    // the first copy arrives (a white flash before the splash's picture).
    a.background_pixmap = None;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                   KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    a.bit_gravity = NorthWestGravity;
    int width = std::max<int>(1, s.right - s.left), height = std::max<int>(1, s.bottom - s.top);
    w.x = XCreateWindow(d_, root_, s.left, s.top, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                        CWOverrideRedirect | CWBackPixmap | CWEventMask | CWBitGravity, &a);
    byX_[w.x] = hwnd;
    XClassHint cls{const_cast<char*>("tekuma"), const_cast<char*>("Tekuma")};
    XSetClassHint(d_, w.x, &cls);
    if (look.managed) {
      XSetWMProtocols(d_, w.x, &atoms_[kDelete], 1);
      SizeHints(w.x, s, look.sizable);
      Atom type = atoms_[look.dialog ? kTypeDialog : kTypeNormal];
      XChangeProperty(d_, w.x, atoms_[kType], XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
      if (look.topmost)
        XChangeProperty(d_, w.x, atoms_[kState], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&atoms_[kAbove]), 1);
      auto owner = wins_.find(look.owner);
      if (owner != wins_.end()) XSetTransientForHint(d_, w.x, owner->second.x);
    }
    if (im_) {
      w.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w.x, XNFocusWindow, w.x,
                       nullptr);
      if (w.ic) {
        if (imOpen_) XSetICValues(w.ic, XNPreeditState, XIMPreeditEnable, nullptr);
        long filter = 0;
        XGetICValues(w.ic, XNFilterEvents, &filter, nullptr);
        XSelectInput(d_, w.x, a.event_mask | filter);
      }
    }
    if (cursor_) XDefineCursor(d_, w.x, cursor_);
    // Other programs may drop on every window (the version spoken: 5).
    long version = kXdndVersion;
    XChangeProperty(d_, w.x, atoms_[kXdndAware], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
  }

  void Close(HWND hwnd) override {
    auto it = wins_.find(hwnd);
    if (it == wins_.end()) return;
    ScreenWin& w = it->second;
    DropImage(w);
    if (w.ic) XDestroyIC(w.ic);
    byX_.erase(w.x);
    XDestroyWindow(d_, w.x);
    if (pendingFocus_ == hwnd) pendingFocus_ = nullptr;
    if (grabbed_ == hwnd) {
      XUngrabPointer(d_, CurrentTime);
      grabbed_ = nullptr;
    }
    wins_.erase(it);
  }

  void Show(HWND hwnd, bool shown, bool active) override {
    ScreenWin* w = Win(hwnd);
    if (!w) return;
    w->wantMapped = shown;
    if (shown && w->managed) {
      // A user time of 0 asks the window manager not to focus the window as
      // it maps; an inactive window would otherwise take the keys meant for
      // the active one (the command keys of the drawing, say).
      if (active) {
        XDeleteProperty(d_, w->x, atoms_[kUserTime]);
      } else {
        long zero = 0;
        XChangeProperty(d_, w->x, atoms_[kUserTime], XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&zero), 1);
      }
    }
    if (shown) {
      // The image is made before the map: its making waits for the server,
      // and the first pixels are to follow the map at once, not a round
      // trip later with the window empty meanwhile.
      RECT a = present::ShownArea(hwnd);
      EnsureImage(*w, a.right - a.left, a.bottom - a.top);
      XMapRaised(d_, w->x);
    } else {
      XUnmapWindow(d_, w->x);
    }
  }

  void Move(HWND hwnd, const RECT& s) override {
    ScreenWin* w = Win(hwnd);
    if (!w) return;
    int width = std::max<int>(1, s.right - s.left), height = std::max<int>(1, s.bottom - s.top);
    if (w->managed) {
      XSizeHints* old = XAllocSizeHints();
      long supplied = 0;
      bool fixed =
          XGetWMNormalHints(d_, w->x, old, &supplied) && (old->flags & PMaxSize) && old->max_width == old->min_width;
      XFree(old);
      SizeHints(w->x, s, !fixed);
    }
    XMoveResizeWindow(d_, w->x, s.left, s.top, width, height);
  }

  void Title(HWND hwnd, const std::string& text) override {
    ScreenWin* w = Win(hwnd);
    if (!w) return;
    std::string utf8 = enc::Cp932ToUtf8(text);
    XChangeProperty(d_, w->x, atoms_[kNetName], atoms_[kUtf8], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    char* list[1] = {const_cast<char*>(utf8.c_str())};
    XTextProperty prop{};
    if (Xutf8TextListToTextProperty(d_, list, 1, XStdICCTextStyle, &prop) >= Success) {
      XSetWMName(d_, w->x, &prop);
      XFree(prop.value);
    }
  }

  void Copy(HWND hwnd, const RECT& changed) override {
    ScreenWin* w = Win(hwnd);
    if (!w) return;
    int sw = 0, sh = 0;
    ptrdiff_t stride = 0;
    const uint32_t* px = present::SurfacePixels(hwnd, &sw, &sh, &stride);
    if (!px) return;
    RECT a = present::ShownArea(hwnd);
    RECT r{std::max(changed.left, a.left), std::max(changed.top, a.top), std::min(changed.right, a.right),
           std::min(changed.bottom, a.bottom)};
    r.right = std::min<LONG>(r.right, sw);
    r.bottom = std::min<LONG>(r.bottom, sh);
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (!EnsureImage(*w, a.right - a.left, a.bottom - a.top)) return;
    XImage* img = w->image;
    bool direct = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
                  img->blue_mask == 0xFF && img->byte_order == LSBFirst;
    for (LONG y = r.top; y < r.bottom; ++y) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(px) + y * stride);
      int dy = static_cast<int>(y - a.top);
      if (direct) {
        std::memcpy(img->data + dy * img->bytes_per_line + (r.left - a.left) * 4, src + r.left,
                    static_cast<size_t>(r.right - r.left) * 4);
      } else {
        for (LONG x = r.left; x < r.right; ++x) XPutPixel(img, static_cast<int>(x - a.left), dy, Pixel(img, src[x]));
      }
    }
    int dx = static_cast<int>(r.left - a.left), dy = static_cast<int>(r.top - a.top);
    unsigned cw = static_cast<unsigned>(r.right - r.left), ch = static_cast<unsigned>(r.bottom - r.top);
    if (w->shared)
      XShmPutImage(d_, w->x, gc_, img, dx, dy, dx, dy, cw, ch, False);
    else
      XPutImage(d_, w->x, gc_, img, dx, dy, dx, dy, cw, ch);
    copied_ = true;
  }

  void Activate(HWND hwnd) override {
    ScreenWin* w = Win(hwnd);
    if (!w) return;
    if (!w->mapped) {
      pendingFocus_ = hwnd;  // a window not yet on the screen takes the focus when it is
      return;
    }
    Focus(*w);
  }

  bool Wait(int timeoutMs) override {
    XFlush(d_);
    if (HandlePending()) return true;
    // Beside the X input, a wake from another thread (a posted message or task).
    pollfd p[2] = {{ConnectionNumber(d_), POLLIN, 0}, {present::WakeFd(), POLLIN, 0}};
    int r = poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (r <= 0) return false;
    bool woken = p[1].fd >= 0 && (p[1].revents & POLLIN);
    if (woken) present::Woken();
    XEventsQueued(d_, QueuedAfterReading);
    return HandlePending() || woken;
  }

  void Cursor(int id) override {
    if (cursor_) XFreeCursor(d_, cursor_);
    cursor_ = XCreateFontCursor(d_, ShapeOfCursor(id));
    for (auto& w : wins_) XDefineCursor(d_, w.second.x, cursor_);
  }

  void Commit(const std::string& utf8) override { present::TextInput(enc::Utf8ToCp932(utf8)); }

  void InputMethod(bool open) override {
    // Input methods that keep a conversion state of their own (most servers) follow it.
    imOpen_ = open;
    for (auto& w : wins_)
      if (w.second.ic) XSetICValues(w.second.ic, XNPreeditState, open ? XIMPreeditEnable : XIMPreeditDisable, nullptr);
  }

  void Capture(HWND root) override {
    ScreenWin* w = root ? Win(root) : nullptr;
    if (!w || !w->mapped) {
      if (grabbed_) XUngrabPointer(d_, CurrentTime);
      grabbed_ = nullptr;
      return;
    }
    // Events outside the window come to it, relative to it, as with a button held.
    unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(d_, w->x, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
      grabbed_ = root;
    else
      grabbed_ = nullptr;
    XFlush(d_);
  }

  void OwnSelection(bool primary) override {
    const Time t = lastTime_ ? lastTime_ : CurrentTime;
    XSetSelectionOwner(d_, SelectionAtom(primary), sel_, t);
    owned_[primary ? 1 : 0] = t;
    XFlush(d_);
  }

  bool ReadSelection(bool primary, std::string* utf8) override {
    const Atom selection = SelectionAtom(primary);
    const ::Window owner = XGetSelectionOwner(d_, selection);
    if (owner == None || owner == sel_) return false;
    // Text as UTF-8, else as Latin-1 from a program that offers no other.
    for (Atom target : {atoms_[kUtf8], XA_STRING}) {
      XDeleteProperty(d_, sel_, atoms_[kSelProp]);
      XConvertSelection(d_, selection, target, atoms_[kSelProp], sel_, lastTime_ ? lastTime_ : CurrentTime);
      XFlush(d_);
      XEvent e;
      do {
        if (!WaitFor(SelectionNotify, &e, 1500)) return false;  // the holder does not answer
      } while (e.xselection.selection != selection);
      if (e.xselection.property == None) continue;
      std::string bytes;
      if (!TakeProperty(&bytes)) continue;
      if (target == XA_STRING) {
        std::string u;
        for (unsigned char c : bytes) {
          if (c < 0x80) {
            u += static_cast<char>(c);
          } else {
            u += static_cast<char>(0xC0 | (c >> 6));
            u += static_cast<char>(0x80 | (c & 0x3F));
          }
        }
        bytes.swap(u);
      }
      *utf8 = bytes;
      return true;
    }
    return false;
  }

  void Flush() override {
    if (copied_) {
      // The shared images are written again only once the server has read them.
      XSync(d_, False);
      copied_ = false;
    } else {
      XFlush(d_);
    }
  }

 private:
  enum {
    kProtocols,
    kDelete,
    kNetName,
    kUtf8,
    kState,
    kAbove,
    kType,
    kTypeDialog,
    kTypeNormal,
    kActive,
    kUserTime,
    kClipboard,
    kTargets,
    kText,
    kPlainUtf8,
    kPng,
    kIncr,
    kSelProp,
    kTimestamp,
    kXdndAware,
    kXdndEnter,
    kXdndPosition,
    kXdndStatus,
    kXdndLeave,
    kXdndDrop,
    kXdndFinished,
    kXdndSelection,
    kXdndTypeList,
    kXdndCopy,
    kUriList,
    kMozUrl,
    kAtoms
  };

  Atom SelectionAtom(bool primary) const { return primary ? XA_PRIMARY : atoms_[kClipboard]; }

  // Another program asks for a selection this one holds: the answer is
  // written to its property and it is told, from the ordinary event path.
  void AnswerRequest(const XSelectionRequestEvent& r) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = None;
    const bool primary = r.selection == XA_PRIMARY;
    const Atom property = r.property != None ? r.property : r.target;  // an old client names none
    const bool held = r.selection == XA_PRIMARY || r.selection == atoms_[kClipboard];
    if (held && XGetSelectionOwner(d_, r.selection) == sel_) {
      const std::vector<std::string> offered = present::SelectionTargets(primary);
      auto offers = [&offered](const char* t) {
        for (const std::string& o : offered)
          if (o == t) return true;
        return false;
      };
      const bool text = offers("UTF8_STRING");
      if (r.target == atoms_[kTargets]) {
        std::vector<Atom> list{atoms_[kTargets], atoms_[kTimestamp]};
        if (text) list.insert(list.end(), {atoms_[kUtf8], atoms_[kPlainUtf8], atoms_[kText], XA_STRING});
        if (offers("image/png")) list.push_back(atoms_[kPng]);
        XChangeProperty(d_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = property;
      } else if (r.target == atoms_[kTimestamp]) {
        long t = static_cast<long>(owned_[primary ? 1 : 0]);
        XChangeProperty(d_, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&t), 1);
        reply.xselection.property = property;
      } else {
        const bool asText = r.target == atoms_[kUtf8] || r.target == atoms_[kPlainUtf8] || r.target == atoms_[kText] ||
                            r.target == XA_STRING;
        std::string bytes;
        const bool got = asText ? text && present::SelectionBytes(primary, "UTF8_STRING", &bytes)
                                : r.target == atoms_[kPng] && present::SelectionBytes(primary, "image/png", &bytes);
        // What one request cannot carry is refused rather than cut.
        const size_t most = static_cast<size_t>(std::max(XExtendedMaxRequestSize(d_), XMaxRequestSize(d_))) * 4 - 256;
        if (got && bytes.size() < most) {
          const Atom type = r.target == atoms_[kText] || r.target == XA_STRING ? atoms_[kUtf8] : r.target;
          XChangeProperty(d_, r.requestor, property, type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
          reply.xselection.property = property;
        }
      }
    }
    XSendEvent(d_, r.requestor, False, NoEventMask, &reply);
    XFlush(d_);
  }

  // Waits for an event of the type for the selection window, up to the
  // deadline, leaving every other event queued for the window layer.
  bool WaitFor(int type, XEvent* out, int ms) {
    // Sleeps on the connection until something arrives or the deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    XFlush(d_);
    for (;;) {
      if (XCheckTypedWindowEvent(d_, sel_, type, out)) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
      XEventsQueued(d_, QueuedAfterReading);
    }
  }

  // The property's bytes, deleted once read; an incremental transfer is
  // gathered piece by piece. More than `most` bytes fail it.
  bool TakeProperty(std::string* out, size_t most = 0x7FFFFFFC) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const long words = static_cast<long>(std::min<size_t>(most / 4 + 1, 0x1FFFFFFF));
    if (XGetWindowProperty(d_, sel_, atoms_[kSelProp], 0, words, True, AnyPropertyType, &type, &format, &n, &after,
                           &data) != Success)
      return false;
    const bool incr = type == atoms_[kIncr];
    const size_t got = n * static_cast<unsigned long>(format / 8);
    if (!incr && data) out->assign(reinterpret_cast<char*>(data), got);
    if (data) XFree(data);
    if (!incr && (after > 0 || got > most)) {
      XDeleteProperty(d_, sel_, atoms_[kSelProp]);
      out->clear();
      return false;
    }
    if (!incr) return type != None;
    out->clear();
    for (;;) {
      XEvent e;
      do {
        if (!WaitFor(PropertyNotify, &e, 2000)) return false;
      } while (e.xproperty.atom != atoms_[kSelProp] || e.xproperty.state != PropertyNewValue);
      if (XGetWindowProperty(d_, sel_, atoms_[kSelProp], 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &n,
                             &after, &data) != Success)
        return false;
      const size_t bytes = n * static_cast<unsigned long>(format / 8);
      if (data) {
        out->append(reinterpret_cast<char*>(data), bytes);
        XFree(data);
      }
      if (out->size() > most) {
        out->clear();
        return false;
      }
      if (bytes == 0) return true;
    }
  }

  ScreenWin* Win(HWND hwnd) {
    auto it = wins_.find(hwnd);
    return it == wins_.end() ? nullptr : &it->second;
  }

  void OpenInputMethod() {
    // XIM works in the locale's character set: a UTF-8 one is taken where the
    // environment gives none.
    const char* loc = std::setlocale(LC_CTYPE, "");
    if (!loc || !XSupportsLocale() || !std::strstr(loc, "UTF-8")) {
      if (!std::setlocale(LC_CTYPE, "C.UTF-8") || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
    }
    XSetLocaleModifiers("");
    im_ = XOpenIM(d_, nullptr, nullptr, nullptr);
    if (!im_) {
      XSetLocaleModifiers("@im=none");
      im_ = XOpenIM(d_, nullptr, nullptr, nullptr);
    }
  }

  void SizeHints(::Window x, const RECT& s, bool sizable) {
    XSizeHints* h = XAllocSizeHints();
    h->flags = PPosition | USPosition | PWinGravity;
    h->x = s.left;
    h->y = s.top;
    h->win_gravity = StaticGravity;
    if (!sizable) {
      h->flags |= PMinSize | PMaxSize;
      h->min_width = h->max_width = std::max<int>(1, s.right - s.left);
      h->min_height = h->max_height = std::max<int>(1, s.bottom - s.top);
    }
    XSetWMNormalHints(d_, x, h);
    XFree(h);
  }

  static unsigned long Pixel(XImage* img, uint32_t rgb) {
    auto place = [](uint32_t v8, unsigned long mask) -> unsigned long {
      if (!mask) return 0;
      int shift = 0, bits = 0;
      while (!((mask >> shift) & 1)) ++shift;
      while ((mask >> (shift + bits)) & 1) ++bits;
      return (static_cast<unsigned long>(v8 >> (8 - std::min(bits, 8))) << shift) & mask;
    };
    return place((rgb >> 16) & 0xFF, img->red_mask) | place((rgb >> 8) & 0xFF, img->green_mask) |
           place(rgb & 0xFF, img->blue_mask);
  }

  void DropImage(ScreenWin& w) {
    if (!w.image) return;
    if (w.shared) {
      XShmDetach(d_, &w.seg);
      XSync(d_, False);
      XDestroyImage(w.image);
      shmdt(w.seg.shmaddr);
    } else {
      XDestroyImage(w.image);  // frees the pixel memory too
    }
    w.image = nullptr;
    w.shared = false;
  }

  bool EnsureImage(ScreenWin& w, int width, int height) {
    if (w.image && w.w == width && w.h == height) return true;
    DropImage(w);
    if (width <= 0 || height <= 0) return false;
    if (shm_) {
      XImage* img = XShmCreateImage(d_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &w.seg,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
      if (img) {
        w.seg.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * height, IPC_CREAT | 0600);
        void* mem = w.seg.shmid >= 0 ? shmat(w.seg.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
        if (mem != reinterpret_cast<void*>(-1)) {
          w.seg.shmaddr = img->data = static_cast<char*>(mem);
          w.seg.readOnly = False;
          // Errors of earlier requests still on their way are taken in first:
          // one of them read after the attach would turn shared memory off
          // for the session.
          XSync(d_, False);
          g_xerror = 0;
          XShmAttach(d_, &w.seg);
          XSync(d_, False);
          shmctl(w.seg.shmid, IPC_RMID, nullptr);  // gone once both sides let go
          if (!g_xerror) {
            w.image = img;
            w.shared = true;
            w.w = width;
            w.h = height;
            return true;
          }
          shmdt(mem);
          shm_ = false;  // a server that refuses once refuses every time (a remote display)
        } else if (w.seg.shmid >= 0) {
          shmctl(w.seg.shmid, IPC_RMID, nullptr);
        }
        img->data = nullptr;
        XDestroyImage(img);
      }
    }
    XImage* img = XCreateImage(d_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!img) return false;
    img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line), static_cast<size_t>(height)));
    if (!img->data) {
      XDestroyImage(img);
      return false;
    }
    w.image = img;
    w.w = width;
    w.h = height;
    return true;
  }

  void Focus(ScreenWin& w) {
    g_xerror = 0;
    XSetInputFocus(d_, w.x, RevertToParent, CurrentTime);
    if (w.managed) {
      // A window manager is asked too; without one the request is ignored.
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w.x;
      e.xclient.message_type = atoms_[kActive];
      e.xclient.format = 32;
      e.xclient.data.l[0] = 1;
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(d_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    if (w.topmost) XRaiseWindow(d_, w.x);
  }

  bool HandlePending() {
    bool any = false;
    // A bounded batch: the window layer gets to run between batches.
    for (int n = 0; n < 256 && XPending(d_); ++n) {
      XEvent e;
      XNextEvent(d_, &e);
      any = true;
      if (XFilterEvent(&e, None)) continue;
      Handle(e);
    }
    if (focusLeft_) {
      // The focus left one of ours; unless it went to another of ours (its
      // FocusIn would have cleared the mark) another program has it now.
      focusLeft_ = false;
      ::Window to = None;
      int revert = 0;
      XGetInputFocus(d_, &to, &revert);
      if (byX_.find(to) == byX_.end()) present::Deactivated();
    }
    return any;
  }

  void Handle(XEvent& e) {
    if (e.type == SelectionRequest) {
      AnswerRequest(e.xselectionrequest);
      return;
    }
    if (e.type == SelectionClear) {
      if (e.xselectionclear.window == sel_) present::SelectionLost(e.xselectionclear.selection == XA_PRIMARY);
      return;
    }
    if (e.type == KeyPress || e.type == KeyRelease) lastTime_ = e.xkey.time;
    if (e.type == ButtonPress || e.type == ButtonRelease) lastTime_ = e.xbutton.time;
    auto it = byX_.find(e.xany.window);
    if (it == byX_.end()) return;
    HWND hwnd = it->second;
    ScreenWin& w = wins_[hwnd];
    switch (e.type) {
      case Expose:
        present::Exposed(hwnd,
                         RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height});
        break;
      case MapNotify:
        w.mapped = true;
        if (pendingFocus_ == hwnd) {
          pendingFocus_ = nullptr;
          Focus(w);
        }
        break;
      case UnmapNotify: w.mapped = false; break;
      case ConfigureNotify: {
        if (!w.managed) break;
        int rx = 0, ry = 0;
        ::Window child;
        XTranslateCoordinates(d_, w.x, root_, 0, 0, &rx, &ry, &child);
        present::Moved(hwnd, RECT{rx, ry, rx + e.xconfigure.width, ry + e.xconfigure.height});
        break;
      }
      case FocusIn:
        if (e.xfocus.detail == NotifyPointer) break;
        if (w.ic) XSetICFocus(w.ic);
        focusLeft_ = false;
        present::Activated(hwnd);
        break;
      case FocusOut:
        if (w.ic) XUnsetICFocus(w.ic);
        // Grabs (a menu's, a window manager's move) and moves inside the window keep the activation.
        if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior && e.xfocus.detail != NotifyPointer)
          focusLeft_ = true;
        break;
      case ClientMessage:
        if (e.xclient.format == 32 && IsDragMessage(e.xclient.message_type))
          DragMessage(hwnd, w, e.xclient);
        else if (static_cast<Atom>(e.xclient.data.l[0]) == atoms_[kDelete])
          present::CloseAsked(hwnd);
        break;
      case MotionNotify: {
        // Only the latest position of a run of motions matters.
        XEvent next;
        while (XCheckTypedWindowEvent(d_, w.x, MotionNotify, &next)) e = next;
        present::MouseInput(hwnd, WM_MOUSEMOVE, e.xmotion.x, e.xmotion.y);
        break;
      }
      case LeaveNotify:
        // Out of the window onto the screen; a grab's leave (a menu's, a
        // drag's) is no move of the pointer's.
        if (e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior) present::MouseLeft(hwnd);
        break;
      case ButtonPress:
      case ButtonRelease: {
        bool down = e.type == ButtonPress;
        unsigned b = e.xbutton.button;
        if (b == 4 || b == 5) {
          if (down)
            present::MouseInput(hwnd, WM_MOUSEWHEEL, e.xbutton.x, e.xbutton.y, b == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
          break;
        }
        UINT msg = b == 1 ? WM_LBUTTONDOWN : b == 2 ? WM_MBUTTONDOWN : b == 3 ? WM_RBUTTONDOWN : 0;
        if (!msg) break;
        if (!down) msg += 1;  // the button's up message follows its down message
        present::MouseInput(hwnd, msg, e.xbutton.x, e.xbutton.y);
        break;
      }
      case KeyPress: Key(w, e.xkey); break;
      case KeyRelease: {
        int vk = VkOf(XLookupKeysym(&e.xkey, 0));
        if (vk) present::KeyInput(false, vk, static_cast<int>(e.xkey.keycode & 0xFF), -1);
        break;
      }
    }
  }

  void Key(ScreenWin& w, XKeyEvent& k) {
    char buf[256];
    std::string text;
    KeySym ks = NoSymbol;
    Status status = XLookupNone;
    if (w.ic) {
      int n = Xutf8LookupString(w.ic, &k, buf, sizeof buf - 1, &ks, &status);
      if (status == XBufferOverflow) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        n = Xutf8LookupString(w.ic, &k, big.data(), n, &ks, &status);
        text.assign(big.data(), n > 0 ? n : 0);
      } else {
        text.assign(buf, n > 0 ? n : 0);
      }
    } else {
      int n = XLookupString(&k, buf, sizeof buf - 1, &ks, nullptr);
      for (int i = 0; i < n; ++i) {
        // Latin-1 to UTF-8.
        unsigned char c = static_cast<unsigned char>(buf[i]);
        if (c < 0x80) {
          text += static_cast<char>(c);
        } else {
          text += static_cast<char>(0xC0 | (c >> 6));
          text += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      status = n > 0 ? XLookupBoth : XLookupKeySym;
    }
    if (status == XLookupChars || k.keycode == 0) {
      // The input method committed text.
      if (!text.empty()) Commit(text);
      return;
    }
    int vk = VkOf(XLookupKeysym(&k, 0));
    if (!vk) vk = VkOf(ks);
    bool ascii = text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80;
    if (vk) {
      int ch = ascii && vk != VK_DELETE ? static_cast<unsigned char>(text[0]) : -1;
      present::KeyInput(true, vk, static_cast<int>(k.keycode & 0xFF), ch);
    }
    if (!text.empty() && (!ascii || !vk)) Commit(text);
  }

  // ---- Drags of other programs (XDND) ----------------------------------

  static constexpr long kXdndVersion = 5;
  static constexpr int kFetchMs = 1500;
  static constexpr unsigned long kMostTypes = 64;

  struct Drag {
    ::Window source = None;
    int version = 0;
    std::vector<Atom> types;
    HWND over = nullptr;
    int x = 0, y = 0;  // of the shown area of `over`
    bool fetched = false;
    std::shared_ptr<COleDataObject> data;
    std::string why;  // why the data is unusable, once fetched
    DWORD effect = 0;
  };

  bool IsDragMessage(Atom type) const {
    return type == atoms_[kXdndEnter] || type == atoms_[kXdndPosition] || type == atoms_[kXdndLeave] ||
           type == atoms_[kXdndDrop];
  }

  bool Offers(Atom type) const { return std::find(drag_.types.begin(), drag_.types.end(), type) != drag_.types.end(); }

  void SendToSource(Atom type, long l1, long l2, long l3, long l4) {
    XEvent m{};
    m.xclient.type = ClientMessage;
    m.xclient.display = d_;
    m.xclient.window = drag_.source;
    m.xclient.message_type = type;
    m.xclient.format = 32;
    m.xclient.data.l[0] = static_cast<long>(dragWindow_);
    m.xclient.data.l[1] = l1;
    m.xclient.data.l[2] = l2;
    m.xclient.data.l[3] = l3;
    m.xclient.data.l[4] = l4;
    g_xerror = 0;
    XSendEvent(d_, drag_.source, False, NoEventMask, &m);
    XFlush(d_);
  }

  // One target of the drag's selection, within the size limit.
  bool FetchDragTarget(Atom target, Time time, std::string* bytes) {
    const Atom selection = atoms_[kXdndSelection];
    XDeleteProperty(d_, sel_, atoms_[kSelProp]);
    XConvertSelection(d_, selection, target, atoms_[kSelProp], sel_, time);
    XFlush(d_);
    XEvent e;
    do {
      if (!WaitFor(SelectionNotify, &e, kFetchMs)) return false;
    } while (e.xselection.selection != selection);
    return e.xselection.property != None && TakeProperty(bytes, dnd::kMostBytes);
  }

  // The link the drag offers, made the data of a Windows drop (or why not).
  void FetchDrag(Time time) {
    drag_.fetched = true;
    dnd::Offer offer;
    bool any = false;
    if (Offers(atoms_[kMozUrl])) any |= FetchDragTarget(atoms_[kMozUrl], time, &offer.mozUrl);
    if (Offers(atoms_[kUriList])) any |= FetchDragTarget(atoms_[kUriList], time, &offer.uriList);
    if (!any) {
      drag_.why = "ドラッグ元がデータを渡しません";
      return;
    }
    auto data = std::make_shared<COleDataObject>();
    if (dnd::MakeData(offer, data.get(), &drag_.why)) drag_.data = data;
  }

  // The keys held as a drag's key state (MK_ bits).
  DWORD DragKeys() {
    ::Window r, c;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(d_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask);
    DWORD keys = MK_LBUTTON;
    if (mask & ShiftMask) keys |= MK_SHIFT;
    if (mask & ControlMask) keys |= MK_CONTROL;
    if (mask & Mod1Mask) keys |= 0x20;  // MK_ALT
    return keys;
  }

  void DragMessage(HWND hwnd, ScreenWin& w, const XClientMessageEvent& m) {
    const Atom type = m.message_type;
    const ::Window source = static_cast<::Window>(m.data.l[0]);
    if (type == atoms_[kXdndEnter]) {
      if (drag_.over) dnd::DragLeave();
      drag_ = Drag{};
      drag_.source = source;
      drag_.version = static_cast<int>((static_cast<unsigned long>(m.data.l[1]) >> 24) & 0xFF);
      if (m.data.l[1] & 1) {
        // More than three types: the source's list, within a bound.
        Atom t = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* list = nullptr;
        if (XGetWindowProperty(d_, source, atoms_[kXdndTypeList], 0, kMostTypes, False, XA_ATOM, &t, &format, &n,
                               &after, &list) == Success &&
            list && format == 32)
          drag_.types.assign(reinterpret_cast<Atom*>(list), reinterpret_cast<Atom*>(list) + n);
        if (list) XFree(list);
      } else {
        for (int i = 2; i < 5; ++i)
          if (m.data.l[i]) drag_.types.push_back(static_cast<Atom>(m.data.l[i]));
      }
      return;
    }
    if (source != drag_.source || drag_.source == None) return;  // not the drag that entered
    dragWindow_ = w.x;
    if (type == atoms_[kXdndLeave]) {
      if (drag_.over) dnd::DragLeave();
      drag_ = Drag{};
      return;
    }
    const bool links = Offers(atoms_[kMozUrl]) || Offers(atoms_[kUriList]);
    if (type == atoms_[kXdndPosition]) {
      const int rx = static_cast<int>((m.data.l[2] >> 16) & 0xFFFF), ry = static_cast<int>(m.data.l[2] & 0xFFFF);
      int x = 0, y = 0;
      ::Window child;
      XTranslateCoordinates(d_, root_, w.x, rx, ry, &x, &y, &child);
      const Time time = drag_.version >= 1 ? static_cast<Time>(m.data.l[3]) : CurrentTime;
      if (links && !drag_.fetched) FetchDrag(time);
      drag_.over = hwnd;
      drag_.x = x;
      drag_.y = y;
      drag_.effect = drag_.data ? dnd::DragOver(hwnd, x, y, drag_.data.get(), DragKeys()) : 0;
      // Unusable data is taken all the same, so that the drop can say why.
      const bool accept = links && (drag_.effect != 0 || !drag_.data);
      // Always a copy: the other program must never delete what it offered.
      SendToSource(atoms_[kXdndStatus], (accept ? 1 : 0) | 2, 0, 0, accept ? static_cast<long>(atoms_[kXdndCopy]) : 0);
      return;
    }
    if (type == atoms_[kXdndDrop]) {
      const Time time = drag_.version >= 1 ? static_cast<Time>(m.data.l[2]) : CurrentTime;
      if (links && !drag_.fetched) FetchDrag(time);
      bool taken = false;
      if (drag_.data && drag_.over) {
        taken = dnd::Drop(drag_.over, drag_.x, drag_.y, drag_.data, drag_.effect ? drag_.effect : DROPEFFECT_COPY);
      } else {
        if (drag_.over) dnd::DragLeave();
        if (links && !drag_.why.empty()) dnd::Refused(drag_.why);
      }
      if (drag_.version >= 2)
        SendToSource(atoms_[kXdndFinished], taken ? 1 : 0, taken ? static_cast<long>(atoms_[kXdndCopy]) : 0, 0, 0);
      drag_ = Drag{};
    }
  }

  Display* d_ = nullptr;
  int screen_ = 0;
  ::Window root_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  bool shm_ = false;
  GC gc_ = nullptr;
  XIM im_ = nullptr;
  Atom atoms_[kAtoms] = {};
  ::Window sel_ = 0;        // holds the selections
  Time lastTime_ = 0;       // of the last key or button: the time a selection is taken at
  Time owned_[2] = {0, 0};  // when CLIPBOARD and PRIMARY were taken
  ::Cursor cursor_ = 0;
  bool copied_ = false;
  bool imOpen_ = false;
  HWND pendingFocus_ = nullptr;
  HWND grabbed_ = nullptr;  // the window holding the pointer for a capture
  bool focusLeft_ = false;  // a FocusOut is waiting to be judged
  std::map<HWND, ScreenWin> wins_;
  std::map<::Window, HWND> byX_;
  Drag drag_;                // the drag of another program over a window, if any
  ::Window dragWindow_ = 0;  // the window of ours it is over, named in the answers
};

}  // namespace

// The entry the window layer looks up when it loads this library: null, with
// the reason, when there is no display to show the windows on.
extern "C" __attribute__((visibility("default"))) present::Presenter* TekumaMakeX11Presenter(std::string* why) {
  static X11Presenter* p = nullptr;  // one connection for the life of the process
  if (p) return p;
  auto* made = new X11Presenter;
  std::string reason;
  if (!made->Init(&reason)) {
    if (why) *why = reason;
    delete made;
    return nullptr;
  }
  p = made;
  return p;
}
