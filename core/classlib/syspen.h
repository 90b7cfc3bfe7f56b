// Pens in the system colours, shared by the controls that draw their own
// frames.
#pragma once

#include "platform/gdi/gdi.h"

namespace clib_pens {

// A solid one-pixel pen of the system colour `index`, made once per colour and
// never deleted, so that a pen left selected in a context stays valid.
HPEN SysPen(int index);

}  // namespace clib_pens
