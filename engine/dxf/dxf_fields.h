// The groups of a table record or an entity kind, one row each: its code,
// the member that keeps it, how it is kept and written, the value a writer
// leaves out, the releases whose files carry it, and the subclass markers
// between them. The reader and the writer of the kind both go through its
// rows, so a group is named once. The rows are constant: the writer walks
// them at compile time (each row becomes the plain call it stands for), and
// the entity loop's wants and its real and integer places are made from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/dxf/dxf_internal.h"

// How a group's value is kept (and so read and written).
enum RWE_DXF_FIELD : uint8_t {
  RWE_FIELD_REAL,    // double
  RWE_FIELD_ANGLE,   // double in radians, degrees in the file
  RWE_FIELD_P2,      // point of two doubles: code, code + 10
  RWE_FIELD_P3,      // point of three: code, code + 10, code + 20
  RWE_FIELD_I16,     // int16_t, a 16-bit group
  RWE_FIELD_I32,     // int32_t kept from a 16-bit group
  RWE_FIELD_LONG,    // int32_t, a 32-bit group
  RWE_FIELD_U8,      // uint8_t from a 16-bit group, written as one
  RWE_FIELD_BYTE,    // uint8_t from a 16-bit group, written as an 8-bit one
  RWE_FIELD_TEXT,    // pooled text
  RWE_FIELD_HANDLE,  // handle
  RWE_FIELD_MARKER,  // subclass marker (100): written, not kept
  RWE_FIELD_SKIP,    // a real the kind reads and drops (never written)
  RWE_FIELD_OWN,     // the kind's own reader and writer of the group (a name
                     // looked up, a value written only with another)
};
// Which files carry a group: every release, R2000 alone, or none the engine
// writes (read where a file gives it).
enum RWE_DXF_RELEASE : uint8_t { RWE_REL_ALL, RWE_REL_R2000, RWE_REL_READ };

template <class R>
struct RWE_DxfField {
  int16_t code = 0;
  RWE_DXF_FIELD type = RWE_FIELD_REAL;
  RWE_DXF_RELEASE release = RWE_REL_ALL;
  bool optional = false;   // left out when it holds its default
  bool low8 = false;       // a 16-bit group kept to its low 8 bits
  bool textValue = false;  // a group of the kind's own whose value is a text
  bool wide = false;       // an int16_t kept from a 32-bit group, written as one
  bool repeated = false;   // a handle most records of a run repeat (the writer keeps its bytes)
  double def[3] = {0.0, 0.0, 0.0};
  double R::*real = nullptr;
  CRweVector2 R::*p2 = nullptr;
  CRweVector3 R::*p3 = nullptr;
  int16_t R::*i16 = nullptr;
  int32_t R::*i32 = nullptr;
  uint8_t R::*u8 = nullptr;
  const char* R::*text = nullptr;
  RWE_HANDLE R::*handle = nullptr;
  CRweVector3& (*p3at)(R&) = nullptr;  // a point of an array member
  double& (*realAt)(R&) = nullptr;     // a real of an array or point member
  // A real or point of an entity's side record (CRweEntityMore): stored
  // through the entity's setter, so that a default value makes no record.
  double CRweEntityMore::*moreReal = nullptr;
  CRweVector3 CRweEntityMore::*moreP3 = nullptr;
  bool (*read)(R&, int code) = nullptr;
  // Whether read and write are set, known at compile time in every file
  // (a function's address is not, where it is only declared).
  bool reads = false;
  bool writes = false;
  bool thens = false;  // then is set
  void (*write)(const R&) = nullptr;
  void (*then)(R&) = nullptr;  // what a read of the group does after storing it
  const char* marker = nullptr;
  size_t markerLength = 0;

  CRweVector3& Point3(R& r) const { return p3 ? r.*p3 : p3at(r); }
  double& RealOf(R& r) const { return real ? r.*real : realAt(r); }
  bool InMore() const { return moreReal || moreP3; }
  // The byte place in the side record of the row's real, or of its point's
  // coordinate of the code c.
  size_t MorePlace(int c) const {
    const CRweEntityMore& k = CRweEntityMore::kDefaults;
    const char* base = reinterpret_cast<const char*>(&k);
    if (moreReal) return size_t(reinterpret_cast<const char*>(&(k.*moreReal)) - base);
    const CRweVector3& p = k.*moreP3;
    const double& at = c == code ? p.x : c == code + 10 ? p.y : p.z;
    return size_t(reinterpret_cast<const char*>(&at) - base);
  }
  // The values as the writers see them.
  double RealValue(const R& r) const {
    if constexpr (std::is_base_of<CRweEntity, R>::value)
      if (moreReal) return r.MoreOrDefaults()->*moreReal;
    return RealOf(const_cast<R&>(r));
  }
  CRweVector3 Point3Value(const R& r) const {
    if constexpr (std::is_base_of<CRweEntity, R>::value)
      if (moreP3) return r.MoreOrDefaults()->*moreP3;
    return Point3(const_cast<R&>(r));
  }

