/*
 * Builds closed straight-sided outlines from clicks, typed values and an angle, and draws them as
 * a single stroke. For the rectangles, a pointer move shows rubber from the same corner functions
 * that the insertion uses, so the preview and the drawn figure agree. The diagonal rectangle and
 * the clicked polygon keep their points in an input object that reaches its figure through the
 * virtual Message and InsertFigure; the centre rectangle and the regular polygon do that work in
 * the command itself. Strokes are drawn after DRW_BeginPatternFigure has answered true, and the
 * command then restarts for the next figure.
 */
#include "core/commands/polygons.h"
#include "core/commands/shapes.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/commands/lines.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_positions.h"

CAD_RectDiagonalComClass RectDiagonalCom;
CAD_RectCentreComClass RectCentreCom;
CAD_PolygonComClass PolygonCom;
CAD_RegularPolygonComClass RegularPolygonCom;

namespace {

// 0.001 radians is about 0.057 degrees, so a typed angle of 0.05 still gives an upright rectangle.
constexpr double kTurned = 0.001;  // an angle (radians) below this is no turn
constexpr double kCloses = 0.001;  // a last point this near the first closes the outline

char kAngleLabel[] = "角度";

// The two axes are compared separately, so the tolerance is a square around the last point and its
// border counts as the same point.
bool SameAsLast(double lx, double ly, double x, double y) {
  return std::fabs(lx - x) <= kSamePoint && std::fabs(ly - y) <= kSamePoint;
}

// Closes the path itself, so callers pass the corners without repeating the first; xs[0] is read
// unconditionally, so n must be at least 1.
void RubberPath(int n, const double* xs, const double* ys) {
  CLI_MoveRubber(xs[0], ys[0], 1.0);
  for (int i = 1; i < n; ++i) CLI_LineRubber(xs[i], ys[i], 1.0);
  CLI_LineRubber(xs[0], ys[0], 1.0);
}

}  // namespace

void DRW_RotatedRectCorners(double x1, double y1, double x2, double y2, double angle, double* xs, double* ys) {
  const double a = DRW_DegToRad(angle);
  xs[0] = x1, ys[0] = y1;
  xs[2] = x2, ys[2] = y2;
  if (std::fabs(a) < kTurned) {
    // Without a turn the corners follow from the coordinates: (0, 0) and (4, 3) give (0, 3) as
    // corner 1 and (4, 0) as corner 3.
    xs[1] = x1, ys[1] = y2;
    xs[3] = x2, ys[3] = y1;
    return;
  }
  double qx, qy;
  // The second corner is turned back by the angle about the first, which makes the rectangle
  // upright; its two missing corners are read off there and turned forward again. For (0, 0) and
  // (0, 2) at 45 degrees they come out as (1, 1) and (-1, 1).
  SGE_PosRotPnt_02(x1, y1, x2, y2, -a, &qx, &qy);
  SGE_PosRotPnt_02(x1, y1, qx, y1, a, &xs[1], &ys[1]);
  SGE_PosRotPnt_02(x1, y1, x1, qy, a, &xs[3], &ys[3]);
}

void DRW_CentreRectCorners(double cx, double cy, double px, double py, double angle, double* xs, double* ys) {
  const double a = DRW_DegToRad(angle);
  if (std::fabs(a) < kTurned) {
    // The offset from centre to corner is mirrored in x, in both, and in y: centre (0, 0) with
    // corner (2, 1) gives (-2, 1), (-2, -1) and (2, -1).
    const double dx = px - cx, dy = py - cy;
    xs[0] = cx + dx, ys[0] = cy + dy;
    xs[1] = cx - dx, ys[1] = cy + dy;
    xs[2] = cx - dx, ys[2] = cy - dy;
    xs[3] = cx + dx, ys[3] = cy - dy;
    return;
  }
  // The clicked corner is stored as it came, not turned back and forth, so it stays exactly where
  // it was picked.
  xs[0] = px, ys[0] = py;
  double qx, qy;
  SGE_PosRotPnt_02(cx, cy, px, py, -a, &qx, &qy);
  const double dx = qx - cx, dy = qy - cy;
  SGE_PosRotPnt_02(cx, cy, cx - dx, cy + dy, a, &xs[1], &ys[1]);
  SGE_PosRotPnt_02(cx, cy, cx - dx, cy - dy, a, &xs[2], &ys[2]);
  SGE_PosRotPnt_02(cx, cy, cx + dx, cy - dy, a, &xs[3], &ys[3]);
}

