/*
 * Runs the pick steps for drawing one tangent line. The first click fixes an arc; the second gives
 * either a free point or another arc and fills the candidate arrays and m_count. From then on the
 * pointer position alone decides which candidate is copied to m_line, and the last click draws it.
 * The preview and the final click share the same choosing method, so both pick the same line at
 * the same place.
 */
#include "core/commands/tangentlines.h"

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/windows.h"
#include "core/commands/lines.h"
#include "core/commands/shapes.h"
#include "core/geometry/sge.h"

CAD_TangentLineComClass TangentLineCom;

namespace {

// When the geometry routine reports failure, the distance to the first end stands in, so a caller
// comparing candidates still gets a usable number.
double SegmentDistance(double x1, double y1, double x2, double y2, double px, double py) {
  double d = 0, nx, ny;
  int where = 0;
  if (SGE_MinLenLinPnt_02(x1, y1, x2, y2, px, py, &d, &where, &nx, &ny) < 0) return DRW_Dist(x1, y1, px, py);
  return d;
}

}  // namespace

// A full circle becomes an arc from 0 over two pi, so the tangent routines need no case of their
// own for it.
bool CAD_TangentLineComClass::TakeArc(char kind, const double* v, Arc* a) {
  if (kind == 4) {
    *a = Arc{v[0], v[1], v[2], 0.0, kCmdTwoPi, kCmdTwoPi};
    return true;
  }
  if (kind != 5) return false;
  *a = Arc{v[0], v[1], v[2], v[3], v[4], v[5]};
  if (a->sweep < 0) {
    // Both ends are read from v again because a->start is overwritten first. Start 2, end 1, sweep
    // -1 becomes start 1, end 2, sweep 1: the same curve run the other way.
    a->start = v[4], a->end = v[3];
    a->sweep = -v[5];
  }
  return true;
}

void CAD_TangentLineComClass::MarkArc(const Arc& a) { CLI_ArcMarker(a.cx, a.cy, a.r, a.start, a.end, a.sweep, 1.0); }

int CAD_TangentLineComClass::Init() {
  // One object for both ids: the prompts are the id's.
  if (TwoCircles())
    m_steps = {DRW_Prompt(1480), DRW_Prompt(1481), DRW_Prompt(1484, 1)};
  else
    m_steps = {DRW_Prompt(1470), DRW_Prompt(1471), DRW_Prompt(1472, 1)};
  m_prim1 = m_prim2 = -1;
  m_count = 0;
  const int answer = DRW_StepComClass::Init();
  CLI_ResetSelPointCursor();
  CLI_SetSelPointCursor();
  return answer;
}

// Needs m_count of at least 1, which state 1 ensures before it moves on. For a point, m_line[0]
// and m_line[1] already hold it and only the far end is replaced; for two circles all four values
// are.
void CAD_TangentLineComClass::Choose(double x, double y) {
  if (!TwoCircles()) {
    // The second tangent point when the pointer is at least as near to its
    // line as to the first's.
    if (m_count == 2 && SegmentDistance(m_line[0], m_line[1], m_ax[1], m_ay[1], x, y) <=
                            SegmentDistance(m_line[0], m_line[1], m_ax[0], m_ay[0], x, y)) {
      m_line[2] = m_ax[1], m_line[3] = m_ay[1];
    } else {
      m_line[2] = m_ax[0], m_line[3] = m_ay[0];
    }
    return;
  }
  int best = 0;
  double bestD = 0;
  for (int i = 0; i < m_count; ++i) {
    const double d = SegmentDistance(m_ax[i], m_ay[i], m_bx[i], m_by[i], x, y);
    // The strict comparison leaves a tie with the earlier candidate, while the point case above
    // gives a tie to the second.
    if (i == 0 || d < bestD) best = i, bestD = d;
  }
  m_line[0] = m_ax[best], m_line[1] = m_ay[best], m_line[2] = m_bx[best], m_line[3] = m_by[best];
}

