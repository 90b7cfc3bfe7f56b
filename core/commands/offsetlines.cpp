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

char kOffsetLabel[] = "ｵﾌｾｯﾄ";
char kThroughLabel[] = "通過点";
char kRepeatLabel[] = "繰り返し";
char kDistanceLabel[] = "距離";
char kLengthLabel[] = "長さ";

constexpr double kNone = 1e-10;

double& Setting(const char* section, double fallback) {
  static double spare = 0;
  std::vector<double>* v = DRW_Param(section, "distance");
  if (!v || v->empty()) return spare = fallback;
  return (*v)[0];
}

bool IsLineKind(char kind) { return kind == 2 || kind == 3 || kind == 8 || kind == 15; }

void InsertLine(double x1, double y1, double x2, double y2) {
  if (DRW_BeginFigure()) CLI_DrawLine(x1, y1, x2, y2);
}

// PosLeaveLin answers -103 for a distance too small to move: the copy is
// the segment itself, which still is a parallel.
bool Moved(int rc) { return rc == 0 || rc == -103; }

}  // namespace

// ---- The base line ----------------------------------------------------------------

int CAD_BaseLineCommand::RButtonDown(double, double) {
  Init();
  CLI_RedrawWindow();
  return 0;
}

int CAD_BaseLineCommand::Restart(unsigned message) {
  CLI_CommandInit();
  int answer = CLI_ResetSelectPrim();
  CLI_SetSelPointCursor();
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  m_state = 0;
  CLI_OutputMessage(message);
  return answer;
}

int CAD_BaseLineCommand::PickBase(double x, double y, unsigned next, bool* picked) {
  *picked = false;
  LONG prim = -1, element = -1;
  char kind = 0;
  double v[7] = {};
  const LONG found = CLI_ScanElementPoint(x, y, &prim, &element, &kind, v, 6);
  if (found < 0) return 1;  // several candidates: the first is marked
  if (found == 0 || !IsLineKind(kind)) return 0;
  CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
  m_x1 = v[0], m_y1 = v[1], m_x2 = v[2], m_y2 = v[3];
  m_state = 1;
  CLI_ResetSelPointCursor();
  CLI_OutputMessage(next);
  *picked = true;
  return 0;
}

bool CAD_BaseLineCommand::Parallel(double distance, double x, double y, double* through, double* a, double* b,
                                   int* side) {
  double p1[2] = {m_x1, m_y1}, p2[2] = {m_x2, m_y2}, p[2] = {x, y};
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
  double dist = 0, foot[2];
  if (SGE_LengthLinPnt_02(p1, p2, p, &dist, foot) < 0) return false;
  *through = dist;
  a[0] = m_x1 + x - foot[0], a[1] = m_y1 + y - foot[1];
  b[0] = m_x2 + x - foot[0], b[1] = m_y2 + y - foot[1];
  return true;
}

bool CAD_BaseLineCommand::StartOnParallel(double distance, double* qx, double* qy, double* through, double* a,
                                          double* b) {
  if (!Parallel(distance, *qx, *qy, through, a, b)) return false;
  if (distance > kNone) {
    double f[2], q[2] = {*qx, *qy};
    if (SGE_InterLinPnt_02(a, b, q, f) < 0) return false;
    *qx = f[0], *qy = f[1];
  }
  return true;
}

// ---- Offset line (313) ---------------------------------------------------------------

double& CAD_OffsetLineComClass::Offset() { return Setting("平行線１", 100.0); }

int CAD_OffsetLineComClass::Init() {
  m_prim = m_element = -1;
  return Restart(1450);
}

int CAD_OffsetLineComClass::LButtonUp(double x, double y) {
  if (m_state == 0) {
    bool picked = false;
    return PickBase(x, y, 1451, &picked);
  }
  if (Offset() <= kNone) {
    // A through point on the base line would give copies on the line itself.
    double d = 0, n[2], p1[2] = {m_x1, m_y1}, p2[2] = {m_x2, m_y2}, p[2] = {x, y};
    int where = 0;
    if (SGE_MinLenLinPnt_02(p1, p2, p, &d, &where, n) < 0 || d <= kNone) {
      CLI_OutputMessage(1452);
      return 0;
    }
  }
  m_state = 2;
  LButtonUpMove(x, y);  // in state 2 the copies are inserted
  Init();
  return 1;
}

