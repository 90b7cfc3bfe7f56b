/*
 * Picks a line-like element as the base and draws lines from it: repeated offset copies, a
 * parallel of a given length or a perpendicular. The first click stores the base line's end points
 * through DRW_BaseLine::Pick; pointer moves then compute the result and show it as a rubber line.
 * For the parallel and the perpendicular the last click inserts from the start and end that
 * EndTowards kept, so a move or Tab has to come first. The offset command instead runs its move
 * handler once more in a step that inserts. A distance of none switches the offset and the
 * parallel from a fixed distance to a line through the pointer.
 */
#include "core/commands/offsetlines.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/windows.h"
#include "core/commands/lines.h"
#include "core/commands/params.h"
#include "core/commands/shapes.h"
#include "core/geometry/sge.h"

CAD_OffsetLineComClass OffsetLineCom;
CAD_ParallelLineComClass ParallelLineCom;
CAD_PerpLineComClass PerpLineCom;

namespace {

const char kOffsetLabel[] = "ｵﾌｾｯﾄ";
const char kThroughLabel[] = "通過点";
const char kRepeatLabel[] = "繰り返し";
const char kDistanceLabel[] = "距離";
const char kLengthLabel[] = "長さ";

// Distances and lengths up to this value count as none.
constexpr double kNone = 1e-10;

// The reference leads into the settings table, so writing through it changes the setting itself.
// When the key is missing, both commands share one spare value, which goes back to the fallback on
// each call, so nothing written to it lasts.
double& Setting(const char* section, double fallback) {
  static double spare = 0;
  std::vector<double>* v = DRW_Param(section, "distance");
  if (!v || v->empty()) return spare = fallback;
  return (*v)[0];
}

bool IsLineKind(char kind) { return kind == 2 || kind == 3 || kind == 8 || kind == 15; }

// When DRW_BeginFigure refuses, nothing is drawn, and the caller is not told.
void InsertLine(double x1, double y1, double x2, double y2) {
  if (DRW_BeginFigure()) CLI_DrawLine(x1, y1, x2, y2);
}

// PosLeaveLin answers -103 for a distance too small to move: the copy is
// the segment itself, which still is a parallel.
bool Moved(int rc) { return rc == 0 || rc == -103; }

}  // namespace

// ---- The base line ----------------------------------------------------------------

int DRW_BaseLineInput::Start() {
  const int answer = m_command.Begin();
  // All coordinates go back to zero, so a line picked in an earlier run is not carried over.
  m_base = DRW_BaseLine();
  CLI_SetSelPointCursor();
  return answer;
}

int DRW_BaseLine::Pick(double x, double y, bool* picked) {
  *picked = false;
  LONG prim = -1, element = -1;
  char kind = 0;
  double v[7] = {};
  const LONG found = CLI_ScanElementPoint(x, y, &prim, &element, &kind, v, 6);
  if (found < 0) return 1;  // several candidates: the first is marked
  // A miss or an element of another kind leaves the stored base line untouched, and picked stays
  // false.
  if (found == 0 || !IsLineKind(kind)) return 0;
  CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
  x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3];
  CLI_ResetSelPointCursor();
  *picked = true;
  return 0;
}

bool DRW_BaseLine::Parallel(double distance, double x, double y, double* through, double* a, double* b,
                            int* side) const {
  double p1[2] = {x1, y1}, p2[2] = {x2, y2}, p[2] = {x, y};
  // Both parallels are built and the one nearer to the point wins. For a base from (0, 0) to (10,
  // 0), a distance of 3 and the point (4, 5), the lines y = 3 and y = -3 lie 2 and 8 away, so y =
  // 3 is taken. In this branch through is not written; in the other one side is not.
  if (distance > kNone) {
    double a1[2], b1[2], a2[2], b2[2];
    if (!Moved(SGE_PosLeaveLin_02(p1, p2, distance, 1, a1, b1)) ||
        !Moved(SGE_PosLeaveLin_02(p1, p2, distance, 2, a2, b2)))
      return false;
    double d1 = 0, d2 = 0, n[2];
    int where = 0;
    SGE_MinLenLinPnt_02(a1, b1, p, &d1, &where, n);
    SGE_MinLenLinPnt_02(a2, b2, p, &d2, &where, n);
    const bool one = d1 < d2;  // equally near: side 2
    std::memcpy(a, one ? a1 : a2, sizeof a1);
    std::memcpy(b, one ? b1 : b2, sizeof b1);
    if (side) *side = one ? 1 : 2;
    return true;
  }
  // Both ends are shifted by the way from the foot to the point. With the same base and point the
  // foot is (4, 0), the shift (0, 5), the parallel runs from (0, 5) to (10, 5) and through becomes
  // 5.
  double dist = 0, foot[2];
  if (SGE_LengthLinPnt_02(p1, p2, p, &dist, foot) < 0) return false;
  *through = dist;
  a[0] = x1 + x - foot[0], a[1] = y1 + y - foot[1];
  b[0] = x2 + x - foot[0], b[1] = y2 + y - foot[1];
  return true;
}

