// The fields of the R12 entity records, each described once: its form in
// the DWG record, the DWG option bit that says it is there, the DXF group
// that carries it and where it stands in the entity record. A kind's
// fields stand in the order of its DWG record's body, which is the order
// its DXF groups are written in too. The DWG reader and writer and the
// DXF reader and writer of the kinds listed go through these lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/interface/cdbrecords.h"
#include "exchange/interface/dxfgroup.h"

struct CR12DwgData;
class KDW_ByteRun;

enum KDW_R12EntityForm : char {
  E_XY,   // DWG x, y; DXF x, y by their codes, z (code + 20) as the elevation
  E_XYZ,  // DWG x, y and z unless the record says it has no z (flag 0x04)
  E_REAL,
  E_ANGLE,  // radians in DWG, degrees in the record and in DXF
  E_SHORT,
  E_BYTE,       // a 16-bit value in one byte in DWG
  E_HEADFLAG,   // a 16-bit value that DWG keeps as entity flag 0x80
  E_ORIGIN,     // a point DWG does not carry (its z the elevation); DXF x, y, z by their codes
  E_SBYTE,      // an 8-bit value with its sign, one byte in DWG
  E_STYLE,      // a STYLE index: one byte in DWG, the record's name in DXF
  E_TEXT,       // a text: DWG a 16-bit length and the characters, DXF the text
  E_BLOCK,      // a BLOCK index: 16 bits in DWG, the record's name in DXF (read by the entity)
  E_SHAPE,      // a shape number: one byte in DWG, the shape's name in DXF (read by the entity)
  E_EXTRUSION,  // DWG: the extrusion's place in the body, when the type's bit is set; DXF: group 210 (common)
  E_POINT3,     // DWG x, y and z whatever the record's flags say; DXF x, y, z by their codes
  E_DIMSTYLE,   // a DIMSTYLE index: 16 bits in DWG, the record's name in DXF
  E_OWNER,      // DWG: the address of the record that opened the run (the writer's; no reader needs it); not in DXF
};

// What a planar point's z does besides naming the elevation.
enum : uint8_t {
  Z_NONE = 0,
  Z_FROM_ELEVATION = 1,  // a DWG record's point gets the elevation as its z
  Z_KEPT = 2,            // a DXF z group is the point's z as well
  Z_OWN = 4,             // a DXF z group is the point's z alone (the elevation is not the point's plane)
};

// When DXF writes a field's group.
enum : uint8_t {
  X_OPTION,     // as DWG has it: always, or for an optional field when its value differs from the default
  X_POSITIVE,   // when the value is greater than 0.0
  X_TANGENT,    // a vertex's tangent: when it is not 0.0 or the vertex's flags have bit 2 (curve fit)
  X_ALIGNED,    // a text's alignment point: when it has a horizontal or vertical alignment
  X_ATTRIBS,    // an INSERT's attributes-follow flag: when set and an ATTRIB comes next
  X_NEVER,      // DXF does not carry it (a SHAPE's style: its name names the shape and its font)
  X_NONZERO,    // a real or a point: when it is not 0.0 (a point: any of its coordinates)
  X_PRESENT,    // a text: when there is one, empty or not
  X_FILLED,     // a text: when there is one and it is not empty
  X_NAME,       // a text: always, as a table record's name is written (none: an empty one)
  X_UNDELETED,  // flags: always, without the bit (128) that marks a deleted block
};

// When DWG has a field, besides its option bit (bits).
enum : uint8_t {
  DWG_ALWAYS = 0,
  DWG_LOW_OPTIONS = 1,  // only while no option of the high byte is set (a mesh vertex has no point)
  DWG_POSITIVE = 2,     // an optional value: when it is greater than 0
  DWG_XY = 4,           // an optional point: when its x or y is not 0
  DWG_NEVER = 8,        // DWG does not carry it
};

// What an empty DXF text group does to a text field.
enum : uint8_t {
  EMPTY_KEEPS,   // leaves the text as it was
  EMPTY_CLEARS,  // no text
  EMPTY_STORED,  // an empty text
};

struct KDW_R12EntityField {
  KDW_R12EntityForm form;
  int16_t code;     // DXF group (of a point's x; y and z 10 and 20 above)
  size_t member;    // in the entity record
  uint16_t option;  // DWG option bit; 0: always there
  double dflt;      // an optional field is there (DWG) when its value differs
  uint8_t z;        // E_XY, E_ORIGIN
  uint8_t when = X_OPTION;
  uint16_t also = 0;  // a DWG option bit set with this field's (a vertex's faces)
  uint8_t dwg = DWG_ALWAYS;
  int8_t dxfKey = -1;           // where DXF writes it among the kind's fields (-1: at 2 * its place in the list)
  uint8_t empty = EMPTY_KEEPS;  // E_TEXT: what an empty DXF group does
};

struct KDW_R12EntityKind {
  const KDW_R12EntityField* fields;
  size_t count;
  // DXF group code (below 100) to 1 + 4 * field + coordinate; 0: none.
  uint8_t byCode[100];
  // The fields in the order DXF writes them.
  uint8_t dxfOrder[24];
  // The DWG option bit that says the extrusion is there; 0: the kind has none.
  uint16_t extrusionBit;
  // The text fields (E_TEXT), which the record owns.
  uint8_t textCount;
  uint8_t textFields[3];
};

