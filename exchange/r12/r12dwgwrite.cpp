#include "exchange/r12/r12dwgwrite.h"

#include <cstring>
#include <memory>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12entities.h"
#include "exchange/r12/r12entityfields.h"
#include "exchange/r12/r12entitylist.h"
#include "exchange/r12/r12stream.h"
#include "exchange/r12/r12tables.h"
#include "platform/base/bytes.h"

namespace {

const double kPi = 3.141592653589793;
double Rad(double degrees) { return degrees * kPi / 180.0; }

// The value's n low bytes, least significant first, appended at once.
template <int n>
inline void PutLE(KDW_ByteRun& b, uint64_t u) {
  bytes::StoreLE<n>(b.Grow(n), u);
}
void PutS(KDW_ByteRun& b, int16_t v) { PutLE<2>(b, uint16_t(v)); }
void PutD(KDW_ByteRun& b, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  PutLE<8>(b, u);
}
void PutB(KDW_ByteRun& b, int v) { b.push_back(uint8_t(v)); }
void PutXY(KDW_ByteRun& b, const double* p) {
  PutD(b, p[0]);
  PutD(b, p[1]);
}
void PutXYZ(KDW_ByteRun& b, const double* p) {
  PutXY(b, p);
  PutD(b, p[2]);
}

uint16_t Options(const unsigned char* head) { return uint16_t(head[6] | head[7] << 8); }
void AddOption(unsigned char* head, uint16_t bit) {
  const uint16_t o = Options(head) | bit;
  head[6] = uint8_t(o);
  head[7] = uint8_t(o >> 8);
}

bool HasHandle(const CDB_ENTITY& e) { return e.common.handle && e.common.handle[0]; }

// The handle text read as hexadecimal, most significant byte first; an
// odd leading digit stands alone in the first byte.
void HandleBytes(const char* text, KDW_ByteRun& out) {
  out.clear();
  const size_t n = text ? std::strlen(text) : 0;
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : 0;
  };
  size_t i = 0;
  if (n % 2) out.push_back(uint8_t(digit(text[i++])));
  for (; i + 1 < n; i += 2) out.push_back(uint8_t(digit(text[i]) << 4 | digit(text[i + 1])));
}

// Types whose z coordinates are in the body unless entity flag 0x04 says
// there are none; they carry no elevation field.
bool ZInBody(int type) { return type == CDB_LINE || type == CDB_POINT || type == CDB_3DLINE || type == CDB_3DFACE; }
bool ColourWritten(int16_t c) { return c != -1 && c != 256; }  // 256: by layer, as DXF says it

}  // namespace

uint16_t KDW_R12ExtrusionBit(int type) {
  const KDW_R12EntityKind* kind = KDW_R12EntityFields(type);
  return kind ? kind->extrusionBit : 0;
}

int KDW_R12HasExtrusion(const CDB_ENTITY& e) {
  const double* x = e.common.extrusion;
  return x[0] != 0.0 || x[1] != 0.0 || x[2] != 1.0;
}

int CR12Entity::GetEed(const CDB_ENTITY& e, int16_t* length) {
  const bool has = e.common.eed_size > 0 && e.common.eed;
  if (length) *length = has ? e.common.eed_size : 0;
  return has ? 1 : 0;
}

int CR12Entity::HasPaperSpace(const CDB_ENTITY& e) { return e.common.paperspace != 0; }

void CR12Entity::BuildDwgHead(const CDB_ENTITY& e, unsigned char* head, int16_t* size) {
  const CDB_COMMON_ENTITY_type& c = e.common;
  std::memset(head, 0, 8);
  head[0] = uint8_t(c.type);
  int16_t s = 0;
  if (CR12Entity::GetEed(e, nullptr) || CR12Entity::HasPaperSpace(e) || c.type == CDB_VIEWPORT) head[1] |= 0x40;
  if (ColourWritten(c.color)) head[1] |= 0x01, s += 1;
  if (c.ltype != -1) head[1] |= 0x02, s += 2;
  if (!ZInBody(c.type) && c.elevation != 0.0) head[1] |= 0x04, s += 8;
  head[4] = uint8_t(c.layer);
  head[5] = uint8_t(uint16_t(c.layer) >> 8);
  if (size) *size = s;
}

