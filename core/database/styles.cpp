// Style look-ups of a project with a fallback to the style of id 1.
#include "core/database/filedata.h"

template <class Table, class Rec>
static LONG OrDefault(Table& t, Rec* out, int16_t id) {
  if (!out) return -1;
  if (t.Get(out, id) == 0) return 0;
  t.Get(out, 1);
  return -1;
}

LONG CAD_FileData::GetFontOrDefault(CAD_FontStruct* out, int16_t id) { return OrDefault(m_fonts, out, id); }
LONG CAD_FileData::GetLStyleOrDefault(CAD_LStyleStruct* out, int16_t id) { return OrDefault(m_lstyles, out, id); }
LONG CAD_FileData::GetPatternOrDefault(CAD_PatternStruct* out, int16_t id) { return OrDefault(m_patterns, out, id); }
LONG CAD_FileData::GetColorOrDefault(CAD_ColorStruct* out, int16_t id) { return OrDefault(m_colors, out, id); }
