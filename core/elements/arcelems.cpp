/*
 * Draws arc-shaped rings of four kinds (rows 1 to 4 of kArcKinds) by mouse input, in three
 * variants that differ in how centre, radius and angles are gathered. Each variant counts its
 * progress in m_step: its clicks fix the arc, a press and drag picks the side through SideShift,
 * and the release either creates the ring or goes on to picking cutting lines. RingGeometry turns
 * the members into corner points that previews and creation share. Term cuts the ring by the
 * picked lines into candidates, and the chosen one is built by CreateElement. Init ends each run;
 * thickness, offset and preset number live in the settings, so they carry over to the next.
 */
#include "core/elements/arcelems.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/classlib/numtext.h"
#include "core/commands/params.h"
#include "core/elements/catalogue.h"
#include "core/elements/elemcom.h"
#include "core/elements/wallscan.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

namespace {

constexpr double kTwoPi = 6.283185307;
// kNone guards against a zero radius or two equal points. kLittle is the working tolerance and is
// applied to lengths and to radians alike.
constexpr double kNone = 1e-10, kLittle = 0.001;

// One row per kind, indexed by m_kind; row 0 is an empty filler so that kinds can count from 1. b
// and k are bases for message numbers: b for the prompts of the input variants, k for those shared
// after the arc is fixed. Both type names must begin with the five bytes "TKMD:", because
// CreateElement skips exactly that many to find the catalogue name.
struct ArcKind {
  const char* word;
  const char* firstLabel;
  const char* section;
  int b, k;
  const char* planType;
  const char* sectionType;
  int hideMyself, hidePartner;
};
const ArcKind kArcKinds[5] = {
    {"", "", "", 0, 0, "", "", 0, 0},
    {"梁", "梁巾", "円弧梁", 2410, 2490, "TKMD:円弧梁（平面）", "TKMD:円弧梁（平面）", 1, 1},
    {"壁", "壁厚", "円弧壁", 2430, 2500, "TKMD:円弧壁（平面）", "TKMD:円弧壁（断面）", 1, 1},
    {"間仕切壁", "壁厚", "円弧間仕切", 2450, 2510, "TKMD:円弧間仕切壁（平面）", "TKMD:円弧間仕切壁（平面）", 1, 0},
    {"床", "床厚", "円弧床", 2470, 2520, "TKMD:円弧床（断面）", "TKMD:円弧床（断面）", 1, 0},
};

// Selects the settings section that GetPreset and SetPreset work on, whichever object they are
// called on. It must stay within 1 to 4 since it indexes kArcKinds unchecked, and it has to be set
// before either call.
int g_storeKind = 1;
ELM_ArcDialogHook g_dialog = nullptr;

// Maps a command id to its kind. An id outside the four ranges, such as 559, gives 0, which Start
// turns into kind 1.
int KindOfId(int id) {
  if (id >= 550 && id <= 552) return 1;
  if (id >= 553 && id <= 555) return 2;
  if (id >= 556 && id <= 558) return 3;
  if (id >= 560 && id <= 562) return 4;
  return 0;
}

// Returns a reference into the settings, so assigning to the result changes the stored value;
// index 0 is the thickness and 1 the offset.
double& Current(int kind, int i) { return ELM_Setting(kArcKinds[kind].section, "param", static_cast<size_t>(i)); }
double& PresetNo(int kind) { return ELM_Setting(kArcKinds[kind].section, "no", 0); }
int PresetNumberOf(int kind) {
  // The number is stored as a double. It is truncated, and anything outside 1 to 4 falls back to
  // preset 1, so a stored 5 reads as 1.
  const int n = static_cast<int>(PresetNo(kind));
  return n < 1 || n > 4 ? 1 : n;
}

double Deg(double rad) { return rad * 360.0 / kTwoPi; }
double Rad(double deg) { return deg / 360.0 * kTwoPi; }
double Dist(double x1, double y1, double x2, double y2) { return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)); }
double Dir(double cx, double cy, double x, double y) {
  double a = 0;
  SGE_Angle2Pnt_02(cx, cy, x, y, &a);
  return Deg(a);
}
// The counter-clockwise angle at c from the direction of p to that of q, 0 to 2 pi.
double Ccw(const double* c, const double* p, const double* q) {
  // The difference of two atan2 values can be negative, so it is brought into one turn: p at 350
  // degrees (atan2 gives -10) and q at 20 degrees give 30.
  double a = std::atan2(q[1] - c[1], q[0] - c[0]) - std::atan2(p[1] - c[1], p[0] - c[0]);
  while (a < 0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
  return a;
}
double Wrap(double a) { return a > kTwoPi ? a - kTwoPi : a; }

// The crossing of the unbounded line p-q with the circle nearer to p.
bool Crossing(const double* p, const double* q, double cx, double cy, double r, double* out) {
  // Solves |p + t(q - p) - c| = r as a quadratic in t. With p (0,0), q (1,0), centre (3,0) and r 1
  // the roots are t = 2 and t = 4, and the result is (2,0).
  const double dx = q[0] - p[0], dy = q[1] - p[1], fx = p[0] - cx, fy = p[1] - cy;
  const double A = dx * dx + dy * dy, Bq = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - r * r;
  const double disc = Bq * Bq - 4 * A * C;
  // A line without length would divide by zero below, and a negative discriminant means the line
  // misses the circle. In both cases out is left untouched.
  if (A <= 0 || disc < 0) return false;
  const double s = std::sqrt(disc), t1 = (-Bq - s) / (2 * A), t2 = (-Bq + s) / (2 * A);
  // The distance from p grows with |t|, so the smaller |t| is the nearer crossing even when it
  // lies behind p.
  const double t = std::fabs(t1) <= std::fabs(t2) ? t1 : t2;
  out[0] = p[0] + dx * t, out[1] = p[1] + dy * t;
  return true;
}

void Put(double* to, const double* p) { to[0] = p[0], to[1] = p[1]; }

}  // namespace

void ELM_SetArcDialogHook(ELM_ArcDialogHook hook) { g_dialog = hook; }

CAD_ArcElemComClass ArcElemStore;
CAD_ArcElemAngleComClass ArcElemAngleCom;
CAD_ArcElemTwoPntComClass ArcElemTwoPntCom;
CAD_ArcElemThreePntComClass ArcElemThreePntCom;

CAD_ArcElemComClass::CAD_ArcElemComClass(int variant) : m_variant(variant) {
  // The order of these fields is the order of the values in GetParam and SetParam and of the flags
  // in ParamMask: thickness, offset, radius, angle, start angle.
  m_fields = {DRW_Above("", &m_t, 0.0), DRW_Typed("寄寸", &m_o), DRW_Above("半径", &m_r, 1.0),
              DRW_Typed("角度", &m_angle), DRW_Typed("始角", &m_start)};
  // The step at which a button press is accepted. The first variant needs just the centre before
  // it, the others two points.
  m_pressStep = variant == 1 ? 1 : 2;
}

