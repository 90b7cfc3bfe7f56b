/*
 * Rewrites a picked element with one end moved, in two clicks. The first click scans for an
 * element, keeps its values in m_data and lets the Prepare method for its kind choose the moving
 * end or refuse. Each pointer move then recomputes the new end from that untouched m_data and
 * draws the rubber. The second click runs Apply, which takes the result of the last move from the
 * members and either deletes the prim or draws it again element by element. The arc, the chain and
 * the spline points must therefore stay as they were prepared until Apply has run.
 */
#include "core/commands/extend.h"

#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/commands/framework.h"
#include "core/commands/move.h"
#include "core/commands/mirror.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_lines.h"

CAD_ExtendComClass ExtendCom;

namespace {

constexpr DWORD kPick = 1330, kDrag = 1331, kFanLine = 1332, kClosed = 1333, kInner = 1334, kNotExtendable = 1335,
                kClosedSpline = 1336, kInnerSpline = 1337;
constexpr double kTwoPi = 6.283185307;
// In drawing units when points are compared, in radians for the sign test of an arc's sweep.
constexpr double kSmall = 0.001;
constexpr unsigned kNoClosedCurves = 10;  // the scan leaves circles and ellipses out

// Compares each axis by itself, so two points 0.0009 apart in both x and y are the same although
// their distance is about 0.0013.
bool Same(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) <= kSmall && std::fabs(ay - by) <= kSmall;
}
// Brings an angle into the range from 0 up to but not including kTwoPi: -1.570796 becomes
// 4.712389.
double Wrap(double a) {
  while (a >= kTwoPi) a -= kTwoPi;
  while (a < 0) a += kTwoPi;
  return a;
}
double Dir(double cx, double cy, double x, double y) { return Wrap(std::atan2(y - cy, x - cx)); }

// The point of the line through a and b at the pointer's x (flat) or y (steep).
void Slide(const double* a, const double* b, int steep, double x, double y, double* out) {
  // The helper line is horizontal for a steep line and vertical for a flat one, so it is never
  // parallel to the line it cuts. With a = (0, 0), b = (10, 5) and the pointer at (20, 0), the
  // flat case gives (20, 10).
  double px = x, py = y;
  if (steep)
    SGE_InterLinLin_02(a[0], a[1], b[0], b[1], x, y, x + 10, y, &px, &py);
  else
    SGE_InterLinLin_02(a[0], a[1], b[0], b[1], x, y, x, y + 10, &px, &py);
  out[0] = px, out[1] = py;
}

// v is centre x and y, radius, start, end and sweep. The end point comes from start plus sweep;
// the stored end angle v[4] is not read.
void ArcEnds(const double* v, double* s, double* e) {
  s[0] = v[0] + v[2] * std::cos(v[3]), s[1] = v[1] + v[2] * std::sin(v[3]);
  e[0] = v[0] + v[2] * std::cos(v[3] + v[5]), e[1] = v[1] + v[2] * std::sin(v[3] + v[5]);
}

// The element kinds the prim holds in order, without texts and pen moves.
struct Outline {
  std::vector<EDT_Element> all;
  std::vector<size_t> shapes;  // indices into all of what is neither text nor pen move
  int arcs = 0;
  bool meets = false;  // the first line starts where the last line ends
};
// Indices in shapes count every element of the prim, texts and pen moves included, so they compare
// directly with m_element.
Outline ReadOutline(LONG prim) {
  Outline o;
  o.all = EDT_ReadPrimElements(prim);
  const EDT_Element* first = nullptr;
  const EDT_Element* last = nullptr;
  for (size_t i = 0; i < o.all.size(); ++i) {
    const EDT_Element& e = o.all[i];
    if (e.Kind == 5) ++o.arcs;
    if (e.Kind != 7 && e.Kind != 1) o.shapes.push_back(i);
    if (e.Kind == 2) {
      if (!first) first = &e;
      last = &e;
    }
  }
  // A lone line is its own first and last, and the pointer test keeps it from counting as closed.
  o.meets = first && first != last && Same(first->V[0], first->V[1], last->V[2], last->V[3]);
  return o;
}

}  // namespace

