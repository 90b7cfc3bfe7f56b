// Writing an R13 drawing as DXF R13, ASCII or binary: the file's frame,
// the symbol-table records, and the entities' groups.
//
// A save is written beside its target and replaces it only when every
// group, the copied end of the input and the flush succeeded, so a failed
// save leaves the old file whole.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/dxfout.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13curves.h"
#include "exchange/r13/r13dimension.h"
#include "exchange/r13/r13eed.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13header.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13tables.h"
#include "exchange/r13/r13textinsert.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/save.h"

namespace {

// The alias is transparent, so the Put helpers below deduce their bool parameter from the writer
// they are handed and need no explicit template argument.
template <bool kBinary>
using Writer = CDxfGroupWriter<kBinary>;

// The groups put by f into a writer of the drawing's output form; 1 when
// all of them reached the file.
template <class F>
int Emit(CBaseDrawing* d, F&& f) {
  // The form is looked up once per call, and f is a generic lambda compiled for both writers, so
  // one list of groups serves ASCII and binary. The calls inside f need no checks of their own: Ok
  // is asked after the last group and decides the result. The writer ends with this function,
  // before a caller goes on to write anything else.
  if (d->GetBinaryDxf()) {
    Writer<true> g(d);
    f(g);
    return g.Ok() ? 1 : 0;
  }
  Writer<false> g(d);
  f(g);
  return g.Ok() ? 1 : 0;
}

// The comparison is exact: only (0, 0, 1) counts as the default direction, and a vector that is
// off by a rounding error is still written out.
bool IsUpExtrusion(const double* e) { return e[0] == 0 && e[1] == 0 && e[2] == 1; }

// Reads three consecutive doubles from p, so the array must hold a z. For two-element arrays use
// PutPoint2.
template <bool B>
void PutPoint(Writer<B>& g, short code, const double* p) {
  g.Point(code, p[0], p[1], p[2]);
}
// The second coordinate's code is the first plus 10, as DXF pairs them: code 12 writes p[0] under
// 12 and p[1] under 22. No z is read or written.
template <bool B>
void PutPoint2(Writer<B>& g, short code, const double* p) {
  g.Real(code, p[0]);
  g.Real(short(code + 10), p[1]);
}

// A handle value as DXF text: hexadecimal without leading zeros.
std::string HexText(uint32_t v, bool upper) {
  // A 32-bit value has at most eight hexadecimal digits, so 16 bytes always hold it with its
  // terminator. 31 gives "1F" or "1f", and 0 gives "0", not an empty text.
  char b[16];
  crt_snprintf(b, sizeof b, upper ? "%X" : "%x", v);
  return b;
}

}  // namespace

// ---- Entities ---------------------------------------------------------------------

template <bool B>
int CR13Entity::WriteDxfCommon(Writer<B>& g, const CDB_ENTITY& record) {
  // Called right after an entity's 0 group and before its own subclass marker, since these groups
  // belong to the AcDbEntity part that comes first.
  const CDB_COMMON_ENTITY_type& c = record.common;
  g.Text(5, c.handle);
  g.Text(100, "AcDbEntity");
  // The layer by its handle; an entity that has none (an added one not yet
  // linked) by its index; layer "0" when neither names a record.
  const char* layer = nullptr;
  CR13SymbolTable* layers = m_drawing->GetTable(51);
  // A handle that matches no record leaves the name null, and the next step does not try the index
  // then: the entity goes to layer "0".
  if (m_layerHandle && layers)
    if (const CR13TableRecord* r = layers->FindRecordByHandle(m_layerHandle)) layer = r->GetName();
  if (!layer && !m_layerHandle && layers) layer = layers->GetRecordName(c.layer);
  g.Text(8, layer && layer[0] ? layer : "0");
  // The handle decides when there is one: "0" stands for BYBLOCK, "-1" writes no group, and
  // another value is looked up in the line type table. A handle without a record gives an empty
  // name and does not fall back to the index.
  if (m_ltypeHandle) {
    if (std::strcmp(m_ltypeHandle, "0") == 0) {
      g.Text(6, "BYBLOCK");
    } else if (std::strcmp(m_ltypeHandle, "-1") != 0) {
      CR13SymbolTable* ltypes = m_drawing->GetTable(57);
      const CR13TableRecord* r = ltypes ? ltypes->FindRecordByHandle(m_ltypeHandle) : nullptr;
      g.Text(6, r ? r->GetName() : "");
    }
  } else if (c.ltype == -2) {
    // Without a handle the index plays the same part: -2 is BYBLOCK, 0 and above name a record,
    // and -1 leaves the group out, which a DXF reader takes as BYLAYER.
    g.Text(6, "BYBLOCK");
  } else if (c.ltype >= 0) {
    CR13SymbolTable* ltypes = m_drawing->GetTable(57);
    g.Text(6, ltypes ? ltypes->GetRecordName(c.ltype) : "");
  }
  // These groups are left out at the values a reader assumes without them. The test for the color
  // is against -1, so color 0 is written.
  if (c.color != -1) g.Short(62, c.color);
  if (c.ltscale != 1.0) g.Real(48, c.ltscale);
  if (c.paperspace != 0) g.Short(67, c.paperspace);
  // The WriteDxf methods here do not look at this result; a failure reaches them through Emit,
  // which asks the same writer at the end.
  return g.Good() ? 1 : 0;
}

// Runs after Emit has returned, so the entity's own writer is finished before the extended data
// follows it into the file. Extended data comes last in a DXF entity, after its subclass groups.
// An entity that has none writes nothing.
void CR13Entity::WriteDxfEed() {
  const CDB_COMMON_ENTITY_type& c = m_record.common;
  if (c.eed_size <= 0 || !c.eed) return;
  KDW_EedRef ref;
  ref.block = c.eed;
  ref.length = uint16_t(c.eed_size);
  CEntityEED eed(ref, m_drawing);
  eed.WriteDxf();
}

namespace {

// Thickness and extrusion as every planar entity gives them: written where
// they differ from their defaults.
template <bool B>
void PutThickness(Writer<B>& g, const CDB_COMMON_ENTITY_type& c) {
  // Any nonzero thickness is written, negative ones too. The entity records convert to their
  // common part, which is where this helper and the next read from.
  if (c.thickness != 0) g.Real(39, c.thickness);
}
template <bool B>
void PutExtrusion(Writer<B>& g, const CDB_COMMON_ENTITY_type& c) {
  if (!IsUpExtrusion(c.extrusion)) PutPoint(g, 210, c.extrusion);
}

}  // namespace

// The pattern of the entity writers here: Emit puts the 0 group, the common groups, the subclass
// marker and the entity's own groups, and a failure there returns 0 before any extended data is
// written.
int CR13EntLine::WriteDxf() {
  const CDB_LINE_ENTITY_type& l = m_record.line;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "LINE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbLine");
        PutThickness(g, l);
        PutPoint(g, 10, l.start);
        PutPoint(g, 11, l.end);
        PutExtrusion(g, l);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// The stored centre gives only x and y; an edit that moves the circle along its normal must change
// the elevation instead.
int CR13EntCircle::WriteDxf() {
  const CDB_CIRCLE_ENTITY_type& c = m_record.circle;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "CIRCLE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbCircle");
        PutThickness(g, c);
        // The centre lies in the entity's plane, at its elevation.
        g.Point(10, c.center[0], c.center[1], c.elevation);
        g.Real(40, c.radius);
        PutExtrusion(g, c);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// An arc is written as a circle plus its angles: centre, radius and extrusion go under AcDbCircle,
// and the angles must come after the AcDbArc marker, because a reader assigns groups to the
// subclass last named.
int CR13EntArc::WriteDxf() {
  const CDB_ARC_ENTITY_type& a = m_record.arc;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "ARC");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbCircle");
        PutThickness(g, a);
        g.Point(10, a.center[0], a.center[1], a.elevation);
        g.Real(40, a.radius);
        PutExtrusion(g, a);
        g.Text(100, "AcDbArc");
        g.Real(50, a.start_angle);
        g.Real(51, a.end_angle);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// Centre and major axis are full 3D points, so no elevation is used. The extrusion is written even
