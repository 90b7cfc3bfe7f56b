// Buttons: C_PUSHBUTTON (a command button, optionally with a bitmap or an
// icon), C_CHECKBOX bound to an int or a short, C_RADIOBUTTON and
// C_ICONBUTTON (an owner-drawn bitmap button, plain, on/off or a choice) as
// the choices of a C_GROUP, which holds the chosen value and switches its
// buttons whenever the value is set.
#pragma once

#include <cstdint>

#include "core/classlib/control.h"

class C_GROUP;

// Style bits of a push button that the class creates.
enum CLIB_PushStyle : uint32_t {
  CLIB_PS_DEFAULT = 0x01,
  CLIB_PS_ICON = 0x40,
  CLIB_PS_BITMAP = 0x80,
  CLIB_PS_MULTILINE = 0x2000,
};

// Drawing states of an icon button (also frame styles of C_CONTROL::Frame).
enum CLIB_IconState : uint32_t {
  CLIB_IS_UP = 0x100,
  CLIB_IS_DOWN = 0x200,
  CLIB_IS_DISABLED = 0x400,
};

class C_PUSHBUTTON : public C_CONTROL {
 public:
  C_PUSHBUTTON() = default;
  C_PUSHBUTTON(void* owner, int id) { Const(owner, id, nullptr, 0); }
  C_PUSHBUTTON(void* owner, int id, char* caption, unsigned long style) { Const(owner, id, caption, style); }
  C_PUSHBUTTON(void* owner, int id, const char* caption, unsigned long style) {
    Const(owner, id, const_cast<char*>(caption), style);
  }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_PUSHBUTTON(void* owner, Tab* tab, int page, int id) : C_PUSHBUTTON(owner, id) {
    OnTabPage(tab, page);
  }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_PUSHBUTTON(void* owner, Tab* tab, int page, int id, char* caption, unsigned long style)
      : C_PUSHBUTTON(owner, id, caption, style) {
    OnTabPage(tab, page);
  }
  void Const(void* owner, int id, char* caption, unsigned long style);

  void Init() override {}
  void Init(HWND dialog) override;
  void Term() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  // A bitmap (style 0x80) or an icon (style 0x40); 0 otherwise.
  int SetImage(char* name);
  // 1 when the image was found and given to the button; a name that is not
  // found keeps the button's image (and the bitmap it shows) as it was.
  int SetBitmap(char* name);
  int SetIcon(char* name);

  char* m_caption = nullptr;
  uint32_t m_style = 0;
  char* m_bitmapName = nullptr;
  HBITMAP m_bitmap = nullptr;

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
};

class C_ICONBUTTON : public C_CONTROL {
 public:
  C_ICONBUTTON() = default;
  C_ICONBUTTON(void* owner, int id, char* bitmap);
  C_ICONBUTTON(void* owner, int id, int* variable, char* bitmap);
  C_ICONBUTTON(void* owner, C_GROUP* group, int id, int value, char* bitmap);
  C_ICONBUTTON(const C_ICONBUTTON& other);
  C_ICONBUTTON& operator=(const C_ICONBUTTON& other);
  ~C_ICONBUTTON() override;
  // A bitmap given here without a name is the caller's; one loaded from the
  // name belongs to the button.
  void Const(void* owner, C_GROUP* group, int id, char* bitmap, HBITMAP handle);

  void Init() override;
  void Init(HWND dialog) override;
  void Term() override {}
  int Input() override;
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void CloseMCI(HWND child) override;
  void LoadMCI(HWND child) override;
  void SaveMCI(HWND child) override;
  void MeasureItem(MEASUREITEMSTRUCT*) override {}
  void DrawItem(DRAWITEMSTRUCT* record) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  void On(int on);
  void Draw(unsigned int state);
  int GId() const { return m_value; }
  C_GROUP* Group() const { return m_group; }
  int State() const { return m_state; }

  int32_t m_mode = 1;   // 1 plain, 2 on/off bound to an int, 3 a group's choice
  int32_t m_value = 0;  // in the group
  int32_t m_state = 0;
  int* m_variable = nullptr;
  char* m_bitmapName = nullptr;
  HBITMAP m_bitmap = nullptr;
  C_GROUP* m_group = nullptr;
  bool m_ownsBitmap = false;

 private:
  void LoadBitmapOnce();
};

