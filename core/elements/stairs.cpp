/*
 * Turns five clicks and the stored settings into a stair in plan. Each click goes through
 * LButtonUpMove, where FitFrame lays out a frame with coordinate a across the flights and b along
 * them and works out the dependent lengths. GetOutline, GetWell and GetTreads turn that frame into
 * points, and BuildPath and Clip cut the lines to the outline. Rubber previews this geometry and
 * CreateElement stores it. The current values are settings in the command's section; the tread
 * arrays have a fixed capacity, so counts pass through ClampCounts before treads are made.
 */
#include "core/elements/stairs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/classlib/numtext.h"
#include "core/commands/params.h"
#include "core/elements/bentwall.h"
#include "core/elements/elemcom.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_path.h"
#include "platform/base/crtfmt.h"

namespace {

constexpr double kTwoPi = 6.283185307, kPi = 3.141592654, kHalfPi = 1.570796327, kThreeHalfPi = 4.712388981;
constexpr char kType[] = "TKMD:階段（平面）";

// The position of a label is the index of its value in the "work" settings: counts at 0 to 3,
// lengths at 4 to 12, the angle at 13. LoadPreset and SyncParam use these numbers directly, so the
// order must not change.
const char* const kTurnLabels[] = {"段数１", "段数２", "段数３", "４方枠", "Ｐ１", "段数１長", "Ｐ２",
                                   "Ｐ３",   "Ｐ４",   "段数２長", "Ｐ５", "Ｐ６",   "Ｐ７",     "角度"};
// The same layout for one flight: counts at 0 and 1, lengths at 2 to 5, the angle at 6.
const char* const kStraightLabels[] = {"段数", "４方枠", "Ｐ１", "段数長", "Ｐ２", "Ｐ３", "角度"};

struct KindInfo {
  const char* section;
  const char* typeText;
  const char* dialog;
  // The message for a repeated point and the first of five consecutive prompts, one for each
  // click.
  unsigned refused, firstPrompt;
};
// Indexed by ELM_StairKind, so the rows must follow the order of its values.
const KindInfo kKinds[3] = {
    {"階段(折り返し)", "折り返し", "ATTR_KAIDAN1_PLANE", 2090, 2091},
    {"階段(折り返しＲ付き)", "折り返しＲ付", "ATTR_KAIDAN2_PLANE", 2100, 2101},
    {"階段(片方向)", "片方向", "ATTR_KAIDAN3_PLANE", 2110, 2111},
};

double Wrap(double a) {
  if (a > kTwoPi) a -= kTwoPi;
  if (a < 0) a += kTwoPi;
  return a;
}

std::string Strd0(double v) { return strd(v, 0); }

// Runs the size dialog of a command (set by the dialogs at start-up).
ELM_StairDialogHook g_dialog = nullptr;

}  // namespace

// The last hook set is the one used. Without a hook, menu item 5005 only reloads the chosen
// preset.
void ELM_SetStairDialogHook(ELM_StairDialogHook hook) { g_dialog = hook; }

CAD_StairTurnComClass StairTurnCom;
CAD_StairTurnRComClass StairTurnRCom;
CAD_StairStraightComClass StairStraightCom;

CAD_StairComClass::CAD_StairComClass(ELM_StairKind kind) : m_kind(kind), m_section(kKinds[kind].section) {}

// Gives a reference to the stored setting, so an assignment through it changes the setting itself.
double& CAD_StairComClass::W(int i) { return ELM_Setting(m_section, "work", static_cast<size_t>(i)); }

// A label that is not in the list of this kind falls through to the last entry, the angle, so a
// misspelt label reads or overwrites the angle without any error.
int CAD_StairComClass::Index(const char* label) const {
  const char* const* labels = m_kind == kStairStraight ? kStraightLabels : kTurnLabels;
  const int n = m_kind == kStairStraight ? 7 : 14;
  for (int i = 0; i < n; ++i)
    if (std::strcmp(labels[i], label) == 0) return i;
  return n - 1;
}

double CAD_StairComClass::Value(const char* label) { return F(label); }

const char* const* ELM_StairLabels(int kind) { return kind == kStairStraight ? kStraightLabels : kTurnLabels; }

// Copies the values of the parameter box from "work" to "param" in box order. For the turning
// kinds 0, 5, 1, 9, 2, 13 are 段数１, 段数１長, 段数２, 段数２長, 段数３ and 角度, the order ParamList uses as well.
void CAD_StairComClass::SyncParam() {
  static const int turn[6] = {0, 5, 1, 9, 2, 13}, line[4] = {0, 3, 2, 6};
  const bool straight = m_kind == kStairStraight;
  for (int i = 0; i < (straight ? 4 : 6); ++i)
    ELM_Setting(m_section, "param", static_cast<size_t>(i)) = W(straight ? line[i] : turn[i]);
}

