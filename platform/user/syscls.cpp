// The built-in window classes.
#include "platform/user/internal.h"
#include "platform/user/mdi.h"

namespace userimpl {

void EnsureSystemClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterControlClasses();
  RegisterMdiClientClass();
}

}  // namespace userimpl
