// The window's pens and brushes: the device pen of a line style and colour,
// the fill brush of a colour or gradation, and the cache of what is selected
// into the device, so that a run of prims with the same attributes makes
// nothing new. Also the placeholder frames of external objects (images,
// texts and tables placed from files) and their selection handles.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/plotrun.h"

int32_t CAD_PenWidth = 1;

namespace {

COLORREF SystemRgb(LONG id) { return static_cast<COLORREF>(SystemColorTable.GetRgb(static_cast<int16_t>(id))); }

// Floor of a / 2: the middle of two device coordinates, rounded down.
int HalfDown(int a) { return a >= 0 ? a / 2 : -((-a + 1) / 2); }

}  // namespace

CAD_FileData* CAD_WindowData::StyleProject() const {
  if (m_referMode && CurReferFile) return CurReferFile;
  return CurFile;
}

void CAD_WindowData::SetStyleSource(CAD_StyleSource* source) {
  if (source == m_styleSource) return;
  m_styleSource = source;
  ResetGdiCache();
}

void CAD_WindowData::LoadLineStyle(int16_t id) {
  if (m_styleSource) {
    // A style the source lacks is drawn as a plain solid line: the
    // project's record of that id is another style.
    if (m_styleSource->GetLStyle(id, &m_lineStyle) == 0) return;
    std::memset(&m_lineStyle, 0, sizeof m_lineStyle);
    m_lineStyle.Id = id;
    m_lineStyle.LineType = 1;
    return;
  }
  CAD_FileData* f = StyleProject();
  if (!f) return;
  if (f->m_lstyles.Count() > 0) {
    f->GetLStyleOrDefault(&m_lineStyle, id);
    return;
  }
  // A project without line styles: a plain solid line rather than whatever
  // style the copy held before.
  std::memset(&m_lineStyle, 0, sizeof m_lineStyle);
  m_lineStyle.Id = id;
  m_lineStyle.LineType = 1;
}

void CAD_WindowData::LoadColor(CAD_ColorStruct* out, int16_t id) {
  // The copy kept from the same source, when there is one.
  CAD_FileData* project = m_styleSource ? nullptr : StyleProject();
  const void* source = m_styleSource ? static_cast<const void*>(m_styleSource) : project;
  const uint32_t changes = project ? project->m_colors.Changes() : 0;
  ColorCache& cache = m_colorCache;
  if (cache.source != source || cache.changes != changes) {
    std::memset(cache.held, 0, sizeof cache.held);
    std::memset(cache.pen, 0, sizeof cache.pen);
    m_keptPenKey = kNoKeptPen;
    cache.source = source;
    cache.changes = changes;
  }
  const bool cacheable = source && id >= 0 && id < 256;
  if (cacheable && cache.held[id]) {
    *out = cache.rec[id];
    return;
  }
  LoadColorUncached(out, id);
  if (cacheable) {
    cache.rec[id] = *out;
    cache.held[id] = 1;
  }
}

void CAD_WindowData::LoadColorUncached(CAD_ColorStruct* out, int16_t id) {
  if (m_styleSource) {
    if (m_styleSource->GetColor(id, out) == 0) return;
    std::memset(out, 0, sizeof *out);
    out->Id = id;
    return;
  }
  CAD_FileData* f = StyleProject();
  if (!f) return;
  if (f->m_colors.Count() > 0) {
    f->GetColorOrDefault(out, id);
    return;
  }
  std::memset(out, 0, sizeof *out);
  out->Id = id;
}

const void* CAD_WindowData::PenSource(uint32_t* changes) const {
  CAD_FileData* project = m_styleSource ? nullptr : StyleProject();
  *changes = project ? project->m_colors.Changes() : 0;
  return m_styleSource ? static_cast<const void*>(m_styleSource) : project;
}

