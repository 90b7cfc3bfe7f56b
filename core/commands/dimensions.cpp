/*
 * Turns chains of clicked points into dimension lines with extension lines, for the horizontal or
 * vertical, the parallel and the stepped commands. Points are stored through DRW_SunpoChain::Take;
 * ending the input sets m_placing, after which pointer moves preview the figure and a click draws
 * it. Preview and final drawing go through the same Figure method, told apart by its rubber flag,
 * so a change of geometry there reaches both. A run has to begin with the start method, which
 * obtains the memory the points are kept in.
 */
#include "core/commands/dimensions.h"

#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/pickscan.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/commands/lines.h"
#include "core/commands/params.h"
#include "core/database/custmdata.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_split.h"
#include "core/classlib/numtext.h"

CAD_SunpoHVComClass SunpoHVCom;
CAD_SunpoParallelComClass SunpoParallelCom;
CAD_SunpoStepComClass SunpoStepCom;

namespace {

constexpr double kNear = 0.001;                  // coordinates this close are one place
constexpr double kQuarterTurn = 1.57079632675;   // the vertical texts' angle, as the system writes it
constexpr unsigned short kStandOnCentre = 0x42;  // centred, standing on the origin
constexpr short kAuxStyle = 2;                   // extension lines
constexpr double kPi = 3.141592654;

// Settings A and D of the dimension settings in drawing units.
struct Offsets {
  double a = 0, d = 0;
};
// The settings are read again for every figure and multiplied by the scale of the current drawing
// layer. A setting of 2 on a layer of scale 100 gives 200 drawing units.
Offsets SettingOffsets() {
  double p[7] = {};
  CustmData.GetSunpoParam(p);
  const double s = CLI_GetLayerScale(CLI_GetDrawLayer());
  return {p[0] * s, p[3] * s};
}

void ExtensionLine(double x1, double y1, double x2, double y2) { DRW_AuxLine(x1, y1, x2, y2); }

void Dimension(double x1, double y1, double x2, double y2, double tx, double ty, double angle) {
  DRW_InsertDimension(x1, y1, x2, y2, tx, ty, angle);
}

// Uses the same text flags and null text as DRW_InsertDimension, so the preview matches what the
// click inserts.
void DimensionRubber(double x1, double y1, double x2, double y2, double tx, double ty, double angle) {
  CLI_SunpoRubber(x1, y1, x2, y2, tx, ty, angle, nullptr, kStandOnCentre, CLI_GetCurFont(), 1.0);
}

// A point of a horizontal (mode 1) or vertical (mode 2) figure: u runs
// along the measured direction, v across it.
void Place(int mode, double u, double v, double* x, double* y) {
  // With u = 5 and v = 2, mode 1 gives the point (5, 2) and mode 2 gives (2, 5). Anything but 1
  // counts as vertical, so the Figure methods turn mode 0 away before they get here.
  if (mode == 1)
    *x = u, *y = v;
  else
    *x = v, *y = u;
}

}  // namespace

bool DRW_AuxLine(double x1, double y1, double x2, double y2) {
  if (!DRW_BeginFigure()) return false;
  CLI_SetLStyle(kAuxStyle);
  CLI_DrawLine(x1, y1, x2, y2);
  return true;
}

bool DRW_BeginTextFigure() {
  if (!DRW_BeginFigure()) return false;
  // A negative font number is not passed on.
  if (CLI_GetCurFont() >= 0) CLI_SetFont(CLI_GetCurFont());
  return true;
}

void DRW_InsertDimension(double x1, double y1, double x2, double y2, double tx, double ty, double angle) {
  // When no prim can be begun nothing is drawn, and the caller is not told.
  if (DRW_BeginTextFigure()) CLI_DrawSunpo(x1, y1, x2, y2, tx, ty, angle, nullptr, kStandOnCentre);
}

std::string DRW_ValueText(double value) {
  return scnvcf(SGE_RoundOff2_02(value, CustmData.GetRoundSunpo()));
}