template <size_t n>
constexpr KDW_R12EntityKind KDW_R12MakeKind(const KDW_R12EntityField (&fields)[n]) {
  static_assert(n <= 24, "a kind's fields fit its DXF order");
  KDW_R12EntityKind k{fields, n, {}, {}, 0, 0, {}};
  // The DXF order: by key, the list's order among equal keys.
  int keys[24] = {};
  for (size_t i = 0; i < n; ++i) {
    keys[i] = fields[i].dxfKey >= 0 ? fields[i].dxfKey : int(2 * i);
    size_t j = i;
    for (; j > 0 && keys[k.dxfOrder[j - 1]] > keys[i]; --j) k.dxfOrder[j] = k.dxfOrder[j - 1];
    k.dxfOrder[j] = uint8_t(i);
  }
  for (size_t i = 0; i < n; ++i) {
    const KDW_R12EntityField& f = fields[i];
    if (f.form == E_EXTRUSION) k.extrusionBit = f.option;
    if (f.form == E_TEXT) k.textFields[k.textCount++] = uint8_t(i);
    if (f.form == E_EXTRUSION || f.code <= 0) continue;
    const int coordinates = f.form == E_XY || f.form == E_XYZ || f.form == E_ORIGIN || f.form == E_POINT3 ? 3 : 1;
    for (int c = 0; c < coordinates; ++c) k.byCode[f.code + 10 * c] = uint8_t(1 + 4 * i + size_t(c));
  }
  return k;
}

// The records are the interface's plain structures: each type's fields
// follow the common part, which is where offsetof finds them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define KDW_AT(T, m) offsetof(T, m)
inline constexpr KDW_R12EntityField kR12LineFields[] = {
    {E_XYZ, 10, KDW_AT(CDB_LINE_ENTITY_type, start), 0, 0.0, Z_NONE},
    {E_XYZ, 11, KDW_AT(CDB_LINE_ENTITY_type, end), 0, 0.0, Z_NONE},
    {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE}};
inline constexpr KDW_R12EntityField kR12PointFields[] = {
    {E_XYZ, 10, KDW_AT(CDB_POINT_ENTITY_type, point), 0, 0.0, Z_NONE},
    {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE},
    {E_ANGLE, 50, KDW_AT(CDB_POINT_ENTITY_type, xaxis_angle), 0x0010, 0.0, Z_NONE}};
inline constexpr KDW_R12EntityField kR12CircleFields[] = {
    {E_XY, 10, KDW_AT(CDB_CIRCLE_ENTITY_type, center), 0, 0.0, Z_FROM_ELEVATION},
    {E_REAL, 40, KDW_AT(CDB_CIRCLE_ENTITY_type, radius), 0, 0.0, Z_NONE},
    {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE}};
inline constexpr KDW_R12EntityField kR12ArcFields[] = {
    {E_XY, 10, KDW_AT(CDB_ARC_ENTITY_type, center), 0, 0.0, Z_FROM_ELEVATION | Z_KEPT},
    {E_REAL, 40, KDW_AT(CDB_ARC_ENTITY_type, radius), 0, 0.0, Z_NONE},
    {E_ANGLE, 50, KDW_AT(CDB_ARC_ENTITY_type, start_angle), 0, 0.0, Z_NONE},
    {E_ANGLE, 51, KDW_AT(CDB_ARC_ENTITY_type, end_angle), 0, 0.0, Z_NONE},
    {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE}};
// SOLID's record is TRACE's.
inline constexpr KDW_R12EntityField kR12TraceFields[] = {
    {E_XY, 10, KDW_AT(CDB_TRACE_ENTITY_type, corner1), 0, 0.0, Z_NONE},
    {E_XY, 11, KDW_AT(CDB_TRACE_ENTITY_type, corner2), 0, 0.0, Z_NONE},
    {E_XY, 12, KDW_AT(CDB_TRACE_ENTITY_type, corner3), 0, 0.0, Z_NONE},
    {E_XY, 13, KDW_AT(CDB_TRACE_ENTITY_type, corner4), 0, 0.0, Z_NONE},
    {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE}};
inline constexpr KDW_R12EntityField kR12FaceFields[] = {
    {E_XYZ, 10, KDW_AT(CDB_3DFACE_ENTITY_type, corner1), 0, 0.0, Z_NONE},
    {E_XYZ, 11, KDW_AT(CDB_3DFACE_ENTITY_type, corner2), 0, 0.0, Z_NONE},
    {E_XYZ, 12, KDW_AT(CDB_3DFACE_ENTITY_type, corner3), 0, 0.0, Z_NONE},
    {E_XYZ, 13, KDW_AT(CDB_3DFACE_ENTITY_type, corner4), 0, 0.0, Z_NONE},
    {E_SHORT, 70, KDW_AT(CDB_3DFACE_ENTITY_type, invisible_edges), 0x0001, 0.0, Z_NONE}};
