#include "core/commands/shapes.h"
#include "core/commands/fans.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/commands/lines.h"
#include "core/commands/polygons.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"

CAD_QuarterHalfFanComClass QuarterHalfFanCom;
CAD_FanAngleComClass FanAngleCom;
CAD_Fan2PntComClass Fan2PntCom;
CAD_Fan3PntComClass Fan3PntCom;

namespace {

constexpr double kTwoPi = 6.283185307;
// A fan smaller than this cannot be recorded (the prim would stay empty).
constexpr double kSmallestRadius = 0.001;

const char kRadiusLabel[] = "半径";
const char kSweepLabel[] = "角度";
const char kStartLabel[] = "始角";
constexpr int kFlipItem = 1365;  // F9

// The fan with its angles in degrees, none of them reduced.
void DrawFanDegrees(double cx, double cy, double r, double start, double end, double sweep) {
  if (DRW_BeginPatternFigure()) CLI_DrawFan(cx, cy, r, DRW_DegToRad(start), DRW_DegToRad(end), DRW_DegToRad(sweep));
}

// The fan as a rubber band, its angles in degrees.
void FanRubber(double cx, double cy, double r, double start, double end, double sweep) {
  CLI_FanRubber(cx, cy, r, DRW_DegToRad(start), DRW_DegToRad(end), DRW_DegToRad(sweep), 1.0);
}

double DirectionDeg(double cx, double cy, double x, double y, bool* defined) {
  double a = 0;
  *defined = SGE_Angle2Pnt_02(cx, cy, x, y, &a) == 0;
  return DRW_RadToDeg(a);
}

}  // namespace

void DRW_InsertFan(double cx, double cy, double radius, double startDeg, double sweepDeg) {
  if (!DRW_BeginPatternFigure()) return;
  while (sweepDeg > 360.0) sweepDeg -= 360.0;
  const double sweep = DRW_DegToRad(sweepDeg), start = DRW_DegToRad(startDeg);
  double end = start + sweep;
  if (end > kTwoPi) end -= kTwoPi;
  if (end < 0) end += kTwoPi;
  CLI_DrawFan(cx, cy, radius, start, end, sweep);
}

// ---- Fan by angle, and the quarter and half fans -----------------------------------------

CAD_FanAngleComClass::CAD_FanAngleComClass() : DRW_FanAngleInput(this) {
  m_sweep = 90;
  m_fields = {DRW_Above(kRadiusLabel, &m_radius, 1.0), DRW_Typed(kSweepLabel, &m_sweep),
              DRW_Typed(kStartLabel, &m_start)};
  m_steps = {DRW_Prompt(1960), DRW_Prompt(1961)};
  m_typedAt = {&m_cx, &m_cy};
  m_presetAngle = &m_sweep;
  // The radius is the last: a click tests the others and its own point.
  m_checks = {DRW_RefuseText(&m_sweep, kSamePoint, "［扇形角度］角度が正しくありません。", kCheckAtLeast | kCheckSize),
              DRW_Refuse(&m_radius, kSmallestRadius, 1963)};
}

void DRW_FanAngleInput::Show() {
  m_end = DRW_DegToRad(m_start) + DRW_DegToRad(m_sweep);
  if (m_end > kTwoPi) m_end -= kTwoPi;
  CLI_DotRubber(m_cx, m_cy, 1.0);
  CLI_FanRubber(m_cx, m_cy, m_radius, DRW_DegToRad(m_start), m_end, DRW_DegToRad(m_sweep), 1.0);
}

void DRW_FanAngleInput::Make() { DRW_InsertFan(m_cx, m_cy, m_radius, m_start, m_sweep); }

int DRW_FanAngleInput::Click(double x, double y) {
  DRW_StepComClass& c = m_command;
  if (c.m_step == 0) return c.TakePoint(x, y, &m_cx, &m_cy);
  if (!c.Checked(std::vector<DRW_Check>(c.m_checks.begin(), c.m_checks.end() - 1))) return 0;
  const double r = std::hypot(x - m_cx, y - m_cy);
  if (!(r > kSmallestRadius)) {
    CLI_OutputMessage(m_onCentre);
    return 0;
  }
  m_radius = r;
  Make();  // at the start of the last move (or the typed one)
  return c.Finished();
}

int DRW_FanAngleInput::Move(double x, double y) {
  if (m_command.m_step != 1) return 0;
  m_radius = std::hypot(x - m_cx, y - m_cy);
  if (m_radius > kSamePoint) {
    double a = 0;
    SGE_Angle2Pnt_02(m_cx, m_cy, x, y, &a);
    m_start = DRW_RadToDeg(a);
    Show();
  } else {
    CLI_DotRubber(m_cx, m_cy, 1.0);
  }
  return 0;
}

CAD_QuarterHalfFanComClass::CAD_QuarterHalfFanComClass() : DRW_FanAngleInput(this) {
  m_sweep = 90;
  m_typedAt = {&m_cx, &m_cy};
  m_presetAngle = &m_start;
  m_fields = {DRW_Above(kRadiusLabel, &m_radius, 1.0), DRW_Typed(kStartLabel, &m_start)};
}

int CAD_QuarterHalfFanComClass::Init() {
  // One object for both ids: the sweep and the messages are the id's.
  const DWORD base = Id() == 348 ? 1630 : 1620;
  m_sweep = Id() == 348 ? 180.0 : 90.0;
  m_steps = {DRW_Prompt(base), DRW_Prompt(base + 1)};
  m_onCentre = base + 2;
  m_checks = {DRW_Refuse(&m_radius, kSmallestRadius, base + 3)};
  return DRW_StepComClass::Init();
}

// ---- Fan by centre, start point and end point --------------------------------------------------

