#include "core/classlib/combo.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/input.h"
#include "core/classlib/numtext.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"

#include "core/classlib/dispatch.h"

namespace {
const bool routed = CLIB_RouteClass(typeid(C_COMBO), CLIB_ROUTE_OWNID);
}  // namespace

C_COMBO::C_COMBO(void* owner, int id, unsigned int flags) { Const(owner, id, flags); }
C_COMBO::C_COMBO(void* owner, int id, int* variable, unsigned int flags) {
  Const(owner, id, flags);
  m_int = variable;
}
C_COMBO::C_COMBO(void* owner, int id, short* variable, unsigned int flags) {
  Const(owner, id, flags);
  m_short = variable;
}
C_COMBO::C_COMBO(void* owner, int id, long* variable, unsigned int flags) {
  Const(owner, id, flags);
  m_long = variable;
}
C_COMBO::C_COMBO(void* owner, int id, char* buffer, int length, unsigned int flags) {
  Const(owner, id, flags);
  m_text = buffer;
  m_textLength = length;
}
C_COMBO::C_COMBO(void* owner, C_TAB* tab, int page, int id, unsigned int flags) : C_COMBO(owner, id, flags) {
  CLIB_OnTabPage(this, tab, page);
}
C_COMBO::C_COMBO(void* owner, C_TAB* tab, int page, int id, int* variable, unsigned int flags)
    : C_COMBO(owner, id, variable, flags) {
  CLIB_OnTabPage(this, tab, page);
}
C_COMBO::C_COMBO(void* owner, C_TAB* tab, int page, int id, short* variable, unsigned int flags)
    : C_COMBO(owner, id, variable, flags) {
  CLIB_OnTabPage(this, tab, page);
}
C_COMBO::C_COMBO(void* owner, C_TAB* tab, int page, int id, long* variable, unsigned int flags)
    : C_COMBO(owner, id, variable, flags) {
  CLIB_OnTabPage(this, tab, page);
}
C_COMBO::C_COMBO(void* owner, C_TAB* tab, int page, int id, char* buffer, int length, unsigned int flags)
    : C_COMBO(owner, id, buffer, length, flags) {
  CLIB_OnTabPage(this, tab, page);
}

void C_COMBO::Const(void* owner, int id, unsigned int flags) {
  Regist(owner, id, CLIB_CK_COMBO);
  InitInstances(0);
  m_flags = flags;
  m_int = nullptr;
  m_short = nullptr;
  m_long = nullptr;
  m_text = nullptr;
  m_textLength = 0;
  m_itemData = 0;
  m_full = 0;
  m_itemHeight = 0;
  m_lines = 1;
  m_margin = 0;
  m_textCallback = nullptr;
  m_lineCallback = nullptr;
  m_drawCallback = nullptr;
}

void C_COMBO::Init(HWND dialog) {
  m_hwnd = GetDlgItem(dialog, Id());
  m_itemData = 0;
  m_full = 0;
}

HWND C_COMBO::Create(int x, int y, int w, int h) {
  if (!Id()) return nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
  if (m_flags & (CLIB_LF_OWNERFIXED | CLIB_LF_OWNERVARIABLE)) style |= CBS_OWNERDRAWVARIABLE;
  m_hwnd = CreateWindowExA(0, "combobox", "", style, x, y, w, h, m_window ? m_window->Hwnd() : nullptr,
                           reinterpret_cast<HMENU>(uintptr_t(Id())), App.Instance(), nullptr);
  if (m_hwnd && m_itemHeight) SendMessageA(m_hwnd, CB_SETITEMHEIGHT, WPARAM(-1), m_itemHeight);
  return m_hwnd;
}

HWND C_COMBO::CreateMCI(HWND child) {
  HWND h = Create(0, 0, 20, 20);
  AddInstance(child, h);
  return h;
}

int C_COMBO::Added(int result) {
  if (result == CB_ERRSPACE) {
    if (m_window) m_window->MemoryFull();
    m_full = 1;
  }
  return result;
}

