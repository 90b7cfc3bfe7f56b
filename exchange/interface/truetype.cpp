// The TrueType reader behind the font functions. Numbers are big-endian and
// read one by one from the file; the metrics and locations are read once at
// opening. A glyph's bytes are read only inside its own location span, a
// mapped glyph beyond the font's glyph count becomes glyph 0, and the walks
// answer -123 past their last entry instead of reading on.
#include "exchange/interface/truetype.h"

#include <cstring>
#include <algorithm>
#include <memory>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/libdrawing.h"
#include "platform/kernel/stdfile.h"
#include "platform/user/msgbox.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

// Loads a TrueType file's tables once, then turns character codes into glyph records that callers
// walk contour by contour and point by point. Open fills the maps, metrics and locations; SetChar
// maps a code, reads the glyph or its components into m_records and selects the first; Choose
// moves the selection. The exported functions find the font by drawing handle and number and work
// on that selected record, so InitFont and SetCurrentChar must come first. The tags here stand in
// the order of the kCmap to kGlyf enum, which indexes the offset, size and found arrays.
const char kTags[][5] = {"cmap", "loca", "head", "hhea", "hmtx", "maxp", "glyf"};

// The 2.14 fixed-point value as a double.
double F2Dot14(int16_t v) { return double(v & 16383) / 16384.0 + double(v >> 14); }

}  // namespace

// Open leaves the stream open when it fails as well as when it succeeds; glyphs are read from it
// later, and closing is left to this destructor.
CTrueTypeFont::~CTrueTypeFont() {
  if (m_file) std::fclose(m_file);
}

bool CTrueTypeFont::ReadU8(uint32_t at, uint8_t& v) {
  if (!m_file || at >= m_length) return false;
  if (std::fseek(m_file, long(at), SEEK_SET) != 0) return false;
  return std::fread(&v, 1, 1, m_file) == 1;
}

// The bound is tested as m_length - at < 2, after at > m_length is ruled out, because at + 2 could
// wrap around for an offset near the top of 32 bits.
bool CTrueTypeFont::ReadU16(uint32_t at, uint16_t& v) {
  unsigned char b[2];
  if (!m_file || at > m_length || m_length - at < 2) return false;
  if (std::fseek(m_file, long(at), SEEK_SET) != 0 || std::fread(b, 1, 2, m_file) != 2) return false;
  v = uint16_t(b[0] << 8 | b[1]);
  return true;
}

bool CTrueTypeFont::ReadU32(uint32_t at, uint32_t& v) {
  uint16_t hi, lo;
  if (!ReadU16(at, hi) || !ReadU16(at + 2, lo)) return false;
  v = uint32_t(hi) << 16 | lo;
  return true;
}

