/*
 * Records mouse input, capture and cursor for the library, and switches the input method of the
 * focused window. Messages passed to DefSystemProc fill the shared position and button state; Push
 * copies the screen position and Pop moves the cursor back to it. The input-method calls store
 * nothing: they fetch the context anew through WithContext, and the conversion modes all go
 * through Mode.
 */
#include "core/classlib/input.h"

#include "core/classlib/error.h"
#include "platform/user/imm.h"
#include "platform/user/window.h"

// ---------------------------------------------------------------- C_MOUSE

C_MOUSE::~C_MOUSE() { ReleaseCapture(); }

void C_MOUSE::DefSystemProc(HWND window, unsigned short msg, unsigned short wParam, LONG lParam) {
  // The wheel message lies just past this range; its lParam holds screen coordinates, which the
  // conversion below would shift a second time.
  if (msg < WM_MOUSEMOVE || msg > WM_MBUTTONDBLCLK) return;
  m_hwnd = window;
  m_valid = 1;
  // Both halves are signed: left of or above the window while captured.
  m_x = int16_t(LOWORD(uint32_t(lParam)));
  // A high half of 0xFFFB becomes -5 here; without the cast it would be 65531.
  m_y = int16_t(HIWORD(uint32_t(lParam)));
  POINT p = {m_x, m_y};
  ClientToScreen(window, &p);
  m_screenX = p.x;
  m_screenY = p.y;
  m_state = wParam;
}

void C_MOUSE::Push() {
  m_pushX = m_screenX;
  m_pushY = m_screenY;
}

void C_MOUSE::Pop() { SetCursorPos(m_pushX, m_pushY); }

void C_MOUSE::Cursor(HICON c) {
  // A cursor that failed to load arrives as null and leaves the current and previous ones as they
  // were.
  if (!c) return;
  m_prevCursor = ::SetCursor(c);
  m_cursor = c;
}

void C_MOUSE::System(int id) { Cursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(id))); }

void C_MOUSE::Arrow() { System(32512); }
void C_MOUSE::Ibeam() { System(32513); }
void C_MOUSE::Wait() { System(32514); }
void C_MOUSE::Cross() { System(32515); }
void C_MOUSE::Uparrow() { System(32516); }
void C_MOUSE::Size() { System(32640); }
void C_MOUSE::Sizenwse() { System(32642); }
void C_MOUSE::Sizenesw() { System(32643); }
void C_MOUSE::Sizewe() { System(32644); }
void C_MOUSE::Sizens() { System(32645); }

void C_MOUSE::BackCursor() {
  if (m_prevCursor) ::SetCursor(m_prevCursor);
}

void C_MOUSE::SetCapture(C_WINDOW* window) {
  if (!window || !CLIB_Window.handle) return;
  HWND h = CLIB_Window.handle(window);
  if (!h) return;
  m_capture = h;
  ::SetCapture(h);
}

void C_MOUSE::ReleaseCapture() {
  // Releases a capture taken through this object and no other; a second call, or the destructor
  // after it, does nothing.
  if (!m_capture) return;
  ::ReleaseCapture();
  m_capture = nullptr;
}

// ---------------------------------------------------------------- C_IME

namespace {

// Runs f on the input context of the focused window, when there is one.
template <class F>
void WithContext(F f) {
  HWND focus = GetFocus();
  if (!focus) return;
  HIMC c = ImmGetContext(focus);
  if (!c) return;
  // A return inside f leaves just the lambda, so the release below is still reached.
  f(c);
  ImmReleaseContext(focus, c);
}

}  // namespace

// With roman, full shape, katakana and native on (0x1B), Hiragana keeps 0x10 and adds 0x09, giving
// 0x19: katakana goes off and roman stays.
void C_IME::Mode(DWORD keep, DWORD set) {
  WithContext([&](HIMC c) {
    DWORD conversion = 0, sentence = 0;
    if (!ImmGetConversionStatus(c, &conversion, &sentence)) return;
    ImmSetConversionStatus(c, (conversion & keep) | set, sentence);
  });
}

void C_IME::Open() {
  WithContext([](HIMC c) { ImmSetOpenStatus(c, TRUE); });
}

void C_IME::Close() {
  WithContext([](HIMC c) { ImmSetOpenStatus(c, FALSE); });
}

void C_IME::AlphaNumeric() { Mode(IME_CMODE_ROMAN, 0); }
void C_IME::Hiragana() { Mode(IME_CMODE_ROMAN, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE); }
// Unlike Hiragana, this keeps the full-shape bit as it was, so half-width katakana stays
// half-width.
void C_IME::Katakana() { Mode(IME_CMODE_ROMAN | IME_CMODE_FULLSHAPE, IME_CMODE_NATIVE | IME_CMODE_KATAKANA); }
void C_IME::SingleByteChar() { Mode(~DWORD(IME_CMODE_FULLSHAPE), 0); }
void C_IME::DoubleByteChar() { Mode(~DWORD(0), IME_CMODE_FULLSHAPE); }
void C_IME::Roman() { Mode(~DWORD(0), IME_CMODE_ROMAN); }
void C_IME::NoRoman() { Mode(~DWORD(IME_CMODE_ROMAN), 0); }
void C_IME::Code() { Mode(~DWORD(0), IME_CMODE_CHARCODE); }
void C_IME::NoCode() { Mode(~DWORD(IME_CMODE_CHARCODE), 0); }
