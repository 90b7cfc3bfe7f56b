/*
 * Creates points, splines and texts on the drawing layer from the user's clicks. Point and text
 * insert one prim per click through BeginLayerPrim and then call Init to be ready again. The
 * spline collects clicks in two arrays and becomes a prim only when the last point is clicked
 * again or the command is ended. The text itself comes from a dialog, which also decides whether
 * there is anything to place.
 */
#include "core/commands/pointtext.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/primcreate.h"
#include "core/api/state.h"
#include "core/commands/hooks.h"
#include "core/commands/lines.h"

CAD_PointComClass PointCom;
CAD_SplineComClass SplineCom;
CAD_TextComClass TextCom;

namespace {

constexpr double kCloses = 0.001;  // a last point this near the first closes the spline
// A spline needs three points; fewer would make no curve (and the spline
// maker takes none).
constexpr int kLeastSplinePoints = 3;

// Layer and object must be set before the prim is inserted, and the prim made current before
// attributes or geometry go to it. On any failure the answer is false and the callers draw
// nothing.
bool BeginLayerPrim() {
  LONG layer = CLI_GetDrawLayer();
  if (layer < 0 || CLI_SetCurLayer(layer) != 0 || CLI_SetCurObject(0) != 0) return false;
  CLI_SetCurObjectSelected();
  LONG prim = CLI_InsertPrim();
  return prim >= 0 && CLI_SetCurPrim(prim) == 0;
}

}  // namespace

// ---- Point -----------------------------------------------------------------------

int CAD_PointComClass::LButtonUp(double x, double y) {
  m_x = x, m_y = y;
  if (BeginLayerPrim()) {
    if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
    CLI_DrawPoint(x, y);
  }
  CLI_SetFixPoint(x, y);
  Init();
  return 1;
}

// ---- Spline ------------------------------------------------------------------------

// One object for both ids: the prompts are the id's.
int CAD_SplineComClass::Init() {
  const int answer = DRW_StepComClass::Init();
  m_count = 0;
  // The one extra place is for the closing point that CloseUp may write behind a full list.
  m_xs = static_cast<double*>(CLI_AllocateMemory((kMaxPoints + 1) * sizeof(double)));
  m_ys = static_cast<double*>(CLI_AllocateMemory((kMaxPoints + 1) * sizeof(double)));
  CLI_OutputMessage(Message(0));
  return answer;
}

int CAD_SplineComClass::CloseUp() {
  int n = m_count;
  // The first point is repeated behind the last without changing m_count, so the next click
  // overwrites it. Four points whose ends lie 0.5 apart give 5, while ends within 0.001 in x and y
  // give 4.
  if (Closed() && n > 0 && (std::fabs(m_xs[n - 1] - m_xs[0]) > kCloses || std::fabs(m_ys[n - 1] - m_ys[0]) > kCloses)) {
    m_xs[n] = m_xs[0];
    m_ys[n] = m_ys[0];
    ++n;
  }
  return n;
}

void CAD_SplineComClass::Insert() {
  const int n = CloseUp();
  CLI_SetCurObject(0);
  CLI_CreatePrimSpline(n, m_xs, m_ys, 0, 0);
}

int CAD_SplineComClass::LButtonUp(double x, double y) {
  if (!m_xs || !m_ys) return 0;
  const int n = m_count;
  // A click on the last point again ends the spline; with fewer than three points it is refused
  // and the points stay.
  if (n > 0 && std::fabs(m_xs[n - 1] - x) <= kSamePoint && std::fabs(m_ys[n - 1] - y) <= kSamePoint) {
    if (n < kLeastSplinePoints) {
      CLI_OutputMessage(Message(3));
      return 0;
    }
    Insert();
    return FinishedAt(x, y);
  }
  bool added = false;
  if (n < kMaxPoints) {
    m_xs[n] = x;
    m_ys[n] = y;
    ++m_count;
    CLI_SetFixPoint(x, y);
    added = true;
  } else {
    CLI_OutputMessage(Message(2));
  }
  if (m_count != 0) CLI_OutputMessage(Message(1));
  // Opened by the click that makes the third point, from which on Term accepts the spline.
  if (added && m_count == 3) CLI_OpenTerminateButton(Closed() ? "閉スプライン" : "開スプライン", "終了");
  return 0;
}

int CAD_SplineComClass::LButtonUpMove(double x, double y) {
  const int n = m_count;
  if (n == 0 || !m_xs || !m_ys) return 0;
  CLI_InitMarker();
  if (n == 1) {
    CLI_LineRubber(m_xs[0], m_ys[0], x, y, 1.0);
  } else if (n == 2) {
    CLI_LineRubber(m_xs[0], m_ys[0], m_xs[1], m_ys[1], 1.0);
    CLI_LineRubber(m_xs[1], m_ys[1], x, y, 1.0);
  } else {
    CLI_SplineRubber(CloseUp(), m_xs, m_ys, 1.0);  // the closing point is not counted
    // The pointer is not part of the curve: it is joined to the last clicked point by a straight
    // line.
    CLI_LineRubber(m_xs[n - 1], m_ys[n - 1], x, y, 1.0);
  }
  for (int i = 0; i < n; ++i) CLI_DotRubber(m_xs[i], m_ys[i], 1.0);
  return 0;
}

// End with fewer than three points keeps them and says so: such a spline
// would not be made.
int CAD_SplineComClass::Term() {
  if (m_count == 0 || !m_xs) return 0;
  if (m_count < kLeastSplinePoints) {
    CLI_OutputMessage(Message(3));
    return 0;
  }
  // Insert comes first, since Init sets the count to 0 and replaces the arrays.
  Insert();
  Init();
  CLI_CloseTerminateButton();
  return 1;
}

// ---- Text --------------------------------------------------------------------------

// The dialog may work on the selected texts: the selection stays.
int CAD_TextComClass::Init() {
  CLI_CommandInit();
  m_x = m_y = 0.0;
  CLI_OutputMessage(1770);
  return 1;
}

int CAD_TextComClass::Exec() {
  const int edited = CMD_TextEditDialog();
  // A zero flag after the dialog means there is no text to place, so the command ends; otherwise
  // it waits for clicks.
  if (EDT_PlaceFlag == 0) {
    CLI_CancelCommand(0);
    return edited;  // a rewritten text is painted
  }
  return 1;
}

int CAD_TextComClass::RButtonDown(double, double) {
  CMD_TextEditDialog();
  if (EDT_PlaceFlag == 0) CLI_CancelCommand(1);
  return 0;
}

int CAD_TextComClass::LButtonUpMove(double x, double y) {
  if (m_text[0]) CLI_TextRubber(x, y, DRW_DegToRad(m_angle), m_text, m_align, CLI_GetCurFont(), 1.0);
  return 0;
}

int CAD_TextComClass::LButtonUp(double x, double y) {
  m_x = x, m_y = y;
  // An empty text is tested first, so that no prim is inserted for it.
  if (m_text[0] && BeginLayerPrim()) {
    // A negative current style, colour or font is not passed on to the new prim.
    if (CLI_GetCurLStyle() >= 0) CLI_SetLStyle(CLI_GetCurLStyle());
    if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
    if (CLI_GetCurFont() >= 0) CLI_SetFont(CLI_GetCurFont());
    CLI_DrawText(x, y, DRW_DegToRad(m_angle), m_text, m_align);
  }
  // Clears the position but not m_text, so a further click can place the same text again.
  Init();
  CLI_SetFixPoint(x, y);
  return 1;
}
