/*
 * Inserts one line as an element; the steps, the preview and, in offset mode, the end points come
 * from ELM_OffsetPickComClass, so the final release relies on an earlier move.
 */
#include "core/elements/auxline.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/windows.h"
#include "core/elements/axes.h"
#include "core/elements/elemcom.h"

CAD_AuxLineComClass AuxLineCom;

namespace {

constexpr char kSection[] = "補助線";
constexpr char kType[] = "TKMD:補助線";
constexpr double kNone = 1e-10;

double& Offset() { return ELM_ParamAt<kSection, 0>(); }

}  // namespace

CAD_AuxLineComClass::CAD_AuxLineComClass() : ELM_OffsetPickComClass(&Offset, 2231, 2230, 2232) {}

int CAD_AuxLineComClass::RButtonDown(double, double) {
  Init();
  CLI_RedrawWindow();
  return 0;
}

int CAD_AuxLineComClass::BackSpace(double x, double y) {
  if (m_step == 1) {
    Init();
  } else if (m_step == 2) {
    m_step = 1;
    LButtonUpMove(x, y);
  }
  return 0;
}

void CAD_AuxLineComClass::Insert() {
  if (ELM_BeginElement(kType, 0, 0, false) < 0) return;
  CLI_DrawLine(m_x1, m_y1, m_x2, m_y2);
  ELM_SetAttribute(kType, "オブジェクト名", "HOJO:", 1, 1, 1);
}

int CAD_AuxLineComClass::LButtonUp(double x, double y) {
  const bool offset = OffsetMode();
  // With an offset, step 0 picks the base line, which shifts the final point from step 1 to step
  // 2.
  const int last = offset ? 2 : 1;
  if (m_step == 0 && offset) return PickBase(x, y);
  if (m_step < last) {
    m_x1 = x, m_y1 = y;
    Advance(x, y);
    return 0;
  }
  if (std::fabs(x - m_x1) < kNone && std::fabs(y - m_y1) < kNone) {
    CLI_OutputMessage(2233);
    return 0;
  }
  // In offset mode LButtonUpMove has already set both ends, on the parallel and not at the cursor.
  if (!offset) m_x2 = x, m_y2 = y;
  Insert();
  CLI_SetFixPoint(x, y);
  Init();
  return 1;
}