int CAD_ArcElemComClass::B() const { return kArcKinds[m_kind].b; }
int CAD_ArcElemComClass::K() const { return kArcKinds[m_kind].k; }

int CAD_ArcElemComClass::StoreKind() { return g_storeKind; }
void CAD_ArcElemComClass::SetStoreKind(int kind) {
  if (kind >= 1 && kind <= 4) g_storeKind = kind;
}

// Fills thickness, offset and type from "type_N" of the section chosen by g_storeKind. The fourth
// value comes from "spare", which holds one number for each of the four presets; if it is shorter,
// that value stays at its default.
int CAD_ArcElemComClass::GetPreset(int preset, CAD_ElemPresetRec* out) {
  if (preset < 1 || preset > 4 || !out) return 0;
  const char* s = kArcKinds[g_storeKind].section;
  std::vector<double>* v = DRW_Param(s, crt_format("type_%d", preset).c_str());
  std::vector<double>* spare = DRW_Param(s, "spare");
  if (!v) return 0;
  *out = CAD_ElemPresetRec{};
  for (size_t i = 0; i < 3 && i < v->size(); ++i) out->Values[i] = (*v)[i];
  if (spare && spare->size() >= 4) out->Values[3] = (*spare)[static_cast<size_t>(preset - 1)];
  return 1;
}

int CAD_ArcElemComClass::SetPreset(int preset, CAD_ElemPresetRec rec) {
  if (preset < 1 || preset > 4) return 0;
  const char* s = kArcKinds[g_storeKind].section;
  std::vector<double>* v = DRW_Param(s, crt_format("type_%d", preset).c_str());
  std::vector<double>* spare = DRW_Param(s, "spare");
  if (!v) return 0;
  for (size_t i = 0; i < 3 && i < v->size(); ++i) (*v)[i] = rec.Values[i];
  if (spare && spare->size() >= 4) (*spare)[static_cast<size_t>(preset - 1)] = rec.Values[3];
  return 1;
}

std::string CAD_ArcElemComClass::PresetLabel(int kind, int n) {
  static const char* const digits[4] = {"１", "２", "３", "４"};
  if (kind < 1 || kind > 4 || n < 1 || n > 4) return std::string();
  const int keep = g_storeKind;
  // GetPreset reads the shared kind, so it is switched for the loop and put back at once;
  // otherwise building a label would redirect later preset access.
  g_storeKind = kind;
  CAD_ElemPresetRec p[4];
  for (int i = 0; i < 4; ++i) ArcElemStore.GetPreset(i + 1, &p[i]);
  g_storeKind = keep;
  double wt = 0, wo = 0;
  // The columns are sized by the largest thickness and offset of all four presets, so the four
  // labels line up. The maxima start at 0, so negative values do not widen a column.
  for (int i = 0; i < 4; ++i) wt = std::max(wt, p[i].Values[0]), wo = std::max(wo, p[i].Values[1]);
  const size_t w = crt_format("%.0f", wt).size(), v = crt_format("%.0f", wo).size();
  // Columns in a field of spaces: a value wider than its column pushes the
  // next column on rather than being cut.
  std::string s = crt_format("%s%s(", kArcKinds[kind].word, digits[n - 1]);
  const size_t col1 = s.size();
  s += crt_format("厚:%.0f ", p[n - 1].Values[0]);
  // The 4 covers the caption (a two-byte character and a colon) and the space after the number. If
  // the largest thickness is 120, w is 3 and the column takes 7 bytes, so "90" gets one extra
  // space.
  if (s.size() < col1 + 4 + w) s.append(col1 + 4 + w - s.size(), ' ');
  const size_t col2 = s.size();
  s += crt_format("寄:%.0f ", p[n - 1].Values[1]);
  if (s.size() < col2 + 4 + v) s.append(col2 + 4 + v - s.size(), ' ');
  s += crt_format("タイプ%s)", static_cast<int>(p[n - 1].Values[2]) == 1 ? "２" : "１");
  // A shortcut item holds 80 bytes: a label that a huge size made longer
  // is cut, never in the middle of a character.
  s.resize(sjis::CutLength(s.c_str(), 79));
  return s;
}

void CAD_ArcElemComClass::Start() {
  const int k = KindOfId(static_cast<int>(Id()));
  m_kind = k ? k : 1;
  const int first = m_variant == 1 ? B() : m_variant == 2 ? B() + 3 : B() + 7;
  CLI_OutputMessage(static_cast<DWORD>(first));
  // The shared kind follows the running command, so preset access from here on uses its section.
  // m_chosen is not reloaded, so the type of a preset picked earlier still holds after Init.
  g_storeKind = m_kind;
  m_preset = PresetNumberOf(m_kind);
  m_t = Current(m_kind, 0), m_o = Current(m_kind, 1);
  m_fields[0].label = kArcKinds[m_kind].firstLabel;
}

void CAD_ArcElemComClass::WriteStore() { Current(m_kind, 0) = m_t, Current(m_kind, 1) = m_o; }

void CAD_ArcElemComClass::SetParam(double* values) {
  DRW_StepComClass::SetParam(values);
  // Typed thickness and offset go straight to the settings; Start reads them back from there, so
  // without this the next Init would undo them.
  WriteStore();
}

int CAD_ArcElemComClass::ParamMask(int* flags) {
  for (int i = 0; i < 5; ++i) flags[i] = 0;
  // Variant 3 flags radius, angle and start angle, the three values that ArcThrough derives from
  // the points.
  if (m_variant == 3) flags[2] = flags[3] = flags[4] = 1;
  return 5;
}

int CAD_ArcElemComClass::GetParam(double* values) {
  DRW_StepComClass::GetParam(values);
  return 5;
}

int CAD_ArcElemComClass::SaveParams(char* buffer) { return DRW_SaveBlock(24, buffer); }
int CAD_ArcElemComClass::LoadParams(char* buffer, int length) { return DRW_LoadBlock(24, buffer, length); }

// ---- Geometry ----------------------------------------------------------------------

void CAD_ArcElemComClass::SideShift(double x, double y) {
  // Within one thickness of the arc the ring is centred on it; farther out or in, it moves to the
  // cursor's side. With thickness 100, offset 20, radius 1000 and the cursor 1200 from the centre,
  // m_s is 30, so the ring runs from 980 to 1080.
  const double d = Dist(m_cx, m_cy, x, y);
  if (std::fabs(m_r - d) <= m_t)
    m_s = 0;
  else
    m_s = d > m_r ? m_t / 2 - m_o : -(m_t / 2 - m_o);
}