// Reads in order of dependence: the table directory, the glyph count, the character maps, then the
// metrics and locations, whose array sizes come from the glyph count. A false return can leave
// members partly filled, so the object is then fit only for deletion.
bool CTrueTypeFont::Open(const char* path, bool& noMap) {
  noMap = false;
  m_path = path ? path : "";
  m_file = kernel::OpenStream(m_path.c_str(), "rb");
  if (!m_file) return false;
  if (std::fseek(m_file, 0, SEEK_END) != 0) return false;
  const long len = std::ftell(m_file);
  // 12 bytes is the fixed header before the directory. The upper limit keeps each valid position
  // within a signed 32-bit long for fseek.
  if (len < 12 || len > 0x7fffffffL) return false;
  m_length = uint32_t(len);

  uint16_t tables;
  if (!ReadU16(4, tables)) return false;
  for (uint32_t i = 0; i < tables; ++i) {
    // Directory entries are 16 bytes: tag, checksum, offset, length. The checksum at at + 4 is not
    // read. For a tag that occurs twice, the first entry wins through m_found.
    const uint32_t at = 12 + 16 * i;
    char tag[4];
    uint32_t offset, length;
    uint16_t t0, t1;
    if (!ReadU16(at, t0) || !ReadU16(at + 2, t1) || !ReadU32(at + 8, offset) || !ReadU32(at + 12, length))
      return false;
    tag[0] = char(t0 >> 8), tag[1] = char(t0), tag[2] = char(t1 >> 8), tag[3] = char(t1);
    for (int k = 0; k < kTables; ++k)
      if (!m_found[k] && std::memcmp(tag, kTags[k], 4) == 0) {
        m_found[k] = true;
        m_offset[k] = offset;
        // A table reaching past the file is taken to the file's end.
        m_size[k] = offset <= m_length ? std::min(length, m_length - offset) : 0;
      }
  }

  if (!m_found[kMaxp] || !ReadU16(m_offset[kMaxp] + 4, m_numGlyphs)) return false;

  // The character maps: the first of format 4 and the first of format 0.
  uint16_t subtables = 0;
  if (m_found[kCmap] && !ReadU16(m_offset[kCmap] + 2, subtables)) return false;
  for (uint32_t i = 0; i < subtables; ++i) {
    uint32_t rel;
    // A map record is 8 bytes, and its last four give the subtable's offset from the start of
    // cmap, not from the start of the file.
    if (!ReadU32(m_offset[kCmap] + 4 + 8 * i + 4, rel)) return false;
    const uint32_t at = m_offset[kCmap] + rel;
    uint16_t format;
    // A subtable whose format cannot be read is passed over, so another one can still serve;
    // damage inside a chosen subtable fails the whole opening.
    if (!ReadU16(at, format)) continue;
    if (format == 4 && !m_has4) {
      uint16_t length;
      if (!ReadU16(at + 2, length) || !ReadU16(at + 6, m_segX2)) return false;
      // The file stores twice the segment count. The four arrays then follow one another, with a
      // reserved word after the end codes, so p must advance through them in exactly this order.
      const uint32_t seg = m_segX2 / 2u;
      m_end.resize(seg), m_start.resize(seg), m_delta.resize(seg), m_rangeOffset.resize(seg);
      uint32_t p = at + 14;
      for (uint32_t s = 0; s < seg; ++s, p += 2)
        if (!ReadU16(p, m_end[s])) return false;
      p += 2;  // the reserved word
      for (uint32_t s = 0; s < seg; ++s, p += 2)
        if (!ReadU16(p, m_start[s])) return false;
      for (uint32_t s = 0; s < seg; ++s, p += 2) {
        uint16_t d;
        if (!ReadU16(p, d)) return false;
        m_delta[s] = int16_t(d);
      }
      for (uint32_t s = 0; s < seg; ++s, p += 2)
        if (!ReadU16(p, m_rangeOffset[s])) return false;
      // 14 header bytes, the reserved word and four 2-byte arrays come before the glyph ids. With
      // 2 segments and length 40, head is 32 and 4 ids remain; a length below head gives none
      // instead of wrapping.
      const uint32_t head = seg * 8 + 16;
      const uint32_t ids = length > head ? (length - head) / 2 : 0;
      m_glyphIds.resize(ids);
      for (uint32_t k = 0; k < ids; ++k, p += 2)
        if (!ReadU16(p, m_glyphIds[k])) return false;
      m_has4 = true;
    } else if (format == 0 && !m_has0) {
      for (uint32_t k = 0; k < 256; ++k)
        if (!ReadU8(at + 6 + k, m_map0[k])) return false;
      m_has0 = true;
    }
  }
  if (!m_has0 && !m_has4) {
    // No other failure sets this flag, which lets InitFont show its message for this cause alone.
    noMap = true;
    return false;
  }

  for (int k : {kHead, kHhea, kHmtx, kLoca, kGlyf})
    if (!m_found[k]) return false;
  uint16_t locaFormat;
  if (!ReadU16(m_offset[kHead] + 50, locaFormat) || !ReadU16(m_offset[kHhea] + 34, m_numHMetrics)) return false;
  m_locaFormat = int16_t(locaFormat);
  // With no metrics the loop below would read m_advance[-1] for glyph 0.
  if (!m_numHMetrics || !m_numGlyphs) return false;

  // One advance and bearing per glyph; glyphs past the metrics keep the
  // last advance.
  m_advance.resize(m_numGlyphs);
  m_lsb.resize(m_numGlyphs);
  uint32_t p = m_offset[kHmtx];
  for (uint32_t g = 0; g < m_numGlyphs; ++g) {
    uint16_t lsb;
    // Full entries take 4 bytes, the later ones just a 2-byte bearing. With 3 metrics and 5
    // glyphs, p moves 3 * 4 + 2 * 2 = 16 bytes.
    if (g < m_numHMetrics) {
      if (!ReadU16(p, m_advance[g]) || !ReadU16(p + 2, lsb)) return false;
      p += 4;
    } else {
      m_advance[g] = m_advance[g - 1];
      if (!ReadU16(p, lsb)) return false;
      p += 2;
    }
    m_lsb[g] = int16_t(lsb);
  }

  // One entry more than there are glyphs, because a glyph's end is the next glyph's start.
  m_loca.resize(uint32_t(m_numGlyphs) + 1);
  for (uint32_t g = 0; g <= m_numGlyphs; ++g) {
    if (m_locaFormat == 0) {
      uint16_t v;
      if (!ReadU16(m_offset[kLoca] + 2 * g, v)) return false;
      // The short format stores half the offset: 100 in the file means byte 200 of glyf.
      m_loca[g] = uint32_t(v) * 2;
    } else if (!ReadU32(m_offset[kLoca] + 4 * g, m_loca[g])) {
      return false;
    }
  }
  return true;
}

