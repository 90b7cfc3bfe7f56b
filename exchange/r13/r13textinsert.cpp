#include "exchange/r13/r13textinsert.h"

#include "exchange/r13/r13entityhelp.h"

#include <memory>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13tables.h"
#include "platform/base/sjis.h"

using namespace kdw13;

namespace {
// The style index of a style handle text: "0" and "-1" as they are, other
// texts by the STYLE table, plus the style offset of a merged drawing.
short StyleIndex(CR13Drawing* d, const std::string& handle) {
  // The drawing's answers by text: a run of attributes names one style.
  CR13SymbolTable* styles = d->GetTable(53);
  const short at = handle == "0"               ? 0
                   : handle == "-1"            ? -1
                   : styles && !handle.empty() ? d->TableIndexByHandle(styles, handle.c_str())
                                               : short(-1);
  return short(at + XrefBase(d, KDW_XT_STYLE));
}

// The DXF groups texts and attributes share.
template <class R>
bool TextGroup(CR13Drawing* d, R& t, std::string* style, short code, const char* v) {
  if (Point(code, 10, v, t.point) || Point(code, 11, v, t.align_point)) return true;
  switch (code) {
    case 7: *style = TableHandle(d, 53, v); return true;
    case 40: t.height = Real(v); return true;
    case 41: t.width_factor = Real(v); return true;
    case 50: t.rotation = Real(v); return true;
    case 51: t.oblique = Real(v); return true;
    case 71: t.generation = Int(v); return true;
    default: return false;
  }
}

template <class R>
void TextDefaults(CR13Drawing* d, R& t, std::string* style) {
  t.width_factor = 1.0;
  *style = TableHandle(d, 53, "STANDARD");
}

// A DWG text body from its points to its alignment codes, the value into
// *value; the elevation is read before.
template <class R>
void TextBody(CBitReader& r, R& t, std::string* value) {
  for (double& x : t.extrusion) x = r.ReadBitDouble();
  t.thickness = r.ReadBitDouble();
  t.oblique = r.ReadBitDouble();
  KDW_RadToDeg(&t.oblique);
  t.rotation = r.ReadBitDouble();
  KDW_RadToDeg(&t.rotation);
  t.height = r.ReadBitDouble();
  t.width_factor = r.ReadBitDouble();
  r.ReadText(value);
}

template <class R>
void TextPoints(CBitReader& r, R& t, double z) {
  t.point[0] = r.ReadRawDouble();
  t.point[1] = r.ReadRawDouble();
  t.point[2] = z;
  t.align_point[0] = r.ReadRawDouble();
  t.align_point[1] = r.ReadRawDouble();
}

char* Own(std::string& s) { return &s[0]; }

// The DXF groups attribute definitions and attributes share.
template <class R>
bool AttributeGroup(R& a, short code, const char* v, std::string* value, std::string* tag) {
  switch (code) {
    case 1: a.value = Own(*value = v); return true;
    case 2: a.tag = Own(*tag = v); return true;
    case 70: a.flags = Int(v); return true;
    case 72: a.halign = Int(v); return true;
    case 73: a.field_length = Int(v); return true;
    case 74: a.valign = Int(v); return true;
    default: return false;
  }
}

// An attribute's DWG body after its value: the alignment codes, the tag,
// the field length and the flags.
template <class R>
void AttributeTail(CBitReader& r, R& a, std::string* tag) {
  a.generation = int16_t(r.ReadBitShort());
  a.halign = int16_t(r.ReadBitShort());
  a.valign = int16_t(r.ReadBitShort());
  r.ReadText(tag);
  a.field_length = int16_t(r.ReadBitShort());
  a.flags = r.ReadByte();
}

// The handle of the STYLE record at a record's style index into *handle:
// 0 with -429 when there is none.
int StyleOf(CR13Drawing* d, short index, std::string* handle) {
  CR13SymbolTable* styles = d->GetTable(53);
  const char* h = styles && index >= 0 ? styles->GetHandleByIndex(index) : nullptr;
  if (!h) {
    d->SetError(-429);
    return 0;
  }
  *handle = h;
  return 1;
}

std::string Copy(const char* text) { return text ? text : ""; }
}  // namespace

// ---- TEXT ---------------------------------------------------------------------------

void CR13EntText::SetText(const char* text) {
  m_text = text ? text : "";
  m_record.text.value = Own(m_text);
}

int CR13EntText::ReadDxf(char* name) {
  if (!Is(name, "TEXT")) return 0;
  DxfDefaults(CDB_TEXT);
  TextDefaults(m_drawing, m_record.text, &m_styleHandle);
  SetText("");
  return ReadDxfGroups(name, true, true);
}