double DRW_ReadingAngle(double a) {
  // Angles above 90 and up to 270 degrees get a half turn: 135 becomes 315, while 45 and 90 stay.
  // The tolerance keeps a vertical text that was computed a hair over 90 degrees from flipping.
  // The result is not brought back below a full turn, so 270 becomes 450.
  if (a - 1.57079632675 > 1e-5 && a - 4.71238898025 <= 1e-5) a += kPi;
  return a;
}

// ---- The measured points ------------------------------------------------------

void DRW_SunpoChain::Reset() {
  m_count = 0;
  // The block holds 99 points of 16 bytes, 1584 in all. If the allocation gives null, Take stores
  // nothing, the count stays 0 and the other methods never touch the memory.
  m_memory = static_cast<char*>(CLI_AllocateMemory(kMemorySize));
}

void DRW_SunpoChain::Set(int i, double x, double y) {
  // Point i takes bytes i * 16 for x and the next 8 for y, so point 2 lies at 32 and 40. The index
  // is not checked here; Take keeps it below kMaxPoints.
  std::memcpy(m_memory + i * 16, &x, 8);
  std::memcpy(m_memory + i * 16 + 8, &y, 8);
}

void DRW_SunpoChain::Point(int i, double* x, double* y) const {
  std::memcpy(x, m_memory + i * 16, 8);
  std::memcpy(y, m_memory + i * 16 + 8, 8);
}

double DRW_SunpoChain::X(int i) const {
  double x, y;
  Point(i, &x, &y);
  return x;
}

double DRW_SunpoChain::Y(int i) const {
  double x, y;
  Point(i, &x, &y);
  return y;
}

void DRW_SunpoChain::Dots() const {
  for (int i = 0; i < m_count; ++i) CLI_DotRubber(X(i), Y(i), 1.0);
}

void DRW_SunpoChain::Extent(double* xmax, double* xmin, double* ymax, double* ymin) const {
  *xmax = *xmin = m_count ? X(0) : 0.0;
  *ymax = *ymin = m_count ? Y(0) : 0.0;
  // Starts from the first point, so an extent that lies wholly in negative coordinates comes out
  // right; an empty chain gives four zeros.
  for (int i = 1; i < m_count; ++i) {
    *xmax = std::fmax(*xmax, X(i)), *xmin = std::fmin(*xmin, X(i));
    *ymax = std::fmax(*ymax, Y(i)), *ymin = std::fmin(*ymin, Y(i));
  }
}

DRW_SunpoChain::Answer DRW_SunpoChain::Take(double x, double y, bool (*accept)(void*, double, double), void* self) {
  if (!m_memory) return kIgnored;
  if (m_count > 0) {
    double lx, ly;
    Point(m_count - 1, &lx, &ly);
    // The repeat is tested before the limit, so a chain of 99 points can still be finished by
    // clicking its last point again. With one or two points stored a repeat does nothing.
    if (std::fabs(lx - x) < kSamePoint && std::fabs(ly - y) < kSamePoint) return m_count > 2 ? kFinish : kIgnored;
  }
  if (m_count >= kMaxPoints) return kFull;
  // The callback sees the chain before the new point is added, so Count() - 1 is still the
  // previous point.
  if (accept && !accept(self, x, y)) return kIgnored;
  Set(m_count++, x, y);
  CLI_DotRubber(x, y, 1.0);
  CLI_SetFixPoint(x, y);
  // Asked for on reaching two, not on every later point; a chain that drops to one and grows again
  // asks anew.
  if (m_count == 2) CLI_OpenTerminateButton("寸法線", "終了");
  return kStored;
}

bool DRW_SunpoChain::Drop() {
  if (m_count == 0) return false;
  // The coordinates stay in memory and the next stored point overwrites them.
  --m_count;
  return true;
}

bool DRW_SunpoChain::Unplace(int32_t* placing) const {
  if (!*placing) return false;
  *placing = 0;
  CLI_OpenTerminateButton("寸法線", "終了");
  return true;
}

