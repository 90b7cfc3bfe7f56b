/*
 * Removes the part of a line, double line, circle, arc or ellipse that lies between two picked
 * points. LButtonUp is driven by m_step: the first click scans for an element and has BuildTable
 * read its whole primitive into m_table, the second fixes the far end, the third runs Cut and then
 * Write. Between the first two, LButtonUpMove keeps the removed span (m_p1, m_p2, m_a1, m_a2,
 * m_removed) up to date, and the later steps rely on it. Cut turns m_table into m_out, with the
 * picked entry replaced by what is left of it, and Write draws m_out.
 */
#include "core/commands/partdelete.h"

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
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_lines.h"

CAD_PartDeleteComClass PartDeleteCom;

namespace {

constexpr DWORD kPick = 1370, kCannotTable = 1371, kNotCuttable = 1372, kSecond = 1373, kConfirm = 1374,
                kNoSize = 1375;
constexpr double kTwoPi = 6.283185307;
constexpr double kSmall = 0.001;
// The kind of an entry in m_out that holds no element but a gap; Write uses it to break a run of
// double lines.
constexpr char kBreak = char(255);

// Brings an angle into 0 up to, but not including, kTwoPi.
double Wrap(double a) {
  while (a >= kTwoPi) a -= kTwoPi;
  while (a < 0) a += kTwoPi;
  return a;
}
// The counter-clockwise turn from one direction to another, 0 to 2π.
double Turn(double from, double to) { return Wrap(to - from); }
double Dir(double cx, double cy, double x, double y) { return Wrap(std::atan2(y - cy, x - cx)); }
// Compares each axis on its own, so points up to 0.001 apart in both x and y count as one.
bool Same(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) <= kSmall && std::fabs(ay - by) <= kSmall;
}
double Dist(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// The foot of (x, y) on the segment a-b, kept within it.
void OnSegment(const double* v, double x, double y, double* out) {
  const double dx = v[2] - v[0], dy = v[3] - v[1], len2 = dx * dx + dy * dy;
  // A segment of no length has no direction to project on, so its first end is the answer.
  double t = len2 > 0 ? ((x - v[0]) * dx + (y - v[1]) * dy) / len2 : 0;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  out[0] = v[0] + t * dx, out[1] = v[1] + t * dy;
}

// The point of the segment's line at the pointer's x (flat) or y (steep),
// kept within the segment.
void Follow(const double* v, int steep, double x, double y, double* out) {
  const double dx = v[2] - v[0], dy = v[3] - v[1];
  // The divisor is the longer of the two extents, as BuildTable sets m_steep, and BuildTable
  // refuses a picked segment whose ends coincide, so it is not zero here.
  double t = steep ? (y - v[1]) / dy : (x - v[0]) / dx;
  // Written as a negated test so that a NaN also ends up at the first end.
  if (!(t >= 0)) t = 0;
  if (t > 1) t = 1;
  out[0] = v[0] + t * dx, out[1] = v[1] + t * dy;
}

// The picked double line's part from p to q, as a segment of its own.
EDT_WideSegment PartOf(const EDT_WideSegment& whole, const double* p, const double* q) {
  // Starts from a copy of the whole, so that everything but the end points carries over to the
  // part.
  EDT_WideSegment s = whole;
  s.c[0] = p[0], s.c[1] = p[1], s.c[2] = q[0], s.c[3] = q[1];
  return s;
}

// The least sweep, in radians, that counts as a piece, taken from the minor radius: a minor radius
// of 10 gives 5.73 / 10 * 0.01 = 0.00573. The max keeps the root real when ecc is a little over 1.
double EllipseTolerance(const double* v, double ecc) {
  const double minor = std::hypot(v[2], v[3]) * std::sqrt(std::max(0.0, 1.0 - ecc * ecc));
  // A flat ellipse has no finite tolerance: the least sweep that counts is then 0.01.
  return minor > 1e-9 ? 5.73 / minor * 0.01 : 0.01;
}

void EllipsePoint(const double* v, double ecc, double angle, double* p) {
  SGE_PosElpAngle_02(v[0], v[1], v[2], v[3], ecc, angle, &p[0], &p[1]);
}

}  // namespace

CAD_PartDeleteComClass::CAD_PartDeleteComClass() {
  m_steps = {DRW_Prompt(kPick), DRW_Prompt(kSecond), DRW_Prompt(kConfirm)};
  m_repaintOnRestart = true, m_restartAnswer = 1;
}

