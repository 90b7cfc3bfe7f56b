#include "core/classlib/input.h"

C_MOUSE::~C_MOUSE() {
  m_capture = nullptr;
}
