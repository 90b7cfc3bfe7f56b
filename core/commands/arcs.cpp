/*
 * Turns clicks, moves and typed values into arcs. Each command steps through m_step: early clicks
 * fix the centre or first points, every move recomputes radius, start and sweep in the members and
 * draws them as rubber bands, and the last click stores the figure and calls Finished. Apart from
 * the three-point plain arc, which recomputes everything from the last click, the final click
 * relies on values left by the last move, so the move handlers are part of the result and not just
 * display. Plain arcs are stored through DRW_InsertPlainArc, chord arcs through InsertChordArc,
 * which DRW_SweepInput receives as a callback together with ChordPreview.
 */
#include "core/commands/arcs.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/commands/lines.h"
#include "core/commands/shapes.h"
#include "core/geometry/sge.h"

CAD_ArcAngleComClass ArcAngleCom;
CAD_Arc2PntComClass Arc2PntCom;
CAD_Arc3PntComClass Arc3PntCom;
CAD_ChordArc2PntComClass ChordArc2PntCom;
CAD_ChordArc3PntComClass ChordArc3PntCom;

namespace {

const char kRadius[] = "半径";
const char kSweep[] = "角度";
const char kStart[] = "始角";

// The direction from the centre to the point in degrees; false when the
// points coincide.
bool Direction(double cx, double cy, double x, double y, double* deg) {
  double a = 0;
  // On failure deg is left untouched, so a member passed in keeps the direction of the last good
  // move.
  if (SGE_Angle2Pnt_02(cx, cy, x, y, &a) != 0) return false;
  *deg = DRW_RadToDeg(a);
  return true;
}

// Brings an angle into the range from 0 up to but not including a full turn, however many turns it
// is off: -30 degrees becomes 330, and exactly one turn becomes 0.
double Wrap(double rad) {
  while (rad < 0) rad += kCmdTwoPi;
  while (rad >= kCmdTwoPi) rad -= kCmdTwoPi;
  return rad;
}

void PointAt(double cx, double cy, double r, double rad, double* x, double* y) {
  *x = cx + r * std::cos(rad);
  *y = cy + r * std::sin(rad);
}

// The preview of an arc by angle or by two points: the whole circle for a
// sweep of about a turn or about none, else the arc; the dotted radius
// lines to its ends.
void ArcPreview(double cx, double cy, double r, double s, double e, double a) {
  // The test is on the sweep because the wrapped start and end are the same for a full turn and
  // for none, so the two angles alone could not tell them apart. The sweep is in radians here, and
  // so is the tolerance of 0.001.
  const bool circle = std::fabs(a - kCmdTwoPi) <= 0.001 || std::fabs(a) <= 0.001;
  double x, y;
  if (circle) {
    CLI_CircleRubber(cx, cy, r, 1.0);
  } else {
    CLI_ArcRubber(cx, cy, r, Wrap(s), Wrap(e), a, 1.0);
  }
  PointAt(cx, cy, r, s, &x, &y);
  CLI_DotLineRubber(cx, cy, x, y, 1.0);
  // On a full circle both ends fall on the same point, so one radius line is enough.
  if (!circle) {
    PointAt(cx, cy, r, e, &x, &y);
    CLI_DotLineRubber(cx, cy, x, y, 1.0);
  }
}

// The arc with its chord from the end point back to the start point, in
// one prim with the current fill pattern; the sweep keeps its sign.
void InsertChordArc(double cx, double cy, double r, double startDeg, double endDeg, double sweepDeg) {
  if (r <= kCmdMinRadius) return;
  if (!DRW_BeginPatternFigure()) return;
  // Only the two directions are wrapped. The sweep goes through as given, since its sign tells
  // which way the arc runs: start 30 and end 300 with a sweep of -90 is the short clockwise arc,
  // with 270 the long one.
  const double s = Wrap(DRW_DegToRad(startDeg)), e = Wrap(DRW_DegToRad(endDeg)), a = DRW_DegToRad(sweepDeg);
  CLI_DrawArc(cx, cy, r, s, e, a);
  double ex, ey, sx, sy;
  PointAt(cx, cy, r, e, &ex, &ey);
  PointAt(cx, cy, r, s, &sx, &sy);
  CLI_DrawLine(ex, ey, sx, sy);
}

// The arc with chord as rubber bands: arc, chord and the dotted radii.
void ChordPreview(double cx, double cy, double r, double startDeg, double endDeg, double sweepDeg) {
  // The angles stay unwrapped for the end points, where cosine and sine do not care about whole
  // turns, and are wrapped only for the arc itself.
  const double s = DRW_DegToRad(startDeg), e = DRW_DegToRad(endDeg);
  double sx, sy, ex, ey;
  PointAt(cx, cy, r, s, &sx, &sy);
  PointAt(cx, cy, r, e, &ex, &ey);
  CLI_ArcRubber(cx, cy, r, Wrap(s), Wrap(e), DRW_DegToRad(sweepDeg), 1.0);
  CLI_DotLineRubber(cx, cy, sx, sy, 1.0);
  CLI_DotLineRubber(cx, cy, ex, ey, 1.0);
  CLI_LineRubber(ex, ey, sx, sy, 1.0);
}

const char kArcAngleError[] = "［円弧角度］角度が正しくありません。";
const char kArc2PntError[] = "［円弧２点］角度が正しくありません。";

}  // namespace