inline constexpr KDW_R12EntityField kR12PolylineFields[] = {
    {E_HEADFLAG, 66, KDW_AT(CDB_POLYLINE_ENTITY_type, vertices_follow), 0, 0.0, Z_NONE},
    {E_ORIGIN, 10, KDW_AT(CDB_POLYLINE_ENTITY_type, point), 0, 0.0, Z_FROM_ELEVATION},
    {E_BYTE, 70, KDW_AT(CDB_POLYLINE_ENTITY_type, flags), 0x0001, 0.0, Z_NONE},
    {E_REAL, 40, KDW_AT(CDB_POLYLINE_ENTITY_type, start_width), 0x0002, 0.0, Z_NONE, X_POSITIVE},
    {E_REAL, 41, KDW_AT(CDB_POLYLINE_ENTITY_type, end_width), 0x0004, 0.0, Z_NONE, X_POSITIVE},
    {E_EXTRUSION, 0, 0, 0x0008, 0.0, Z_NONE},
    {E_SHORT, 71, KDW_AT(CDB_POLYLINE_ENTITY_type, mcount), 0x0010, 0.0, Z_NONE},
    {E_SHORT, 72, KDW_AT(CDB_POLYLINE_ENTITY_type, ncount), 0x0020, 0.0, Z_NONE},
    {E_SHORT, 73, KDW_AT(CDB_POLYLINE_ENTITY_type, mdensity), 0x0040, 0.0, Z_NONE},
    {E_SHORT, 74, KDW_AT(CDB_POLYLINE_ENTITY_type, ndensity), 0x0080, 0.0, Z_NONE},
    {E_SHORT, 75, KDW_AT(CDB_POLYLINE_ENTITY_type, curve_type), 0x0100, 0.0, Z_NONE}};
// A vertex's widths default to -1 (the polyline's); DXF writes only real
// widths.
inline constexpr KDW_R12EntityField kR12VertexFields[] = {
    {E_XY, 10, KDW_AT(CDB_VERTEX_ENTITY_type, point), 0, 0.0, Z_FROM_ELEVATION | Z_KEPT, X_OPTION, 0, DWG_LOW_OPTIONS},
    {E_REAL, 40, KDW_AT(CDB_VERTEX_ENTITY_type, start_width), 0x0001, -1.0, Z_NONE, X_POSITIVE},
    {E_REAL, 41, KDW_AT(CDB_VERTEX_ENTITY_type, end_width), 0x0002, -1.0, Z_NONE, X_POSITIVE},
    {E_REAL, 42, KDW_AT(CDB_VERTEX_ENTITY_type, bulge), 0x0004, 0.0, Z_NONE},
    {E_BYTE, 70, KDW_AT(CDB_VERTEX_ENTITY_type, flags), 0x0008, 0.0, Z_NONE},
    {E_ANGLE, 50, KDW_AT(CDB_VERTEX_ENTITY_type, tangent), 0x0010, 0.0, Z_NONE, X_TANGENT},
    {E_SHORT, 71, KDW_AT(CDB_VERTEX_ENTITY_type, face1), 0x0020, 0.0, Z_NONE, X_OPTION, 0x4000},
    {E_SHORT, 72, KDW_AT(CDB_VERTEX_ENTITY_type, face2), 0x0040, 0.0, Z_NONE, X_OPTION, 0x4000},
    {E_SHORT, 73, KDW_AT(CDB_VERTEX_ENTITY_type, face3), 0x0080, 0.0, Z_NONE, X_OPTION, 0x4000},
    {E_SHORT, 74, KDW_AT(CDB_VERTEX_ENTITY_type, face4), 0x0100, 0.0, Z_NONE, X_OPTION, 0x4000}};
inline constexpr KDW_R12EntityField kR12TextFields[] = {
    {E_XY, 10, KDW_AT(CDB_TEXT_ENTITY_type, point), 0, 0.0, Z_NONE},
    {E_REAL, 40, KDW_AT(CDB_TEXT_ENTITY_type, height), 0, 0.0, Z_NONE},
    {E_TEXT, 1, KDW_AT(CDB_TEXT_ENTITY_type, value), 0, 0.0, Z_NONE},
    {E_ANGLE, 50, KDW_AT(CDB_TEXT_ENTITY_type, rotation), 0x0001, 0.0, Z_NONE},
    {E_REAL, 41, KDW_AT(CDB_TEXT_ENTITY_type, width_factor), 0x0002, 1.0, Z_NONE},
    {E_ANGLE, 51, KDW_AT(CDB_TEXT_ENTITY_type, oblique), 0x0004, 0.0, Z_NONE},
    {E_STYLE, 7, KDW_AT(CDB_TEXT_ENTITY_type, style), 0x0008, 0.0, Z_NONE},
    {E_BYTE, 71, KDW_AT(CDB_TEXT_ENTITY_type, generation), 0x0010, 0.0, Z_NONE},
    {E_SBYTE, 72, KDW_AT(CDB_TEXT_ENTITY_type, halign), 0x0020, 0.0, Z_NONE},
    {E_XY, 11, KDW_AT(CDB_TEXT_ENTITY_type, align_point), 0x0040, 0.0, Z_NONE, X_ALIGNED},
    {E_SBYTE, 73, KDW_AT(CDB_TEXT_ENTITY_type, valign), 0x0100, 0.0, Z_NONE},
    {E_EXTRUSION, 0, 0, 0x0080, 0.0, Z_NONE}};
inline constexpr KDW_R12EntityField kR12ShapeFields[] = {
    {E_XY, 10, KDW_AT(CDB_SHAPE_ENTITY_type, point), 0, 0.0, Z_NONE},
    {E_REAL, 40, KDW_AT(CDB_SHAPE_ENTITY_type, size), 0, 0.0, Z_NONE},
    {E_SHAPE, 2, KDW_AT(CDB_SHAPE_ENTITY_type, shape_number), 0, 0.0, Z_NONE},
    {E_ANGLE, 50, KDW_AT(CDB_SHAPE_ENTITY_type, rotation), 0x0001, 0.0, Z_NONE},
    {E_STYLE, 0, KDW_AT(CDB_SHAPE_ENTITY_type, style), 0x0002, 0.0, Z_NONE, X_NEVER},
    {E_REAL, 41, KDW_AT(CDB_SHAPE_ENTITY_type, width_factor), 0x0004, 1.0, Z_NONE},
    {E_ANGLE, 51, KDW_AT(CDB_SHAPE_ENTITY_type, oblique), 0x0008, 0.0, Z_NONE},
    {E_EXTRUSION, 0, 0, 0x0010, 0.0, Z_NONE}};
