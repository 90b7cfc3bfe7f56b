// TEXT (one entity a line), SPLINE and ELLIPSE output, and the font list
// "DXF.FNT" that the texts note their fonts in.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/api/dtptext.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxfout/out.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/maps.h"

namespace dxfout {

namespace {

constexpr double kTwoPi = 6.283185307;
// A whole turn of an ellipse's parameter, as readers take it.
constexpr double kFullTurn = 6.283185307179586;

struct RunCache {
  bool baseRead = false;
  double base = 1.0;
  std::map<short, FontInfo> fonts;
};
RunCache& Cache() {
  static RunCache c;
  return c;
}

// A double-byte character within the line's length.
bool HasDoubleByte(const char* line, size_t length) {
  for (const char *p = line, *end = line + length; p < end; p = sjis::Next(p))
    if (sjis::IsLead(*p) && p + 1 < end) return true;
  return false;
}

double WidthFactor(const CAD_FontStruct& f) { return f.Size != 0.0 ? f.Width / f.Size : 1.0; }

const DXF_ConvOptionsRec* Options() { return DXF_GetOptions(); }

// The curve the drawing shows through a spline's points: the natural cubic
// (periodic when the last point lies on the first) over knots spaced by
// chord length from 0 to 1, as one cubic Bezier piece a span: ctrl gets
// the 3 pieces + 1 points (x, y). Spans of no length are left out. False
// when the points give no curve.
bool BezierPieces(const Run& run, std::vector<double>& ctrl) {
  const int n = run.Count();
  if (n < 2 || n > SGE_SPLINE_MAX) return false;
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n)), t(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[i] = run.xy[2 * i], y[i] = run.xy[2 * i + 1];
  t[0] = 0.0;
  for (int i = 1; i < n; ++i) t[i] = t[i - 1] + std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
  if (!(t[n - 1] > 0.0)) return false;
  for (int i = 1; i < n; ++i) t[i] /= t[n - 1];
  t[n - 1] = 1.0;
  const bool closed = std::fabs(x[n - 1] - x[0]) <= 0.0001 && std::fabs(y[n - 1] - y[0]) <= 0.0001;
  std::vector<double> zx(static_cast<size_t>(n) + 1, 0.0), zy(static_cast<size_t>(n) + 1, 0.0);
  if (closed) {
    SGE_ClsSplMkTbl_02(t.data(), x.data(), n - 1, zx.data());
    SGE_ClsSplMkTbl_02(t.data(), y.data(), n - 1, zy.data());
  } else {
    SGE_OpnSplMkTbl_02(t.data(), x.data(), n, zx.data());
    SGE_OpnSplMkTbl_02(t.data(), y.data(), n, zy.data());
  }
  ctrl.clear();
  for (int i = 0; i + 1 < n; ++i) {
    const double h = t[i + 1] - t[i];
    if (!(h > 0.0)) continue;
    // The slopes at the span's ends of v + d (s - (2 z0 + z1) h + d (3 z0 + d (z1 - z0) / h)).
    const auto ends = [h](double v0, double v1, double z0, double z1, double* a, double* b) {
      const double slope = (v1 - v0) / h;
      *a = v0 + h / 3.0 * (slope - (2.0 * z0 + z1) * h);
      *b = v1 - h / 3.0 * (slope + (z0 + 2.0 * z1) * h);
    };
    double ax, bx, ay, by;
    ends(x[i], x[i + 1], zx[i], zx[i + 1], &ax, &bx);
    ends(y[i], y[i + 1], zy[i], zy[i + 1], &ay, &by);
    if (ctrl.empty()) ctrl.insert(ctrl.end(), {x[i], y[i]});
    ctrl.insert(ctrl.end(), {ax, ay, bx, by, x[i + 1], y[i + 1]});
  }
  return !ctrl.empty();
}

}  // namespace

std::string StyleName(const char* fontName) {
  for (const DXF_FontName* r = DXF_GetFontNames(); r; r = r->next)
    if (std::strcmp(r->FontName, fontName) == 0) return r->ExternalName;
  return fontName;
}

void ResetRunCache() { Cache() = RunCache(); }

