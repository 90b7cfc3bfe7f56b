/*
 * Draws double lines, either one segment from two clicks or a chain that grows click by click, by
 * offsetting each centre segment half the width to either side. Both command classes take their
 * side lines from OffsetsOf and their width from WidthOf; pointer moves only preview, and the
 * elements are stored at the second click or by Term. The chain keeps three point arrays that
 * share m_count, and each new point from the third on moves the previous corner of both sides to
 * its mitre. Init empties this state, so storing has to come before it.
 */
#include "core/commands/doublelines.h"

#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/commands/lines.h"
#include "core/commands/params.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"

CAD_WLine2PntComClass WLine2PntCom;
CAD_WLineContComClass WLineContCom;

namespace {

constexpr double kSmallestWidth = 0.05;  // a typed width at or below this is ignored
constexpr double kSameEnd = 0.001;       // 321: an end this near the start is no segment
constexpr int kRight = 1, kLeft = 2;

const char kIntervalLabel[] = "間隔";

// Hands out a reference to the setting itself, so writing through it changes the setting. Without
// the section or a value, both commands share the one static fallback of 100. The reference is not
// for keeping: a reallocation of the vector would leave it dangling.
double& WidthOf(const char* section) {
  static double fallback = 100.0;
  std::vector<double>* v = DRW_Param(section, "interval");
  if (!v || v->empty()) return fallback;
  return (*v)[0];
}

struct Offsets {
  double a1x, a1y, b1x, b1y;  // side 1
  double a2x, a2y, b2x, b2y;  // side 2
};

// The two side lines of the segment; false when it has no direction.
bool OffsetsOf(double x1, double y1, double x2, double y2, double w, Offsets* o) {
  // With y upwards and width 10, the segment (0,0) to (100,0) gets side 1 at y = -5 and side 2 at
  // y = 5.
  return SGE_PosLeaveLin_02(x1, y1, x2, y2, w / 2.0, kRight, &o->a1x, &o->a1y, &o->b1x, &o->b1y) == 0 &&
         SGE_PosLeaveLin_02(x1, y1, x2, y2, w / 2.0, kLeft, &o->a2x, &o->a2y, &o->b2x, &o->b2y) == 0;
}

}  // namespace

// ---- Two-point double line ---------------------------------------------------------

double& CAD_WLine2PntComClass::Width() { return WidthOf("Ｗ線"); }

CAD_WLine2PntComClass::CAD_WLine2PntComClass() {
  m_fields = {DRW_OnSetting(DRW_Above(kIntervalLabel, nullptr, kSmallestWidth), &Width)};
  m_steps = {DRW_Prompt(1490), DRW_Prompt(1491)};
  m_saved = {&Width};
}

int CAD_WLine2PntComClass::Init() {
  m_sx = m_sy = m_ex = m_ey = 0.0;
  return DRW_StepComClass::Init();
}


int CAD_WLine2PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_sx, &m_sy, false);
  Offsets o;
  // A refused end leaves m_step as it is, so the start point stays and another end can be clicked.
  if ((std::fabs(x - m_sx) < kSameEnd && std::fabs(y - m_sy) < kSameEnd) || !OffsetsOf(m_sx, m_sy, x, y, Width(), &o)) {
    CLI_OutputMessage(1492);
    return 0;
  }
  m_ex = x, m_ey = y;
  if (DRW_BeginFigure()) {
    CLI_DrawWLine(o.a1x, o.a1y, o.b1x, o.b1y);
    CLI_DrawWLine(o.a2x, o.a2y, o.b2x, o.b2y);
  }
  CLI_SetFixPoint(x, y);
  Init();
  return 1;
}

int CAD_WLine2PntComClass::LButtonUpMove(double x, double y) {
  Offsets o;
  if (m_step != 1 || !OffsetsOf(m_sx, m_sy, x, y, Width(), &o)) return 0;
  CLI_LineRubber(o.a1x, o.a1y, o.b1x, o.b1y, 1.0);
  CLI_LineRubber(o.a2x, o.a2y, o.b2x, o.b2y, 1.0);
  return 0;
}

// ---- Continuous double line ---------------------------------------------------------

