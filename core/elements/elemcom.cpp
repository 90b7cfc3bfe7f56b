/*
 * Holds what the element commands share: access to stored settings and the four size presets, the
 * right-click menu that picks a preset, the insertion of an element with its attributes, and the
 * geometry of a band along two points. Presets are copied into the working parameters by
 * LoadPreset, and drawing reads those parameters, not the presets. To insert, ELM_BeginElement
 * must succeed first, because it makes the new object and primitive current for the outline and
 * attribute calls that follow.
 */
#include "core/elements/elemcom.h"

#include <cmath>
#include <cstring>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/styles.h"
#include "core/classlib/numtext.h"
#include "core/commands/params.h"
#include "core/elements/catalogue.h"
#include "platform/base/crtfmt.h"

namespace {

// The full-width digits of the preset names.
const char* const kDigits[4] = {"１", "２", "３", "４"};

}  // namespace

// Returns a copy of exactly eight values: a missing key gives zeros, a shorter list is padded with
// zeros and a longer one is cut. Changes to it reach the settings through ELM_PutKeyValues.
std::vector<double> ELM_KeyValues(const char* section, const char* key) {
  std::vector<double>* v = DRW_Param(section, key);
  std::vector<double> out = v ? *v : std::vector<double>{};
  out.resize(8, 0.0);
  return out;
}

void ELM_PutKeyValues(const char* section, const char* key, const std::vector<double>& in) {
  // Writes just the positions both lists have, so the stored list never changes length and an
  // unknown key is ignored.
  if (std::vector<double>* v = DRW_Param(section, key))
    for (size_t i = 0; i < v->size() && i < in.size(); ++i) (*v)[i] = in[i];
}

std::string ELM_TypeKey(int n) { return crt_format("type_%d", n); }

int16_t ELM_ClampCount(double v) {
  // The negated test also catches NaN, which becomes 1. Fractions are cut, so 2.9 gives 2, and the
  // limit of 1000 keeps the cast within 16 bits.
  if (!(v >= 1)) return 1;
  if (v > 1000) return 1000;
  return static_cast<int16_t>(v);
}

double& ELM_Setting(const char* section, const char* key, size_t i) {
  static double spare[8];
  std::vector<double>* v = DRW_Param(section, key);
  // An unknown key or index yields a spare slot set to zero, so callers can always read or assign;
  // what they assign there is not stored. Index 9 uses slot 1.
  if (!v || i >= v->size()) return spare[i % 8] = 0.0;
  return (*v)[i];
}

std::string ELM_PresetLabel(const char* name, const std::vector<ELM_LabelColumn>& columns,
                            const CAD_ElemPresetRec presets[4], int n) {
  std::string line = crt_format("%s(", name);
  for (const ELM_LabelColumn& c : columns) {
    double widest = 0;
    for (int i = 0; i < 4; ++i)
      if (presets[i].Values[c.value] > widest) widest = presets[i].Values[c.value];
    // The column is as wide as the widest of the four presets needs, which lines the labels up.
    // With values up to 1200 and a prefix of 2 the width is 2 + 4 + 1 = 7, so "X:600 " with its
    // six characters gets one more space.
    const size_t width = c.prefix + crt_format("%.0f", widest).size() + 1;
    std::string field = crt_format(c.format, presets[n - 1].Values[c.value]);
    // A value wider than the widest (a negative one) keeps its whole text.
    if (field.size() < width) field.append(width - field.size(), ' ');
    line += field;
  }
  return line;
}

ELM_ElementComClass::ELM_ElementComClass(const char* section, int presetValues, const char* name,
                                         std::vector<ELM_LabelColumn> columns, const char* dialog, int shortCutAnswer)
    : m_section(section),
      m_presetValues(presetValues),
      m_name(name),
      m_columns(std::move(columns)),
      m_dialog(dialog),
      m_shortCutAnswer(shortCutAnswer) {}

int ELM_ElementComClass::GetPreset(int n, CAD_ElemPresetRec* out) {
  if (n < 1 || n > 4 || !out) return 0;
  std::vector<double>* v = DRW_Param(m_section, ELM_TypeKey(n).c_str());
  *out = CAD_ElemPresetRec{};
  // A missing or short list leaves the remaining values at zero and still returns 1; failure means
  // a number outside 1 to 4 or a null target.
  if (v)
    for (size_t i = 0; i < v->size() && i < 4; ++i) out->Values[i] = (*v)[i];
  return 1;
}

