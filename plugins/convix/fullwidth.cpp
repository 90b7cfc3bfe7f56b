// The full-width forms of code page 932's single-byte characters, from the
// platform's table (_mbbtombc), which the ZEPLO export uses too. The DXF
// and DWG text imports share it.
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