void CR13EntText::TakeGroup(short code, const char* v) {
  CDB_TEXT_ENTITY_type& t = m_record.text;
  if (TextGroup(m_drawing, t, &m_styleHandle, code, v)) return;
  if (code == 1) SetText(v);
  if (code == 72) t.halign = int8_t(Int(v) & 0xFF);
  if (code == 73) t.valign = int8_t(Int(v) & 0xFF);
}

void CR13EntText::ReadDwgBody(CBitReader& r) {
  CDB_TEXT_ENTITY_type& t = m_record.text;
  t.elevation = r.ReadBitDouble();
  TextPoints(r, t, t.elevation);
  t.align_point[2] = 0;
  TextBody(r, t, &m_text);
  t.value = Own(m_text);
  t.generation = int16_t(r.ReadBitShort());
  t.halign = int8_t(r.ReadBitShort() & 0xFF);
  t.valign = int8_t(r.ReadBitShort() & 0xFF);
}

void CR13EntText::ReadDwgHandles(CBitReader& r) { m_styleHandle = HandleText(r); }

int CR13EntText::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  std::string style, text = Copy(in->text.value);
  if (!StyleOf(m_drawing, in->text.style, &style)) return 0;
  if (in->text.height < 0 || in->text.width_factor < 0) return 0;
  if (!CR13Entity::SetRecord(in, owner, previous)) return 0;
  m_styleHandle = style;
  SetText(text.c_str());
  return 1;
}

void CR13EntText::ResolveOwn() { m_record.text.style = StyleIndex(m_drawing, m_styleHandle); }

// ---- ATTDEF and ATTRIB ----------------------------------------------------------

int CR13EntAttdef::ReadDxf(char* name) {
  if (!Is(name, "ATTDEF")) return 0;
  DxfDefaults(CDB_ATTDEF);
  TextDefaults(m_drawing, m_record.attdef, &m_styleHandle);
  m_value.clear();
  m_prompt.clear();
  m_tag.clear();
  m_record.attdef.value = Own(m_value);
  m_record.attdef.prompt = Own(m_prompt);
  m_record.attdef.tag = Own(m_tag);
  return ReadDxfGroups(name, true, true);
}

void CR13EntAttdef::TakeGroup(short code, const char* v) {
  CDB_ATTDEF_ENTITY_type& a = m_record.attdef;
  if (TextGroup(m_drawing, a, &m_styleHandle, code, v) || AttributeGroup(a, code, v, &m_value, &m_tag)) return;
  if (code == 3) a.prompt = Own(m_prompt = v);
}

void CR13EntAttdef::ReadDwgBody(CBitReader& r) {
  CDB_ATTDEF_ENTITY_type& a = m_record.attdef;
  a.elevation = r.ReadBitDouble();
  TextPoints(r, a, a.elevation);
  a.align_point[2] = 0;
  TextBody(r, a, &m_value);
  AttributeTail(r, a, &m_tag);
  std::unique_ptr<char[]> prompt(r.ReadText());
  m_prompt = prompt ? prompt.get() : "";
  a.value = Own(m_value);
  a.tag = Own(m_tag);
  a.prompt = Own(m_prompt);
}

void CR13EntAttdef::ReadDwgHandles(CBitReader& r) { m_styleHandle = HandleText(r); }

int CR13EntAttdef::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  const CDB_ATTDEF_ENTITY_type& a = in->attdef;
  std::string style, value = Copy(a.value), prompt = Copy(a.prompt), tag = Copy(a.tag);
  if (!StyleOf(m_drawing, a.style, &style)) return 0;
  if (a.height < 0 || a.width_factor < 0) return 0;
  if (!CR13Entity::SetRecord(in, owner, previous)) return 0;
  m_styleHandle = style;
  m_value = value, m_prompt = prompt, m_tag = tag;
  m_record.attdef.value = Own(m_value);
  m_record.attdef.prompt = Own(m_prompt);
  m_record.attdef.tag = Own(m_tag);
  return 1;
}

void CR13EntAttdef::ResolveOwn() { m_record.attdef.style = StyleIndex(m_drawing, m_styleHandle); }

int CR13EntAttrib::ReadDxf(char* name) {
  if (!Is(name, "ATTRIB")) return 0;
  DxfDefaults(CDB_ATTRIB);
  TextDefaults(m_drawing, m_record.attrib, &m_styleHandle);
  m_value.clear();
  m_tag.clear();
  m_record.attrib.value = Own(m_value);
  m_record.attrib.tag = Own(m_tag);
  m_elevationCode = 0;
  return ReadDxfGroups(name, true, true);
}

void CR13EntAttrib::TakeGroup(short code, const char* v) {
  if (!TextGroup(m_drawing, m_record.attrib, &m_styleHandle, code, v))
    AttributeGroup(m_record.attrib, code, v, &m_value, &m_tag);
}