  // The row left out of files while it holds this value.
  constexpr RWE_DxfField Unless(double x, double y = 0.0, double z = 0.0) const {
    RWE_DxfField f = *this;
    f.optional = true;
    f.def[0] = x, f.def[1] = y, f.def[2] = z;
    return f;
  }
  // The row with one of its settings changed.
  template <class V>
  constexpr RWE_DxfField With(V RWE_DxfField::*setting, V value) const {
    RWE_DxfField f = *this;
    f.*setting = value;
    return f;
  }
  constexpr RWE_DxfField Low8() const { return With(&RWE_DxfField::low8, true); }
  constexpr RWE_DxfField Wide() const { return With(&RWE_DxfField::wide, true); }
  constexpr RWE_DxfField AsText() const { return With(&RWE_DxfField::textValue, true); }
  constexpr RWE_DxfField Repeated() const { return With(&RWE_DxfField::repeated, true); }
  constexpr RWE_DxfField Then(void (*after)(R&)) const {
    RWE_DxfField f = With(&RWE_DxfField::then, after);
    f.thens = true;
    return f;
  }
  constexpr RWE_DxfField R2000() const { return With(&RWE_DxfField::release, RWE_REL_R2000); }
  constexpr RWE_DxfField ReadOnly() const { return With(&RWE_DxfField::release, RWE_REL_READ); }
  // Whether the group of this code is the row's (a point's every
  // coordinate is).
  constexpr bool Takes(int c) const {
    if (type == RWE_FIELD_MARKER || (type == RWE_FIELD_OWN && !reads)) return false;
    if (c == code) return true;
    if (type == RWE_FIELD_P2) return c == code + 10;
    if (type == RWE_FIELD_P3) return c == code + 10 || c == code + 20;
    return false;
  }
};

// The rows' makers, for the record or entity class R (a base class's
// member serves as R's).
template <class R>
struct RWE_DxfRows {
  using F = RWE_DxfField<R>;
  static constexpr F Of(int code, RWE_DXF_FIELD type) {
    F f;
    f.code = int16_t(code);
    f.type = type;
    return f;
  }
  // A row of a member, its pointer kept in the slot of its type.
  template <class M>
  static constexpr F Member(int code, RWE_DXF_FIELD type, M R::*F::*slot, M R::*m) {
    F f = Of(code, type);
    f.*slot = m;
    return f;
  }
  static constexpr F Real(int code, double R::*m) { return Member(code, RWE_FIELD_REAL, &F::real, m); }
  static constexpr F Angle(int code, double R::*m) { return Member(code, RWE_FIELD_ANGLE, &F::real, m); }
  static constexpr F P2(int code, CRweVector2 R::*m) { return Member(code, RWE_FIELD_P2, &F::p2, m); }
  static constexpr F P3(int code, CRweVector3 R::*m) { return Member(code, RWE_FIELD_P3, &F::p3, m); }
  static constexpr F I16(int code, int16_t R::*m) { return Member(code, RWE_FIELD_I16, &F::i16, m); }
  static constexpr F I32(int code, int32_t R::*m) { return Member(code, RWE_FIELD_I32, &F::i32, m); }
  static constexpr F Long(int code, int32_t R::*m) { return Member(code, RWE_FIELD_LONG, &F::i32, m); }
  static constexpr F U8(int code, uint8_t R::*m) { return Member(code, RWE_FIELD_U8, &F::u8, m); }
  static constexpr F Byte(int code, uint8_t R::*m) { return Member(code, RWE_FIELD_BYTE, &F::u8, m); }
  static constexpr F Text(int code, const char* R::*m) { return Member(code, RWE_FIELD_TEXT, &F::text, m); }
  static constexpr F Handle(int code, RWE_HANDLE R::*m) { return Member(code, RWE_FIELD_HANDLE, &F::handle, m); }
  static constexpr F Skip(int code) {
    F f = Of(code, RWE_FIELD_SKIP);
    f.release = RWE_REL_READ;
    return f;
  }
  static constexpr F RealAt(int code, double& (*at)(R&)) {
    F f = Of(code, RWE_FIELD_REAL);
    f.realAt = at;
    return f;
  }
  // A real or a point of an entity's side record.
  static constexpr F MoreReal(int code, double CRweEntityMore::*m) {
    F f = Of(code, RWE_FIELD_REAL);
    f.moreReal = m;
    return f;
  }
  static constexpr F MoreP3(int code, CRweVector3 CRweEntityMore::*m) {
    F f = Of(code, RWE_FIELD_P3);
    f.moreP3 = m;
    return f;
  }
  static constexpr F P3At(int code, CRweVector3& (*at)(R&)) {
    F f = Of(code, RWE_FIELD_P3);
    f.p3at = at;
    return f;
  }
  // A group the kind reads and writes itself (either may be null: a group
  // only read, or a group, or groups, only written).
  static constexpr F Own(int code, bool (*read)(R&, int), void (*write)(const R&)) {
    F f = Own(code, read, nullptr);
    f.write = write;
    f.writes = true;
    return f;
  }
  static constexpr F Own(int code, std::nullptr_t, void (*write)(const R&)) {
    F f = Of(code, RWE_FIELD_OWN);
    f.write = write;
    f.writes = true;
    return f;
  }
  static constexpr F Own(int code, bool (*read)(R&, int), std::nullptr_t) {
    F f = Of(code, RWE_FIELD_OWN);
    f.read = read;
    f.reads = true;
    return f;
  }
  template <size_t N>
  static constexpr F Marker(const char (&name)[N]) {
    F f = Of(100, RWE_FIELD_MARKER);
    f.marker = name;
    f.markerLength = N - 1;
    return f;
  }
};

