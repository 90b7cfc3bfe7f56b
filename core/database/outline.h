// The outline of a prim as a kind-coded path: the painter collects it once
// per prim and hands it to filling, pattern hatching and the line-end marks.
// Segments by kind, with their values in one array:
//   1 vertex        x, y (consecutive vertices make line segments)
//   2 arc           centre x, centre y, radius, start, sweep
//   3 circle        centre x, centre y, radius
//   4 elliptic arc  centre x, centre y, axis x, axis y, start, sweep, eccentricity
//   5 ellipse       centre x, centre y, axis x, axis y, eccentricity
//   6 spline point  x, y
// Coordinates are world coordinates of the drawing layer.
//
// The buffer is reused from prim to prim; it starts with room for 1,000
// segments and 3,000 values and grows beyond that (a prim's point count is
// not bounded), so no prim loses its outline and nothing is written past the
// arrays.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry/geo_path.h"  // CAD_PathSegKind

// Number of values of a segment kind; 0 for an unknown kind.
int CAD_PathSegValues(char kind);

class CAD_OutlinePath {
 public:
  CAD_OutlinePath();

  void Clear();
  int32_t Count() const { return static_cast<int32_t>(m_kinds.size()); }
  int32_t ValueCount() const { return static_cast<int32_t>(m_values.size()); }
  bool Empty() const { return m_kinds.empty(); }
  // The arrays in the form the geometry functions take (valid until the
  // next addition).
  const char* Kinds() const { return m_kinds.data(); }
  const double* Values() const { return m_values.data(); }
  char* Kinds() { return m_kinds.data(); }
  double* Values() { return m_values.data(); }
  char Kind(int32_t segment) const { return m_kinds[segment]; }
  // Index of the first value of a segment (the values of the segments before
  // it skipped); -1 outside the path.
  int32_t ValueIndex(int32_t segment) const;

  // Appends one segment; false (and nothing appended) for an unknown kind.
  bool Add(char kind, const double* values);
  void AddVertex(double x, double y);
  void AddArc(double cx, double cy, double r, double start, double sweep);
  void AddCircle(double cx, double cy, double r);
  void AddEllipseArc(double cx, double cy, double ax, double ay, double start, double sweep, double e);
  void AddEllipse(double cx, double cy, double ax, double ay, double e);

 private:
  std::vector<char> m_kinds;
  std::vector<double> m_values;
};
