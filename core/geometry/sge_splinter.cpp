// Intersections with spline polylines, edge by edge.
#include "core/geometry/sge_splinter.h"

#include <cmath>
#include <cstdlib>

#include "core/geometry/sge.h"
#include "core/geometry/sge_detail.h"

using sge_detail::Coincide;

namespace {

// Meets a segment, a circle or arc, an ellipse or elliptic arc, or a second polyline with a
// polyline one edge at a time, and folds the edge findings into one code from 1 to 4. Segments go
// through LinEdge, which raises flags and appends points. Curves go through CurveSpl, which also
// tallies the side of the curve on which edges lie, so that a passage through a vertex can still
// count as a crossing. Two polylines repeat the segment case for the edges of the first, with a
// box tree picking candidate edges of the second.
constexpr int kEdgeRoom = 10;  // points of one edge of the first spline

// A point list in caller's arrays, with an optional bound.
struct Points {
  double* x;
  double* y;
  int n = 0;
  int cap = -1;  // no bound
  bool over = false;
  Points(double* ox, double* oy, int room = -1) : x(ox), y(oy), cap(room) {}
  void Add(double px, double py) {
    // A point past the bound is dropped and remembered in over. Without a bound nothing stops the
    // writing, so the caller's arrays must have room for every point found.
    if (cap >= 0 && n >= cap) {
      over = true;
      return;
    }
    x[n] = px;
    y[n] = py;
    ++n;
  }
  void AddNew(double px, double py) {
    // Two neighbouring edges can both report the vertex they share, and a closed polyline can
    // report its starting vertex again at its last edge, hence the tests against the last and the
    // first point. A repeat of a point in between is stored again.
    if (n > 0 && (Coincide(px, py, x[0], y[0]) || Coincide(px, py, x[n - 1], y[n - 1]))) return;
    Add(px, py);
  }
};

struct LinSplFlags {
  bool cross = false, end = false, vertex = false;
  // The strongest finding wins: a single crossing gives 1 whatever else was met.
  int Result() const { return cross ? 1 : end ? 2 : vertex ? 3 : 4; }
};

// One edge of the spline against the segment.
void LinEdge(double x1, double y1, double x2, double y2, double ex1, double ey1, double ex2, double ey2, LinSplFlags& f,
             Points& out) {
  double px, py;
  switch (SGE_InterLinLin_02(x1, y1, x2, y2, ex1, ey1, ex2, ey2, &px, &py)) {
    case 1:
      f.cross = true;
      out.Add(px, py);
      break;
    case 2:
    case 8:
    case 9:
      f.vertex = true;
      out.AddNew(px, py);
      break;
    case 5:
      f.end = true;
      out.Add(px, py);
      break;
    // Raises the flag without storing a point, so a result of 2 can come with a count of 0.
    case -3: f.end = true; break;
    default: break;
  }
}

// A tree of boxes over the edges of a polyline. Each edge's box is widened by
// the reach within which the segment meeting can report anything: the
// coincidence tolerances, and for the parallel test, which bounds the
// unnormalised cross product by 0.001, the sideways drift 0.001/|edge| that a
// segment "parallel" to the edge may have along the edge's line.
class EdgeTree {
 public:
  ~EdgeTree() { std::free(nodes_); }
  // Keeps the pointers and not the points, so x and y must outlive the tree. n must be at least 2,
  // because a leaf reads its first edge unconditionally. After false there are no nodes and Visit
  // must not be called.
  bool Build(int n, const double* x, const double* y) {
    x_ = x;
    y_ = y;
    edges_ = n - 1;
    // Make halves ranges of more than 8 edges, so a leaf below the root holds at least 4 and the
    // nodes number fewer than edges / 2; the 8 covers small trees. With 9 edges the halves hold 4
    // and 5, which makes 3 nodes in a room of 12. Another leaf size in Make needs another bound
    // here.
    const int need = edges_ / 2 + 8;
    nodes_ = static_cast<Node*>(std::malloc(sizeof(Node) * size_t(need)));
    if (!nodes_) return false;
    used_ = 0;
    Make(0, edges_);
    return true;
  }
  // Calls f(edge) for each edge whose widened box meets the box, in order.
  template <class F>
  void Visit(double x0, double x1, double y0, double y1, F&& f) const {
    Walk(0, x0, x1, y0, y1, f);
  }

