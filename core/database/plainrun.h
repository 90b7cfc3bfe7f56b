// The records of the prim StartPrimData began, read in place for a caller
// that takes plain polylines itself: the general read decodes each record
// into an element and copies it out, several times the work of reading the
// point where it lies.
#pragma once

#include <algorithm>
#include <cstddef>

#include "core/database/filedata.h"

// The point records the general read of the prim StartPrimData began has
// still to read, in place (valid until the project's points change), with
// the factors that map them. Empty when the prim is linked or the window
// turned: only the general read maps those. Taking it moves nothing on, so
// the general read can still start from the first record.
struct CAD_PlainRun {
  const char* at = nullptr;
  size_t stride = 0;
  LONG count = 0;
  double ratio = 1.0, offsetX = 0.0, offsetY = 0.0;
  double lastX = 0.0, lastY = 0.0;  // the last point, where a line record starts
  double line[4] = {0, 0, 0, 0};    // the last line's ends
  bool lined = false;               // a line was read
  bool usable = false;

  const CAD_PointRec& operator[](LONG k) const {
    return *reinterpret_cast<const CAD_PointRec*>(at + size_t(k) * stride);
  }
};

inline CAD_PlainRun CAD_PrimDataInPlace(const CAD_FileData& f) {
  CAD_PlainRun r;
  const CAD_PrimTransform& t = f.m_dataTransform;
  if (t.Linked || t.Rotation) return r;
  const C_DIMEXT& pts = f.m_points;
  // A run that reaches past the point table ends where the table ends, as
  // the general read ends it.
  const LONG held = pts.m_region ? std::min<LONG>(pts.Count(), LONG(pts.m_reach)) : 0;
  const LONG first = f.m_dataCursor, end = std::min<LONG>(f.m_dataEnd, held);
  r.usable = true;
  if (first < 0 || end <= first) return r;
  r.at = pts.m_region + size_t(first) * pts.m_length;
  r.stride = pts.m_length;
  r.count = end - first;
  r.ratio = t.Ratio, r.offsetX = t.OffsetX, r.offsetY = t.OffsetY;
  r.lastX = t.LastX, r.lastY = t.LastY;
  return r;
}

// A record of the run as the general read takes it when it is a plain move
// or line point: 1 for a move (the read gives no element for it), 2 for a
// line, its ends in e[0..3]; the last point moved on. 0 for any other
// record, nothing changed: the prim is then for the general read.
inline int CAD_PlainPoint(CAD_PlainRun& r, const CAD_PointRec& rec, double* e) {
  const uint32_t code = rec.Code;
  if ((code & (STRING_DATA | POINT_DATA)) != POINT_DATA || !(code & (POINT_MOVE | POINT_LINE))) return 0;
  const double x = rec.X * r.ratio + r.offsetX, y = rec.Y * r.ratio + r.offsetY;
  int kind = 1;
  if (!(code & POINT_MOVE)) {
    e[0] = r.lastX, e[1] = r.lastY, e[2] = x, e[3] = y;
    kind = 2;
    std::copy(e, e + 4, r.line);
    r.lined = true;
  }
  r.lastX = x, r.lastY = y;
  return kind;
}

// The general read moved on past a run read whole, as though it had read
// it: the next prim's first line, with no move before it, starts at the
// run's last point.
inline void CAD_PrimDataReadPast(CAD_FileData& f, const CAD_PlainRun& r) {
  CAD_PrimTransform& t = f.m_dataTransform;
  t.LastX = r.lastX, t.LastY = r.lastY;
  t.Cursor += r.count;
  f.m_dataCursor = f.m_dataEnd;
  if (!r.lined) return;
  std::copy(r.line, r.line + 4, f.m_dataElement.E);
  f.m_dataElement.Kind = 2;
  f.m_queryDecoder.Dimension = 0;
}