// The figure must have been begun by the caller. The points should not end with a copy of the
// first, or the last edge would have no length.
void DRW_DrawClosedStroke(int n, const double* xs, const double* ys) {
  if (n < 1) return;
  CLI_DrawMove(xs[0], ys[0]);
  for (int i = 1; i < n; ++i) CLI_DrawLine(xs[i], ys[i]);
  CLI_DrawLine(xs[0], ys[0]);
}

// The doubles sit at offsets 4 and 12 of a 20-byte record, where they may be misaligned, so they
// are copied bytewise. The caller must have a buffer and an index from 0 to 999.
void DRW_PointBuffer::Get(int i, double* x, double* y) const {
  std::memcpy(x, memory + i * kRecordSize + 4, 8);
  std::memcpy(y, memory + i * kRecordSize + 12, 8);
}

void DRW_PointBuffer::Set(int i, double x, double y) {
  const uint32_t code = 0;
  std::memcpy(memory + i * kRecordSize, &code, 4);
  std::memcpy(memory + i * kRecordSize + 4, &x, 8);
  std::memcpy(memory + i * kRecordSize + 12, &y, 8);
}

// ---- Rectangle by two diagonal corners ----------------------------------------

DRW_DiagonalRectInput::DRW_DiagonalRectInput(DRW_StepComClass* command) : DRW_StepInput(command) {
  // The command is written to here, so it must be constructed before this input;
  // CAD_RectDiagonalComClass lists it as its first base. It also keeps the address of m_angle.
  m_command.m_fields = {DRW_Typed(kAngleLabel, &m_angle)};
  m_command.m_presetAngle = &m_angle, m_command.m_takesPickedAngle = true;
}

int DRW_DiagonalRectInput::Start() {
  // The prompts are the figure's: plain, hatched or filled.
  m_command.m_steps = {DRW_Prompt(Message(0)), DRW_Prompt(Message(1))};
  // The corners are cleared but the angle is not touched here.
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  return m_command.Begin();
}

int DRW_DiagonalRectInput::Click(double x, double y) {
  if (m_command.m_step == 0) {
    m_x1 = x, m_y1 = y;
    m_command.Advance(x, y);
    return 0;
  }
  // A rectangle without width or height is refused; a turned one is
  // measured along its own sides (its second corner may lie straight
  // above the first), so that one clicked twice on a point is refused too.
  const double a = DRW_DegToRad(m_angle);
  // u and v are the width and height along the rectangle's own sides. At 45 degrees a click
  // straight above the first corner has x - m_x1 = 0 and is still a proper rectangle.
  double u = x - m_x1, v = y - m_y1;
  if (std::fabs(a) >= kTurned) {
    double qx, qy;
    SGE_PosRotPnt_02(m_x1, m_y1, x, y, -a, &qx, &qy);
    u = qx - m_x1, v = qy - m_y1;
  }
  if (std::fabs(u) < kSamePoint || std::fabs(v) < kSamePoint) {
    // The step and the first corner stay as they are, so another second corner can be clicked.
    CLI_OutputMessage(Message(2));
    return 0;
  }
  m_x2 = x, m_y2 = y;
  double xs[4], ys[4];
  DRW_RotatedRectCorners(m_x1, m_y1, m_x2, m_y2, m_angle, xs, ys);
  InsertFigure(xs, ys);
  m_command.Init();
  CLI_SetFixPoint(x, y);  // the next rectangle is measured from this corner
  return 1;
}

