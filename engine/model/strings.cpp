/*
 * Upper-cases text without breaking Shift-JIS pairs, copies text into fixed buffers, and converts
 * lineweights to and from their index through one shared table.
 */
#include "engine/model/strings.h"

#include <cstring>

namespace {

// Lead byte of a Shift-JIS double-byte character: its trail byte is never a
// character of its own (it may be an ASCII letter's code).
inline bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

void RWE_StrUpper(char* text) noexcept {
  if (!text) return;
  auto* p = reinterpret_cast<unsigned char*>(text);
  while (*p) {
    if (IsLead(*p)) {
      // A lead byte just before the terminator has no trail byte; a step of two would run past the
      // end.
      if (!p[1]) break;
      p += 2;
      continue;
    }
    *p = Upper(*p);
    ++p;
  }
}

void RWE_CopyTextToBuffer(char* buf, size_t size, const char* text) noexcept {
  if (!buf || size == 0) return;
  size_t len = text ? std::strlen(text) : 0;
  if (len > size - 1) len = size - 1;
  if (len) std::memcpy(buf, text, len);
  std::memset(buf + len, 0, size - len);
}

namespace {
// Entries 0 to 23 must keep rising, since the interval search below relies on it; the entries from
// 24 on are negative and are matched by hand.
const int16_t kLineWeights[32] = {0,  5,   9,   13,  15,  18,  20,  25,  30, 35, 40, 50, 53, 60, 70, 80,
                                  90, 100, 106, 120, 140, 158, 200, 211, -1, -1, -1, -1, -1, -1, -2, -3};
}

int16_t RWE_LineWeightFromIndex(int16_t index) noexcept { return index >= 0 && index < 32 ? kLineWeights[index] : -3; }

int16_t RWE_LineWeightToIndex(int16_t* lineweight) noexcept {
  if (!lineweight) return 29;
  int16_t w = *lineweight;
  int16_t index = 29;
  if (w == -1)
    index = 29;
  else if (w == -2)
    index = 30;
  else if (w == -3)
    index = 31;
  else if (w >= 211)
    index = 23;
  else if (w >= 0) {
    for (int16_t i = 0; i < 23; ++i) {
      if (w == kLineWeights[i]) {
        index = i;
        break;
      }
      if (w > kLineWeights[i] && w < kLineWeights[i + 1]) {
        double mean = (kLineWeights[i] + kLineWeights[i + 1]) / 2.0;
        // The nearer entry wins and a tie goes down: 10 lies between 9 and 13, mean 11, so it
        // gives index 2; 12 gives index 3.
        index = w <= mean ? i : static_cast<int16_t>(i + 1);
        break;
      }
    }
  }
  *lineweight = kLineWeights[index];
  return index;
}
