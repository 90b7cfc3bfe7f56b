/*
 * Places a beam's cross-section, a rectangle turned about the pressed point. Step 0 follows the
 * cursor; the press fixes the point, the drag in step 1 pushes the rectangle to a side through
 * m_dx and m_dy, and the release inserts it. Preview and insertion take their corners from the
 * same function, so they agree. A kept copy or move sets the shape, mode and source beforehand and
 * takes effect in Insert.
 */
#include "core/elements/sectbeam.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/highlight.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/rubber.h"
#include "core/api/windows.h"
#include "core/geometry/sge_positions.h"

namespace {

constexpr char kSection[] = "梁(断面)";
constexpr char kType[] = "TKMD:梁（断面）";
constexpr double kNone = 1e-10;
// The smallest turn carried out, in radians: about 0.057 degrees.
constexpr double kLittle = 0.001;
constexpr double kTwoPi = 6.283185307;

// Both differences are taken before either coordinate is written, since x and y are input and
// output at once.
void Turn(double cx, double cy, double t, double* x, double* y) {
  const double dx = *x - cx, dy = *y - cy, c = std::cos(t), s = std::sin(t);
  *x = cx + dx * c - dy * s;
  *y = cy + dx * s + dy * c;
}

}  // namespace

CAD_GirderSectComClass GirderSectCom;

// Shifts first and turns afterwards, so the shift lies in the beam's own frame. With p = (0, 0), w
// = 100, h = 200 and dx = 50, the first corner is (0, -100); at 90 degrees it becomes (100, 0).
bool ELM_SectBeamCorners(double px, double py, double w, double h, double dx, double dy, double degrees, double* c) {
  if (w < kNone || h < kNone) return false;
  const double x1 = px + dx - w / 2, y1 = py + dy - h / 2;
  const double out[8] = {x1, y1, x1 + w, y1, x1 + w, y1 + h, x1, y1 + h};
  const double t = degrees / 360 * kTwoPi;
  for (int i = 0; i < 8; i += 2) {
    c[i] = out[i], c[i + 1] = out[i + 1];
    if (std::fabs(t) > kLittle) Turn(px, py, t, &c[i], &c[i + 1]);
  }
  return true;
}

CAD_GirderSectComClass::CAD_GirderSectComClass()
    : ELM_ElementComClass(kSection, 4, "梁",
                          {{"厚:%.0f ", 3, 0}, {"高:%.0f ", 3, 1}, {"X寄:%.0f ", 4, 2}, {"Y寄:%.0f)", 4, 3}},
                          "ATTR_GIRD_SECT", 1) {
  // The order fixes the Param indices used below: 0 thickness, 1 height, 2 and 3 the offsets, 4
  // the angle in degrees.
  m_fields = {DRW_OnSetting(DRW_Above("梁厚", nullptr, 0.0), &ELM_ParamAt<kSection, 0>),
              DRW_OnSetting(DRW_Above("梁高", nullptr, 0.0), &ELM_ParamAt<kSection, 1>),
              DRW_OnSetting(DRW_Typed("寄りＸ", nullptr), &ELM_ParamAt<kSection, 2>),
              DRW_OnSetting(DRW_Typed("寄りＹ", nullptr), &ELM_ParamAt<kSection, 3>),
              DRW_OnSetting(DRW_Typed("角度", nullptr), &ELM_ParamAt<kSection, 4>)};
  m_steps = {DRW_Prompt(2043), DRW_Prompt(2042, 0)};
}

void CAD_GirderSectComClass::SetParam(double* v) { DRW_StepComClass::SetParam(v); }

int CAD_GirderSectComClass::Init() {
  m_dx = m_dy = 0;
  CLI_CommandInit();
  CLI_ResetSelect();
  m_step = 0;
  Prompt(0);
  return 0;
}

int CAD_GirderSectComClass::BackSpace(double, double) {
  if (m_step == 1) Init();
  return 0;
}

int CAD_GirderSectComClass::EndCommand() {
  CLI_CancelHighlight();
  CLI_FlushWindow();
  // Otherwise a later ordinary placement would still act as a copy or move.
  m_keep.mode = 0;
  return 1;
}

void CAD_GirderSectComClass::SetShape(double v[5]) {
  for (int i = 0; i < 5; ++i) Param(i) = v[i];
}

void CAD_GirderSectComClass::Rubber() {
  double c[8];
  if (Corners(c)) ELM_ClosedRubber(c);
}

int CAD_GirderSectComClass::LButtonUpMove(double x, double y) {
  if (m_step != 0) return 1;
  m_x = x, m_y = y;
  Rubber();
  return 1;
}

int CAD_GirderSectComClass::LButtonDown(double x, double y) {
  if (m_step != 0) return 0;
  m_x = x, m_y = y;
  Next();
  CLI_SetFixPoint(m_x + m_dx, m_y + m_dy);
  return 0;
}

int CAD_GirderSectComClass::LButtonDownMove(double x, double y) {
  if (m_step != 1) return 1;
  // The cursor in the beam's own frame: beyond one size from the point the
  // face away from it lies at the offset from the point.
  Turn(m_x, m_y, -Param(4) / 360 * kTwoPi, &x, &y);
  const double w = Param(0), h = Param(1);
  // Cleared on every move, so dragging back centres the beam again. With w = 100, an X offset of
  // 10 and the point at 0, a cursor at 150 gives m_dx = 40 and a rectangle from -10 to 90; a
  // cursor at 80 leaves it centred.
  m_dx = m_dy = 0;
  if (x < m_x - w) m_dx = -(w / 2 - Param(2));
  if (x > m_x + w) m_dx = w / 2 - Param(2);
  if (y < m_y - h) m_dy = -(h / 2 - Param(3));
  if (y > m_y + h) m_dy = h / 2 - Param(3);
  Rubber();
  return 1;
}

int CAD_GirderSectComClass::LButtonUp(double, double) {
  if (m_step != 1) return 0;
  // Tells the user about a missing size; Insert by itself would return without a message.
  if (Param(0) <= kNone || Param(1) <= kNone) {
    CLI_OutputMessage(2044);
    Init();
    return 0;
  }
  Insert();
  Init();
  return 1;
}

int CAD_GirderSectComClass::Return(double x, double y) {
  if (m_step == 1) {
    LButtonUp(x, y);
    return 1;
  }
  // A point entered without a press is inserted at once, centred, as Init has cleared the shift.
  m_x = x, m_y = y;
  CLI_SetFixPoint(m_x + m_dx, m_y + m_dy);
  Insert();
  Init();
  return 1;
}

void CAD_GirderSectComClass::Insert() {
  double c[8];
  if (!Corners(c)) return;
  const LONG object = ELM_BeginElement(kType, 1, 1);
  if (object < 0) return;
  // Comes directly after the insertion, while Complete has to be last: it deletes the source of a
  // move and replaces the attributes written here.
  m_keep.TakeIdentity(object);
  ELM_ClosedOutline(c);
  ELM_WriteAttributes(kType, {ELM_Size(Param(0)), ELM_Size(Param(1)), ELM_Size(Param(2)), ELM_Size(Param(3))});
  m_keep.Complete(object);
}