void CAD_StairComClass::ClampCounts() {
  // A count that is no number or below -1 draws nothing, as 0 does; the
  // whole-number fields then always fit an int.
  auto sane = [](double& n, double most) {
    // Written as a negated comparison so that NaN is caught too; n < -1 would be false for it and
    // let it through.
    if (!(n >= -1)) n = 0;
    if (n > most) n = most;
    n = std::trunc(n);
  };
  // Both flights and the three landing lines share the segment room.
  if (m_kind == kStairStraight) {
    sane(F("段数"), Capacity());
    sane(F("４方枠"), 2);
  } else {
    double &n1 = F("段数１"), &n2 = F("段数２");
    // Three segments are set aside for the landing lines, of which 段数３ = 3 draws the full number.
    const int room = Capacity() - 3;
    sane(n1, room);
    // The first count is already limited here, so the second gets what is left: with a room of
    // 100, counts of 70 and 50 become 70 and 30. The max keeps a first count of -1 from adding
    // room.
    sane(n2, room - std::max(0.0, n1));
    sane(F("段数３"), 100);
    sane(F("４方枠"), 2);
  }
  // The counts may just have changed, so the box's copy has to follow.
  SyncParam();
}

// A stored number outside 1 to 4 is read as 1, so the preset name built from it exists in form.
int CAD_StairComClass::PresetNumber() {
  int n = static_cast<int>(ELM_Setting(m_section, "no", 0));
  return n < 1 || n > 4 ? 1 : n;
}

// Index 0 to 3 addresses the blocks "type_1" to "type_4", counts first and lengths after them. A
// bad index, a null pointer or a missing block changes nothing, and a block shorter than the kind
// needs is filled as far as it goes.
void CAD_StairComClass::SetPreset(int index, const short* counts, const double* lengths) {
  if (index < 0 || index > 3 || !counts || !lengths) return;
  std::vector<double>* v = DRW_Param(m_section, crt_format("type_%d", index + 1).c_str());
  if (!v) return;
  const int nc = m_kind == kStairStraight ? 2 : 4, nl = m_kind == kStairStraight ? 4 : 9;
  const int room = m_kind == kStairStraight ? Capacity() : Capacity() - 3;
  // Both flights share the room: the second gets what the first leaves.
  double left = room;
  for (int i = 0; i < nc && i < static_cast<int>(v->size()); ++i) {
    double c = counts[i];
    if (i < 2 && m_kind != kStairStraight && i < 2) {
      if (c > left) c = left;
      // A negative count uses no room, and must not make more for the second flight.
      left -= std::max(0.0, c);
    } else if (i == 0 && c > room) {
      c = room;
    }
    (*v)[i] = c;
  }
  for (int i = 0; i < nl && nc + i < static_cast<int>(v->size()); ++i) (*v)[nc + i] = lengths[i];
}

// Returns without touching the buffers when the index or the block is not valid; the callers in
// this file zero their arrays first for that reason.
void CAD_StairComClass::GetPreset(int index, short* counts, double* lengths) {
  if (index < 0 || index > 3 || !counts || !lengths) return;
  std::vector<double>* v = DRW_Param(m_section, crt_format("type_%d", index + 1).c_str());
  if (!v) return;
  const int nc = m_kind == kStairStraight ? 2 : 4, nl = m_kind == kStairStraight ? 4 : 9;
  for (int i = 0; i < nc && i < static_cast<int>(v->size()); ++i) {
    const double c = std::trunc((*v)[i]);
    // Converting a double beyond the range of short is undefined, so the value is limited first:
    // 40000 gives 32767.
    counts[i] = static_cast<short>(c > 32767 ? 32767 : c < -32768 ? -32768 : c);
  }
  for (int i = 0; i < nl && nc + i < static_cast<int>(v->size()); ++i) lengths[i] = (*v)[nc + i];
}

void CAD_StairComClass::LoadPreset() {
  short c[4] = {};
  double l[9] = {};
  GetPreset(PresetNumber() - 1, c, l);
  if (m_kind == kStairStraight) {
    // The frame drawn so far must keep its length, so the last offset takes the rest in place of
    // the preset's own value. With a run of 5000, a preset of Ｐ１ 1000 and 段数長 3000 gives Ｐ２ 1000.
    // The sum has to be taken before the settings are overwritten.
    const double run = F("Ｐ１") + F("段数長") + F("Ｐ２");
    for (int i = 0; i < 2; ++i) W(i) = c[i];
    for (int i = 0; i < 4; ++i) W(2 + i) = l[i];
    F("Ｐ２") = run - (F("Ｐ１") + F("段数長"));
  } else {
    // As above for two flights, with Ｐ３ taking the rest of the length and, for the square landing,
    // Ｐ６ the rest of the width. The round kind gets its halves from FitFrame.
    const double run = F("Ｐ１") + F("段数１長") + F("Ｐ３"), width = F("Ｐ５") + F("Ｐ６");
    for (int i = 0; i < 4; ++i) W(i) = c[i];
    for (int i = 0; i < 9; ++i) W(4 + i) = l[i];
    F("Ｐ３") = run - (F("Ｐ１") + F("段数１長"));
    if (m_kind == kStairTurn) F("Ｐ６") = width - F("Ｐ５");
  }
  ClampCounts();
}