void KDW_R12AddDwgSize(const CDB_ENTITY& e, int16_t* size, unsigned char* head) {
  // A viewport's settings are its extended data, always there.
  if (e.common.type == CDB_VIEWPORT) head[1] |= 0x40;
  if (const KDW_R12EntityKind* kind = KDW_R12EntityFields(e.common.type)) KDW_R12EntityDwgSize(*kind, e, size, head);
}

void KDW_R12FreeRecordCopies(CDB_ENTITY* r) {
  if (!r) return;
  delete[] r->common.handle;
  delete[] r->common.eed;
  r->common.handle = nullptr;
  r->common.eed = nullptr;
  KDW_FreeEntityTexts(r, r->common.type);
}

void CR12Entity::SetRecord(CDB_ENTITY* object, const CDB_ENTITY* caller, char* handleRoom, size_t roomSize) {
  if (!object || !caller) return;
  // The object's own copies go once the caller's are made: a record the
  // object gave out points at them.
  const CDB_COMMON_ENTITY_type& was = object->common;
  const KDW_R12EntityKind* kind = KDW_R12EntityFields(was.type);
  const bool copies =
      was.eed || (was.handle && was.handle != handleRoom) || (kind && kind->textCount) || was.type == CDB_VIEWPORT;
  CDB_ENTITY old;
  if (copies) std::memcpy(static_cast<void*>(&old), object, KDW_EntityRecordSize(was.type));
  const int type = caller->common.type;
  const char* h = caller->common.handle;
  const size_t n = h && handleRoom ? std::strlen(h) : 0;
  // The room may lie in the record itself: a caller's handle standing in
  // it (a record the object gave out) is taken before the record's bytes.
  char shortHandle[32];
  const bool inRoom = h && handleRoom && n < roomSize && n < sizeof shortHandle;
  const bool ownRoom = inRoom && h == handleRoom;
  if (ownRoom) {
    std::memcpy(shortHandle, h, n + 1);
    h = shortHandle;
  }
  std::memcpy(static_cast<void*>(object), caller, KDW_EntityRecordSize(type));
  CDB_COMMON_ENTITY_type& c = object->common;
  if (inRoom) {
    std::memcpy(handleRoom, h, n + 1);
    c.handle = handleRoom;
  } else {
    c.handle = CopyText(h);
  }
  if (caller->common.eed && caller->common.eed_size > 0) {
    c.eed = new unsigned char[size_t(caller->common.eed_size)];
    std::memcpy(c.eed, caller->common.eed, size_t(caller->common.eed_size));
  } else {
    c.eed = nullptr;
  }
  // The record points at the caller's texts until each is a copy of its own.
  KDW_R12EntityTexts(type, object, [](char*& t) { t = CopyText(t); });
  if (type == CDB_VIEWPORT) {
    auto& v = object->viewport;
    const auto& in = caller->viewport;
    v.frozen_layers = nullptr;
    if (in.frozen_count > 0 && in.frozen_layers) {
      v.frozen_layers = new int16_t[size_t(in.frozen_count)];
      std::memcpy(v.frozen_layers, in.frozen_layers, sizeof(int16_t) * size_t(in.frozen_count));
    } else {
      v.frozen_count = 0;
    }
  }
  if (copies) {
    if (old.common.handle == handleRoom) old.common.handle = nullptr;
    KDW_R12FreeRecordCopies(&old);
  }
}

