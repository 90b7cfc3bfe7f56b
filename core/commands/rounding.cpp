/*
 * Rounds the corner between two picked line elements with an arc, or joins them in a sharp corner
 * when the radius is zero. Clicks pick the first line, pick the second and confirm: Construct
 * works out the new line ends and the arc, Preview shows them, and Write rewrites the prims.
 * m_line holds the ends as picked (saved) beside the ends as built (v), so that a new radius or a
 * step back starts from the picked ones. While m_failed is set, a confirming click writes nothing.
 */
#include "core/commands/rounding.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/windows.h"
#include "core/commands/params.h"
#include "core/commands/transform.h"
#include "core/geometry/sge_lines.h"

CAD_RoundComClass RoundCom;

namespace {

constexpr DWORD kFirst = 1350, kSecond = 1351, kNotLineFirst = 1352, kSameTwice = 1353, kCannot = 1354,
                kConfirm = 1355, kNotLineSecond = 1356;
constexpr double kTwoPi = 6.283185307;
constexpr double kSmall = 0.001;
constexpr unsigned kNoCircles = 6;  // the scan leaves circles and arcs out

// Returns a reference into the parameter list, so that writing to it changes the setting itself.
// With the parameter absent or empty, a static value starting at 100 takes its place.
double& RadiusSetting() {
  static double fallback = 100.0;
  std::vector<double>* v = DRW_Param("角処理/丸め", "SunpoParam");
  if (!v || v->empty()) return fallback;
  return (*v)[0];
}

struct P2 {
  double x = 0, y = 0;
};
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator*(P2 a, double k) { return {a.x * k, a.y * k}; }
double Len(P2 a) { return std::hypot(a.x, a.y); }
double Dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double Cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }

// The crossing of the infinite lines p + s u and q + t w; false when parallel.
bool Meet(P2 p, P2 u, P2 q, P2 w, P2* out) {
  const double d = Cross(u, w);
  if (std::fabs(d) < 1e-12) return false;
  // Example: p (0, 0) with u (1, 0) and q (3, -2) with w (0, 1) give d = 1 and s = 3, so the lines
  // cross at (3, 0).
  const double s = Cross(q - p, w) / d;
  *out = p + u * s;
  return true;
}

double Direction(P2 c, P2 p) {
  double a = std::atan2(p.y - c.y, p.x - c.x);
  // atan2 answers from -pi to pi; negative angles are raised by a full turn, so straight down is
  // 3/2 pi.
  if (a < 0) a += 2 * M_PI;
  return a;
}

}  // namespace

LONG EDT_RewriteCornerPrim(LONG prim, const EDT_CornerEdit* edits, int count, LONG jointAfter,
                           const EDT_CornerEdit* joint) {
  // The elements are read before CLI_MovePrim, because the copy is then redrawn from them one by
  // one.
  std::vector<EDT_Element> elements = EDT_ReadPrimElements(prim);
  const LONG copy = CLI_MovePrim(prim);
  if (copy < 0) return -1;
  auto drawJoint = [&] {
    if (joint && CLI_SetCurPrim(copy) == 0) CLI_DrawPrim(joint->kind, const_cast<double*>(joint->v), nullptr);
  };
  for (size_t k = 0; k < elements.size(); ++k) {
    EDT_Element& el = elements[k];
    if (CLI_SetCurPrim(copy) != 0) return copy;
    // Elements of kind 1 are not redrawn, but they still count in the numbering that edits and
    // jointAfter use.
    if (el.Kind != 1) {
      const EDT_CornerEdit* edit = nullptr;
      for (int i = 0; i < count; ++i)
        if (edits[i].element == LONG(k)) edit = &edits[i];
      if (edit)
        CLI_DrawPrim(edit->kind, const_cast<double*>(edit->v), nullptr);
      else
        CLI_DrawPrim(el.Kind, el.V, el.Text.empty() || !el.OwnText ? nullptr : el.Text.data());
    }
    if (jointAfter == LONG(k)) drawJoint();
  }
  // A jointAfter past the last element appends the joint at the end; -1 matches neither test and
  // leaves it out.
  if (jointAfter >= LONG(elements.size())) drawJoint();
  return copy;
}

LONG EDT_CornerJointPlace(LONG prim, LONG first, LONG second, bool* wrap) {
  std::vector<EDT_Element> elements = EDT_ReadPrimElements(prim);
  const EDT_Element* head = nullptr;
  const EDT_Element* tail = nullptr;
  for (const EDT_Element& el : elements)
    if (el.Kind == 2 || el.Kind == 3) {
      if (!head) head = &el;
      tail = &el;
    }
  const bool closed = head && std::hypot(head->V[0] - tail->V[2], head->V[1] - tail->V[3]) < kSmall;
  *wrap = closed && std::labs(first - second) > 1;
  return *wrap ? LONG(elements.size()) : std::min(first, second);
}