int ELM_ElementComClass::SetPreset(int n, CAD_ElemPresetRec preset) {
  if (n < 1 || n > 4) return 0;
  if (std::vector<double>* v = DRW_Param(m_section, ELM_TypeKey(n).c_str()))
    for (size_t i = 0; i < v->size() && i < 4; ++i) (*v)[i] = preset.Values[i];
  return 1;
}

int ELM_ElementComClass::PresetNumber() const {
  int n = static_cast<int>(ELM_Setting(m_section, "no", 0));
  // An absent or out-of-range stored number falls back to preset 1, so the result can go straight
  // to GetPreset.
  return n < 1 || n > 4 ? 1 : n;
}

std::string ELM_ElementComClass::PresetLabel(int n) {
  CAD_ElemPresetRec presets[4];
  // All four presets are read even for one label, since the column widths depend on every one of
  // them.
  for (int i = 0; i < 4; ++i) GetPreset(i + 1, &presets[i]);
  return ELM_PresetLabel((std::string(m_name) + kDigits[n - 1]).c_str(), m_columns, presets, n);
}

void ELM_ElementComClass::LoadPreset() {
  CAD_ElemPresetRec p;
  if (!GetPreset(PresetNumber(), &p)) return;
  // Copies just the values the element's presets cover. A square column has four, so its angle,
  // parameter 4, survives a change of preset.
  for (int i = 0; i < m_presetValues; ++i) Param(i) = p.Values[i];
}

void ELM_PresetShortCutMenu(const std::function<std::string(int)>& label, const char* settings) {
  CLI_CreateShortCutMenu();
  CLI_SetShortCutMenuItem(5000, const_cast<char*>("取り消し"));
  CLI_SetShortCutMenuSeparator();
  for (int n = 1; n <= 4; ++n) {
    std::string text = label(n);
    // Item ids 5001 to 5004 stand for presets 1 to 4, between 5000 for cancel and 5005 for the
    // settings; ShortCut relies on this numbering.
    CLI_SetShortCutMenuItem(5000 + n, &text[0]);
  }
  CLI_SetShortCutMenuSeparator();
  CLI_SetShortCutMenuItem(5005, const_cast<char*>(settings));
  CLI_PopupShortCutMenu();
  CLI_DestroyShortCutMenu();
}

int ELM_ElementComClass::RButtonDown(double, double) {
  ELM_PresetShortCutMenu([&](int n) { return PresetLabel(n); });
  return 0;
}

int ELM_ElementComClass::ShortCut(int item) {
  if (item == 5000) {
    Init();
    return m_shortCutAnswer;
  }
  if (item >= 5001 && item <= 5004) ELM_Setting(m_section, "no", 0) = item - 5000;
  if (item == 5005) ELM_RunSizeDialog(this, m_dialogInstance);
  // Runs after the dialog as well as after a choice, so edits to the selected preset take effect
  // at once. Cancel has returned earlier and leaves the parameters alone.
  LoadPreset();
  return m_shortCutAnswer;
}

int ELM_ElementComClass::GetParam(double* values) {
  DRW_StepComClass::GetParam(values);
  return static_cast<int>(m_fields.size());
}

// ---- Insertion --------------------------------------------------------------------

namespace {

void Styles(bool pattern) {
  // A negative current value means there is nothing to apply, and the matching setter is not
  // called.
  if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
  if (CLI_GetCurLStyle() >= 0) CLI_SetLStyle(CLI_GetCurLStyle());
  if (pattern && CLI_GetCurPattern() >= 0) CLI_SetPattern(CLI_GetCurPattern());
}

const CAD_ElementKind* KindOfType(const char* typeName) {
  // Type names carry the five-character prefix "TKMD:", which the catalogue names lack, so the
  // comparison starts after it.
  for (const CAD_ElementKind& k : ELM_Catalogue())
    if (std::strcmp(typeName + 5, k.Name) == 0 && std::strncmp(typeName, "TKMD:", 5) == 0) return &k;
  return nullptr;
}

}  // namespace

LONG ELM_BeginElement(const char* typeName, int hideMyself, int hidePartner, bool pattern) {
  const short layer = CLI_GetDrawLayer();
  if (layer < 0) return -1;
  const short type = CLI_GetObjectTypeId(const_cast<char*>(typeName));
  if (type == 0) return -1;
  if (CLI_SetCurLayer(layer) != 0) return -1;
  const LONG object = CLI_InsertObject(type);
  if (object < 0) return -1;
  LONG prim = -1;
  // prim stays negative if no primitive was made, which tells the cleanup whether there is one to
  // delete. The object is deleted on each of these failures, so no empty element stays in the
  // drawing.
  if (CLI_SetCurObject(object) != 0 || (prim = CLI_InsertPrim()) < 0 || CLI_SetCurPrim(prim) != 0) {
    if (prim >= 0) CLI_DeletePrim(prim);
    CLI_DeleteObject(object);
    return -1;
  }
  Styles(pattern);
  CLI_SetHideMyself(hideMyself);
  CLI_SetHidePartner(hidePartner);
  return object;
}

