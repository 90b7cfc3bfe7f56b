// Drawing one prim into the current window: pen, brush and gradation from
// its attributes; its outline collected once for the fill, the pattern
// hatching and the line-end marks; its elements drawn (beneath them, in
// hidden mode, the whole prim in the hidden-line style); its stored hatch
// lines with the pattern's pen; pattern hatching over a closed outline and
// the marks along an open one.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/outline.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/display/plotrun.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_spline.h"

namespace {

constexpr double kTwoPi = 6.283185307;
constexpr double kSame = 1e-5;

// Scratch of the painter, one set for the program (painting runs on the
// user-interface thread, one prim at a time). The arrays only grow, so that
// painting allocates nothing once they have the size the drawing needs.
struct PaintScratch {
  // Only the text's terminator is set: the scratch lives at namespace
  // scope, where the rest is zero already; zeroed by the constructor it was
  // eight pages written at every program's start.
  PaintScratch() { text[0] = '\0'; }
  CAD_OutlinePath outline;
  char text[CAD_PRIM_TEXT_SIZE];
  std::vector<double> splineX, splineY;
  int splineCount = 0;
  std::vector<double> curveX, curveY;
  std::vector<int> curveWork;

  // Room for every spline point a run of n records can hold.
  void Reserve(LONG n) {
    size_t need = size_t(std::max<LONG>(n, CAD_SPLINE_POINTS)) + 1;
    if (splineX.size() < need) {
      splineX.resize(need);
      splineY.resize(need);
    }
  }
  int Capacity() const { return int(splineX.size()); }
};

// At namespace scope: a static of the function would be tested for its
// construction at every prim.
PaintScratch g_scratch;
PaintScratch& Scratch() { return g_scratch; }

}  // namespace

char* const CAD_PaintScratchText = g_scratch.text;

namespace {

// A new walk, copied from one made once: made afresh at every prim it is
// zeroed with a string store, which costs more than the copy.
const CAD_PrimTransform& FreshTransform() {
  static const CAD_PrimTransform fresh;
  return fresh;
}

// GetPrimTransform of a prim walked from its own points: without a link
// only the layer's factors come in, set here at every prim of a paint
// without the call. Else (a link, or envelope points asked for) the call.
inline void PrimWalk(CAD_FileData& f, const CAD_PrimRec& prim, bool envelope, CAD_PrimTransform& t, LONG& first,
                     LONG& count) {
  if ((prim.Flags & PRIM_LINK) || (envelope && prim.EnvStart >= 0)) {
    f.GetPrimTransform(&prim, &first, &count, &t, envelope ? 1 : 0, 0, 0);
    return;
  }
  const CAD_LayerTransform& lt = f.LayerTransform();
  t.Linked = 0;
  t.Ratio = lt.Ratio;
  t.OffsetX = lt.OffsetX;
  t.OffsetY = lt.OffsetY;
  t.Rotation = 0;
  t.Cursor = first = prim.PointStart;
  t.Count = count = prim.PointCount;
}

bool Differs(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) > kSame || std::fabs(y1 - y2) > kSame;
}

// The alignment word of a text element: its value plus 0.01, truncated.
int AlignmentOf(double v) {
  v += 0.01;
  if (!std::isfinite(v) || v < -2147483648.0 || v >= 2147483648.0) return 0;
  return int(v);
}

int ClampInt(double v) {
  if (!std::isfinite(v)) return 0;
  return int(std::max(-2147483648.0, std::min(2147483647.0, std::trunc(v))));
}

// Appends the points of the spline through the control points to the
// outline: 10 per control point and one. A spline longer than the
// interpolation takes adds its control polygon instead; one that cannot be
// interpolated adds nothing.
void AppendSpline(PaintScratch& s, int n) {
  if (n < 2) return;
  if (n > SGE_SPLINE_MAX) {
    for (int i = 0; i < n; ++i) s.outline.AddVertex(s.splineX[i], s.splineY[i]);
    return;
  }
  const int m = n * 10;
  if (s.curveX.size() < size_t(m) + 1) {
    s.curveX.resize(size_t(m) + 1);
    s.curveY.resize(size_t(m) + 1);
    s.curveWork.resize(size_t(m) + 1);
  }
  if (SGE_CreateSplin_02(n, s.splineX.data(), s.splineY.data(), m, s.curveX.data(), s.curveY.data(),
                         s.curveWork.data()) != 0)
    return;
  for (int i = 0; i <= m; ++i) s.outline.AddVertex(s.curveX[i], s.curveY[i]);
}

inline bool Plottable(const CAD_WindowData* w) { return CAD_Plottable(w); }

// PolyLineTo for the run of a paint: the point goes straight into a buffer
// that has room while the style is drawn, as PolyLineTo would put it there;
// everything else is PolyLineTo's.
inline void QuickLineTo(CAD_WindowData* w, bool plottable, double x, double y) {
  if (plottable && CAD_PolyBuffer.Count < CAD_POLY_POINTS)
    CAD_StorePolyPoint(CAD_POLY_LINE, x, y);
  else
    w->PolyLineTo(x, y);
}