// ---- The command ------------------------------------------------------------------

int CAD_StairComClass::Init() {
  CLI_CommandInit();
  const int answer = CLI_ResetSelect();
  m_count = 0;
  // Choosing a preset from the menu switches this off, so it is on again for the next stair.
  m_autoFit = 1;
  // Each array has one entry a segment, and GetTreads stops adding at the same Capacity().
  const unsigned size = static_cast<unsigned>(Capacity()) * sizeof(double);
  m_x1 = static_cast<double*>(ELM_CommandMemory(size));
  m_y1 = static_cast<double*>(ELM_CommandMemory(size));
  m_x2 = static_cast<double*>(ELM_CommandMemory(size));
  m_y2 = static_cast<double*>(ELM_CommandMemory(size));
  if (!m_x1 || !m_y1 || !m_x2 || !m_y2) {
    // One failed request clears all four pointers, so a test of m_x1 alone tells whether the
    // arrays can be used.
    m_x1 = m_y1 = m_x2 = m_y2 = nullptr;
    ELM_NoCommandMemory();
    return answer;
  }
  ClampCounts();
  ShowPrompt();
  return answer;
}

int CAD_StairComClass::Cancel() {
  Init();
  return 0;
}

void CAD_StairComClass::ShowPrompt() {
  if (m_count >= 0 && m_count <= 4) CLI_OutputMessage(kKinds[m_kind].firstPrompt + m_count);
}

// Steps back one click without undoing the frame; the next move computes that stage again. With no
// click left to take back it starts over.
int CAD_StairComClass::BackSpace(double, double) {
  if (m_count > 0) {
    --m_count;
    ShowPrompt();
  } else {
    Init();
  }
  return 0;
}

int CAD_StairComClass::LButtonUp(double x, double y) {
  if (!m_x1) {
    ELM_NoCommandMemory();
    return 0;
  }
  if (m_count < 4) {
    // The first four points must differ from each other, since a repeated one would give a frame
    // without size. The fifth only picks a side and an end, so it may fall on an earlier point.
    for (int i = 0; i < m_count; ++i)
      if (std::fabs(x - m_px[i]) < 1e-10 && std::fabs(y - m_py[i]) < 1e-10) {
        CLI_OutputMessage(kKinds[m_kind].refused);
        return 0;
      }
    CLI_SetFixPoint(x, y);
  }
  // Must run before m_count goes up, because FitFrame takes m_count as the stage this point
  // belongs to.
  LButtonUpMove(x, y);
  ++m_count;
  ShowPrompt();
  // The fifth click completes the stair: the object is drawn, the undo step set, and Init makes
  // the command ready for another one.
  if (m_count >= 5) {
    CreateElement();
    CLI_SetUndo();
    Init();
  }
  return 1;
}

int CAD_StairComClass::LButtonUpMove(double x, double y) {
  // Without the arrays, or outside the five stages, a move does nothing; Rubber would otherwise
  // write treads through null pointers.
  if (!m_x1 || m_count < 0 || m_count > 4) return 1;
  m_px[m_count] = x, m_py[m_count] = y;
  FitFrame(x, y);
  Rubber();
  return 1;
}

