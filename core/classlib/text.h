// Text fields: C_TEXT, a single-line edit bound to a number or a short text
// that it shows formatted and reads back checked, and C_EDIT, the multi-line
// counterpart bound to a text buffer. Focus changes are handled after the
// fact through the private notifications 0x1401 and 0x1402, so that a field
// checks itself when the user leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/classlib/control.h"

// Types of the variable a field is bound to.
enum CLIB_VarType : uint32_t {
  CLIB_VT_INT = 1,
  CLIB_VT_LONG = 3,
  CLIB_VT_FLOAT = 5,
  CLIB_VT_DOUBLE = 6,
  CLIB_VT_TEXT = 8,
  CLIB_VT_SHORT = 9,
};

// Style bits of a text field.
enum CLIB_TextStyle : uint32_t {
  CLIB_TS_LEFT = 0x01,
  CLIB_TS_RIGHT = 0x02,    // created right-aligned, multi-line
  CLIB_TS_CENTER = 0x04,   // created centred, multi-line
  CLIB_TS_OUTLINE = 0x08,  // 0x08, 0x10, 0x20: frame styles, and a border
  CLIB_TS_SUNKEN = 0x10,
  CLIB_TS_RAISED = 0x20,
  CLIB_TS_READONLYLOOK = 0x80,  // button-face background, button-text colour
  CLIB_TS_SHORT = 0x100,        // check: a 16-bit integer
  CLIB_TS_INTEGER = 0x200,      // check: an integer
  CLIB_TS_NUMBER = 0x400,       // check: a number
  CLIB_TS_NUMBER2 = 0x800,      // check: a number
  CLIB_TS_NOLEAVECHECK = 0x1000,
  CLIB_TS_SEPARATORS = 0x2000,  // thousands separators shown, read without
  CLIB_TS_IMEOPEN = 0x4000,
  CLIB_TS_IMECLOSE = 0x8000,
  CLIB_TS_NOSELECT = 0x10000,
  CLIB_TS_SHORT2 = 0x20000,  // check: a 16-bit integer
};

// The private notifications a field posts to its owner.
#define CLIB_NOTIFY_FOCUS 0x1401
#define CLIB_NOTIFY_BLUR 0x1402

class C_TEXT : public C_CONTROL {
 public:
  typedef int (*Check)(void* variable);

  C_TEXT() = default;
  // A text buffer given as an array is never filled past its end; given as
  // a pointer it must hold the length limit and the terminating zero (with
  // no limit, the edit control's own limit).
  template <size_t N>
  C_TEXT(void* owner, int id, char (&variable)[N], int limit = 0, long style = 0, char* invalid = nullptr,
         Check check = nullptr) {
    Const(owner, id, variable, limit, style, invalid, check);
    Type(CLIB_VT_TEXT);
    m_capacity = N;
  }
  template <class P, typename std::enable_if<std::is_same<P, char*>::value, int>::type = 0>
  C_TEXT(void* owner, int id, P variable, int limit = 0, long style = 0, char* invalid = nullptr,
         Check check = nullptr) {
    Const(owner, id, variable, limit, style, invalid, check);
    Type(CLIB_VT_TEXT);
  }
  C_TEXT(void* owner, int id, int* variable, int limit = 0, long style = 0, char* invalid = nullptr,
         Check check = nullptr);
  C_TEXT(void* owner, int id, short* variable, int limit = 0, long style = 0, char* invalid = nullptr,
         Check check = nullptr);
  C_TEXT(void* owner, int id, long* variable, int limit = 0, long style = 0, char* invalid = nullptr,
         Check check = nullptr);
  C_TEXT(void* owner, int id, float* variable, int limit = 0, long style = 0, char* invalid = nullptr,
         Check check = nullptr);
  C_TEXT(void* owner, int id, double* variable, int limit = 0, long style = 0, char* invalid = nullptr,
         Check check = nullptr);

