/*
 * Loads the symbol tables of an R12 drawing from DWG or DXF into lists of records found by
 * position or name. A DXF record is first turned into DWG record bytes, so one decoder, driven by
 * per-kind field lists, serves both formats, and the writer runs the same lists the other way. A
 * table owns its records, and its methods share a cursor, a name index with a hashed view, and a
 * memo of recent lookups. Code that adds, swaps or removes records must keep these in step.
 */
#include "exchange/r12/r12tables.h"

#include "exchange/r12/r12records.h"
#include "exchange/r12/r12tablefields.h"

#include <cstddef>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/shapetable.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12header.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"

namespace {

const double kPi = 3.141592653589793;

#define OFS(T, m) offsetof(T, m)
// The field lists start at byte 35: the flags at byte 0 and the 32-byte name at byte 1 are common
// to the kinds and are handled outside the lists.
const KDW_R12Field kLayer[] = {{35, F_SHORT, 62, OFS(CDB_LAYER_TBL_type, color), 0},
                               {37, F_LTYPE, 6, OFS(CDB_LAYER_TBL_type, ltype), 0}};
// The dash lengths have no entry here. They are up to 12 doubles from byte 93, right behind the
// pattern length (85 + 8), and CR12LtypeRecord and ParseDxf handle them by hand.
const KDW_R12Field kLtype[] = {{35, F_TEXT, 3, OFS(CDB_LTYPE_TBL_type, description), 48},
                               {83, F_BYTE, 72, OFS(CDB_LTYPE_TBL_type, alignment), 0},
                               {84, F_COUNT, 73, OFS(CDB_LTYPE_TBL_type, dash_count), 0},
                               {85, F_DOUBLE, 40, OFS(CDB_LTYPE_TBL_type, pattern_length), 0}};
// The two font slots must stay adjacent (68 + 64 = 132), because ParseDxf clears both with one
// memset of 128 bytes.
const KDW_R12Field kStyle[] = {{35, F_DOUBLE, 40, OFS(CDB_STYLE_TBL_type, height), 0},
                               {43, F_DOUBLE, 41, OFS(CDB_STYLE_TBL_type, width_factor), 0},
                               {51, F_ANGLE, 50, OFS(CDB_STYLE_TBL_type, oblique), 0},
                               {59, F_UBYTE, 71, OFS(CDB_STYLE_TBL_type, generation), 0},
                               {60, F_DOUBLE, 42, OFS(CDB_STYLE_TBL_type, last_height), 0},
                               {68, F_TEXT, 3, OFS(CDB_STYLE_TBL_type, font_file), 64},
                               {132, F_TEXT, 4, OFS(CDB_STYLE_TBL_type, bigfont_file), 64}};
const KDW_R12Field kView[] = {{35, F_DOUBLE, 40, OFS(CDB_VIEW_TBL_type, view_height), 0},
                              {43, F_POINT, 10, OFS(CDB_VIEW_TBL_type, view_center), 2},
                              {59, F_DOUBLE, 41, OFS(CDB_VIEW_TBL_type, view_width), 0},
                              {67, F_POINT, 11, OFS(CDB_VIEW_TBL_type, view_dir), 3},
                              {93, F_POINT, 12, OFS(CDB_VIEW_TBL_type, target), 3},
                              {117, F_DOUBLE, 42, OFS(CDB_VIEW_TBL_type, lens_length), 0},
                              {133, F_DOUBLE, 43, OFS(CDB_VIEW_TBL_type, front_clip), 0},
                              {141, F_DOUBLE, 44, OFS(CDB_VIEW_TBL_type, back_clip), 0},
                              {125, F_ANGLE, 50, OFS(CDB_VIEW_TBL_type, twist), 0},
                              {149, F_SHORT, 71, OFS(CDB_VIEW_TBL_type, view_mode), 0}};
// The points are split into single doubles, so a coordinate is matched by its own group code. An
// F_POINT instead takes whatever groups follow its x.
const KDW_R12Field kUcs[] = {{35, F_DOUBLE, 10, OFS(CDB_UCS_TBL_type, origin), 0},
                             {43, F_DOUBLE, 20, OFS(CDB_UCS_TBL_type, origin) + 8, 0},
                             {51, F_DOUBLE, 30, OFS(CDB_UCS_TBL_type, origin) + 16, 0},
                             {59, F_DOUBLE, 11, OFS(CDB_UCS_TBL_type, x_axis), 0},
                             {67, F_DOUBLE, 21, OFS(CDB_UCS_TBL_type, x_axis) + 8, 0},
                             {75, F_DOUBLE, 31, OFS(CDB_UCS_TBL_type, x_axis) + 16, 0},
                             {83, F_DOUBLE, 12, OFS(CDB_UCS_TBL_type, y_axis), 0},
                             {91, F_DOUBLE, 22, OFS(CDB_UCS_TBL_type, y_axis) + 8, 0},
                             {99, F_DOUBLE, 32, OFS(CDB_UCS_TBL_type, y_axis) + 16, 0}};
const KDW_R12Field kVport[] = {{35, F_POINT, 10, OFS(CDB_VPORT_TBL_type, lower_left), 2},
                               {51, F_POINT, 11, OFS(CDB_VPORT_TBL_type, upper_right), 2},
                               {131, F_POINT, 12, OFS(CDB_VPORT_TBL_type, view_center), 2},
                               {203, F_POINT, 13, OFS(CDB_VPORT_TBL_type, snap_base), 2},
                               {219, F_POINT, 14, OFS(CDB_VPORT_TBL_type, snap_spacing), 2},
                               {235, F_POINT, 15, OFS(CDB_VPORT_TBL_type, grid_spacing), 2},
                               {91, F_POINT, 16, OFS(CDB_VPORT_TBL_type, view_dir), 3},
                               {67, F_POINT, 17, OFS(CDB_VPORT_TBL_type, target), 3},
                               {123, F_DOUBLE, 40, OFS(CDB_VPORT_TBL_type, view_height), 0},
                               {147, F_DOUBLE, 41, OFS(CDB_VPORT_TBL_type, aspect), 0},
                               {155, F_DOUBLE, 42, OFS(CDB_VPORT_TBL_type, lens_length), 0},
                               {163, F_DOUBLE, 43, OFS(CDB_VPORT_TBL_type, front_clip), 0},
                               {171, F_DOUBLE, 44, OFS(CDB_VPORT_TBL_type, back_clip), 0},
                               {195, F_ANGLE, 50, OFS(CDB_VPORT_TBL_type, snap_angle), 0},
                               {115, F_ANGLE, 51, OFS(CDB_VPORT_TBL_type, twist), 0},
                               {179, F_SHORT, 71, OFS(CDB_VPORT_TBL_type, view_mode), 0},
                               {181, F_SHORT, 72, OFS(CDB_VPORT_TBL_type, circle_zoom), 0},
                               {183, F_SHORT, 73, OFS(CDB_VPORT_TBL_type, fast_zoom), 0},
                               {185, F_SHORT, 74, OFS(CDB_VPORT_TBL_type, ucs_icon), 0},
                               {187, F_SHORT, 75, OFS(CDB_VPORT_TBL_type, snap_on), 0},
                               {189, F_SHORT, 76, OFS(CDB_VPORT_TBL_type, grid_on), 0},
                               {191, F_SHORT, 77, OFS(CDB_VPORT_TBL_type, snap_style), 0},
                               {193, F_SHORT, 78, OFS(CDB_VPORT_TBL_type, snap_isopair), 0}};
#define DIM(dwg, type, code, member, width) \
  { dwg, type, code, OFS(CDB_DIMSTYLE_TBL_type, member), width }
// The text widths must tile the record exactly: 201 + 33 = 234, 234 + 33 = 267, and 267 + 33 =
// 300, where dimclrd begins. A wider text would run into its neighbour.
const KDW_R12Field kDimstyle[] = {
    DIM(169, F_TEXT, 3, dimpost, 16),    DIM(185, F_TEXT, 4, dimapost, 16),  DIM(201, F_TEXT, 5, dimblk, 33),
    DIM(234, F_TEXT, 6, dimblk1, 33),    DIM(267, F_TEXT, 7, dimblk2, 33),   DIM(35, F_DOUBLE, 40, dimscale, 0),
    DIM(43, F_DOUBLE, 41, dimasz, 0),    DIM(51, F_DOUBLE, 42, dimexo, 0),   DIM(59, F_DOUBLE, 43, dimdli, 0),
    DIM(67, F_DOUBLE, 44, dimexe, 0),    DIM(75, F_DOUBLE, 45, dimrnd, 0),   DIM(83, F_DOUBLE, 46, dimdle, 0),
    DIM(91, F_DOUBLE, 47, dimtp, 0),     DIM(99, F_DOUBLE, 48, dimtm, 0),    DIM(107, F_DOUBLE, 140, dimtxt, 0),
    DIM(115, F_DOUBLE, 141, dimcen, 0),  DIM(123, F_DOUBLE, 142, dimtsz, 0), DIM(131, F_DOUBLE, 143, dimaltf, 0),
    DIM(139, F_DOUBLE, 144, dimlfac, 0), DIM(147, F_DOUBLE, 145, dimtvp, 0), DIM(306, F_DOUBLE, 146, dimtfac, 0),
    DIM(314, F_DOUBLE, 147, dimgap, 0),  DIM(155, F_BYTE, 71, dimtol, 0),    DIM(156, F_BYTE, 72, dimlim, 0),
    DIM(157, F_BYTE, 73, dimtih, 0),     DIM(158, F_BYTE, 74, dimtoh, 0),    DIM(159, F_BYTE, 75, dimse1, 0),
    DIM(160, F_BYTE, 76, dimse2, 0),     DIM(161, F_BYTE, 77, dimtad, 0),    DIM(162, F_BYTE, 78, dimzin, 0),
    DIM(163, F_BYTE, 170, dimalt, 0),    DIM(164, F_BYTE, 171, dimaltd, 0),  DIM(165, F_BYTE, 172, dimtofl, 0),
    DIM(166, F_BYTE, 173, dimsah, 0),    DIM(167, F_BYTE, 174, dimtix, 0),   DIM(168, F_BYTE, 175, dimsoxd, 0),
    DIM(300, F_SHORT, 176, dimclrd, 0),  DIM(302, F_SHORT, 177, dimclre, 0), DIM(304, F_SHORT, 178, dimclrt, 0)};
#undef DIM

// The count comes from sizeof, so `fields` must be an array itself and not a pointer to one.
#define KIND(name, size, T, fields) \
  { name, size, OFS(T, flags), fields, sizeof fields / sizeof fields[0] }
// KDW_R12Kind indexes this array by kind number, so the rows must stay in the order of those
// numbers. BLOCK and VX have no list because their classes read the bytes themselves; APPID has
// none because flags and name are all it decodes.
const KDW_R12RecordKind kKinds[KDW_R12_TABLES] = {{nullptr, 45, OFS(CDB_BLOCK_TBL, flags), nullptr, 0},
                                                  KIND("LAYER", 41, CDB_LAYER_TBL_type, kLayer),
                                                  KIND("STYLE", 198, CDB_STYLE_TBL_type, kStyle),
                                                  KIND("LTYPE", 191, CDB_LTYPE_TBL_type, kLtype),
                                                  KIND("VIEW", 153, CDB_VIEW_TBL_type, kView),
                                                  KIND("UCS", 109, CDB_UCS_TBL_type, kUcs),
                                                  KIND("VPORT", 253, CDB_VPORT_TBL_type, kVport),
                                                  {"APPID", 37, OFS(CDB_APPID_TBL_type, flags), nullptr, 0},
                                                  KIND("DIMSTYLE", 324, CDB_DIMSTYLE_TBL_type, kDimstyle),
                                                  {nullptr, 43, OFS(CDB_BLOCK_TBL, flags), nullptr, 0}};
#undef KIND
#undef OFS
const KDW_R12RecordKind kNoKind = {nullptr, 0, 0, nullptr, 0};

double GetF(const unsigned char* p) { return bytes::Reader(p, 8).F64(); }
void PutF(unsigned char* p, double d) {
  // The bits are taken out through memcpy and stored low byte first, whatever the host's own
  // order. 1.0 (0x3FF0000000000000) becomes six zero bytes, then F0 and 3F.
  uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(u >> (8 * i));
}
// The cast back to 16 bits restores the sign: bytes FF FF give 65535 as an int and -1 as the
// result.
int16_t GetS(const unsigned char* p) { return int16_t(p[0] | p[1] << 8); }
void PutS(unsigned char* p, int16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(uint16_t(v) >> 8);
}

// A new zeroed text buffer of the capacity holding the text (cut to fit).
// The bytes of a name that fit `limit`: cut on a character boundary and
// never inside a \U+XXXX or \M+NXXXX escape, which goes whole or not at all.
size_t NameCut(const char* text, size_t limit) {
  const size_t n = sjis::CutLength(text, limit);
  // Steps by character, not by byte: the second byte of a Shift-JIS character can have the value
  // of a backslash and would pass for the start of an escape.
  for (const char* p = text; size_t(p - text) < n; p = sjis::Next(p)) {
    if (p[0] != '\\' || (p[1] != 'U' && p[1] != 'M') || p[2] != '+') continue;
    // \U+XXXX is 7 bytes long and \M+NXXXX is 8.
    const size_t need = p[1] == 'U' ? 7 : 8;
    // With n at 31, a \U+ escape that starts at byte 26 would end at 33, so the cut falls back to
    // 26.
    if (size_t(p - text) + need > n) return size_t(p - text);
  }
  return n;
}
char* NewText(const char* text, size_t capacity) {
  // The capacity includes the terminator and so must be at least 1. A null text gives an empty
  // buffer, not null. The caller releases it with delete[].
  char* b = new char[capacity]();
  if (text) std::memcpy(b, text, NameCut(text, capacity - 1));
  return b;
}
// The slot's text up to its zero byte; null for an empty one.
char* SlotText(const unsigned char* slot, size_t width, size_t capacity) {
  // The width bounds the search because a slot may be filled to its last byte with no zero behind
  // it, as KDW_R12FieldsToDwg can leave it.
  size_t n = 0;
  while (n < width && slot[n]) ++n;
  if (n == 0) return nullptr;
  char* b = new char[capacity]();
  sjis::CopyBounded(b, capacity, reinterpret_cast<const char*>(slot), n);
  return b;
}
void PutSlot(unsigned char* slot, size_t width, const char* text) {
  // Clearing the whole slot first removes the tail of a longer earlier text and leaves the last
  // byte zero: a 32-byte slot takes at most 31 bytes of name. The text must not be null.
  std::memset(slot, 0, width);
  std::memcpy(slot, text, NameCut(text, width - 1));
}

// Numbers of a DXF value: read from the start, blanks skipped.
long ParseLong(const char* s) { return std::strtol(s, nullptr, 10); }
// Text without a number in it reads as 0 here and in ParseLong, so such a value is stored as 0 and
// does not fail the record.
double ParseReal(const char* s) { return std::strtod(s, nullptr); }

template <class T>
T& At(void* record, size_t offset) {
  // Nothing checks the type: T must be the member's real type at that offset, which is why a
  // field's `type` and `exported` have to be changed together.
  return *reinterpret_cast<T*>(static_cast<char*>(record) + offset);
}

// ---------------------------------------------------------------- records

// A record of the eight kinds with DXF names: its exported record is filled
// through the kind's field list.
}  // namespace

