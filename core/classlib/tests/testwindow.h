// A plain top-level window for the window tests: the message routine of a
// main window in small (creation, close with veto, menu commands through
// the library's command message, mail), enough to drive C_WINDOW.
#pragma once

#include <string>

#include "core/classlib/app.h"
#include "core/classlib/event.h"
#include "core/classlib/tests/testmodule.h"
#include "core/classlib/window.h"
#include "platform/user/user.h"

// Links a window handle to its object in two stages: through the static creating pointer while
// CreateWindowExA runs, then through a window property set at WM_NCCREATE.
class TestWindow : public C_WINDOW {
 public:
  explicit TestWindow(unsigned int number) { Init(CLIB_MAINWINDOW, number); }

  int Create() override {
    // The class is registered once per process and shared by later objects, since a second
    // registration under the same name would fail.
    static bool registered = false;
    if (!registered) {
      m_class.WndProc(&TestWindow::Proc);
      m_class.ClassName("TEST_WINDOW");
      m_class.Regist();
      registered = true;
    }
    // Messages arrive before CreateWindowExA returns. Without this pointer Proc could not find the
    // object for them.
    creating = this;
    HWND h = CreateWindowExA(0, "TEST_WINDOW", "main", m_style, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    creating = nullptr;
    return h ? 1 : 0;
  }
  void Close() override {
    if (m_hwnd) SendMessageA(m_hwnd, WM_CLOSE, 0, 0);
  }

  LRESULT DefWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    Mail(w, l);
    switch (msg) {
      case WM_CREATE:
        m_hwnd = h;
        // The flag is 0 while the creation event runs and 1 once it is done.
        m_crtFlag = 0;
        EventProc(m_winNo, 1, 0);
        m_crtFlag = 1;
        return 0;
      case WM_CLOSE:
        // A handler that returns 0 vetoes the close, and the window stays.
        if (EventProc(m_winNo, 2, 0) == 0) return 0;
        DestroyWindow(h);
        return 0;
      case WM_DESTROY: m_hwnd = nullptr; return 0;
      // Posted, so the command runs from the message loop after this message has returned.
      case WM_COMMAND: PostMessageA(h, CLIB_WM_MENUCOMMAND, LOWORD(w), 0); return 0;
      case CLIB_WM_MENUCOMMAND: return CLIB_MenuCommand(unsigned(w));
      default: {
        uint32_t code = CLIB_EventOf(msg);
        if (code) EventProc(m_winNo, code, 0);
        return DefWindowProcA(h, msg, w, l);
      }
    }
  }

  static LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    TestWindow* self = creating;
    if (!self) self = reinterpret_cast<TestWindow*>(GetPropA(h, "TestWindow"));
    if (creating && msg == WM_NCCREATE) SetPropA(h, "TestWindow", reinterpret_cast<HANDLE>(creating));
    if (!self) return DefWindowProcA(h, msg, w, l);
    return self->DefWndProc(h, msg, w, l);
  }

  static inline TestWindow* creating = nullptr;
};