double BaseLayerScale() {
  RunCache& c = Cache();
  if (!c.baseRead) {
    CLI_LayerStruct l{};
    c.base = CLI_GetLayerData(CLI_GetBaseLayer(), &l) == 0 ? l.Scale : 1.0;
    c.baseRead = true;
  }
  return c.base;
}

const FontInfo& FontOf(short fontId) {
  auto it = Cache().fonts.find(fontId);
  if (it != Cache().fonts.end()) return it->second;
  FontInfo info{};
  info.found = CLI_GetFont(fontId, &info.font) == 0;
  if (info.found) info.style = StyleName(std::string(info.font.Name, strnlen(info.font.Name, sizeof info.font.Name)).c_str());
  return Cache().fonts.emplace(fontId, info).first->second;
}

int DXF_WriteText(Out& o, const PrimAttr& a, char* text, const double* d, short fontId,
                  std::vector<short>& notedFonts) {
  const FontInfo& info = FontOf(fontId);
  if (!text || !info.found) return -1;
  const CAD_FontStruct& font = info.font;
  int color = a.ColorNumber;
  if (font.Color != 0) color = DXF_ColorNumber(font.Color);
  const double b = BaseLayerScale(), s = a.LayerScale;
  double h = font.Size;
  if (font.SizeType == 2)
    h *= b;
  else if (b != s && s != 0.0)
    h = h * b / s;
  double w = 0, th = 0;
  CLI_DtpGetTextRect(text, 0, fontId, 4, &w, &th);
  const int code = static_cast<int>(d[3]);
  const int horizontal = code & 0x0F, vertical = code & 0xF0;
  int g72 = 0, g73 = 2;
  double x = d[0], y = d[1];
  if (horizontal == 2) g72 = 1, x = d[0] - w / 2 * s;
  if (horizontal == 4) g72 = 2, x = d[0] - w * s;
  if (vertical == 0x10)
    g73 = 3, y = d[1] - th * s;
  else if (vertical == 0x40)
    g73 = 1, y = d[1];
  else
    g73 = 2, y = d[1] - th / 2 * s;
  double ax = x, ay = y;
  SGE_PosRotPnt_02(d[0], d[1], x, y, d[2], &ax, &ay);
  const std::string& style = info.style;
  const double degrees = d[2] / kTwoPi * 360.0;
  const bool turned = std::fabs(degrees) > 0.0001;
  const bool r13 = DXF_R13Form();
  // The lines, split at CR LF, a bare CR and a bare LF alike, are written
  // from the text as it stands; it is emptied after them.
  size_t n = 0;
  for (const char* p = text;; ++n) {
    const char* end = p;
    while (*end && *end != '\r' && *end != '\n') ++end;
    const size_t length = static_cast<size_t>(end - p);
    if (length) {
      EntityStart(o, "TEXT", a.LayerName);
      o.Int(" 62", color);
      if (r13) o.Lit("100", "AcDbText");
      double fx = ax, fy = ay - static_cast<double>(n) * h, sx = d[0], sy = d[1] - static_cast<double>(n) * h;
      if (n > 0 && turned) {
        SGE_PosRotPnt_02(ax, ay, fx, fy, d[2], &fx, &fy);
        SGE_PosRotPnt_02(d[0], d[1], sx, sy, d[2], &sx, &sy);
      }
      o.Real(" 10", fx);
      o.Real(" 20", fy);
      o.Str("  1", p, length);
      o.Real(" 40", h);
      if (turned) o.Real(" 50", degrees);
      o.Real(" 41", WidthFactor(font) * (HasDoubleByte(p, length) ? 2.0 : 1.0));
      o.Str("  7", style.c_str());
      o.Int(" 72", g72);
      if (r13) {
        // The vertical alignment stands in a second marker of its own.
        o.Real(" 11", sx);
        o.Real(" 21", sy);
        o.Lit("100", "AcDbText");
        o.Int(" 73", g73);
      } else {
        o.Int(" 73", g73);
        o.Real(" 11", sx);
        o.Real(" 21", sy);
      }
    }
    if (!*end) break;
    p = end + (end[0] == '\r' && end[1] == '\n' ? 2 : 1);
  }
  text[0] = '\0';
  notedFonts.push_back(fontId);
  return 0;
}

