#include "core/database/patternfile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "core/database/styletables.h"
#include "platform/base/sjis.h"

// ---------------------------------------------------------------------------
// Line reader

bool CAD_PatternLineReader::Open(const char* path) {
  Close();
  if (!path || !*path) return false;
  HANDLE h = m_file.OpenRead(path);
  if (h == INVALID_HANDLE_VALUE || h == nullptr || !m_file.m_ok) {
    m_file.Close();
    return false;
  }
  m_open = true;
  m_end = false;
  m_pos = m_len = 0;
  return true;
}

void CAD_PatternLineReader::Close() {
  if (m_open) m_file.Close();
  m_open = false;
  m_end = true;
  m_pos = m_len = 0;
}

int CAD_PatternLineReader::Peek() {
  if (m_end) return -1;
  if (m_pos >= m_len) {
    m_pos = 0;
    m_len = m_open ? m_file.Read(m_buf, static_cast<LONG>(sizeof m_buf)) : 0;
    if (m_len <= 0) {
      m_len = 0;
      m_end = true;
      return -1;
    }
  }
  unsigned char c = static_cast<unsigned char>(m_buf[m_pos]);
  // Ctrl-Z ends a file read in text mode.
  if (c == 0x1A) {
    m_end = true;
    return -1;
  }
  return c;
}

bool CAD_PatternLineReader::ReadLine(char (&line)[CAD_PATTERN_LINE_MAX + 1]) {
  size_t n = 0;
  while (n < CAD_PATTERN_LINE_MAX) {
    int c = Peek();
    if (c < 0) break;
    Take();
    if (c == '\r') {
      // CR LF reads as LF; a lone CR stays.
      if (Peek() == '\n') {
        Take();
        c = '\n';
      }
    }
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  line[n] = '\0';
  return n > 0;
}

// ---------------------------------------------------------------------------
// Lines and values

void CAD_RemoveBlanks(char* line) {
  if (!line) return;
  char* out = line;
  for (const char* p = line; *p;) {
    size_t len = sjis::CharLen(p);
    if (len == 1 && *p == ' ') {
      ++p;
      continue;
    }
    for (size_t i = 0; i < len; ++i) *out++ = *p++;
  }
  *out = '\0';
}

int CAD_PatternShapeCount(char kind) {
  switch (kind) {
    case PATFORM_LINE: return 4;
    case PATFORM_ARC: return 5;
    case PATFORM_CIRCLE: return 3;
    default: return 0;
  }
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The C locale, so that a locale the program runs in never changes how a
// stored number reads.
locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '\r' || c == '\n'; }

// The symbol a token names: 1 "DX", 2 "DY", 3 "DX/2", 4 "DY/2", 5 "OF";
// 0 for a number.
char SymbolCode(const char* token) {
  static const char* const kSymbols[] = {"DX", "DY", "DX/2", "DY/2", "OF"};
  for (int i = 0; i < 5; ++i)
    if (std::strcmp(token, kSymbols[i]) == 0) return static_cast<char>(i + 1);
  return 0;
}

}  // namespace

double CAD_PatternNumber(const char* token) {
  if (!token) return 0.0;
  const char* p = token;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  // The longest prefix of the decimal form, copied out so that nothing past
  // it (hexadecimal, "inf", "nan") is ever taken.
  char num[CAD_PATTERN_TOKEN_MAX + 1];
  size_t n = 0;
  auto put = [&](char c) {
    if (n < CAD_PATTERN_TOKEN_MAX) num[n++] = c;
  };
  if (*p == '+' || *p == '-') put(*p++);
  size_t digits = 0;
  while (IsDigit(*p)) put(*p++), ++digits;
  if (*p == '.') {
    put(*p++);
    while (IsDigit(*p)) put(*p++), ++digits;
  }
  if (digits == 0) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (p < q) put(*p++);
      while (IsDigit(*p)) put(*p++);
    }
  }
  num[n] = '\0';
  double v = strtod_l(num, nullptr, CLocale());
  return std::isnan(v) ? 0.0 : v;
}