inline constexpr KDW_R12EntityField kR12InsertFields[] = {
    {E_HEADFLAG, 66, KDW_AT(CDB_INSERT_ENTITY_type, attribs_follow), 0, 0.0, Z_NONE, X_ATTRIBS},
    {E_BLOCK, 2, KDW_AT(CDB_INSERT_ENTITY_type, block), 0, 0.0, Z_NONE},
    {E_XY, 10, KDW_AT(CDB_INSERT_ENTITY_type, point), 0, 0.0, Z_NONE},
    {E_REAL, 41, KDW_AT(CDB_INSERT_ENTITY_type, xscale), 0x0001, 1.0, Z_NONE},
    {E_REAL, 42, KDW_AT(CDB_INSERT_ENTITY_type, yscale), 0x0002, 1.0, Z_NONE},
    {E_ANGLE, 50, KDW_AT(CDB_INSERT_ENTITY_type, rotation), 0x0004, 0.0, Z_NONE},
    {E_REAL, 43, KDW_AT(CDB_INSERT_ENTITY_type, zscale), 0x0008, 1.0, Z_NONE},
    {E_SHORT, 70, KDW_AT(CDB_INSERT_ENTITY_type, columns), 0x0010, 1.0, Z_NONE},
    {E_SHORT, 71, KDW_AT(CDB_INSERT_ENTITY_type, rows), 0x0020, 1.0, Z_NONE},
    {E_REAL, 44, KDW_AT(CDB_INSERT_ENTITY_type, column_spacing), 0x0040, 0.0, Z_NONE},
    {E_REAL, 45, KDW_AT(CDB_INSERT_ENTITY_type, row_spacing), 0x0080, 0.0, Z_NONE},
    {E_EXTRUSION, 0, 0, 0x0100, 0.0, Z_NONE}};
// ATTDEF and ATTRIB: the vertical alignment comes last in DWG (behind the
// extrusion) and in DXF right after the horizontal one (valignKey: twice
// that one's place in the list, plus 1).
#define KDW_ATTRIBUTE_FIELDS(T, alignWhen, valignKey)                                                            \
  {E_STYLE, 7, KDW_AT(T, style), 0x0010, 0.0, Z_NONE}, {E_BYTE, 71, KDW_AT(T, generation), 0x0020, 0.0, Z_NONE}, \
      {E_BYTE, 72, KDW_AT(T, halign), 0x0040, 0.0, Z_NONE},                                                      \
      {E_XY, 11, KDW_AT(T, align_point), 0x0080, 0.0, Z_NONE, X_ALIGNED, 0, alignWhen},                          \
      {E_EXTRUSION, 0, 0, 0x0100, 0.0, Z_NONE}, {                                                                \
    E_BYTE, 74, KDW_AT(T, valign), 0x0200, 0.0, Z_NONE, X_OPTION, 0, DWG_ALWAYS, valignKey                       \
  }
inline constexpr KDW_R12EntityField kR12AttdefFields[] = {
    {E_XY, 10, KDW_AT(CDB_ATTDEF_ENTITY_type, point), 0, 0.0, Z_NONE},
    {E_REAL, 40, KDW_AT(CDB_ATTDEF_ENTITY_type, height), 0, 0.0, Z_NONE},
    {E_TEXT, 1, KDW_AT(CDB_ATTDEF_ENTITY_type, value), 0, 0.0, Z_NONE, X_OPTION, 0, DWG_ALWAYS, -1, EMPTY_CLEARS},
    {E_TEXT, 3, KDW_AT(CDB_ATTDEF_ENTITY_type, prompt), 0, 0.0, Z_NONE},
    {E_TEXT, 2, KDW_AT(CDB_ATTDEF_ENTITY_type, tag), 0, 0.0, Z_NONE},
    {E_BYTE, 70, KDW_AT(CDB_ATTDEF_ENTITY_type, flags), 0, 0.0, Z_NONE},
    {E_SHORT, 73, KDW_AT(CDB_ATTDEF_ENTITY_type, field_length), 0x0001, 0.0, Z_NONE},
    {E_ANGLE, 50, KDW_AT(CDB_ATTDEF_ENTITY_type, rotation), 0x0002, 0.0, Z_NONE},
    {E_REAL, 41, KDW_AT(CDB_ATTDEF_ENTITY_type, width_factor), 0x0004, 1.0, Z_NONE},
    {E_ANGLE, 51, KDW_AT(CDB_ATTDEF_ENTITY_type, oblique), 0x0008, 0.0, Z_NONE},
    KDW_ATTRIBUTE_FIELDS(CDB_ATTDEF_ENTITY_type, DWG_XY, 2 * 12 + 1)};
