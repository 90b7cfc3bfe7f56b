// DWG R13 type data of DIMENSION and LEADER, each written as its reader
// reads it.
#include <string>

#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13dimension.h"
#include "exchange/r13/r13entitydwg.h"

namespace {

// Three bit doubles, the counterpart of Read3BitDouble in the readers.
void Point(CBitWriter& w, const double* p) { w.Write3BitDouble(p[0], p[1], p[2]); }

// The dimension's angles are kept with the exact pi: the same back.
double Radians(double degrees) { return degrees / 180.0 * 3.141592653589793; }

// The 4-bit reference code goes in front of the handle, whose number is written from its text.
void Reference(CBitWriter& w, int code, const std::string& handle) {
  w.WriteBits(code, 4);
  w.WriteHandleText(handle.c_str());
}

}  // namespace

// Gives 0, with nothing written, for a scenario other than 1 and 2, so the caller can still leave
// the object out. Scenario 2 writes the fit points and returns; scenario 1 writes knots and
// control points.
int KDW_WriteDwgSpline(CBitWriter& w, const KDW_DwgSpline& s) {
  if (s.scenario != 1 && s.scenario != 2) return 0;
  // Scenario and degree as bit shorts of one byte, whatever their value.
  w.WriteBits(1, 2);
  w.WriteBits(0, 3);
  // The two bits 01 announce a value of one byte, sent as three zero bits and five value bits. A
  // degree of 3 below goes out as 01, 000, 00011. The length is therefore the same for each value,
  // and values above 31 lose their high bits.
  w.WriteBits(s.scenario & 31, 5);
  w.WriteBits(1, 2);
  w.WriteBits(0, 3);
  w.WriteBits(s.degree & 31, 5);
  const double zero[3] = {0, 0, 0};
  if (s.scenario == 2) {
    // A null pointer counts as no points, so the count written and the points that follow agree.
    const int n = s.fitPoints && s.fitCount > 0 ? s.fitCount : 0;
    w.WriteBitDouble(s.fitTolerance);
    Point(w, s.startTangent ? s.startTangent : zero);
    Point(w, s.endTangent ? s.endTangent : zero);
    w.WriteBitShort(int16_t(n));
    for (int i = 0; i < n; ++i) Point(w, s.fitPoints + 3 * i);
    return 1;
  }
  // Rational, closed, periodic: as the flags now say.
  w.WriteBit(s.flags & 4 ? 1 : 0);
  w.WriteBit(s.flags & 1 ? 1 : 0);
  w.WriteBit(s.flags & 2 ? 1 : 0);
  w.WriteBitDouble(s.knotTolerance);
  w.WriteBitDouble(s.ctrlTolerance);
  const int knots = s.knots && s.knotCount > 0 ? s.knotCount : 0;
  const int ctrl = s.ctrlPoints && s.ctrlCount > 0 ? s.ctrlCount : 0;
  w.WriteBitShort(int16_t(knots));
  w.WriteBitShort(int16_t(ctrl));
  w.WriteBit(s.weighted ? 1 : 0);
  for (int i = 0; i < knots; ++i) w.WriteBitDouble(s.knots[i]);
  // The control points stand four doubles apart, with the weight last: point 2 begins at 8 and has
  // its weight at 11. The step is four even when the weights are not written.
  for (int i = 0; i < ctrl; ++i) {
    Point(w, s.ctrlPoints + 4 * i);
    if (s.weighted) w.WriteBitDouble(s.ctrlPoints[4 * i + 3]);
  }
  return 1;
}

// The two extents are the caller's values and are written after the record's own reference width
// and height; they do not replace them.
void KDW_WriteDwgMtext(CBitWriter& w, const CDB_MTEXT_ENTITY_type& m, double extentsHeight, double extentsWidth) {
  Point(w, m.point);
  Point(w, m.extrusion);
  Point(w, m.x_direction);
  w.WriteBitDouble(m.ref_width);
  w.WriteBitDouble(m.height);
  w.WriteBitShort(m.attachment);
  w.WriteBitShort(m.direction);
  w.WriteBitDouble(extentsHeight);
  w.WriteBitDouble(extentsWidth);
  w.WriteText(m.text);
}

