// The presenter: what shows the top-level windows to a person. The window
// layer keeps every window's pixels in its surface whatever the presenter;
// the presenter only copies changed rectangles of those surfaces to a screen
// and turns a person's input into the layer's ordinary mouse and key paths.
//
// Two presenters exist: the headless one (in use until another starts, and
// what every test uses unless it starts another), which shows nothing and
// never waits, and the X11 one, a separate library loaded only when a
// display is there to show the windows on.
//
// Invariant: the window layer alone decides what a window is (rectangle,
// visibility, text) and tells the presenter through Sync; a presenter never
// changes a window itself. What a person does comes back through the input
// functions below, which take the paths scripted input takes: mouse and key
// messages are posted to the queue, the hit test and activation are sent as
// a click or a focus change sends them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace present {

// How a top-level window is put on a screen.
struct Look {
  bool managed = true;   // framed and decorated by the window manager (else placed exactly, over everything)
  bool topmost = false;  // stays above other windows
  bool dialog = false;   // a dialog or message box (transient for its owner)
  bool sizable = true;   // a person may resize it
  HWND owner = nullptr;  // top-level owner, if any
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual const char* Name() const = 0;
  // Whether a person sees the windows; false for the headless presenter.
  virtual bool Visible() const = 0;
  // A screen window for a top-level window whose shown area (see ShownArea)
  // lies at `screen` in screen coordinates.
  virtual void Open(HWND hwnd, const Look& look, const RECT& screen) = 0;
  virtual void Close(HWND hwnd) = 0;
  // `active`: the window is the active one as it is shown; one shown
  // inactive (a floating tool window) must not take the keyboard.
  virtual void Show(HWND hwnd, bool shown, bool active) = 0;
  virtual void Move(HWND hwnd, const RECT& screen) = 0;
  virtual void Title(HWND hwnd, const std::string& text) = 0;
  // Copies a rectangle of the window's surface (window coordinates) to the screen.
  virtual void Copy(HWND hwnd, const RECT& changed) = 0;
  // Gives the keyboard focus of the screen to the window.
  virtual void Activate(HWND hwnd) = 0;
  // Waits up to timeoutMs (-1: until something comes) for a person's input
  // and hands it to the window layer (MouseInput, KeyInput, ...); true when
  // something came.
  virtual bool Wait(int timeoutMs) = 0;
  // The cursor over the windows: a system cursor id (32512 arrow, ...), 0 none.
  virtual void Cursor(int systemId) = 0;
  // Text that the input method committed, in UTF-8: what the input method's
  // commit hands over (tests feed it here, since a test display has no input method).
  virtual void Commit(const std::string& utf8) = 0;
  // The input method turned on or off (the open status of the focus's
  // input context): the screen's input method follows where it can.
  virtual void InputMethod(bool open) = 0;
  // Flushes what was copied to the screen.
  virtual void Flush() = 0;
  // The window layer's mouse capture moved to a top-level window (null: none).
  // A screen keeps the pointer's events for that window even with no button
  // held, as a capture promises; without a screen there is nothing to hold.
  virtual void Capture(HWND root) { (void)root; }
  // The selections shared with other programs: the clipboard (CLIPBOARD)
  // and, with `primary`, the text last selected (PRIMARY). The program took
  // one: the screen answers other programs' requests for it from
  // SelectionTargets and SelectionBytes, until SelectionLost.
  virtual void OwnSelection(bool primary) { (void)primary; }
  // The text another program holds in a selection, in UTF-8; false when
  // none does, the program holds it itself, or the holder does not answer.
  virtual bool ReadSelection(bool primary, std::string* utf8) {
    (void)primary;
    (void)utf8;
    return false;
  }
};

// A presenter that shows nothing and never waits (the headless one), for
// presenters that answer only a few calls otherwise.
class QuietPresenter : public Presenter {
 public:
  const char* Name() const override { return "headless"; }
  bool Visible() const override { return false; }
  void Open(HWND, const Look&, const RECT&) override {}
  void Close(HWND) override {}
  void Show(HWND, bool, bool) override {}
  void Move(HWND, const RECT&) override {}
  void Title(HWND, const std::string&) override {}
  void Copy(HWND, const RECT&) override {}
  void Activate(HWND) override {}
  bool Wait(int) override { return false; }
  void Cursor(int) override {}
  void Commit(const std::string& utf8) override;
  void InputMethod(bool) override {}
  void Flush() override {}
};