class C_RADIOBUTTON : public C_CONTROL {
 public:
  C_RADIOBUTTON() = default;
  C_RADIOBUTTON(void* owner, C_GROUP* group, int id, int value, char* caption = nullptr) {
    Const(owner, group, id, value, caption);
  }
  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_RADIOBUTTON(void* owner, Tab* tab, int page, C_GROUP* group, int id, int value, char* caption = nullptr)
      : C_RADIOBUTTON(owner, group, id, value, caption) {
    OnTabPage(tab, page);
  }
  void Const(void* owner, C_GROUP* group, int id, int value, char* caption);

  void Init() override { On(0); }
  void Init(HWND dialog) override;
  void Term() override {}
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  void On(int on);
  int Checked();
  // Checking selects the button's value in the group; unchecking selects 0.
  void Checked(int on);
  void Modify(char* text);
  int GId() const { return m_value; }
  C_GROUP* Group() const { return m_group; }

  int32_t m_value = 0;
  char* m_caption = nullptr;
  C_GROUP* m_group = nullptr;

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
};

class C_CHECKBOX : public C_CONTROL {
 public:
  C_CHECKBOX() = default;
  C_CHECKBOX(void* owner, int id, int* variable, char* caption = nullptr) { Const(owner, id, variable, caption); }
  C_CHECKBOX(void* owner, int id, short* variable, char* caption = nullptr) {
    Const(owner, id, reinterpret_cast<int*>(variable), caption);
    m_short = 1;
  }
  template <class Tab, class V, CLIB_IfTab<Tab> = 0,
            typename std::enable_if<std::is_same<V, int>::value || std::is_same<V, short>::value, int>::type = 0>
  C_CHECKBOX(void* owner, Tab* tab, int page, int id, V* variable, char* caption = nullptr)
      : C_CHECKBOX(owner, id, variable, caption) {
    OnTabPage(tab, page);
  }
  void Const(void* owner, int id, int* variable, char* caption);

  void Init() override { On(0); }
  void Init(HWND dialog) override;
  void Term() override {}
  int Input() override;
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  // Checked only for exactly 1.
  void On(int on);
  void Invert() { On(Checked() ? 0 : 1); }
  int Checked();
  void Checked(int on) {
    if (on != Checked()) On(on);
  }
  void Modify(char* text);

  int* m_variable = nullptr;  // a short* when m_short is 1
  char* m_caption = nullptr;
  int16_t m_short = 0;

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
};

class C_GROUP : public C_CONTROL {
 public:
  C_GROUP() = default;
  C_GROUP(void* owner, int* variable) : m_variable(variable) { Const(owner, 0, nullptr); }
  C_GROUP(void* owner, short* variable) : m_shortVariable(variable) { Const(owner, 0, nullptr); }
  C_GROUP(void* owner, int id, int* variable, char* caption) : m_variable(variable) { Const(owner, id, caption); }
  C_GROUP(void* owner, int id, short* variable, char* caption) : m_shortVariable(variable) {
    Const(owner, id, caption);
  }
  template <class Tab, class V, CLIB_IfTab<Tab> = 0,
            typename std::enable_if<std::is_same<V, int>::value || std::is_same<V, short>::value, int>::type = 0>
  C_GROUP(void* owner, Tab* tab, int page, V* variable) : C_GROUP(owner, variable) {
    OnTabPage(tab, page);
  }
  template <class Tab, class V, CLIB_IfTab<Tab> = 0,
            typename std::enable_if<std::is_same<V, int>::value || std::is_same<V, short>::value, int>::type = 0>
  C_GROUP(void* owner, Tab* tab, int page, int id, V* variable, char* caption) : C_GROUP(owner, id, variable, caption) {
    OnTabPage(tab, page);
  }
  void Const(void* owner, int id, char* caption);

  void Init() override;
  void Init(HWND dialog) override;
  int Input() override;
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void CloseMCI(HWND child) override;
  void LoadMCI(HWND child) override;
  void SaveMCI(HWND child) override;

  HWND Create(int x, int y, int w, int h);
  // Stores the value, switches every radio and icon button of this group
  // in the owner (on for the one of that value), then raises event 18.
  void Select(int value);
  int Select() const { return m_value; }

  int32_t m_value = 0;
  int* m_variable = nullptr;
  short* m_shortVariable = nullptr;
  char* m_caption = nullptr;

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
};
