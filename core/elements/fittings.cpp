/*
 * Builds the plan symbols of doors, windows and openings and runs the command that places them in
 * walls. A cursor move looks for the wall under the point and sets the base point and quadrant.
 * The symbol function then builds pieces in a frame along the wall and turns them into drawing
 * coordinates, and the same pieces serve the rubber preview and the stored object. Sizes live in
 * the command's members and in one settings section per kind, so a change to the members has to be
 * followed by StoreCurrent. A redraw takes the same path under a command id of its own.
 */
#include "core/elements/fittings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/highlight.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/commands/params.h"
#include "core/database/filelist.h"
#include "core/elements/elemcom.h"
#include "core/elements/fitdlgs.h"
#include "core/elements/wallscan.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "platform/base/crtfmt.h"
#include "platform/windows.h"

// The one command object, shared by mouse placement and by CLI_DrawFitPlaneObject, so a redraw
// overwrites the sizes and state of the running command.
CAD_FitPlaneComClass FitPlaneCom;

namespace {

constexpr double kNone = 1e-10;
// The length below which sizes, offsets and distances count as zero; kNone is the much finer limit
// that guards divisions and the wall thickness.
constexpr double kLittle = 0.001;
constexpr double kTwoPi = 6.283185307;
constexpr double kPi = 3.141592654;
constexpr double kHalfPi = 1.570796327;
constexpr double kThreeHalfPi = 4.712388981;
// The command id while stored fittings are redrawn. It names no kind, so Kind() then answers with
// m_realKind.
constexpr int kRedrawId = 773;

struct KindRow {
  int id;
  const char* type;
  // The first of the kind's message numbers: +1 is the prompt with an offset, +2 follows the
  // reference click, +3 says that the wall is too short and +4 shows while the button is held.
  DWORD base;
  const char* dialog;
  const char* section;
  const char* name;  // the preset name before its digit
};

// The row order is fixed: PresetFrom, PresetTo, ParamFrom and ParamTo choose the layout of the
// settings by row index, and the cached subtype and shutter use the same index. A moved row would
// read another kind's layout.
const KindRow kKinds[7] = {
    {509, "TKMD:開口（平面）", 2120, "ATTR_OPEN_PLANE", "開口(平面)", "開口"},
    {511, "TKMD:片側開き（平面）", 2130, "ATTR_FIT_KATA_PLANE", "片側開き(平面)", "片開き"},
    {512, "TKMD:スイング（平面）", 2160, "ATTR_FIT_RYOU_PLANE", "スイング(平面)", "ｽｲﾝｸﾞ"},
    {513, "TKMD:引違い（平面）", 2140, "ATTR_FIT_HIKI_PLANE", "引違い(平面)", "引違い"},
    {514, "TKMD:折戸（平面）", 2150, "ATTR_FIT_ORI_PLANE", "折戸(平面)", "折戸"},
    {516, "TKMD:ＦＩＸ窓（平面）", 2170, "ATTR_FIT_FIX_PLANE", "ＦＩＸ窓(平面)", "ＦＩＸ窓"},
    {517, "TKMD:回転ドア（平面）", 2180, "ATTR_FIT_REV_PLANE", "回転ドア(平面)", "回転ドア"},
};
const char* const kDigits[4] = {"１", "２", "３", "４"};

int IndexOf(int id) {
  for (int i = 0; i < 7; ++i)
    if (kKinds[i].id == id) return i;
  return -1;
}

bool TwoLeaves(int id) { return id == 511 || id == 512; }
// Both kinds store a count, but only 513 offers it as a field and multiplies its width by it.
bool Repeats(int id) { return id == 513 || id == 514; }

// The readers index the row without checking its length, so ELM_KeyValues has to deliver a full
// row for the key.
std::vector<double> Get(int k, const char* key) { return ELM_KeyValues(kKinds[k].section, key); }
void Put(int k, const char* key, const std::vector<double>& in) { ELM_PutKeyValues(kKinds[k].section, key, in); }


// A preset of kind k from its settings values, and back.
CAD_FitPlanePresetRec PresetFrom(int k, const std::vector<double>& v) {
  // The place of a value depends on the kind. For sliding and folding fittings the subtype comes
  // first: 1, 1600, 30, 10, 2, 0 is subtype 1, width 1600, frame 30, projection 10, two repeats,
  // no shutter.
  CAD_FitPlanePresetRec r;
  switch (k) {
    case 0: r.Width1 = v[0], r.Shutter = int16_t(v[1]); break;
    case 1: r.Width1 = v[0], r.Width2 = v[1], r.Frame = v[2], r.Protrusion = v[3], r.Subtype = int16_t(v[4]),
            r.Shutter = int16_t(v[5]); break;
    case 2: r.Width1 = v[0], r.Width2 = v[1], r.Frame = v[2], r.Protrusion = v[3], r.Shutter = int16_t(v[4]); break;
    case 3:
    case 4: r.Subtype = int16_t(v[0]), r.Width1 = v[1], r.Frame = v[2], r.Protrusion = v[3], r.Repeat = ELM_ClampCount(v[4]),
            r.Shutter = int16_t(v[5]); break;
    default: r.Width1 = v[0], r.Frame = v[1], r.Protrusion = v[2], r.Shutter = int16_t(v[3]); break;
  }
  if (k != 3 && k != 4) r.Repeat = 1;
  return r;
}

void PresetTo(int k, const CAD_FitPlanePresetRec& r, std::vector<double>& v) {
  // The row is brought to eight values so that the writes below stay inside it. Values that the
  // kind does not use keep what the caller read from the settings.
  v.resize(8, 0.0);
  switch (k) {
    case 0: v[0] = r.Width1, v[1] = r.Shutter; break;
    case 1: v[0] = r.Width1, v[1] = r.Width2, v[2] = r.Frame, v[3] = r.Protrusion, v[4] = r.Subtype, v[5] = r.Shutter;
            break;
    case 2: v[0] = r.Width1, v[1] = r.Width2, v[2] = r.Frame, v[3] = r.Protrusion, v[4] = r.Shutter; break;
    case 3:
    case 4: v[0] = r.Subtype, v[1] = r.Width1, v[2] = r.Frame, v[3] = r.Protrusion, v[4] = ELM_ClampCount(r.Repeat),
            v[5] = r.Shutter; break;
    default: v[0] = r.Width1, v[1] = r.Frame, v[2] = r.Protrusion, v[3] = r.Shutter; break;
  }
}

// The sizes, offset and placement mode of a kind's "param".
struct ParamView {
  // The row "param" has another layout than the presets: it holds offset and mode but neither
  // subtype nor shutter. Those two are kept by the command itself.
  double w1 = 0, w2 = 0, frame = 0, protrusion = 0, offset = 0;
  int repeat = 1, mode = 1;
};

ParamView ParamFrom(int k) {
  const std::vector<double> v = Get(k, "param");
  ParamView p;
  switch (k) {
    case 0: p.w1 = v[0], p.offset = v[1], p.mode = int(v[2]); break;
    case 1:
    case 2: p.w1 = v[0], p.w2 = v[1], p.frame = v[2], p.protrusion = v[3], p.offset = v[4], p.mode = int(v[5]); break;
    case 3:
    case 4: p.w1 = v[0], p.frame = v[1], p.protrusion = v[2], p.offset = v[3], p.repeat = ELM_ClampCount(v[4]),
            p.mode = int(v[5]); break;
    default: p.w1 = v[0], p.frame = v[1], p.protrusion = v[2], p.offset = v[3], p.mode = int(v[4]); break;
  }
  // Mode 1 is centre, 2 left and 3 right. Other numbers from the settings fall back to centre.
  if (p.mode < 1 || p.mode > 3) p.mode = 1;
  return p;
}

void ParamTo(int k, const ParamView& p) {
  // The stored row is read first, so values that this kind does not write survive the saving.
  std::vector<double> v = Get(k, "param");
  switch (k) {
    case 0: v[0] = p.w1, v[1] = p.offset, v[2] = p.mode; break;
    case 1:
    case 2: v[0] = p.w1, v[1] = p.w2, v[2] = p.frame, v[3] = p.protrusion, v[4] = p.offset, v[5] = p.mode; break;
    case 3:
    case 4: v[0] = p.w1, v[1] = p.frame, v[2] = p.protrusion, v[3] = p.offset, v[4] = p.repeat, v[5] = p.mode; break;
    default: v[0] = p.w1, v[1] = p.frame, v[2] = p.protrusion, v[3] = p.offset, v[4] = p.mode; break;
  }
  Put(k, "param", v);
}

int PresetNo(int k) {
  const int n = static_cast<int>(Get(k, "no")[0]);
  // A stored number outside 1 to 4, such as 0 or 7, selects the first preset.
  return n < 1 || n > 4 ? 1 : n;
}

// ---- Geometry helpers ----------------------------------------------------------------

struct Frame {
  // The origin and the cosine and sine of the direction along the wall. With c = 0 and s = 1 the
  // local point (100, 0) becomes (ox, oy + 100).
  double ox, oy, c, s;
  void At(double u, double v, double* out) const {
    out[0] = ox + u * c - v * s;
    out[1] = oy + u * s + v * c;
  }
};

void Mirror(double* a, double* b, double* p) {
  // The point is both input and result, so the mirrored point goes through a local array.
  double out[2];
  ELM_MirrorPointAcrossLine(a, b, p, out);
  p[0] = out[0], p[1] = out[1];
}

// Gives the angle that a length takes on a circle, with the sign of the length, so a negative
// offset turns the other way. If the geometry call fails the angle is 0.
double ArcAngle(double radius, double length) {
  double a = 0;
  if (SGE_AngleArcLen_02(radius, std::fabs(length), &a) != 0) return 0;
  return length < 0 ? -a : a;
}

// Where the perpendicular of the chord p1-p2 at p1 meets the circle, the
// crossing nearest p1.
bool PerpendicularOnCircle(const double* p1, const double* p2, const double* c, double r, double* out) {
  const double dx = p2[0] - p1[0], dy = p2[1] - p1[1], len = std::hypot(dx, dy);
  if (len < kNone) return false;
  const double nx = -dy / len, ny = dx / len;
  const double fx = p1[0] - c[0], fy = p1[1] - c[1];
  // Solves t² + Bt + C = 0 for the distance t along the unit normal. With the centre (0, 0), r =
  // 5, p1 = (3, 0) and p2 = (4, 0), C is -16 and t is -4 or 4; the tie takes 4, so out is (3, 4).
  // A line that misses the circle leaves out unchanged.
  const double B = 2 * (fx * nx + fy * ny), C = fx * fx + fy * fy - r * r, disc = B * B - 4 * C;
  if (disc < 0) return false;
  const double sq = std::sqrt(disc), t1 = (-B - sq) / 2, t2 = (-B + sq) / 2;
  const double t = std::fabs(t1) < std::fabs(t2) ? t1 : t2;
  out[0] = p1[0] + nx * t, out[1] = p1[1] + ny * t;
  return true;
}

// The symbol in the local frame of the face: u along the wall, v to the
// left; pieces are collected in local coordinates and turned into drawing
// coordinates at the end.
class Builder {
 public:
  explicit Builder(std::vector<ELM_FitPiece>& out) : m_out(out) {}
  // The returned reference points into the vector and holds only until the next piece is added, so
  // flags have to be set on it at once. The other three builders work the same way.
  ELM_FitPiece& Line(double u1, double v1, double u2, double v2, int style) {
    ELM_FitPiece p;
    p.kind = ELM_FitPiece::Line, p.style = style;
    p.p[0] = u1, p.p[1] = v1, p.p[2] = u2, p.p[3] = v2;
    m_out.push_back(p);
    return m_out.back();
  }
  ELM_FitPiece& Quad(const double (&q)[8], int style) {
    ELM_FitPiece p;
    p.kind = ELM_FitPiece::Quad, p.style = style;
    std::copy(q, q + 8, p.p);
    m_out.push_back(p);
    return m_out.back();
  }
  // The start angle is local to the wall until ToDrawing adds the wall's angle; the sweep is
  // signed and stays as it is.
  ELM_FitPiece& Arc(double u, double v, double r, double start, double sweep, int style) {
    ELM_FitPiece p;
    p.kind = ELM_FitPiece::Arc, p.style = style;
    p.p[0] = u, p.p[1] = v, p.p[2] = r, p.p[3] = start, p.p[4] = sweep;
    m_out.push_back(p);
    return m_out.back();
  }
  ELM_FitPiece& Circle(double u, double v, double r, int style) {
    ELM_FitPiece p;
    p.kind = ELM_FitPiece::Circle, p.style = style;
    p.p[0] = u, p.p[1] = v, p.p[2] = r;
    m_out.push_back(p);
    return m_out.back();
  }

