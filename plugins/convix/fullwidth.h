// Single-byte characters of code page 932 in their full-width forms.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/sjis.h"

// The double-byte full-width form of a single byte (lead byte first), 0 for
// bytes without one (controls, lead bytes and the unused codes).
uint16_t CVX_FullWidthOf(unsigned char c);
// A text with every single-byte character replaced by its full-width form;
// double-byte characters and controls (a CR LF among them) stay.
std::string CVX_ToFullWidth(const std::string& text);