// Computes radii, angles and the four corners for the centre-line radius rc. It posts a message
// and returns false unless rc exceeds the thickness by at least 0.001; g is then not filled, so
// callers must not use it.
bool CAD_ArcElemComClass::RingGeometry(double rc, double startDeg, ELM_ArcRing* g) {
  if (rc - m_t < kLittle) {
    CLI_OutputMessage(static_cast<DWORD>(K() + 3));
    return false;
  }
  CLI_OutputMessage(1002);
  g->cx = m_cx, g->cy = m_cy;
  double a0 = Rad(startDeg), w = Rad(m_angle), a1 = a0 + w;
  if (a1 > kTwoPi) a1 -= kTwoPi;
  // A clockwise sweep is stored as the same arc run the other way, so w is not negative beyond the
  // tolerance. Start 90 with angle -30 becomes 60 to 90.
  if (w <= -kLittle) std::swap(a0, a1), w = -w;
  // Brings a negative start into range and takes a1 from it again: start 10 with angle -30 gives
  // -20, then 340 with a1 at 370. a1 can therefore exceed a full turn, which is why the drawing
  // calls pass it through Wrap.
  if (a0 <= -kLittle) a0 += kTwoPi, a1 = a0 + w;
  g->a0 = a0, g->a1 = a1, g->w = w;
  g->ro = rc + m_t / 2, g->ri = rc - m_t / 2;
  SGE_PosRotPnt_02(m_cx, m_cy, m_cx + g->ro, m_cy, a0, &g->os[0], &g->os[1]);
  SGE_PosRotPnt_02(m_cx, m_cy, m_cx + g->ri, m_cy, a0, &g->is[0], &g->is[1]);
  SGE_PosRotPnt_02(m_cx, m_cy, m_cx + g->ro, m_cy, a1, &g->oe[0], &g->oe[1]);
  SGE_PosRotPnt_02(m_cx, m_cy, m_cx + g->ri, m_cy, a1, &g->ie[0], &g->ie[1]);
  return true;
}

namespace {
// A sweep near zero counts as a full ring too, since both ends then coincide.
bool Whole(double w) { return std::fabs(w) < kLittle || std::fabs(w - kTwoPi) < kLittle; }
}  // namespace

void CAD_ArcElemComClass::RingRubber(const ELM_ArcRing& g) {
  CLI_DotRubber(g.cx, g.cy, 1.0);
  const bool circles = Whole(g.w);
  if (circles) {
    CLI_CircleRubber(g.cx, g.cy, g.ro, 1.0);
    CLI_CircleRubber(g.cx, g.cy, g.ri, 1.0);
  } else {
    CLI_ArcRubber(g.cx, g.cy, g.ro, g.a0, Wrap(g.a1), g.w, 1.0);
    CLI_ArcRubber(g.cx, g.cy, g.ri, g.a0, Wrap(g.a1), g.w, 1.0);
  }
  CLI_LineRubber(g.ie[0], g.ie[1], g.oe[0], g.oe[1], 1.0);
  CLI_DotLineRubber(g.cx, g.cy, g.ie[0], g.ie[1], 1.0);
  // On a full ring the start edge falls on the end edge already drawn, so it is left out.
  if (!circles) {
    CLI_LineRubber(g.os[0], g.os[1], g.is[0], g.is[1], 1.0);
    CLI_DotLineRubber(g.cx, g.cy, g.is[0], g.is[1], 1.0);
  }
}

void CAD_ArcElemComClass::RingMarkers(const ELM_ArcRing& g) {
  CLI_ArcMarker(g.cx, g.cy, g.ro, g.a0, Wrap(g.a1), g.w, 1.0);
  CLI_ArcMarker(g.cx, g.cy, g.ri, g.a0, Wrap(g.a1), g.w, 1.0);
  CLI_LineMarker(g.ie[0], g.ie[1], g.oe[0], g.oe[1], 1.0);
  CLI_LineMarker(g.os[0], g.os[1], g.is[0], g.is[1], 1.0);
}

// Previews the current candidate. Its eight numbers are four points: c to c + 2 is the line of one
// end, c + 4 to c + 6 that of the other. The band is drawn counter-clockwise from the second end
// to the first, so the order Term gives the points decides which part of the ring is shown.
void CAD_ArcElemComClass::CandidateRubber() {
  ELM_ArcRing g;
  if (m_candCount <= 0 || !RingGeometry(m_r + m_s, m_start, &g)) return;
  const double* c = m_cand[m_candCur];
  double ao[2], ai[2], bo[2], bi[2];
  // The corners are taken afresh from the end lines and both circles. If a line misses a circle,
  // nothing is drawn.
  if (!Crossing(c, c + 2, g.cx, g.cy, g.ro, ao) || !Crossing(c, c + 2, g.cx, g.cy, g.ri, ai) ||
      !Crossing(c + 4, c + 6, g.cx, g.cy, g.ro, bo) || !Crossing(c + 4, c + 6, g.cx, g.cy, g.ri, bi))
    return;
  const double centre[2] = {g.cx, g.cy};
  const double so = std::atan2(bo[1] - g.cy, bo[0] - g.cx), wo = Ccw(centre, bo, ao);
  const double si = std::atan2(bi[1] - g.cy, bi[0] - g.cx), wi = Ccw(centre, bi, ai);
  auto norm = [](double a) { return a < 0 ? a + kTwoPi : a; };
  CLI_LineRubber(ai[0], ai[1], ao[0], ao[1], 1.0);
  CLI_ArcRubber(g.cx, g.cy, g.ro, norm(so), Wrap(norm(so) + wo), wo, 1.0);
  CLI_LineRubber(bo[0], bo[1], bi[0], bi[1], 1.0);
  CLI_ArcRubber(g.cx, g.cy, g.ri, norm(si), Wrap(norm(si) + wi), wi, 1.0);
}