CAD_RoundComClass::CAD_RoundComClass() : EDT_CornerInput(this, false) {
  m_fields = {DRW_OnSetting(DRW_Above("寸法", nullptr, -kSmall), &RadiusSetting)};
  m_steps = {DRW_Prompt(kFirst), DRW_Prompt(kSecond), DRW_Prompt(kConfirm, 1)};
  m_repaintOnRestart = true;
}

double CAD_RoundComClass::Radius() const { return RadiusSetting(); }

int EDT_CornerInput::Start() {
  m_failed = 0;
  m_command.Begin();
  if (m_resetAll) CLI_ResetSelect();
  CLI_SetSelPointCursor();
  return 1;
}

// Answers -1 when the scan finds nothing, 0 when it finds something other than a line (the message
// is shown), and 1 with the line filled in.
int EDT_PickCornerLine(double x, double y, DWORD notLine, EDT_CornerLine* got) {
  *got = EDT_CornerLine();
  const char kind = CLI_ScanElementPoint(x, y, &got->prim, &got->element, got->v, kNoCircles);
  if (kind < 0) return -1;
  if (kind != 2 && kind != 3) {
    CLI_OutputMessage(notLine);
    return 0;
  }
  got->kind = kind;
  got->px = x, got->py = y;
  std::memcpy(got->saved, got->v, sizeof got->v);
  return 1;
}

int EDT_PickCornerLines(double x, double y, int step, DWORD notLineFirst, DWORD notLineSecond, DWORD sameTwice,
                        EDT_CornerLine line[2]) {
  EDT_CornerLine got;
  const int picked = EDT_PickCornerLine(x, y, step == 0 ? notLineFirst : notLineSecond, &got);
  if (picked <= 0) return picked;
  if (step == 0) {
    line[0] = got;
    return 1;
  }
  // Two different elements of the same prim are allowed, such as neighbouring edges of one
  // outline.
  if (got.prim == line[0].prim && got.element == line[0].element) {
    CLI_OutputMessage(sameTwice);
    return 0;
  }
  line[1] = got;
  // The second pick builds on the first line's ends as picked, whatever an earlier construction
  // left in v.
  std::memcpy(line[0].v, line[0].saved, sizeof line[0].v);
  return 2;
}

int EDT_CornerInput::Back(double, double) {
  // At the confirmation only the second line is given up: the first gets its picked ends and its
  // marker back, and the command waits for a second line again. At an earlier step the command
  // restarts.
  if (m_command.m_step != 2) {
    m_command.Init();
    return 1;
  }
  EDT_CornerLine& a = m_line[0];
  std::memcpy(a.v, a.saved, sizeof a.v);
  CLI_InitMarker();
  CLI_LineMarker(a.v[0], a.v[1], a.v[2], a.v[3], 1.0);
  CLI_IndicateMarker();
  CLI_SetSelPointCursor();
  m_command.m_step = 1;
  m_failed = 0;
  m_command.Prompt(1);
  return 1;
}

int CAD_RoundComClass::LButtonUp(double x, double y) {
  if (m_step == 2) {
    // After a failed rebuild the click ends the command without changing the drawing.
    if (!m_failed) Write();
    return Finished();
  }
  const int picked = EDT_PickCornerLines(x, y, m_step, kNotLineFirst, kNotLineSecond, kSameTwice, m_line);
  if (picked < 0) return 1;
  if (picked == 0) return 0;
  const PickedLine& got = m_line[m_step];
  if (picked == 1) {
    m_builtRadius = Radius();
    CLI_LineMarker(got.v[0], got.v[1], got.v[2], got.v[3], 1.0);
    CLI_IndicateMarker();
    Next();
    return 0;
  }
  m_builtRadius = Radius();
  if (!Construct()) {
    CLI_OutputMessage(kCannot);
    // The step does not advance, so a different second line can be picked.
    m_failed = 1;
    return 0;
  }
  m_failed = 0;
  // The marker uses the picked ends, since v already holds the shortened or lengthened line.
  CLI_LineMarker(got.saved[0], got.saved[1], got.saved[2], got.saved[3], 1.0);
  CLI_IndicateMarker();
  Preview();
  Next();
  CLI_ResetSelPointCursor();
  return 1;
}

int CAD_RoundComClass::LButtonUpMove(double, double) {
  if (m_step == 2 && !m_failed) Preview();
  return 1;
}

