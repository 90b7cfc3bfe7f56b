// MTEXT and MLINE of R13 drawings, from DXF groups and DWG R13 object
// records, and their records taken in for writing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13entitydwg.h"
#include "exchange/r13/r13entityhelp.h"

using namespace kdw13;

namespace {

// MTEXT and MLINE entities are filled from DXF groups, from DWG bit records or from a caller's
// record, and are written out as DWG. Texts, vertices and parameter lists belong to the entity's
// members, while the record holds raw pointers into them, so a change to an owner has to be
// followed by setting the record's pointers again. ReadDxf resets that state before the groups
// come in, and TakeGroup then takes one group at a time. The style is kept as a handle text, which
// ResolveOwn turns into a table index, so the handle has to be in place by then.
constexpr int kStyleTable = 53, kMlineStyleTable = 73;

// The bits from the read position to the end, in 64-bit arithmetic, and 0 when the reader stands
// past the end. For 10 bytes at byte 3, bit 2 that is 80 - 26 = 54.
int64_t RecordBitsLeft(const CBitReader& r) {
  const int64_t left = int64_t(r.GetSize()) * 8 - (int64_t(r.GetBytePos()) * 8 + r.GetBitPos());
  return left > 0 ? left : 0;
}

// Without an input file this gives 0, which still lets the MLINE count limit pass a count of 1.
int64_t InputBytesLeft(CR13Drawing* d) {
  CR13DrawingFile* f = d->GetInFile();
  const int64_t left = f ? int64_t(f->GetFileLength()) - f->GetPos() : 0;
  return left > 0 ? left : 0;
}

}  // namespace

// ---- MTEXT --------------------------------------------------------------------------

void CR13EntMtext::PointAtTexts() {
  // An append or a swap can move the characters, so this runs after each change of either string.
  // The flag tells an empty text, which gives a valid pointer, from no text, which gives null.
  m_record.mtext.text = m_hasText ? &m_text[0] : nullptr;
  m_record.mtext.style_handle = m_hasStyle ? &m_styleHandle[0] : nullptr;
}

int CR13EntMtext::ReadDxf(char* name) {
  CDB_MTEXT_ENTITY_type& m = m_record.mtext;
  m.x_direction[0] = 1, m.x_direction[1] = 0, m.x_direction[2] = 0;
  m.point3[0] = 0, m.point3[1] = 0, m.point3[2] = 1;
  if (!Is(name, "MTEXT")) return 0;
  DxfDefaults(CDB_MTEXT);
  m_text.clear();
  m_hasText = false;
  // The handle of STANDARD holds until a group 7 names another style. When the lookup gives
  // nothing, the record's style handle is null.
  m_styleHandle = TableHandle(m_drawing, kStyleTable, "STANDARD");
  m_hasStyle = !m_styleHandle.empty();
  PointAtTexts();
  return ReadDxfGroups(name, false, true);
}

void CR13EntMtext::TakeGroup(short code, const char* v) {
  CDB_MTEXT_ENTITY_type& m = m_record.mtext;
  // A group taken by one of the three points ends here, so the switch sees only the rest.
  if (Point(code, 10, v, m.point) || Point(code, 11, v, m.x_direction) || Point(code, 12, v, m.point3)) return;
  switch (code) {
    case 1:
    case 3:
      // Chunks joined in file order; the text grows by amortised appends.
      m_text.append(v);
      m_hasText = true;
      PointAtTexts();
      break;
    case 7:
      // DXF gives the style's name, so it goes through the table to become the handle text that a
      // DWG record gives directly.
      m_styleHandle = TableHandle(m_drawing, kStyleTable, v);
      m_hasStyle = !m_styleHandle.empty();
      PointAtTexts();
      break;
    case 40: m.height = Real(v); break;
    case 41: m.ref_width = Real(v); break;
    case 50: {
      // The rotation in degrees turns the x direction; of it and an 11 the
      // later one holds.
      const double a = Real(v) * M_PI / 180.0;
      // An angle of 30 gives about (0.866, 0.5, 0), already of unit length.
      m.x_direction[0] = std::cos(a), m.x_direction[1] = std::sin(a), m.x_direction[2] = 0;
      break;
    }
    case 71: m.attachment = Int(v); break;
    case 72: m.direction = Int(v); break;
    default: break;
  }
}