void KDW_WriteDwgTolerance(CBitWriter& w, const CDB_TOLERANCE_ENTITY_type& t, double height, double gap) {
  w.WriteBitShort(0);
  w.WriteBitDouble(height);
  w.WriteBitDouble(gap);
  Point(w, t.point);
  Point(w, t.direction);
  Point(w, t.point3);
  w.WriteText(t.text);
}

void KDW_WriteDwgViewport(CBitWriter& w, const CDB_VIEWPORT_ENTITY_type& v) {
  Point(w, v.center);
  w.WriteBitDouble(v.width);
  w.WriteBitDouble(v.height);
}

void KDW_WriteDwgMline(CBitWriter& w, const CDB_MLINE_ENTITY_type& m, const KDW_MlineVertex* vertices, int vertexCount,
                       int lineCount) {
  const int n = vertices && vertexCount > 0 ? vertexCount : 0;
  // The number of lines is stored in one byte, so it is cut to eight bits here and the loop uses
  // the cut value too: 300 becomes 44 in both places.
  const int lines = lineCount > 0 ? lineCount & 0xFF : 0;
  w.WriteBitDouble(m.scale);
  w.WriteByte(char(m.justification & 0xFF));
  Point(w, m.start);
  Point(w, m.extrusion);
  w.WriteBitShort(m.flags);
  w.WriteByte(char(lines));
  w.WriteBitShort(int16_t(n));
  for (int i = 0; i < n; ++i) {
    const KDW_MlineVertex& v = vertices[i];
    Point(w, v.position);
    Point(w, v.direction);
    Point(w, v.miter);
    for (int k = 0; k < lines && v.lines; ++k) {
      const KDW_MlineLine& l = v.lines[k];
      // A count without its array is written as 0, so that no values are expected after it.
      const int params = l.params ? l.paramCount : 0, fills = l.fillParams ? l.fillParamCount : 0;
      w.WriteBitShort(int16_t(params));
      for (int j = 0; j < params; ++j) w.WriteBitDouble(l.params[j]);
      w.WriteBitShort(int16_t(fills));
      for (int j = 0; j < fills; ++j) w.WriteBitDouble(l.fillParams[j]);
    }
  }
}

// The type that was read wins over the record's kind, so a dimension from a DWG file goes back as
// the same object type. For others the low three bits decide: 37 & 7 is 5, which is type 23, and
// 32 & 7 is 0, which is type 21.
short CR13EntDimension::DwgObjectType() {
  if (m_dwgType >= 20 && m_dwgType <= 26) return m_dwgType;
  // A dimension made here: its type by the record's kind.
  switch (m_record.dimension.dimtype & 7) {
    case 1: return 22;
    case 2: return 24;
    case 3: return 26;
    case 4: return 25;
    case 5: return 23;
    case 6: return 20;
    default: return 21;
  }
}

