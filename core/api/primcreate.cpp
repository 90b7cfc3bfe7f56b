/*
 * Creates whole prims and typed objects in the current drawing from plain coordinates. Each shape
 * function checks its arguments where the shape needs it and hands Create a lambda that records
 * the geometry; Create sets up layer, object, prim and attributes before it runs that lambda. The
 * short forms fetch layer and styles through ShortForm, then call the long form of the same name.
 * The object part keeps one flag between calls: a start sets it, and further starts are refused
 * until CLI_CreateObjectEnd clears it. Prims made in between join the new object because Create
 * leaves the current object alone when nothing is selected.
 */
#include "core/api/primcreate.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/database/filelist.h"
#include "core/geometry/sge.h"

namespace {

constexpr double kTwoPi = 6.283185307;
// Serves two purposes: the lower limit in the size checks, and the largest gap per axis at which a
// polygon's last point still counts as its first.
constexpr double kTol = 0.001;

double Rad(double degrees) { return degrees / 360.0 * kTwoPi; }

// Makes the last object of the object selection current, so that a new
// prim joins it; the current object stays when none is selected.
void SetCurObjectSelected() {
  CAD_FileData* f = CurFile;
  if (!f || f->CountSelectObject() <= 0) return;
  LONG last = -1;
  f->StartSelectObject();
  // A negative value ends the selection, so the loop reads it to the end and keeps the final
  // index: with objects 4, 9 and 7 selected in that order, 7 becomes current.
  for (LONG o; (o = f->GetSelectObject()) >= 0;) last = o;
  if (last >= 0) f->SetCurObject(last);
}

// The drawing protocol around the geometry: the prim index, -1 when the
// layer cannot be made current, the prim cannot be inserted or its geometry
// cannot be recorded (the prim is then taken away again).
template <class Draw>
LONG Create(short layer, const CLI_PrimAttrTag& attr, Draw draw) {
  // The order is fixed: the object has to be current before the insert for the prim to join it,
  // and the prim has to be current before the style calls, which take no index. The draw lambda
  // runs before Create returns, so callers may capture their parameters by reference.
  if (CLI_SetCurLayer(layer) < 0) return -1;
  SetCurObjectSelected();
  LONG index = CLI_InsertPrim();
  if (index < 0) return -1;
  if (CLI_SetCurPrim(index) != 0) return index;
  CLI_SetLStyle(attr.LStyle);
  CLI_SetFont(attr.Font);
  CLI_SetColor(attr.Color);
  CLI_SetPattern(attr.Pattern);
  CLI_SetHideMyself(attr.HideMine);
  CLI_SetHidePartner(attr.HidePartner);
  if (!draw()) {
    CLI_DeletePrim(index);
    return -1;
  }
  return index;
}

// The short form's layer and attributes; false without a drawing layer.
bool ShortForm(int hideMine, int hidePartner, short* layer, CLI_PrimAttrTag* attr) {
  *layer = CLI_GetDrawLayer();
  // On false attr is left unset, so the caller must not go on to use it.
  if (*layer < 0) return false;
  attr->LStyle = CLI_GetCurLStyle();
  attr->Font = CLI_GetCurFont();
  attr->Color = CLI_GetCurColor();
  attr->Back = 0;
  attr->Pattern = CLI_GetCurPattern();
  attr->HideMine = hideMine;
  attr->HidePartner = hidePartner;
  return true;
}

// Only a negative result of a drawing call is a failure; zero counts as recorded.
bool Ok(LONG r) { return r >= 0; }

// Records one move and n - 1 lines, so five points give four lines. The drawing call stands left
// of && so that the later segments are still drawn after a failed one, while one failure is enough
// to make the result false. Callers must check n first, as x[0] and y[0] are read without a test.
bool Polyline(int n, const double* x, const double* y) {
  bool ok = Ok(CLI_DrawMove(x[0], y[0]));
  for (int i = 1; i < n; ++i) ok = Ok(CLI_DrawLine(x[i], y[i])) && ok;
  return ok;
}

// Arcs and fans take a negative sweep as the same curve run the other way.
template <class Record>
bool ArcLike(double x, double y, double r, double start, double sweep, Record record) {
  // A start of 30° and a sweep of -90° end at -60°, which becomes 300° by the added turn; the arc
  // is then recorded from 300° to 30° with a sweep of +90°. Only one turn is added, and an end
  // beyond 360° is not brought back: 300° plus 90° is passed as 390°.
  double s = Rad(start), a = Rad(sweep), e = s + a;
  if (e < 0) e += kTwoPi;
  return a >= 0 ? Ok(record(x, y, r, s, e, a)) : Ok(record(x, y, r, e, s, -a));
}

// The axis vector of an ellipse of the major axis `width` turned by angle.
void EllipseAxis(double x, double y, double width, double angle, double* vx, double* vy) {
  double px, py;
  // Turns the tip of the half axis about the centre, and the centre is subtracted afterwards, so
  // the result is a vector of length width / 2. A width of 10 at 90° gives (0, 5).
  SGE_PosRotPnt_02(x, y, x + width / 2, y, Rad(angle), &px, &py);
  *vx = px - x;
  *vy = py - y;
}

// The height may not exceed the width: the callers take the root of 1 - (height / width)², which
// would be negative otherwise. Equal sides pass and give an eccentricity of 0.
bool EllipseChecks(double width, double height) { return width >= kTol && height >= kTol && height <= width; }

}  // namespace

