/*
 * Binds Windows edit fields to program data: C_TEXT to a typed variable with conversion and
 * checks, C_EDIT to a plain character buffer. A field gets its window from Init(dialog) or
 * CreateIn; after that Update carries data to the screen and Input carries it back. DefCntrProc
 * takes the field's WM_COMMAND notices in two rounds: focus notices are first posted back under
 * the library's own codes, and their second arrival sets selection and input method or runs Input.
 * Refusing C_TEXT fields share reclaimingField, which keeps two of them from fighting over the
 * focus.
 */
#include "core/classlib/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/input.h"
#include "core/classlib/numtext.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"

namespace {

// A missing window reads as empty text, the same as an empty field, so callers that must tell them
// apart test the handle first.
std::string TextOf(HWND h) {
  if (!h) return std::string();
  LRESULT n = SendMessageA(h, WM_GETTEXTLENGTH, 0, 0);
  if (n <= 0) return std::string();
  std::string s(size_t(n) + 1, '\0');
  LRESULT got = SendMessageA(h, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(&s[0]));
  if (got < 0) got = 0;
  // WM_GETTEXTLENGTH may report more than is really copied, so the string is cut at its first
  // null.
  s.resize(std::strlen(s.c_str()));
  return s;
}

void SetText(HWND h, const char* text) {
  if (h) SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// The leading integer of the text as atol reads it, saturated instead of
// undefined when it does not fit.
long long ReadInteger(const char* s) {
  errno = 0;
  long long v = std::strtoll(s, nullptr, 10);
  return v;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
int32_t Saturate32(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

bool HasFrameBorder(uint32_t style) { return (style & (0x08 | 0x10 | 0x20)) != 0; }

void Select(HWND h, int a, int b) {
  if (h) SendMessageA(h, EM_SETSEL, WPARAM(a), LPARAM(b));
}

// The owner window and the main window are the ones whose fields check
// themselves on leaving; losing the focus to another program does not.
bool LeavingWithinTheProgram(C_WINDOW* owner) {
  // Null when no window of this thread is active, as when another program has come to the front.
  HWND active = GetActiveWindow();
  if (!active) return false;
  if (owner && owner->Hwnd() == active) return true;
  return App.Hwnd() && App.Hwnd() == active;
}

// The field that refused its text and took the focus back. The field it
// took the focus from does not check itself for that loss: two refusing
// fields would otherwise take the focus from each other without end.
HWND reclaimingField = nullptr;

// An edit field's own notices of focus and change. The focus notices come
// back posted as the library's own, so that the field acts once the focus
// has settled; the loss is passed on only while the focus stays within the
// program. True for these notices, with `code` the event of a change.
bool RelayEditNotice(HWND window, unsigned int notice, uint32_t id, C_WINDOW* owner, long lParam, unsigned int& code) {
  // The posted message repeats the id and lParam, so it passes DefCntrProc's id test when it
  // returns. True makes the caller skip its own switch, also when a loss of focus to another
  // program is dropped; then neither Input nor an event follows.
  switch (notice) {
    case EN_SETFOCUS: PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, CLIB_NOTIFY_FOCUS), LPARAM(lParam)); return true;
    case EN_KILLFOCUS:
      if (LeavingWithinTheProgram(owner))
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, CLIB_NOTIFY_BLUR), LPARAM(lParam));
      return true;
    case EN_CHANGE: code = CLIB_EV_EDITED; return true;
  }
  return false;
}

// Gives a field with the 0x80 style bit the colours of a button face. Null for other controls and
// for fields without the bit.
HBRUSH ReadOnlyLook(HWND field, uint32_t style, unsigned int wParam, long lParam) {
  // The whole handle is compared: two controls may share its low 16 bits.
  if (!field || reinterpret_cast<HWND>(lParam) != field || !(style & 0x80)) return nullptr;
  HDC dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(wParam));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // A system brush, which nobody has to delete.
  return GetSysColorBrush(COLOR_BTNFACE);
}

}  // namespace

// ---- C_TEXT ----------------------------------------------------------------

