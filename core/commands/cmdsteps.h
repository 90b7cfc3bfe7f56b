// The one helper of the interactive commands: what a command states as
// data -- its parameter box, its point steps, its Return checks, where its
// typed figure starts, its switch key, its angle presets and its saved
// settings -- is declared once, in the command's constructor, and read
// here. The command class keeps its own name and global object and writes
// as code only what is its own: its rubber bands, its refusals and the
// figure it makes.
//
// A command derives from DRW_StepComClass alone (beside it at most a
// member block or an input, DRW_StepInput) and fills the lists:
// - m_fields, the parameter box in field order: the label, the member the
//   field shows, whether it is locked, the lowest value a typed entry may
//   take, and the degree and whole-number rules.
// - m_steps, the point steps from 0: the prompt each step shows and the
//   step Back Space returns to from it.
// - m_checks, what Return refuses before it takes a typed figure, each
//   with the message number (or error text) it answers.
// From them come ParamList, ParamMask, GetParam and SetParam, Init (a new
// undo step, the selection reset, step 0 and its prompt) and BackSpace;
// RButtonDown restarts. Tab is LButtonUpMove and Return is LButtonUp, as
// the drawing protocol has them, unless m_typedAt names the typed figure's
// first point (then ShowFigure and MakeFigure); ShortCut, UseAngle,
// SetAngle, InputAngle, SaveParams and LoadParams do nothing until
// m_flip, m_presetAngle and m_saved say otherwise.
//
// The fields and checks point into the command object itself, so a step
// command is never copied.
#pragma once

#include <cstdint>
#include <vector>

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

// Rules of a parameter field.
enum : uint32_t {
  kFieldLocked = 1,     // shown but not editable (SetParam still gets the value last shown)
  kFieldAbove = 2,      // a typed value is taken only above `least`
  kFieldAtLeast = 4,    // a typed value is taken only from `least` up
  kFieldDegrees = 8,    // the member holds radians, the box shows degrees
  kFieldClamp = 16,     // a whole number beyond its range is brought into it
  kFieldShownOnly = 32, // SetParam never sets the member
};

// A saved setting, looked up at each use (the settings can be reloaded).
using DRW_Setting = double& (*)();

// One field of the parameter box. When a typed value is not a number (an
// infinity or a NaN), SetParam takes none of the box.
struct DRW_Field {
  const char* label = nullptr;
  double* value = nullptr;   // the member shown, or
  int32_t* whole = nullptr;  // a whole-number member: the typed value loses its fraction
  uint32_t rules = 0;
  double least = 0;               // with kFieldAbove or kFieldAtLeast; for whole numbers, the smallest
  double most = 0;                // whole numbers: the greatest taken
  const double* under = nullptr;  // when set, a typed value is taken only below this member
  double factor = 1.0;            // the box shows the member times this
  DRW_Setting setting = nullptr;  // in place of value: a saved setting
};

// Any typed number is taken.
inline DRW_Field DRW_Typed(const char* label, double* member) {
  DRW_Field f;
  f.label = label, f.value = member;
  return f;
}
// A typed number is taken above the least (a radius above 1).
inline DRW_Field DRW_Above(const char* label, double* member, double least) {
  DRW_Field f = DRW_Typed(label, member);
  f.rules = kFieldAbove, f.least = least;
  return f;
}
// A typed number is taken from the least up.
inline DRW_Field DRW_AtLeast(const char* label, double* member, double least) {
  DRW_Field f = DRW_Typed(label, member);
  f.rules = kFieldAtLeast, f.least = least;
  return f;
}
// Shown, never typed: the member times the factor (a diameter of a radius).
inline DRW_Field DRW_Shown(const char* label, double* member, double factor = 1.0) {
  DRW_Field f = DRW_Typed(label, member);
  f.rules = kFieldLocked | kFieldShownOnly, f.factor = factor;
  return f;
}
// The field locked in the box; SetParam still takes what it last showed.
inline DRW_Field DRW_Locked(DRW_Field f) {
  f.rules |= kFieldLocked;
  return f;
}
// A member in radians shown and typed in degrees.
inline DRW_Field DRW_Degrees(const char* label, double* radians) {
  DRW_Field f = DRW_Typed(label, radians);
  f.rules = kFieldDegrees;
  return f;
}
// A whole number from least to most; beyond them the typed value is
// refused, or brought to the nearer end with clamp.
inline DRW_Field DRW_Whole(const char* label, int32_t* member, double least, double most, bool clamp) {
  DRW_Field f;
  f.label = label, f.whole = member, f.least = least, f.most = most;
  f.rules = clamp ? uint32_t(kFieldClamp) : 0u;
  return f;
}

