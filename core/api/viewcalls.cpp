/*
 * Keeps one process-wide paint mask that callers set and read.
 */
#include "core/api/viewcalls.h"

namespace {
int g_paintMask = 0;
}

void CLI_MaskPaint(int mask) { g_paintMask = mask; }
int CLI_MaskPaint() { return g_paintMask; }

void CLI_SetDrawWindowTitle(LONG, char*) {}