// when it is (0, 0, 1), unlike in the entities that use PutExtrusion.
int CR13EntEllipse::WriteDxf() {
  const CDB_ELLIPSE_ENTITY_type& e = m_record.ellipse;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "ELLIPSE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbEllipse");
        PutPoint(g, 10, e.center);
        PutPoint(g, 11, e.major_axis);
        PutPoint(g, 210, e.extrusion);
        g.Real(40, e.ratio);
        g.Real(41, e.start_param);
        g.Real(42, e.end_param);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// ---- Texts, attributes, shapes and inserts ----------------------------------------

namespace {

// A record's index in a table: by its handle where the entity keeps one,
// else the record's own index.
short IndexIn(CR13Drawing* d, int table, const std::string& handle, short index) {
  CR13SymbolTable* t = d->GetTable(table);
  // -1 is the answer for a missing table as well as for an index out of range, so callers need one
  // test for "no record".
  if (!t) return -1;
  // A handle is final: the stored index is not tried after it, as it may name an unrelated record.
  if (!handle.empty()) return t->FindIndexByHandle(handle.c_str());
  // With three records, indexes 0 to 2 pass and 3 gives -1.
  return index >= 0 && index < t->GetCount() ? index : short(-1);
}

// The name of that record; empty when the index names none (never
// another record's name).
const char* NameIn(CR13Drawing* d, int table, short index) {
  // Takes the -1 of IndexIn without a separate check and answers with an empty text, never null,
  // so the result can go straight into a group.
  CR13SymbolTable* t = d->GetTable(table);
  if (!t || index < 0 || index >= t->GetCount()) return "";
  const char* n = t->GetRecordName(index);
  return n ? n : "";
}

// The text style group of a text or attribute: none for the first record
// (the reader's default) or for a style the table has not.
template <bool B>
void PutStyle(Writer<B>& g, CR13Drawing* d, const std::string& handle, short index) {
  // Index 0 and -1 both write nothing. MTEXT does not use this helper, because there the first
  // record has to be named too.
  const short at = IndexIn(d, 53, handle, index);
  if (at > 0) g.Text(7, NameIn(d, 53, at));
}

// The groups texts and attributes share after their value, up to the
// alignment point; z of both points is the insertion point's.
template <bool B, class R>
void PutTextTail(Writer<B>& g, CR13Drawing* d, const R& t, const std::string& style, short vcode) {
  // vcode is the code that carries the vertical alignment. Attributes pass 74 and get it here;
  // TEXT passes 73, so nothing is written here and its own method adds the group after a second
  // marker. The defaults left out are rotation 0, width factor 1, oblique 0 and alignments 0.
  if (t.rotation != 0) g.Real(50, t.rotation);
  if (t.width_factor != 1.0) g.Real(41, t.width_factor);
  if (t.oblique != 0) g.Real(51, t.oblique);
  PutStyle(g, d, style, t.style);
  if (t.generation != 0) g.Short(71, t.generation);
  if (t.halign != 0) g.Short(72, short(t.halign));
  if (vcode == 74 && t.valign != 0) g.Short(74, short(t.valign));
  // Either alignment alone is enough to need the second point. An attribute with halign 0 and
  // valign 2 writes no 72, then 74 with 2, then this point.
  if (t.halign != 0 || t.valign != 0) g.Point(11, t.align_point[0], t.align_point[1], t.point[2]);
}

}  // namespace

// TEXT has two AcDbText parts in DXF, and the vertical alignment belongs to the second, so the
// marker is repeated before group 73. The marker is written even when that group is left out.
int CR13EntText::WriteDxf() {
  const CDB_TEXT_ENTITY_type& t = m_record.text;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "TEXT");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbText");
        PutThickness(g, t);
        PutPoint(g, 10, t.point);
        g.Real(40, t.height);
        g.Text(1, t.value ? t.value : "");
        PutTextTail(g, m_drawing, t, m_styleHandle, 73);
        PutExtrusion(g, t);
        g.Text(100, "AcDbText");
        if (t.valign != 0) g.Short(73, short(t.valign));
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

namespace {

template <bool B, class R>
void PutAttribute(Writer<B>& g, CR13Drawing* d, const R& a, const std::string& style, const char* marker,
                  const char* prompt) {
  // The text part comes first under AcDbText and the attribute's own groups follow under the
  // marker passed in. Position, height and value must therefore stay above that marker.
  g.Text(100, "AcDbText");
  PutThickness(g, a);
  PutPoint(g, 10, a.point);
  g.Real(40, a.height);
  g.Text(1, a.value ? a.value : "");
  g.Text(100, marker);
  // A null prompt means the entity has no such group, as for ATTRIB. An ATTDEF without a prompt
  // passes an empty text instead and still gets group 3.
  if (prompt) g.Text(3, prompt);
  g.Text(2, a.tag ? a.tag : "");
  g.Short(70, a.flags);
  // In an attribute 73 is the field length, which is why the vertical alignment goes out under 74
  // in the tail.
  if (a.field_length != 0) g.Short(73, a.field_length);
  PutTextTail(g, d, a, style, 74);
  PutExtrusion(g, a);
}

}  // namespace

// The null prompt is turned into an empty text here, because PutAttribute would take null as a
// request to omit the group.
int CR13EntAttdef::WriteDxf() {
  const CDB_ATTDEF_ENTITY_type& a = m_record.attdef;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "ATTDEF");
        WriteDxfCommon(g, m_record);
        PutAttribute(g, m_drawing, a, m_styleHandle, "AcDbAttributeDefinition", a.prompt ? a.prompt : "");
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntAttrib::WriteDxf() {
  const CDB_ATTRIB_ENTITY_type& a = m_record.attrib;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "ATTRIB");
        WriteDxfCommon(g, m_record);
        PutAttribute(g, m_drawing, a, m_styleHandle, "AcDbAttribute", nullptr);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntShape::WriteDxf() {
  const CDB_SHAPE_ENTITY_type& s = m_record.shape;
  char name[256] = {};
  // A style of -1 in the record stays -1 even when a style handle is kept; otherwise the handle or
  // the index is resolved as for texts.
  const short style = s.style == -1 ? short(-1) : IndexIn(m_drawing, 53, m_styleHandle, s.style);
  // The order of the test matters: GetShapeName is not called with a negative style. A nonzero
  // result from it clears the buffer, so a name that was partly filled in is not written.
  if (style < 0 || m_drawing->GetShapeName(style, s.shape_number, name) != 0) name[0] = 0;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "SHAPE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbShape");
        PutThickness(g, s);
        PutPoint(g, 10, s.point);
        g.Real(40, s.size);
        g.Text(2, name);
        if (s.rotation != 0) g.Real(50, s.rotation);
        if (s.width_factor != 1.0) g.Real(41, s.width_factor);
        if (s.oblique != 0) g.Real(51, s.oblique);
        PutExtrusion(g, s);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntInsert::WriteDxf() {
  // The reference is not const because the record's block index may be filled in below, so saving
  // can change the entity in memory.
  CDB_INSERT_ENTITY_type& i = m_record.insert;
  // The block by its record's handle, else its kept name; an empty name
  // when neither finds a record.
  CR13SymbolTable* blocks = m_drawing->GetTable(49);
  const char* name = nullptr;
  // The sources are tried in order: the record found by handle, the kept name if the table really
  // has such a block, then the record's index. A later one is used only while the name is still
  // null.
  if (blocks && !m_blockHandle.empty())
    if (const CR13TableRecord* r = blocks->FindRecordByHandle(m_blockHandle.c_str())) name = r->GetName();
  if (!name && blocks && !m_blockName.empty() && blocks->FindIndexByName(m_blockName.c_str()) >= 0)
    name = m_blockName.c_str();
  if (!name && i.block >= 0) name = NameIn(m_drawing, 49, i.block);
  // An entity that came without an index gets one from the name just found. A record that already
  // has an index keeps it, even when the handle led to another block.
  if (i.block < 0 && blocks && name && name[0]) i.block = blocks->FindIndexByName(name);
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "INSERT");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbBlockReference");
        // The groups from here on are omitted at the values a reader assumes: scales of 1, one
        // column and one row, and spacings and rotation of 0. A column or row count of 0 differs
        // from 1 and is written.
        if (i.attribs_follow != 0) g.Short(66, i.attribs_follow);
        g.Text(2, name ? name : "");
        PutPoint(g, 10, i.point);
        if (i.xscale != 1.0) g.Real(41, i.xscale);
        if (i.yscale != 1.0) g.Real(42, i.yscale);
        if (i.zscale != 1.0) g.Real(43, i.zscale);
        if (i.rotation != 0) g.Real(50, i.rotation);
        if (i.columns != 1) g.Short(70, i.columns);
        if (i.rows != 1) g.Short(71, i.rows);
        if (i.column_spacing != 0) g.Real(44, i.column_spacing);
        if (i.row_spacing != 0) g.Real(45, i.row_spacing);
        PutExtrusion(g, i);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// ---- Polylines --------------------------------------------------------------------

