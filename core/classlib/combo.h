// Combo boxes of the class library: C_COMBO, a drop-down list bound like a
// list box (index or datum, datum, or the selected text), which can be
// owner-drawn the same way; and C_COMBOEDIT, a combo box with an edit field
// bound like a text field, whose list offers ready-made values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/classlib/listbox.h"
#include "core/classlib/text.h"

class C_COMBO : public C_CONTROL {
 public:
  C_COMBO(void* owner, int id, unsigned int flags);
  C_COMBO(void* owner, int id, int* variable, unsigned int flags);
  C_COMBO(void* owner, int id, short* variable, unsigned int flags);
  C_COMBO(void* owner, int id, long* variable, unsigned int flags);
  // The selected text, cut to length bytes with its terminating zero.
  C_COMBO(void* owner, int id, char* buffer, int length, unsigned int flags);
  // On a page of a tab.
  C_COMBO(void* owner, C_TAB* tab, int page, int id, unsigned int flags);
  C_COMBO(void* owner, C_TAB* tab, int page, int id, int* variable, unsigned int flags);
  C_COMBO(void* owner, C_TAB* tab, int page, int id, short* variable, unsigned int flags);
  C_COMBO(void* owner, C_TAB* tab, int page, int id, long* variable, unsigned int flags);
  C_COMBO(void* owner, C_TAB* tab, int page, int id, char* buffer, int length, unsigned int flags);

  void Const(void* owner, int id, unsigned int flags);

  void Init() override;
  void Init(HWND dialog) override;
  int Input() override;
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void MeasureItem(MEASUREITEMSTRUCT* record) override;
  void DrawItem(DRAWITEMSTRUCT* record) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  int Add(const char* text);
  int Add(const char* text, long datum);
  int Ins(int index, const char* text);
  int Ins(int index, const char* text, long datum);
  void Clear();
  void Redraw(int on);
  int Count();
  // The selection field's text, at most 254 characters.
  void Text(char* buffer);
  // Item index's whole text: buffer must hold TextLen (index) + 1 bytes.
  void Text(int index, char* buffer);
  void Text(int index, char* buffer, int size);
  int TextLen(int index);
  int Item(int index, long datum);
  // Reading a datum makes the int and short variables hold data from now on.
  long Item(int index);
  int Index();
  void Select(int index);
  void Select(long datum);
  void Select(const char* text);
  void Del(int index);
  void Show(int on);
  int ItemHeight();
  void ItemHeight(int height);
  void TextCallBack(CLIB_ListText callback);
  void TextCallBack(CLIB_ListLineText callback);
  void DrawCallBack(CLIB_ListDraw callback, int height);

  uint32_t Flags() const { return m_flags; }
  int ItemDataFlag() const { return m_itemData; }
  int MemoryFullFlag() const { return m_full; }

  uint32_t m_flags = 0;
  int* m_int = nullptr;
  short* m_short = nullptr;
  long* m_long = nullptr;
  char* m_text = nullptr;
  int32_t m_textLength = 0;
  int32_t m_itemData = 0;
  int32_t m_full = 0;
  int32_t m_itemHeight = 0;
  int32_t m_lines = 1;
  int32_t m_margin = 0;
  CLIB_ListText m_textCallback = nullptr;
  CLIB_ListLineText m_lineCallback = nullptr;
  CLIB_ListDraw m_drawCallback = nullptr;

 private:
  int Added(int result);
};

// A combo box with an edit field, bound like a text field to a variable of
// one of six types; choosing an entry of its list stores it unchecked.
class C_COMBOEDIT : public C_CONTROL {
 public:
  typedef int (*Check)(void* variable);

  // A text buffer given as an array is never filled past its end; given as a
  // pointer it must hold the length limit and the terminating zero.
  template <size_t N>
  C_COMBOEDIT(void* owner, int id, char (&variable)[N], int limit, unsigned long style, char* invalid, Check check) {
    Const(owner, id, variable, limit, style, invalid, check);
    m_type = CLIB_VT_TEXT;
    m_capacity = N;
  }
  template <class P, typename std::enable_if<std::is_same<P, char*>::value, int>::type = 0>
  C_COMBOEDIT(void* owner, int id, P variable, int limit, unsigned long style, char* invalid, Check check) {
    Const(owner, id, variable, limit, style, invalid, check);
    m_type = CLIB_VT_TEXT;
  }
  C_COMBOEDIT(void* owner, int id, int* variable, int limit, unsigned long style, char* invalid, Check check);
  C_COMBOEDIT(void* owner, int id, short* variable, int limit, unsigned long style, char* invalid, Check check);
  C_COMBOEDIT(void* owner, int id, long* variable, int limit, unsigned long style, char* invalid, Check check);
  C_COMBOEDIT(void* owner, int id, float* variable, int limit, unsigned long style, char* invalid, Check check);
  C_COMBOEDIT(void* owner, int id, double* variable, int limit, unsigned long style, char* invalid, Check check);
  // On a page of a tab.
  C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, char* variable, int limit, unsigned long style, char* invalid,
              Check check);
  C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, int* variable, int limit, unsigned long style, char* invalid,
              Check check);
  C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, short* variable, int limit, unsigned long style, char* invalid,
              Check check);
  C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, long* variable, int limit, unsigned long style, char* invalid,
              Check check);
  C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, float* variable, int limit, unsigned long style, char* invalid,
              Check check);
  C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, double* variable, int limit, unsigned long style,
              char* invalid, Check check);

  void Const(void* owner, int id, void* variable, int limit, unsigned long style, char* invalid, Check check);

  void Init() override;
  void Init(HWND dialog) override;
  int Input() override;
  int Error() override { return m_result; }
  void Update() override;
  HWND CreateMCI(HWND child) override;
  void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) override;

  HWND Create(int x, int y, int w, int h);
  int Add(const char* text);
  int Ins(int index, const char* text);
  void Clear();
  void Redraw(int on);
  void Del(int index);
  void Show(int on);
  int Count();
  // The whole text of the edit field: buffer must hold it and its zero.
  void Text(char* buffer);
  void Text(unsigned short index, char* buffer);
  int TextLen(int index);
  void Limit(int limit);
  // An entry of the list, stored without the checks.
  void Select(int index);
  void Select(const char* text);

  uint32_t m_style = 0;
  void* m_variable = nullptr;
  int32_t m_limit = 0;
  uint32_t m_type = 0;
  char* m_invalid = nullptr;
  Check m_check = nullptr;
  int32_t m_checkFlag = 1;
  int32_t m_result = 1;
  int32_t m_full = 0;
  size_t m_capacity = 0;  // bytes of a bound text buffer; 0: taken from the limit

 private:
  int Added(int result);
};