 private:
  struct Node {
    int lo, hi, left, right;
    double x0, x1, y0, y1;
  };
  static double Reach(double dx, double dy) {
    const double len = std::sqrt(dx * dx + dy * dy);
    // An edge of length 0.1 is widened by 0.01 + 0.011 = 0.021. A zero-length edge gets a
    // practically boundless box, so the tree does not skip it and LinEdge decides.
    return 0.01 + (len > 0.0 ? 0.0011 / len : 1e300);
  }
  void EdgeBox(int i, double* b) const {
    const double dx = x_[i + 1] - x_[i], dy = y_[i + 1] - y_[i], m = Reach(dx, dy);
    b[0] = std::fmin(x_[i], x_[i + 1]) - m;
    b[1] = std::fmax(x_[i], x_[i + 1]) + m;
    b[2] = std::fmin(y_[i], y_[i + 1]) - m;
    b[3] = std::fmax(y_[i], y_[i + 1]) + m;
  }
  int Make(int lo, int hi) {
    // The number is taken before the children are made, which gives the root 0, where Visit
    // starts.
    const int id = used_++;
    nodes_[id].lo = lo;
    nodes_[id].hi = hi;
    if (hi - lo <= 8) {
      nodes_[id].left = nodes_[id].right = -1;
      double b[4];
      EdgeBox(lo, b);
      double x0 = b[0], x1 = b[1], y0 = b[2], y1 = b[3];
      for (int i = lo + 1; i < hi; ++i) {
        EdgeBox(i, b);
        x0 = std::fmin(x0, b[0]);
        x1 = std::fmax(x1, b[1]);
        y0 = std::fmin(y0, b[2]);
        y1 = std::fmax(y1, b[3]);
      }
      nodes_[id].x0 = x0;
      nodes_[id].x1 = x1;
      nodes_[id].y0 = y0;
      nodes_[id].y1 = y1;
      return id;
    }
    const int mid = lo + (hi - lo) / 2;
    const int l = Make(lo, mid), r = Make(mid, hi);
    Node& nd = nodes_[id];
    nd.left = l;
    nd.right = r;
    nd.x0 = std::fmin(nodes_[l].x0, nodes_[r].x0);
    nd.x1 = std::fmax(nodes_[l].x1, nodes_[r].x1);
    nd.y0 = std::fmin(nodes_[l].y0, nodes_[r].y0);
    nd.y1 = std::fmax(nodes_[l].y1, nodes_[r].y1);
    return id;
  }
  template <class F>
  void Walk(int id, double x0, double x1, double y0, double y1, F& f) const {
    const Node& nd = nodes_[id];
    if (x1 < nd.x0 || x0 > nd.x1 || y1 < nd.y0 || y0 > nd.y1) return;
    if (nd.left < 0) {
      double b[4];
      for (int i = nd.lo; i < nd.hi; ++i) {
        EdgeBox(i, b);
        // The leaf's box covers its edges together, so each edge is tested again by its own box.
        // Boxes that just touch count as meeting.
        if (!(x1 < b[0] || x0 > b[1] || y1 < b[2] || y0 > b[3])) f(i);
      }
      return;
    }
    // Left before right keeps the calls in ascending edge order, on which the dropping of repeats
    // in AddNew depends.
    Walk(nd.left, x0, x1, y0, y1, f);
    Walk(nd.right, x0, x1, y0, y1, f);
  }