// A negative sweep is stored by swapping the ends. Start 30 with sweep -90 gives an end of -60,
// lifted to 300, and the arc is drawn from 300 to 30 with sweep 90. A sweep of 750 with reduce set
// becomes 30, while exactly 360 stays a full turn.
void DRW_InsertPlainArc(double cx, double cy, double r, double startDeg, double sweepDeg, bool reduce) {
  if (r <= kCmdMinRadius) return;
  if (!DRW_BeginFigure()) return;  // no fill pattern: a plain arc is open
  if (reduce)
    while (sweepDeg > 360.0) sweepDeg -= 360.0;
  const double a = DRW_DegToRad(sweepDeg);
  double s = DRW_DegToRad(startDeg);
  // The end is taken from the start before either is lifted by a turn. With start -30 and sweep 90
  // this gives end 60 and then start 330; lifting the start first would give an end of 420.
  double e = s + a;
  if (e < 0) e += kCmdTwoPi;
  if (s < 0) s += kCmdTwoPi;
  if (a >= 0)
    CLI_DrawArc(cx, cy, r, s, e, a);
  else
    CLI_DrawArc(cx, cy, r, e, s, -a);
}

// ---- Arc by angle (344) ----------------------------------------------------------

CAD_ArcAngleComClass::CAD_ArcAngleComClass() {
  m_sweep = 90;
  // The fields are bound to the members by address, so a typed value lands directly in the radius,
  // sweep and start that Preview and MakeFigure read.
  m_fields = {DRW_Above(kRadius, &m_radius, 1.0), DRW_Typed(kSweep, &m_sweep), DRW_Typed(kStart, &m_start)};
  m_steps = {DRW_Prompt(1590), DRW_Prompt(1591)};
  m_typedAt = {&m_cx, &m_cy};
  m_presetAngle = &m_sweep;
  // A typed sweep of none would store an arc of no length: refused as the
  // click refuses it.
  m_checks = {DRW_Refuse(&m_radius, kSamePoint, 1593),
              DRW_RefuseText(&m_sweep, kSamePoint, kArcAngleError, kCheckAtLeast | kCheckSize)};
}

void CAD_ArcAngleComClass::Preview() {
  const double s = DRW_DegToRad(m_start), a = DRW_DegToRad(m_sweep);
  // The end is derived from start and sweep on every preview and is in radians, unlike m_start and
  // m_sweep. MakeFigure does not use it.
  m_end = s + a;
  if (m_end > kCmdTwoPi) m_end -= kCmdTwoPi;
  ArcPreview(m_cx, m_cy, m_radius, s, m_end, a);
}

int CAD_ArcAngleComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_cx, &m_cy);
  m_radius = DRW_Dist(m_cx, m_cy, x, y);
  // The radius has just been replaced by the distance to the click, so it is checked again here
  // under its own message. A refusal keeps the step, and the user can click another point.
  if (!Checked({DRW_Refuse(&m_radius, kSamePoint, 1592, kCheckAtLeast),
                DRW_RefuseText(&m_sweep, kSamePoint, kArcAngleError, kCheckAtLeast | kCheckSize)}))
    return 0;
  // The start is the one of the last move (or the typed one).
  MakeFigure();
  return Finished();
}

int CAD_ArcAngleComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  m_radius = DRW_Dist(m_cx, m_cy, x, y);
  CLI_DotRubber(m_cx, m_cy, 1.0);
  // With the pointer on the centre there is no direction: the preview is skipped and m_start keeps
  // its last value.
  if (!Direction(m_cx, m_cy, x, y, &m_start)) return 0;
  Preview();
  return 0;
}