// Starts a further primitive with the current colour and line style but no pattern. The current
// object must already be set, as ELM_BeginElement does.
bool ELM_NextPrim() {
  const LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return false;
  Styles(false);
  return true;
}

void ELM_SetAttribute(const char* typeName, const char* name, const char* text, int copy, int mask, int seq) {
  const short type = CLI_GetObjectTypeId(const_cast<char*>(typeName));
  if (type == 0) return;
  std::string attr = std::string("TKMD:") + name;
  const short id = CLI_GetSystemAttTypeId(type, &attr[0]);
  if (id == 0) return;
  std::string value = text ? text : "";
  CLI_SetSystemAttribute(id, &value[0], copy, mask, seq);
}

void ELM_WriteAttributes(const char* typeName, const std::vector<std::string>& values) {
  const CAD_ElementKind* k = KindOfType(typeName);
  if (!k) return;
  const int n = ELM_CountWrittenAttr(k->Kind);
  for (int i = 0; i < n; ++i) {
    const CAD_ElemAttrDef& a = k->Attrs[i];
    // Attribute 0 takes its default text, so the caller's values begin at attribute 1: with four
    // sizes, values[0] goes to Attrs[1] and values[3] to Attrs[4]. Writing ends when the values or
    // the kind's written attributes run out.
    if (i > 0 && static_cast<size_t>(i - 1) >= values.size()) break;
    const char* text = i == 0 ? a.Default : values[i - 1].c_str();
    ELM_SetAttribute(typeName, a.Name, text, a.Copy, a.NoEdit, a.Numbering);
  }
}

std::string ELM_Size(double v) { return strd(v, 0); }

bool ELM_BandOutline(double x1, double y1, double x2, double y2, double width, double e1, double e2, double shift,
                     double* c) {
  constexpr double kNone = 1e-10, kLittle = 0.001;
  const double dx = x2 - x1, dy = y2 - y1;
  // Coinciding points give no direction, and the division by the length below would fail. The
  // corner array is then left unwritten.
  if (std::fabs(dx) < kNone && std::fabs(dy) < kNone) return false;
  const double len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
  const double rx = uy, ry = -ux;  // the right-hand side, looking from the first point
  double ax = x1, ay = y1, bx = x2, by = y2;
  // A positive extension lengthens the band at its end, a negative one shortens it. From (0, 0) to
  // (1000, 0) with width 300 and e1 = 100 the corners are (-100, -150), (-100, 150), (1000, 150)
  // and (1000, -150).
  if (std::fabs(e1) > kLittle) ax -= ux * e1, ay -= uy * e1;
  if (std::fabs(e2) > kLittle) bx += ux * e2, by += uy * e2;
  if (std::fabs(shift) > kLittle) ax += rx * shift, ay += ry * shift, bx += rx * shift, by += ry * shift;
  const double h = width / 2;
  const double out[8] = {ax + rx * h, ay + ry * h, ax - rx * h, ay - ry * h,
                         bx - rx * h, by - ry * h, bx + rx * h, by + ry * h};
  for (int i = 0; i < 8; ++i) c[i] = out[i];
  return true;
}

double ELM_SideShift(double x1, double y1, double x2, double y2, double x, double y, double width, double offset) {
  const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
  if (len < 1e-10) return 0.0;
  const double cross = dx * (y - y1) - dy * (x - x1);  // negative on the right
  // The cross product over the length is the cursor's distance from the line; within one width the
  // band stays centred. With width 300 and offset 50, a cursor 400 to the left gives -(150 - 50) =
  // -100, which moves the band left and leaves 50 of it on the right.
  if (std::fabs(cross) / len <= width) return 0.0;
  return (cross < 0 ? 1 : -1) * (width / 2 - offset);
}

void ELM_ClosedRubber(const double* c) {
  CLI_MoveRubber(c[0], c[1], 1.0);
  // The index wraps at 4, so the fourth line returns to the first corner and closes the outline.
  for (int i = 1; i <= 4; ++i) CLI_LineRubber(c[(i % 4) * 2], c[(i % 4) * 2 + 1], 1.0);
}

void ELM_ClosedOutline(const double* c) {
  CLI_DrawMove(c[0], c[1]);
  for (int i = 1; i <= 4; ++i) CLI_DrawLine(c[(i % 4) * 2], c[(i % 4) * 2 + 1]);
}
