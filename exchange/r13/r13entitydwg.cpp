// DWG R13 entity object records: the frame every kind shares (size word,
// type, common data, extended data, data size, common references, CRC)
// and the type data of the basic kinds. Each kind writes the fields its
// DWG reader reads, in that order, so a saved entity reads back the same.
#include <cstring>
#include <string>

#include "exchange/interface/bitreader.h"
#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13entitydwg.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13textinsert.h"
#include "exchange/r13/r13writestate.h"

double KDW_DegToRad(double degrees) { return degrees / 180.0 * 3.14159265359; }

namespace {

void Point(CBitWriter& w, const double* p) { w.Write3BitDouble(p[0], p[1], p[2]); }

// The bytes that follow a stored extended-data group's code byte, or -1
// for a code the stored form does not have.
int EedValueBytes(unsigned char code, const unsigned char* value, int left) {
  switch (code) {
    // A text: its length byte and code page (two bytes), then its bytes.
    case 0: return left >= 1 ? 3 + value[0] : -1;
    case 2: return 1;
    case 3:
    case 5: return 8;
    case 4: return left >= 1 ? 1 + value[0] : -1;
    case 10:
    case 11:
    case 12:
    case 13: return 24;
    case 40:
    case 41:
    case 42: return 8;
    case 70: return 2;
    case 71: return 4;
    default: return -1;
  }
}

}  // namespace

void KDW_WriteDwgEed(CBitWriter* w, const unsigned char* eed, int size) {
  int at = 0;
  while (eed && at < size) {
    // One application: its header byte and handle bytes, then its groups
    // up to the next header (or the end, or a group that is not of the
    // stored form, which stays with it whole).
    const int start = at;
    int data = at + 1 + (eed[at] >= 0x51 && eed[at] <= 0x58 ? eed[at] - 0x50 : 0);
    if (data > size) data = size;
    at = data;
    while (at < size && !(eed[at] >= 0x51 && eed[at] <= 0x58)) {
      const int n = EedValueBytes(eed[at], eed + at + 1, size - at - 1);
      if (n < 0 || at + 1 + n > size) {
        at = size;
        break;
      }
      at += 1 + n;
    }
    w->WriteBitShort(int16_t(at - data));
    w->WriteBytes(reinterpret_cast<const char*>(eed + start), at - start);
  }
  w->WriteBitShort(0);
}

int32_t CR13Entity::SizeFieldValue(int32_t estimate, int16_t flag) {
  return KDW_SizeFieldOf(estimate + 73 - (flag ? 1 : 0)).bits32;
}

short CR13Entity::DwgObjectType() {
  switch (m_record.common.type) {
    case CDB_TEXT: return 1;
    case CDB_ATTRIB: return 2;
    case CDB_ATTDEF: return 3;
    case CDB_BLOCK: return 4;
    case CDB_ENDBLK: return 5;
    case CDB_SEQEND: return 6;
    case CDB_ARC: return 17;
    case CDB_CIRCLE: return 18;
    case CDB_LINE:
    case CDB_3DLINE: return 19;
    case CDB_POINT: return 27;
    case CDB_3DFACE: return 28;
    case CDB_SOLID: return 31;
    case CDB_TRACE: return 32;
    case CDB_SHAPE: return 33;
    case CDB_VIEWPORT: return 34;
    case CDB_ELLIPSE: return 35;
    case CDB_SPLINE: return 36;
    case CDB_RAY: return 40;
    case CDB_XLINE: return 41;
    case CDB_MTEXT: return 44;
    case CDB_LEADER: return 45;
    case CDB_TOLERANCE: return 46;
    case CDB_MLINE: return 47;
    case CDB_INSERT: return m_dwgType == 8 ? 8 : 7;
    case CDB_POLYLINE: return m_dwgType == 16 || m_dwgType == 29 || m_dwgType == 30 ? m_dwgType : 15;
    case CDB_VERTEX: return m_dwgType >= 10 && m_dwgType <= 14 ? m_dwgType : 10;
    default: return m_dwgType;
  }
}

int CR13Entity::WriteEedDwg(CBitWriter* w) {
  const CDB_COMMON_ENTITY_type& c = m_record.common;
  KDW_WriteDwgEed(w, c.eed, c.eed ? c.eed_size : 0);
  return 1;
}