void CAD_ArcAngleComClass::ShowFigure() {
  if (m_radius < 0.001) return;
  CLI_DotRubber(m_cx, m_cy, 1.0);
  Preview();
}

void CAD_ArcAngleComClass::MakeFigure() { DRW_InsertPlainArc(m_cx, m_cy, m_radius, m_start, m_sweep, true); }

// ---- Arc by two points (345) ---------------------------------------------------

CAD_Arc2PntComClass::CAD_Arc2PntComClass() {
  m_fields = {DRW_Above(kRadius, &m_radius, 1.0), DRW_Typed(kSweep, &m_sweep), DRW_Typed(kStart, &m_start)};
  m_steps = {DRW_Prompt(1600), DRW_Prompt(1601), DRW_Prompt(1602, 1)};
  m_typedAt = {&m_cx, &m_cy};
  m_flip = &m_direction, m_flipItem = 1365;
  // The sweep check must stay first: LButtonUp picks it out as m_checks[0] for the end click,
  // where the radius was already checked at the start click.
  m_checks = {DRW_RefuseText(&m_sweep, kSamePoint, kArc2PntError, kCheckAtLeast | kCheckSize),
              DRW_Refuse(&m_radius, kSamePoint, 1605)};
}

int CAD_Arc2PntComClass::Init() {
  // The sweep starts again at a full turn with each Init, while m_direction is left as the user
  // last set it.
  m_sweep = 360.0;
  const int answer = DRW_StepComClass::Init();
  CLI_SetAccelerator(1365);
  return answer;
}

void CAD_Arc2PntComClass::Preview() {
  ArcPreview(m_cx, m_cy, m_radius, DRW_DegToRad(m_start), DRW_DegToRad(m_end), DRW_DegToRad(m_sweep));
}

int CAD_Arc2PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_cx, &m_cy);
  if (m_step == 1) {
    m_radius = DRW_Dist(m_cx, m_cy, x, y);
    if (m_radius > kSamePoint) {
      m_sx = x, m_sy = y;
      if (Direction(m_cx, m_cy, x, y, &m_start)) {
        Advance(x, y);
        CLI_DotRubber(x, y, 1.0);
      } else {
        CLI_OutputMessage(1603);
      }
    }
    return 0;
  }
  // The sweep tested here is the one the last move computed for the current direction. The click
  // itself only renews m_end, and MakeFigure stores from m_start and m_sweep.
  if (!Checked({m_checks[0]})) return 0;
  if (!Direction(m_cx, m_cy, x, y, &m_end)) {
    CLI_OutputMessage(1604);
    return 0;
  }
  MakeFigure();
  return Finished();
}

int CAD_Arc2PntComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    m_radius = DRW_Dist(m_cx, m_cy, x, y);
    CLI_DotRubber(m_cx, m_cy, 1.0);
    if (m_radius > kSamePoint) CLI_CircleRubber(m_cx, m_cy, m_radius, 1.0);
    CLI_DotLineRubber(m_cx, m_cy, x, y, 1.0);
    m_sx = x, m_sy = y;
    Direction(m_cx, m_cy, x, y, &m_start);
  } else if (m_step == 2) {
    CLI_DotRubber(m_cx, m_cy, 1.0);
    CLI_DotRubber(m_sx, m_sy, 1.0);
    if (!Direction(m_cx, m_cy, x, y, &m_end)) return 0;
    // The plain difference is brought to the sign of the chosen direction. Start 350 and end 20
    // give -330, which becomes 30 counter-clockwise; start 20 and end 350 give 330, which becomes
    // -30 clockwise. Directions within 0.001 degrees of each other count as a full turn when
    // running counter-clockwise.
    m_sweep = std::fabs(m_start - m_end) < 0.001 ? 360.0 : m_end - m_start;
    if (m_direction == 0) {
      if (m_sweep < 0) m_sweep += 360.0;
    } else if (m_sweep > 0) {
      m_sweep -= 360.0;  // clockwise: an end on the start direction gives no sweep
    }
    Preview();
  }
  return 0;
}

// Rebuilds from the typed values what the clicks would have left behind: the direction from the
// sign of the sweep, the start point from centre, radius and start angle, and the end. Start 30
// with sweep -90 gives clockwise and an end of -60, which ArcPreview wraps.
void CAD_Arc2PntComClass::ShowFigure() {
  if (m_radius < 0.001) return;
  m_direction = m_sweep >= 0 ? 0 : 1;
  PointAt(m_cx, m_cy, m_radius, DRW_DegToRad(m_start), &m_sx, &m_sy);
  CLI_DotRubber(m_cx, m_cy, 1.0);
  CLI_DotRubber(m_sx, m_sy, 1.0);
  m_end = m_start + m_sweep;
  Preview();
}

