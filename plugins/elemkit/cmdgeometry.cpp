// The geometry of the element commands and the layout of their preset
// menus, free of the view so that each can be checked alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "plugins/elemkit/commands.h"

namespace elk {

namespace {
// Rounded up at the ninth decimal (a quarter turn is 1.5707963268), so in DragQuadrant a drag
// exactly square to the wall still falls in the lower quadrant.
constexpr double kTwoPi = 6.283185307;
constexpr double kHalfPi = 1.570796327;

P2 Rot(P2 c, P2 p, double a) {
  P2 q;
  SGE_PosRotPnt_02(c.x, c.y, p.x, p.y, a, &q.x, &q.y);
  return q;
}
double Dist(P2 a, P2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
// The point at distance d from a towards b.
P2 Along(P2 a, P2 b, double d) {
  // d is not clamped: beyond the length the point lies past b, and a negative d puts it behind a.
  // Coinciding points give no direction, so a comes back instead of a division by zero.
  const double len = Dist(a, b);
  if (len < 1e-12) return a;
  return P2{a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len};
}
// The line a-b moved by d to a side (1 right, 2 left).
void Leave(P2 a, P2 b, double d, int side, P2* qa, P2* qb) {
  // A failed offset hands back the line itself, so callers can use qa and qb without a check.
  if (SGE_PosLeaveLin_02(a.x, a.y, b.x, b.y, d, side, &qa->x, &qa->y, &qb->x, &qb->y) != 0) *qa = a, *qb = b;
}
}  // namespace

// The signed sideways shift that GirderOutline takes, positive for its side 1. The cursor must be
// more than a full width off the line: with width 300 and offset 50, a distance of 400 gives 100
// or -100, and 300 still gives 0.
double GirderShift(P2 start, P2 end, P2 cursor, double width, double offset) {
  double dist = 0, fx = 0, fy = 0;
  if (SGE_LengthLinPnt_02(start.x, start.y, end.x, end.y, cursor.x, cursor.y, &dist, &fx, &fy) < 0) return 0;
  if (!(dist > width)) return 0;
  const double s = width / 2 - offset;
  return SGE_RelLinPnt_02(start.x, start.y, end.x, end.y, cursor.x, cursor.y) == 1 ? s : -s;
}

bool GirderOutline(P2 start, P2 end, double shift, double width, P2 out[5]) {
  if (std::fabs(start.x - end.x) < 1e-10 && std::fabs(start.y - end.y) < 1e-10) return false;
  P2 a = start, b = end;
  if (std::fabs(shift) > 0.001) Leave(start, end, std::fabs(shift), shift > 0 ? 1 : 2, &a, &b);
  // Indices 0 and 3 on one side, 1 and 2 on the other, make the ring run round the girder without
  // crossing itself.
  Leave(a, b, width / 2, 1, &out[0], &out[3]);
  Leave(a, b, width / 2, 2, &out[1], &out[2]);
  out[4] = out[0];
  return true;
}

void ColumnShift(P2 ref, P2 cursor, double angleDeg, double sizeX, double sizeY, double offX, double offY, double* sx,
                 double* sy) {
  const double a = angleDeg / 360 * kTwoPi;
  // The cursor is turned back by the column's angle, so the tests below run along the column's own
  // axes. The shifts are in those axes too, and ColumnOutline adds them before it rotates.
  const P2 c = Rot(ref, cursor, -a);
  *sx = *sy = 0;
  if (c.x < ref.x - sizeX) *sx = -(sizeX / 2 - offX);
  // Each axis decides alone: with sizeX 600 and offX 50, a cursor 700 to the right gives 250, and
  // one within 600 leaves 0.
  if (c.x > ref.x + sizeX) *sx = sizeX / 2 - offX;
  if (c.y < ref.y - sizeY) *sy = -(sizeY / 2 - offY);
  if (c.y > ref.y + sizeY) *sy = sizeY / 2 - offY;
}

bool ColumnOutline(P2 ref, double sx, double sy, double angleDeg, double sizeX, double sizeY, P2 out[5]) {
  if (sizeX < 1e-10 || sizeY < 1e-10) return false;
  const P2 a{ref.x + sx - sizeX / 2, ref.y + sy - sizeY / 2};
  out[0] = a;
  out[1] = P2{a.x + sizeX, a.y};
  out[2] = P2{a.x + sizeX, a.y + sizeY};
  out[3] = P2{a.x, a.y + sizeY};
  const double rad = angleDeg / 360 * kTwoPi;
  // The turn is about ref, not the column's centre, so a shifted column swings round its reference
  // point.
  if (std::fabs(rad) > 0.001)
    for (int k = 0; k < 4; ++k) out[k] = Rot(ref, out[k], rad);
  // Copied after the rotation, so that the ring closes on the turned corner.
  out[4] = out[0];
  return true;
}

// Pads the four items so that their fields start in the same columns. A field without a fixed
// width needs a '%' in its format and four rows in values; short rows count as 0, and texts may
// have fewer rows.
std::vector<std::string> PresetMenuTexts(const char* const labels[4], const std::vector<MenuField>& fields,
                                         const std::vector<std::vector<double>>& values,
                                         const std::vector<std::vector<std::string>>& texts, size_t bufferSize) {
  // The width of each field's widest value.
  std::vector<size_t> widths(fields.size(), 0), names(fields.size(), 0);
  for (size_t k = 0; k < fields.size(); ++k) {
    const MenuField& f = fields[k];
    if (f.fixedWidth) {
      widths[k] = static_cast<size_t>(f.fixedWidth);
      continue;
    }
    names[k] = static_cast<size_t>(std::strstr(f.format, "%") - f.format);
    double widest = 0;
    for (const std::vector<double>& v : values) {
      const double x = k < v.size() ? v[k] : 0;
      // A magnitude field keeps the sign of its widest value, so -150 beats 100 and its minus sign
      // is counted: width 4.
      if (f.magnitude ? std::fabs(x) > std::fabs(widest) : x > widest) widest = x;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", widest);
    widths[k] = std::strlen(buf);
  }
  std::vector<std::string> out;
  for (int n = 0; n < 4; ++n) {
    std::string item(bufferSize, ' ');
    char head[64];
    std::snprintf(head, sizeof head, "%s(", labels[n]);
    std::memcpy(&item[0], head, std::min(std::strlen(head), bufferSize));
    size_t col = std::strlen(head), end = col;
    for (size_t k = 0; k < fields.size(); ++k) {
      char text[128];
      if (fields[k].fixedWidth)
        std::snprintf(text, sizeof text, "%s",
                      n < static_cast<int>(texts.size()) && k < texts[n].size() ? texts[n][k].c_str() : "");
      else
        std::snprintf(text, sizeof text, fields[k].format, k < values[n].size() ? values[n][k] : 0.0);
      const size_t len = std::strlen(text);
      // Copied without the terminator, so the blanks already in the item fill up a shorter value.
      if (col < bufferSize) std::memcpy(&item[col], text, std::min(len, bufferSize - col));
      // The lead text, the widest number and one character after it: a format "W%.0f " with a
      // widest value of 1200 takes 1 + 4 + 1 = 6 columns, also for 800.
      end = col + names[k] + widths[k] + (fields[k].fixedWidth ? 0 : 1);
      col = end;
    }
    item.resize(std::min(end, bufferSize - 1));
    out.push_back(item);
  }
  return out;
}

// The stretch of the centre line where the insertion point may lie with opening and frames inside
// the wall. For a wall of 3000, total 900 and frame 30: mode 2 gives 30 to 2070, mode 3 gives 930
// to 2970, the others 480 to 2520. On false, a and b are not written.
bool OpeningSegment(const WallFrame& w, int mode, double total, double frame, P2* a, P2* b) {
  if (Dist(w.c1, w.c2) < 2 * frame + total) return false;
  const double f = frame, t = total;
  if (mode == 2) {
    *a = f > 0.001 ? Along(w.c1, w.c2, f) : w.c1;
    *b = Along(w.c2, w.c1, t + f);
  } else if (mode == 3) {
    *a = Along(w.c1, w.c2, f + t);
    *b = f > 0.001 ? Along(w.c2, w.c1, f) : w.c2;
  } else {
    *a = Along(w.c1, w.c2, t / 2 + f);
    *b = Along(w.c2, w.c1, t / 2 + f);
  }
  return true;
}

P2 NearestOnSegment(P2 a, P2 b, P2 c) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // OpeningSegment yields such a point when the opening just fits the wall.
  if (Dist(a, b) <= 0.001 || len2 <= 0) return a;
  const double t = std::clamp(((c.x - a.x) * dx + (c.y - a.y) * dy) / len2, 0.0, 1.0);
  return P2{a.x + dx * t, a.y + dy * t};
}

int DragQuadrant(P2 press, P2 cursor, double wallAngle) {
  double a = 0;
  SGE_Angle2Pnt_02(press.x, press.y, cursor.x, cursor.y, &a);
  a -= wallAngle;
  // One turn either way brings the difference of two angles within 0 to a full turn: 0.5 - 1.5
  // becomes about 5.28, quadrant 3.
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  // A drag exactly along the wall (0) counts as the last quadrant's end.
  if (a > 0 && a <= kHalfPi) return 0;
  if (a > kHalfPi && a <= 3.141592654) return 1;
  if (a > 3.141592654 && a <= 4.712388981) return 2;
  return 3;
}

std::vector<SymbolPart> OpeningSymbol(bool fixedWindow, const OpeningRecord& r, bool hasWall, const WallFrame& w,
                                      int mode, int quadrant, P2 ins) {
  std::vector<SymbolPart> out;
  const double T = w.thickness;
  if (T < 1e-10 || (r.shutter != 0 && r.shutter != 1)) return out;
  const double t = fixedWindow ? r.width1 : r.width1 + r.width2;
  const double f = r.frame, p = r.projection;
  P2 s = ins;
  if (hasWall) {
    // s becomes the opening's end nearer c1: half the total back from a middle insertion, the
    // whole total back in mode 3, unchanged in mode 2.
    if (mode == 1) s = Along(ins, w.c1, t / 2);
    if (mode == 3) s = Along(ins, w.c1, t);
    // Onto the face of the quadrant's side, at the same distance from the
    // centre line's start.
    P2 fa, fb;
    Leave(w.c1, w.c2, T / 2, quadrant <= 1 ? 2 : 1, &fa, &fb);
    s = Along(fa, fb, Dist(w.c1, s));
  }
  const double ang = w.angle;
  const bool right = quadrant >= 2;
  const double sg = right ? -1 : 1;  // the side away from the wall, in the local y
  double w1 = r.width1, w2 = fixedWindow ? 0 : r.width2;
  // The leaves change ends here; their sum, and so t, stays the same.
  if (!fixedWindow && (quadrant == 1 || quadrant == 2)) std::swap(w1, w2);
  auto L = [&](double x, double y) { return Rot(s, P2{s.x + x, s.y + y}, ang); };
  // With thickness 120 and projection 10 the frames run from -130 to 10, or from 130 to -10 on the
  // right side.
  const double fy0 = -sg * (T + p), fy1 = sg * p;  // the frames' y range
  auto rect = [&](double x0, double x1) {
    SymbolPart part;
    if (f > 0.001) {
      part.kind = SymbolPart::kRect;
      part.p[0] = L(x0, fy0), part.p[1] = L(x1, fy0), part.p[2] = L(x1, fy1), part.p[3] = L(x0, fy1);
    } else {
      part.kind = SymbolPart::kLine;
      part.p[0] = L(x0, fy0), part.p[1] = L(x0, fy1);
    }
    part.role = SymbolPart::kFrame;
    out.push_back(part);
  };
  auto line = [&](SymbolPart::Role role, double x0, double y0, double x1, double y1,
                  SymbolPart::Kind kind = SymbolPart::kLine) {
    SymbolPart part;
    part.kind = kind, part.role = role;
    part.p[0] = L(x0, y0), part.p[1] = L(x1, y1);
    out.push_back(part);
  };
  // The cut-out through the wall.
  {
    SymbolPart cut;
    cut.kind = SymbolPart::kCutout, cut.role = SymbolPart::kCut;
    cut.p[0] = L(-f, 0), cut.p[1] = L(t + f, 0), cut.p[2] = L(t + f, -sg * T), cut.p[3] = L(-f, -sg * T);
    out.push_back(cut);
  }
  rect(-f, 0);
  rect(t, t + f);
  if (fixedWindow) {
    line(SymbolPart::kPane, 0, -sg * T / 2, w1, -sg * T / 2);
  } else {
    if (w1 > 0.001) {
      SymbolPart arc;
      arc.kind = SymbolPart::kArc, arc.role = SymbolPart::kLeafArc;
      // The sweep is always a positive quarter turn, so on the right side the arc starts at the
      // leaf's tip and ends on the wall face, the reverse of the left.
      arc.cx = s.x, arc.cy = s.y, arc.r = w1, arc.start = (right ? 4.712388981 : 0) + ang, arc.sweep = kHalfPi;
      out.push_back(arc);
      line(SymbolPart::kLeafLine, 0, 0, 0, sg * w1);
    }
    if (w2 > 0.001) {
      const P2 c = L(w1 + w2, 0);
      SymbolPart arc;
      arc.kind = SymbolPart::kArc, arc.role = SymbolPart::kLeafArc;
      arc.cx = c.x, arc.cy = c.y, arc.r = w2, arc.start = (right ? 3.141592654 : kHalfPi) + ang, arc.sweep = kHalfPi;
      out.push_back(arc);
      line(SymbolPart::kLeafLine, w1 + w2, 0, w1 + w2, sg * w2);
    }
    if (r.display == 0 || r.display == 1) line(SymbolPart::kSingleLine, 0, 0, w1 + w2, 0);
    if (r.display == 1) line(SymbolPart::kHalfLine, 0, -sg * T / 2, t, -sg * T / 2);
  }
  if (r.shutter == 1) line(SymbolPart::kShutterLine, -f, fy0 - sg * 40, t + f, fy0 - sg * 40, SymbolPart::kShutter);
  return out;
}

std::vector<double> AxisPositions(double first, int count, const std::vector<double>& spans) {
  std::vector<double> out;
  // n positions need only n - 1 spans: first 0, count 4 and spans 6000, 5000 give 0, 6000, 11000.
  // More than 50 are never returned, and a count of 0 or less gives none.
  const int n = std::min({count, 50, static_cast<int>(spans.size()) + 1});
  double v = first;
  for (int k = 0; k < n; ++k) {
    out.push_back(v);
    if (k < static_cast<int>(spans.size())) v += spans[static_cast<size_t>(k)];
  }
  return out;
}

}  // namespace elk
