// The single-swing opening and fixed-window commands: the wall under the
// cursor found, the opening snapped onto its centre line, the side and
// hinge chosen by a drag, and an object of the symbol and the wall cut-out.
#include <cmath>
#include <cstring>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/primcreate.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"
#include "plugins/elemkit/cmdshared.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/vrml.h"

using elk::P2;
using elk::SymbolPart;

ELK_OpeningComClass ELK_SingleSwing(false);
ELK_OpeningComClass ELK_FixWindow(true);

namespace {

constexpr int kModeKey = 1365;

double Dist(P2 a, P2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
P2 Along(P2 a, P2 b, double d) {
  const double len = Dist(a, b);
  if (len < 1e-12) return a;
  return P2{a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len};
}

bool IsWallType(short type) {
  static const char* const kWalls[] = {"TKMD:壁（平面）", "TKMD:壁（断面）", "TKMD:間仕切壁（平面）",
                                       "TKMD:間仕切壁（断面）"};
  if (type == 0) return false;
  for (const char* name : kWalls)
    if (CLI_GetObjectTypeId(const_cast<char*>(name)) == type) return true;
  return false;
}

const char* DisplayText(short t) { return t == 0 ? "単線表示" : t == 1 ? "壁厚の1/2表示" : "表示無し"; }

// One prim of the opening object, current and styled.
void NewPrim(short lstyle) {
  const LONG p = CLI_InsertPrim();
  if (p < 0) return;
  CLI_SetCurPrim(p);
  CLI_SetColor(13);
  CLI_SetLStyle(lstyle);
  CLI_SetHideMyself(0);
  CLI_SetHidePartner(1);
}

void DrawQuadPrim(const P2 q[4]) {
  CLI_DrawMove(q[0].x, q[0].y);
  for (int k = 1; k < 4; ++k) CLI_DrawLine(q[k].x, q[k].y);
  CLI_DrawLine(q[0].x, q[0].y);
}

void RubberQuad(const P2 q[4]) {
  CLI_MoveRubber(q[0].x, q[0].y, 1.0);
  for (int k = 1; k < 4; ++k) CLI_LineRubber(q[k].x, q[k].y, 1.0);
  CLI_LineRubber(q[0].x, q[0].y, 1.0);
}

}  // namespace

ELK_OpeningComClass::ELK_OpeningComClass(bool fixedWindow) : m_fixed(fixedWindow) {
  if (fixedWindow) {
    m_presets[0] = {800, 0, 30, 10, 2640, 300, 0, 0, 0};
    m_presets[1] = {800, 0, 30, 10, 2640, 300, 0, 0, 0};
    m_presets[2] = {1000, 0, 30, 10, 2640, 300, 0, 0, 0};
    m_presets[3] = {1500, 0, 30, 10, 2640, 300, 0, 0, 0};
  } else {
    m_presets[0] = {900, 0, 30, 10, 2100, 0, 0, 0, 1};
    m_presets[1] = {1000, 0, 30, 10, 1500, 0, 0, 0, 1};
    m_presets[2] = {900, 900, 30, 10, 2100, 0, 0, 0, 1};
    m_presets[3] = {800, 400, 30, 10, 2640, 0, 0, 0, 1};
  }
  m_cur = m_presets[0];
  LoadWorking();
}

void ELK_OpeningComClass::LoadWorking() {
  m_work = m_cur;
  if (m_fixed) m_work.width2 = 0;
  m_total = m_fixed ? m_work.width1 : m_work.width1 + m_work.width2;
}

int ELK_OpeningComClass::StartCommand(char*) {
  const auto lists = elk::ReadPresetLists(m_fixed ? "FIX窓" : "片側開き", m_fixed ? 3 : 4);
  for (int n = 0; n < 4; ++n) {
    const auto& v = lists[static_cast<size_t>(n)];
    elk::OpeningRecord& r = m_presets[n];
    double* f4[4] = {&r.width1, &r.width2, &r.height, &r.sill};
    double* f3[3] = {&r.width1, &r.height, &r.sill};
    for (size_t k = 0; k < v.size(); ++k) *(m_fixed ? f3[k] : f4[k]) = v[k];
    if (m_fixed && !v.empty()) r.width2 = 0;
  }
  // Walls and columns stay shown so that walls can be found.
  elk::PrepareLayers("開口",
                     {{"ﾃﾞﾌｫﾙﾄﾚｲﾔ", 5}, {"梁", 5}, {"床", 5}, {"天井", 5}, {"屋根", 5}, {"仕上げ", 5}, {"敷地", 5}});
  CLI_PickMode(8, 0.0, 0);
  return 1;
}

int ELK_OpeningComClass::Init() {
  CLI_CommandInit();
  CLI_SetSelPointCursor();
  const int r = CLI_ResetSelect();
  CLI_SetAccelerator(kModeKey);
  m_wallPrim = m_prevWallPrim = -1;
  m_quadrant = 0;
  m_wall.angle = 0;
  m_state = 0;
  m_preset = m_lastPreset;
  m_mode = m_lastMode;
  m_offset = m_lastOffset;
  elk::Message(std::fabs(m_offset) > 0.001 ? Msg(2131, 2171) : Msg(2130, 2170));
  LoadWorking();
  return r;
}

bool ELK_OpeningComClass::FindWallAt(double x, double y) {
  LONG prim = -1, element = 0;
  double values[8] = {};
  const char kind = CLI_ScanSingleElementPoint(x, y, &prim, &element, values, 6);
  if (kind < 0) {
    m_wallPrim = -1;
    return false;
  }
  if (kind == 2 && CLI_SetCurPrim(prim) == 0) {
    const LONG object = CLI_GetPrimObject();
    short type = 0;
    if (object > 0 && CLI_SetCurObject(object) == 0 && IsWallType(type = CLI_GetCurObjectType())) {
      // Types and attribute types are looked up by id: cheap on every move.
      const short thickness = CLI_GetSystemAttTypeId(type, const_cast<char*>("TKMD:壁厚"));
      char text[256] = {};
      int copy = 0, mask = 0, seq = 0;
      if (thickness != 0 && CLI_GetSystemAttribute(thickness, text, &copy, &mask, &seq) == 0)
        m_wall.thickness = std::atof(text);
      P2 lines[4][2];
      int n = 0;
      double d[16];
      if (CLI_StartPrimData(prim) == 0)
        for (char k; n < 4 && (k = CLI_GetPrimData(d)) != 0;)
          if (k == 2) lines[n][0] = P2{d[0], d[1]}, lines[n][1] = P2{d[2], d[3]}, ++n;
      if (n < 4 || std::fabs(lines[3][1].x - lines[0][0].x) > 0.001 ||
          std::fabs(lines[3][1].y - lines[0][0].y) > 0.001) {
        elk::Message(2207);
        m_wallPrim = -1;
        return false;
      }
      for (int k = 0; k < 4; ++k) m_corners[k] = lines[k][0];
      P2 c1 = m_corners[0], c2 = m_corners[1], third = m_corners[2];
      if (Dist(m_corners[1], m_corners[2]) > Dist(m_corners[0], m_corners[1]))
        c1 = m_corners[1], c2 = m_corners[2], third = m_corners[3];
      if (c2.x < c1.x - 0.001 || (std::fabs(c2.x - c1.x) < 0.001 && c2.y < c1.y)) std::swap(c1, c2);
      SGE_Angle2Pnt_02(c1.x, c1.y, c2.x, c2.y, &m_wall.angle);
      const int side = SGE_RelLinPnt_02(c1.x, c1.y, c2.x, c2.y, third.x, third.y) == 1 ? 1 : 2;
      if (SGE_PosLeaveLin_02(c1.x, c1.y, c2.x, c2.y, m_wall.thickness / 2, side, &m_wall.c1.x, &m_wall.c1.y,
                             &m_wall.c2.x, &m_wall.c2.y) != 0)
        m_wall.c1 = c1, m_wall.c2 = c2;
      m_wallPrim = prim;
      return true;
    }
    if (kind == 2) return m_wallPrim >= 0;  // a line of something else: the wall found so far stays
  }
  if (m_wallPrim >= 0) {
    double px[5], py[5];
    for (int k = 0; k < 5; ++k) px[k] = m_corners[k % 4].x, py[k] = m_corners[k % 4].y;
    int index = 0;
    if (SGE_RelPntPly_02(x, y, 5, px, py, &index) >= 2) return true;
  }
  m_wallPrim = -1;
  m_wall.angle = 0;
  return false;
}

void ELK_OpeningComClass::Snap(P2 cursor) {
  if (m_state == 0) {
    m_ins = elk::NearestOnSegment(m_segA, m_segB, cursor);
    return;
  }
  double d = m_offset;
  auto side = [&](P2 p) {
    const int r = SGE_RelLinPnt_02(m_perpA.x, m_perpA.y, m_perpB.x, m_perpB.y, p.x, p.y);
    return r == 4 ? 2 : r;
  };
  const int footRel = SGE_RelLinPnt_02(m_segA.x, m_segA.y, m_segB.x, m_segB.y, m_foot.x, m_foot.y);
  const bool onSegment = footRel == 3 || footRel == 4 || footRel == 5;
  const bool same = side(cursor) == side(m_segA);
  if (onSegment ? same : !same) d = -d;
  if (std::fabs(d) > 0.001)
    m_ins = Dist(m_foot, m_segB) <= 0.001 ? Along(m_foot, m_segA, d) : Along(m_foot, m_segB, d);
  else
    m_ins = m_foot;
}

void ELK_OpeningComClass::DrawSymbol() {
  for (const SymbolPart& p : elk::OpeningSymbol(m_fixed, m_work, m_wallPrim >= 0, m_wall, m_mode, m_quadrant, m_ins)) {
    switch (p.kind) {
      case SymbolPart::kRect: RubberQuad(p.p); break;
      case SymbolPart::kCutout: break;
      case SymbolPart::kArc: CLI_ArcRubber(p.cx, p.cy, p.r, p.start, p.start + p.sweep, p.sweep, 1.0); break;
      case SymbolPart::kShutter: CLI_DotLineRubber(p.p[0].x, p.p[0].y, p.p[1].x, p.p[1].y, 1.0); break;
      case SymbolPart::kLine: CLI_LineRubber(p.p[0].x, p.p[0].y, p.p[1].x, p.p[1].y, 1.0); break;
    }
  }
}

int ELK_OpeningComClass::LButtonUpMove(double x, double y) {
  m_last = P2{x, y};
  m_ins = m_last;
  if (m_state == 0 && !Key(16)) {
    const LONG before = m_wallPrim;
    FindWallAt(x, y);
    if (m_wallPrim != before) {
      if (m_wallPrim < 0)
        CLI_SetSelPointCursor();
      else
        CLI_ResetSelPointCursor();
    }
    m_prevWallPrim = before;
  }
  m_fits = false;
  if (m_wallPrim >= 0) {
    CLI_RubberPrim(m_wallPrim, 0, 0);
    if (!elk::OpeningSegment(m_wall, m_mode, m_total, m_work.frame, &m_segA, &m_segB)) {
      elk::Message(Msg(2133, 2173));
      return 1;
    }
    m_fits = true;
    elk::Message(1002);
    m_quadrant = SGE_RelLinPnt_02(m_segA.x, m_segA.y, m_segB.x, m_segB.y, x, y) == 1 ? 3 : 0;
    if (m_state == 1) {
      CLI_DotRubber(m_refPoint.x, m_refPoint.y, 1.0);
      CLI_DotLineRubber(m_perpA.x, m_perpA.y, m_perpB.x, m_perpB.y, 1.0);
    }
    Snap(m_last);
  } else {
    if (m_mode == 1) m_ins.x -= m_total / 2;
    if (m_mode == 3) m_ins.x -= m_total;
  }
  DrawSymbol();
  return 1;
}

int ELK_OpeningComClass::LButtonDown(double x, double y) {
  CAD_DrawComClass::LButtonDown(x, y);
  m_press = P2{x, y};
  CLI_SetFixPoint(x, y);
  if ((m_state == 0 && std::fabs(m_offset) <= 0.001) || m_state == 1) elk::Message(Msg(2134, 2174));
  return 0;
}

int ELK_OpeningComClass::LButtonDownMove(double x, double y) {
  if (m_state == 1) {
    CLI_DotRubber(m_refPoint.x, m_refPoint.y, 1.0);
    CLI_DotLineRubber(m_perpA.x, m_perpA.y, m_perpB.x, m_perpB.y, 1.0);
  }
  const P2 c{x, y};
  if (Dist(m_press, c) > m_wall.thickness / 2) {
    int q = elk::DragQuadrant(m_press, c, m_wall.angle);
    if (!m_fixed) {
      if (m_wallPrim >= 0) {
        if (m_work.width2 <= 0.001) q = q == 0 ? 1 : q == 1 ? 0 : q == 2 ? 3 : 2;
        m_quadrant = q;
      }
    } else {
      m_quadrant = q;
    }
  }
  if (m_wallPrim < 0 || m_fits) DrawSymbol();
  return 1;
}

void ELK_OpeningComClass::Create() {
  if (CLI_GetDrawLayer() < 0) return;
  if (m_wallPrim >= 0 && !m_fits) return;
  const auto parts = elk::OpeningSymbol(m_fixed, m_work, m_wallPrim >= 0, m_wall, m_mode, m_quadrant, m_ins);
  if (parts.empty()) return;
  const char* shutter = m_work.shutter == 1 ? "有り" : "無し";
  std::vector<CLI_ObjectTypeAttrTag> sys;
  if (m_fixed) {
    sys = {
        elk::Record(elk::kObjectNameAttr, "PFIX:", 1, 1, 1),       elk::Record("タイプ", "ＦＩＸ", 1, 1, 0),
        elk::Record("開口巾", elk::Num(m_work.width1), 1, 1, 0),   elk::Record("枠厚", elk::Num(m_work.frame), 1, 1, 0),
        elk::Record("枠出", elk::Num(m_work.projection), 1, 1, 0), elk::Record("シャッター", shutter, 1, 1, 0)};
  } else {
    sys = {elk::Record(elk::kObjectNameAttr, "PKATA:", 1, 1, 1),
           elk::Record("開口巾１", elk::Num(m_work.width1), 1, 1, 0),
           elk::Record("開口巾２", elk::Num(m_work.width2), 1, 1, 0),
           elk::Record("枠厚", elk::Num(m_work.frame), 1, 1, 0),
           elk::Record("枠出", elk::Num(m_work.projection), 1, 1, 0),
           elk::Record("開口部表示タイプ", DisplayText(m_work.display), 1, 1, 0),
           elk::Record("シャッター", shutter, 1, 1, 0)};
  }
  std::vector<CLI_ObjectTypeAttrTag> user =
      elk::UserRecords(ELK_FormatVrmlText(0, m_work.sill, m_work.height, m_fixed ? 1 : 10, m_fixed ? 0 : 1, 5));
  const LONG object =
      CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(m_fixed ? elk::kFixedWindow : elk::kSingleSwing)),
                            static_cast<int>(sys.size()), 2, sys.data(), user.data());
  if (object > 0) {
    for (const SymbolPart& p : parts) {
      switch (p.role) {
        case SymbolPart::kCut: NewPrim(14); break;
        case SymbolPart::kLeafArc:
        case SymbolPart::kSingleLine:
        case SymbolPart::kHalfLine: NewPrim(2); break;
        case SymbolPart::kShutterLine: NewPrim(10); break;
        default: NewPrim(3); break;
      }
      if (p.kind == SymbolPart::kRect || p.kind == SymbolPart::kCutout) {
        if (p.kind == SymbolPart::kCutout) CLI_SetPattern(static_cast<short>(CLI_GetCurPattern()));
        DrawQuadPrim(p.p);
      } else if (p.kind == SymbolPart::kArc) {
        CLI_DrawArc(p.cx, p.cy, p.r, p.start, p.start + p.sweep, p.sweep);
      } else {
        CLI_DrawLine(p.p[0].x, p.p[0].y, p.p[1].x, p.p[1].y);
      }
    }
  }
  CLI_CreateObjectEnd();
}

