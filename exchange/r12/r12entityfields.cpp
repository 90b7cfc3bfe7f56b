/*
 * Moves the bodies of R12 DWG entity records into entity records and back, driven by the field
 * lists of each KDW_R12EntityKind. Reading runs through one walk, FromDwg, which is told where
 * each field goes: into a whole CDB_ENTITY, or into just the bytes past the common part. Writing
 * takes two passes that share the record's head: KDW_R12EntityDwgSize adds up the size and sets
 * the option bits, then KDW_R12EntityToDwg appends the fields those bits announce. The second pass
 * therefore needs the head the first one filled, and a record unchanged in between. Static
 * assertions hold the lists to their DXF order.
 */
#include "exchange/r12/r12entityfields.h"

#include <cstring>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/r12dwgwrite.h"
#include "exchange/r12/r12entities.h"
#include "platform/base/bytes.h"

namespace {

const double kPi = 3.141592653589793;

// The DXF groups of the kinds whose DXF order is not their DWG order, as
// the readers of other programs expect them.
template <size_t n>
constexpr bool WritesInOrder(const KDW_R12EntityKind& k, const int (&codes)[n]) {
  // Counts the codes matched so far. It falls behind i once the extrusion is passed over, which
  // has no code in the list.
  size_t at = 0;
  for (size_t i = 0; i < k.count; ++i) {
    const KDW_R12EntityField& f = k.fields[k.dxfOrder[i]];
    if (f.form == E_EXTRUSION) continue;
    if (at >= n || f.code != codes[at]) return false;
    ++at;
  }
  // A kind with fewer groups than codes fails here; one with more fails in the loop at at >= n.
  return at == n;
}
// The vertical alignment (74) stands last in the list, but its key 2 * 12 + 1 = 25 puts it between
// the horizontal one (72, place 12, key 24) and the alignment point (11, place 13, key 26).
constexpr int kAttdefOrder[] = {10, 40, 1, 3, 2, 70, 73, 50, 41, 51, 7, 71, 72, 74, 11};
constexpr int kAttribOrder[] = {10, 40, 1, 2, 70, 73, 50, 41, 51, 7, 71, 72, 74, 11};
static_assert(WritesInOrder(kR12Attdef, kAttdefOrder), "ATTDEF's groups in their DXF order");
static_assert(WritesInOrder(kR12Attrib, kAttribOrder), "ATTRIB's groups in their DXF order");
constexpr int kDimensionOrder[] = {2, 3, 10, 11, 12, 70, 1, 13, 14, 15, 16, 40, 50, 51, 52, 53};
// The base point (10) and the path (1) share key 7 and so keep their list order, behind the name
// (key 5) and the flags (place 3, key 6).
constexpr int kBlockOrder[] = {2, 70, 10, 1, 3};
static_assert(WritesInOrder(kR12Dimension, kDimensionOrder), "DIMENSION's groups in their DXF order");
static_assert(WritesInOrder(kR12Block, kBlockOrder), "BLOCK's groups in their DXF order");

// The field at a byte offset in the record. T has to be the type the field's form stands for, as
// nothing checks it.
template <class T>
T& At(CDB_ENTITY* r, size_t member) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(r) + member);
}
template <class T>
const T& At(const CDB_ENTITY& r, size_t member) {
  return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(&r) + member);
}

// The option bits are bytes 6 and 7 of the head, low byte first: 0x20 and 0x40 give 0x4020.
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

