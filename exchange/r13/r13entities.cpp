#include "exchange/r13/r13entities.h"

#include <cstring>

#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13eed.h"
#include "platform/base/sjis.h"

namespace {
bool Is(const char* name, const char* word) { return sjis::CompareNoCase(name, word) == 0; }
double Real(const char* v) { return KDW_DxfReal(v); }

// A coordinate group of a point: x for 10 + k, y for 20 + k, z for 30 + k.
bool Point(short code, short base, const char* v, double* p) {
  const int d = code - base;
  if (d == 0 || d == 10 || d == 20) {
    p[d / 10] = Real(v);
    return true;
  }
  return false;
}
}  // namespace

int CR13EntLine::ReadDxf(char* name) {
  if (!Is(name, "LINE") && !Is(name, "3DLINE")) return 0;
  DxfDefaults(CDB_LINE);
  return ReadDxfGroups(name, true, true);
}

void CR13EntLine::TakeGroup(short code, const char* v) {
  Point(code, 10, v, m_record.line.start) || Point(code, 11, v, m_record.line.end);
}

int CR13EntCircle::ReadDxf(char* name) {
  if (!Is(name, "CIRCLE")) return 0;
  DxfDefaults(CDB_CIRCLE);
  if (!ReadDxfGroups(name, true, true)) return 0;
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
  if (code == 40) e.ratio = Real(v);
  if (code == 41) e.start_param = Real(v);
  if (code == 42) e.end_param = Real(v);
}

// ---- The entity-name table ------------------------------------------------------

CR13Entity* KDW_MakeR13Entity(const char* name, CR13Drawing* drawing, short* dwgType, int* known) {
  // Names and their DWG R13 object types, in the order they are tried.
  static const struct {
    const char* name;
    short dwgType;
  } kNames[] = {{"LINE", 19},      {"3DLINE", 19},    {"POINT", 27},    {"CIRCLE", 18},  {"SHAPE", 33},
                {"TEXT", 1},       {"ARC", 17},       {"TRACE", 32},    {"SOLID", 31},   {"INSERT", 7},
                {"ATTRIB", 2},     {"ATTDEF", 3},     {"POLYLINE", 15}, {"SEQEND", 6},   {"VERTEX", 10},
                {"3DFACE", 28},    {"DIMENSION", 23}, {"MTEXT", 44},    {"XLINE", 41},   {"RAY", 40},
                {"SPLINE", 36},    {"TOLERANCE", 46}, {"ELLIPSE", 35},  {"3DSOLID", 38}, {"LEADER", 45},
                {"MLINE", 47},     {"VIEWPORT", 34},  {"BODY", 39},     {"REGION", 37},  {"OLEFRAME", 500},
                {"OLE2FRAME", 500}};
  *known = 0;
  for (const auto& n : kNames) {
    if (!Is(name, n.name)) continue;
    *known = 1;
    *dwgType = n.dwgType;
    switch (n.dwgType) {
      case 19: return new CR13EntLine(drawing);
      case 18: return new CR13EntCircle(drawing);
      case 17: return new CR13EntArc(drawing);
      case 35: return new CR13EntEllipse(drawing);
      default: return nullptr;  // its class is read later: stepped over
    }
  }
  return nullptr;
}