void DRW_SunpoChain::Back(CAD_DrawComClass& command, double x, double y) {
  // With no point stored this does nothing, not even a restart.
  if (!Drop()) return;
  if (m_count == 0)
    command.Init();
  else if (m_count == 1)
    CLI_CloseTerminateButton();
  else
    command.LButtonUpMove(x, y);
}

bool DRW_SunpoChain::Place(int32_t* placing, DRW_SunpoExtent* extent) const {
  if (*placing || m_count == 0) return false;
  *placing = 1;
  // The extent is taken once here and holds during the whole placing, as no points are added in
  // that state.
  Extent(&extent->xmax, &extent->xmin, &extent->ymax, &extent->ymin);
  CLI_CloseTerminateButton();
  return true;
}

// ---- Direction of the horizontal and stepped dimensions ---------------------

bool DRW_SunpoExtent::Flat() const { return xmax - xmin <= kNear || ymax - ymin <= kNear; }

int DRW_SunpoExtent::Corner(double x, double y) const {
  // A flat extent has coinciding corners, so the nearest one would mean nothing; 5 tells Mode to
  // decide by the flat direction instead.
  if (Flat()) return 5;
  // Corners are numbered from (xmax, ymax) by way of (xmin, ymax) and (xmin, ymin) to (xmax,
  // ymin). The cases in Mode rely on this order.
  const double cx[4] = {xmax, xmin, xmin, xmax}, cy[4] = {ymax, ymax, ymin, ymin};
  int best = 0;
  double bestDist = std::hypot(x - cx[0], y - cy[0]);
  for (int i = 1; i < 4; ++i) {
    const double d = std::hypot(x - cx[i], y - cy[i]);
    if (d < bestDist) best = i, bestDist = d;  // ties go to the earlier corner
  }
  return best + 1;
}

int DRW_SunpoExtent::Mode(double x, double y) const {
  const int corner = Corner(x, y);
  // A row with almost no y extent is measured horizontally, and so is a single point, which is
  // flat both ways.
  if (corner == 5) return ymax - ymin <= kNear ? 1 : 2;
  const double cx[4] = {xmax, xmin, xmin, xmax}, cy[4] = {ymax, ymax, ymin, ymin};
  double a = 0;
  SGE_Angle2Pnt_02(cx[corner - 1], cy[corner - 1], x, y, &a);
  // Each corner has a quarter that points into the extent, answered with 0, and three outside
  // quarters split by the diagonal. For an extent from (0, 0) to (10, 4), the pointer at (11, 6)
  // lies at about 63 degrees from corner 1 and gives horizontal; at (12, 5) it lies at about 27
  // degrees and gives vertical.
  switch (corner) {
    case 1:
      if (a > 0.7853981635 && a <= 3.141592654) return 1;
      if (a <= 0.7853981635 || a >= 4.712388981) return 2;
      return 0;
    case 2:
      if (a >= 0 && a <= 2.3561944905) return 1;
      if (a > 2.3561944905 && a <= 4.712388981) return 2;
      return 0;
    case 3:
      if (a >= 3.9269908175 && a <= 6.283185307) return 1;
      if (a >= 1.570796327 && a < 3.9269908175) return 2;
      return 0;
    default:
      if (a >= 3.141592654 && a <= 5.4977871445) return 1;
      if (a <= 1.570796327 || a > 5.4977871445) return 2;
      return 0;
  }
}

// ---- Horizontal and vertical chains -----------------------------------------------

CAD_SunpoHVComClass::CAD_SunpoHVComClass() : DRW_SunpoPlacedInput(this, {1693}, {1694}) {
  m_steps = {DRW_Prompt(1690), DRW_Prompt(1691), DRW_Prompt(1692)};
}

int DRW_SunpoPlacedInput::Start() {
  const int answer = m_command.Begin();
  m_points.Reset();
  // m_extent keeps its old values, which is harmless because it is read only while placing and
  // Place fills it first.
  m_placing = 0;
  return answer;
}