namespace {
// Inlined where the kind is a constant: its list unrolled, each field's
// form and place constants. place(f) is where field f goes; the points
// that take the elevation as their z take *elevation; the extrusion goes
// to extrusion (three doubles).
template <class Place>
__attribute__((always_inline)) inline void FromDwg(const KDW_R12EntityKind& kind, Place place, const double* elevation,
                                                   double* extrusion, CR12DwgData& d, const unsigned char* head, int z,
                                                   const int32_t* offsets) {
  const uint16_t o = Options(head);
  // Without offsets the indexes stay as the file has them.
  auto offset = [offsets](int table) { return offsets ? offsets[table] : 0; };
#pragma GCC unroll 24
  // 24 is the most fields KDW_R12MakeKind accepts, so a constant kind unrolls completely.
  for (size_t i = 0; i < kind.count; ++i) {
    const KDW_R12EntityField& f = kind.fields[i];
    // An absent field takes no bytes and its member is left alone; its default is not stored here,
    // so the record must hold it beforehand (-1 for a vertex's widths). The extrusion tests its
    // bit in its own case.
    if (f.option && f.form != E_EXTRUSION && !(o & f.option)) continue;
    if ((f.dwg == DWG_LOW_OPTIONS && head[7] != 0) || f.dwg == DWG_NEVER) continue;
    // The field's place as a T* (given a T), taken only by the forms that have one.
    auto at = [&](auto value) { return reinterpret_cast<decltype(value)*>(place(f)); };
    switch (f.form) {
      case E_XY: {
        double* p = at(0.0);
        d.Point(p, 0);
        // The elevation must be known before the body is read: for a whole record it is taken from
        // the common part.
        if (f.z & Z_FROM_ELEVATION) p[2] = *elevation;
        break;
      }
      case E_XYZ: d.Point(at(0.0), z); break;
      case E_POINT3: d.Point(at(0.0), 1); break;
      case E_REAL: *at(0.0) = d.Double(); break;
      case E_ANGLE: *at(0.0) = d.Angle(); break;
      case E_SHORT: *at(int16_t()) = d.Short(); break;
      case E_BYTE:
      case E_SHAPE: *at(int16_t()) = d.Byte(); break;
      // The cast brings the sign back: byte 0xFF is -1.
      case E_SBYTE: *at(int8_t()) = int8_t(d.Byte()); break;
      // Table indexes are moved by their own table's offset: style byte 2 with an offset of 5 is
      // stored as 7.
      case E_STYLE: *at(int16_t()) = int16_t(d.Byte() + offset(KDW_XT_STYLE)); break;
      case E_BLOCK: *at(int16_t()) = int16_t(d.Short() + offset(KDW_XT_BLOCK)); break;
      case E_DIMSTYLE: *at(int16_t()) = int16_t(d.Short() + offset(KDW_XT_DIMSTYLE)); break;
      case E_TEXT: {
        char** t = at(static_cast<char*>(nullptr));
        // The record owns its text, so the member must be null or a new[] array before the body is
        // read, in a compact tail too.
        delete[] * t;
        *t = CR12Entity::ReadText(d);
        break;
      }
      // Takes nothing from the body; the flag is in the head.
      case E_HEADFLAG: *at(int16_t()) = (head[1] & 0x80) ? 1 : 0; break;
      case E_ORIGIN:
        if (f.z & Z_FROM_ELEVATION) at(0.0)[2] = *elevation;
        break;
      case E_EXTRUSION:
        // Read at its place in the list because fields can follow it, as POINT's angle does;
        // reading it earlier or later would shift them.
        if (o & f.option) d.Point(extrusion, 1);
        break;
      case E_OWNER: break;  // the reader notes its own record's place
    }
  }
}
// Both inlined where they are called, so that a constant kind stays one.
__attribute__((always_inline)) inline void FromDwg(const KDW_R12EntityKind& kind, CDB_ENTITY* r, CR12DwgData& d,
                                                   const unsigned char* head, int z, const int32_t* offsets) {
  auto place = [r](const KDW_R12EntityField& f) { return reinterpret_cast<char*>(r) + f.member; };
  FromDwg(kind, place, &r->common.elevation, r->common.extrusion, d, head, z, offsets);
}
__attribute__((always_inline)) inline void FromDwgTail(const KDW_R12EntityKind& kind, unsigned char* tail,
                                                       double elevation, CR12DwgData& d, const unsigned char* head,
                                                       int z, const int32_t* offsets) {
  auto place = [tail](const KDW_R12EntityField& f) {
    // Members are counted from the start of the whole record, the tail from the end of the common
    // part: a member at that size + 16 lands at tail + 16. FieldsPastCommon rules out a smaller
    // member, which would wrap around.
    return reinterpret_cast<char*>(tail) + (f.member - sizeof(CDB_COMMON_ENTITY_type));
  };
  double unused[3];  // never read: a record with its extrusion is decoded whole
  FromDwg(kind, place, &elevation, unused, d, head, z, offsets);
}
}  // namespace

