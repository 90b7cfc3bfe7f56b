// The marks a line style puts at the start, the middle and the end of an
// open outline: dots, arrows of twelve shapes and short texts. Each mark
// sits on a point of the outline and turns with the line's direction there;
// everything is drawn through the current window (plotter, fills, arcs and
// texts), so printing and the output records get the marks too.
#include <cmath>
#include <cstring>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_ellipse.h"
#include "platform/base/sjis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kOneDegree = 0.017453292519;
// Bytes of a mark's text in the line style.
constexpr size_t kMarkTextBytes = 6;

enum class Where { kStart, kMiddle, kEnd };

struct Place {
  double x, y, angle;
};

double Direction(double x1, double y1, double x2, double y2, double same) {
  if (std::fabs(x2 - x1) <= 0.001 && std::fabs(y2 - y1) <= 0.001) return same;
  return std::atan2(y2 - y1, x2 - x1);
}

// The direction of an ellipse at the angle a, from the point 1 degree before
// it to the point 1 degree after it (the other way round on a clockwise arc).
bool EllipseDirection(const double* v, double a, double* angle) {
  double x1, y1, x2, y2;
  if (SGE_PosElpAngle_02(v[0], v[1], v[2], v[3], v[6], GEO_SumAngle(a, -kOneDegree), &x1, &y1) != 0) return false;
  if (SGE_PosElpAngle_02(v[0], v[1], v[2], v[3], v[6], GEO_SumAngle(a, kOneDegree), &x2, &y2) != 0) return false;
  const double same = 0.0;
  *angle = v[5] > 0 ? Direction(x1, y1, x2, y2, same) : Direction(x2, y2, x1, y1, same);
  return true;
}

// Where the mark of a position sits and which way it points; false where
// the outline gives no place for it.
bool FindPlace(int n, const char* kinds, const double* values, Where where, Place* out) {
  if (n <= 0 || !kinds || !values) return false;
  int seg = where == Where::kEnd ? n - 1 : 0;
  // A lone vertex beside an arc (a move before it, the point after it) is
  // the arc's own end: the arc carries the mark.
  if (kinds[seg] == CAD_PATH_VERTEX && n >= 2) {
    const int next = where == Where::kEnd ? seg - 1 : seg + 1;
    if (kinds[next] == CAD_PATH_ARC || kinds[next] == CAD_PATH_ELLIPSE_ARC) seg = next;
  }
  int at = 0;
  for (int i = 0; i < seg; ++i) at += CAD_PathSegValues(kinds[i]);
  const double* v = values + at;
  switch (kinds[seg]) {
    case CAD_PATH_VERTEX: {
      if (where == Where::kEnd) {
        // The line's last vertex and the one before it.
        if (seg < 1 || kinds[seg - 1] != CAD_PATH_VERTEX) return false;
        const double* p = v - 2;
        *out = {v[0], v[1], Direction(p[0], p[1], v[0], v[1], kPi)};
        return true;
      }
      if (seg + 1 >= n || kinds[seg + 1] != CAD_PATH_VERTEX) return false;
      const double* q = v + 2;
      const double angle = Direction(v[0], v[1], q[0], q[1], 0.0);
      if (where == Where::kStart)
        *out = {v[0], v[1], angle};
      else
        *out = {(v[0] + q[0]) / 2, (v[1] + q[1]) / 2, angle};
      return true;
    }
    case CAD_PATH_ARC: {
      const double r = v[2], sweep = v[4];
      double a = v[3];
      if (where == Where::kMiddle) a = v[3] + sweep / 2;
      if (where == Where::kEnd) a = v[3] + sweep;
      double angle = a + kPi / 2;
      if (sweep < -1e-5) angle += kPi;
      *out = {v[0] + r * std::cos(a), v[1] + r * std::sin(a), angle};
      return true;
    }
    case CAD_PATH_ELLIPSE_ARC: {
      double a = v[4];
      double x, y;
      if (where == Where::kMiddle) {
        a = GEO_SumAngle(v[4], v[5] / 2);
        if (SGE_PosElpAngle_02(v[0], v[1], v[2], v[3], v[6], a, &x, &y) != 0) return false;
      } else {
        double sx, sy, ex, ey;
        if (SGE_EndpEArc_02(v[0], v[1], v[2], v[3], v[4], v[5], v[6], &sx, &sy, &ex, &ey) != 0) return false;
        if (where == Where::kEnd) a = GEO_SumAngle(v[4], v[5]);
        x = where == Where::kEnd ? ex : sx;
        y = where == Where::kEnd ? ey : sy;
      }
      double angle;
      if (!EllipseDirection(v, a, &angle)) return false;
      *out = {x, y, angle};
      return true;
    }
    default: return false;  // circles and ellipses carry no marks
  }
}

// A point given as (along, across) from the mark's place, turned with it.
struct Frame {
  Place p;
  double c, s;
  explicit Frame(const Place& place) : p(place), c(std::cos(place.angle)), s(std::sin(place.angle)) {}
  void At(double along, double across, double* x, double* y) const {
    *x = p.x + along * c - across * s;
    *y = p.y + along * s + across * c;
  }
};

void DrawDot(CAD_WindowData* w, const Place& p, double r, bool filled) {
  if (filled) {
    w->BeginFill();
    w->FillCircle(p.x, p.y, r, 0);
    w->EndFill(0);
  }
  w->ResetPolyBuffer();
  w->DrawArc(p.x, p.y, r, 0.0, 0.0, kTwoPi);
  w->FlushPolyBuffer();
}