void NoteFonts(const std::vector<short>& notes) {
  // What each text's write of its entry would leave: an entry found keeps
  // its first number as the height, a new one takes the font's; after one
  // write the first number is the font's height.
  struct Entry {
    bool valid;
    double first;
    CAD_FontStruct font;
    double height;
    double widthFactor;
  };
  std::map<std::string, Entry> entries;
  std::vector<std::string> order;
  const std::string path = CVX_FontListPath();
  // A font's record, style name and printed size, read once a font.
  struct Noted {
    bool found;
    CAD_FontStruct font;
    std::string style;
    float printed;
  };
  std::map<short, Noted> read;
  for (short id : notes) {
    auto known = read.find(id);
    if (known == read.end()) {
      Noted r{};
      r.found = CLI_GetFont(id, &r.font) == 0;
      if (r.found) {
        r.style = StyleName(std::string(r.font.Name, strnlen(r.font.Name, sizeof r.font.Name)).c_str());
        char printed[400];
        std::snprintf(printed, sizeof printed, "%f", r.font.Size);
        r.printed = static_cast<float>(std::strtod(printed, nullptr));
      }
      known = read.emplace(id, r).first;
    }
    const Noted& r = known->second;
    if (!r.found) continue;
    const CAD_FontStruct& font = r.font;
    const std::string& style = r.style;
    auto it = entries.find(style);
    if (it == entries.end()) {
      Entry e{};
      char value[256] = {};
      GetPrivateProfileStringA("Font-List", style.c_str(), "", value, sizeof value, path.c_str());
      float f[4];
      int i1, i2;
      char word[256];
      e.valid = value[0] && std::sscanf(value, "%f%f%f%f%d%d%255s", &f[0], &f[1], &f[2], &f[3], &i1, &i2, word) == 7;
      e.first = e.valid ? f[0] : 0.0;
      it = entries.emplace(style, e).first;
      order.push_back(style);
    }
    Entry& e = it->second;
    e.height = e.valid ? e.first : font.Size;
    e.widthFactor = WidthFactor(font);
    e.font = font;
    sjis::CopyBounded(e.font.Name, sizeof e.font.Name, style.c_str());
    e.first = r.printed;
    e.valid = true;
  }
  // One rewrite of the list for all the styles, not one for each.
  DXF_HoldFontListWrites();
  for (const std::string& style : order) {
    Entry& e = entries[style];
    DXF_WriteFontListEntry(&e.font, e.height, e.widthFactor);
  }
  DXF_WriteHeldFontList();
}

void DXF_WriteSpline(Out& o, const PrimAttr& a, const Run& run) {
  const int n = run.Count();
  if (n <= 2) return;
  std::vector<double> ctrl;
  if (DXF_R13Form() && BezierPieces(run, ctrl)) {
    // The curve the drawing shows, passing through the points: degree 3,
    // piece i over the knots i to i + 1, each inner knot three times (the
    // points taken as control points of a curve of degree 2 gave another
    // curve, through none of them but the ends). Whole knots print exactly.
    const int count = static_cast<int>(ctrl.size() / 2);
    const int pieces = (count - 1) / 3;
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i < pieces; ++i) knots.insert(knots.end(), 3, static_cast<double>(i));
    knots.insert(knots.end(), 4, static_cast<double>(pieces));
    EntityStart(o, "SPLINE", a.LayerName);
    o.Str("  6", a.LineTypeName.c_str());
    o.Int(" 62", a.ColorNumber);
    o.Lit("100", "AcDbSpline");
    o.Line(" 70");
    o.Line("8");
    o.Line(" 71");
    o.Line("3");
    o.Int(" 72", static_cast<int>(knots.size()));
    o.Int(" 73", count);
    // The points themselves as fit points, which readers that redraw a
    // spline through its points (this system's among them) take.
    o.Int(" 74", n);
    o.Line(" 42");
    o.Line("0.0");
    o.Line(" 43");
    o.Line("0.0");
    for (double k : knots) o.Real(" 40", k);
    for (int i = 0; i < count; ++i) {
      o.Real("  10", ctrl[2 * i]);
      o.Real("  20", ctrl[2 * i + 1]);
    }
    for (int i = 0; i < n; ++i) {
      o.Real(" 11", run.xy[2 * i]);
      o.Real(" 21", run.xy[2 * i + 1]);
    }
    return;
  }
  const DXF_ConvOptionsRec* opt = Options();
  const int m = (opt ? opt->Spline : 10) * n;
  if (m < 1) return WriteRun(o, a, run);
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[i] = run.xy[2 * i], y[i] = run.xy[2 * i + 1];
  std::vector<double> cx(static_cast<size_t>(m) + 1), cy(static_cast<size_t>(m) + 1);
  std::vector<int> spans(static_cast<size_t>(n) + 1);
  // A curve that cannot be computed (more control points than the curve
  // takes) leaves as its control polygon rather than not at all.
  if (SGE_CreateSplin_02(n, x.data(), y.data(), m, cx.data(), cy.data(), spans.data()) != 0)
    return WriteRun(o, a, run);
  Run curve;
  for (int i = 0; i <= m; ++i) {
    curve.xy.push_back(cx[i]);
    curve.xy.push_back(cy[i]);
  }
  WriteRun(o, a, curve);
}