 private:
  std::vector<ELM_FitPiece>& m_out;
};

void ToDrawing(ELM_FitPiece& piece, const Frame& f, double theta) {
  double out[2];
  switch (piece.kind) {
    case ELM_FitPiece::Quad:
      for (int i = 0; i < 8; i += 2) f.At(piece.p[i], piece.p[i + 1], out), piece.p[i] = out[0], piece.p[i + 1] = out[1];
      break;
    case ELM_FitPiece::Line:
      for (int i = 0; i < 4; i += 2) f.At(piece.p[i], piece.p[i + 1], out), piece.p[i] = out[0], piece.p[i + 1] = out[1];
      break;
    case ELM_FitPiece::Arc:
      f.At(piece.p[0], piece.p[1], out), piece.p[0] = out[0], piece.p[1] = out[1];
      // A rotation turns the start angle but not the sweep. A Band falls to the default case
      // because its points are filled in later, already in drawing coordinates.
      piece.p[3] += theta;
      break;
    case ELM_FitPiece::Circle:
      f.At(piece.p[0], piece.p[1], out), piece.p[0] = out[0], piece.p[1] = out[1];
      break;
    default: break;
  }
}

void MirrorPiece(ELM_FitPiece& piece, double* a, double* b) {
  // Of an arc or circle only the centre is mirrored, not the angles. That is enough because the
  // kinds that get mirrored contain no arcs.
  const int n = piece.kind == ELM_FitPiece::Quad ? 4 : piece.kind == ELM_FitPiece::Line ? 2 : 1;
  for (int i = 0; i < n; ++i) Mirror(a, b, &piece.p[2 * i]);
}

}  // namespace

// ---- The symbol ---------------------------------------------------------------------------

double ELM_FitTotalWidth(int kind, const CAD_FitPlanePresetRec& r) {
  // The width between the outer jambs, without their thickness.
  if (TwoLeaves(kind)) return r.Width1 + r.Width2;
  if (kind == 513) {
    const int n = r.Repeat;
    // The frames between repeated units count as width: three units of 1600 with frame 30 make 2 *
    // 30 + 3 * 1600 = 4860.
    return (n - 1) * r.Frame + n * r.Width1;
  }
  return r.Width1;
}

