/*
 * Runs the interactive commands that place square and round columns in plan and a column band in
 * section. Mouse and Return events take a command through its numbered steps: moves update the
 * position or displacement and draw rubber lines, and the closing release or Return inserts the
 * element and calls Init to start over. Sizes, offsets and angle are settings found by section
 * name and index, read through Param when something is drawn. For square and section columns the
 * preview and the inserted element come from the same outline function, so a change there alters
 * both.
 */
#include "core/elements/columns.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/highlight.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/windows.h"
#include "core/geometry/sge_lines.h"

namespace {

constexpr char kSquare[] = "角柱個別(平面)";
constexpr char kBulk[] = "角柱一括(平面)";
constexpr char kRound[] = "丸柱(平面)";
constexpr char kSection[] = "柱(断面)";

// kNone decides whether a size or a distance between two points counts as zero. kLittle is the
// looser tolerance for a turn in radians and for how upright or level a grid axis must be.
constexpr double kNone = 1e-10;
constexpr double kLittle = 0.001;
constexpr double kTwoPi = 6.283185307;

// The section name is the template argument, so each instantiation binds its fields to its own
// settings: the single and the bulk command keep separate sizes. The index order here is the one
// Param uses: 0 and 1 sizes, 2 and 3 offsets, 4 angle.
template <const char* S>
std::vector<DRW_Field> SquareFields() {
  return {DRW_OnSetting(DRW_Above("寸法Ｘ", nullptr, 0.0), &ELM_ParamAt<S, 0>),
          DRW_OnSetting(DRW_Above("寸法Ｙ", nullptr, 0.0), &ELM_ParamAt<S, 1>),
          DRW_OnSetting(DRW_Typed("寄りＸ", nullptr), &ELM_ParamAt<S, 2>),
          DRW_OnSetting(DRW_Typed("寄りＹ", nullptr), &ELM_ParamAt<S, 3>),
          DRW_OnSetting(DRW_Typed("角度", nullptr), &ELM_ParamAt<S, 4>)};
}

// Each row gives a format, the width of its fixed text and the preset value it shows. The width
// counts a full-width character as two, so "X寄:" is 4. The last format closes the parenthesis that
// ELM_PresetLabel opens.
const std::vector<ELM_LabelColumn> kSquareColumns = {
    {"X:%.0f ", 2, 0}, {"Y:%.0f ", 2, 1}, {"X寄:%.0f ", 4, 2}, {"Y寄:%.0f)", 4, 3}};

void Rotate(double cx, double cy, double t, double* x, double* y) {
  const double dx = *x - cx, dy = *y - cy, c = std::cos(t), s = std::sin(t);
  *x = cx + dx * c - dy * s;
  *y = cy + dx * s + dy * c;
}

// The push along one axis: beyond one size from the point the column moves
// so that its near face lies at the offset from the point.
double Push(double m, double p, double size, double offset) {
  // With p = 1000, size 600 and offset 50, a cursor at 300 is below 400 and gives 50 - 300 = -250:
  // the column spans 450 to 1050, its near face 50 past the point. A cursor at 1700 gives +250 and
  // a span of 950 to 1550. From 400 to 1600 the column stays centred.
  if (m < p - size) return offset - size / 2;
  if (m > p + size) return size / 2 - offset;
  return 0.0;
}

}  // namespace

// These objects must stay below kSquareColumns: their constructors copy that table, and objects in
// one source file are initialised in the order they are defined.
CAD_SColPlaneComClass SColPlaneCom;
CAD_SColBulkComClass SColBulkCom;
CAD_CColPlaneComClass CColPlaneCom;
CAD_ColSectComClass ColSectCom;

// The corners run from the low x, low y corner along x first. Point (1000, 2000), sizes 600 and
// 400 and dx 100 give (800, 1800), (1400, 1800), (1400, 2200), (800, 2200). On false the array is
// left unwritten, so callers must test the result before drawing.
bool ELM_SquareColumnOutline(double px, double py, double a, double b, double dx, double dy, double degrees,
                             double* c) {
  if (a < kNone || b < kNone) return false;
  const double x1 = px + dx - a / 2, y1 = py + dy - b / 2;
  const double out[8] = {x1, y1, x1 + a, y1, x1 + a, y1 + b, x1, y1 + b};
  const double t = degrees / 360 * kTwoPi;
  for (int i = 0; i < 4; ++i) {
    c[2 * i] = out[2 * i], c[2 * i + 1] = out[2 * i + 1];
    // The turn is about the reference point, not the column's centre, so the displacement turns
    // too: at 90 degrees a centre 100 to the right of the point ends up 100 above it. Turns up to
    // 0.001 radian, about 0.06 degrees, are left out.
    if (std::fabs(t) > kLittle) Rotate(px, py, t, &c[2 * i], &c[2 * i + 1]);
  }
  return true;
}