  // On page `page` of `tab`.
  template <class Tab, size_t N, CLIB_IfTab<Tab> = 0>
  C_TEXT(void* owner, Tab* tab, int page, int id, char (&variable)[N], int limit = 0, long style = 0,
         char* invalid = nullptr, Check check = nullptr)
      : C_TEXT(owner, id, variable, limit, style, invalid, check) {
    OnTabPage(tab, page);
  }
  template <class Tab, class P, CLIB_IfTab<Tab> = 0, typename std::enable_if<std::is_pointer<P>::value, int>::type = 0>
  C_TEXT(void* owner, Tab* tab, int page, int id, P variable, int limit = 0, long style = 0, char* invalid = nullptr,
         Check check = nullptr)
      : C_TEXT(owner, id, variable, limit, style, invalid, check) {
    OnTabPage(tab, page);
  }

  void Const(void* owner, int id, void* variable, int limit, long style, char* invalid, Check check);

  void Init() override;
  void Init(HWND dialog) override;
  int Input() override;
  int Error() override { return m_result; }
  void Update() override;
  void Paint() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;
  HBRUSH CntrColorProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  void SetSelect(int start, int end);
  int GetSelectStart();
  int GetSelectEnd();
  void Replace(const char* text);
  void Limit(int limit);
  void Type(int type) { m_type = uint32_t(type); }
  void Style(long style) { m_style = uint32_t(style); }
  // The bytes a bound text buffer holds, when the caller knows them better.
  void BufferSize(size_t bytes) { m_capacity = bytes; }

  void* m_variable = nullptr;
  int32_t m_limit = 0;
  uint32_t m_style = 0;
  uint32_t m_type = 0;
  char* m_invalid = nullptr;
  Check m_check = nullptr;
  int32_t m_result = 0;
  int32_t m_checkFlag = 1;
  int32_t m_emptyFlag = 0;
  size_t m_capacity = 0;  // 0: taken from the limit

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
  void ApplyLimit();
};

class C_EDIT : public C_CONTROL {
 public:
  C_EDIT() = default;
  C_EDIT(void* owner, int id, int limit = 0, long style = 0);
  template <size_t N>
  C_EDIT(void* owner, int id, char (&buffer)[N], int limit = 0, long style = 0) {
    Const(owner, id, buffer, limit, style);
    m_capacity = N;
  }
  template <class P, typename std::enable_if<std::is_same<P, char*>::value, int>::type = 0>
  C_EDIT(void* owner, int id, P buffer, int limit = 0, long style = 0) {
    Const(owner, id, buffer, limit, style);
  }

  template <class Tab, CLIB_IfTab<Tab> = 0>
  C_EDIT(void* owner, Tab* tab, int page, int id, int limit = 0, long style = 0) : C_EDIT(owner, id, limit, style) {
    OnTabPage(tab, page);
  }
  template <class Tab, size_t N, CLIB_IfTab<Tab> = 0>
  C_EDIT(void* owner, Tab* tab, int page, int id, char (&buffer)[N], int limit = 0, long style = 0)
      : C_EDIT(owner, id, buffer, limit, style) {
    OnTabPage(tab, page);
  }
  template <class Tab, class P, CLIB_IfTab<Tab> = 0,
            typename std::enable_if<std::is_same<P, char*>::value, int>::type = 0>
  C_EDIT(void* owner, Tab* tab, int page, int id, P buffer, int limit = 0, long style = 0)
      : C_EDIT(owner, id, buffer, limit, style) {
    OnTabPage(tab, page);
  }

  void Const(void* owner, int id, char* buffer, int limit, long style);

  void Init() override;
  void Init(HWND dialog) override;
  int Input() override;
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;
  HBRUSH CntrColorProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  // The whole text, within the limit (and the terminating zero) / within
  // size bytes; nothing with a null buffer.
  void GetText(char* buffer);
  void GetText(char* buffer, size_t size);
  void SetText(char* text);
  void SetText(const char* text) { SetText(const_cast<char*>(text)); }
  void Replace(const char* text);
  void Limit(int limit);
  void Style(long style) { m_style = uint32_t(style); }
  void BufferSize(size_t bytes) { m_capacity = bytes; }

  char* m_buffer = nullptr;
  int32_t m_limit = 0;
  uint32_t m_style = 0;
  size_t m_capacity = 0;

 private:
  HWND CreateIn(HWND parent, int x, int y, int w, int h);
  size_t Room();
};