int API_CalcRotatedRect(double x1, double y1, double x2, double y2, double angle, double* cx_, double* cy_, double* cx,
                        double* cy, double* width, double* height, double* direction) {
  const double a = Rad(angle);
  double x2r, y2r;
  // Turning p2 back by the angle puts the sides parallel to the axes, where P2 and P4 can be read
  // off by mixing coordinates; both are then turned forward again. With p1 (0, 0), p2 (0, 10) and
  // 45°, p2 goes to (7.07, 7.07), and P2 and P4 end up at (5, 5) and (-5, 5).
  SGE_PosRotPnt_02(x1, y1, x2, y2, -a, &x2r, &y2r);
  double px[4] = {x1, x2r, x2, x1}, py[4] = {y1, y1, y2, y2r};
  SGE_PosRotPnt_02(x1, y1, px[1], py[1], a, &px[1], &py[1]);
  SGE_PosRotPnt_02(x1, y1, px[3], py[3], a, &px[3], &py[3]);
  double mx, my;
  // The centre is where the diagonals P1-P3 and P2-P4 cross. Outputs are written only after this
  // check and the one on the sides, so on -1 the caller's variables keep their values.
  if (SGE_InterLinLin_02(px[0], py[0], px[2], py[2], px[1], py[1], px[3], py[3], &mx, &my) <= 0) return -1;
  double sa = std::hypot(px[1] - px[0], py[1] - py[0]);
  double sb = std::hypot(px[2] - px[1], py[2] - py[1]);
  if (sa < 1e-10 || sb < 1e-10) return -1;
  double dir;
  // The longer side becomes the width and gives the direction; on a tie it is P2-P3. For p1 (0,
  // 0), p2 (3, 4) and angle 0 the sides are 3 and 4, so width is 4, height 3 and direction 90°.
  if (sa <= sb) {
    if (width) *width = sb;
    if (height) *height = sa;
    dir = std::atan2(py[2] - py[1], px[2] - px[1]);
  } else {
    if (width) *width = sa;
    if (height) *height = sb;
    dir = std::atan2(py[1] - py[0], px[1] - px[0]);
  }
  if (direction) *direction = dir / kTwoPi * 360.0;
  for (int i = 0; i < 4; ++i) {
    if (cx_) cx_[i] = px[i];
    if (cy_) cy_[i] = py[i];
  }
  if (cx) *cx = mx;
  if (cy) *cy = my;
  return 0;
}

