/*
 * Runs the shared part of the interactive commands from the lists they fill in their constructors.
 * View calls such as Init, Back Space and the right button go to m_input when one is attached,
 * otherwise to Begin, BackByStep and Restart. m_step selects the entry of m_steps that gives the
 * prompt and the way back. The parameter box reads and writes members through m_fields, and
 * Checked guards a typed figure before it is made.
 */
#include "core/commands/cmdsteps.h"

#include <cmath>
#include <cstring>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/windows.h"
#include "core/api/messages.h"
#include "core/api/selection.h"
#include "core/commands/shapes.h"

namespace {

// The system's own 2π, not the exact one.
constexpr double kStepTwoPi = 6.283185307;

// Infinity minus infinity and NaN minus NaN are both NaN, which never equals 0, so both fail here.
bool IsNumber(double v) { return v - v == 0.0; }

double& Member(const DRW_Field& f) { return f.setting ? f.setting() : *f.value; }

// A typed value for the field; false when the field does not take it.
bool Taken(const DRW_Field& f, double v, double* out) {
  // Limits are compared with the value as typed, before conversion, so a degree field's least is
  // in degrees. A typed 90 is stored as about 1.5708.
  if (!IsNumber(v)) return false;
  if ((f.rules & kFieldAbove) && !(v > f.least)) return false;
  if ((f.rules & kFieldAtLeast) && !(v >= f.least)) return false;
  if (f.under && !(v < *f.under)) return false;
  *out = (f.rules & kFieldDegrees) ? v / 360.0 * kStepTwoPi : v;
  return true;
}

void SetWhole(const DRW_Field& f, double v) {
  if (!IsNumber(v)) return;
  // The fraction is cut toward zero and the range tested while still a double, since casting a
  // value outside int32_t is undefined. With a range of 1 to 10, 0.9 becomes 0, then 1 with clamp;
  // without clamp the member stays as it was.
  const double n = std::trunc(v);
  if (f.rules & kFieldClamp) {
    *f.whole = !(n >= f.least) ? static_cast<int32_t>(f.least) : n > f.most ? static_cast<int32_t>(f.most) : static_cast<int32_t>(n);
  } else if (n >= f.least && n <= f.most) {
    *f.whole = static_cast<int32_t>(n);
  }
}

}  // namespace

// No length is passed, so a non-null buffer must have room for 8 bytes per setting; three settings
// need 24.
int DRW_SaveValues(char* buffer, const std::vector<DRW_Setting>& values) {
  int at = 0;
  for (DRW_Setting value : values) {
    if (buffer) std::memcpy(buffer + at, &value(), sizeof(double));
    at += int(sizeof(double));
  }
  return at;
}

int DRW_LoadValues(const char* buffer, int length, const std::vector<DRW_Setting>& values) {
  // The size is tested before the first copy, so a short block never leaves the settings half
  // loaded. A longer block is accepted and its tail ignored.
  const int size = int(values.size() * sizeof(double));
  if (!buffer || length < size) return 0;
  int at = 0;
  for (DRW_Setting value : values) {
    std::memcpy(&value(), buffer + at, sizeof(double));
    at += int(sizeof(double));
  }
  return size;
}

int DRW_StepComClass::SaveParams(char* buffer) { return DRW_SaveValues(buffer, m_saved); }

int DRW_StepComClass::LoadParams(char* buffer, int length) { return DRW_LoadValues(buffer, length, m_saved); }

// The command's base must be constructed before the input: its own construction sets m_input to
// null and would wipe this link.
DRW_StepInput::DRW_StepInput(DRW_StepComClass* command) : m_command(*command) { command->m_input = this; }

void DRW_Tell(const DRW_Say& say) {
  if (say.error)
    CLI_OutputError(const_cast<char*>(say.error), 0);
  else
    CLI_OutputMessage(say.message);
}

// Calls Begin, not Init, because Init would come straight back here and never end.
int DRW_StepInput::Start() { return m_command.Begin(); }

int DRW_StepInput::Back(double x, double y) { return m_command.BackByStep(x, y); }

int DRW_StepInput::Right() { return m_command.Restart(); }

int DRW_StepComClass::Init() { return m_input ? m_input->Start() : Begin(); }

int DRW_StepComClass::BackSpace(double x, double y) { return m_input ? m_input->Back(x, y) : BackByStep(x, y); }

// A right-button menu takes precedence over the input and the restart.
int DRW_StepComClass::RButtonDown(double, double) {
  if (m_rightMenu) {
    m_rightMenu();
    return 0;
  }
  return m_input ? m_input->Right() : Restart();
}

int DRW_StepComClass::Begin() {
  CLI_CommandInit();
  const int answer = m_picksElements ? CLI_ResetSelect() : CLI_ResetSelectPrim();
  if (m_picksElements) CLI_SetSelPointCursor();
  m_step = 0;
  Prompt(0);
  return answer;
}

// The step does not advance, so on step 0 another Tab takes the pointer's new place.
int DRW_StepComClass::Tab(double x, double y) {
  if (!m_typedAt.x) return LButtonUpMove(x, y);
  const DRW_PointRef at = m_shownAt.x ? m_shownAt : m_typedAt;
  return TypedPreview(x, y, at.x, at.y, [&] { ShowFigure(); });
}

int DRW_StepComClass::Return(double x, double y) {
  if (!m_typedAt.x) return LButtonUp(x, y);
  return TypedFigure(x, y, m_typedAt.x, m_typedAt.y, [&] { MakeFigure(); });
}

int DRW_StepComClass::ShortCut(int item) {
  if (!m_flip || item != m_flipItem) return 0;
  *m_flip = *m_flip ? 0 : 1;
  return 1;
}