// The field shows and takes a saved setting in place of a member (the
// settings can be reloaded, so the place is asked for each time).
inline DRW_Field DRW_OnSetting(DRW_Field f, DRW_Setting setting) {
  f.value = nullptr, f.setting = setting;
  return f;
}

// One point step: its prompt, and where Back Space goes from it.
struct DRW_Step {
  DWORD message = 0;            // the prompt (CLI_OutputMessage), or
  const char* text = nullptr;   // a fixed prompt (CLI_OutputPrompt)
  int back = 0;                 // the step Back Space returns to; 0 restarts with Init
  bool promptOnBack = true;     // returning there shows that step's prompt again
};
inline DRW_Step DRW_Prompt(DWORD message, int back = 0, bool promptOnBack = true) {
  DRW_Step s;
  s.message = message, s.back = back, s.promptOnBack = promptOnBack;
  return s;
}
inline DRW_Step DRW_PromptText(const char* text, int back = 0, bool promptOnBack = true) {
  DRW_Step s;
  s.text = text, s.back = back, s.promptOnBack = promptOnBack;
  return s;
}

// Rules of a check.
enum : uint32_t {
  kCheckAtLeast = 1,  // the value may equal the least
  kCheckSize = 2,     // the size (absolute value) is checked
  kCheckTurn = 4,     // a sweep in degrees, refused at about none or a whole turn (no least)
};

// One refusal: the member must lie above the least, else the message (or
// the error text) is shown and the figure is not taken.
struct DRW_Check {
  const double* value = nullptr;
  double least = 0;
  DWORD message = 0;
  const char* error = nullptr;
  uint32_t rules = 0;
};
inline DRW_Check DRW_Refuse(const double* member, double least, DWORD message, uint32_t rules = 0) {
  DRW_Check c;
  c.value = member, c.least = least, c.message = message, c.rules = rules;
  return c;
}
// A sweep in degrees of about none or a whole turn is refused with the
// message (an arc with chord, a fan).
inline DRW_Check DRW_RefuseNoTurn(const double* sweepDeg, DWORD message) {
  return DRW_Refuse(sweepDeg, 0, message, kCheckTurn);
}
inline DRW_Check DRW_RefuseText(const double* member, double least, const char* error, uint32_t rules = 0) {
  DRW_Check c;
  c.value = member, c.least = least, c.error = error, c.rules = rules;
  return c;
}

// A command's block of the parameter sets: its saved settings, 8 bytes
// each in order. Save answers the size (nothing written without a buffer);
// Load reads only a block of at least that size, else reads nothing and
// answers 0.
int DRW_SaveValues(char* buffer, const std::vector<DRW_Setting>& values);
int DRW_LoadValues(const char* buffer, int length, const std::vector<DRW_Setting>& values);

// What a command says: a message number, or with a text that error.
struct DRW_Say {
  DWORD message = 0;
  const char* error = nullptr;
};
void DRW_Tell(const DRW_Say& say);

// Where a command keeps a point: its two members.
struct DRW_PointRef {
  double* x = nullptr;
  double* y = nullptr;
};

class DRW_StepComClass;

// The input the commands of one figure share (a line's two points, a
// polygon's points), taken beside the helper; made with the command, it
// puts itself in m_input and the helper hands it these calls (each default
// the helper's own; the command's own overrides still come first).
class DRW_StepInput {
 public:
  explicit DRW_StepInput(DRW_StepComClass* command);
  virtual int Start();                         // Init
  virtual int Click(double, double) { return 0; }  // LButtonUp
  virtual int Move(double, double) { return 0; }   // LButtonUpMove
  virtual int Back(double x, double y);        // BackSpace
  virtual int Right();                         // RButtonDown
  virtual int Abort() { return 0; }            // Cancel
  virtual int End() { return 0; }              // Term
  virtual void Show() {}                       // ShowFigure
  virtual void Make() {}                       // MakeFigure
  virtual void Typed() {}                      // after SetParam: what the box's values give

 protected:
  ~DRW_StepInput() = default;
  DRW_StepComClass& m_command;
};

class DRW_StepComClass : public CAD_DrawComClass {
 public:
  DRW_StepComClass() = default;
  DRW_StepComClass(const DRW_StepComClass&) = delete;
  DRW_StepComClass& operator=(const DRW_StepComClass&) = delete;

