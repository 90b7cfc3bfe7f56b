#include "exchange/r13/r13textinsert.h"

#include <memory>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13tables.h"
#include "platform/base/sjis.h"

namespace {
bool Is(const char* name, const char* word) { return sjis::CompareNoCase(name, word) == 0; }
double Real(const char* v) { return KDW_DxfReal(v); }
int16_t Int(const char* v) { return int16_t(KDW_DxfInteger(v)); }

bool Point(short code, short base, const char* v, double* p) {
  const int d = code - base;
  if (d == 0 || d == 10 || d == 20) {
    p[d / 10] = Real(v);
    return true;
  }
  return false;
}

// A handle reference's handle as text; its code is passed over.
std::string HandleText(CBitReader& r) {
  r.ReadBits(4);
  std::unique_ptr<char[]> h(r.ReadHandleText());
  return h ? h.get() : "";
}

std::string TableHandle(CR13Drawing* d, int table, const char* name) {
  CR13SymbolTable* t = d->GetTable(table);
  const char* h = t ? t->GetHandleByName(name) : nullptr;
  return h ? h : "";
}

short XrefBase(CR13Drawing* d, int which) {
  const int32_t* offsets = d->GetXrefOffsets();
  return offsets ? short(offsets[which]) : short(0);
}

// Radians to degrees as a block reference's rotation is kept: the exact
// divisor, so that a quarter turn is 90.
double Degrees(double radians) { return radians * 180.0 / 3.141592653589793; }
}  // namespace

// ---- TEXT ---------------------------------------------------------------------------

void CR13EntText::SetText(const char* text) {
  m_text = text ? text : "";
  m_record.text.value = &m_text[0];
}

int CR13EntText::ReadDxf(char* name) {
  if (!Is(name, "TEXT")) return 0;
  DxfDefaults(CDB_TEXT);
  m_record.text.width_factor = 1.0;
  m_styleHandle = TableHandle(m_drawing, 53, "STANDARD");
  SetText("");
  return ReadDxfGroups(name, true, true);
}

void CR13EntText::TakeGroup(short code, const char* v) {
  CDB_TEXT_ENTITY_type& t = m_record.text;
  if (Point(code, 10, v, t.point) || Point(code, 11, v, t.align_point)) return;
  switch (code) {
    case 1: SetText(v); break;
    case 7: m_styleHandle = TableHandle(m_drawing, 53, v); break;
    case 40: t.height = Real(v); break;
    case 41: t.width_factor = Real(v); break;
    case 50: t.rotation = Real(v); break;
    case 51: t.oblique = Real(v); break;
    case 71: t.generation = Int(v); break;
    case 72: t.halign = int8_t(Int(v) & 0xFF); break;
    case 73: t.valign = int8_t(Int(v) & 0xFF); break;
    default: break;
  }
}

void CR13EntText::ReadDwgBody(CBitReader& r) {
  CDB_TEXT_ENTITY_type& t = m_record.text;
  t.elevation = r.ReadBitDouble();
  t.point[0] = r.ReadRawDouble();
  t.point[1] = r.ReadRawDouble();
  t.point[2] = t.elevation;
  t.align_point[0] = r.ReadRawDouble();
  t.align_point[1] = r.ReadRawDouble();
  t.align_point[2] = 0;
  for (double& x : t.extrusion) x = r.ReadBitDouble();
  t.thickness = r.ReadBitDouble();
  t.oblique = r.ReadBitDouble();
  KDW_RadToDeg(&t.oblique);
  t.rotation = r.ReadBitDouble();
  KDW_RadToDeg(&t.rotation);
  t.height = r.ReadBitDouble();
  t.width_factor = r.ReadBitDouble();
  std::unique_ptr<char[]> text(r.ReadText());
  SetText(text.get());
  t.generation = int16_t(r.ReadBitShort());
  t.halign = int8_t(r.ReadBitShort() & 0xFF);
  t.valign = int8_t(r.ReadBitShort() & 0xFF);
}

void CR13EntText::ReadDwgHandles(CBitReader& r) { m_styleHandle = HandleText(r); }

void CR13EntText::ResolveOwn() {
  CDB_TEXT_ENTITY_type& t = m_record.text;
  if (m_styleHandle == "0") {
    t.style = 0;
  } else if (m_styleHandle == "-1") {
    t.style = -1;
  } else {
    CR13SymbolTable* styles = m_drawing->GetTable(53);
    t.style = styles && !m_styleHandle.empty() ? styles->FindIndexByHandle(m_styleHandle.c_str()) : short(-1);
  }
  t.style = short(t.style + XrefBase(m_drawing, KDW_XT_STYLE));
}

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
    CR13SymbolTable* styles = m_drawing->GetTable(53);
    s.style = styles && !m_styleHandle.empty() ? styles->FindIndexByHandle(m_styleHandle.c_str()) : short(-1);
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
  i.rotation = Degrees(r.ReadBitDouble());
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

void CR13EntInsert::ResolveOwn() {
  if (m_drawing->IsAsciiDxf() || m_drawing->IsBinaryDxf()) m_blockHandle = TableHandle(m_drawing, 49, m_blockName.c_str());
  CR13SymbolTable* blocks = m_drawing->GetTable(49);
  const short at = blocks && !m_blockHandle.empty() ? blocks->FindIndexByHandle(m_blockHandle.c_str()) : short(-1);
  m_record.insert.block = short(at + XrefBase(m_drawing, KDW_XT_BLOCK));
}