int CAD_RoundComClass::Tab(double, double) {
  // Without a changed radius the result would be the same, so nothing is rebuilt.
  if (m_step != 2 || Radius() == m_builtRadius) return 1;
  // The ends in v were cut for the previous radius; building on them would start from the wrong
  // lines.
  for (PickedLine& l : m_line) std::memcpy(l.v, l.saved, sizeof l.v);
  m_builtRadius = Radius();
  if (!Construct()) {
    CLI_OutputMessage(kCannot);
    m_failed = 1;
    return 1;
  }
  m_failed = 0;
  Preview();
  return 1;
}

bool CAD_RoundComClass::Construct() {
  const double r = m_builtRadius;
  P2 a[2], b[2], pick[2];
  for (int i = 0; i < 2; ++i) {
    a[i] = {m_line[i].v[0], m_line[i].v[1]};
    b[i] = {m_line[i].v[2], m_line[i].v[3]};
    pick[i] = {m_line[i].px, m_line[i].py};
  }
  // Which end moves: the first when it and the pick lie on different sides of the other line.
  bool moveA[2];
  for (int i = 0; i < 2; ++i) {
    const int o = 1 - i;
    // The part of the line that was picked is kept. If line (0, 0)-(10, 0) is crossed at x = 6 and
    // picked at x = 2, its first end lies on the side of the pick and stays, and the second end
    // moves.
    moveA[i] = SGE_RelLinPnt_02(a[o].x, a[o].y, b[o].x, b[o].y, a[i].x, a[i].y) !=
               SGE_RelLinPnt_02(a[o].x, a[o].y, b[o].x, b[o].y, pick[i].x, pick[i].y);
  }
  P2 x;
  const int code = SGE_InterLinLin_02(a[0].x, a[0].y, b[0].x, b[0].y, a[1].x, a[1].y, b[1].x, b[1].y, &x.x, &x.y);
  if (code < 0 || code == 9) return false;
  // An end the crossing lies beyond is the one that moves.
  for (int i = 0; i < 2; ++i) {
    const P2 d = b[i] - a[i];
    // t is the place of the crossing along the line, 0 at its first end and 1 at its second. For
    // (0, 0)-(10, 0) and a crossing at (12, 0), t is 1.2, so the second end moves out to it
    // wherever the pick was. The tolerance is 0.001 in drawing units, divided by the length to
    // match t.
    const double t = Dot(x - a[i], d) / Dot(d, d);
    const double tol = kSmall / Len(d);
    if (t < -tol) moveA[i] = true;
    if (t > 1 + tol) moveA[i] = false;
  }
  const bool atEnd0 = code == 4 || code == 5 || code == 8, atEnd1 = code == 2 || code == 7 || code == 8;
  P2 fixed[2];
  for (int i = 0; i < 2; ++i) {
    fixed[i] = moveA[i] ? b[i] : a[i];
    if (!(i == 0 ? atEnd0 : atEnd1)) (moveA[i] ? a[i] : b[i]) = x;
  }
  auto put = [&](int i, P2 end) {
    if (moveA[i])
      m_line[i].v[0] = end.x, m_line[i].v[1] = end.y;
    else
      m_line[i].v[2] = end.x, m_line[i].v[3] = end.y;
  };
  // Without a radius both lines simply end at the crossing; Preview and Write test the radius as
  // well and leave the arc out.
  if (std::fabs(r) < kSmall) {
    put(0, x), put(1, x);
    return true;
  }
  // Tangent candidates r before the crossing; their perpendiculars meet on the bisector.
  P2 t[2], u[2];
  for (int i = 0; i < 2; ++i) {
    const P2 d = x - fixed[i];
    const double len = Len(d);
    if (len < 1e-10) return false;
    // u points from the end that stays towards the crossing.
    u[i] = d * (1.0 / len);
    t[i] = fixed[i] + u[i] * (len - r);
    const P2 dd = x - t[i];
    if (std::fabs(dd.x) <= kSmall && std::fabs(dd.y) <= kSmall) return false;
  }
  P2 c0;
  // For (0, 0)-(10, 0) and (10, 0)-(10, 10) with radius 2, the candidates are (8, 0) and (10, 2),
  // and their perpendiculars meet at (8, 2).
  if (!Meet(t[0], {u[0].y, -u[0].x}, t[1], {u[1].y, -u[1].x}, &c0)) return false;
  // The centre: on the parallel to the first line at r on the side of c0, and on the line X-c0.
  const P2 n0 = Cross(u[0], c0 - x) >= 0 ? P2{-u[0].y, u[0].x} : P2{u[0].y, -u[0].x};
  P2 c;
  // At a right angle c0 is already the centre. At other angles its distance from the lines is not
  // r, so the centre is found by sliding along the bisector: with 60 degrees between the lines and
  // r = 2, c0 is about 1.15 away from them.
  if (Len(c0 - x) < 1e-10 || !Meet(x + n0 * r, u[0], x, c0 - x, &c)) return false;
  // The tangent points, each between the crossing and its line's fixed end.
  P2 s[2];
  for (int i = 0; i < 2; ++i) {
    const double along = Dot(c - fixed[i], u[i]);
    s[i] = fixed[i] + u[i] * along;
    // A radius too large for a line puts the tangent point behind the fixed end: 12 on the two
    // lines of length 10 gives -2 and is refused. m_line has not been changed up to here.
    if (along < -kSmall || along > Len(x - fixed[i]) + kSmall) return false;
  }
  put(0, s[0]), put(1, s[1]);
  m_cx = c.x, m_cy = c.y;
  // The short way round from the first tangent point to the second.
  double turn = Direction(c, s[1]) - Direction(c, s[0]);
  if (turn < 0) turn += 2 * M_PI;
  // When the way from the first tangent point to the second is half a turn or more, start and end
  // are swapped, so the sweep is the shorter way.
  if (turn >= 3.141592654) {
    m_start = Direction(c, s[1]), m_end = Direction(c, s[0]), m_sweep = 2 * M_PI - turn;
  } else {
    m_start = Direction(c, s[0]), m_end = Direction(c, s[1]), m_sweep = turn;
  }
  // An end angle at about zero is written as a full turn, so that it does not come before the
  // start. In the example with radius 2 the arc runs from 3/2 pi to 0, which becomes 2 pi, with a
  // sweep of a quarter turn.
  if (m_end < 0.0573 / r) m_end = kTwoPi;
  if (m_end < m_start) m_end += kTwoPi;
  return true;
}

