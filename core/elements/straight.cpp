/*
 * Draws a band of constant thickness between two picked points and writes it as one element with
 * its sizes as attributes. The mouse path follows m_step: a release takes the first point, moving
 * shows the band, a press fixes the second point, dragging picks the side, and the next release
 * inserts and starts over. Outline turns the shared points, shift and sizes into corners for both
 * the preview and the insertion, so the two agree. The commands differ only in the tables handed
 * to their constructors.
 */
#include "core/elements/straight.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/rubber.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/database/records.h"
#include "core/display/hatching.h"

namespace {

// Named arrays because Fields takes the section as a template argument, which a string literal
// cannot be.
constexpr char kWall[] = "壁";
constexpr char kPartition[] = "間仕切り壁";
constexpr char kGirder[] = "梁(平面)";
constexpr char kSlab[] = "床(断面)";

constexpr double kLittle = 0.001;

// The parameter box: the thickness taken above 0, the rest as typed.
template <const char* S>
std::vector<DRW_Field> Fields(const char* const labels[4], int count) {
  // Plain function pointers, one per parameter of section S, so a field reaches its setting
  // without holding a copy.
  double& (*const at[4])() = {&ELM_ParamAt<S, 0>, &ELM_ParamAt<S, 1>, &ELM_ParamAt<S, 2>, &ELM_ParamAt<S, 3>};
  std::vector<DRW_Field> f;
  for (int i = 0; i < count; ++i)
    f.push_back(DRW_OnSetting(i == 0 ? DRW_Above(labels[i], nullptr, 0.0) : DRW_Typed(labels[i], nullptr), at[i]));
  return f;
}

// The order is that of Param: 0 thickness, 1 offset, 2 and 3 the extensions at the first and
// second point.
const char* kWallLabels[4] = {"壁厚", "寄寸", "１点目出", "２点目出"};
const char* kGirderLabels[4] = {"梁巾", "寄寸", "１点目出", "２点目出"};
const char* kSlabLabels[4] = {"床厚", "寄寸", "１点目出", "２点目出"};

// Must stay above the commands: they copy it during static initialisation, which runs from top to
// bottom.
const std::vector<ELM_LabelColumn> kWallColumns = {{"厚:%.0f ", 3, 0}, {"寄:%.0f)", 3, 1}};

}  // namespace

CAD_WallComClass WallCom(kWall, "壁", kWallLabels, kWallColumns, "ATTR_WALL_PLANE", 0,
                         {"TKMD:壁（平面）", "TKMD:壁（断面）", {2050, 2051, 2052}, 1, 1, false},
                         Fields<kWall>(kWallLabels, 4));
// Only two fields, since Outline takes the extensions of a partition as 0.
CAD_PartitionComClass PartitionCom(kPartition, "壁", kWallLabels, kWallColumns, "ATTR_WALL_PLANE", 0,
                                   {"TKMD:間仕切壁（平面）", "TKMD:間仕切壁（断面）", {2070, 2073, 2072}, 1, 0, true},
                                   Fields<kPartition>(kWallLabels, 2));
CAD_GirderPlaneComClass GirderPlaneCom(kGirder, "梁", kGirderLabels, {{"巾:%.0f ", 3, 0}, {"寄:%.0f)", 3, 1}},
                                       "ATTR_GIRD_PLANE", 1,
                                       {"TKMD:梁（平面）", "TKMD:梁（平面）", {2040, 2041, 2042}, 1, 1, false},
                                       Fields<kGirder>(kGirderLabels, 4));
CAD_SlabSectComClass SlabSectCom(kSlab, "床", kSlabLabels, {{"厚:%.0f ", 3, 0}, {"寄寸:%.0f)", 5, 1}}, "ATTR_SLAB_SECT",
                                 1, {"TKMD:床（断面）", "TKMD:床（断面）", {2083, 2084, 2085}, 1, 0, false},
                                 Fields<kSlab>(kSlabLabels, 4));

CAD_StraightComClass::CAD_StraightComClass(const char* section, const char* presetName, const char* [4],
                                           std::vector<ELM_LabelColumn> columns, const char* dialog,
                                           int shortCutAnswer, const ELM_StraightKind& kind,
                                           std::vector<DRW_Field> fields)
    : ELM_ElementComClass(section, 2, presetName, std::move(columns), dialog, shortCutAnswer), m_kind(kind) {
  m_fields = std::move(fields);
  // One prompt per value of m_step, 0 to 2.
  m_steps = {DRW_Prompt(kind.prompts[0]), DRW_Prompt(kind.prompts[1], 0), DRW_Prompt(kind.prompts[2], 1)};
}