int CAD_TangentLineComClass::LButtonUp(double x, double y) {
  LONG element = -1;
  char kind = 0;
  double v[7] = {};
  if (m_state == 0) {
    const LONG found = CLI_ScanElementPoint(x, y, &m_prim1, &element, &kind, v, 1);
    if (found < 0) return 1;
    if (found == 0 || !TakeArc(kind, v, &m_arc1)) return 0;
    MarkArc(m_arc1);
    // A free point comes next here, whereas with two circles the pick cursor stays for the second
    // one.
    if (!TwoCircles()) CLI_ResetSelPointCursor();
    Next();
    return 0;
  }
  if (m_state == 1 && !TwoCircles()) {
    m_line[0] = x, m_line[1] = y;
    int count = 0;
    double t1x = 0, t1y = 0, t2x = 0, t2y = 0;
    // A point on the circle touches it in itself: no line of any length
    // leads from it, so it is refused with the point inside.
    const int rc = SGE_TangPntArc_02(m_arc1.cx, m_arc1.cy, m_arc1.r, m_arc1.start, m_arc1.sweep, x, y, &count, &t1x,
                                     &t1y, &t2x, &t2y);
    if (rc != 0 || count == 0) {
      CLI_OutputMessage(1473);
      return 0;
    }
    // With one tangent point the second slot is filled too but means nothing, which is why Choose
    // tests for a count of 2.
    m_count = count;
    m_ax[0] = t1x, m_ay[0] = t1y, m_ax[1] = t2x, m_ay[1] = t2y;
    m_line[2] = t1x, m_line[3] = t1y;
    Advance(x, y);
    return 0;
  }
  if (m_state == 1) {
    const LONG found = CLI_ScanElementPoint(x, y, &m_prim2, &element, &kind, v, 1);
    if (found < 0) return 1;
    if (found == 0 || (kind != 4 && kind != 5)) return 0;
    if (m_prim2 == m_prim1) {
      CLI_OutputMessage(1482);
      return 0;
    }
    TakeArc(kind, v, &m_arc2);
    int count = 0;
    double px[8], py[8];
    if (SGE_TangArcArc_02(m_arc1.cx, m_arc1.cy, m_arc1.r, m_arc1.start, m_arc1.sweep, m_arc2.cx, m_arc2.cy, m_arc2.r,
                          m_arc2.start, m_arc2.sweep, &count, px, py) != 0 ||
        count <= 0) {
      CLI_OutputMessage(1483);
      return 0;
    }
    // Each line takes two neighbouring entries of px and py, so the eight entries hold four lines:
    // i = 3 reads 6 and 7.
    m_count = count > 4 ? 4 : count;
    for (int i = 0; i < m_count; ++i) {
      m_ax[i] = px[2 * i], m_ay[i] = py[2 * i];
      m_bx[i] = px[2 * i + 1], m_by[i] = py[2 * i + 1];
    }
    CLI_ResetSelPointCursor();
    Next();
    MarkArc(m_arc2);
    return 0;
  }
  // State 2: the line the pointer chose at this place.
  Choose(x, y);
  // The line comes from the place of this click, not from the last pointer move.
  if (DRW_BeginFigure()) CLI_DrawLine(m_line[0], m_line[1], m_line[2], m_line[3]);
  return Finished();
}

int CAD_TangentLineComClass::LButtonUpMove(double x, double y) {
  if (m_state == 1 && !TwoCircles()) {
    int count = 0;
    double t1x = 0, t1y = 0, t2x = 0, t2y = 0;
    if (SGE_TangPntArc_02(m_arc1.cx, m_arc1.cy, m_arc1.r, m_arc1.start, m_arc1.sweep, x, y, &count, &t1x, &t1y, &t2x,
                          &t2y) != 0)
      return 0;
    // Until the point is fixed, each possible line is shown, and m_line is left alone.
    if (count >= 1) CLI_LineRubber(x, y, t1x, t1y, 1.0);
    if (count == 2) CLI_LineRubber(x, y, t2x, t2y, 1.0);
  } else if (m_state == 2) {
    Choose(x, y);
    CLI_LineRubber(m_line[0], m_line[1], m_line[2], m_line[3], 1.0);
  }
  return 0;
}

int CAD_TangentLineComClass::BackSpace(double x, double y) {
  // Tested before the base class steps back, while m_step still tells which step is being left.
  if (m_step == 2 && TwoCircles()) {
    // Back to the second circle: the first marked alone.
    CLI_InitMarker();
    MarkArc(m_arc1);
    CLI_SetSelPointCursor();
  }
  return DRW_StepComClass::BackSpace(x, y);
}
