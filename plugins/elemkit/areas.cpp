// The ceiling command (a closed area of the drawing round a picked edge)
// and the site command (a polygon of up to 500 picked points).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/primcreate.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/classlib/input.h"
#include "plugins/elemkit/cmdshared.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/vrml.h"

using elk::P2;

// Two drawing commands that share preset handling through ELK_PlaneComClass: four height and
// bottom pairs, of which m_cur holds the one in use. The ceiling finishes in a single click: it
// scans for an edge, has the core compute the closed area round it, and copies that boundary into
// a new object. The site gathers points click by click in m_x and m_y, with m_count as the fill
// level, until Term closes the polygon and creates the element. In both, Init returns the command
// to its first prompt, so it also runs after a finished shape.
ELK_CeilingComClass ELK_Ceiling;
ELK_SiteComClass ELK_Site;

// ---- What the ceiling and the site share --------------------------------------

void ELK_PlaneComClass::LoadPresets(const char* section) {
  // A short list overrides only what it holds: {120} changes the height and leaves the
  // constructor's bottom in place. The result must have at least four lists, as they are indexed
  // without a check.
  const auto lists = elk::ReadPresetLists(section, 2);
  for (int n = 0; n < 4; ++n) {
    const auto& v = lists[static_cast<size_t>(n)];
    if (v.size() > 0) m_presets[n].height = v[0];
    if (v.size() > 1) m_presets[n].bottom = v[1];
  }
}

int ELK_PlaneComClass::RButtonDown(double, double) {
  std::vector<std::vector<double>> values;
  // Height goes before bottom to match the order of the two format strings passed below.
  for (const ELK_PlanePreset& p : m_presets) values.push_back({p.height, p.bottom});
  elk::PopupPresetMenu(elk::PresetMenuTexts(MenuLabels(), {{"高さ:%.0f "}, {"下端:%.0f)"}}, values, {}, 80));
  return 0;
}

void ELK_PlaneComClass::SetParam(double* v) {
  // A zero or negative height is ignored and the current one kept, while the bottom accepts any
  // value. For example, {0, 2400} changes only the bottom. The presets themselves are not touched.
  if (v[0] > 0) m_cur.height = v[0];
  m_cur.bottom = v[1];
}

int ELK_PlaneComClass::ParamList(char** labels) {
  labels[0] = const_cast<char*>("高さ");
  labels[1] = const_cast<char*>("下端高さ");
  return 2;
}

int ELK_PlaneComClass::GetParam(double* v) {
  v[0] = m_cur.height, v[1] = m_cur.bottom;
  return 2;
}

namespace {

const char* const kCeilingPrompt = "［天井］天井を作成する領域の１辺を指定してください。";

}  // namespace

// ---- Ceiling ----------------------------------------------------------------

ELK_CeilingComClass::ELK_CeilingComClass() {
  const ELK_PlanePreset presets[4] = {{100, 2700}, {100, 3000}, {150, 2700}, {200, 2700}};
  std::copy(presets, presets + 4, m_presets);
  m_cur = m_presets[0];
}

int ELK_CeilingComClass::StartCommand(char*) {
  // Must come before m_cur is copied from m_presets[0], or the command would start with values
  // that predate the section's. m_preset counts from 1, the array from 0.
  LoadPresets("天井");
  // Walls and columns stay shown: their outlines bound the areas.
  elk::PrepareLayers(
      "天井",
      {{"ﾃﾞﾌｫﾙﾄﾚｲﾔ", 5}, {"通り芯", 4}, {"梁", 5}, {"床", 5}, {"屋根", 5}, {"開口", 4}, {"仕上げ", 5}, {"敷地", 5}});
  CLI_FitWindow();
  m_preset = 1;
  m_cur = m_presets[0];
  return 1;
}

int ELK_CeilingComClass::Init() {
  CLI_CommandInit();
  const int r = CLI_ResetSelectPrim();
  CLI_SetSelPointCursor();
  elk::Prompt(kCeilingPrompt);
  return r;
}