bool DRW_BaseLine::StartOnParallel(double distance, double* qx, double* qy, double* through, double* a,
                                   double* b) const {
  if (!Parallel(distance, *qx, *qy, through, a, b)) return false;
  // Without a distance the parallel already passes through q, so q moves only when a distance is
  // set. A q that is on the parallel already stays there, which lets EndTowards repeat the call on
  // each pointer move.
  if (distance > kNone) {
    double f[2], q[2] = {*qx, *qy};
    if (SGE_InterLinPnt_02(a, b, q, f) < 0) return false;
    *qx = f[0], *qy = f[1];
  }
  return true;
}

// ---- Offset line (313) ---------------------------------------------------------------

double& CAD_OffsetLineComClass::Offset() { return Setting("平行線１", 100.0); }

CAD_OffsetLineComClass::CAD_OffsetLineComClass() : DRW_BaseLineInput(this) {
  m_saved = {&Offset};
  // The bound just under zero lets 0 be entered, which asks for copies through the clicked point.
  m_fields = {DRW_OnSetting(DRW_AtLeast(kOffsetLabel, nullptr, -0.001), &Offset), DRW_Shown(kThroughLabel, &m_through),
              DRW_Whole(kRepeatLabel, &m_copies, 1, 1000, true)};
  m_steps = {DRW_Prompt(1450), DRW_Prompt(1451)};
}

int CAD_OffsetLineComClass::Init() {
  m_prim = m_element = -1;
  return DRW_StepComClass::Init();
}

int CAD_OffsetLineComClass::LButtonUp(double x, double y) {
  if (m_state == 0) return PickStep([&](bool* picked) { return m_base.Pick(x, y, picked); });
  // The check is needed only without a distance. A refused click leaves the step at 1, so another
  // point can be clicked.
  if (Offset() <= kNone) {
    // A through point on the base line would give copies on the line itself.
    double d = 0, n[2], p1[2] = {m_base.x1, m_base.y1}, p2[2] = {m_base.x2, m_base.y2}, p[2] = {x, y};
    int where = 0;
    if (SGE_MinLenLinPnt_02(p1, p2, p, &d, &where, n) < 0 || d <= kNone) {
      CLI_OutputMessage(1452);
      return 0;
    }
  }
  // This step has no prompt of its own; it is set for the call below, which inserts where step 1
  // shows rubber lines.
  m_state = 2;
  LButtonUpMove(x, y);  // in state 2 the copies are inserted
  return Finished();
}