int CR13Entity::WriteCommonDwg(CBitWriter* w) {
  const CDB_COMMON_ENTITY_type& c = m_record.common;
  w->WriteBits(0, 4);
  w->WriteHandleText(GetHandle());
  WriteEedDwg(w);
  // The graphic bit and the data size, known once the type data is
  // written (EncodeDwg fills them in); no preview image is written.
  m_sizeFieldBit = w->GetBitLength();
  w->WriteBits(0, 1);
  w->WriteRawLong(0);
  w->WriteBit(m_dwg.modelSpaceBit);
  w->WriteBit(m_dwg.paperSpaceBit);
  // No reactors are kept, so none is counted (the code of count 0).
  w->WriteBits(2, 2);
  w->WriteBit(m_dwg.ltypeByLayer);
  w->WriteBit(m_dwg.noLinks);
  w->WriteBitShort(c.color);
  w->WriteBitDouble(c.ltscale);
  w->WriteBitShort(c.invisible);
  return 1;
}

int CR13Entity::WriteCommonHandles(CBitWriter* w) {
  if (m_dwg.hasOwner) w->WriteHandleRef(m_dwg.owner);
  w->WriteHandleRef(m_dwg.xdictionary);
  w->WriteBits(5, 4);
  w->WriteHandleText(m_layerHandle);
  if (!m_dwg.ltypeByLayer) {
    w->WriteBits(5, 4);
    w->WriteHandleText(m_ltypeHandle);
  }
  if (!m_dwg.noLinks) {
    w->WriteHandleRef(m_dwg.previous);
    w->WriteHandleRef(m_dwg.next);
  }
  return 1;
}

int CR13Entity::EncodeDwg(CBitWriter* w) {
  w->WriteRawShort(0);
  w->WriteBitShort(DwgObjectType());
  WriteCommonDwg(w);
  if (const int body = WriteDwgBody(*w); body != 1) return body;
  // The data size counts the bits from the object type to the end of the
  // type data, where the references begin: what readers seek by.
  const int32_t bits = w->GetBitLength() - 16;
  w->PutBitsAt(m_sizeFieldBit, 0, 1);
  for (int i = 0; i < 4; ++i) w->PutBitsAt(m_sizeFieldBit + 1 + 8 * i, (uint32_t(bits) >> (8 * i)) & 0xFF, 8);
  m_dwg.dataBits = uint32_t(bits);
  m_dwg.dataStart = 2;
  m_dwg.spareBit = 0;
  m_dwg.reactorBits[0] = 1, m_dwg.reactorBits[1] = 0;
  WriteCommonHandles(w);
  WriteDwgHandles(*w);
  return 1;
}

int32_t CR13Entity::GetDwgSize() {
  CBitWriter w;
  if (EncodeDwg(&w) != 1) return 0;
  return KDW_SizeFieldOf(int32_t(m_dwg.dataBits)).bits32;
}

int CR13Entity::WriteDwg() {
  if (!m_drawing->GetOutFile()) return 0;
  CBitWriter record;
  const int encoded = EncodeDwg(&record);
  // A kind without an encoding goes out as the input had it.
  if (encoded == -1) return m_drawing->CopyObjectByHandleText(GetHandle());
  return encoded == 1 ? m_drawing->WriteObjectRecord(GetHandle(), &record) : 0;
}

int CR13Entity::WriteDwgBody(CBitWriter& w) {
  const CDB_ENTITY& e = m_record;
  const CDB_COMMON_ENTITY_type& c = e.common;
  switch (c.type) {
    case CDB_POINT:
      Point(w, e.point.point);
      w.WriteBitDouble(c.thickness);
      Point(w, c.extrusion);
      w.WriteBitDouble(e.point.xaxis_angle);
      return 1;
    case CDB_3DFACE: {
      const CDB_3DFACE_ENTITY_type& f = e.face3d;
      for (const double* p : {f.corner1, f.corner2, f.corner3, f.corner4}) Point(w, p);
      w.WriteBitShort(f.invisible_edges);
      return 1;
    }
    case CDB_SOLID:
    case CDB_TRACE: {
      const CDB_TRACE_ENTITY_type& t = e.trace;
      w.WriteBitDouble(c.thickness);
      w.WriteBitDouble(c.elevation);
      for (const double* p : {t.corner1, t.corner2, t.corner3, t.corner4}) {
        w.WriteRawDouble(p[0]);
        w.WriteRawDouble(p[1]);
      }
      Point(w, c.extrusion);
      return 1;
    }
    case CDB_RAY:
    case CDB_XLINE:
      Point(w, e.ray.point);
      Point(w, e.ray.direction);
      return 1;
    default: return -1;
  }
}

// ---- The basic kinds ----------------------------------------------------------------

int CR13EntLine::WriteDwgBody(CBitWriter& w) {
  Point(w, m_record.line.start);
  Point(w, m_record.line.end);
  w.WriteBitDouble(m_record.common.thickness);
  Point(w, m_record.common.extrusion);
  return 1;
}

int CR13EntCircle::WriteDwgBody(CBitWriter& w) {
  Point(w, m_record.circle.center);
  w.WriteBitDouble(m_record.circle.radius);
  w.WriteBitDouble(m_record.common.thickness);
  Point(w, m_record.common.extrusion);
  return 1;
}

