/*
 * Fills entity records from two sources: DXF groups and DWG R13 object bits. On the DXF side
 * ReadDxf checks the entity name, sets the defaults and runs the group loop, with TakeGroup
 * storing the values of the class; on the DWG side ReadDwgBody takes the fields straight from the
 * bit reader. Both end in the same m_record, so units and derived fields have to agree between
 * them. The name table turns a DXF entity name into a new object of its class, and the last
 * function runs one DWG record through the entity classes.
 */
#include "exchange/r13/r13entities.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13eed.h"
#include "exchange/r13/r13entityhelp.h"
#include "exchange/r13/r13dimension.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13textinsert.h"
#include "platform/base/sjis.h"

using namespace kdw13;

// A name that does not match returns 0 before the defaults are set, so the record is left as it
// was. 3DLINE is read exactly as LINE.
int CR13EntLine::ReadDxf(char* name) {
  if (!Is(name, "LINE") && !Is(name, "3DLINE")) return 0;
  DxfDefaults(CDB_LINE);
  return ReadDxfGroups(name, true, true);
}

void CR13EntLine::TakeGroup(short code, const char* v) {
  // The short circuit tries the end point only when the start point did not take the group.
  Point(code, 10, v, m_record.line.start) || Point(code, 11, v, m_record.line.end);
}

int CR13EntCircle::ReadDxf(char* name) {
  if (!Is(name, "CIRCLE")) return 0;
  DxfDefaults(CDB_CIRCLE);
  if (!ReadDxfGroups(name, true, true)) return 0;
  // Copied after the group loop, not in TakeGroup, because the centre's z is only certain once the
  // groups have been read.
  m_record.common.elevation = m_record.circle.center[2];
  return 1;
}

void CR13EntCircle::TakeGroup(short code, const char* v) {
  if (!Point(code, 10, v, m_record.circle.center) && code == 40) m_record.circle.radius = Real(v);
}

int CR13EntArc::ReadDxf(char* name) {
  if (!Is(name, "ARC")) return 0;
  DxfDefaults(CDB_ARC);
  if (!ReadDxfGroups(name, true, true)) return 0;
  m_record.common.elevation = m_record.arc.center[2];
  return 1;
}

void CR13EntArc::TakeGroup(short code, const char* v) {
  CDB_ARC_ENTITY_type& a = m_record.arc;
  if (Point(code, 10, v, a.center)) return;
  if (code == 40) a.radius = Real(v);
  // The angles are stored as the DXF text gives them, in degrees; the DWG body has to convert its
  // own to match.
  if (code == 50) a.start_angle = Real(v);
  if (code == 51) a.end_angle = Real(v);
}

int CR13EntEllipse::ReadDxf(char* name) {
  if (!Is(name, "ELLIPSE")) return 0;
  DxfDefaults(CDB_ELLIPSE);
  if (!ReadDxfGroups(name, false, true)) return 0;
  m_record.common.elevation = m_record.ellipse.center[2];
  return 1;
}

void CR13EntEllipse::TakeGroup(short code, const char* v) {
  CDB_ELLIPSE_ENTITY_type& e = m_record.ellipse;
  if (Point(code, 10, v, e.center) || Point(code, 11, v, e.major_axis)) return;
  // Code 40 is the axis ratio here, not a radius as in circles and arcs.
  if (code == 40) e.ratio = Real(v);
  if (code == 41) e.start_param = Real(v);
  if (code == 42) e.end_param = Real(v);
}

// ---- DWG R13 bodies ---------------------------------------------------------------

namespace {
// Reading moves the bit reader on, so each body must call this exactly where the extrusion stands
// in its field order.
void Extrusion(CBitReader& r, CDB_COMMON_ENTITY_type& c) {
  for (double& x : c.extrusion) x = r.ReadBitDouble();
}
}  // namespace

// Bit doubles vary in width, so a field left out or read out of order would shift everything after
// it.
void CR13EntLine::ReadDwgBody(CBitReader& r) {
  r.Read3BitDouble(m_record.line.start);
  r.Read3BitDouble(m_record.line.end);
  m_record.common.thickness = r.ReadBitDouble();
  Extrusion(r, m_record.common);
}

