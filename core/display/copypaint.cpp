// The copy buffer's painter: one buffered prim drawn into the current
// window while a paste is placed, and tried by cut and copy by rectangle
// (draw mode 1), which take -1 as a prim they cannot cut. The prim is drawn
// with the styles the buffer keeps, not with the current project's: a paste
// can go into a project that has none of them, or other records under the
// same ids.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/outline.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_positions.h"

namespace {

constexpr double kTwoPi = 6.283185307;
constexpr double kNear = 1e-5;
// The window's selections take the buffer's records while one is painted.
class BufferStyles : public CAD_StyleSource {
 public:
  explicit BufferStyles(CAD_CopyBuffer& b) : b_(b) {}
  LONG GetLStyle(int16_t id, CAD_LStyleStruct* out) override { return b_.GetLStyle(id, out); }
  LONG GetColor(int16_t id, CAD_ColorStruct* out) override { return b_.GetColor(id, out); }
  LONG GetFont(int16_t id, CAD_FontStruct* out) override { return b_.GetFont(id, out); }
  LONG GetPattern(int16_t id, CAD_PatternStruct* out) override { return b_.GetPattern(id, out); }

 private:
  CAD_CopyBuffer& b_;
};

// Sets the buffer as the window's style source for one paint and puts the
// project back on every way out.
class StyleScope {
 public:
  StyleScope(CAD_WindowData* w, CAD_StyleSource* s) : w_(w), old_(w->GetStyleSource()) { w_->SetStyleSource(s); }
  ~StyleScope() { w_->SetStyleSource(old_); }
  StyleScope(const StyleScope&) = delete;
  StyleScope& operator=(const StyleScope&) = delete;

 private:
  CAD_WindowData* w_;
  CAD_StyleSource* old_;
};

bool Differ(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) > kNear || std::fabs(ay - by) > kNear;
}

// What the fill and the marks need to know of the prim's outline besides
// its path: where the chain of segments and arcs starts and ends, and the
// shapes to fill.
struct OutlineInfo {
  bool chained = false;
  double first[2] = {0, 0};
  double end[2] = {0, 0};
  bool gap = false;                                // a segment or arc did not start where the one before ended
  std::vector<int32_t> arcs, circles, ellipses;    // segment numbers in the path
  std::vector<std::vector<double>> closedSplines;  // x0, y0, x1, y1, ...
  LONG lastRecord = -1;                            // the record that ended the outline

  // A piece of the chain from (sx, sy) to (ex, ey).
  void Link(double sx, double sy, double ex, double ey) {
    if (!chained) {
      chained = true;
      first[0] = sx, first[1] = sy;
    } else if (Differ(end[0], end[1], sx, sy)) {
      gap = true;
    }
    end[0] = ex, end[1] = ey;
  }
  bool Closed() const {
    if (!chained) return !circles.empty() || !ellipses.empty();
    return !gap && !Differ(first[0], first[1], end[0], end[1]);
  }
};

// Start and end points of a path for the marks; a circle or an ellipse
// gives (0, 0) for both, which makes an outline of one of them closed.
void PathEnds(const CAD_OutlinePath& path, double* s, double* e) {
  s[0] = s[1] = e[0] = e[1] = 0.0;
  if (path.Empty()) return;
  auto at = [&](int32_t k, bool start, double* p) {
    const double* v = path.Values() + path.ValueIndex(k);
    if (path.Kind(k) == CAD_PATH_VERTEX) {
      p[0] = v[0], p[1] = v[1];
    } else if (path.Kind(k) == CAD_PATH_ARC) {
      const double a = start ? v[3] : v[3] + v[4];
      p[0] = v[0] + v[2] * std::cos(a), p[1] = v[1] + v[2] * std::sin(a);
    }
  };
  at(0, true, s);
  at(path.Count() - 1, false, e);
}

// The alignment word of a text element: its value plus 0.01, truncated; a
// value no int holds (a damaged record) aligns as 0.
int AlignmentOf(double v) {
  v += 0.01;
  if (!std::isfinite(v) || v < -2147483648.0 || v >= 2147483648.0) return 0;
  return static_cast<int>(v);
}

bool HasMarks(const CAD_LStyleStruct& s) {
  return s.StartPattern != LPAT_NOT || s.MiddlePattern != LPAT_NOT || s.EndPattern != LPAT_NOT;
}

}  // namespace