// ----- The shapes (long forms) -----------------------------------------------

LONG CLI_CreatePrimPoint(double x, double y, short layer, CLI_PrimAttrTag attr) {
  return Create(layer, attr, [&] { return Ok(CLI_DrawPoint(x, y)); });
}

LONG CLI_CreatePrimLine(double x1, double y1, double x2, double y2, short layer, CLI_PrimAttrTag attr) {
  return Create(layer, attr, [&] { return Ok(CLI_DrawLine(x1, y1, x2, y2)); });
}

// The line stays open: nothing joins the last point to the first, unlike CLI_CreatePrimPolygon.
LONG CLI_CreatePrimPolyLine(int n, double* x, double* y, short layer, CLI_PrimAttrTag attr) {
  if (n < 2 || !x || !y) return -1;
  return Create(layer, attr, [&] { return Polyline(n, x, y); });
}

LONG CLI_CreatePrimWLine(double x1, double y1, double x2, double y2, double width, short layer, CLI_PrimAttrTag attr) {
  if (width < kTol) return -1;
  return Create(layer, attr, [&] {
    bool ok = true;
    for (int side = 1; side <= 2; ++side) {
      double a, b, c, d;
      // Draws the two long sides only, each half the width away from the given line; the ends are
      // not joined. A line from (0, 0) to (10, 0) of width 2 gives parallels at y = 1 and y = -1.
      SGE_PosLeaveLin_02(x1, y1, x2, y2, width / 2, side, &a, &b, &c, &d);
      ok = Ok(CLI_DrawWLine(a, b, c, d)) && ok;
    }
    return ok;
  });
}

LONG CLI_CreatePrimPolyWLine(int n, double* x, double* y, double width, short layer, CLI_PrimAttrTag attr) {
  if (n < 2 || !x || !y || width <= kTol) return -1;
  return Create(layer, attr, [&] {
    const double h = width / 2;
    // Kept starts of both sides.
    double sx[3], sy[3], ex, ey;
    // The arrays are indexed by the side number, 1 or 2, so slot 0 stays unused.
    for (int side = 1; side <= 2; ++side)
      SGE_PosLeaveLin_02(x[0], y[0], x[1], y[1], h, side, &sx[side], &sy[side], &ex, &ey);
    bool ok = true;
    // Handles the inner vertices only; with two points it does not run, and the closing loop draws
    // both sides. On each side the parallels of the segments before and after the vertex are cut
    // to find the corner. For (0, 0), (10, 0), (10, 10) and width 2 the corners are (9, 1) and
    // (11, -1).
    for (int i = 1; i <= n - 2; ++i) {
      double cx[3], cy[3];
      for (int side = 1; side <= 2; ++side) {
        double a1, b1, a2, b2, c1, d1, c2, d2;
        SGE_PosLeaveLin_02(x[i - 1], y[i - 1], x[i], y[i], h, side, &a1, &b1, &a2, &b2);
        SGE_PosLeaveLin_02(x[i], y[i], x[i + 1], y[i + 1], h, side, &c1, &d1, &c2, &d2);
        // Straight on: the offset vertex itself.
        if (SGE_InterLinLin_02(a1, b1, a2, b2, c1, d1, c2, d2, &cx[side], &cy[side]) <= 0) {
          cx[side] = a2;
          cy[side] = b2;
        }
      }
      for (int side = 1; side <= 2; ++side) {
        ok = Ok(CLI_DrawWLine(sx[side], sy[side], cx[side], cy[side])) && ok;
        // The corner just reached starts the next piece of this side, so the pieces join without
        // gap or overlap.
        sx[side] = cx[side];
        sy[side] = cy[side];
      }
    }
    // The last segment has no follower to cut with, so it runs from the kept corner to the
    // parallel's own end.
    for (int side = 1; side <= 2; ++side) {
      double a1, b1, a2, b2;
      SGE_PosLeaveLin_02(x[n - 2], y[n - 2], x[n - 1], y[n - 1], h, side, &a1, &b1, &a2, &b2);
      ok = Ok(CLI_DrawWLine(sx[side], sy[side], a2, b2)) && ok;
    }
    return ok;
  });
}

