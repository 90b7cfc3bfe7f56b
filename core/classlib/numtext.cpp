#include "core/classlib/numtext.h"

#include <cstring>
#include <string>

#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

namespace {
char strdBuffer[56];
char cnvBuffer[64];
char discnvBuffer[64];

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

char* strd(double value, unsigned int decimals) {
  // "%f" through the fixed-point writer: lists of areas and lengths format
  // thousands of numbers at a time.
  char fixed[400];
  const int written = crt_fixed(fixed, sizeof fixed, value, 6);
  if (decimals == 0 && written > 0 && size_t(written) < sizeof strdBuffer) {
    // The common case, digits only: trimmed in place.
    size_t n = size_t(written);
    if (std::memchr(fixed, '.', n)) {
      while (n > 0 && fixed[n - 1] == '0') --n;
      if (n > 0 && fixed[n - 1] == '.') --n;
    }
    std::memcpy(strdBuffer, fixed, n);
    strdBuffer[n] = '\0';
    return strdBuffer;
  }
  std::string s = written >= 0 && size_t(written) < sizeof fixed ? std::string(fixed, size_t(written))
                                                                  : crt_format("%f", value);
  size_t point = s.find('.');
  if (point != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (decimals > 0) {
    point = s.find('.');
    size_t have = point == std::string::npos ? 0 : s.size() - point - 1;
    if (have < decimals) {
      if (point == std::string::npos) s += '.';
      // Only as many as still fit the buffer.
      while (have < decimals && s.size() < sizeof strdBuffer - 1) {
        s += '0';
        ++have;
      }
    }
  }
  // Huge magnitudes do not fit as fixed-point text: exponent form instead of
  // a cut number.
  if (s.size() >= sizeof strdBuffer) s = crt_format("%e", value);
  sjis::CopyBounded(strdBuffer, sizeof strdBuffer, s.c_str());
  return strdBuffer;
}

char* scnvcf(const char* text) {
  if (!text) text = "";
  // Built on the stack: a dimension's figure is put through here at every
  // paint. A text never grows to more than twice its length.
  const size_t length = std::strlen(text);
  std::string spill;
  char small[256];
  char* out = small;
  if (2 * length + 1 > sizeof small) {
    spill.resize(2 * length + 1);
    out = &spill[0];
  }
  size_t n = 0;
  const char* p = text;
  if (*p == '-' || *p == '+') out[n++] = *p++;
  const char* intEnd = std::strchr(p, '.');
  if (!intEnd) intEnd = text + length;
  int digits = 0;
  for (const char* q = p; q < intEnd; ++q)
    if (IsDigit(*q)) ++digits;
  for (const char* q = p; *q; ++q) {
    out[n++] = *q;
    if (q < intEnd && IsDigit(*q)) {
      --digits;
      if (digits > 0 && digits % 3 == 0) out[n++] = ',';
    }
  }
  out[n] = '\0';
  if (n < sizeof cnvBuffer)
    std::memcpy(cnvBuffer, out, n + 1);
  else
    sjis::CopyBounded(cnvBuffer, sizeof cnvBuffer, out);
  return cnvBuffer;
}

char* sdiscnvcf(const char* text) {
  if (!text) text = "";
  std::string out;
  for (const char* q = text; *q; ++q)
    if (*q != ',') out += *q;
  sjis::CopyBounded(discnvBuffer, sizeof discnvBuffer, out.c_str());
  return discnvBuffer;
}

namespace {
// Leading blanks and signs (and points when allowed), then digits (and points
// when allowed) to the end. Any other byte, a double-byte character's
// included, refuses the text.
int IsNumberText(const char* text, bool points) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '+' || *p == '-' || (points && *p == '.')) ++p;
  for (; *p; ++p)
    if (!IsDigit(*p) && !(points && *p == '.')) return 0;
  return 1;
}
}  // namespace

int sisint(const char* text) { return IsNumberText(text, false); }
int sisnum(const char* text) { return IsNumberText(text, true); }
