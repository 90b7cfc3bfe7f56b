// The plotter's way for the commonest prim of a paint, shared by the prim
// painter (drawprim.cpp) and the plotter (plotter.cpp).
#pragma once

#include <cstddef>

#include "core/database/windowdata.h"

class CAD_FileData;

// A prim's run of point records (n of them, step bytes apart from at) put
// through the layer transform (x * ratio + offsetX, y * ratio + offsetY)
// and plotted as PolyMoveTo / PolyLineTo into the empty buffer followed by
// FlushPolyBuffer would plot them: the answer is FlushPolyBuffer's. A run
// of any other point than a plain start (first only) or line, or of more
// points than the buffer holds (CAD_POLY_POINTS), answers -1
// with the buffer left empty and nothing drawn. Where the window's plot
// settings are held for the paint, each point is tested against the view
// and mapped to the device as it is read, rather than stored and read
// back for the flush.
int CAD_PlotPlainRun(CAD_WindowData& w, const char* at, size_t step, LONG n, double ratio, double offsetX,
                     double offsetY);

// DrawPrim(&prim, nullptr, view, A, B, 0, 0, 1) into w, the current window:
// the paint's walk draws its prims without fill so, and the tests of the
// arguments it never gives are left out.
LONG CAD_PaintUnfilledPrim(CAD_FileData& f, CAD_WindowData& w, const CAD_PrimRec& prim, double A, double B);
