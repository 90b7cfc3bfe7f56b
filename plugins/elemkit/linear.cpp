// The girder and square column commands: a girder from two points and a
// drag to its side, a column at a point with a drag to its corner.
#include <algorithm>
#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/pickscan.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "plugins/elemkit/cmdshared.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/vrml.h"

using elk::P2;

ELK_GirderComClass ELK_Girder;
ELK_ColumnComClass ELK_Column;

namespace {

void RubberPolygon(const P2 p[5]) {
  CLI_MoveRubber(p[0].x, p[0].y, 1.0);
  for (int k = 1; k < 5; ++k) CLI_LineRubber(p[k].x, p[k].y, 1.0);
}

const std::vector<elk::LayerMode> kGirderModes = {{"ﾃﾞﾌｫﾙﾄﾚｲﾔ", 5}, {"壁", 5},   {"床", 5},     {"天井", 5},
                                                  {"屋根", 5},      {"開口", 5}, {"仕上げ", 5}, {"敷地", 5}};
const std::vector<elk::LayerMode> kColumnModes = {{"ﾃﾞﾌｫﾙﾄﾚｲﾔ", 5}, {"壁", 5},   {"梁", 5},     {"床", 5},  {"天井", 5},
                                                  {"屋根", 5},      {"開口", 5}, {"仕上げ", 5}, {"敷地", 5}};

}  // namespace

// ---- Girder -----------------------------------------------------------------

ELK_GirderComClass::ELK_GirderComClass() {
  const ELK_GirderPreset presets[4] = {
      {300, 100, 600, 3900}, {400, 100, 800, 3700}, {350, 100, 600, 3900}, {350, 100, 800, 3700}};
  std::copy(presets, presets + 4, m_presets);
  m_cur = m_presets[0];
}

int ELK_GirderComClass::StartCommand(char*) {
  const auto lists = elk::ReadPresetLists("梁", 4);
  for (int n = 0; n < 4; ++n) {
    const auto& v = lists[static_cast<size_t>(n)];
    if (v.empty()) continue;
    double* f[4] = {&m_presets[n].width, &m_presets[n].offset, &m_presets[n].depth, &m_presets[n].bottom};
    for (size_t k = 0; k < v.size() && k < 4; ++k) *f[k] = v[k];
  }
  elk::PrepareLayers("梁", kGirderModes);
  CLI_PickMode(8, 0.0, 0);
  m_preset = 1;
  m_cur = m_presets[0];
  return 1;
}

int ELK_GirderComClass::Init() {
  CLI_CommandInit();
  const int r = CLI_ResetSelect();
  m_shift = 0;
  m_state = 0;
  elk::Message(2040);
  return r;
}

void ELK_GirderComClass::Rubber() {
  P2 poly[5];
  if (elk::GirderOutline(m_start, m_end, m_shift, m_cur.width, poly)) RubberPolygon(poly);
}

void ELK_GirderComClass::Create() {
  P2 poly[5];
  if (!elk::GirderOutline(m_start, m_end, m_shift, m_cur.width, poly)) return;
  std::vector<CLI_ObjectTypeAttrTag> sys = {elk::Record(elk::kObjectNameAttr, "GIR:", 1, 1, 1),
                                            elk::Record("梁巾", elk::Num(m_cur.width), 1, 1, 0),
                                            elk::Record("寄寸", elk::Num(m_cur.offset), 1, 1, 0)};
  CLI_PrimAttrTag attr{3, 0, 5, 0, 0, 1, 1};
  elk::CreatePolylineElement(elk::kGirder, sys, ELK_FormatVrmlText(m_cur.depth, m_cur.bottom, 0, 0, 0, 5),
                             std::vector<P2>(poly, poly + 5), attr);
}

int ELK_GirderComClass::LButtonUp(double x, double y) {
  if (m_state == 0) {
    m_start = P2{x, y};
    m_state = 1;
    CLI_SetFixPoint(x, y);
    CLI_DotRubber(x, y, 1.0);
    elk::Message(2041);
    return 0;
  }
  if (m_state == 2) {
    Create();
    Init();
    CLI_SetFixPoint(m_end.x, m_end.y);
    return 1;
  }
  return 0;
}

int ELK_GirderComClass::LButtonUpMove(double x, double y) {
  if (m_state != 1) return 0;
  CLI_DotRubber(m_start.x, m_start.y, 1.0);
  m_end = P2{x, y};
  Rubber();
  return 0;
}