LONG CLI_CreatePrimRect(double x1, double y1, double x2, double y2, double angle, short layer, CLI_PrimAttrTag attr) {
  double px[5], py[5];
  if (API_CalcRotatedRect(x1, y1, x2, y2, angle, px, py, nullptr, nullptr, nullptr, nullptr, nullptr) < 0) return -1;
  // The first corner is repeated as the fifth point, so CLI_CreatePrimPolygon finds the outline
  // closed and adds no line of its own.
  px[4] = px[0];
  py[4] = py[0];
  return CLI_CreatePrimPolygon(5, px, py, layer, attr);
}

LONG CLI_CreatePrimRectCenter(double cx, double cy, double width, double height, double angle, short layer,
                              CLI_PrimAttrTag attr) {
  if (width < kTol || height < kTol || width < height) return -1;
  const double w = width / 2, h = height / 2, a = Rad(angle);
  double px[5], py[5];
  // The corners go once round from the one at (-w, -h). For centre (10, 10), width 4, height 2 and
  // angle 0 they are (8, 9), (12, 9), (12, 11) and (8, 11).
  const double dx[4] = {-w, w, w, -w}, dy[4] = {-h, -h, h, h};
  for (int i = 0; i < 4; ++i) SGE_PosRotPnt_02(cx, cy, cx + dx[i], cy + dy[i], a, &px[i], &py[i]);
  px[4] = px[0];
  py[4] = py[0];
  return CLI_CreatePrimPolygon(5, px, py, layer, attr);
}

LONG CLI_CreatePrimPolygon(int n, double* x, double* y, short layer, CLI_PrimAttrTag attr) {
  if (n < 3 || !x || !y) return -1;
  return Create(layer, attr, [&] {
    bool ok = Polyline(n, x, y);
    // Three distinct points get a third line back to the start; a list that already repeats its
    // first point does not, which avoids an edge of no length.
    if (std::fabs(x[n - 1] - x[0]) > kTol || std::fabs(y[n - 1] - y[0]) > kTol) ok = Ok(CLI_DrawLine(x[0], y[0])) && ok;
    return ok;
  });
}

LONG CLI_CreatePrimCircle(double x, double y, double r, short layer, CLI_PrimAttrTag attr) {
  if (r < kTol) return -1;
  return Create(layer, attr, [&] { return Ok(CLI_DrawCircle(x, y, r)); });
}

LONG CLI_CreatePrimArc(double x, double y, double r, double start, double sweep, short layer, CLI_PrimAttrTag attr) {
  if (r < kTol) return -1;
  return Create(layer, attr, [&] {
    return ArcLike(x, y, r, start, sweep, [](double a, double b, double c, double s, double e, double w) {
      return CLI_DrawArc(a, b, c, s, e, w);
    });
  });
}

LONG CLI_CreatePrimFan(double x, double y, double r, double start, double sweep, short layer, CLI_PrimAttrTag attr) {
  if (r < kTol) return -1;
  return Create(layer, attr, [&] {
    return ArcLike(x, y, r, start, sweep, [](double a, double b, double c, double s, double e, double w) {
      return CLI_DrawFan(a, b, c, s, e, w);
    });
  });
}

LONG CLI_CreatePrimEllipse(double x, double y, double width, double height, double angle, short layer,
                           CLI_PrimAttrTag attr) {
  if (!EllipseChecks(width, height)) return -1;
  return Create(layer, attr, [&] {
    double vx, vy;
    EllipseAxis(x, y, width, angle, &vx, &vy);
    // A half turn leaves a whole ellipse unchanged, so an axis pointing downwards is reversed: (0,
    // -5) becomes (0, 5). CLI_CreatePrimEllipseArc must not do this, since its start is counted
    // from the axis and the arc would move to the opposite side.
    if (vy < -kTol) {
      vx = -vx;
      vy = -vy;
    }
    // The eccentricity: a width of 10 and a height of 6 give the root of 1 - 0.36, which is 0.8.
    double e = std::sqrt(1.0 - (height / width) * (height / width));
    return Ok(CLI_DrawEllipse(x, y, vx, vy, e));
  });
}