// ---------------------------------------------------------------- field lists

int KDW_R12FieldsFromDwg(void* rec, int kind, const unsigned char* dwg) {
  // Decodes the listed fields from a full DWG record of that kind. Text pointers are overwritten
  // without being freed, so the record must not own any texts yet. Flags, name and dash lengths
  // are left to the callers.
  const KDW_R12RecordKind& l = KDW_R12Kind(kind);
  for (size_t i = 0; i < l.count; ++i) {
    const KDW_R12Field& f = l.fields[i];
    const unsigned char* p = dwg + f.dwg;
    switch (f.type) {
      case F_DOUBLE: At<double>(rec, f.exported) = GetF(p); break;
      // Radians to degrees: a stored pi / 2 comes out as 90.
      case F_ANGLE: At<double>(rec, f.exported) = GetF(p) * 180.0 / kPi; break;
      case F_SHORT:
      case F_LTYPE: At<int16_t>(rec, f.exported) = GetS(p); break;
      case F_BYTE:
      // The byte is widened as unsigned, so 200 stays 200 and a dash count can be at most 255.
      case F_COUNT: At<int16_t>(rec, f.exported) = int16_t(p[0]); break;
      case F_UBYTE: At<unsigned char>(rec, f.exported) = p[0]; break;
      case F_TEXT: At<char*>(rec, f.exported) = SlotText(p, size_t(f.width), size_t(f.width)); break;
      case F_POINT:
        // The coordinates lie next to each other on both sides, 8 bytes apart; a width of 3 reads
        // at p, p + 8 and p + 16.
        for (int k = 0; k < f.width; ++k) (&At<double>(rec, f.exported))[k] = GetF(p + 8 * k);
        break;
    }
  }
  return 1;
}