void CR13EntCircle::ReadDwgBody(CBitReader& r) {
  r.Read3BitDouble(m_record.circle.center);
  m_record.common.elevation = m_record.circle.center[2];
  m_record.circle.radius = r.ReadBitDouble();
  m_record.common.thickness = r.ReadBitDouble();
  Extrusion(r, m_record.common);
}

void CR13EntArc::ReadDwgBody(CBitReader& r) {
  CDB_ARC_ENTITY_type& a = m_record.arc;
  r.Read3BitDouble(a.center);
  a.elevation = a.center[2];
  a.radius = r.ReadBitDouble();
  a.thickness = r.ReadBitDouble();
  Extrusion(r, m_record.common);
  a.start_angle = r.ReadBitDouble();
  // DWG keeps arc angles in radians and the record holds degrees: a stored pi/2 becomes 90.
  KDW_RadToDeg(&a.start_angle);
  a.end_angle = r.ReadBitDouble();
  KDW_RadToDeg(&a.end_angle);
}

void CR13EntEllipse::ReadDwgBody(CBitReader& r) {
  CDB_ELLIPSE_ENTITY_type& e = m_record.ellipse;
  r.Read3BitDouble(e.center);
  e.elevation = e.center[2];
  r.Read3BitDouble(e.major_axis);
  Extrusion(r, m_record.common);
  // The parameters stay in radians.
  e.ratio = r.ReadBitDouble();
  e.start_param = r.ReadBitDouble();
  e.end_param = r.ReadBitDouble();
}

// ---- The entity-name table ------------------------------------------------------

CR13Entity* KDW_MakeR13Entity(const char* name, CR13Drawing* drawing, short* dwgType, int* known) {
  // Names and their DWG R13 object types, in the order they are tried.
  static const struct {
    const char* name;
    // Also the key of the switch below, so a number changed here must change there too. Names
    // sharing a number get the same class, as OLEFRAME and OLE2FRAME do.
    short dwgType;
  } kNames[] = {{"LINE", 19},      {"3DLINE", 19},    {"POINT", 27},    {"CIRCLE", 18},  {"SHAPE", 33},
                {"TEXT", 1},       {"ARC", 17},       {"TRACE", 32},    {"SOLID", 31},   {"INSERT", 7},
                {"ATTRIB", 2},     {"ATTDEF", 3},     {"POLYLINE", 15}, {"SEQEND", 6},   {"VERTEX", 10},
                {"3DFACE", 28},    {"DIMENSION", 23}, {"MTEXT", 44},    {"XLINE", 41},   {"RAY", 40},
                {"SPLINE", 36},    {"TOLERANCE", 46}, {"ELLIPSE", 35},  {"3DSOLID", 38}, {"LEADER", 45},
                {"MLINE", 47},     {"VIEWPORT", 34},  {"BODY", 39},     {"REGION", 37},  {"OLEFRAME", 500},
                {"OLE2FRAME", 500}};
  *known = 0;
  // A null result has two meanings that only *known tells apart. SPLINE gives *known 1, *dwgType
  // 36 and null, since the switch has no case for 36; a name outside the table gives *known 0 and
  // leaves *dwgType unwritten.
  for (const auto& n : kNames) {
    if (!Is(name, n.name)) continue;
    *known = 1;
    *dwgType = n.dwgType;
    // The object comes from new and belongs to the caller.
    switch (n.dwgType) {
      case 19: return new CR13EntLine(drawing);
      case 18: return new CR13EntCircle(drawing);
      case 17: return new CR13EntArc(drawing);
      case 35: return new CR13EntEllipse(drawing);
      case 1: return new CR13EntText(drawing);
      case 33: return new CR13EntShape(drawing);
      case 7: return new CR13EntInsert(drawing);
      case 2: return new CR13EntAttrib(drawing);
      case 3: return new CR13EntAttdef(drawing);
      case 15: return new CR13EntPolyline(drawing);
      case 10: return new CR13EntVertex(drawing);
      case 6: return new CR13EntSeqend(drawing);
      case 23: return new CR13EntDimension(drawing);
      case 45: return new CR13EntLeader(drawing);
      // Faces, solids, points, rays, multilines, multiline texts, OLE frames.
      case 27: return new CR13EntPoint(drawing);
      case 28: return new CR13Ent3dFace(drawing);
      case 37: return new CR13EntRegion(drawing);
      case 38: return new CR13Ent3dSolid(drawing);
      case 39: return new CR13EntBody(drawing);
      case 40: return new CR13EntRay(drawing);
      case 44: return new CR13EntMtext(drawing);
      case 47: return new CR13EntMline(drawing);
      case 500: return new CR13EntOleFrame(drawing);
      // (end of faces, solids, points ...)
      default: return nullptr;  // its class is read later: stepped over
    }
  }
  return nullptr;
}