C_TEXT::C_TEXT(void* owner, int id, int* variable, int limit, long style, char* invalid, Check check) {
  // Const keeps the pointer untyped. The type set here decides how Init, Update and Input cast it
  // back, so each constructor must pair its pointer with the matching type.
  Const(owner, id, variable, limit, style, invalid, check);
  Type(CLIB_VT_INT);
}
C_TEXT::C_TEXT(void* owner, int id, short* variable, int limit, long style, char* invalid, Check check) {
  Const(owner, id, variable, limit, style, invalid, check);
  Type(CLIB_VT_SHORT);
}
C_TEXT::C_TEXT(void* owner, int id, long* variable, int limit, long style, char* invalid, Check check) {
  Const(owner, id, variable, limit, style, invalid, check);
  Type(CLIB_VT_LONG);
}
C_TEXT::C_TEXT(void* owner, int id, float* variable, int limit, long style, char* invalid, Check check) {
  Const(owner, id, variable, limit, style, invalid, check);
  Type(CLIB_VT_FLOAT);
}
C_TEXT::C_TEXT(void* owner, int id, double* variable, int limit, long style, char* invalid, Check check) {
  Const(owner, id, variable, limit, style, invalid, check);
  Type(CLIB_VT_DOUBLE);
}

// The variable is not copied: it must live as long as the control uses it. The check flag starts
// on, so the first Input validates.
void C_TEXT::Const(void* owner, int id, void* variable, int limit, long style, char* invalid, Check check) {
  Regist(owner, id, CLIB_CK_TEXT);
  InitInstances(0);
  m_variable = variable;
  m_limit = limit;
  m_style = uint32_t(style);
  m_invalid = invalid;
  m_check = check;
  m_result = 0;
  m_checkFlag = 1;
  m_emptyFlag = 0;
}

// A limit of 0 sends nothing, and the window keeps the limit it has. The limit binds what is
// typed, not text set by Update.
void C_TEXT::ApplyLimit() {
  if (m_hwnd && m_limit != 0) SendMessageA(m_hwnd, EM_LIMITTEXT, WPARAM(m_limit), 0);
}

void C_TEXT::Init(HWND dialog) {
  if (m_id == 0) return;
  m_emptyFlag = 1;
  m_hwnd = GetDlgItem(dialog, int(m_id));
  if (!m_hwnd) return;
  ApplyLimit();
  Update();
}

// Clears the field and the variable together; a text variable only loses its first character to a
// terminator. Unlike Init(dialog), it attaches no window.
void C_TEXT::Init() {
  SetText(m_hwnd, "");
  if (m_variable) {
    switch (m_type) {
      case CLIB_VT_INT: *static_cast<int*>(m_variable) = 0; break;
      case CLIB_VT_LONG: *static_cast<long*>(m_variable) = 0; break;
      case CLIB_VT_FLOAT: *static_cast<float*>(m_variable) = 0; break;
      case CLIB_VT_DOUBLE: *static_cast<double*>(m_variable) = 0; break;
      case CLIB_VT_TEXT: *static_cast<char*>(m_variable) = '\0'; break;
      case CLIB_VT_SHORT: *static_cast<short*>(m_variable) = 0; break;
    }
  }
  m_checkFlag = 1;
}

HWND C_TEXT::CreateIn(HWND parent, int x, int y, int w, int h) {
  DWORD ws = WS_CHILD | WS_VISIBLE;
  if (HasFrameBorder(m_style)) ws |= WS_BORDER;
  if (m_style & 0x02) ws |= ES_RIGHT | ES_MULTILINE;
  if (m_style & 0x04) ws |= ES_CENTER | ES_MULTILINE;
  m_hwnd = CreateWindowExA(0, "edit", "", ws, x, y, w, h, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(m_id)),
                           App.Instance(), nullptr);
  ApplyLimit();
  // Only a text variable is shown at once; a number stays off the screen until Update is called.
  if (m_type == CLIB_VT_TEXT && m_variable) SetText(m_hwnd, static_cast<char*>(m_variable));
  return m_hwnd;
}

HWND C_TEXT::Create(int x, int y, int w, int h) { return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h); }