int DRW_SunpoPlacedInput::Click(double x, double y) {
  if (m_placing) {
    // The click places what the rubber band showed.
    const int mode = Mode(x, y);
    // A refused click leaves m_placing set, so the user can simply click another place.
    if (mode == 0) {
      DRW_Tell(m_badPlace);
      return 0;
    }
    Figure(mode, x, y, false);
    return m_command.FinishedAt(x, y);
  }
  switch (m_points.Take(x, y)) {
    case DRW_SunpoChain::kStored: m_command.Prompt(1); break;
    case DRW_SunpoChain::kFull: DRW_Tell(m_full); break;
    case DRW_SunpoChain::kFinish: return m_command.Term();
    default: break;
  }
  return 0;
}

// Mode may answer 0 here; Figure then returns at once and no preview is shown over a place that a
// click would refuse.
int DRW_SunpoPlacedInput::Move(double x, double y) {
  if (!m_placing)
    m_points.Dots();
  else
    Figure(Mode(x, y), x, y, true);
  return 0;
}

int DRW_SunpoPlacedInput::End() {
  // Place answers false with no points or when already placing, so a second End changes neither
  // the state nor the prompt.
  if (m_points.Place(&m_placing, &m_extent)) m_command.Prompt(2);
  return 0;
}

int DRW_SunpoPlacedInput::Back(double x, double y) {
  // Taking back the placement keeps all the points; only the next Back Space starts dropping them.
  if (m_points.Unplace(&m_placing))
    m_command.Prompt(1);
  else
    m_points.Back(m_command, x, y);
  return 0;
}

void CAD_SunpoHVComClass::Figure(int mode, double x, double y, bool rubber) {
  if (mode == 0) return;
  const int n = m_points.Count();
  auto U = [&](int i) { return mode == 1 ? m_points.X(i) : m_points.Y(i); };
  auto V = [&](int i) { return mode == 1 ? m_points.Y(i) : m_points.X(i); };
  const double c = mode == 1 ? y : x;  // the dimension line across the points
  const double angle = mode == 1 ? 0.0 : kQuarterTurn;
  const Offsets o = SettingOffsets();
  // Distance and side are taken from the first point alone, so all extension lines of the chain
  // run to the same side.
  const double d = c - V(0);
  const double sign = c <= V(0) ? -1.0 : 1.0;
  const bool extended = std::fabs(d) > kNear;
  auto Extension = [&](int i) {
    double x1, y1, x2, y2;
    if (rubber) {
      Place(mode, U(i), c, &x1, &y1);
      Place(mode, U(i), V(i), &x2, &y2);
      CLI_LineRubber(x1, y1, x2, y2, 1.0);
      return;
    }
    if (!extended) return;
    Place(mode, U(i), c + sign * o.d, &x1, &y1);
    // The line starts setting A away from the point and ends setting D beyond the dimension line.
    // With the point at 0, c = 50, A = 5 and D = 3 it runs between 5 and 53; with c = -50, between
    // -5 and -53. When the dimension line is no farther than A, it starts at the point itself.
    Place(mode, U(i), std::fabs(d) <= o.a ? V(i) : V(i) + sign * o.a, &x2, &y2);
    ExtensionLine(x1, y1, x2, y2);
  };
  // Neighbours are measured in the order of the clicks, not sorted: points at 0, 30 and 20 give
  // the dimensions 30 and 10.
  for (int i = 0; i + 1 < n; ++i) {
    // Two points at the same place along the measured direction have nothing between them.
    // Skipping also leaves out the extension line of point i, and the one of point i + 1 takes its
    // place.
    if (std::fabs(U(i + 1) - U(i)) <= kNear) continue;
    Extension(i);
    double x1, y1, x2, y2, tx, ty;
    Place(mode, U(i), c, &x1, &y1);
    Place(mode, U(i + 1), c, &x2, &y2);
    Place(mode, (U(i) + U(i + 1)) / 2, c, &tx, &ty);
    if (rubber)
      DimensionRubber(x1, y1, x2, y2, tx, ty, angle);
    else
      Dimension(x1, y1, x2, y2, tx, ty, angle);
  }
  // The loop draws the extension line of each pair's first point only, so the last point needs its
  // own. A chain of one point gets just this line.
  if (n > 0) Extension(n - 1);
}