LONG CAD_CopyBuffer::PaintPrim(LONG index, double scale1, double scale2, LONG textArg, int mode) {
  CAD_PrimRec p;
  if (!cad::Get(m_prims, index, p) || p.PointStart < 0 || p.PointCount <= 0) return 0;
  const bool filled = p.Back != 0;
  if (mode == 2 && !filled) return -1;
  CAD_WindowData* w = CurWindow;
  if (!w) return 0;

  BufferStyles styles(*this);
  StyleScope scope(w, &styles);
  const int erase = (p.Flags & (PRIM_DELETE | PRIM_HIDE)) ? 1 : 0;
  const int selected = (p.Flags & PRIM_SELECT) ? 1 : 0;
  // scale1 is the scale of the prim's layer (it divides real-size lengths),
  // scale2 that of the drawing layer.
  const double primScale = scale1;
  const double drawScale = scale2;

  w->SelectLinePen(p.LStyle, p.Color, erase, selected, 1);
  CAD_LStyleStruct lstyle = *w->GetLineStyleRec();
  if (p.Font != 0) w->SelectTextFont(p.Font, p.Color, erase, selected, primScale);
  CAD_PatternStruct pattern{};
  if (p.Pattern != 0) {
    w->SelectPattern(static_cast<short>(p.Pattern));
    pattern = *w->GetPatternRec();
  }
  w->SelectBrush(p.Back, erase, selected);

  LONG end = p.PointStart + p.PointCount;
  if (end > m_points.Count()) end = m_points.Count();
  char* text = const_cast<char*>(GetPrimText());
  double e[CAD_COPY_ELEMENT_VALUES];

  // ----- The outline, and its fill -----
  // One path reused from prim to prim, as the display's painter keeps one.
  static CAD_OutlinePath path;
  path.Clear();
  OutlineInfo out;
  const bool marks = HasMarks(lstyle);
  if (p.Pattern != 0 || filled || marks) {
    Decoder state;
    CAD_CopySpline spline;
    for (LONG i = p.PointStart; i < end; ++i) {
      CAD_PointRec rec;
      if (!cad::Get(m_points, i, rec)) break;
      const LONG kind = CAD_CopyDecode(state, rec, e, text, &spline);
      out.lastRecord = i;
      switch (kind) {
        case 2:
        case 3:
        case 8:
          if (!out.chained || Differ(out.end[0], out.end[1], e[0], e[1])) path.AddVertex(e[0], e[1]);
          path.AddVertex(e[2], e[3]);
          out.Link(e[0], e[1], e[2], e[3]);
          break;
        case 5: {
          out.arcs.push_back(path.Count());
          path.AddArc(e[0], e[1], e[2], e[3], e[5]);
          out.Link(e[0] + e[2] * std::cos(e[3]), e[1] + e[2] * std::sin(e[3]), e[0] + e[2] * std::cos(e[3] + e[5]),
                   e[1] + e[2] * std::sin(e[3] + e[5]));
          break;
        }
        case 4:
          out.circles.push_back(path.Count());
          path.AddCircle(e[0], e[1], e[2]);
          break;
        case 10:
          out.ellipses.push_back(path.Count());
          path.AddEllipse(e[0], e[1], e[2], e[3], e[4]);
          break;
        case 12:
          if (!spline.xs.empty() && !Differ(spline.xs.front(), spline.ys.front(), e[0], e[1])) {
            std::vector<double> xy;
            for (size_t k = 0; k < spline.xs.size(); ++k) {
              xy.push_back(spline.xs[k]);
              xy.push_back(spline.ys[k]);
            }
            out.closedSplines.push_back(std::move(xy));
          }
          break;
        default: break;
      }
      // The outline ends where it closes; a hatched prim's hatch lines
      // follow it.
      if (kind == 4 || kind == 10) break;
      if (kind != 0 && out.chained && !out.gap && !Differ(out.first[0], out.first[1], out.end[0], out.end[1])) break;
    }

    if (filled) {
      const bool closed = out.Closed();
      const bool pathFill = closed && out.chained;
      const bool sectors = !closed && !out.arcs.empty();
      if (pathFill || sectors || !out.circles.empty() || !out.ellipses.empty() || !out.closedSplines.empty()) {
        // Cut and copy by rectangle cannot take a filled prim apart.
        if (mode == 1) return -1;
      }
      for (int32_t seg : out.circles) {
        const double* v = path.Values() + path.ValueIndex(seg);
        w->BeginFill();
        w->FillCircle(v[0], v[1], v[2], 0);
        w->EndFill(0);
      }
      for (int32_t seg : out.ellipses) {
        const double* v = path.Values() + path.ValueIndex(seg);
        w->BeginFill();
        w->FillEllipse(v[0], v[1], v[2], v[3], v[4]);
        w->EndFill(0);
      }
      if (pathFill) {
        w->BeginFill();
        bool started = false;
        for (int32_t seg = 0; seg < path.Count(); ++seg) {
          const char k = path.Kind(seg);
          const double* v = path.Values() + path.ValueIndex(seg);
          if (k == CAD_PATH_VERTEX) {
            if (started) {
              w->FillLineTo(v[0], v[1]);
            } else {
              w->FillMoveTo(v[0], v[1]);
              started = true;
            }
          } else if (k == CAD_PATH_ARC) {
            w->FillArc(v[0], v[1], v[2], v[3], v[4]);
            started = true;
          }
        }
        w->EndFill(0);
      } else if (sectors) {
        for (int32_t seg : out.arcs) {
          const double* v = path.Values() + path.ValueIndex(seg);
          w->BeginFill();
          w->FillArc(v[0], v[1], v[2], v[3], v[4]);
          w->FillLineTo(v[0], v[1]);
          w->EndFill(0);
        }
      }
      for (std::vector<double>& xy : out.closedSplines) {
        const int n = static_cast<int>(xy.size() / 2);
        std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
          xs[static_cast<size_t>(k)] = xy[2 * static_cast<size_t>(k)];
          ys[static_cast<size_t>(k)] = xy[2 * static_cast<size_t>(k) + 1];
        }
        w->BeginFill();
        w->FillSpline(n, xs.data(), ys.data());
        w->EndFill(0);
      }
    }
  }

  // ----- The outline pass -----
  LONG result = 0;
  auto flush = [&] {
    if (w->FlushPolyBuffer()) result = 1;
  };
  // Half the gap a text middle mark leaves at the middle of the first
  // segment or arc.
  double gap = 0.0;
  const bool textMiddle = lstyle.MiddlePattern == LPAT_TEXT;
  if (textMiddle) {
    CAD_FontStruct mf{};
    if (GetFont(lstyle.Font != 0 ? lstyle.Font : 1, &mf) != 0) GetFont(1, &mf);
    const double n = static_cast<double>(strnlen(lstyle.MiddleText, sizeof lstyle.MiddleText));
    if (mf.SizeType == 2)
      gap = n * mf.Width * drawScale / 2;
    else if (primScale > 0 && std::isfinite(primScale))
      gap = (n * mf.Width / 2) * drawScale / primScale;
    else
      gap = (n * mf.Width / 2) * drawScale;
  }
  bool gapDone = !textMiddle;
  // Where the plotter's run ends, so that a segment that does not go on from
  // it starts a new run.
  bool penValid = false;
  double pen[2] = {0, 0};
  auto lineFrom = [&](double x, double y) {
    if (!penValid || Differ(pen[0], pen[1], x, y)) w->PolyMoveTo(x, y);
  };
  auto lineTo = [&](double x, double y) {
    w->PolyLineTo(x, y);
    pen[0] = x, pen[1] = y;
    penValid = true;
  };

  w->ResetPolyBuffer();
  Decoder state;
  CAD_CopySpline spline;
  const bool hatched = (p.Flags & PRIM_HATCHING) && p.Pattern != 0 && out.lastRecord >= 0;
  for (LONG i = p.PointStart; i < end; ++i) {
    if (hatched && i == out.lastRecord + 1) {
      // The stored hatch lines: the pattern's own line style and colour.
      flush();
      w->ResetPolyBuffer();
      penValid = false;
      w->SelectLinePen(pattern.LStyle != 0 ? pattern.LStyle : p.LStyle, pattern.Color != 0 ? pattern.Color : p.Color,
                       erase, selected, 1);
    }
    CAD_PointRec rec;
    if (!cad::Get(m_points, i, rec)) break;
    const LONG kind = CAD_CopyDecode(state, rec, e, text, &spline);
    switch (kind) {
      case 2:
      case 3:
        lineFrom(e[0], e[1]);
        if (!gapDone) {
          gapDone = true;
          const double half = std::hypot(e[2] - e[0], e[3] - e[1]) / 2;
          if (half - gap > kNear) {
            double x = 0, y = 0;
            if (SGE_PosPntPnt_02(e[0], e[1], e[2], e[3], half - gap, &x, &y) == 0) {
              lineTo(x, y);
              if (SGE_PosPntPnt_02(e[0], e[1], e[2], e[3], half + gap, &x, &y) == 0) {
                w->PolyMoveTo(x, y);
                lineTo(e[2], e[3]);
              }
            }
          }
        } else {
          lineTo(e[2], e[3]);
        }
        break;
      case 8:
        lineFrom(e[0], e[1]);
        lineTo(e[2], e[3]);
        break;
      case 15: {
        flush();
        w->ResetPolyBuffer();
        double ray[4] = {e[0], e[1], e[2], e[3]};
        w->ExtendLineToView(ray);
        w->PolyMoveTo(ray[0], ray[1]);
        w->PolyLineTo(ray[2], ray[3]);
        flush();
        w->ResetPolyBuffer();
        penValid = false;
        break;
      }
      case 4:
        w->DrawArc(e[0], e[1], e[2], 0, 0, kTwoPi);
        penValid = false;
        result = 1;
        break;
      case 5:
        if (!gapDone) {
          gapDone = true;
          const double s = e[5];
          if (e[2] > 0 && std::fabs(s) * e[2] / 2 - gap > kNear) {
            const double a = gap / e[2];
            const double t = s > 0 ? s / 2 - a : s / 2 + a;
            w->DrawArc(e[0], e[1], e[2], e[3], GEO_SumAngle(e[3], t), t);
            w->DrawArc(e[0], e[1], e[2], GEO_SumAngle(e[4], -t), e[4], t);
          }
        } else {
          w->DrawArc(e[0], e[1], e[2], e[3], e[4], e[5]);
        }
        penValid = false;
        result = 1;
        break;
      case 7: {
        const int align = AlignmentOf(e[5]);
        const CAD_FontStruct* font = w->GetFontRec();
        if (font->Frame != 0 && CurFile)
          CurFile->DrawTextFrame(e[0], e[1], e[2], e[3], e[4], align, font, primScale, drawScale, erase, selected);
        w->DrawText(e[0], e[1], e[2], e[3], e[4], text, align, static_cast<int>(textArg), primScale);
        penValid = false;
        result = 1;
        break;
      }
      case 9:
        w->SelectBrush(p.Color, erase, selected);
        w->DrawPointMark(e[0], e[1]);
        result = 1;
        break;
      case 10:
      case 11:
        flush();
        w->ResetPolyBuffer();
        if (kind == 10)
          w->DrawEllipse(e[0], e[1], e[2], e[3], e[4]);
        else
          w->DrawEllipseArc(e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
        flush();
        w->ResetPolyBuffer();
        penValid = false;
        result = 1;
        break;
      case 12:
        flush();
        w->ResetPolyBuffer();
        if (!spline.xs.empty()) {
          w->PolyMoveTo(spline.xs[0], spline.ys[0]);
          for (size_t k = 1; k < spline.xs.size(); ++k) w->SplineLineTo(spline.xs[k], spline.ys[k]);
        }
        flush();
        w->ResetPolyBuffer();
        penValid = false;
        result = 1;
        break;
      default: break;
    }
  }
  flush();

  // ----- Line-end marks, on an open outline only -----
  if (marks && !path.Empty() && CurFile) {
    double s[2], t[2];
    PathEnds(path, s, t);
    if (Differ(s[0], s[1], t[0], t[1])) {
      const short colour = lstyle.Color != 0 ? static_cast<unsigned char>(lstyle.Color) : p.Color;
      w->SelectBrush(colour, erase, selected);
      const bool textMark =
          lstyle.StartPattern == LPAT_TEXT || lstyle.MiddlePattern == LPAT_TEXT || lstyle.EndPattern == LPAT_TEXT;
      CAD_FontStruct markFont{};
      const CAD_FontStruct* font = nullptr;
      if (textMark && lstyle.Font != 0) {
        w->SelectTextFont(lstyle.Font, colour, erase, selected, primScale);
        markFont = *w->GetFontRec();
        font = &markFont;
      }
      const char codes[3] = {lstyle.StartPattern, lstyle.MiddlePattern, lstyle.EndPattern};
      for (int m = 0; m < 3; ++m) {
        if (codes[m] == LPAT_NOT) continue;
        w->SelectLinePen(p.LStyle, p.Color, erase, selected, 0);
        const CAD_ColorStruct* pen = w->GetPenColorRec();
        if (m == 0)
          CurFile->DrawStartMark(&path, &lstyle, pen, font, primScale, drawScale);
        else if (m == 1)
          CurFile->DrawMiddleMark(&path, &lstyle, pen, font, primScale, drawScale);
        else
          CurFile->DrawEndMark(&path, &lstyle, pen, font, primScale, drawScale);
      }
    }
  }
  return result;
}