// Chooses the fields shown: the length for mode 1, start and end angle for mode 2, none otherwise.
// The fields hold the addresses of the members, so they must live as long as the command.
void CAD_PartDeleteComClass::SetMode(int mode) {
  m_mode = mode;
  if (mode == 1)
    m_fields = {DRW_Locked(DRW_Typed("線分長", &m_length))};
  else if (mode == 2)
    m_fields = {DRW_Locked(DRW_Typed("始角", &m_start)), DRW_Locked(DRW_Typed("終角", &m_end))};
  else
    m_fields.clear();
  CLI_IndicateDrawParamItem();
}

// The base is called for what it does to flags; its own answer is dropped for the number of fields
// in the present mode.
int CAD_PartDeleteComClass::ParamMask(int* flags) {
  DRW_StepComClass::ParamMask(flags);
  return static_cast<int>(m_fields.size());
}

int CAD_PartDeleteComClass::Init() {
  CLI_CommandInit();
  CLI_ResetSelect();
  m_step = 0;
  m_pending = 0;
  m_length = m_lastLength = m_start = m_lastStart = m_end = m_lastEnd = m_sweep = m_lastSweep = 0;
  m_table.clear();
  m_out.clear();
  SetMode(0);
  Prompt(0);
  return 1;
}

// From the second point everything starts over; from the confirmation only the marks go, while the
// table and the first point stay, so another second point can be picked.
int CAD_PartDeleteComClass::BackSpace(double, double) {
  if (m_step == 1) {
    Init();
  } else if (m_step == 2) {
    CLI_InitMarker();
    m_step = 1;
    Prompt(1);
  }
  return 1;
}

int CAD_PartDeleteComClass::Tab(double x, double y) {
  if (m_step == 0) return 0;
  if (m_mode == 1 && m_length != m_lastLength) LButtonUpMove(x, y);
  if (m_mode == 2 && (std::fabs(m_start - m_lastStart) > 0.01 || std::fabs(m_end - m_lastEnd) > 0.01 ||
                      std::fabs(m_sweep - m_lastSweep) > 0.01)) {
    LButtonUpMove(x, y);
    CLI_IndicateDrawParamItem();
  }
  return 1;
}

// Reads the primitive m_prim into m_table and finds the picked element in it, setting m_picked and
// m_data. False when there is no file, the primitive cannot be read, a double-line pair cannot be
// joined, the picked segment has no length, or the element is not found.
bool CAD_PartDeleteComClass::BuildTable() {
  if (!CurFile || CurFile->StartPrimData(m_prim) < 0) return false;
  CAD_FileData& f = *CurFile;
  std::vector<Entry> all;
  Entry e;
  char kind;
  char previous = 0;
  while ((kind = f.GetPrimData(e.v)) != 0) {
    e.kind = kind;
    // The element number is the position in reading order; the search for m_element below depends
    // on this.
    e.element = static_cast<LONG>(all.size());
    e.text.clear();
    e.ownText = true;
    if (kind == 7) {
      // A text that directly follows an element of kind 8 is fetched by a different call from
      // other texts.
      const char* own = previous == 8 ? f.GetPrimSunpoText() : f.GetPrimText();
      e.ownText = own != nullptr;
      // The closing zero is stored too, because Write hands the buffer on as a C string.
      if (own) e.text.assign(own, own + std::strlen(own) + 1);
    }
    previous = kind;
    all.push_back(e);
  }
  m_table.clear();
  // A double-line pair becomes one entry under its second edge's number.
  for (size_t k = 0; k < all.size(); ++k) {
    Entry x = all[k];
    if (x.kind == 3 && k + 1 < all.size() && all[k + 1].kind == 3) {
      Entry c = all[k + 1];
      if (!EDT_WideSegmentOf(x.v, all[k + 1].v, &c.wide)) return false;
      for (int i = 0; i < 4; ++i) c.v[i] = c.wide.c[i];
      // A pick on the first edge must follow the pair to its new number: edges 4 and 5 become
      // entry 5, so a pick on 4 becomes 5.
      if (m_element == LONG(k)) m_element = LONG(k + 1);
      m_table.push_back(c);
      ++k;
      continue;
    }
    if (x.kind == 5) {
      // Makes the sweep positive, as the angle tests count counter-clockwise from the start: 90°
      // to 0° with sweep -90° becomes 0° to 90° with sweep 90°.
      if (x.v[5] <= -kSmall) std::swap(x.v[3], x.v[4]), x.v[5] = -x.v[5];
      EDT_NormalizeArcData(x.v);
    }
    m_table.push_back(x);
  }
  for (size_t i = 0; i < m_table.size(); ++i)
    if (m_table[i].element == m_element) {
      m_picked = i;
      m_data = m_table[i];
      if (m_kind == 2 || m_kind == 3) {
        const double* v = m_data.v;
        if (Same(v[0], v[1], v[2], v[3])) return false;
        // Steep when the height is at least the width; Follow then goes by y, which changes most
        // along the line.
        m_steep = std::fabs(v[2] - v[0]) <= std::fabs(v[3] - v[1]) ? 1 : 0;
      }
      return true;
    }
  return false;
}

