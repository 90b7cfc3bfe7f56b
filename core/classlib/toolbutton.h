// Tool buttons: buttons without a window of their own, drawn by the library
// on their parent window and driven by the parent's mouse messages (which
// the parent's message routine passes on to its tool list).
#pragma once

#include <cstdint>

#include "core/classlib/control.h"

// State bits of a tool button.
enum CLIB_ToolState : uint8_t {
  CLIB_TB_OVER = 0x01,     // the mouse is over the button
  CLIB_TB_PRESSED = 0x02,  // drawn pressed
  CLIB_TB_ARMED = 0x04,    // the left button went down on it
  CLIB_TB_DISABLED = 0x08,
  CLIB_TB_HIDDEN = 0x10,
  CLIB_TB_NOPUSH = 0x20,  // not pushable
  CLIB_TB_CHECKED = 0x40,
};

// Style bit: white background (else light grey) and a shadowed outer edge
// when pressed.
#define CLIB_TBS_WHITE 0x01u

class C_TOOLBUTTON : public C_CONTROL {
 public:
  C_TOOLBUTTON(void* owner, int id, char* imageName, unsigned int style);
  C_TOOLBUTTON(void* owner, int id, unsigned int style);
  C_TOOLBUTTON(void* owner, int id, const char* imageName, unsigned int style)
      : C_TOOLBUTTON(owner, id, const_cast<char*>(imageName), style) {}

  void Const(void* owner, int id, char* imageName, unsigned int style);

  void Init() override;
  void Init(HWND parent) override;
  void Term() override;
  // Called by the parent's paint: draws only where the parent is updated.
  void Paint() override { Paint(0); }
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;
  void Move(int x, int y, int w, int h) override;
  void Move(int x, int y) override;
  int Enabled() override { return (m_state & CLIB_TB_DISABLED) ? 0 : 1; }
  void Enabled(int on) override;
  int Visible() override { return (m_state & CLIB_TB_HIDDEN) ? 0 : 1; }
  void Visible(int on) override;

  HWND Create();
  HWND Create(int x, int y, int w, int h);
  void Bitmap(HBITMAP image);
  void Bitmap(char* name);
  void Bitmap(const char* name) { Bitmap(const_cast<char*>(name)); }
  void Pushed(int on);
  int Pushed() const { return (m_state & CLIB_TB_NOPUSH) ? 0 : 1; }
  void Checked(int on);
  int Checked() const { return (m_state & CLIB_TB_CHECKED) ? 1 : 0; }
  void Paint(int always);

  int Left() const { return m_left; }
  int Top() const { return m_top; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  HWND Parent() const { return m_parent; }
  uint8_t State() const { return m_state; }

  uint8_t m_state = 0;
  int32_t m_left = 0;
  int32_t m_top = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  uint32_t m_style = 0;
  char* m_imageName = nullptr;
  HANDLE m_image = nullptr;
  HWND m_parent = nullptr;
  bool m_ownsImage = false;  // loaded from the name, so released here

 private:
  void Raise(unsigned int code);
  void ReleaseImage();
  void LoadNamed();
};