void DXF_WriteEllipses(Out& o, const PrimAttr& a, const std::vector<EllipseRec>& ellipses) {
  for (const EllipseRec& r : ellipses) {
    const double l2 = r.AX * r.AX + r.AY * r.AY;
    // A zero axis or an eccentricity outside 0 to 1 has no ellipse to write.
    if (!(l2 > 0.0) || !(r.Eccentricity >= 0.0 && r.Eccentricity < 1.0)) continue;
    if (DXF_R13Form()) {
      EntityStart(o, "ELLIPSE", a.LayerName);
      o.Str("  6", a.LineTypeName.c_str());
      o.Int(" 62", a.ColorNumber);
      o.Lit("100", "AcDbEllipse");
      o.Real("  10", r.CX);
      o.Real("  20", r.CY);
      o.Real("  11", r.AX);
      o.Real("  21", r.AY);
      const double ratio = std::sqrt((1 - r.Eccentricity * r.Eccentricity) * l2) / std::sqrt(l2);
      o.Real("  40", ratio);
      double from = 0.0, to = kFullTurn;
      if (r.Sweep != 0.0 && std::fabs(r.Sweep) < kFullTurn) {
        // The drawing gives the arc's ends as directions from the centre,
        // and its sweep either way; DXF wants the ellipse's own parameters
        // of its ends, counter-clockwise from the first (written as the
        // directions, the arc ended elsewhere on any but a circle along x).
        const double axis = std::atan2(r.AY, r.AX);
        const auto param = [axis, ratio](double direction) {
          const double local = direction - axis;
          const double u = std::atan2(std::sin(local), ratio * std::cos(local));
          return u < 0.0 ? u + kFullTurn : u;
        };
        from = param(r.Sweep > 0.0 ? r.Start : r.Start + r.Sweep);
        to = param(r.Sweep > 0.0 ? r.Start + r.Sweep : r.Start);
      }
      o.Real("  41", from);
      // A whole ellipse ends a whole turn on (0 to 0 was read as a point).
      if (to == kFullTurn)
        o.Lit("  42", "6.283185307179586");
      else
        o.Real("  42", to);
      continue;
    }
    const DXF_ConvOptionsRec* opt = Options();
    const int n = opt ? opt->Ellipse : 20;
    if (n < 1) continue;
    std::vector<double> x(static_cast<size_t>(n) + 2), y(static_cast<size_t>(n) + 2);
    double centre[2] = {r.CX, r.CY}, axis[2] = {r.AX, r.AY};
    Run run;
    if (r.Sweep == 0.0) {
      if (SGE_SplitEllipse_02(centre, axis, r.Eccentricity, n, x.data(), y.data()) != 0) continue;
      for (int i = 0; i < n; ++i) run.xy.insert(run.xy.end(), {x[i], y[i]});
      run.xy.insert(run.xy.end(), {x[0], y[0]});
    } else {
      int count = n;
      if (SGE_SplitEArc_02(centre, axis, r.Start, r.Sweep, r.Eccentricity, &count, x.data(), y.data()) != 0) continue;
      for (int i = 0; i < count && i < n + 2; ++i) run.xy.insert(run.xy.end(), {x[i], y[i]});
    }
    WriteRun(o, a, run);
  }
}

}  // namespace dxfout
