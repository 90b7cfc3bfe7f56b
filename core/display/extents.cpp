// Boxes of objects from the point records of their prims, in the drawing
// layer's world coordinates of the current window.
#include <cmath>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/prjutil.h"
#include "core/database/tables.h"
#include "core/display/windowdata.h"
#include "core/geometry/sge_positions.h"

namespace {

// Walks an object's chain of prims, takes each data point to the drawing layer through a LayerMap
// and grows one box around them. Apply must shift before it scales, since the offsets are in the
// prim layer's own units, and it turns last, about (0, 0). A default map leaves points unchanged.
struct LayerMap {
  double scale = 1.0, offX = 0.0, offY = 0.0, angle = 0.0;
  void Apply(double& x, double& y) const {
    x = (x + offX) * scale;
    y = (y + offY) * scale;
    if (std::fabs(angle) > 1e-5) {
      double rx, ry;
      SGE_PosRotPnt_02(0.0, 0.0, x, y, angle, &rx, &ry);
      x = rx;
      y = ry;
    }
  }
};

LayerMap MapFor(const CAD_PrimRec& p, int option) {
  LayerMap m;
  CAD_LayerRec pl;
  if (CurWindow && CurWindow->GetLayer(&pl, p.Layer) == 0 && pl.Scale != 0.0) {
    const CAD_LayerRec& d = CurWindow->DrawLayer();
    if (d.Scale != 0.0) {
      // With scales 2 (prim) and 4 (drawing) and X origins 10 and 4, scale is 2 and offX is 12, so
      // x = 6 becomes (6 + 12) * 2 = 36.
      m.scale = d.Scale / pl.Scale;
      m.offX = (pl.OriginX - d.OriginX) * pl.Scale;
      m.offY = (pl.OriginY - d.OriginY) * pl.Scale;
    }
    if (option == 1) m.angle = CurWindow->GetDrawAngle();
  }
  return m;
}

}  // namespace

LONG CAD_FileData::GetObjectRect(const CAD_ObjectRec* object, double* cx, double* cy,
                                 double* xmin, double* ymin, double* xmax, double* ymax,
                                 int option) {
  if (!object) return 0;
  double box[4] = {1e10, 1e10, -1e10, -1e10};
  bool any = false;
  LONG limit = m_prims.Count();
  // The step count ends the walk even if damaged Next values form a loop.
  for (LONG k = object->FirstPrim, steps = 0; k >= 0 && k < limit && steps < limit; ++steps) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, k, p)) break;
    // Moves on before the skip below, whose continue would otherwise stay on the same prim.
    k = p.Next;
    if (p.Flags & (PRIM_DELETE | PRIM_HIDE)) continue;
    LayerMap m = MapFor(p, option);
    // A link prim's points lie at its origin's placement.
    CAD_LinkRec L, O;
    bool link = (p.Flags & PRIM_LINK) && GetLink(p.Owner, &L) >= 0 && GetLink(L.Origin, &O) >= 0;
    for (LONG i = 0; i < p.PointCount; ++i) {
      CAD_PointRec r;
      if (!cad::Get(m_points, p.PointStart + i, r) || !(r.Code & POINT_DATA)) continue;
      double x = r.X, y = r.Y, rad = 0.0;
      CAD_PointRec next;
      // A centre's radius is the X of the record after it; without one the centre counts as a bare
      // point.
      if ((r.Code & CENTER_POINT) && cad::Get(m_points, p.PointStart + i + 1, next) &&
          (next.Code & LENGTH1_DATA))
        rad = next.X;
      if (link) {
        // Turns about the origin's point first, then shifts that point onto the link's.
        if (std::fabs(L.Angle) > 1e-5) SGE_PosRotPnt_02(O.X, O.Y, r.X, r.Y, L.Angle, &x, &y);
        x += L.X - O.X;
        y += L.Y - O.Y;
      }
      m.Apply(x, y);
      rad *= m.scale;
      double c[3] = {x, y, std::fabs(rad)};
      PRJ_ExtendRectCircle(c, box, 0);
      any = true;
    }
  }
  // Without a point the caller's values stay untouched.
  if (!any) return 0;
  if (xmin) *xmin = box[0];
  if (ymin) *ymin = box[1];
  if (xmax) *xmax = box[2];
  if (ymax) *ymax = box[3];
  if (cx) *cx = (box[0] + box[2]) / 2;
  if (cy) *cy = (box[1] + box[3]) / 2;
  return 1;
}