// Stage by stage: 0 places the frame at its stored size, 1 sets the width and the axis, 2 and 3
// the two ends along the flights, 4 the side of flight 1 and the end of the landing. The lengths
// that must add up to the frame are then recomputed.
void CAD_StairComClass::FitFrame(double x, double y) {
  ClampCounts();
  const int n = m_count;
  const double theta = F("角度") * kTwoPi / 360.0;
  double px = x, py = y;
  // The point is turned back about the origin so that the frame can be treated as parallel to the
  // axes. At stage 0 the origin is still the previous one, but the turned point is not used there.
  GEO_RotPntInPlace(m_ox, m_oy, -theta, &px, &py);
  const double du = px - m_ox, dv = py - m_oy;
  const bool straight = m_kind == kStairStraight;
  if (n == 0) {
    m_a = straight ? F("Ｐ３") : F("Ｐ５") + F("Ｐ６");
    m_b = straight ? F("Ｐ１") + F("段数長") + F("Ｐ２") : F("Ｐ１") + F("段数１長") + F("Ｐ３");
    m_ox = x, m_oy = y;
    // The origin lies in the middle along b: a length of 4000 runs from -2000 to 2000.
    m_a0 = 0, m_a1 = m_a, m_b0 = -m_b / 2, m_b1 = m_b0 + m_b;
  } else if (n == 1) {
    // The larger offset decides the axis, so du = 300 and dv = -1200 give axis 1 and a width of
    // -1200. The sign is kept, which is why m_a1 may lie below m_a0 and later code takes the min
    // and max.
    if (std::fabs(du) < std::fabs(dv))
      m_a = dv, m_axis = 1;
    else
      m_a = du, m_axis = 0;
    m_a1 = m_a;
  } else {
    const double across = m_axis == 0 ? du : dv, along = m_axis == 0 ? dv : du;
    if (n == 2) {
      // Moves the near end and keeps the length; stage 3 then sets the far end and with it the
      // length, which may be negative.
      m_b0 = along, m_b1 = m_b0 + m_b;
    } else if (n == 3) {
      m_b1 = along, m_b = m_b1 - m_b0;
    } else if (n == 4) {
      // The half of the frame that holds the point decides. With a from 0 to 2000, a point at 1500
      // gives side 1; one exactly on the middle counts as the upper half.
      if (!straight) m_side = (m_a0 + m_a1) / 2 <= across ? 1 : 0;
      m_end = (m_b0 + m_b1) / 2 <= along ? 1 : 0;
    }
  }
  const double A = std::fabs(m_a), B = std::fabs(m_b);
  if (straight) {
    if (n < 2) F("Ｐ３") = A;
    if (n < 4) {
      // Centres the flight: a frame of 5000 with a run of 3000 leaves 1000 at either end. After a
      // menu choice of a preset Ｐ１ stays as given and Ｐ２ takes the rest.
      if (m_autoFit) F("Ｐ１") = (B - F("段数長")) / 2;
      F("Ｐ２") = B - F("Ｐ１") - F("段数長");
    }
    return;
  }
  if (m_kind == kStairRound || n < 2) {
    // The rounded landing is a half circle over the whole width, so its two flights are made equal
    // even when the automatic fit is off.
    if (m_kind == kStairRound || m_autoFit) F("Ｐ５") = A / 2;
    F("Ｐ６") = A - F("Ｐ５");
  }
  if (n < 4) {
    if (m_autoFit) {
      F("Ｐ１") = (B - F("段数１長")) / 2;
      F("Ｐ３") = B - F("Ｐ１") - F("段数１長");
      // Puts the last tread of flight 2 level with that of flight 1. For B = 6000 and runs of 3000
      // and 2500, Ｐ１ and Ｐ３ are 1500 and Ｐ４ is 6000 - 1500 - 2500 = 2000.
      F("Ｐ４") = B - F("Ｐ３") - F("段数２長");
    } else {
      F("Ｐ３") = B - F("Ｐ１") - F("段数１長");
    }
  }
}

// Maps frame coordinates to the drawing without the angle: axis 1 swaps the roles of a and b. Turn
// has to follow before a point is drawn.
void CAD_StairComClass::ToDrawing(double a, double b, double* x, double* y) const {
  if (m_axis == 0)
    *x = m_ox + a, *y = m_oy + b;
  else
    *x = m_ox + b, *y = m_oy + a;
}

void CAD_StairComClass::Turn(double* x, double* y) const {
  // The cast is there because F is not const; the angle is only read. This is the inverse of the
  // rotation in FitFrame.
  const double theta = const_cast<CAD_StairComClass*>(this)->F("角度") * kTwoPi / 360.0;
  GEO_RotPntInPlace(m_ox, m_oy, theta, x, y);
}

// Fills five points for a rectangle, the last repeating the first, but only four for the round
// kind, whose arc closes the shape. The points come out turned, while m_arc keeps the landing arc
// unturned for GetTreads.
void CAD_StairComClass::GetOutline(double* x, double* y, double* arc) {
  const double bmin = std::min(m_b0, m_b1), bmax = std::max(m_b0, m_b1);
  if (m_kind != kStairRound) {
    const double a[5] = {m_a0, m_a0, m_a1, m_a1, m_a0}, b[5] = {m_b0, m_b1, m_b1, m_b0, m_b0};
    for (int i = 0; i < 5; ++i) {
      ToDrawing(a[i], b[i], &x[i], &y[i]);
      Turn(&x[i], &y[i]);
    }
    return;
  }
  const double r = std::fabs(m_a1 - m_a0) / 2, ac = (m_a0 + m_a1) / 2;
  // The arc's centre lies one radius inside the landing end, so the half circle just touches the
  // frame. With a width of 2000, b from 0 to 5000 and m_end 0, the centre is at 4000 and the
  // straight end at 0.
  const double bc = m_end == 0 ? bmax - r : bmin + r, bs = m_end == 0 ? bmin : bmax;
  const double a[4] = {m_a0, m_a0, m_a1, m_a1}, b[4] = {bc, bs, bs, bc};
  for (int i = 0; i < 4; ++i) ToDrawing(a[i], b[i], &x[i], &y[i]);
  // The arc bulges towards the landing end. On axis 0 with m_end 0 that is +y, so it starts at 0
  // and sweeps half a turn counterclockwise.
  double start = m_axis == 0 ? (m_end == 0 ? 0.0 : kPi) : (m_end == 0 ? kThreeHalfPi : kHalfPi);
  const double sweep = kPi;
  double end = Wrap(start + sweep);
  ToDrawing(ac, bc, &m_arc[0], &m_arc[1]);
  m_arc[2] = r, m_arc[3] = start, m_arc[4] = end, m_arc[5] = sweep;
  const double theta = F("角度") * kTwoPi / 360.0;
  for (int i = 0; i < 4; ++i) Turn(&x[i], &y[i]);
  double cx = m_arc[0], cy = m_arc[1];
  Turn(&cx, &cy);
  start = Wrap(start + theta), end = Wrap(end + theta);
  if (arc) arc[0] = cx, arc[1] = cy, arc[2] = r, arc[3] = start, arc[4] = end, arc[5] = sweep;
}