// Reads the current group into the row (one that takes its code).
template <class R>
bool RWE_DxfReadRow(const RWE_DxfField<R>& f, R& r, int code) {
  CRweBitReader& in = RWE_DxfIn();
  switch (f.type) {
    case RWE_FIELD_REAL:
      if constexpr (std::is_base_of<CRweEntity, R>::value) {
        if (f.InMore()) {
          r.SetMoreReal(f.MorePlace(code), in.ReadReal());
          break;
        }
      }
      f.RealOf(r) = in.ReadReal();
      break;
    case RWE_FIELD_ANGLE: f.RealOf(r) = RWE_DegToRad(in.ReadReal()); break;
    case RWE_FIELD_P2: {
      CRweVector2& p = r.*f.p2;
      (code == f.code ? p.x : p.y) = in.ReadReal();
      break;
    }
    case RWE_FIELD_P3: {
      if constexpr (std::is_base_of<CRweEntity, R>::value) {
        if (f.InMore()) {
          r.SetMoreReal(f.MorePlace(code), in.ReadReal());
          break;
        }
      }
      CRweVector3& p = f.Point3(r);
      (code == f.code ? p.x : code == f.code + 10 ? p.y : p.z) = in.ReadReal();
      break;
    }
    case RWE_FIELD_I16: {
      const int16_t v = f.wide ? int16_t(in.ReadLong()) : in.ReadShort();
      r.*f.i16 = f.low8 ? int16_t(uint8_t(v)) : v;
      break;
    }
    case RWE_FIELD_I32: {
      const int16_t v = in.ReadShort();
      r.*f.i32 = f.low8 ? int32_t(uint8_t(v)) : v;
      break;
    }
    case RWE_FIELD_LONG: r.*f.i32 = in.ReadLong(); break;
    case RWE_FIELD_U8:
    case RWE_FIELD_BYTE: r.*f.u8 = uint8_t(in.ReadShort()); break;
    case RWE_FIELD_TEXT: r.*f.text = RWE_DxfString(); break;
    case RWE_FIELD_HANDLE: r.*f.handle = in.ReadHandle(); break;
    case RWE_FIELD_MARKER: return false;
    case RWE_FIELD_SKIP: in.SkipGroupValue(); break;
    case RWE_FIELD_OWN: return f.read(r, code);
  }
  if (f.thens) f.then(r);
  return true;
}

// Reads the current group into the row of its code: false when no row takes
// it (its value is then still to read).
template <class R, size_t N, class T>
bool RWE_DxfReadField(const RWE_DxfField<R> (&rows)[N], T& object, int code) {
  R& r = object;
  for (const RWE_DxfField<R>& f : rows)
    if (f.Takes(code)) return RWE_DxfReadRow(f, r, code);
  return false;
}

