// The built-in window classes.
#include "platform/user/internal.h"

namespace userimpl {

void EnsureSystemClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterControlClasses();
}

}  // namespace userimpl
