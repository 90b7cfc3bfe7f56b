// GDI32 stand-in: device contexts, objects, raster operations, text, bitmaps, metafiles, printing.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/gdi/gdidefs.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/gdi/printer.h"