// Builds the pieces for one fitting and also writes to its input: the resolved wall angle, the end
// points p1 and p2 where they are derived, and the mode on an arc redraw. DrawFitting passes
// copies and takes back the mode alone.
std::vector<ELM_FitPiece> ELM_FitPlaneSymbol(ELM_FitInput& in) {
  std::vector<ELM_FitPiece> out;
  const int id = in.kind;
  const CAD_FitPlanePresetRec& r = in.rec;
  ELM_FitHost& host = in.host;
  const double T = host.thickness;
  const int n = r.Repeat;
  // Written as a negated comparison so that a thickness of NaN is refused too. An empty result
  // means that nothing is drawn.
  if (!(T >= kNone) || (r.Shutter != 0 && r.Shutter != 1) || (id == 513 && n <= 0)) return out;
  const int q = in.quadrant;
  const bool near = q <= 1;  // the face to the left of the centre line
  // GetPlacementText exchanges left and right for mirrored sliding and folding fittings on arc
  // walls. The mode of a redraw is exchanged here in the same case, and DrawFitting keeps the
  // result, so the text written afterwards has the exchanged word again.
  if (in.redraw && host.kind == 2 && Repeats(id) && (q == 1 || q == 2)) in.mode = in.mode == 2 ? 3 : in.mode == 3 ? 2 : in.mode;
  const double W = ELM_FitTotalWidth(id, r), w = r.Width1, F = r.Frame, E = r.Protrusion;
  double theta = host.angle, P0[2] = {in.base[0], in.base[1]}, Tj = T;

  if (host.kind == 0) {
    host.p1[0] = in.base[0] - W, host.p1[1] = in.base[1];
    host.p2[0] = in.base[0], host.p2[1] = in.base[1];
    theta = 0;
  } else if (host.kind == 1) {
    const double ux = std::cos(theta), uy = std::sin(theta);
    // The way back from the base point to the start of the symbol. With W = 800 it is 400 for
    // centre, 0 for left and 800 for right.
    double back = in.mode == 1 ? W / 2 : in.mode == 3 ? W : 0;
    double p[2] = {in.base[0] - ux * back, in.base[1] - uy * back};
    const double side = near ? 1 : -1, nx = -uy * side, ny = ux * side;
    // The wall's start moved half a thickness to the chosen face. The symbol's origin then lies on
    // that face, at the same distance along the wall as the start on the centre line.
    const double fs[2] = {host.p1[0] + nx * T / 2, host.p1[1] + ny * T / 2};
    if (std::fabs(p[0] - host.p1[0]) > kLittle || std::fabs(p[1] - host.p1[1]) > kLittle) {
      const double d = std::hypot(p[0] - host.p1[0], p[1] - host.p1[1]);
      P0[0] = fs[0] + ux * d, P0[1] = fs[1] + uy * d;
    } else {
      P0[0] = fs[0], P0[1] = fs[1];
    }
  } else {
    const double R = host.radius, *C = host.centre;
    const double A = 2 * ArcAngle(R, W / 2);
    double a = 0;
    SGE_Angle2Pnt_02(C[0], C[1], in.base[0], in.base[1], &a);
    // The symbol runs clockwise on an arc, from the larger angle e to the smaller s. Placed left,
    // it therefore begins at the base angle and s is a - A; placed right, it ends there and s is
    // a.
    double s = in.mode == 1 ? a - A / 2 : in.mode == 2 ? a - A : a;
    if (s <= 0) s += kTwoPi;
    // An arc that crosses angle 0 has an end above a full turn, so s has to be lifted into the
    // same range. With start 5.5 and end 7.0, an s of 0.3 becomes about 6.58.
    if (host.end > kTwoPi && s >= 0 && s <= host.end - kTwoPi) s += kTwoPi;
    double e = s + A;
    const double c = F >= kLittle ? ArcAngle(R, F) : 0;
    const double lo = host.start + c, hi = host.end - c;
    // Keeps the symbol and its frames within the wall. With lo = 1, hi = 2, A = 0.4 and s = 1.8, e
    // would be 2.2, so e becomes 2 and s 1.6. If both limits are broken, the upper one wins.
    if (s < lo) s = lo, e = s + A;
    if (e > hi) e = hi, s = e - A;
    const double sr = s > kTwoPi ? s - kTwoPi : s;
    host.p2[0] = C[0] + R * std::cos(sr), host.p2[1] = C[1] + R * std::sin(sr);
    host.p1[0] = C[0] + R * std::cos(e), host.p1[1] = C[1] + R * std::sin(e);
    SGE_Angle2Pnt_02(host.p1[0], host.p1[1], host.p2[0], host.p2[1], &theta);
    // Left of the clockwise direction is the outside of the arc, so the near face has the larger
    // radius.
    const double face = near ? R + T / 2 : R - T / 2, other = near ? R - T / 2 : R + T / 2;
    double f[2], g[2];
    if (PerpendicularOnCircle(host.p1, host.p2, C, face, f)) {
      P0[0] = f[0], P0[1] = f[1];
      // The thickness across the chord's perpendicular at P0.
      const double q2[2] = {P0[0] + (host.p2[0] - host.p1[0]), P0[1] + (host.p2[1] - host.p1[1])};
      // The jambs stand square to the chord and cross the ring at a slant, so they have to be
      // longer than the wall is thick. Tj is that length.
      if (PerpendicularOnCircle(P0, q2, C, other, g)) Tj = std::hypot(g[0] - P0[0], g[1] - P0[1]);
    } else {
      P0[0] = host.p1[0], P0[1] = host.p1[1];
    }
  }
  in.host.angle = theta;
  const Frame fr{P0[0], P0[1], std::cos(theta), std::sin(theta)};
  Builder b(out);
  const double sg = near ? 1 : -1;  // v of the body's far side is -sg*T

  // Cut-out.
  const size_t cutFrom = out.size();
  if (host.kind == 2) {
    // The ring goes in first without coordinates, to hold its place. Its corners are filled in
    // near the end, after the other pieces have been turned.
    ELM_FitPiece band;
    band.kind = ELM_FitPiece::Band, band.style = 14, band.cutout = true, band.pattern = true;
    out.push_back(band);
  } else {
    const double qd[8] = {-F, 0, W + F, 0, W + F, -sg * T, -F, -sg * T};
    b.Quad(qd, 14).cutout = true;
    out.back().pattern = true;
  }
  // Jambs: left a b c d, right e f g h.
  const double Ev = sg * E, Fv = -sg * (Tj + E);
  // Draws a jamb that ends at u0 and reaches back by the frame thickness; a frame without
  // thickness becomes a single line across the wall.
  auto jamb = [&](double u0) {
    if (F > kLittle) {
      const double qd[8] = {u0 - F, Ev, u0, Ev, u0, Fv, u0 - F, Fv};
      ELM_FitPiece& p = b.Quad(qd, -1);
      p.jamb = true, p.pattern = true;
    } else {
      b.Line(u0 - F, Ev, u0 - F, Fv, -1).jamb = true;
    }
  };
  // Pieces from this index on are mirrored for quadrants 1 and 2. The cut-out stays before it and
  // is left alone.
  const size_t handFrom = out.size();
  if (id != 509) {
    jamb(0);
    // A sliding fitting gets its right jamb in the loop below, which adds one after each repeated
    // unit.
    if (id != 513) {
      if (F > kLittle) {
        const double qd[8] = {W, Ev, W + F, Ev, W + F, Fv, W, Fv};
        ELM_FitPiece& p = b.Quad(qd, -1);
        p.jamb = true, p.pattern = true;
      } else {
        b.Line(W, Ev, W, Fv, -1).jamb = true;
      }
    }
  }
  // Leaf A hangs at the start and leaf B at the end. These kinds are not mirrored; quadrants 1 and
  // 2 swap the widths instead, so 800 and 400 become 400 at the start and 800 at the end.
  const double wA = (q == 0 || q == 3) ? r.Width1 : r.Width2, wB = (q == 0 || q == 3) ? r.Width2 : r.Width1;
  switch (id) {
    case 509:
      b.Line(0, 0, 0, -sg * T, -1);
      b.Line(W, 0, W, -sg * T, -1);
      break;
    case 511:
      // A leaf without width draws neither arc nor door line, which is how a single-leaf door
      // comes about.
      if (wA > kLittle) {
        b.Arc(0, 0, wA, near ? 0 : kThreeHalfPi, kHalfPi, 2);
        b.Line(0, 0, 0, sg * wA, -1);
      }
      if (wB > kLittle) {
        b.Arc(wA + wB, 0, wB, near ? kHalfPi : kPi, kHalfPi, 2);
        b.Line(wA + wB, 0, wA + wB, sg * wB, -1);
      }
      // Subtype 0 draws the line on the face, 1 adds a second one in the middle of the wall, and
      // other values draw none.
      if (r.Subtype == 0 || r.Subtype == 1) b.Line(0, 0, wA + wB, 0, 2);
      if (r.Subtype == 1) b.Line(0, -sg * T / 2, wA + wB, -sg * T / 2, 2);
      break;
    case 512: {
      const double c = -sg * T / 2;
      if (wA > kLittle) {
        // The leaf swings to both sides, so it gets a half circle about a hinge in the middle of
        // the wall: from 270 to 90 degrees for leaf A, the opposite half for leaf B.
        b.Arc(0, c, wA, kThreeHalfPi, kPi, 2);
        b.Line(0, c + wA, 0, c - wA, -1);
      }
      if (wB > kLittle) {
        b.Arc(wA + wB, c, wB, kHalfPi, kPi, 2);
        b.Line(wA + wB, c + wB, wA + wB, c - wB, -1);
      }
      break;
    }
    case 513: {
      // D is the distance between the sash tracks, c the middle of the wall and t4 the overlap of
      // the sashes. With T = 120 and w = 1600, the two sashes run from 0 to 830 and from 770 to
      // 1600, at 15 to either side of c.
      const double D = T / 4, c = -sg * T / 2, t4 = T / 4;
      for (int i = 0; i < n; ++i) {
        const double s = i * (w + F);
        switch (r.Subtype) {
          case 1:
            b.Line(s, c + D / 2, s + w / 2 + t4, c + D / 2, -1);
            b.Line(s + w / 2 - t4, c - D / 2, s + w, c - D / 2, -1);
            b.Line(s + w / 2, c + D / 2 + t4, s + w / 2, c - D / 2 - t4, 2);
            break;
          case 2: {
            const double t1 = c + D, t2 = c, t3 = c - D;
            b.Line(s, t1, s + w / 3 + t4, t1, -1);
            b.Line(s + w / 3 - t4, t2, s + 2 * w / 3 + t4, t2, -1);
            b.Line(s + 2 * w / 3 - t4, t3, s + w, t3, -1);
            b.Line(s + w / 3, t1 + t4, s + w / 3, t2 - t4, 2);
            b.Line(s + 2 * w / 3, t2 + t4, s + 2 * w / 3, near ? t3 - t4 : t2 - t4, 2);
            break;
          }
          case 3: {
            // The outer two sashes share the track towards the chosen face and the middle pair is
            // one line on the other track. Both tracks change places with the side.
            const double f = near ? c + D / 2 : c - D / 2, k = near ? c - D / 2 : c + D / 2, sig = near ? 1 : -1;
            b.Line(s, f, s + w / 4 + t4, f, -1);
            b.Line(s + w / 4 - t4, k, s + 3 * w / 4 + t4, k, -1);
            b.Line(s + 3 * w / 4 - t4, f, s + w, f, -1);
            b.Line(s + w / 4, f + sig * t4, s + w / 4, k - sig * t4, 2);
            b.Line(s + w / 2, k + sig * t4, s + w / 2, k - sig * t4, 2);
            b.Line(s + 3 * w / 4, k - sig * t4, s + 3 * w / 4, f + sig * t4, 2);
            break;
          }
          default: break;
        }
        // Closes the unit. The next one starts at this u, so the jamb lies between the two and
        // serves both.
        jamb((i + 1) * (w + F));
      }
      if (r.Subtype == 0) {
        // The single sliding leaf runs on the face and goes past the opening by its width and a
        // frame, which the total width does not include. If the frame does not project, the stop
        // at the end is still drawn 20 long.
        const double L = n * (w + F), Ep = std::fabs(E) < kLittle ? 20 : E, v1 = sg * D / 2, v2 = sg * (D / 2 + Ep);
        b.Line(0, v1, L, v1, -1);
        b.Line(L, v1, L + w, v1, 10);
        b.Line(L + w, 0, L + w, v2, -1);
        b.Line(L + w, v2, L + w + F, v2, -1);
        b.Line(L + w + F, v2, L + w + F, 0, -1);
      }
      break;
    }
    case 514: {
      const double D = T / 8, y = near ? -T / 2 + D / 2 : T / 2 - D / 2, t4 = T / 4;
      if (r.Subtype == 0) {
        // The rise is chosen so that the folded leaf keeps its real length of half the width. With
        // w = 900, rr is 150 and h about 424, and the slanted line is 450 long.
        const double rr = w / 6, h = sg * std::sqrt(std::max(0.0, (w / 2) * (w / 2) - rr * rr));
        b.Line(0, y, w, y, 2);
        b.Line(0, y, rr, y + h, -1);
        b.Line(rr, y + h, w / 3, y, -1);
        b.Line(w / 2, y - t4, w / 2, y + t4, 2);
      } else {
        // Four leaves of a quarter of the width, folded as one pair at each end.
        const double rr = w / 10, h = sg * std::sqrt(std::max(0.0, (w / 4) * (w / 4) - rr * rr));
        b.Line(0, y, w, y, 2);
        b.Line(0, y, rr, y + h, -1);
        b.Line(rr, y + h, w / 5, y, -1);
        b.Line(w - w / 5, y, w - w / 10, y + h, -1);
        b.Line(w - w / 10, y + h, w, y, -1);
        b.Line(w / 2, y - t4, w / 2, y + t4, 2);
      }
      break;
    }
    case 516:
      b.Line(0, -sg * T / 2, w, -sg * T / 2, -1);
      break;
    case 517: {
      const double mu = W / 2, mv = -sg * T / 2, rr = w / 2;
      b.Circle(mu, mv, rr, 2).pattern = true;
      // The angles are in pairs that lie half a turn apart, so each step of two draws one diameter
      // of the circle.
      const double ang[4] = {0.785398163375, 3.926990816875, 2.356194490125, 5.497787143625};
      for (int i = 0; i < 4; i += 2)
        b.Line(mu + rr * std::cos(ang[i]), mv + rr * std::sin(ang[i]), mu + rr * std::cos(ang[i + 1]),
               mv + rr * std::sin(ang[i + 1]), -1);
      break;
    }
    default: break;
  }
  // The shutter line lies 40 outside the wall. An opening has it on the chosen face with 100 extra
  // at both ends; the other kinds have it beyond the frames on the opposite face.
  if (r.Shutter == 1) {
    ELM_FitPiece& s = id == 509 ? b.Line(-100, sg * 40, W + 100, sg * 40, 10)
                                : b.Line(-F, -sg * (Tj + E + 40), W + F, -sg * (Tj + E + 40), 10);
    s.shutter = true;
  }

  // The arc wall's cut-out: the ring between the jambs' outer corners.
  ELM_FitPiece* band = host.kind == 2 ? &out[cutFrom] : nullptr;
  double lineA[4] = {}, lineB[4] = {};
  if (band) {
    const double uL = -F, uR = id == 513 ? n * (w + F) : W + F;
    // Without a frame the ring ends at the opening itself, otherwise at the outer edges of the
    // frames.
    const double uLi = F > kLittle ? uL : 0, uRi = F > kLittle ? uR : W;
    double a[2], d[2], f[2], g[2];
    fr.At(id == 509 ? 0 : uLi, Ev, a), fr.At(id == 509 ? 0 : uLi, Fv, d);
    fr.At(id == 509 ? W : uRi, Ev, f), fr.At(id == 509 ? W : uRi, Fv, g);
    // Says which end is written first. Sliding, folding, FIX and revolving symbols are mirrored in
    // quadrants 1 and 2, and there the ends change places.
    const bool leftFirst = id == 509 || id == 511 || id == 512 || q == 0 || q == 3;
    const double* x1 = leftFirst ? a : f;
    const double* x2 = leftFirst ? d : g;
    const double* y1 = leftFirst ? f : a;
    const double* y2 = leftFirst ? g : d;
    lineA[0] = x1[0], lineA[1] = x1[1], lineA[2] = x2[0], lineA[3] = x2[1];
    lineB[0] = y1[0], lineB[1] = y1[1], lineB[2] = y2[0], lineB[3] = y2[1];
  }
  for (ELM_FitPiece& p : out) ToDrawing(p, fr, theta);
  if (band) {
    // The ring reaches past both faces by the projection, or by a quarter of the thickness if
    // there is none. With R = 2000, T = 120 and E = 0 the radii are 2090 and 1910.
    const double Ee = std::fabs(E) < kLittle ? T / 4 : E;
    std::copy(lineA, lineA + 4, band->p);
    std::copy(lineB, lineB + 4, band->p + 4);
    band->p[8] = host.centre[0], band->p[9] = host.centre[1];
    band->r1 = host.radius + (T / 2 + Ee), band->r2 = host.radius - (T / 2 + Ee);
  }
  // The hand: sliding, folding, FIX and revolving symbols mirrored for the
  // quadrants 1 and 2 across the wall's perpendicular through their middle.
  if ((q == 1 || q == 2) && (id == 513 || id == 514 || id == 516 || id == 517)) {
    double a[2], bb[2];
    if (host.kind == 2) {
      // On an arc wall the mirror line runs from the wall's centre through the press point, so
      // in.press has to be set before the call.
      a[0] = host.centre[0], a[1] = host.centre[1], bb[0] = in.press[0], bb[1] = in.press[1];
    } else {
      const double ux = std::cos(theta), uy = std::sin(theta);
      // The base point is the start, middle or end of the symbol depending on the mode; the shift
      // leads from it to the middle.
      const double shift = in.mode == 2 ? W / 2 : in.mode == 3 ? -W / 2 : 0;
      a[0] = in.base[0] + ux * shift, a[1] = in.base[1] + uy * shift;
      bb[0] = a[0] - uy, bb[1] = a[1] + ux;
    }
    for (size_t i = handFrom; i < out.size(); ++i) MirrorPiece(out[i], a, bb);
  }
  return out;
}