int ELK_OpeningComClass::LButtonUp(double x, double y) {
  if (m_state == 0 && std::fabs(m_offset) > 0.001) {
    if (m_wallPrim < 0) return 1;
    CLI_SetFixPoint(x, y);
    m_refPoint = m_perpA = P2{x, y};
    double dist = 0;
    SGE_LengthLinPnt_02(m_wall.c1.x, m_wall.c1.y, m_wall.c2.x, m_wall.c2.y, x, y, &dist, &m_foot.x, &m_foot.y);
    m_perpB = m_foot;
    if (m_perpB.x < m_perpA.x - 0.001 || (std::fabs(m_perpB.x - m_perpA.x) <= 0.001 && m_perpB.y < m_perpA.y))
      std::swap(m_perpA, m_perpB);
    elk::Message(Msg(2132, 2172));
    m_state = 1;
    return 1;
  }
  Create();
  Init();
  return 1;
}

int ELK_OpeningComClass::Tab(double x, double y) {
  elk::Message(std::fabs(m_offset) > 0.001 ? Msg(2131, 2171) : Msg(2130, 2170));
  return LButtonUpMove(x, y);
}

int ELK_OpeningComClass::Return(double x, double y) { return LButtonUp(x, y); }

int ELK_OpeningComClass::BackSpace(double, double) {
  if (m_state == 1) Init();
  return 0;
}