  // Each goes to m_input when the command took one, else to the helper's
  // own (Begin, BackByStep, Restart) or does nothing.
  int Init() override;
  int BackSpace(double x, double y) override;
  int RButtonDown(double, double) override;
  int LButtonUp(double x, double y) override { return m_input ? m_input->Click(x, y) : 0; }
  int LButtonUpMove(double x, double y) override { return m_input ? m_input->Move(x, y) : 0; }
  int Cancel() override { return m_input ? m_input->Abort() : 0; }
  int Term() override { return m_input ? m_input->End() : 0; }
  // With m_typedAt set, the figure typed in the box (ShowFigure, MakeFigure);
  // else the move and the click.
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  // With m_flip set, its key turns the member between 0 and 1 (answers 1).
  int ShortCut(int item) override;
  // With m_presetAngle set, the angle buttons set it (degrees), and with
  // m_takesPickedAngle the angle pick-up too (given in radians).
  int UseAngle() override { return m_presetAngle ? 1 : 0; }
  void SetAngle(double degrees) override;
  void InputAngle(double radians) override;
  // The command's block of the parameter sets, the settings of m_saved
  // (DRW_SaveValues); 0 without any.
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;
  int ParamList(char** labels) override;
  int ParamMask(int* flags) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;

  int32_t m_step = 0;

  // What the command's code and its input call.
  // A new undo step, the selection reset, step 0 and its prompt.
  int Begin();
  // Back Space by m_steps: to the step's `back`, or Init.
  int BackByStep(double x, double y);
  // Init, a repaint with m_repaintOnRestart; m_restartAnswer.
  int Restart();
  // Shows the step's prompt.
  void Prompt(int step) const;
  // The next step and its prompt.
  void Next();
  // The point is taken: the next step, its prompt, the point fixed.
  void Advance(double x, double y);
  // A point step: the point kept in (px, py), then Advance, and, with dot,
  // the point shown as a dot until the next move; 0 for the view.
  int TakePoint(double x, double y, double* px, double* py, bool dot = true);
  // A step that picks an element: pick(&picked) tries the click and gives
  // the view's answer; once it picked something, the next step and its
  // prompt.
  template <class Pick>
  int PickStep(Pick pick) {
    bool picked = false;
    const int answer = pick(&picked);
    if (picked) Next();
    return answer;
  }
  // Back Space of a command with an open number of points: the last of
  // the count goes; with none left the command restarts; when the count
  // falls to closeAt the finish button closes (and the rubber is drawn
  // again only with redrawThere); else the rubber is drawn again.
  int DropPoint(int32_t* count, int closeAt, bool redrawThere, double x, double y);
  // The figure is made: the command starts over for the next (its own
  // Init) and the view paints it.
  int Finished() {
    Init();
    return 1;
  }
  // A figure of an open number of points is made, closed by a click at
  // (x, y): the command starts over from that point, the finish button
  // closed, and the view paints it.
  int FinishedAt(double x, double y);
  // Return of a figure typed in the box: refused by the checks, else on
  // step 0 the point (x, y) taken as the first, (*px, *py); make() makes
  // the figure and the command starts over.
  template <class Make>
  int TypedFigure(double x, double y, double* px, double* py, Make make) {
    if (!Checked(m_checks)) return 0;
    if (m_step == 0) *px = x, *py = y;
    make();
    return Finished();
  }
  // Tab of a figure typed in the box: on step 0 the point taken as the
  // first, then show() shows the figure; 0 for the view.
  template <class Show>
  int TypedPreview(double x, double y, double* px, double* py, Show show) {
    if (m_step == 0) *px = x, *py = y;
    show();
    return 0;
  }
  // The checks in order; false after the first one that refuses has shown
  // its message.
  bool Checked(const std::vector<DRW_Check>& checks) const;
  // The figure typed in the box, for a command that names its first point
  // in m_typedAt: Tab shows it with ShowFigure (on step 0 the key's point
  // first taken into m_shownAt, or m_typedAt when that is unset), Return
  // makes it with MakeFigure after the checks (on step 0 the point taken
  // into m_typedAt) and starts over.
  virtual void ShowFigure() {
    if (m_input) m_input->Show();
  }
  virtual void MakeFigure() {
    if (m_input) m_input->Make();
  }
  DRW_PointRef m_typedAt, m_shownAt;
  std::vector<DRW_Setting> m_saved;
  // The switch key and the member it turns (F9, a direction).
  int32_t* m_flip = nullptr;
  int m_flipItem = 0;
  double* m_presetAngle = nullptr;  // degrees
  bool m_takesPickedAngle = false;

  DRW_StepInput* m_input = nullptr;
  std::vector<DRW_Field> m_fields;
  std::vector<DRW_Step> m_steps;
  std::vector<DRW_Check> m_checks;  // Return's
  void (*m_rightMenu)() = nullptr;  // the right button shows this menu instead of restarting
  bool m_repaintOnRestart = false;  // the right button repaints the view too (marks go)
  int m_restartAnswer = 0;          // and answers this (1: the drawing changed, as the editing commands say)
  // Init resets the whole selection, objects too (the commands that pick
  // elements), and shows the pointer that picks them.
  bool m_picksElements = false;

 private:
  // SetParam's own part: the fields take the box's values.
  void TakeFields(const double* values);
};
