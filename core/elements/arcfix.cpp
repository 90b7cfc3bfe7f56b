/*
 * Lays a window along an arc wall by arc length, previews it in rubber lines and inserts it as one
 * object with attributes. Cursor moves find the wall and settle m_point; DrawFitting then turns
 * wall, point and sizes into pieces through ELM_ArcFixSymbol, the same list for preview and
 * insertion. A release inserts at the point of the last move, so a move has to come first. With an
 * offset the first release only fixes a reference point and the second inserts. The members hold
 * the working sizes, and m_rec repeats them beside shutter and type.
 */
#include "core/elements/arcfix.h"

#include <algorithm>
#include <cstring>
#include <cmath>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/primcreate.h"
#include "core/api/rubber.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/commands/params.h"
#include "core/database/filelist.h"
#include "core/elements/catalogue.h"
#include "core/elements/elemcom.h"
#include "core/elements/fitdlgs.h"
#include "core/elements/wallscan.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "platform/base/crtfmt.h"
#include "platform/windows.h"

CAD_FitArcComClass FitArcCom;

namespace {

constexpr char kSection[] = "円弧ＦＩＸ窓";
// Below kNone a thickness or radius counts as missing; below kLittle a frame, protrusion or offset
// counts as zero.
constexpr double kNone = 1e-10;
constexpr double kLittle = 0.001;
constexpr double kTwoPi = 6.283185307;
constexpr int kRedrawId = 773;

std::vector<double> Get(const char* key) { return ELM_KeyValues(kSection, key); }
void Put(const char* key, const std::vector<double>& in) { ELM_PutKeyValues(kSection, key, in); }

// Angle in radians of an arc length on radius r. The sign is taken off for the calculation and put
// back on the result, so a negative offset turns the other way; 0 when the geometry refuses.
double ArcAngle(double r, double len) {
  double a = 0;
  if (SGE_AngleArcLen_02(r, std::fabs(len), &a) != 0) return 0;
  return len < 0 ? -a : a;
}

void Turn(const double* c, double x, double y, double t, double* out) {
  const double dx = x - c[0], dy = y - c[1], cs = std::cos(t), sn = std::sin(t);
  out[0] = c[0] + dx * cs - dy * sn, out[1] = c[1] + dx * sn + dy * cs;
}

double Degrees(double r) { return r / kTwoPi * 360.0; }

}  // namespace

