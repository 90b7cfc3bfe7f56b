// The display-only controls: C_STATIC (a fixed text), C_LABEL (a text that,
// with a style, the library paints itself on a frame-class window), C_FRAME
// (the library's frame styles, on an item of its own or on a rectangle of
// its owner) and C_PICTURE (a frame-class window the application paints).
#pragma once

#include <cstdint>

#include "core/classlib/control.h"

// Label style bits (0: a plain static control).
enum CLIB_LabelStyle : uint32_t {
  CLIB_LS_LEFT = 0x01,
  CLIB_LS_RIGHT = 0x02,
  CLIB_LS_CENTER = 0x04,
  CLIB_LS_MULTILINE = 0x40,
  CLIB_LS_BUTTONFACE = 0x80,
};

// Frame style bits of C_FRAME.
enum CLIB_FrameBoxStyle : uint32_t {
  CLIB_FB_OUTLINE = 0x08,
  CLIB_FB_SUNKEN = 0x10,
  CLIB_FB_RAISED = 0x20,
  CLIB_FB_BUTTONFACE = 0x80,
  CLIB_FB_ETCHED = 0x100,
  CLIB_FB_GROOVE = 0x200,
  CLIB_FB_BAR = 0x400,
  CLIB_FB_BAR2 = 0x800,
  CLIB_FB_NOBARS = 0x1000,
};

class C_LABEL : public C_CONTROL {
 public:
  C_LABEL() = default;
  C_LABEL(void* owner, int id, char* text, unsigned int style) { Const(owner, id, text, style); }
  C_LABEL(void* owner, int id, unsigned int style) { Const(owner, id, nullptr, style); }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_LABEL(void* owner, Tab* tab, int page, int id, char* text, unsigned int style) : C_LABEL(owner, id, text, style) {
    OnTabPage(tab, page);
  }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_LABEL(void* owner, Tab* tab, int page, int id, unsigned int style) : C_LABEL(owner, id, style) {
    OnTabPage(tab, page);
  }
  void Const(void* owner, int id, char* text, unsigned int style);

  void Init() override {}
  void Init(HWND dialog) override;
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;
  // Kept for painting; the window is not told.
  void SetFont(HFONT font) override { m_font = font; }

  HWND Create() { return Create(0, 0, 0, 0); }
  HWND Create(int x, int y, int w, int h);
  void Text(char* text);
  void Text(const char* text) { Text(const_cast<char*>(text)); }
  void Color(unsigned long colour) { m_color = uint32_t(colour); }
  unsigned long Color() const { return m_color; }

  uint16_t m_style = 0;
  char* m_text = nullptr;
  uint32_t m_color = 0;  // 0: the system's window-text colour
  HFONT m_font = nullptr;

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
};

class C_FRAME : public C_CONTROL {
 public:
  C_FRAME() = default;
  C_FRAME(void* owner, unsigned int style) { Const(owner, 0, style); }
  C_FRAME(void* owner, unsigned int id, unsigned int style) { Const(owner, id, style); }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_FRAME(void* owner, Tab* tab, int page, unsigned int style) : C_FRAME(owner, style) {
    OnTabPage(tab, page);
  }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_FRAME(void* owner, Tab* tab, int page, unsigned int id, unsigned int style) : C_FRAME(owner, id, style) {
    OnTabPage(tab, page);
  }
  void Const(void* owner, unsigned int id, unsigned int style);

  void Init() override {}
  void Init(HWND dialog) override;
  void Paint() override;
  HWND CreateMCI(HWND child) override;
  void CloseMCI(HWND child) override;
  void LoadMCI(HWND child) override;
  void SaveMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;
  void Move(int x, int y, int w, int h) override;
  void Move(int x, int y) override;

  // A frame never makes a window: the rectangle is stored and painted.
  HWND Create() { return Create(0, 0, 0, 0); }
  HWND Create(int x, int y, int w, int h);
  void Style(int style) { m_style = uint32_t(style); }
  int Style() const { return int(m_style); }
  int Left() const { return m_left; }
  int Top() const { return m_top; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  HWND m_paintWindow = nullptr;
  int32_t m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  uint32_t m_style = 0;
};

class C_STATIC : public C_CONTROL {
 public:
  C_STATIC() = default;
  C_STATIC(void* owner, int id, char* text) { Const(owner, id, text); }
  C_STATIC(void* owner, int id, const char* text) { Const(owner, id, const_cast<char*>(text)); }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_STATIC(void* owner, Tab* tab, int page, int id, char* text) : C_STATIC(owner, id, text) {
    OnTabPage(tab, page);
  }
  void Const(void* owner, int id, char* text);

  void Init() override {}
  void Init(HWND dialog) override;
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  void Modify(char* text);
  void Modify(const char* text) { Modify(const_cast<char*>(text)); }

  char* m_text = nullptr;

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
};

class C_PICTURE : public C_CONTROL {
 public:
  C_PICTURE() = default;
  C_PICTURE(void* owner, int id) { Const(owner, id); }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_PICTURE(void* owner, Tab* tab, int page, int id) : C_PICTURE(owner, id) {
    OnTabPage(tab, page);
  }
  void Const(void* owner, int id);

  void Init() override {}
  void Init(HWND dialog) override;
  // Asks the window to report a paint.
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create() { return Create(0, 0, 0, 0); }
  HWND Create(int x, int y, int w, int h);
  // The library's shared paint context, on the picture's window (null
  // without one); only one paint context is open at a time.
  HDC BeginPaint();
  void EndPaint();

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
};