// The kinds decoded compact have every field the body carries past the
// common part.
constexpr bool FieldsPastCommon(const KDW_R12EntityKind& k) {
  // The extrusion and the owner are exempt: their member is a plain 0, and FromDwg never asks for
  // their place.
  for (size_t i = 0; i < k.count; ++i)
    if (k.fields[i].form != E_EXTRUSION && k.fields[i].form != E_OWNER &&
        k.fields[i].member < sizeof(CDB_COMMON_ENTITY_type))
      return false;
  return true;
}
// KDW_R12EntityFromDwgCompact does not test which kind it gets, so a kind newly read compact has
// to be added here.
static_assert(FieldsPastCommon(kR12Line) && FieldsPastCommon(kR12Point) && FieldsPastCommon(kR12Circle) &&
                  FieldsPastCommon(kR12Arc) && FieldsPastCommon(kR12Trace) && FieldsPastCommon(kR12Face) &&
                  FieldsPastCommon(kR12Polyline) && FieldsPastCommon(kR12Vertex) && FieldsPastCommon(kR12Text) &&
                  FieldsPastCommon(kR12Attdef) && FieldsPastCommon(kR12Attrib) && FieldsPastCommon(kR12Insert) &&
                  FieldsPastCommon(kR12Seqend) && FieldsPastCommon(kR12Endblk),
              "the compact kinds' fields stand in the type's bytes");

// Kinds are recognised by address. A copy of a kind would still be decoded, by the general walk at
// the end.
void KDW_R12EntityFromDwg(const KDW_R12EntityKind& kind, CDB_ENTITY* r, CR12DwgData& d, const unsigned char* head,
                          int z, const int32_t* offsets) {
  // The kinds most drawings are made of, each decoded by its own unrolled
  // list; the others by the list's walk.
  if (&kind == &kR12Line) return FromDwg(kR12Line, r, d, head, z, offsets);
  if (&kind == &kR12Vertex) return FromDwg(kR12Vertex, r, d, head, z, offsets);
  if (&kind == &kR12Polyline) return FromDwg(kR12Polyline, r, d, head, z, offsets);
  if (&kind == &kR12Text) return FromDwg(kR12Text, r, d, head, z, offsets);
  if (&kind == &kR12Insert) return FromDwg(kR12Insert, r, d, head, z, offsets);
  FromDwg(kind, r, d, head, z, offsets);
}

bool KDW_R12EntityFromDwgCompact(const KDW_R12EntityKind& kind, unsigned char* tail, double elevation, CR12DwgData& d,
                                 const unsigned char* head, int z, const int32_t* offsets) {
  // Tested before anything is read, so the caller can hand the same data to KDW_R12EntityFromDwg.
  // A kind without an extrusion has bit 0 and never stops here.
  if (kind.extrusionBit & Options(head)) return false;
  if (&kind == &kR12Line) return FromDwgTail(kR12Line, tail, elevation, d, head, z, offsets), true;
  if (&kind == &kR12Vertex) return FromDwgTail(kR12Vertex, tail, elevation, d, head, z, offsets), true;
  if (&kind == &kR12Polyline) return FromDwgTail(kR12Polyline, tail, elevation, d, head, z, offsets), true;
  if (&kind == &kR12Text) return FromDwgTail(kR12Text, tail, elevation, d, head, z, offsets), true;
  if (&kind == &kR12Insert) return FromDwgTail(kR12Insert, tail, elevation, d, head, z, offsets), true;
  FromDwgTail(kind, tail, elevation, d, head, z, offsets);
  return true;
}