// Meant for a record just copied member by member, whose text pointers still belong to the source.
// They are replaced by own buffers and not freed; freeing them here would take the source's texts
// away.
void KDW_R12CopyFieldTexts(void* rec, int kind) {
  const KDW_R12RecordKind& l = KDW_R12Kind(kind);
  for (size_t i = 0; i < l.count; ++i)
    if (l.fields[i].type == F_TEXT) {
      // A reference to the pointer, so that the assignment below changes the record itself.
      char*& t = At<char*>(rec, l.fields[i].exported);
      t = t ? NewText(t, size_t(l.fields[i].width)) : nullptr;
    }
}

void KDW_R12FreeFieldTexts(void* rec, int kind) {
  const KDW_R12RecordKind& l = KDW_R12Kind(kind);
  for (size_t i = 0; i < l.count; ++i)
    if (l.fields[i].type == F_TEXT) {
      char*& t = At<char*>(rec, l.fields[i].exported);
      delete[] t;
      // Cleared so that a second call finds null, which delete[] ignores.
      t = nullptr;
    }
}

char* KDW_R12NewText(const char* text, size_t capacity) { return NewText(text, capacity); }
size_t KDW_R12NameCut(const char* text, size_t limit) { return NameCut(text, limit); }
char* KDW_R12SlotText(const unsigned char* slot, size_t width, size_t capacity) {
  return SlotText(slot, width, capacity);
}

// ---------------------------------------------------------------- record kinds

