/*
 * Draws a line at a set angle to a reference direction, which comes either from a picked line or
 * from the X axis. The clicks step m_state from 0 (pick the reference) to 1 (start point) to 2
 * (end point), and a finished line goes back to the beginning. In state 2 LButtonUpMove computes
 * the end point into m_ex and m_ey, and LButtonUp draws to that point rather than to the clicked
 * one, so a move must come before the final click. Angle and length live in the drawing's
 * parameters, the angle in radians.
 */
#include "core/commands/angleline.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/commands/lines.h"
#include "core/commands/params.h"
#include "core/commands/shapes.h"
#include "core/geometry/sge.h"

CAD_AngleLineComClass AngleLineCom;

namespace {

char kAngleLabel[] = "角度";
char kLengthLabel[] = "長さ";

void Prompt(const char* text) { CLI_OutputPrompt(const_cast<char*>(text), 0); }

const char kPickPrompt[] = "［線/角度］基準線分を指定、[F9]でモード変更。";
const char kStartPrompt[] = "［線/角度］線分の始点を指定してください。";
const char kEndPrompt[] = "［線/角度］線分の終点を指定してください。";
const char kAxisPrompt[] = "［線/角度］X軸を角度の水平基準とします。線分の始点を指定してください。";
const char kEndError[] = "［線/角度］線分の終点が正しくありません。";

// Without a stored value this returns one static shared by both keys and refilled on each such
// call, so what is written there does not last and a reference should not be held across calls.
double& Value(const char* key, double fallback) {
  static double spare = 0;
  std::vector<double>* v = DRW_Param("角度指定線", key);
  if (!v || v->empty()) return spare = fallback;
  return (*v)[0];
}

bool IsLineKind(char kind) { return kind == 2 || kind == 3 || kind == 8 || kind == 15; }

}  // namespace

double& CAD_AngleLineComClass::Angle() { return Value("angle", 0.5235987755833); }
double& CAD_AngleLineComClass::Length() { return Value("distance", 1000.0); }

void CAD_AngleLineComClass::Reset() {
  CLI_CommandInit();
  CLI_ResetSelectPrim();
  CLI_CancelScanElement();
  CLI_InitMarker();
  Prompt(kPickPrompt);
  m_state = 0;
  m_mode = 0;
  CLI_SetSelPointCursor();
  m_sx = m_sy = m_ex = m_ey = 0.0;
}

// Reset leaves m_reference and m_fixed alone, so they are cleared only here and not between
// consecutive lines.
int CAD_AngleLineComClass::StartCommand(char*) {
  Reset();
  m_reference = 0.0;
  m_fixed = 0;
  return 1;
}

int CAD_AngleLineComClass::Init() {
  CLI_InitMarker();
  return 0;
}

int CAD_AngleLineComClass::ParamList(char** labels) {
  labels[0] = kAngleLabel;
  labels[1] = kLengthLabel;
  return 2;
}

// Degrees go out, so a stored 0.5236 shows as 30. While m_fixed is 1, v[1] keeps what the caller
// put there.
int CAD_AngleLineComClass::GetParam(double* v) {
  v[0] = Angle() / kCmdTwoPi * 360.0;
  if (m_fixed == 0) v[1] = Length();
  return 2;
}

void CAD_AngleLineComClass::SetParam(double* v) {
  Angle() = v[0] / 360.0 * kCmdTwoPi;
  // A negative length means keep the stored one; 0 is accepted and leaves the length free.
  const double length = v[1] < 0 ? Length() : v[1];
  Length() = length;
  m_fixed = length >= 1e-10 ? 1 : 0;
}

int CAD_AngleLineComClass::SaveParams(char* buffer) { return DRW_SaveValues(buffer, {&Angle, &Length}); }

int CAD_AngleLineComClass::LoadParams(char* buffer, int length) {
  return DRW_LoadValues(buffer, length, {&Angle, &Length});
}

// Toggles the X axis mode, but not once a start point is set. Switching it on drops a picked
// reference and goes straight to state 1.
int CAD_AngleLineComClass::ShortCut(int item) {
  if (item == 1365 && (m_state == 0 || m_state == 1)) {
    if (m_mode == 1) {
      Reset();
    } else {
      m_mode = 1;
      CLI_ResetSelectPrim();
      CLI_CancelScanElement();
      m_state = 1;
      m_reference = 0.0;
      CLI_InitMarker();
      Prompt(kAxisPrompt);
      CLI_ResetSelPointCursor();
    }
  }
  return 1;
}

