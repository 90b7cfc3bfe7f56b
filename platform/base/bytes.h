// Bounded little-endian readers and writers. Every layout that leaves the
// process goes through these field by field; a reader knows how many bytes
// remain and fails instead of reading past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bytes {

// The low n bytes of v at p, least significant first.
template <size_t n>
__attribute__((always_inline)) inline void StoreLE(uint8_t* p, uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &v, n);  // the low bytes, least significant first already
#else
  for (size_t k = 0; k < n; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
#endif
}

class Reader {
 public:
  Reader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), size_(size) {}

  size_t Size() const { return size_; }
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool Ok() const { return ok_; }
  // Once a read fails, every later read fails too and yields zeros.
  void Fail() { ok_ = false; }

  bool Skip(size_t n) {
    if (!ok_ || n > Remaining()) return Fail(), false;
    pos_ += n;
    return true;
  }
  bool Seek(size_t pos) {
    if (!ok_ || pos > size_) return Fail(), false;
    pos_ = pos;
    return true;
  }
  bool Bytes(void* out, size_t n) {
    if (!ok_ || n > Remaining()) {
      if (out && n) std::memset(out, 0, n);
      return Fail(), false;
    }
    if (n) std::memcpy(out, p_ + pos_, n);
    pos_ += n;
    return true;
  }
  uint8_t U8() {
    uint8_t b[1];
    Bytes(b, 1);
    return b[0];
  }
  uint16_t U16() {
    uint8_t b[2];
    Bytes(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  uint32_t U32() {
    uint8_t b[4];
    Bytes(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  }
  uint64_t U64() {
    uint64_t lo = U32();
    uint64_t hi = U32();
    return lo | hi << 32;
  }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int64_t I64() { return static_cast<int64_t>(U64()); }
  float F32() {
    uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  double F64() {
    uint64_t u = U64();
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  // A fixed-size text field; the result stops at its first NUL.
  std::string Text(size_t n) {
    std::string s(n, '\0');
    Bytes(&s[0], n);
    s.resize(std::strlen(s.c_str()));
    return s;
  }
  const uint8_t* Here() const { return p_ + pos_; }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Appends to a byte vector. A writer that knows how much is coming (a block
// of records of one stored size) reserves it: the vector grows once and the
// fields are stored straight into that region, which the writer gives back
// (the vector cut to what was written) when it commits or ends. While a
// region is reserved the vector is longer than what was written: read it
// only after Commit.
//
// A writer may instead fill a fixed region that its caller owns (a buffer
// kept from one flush to the next, whose bytes need no zeroing before they
// are written): the caller checks Room() before each piece; running past the
// region's end is a fault of the caller and stops the program.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(&out) {}
  Writer(uint8_t* begin, uint8_t* end) : base_(begin), p_(begin), end_(end) {}
  ~Writer() { Commit(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Room for n more bytes written in place.
  void Reserve(size_t n) {
    if (Room() >= n) return;
    if (!out_) __builtin_trap();  // a fixed region cannot grow
    const size_t at = Size();
    Commit();
    out_->resize(at + n);
    p_ = out_->data() + at;
    end_ = p_ + n;
  }
  // Bytes left in the reserved region.
  size_t Room() const { return static_cast<size_t>(end_ - p_); }
  // Cuts the vector to what was written and ends the region (nothing for a
  // fixed region, which stays).
  void Commit() {
    if (!end_ || !out_) return;
    out_->resize(static_cast<size_t>(p_ - out_->data()));
    p_ = end_ = nullptr;
  }

  void Bytes(const void* p, size_t n) {
    if (end_ && Room() >= n) {
      if (n) std::memcpy(p_, p, n);
      p_ += n;
      return;
    }
    Grow(n);
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out_->insert(out_->end(), b, b + n);
  }
  void Zeros(size_t n) {
    if (end_ && Room() >= n) {
      std::memset(p_, 0, n);
      p_ += n;
      return;
    }
    Grow(n);
    out_->insert(out_->end(), n, 0);
  }
  void U8(uint8_t v) { Put<1>(v); }
  void U16(uint16_t v) { Put<2>(v); }
  void U32(uint32_t v) { Put<4>(v); }
  void U64(uint64_t v) { Put<8>(v); }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void F64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    U64(u);
  }
  // A fixed-size text field: the text cut to n bytes, padded with NULs.
  void Text(const char* s, size_t n) {
    size_t len = s ? strnlen(s, n) : 0;
    Bytes(s, len);
    Zeros(n - len);
  }
  // What was written, the reserved region's unused part not counted.
  size_t Size() const {
    if (!out_) return static_cast<size_t>(p_ - base_);
    return end_ ? static_cast<size_t>(p_ - out_->data()) : out_->size();
  }

 private:
  friend class Run;
  // Leaves the reserved region before appending to the vector.
  void Grow(size_t) {
    if (!out_) __builtin_trap();  // a fixed region cannot grow
    Commit();
  }
  // The low n bytes of v, least significant first, in one store or append:
  // a save writes every field of every record through here.
  template <size_t n>
  __attribute__((always_inline)) void Put(uint64_t v) {
    uint8_t b[n];
    StoreLE<n>(b, v);
    if (end_ && Room() >= n) {
      std::memcpy(p_, b, n);
      p_ += n;
      return;
    }
    Grow(n);
    size_t at = out_->size();
    if (out_->capacity() - at < n) out_->reserve(at + n > 2 * at ? at + n : 2 * at);
    out_->insert(out_->end(), b, b + n);
  }

  std::vector<uint8_t>* out_ = nullptr;  // null for a fixed region
  uint8_t* base_ = nullptr;              // a fixed region's start
  uint8_t* p_ = nullptr;                 // the reserved region: next byte and end
  uint8_t* end_ = nullptr;
};

// Fields stored one after another from a pointer, least significant byte
// first, with no bounds check and no writer behind it: the caller answers
// for the room. Since the position is a local of the caller's, the
// compiler need not reload it after every byte store (which may alias any
// object whose address it has seen), and over room made for a whole run of
// records it turns a record's fields into stores at fixed offsets.
class Cursor {
 public:
  explicit Cursor(uint8_t* p) : p_(p) {}
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  void Bytes(const void* p, size_t n) {
    std::memcpy(p_, p, n);
    p_ += n;
  }
  void Zeros(size_t n) {
    std::memset(p_, 0, n);
    p_ += n;
  }
  void U8(uint8_t v) { Put<1>(v); }
  void U16(uint16_t v) { Put<2>(v); }
  void U32(uint32_t v) { Put<4>(v); }
  void U64(uint64_t v) { Put<8>(v); }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void F64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    U64(u);
  }
  uint8_t* Position() const { return p_; }

 protected:
  template <size_t n>
  __attribute__((always_inline)) void Put(uint64_t v) {
    StoreLE<n>(p_, v);
    p_ += n;
  }

  uint8_t* p_;
};

// The fields of one record of a fixed stored size, written through a
// cursor into room the writer makes for the whole record at once. The
// writer takes the new position back when the run ends; write nothing
// through the writer while a run is open, and no more than the size asked
// for (a debug build traps at the run's end when more was written).
class Run : public Cursor {
 public:
  Run(Writer& w, size_t n) : Cursor((w.Reserve(n), w.p_)), w_(w) {
#ifndef NDEBUG
    end_ = p_ + n;
#endif
  }
  ~Run() {
#ifndef NDEBUG
    if (p_ > end_) __builtin_trap();  // past the room asked for
#endif
    w_.p_ = p_;
  }

 private:
  Writer& w_;
#ifndef NDEBUG
  uint8_t* end_;
#endif
};

// One field list serves every direction: a record's fields are named once,
// in their stored order and widths, as calls io.I16(r.Id), io.F64(r.X),
// io.Bytes(r.Name, n), and io gives each call its meaning. A Writer, Run or
// Cursor stores the value; a FieldReader fills the field from a Reader; a
// FieldSize counts the bytes (at compile time, for the size checks). The
// two below take the field by reference and insist on its width, so a field
// list that names a field with the wrong width does not compile.
class FieldReader {
 public:
  explicit FieldReader(Reader& r) : r_(r) {}
  void Bytes(void* p, size_t n) { r_.Bytes(p, n); }
  template <class T>
  void U8(T& v) {
    v = Width<1, T>(r_.U8());
  }
  template <class T>
  void I8(T& v) {
    v = Width<1, T>(r_.I8());
  }
  template <class T>
  void U16(T& v) {
    v = Width<2, T>(r_.U16());
  }
  template <class T>
  void I16(T& v) {
    v = Width<2, T>(r_.I16());
  }
  template <class T>
  void U32(T& v) {
    v = Width<4, T>(r_.U32());
  }
  template <class T>
  void I32(T& v) {
    v = Width<4, T>(r_.I32());
  }
  void F64(double& v) { v = r_.F64(); }
  Reader& Source() { return r_; }

 private:
  template <size_t n, class T, class V>
  static T Width(V v) {
    static_assert(sizeof(T) == n, "the field's width differs from the stored width");
    return static_cast<T>(v);
  }
  Reader& r_;
};

class FieldSize {
 public:
  constexpr void Bytes(const void*, size_t n) { n_ += n; }
  template <class T>
  constexpr void U8(const T&) {
    Add<1, T>();
  }
  template <class T>
  constexpr void I8(const T&) {
    Add<1, T>();
  }
  template <class T>
  constexpr void U16(const T&) {
    Add<2, T>();
  }
  template <class T>
  constexpr void I16(const T&) {
    Add<2, T>();
  }
  template <class T>
  constexpr void U32(const T&) {
    Add<4, T>();
  }
  template <class T>
  constexpr void I32(const T&) {
    Add<4, T>();
  }
  constexpr void F64(double) { n_ += 8; }
  constexpr size_t Size() const { return n_; }

 private:
  template <size_t n, class T>
  constexpr void Add() {
    static_assert(sizeof(T) == n, "the field's width differs from the stored width");
    n_ += n;
  }
  size_t n_ = 0;
};

// a * b without overflow of size_t; false when it would overflow.
inline bool MulSize(size_t a, size_t b, size_t& out) {
  if (a != 0 && b > SIZE_MAX / a) return false;
  out = a * b;
  return true;
}

}  // namespace bytes