// Gives the point of the arc or elliptical arc in the direction of (x, y), and its angle.
void CAD_PartDeleteComClass::CurvePoint(double x, double y, double* px, double* py, double* angle) const {
  const double* v = m_data.v;
  const double a = Dir(v[0], v[1], x, y);
  const bool arc = m_kind == 5;
  // The two layouts differ: an arc holds radius, start, end and sweep in v[2] to v[5], an
  // elliptical arc its axis in v[2] and v[3], then start, sweep and eccentricity in v[4] to v[6].
  const double start = arc ? v[3] : v[4], sweep = arc ? v[5] : v[5];
  double at = a;
  if (Turn(start, a) > sweep) {
    // Off the curve: its end nearer by angle (the end when equally near).
    const double end = start + sweep;
    // The remainder measures the shorter way round. For a curve from 0° to 90°, a pointer at 300°
    // is 60° from the start and 150° from the end, so the start is taken.
    const double toStart = std::fabs(std::remainder(a - start, kTwoPi)), toEnd = std::fabs(std::remainder(a - end, kTwoPi));
    at = Wrap(toStart < toEnd ? start : end);
  }
  *angle = at;
  if (arc) {
    *px = v[0] + v[2] * std::cos(at), *py = v[1] + v[2] * std::sin(at);
  } else {
    double p[2];
    EllipsePoint(v, v[6], at, p);
    *px = p[0], *py = p[1];
  }
}

// Moves the first click onto the element, keeps its angle in m_a1 for curves, and picks the
// matching fields. It needs m_data from BuildTable.
void CAD_PartDeleteComClass::FirstPoint(double x, double y) {
  const double* v = m_data.v;
  constexpr double kDeg = 360.0 / kTwoPi;
  switch (m_kind) {
    case 2:
    case 3:
      OnSegment(v, x, y, m_p1);
      SetMode(1);
      break;
    case 4:
      m_a1 = Dir(v[0], v[1], x, y);
      m_p1[0] = v[0] + v[2] * std::cos(m_a1), m_p1[1] = v[1] + v[2] * std::sin(m_a1);
      m_start = m_a1 * kDeg, m_end = 360 - m_a1 * kDeg;
      SetMode(2);
      break;
    case 5:
      CurvePoint(x, y, &m_p1[0], &m_p1[1], &m_a1);
      m_start = m_a1 * kDeg, m_end = v[4] * kDeg, m_sweep = m_end - m_start;
      SetMode(2);
      break;
    case 10:
      m_a1 = Dir(v[0], v[1], x, y);
      EllipsePoint(v, v[4], m_a1, m_p1);
      m_start = m_end = m_a1 * kDeg;
      SetMode(2);
      break;
    case 11:
      CurvePoint(x, y, &m_p1[0], &m_p1[1], &m_a1);
      m_start = m_end = m_a1 * kDeg;
      SetMode(2);
      break;
    default: break;
  }
  // The span starts empty, so HasSize refuses a second click until LButtonUpMove has set another
  // point.
  m_p2[0] = m_p1[0], m_p2[1] = m_p1[1];
  m_removed = 0;
}