std::vector<ELM_FitPiece> ELM_ArcFixSymbol(const ELM_FitHost& wall, double x, double y, const CAD_FitPlanePresetRec& r,
                                           int base, int quadrant, double* startOut, double* endOut) {
  std::vector<ELM_FitPiece> out;
  const double T = wall.thickness, R = wall.radius, *C = wall.centre;
  // The negated tests refuse NaN as well. A radius of 0, as left by a move that found no wall,
  // also ends here.
  if (!(T >= kNone) || (r.Shutter != 0 && r.Shutter != 1) || !(R > kNone)) return out;
  const double W = r.Width1, t = r.Frame, e = r.Protrusion;
  // Half the opening as an angle on the centre line: width 1000 on radius 1000 gives 0.5, so the
  // window spans 1 radian.
  const double a = ArcAngle(R, W / 2);
  double theta = 0;
  SGE_Angle2Pnt_02(C[0], C[1], x, y, &theta);
  // The point is the window's end for base 2, its start for base 3 and otherwise its middle. With
  // theta 2.0 and a 0.5 that gives 1.0 to 2.0, 2.0 to 3.0 or 1.5 to 2.5.
  double s = base == 2 ? theta - 2 * a : base == 3 ? theta : theta - a;
  if (s <= 0) s += kTwoPi;
  // A wall running past angle 0 has an end above one turn, so a start in that part is lifted to
  // match. For a wall from 5.5 to 7.0, s = 0.3 lies below 0.717 and becomes 6.583.
  if (wall.end > kTwoPi && s >= 0 && s <= wall.end - kTwoPi) s += kTwoPi;
  double end = s + 2 * a;
  // The jambs stand outside the opening, so one frame width is kept free at both wall ends.
  const double c = std::fabs(t) >= kLittle ? ArcAngle(R, t) : 0;
  const double lo = wall.start + c, hi = wall.end - c;
  if (s < lo) s = lo, end = s + 2 * a;
  // Clamped last: a window too long for the room ends at hi and starts before lo.
  if (end > hi) end = hi, s = end - 2 * a;
  if (startOut) *startOut = s;
  if (endOut) *endOut = end;
  const double ro = R + T / 2 + e, ri = R - T / 2 - e;
  // Builds a jamb at angle 0, from ro to ri and between the offsets v1 and v2, then turns it into
  // place. A frame of 0.001 or less gives a single line at v1.
  auto jamb = [&](double angle, double v1, double v2) {
    ELM_FitPiece p;
    p.jamb = true;
    const double pts[4][2] = {{C[0] + ro, C[1] + v1}, {C[0] + ro, C[1] + v2}, {C[0] + ri, C[1] + v2}, {C[0] + ri, C[1] + v1}};
    if (std::fabs(t) > kLittle) {
      p.kind = ELM_FitPiece::Quad;
      for (int i = 0; i < 4; ++i) Turn(C, pts[i][0], pts[i][1], angle, &p.p[2 * i]);
    } else {
      p.kind = ELM_FitPiece::Line;
      Turn(C, pts[0][0], pts[0][1], angle, &p.p[0]);
      Turn(C, pts[3][0], pts[3][1], angle, &p.p[2]);
    }
    out.push_back(p);
  };
  // The band covering the wall.
  ELM_FitPiece band;
  band.kind = ELM_FitPiece::Band, band.style = 14, band.cutout = true;
  // Without protrusion the band still passes both wall faces by a quarter of the thickness: 50 for
  // T = 200.
  const double m = e < kLittle ? T / 4 : e;
  band.p[0] = C[0], band.p[1] = C[1], band.r1 = R + T / 2 + m, band.r2 = R - T / 2 - m;
  // The band takes degrees, and s may lie past one turn: 6.583 radians is 377.2 degrees and
  // becomes 17.2.
  double sd = Degrees(s);
  if (sd > 360) sd -= 360;
  if (sd < 0) sd += 360;
  band.p[2] = sd, band.p[3] = Degrees(2 * a);
  out.push_back(band);
  jamb(end, t, 0);
  jamb(s, 0, -t);
  ELM_FitPiece glass;
  glass.kind = ELM_FitPiece::Arc;
  glass.p[0] = C[0], glass.p[1] = C[1], glass.p[2] = R, glass.p[3] = s, glass.p[4] = 2 * a;
  out.push_back(glass);
  if (r.Shutter == 1) {
    ELM_FitPiece sh = glass;
    sh.style = 10, sh.shutter = true;
    sh.p[2] = quadrant == 3 ? ri - 40 : ro + 40;
    out.push_back(sh);
  }
  return out;
}

CAD_FitArcComClass::CAD_FitArcComClass() = default;

// A base or preset number out of range falls back to 1. Shutter and type in m_rec are left alone,
// since the settings read here do not hold them.
void CAD_FitArcComClass::Load() {
  const std::vector<double> v = Get("param");
  m_W = v[0], m_t = v[1], m_e = v[2], m_offset = v[3], m_base = int(v[4]);
  if (m_base < 1 || m_base > 3) m_base = 1;
  const int n = static_cast<int>(Get("no")[0]);
  m_preset = n < 1 || n > 4 ? 1 : n;
  m_rec.Width1 = m_W, m_rec.Frame = m_t, m_rec.Protrusion = m_e;
}

// Needed after a change to the sizes, offset, base or preset number, or the next Load brings the
// old values back.
void CAD_FitArcComClass::Store() {
  Put("param", {m_W, m_t, m_e, m_offset, static_cast<double>(m_base)});
  Put("no", {static_cast<double>(m_preset)});
  m_rec.Width1 = m_W, m_rec.Frame = m_t, m_rec.Protrusion = m_e;
}