CAD_ExtendComClass::CAD_ExtendComClass() {
  m_steps = {DRW_Prompt(kPick), DRW_Prompt(kDrag)};
  m_repaintOnRestart = true, m_restartAnswer = 1;
}

int CAD_ExtendComClass::Init() {
  CLI_CommandInit();
  CLI_ResetSelect();
  m_step = 0;
  CLI_SetSelPointCursor();
  m_fan = 0;
  // -2 matches no point index, so Apply leaves no spline point out.
  m_dropped = -2;
  m_x.clear(), m_y.clear(), m_chain.clear();
  // The fields are cleared and the box redrawn only when an arc had filled them.
  if (m_arcMode) {
    m_arcMode = 0;
    m_fields.clear();
    CLI_IndicateDrawParamItem();
  }
  Prompt(0);
  return 1;
}

// The count is 0 until an arc or elliptic arc is picked and 4 from then on.
int CAD_ExtendComClass::ParamMask(int* flags) {
  DRW_StepComClass::ParamMask(flags);
  return static_cast<int>(m_fields.size());
}

// An angle in radians that shrinks as the radius m_data[2] grows, about 0.057 units along the
// curve: radius 57.3 gives 0.001. Only meaningful for arcs; a radius of 0 falls back to 0.01.
double CAD_ExtendComClass::Tolerance() const { return m_data[2] > 0 ? 5.73 / m_data[2] * 0.01 : 0.01; }

// Like the other Prepare methods it returns 1 when ready, 0 after a refusal message and -1 when
// the element gives nothing to extend.
int CAD_ExtendComClass::PrepareLine(double x, double y) {
  // The first line's start and the last line's end tell a closed outline.
  const Outline o = ReadOutline(m_prim);
  const bool meet = o.meets;
  const size_t n = o.shapes.size();
  // Must come before the general closed test, which a fan would also meet, or the fan would get
  // the wrong message.
  if (o.arcs == 1 && n == 3 && meet) return CLI_OutputMessage(kFanLine), 0;
  if (n > 1 && meet) return CLI_OutputMessage(kClosed), 0;
  const bool isFirst = n > 0 && LONG(o.shapes.front()) == m_element;
  const bool isLast = n > 0 && LONG(o.shapes.back()) == m_element;
  if (!isFirst && !isLast) return CLI_OutputMessage(kInner), 0;
  const double* v = m_data;
  // In an outline of several shapes only the outer ends are free, so the click position does not
  // matter. A single line moves the end nearer the click, and the far end on a tie.
  if (n > 1) {
    m_movingEnd = isFirst ? 0 : 1;
  } else {
    const double ds = std::hypot(x - v[0], y - v[1]), de = std::hypot(x - v[2], y - v[3]);
    m_movingEnd = ds < de ? 0 : 1;
  }
  return TakeEnds(v);
}

int CAD_ExtendComClass::TakeEnds(const double* v) {
  const int m = m_movingEnd;
  m_moving[0] = v[m ? 2 : 0], m_moving[1] = v[m ? 3 : 1];
  m_fixed[0] = v[m ? 0 : 2], m_fixed[1] = v[m ? 1 : 3];
  // Exactly 45 degrees counts as steep, so the end then follows the pointer's y.
  m_steep = std::fabs(v[2] - v[0]) <= std::fabs(v[3] - v[1]) ? 1 : 0;
  return Same(m_fixed[0], m_fixed[1], m_moving[0], m_moving[1]) ? -1 : 1;
}

// *first is written for lines and double lines only; the caller sets it beforehand for other
// kinds.
int CAD_ExtendComClass::PairIndex(char kind, LONG element, int* first) {
  if (kind == 2 || kind == 3) *first = 1;
  if (kind != 3) return 0;
  return element % 2 == 0 ? 1 : 2;
}