void DRW_WLineCornerJoin(const DRW_PointBuffer& side, int n, double ax, double ay, double bx, double by, double* cx,
                         double* cy) {
  // Example with width 10 and centre points (0,0), (100,0), (100,100): side 1 runs along y = -5
  // and then x = 105, so its corner moves from (100,-5) to (105,-5). Side 2 gets (95,5). A result
  // outside 1 to 10 keeps the old point n-1.
  double px, py, qx, qy;
  side.Get(n - 2, &px, &py);
  side.Get(n - 1, &qx, &qy);
  *cx = qx, *cy = qy;
  double x, y;
  const int r = SGE_InterLinLin_02(px, py, qx, qy, ax, ay, bx, by, &x, &y);
  if (r >= 1 && r <= 10) *cx = x, *cy = y;
}

double& CAD_WLineContComClass::Width() { return WidthOf("Ｗ線連続"); }


CAD_WLineContComClass::CAD_WLineContComClass() {
  m_fields = {DRW_OnSetting(DRW_Above(kIntervalLabel, nullptr, kSmallestWidth), &Width)};
  m_steps = {DRW_Prompt(1500)};
  m_saved = {&Width};
}

int CAD_WLineContComClass::Init() {
  const int answer = DRW_StepComClass::Init();
  m_count = 0;
  // LButtonUp refuses to work unless all three buffers are there. A count above zero therefore
  // implies all of them, which is why LButtonUpMove and Term test only the centre.
  m_centre.memory = static_cast<char*>(CLI_AllocateMemory(DRW_PointBuffer::kMemorySize));
  m_side1.memory = static_cast<char*>(CLI_AllocateMemory(DRW_PointBuffer::kMemorySize));
  m_side2.memory = static_cast<char*>(CLI_AllocateMemory(DRW_PointBuffer::kMemorySize));
  return answer;
}

int DRW_WLineCornerCheck(const DRW_PointBuffer& centre, int n, double width, double px, double py) {
  double ax, ay, bx, by;
  centre.Get(n - 2, &ax, &ay);
  centre.Get(n - 1, &bx, &by);
  // The full width is used here, not half of it as in OffsetsOf. With width 10 and a previous
  // segment from (0,0) to (100,0), the band spans y = -10 to 10: a new point (50,5) is refused,
  // while (50,30) or (150,5) may follow.
  const double w = width;
  double s1ax, s1ay, s1bx, s1by, s2ax, s2ay, s2bx, s2by;
  if (SGE_PosLeaveLin_02(ax, ay, bx, by, w, kRight, &s1ax, &s1ay, &s1bx, &s1by) != 0 ||
      SGE_PosLeaveLin_02(ax, ay, bx, by, w, kLeft, &s2ax, &s2ay, &s2bx, &s2by) != 0)
    return 1;
  // Across the band at the last centre point: does the new point lie on the
  // side the previous segment came from?
  const int back = SGE_RelLinPnt_02(s1bx, s1by, s2bx, s2by, ax, ay);
  const int here = SGE_RelLinPnt_02(s1bx, s1by, s2bx, s2by, px, py);
  const bool turnsBack = (back == kRight || back == kLeft) && back == here;
  const bool inBand = SGE_RelLinPnt_02(s1ax, s1ay, s1bx, s1by, px, py) == kLeft &&
                      SGE_RelLinPnt_02(s2ax, s2ay, s2bx, s2by, px, py) == kRight;
  return turnsBack && inBand ? 0 : 1;
}

int CAD_WLineContComClass::LButtonUp(double x, double y) {
  if (!m_centre.memory || !m_side1.memory || !m_side2.memory) return 0;
  double lx = 0, ly = 0;
  if (m_count > 0) m_centre.Get(m_count - 1, &lx, &ly);
  if (m_count > 0 && std::fabs(x - lx) <= kSamePoint && std::fabs(y - ly) <= kSamePoint) {
    // A click on the last point ends the chain, but a single point has no segment to store, so it
    // only brings a message.
    if (m_count < 2) {
      CLI_OutputMessage(1504);
      return 0;
    }
    return Term();
  }
  const int before = m_count;
  if (m_count < DRW_PointBuffer::kMaxPoints) {
    const int n = m_count;
    if (n == 0) {
      m_centre.Set(0, x, y);
      m_count = 1;
    } else {
      Offsets o;
      if (!OffsetsOf(lx, ly, x, y, Width(), &o)) {
        CLI_OutputMessage(1501);
      } else if (n >= 2 && !DRW_WLineCornerCheck(m_centre, n, Width(), x, y)) {
        CLI_OutputMessage(1501);
      } else {
        m_centre.Set(n, x, y);
        // Only the first segment stores its start offsets as they are. Later ones store their end
        // and use the start offsets just to find the mitre that replaces point n-1.
        m_side1.Set(n, o.b1x, o.b1y);
        m_side2.Set(n, o.b2x, o.b2y);
        if (n == 1) {
          m_side1.Set(0, o.a1x, o.a1y);
          m_side2.Set(0, o.a2x, o.a2y);
        } else {
          double cx, cy;
          DRW_WLineCornerJoin(m_side1, n, o.a1x, o.a1y, o.b1x, o.b1y, &cx, &cy);
          m_side1.Set(n - 1, cx, cy);
          DRW_WLineCornerJoin(m_side2, n, o.a2x, o.a2y, o.b2x, o.b2y, &cx, &cy);
          m_side2.Set(n - 1, cx, cy);
        }
        m_count = n + 1;
      }
    }
    CLI_SetFixPoint(x, y);
  } else {
    CLI_OutputMessage(1502);
  }
  if (m_count != 0) {
    CLI_OutputMessage(1503);
    LButtonUpMove(x, y);
  }
  // True only when the chain gets its first segment, also when BackSpace had shortened it to one
  // point, so further points do not open the button again.
  if (before < 2 && m_count == 2) CLI_OpenTerminateButton("Ｗ線連続", "終了");
  return 0;
}