// PolyMoveTo for the first point of a run on an empty buffer (each pass
// empties it first): nothing to plot before, so the point goes straight in.
inline void QuickMoveTo(CAD_WindowData* w, bool plottable, double x, double y) {
  if (plottable && CAD_PolyBuffer.Count == 0)
    CAD_StorePolyPoint(CAD_POLY_START, x, y);
  else
    w->PolyMoveTo(x, y);
}

// Whether the paint decoder's own step (CAD_DecodePaintCurvePoint) takes a
// record of this code on an unlinked, unturned walk: its tests, on the code
// alone.
bool PaintStepTakes(uint32_t code) {
  constexpr uint32_t kOther = POINT_MOVE | POINT_LINE | RAY_START | RAY_END | POINT_POINT | POINT_WLINE;
  constexpr uint32_t kRoles = CENTER_POINT | CIRCLE_RADIUS | RADIUS_DATA | ARC_ANGLE;
  constexpr uint32_t kTextParts = TEXT_ORIGIN | TEXT_ROTATION | TEXT_RECT_SIZE;
  if (code & kOther) return false;
  if (code & STRING_DATA)
    return !(code & (kRoles | SUNPO_START | SUNPO_END | kTextParts)) && (code & (TEXT_DATA | TEXT_END));
  if (code & kRoles) return true;
  if (code & (SUNPO_START | SUNPO_END)) return false;
  return (code & kTextParts) != 0;
}

}  // namespace

// A text element of the prim drawn (its values e as the decoder left them):
// a number's trailing zeros trimmed when asked for, the prim's font, the
// frame the font puts around it, the text.
// Whether the project has a text's font: within a paint (whose tables stay
// as they are) asked of the table once per font.
static bool HasFont(CAD_FileData& f, const CAD_WindowData& w, uint8_t id) {
  static struct {
    uint64_t paint;
    const CAD_FileData* file;
    bool has;
  } known[256];
  const uint64_t paint = CAD_HeldPaintSerial(w);
  auto& k = known[id];
  if (paint && k.paint == paint && k.file == &f) return k.has;
  const bool has = f.m_fonts.Has(id);
  if (paint) k = {paint, &f, has};
  return has;
}

// A dimension's own figure (figure) was made with the trim already: trimmed
// again it stays as it is, so the tests are left out.
static void DrawTextElement(CAD_FileData& f, CAD_WindowData& w, const CAD_PrimRec& prim, const double* e, char* text,
                            double A, double B, int forceText, int erase, int highlight, bool figure = false) {
  if (!figure && CustmData.GetSetSunpoRound() && CustmData.GetRoundSunpo() > 0 && IsNumberText(text) &&
      std::strchr(text, '.'))
    CAD_TrimDecimalZeros(text);
  if (prim.Font != 0) {
    const short font = HasFont(f, w, prim.Font) ? prim.Font : 1;
    w.SelectTextFontLater(font, prim.Color, erase, highlight, A);
  }
  const int alignment = AlignmentOf(e[5]);
  // The font copied for its frame only: most texts have none.
  if (w.GetFontRec()->Frame != 0) {
    const CAD_FontStruct font = *w.GetFontRec();
    f.DrawTextFrame(e[0], e[1], e[2], e[3], e[4], alignment, &font, A, B, erase, highlight);
  }
  w.DrawText(e[0], e[1], e[2], e[3], e[4], text, alignment, forceText, A);
}

// Whether the paint's own step takes every record of the run.
static bool AllPaintStepTakes(const char* at, size_t step, LONG n) {
  for (LONG k = 0; k < n; ++k, at += step)
    if (!PaintStepTakes(reinterpret_cast<const CAD_PointRec*>(at)->Code)) return false;
  return true;
}