// The order of the texts belongs to the attributes of the object type, since DrawFitting writes
// them as one list. The placement must not be null because it becomes a string.
std::vector<std::string> ELM_FitPlaneTexts(int id, const CAD_FitPlanePresetRec& r, const char* placement) {
  const std::string shutter = r.Shutter != 0 ? "有り" : "無し";
  auto S = [](double v) { return ELM_Size(v); };
  switch (id) {
    case 509: return {S(r.Width1), shutter, placement};
    case 511: {
      const char* display = r.Subtype == 0 ? "単線表示" : r.Subtype == 1 ? "壁厚の1/2表示" : "表示無し";
      return {S(r.Width1), S(r.Width2), S(r.Frame), S(r.Protrusion), display, shutter, placement};
    }
    case 513: {
      const char* types[4] = {"片引き", "２本引違い", "３本引違い", "４本引違い"};
      // The subtype comes from the settings or a caller, so it is limited to 0 to 3 before it
      // picks a word.
      return {types[std::clamp<int>(r.Subtype, 0, 3)], S(r.Width1), S(r.Frame), S(r.Protrusion),
              crt_format("%d", static_cast<int>(r.Repeat)), shutter, placement};
    }
    case 514: return {r.Subtype == 0 ? "２枚折戸" : "４枚折戸", S(r.Width1), S(r.Frame), S(r.Protrusion), shutter, placement};
    case 512: return {S(r.Width1), S(r.Width2), S(r.Frame), S(r.Protrusion), shutter, placement};
    case 516: return {"ＦＩＸ", S(r.Width1), S(r.Frame), S(r.Protrusion), shutter, placement};
    case 517: return {"回転ドア", S(r.Width1), S(r.Frame), S(r.Protrusion), shutter, placement};
    default: return {};
  }
}

// ---- The command ---------------------------------------------------------------------------

CAD_FitPlaneComClass::CAD_FitPlaneComClass() = default;