int CAD_PartDeleteComClass::LButtonUp(double x, double y) {
  if (m_step == 2) {
    Cut();
    Write();
    return Finished();
  }
  if (m_step == 1) {
    if (!HasSize()) {
      CLI_OutputMessage(kNoSize);
      return 0;
    }
    const double* v = m_data.v;
    double mark[7] = {};
    switch (m_kind) {
      case 2:
        mark[0] = m_p1[0], mark[1] = m_p1[1], mark[2] = m_p2[0], mark[3] = m_p2[1];
        EDT_MarkElement(2, mark, nullptr);
        break;
      case 3:
        for (int edge = 0; edge < 2; ++edge) {
          EDT_WideEdge(PartOf(m_data.wide, m_p1, m_p2), edge, false, mark);
          EDT_MarkElement(2, mark, nullptr);
        }
        break;
      case 4:
      case 5: {
        // Kind 5 wants start, end and sweep, so the angles, which may run past a full turn, are
        // wrapped first.
        double arc[7] = {v[0], v[1], v[2], Wrap(m_a1), Wrap(m_a2), m_removed, 0};
        EDT_MarkElement(5, arc, nullptr);
        break;
      }
      default: {
        const double ecc = m_kind == 10 ? v[4] : v[6];
        double arc[7] = {v[0], v[1], v[2], v[3], Wrap(m_a1), m_removed, ecc};
        EDT_MarkElement(11, arc, nullptr);
        break;
      }
    }
    CLI_IndicateMarker();
    Next();
    return 1;
  }
  double v[7] = {};
  LONG prim = -1, element = -1;
  const char kind = CLI_ScanElementPoint(x, y, &prim, &element, v, 0u);
  if (kind < 0) {
    // Several candidates: this point stands for the pick that settles on one.
    m_pending = 1;
    m_pendingPoint[0] = x, m_pendingPoint[1] = y;
    return 0;
  }
  // The click that settles the choice may lie elsewhere; the cut begins at the point of the
  // earlier click.
  if (m_pending) x = m_pendingPoint[0], y = m_pendingPoint[1], m_pending = 0;
  if (kind != 2 && kind != 3 && kind != 4 && kind != 5 && kind != 10 && kind != 11) {
    CLI_OutputMessage(kNotCuttable);
    return 0;
  }
  // These must be set before BuildTable, which reads the primitive by m_prim and searches by
  // m_element and m_kind.
  m_kind = kind, m_prim = prim, m_element = element;
  if (kind == 4 || kind == 5) {
    m_tolerance = v[2] > 0 ? 5.73 / v[2] * 0.01 : 0.01;
  } else if (kind == 10 || kind == 11) {
    m_tolerance = EllipseTolerance(v, kind == 10 ? v[4] : v[6]);
  }
  if (!BuildTable()) {
    CLI_OutputMessage(kCannotTable);
    return 0;
  }
  FirstPoint(x, y);
  Next();
  return 1;
}

