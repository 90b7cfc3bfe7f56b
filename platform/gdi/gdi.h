// GDI32 stand-in: device contexts, objects, raster operations, text, bitmaps, metafiles, printing.
#pragma once

#include "platform/base/wintypes.h"
