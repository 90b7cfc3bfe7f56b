// What the built-in controls share: their state object on the window, the
// notifications to the parent, and the plain drawing they are made of.
#pragma once

#include <string>
#include <typeinfo>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/internal.h"

namespace userimpl {

// The control state of type T kept with the window, made on first use.
template <class T>
T* StateOf(HWND h) {
  Window* w = Find(h);
  if (!w) return nullptr;
  // Every message to a control asks for its state: the exact type is
  // checked first, without the cast's walk of the class hierarchy.
  ControlState* c = w->control.get();
  if (c && typeid(*c) == typeid(T)) return static_cast<T*>(c);
  if (T* s = dynamic_cast<T*>(c)) return s;
  w->control.reset(new T);
  return static_cast<T*>(w->control.get());
}

inline DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }

// WM_COMMAND (id, code) to the parent (the owner for a pop-up).
void NotifyParent(HWND ctl, int code);
// The window that receives a control's notifications and owner-draw records.
HWND NotifyTarget(HWND ctl);

// A scrolling list's first row after WM_VSCROLL (`page` rows shown, `count`
// rows in all) and its horizontal offset after WM_HSCROLL (`width` pixels
// shown); the caller keeps them in range.
int ScrolledRow(int row, WPARAM wp, int page, int count);
int ScrolledOffset(int x, WPARAM wp, int width);

// The whole window text (without the control's own WM_GETTEXT).
std::string RawText(HWND h);

// The brush and colours the parent gives for painting (WM_CTLCOLOR*); the
// brush is never null.
HBRUSH ControlBrush(HWND ctl, HDC dc, UINT msg);

// A device context of the control's client area with its font selected;
// Paint pairs it with BeginPaint / EndPaint.
struct Paint {
  HWND hwnd;
  PAINTSTRUCT ps{};
  HDC dc = nullptr;
  HGDIOBJ oldFont = nullptr;
  RECT client{};
  explicit Paint(HWND h);
  ~Paint();
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;
};

// Selects the window's font into dc; returns the font that was selected.
HGDIOBJ SelectWindowFont(HWND h, HDC dc);
// The height of a text line in the window's font.
int LineHeight(HWND h);

void FillSolid(HDC dc, const RECT& r, COLORREF c);
void HLine(HDC dc, int x0, int x1, int y, COLORREF c);
void VLine(HDC dc, int x, int y0, int y1, COLORREF c);
// A 3-D edge: raised (light top-left, dark bottom-right) or sunken.
void Edge(HDC dc, RECT r, bool raised, bool doubled);
// The dotted focus rectangle.
void FocusRect(HDC dc, const RECT& r);
// Text in the given colours, clipped to r, with DrawTextA's format.
void Text(HDC dc, const char* text, RECT r, UINT format, COLORREF fg);
// A small arrow pointing up, down, left or right (0..3), centred in r.
void Arrow(HDC dc, const RECT& r, int dir, COLORREF c);

// The border and the own scroll bars of a window, drawn on its window DC.
void PaintNonClient(HWND h);

// Own scroll bars: the area of a bar in window coordinates (empty when the
// window has none) and the mouse on it.
RECT OwnBarRect(HWND h, int bar);
// A press on an own scroll bar at a point in window coordinates.
void OwnBarMouseDown(HWND h, int bar, POINT windowPt);

// Scroll-bar geometry and hit tests shared by controls and own bars.
struct ScrollData {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT arrows = ESB_ENABLE_BOTH;  // ESB_DISABLE_* bits
  bool tracking = false;
  int trackPart = -1;
  int grab = 0;  // offset of the mouse in the thumb while tracking
};
enum ScrollPart { kArrowUp = 0, kPageUp, kThumb, kPageDown, kArrowDown, kNowhere };
int ScrollMaxPos(const ScrollData& s);
void PaintScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollData& s, bool enabled);
int ScrollHit(const RECT& r, bool vertical, const ScrollData& s, POINT p);
// The position for a thumb whose near edge is at offset along the bar.
int ScrollPosFromThumb(const RECT& r, bool vertical, const ScrollData& s, int offset);
RECT ScrollThumbRect(const RECT& r, bool vertical, const ScrollData& s);
// Applies a SCROLLINFO; answers the new position.
int ApplyScrollInfo(ScrollData& s, const SCROLLINFO& si);
void ReadScrollInfo(const ScrollData& s, SCROLLINFO& si);

// Combo boxes hear about focus moving between their parts.
void ComboPartFocus(HWND combo, bool gained, HWND other);
// A combo box's drop-down list reports a choice (accepted or cancelled).
void ComboListDone(HWND combo, bool accepted);
// The list's selection changed; byMouse while the mouse tracks over a
// dropped list (a choice is made only when the button comes up).
void ComboListSelChange(HWND combo, bool byMouse);
bool ComboDropped(HWND combo);
// Whether h is the edit field of a combo box (its parent then is the combo).
bool IsComboEdit(HWND h);
// The dropped list follows the mouse from now on.
void ListStartTracking(HWND list);
LRESULT CALLBACK ComboListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// The class procedures.
LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK TabControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace userimpl