int CR12LtypeRecord::FromDwgExtra(const unsigned char* dwg) {
  // A count above the 12 stored lengths takes the 12.
  const int n = m_rec.dash_count;
  // dash_count has to be decoded by the field list before this runs.
  const int take = n > 12 ? 12 : n;
  m_rec.dashes = nullptr;
  if (take > 0) {
    // Room for n lengths and not just the ones read, because the copying methods take dash_count
    // doubles. A count of 20 gives 20 doubles: 12 from the record and 8 zeros.
    m_rec.dashes = new double[size_t(n)]();
    for (int i = 0; i < take; ++i) m_rec.dashes[i] = GetF(dwg + 93 + 8 * i);
  }
  return 1;
}

// Gives this record its own array, so that it does not share the caller's. in.dashes must hold
// dash_count doubles; a count of 0 or a null array leaves null here.
void CR12LtypeRecord::CopyInExtra(const CDB_LTYPE_TBL_type& in) {
  m_rec.dashes = nullptr;
  if (in.dash_count > 0 && in.dashes) {
    m_rec.dashes = new double[size_t(in.dash_count)];
    std::memcpy(m_rec.dashes, in.dashes, sizeof(double) * size_t(in.dash_count));
  }
}

// The new array becomes the receiver's, to be released with delete[]. It can be null beside a
// positive dash_count, when this record holds no lengths.
void CR12LtypeRecord::CopyOutExtra(CDB_LTYPE_TBL_type& out) {
  out.dashes = nullptr;
  if (m_rec.dash_count > 0 && m_rec.dashes) {
    out.dashes = new double[size_t(m_rec.dash_count)];
    std::memcpy(out.dashes, m_rec.dashes, sizeof(double) * size_t(m_rec.dash_count));
  }
}

int CR12StyleRecord::Read(char* groupBuffer) {
  m_fontAsked = false;
  int ok = CR12TableRecord::Read(groupBuffer);
  // The flag is still false when reading failed before the font was looked for. Such a style gets
  // an empty font here, as one whose font cannot be loaded does in LoadStyleFont.
  if (!m_fontAsked && m_drawing && m_drawing->GetShapeTable()) m_drawing->GetShapeTable()->AddEmptyFont();
  return ok;
}

int CR12StyleRecord::FromDwgExtra(const unsigned char*) {
  // Set before loading, whatever the outcome: LoadStyleFont adds the empty font itself on failure,
  // and Read must not add a second one.
  m_fontAsked = true;
  return LoadStyleFont();
}

int CR12StyleRecord::LoadStyleFont() {
  CShapeTable* shapes = m_drawing ? m_drawing->GetShapeTable() : nullptr;
  if (!shapes) return 0;
  // Used when the style names no font file.
  std::string file = "TXT.SHX";
  if (m_rec.font_file && m_rec.font_file[0]) {
    std::string name = m_rec.font_file;
    size_t sep = std::string::npos;
    // Finds the last path separator, stepping by character so that a Shift-JIS second byte equal
    // to a backslash does not split the name.
    for (const char* p = name.c_str(); *p; p = sjis::Next(p))
      if (*p == '\\' || *p == '/' || *p == ':') sep = size_t(p - name.c_str());
    std::string base = sep == std::string::npos ? name : name.substr(sep + 1);
    // The directory is dropped and a missing extension supplied: C:\FONTS\romans becomes
    // romans.shx here and ROMANS.SHX after the upper-casing below.
    file = base.rfind('.') == std::string::npos ? base + ".shx" : base;
    std::vector<char> up(file.begin(), file.end());
    up.push_back(0);
    sjis::ToUpper(up.data());
    file = up.data();
  }
  // Its big font travels with it.
  const char* big = m_rec.bigfont_file && m_rec.bigfont_file[0] ? m_rec.bigfont_file : nullptr;
  // The style's own font is tried first, then TXT.SHX with the same big font. If both fail, an
  // empty font is added and the result is 0.
  if (shapes->LoadFont(file.c_str(), big) || shapes->LoadFont("TXT.SHX", big)) return 1;
  shapes->AddEmptyFont();
  return 0;
}

// The group buffer is not needed: the record comes as DWG bytes, and these are kept as they are
// instead of being decoded into fields.
int CR12VxRecord::Read(char*) {
  if (!ReadDwgRecord(m_dwg)) return 0;
  m_dwg[38] = 0;  // only the low three bytes of the address count
  return 1;
}

const KDW_R12RecordKind& KDW_R12Kind(int kind) { return kind >= 0 && kind < KDW_R12_TABLES ? kKinds[kind] : kNoKind; }

int16_t KDW_R12RecordSize(int kind) { return KDW_R12Kind(kind).dwgSize; }

// Returns a new record that the caller owns until a table takes it, or null for an unknown kind. A
// new kind needs a case here as well as a row in kKinds.
CR12TableRecord* KDW_NewR12Record(CR12Drawing* d, int kind) {
  switch (kind) {
    case KDW_R12_BLOCK: return new CR12BlockRecord(d);
    case KDW_R12_LAYER: return new CR12LayerRecord(d);
    case KDW_R12_STYLE: return new CR12StyleRecord(d);
    case KDW_R12_LTYPE: return new CR12LtypeRecord(d);
    case KDW_R12_VIEW: return new CR12ViewRecord(d);
    case KDW_R12_UCS: return new CR12UcsRecord(d);
    case KDW_R12_VPORT: return new CR12VportRecord(d);
    case KDW_R12_APPID: return new CR12AppidRecord(d);
    case KDW_R12_DIMSTYLE: return new CR12DimstyleRecord(d);
    case KDW_R12_VX: return new CR12VxRecord(d);
    default: return nullptr;
  }
}

// The line-type name a layer was given in DXF, or null for another kind of record or a layer
// without one. The pointer goes stale once that name changes, as in KDW_R12SetLayerLtype.
const char* KDW_R12LayerLtypeName(CR12TableRecord* layer) {
  auto* l = dynamic_cast<CR12LayerRecord*>(layer);
  return l && !l->m_ltypeName.empty() ? l->m_ltypeName.c_str() : nullptr;
}

void KDW_R12SetLayerLtype(CR12TableRecord* layer, int16_t ltype) {
  if (auto* l = dynamic_cast<CR12LayerRecord*>(layer)) {
    static_cast<CDB_LAYER_TBL_type*>(l->Data())->ltype = ltype;
    // The name from the DXF file would contradict the index just set, so it is dropped.
    l->m_ltypeName.clear();
  }
}