int DRW_DiagonalRectInput::Move(double x, double y) {
  if (m_command.m_step != 1) return 0;
  m_x2 = x, m_y2 = y;
  double xs[4], ys[4];
  DRW_RotatedRectCorners(m_x1, m_y1, x, y, m_angle, xs, ys);
  RubberPath(4, xs, ys);
  return 0;
}

void CAD_RectDiagonalComClass::InsertFigure(const double* xs, const double* ys) {
  if (DRW_BeginPatternFigure()) DRW_DrawClosedStroke(4, xs, ys);
}

// ---- Rectangle by its centre ----------------------------------------------------------

CAD_RectCentreComClass::CAD_RectCentreComClass() {
  m_fields = {DRW_Typed(kAngleLabel, &m_angle)};
  m_steps = {DRW_Prompt(1520), DRW_Prompt(1521)};
  m_presetAngle = &m_angle, m_takesPickedAngle = true;
}

int CAD_RectCentreComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_cx, &m_cy, false);
  // With no turn, a corner level with the centre in x or y would leave no width or no height. The
  // centre is kept and another corner can be clicked.
  if (std::fabs(DRW_DegToRad(m_angle)) < kTurned && (std::fabs(x - m_cx) < kSamePoint || std::fabs(y - m_cy) < kSamePoint)) {
    CLI_OutputMessage(1522);
    return 0;
  }
  m_px = x, m_py = y;
  double xs[4], ys[4];
  DRW_CentreRectCorners(m_cx, m_cy, x, y, m_angle, xs, ys);
  if (DRW_BeginPatternFigure()) DRW_DrawClosedStroke(4, xs, ys);
  return Finished();
}

int CAD_RectCentreComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  CLI_DotRubber(m_cx, m_cy, 1.0);
  m_px = x, m_py = y;
  double xs[4], ys[4];
  DRW_CentreRectCorners(m_cx, m_cy, x, y, m_angle, xs, ys);
  RubberPath(4, xs, ys);
  return 0;
}

// ---- Polygon through clicked points -----------------------------------------------------

int DRW_PolygonInput::Start() {
  m_command.m_steps = {DRW_Prompt(Message(kFirst))};  // the figure's: plain, hatched or filled
  m_count = 0;
  // The answer is held back because the buffer has to be allocated after Begin. If the allocation
  // gives null, Click, Move and End do nothing and the count stays 0.
  const int answer = m_command.Begin();
  m_points.memory = static_cast<char*>(CLI_AllocateMemory(DRW_PointBuffer::kMemorySize));  // in the new command's memory
  return answer;
}

int DRW_PolygonInput::Click(double x, double y) {
  if (!m_points.memory) return 0;
  if (m_count > 0) {
    double lx, ly;
    m_points.Get(m_count - 1, &lx, &ly);
    // Clicking the last point again finishes the figure from three points on; with fewer the click
    // is dropped, so that a double click does not store the same point twice.
    if (SameAsLast(lx, ly, x, y)) {
      if (m_count < 3) return 0;
      End();
      CLI_SetFixPoint(x, y);
      return 1;
    }
  }
  bool added = false;
  // Record 999, the thousandth, is kept free for the closing point that End may add.
  if (m_count < DRW_PointBuffer::kMaxPoints) {
    m_points.Set(m_count++, x, y);
    CLI_SetFixPoint(x, y);
    added = true;
  } else {
    CLI_OutputMessage(Message(kFull));
  }
  if (m_count > 0) {
    CLI_OutputMessage(Message(kNext));
    Move(x, y);
  }
  // The finish button opens as the count reaches 3, the least that End accepts; Back closes it on
  // the way down to 2.
  if (added && m_count == 3) CLI_OpenTerminateButton(Caption(), "終了");
  return 0;
}

