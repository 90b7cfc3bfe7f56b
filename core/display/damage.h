// What a change of the drawing leaves to paint in a window: the client
// pixels that the changed prims covered before and cover now (inserted,
// deleted, moved, restored, highlighted, selected or let go of), so that
// painting only there, with every prim that meets it, gives the pixels of a
// full repaint. Also the area a paint is limited to, which the prim paint
// asks the prim index for instead of the whole view.
#pragma once

#include "platform/base/wintypes.h"

class CAD_WindowData;
class CAD_FileData;

namespace paintarea {

enum class Damage { kNone, kArea, kWhole };

// The client rectangle (left, top, right, bottom; right and bottom
// exclusive) that the changes since the window's last paint need painted
// again. kWhole when a change cannot be bounded here (external objects,
// groups, a turned view). Reads the pending lists without clearing them.
Damage Changed(CAD_WindowData& w, CAD_FileData& f, RECT* area);

// The window's selection and highlights as painted now: the next Changed
// compares with them. Called after every paint that draws the selection.
void NotePainted(CAD_WindowData& w, CAD_FileData& f);

// While one lives, the prim paint of the current window draws only prims
// whose box meets the client rectangle (widened by the reach of pens and
// marks), and a full paint leaves the window's visibility record as it was.
class Limit {
 public:
  Limit(CAD_WindowData& w, const RECT& area);
  ~Limit();
  Limit(const Limit&) = delete;
  Limit& operator=(const Limit&) = delete;
};

// While one lives, the device being painted shows the current window's
// client and nothing beyond it (a view's own context or a picture of its
// size): the plotter then leaves the cutting of lines at the view's edge to
// the device, whose clipping keeps each line's own pixels, so that a line
// draws the same pixels wherever the view's edges lie.
class ClientDevice {
 public:
  explicit ClientDevice(const CAD_WindowData& w);
  ~ClientDevice();
  ClientDevice(const ClientDevice&) = delete;
  ClientDevice& operator=(const ClientDevice&) = delete;
};
bool DeviceIsClient(const CAD_WindowData* w);
// The view rectangle (left, bottom, right, top in the view's units) of the
// window's box tests widened, on a device that shows only the client, by
// the reach of a prim's pixels beyond its box and the rounding of the
// rectangle: a prim that draws pixels at the window's edge is painted.
void WidenView(const CAD_WindowData& w, int* view);
// The window's view rectangle for the tests of what a curve, a fill or a
// text may draw, widened the same way.
void CullRect(const CAD_WindowData& w, double* rect);

// The limit in the view's units (left, bottom, right, top) for the window
// being painted; false when none is set.
bool Current(const CAD_WindowData* w, LONG* l, LONG* b, LONG* r, LONG* t);

}  // namespace paintarea
