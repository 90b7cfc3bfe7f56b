// Where a window shows an external object: a stored point p on layer L is
// seen through the drawing layer D at (p + origin(L) - origin(D)) * scale(D).
#pragma once

#include "core/database/records.h"
#include "core/database/windowdata.h"

namespace extplace {

struct LayerPlace {
  double ox = 0.0;
  double oy = 0.0;
  double scale = 1.0;
};

// Origin and scale of a window layer; a layer the window lacks has none.
inline LayerPlace PlaceOf(CAD_WindowData* w, LONG index) {
  LayerPlace p;
  CAD_LayerRec l;
  if (w && w->GetLayer(&l, index) == 0) {
    p.ox = l.OriginX;
    p.oy = l.OriginY;
    p.scale = l.Scale;
  }
  return p;
}

// View position of a stored coordinate on layer l seen through d.
inline double ViewX(double p, const LayerPlace& l, const LayerPlace& d) { return (p + l.ox - d.ox) * d.scale; }
inline double ViewY(double p, const LayerPlace& l, const LayerPlace& d) { return (p + l.oy - d.oy) * d.scale; }

}  // namespace extplace