int ELK_OpeningComClass::RButtonDown(double, double) {
  static const char* const swingLabels[4] = {"片開き１", "片開き２", "片開き３", "片開き４"};
  static const char* const fixLabels[4] = {"FIX窓１", "FIX窓２", "FIX窓３", "FIX窓４"};
  std::vector<std::vector<double>> values;
  std::vector<std::vector<std::string>> texts;
  for (int n = 0; n < 4; ++n) {
    const elk::OpeningRecord& r = m_presets[n];
    const std::string shutter = r.shutter == 1 ? "ｼｬｯﾀｰ有)" : "ｼｬｯﾀｰ無 ";
    if (m_fixed) {
      values.push_back({r.width1, r.frame, r.projection, 0, r.height});
      texts.push_back({"", "", "", shutter, ""});
    } else {
      const char* display = r.display == 0 ? "単線表示 " : r.display == 1 ? "壁厚の1/2" : "表示無し ";
      values.push_back({r.width1, r.width2, r.frame, r.projection, 0, 0, r.height});
      texts.push_back({"", "", "", "", display, shutter, ""});
    }
  }
  std::vector<elk::MenuField> fields;
  if (m_fixed)
    fields = {{"巾:%.0f "}, {"枠巾:%.0f "}, {"枠出:%.0f "}, {nullptr, false, 8}, {"高さ:%.0f)"}};
  else
    fields = {{"巾１:%.0f "},       {"巾２:%.0f "},      {"枠巾:%.0f "}, {"枠出:%.0f "},
              {nullptr, false, 10}, {nullptr, false, 8}, {"高さ:%.0f)"}};
  elk::PopupPresetMenu(elk::PresetMenuTexts(m_fixed ? fixLabels : swingLabels, fields, values, texts, 100));
  return 0;
}

