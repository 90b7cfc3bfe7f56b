/*
 * Shows the out-of-memory box once, then closes the main window through the installed hook, and
 * gives the message texts their first values.
 */
#include "core/classlib/error.h"

#include "core/classlib/app.h"
#include "platform/user/msgbox.h"

// Both entries are null until installed, so MemoryFull tests close first; before that it only
// shows the box.
CLIB_WindowHooks CLIB_Window = {nullptr, nullptr};

char C_ERROR::kDefaultText[] =
    "メモリーが不足しています。\r\n"
    "不要なアプリケーションを終了し、\r\n"
    "十分なメモリーを確保してから再\r\n"
    "起動してください。";

void C_ERROR::MemoryFull() {
  if (m_reported) return;
  // Marked first: the box and the closing may run out of memory themselves.
  m_reported = 1;
  const char* caption = Message.Title() ? Message.Title() : "";
  MessageBoxA(App.Hwnd(), m_text ? m_text : kDefaultText, caption, MB_ICONSTOP | MB_OK);
  if (C_WINDOW* w = App.Window())
    if (CLIB_Window.close) CLIB_Window.close(w);
}

namespace {
char EmptyTitle[1] = "";
}

C_MESSAGE::C_MESSAGE()
    : m_title(EmptyTitle),
      m_status(0),
      m_notInteger(nullptr),
      m_notLong(nullptr),
      m_notFloat(nullptr),
      m_notDouble(nullptr),
      m_invalidText(nullptr),
      m_memoryFull(nullptr) {}
