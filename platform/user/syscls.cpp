// The built-in window classes.
#include "platform/user/internal.h"

namespace userimpl {

void EnsureSystemClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // (classes join as their controls are built)
}

}  // namespace userimpl
