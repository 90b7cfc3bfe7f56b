// Point-in-polygon classification over a bounding-box tree of the edges.
//
// SGE_RelPntPly_02 takes, in edge order, the first edge that the point lies on
// (within 0.01 of it), and otherwise sums the signed angles that the edges
// subtend at the point. The tree answers both the same way: a subtree whose
// box, widened by more than the on-edge reach, leaves the point out holds no
// edge that the point lies on, and its edges, lying in a convex box without
// the point, subtend together just the angle between its first and last
// vertex, so it adds that one angle in place of its edges' angles.
#include "core/geometry/sge_plyindex.h"

#include <cmath>
#include <cstdlib>

#include "core/geometry/sge.h"

namespace sge_detail {

namespace {
constexpr int kLeaf = 8;         // edges per leaf
constexpr double kReach = 0.02;  // beyond any on-edge or coincidence tolerance
}  // namespace

void PlyIndex::Release() {
  std::free(nodes_);
  nodes_ = nullptr;
  used_ = cap_ = 0;
}

int PlyIndex::Make(int lo, int hi) {
  const int id = used_++;
  Node& n = nodes_[id];
  n.lo = lo;
  n.hi = hi;
  if (hi - lo <= kLeaf) {
    n.left = n.right = -1;
    double x0 = x_[lo], x1 = x_[lo], y0 = y_[lo], y1 = y_[lo];
    for (int i = lo + 1; i <= hi; ++i) {
      if (x_[i] < x0) x0 = x_[i];
      if (x_[i] > x1) x1 = x_[i];
      if (y_[i] < y0) y0 = y_[i];
      if (y_[i] > y1) y1 = y_[i];
    }
    n.x0 = x0;
    n.x1 = x1;
    n.y0 = y0;
    n.y1 = y1;
    return id;
  }
  const int mid = lo + (hi - lo) / 2;
  const int l = Make(lo, mid);
  const int r = Make(mid, hi);
  Node& m = nodes_[id];
  m.left = l;
  m.right = r;
  m.x0 = std::fmin(nodes_[l].x0, nodes_[r].x0);
  m.x1 = std::fmax(nodes_[l].x1, nodes_[r].x1);
  m.y0 = std::fmin(nodes_[l].y0, nodes_[r].y0);
  m.y1 = std::fmax(nodes_[l].y1, nodes_[r].y1);
  return id;
}

bool PlyIndex::Build(int n, const double* x, const double* y, double xmax, double ymax, double xmin, double ymin) {
  x_ = x;
  y_ = y;
  edges_ = n - 1;
  xmax_ = xmax;
  ymax_ = ymax;
  xmin_ = xmin;
  ymin_ = ymin;
  // Leaves hold 4 to 8 edges (a range over 8 is halved), so at most
  // edges/4 + 1 leaves and twice as many nodes.
  const int need = edges_ / 2 + 8;
  if (need > cap_) {
    Release();
    nodes_ = static_cast<Node*>(std::malloc(sizeof(Node) * size_t(need)));
    if (!nodes_) return false;
    cap_ = need;
  }
  used_ = 0;
  Make(0, edges_);
  return true;
}

// The code of the first edge, in order, that the point lies on; 0 for none.
int PlyIndex::OnBoundary(int id, double px, double py) const {
  const Node& n = nodes_[id];
  if (px < n.x0 - kReach || px > n.x1 + kReach || py < n.y0 - kReach || py > n.y1 + kReach) return 0;
  if (n.left < 0) {
    for (int i = n.lo; i < n.hi; ++i) {
      const int rel = SGE_RelLinPnt_02(x_[i], y_[i], x_[i + 1], y_[i + 1], px, py);
      if (rel == 3) return 3;
      if (rel == 4 || rel == 5) return 4;
    }
    return 0;
  }
  const int l = OnBoundary(n.left, px, py);
  return l ? l : OnBoundary(n.right, px, py);
}

double PlyIndex::Sweep(int id, double px, double py) const {
  const Node& n = nodes_[id];
  double a, sa;
  if (px < n.x0 - kReach || px > n.x1 + kReach || py < n.y0 - kReach || py > n.y1 + kReach)
    return SGE_Angle3Pnt_02(px, py, x_[n.lo], y_[n.lo], x_[n.hi], y_[n.hi], &a, &sa) == 0 ? sa : 0.0;
  if (n.left < 0) {
    double sum = 0.0;
    for (int i = n.lo; i < n.hi; ++i)
      if (SGE_Angle3Pnt_02(px, py, x_[i], y_[i], x_[i + 1], y_[i + 1], &a, &sa) == 0) sum += sa;
    return sum;
  }
  return Sweep(n.left, px, py) + Sweep(n.right, px, py);
}

int PlyIndex::Classify(double px, double py) const {
  if (px > xmax_ + SGE_EPS_LEN || px < xmin_ - SGE_EPS_LEN || py > ymax_ + SGE_EPS_LEN || py < ymin_ - SGE_EPS_LEN)
    return 1;
  if (edges_ < 1 || used_ == 0) return 1;
  const int on = OnBoundary(0, px, py);
  if (on) return on;
  return std::fabs(Sweep(0, px, py)) > SGE_PI ? 2 : 1;
}

}  // namespace sge_detail
