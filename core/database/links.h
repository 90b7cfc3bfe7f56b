// What the insertion of a link object takes from the copy buffer: the
// drawing angle at copy time and the attribute values of the copied source.
// The copy buffer sets these when it is present; without it the placement
// angle is taken as given and no values are copied.
#pragma once

#include "platform/base/wintypes.h"

class CAD_FileData;

extern double (*CAD_LinkBufferAngle)();
extern void (*CAD_LinkBufferValues)(CAD_FileData* file, LONG source, LONG linkObject);