int ELK_OpeningComClass::ShortCut(int id) {
  if (id == 5000) {
    Init();
  } else if (id == kModeKey) {
    m_mode = static_cast<short>(m_mode % 3 + 1);
  } else {
    if (id >= 5001 && id <= 5004) m_preset = static_cast<short>(id - 5000);
    m_cur = m_presets[m_preset - 1];
    LoadWorking();
  }
  m_lastMode = m_mode;
  m_lastPreset = m_preset;
  m_total = m_fixed ? m_work.width1 : m_work.width1 + m_work.width2;
  LButtonUpMove(m_last.x, m_last.y);
  CLI_IndicateDrawParamItem();  // the chosen values shown in the box
  return 1;
}

void ELK_OpeningComClass::SetParam(double* v) {
  if (v[0] >= 0) m_work.width1 = v[0];
  if (v[1] >= 0 && !m_fixed) m_work.width2 = v[1];
  if (v[2] >= 0) m_work.frame = v[2];
  if (v[3] >= 0) m_work.projection = v[3];
  m_offset = v[4];
  const int sixth = static_cast<int>(v[5]);
  if (sixth > 0) m_work.sixth = static_cast<short>(sixth);
  m_total = m_fixed ? m_work.width1 : m_work.width1 + m_work.width2;
  m_lastOffset = m_offset;
  m_cur = m_work;
}

int ELK_OpeningComClass::ParamList(char** labels) {
  static const char* const kSwing[6] = {"開口巾１", "開口巾２", "枠厚", "枠出", "ｵﾌｾｯﾄ", ""};
  static const char* const kFix[6] = {"開口巾", "", "枠厚", "枠出", "ｵﾌｾｯﾄ", ""};
  for (int k = 0; k < 6; ++k) labels[k] = const_cast<char*>((m_fixed ? kFix : kSwing)[k]);
  return 6;
}

int ELK_OpeningComClass::GetParam(double* v) {
  v[0] = m_work.width1, v[1] = m_work.width2, v[2] = m_work.frame, v[3] = m_work.projection;
  v[4] = m_offset, v[5] = m_work.sixth;
  return 6;
}