int ELK_GirderComClass::LButtonDown(double x, double y) {
  CAD_DrawComClass::LButtonDown(x, y);
  if (m_state != 1) return 0;
  m_end = P2{x, y};
  m_state = 2;
  CLI_SetFixPoint(x, y);
  elk::Message(2042);
  return 0;
}

int ELK_GirderComClass::LButtonDownMove(double x, double y) {
  if (m_state != 2) return 0;
  CLI_DotRubber(m_start.x, m_start.y, 1.0);
  CLI_DotRubber(m_end.x, m_end.y, 1.0);
  m_shift = elk::GirderShift(m_start, m_end, P2{x, y}, m_cur.width, m_cur.offset);
  Rubber();
  return 0;
}

int ELK_GirderComClass::Tab(double x, double y) { return LButtonUpMove(x, y); }

int ELK_GirderComClass::Return(double x, double y) {
  if (m_state == 0) {
    LButtonUp(x, y);
    return 1;
  }
  m_end = P2{x, y};
  CLI_SetFixPoint(x, y);
  Create();
  Init();
  return 1;
}

int ELK_GirderComClass::BackSpace(double x, double y) {
  if (m_state == 0) return 0;
  --m_state;
  if (m_state == 0) {
    Init();
  } else {
    elk::Message(2041);
    LButtonUpMove(x, y);
  }
  return 0;
}

int ELK_GirderComClass::RButtonDown(double, double) {
  static const char* const labels[4] = {"梁１", "梁２", "梁３", "梁４"};
  std::vector<std::vector<double>> values;
  for (const ELK_GirderPreset& p : m_presets) values.push_back({p.width, p.offset, p.depth, p.bottom});
  elk::PopupPresetMenu(
      elk::PresetMenuTexts(labels, {{"巾:%.0f "}, {"寄:%.0f "}, {"成:%.0f "}, {"下端:%.0f)"}}, values, {}, 80));
  return 0;
}

void ELK_GirderComClass::SetParam(double* v) {
  if (v[0] > 0) m_cur.width = v[0];
  m_cur.offset = v[1];
  if (v[2] > 0) m_cur.depth = v[2];
  m_cur.bottom = v[3];
}

int ELK_GirderComClass::ParamList(char** labels) {
  static const char* const kLabels[4] = {"梁巾", "寄寸", "梁成", "下端高さ"};
  for (int k = 0; k < 4; ++k) labels[k] = const_cast<char*>(kLabels[k]);
  return 4;
}

int ELK_GirderComClass::GetParam(double* v) {
  v[0] = m_cur.width, v[1] = m_cur.offset, v[2] = m_cur.depth, v[3] = m_cur.bottom;
  return 4;
}

// ---- Column -----------------------------------------------------------------

ELK_ColumnComClass::ELK_ColumnComClass() {
  const ELK_ColumnPreset presets[4] = {{500, 500, 100, 100, 4800, -300},
                                       {600, 600, 100, 100, 4800, -300},
                                       {700, 700, 100, 100, 4800, -300},
                                       {800, 800, 100, 100, 4800, -300}};
  std::copy(presets, presets + 4, m_presets);
  m_cur = m_presets[0];
}

int ELK_ColumnComClass::StartCommand(char*) {
  const auto lists = elk::ReadPresetLists("角柱", 6);
  for (int n = 0; n < 4; ++n) {
    const auto& v = lists[static_cast<size_t>(n)];
    ELK_ColumnPreset& p = m_presets[n];
    double* f[6] = {&p.sizeX, &p.sizeY, &p.offX, &p.offY, &p.height, &p.bottom};
    for (size_t k = 0; k < v.size() && k < 6; ++k) *f[k] = v[k];
  }
  elk::PrepareLayers("柱", kColumnModes);
  CLI_PickMode(8, 0.0, 0);
  m_preset = 2;
  m_cur = m_presets[1];
  return 1;
}

int ELK_ColumnComClass::Init() {
  CLI_CommandInit();
  const int r = CLI_ResetSelect();
  m_sx = m_sy = 0;
  m_state = 0;
  elk::Message(2000);
  return r;
}

void ELK_ColumnComClass::Rubber() {
  P2 poly[5];
  if (elk::ColumnOutline(m_ref, m_sx, m_sy, m_angle, m_cur.sizeX, m_cur.sizeY, poly)) RubberPolygon(poly);
}

