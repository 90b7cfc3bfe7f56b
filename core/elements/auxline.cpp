#include "core/elements/auxline.h"

#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/rubber.h"
#include "core/api/windows.h"
#include "core/elements/axes.h"
#include "core/elements/elemcom.h"
#include "core/geometry/sge_positions.h"

CAD_AuxLineComClass AuxLineCom;

namespace {

constexpr char kSection[] = "補助線";
constexpr char kType[] = "TKMD:補助線";
constexpr double kNone = 1e-10;
constexpr double kLittle = 0.001;

double& Offset() { return ELM_ParamAt<kSection, 0>(); }

}  // namespace

CAD_AuxLineComClass::CAD_AuxLineComClass() { m_fields = {DRW_OnSetting(DRW_AtLeast("ｵﾌｾｯﾄ", nullptr, 0.0), &Offset)}; }

bool CAD_AuxLineComClass::OffsetMode() { return std::fabs(Offset()) > kLittle; }

int CAD_AuxLineComClass::Init() {
  const bool offset = OffsetMode();
  m_steps = offset ? std::vector<DRW_Step>{DRW_Prompt(2231), DRW_Prompt(2230), DRW_Prompt(2232)}
                   : std::vector<DRW_Step>{DRW_Prompt(2230), DRW_Prompt(2232)};
  const int answer = DRW_StepComClass::Init();
  if (offset)
    CLI_SetSelPointCursor();
  else
    CLI_ResetSelPointCursor();
  return answer;
}

void CAD_AuxLineComClass::SetParam(double* values) {
  m_previous = Offset();
  DRW_StepComClass::SetParam(values);
}

int CAD_AuxLineComClass::GetParam(double* values) {
  values[0] = Offset();
  return 1;
}

int CAD_AuxLineComClass::SaveParams(char* buffer) {
  std::memcpy(buffer, &Offset(), 8);
  return 8;
}

int CAD_AuxLineComClass::LoadParams(char* buffer, int) {
  std::memcpy(&Offset(), buffer, 8);
  return 8;
}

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

int CAD_AuxLineComClass::Tab(double x, double y) {
  const bool was = std::fabs(m_previous) > kLittle, is = OffsetMode();
  m_previous = Offset();
  if (was != is) {
    Init();
    CLI_RedrawWindow();
    return 1;
  }
  return LButtonUpMove(x, y);
}

void CAD_AuxLineComClass::Insert() {
  if (ELM_BeginElement(kType, 0, 0, false) < 0) return;
  CLI_DrawLine(m_x1, m_y1, m_x2, m_y2);
  ELM_SetAttribute(kType, "オブジェクト名", "HOJO:", 1, 1, 1);
}

int CAD_AuxLineComClass::LButtonUp(double x, double y) {
  const bool offset = OffsetMode();
  const int last = offset ? 2 : 1;
  if (m_step == 0 && offset) {
    LONG prim = -1, element = -1;
    double v[7] = {};
    const char kind = CLI_ScanElementPoint(x, y, &prim, &element, v, 6);
    if (kind == 0) return 1;
    if (kind != 2 && kind != 3 && kind != 8 && kind != 15) return 0;
    CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
    std::memcpy(m_base, v, sizeof m_base);
    m_baseLength = std::hypot(v[2] - v[0], v[3] - v[1]);
    CLI_ResetSelPointCursor();
    Next();
    return 0;
  }
  if (m_step < last) {
    m_x1 = x, m_y1 = y;
    Advance(x, y);
    return 0;
  }
  if (std::fabs(x - m_x1) < kNone && std::fabs(y - m_y1) < kNone) {
    CLI_OutputMessage(2233);
    return 0;
  }
  if (!offset) m_x2 = x, m_y2 = y;
  Insert();
  CLI_SetFixPoint(x, y);
  Init();
  return 1;
}

int CAD_AuxLineComClass::LButtonUpMove(double x, double y) {
  if (!OffsetMode()) {
    if (m_step >= 1) CLI_LineRubber(m_x1, m_y1, x, y, 1.0);
    return 0;
  }
  const double offset = Offset();
  double a[2], b[2];
  if (m_step == 1) {
    double px = x, py = y;
    if (!ELM_SnapToOffsetLine(m_base, offset, &px, &py, a, b)) return 0;
    const double dx = m_base[2] - m_base[0], dy = m_base[3] - m_base[1], len = std::hypot(dx, dy);
    CLI_LineRubber(px, py, px + dx / len * m_baseLength, py + dy / len * m_baseLength, 1.0);
    m_x1 = px, m_y1 = py;
  } else if (m_step == 2) {
    double fx = m_x1, fy = m_y1, gx = x, gy = y;
    if (!ELM_SnapToOffsetLine(m_base, offset, &fx, &fy, a, b)) return 0;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double t = ((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy);
    gx = a[0] + dx * t, gy = a[1] + dy * t;
    if (std::hypot(gx - fx, gy - fy) >= kLittle) {
      CLI_LineRubber(fx, fy, gx, gy, 1.0);
      m_x1 = fx, m_y1 = fy, m_x2 = gx, m_y2 = gy;
    }
  }
  return 0;
}
