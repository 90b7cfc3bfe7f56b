// Mouse and input-method services of the class library.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

class C_WINDOW;

// The last mouse input any library window routine saw, the mouse capture
// and the cursor.
class C_MOUSE {
 public:
  C_MOUSE() {}
  ~C_MOUSE();
  C_MOUSE(const C_MOUSE&) = delete;
  C_MOUSE& operator=(const C_MOUSE&) = delete;

  // Records mouse messages (WM_MOUSEMOVE to WM_MBUTTONDBLCLK); the others
  // change nothing.
  void DefSystemProc(HWND window, unsigned short msg, unsigned short wParam, LONG lParam);
  void Get() {}
  int X() const { return m_x; }
  int Y() const { return m_y; }
  int ScreenX() const { return m_screenX; }
  int ScreenY() const { return m_screenY; }
  int Left() const { return (m_state & 0x01) ? 1 : 0; }
  int Right() const { return (m_state & 0x02) ? 1 : 0; }
  int Shift() const { return (m_state & 0x04) ? 1 : 0; }
  int Control() const { return (m_state & 0x08) ? 1 : 0; }
  int Middle() const { return (m_state & 0x10) ? 1 : 0; }
  void SetStatus(unsigned short state, int, int) { m_state = state; }
  // Keeps the recorded screen position / moves the cursor back there.
  void Push();
  void Pop();
  void Delta(short d) { m_delta = d; }
  short Delta() const { return m_delta; }
  // A non-null cursor becomes current; the one it replaced, previous.
  void Cursor(HICON c);
  HICON Cursor() const { return m_cursor; }
  void Arrow();
  void Ibeam();
  void Wait();
  void Cross();
  void Uparrow();
  void Size();
  void Sizenwse();
  void Sizenesw();
  void Sizewe();
  void Sizens();
  // Sets the previous cursor again (which stays the previous one).
  void BackCursor();
  void SetCapture(C_WINDOW* window);
  void ReleaseCapture();

  HWND m_hwnd = nullptr;
  int32_t m_valid = 0;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_screenX = 0;
  int32_t m_screenY = 0;
  int32_t m_pushX = 0;
  int32_t m_pushY = 0;
  uint16_t m_state = 0;
  HWND m_capture = nullptr;
  HICON m_cursor = nullptr;
  HICON m_prevCursor = nullptr;
  int16_t m_delta = 0;

 private:
  void System(int id);
};

// The input method of the window that has the keyboard focus. Every
// operation keeps the sentence mode and does nothing without a focus.
class C_IME {
 public:
  C_IME() {}
  ~C_IME() {}
  void Open();
  void Close();
  void AlphaNumeric();
  void Hiragana();
  void Katakana();
  void SingleByteChar();
  void DoubleByteChar();
  void Roman();
  void NoRoman();
  void Code();
  void NoCode();
  void Effective(int) {}
  unsigned short SendIMEMessage() { return 0; }

 private:
  // Conversion mode = (mode & keep) | set.
  void Mode(DWORD keep, DWORD set);
};

extern C_MOUSE Mouse;
extern C_IME Ime;