LONG CAD_WindowData::SelectLinePen(short lstyleId, short colorId, int erase, int highlight, int styled) {
  m_keptPenKey = kNoKeptPen;
  // A style with its own colour draws in it whatever the prim's colour: the
  // pen held is compared by the colour it was made of, so that the prims
  // of such a style reuse it.
  const bool sameStyle = lstyleId == m_lineStyle.Id && styled == m_penWidth;
  // The style, erase, highlight and layer of the pen held: tested once for
  // both answers below.
  const bool sameState =
      sameStyle && erase == m_penErase && highlight == m_penHighlight && m_penLayerStamp == m_workLayerIdx;
  if (sameState) {
    if (m_lineStyle.Color != 0) {
      if (static_cast<unsigned char>(m_lineStyle.Color) == m_penColor.Id) return 0;
    } else if (colorId == m_penColor.Id) {
      return 0;
    } else if (colorId >= 0 && colorId < 256) {
      // Only the colour changed, to one whose plain pen was made before
      // from the colour record held now: that pen again, as the way below
      // would make it (a paint changes colour with nearly every prim). A
      // pen is kept only beside a record held (both are let go together).
      const ColorCache& cache = m_colorCache;
      const HPEN kept = cache.pen[colorId];
      C_GDI* const gdi = CurGdi;
      if (kept && cache.penType[colorId] == m_lineStyle.LineType && !erase &&
          (!highlight || m_printing || !CAD_HighlightSelect) && gdi && !m_rubberMode && !m_wysiwygMode &&
          m_lineStyle.LineType != 6) {
        // PenSource, inline.
        CAD_FileData* project = m_styleSource ? nullptr : StyleProject();
        const void* source = m_styleSource ? static_cast<const void*>(m_styleSource) : project;
        if (source && cache.source == source && cache.changes == (project ? project->m_colors.Changes() : 0)) {
          if (styled == 0) m_lineStyle.LineType = 1;
          if (m_pensHeld && !highlight && styled == 1) m_keptPenKey = KeptPenKey(lstyleId, 0, 0, 1, m_workLayerIdx);
          TakeKeptPen(gdi, colorId);
          return 0;
        }
      }
    }
  }
  // A plain pen, whatever the style's line type.
  const bool plainPen =
      !erase && (!highlight || m_printing || !CAD_HighlightSelect) && CurGdi && !m_rubberMode && !m_wysiwygMode;
  return MakeLinePen(lstyleId, colorId, erase, highlight, styled, sameStyle, plainPen);
}

bool CAD_WindowData::KeptPenHolds(short lstyleId) const {
  uint32_t changes = 0;
  const void* source = PenSource(&changes);
  return CurGdi && !m_rubberMode && !m_wysiwygMode && source && m_colorCache.source == source &&
         m_colorCache.changes == changes && m_lineStyle.Id == lstyleId && m_lineStyle.Color == 0 &&
         m_lineStyle.LineType != 6 && m_penErase == 0 && m_penHighlight == 0 && m_penWidth == 1 &&
         m_penLayerStamp == m_workLayerIdx;
}