// Mode 1 builds the uncut ring from the members, any other mode builds candidate m_candCur, which
// must exist by then. A refused ring or a missing catalogue entry ends it without a result, and
// callers go on to Init regardless.
void CAD_ArcElemComClass::CreateElement(int mode) {
  ELM_ArcRing g;
  if (!RingGeometry(m_r + m_s, m_start, &g)) return;
  const ArcKind& k = kArcKinds[m_kind];
  // Kind 2 is the one row whose two type names differ, so it alone depends on the draw mode.
  const char* type = m_kind == 2 && CLI_GetBildDrawMode() != 1 ? k.sectionType : k.planType;
  const CAD_ElementKind* kind = nullptr;
  for (const CAD_ElementKind& e : ELM_Catalogue())
    if (std::strcmp(e.Name, type + 5) == 0) kind = &e;
  // Four attributes are filled below by position, so the catalogue entry has to offer at least
  // four.
  if (!kind || kind->Attrs.size() < 4) return;
  int typeNo = static_cast<int>(m_chosen.Values[2]);
  if (typeNo < 0 || typeNo > 3) typeNo = 0;
  static const char* const typeTexts[4] = {"タイプ１", "タイプ２", "タイプ３", "タイプ４"};
  const std::string texts[4] = {kind->Attrs[0].Default ? kind->Attrs[0].Default : "", strd(m_t, 0), strd(m_o, 0),
                                typeTexts[typeNo]};
  CLI_ObjectTypeAttrTag attrs[4] = {};
  for (int i = 0; i < 4; ++i) {
    const CAD_ElemAttrDef& a = kind->Attrs[static_cast<size_t>(i)];
    // The array starts zeroed and each copy leaves the last byte alone, so an over-long text is
    // cut but still terminated.
    std::strncpy(attrs[i].Name, a.Name, sizeof attrs[i].Name - 1);
    std::strncpy(attrs[i].Value, texts[i].c_str(), sizeof attrs[i].Value - 1);
    attrs[i].CopyFlag = a.Copy, attrs[i].MaskFlag = a.NoEdit, attrs[i].SeqFlag = a.Numbering;
  }
  if (CLI_CreateObjectStart(const_cast<char*>(type), 4, 0, attrs, nullptr) < 0) return;
  if (mode == 1) {
    // The ring keeps its angles in radians, while this call is handed start and sweep in degrees.
    CLI_CreatePrimArcMaterial(g.cx, g.cy, g.ro, g.ri, Deg(g.a0), Deg(g.w), k.hideMyself, k.hidePartner);
  } else {
    double* c = m_cand[m_candCur];
    double centre[2] = {g.cx, g.cy};
    ELM_InsertArcBandPrim(CLI_GetCurColor(), CLI_GetCurLStyle(), 0, CLI_GetCurPattern(), c, c + 2, c + 4, c + 6,
                          centre, g.ro, g.ri, k.hideMyself, k.hidePartner);
  }
  CLI_CreateObjectEnd();
}

// ---- Shared slots ------------------------------------------------------------------

int CAD_ArcElemComClass::LButtonDown(double x, double y) {
  // Takes the press that fixes the arc and moves on one step. That next step lasts while the
  // button is held: LButtonDownMove sets the side during it and the release ends it.
  if (m_step != m_pressStep || m_choosing) return 0;
  if (m_variant == 1) m_r = Dist(m_cx, m_cy, x, y);
  if (m_variant == 2) m_p[1][0] = x, m_p[1][1] = y;
  if (m_variant == 3) m_p[2][0] = x, m_p[2][1] = y;
  ++m_step;
  CLI_OutputMessage(static_cast<DWORD>(K()));
  return 0;
}

int CAD_ArcElemComClass::LButtonDownMove(double x, double y) {
  if (m_step != m_pressStep + 1 || m_choosing) return 0;
  // The cursor now chooses the side, so the arc is rebuilt from the stored third point and not
  // from x and y. The cast relies on variant 3 being the three-point class, the one that has
  // ArcThrough.
  if (m_variant == 3 && !static_cast<CAD_ArcElemThreePntComClass*>(this)->ArcThrough(m_p[2][0], m_p[2][1])) return 0;
  SideShift(x, y);
  ELM_ArcRing g;
  if (RingGeometry(m_r + m_s, m_start, &g)) RingRubber(g);
  return 0;
}

int CAD_ArcElemComClass::RButtonDown(double, double) {
  ELM_PresetShortCutMenu([&](int n) { return PresetLabel(m_kind, n); });
  return 0;
}

int CAD_ArcElemComClass::ShortCut(int item) {
  if (item == 5000) {
    Init();
    return 1;
  }
  // The same key has two uses: while candidates are shown it steps through them, starting over
  // after the last; before that it flips the turning direction, which the two-point variant reads.
  if (item == 1365) {
    if (m_choosing && m_candCount > 0) {
      m_candCur = (m_candCur + 1) % m_candCount;
      // The coordinates do not matter here, because in the line steps a move redraws without
      // looking at them.
      LButtonUpMove(0, 0);
    } else {
      m_cw = !m_cw;
    }
    return 1;
  }
  if (item >= 5001 && item <= 5004) m_preset = item - 5000;
  else if (item == 5005) {
    g_storeKind = m_kind;
    // The dialog works on the section just selected. Afterwards the current preset is read again
    // below, so changes made there take effect at once.
    if (g_dialog) g_dialog(&ArcElemStore, "ATTR_RWALL_PLANE");
  } else {
    return 1;
  }
  PresetNo(m_kind) = m_preset;
  g_storeKind = m_kind;
  ArcElemStore.GetPreset(m_preset, &m_chosen);
  m_t = m_chosen.Values[0], m_o = m_chosen.Values[1];
  WriteStore();
  return 1;
}

int CAD_ArcElemComClass::Released() {
  // Written as a negated comparison so that a radius that is not a number is refused as well.
  if (!(m_r > kNone)) {
    CLI_OutputMessage(static_cast<DWORD>(K() + 4));
    return 0;
  }
  // Type 0 has plain ends and is finished now. Other types first ask for lines that trim the ends.
  if (static_cast<int>(m_chosen.Values[2]) == 0) {
    CreateElement(1);
    Init();
    return 1;
  }
  CLI_OutputMessage(static_cast<DWORD>(K() + 1));
  CLI_SetSelPointCursor();
  CLI_OpenTerminateButton("線分指定", "終了");
  m_step = LineStep();
  return 0;
}

// Takes the first or second cutting line, depending on m_step. A miss or an element kind that is
// not accepted leaves the step unchanged, so the user can pick again.
int CAD_ArcElemComClass::PickLine(double x, double y) {
  LONG prim = -1, element = -1;
  char kind = 0;
  double v[8] = {};
  if (CLI_ScanElementPoint(x, y, &prim, &element, &kind, v, 6) < 0) return 1;
  if (kind != 2 && kind != 3 && kind != 8 && kind != 15) return 0;
  Picked& l = m_line[m_step == LineStep() ? 0 : 1];
  if (m_step == LineStep()) {
    l = {prim, element, {v[0], v[1]}, {v[2], v[3]}};
    CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
    m_lines = 1;
    ++m_step;
    CLI_OutputMessage(static_cast<DWORD>(K() + 2));
    return 0;
  }
  // Picking the first line a second time adds nothing, but the step still advances, so Term then
  // trims by one line.
  if (prim != m_line[0].prim || element != m_line[0].element) {
    l = {prim, element, {v[0], v[1]}, {v[2], v[3]}};
    CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0);
    m_lines = 2;
  }
  ++m_step;
  return Term();
}

