// Screen metrics of the class library.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

class C_DISPLAY {
 public:
  // GetDeviceCaps(index) of an information context for the display.
  int Get(int index);
  int Width();
  int Height();
  // Height of a horizontal scroll bar / width of a vertical one.
  int HScrollWidth();
  int VScrollWidth();
};

class C_SYSTEMFONT {
 public:
  // Reads the display font's height and widest character.
  void Get();
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  int32_t m_width = 0;
  int32_t m_height = 0;
};

extern C_DISPLAY Display;
extern C_SYSTEMFONT SystemFont;
