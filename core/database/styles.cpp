// Style look-ups of a project with a fallback to the style of id 1, and the
// changes of its font table.
#include <algorithm>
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
  if (m_fontMarkHolds > 0) {
    if (std::find(m_heldFontMarks.begin(), m_heldFontMarks.end(), id) == m_heldFontMarks.end())
      m_heldFontMarks.push_back(id);
    return 0;
  }
  return MarkTextsOfFonts({id});
}

void CAD_FileData::ReleaseFontMarks() {
  if (m_fontMarkHolds == 0 || --m_fontMarkHolds > 0) return;
  std::vector<int16_t> ids;
  ids.swap(m_heldFontMarks);
  if (!ids.empty()) MarkTextsOfFonts(ids);
}

LONG CAD_FileData::MarkTextsOfFonts(const std::vector<int16_t>& ids) {
  // The changed ids by their 16 bits; font 1 changed also marks the texts
  // whose font the table lacks, each id asked of the table once: a missing
  // id would cost the table a walk every time.
  std::vector<bool> changed(1u << 16, false);
  for (int16_t id : ids) changed[uint16_t(id)] = true;
  const bool one = changed[1];
  std::vector<int8_t> known(1u << 16, 0);
  auto lacks = [&](int16_t font) {
    int8_t& k = known[uint16_t(font)];
    if (k == 0) k = m_fonts.Has(font) ? 1 : 2;
    return k == 2;
  };
  LONG marked = 0;
  const LONG n = m_prims.Count();
  for (LONG i = 0; i < n; ++i) {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    if (!p || p->Font == 0) continue;
    // A font the table lacks is drawn and measured as font 1.
    if (!changed[uint16_t(p->Font)] && !(one && lacks(p->Font))) continue;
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