int CAD_FitPlaneComClass::Kind() const {
  // Id() is not const, hence the cast. The result is 0 when neither the command id nor, during a
  // redraw, m_realKind is one of the seven kinds.
  const int id = static_cast<int>(const_cast<CAD_FitPlaneComClass*>(this)->Id());
  const int k = id == kRedrawId ? m_realKind : id;
  return IndexOf(k) >= 0 ? k : 0;
}

int CAD_FitPlaneComClass::KindIndex() const { return IndexOf(Kind()); }

void CAD_FitPlaneComClass::ForgetCurrent() {
  // Makes Current read subtype and shutter from the chosen preset again the next time a kind is
  // used.
  for (bool& b : m_haveCurrent) b = false;
}

CAD_FitPlanePresetRec CAD_FitPlaneComClass::Current(int id) {
  const int k = IndexOf(id);
  CAD_FitPlanePresetRec r;
  if (k < 0) return r;
  // The sizes come from "param", which has no place for subtype and shutter. These are taken from
  // the selected preset at first use and then kept per kind until ForgetCurrent.
  if (!m_haveCurrent[k]) {
    const CAD_FitPlanePresetRec p = PresetFrom(k, Get(k, ELM_TypeKey(PresetNo(k)).c_str()));
    m_curSubtype[k] = p.Subtype, m_curShutter[k] = p.Shutter, m_haveCurrent[k] = true;
  }
  const ParamView v = ParamFrom(k);
  r.Width1 = v.w1, r.Width2 = v.w2, r.Frame = v.frame, r.Protrusion = v.protrusion;
  r.Repeat = static_cast<int16_t>(Repeats(id) ? v.repeat : 1);
  r.Subtype = m_curSubtype[k], r.Shutter = m_curShutter[k];
  return r;
}

CAD_FitPlanePresetRec CAD_FitPlaneComClass::Working() const {
  CAD_FitPlanePresetRec r;
  r.Width1 = m_w1, r.Width2 = m_w2, r.Frame = m_frame, r.Protrusion = m_protrusion;
  // The count is a number that the user can type, so it is limited here before it becomes part of
  // a record.
  r.Subtype = m_subtype, r.Shutter = m_shutter, r.Repeat = ELM_ClampCount(m_repeat);
  return r;
}

void CAD_FitPlaneComClass::Fields() {
  const int id = Kind();
  // There are six fields for every kind, and those that do not apply get a null label. The
  // positions thus match the six values of SetParam and GetParam.
  m_fields.assign(6, DRW_Field{});
  m_fields[0] = DRW_Typed(TwoLeaves(id) ? "開口巾１" : "開口巾", &m_w1);
  m_fields[1] = DRW_Typed(TwoLeaves(id) ? "開口巾２" : nullptr, &m_w2);
  m_fields[2] = DRW_Typed(id == 509 ? nullptr : "枠厚", &m_frame);
  m_fields[3] = DRW_Typed(id == 509 ? nullptr : "枠出", &m_protrusion);
  m_fields[4] = DRW_Typed("ｵﾌｾｯﾄ", &m_offset);
  m_fields[5] = DRW_Typed(id == 513 ? "繰り返し" : nullptr, &m_repeat);
}

void CAD_FitPlaneComClass::LoadKind() {
  const int id = Kind(), k = IndexOf(id);
  if (k < 0) {
    m_fields.clear();
    return;
  }
  const ParamView v = ParamFrom(k);
  const CAD_FitPlanePresetRec r = Current(id);
  m_preset = PresetNo(k), m_mode = v.mode, m_offset = v.offset;
  m_w1 = r.Width1, m_w2 = r.Width2, m_frame = r.Frame, m_protrusion = r.Protrusion, m_repeat = r.Repeat;
  m_subtype = r.Subtype, m_shutter = r.Shutter;
  // The total is worked out after the members are set, because Working() reads them.
  m_total = ELM_FitTotalWidth(id, Working());
  Fields();
}

// Saves the members as the kind's current values and renews the total width. TooShort and
// LButtonUpMove use that total, so a changed size without this call would be placed by the old
// width.
void CAD_FitPlaneComClass::StoreCurrent() {
  const int id = Kind(), k = IndexOf(id);
  if (k < 0) return;
  ParamView v;
  v.w1 = m_w1, v.w2 = m_w2, v.frame = m_frame, v.protrusion = m_protrusion, v.offset = m_offset;
  v.repeat = ELM_ClampCount(m_repeat), v.mode = m_mode;
  ParamTo(k, v);
  Put(k, "no", {static_cast<double>(m_preset)});
  m_curSubtype[k] = m_subtype, m_curShutter[k] = m_shutter, m_haveCurrent[k] = true;
  m_total = ELM_FitTotalWidth(id, Working());
}

void CAD_FitPlaneComClass::Prompt(bool tab) {
  const int k = KindIndex();
  if (k < 0) return;
  const bool offset = std::fabs(m_offset) > kLittle;
  DWORD m = kKinds[k].base + (offset ? 1 : 0);
  // The revolving door has a prompt of its own as long as no offset is set, and Tab brings back
  // the basic one.
  if (Kind() == 517 && !offset) m = tab ? 2180 : 2185;
  CLI_OutputMessage(m);
}

int CAD_FitPlaneComClass::Init() {
  CLI_CommandInit();
  CLI_SetSelPointCursor();
  CLI_ResetSelect();
  CLI_SetAccelerator(1365);
  m_hostId = m_prevHostId = -1;
  m_quadrant = 0, m_step = 0, m_arcFlag = 0, m_buttonHeld = false;
  // Clears the wall but keeps the last thickness. The symbol function needs one above zero, so the
  // preview can be drawn while the cursor is off the walls.
  m_host = ELM_FitHost{m_host.kind, m_host.thickness};
  m_host.kind = 0, m_host.angle = 0, m_host.radius = 0;
  // The values are loaded before the prompt, which depends on the offset.
  LoadKind();
  Prompt(false);
  m_initDone = true;
  return 0;
}

int CAD_FitPlaneComClass::BackSpace(double, double) {
  // Gives up the reference point of an offset placement and begins again; in step 0 there is
  // nothing to take back.
  if (m_step == 1) Init();
  return 0;
}

int CAD_FitPlaneComClass::Tab(double x, double y) {
  Prompt(true);
  return LButtonUpMove(x, y);
}

void CAD_FitPlaneComClass::SetParam(double* v) {
  const int id = Kind();
  if (!id) return;
  for (int i = 0; i < 6; ++i)
    if (v[i] - v[i] != 0.0) return;  // an infinity or NaN takes nothing
  if (TwoLeaves(id)) {
    // A negative width keeps the old one. One leaf may be 0 but not both, so 800 and 0 make a
    // single leaf while 0 and 0 change nothing.
    const double a = v[0] >= 0 ? v[0] : m_w1, b = v[1] >= 0 ? v[1] : m_w2;
    if (std::fabs(a) > kLittle || std::fabs(b) > kLittle) m_w1 = a, m_w2 = b;
  } else if (v[0] > 0) {
    m_w1 = v[0];
  }
  if (v[2] >= 0) m_frame = v[2];
  if (v[3] >= 0) m_protrusion = v[3];
  // The offset may be negative, so it is taken without a check.
  m_offset = v[4];
  m_repeat = ELM_ClampCount(std::trunc(v[5]));
  StoreCurrent();
}

int CAD_FitPlaneComClass::GetParam(double* v) {
  v[0] = m_w1, v[1] = m_w2, v[2] = m_frame, v[3] = m_protrusion, v[4] = m_offset, v[5] = m_repeat;
  return 6;
}

int CAD_FitPlaneComClass::EndCommand() {
  CLI_CancelHighlight();
  CLI_FlushWindow();
  m_keep.mode = 0;
  return 1;
}

int CAD_FitPlaneComClass::GetPreset(int n, CAD_FitPlanePresetRec* out) {
  const int k = KindIndex();
  if (n < 1 || n > 4 || k < 0 || !out) return 0;
  *out = PresetFrom(k, Get(k, ELM_TypeKey(n).c_str()));
  return 1;
}

int CAD_FitPlaneComClass::SetPreset(int n, CAD_FitPlanePresetRec p) {
  const int k = KindIndex();
  if (n < 1 || n > 4 || k < 0) return 0;
  p.Repeat = ELM_ClampCount(p.Repeat);
  // The stored row is read and then changed, so values that the record does not know stay in the
  // settings.
  std::vector<double> v = Get(k, ELM_TypeKey(n).c_str());
  PresetTo(k, p, v);
  Put(k, ELM_TypeKey(n).c_str(), v);
  return 1;
}