int CAD_StraightComClass::Init() {
  // Without this the next band would start with the side chosen for the last one.
  m_shift = 0;
  return DRW_StepComClass::Init();
}

bool CAD_StraightComClass::Outline(double* c) const {
  auto* self = const_cast<CAD_StraightComClass*>(this);
  const double e1 = m_kind.partition ? 0.0 : self->Param(2), e2 = m_kind.partition ? 0.0 : self->Param(3);
  return ELM_BandOutline(m_x1, m_y1, m_x2, m_y2, self->Thickness(), e1, e2, m_shift, c);
}

void CAD_StraightComClass::Rubber() {
  double c[8];
  if (Outline(c)) ELM_ClosedRubber(c);
}

void CAD_StraightComClass::Insert() {
  double c[8];
  if (!Outline(c)) return;
  // Any mode other than 1 counts as section.
  const char* type = CLI_GetBildDrawMode() == 1 ? m_kind.planType : m_kind.sectionType;
  // A negative answer ends the insertion before anything is drawn.
  if (ELM_BeginElement(type, m_kind.hideMyself, m_kind.hidePartner) < 0) return;
  ELM_ClosedOutline(c);
  // The order matters: thickness, offset, then for a partition the pattern name, which is written
  // even when empty so that the count stays three.
  std::vector<std::string> values = {ELM_Size(Thickness()), ELM_Size(Offset())};
  if (m_kind.partition) {
    const short pattern = CLI_GetCurPattern();
    if (pattern > 0) CLI_DrawHatching(0.0);
    // A pattern that cannot be read gives an empty name.
    CAD_PatternStruct record{};
    values.push_back(pattern > 0 && CLI_GetPattern(pattern, &record) == 0 ? std::string(record.Name) : std::string());
  }
  ELM_WriteAttributes(type, values);
}

int CAD_StraightComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    m_x1 = x, m_y1 = y;
    return TakePoint(x, y, &m_x1, &m_y1, !m_kind.partition);
  }
  if (m_step != 2) return 0;
  // Compared with the first point, not the second, and per axis: 0.0005 off in both x and y is
  // refused, 0.002 off in x alone passes. The step stays at 2, so another release can still finish
  // the wall.
  if (m_kind.partition && std::fabs(x - m_x1) < kLittle && std::fabs(y - m_y1) < kLittle) {
    CLI_OutputMessage(2071);
    return 0;
  }
  // The release point does not change the side; the shift of the last drag counts.
  Insert();
  // A partition continues from the release point, the others from the second point.
  const double fx = m_kind.partition ? x : m_x2, fy = m_kind.partition ? y : m_y2;
  Init();
  CLI_SetFixPoint(fx, fy);
  return 1;
}

int CAD_StraightComClass::LButtonDown(double x, double y) {
  if (m_step != 1) return 0;
  m_x2 = x, m_y2 = y;
  Advance(x, y);
  return 0;
}

int CAD_StraightComClass::LButtonUpMove(double x, double y) {
  if (m_step != 1) return 0;
  if (!m_kind.partition) CLI_DotRubber(m_x1, m_y1, 1.0);
  m_x2 = x, m_y2 = y;
  Rubber();
  return 0;
}

int CAD_StraightComClass::LButtonDownMove(double x, double y) {
  if (m_step != 2) return 0;
  CLI_DotRubber(m_x1, m_y1, 1.0);
  CLI_DotRubber(m_x2, m_y2, 1.0);
  // Within one thickness of the line the band is centred; beyond it the
  // face away from the cursor lies at the offset.
  m_shift = ELM_SideShift(m_x1, m_y1, m_x2, m_y2, x, y, Thickness(), Offset());
  Rubber();
  return 0;
}

int CAD_StraightComClass::Return(double x, double y) {
  if (m_step == 0) return LButtonUp(x, y);
  // Finishes without a drag: the given point becomes the second, even in step 2, and m_shift is
  // used as it stands. If it coincides with the first, Insert writes nothing, but the command
  // still restarts.
  m_x2 = x, m_y2 = y;
  CLI_SetFixPoint(x, y);
  Insert();
  Init();
  return 1;
}