// CAD_DecodePaintCurvePoint's step for a run of records it takes on an
// unlinked, unturned walk, each element drawn as it is completed (the
// element's values in registers, starting from e): 1 when something was
// drawn, else 0. figure: the prim's text is a dimension's figure until a
// piece of text replaces it.
static int DrawElementRun(CAD_FileData& f, CAD_WindowData& w, const CAD_PrimRec& prim, const char* at, size_t step,
                          LONG n, const double* e0, bool figure, double A, double B, int forceText, int erase,
                          int highlight) {
  const CAD_LayerTransform& lt = f.LayerTransform();
  PaintScratch& s = Scratch();
  const double ratio = lt.Ratio, offsetX = lt.OffsetX, offsetY = lt.OffsetY;
  CAD_DecoderState& decoder = f.m_paintDecoder;
  double e[6] = {e0[0], e0[1], e0[2], e0[3], e0[4], e0[5]};
  int result = 0;
  for (LONG k = 0; k < n; ++k, at += step) {
    const CAD_PointRec& rec = *reinterpret_cast<const CAD_PointRec*>(at);
    const uint32_t code = rec.Code;
    int kind = 0;
    if (code & STRING_DATA) {
      figure = figure && rec.Text[0] == '\0';
      CAD_AppendPrimText(decoder, rec, s.text, &f.m_sunpoText);
      if (code & TEXT_END) kind = 7;
    } else {
      double x = rec.X, y = rec.Y;
      if (code & POINT_DATA) x = x * ratio + offsetX, y = y * ratio + offsetY;
      if (code & LENGTH1_DATA) x *= ratio;
      if (code & LENGTH2_DATA) y *= ratio;
      if (code & CENTER_POINT) {
        e[0] = x, e[1] = y;
      } else if (code & CIRCLE_RADIUS) {
        e[2] = x;
        kind = 4;
      } else if (code & RADIUS_DATA) {
        e[2] = x, e[5] = y;
      } else if (code & ARC_ANGLE) {
        e[3] = x, e[4] = y;
        kind = 5;
      } else if (code & TEXT_ORIGIN) {
        e[0] = x, e[1] = y;
        decoder.TextLength = 0;
      } else if (code & TEXT_ROTATION) {
        e[2] = x, e[5] = y;
      } else {
        e[3] = x, e[4] = y;  // the text's box
      }
    }
    if (kind != 0) decoder.Dimension = 0;
    switch (kind) {
      case 4:
        w.DrawArc(e[0], e[1], e[2], 0, 0, kTwoPi);
        result = 1;
        break;
      case 5:
        w.DrawArc(e[0], e[1], e[2], e[3], e[4], e[5]);
        result = 1;
        break;
      case 7:
        DrawTextElement(f, w, prim, e, s.text, A, B, forceText, erase, highlight, figure);
        result = 1;
        break;
      default: break;
    }
  }
  if (CAD_PolyBuffer.Count > 0 ? w.FlushPolyBuffer() : CAD_PolyBuffer.OutputFlag) result = 1;
  return result;
}

// A dimension as the recorders write it (its start and end, then the
// records of its text, which the paint's own step takes), drawn as the
// outline's pass draws it: the line into the buffer as the general decoder
// leaves it there, its figure made from the length in the prim's own
// units, then the text, the buffer plotted last. -1 with nothing done for
// any other run.
static int DrawPlainDimension(CAD_FileData& f, CAD_WindowData& w, const CAD_PrimRec& prim, const char* at, size_t step,
                              LONG n, double A, double B, int forceText, int erase, int highlight) {
  if (n < 2) return -1;
  const CAD_PointRec& start = *reinterpret_cast<const CAD_PointRec*>(at);
  const CAD_PointRec& end = *reinterpret_cast<const CAD_PointRec*>(at + step);
  if (start.Code != (POINT_DATA | SUNPO_START) || end.Code != (POINT_DATA | SUNPO_END) ||
      !AllPaintStepTakes(at + 2 * step, step, n - 2))
    return -1;
  const CAD_LayerTransform& lt = f.LayerTransform();
  const double ratio = lt.Ratio;
  const double e[6] = {start.X * ratio + lt.OffsetX,
                       start.Y * ratio + lt.OffsetY,
                       end.X * ratio + lt.OffsetX,
                       end.Y * ratio + lt.OffsetY,
                       0,
                       0};
  CAD_DecoderState& decoder = f.m_paintDecoder;
  decoder.SunpoX = start.X, decoder.SunpoY = start.Y;
  char* text = Scratch().text;
  CAD_DimensionFigure(std::hypot(end.X - start.X, end.Y - start.Y), CustmData.GetRoundSunpo(),
                      CustmData.GetSetSunpoRound() != 0, text);
  decoder.Dimension = 1;
  w.PolySegMoveTo(e[0], e[1]);
  w.PolySegLineTo(e[2], e[3]);
  return DrawElementRun(f, w, prim, at + 2 * step, step, n - 2, e, true, A, B, forceText, erase, highlight);
}