int ELK_CeilingComClass::LButtonUp(double x, double y) {
  LONG prim = 0, element = 0;
  char kind = 0;
  double values[8] = {};
  const LONG found = CLI_ScanElementPoint(x, y, &prim, &element, &kind, values, 0);
  if (found == 0) {
    elk::Error("［天井］選択できませんでした。");
    return 1;
  }
  if (found < 0) return 1;  // the core has named the candidates
  elk::Prompt(kCeilingPrompt);
  Mouse.Wait();
  const int area = CLI_CreateArea(element, prim, x, y, nullptr, 0);
  Mouse.BackCursor();
  if (area == -2) {
    elk::Error("［天井］図形が複雑なため、計算できませんでした。");
    return 1;
  }
  // The area data is started only when the area was computed with result 0. Every other failure
  // except -2 ends in this one message.
  if (area != 0 || CLI_StartAreaData() != 0) {
    elk::Error("［天井］閉領域が見つかりません。");
    return 1;
  }
  const LONG layer = CLI_GetDrawLayer();
  if (layer < 0) return 1;
  std::vector<CLI_ObjectTypeAttrTag> sys = {elk::Record(elk::kObjectNameAttr, "CEL:", 1, 1, 1)};
  std::vector<CLI_ObjectTypeAttrTag> user =
      elk::UserRecords(ELK_FormatVrmlText(0, m_cur.bottom, m_cur.height, 0, 0, 6));
  const LONG object =
      CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(elk::kCeilingLine)), 1, 2, sys.data(), user.data());
  // Becomes true only once the primitive is current and the boundary has been copied. Otherwise
  // the redraw and the return to the first prompt are skipped.
  bool drawn = false;
  if (object > 0 && CLI_SetCurObject(object) == 0) {
    const LONG p = CLI_InsertPrim();
    if (p >= 0 && CLI_SetCurPrim(p) == 0) {
      CLI_SetColor(7);
      CLI_SetLStyle(3);
      CLI_SetPattern(0);
      CLI_SetBack(7);
      double d[8];
      // Each call overwrites d with the next boundary piece, and 0 ends the loop. Kind 2 uses four
      // values as a line, kind 5 uses six as an arc; other kinds are read past without drawing.
      for (char k; (k = CLI_GetAreaData(d)) != 0;) {
        if (k == 2) CLI_DrawLine(d[0], d[1], d[2], d[3]);
        if (k == 5) CLI_DrawArc(d[0], d[1], d[2], d[3], d[4], d[5]);
      }
      drawn = true;
    }
  }
  CLI_CreateObjectEnd();
  if (drawn) {
    CLI_RedrawWindow();
    Init();
  }
  return 1;
}

const char* const* ELK_CeilingComClass::MenuLabels() const {
  static const char* const labels[4] = {"天井１", "天井２", "天井３", "天井４"};
  return labels;
}

// ---- Site -------------------------------------------------------------------

ELK_SiteComClass::ELK_SiteComClass() {
  const ELK_PlanePreset presets[4] = {{100, 0}, {100, 0}, {150, 0}, {200, 0}};
  std::copy(presets, presets + 4, m_presets);
  m_cur = m_presets[0];
}

int ELK_SiteComClass::StartCommand(char*) {
  LoadPresets("敷地");
  elk::PrepareLayers(
      "敷地",
      {{"ﾃﾞﾌｫﾙﾄﾚｲﾔ", 5}, {"通り芯", 5}, {"梁", 5}, {"床", 5}, {"天井", 5}, {"屋根", 5}, {"開口", 5}, {"仕上げ", 5}});
  CLI_PickMode(8, 0.0, 0);
  m_preset = 1;
  m_cur = m_presets[0];
  return 1;
}

int ELK_SiteComClass::Init() {
  CLI_CommandInit();
  const int r = CLI_ResetSelectPrim();
  // Forgets the points taken so far, so anything still needed from them must be copied before Init
  // is called.
  m_count = 0;
  const unsigned bytes = kMaxPoints * sizeof(double);
  m_x = static_cast<double*>(CLI_AllocateMemory(bytes));
  m_y = static_cast<double*>(CLI_AllocateMemory(bytes));
  elk::Prompt("［敷地］敷地の始点を指定してください。");
  return r;
}