// The row of each code below N that takes it (its index + 1, 0 where none
// does), made at compile time: a reader of many rows finds a group's row in
// one load, as a switch of the codes would.
template <size_t N>
struct RWE_DxfRowIndex {
  uint8_t row[N];
  template <class R, size_t Rows>
  constexpr explicit RWE_DxfRowIndex(const RWE_DxfField<R> (&rows)[Rows]) : row() {
    static_assert(Rows < 255, "a row index is one byte");
    // Every code of the rows lies inside the index (a compile-time failure
    // otherwise, as a constant made of a throw is no constant).
    for (size_t i = 0; i < Rows; ++i) {
      const RWE_DXF_FIELD t = rows[i].type;
      const size_t last = size_t(rows[i].code) + (t == RWE_FIELD_P3 ? 20 : t == RWE_FIELD_P2 ? 10 : 0);
      if (t != RWE_FIELD_MARKER && last >= N) throw "a row's code lies beyond the index";
    }
    for (size_t c = 0; c < N; ++c)
      for (size_t i = 0; i < Rows; ++i)
        if (rows[i].Takes(int(c))) {
          row[c] = uint8_t(i + 1);
          break;
        }
  }
  constexpr bool Has(int code) const { return code >= 0 && size_t(code) < N && row[code] != 0; }
  // The codes below 64 (from 0) or below 128 (from 64) that rows take.
  constexpr uint64_t Mask(int from) const {
    uint64_t m = 0;
    for (int c = 0; c < 64; ++c)
      if (Has(from + c)) m |= uint64_t(1) << c;
    return m;
  }
};

// The same read through the rows' index.
template <class R, size_t Rows, size_t N>
inline bool RWE_DxfReadIndexed(const RWE_DxfField<R> (&rows)[Rows], const RWE_DxfRowIndex<N>& index, R& r, int code) {
  if (!index.Has(code)) return false;
  return RWE_DxfReadRow(rows[index.row[code] - 1], r, code);
}

// One row's groups, the row known at compile time.
template <const auto& rows, size_t I, class R>
__attribute__((always_inline)) inline void RWE_DxfWriteField(const R& r) {
  constexpr auto f = rows[I];
  RWE_DxfWrite& w = RWE_DxfOut();
  if constexpr (f.release == RWE_REL_READ) {
    return;
  } else {
    if constexpr (f.release == RWE_REL_R2000)
      if (!w.R2000()) return;
    CRweBitWriter& o = w.out;
    if constexpr (f.type == RWE_FIELD_REAL || f.type == RWE_FIELD_ANGLE) {
      const double v = f.RealValue(r);
      if (f.optional && v == f.def[0]) return;
      o.Real(f.code, f.type == RWE_FIELD_ANGLE ? RWE_RadToDeg(v) : v);
    } else if constexpr (f.type == RWE_FIELD_P2) {
      const CRweVector2& p = r.*f.p2;
      if (f.optional && p.x == f.def[0] && p.y == f.def[1]) return;
      o.template Point2<f.code>(p.x, p.y);
    } else if constexpr (f.type == RWE_FIELD_P3) {
      const CRweVector3 p = f.Point3Value(r);
      if (f.optional && p.x == f.def[0] && p.y == f.def[1] && p.z == f.def[2]) return;
      o.template Point3<f.code>(p.x, p.y, p.z);
    } else if constexpr (f.type == RWE_FIELD_I16) {
      if (f.optional && r.*f.i16 == f.def[0]) return;
      if constexpr (f.wide)
        o.Int32(f.code, r.*f.i16);
      else
        o.Int16(f.code, r.*f.i16);
    } else if constexpr (f.type == RWE_FIELD_I32) {
      if (f.optional && r.*f.i32 == f.def[0]) return;
      o.Int16(f.code, int16_t(r.*f.i32));
    } else if constexpr (f.type == RWE_FIELD_LONG) {
      if (f.optional && r.*f.i32 == f.def[0]) return;
      o.Int32(f.code, r.*f.i32);
    } else if constexpr (f.type == RWE_FIELD_U8) {
      if (f.optional && r.*f.u8 == f.def[0]) return;
      o.Int16(f.code, r.*f.u8);
    } else if constexpr (f.type == RWE_FIELD_BYTE) {
      if (f.optional && r.*f.u8 == f.def[0]) return;
      o.Int8(f.code, r.*f.u8);
    } else if constexpr (f.type == RWE_FIELD_TEXT) {
      o.Text(f.code, r.*f.text);
    } else if constexpr (f.type == RWE_FIELD_HANDLE) {
      if (f.optional && r.*f.handle == 0) return;
      if constexpr (f.repeated)
        o.RepeatedHandle(f.code, r.*f.handle);
      else
        o.Handle(f.code, r.*f.handle);
    } else if constexpr (f.type == RWE_FIELD_OWN) {
      if constexpr (f.writes) f.write(r);
    } else {
      o.Clean(f.code, f.marker, f.markerLength);
    }
  }
}

template <const auto& rows, class R, size_t... I>
__attribute__((always_inline)) inline void RWE_DxfWriteFieldsOf(const R& r, std::index_sequence<I...>) {
  (RWE_DxfWriteField<rows, I>(r), ...);
}

// Every row's groups in the rows' order, as the target release carries them.
template <const auto& rows, class R>
inline void RWE_DxfWriteFields(const R& r) {
  RWE_DxfWriteFieldsOf<rows>(r,
                             std::make_index_sequence<std::extent<std::remove_reference_t<decltype(rows)>>::value>());
}
