/*
 * Draws the feedback of figures given by centre, radius and sweep, and works out such a figure
 * from three points. A DRW_SweepInput holds the figure and two function pointers: Typed derives
 * the end from the typed start and sweep, Show draws the centre or the three-point feedback, and
 * Make hands the figure to the maker. In both feedbacks DRW_NoTurn decides between the swept
 * figure and the plain circle.
 */
#include "core/commands/shapes.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/rubber.h"
#include "core/commands/lines.h"
#include "core/geometry/sge.h"

bool DRW_BeginPatternFigure() {
  if (!DRW_BeginFigure()) return false;
  if (CLI_GetCurPattern() >= 0) CLI_SetPattern(CLI_GetCurPattern());
  return true;
}

bool DRW_NoTurn(double sweepDeg) {
  return std::fabs(sweepDeg) <= kSamePoint || std::fabs(std::fabs(sweepDeg) - 360.0) <= kSamePoint;
}

bool DRW_ArcThrough(double x1, double y1, double x2, double y2, double px, double py, double* cx, double* cy,
                    double* r, double* startDeg, double* endDeg, double* sweepDeg) {
  double a = 0, d = 0, ccx = 0, ccy = 0, rr = 0;
  if (SGE_ArcData3Pnt_02(x1, y1, x2, y2, px, py, &ccx, &ccy, &rr, &a, &d) != 0) return false;
  *cx = ccx, *cy = ccy, *r = rr;
  *startDeg = DRW_RadToDeg(a);
  *endDeg = DRW_RadToDeg(a + d);
  double s = *endDeg - *startDeg;
  if (s < 0) s += 360.0;
  // Start 0 and end 270 give s = 270, counter-clockwise; with p on the left the other arc is
  // meant, 270 - 360 = -90. endDeg stays as it is.
  if (SGE_RelLinPnt_02(x1, y1, x2, y2, px, py) == 2) s -= 360.0;  // p on the left: the clockwise arc
  *sweepDeg = s;
  return true;
}

bool DRW_StartRubber(DRW_SweepFigure& f, double x, double y) {
  CLI_DotRubber(f.m_cx, f.m_cy, 1.0);
  double a = 0;
  // The negated comparison also rejects a NaN radius. m_start is written only when both tests
  // pass.
  if (!(f.m_radius > kSamePoint) || SGE_Angle2Pnt_02(f.m_cx, f.m_cy, x, y, &a) != 0) return false;
  f.m_start = DRW_RadToDeg(a);
  CLI_CircleRubber(f.m_cx, f.m_cy, f.m_radius, 1.0);
  CLI_DotLineRubber(f.m_cx, f.m_cy, x, y, 1.0);
  return true;
}

void DRW_CentreSweepTab(const DRW_SweepFigure& f, DRW_SweepRubber rubber) {
  const double cx = f.m_cx, cy = f.m_cy, r = f.m_radius, startDeg = f.m_start, endDeg = f.m_end, sweepDeg = f.m_sweep;
  CLI_DotRubber(cx, cy, 1.0);
  if (!(r > kSamePoint)) return;
  const double s = DRW_DegToRad(startDeg), sx = cx + r * std::cos(s), sy = cy + r * std::sin(s);
  if (DRW_NoTurn(sweepDeg)) {
    CLI_CircleRubber(cx, cy, r, 1.0);
    CLI_DotLineRubber(cx, cy, sx, sy, 1.0);
  } else {
    CLI_DotRubber(sx, sy, 1.0);
    rubber(cx, cy, r, startDeg, endDeg, sweepDeg);
  }
}

void DRW_ThreePointSweepTab(double x1, double y1, double x2, double y2, const DRW_SweepFigure& f,
                            DRW_SweepRubber rubber) {
  const double cx = f.m_cx, cy = f.m_cy, r = f.m_radius, startDeg = f.m_start, endDeg = f.m_end, sweepDeg = f.m_sweep;
  CLI_DotRubber(x1, y1, 1.0);
  const bool turns = !DRW_NoTurn(sweepDeg);
  if (turns) CLI_DotRubber(x2, y2, 1.0);
  if (!(r > kSamePoint)) return;
  if (turns)
    rubber(cx, cy, r, startDeg, endDeg, sweepDeg);
  else
    CLI_CircleRubber(cx, cy, r, 1.0);
}

void DRW_SweepInput::Show() {
  if (m_threePoints)
    DRW_ThreePointSweepTab(m_x1, m_y1, m_x2, m_y2, *this, m_rubber);
  else
    DRW_CentreSweepTab(*this, m_rubber);
}

void DRW_SweepInput::Make() {
  // Only this copy is reduced: a typed 400 reaches the maker as 40 and 720 as 360, while m_sweep
  // and m_end keep the typed values.
  double sweep = m_sweep;
  if (!m_threePoints)
    while (sweep > 360.0) sweep -= 360.0;
  m_make(m_cx, m_cy, m_radius, m_start, m_end, sweep);
}

void DRW_SweepInput::Typed() {
  if (m_counterClockwise) *m_counterClockwise = m_sweep > 0 ? 1 : 0;
  m_end = m_start + m_sweep;
}
