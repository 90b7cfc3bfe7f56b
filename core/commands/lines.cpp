/*
 * Turns points into lines on the drawing layer, each figure in a prim opened by DRW_BeginFigure.
 * The two-point line and the infinite line share DRW_TwoPointInput, which is given the drawing and
 * rubber functions as pointers and draws on the second click. The continuous line gathers its
 * points in a buffer and draws nothing permanent until Insert, reached by a repeated click on the
 * last point or by Term. Each command starts over after its figure.
 */
#include "core/commands/lines.h"

#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"

CAD_TwoPointLineComClass TwoPointLineCom;
CAD_PolyLineComClass PolyLineCom;
CAD_InfiniteLineComClass InfiniteLineCom;

namespace {

// Each coordinate is compared by itself and the limit is exclusive: points 1e-10 apart in x are
// already different.
bool Same(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kSamePoint && std::fabs(y1 - y2) < kSamePoint;
}

}  // namespace

// The order matters: layer and object are settled before the prim is inserted, and the prim is
// made current before colour and style are set.
bool DRW_BeginFigure() {
  LONG layer = CLI_GetDrawLayer();
  if (layer < 0 || CLI_SetCurLayer(layer) != 0 || CLI_SetCurObject(0) != 0) return false;
  CLI_SetCurObjectSelected();  // without a selected object the prim stays outside any
  LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return false;
  // A project without a current colour or line style keeps the prim's own.
  if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
  if (CLI_GetCurLStyle() >= 0) CLI_SetLStyle(CLI_GetCurLStyle());
  return true;
}

// ---- Two-point figures -------------------------------------------------------

DRW_TwoPointInput::DRW_TwoPointInput(DRW_StepComClass* command, Segment draw, Rubber rubber, DRW_Say samePoint)
    : DRW_StepInput(command), m_draw(draw), m_rubber(rubber), m_samePoint(samePoint) {}

int DRW_TwoPointInput::Start() {
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  return m_command.Begin();
}

int DRW_TwoPointInput::Click(double x, double y) {
  // m_count refers to the command's own step, so 0 means that the first point is still to come.
  if (m_count == 0) return m_command.TakePoint(x, y, &m_x1, &m_y1, false);
  // Equal points would give a line without length, or an infinite line without direction. The
  // first point stays, and another second point can be clicked.
  if (Same(m_x1, m_y1, x, y)) {
    DRW_Tell(m_samePoint);
    return 0;
  }
  m_x2 = x, m_y2 = y;
  if (DRW_BeginFigure()) m_draw(m_x1, m_y1, m_x2, m_y2);
  CLI_SetFixPoint(x, y);
  m_command.Init();
  return 1;
}

int DRW_TwoPointInput::Move(double x, double y) {
  if (m_count == 1) m_rubber(m_x1, m_y1, x, y, 1.0);
  return 0;
}

// ---- Two-point line ---------------------------------------------------------

CAD_TwoPointLineComClass::CAD_TwoPointLineComClass()
    : DRW_TwoPointInput(this, static_cast<Segment>(&CLI_DrawLine), static_cast<Rubber>(&CLI_LineRubber), {1422}) {
  m_steps = {DRW_Prompt(1420), DRW_Prompt(1421)};
}

// ---- Continuous line ----------------------------------------------------------

CAD_PolyLineComClass::CAD_PolyLineComClass() {
  m_steps = {DRW_Prompt(1430)};
  m_repaintOnRestart = true;
}

// The buffer is requested after the base class has started the run. If it comes back null, clicks
// and pointer moves do nothing.
int CAD_PolyLineComClass::Init() {
  const int answer = DRW_StepComClass::Init();
  m_count = 0;
  m_points.memory = static_cast<char*>(CLI_AllocateMemory(DRW_PointBuffer::kMemorySize));
  return answer;
}

// Both callers make sure of at least two points. One pen move and m_count - 1 lines go into a
// single prim, so 4 points give 3 lines.
void CAD_PolyLineComClass::Insert() {
  if (!DRW_BeginFigure()) return;
  double x, y;
  Point(0, &x, &y);
  CLI_DrawMove(x, y);
  for (int i = 1; i < m_count; ++i) {
    Point(i, &x, &y);
    CLI_DrawLine(x, y);
  }
}

int CAD_PolyLineComClass::LButtonUp(double x, double y) {
  if (!m_points.memory) return 0;
  if (m_count > 0) {
    double lx, ly;
    Point(m_count - 1, &lx, &ly);
    // Clicking the last point again ends the line: after (0,0) and (100,0), a second click on
    // (100,0) draws one line and adds no third point.
    if (std::fabs(lx - x) <= kSamePoint && std::fabs(ly - y) <= kSamePoint) {
      if (m_count < 2) {
        CLI_OutputMessage(1433);
        return 0;
      }
      Insert();
      return FinishedAt(x, y);
    }
  }
  if (m_count < DRW_PointBuffer::kMaxPoints) {
    m_points.Set(m_count++, x, y);
    CLI_SetFixPoint(x, y);
  } else {
    CLI_OutputMessage(1431);
  }
  if (m_count > 0) {
    CLI_OutputMessage(1432);
    LButtonUpMove(x, y);
  }
  // Two points are the least that can be finished, so the button appears when the second is taken.
  if (m_count == 2) CLI_OpenTerminateButton("連続線", "終了");
  return 0;
}

int CAD_PolyLineComClass::LButtonUpMove(double x, double y) {
  if (m_count == 0 || !m_points.memory) return 0;
  // The fixed part of the chain is marked afresh on each move; only the stretch from the last
  // point to the pointer is rubber.
  CLI_InitMarker();
  double px, py, qx, qy;
  if (m_count >= 2) {
    Point(0, &px, &py);
    CLI_MoveMarker(px, py, 1.0);
    for (int i = 1; i < m_count; ++i) {
      Point(i - 1, &px, &py);
      Point(i, &qx, &qy);
      CLI_LineMarker(px, py, qx, qy, 1.0);
    }
  }
  Point(m_count - 1, &px, &py);
  CLI_LineRubber(px, py, x, y, 1.0);
  return 0;
}

// A polyline needs two points: a single point would make a prim that holds
// nothing but a pen move, so End with one point keeps it and says so.
int CAD_PolyLineComClass::Term() {
  if (m_count == 0) return 0;
  if (m_count < 2) {
    CLI_OutputMessage(1433);
    return 0;
  }
  // Insert comes first because Init sets the count to 0 and replaces the point buffer.
  Insert();
  Init();
  CLI_CloseTerminateButton();
  return 1;
}

// ---- Infinite line ----------------------------------------------------------------

CAD_InfiniteLineComClass::CAD_InfiniteLineComClass()
    : DRW_TwoPointInput(this, &CLI_DrawRay, &CLI_RayRubber, {0, "［無限線］無限線の終点が正しくありません。"}) {
  m_steps = {DRW_PromptText("［無限線］無限線の始点を指定してください。"),
             DRW_PromptText("［無限線］無限線の終点を指定してください。")};
}