// The byte map is preferred where it exists, unless there is also a segment map and the font has
// more than 256 glyphs, which a byte cannot number. Codes above 255 then give -1 in the byte map,
// while a code missing from the segments gives glyph 0.
int CTrueTypeFont::MapChar(uint16_t code) const {
  int glyph = 0;
  if (m_has0 && !(m_has4 && m_numGlyphs > 256)) {
    if (code > 255) return -1;
    glyph = m_map0[code];
  } else {
    const size_t seg = m_end.size();
    // Segments are sorted by end code, so the first whose end reaches the code is the one
    // candidate; if it starts later, the code lies in a gap.
    size_t s = 0;
    while (s < seg && m_end[s] < code) ++s;
    if (s == seg || m_start[s] > code) return 0;
    if (m_rangeOffset[s] == 0) {
      // The sum is taken modulo 65536: delta -29 and code 65 give glyph 36, and larger deltas wrap
      // as the format intends.
      glyph = uint16_t(m_delta[s] + code);
    } else {
      // The range offset counts bytes from its own slot, so the slots from s to the end are
      // subtracted to index m_glyphIds. With 4 segments, s = 1, offset 6 and a code 2 past the
      // start: 2 + 3 + (1 - 4) = 2.
      const long index = long(code - m_start[s]) + m_rangeOffset[s] / 2 + (long(s) - long(seg));
      if (index < 0 || size_t(index) >= m_glyphIds.size()) return 0;
      glyph = m_glyphIds[size_t(index)];
      // A stored id of 0 means no glyph and must stay 0, so the delta is not applied to it.
      if (glyph) glyph = uint16_t(glyph + m_delta[s]);
    }
  }
  return glyph < m_numGlyphs ? glyph : 0;
}

// Offsets are relative to glyf. Checking the end against m_size, which Open cut to the file, also
// keeps base + end within 32 bits for the readers.
bool CTrueTypeFont::GlyphSpan(uint16_t glyph, uint32_t& start, uint32_t& end) const {
  if (glyph >= m_numGlyphs) return false;
  start = m_loca[glyph];
  end = m_loca[glyph + 1u];
  return start <= end && end <= m_size[kGlyf];
}

bool CTrueTypeFont::ReadSimple(uint16_t glyph, Record& r) {
  r.glyph = glyph;
  uint32_t start, end;
  if (!GlyphSpan(glyph, start, end)) return false;
  if (start == end) return true;  // an empty glyph: no contours
  const uint32_t base = m_offset[kGlyf];
  // The lambdas below test against this end, so a damaged glyph fails instead of taking bytes of
  // its neighbour.
  const uint32_t limit = base + end;
  uint32_t p = base + start;
  auto u16 = [&](uint16_t& v) {
    if (p + 2 > limit || !ReadU16(p, v)) return false;
    p += 2;
    return true;
  };
  auto u8 = [&](uint8_t& v) {
    if (p + 1 > limit || !ReadU8(p, v)) return false;
    ++p;
    return true;
  };
  uint16_t v;
  if (!u16(v)) return false;
  r.contours = int16_t(v);
  for (int16_t& b : r.box) {
    if (!u16(v)) return false;
    b = int16_t(v);
  }
  // A component that is itself a composite gives no outline of its own.
  if (r.contours <= 0) {
    r.contours = 0;
    return true;
  }
  r.endPoints.resize(size_t(r.contours));
  for (uint16_t& e : r.endPoints)
    if (!u16(e)) return false;
  // End points are point indexes, so the last one plus one is the point count: ends 3 and 7 mean 8
  // points.
  const size_t points = size_t(r.endPoints.back()) + 1;
  uint16_t instructions;
  if (!u16(instructions) || limit - p < instructions) return false;
  p += instructions;
  while (r.flags.size() < points) {
    uint8_t f;
    if (!u8(f)) return false;
    r.flags.push_back(f);
    // Bit 8 announces a byte with the number of further copies: 0x09 then 0x03 gives four flags of
    // 0x09. The cap at points keeps the flags as long as xs and ys.
    if (f & 8) {
      uint8_t repeat;
      if (!u8(repeat)) return false;
      for (unsigned k = 0; k < repeat && r.flags.size() < points; ++k) r.flags.push_back(f);
    }
  }
  // Decodes one axis. With the short bit a single byte follows and the same bit is its sign, so 5
  // becomes 5 or -5; without it, the same bit means a step of 0 with no bytes, otherwise a signed
  // word follows.
  auto steps = [&](std::vector<int16_t>& out, uint8_t shortBit, uint8_t sameBit) {
    out.resize(points);
    for (size_t k = 0; k < points; ++k) {
      const uint8_t f = r.flags[k];
      if (f & shortBit) {
        uint8_t b;
        if (!u8(b)) return false;
        out[k] = int16_t((f & sameBit) ? b : -b);
      } else if (f & sameBit) {
        out[k] = 0;
      } else {
        uint16_t w;
        if (!u16(w)) return false;
        out[k] = int16_t(w);
      }
    }
    return true;
  };
  // The file holds the x steps before the y steps, and && evaluates left to right, so this order
  // keeps p in place.
  return steps(r.xs, 2, 16) && steps(r.ys, 4, 32);
}