// The field is made with no size, so it must be placed before it can be seen. m_hwnd is left on
// the newest field, which is why DefCntrProc calls LoadMCI before it uses the handle.
HWND C_TEXT::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_TEXT::Update() {
  if (!m_hwnd || !m_variable) return;
  if (m_type == CLIB_VT_TEXT) {
    SetText(m_hwnd, static_cast<char*>(m_variable));
    return;
  }
  std::string text;
  switch (m_type) {
    case CLIB_VT_INT: text = std::to_string(*static_cast<int*>(m_variable)); break;
    case CLIB_VT_LONG: text = std::to_string(*static_cast<long*>(m_variable)); break;
    case CLIB_VT_FLOAT: text = strd(double(*static_cast<float*>(m_variable)), 0); break;
    case CLIB_VT_DOUBLE: text = strd(*static_cast<double*>(m_variable), 0); break;
    case CLIB_VT_SHORT: text = std::to_string(int(*static_cast<short*>(m_variable))); break;
    default: return;
  }
  // Drops a decimal point with nothing after it: "12." is shown as "12".
  if (!text.empty() && text.back() == '.') text.pop_back();
  // Input removes commas under this same bit, so the two must change together.
  if (m_style & 0x2000) text = scnvcf(text.c_str());
  SetText(m_hwnd, text.c_str());
}

// Returns 1 when the text is taken and 0 when it is refused. Text that fails the format checks
// leaves the variable as it was; a refusal also reports through the owner window and pulls the
// focus back.
int C_TEXT::Input() {
  int result = 1;
  std::string text = TextOf(m_hwnd);
  if (m_type == CLIB_VT_TEXT) {
    if (m_variable) {
      // The room is the known capacity, else the limit plus a terminator (20 gives 21), else the
      // window's own limit plus one, else a fixed size. Without a capacity, the variable must
      // really be that large.
      size_t room = m_capacity;
      if (room == 0 && m_limit > 0) room = size_t(m_limit) + 1;
      if (room == 0 && m_hwnd) room = size_t(SendMessageA(m_hwnd, EM_GETLIMITTEXT, 0, 0)) + 1;
      if (room == 0) room = size_t(CLIB_CaptionSize);
      sjis::CopyBounded(static_cast<char*>(m_variable), room, text.c_str());
    }
  } else if (m_variable) {
    // Taken before the commas go, so a lone "," does not count as empty. The blur branch of
    // DefCntrProc reads this flag.
    m_emptyFlag = text.empty() ? 1 : 0;
    if (m_style & 0x2000) {
      std::string plain;
      for (char c : text)
        if (c != ',') plain += c;
      text.swap(plain);
    }
    const char* t = text.c_str();
    bool refused = false;
    if (m_checkFlag) {
      if (m_style & (0x20000 | 0x100)) {
        long long v = ReadInteger(t);
        // The range is tested on the wide value, before any narrowing: 70000 is over 32767 and is
        // refused even if it is a proper integer.
        refused = !sisint(t) || v < -32768 || v > 32767;
      } else if (m_style & 0x200) {
        refused = !sisint(t);
      } else if (m_style & (0x400 | 0x800)) {
        refused = !sisnum(t);
      }
    }
    if (refused) {
      result = 0;
    } else {
      switch (m_type) {
        case CLIB_VT_INT: *static_cast<int*>(m_variable) = Saturate32(ReadInteger(t)); break;
        case CLIB_VT_LONG: *static_cast<long*>(m_variable) = long(ReadInteger(t)); break;
        case CLIB_VT_FLOAT: *static_cast<float*>(m_variable) = float(std::atof(t)); break;
        case CLIB_VT_DOUBLE: *static_cast<double*>(m_variable) = std::atof(t); break;
        // Without the range test above, the low 16 bits are kept: 70000 is stored as 4464.
        case CLIB_VT_SHORT:
          *static_cast<short*>(m_variable) = short(uint16_t(uint32_t(Saturate32(ReadInteger(t))) & 0xFFFF));
          break;
      }
    }
  }
  // The check function gets the variable after the store, so it judges the new value, and its
  // refusal does not bring the old one back.
  if (result && m_checkFlag && m_check && m_variable && m_check(m_variable) == 0) result = 0;
  if (result == 0) {
    if (m_window) m_window->InvalidText(m_invalid);
    // Set before the focus moves, so that the blur notice of the field losing the focus finds the
    // mark.
    reclaimingField = m_hwnd;
    SetFocus();
  }
  m_result = result;
  // Switching the checks off lasts for one Input only.
  m_checkFlag = 1;
  return result;
}