void CAD_ArcElemComClass::LineStepMove() {
  if (m_choosing) {
    CandidateRubber();
    return;
  }
  // The markers are built anew on each move, so the ring and the picked lines have to be added
  // again every time.
  CLI_InitMarker();
  ELM_ArcRing g;
  if (RingGeometry(m_r + m_s, m_start, &g)) RingMarkers(g);
  for (int i = 0; i < m_lines && i < 2; ++i)
    CLI_LineMarker(m_line[i].p[0], m_line[i].p[1], m_line[i].q[0], m_line[i].q[1], 1.0);
}

// ---- End trimming -------------------------------------------------------------------

namespace {

// One picked line with its crossings. Cross fills the points, and no and ni hold how many of them
// Reduce kept, moved to the front of each array.
struct Cut {
  double p[2], q[2];       // the oriented line
  double o[2][2], i[2][2];  // its crossings with the outer and inner circle
  int no = 0, ni = 0;       // how many remain
};

// The crossings of the unbounded line with the circle, in order along it.
int Cross(const Cut& c, double cx, double cy, double r, double out[2][2]) {
  int rel = 0, count = 0;
  double ax = 0, ay = 0, bx = 0, by = 0;
  const int code = SGE_InterLinCir_02(c.p[0], c.p[1], c.q[0], c.q[1], cx, cy, r, &rel, &count, &ax, &ay, &bx, &by);
  if (code < 1 || code > 6 || count < 1) return 0;
  out[0][0] = ax, out[0][1] = ay;
  if (count < 2) return 1;
  out[1][0] = bx, out[1][1] = by;
  const double dx = c.q[0] - c.p[0], dy = c.q[1] - c.p[1];
  // A negative dot product means the second crossing comes first along p to q. For a line running
  // in +x with crossings at x = 5 and x = -5 it is negative, and the swap puts -5 first.
  if ((bx - ax) * dx + (by - ay) * dy < 0) {
    std::swap(out[0][0], out[1][0]);
    std::swap(out[0][1], out[1][1]);
  }
  return 2;
}

// Of two crossings keep those on the element's arc away from its ends,
// then those on the picked segment.
int Reduce(const Cut& c, const ELM_ArcRing& g, double r, const double* s, const double* e, double pts[2][2], int n) {
  // A single crossing is passed on untested; the filters serve to choose between two.
  if (n != 2) return n;
  // Packs the surviving points to the front and lowers n, so the second filter sees just what the
  // first one left. Both may go, giving 0.
  auto keep = [&](auto test) {
    int m = 0;
    for (int k = 0; k < n; ++k)
      if (test(pts[k])) {
        if (m != k) pts[m][0] = pts[k][0], pts[m][1] = pts[k][1];
        ++m;
      }
    n = m;
  };
  keep([&](const double* p) {
    // A crossing at a corner of the ring would cut nothing off, so points within 0.001 of one in
    // both x and y are dropped.
    auto near = [&](const double* q) { return std::fabs(p[0] - q[0]) <= kLittle && std::fabs(p[1] - q[1]) <= kLittle; };
    return SGE_RelPntArc_02(p[0], p[1], g.cx, g.cy, r, g.a0, g.w, 1) == 1 && !near(s) && !near(e);
  });
  keep([&](const double* p) {
    const int rel = SGE_RelLinPnt_02(c.p[0], c.p[1], c.q[0], c.q[1], p[0], p[1]);
    return rel == 3 || rel == 4 || rel == 5;
  });
  return n;
}

void Nearer(double pts[2][2], const double* to) {
  if (Dist(pts[1][0], pts[1][1], to[0], to[1]) < Dist(pts[0][0], pts[0][1], to[0], to[1])) {
    std::swap(pts[0][0], pts[1][0]);
    std::swap(pts[0][1], pts[1][1]);
  }
}

}  // namespace

