/*
 * Shows a picture in a topmost dialog at the centre of the desktop for about three seconds.
 * CSplashApp::InitInstance runs the dialog modally; Proc stores the object's pointer in the window
 * at WM_INITDIALOG and from then on hands it the paint and timer messages. OnInitDialog sizes the
 * window and starts the timer, OnPaint draws one of four pictures, and OnTimer counts down and
 * ends the dialog, which lets InitInstance return.
 */
#include "splash/splash.h"

#include <cstdlib>
#include <ctime>

namespace {

const int kTemplate = 102;
const int kFirstPicture = 130;
const UINT_PTR kTimer = 0;
const UINT kPeriodMs = 1000;

}  // namespace

// The module is found by this function's own address, so the resources come from whichever module
// holds this code.
HINSTANCE SplashInstance() { return kernel::ModuleOfAddress(reinterpret_cast<const void*>(&SplashInstance)); }

CSplashDlg::CSplashDlg(HWND parent) : m_countdown(3), m_parent(parent) {}

INT_PTR CSplashDlg::DoModal() {
  return DialogBoxParamA(SplashInstance(), MAKEINTRESOURCEA(kTemplate), m_parent, Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CSplashDlg::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer; messages can arrive before that.
  auto* self = reinterpret_cast<CSplashDlg*>(GetWindowLongA(hwnd, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG:
      self = reinterpret_cast<CSplashDlg*>(lParam);
      SetWindowLongA(hwnd, DWL_USER, lParam);
      self->m_hWnd = hwnd;
      return self->OnInitDialog();
    case WM_PAINT:
      if (!self) return FALSE;
      self->OnPaint();
      return TRUE;
    case WM_TIMER:
      if (self) self->OnTimer(wParam);
      return FALSE;  // the default handling follows
  }
  return FALSE;
}

BOOL CSplashDlg::OnInitDialog() {
  HBITMAP picture = LoadBitmapA(SplashInstance(), MAKEINTRESOURCEA(kFirstPicture));
  BITMAP info{};
  if (picture) GetObjectA(picture, sizeof info, &info);
  // Without a picture info stays zero and the window is given no size.
  MoveWindow(m_hWnd, 0, 0, info.bmWidth, info.bmHeight, TRUE);
  // Centred on the desktop.
  RECT desk, self;
  GetWindowRect(GetDesktopWindow(), &desk);
  GetWindowRect(m_hWnd, &self);
  int w = self.right - self.left, h = self.bottom - self.top;
  SetWindowPos(m_hWnd, nullptr, desk.left + (desk.right - desk.left - w) / 2,
               desk.top + (desk.bottom - desk.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetTimer(m_hWnd, kTimer, kPeriodMs, nullptr);
  if (picture) DeleteObject(picture);
  return TRUE;
}

void CSplashDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  // Seeded by the time in seconds: repaints within a second show the same picture.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // Gives 0 to 3: a rand() of 13 shifts to 6, and 6 & 3 is 2, so picture 132.
  int index = (std::rand() >> 1) & 3;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP picture = LoadBitmapA(SplashInstance(), MAKEINTRESOURCEA(kFirstPicture + index));
  if (mem && picture) {
    BITMAP info{};
    GetObjectA(picture, sizeof info, &info);
    HGDIOBJ old = SelectObject(mem, picture);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
  }
  if (picture) DeleteObject(picture);
  if (mem) DeleteDC(mem);
  EndPaint(m_hWnd, &ps);
}

void CSplashDlg::OnTimer(UINT_PTR) {
  // The ticks take the count from 3 through 2 and 1 to 0, one a second.
  if (--m_countdown == 0) {
    KillTimer(m_hWnd, kTimer);
    EndDialog(m_hWnd, IDCANCEL);
  }
}

BOOL CSplashApp::InitInstance() {
  CSplashDlg dlg;
  m_pMainWnd = nullptr;
  dlg.DoModal();
  m_pMainWnd = dlg.m_hWnd;
  return FALSE;
}