int DRW_PolygonInput::Move(double x, double y) {
  if (m_count == 0 || !m_points.memory) return 0;
  // The marker is rebuilt from the stored points on each call, so the same code serves after a
  // click, a move and a BackSpace.
  CLI_InitMarker();
  double px, py, fx, fy;
  m_points.Get(0, &fx, &fy);
  CLI_MoveMarker(fx, fy, 1.0);
  for (int i = 1; i < m_count; ++i) {
    m_points.Get(i, &px, &py);
    CLI_LineMarker(px, py, 1.0);
  }
  m_points.Get(m_count - 1, &px, &py);
  CLI_LineRubber(px, py, x, y, 1.0);
  if (m_count >= 3) CLI_DotLineRubber(px, py, fx, fy, 1.0);  // the edge that closes it
  return 0;
}

// A closed figure needs three points: with fewer, End keeps the points and
// says so instead of inserting a line or a lone point as an outline.
int DRW_PolygonInput::End() {
  if (m_count == 0 || !m_points.memory) return 0;
  if (m_count < 3) {
    CLI_OutputMessage(Message(kTooFew));
    return 0;
  }
  double fx, fy, lx, ly;
  m_points.Get(0, &fx, &fy);
  m_points.Get(m_count - 1, &lx, &ly);
  int n = m_count;
  // The closing point goes into the buffer without changing m_count. Clicks (0, 0), (4, 0), (4, 3)
  // give n = 4 with (0, 0) at the end; if a fourth click at (0, 0.0005) follows, that point
  // already closes the figure and n is 4 too.
  if (std::fabs(lx - fx) > kCloses || std::fabs(ly - fy) > kCloses) m_points.Set(n++, fx, fy);
  std::vector<double> xs(n), ys(n);
  for (int i = 0; i < n; ++i) m_points.Get(i, &xs[i], &ys[i]);
  InsertFigure(n, xs.data(), ys.data());
  m_command.Init();
  CLI_CloseTerminateButton();
  return 1;
}

int DRW_PolygonInput::Back(double x, double y) {
  if (m_count == 0) return 0;
  // Dropping a point is just lowering the count; its record is overwritten by the next click.
  // Removing the only point restarts the command.
  --m_count;
  if (m_count == 0) {
    m_command.Init();
  } else if (m_count == 2) {
    CLI_CloseTerminateButton();
    if (RedrawAtTwo()) {
      CLI_RedrawWindow();
      Move(x, y);
    }
  } else {
    Move(x, y);
  }
  return 0;
}

DWORD CAD_PolygonComClass::Message(int which) const {
  switch (which) {
    case kFirst: return 1530;
    case kFull: return 1531;
    case kNext: return 1532;
    default: return 1533;
  }
}

// The points already end where they began: one stroke through them.
void CAD_PolygonComClass::InsertFigure(int n, const double* xs, const double* ys) {
  // DRW_DrawClosedStroke is not used here because it would add one more edge back to the first
  // point.
  if (!DRW_BeginPatternFigure()) return;
  CLI_DrawMove(xs[0], ys[0]);
  for (int i = 1; i < n; ++i) CLI_DrawLine(xs[i], ys[i]);
}

// ---- Regular polygon -----------------------------------------------------------------------

CAD_RegularPolygonComClass::CAD_RegularPolygonComClass() {
  // The lower bound for the vertex count is the smallest 32-bit integer, so counts under 3 are
  // caught by Refused when the figure is inserted.
  m_fields = {DRW_Above("半径", &m_radius, 1.0), DRW_Whole("頂点数", &m_vertices, -2147483648.0, kMaxVertices, false),
              DRW_Typed(kAngleLabel, &m_angle)};
  m_steps = {DRW_Prompt(1540), DRW_Prompt(1541)};
  m_checks = {DRW_Refuse(&m_radius, kSamePoint, 1542)};
  m_presetAngle = &m_angle;
}

