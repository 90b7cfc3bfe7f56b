#include "core/elements/dispatch.h"

// The element commands come with their own piece; until then no id starts one.
int ELM_DispatchElementCommand(int) { return 0; }