inline constexpr KDW_R12EntityField kR12AttribFields[] = {
    {E_XY, 10, KDW_AT(CDB_ATTRIB_ENTITY_type, point), 0, 0.0, Z_NONE},
    {E_REAL, 40, KDW_AT(CDB_ATTRIB_ENTITY_type, height), 0, 0.0, Z_NONE},
    {E_TEXT, 1, KDW_AT(CDB_ATTRIB_ENTITY_type, value), 0, 0.0, Z_NONE},
    {E_TEXT, 2, KDW_AT(CDB_ATTRIB_ENTITY_type, tag), 0, 0.0, Z_NONE},
    {E_BYTE, 70, KDW_AT(CDB_ATTRIB_ENTITY_type, flags), 0, 0.0, Z_NONE},
    {E_SHORT, 73, KDW_AT(CDB_ATTRIB_ENTITY_type, field_length), 0x0001, 0.0, Z_NONE, X_OPTION, 0, DWG_POSITIVE},
    {E_ANGLE, 50, KDW_AT(CDB_ATTRIB_ENTITY_type, rotation), 0x0002, 0.0, Z_NONE},
    {E_REAL, 41, KDW_AT(CDB_ATTRIB_ENTITY_type, width_factor), 0x0004, 1.0, Z_NONE},
    {E_ANGLE, 51, KDW_AT(CDB_ATTRIB_ENTITY_type, oblique), 0x0008, 0.0, Z_NONE},
    KDW_ATTRIBUTE_FIELDS(CDB_ATTRIB_ENTITY_type, DWG_ALWAYS, 2 * 11 + 1)};
#undef KDW_ATTRIBUTE_FIELDS
// DIMENSION: DXF writes the block and the style first and the text among
// the points; the slant (52) is DXF's alone. The arc's point (16) is x and
// y in DWG, in the dimension's plane. The style is in a DWG record unless
// it is -22.
inline constexpr KDW_R12EntityField kR12DimensionFields[] = {
    {E_BLOCK, 2, KDW_AT(CDB_DIMENSION_ENTITY_type, block), 0, 0.0, Z_NONE},
    {E_POINT3, 10, KDW_AT(CDB_DIMENSION_ENTITY_type, def_point), 0, 0.0, Z_NONE, X_NONZERO},
    {E_XY, 11, KDW_AT(CDB_DIMENSION_ENTITY_type, text_point), 0, 0.0, Z_OWN, X_NONZERO},
    {E_XY, 12, KDW_AT(CDB_DIMENSION_ENTITY_type, clone_point), 0x0001, 0.0, Z_OWN},
    {E_BYTE, 70, KDW_AT(CDB_DIMENSION_ENTITY_type, dimtype), 0x0002, 0.0, Z_NONE},
    {E_TEXT, 1, KDW_AT(CDB_DIMENSION_ENTITY_type, text), 0x0004, 0.0, Z_NONE, X_PRESENT},
    {E_POINT3, 13, KDW_AT(CDB_DIMENSION_ENTITY_type, def_point2), 0x0008, 0.0, Z_NONE},
    {E_POINT3, 14, KDW_AT(CDB_DIMENSION_ENTITY_type, def_point3), 0x0010, 0.0, Z_NONE},
    {E_POINT3, 15, KDW_AT(CDB_DIMENSION_ENTITY_type, def_point4), 0x0020, 0.0, Z_NONE},
    {E_XY, 16, KDW_AT(CDB_DIMENSION_ENTITY_type, def_point5), 0x0040, 0.0, Z_OWN, X_NONZERO, 0, DWG_XY},
    {E_REAL, 40, KDW_AT(CDB_DIMENSION_ENTITY_type, leader_length), 0x0080, 0.0, Z_NONE},
    {E_ANGLE, 50, KDW_AT(CDB_DIMENSION_ENTITY_type, angle), 0x0100, 0.0, Z_NONE},
    {E_ANGLE, 53, KDW_AT(CDB_DIMENSION_ENTITY_type, text_rotation), 0x0400, 0.0, Z_NONE, X_OPTION, 0, DWG_ALWAYS, 29},
    {E_ANGLE, 51, KDW_AT(CDB_DIMENSION_ENTITY_type, horizontal_dir), 0x2000, 0.0, Z_NONE},
    {E_ANGLE, 52, KDW_AT(CDB_DIMENSION_ENTITY_type, oblique), 0, 0.0, Z_NONE, X_NONZERO, 0, DWG_NEVER},
    {E_EXTRUSION, 0, 0, 0x4000, 0.0, Z_NONE},
    {E_DIMSTYLE, 3, KDW_AT(CDB_DIMENSION_ENTITY_type, dimstyle), 0x8000, -22.0, Z_NONE, X_OPTION, 0, DWG_ALWAYS, 1}};
// VIEWPORT: the status is DXF's alone (after a DWG reading the viewports
// are numbered from the VX table); the view settings are the entity's
// extended data.
inline constexpr KDW_R12EntityField kR12ViewportFields[] = {
    {E_SHORT, 68, KDW_AT(CDB_VIEWPORT_ENTITY_type, vport.status), 0, 0.0, Z_NONE, X_OPTION, 0, DWG_NEVER},
    {E_POINT3, 10, KDW_AT(CDB_VIEWPORT_ENTITY_type, center), 0, 0.0, Z_NONE},
    {E_REAL, 40, KDW_AT(CDB_VIEWPORT_ENTITY_type, width), 0, 0.0, Z_NONE},
    {E_REAL, 41, KDW_AT(CDB_VIEWPORT_ENTITY_type, height), 0, 0.0, Z_NONE},
    {E_SHORT, 69, KDW_AT(CDB_VIEWPORT_ENTITY_type, vport.id), 0, 0.0, Z_NONE}};