int CAD_ExtendComClass::PrepareWide(double x, double y) {
  const std::vector<EDT_Element> all = EDT_ReadPrimElements(m_prim);
  m_chain.clear();
  size_t pickedPair = 0;
  // Two neighbouring elements of kind 3 are the edges of one segment. The extra step past the
  // second edge keeps it from being paired again with the next segment's first.
  for (size_t k = 0; k + 1 < all.size(); ++k) {
    if (all[k].Kind != 3 || all[k + 1].Kind != 3) continue;
    EDT_WideSegment s;
    if (!EDT_WideSegmentOf(all[k].V, all[k + 1].V, &s)) return -1;
    if (m_element == LONG(k) || m_element == LONG(k + 1)) pickedPair = m_chain.size();
    m_chain.push_back(s);
    ++k;
  }
  if (m_chain.empty()) return -1;
  // In a chain of three segments, picking pair 1 is refused, while pairs 0 and 2 have a free end.
  if (pickedPair > 0 && pickedPair + 1 < m_chain.size()) return CLI_OutputMessage(kInner), 0;
  if (m_chain.size() > 1) {
    m_movingEnd = pickedPair == 0 ? 0 : 1;
  } else {
    const double* c = m_chain[0].c;
    m_movingEnd = std::hypot(x - c[0], y - c[1]) < std::hypot(x - c[2], y - c[3]) ? 0 : 1;
  }
  m_centre = m_movingEnd ? m_chain.size() - 1 : 0;
  return TakeEnds(m_chain[m_centre].c);
}

int CAD_ExtendComClass::PrepareArc(double x, double y) {
  double s[2], e[2];
  ArcEnds(m_data, s, e);
  m_movingEnd = std::hypot(x - s[0], y - s[1]) < std::hypot(x - e[0], y - e[1]) ? 0 : 1;
  // Starting from the present angles lets a second click without a pointer move write the arc
  // unchanged.
  m_start = m_data[3], m_end = m_data[4], m_sweep = m_data[5];
  const Outline o = ReadOutline(m_prim);
  m_fan = o.arcs == 1 && o.shapes.size() == 3 && o.meets;
  return 1;
}

int CAD_ExtendComClass::PrepareEllipseArc(double x, double y) {
  double sx, sy, ex, ey;
  SGE_EndpEArc_02(m_data[0], m_data[1], m_data[2], m_data[3], m_data[4], m_data[5], m_data[6], &sx, &sy, &ex, &ey);
  m_movingEnd = std::hypot(x - sx, y - sy) < std::hypot(x - ex, y - ey) ? 0 : 1;
  m_start = m_data[4], m_sweep = m_data[5];
  return 1;
}

int CAD_ExtendComClass::PrepareSpline() {
  const std::vector<EDT_Element> all = EDT_ReadPrimElements(m_prim);
  m_x.clear(), m_y.clear();
  for (const EDT_Element& e : all)
    if (e.Kind >= 12 && e.Kind <= 14) m_x.push_back(e.V[0]), m_y.push_back(e.V[1]);
  const LONG n = static_cast<LONG>(m_x.size());
  if (n < 2) return -1;
  if (Same(m_x[0], m_y[0], m_x[n - 1], m_y[n - 1])) return CLI_OutputMessage(kClosedSpline), 0;
  // With five points, elements 1 and 2 are refused, element 0 moves the start, and 3 or above
  // moves the far end.
  if (m_element > 0 && m_element < n - 2) return CLI_OutputMessage(kInnerSpline), 0;
  m_movingEnd = m_element == 0 ? 0 : 1;
  const LONG moving = m_movingEnd ? n - 1 : 0, fixed = m_movingEnd ? n - 2 : 1;
  m_moving[0] = m_x[moving], m_moving[1] = m_y[moving];
  m_fixed[0] = m_x[fixed], m_fixed[1] = m_y[fixed];
  return Same(m_fixed[0], m_fixed[1], m_moving[0], m_moving[1]) ? -1 : 1;
}