void CR13EntAttrib::ReadDwgBody(CBitReader& r) {
  CDB_ATTRIB_ENTITY_type& a = m_record.attrib;
  // The elevation as a bit double whose code says 1.0 or 0.0 without
  // the value; both points take it as their z.
  m_elevationCode = int(r.ReadBits(2));
  double z = m_elevationCode == 1 ? 1.0 : 0.0;
  if (m_elevationCode == 0) z = r.ReadRawDouble();
  if (m_elevationCode != 3) TextPoints(r, a, z);
  a.align_point[2] = z;
  for (double& x : a.extrusion) x = r.ReadBitDouble();
  a.thickness = r.ReadBitDouble();
  for (double* angle : {&a.oblique, &a.rotation}) {
    *angle = r.ReadBitDouble();
    if (*angle > 6.4 || *angle < 0) *angle = 0;
    KDW_RadToDeg(angle);
  }
  const int32_t byte = r.GetBytePos(), bit = r.GetBitPos();
  a.height = r.ReadBitDouble();
  a.width_factor = r.ReadBitDouble();
  if (!(a.height > 0) || a.width_factor == 0) {
    r.SetPosition(byte, bit);
    r.Advance(8, 0);
    a.height = r.ReadBitDouble();
    a.width_factor = r.ReadBitDouble();
  }
  r.ReadText(&m_value);
  AttributeTail(r, a, &m_tag);
  a.value = Own(m_value);
  a.tag = Own(m_tag);
}

void CR13EntAttrib::ReadDwgHandles(CBitReader& r) { m_styleHandle = HandleText(r); }

int CR13EntAttrib::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  std::string style, value = Copy(in->attrib.value), tag = Copy(in->attrib.tag);
  if (!StyleOf(m_drawing, in->attrib.style, &style)) return 0;
  if (!CR13Entity::SetRecord(in, owner, previous)) {
    m_record.attrib.value = m_record.attrib.tag = nullptr;
    return 0;
  }
  m_styleHandle = style;
  m_value = value, m_tag = tag;
  m_record.attrib.value = Own(m_value);
  m_record.attrib.tag = Own(m_tag);
  KDW_OwnByLastOwner(&m_dwg, GetHandle());
  m_dwgType = 2;
  return 1;
}

void CR13EntAttrib::ResolveOwn() { m_record.attrib.style = StyleIndex(m_drawing, m_styleHandle); }

// ---- SHAPE --------------------------------------------------------------------------

int CR13EntShape::ReadDxf(char* name) {
  if (!Is(name, "SHAPE")) return 0;
  DxfDefaults(CDB_SHAPE);
  m_record.shape.width_factor = 1.0;
  m_record.shape.style = m_record.shape.shape_number = -1;
  return ReadDxfGroups(name, true, true);
}

void CR13EntShape::TakeGroup(short code, const char* v) {
  CDB_SHAPE_ENTITY_type& s = m_record.shape;
  if (Point(code, 10, v, s.point)) return;
  switch (code) {
    case 2: {
      short style = -1, number = -1;
      std::string name = v;
      if (m_drawing->GetShapeId(style, number, &name[0]) != 0 || style < 0) style = number = -1;
      CR13SymbolTable* styles = m_drawing->GetTable(53);
      const char* h = style >= 0 && styles ? styles->GetHandleByIndex(style) : nullptr;
      if (!h) style = number = -1;
      s.style = style;
      s.shape_number = number;
      m_styleHandle = h ? h : "";
      break;
    }
    case 40: s.size = Real(v); break;
    case 41: s.width_factor = Real(v); break;
    case 50: s.rotation = Real(v); break;
    case 51: s.oblique = Real(v); break;
    default: break;
  }
}

void CR13EntShape::ReadDwgBody(CBitReader& r) {
  CDB_SHAPE_ENTITY_type& s = m_record.shape;
  r.Read3BitDouble(s.point);
  s.elevation = s.point[2];
  s.size = r.ReadBitDouble();
  s.rotation = r.ReadBitDouble();
  KDW_RadToDeg(&s.rotation);
  s.width_factor = r.ReadBitDouble();
  s.oblique = r.ReadBitDouble();
  KDW_RadToDeg(&s.oblique);
  s.thickness = r.ReadBitDouble();
  s.shape_number = int16_t(r.ReadBitShort());
  // The extrusion in full: x and y are bit doubles like z.
  for (double& x : s.extrusion) x = r.ReadBitDouble();
  s.style = 0;
}

void CR13EntShape::ReadDwgHandles(CBitReader& r) { m_styleHandle = HandleText(r); }