int C_COMBO::Add(const char* text) {
  if (m_full) return 0;
  return Added(int(Message(CB_ADDSTRING, 0, reinterpret_cast<long>(text))));
}

int C_COMBO::Add(const char* text, long datum) {
  if (m_full) return 0;
  m_itemData = 1;
  int i = Add(text);
  if (i >= 0) Item(i, datum);
  return i;
}

int C_COMBO::Ins(int index, const char* text) {
  if (m_full) return 0;
  return Added(int(Message(CB_INSERTSTRING, unsigned(index), reinterpret_cast<long>(text))));
}

int C_COMBO::Ins(int index, const char* text, long datum) {
  if (m_full) return 0;
  m_itemData = 1;
  int i = Ins(index, text);
  if (i >= 0) Item(i, datum);
  return i;
}

void C_COMBO::Clear() {
  Message(CB_RESETCONTENT, 0, 0);
  m_itemData = 0;
  m_full = 0;
}

void C_COMBO::Redraw(int on) { Message(WM_SETREDRAW, unsigned(on), 0); }

int C_COMBO::Count() {
  long n = Message(CB_GETCOUNT, 0, 0);
  return n < 0 ? 0 : int(n);
}

void C_COMBO::Text(char* buffer) {
  if (!buffer) return;
  buffer[0] = '\0';
  if (m_hwnd) SendMessageA(m_hwnd, WM_GETTEXT, 255, reinterpret_cast<LPARAM>(buffer));
}

void C_COMBO::Text(int index, char* buffer) { CLIB_ItemText(m_hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, buffer, 0); }

void C_COMBO::Text(int index, char* buffer, int size) {
  if (size <= 0) return;
  CLIB_ItemText(m_hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, buffer, size_t(size));
}

int C_COMBO::TextLen(int index) { return int(Message(CB_GETLBTEXTLEN, unsigned(index), 0)); }

int C_COMBO::Item(int index, long datum) { return int(Message(CB_SETITEMDATA, unsigned(index), datum)); }

long C_COMBO::Item(int index) {
  m_itemData = 1;
  if (!m_hwnd) return CB_ERR;
  return long(SendMessageA(m_hwnd, CB_GETITEMDATA, WPARAM(index), 0));
}

int C_COMBO::Index() {
  if (!m_hwnd) return -1;
  return int(SendMessageA(m_hwnd, CB_GETCURSEL, 0, 0));
}

void C_COMBO::Select(int index) {
  Message(CB_SETCURSEL, unsigned(-1), 0);
  Message(CB_SETCURSEL, unsigned(index), 0);
  Input();
}

void C_COMBO::Select(long datum) {
  Message(CB_SETCURSEL, unsigned(-1), 0);
  int n = Count();
  for (int i = 0; i < n; ++i)
    if (long(SendMessageA(m_hwnd, CB_GETITEMDATA, WPARAM(i), 0)) == datum) {
      Select(i);
      break;
    }
  Input();
}

void C_COMBO::Select(const char* text) {
  Message(CB_SETCURSEL, unsigned(-1), 0);
  Message(CB_SELECTSTRING, unsigned(-1), reinterpret_cast<long>(text ? text : ""));
  Input();
}

int C_COMBO::Input() {
  int index = Index();
  if (m_int || m_short) {
    long v = m_itemData ? Item(index) : long(index);
    if (m_int) *m_int = int(v);
    if (m_short) *m_short = short(v);
  }
  if (m_long) *m_long = Item(index);
  // The selected text is cut to the buffer's length.
  if (m_text)
    CLIB_ItemText(m_hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, m_text, m_textLength > 0 ? size_t(m_textLength) : 0);
  return 1;
}