void DrawArrow(CAD_WindowData* w, int code, const Place& p, double len, double wid, bool end) {
  const bool outward = (code >= LPAT_O_ARROW && code <= LPAT_B_O_ARROW) || code >= LPAT_O_F_ARROW;
  double along = end ? -len : len;
  if (outward) along = -along;
  const Frame f(p);
  double q1x, q1y, q2x, q2y, q3x, q3y;
  f.At(along, wid, &q1x, &q1y);
  f.At(along, -wid, &q2x, &q2y);
  f.At(along, 0.0, &q3x, &q3y);
  // Which of the three arrows: both halves, the +W half (T) or the -W half (B).
  const int shape = (code - LPAT_I_ARROW) % 3;  // 0 both, 1 top, 2 bottom
  const bool filled = code >= LPAT_I_F_ARROW;
  if (filled) {
    w->BeginFill();
    w->FillMoveTo(p.x, p.y);
    if (shape == 0) {
      w->FillLineTo(q1x, q1y);
      w->FillLineTo(q2x, q2y);
    } else if (shape == 1) {
      w->FillLineTo(q1x, q1y);
      w->FillLineTo(q3x, q3y);
    } else {
      w->FillLineTo(q2x, q2y);
      w->FillLineTo(q3x, q3y);
    }
    w->FillLineTo(p.x, p.y);
    w->EndFill(0);
  }
  w->ResetPolyBuffer();
  if (shape == 0) {
    w->PolyMoveTo(q1x, q1y);
    w->PolyLineTo(p.x, p.y);
    w->PolyLineTo(q2x, q2y);
    if (filled) w->PolyLineTo(q1x, q1y);
  } else {
    w->PolyMoveTo(p.x, p.y);
    if (shape == 1) {
      w->PolyLineTo(q1x, q1y);
      if (filled) w->PolyLineTo(q3x, q3y);
    } else {
      w->PolyLineTo(q2x, q2y);
      if (filled) w->PolyLineTo(q3x, q3y);
    }
  }
  w->FlushPolyBuffer();
}

void DrawMarkText(CAD_WindowData* w, const char* source, const CAD_FontStruct* font, const Place& p, double along,
                  double A, double B) {
  if (!font) return;
  const double factor = font->SizeType == 1 ? B / A : B;
  char text[kMarkTextBytes + 1];
  const size_t bytes = sjis::CopyBounded(text, sizeof text, source, strnlen(source, kMarkTextBytes));
  const double h = font->Size * factor;
  const double t = double(bytes) * font->Width / 2 * factor;
  double x, y;
  Frame(p).At(along * t, 0.0, &x, &y);
  w->ResetPolyBuffer();
  w->DrawText(x, y, p.angle, t, h, text, 0x22, 0, A);
  w->FlushPolyBuffer();
}

void DrawMark(const CAD_OutlinePath* outline, const CAD_LStyleStruct* styleRec, const CAD_FontStruct* font, double A,
              double B, Where where) {
  CAD_WindowData* w = CurWindow;
  if (!w || !outline || !styleRec) return;
  // Real-size lengths need the prim layer's scale.
  if (!(A > 0.0) || !std::isfinite(A) || !std::isfinite(B)) return;
  // The style may be the window's own copy, which the fills below touch.
  const CAD_LStyleStruct style = *styleRec;
  const int code = where == Where::kStart ? style.StartPattern
                   : where == Where::kEnd ? style.EndPattern
                                          : style.MiddlePattern;
  // In the middle only a text is drawn.
  if (where == Where::kMiddle && code != LPAT_TEXT) return;
  if (code < LPAT_DOT || code > LPAT_TEXT) return;
  Place p;
  if (!FindPlace(outline->Count(), outline->Kinds(), outline->Values(), where, &p)) return;

  const double factor = style.SizeType == 2 ? B : B / A;
  const double len = style.PatternSizeX * factor, wid = style.PatternSizeY * factor;
  if (code == LPAT_DOT || code == LPAT_B_DOT) {
    DrawDot(w, p, wid > 1e-5 ? wid / 2 : len / 2, code == LPAT_DOT);
  } else if (code == LPAT_TEXT) {
    const char* text = where == Where::kStart ? style.StartText
                       : where == Where::kEnd ? style.EndText
                                              : style.MiddleText;
    const double along = where == Where::kStart ? -1.0 : where == Where::kEnd ? 1.0 : 0.0;
    DrawMarkText(w, text, font, p, along, A, B);
  } else {
    DrawArrow(w, code, p, len, wid, where == Where::kEnd);
  }
}

}  // namespace

void CAD_FileData::DrawStartMark(const CAD_OutlinePath* outline, const CAD_LStyleStruct* style,
                                 const CAD_ColorStruct* /*penColor*/, const CAD_FontStruct* font, double A, double B) {
  DrawMark(outline, style, font, A, B, Where::kStart);
}

void CAD_FileData::DrawMiddleMark(const CAD_OutlinePath* outline, const CAD_LStyleStruct* style,
                                  const CAD_ColorStruct* /*penColor*/, const CAD_FontStruct* font, double A, double B) {
  DrawMark(outline, style, font, A, B, Where::kMiddle);
}

void CAD_FileData::DrawEndMark(const CAD_OutlinePath* outline, const CAD_LStyleStruct* style,
                               const CAD_ColorStruct* /*penColor*/, const CAD_FontStruct* font, double A, double B) {
  DrawMark(outline, style, font, A, B, Where::kEnd);
}