// BLOCK and VX records keep their DWG bytes, and the pointer leads into the record itself, so it
// ends with it. Other kinds, and a null record, give null.
unsigned char* KDW_R12DwgBytes(CR12TableRecord* record) {
  if (auto* b = dynamic_cast<CR12BlockRecord*>(record)) return b->DwgRecord();
  if (auto* v = dynamic_cast<CR12VxRecord*>(record)) return v->DwgRecord();
  return nullptr;
}

// ---------------------------------------------------------------- BLOCK records

CR12BlockRecord::CR12BlockRecord(CR12Drawing* d) : CR12TableRecord(d, KDW_R12_BLOCK) {
  // Makes the name pointer null, so the destructor can run on a record that was never read or
  // filled.
  std::memset(static_cast<void*>(&m_rec), 0, sizeof m_rec);
  std::memset(m_dwg, 0, sizeof m_dwg);
}

// Block names are kept whole (an anonymous block's number, a DXF block's
// long name); the DWG slot holds what fits.
char* WholeName(const char* name) {
  // At least 32 bytes, more where needed: a 40-byte name gets a buffer of 41. A null name stays
  // null.
  return name ? NewText(name, std::max<size_t>(32, std::strlen(name) + 1)) : nullptr;
}

CR12BlockRecord::CR12BlockRecord(const CR12BlockRecord& other) : CR12TableRecord(other.m_drawing, KDW_R12_BLOCK) {
  // This copies the name pointer too; the next line must replace it, or both destructors would
  // free the same buffer. The DWG bytes are not taken over but start as zeros.
  m_rec = other.m_rec;
  m_rec.name = WholeName(other.m_rec.name);
  std::memset(m_dwg, 0, sizeof m_dwg);
}

CR12BlockRecord::~CR12BlockRecord() { delete[] m_rec.name; }

int CR12BlockRecord::Read(char*) {
  if (!ReadDwgRecord(m_dwg)) return 0;
  m_dwg[38] = 0;  // only the low three bytes of the block offset count
  m_rec.flags = m_dwg[0];
  // A deleted or nameless block returns 0, with the flags and m_dwg already filled and no name
  // set. LoadDwg still adds such a record.
  if ((m_rec.flags & CDB_FLAG_DELETED) || !m_dwg[1]) return 0;
  m_rec.name = SlotText(m_dwg + 1, 32, 32);
  return 1;
}

// `record` must not be this object's own data, because the old name is freed before the new one is
// read.
void CR12BlockRecord::CopyIn(const void* record) {
  const CDB_BLOCK_TBL& in = *static_cast<const CDB_BLOCK_TBL*>(record);
  delete[] m_rec.name;
  m_rec = in;
  m_rec.name = WholeName(in.name);
  // Just the flags and the name slot follow the new data; the bytes from 33 on keep what they
  // held.
  m_dwg[0] = m_rec.flags;
  PutSlot(m_dwg + 1, 32, m_rec.name ? m_rec.name : "");
}

void CR12BlockRecord::CopyOut(void* record) {
  CDB_BLOCK_TBL& out = *static_cast<CDB_BLOCK_TBL*>(record);
  out = m_rec;
  // The receiver gets a name of its own and must free it. A pointer already in out.name is
  // overwritten, not freed.
  out.name = WholeName(m_rec.name);
}

// ---------------------------------------------------------------- reading records

int16_t CR12TableRecord::NameIs(const char* name) {
  // The comparison is exact, including case. A deleted record matches no name, and one without a
  // name matches the empty string.
  const char* own = NameText();
  return !IsDeleted() && name && std::strcmp(own ? own : "", name) == 0 ? 1 : 0;
}

void CR12TableRecord::GetName(char* out) {
  if (!out) return;
  const char* own = NameText();
  // A deleted or nameless record gives an empty string.
  std::strcpy(out, !IsDeleted() && own ? own : "");
}

int CR12TableRecord::ReadDwgRecord(unsigned char* out) {
  CDrawingFile* f = m_drawing ? m_drawing->GetInputFile() : nullptr;
  const int16_t size = DwgRecordSize();
  if (!f || !out) return 0;
  const int32_t before = f->GetPos();
  // Zeroed first, so that bytes a short read does not reach are zero and not left over from
  // before.
  std::memset(out, 0, size_t(size));
  // Success needs both the read's own result and a position that moved by the full record size, so
  // a record cut off by the end of the file gives 0.
  return f->Read(out, uint32_t(size)) && f->GetPos() - before == size ? 1 : 0;
}

// Both formats end in FromDwgRecord: DWG bytes are read straight in, while for any other file kind
// ParseDxf builds the same bytes from groups. groupBuffer matters for DXF only and may be null for
// DWG.
int CR12TableRecord::Read(char* groupBuffer) {
  std::unique_ptr<unsigned char[]> dwg(new unsigned char[size_t(DwgRecordSize())]());
  const int kind = m_drawing ? m_drawing->FileKind() : KDW_FILE_NONE;
  if (kind == KDW_FILE_DWG) {
    if (!ReadDwgRecord(dwg.get())) return 0;
  } else if (!ParseDxf(dwg.get(), groupBuffer)) {
    return 0;
  }
  return FromDwgRecord(dwg.get());
}