void CR13EntMtext::ReadDwgBody(CBitReader& r) {
  CDB_MTEXT_ENTITY_type& m = m_record.mtext;
  r.Read3BitDouble(m.point);
  // The elevation is no field of its own in the record: it is the z of the insertion point just
  // read.
  m.elevation = m.point[2];
  r.Read3BitDouble(m.extrusion);
  r.Read3BitDouble(m.x_direction);
  m.ref_width = r.ReadBitDouble();
  m.height = r.ReadBitDouble();
  m.attachment = int16_t(r.ReadBitShort());
  m.direction = int16_t(r.ReadBitShort());
  m.extents_height = r.ReadBitDouble();
  m.extents_width = r.ReadBitDouble();
  std::unique_ptr<char[]> text(r.ReadText());
  // A null from the reader becomes an empty text that counts as present, so the record points at
  // an empty string and not at null.
  m_text = text ? text.get() : "";
  m_hasText = true;
  PointAtTexts();
}

void CR13EntMtext::ReadDwgHandles(CBitReader& r) {
  m_styleHandle = HandleText(r);
  m_hasStyle = !m_styleHandle.empty();
  PointAtTexts();
}

int CR13EntMtext::WriteDwgBody(CBitWriter& w) {
  const CDB_MTEXT_ENTITY_type& m = m_record.mtext;
  KDW_WriteDwgMtext(w, m, m.extents_height, m.extents_width);
  return 1;
}

// Without a style the handle text is empty, so the writer gets an empty string and never null.
void CR13EntMtext::WriteDwgHandles(CBitWriter& w) { KDW_WriteDwgReference(w, 5, m_styleHandle.c_str()); }

// The table index is moved by the base for styles: index 2 with a base of 10 gives 12.
void CR13EntMtext::ResolveOwn() {
  m_record.mtext.style = short(IndexOf(m_drawing, kStyleTable, m_hasStyle ? m_styleHandle : std::string()) +
                               XrefBase(m_drawing, KDW_XT_STYLE));
}

int CR13EntMtext::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  const CDB_MTEXT_ENTITY_type& m = in->mtext;
  // The style is taken from the record's index, not from its style_handle, and it must have a
  // handle in this drawing's table. This and the size check come before any change, so a refusal
  // leaves the entity as it was.
  CR13SymbolTable* styles = m_drawing->GetTable(kStyleTable);
  const char* style = styles && m.style >= 0 ? styles->GetHandleByIndex(m.style) : nullptr;
  if (!style) {
    m_drawing->SetError(-429);
    return 0;
  }
  if (m.height < 0 || m.ref_width < 0) return 0;
  // Copied before the base call, so the source may even be this entity's own text.
  std::string text = m.text ? m.text : "", handle = style;
  const bool hasText = m.text != nullptr;
  if (!CR13Entity::SetRecord(in, owner, previous)) {
    // The old texts are still in the members here, so the record is pointed back at them whatever
    // the base call left in it.
    PointAtTexts();
    return 0;
  }
  m_text.swap(text);
  m_hasText = hasText;
  m_styleHandle.swap(handle);
  m_hasStyle = true;
  PointAtTexts();
  return 1;
}

// ---- MLINE --------------------------------------------------------------------------

void CR13EntMline::PointAtStyle() { m_record.mline.style_handle = m_styleHandle.empty() ? nullptr : &m_styleHandle[0]; }

// The record's count and pointer go together with the blocks, so it never points at freed memory.
// The element count stays, as SetVertexCount calls this after that count may have been set.
void CR13EntMline::Clear() {
  m_vertices.clear();
  m_elements.clear();
  m_parameters.clear();
  m_record.mline.vertex_count = 0;
  m_record.mline.vertex_data = nullptr;
}

void CR13EntMline::SetVertexCount(int n) {
  // A count given again starts the vertices over: the old blocks go.
  Clear();
  if (n < 1) return;
  m_vertices.assign(size_t(n), CDB_MLINE_VERTEX_type{});
  // Each slot is null until its vertex gets an element array.
  m_elements.resize(size_t(n));
  m_record.mline.vertex_count = int16_t(n);
  // The vector is not resized after this, only cleared or replaced as a whole, so the pointer
  // stays good while vertices are filled in.
  m_record.mline.vertex_data = m_vertices.data();
}

// Null for a vertex out of range and also for one whose elements have not been made yet, so
// callers test the result.
CDB_MLINE_ELEMENT_type* CR13EntMline::Elements(int vertex) {
  if (vertex < 0 || size_t(vertex) >= m_elements.size()) return nullptr;
  return m_elements[size_t(vertex)].get();
}

