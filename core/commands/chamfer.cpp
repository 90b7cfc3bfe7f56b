/*
 * Takes a corner chamfer through three clicks. The first two fill m_line, and the second also runs
 * Construct, which rewrites the line ends in v and sets m_p and m_q; the third writes the result
 * with Apply. The ends as picked stay in saved, so ShowExtensions can compare old with new and Tab
 * can rebuild for another distance. While m_failed is set, neither the preview nor Apply runs.
 */
#include "core/commands/chamfer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/rubber.h"
#include "core/api/windows.h"
#include "core/commands/params.h"
#include "core/commands/rounding.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_lines.h"

CAD_ChamferComClass ChamferCom;

namespace {

constexpr DWORD kFirst = 1360, kSecond = 1361, kNotLine = 1362, kSameTwice = 1363, kCannot = 1364, kConfirm = 1365;
constexpr double kSmall = 0.001;

// Handed out by reference, so the parameter box writes straight into the setting. With the section
// absent or empty the static stands in, and a typed distance then lasts only while the program
// runs.
double& DistanceSetting() {
  static double fallback = 100.0;
  std::vector<double>* v = DRW_Param("角処理/角取り", "SunpoParam");
  if (!v || v->empty()) return fallback;
  return (*v)[0];
}

}  // namespace

CAD_ChamferComClass::CAD_ChamferComClass() : EDT_CornerInput(this, true) {
  // The bound of -0.001 lets a typed 0 through, while -1 is refused.
  m_fields = {DRW_OnSetting(DRW_Above("寸法", nullptr, -kSmall), &DistanceSetting)};
  m_steps = {DRW_Prompt(kFirst), DRW_Prompt(kSecond), DRW_Prompt(kConfirm, 1)};
  m_repaintOnRestart = true, m_restartAnswer = 1;
}

double CAD_ChamferComClass::Distance() const { return DistanceSetting(); }

int CAD_ChamferComClass::LButtonUp(double x, double y) {
  if (m_step == 2) {
    if (!m_failed) Apply();
    return Finished();
  }
  const int picked = EDT_PickCornerLines(x, y, m_step, kNotLine, kNotLine, kSameTwice, m_line);
  if (picked <= 0) return 0;
  // Bound before Next raises m_step, so got still names the line just picked.
  const PickedLine& got = m_line[m_step];
  if (picked == 1) {
    m_builtDistance = Distance();
    Next();
    CLI_LineMarker(got.v[0], got.v[1], got.v[2], got.v[3], 1.0);
    return 0;
  }
  if (!Construct()) {
    CLI_OutputMessage(kCannot);
    m_failed = 1;
    return 0;
  }
  CLI_LineMarker(got.saved[0], got.saved[1], got.saved[2], got.saved[3], 1.0);
  ShowExtensions();
  CLI_LineRubber(m_p[0], m_p[1], m_q[0], m_q[1], 1.0);
  Next();
  m_failed = 0;
  CLI_ResetSelPointCursor();
  return 1;
}

int CAD_ChamferComClass::LButtonUpMove(double, double) {
  if (m_step != 2 || m_failed) return 0;
  ShowExtensions();
  CLI_LineRubber(m_p[0], m_p[1], m_q[0], m_q[1], 1.0);
  return 1;
}

int CAD_ChamferComClass::Tab(double x, double y) {
  if (m_step != 2 || Distance() == m_builtDistance) return 0;
  m_builtDistance = Distance();
  // Construct works in place on v, so the picked ends come back first; otherwise the new distance
  // would be applied to ends the old one had already moved.
  for (PickedLine& l : m_line) std::memcpy(l.v, l.saved, sizeof l.v);
  if (!Construct()) {
    CLI_OutputMessage(kCannot);
    m_failed = 1;
    return 1;
  }
  m_failed = 0;
  return LButtonUpMove(x, y);
}

// With b from (0,0) to (10,0), a from (5,-4) to (5,6) and the click on a at (5,3), start and click
// lie on opposite sides of b: sideA is 1 and the end (5,6) stays.
bool CAD_ChamferComClass::Construct() {
  PickedLine& a = m_line[0];
  PickedLine& b = m_line[1];
  // A side of 1: the start point and the click lie apart across the other
  // line, so the start goes and the end stays.
  const int sideA = SGE_RelLinPnt_02(b.v[0], b.v[1], b.v[2], b.v[3], a.v[0], a.v[1]) !=
                    SGE_RelLinPnt_02(b.v[0], b.v[1], b.v[2], b.v[3], a.px, a.py);
  const int sideB = SGE_RelLinPnt_02(a.v[0], a.v[1], a.v[2], a.v[3], b.v[0], b.v[1]) !=
                    SGE_RelLinPnt_02(a.v[0], a.v[1], a.v[2], a.v[3], b.px, b.py);
  return GEO_ChamferLines(&a.v[0], &a.v[2], sideA, &b.v[0], &b.v[2], sideB, m_builtDistance, m_p, m_q) == 0;
}

void CAD_ChamferComClass::ShowExtensions() {
  for (const PickedLine& l : m_line) {
    const bool startKept = std::fabs(l.v[0] - l.saved[0]) <= kSmall && std::fabs(l.v[1] - l.saved[1]) <= kSmall;
    const bool endKept = std::fabs(l.v[2] - l.saved[2]) <= kSmall && std::fabs(l.v[3] - l.saved[3]) <= kSmall;
    // Offset in v of the moved end: 2 for the end, 0 for the start. With both moved the line is
    // skipped.
    const int moved = startKept ? 2 : endKept ? 0 : -1;
    if (moved < 0) continue;
    if (SGE_RelLinPnt_02(l.saved[0], l.saved[1], l.saved[2], l.saved[3], l.v[moved], l.v[moved + 1]) == 6)
      CLI_LineRubber(l.saved[moved], l.saved[moved + 1], l.v[moved], l.v[moved + 1], 1.0);
  }
}

void CAD_ChamferComClass::Apply() {
  EDT_CornerEdit edit[2];
  for (int i = 0; i < 2; ++i) {
    edit[i].element = m_line[i].element;
    edit[i].kind = m_line[i].kind;
    std::memcpy(edit[i].v, m_line[i].v, sizeof edit[i].v);
  }
  EDT_CornerEdit pq{0, 2, {m_p[0], m_p[1], m_q[0], m_q[1], 0, 0, 0}};
  EDT_CornerEdit qp{0, 2, {m_q[0], m_q[1], m_p[0], m_p[1], 0, 0, 0}};
  if (m_line[0].prim == m_line[1].prim) {
    bool wrap = false;
    // With elements 0 and 3 and wrap set, a > b is false, so qp is used: the segment leaves
    // element 3 at q and reaches element 0 at p.
    const LONG a = m_line[0].element, b = m_line[1].element;
    const LONG after = EDT_CornerJointPlace(m_line[0].prim, a, b, &wrap);
    // The segment runs on from whichever picked line it follows.
    const bool fromP = wrap ? a > b : a < b;
    EDT_RewriteCornerPrim(m_line[0].prim, edit, 2, after, fromP ? &pq : &qp);
    return;
  }
  EDT_RewriteCornerPrim(m_line[0].prim, &edit[0], 1, -1, nullptr);
  // Between two prims a segment of no length is left out; it joins the
  // second line's prim.
  const bool segment = std::hypot(m_p[0] - m_q[0], m_p[1] - m_q[1]) > kSmall;
  EDT_RewriteCornerPrim(m_line[1].prim, &edit[1], 1, segment ? LONG(1) << 30 : -1, &pq);
}