int ELK_SiteComClass::LButtonUp(double x, double y) {
  // Without its point memory the command takes no point.
  if (!m_x || !m_y) return 0;
  // Giving the last point again ends the polygon. A, B, C, C closes a triangle, while A, B, B is
  // ignored because two points enclose nothing. Return passes through here too, so it can end the
  // polygon in the same way.
  if (m_count > 0 && std::fabs(x - m_x[m_count - 1]) < 1e-10 && std::fabs(y - m_y[m_count - 1]) < 1e-10) {
    if (m_count < 3) return 0;
    Term();
    CLI_SetFixPoint(x, y);
    return 1;
  }
  // The last slot stays free for the closing point that Term may append; filling it here would let
  // Term write past the arrays.
  if (m_count < kMaxPoints - 1) {
    m_x[m_count] = x, m_y[m_count] = y;
    ++m_count;
    CLI_SetFixPoint(x, y);
  } else {
    elk::Error("［敷地］指定座標数の制限を越えました。");
  }
  if (m_count > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "［敷地］敷地の%d点を指定してください。", m_count + 1);
    elk::Prompt(text);
    LButtonUpMove(x, y);
  }
  // The third point is the first that allows a closed shape. BackSpace closes the button on
  // dropping to two points, so it can open here again.
  if (m_count == 3 && !CLI_IsTerminateButtonOpen()) CLI_OpenTerminateButton("敷地", "終了");
  return 0;
}

int ELK_SiteComClass::LButtonUpMove(double x, double y) {
  if (m_count <= 0 || !m_x || !m_y) return 0;
  // The whole outline is rebuilt on each move: fixed edges as marker lines from the first point,
  // then a rubber line from the last point to the cursor. With one point there is only the rubber
  // line.
  CLI_InitMarker();
  CLI_MoveMarker(m_x[0], m_y[0], 1.0);
  for (int k = 1; k < m_count; ++k) CLI_LineMarker(m_x[k], m_y[k], 1.0);
  CLI_LineRubber(m_x[m_count - 1], m_y[m_count - 1], x, y, 1.0);
  return 0;
}

int ELK_SiteComClass::Tab(double x, double y) { return LButtonUpMove(x, y); }
int ELK_SiteComClass::Return(double x, double y) { return LButtonUp(x, y); }

int ELK_SiteComClass::BackSpace(double x, double y) {
  if (m_count <= 0) return 0;
  --m_count;
  // With no points left, Init brings back the prompt for the starting point.
  if (m_count == 0)
    Init();
  else if (m_count == 2)
    CLI_CloseTerminateButton();
  else
    LButtonUpMove(x, y);
  return 0;
}

int ELK_SiteComClass::Term() {
  if (m_count <= 0 || !m_x || !m_y) return 0;
  // Closes the outline by repeating the first point, unless the last already lies within 0.001 of
  // it on both axes. (0,0), (10,0), (10,10) becomes four points ending at (0,0).
  if (std::fabs(m_x[m_count - 1] - m_x[0]) > 0.001 || std::fabs(m_y[m_count - 1] - m_y[0]) > 0.001) {
    m_x[m_count] = m_x[0], m_y[m_count] = m_y[0];
    ++m_count;
  }
  std::vector<P2> points;
  // The local copy is complete before Init resets the count and replaces both arrays.
  for (int k = 0; k < m_count; ++k) points.push_back(P2{m_x[k], m_y[k]});
  CLI_PrimAttrTag attr{3, 0, 14, 0, 0, 1, 0};
  elk::CreatePolylineElement(elk::kSite, {elk::Record(elk::kObjectNameAttr, "SITE:", 1, 1, 1)},
                             ELK_FormatVrmlText(m_cur.height, m_cur.bottom, 0, 0, 0, 6), points, attr);
  Init();
  CLI_CloseTerminateButton();
  return 1;
}

const char* const* ELK_SiteComClass::MenuLabels() const {
  static const char* const labels[4] = {"敷地１", "敷地２", "敷地３", "敷地４"};
  return labels;
}