void CR12Entity::BuildDwgExtra(const CDB_ENTITY& e, const unsigned char* head, KDW_ByteRun& out) {
  out.clear();
  if (!(head[1] & 0x40)) return;
  int16_t eedLength = 0;
  const int eed = CR12Entity::GetEed(e, &eedLength);
  PutB(out, (eed ? 0x02 : 0) | (CR12Entity::HasPaperSpace(e) ? 0x04 : 0));
  if (eed) {
    PutS(out, eedLength);
    out.Append(e.common.eed, size_t(eedLength));
  }
}

void CR12Entity::BuildDwgCommon(const CDB_ENTITY& e, const unsigned char* head, const KDW_ByteRun& extra,
                                const KDW_ByteRun& handle, int* noZ, KDW_ByteRun& b) {
  const CDB_COMMON_ENTITY_type& c = e.common;
  b.assign(head, head + 8);
  b.Append(extra.data(), extra.size());
  if (head[1] & 0x01) PutB(b, c.color);
  if (head[1] & 0x02) PutS(b, c.ltype == -2 ? int16_t(32766) : c.ltype);
  if ((head[1] & 0x04) && !ZInBody(c.type)) PutD(b, c.elevation);
  if (head[1] & 0x08) PutD(b, c.thickness);
  if (head[1] & 0x20) {
    PutB(b, int(handle.size()));
    b.Append(handle.data(), handle.size());
  }
  if (CR12Entity::HasPaperSpace(e)) PutS(b, c.paperspace);
  if (noZ) *noZ = ZInBody(c.type) && (head[1] & 0x04) ? 1 : 0;
}

int CR12Entity::AppendExtrusion(const CDB_ENTITY& e, KDW_ByteRun& b) {
  PutXYZ(b, e.common.extrusion);
  return 1;
}

// ---------------------------------------------------------------- the writer

void CR12EntViewport::BuildDwgExtra(const CDB_ENTITY& e, KDW_ByteRun& x) {
  const auto& v = e.viewport;
  const auto& p = v.vport;
  x.clear();
  PutB(x, 0x02 | (CR12Entity::HasPaperSpace(e) ? 0x04 : 0));
  PutS(x, 0);  // the length of the items, set below
  auto real = [&](double d) {
    PutB(x, 40);
    PutD(x, d);
  };
  auto word = [&](int16_t s) {
    PutB(x, 70);
    PutS(x, s);
  };
  auto point = [&](const double* q) {
    PutB(x, 10);
    PutXYZ(x, q);
  };
  PutB(x, 1);
  PutS(x, v.appid);
  size_t n = 0;
  while (n < 5 && v.app_text[n]) ++n;
  PutB(x, 0);
  PutB(x, int(n));
  x.Append(v.app_text, size_t(n));
  PutB(x, 2);
  PutB(x, 0);
  word(v.eed_version);
  point(p.target);
  point(p.view_dir);
  real(Rad(p.twist));
  real(p.view_height);
  real(p.view_center[0]);
  real(p.view_center[1]);
  real(p.lens_length);
  real(p.front_clip);
  real(p.back_clip);
  for (int16_t s :
       {p.view_mode, p.circle_zoom, p.fast_zoom, p.ucs_icon, p.snap_on, p.grid_on, p.snap_style, p.snap_isopair})
    word(s);
  real(Rad(p.snap_angle));
  for (double d :
       {p.snap_base[0], p.snap_base[1], p.snap_spacing[0], p.snap_spacing[1], p.grid_spacing[0], p.grid_spacing[1]})
    real(d);
  word(v.hidden_plot);
  // The frozen layers, read through a cursor of their own.
  PutB(x, 2);
  PutB(x, 0);
  const int16_t* layer = v.frozen_layers;
  for (int i = 0; layer && i < v.frozen_count; ++i) {
    PutB(x, 3);
    PutS(x, layer[i]);
  }
  PutB(x, 2);
  PutB(x, 1);
  PutB(x, 2);
  PutB(x, 1);
  // Data of other applications after the settings, as it stands.
  const int settings = KDW_R12ViewportSettingsEnd(e.common.eed, e.common.eed_size);
  if (settings > 0 && settings < e.common.eed_size)
    x.Append(e.common.eed + settings, size_t(e.common.eed_size - settings));
  // The length word counts the item bytes written.
  const uint16_t items = uint16_t(x.size() - 3);
  x[1] = uint8_t(items);
  x[2] = uint8_t(items >> 8);
}