int CAD_OffsetLineComClass::LButtonUpMove(double x, double y) {
  if (m_state != 1 && m_state != 2) return 0;
  const double offset = Offset();
  double cur[4] = {m_base.x1, m_base.y1, m_base.x2, m_base.y2};
  double vx = 0, vy = 0;
  int side = 2;
  // Each copy starts from the one before it. An offset of 100 with three copies gives lines at
  // 100, 200 and 300; a through point 5 away gives 5, 10 and 15, since the first shift is used
  // again.
  for (int i = 0; i < m_copies; ++i) {
    if (offset <= kNone) {
      if (i == 0) {
        double a[2], b[2];
        if (!m_base.Parallel(offset, x, y, &m_through, a, b)) return 0;
        vx = a[0] - m_base.x1, vy = a[1] - m_base.y1;
      }
      cur[0] += vx, cur[1] += vy, cur[2] += vx, cur[3] += vy;
    } else {
      double p1[2] = {cur[0], cur[1]}, p2[2] = {cur[2], cur[3]}, a[2], b[2];
      // The pointer chooses the side once, against the base line. Measured against a later copy,
      // which may lie beyond the pointer, the side could flip and the copies would turn back.
      if (i == 0) {
        if (!m_base.Parallel(offset, x, y, &m_through, a, b, &side)) return 0;
      }
      if (!Moved(SGE_PosLeaveLin_02(p1, p2, offset, side, a, b))) return 0;
      cur[0] = a[0], cur[1] = a[1], cur[2] = b[0], cur[3] = b[1];
    }
    if (m_state == 1)
      CLI_LineRubber(cur[0], cur[1], cur[2], cur[3], 1.0);
    else
      InsertLine(cur[0], cur[1], cur[2], cur[3]);
    // After the loop this holds the last copy, not the first.
    std::memcpy(m_cur, cur, sizeof cur);
  }
  return 0;
}

int CAD_OffsetLineComClass::Tab(double x, double y) {
  // Parallel does not write the through value while a distance is set, so the shown field is
  // brought in line here.
  if (Offset() > kNone) m_through = Offset();
  return LButtonUpMove(x, y);
}


// ---- Parallel line (314) ----------------------------------------------------------------

double& CAD_ParallelLineComClass::Distance() { return Setting("平行線２", 100.0); }

CAD_ParallelLineComClass::CAD_ParallelLineComClass() : DRW_BaseLineInput(this) {
  m_saved = {&Distance};
  m_fields = {DRW_OnSetting(DRW_AtLeast(kDistanceLabel, nullptr, -0.001), &Distance),
              DRW_Shown(kThroughLabel, &m_through), DRW_Above(kLengthLabel, &m_length, 1.0)};
  // Back Space to the start point leaves the end point's prompt standing.
  m_steps = {DRW_Prompt(1440), DRW_Prompt(1441), DRW_Prompt(1442, 1, false)};
  m_checks = {DRW_Refuse(&m_length, kNone, 1443)};
}

int CAD_ParallelLineComClass::LButtonUp(double x, double y) {
  if (m_state == 0) return PickStep([&](bool* picked) { return m_base.Pick(x, y, picked); });
  // The raw click is stored; the next move in step 2 puts it on the parallel.
  if (m_state == 1) return TakePoint(x, y, &m_sx, &m_sy, false);
  if (!Checked(m_checks)) return 0;
  double ex = m_ex, ey = m_ey;
  // The end is placed anew at m_length along the kept direction, so a length changed since the
  // last move counts. From (0, 0) towards (30, 40), a length of 100 ends at (60, 80).
  SGE_PosPntPnt_02(m_sx, m_sy, m_ex, m_ey, m_length, &ex, &ey);
  InsertLine(m_sx, m_sy, ex, ey);
  return Finished();
}

int CAD_ParallelLineComClass::LButtonUpMove(double x, double y) {
  double a[2], b[2];
  if (m_state == 1) {
    double qx = x, qy = y, ex, ey;
    if (!m_base.StartOnParallel(Distance(), &qx, &qy, &m_through, a, b)) return 0;
    // The second point is the start plus the base line's own vector, so the preview runs the same
    // way as the base line.
    if (SGE_PosPntPnt_02(qx, qy, qx + m_base.x2 - m_base.x1, qy + m_base.y2 - m_base.y1, m_length, &ex, &ey) < 0) return 0;
    CLI_LineRubber(qx, qy, ex, ey, 1.0);
  } else if (m_state == 2) {
    EndTowards(x, y, true);
  }
  return 0;
}

void CAD_ParallelLineComClass::EndTowards(double x, double y, bool measure) {
  // The work is done on local copies, so the kept start and end stay as they were when a step
  // fails.
  double sx = m_sx, sy = m_sy, a[2], b[2], f[2], p[2] = {x, y}, ex, ey;
  if (!m_base.StartOnParallel(Distance(), &sx, &sy, &m_through, a, b)) return;
  if (SGE_InterLinPnt_02(a, b, p, f) < 0) return;
  if (measure) m_length = DRW_Dist(sx, sy, f[0], f[1]);
  if (SGE_PosPntPnt_02(sx, sy, f[0], f[1], m_length, &ex, &ey) < 0) return;
  CLI_LineRubber(sx, sy, ex, ey, 1.0);
  m_sx = sx, m_sy = sy, m_ex = ex, m_ey = ey;
}

