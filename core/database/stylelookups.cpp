// Style look-ups of a project by position with a fallback to the style of
// id 1, and its colours as RGB values.
#include "core/database/filedata.h"

namespace {

template <class Table, class Rec>
LONG AtOrDefault(Table& t, Rec* out, LONG index) {
  if (!out) return -1;
  if (t.GetAt(out, index) == 0) return 0;
  // A prim whose style is gone still gets a look.
  t.Get(out, 1);
  return -1;
}

}  // namespace

LONG CAD_FileData::GetFontAtOrDefault(CAD_FontStruct* out, LONG index) { return AtOrDefault(m_fonts, out, index); }
LONG CAD_FileData::GetLStyleAtOrDefault(CAD_LStyleStruct* out, LONG index) {
  return AtOrDefault(m_lstyles, out, index);
}
LONG CAD_FileData::GetPatternAtOrDefault(CAD_PatternStruct* out, LONG index) {
  return AtOrDefault(m_patterns, out, index);
}
LONG CAD_FileData::GetColorAtOrDefault(CAD_ColorStruct* out, LONG index) { return AtOrDefault(m_colors, out, index); }
LONG CAD_FileData::GetColorRgb(int16_t id) { return m_colors.GetRgb(id); }
LONG CAD_FileData::GetColorRgbAt(LONG index) { return m_colors.GetRgbAt(index); }