void ELM_SquareColumnPush(double px, double py, double mx, double my, double a, double b, double u, double v,
                          double degrees, double* dx, double* dy) {
  // The cursor is turned back by the column's angle so that Push compares along the column's own
  // axes. At 90 degrees a cursor 1000 above the point counts as 1000 along the column's X. The
  // result stays in those axes, as ELM_SquareColumnOutline expects.
  Rotate(px, py, -degrees / 360 * kTwoPi, &mx, &my);
  *dx = Push(mx, px, a, u);
  *dy = Push(my, py, b, v);
}

// The angle is not among the attributes written; it shows in the corners alone. The element must
// be begun first, because the outline and the attributes go to the current object.
LONG ELM_InsertSquareColumn(const double* c, double a, double b, double u, double v, ELM_KeepRun* keep) {
  const char* type = "TKMD:角柱（平面）";
  const LONG object = ELM_BeginElement(type, 1, 1);
  if (object < 0) return -1;
  if (keep) keep->TakeIdentity(object);
  ELM_ClosedOutline(c);
  ELM_WriteAttributes(type, {ELM_Size(a), ELM_Size(b), ELM_Size(u), ELM_Size(v)});
  if (keep) keep->Complete(object);
  return object;
}

// ---- Columns placed by a press ----------------------------------------------------------

int ELM_PressColumnComClass::Init() {
  // Clearing the displacement here keeps the push of one column from carrying over to the next.
  // m_keep is not touched, so a re-creation mode outlasts Init and is reset in EndCommand.
  m_dx = m_dy = 0;
  return DRW_StepComClass::Init();
}

int ELM_PressColumnComClass::EndCommand() {
  CLI_CancelHighlight();
  CLI_FlushWindow();
  m_keep.mode = 0;
  return 1;
}

int ELM_PressColumnComClass::LButtonDown(double x, double y) {
  if (m_step != 0) return 0;
  m_x = x, m_y = y;
  Advance(x + m_dx, y + m_dy);
  return 0;
}

int ELM_PressColumnComClass::LButtonUp(double, double) {
  if (m_step != 1) return 0;
  // The sizes are tested at the release, when the settings may have changed since the press.
  // Unusable sizes show the message and restart the command without inserting anything.
  if (!Sized()) {
    CLI_OutputMessage(Unsized());
    Init();
    return 0;
  }
  Create();
  Init();
  return 1;
}

int ELM_PressColumnComClass::Return(double x, double y) {
  // After a press, Return acts as the release and keeps the side chosen by the drag. Before one,
  // it takes the cursor as the reference point and places the column with the displacement Init
  // left at zero.
  if (m_step == 1) {
    LButtonUp(x, y);
    return 1;
  }
  m_x = x, m_y = y;
  CLI_SetFixPoint(x + m_dx, y + m_dy);
  Create();
  Init();
  return 1;
}

// ---- One square column ---------------------------------------------------------------

CAD_SColPlaneComClass::CAD_SColPlaneComClass()
    : ELM_PressColumnComClass(kSquare, 4, "角柱", kSquareColumns, "ATTR_SCOL_PLANE", 1) {
  m_fields = SquareFields<kSquare>();
  m_steps = {DRW_Prompt(2000), DRW_Prompt(2001, 0)};
}

void CAD_SColPlaneComClass::Rubber() {
  double c[8];
  if (Outline(c)) ELM_ClosedRubber(c);
}

void CAD_SColPlaneComClass::SetShape(double v[5]) {
  for (int i = 0; i < 5; ++i) Param(i) = v[i];
}

void CAD_SColPlaneComClass::Create() {
  double c[8];
  if (Outline(c)) ELM_InsertSquareColumn(c, Param(0), Param(1), Param(2), Param(3), &m_keep);
}

int CAD_SColPlaneComClass::LButtonUpMove(double x, double y) {
  if (m_step != 0) return 1;
  // Until the press, the reference point follows the cursor so that Outline previews the column
  // there. During the drag m_x and m_y stay at the press point and the displacement alone changes.
  m_x = x, m_y = y;
  Rubber();
  return 1;
}