void C_COMBO::Update() {
  if (m_text) {
    Select(static_cast<const char*>(m_text));
    return;
  }
  if (!m_int && !m_short) {
    if (m_long) Select(*m_long);
    return;
  }
  if (m_itemData) {
    if (m_int) Select(long(*m_int));
    if (m_short) Select(long(*m_short));
  } else {
    if (m_int) Select(int(*m_int));
    if (m_short) Select(int(*m_short));
  }
  if (m_long) Select(*m_long);
}

void C_COMBO::Init() { Message(CB_SETCURSEL, unsigned(-1), 0); }

void C_COMBO::Del(int index) { Message(CB_DELETESTRING, unsigned(index), 0); }

void C_COMBO::Show(int on) { Message(CB_SHOWDROPDOWN, unsigned(on), 0); }

int C_COMBO::ItemHeight() { return int(LOWORD(Message(CB_GETITEMHEIGHT, unsigned(-1), 0))); }

void C_COMBO::ItemHeight(int height) {
  m_itemHeight = height;
  if (m_hwnd) Message(CB_SETITEMHEIGHT, unsigned(-1), height);
}

void C_COMBO::TextCallBack(CLIB_ListText callback) {
  m_textCallback = callback;
  m_lineCallback = nullptr;
}

void C_COMBO::TextCallBack(CLIB_ListLineText callback) {
  m_lineCallback = callback;
  m_textCallback = nullptr;
}

void C_COMBO::DrawCallBack(CLIB_ListDraw callback, int height) {
  m_drawCallback = callback;
  m_itemHeight = height;
  if (m_hwnd) Message(CB_SETITEMHEIGHT, unsigned(-1), height);
}

void C_COMBO::MeasureItem(MEASUREITEMSTRUCT* r) {
  if (!r || r->CtlID != m_id) return;
  r->itemWidth = 100;
  r->itemHeight = m_itemHeight ? UINT(m_itemHeight) : UINT(HIWORD(GetDialogBaseUnits()) * m_lines + m_margin);
}

void C_COMBO::DrawItem(DRAWITEMSTRUCT* r) {
  if (!r || r->CtlID != m_id || r->rcItem.bottom < 0) return;
  // No separator in a selection field lower than an item.
  CLIB_ListLook look{m_flags,        m_lines,        m_margin,       nullptr,     0,
                     m_textCallback, m_lineCallback, m_drawCallback, m_itemHeight};
  CLIB_DrawListItem(r, look);
}

void C_COMBO::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (msg != WM_COMMAND || LOWORD(wParam) != m_id) return;
  LoadMCI(window);
  unsigned int n = HIWORD(wParam);
  unsigned int code = 0;
  switch (n) {
    case 0: break;
    case CBN_SELCHANGE:
      Input();
      code = CLIB_EV_CHANGED;
      break;
    case CBN_DBLCLK: code = CLIB_EV_DBLCLK; break;
    case CBN_SETFOCUS: code = CLIB_EV_SETFOCUS; break;
    case CBN_KILLFOCUS: code = CLIB_EV_KILLFOCUS; break;
    case CBN_EDITCHANGE: code = CLIB_EV_CHANGED; break;
    default: code = 100 * n; break;
  }
  if (code) EventProc(reinterpret_cast<long>(this), code);
}

// ---- C_COMBOEDIT -----------------------------------------------------------------------