void CR13EntShape::ResolveOwn() {
  CDB_SHAPE_ENTITY_type& s = m_record.shape;
  if (s.style != -1) {
    s.style = IndexOf(m_drawing, 53, m_styleHandle);
  }
  char name[256] = {};
  if (s.style < 0 || m_drawing->GetShapeName(s.style, s.shape_number, name) != 0) s.style = s.shape_number = -1;
}

// ---- INSERT -------------------------------------------------------------------------

int CR13EntInsert::ReadDxf(char* name) {
  if (!Is(name, "INSERT")) return 0;
  DxfDefaults(CDB_INSERT);
  CDB_INSERT_ENTITY_type& i = m_record.insert;
  i.xscale = i.yscale = i.zscale = 1.0;
  i.columns = i.rows = 1;
  if (!ReadDxfGroups(name, true, true)) return 0;
  i.elevation = i.point[2];
  return 1;
}

void CR13EntInsert::TakeGroup(short code, const char* v) {
  CDB_INSERT_ENTITY_type& i = m_record.insert;
  if (Point(code, 10, v, i.point)) return;
  switch (code) {
    case 2: m_blockName = v; break;
    case 41: i.xscale = Real(v); break;
    case 42: i.yscale = Real(v); break;
    case 43: i.zscale = Real(v); break;
    case 44: i.column_spacing = Real(v); break;
    case 45: i.row_spacing = Real(v); break;
    case 50: i.rotation = Real(v); break;
    case 66: i.attribs_follow = Int(v); break;
    case 70: i.columns = Int(v); break;
    case 71: i.rows = Int(v); break;
    default: break;
  }
}

void CR13EntInsert::ReadDwgBody(CBitReader& r) {
  CDB_INSERT_ENTITY_type& i = m_record.insert;
  r.Read3BitDouble(i.point);
  i.elevation = i.point[2];
  i.xscale = r.ReadBitDouble();
  i.yscale = r.ReadBitDouble();
  i.zscale = r.ReadBitDouble();
  i.rotation = KDW_RadToDegExact(r.ReadBitDouble());
  for (double& x : i.extrusion) x = r.ReadBitDouble();
  i.attribs_follow = int16_t(r.ReadBit());
  if (m_dwgType == 8) {
    i.columns = int16_t(r.ReadBitShort());
    i.rows = int16_t(r.ReadBitShort());
    i.column_spacing = r.ReadBitDouble();
    i.row_spacing = r.ReadBitDouble();
  } else {
    i.columns = i.rows = 1;
    i.column_spacing = i.row_spacing = 0;
  }
}

void CR13EntInsert::ReadDwgHandles(CBitReader& r) {
  m_blockHandle = HandleText(r);
  if (m_record.insert.attribs_follow) {
    r.ReadHandleRef(&m_firstAttrib);
    r.ReadHandleRef(&m_lastAttrib);
    r.ReadHandleRef(&m_seqend);
  }
}

int CR13EntInsert::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  CR13SymbolTable* blocks = m_drawing->GetTable(49);
  const char* h = blocks && in->insert.block >= 0 ? blocks->GetHandleByIndex(in->insert.block) : nullptr;
  if (!h) {
    m_drawing->SetError(-430);
    return 0;
  }
  m_blockHandle = h;
  if (!CR13Entity::SetRecord(in, owner, previous)) return 0;
  m_dwgType = short(in->insert.columns < 2 && in->insert.rows < 2 ? 7 : 8);
  KDW_LastOwnerHandle() = GetHandle() ? GetHandle() : "";
  return 1;
}

void CR13EntInsert::ResolveOwn() {
  if ((m_drawing->IsAsciiDxf() || m_drawing->IsBinaryDxf()) && !m_blockName.empty())
    m_blockHandle = TableHandle(m_drawing, 49, m_blockName.c_str());
  CR13SymbolTable* blocks = m_drawing->GetTable(49);
  // The drawing's answers by text, as a packed INSERT's first copy has them.
  const short at =
      blocks && !m_blockHandle.empty() ? m_drawing->TableIndexByHandle(blocks, m_blockHandle.c_str()) : short(-1);
  m_record.insert.block = short(at + XrefBase(m_drawing, KDW_XT_BLOCK));
}

// ---- Records handed out -------------------------------------------------------------

void CR13EntText::CopyTexts(CDB_ENTITY* out) { out->text.value = KDW_StrDup(out->text.value); }

void CR13EntAttdef::CopyTexts(CDB_ENTITY* out) {
  out->attdef.value = KDW_StrDup(out->attdef.value);
  out->attdef.prompt = KDW_StrDup(out->attdef.prompt);
  out->attdef.tag = KDW_StrDup(out->attdef.tag);
}

void CR13EntAttrib::CopyTexts(CDB_ENTITY* out) {
  out->attrib.value = KDW_StrDup(out->attrib.value);
  out->attrib.tag = KDW_StrDup(out->attrib.tag);
}
