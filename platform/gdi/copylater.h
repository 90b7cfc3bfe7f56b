// A copy of pixels made later, for a view that paints straight on its
// screen and keeps its picture by a copy from it (platform/gdi/blt.cpp).
#pragma once

#include "platform/gdi/gdi.h"

// BitBlt(to, x, y, w, h, from, xs, ys, SRCCOPY), made when either
// context's bitmap is next reached in any way but a reading of the source's
// pixels for a screen (TekumaBitmapPixels), a context made on it, or a
// drawing on the source through a context whose clip lies wholly within
// the parts `now` (count of them, in the destination's coordinates), which
// are copied at once: a view that paints straight on the screen keeps its
// picture so, without a copy until something draws over it beyond what it
// draws over the picture itself. With a second processor the device worker
// copies the rest at once, beside the caller. One at a time: the next makes
// this one first. FALSE, nothing done, when a mapping scales, a context
// records, both draw into one bitmap, either is a DIB section (whose bits
// its caller reads and writes without a call) or not of 32-bit pixels.
BOOL TekumaCopyLater(HDC to, int x, int y, int w, int h, HDC from, int xs, int ys, const RECT* now = nullptr,
                     int count = 0);
// The copy still to be made into the context's bitmap let go: its pixels
// are about to be painted whole.
void TekumaDropLaterCopy(HDC to);
// Whether the context draws on every pixel of the rectangle (its clip and
// the bitmap hold it all, the mapping does not scale, it records nothing).
BOOL TekumaClipHolds(HDC dc, int x, int y, int w, int h);