  const double* x_ = nullptr;
  const double* y_ = nullptr;
  int edges_ = 0;
  Node* nodes_ = nullptr;
  int used_ = 0;
};

// The figure a curve function meets the edges with.
struct Curve {
  int kind;  // 0 circle, 1 arc, 2 ellipse, 3 elliptic arc
  // The entry points fill this struct by position, so the order of the fields must match their
  // initialisers; fields that a kind does not use are 0.
  double cx, cy, r, ax, ay, start, sweep, e;
  double S[2], E[2];
  bool IsArc() const { return kind == 1 || kind == 3; }
  int Edge(double x1, double y1, double x2, double y2, int* n, double* xa, double* ya, double* xb, double* yb) const {
    int rel;
    switch (kind) {
      case 0: return SGE_InterLinCir_02(x1, y1, x2, y2, cx, cy, r, &rel, n, xa, ya, xb, yb);
      case 1: return SGE_InterLinArc_02(x1, y1, x2, y2, cx, cy, r, start, sweep, n, xa, ya, xb, yb);
      case 2: return SGE_InterLinElp_02(x1, y1, x2, y2, cx, cy, ax, ay, e, n, xa, ya, xb, yb);
      default: return SGE_InterLinEArc_02(x1, y1, x2, y2, cx, cy, ax, ay, start, sweep, e, n, xa, ya, xb, yb);
    }
  }
  bool Outside(double px, double py) const {
    // Tests against the full circle or ellipse, not the swept part. The caller asks this for arcs
    // only, so a kind other than 1 is an elliptic arc here.
    if (kind == 1) return SGE_RelPntCir_02(px, py, cx, cy, r) == 3;
    return SGE_RelPntElp_02(px, py, cx, cy, ax, ay, e, SGE_EPS_FINE) == 3;
  }
};

// Classifies the meetings of all edges with one curve. As used below, SGE_RelLinPnt_02 gives 3 for
// a point inside the edge, 4 for its first end and 5 for its second. in and outc count vertex
// meetings whose edge runs inside or outside the curve. They run over the whole polyline and are
// weighed after the last edge.
int CurveSpl(const Curve& cv, int n, const double* x, const double* y, int* count, double* ox, double* oy) {
  Points out(ox, oy);
  bool cross = false, touch = false, vertex = false;
  int in = 0, outc = 0;
  auto crossing = [&](double px, double py) {
    // Meeting an edge at the very end of an arc is a touch, since the arc does not go on to the
    // other side.
    if (cv.IsArc() && (Coincide(px, py, cv.S[0], cv.S[1]) || Coincide(px, py, cv.E[0], cv.E[1])))
      touch = true;
    else
      cross = true;
    out.Add(px, py);
  };
  for (int i = 0; i + 1 < n; ++i) {
    const double x1 = x[i], y1 = y[i], x2 = x[i + 1], y2 = y[i + 1];
    int k = 0;
    double ax, ay, bx, by;
    const int r = cv.Edge(x1, y1, x2, y2, &k, &ax, &ay, &bx, &by);
    if (r == 1) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      const int pb = SGE_RelLinPnt_02(x1, y1, x2, y2, bx, by);
      if (pa == 3) {
        crossing(ax, ay);
        if (pb == 3) {
          crossing(bx, by);
        } else if (pb == 5) {
          vertex = true;
          ++in;
          out.AddNew(bx, by);
        }
      } else if (pb == 3) {
        crossing(bx, by);
        if (pa == 4) {
          vertex = true;
          ++in;
          out.AddNew(ax, ay);
        }
      } else if (pa == 4 && pb == 5) {
        // Both ends of the edge lie on the curve, so the edge is a chord and runs inside.
        vertex = true;
        ++in;
        out.AddNew(ax, ay);
        out.AddNew(bx, by);
      }
    } else if (r == 2) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      if (pa == 3) {
        crossing(ax, ay);
      } else if (pa == 4 || pa == 5) {
        vertex = true;
        // Here just point a counts, the one where the line enters. At the edge's first end the
        // edge goes on inside; at its second end it came from outside.
        ++(pa == 4 ? in : outc);
        out.AddNew(ax, ay);
      }
    } else if (r == 3) {
      const int pb = SGE_RelLinPnt_02(x1, y1, x2, y2, bx, by);
      if (pb == 3) {
        crossing(bx, by);
      } else if (pb == 4 || pb == 5) {
        vertex = true;
        // The mirror case: b is where the line leaves, so an edge starting there runs outside and
        // one ending there came from inside. If one edge ends at a vertex with pb 5 and the next
        // starts there with pb 4, in and outc are both 1 and the result is 1, not 3.
        ++(pb == 4 ? outc : in);
        out.AddNew(bx, by);
      }
    } else if (r == 5 && !cv.IsArc()) {
      touch = true;
      out.Add(ax, ay);
    } else if (r == 5) {
      const int pa = SGE_RelLinPnt_02(x1, y1, x2, y2, ax, ay);
      if (pa == 3) {
        crossing(ax, ay);
      } else if (pa == 4 || pa == 5) {
        vertex = true;
        const int chord = SGE_RelLinPnt_02(cv.S[0], cv.S[1], cv.E[0], cv.E[1], ax, ay);
        // The chord joins the arc's ends, so 4 or 5 means the vertex sits on an arc end. That says
        // nothing about sides and is left out of the tallies.
        if (chord != 4 && chord != 5) {
          const double qx = pa == 4 ? x2 : x1, qy = pa == 4 ? y2 : y1;
          if (cv.Outside(qx, qy)) {
            // The far end of the edge is outside the full curve, but an edge that crosses the
            // chord has still run through the inner side of the arc and left by its open side.
            if (SGE_RelLinLin_02(x1, y1, x2, y2, cv.S[0], cv.S[1], cv.E[0], cv.E[1]) == 1)
              ++in;
            else
              ++outc;
          } else {
            ++in;
          }
        }
        out.AddNew(ax, ay);
      }
    } else if (r == 7 && cv.IsArc()) {
      touch = true;
      out.Add(ax, ay);
    }
  }
  *count = out.n;
  if (cross) return 1;
  if (touch) {
    if (cv.IsArc()) return (in >= 1 && outc >= 1) ? 1 : 2;
    // An edge touching a full circle or ellipse lies outside it, so another edge inside proves
    // that the polyline passes through the curve.
    return in >= 1 ? 1 : 2;
  }
  if (vertex) return (in >= 1 && outc >= 1) ? 1 : 3;
  return 4;
}

}  // namespace