void CAD_Arc2PntComClass::MakeFigure() { DRW_InsertPlainArc(m_cx, m_cy, m_radius, m_start, m_sweep, true); }

// ---- Arc through three points (346) ------------------------------------------------

CAD_Arc3PntComClass::CAD_Arc3PntComClass() {
  m_fields = {DRW_Shown(kRadius, &m_radius), DRW_Shown(kSweep, &m_sweep), DRW_Shown(kStart, &m_start)};
  m_steps = {DRW_Prompt(1610), DRW_Prompt(1611), DRW_Prompt(1613, 1)};
}

int CAD_Arc3PntComClass::Init() {
  m_sweep = 0.0;
  return DRW_StepComClass::Init();
}

int CAD_Arc3PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_x1, &m_y1);
  if (m_step == 1) {
    if (DRW_Dist(m_x1, m_y1, x, y) >= kSamePoint) {
      m_x2 = x, m_y2 = y;
      Advance(x, y);
      CLI_DotRubber(m_x1, m_y1, 1.0);
      CLI_DotRubber(x, y, 1.0);
    } else {
      CLI_OutputMessage(1612);
    }
    return 0;
  }
  // The arc is worked out anew from the click, so the stored figure does not depend on a preceding
  // move. When no arc is found the step stays and another third point can be clicked.
  if (!DRW_ArcThrough(m_x1, m_y1, m_x2, m_y2, x, y, &m_cx, &m_cy, &m_radius, &m_start, &m_end, &m_sweep)) {
    CLI_OutputMessage(1614);
    return 0;
  }
  DRW_InsertPlainArc(m_cx, m_cy, m_radius, m_start, m_sweep, false);
  return Finished();
}

int CAD_Arc3PntComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    CLI_DotRubber(m_x1, m_y1, 1.0);
  } else if (m_step == 2) {
    if (!DRW_ArcThrough(m_x1, m_y1, m_x2, m_y2, x, y, &m_cx, &m_cy, &m_radius, &m_start, &m_end, &m_sweep)) return 0;
    CLI_DotRubber(m_x1, m_y1, 1.0);
    CLI_DotRubber(m_x2, m_y2, 1.0);
    CLI_ArcRubber(m_cx, m_cy, m_radius, Wrap(DRW_DegToRad(m_start)), Wrap(DRW_DegToRad(m_end)), DRW_DegToRad(m_sweep),
                  1.0);
    CLI_DotLineRubber(m_cx, m_cy, m_x1, m_y1, 1.0);
    CLI_DotLineRubber(m_cx, m_cy, m_x2, m_y2, 1.0);
  }
  return 0;
}

// ---- Arc with chord by two points (423) -----------------------------------------------

CAD_ChordArc2PntComClass::CAD_ChordArc2PntComClass() : DRW_SweepInput(this, &ChordPreview, &InsertChordArc, false) {
  // The direction flag has the opposite sense to the one in CAD_Arc2PntComClass: here 1 is
  // counter-clockwise. Code moved between the two classes must swap the test.
  m_counterClockwise = &m_direction;
  m_fields = {DRW_Above(kRadius, &m_radius, 1.0), DRW_Typed(kSweep, &m_sweep), DRW_Typed(kStart, &m_start)};
  // Back Space to the start point leaves the end point's prompt standing.
  m_steps = {DRW_Prompt(1976), DRW_Prompt(1977), DRW_Prompt(1978, 1, false)};
  m_typedAt = {&m_cx, &m_cy};
  m_flip = &m_direction, m_flipItem = 1365;
  m_checks = {DRW_Refuse(&m_radius, kSamePoint, 1981), DRW_RefuseNoTurn(&m_sweep, 1980)};
}

int CAD_ChordArc2PntComClass::Init() {
  m_sweep = 360.0;
  return DRW_StepComClass::Init();
}