void CR12DwgEntityWriter::Body(const CDB_ENTITY& e, const unsigned char* head, int noZ) {
  if (const KDW_R12EntityKind* kind = KDW_R12EntityFields(e.common.type))
    KDW_R12EntityToDwg(*kind, e, head, noZ, m_buf, m_ownerAddress);
}

int CR12DwgEntityWriter::Encode(const CDB_ENTITY& e) {
  switch (e.common.type) {
    case CDB_LINE:
    case CDB_POINT:
    case CDB_CIRCLE:
    case CDB_SHAPE:
    case CDB_TEXT:
    case CDB_ARC:
    case CDB_TRACE:
    case CDB_SOLID:
    case CDB_ENDBLK:
    case CDB_INSERT:
    case CDB_ATTDEF:
    case CDB_ATTRIB:
    case CDB_SEQEND:
    case CDB_POLYLINE:
    case CDB_VERTEX:
    case CDB_3DFACE:
    case CDB_DIMENSION:
    case CDB_VIEWPORT:
    case CDB_3DLINE: return EncodeRecord(e);  // a 3DLINE read stays one
    default: return 0;                        // BLOCK is the block writer's; other types have no R12 record
  }
}

int CR12DwgEntityWriter::WriteBlockStart(const CDB_ENTITY& e, int32_t* position) {
  if (!position || e.common.type != CDB_BLOCK || !EncodeRecord(e)) return 0;
  if (!m_file || !m_file->WriteBlock(m_buf.data(), uint32_t(m_buf.size()))) return 0;
  *position += int32_t(m_buf.size());
  return 1;
}

int CR12DwgEntityWriter::EncodeRecord(const CDB_ENTITY& e) {
  const CDB_COMMON_ENTITY_type& c = e.common;
  unsigned char head[8];
  int16_t estimate = 0;
  CR12Entity::BuildDwgHead(e, head, &estimate);
  KDW_R12AddDwgSize(e, &estimate, head);
  if (c.thickness != 0.0 && c.type != CDB_3DFACE && c.type != CDB_VIEWPORT) head[1] |= 0x08;
  KDW_ByteRun& handle = m_handle;  // reused: no allocation a record
  if (HasHandle(e))
    HandleBytes(c.handle, handle);
  else
    handle.clear();
  if (!handle.empty()) head[1] |= 0x20;
  const uint16_t extBit = KDW_R12ExtrusionBit(c.type);
  if (extBit && KDW_R12HasExtrusion(e)) AddOption(head, extBit);

  // A viewport's settings are written from its fields where its data held
  // them whole; any other data goes as it stands.
  if (c.type == CDB_VIEWPORT && KDW_R12ViewportWritesSettings(e))
    CR12EntViewport::BuildDwgExtra(e, m_extra);
  else
    CR12Entity::BuildDwgExtra(e, head, m_extra);
  int noZ = 0;
  CR12Entity::BuildDwgCommon(e, head, m_extra, handle, &noZ, m_buf);
  Body(e, head, noZ);

  KDW_ByteRun& b = m_buf;
  const size_t length = b.size() + 2;
  b[2] = uint8_t(length);
  b[3] = uint8_t(length >> 8);
  const uint16_t crc = KDW_DwgCrc(b.data(), uint32_t(b.size()));
  b.push_back(uint8_t(crc));
  b.push_back(uint8_t(crc >> 8));
  return 1;
}