// The well straddles the line between the flights by half of Ｐ７ on each side and reaches Ｐ２ beyond
// both ends of flight 1. With Ｐ５ 1500 and Ｐ７ 200 on side 0 it runs from 1400 to 1600 across.
void CAD_StairComClass::GetWell(double* x, double* y) {
  const double amin = std::min(m_a0, m_a1), bmin = std::min(m_b0, m_b1);
  const double w = m_side == 0 ? F("Ｐ５") : F("Ｐ６"), s = m_end == 0 ? F("Ｐ１") : F("Ｐ３");
  const double c0 = amin + w - F("Ｐ７") / 2, c1 = c0 + F("Ｐ７");
  const double e0 = bmin + s - F("Ｐ２"), e1 = e0 + 2 * F("Ｐ２") + F("段数１長");
  const double a[5] = {c0, c0, c1, c1, c0}, b[5] = {e0, e1, e1, e0, e0};
  for (int i = 0; i < 5; ++i) {
    ToDrawing(a[i], b[i], &x[i], &y[i]);
    Turn(&x[i], &y[i]);
  }
}

// Works in unturned frame coordinates and turns the segments together at the end, returning how
// many there are. The four arrays need Capacity() entries each.
int CAD_StairComClass::GetTreads(double* x1, double* y1, double* x2, double* y2) {
  const int room = Capacity();
  int n = 0;
  auto add = [&](double a1, double b1, double a2, double b2) {
    // Segments beyond the capacity are dropped, whatever the counts say.
    if (n >= room) return;
    ToDrawing(a1, b1, &x1[n], &y1[n]);
    ToDrawing(a2, b2, &x2[n], &y2[n]);
    ++n;
  };
  const double amin = std::min(m_a0, m_a1), aEnd = amin + std::fabs(m_a);
  const double bmin = std::min(m_b0, m_b1), bmax = std::max(m_b0, m_b1);
  if (m_kind == kStairStraight) {
    const int count = static_cast<int>(F("段数"));
    if (count >= 1) {
      const double first = m_end == 0 ? bmin + F("Ｐ１") : bmax - F("Ｐ１");
      // A number of treads has one gap fewer: 15 treads over 4000 stand 4000 / 14, about 285.7,
      // apart. A single tread gets step 0, which avoids dividing by 0.
      const double step = count > 1 ? (m_end == 0 ? 1 : -1) * F("段数長") / (count - 1) : 0.0;
      for (int i = 0; i < count && n < room; ++i) {
        const double b = first + i * step;
        // Treads on or beyond the ends of the frame are left out, as they would repeat the outline
        // or lie outside it.
        if (bmin < b && b < bmax) add(m_a0, b, m_a1, b);
      }
    }
  } else {
    const double w = m_side == 0 ? F("Ｐ５") : F("Ｐ６");
    // Must match the well edges in GetWell, because the treads of both flights stop there.
    const double c0 = amin + w - F("Ｐ７") / 2, c1 = c0 + F("Ｐ７");
    struct Flight {
      int count;
      double start, length;
    } f1{static_cast<int>(F("段数１")), F("Ｐ１"), F("段数１長")},
        f2{static_cast<int>(F("段数２")), F("Ｐ４"), F("段数２長")};
    // Flight 1 takes the lower half of the width when m_side is 0, flight 2 the other.
    const Flight& bandA = m_side == 0 ? f1 : f2;
    const Flight& bandB = m_side == 0 ? f2 : f1;
    auto flight = [&](const Flight& f, double from, double to) {
      if (f.count <= 0) return;
      const double first = m_end == 0 ? bmin + f.start : bmax - f.start;
      const double step = f.count > 1 ? (m_end == 0 ? 1 : -1) * f.length / (f.count - 1) : 0.0;
      for (int i = 0; i < f.count && n < room; ++i) add(from, first + i * step, to, first + i * step);
    };
    flight(bandA, amin, c0);
    flight(bandB, c1, aEnd);
    // The end of the well on the landing side, Ｐ２ past the landing's edge; the landing lines start
    // there and run to the outer end.
    const double bw = m_end == 0 ? bmax - F("Ｐ３") + F("Ｐ２") : bmin + F("Ｐ３") - F("Ｐ２");
    const double bf = m_end == 0 ? bmax : bmin;
    // 1 draws the middle line, 2 the two diagonals to the corners, 3 both, and 0 or a number above
    // 3 nothing.
    const int landing = static_cast<int>(F("段数３"));
    if (landing == 1 || landing == 3) add((c0 + c1) / 2, bw, (c0 + c1) / 2, bf);
    if (landing == 2 || landing == 3) {
      const int first = n;
      add(c0, bw, amin, bf);
      add(c1, bw, aEnd, bf);
      if (m_kind == kStairRound) {
        double ox[5], oy[5];
        // Called for its side effect on m_arc, which is unturned like the segments at this point.
        // The diagonals aim at the frame's corners outside the half circle, so their far ends are
        // pulled back to the arc.
        GetOutline(ox, oy, nullptr);  // the landing arc record
        for (int i = first; i < n; ++i) {
          int count = 0;
          double ax = 0, ay = 0, bx = 0, by = 0;
          const int code = GEO_InterLinArcSigned(x1[i], y1[i], x2[i], y2[i], m_arc[0], m_arc[1], m_arc[2], m_arc[3],
                                                 m_arc[5], &count, &ax, &ay, &bx, &by);
          if (code == 2 || code == 5 || code == 7) x2[i] = ax, y2[i] = ay;
          if (code == 1 || code == 3) x2[i] = bx, y2[i] = by;
        }
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    Turn(&x1[i], &y1[i]);
    Turn(&x2[i], &y2[i]);
  }
  return n;
}

void CAD_StairComClass::BuildPath() {
  double x[5], y[5], arc[6];
  GetOutline(x, y, arc);
  m_kinds.clear();
  m_coords.clear();
  const int vertices = m_kind == kStairRound ? 4 : 5;
  for (int i = 0; i < vertices; ++i) {
    m_kinds.push_back(CAD_PATH_VERTEX);
    m_coords.push_back(x[i]);
    m_coords.push_back(y[i]);
  }
  if (m_kind == kStairRound) {
    m_kinds.push_back(CAD_PATH_ARC);
    // The path takes centre, radius, start and sweep, so arc[4], the end angle, is left out.
    for (double v : {arc[0], arc[1], arc[2], arc[3], arc[5]}) m_coords.push_back(v);
  }
}

// Splits a segment where it meets the outline and keeps the pieces inside, as x1, y1, x2, y2 in
// turn. It reads the path that BuildPath made last, so that must be up to date; no crossing, or a
// failed intersection, leaves the list empty.
void CAD_StairComClass::Clip(double x1, double y1, double x2, double y2, std::vector<double>* pieces) {
  pieces->clear();
  double xs[12], ys[12];
  int count = 0;
  if (GEO_InterLinPath(x1, y1, x2, y2, static_cast<int>(m_kinds.size()), m_kinds.data(), m_coords.data(), &count, xs,
                       ys, 12) != 0)
    return;
  for (int i = 0; i + 1 < count; ++i) {
    // A crossing listed twice (an end on the landing arc) is no piece.
    if (std::fabs(xs[i + 1] - xs[i]) < 1e-10 && std::fabs(ys[i + 1] - ys[i]) < 1e-10) continue;
    // The middle of a piece is tested because its ends lie on the outline, where inside and
    // outside cannot be told apart.
    const double mx = (xs[i] + xs[i + 1]) / 2, my = (ys[i] + ys[i + 1]) / 2;
    if (GEO_PntInPath(mx, my, static_cast<int>(m_kinds.size()), m_kinds.data(), m_coords.data()) != 1) continue;
    for (double v : {xs[i], ys[i], xs[i + 1], ys[i + 1]}) pieces->push_back(v);
  }
}

// Goes through the same outline, well and tread steps as CreateElement, so a change to one has to
// be made in the other for the preview to match the stored stair.
void CAD_StairComClass::Rubber() {
  double x[5], y[5], arc[6];
  GetOutline(x, y, arc);
  BuildPath();
  CLI_MoveRubber(x[0], y[0], 1.0);
  if (m_kind == kStairRound) {
    for (int i = 1; i < 4; ++i) CLI_LineRubber(x[i], y[i], 1.0);
    CLI_ArcRubber(arc[0], arc[1], arc[2], arc[3], arc[4], arc[5], 1.0);
  } else {
    for (int i = 1; i < 5; ++i) CLI_LineRubber(x[i], y[i], 1.0);
  }
  std::vector<double> pieces;
  auto draw = [&]() {
    // Each piece is four numbers; the bound k + 3 also covers an empty list.
    for (size_t k = 0; k + 3 < pieces.size(); k += 4) {
      CLI_MoveRubber(pieces[k], pieces[k + 1], 1.0);
      CLI_LineRubber(pieces[k + 2], pieces[k + 3], 1.0);
    }
  };
  if (m_kind != kStairStraight) {
    double wx[5], wy[5];
    GetWell(wx, wy);
    for (int i = 0; i < 4; ++i) {
      Clip(wx[i], wy[i], wx[i + 1], wy[i + 1], &pieces);
      draw();
    }
  }
  const int n = GetTreads(m_x1, m_y1, m_x2, m_y2);
  BuildPath();  // the landing cut may have rebuilt the outline
  for (int i = 0; i < n; ++i) {
    Clip(m_x1[i], m_y1[i], m_x2[i], m_y2[i], &pieces);
    draw();
  }
}

void CAD_StairComClass::CreateElement() {
  const short layer = CLI_GetDrawLayer();
  // This and the checks below leave before anything is drawn when there is no drawing layer,
  // object type or object.
  if (layer < 0) return;
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kType));
  if (type == 0) return;
  if (CLI_SetCurLayer(layer) != 0) return;
  const LONG object = CLI_InsertObject(type);
  if (object < 0 || CLI_SetCurObject(object) != 0) return;
  double x[5], y[5], arc[6];
  GetOutline(x, y, arc);
  BuildPath();
  const short colour = CLI_GetCurColor(), lstyle = CLI_GetCurLStyle();
  // A prim of the object with the current colour, a line style and the
  // hidden-line flags; false when it cannot be made.
  auto prim = [&](short style, int partner) {
    const LONG p = CLI_InsertPrim();
    if (p < 0 || CLI_SetCurPrim(p) != 0) return false;
    CLI_SetColor(colour);
    CLI_SetLStyle(style);
    CLI_SetHideMyself(1);
    if (partner >= 0) CLI_SetHidePartner(partner);
    return true;
  };
  // The outline is drawn for the frame value 1 only, but the other lines are clipped to it in
  // either case.
  if (static_cast<int>(F("４方枠")) == 1 && prim(2, 0)) {
    CLI_DrawMove(x[0], y[0]);
    if (m_kind == kStairRound) {
      for (int i = 1; i < 4; ++i) CLI_DrawLine(x[i], y[i]);
      CLI_DrawArc(arc[0], arc[1], arc[2], arc[3], arc[4], arc[5]);
    } else {
      for (int i = 1; i < 5; ++i) CLI_DrawLine(x[i], y[i]);
    }
  }
  std::vector<double> pieces;
  // The kept pieces of the segments go into one prim, made with the first.
  auto group = [&](int n, const double* ax, const double* ay, const double* bx, const double* by, short style) {
    int state = 0;  // 0 none yet, 1 made, -1 failed
    for (int i = 0; i < n && state >= 0; ++i) {
      Clip(ax[i], ay[i], bx[i], by[i], &pieces);
      for (size_t k = 0; k + 3 < pieces.size() && state >= 0; k += 4) {
        // Waiting for the first kept piece means that a group clipped away completely leaves no
        // empty prim.
        if (state == 0) state = prim(style, -1) ? 1 : -1;
        if (state < 0) break;
        CLI_DrawMove(pieces[k], pieces[k + 1]);
        CLI_DrawLine(pieces[k + 2], pieces[k + 3]);
      }
    }
  };
  if (m_kind != kStairStraight) {
    double wx[5], wy[5];
    GetWell(wx, wy);
    // The arrays shifted by one pair every corner with the next, so five points give the four
    // sides.
    group(4, wx, wy, wx + 1, wy + 1, lstyle);
  }
  if (m_x1) {
    const int n = GetTreads(m_x1, m_y1, m_x2, m_y2);
    BuildPath();
    group(n, m_x1, m_y1, m_x2, m_y2, 2);
  }
  auto len = [](double v) { return std::string(strd(v, 1)); };
  std::vector<std::string> values;
  if (m_kind == kStairStraight) {
    // Blanks hold the places the straight kind has no value for, so both lists have 13 entries and
    // the same value stands at the same position.
    values = {kKinds[m_kind].typeText, Strd0(F("段数")), "", "", len(F("段数長")), "", len(F("Ｐ１")), len(F("Ｐ２")),
              len(F("Ｐ３")), "", "", "", ""};
  } else {
    values = {kKinds[m_kind].typeText, Strd0(F("段数１")), Strd0(F("段数２")), Strd0(F("段数３")),
              len(F("段数１長")),      len(F("段数２長")), len(F("Ｐ１")),      len(F("Ｐ２")),
              len(F("Ｐ３")),          len(F("Ｐ４")),     len(F("Ｐ５")),      len(F("Ｐ６")),
              len(F("Ｐ７"))};
  }
  ELM_WriteAttributes(kType, values);
}