// The arrays live until Clear. Growth of the list moves only the owning pointers, not the arrays,
// so addresses already stored in elements stay valid. A count below 1 gives null.
double* CR13EntMline::NewParameters(int n) {
  if (n < 1) return nullptr;
  // Value-initialised: parameters no group fills are zero.
  m_parameters.emplace_back(new double[size_t(n)]());
  return m_parameters.back().get();
}

int CR13EntMline::ReadDxf(char* name) {
  if (!Is(name, "MLINE")) return 0;
  DxfDefaults(CDB_MLINE);
  Clear();
  m_styleHandle.clear();
  PointAtStyle();
  // -1 means none opened yet: the first group 11 steps to vertex 0, and the first 74 in it to
  // element 0.
  m_vertex = m_element = -1;
  m_segment = m_fill = 0;
  m_vertexData = m_elementData = false;
  m_inputLeft = -1;
  return ReadDxfGroups(name, true, true);
}

void CR13EntMline::TakeGroup(short code, const char* v) {
  CDB_MLINE_ENTITY_type& m = m_record.mline;
  // Groups for a vertex or an element find their target only while the flag is on and the index is
  // in range; otherwise they are dropped.
  const bool inVertex = m_vertexData && m_vertex >= 0 && m_vertex < m.vertex_count;
  CDB_MLINE_ELEMENT_type* elements = inVertex ? Elements(m_vertex) : nullptr;
  CDB_MLINE_ELEMENT_type* element =
      elements && m_element >= 0 && m_element < m.element_count ? &elements[m_element] : nullptr;
  // A count no more than the groups the rest of the input could hold (the
  // input's length asked once an entity).
  auto count = [&](const char* text) {
    const int n = Int(text);
    if (n < 1) return n;
    if (m_inputLeft < 0) m_inputLeft = InputBytesLeft(m_drawing);
    // With 400 bytes left the limit is 400 / 4 + 1 = 101, so a count of 5000 becomes 101 and a
    // count of 7 stays. This bounds what a short input can make the reader allocate.
    return int(std::min<int64_t>(n, m_inputLeft / 4 + 1));
  };
  switch (code) {
    case 40: m.scale = Real(v); return;
    case 10:
    case 20:
    // Integer division picks the axis: 10, 20 and 30 give 0, 1 and 2. The vertex groups use the
    // same step, where 21 gives 1 and 33 gives 2.
    case 30: m.start[code / 10 - 1] = Real(v); return;
    case 70: m.justification = Int(v); return;
    case 71: m.flags = Int(v); return;
    case 72:
      SetVertexCount(count(v));
      m_vertex = m_element = -1;
      m_vertexData = m.vertex_count > 0;
      return;
    case 73:
      // Once a vertex holds its elements their count stays.
      if (m_vertex >= 0) return;
      m.element_count = int16_t(std::max(0, std::min<int>(Int(v), kMaxDxfElements)));
      m_elementData = m.element_count > 0;
      return;
    case 11: {
      // Group 11 opens the next vertex and carries its x; the 21 and 31 after it fill y and z. A
      // vertex beyond the count turns vertex data off until another 72.
      ++m_vertex;
      m_element = -1;
      if (!m_vertexData || m_vertex >= m.vertex_count) {
        m_vertexData = false;
        return;
      }
      // Uses the count from group 73, so that group has to come before the first vertex for
      // elements to be stored.
      if (m.element_count > 0) m_elements[size_t(m_vertex)].reset(new CDB_MLINE_ELEMENT_type[m.element_count]());
      CDB_MLINE_VERTEX_type& at = m_vertices[size_t(m_vertex)];
      at.elements = m_elements[size_t(m_vertex)].get();
      at.vertex[0] = Real(v);
      return;
    }
    case 21:
    case 31:
      if (inVertex) m_vertices[size_t(m_vertex)].vertex[code / 10 - 1] = Real(v);
      return;
    case 12:
    case 22:
    case 32:
      if (inVertex) m_vertices[size_t(m_vertex)].direction[code / 10 - 1] = Real(v);
      return;
    case 13:
    case 23:
    case 33:
      if (inVertex) m_vertices[size_t(m_vertex)].miter[code / 10 - 1] = Real(v);
      return;
    case 74: {
      if (!inVertex || !m_elementData) return;
      // Group 74 opens the next element. With a count of 2, a third one makes the index 2 and
      // turns element data off, before anything is written past the array.
      if (++m_element >= m.element_count) {
        m_elementData = false;
        return;
      }
      CDB_MLINE_ELEMENT_type& e = elements[m_element];
      const int n = count(v);
      e.segment_count = int16_t(n > 0 ? n : 0);
      e.segments = NewParameters(n);
      e.fill_count = 0;
      e.fills = nullptr;
      m_segment = 0;
      // Values of group 42 are dropped until a 75 sets this to 0 and gives them an array.
      m_fill = -1;
      return;
    }
    case 41:
      // Values beyond the announced count are ignored, and those that never come stay zero.
      if (m_elementData && element && m_segment < element->segment_count) element->segments[m_segment++] = Real(v);
      return;
    case 75: {
      if (!element) return;
      if (!m_elementData) return;
      const int n = count(v);
      element->fill_count = int16_t(n > 0 ? n : 0);
      element->fills = NewParameters(n);
      m_fill = 0;
      return;
    }
    case 42:
      if (m_elementData && element && m_fill >= 0 && m_fill < element->fill_count) element->fills[m_fill++] = Real(v);
      return;
    case 340:
      // This group already holds a handle, so it is kept as it stands, without a name lookup.
      m_styleHandle = v;
      PointAtStyle();
      return;
    default: return;
  }
}