// BLOCK: DXF writes the name first; the flags and the second name are
// DXF's alone (a DWG block's flags are its table record's).
inline constexpr KDW_R12EntityField kR12BlockFields[] = {
    {E_XY, 10, KDW_AT(CDB_STARTBLOCK_ENTITY_type, base_point), 0, 0.0, Z_NONE, X_OPTION, 0, DWG_ALWAYS, 7},
    {E_TEXT, 1, KDW_AT(CDB_STARTBLOCK_ENTITY_type, xref_path), 0x0002, 0.0, Z_NONE, X_FILLED, 0, DWG_ALWAYS, 7,
     EMPTY_STORED},
    {E_TEXT, 2, KDW_AT(CDB_STARTBLOCK_ENTITY_type, name), 0x0004, 0.0, Z_NONE, X_NAME, 0, DWG_ALWAYS, 5, EMPTY_STORED},
    {E_SHORT, 70, KDW_AT(CDB_STARTBLOCK_ENTITY_type, flags), 0, 0.0, Z_NONE, X_UNDELETED, 0, DWG_NEVER},
    {E_TEXT, 3, KDW_AT(CDB_STARTBLOCK_ENTITY_type, name2), 0, 0.0, Z_NONE, X_PRESENT, 0, DWG_NEVER, -1, EMPTY_STORED}};
// SEQEND: the address of the INSERT or POLYLINE it closes.
inline constexpr KDW_R12EntityField kR12SeqendFields[] = {{E_OWNER, 0, 0, 0, 0.0, Z_NONE}};
#undef KDW_AT
#pragma GCC diagnostic pop

inline constexpr KDW_R12EntityKind kR12Line = KDW_R12MakeKind(kR12LineFields);
inline constexpr KDW_R12EntityKind kR12Point = KDW_R12MakeKind(kR12PointFields);
inline constexpr KDW_R12EntityKind kR12Circle = KDW_R12MakeKind(kR12CircleFields);
inline constexpr KDW_R12EntityKind kR12Arc = KDW_R12MakeKind(kR12ArcFields);
inline constexpr KDW_R12EntityKind kR12Trace = KDW_R12MakeKind(kR12TraceFields);
inline constexpr KDW_R12EntityKind kR12Face = KDW_R12MakeKind(kR12FaceFields);
inline constexpr KDW_R12EntityKind kR12Polyline = KDW_R12MakeKind(kR12PolylineFields);
inline constexpr KDW_R12EntityKind kR12Vertex = KDW_R12MakeKind(kR12VertexFields);
inline constexpr KDW_R12EntityKind kR12Text = KDW_R12MakeKind(kR12TextFields);
inline constexpr KDW_R12EntityKind kR12Attdef = KDW_R12MakeKind(kR12AttdefFields);
inline constexpr KDW_R12EntityKind kR12Attrib = KDW_R12MakeKind(kR12AttribFields);
inline constexpr KDW_R12EntityKind kR12Insert = KDW_R12MakeKind(kR12InsertFields);
inline constexpr KDW_R12EntityKind kR12Shape = KDW_R12MakeKind(kR12ShapeFields);
inline constexpr KDW_R12EntityKind kR12Dimension = KDW_R12MakeKind(kR12DimensionFields);
inline constexpr KDW_R12EntityKind kR12Viewport = KDW_R12MakeKind(kR12ViewportFields);
inline constexpr KDW_R12EntityKind kR12Block = KDW_R12MakeKind(kR12BlockFields);
inline constexpr KDW_R12EntityKind kR12Seqend = KDW_R12MakeKind(kR12SeqendFields);
// ENDBLK: the common fields alone.
inline constexpr KDW_R12EntityKind kR12Endblk{nullptr, 0, {}, {}, 0, 0, {}};

// The field list of an entity type; null for a type R12 has no record of.
inline const KDW_R12EntityKind* KDW_R12EntityFields(int type) {
  switch (type) {
    case CDB_LINE:
    case CDB_3DLINE: return &kR12Line;
    case CDB_POINT: return &kR12Point;
    case CDB_CIRCLE: return &kR12Circle;
    case CDB_ARC: return &kR12Arc;
    case CDB_TRACE:
    case CDB_SOLID: return &kR12Trace;
    case CDB_3DFACE: return &kR12Face;
    case CDB_POLYLINE: return &kR12Polyline;
    case CDB_VERTEX: return &kR12Vertex;
    case CDB_TEXT: return &kR12Text;
    case CDB_ATTDEF: return &kR12Attdef;
    case CDB_ATTRIB: return &kR12Attrib;
    case CDB_INSERT: return &kR12Insert;
    case CDB_SHAPE: return &kR12Shape;
    case CDB_DIMENSION: return &kR12Dimension;
    case CDB_VIEWPORT: return &kR12Viewport;
    case CDB_BLOCK: return &kR12Block;
    case CDB_SEQEND: return &kR12Seqend;
    case CDB_ENDBLK: return &kR12Endblk;
    default: return nullptr;
  }
}

