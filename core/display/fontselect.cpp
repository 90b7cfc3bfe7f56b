// The window's text font and hatch pattern: the device font and text colour
// of a text prim's font record, and the pattern record a hatch is drawn
// with, each kept in the window so that a run of prims with the same font or
// pattern makes the device font once.
#include <cmath>
#include <cstring>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/plotrun.h"
#include "platform/base/sjis.h"

void CAD_WindowData::LoadFont(int16_t id) {
  if (m_styleSource) {
    // As in a project: font 1 stands in for a font the source lacks.
    if (m_styleSource->GetFont(id, &m_font) == 0 || m_styleSource->GetFont(1, &m_font) == 0) return;
    std::memset(&m_font, 0, sizeof m_font);
    m_font.Id = id;
    return;
  }
  CAD_FileData* f = StyleProject();
  if (f->m_fonts.Count() > 0) {
    if (f->m_fonts.Get(&m_font, id) != 0) f->m_fonts.Get(&m_font, 1);
  } else {
    // A project without fonts: the device's default face, rather than a
    // font left from another project.
    std::memset(&m_font, 0, sizeof m_font);
    m_font.Id = id;
  }
}

void CAD_WindowData::LoadPattern(int16_t id) {
  if (m_styleSource) {
    if (m_styleSource->GetPattern(id, &m_pattern) == 0 || m_styleSource->GetPattern(1, &m_pattern) == 0) {
      m_pattern.Id = id;
      return;
    }
    std::memset(&m_pattern, 0, sizeof m_pattern);
    m_pattern.Id = id;
    return;
  }
  CAD_FileData* f = StyleProject();
  m_pattern.Id = id;
  if (f->m_patterns.Count() > 0) {
    if (f->m_patterns.Get(&m_pattern, id) != 0) f->m_patterns.Get(&m_pattern, 1);
  } else {
    std::memset(&m_pattern, 0, sizeof m_pattern);
    m_pattern.Id = id;
  }
}