void DRW_StepComClass::SetAngle(double degrees) {
  if (m_presetAngle) *m_presetAngle = degrees;
}

void DRW_StepComClass::InputAngle(double radians) {
  if (m_presetAngle && m_takesPickedAngle) *m_presetAngle = DRW_RadToDeg(radians);
}

// Init is virtual, so a command's own version runs here; its answer is dropped in favour of
// m_restartAnswer.
int DRW_StepComClass::Restart() {
  Init();
  if (m_repaintOnRestart) CLI_RedrawWindow();
  return m_restartAnswer;
}

void DRW_StepComClass::Prompt(int step) const {
  // Next may step past the last entry: with three steps, going from 2 to 3 shows no prompt.
  if (step < 0 || step >= static_cast<int>(m_steps.size())) return;
  const DRW_Step& s = m_steps[step];
  if (s.text)
    CLI_OutputPrompt(const_cast<char*>(s.text), 0);
  else if (s.message)
    CLI_OutputMessage(s.message);
}

void DRW_StepComClass::Next() {
  ++m_step;
  Prompt(m_step);
}

void DRW_StepComClass::Advance(double x, double y) {
  Next();
  CLI_SetFixPoint(x, y);
}

int DRW_StepComClass::TakePoint(double x, double y, double* px, double* py, bool dot) {
  *px = x, *py = y;
  Advance(x, y);
  if (dot) CLI_DotRubber(x, y, 1.0);
  return 0;
}

// The count is lowered before the redraw, so the rubber is drawn without the dropped point. With
// closeAt 2, going from 3 to 2 closes the finish button.
int DRW_StepComClass::DropPoint(int32_t* count, int closeAt, bool redrawThere, double x, double y) {
  if (*count <= 0) return 0;
  if (--*count == 0) {
    Init();
    return 0;
  }
  const bool closes = *count == closeAt;
  if (closes) CLI_CloseTerminateButton();
  if (!closes || redrawThere) LButtonUpMove(x, y);
  return 0;
}

int DRW_StepComClass::FinishedAt(double x, double y) {
  CLI_SetFixPoint(x, y);
  Init();
  CLI_CloseTerminateButton();
  return 1;
}

int DRW_StepComClass::BackByStep(double x, double y) {
  if (m_step <= 0 || m_step >= static_cast<int>(m_steps.size())) return 0;
  const DRW_Step& from = m_steps[m_step];
  if (from.back <= 0) {
    Init();
    return 0;
  }
  // Set before the move call, so the preview drawn is that of the step returned to. Whether to
  // prompt is read from the step being left.
  m_step = from.back;
  if (from.promptOnBack) Prompt(m_step);
  LButtonUpMove(x, y);
  return 0;
}

bool DRW_StepComClass::Checked(const std::vector<DRW_Check>& checks) const {
  for (const DRW_Check& c : checks) {
    // With kCheckSize, -5 against a least of 1 is tested as 5 and passes. A turn check ignores the
    // least.
    const double v = (c.rules & kCheckSize) ? std::fabs(*c.value) : *c.value;
    const bool passes = (c.rules & kCheckTurn) ? !DRW_NoTurn(v) : (c.rules & kCheckAtLeast) ? v >= c.least : v > c.least;
    if (passes) continue;
    if (c.error)
      CLI_OutputError(const_cast<char*>(c.error), 0);
    else
      CLI_OutputMessage(c.message);
    return false;
  }
  return true;
}

int DRW_StepComClass::ParamList(char** labels) {
  // The box holds at most six fields; entries beyond the sixth are neither shown nor set.
  const int n = static_cast<int>(m_fields.size() < 6 ? m_fields.size() : 6);
  for (int i = 0; i < n; ++i) labels[i] = const_cast<char*>(m_fields[i].label);
  return n;
}

// Only ones are written, so the caller must hand in flags already cleared.
int DRW_StepComClass::ParamMask(int* flags) {
  for (size_t i = 0; i < m_fields.size() && i < 6; ++i)
    if (m_fields[i].rules & kFieldLocked) flags[i] = 1;
  return 0;
}

int DRW_StepComClass::GetParam(double* values) {
  for (size_t i = 0; i < m_fields.size() && i < 6; ++i) {
    const DRW_Field& f = m_fields[i];
    if (f.whole)
      values[i] = *f.whole;
    else if (f.rules & kFieldDegrees)
      values[i] = Member(f) / kStepTwoPi * 360.0;
    else
      values[i] = f.factor * Member(f);
  }
  return 0;
}

void DRW_StepComClass::SetParam(double* values) {
  TakeFields(values);
  // Runs even when TakeFields refused the whole box, so Typed may find the members unchanged.
  if (m_input) m_input->Typed();
}

void DRW_StepComClass::TakeFields(const double* values) {
  // An infinity or a NaN anywhere in the box leaves every field as it was.
  for (size_t i = 0; i < m_fields.size() && i < 6; ++i)
    if (!(m_fields[i].rules & kFieldShownOnly) && !IsNumber(values[i])) return;
  for (size_t i = 0; i < m_fields.size() && i < 6; ++i) {
    const DRW_Field& f = m_fields[i];
    if (f.rules & kFieldShownOnly) continue;
    if (f.whole) {
      SetWhole(f, values[i]);
      continue;
    }
    double v = 0;
    // A refused value leaves its own field alone and the others go on. Fields are set in order, so
    // an under limit that points to an earlier field compares with its new value. The factor is
    // not divided out.
    if (Taken(f, values[i], &v)) Member(f) = v;
  }
}