int CR13EntPolyline::WriteDxf() {
  // The flag bits are tested from the most specific down: flags of 80 (64 and 16) give
  // AcDbPolyFaceMesh, 16 alone a polygon mesh, 8 alone a 3D polyline, and no such bit a 2D one.
  const CDB_POLYLINE_ENTITY_type& p = m_record.polyline;
  // The marker follows the flags, so a mesh or polyface reads back as one.
  const char* marker = (p.flags & 64)   ? "AcDbPolyFaceMesh"
                       : (p.flags & 16) ? "AcDbPolygonMesh"
                       : (p.flags & 8)  ? "AcDb3dPolyline"
                                        : "AcDb2dPolyline";
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "POLYLINE");
        WriteDxfCommon(g, m_record);
        g.Text(100, marker);
        // Written even when it is 0. The vertices are entities with their own WriteDxf and are not
        // put out by this method.
        g.Short(66, p.vertices_follow);
        PutPoint(g, 10, p.point);
        PutThickness(g, p);
        if (p.flags != 0) g.Short(70, p.flags);
        if (p.start_width != 0) g.Real(40, p.start_width);
        if (p.end_width != 0) g.Real(41, p.end_width);
        if (p.mcount != 0) g.Short(71, p.mcount);
        if (p.ncount != 0) g.Short(72, p.ncount);
        if (p.mdensity != 0) g.Short(73, p.mdensity);
        if (p.ndensity != 0) g.Short(74, p.ndensity);
        if (p.curve_type != 0) g.Short(75, p.curve_type);
        PutExtrusion(g, p);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntVertex::WriteDxf() {
  const CDB_VERTEX_ENTITY_type& v = m_record.vertex;
  const int f = v.flags;
  // Bit 128 alone makes a face record, while 128 with 64 (192) is a vertex that holds a position
  // of the polyface mesh. The distinction must be made before the marker is chosen and again for
  // the face indexes.
  const bool face = (f & 128) && !(f & 64);
  const char* marker = face        ? "AcDbFaceRecord"
                       : (f & 128) ? "AcDbPolyFaceMeshVertex"
                       : (f & 64)  ? "AcDbPolygonMeshVertex"
                       : (f & 32)  ? "AcDb3dPolylineVertex"
                                   : "AcDb2dVertex";
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "VERTEX");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbVertex");
        g.Text(100, marker);
        PutPoint(g, 10, v.point);
        // The widths are tested with greater than zero, so a negative width is treated as not
        // given, while a bulge is written with either sign.
        if (v.start_width > 0) g.Real(40, v.start_width);
        if (v.end_width > 0) g.Real(41, v.end_width);
        if (v.bulge != 0) g.Real(42, v.bulge);
        if (f > 0) g.Short(70, v.flags);
        // Bit 2 says the vertex has a tangent, so a direction of exactly 0 is written when the bit
        // is set; without the bit only a nonzero angle is.
        if ((f & 2) || v.tangent != 0) g.Real(50, v.tangent);
        // A face keeps its indexes as given, negative ones (hidden edges)
        // and 0 too; -1 is the readers' mark for an index not given.
        const int16_t faces[] = {v.face1, v.face2, v.face3, v.face4};
        // The codes run from 71 to 74 with the index's place. A face with 1, -2, 3, -1 writes 71
        // with 1, 72 with -2 and 73 with 3, and no 74. A vertex that is no face writes positive
        // values only.
        for (int k = 0; k < 4; ++k)
          if (faces[k] > 0 || (face && faces[k] != -1)) g.Short(short(71 + k), faces[k]);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// The end of a vertex or attribute sequence has no subclass marker of its own, only the common
// groups.
int CR13EntSeqend::WriteDxf() {
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "SEQEND");
        WriteDxfCommon(g, m_record);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// ---- Dimensions and leaders -------------------------------------------------------