LONG CLI_CreatePrimEllipseArc(double x, double y, double width, double height, double angle, double start, double sweep,
                              short layer, CLI_PrimAttrTag attr) {
  if (!EllipseChecks(width, height)) return -1;
  return Create(layer, attr, [&] {
    double vx, vy;
    EllipseAxis(x, y, width, angle, &vx, &vy);
    double e = std::sqrt(1.0 - (height / width) * (height / width));
    // A negative sweep goes on as it is here; the swap of ends that ArcLike makes for circular
    // arcs is not applied.
    return Ok(CLI_DrawEllipseArc(x, y, vx, vy, Rad(start), Rad(sweep), e));
  });
}

LONG CLI_CreatePrimSpline(int n, double* x, double* y, short layer, CLI_PrimAttrTag attr) {
  if (n < 3 || !x || !y) return -1;
  return Create(layer, attr, [&] { return Ok(CLI_DrawSpline(n, x, y)); });
}

LONG CLI_CreatePrimText(double x, double y, double angle, char* text, char halign, char valign, short layer,
                        CLI_PrimAttrTag attr) {
  return Create(layer, attr, [&] {
    // The cast through signed char makes the result the same whether plain char is signed or not:
    // 0x04 | 0x10 gives 0x0014, while a set top bit is extended, so 0x84 becomes 0xFF84.
    auto align = static_cast<unsigned short>(static_cast<int16_t>(static_cast<signed char>(halign | valign)));
    return Ok(CLI_DrawText(x, y, Rad(angle), text, align));
  });
}

LONG CLI_CreatePrimArcMaterial(double x, double y, double r1, double r2, double start, double sweep, short layer,
                               CLI_PrimAttrTag attr) {
  if (r2 > r1 || r1 < kTol) return -1;
  return Create(layer, attr, [&] {
    double s = Rad(start), a = Rad(sweep);
    while (a > kTwoPi) a -= kTwoPi;
    double e = s + a;
    if (e < 0) e += kTwoPi;
    double s1[2], e1[2], s2[2], e2[2];
    // For a negative sweep the end points are worked out from the end angle with the positive
    // sweep, and the two outputs are swapped, so s1 and s2 lie at the start angle in both cases.
    if (a >= 0) {
      SGE_EndpArc_02(x, y, r1, s, a, s1, e1);
      SGE_EndpArc_02(x, y, r2, s, a, s2, e2);
    } else {
      SGE_EndpArc_02(x, y, r1, e, -a, e1, s1);
      SGE_EndpArc_02(x, y, r2, e, -a, e2, s2);
    }
    // The four pieces follow one another head to tail. With radii 10 and 5 about the origin, start
    // 0° and sweep 90°: (0, 5) to (0, 10), the outer arc back to (10, 0), a line to (5, 0), the
    // inner arc to (0, 5). The outer arc has to run against the sweep for this.
    bool ok = Ok(CLI_DrawLine(e2[0], e2[1], e1[0], e1[1]));
    ok = Ok(CLI_DrawArc(x, y, r1, e, s, -a)) && ok;
    ok = Ok(CLI_DrawLine(s1[0], s1[1], s2[0], s2[1])) && ok;
    ok = Ok(CLI_DrawArc(x, y, r2, s, e, a)) && ok;
    return ok;
  });
}

LONG CLI_CreatePrimInfinityLine(double x1, double y1, double x2, double y2, short layer, CLI_PrimAttrTag attr) {
  return Create(layer, attr, [&] { return Ok(CLI_DrawRay(x1, y1, x2, y2)); });
}