namespace {

const bool editRouted = CLIB_RouteClass(typeid(C_COMBOEDIT), CLIB_ROUTE_OWNID);

std::string EditText(HWND h) {
  if (!h) return std::string();
  LRESULT n = SendMessageA(h, WM_GETTEXTLENGTH, 0, 0);
  if (n <= 0) return std::string();
  std::string s(size_t(n) + 1, '\0');
  SendMessageA(h, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(&s[0]));
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Blanks and signs, then digits only (and points among both for numbers);
// the empty text and a text of leading characters alone pass.
bool NumericText(const char* s, bool points) {
  while (*s == ' ' || *s == '+' || *s == '-' || (points && *s == '.')) ++s;
  for (; *s; ++s)
    if (!((*s >= '0' && *s <= '9') || (points && *s == '.'))) return false;
  return true;
}

// The leading integer as atol reads it, held to 32 bits instead of
// overflowing.
int32_t Integer(const char* s) {
  long long v = std::strtoll(s, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

C_COMBOEDIT::C_COMBOEDIT(void* owner, int id, int* v, int limit, unsigned long style, char* invalid, Check check) {
  Const(owner, id, v, limit, style, invalid, check);
  m_type = CLIB_VT_INT;
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, int id, short* v, int limit, unsigned long style, char* invalid, Check check) {
  Const(owner, id, v, limit, style, invalid, check);
  m_type = CLIB_VT_SHORT;
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, int id, long* v, int limit, unsigned long style, char* invalid, Check check) {
  Const(owner, id, v, limit, style, invalid, check);
  m_type = CLIB_VT_LONG;
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, int id, float* v, int limit, unsigned long style, char* invalid, Check check) {
  Const(owner, id, v, limit, style, invalid, check);
  m_type = CLIB_VT_FLOAT;
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, int id, double* v, int limit, unsigned long style, char* invalid, Check check) {
  Const(owner, id, v, limit, style, invalid, check);
  m_type = CLIB_VT_DOUBLE;
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, char* v, int limit, unsigned long style,
                         char* invalid, Check check) {
  Const(owner, id, v, limit, style, invalid, check);
  m_type = CLIB_VT_TEXT;
  CLIB_OnTabPage(this, tab, page);
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, int* v, int limit, unsigned long style,
                         char* invalid, Check check)
    : C_COMBOEDIT(owner, id, v, limit, style, invalid, check) {
  CLIB_OnTabPage(this, tab, page);
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, short* v, int limit, unsigned long style,
                         char* invalid, Check check)
    : C_COMBOEDIT(owner, id, v, limit, style, invalid, check) {
  CLIB_OnTabPage(this, tab, page);
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, long* v, int limit, unsigned long style,
                         char* invalid, Check check)
    : C_COMBOEDIT(owner, id, v, limit, style, invalid, check) {
  CLIB_OnTabPage(this, tab, page);
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, float* v, int limit, unsigned long style,
                         char* invalid, Check check)
    : C_COMBOEDIT(owner, id, v, limit, style, invalid, check) {
  CLIB_OnTabPage(this, tab, page);
}
C_COMBOEDIT::C_COMBOEDIT(void* owner, C_TAB* tab, int page, int id, double* v, int limit, unsigned long style,
                         char* invalid, Check check)
    : C_COMBOEDIT(owner, id, v, limit, style, invalid, check) {
  CLIB_OnTabPage(this, tab, page);
}

void C_COMBOEDIT::Const(void* owner, int id, void* variable, int limit, unsigned long style, char* invalid,
                        Check check) {
  Regist(owner, id, CLIB_CK_COMBOEDIT);
  InitInstances(0);
  m_style = uint32_t(style);
  m_variable = variable;
  m_limit = limit;
  m_type = CLIB_VT_TEXT;
  m_invalid = invalid;
  m_check = check;
  m_checkFlag = 1;
  m_result = 1;
  m_full = 0;
  m_capacity = 0;
}

void C_COMBOEDIT::Init(HWND dialog) {
  m_hwnd = GetDlgItem(dialog, Id());
  if (m_limit) Message(CB_LIMITTEXT, unsigned(m_limit), 0);
  m_full = 0;
}

HWND C_COMBOEDIT::Create(int x, int y, int w, int h) {
  if (!Id()) return nullptr;
  m_hwnd = CreateWindowExA(0, "combobox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, x, y, w, h,
                           m_window ? m_window->Hwnd() : nullptr, reinterpret_cast<HMENU>(uintptr_t(Id())),
                           App.Instance(), nullptr);
  return m_hwnd;
}

HWND C_COMBOEDIT::CreateMCI(HWND child) {
  HWND h = Create(0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

int C_COMBOEDIT::Added(int result) {
  if (result == CB_ERRSPACE) {
    if (m_window) m_window->MemoryFull();
    m_full = 1;
  }
  return result;
}

int C_COMBOEDIT::Add(const char* text) {
  if (m_full) return 0;
  return Added(int(Message(CB_ADDSTRING, 0, reinterpret_cast<long>(text))));
}

int C_COMBOEDIT::Ins(int index, const char* text) {
  if (m_full) return 0;
  return Added(int(Message(CB_INSERTSTRING, unsigned(index), reinterpret_cast<long>(text))));
}

void C_COMBOEDIT::Clear() {
  Message(CB_RESETCONTENT, 0, 0);
  m_full = 0;
}

void C_COMBOEDIT::Redraw(int on) { Message(WM_SETREDRAW, unsigned(on), 0); }
void C_COMBOEDIT::Del(int index) { Message(CB_DELETESTRING, unsigned(index), 0); }
void C_COMBOEDIT::Show(int on) { Message(CB_SHOWDROPDOWN, unsigned(on), 0); }
int C_COMBOEDIT::Count() { return int(LOWORD(Message(CB_GETCOUNT, 0, 0))); }

void C_COMBOEDIT::Text(char* buffer) {
  if (!buffer) return;
  std::string t = EditText(m_hwnd);
  std::memcpy(buffer, t.c_str(), t.size() + 1);
}

void C_COMBOEDIT::Text(unsigned short index, char* buffer) {
  CLIB_ItemText(m_hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, buffer, 0);
}

int C_COMBOEDIT::TextLen(int index) { return int(LOWORD(Message(CB_GETLBTEXTLEN, unsigned(index), 0))); }

void C_COMBOEDIT::Limit(int limit) {
  m_limit = limit;
  if (limit) Message(CB_LIMITTEXT, unsigned(limit), 0);
}

void C_COMBOEDIT::Select(int index) {
  Message(CB_SETCURSEL, unsigned(-1), 0);
  Message(CB_SETCURSEL, unsigned(index), 0);
  m_checkFlag = 0;
  Input();
}

void C_COMBOEDIT::Select(const char* text) {
  if (m_hwnd) SendMessageA(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  Message(CB_SELECTSTRING, unsigned(-1), reinterpret_cast<long>(text ? text : ""));
  m_checkFlag = 0;
  Input();
}

int C_COMBOEDIT::Input() {
  int result = 1;
  std::string text = EditText(m_hwnd);
  if (m_type == CLIB_VT_TEXT) {
    if (m_variable) {
      size_t room = m_capacity;
      if (room == 0 && m_limit > 0) room = size_t(m_limit) + 1;
      if (room == 0) room = text.size() + 1;
      sjis::CopyBounded(static_cast<char*>(m_variable), room, text.c_str());
    }
  } else if (m_variable) {
    const char* t = text.c_str();
    bool refused = false;
    if (m_checkFlag) {
      if (m_style & (0x20000 | 0x100)) {
        int32_t v = Integer(t);
        refused = !NumericText(t, false) || v < -32768 || v > 32767;
      } else if (m_style & 0x200) {
        refused = !NumericText(t, false);
      } else if (m_style & (0x400 | 0x800)) {
        refused = !NumericText(t, true);
      }
    }
    if (refused) {
      result = 0;
    } else {
      switch (m_type) {
        case CLIB_VT_INT: *static_cast<int*>(m_variable) = Integer(t); break;
        case CLIB_VT_LONG: *static_cast<long*>(m_variable) = long(Integer(t)); break;
        case CLIB_VT_FLOAT: *static_cast<float*>(m_variable) = float(std::atof(t)); break;
        case CLIB_VT_DOUBLE: *static_cast<double*>(m_variable) = std::atof(t); break;
        case CLIB_VT_SHORT: *static_cast<short*>(m_variable) = short(uint16_t(uint32_t(Integer(t)) & 0xFFFF)); break;
      }
    }
  }
  if (result && m_checkFlag && m_check && m_variable && m_check(m_variable) == 0) result = 0;
  if (result == 0) {
    if (m_window) m_window->InvalidText(m_invalid);
    SetFocus();
  }
  m_result = result;
  m_checkFlag = 1;
  return result;
}

void C_COMBOEDIT::Update() {
  if (!m_variable) return;
  std::string text;
  switch (m_type) {
    case CLIB_VT_TEXT: text = static_cast<char*>(m_variable); break;
    case CLIB_VT_INT: text = std::to_string(*static_cast<int*>(m_variable)); break;
    case CLIB_VT_LONG: text = std::to_string(*static_cast<long*>(m_variable)); break;
    case CLIB_VT_FLOAT: text = strd(double(*static_cast<float*>(m_variable)), 0); break;
    case CLIB_VT_DOUBLE: text = strd(*static_cast<double*>(m_variable), 0); break;
    case CLIB_VT_SHORT: text = std::to_string(int(*static_cast<short*>(m_variable))); break;
    default: return;
  }
  if (m_type != CLIB_VT_TEXT && !text.empty() && text.back() == '.') text.pop_back();
  if (m_hwnd) SendMessageA(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void C_COMBOEDIT::Init() {
  if (m_hwnd) SendMessageA(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  if (!m_variable) return;
  switch (m_type) {
    case CLIB_VT_TEXT: static_cast<char*>(m_variable)[0] = '\0'; break;
    case CLIB_VT_INT: *static_cast<int*>(m_variable) = 0; break;
    case CLIB_VT_LONG: *static_cast<long*>(m_variable) = 0; break;
    case CLIB_VT_FLOAT: *static_cast<float*>(m_variable) = 0; break;
    case CLIB_VT_DOUBLE: *static_cast<double*>(m_variable) = 0; break;
    case CLIB_VT_SHORT: *static_cast<short*>(m_variable) = 0; break;
  }
}

void C_COMBOEDIT::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
  if (msg != WM_COMMAND || LOWORD(wParam) != m_id) return;
  LoadMCI(window);
  auto post = [&](unsigned int code) { PostMessageA(window, WM_COMMAND, MAKEWPARAM(m_id, code), LPARAM(lParam)); };
  unsigned int code = 0;
  switch (HIWORD(wParam)) {
    case CBN_SELCHANGE:
      // The edit text follows the selection only after this notification.
      post(CLIB_WM_COMBOEDITSEL);
      break;
    case CLIB_WM_COMBOEDITSEL:
      if (m_style & 0x1000) m_checkFlag = 0;
      Input();
      code = CLIB_EV_CHANGED;
      break;
    case CBN_DBLCLK:
      if (m_style & 0x1000) m_checkFlag = 0;
      Input();
      code = CLIB_EV_DBLCLK;
      break;
    case CBN_SETFOCUS: post(CLIB_WM_CONTROLFOCUS); break;
    case CBN_KILLFOCUS:
      if (m_window && GetActiveWindow() == m_window->Hwnd()) post(CLIB_WM_CONTROLBLUR);
      break;
    case CBN_EDITCHANGE: code = CLIB_EV_EDITED; break;
    case CLIB_WM_CONTROLFOCUS:
      if (m_style & 0x4000)
        Ime.Open();
      else if (m_style & 0x8000)
        Ime.Close();
      else if (m_type == CLIB_VT_TEXT)
        Ime.Open();
      else
        Ime.Close();
      code = CLIB_EV_SETFOCUS;
      break;
    case CLIB_WM_CONTROLBLUR:
      if (m_style & 0x1000) m_checkFlag = 0;
      Input();
      code = CLIB_EV_KILLFOCUS;
      break;
  }
  if (code) EventProc(reinterpret_cast<long>(this), code);
}