CAD_Fan2PntComClass::CAD_Fan2PntComClass() : DRW_SweepInput(this, &FanRubber, &DrawFanDegrees, false) {
  m_counterClockwise = &m_ccw;
  m_fields = {DRW_Above(kRadiusLabel, &m_radius, 1.0), DRW_Typed(kSweepLabel, &m_sweep),
              DRW_Typed(kStartLabel, &m_start)};
  // Back Space to the start point leaves the end point's prompt standing.
  m_steps = {DRW_Prompt(1964), DRW_Prompt(1965), DRW_Prompt(1966, 1, false)};
  m_typedAt = {&m_cx, &m_cy};
  m_flip = &m_ccw, m_flipItem = kFlipItem;
  m_checks = {DRW_RefuseText(&m_sweep, kSamePoint, "［扇形２点］角度が正しくありません。", kCheckAtLeast | kCheckSize),
              DRW_Refuse(&m_radius, kSmallestRadius, 1969), DRW_RefuseNoTurn(&m_sweep, 1968)};
}

int CAD_Fan2PntComClass::Init() {
  m_sweep = 360.0;
  return DRW_StepComClass::Init();
}

void CAD_Fan2PntComClass::EndAt(double x, double y) {
  bool defined = false;
  m_end = DirectionDeg(m_cx, m_cy, x, y, &defined);
  m_sweep = m_end - m_start;
  if (m_ccw && m_sweep < 0) m_sweep += 360.0;
  if (!m_ccw && m_sweep > 0) m_sweep -= 360.0;
}

int CAD_Fan2PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_cx = x, m_cy = y;
    Advance(x, y);
    LButtonUpMove(x, y);
    return 0;
  }
  if (m_step == 1) {
    const double r = std::hypot(x - m_cx, y - m_cy);
    bool defined = false;
    const double start = DirectionDeg(m_cx, m_cy, x, y, &defined);
    if (!(r > kSmallestRadius) || !defined) {
      CLI_OutputMessage(1967);
      return 0;
    }
    m_radius = r;
    m_start = start;
    m_sx = x, m_sy = y;
    Advance(x, y);
    LButtonUpMove(x, y);
    return 0;
  }
  EndAt(x, y);  // the end of the click, also without a move before it
  if (!Checked({m_checks[0]})) return 0;
  if (DRW_NoTurn(m_sweep)) {
    CLI_OutputMessage(1968);
    return 0;
  }
  MakeFigure();
  return Finished();
}

int CAD_Fan2PntComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    m_radius = std::hypot(x - m_cx, y - m_cy);
    if (DRW_StartRubber(*this, x, y)) m_sx = x, m_sy = y;
  } else if (m_step == 2) {
    CLI_DotRubber(m_cx, m_cy, 1.0);
    CLI_DotRubber(m_sx, m_sy, 1.0);
    EndAt(x, y);
    FanRubber(m_cx, m_cy, m_radius, m_start, m_end, m_sweep);
  }
  return 0;
}

// ---- Fan by three points -------------------------------------------------------------------------

CAD_Fan3PntComClass::CAD_Fan3PntComClass() : DRW_SweepInput(this, &FanRubber, &DrawFanDegrees, true) {
  // Shown only, but SetParam takes back what they showed.
  m_fields = {DRW_Locked(DRW_Above(kRadiusLabel, &m_radius, 1.0)), DRW_Locked(DRW_Typed(kSweepLabel, &m_sweep)),
              DRW_Locked(DRW_Typed(kStartLabel, &m_start))};
  m_steps = {DRW_Prompt(1970), DRW_Prompt(1971), DRW_Prompt(1972, 1, false)};
  m_typedAt = {&m_cx, &m_cy}, m_shownAt = {&m_x1, &m_y1};
  m_checks = {DRW_Refuse(&m_radius, kSmallestRadius, 1975), DRW_RefuseNoTurn(&m_sweep, 1973)};
}

bool CAD_Fan3PntComClass::Through(double x, double y) {
  if (DRW_ArcThrough(m_x1, m_y1, m_x2, m_y2, x, y, &m_cx, &m_cy, &m_radius, &m_start, &m_end, &m_sweep)) return true;
  m_radius = 0;
  return false;
}

int CAD_Fan3PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_x1 = x, m_y1 = y;
    m_start = m_sweep = 0;
    Advance(x, y);
    LButtonUpMove(x, y);
    return 0;
  }
  if (m_step == 1) {
    m_radius = std::hypot(x - m_x1, y - m_y1);
    if (!(m_radius > kSamePoint)) {
      CLI_OutputMessage(1973);
      return 0;
    }
    m_x2 = x, m_y2 = y;
    Advance(x, y);
    LButtonUpMove(x, y);
    return 0;
  }
  // The arc through the click, also without a move before it.
  if (!Through(x, y) || !(m_radius > kSmallestRadius)) {
    CLI_OutputMessage(1974);
    return 0;
  }
  MakeFigure();
  return Finished();
}

int CAD_Fan3PntComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    double cx, cy, r;
    CLI_DotRubber(m_x1, m_y1, 1.0);
    if (SGE_CirData2Pnt_02(m_x1, m_y1, x, y, &cx, &cy, &r) == 0) {
      m_cx = cx, m_cy = cy, m_radius = r;
      CLI_CircleRubber(cx, cy, r, 1.0);
    }
  } else if (m_step == 2) {
    CLI_DotRubber(m_x1, m_y1, 1.0);
    CLI_DotRubber(m_x2, m_y2, 1.0);
    if (Through(x, y)) FanRubber(m_cx, m_cy, m_radius, m_start, m_end, m_sweep);
  }
  return 0;
}