// ---- Presets, the shortcut menu and the parameter box ----------------------

std::string CAD_StairComClass::PresetLabel(int n) {
  static const char* const digits[4] = {"１", "２", "３", "４"};
  if (n < 1 || n > 4) return std::string();
  short c[4] = {};
  double l[9] = {};
  GetPreset(n - 1, c, l);
  std::string s = std::string("階段") + digits[n - 1];
  if (m_kind == kStairStraight) {
    // For the straight kind length 0 is Ｐ１ and length 1 is 段数長; count 1 is the frame, where 1
    // means drawn.
    s += std::string("(段数:") + Strd0(c[0]) + " 段数長:" + Strd0(l[1]) + " Ｐ１:" + Strd0(l[0]);
    s += std::string(" ４方枠:") + (c[1] == 1 ? "あり" : "なし") + ")";
    return s;
  }
  // Lengths: Ｐ１ 0, 段数１長 1, Ｐ２ 2, Ｐ３ 3, Ｐ４ 4, 段数２長 5, Ｐ５ 6, Ｐ６ 7, Ｐ７ 8.
  s += std::string("(P1:") + Strd0(l[0]) + " P2:" + Strd0(l[2]) + " P4:" + Strd0(l[4]);
  if (m_kind == kStairTurn) s += std::string(" P5:") + Strd0(l[6]);
  s += std::string(" P7:") + Strd0(l[8]) + " ４方枠:" + (c[3] == 1 ? "あり" : "なし") + ")";
  return s;
}

