// Boxes of objects from the point records of their prims, in the drawing
// layer's world coordinates of the current window.
#include <algorithm>
#include <cmath>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/prjutil.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/sge_positions.h"

namespace {

// Takes a point from its prim's layer to the drawing layer: offset first, then scale, then a turn
// about (0, 0). The defaults leave a point where it is.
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

// The offset is added before the scaling, so it is held in the prim layer's own units. With
// pl.Scale 2, d.Scale 1, origins 10 and 4 and x = 6, offX is (10 - 4) * 2 = 12 and Apply gives (6
// + 12) * 0.5 = 9. Without a window, a layer record or two nonzero scales, scale and offsets stay
// neutral.
LayerMap MapFor(const CAD_PrimRec& p, int option) {
  LayerMap m;
  CAD_LayerRec pl;
  if (CurWindow && CurWindow->GetLayer(&pl, p.Layer) == 0 && pl.Scale != 0.0) {
    const CAD_LayerRec& d = CurWindow->DrawLayer();
    if (d.Scale != 0.0) {
      m.scale = d.Scale / pl.Scale;
      m.offX = (pl.OriginX - d.OriginX) * pl.Scale;
      m.offY = (pl.OriginY - d.OriginY) * pl.Scale;
    }
    if (option == 1) m.angle = CurWindow->GetDrawAngle();
  }
  return m;
}

}  // namespace

// Returns 1 once at least one data point has counted. Otherwise it returns 0 and the outputs keep
// what the caller had in them.
LONG CAD_FileData::GetObjectRect(const CAD_ObjectRec* object, double* cx, double* cy, double* xmin, double* ymin,
                                 double* xmax, double* ymax, int option) {
  if (!object) return 0;
  double box[4] = {1e10, 1e10, -1e10, -1e10};
  bool any = false;
  LONG limit = m_prims.Count();
  // The step count ends a chain that loops back on itself; the index test ends one that points
  // outside the list.
  for (LONG k = object->FirstPrim, steps = 0; k >= 0 && k < limit && steps < limit; ++steps) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, k, p)) break;
    // Taken before the skip below, so that a deleted or hidden prim still leads on to the next
    // one.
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
      // The radius stands in X of the record right after the centre point. Other points count with
      // radius 0.
      if ((r.Code & CENTER_POINT) && cad::Get(m_points, p.PointStart + i + 1, next) && (next.Code & LENGTH1_DATA))
        rad = next.X;
      if (link) {
        // The point is turned about the origin link's position, then shifted by the distance
        // between the two links. With O at (10, 0), L at (30, 5) and no angle, the point (12, 0)
        // lands on (32, 5).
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
  if (!any) return 0;
  if (xmin) *xmin = box[0];
  if (ymin) *ymin = box[1];
  if (xmax) *xmax = box[2];
  if (ymax) *ymax = box[3];
  if (cx) *cx = (box[0] + box[2]) / 2;
  if (cy) *cy = (box[1] + box[3]) / 2;
  return 1;
}

// The extent of the data shown in the current window: prim boxes taken
// through their layers onto a layer of the given scale whose origin is
// (x0, y0), then turned by the drawing angle.
int CAD_FileData::GetDataArea(double factor, double x0, double y0, double* minX, double* minY, double* maxX,
                              double* maxY) {
  CAD_WindowData* w = CurWindow;
  if (!w) return 0;
  double box[4] = {1e10, 1e10, -1e10, -1e10};
  bool any = false;
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, i, p) || (p.Flags & (PRIM_DELETE | PRIM_HIDE))) continue;
    LONG mode;
    // The reference file's prims are all placed through the window's layer 0, while their
    // visibility comes from the file's own layer records. This loop leaves the window's work layer
    // changed.
    if (this == CurReferFile) {
      w->SetWorkLayer(0);
      CAD_LayerRec l;
      if (!cad::Get(m_layers, p.Layer, l)) continue;
      mode = l.Mode == CAD_LAYER_UNUSED ? CAD_LAYER_HIDDEN : l.Mode;
    } else {
      w->SetWorkLayer(p.Layer);
      if (w->GetWorkLayerIdx() != p.Layer) continue;  // no such layer in the window
      mode = w->GetWorkLayerMode();
    }
    double k = w->GetWorkLayerScale();
    if (std::fabs(k) < 1e-10) continue;
    // With factor 2, layer scale 4, layer origin 10, x0 4 and MinX 8, s is 0.5, dx is 12 and the
    // left edge becomes 16.
    const double s = factor / k;
    const double dx = (w->GetWorkLayerOriginX() - x0) * factor;
    const double dy = (w->GetWorkLayerOriginY() - y0) * factor;
    if (mode == CAD_LAYER_HIDDEN || p.MinX <= -1000000001) continue;
    const double c[4] = {p.MinX * s + dx, p.MinY * s + dy, p.MaxX * s + dx, p.MaxY * s + dy};
    // Both corners go into each minimum and maximum because a negative scale swaps them.
    box[0] = std::min(box[0], std::min(c[0], c[2]));
    box[1] = std::min(box[1], std::min(c[1], c[3]));
    box[2] = std::max(box[2], std::max(c[0], c[2]));
    box[3] = std::max(box[3], std::max(c[1], c[3]));
    any = true;
  }
  if (!any) return 0;
  const double a = w->GetDrawAngle();
  if (std::fabs(a) > 1e-5) {
    // All four corners are turned and boxed again, so the result can be larger than the data: a
    // square of side 2 turned by an eighth of a circle gives a box about 2.83 wide.
    const double xs[4] = {box[0], box[0], box[2], box[2]}, ys[4] = {box[1], box[3], box[3], box[1]};
    double r[4] = {1e10, 1e10, -1e10, -1e10};
    for (int i = 0; i < 4; ++i) {
      double x, y;
      SGE_PosRotPnt_02(0.0, 0.0, xs[i], ys[i], a, &x, &y);
      r[0] = std::min(r[0], x);
      r[1] = std::min(r[1], y);
      r[2] = std::max(r[2], x);
      r[3] = std::max(r[3], y);
    }
    std::copy(r, r + 4, box);
  }
  if (minX) *minX = box[0];
  if (minY) *minY = box[1];
  if (maxX) *maxX = box[2];
  if (maxY) *maxY = box[3];
  return 1;
}