int CAD_FitArcComClass::GetPreset(int n, CAD_FitPlanePresetRec* out) {
  if (n < 1 || n > 4 || !out) return 0;
  const std::vector<double> v = Get(ELM_TypeKey(n).c_str());
  *out = CAD_FitPlanePresetRec{};
  out->Width1 = v[0], out->Frame = v[1], out->Protrusion = v[2], out->Shutter = int16_t(v[3]), out->Subtype = int16_t(v[4]);
  return 1;
}

int CAD_FitArcComClass::SetPreset(int n, CAD_FitPlanePresetRec p) {
  if (n < 1 || n > 4) return 0;
  Put(ELM_TypeKey(n).c_str(), {p.Width1, p.Frame, p.Protrusion, static_cast<double>(p.Shutter), static_cast<double>(p.Subtype)});
  return 1;
}

int CAD_FitArcComClass::Init() {
  CLI_CommandInit();
  CLI_SetSelPointCursor();
  CLI_ResetSelect();
  CLI_SetAccelerator(1365);
  // With the wall forgotten, a release before the next move answers 2177 and inserts nothing.
  m_wallId = m_prevWallId = -1;
  m_quadrant = 0, m_step = 0;
  const int16_t shutter = m_rec.Shutter, type = m_rec.Subtype;
  Load();
  // A redraw keeps the shutter given by SetRedrawPlacement; otherwise shutter and type come from
  // the current preset. The sizes come from Load, as they may have been edited since the preset
  // was chosen.
  if (static_cast<int>(Id()) != kRedrawId) {
    CAD_FitPlanePresetRec p;
    if (GetPreset(m_preset, &p)) m_rec.Shutter = p.Shutter, m_rec.Subtype = p.Subtype;
  } else {
    m_rec.Shutter = shutter, m_rec.Subtype = type;
  }
  CLI_OutputMessage(std::fabs(m_offset) > kLittle ? 2173 : 2172);
  return 0;
}

int CAD_FitArcComClass::BackSpace(double, double) {
  if (m_step != 0) Init();
  return 0;
}

int CAD_FitArcComClass::Tab(double x, double y) {
  CLI_OutputMessage(std::fabs(m_offset) > kLittle ? 2173 : 2172);
  return LButtonUpMove(x, y);
}

// Slots 1 and 5 have no label. GetParam and SetParam use the same six positions, so the three must
// change together.
int CAD_FitArcComClass::ParamList(char** labels) {
  const char* l[6] = {"開口巾", nullptr, "枠厚", "枠出", "ｵﾌｾｯﾄ", nullptr};
  for (int i = 0; i < 6; ++i) labels[i] = const_cast<char*>(l[i]);
  return 6;
}

int CAD_FitArcComClass::GetParam(double* v) {
  v[0] = m_W, v[1] = 0, v[2] = m_t, v[3] = m_e, v[4] = m_offset, v[5] = 0;
  return 6;
}

void CAD_FitArcComClass::SetParam(double* v) {
  // The difference is not 0 for NaN and infinity, so one such value rejects the whole set before
  // anything changes.
  for (int i : {0, 2, 3, 4})
    if (v[i] - v[i] != 0.0) return;
  if (v[0] > 0) m_W = v[0];
  if (v[2] >= 0) m_t = v[2];
  if (v[3] >= 0) m_e = v[3];
  m_offset = v[4];
  Store();
}

// Compares angles on the centre line and leaves the frames out.
bool CAD_FitArcComClass::Fits() const { return m_wall.sweep >= ArcAngle(m_wall.radius, m_W); }