// ----- Short forms ------------------------------------------------------------

#define CLI_SHORT_FORM(name, params, args)                           \
  LONG name params {                                                 \
    short layer;                                                     \
    CLI_PrimAttrTag attr;                                            \
    if (!ShortForm(hideMine, hidePartner, &layer, &attr)) return -1; \
    return name args;                                                \
  }

// The macro body uses hideMine and hidePartner by name, so each parameter list must spell them so.
// The closing call ends in a layer and an attribute record, which selects the long form and not
// the short form itself.
CLI_SHORT_FORM(CLI_CreatePrimPoint, (double x, double y, int hideMine, int hidePartner), (x, y, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimLine, (double x1, double y1, double x2, double y2, int hideMine, int hidePartner),
               (x1, y1, x2, y2, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimPolyLine, (int n, double* x, double* y, int hideMine, int hidePartner),
               (n, x, y, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimWLine,
               (double x1, double y1, double x2, double y2, double width, int hideMine, int hidePartner),
               (x1, y1, x2, y2, width, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimPolyWLine, (int n, double* x, double* y, double width, int hideMine, int hidePartner),
               (n, x, y, width, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimRect,
               (double x1, double y1, double x2, double y2, double angle, int hideMine, int hidePartner),
               (x1, y1, x2, y2, angle, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimRectCenter,
               (double cx, double cy, double width, double height, double angle, int hideMine, int hidePartner),
               (cx, cy, width, height, angle, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimPolygon, (int n, double* x, double* y, int hideMine, int hidePartner),
               (n, x, y, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimCircle, (double x, double y, double r, int hideMine, int hidePartner),
               (x, y, r, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimArc,
               (double x, double y, double r, double start, double sweep, int hideMine, int hidePartner),
               (x, y, r, start, sweep, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimFan,
               (double x, double y, double r, double start, double sweep, int hideMine, int hidePartner),
               (x, y, r, start, sweep, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimEllipse,
               (double x, double y, double width, double height, double angle, int hideMine, int hidePartner),
               (x, y, width, height, angle, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimEllipseArc,
               (double x, double y, double width, double height, double angle, double start, double sweep, int hideMine,
                int hidePartner),
               (x, y, width, height, angle, start, sweep, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimSpline, (int n, double* x, double* y, int hideMine, int hidePartner),
               (n, x, y, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimText,
               (double x, double y, double angle, char* text, char halign, char valign, int hideMine, int hidePartner),
               (x, y, angle, text, halign, valign, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimArcMaterial,
               (double x, double y, double r1, double r2, double start, double sweep, int hideMine, int hidePartner),
               (x, y, r1, r2, start, sweep, layer, attr))
CLI_SHORT_FORM(CLI_CreatePrimInfinityLine, (double x1, double y1, double x2, double y2, int hideMine, int hidePartner),
               (x1, y1, x2, y2, layer, attr))
#undef CLI_SHORT_FORM

LONG CLI_CreatePrimEllipseRect(double x1, double y1, double x2, double y2, double angle, int hideMine,
                               int hidePartner) {
  double cx, cy, w, h, dir;
  // The ellipse fills the rectangle, with its major axis along the longer side. Corners (0, 0) and
  // (6, 10) at 0° give centre (3, 5), width 10, height 6 and direction 90°. Width is never below
  // height here, as CLI_CreatePrimEllipse requires.
  if (API_CalcRotatedRect(x1, y1, x2, y2, angle, nullptr, nullptr, &cx, &cy, &w, &h, &dir) < 0) return -1;
  return CLI_CreatePrimEllipse(cx, cy, w, h, dir, hideMine, hidePartner);
}

// ----- Objects made from a series of prims ----------------------------------------------

namespace {

bool g_objectOpen = false;

bool HasColon(const char* s) { return std::strchr(s, ':') != nullptr; }

// "TKMD:" and the name unless the name holds a ':' already.
std::string Prefixed(const char* name, size_t room) {
  // The length is bounded by the room of the field, so a name that fills it without a terminator
  // is not read past its end.
  std::string s(name, strnlen(name, room));
  return HasColon(s.c_str()) ? s : "TKMD:" + s;
}

template <class Register, class Add>
void AddAttributes(short type, int n, CLI_ObjectTypeAttrTag* recs, Register reg, Add add) {
  // A null list adds nothing, and a record whose name gets number 0 is skipped while the others
  // still go in. Names and values are passed as local copies, which are terminated and may be
  // written to.
  for (int i = 0; recs && i < n; ++i) {
    CLI_ObjectTypeAttrTag& a = recs[i];
    std::string name = Prefixed(a.Name, sizeof a.Name);
    const short number = reg(type, &name[0]);
    if (number == 0) continue;
    std::string value(a.Value, strnlen(a.Value, sizeof a.Value));
    add(number, &value[0], a.CopyFlag, a.MaskFlag, a.SeqFlag);
  }
}

}  // namespace

LONG CLI_CreateObjectStart(short layer, char* type, int nSys, int nUser, CLI_ObjectTypeAttrTag* sys,
                           CLI_ObjectTypeAttrTag* user, char* typeDef) {
  if (g_objectOpen || !CurFile) return -1;
  // This return and the one above leave the flag as it was, so no end call is owed for them.
  if (CLI_SetCurLayer(layer) < 0) return -1;
  std::string name = Prefixed(type ? type : "", 256);
  short id = CLI_GetObjectTypeId(&name[0]);
  if (id == 0) {
    // A definition "DOOR" is registered as "DOOR:", one with a colon is taken as given. The id is
    // then looked up again, and 0 still means that the type could not be had.
    std::string def = !typeDef ? std::string("NONAME:") : HasColon(typeDef) ? typeDef : std::string(typeDef) + ":";
    CLI_SetObjectType(&name[0], &def[0]);
    id = CLI_GetObjectTypeId(&name[0]);
  }
  LONG object = -1;
  if (id != 0) {
    // Create makes the last selected object current for each prim, so a selection left standing
    // would draw the following prims into that object and not into the new one.
    CLI_ResetSelect();
    object = CLI_InsertObject(id);
    // The attribute calls take no object index, so they run only once the new object is current.
    if (object >= 0 && CLI_SetCurObject(object) == 0) {
      AddAttributes(id, nSys, sys, CLI_SetSystemAttType, CLI_AddSystemAttribute);
      AddAttributes(id, nUser, user, CLI_SetUserAttType, CLI_AddUserAttribute);
    }
  }
  // Open also when the type or the object failed: the caller ends it.
  g_objectOpen = true;
  return object >= 0 ? object : -1;
}

LONG CLI_CreateObjectStart(short layer, char* type, int nSys, int nUser, CLI_ObjectTypeAttrTag* sys,
                           CLI_ObjectTypeAttrTag* user) {
  return CLI_CreateObjectStart(layer, type, nSys, nUser, sys, user, nullptr);
}

LONG CLI_CreateObjectStart(char* type, int nSys, int nUser, CLI_ObjectTypeAttrTag* sys, CLI_ObjectTypeAttrTag* user,
                           char* typeDef) {
  const short layer = CLI_GetDrawLayer();
  // Returns before the flag is touched, so this failure needs no end call.
  if (layer < 0) return -1;
  return CLI_CreateObjectStart(layer, type, nSys, nUser, sys, user, typeDef);
}

LONG CLI_CreateObjectStart(char* type, int nSys, int nUser, CLI_ObjectTypeAttrTag* sys, CLI_ObjectTypeAttrTag* user) {
  return CLI_CreateObjectStart(type, nSys, nUser, sys, user, nullptr);
}

// Only lifts the block on the next start; the current object and the selection stay as they are.
void CLI_CreateObjectEnd() { g_objectOpen = false; }
