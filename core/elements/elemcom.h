// What every building-element command shares: its sizes kept in the
// command settings (current values, preset number, four presets), the
// preset shortcut menu with its size dialog, and the insertion of an
// element object with its outline prim and system attributes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/cmdsteps.h"
#include "core/commands/elempreset.h"
#include "platform/base/wintypes.h"

// The values of a settings key padded with zeros to eight, and written back
// within the key's own count (the settings keep each key's count).
std::vector<double> ELM_KeyValues(const char* section, const char* key);
void ELM_PutKeyValues(const char* section, const char* key, const std::vector<double>& in);
// The settings key of preset n: "type_n".
std::string ELM_TypeKey(int n);
// A typed repeat or division count brought into 1 to 1000.
int16_t ELM_ClampCount(double v);

// A value of a settings key: the key's value i, or a spare when the section
// or key is missing (so a caller never dereferences nothing).
double& ELM_Setting(const char* section, const char* key, size_t i);
// The field setting of value I of a section's "param".
template <const char* Section, int I>
double& ELM_ParamAt() {
  return ELM_Setting(Section, "param", I);
}

// One column of a preset label: its format ("厚:%.0f "), the bytes of its
// fixed prefix ("厚:" is 3) and the preset value it shows.
struct ELM_LabelColumn {
  const char* format;
  int prefix;
  int value;
};

// The label of preset n (1 to 4) of the four: the name and "(", then each
// column at its start, every column as wide as its prefix, the widest value
// among the presets and one byte; it ends after the last column.
std::string ELM_PresetLabel(const char* name, const std::vector<ELM_LabelColumn>& columns,
                            const CAD_ElemPresetRec presets[4], int n);

// The shortcut menu of an element command with presets: 取り消し (5000),
// the four presets' labels (5001-5004) and the settings item (5005).
void ELM_PresetShortCutMenu(const std::function<std::string(int)>& label, const char* settings = "設定．．．");

class ELM_ElementComClass : public DRW_StepComClass {
 public:
  // section: the settings section; presetValues: how many of a preset's
  // values it holds (they load into the first "param" values); name: the
  // preset name before its number ("壁" gives "壁１"); dialog: the size
  // dialog's template.
  ELM_ElementComClass(const char* section, int presetValues, const char* name, std::vector<ELM_LabelColumn> columns,
                      const char* dialog, int shortCutAnswer);

  int GetPreset(int n, CAD_ElemPresetRec* out);
  int SetPreset(int n, CAD_ElemPresetRec preset);
  // The current preset number, 1 to 4.
  int PresetNumber() const;
  // The menu item text of preset n.
  std::string PresetLabel(int n);
  int PresetValues() const { return m_presetValues; }
  const char* DialogTemplate() const { return m_dialog; }

  int RButtonDown(double x, double y) override;
  int ShortCut(int item) override;
  int GetParam(double* values) override;

 protected:
  // The current preset's values into the current parameters.
  void LoadPreset();
  double& Param(size_t i) { return ELM_Setting(m_section, "param", i); }

  const char* m_section;
  int m_presetValues;
  const char* m_name;
  std::vector<ELM_LabelColumn> m_columns;
  const char* m_dialog;
  int m_shortCutAnswer;
  int m_dialogInstance = 0;  // which object of a template shared by two commands
};

// Runs the size dialog of the command modally (its presets in the fields,
// written back on OK); the dialog result flag tells how it ended.
void ELM_RunSizeDialog(ELM_ElementComClass* command, int instance = 0);

// The element's object and its prim begun: a drawing layer, the type,
// the object and a current prim with the current colour, line style and
// (with pattern) pattern and the hidden-line flags. The object's index, or
// -1 when a step failed; an object inserted before the failure is taken
// out again, so no element object stays empty.
LONG ELM_BeginElement(const char* typeName, int hideMyself, int hidePartner, bool pattern = true);
// Another prim of the current element object with the current colour and
// line style; false when it cannot be made.
bool ELM_NextPrim();
// The system attributes of the current object of the type: entry 0 its
// default, then the values in table order (as many as the kind's table
// has written entries and values are given); an attribute type missing
// from the project is skipped.
void ELM_WriteAttributes(const char* typeName, const std::vector<std::string>& values);
// One system attribute by its name (without "TKMD:"), skipped when missing.
void ELM_SetAttribute(const char* typeName, const char* name, const char* text, int copy, int mask, int seq);
// The corners 1 to 4 of a band of the width along the line from the first
// to the second point: lengthened by e1 before the first point and e2
// beyond the second (a negative one shortens), its centre line moved by
// shift to the right; corners 1 and 4 on the right. false when the points
// coincide.
bool ELM_BandOutline(double x1, double y1, double x2, double y2, double width, double e1, double e2, double shift,
                     double* corners);
// The side shift of a band dragged to the cursor: none within one width
// of the line, else the face away from the cursor at the offset.
double ELM_SideShift(double x1, double y1, double x2, double y2, double x, double y, double width, double offset);
// The closed outline of four corners as a rubber band, and into the prim.
void ELM_ClosedRubber(const double* corners);
void ELM_ClosedOutline(const double* corners);
// A size as an attribute text: no decimals.
std::string ELM_Size(double v);