int ELK_ColumnComClass::Create() {
  P2 poly[5];
  if (!elk::ColumnOutline(m_ref, m_sx, m_sy, m_angle, m_cur.sizeX, m_cur.sizeY, poly)) return 0;
  std::vector<CLI_ObjectTypeAttrTag> sys = {elk::Record(elk::kObjectNameAttr, "SCOL:", 1, 1, 1),
                                            elk::Record("Ｘ方向寸法", elk::Num(m_cur.sizeX), 1, 1, 0),
                                            elk::Record("Ｙ方向寸法", elk::Num(m_cur.sizeY), 1, 1, 0),
                                            elk::Record("Ｘ方向寄寸", elk::Num(m_cur.offX), 1, 1, 0),
                                            elk::Record("Ｙ方向寄寸", elk::Num(m_cur.offY), 1, 1, 0)};
  CLI_PrimAttrTag attr{3, 0, 2, 0, 0, 1, 1};
  return elk::CreatePolylineElement(elk::kSquareColumn, sys, ELK_FormatVrmlText(m_cur.height, m_cur.bottom, 0, 0, 0, 0),
                                    std::vector<P2>(poly, poly + 5), attr) > 0;
}

int ELK_ColumnComClass::LButtonUpMove(double x, double y) {
  if (m_state != 0) return 1;
  m_ref = P2{x, y};
  Rubber();
  return 1;
}

int ELK_ColumnComClass::LButtonDown(double x, double y) {
  CAD_DrawComClass::LButtonDown(x, y);
  if (m_state != 0) return 0;
  m_ref = P2{x, y};
  m_state = 1;
  elk::Message(2001);
  CLI_SetFixPoint(x + m_sx, y + m_sy);
  return 0;
}

int ELK_ColumnComClass::LButtonDownMove(double x, double y) {
  if (m_state != 1) return 1;
  elk::ColumnShift(m_ref, P2{x, y}, m_angle, m_cur.sizeX, m_cur.sizeY, m_cur.offX, m_cur.offY, &m_sx, &m_sy);
  Rubber();
  return 1;
}

int ELK_ColumnComClass::LButtonUp(double, double) {
  if (m_state != 1) return 0;
  if (m_cur.sizeX <= 1e-10 || m_cur.sizeY <= 1e-10) {
    elk::Message(2002);
    Init();
    return 0;
  }
  const int made = Create();
  Init();
  return made ? 1 : 0;
}

int ELK_ColumnComClass::Tab(double x, double y) { return LButtonUpMove(x, y); }

int ELK_ColumnComClass::Return(double x, double y) {
  if (m_state == 0) {
    m_ref = P2{x, y};
    CLI_SetFixPoint(x + m_sx, y + m_sy);
    if (m_cur.sizeX <= 1e-10 || m_cur.sizeY <= 1e-10)
      elk::Message(2002);
    else
      Create();
    Init();
  } else {
    LButtonUp(x, y);
  }
  return 1;
}

int ELK_ColumnComClass::BackSpace(double, double) {
  if (m_state == 1) Init();
  return 0;
}

int ELK_ColumnComClass::RButtonDown(double, double) {
  static const char* const labels[4] = {"角柱１", "角柱２", "角柱３", "角柱４"};
  std::vector<std::vector<double>> values;
  for (const ELK_ColumnPreset& p : m_presets) values.push_back({p.sizeX, p.sizeY, p.offX, p.offY, p.height, p.bottom});
  elk::PopupPresetMenu(elk::PresetMenuTexts(
      labels, {{"X:%.0f "}, {"Y:%.0f "}, {"X寄:%.0f "}, {"Y寄:%.0f "}, {"高:%.0f "}, {"下端:%.0f)", true}}, values, {},
      80));
  return 0;
}

void ELK_ColumnComClass::SetParam(double* v) {
  if (v[0] > 0) m_cur.sizeX = v[0];
  if (v[1] > 0) m_cur.sizeY = v[1];
  m_cur.offX = v[2];
  m_cur.offY = v[3];
  if (v[4] > 0) m_cur.height = v[4];
  m_cur.bottom = v[5];
}

// The core's box holds six values: the angle comes through SetAngle from
// the core's angle setting, as UseAngle asks.
int ELK_ColumnComClass::ParamList(char** labels) {
  static const char* const kLabels[6] = {"寸法Ｘ", "寸法Ｙ", "寄りＸ", "寄りＹ", "高さ", "下端高さ"};
  for (int k = 0; k < 6; ++k) labels[k] = const_cast<char*>(kLabels[k]);
  return 6;
}

int ELK_ColumnComClass::GetParam(double* v) {
  v[0] = m_cur.sizeX, v[1] = m_cur.sizeY, v[2] = m_cur.offX, v[3] = m_cur.offY;
  v[4] = m_cur.height, v[5] = m_cur.bottom;
  return 6;
}
