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
  bool (*read)(R&, int code) = nullptr;
  void (*write)(const R&) = nullptr;
  const char* marker = nullptr;
  size_t markerLength = 0;

  CRweVector3& Point3(R& r) const { return p3 ? r.*p3 : p3at(r); }
  double& RealOf(R& r) const { return real ? r.*real : realAt(r); }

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
  constexpr RWE_DxfField R2000() const { return With(&RWE_DxfField::release, RWE_REL_R2000); }
  constexpr RWE_DxfField ReadOnly() const { return With(&RWE_DxfField::release, RWE_REL_READ); }
  // Whether the group of this code is the row's (a point's every
  // coordinate is).
  constexpr bool Takes(int c) const {
    if (type == RWE_FIELD_MARKER || (type == RWE_FIELD_OWN && !read)) return false;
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
  static constexpr F P3At(int code, CRweVector3& (*at)(R&)) {
    F f = Of(code, RWE_FIELD_P3);
    f.p3at = at;
    return f;
  }
  // A group the kind reads and writes itself (either may be null: a group
  // only read, or a group, or groups, only written).
  static constexpr F Own(int code, bool (*read)(R&, int), void (*write)(const R&)) {
    F f = Of(code, RWE_FIELD_OWN);
    f.read = read;
    f.write = write;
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

// Reads the current group into the row of its code: false when no row takes
// it (its value is then still to read).
template <class R, size_t N, class T>
bool RWE_DxfReadField(const RWE_DxfField<R> (&rows)[N], T& object, int code) {
  R& r = object;
  for (const RWE_DxfField<R>& f : rows) {
    if (!f.Takes(code)) continue;
    CRweBitReader& in = RWE_DxfIn();
    switch (f.type) {
      case RWE_FIELD_REAL: f.RealOf(r) = in.ReadReal(); break;
      case RWE_FIELD_ANGLE: f.RealOf(r) = RWE_DegToRad(in.ReadReal()); break;
      case RWE_FIELD_P2: {
        CRweVector2& p = r.*f.p2;
        (code == f.code ? p.x : p.y) = in.ReadReal();
        break;
      }
      case RWE_FIELD_P3: {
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
    return true;
  }
  return false;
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
      const double v = f.RealOf(const_cast<R&>(r));
      if (f.optional && v == f.def[0]) return;
      o.Real(f.code, f.type == RWE_FIELD_ANGLE ? RWE_RadToDeg(v) : v);
    } else if constexpr (f.type == RWE_FIELD_P2) {
      const CRweVector2& p = r.*f.p2;
      if (f.optional && p.x == f.def[0] && p.y == f.def[1]) return;
      w.drawing->WriteDxfPoint2(f.code, p.x, p.y);
    } else if constexpr (f.type == RWE_FIELD_P3) {
      const CRweVector3& p = f.Point3(const_cast<R&>(r));
      if (f.optional && p.x == f.def[0] && p.y == f.def[1] && p.z == f.def[2]) return;
      w.drawing->WriteDxfPoint3(f.code, p.x, p.y, p.z);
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
      o.Handle(f.code, r.*f.handle);
    } else if constexpr (f.type == RWE_FIELD_OWN) {
      if constexpr (f.write != nullptr) f.write(r);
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
