// The full-width forms of code page 932's single-byte characters: the
// printable ASCII range (blank, the yen sign at 0x5C and the overline at
// 0x7E as JIS X 0201 shows them) and the half-width katakana with their
// sound marks. The DXF and DWG text imports share it.
#include "plugins/convix/fullwidth.h"

#include "platform/base/jis.h"

uint16_t CVX_FullWidthOf(unsigned char c) {
  const unsigned int w = _mbbtombc(c);
  return w > 0xFF ? static_cast<uint16_t>(w) : 0;
}
std::string CVX_ToFullWidth(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (sjis::IsLead(c) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
      continue;
    }
    const uint16_t w = CVX_FullWidthOf(c);
    if (w) {
      out += static_cast<char>(w >> 8);
      out += static_cast<char>(w & 0xFF);
    } else {
      out += text[i];
    }
  }
  return out;
}
