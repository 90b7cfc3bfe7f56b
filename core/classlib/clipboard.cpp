#include "core/classlib/clipboard.h"

#include <cstring>

#include "core/classlib/app.h"
#include "platform/base/sjis.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

namespace {

constexpr LONG kFirstBlock = 32768;
constexpr LONG kFieldBuffer = 65536;
char g_empty[1];

}  // namespace

C_CLIPBOARD::C_CLIPBOARD()
    : m_open(0),
      m_writing(0),
      m_hText(nullptr),
      m_text(nullptr),
      m_length(0),
      m_capacity(0),
      m_hField(nullptr),
      m_field(nullptr),
      m_eol(0),
      m_eof(0),
      m_textSize(0) {
  std::memset(m_fieldSep, 0, sizeof m_fieldSep);
  std::memset(m_rowSep, 0, sizeof m_rowSep);
  m_fieldSep[0] = '\t';
  m_rowSep[0] = '\r';
  m_rowSep[1] = '\n';
}

C_CLIPBOARD::~C_CLIPBOARD() {
  if (m_held) {
    Close();
    return;
  }
  FreeField();
  if (m_hText && m_writing) {
    if (m_text) GlobalUnlock(m_hText);
    GlobalFree(m_hText);
  }
}

void C_CLIPBOARD::FreeField() {
  if (!m_hField) return;
  if (m_field) GlobalUnlock(m_hField);
  GlobalFree(m_hField);
  m_hField = nullptr;
  m_field = nullptr;
}

int C_CLIPBOARD::Create() {
  if (m_held) Close();
  m_open = m_held = OpenClipboard(App.Hwnd()) ? 1 : 0;
  if (m_open) {
    EmptyClipboard();
    m_writing = 1;
    m_hText = nullptr;
    m_text = nullptr;
    m_length = 0;
    m_capacity = 0;
  }
  return m_open;
}

int C_CLIPBOARD::Open() {
  if (m_held) Close();
  m_open = m_held = OpenClipboard(App.Hwnd()) ? 1 : 0;
  if (!m_open) return 0;
  m_capacity = kFieldBuffer;
  m_hText = nullptr;
  m_text = nullptr;
  m_textSize = 0;
  m_length = 0;
  m_eol = m_eof = 0;
  if (!m_hField) {
    m_hField = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFieldBuffer);
    m_field = m_hField ? static_cast<char*>(GlobalLock(m_hField)) : nullptr;
    if (!m_field) {
      FreeField();
      // Nothing can be read: the clipboard is not kept open for nobody.
      CloseClipboard();
      m_open = m_held = 0;
      return 0;
    }
  }
  m_writing = 0;
  return m_open;
}

int C_CLIPBOARD::Alloc() {
  if (m_hText) return 1;
  m_capacity = kFirstBlock;
  m_length = 0;
  m_hText = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(m_capacity));
  m_text = m_hText ? static_cast<char*>(GlobalLock(m_hText)) : nullptr;
  if (!m_text) {
    if (m_hText) GlobalFree(m_hText);
    m_hText = nullptr;
    m_open = 0;
    return 0;
  }
  return 1;
}