int CAD_ParallelLineComClass::Tab(double x, double y) {
  if (Distance() > kNone) m_through = Distance();
  if (m_state == 1) return LButtonUpMove(x, y);
  if (m_state != 2) return 0;
  // The typed point gives only the direction; the length is the box's.
  if (std::fabs(x - m_sx) <= 0.001 && std::fabs(y - m_sy) <= 0.001) return 0;
  EndTowards(x, y, false);
  return 0;
}


// ---- Perpendicular line (317) ---------------------------------------------------------------

CAD_PerpLineComClass::CAD_PerpLineComClass() : DRW_BaseLineInput(this) {
  m_fields = {DRW_Above(kLengthLabel, &m_length, 1.0)};
  m_steps = {DRW_Prompt(1460), DRW_Prompt(1461), DRW_Prompt(1462, 1, false)};
  m_checks = {DRW_Refuse(&m_length, kNone, 1463)};
}


// The base line's end is turned a quarter about its start, then shifted so that the start of the
// new line takes the place of the base line's start. If (10, 0) turns to (0, 10) about (0, 0), a
// start at (4, 3) gives (4, 13).
void CAD_PerpLineComClass::Direction(double* dx, double* dy) const {
  double rx = m_base.x2, ry = m_base.y2;
  SGE_PosRotPnt_02(m_base.x1, m_base.y1, m_base.x2, m_base.y2, kCmdHalfPi, &rx, &ry);
  *dx = rx + m_sx - m_base.x1;
  *dy = ry + m_sy - m_base.y1;
}

int CAD_PerpLineComClass::LButtonUp(double x, double y) {
  if (m_state == 0) return PickStep([&](bool* picked) { return m_base.Pick(x, y, picked); });
  if (m_state == 1) return TakePoint(x, y, &m_sx, &m_sy, false);
  if (!Checked(m_checks)) return 0;
  // The length is only checked here; the end was placed by the last EndTowards.
  InsertLine(m_sx, m_sy, m_ex, m_ey);
  return Finished();
}

int CAD_PerpLineComClass::LButtonUpMove(double x, double y) {
  double dx, dy, ex, ey;
  if (m_state == 1) {
    // Direction reads the start from the members, so the pointer is stored before it is called.
    m_sx = x, m_sy = y;
    Direction(&dx, &dy);
    if (SGE_PosPntPnt_02(m_sx, m_sy, dx, dy, m_length, &ex, &ey) < 0) return 0;
    CLI_LineRubber(m_sx, m_sy, ex, ey, 1.0);
  } else if (m_state == 2) {
    EndTowards(x, y, true);
  }
  return 0;
}

void CAD_PerpLineComClass::EndTowards(double x, double y, bool measure) {
  double dx, dy, fx, fy, ex, ey;
  Direction(&dx, &dy);
  if (SGE_InterLinPnt_02(m_sx, m_sy, dx, dy, x, y, &fx, &fy) < 0) return;
  if (measure) m_length = DRW_Dist(m_sx, m_sy, fx, fy);
  // With measure the length was just set to the distance to the foot, so the end falls on the
  // foot; without it the foot gives only the direction.
  if (SGE_PosPntPnt_02(m_sx, m_sy, fx, fy, m_length, &ex, &ey) < 0) return;
  CLI_LineRubber(m_sx, m_sy, ex, ey, 1.0);
  m_ex = ex, m_ey = ey;
}

int CAD_PerpLineComClass::Tab(double x, double y) {
  if (m_state == 1) return LButtonUpMove(x, y);
  if (m_state != 2) return 0;
  // A point this close to the start in both x and y gives no usable direction.
  if (std::fabs(x - m_sx) <= 0.001 && std::fabs(y - m_sy) <= 0.001) return 0;
  EndTowards(x, y, false);
  return 0;
}