void C_TEXT::Paint() {
  if (!m_hwnd) return;
  HDC dc = GetDC(m_hwnd);
  if (!dc) return;
  Frame(dc, m_style);
  ReleaseDC(m_hwnd, dc);
}

HBRUSH C_TEXT::CntrColorProc(HWND, unsigned int, unsigned int wParam, long lParam) {
  return ReadOnlyLook(m_hwnd, m_style, wParam, lParam);
}

// Handles only WM_COMMAND carrying this field's id, compared in 16 bits because that is all wParam
// holds. LoadMCI must precede every use of m_hwnd, and the event goes out only if a branch set a
// code.
void C_TEXT::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
  if (msg != WM_COMMAND || LOWORD(wParam) != (m_id & 0xFFFF)) return;
  LoadMCI(window);
  unsigned int code = 0;
  unsigned int notice = HIWORD(wParam);
  if (!RelayEditNotice(window, notice, m_id, m_window, lParam, code)) switch (notice) {
      case CLIB_NOTIFY_FOCUS:
        // The other field's blur was queued before this notice, so it has already seen the mark
        // and the mark can go.
        if (m_hwnd && m_hwnd == reclaimingField) reclaimingField = nullptr;
        if (!(m_style & 0x10000)) Select(m_hwnd, 0, -1);
        // The style bits come first: 0x4000 opens the input method and 0x8000 closes it. With
        // neither, text fields open it and number fields close it.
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
      case CLIB_NOTIFY_BLUR:
        // Leaves code at 0, so this field neither checks itself nor raises its event.
        if (reclaimingField && reclaimingField != m_hwnd && GetFocus() == reclaimingField) break;
        // Skips the format checks and the check function for this one Input.
        if (m_style & 0x1000) m_checkFlag = 0;
        Input();
        // Rewrites the number in its comma form. An emptied field stays empty with its variable at
        // 0, where Update would show "0". After text that failed the format checks, Update brings
        // the stored value back.
        if (m_style & 0x2000) {
          if (m_emptyFlag)
            Init();
          else
            Update();
        }
        // Raised even after a refusal; the outcome stays in m_result.
        code = CLIB_EV_KILLFOCUS;
        break;
    }
  if (code) EventProc(long(reinterpret_cast<intptr_t>(this)), code);
  SaveMCI(window);
}

void C_TEXT::SetSelect(int start, int end) { Select(m_hwnd, start, end); }

// EM_GETSEL packs the start in the low word and the end in the high word, so positions are limited
// to 16 bits.
int C_TEXT::GetSelectStart() { return m_hwnd ? int(LOWORD(SendMessageA(m_hwnd, EM_GETSEL, 0, 0))) : 0; }

int C_TEXT::GetSelectEnd() { return m_hwnd ? int(HIWORD(SendMessageA(m_hwnd, EM_GETSEL, 0, 0))) : 0; }

// Inserts at the caret when nothing is selected; null deletes the selection. FALSE means the edit
// cannot be undone.
void C_TEXT::Replace(const char* text) {
  if (m_hwnd) SendMessageA(m_hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text ? text : ""));
}

// The limit also sets how much Input copies into a text variable of unknown capacity, so raising
// it needs a variable of at least limit + 1 bytes.
void C_TEXT::Limit(int limit) {
  m_limit = limit;
  ApplyLimit();
}

// ---- C_EDIT ----------------------------------------------------------------

C_EDIT::C_EDIT(void* owner, int id, int limit, long style) { Const(owner, id, nullptr, limit, style); }

void C_EDIT::Const(void* owner, int id, char* buffer, int limit, long style) {
  Regist(owner, id, CLIB_CK_EDIT);
  InitInstances(0);
  m_buffer = buffer;
  m_limit = limit;
  m_style = uint32_t(style);
}

// The bytes that may be written to a buffer, terminator included, chosen in the same order as in
// C_TEXT::Input. A buffer passed without a size must hold this many.
size_t C_EDIT::Room() {
  if (m_capacity) return m_capacity;
  if (m_limit > 0) return size_t(m_limit) + 1;
  if (m_hwnd) return size_t(SendMessageA(m_hwnd, EM_GETLIMITTEXT, 0, 0)) + 1;
  return size_t(CLIB_CaptionSize);
}