// ---- Parallel and free chains ---------------------------------------------------------

CAD_SunpoParallelComClass::CAD_SunpoParallelComClass() { m_repaintOnRestart = true; }

int CAD_SunpoParallelComClass::Init() {
  // Prompts: the first step's, a first point, a further point, the placing.
  if (Free())
    m_steps = {DRW_Prompt(1710), DRW_Prompt(1710), DRW_Prompt(1712), DRW_Prompt(1713)};
  else
    m_steps = {DRW_Prompt(1701), DRW_Prompt(1700), DRW_Prompt(1702), DRW_Prompt(1703)};
  const int answer = DRW_StepComClass::Init();
  m_points.Reset();
  // Figure draws nothing while this is null, that is until Term has computed the feet.
  m_feet = nullptr;
  m_placing = m_picked = 0;
  m_rx1 = m_ry1 = m_rx2 = m_ry2 = 0.0;
  if (!Free()) CLI_SetSelPointCursor();
  return answer;
}

// Refuses a point whose foot on the reference line falls on the foot of the last stored point, as
// the dimension between them would be zero. With the reference along the x axis, (10, 8) after
// (10, 5) is refused because both feet are (10, 0).
bool CAD_SunpoParallelComClass::Accept(void* self, double x, double y) {
  auto* c = static_cast<CAD_SunpoParallelComClass*>(self);
  const int n = c->m_points.Count();
  double rx1 = c->m_rx1, ry1 = c->m_ry1, rx2 = c->m_rx2, ry2 = c->m_ry2;
  if (c->Free()) {
    if (n <= 2) return true;
    c->m_points.Point(0, &rx1, &ry1);
    c->m_points.Point(1, &rx2, &ry2);
  } else if (n == 0) {
    return true;
  }
  double d, lx, ly, fx, fy;
  // When a foot cannot be computed the point is taken, not refused.
  if (SGE_LengthLinPnt_02(rx1, ry1, rx2, ry2, c->m_points.X(n - 1), c->m_points.Y(n - 1), &d, &lx, &ly) < 0 ||
      SGE_LengthLinPnt_02(rx1, ry1, rx2, ry2, x, y, &d, &fx, &fy) < 0)
    return true;
  if (std::fabs(lx - fx) <= kNear && std::fabs(ly - fy) <= kNear) {
    CLI_OutputMessage(c->Free() ? 1715 : 1705);
    return false;
  }
  return true;
}

int CAD_SunpoParallelComClass::LButtonUp(double x, double y) {
  if (!Free() && !m_picked) {
    LONG prim = -1, element = -1;
    char kind = 0;
    double v[7] = {};
    const LONG found = CLI_ScanElementPoint(x, y, &prim, &element, &kind, v, 6);
    if (found < 0) return 1;  // several candidates: the first is marked
    // For the kinds let through, the first four values are used as the two ends of the reference
    // line.
    if (found == 0 || !(kind == 2 || kind == 3 || kind == 8 || kind == 15)) return 0;
    CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
    m_rx1 = v[0], m_ry1 = v[1], m_rx2 = v[2], m_ry2 = v[3];
    CLI_ResetSelPointCursor();
    m_picked = 1;
    Prompt(1);
    return 0;
  }
  if (m_placing) {
    // Unlike the horizontal and stepped chains there is no refused place: any click fixes the
    // dimension line.
    Figure(x, y, false);
    return FinishedAt(x, y);
  }
  switch (m_points.Take(x, y, &Accept, this)) {
    case DRW_SunpoChain::kStored: Prompt(2); break;
    case DRW_SunpoChain::kFull: CLI_OutputMessage(Free() ? 1714 : 1704); break;
    case DRW_SunpoChain::kFinish: return Term();
    default: break;
  }
  return 0;
}

int CAD_SunpoParallelComClass::LButtonUpMove(double x, double y) {
  if (!m_placing)
    m_points.Dots();
  else
    Figure(x, y, true);
  return 0;
}