int CAD_WLineContComClass::LButtonUpMove(double x, double y) {
  const int n = m_count;
  if (n == 0 || !m_centre.memory) return 0;
  CLI_InitMarker();
  double px, py;
  // Side points up to n-2 are final and go to the marker. The stretch from n-2 to the corner is
  // rubber, because the corner moves with the pointer: with n = 3 the marker shows 0 to 1, the
  // rubber 1 to corner to pointer.
  if (n > 2) {
    for (const DRW_PointBuffer* side : {&m_side1, &m_side2}) {
      side->Get(0, &px, &py);
      CLI_MoveMarker(px, py, 1.0);
      for (int i = 1; i <= n - 2; ++i) {
        side->Get(i, &px, &py);
        CLI_LineMarker(px, py, 1.0);
      }
    }
  }
  double lx, ly;
  m_centre.Get(n - 1, &lx, &ly);
  Offsets o;
  if (!OffsetsOf(lx, ly, x, y, Width(), &o)) return 0;  // the pointer on the last point
  if (n == 1) {
    CLI_LineRubber(o.a1x, o.a1y, o.b1x, o.b1y, 1.0);
    CLI_LineRubber(o.a2x, o.a2y, o.b2x, o.b2y, 1.0);
    return 0;
  }
  struct Side {
    const DRW_PointBuffer* points;
    double ax, ay, bx, by;
  } sides[2] = {{&m_side1, o.a1x, o.a1y, o.b1x, o.b1y}, {&m_side2, o.a2x, o.a2y, o.b2x, o.b2y}};
  for (const Side& s : sides) {
    double cx, cy;
    DRW_WLineCornerJoin(*s.points, n, s.ax, s.ay, s.bx, s.by, &cx, &cy);
    s.points->Get(n - 2, &px, &py);
    CLI_LineRubber(px, py, cx, cy, 1.0);
    CLI_LineRubber(cx, cy, s.bx, s.by, 1.0);
  }
  return 0;
}

void CAD_WLineContComClass::Insert() {
  if (!DRW_BeginFigure()) return;
  double ax, ay, bx, by;
  // Neighbouring points make one element per side, so a chain of 3 points stores 4 elements.
  for (int i = 1; i < m_count; ++i) {
    m_side1.Get(i - 1, &ax, &ay);
    m_side1.Get(i, &bx, &by);
    CLI_DrawWLine(ax, ay, bx, by);
    m_side2.Get(i - 1, &ax, &ay);
    m_side2.Get(i, &bx, &by);
    CLI_DrawWLine(ax, ay, bx, by);
  }
}

int CAD_WLineContComClass::Term() {
  if (m_count < 2 || !m_centre.memory) return 0;
  // Square ends at the last point, also after a corner that BackSpace left.
  double ax, ay, bx, by;
  m_centre.Get(m_count - 2, &ax, &ay);
  m_centre.Get(m_count - 1, &bx, &by);
  Offsets o;
  if (OffsetsOf(ax, ay, bx, by, Width(), &o)) {
    m_side1.Set(m_count - 1, o.b1x, o.b1y);
    m_side2.Set(m_count - 1, o.b2x, o.b2y);
  }
  // Init sets m_count to 0, so the chain must be stored first.
  Insert();
  Init();
  CLI_CloseTerminateButton();
  return 1;
}