int CAD_OffsetLineComClass::LButtonUpMove(double x, double y) {
  if (m_state != 1 && m_state != 2) return 0;
  const double offset = Offset();
  double cur[4] = {m_x1, m_y1, m_x2, m_y2};
  double vx = 0, vy = 0;
  int side = 2;
  for (int i = 0; i < m_copies; ++i) {
    if (offset <= kNone) {
      if (i == 0) {
        double a[2], b[2];
        if (!Parallel(offset, x, y, &m_through, a, b)) return 0;
        vx = a[0] - m_x1, vy = a[1] - m_y1;
      }
      cur[0] += vx, cur[1] += vy, cur[2] += vx, cur[3] += vy;
    } else {
      double p1[2] = {cur[0], cur[1]}, p2[2] = {cur[2], cur[3]}, a[2], b[2];
      if (i == 0) {
        if (!Parallel(offset, x, y, &m_through, a, b, &side)) return 0;
      }
      if (!Moved(SGE_PosLeaveLin_02(p1, p2, offset, side, a, b))) return 0;
      cur[0] = a[0], cur[1] = a[1], cur[2] = b[0], cur[3] = b[1];
    }
    if (m_state == 1)
      CLI_LineRubber(cur[0], cur[1], cur[2], cur[3], 1.0);
    else
      InsertLine(cur[0], cur[1], cur[2], cur[3]);
    std::memcpy(m_cur, cur, sizeof cur);
  }
  return 0;
}

int CAD_OffsetLineComClass::Tab(double x, double y) {
  if (Offset() > kNone) m_through = Offset();
  return LButtonUpMove(x, y);
}

int CAD_OffsetLineComClass::BackSpace(double, double) {
  if (m_state != 0) Init();
  return 0;
}

void CAD_OffsetLineComClass::SetParam(double* v) {
  if (v[0] >= -0.001) Offset() = v[0];
  const double n = std::trunc(v[2]);
  m_copies = !(n >= 1.0) ? 1 : n > 1000.0 ? 1000 : static_cast<int32_t>(n);
}

int CAD_OffsetLineComClass::ParamList(char** labels) {
  labels[0] = kOffsetLabel;
  labels[1] = kThroughLabel;
  labels[2] = kRepeatLabel;
  return 3;
}

int CAD_OffsetLineComClass::ParamMask(int* flags) {
  flags[1] = 1;
  return 0;
}

int CAD_OffsetLineComClass::GetParam(double* v) {
  v[0] = Offset(), v[1] = m_through, v[2] = m_copies;
  return 0;
}

int CAD_OffsetLineComClass::SaveParams(char* buffer) {
  std::memcpy(buffer, &Offset(), 8);
  return 8;
}

int CAD_OffsetLineComClass::LoadParams(char* buffer, int) {
  std::memcpy(&Offset(), buffer, 8);
  return 8;
}

// ---- Parallel line (314) ----------------------------------------------------------------

double& CAD_ParallelLineComClass::Distance() { return Setting("平行線２", 100.0); }

int CAD_ParallelLineComClass::Init() { return Restart(1440); }

int CAD_ParallelLineComClass::LButtonUp(double x, double y) {
  if (m_state == 0) {
    bool picked = false;
    return PickBase(x, y, 1441, &picked);
  }
  if (m_state == 1) {
    m_sx = x, m_sy = y;
    m_state = 2;
    CLI_SetFixPoint(x, y);
    CLI_OutputMessage(1442);
    return 0;
  }
  if (m_length <= kNone) {
    CLI_OutputMessage(1443);
    return 0;
  }
  double ex = m_ex, ey = m_ey;
  SGE_PosPntPnt_02(m_sx, m_sy, m_ex, m_ey, m_length, &ex, &ey);
  InsertLine(m_sx, m_sy, ex, ey);
  Init();
  return 1;
}

int CAD_ParallelLineComClass::LButtonUpMove(double x, double y) {
  double a[2], b[2];
  if (m_state == 1) {
    double qx = x, qy = y, ex, ey;
    if (!StartOnParallel(Distance(), &qx, &qy, &m_through, a, b)) return 0;
    if (SGE_PosPntPnt_02(qx, qy, qx + m_x2 - m_x1, qy + m_y2 - m_y1, m_length, &ex, &ey) < 0) return 0;
    CLI_LineRubber(qx, qy, ex, ey, 1.0);
  } else if (m_state == 2) {
    double sx = m_sx, sy = m_sy, f[2], p[2] = {x, y}, ex, ey;
    if (!StartOnParallel(Distance(), &sx, &sy, &m_through, a, b)) return 0;
    if (SGE_InterLinPnt_02(a, b, p, f) < 0) return 0;
    m_length = DRW_Dist(sx, sy, f[0], f[1]);
    if (SGE_PosPntPnt_02(sx, sy, f[0], f[1], m_length, &ex, &ey) < 0) return 0;
    CLI_LineRubber(sx, sy, ex, ey, 1.0);
    m_sx = sx, m_sy = sy, m_ex = ex, m_ey = ey;
  }
  return 0;
}

int CAD_ParallelLineComClass::Tab(double x, double y) {
  if (Distance() > kNone) m_through = Distance();
  if (m_state == 1) return LButtonUpMove(x, y);
  if (m_state != 2) return 0;
  // The typed point gives only the direction; the length is the box's.
  if (std::fabs(x - m_sx) <= 0.001 && std::fabs(y - m_sy) <= 0.001) return 0;
  double sx = m_sx, sy = m_sy, a[2], b[2], f[2], p[2] = {x, y}, ex, ey;
  if (!StartOnParallel(Distance(), &sx, &sy, &m_through, a, b)) return 0;
  if (SGE_InterLinPnt_02(a, b, p, f) < 0) return 0;
  if (SGE_PosPntPnt_02(sx, sy, f[0], f[1], m_length, &ex, &ey) < 0) return 0;
  CLI_LineRubber(sx, sy, ex, ey, 1.0);
  m_sx = sx, m_sy = sy, m_ex = ex, m_ey = ey;
  return 0;
}