int CAD_FitArcComClass::LButtonUpMove(double x, double y) {
  m_lastX = x, m_lastY = y;
  m_point[0] = x, m_point[1] = y;
  const int before = m_wallId;
  // The wall is searched for only at step 0 without Shift; otherwise the one already found is
  // held.
  if (m_step == 0 && !Key(VK_SHIFT)) {
    double centre[2] = {m_wall.centre[0], m_wall.centre[1]}, T = m_wall.thickness, R = m_wall.radius, s = 0, e = 0,
           sw = 0;
    const int found = static_cast<int>(Id()) == kRedrawId
                          ? static_cast<int>(CLI_ScanArcWall(x, y, centre, &T, &R, &s, &e, &sw))
                          : ELM_ScanArcWallOutline(m_wallId, m_prevWallId, x, y, &T, centre, &R, &s, &e, &sw);
    m_wallId = found;
    if (found >= 0) {
      m_wall.kind = 2, m_wall.centre[0] = centre[0], m_wall.centre[1] = centre[1], m_wall.thickness = T;
      m_wall.radius = R;
      if (sw > 0) m_wall.start = s, m_wall.end = e, m_wall.sweep = sw;
    } else {
      m_wall.radius = 0;
    }
  }
  if (m_wallId != before) m_wallId < 0 ? CLI_SetSelPointCursor() : (void)CLI_ResetSelPointCursor();
  m_prevWallId = m_wallId;
  if (m_wallId < 0) return 1;
  CLI_RubberPrim(m_wallId, 0, 0);
  // Only the preview is withheld here; a release still inserts, with message 2178 from
  // PlaceFitting.
  if (!Fits()) {
    CLI_OutputMessage(2170);
    return 1;
  }
  CLI_OutputMessage(1002);
  const double* C = m_wall.centre;
  // The cursor's side of the centre line decides the shutter's side; a redraw keeps the quadrant
  // it was given.
  if (static_cast<int>(Id()) != kRedrawId) m_quadrant = std::hypot(x - C[0], y - C[1]) >= m_wall.radius ? 0 : 3;
  if (m_step == 1 && std::fabs(m_offset) >= kLittle) {
    // Slides the fixed point along the arc towards the cursor: offset 500 on radius 2000 turns it
    // by 0.25 radians, clockwise when the cursor is on the right. A negative offset swaps the
    // sides.
    const double t = ArcAngle(m_wall.radius, m_offset);
    const bool right = SGE_RelLinPnt_02(C[0], C[1], m_fixed[0], m_fixed[1], x, y) == 1;
    Turn(C, m_fixed[0], m_fixed[1], right ? -t : t, m_point);
  }
  DrawFitting(0, m_point[0], m_point[1], m_rec);
  return 1;
}

int CAD_FitArcComClass::LButtonDown(double x, double y) {
  CLI_SetFixPoint(x, y);
  if ((m_step == 0 && std::fabs(m_offset) <= kLittle) || m_step == 1) CLI_OutputMessage(2171);
  return 0;
}

// While the button is held the window stays at m_point and the cursor only chooses between outside
// and inside.
int CAD_FitArcComClass::LButtonDownMove(double x, double y) {
  const double* C = m_wall.centre;
  m_quadrant = std::hypot(x - C[0], y - C[1]) >= m_wall.radius ? 0 : 3;
  if (m_wallId >= 0) DrawFitting(0, m_point[0], m_point[1], m_rec);
  return 1;
}

int CAD_FitArcComClass::LButtonUp(double x, double y) {
  if (m_wallId < 0) {
    CLI_OutputMessage(2177);
    return 0;
  }
  if (m_step == 0 && std::fabs(m_offset) > kLittle) {
    CLI_SetFixPoint(x, y);
    m_fixed[0] = x, m_fixed[1] = y;
    CLI_OutputMessage(2174);
    m_step = 1;
    return 0;
  }
  // Init has to follow the insertion, because it clears the wall and the quadrant.
  PlaceFitting();
  Init();
  return 1;
}

LONG CAD_FitArcComClass::PlaceFitting() {
  if (CLI_GetDrawLayer() < 0) return -1;
  // Inserted as asked, but the user hears that it is longer than its wall.
  if (m_wallId >= 0 && !Fits()) CLI_OutputMessage(2178);
  return DrawFitting(1, m_point[0], m_point[1], m_rec);
}

