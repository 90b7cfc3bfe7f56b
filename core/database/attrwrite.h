// One attribute value to be written to an object: what the project's
// batch write and the programming interface's form of it take alike, so
// that a list of them passes through without a copy. The value is the
// caller's text, kept until the write returns.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

struct CAD_AttributeWrite {
  LONG object;
  int16_t number;
  const char* value;
};