void CR13EntMline::ReadDwgBody(CBitReader& r) {
  CDB_MLINE_ENTITY_type& m = m_record.mline;
  Clear();
  m.scale = r.ReadBitDouble();
  m.justification = r.ReadByte();
  r.Read3BitDouble(m.start);
  r.Read3BitDouble(m.extrusion);
  m.flags = int16_t(r.ReadBitShort());
  const int elements = r.ReadByte();
  const int vertices = r.ReadBitShort();
  // No more than the record's bits can hold (nine coordinates of two bits
  // at least, two counts of two bits per element), before anything is made.
  if (elements < 1 || vertices < 1 || r.Overrun() ||
      int64_t(vertices) * (18 + 4 * int64_t(elements)) > RecordBitsLeft(r)) {
    // Three vertices of two elements need at least 3 * (18 + 8) = 78 bits. With 77 left the entity
    // ends up with no vertices, since Clear has already run.
    m.element_count = 0;
    return;
  }
  m.element_count = int16_t(elements);
  SetVertexCount(vertices);
  for (int i = 0; i < vertices; ++i) {
    CDB_MLINE_VERTEX_type& at = m_vertices[size_t(i)];
    r.Read3BitDouble(at.vertex);
    r.Read3BitDouble(at.direction);
    r.Read3BitDouble(at.miter);
    m_elements[size_t(i)].reset(new CDB_MLINE_ELEMENT_type[size_t(elements)]());
    at.elements = m_elements[size_t(i)].get();
    for (int k = 0; k < elements; ++k) {
      CDB_MLINE_ELEMENT_type& e = m_elements[size_t(i)][size_t(k)];
      // The first pass reads the segment parameters, the second the fill parameters, each with its
      // own count.
      for (int pass = 0; pass < 2; ++pass) {
        int n = r.ReadBitShort();
        // Each value takes at least two bits, so a count the remaining bits cannot hold becomes 0,
        // and the list is then null.
        if (n < 1 || int64_t(n) * 2 > RecordBitsLeft(r)) n = 0;
        double* list = NewParameters(n);
        for (int j = 0; j < n; ++j) list[j] = r.ReadBitDouble();
        (pass ? e.fill_count : e.segment_count) = int16_t(n);
        (pass ? e.fills : e.segments) = list;
      }
    }
  }
}

int CR13EntMline::WriteDwgBody(CBitWriter& w) {
  const CDB_MLINE_ENTITY_type& m = m_record.mline;
  const auto* src = static_cast<const CDB_MLINE_VERTEX_type*>(m.vertex_data);
  const int n = src && m.vertex_count > 0 ? m.vertex_count : 0, lines = m.element_count > 0 ? m.element_count : 0;
  std::vector<KDW_MlineVertex> vertices(static_cast<size_t>(n));
  // One flat array serves all vertices: with 3 lines, vertex 2 starts at entry 6. Both vectors get
  // their full size up front, so the addresses stored below do not move.
  std::vector<KDW_MlineLine> elements(static_cast<size_t>(n) * static_cast<size_t>(lines));
  for (int i = 0; i < n; ++i) {
    KDW_MlineVertex& v = vertices[size_t(i)];
    std::memcpy(v.position, src[i].vertex, sizeof v.position);
    std::memcpy(v.direction, src[i].direction, sizeof v.direction);
    std::memcpy(v.miter, src[i].miter, sizeof v.miter);
    const auto* e = static_cast<const CDB_MLINE_ELEMENT_type*>(src[i].elements);
    KDW_MlineLine* at = lines ? &elements[size_t(i) * size_t(lines)] : nullptr;
    // The parameter lists are passed by pointer, not copied, so the entity's blocks must stay in
    // place until the write call returns.
    for (int k = 0; e && k < lines; ++k) at[k] = {e[k].segment_count, e[k].segments, e[k].fill_count, e[k].fills};
    v.lines = at;
  }
  KDW_WriteDwgMline(w, m, vertices.data(), n, lines);
  return 1;
}