int CR12TableRecord::ParseDxf(unsigned char* dwg, char* groupBuffer) {
  CDrawingFile* f = m_drawing ? m_drawing->GetInputFile() : nullptr;
  if (!dwg || !f || !groupBuffer) return 0;
  std::memset(dwg, 0, size_t(DwgRecordSize()));
  const KDW_R12RecordKind& l = KDW_R12Kind(m_kind);
  char value[kDxfValueSize];
  short code;
  int dash = 0;
  while (m_drawing->ReadDxfGroup(&code, value)) {
    if (code == 0) {
      // Group 0 already belongs to the next record or to ENDTAB. It has been taken from the file,
      // so its value is passed back for LoadDxf to go on from.
      std::strcpy(groupBuffer, value);
      return 1;
    }
    if (code == 2) {
      PutSlot(dwg + 1, 32, value);
      continue;
    }
    if (code == 70) {
      // Only the low byte is kept: 320 would be stored as 64.
      dwg[0] = uint8_t(ParseLong(value));
      continue;
    }
    if (m_kind == KDW_R12_LTYPE && code == 49) {
      // The first 12 lengths go to bytes 93, 101 and so on up to 181; later ones are passed over,
      // as the record has no room for them. The stored count comes from group 73, not from the
      // lengths met here.
      if (dash < 12) PutF(dwg + 93 + 8 * dash, ParseReal(value));
      ++dash;
      continue;
    }
    // The font file's group empties both font slots before it is stored, so a big font counts only
    // if its group 4 comes after group 3.
    if (m_kind == KDW_R12_STYLE && code == 3) std::memset(dwg + 68, 0, 128);
    for (size_t i = 0; i < l.count; ++i) {
      const KDW_R12Field& fd = l.fields[i];
      if (fd.code != code) continue;
      unsigned char* p = dwg + fd.dwg;
      switch (fd.type) {
        case F_DOUBLE: PutF(p, ParseReal(value)); break;
        // Degrees to radians, since the buffer has DWG layout; KDW_R12FieldsFromDwg turns them
        // back on decoding.
        case F_ANGLE: PutF(p, ParseReal(value) * kPi / 180.0); break;
        case F_SHORT: PutS(p, int16_t(ParseLong(value))); break;
        case F_LTYPE: {
          // The line type by name; a later LTYPE table is looked at again
          // once the tables are read.
          CR12Table* lt = m_drawing->GetTable(KDW_R12_LTYPE);
          // -1 marks a line type that is not known yet, or no LTYPE table at all.
          PutS(p, lt ? lt->Find(value) : int16_t(-1));
          // The cast holds because kLayer is the one list with an F_LTYPE field.
          static_cast<CR12LayerRecord*>(this)->m_ltypeName = value;
          break;
        }
        case F_BYTE:
        case F_UBYTE:
        case F_COUNT: p[0] = uint8_t(ParseLong(value)); break;
        case F_TEXT: PutSlot(p, size_t(fd.width), value); break;
        case F_POINT:
          // x by its code; y (and z) from the groups that follow, whatever
          // their codes.
          PutF(p, ParseReal(value));
          // The groups read here are used up, so the outer loop goes on behind the point. If the
          // file ends among them, the record fails.
          for (int k = 1; k < fd.width; ++k) {
            if (!m_drawing->ReadDxfGroup(&code, value)) return 0;
            PutF(p + 8 * k, ParseReal(value));
          }
          break;
      }
      // A group fills one field, so the search through the list stops here.
      break;
    }
  }
  return 0;  // the file ended inside the record
}

// ---------------------------------------------------------------- the table

CR12Table::CR12Table(CR12Drawing* drawing, int16_t kind) : m_drawing(drawing), m_kind(kind) {}

CR12Table::~CR12Table() {
  // The table owns its records. RemoveAll drops just the pointers, so the deletes have to come
  // first.
  for (int i = 0; i < m_records.GetSize(); ++i) delete m_records[i];
  m_records.RemoveAll();
}

CR12TableRecord* CR12Table::GetAt(int16_t index) const {
  // Callers lean on the null for an index out of range: First does so on an empty table.
  return index >= 0 && index < m_records.GetSize() ? static_cast<CR12TableRecord*>(m_records.GetAt(index)) : nullptr;
}

namespace {
// A record read without a name is found by the empty one: a file that
// names nothing in a group refers to it so, and the writers write it so.
const char* IndexedName(CR12TableRecord* r) { return r->NameText() ? r->NameText() : ""; }
}  // namespace

void CR12Table::IndexAdd(int16_t index) {
  // Raised even if nothing gets indexed below, because FindIndexed trusts a remembered result only
  // while this count is unchanged.
  ++m_changes;
  CR12TableRecord* r = GetAt(index);
  if (!r || r->IsDeleted()) return;
  auto it = m_index.find(IndexedName(r));
  if (it == m_index.end()) {
    it = m_index.emplace(IndexedName(r), std::set<int16_t>()).first;
    // The hashed entry borrows from m_index: its key is a view of the stored name and its value
    // points to the stored set. It may therefore not outlive that entry.
    m_hashed.emplace(std::string_view(it->first), &it->second);
  }
  // Records may share a name. The set keeps their indexes in ascending order, so a lookup meets
  // the lowest first.
  it->second.insert(index);
}

const std::set<int16_t>* CR12Table::IndexEntry(const char* name, Memo** slot) const {
  size_t n;
  const size_t at = MemoSlot(name, &n);
  Memo& m = m_memo[at];
  // The memo works in pairs, and flipping the lowest bit gives the partner: slots 6 and 7 belong
  // together. A name can sit in either one, so both are tried before the hash.
  Memo& neighbour = m_memo[at ^ 1];
  for (Memo* s : {&m, &neighbour})
    if (s->entry && Holds(*s, name, n)) {
      if (slot) *slot = s;
      return s->entry;
    }
  auto it = m_hashed.find(std::string_view(name, n));
  // A miss is not remembered and leaves *slot as it was.
  if (it == m_hashed.end()) return nullptr;
  // The name found now takes its own slot; the one there moves beside it.
  if (m.entry) neighbour = m;
  m = MemoOf(it->first, it->second);
  if (slot) *slot = &m;
  return it->second;
}

// Must run while the record is still alive and in its place, since its name leads to the entry;
// ReplaceAt therefore calls it before the delete.
void CR12Table::IndexRemove(int16_t index) {
  ++m_changes;
  // Where the record still bears the name it was indexed under, only that
  // entry changes; a record renamed in place needs the walk of every name.
  CR12TableRecord* r = GetAt(index);
  if (r) {
    auto it = m_index.find(IndexedName(r));
    if (it != m_index.end() && it->second.erase(index)) {
      if (it->second.empty()) {
        // The order matters: the hashed key is a view of it->first and the memo points at the set,
        // so both must let go before the entry is erased.
        m_hashed.erase(std::string_view(it->first));
        ForgetMemo();
        m_index.erase(it);
      }
      return;
    }
  }
  for (auto it = m_index.begin(); it != m_index.end();) {
    // The index may stand under any name here, so it is taken out of each set, and sets left empty
    // go together with their hashed entries.
    it->second.erase(index);
    if (!it->second.empty()) {
      ++it;
      continue;
    }
    m_hashed.erase(std::string_view(it->first));
    ForgetMemo();
    it = m_index.erase(it);
  }
}

void CR12Table::Reindex() {
  // The memo points at sets that the next line destroys.
  ForgetMemo();
  m_index.clear();
  m_hashed.clear();
  for (int i = 0; i < m_records.GetSize(); ++i) IndexAdd(int16_t(i));
}