// Mode 0 draws rubber lines and returns 0; other modes insert and return the object number. -1
// means nothing was drawn. From rec only shutter and type count, as the members replace its sizes.
LONG CAD_FitArcComClass::DrawFitting(int mode, double x, double y, CAD_FitPlanePresetRec rec) {
  if (!CurFile) return -1;
  rec.Width1 = m_W, rec.Frame = m_t, rec.Protrusion = m_e;
  std::vector<ELM_FitPiece> pieces = ELM_ArcFixSymbol(m_wall, x, y, rec, m_base, m_quadrant, &m_start, &m_end);
  if (pieces.empty()) return -1;
  if (mode == 0) {
    for (const ELM_FitPiece& p : pieces) {
      if (p.kind == ELM_FitPiece::Quad) ELM_ClosedRubber(p.p);
      if (p.kind == ELM_FitPiece::Line) CLI_LineRubber(p.p[0], p.p[1], p.p[2], p.p[3], 1.0);
      if (p.kind == ELM_FitPiece::Arc) CLI_ArcRubber(p.p[0], p.p[1], p.p[2], p.p[3], p.p[3] + p.p[4], p.p[4], 1.0);
    }
    return 0;
  }
  const CAD_ElementKind* kind = ELM_FindKind(39);
  if (!kind) return -1;
  const char* base = m_base == 2 ? "左" : m_base == 3 ? "右" : "中央";
  const std::string values[7] = {"", rec.Subtype == 0 ? "タイプ１" : "タイプ２", ELM_Size(rec.Width1), ELM_Size(rec.Frame),
                                 ELM_Size(rec.Protrusion), rec.Shutter == 1 ? "有り" : "無し", base};
  std::vector<CLI_ObjectTypeAttrTag> attrs;
  // The first attribute keeps the catalogue's default; the others take the texts above in
  // catalogue order, so that order must match.
  for (size_t i = 0; i < kind->Attrs.size() && i < 7; ++i) {
    CLI_ObjectTypeAttrTag a{};
    const std::string name = std::string("TKMD:") + kind->Attrs[i].Name;
    std::snprintf(a.Name, sizeof a.Name, "%s", name.c_str());
    std::snprintf(a.Value, sizeof a.Value, "%s", i == 0 ? kind->Attrs[i].Default : values[i].c_str());
    a.CopyFlag = kind->Attrs[i].Copy, a.MaskFlag = kind->Attrs[i].NoEdit, a.SeqFlag = kind->Attrs[i].Numbering;
    attrs.push_back(a);
  }
  const LONG object = CLI_CreateObjectStart(const_cast<char*>("円弧ＦＩＸ窓（平面）"), static_cast<int>(attrs.size()), 0,
                                            attrs.data(), nullptr);
  if (object < 0) return -1;
  CLI_PrimAttrTag pa{};
  pa.Color = CLI_GetCurColor(), pa.Font = CLI_GetCurFont(), pa.Pattern = CLI_GetCurPattern();
  pa.HideMine = 0, pa.HidePartner = 1;
  const short layer = CLI_GetDrawLayer();
  for (const ELM_FitPiece& p : pieces) {
    pa.LStyle = static_cast<int16_t>(p.style >= 0 ? p.style : CLI_GetCurLStyle());
    switch (p.kind) {
      case ELM_FitPiece::Band: CLI_CreatePrimArcMaterial(p.p[0], p.p[1], p.r1, p.r2, p.p[2], p.p[3], layer, pa); break;
      case ELM_FitPiece::Quad: {
        double xs[5], ys[5];
        // The index wraps at 4, so the fifth point repeats the first and closes the outline.
        for (int i = 0; i < 5; ++i) xs[i] = p.p[2 * (i % 4)], ys[i] = p.p[2 * (i % 4) + 1];
        CLI_CreatePrimPolygon(5, xs, ys, layer, pa);
        break;
      }
      case ELM_FitPiece::Line: CLI_CreatePrimLine(p.p[0], p.p[1], p.p[2], p.p[3], layer, pa); break;
      case ELM_FitPiece::Arc: {
        // Brought into 0 to 360 degrees: the geometry refuses starts beyond.
        double sd = std::fmod(Degrees(p.p[3]), 360.0);
        if (sd < 0) sd += 360;
        CLI_CreatePrimArc(p.p[0], p.p[1], p.p[2], sd, Degrees(p.p[4]), layer, pa);
        break;
      }
      default: break;
    }
  }
  CLI_CreateObjectEnd();
  return object;
}