int CAD_SColPlaneComClass::LButtonDownMove(double x, double y) {
  if (m_step != 1) return 1;
  ELM_SquareColumnPush(m_x, m_y, x, y, Param(0), Param(1), Param(2), Param(3), Param(4), &m_dx, &m_dy);
  Rubber();
  return 1;
}

// ---- Square columns at the grid crossings -------------------------------------------

CAD_SColBulkComClass::CAD_SColBulkComClass()
    : ELM_ElementComClass(kBulk, 4, "角柱", kSquareColumns, "ATTR_SCOL_PLANE", 1) {
  m_fields = SquareFields<kBulk>();
  m_dialogInstance = 1;  // its own size dialog object
  m_steps = {DRW_Prompt(2020), DRW_Prompt(2021, 0), DRW_Prompt(2023, 1), DRW_Prompt(2025, 2)};
}

// The crossings belong to one rectangle and are dropped on each restart. Any loop over m_points
// must therefore finish before Init is called.
int CAD_SColBulkComClass::Init() {
  m_dx = m_dy = 0;
  m_points.clear();
  m_points.shrink_to_fit();
  return DRW_StepComClass::Init();
}

std::vector<std::pair<double, double>> CAD_SColBulkComClass::Crossings(double x1, double y1, double x2, double y2) {
  const double xmin = std::fmin(x1, x2), xmax = std::fmax(x1, x2);
  const double ymin = std::fmin(y1, y2), ymax = std::fmax(y1, y2);
  struct Segment {
    double x1, y1, x2, y2;
  };
  std::vector<Segment> vertical, horizontal;
  // A type id of 0 stops the loop before it starts, and the result is then empty, which LButtonUp
  // reports as no crossings.
  const short type = CLI_GetObjectTypeId(const_cast<char*>("TKMD:通り芯"));
  const LONG count = CLI_CountObject();
  for (LONG i = 0; type != 0 && i < count; ++i) {
    if (CLI_SetCurObject(i) != 0 || CLI_GetCurObjectType() != type || CLI_StartObjectPrim(i) != 0) continue;
    const LONG first = CLI_GetObjectPrim();
    if (first >= 0 && CLI_SetCurPrim(first) == 0 && CLI_GetLayerMode(static_cast<LONG>(CLI_GetPrimLayer())) == 5)
      continue;  // a layer the window does not search
    // Reading the first primitive for its layer has already advanced the enumeration, so it is
    // started again to include that primitive in the list.
    CLI_StartObjectPrim(i);
    std::vector<LONG> prims;
    for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) prims.push_back(p);
    for (LONG p : prims) {
      if (CLI_StartPrimData(p) != 0) continue;
      double v[7];
      for (char kind = CLI_GetPrimData(v); kind != 0; kind = CLI_GetPrimData(v)) {
        if (kind != 2) continue;
        // An axis is kept by its fixed coordinate alone; its ends may lie outside the rectangle. A
        // crossing takes x from a vertical axis and y from a horizontal one, both already in
        // range, so it falls inside.
        if (std::fabs(v[2] - v[0]) < kLittle && v[0] >= xmin && v[0] <= xmax)
          vertical.push_back({v[0], v[1], v[2], v[3]});
        else if (std::fabs(v[3] - v[1]) < kLittle && v[1] >= ymin && v[1] <= ymax)
          horizontal.push_back({v[0], v[1], v[2], v[3]});
      }
    }
  }
  std::vector<std::pair<double, double>> out;
  for (const Segment& a : vertical)
    for (const Segment& b : horizontal) {
      double x, y;
      const int code = SGE_InterLinLin_02(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2, &x, &y);
      // The intersection code decides whether the two segments count as crossing. The point itself
      // is built from the axes' own coordinates, not from the computed x and y, so columns on one
      // vertical axis share exactly the same x.
      if (code == 1 || code == 2 || code == 5 || code == 8) out.push_back({a.x1, b.y1});
    }
  return out;
}

void CAD_SColBulkComClass::Rubber() {
  double c[8];
  for (const auto& p : m_points)
    if (ELM_SquareColumnOutline(p.first, p.second, Param(0), Param(1), m_dx, m_dy, Param(4), c)) ELM_ClosedRubber(c);
}

int CAD_SColBulkComClass::LButtonDown(double x, double y) {
  if (m_step != 2) return 0;
  // The press point is just the origin for measuring the drag. It need not be on a crossing, since
  // the resulting displacement is applied to every column alike.
  m_px = x, m_py = y;
  Next();
  return 0;
}