// Takes ownership of the record and makes it the current one. Duplicate names are accepted.
// Indexes are 16-bit, so the caller must keep the table within 32767 records, as LoadDxf does.
int16_t CR12Table::Add(CR12TableRecord* record) {
  m_cursor = int16_t(m_records.Add(record));
  IndexAdd(m_cursor);
  return m_cursor;
}

void CR12Table::MoveAllTo(CR12Table& to) {
  // `to` must be another table: adding to this one would lengthen the list as fast as the loop
  // walks it. The records now belong to `to`, so they are dropped below without being deleted.
  for (int i = 0; i < m_records.GetSize(); ++i) to.Add(static_cast<CR12TableRecord*>(m_records[i]));
  m_records.RemoveAll();
  ForgetMemo();
  m_index.clear();
  m_hashed.clear();
  m_cursor = 0;
}

// Takes the record out of the list without deleting it, unlike ReplaceAt.
int CR12Table::RemoveAt(int16_t index) {
  if (index < 0 || index >= m_records.GetSize()) return 0;
  m_records.RemoveAt(index);
  // Every record behind it moved: the index is built again.
  Reindex();
  return 1;
}

// On success the old record is deleted and the table owns the new one; on 0 the new one remains
// the caller's. It must not be the record already at that index.
int CR12Table::ReplaceAt(int16_t index, CR12TableRecord* record) {
  if (index < 0 || index >= m_records.GetSize() || !record) return 0;
  IndexRemove(index);
  delete m_records[index];
  m_records[index] = record;
  IndexAdd(index);
  return 1;
}

// First and Next walk with the table's one cursor, which Add and a successful FindIndexed move as
// well. A lookup inside such a walk should use Lookup, which puts the cursor back.
CR12TableRecord* CR12Table::First() {
  m_cursor = 0;
  return GetAt(0);
}

CR12TableRecord* CR12Table::Next() {
  // On the last record the cursor stays where it is. An empty table gives null too, since 0 >= -1.
  if (m_cursor >= m_records.GetSize() - 1) return nullptr;
  return GetAt(++m_cursor);
}

int16_t CR12Table::FindIndexed(const char* name) {
  if (!name) return -1;
  Memo* m = nullptr;
  const std::set<int16_t>* entry = IndexEntry(name, &m);
  if (!entry) return -1;
  // The remembered index is used only if nothing was indexed or unindexed since and the same
  // record still stands there; otherwise the set is searched again.
  if (m->entry == entry && m->found >= 0 && m->changes == m_changes && GetAt(m->found) == m->record) {
    m_cursor = m->found;
    return m->found;
  }
  for (int16_t i : *entry) {
    CR12TableRecord* r = GetAt(i);
    // The name is checked again because a record can be deleted or renamed in place while its
    // index still stands in the set.
    if (r && r->NameIs(name)) {
      if (m->entry == entry) m->record = r, m->changes = m_changes, m->found = i;
      m_cursor = i;
      return i;
    }
  }
  return -1;
}

int16_t CR12Table::Lookup(const char* name) {
  const int16_t keep = m_cursor;
  const int16_t i = Find(name);
  m_cursor = keep;
  return i;
}

// Asks the records themselves, one after another, without index, memo or cursor. It thus finds a
// record renamed in place, which the index still lists under its old name.
int16_t CR12Table::FindByScan(const char* name) {
  for (int i = 0; i < m_records.GetSize(); ++i)
    if (GetAt(int16_t(i))->NameIs(name)) return int16_t(i);
  return -1;
}

// 0 means there is no such index; a deleted record gives 1 with an empty name.
int CR12Table::GetNameAt(int16_t index, char* out) {
  CR12TableRecord* r = GetAt(index);
  if (!r) return 0;
  r->GetName(out);
  return 1;
}

int CR12Table::HasName(CR12TableRecord* record) {
  const char* name = record ? record->NameText() : nullptr;
  if (!name) return 0;
  const std::set<int16_t>* entry = IndexEntry(name);
  if (!entry) return 0;
  for (int16_t i : *entry)
    if (GetAt(i) != record && GetAt(i)->NameIs(name)) return 1;
  return 0;
}

int CR12Table::LoadDwg() {
  CDrawingFile* f = m_drawing ? m_drawing->GetInputFile() : nullptr;
  // Fills an empty table only, so a second load cannot append the records again.
  if (!f || Count() > 0) return 0;
  const int32_t keep = f->GetPos();
  // Ten bytes per kind from byte 28, with the count at +4 and the address at +6. For LAYER (kind
  // 1) the entry is at 38, its count at 42 and its address at 44.
  const unsigned char* entry = f->m_trailer + 28 + 10 * m_kind;
  int count = GetS(entry + 4);
  const uint32_t address = bytes::Reader(entry + 6, 4).U32();
  // No more records than the file holds from the table's address.
  const int32_t length = f->GetFileLength();
  const int16_t size = KDW_R12RecordSize(m_kind);
  if (count < 0) count = 0;
  if (address > uint32_t(length > 0 ? length : 0))
    count = 0;
  else
    count = std::min<int64_t>(count, (int64_t(length) - address) / size);
  f->SetPos(int32_t(address), 0);
  for (int i = 0; i < count; ++i) {
    CR12TableRecord* r = KDW_NewR12Record(m_drawing, m_kind);
    const int32_t at = f->GetPos();
    int ok = r->Read(nullptr);
    // An unreadable record leaves the file standing behind it.
    if (f->GetPos() == at) f->SetPos(at + size, 0);
    // An unreadable viewport is dropped. Other kinds are added even when reading failed, because
    // records are referred to by index and a gap would shift those behind it.
    if (!ok && m_kind == KDW_R12_VPORT) {
      delete r;
      continue;
    }
    Add(r);
  }
  // A file without viewport records is read without them: a save writes
  // none either, and the header keeps the view.
  f->SetPos(keep, 0);
  return 1;
}