int CAD_ExtendComClass::LButtonUp(double x, double y) {
  // The second click's own position is not used: Apply writes what the last pointer move left in
  // the members.
  if (m_step == 1) {
    Apply();
    return Finished();
  }
  double v[7] = {};
  LONG prim = -1, element = -1;
  char kind = CLI_ScanElementPoint(x, y, &prim, &element, v, kNoClosedCurves);
  if (kind < 0) return 0;
  // The three spline point kinds become one, so the later switches need a single case.
  if (kind == 13 || kind == 14) kind = 12;
  m_prim = prim, m_element = element, m_kind = kind;
  std::memcpy(m_data, v, sizeof m_data);
  int ready = 0;
  switch (kind) {
    case 2: ready = PrepareLine(x, y); break;
    case 3: ready = PrepareWide(x, y); break;
    case 5:
      // A clockwise arc is turned to run counterclockwise: start 1.5, end 0.5, sweep -1 becomes
      // start 0.5, end 1.5, sweep 1. This has to precede PrepareArc, which copies the angles and
      // picks the moving end from them.
      if (m_data[5] <= -kSmall) std::swap(m_data[3], m_data[4]), m_data[5] = -m_data[5];
      EDT_NormalizeArcData(m_data);
      ready = PrepareArc(x, y);
      break;
    case 11: ready = PrepareEllipseArc(x, y); break;
    case 12: ready = PrepareSpline(); break;
    default: CLI_OutputMessage(kNotExtendable); return 0;
  }
  // A refusal has told the user; an element with no direction to extend
  // along is not taken either.
  if (ready <= 0) return 0;
  m_new[0] = m_moving[0], m_new[1] = m_moving[1];
  if (kind == 5 || kind == 11) {
    m_arcMode = 1;
    // The fields refer to these copies, so a pointer move can update the box while m_data keeps
    // the picked values.
    m_shown[0] = m_data[0], m_shown[1] = m_data[1];
    m_shown[2] = kind == 5 ? m_data[3] : m_data[4];
    m_shown[3] = kind == 5 ? m_data[4] : m_data[5];
    m_fields = {DRW_Locked(DRW_Typed("中心座標X", &m_shown[0])), DRW_Locked(DRW_Typed("中心座標Y", &m_shown[1])),
                DRW_Locked(DRW_Degrees("始角", &m_shown[2])), DRW_Locked(DRW_Degrees("終角", &m_shown[3]))};
  }
  CLI_IndicateDrawParamItem();
  // The element marked where it stands.
  if (kind == 3) {
    for (int edge = 0; edge < 2; ++edge) {
      double e[7] = {};
      EDT_WideEdge(m_chain[m_centre], edge, false, e);
      EDT_MarkElement(2, e, nullptr);
    }
  } else if (kind == 12) {
    CLI_SplineMarker(static_cast<LONG>(m_x.size()), m_x.data(), m_y.data(), 1.0);
  } else {
    EDT_MarkElement(kind, m_data, nullptr);
  }
  CLI_IndicateMarker();
  CLI_ResetSelPointCursor();
  Next();
  return 1;
}