int CAD_ParsePatternShape(const char* line, CAD_PatFormStruct* out, bool* damaged) {
  if (damaged) *damaged = false;
  if (!line || !out) return -1;
  struct Keyword {
    const char* text;
    size_t len;
    char kind;
  };
  static const Keyword kKeywords[] = {
      {"LINE", 4, PATFORM_LINE}, {"ARC", 3, PATFORM_ARC}, {"CIRCLE", 6, PATFORM_CIRCLE}};
  const Keyword* key = nullptr;
  for (const Keyword& k : kKeywords)
    if (std::strncmp(line, k.text, k.len) == 0) key = &k;
  if (!key) return -1;

  std::memset(out, 0, sizeof *out);
  out->Kind = key->kind;
  const int want = CAD_PatternShapeCount(key->kind);
  int count = 0;
  bool tooLong = false;
  char token[CAD_PATTERN_TOKEN_MAX];
  size_t len = 0;
  bool overflow = false;
  for (const char* p = line + key->len; *p && count < want;) {
    size_t cl = sjis::CharLen(p);
    if (cl == 1 && IsSeparator(*p)) {
      ++p;
      token[len] = '\0';
      if (overflow) {
        // Too long to be a value: the slot reads as 0 and the line is damaged.
        tooLong = true;
        out->Const[count] = 0;
        out->Value[count] = 0.0;
      } else if (char code = SymbolCode(token)) {
        out->Const[count] = code;
        out->Value[count] = 0.0;
      } else {
        out->Const[count] = 0;
        out->Value[count] = CAD_PatternNumber(token);
      }
      ++count;
      len = 0;
      overflow = false;
      continue;
    }
    for (size_t i = 0; i < cl; ++i, ++p) {
      if (len + 1 < CAD_PATTERN_TOKEN_MAX)
        token[len++] = *p;
      else
        overflow = true;
    }
  }
  if (damaged) *damaged = tooLong || count != want;
  return count;
}

// ---------------------------------------------------------------------------
// The table's readers

namespace {

// Opens the file and checks its header line: 0, or the failure.
LONG OpenPatternFile(CAD_PatternLineReader& reader, const char* path) {
  if (!reader.Open(path)) return PATFILE_CANNOT_OPEN;
  char line[CAD_PATTERN_LINE_MAX + 1];
  reader.ReadLine(line);
  CAD_RemoveBlanks(line);
  if (!std::strstr(line, "TekumaPattern")) return PATFILE_NO_HEADER;
  if (!std::strstr(line, "Ver1.0")) return PATFILE_NO_VERSION;
  return PATFILE_OK;
}

}  // namespace

LONG CAD_PatternTable::LoadFormatName(const char* path, char* name, size_t nameSize) {
  if (name && nameSize > 0) name[0] = '\0';
  CAD_PatternLineReader reader;
  LONG rc = OpenPatternFile(reader, path);
  if (rc != PATFILE_OK) return rc;
  char line[CAD_PATTERN_LINE_MAX + 1];
  reader.ReadLine(line);
  CAD_RemoveBlanks(line);
  // The name runs to the first ";"; without one, to the line break.
  size_t len = std::strlen(line);
  if (const char* semi = sjis::FindChar(line, ';'))
    len = static_cast<size_t>(semi - line);
  else
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) --len;
  if (name && nameSize > 0) sjis::CopyBounded(name, nameSize, line, len);
  return PATFILE_OK;
}

LONG CAD_PatternTable::LoadFormatData(const char* path, int16_t formatId) {
  CAD_PatternLineReader reader;
  LONG rc = OpenPatternFile(reader, path);
  if (rc != PATFILE_OK) return rc;
  char line[CAD_PATTERN_LINE_MAX + 1];
  reader.ReadLine(line);  // the name

  // The lines of an earlier load under this id belong to no pattern now.
  for (LONG i = 0; i < m_forms.Count(); ++i) {
    char* p = m_forms.Ptr(i);
    if (!p) continue;
    CAD_PatFormStruct f;
    std::memcpy(&f, p, sizeof f);
    if (f.FormatId == formatId) {
      f.FormatId = 0;
      std::memcpy(p, &f, sizeof f);
    }
  }

  LONG result = PATFILE_OK;
  while (reader.ReadLine(line)) {
    CAD_RemoveBlanks(line);
    CAD_PatFormStruct f;
    bool damaged = false;
    if (CAD_ParsePatternShape(line, &f, &damaged) < 0) continue;
    f.FormatId = formatId;
    LONG n = m_forms.Count();
    char* p = m_forms.Ptr(n);
    if (!p) {
      // No room for the line: its values are skipped.
      m_forms.Count(n);
      result = PATFILE_BAD_SHAPE;
      continue;
    }
    std::memcpy(p, &f, sizeof f);
    if (damaged) result = PATFILE_BAD_SHAPE;
  }
  return result;
}