// Works out the removed span from the pointer and draws it as a rubber band. It acts only while
// the second point is awaited, so the span stays fixed during the confirmation.
int CAD_PartDeleteComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  m_cursor[0] = x, m_cursor[1] = y;
  const double* v = m_data.v;
  constexpr double kDeg = 360.0 / kTwoPi;
  switch (m_kind) {
    case 2:
    case 3: {
      Follow(v, m_steep, x, y, m_p2);
      m_length = m_lastLength = Dist(m_p1, m_p2);
      if (m_kind == 2) {
        CLI_LineRubber(m_p1[0], m_p1[1], m_p2[0], m_p2[1], 1.0);
      } else if (m_length > kSmall) {
        for (int edge = 0; edge < 2; ++edge) {
          double e[4];
          EDT_WideEdge(PartOf(m_data.wide, m_p1, m_p2), edge, false, e);
          CLI_LineRubber(e[0], e[1], e[2], e[3], 1.0);
        }
      }
      break;
    }
    case 4: {
      double a2 = Dir(v[0], v[1], x, y);
      m_p2[0] = v[0] + v[2] * std::cos(a2), m_p2[1] = v[1] + v[2] * std::sin(a2);
      // A circle is cut counter-clockwise from the first point to the second: from 300° to 30° the
      // end becomes 390° and 90° are removed.
      if (a2 < m_a1) a2 += kTwoPi;
      m_a2 = a2;
      m_removed = m_a2 - m_a1;
      CLI_ArcRubber(v[0], v[1], v[2], m_a1, m_a2, m_removed, 1.0);
      m_start = m_a1 * kDeg, m_end = Wrap(m_a2) * kDeg, m_sweep = m_removed * kDeg;
      break;
    }
    case 5:
    case 11: {
      double b1 = 0, b2 = 0, q[2];
      CurvePoint(m_cursor[0], m_cursor[1], &q[0], &q[1], &b2);
      m_p2[0] = q[0], m_p2[1] = q[1];
      // The first point's angle is taken from m_p1 again, since an earlier move may have put the
      // pointer's angle in m_a1.
      CurvePoint(m_p1[0], m_p1[1], &q[0], &q[1], &b1);
      const double start = m_kind == 5 ? v[3] : v[4];
      const double endAngle = Wrap(start + v[5]);
      // Towards the curve's end from the first point, or back from it.
      const double toEnd = Turn(b1, endAngle), toPointer = Turn(b1, b2);
      double from = b1, to = b2;
      // If the curve's end comes before the pointer, the pointer lies behind the first point and
      // the two change places. On an arc from 0° to 180° with the first point at 90°, a pointer at
      // 30° gives 90° to the end but 300° to the pointer, so 30° to 90° is removed.
      if (toEnd < toPointer) from = b2, to = b1;
      if (to < from) to += kTwoPi;
      m_a1 = from, m_a2 = to, m_removed = to - from;
      if (m_kind == 5) {
        CLI_ArcRubber(v[0], v[1], v[2], m_a1, m_a2, m_removed, 1.0);
      } else {
        CLI_EllipseArcRubber(v[0], v[1], v[2], v[3], m_a1, m_removed, v[6], 1.0);
      }
      m_start = m_a1 * kDeg, m_end = Wrap(m_a2) * kDeg, m_sweep = m_removed * kDeg;
      break;
    }
    case 10: {
      m_a2 = Dir(v[0], v[1], x, y);
      EllipsePoint(v, v[4], m_a2, m_p2);
      // Here m_a2 stays within one turn and m_removed carries the wrap, which is why Cut adds
      // m_removed to m_a1.
      m_removed = m_a2 - m_a1;
      if (m_removed < 0) m_removed += kTwoPi;
      CLI_EllipseArcRubber(v[0], v[1], v[2], v[3], m_a1, m_removed, v[4], 1.0);
      m_start = m_a1 * kDeg, m_end = m_a2 * kDeg, m_sweep = m_removed * kDeg;
      break;
    }
    default: break;
  }
  m_lastStart = m_start, m_lastEnd = m_end, m_lastSweep = m_sweep;
  DRW_ShowParams(this);
  return 0;
}

// Lines are judged by length, curves by the sweep in radians against the tolerance set at the
// pick.
bool CAD_PartDeleteComClass::HasSize() const {
  if (m_kind == 2 || m_kind == 3) return Dist(m_p1, m_p2) > kSmall;
  return m_removed >= m_tolerance;
}