int CAD_ExtendComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  switch (m_kind) {
    case 2:
      Slide(m_fixed, m_moving, m_steep, x, y, m_new);
      CLI_LineRubber(m_fixed[0], m_fixed[1], m_new[0], m_new[1], 1.0);
      break;
    case 3: {
      Slide(m_fixed, m_moving, m_steep, x, y, m_new);
      // Works on a copy; the chain itself changes only in Apply.
      EDT_WideSegment s = m_chain[m_centre];
      const int k = m_movingEnd ? 2 : 0;
      s.c[k] = m_new[0], s.c[k + 1] = m_new[1];
      if (std::hypot(s.c[2] - s.c[0], s.c[3] - s.c[1]) >= kSmall)
        for (int edge = 0; edge < 2; ++edge) {
          double e[4];
          EDT_WideEdge(s, edge, m_movingEnd == 1, e);
          CLI_LineRubber(e[0], e[1], e[2], e[3], 1.0);
        }
      break;
    }
    case 5: {
      const double* v = m_data;
      const double a = Dir(v[0], v[1], x, y);
      // The stored end may lie past a full turn. An arc from 5 to 7 has its end at 0.716815; with
      // the start moved to 1 the end goes back up to 7 and the sweep is 6. With the start at 0.5
      // the end stays and the sweep is 0.216815.
      const double end = v[4] > kTwoPi ? v[4] - kTwoPi : v[4];
      if (m_movingEnd == 0) {
        m_start = a, m_end = end < a ? end + kTwoPi : end;
      } else {
        m_start = v[3], m_end = a < v[3] ? a + kTwoPi : a;
      }
      m_sweep = m_end - m_start;
      m_shown[2] = m_start, m_shown[3] = m_end;
      // A fan opened to nearly a full turn collapses to sweep 0, which Apply then treats as
      // vanished. The box keeps the values from before the collapse.
      if (m_fan && std::fabs(m_sweep - kTwoPi) < Tolerance()) m_end = m_start, m_sweep = 0;
      CLI_ArcRubber(v[0], v[1], v[2], m_start, m_end, m_sweep, 1.0);
      if (m_fan) {
        // The radius that follows the moved end.
        const double at = m_movingEnd == 0 ? m_start : m_end;
        CLI_LineRubber(v[0], v[1], v[0] + v[2] * std::cos(at), v[1] + v[2] * std::sin(at), 1.0);
      }
      DRW_ShowParams(this);
      break;
    }
    case 11: {
      const double* v = m_data;
      const double a = Dir(v[0], v[1], x, y);
      const double end = Wrap(v[4] + v[5]);
      if (m_movingEnd == 0) {
        // Start 5 and sweep 2 end at 0.716815; moving the start to 1 gives a sweep of 6, so the
        // far end stays put.
        m_start = a, m_sweep = end < a ? end - a + kTwoPi : end - a;
      } else {
        m_start = v[4], m_sweep = a < v[4] ? a - v[4] + kTwoPi : a - v[4];
      }
      m_shown[2] = m_start, m_shown[3] = m_sweep;
      CLI_EllipseArcRubber(v[0], v[1], v[2], v[3], m_start, m_sweep, v[6], 1.0);
      DRW_ShowParams(this);
      break;
    }
    case 12: {
      const size_t n = m_x.size(), moving = m_movingEnd ? n - 1 : 0;
      m_new[0] = x, m_new[1] = y;
      m_x[moving] = x, m_y[moving] = y;
      // Reset on each move, so a point dragged off its neighbour again is drawn once more.
      m_dropped = -2;
      if (Same(x, y, m_fixed[0], m_fixed[1])) {
        // Onto its neighbour: the rubber leaves the moving point out.
        m_dropped = m_movingEnd ? static_cast<int>(n) - 2 : 0;
        if (m_movingEnd)
          CLI_SplineRubber(static_cast<LONG>(n - 1), m_x.data(), m_y.data(), 1.0);
        else if (n > 2)
          CLI_SplineRubber(static_cast<LONG>(n - 1), m_x.data() + 1, m_y.data() + 1, 1.0);
        else
          CLI_SplineRubber(1, m_x.data(), m_y.data(), 1.0);
      } else {
        CLI_SplineRubber(static_cast<LONG>(n), m_x.data(), m_y.data(), 1.0);
      }
      break;
    }
    default: break;
  }
  return 0;
}