// A free chain takes its direction from its first two points, so End with
// fewer than two changes nothing.
int CAD_SunpoParallelComClass::Term() {
  const int n = m_points.Count();
  if (m_placing || n == 0 || (Free() && n < 2)) return 0;
  m_feet = static_cast<double*>(CLI_AllocateMemory(static_cast<unsigned>(n) * 16));
  if (!m_feet) return 0;
  // Set only once the memory is there, so a failed allocation leaves the command still taking
  // points.
  m_placing = 1;
  // From here on both commands work from the same reference line fields, and Figure needs no
  // distinction between them.
  if (Free()) {
    m_points.Point(0, &m_rx1, &m_ry1);
    m_points.Point(1, &m_rx2, &m_ry2);
  }
  double a = 0;
  SGE_Angle2Pnt_02(m_rx1, m_ry1, m_rx2, m_ry2, &a);
  m_angle = DRW_ReadingAngle(a);
  for (int i = 0; i < n; ++i) {
    double d = 0, fx = m_points.X(i), fy = m_points.Y(i);
    // A point on the reference line, or one whose foot cannot be computed, serves as its own foot.
    if (SGE_LengthLinPnt_02(m_rx1, m_ry1, m_rx2, m_ry2, m_points.X(i), m_points.Y(i), &d, &fx, &fy) < 0 || d == 0.0)
      fx = m_points.X(i), fy = m_points.Y(i);
    m_feet[2 * i] = fx, m_feet[2 * i + 1] = fy;
  }
  CLI_CloseTerminateButton();
  Prompt(3);
  return 0;
}

int CAD_SunpoParallelComClass::BackSpace(double x, double y) {
  if (m_points.Unplace(&m_placing)) {
    Prompt(2);
    return 0;
  }
  if (m_points.Count() == 0) {
    if (!Free() && m_picked) CLI_InitMarker();  // the picked line's mark goes with it
    // Init also clears m_picked, so the command along a picked line has to be given its line
    // again.
    Init();
    return 0;
  }
  m_points.Drop();
  if (m_points.Count() == 0)
    Prompt(1);  // the picked line stays
  else if (m_points.Count() == 1)
    CLI_CloseTerminateButton();
  else
    LButtonUpMove(x, y);
  return 0;
}

void CAD_SunpoParallelComClass::Figure(double x, double y, bool rubber) {
  if (!m_feet) return;
  const int n = m_points.Count();
  double t = 0, fx = x, fy = y;
  if (SGE_LengthLinPnt_02(m_rx1, m_ry1, m_rx2, m_ry2, x, y, &t, &fx, &fy) < 0) t = 0;
  // The offset leads from the pointer's foot to the pointer, at right angles to the reference
  // line; added to every foot it puts the dimension line through the pointer. With the reference
  // along the x axis and the pointer at (7, 40), the offset is (0, 40) and the foot (10, 0) goes
  // to (10, 40).
  const double ox = t == 0.0 ? 0.0 : x - fx, oy = t == 0.0 ? 0.0 : y - fy;
  const Offsets o = SettingOffsets();
  double dDx = 0, dDy = 0, dAx = 0, dAy = 0;
  const int side = SGE_RelLinPnt_02(m_rx1, m_ry1, m_rx2, m_ry2, x, y);
  // Turns a distance into a vector towards the pointer's side, by moving the reference line and
  // taking the shift of its first end. The vector stays zero when the pointer is on the line, the
  // distance is under 0.001 or the move fails.
  auto Away = [&](double dist, double* vx, double* vy) {
    double qx1, qy1, qx2, qy2;
    if (side != SGE_LPR_ON && std::fabs(dist) >= kNear &&
        SGE_PosLeaveLin_02(m_rx1, m_ry1, m_rx2, m_ry2, dist, side, &qx1, &qy1, &qx2, &qy2) == 0)
      *vx = qx1 - m_rx1, *vy = qy1 - m_ry1;
  };
  Away(o.d, &dDx, &dDy);
  Away(o.a, &dAx, &dAy);
  auto Qx = [&](int i) { return m_feet[2 * i] + ox; };
  auto Qy = [&](int i) { return m_feet[2 * i + 1] + oy; };
  auto Extension = [&](int i) {
    const double px = m_points.X(i), py = m_points.Y(i);
    if (rubber) {
      CLI_LineRubber(Qx(i), Qy(i), px, py, 1.0);
      return;
    }
    if (t <= kNear) return;
    // Here t is the pointer's distance from the reference line. In the example above, the point
    // (10, 5) with A = 5 and D = 3 gets a line from (10, 43) to (10, 10); with t no more than A
    // the line ends at the point itself.
    if (t <= o.a)
      ExtensionLine(Qx(i) + dDx, Qy(i) + dDy, px, py);
    else
      ExtensionLine(Qx(i) + dDx, Qy(i) + dDy, px + dAx, py + dAy);
  };
  for (int i = 0; i + 1 < n; ++i) {
    // Points that share a foot are passed over, together with the extension line of the first of
    // them.
    if (std::hypot(Qx(i + 1) - Qx(i), Qy(i + 1) - Qy(i)) <= kNear) continue;
    Extension(i);
    const double mx = (Qx(i) + Qx(i + 1)) / 2, my = (Qy(i) + Qy(i + 1)) / 2;
    if (rubber)
      DimensionRubber(Qx(i), Qy(i), Qx(i + 1), Qy(i + 1), mx, my, m_angle);
    else
      Dimension(Qx(i), Qy(i), Qx(i + 1), Qy(i + 1), mx, my, m_angle);
  }
  if (n > 0) Extension(n - 1);
}

