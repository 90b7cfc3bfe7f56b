/*
 * Holds the shared rectangle-zoom state, starting with no corner taken.
 */
#include "core/commands/zoomrect.h"

CAD_ZoomRectComClass ZoomRectCommand;