// The texts, circles and arcs of a prim made of those records alone (text
// parts and strings; centre, radius, radius and sweep, angles), drawn as the
// outline's pass draws them for a prim without fill, pattern, link or marks
// on an unhidden view: the decoder steps each record and a completed
// element is drawn at once. The pass's frame, which such a prim would
// otherwise set up, costs more than the prim. -1 with nothing done when a
// record is of another kind.
int CAD_DrawPlainElements(CAD_FileData& f, CAD_WindowData& w, const CAD_PrimRec& prim, const char* at, size_t step,
                          LONG n, double A, double B, int forceText, int erase, int highlight) {
  if (reinterpret_cast<const CAD_PointRec*>(at)->Code & SUNPO_START)
    return DrawPlainDimension(f, w, prim, at, step, n, A, B, forceText, erase, highlight);
  const CAD_LayerTransform& lt = f.LayerTransform();
  PaintScratch& s = Scratch();
  // (A circle or an arc alone that the held settings draw went to
  // CAD_PlotPlainCurve before: CAD_DrawPrimInto.)
  // A text of one piece as the recorders write it (the commonest text of a
  // drawing: labels): its four records decoded as the loop below decodes
  // them, without the tests of every role at every record.
  if (n == 4) {
    const CAD_PointRec& origin = *reinterpret_cast<const CAD_PointRec*>(at);
    const CAD_PointRec& turn = *reinterpret_cast<const CAD_PointRec*>(at + step);
    const CAD_PointRec& size = *reinterpret_cast<const CAD_PointRec*>(at + 2 * step);
    const CAD_PointRec& piece = *reinterpret_cast<const CAD_PointRec*>(at + 3 * step);
    if (origin.Code == (POINT_DATA | TEXT_ORIGIN) && turn.Code == (ANGLE1_DATA | TEXT_ROTATION) &&
        size.Code == (LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE) && piece.Code == (STRING_DATA | TEXT_END)) {
      s.text[0] = '\0';
      CAD_DecoderState& decoder = f.m_paintDecoder;
      const double ratio = lt.Ratio;
      const double e[6] = {
          origin.X * ratio + lt.OffsetX, origin.Y * ratio + lt.OffsetY, turn.X, size.X * ratio, size.Y * ratio, turn.Y};
      decoder.TextLength = 0;
      CAD_AppendPrimText(decoder, piece, s.text, &f.m_sunpoText);
      decoder.Dimension = 0;
      DrawTextElement(f, w, prim, e, s.text, A, B, forceText, erase, highlight);
      if (CAD_PolyBuffer.Count > 0) w.FlushPolyBuffer();
      return 1;
    }
  }
  if (!AllPaintStepTakes(at, step, n)) return -1;
  s.text[0] = '\0';
  static const double kZero[6] = {0, 0, 0, 0, 0, 0};
  return DrawElementRun(f, w, prim, at, step, n, kZero, false, A, B, forceText, erase, highlight);
}

LONG CAD_FileData::DrawPrim(const CAD_PrimRec* primIn, const CAD_PrimExtRec* extIn, const int* /*view*/, double A,
                            double B, int forceText, int drawMode, int keepFill) {
  return CAD_DrawPrimInto(*this, CurWindow, primIn, extIn, A, B, forceText, drawMode, keepFill);
}

