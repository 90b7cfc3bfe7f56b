/*
 * Turns clicked points into circles for three commands, with a rubber circle that follows the
 * pointer before the last click. The radius command measures its radius itself and also accepts a
 * typed one through Tab and Return; the other two ask the geometry routines and finish through
 * InsertFound. The insertions all end in DRW_InsertCircle, and m_radius holds the latest radius
 * for the parameter box.
 */
#include "core/commands/circles.h"

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/commands/lines.h"
#include "core/commands/shapes.h"
#include "core/geometry/sge.h"

CAD_CircleRadiusComClass CircleRadiusCom;
CAD_CircleDiameterComClass CircleDiameterCom;
CAD_Circle3PntComClass Circle3PntCom;

namespace {
char kRadiusLabel[] = "半径";
char kDiameterLabel[] = "直径";
}  // namespace

void DRW_InsertCircle(double cx, double cy, double r) {
  // Too small a radius is dropped without a message; the commands give theirs before they come
  // here.
  if (r <= kCmdMinRadius) return;
  if (DRW_BeginPatternFigure()) CLI_DrawCircle(cx, cy, r);
}

// ---- Circle by centre and radius (341) --------------------------------------

CAD_CircleRadiusComClass::CAD_CircleRadiusComClass() {
  // The least of 1 binds typed values only; a radius set by clicking is tested against kSamePoint
  // in m_checks.
  m_fields = {DRW_Above(kRadiusLabel, &m_radius, 1.0)};
  m_steps = {DRW_Prompt(1560), DRW_Prompt(1561)};
  // Naming the centre here makes Tab and Return work on the typed radius; on step 0 the pointer's
  // place becomes the centre.
  m_typedAt = {&m_cx, &m_cy};
  m_checks = {DRW_Refuse(&m_radius, kSamePoint, 1562)};
}

int CAD_CircleRadiusComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    TakePoint(x, y, &m_cx, &m_cy);
    ShowFigure();  // the stored radius shows round the new centre until the pointer moves
    return 0;
  }
  // Centre (0,0) and a click at (3,4) give radius 5. A refused click leaves the step at 1, so the
  // radius point can be given again.
  m_radius = DRW_Dist(m_cx, m_cy, x, y);
  if (!Checked(m_checks)) return 0;
  MakeFigure();
  return Finished();
}

int CAD_CircleRadiusComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  m_radius = DRW_Dist(m_cx, m_cy, x, y);
  CLI_DotRubber(m_cx, m_cy, 1.0);
  ShowFigure();
  return 0;
}

void CAD_CircleRadiusComClass::ShowFigure() {
  if (m_radius > kSamePoint) CLI_CircleRubber(m_cx, m_cy, m_radius, 1.0);
}

void CAD_CircleRadiusComClass::MakeFigure() { DRW_InsertCircle(m_cx, m_cy, m_radius); }

namespace {

// The circle the geometry answered (0 and a radius) kept as the command's
// and inserted; else the message, and false.
template <class Command>
bool InsertFound(Command* c, int answer, double cx, double cy, double r, DWORD refused) {
  // On refusal the centre and radius members stay untouched and the callers keep their step, so
  // just the last point is clicked again.
  if (answer != 0 || r <= kSamePoint) {
    CLI_OutputMessage(refused);
    return false;
  }
  c->m_cx = cx, c->m_cy = cy, c->m_radius = r;
  DRW_InsertCircle(cx, cy, r);
  return true;
}

}  // namespace

// ---- Circle by diameter (342) -------------------------------------------------

CAD_CircleDiameterComClass::CAD_CircleDiameterComClass() {
  // The box shows twice the member: radius 5 appears as 10.
  m_fields = {DRW_Shown(kDiameterLabel, &m_radius, 2.0)};
  m_steps = {DRW_Prompt(1570), DRW_Prompt(1571)};
}

int CAD_CircleDiameterComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_x1, &m_y1);
  double cx = 0, cy = 0, r = 0;
  // Points (0,0) and (6,8) give the centre (3,4) and radius 5.
  const int answer = SGE_CirData2Pnt_02(m_x1, m_y1, x, y, &cx, &cy, &r);
  return InsertFound(this, answer, cx, cy, r, 1572) ? Finished() : 0;
}

int CAD_CircleDiameterComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  double cx = 0, cy = 0, r = 0;
  if (SGE_CirData2Pnt_02(m_x1, m_y1, x, y, &cx, &cy, &r) != 0 || r <= kSamePoint) return 0;
  // Just the radius is kept during the move, for the box; the centre is stored once the circle is
  // accepted.
  m_radius = r;
  CLI_DotRubber(m_x1, m_y1, 1.0);
  CLI_CircleRubber(cx, cy, r, 1.0);
  return 0;
}

// ---- Circle through three points (343) ------------------------------------------

CAD_Circle3PntComClass::CAD_Circle3PntComClass() {
  m_fields = {DRW_Shown(kDiameterLabel, &m_radius, 2.0)};
  // Back Space from the third point returns to the second and keeps the first; from the second it
  // restarts.
  m_steps = {DRW_Prompt(1580), DRW_Prompt(1581), DRW_Prompt(1582, 1)};
}

int CAD_Circle3PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_x1, &m_y1);
  if (m_step == 1) {
    // The second point is not tested: a repeated point shows at the third.
    m_x2 = x, m_y2 = y;
    Advance(x, y);
    CLI_DotRubber(m_x1, m_y1, 1.0);
    CLI_DotRubber(x, y, 1.0);
    return 0;
  }
  double cx = 0, cy = 0, r = 0;
  const int answer = SGE_CirData3Pnt_02(m_x1, m_y1, m_x2, m_y2, x, y, &cx, &cy, &r);
  return InsertFound(this, answer, cx, cy, r, 1583) ? Finished() : 0;
}

// BackByStep calls this too, so after stepping back to step 1 the first point's dot is drawn
// again.
int CAD_Circle3PntComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    CLI_DotRubber(m_x1, m_y1, 1.0);
  } else if (m_step == 2) {
    double cx = 0, cy = 0, r = 0;
    if (SGE_CirData3Pnt_02(m_x1, m_y1, m_x2, m_y2, x, y, &cx, &cy, &r) != 0 || r <= kSamePoint) return 0;
    m_radius = r;
    CLI_DotRubber(m_x1, m_y1, 1.0);
    CLI_DotRubber(m_x2, m_y2, 1.0);
    CLI_CircleRubber(cx, cy, r, 1.0);
  }
  return 0;
}