int CTrueTypeFont::SetChar(uint16_t code) {
  const int mapped = MapChar(code);
  // Returns before the clearing below, so a code that cannot be mapped leaves the previous
  // character's records selected.
  if (mapped < 0) return -1;
  const uint16_t glyph = uint16_t(mapped);
  m_records.clear();
  m_current = 0;
  uint32_t start, end;
  if (!GlyphSpan(glyph, start, end)) return -1;
  Record whole;
  whole.glyph = whole.charGlyph = glyph;
  // A glyph without an outline, such as a space, still gets one record, so GetWidth can find its
  // metrics.
  if (start == end) {
    m_records.push_back(whole);
    return 1;
  }
  const uint32_t base = m_offset[kGlyf];
  const uint32_t limit = base + end;
  uint16_t count;
  // 10 bytes hold the contour count and the four box values; a positive count marks a simple
  // glyph, and the rest are read as composites.
  if (start + 10 > end || !ReadU16(base + start, count)) return -1;
  if (int16_t(count) > 0) {
    if (!ReadSimple(glyph, whole)) return -1;
    whole.charGlyph = glyph;
    m_records.push_back(std::move(whole));
    return 1;
  }
  uint32_t p = base + start + 10;
  auto u16 = [&](uint16_t& v) {
    if (p + 2 > limit || !ReadU16(p, v)) return false;
    p += 2;
    return true;
  };
  uint16_t flags = 0;
  // TrueType numbers the points of a glyph, its components' together, in
  // 16 bits: more is damage. Without the bound, a few kilobytes of
  // components naming one glyph of 65535 points made gigabytes of points.
  size_t points = 0;
  // One record per component. Bit 1 selects word arguments over two packed in one word; bits 8, 64
  // and 128 select one, two or four scale values; bit 32 says another component follows. Any
  // failed read clears the list, so no half-built character remains.
  do {
    Record r;
    uint16_t component, a, b;
    if (!u16(flags) || !u16(component)) return m_records.clear(), -1;
    if (flags & 1) {
      if (!u16(a) || !u16(b)) return m_records.clear(), -1;
      r.arg1 = int16_t(a), r.arg2 = int16_t(b);
    } else {
      if (!u16(a)) return m_records.clear(), -1;
      r.arg1 = int16_t(a >> 8), r.arg2 = int16_t(a & 0xff);
    }
    uint16_t s[4];
    if (flags & 8) {
      if (!u16(s[0])) return m_records.clear(), -1;
      r.scale = int16_t(s[0]);
    } else if (flags & 64) {
      if (!u16(s[0]) || !u16(s[1])) return m_records.clear(), -1;
      r.xScale = int16_t(s[0]), r.yScale = int16_t(s[1]);
    } else if (flags & 128) {
      for (uint16_t& w : s)
        if (!u16(w)) return m_records.clear(), -1;
      r.xScale = int16_t(s[0]), r.scale01 = int16_t(s[1]), r.scale10 = int16_t(s[2]), r.yScale = int16_t(s[3]);
    }
    if (!ReadSimple(component, r)) return m_records.clear(), -1;
    points += r.xs.size();
    if (points > 65535) return m_records.clear(), -1;
    // ReadSimple put the component into r.glyph; the composite's own number goes here, since
    // GetWidth looks up the metrics by it.
    r.charGlyph = glyph;
    r.compFlags = flags;
    m_records.push_back(std::move(r));
  } while (flags & 32);
  return int(m_records.size());
}

