// GDI32 stand-in: the one call of an upright box's outline, for the paint's
// boxes drawn in place of texts too small to draw.
#pragma once

#include "platform/gdi/gdidefs.h"

// Polyline(dc, {(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)}, 5) as
// one call: the same pixels and records, the context looked up once.
BOOL TekumaUprightBox(HDC dc, int x0, int y0, int x1, int y1);