int SGE_InterLinSpl_02(double x1, double y1, double x2, double y2, int n, double* x, double* y, int* count, double* ox,
                       double* oy) {
  // Both refusals return before *count is written, unlike the curve functions, which zero it
  // first.
  if (Coincide(x1, y1, x2, y2)) return -1;
  if (n < 2) return -103;
  LinSplFlags f;
  Points out(ox, oy);
  for (int i = 0; i + 1 < n; ++i) LinEdge(x1, y1, x2, y2, x[i], y[i], x[i + 1], y[i + 1], f, out);
  *count = out.n;
  return f.Result();
}

int SGE_InterLinSpl_02(double* p1, double* p2, int n, double* x, double* y, int* count, double* ox, double* oy) {
  return SGE_InterLinSpl_02(p1[0], p1[1], p2[0], p2[1], n, x, y, count, ox, oy);
}

int SGE_InterSplSpl_02(int nA, double* xA, double* yA, int nB, double* xB, double* yB, int* count, double* ox,
                       double* oy) {
  if (nA < 2) return -101;
  if (nB < 2) return -104;
  // Only the edges of B near an edge of A can meet it; the tree finds them
  // in edge order, so the points come out as a scan of every edge would
  // give them. Without memory for the tree every edge is scanned.
  EdgeTree tree;
  const bool indexed = tree.Build(nB, xB, yB);
  LinSplFlags all;
  Points list(ox, oy);
  // Holds the points of one edge of A until its verdict is known; they are then merged into the
  // caller's list.
  double ex[kEdgeRoom], ey[kEdgeRoom];
  for (int k = 0; k + 1 < nA; ++k) {
    const double x1 = xA[k], y1 = yA[k], x2 = xA[k + 1], y2 = yA[k + 1];
    if (Coincide(x1, y1, x2, y2)) continue;  // a degenerate edge meets nothing
    LinSplFlags f;
    Points edge(ex, ey, kEdgeRoom);
    if (indexed) {
      tree.Visit(std::fmin(x1, x2), std::fmax(x1, x2), std::fmin(y1, y2), std::fmax(y1, y2),
                 [&](int i) { LinEdge(x1, y1, x2, y2, xB[i], yB[i], xB[i + 1], yB[i + 1], f, edge); });
    } else {
      for (int i = 0; i + 1 < nB; ++i) LinEdge(x1, y1, x2, y2, xB[i], yB[i], xB[i + 1], yB[i + 1], f, edge);
    }
    // Leaves *count unwritten, though ox and oy may already hold points of earlier edges. AddNew
    // drops a repeat before the room is tested, so a vertex reported twice running takes one
    // place.
    if (edge.over) return -2;
    const int r = f.Result();
    if (r == 4) continue;
    if (r == 1)
      all.cross = true;
    else if (r == 2)
      all.end = true;
    else
      all.vertex = true;
    // Neighbouring edges of A can both report their shared vertex, so repeats are dropped here as
    // well, crossings included.
    for (int i = 0; i < edge.n; ++i) list.AddNew(ex[i], ey[i]);
  }
  *count = list.n;
  return all.Result();
}