// Turns the picked lines into candidates and enters the choosing state. The counts of crossings
// left on the outer and inner circle decide which pieces are possible. With one candidate the
// element is created at once; with several, the switch key walks through them and a click takes
// the one shown.
int CAD_ArcElemComClass::Term() {
  ELM_ArcRing g;
  if (!RingGeometry(m_r + m_s, m_start, &g)) return 1;
  CLI_CloseTerminateButton();
  m_choosing = 1, m_candCount = 0, m_candCur = 0;
  // The switch key walks the candidates in every variant.
  CLI_SetAccelerator(1365);
  double centre[2] = {g.cx, g.cy}, mid[2] = {};
  SGE_OriginArc_02(centre, g.ro, g.a0, g.w, mid);
  Cut cuts[2];
  const int lines = std::min(m_lines, 2);
  for (int k = 0; k < lines; ++k) {
    Cut& c = cuts[k];
    Put(c.p, m_line[k].p), Put(c.q, m_line[k].q);
    // A line with mid on side 1 is turned round. Cross numbers the crossings along the line, so
    // this makes the numbering independent of the direction in which the segment was drawn.
    if (SGE_RelLinPnt_02(c.p[0], c.p[1], c.q[0], c.q[1], mid[0], mid[1]) == 1) {
      Put(c.p, m_line[k].q), Put(c.q, m_line[k].p);
    }
    // Cross is an argument, so it has filled the points before Reduce starts to filter them.
    c.no = Reduce(c, g, g.ro, g.os, g.oe, c.o, Cross(c, g.cx, g.cy, g.ro, c.o));
    c.ni = Reduce(c, g, g.ri, g.is, g.ie, c.i, Cross(c, g.cx, g.cy, g.ri, c.i));
  }
  bool asBuilt = false;
  auto add = [&](const double* a, const double* b, const double* c, const double* d) {
    // Five is the most a case produces: one line crossing both circles twice.
    if (m_candCount >= 5) return;
    double* o = m_cand[m_candCount++];
    Put(o, a), Put(o + 2, b), Put(o + 4, c), Put(o + 6, d);
  };
  // The candidates of one line by its counts.
  auto one = [&](Cut& c) {
    const int o = c.no, i = c.ni;
    if (o == 1 && i == 1) {
      // One clean cut leaves two pieces: from the start of the ring to the cut, and from the cut
      // to its end.
      add(c.o[0], c.i[0], g.is, g.os);
      add(g.ie, g.oe, c.o[0], c.i[0]);
    } else if (o == 2 && i == 2) {
      // Two cuts by the same line: the pieces from the start to each cut, the one between the
      // cuts, and those from each cut to the end.
      add(c.o[0], c.i[0], g.is, g.os);
      add(c.o[1], c.i[1], g.is, g.os);
      add(c.o[0], c.i[0], c.o[1], c.i[1]);
      add(g.ie, g.oe, c.o[0], c.i[0]);
      add(g.ie, g.oe, c.o[1], c.i[1]);
    } else if ((o == 0 && i == 1) || (o == 1 && i == 0)) {
      // The line keeps a crossing on just one circle. The other is found on the unbounded line
      // without the filters, taking the crossing nearer to the one that was kept.
      asBuilt = true;
      if (o == 0) {
        if (Cross(c, g.cx, g.cy, g.ro, c.o) != 2) return;
        Nearer(c.o, c.i[0]);
      } else {
        if (Cross(c, g.cx, g.cy, g.ri, c.i) != 2) return;
        Nearer(c.i, c.o[0]);
      }
      // The position of the picked line relative to the end edge decides which piece is offered:
      // results 1 to 4 keep the part from the start to the cut, others the part from the cut to
      // the end.
      const int rel = SGE_RelLinLin_02(g.ie[0], g.ie[1], g.oe[0], g.oe[1], c.p[0], c.p[1], c.q[0], c.q[1]);
      if (rel >= 1 && rel <= 4)
        add(c.o[0], c.i[0], g.is, g.os);
      else
        add(g.ie, g.oe, c.o[0], c.i[0]);
    } else if ((o == 0 && i == 2) || (o == 2 && i == 0)) {
      asBuilt = true;
      if (o == 0) {
        if (Cross(c, g.cx, g.cy, g.ro, c.o) != 2) return;
        // Sorts the added crossings so that index 0 on one circle lies near index 0 on the other;
        // each pair then forms one end of the band.
        if (Dist(c.o[1][0], c.o[1][1], c.i[0][0], c.i[0][1]) < Dist(c.o[0][0], c.o[0][1], c.i[0][0], c.i[0][1])) {
          std::swap(c.o[0][0], c.o[1][0]);
          std::swap(c.o[0][1], c.o[1][1]);
        }
      } else {
        if (Cross(c, g.cx, g.cy, g.ri, c.i) != 2) return;
        if (Dist(c.i[1][0], c.i[1][1], c.o[0][0], c.o[0][1]) < Dist(c.i[0][0], c.i[0][1], c.o[0][0], c.o[0][1])) {
          std::swap(c.i[0][0], c.i[1][0]);
          std::swap(c.i[0][1], c.i[1][1]);
        }
      }
      add(c.o[0], c.i[0], c.o[1], c.i[1]);
    } else if (o == 1 && i == 2) {
      if (Cross(c, g.cx, g.cy, g.ro, c.o) == 2) add(c.o[0], c.i[0], c.o[1], c.i[1]);
    }
  };
  if (lines == 1) {
    double tmp[2][2];
    // A line that misses either circle cannot cut the band through, so it gives no candidate and
    // the fallback below applies.
    if (Cross(cuts[0], g.cx, g.cy, g.ro, tmp) > 0 && Cross(cuts[0], g.cx, g.cy, g.ri, tmp) > 0) one(cuts[0]);
  } else if (lines == 2) {
    int n[4] = {cuts[0].no, cuts[0].ni, cuts[1].no, cuts[1].ni};
    for (int k = 0; k < 2; ++k) {
      double tmp[2][2];
      // A line that misses a circle gets -1 for both counts. No pattern below contains -1, so such
      // a pair ends in the fallback.
      if (Cross(cuts[k], g.cx, g.cy, g.ro, tmp) == 0 || Cross(cuts[k], g.cx, g.cy, g.ri, tmp) == 0)
        n[2 * k] = n[2 * k + 1] = -1;
    }
    Cut &a = cuts[0], &b = cuts[1];
    auto is = [&](int o1, int i1, int o2, int i2) { return n[0] == o1 && n[1] == i1 && n[2] == o2 && n[3] == i2; };
    if (is(1, 1, 1, 1)) {
      add(a.o[0], a.i[0], b.o[0], b.i[0]);
    } else if (is(1, 1, 0, 0) || is(2, 2, 0, 0)) {
      one(a);
    } else if (is(0, 0, 1, 1) || is(0, 0, 2, 2)) {
      one(b);
    } else if (is(1, 1, 2, 2)) {
      add(a.o[0], a.i[0], b.o[0], b.i[0]);
      add(a.o[0], a.i[0], b.o[1], b.i[1]);
    } else if (is(2, 2, 1, 1)) {
      add(b.o[0], b.i[0], a.o[0], a.i[0]);
      add(b.o[0], b.i[0], a.o[1], a.i[1]);
    } else if (is(2, 2, 2, 2)) {
      // Checks for each line whether its second crossing lies farther round from the start than
      // its first, to pair neighbouring cuts. With line a at 30 and 150 degrees and line b at 120
      // and 60, the directions differ and the pairs are 30 with 60 and 150 with 120.
      const bool beyond1 = Ccw(centre, g.is, a.i[1]) > Ccw(centre, g.is, a.i[0]);
      const bool beyond2 = Ccw(centre, g.is, b.i[1]) > Ccw(centre, g.is, b.i[0]);
      if (beyond1 == beyond2) {
        add(a.o[0], a.i[0], b.o[0], b.i[0]);
        add(a.o[1], a.i[1], b.o[1], b.i[1]);
      } else {
        add(a.o[0], a.i[0], b.o[1], b.i[1]);
        add(a.o[1], a.i[1], b.o[0], b.i[0]);
      }
    } else if (!is(0, 0, 0, 0) && std::find(n, n + 4, -1) == n + 4 && std::find(n, n + 4, 0) != n + 4) {
      // Remaining mixtures in which some count is 0: the missing circle is filled in from the
      // unbounded line, next to the crossing that was kept.
      asBuilt = true;
      for (Cut* c : {&a, &b}) {
        if (c->no == 0 && c->ni != 0) {
          if (Cross(*c, g.cx, g.cy, g.ro, c->o) == 2) Nearer(c->o, c->i[0]);
        } else if (c->ni == 0 && c->no != 0) {
          if (Cross(*c, g.cx, g.cy, g.ri, c->i) == 2) Nearer(c->i, c->o[0]);
        }
      }
      const double s = std::atan2(a.o[0][1] - g.cy, a.o[0][0] - g.cx);
      // Of the two arcs between the cuts, the one containing mid is kept. If mid lies on the way
      // from a to b, b is listed first, because a band runs from its second end to its first.
      const double sw = Ccw(centre, a.o[0], b.o[0]);
      if (SGE_RelPntArc_02(mid[0], mid[1], g.cx, g.cy, g.ro, s < 0 ? s + kTwoPi : s, sw, 1) == 1)
        add(b.o[0], b.i[0], a.i[0], a.o[0]);
      else
        add(a.o[0], a.i[0], b.i[0], b.o[0]);
    }
  }
  // Without lines, or with lines that give no usable cut, the ring as drawn becomes the single
  // candidate and is therefore created at once.
  if (m_candCount == 0) {
    asBuilt = false;
    add(g.ie, g.oe, g.os, g.is);
  }
  // Orders the ends so that the first lies farther round from the ring's start. Ends at 40 and 80
  // degrees are reversed to 80 and 40, and the band then covers 40 to 80 and not the rest of the
  // circle. Branches that set asBuilt have settled their order themselves.
  if (!asBuilt)
    for (int k = 0; k < m_candCount; ++k) {
      double* c = m_cand[k];
      if (Ccw(centre, g.is, c + 2) < Ccw(centre, g.is, c + 4)) {
        double t[8];
        std::memcpy(t, c, sizeof t);
        // All four points are reversed, not just the two ends, so the walk round the outline stays
        // in sequence.
        Put(c, t + 6), Put(c + 2, t + 4), Put(c + 4, t + 2), Put(c + 6, t);
      }
    }
  if (m_candCount == 1) {
    CreateElement(2);
    Init();
  } else {
    CLI_OutputMessage(static_cast<DWORD>(K() + 5));
    LButtonUpMove(0, 0);
  }
  return 1;
}