namespace {
constexpr signed char kHexValue[256] = {
#define KDW_H16(a) a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a
    KDW_H16(-1), KDW_H16(-1), KDW_H16(-1), 0,           1,           2,           3,          4,           5,
    6,           7,           8,           9,           -1,          -1,          -1,         -1,          -1,
    -1,          -1,          10,          11,          12,          13,          14,         15,          -1,
    -1,          -1,          -1,          -1,          -1,          -1,          -1,         -1,          KDW_H16(-1),
    -1,          10,          11,          12,          13,          14,          15,         -1,          -1,
    -1,          -1,          -1,          -1,          -1,          -1,          -1,         KDW_H16(-1), KDW_H16(-1),
    KDW_H16(-1), KDW_H16(-1), KDW_H16(-1), KDW_H16(-1), KDW_H16(-1), KDW_H16(-1), KDW_H16(-1)
#undef KDW_H16
};
// HandleBytes into out (n digits of text: (n + 1) / 2 bytes). A character
// that is no hexadecimal digit counts 0.
struct HexNibbles {
  uint8_t v[256];
  constexpr HexNibbles() : v() {
    for (int c = 0; c < 256; ++c) v[c] = uint8_t(kHexValue[c] < 0 ? 0 : kHexValue[c]);
  }
};
constexpr HexNibbles kHexNibbles;
// The byte of every two characters, indexed by the pair as a little-endian
// 16-bit word (the first character low): one look-up a byte of a handle.
struct HexPairs {
  uint8_t v[65536];
  constexpr HexPairs() : v() {
    for (int w = 0; w < 65536; ++w) v[w] = uint8_t(kHexNibbles.v[w & 0xFF] << 4 | kHexNibbles.v[w >> 8]);
  }
};
constexpr HexPairs kHexPairs;
inline void PutHandleBytes(const char* text, size_t n, unsigned char* out) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  if (n % 2) *out++ = kHexNibbles.v[*t++];
  for (size_t k = n / 2; k; --k, t += 2) *out++ = kHexPairs.v[unsigned(t[0]) | unsigned(t[1]) << 8];
}
inline unsigned char* StoreD(unsigned char* at, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  bytes::StoreLE<8>(at, u);
  return at + 8;
}
}  // namespace

inline void CR12DwgEntityWriter::FillCrc(void* writer) {
  auto* w = static_cast<CR12DwgEntityWriter*>(writer);
  // None when the writer filled it itself and then flushed.
  if (!w->m_crcRecord) return;
  // The write buffer's room has slack behind it.
  w->m_fillCrc(w->m_crcRecord, w->m_crcLength);
  w->m_crcRecord = nullptr;
}