// Takes the preset's values into the members but does not save them; ShortCut calls StoreCurrent
// afterwards. Offset and mode are no part of a preset and stay.
void CAD_FitPlaneComClass::LoadPreset() {
  CAD_FitPlanePresetRec p;
  if (!GetPreset(m_preset, &p)) return;
  m_w1 = p.Width1, m_w2 = p.Width2, m_frame = p.Frame, m_protrusion = p.Protrusion;
  m_subtype = p.Subtype, m_shutter = p.Shutter, m_repeat = p.Repeat;
}

std::string CAD_FitPlaneComClass::PresetLabel(int n) {
  const int id = Kind(), k = KindIndex();
  if (k < 0 || n < 1 || n > 4) return "";
  CAD_FitPlanePresetRec p[4];
  // The four presets are read even for one label, because the columns are as wide as the widest
  // value among them and the menu lines line up.
  for (int i = 0; i < 4; ++i) GetPreset(i + 1, &p[i]);
  // The width of the widest value of a field (not below 0), capped so that
  // a value from a damaged settings file cannot blow the line up.
  auto L = [&](double CAD_FitPlanePresetRec::*field) {
    double most = 0;
    // The records are packed: each value is copied out, not read in place.
    for (const auto& r : p) {
      double v = 0;
      std::memcpy(&v, &(r.*field), sizeof v);
      most = std::max(most, v);
    }
    // With widths 800 and 1600 the widest value has 4 digits, and the column is that plus the
    // label's share.
    return static_cast<int>(std::min<size_t>(crt_format("%.0f", std::min(most, 1e15)).size(), 16));
  };
  int repeatWidth = 1;
  for (const auto& r : p) repeatWidth = std::max<int>(repeatWidth, crt_format("%d", r.Repeat).size());
  const CAD_FitPlanePresetRec& r = p[n - 1];
  std::string line;
  auto piece = [&line](const std::string& text, int advance) {
    line += text;
    // Text shorter than its column is filled with blanks; longer text is kept whole and moves the
    // rest along.
    if (static_cast<int>(text.size()) < advance) line.append(advance - text.size(), ' ');
  };
  const std::string shutter = crt_format("%s)", r.Shutter == 1 ? "ｼｬｯﾀｰ有" : "ｼｬｯﾀｰ無");
  const std::string name = std::string(kKinds[k].name) + kDigits[n - 1] + "(";
  auto common = [&]() {
    piece(crt_format("巾:%.0f ", r.Width1), L(&CAD_FitPlanePresetRec::Width1) + 6);
    piece(crt_format("枠巾:%.0f ", r.Frame), L(&CAD_FitPlanePresetRec::Frame) + 6);
    piece(crt_format("枠出:%.0f ", r.Protrusion), L(&CAD_FitPlanePresetRec::Protrusion) + 6);
  };
  switch (id) {
    case 509:
      piece(name, 7);
      piece(crt_format("巾:%.0f ", r.Width1), L(&CAD_FitPlanePresetRec::Width1) + 4);
      break;
    case 511:
    case 512: {
      piece(name, id == 511 ? 9 : 8);
      piece(crt_format("巾１:%.0f ", r.Width1), L(&CAD_FitPlanePresetRec::Width1) + 6);
      piece(crt_format("巾２:%.0f ", r.Width2), L(&CAD_FitPlanePresetRec::Width2) + 6);
      piece(crt_format("枠巾:%.0f ", r.Frame), L(&CAD_FitPlanePresetRec::Frame) + 6);
      piece(crt_format("枠出:%.0f ", r.Protrusion), L(&CAD_FitPlanePresetRec::Protrusion) + 6);
      if (id == 511) piece(r.Subtype == 0 ? "単線表示 " : r.Subtype == 1 ? "壁厚の1/2" : "表示無し ", 10);
      break;
    }
    case 513: {
      const char* sash[4] = {"片引き", "２本引", "３本引", "４本引"};
      piece(name, 9);
      piece(sash[std::clamp<int>(r.Subtype, 0, 3)], L(&CAD_FitPlanePresetRec::Width1) + 6);
      piece(crt_format("巾:%.0f ", r.Width1), L(&CAD_FitPlanePresetRec::Frame) + 6);
      piece(crt_format("枠巾:%.0f ", r.Frame), L(&CAD_FitPlanePresetRec::Protrusion) + 6);
      piece(crt_format("枠出:%.0f ", r.Protrusion), repeatWidth + 6);
      piece(crt_format("繰返:%d", r.Repeat), 10);
      break;
    }
    case 514:
      piece(name, 7);
      piece(r.Subtype == 0 ? "２枚" : "４枚", 7);
      common();
      break;
    default:
      piece(name, 11);
      common();
      break;
  }
  piece(shutter, 8);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

int CAD_FitPlaneComClass::RButtonDown(double, double) {
  if (!Kind()) return 0;
  ELM_PresetShortCutMenu([&](int n) { return PresetLabel(n); });
  return 0;
}

int CAD_FitPlaneComClass::ShortCut(int item) {
  const int k = KindIndex();
  if (k < 0) return 1;
  if (item == 5000) {
    Init();
  } else if (item == 1365) {
    // Steps through the placements 1, 2, 3 and back to 1.
    m_mode = m_mode % 3 + 1;
  } else {
    if (item >= 5001 && item <= 5004) m_preset = item - 5000;
    if (item == 5005) ELM_RunFitPlaneDialog(kKinds[k].id, ELM_FitPlaneAccessOf(this));
    // After a choice or the dialog the selected preset is read again, so edits made in the dialog
    // take effect at once.
    LoadPreset();
  }
  StoreCurrent();
  RefreshPreview();
  return 1;
}

std::string CAD_FitPlaneComClass::GetPlacementText() const {
  int mode = m_mode;
  const int id = Kind();
  // On an arc wall these fittings are mirrored in quadrants 1 and 2, so left and right are
  // exchanged in the text; centre stays.
  if (m_host.kind == 2 && Repeats(id) && (m_quadrant == 1 || m_quadrant == 2) && mode != 1) mode = mode == 2 ? 3 : 2;
  return mode == 2 ? "左" : mode == 3 ? "右" : "中央";
}

// ---- Placement --------------------------------------------------------------------------

void CAD_FitPlaneComClass::FindHost(double x, double y) {
  // NaN marks the centre line as not given. If the scan leaves it so, the wall was kept and the
  // stored line goes on being used.
  double a[4], b[4], cs[2] = {NAN, NAN}, ce[2] = {NAN, NAN};
  double angle = m_host.angle, T = m_host.thickness;
  int arc = m_arcFlag;
  const int found = ELM_ScanWallOutline(m_hostId, m_hostId, x, y, &T, &angle, a, b, cs, ce, m_corners[0],
                                        m_corners[1], m_corners[2], m_corners[3], &arc);
  if (found >= 0) {
    // A wall kept (the cursor still inside its outline, or over a line of
    // no wall) keeps its centre line; a wall found anew gives its own.
    m_hostId = found;
    if (!std::isnan(cs[0])) {
      m_arcFlag = 0;
      m_host.kind = 1, m_host.thickness = T, m_host.angle = angle;
      m_host.p1[0] = cs[0], m_host.p1[1] = cs[1], m_host.p2[0] = ce[0], m_host.p2[1] = ce[1];
    }
    return;
  }
  m_host.angle = 0;
  double centre[2] = {m_host.centre[0], m_host.centre[1]}, R = m_host.radius, s = 0, e = 0, sw = 0;
  int arcId = -1;
  // A redraw looks for the prim at the point itself, while mouse input scans outlines and can hold
  // on to the wall it had.
  if (static_cast<int>(Id()) == kRedrawId)
    arcId = static_cast<int>(CLI_ScanArcWall(x, y, centre, &T, &R, &s, &e, &sw));
  else
    arcId = ELM_ScanArcWallOutline(m_hostId, m_hostId, x, y, &T, centre, &R, &s, &e, &sw);
  if (arcId >= 0) {
    m_hostId = arcId, m_arcFlag = 1;
    m_host.kind = 2, m_host.thickness = T, m_host.radius = R;
    m_host.centre[0] = centre[0], m_host.centre[1] = centre[1];
    // The sweep stays 0 if the scan gives no new angles; the stored ones then remain valid.
    if (sw > 0) m_host.start = s, m_host.end = e, m_host.sweep = sw;
    return;
  }
  m_hostId = -1, m_arcFlag = 0;
  // The thickness is left as it was, for the preview without a wall.
  m_host.kind = 0, m_host.radius = 0;
}

// A straight wall has to hold the width and both frames: 800 with frame 30 needs 860. On an arc
// wall the sweep is compared with the width alone.
bool CAD_FitPlaneComClass::TooShort() const {
  const double W = m_total, F = m_frame;
  if (m_host.kind == 1)
    return 2 * F + W > std::hypot(m_host.p2[0] - m_host.p1[0], m_host.p2[1] - m_host.p1[1]);
  if (m_host.kind == 2) return m_host.sweep < ArcAngle(m_host.radius, W);
  return false;
}

int CAD_FitPlaneComClass::LButtonUpMove(double x, double y) {
  const int id = Kind(), k = KindIndex();
  if (!id) return 1;
  const bool redraw = static_cast<int>(Id()) == kRedrawId;
  m_lastX = x, m_lastY = y;
  m_base[0] = x, m_base[1] = y;
  const int before = m_hostId;
  // Shift holds the present wall, and so does the second step of an offset placement, whose
  // reference point belongs to that wall.
  if (m_step == 0 && !Key(VK_SHIFT)) FindHost(x, y);
  if (m_hostId != before) {
    if (m_hostId < 0)
      CLI_SetSelPointCursor();
    else
      CLI_ResetSelPointCursor();
  }
  m_prevHostId = m_hostId;
  const double W = m_total, F = m_frame, cur[2] = {x, y};
  if (m_hostId >= 0) {
    CLI_RubberPrim(m_hostId, 0, 0);
    // Returns before the base point is fitted to the wall and before a preview is drawn. A click
    // still places the fitting, with a message from PlaceFitting.
    if (TooShort()) {
      CLI_OutputMessage(kKinds[k].base + 3);
      return 1;
    }
    CLI_OutputMessage(1002);
    if (m_host.kind == 1) {
      const double* p1 = m_host.p1;
      const double* p2 = m_host.p2;
      const double len = std::hypot(p2[0] - p1[0], p2[1] - p1[1]);
      const double ux = len > 0 ? (p2[0] - p1[0]) / len : 1, uy = len > 0 ? (p2[1] - p1[1]) / len : 0;
      double from = 0, to = 0;
      // The limits for the base point that leave room for symbol and frames. With W = 800 and F =
      // 30 they lie 430 from both ends for centre, 30 and 830 for left, 830 and 30 for right.
      if (m_mode == 1) from = W / 2 + F, to = W / 2 + F;
      if (m_mode == 2) from = F, to = W + F;
      if (m_mode == 3) from = W + F, to = F;
      m_rangeA[0] = p1[0] + ux * from, m_rangeA[1] = p1[1] + uy * from;
      m_rangeB[0] = p2[0] - ux * to, m_rangeB[1] = p2[1] - uy * to;
      // The side of the wall under the cursor gives quadrant 3 or 0. A redraw keeps the quadrant
      // that was read from the old object.
      if (!redraw) m_quadrant = SGE_RelLinPnt_02(m_rangeA, m_rangeB, const_cast<double*>(cur)) == 1 ? 3 : 0;
      if (m_step == 1) {
        CLI_DotRubber(m_refX, m_refY, 1.0);
        CLI_DotLineRubber(m_perpA[0], m_perpA[1], m_perpB[0], m_perpB[1], 1.0);
      }
      double pos[2];
      // The wall is just long enough, so there is one possible position and no direction to place
      // along.
      if (m_step == 0 && std::fabs(m_rangeA[0] - m_rangeB[0]) <= kLittle &&
          std::fabs(m_rangeA[1] - m_rangeB[1]) <= kLittle) {
        pos[0] = m_rangeA[0], pos[1] = m_rangeA[1];
      } else {
        ELM_PlaceAlongSegment(m_step, const_cast<double*>(cur), m_rangeA, m_rangeB, m_perpA, m_perpB, m_foot,
                              m_offset, pos);
      }
      m_base[0] = pos[0], m_base[1] = pos[1];
    } else {
      const double* C = m_host.centre;
      const double R = m_host.radius;
      // While the button is held the quadrant belongs to LButtonDownMove, and the base point must
      // not move with the cursor.
      if (!m_buttonHeld) {
        if (!redraw) m_quadrant = std::hypot(x - C[0], y - C[1]) < R ? 3 : 0;
        if (m_step == 1 && std::fabs(m_offset) >= kLittle) {
          const double t = ArcAngle(R, m_offset);
          const bool right = SGE_RelLinPnt_02(C[0], C[1], m_refX, m_refY, x, y) == 1;
          double ref[2] = {m_refX, m_refY}, c[2] = {C[0], C[1]}, out[2];
          // The reference point is turned about the wall's centre towards the side of the cursor;
          // a negative offset goes the other way.
          SGE_PosRotPnt_02(c, ref, right ? -t : t, out);
          m_base[0] = out[0], m_base[1] = out[1];
        }
      }
      if (m_step == 1) {
        CLI_DotRubber(m_refX, m_refY, 1.0);
        CLI_DotLineRubber(m_perpA[0], m_perpA[1], m_perpB[0], m_perpB[1], 1.0);
      }
      if (!redraw) DrawFitting(0, m_base[0], m_base[1], Working());
      return 1;
    }
  } else {
    // Without a wall the symbol function starts the symbol at the base point, so the placement is
    // allowed for here: 400 to the left of the cursor for centre and W = 800.
    m_base[0] = x - (m_mode == 1 ? W / 2 : m_mode == 3 ? W : 0);
    m_base[1] = y;
    m_host.kind = 0;
  }
  if (!redraw) DrawFitting(0, m_base[0], m_base[1], Working());
  return 1;
}

int CAD_FitPlaneComClass::LButtonDown(double x, double y) {
  const int k = KindIndex();
  if (k < 0) return 0;
  m_pressX = x, m_pressY = y;
  CLI_SetFixPoint(x, y);
  // The button counts as held only when its release will place the fitting: directly without an
  // offset, or in the second step with one.
  if ((m_step == 0 && std::fabs(m_offset) <= kLittle) || m_step == 1) {
    m_buttonHeld = true;
    CLI_OutputMessage(kKinds[k].base + 4);
  }
  return 0;
}

int CAD_FitPlaneComClass::LButtonDownMove(double x, double y) {
  const int id = Kind();
  if (!id) return 1;
  if (m_step == 1) {
    CLI_DotRubber(m_refX, m_refY, 1.0);
    CLI_DotLineRubber(m_perpA[0], m_perpA[1], m_perpB[0], m_perpB[1], 1.0);
  }
  if (m_host.kind == 2) {
    const double* C = m_host.centre;
    const bool inside = std::hypot(x - C[0], y - C[1]) <= m_host.radius;
    const bool right = SGE_RelLinPnt_02(C[0], C[1], m_pressX, m_pressY, x, y) == 1;
    // On an arc wall the quadrant follows from the cursor being inside or outside the centre arc
    // and right or left of the line from the centre through the press point.
    m_quadrant = inside ? (right ? 3 : 2) : (right ? 0 : 1);
  } else {
    double a = 0;
    SGE_Angle2Pnt_02(m_pressX, m_pressY, x, y, &a);
    // The direction of the drag is measured from the wall, and each quarter turn is one quadrant:
    // at wall angle 0 a drag towards 135 degrees gives 1. A drag exactly along the wall counts as
    // 3.
    a -= m_host.angle;
    if (a < 0) a += kTwoPi;
    int q = a <= kHalfPi ? 0 : a <= kPi ? 1 : a <= kThreeHalfPi ? 2 : 3;
    if (a <= 0) q = 3;
    // A drag shorter than half the thickness changes nothing, so a slightly shaky click keeps the
    // quadrant.
    if (std::hypot(x - m_pressX, y - m_pressY) > m_host.thickness / 2) {
      if (id == 509 || TwoLeaves(id)) {
        if (m_host.kind == 1) {
          // With a single leaf the hand is swapped, 0 with 1 and 2 with 3. A drag towards the end
          // of the wall then puts the hinge at that end.
          if (TwoLeaves(id) && m_w2 <= kLittle) q = q ^ 1;
          m_quadrant = q;
        }
      } else {
        m_quadrant = q;
      }
    }
  }
  DrawFitting(0, m_base[0], m_base[1], Working());
  return 1;
}

int CAD_FitPlaneComClass::LButtonUp(double x, double y) {
  const int k = KindIndex();
  int answer = 0;
  // A click that misses every wall places nothing and says so; the
  // command waits for a click on a wall.
  const bool missed = m_step == 0 && m_hostId < 0 && static_cast<int>(Id()) != kRedrawId;
  if (k >= 0 && missed) {
    CLI_OutputMessage(2179);
  } else if (k >= 0) {
    if (m_step == 0 && std::fabs(m_offset) <= kLittle) {
      PlaceFitting();
      Init();
      answer = 1;
    } else if (m_step == 0) {
      if (m_hostId >= 0) {
        const double* p1 = m_host.p1;
        const double* p2 = m_host.p2;
        if (m_host.kind == 1 && std::fabs(p1[0] - p2[0]) <= kLittle && std::fabs(p1[1] - p2[1]) <= kLittle) {
          m_buttonHeld = m_redrawFlag = false;
          return -1;
        }
        CLI_SetFixPoint(x, y);
        m_refX = x, m_refY = y;
        double other[2] = {x, y};
        if (m_host.kind == 1) {
          double dist = 0, foot[2] = {x, y}, click[2] = {x, y};
          SGE_LengthLinPnt_02(const_cast<double*>(p1), const_cast<double*>(p2), click, &dist, foot);
          m_foot[0] = foot[0], m_foot[1] = foot[1];
          if (std::hypot(x - foot[0], y - foot[1]) > kLittle) {
            other[0] = foot[0], other[1] = foot[1];
          } else {
            const double len = std::hypot(p2[0] - p1[0], p2[1] - p1[1]);
            // The click lies on the centre line, so it has no foot of its own; a point one unit to
            // the side gives the perpendicular a direction.
            other[0] = x + (p2[1] - p1[1]) / len, other[1] = y - (p2[0] - p1[0]) / len;
          }
        } else {
          // The end on the wall's centre arc, on the line to the centre.
          const double* C = m_host.centre;
          const double d = std::hypot(x - C[0], y - C[1]);
          if (d > kNone) other[0] = C[0] + (x - C[0]) / d * m_host.radius, other[1] = C[1] + (y - C[1]) / d * m_host.radius;
        }
        const double click[2] = {x, y};
        // The two ends are ordered by x, or by y if x is the same, so the direction of the
        // perpendicular does not depend on the side that was clicked.
        const bool swap = std::fabs(click[0] - other[0]) > kLittle ? click[0] > other[0] : click[1] > other[1];
        const double* first = swap ? other : click;
        const double* second = swap ? click : other;
        m_perpA[0] = first[0], m_perpA[1] = first[1], m_perpB[0] = second[0], m_perpB[1] = second[1];
        if (m_host.kind == 2) m_perpA[0] = x, m_perpA[1] = y, m_perpB[0] = other[0], m_perpB[1] = other[1];
        CLI_OutputMessage(Kind() == 517 ? 2186 : kKinds[k].base + 2);
        m_step = 1;
      }
    } else {
      PlaceFitting();
      Init();
      answer = 1;
    }
  }
  m_buttonHeld = false;
  // Lets the next EnterRedrawMode switch the id and run Init again.
  m_redrawFlag = false;
  return answer;
}

LONG CAD_FitPlaneComClass::PlaceFitting() {
  // Checked before drawing so that no message about length appears when there is no layer to draw
  // on.
  if (CLI_GetDrawLayer() < 0) return -1;
  // Kept as the user asks, but not silently: the fitting is longer than its
  // wall leaves room for.
  if (m_hostId >= 0 && TooShort()) CLI_OutputMessage(2178);
  return DrawFitting(1, m_base[0], m_base[1], Working());
}

// Mode 0 draws rubber lines and returns 0; other modes store an object and return its id. -1 means
// that nothing was finished.
LONG CAD_FitPlaneComClass::DrawFitting(int mode, double x, double y, CAD_FitPlanePresetRec rec) {
  const int id = Kind(), k = KindIndex();
  if (!id || !CurFile) return -1;
  ELM_FitInput in;
  in.kind = id, in.host = m_host, in.quadrant = m_quadrant, in.mode = m_mode;
  in.base[0] = x, in.base[1] = y, in.press[0] = m_pressX, in.press[1] = m_pressY;
  in.rec = rec, in.redraw = static_cast<int>(Id()) == kRedrawId;
  rec.Repeat = ELM_ClampCount(rec.Repeat);
  // The limited count goes into the symbol's input as well as into rec, from which the attribute
  // texts are made, so drawing and text agree.
  in.rec.Repeat = rec.Repeat;
  std::vector<ELM_FitPiece> pieces = ELM_FitPlaneSymbol(in);
  // Keeps the mode that the symbol function exchanged on an arc redraw; GetPlacementText reads it
  // below.
  if (in.redraw && in.mode != m_mode) m_mode = in.mode;
  if (pieces.empty()) return -1;
  if (mode == 0) {
    for (const ELM_FitPiece& p : pieces) {
      switch (p.kind) {
        case ELM_FitPiece::Quad:
          ELM_ClosedRubber(p.p);
          break;
        case ELM_FitPiece::Line:
          if (p.shutter)
            CLI_DotLineRubber(p.p[0], p.p[1], p.p[2], p.p[3], 1.0);
          else
            CLI_LineRubber(p.p[0], p.p[1], p.p[2], p.p[3], 1.0);
          break;
        case ELM_FitPiece::Arc:
          CLI_ArcRubber(p.p[0], p.p[1], p.p[2], p.p[3], p.p[3] + p.p[4], p.p[4], 1.0);
          break;
        case ELM_FitPiece::Circle:
          CLI_CircleRubber(p.p[0], p.p[1], p.p[2], 1.0);
          break;
        default: break;
      }
    }
    return 0;
  }
  // The type is looked up before anything is inserted, so an unknown type leaves the drawing
  // unchanged.
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kKinds[k].type));
  if (type == 0) return -1;
  const short layer = CLI_GetDrawLayer();
  if (layer < 0 || CLI_SetCurLayer(layer) != 0) return -1;
  const LONG object = CLI_InsertObject(type);
  if (object < 0) return -1;
  m_keep.TakeIdentity(object);
  if (CLI_SetCurObject(object) != 0) {
    m_keep.Abandon(object);
    return -1;
  }
  const short colour = CLI_GetCurColor();
  for (ELM_FitPiece& p : pieces) {
    // A style of -1 means the user's current line style; the fixed styles are for cut-outs,
    // swings, centre lines and shutters.
    const short style = static_cast<short>(p.style >= 0 ? p.style : CLI_GetCurLStyle());
    switch (p.kind) {
      case ELM_FitPiece::Quad:
        ELM_InsertQuadPrim(colour, style, &p.p[0], &p.p[2], &p.p[4], &p.p[6]);
        break;
      case ELM_FitPiece::Line:
        ELM_InsertLinePrim(colour, style, &p.p[0], &p.p[2]);
        break;
      case ELM_FitPiece::Arc: {
        // Adding the wall's angle can take the start out of one turn, so it is brought back to
        // between 0 and a full turn: 7.0 becomes about 0.717 and -0.5 about 5.783.
        double start = std::fmod(p.p[3], kTwoPi);
        if (start < 0) start += kTwoPi;
        ELM_InsertArcPrim(colour, style, &p.p[0], p.p[2], start, p.p[4]);
        break;
      }
      case ELM_FitPiece::Circle:
        ELM_InsertCirclePrim(colour, style, &p.p[0], p.p[2]);
        break;
      case ELM_FitPiece::Band:
        ELM_InsertArcBandPrim(colour, style, 0, CLI_GetCurPattern(), &p.p[0], &p.p[2], &p.p[4], &p.p[6], &p.p[8],
                              p.r1, p.r2, 0, 1);
        break;
    }
  }
  // Made current again so that the attributes go to this object, whatever the inserts have left
  // current.
  CLI_SetCurObject(object);
  const std::string placement = GetPlacementText();
  ELM_WriteAttributes(kKinds[k].type, ELM_FitPlaneTexts(id, rec, placement.c_str()));
  m_keep.Complete(object);
  return object;
}