// Both forms of the text font selection; later: the device font is left to
// RealizeTextFont.
namespace {

// The fonts chosen in a paint, by font and colour with the rest of what the
// choice reads, and what each choice left: a paint alternating fonts (boxed
// labels beside plain ones) would otherwise look the font up, work out its
// height and copy its face again for nearly every text. A slot holds within
// one hold of a window's paint settings (the project's tables stay as they
// are while it lasts), at one count of the window's cache resets and of the
// colour table's changes; only the user-interface thread paints.
struct FontChoice {
  uint64_t paint = 0;
  LONG resets = 0;
  const CAD_WindowData* window = nullptr;
  const void* source = nullptr;
  uint32_t changes = 0;
  short fontId = 0, colorId = 0;
  int erase = 0, highlight = 0;
  LONG layerStamp = 0;
  double primScale = 0.0;
  COLORREF penRgb = 0, rgb = 0;
  CAD_FontStruct font;
  CAD_WindowData::PendingFont made;
};
constexpr int kFontChoices = 16;
FontChoice g_fontChoices[kFontChoices];

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

LONG CAD_WindowData::ChooseTextFont(short fontId, short colorId, int erase, int highlight, double primScale,
                                    bool later) {
  if (!CurFile && !m_styleSource) return 0;
  if (fontId == m_font.Id && m_fontLayerStamp == m_workLayerIdx && erase == m_fontErase &&
      highlight == m_fontHighlight && colorId == m_fontColorId && std::fabs(primScale - m_fontPrimScale) < 1e-5) {
    // Whoever selects now may draw with the device's font at once.
    if (!later) RealizeTextFont();
    return 0;
  }
  m_fontErase = erase;
  m_fontHighlight = highlight;
  m_fontColorId = colorId;
  m_fontPrimScale = primScale;
  m_fontLayerStamp = m_workLayerIdx;
  // A font chosen before and never made is not wanted any more.
  m_pendingFont.pending = false;

  // The same choice made before in this paint: what it left, the text
  // colour selected as it was.
  const uint64_t paint = CurGdi ? CAD_HeldPaintSerial(*this) : 0;
  const COLORREF penRgb = CAD_Rgb(m_penColor);
  FontChoice* slot = nullptr;
  uint32_t changes = 0;
  const void* source = nullptr;
  if (paint) {
    source = PenSource(&changes);
    slot = &g_fontChoices[(unsigned(uint16_t(fontId)) * 5u + unsigned(uint16_t(colorId))) % kFontChoices];
    if (slot->paint == paint && slot->window == this && slot->resets == m_gdiCacheResets && slot->source == source &&
        slot->changes == changes && slot->fontId == fontId && slot->colorId == colorId && slot->erase == erase &&
        slot->highlight == highlight && slot->layerStamp == m_workLayerIdx && SameBits(slot->primScale, primScale) &&
        slot->penRgb == penRgb) {
      CAD_CopyRecord(&m_font, &slot->font);
      CurGdi->TextColor(slot->rgb);
      CAD_CopyRecord(&m_pendingFont, &slot->made);
      if (!later) RealizeTextFont();
      return 0;
    }
  }

  LoadFont(fontId);
  const CAD_FontStruct& font = m_font;

  COLORREF rgb;
  if (erase) {
    rgb = static_cast<COLORREF>(SystemColorTable.GetRgb(static_cast<int16_t>(m_backColorId)));
  } else if (highlight && !m_printing && CAD_HighlightSelect) {
    rgb = static_cast<COLORREF>(SystemColorTable.GetRgb(static_cast<int16_t>(m_highlightColorId)));
  } else {
    rgb = CAD_Rgb(m_penColor);
    CAD_ColorStruct c;
    if (font.Color != 0) {
      if (m_styleSource) {
        if (m_styleSource->GetColor(font.Color, &c) == 0) rgb = CAD_Rgb(c);
      } else if (StyleProject()->GetColorOrDefault(&c, font.Color) == 0) {
        rgb = CAD_Rgb(c);
      }
    }
  }
  if (!CurGdi) return 0;
  CurGdi->TextColor(rgb);

  // The text ratio limits only change the size when they clamp the display
  // ratio (and never while printing), so the text forms of the conversions
  // give the plain result otherwise.
  int h;
  if (font.SizeType == 1) {
    // A prim layer without a usable scale takes the size as it stands.
    double ratio = std::isfinite(primScale) && primScale > 0 ? GetWorkLayerScale() / primScale : 1.0;
    h = TextLengthToDevice(font.Size * ratio);
  } else {
    h = TextPaperLengthToDevice(font.Size);
  }
  if (h < 1) h = 1;

  PendingFont& p = m_pendingFont;
  static_assert(sizeof p.face == sizeof font.FaceName + 1, "room for the face name and its end");
  sjis::CopyBounded(p.face, sizeof p.face, font.FaceName, strnlen(font.FaceName, sizeof font.FaceName));
  p.height = h;
  p.weight = font.Weight;
  p.italic = font.Italic ? 1 : 0;
  p.widthFactorUsed = font.Frame >= 4 && font.Frame <= 7;
  p.widthFactor = font.WidthFactor;
  p.pending = true;
  if (slot) {
    slot->paint = paint;
    slot->window = this;
    slot->resets = m_gdiCacheResets;
    slot->source = source;
    slot->changes = changes;
    slot->fontId = fontId;
    slot->colorId = colorId;
    slot->erase = erase;
    slot->highlight = highlight;
    slot->layerStamp = m_workLayerIdx;
    slot->primScale = primScale;
    slot->penRgb = penRgb;
    slot->rgb = rgb;
    slot->font = m_font;
    slot->made = p;
  }
  if (!later) RealizeTextFont();
  return 0;
}

LONG CAD_WindowData::SelectTextFont(short fontId, short colorId, int erase, int highlight, double primScale) {
  return ChooseTextFont(fontId, colorId, erase, highlight, primScale, false);
}

LONG CAD_WindowData::SelectTextFontLater(short fontId, short colorId, int erase, int highlight, double primScale) {
  return ChooseTextFont(fontId, colorId, erase, highlight, primScale, true);
}

void CAD_WindowData::RealizeTextFont() {
  PendingFont& p = m_pendingFont;
  if (!p.pending || !CurGdi) return;
  p.pending = false;
  // The stock font first, so that the font being replaced is no longer in
  // the device when the font object deletes it.
  CurGdi->Font(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  HFONT made = p.widthFactorUsed ? Font.Font(p.face, p.height, p.weight, p.italic, 0, p.widthFactor)
                                 : Font.Font(p.face, p.height, p.weight, p.italic, 0);
  if (made) CurGdi->Font(made);
}

LONG CAD_WindowData::SelectPattern(short patternId) {
  if (patternId == m_pattern.Id || (!CurFile && !m_styleSource)) return 0;
  LoadPattern(patternId);
  return 0;
}
