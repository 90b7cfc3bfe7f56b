// Style look-ups of a project with a fallback to the style of id 1, and the
// changes of its font table.
#include <cstdint>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/tables.h"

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

// A text keeps the frame it was measured with until it is marked; a change
// of the font table marks the texts whose font it changes, in one walk.
LONG CAD_FileData::MarkFontTexts(int16_t id) {
  // Whether the table has a font id, asked of it once per id: a missing id
  // would cost the table a walk every time.
  std::vector<int8_t> known;
  auto lacks = [&](int16_t font) {
    if (font < 0) return !m_fonts.Has(font);
    const size_t k = size_t(font);
    if (k >= known.size()) known.resize(k + 1, 0);
    if (known[k] == 0) known[k] = m_fonts.Has(font) ? 1 : 2;
    return known[k] == 2;
  };
  LONG marked = 0;
  const LONG n = m_prims.Count();
  for (LONG i = 0; i < n; ++i) {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    if (!p || p->Font == 0) continue;
    // A font the table lacks is drawn and measured as font 1.
    if (p->Font != id && !(id == 1 && lacks(p->Font))) continue;
    p->Flags |= PRIM_SET_SIZE;
    ++marked;
  }
  if (marked) NotePrimChanged();
  return marked;
}

LONG CAD_FileData::SetFont(const CAD_FontStruct* rec, LONG index) {
  const LONG r = m_fonts.Set(rec, index);
  if (r >= 0) MarkFontTexts(rec->Id);
  return r;
}

LONG CAD_FileData::ModifyFont(const CAD_FontStruct* rec) {
  const LONG r = m_fonts.Modify(rec);
  if (r >= 0) MarkFontTexts(rec->Id);
  return r;
}

LONG CAD_FileData::DeleteFont(int16_t id) {
  const LONG r = m_fonts.Delete(id);
  if (r >= 0) MarkFontTexts(id);
  return r;
}
