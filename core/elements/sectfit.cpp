/*
 * Draws six kinds of fittings in section, as a preview and as objects. ELM_FitSectSymbol turns
 * kind, type, sizes, base and quadrant into a list of pieces, which DrawFitting sends either to
 * the rubber band or to a new object, so both show the same shape. The mouse methods keep the
 * placement in m_point and m_quadrant; with an offset, a first click gives the reference point and
 * a second one places. Sizes, offset, base and preset number live in the settings of each kind,
 * while type and side are remembered in the command. Almost everything depends on Id(), which must
 * be set before parameters are passed in.
 */
#include "core/elements/sectfit.h"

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
#include "platform/base/crtfmt.h"

CAD_FitSectComClass FitSectCom;

namespace {

constexpr double kLittle = 0.001;
constexpr double kPi = 3.141592654;
constexpr int kRedrawId = 773;

// What differs between the kinds: the object type, the name in the menu, the settings section, the
// kind number of the copy command and the messages. A press of 0 means that no message appears at
// the press.
struct SectKind {
  int id;
  const char* type;
  const char* name;
  const char* section;
  int copyKind;
  DWORD prompt, promptOffset, firstClick, press;
};

// The position in this table is the k used throughout, in Divided, Turns, the symbol switch and
// the remembered types, so rows must not change places. It is not copyKind: the FIX window has
// index 2 but copyKind 4.
const SectKind kKinds[6] = {
    {509, "TKMD:開口（断面）", "開口", "開口(立面)", 1, 2125, 2121, 2126, 0},
    {511, "TKMD:片側開き（断面）", "片開き", "片側開き(立面)", 2, 2130, 2131, 2132, 2134},
    {516, "TKMD:ＦＩＸ窓（断面）", "FIX窓", "ＦＩＸ窓(立面)", 4, 2170, 2171, 2172, 2174},
    {513, "TKMD:引違い（断面）", "引違い", "引違い(立面)", 3, 2145, 2141, 2146, 0},
    {518, "TKMD:面格子（断面）", "面格子", "面格子(立面)", 5, 2195, 2191, 2196, 0},
    {519, "TKMD:ガラリ（断面）", "ガラリ", "ガラリ(立面)", 6, 2200, 2201, 2202, 2204},
};
const char* const kDigits[4] = {"１", "２", "３", "４"};
const char* const kTypeNames[4] = {"ﾀｲﾌﾟ1", "ﾀｲﾌﾟ2", "ﾀｲﾌﾟ3", "ﾀｲﾌﾟ4"};
const char* const kTypeTexts[4] = {"タイプ１", "タイプ２", "タイプ３", "タイプ４"};

int IndexOf(int id) {
  for (int i = 0; i < 6; ++i)
    if (kKinds[i].id == id) return i;
  return -1;
}
// The kinds with a count of divisions, which have one more value in their presets, parameters and
// attributes.
bool Divided(int k) { return k == 4 || k == 5; }
bool Turns(int k) { return k == 1 || k == 2 || k == 5; }  // a drag chooses the quadrant

std::vector<double> Get(int k, const char* key) { return ELM_KeyValues(kKinds[k].section, key); }
void Put(int k, const char* key, const std::vector<double>& in) { ELM_PutKeyValues(kKinds[k].section, key, in); }

// The hinged door keeps its side in second place, which moves the sizes on by one: {1, 1, 900,
// 2000} is type 1, side 1, 900 by 2000. For the other kinds the width comes second, and only
// divided kinds have a count after the height.
CAD_FitSectPresetRec PresetFrom(int k, const std::vector<double>& v) {
  CAD_FitSectPresetRec r;
  r.Type = int16_t(v[0]);
  if (k == 1) {
    r.Side = int16_t(v[1]), r.Width = v[2], r.Height = v[3];
  } else {
    r.Width = v[1], r.Height = v[2];
    if (Divided(k)) r.Count = ELM_ClampCount(v[3]);
  }
  return r;
}

// The inverse of PresetFrom. It overwrites only the places it knows, so SetPreset passes in the
// stored list and the remaining values survive.
void PresetTo(int k, const CAD_FitSectPresetRec& r, std::vector<double>& v) {
  v.resize(8, 0.0);
  v[0] = r.Type;
  if (k == 1) {
    v[1] = r.Side, v[2] = r.Width, v[3] = r.Height;
  } else {
    v[1] = r.Width, v[2] = r.Height;
    if (Divided(k)) v[3] = ELM_ClampCount(r.Count);
  }
}

int PresetNo(int k) {
  const int n = static_cast<int>(Get(k, "no")[0]);
  // A stored number outside 1..4 counts as preset 1, so the key built from it always names one of
  // the four.
  return n < 1 || n > 4 ? 1 : n;
}

// ---- Symbol helpers ----

class Pieces {
 public:
  // Holds a reference to the caller's list, which therefore has to outlive this object.
  explicit Pieces(std::vector<ELM_SectPiece>& out) : m_out(out) {}
  // Takes the corners in drawing order. An open outline leaves out the side from the last corner
  // to the first, so the choice of first corner decides which side is missing. Style -1 stands for
  // the current line style, looked up at insertion.
  void Outline(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3, bool open,
               int style = -1) {
    ELM_SectPiece p;
    p.kind = ELM_SectPiece::Outline, p.open = open, p.style = style;
    const double v[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    std::copy(v, v + 8, p.p);
    m_out.push_back(p);
  }
  void Line(double x0, double y0, double x1, double y1, int style) {
    ELM_SectPiece p;
    p.kind = ELM_SectPiece::Line, p.style = style;
    p.p[0] = x0, p.p[1] = y0, p.p[2] = x1, p.p[3] = y1;
    m_out.push_back(p);
  }
  void Knob(double x, double y) {
    ELM_SectPiece p;
    p.kind = ELM_SectPiece::Knob, p.style = 2;
    // The third value is the radius, not a coordinate.
    p.p[0] = x, p.p[1] = y, p.p[2] = 40;
    m_out.push_back(p);
  }

 private:
  std::vector<ELM_SectPiece>& m_out;
};

void MirrorAll(std::vector<ELM_SectPiece>& pieces, size_t from, double* a, double* b) {
  for (size_t i = from; i < pieces.size(); ++i) {
    ELM_SectPiece& p = pieces[i];
    // Only real points are mirrored: four, two, or the centre of a knob, whose radius must stay as
    // it is.
    const int n = p.kind == ELM_SectPiece::Outline ? 4 : p.kind == ELM_SectPiece::Line ? 2 : 1;
    for (int k = 0; k < n; ++k) {
      double out[2];
      ELM_MirrorPointAcrossLine(a, b, &p.p[2 * k], out);
      p.p[2 * k] = out[0], p.p[2 * k + 1] = out[1];
    }
  }
}

// The lattice line through the point at distance t along A-B, at right
// angles to it, cut by the inner outline.
bool LatticeLine(const double* A, const double* B, double t, const double (&box)[4][2], double* out) {
  const double dx = B[0] - A[0], dy = B[1] - A[1], len = std::hypot(dx, dy);
  if (len <= 0) return false;
  const double ux = dx / len, uy = dy / len, qx = A[0] + ux * t, qy = A[1] + uy * t;
  const double nx = -uy, ny = ux;  // the bar's direction
  double hit[4][2], dist[4];
  bool any[4] = {};
  for (int s = 0; s < 4; ++s) {
    const double* p = box[s];
    const double* r = box[(s + 1) % 4];
    const double ex = r[0] - p[0], ey = r[1] - p[1];
    const double den = nx * ey - ny * ex;
    if (std::fabs(den) < 1e-12) {
      dist[s] = 1e300;
      continue;
    }
    // Each side is treated as an endless line. In a box from 0 to 10 with A = (0, 0) and B = (10,
    // 10), the point (2, 2) meets two sides at (0, 4) and (4, 0), 2.83 away, and the other two
    // 11.3 away; the near pair makes the bar.
    const double k = ((p[0] - qx) * ey - (p[1] - qy) * ex) / den;
    hit[s][0] = qx + nx * k, hit[s][1] = qy + ny * k;
    dist[s] = std::hypot(hit[s][0] - qx, hit[s][1] - qy);
    any[s] = true;
  }
  int first = -1;
  for (int s = 0; s < 4; ++s)
    if (any[s] && (first < 0 || dist[s] < dist[first])) first = s;
  if (first < 0) return false;
  double most = 0;
  for (int s = 0; s < 4; ++s)
    if (any[s]) most = std::max(most, dist[s]);
  const double kept = dist[first];
  // Raised for the second scan only, so that a nearer side other than the first wins it; the true
  // distance is put back afterwards.
  dist[first] = most;
  int second = -1;
  for (int s = 0; s < 4; ++s)
    if (any[s] && (second < 0 || dist[s] < dist[second])) second = s;
  dist[first] = kept;
  if (second < 0) return false;
  out[0] = hit[first][0], out[1] = hit[first][1], out[2] = hit[second][0], out[3] = hit[second][1];
  return true;
}

}  // namespace

const char* ELM_SectBaseName(int base) {
  static const char* const names[9] = {"中央", "左", "右", "下", "左下", "右下", "上", "左上", "右上"};
  // Codes outside 1..9 count as the centre.
  return base >= 1 && base <= 9 ? names[base - 1] : "中央";
}

// Returns the pieces in drawing coordinates, with y growing upwards. The list is empty for an
// unknown kind or a type outside 0..3, and for a grille or louvre of type 3 or without divisions.
// W and H are the full sizes, w and h the halves.
std::vector<ELM_SectPiece> ELM_FitSectSymbol(int kind, double x, double y, const CAD_FitSectPresetRec& rec, int base,
                                             int quadrant) {
  std::vector<ELM_SectPiece> out;
  const int k = IndexOf(kind);
  if (k < 0 || rec.Type < 0 || rec.Type > 3) return out;
  const double W = rec.Width, H = rec.Height;
  double w = W / 2, h = H / 2;
  double c[2] = {x, y};
  // Goes in as the placement point and comes back as the fitting's centre, from which everything
  // below is measured.
  ELM_OffsetPointByCode(c, w, h, base);
  const double cx = c[0], cy = c[1];
  double x1 = cx - w, x2 = cx + w, yT = cy + h, yB = cy - h;
  Pieces p(out);
  const int t = rec.Type;
  switch (k) {
    case 0:  // opening
      if (t == 0) {
        p.Outline(x1, yT, x1, yB, x2, yB, x2, yT, false);
      } else if (t == 1) {
        ELM_SectPiece a;
        a.kind = ELM_SectPiece::Arched;
        // The arc's centre lies half a width below the top, so the arch just reaches yT: at 900 by
        // 2100 about (0, 0), yT is 1050 and yA is 600.
        const double yA = yT - w;
        const double v[10] = {x1, yA, x1, yB, x2, yB, x2, yA, cx, yA};
        std::copy(v, v + 10, a.p);
        out.push_back(a);
      }
      break;
    case 1: {  // hinged door
      p.Outline(x1, yT, x1, yB, x2, yB, x2, yT, false);
      // The inner frame starts and ends at the bottom edge and is left open there, where the outer
      // outline already runs.
      p.Outline(x1 + 40, yB, x1 + 40, yT - 40, x2 - 40, yT - 40, x2 - 40, yB, true);
      const bool two = rec.Side == 1;
      if (two) p.Line(cx, yT - 40, cx, yB, 2);
      // The inset is 15 percent of a leaf's width: 135 for one leaf in 900 as well as for two in
      // 1800.
      const double d = two ? 0.3 * W / 4 : 0.3 * W / 2;
      for (int leaf = 0; leaf < (two ? 2 : 1); ++leaf) {
        const double xa = two ? x1 + leaf * w : x1, xb = two ? cx + leaf * w : x2;
        switch (t) {
          case 0:
            // A single leaf has its knob on the side the quadrant names, left for 1 and 2; a pair
            // has its knobs on both sides of the middle.
            if (!two)
              p.Knob(quadrant == 1 || quadrant == 2 ? x1 + d : x2 - d, cy);
            else
              p.Knob(leaf == 0 ? cx - d : cx + d, cy);
            break;
          case 1: p.Outline(xa + d, yT - d, xa + d, yB + d, xb - d, yB + d, xb - d, yT - d, false, 2); break;
          case 2: p.Outline(xa + d, yT - d, xa + d, cy, xb - d, cy, xb - d, yT - d, false, 2); break;
          default:
            // Two panels, parted by a gap of d around the middle height.
            p.Outline(xa + d, yT - d, xa + d, cy + d / 2, xb - d, cy + d / 2, xb - d, yT - d, false, 2);
            p.Outline(xa + d, cy - d / 2, xa + d, yB + d, xb - d, yB + d, xb - d, cy - d / 2, false, 2);
            break;
        }
      }
      break;
    }
    case 3: {  // sliding window
      p.Outline(x1, yT, x1, yB, x2, yB, x2, yT, false);
      const double s = W / 6, q = W / 4, top = yT - 40, bot = yB + 40;
      // Corners run a, b along the top and c2, d2 along the bottom, so an open pane lacks the side
      // at a. That is where a dividing line has already been drawn, which keeps the side from
      // being drawn twice.
      auto pane = [&](double a, double b, double c2, double d2, double ty, double by, bool open) {
        p.Outline(a, ty, b, ty, c2, by, d2, by, open, 2);
      };
      switch (t) {
        case 0:
          p.Line(cx - 20, yT, cx - 20, yB, -1);
          pane(x2 - 40, cx + 20, cx + 20, x2 - 40, top, bot, false);
          pane(cx - 20, x1 + 40, x1 + 40, cx - 20, top, bot, true);
          break;
        case 1:
          p.Line(cx - 20, yT, cx - 20, yB, -1);
          pane(x2 - 40, cx + 20, cx + 20, x2 - 40, top, cy + 20, false);
          pane(x2 - 40, cx + 20, cx + 20, x2 - 40, cy - 20, bot, false);
          pane(cx - 20, x1 + 40, x1 + 40, cx - 20, top, cy + 20, true);
          pane(cx - 20, x1 + 40, x1 + 40, cx - 20, cy - 20, bot, true);
          p.Line(cx + 20, yT - 200, x2 - 40, yT - 200, 2);
          {
            // The middle of the right pane: with cx = 0 and w = 900 the pane runs from 20 to 860
            // and xm is 440.
            const double xm = cx - 20 + (w + 20) / 2;
            p.Line(xm, yT - 40, xm, yT - 200, 2);
          }
          break;
        case 2:
          // Three panes: at W = 1800 and cx = 0 the dividing lines stand at 280 and -320.
          p.Line(cx + s - 20, yT, cx + s - 20, yB, -1);
          p.Line(cx - s - 20, yT, cx - s - 20, yB, -1);
          pane(x2 - 40, cx + s + 20, cx + s + 20, x2 - 40, top, bot, false);
          pane(cx + s - 20, cx - s + 20, cx - s + 20, cx + s - 20, top, bot, true);
          pane(cx - s - 20, x1 + 40, x1 + 40, cx - s - 20, top, bot, true);
          break;
        default:
          p.Line(cx, yT, cx, yB, -1);
          // Four panes: at W = 1800 and cx = 0, q is 450 and the outer lines stand at 470 and
          // -470, with the outer panes open towards them.
          p.Line(cx + q + 20, yT, cx + q + 20, yB, -1);
          p.Line(cx - q - 20, yT, cx - q - 20, yB, -1);
          pane(cx + 40, cx + q - 20, cx + q - 20, cx + 40, top, bot, false);
          pane(cx + q + 20, x2 - 40, x2 - 40, cx + q + 20, top, bot, true);
          pane(cx - 40, cx - q + 20, cx - q + 20, cx - 40, top, bot, false);
          pane(cx - q - 20, x1 + 40, x1 + 40, cx - q - 20, top, bot, true);
          break;
      }
      break;
    }
    case 2: {  // FIX window
      switch (t) {
        case 0:
          p.Outline(x1, yT, x1, yB, x2, yB, x2, yT, false);
          p.Outline(x1 + 40, yT - 40, x1 + 40, yB + 40, x2 - 40, yB + 40, x2 - 40, yT - 40, false);
          break;
        case 1:
          // Types 1 to 3 have no frame on one side, the bottom, the right and the left; a single
          // line in style 2 closes the fitting there.
          p.Outline(x1, yB, x1, yT, x2, yT, x2, yB, true);
          p.Outline(x1 + 40, yB, x1 + 40, yT - 40, x2 - 40, yT - 40, x2 - 40, yB, true);
          p.Line(x1, yB, x2, yB, 2);
          break;
        case 2:
          p.Outline(x2, yT, x1, yT, x1, yB, x2, yB, true);
          p.Outline(x2, yT - 40, x1 + 40, yT - 40, x1 + 40, yB + 40, x2, yB + 40, true);
          p.Line(x2, yT, x2, yB, 2);
          break;
        default:
          p.Outline(x1, yT, x2, yT, x2, yB, x1, yB, true);
          p.Outline(x1, yT - 40, x2 - 40, yT - 40, x2 - 40, yB + 40, x1, yB + 40, true);
          p.Line(x1, yT, x1, yB, 2);
          break;
      }
      break;
    }
    case 4: {  // grille
      const int n = rec.Count;
      // Also protects the divisions by n below.
      if (n < 1 || t == 3) return {};
      if (t == 0 || t == 1) {
        double L = W, D = H;
        if (t == 1) {
          // Type 1 is built lying down, with width and height exchanged, and turned afterwards.
          // The left, top and bottom edges are set anew for that; this branch does not use x2.
          L = H, D = W;
          w = H / 2, h = W / 2;
          x1 = cx - w, yT = cy + h, yB = cy - h;
        }
        // b is half a bar's width. With L = 1000 and n = 5 the pitch is 200 and the bars are 40
        // wide; there are n + 1 of them, the end ones centred on the edges and reaching 20 beyond.
        const double pitch = L / n, b = pitch / 10;
        for (int i = 0; i <= n; ++i) {
          const double xi = x1 + i * pitch;
          p.Outline(xi - b, yT, xi - b, yT - D, xi + b, yT - D, xi + b, yT, false);
        }
        // Two cross rails, a fifth of the depth from each end. Each is drawn as two lines in
        // stretches between neighbouring bars, so that no line crosses a bar.
        const double yA = yT - D / 5, yC = yB + D / 5;
        for (int i = 0; i < n; ++i) {
          const double xi = x1 + i * pitch;
          p.Line(xi + b, yA + b, xi + pitch - b, yA + b, 2);
          p.Line(xi + b, yA - b, xi + pitch - b, yA - b, 2);
          p.Line(xi + b, yC + b, xi + pitch - b, yC + b, 2);
          p.Line(xi + b, yC - b, xi + pitch - b, yC - b, 2);
        }
        if (t == 1) {
          // Turned a quarter about the centre: the bars lie across the width.
          for (ELM_SectPiece& piece : out) {
            // This branch makes only outlines and lines, so four or two points cover each piece. A
            // corner (H/2, W/2) from the centre moves to (-W/2, H/2), inside the real width and
            // height.
            const int m = piece.kind == ELM_SectPiece::Outline ? 4 : 2;
            for (int j = 0; j < m; ++j) {
              const double dx = piece.p[2 * j] - cx, dy = piece.p[2 * j + 1] - cy;
              piece.p[2 * j] = cx - dy, piece.p[2 * j + 1] = cy + dx;
            }
          }
        }
      } else {
        // The lattice is spaced along the diagonal: 3000 by 4000 with n = 10 gives a pitch of 500,
        // b = 50 and an inner outline 100 inside the outer one.
        const double pitch = std::sqrt(W * W + H * H) / n, b = pitch / 10;
        p.Outline(x1, yT, x1, yB, x2, yB, x2, yT, false);
        const double ix1 = x1 + 2 * b, ix2 = x2 - 2 * b, iyT = yT - 2 * b, iyB = yB + 2 * b;
        p.Outline(ix1, iyT, ix1, iyB, ix2, iyB, ix2, iyT, false);
        const double box[4][2] = {{ix1, iyT}, {ix1, iyB}, {ix2, iyB}, {ix2, iyT}};
        const double diag[2][4] = {{x1, yT, x2, yB}, {x1, yB, x2, yT}};
        // Each bar is a pair of lines, b before and b after its place on the diagonal. Places run
        // from 1 to n - 1, so n = 1 leaves the two outlines alone.
        for (const auto& dg : diag)
          for (int kk = 1; kk < n; ++kk)
            for (double tt : {kk * pitch - b, kk * pitch + b}) {
              double seg[4];
              if (LatticeLine(&dg[0], &dg[2], tt, box, seg)) p.Line(seg[0], seg[1], seg[2], seg[3], 2);
            }
      }
      break;
    }
    case 5: {  // louvre
      const int n = rec.Count;
      if (n < 1 || t == 3) return {};
      // The frame's width comes from the width and the count, even though the slats divide the
      // height: W = 1000 and n = 10 give 20. With H = 1040 the slats of type 0 are then 100 apart,
      // and nine lines make ten fields.
      const double f = W / n / 5;
      if (t == 0) {
        p.Outline(x1, yT, x1, yB, x2, yB, x2, yT, false);
        p.Outline(x1 + f, yT - f, x1 + f, yB + f, x2 - f, yB + f, x2 - f, yT - f, false);
        const double g = (H - 2 * f) / n;
        for (int i = 1; i < n; ++i) p.Line(x1 + f, yT - f - i * g, x2 - f, yT - f - i * g, 2);
      } else if (t == 1) {
        p.Outline(x1, yB, x1, yT, x2, yT, x2, yB, false);
        p.Outline(x1 + f, yB, x1 + f, yT - f, x2 - f, yT - f, x2 - f, yB, true);
        // Only the top has a frame here, so just one f is taken off the height; in type 2 the
        // right side has none and the slats run through to x2.
        const double g = (H - f) / n;
        for (int i = 1; i < n; ++i) p.Line(x1 + f, yT - f - i * g, x2 - f, yT - f - i * g, 2);
      } else {
        p.Outline(x2, yT, x1, yT, x1, yB, x2, yB, false);
        p.Outline(x2, yT - f, x1 + f, yT - f, x1 + f, yB + f, x2, yB + f, true);
        const double g = (H - 2 * f) / n;
        for (int i = 1; i < n; ++i) p.Line(x1 + f, yT - f - i * g, x2, yT - f - i * g, 2);
      }
      break;
    }
    default: break;
  }
  // The quadrant's mirrors of the FIX window and the louvre.
  if (k == 2 || k == 5) {
    // Type 1 is turned upside down and type 2 left to right. The drag sets only quadrants 0 and 1;
    // other values come in through SetRedrawPlacement.
    if (t == 1 && (quadrant == 2 || quadrant == 3)) {
      double a[2] = {cx - W, cy}, b[2] = {cx + W, cy};
      MirrorAll(out, 0, a, b);
    } else if (t == 2 && (quadrant == 1 || quadrant == 2)) {
      double a[2] = {cx, cy - H}, b[2] = {cx, cy + H};
      MirrorAll(out, 0, a, b);
    }
  }
  return out;
}

// ---- The command ----

CAD_FitSectComClass::CAD_FitSectComClass() = default;

// In redraw mode Id() is 773, which is no kind, so the real command comes from m_realId: 773 with
// m_realId 513 gives 513. An id without a row gives 0, and KindIndex then gives -1, which the
// other methods check for.
int CAD_FitSectComClass::Kind() const {
  const int id = static_cast<int>(const_cast<CAD_FitSectComClass*>(this)->Id());
  const int k = id == kRedrawId ? m_realId : id;
  return IndexOf(k) >= 0 ? k : 0;
}
int CAD_FitSectComClass::KindIndex() const { return IndexOf(Kind()); }

// Makes the next LoadKind take type and side from the stored preset again.
void CAD_FitSectComClass::ForgetCurrent() {
  for (bool& b : m_haveCurrent) b = false;
}

void CAD_FitSectComClass::LoadKind() {
  const int k = KindIndex();
  if (k < 0) return;
  // Only the first use of a kind takes type and side from its preset; afterwards the last ones
  // used are kept, while the sizes come from "param" on each call.
  if (!m_haveCurrent[k]) {
    const CAD_FitSectPresetRec p = PresetFrom(k, Get(k, ELM_TypeKey(PresetNo(k)).c_str()));
    m_curType[k] = p.Type, m_curSide[k] = p.Side, m_haveCurrent[k] = true;
  }
  const std::vector<double> v = Get(k, "param");
  m_preset = PresetNo(k);
  m_W = v[0], m_H = v[1];
  // "param" holds width, height, then the count for divided kinds only, then offset and base;
  // StoreCurrent must write the same order.
  if (Divided(k)) {
    m_count = ELM_ClampCount(v[2]), m_offset = v[3], m_base = int(v[4]);
  } else {
    m_count = 0, m_offset = v[2], m_base = int(v[3]);
  }
  m_rec.Type = m_curType[k], m_rec.Side = m_curSide[k], m_rec.Width = m_W, m_rec.Height = m_H;
  m_rec.Count = static_cast<int16_t>(m_count);
}

void CAD_FitSectComClass::StoreCurrent() {
  const int k = KindIndex();
  if (k < 0) return;
  // Read first, so that values this command does not know are written back unchanged.
  std::vector<double> v = Get(k, "param");
  v[0] = m_W, v[1] = m_H;
  if (Divided(k))
    v[2] = m_count, v[3] = m_offset, v[4] = m_base;
  else
    v[2] = m_offset, v[3] = m_base;
  Put(k, "param", v);
  Put(k, "no", {static_cast<double>(m_preset)});
  m_rec.Width = m_W, m_rec.Height = m_H, m_rec.Count = static_cast<int16_t>(m_count);
  m_curType[k] = m_rec.Type, m_curSide[k] = m_rec.Side, m_haveCurrent[k] = true;
}

void CAD_FitSectComClass::Prompt() {
  const int k = KindIndex();
  if (k < 0) return;
  CLI_OutputMessage(std::fabs(m_offset) > kLittle ? kKinds[k].promptOffset : kKinds[k].prompt);
}

int CAD_FitSectComClass::Init() {
  CLI_CommandInit();
  CLI_ResetSelect();
  // The same number arrives in ShortCut, where it moves the base on.
  CLI_SetAccelerator(1365);
  m_quadrant = 0, m_step = 0;
  LoadKind();
  Prompt();
  return 0;
}

int CAD_FitSectComClass::BackSpace(double, double) {
  if (m_step != 0) Init();
  return 0;
}

int CAD_FitSectComClass::Tab(double x, double y) {
  Prompt();
  return LButtonUpMove(x, y);
}

// The labels, their order and their number have to match GetParam and SetParam: width, height, the
// count for divided kinds, offset.
int CAD_FitSectComClass::ParamList(char** labels) {
  const int k = KindIndex();
  if (k < 0) return 0;
  labels[0] = const_cast<char*>("開口幅");
  labels[1] = const_cast<char*>("開口高");
  if (Divided(k)) {
    labels[2] = const_cast<char*>("分割数");
    labels[3] = const_cast<char*>("ｵﾌｾｯﾄ");
    return 4;
  }
  labels[2] = const_cast<char*>("ｵﾌｾｯﾄ");
  return 3;
}

int CAD_FitSectComClass::GetParam(double* v) {
  const int k = KindIndex();
  if (k < 0) return 0;
  v[0] = m_W, v[1] = m_H;
  if (Divided(k)) {
    v[2] = m_count, v[3] = m_offset;
    return 4;
  }
  v[2] = m_offset;
  return 3;
}

void CAD_FitSectComClass::SetParam(double* v) {
  const int k = KindIndex();
  if (k < 0) return;
  const int n = Divided(k) ? 4 : 3;
  // The difference is zero for finite numbers but not for NaN or infinity, so one such value
  // rejects the whole set before anything has been changed.
  for (int i = 0; i < n; ++i)
    if (v[i] - v[i] != 0.0) return;
  // A size of zero or less keeps the old one, while the rest is still taken: {900, 0, 50} sets the
  // width and the offset and leaves the height.
  if (v[0] > 0) m_W = v[0];
  if (v[1] > 0) m_H = v[1];
  if (Divided(k)) {
    m_count = ELM_ClampCount(std::trunc(v[2]));
    m_offset = v[3];
  } else {
    m_offset = v[2];
  }
  StoreCurrent();
}

int CAD_FitSectComClass::EndCommand() {
  CLI_CancelHighlight();
  CLI_FlushWindow();
  m_keep.mode = 0;
  return 1;
}

int CAD_FitSectComClass::GetPreset(int n, CAD_FitSectPresetRec* out) {
  // An invalid number or kind returns 0 and leaves the output untouched.
  const int k = KindIndex();
  if (n < 1 || n > 4 || k < 0 || !out) return 0;
  *out = PresetFrom(k, Get(k, ELM_TypeKey(n).c_str()));
  return 1;
}

int CAD_FitSectComClass::SetPreset(int n, CAD_FitSectPresetRec p) {
  const int k = KindIndex();
  if (n < 1 || n > 4 || k < 0) return 0;
  std::vector<double> v = Get(k, ELM_TypeKey(n).c_str());
  PresetTo(k, p, v);
  Put(k, ELM_TypeKey(n).c_str(), v);
  return 1;
}

std::string CAD_FitSectComClass::PresetLabel(int n) {
  const int k = KindIndex();
  if (k < 0 || n < 1 || n > 4) return "";
  CAD_FitSectPresetRec p[4];
  // All four presets are read for one label, because the columns follow the widest value among
  // them and the four menu lines should align.
  for (int i = 0; i < 4; ++i) GetPreset(i + 1, &p[i]);
  double mw = 0, mh = 0;
  int mc = 0;
  for (const auto& r : p) mw = std::max(mw, double(r.Width)), mh = std::max(mh, double(r.Height)), mc = std::max<int>(mc, r.Count);
  // Widths capped: a damaged settings value must not blow the line up.
  const int wlen = static_cast<int>(std::min<size_t>(crt_format("%.0f", std::min(mw, 1e15)).size(), 16));
  const int hlen = static_cast<int>(std::min<size_t>(crt_format("%.0f", std::min(mh, 1e15)).size(), 16));
  const int clen = static_cast<int>(crt_format("%d", mc).size());
  const CAD_FitSectPresetRec& r = p[n - 1];
  std::string line;
  auto at = [&line](int column, const std::string& text) {
    // Pads with blanks up to the column but never cuts, so a text that is too long pushes the next
    // one on.
    if (static_cast<int>(line.size()) < column) line.append(column - line.size(), ' ');
    line += text;
  };
  const std::string name = crt_format("%s%s(", kKinds[k].name, kDigits[n - 1]);
  const char* type = kTypeNames[std::clamp<int>(r.Type, 0, 3)];
  if (k == 1) {
    // The height's column leaves room for the widest width plus four places: for widths 900 and
    // 1800, wlen is 4 and the height starts at column 23.
    at(0, name), at(9, type), at(15, crt_format("巾:%.0f ", r.Width)), at(19 + wlen, crt_format("高:%.0f ", r.Height));
    at(23 + wlen + hlen, crt_format("%s)", r.Side == 1 ? "両側" : "片側"));
  } else if (Divided(k)) {
    at(0, name), at(9, type), at(15, crt_format("巾:%.0f ", r.Width)), at(19 + wlen, crt_format("高:%.0f ", r.Height));
    at(23 + wlen + hlen, crt_format("分割:%d)", r.Count));
    (void)clen;
  } else {
    const int c = k == 0 ? 7 : k == 3 ? 9 : 8;
    at(0, name), at(c, type), at(c + 6, crt_format("巾:%.0f ", r.Width));
    at(c + 10 + wlen, crt_format("高:%.0f)", r.Height));
  }
  return line;
}

int CAD_FitSectComClass::RButtonDown(double, double) {
  if (KindIndex() < 0) return 0;
  ELM_PresetShortCutMenu([&](int n) { return PresetLabel(n); });
  return 0;
}

int CAD_FitSectComClass::ShortCut(int item) {
  const int k = KindIndex();
  if (item == 5000) {
    Init();
  } else if (item == 1365) {
    // Steps through 1..9 and from 9 back to 1.
    m_base = m_base % 9 + 1;
  } else if (k >= 0) {
    if (item >= 5001 && item <= 5004) m_preset = item - 5000;
    if (item == 5005) {
      ELM_RunFitSectDialog(ELM_FitSectAccessOf(this));
    }
    CAD_FitSectPresetRec p;
    // The chosen preset is read again after the dialog too, so that what was stored there takes
    // effect. Offset and base are not part of a preset and stay.
    if (GetPreset(m_preset, &p)) {
      m_rec = p;
      m_W = p.Width, m_H = p.Height;
      if (Divided(k)) m_count = p.Count;
    }
  }
  if (k >= 0) StoreCurrent();
  RefreshPreview();
  return 1;
}

int CAD_FitSectComClass::LButtonUpMove(double x, double y) {
  m_lastX = x, m_lastY = y;
  m_point[0] = x, m_point[1] = y;
  // The second click gives only the side: the point stays at the reference height, exactly one
  // offset away. With the reference at 1000 and an offset of 300, a cursor at 1200 gives 1300 and
  // one at 900 gives 700.
  if (m_step == 1 && std::fabs(m_offset) > kLittle)
    m_point[0] = x <= m_fixed[0] ? m_fixed[0] - m_offset : m_fixed[0] + m_offset, m_point[1] = m_fixed[1];
  DrawFitting(0, m_point[0], m_point[1], m_rec);
  return 1;
}

int CAD_FitSectComClass::LButtonDown(double x, double y) {
  const int k = KindIndex();
  m_fixed[0] = x, m_fixed[1] = y;
  CLI_SetFixPoint(x, y);
  // True for the press whose release will place the fitting: without an offset the first one,
  // otherwise the second.
  const bool completes = (m_step == 0 && std::fabs(m_offset) <= kLittle) || m_step == 1;
  if (k >= 0 && completes && kKinds[k].press) CLI_OutputMessage(kKinds[k].press);
  return 0;
}

int CAD_FitSectComClass::LButtonDownMove(double x, double /*y*/) {
  // Asks Id() and not Kind(), so in redraw mode a drag leaves the given quadrant alone.
  const int k = IndexOf(static_cast<int>(Id()));
  if (k >= 0 && Turns(k)) m_quadrant = x < m_fixed[0] ? 1 : 0;
  DrawFitting(0, m_point[0], m_point[1], m_rec);
  return 1;
}

int CAD_FitSectComClass::LButtonUp(double x, double y) {
  const int k = KindIndex();
  int answer = 0;
  if (k >= 0) {
    // With an offset, the first release only records the reference point and answers 0.
    if (m_step == 0 && std::fabs(m_offset) > kLittle) {
      m_fixed[0] = x, m_fixed[1] = y;
      CLI_OutputMessage(kKinds[k].firstClick);
      m_step = 1;
    } else {
      // Places at m_point, as the last move or SetRedrawPlacement left it, not at the release
      // position.
      PlaceFitting();
      Init();
      answer = 1;
    }
  }
  // Lets the next EnterRedrawMode set up the command again.
  m_redrawFlag = false;
  return answer;
}

LONG CAD_FitSectComClass::PlaceFitting() {
  if (CLI_GetDrawLayer() < 0) return -1;
  return DrawFitting(1, m_point[0], m_point[1], m_rec);
}

// Mode 0 draws the preview and returns 0; otherwise the object is inserted and its index returned,
// or -1 on failure.
LONG CAD_FitSectComClass::DrawFitting(int mode, double x, double y, CAD_FitSectPresetRec rec) {
  const int id = Kind(), k = KindIndex();
  if (!id || !CurFile) return -1;
  // The record is a copy: its sizes and count give way to the current parameters, so only type and
  // side count from the caller.
  rec.Width = m_W, rec.Height = m_H, rec.Count = static_cast<int16_t>(Divided(k) ? m_count : 0);
  const std::vector<ELM_SectPiece> pieces = ELM_FitSectSymbol(id, x, y, rec, m_base, m_quadrant);
  // Keeps the type within kTypeTexts, which is indexed with it below.
  if (rec.Type < 0 || rec.Type > 3) return -1;
  if (mode == 0) {
    for (const ELM_SectPiece& p : pieces) {
      switch (p.kind) {
        case ELM_SectPiece::Outline:
          CLI_MoveRubber(p.p[0], p.p[1], 1.0);
          for (int i = 1; i < 4; ++i) CLI_LineRubber(p.p[2 * i], p.p[2 * i + 1], 1.0);
          if (!p.open) CLI_LineRubber(p.p[0], p.p[1], 1.0);
          break;
        case ELM_SectPiece::Line: CLI_LineRubber(p.p[0], p.p[1], p.p[2], p.p[3], 1.0); break;
        case ELM_SectPiece::Knob: CLI_CircleRubber(p.p[0], p.p[1], p.p[2], 1.0); break;
        case ELM_SectPiece::Arched: {
          // The second and third points are the bottom corners, so half their distance is the
          // arch's radius. Three lines run down, across and up, and the arc about the fifth point
          // closes the top.
          const double r = (p.p[4] - p.p[2]) / 2;
          CLI_MoveRubber(p.p[0], p.p[1], 1.0);
          for (int i = 1; i < 4; ++i) CLI_LineRubber(p.p[2 * i], p.p[2 * i + 1], 1.0);
          CLI_ArcRubber(p.p[8], p.p[9], r, 0, kPi, kPi, 1.0);
          break;
        }
      }
    }
    return 0;
  }
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kKinds[k].type));
  if (type == 0) return -1;
  const short layer = CLI_GetDrawLayer();
  if (layer < 0 || CLI_SetCurLayer(layer) != 0) return -1;
  const LONG object = CLI_InsertObject(type);
  if (object < 0) return -1;
  m_keep.TakeIdentity(object);
  if (CLI_SetCurObject(object) != 0) {
    // In move mode the new object already has the source's id here, so it must not stay behind
    // next to the source.
    m_keep.Abandon(object);
    return -1;
  }
  const short colour = CLI_GetCurColor();
  for (ELM_SectPiece p : pieces) {
    const short style = static_cast<short>(p.style >= 0 ? p.style : CLI_GetCurLStyle());
    switch (p.kind) {
      case ELM_SectPiece::Outline:
        ELM_InsertFourPointPrim(colour, style, &p.p[0], &p.p[2], &p.p[4], &p.p[6], p.open ? 1 : 0);
        break;
      case ELM_SectPiece::Line: ELM_InsertLinePrim(colour, style, &p.p[0], &p.p[2]); break;
      case ELM_SectPiece::Knob: ELM_InsertCirclePrim(colour, 2, &p.p[0], p.p[2]); break;
      case ELM_SectPiece::Arched: {
        const LONG prim = CLI_InsertPrim();
        // Leaves only the switch: the remaining pieces are still inserted.
        if (prim < 0 || CLI_SetCurPrim(prim) != 0) break;
        CLI_SetColor(colour);
        CLI_SetLStyle(style);
        CLI_SetPattern(CLI_GetCurPattern());
        CLI_SetHideMyself(0);
        CLI_SetHidePartner(0);
        const double r = (p.p[4] - p.p[2]) / 2;
        CLI_DrawMove(p.p[0], p.p[1]);
        for (int i = 1; i < 4; ++i) CLI_DrawLine(p.p[2 * i], p.p[2 * i + 1]);
        CLI_DrawArc(p.p[8], p.p[9], r, 0, kPi, kPi);
        break;
      }
    }
  }
  // ELM_WriteAttributes is given no index, so the new object has to be the current one.
  CLI_SetCurObject(object);
  std::vector<std::string> texts = {kTypeTexts[rec.Type], ELM_Size(rec.Width), ELM_Size(rec.Height)};
  if (Divided(k)) texts.push_back(ELM_Size(rec.Count));
  texts.push_back(ELM_SectBaseName(m_base));
  ELM_WriteAttributes(kKinds[k].type, texts);
  // After the attributes, because in a copy or move the kept ones replace those just written.
  m_keep.Complete(object);
  return object;
}