// Copies m_table to m_out in order, replacing the picked entry by the pieces outside the removed
// span.
void CAD_PartDeleteComClass::Cut() {
  m_out.clear();
  Entry brk;
  brk.kind = kBreak;
  for (size_t i = 0; i < m_table.size(); ++i) {
    if (i != m_picked) {
      m_out.push_back(m_table[i]);
      continue;
    }
    const Entry& src = m_table[i];
    const double* v = src.v;
    std::vector<Entry> pieces;
    auto piece = [&](const double* data) {
      Entry p = src;
      std::memcpy(p.v, data, sizeof p.v);
      pieces.push_back(p);
    };
    switch (m_kind) {
      case 2:
      case 3: {
        const double a[2] = {v[0], v[1]}, b[2] = {v[2], v[3]};
        // When the span covers the whole segment, no piece is made and only a gap remains.
        if (Dist(a, b) - Dist(m_p1, m_p2) < kSmall) break;
        // Sorts the two points along the segment, whichever was clicked first. With a segment from
        // 0 to 100 and clicks at 70 and then 20, the pieces are 0 to 20 and 70 to 100.
        const double* nearA = Dist(a, m_p1) <= Dist(a, m_p2) ? m_p1 : m_p2;
        const double* nearB = nearA == m_p1 ? m_p2 : m_p1;
        const double first[7] = {a[0], a[1], nearA[0], nearA[1], v[4], v[5], v[6]};
        const double second[7] = {nearB[0], nearB[1], b[0], b[1], v[4], v[5], v[6]};
        if (Dist(a, nearA) >= kSmall) piece(first);
        if (Dist(nearB, b) >= kSmall) piece(second);
        break;
      }
      case 4: {
        // What remains runs from the second point on to the first, as an arc: with 300° to 390°
        // removed, it starts at 30° and sweeps 270°.
        const double s = Wrap(m_a2);
        double sweep = m_a1 - s;
        if (sweep < 0) sweep += kTwoPi;
        Entry p = src;
        p.kind = 5;
        const double arc[7] = {v[0], v[1], v[2], s, Wrap(m_a1), sweep, 0};
        std::memcpy(p.v, arc, sizeof p.v);
        pieces.push_back(p);
        break;
      }
      case 10: {
        Entry p = src;
        p.kind = 11;
        // The eccentricity moves from v[4] to v[6], because an elliptical arc keeps its start
        // angle in v[4].
        const double arc[7] = {v[0], v[1], v[2], v[3], Wrap(m_a1 + m_removed), kTwoPi - m_removed, v[4]};
        std::memcpy(p.v, arc, sizeof p.v);
        pieces.push_back(p);
        break;
      }
      case 5:
      case 11: {
        const bool arc = m_kind == 5;
        const double s = arc ? v[3] : v[4], w = v[5];
        // Where the removal begins, counted from the curve's start.
        double off = Turn(s, m_a1);
        // Rounding can put a removal at the curve's start just before it, which counts as almost a
        // full turn. Without this the first piece would be nearly a whole turn long.
        if (kTwoPi - off < m_tolerance) off = 0;
        // For a 180° curve with 60° removed from 30° on, 90° are left after the gap; a remainder
        // below the tolerance is dropped.
        const double rest = w - off - m_removed;
        if (off >= m_tolerance) {
          double d[7];
          std::memcpy(d, v, sizeof d);
          if (arc)
            d[4] = Wrap(s + off), d[5] = off;
          else
            d[5] = off;
          piece(d);
        }
        if (rest >= m_tolerance) {
          double d[7];
          std::memcpy(d, v, sizeof d);
          const double from = Wrap(s + off + m_removed);
          if (arc)
            d[3] = from, d[4] = Wrap(from + rest), d[5] = rest;
          else
            d[4] = from, d[5] = rest;
          piece(d);
        }
        break;
      }
      default: break;
    }
    // Two pieces get a gap between them, so that Write does not join the halves of a double line.
    if (pieces.empty()) {
      m_out.push_back(brk);
    } else {
      m_out.push_back(pieces[0]);
      if (pieces.size() > 1) {
        m_out.push_back(brk);
        m_out.push_back(pieces[1]);
      }
    }
  }
}

// Draws m_out into the primitive that CLI_MovePrim answers with. When only gaps are left, the
// primitive is deleted instead.
void CAD_PartDeleteComClass::Write() {
  bool any = false;
  for (const Entry& e : m_out) any = any || e.kind != kBreak;
  if (!any) {
    if (CurFile) CurFile->DeletePrim(m_prim);
    return;
  }
  const LONG copy = CLI_MovePrim(m_prim);
  if (copy < 0 || CLI_SetCurPrim(copy) != 0) return;
  // Double lines are drawn a run at a time, their corners mitred.
  std::vector<EDT_WideSegment> chain;
  // Draws the collected double lines and empties the run. It is called before any other kind of
  // element, which keeps the drawing in table order.
  auto flush = [&] {
    if (!chain.empty() && CLI_SetCurPrim(copy) == 0) EDT_DrawWideChain(chain, false);
    chain.clear();
  };
  for (const Entry& e : m_out) {
    if (e.kind == 3) {
      EDT_WideSegment seg = e.wide;
      // The coordinates come from v, which Cut shortened; wide still holds those of the whole
      // segment.
      for (int i = 0; i < 4; ++i) seg.c[i] = e.v[i];
      chain.push_back(seg);
      continue;
    }
    if (e.kind == kBreak) {
      // A gap matters only inside a run, so one with no double line before it is dropped.
      if (!chain.empty()) {
        EDT_WideSegment brk;
        brk.brk = true;
        chain.push_back(brk);
      }
      continue;
    }
    flush();
    if (CLI_SetCurPrim(copy) != 0) return;
    double d[7];
    std::memcpy(d, e.v, sizeof d);
    switch (e.kind) {
      case 1: CLI_DrawMove(d[0], d[1]); break;
      case 6: CLI_DrawFan(d[0], d[1], d[2], d[3], d[4], d[5]); break;
      case 7: {
        std::vector<char> text = e.text;
        // A text without a string of its own is drawn with null.
        CLI_DrawPrim(7, d, e.ownText && !text.empty() ? text.data() : nullptr);
        break;
      }
      default: CLI_DrawPrim(e.kind, d, nullptr); break;
    }
  }
  // Draws the run still open when the table ends with a double line.
  flush();
}