int CAD_SColBulkComClass::LButtonUp(double x, double y) {
  switch (m_step) {
    case 0:
      return TakePoint(x, y, &m_x1, &m_y1);
    case 1:
      // Both coordinates must coincide for the corners to be refused; a rectangle with no width or
      // no height goes on to the search. After either message the step is unchanged, so another
      // second corner can be given.
      if (std::fabs(m_x1 - x) < kNone && std::fabs(m_y1 - y) < kNone) {
        CLI_OutputMessage(2022);
        return 0;
      }
      m_points = Crossings(m_x1, m_y1, x, y);
      if (m_points.empty()) {
        CLI_OutputMessage(2024);
        return 0;
      }
      Advance(x, y);
      return 0;
    case 3: {
      double c[8];
      for (const auto& p : m_points)
        if (ELM_SquareColumnOutline(p.first, p.second, Param(0), Param(1), m_dx, m_dy, Param(4), c))
          ELM_InsertSquareColumn(c, Param(0), Param(1), Param(2), Param(3));
      Init();
      CLI_SetFixPoint(x, y);
      return 1;
    }
    default:
      return 0;
  }
}

int CAD_SColBulkComClass::LButtonUpMove(double x, double y) {
  if (m_step == 1) {
    CLI_MoveRubber(m_x1, m_y1, 1.0);
    CLI_LineRubber(x, m_y1, 1.0);
    CLI_LineRubber(x, y, 1.0);
    CLI_LineRubber(m_x1, y, 1.0);
    CLI_LineRubber(m_x1, m_y1, 1.0);
  } else if (m_step == 2) {
    m_dx = m_dy = 0;
    Rubber();
  }
  return 1;
}

int CAD_SColBulkComClass::LButtonDownMove(double x, double y) {
  if (m_step != 3) return 1;
  CLI_DotRubber(m_px, m_py, 1.0);
  ELM_SquareColumnPush(m_px, m_py, x, y, Param(0), Param(1), Param(2), Param(3), Param(4), &m_dx, &m_dy);
  Rubber();
  return 1;
}

int CAD_SColBulkComClass::Return(double x, double y) {
  // The press is ignored before step 2, so there Return gives a corner of the rectangle. At step 2
  // the press moves on to step 3 and the release inserts all columns at once, without a drag.
  LButtonDown(x, y);
  return LButtonUp(x, y);
}

// ---- Round column ---------------------------------------------------------------------

CAD_CColPlaneComClass::CAD_CColPlaneComClass()
    : ELM_PressColumnComClass(kRound, 3, "丸柱", {{"直径:%.0f ", 5, 0}, {"X寄:%.0f ", 4, 1}, {"Y寄:%.0f)", 4, 2}},
                          "ATTR_CCOL_PLANE", 1) {
  DRW_Field hidden;  // the second field stays hidden and carries nothing
  hidden.rules = kFieldLocked | kFieldShownOnly;
  hidden.setting = &ELM_ParamAt<kRound, 3>;
  m_fields = {DRW_OnSetting(DRW_Above("直径", nullptr, 0.0), &ELM_ParamAt<kRound, 0>), hidden,
              DRW_OnSetting(DRW_Typed("寄りＸ", nullptr), &ELM_ParamAt<kRound, 1>),
              DRW_OnSetting(DRW_Typed("寄りＹ", nullptr), &ELM_ParamAt<kRound, 2>)};
  m_steps = {DRW_Prompt(2030), DRW_Prompt(2031, 0)};
}

int CAD_CColPlaneComClass::GetParam(double* values) {
  // Slot 1 belongs to the hidden field and is left unwritten, yet it counts in the returned 4. The
  // offsets therefore sit in slots 2 and 3 although they are parameters 1 and 2.
  values[0] = Param(0), values[2] = Param(1), values[3] = Param(2);
  return 4;
}

void CAD_CColPlaneComClass::SetParam(double* values) {
  for (int i : {0, 2, 3})
    if (values[i] - values[i] != 0.0) return;
  if (values[0] > 0) Param(0) = values[0];
  Param(1) = values[2], Param(2) = values[3];
}

void CAD_CColPlaneComClass::SetShape(double v[3]) {
  for (int i = 0; i < 3; ++i) Param(i) = v[i];
}

void CAD_CColPlaneComClass::Create() {
  const double d = Param(0);
  if (d < kNone) return;
  const char* type = "TKMD:丸柱（平面）";
  const LONG object = ELM_BeginElement(type, 1, 1);
  if (object < 0) return;
  m_keep.TakeIdentity(object);
  CLI_DrawCircle(m_x + m_dx, m_y + m_dy, d / 2);
  ELM_WriteAttributes(type, {ELM_Size(d), ELM_Size(Param(1)), ELM_Size(Param(2))});
  m_keep.Complete(object);
}