namespace kadwix_fuzz {
int R13EntityRecordOne(const uint8_t* data, size_t size) {
  // A record as the file reader hands it over: its size word's bytes there.
  if (size < 4) return 0;
  // A copy, because the record may have to grow and is handed on as writable bytes.
  std::vector<unsigned char> record(data, data + size);
  // A record says its own length; one far beyond the bytes given is not
  // made up in full.
  const size_t length = size_t(KDW_ObjectRecordLength(record.data()));
  // With 100 bytes given, a stated length up to 65636 is accepted and 65637 is turned away.
  if (length > size + 65536) return 0;
  // Grows to the stated length with zero bytes and never shrinks: 100 bytes stating 300 gain 200
  // zeros. This must come before the drawing gets the pointer, since resizing can move the buffer.
  record.resize(std::max(record.size(), length));
  CR13Drawing d(nullptr, 0);
  d.SetObjectRecord(record.data());
  // The entities are declared after the drawing they point to, so they are destroyed before it.
  CR13EntLine line(&d);
  CR13EntCircle circle(&d);
  CR13EntArc arc(&d);
  CR13EntEllipse ellipse(&d);
  CR13EntBlock block(&d);
  CR13EntEndblk endblk(&d);
  CR13EntText text(&d);
  CR13EntShape shape(&d);
  CR13EntInsert insert(&d);
  CR13EntAttdef attdef(&d);
  CR13EntAttrib attrib(&d);
  CR13EntPolyline polyline(&d);
  CR13EntVertex vertex(&d);
  CR13EntSeqend seqend(&d);
  CR13EntDimension dimension(&d);
  CR13EntLeader leader(&d);
  // The one record is offered to each class in turn, and GetRecord runs only where ReadDwg
  // succeeded.
  for (CR13Entity* e :
       std::initializer_list<CR13Entity*>{&line, &circle, &arc, &ellipse, &block, &endblk, &text, &shape, &insert,
                                          &attdef, &attrib, &polyline, &vertex, &seqend, &dimension, &leader})
    if (e->ReadDwg()) e->GetRecord();
  // Faces, solids, points, rays, multilines, multiline texts, OLE frames.
  {
    // These live only to the end of the inner block, while the entities above last until the
    // function returns.
    CR13Ent3dFace face(&d);
    CR13EntRegion region(&d);
    CR13Ent3dSolid solid(&d);
    CR13EntBody body(&d);
    CR13EntPoint point(&d);
    CR13EntRay ray(&d);
    CR13EntMline mline(&d);
    CR13EntMtext mtext(&d);
    CR13EntOleFrame ole(&d);
    for (CR13Entity* e :
         std::initializer_list<CR13Entity*>{&face, &region, &solid, &body, &point, &ray, &mline, &mtext, &ole})
      if (e->ReadDwg()) e->GetRecord();
  }
  // The vector owns the bytes, so the drawing lets go of them before the destructors run.
  d.SetObjectRecord(nullptr);
  return 0;
}
}  // namespace kadwix_fuzz