// ---- Stepped dimensions ------------------------------------------------------------

namespace {

// Gives a reference, so the input field that uses it can write the setting as well as read it. The
// fallback is static for that reason: it must outlive the call, and it keeps an edited value when
// the parameter is missing.
double& Interval() {
  static double fallback = 3000.0;
  std::vector<double>* v = DRW_Param("段違い線", "SunpoParam");
  if (!v || v->empty()) return fallback;
  return (*v)[0];
}

}  // namespace

CAD_SunpoStepComClass::CAD_SunpoStepComClass()
    : DRW_SunpoPlacedInput(this, {0, "［寸法線/段違い］寸法線の位置が正しくありません。"},
                           {0, "［寸法線/段違い］指定座標数の制限を越えました。"}) {
  // A negative interval is not taken: the box shows the current one again.
  m_fields = {DRW_OnSetting(DRW_AtLeast("間隔", nullptr, 0.0), &Interval)};
  m_steps = {DRW_PromptText("［寸法線/段違い］寸法線の計測点を指定してください。"),
             DRW_PromptText("［寸法線/段違い］寸法線のＮ点を指定してください。"),
             DRW_PromptText("［寸法線/段違い］寸法線の位置を指定してください。")};
}

int CAD_SunpoStepComClass::Mode(double x, double y) const {
  const int mode = m_extent.Mode(x, y);
  if (m_extent.Flat()) {
    // Points in one row: any place gives a direction, but a stack whose
    // inner line would reach the row or cross it (the place too near the
    // row for the interval) draws dimensions on the far side of the points.
    const int n = m_points.Count();
    // With fewer than three points there is at most one dimension line, so no stack that could
    // reach the row.
    if (mode == 0 || n < 3) return mode;
    const double c = mode == 1 ? y : x;
    const double lo = mode == 1 ? m_extent.ymin : m_extent.xmin, hi = mode == 1 ? m_extent.ymax : m_extent.xmax;
    // The innermost line belongs to point 1 and lies n - 2 intervals inside the pointer. With four
    // points in a row at 0 and an interval of 10 that is 20: a pointer at 15 would put it at -5
    // and is refused, one at 25 puts it at 5 and is taken.
    const double inner = (n - 2) * Interval();
    return (c >= lo ? c - inner <= hi : c + inner >= lo) ? 0 : mode;
  }
  // Spread points need the pointer a full n - 1 intervals outside their extent. Three points
  // between 0 and 50 with an interval of 10 take a place above 70 or below -20.
  const double r = (m_points.Count() - 1) * Interval();
  if (mode == 1 && m_extent.ymin - r <= y && y <= m_extent.ymax + r) return 0;
  if (mode == 2 && m_extent.xmin - r <= x && x <= m_extent.xmax + r) return 0;
  return mode;
}

