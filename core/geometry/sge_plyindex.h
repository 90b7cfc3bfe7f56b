// A bounding-box tree over the edges of a closed polygon that classifies
// points exactly as SGE_RelPntPly_02 does (outside, inside, on an edge, at a
// vertex), in logarithmic rather than linear time per point, for the callers
// that test many points against one polygon. Internal; not exported as an
// SGE function.
#pragma once

namespace sge_detail {

class PlyIndex {
 public:
  PlyIndex() = default;
  ~PlyIndex() { Release(); }
  PlyIndex(const PlyIndex&) = delete;
  PlyIndex& operator=(const PlyIndex&) = delete;

  // Indexes the polygon (n points, the last repeating the first; n >= 4 and
  // the bounding box already known). False when memory runs out.
  bool Build(int n, const double* x, const double* y, double xmax, double ymax, double xmin, double ymin);
  // The SGE_PlyPntRel code of the point: 1 outside, 2 inside, 3 on an edge,
  // 4 at a vertex.
  int Classify(double px, double py) const;
  void Release();

 private:
  struct Node {
    int lo, hi;       // edges lo .. hi - 1
    int left, right;  // children, -1 for a leaf
    double x0, x1, y0, y1;
  };
  int Make(int lo, int hi);
  int OnBoundary(int node, double px, double py) const;
  double Sweep(int node, double px, double py) const;

  const double* x_ = nullptr;
  const double* y_ = nullptr;
  int edges_ = 0;
  double xmax_ = 0, ymax_ = 0, xmin_ = 0, ymin_ = 0;
  Node* nodes_ = nullptr;
  int used_ = 0, cap_ = 0;
};

// The entries the scratch store of SGE_InterLinPly2_02 holds (0 when released).
int LinPly2WorkCapacity();

}  // namespace sge_detail