// Clearing the wall makes the next move scan afresh under the redraw id. The base given here lasts
// until Init, which loads the stored one.
void CAD_FitArcComClass::SetRedrawPlacement(double* point, short base, short shutter) {
  m_point[0] = point[0], m_point[1] = point[1];
  m_base = base >= 1 && base <= 3 ? base : 1;
  m_rec.Shutter = shutter;
  Id(kRedrawId);
  m_wallId = m_prevWallId = -1;
}

std::string CAD_FitArcComClass::PresetLabel(int n) {
  if (n < 1 || n > 4) return "";
  CAD_FitPlanePresetRec p[4];
  for (int i = 0; i < 4; ++i) GetPreset(i + 1, &p[i]);
  // Digits of the largest value among the four presets, so the columns line up from one menu item
  // to the next.
  auto L = [&](double CAD_FitPlanePresetRec::*f) {
    double most = 0;
    // The records are packed: each value is copied out, not read in place.
    for (const auto& r : p) {
      double v = 0;
      std::memcpy(&v, &(r.*f), sizeof v);
      most = std::max(most, v);
    }
    return static_cast<int>(std::min<size_t>(crt_format("%.0f", std::min(most, 1e15)).size(), 16));
  };
  const int wl = L(&CAD_FitPlanePresetRec::Width1), tl = L(&CAD_FitPlanePresetRec::Frame),
            el = L(&CAD_FitPlanePresetRec::Protrusion);
  const char* digits[4] = {"１", "２", "３", "４"};
  const CAD_FitPlanePresetRec& r = p[n - 1];
  std::string line;
  // Pads to a column counted in bytes; text already past it is simply appended. With widths 800
  // and 1200, wl is 4 and the frame column is 21.
  auto at = [&line](int column, const std::string& text) {
    if (static_cast<int>(line.size()) < column) line.append(column - line.size(), ' ');
    line += text;
  };
  at(0, crt_format("ＦＩＸ窓%s(", digits[n - 1]));
  at(11, crt_format("巾:%.0f ", r.Width1));
  at(17 + wl, crt_format("枠巾:%.0f ", r.Frame));
  at(23 + wl + tl, crt_format("枠出:%.0f ", r.Protrusion));
  at(29 + wl + tl + el, crt_format("%s)", r.Shutter == 1 ? "ｼｬｯﾀｰ有" : "ｼｬｯﾀｰ無"));
  return line;
}

int CAD_FitArcComClass::RButtonDown(double, double) {
  ELM_PresetShortCutMenu([&](int n) { return PresetLabel(n); });
  return 0;
}

int CAD_FitArcComClass::ShortCut(int item) {
  if (item == 5000) {
    Init();
  } else if (item == 1365) {
    // 1 becomes 2, 2 becomes 3 and 3 goes back to 1.
    m_base = m_base % 3 + 1;
    Store();
  } else {
    if (item >= 5001 && item <= 5004) m_preset = item - 5000;
    if (item == 5005) {
      ELM_RunFitPlaneDialog(559, ELM_FitPlaneAccessOf(this));
    }
    CAD_FitPlanePresetRec p;
    if (GetPreset(m_preset, &p)) {
      m_rec = p;
      // Must come before Store, which saves the members and copies them over the sizes in m_rec.
      m_W = p.Width1, m_t = p.Frame, m_e = p.Protrusion;
    }
    Store();
  }
  RefreshPreview();
  return 1;
}