// ---- The input variants --------------------------------------------------------------

namespace {

// What every variant's start does first.
void Reset(CAD_ArcElemComClass& c) {
  // Radius, angle, start angle and direction are not cleared here, which lets Tab and Return reuse
  // the values of the last ring.
  CLI_CommandInit();
  CLI_ResetSelect();
  c.m_s = 0, c.m_step = 0, c.m_lines = 0, c.m_choosing = 0, c.m_candCount = 0;
}

}  // namespace

// Must be asked first by each variant's release: a click while choosing accepts the shown
// candidate, and one in the line steps picks a line. On false, answer is not set and the variant
// handles the click itself.
bool CAD_ArcElemComClass::ReleaseTaken(double x, double y, int* answer) {
  if (m_choosing) {
    CreateElement(2);
    Init();
    *answer = 1;
    return true;
  }
  if (m_step < LineStep()) return false;
  *answer = PickLine(x, y);
  return true;
}

int CAD_ArcElemAngleComClass::Init() {
  Reset(*this);
  Start();
  return 0;
}

int CAD_ArcElemAngleComClass::LButtonUp(double x, double y) {
  int answer = 0;
  if (ReleaseTaken(x, y, &answer)) return answer;
  if (m_step == 0) {
    m_cx = x, m_cy = y;
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    CLI_OutputMessage(static_cast<DWORD>(B() + 1));
    m_step = 1;
    return 0;
  }
  // Step 2 is reached through LButtonDown, so this is the release after the drag that chose the
  // side.
  if (m_step == 2) return Released();
  return 0;
}

int CAD_ArcElemAngleComClass::LButtonUpMove(double x, double y) {
  if (m_step >= LineStep()) {
    LineStepMove();
    return 1;
  }
  if (m_step == 1 || m_step == 2) {
    // Radius and start angle follow the cursor, while the sweep stays the typed angle.
    m_r = Dist(m_cx, m_cy, x, y);
    m_start = Dir(m_cx, m_cy, x, y);
    ELM_ArcRing g;
    if (RingGeometry(m_r, m_start, &g)) RingRubber(g);
  }
  return 1;
}

// Previews the ring from the typed or remembered values; before the centre is fixed, the cursor
// position serves as the centre.
int CAD_ArcElemAngleComClass::Tab(double x, double y) {
  if (m_r >= kLittle && m_step < 3) {
    if (m_step == 0) m_cx = x, m_cy = y;
    ELM_ArcRing g;
    if (RingGeometry(m_r, m_start, &g)) RingRubber(g);
  }
  return 0;
}

// Creates the uncut ring from the current values at once, without line picking whatever the
// preset's type is.
int CAD_ArcElemAngleComClass::Return(double x, double y) {
  if (!(m_r > kNone)) return 0;
  if (m_step == 0) m_cx = x, m_cy = y;
  CreateElement(1);
  Init();
  return 1;
}

int CAD_ArcElemTwoPntComClass::Init() {
  Reset(*this);
  CLI_SetAccelerator(1365);
  // The sweep is a full turn until a second direction has been shown.
  m_angle = 360;
  Start();
  return 0;
}

int CAD_ArcElemTwoPntComClass::LButtonUp(double x, double y) {
  int answer = 0;
  if (ReleaseTaken(x, y, &answer)) return answer;
  if (m_step == 0) {
    m_cx = x, m_cy = y;
    CLI_OutputMessage(static_cast<DWORD>(B() + 4));
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    m_step = 1;
    return 0;
  }
  if (m_step == 1) {
    const double r = Dist(m_cx, m_cy, x, y);
    if (!(r > kNone)) return 0;  // a start on the centre is ignored
    m_r = r;
    m_p[0][0] = x, m_p[0][1] = y;
    m_start = Dir(m_cx, m_cy, x, y);
    CLI_OutputMessage(static_cast<DWORD>(B() + 5));
    CLI_DotRubber(m_cx, m_cy, 1.0);
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    m_step = 2;
    return 0;
  }
  if (m_step == 3) return Released();
  return 0;
}

int CAD_ArcElemTwoPntComClass::LButtonUpMove(double x, double y) {
  if (m_step >= LineStep()) {
    LineStepMove();
    return m_choosing ? 1 : 0;
  }
  if (m_step == 1) {
    m_p[0][0] = x, m_p[0][1] = y;
    m_r = Dist(m_cx, m_cy, x, y);
    m_start = Dir(m_cx, m_cy, x, y);
    CLI_DotRubber(m_cx, m_cy, 1.0);
    CLI_CircleRubber(m_cx, m_cy, m_r + m_t / 2, 1.0);
    CLI_CircleRubber(m_cx, m_cy, m_r - m_t / 2, 1.0);
    CLI_MoveRubber(m_cx, m_cy, 1.0);
    CLI_LineRubber(m_cx, m_cy, x, y, 1.0);
  } else if (m_step == 2) {
    CLI_DotRubber(m_cx, m_cy, 1.0);
    CLI_DotRubber(m_p[0][0], m_p[0][1], 1.0);
    // At the centre the cursor has no direction, so the last end angle is kept.
    if (Dist(m_cx, m_cy, x, y) > kNone) m_end = Dir(m_cx, m_cy, x, y);
    // Makes the sign of the sweep follow m_cw. Start 350 and end 20 give -330, which becomes 30
    // when counter-clockwise; start 20 and end 350 give 330, which becomes -30 when clockwise.
    double sweep = m_end - m_start;
    if (std::fabs(sweep) < kLittle) sweep = 360;
    if (!m_cw && sweep < 0) sweep += 360;
    if (m_cw && sweep > 0) sweep -= 360;
    m_angle = sweep;
    ELM_ArcRing g;
    if (RingGeometry(m_r, m_start, &g)) RingRubber(g);
  }
  return 0;
}