int CAD_StairComClass::RButtonDown(double, double) {
  ELM_PresetShortCutMenu([&](int n) { return PresetLabel(n); }, "設定...");
  return 0;
}

int CAD_StairComClass::ShortCut(int item) {
  if (item == 5000) {
    Cancel();
    return 0;
  }
  if (item >= 5001 && item <= 5004) {
    // The chosen preset's own Ｐ１ is to be kept, so the automatic centring stays off until the next
    // Init.
    m_autoFit = 0;
    ELM_Setting(m_section, "no", 0) = item - 5000;
  } else if (item == 5005) {
    // Whether the dialog was accepted does not matter: the preset is read again.
    if (g_dialog) g_dialog(this, kKinds[m_kind].dialog);
  } else {
    return 0;
  }
  // Reached by items 5001 to 5005 only: it copies the preset, whether newly chosen or edited in
  // the dialog, into the working values.
  LoadPreset();
  return 0;
}

// Returns how many labels it wrote, 4 or 6. GetParam and SetParam use the same positions, so the
// three must be changed together with SyncParam.
int CAD_StairComClass::ParamList(char** labels) {
  if (m_kind == kStairStraight) {
    const char* l[4] = {"段数", "段数長", "Ｐ１", "角度"};
    for (int i = 0; i < 4; ++i) labels[i] = const_cast<char*>(l[i]);
    return 4;
  }
  const char* l[6] = {"段数１", "段数１長", "段数２", "段数２長", "段数３", "角度"};
  for (int i = 0; i < 6; ++i) labels[i] = const_cast<char*>(l[i]);
  return 6;
}