int C_CLIPBOARD::ReAlloc() {
  if (!m_hText || m_capacity > (INT32_MAX >> 1)) {
    m_open = 0;
    return 0;
  }
  LONG grown = m_capacity * 2;
  GlobalUnlock(m_hText);
  m_text = nullptr;
  HGLOBAL h = GlobalReAlloc(m_hText, size_t(grown), GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (h) m_hText = h;
  m_text = static_cast<char*>(GlobalLock(m_hText));
  if (!h || !m_text) {
    m_open = 0;
    return 0;
  }
  m_capacity = grown;
  return 1;
}

void C_CLIPBOARD::Append(const char* bytes, size_t n) {
  if (!m_open || !m_writing || !bytes) return;
  if (!m_hText && !Alloc()) return;
  if (n > size_t(INT32_MAX)) {
    m_open = 0;
    return;
  }
  while (int64_t(m_length) + int64_t(n) + 1 >= m_capacity)
    if (!ReAlloc()) return;
  std::memcpy(m_text + m_length, bytes, n);
  m_length += LONG(n);
  m_text[m_length] = '\0';
}

void C_CLIPBOARD::Put(char const* text) {
  if (text) Append(text, std::strlen(text));
}

void C_CLIPBOARD::Tab() { Append(m_fieldSep, std::strlen(m_fieldSep)); }

char C_CLIPBOARD::At(LONG i) const {
  if (!m_text || i < 0 || size_t(i) >= m_textSize) return '\0';
  return m_text[i];
}

bool C_CLIPBOARD::Matches(LONG i, const char* sep) const {
  if (!sep[0]) return false;
  for (size_t k = 0; sep[k]; ++k)
    if (At(i + LONG(k)) != sep[k]) return false;
  return true;
}

void C_CLIPBOARD::CrLf() {
  if (!m_open) return;
  if (m_writing) {
    Append(m_rowSep, std::strlen(m_rowSep));
    return;
  }
  if (m_eol) return;
  for (;;) {
    if (At(m_length) == '\0') {
      m_eol = m_eof = 1;
      return;
    }
    if (Matches(m_length, m_rowSep)) {
      m_length += LONG(std::strlen(m_rowSep));
      m_eol = 1;
      return;
    }
    ++m_length;
  }
}

void C_CLIPBOARD::SetText() {
  if (!m_open || !m_hText) return;
  GlobalUnlock(m_hText);
  // The block belongs to the clipboard from here on, taken or not.
  SetClipboardData(CF_TEXT, m_hText);
  m_hText = nullptr;
  m_text = nullptr;
}

int C_CLIPBOARD::GetText() {
  if (!m_open || m_writing) return 0;
  HANDLE h = GetClipboardData(CF_TEXT);
  if (!h) return 0;
  char* p = static_cast<char*>(GlobalLock(h));
  if (!p) return 0;
  m_hText = h;
  m_text = p;
  m_textSize = GlobalSize(h);
  m_length = 0;
  m_eol = m_eof = 0;
  return 1;
}

char* C_CLIPBOARD::Get(int limit) {
  if (!m_field) return g_empty;
  m_field[0] = '\0';
  size_t n = 0;
  const size_t keep = size_t(kFieldBuffer) - 1;
  const size_t fieldLen = std::strlen(m_fieldSep);
  const size_t rowLen = std::strlen(m_rowSep);
  for (;;) {
    char c = At(m_length);
    if (c == '\0') {
      m_eol = m_eof = 1;
      break;
    }
    if (Matches(m_length, m_fieldSep)) {
      m_eol = 0;
      m_length += LONG(fieldLen);
      break;
    }
    if (Matches(m_length, m_rowSep)) {
      m_eol = 1;
      m_length += LONG(rowLen);
      break;
    }
    if (n < keep) m_field[n++] = c;
    ++m_length;
  }
  m_field[n] = '\0';
  if (limit > 0 && n > size_t(limit)) m_field[sjis::CutLength(m_field, size_t(limit))] = '\0';
  return m_field;
}

int C_CLIPBOARD::Eol() { return m_eol; }

int C_CLIPBOARD::Eof() {
  if (!m_eof && At(m_length) == '\0') m_eof = 1;
  return m_eof;
}

void C_CLIPBOARD::Close() {
  if (!m_held) return;
  CloseClipboard();
  FreeField();
  if (m_hText) {
    if (m_text) GlobalUnlock(m_hText);
    // A block of ours that was never handed over is freed; one taken from
    // the clipboard stays the clipboard's.
    if (m_writing) GlobalFree(m_hText);
  }
  m_hText = nullptr;
  m_text = nullptr;
  m_textSize = 0;
  m_open = m_held = 0;
}