int CAD_ParallelLineComClass::BackSpace(double x, double y) {
  if (m_state == 1) {
    Init();
  } else if (m_state == 2) {
    m_state = 1;
    LButtonUpMove(x, y);
  }
  return 0;
}

void CAD_ParallelLineComClass::SetParam(double* v) {
  if (v[0] >= -0.001) Distance() = v[0];
  if (v[2] > 1.0) m_length = v[2];
}

int CAD_ParallelLineComClass::ParamList(char** labels) {
  labels[0] = kDistanceLabel;
  labels[1] = kThroughLabel;
  labels[2] = kLengthLabel;
  return 3;
}

int CAD_ParallelLineComClass::ParamMask(int* flags) {
  flags[1] = 1;
  return 0;
}

int CAD_ParallelLineComClass::GetParam(double* v) {
  v[0] = Distance(), v[1] = m_through, v[2] = m_length;
  return 0;
}

int CAD_ParallelLineComClass::SaveParams(char* buffer) {
  std::memcpy(buffer, &Distance(), 8);
  return 8;
}

int CAD_ParallelLineComClass::LoadParams(char* buffer, int) {
  std::memcpy(&Distance(), buffer, 8);
  return 8;
}

// ---- Perpendicular line (317) ---------------------------------------------------------------

int CAD_PerpLineComClass::Init() { return Restart(1460); }

void CAD_PerpLineComClass::Direction(double* dx, double* dy) const {
  double rx = m_x2, ry = m_y2;
  SGE_PosRotPnt_02(m_x1, m_y1, m_x2, m_y2, kCmdHalfPi, &rx, &ry);
  *dx = rx + m_sx - m_x1;
  *dy = ry + m_sy - m_y1;
}

int CAD_PerpLineComClass::LButtonUp(double x, double y) {
  if (m_state == 0) {
    bool picked = false;
    return PickBase(x, y, 1461, &picked);
  }
  if (m_state == 1) {
    m_sx = x, m_sy = y;
    m_state = 2;
    CLI_SetFixPoint(x, y);
    CLI_OutputMessage(1462);
    return 0;
  }
  if (m_length <= kNone) {
    CLI_OutputMessage(1463);
    return 0;
  }
  InsertLine(m_sx, m_sy, m_ex, m_ey);
  Init();
  return 1;
}

int CAD_PerpLineComClass::LButtonUpMove(double x, double y) {
  double dx, dy, ex, ey;
  if (m_state == 1) {
    m_sx = x, m_sy = y;
    Direction(&dx, &dy);
    if (SGE_PosPntPnt_02(m_sx, m_sy, dx, dy, m_length, &ex, &ey) < 0) return 0;
    CLI_LineRubber(m_sx, m_sy, ex, ey, 1.0);
  } else if (m_state == 2) {
    Direction(&dx, &dy);
    double fx, fy;
    if (SGE_InterLinPnt_02(m_sx, m_sy, dx, dy, x, y, &fx, &fy) < 0) return 0;
    m_length = DRW_Dist(m_sx, m_sy, fx, fy);
    if (SGE_PosPntPnt_02(m_sx, m_sy, fx, fy, m_length, &ex, &ey) < 0) return 0;
    CLI_LineRubber(m_sx, m_sy, ex, ey, 1.0);
    m_ex = ex, m_ey = ey;
  }
  return 0;
}

int CAD_PerpLineComClass::Tab(double x, double y) {
  if (m_state == 1) return LButtonUpMove(x, y);
  if (m_state != 2) return 0;
  if (std::fabs(x - m_sx) <= 0.001 && std::fabs(y - m_sy) <= 0.001) return 0;
  double dx, dy, fx, fy, ex, ey;
  Direction(&dx, &dy);
  if (SGE_InterLinPnt_02(m_sx, m_sy, dx, dy, x, y, &fx, &fy) < 0) return 0;
  if (SGE_PosPntPnt_02(m_sx, m_sy, fx, fy, m_length, &ex, &ey) < 0) return 0;
  CLI_LineRubber(m_sx, m_sy, ex, ey, 1.0);
  m_ex = ex, m_ey = ey;
  return 0;
}

int CAD_PerpLineComClass::BackSpace(double x, double y) {
  if (m_state == 1) {
    Init();
  } else if (m_state == 2) {
    m_state = 1;
    LButtonUpMove(x, y);
  }
  return 0;
}

void CAD_PerpLineComClass::SetParam(double* v) {
  if (v[0] > 1.0) m_length = v[0];
}

int CAD_PerpLineComClass::ParamList(char** labels) {
  labels[0] = kLengthLabel;
  return 1;
}

int CAD_PerpLineComClass::GetParam(double* v) {
  v[0] = m_length;
  return 0;
}