int SGE_InterCirSpl_02(double cx, double cy, double r, int n, double* x, double* y, int* count, double* ox,
                       double* oy) {
  *count = 0;
  // The codes number the arguments of the overload that takes pointers: r is its second, n its
  // third.
  if (r <= SGE_EPS_LEN) return -102;
  if (n < 2) return -103;
  Curve cv{0, cx, cy, r, 0, 0, 0, 0, 0, {0, 0}, {0, 0}};
  return CurveSpl(cv, n, x, y, count, ox, oy);
}

int SGE_InterCirSpl_02(double* c, double r, int n, double* x, double* y, int* count, double* ox, double* oy) {
  return SGE_InterCirSpl_02(c[0], c[1], r, n, x, y, count, ox, oy);
}

int SGE_InterArcSpl_02(double cx, double cy, double r, double start, double sweep, int n, double* x, double* y,
                       int* count, double* ox, double* oy) {
  *count = 0;
  Curve cv{1, cx, cy, r, 0, 0, start, sweep, 0, {0, 0}, {0, 0}};
  const int ep = SGE_EndpArc_02(cx, cy, r, start, sweep, cv.S, cv.E);
  if (ep < 0) return ep;
  // A bad arc is reported before a short polyline, and fewer than two points mean no meeting here,
  // where the circle form returns -103.
  if (n < 2) return 4;
  return CurveSpl(cv, n, x, y, count, ox, oy);
}

int SGE_InterArcSpl_02(double* c, double r, double start, double sweep, int n, double* x, double* y, int* count,
                       double* ox, double* oy) {
  return SGE_InterArcSpl_02(c[0], c[1], r, start, sweep, n, x, y, count, ox, oy);
}

int SGE_InterElpSpl_02(double cx, double cy, double ax, double ay, double e, int n, double* x, double* y, int* count,
                       double* ox, double* oy) {
  *count = 0;
  if (sge_detail::ZeroAxis(ax, ay)) return -102;
  if (sge_detail::EccOutOfRange(e)) return -103;
  if (n < 2) return -104;
  Curve cv{2, cx, cy, 0, ax, ay, 0, 0, e, {0, 0}, {0, 0}};
  return CurveSpl(cv, n, x, y, count, ox, oy);
}

int SGE_InterElpSpl_02(double* c, double* axis, double e, int n, double* x, double* y, int* count, double* ox,
                       double* oy) {
  return SGE_InterElpSpl_02(c[0], c[1], axis[0], axis[1], e, n, x, y, count, ox, oy);
}

int SGE_InterEArcSpl_02(double cx, double cy, double ax, double ay, double start, double sweep, double e, int n,
                        double* x, double* y, int* count, double* ox, double* oy) {
  *count = 0;
  Curve cv{3, cx, cy, 0, ax, ay, start, sweep, e, {0, 0}, {0, 0}};
  const int ep = SGE_EndpEArc_02(cx, cy, ax, ay, start, sweep, e, &cv.S[0], &cv.S[1], &cv.E[0], &cv.E[1]);
  if (ep < 0) return ep;
  if (n < 2) return 4;
  return CurveSpl(cv, n, x, y, count, ox, oy);
}

int SGE_InterEArcSpl_02(double* c, double* axis, double start, double sweep, double e, int n, double* x, double* y,
                        int* count, double* ox, double* oy) {
  return SGE_InterEArcSpl_02(c[0], c[1], axis[0], axis[1], start, sweep, e, n, x, y, count, ox, oy);
}