void C_EDIT::Init(HWND dialog) {
  if (m_id == 0) return;
  m_hwnd = GetDlgItem(dialog, int(m_id));
  if (!m_hwnd) return;
  if (m_limit != 0) SendMessageA(m_hwnd, EM_LIMITTEXT, WPARAM(m_limit), 0);
  Update();
}

void C_EDIT::Init() {
  ::SetText(m_hwnd, "");
  if (m_buffer) m_buffer[0] = '\0';
}

HWND C_EDIT::CreateIn(HWND parent, int x, int y, int w, int h) {
  DWORD ws = WS_CHILD | WS_VISIBLE | ES_MULTILINE;
  if (HasFrameBorder(m_style)) ws |= WS_BORDER;
  if (m_style & 0x02) ws |= ES_RIGHT;
  if (m_style & 0x04) ws |= ES_CENTER;
  m_hwnd = CreateWindowExA(0, "edit", "", ws, x, y, w, h, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(m_id)),
                           App.Instance(), nullptr);
  if (m_hwnd && m_limit != 0) SendMessageA(m_hwnd, EM_LIMITTEXT, WPARAM(m_limit), 0);
  // Here and elsewhere in this class, :: reaches the free function; the bare name would find the
  // member SetText.
  if (m_buffer) ::SetText(m_hwnd, m_buffer);
  return m_hwnd;
}

HWND C_EDIT::Create(int x, int y, int w, int h) { return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h); }

HWND C_EDIT::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_EDIT::Update() {
  if (m_buffer) ::SetText(m_hwnd, m_buffer);
}

int C_EDIT::Input() {
  // Without the window test, a field not yet created would read as empty and wipe the buffer.
  if (m_buffer && m_hwnd) sjis::CopyBounded(m_buffer, Room(), TextOf(m_hwnd).c_str());
  return 1;
}

void C_EDIT::GetText(char* buffer) {
  if (buffer) GetText(buffer, Room());
}

// With no window, nothing is written, not even a terminator, so the caller's buffer must already
// hold valid text.
void C_EDIT::GetText(char* buffer, size_t size) {
  if (!buffer || !m_hwnd || size == 0) return;
  sjis::CopyBounded(buffer, size, TextOf(m_hwnd).c_str());
}

void C_EDIT::SetText(char* text) {
  if (text) ::SetText(m_hwnd, text);
}

void C_EDIT::Replace(const char* text) {
  if (m_hwnd) SendMessageA(m_hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text ? text : ""));
}

// Room depends on this value when no capacity is known, so the buffer must have space for limit +
// 1 bytes.
void C_EDIT::Limit(int limit) {
  m_limit = limit;
  if (m_hwnd && limit != 0) SendMessageA(m_hwnd, EM_LIMITTEXT, WPARAM(limit), 0);
}

HBRUSH C_EDIT::CntrColorProc(HWND, unsigned int, unsigned int wParam, long lParam) {
  return ReadOnlyLook(m_hwnd, m_style, wParam, lParam);
}

// Follows the same two rounds as C_TEXT, but Input never refuses here, so no focus is reclaimed.
// The input method is closed unless the 0x4000 bit is set.
void C_EDIT::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
  if (msg != WM_COMMAND || LOWORD(wParam) != (m_id & 0xFFFF)) return;
  LoadMCI(window);
  unsigned int code = 0;
  unsigned int notice = HIWORD(wParam);
  if (!RelayEditNotice(window, notice, m_id, m_window, lParam, code)) switch (notice) {
      case CLIB_NOTIFY_FOCUS:
        if (!(m_style & 0x10000)) Select(m_hwnd, 0, -1);
        if (m_style & 0x4000)
          Ime.Open();
        else
          Ime.Close();
        code = CLIB_EV_SETFOCUS;
        break;
      case CLIB_NOTIFY_BLUR:
        Input();
        code = CLIB_EV_KILLFOCUS;
        break;
    }
  if (code) EventProc(long(reinterpret_cast<intptr_t>(this)), code);
}
