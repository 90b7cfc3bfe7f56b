#include "exchange/r12/r12entityfields.h"

#include <cstring>

#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/r12dwgwrite.h"
#include "exchange/r12/r12entities.h"
#include "platform/base/bytes.h"

namespace {

// The records are the interface's plain structures: each type's fields
// follow the common part, which is where offsetof finds them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define AT(T, m) offsetof(T, m)
const KDW_R12EntityField kLine[] = {{E_XYZ, 10, AT(CDB_LINE_ENTITY_type, start), 0, 0.0, Z_NONE},
                                    {E_XYZ, 11, AT(CDB_LINE_ENTITY_type, end), 0, 0.0, Z_NONE},
                                    {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE}};
const KDW_R12EntityField kPoint[] = {{E_XYZ, 10, AT(CDB_POINT_ENTITY_type, point), 0, 0.0, Z_NONE},
                                     {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE},
                                     {E_ANGLE, 50, AT(CDB_POINT_ENTITY_type, xaxis_angle), 0x0010, 0.0, Z_NONE}};
const KDW_R12EntityField kCircle[] = {{E_XY, 10, AT(CDB_CIRCLE_ENTITY_type, center), 0, 0.0, Z_FROM_ELEVATION},
                                      {E_REAL, 40, AT(CDB_CIRCLE_ENTITY_type, radius), 0, 0.0, Z_NONE},
                                      {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE}};
const KDW_R12EntityField kArc[] = {{E_XY, 10, AT(CDB_ARC_ENTITY_type, center), 0, 0.0, Z_FROM_ELEVATION | Z_KEPT},
                                   {E_REAL, 40, AT(CDB_ARC_ENTITY_type, radius), 0, 0.0, Z_NONE},
                                   {E_ANGLE, 50, AT(CDB_ARC_ENTITY_type, start_angle), 0, 0.0, Z_NONE},
                                   {E_ANGLE, 51, AT(CDB_ARC_ENTITY_type, end_angle), 0, 0.0, Z_NONE},
                                   {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE}};
const KDW_R12EntityField kTrace[] = {{E_XY, 10, AT(CDB_TRACE_ENTITY_type, corner1), 0, 0.0, Z_NONE},
                                     {E_XY, 11, AT(CDB_TRACE_ENTITY_type, corner2), 0, 0.0, Z_NONE},
                                     {E_XY, 12, AT(CDB_TRACE_ENTITY_type, corner3), 0, 0.0, Z_NONE},
                                     {E_XY, 13, AT(CDB_TRACE_ENTITY_type, corner4), 0, 0.0, Z_NONE},
                                     {E_EXTRUSION, 0, 0, 0x0001, 0.0, Z_NONE}};
const KDW_R12EntityField k3dface[] = {{E_XYZ, 10, AT(CDB_3DFACE_ENTITY_type, corner1), 0, 0.0, Z_NONE},
                                      {E_XYZ, 11, AT(CDB_3DFACE_ENTITY_type, corner2), 0, 0.0, Z_NONE},
                                      {E_XYZ, 12, AT(CDB_3DFACE_ENTITY_type, corner3), 0, 0.0, Z_NONE},
                                      {E_XYZ, 13, AT(CDB_3DFACE_ENTITY_type, corner4), 0, 0.0, Z_NONE},
                                      {E_SHORT, 70, AT(CDB_3DFACE_ENTITY_type, invisible_edges), 0x0001, 0.0, Z_NONE}};
#undef AT
#pragma GCC diagnostic pop

const double kPi = 3.141592653589793;

template <size_t n>
KDW_R12EntityKind Kind(const KDW_R12EntityField (&fields)[n]) {
  KDW_R12EntityKind k{fields, n, {}};
  for (size_t i = 0; i < n; ++i) {
    const KDW_R12EntityField& f = fields[i];
    if (f.form == E_EXTRUSION) continue;
    const int coordinates = f.form == E_XY || f.form == E_XYZ ? 3 : 1;
    for (int c = 0; c < coordinates; ++c) k.byCode[f.code + 10 * c] = uint8_t(1 + 4 * i + size_t(c));
  }
  return k;
}

template <class T>
T& At(CDB_ENTITY* r, size_t member) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(r) + member);
}
template <class T>
const T& At(const CDB_ENTITY& r, size_t member) {
  return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(&r) + member);
}

uint16_t Options(const unsigned char* head) { return uint16_t(head[6] | head[7] << 8); }
void AddOption(unsigned char* head, uint16_t bit) {
  const uint16_t o = Options(head) | bit;
  head[6] = uint8_t(o);
  head[7] = uint8_t(o >> 8);
}

template <int n>
inline void PutLE(KDW_ByteRun& b, uint64_t u) {
  bytes::StoreLE<n>(b.Grow(n), u);
}
void PutD(KDW_ByteRun& b, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  PutLE<8>(b, u);
}

}  // namespace

const KDW_R12EntityKind* KDW_R12EntityFields(int type) {
  static const KDW_R12EntityKind line = Kind(kLine), point = Kind(kPoint), circle = Kind(kCircle), arc = Kind(kArc),
                                 trace = Kind(kTrace), face = Kind(k3dface);
  switch (type) {
    case CDB_LINE:
    case CDB_3DLINE: return &line;
    case CDB_POINT: return &point;
    case CDB_CIRCLE: return &circle;
    case CDB_ARC: return &arc;
    case CDB_TRACE:
    case CDB_SOLID: return &trace;
    case CDB_3DFACE: return &face;
    default: return nullptr;
  }
}

