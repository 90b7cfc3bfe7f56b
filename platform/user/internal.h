// State shared by the window layer's sources (not part of the interface).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/user/window.h"

namespace userimpl {

struct WndClass {
  std::string name;  // as registered
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  ULONG_PTR menuId = 0;  // when the menu name is an integer resource
  std::vector<uint8_t> extra;
  bool system = false;  // built-in class ("#32770", ...)
  int windows = 0;      // live windows of the class
};

// What a built-in control keeps with its window (list items, ranges, check
// state): one object per window, reached through the window itself.
struct ControlState {
  virtual ~ControlState() = default;
};

struct Window {
  HWND handle = nullptr;
  WndClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  UINT_PTR id = 0;        // children: the control id
  HMENU menu = nullptr;   // top-level: the menu bar
  RECT rect{};            // window rectangle: parent client coordinates (children) or screen
  RECT normal{};          // restored rectangle, same coordinates
  POINT minPos{-1, -1};
  POINT maxPos{-1, -1};
  bool restoreToMax = false;
  std::string text;
  HFONT font = nullptr;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
  bool redraw = true;
  LONG_PTR userdata = 0;
  std::vector<uint8_t> extra;
  std::vector<HWND> children;  // top of the Z order first; creation order for controls
  bool hasUpdate = false;
  RECT update{};
  bool erase = false;
  bool destroying = false;
  bool created = false;  // WM_NCCREATE answered
  // Dialog slots (DWL_*), kept apart from the extra bytes since they are pointer-sized.
  bool isDialog = false;
  LONG_PTR msgResult = 0;
  DLGPROC dlgProc = nullptr;
  LONG_PTR dlgUser = 0;
  std::map<std::string, HANDLE> props;
  bool acceptFiles = false;
  std::unique_ptr<ControlState> control;    // built-in control classes
  std::unique_ptr<ControlState> ownScroll;  // the window's own scroll bars
};

// Handle values come from one counter shared by every kind of user object and
// are never reused.
uintptr_t NewHandleValue();

Window* Find(HWND hwnd);
WndClass* FindClass(const char* name, HINSTANCE instance);
const std::vector<HWND>& TopLevel();

// Non-client thickness on each side of a window of this style.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu);
// Client rectangle in window coordinates (origin at the window's top-left).
RECT ClientInWindow(const Window& w);
// Screen position of the window's top-left and of its client's top-left.
POINT WindowOrigin(const Window& w);
POINT ClientOrigin(const Window& w);

// Removes everything queued for, timed for or focused on a window being destroyed.
void ForgetQueued(HWND hwnd);
void ForgetTimers(HWND hwnd);
// Called as the focus, capture or activation leaves a destroyed window.
void ForgetFocus(HWND hwnd);

// Registers the built-in classes once.
void EnsureSystemClasses();

// Cursors and icons from the resources of a module (null when there is none).
HCURSOR LoadResourceCursor(HINSTANCE instance, LPCSTR name, bool icon);
BOOL DestroyResourceCursor(HCURSOR cursor);
LRESULT EraseBackground(HWND hwnd, HDC dc);
LRESULT ControlColor(HDC dc, UINT msg);
ATOM RegisterSystemClass(const char* name, WNDPROC proc, int wndExtra, UINT style);

// Creates a window of a dialog class whose dialog procedure is in place
// before its first message.
HWND CreateDialogWindow(DWORD exStyle, const char* cls, const char* caption, DWORD style, int x, int y, int w, int h,
                        HWND owner, HMENU menu, HINSTANCE instance, DLGPROC proc);
DLGPROC& PendingDialogProc();
// The font of a dialog template (null until there is a drawing layer font).
HFONT DialogFont(const std::string& face, WORD pointSize, bool given);
void ForgetDialog(HWND hwnd);
void RegisterControlClasses();

void ForgetWindowMenus(HWND hwnd, HMENU bar);
void ForgetSurface(HWND hwnd);
// The bitmap that holds a window's pixels (its top-level window's).
HBITMAP WindowSurface(HWND hwnd);
void ResetCommonDialogs();

// Key state as the queue sees it (bit 0x80 down, 0x01 toggled).
BYTE& KeyState(int vk);

// One mouse message at a screen point, to the capture or the window under
// it: the path of scripted input and of a person's. A person's (fromScreen)
// reaches no disabled window, activates the window it clicks, and becomes a
// non-client message outside the client area (menu bar, frame).
// `root`, when given, is the top-level window the point was given in: the
// target is found among it and its children only (what the screen showed
// there), not among the windows the layer stacks above it.
BOOL PostMouse(UINT msg, POINT screen, int wheel, bool fromScreen, HWND root = nullptr);
// The pointer, as the screen reports it, left the client area of the window
// that last took its moves, to `now` (null: off every client area, or off
// the top-level window `leftRoot`): that window gets WM_MOUSELEAVE.
void PointerOver(HWND now, HWND leftRoot = nullptr);
// The deepest visible, enabled window of `root` (itself included) at a
// screen point; `root` itself when the point lies outside it.
HWND WindowFromPointIn(HWND root, POINT screen);
// What lies under a child window that lets the mouse through (its hit test
// answered HTTRANSPARENT) at a screen point: the first sibling stacked below
// it there, searched down to its deepest child, else its parent; null for a
// top-level window.
HWND WindowBeneath(HWND covered, POINT screen);
// The character a keyboard makes for a key of this scan code, as the
// presenter last saw it (-1: none); -2 when no keyboard told (the virtual
// key decides then).
void SetKeyChar(int scan, int ch);
int KeyCharOf(int scan);

// The access key of a control's or a menu item's label, upper-cased: the
// character after a single '&' (or after the 0x1E mark of the system's
// dialog templates); 0 when it has none.
int AccessKey(const std::string& text);

// Draws a top-level window's frame, caption and menu bar into its surface.
void PaintFrame(HWND hwnd);
// A person's click on the menu bar at a screen point: tracks the menu.
void TrackMenuBar(HWND hwnd, POINT screen);
// The menu bar worked by keys (SC_KEYMENU): with a character, the drop-down
// menu of the bar item whose access key it is; with 0 (F10, Alt alone), the
// bar in keyboard mode. The bar is that of the window's top-level window.
void KeyMenu(HWND hwnd, int ch);
// A shortcut menu tracked with the mouse and keys; the command chosen or 0.
UINT TrackMenuOnScreen(HMENU menu, UINT flags, int x, int y, HWND owner);
// Once a menu on the screen is gone, the window now under the pointer hears
// where it is, after what the menu's choice queued.
void PointerAfterMenu();
// Set while the platform runs a modal window of its own (a message box or
// file dialog drawn for a person): dialog scripts do not answer it.
bool& NoDialogScripts();
// The text a person selected in an edit control, offered to other programs
// as the PRIMARY selection (Shift-JIS); the PRIMARY text to paste with the
// middle button: another program's, else the one offered last.
void OfferPrimary(const std::string& sjis);
std::string PrimaryText();
}  // namespace userimpl
namespace script {
struct FileRequest;
}
struct DEVMODEA;
struct OPENFILENAMEA;
namespace userimpl {
// The text that TekumaSwapWindowText hands to a window (and the window):
// the default handling of WM_SETTEXT exchanges it in place of a copy when
// the message carries it unchanged.
struct TextSwap {
  HWND window = nullptr;
  std::string* text = nullptr;
};
extern thread_local TextSwap g_textSwap;
// The open or save dialog drawn for a person; true when a file was chosen (req.path).
bool AskFileOnScreen(script::FileRequest& req, HWND owner);
// The old style's dialog from the caller's template (req: what the record
// asks); the file dialog's result, the record filled as on OK.
BOOL OldStyleFileDialog(OPENFILENAMEA* ofn, bool save, script::FileRequest& req);
// The first file script whose match is in the title, used up when it is
// once; false when none matches.
bool TakeFileScript(const std::string& title, std::function<bool(script::FileRequest&)>& answer);
void SetCommonDialogError(DWORD error);
// The print or print-setup dialog drawn for a person: the paper and the
// orientation of dm chosen; true on OK (dm changed), false on Cancel.
bool AskPrinterOnScreen(DEVMODEA& dm, const std::string& caption, HWND owner);
// A control of a dialog drawn for a person, shown, in the dialog's font.
HWND MakeDialogControl(HWND dlg, const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h);

// Runs a task on the user-interface thread: callable from any thread, the
// task runs when that thread's message loop dispatches the message that
// carries it (a waiting loop is woken).
void PostUiTask(std::function<void()> task);

}  // namespace userimpl

namespace script {
void ResetMenus();
}