// The DXF name of an R12 entity type (null for a type R12 has no record of);
// inlined always, so that a loop over constant types meets constant names.
struct KDW_R12EntityName {
  const char* text;
  uint8_t length;
};
__attribute__((always_inline)) constexpr KDW_R12EntityName KDW_R12EntityNameOf(int type) {
  switch (type) {
    case CDB_LINE: return {"LINE", 4};
    case CDB_POINT: return {"POINT", 5};
    case CDB_CIRCLE: return {"CIRCLE", 6};
    case CDB_SHAPE: return {"SHAPE", 5};
    case CDB_TEXT: return {"TEXT", 4};
    case CDB_ARC: return {"ARC", 3};
    case CDB_TRACE: return {"TRACE", 5};
    case CDB_SOLID: return {"SOLID", 5};
    case CDB_BLOCK: return {"BLOCK", 5};
    case CDB_ENDBLK: return {"ENDBLK", 6};
    case CDB_INSERT: return {"INSERT", 6};
    case CDB_ATTDEF: return {"ATTDEF", 6};
    case CDB_ATTRIB: return {"ATTRIB", 6};
    case CDB_SEQEND: return {"SEQEND", 6};
    case CDB_POLYLINE: return {"POLYLINE", 8};
    case CDB_VERTEX: return {"VERTEX", 6};
    case CDB_3DLINE: return {"3DLINE", 6};
    case CDB_3DFACE: return {"3DFACE", 6};
    case CDB_DIMENSION: return {"DIMENSION", 9};
    case CDB_VIEWPORT: return {"VIEWPORT", 8};
    default: return {nullptr, 0};
  }
}

// Each text of a record of the type, as the record's pointer to it.
template <class F>
inline void KDW_R12EntityTexts(int type, CDB_ENTITY* r, F&& f) {
  const KDW_R12EntityKind* kind = KDW_R12EntityFields(type);
  if (!kind) return;
  for (int i = 0; i < kind->textCount; ++i)
    f(*reinterpret_cast<char**>(reinterpret_cast<char*>(r) + kind->fields[kind->textFields[i]].member));
}

// Whether an optional field is in a DWG record: its value differs from
// the default. This and the DXF test below are inlined always: in the
// readers' and writers' unrolled loops over a kind's constant list each
// call comes down to the one test its field needs.
__attribute__((always_inline)) inline bool KDW_R12EntityFieldDiffers(const KDW_R12EntityField& f, const CDB_ENTITY& e) {
  const char* at = reinterpret_cast<const char*>(&e) + f.member;
  switch (f.form) {
    case E_REAL:
    case E_ANGLE: return *reinterpret_cast<const double*>(at) != f.dflt;
    case E_SHORT:
    case E_BYTE:
    case E_STYLE:
    case E_DIMSTYLE: return *reinterpret_cast<const int16_t*>(at) != int16_t(f.dflt);
    case E_SBYTE: return *reinterpret_cast<const int8_t*>(at) != int8_t(f.dflt);
    case E_POINT3: {
      const double* p = reinterpret_cast<const double*>(at);
      return p[0] != 0.0 || p[1] != 0.0 || p[2] != 0.0;
    }
    case E_TEXT: {
      const char* t = *reinterpret_cast<const char* const*>(at);
      return t && t[0];
    }
    case E_XY: {
      // An optional point is there unless all its coordinates are 0.
      const double* p = reinterpret_cast<const double*>(at);
      return p[0] != 0.0 || p[1] != 0.0 || (!(f.dwg & DWG_XY) && p[2] != 0.0);
    }
    default: return true;
  }
}

// Whether a field is in a DWG record: always, or for an optional one as
// its value says.
inline bool KDW_R12EntityFieldInDwg(const KDW_R12EntityField& f, const CDB_ENTITY& e) {
  if (!f.option) return true;
  if (f.dwg & DWG_POSITIVE) return *reinterpret_cast<const int16_t*>(reinterpret_cast<const char*>(&e) + f.member) > 0;
  return KDW_R12EntityFieldDiffers(f, e);
}

// Whether DXF writes a field's group; nextType: the type of the entity
// written after this one (0 for none).
__attribute__((always_inline)) inline bool KDW_R12EntityFieldWritten(const KDW_R12EntityField& f, const CDB_ENTITY& e,
                                                                     int nextType = 0) {
  switch (f.when) {
    case X_ATTRIBS: return e.insert.attribs_follow && nextType == CDB_ATTRIB;
    case X_NEVER: return false;
    case X_POSITIVE: return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(&e) + f.member) > 0.0;
    case X_NONZERO: {
      const double* p = reinterpret_cast<const double*>(reinterpret_cast<const char*>(&e) + f.member);
      if (f.form == E_REAL || f.form == E_ANGLE) return p[0] != 0.0;
      return p[0] != 0.0 || p[1] != 0.0 || p[2] != 0.0;
    }
    case X_UNDELETED: return true;
    case X_TANGENT: return (e.vertex.flags & 2) || e.vertex.tangent != 0.0;
    case X_ALIGNED:
      switch (e.common.type) {
        case CDB_ATTDEF: return e.attdef.halign != 0 || e.attdef.valign != 0;
        case CDB_ATTRIB: return e.attrib.halign != 0 || e.attrib.valign != 0;
        default: return e.text.halign != 0 || e.text.valign != 0;
      }
    default: return !f.option || KDW_R12EntityFieldDiffers(f, e);
  }
}

// The field a DXF group code names in the kind's list (null for none), and
// in *component which of its values (a point's coordinate) the code gives.
__attribute__((always_inline)) inline const KDW_R12EntityField* KDW_R12EntityFieldOfCode(const KDW_R12EntityKind& kind,
                                                                                         short code, int* component) {
  if (code < 0 || code >= 100 || !kind.byCode[code]) return nullptr;
  const int slot = kind.byCode[code] - 1;
  *component = slot % 4;
  return &kind.fields[slot / 4];
}

