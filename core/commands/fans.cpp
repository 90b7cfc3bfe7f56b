#include "core/commands/fans.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/commands/lines.h"
#include "core/commands/polygons.h"
#include "core/geometry/sge_base.h"

CAD_QuarterHalfFanComClass QuarterHalfFanCom;
CAD_FanAngleComClass FanAngleCom;

namespace {

constexpr double kTwoPi = 6.283185307;
// A fan smaller than this cannot be recorded (the prim would stay empty).
constexpr double kSmallestRadius = 0.001;

char kRadiusLabel[] = "半径";
char kSweepLabel[] = "角度";
char kStartLabel[] = "始角";

}  // namespace

void DRW_InsertFan(double cx, double cy, double radius, double startDeg, double sweepDeg) {
  if (!DRW_BeginPatternFigure()) return;
  while (sweepDeg > 360.0) sweepDeg -= 360.0;
  const double sweep = DRW_Rad(sweepDeg), start = DRW_Rad(startDeg);
  double end = start + sweep;
  if (end > kTwoPi) end -= kTwoPi;
  if (end < 0) end += kTwoPi;
  CLI_DrawFan(cx, cy, radius, start, end, sweep);
}

// ---- Input by centre and radius point ---------------------------------------------------

void DRW_CentreFanInput::Restart() {
  CLI_CommandInit();
  CLI_ResetSelectPrim();
  m_cx = m_cy = 0.0;
  m_step = 0;
}

void DRW_CentreFanInput::Rubber() {
  m_end = DRW_Rad(m_start) + DRW_Rad(m_sweep);
  if (m_end > kTwoPi) m_end -= kTwoPi;
  CLI_DotRubber(m_cx, m_cy, 1.0);
  CLI_FanRubber(m_cx, m_cy, m_radius, DRW_Rad(m_start), m_end, DRW_Rad(m_sweep), 1.0);
}

int DRW_CentreFanInput::Insert() {
  DRW_InsertFan(m_cx, m_cy, m_radius, m_start, m_sweep);
  Init();
  return 1;
}

int DRW_CentreFanInput::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_cx = x, m_cy = y;
    m_step = 1;
    CLI_OutputMessage(Message(kRadiusPoint));
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    return 0;
  }
  if (SweepRefused()) return 0;
  const double r = std::hypot(x - m_cx, y - m_cy);
  if (!(r > kSmallestRadius)) {
    CLI_OutputMessage(Message(kOnCentre));
    return 0;
  }
  m_radius = r;
  return Insert();  // at the start of the last move (or the typed one)
}

int DRW_CentreFanInput::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  m_radius = std::hypot(x - m_cx, y - m_cy);
  if (m_radius > kSamePoint) {
    double a = 0;
    SGE_Angle2Pnt_02(m_cx, m_cy, x, y, &a);
    m_start = DRW_Deg(a);
    Rubber();
  } else {
    CLI_DotRubber(m_cx, m_cy, 1.0);
  }
  return 0;
}

int DRW_CentreFanInput::Tab(double x, double y) {
  if (m_step == 0) m_cx = x, m_cy = y;
  Rubber();
  return 0;
}

int DRW_CentreFanInput::Return(double x, double y) {
  if (SweepRefused()) return 0;
  if (!(m_radius > kSmallestRadius)) {
    CLI_OutputMessage(Message(kNoRadius));
    return 0;
  }
  if (m_step == 0) m_cx = x, m_cy = y;
  return Insert();
}

// ---- Quarter and half fans ---------------------------------------------------------------

int CAD_QuarterHalfFanComClass::Init() {
  Restart();
  m_sweep = Id() == 348 ? 180.0 : 90.0;
  CLI_OutputMessage(Message(kCentre));
  return 0;
}

int CAD_QuarterHalfFanComClass::ParamList(char** labels) {
  labels[0] = kRadiusLabel;
  labels[1] = kStartLabel;
  return 2;
}

int CAD_QuarterHalfFanComClass::GetParam(double* values) {
  values[0] = m_radius;
  values[1] = m_start;
  return 0;
}

void CAD_QuarterHalfFanComClass::SetParam(double* values) {
  if (values[0] > 1.0) m_radius = values[0];
  m_start = values[1];
}

// ---- Fan by angle ---------------------------------------------------------------------------

int CAD_FanAngleComClass::Init() {
  Restart();
  CLI_OutputMessage(1960);
  return 0;
}

DWORD CAD_FanAngleComClass::Message(int which) const {
  switch (which) {
    case kCentre: return 1960;
    case kRadiusPoint: return 1961;
    case kOnCentre: return 1962;
    default: return 1963;
  }
}

bool CAD_FanAngleComClass::SweepRefused() const {
  if (std::fabs(m_sweep) >= kSamePoint) return false;
  CLI_OutputError(const_cast<char*>("［扇形角度］角度が正しくありません。"), 0);
  return true;
}

int CAD_FanAngleComClass::ParamList(char** labels) {
  labels[0] = kRadiusLabel;
  labels[1] = kSweepLabel;
  labels[2] = kStartLabel;
  return 3;
}

int CAD_FanAngleComClass::GetParam(double* values) {
  values[0] = m_radius;
  values[1] = m_sweep;
  values[2] = m_start;
  return 0;
}

void CAD_FanAngleComClass::SetParam(double* values) {
  if (values[0] > 1.0) m_radius = values[0];
  m_sweep = values[1];
  m_start = values[2];
}