// The rest of SelectLinePen in a frame of its own: its answers above then
// save none of the registers this needs.
__attribute__((noinline)) LONG CAD_WindowData::MakeLinePen(short lstyleId, short colorId, int erase, int highlight,
                                                           int styled, bool sameStyle, bool plainPen) {
  // A plain pen: the slot of the style, colour and flag when this paint
  // made that pen before.
  StylePen* slot = nullptr;
  uint32_t changes = 0;
  const void* source = nullptr;
  if (plainPen) {
    source = PenSource(&changes);
    const unsigned h = unsigned(uint16_t(lstyleId)) * 31u + unsigned(uint16_t(colorId)) * 7u + unsigned(styled != 0);
    slot = &m_stylePens[h % kStylePens];
    if (slot->resets == m_gdiCacheResets && slot->source == source && slot->changes == changes && source &&
        slot->style == lstyleId && slot->color == colorId && slot->styled == styled) {
      // The style held already when only the colour changed.
      if (!sameStyle) CAD_CopyRecord(&m_lineStyle, &slot->lineStyle);
      CAD_CopyRecord(&m_penColor, &slot->penColor);
      m_penErase = erase;
      m_penHighlight = highlight;
      m_penWidth = styled;
      m_penLayerStamp = m_workLayerIdx;
      CAD_PenWidth = 1;
      CurGdi->Pen(slot->pen);
      return 0;
    }
  }
  // Whether the pen made may be kept for its colour: judged by the line
  // type of the style held before this one is loaded.
  const bool plain = plainPen && m_lineStyle.LineType != 6;
  if (!sameStyle) LoadLineStyle(lstyleId);
  int16_t colour = colorId;
  if (m_lineStyle.Color != 0) colour = static_cast<unsigned char>(m_lineStyle.Color);
  const bool loaded = colour != m_penColor.Id;
  if (loaded) LoadColor(&m_penColor, colour);

  m_penErase = erase;
  m_penHighlight = highlight;
  m_penWidth = styled;
  m_penLayerStamp = m_workLayerIdx;
  // A plain line whatever the style: no device dashes, no wysiwyg dashing
  // and no transparent rule for what follows.
  if (styled == 0) m_lineStyle.LineType = 1;

  COLORREF rgb;
  if (erase)
    rgb = SystemRgb(m_backColorId);
  else if (highlight && !m_printing && CAD_HighlightSelect)
    rgb = SystemRgb(m_highlightColorId);
  else
    rgb = CAD_Rgb(m_penColor);

  CAD_PenWidth = 1;
  if (CurGdi) {
    // The black pen where no other is made (rubber bands, a pen that could
    // not be made); one selection per change of pen, as a paint changes
    // pens with nearly every prim.
    HPEN pen = nullptr;
    if (!m_rubberMode) {
      if (m_lineStyle.LineType == 6) {
        // Transparent lines stay visible, dotted, while the drawing is
        // edited, and never reach paper or a wysiwyg view.
        if (m_wysiwygMode || m_printing)
          pen = Pen.Null();
        else
          pen = Pen.Create(3, 1, rgb);
      } else if (!m_wysiwygMode) {
        pen = Pen.Create(m_lineStyle.LineType, 0, rgb);
        // Kept for the colour when its record came from the cache just now
        // and the pen is the plain one of it.
        if (pen && loaded && plain && m_lineStyle.Color == 0 && colour >= 0 && colour < 256 &&
            m_colorCache.held[colour]) {
          m_colorCache.pen[colour] = pen;
          m_colorCache.penType[colour] = m_lineStyle.LineType;
        }
      } else {
        int w = 0;
        if (!(m_lineStyle.Flags & 1) && lstyleId != 0 && m_wysiwygLevel != 0)
          w = m_lineStyle.SizeType == 2 ? PaperLengthToDevice(m_lineStyle.Thickness)
                                        : LengthToDevice(m_lineStyle.Thickness);
        if (w < 0) w = 0;
        pen = Pen.Create(1, w, rgb);
        CAD_PenWidth = w;
      }
    }
    m_madePen = pen ? pen : Pen.Black();
    CurGdi->Pen(m_madePen);
  }
  // The fallback record carries id 1; the cache keeps the id asked for.
  if (lstyleId == 0) m_lineStyle.Id = 0;
  // Transparent lines draw by whether the view prints: not kept.
  if (slot && source && m_lineStyle.LineType != 6 && m_madePen) {
    slot->changes = changes;
    slot->resets = m_gdiCacheResets;
    slot->source = source;
    slot->style = lstyleId;
    slot->color = colorId;
    slot->styled = styled;
    slot->pen = m_madePen;
    slot->lineStyle = m_lineStyle;
    slot->penColor = m_penColor;
  }
  return 0;
}

LONG CAD_WindowData::SelectBrushOf(short colorId, int erase, int highlight) {
  // What the brush would be: a project colour, the highlight colour or the
  // background. The cache is keyed on that, so that an erased or
  // highlighted fill after a plain one of the same colour id gets its own
  // brush.
  int source;
  if (erase || colorId == 0)
    source = kBrushBack;
  else if (highlight && !m_printing && CAD_HighlightSelect && CAD_HighlightSolid)
    source = kBrushHighlight;
  else
    source = kBrushProject;
  // A brush colour id of -1 means nothing is cached (after a reset or a
  // new start of the window).
  if (m_brushColor.Id != -1 && source == m_brushSource && (source != kBrushProject || colorId == m_brushColor.Id))
    return 0;

  if (CurGdi) CurGdi->Brush(Brush.Null());
  m_brushColor.Id = -1;
  m_brushSource = -1;
  COLORREF rgb;
  if (source == kBrushProject) {
    LoadColor(&m_brushColor, colorId);
    rgb = CAD_Rgb(m_brushColor);
  } else {
    LONG id = source == kBrushBack ? m_backColorId : m_highlightColorId;
    if (SystemColorTable.Get(&m_brushColor, static_cast<int16_t>(id)) != 0) {
      std::memset(&m_brushColor, 0, sizeof m_brushColor);
      m_brushColor.Id = static_cast<int16_t>(id);
    }
    rgb = SystemRgb(id);
  }
  m_brushSource = source;
  if (CurGdi) CurGdi->Brush(Brush.Create(rgb));
  return 0;
}

LONG CAD_WindowData::SelectGradBrush(char direction, char kind, char flag, short colorA, short colorB, int value1,
                                     int value2, int erase, int highlight) {
  if (!erase && colorA != 0 && colorB != 0) {
    if (!(highlight && !m_printing && CAD_HighlightSelect && CAD_HighlightSolid)) {
      CAD_ColorStruct a = m_brushColor, b = m_brushColor;
      LoadColor(&a, colorA);
      LoadColor(&b, colorB);
      m_gradDirection = direction;
      m_gradKind = kind;
      m_gradFlag = flag;
      m_gradColor1 = CAD_Rgb(a);
      m_gradColor2 = CAD_Rgb(b);
      m_gradValue1 = value1;
      m_gradValue2 = value2;
      return 0;
    }
    SelectBrush(colorA, 0, highlight);
    return 0;
  }
  SelectBrush(0, 1, 0);
  return 0;
}

