// List boxes of the class library: filled by the dialog with texts and, if
// wished, a datum per item; the selection is bound to a variable (its index
// or datum, its datum, or its text). Owner-drawn lists draw one or more text
// lines per item from a callback, in tabbed columns, with a dotted separator
// under each item, or hand each item to a drawing callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/classlib/control.h"
#include "platform/kernel/memory.h"

class C_TAB;

// List and combo flags.
enum CLIB_ListFlag : uint32_t {
  CLIB_LF_OWNERFIXED = 0x01,     // owner-drawn, fixed item height
  CLIB_LF_OWNERVARIABLE = 0x02,  // owner-drawn, variable item height
  CLIB_LF_NOSEPARATOR = 0x04,    // no dotted line under owner-drawn items
};

typedef char* (*CLIB_ListText)(int index);
typedef char* (*CLIB_ListLineText)(int index, int line);
typedef void (*CLIB_ListDraw)(HDC dc, int index, int left, int top, int right, int bottom, int selected);

// What an owner-drawn item is drawn with; shared by the list and combo boxes.
struct CLIB_ListLook {
  uint32_t flags;
  int lines;
  int margin;
  const int* tabs;  // pixels; null for none
  int tabCount;
  CLIB_ListText text;
  CLIB_ListLineText lineText;
  CLIB_ListDraw draw;
  int separatorFrom;  // the separator is drawn when the item's bottom is at least this
};
// Draws one item of an owner-drawn list; the record's rectangle is left as
// the focus rectangle should be drawn (all zeros when the item has no focus).
void CLIB_DrawListItem(DRAWITEMSTRUCT* record, const CLIB_ListLook& look);
// The bytes of item index's text into buffer (size bytes with its
// terminating zero, cut on a character boundary; size 0: the caller's
// buffer holds the whole text). The buffer is emptied first.
void CLIB_ItemText(HWND list, unsigned int lenMsg, unsigned int textMsg, int index, char* buffer, size_t size);

class C_LISTBOX : public C_CONTROL {
 public:
  C_LISTBOX(void* owner, int id, unsigned int flags);
  C_LISTBOX(void* owner, int id, int* variable, unsigned int flags);
  C_LISTBOX(void* owner, int id, short* variable, unsigned int flags);
  C_LISTBOX(void* owner, int id, long* variable, unsigned int flags);
  // A buffer given as an array is never filled past its end; given as a
  // pointer it must hold the longest item text and its terminating zero.
  template <size_t N>
  C_LISTBOX(void* owner, int id, char (&buffer)[N], unsigned int flags) {
    Const(owner, id, flags);
    m_text = buffer;
    m_textSize = N;
  }
  template <class P, typename std::enable_if<std::is_same<P, char*>::value, int>::type = 0>
  C_LISTBOX(void* owner, int id, P buffer, unsigned int flags) {
    Const(owner, id, flags);
    m_text = buffer;
  }
  // On a page of a tab.
  C_LISTBOX(void* owner, C_TAB* tab, int page, int id, unsigned int flags);
  C_LISTBOX(void* owner, C_TAB* tab, int page, int id, int* variable, unsigned int flags);
  C_LISTBOX(void* owner, C_TAB* tab, int page, int id, short* variable, unsigned int flags);
  C_LISTBOX(void* owner, C_TAB* tab, int page, int id, long* variable, unsigned int flags);
  C_LISTBOX(void* owner, C_TAB* tab, int page, int id, char* buffer, unsigned int flags);
  ~C_LISTBOX() override;
  C_LISTBOX(const C_LISTBOX&) = delete;
  C_LISTBOX& operator=(const C_LISTBOX&) = delete;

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
  // The index, or a negative error; 0 and nothing added once the list was full.
  int Add(const char* text);
  int Add(const char* text, long datum);
  int Ins(int index, const char* text);
  int Ins(int index, const char* text, long datum);
  void Clear();
  void Redraw(int on);
  int Count();
  // The whole text: buffer must hold TextLen (index) + 1 bytes.
  void Text(int index, char* buffer);
  // At most size bytes with the terminating zero.
  void Text(int index, char* buffer, int size);
  int TextLen(int index);
  int Item(int index, long datum);
  long Item(int index);
  int Index();
  void Select(int index);
  void Select(long datum);
  void Select(const char* text);
  void Del(int index);
  void TextCallBack(CLIB_ListText callback);
  void TextCallBack(CLIB_ListLineText callback);
  void DrawCallBack(CLIB_ListDraw callback, int height);
  int Checked(int index);
  void Checked(int index, int on);
  int TopIndex();
  void TopIndex(int index);
  void Line(int lines) { m_lines = lines > 0 ? lines : 1; }
  void Margin(int margin) { m_margin = margin; }
  void HExtent(int width);
  // In dialog units; owner-drawn lists keep them in pixels.
  void TabStops(int* stops, int count);

  uint32_t Flags() const { return m_flags; }
  int ItemDataFlag() const { return m_itemData; }
  int MemoryFullFlag() const { return m_full; }
  const int* TabPixels() const { return m_tabs; }
  int TabCount() const { return m_tabCount; }

  uint32_t m_flags = 0;
  int* m_int = nullptr;
  short* m_short = nullptr;
  long* m_long = nullptr;
  char* m_text = nullptr;
  int32_t m_itemData = 0;
  int32_t m_full = 0;
  HLOCAL m_tabMemory = nullptr;
  int* m_tabs = nullptr;
  int32_t m_tabCount = 0;
  int32_t m_lines = 1;
  int32_t m_margin = 0;
  int32_t m_itemHeight = 0;
  CLIB_ListText m_textCallback = nullptr;
  CLIB_ListLineText m_lineCallback = nullptr;
  CLIB_ListDraw m_drawCallback = nullptr;
  size_t m_textSize = 0;  // bytes of the bound buffer; 0 when not known

 private:
  void FreeTabs();
  int Added(int result);
};

// Puts a control constructed on a tab's page there.
void CLIB_OnTabPage(C_CONTROL* control, C_TAB* tab, int page);
