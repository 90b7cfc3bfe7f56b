#include "core/commands/circles.h"

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/commands/lines.h"
#include "core/commands/shapes.h"
#include "core/geometry/sge.h"

CAD_CircleRadiusComClass CircleRadiusCom;
CAD_CircleDiameterComClass CircleDiameterCom;
CAD_Circle3PntComClass Circle3PntCom;

namespace {
char kRadiusLabel[] = "半径";
char kDiameterLabel[] = "直径";
}  // namespace

void DRW_InsertCircle(double cx, double cy, double r) {
  if (r <= kCmdMinRadius) return;
  if (DRW_BeginPatternFigure()) CLI_DrawCircle(cx, cy, r);
}

// ---- Circle by centre and radius (341) --------------------------------------

int CAD_CircleRadiusComClass::Init() {
  CLI_CommandInit();
  int answer = CLI_ResetSelectPrim();
  m_cx = m_cy = 0.0;
  m_step = 0;
  CLI_OutputMessage(1560);
  return answer;
}

void CAD_CircleRadiusComClass::Preview() {
  CLI_DotRubber(m_cx, m_cy, 1.0);
  if (m_radius > kSamePoint) CLI_CircleRubber(m_cx, m_cy, m_radius, 1.0);
}

int CAD_CircleRadiusComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_cx = x, m_cy = y;
    m_step = 1;
    CLI_OutputMessage(1561);
    Preview();  // the stored radius shows round the new centre until the pointer moves
    CLI_SetFixPoint(x, y);
    return 0;
  }
  m_radius = DRW_Dist(m_cx, m_cy, x, y);
  if (m_radius <= kSamePoint) {
    CLI_OutputMessage(1562);
    return 0;
  }
  DRW_InsertCircle(m_cx, m_cy, m_radius);
  Init();
  return 1;
}

int CAD_CircleRadiusComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  m_radius = DRW_Dist(m_cx, m_cy, x, y);
  Preview();
  return 0;
}

int CAD_CircleRadiusComClass::Tab(double x, double y) {
  if (m_step == 0) m_cx = x, m_cy = y;
  if (m_radius > kSamePoint) CLI_CircleRubber(m_cx, m_cy, m_radius, 1.0);
  return 0;
}

int CAD_CircleRadiusComClass::Return(double x, double y) {
  if (m_radius <= kSamePoint) {
    CLI_OutputMessage(1562);
    return 0;
  }
  if (m_step == 0) m_cx = x, m_cy = y;
  DRW_InsertCircle(m_cx, m_cy, m_radius);
  Init();
  return 1;
}

int CAD_CircleRadiusComClass::BackSpace(double, double) {
  if (m_step != 0) Init();
  return 0;
}

void CAD_CircleRadiusComClass::SetParam(double* v) {
  if (v[0] > 1.0) m_radius = v[0];
}

int CAD_CircleRadiusComClass::ParamList(char** labels) {
  labels[0] = kRadiusLabel;
  return 1;
}

int CAD_CircleRadiusComClass::GetParam(double* v) {
  v[0] = m_radius;
  return 0;
}

// ---- Circle by diameter (342) -------------------------------------------------

int CAD_CircleDiameterComClass::Init() {
  CLI_CommandInit();
  int answer = CLI_ResetSelectPrim();
  m_cx = m_cy = 0.0;
  m_step = 0;
  CLI_OutputMessage(1570);
  return answer;
}

int CAD_CircleDiameterComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_x1 = x, m_y1 = y;
    m_step = 1;
    CLI_OutputMessage(1571);
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    return 0;
  }
  double cx = 0, cy = 0, r = 0;
  if (SGE_CirData2Pnt_02(m_x1, m_y1, x, y, &cx, &cy, &r) != 0 || r <= kSamePoint) {
    CLI_OutputMessage(1572);
    return 0;
  }
  m_cx = cx, m_cy = cy, m_radius = r;
  DRW_InsertCircle(m_cx, m_cy, m_radius);
  Init();
  return 1;
}

int CAD_CircleDiameterComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  double cx = 0, cy = 0, r = 0;
  if (SGE_CirData2Pnt_02(m_x1, m_y1, x, y, &cx, &cy, &r) != 0 || r <= kSamePoint) return 0;
  m_radius = r;
  CLI_DotRubber(m_x1, m_y1, 1.0);
  CLI_CircleRubber(cx, cy, r, 1.0);
  return 0;
}

int CAD_CircleDiameterComClass::BackSpace(double, double) {
  if (m_step != 0) Init();
  return 0;
}

int CAD_CircleDiameterComClass::ParamList(char** labels) {
  labels[0] = kDiameterLabel;
  return 1;
}

int CAD_CircleDiameterComClass::ParamMask(int* flags) {
  flags[0] = 1;
  return 0;
}

int CAD_CircleDiameterComClass::GetParam(double* v) {
  v[0] = 2.0 * m_radius;
  return 0;
}

// ---- Circle through three points (343) ------------------------------------------

int CAD_Circle3PntComClass::Init() {
  CLI_CommandInit();
  int answer = CLI_ResetSelectPrim();
  m_cx = m_cy = 0.0;
  m_step = 0;
  CLI_OutputMessage(1580);
  return answer;
}

int CAD_Circle3PntComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_x1 = x, m_y1 = y;
    m_step = 1;
    CLI_OutputMessage(1581);
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    return 0;
  }
  if (m_step == 1) {
    // The second point is not tested: a repeated point shows at the third.
    m_x2 = x, m_y2 = y;
    m_step = 2;
    CLI_OutputMessage(1582);
    CLI_DotRubber(m_x1, m_y1, 1.0);
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    return 0;
  }
  double cx = 0, cy = 0, r = 0;
  if (SGE_CirData3Pnt_02(m_x1, m_y1, m_x2, m_y2, x, y, &cx, &cy, &r) != 0 || r <= kSamePoint) {
    CLI_OutputMessage(1583);
    return 0;
  }
  m_cx = cx, m_cy = cy, m_radius = r;
  DRW_InsertCircle(m_cx, m_cy, m_radius);
  Init();
  return 1;
}

int CAD_Circle3PntComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    CLI_DotRubber(m_x1, m_y1, 1.0);
  } else if (m_step == 2) {
    double cx = 0, cy = 0, r = 0;
    if (SGE_CirData3Pnt_02(m_x1, m_y1, m_x2, m_y2, x, y, &cx, &cy, &r) != 0 || r <= kSamePoint) return 0;
    m_radius = r;
    CLI_DotRubber(m_x1, m_y1, 1.0);
    CLI_DotRubber(m_x2, m_y2, 1.0);
    CLI_CircleRubber(cx, cy, r, 1.0);
  }
  return 0;
}

int CAD_Circle3PntComClass::BackSpace(double x, double y) {
  if (m_step == 0) return 0;
  if (--m_step > 0) {
    CLI_OutputMessage(1581);
    LButtonUpMove(x, y);
  } else {
    Init();
  }
  return 0;
}

int CAD_Circle3PntComClass::ParamList(char** labels) {
  labels[0] = kDiameterLabel;
  return 1;
}

int CAD_Circle3PntComClass::ParamMask(int* flags) {
  flags[0] = 1;
  return 0;
}

int CAD_Circle3PntComClass::GetParam(double* v) {
  v[0] = 2.0 * m_radius;
  return 0;
}