void CAD_WindowData::GetBoxCorners(double cx, double cy, double width, double height, POINT out[4]) {
  const double hw = width / 2, hh = height / 2;
  const double xs[4] = {cx - hw, cx + hw, cx + hw, cx - hw};
  const double ys[4] = {cy + hh, cy + hh, cy - hh, cy - hh};
  for (int i = 0; i < 4; ++i) {
    int x = 0, y = 0;
    WorldToScreen(xs[i], ys[i], &x, &y, 1);
    out[i].x = x;
    out[i].y = y;
  }
}

// The pen, brush and text colour of a frame: the paper-frame colour to draw
// (with a brush of it when `fill`), the background to erase.
void CAD_WindowData::SelectFrameTools(int draw, int fill) {
  CurGdi->Pen(Pen.Null());
  CurGdi->Brush(Brush.Null());
  COLORREF rgb = draw ? static_cast<COLORREF>(m_paperFrameColor) : SystemRgb(m_backColorId);
  CurGdi->Pen(Pen.Create(1, 1, rgb));
  if (!draw || fill) CurGdi->Brush(Brush.Create(rgb));
  CurGdi->TextColor(rgb);
}

void CAD_WindowData::DrawExternal(double cx, double cy, double width, double height, int draw, int missing) {
  if (!CurGdi || m_drawLayerIdx < 0) return;
  SelectFrameTools(draw, 0);
  POINT p[4];
  GetBoxCorners(cx, cy, width, height, p);
  CurGdi->Polygon(p, 4);
  if (draw) {
    CurGdi->Move(p[3].x, p[3].y);
    CurGdi->Line(p[1].x, p[1].y);
    CurGdi->Move(p[0].x, p[0].y);
    CurGdi->Line(p[2].x, p[2].y);
  }
  CurGdi->Pen(Pen.Black());
  CurGdi->Brush(Brush.Null());
  if (!missing) return;
  SelectTextFont(1, 1, 1, 1, 1.0);
  // The font object keeps the turn of the last text drawn, and a font met
  // again with the same key leaves that turned font in the device.
  UprightTextFont();
  CurGdi->TextColor(draw ? static_cast<COLORREF>(m_paperFrameColor) : SystemRgb(m_backColorId));
  CurGdi->TextStyle(2 | 32);
  CurGdi->TextOutA(HalfDown(p[0].x + p[2].x), HalfDown(p[0].y + p[2].y), "NOT FOUND!", nullptr);
}

void CAD_WindowData::DrawExternalFrame(double cx, double cy, double width, double height, int draw) {
  if (!CurGdi || m_drawLayerIdx < 0) return;
  SelectFrameTools(draw, 1);
  POINT c[4];
  GetBoxCorners(cx, cy, width, height, c);
  // In 64 bits: the corners of a damaged project's frame may lie at the
  // ends of the device range, where their differences and sums overflow.
  const int64_t left = c[0].x, right = c[1].x, top = c[0].y, bottom = c[2].y;
  // Handles grow from each corner into the frame: 5 units, or the whole
  // frame when it is smaller. On screen y grows downwards; a device with y
  // upwards (printing) turns them the other way so they stay inside.
  const int64_t dx = right - left, dy = bottom - top;
  const int64_t hw = (dx < 0 ? -1 : 1) * std::min<int64_t>(dx < 0 ? -dx : dx, 5);
  const int64_t hh = (dy < 0 ? -1 : 1) * std::min<int64_t>(dy < 0 ? -dy : dy, 5);
  // Halves rounded down, as for the other frames.
  const int64_t mx = (left + right) >> 1, my = (top + bottom) >> 1;
  const int64_t at[8][2] = {
      {left, top},
      {mx - hw / 2, top},
      {right - hw, top},
      {right - hw, my - hh / 2},
      {right - hw, bottom - hh},
      {mx - hw / 2, bottom - hh},
      {left, bottom - hh},
      {left, my - hh / 2},
  };
  auto device = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  for (const auto& a : at) {
    const LONG x0 = device(a[0]), y0 = device(a[1]), x1 = device(a[0] + hw), y1 = device(a[1] + hh);
    POINT q[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    CurGdi->Polygon(q, 4);
  }
  CurGdi->Brush(Brush.Null());
  CurGdi->Pen(Pen.Black());
}