// Same order of fields as ReadDwgBody, with the angles turned back into radians. The third
// coordinate of clone_point has no place in the stream; the reader sets it to 0.
int CR13EntDimension::WriteDwgBody(CBitWriter& w) {
  const CDB_DIMENSION_ENTITY_type& m = m_record.dimension;
  Point(w, m.extrusion);
  w.WriteRawDouble(m.text_point[0]);
  w.WriteRawDouble(m.text_point[1]);
  w.WriteBitDouble(m.text_point[2]);
  w.WriteByte(char(m_dwgFlags & 0xFF));
  w.WriteText(m.text);
  w.WriteBitDouble(Radians(m.text_rotation));
  w.WriteBitDouble(Radians(m_dwgHorizontal));
  // The block's insertion as it now is (1, 1, 1 and 0 unless read otherwise).
  Point(w, m_insertScale);
  w.WriteBitDouble(m_insertRotation);
  w.WriteRawDouble(m.clone_point[0]);
  w.WriteRawDouble(m.clone_point[1]);
  // The points of each type go out in the order in which the reader's case for that type takes
  // them, which is not the order of the record's fields.
  switch (DwgObjectType()) {
    case 20:
      Point(w, m.def_point), Point(w, m.def_point2), Point(w, m.def_point3);
      w.WriteByte(char(m_ordinateType & 0xFF));
      break;
    case 21:
      Point(w, m.def_point2), Point(w, m.def_point3), Point(w, m.def_point);
      w.WriteBitDouble(Radians(m.oblique));
      w.WriteBitDouble(Radians(m.angle));
      break;
    case 22:
      Point(w, m.def_point2), Point(w, m.def_point3), Point(w, m.def_point);
      // Fills the place of the double that the reader drops.
      w.WriteBitDouble(0.0);
      break;
    case 23: Point(w, m.def_point), Point(w, m.def_point2), Point(w, m.def_point3), Point(w, m.def_point4); break;
    case 24:
      w.WriteRawDouble(m.def_point5[0]);
      w.WriteRawDouble(m.def_point5[1]);
      Point(w, m.def_point2), Point(w, m.def_point3), Point(w, m.def_point4), Point(w, m.def_point);
      break;
    case 25:
      Point(w, m.def_point), Point(w, m.def_point4);
      w.WriteBitDouble(m.leader_length);
      break;
    case 26:
      Point(w, m.def_point4), Point(w, m.def_point);
      w.WriteBitDouble(m.leader_length);
      break;
    default: break;
  }
  return 1;
}

// Style first, then block, as ReadDwgHandles reads them.
void CR13EntDimension::WriteDwgHandles(CBitWriter& w) {
  Reference(w, 5, m_styleHandle);
  Reference(w, 5, m_blockHandle);
}

int CR13EntLeader::WriteDwgBody(CBitWriter& w) {
  // A leader without vertices is written too: its handle keeps a record.
  const CDB_LEADER_ENTITY_type& l = m_record.leader;
  // A null vertex pointer gives a count of 0, and the fixed fields follow as usual.
  const int n = l.vertices && l.vertex_count > 0 ? l.vertex_count : 0;
  w.WriteBit(0);
  w.WriteBitShort(l.creation);
  w.WriteBitShort(l.path_type);
  w.WriteBitShort(int16_t(n));
  for (int i = 0; i < n; ++i) Point(w, l.vertices + 3 * i);
  Point(w, m_origin);
  Point(w, l.point1);
  Point(w, l.point2);
  Point(w, m_blockOffset);
  w.WriteBitDouble(m_gap);
  w.WriteBitDouble(l.text_height);
  w.WriteBitDouble(l.text_width);
  // The bit is the opposite of the field: 0 is written as 1, which the reader turns back into 0.
  w.WriteBit(l.hook_direction == 0 ? 1 : 0);
  w.WriteBit(l.arrowhead & 1);
  w.WriteBitShort(int16_t(m_arrowType));
  w.WriteBitDouble(m_arrowSize);
  // These two bits, like the first bit and the last two, are dropped by the reader; they hold the
  // places of the fields after them.
  w.WriteBits(0, 2);
  w.WriteBitShort(l.color);
  w.WriteBitShort(int16_t(m_byBlockColor));
  w.WriteBits(0, 2);
  return 1;
}

void CR13EntLeader::WriteDwgHandles(CBitWriter& w) {
  // No associated annotation is kept: a null reference.
  w.WriteHandleRef({5, 0});
  // The style has to come after the annotation's reference, which the reader skips by position.
  Reference(w, 5, m_styleHandle);
}