int CAD_ArcElemTwoPntComClass::Tab(double x, double y) {
  if (m_r >= kLittle && m_step < 4) {
    if (m_step == 0) m_cx = x, m_cy = y;
    // Takes the direction from the sign of the typed angle, so that later moves keep turning that
    // way.
    m_cw = m_angle < 0 ? 1 : 0;
    ELM_ArcRing g;
    if (RingGeometry(m_r, m_start, &g)) RingRubber(g);
  }
  return 0;
}

int CAD_ArcElemTwoPntComClass::Return(double x, double y) {
  if (!(m_r > kNone)) {
    CLI_OutputMessage(static_cast<DWORD>(K() + 4));
    return 0;
  }
  if (m_step == 0) m_cx = x, m_cy = y;
  CreateElement(1);
  Init();
  return 1;
}

int CAD_ArcElemThreePntComClass::Init() {
  Reset(*this);
  m_angle = 0;
  Start();
  return 0;
}

// Derives centre, radius, start and sweep from the first two points and x, y. If no arc can be
// computed it returns false with the members unchanged, so the previous arc remains.
bool CAD_ArcElemThreePntComClass::ArcThrough(double x, double y) {
  double cx, cy, r, a, d;
  if (SGE_ArcData3Pnt_02(m_p[0][0], m_p[0][1], m_p[1][0], m_p[1][1], x, y, &cx, &cy, &r, &a, &d) != 0) return false;
  m_cx = cx, m_cy = cy, m_r = r;
  m_start = Deg(a);
  m_end = Deg(a + d);
  double sweep = m_end - m_start;
  if (sweep < 0) sweep += 360;
  // The side of the third point seen from the first to the second decides the sign. A computed
  // sweep of -90 is first raised to 270, and on side 2 it goes back to -90.
  if (SGE_RelLinPnt_02(m_p[0][0], m_p[0][1], m_p[1][0], m_p[1][1], x, y) == 2) sweep -= 360;
  m_angle = sweep;
  return true;
}

int CAD_ArcElemThreePntComClass::LButtonUp(double x, double y) {
  int answer = 0;
  if (ReleaseTaken(x, y, &answer)) return answer;
  if (m_step == 0) {
    m_p[0][0] = x, m_p[0][1] = y;
    CLI_OutputMessage(static_cast<DWORD>(B() + 8));
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    m_step = 1;
    return 0;
  }
  if (m_step == 1) {
    if (Dist(m_p[0][0], m_p[0][1], x, y) < kNone) {
      CLI_OutputMessage(static_cast<DWORD>(B() + 10));
      return 0;
    }
    m_p[1][0] = x, m_p[1][1] = y;
    CLI_OutputMessage(static_cast<DWORD>(B() + 9));
    CLI_DotRubber(m_p[0][0], m_p[0][1], 1.0);
    CLI_DotRubber(x, y, 1.0);
    CLI_SetFixPoint(x, y);
    m_step = 2;
    return 0;
  }
  if (m_step == 3) {
    // If the three points give no arc, the step goes back to 2, so just the third point has to be
    // pressed again.
    if (!ArcThrough(m_p[2][0], m_p[2][1])) {
      m_step = 2;
      CLI_OutputMessage(static_cast<DWORD>(B() + 11));
      return 0;
    }
    if (static_cast<int>(m_chosen.Values[2]) == 0) {
      CreateElement(1);
      Init();
      return 1;
    }
    // For the line steps the arc is turned to a positive sweep with its ends exchanged: start 30,
    // angle -90 and end -60 become start -60, angle 90 and end 30, the same ring.
    if (m_angle < 0) {
      m_angle = -m_angle;
      std::swap(m_start, m_end);
    }
    CLI_OutputMessage(static_cast<DWORD>(K() + 1));
    CLI_SetSelPointCursor();
    CLI_OpenTerminateButton("線分指定", "終了");
    m_step = LineStep();
    return 0;
  }
  return 0;
}

int CAD_ArcElemThreePntComClass::LButtonUpMove(double x, double y) {
  if (m_step >= LineStep()) {
    LineStepMove();
    return m_choosing ? 1 : 0;
  }
  if (m_step == 1) CLI_DotRubber(m_p[0][0], m_p[0][1], 1.0);
  if (m_step == 2) {
    CLI_DotRubber(m_p[0][0], m_p[0][1], 1.0);
    CLI_DotRubber(m_p[1][0], m_p[1][1], 1.0);
    ELM_ArcRing g;
    // The third point is not fixed yet, so the arc is previewed through the cursor position.
    if (ArcThrough(x, y) && RingGeometry(m_r, m_start, &g)) RingRubber(g);
  }
  return 0;
}

namespace {

// Back Space of every variant; answers what the variant answers.
int StepBack(CAD_ArcElemComClass& c, int variant, double x, double y) {
  if (c.m_step <= 0) return variant == 1 ? 1 : 0;
  // Term closed the button when choosing began; going back to the line steps needs it again.
  if (c.m_choosing) {
    c.m_choosing = 0;
    CLI_OpenTerminateButton("線分指定", "終了");
  }
  // The step is lowered first, and the tests below look at the step being returned to. Reaching 0
  // is a full restart through Init.
  --c.m_step;
  const int press = c.m_pressStep, b = kArcKinds[c.m_kind].b, k = kArcKinds[c.m_kind].k;
  if (c.m_step == 0) {
    c.Init();
    return variant == 1 ? 1 : 0;
  }
  if (c.m_step == 1 && variant != 1) CLI_OutputMessage(static_cast<DWORD>(variant == 2 ? b + 4 : b + 8));
  if (c.m_step == press || c.m_step == press + 1) {
    CLI_OutputMessage(static_cast<DWORD>(k));
    CLI_ResetSelPointCursor();
    CLI_CloseTerminateButton();
    // Step press + 1 exists just while the button is held, so it cannot be returned to; the user
    // lands on the press itself. With press 2, going back from step 4 gives 3 and then 2.
    if (c.m_step == press + 1) c.m_step = press;
  } else if (c.m_step == press + 2 || c.m_step == press + 3) {
    CLI_OutputMessage(static_cast<DWORD>(c.m_step == press + 2 ? k + 1 : k + 2));
    // Forgets the latest picked line, so the redraw below no longer marks it and it can be picked
    // anew.
    if (c.m_lines > 0) --c.m_lines;
  }
  // Redraws for the step now in force, as no mouse move may follow the key.
  c.LButtonUpMove(x, y);
  return variant == 1 ? 1 : 0;
}

}  // namespace

int CAD_ArcElemAngleComClass::BackSpace(double x, double y) { return StepBack(*this, 1, x, y); }
int CAD_ArcElemTwoPntComClass::BackSpace(double x, double y) { return StepBack(*this, 2, x, y); }
int CAD_ArcElemThreePntComClass::BackSpace(double x, double y) { return StepBack(*this, 3, x, y); }
