// Drawing elements of a prim in its stored form, as the group operations
// measure them: boxes, distances and the test against a closed polygon.
//
// Curves are measured through division points. Ellipses and elliptic arcs
// are divided by a fixed count here, so that they have a box and a distance
// whether or not a drawing window is open and whatever its curve setting
// (a window in exact-curve mode gives no count at all).
#pragma once

#include <unordered_map>
#include <vector>

#include "core/database/primelements.h"
#include "core/database/records.h"
#include "core/geometry/geo_boxes.h"

class CAD_FileData;

// Division count of ellipses and elliptic arcs for measuring.
constexpr int GRP_CurveDivCount = 72;

struct GRP_Box {
  double xmin = 1e10, ymin = 1e10, xmax = -1e10, ymax = -1e10;
  void Add(double x, double y) { GEO_ExtendBox(x, y, &xmin, &ymin, &xmax, &ymax); }
  bool Empty() const { return xmin > xmax; }
};

// One drawing element; the kinds are those of the prim data: 2 line, 3 wide
// line, 4 circle (cx, cy, r), 5 arc (cx, cy, r, start, end, signed sweep),
// 7 text frame (its four corners in xs, ys), 8 dimension line, 9 point,
// 10 ellipse (cx, cy, ax, ay, e), 11 elliptic arc (cx, cy, ax, ay, start,
// sweep, e), 12 spline (its through points in xs, ys), 15 ray.
struct GRP_Element {
  int kind = 0;
  double v[7] = {0, 0, 0, 0, 0, 0, 0};
  std::vector<double> xs, ys;
};

// The element as a polyline (closed shapes repeat their first point); a
// point gives one vertex.
void GRP_ElementPolyline(const GRP_Element& e, std::vector<double>& xs, std::vector<double>& ys);
void GRP_ExtendBox(const GRP_Element& e, GRP_Box& box);
// A text element (kind 7) from its decoded values: origin, angle, width,
// height and alignment; the frame's four corners go to out.
void GRP_TextFrame(const double* values, GRP_Element& out);
// true, with the smallest distance from (x, y), when the element has one.
bool GRP_ElementDistance(const GRP_Element& e, double x, double y, double* dist);
// true when the element lies inside the closed polygon of n points or
// crosses its outline.
bool GRP_ElementTouchesPolygon(const GRP_Element& e, int n, const double* px, const double* py);

// Live members of every group, by group id: the prims that carry the id as
// group owner and the objects whose group field is the id.
// Members gathered once for a selection pass, one slot per group record, so
// that what is allocated follows the number of groups, never the size of
// an id read from a file.
struct CAD_GroupMembers {
  std::vector<std::vector<LONG>> prims;  // by slot
  std::vector<std::vector<LONG>> objects;
  std::unordered_map<LONG, LONG> slots;  // group id -> slot
  // The slot of a group id; -1 when no group record has it.
  LONG Slot(LONG id) const {
    auto it = slots.find(id);
    return it == slots.end() ? -1 : it->second;
  }
};

// Decodes the prim's point records into elements; fn returns false to stop.
template <class Fn>
void GRP_WalkElements(CAD_FileData& file, const CAD_PrimRec& prim, Fn fn);

// One point record at a time (the state of one prim's walk), through the
// element decoder on the stored coordinates.
class GRP_Decoder {
 public:
  // true when the record completes an element, which is then in out.
  bool Feed(const CAD_PointRec& rec, GRP_Element& out);
  // ----- Placed prims (prim painting) -----
  // Decodes through this transform instead of the stored form (a link
  // placement in the units of the prim's own layer).
  void SetTransform(const CAD_PrimTransform& t) { stored_ = t; }

 private:
  CAD_DecoderState state_;
  CAD_PrimTransform stored_;  // ratio 1, no offsets, no link, no rotation
  CAD_DrawElement el_;
  int splineCount_ = 0;
  std::vector<double> sx_, sy_;
};

#include "core/database/filedata.h"

template <class Fn>
void GRP_WalkElements(CAD_FileData& file, const CAD_PrimRec& prim, Fn fn) {
  LONG first = prim.PointStart, n = prim.PointCount;
  if (first < 0 || n <= 0) return;
  GRP_Decoder dec;
  GRP_Element e;
  LONG end = first + n;
  if (end > file.m_points.Count()) end = file.m_points.Count();
  for (LONG i = first; i < end; ++i) {
    const CAD_PointRec* rec = reinterpret_cast<const CAD_PointRec*>(file.m_points.Ptr(i));
    if (dec.Feed(*rec, e) && !fn(e)) return;
  }
}