bool KDW_R12EntityFieldWritten(const KDW_R12EntityField& f, const CDB_ENTITY& e) {
  if (!f.option) return true;
  switch (f.form) {
    case E_REAL:
    case E_ANGLE: return At<double>(e, f.member) != f.dflt;
    case E_SHORT: return At<int16_t>(e, f.member) != int16_t(f.dflt);
    default: return true;
  }
}

bool KDW_R12EntityGroup(const KDW_R12EntityKind& kind, CDB_ENTITY* r, short code, const char* v) {
  if (code < 0 || code >= 100 || !kind.byCode[code]) return false;
  const int slot = kind.byCode[code] - 1;
  const KDW_R12EntityField& f = kind.fields[slot / 4];
  const int c = slot % 4;
  switch (f.form) {
    case E_XY:
      if (c < 2) {
        (&At<double>(r, f.member))[c] = KDW_DxfReal(v);
      } else {
        // A planar point's z is its plane's, the elevation.
        const double z = KDW_DxfReal(v);
        r->common.elevation = z;
        if (f.z & Z_KEPT) (&At<double>(r, f.member))[2] = z;
      }
      return true;
    case E_XYZ: (&At<double>(r, f.member))[c] = KDW_DxfReal(v); return true;
    case E_REAL:
    case E_ANGLE: At<double>(r, f.member) = KDW_DxfReal(v); return true;
    case E_SHORT: At<int16_t>(r, f.member) = int16_t(KDW_DxfInteger(v)); return true;
    case E_EXTRUSION: return false;
  }
  return false;
}

void KDW_R12EntityFromDwg(const KDW_R12EntityKind& kind, CDB_ENTITY* r, CR12DwgData& d, const unsigned char* head,
                          int z) {
  const uint16_t o = Options(head);
  for (size_t i = 0; i < kind.count; ++i) {
    const KDW_R12EntityField& f = kind.fields[i];
    if (f.option && f.form != E_EXTRUSION && !(o & f.option)) continue;
    switch (f.form) {
      case E_XY: {
        double* p = &At<double>(r, f.member);
        d.Point(p, 0);
        if (f.z & Z_FROM_ELEVATION) p[2] = r->common.elevation;
        break;
      }
      case E_XYZ: d.Point(&At<double>(r, f.member), z); break;
      case E_REAL: At<double>(r, f.member) = CR12Entity::ReadDouble(d); break;
      case E_ANGLE: At<double>(r, f.member) = d.Angle(); break;
      case E_SHORT: At<int16_t>(r, f.member) = CR12Entity::ReadShort(d); break;
      case E_EXTRUSION:
        if (o & f.option) d.Point(r->common.extrusion, 1);
        break;
    }
  }
}

void KDW_R12EntityDwgSize(const KDW_R12EntityKind& kind, const CDB_ENTITY& e, int16_t* size, unsigned char* head) {
  int s = 0;
  bool anyZ = false;
  int zPoints = 0;
  for (size_t i = 0; i < kind.count; ++i) {
    const KDW_R12EntityField& f = kind.fields[i];
    switch (f.form) {
      case E_XY: s += 16; break;
      case E_XYZ:
        s += 16;
        ++zPoints;
        if (At<double>(e, f.member + 16) != 0.0) anyZ = true;
        break;
      case E_REAL:
      case E_ANGLE:
      case E_SHORT:
        if (!KDW_R12EntityFieldWritten(f, e)) break;
        if (f.option) AddOption(head, f.option);
        s += f.form == E_SHORT ? 2 : 8;
        break;
      case E_EXTRUSION: break;  // counted with the common fields
    }
  }
  // Points whose z are all 0 leave them out, which flag 0x04 says.
  if (zPoints && !anyZ) head[1] |= 0x04;
  if (zPoints && anyZ) s += 8 * zPoints;
  *size = int16_t(*size + s);
}

void KDW_R12EntityToDwg(const KDW_R12EntityKind& kind, const CDB_ENTITY& e, const unsigned char* head, int noZ,
                        KDW_ByteRun& b) {
  const uint16_t o = Options(head);
  for (size_t i = 0; i < kind.count; ++i) {
    const KDW_R12EntityField& f = kind.fields[i];
    if (f.option && !(o & f.option)) continue;
    switch (f.form) {
      case E_XY:
      case E_XYZ: {
        const double* p = &At<double>(e, f.member);
        PutD(b, p[0]);
        PutD(b, p[1]);
        if (f.form == E_XYZ && !noZ) PutD(b, p[2]);
        break;
      }
      case E_REAL: PutD(b, At<double>(e, f.member)); break;
      case E_ANGLE: PutD(b, At<double>(e, f.member) * kPi / 180.0); break;
      case E_SHORT: PutLE<2>(b, uint16_t(At<int16_t>(e, f.member))); break;
      case E_EXTRUSION: CR12Entity::AppendExtrusion(e, b); break;
    }
  }
}