void CAD_ExtendComClass::Apply() {
  if (!CurFile) return;
  // Read before CLI_MovePrim, since everything drawn into the new prim comes from this list.
  const std::vector<EDT_Element> all = EDT_ReadPrimElements(m_prim);
  const double tol = Tolerance();
  // What would vanish takes its prim with it.
  bool vanish = false;
  switch (m_kind) {
    case 2: {
      LONG shapes = 0;
      for (const EDT_Element& e : all) shapes += e.Kind != 7 && e.Kind != 1;
      // Only a lone line takes the prim along; in a longer outline the shrunken line is just
      // skipped while redrawing.
      vanish = shapes == 1 && std::hypot(m_new[0] - m_fixed[0], m_new[1] - m_fixed[1]) < kSmall;
      break;
    }
    case 3:
      vanish = m_chain.size() == 1 && std::hypot(m_new[0] - m_fixed[0], m_new[1] - m_fixed[1]) < kSmall;
      break;
    case 5: vanish = m_sweep < tol; break;
    case 11: {
      double sx, sy, ex, ey;
      SGE_EndpEArc_02(m_data[0], m_data[1], m_data[2], m_data[3], m_start, m_sweep, m_data[6], &sx, &sy, &ex, &ey);
      // Judged by the end points, not the sweep, so a sweep close to a full turn counts as well as
      // one close to zero.
      vanish = Same(sx, sy, ex, ey);
      break;
    }
    case 12: vanish = m_x.size() == 2 && m_dropped == 0; break;
    default: return;
  }
  if (vanish) {
    CurFile->DeletePrim(m_prim);
    return;
  }
  const LONG copy = CLI_MovePrim(m_prim);
  if (copy < 0 || CLI_SetCurPrim(copy) != 0) return;
  if (m_kind == 3) {
    const int k = m_movingEnd ? 2 : 0;
    m_chain[m_centre].c[k] = m_new[0], m_chain[m_centre].c[k + 1] = m_new[1];
    EDT_DrawWideChain(m_chain, true);
    return;
  }
  if (m_kind == 5 && m_fan) {
    double s[2], e[2];
    const double arc[7] = {m_data[0], m_data[1], m_data[2], m_start, m_end, m_sweep, 0};
    ArcEnds(arc, s, e);
    bool firstLine = true;
    for (const EDT_Element& el : all) {
      if (CLI_SetCurPrim(copy) != 0) return;
      double v[7];
      std::memcpy(v, el.V, sizeof v);
      if (el.Kind == 2) {
        // The first line runs to the arc's start and the second from its end, and their shared
        // point stays. For centre (0, 0), radius 10 and angles 0 to a quarter turn, the first ends
        // at (10, 0) and the second starts at (0, 10).
        if (firstLine)
          v[2] = s[0], v[3] = s[1];
        else
          v[0] = e[0], v[1] = e[1];
        firstLine = false;
        CLI_DrawPrim(2, v, nullptr);
      } else if (el.Kind == 5) {
        CLI_DrawPrim(5, const_cast<double*>(arc), nullptr);
      } else if (el.Kind != 1) {
        std::vector<char> text = el.Text;
        CLI_DrawPrim(el.Kind, v, text.empty() || !el.OwnText ? nullptr : text.data());
      }
    }
    return;
  }
  // Every other element goes back as it was; the picked one changed.
  LONG shapes = 0;
  for (const EDT_Element& e : all) shapes += e.Kind != 7 && e.Kind != 1;
  // Counts spline points alone, in the order PrepareSpline collected them, so i fits m_x and m_y
  // even when other elements lie between.
  size_t splinePoint = 0;
  const size_t n = m_x.size();
  for (size_t k = 0; k < all.size(); ++k) {
    const EDT_Element& el = all[k];
    if (CLI_SetCurPrim(copy) != 0) return;
    double v[7];
    std::memcpy(v, el.V, sizeof v);
    char kind = el.Kind;
    if (kind == 1) {
      CLI_DrawMove(v[0], v[1]);
      continue;
    }
    if (LONG(k) == m_element && kind == 2) {
      // The last line of an outline keeps its direction, from the fixed to the moved end. A single
      // line is written from the moved end to the fixed one, whichever end moved.
      const bool lastOfSeveral = shapes > 1 && m_movingEnd == 1;
      if (lastOfSeveral)
        v[0] = m_fixed[0], v[1] = m_fixed[1], v[2] = m_new[0], v[3] = m_new[1];
      else
        v[0] = m_new[0], v[1] = m_new[1], v[2] = m_fixed[0], v[3] = m_fixed[1];
    } else if (LONG(k) == m_element && kind == 5) {
      v[3] = m_start, v[4] = m_end, v[5] = m_sweep;
    } else if (LONG(k) == m_element && kind == 11) {
      v[4] = m_start, v[5] = m_sweep;
    } else if (m_kind == 12 && kind >= 12 && kind <= 14) {
      const size_t i = splinePoint++;
      if (static_cast<int>(i) == m_dropped) continue;
      v[0] = m_x[i], v[1] = m_y[i];
      // The point beside a dropped end becomes the end.
      const bool first = i == 0 || (m_dropped == 0 && i == 1);
      // 13 begins the spline, 14 continues it and 12 ends it. Of four points with index 2 dropped,
      // 0, 1 and 3 are drawn as 13, 14 and 12.
      kind = first ? 13 : (i + 1 == n ? 12 : 14);
    }
    if (kind == 2 && std::hypot(v[2] - v[0], v[3] - v[1]) < kSmall) continue;
    if (kind == 6) {
      CLI_DrawFan(v[0], v[1], v[2], v[3], v[4], v[5]);
      continue;
    }
    std::vector<char> text = el.Text;
    CLI_DrawPrim(kind, v, text.empty() || !el.OwnText ? nullptr : text.data());
  }
}