// The presenter in use (the headless one unless another was started).
Presenter& Current();
bool Visible();

// Starts a presenter by name: "x11" (with DISPLAY set) or "headless". A null
// or empty name takes TEKUMA_PRESENTER from the environment, else x11 when
// DISPLAY is set, else headless.
// Returns false and says why in `why` when the one asked for cannot start;
// the headless presenter stays in use then.
bool Start(const char* name, std::string* why);
// Goes back to the headless presenter (closing every screen window).
void Stop();
// Puts a presenter made by the caller in use (null: the headless one); the
// caller keeps it alive while it is in use. Tests drive the visible paths so.
void Install(Presenter* presenter);

// The part of a top-level window's rectangle that a screen window shows, in
// window coordinates: all of it for a window placed exactly, the part inside
// the frame and caption (menu bar included) for one the window manager frames.
RECT ShownArea(HWND hwnd);
Look LookOf(HWND hwnd);

// Brings the screen up to date: opens, moves, shows, hides, retitles and
// closes screen windows as the top-level windows changed, paints frames that
// changed and copies every changed surface rectangle. Cheap when nothing changed.
void Sync();
// Marks a rectangle of a top-level window's surface (window coordinates) changed.
void Changed(HWND root, const RECT& rect);

// Waits for input (or the next timer on the real clock) when a presenter is
// visible; false, at once, when none is (a headless loop never waits for a person).
bool WaitForInput();
// Takes the input that has already come, without waiting; true when some came.
bool TakeInput();
// Ends a wait for input from any thread (a message or task posted by
// another thread is then taken in). The descriptor a presenter's wait
// watches beside its own input: readable after a wake, until Woken() drains it.
void Wake();
int WakeFd();
void Woken();

// ---- Input from the presenter ---------------------------------------------
// A mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ..., WM_MOUSEWHEEL with the
// delta in `wheel`) at a point of a window's shown area; it takes the path
// scripted input takes: to the capture, else the window under the point
// inside `shown` (the window whose screen window received it: another
// top-level window the layer thinks lies above it is not what the person
// clicked), with the hit test deciding between client and frame. The wheel
// goes to the window under the pointer.
void MouseInput(HWND shown, UINT msg, int x, int y, int wheel = 0);
// The pointer left the shown window for the screen outside it: the window
// inside it that took the last move gets WM_MOUSELEAVE.
void MouseLeft(HWND shown);
// A key going down or up: the virtual key, the keyboard's scan code and the
// character the keyboard makes for it (-1 for none); TranslateMessage gives
// that character for the key.
void KeyInput(bool down, int vk, int scan, int ch);
// Committed input-method text in Shift-JIS, to the focus window.
void TextInput(const std::string& sjis);
// The screen gave the window the keyboard focus.
void Activated(HWND hwnd);
// The screen's keyboard focus went to another program: the active window
// becomes inactive, as when a person switches to another application.
void Deactivated();
// The window manager moved or sized a window's shown area (screen coordinates).
void Moved(HWND hwnd, const RECT& screen);
// Part of a screen window needs its pixels again (shown-area coordinates).
void Exposed(HWND hwnd, const RECT& rect);
// A person asked the window manager to close the window.
void CloseAsked(HWND hwnd);
// The system cursor id of a cursor handle (0 when it is not a system cursor).
int SystemCursorId(HCURSOR cursor);

// The kinds of data the program offers in a selection it holds, as X names
// them ("UTF8_STRING", "image/png"), and the bytes of one (false when it has
// none of that kind); another program took the selection. Called from the
// screen's event path.
std::vector<std::string> SelectionTargets(bool primary);
bool SelectionBytes(bool primary, const std::string& target, std::string* bytes);
void SelectionLost(bool primary);

// The pixels of a top-level window's surface: 0x00RRGGBB words, rows `stride`
// bytes apart, top row first. Null when the window has none.
const uint32_t* SurfacePixels(HWND hwnd, int* width, int* height, ptrdiff_t* stride);

}  // namespace present
