// One attribute value to be written to an object: what the project's
// batch write and the programming interface's form of it take alike, so
// that a list of them passes through without a copy.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/wintypes.h"

struct CAD_AttributeWrite {
  LONG object;
  int16_t number;
  std::string value;
};
