// 3DFACE, the modeler's entities (REGION, 3DSOLID, BODY), POINT, RAY and the
// OLE frames of R13 drawings, from DXF groups and DWG R13 object records.
#include <algorithm>
#include <cstring>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13entityhelp.h"

using namespace kdw13;

namespace {

// A DWG bit long: 00 four bytes, 01 one byte, 10 zero.
uint32_t BitLong(CBitReader& r) {
  switch (r.ReadBits(2)) {
    case 0: return r.ReadRawLong();
    case 1: return r.ReadByte();
    default: return 0;
  }
}

// Bits of the record from the reader's place to where the object's data
// ends and its handles begin (the record's end when it does not say).
int64_t BitsLeft(const CBitReader& r, const CR13Entity::DwgLinks& l) {
  const int64_t at = int64_t(r.GetBytePos()) * 8 + r.GetBitPos();
  const int64_t size = int64_t(r.GetSize()) * 8;
  int64_t end = l.dataBits ? int64_t(l.dataStart) * 8 + l.dataBits : size;
  if (end > size) end = size;
  return end > at ? end - at : 0;
}

// Bytes the DXF input has left after its read position.
int64_t InputLeft(CR13Drawing* d) {
  CR13DrawingFile* f = d->GetInFile();
  if (!f) return 0;
  const int64_t left = int64_t(f->GetFileLength()) - f->GetPos();
  return left > 0 ? left : 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// ---- 3DFACE -------------------------------------------------------------------------

int CR13Ent3dFace::ReadDxf(char* name) {
  if (!Is(name, "3DFACE")) return 0;
  DxfDefaults(CDB_3DFACE);
  return ReadDxfGroups(name, true, true);
}

void CR13Ent3dFace::TakeGroup(short code, const char* v) {
  CDB_3DFACE_ENTITY_type& f = m_record.face3d;
  if (Point(code, 10, v, f.corner1) || Point(code, 11, v, f.corner2) || Point(code, 12, v, f.corner3) ||
      Point(code, 13, v, f.corner4))
    return;
  if (code == 70) f.invisible_edges = Int(v);
}

void CR13Ent3dFace::ReadDwgBody(CBitReader& r) {
  CDB_3DFACE_ENTITY_type& f = m_record.face3d;
  for (double* c : {f.corner1, f.corner2, f.corner3, f.corner4}) r.Read3BitDouble(c);
  f.invisible_edges = int16_t(r.ReadBitShort());
}

// ---- REGION, 3DSOLID, BODY ------------------------------------------------------------

CR13EntAcis::CR13EntAcis(CR13Drawing* drawing, short type, const char* dxfName)
    : CR13Entity(drawing, type), m_dxfName(dxfName) {}

void CR13EntAcis::PointAtAcis() { m_record.region.acis_data = m_hasAcis ? &m_acis[0] : nullptr; }

void CR13EntAcis::SetAcis(const char* bytes, size_t n) {
  m_hasAcis = bytes != nullptr;
  m_acis.assign(bytes ? bytes : "", bytes ? n : 0);
  PointAtAcis();
}

int CR13EntAcis::ReadDxf(char* name) {
  if (!Is(name, m_dxfName)) return 0;
  const short type = m_record.common.type;
  DxfDefaults(type);
  SetAcis(nullptr, 0);
  return ReadDxfGroups(name, false, true);
}

void CR13EntAcis::TakeGroup(short code, const char* v) {
  if (code == 70) {
    m_record.region.modeler_version = Int(v);
  } else if ((code == 1 || code == 3) && !m_drawing->ViewFlag()) {
    // Each line ends CR LF; the text grows by amortised appends.
    m_hasAcis = true;
    m_acis.append(v);
    m_acis.append("\r\n");
    PointAtAcis();
  }
}

void CR13EntAcis::ReadDwgBody(CBitReader& r) {
  // The empty bit, one more, and the format version; blocks of the model's
  // bytes follow format 1 up to a block of none.
  const int empty = r.ReadBit();
  r.ReadBit();
  const int version = r.ReadBitShort();
  m_hasAcis = true;
  m_acis.clear();
  if (!empty && version == 1) {
    for (;;) {
      const uint32_t n = BitLong(r);
      // A block that does not fit the object's data ends the text.
      if (n == 0 || r.Overrun() || int64_t(n) * 8 > BitsLeft(r, m_dwg) ||
          int64_t(n) + r.GetBytePos() >= int64_t(r.GetSize()))
        break;
      const size_t at = m_acis.size();
      m_acis.resize(at + n);
      for (uint32_t i = 0; i < n; ++i) m_acis[at + i] = char(r.ReadByte());
    }
  }
  PointAtAcis();
}

int CR13EntAcis::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  const char* text = in->region.acis_data;
  std::string copy = text ? text : "";
  const bool had = text != nullptr;
  if (!CR13Entity::SetRecord(in, owner, previous)) {
    PointAtAcis();
    return 0;
  }
  m_hasAcis = had;
  m_acis.swap(copy);
  PointAtAcis();
  return 1;
}

// ---- POINT and RAY --------------------------------------------------------------------

int CR13EntPoint::ReadDxf(char* name) {
  if (!Is(name, "POINT")) return 0;
  DxfDefaults(CDB_POINT);
  return ReadDxfGroups(name, true, true);
}

void CR13EntPoint::TakeGroup(short code, const char* v) {
  if (!Point(code, 10, v, m_record.point.point) && code == 50) m_record.point.xaxis_angle = Real(v);
}

void CR13EntPoint::ReadDwgBody(CBitReader& r) {
  CDB_POINT_ENTITY_type& p = m_record.point;
  r.Read3BitDouble(p.point);
  p.thickness = r.ReadBitDouble();
  r.Read3BitDouble(p.extrusion);
  p.xaxis_angle = r.ReadBitDouble();
}

int CR13EntRay::ReadDxf(char* name) {
  if (!Is(name, "RAY")) return 0;
  DxfDefaults(CDB_RAY);
  return ReadDxfGroups(name, false, true);
}

void CR13EntRay::TakeGroup(short code, const char* v) {
  Point(code, 10, v, m_record.ray.point) || Point(code, 11, v, m_record.ray.direction);
}

void CR13EntRay::ReadDwgBody(CBitReader& r) {
  r.Read3BitDouble(m_record.ray.point);
  r.Read3BitDouble(m_record.ray.direction);
}

// ---- OLE frames ---------------------------------------------------------------------

void CR13EntOleFrame::SetLength(int64_t n) {
  n = std::max<int64_t>(0, std::min<int64_t>(n, INT32_MAX));
  m_data.assign(size_t(n), 0);
  m_at = 0;
  m_record.ole2frame.data_length = int32_t(n);
  m_record.ole2frame.data = m_data.data();
}

int CR13EntOleFrame::ReadDxf(char* name) {
  if (!Is(name, "OLEFRAME") && !Is(name, "OLE2FRAME")) return 0;
  DxfDefaults(CDB_OLE2FRAME);
  m_sawLength = false;
  SetLength(0);
  return ReadDxfGroups(name, false, true);
}

void CR13EntOleFrame::TakeGroup(short code, const char* v) {
  if (code == 70) {
    m_record.ole2frame.version = Int(v);
  } else if (code == 90) {
    // No more bytes than the rest of the input could give.
    const int64_t n = KDW_DxfInteger(v);
    SetLength(std::min(n, InputLeft(m_drawing) + 1));
    m_sawLength = true;
  } else if (code == 310 && m_sawLength && !m_drawing->ViewFlag()) {
    const size_t room = m_data.size() - std::min(m_at, m_data.size());
    if (m_drawing->IsBinaryDxf()) {
      const size_t n = std::min(size_t(static_cast<unsigned char>(v[0])), room);
      std::memcpy(m_data.data() + m_at, v + 1, n);
      m_at += n;
      return;
    }
    // Hexadecimal: the position moves on by the bytes the line gave.
    size_t n = 0;
    for (const char* p = v; n < room; p += 2) {
      const int hi = HexDigit(p[0]);
      if (hi < 0) break;
      const int lo = HexDigit(p[1]);
      if (lo < 0) {
        if (hi) m_data[m_at + n++] = static_cast<unsigned char>(hi);
        break;
      }
      m_data[m_at + n++] = static_cast<unsigned char>(hi << 4 | lo);
    }
    m_at += n;
  }
}

void CR13EntOleFrame::ReadDwgBody(CBitReader& r) {
  CDB_OLE2FRAME_ENTITY_type& o = m_record.ole2frame;
  r.Advance(73, 5);
  o.version = int16_t(r.ReadBitShort());
  const uint32_t n = BitLong(r);
  // The data cannot hold more bytes than the record has left.
  const int64_t fits = BitsLeft(r, m_dwg) / 8;
  SetLength(r.Overrun() ? 0 : std::min<int64_t>(n, fits));
  for (size_t i = 0; i < m_data.size(); ++i) m_data[i] = r.ReadByte();
}

int CR13EntOleFrame::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  const CDB_OLE2FRAME_ENTITY_type& o = in->ole2frame;
  std::vector<unsigned char> copy;
  if (o.data && o.data_length > 0) copy.assign(o.data, o.data + o.data_length);
  if (!CR13Entity::SetRecord(in, owner, previous)) {
    m_record.ole2frame.data = m_data.data();
    m_record.ole2frame.data_length = int32_t(m_data.size());
    return 0;
  }
  m_data.swap(copy);
  m_record.ole2frame.data = m_data.data();
  m_record.ole2frame.data_length = int32_t(m_data.size());
  return 1;
}