namespace {
// An exact test, so a point that really lies at the origin is treated like one never set. Callers
// that must tell a reader about such a point write it without this test.
bool IsZero(const double* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
template <bool B>
void PutUnlessZero(Writer<B>& g, short code, const double* p) {
  if (!IsZero(p)) PutPoint(g, code, p);
}
}  // namespace

int CR13EntDimension::WriteDxf() {
  // Not const: the block index is refreshed from the handle below, so saving updates the record.
  CDB_DIMENSION_ENTITY_type& m = m_record.dimension;
  CR13SymbolTable* blocks = m_drawing->GetTable(49);
  const char* block = nullptr;
  if (blocks && !m_blockHandle.empty()) {
    m.block = blocks->FindIndexByHandle(m_blockHandle.c_str());
    if (const CR13TableRecord* r = blocks->FindRecordByHandle(m_blockHandle.c_str())) block = r->GetName();
  }
  // The kept name is used only without a handle. A handle that finds no record gives an empty
  // block name instead of a name that may be out of date.
  if (!block && !m_blockName.empty() && m_blockHandle.empty()) block = m_blockName.c_str();
  const short style = IndexIn(m_drawing, 69, m_styleHandle, m.dimstyle);
  // The subclasses by the kind in the low three bits, so flag values (user
  // placed text, 128) keep the kind's points.
  const int kind = m.dimtype & 7;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "DIMENSION");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbDimension");
        g.Text(2, block ? block : "");
        // The ordinate kind writes its definition point even at the origin; for the other kinds a
        // zero point is left out.
        if (!IsZero(m.def_point) || kind == 6) PutPoint(g, 10, m.def_point);
        PutUnlessZero(g, 11, m.text_point);
        if (m.dimtype != 0) g.Short(70, m.dimtype);
        if (m.text && m.text[0]) g.Text(1, m.text);
        if (m.text_rotation != 0) g.Real(53, m.text_rotation);
        if (m.horizontal_dir != 0) g.Real(51, m.horizontal_dir);
        PutExtrusion(g, m);
        // An unresolved style leaves the group out, unlike in LEADER, which writes it with an
        // empty name.
        if (style >= 0) g.Text(3, NameIn(m_drawing, 69, style));
        switch (kind) {
          case 0:
          case 1:
            g.Text(100, "AcDbAlignedDimension");
            PutUnlessZero(g, 12, m.clone_point);
            PutUnlessZero(g, 13, m.def_point2);
            PutUnlessZero(g, 14, m.def_point3);
            // A rotated dimension is an aligned one with more: it shares the aligned marker and
            // points, then adds its angles and closes with its own marker. That last marker is how
            // a reader tells kind 0 from kind 1.
            if (kind == 0) {
              if (m.angle != 0) g.Real(50, m.angle);
              if (m.oblique != 0) g.Real(52, m.oblique);
              g.Text(100, "AcDbRotatedDimension");
            }
            break;
          case 3:
          case 4:
            g.Text(100, kind == 3 ? "AcDbDiametricDimension" : "AcDbRadialDimension");
            PutUnlessZero(g, 15, m.def_point4);
            // The radial kind writes the leader length even when it is 0; the diametric kind only
            // when it is not.
            if (kind == 4 || m.leader_length != 0) g.Real(40, m.leader_length);
            break;
          case 2:
          case 5:
            g.Text(100, kind == 2 ? "AcDb2LineAngularDimension" : "AcDb3PointAngularDimension");
            PutUnlessZero(g, 13, m.def_point2);
            PutUnlessZero(g, 14, m.def_point3);
            PutUnlessZero(g, 15, m.def_point4);
            // Only the two-line kind has a fifth point, the place of the arc; the three-point kind
            // shares the rest of the list.
            if (kind == 2) PutUnlessZero(g, 16, m.def_point5);
            break;
          case 6:
            g.Text(100, "AcDbOrdinateDimension");
            PutUnlessZero(g, 13, m.def_point2);
            PutUnlessZero(g, 14, m.def_point3);
            break;
          // Kind 7 gets the common dimension groups and no further subclass.
          default: break;
        }
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntLeader::WriteDxf() {
  const CDB_LEADER_ENTITY_type& l = m_record.leader;
  const short style = IndexIn(m_drawing, 69, m_styleHandle, l.dimstyle);
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "LEADER");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbLeader");
        // NameIn accepts -1, so an unresolved style gives an empty name and the group is always
        // present.
        g.Text(3, NameIn(m_drawing, 69, style));
        g.Short(71, l.arrowhead);
        g.Short(72, l.path_type);
        // 3 is the creation value that is left out; the others, 0 included, are written.
        if (l.creation != 3) g.Short(73, l.creation);
        // The record holds the direction as the reader turned it.
        g.Short(74, short(l.hook_direction == 0 ? 1 : 0));
        g.Short(75, l.hook_flag);
        g.Real(40, l.text_height);
        g.Real(41, l.text_width);
        // A missing array or a count that is not positive becomes 0, so the count in group 76
        // always matches the number of 10 groups after it.
        const int n = l.vertices && l.vertex_count > 0 ? l.vertex_count : 0;
        g.Short(76, short(n));
        // The vertices lie in one flat array of doubles, three to a vertex, so vertex 2 starts at
        // element 6.
        for (int k = 0; k < n; ++k) PutPoint(g, 10, l.vertices + 3 * k);
        g.Short(77, l.color);
        PutExtrusion(g, l);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// ---- Faces and multiline texts ----------------------------------------------------

int CR13Ent3dFace::WriteDxf() {
  // The four corners carry their own z, so neither elevation nor extrusion is written. A triangle
  // still needs its fourth corner set in the record.
  const CDB_3DFACE_ENTITY_type& f = m_record.face3d;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "3DFACE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbFace");
        PutPoint(g, 10, f.corner1);
        PutPoint(g, 11, f.corner2);
        PutPoint(g, 12, f.corner3);
        PutPoint(g, 13, f.corner4);
        if (f.invisible_edges != 0) g.Short(70, f.invisible_edges);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntMtext::WriteDxf() {
  const CDB_MTEXT_ENTITY_type& m = m_record.mtext;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "MTEXT");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbMText");
        PutPoint(g, 10, m.point);
        g.Real(40, m.height);
        g.Real(41, m.ref_width);
        // 0 is what a text without the groups reads as (other readers take
        // their own defaults then).
        if (m.attachment != 0) g.Short(71, m.attachment);
        if (m.direction != 0) g.Short(72, m.direction);
        // Chunks of at most 250 bytes, cut between characters: 3 for all
        // but the last, which is 1.
        const char* t = m.text ? m.text : "";
        size_t left = std::strlen(t);
        // For 600 single-byte characters the loop writes two groups 3 of 250 bytes and leaves 100
        // for group 1. A text of exactly 250 bytes skips the loop, and an empty one still writes
        // an empty group 1.
        while (left > 250) {
          // The cut may fall short of 250 so that a double-byte character is not split. A result
          // of 0 would keep the loop at the same place for ever, so 250 bytes are taken then.
          size_t n = sjis::CutLength(t, 250);
          if (n == 0) n = 250;
          // The copy supplies the terminator, because the chunk is followed by more text in the
          // record.
          g.Text(3, std::string(t, n).c_str());
          t += n;
          left -= n;
        }
        g.Text(1, t);
        // The style by name whatever its place: a reader's default is
        // "STANDARD", not the table's first record.
        const short style = IndexIn(m_drawing, 53, m_styleHandle, m.style);
        if (style >= 0) g.Text(7, NameIn(m_drawing, 53, style));
        PutPoint(g, 11, m.x_direction);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// The modeler's text line by line (each ended by CR LF or LF), points,
// rays, multilines and OLE frames: what their readers kept, so a drawing
// saved and read again holds them.
int CR13EntAcis::WriteDxf() {
  // One class writes several kinds of solid-modeler entity; they differ in the name kept in
  // m_dxfName and share this record member and layout.
  const CDB_REGION_ENTITY_type& a = m_record.region;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, m_dxfName);
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbModelerGeometry");
        g.Short(70, a.modeler_version);
        // Without modeler data both pointers meet at the same empty text, so the loop writes no
        // group 1.
        const char* t = m_hasAcis ? m_acis.data() : "";
        const char* end = t + (m_hasAcis ? m_acis.size() : 0);
        while (t < end) {
          const char* eol = static_cast<const char*>(std::memchr(t, '\n', size_t(end - t)));
          const char* stop = eol ? eol : end;
          // One CR before the line feed is dropped, and an empty line stays an empty group 1.
          // "ab", CR, LF, "cd" gives "ab" and "cd": the last line needs no line feed, and a final
          // one does not add an empty line.
          const size_t n = size_t(stop - t) - (stop > t && stop[-1] == '\r' ? 1 : 0);
          g.Text(1, std::string(t, n).c_str());
          t = eol ? eol + 1 : end;
        }
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntPoint::WriteDxf() {
  const CDB_POINT_ENTITY_type& p = m_record.point;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "POINT");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbPoint");
        PutThickness(g, p);
        PutPoint(g, 10, p.point);
        PutExtrusion(g, p);
        // The angle comes after the extrusion here; 0 is the default and is left out.
        if (p.xaxis_angle != 0) g.Real(50, p.xaxis_angle);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntRay::WriteDxf() {
  const CDB_RAY_ENTITY_type& r = m_record.ray;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "RAY");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbRay");
        PutPoint(g, 10, r.point);
        PutPoint(g, 11, r.direction);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntSolid::WriteDxf() {
  const CDB_TRACE_ENTITY_type& s = m_record.trace;
  // TRACE and SOLID share this class and record, and the type in the record's common part tells
  // them apart. Both use the AcDbTrace marker.
  const bool trace = s.type == CDB_TRACE;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, trace ? "TRACE" : "SOLID");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbTrace");
        // The two kinds differ in where the thickness goes: before the corners for a TRACE, after
        // them for a SOLID. The conditions exclude each other, so it is never written twice.
        if (trace) PutThickness(g, s);
        // The corners lie in the entity's plane, at its elevation.
        short code = 10;
        // The code counts up with the corners, from 10 to 13. Only x and y are read from each
        // corner.
        for (const double* p : {s.corner1, s.corner2, s.corner3, s.corner4}) g.Point(code++, p[0], p[1], s.elevation);
        if (!trace) PutThickness(g, s);
        PutExtrusion(g, s);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntSpline::WriteDxf() {
  const CDB_SPLINE_ENTITY_type& s = m_record.spline;
  // A curve whose weights are its own keeps them (the reader takes 41 only
  // from a rational one).
  const bool weights = (s.flags & 4) != 0;
  // The counts and tolerances come before the lists, so a reader knows the sizes before the first
  // knot arrives. A missing array is skipped in its loop.
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "SPLINE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbSpline");
        PutExtrusion(g, s);
        g.Short(70, s.flags);
        g.Short(71, s.degree);
        g.Short(72, s.knot_count);
        g.Short(73, s.control_count);
        g.Short(74, s.fit_count);
        g.Real(42, s.knot_tolerance);
        g.Real(43, s.control_tolerance);
        g.Real(44, s.fit_tolerance);
        PutPoint(g, 12, s.start_tangent);
        PutPoint(g, 13, s.end_tangent);
        for (int i = 0; s.knots && i < s.knot_count; ++i) g.Real(40, s.knots[i]);
        for (int i = 0; s.control_points && i < s.control_count; ++i) {
          // A control point takes four doubles, x, y, z and the weight, while a fit point takes
          // three. The weight follows directly after its own point, which is how a reader pairs
          // them.
          const double* p = s.control_points + size_t(i) * 4;
          PutPoint(g, 10, p);
          if (weights) g.Real(41, p[3]);
        }
        for (int i = 0; s.fit_points && i < s.fit_count; ++i) PutPoint(g, 11, s.fit_points + size_t(i) * 3);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntTolerance::WriteDxf() {
  const CDB_TOLERANCE_ENTITY_type& t = m_record.tolerance;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "TOLERANCE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbFcf");
        CR13SymbolTable* styles = m_drawing->GetTable(69);
        // The style is found by handle only; without a handle or a matching record the group is
        // written with an empty name.
        const CR13TableRecord* style =
            styles && !m_styleHandle.empty() ? styles->FindRecordByHandle(m_styleHandle.c_str()) : nullptr;
        g.Text(3, style && style->GetName() ? style->GetName() : "");
        PutPoint(g, 10, t.point);
        g.Text(1, t.text ? t.text : "");
        // The record's point3 is the extrusion here and is left out when it is (0, 0, 1). The text
        // direction below has (1, 0, 0) as its default.
        if (!IsUpExtrusion(t.point3)) PutPoint(g, 210, t.point3);
        if (t.direction[0] != 1 || t.direction[1] != 0 || t.direction[2] != 0) PutPoint(g, 11, t.direction);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// None of these groups depends on a default; status and number are written even when they are 0.
int CR13EntViewport::WriteDxf() {
  const CDB_VIEWPORT_ENTITY_type& v = m_record.viewport;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "VIEWPORT");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbViewPort");
        g.Short(68, v.viewport_status);
        PutPoint(g, 10, v.center);
        g.Real(40, v.width);
        g.Real(41, v.height);
        g.Short(69, v.viewport_id);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// Its own name and marker; the points as a RAY's, no extrusion.
int CR13EntXline::WriteDxf() {
  // The second point is a direction and not a second position on the line, as for a RAY.
  const CDB_XLINE_ENTITY_type& x = m_record.xline;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "XLINE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbXline");
        PutPoint(g, 10, x.point);
        PutPoint(g, 11, x.direction);
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntMline::WriteDxf() {
  const CDB_MLINE_ENTITY_type& m = m_record.mline;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "MLINE");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbMline");
        CR13SymbolTable* styles = m_drawing->GetTable(73);
        const CR13TableRecord* style =
            styles && !m_styleHandle.empty() ? styles->FindRecordByHandle(m_styleHandle.c_str()) : nullptr;
        // A style that cannot be found is named "STANDARD" so that the reader has a style to look
        // up. The handle in group 340 is written whenever one is kept, whether or not its record
        // was found.
        g.Text(2, style && style->GetName() ? style->GetName() : "STANDARD");
        if (!m_styleHandle.empty()) g.Text(340, m_styleHandle.c_str());
        g.Real(40, m.scale);
        g.Short(70, m.justification);
        g.Short(71, m.flags);
        g.Short(72, m.vertex_count);
        g.Short(73, m.element_count);
        PutPoint(g, 10, m.start);
        PutPoint(g, 210, m.extrusion);
        // The vertex data is kept as an untyped pointer, so this cast must match what fills it.
        // Each vertex has element_count elements, the same number for the whole multiline.
        const auto* v = static_cast<const CDB_MLINE_VERTEX_type*>(m.vertex_data);
        for (int i = 0; v && i < m.vertex_count; ++i) {
          PutPoint(g, 11, v[i].vertex);
          PutPoint(g, 12, v[i].direction);
          PutPoint(g, 13, v[i].miter);
          const auto* el = static_cast<const CDB_MLINE_ELEMENT_type*>(v[i].elements);
          for (int k = 0; el && k < m.element_count; ++k) {
            // Each element writes a count and then its values, first the segment parameters as 74
            // and 41, then the fill parameters as 75 and 42. The groups carry no index, so their
            // order alone ties them to a vertex and an element.
            g.Short(74, el[k].segment_count);
            for (int j = 0; el[k].segments && j < el[k].segment_count; ++j) g.Real(41, el[k].segments[j]);
            g.Short(75, el[k].fill_count);
            for (int j = 0; el[k].fills && j < el[k].fill_count; ++j) g.Real(42, el[k].fills[j]);
          }
        }
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

int CR13EntOleFrame::WriteDxf() {
  const CDB_OLE2FRAME_ENTITY_type& o = m_record.ole2frame;
  if (!Emit(m_drawing, [&](auto& g) {
        g.Text(0, "OLE2FRAME");
        WriteDxfCommon(g, m_record);
        g.Text(100, "AcDbOle2Frame");
        g.Short(70, o.version);
        // The total size goes out before the chunks, so a reader can tell how many bytes to
        // expect.
        g.Long(90, int32_t(m_data.size()));
        // 127 bytes a group: hexadecimal text, or a count and the bytes.
        for (size_t at = 0; at < m_data.size(); at += 127) {
          const size_t n = std::min<size_t>(127, m_data.size() - at);
          // The form is asked at run time because the lambda is compiled for both writers; the
          // answer is the one Emit used to choose the writer.
          if (m_drawing->GetBinaryDxf()) {
            char v[128];
            // The count goes in the first byte, and 127 still fits a signed char. With it the
            // chunk is at most 128 bytes, exactly the buffer.
            v[0] = char(n);
            std::memcpy(v + 1, m_data.data() + at, n);
            g.Raw(310, v, short(n + 1));
          } else {
            static const char kHex[] = "0123456789ABCDEF";
            // Two digits a byte and a terminator: a full chunk needs 254 characters and the 0.
            char v[2 * 127 + 1];
            for (size_t i = 0; i < n; ++i) {
              v[2 * i] = kHex[m_data[at + i] >> 4];
              v[2 * i + 1] = kHex[m_data[at + i] & 15];
            }
            v[2 * n] = 0;
            g.Text(310, v);
          }
        }
      }))
    return 0;
  WriteDxfEed();
  return 1;
}

// ---- Symbol tables ----------------------------------------------------------------

namespace {

const char* TableName(short type) {
  // The names as DXF spells them. Null means the type has no TABLE of its own, and the table
  // writer then writes nothing and succeeds; that covers 71 and 73.
  switch (type) {
    case 65: return "VPORT";
    case 57: return "LTYPE";
    case 51: return "LAYER";
    case 53: return "STYLE";
    case 61: return "VIEW";
    case 63: return "UCS";
    case 67: return "APPID";
    case 69: return "DIMSTYLE";
    case 49: return "BLOCK_RECORD";
    default: return nullptr;
  }
}

const char* SubclassOf(short type) {
  // Covers the same types as TableName; a type added to one needs its entry in the other.
  switch (type) {
    case 65: return "AcDbViewportTableRecord";
    case 57: return "AcDbLinetypeTableRecord";
    case 51: return "AcDbLayerTableRecord";
    case 53: return "AcDbTextStyleTableRecord";
    case 61: return "AcDbViewTableRecord";
    case 63: return "AcDbUCSTableRecord";
    case 67: return "AcDbRegAppTableRecord";
    case 69: return "AcDbDimStyleTableRecord";
    case 49: return "AcDbBlockTableRecord";
    default: return "";
  }
}

// The name of a line type for a record that refers to one: by its handle,
// else its index, else the name read without a record; CONTINUOUS when
// nothing names one (a reader needs a line type there).
const char* LtypeNameFor(CR13Drawing* d, const std::string& handle, const std::string& name, short index) {
  CR13SymbolTable* ltypes = d->GetTable(57);
  const char* n = nullptr;
  // The index is tried only without a handle, but the kept name is tried even after a handle that
  // found nothing. An empty name counts as none at each step, so the result is never empty.
  if (ltypes && !handle.empty())
    if (const CR13TableRecord* r = ltypes->FindRecordByHandle(handle.c_str())) n = r->GetName();
  if ((!n || !n[0]) && ltypes && handle.empty() && index >= 0) n = ltypes->GetRecordName(index);
  if ((!n || !n[0]) && !name.empty()) n = name.c_str();
  return n && n[0] ? n : "CONTINUOUS";
}

}  // namespace

int CR13TableRecord::WriteDxf() {
  // Records of type 71, and those without a drawing, count as written, so a table's loop goes on
  // past them.
  if (m_type == 71 || !m_drawing) return 1;
  CR13Drawing* d = m_drawing;
  if (m_type == 73) {
    const auto& m = Kind().m_mline;
    // With fewer than three kept objects there is no dictionary to point to, and the owner handle
    // read with the style is used instead.
    CHandleMap* kept = d->GetKeptObjects();
    // Owned by the ACAD_MLINESTYLE dictionary, the third kept object.
    const std::string owner =
        kept->GetCount() >= 3 ? HexText(uint32_t(kept->GetAt(2).key), true) : std::string(m.ownerHandle);
    return Emit(d, [&](auto& g) {
      g.Text(0, "MLINESTYLE");
      g.Text(5, GetHandle());
      g.Text(102, "{ACAD_REACTORS");
      g.Text(330, owner.c_str());
      g.Text(102, "}");
      g.Text(100, "AcDbMlineStyle");
      g.Text(2, GetName());
      g.Short(70, m.flags);
      g.Text(3, m.hasDescription ? m.description.c_str() : "");
      g.Short(62, m.fillColor);
      g.Real(51, m.startAngle);
      g.Real(52, m.endAngle);
      // The element count must agree with the loop below, so both take it from the same vector.
      g.Short(71, short(m.elements.size()));
      for (const KDW_MlineElement& e : m.elements) {
        g.Real(49, e.offset);
        g.Short(62, e.color);
        // -1 is BYLAYER; another value goes through LtypeNameFor with no handle and no name, so an
        // index that names nothing gives CONTINUOUS.
        const char* lt = e.ltypeIndex == -1 ? "BYLAYER" : LtypeNameFor(d, "", "", e.ltypeIndex);
        g.Text(6, lt);
      }
    });
  }
  // A deleted record is skipped and reported as a success, because leaving it out must not fail
  // the whole save.
  if (IsDeleted()) return 1;
  // Block records have no flags to read here, so Slots is not asked for them and group 70 is left
  // out below.
  const unsigned char flags = m_type == 49 ? 0 : *Slots().second;
  return Emit(d, [&](auto& g) {
    g.Text(0, TableName(m_type));
    // A dimension style puts its handle under 105, since 5 is taken in it by dimblk, which is
    // written further down.
    g.Text(m_type == 69 ? 105 : 5, GetHandle());
    g.Text(100, "AcDbSymbolTableRecord");
    g.Text(100, SubclassOf(m_type));
    g.Text(2, GetName());
    // The top bit is not written: flags of 0xC1 go out as 0x41, which is 65.
    if (m_type != 49) g.Short(70, short(flags & 0x7F));
    switch (m_type) {
      case 65: {
        const CDB_VPORT_TBL_type& p = Kind().rec.vport;
        PutPoint2(g, 10, p.lower_left);
        PutPoint2(g, 11, p.upper_right);
        PutPoint2(g, 12, p.view_center);
        PutPoint2(g, 13, p.snap_base);
        PutPoint2(g, 14, p.snap_spacing);
        PutPoint2(g, 15, p.grid_spacing);
        PutPoint(g, 16, p.view_dir);
        PutPoint(g, 17, p.target);
        g.Real(40, p.view_height);
        g.Real(41, p.aspect);
        g.Real(42, p.lens_length);
        g.Real(43, p.front_clip);
        g.Real(44, p.back_clip);
        g.Real(50, p.snap_angle);
        g.Real(51, p.twist);
        const int16_t shorts[] = {p.view_mode, p.circle_zoom, p.fast_zoom,  p.ucs_icon,
                                  p.snap_on,   p.grid_on,     p.snap_style, p.snap_isopair};
        // The array's order is the code order: view_mode is 71 and snap_isopair is 78. A value
        // inserted in the middle would shift those after it.
        for (int i = 0; i < 8; ++i) g.Short(short(71 + i), shorts[i]);
        break;
      }
      case 57: {
        const CDB_LTYPE_TBL_type& l = Kind().rec.ltype;
        g.Text(3, l.description);
        // 65 is the letter A, the alignment code DXF uses; a stored 0 is replaced by it.
        g.Short(72, l.alignment ? l.alignment : 65);
        // Without a dash array the count is 0, so group 73 agrees with the number of dashes that
        // follow.
        const int n = l.dashes && l.dash_count > 0 ? l.dash_count : 0;
        g.Short(73, short(n));
        g.Real(40, l.pattern_length);
        for (int i = 0; i < n; ++i) {
          g.Real(49, l.dashes[i]);
          // Each dash is followed by its element type; 0 means a plain dash with no shape or text
          // in it.
          g.Short(74, 0);
        }
        break;
      }
      case 51: {
        const CDB_LAYER_TBL_type& l = Kind().rec.layer;
        g.Short(62, l.color);
        g.Text(6, LtypeNameFor(d, m_ltypeHandle, m_ltypeName, l.ltype));
        break;
      }
      case 53: {
        const CDB_STYLE_TBL_type& s = Kind().rec.style;
        g.Real(40, s.height);
        g.Real(41, s.width_factor);
        g.Real(50, s.oblique);
        g.Short(71, s.generation);
        g.Real(42, s.last_height);
        g.Text(3, s.font_file);
        g.Text(4, s.bigfont_file);
        break;
      }
      case 61: {
        const CDB_VIEW_TBL_type& w = Kind().rec.view;
        g.Real(40, w.view_height);
        PutPoint2(g, 10, w.view_center);
        g.Real(41, w.view_width);
        PutPoint(g, 11, w.view_dir);
        PutPoint(g, 12, w.target);
        g.Real(42, w.lens_length);
        g.Real(43, w.front_clip);
        g.Real(44, w.back_clip);
        g.Real(50, w.twist);
        g.Short(71, w.view_mode);
        break;
      }
      case 63: {
        const CDB_UCS_TBL_type& u = Kind().rec.ucs;
        PutPoint(g, 10, u.origin);
        PutPoint(g, 11, u.x_axis);
        PutPoint(g, 12, u.y_axis);
        break;
      }
      case 69: {
        const CDB_DIMSTYLE_TBL_type& s = Kind().rec.dimstyle;
        g.Text(3, s.dimpost);
        g.Text(4, s.dimapost);
        g.Text(5, s.dimblk);
        g.Text(6, s.dimblk1);
        g.Text(7, s.dimblk2);
        const double reals[] = {s.dimscale, s.dimasz,  s.dimexo, s.dimdli,  s.dimexe, s.dimrnd,
                                s.dimdle,   s.dimtp,   s.dimtm,  s.dimtxt,  s.dimcen, s.dimtsz,
                                s.dimaltf,  s.dimlfac, s.dimtvp, s.dimtfac, s.dimgap};
        // The array is split over two code ranges: the first nine go to 40 to 48, the other eight
        // to 140 to 147. dimtxt, at place 9, is therefore 140, and dimgap, at 16, is 147. The
        // order of the array must not change.
        for (int i = 0; i < 9; ++i) g.Real(short(40 + i), reals[i]);
        for (int i = 9; i < 17; ++i) g.Real(short(140 + i - 9), reals[i]);
        const int16_t shorts[] = {s.dimtol, s.dimlim,  s.dimtih,  s.dimtoh,  s.dimse1,  s.dimse2,
                                  s.dimtad, s.dimzin,  s.dimalt,  s.dimaltd, s.dimtofl, s.dimsah,
                                  s.dimtix, s.dimsoxd, s.dimclrd, s.dimclre, s.dimclrt};
        // The same split for the integers: dimtol to dimzin are 71 to 78, dimalt to dimclrt are
        // 170 to 178.
        for (int i = 0; i < 8; ++i) g.Short(short(71 + i), shorts[i]);
        for (int i = 8; i < 17; ++i) g.Short(short(170 + i - 8), shorts[i]);
        // The 15 extra values go out in three steps: places 0 to 4 as 270 to 274, place 5 as 275
        // and places 6 to 14 as 280 to 288. The text style's handle goes between the first two,
        // and is left out when it is 0.
        for (int i = 0; i < 5; ++i) g.Short(short(270 + i), Kind().m_dimExtra[i]);
        if (Kind().m_dimtxstyRef.value != 0) g.Text(340, HexText(Kind().m_dimtxstyRef.value, false).c_str());
        g.Short(275, Kind().m_dimExtra[5]);
        for (int i = 0; i < 9; ++i) g.Short(short(280 + i), Kind().m_dimExtra[6 + i]);
        break;
      }
      default: break;
    }
  });
}

int CR13SymbolTable::WriteDxf() {
  CR13Drawing* d = m_drawing;
  // Nothing to write is a success here, as the callers take 0 as a failed save.
  if (!d || m_type == 71) return 1;
  if (m_type == 73) {
    // The ACAD_MLINESTYLE dictionary's entries, each style's name and
    // handle, right after its header; then the styles it owns.
    const int ok = Emit(d, [&](auto& g) {
      // No 0 group is written before these pairs, so they join the dictionary that WriteDxfObjects
      // left as the last object in the file. Nothing may be written between the two calls.
      for (CR13TableRecord* r : m_records) {
        g.Text(3, r->GetName());
        g.Text(350, r->GetHandle());
      }
    });
    if (!ok) return 0;
    for (CR13TableRecord* r : m_records)
      if (!r->WriteDxf()) return 0;
    return 1;
  }
  const char* name = TableName(m_type);
  if (!name) return 1;
  // Handle and record count of the table head come from where the reader of the input's format put
  // them: DXF members for a DXF input, the control record for a DWG.
  const bool fromDxf = d->IsAsciiDxf() || d->IsBinaryDxf();
  if (!Emit(d, [&](auto& g) {
        g.Text(0, "TABLE");
        g.Text(2, name);
        g.Text(5, fromDxf ? m_dxfHandle.c_str() : m_control.handle.c_str());
        g.Text(100, "AcDbSymbolTable");
        g.Short(70, fromDxf ? m_dxfCount : m_control.entryCount);
      }))
    return 0;
  // The model space and paper space records go first in the block table and are fetched from the
  // drawing. One that does not exist is skipped.
  if (m_type == 49)
    for (int paper = 0; paper < 2; ++paper)
      if (CR13TableRecord* r = d->GetSpaceRecord(paper))
        if (!r->WriteDxf()) return 0;
  for (CR13TableRecord* r : m_records)
    if (!r->WriteDxf()) return 0;
  // 6 is the length of "ENDTAB"; this call takes the length apart from the text.
  return d->WriteDxfText(0, "ENDTAB", 6);
}

// ---- The file ---------------------------------------------------------------------

int CR13Drawing::WriteDxfObjects() {
  CHandleMap& kept = m_keptObjects;
  // A DWG without the three dictionaries (or whose reader kept none) has
  // none to write: its OBJECTS holds its multiline styles alone.
  if (kept.GetCount() < 3) return 1;
  // The places are fixed: 0 is the root dictionary, 1 the group dictionary and 2 the one for
  // multiline styles. CR13TableRecord::WriteDxf relies on place 2 as well.
  const std::string root = HexText(uint32_t(kept.GetAt(0).key), true);
  const std::string group = HexText(uint32_t(kept.GetAt(1).key), true);
  const std::string mline = HexText(uint32_t(kept.GetAt(2).key), true);
  return Emit(this, [&](auto& g) {
    g.Text(0, "DICTIONARY");
    g.Text(5, root.c_str());
    g.Text(100, "AcDbDictionary");
    g.Text(3, "ACAD_GROUP");
    g.Text(350, group.c_str());
    g.Text(3, "ACAD_MLINESTYLE");
    g.Text(350, mline.c_str());
    // The multiline dictionary must stay last, because its entries are added afterwards by the
    // symbol table of type 73. Both name the root as their owner.
    for (const std::string* h : {&group, &mline}) {
      g.Text(0, "DICTIONARY");
      g.Text(5, h->c_str());
      g.Text(102, "{ACAD_REACTORS");
      g.Text(330, root.c_str());
      g.Text(102, "}");
      g.Text(100, "AcDbDictionary");
    }
  });
}

namespace {

// The input's part after its ENTITIES section into the output as it
// stands: 1 when every byte of it was read and written.
int CopyTail(CDrawingFile* in, int32_t from, CDrawingFile* out) {
  const int32_t length = in->GetFileLength();
  // An offset equal to the length is accepted: the loop then does not run and the copy succeeds
  // with nothing written.
  if (from < 0 || length < from || !in->SetPos(from, 0)) return 0;
  std::vector<char> buffer(65536);
  for (int32_t left = length - from; left > 0;) {
    const uint32_t n = uint32_t(std::min<int32_t>(left, int32_t(buffer.size())));
    const int32_t at = in->GetPos();
    // The position is compared as well as the result, so a read that moved by fewer bytes than
    // asked ends the copy. 100000 bytes are read as 65536 and then 34464.
    if (!in->Read(buffer.data(), n) || in->GetPos() - at != int32_t(n)) return 0;
    if (!out->WriteBlock(buffer.data(), n)) return 0;
    left -= int32_t(n);
  }
  return 1;
}

}  // namespace

int CR13Drawing::WriteDxfFile(const char* path) {
  if (!path || !m_header || !m_entities || !m_blocks) return 0;
  // A run the input left open is closed as a reader expects it.
  CloseOpenRuns();
  // Both preparations change the drawing and are finished before the first group is written.
  GiveDxfOutputHandles();
  m_dxfLeftOut.clear();
  auto file = std::make_unique<CDrawingFile>();
  if (!file->Create(path)) return 0;
  // From here on the Write functions of the drawing put their groups into this file, so it has to
  // be set before any of them runs.
  SetDxfFile(file.get());
  struct Detach {
    CR13Drawing* d;
    // Declared after the file and so destroyed before it: on every return the drawing lets go of
    // its pointer before the file object is deleted.
    ~Detach() { d->SetDxfFile(nullptr); }
  } detach{this};
  auto text = [this](short code, const char* t) { return WriteDxfText(code, t, std::strlen(t)) != 0; };
  auto section = [&](const char* name) { return text(0, "SECTION") && text(2, name); };
  // The mark of a binary DXF is no group and has to be the very first bytes of the file.
  if (GetBinaryDxf() && !file->WriteBlock(KDW_BinaryDxfSentinel, 22)) return 0;
  // The group naming this section is not put here, unlike for the sections below, and is left to
  // WriteDxfHeader.
  if (!text(0, "SECTION") || !m_header->WriteDxfHeader() || !text(0, "ENDSEC")) return 0;
  // The section is always written empty.
  if (!section("CLASSES") || !text(0, "ENDSEC")) return 0;
  if (!section("TABLES")) return 0;
  // The order is the one in the file: line types come before the layers that name them, and block
  // records last. All nine tables must exist by now.
  for (short type : {65, 57, 51, 53, 61, 63, 67, 69, 49})
    if (!GetTable(type)->WriteDxf()) return 0;
  if (!text(0, "ENDSEC") || !section("BLOCKS")) return 0;
  if (!WriteDxfSpaceBlock(m_modelSpace.get(), "*MODEL_SPACE") ||
      !WriteDxfSpaceBlock(m_paperSpace.get(), "*PAPER_SPACE"))
    return 0;
  // The BLOCKS section was opened above and ENTITIES is opened next, so this call has to end the
  // section as well as write the blocks.
  if (!m_blocks->WriteDxf()) return 0;
  if (!section("ENTITIES") || !m_entities->WriteDxf(0) || !text(0, "ENDSEC")) return 0;
  // A DXF input brings its own sections after ENTITIES, and they are passed on with its end mark.
  // Another input has them built here from the kept dictionaries and the multiline styles.
  if (IsAsciiDxf() || IsBinaryDxf()) {
    if (!WriteDxfTail()) return 0;
  } else {
    if (!section("OBJECTS") || !WriteDxfObjects() || !GetTable(73)->WriteDxf()) return 0;
    if (!text(0, "ENDSEC") || !text(0, "EOF")) return 0;
  }
  // The file is closed here and not left to its destructor, so that a failing close fails the
  // save, and so that the caller's Commit finds it closed.
  return file->FlushWrite() && file->CloseFile() ? 1 : 0;
}

int CR13Drawing::WriteDxfSpaceBlock(CR13Block* space, const char* name) {
  if (!space) {
    // A drawing without the block still gets its definition.
    CR13Block empty(this);
    // The record holds a pointer it can write through, so it is lent a copy of the name and not
    // the constant text.
    char* own = new char[std::strlen(name) + 1];
    std::strcpy(own, name);
    empty.GetBlockEntity()->Record().block.name = own;
    const int ok = empty.WriteDxf();
    // The pointer is cleared before the copy is deleted and before the block is destroyed, so the
    // block never holds freed memory.
    empty.GetBlockEntity()->Record().block.name = nullptr;
    delete[] own;
    return ok;
  }
  // Read from DXF, the model space's ENDBLK closes the entities section's
  // list, to which its entities went.
  CR13EntityList* own = space->GetEntityList();
  const int n = m_entities->GetCount();
  CR13Entity* last = n ? m_entities->GetAt(n - 1) : nullptr;
  // All the conditions are needed: only the model space, with no entities and no ENDBLK of its
  // own, takes the one that ended the entity list. The block's start and that ENDBLK then make the
  // whole definition.
  if (space == m_modelSpace.get() && (!own || own->GetCount() == 0) && !space->GetBlockEntity()->GetEndblk() && last &&
      last->Record().common.type == CDB_ENDBLK)
    return space->GetBlockEntity()->WriteDxf() && last->WriteDxf();
  return space->WriteDxf();
}

int CR13Drawing::WriteDxfTail() {
  CDrawingFile* out = GetDrawingFile();
  // Nothing after ENTITIES (or a file the reader did not reach the end
  // of): the file still ends.
  if (!m_inFile || m_dxfTailOffset < 0) return WriteDxfText(0, "EOF", 3);
  // When input and output have the same form the rest is copied byte for byte, so groups this
  // program does not know survive unchanged.
  if ((GetBinaryDxf() != 0) == IsBinaryDxf()) return CopyTail(m_inFile, m_dxfTailOffset, out);
  // The other form: group by group, each value in the output's form.
  if (!m_inFile->SetPos(m_dxfTailOffset, 0)) return 0;
  // The reading state is reset along with the position, before the first group of the tail is
  // read.
  m_unread = false;
  short code = 0;
  char value[kDxfValueSize];
  while (ReadDxfGroup(&code, value)) {
    if (!WriteDxfValue(code, value)) return 0;
    // The end mark is compared after it was written, so the output gets exactly one and whatever
    // follows it in the input is ignored.
    if (code == 0 && sjis::CompareNoCase(value, "EOF") == 0) return 1;
  }
  // The loop also ends when a group cannot be read. If the input simply ran out, the missing end
  // mark is added; otherwise the save fails.
  return DxfInputEnded() ? WriteDxfText(0, "EOF", 3) : 0;
}

int CR13Drawing::WriteDxfValue(short code, const char* value) {
  const KDW_DxfValueKind kind = KDW_DxfValueKindOf(code);
  // Text looks the same in both forms apart from the framing of the group, so it needs no
  // conversion.
  if (kind == KDW_DXF_TEXT) return WriteDxfText(code, value, std::strlen(value));
  if (!GetBinaryDxf()) {
    // Numbers arrive as their text, so an ASCII output takes them as they are; bytes are the one
    // kind that must be converted.
    if (kind != KDW_DXF_BYTES) return WriteDxfText(code, value, std::strlen(value));
    // Bytes (a count, then the bytes) as hexadecimal text.
    const unsigned n = static_cast<unsigned char>(value[0]);
    std::string hex;
    for (unsigned i = 0; i < n; ++i) {
      char two[3];
      KDW_ByteToHex(two, static_cast<unsigned char>(value[1 + i]));
      hex += two;
    }
    return WriteDxfText(code, hex.c_str(), hex.size());
  }
  char b[kDxfValueSize];
  size_t n = 0;
  switch (kind) {
    case KDW_DXF_REAL: return WriteDxfRealGroup(code, KDW_DxfReal(value));
    case KDW_DXF_INT16: return WriteDxfShortGroup(code, short(KDW_DxfInteger(value)));
    case KDW_DXF_INT32: {
      const uint32_t v = uint32_t(KDW_DxfInteger(value));
      // Lowest byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0. The unsigned
      // type keeps the shift well defined for negative values.
      for (int i = 0; i < 4; ++i) b[i] = char(v >> (8 * i));
      n = 4;
      break;
    }
    case KDW_DXF_INT64: {
      // Parsed with strtoll because the value may not fit the 32 bits used in the case above.
      const uint64_t v = uint64_t(std::strtoll(value, nullptr, 10));
      for (int i = 0; i < 8; ++i) b[i] = char(v >> (8 * i));
      n = 8;
      break;
    }
    case KDW_DXF_BOOL:
      b[0] = char(KDW_DxfInteger(value));
      n = 1;
      break;
    case KDW_DXF_BYTES: {
      // Hexadecimal text to its count and bytes.
      char digits[kDxfValueSize];
      sjis::CopyBounded(digits, 511, value);
      size_t d = 0;
      while (std::isxdigit(static_cast<unsigned char>(digits[d]))) ++d;
      // The digits end at the first character that is not hexadecimal, so trailing blanks or other
      // text do not reach the conversion.
      digits[d] = 0;
      // An odd number of digits rounds up: 5 digits give 3 bytes. The limit of 255 is what one
      // count byte can hold, so 511 digits are cut to 510.
      n = std::min<size_t>((d + 1) / 2, 255);
      digits[2 * n] = 0;
      KDW_HexToBytes(digits, reinterpret_cast<unsigned char*>(b + 1));
      b[0] = char(n);
      // From here n counts the leading count byte too, because it is the length of the whole value
      // passed on below.
      ++n;
      break;
    }
    default: break;
  }
  // n is at most 256 here, well within a short; a kind that has no case above is written with no
  // bytes.
  return WriteDxfGroup(code, b, short(n));
}

short CR13Drawing::SaveAsDXF(const char* path, int binary) {
  if (!path || !path[0]) return KDW_FAIL;
  // The input has to be fully loaded before writing starts, as the groups are made from the
  // records in memory.
  if (!TriggerLoading()) return KDW_FAIL;
  // The output's form (the drawing's own SetBinaryDxf names its input's).
  CBaseDrawing::SetBinaryDxf(binary ? 1 : 0);
  kernel::SaveBeside save(path);
  if (save.TempPath().empty()) return KDW_FAIL;
  // Commit is reached only after a write that succeeded in full, including the close; otherwise
  // the function returns before the target is replaced.
  if (!WriteDxfFile(save.TempPath().c_str()) || !save.Commit()) return KDW_FAIL;
  // 0 is success here, the opposite of the WriteDxf functions, where 1 is.
  return 0;
}