bool CTrueTypeFont::Choose(int n) {
  if (n < 1 || size_t(n) > m_records.size()) return false;
  m_current = size_t(n - 1);
  return true;
}

bool CTrueTypeFont::Metrics(uint16_t glyph, uint16_t& advance, int16_t& lsb) const {
  if (glyph >= m_advance.size()) return false;
  advance = m_advance[glyph];
  lsb = m_lsb[glyph];
  return true;
}

// ---------------------------------------------------------------- the functions

namespace {

constexpr short kFail = -123;

// The handle's font, or null. `complain`: a bad font number shows the box.
CTrueTypeFont* FontOf(short handle, short font, bool complain, CLibDrawing** lib = nullptr) {
  CLibDrawing* d = KDW_DrawingOfHandle(handle);
  if (lib) *lib = d;
  if (!d) return nullptr;
  // The font number is an index into the drawing's list. A slot emptied by ExitFont gives null
  // like a number out of range; an unknown handle returns earlier, without the message box.
  CObArray& fonts = d->Fonts();
  CTrueTypeFont* f = font >= 0 && font < fonts.GetSize() ? static_cast<CTrueTypeFont*>(fonts[font]) : nullptr;
  if (!f && complain) MessageBoxA(nullptr, "Invalid Handle Passed", nullptr, MB_OK);
  return f;
}

}  // namespace

short InitFont(short handle, const char* path) {
  CLibDrawing* lib = KDW_DrawingOfHandle(handle);
  if (!lib) return kFail;
  CObArray& fonts = lib->Fonts();
  auto* font = new CTrueTypeFont;
  const int number = fonts.Add(font);
  lib->m_lastFont = short(number);
  bool noMap = false;
  if (!path || !font->Open(path, noMap)) {
    if (noMap) MessageBoxA(nullptr, "Cmap table format0 and format4 not found", nullptr, MB_OK);
    // The font was just added at the end, so removing it shifts no other font's number.
    fonts.RemoveAt(number);
    delete font;
    return kFail;
  }
  return short(number);
}

short ExitFont(short handle, short font) {
  CLibDrawing* lib = nullptr;
  CTrueTypeFont* f = FontOf(handle, font, false, &lib);
  if (!f) return kFail;
  delete f;
  // The slot is emptied, not removed, so the numbers of later fonts stay valid and a second
  // ExitFont gets -123.
  lib->Fonts()[font] = nullptr;
  return 0;
}

short SetCurrentChar(short handle, short font, unsigned short code) {
  CTrueTypeFont* f = FontOf(handle, font, false);
  if (!f) return kFail;
  const int n = f->SetChar(code);
  return n < 0 ? kFail : short(n);
}

short GetWidth(short handle, short font, unsigned short* advance, short* lsb) {
  CTrueTypeFont* f = FontOf(handle, font, false);
  if (!f || f->Records().empty()) return kFail;
  uint16_t a;
  int16_t l;
  // The advance belongs to the whole character, whichever component SetGlyf selected; record 0
  // serves because the records share one charGlyph.
  if (!f->Metrics(f->Records()[0].charGlyph, a, l)) return kFail;
  if (advance) *advance = a;
  if (lsb) *lsb = l;
  return 0;
}

short SetGlyf(short handle, short font, int record) {
  CTrueTypeFont* f = FontOf(handle, font, false);
  return f && f->Choose(record) ? 0 : kFail;
}

short GetGlyfData(short handle, short font, user_compGlyfData* data) {
  CTrueTypeFont* f = FontOf(handle, font, false);
  CTrueTypeFont::Record* r = f ? f->Current() : nullptr;
  if (!r || !data) return kFail;
  if (r->compFlags & 8) data->scaleType = 1;
  else if (r->compFlags & 64) data->scaleType = 2;
  else if (r->compFlags & 128) data->scaleType = 3;
  data->argument1 = r->arg1;
  data->argument2 = r->arg2;
  // The value is split into a signed whole part and a fraction: 0x6000 gives 0.5 + 1 = 1.5, and
  // 0xFFFF gives 16383/16384 - 1. A scale absent from the file comes out as 0.0, not 1.0.
  data->scale = F2Dot14(r->scale);
  data->xScale = F2Dot14(r->xScale);
  data->yScale = F2Dot14(r->yScale);
  data->scale01 = F2Dot14(r->scale01);
  data->scale10 = F2Dot14(r->scale10);
  return 0;
}