void CAD_SunpoStepComClass::Figure(int mode, double x, double y, bool rubber) {
  if (mode == 0) return;
  const int n = m_points.Count();
  auto U = [&](int i) { return mode == 1 ? m_points.X(i) : m_points.Y(i); };
  auto V = [&](int i) { return mode == 1 ? m_points.Y(i) : m_points.X(i); };
  const double c = mode == 1 ? y : x;
  const double vmin = mode == 1 ? m_extent.ymin : m_extent.xmin;
  const double angle = mode == 1 ? 0.0 : kQuarterTurn;
  const double w = Interval();
  const Offsets o = SettingOffsets();
  const double d = std::fabs(c - V(0));
  const bool negative = c <= V(0);
  const double sign = negative ? -1.0 : 1.0;
  // Runs from the last point down to the base, which comes at i = 0 and has an extension line but
  // no dimension.
  for (int i = n - 1; i >= 0; --i) {
    // A point level with the base has no length to measure. Its tier stays empty, because the
    // tiers are counted by point index.
    if (i > 0 && std::fabs(U(i) - U(0)) <= kNear) continue;
    const double k = (n - 1 - i) * w;
    // The last point's line passes through the pointer and earlier ones step back towards the
    // points. With four points, an interval of 10 and c = 100 above them, points 3, 2 and 1 lie at
    // 100, 90 and 80.
    const double tier = c >= vmin ? c - k : c + k;
    double x1, y1, x2, y2, tx, ty;
    if (rubber) {
      if (i == 0) {
        Place(mode, U(0), V(0), &x1, &y1);
        Place(mode, U(0), c, &x2, &y2);
        CLI_LineRubber(x1, y1, x2, y2, 1.0);
        continue;
      }
      Place(mode, U(i), tier, &x1, &y1);
      Place(mode, U(i), V(i), &x2, &y2);
      CLI_LineRubber(x1, y1, x2, y2, 1.0);
    } else if (d > kNear) {
      // The offset is counted from c, so k is taken off again to end setting D beyond the point's
      // own tier: c = 100, k = 20 and D = 3 end at 83. The base line runs past the outermost tier
      // instead, as every dimension starts on it.
      const double overshoot = i == 0 ? sign * o.d : (negative ? -o.d + k : o.d - k);
      Place(mode, U(i), c + overshoot, &x1, &y1);
      Place(mode, U(i), d > o.a ? V(i) + sign * o.a : V(i), &x2, &y2);
      ExtensionLine(x1, y1, x2, y2);
    }
    if (i == 0) continue;
    Place(mode, U(0), tier, &x1, &y1);
    Place(mode, U(i), tier, &x2, &y2);
    Place(mode, (U(0) + U(i)) / 2, tier, &tx, &ty);
    if (rubber)
      DimensionRubber(x1, y1, x2, y2, tx, ty, angle);
    else
      Dimension(x1, y1, x2, y2, tx, ty, angle);
  }
}

CAD_DrawComClass* DRW_DimensionCommandOf(int id) {
  // The results point to global objects, so callers must not delete them. Ids 372 and 373 share
  // one object and therefore its points and state.
  switch (id) {
    case 371: return &SunpoHVCom;
    case 372:
    case 373: return &SunpoParallelCom;
    case 374: return &SunpoPointCom;
    case 375: return &SunpoLeaderCom;
    case 376: return &SunpoAngleCom;
    case 377: return &SunpoRadiusCom;
    case 378: return &SunpoSlopeCom;
    case 379: return &SunpoEditCom;
    case 380: return &SunpoStepCom;
    default: return nullptr;
  }
}