// A DXF group of the type's fields into the record: whether it is one.
// The texts and table names are the entity's to take (E_TEXT, E_STYLE, E_DIMSTYLE, E_BLOCK,
// E_SHAPE: the field is handed back in *named, nothing is stored).
__attribute__((always_inline)) inline bool KDW_R12EntityGroup(const KDW_R12EntityKind& kind, CDB_ENTITY* r, short code,
                                                              const char* v, const KDW_R12EntityField** named) {
  int c;
  const KDW_R12EntityField* f = KDW_R12EntityFieldOfCode(kind, code, &c);
  if (!f) return false;
  char* at = reinterpret_cast<char*>(r) + f->member;
  switch (f->form) {
    case E_TEXT:
    case E_STYLE:
    case E_DIMSTYLE:
    case E_BLOCK:
    case E_SHAPE: *named = f; return true;
    case E_SBYTE: *reinterpret_cast<int8_t*>(at) = int8_t(KDW_DxfInteger(v)); return true;
    case E_XY:
      if (c < 2 || (f->z & Z_OWN)) {
        reinterpret_cast<double*>(at)[c] = KDW_DxfReal(v);
      } else {
        // A planar point's z is its plane's, the elevation.
        const double z = KDW_DxfReal(v);
        r->common.elevation = z;
        if (f->z & Z_KEPT) reinterpret_cast<double*>(at)[2] = z;
      }
      return true;
    case E_XYZ:
    case E_ORIGIN:
    case E_POINT3: reinterpret_cast<double*>(at)[c] = KDW_DxfReal(v); return true;
    case E_REAL:
    case E_ANGLE: *reinterpret_cast<double*>(at) = KDW_DxfReal(v); return true;
    case E_SHORT:
    case E_BYTE:
    case E_HEADFLAG: *reinterpret_cast<int16_t*>(at) = int16_t(KDW_DxfInteger(v)); return true;
    case E_EXTRUSION:
    case E_OWNER: return false;
  }
  return false;
}

// A group's number into the record, as KDW_R12EntityGroup stores the
// group's text: whether it is stored (false for a code the type does not
// list, a field of texts or names, and a number of the other kind than the
// field's, which then go the text's way). `at(field)` gives the field's
// bytes (null: the record at hand does not hold them, nothing is stored),
// `elevation` where a planar point's z goes.
template <class At>
__attribute__((always_inline)) inline bool KDW_R12EntityNumberAt(const KDW_R12EntityKind& kind, short code,
                                                                 const KDW_DxfNumber& n, At at, double* elevation) {
  int c;
  const KDW_R12EntityField* f = KDW_R12EntityFieldOfCode(kind, code, &c);
  if (!f) return false;
  switch (f->form) {
    case E_SBYTE:
    case E_SHORT:
    case E_BYTE:
    case E_HEADFLAG:
      if (!n.whole) return false;
      break;
    case E_XY:
    case E_XYZ:
    case E_ORIGIN:
    case E_POINT3:
    case E_REAL:
    case E_ANGLE:
      if (!n.real) return false;
      break;
    default: return false;
  }
  char* p = at(*f);
  if (!p) return false;
  switch (f->form) {
    case E_SBYTE: *reinterpret_cast<int8_t*>(p) = int8_t(n.integer); return true;
    case E_XY:
      if (c < 2 || (f->z & Z_OWN)) {
        reinterpret_cast<double*>(p)[c] = n.value;
      } else {
        *elevation = n.value;
        if (f->z & Z_KEPT) reinterpret_cast<double*>(p)[2] = n.value;
      }
      return true;
    case E_XYZ:
    case E_ORIGIN:
    case E_POINT3: reinterpret_cast<double*>(p)[c] = n.value; return true;
    case E_REAL:
    case E_ANGLE: *reinterpret_cast<double*>(p) = n.value; return true;
    default: *reinterpret_cast<int16_t*>(p) = int16_t(n.integer); return true;
  }
}
__attribute__((always_inline)) inline bool KDW_R12EntityNumber(const KDW_R12EntityKind& kind, CDB_ENTITY* r, short code,
                                                               const KDW_DxfNumber& n) {
  return KDW_R12EntityNumberAt(
      kind, code, n, [r](const KDW_R12EntityField& f) { return reinterpret_cast<char*>(r) + f.member; },
      &r->common.elevation);
}

// The body of a DWG record (head: its 8 bytes) into the record; z: whether
// its points carry z; offsets: what the file's table indexes are moved by
// (a merged reference's, by KDW_XrefTable; null: none).
void KDW_R12EntityFromDwg(const KDW_R12EntityKind& kind, CDB_ENTITY* record, CR12DwgData& data,
                          const unsigned char* head, int z, const int32_t* offsets);
// The same body into the type's bytes past the common part (tail) of a
// record kept compact, whose elevation is given; false, nothing read, when
// the body carries an extrusion (a record with one is decoded whole).
bool KDW_R12EntityFromDwgCompact(const KDW_R12EntityKind& kind, unsigned char* tail, double elevation,
                                 CR12DwgData& data, const unsigned char* head, int z, const int32_t* offsets);
// The body's size added to *size, its option bits and the no-z flag set in
// the head.
void KDW_R12EntityDwgSize(const KDW_R12EntityKind& kind, const CDB_ENTITY& e, int16_t* size, unsigned char* head);
// The body appended as the head's flags and options say; owner: the
// address a SEQEND carries.
void KDW_R12EntityToDwg(const KDW_R12EntityKind& kind, const CDB_ENTITY& e, const unsigned char* head, int noZ,
                        KDW_ByteRun& out, int32_t owner = 0);