// The real command is updated on every call, but the setup runs once until a release clears the
// flag. The id is changed before Init, which loads the settings of the kind it finds through it.
void CAD_FitSectComClass::EnterRedrawMode(short command) {
  m_realId = command;
  if (m_redrawFlag) return;
  m_redrawFlag = true;
  Id(kRedrawId);
  Init();
}

void CAD_FitSectComClass::SetRedrawPlacement(int command, double* sizes, double* point, short base, short type,
                                             short side, int quadrant) {
  m_point[0] = point[0], m_point[1] = point[1];
  m_realId = command, m_base = base, m_quadrant = quadrant;
  m_rec.Type = type, m_rec.Side = side;
  // Has to come last: SetParam finds the layout through m_realId and stores the type and side set
  // above.
  SetParam(sizes);
}

// The row is looked up by copyKind, but SetParam goes by Id(), so the caller must have set the
// matching id before. Divided kinds read four sizes, the others three.
void CAD_FitSectComClass::SetShapeValues(int copyKind, double* sizes, void*, short type) {
  int k = -1;
  for (int i = 0; i < 6; ++i)
    if (kKinds[i].copyKind == copyKind) k = i;
  if (k < 0 || !sizes) return;
  m_W = sizes[0], m_H = sizes[1];
  m_rec.Type = type;
  if (Divided(k)) {
    // The parameter box takes the count before the offset.
    double box[4] = {sizes[0], sizes[1], sizes[3], sizes[2]};
    // Sizes of {1800, 900, 50, 6} arrive as {1800, 900, 6, 50}.
    SetParam(box);
  } else {
    double box[3] = {sizes[0], sizes[1], sizes[2]};
    SetParam(box);
  }
}