__attribute__((noinline)) LONG CAD_FileData::DrawOutlinedPrim(const CAD_PrimRec* primIn, const CAD_PrimExtRec* extIn,
                                                              double A, double B, int forceText, int drawMode,
                                                              int keepFill, bool prepared) {
  CAD_WindowData* w = CurWindow;
  // The records are worked on as copies: what keep fill clears is the
  // caller's again on every way out. Of the extension only the gradation
  // is read, and only its kind for a prim without one.
  CAD_PrimRec prim = *primIn;
  struct Gradation {
    uint8_t GradKind = 0, GradPattern = 0, GradColor1 = 0, GradColor2 = 0;
    int16_t GradOutline = 0;
    double GradParam = 0.0;
  } ext;
  if (extIn && extIn->GradKind != 0) {
    ext.GradKind = extIn->GradKind;
    ext.GradPattern = extIn->GradPattern;
    ext.GradColor1 = extIn->GradColor1;
    ext.GradColor2 = extIn->GradColor2;
    ext.GradOutline = extIn->GradOutline;
    ext.GradParam = extIn->GradParam;
  }

  const bool filled = prim.Back != 0 || ext.GradKind != 0;
  if (drawMode == 2 && !filled) return -1;
  // A prim drawn without its fill still collects its outline (and the draw
  // modes still see it as filled); its fill is left out rather than painted
  // with the background or with a gradation of another prim.
  const bool fillCleared = filled && !keepFill;
  if (fillCleared) {
    prim.Back = 0;
    ext.GradKind = 0;
  }
  const bool fillDrawn = filled && !fillCleared;

  const int erase = (prim.Flags & (PRIM_DELETE | PRIM_HIDE)) ? 1 : 0;
  const int highlight = (prim.Flags & (PRIM_SELECT | PRIM_HIGHLIGHT)) ? 1 : 0;
  const int selected = (prim.Flags & PRIM_SELECT) ? 1 : 0;
  LONG result = 0;
  auto flush = [&]() {
    if (w->FlushPolyBuffer()) result = 1;
  };

  // ----- Preparation (done by DrawPrim when prepared) -----
  if (!prepared) w->SelectLinePen(prim.LStyle, prim.Color, erase, highlight, 1);
  // The prim's style is read again after other pens replaced it only for
  // its marks (the middle text among them): only then is it copied.
  const CAD_LStyleStruct& penStyle = *w->GetLineStyleRec();
  const bool marks =
      penStyle.StartPattern != LPAT_NOT || penStyle.MiddlePattern != LPAT_NOT || penStyle.EndPattern != LPAT_NOT;
  CAD_LStyleStruct style;
  if (marks)
    style = penStyle;
  else
    style.StartPattern = style.MiddlePattern = style.EndPattern = LPAT_NOT;
  if (prim.Pattern != 0) w->SelectPattern(prim.Pattern);
  if (prepared) {
    // Pen and brush selected, the points tried.
  } else if (ext.GradKind == 0) {
    w->SelectBrush(prim.Back, erase, selected);
  } else {
    w->SelectBrush(ext.GradColor1, erase, selected);
    w->SelectGradBrush(char(ext.GradKind), char(ext.GradPattern), char(ext.GradOutline), ext.GradColor1, ext.GradColor2,
                       ClampInt(ext.GradParam), 0, erase, selected);
  }

  PaintScratch& s = Scratch();
  CAD_OutlinePath& outline = s.outline;
  outline.Clear();
  s.text[0] = '\0';

  // ----- Outline -----
  bool closed = false;
  LONG lastOutline = -1;  // the last record the outline took
  double firstX = -1e10, firstY = -1e10, endX = 1e10, endY = 1e10;
  double earcStartX = 0, earcStartY = 0, earcEndX = 0, earcEndY = 0;  // of the first and last elliptic arc
  if (prim.Pattern != 0 || filled || marks) {
    closed = true;
    bool haveEnd = false;
    if (fillDrawn) w->BeginFill();
    CAD_PrimTransform t = FreshTransform();
    LONG first = 0, count = 0;
    PrimWalk(*this, prim, false, t, first, count);
    s.Reserve(count);
    s.splineCount = 0;
    // A start point: the test that the outline goes on from where it ended,
    // and the first point of an empty outline.
    auto startPoint = [&](double x, double y, bool wasEmpty) {
      if (haveEnd && Differs(endX, endY, x, y)) closed = false;
      if (wasEmpty) firstX = x, firstY = y;
    };
    bool closedCurve = false;
    CAD_DrawElement el;
    for (LONG k = 0; k < count; ++k) {
      const LONG index = first + k;
      char kind = 0;
      if (const CAD_PointRec* rec = cad::At<const CAD_PointRec>(m_points, index)) {
        t.Cursor = index;
        const int curve = CAD_DecodePaintCurvePoint(m_paintDecoder, t, *rec, el, s.text, &m_sunpoText);
        if (curve >= 0) {
          kind = char(curve);
        } else {
          LONG cursor = index;
          kind = ApplyPrimTransformForPaint(&t, rec, &cursor, &el, s.text, &s.splineCount, s.splineX.data(),
                                            s.splineY.data(), s.Capacity());
        }
      }
      lastOutline = index;
      const double* e = el.E;
      const bool wasEmpty = outline.Empty();
      switch (kind) {
        case 1:
          if (fillDrawn) w->FillMoveTo(e[0], e[1]);
          outline.AddVertex(e[0], e[1]);
          startPoint(e[0], e[1], wasEmpty);
          break;
        case 2:
        case 3:
          if (fillDrawn) w->FillLineTo(e[0], e[1]);
          outline.AddVertex(e[2], e[3]);
          endX = e[2], endY = e[3], haveEnd = true;
          break;
        case 8:
          outline.AddVertex(e[0], e[1]);
          startPoint(e[0], e[1], wasEmpty);
          outline.AddVertex(e[2], e[3]);
          endX = e[2], endY = e[3], haveEnd = true;
          break;
        case 4:
          if (filled) {
            if (drawMode == 1) return -1;
            if (fillDrawn) w->FillCircle(e[0], e[1], e[2], prim.Back == 0 ? 1 : 0);
          }
          outline.AddCircle(e[0], e[1], e[2]);
          break;
        case 5: {
          if (fillDrawn) w->FillArc(e[0], e[1], e[2], e[3], e[5]);
          outline.AddArc(e[0], e[1], e[2], e[3], e[5]);
          startPoint(e[0] + e[2] * std::cos(e[3]), e[1] + e[2] * std::sin(e[3]), wasEmpty);
          endX = e[0] + e[2] * std::cos(e[3] + e[5]);
          endY = e[1] + e[2] * std::sin(e[3] + e[5]);
          haveEnd = true;
          break;
        }
        case 10:
          if (filled) {
            if (drawMode == 1) return -1;
            if (fillDrawn) w->FillEllipse(e[0], e[1], e[2], e[3], e[4]);
          }
          outline.AddEllipse(e[0], e[1], e[2], e[3], e[4]);
          break;
        case 11: {
          outline.AddEllipseArc(e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
          double sx, sy, ex, ey;
          if (SGE_EndpEArc_02(e[0], e[1], e[2], e[3], e[4], e[5], e[6], &sx, &sy, &ex, &ey) == 0) {
            startPoint(sx, sy, wasEmpty);
            if (wasEmpty) earcStartX = sx, earcStartY = sy;
            endX = earcEndX = ex, endY = earcEndY = ey, haveEnd = true;
          }
          break;
        }
        case 12: {
          const int n = std::min(s.splineCount, s.Capacity());
          if (Differs(e[0], e[1], firstX, firstY)) {
            closed = false;
          } else if (fillDrawn) {
            if (n <= SGE_SPLINE_MAX) {
              w->FillSpline(n, s.splineX.data(), s.splineY.data());
            } else if (n > 0) {
              // Beyond what the interpolation takes: the control polygon.
              w->FillMoveTo(s.splineX[0], s.splineY[0]);
              for (int i = 1; i < n; ++i) w->FillLineTo(s.splineX[i], s.splineY[i]);
            }
          }
          endX = e[0], endY = e[1], haveEnd = true;
          AppendSpline(s, n);
          break;
        }
        case 13: firstX = e[0], firstY = e[1]; break;
        default: break;
      }
      if (kind == 4 || kind == 10) {
        closedCurve = true;
        break;
      }
      if (kind != 0 && !Differs(endX, endY, firstX, firstY)) break;
    }
    if (!closedCurve && Differs(endX, endY, firstX, firstY)) closed = false;
    if (filled && closed) {
      if (drawMode == 1) return -1;
      if (fillDrawn) {
        const int gradation = (prim.Back == 0 && !erase && !(selected && CAD_HighlightSolid)) ? 1 : 0;
        w->EndFill(gradation);
      }
    }
  }

  // ----- Drawing passes -----
  const LONG hidden = w->GetHiddenMode();
  bool normalFromEnvelope = false;
  if (closed && ext.GradKind != 0 && ext.GradOutline == 0) {
    result = 1;
  } else {
    // The middle text mark's half gap along the first element.
    double gap = 0.0;
    const bool middleText = style.MiddlePattern == LPAT_TEXT;
    if (middleText) {
      CAD_FontStruct font;
      GetFontOrDefault(&font, style.Font != 0 ? style.Font : 1);
      const double n = double(strnlen(style.MiddleText, sizeof style.MiddleText));
      gap = font.SizeType == 2 ? n * font.Width * B / 2 : (A != 0 ? n * font.Width / 2 * B / A : 0.0);
    }
    // The prim's own pen is still selected from the preparation when
    // nothing has drawn since (no outline collected, no pattern): the first
    // pass with that pen need not ask for it again.
    bool penSelected = !(prim.Pattern != 0 || filled || marks);
    auto pass = [&](bool envelope, short lstyle) __attribute__((always_inline)) {
      if (!penSelected || lstyle != prim.LStyle) w->SelectLinePen(lstyle, prim.Color, erase, highlight, 1);
      penSelected = false;
      CAD_PrimTransform t = FreshTransform();
      LONG first = 0, count = 0;
      PrimWalk(*this, prim, envelope, t, first, count);
      const bool fromEnvelope = envelope && prim.EnvStart >= 0;
      C_DIMEXT& table = fromEnvelope ? m_envPoints : m_points;
      s.Reserve(count);
      s.splineCount = 0;
      CAD_PolyBuffer.Count = 0;  // ResetPolyBuffer, inline
      CAD_PolyBuffer.OutputFlag = 0;
      int counter = 0;
      bool hatchPen = false;
      double moveX = 0, moveY = 0;
      CAD_DrawElement el;
      int plottable = -1;  // not asked yet
      // The walk's last point while only plain points came (lastKnown).
      double lastX = 0, lastY = 0;
      bool lastKnown = false;
      for (LONG k = 0; k < count; ++k) {
        const LONG index = first + k;
        // Read in place: a copy on the stack would be read back before its
        // stores have landed, which stalls the loop on every point.
        const CAD_PointRec* at = cad::At<const CAD_PointRec>(table, index);
        if (!at) continue;
        const CAD_PointRec& rec = *at;
        // The prim's stored hatch lines follow its outline: they take the
        // pattern's pen.
        if (prim.Pattern != 0 && ((!fromEnvelope && (prim.Flags & PRIM_HATCHING) && index == lastOutline + 1) ||
                                  (fromEnvelope && !hatchPen && (rec.Code & HATCHING_DATA)))) {
          hatchPen = true;
          flush();
          w->ResetPolyBuffer();
          const CAD_PatternStruct* pat = w->GetPatternRec();
          w->SelectLinePen(pat->LStyle != 0 ? pat->LStyle : prim.LStyle, pat->Color != 0 ? pat->Color : prim.Color,
                           erase, selected, 1);
          plottable = -1;
        }
        // A plain move or line point, decoded here as CAD_DecodePlainPaintPoint
        // decodes it, but from values kept in registers: read back from the
        // element and the walk, where they were stored a moment before, the
        // loads wait on those stores at every point.
        const uint32_t code = rec.Code;
        if (!middleText && (code & (STRING_DATA | POINT_DATA)) == POINT_DATA && (code & (POINT_MOVE | POINT_LINE)) &&
            !t.Linked && !t.Rotation) {
          const double x = rec.X * t.Ratio + t.OffsetX, y = rec.Y * t.Ratio + t.OffsetY;
          if (plottable < 0) plottable = Plottable(w);
          if (code & POINT_MOVE) {
            el.E[0] = x, el.E[1] = y;
            el.Kind = 1;
            QuickMoveTo(w, plottable, x, y);
            moveX = x, moveY = y;
          } else {
            if (!lastKnown) lastX = t.LastX, lastY = t.LastY;
            el.E[0] = lastX, el.E[1] = lastY, el.E[2] = x, el.E[3] = y;
            el.Kind = 2;
            QuickLineTo(w, plottable, x, y);
          }
          t.LastX = lastX = x, t.LastY = lastY = y;
          lastKnown = true;
          m_paintDecoder.Dimension = 0;
          t.Cursor = index + 1;
          ++counter;
          continue;
        }
        lastKnown = false;
        t.Cursor = index;
        const int curve = CAD_DecodePaintCurvePoint(m_paintDecoder, t, rec, el, s.text, &m_sunpoText);
        char kind = curve >= 0 ? char(curve) : CAD_DecodePlainPaintPoint(m_paintDecoder, t, rec, el);
        if (curve < 0 && !kind) {
          LONG cursor = index;
          kind = ApplyPrimTransformForPaint(&t, &rec, &cursor, &el, s.text, &s.splineCount, s.splineX.data(),
                                            s.splineY.data(), s.Capacity());
        }
        double* e = el.E;
        switch (kind) {
          case 1:
            if (plottable < 0) plottable = Plottable(w);
            QuickMoveTo(w, plottable, e[0], e[1]);
            moveX = e[0], moveY = e[1];
            ++counter;
            break;
          case 2:
          case 3:
            if (middleText && counter == 1) {
              // A gap for the text in the middle of the first segment.
              const double L = std::hypot(e[2] - moveX, e[3] - moveY) / 2;
              double x, y;
              if (L - gap > kSame && SGE_PosPntPnt_02(moveX, moveY, e[2], e[3], L - gap, &x, &y) >= 0) {
                w->PolyLineTo(x, y);
                if (SGE_PosPntPnt_02(moveX, moveY, e[2], e[3], L + gap, &x, &y) >= 0) {
                  w->PolyMoveTo(x, y);
                  w->PolyLineTo(e[2], e[3]);
                } else {
                  w->PolyMoveTo(e[2], e[3]);
                }
              } else {
                // The segment is left out; what follows starts at its end.
                w->PolyMoveTo(e[2], e[3]);
              }
            } else {
              if (plottable < 0) plottable = Plottable(w);
              QuickLineTo(w, plottable, e[2], e[3]);
            }
            ++counter;
            break;
          case 4:
            w->DrawArc(e[0], e[1], e[2], 0, 0, kTwoPi);
            result = 1;
            break;
          case 5:
            ++counter;
            if (middleText && counter == 1) {
              const double sweep = e[5];
              const double a = e[2] > 0 ? gap / e[2] : 0.0;
              if (e[2] > 0) {
                const double t2 = sweep > kSame ? sweep / 2 - a : sweep / 2 + a;
                if ((sweep > kSame && t2 > kSame) || (sweep <= kSame && t2 < kSame)) {
                  w->DrawArc(e[0], e[1], e[2], e[3], GEO_SumAngle(e[3], t2), t2);
                  w->DrawArc(e[0], e[1], e[2], GEO_SumAngle(e[4], -t2), e[4], t2);
                }
              }
            } else {
              w->DrawArc(e[0], e[1], e[2], e[3], e[4], e[5]);
            }
            result = 1;
            break;
          case 7:
            DrawTextElement(*this, *w, prim, e, s.text, A, B, forceText, erase, highlight);
            result = 1;
            break;
          case 8:
            w->PolySegMoveTo(e[0], e[1]);
            w->PolySegLineTo(e[2], e[3]);
            break;
          case 9:
            w->SelectBrush(prim.Color, erase, selected);
            w->DrawPointMark(e[0], e[1]);
            result = 1;
            break;
          case 10:
            flush();
            w->ResetPolyBuffer();
            w->DrawEllipse(e[0], e[1], e[2], e[3], e[4]);
            flush();
            break;
          case 11:
            ++counter;
            if (middleText && counter == 1) {
              const double sweep = e[5];
              const double major = std::max(std::fabs(e[2]), std::fabs(e[3]));
              const double a = major > 0 ? gap / major : 0.0;
              double piece = 0, second = 0;
              bool draw = false;
              if (sweep > kSame && sweep + 0.001 > a) {
                piece = sweep / 2 - a, second = GEO_SumAngle(e[4], sweep / 2 + a), draw = true;
              } else if (sweep <= kSame && a < 0.001 - sweep) {
                piece = sweep / 2 + a, second = GEO_SumAngle(e[4], sweep / 2 - a), draw = true;
              }
              if (draw) {
                flush();
                w->ResetPolyBuffer();
                w->DrawEllipseArc(e[0], e[1], e[2], e[3], e[4], piece, e[6]);
                flush();
                w->ResetPolyBuffer();
                w->DrawEllipseArc(e[0], e[1], e[2], e[3], second, piece, e[6]);
                flush();
              }
            } else {
              flush();
              w->ResetPolyBuffer();
              w->DrawEllipseArc(e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
              flush();
            }
            break;
          case 12: {
            flush();
            w->ResetPolyBuffer();
            const int n = std::min(s.splineCount, s.Capacity());
            if (n > 0) {
              w->PolyMoveTo(s.splineX[0], s.splineY[0]);
              for (int i = 1; i < n; ++i) w->SplineLineTo(s.splineX[i], s.splineY[i]);
            }
            flush();
            break;
          }
          case 15: {
            flush();
            w->ResetPolyBuffer();
            double line[4] = {e[0], e[1], e[2], e[3]};
            w->ExtendLineToView(line);
            w->PolyMoveTo(line[0], line[1]);
            w->PolyLineTo(line[2], line[3]);
            flush();
            break;
          }
          default: break;
        }
        if (kind != 1 && kind != 2 && kind != 3) plottable = -1;
      }
      flush();
      return fromEnvelope;
    };
    if ((prim.Flags & PRIM_DOT_HIDE) && hidden != 0 && prim.EnvStart >= 0) pass(false, CustmData.GetHideLineType());
    normalFromEnvelope = pass(hidden != 0, prim.LStyle);
  }

  // ----- Pattern hatching -----
  if (closed && prim.Pattern != 0 && !(prim.Flags & PRIM_HATCHING) && !outline.Empty() &&
      (!normalFromEnvelope || !(prim.Flags & PRIM_HIDE_MYSELF))) {
    const CAD_PatternStruct pat = *w->GetPatternRec();
    w->SelectLinePen(pat.LStyle != 0 ? pat.LStyle : prim.LStyle, pat.Color != 0 ? pat.Color : prim.Color, erase,
                     selected, 1);
    w->BeginHatchRecord();
    PaintHatching(&prim, outline.Count(), outline.Kinds(), outline.Values(), A, B, 0.0, 0);
    w->EndHatchRecord();
    w->SelectLinePen(prim.LStyle, prim.Color, erase, selected, 1);
  }

  // ----- Line-end marks -----
  if (!outline.Empty() && marks) {
    // Where the outline starts and ends; a circle or an ellipse at either
    // end counts as closed.
    auto endOf = [&](int32_t segment, bool atEnd, double* x, double* y) {
      const double* v = outline.Values() + outline.ValueIndex(segment);
      *x = *y = 0.0;
      switch (outline.Kind(segment)) {
        case CAD_PATH_VERTEX: *x = v[0], *y = v[1]; break;
        case CAD_PATH_ARC: {
          const double a = atEnd ? v[3] + v[4] : v[3];
          *x = v[0] + v[2] * std::cos(a), *y = v[1] + v[2] * std::sin(a);
          break;
        }
        case CAD_PATH_ELLIPSE_ARC:
          *x = atEnd ? earcEndX : earcStartX;
          *y = atEnd ? earcEndY : earcStartY;
          break;
        default: break;
      }
    };
    double sx, sy, ex, ey;
    endOf(0, false, &sx, &sy);
    endOf(outline.Count() - 1, true, &ex, &ey);
    if (Differs(sx, sy, ex, ey)) {
      const short markColor = style.Color != 0 ? short(uint8_t(style.Color)) : short(prim.Color);
      w->SelectBrush(markColor, erase, selected);
      CAD_FontStruct font;
      const CAD_FontStruct* markFont = nullptr;
      const bool text =
          style.StartPattern == LPAT_TEXT || style.MiddlePattern == LPAT_TEXT || style.EndPattern == LPAT_TEXT;
      if (text && style.Font != 0) {
        w->SelectTextFont(style.Font, markColor, erase, selected, A);
        font = *w->GetFontRec();
        markFont = &font;
      }
      if (style.StartPattern != LPAT_NOT) {
        w->SelectLinePen(prim.LStyle, prim.Color, erase, selected, 0);
        DrawStartMark(&outline, &style, w->GetPenColorRec(), markFont, A, B);
      }
      if (style.MiddlePattern != LPAT_NOT) {
        w->SelectLinePen(prim.LStyle, prim.Color, erase, selected, 0);
        DrawMiddleMark(&outline, &style, w->GetPenColorRec(), markFont, A, B);
      }
      if (style.EndPattern != LPAT_NOT) {
        w->SelectLinePen(prim.LStyle, prim.Color, erase, selected, 0);
        DrawEndMark(&outline, &style, w->GetPenColorRec(), markFont, A, B);
      }
    }
  }
  return result;
}