void CR13EntMline::WriteDwgHandles(CBitWriter& w) { KDW_WriteDwgReference(w, 5, m_styleHandle.c_str()); }

void CR13EntMline::ReadDwgHandles(CBitReader& r) {
  m_styleHandle = HandleText(r);
  PointAtStyle();
}

void CR13EntMline::ResolveOwn() {
  m_record.mline.mlinestyle =
      short(IndexOf(m_drawing, kMlineStyleTable, m_styleHandle) + XrefBase(m_drawing, KDW_XT_MLINESTYLE));
}

int CR13EntMline::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  const CDB_MLINE_ENTITY_type& m = in->mline;
  // The caller's blocks stay the caller's: copies of every level.
  CR13EntMline copy(m_drawing);
  // A null block counts as no vertices whatever count comes with it; the parameter lists below
  // follow the same rule.
  const int vertices = m.vertex_data ? std::max<int>(0, m.vertex_count) : 0;
  const int elements = std::max<int>(0, m.element_count);
  copy.SetVertexCount(vertices);
  const auto* from = static_cast<const CDB_MLINE_VERTEX_type*>(m.vertex_data);
  for (int i = 0; i < vertices; ++i) {
    CDB_MLINE_VERTEX_type& at = copy.m_vertices[size_t(i)];
    at = from[i];
    // The assignment above also copied the caller's element pointer. Clearing it keeps a vertex
    // without elements from pointing into the caller's memory.
    at.elements = nullptr;
    const auto* fromElements = static_cast<const CDB_MLINE_ELEMENT_type*>(from[i].elements);
    if (!fromElements || elements < 1) continue;
    copy.m_elements[size_t(i)].reset(new CDB_MLINE_ELEMENT_type[size_t(elements)]());
    at.elements = copy.m_elements[size_t(i)].get();
    for (int k = 0; k < elements; ++k) {
      const CDB_MLINE_ELEMENT_type& fe = fromElements[k];
      CDB_MLINE_ELEMENT_type& e = copy.m_elements[size_t(i)][size_t(k)];
      const int ns = fe.segments ? std::max<int>(0, fe.segment_count) : 0;
      const int nf = fe.fills ? std::max<int>(0, fe.fill_count) : 0;
      e.segment_count = int16_t(ns);
      e.segments = copy.NewParameters(ns);
      if (ns) std::memcpy(e.segments, fe.segments, size_t(ns) * sizeof(double));
      e.fill_count = int16_t(nf);
      e.fills = copy.NewParameters(nf);
      if (nf) std::memcpy(e.fills, fe.fills, size_t(nf) * sizeof(double));
    }
  }
  // Unlike MTEXT, the style comes from the handle text, and a null one is accepted as no style.
  std::string style = m.style_handle ? m.style_handle : "";
  if (!CR13Entity::SetRecord(in, owner, previous)) {
    // Nothing has been swapped yet, so the record goes back to the entity's former vertices and
    // style.
    m_record.mline.vertex_data = m_vertices.empty() ? nullptr : m_vertices.data();
    m_record.mline.vertex_count = int16_t(m_vertices.size());
    PointAtStyle();
    return 0;
  }
  // Swapping vectors does not move their contents, so the element and parameter pointers set in
  // the copy stay valid. The former blocks pass to the copy and are freed with it on return.
  m_vertices.swap(copy.m_vertices);
  m_elements.swap(copy.m_elements);
  m_parameters.swap(copy.m_parameters);
  m_styleHandle.swap(style);
  m_record.mline.vertex_count = int16_t(m_vertices.size());
  m_record.mline.vertex_data = m_vertices.empty() ? nullptr : m_vertices.data();
  // The clamped count is stored, so a negative one from the caller becomes 0.
  m_record.mline.element_count = int16_t(elements);
  PointAtStyle();
  return 1;
}