int CAD_CColPlaneComClass::LButtonUpMove(double x, double y) {
  if (m_step == 0 && Param(0) >= kNone) CLI_CircleRubber(x, y, Param(0) / 2, 1.0);
  return 1;
}

int CAD_CColPlaneComClass::LButtonDownMove(double x, double y) {
  if (m_step != 1) return 1;
  const double d = Param(0);
  // A round column has no angle, so the push is taken directly along the drawing axes, with the
  // diameter as the size on both.
  m_dx = Push(x, m_x, d, Param(1));
  m_dy = Push(y, m_y, d, Param(2));
  if (d >= kNone) CLI_CircleRubber(m_x + m_dx, m_y + m_dy, d / 2, 1.0);
  return 1;
}

// ---- Column in section -------------------------------------------------------------------

CAD_ColSectComClass::CAD_ColSectComClass()
    : ELM_ElementComClass(kSection, 2, "柱", {{"巾:%.0f ", 3, 0}, {"寄寸:%.0f)", 5, 1}}, "ATTR_COL_SECT", 1) {
  m_fields = {DRW_OnSetting(DRW_Above("柱巾", nullptr, 0.0), &ELM_ParamAt<kSection, 0>),
              DRW_OnSetting(DRW_Typed("寄寸", nullptr), &ELM_ParamAt<kSection, 1>),
              DRW_OnSetting(DRW_Typed("１点目出", nullptr), &ELM_ParamAt<kSection, 2>),
              DRW_OnSetting(DRW_Typed("２点目出", nullptr), &ELM_ParamAt<kSection, 3>)};
}

int CAD_ColSectComClass::Init() {
  // The prompts follow the column the id draws.
  m_steps = Square() ? std::vector<DRW_Step>{DRW_Prompt(2010), DRW_Prompt(2011, 0), DRW_Prompt(2012, 1)}
                     : std::vector<DRW_Step>{DRW_Prompt(2033), DRW_Prompt(2034, 0), DRW_Prompt(2031, 1)};
  m_shift = 0;
  return DRW_StepComClass::Init();
}

bool CAD_ColSectComClass::Outline(double* c) {
  return ELM_BandOutline(m_x1, m_y1, m_x2, m_y2, Param(0), Param(2), Param(3), m_shift, c);
}

void CAD_ColSectComClass::Rubber() {
  double c[8];
  if (Outline(c)) ELM_ClosedRubber(c);
}

void CAD_ColSectComClass::Create() {
  double c[8];
  if (!Outline(c)) return;
  const char* type = Square() ? "TKMD:角柱（断面）" : "TKMD:丸柱（断面）";
  if (ELM_BeginElement(type, 1, 0) < 0) return;
  ELM_ClosedOutline(c);
  ELM_WriteAttributes(type, {ELM_Size(Param(0)), ELM_Size(Param(1))});
}

int CAD_ColSectComClass::LButtonDown(double x, double y) {
  if (m_step != 1) return 0;
  m_x2 = x, m_y2 = y;
  Advance(x, y);
  return 0;
}

int CAD_ColSectComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_x1, &m_y1);
  if (m_step != 2) return 0;
  Create();
  Init();
  // m_x2 and m_y2 are still valid here because Init resets the shift but not the points.
  CLI_SetFixPoint(m_x2, m_y2);
  return 1;
}

int CAD_ColSectComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  CLI_DotRubber(m_x1, m_y1, 1.0);
  m_x2 = x, m_y2 = y;
  Rubber();
  return 0;
}

int CAD_ColSectComClass::LButtonDownMove(double x, double y) {
  if (m_step != 2) return 0;
  CLI_DotRubber(m_x1, m_y1, 1.0);
  CLI_DotRubber(m_x2, m_y2, 1.0);
  m_shift = ELM_SideShift(m_x1, m_y1, m_x2, m_y2, x, y, Param(0), Param(1));
  Rubber();
  return 0;
}

int CAD_ColSectComClass::Return(double x, double y) {
  if (m_step == 0) return LButtonUp(x, y);
  // From step 1 on, Return takes the cursor as the second point and inserts at once. A shift
  // already set by a drag is kept; without a drag it is the zero from Init.
  m_x2 = x, m_y2 = y;
  CLI_SetFixPoint(x, y);
  Create();
  Init();
  return 1;
}
