#include "core/classlib/progbar.h"

#include <climits>
#include <cmath>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/numtext.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/resource.h"
#include "platform/user/dialog.h"
#include "platform/user/progress.h"

namespace {

INT_PTR ProgbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Progbar.DefWndProc(hwnd, msg, unsigned(wParam), long(lParam));
}

int Always(unsigned int, unsigned int, long) { return 1; }

}  // namespace

C_PROGBAR Progbar(CLIB_PROGBAR_NUMBER, ProgbarProc, "PROGBAR_DLG");
// The dialog always opens and always closes.
static C_EVENT progbarOpen(&Progbar, Always, CLIB_EV_CREATE);
static C_EVENT progbarClose(&Progbar, Always, CLIB_EV_CLOSE);

C_PROGBAR::C_PROGBAR(unsigned int number, DLGPROC proc, const char* templateName)
    : C_DIALOG(number, proc, templateName) {}

int C_PROGBAR::Create(C_WINDOW* parent, const char* title) {
  m_lastCommand = 0;
  bool open = false;
  if (m_hwnd && IsWindow(m_hwnd)) {
    Activate();
    open = true;
  } else {
    m_parent = parent;
    HINSTANCE module = App.Instance(RT_DIALOG, TemplateName());
    if (!m_proc) m_proc = reinterpret_cast<DLGPROC>(m_class.WndProc());
    HWND h = module && m_proc ? CreateDialogParamA(module, TemplateName(), App.Hwnd(), m_proc, 0) : nullptr;
    if (h) {
      ::ShowWindow(h, SW_SHOW);
      Title(const_cast<char*>(title));
      open = true;
    }
  }
  if (!open) return 0;
  m_total = m_position = 0;
  m_scale = 1.0;
  m_unit[0] = '\0';
  SetDlgItemTextA(m_hwnd, CLIB_PROGBAR_TEXT, "");
  return 1;
}

void C_PROGBAR::SetUnit(const char* text) {
  sjis::CopyBounded(m_unit, sizeof m_unit, text ? text : "");
  if (m_hwnd) SetDlgItemTextA(m_hwnd, CLIB_PROGBAR_TEXT, m_unit);
}

void C_PROGBAR::SetRange(unsigned long total) {
  m_total = uint32_t(total);
  // A total of 0 has no scale: the bar stays at its start.
  m_scale = m_total ? 10000.0 / double(m_total) : 0.0;
  sjis::CopyBounded(m_totalText, sizeof m_totalText, scnvcf(crt_format("%lu", (unsigned long)m_total).c_str()));
  if (m_hwnd) SendDlgItemMessageA(m_hwnd, CLIB_PROGBAR_BAR, PBM_SETRANGE, 0, MAKELONG(0, 10000));
  Update();
}

void C_PROGBAR::SetPos(unsigned long position) {
  m_position = uint32_t(position);
  double bar = std::trunc(double(m_position) * m_scale);
  // Far past the total the bar value is held within an int; the control
  // clamps it to its range.
  if (bar > double(INT_MAX)) bar = double(INT_MAX);
  if (m_hwnd) SendDlgItemMessageA(m_hwnd, CLIB_PROGBAR_BAR, PBM_SETPOS, WPARAM(int(bar)), 0);
  Update();
}

void C_PROGBAR::Update() {
  sjis::CopyBounded(m_positionText, sizeof m_positionText,
                    scnvcf(crt_format("%lu", (unsigned long)m_position).c_str()));
  std::string line = std::string(m_positionText) + "/" + m_totalText + " " + m_unit;
  if (m_hwnd) SetDlgItemTextA(m_hwnd, CLIB_PROGBAR_TEXT, line.c_str());
}

int C_PROGBAR::DefWndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
  switch (msg) {
    // The progress window takes keys and tool-button input without raising
    // events; everything else it answers as any modeless dialog.
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SYSCOMMAND:
      Mouse.DefSystemProc(hwnd, static_cast<unsigned short>(msg), static_cast<unsigned short>(wParam), LONG(lParam));
      Mail(wParam, lParam);
      if (hwnd != m_hwnd) return 0;
      if (msg == WM_KEYDOWN)
        Key.Down(int(wParam));
      else if (msg == WM_KEYUP)
        Key.Up(int(wParam));
      else if (msg == WM_CHAR)
        Key.Char(int(wParam));
      else
        ToolProc(hwnd, msg, wParam, lParam);
      return 0;
    default: return C_DIALOG::DefWndProc(hwnd, msg, wParam, lParam);
  }
}

int CLI_ProgbarCreate(char* title) { return Progbar.Create(title); }
int CLI_ProgbarCreate(C_WINDOW* parent, char* title) { return Progbar.Create(parent, title); }
void CLI_ProgbarClose() { Progbar.Close(); }
void CLI_ProgbarSetUnit(char* text) { Progbar.SetUnit(text); }
void CLI_ProgbarSetRange(unsigned long total) { Progbar.SetRange(total); }
void CLI_ProgbarSetPos(unsigned long position) { Progbar.SetPos(position); }
void CLI_ProgbarUpdate() { Progbar.Update(); }