short GetContourCount(short handle, short font) {
  CTrueTypeFont* f = FontOf(handle, font, true);
  CTrueTypeFont::Record* r = f ? f->Current() : nullptr;
  return r ? r->contours : kFail;
}

short GetPointCount(short handle, short font) {
  CTrueTypeFont* f = FontOf(handle, font, true);
  CTrueTypeFont::Record* r = f ? f->Current() : nullptr;
  if (!r) return kFail;
  // A record without contours, such as an empty glyph, answers 0; -123 means no record is
  // selected.
  return r->endPoints.empty() ? 0 : short(r->endPoints.back() + 1);
}

short GetFirstEndPoint(short handle, short font) {
  CTrueTypeFont* f = FontOf(handle, font, true);
  CTrueTypeFont::Record* r = f ? f->Current() : nullptr;
  if (!r || r->endPoints.empty()) return kFail;
  r->contourCursor = 0;
  return short(r->endPoints[0]);
}

short GetNextEndPoint(short handle, short font) {
  CTrueTypeFont* f = FontOf(handle, font, true);
  CTrueTypeFont::Record* r = f ? f->Current() : nullptr;
  // The cursor stays put at the end, so further calls keep failing until GetFirstEndPoint resets
  // it. With ends 3 and 7, the first call gives 3, the next 7, then -123.
  if (!r || r->contourCursor + 1 >= r->endPoints.size()) return kFail;
  return short(r->endPoints[++r->contourCursor]);
}

namespace {
// The caller guarantees at < xs.size(); ReadSimple gives flags, xs and ys equal lengths. The
// values are steps, so (10, 5) followed by (-3, 0) puts the second point at (7, 5).
short FillPoint(CTrueTypeFont::Record& r, size_t at, FNT_POINT* point) {
  if (!point) return kFail;
  point->x = r.xs[at];
  point->y = r.ys[at];
  point->onCurve = int16_t(r.flags[at] & 1);
  return 0;
}
}  // namespace

short GetFirstPoint(short handle, short font, FNT_POINT* point) {
  CTrueTypeFont* f = FontOf(handle, font, true);
  CTrueTypeFont::Record* r = f ? f->Current() : nullptr;
  if (!r || r->xs.empty()) return kFail;
  r->pointCursor = 0;
  return FillPoint(*r, 0, point);
}

short GetNextPoint(short handle, short font, FNT_POINT* point) {
  CTrueTypeFont* f = FontOf(handle, font, true);
  CTrueTypeFont::Record* r = f ? f->Current() : nullptr;
  // The point cursor is separate from the contour cursor, so both walks can run side by side on
  // one record.
  if (!r || r->pointCursor + 1 >= r->xs.size()) return kFail;
  return FillPoint(*r, ++r->pointCursor, point);
}

namespace kadwix_fuzz {

int TrueTypeOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    CTrueTypeFont f;
    bool noMap;
    if (!f.Open(winpath::ToWindows(path).c_str(), noMap)) return;
    // Every code of the smaller map, and a spread over the larger one.
    const unsigned last = f.HasFormat4() ? 65535u : 255u;
    // Steps by 1 up to 512 and by 97 after that. The counter is unsigned, not 16-bit, so it can
    // pass 65535 and end the loop.
    for (unsigned code = 0; code <= last; code += code < 512 ? 1 : 97) {
      const int n = f.SetChar(uint16_t(code));
      for (int k = 1; k <= n; ++k) {
        f.Choose(k);
        CTrueTypeFont::Record* r = f.Current();
        // volatile keeps the compiler from dropping the sums, and with them the array reads this
        // walk exists to make.
        volatile long sum = 0;
        for (size_t i = 0; i < r->xs.size(); ++i) sum = sum + r->xs[i] + r->ys[i] + r->flags[i];
        for (uint16_t e : r->endPoints) sum = sum + e;
      }
    }
  });
  return 0;
}

}  // namespace kadwix_fuzz