int CR13EntArc::WriteDwgBody(CBitWriter& w) {
  const CDB_ARC_ENTITY_type& a = m_record.arc;
  Point(w, a.center);
  w.WriteBitDouble(a.radius);
  w.WriteBitDouble(a.thickness);
  Point(w, a.extrusion);
  w.WriteBitDouble(KDW_DegToRad(a.start_angle));
  w.WriteBitDouble(KDW_DegToRad(a.end_angle));
  return 1;
}

int CR13EntEllipse::WriteDwgBody(CBitWriter& w) {
  const CDB_ELLIPSE_ENTITY_type& e = m_record.ellipse;
  Point(w, e.center);
  Point(w, e.major_axis);
  Point(w, e.extrusion);
  w.WriteBitDouble(e.ratio);
  w.WriteBitDouble(e.start_param);
  w.WriteBitDouble(e.end_param);
  return 1;
}

int CR13EntBlock::WriteDwgBody(CBitWriter& w) {
  w.WriteText(m_record.block.name);
  return 1;
}

int CR13EntBlock::WriteDwg() {
  if (!CR13Entity::WriteDwg()) return 0;
  return m_endblk ? m_endblk->WriteDwg() : 1;
}

namespace {

// The text kinds' points: the insertion and alignment points' x and y.
template <class R>
void TextPoints(CBitWriter& w, const R& t) {
  w.WriteRawDouble(t.point[0]);
  w.WriteRawDouble(t.point[1]);
  w.WriteRawDouble(t.align_point[0]);
  w.WriteRawDouble(t.align_point[1]);
}

// Extrusion to the text, as the readers read it.
template <class R>
void TextBody(CBitWriter& w, const R& t, const char* value) {
  Point(w, t.extrusion);
  w.WriteBitDouble(t.thickness);
  w.WriteBitDouble(KDW_DegToRad(t.oblique));
  w.WriteBitDouble(KDW_DegToRad(t.rotation));
  w.WriteBitDouble(t.height);
  w.WriteBitDouble(t.width_factor);
  w.WriteText(value);
}

// Generation to flags, as the attribute kinds end.
template <class R>
void AttributeTail(CBitWriter& w, const R& a, const char* tag) {
  w.WriteBitShort(a.generation);
  w.WriteBitShort(a.halign);
  w.WriteBitShort(a.valign);
  w.WriteText(tag);
  w.WriteBitShort(a.field_length);
  w.WriteByte(char(a.flags & 0xFF));
}

void Reference(CBitWriter& w, int code, const std::string& handle) { KDW_WriteDwgReference(w, code, handle.c_str()); }

}  // namespace

int CR13EntText::WriteDwgBody(CBitWriter& w) {
  const CDB_TEXT_ENTITY_type& t = m_record.text;
  w.WriteBitDouble(t.elevation);
  TextPoints(w, t);
  TextBody(w, t, t.value);
  w.WriteBitShort(t.generation);
  // The justifications are held as bytes: their unsigned values.
  w.WriteBitShort(int16_t(uint8_t(t.halign)));
  w.WriteBitShort(int16_t(uint8_t(t.valign)));
  return 1;
}

void CR13EntText::WriteDwgHandles(CBitWriter& w) { Reference(w, 5, m_styleHandle); }

int CR13EntAttdef::WriteDwgBody(CBitWriter& w) {
  const CDB_ATTDEF_ENTITY_type& a = m_record.attdef;
  w.WriteBitDouble(a.elevation);
  TextPoints(w, a);
  TextBody(w, a, a.value);
  AttributeTail(w, a, a.tag);
  w.WriteText(a.prompt);
  return 1;
}

void CR13EntAttdef::WriteDwgHandles(CBitWriter& w) { Reference(w, 5, m_styleHandle); }

int CR13EntAttrib::WriteDwgBody(CBitWriter& w) {
  const CDB_ATTRIB_ENTITY_type& a = m_record.attrib;
  // The elevation is the insertion point's z as it now is: a bit double
  // whose code the points follow.
  w.WriteBitDouble(a.point[2]);
  TextPoints(w, a);
  TextBody(w, a, a.value);
  AttributeTail(w, a, a.tag);
  return 1;
}

void CR13EntAttrib::WriteDwgHandles(CBitWriter& w) { Reference(w, 5, m_styleHandle); }

int CR13EntShape::WriteDwgBody(CBitWriter& w) {
  const CDB_SHAPE_ENTITY_type& s = m_record.shape;
  Point(w, s.point);
  w.WriteBitDouble(s.size);
  w.WriteBitDouble(KDW_DegToRad(s.rotation));
  w.WriteBitDouble(s.width_factor);
  w.WriteBitDouble(KDW_DegToRad(s.oblique));
  w.WriteBitDouble(s.thickness);
  w.WriteBitShort(s.shape_number);
  // The extrusion as it now is, all three values.
  Point(w, s.extrusion);
  return 1;
}

