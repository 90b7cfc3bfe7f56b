/*
 * Counts the objects of one type per layer, over the whole drawing or between two clicked corners.
 * LButtonUp settles the type, then the corners, makes the selection and hands it to
 * MSR_CountSelectedObjects; Counted then readies the next count through Init. The state sits in
 * SurveyCountCom, which the free functions write directly. After an immediate count m_armed holds
 * the command still until the options are accepted in RButtonDown.
 */
#include "core/commands/measurecount.h"

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/highlight.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/commands/hooks.h"

CAD_SurveyCountComClass SurveyCountCom;

void MSR_SetCountOptions(char* typeName, int range) {
  SurveyCountCom.m_chosen = (!typeName || !*typeName) ? -1 : CLI_GetObjectTypeId(typeName);
  SurveyCountCom.m_range = range;
}

void MSR_CountSelectedObjects() {
  std::vector<int32_t>& counts = SurveyCountCom.m_counts;
  counts.assign(counts.size(), 0);
  std::vector<LONG> objects;
  CLI_StartSelectObject();
  for (LONG o; (o = CLI_GetSelectObject()) >= 0;) objects.push_back(o);
  for (LONG o : objects) {
    if (CLI_SetCurObject(o) != 0 || CLI_GetCurObjectType() != SurveyCountCom.m_type) continue;
    // An object counts once, on the layer of the first primitive given here, however many layers
    // its primitives lie on.
    CLI_StartObjectPrim(o);
    const LONG prim = CLI_GetObjectPrim();
    if (prim < 0 || CLI_SetCurPrim(prim) != 0) continue;  // no live primitive
    const short layer = CLI_GetPrimLayer();
    if (layer < 0) continue;
    // The table grows to the layer met: layer 12 with 5 entries makes it 13 long, the new ones
    // zero.
    if (static_cast<size_t>(layer) >= counts.size()) counts.resize(layer + 1, 0);
    ++counts[layer];
    CLI_HighlightObject(o, 1);
  }
  CLI_ResetSelect();
  CLI_FlushWindow();
  CMD_ShowCountResult();
}

int CAD_SurveyCountComClass::Init() {
  CLI_CommandInit();
  if (!m_armed) return 0;
  CLI_ResetSelect();
  m_corners = 0;
  m_type = m_chosen;
  m_cornerClick = false;
  m_counts.assign(m_counts.size(), 0);
  if (m_range == kRectangle) CLI_OutputMessage(2260);
  if (m_chosen < 1) {
    CLI_OutputMessage(2261);
    CLI_SetSelPointCursor();
  } else if (m_range == kWhole) {
    // Counted at once; the command then waits until it is armed again.
    CLI_OutputMessage(1000);
    CLI_SelectAll();
    MSR_CountSelectedObjects();
    CLI_CancelHighlight();
    CLI_FlushWindow();
    // Disarmed first, so that the nested Init returns right after CLI_CommandInit instead of
    // counting again without end.
    m_armed = 0;
    Init();
  }
  return 0;
}

int CAD_SurveyCountComClass::Counted() {
  CLI_CancelHighlight();
  CLI_FlushWindow();
  Init();
  return 1;
}

int CAD_SurveyCountComClass::LButtonUp(double x, double y) {
  if (m_armed && m_chosen < 1 && m_type < 1) {
    if (CLI_SelectObjectPoint(x, y, 1) < 0 || CLI_CountSelectObject() == 0) {
      CLI_OutputMessage(2262);
    } else {
      CLI_StartSelectObject();
      const LONG o = CLI_GetSelectObject();
      if (o >= 0 && CLI_SetCurObject(o) == 0) m_type = CLI_GetCurObjectType();
      if (m_range == kRectangle) {
        CLI_OutputMessage(2260);
        m_cornerClick = false;
      }
      CLI_ResetSelPointCursor();
    }
    CLI_ResetSelect();
  }
  if (m_type < 1 || !m_armed) return 0;
  if (m_range == kWhole) {
    CLI_SelectAll();
    MSR_CountSelectedObjects();
    return Counted();
  }
  if (m_corners == 0) {
    // The click that picks a type also arrives here, with m_cornerClick false: it just sets the
    // flag, and the next click fixes the first corner. A type chosen by name needs no such extra
    // click.
    if (m_chosen >= 1 || m_cornerClick) {
      m_x1 = x, m_y1 = y;
      CLI_SetFixPoint(x, y);
      m_corners = 1;
      CLI_OutputMessage(2263);
    }
    m_cornerClick = true;
    return 0;
  }
  m_x2 = x, m_y2 = y;
  CLI_SetFixPoint(x, y);
  CLI_SelectObjectRect(m_x1, m_y1, m_x2, m_y2, 1);
  MSR_CountSelectedObjects();
  return Counted();
}

int CAD_SurveyCountComClass::LButtonUpMove(double x, double y) {
  if (m_range == kRectangle && m_corners == 1) CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
  return 0;
}

int CAD_SurveyCountComClass::RButtonDown(double, double) {
  if (CMD_AskCountOptions()) {
    m_armed = 1;
    Init();
  }
  return 0;
}

int CAD_SurveyCountComClass::BackSpace(double, double) {
  if (m_corners != 1) return 0;
  // With a picked type m_cornerClick is still true, so the next click fixes the first corner
  // again.
  m_corners = 0;
  if (m_chosen < 1)
    CLI_OutputMessage(2263);  // the picked type stays
  else
    Init();
  return 0;
}