int CAD_StairComClass::GetParam(double* v) {
  if (m_kind == kStairStraight) {
    v[0] = F("段数"), v[1] = F("段数長"), v[2] = F("Ｐ１"), v[3] = F("角度");
    return 4;
  }
  v[0] = F("段数１"), v[1] = F("段数１長"), v[2] = F("段数２"), v[3] = F("段数２長"), v[4] = F("段数３");
  v[5] = F("角度");
  return 6;
}

// Takes the values typed in the box. A value that is out of range or not finite leaves its setting
// as it was, and the offset at the landing end absorbs a change of run so that the frame keeps its
// length.
void CAD_StairComClass::SetParam(double* v) {
  auto count = [](double typed, double most, double& field) {
    // A typed 12.7 is stored as 12. The limit of 1000 is only a first check; ClampCounts below
    // applies the real room.
    if (typed >= 0 && typed <= most) field = std::trunc(typed);
  };
  auto length = [](double typed, double& field) {
    if (typed >= 0 && std::isfinite(typed)) field = typed;
  };
  if (m_kind == kStairStraight) {
    const double run = F("Ｐ１") + F("段数長") + F("Ｐ２");
    count(v[0], 1000, F("段数"));
    length(v[1], F("段数長"));
    length(v[2], F("Ｐ１"));
    F("Ｐ２") = run - (F("Ｐ１") + F("段数長"));
    // The difference is 0 for finite numbers only, as infinity minus infinity and NaN minus NaN
    // are NaN. A negative angle is accepted.
    if (v[3] - v[3] == 0) F("角度") = v[3];
  } else {
    const double run = F("Ｐ１") + F("段数１長") + F("Ｐ３");
    count(v[0], 1000, F("段数１"));
    count(v[2], 1000, F("段数２"));
    count(v[4], 100, F("段数３"));
    length(v[1], F("段数１長"));
    length(v[3], F("段数２長"));
    // Only flight 1 and its offset enter this sum; Ｐ４ is adjusted to flight 2 later by FitFrame,
    // if the automatic fit is on.
    F("Ｐ３") = run - (F("Ｐ１") + F("段数１長"));
    if (v[5] - v[5] == 0) F("角度") = v[5];
  }
  ClampCounts();
}

void CAD_StairComClass::SetAngle(double degrees) {
  F("角度") = degrees;
  SyncParam();
}

void CAD_StairComClass::InputAngle(double radians) {
  // The setting is kept in degrees, so 1.570796327 is stored as 90.
  F("角度") = radians / kTwoPi * 360.0;
  SyncParam();
}

namespace {
// The stairs' blocks of the parameter set.
int BlockOf(ELM_StairKind k) { return k == kStairTurn ? 15 : k == kStairRound ? 16 : 17; }
}  // namespace

int CAD_StairComClass::SaveParams(char* buffer) { return DRW_SaveBlock(BlockOf(m_kind), buffer); }

int CAD_StairComClass::LoadParams(char* buffer, int length) {
  // The loaded counts are not limited here; Init and FitFrame do that before treads are made from
  // them.
  return DRW_LoadBlock(BlockOf(m_kind), buffer, length);
}