// ---- Redraw and re-creation entries ------------------------------------------------------

void CAD_FitPlaneComClass::SetRedrawPlacement(double x, double y, int mode, int kind, short shutter, short subtype) {
  m_base[0] = x, m_base[1] = y;
  m_mode = mode >= 1 && mode <= 3 ? mode : 1;
  m_realKind = kind;
  m_shutter = shutter, m_subtype = subtype;
  // The wall of an earlier call is forgotten, so the next move searches afresh at the new base
  // point.
  m_hostId = m_prevHostId = -1;
  m_host.kind = 0;
}

void CAD_FitPlaneComClass::EnterRedrawMode(int kind) {
  // The kind is taken every time: a second redraw of another kind before
  // a release must not draw the first one's type.
  m_realKind = kind;
  // In a redraw that is already running, Init is skipped; it would reset the quadrant and load the
  // sizes from the settings again.
  if (m_redrawFlag) return;
  m_redrawFlag = true;
  // The id has to change before Init, which loads the values through Kind() and so needs the
  // redraw id to reach m_realKind.
  Id(kRedrawId);
  Init();
}

void CAD_FitPlaneComClass::SetShapeValues(int kind, double* v, short shutter, short subtype) {
  (void)kind;
  if (!v) return;
  m_w1 = v[0], m_w2 = v[1], m_frame = v[2], m_protrusion = v[3];
  m_shutter = shutter, m_subtype = subtype;
  // SetParam refuses negative sizes and two zero leaves, so the sizes are kept here and written
  // back after it. The offset and the count come through its checks.
  const double w1 = m_w1, w2 = m_w2, f = m_frame, e = m_protrusion;
  SetParam(v);
  // The sizes come over as they are, also 0 or negative.
  m_w1 = w1, m_w2 = w2, m_frame = f, m_protrusion = e;
  // The second saving is needed because SetParam stored its filtered sizes, and the total width
  // has to follow the real ones.
  StoreCurrent();
}