void CR13EntShape::WriteDwgHandles(CBitWriter& w) { Reference(w, 5, m_styleHandle); }

int CR13EntInsert::WriteDwgBody(CBitWriter& w) {
  CDB_INSERT_ENTITY_type& i = m_record.insert;
  Point(w, i.point);
  w.WriteBitDouble(i.xscale);
  w.WriteBitDouble(i.yscale);
  w.WriteBitDouble(i.zscale);
  // The reader keeps the rotation with the exact pi: the same back.
  w.WriteBitDouble(i.rotation / 180.0 * 3.141592653589793);
  Point(w, i.extrusion);
  w.WriteBit(i.attribs_follow & 0xFF ? 1 : 0);
  if (DwgObjectType() == 8) {
    w.WriteBitShort(i.columns);
    w.WriteBitShort(i.rows);
    w.WriteBitDouble(i.column_spacing);
    w.WriteBitDouble(i.row_spacing);
  }
  return 1;
}

short CR13EntInsert::DwgObjectType() {
  // A grid of one column and one row is a single insert, for good.
  if (m_dwgType == 8 && m_record.insert.columns == 1 && m_record.insert.rows == 1) m_dwgType = 7;
  return m_dwgType == 8 ? 8 : 7;
}

void CR13EntInsert::WriteDwgHandles(CBitWriter& w) {
  Reference(w, 5, m_blockHandle);
  if (m_record.insert.attribs_follow) {
    w.WriteHandleRef(m_firstAttrib);
    w.WriteHandleRef(m_lastAttrib);
    w.WriteHandleRef(m_seqend);
  }
}

int CR13EntPolyline::WriteDwgBody(CBitWriter& w) {
  const CDB_POLYLINE_ENTITY_type& p = m_record.polyline;
  switch (DwgObjectType()) {
    case 15:
      w.WriteBitShort(p.flags);
      w.WriteBitShort(p.curve_type);
      w.WriteBitDouble(p.start_width);
      w.WriteBitDouble(p.end_width);
      w.WriteBitDouble(p.thickness);
      w.WriteBitDouble(p.point[2]);
      Point(w, p.extrusion);
      break;
    case 16:
      // The spline-fit byte, then the closed byte, from the flags as they
      // now are (the reader takes flags 4 and 1 from them).
      w.WriteByte(char(p.flags & 4 ? ((p.curve_type & 3) ? p.curve_type : 2) : 0));
      w.WriteByte(char(p.flags & 1));
      break;
    case 29:
      w.WriteBitShort(p.mcount);
      w.WriteBitShort(p.ncount);
      break;
    case 30:
      w.WriteBitShort(int16_t(p.flags & ~16));
      w.WriteBitShort(p.curve_type);
      w.WriteBitShort(p.mcount);
      w.WriteBitShort(p.ncount);
      w.WriteBitShort(p.mdensity);
      w.WriteBitShort(p.ndensity);
      break;
    default: break;
  }
  return 1;
}

void CR13EntPolyline::WriteDwgHandles(CBitWriter& w) {
  w.WriteHandleRef(m_firstVertex);
  w.WriteHandleRef(m_lastVertex);
  w.WriteHandleRef(m_seqend);
}

int CR13EntVertex::WriteDwgBody(CBitWriter& w) {
  const CDB_VERTEX_ENTITY_type& v = m_record.vertex;
  switch (DwgObjectType()) {
    case 10:
      w.WriteByte(char(v.flags & 0xFF));
      Point(w, v.point);
      // Equal widths other than 0 are one negated width.
      if (v.start_width == v.end_width && v.start_width > 0) {
        w.WriteBitDouble(-v.start_width);
      } else {
        w.WriteBitDouble(v.start_width);
        w.WriteBitDouble(v.end_width);
      }
      w.WriteBitDouble(v.bulge);
      w.WriteBitDouble(KDW_DegToRad(v.tangent));
      break;
    case 11:
    case 12:
    case 13:
      w.WriteByte(char(v.flags & 0xFF));
      Point(w, v.point);
      break;
    case 14:
      for (int16_t index : {v.face1, v.face2, v.face3, v.face4}) {
        // A missing index is -1 itself, in the long form (1 1 is 256).
        if (index == -1) {
          w.WriteBits(0, 2);
          w.WriteRawShort(-1);
        } else {
          w.WriteBitShort(index);
        }
      }
      break;
    default: break;
  }
  return 1;
}

void KDW_WriteDwgReference(CBitWriter& w, int code, const char* handleText) {
  w.WriteBits(code, 4);
  w.WriteHandleText(handleText);
}