// Bits are only ever added to the head, never cleared, so its option bytes and flags 0x80 and 0x04
// must start clear.
void KDW_R12EntityDwgSize(const KDW_R12EntityKind& kind, const CDB_ENTITY& e, int16_t* size, unsigned char* head) {
  int s = 0;
  bool anyZ = false;
  int zPoints = 0;
  for (size_t i = 0; i < kind.count; ++i) {
    const KDW_R12EntityField& f = kind.fields[i];
    if (f.dwg == DWG_NEVER) continue;
    switch (f.form) {
      case E_XY:
      case E_POINT3:
        if (!KDW_R12EntityFieldInDwg(f, e)) break;
        if (f.option) AddOption(head, f.option);
        s += f.form == E_XY ? 16 : 24;
        break;
      case E_XYZ:
        s += 16;
        // Only x and y are counted yet: the z values are left out together or not at all, which is
        // known after the last point.
        ++zPoints;
        if (At<double>(e, f.member + 16) != 0.0) anyZ = true;
        break;
      case E_REAL:
      case E_ANGLE:
      case E_SHORT:
      case E_BYTE:
      case E_SBYTE:
      case E_STYLE:
      case E_DIMSTYLE:
        if (!KDW_R12EntityFieldInDwg(f, e)) break;
        // A vertex's first face sets 0x0020 | 0x4000 = 0x4020. The extra bit makes the high byte
        // nonzero, which is what tells reader and writer that the vertex has no point.
        if (f.option) AddOption(head, f.option | f.also);
        s += f.form == E_REAL || f.form == E_ANGLE ? 8 : f.form == E_SHORT || f.form == E_DIMSTYLE ? 2 : 1;
        break;
      case E_BLOCK: s += 2; break;
      case E_SHAPE: s += 1; break;
      case E_OWNER: s += 4; break;
      case E_TEXT: {
        if (!KDW_R12EntityFieldInDwg(f, e)) break;
        if (f.option) AddOption(head, f.option);
        const char* t = At<const char*>(e, f.member);
        // The length word is there even without a text: "ABC" takes 5 bytes, a null text 2.
        s += 2 + int(t ? std::strlen(t) : 0);
        break;
      }
      case E_HEADFLAG:
        if (At<int16_t>(e, f.member)) head[1] |= 0x80;
        break;
      case E_ORIGIN:
      case E_EXTRUSION: break;  // none in the body; the extrusion counted with the common fields
    }
  }
  // Points whose z are all 0 leave them out, which flag 0x04 says.
  if (zPoints && !anyZ) head[1] |= 0x04;
  // A LINE with both z at 0 takes 32 bytes; if just one differs, both are written and it takes 32
  // + 2 * 8 = 48.
  if (zPoints && anyZ) s += 8 * zPoints;
  *size = int16_t(*size + s);
}

// Presence is decided by the head alone, not by the values. noZ has to agree with flag 0x04 in the
// head, which is not looked at here.
void KDW_R12EntityToDwg(const KDW_R12EntityKind& kind, const CDB_ENTITY& e, const unsigned char* head, int noZ,
                        KDW_ByteRun& b, int32_t owner) {
  const uint16_t o = Options(head);
  for (size_t i = 0; i < kind.count; ++i) {
    const KDW_R12EntityField& f = kind.fields[i];
    if (f.option && !(o & f.option)) continue;
    // The same test as in FromDwg, so that both pass over the same fields.
    if ((f.dwg == DWG_LOW_OPTIONS && head[7] != 0) || f.dwg == DWG_NEVER) continue;
    switch (f.form) {
      case E_XY:
      case E_XYZ:
      case E_POINT3: {
        const double* p = &At<double>(e, f.member);
        PutD(b, p[0]);
        PutD(b, p[1]);
        // E_POINT3 ignores noZ. The z of an E_XY point is dropped; reading sets it again from the
        // elevation only where the field has Z_FROM_ELEVATION.
        if ((f.form == E_XYZ && !noZ) || f.form == E_POINT3) PutD(b, p[2]);
        break;
      }
      case E_REAL: PutD(b, At<double>(e, f.member)); break;
      // Degrees to radians: 90 becomes about 1.5708.
      case E_ANGLE: PutD(b, At<double>(e, f.member) * kPi / 180.0); break;
      // Indexes go out as the record holds them; the offsets apply to reading alone. A negative
      // value keeps its 16 bits: -1 is FF FF.
      case E_SHORT:
      case E_BLOCK:
      case E_DIMSTYLE: PutLE<2>(b, uint16_t(At<int16_t>(e, f.member))); break;
      case E_OWNER: PutLE<4>(b, uint32_t(owner)); break;
      // One byte holds 0 to 255; of a larger value just the low byte is written.
      case E_BYTE:
      case E_STYLE:
      case E_SHAPE: b.push_back(uint8_t(At<int16_t>(e, f.member))); break;
      case E_SBYTE: b.push_back(uint8_t(At<int8_t>(e, f.member))); break;
      case E_TEXT: {
        // A 16-bit byte count and the text's bytes; no text is count 0.
        const char* t = At<const char*>(e, f.member);
        const size_t n = t ? std::strlen(t) : 0;
        PutLE<2>(b, uint16_t(n));
        b.Append(t, n);
        break;
      }
      // Neither has bytes in the body: KDW_R12EntityDwgSize has already put the flag in the head,
      // and the origin's z is the elevation.
      case E_HEADFLAG:
      case E_ORIGIN: break;
      case E_EXTRUSION: CR12Entity::AppendExtrusion(e, b); break;
    }
  }
}