template <bool behind>
__attribute__((always_inline)) inline int CR12DwgEntityWriter::Simple(const CDB_ENTITY& e) {
  // The records most drawings are made of, in their plainest form (no
  // extended data, paper space, thickness or extrusion),
  // built straight in the file's write buffer: the same bytes as
  // EncodeRecord makes, which takes every other record.
  const CDB_COMMON_ENTITY_type& c = e.common;
  const int type = c.type;
  // Thickness and extrusion compared by their bits, in one test: a -0.0
  // among them takes the long way, which writes the same bytes.
  uint64_t thickness, x0, x1, x2;
  std::memcpy(&thickness, &c.thickness, 8);
  std::memcpy(&x0, &c.extrusion[0], 8);
  std::memcpy(&x1, &c.extrusion[1], 8);
  std::memcpy(&x2, &c.extrusion[2], 8);
  if ((c.eed && c.eed_size > 0) || c.paperspace || (thickness | x0 | x1 | (x2 ^ 0x3FF0000000000000ull)) != 0) return 0;
  uint8_t flags = 0;
  uint16_t options = 0;
  size_t body;
  bool noZ = false;
  bool zInBody = false;  // LINE and POINT: no elevation field (ZInBody)
  switch (type) {
    case CDB_LINE:
      noZ = e.line.start[2] == 0.0 && e.line.end[2] == 0.0;
      zInBody = true;
      body = noZ ? 32 : 48;
      break;
    case CDB_POINT:
      noZ = e.point.point[2] == 0.0;
      zInBody = true;
      body = noZ ? 16 : 24;
      if (e.point.xaxis_angle != 0.0) options |= 0x0010, body += 8;
      break;
    case CDB_CIRCLE: body = 24; break;
    case CDB_ARC: body = 40; break;
    case CDB_VERTEX: {
      const auto& v = e.vertex;
      if (v.face1 || v.face2 || v.face3 || v.face4) return 0;
      body = 16;
      if (v.start_width != -1.0) options |= 0x0001, body += 8;
      if (v.end_width != -1.0) options |= 0x0002, body += 8;
      if (v.bulge != 0.0) options |= 0x0004, body += 8;
      if (v.flags) options |= 0x0008, body += 1;
      if (v.tangent != 0.0) options |= 0x0010, body += 8;
      break;
    }
    case CDB_SEQEND: body = 4; break;
    case CDB_TEXT: {
      const auto& t = e.text;
      const size_t n = t.value ? std::strlen(t.value) : 0;
      if (n > 4096) return 0;
      body = 16 + 8 + 2 + n;
      if (t.rotation != 0.0) options |= 0x0001, body += 8;
      if (t.width_factor != 1.0) options |= 0x0002, body += 8;
      if (t.oblique != 0.0) options |= 0x0004, body += 8;
      if (t.style != 0) options |= 0x0008, body += 1;
      if (t.generation != 0) options |= 0x0010, body += 1;
      if (t.halign != 0) options |= 0x0020, body += 1;
      if (t.align_point[0] != 0.0 || t.align_point[1] != 0.0 || t.align_point[2] != 0.0) options |= 0x0040, body += 16;
      if (t.valign != 0) options |= 0x0100, body += 1;
      break;
    }
    case CDB_POLYLINE: {
      const auto& p = e.polyline;
      if (p.mcount || p.ncount || p.mdensity || p.ndensity || p.curve_type) return 0;
      if (p.vertices_follow) flags |= 0x80;
      body = 0;
      if (p.flags) options |= 0x0001, body += 1;
      if (p.start_width != 0.0) options |= 0x0002, body += 8;
      if (p.end_width != 0.0) options |= 0x0004, body += 8;
      break;
    }
    default: return 0;
  }
  if (noZ) flags |= 0x04;
  const bool colour = ColourWritten(c.color);
  if (colour) flags |= 0x01;
  const bool ltype = c.ltype != -1;
  if (ltype) flags |= 0x02;
  const bool elevation = !zInBody && c.elevation != 0.0;
  if (elevation) flags |= 0x04;
  const size_t digits = KDW_R12HandleLength(c);
  if (digits > 64) return 0;
  const size_t handleBytes = (digits + 1) / 2;
  if (handleBytes) flags |= 0x20;
  const size_t length =
      8 + (colour ? 1 : 0) + (ltype ? 2 : 0) + (elevation ? 8 : 0) + (handleBytes ? 1 + handleBytes : 0) + body + 2;
  // The file's pending fill is this writer's while a CRC waits (never
  // when the helper fills them).
  bool fillSet = !behind && m_crcRecord != nullptr;
  if (fillSet) {
    // The last record's CRC: filled here, with no call through the file,
    // whose fill stays set for the record made now.
    m_fillCrc(m_crcRecord, m_crcLength);
    m_crcRecord = nullptr;
  }
  // Room in the block, or a flush first (which runs the fill: it finds
  // nothing to fill, and is set again below).
  unsigned char* start = reinterpret_cast<unsigned char*>(m_file->RoomInBlock(uint32_t(length)));
  if (!start) {
    fillSet = false;
    start = reinterpret_cast<unsigned char*>(m_file->WriteRoom(uint32_t(length)));
  }
  if (!start) return -1;
  unsigned char* at = start;
  // The head in one store: type, flags, length, layer, options.
  bytes::StoreLE<8>(at, uint64_t(uint8_t(type)) | uint64_t(flags) << 8 | uint64_t(uint16_t(length)) << 16 |
                            uint64_t(uint16_t(c.layer)) << 32 | uint64_t(options) << 48);
  at += 8;
  // Colour and line type stored whether written or not (the room has
  // slack behind it, and what follows overwrites them), counted when written.
  *at = uint8_t(c.color);
  at += colour ? 1 : 0;
  bytes::StoreLE<2>(at, uint16_t(c.ltype == -2 ? int16_t(32766) : c.ltype));
  at += ltype ? 2 : 0;
  if (elevation) at = StoreD(at, c.elevation);
  if (handleBytes) {
    *at++ = uint8_t(handleBytes);
    PutHandleBytes(c.handle, digits, at);
    at += handleBytes;
  }
  const auto point = [&](const double* p) {
    at = StoreD(StoreD(at, p[0]), p[1]);
    if (!noZ) at = StoreD(at, p[2]);
  };
  switch (type) {
    case CDB_LINE:
      point(e.line.start);
      point(e.line.end);
      break;
    case CDB_POINT:
      point(e.point.point);
      if (options & 0x0010) at = StoreD(at, Rad(e.point.xaxis_angle));
      break;
    case CDB_CIRCLE: at = StoreD(StoreD(StoreD(at, e.circle.center[0]), e.circle.center[1]), e.circle.radius); break;
    case CDB_ARC:
      at = StoreD(StoreD(StoreD(at, e.arc.center[0]), e.arc.center[1]), e.arc.radius);
      at = StoreD(StoreD(at, Rad(e.arc.start_angle)), Rad(e.arc.end_angle));
      break;
    case CDB_VERTEX: {
      const auto& v = e.vertex;
      at = StoreD(StoreD(at, v.point[0]), v.point[1]);
      if (options & 0x0001) at = StoreD(at, v.start_width);
      if (options & 0x0002) at = StoreD(at, v.end_width);
      if (options & 0x0004) at = StoreD(at, v.bulge);
      if (options & 0x0008) *at++ = uint8_t(v.flags);
      if (options & 0x0010) at = StoreD(at, Rad(v.tangent));
      break;
    }
    case CDB_SEQEND: bytes::StoreLE<4>(at, uint32_t(m_ownerAddress)), at += 4; break;
    case CDB_TEXT: {
      const auto& t = e.text;
      const size_t n = t.value ? std::strlen(t.value) : 0;
      at = StoreD(StoreD(StoreD(at, t.point[0]), t.point[1]), t.height);
      *at++ = uint8_t(n);
      *at++ = uint8_t(n >> 8);
      if (n) std::memcpy(at, t.value, n);
      at += n;
      if (options & 0x0001) at = StoreD(at, Rad(t.rotation));
      if (options & 0x0002) at = StoreD(at, t.width_factor);
      if (options & 0x0004) at = StoreD(at, Rad(t.oblique));
      if (options & 0x0008) *at++ = uint8_t(t.style);
      if (options & 0x0010) *at++ = uint8_t(t.generation);
      if (options & 0x0020) *at++ = uint8_t(t.halign);
      if (options & 0x0040) at = StoreD(StoreD(at, t.align_point[0]), t.align_point[1]);
      if (options & 0x0100) *at++ = uint8_t(t.valign);
      break;
    }
    case CDB_POLYLINE: {
      const auto& p = e.polyline;
      if (options & 0x0001) *at++ = uint8_t(p.flags);
      if (options & 0x0002) at = StoreD(at, p.start_width);
      if (options & 0x0004) at = StoreD(at, p.end_width);
      break;
    }
    default: break;
  }
  // Writing behind, the helper thread fills the CRCs of a block before it
  // writes it (one it has no room to mark for is filled now); else the CRC
  // waits for the file's next write.
  if (behind) {
    if (!m_file->CrcBehind(reinterpret_cast<char*>(start), uint32_t(length - 2)))
      m_fillCrc(start, uint32_t(length - 2));
    return int(length);
  }
  m_crcRecord = start;
  m_crcLength = uint32_t(length - 2);
  if (!fillSet) m_file->SetPending(&CR12DwgEntityWriter::FillCrc, this);
  return int(length);
}