void CAD_RoundComClass::Preview() {
  for (const PickedLine& l : m_line) {
    const P2 oa{l.saved[0], l.saved[1]}, ob{l.saved[2], l.saved[3]}, na{l.v[0], l.v[1]}, nb{l.v[2], l.v[3]};
    const P2 d = ob - oa;
    const double len2 = Dot(d, d);
    // A line of almost no length is skipped, as beyond divides by its squared length.
    if (len2 < 1e-20) continue;
    auto beyond = [&](P2 p) {
      const double t = Dot(p - oa, d) / len2;
      return t < 0 || t > 1;
    };
    const bool aMoved = Len(na - oa) > 1e-10, bMoved = Len(nb - ob) > 1e-10;
    // Just the added piece is drawn, from the old end to the new one; a line that gets shorter
    // shows no change here.
    if (aMoved && !bMoved && beyond(na)) CLI_LineRubber(oa.x, oa.y, na.x, na.y, 1.0);
    if (!aMoved && bMoved && beyond(nb)) CLI_LineRubber(ob.x, ob.y, nb.x, nb.y, 1.0);
  }
  if (std::fabs(m_builtRadius) >= kSmall) CLI_ArcRubber(m_cx, m_cy, m_builtRadius, m_start, m_end, m_sweep, 1.0);
}

void CAD_RoundComClass::Write() {
  const bool withArc = m_builtRadius > kSmall;
  EDT_CornerEdit arc{0, 5, {m_cx, m_cy, m_builtRadius, m_start, m_end, m_sweep, 0}};
  EDT_CornerEdit edit[2];
  for (int i = 0; i < 2; ++i) {
    edit[i].element = m_line[i].element;
    edit[i].kind = m_line[i].kind;
    std::memcpy(edit[i].v, m_line[i].v, sizeof edit[i].v);
  }
  if (m_line[0].prim == m_line[1].prim) {
    bool wrap = false;
    // Both edits go into a single rewrite, since two separate ones would each make their own copy
    // of the prim. The arc is placed between the two lines in drawing order.
    const LONG after = EDT_CornerJointPlace(m_line[0].prim, m_line[0].element, m_line[1].element, &wrap);
    EDT_RewriteCornerPrim(m_line[0].prim, edit, 2, withArc ? after : -1, &arc);
  } else {
    EDT_RewriteCornerPrim(m_line[0].prim, &edit[0], 1, -1, nullptr);
    // With two prims the arc joins the second. The place 1 << 30 is beyond any real element count,
    // so it is appended after the last element.
    EDT_RewriteCornerPrim(m_line[1].prim, &edit[1], 1, withArc ? LONG(1) << 30 : -1, &arc);
  }
}