int CAD_RegularPolygonComClass::Init() {
  const int answer = DRW_StepComClass::Init();
  // Room for 1001 values, 8008 bytes per array. A null array makes Vertices answer false and keeps
  // LButtonUpMove from drawing.
  m_xs = static_cast<double*>(CLI_AllocateMemory((kMaxVertices + 1) * sizeof(double)));
  m_ys = static_cast<double*>(CLI_AllocateMemory((kMaxVertices + 1) * sizeof(double)));
  return answer;
}

bool CAD_RegularPolygonComClass::Refused() {
  if (!Checked(m_checks)) return true;
  if (m_vertices >= 3) return false;
  CLI_OutputMessage(1543);
  return true;
}

bool CAD_RegularPolygonComClass::Vertices(double cx, double cy) {
  // Written as a negated comparison so that a NaN radius is refused as well.
  if (!(m_radius > kSamePoint) || m_vertices < 3 || !m_xs || !m_ys) return false;
  // At angle 0 the first vertex is straight above the centre: centre (0, 0) and radius 10 give (0,
  // 10). The angle turns that vertex, and the others are spaced round the centre from it.
  double sx = cx, sy = cy + m_radius;
  const double a = DRW_DegToRad(m_angle);
  if (std::fabs(a) >= kTurned) SGE_PosRotPnt_02(cx, cy, cx, cy + m_radius, a, &sx, &sy);
  return SGE_PosOrgPnt_02(cx, cy, sx, sy, m_vertices, m_xs, m_ys) == 0;
}

int CAD_RegularPolygonComClass::Insert() {
  if (Refused()) return 0;
  m_vx = m_cx, m_vy = m_cy + m_radius;
  // When no vertices can be made or the figure cannot be begun, nothing is drawn, but the command
  // still finishes.
  if (Vertices(m_cx, m_cy) && DRW_BeginPatternFigure()) DRW_DrawClosedStroke(m_vertices, m_xs, m_ys);
  return Finished();
}

int CAD_RegularPolygonComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_cx = x, m_cy = y;
    m_vx = x, m_vy = y + m_radius;
    Advance(x, y);
    CLI_DotRubber(x, y, 1.0);
    return 0;
  }
  // The figure is the one of the last move (or of the typed values).
  return Insert();
}

int CAD_RegularPolygonComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  // The radius follows the pointer even when it is too small to draw; a click on the centre is
  // then turned away by Refused.
  m_radius = std::hypot(x - m_cx, y - m_cy);
  CLI_DotRubber(m_cx, m_cy, 1.0);
  if (m_radius > kSamePoint && m_vertices > 2 && m_xs && m_ys) {
    double a = 0;
    SGE_Angle2Pnt_02(m_cx, m_cy, x, y, &a);
    // The angle is counted from straight up, hence the 90 degrees: a pointer above the centre
    // gives 0, and one to its right gives 0 - 90, raised to 270. Insert rebuilds the same figure
    // from this angle and the radius.
    m_angle = DRW_RadToDeg(a) - 90.0;
    if (m_angle < 0) m_angle += 360.0;
    SGE_PosOrgPnt_02(m_cx, m_cy, x, y, m_vertices, m_xs, m_ys);
    CLI_InitMarker();
    RubberPath(m_vertices, m_xs, m_ys);
  }
  return 0;
}

int CAD_RegularPolygonComClass::Tab(double x, double y) {
  // Before the centre is clicked, the pointer stands in for it, so typed values can be previewed;
  // neither the centre nor the step is changed.
  const double cx = m_step == 0 ? x : m_cx, cy = m_step == 0 ? y : m_cy;
  CLI_DotRubber(cx, cy, 1.0);
  if (Vertices(cx, cy)) RubberPath(m_vertices, m_xs, m_ys);
  return 0;
}

int CAD_RegularPolygonComClass::Return(double x, double y) {
  // Tested before the centre is stored, so that a refused entry leaves it alone. On the first step
  // the given point becomes the centre and the figure is inserted without a second click.
  if (Refused()) return 0;
  if (m_step == 0) m_cx = x, m_cy = y;
  return Insert();
}
