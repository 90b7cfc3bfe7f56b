// QzStart, the splash program: one picture in a borderless window in the
// middle of the screen, above every other window, for three timer ticks a
// second apart; then the program ends. It reads and writes nothing.
#pragma once

#include <cstdint>

#include "platform/windows.h"

// The dialog of the picture (template 102): sized to the first picture,
// centred, top-most; each paint shows one of the four pictures (130 to 133).
class CSplashDlg {
 public:
  explicit CSplashDlg(HWND parent = nullptr);
  // Runs the dialog modally; its result is not used.
  INT_PTR DoModal();
  BOOL OnInitDialog();
  void OnPaint();
  void OnTimer(UINT_PTR id);

  HWND m_hWnd = nullptr;
  int32_t m_countdown;  // timer ticks left

 private:
  static INT_PTR Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND m_parent;
};

// The application object: runs the dialog and returns FALSE, so that the
// program ends.
class CSplashApp {
 public:
  BOOL InitInstance();
  HWND m_pMainWnd = nullptr;
};

// The program's own module (where its resources are).
HINSTANCE SplashInstance();