int CAD_ChordArc2PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_cx = x, m_cy = y;
    m_step = 1;
    Prompt(1);
    // Running the move handler at the click shows the next step's preview at once, without waiting
    // for the pointer to move.
    LButtonUpMove(x, y);
    return 0;
  }
  if (m_step == 1) {
    m_radius = DRW_Dist(m_cx, m_cy, x, y);
    if (m_radius <= kSamePoint) {
      CLI_OutputMessage(1979);
      return 0;
    }
    m_sx = x, m_sy = y;
    Direction(m_cx, m_cy, x, y, &m_start);  // the start point and its direction agree
    Advance(x, y);
    LButtonUpMove(x, y);
    return 0;
  }
  // The sweep comes from the last move. The move made at the start click leaves it at 0, so a
  // second click on the same spot is refused instead of storing an arc.
  if (DRW_NoTurn(m_sweep)) {
    CLI_OutputMessage(1980);
    return 0;
  }
  MakeFigure();
  return Finished();
}

int CAD_ChordArc2PntComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    m_radius = DRW_Dist(m_cx, m_cy, x, y);
    if (DRW_StartRubber(*this, x, y)) m_sx = x, m_sy = y;
  } else if (m_step == 2) {
    CLI_DotRubber(m_cx, m_cy, 1.0);
    CLI_DotRubber(m_sx, m_sy, 1.0);
    if (!Direction(m_cx, m_cy, x, y, &m_end)) return 0;
    // Unlike the plain arc by two points, an end in the start direction gives a sweep of 0 in both
    // directions, never a full turn.
    m_sweep = m_end - m_start;
    if (m_direction == 1) {
      if (m_sweep < 0) m_sweep += 360.0;
    } else if (m_sweep > 0) {
      m_sweep -= 360.0;
    }
    ChordPreview(m_cx, m_cy, m_radius, m_start, m_end, m_sweep);
  }
  return 0;
}

// ---- Arc with chord by three points (424) ------------------------------------------------

CAD_ChordArc3PntComClass::CAD_ChordArc3PntComClass() : DRW_SweepInput(this, &ChordPreview, &InsertChordArc, true) {
  // Shown only, but SetParam takes back what they showed.
  m_fields = {DRW_Locked(DRW_Above(kRadius, &m_radius, 1.0)), DRW_Locked(DRW_Typed(kSweep, &m_sweep)),
              DRW_Locked(DRW_Typed(kStart, &m_start))};
  m_steps = {DRW_Prompt(1982), DRW_Prompt(1983), DRW_Prompt(1984, 1, false)};
  m_typedAt = {&m_cx, &m_cy}, m_shownAt = {&m_x1, &m_y1};
  m_checks = {DRW_Refuse(&m_radius, kSamePoint, 1987), DRW_RefuseNoTurn(&m_sweep, 1985)};
}

int CAD_ChordArc3PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_x1 = x, m_y1 = y;
    m_step = 1;
    Prompt(1);
    // Start and sweep from the previous figure are cleared, since no arc is known until the third
    // point is being chosen.
    m_start = m_sweep = 0.0;
    LButtonUpMove(x, y);
    return 0;
  }
  if (m_step == 1) {
    m_radius = DRW_Dist(m_x1, m_y1, x, y);
    if (m_radius <= kSamePoint) {
      CLI_OutputMessage(1985);
      return 0;
    }
    m_x2 = x, m_y2 = y;
    Advance(x, y);
    LButtonUpMove(x, y);
    return 0;
  }
  // A radius of exactly 0 is the mark the last move leaves when it found no arc, hence the exact
  // comparison. The click's own coordinates are not used for the figure.
  if (m_radius == 0.0) {
    CLI_OutputMessage(1986);
    return 0;
  }
  MakeFigure();
  return Finished();
}

int CAD_ChordArc3PntComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    double cx = 0, cy = 0, r = 0;
    SGE_CirData2Pnt_02(m_x1, m_y1, x, y, &cx, &cy, &r);
    // The circle through two points goes into the members too, but only as an interim value: the
    // moves of the next step replace it with the arc through all three.
    m_cx = cx, m_cy = cy, m_radius = r;
    CLI_DotRubber(m_x1, m_y1, 1.0);
    if (r > kSamePoint) CLI_CircleRubber(cx, cy, r, 1.0);
  } else if (m_step == 2) {
    if (!DRW_ArcThrough(m_x1, m_y1, m_x2, m_y2, x, y, &m_cx, &m_cy, &m_radius, &m_start, &m_end, &m_sweep)) {
      // Without this the radius of an earlier move would remain, and the final click would store
      // that older arc.
      m_radius = 0.0;
      return 0;
    }
    CLI_DotRubber(m_x1, m_y1, 1.0);
    CLI_DotRubber(m_x2, m_y2, 1.0);
    ChordPreview(m_cx, m_cy, m_radius, m_start, m_end, m_sweep);
  }
  return 0;
}