int CR12DwgEntityWriter::WriteSimple(const CDB_ENTITY& e) { return m_crcBehind ? Simple<true>(e) : Simple<false>(e); }

int CR12EntityList::WriteDwgAll(int32_t& position, CR12Table* viewports) {
  CR12DwgEntityWriter* w = m_drawing ? m_drawing->DwgEntityWriter() : nullptr;
  if (!w) return 0;
  return w->m_crcBehind ? WriteDwgAllWith<true>(*w, position, viewports)
                        : WriteDwgAllWith<false>(*w, position, viewports);
}

template <bool behind>
int CR12EntityList::WriteDwgAllWith(CR12DwgEntityWriter& w, int32_t& position, CR12Table* viewports) {
  int32_t at = position;
  // The INSERT or POLYLINE whose run of ATTRIB or VERTEX records goes on
  // (0: none): its SEQEND carries its address.
  int32_t owner = 0;
  int ok = 1;
  for (int32_t k = 0, n = Count(); k < n; ++k) {
    CR12Entity* e = static_cast<CR12Entity*>(ObjectAt(k));
    if (!e) {
      ok = 0;
      break;
    }
    PrefetchAhead(k, n);
    const CDB_ENTITY& r = *e->RecordToWrite();
    const int16_t type = r.common.type;
    if (type == CDB_VIEWPORT) KDW_R12AddViewportHeader(viewports, at, r.viewport.vport.status, r.viewport.vport.id);
    // Each entity's WriteDwg, with the plain records built inline.
    if (type == CDB_SEQEND) {
      if (e->ClassType() == CDB_SEQEND) static_cast<CR12EntSeqend*>(e)->SetOwnerAddress(owner);
      w.m_ownerAddress = owner;
    }
    if (type == CDB_INSERT || type == CDB_POLYLINE)
      e->m_dwgPosition = owner = at;
    else if (type != CDB_ATTRIB && type != CDB_VERTEX)
      owner = 0;
    if (type == CDB_ENDBLK && w.m_inEntities) continue;
    const int simple = w.m_file ? w.Simple<behind>(r) : 0;
    if (simple > 0) {
      if (type == CDB_POLYLINE) w.m_ownerAddress = at;
      at += simple;
    } else if (simple < 0 || !w.WriteEncoded(r, &at)) {
      ok = 0;
      break;
    }
  }
  position = at;
  return ok;
}

CR12DwgEntityWriter::CR12DwgEntityWriter(CDrawingFile* file)
    : m_file(file), m_crcBehind(file && file->CrcsBehind()), m_fillCrc(KDW_DwgRecordCrcFiller()) {}

CR12DwgEntityWriter::~CR12DwgEntityWriter() {
  if (m_file && m_crcRecord) m_file->FillPending();
}

int CR12DwgEntityWriter::WriteEncoded(const CDB_ENTITY& e, int32_t* position) {
  const int32_t at = *position;
  if (!Encode(e)) return 0;
  if (!m_file || !m_file->WriteBlock(m_buf.data(), uint32_t(m_buf.size()))) return 0;
  // The SEQEND that closes this one carries its address.
  if (e.common.type == CDB_INSERT || e.common.type == CDB_POLYLINE) m_ownerAddress = at;
  *position += int32_t(m_buf.size());
  return 1;
}
