// TrueType outlines through the drawing handles: a font opened on a handle
// belongs to that handle's font list; a character's glyph records, contours
// and points come out in the font's own units, points as the steps stored
// in the file. Every value is checked against the file and its tables: a
// glyph, location or walk never leaves its array.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/interface/cdbrecords.h"
#include "platform/mfc/afxcoll.h"

// user_compGlyfData and FNT_POINT are the interface records.

class CTrueTypeFont : public CObject {
 public:
  struct Record {
    uint16_t glyph = 0;      // the outline's glyph (a component's own)
    uint16_t charGlyph = 0;  // the glyph the character maps to
    int16_t contours = 0;
    int16_t box[4] = {};
    std::vector<uint16_t> endPoints;
    std::vector<uint8_t> flags;
    std::vector<int16_t> xs, ys;
    size_t pointCursor = 0, contourCursor = 0;
    uint16_t compFlags = 0;
    int16_t arg1 = 0, arg2 = 0;
    int16_t scale = 0, xScale = 0, yScale = 0, scale01 = 0, scale10 = 0;
  };

  ~CTrueTypeFont() override;
  // Opens and reads the tables; false when the file cannot be opened, lacks
  // a table or is cut short. `noMap` tells that neither character map was.
  bool Open(const char* path, bool& noMap);
  // The character's records: their number, -1 when it cannot be mapped or
  // its glyph cannot be read.
  int SetChar(uint16_t code);
  // The glyph the mapping gives (0 for none; -1 outside the format-0 map).
  int MapChar(uint16_t code) const;
  bool HasFormat0() const { return m_has0; }
  bool HasFormat4() const { return m_has4; }
  uint16_t GlyphCount() const { return m_numGlyphs; }

  const std::vector<Record>& Records() const { return m_records; }
  Record* Current() { return m_current < m_records.size() ? &m_records[m_current] : nullptr; }
  bool Choose(int n);  // counted from 1
  bool Metrics(uint16_t glyph, uint16_t& advance, int16_t& lsb) const;

 private:
  bool ReadU16(uint32_t at, uint16_t& v);
  bool ReadU32(uint32_t at, uint32_t& v);
  bool ReadU8(uint32_t at, uint8_t& v);
  bool ReadSimple(uint16_t glyph, Record& r);
  bool GlyphSpan(uint16_t glyph, uint32_t& start, uint32_t& end) const;

  std::string m_path;
  FILE* m_file = nullptr;
  uint32_t m_length = 0;
  enum { kCmap, kLoca, kHead, kHhea, kHmtx, kMaxp, kGlyf, kTables };
  uint32_t m_offset[kTables] = {};
  uint32_t m_size[kTables] = {};
  bool m_found[kTables] = {};
  bool m_has0 = false, m_has4 = false;
  uint8_t m_map0[256] = {};
  uint16_t m_segX2 = 0;
  std::vector<uint16_t> m_end, m_start, m_rangeOffset, m_glyphIds;
  std::vector<int16_t> m_delta;
  int16_t m_locaFormat = 0;
  uint16_t m_numHMetrics = 0;
  uint16_t m_numGlyphs = 0;
  std::vector<uint16_t> m_advance;
  std::vector<int16_t> m_lsb;
  std::vector<uint32_t> m_loca;
  std::vector<Record> m_records;
  size_t m_current = 0;
};

// The twelve font functions: a drawing handle and a font number first; -123
// for an unknown handle (the library's error -422) or font number.
short InitFont(short handle, const char* path);
short ExitFont(short handle, short font);
short SetCurrentChar(short handle, short font, unsigned short code);
short GetWidth(short handle, short font, unsigned short* advance, short* lsb);
short SetGlyf(short handle, short font, int record);
short GetGlyfData(short handle, short font, user_compGlyfData* data);
short GetContourCount(short handle, short font);
short GetPointCount(short handle, short font);
short GetFirstEndPoint(short handle, short font);
short GetNextEndPoint(short handle, short font);
short GetFirstPoint(short handle, short font, FNT_POINT* point);
short GetNextPoint(short handle, short font, FNT_POINT* point);

namespace kadwix_fuzz {
// A font file opened and every character of both maps walked.
int TrueTypeOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