void CR12Table::FillActiveViewport(CR12TableRecord* record) {
  CDrawingFile* f = m_drawing->GetInputFile();
  unsigned char h[kR12HeaderBlockSize] = {};
  // The position after rewinding is the base for checking that the whole header block was read.
  // The file is left behind the header, not where it stood before.
  const int32_t before = (f->Rewind(), f->GetPos());
  // On a short read the record is left untouched.
  if (!f->Read(h, sizeof h) || f->GetPos() - before != kR12HeaderBlockSize) return;
  CDB_VPORT_TBL_type& v = *static_cast<CDB_VPORT_TBL_type*>(record->Data());
  // The old name pointer is not freed, so the record must come in without a name.
  v.name = NewText("*ACTIVE", 32);
  v.flags = 64;
  v.lower_left[0] = v.lower_left[1] = 0;
  v.upper_right[0] = v.upper_right[1] = 1;
  auto d = [&](int at) { return GetF(h + at); };
  auto s = [&](int at) { return GetS(h + at); };
  v.view_center[0] = d(200);
  v.view_center[1] = d(208);
  v.view_height = d(224);
  v.snap_on = s(232);
  v.snap_spacing[0] = d(234);
  v.snap_spacing[1] = d(242);
  v.snap_base[0] = d(250);
  v.snap_base[1] = d(258);
  // The header keeps angles in radians, the exported record in degrees.
  v.snap_angle = d(266) * 180.0 / kPi;
  v.snap_style = s(274);
  v.snap_isopair = s(276);
  v.grid_on = s(278);
  v.grid_spacing[0] = d(280);
  v.grid_spacing[1] = d(288);
  v.aspect = d(348);
  for (int k = 0; k < 3; ++k) v.view_dir[k] = d(569 + 8 * k);
  v.circle_zoom = s(791);
  v.fast_zoom = s(833);
  for (int k = 0; k < 3; ++k) v.target[k] = d(1091 + 8 * k);
  v.lens_length = d(1115);
  v.twist = d(1123) * 180.0 / kPi;
  v.front_clip = d(1131);
  v.back_clip = d(1139);
  v.view_mode = s(1147);
  v.ucs_icon = s(1294);
}

// groupBuffer carries the value of the latest group 0 from record to record: a Read leaves the
// next record's name in it, and the loop decides by that name. Returns 1 only once ENDTAB is met.
int CR12Table::LoadDxf(char* groupBuffer) {
  CDrawingFile* f = m_drawing ? m_drawing->GetInputFile() : nullptr;
  if (!f || !groupBuffer || Count() > 0) return 0;
  static const struct {
    const char* name;
    int kind;
  } kNames[] = {{"LAYER", KDW_R12_LAYER}, {"STYLE", KDW_R12_STYLE},      {"LTYPE", KDW_R12_LTYPE},
                {"VIEW", KDW_R12_VIEW},   {"UCS", KDW_R12_UCS},          {"VPORT", KDW_R12_VPORT},
                {"APPID", KDW_R12_APPID}, {"DIMSTYLE", KDW_R12_DIMSTYLE}};
  short code;
  // The entry count, then the first record's name (some writers leave the
  // count out: the first group is then already the record's).
  if (!m_drawing->ReadDxfGroup(&code, groupBuffer)) return 0;
  if (code != 0 && !m_drawing->ReadDxfGroup(&code, groupBuffer)) return 0;
  for (;;) {
    if (sjis::CompareNoCase(groupBuffer, "ENDTAB") == 0) return 1;
    int recordKind = -1;
    for (const auto& n : kNames)
      if (sjis::CompareNoCase(groupBuffer, n.name) == 0) recordKind = n.kind;
    if (recordKind < 0) {
      m_drawing->SetError(KDW_ERR_DXF_VERSION);
      return 0;
    }
    // A record of another kind would be handed out as one of this table's,
    // whose records are larger: the file is refused, naming the table.
    if (recordKind != m_kind) {
      const char* own = "";
      for (const auto& n : kNames)
        if (n.kind == m_kind) own = n.name;
      const std::string detail = std::string(own) + " table holds a " + groupBuffer + " record";
      m_drawing->SetError(KDW_ERR_DXF_VERSION);
      KDW_SetErrorDetail(KDW_ERR_DXF_VERSION, detail.c_str());
      return 0;
    }
    // Indexes are 16-bit: a table holds at most 32767 records.
    if (Count() >= 32767) {
      m_drawing->SetError(KDW_ERR_DXF_VERSION);
      return 0;
    }
    CR12TableRecord* r = KDW_NewR12Record(m_drawing, recordKind);
    // ParseDxf fills this only when it reaches the next group 0, so a buffer still empty after
    // Read means that the file ended first.
    groupBuffer[0] = 0;
    r->Read(groupBuffer);
    // Added whatever Read returned, so that later records keep their indexes; the table then also
    // owns a record that was cut off.
    Add(r);
    // A record cut off by the end of the file ends the table.
    if (!groupBuffer[0]) {
      m_drawing->SetError(KDW_ERR_DXF_READ);
      return 0;
    }
  }
}

// ---------------------------------------------------------------- writing

void KDW_R12FieldsToDwg(const void* record, int kind, unsigned char* dwg) {
  // The cast is there for At, which takes a plain pointer; the record is only read.
  void* rec = const_cast<void*>(record);
  const KDW_R12RecordKind& l = KDW_R12Kind(kind);
  for (size_t i = 0; i < l.count; ++i) {
    const KDW_R12Field& f = l.fields[i];
    unsigned char* p = dwg + f.dwg;
    switch (f.type) {
      case F_DOUBLE: PutF(p, At<double>(rec, f.exported)); break;
      case F_ANGLE: PutF(p, At<double>(rec, f.exported) * kPi / 180.0); break;
      case F_SHORT:
      case F_LTYPE: PutS(p, At<int16_t>(rec, f.exported)); break;
      case F_BYTE:
      // Only the low byte is written: 300 would be stored as 44.
      case F_COUNT: p[0] = uint8_t(At<int16_t>(rec, f.exported)); break;
      case F_UBYTE: p[0] = At<unsigned char>(rec, f.exported); break;
      case F_TEXT: {
        // Cut to the field, on a character boundary and outside escapes.
        const char* t = At<char*>(rec, f.exported);
        std::memset(p, 0, size_t(f.width));
        // The text may fill the whole width with no zero behind it, one byte more than PutSlot
        // allows; SlotText stops at the width for that reason. A null text leaves the field
        // zeroed.
        if (t) std::memcpy(p, t, NameCut(t, size_t(f.width)));
        break;
      }
      case F_POINT:
        for (int k = 0; k < f.width; ++k) PutF(p + 8 * k, (&At<double>(rec, f.exported))[k]);
        break;
    }
  }
}