int CAD_AngleLineComClass::LButtonUp(double x, double y) {
  if (m_state == 0) {
    if (m_mode != 0) return 1;
    LONG prim = -1, element = -1;
    char kind = 0;
    double v[7] = {};
    if (CLI_ScanElementPoint(x, y, &prim, &element, &kind, v, 6) > 0 && IsLineKind(kind)) {
      CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
      SGE_Angle2Pnt_02(v[0], v[1], v[2], v[3], &m_reference);
      m_state = 1;
      CLI_ResetSelPointCursor();
      Prompt(kStartPrompt);
    }
    return 1;
  }
  if (m_state == 1) {
    m_sx = x, m_sy = y;
    m_state = 2;
    CLI_SetFixPoint(x, y);
    Prompt(kEndPrompt);
    return 1;
  }
  // The end of the last rubber computation; a segment of no length is
  // refused like an end on the start.
  if ((std::fabs(x - m_sx) < kSamePoint && std::fabs(y - m_sy) < kSamePoint) ||
      (std::fabs(m_ex - m_sx) < kSamePoint && std::fabs(m_ey - m_sy) < kSamePoint)) {
    CLI_OutputError(const_cast<char*>(kEndError), 0);
    return 0;
  }
  if (DRW_BeginFigure()) CLI_DrawLine(m_sx, m_sy, m_ex, m_ey);
  // Reset clears m_mode, so it is saved first; ShortCut then finds mode 0 and switches the axis
  // mode on again.
  const int mode = m_mode;
  Reset();
  if (mode == 1) ShortCut(1365);
  return 1;
}

int CAD_AngleLineComClass::LButtonUpMove(double x, double y) {
  if (m_state != 2) return 0;
  double a = Angle();
  while (a < 0) a += kCmdTwoPi;
  while (a >= kCmdTwoPi) a -= kCmdTwoPi;
  // The quarter turn makes (c, s) perpendicular to the wanted direction and (s, -c) parallel to
  // it. With reference 0 and 30 degrees, theta is 120 degrees and (s, -c) is (0.866, 0.5).
  m_theta = m_reference + a + 1.57079632675;
  const double c = std::cos(m_theta), s = std::sin(m_theta);
  double f1x = m_sx, f1y = m_sy, f2x = m_sx, f2y = m_sy;
  // F1 at right angles to the wanted direction, F2 along it.
  SGE_InterLinPnt_02(m_sx, m_sy, m_sx + c, m_sy + s, x, y, &f1x, &f1y);
  SGE_InterLinPnt_02(m_sx, m_sy, m_sx + s, m_sy - c, x, y, &f2x, &f2y);
  // The foot farther from the start wins, so the cursor chooses between the set angle and its
  // perpendicular; a tie goes to the set angle.
  if (DRW_Dist(f1x, f1y, m_sx, m_sy) <= DRW_Dist(f2x, f2y, m_sx, m_sy))
    m_ex = f2x, m_ey = f2y;
  else
    m_ex = f1x, m_ey = f1y;
  const double length = Length();
  if (length == 0.0) {
    char line[256];
    std::snprintf(line, sizeof line, "［線/角度］線分の終点を指定してください。現在の長さは%sです。",
                  SGE_RoundOff2_02(DRW_Dist(m_ex, m_ey, m_sx, m_sy), 2));
    Prompt(line);
  } else {
    double ex = m_ex, ey = m_ey;
    // A negative result keeps the projected foot as the end.
    if (SGE_PosPntPnt_02(m_sx, m_sy, m_ex, m_ey, length, &ex, &ey) >= 0) m_ex = ex, m_ey = ey;
    Prompt(kEndPrompt);
  }
  CLI_LineRubber(m_sx, m_sy, m_ex, m_ey, 1.0);
  return 0;
}

int CAD_AngleLineComClass::Tab(double x, double y) {
  if (m_state == 2) LButtonUpMove(x, y);
  if (Length() != 0.0) m_fixed = 1;
  return 1;
}

int CAD_AngleLineComClass::Return(double x, double y) {
  LButtonUp(x, y);
  return 1;
}

// Steps back one state; from state 1 this also leaves the X axis mode, while from state 2 the
// reference is kept.
int CAD_AngleLineComClass::BackSpace(double, double) {
  if (m_state == 1) {
    Reset();
  } else if (m_state == 2) {
    m_state = 1;
    Prompt(kStartPrompt);
  }
  return 0;
}

int CAD_AngleLineComClass::RButtonUp(double, double) {
  Init();
  StartCommand(nullptr);
  return 1;
}
