// The kind-coded outline path of a prim.
#include "core/database/outline.h"

namespace {

// Room kept from the start, so that ordinary prims never make the buffer grow.
constexpr int kSegmentRoom = 1000;
constexpr int kValueRoom = 3000;

}  // namespace

int CAD_PathSegValues(char kind) { return GEO_PathEntrySize(kind); }

CAD_OutlinePath::CAD_OutlinePath() {
  m_kinds.reserve(kSegmentRoom);
  m_values.reserve(kValueRoom);
}

// Clearing a vector keeps its capacity, so the room reserved at construction serves the next prim
// too.
void CAD_OutlinePath::Clear() {
  m_kinds.clear();
  m_values.clear();
}

// Adds up the sizes from the start, so the cost grows with the segment number. For vertex, arc,
// circle, segment 2 starts at 2 + 5 = 7.
int32_t CAD_OutlinePath::ValueIndex(int32_t segment) const {
  if (segment < 0 || segment >= Count()) return -1;
  int32_t at = 0;
  for (int32_t i = 0; i < segment; ++i) at += CAD_PathSegValues(m_kinds[i]);
  return at;
}

bool CAD_OutlinePath::Add(char kind, const double* values) {
  const int n = CAD_PathSegValues(kind);
  // Both tests come before either array changes, so kinds and values stay in step.
  if (n == 0 || !values) return false;
  m_kinds.push_back(kind);
  m_values.insert(m_values.end(), values, values + n);
  return true;
}

void CAD_OutlinePath::AddVertex(double x, double y) {
  const double v[2] = {x, y};
  Add(CAD_PATH_VERTEX, v);
}

void CAD_OutlinePath::AddArc(double cx, double cy, double r, double start, double sweep) {
  const double v[5] = {cx, cy, r, start, sweep};
  Add(CAD_PATH_ARC, v);
}

void CAD_OutlinePath::AddCircle(double cx, double cy, double r) {
  const double v[3] = {cx, cy, r};
  Add(CAD_PATH_CIRCLE, v);
}

void CAD_OutlinePath::AddEllipseArc(double cx, double cy, double ax, double ay, double start, double sweep, double e) {
  const double v[7] = {cx, cy, ax, ay, start, sweep, e};
  Add(CAD_PATH_ELLIPSE_ARC, v);
}

// Takes five values like an arc, so only the kind tells the two apart; start and sweep are left
// out because the ellipse is whole.
void CAD_OutlinePath::AddEllipse(double cx, double cy, double ax, double ay, double e) {
  const double v[5] = {cx, cy, ax, ay, e};
  Add(CAD_PATH_ELLIPSE, v);
}
