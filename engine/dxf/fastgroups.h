// The entity readers' own loop over the read window. The commonest entities
// are runs of groups in their plain form (a three-place code line, a number
// or a short name); this loop takes them with the read position in a local,
// parsing each code and value by the same functions the token reader uses,
// and leaves every group it does not take (an odd code, extended data, a
// value in another form, a group near the window's end) to the general
// reader untouched, so that every file reads as the general reader reads it.
#pragma once

#include <emmintrin.h>

#include <atomic>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/dxf/bitreader.h"
#include "engine/dxf/fastparse.h"

// What a sink wants of a group's value, by its code (Sink::Want).
enum RWE_DXF_FAST : uint8_t {
  RWE_FAST_NONE,    // the general reader takes the group
  RWE_FAST_REAL,    // Sink::Real(code, double)
  RWE_FAST_SHORT,   // Sink::Int(code, value kept to 16 bits)
  RWE_FAST_LONG,    // Sink::Int(code, value kept to 32 bits)
  RWE_FAST_TEXT,    // Sink::Text(code, zero-terminated text in the window, its length,
                    //            its first 16 bytes as read, before the terminator)
  RWE_FAST_HANDLE,  // Sink::Handle(code, uint64_t)
  RWE_FAST_SKIP,    // a text the sink does not keep (a subclass marker): passed over
};

// What a sink wants of each code below the first extended-data code after
// the last (1071), looked up as one byte instead of the sink's switch. The
// binary forms' table also holds what the code's value kind allows (a real
// wanted of a code whose binary value is no real is left to the general
// reader, as is a short of a 32-bit code), so that a binary group asks no
// kind of its own.
constexpr RWE_DXF_FAST RWE_DxfFastInBinary(RWE_DXF_FAST want, RWE_DXF_VALUE kind) {
  switch (want) {
    case RWE_FAST_REAL: return kind == RWE_DXF_REAL ? want : RWE_FAST_NONE;
    case RWE_FAST_SHORT: return kind == RWE_DXF_INT16 ? want : RWE_FAST_NONE;
    case RWE_FAST_LONG: return kind == RWE_DXF_INT32 ? want : RWE_FAST_NONE;
    case RWE_FAST_TEXT:
    case RWE_FAST_SKIP:
    case RWE_FAST_HANDLE: return kind == RWE_DXF_TEXT ? want : RWE_FAST_NONE;
    default: return RWE_FAST_NONE;
  }
}

template <class Sink, bool kBinary>
struct RWE_DxfWantTable {
  static constexpr int kCodes = 1072;
  RWE_DXF_FAST want[kCodes];
  static constexpr RWE_DXF_FAST Want(int code) {
    return kBinary ? RWE_DxfFastInBinary(Sink::Want(code), RWE_DxfValueKind(code)) : Sink::Want(code);
  }
  constexpr RWE_DxfWantTable() : want() {
    for (int c = 0; c < kCodes; ++c) want[c] = Want(c);
  }
  static constexpr RWE_DxfWantTable table{};
  // code: 0 or more.
  static RWE_DXF_FAST Of(int code) { return code < kCodes ? table.want[code] : Want(code); }
  // code: 0 to 999 (a code line of three places, or R12's one-byte code).
  static RWE_DXF_FAST OfSmall(int code) { return table.want[code]; }
};

// The last place of a code line: its digit, or far below zero for any
// other byte, so that one test of the sum finds every bad line.
struct RWE_DxfCodeDigit {
  int16_t value[256];
  constexpr RWE_DxfCodeDigit() : value() {
    for (int c = 0; c < 256; ++c) value[c] = int16_t(c >= '0' && c <= '9' ? c - '0' : -4000);
  }
};
inline constexpr RWE_DxfCodeDigit kRweDxfCodeDigit{};

// The code lines of the codes 0 to 999 as writers give them (three places
// right-aligned, LF), by their four bytes: one multiply finds a line's
// slot, and a line whose slot holds another (or none) is parsed place by
// place, as every CR LF line is. The commonest codes take their slots first.
struct RWE_DxfCodeLineSlots {
  static constexpr int kSlots = 2048;
  uint32_t key[kSlots];
  int16_t code[kSlots];
  static constexpr uint32_t Slot(uint32_t w) { return (w * 0x9E3779B1u) >> 21; }
  static constexpr uint32_t Line(int c) {
    const uint32_t b0 = c >= 100 ? '0' + c / 100 : ' ';
    const uint32_t b1 = c >= 10 ? '0' + c / 10 % 10 : ' ';
    const uint32_t b2 = '0' + c % 10;
    return b0 | b1 << 8 | b2 << 16 | uint32_t('\n') << 24;
  }
  constexpr void Put(int c) {
    const uint32_t w = Line(c), s = Slot(w);
    if (!key[s]) key[s] = w, code[s] = int16_t(c);
  }
  constexpr RWE_DxfCodeLineSlots() : key(), code() {
    constexpr int kFirst[] = {0,  1,  2,  3,  5,  6,  7,  8,  10, 11, 20,  21,  30,  31,  38,  39,  40,  41,
                              42, 43, 50, 51, 62, 66, 70, 71, 72, 73, 74,  90,  100, 102, 210, 220, 230, 330};
    for (int c : kFirst) Put(c);
    for (int c = 0; c < 1000; ++c) Put(c);
  }
};
inline constexpr RWE_DxfCodeLineSlots kRweDxfCodeLineSlots{};

// What a sink wants of the code of each slot of the code lines (ASCII),
// so that a code line found by its slot gives its want by the same index
// as its code, not by a second look-up through the code.
template <class Sink>
struct RWE_DxfWantBySlot {
  RWE_DXF_FAST want[RWE_DxfCodeLineSlots::kSlots];
  constexpr RWE_DxfWantBySlot() : want() {
    for (int s = 0; s < RWE_DxfCodeLineSlots::kSlots; ++s)
      want[s] = kRweDxfCodeLineSlots.key[s] ? Sink::Want(kRweDxfCodeLineSlots.code[s]) : RWE_FAST_NONE;
  }
  static constexpr RWE_DxfWantBySlot table{};
};

// A sink's usual run of codes (Sink::Run, in the order writers give them),
// which the loop takes first, each code compared with the one expected
// instead of being looked up (a code the file does not give is passed
// over); and a run repeated while its first code comes (Sink::Repeat).
// None for a sink without them.
template <int16_t... kCode>
struct RWE_DxfRun {
  static constexpr int16_t kCodes[sizeof...(kCode) + 1] = {kCode..., -1};
  static constexpr size_t kCount = sizeof...(kCode);
};
template <class Sink, class = void>
struct RWE_DxfRunOf : RWE_DxfRun<> {};
template <class Sink>
struct RWE_DxfRunOf<Sink, std::void_t<typename Sink::Run>> : Sink::Run {};
template <class Sink, class = void>
struct RWE_DxfRepeatOf : RWE_DxfRun<> {};
template <class Sink>
struct RWE_DxfRepeatOf<Sink, std::void_t<typename Sink::Repeat>> : Sink::Repeat {};

template <class Sink>
bool CRweBitReader::FastGroups(Sink& sink) {
  // Every group taken here starts at least this far before the window's
  // filled end: no parse below reads further than that from its start
  // (texts are looked for in 32 bytes, numbers end at the zero after the
  // filled bytes at the latest).
  if (generalOnly || pushed_ || !window_ || filled_ < kGroupRoom) return false;
  // The loop made for each form, so that no group asks which form it is.
  if (!binary_) return FastGroupsOf<0>(sink);
  return codeWidth_ == 1 ? FastGroupsOf<2>(sink) : FastGroupsOf<1>(sink);
}

// The value at q of a group of the given code that the sink wants as
// kWant, handed to the sink: the position after it, or null (nothing
// taken) when the value is in no form taken here.
template <int kForm, int kWant, class Sink>
__attribute__((always_inline)) inline uint8_t* CRweBitReader::FastValue(uint8_t* base, uint8_t* q, int code,
                                                                        Sink& sink) {
  using namespace rwe_dxf_fast;
  constexpr bool binary = kForm != 0;
  if constexpr (kWant == RWE_FAST_REAL) {
    double v;
    if (!binary) {
      // "0.0", a third of the reals of some files (every z of a flat
      // drawing), is known by its four bytes; FastRealBack gives it the
      // same value (and takes it with CR LF).
      uint32_t w;
      std::memcpy(&w, q, 4);
      if (w == ('0' | '.' << 8 | '0' << 16 | '\n' << 24)) {
        v = 0.0;
        q += 4;
      } else {
        const uint8_t* r = q;
        if (!FastRealBack(r, &v)) return nullptr;
        q = const_cast<uint8_t*>(r);
      }
    } else {
      // Not finite (every exponent bit set): 0, told by the bits alone.
      uint64_t bits;
      std::memcpy(&bits, q, 8);
      q += 8;
      if (__builtin_expect(bits << 1 >= 0xFFE0000000000000ULL, 0)) bits = 0;
      std::memcpy(&v, &bits, 8);
    }
    sink.Real(code, v);
    return q;
  } else if constexpr (kWant == RWE_FAST_SHORT || kWant == RWE_FAST_LONG) {
    int32_t v;
    if (!binary) {
      const uint8_t* r = q;
      int64_t i;
      if (!FastInt(r, &i)) return nullptr;
      q = const_cast<uint8_t*>(r);
      v = kWant == RWE_FAST_SHORT ? int32_t(int16_t(i)) : int32_t(i);
    } else if (kWant == RWE_FAST_SHORT) {
      int16_t s;
      std::memcpy(&s, q, 2);
      q += 2;
      v = s;
    } else {
      std::memcpy(&v, q, 4);
      q += 4;
    }
    cursor_ = uint32_t(q - base);  // a count is checked against the bytes left
    sink.Int(code, v);
    return q;
  } else if constexpr (kWant == RWE_FAST_HANDLE) {
    const uint8_t* r = q;
    uint64_t v;
    if (!FastHex(r, &v, binary)) return nullptr;
    sink.Handle(code, v);
    return const_cast<uint8_t*>(r);
  } else if constexpr (kWant == RWE_FAST_TEXT) {
    // The terminator within 32 bytes, as the token reader's short scan
    // finds it: a CR before a line feed ends a line's text. The second
    // 16 bytes are looked at only for a longer text.
    const __m128i t = _mm_set1_epi8(binary ? 0 : '\n');
    const __m128i cr = _mm_set1_epi8('\r');
    __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, t)));
    unsigned c = binary ? 0 : unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, cr)));
    if (!m) {
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
      m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, t))) << 16;
      if (!m) return nullptr;
      if (!binary) c |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, cr))) << 16;
    }
    unsigned at = unsigned(__builtin_ctz(m));
    unsigned len = at;
    if (!binary) {
      c &= (1u << at) - 1;
      if (c) len = unsigned(__builtin_ctz(c));
      q[len] = 0;
      q[at] = 0;
    }
    const char* text = reinterpret_cast<const char*>(q);
    tokenEnd_ = text + len;
    sink.Text(code, text, len, v0);
    return q + at + 1;
  } else if constexpr (kWant == RWE_FAST_SKIP) {
    // The line's end (a binary text's zero) within 32 bytes, as a text
    // above finds it; nothing is stored.
    const __m128i t = _mm_set1_epi8(binary ? 0 : '\n');
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, t)));
    if (!m) {
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
      m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, t))) << 16;
      if (!m) return nullptr;
    }
    return q + __builtin_ctz(m) + 1;
  } else {
    return nullptr;
  }
}

// The code at p as a run compares it (an ASCII code line's four bytes, a
// binary code's value); p lies before the loop's limit.
template <int kForm>
__attribute__((always_inline)) inline uint32_t RWE_DxfRunCodeAt(const uint8_t* p) {
  if constexpr (kForm == 0) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  } else if constexpr (kForm == 1) {
    uint16_t c;
    std::memcpy(&c, p, 2);  // little-endian on this platform
    return c;
  } else {
    return *p;
  }
}

// The most bytes a group of a run takes whose value is no ASCII integer
// (an ASCII code line of four bytes and a text of 31 bytes and its line
// feed, or a real's line of as many; a handle or a binary value take
// fewer): a run of such groups that starts far enough before the window's
// filled end needs no test of its place group by group. An ASCII
// integer's line may start with any count of blanks, so after one the rest
// of the run is bounded anew.
constexpr uint32_t kRweDxfRunGroupBytes = 4 + rwe_dxf_fast::kFastLineBytes;

// The length of the text a run's step took last (ASCII, below 16), for
// each step of each sink's run. Shared by every reader (a split read's
// threads too): a stale length only costs its line the usual search.
template <class Sink, int kCode, size_t kLeft>
struct RWE_DxfLineGuessOf {
  static inline std::atomic<uint8_t> length{0};
};
// One code of a sink's run: when the group at p (its code at p is at) has
// that code, in the form writers give it, its value is taken as the loop
// below takes it; any other group is left where it is for the later codes
// of the run and the loop. false when the group's value is the general
// reader's. kLeft: the codes of the run after this one, every one of which
// lies before lim (see FastRun).
template <int kForm, int kCode, size_t kLeft, class Sink>
__attribute__((always_inline)) inline bool CRweBitReader::FastRunStep(uint8_t* base, uint8_t*& p, uint32_t& at,
                                                                      const uint8_t* lim, Sink& sink) {
  constexpr RWE_DXF_FAST want = kForm ? RWE_DxfWantTable<Sink, true>::Want(kCode) : Sink::Want(kCode);
  static_assert(kCode > 0 && kCode < 1000, "a run's codes are those of three-place lines");
  // Codes the loop leaves to the general reader in this form, and those an
  // R12 file (the only one of one-byte codes) has none of: subclass markers.
  if constexpr (want == RWE_FAST_NONE || (kForm == 2 && (kCode >= 255 || kCode == 100))) {
    return true;
  } else {
    constexpr uint32_t expected = kForm == 0 ? RWE_DxfCodeLineSlots::Line(kCode) : uint32_t(kCode);
    if (at != expected) return true;
    uint8_t* const q = p + (kForm == 0 ? 4 : kForm == 1 ? 2 : 1);
    if constexpr (kForm == 0 && (want == RWE_FAST_SKIP || (want == RWE_FAST_TEXT && kCode != 1))) {
      // The text of this code at this place of the run is most often as
      // long as the one before it here (a subclass marker, the owner, a
      // layer's or a style's name; not a text's own words): the next group
      // is read from that length at once, and the line feed found after it
      // only confirms it, so that the loop need not wait for the search to
      // know where to read on. A text of another length is taken as below,
      // and its length kept for the next one.
      std::atomic<uint8_t>& guess = RWE_DxfLineGuessOf<Sink, kCode, kLeft>::length;
      const unsigned g = guess.load(std::memory_order_relaxed);
      const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      unsigned miss = (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, _mm_set1_epi8('\n')))) & ((2u << g) - 1)) ^ (1u << g);
      if constexpr (want == RWE_FAST_TEXT)  // a CR before the line feed ends the text
        miss |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, _mm_set1_epi8('\r')))) & ((1u << g) - 1);
      if (__builtin_expect(miss == 0, 1)) {
        if constexpr (want == RWE_FAST_TEXT) {
          q[g] = 0;
          tokenEnd_ = reinterpret_cast<const char*>(q + g);
          sink.Text(kCode, reinterpret_cast<const char*>(q), g, v0);
        }
        p = q + g + 1;
      } else {
        uint8_t* r = FastValue<kForm, want>(base, q, kCode, sink);
        if (!r) return false;
        if (r - q <= 16) guess.store(uint8_t(r - q - 1), std::memory_order_relaxed);
        p = r;
      }
    } else {
      uint8_t* r = FastValue<kForm, want>(base, q, kCode, sink);
      if (!r) return false;
      p = r;
    }
    // The later codes lie before lim still, unless an integer's blanks took
    // this one further: then the run ends here (0 is no run's code).
    constexpr bool kNumber = want == RWE_FAST_SHORT || want == RWE_FAST_LONG;
    if (kNumber && !kForm && p + kLeft * kRweDxfRunGroupBytes > lim)
      at = 0;
    else
      at = RWE_DxfRunCodeAt<kForm>(p);
    return true;
  }
}

template <int kForm, class Run, class Sink, size_t... K>
__attribute__((always_inline)) inline bool CRweBitReader::FastRun([[maybe_unused]] uint8_t* base, uint8_t*& p,
                                                                  const uint8_t* lim, [[maybe_unused]] Sink& sink,
                                                                  std::index_sequence<K...>) {
  // The run is taken only where all of it lies before lim; near the
  // window's end its groups go to the loop below, which tests each.
  if (p + Run::kCount * kRweDxfRunGroupBytes > lim) return true;
  uint32_t at = RWE_DxfRunCodeAt<kForm>(p);
  return (FastRunStep<kForm, Run::kCodes[K], Run::kCount - 1 - K>(base, p, at, lim, sink) && ...);
}

// kForm: 0 ASCII, 1 binary, 2 binary with the one-byte codes of R12.
template <int kForm, class Sink>
bool CRweBitReader::FastGroupsOf(Sink& sink) {
  using namespace rwe_dxf_fast;
  uint8_t* const base = window_;
  uint8_t* const lim = base + (filled_ - kGroupRoom);
  constexpr bool binary = kForm != 0;
  constexpr bool narrow = kForm == 2;
  // The cursor is kept where the loop leaves and before a number is handed
  // on (a count is checked against the rest of the file); the sinks' other
  // steps do not read it.
  uint8_t* p = base + cursor_;
  // An ASCII real is read back from its last digit, 16 bytes before it
  // (FastRealBack): the groups of the window's first 16 bytes are the
  // general reader's, and every later one has that room.
  if (!binary && cursor_ < 16) return false;
run:  // (not reached again by a sink that takes no vertices)
  __attribute__((unused));
  // The sink's usual run first, then group by group.
  if (!FastRun<kForm, RWE_DxfRunOf<Sink>>(base, p, lim, sink, std::make_index_sequence<RWE_DxfRunOf<Sink>::kCount>()))
    goto leave;
  if constexpr (RWE_DxfRepeatOf<Sink>::kCount > 0) {
    using Repeat = RWE_DxfRepeatOf<Sink>;
    for (;;) {
      uint8_t* const at = p;
      if (!FastRun<kForm, Repeat>(base, p, lim, sink, std::make_index_sequence<Repeat::kCount>())) goto leave;
      if (p == at) break;  // its first code did not come
    }
  }
  while (p <= lim) {
    uint8_t* q = p;
    int code;
    RWE_DXF_FAST want = RWE_FAST_NONE;
    if (!binary) {
      // Three places right-aligned and the line end, as ReadGroupCode's
      // first form; other code lines go to it.
      uint32_t w;
      std::memcpy(&w, q, 4);
      const uint32_t slot = RWE_DxfCodeLineSlots::Slot(w);
      if (__builtin_expect(kRweDxfCodeLineSlots.key[slot] == w, 1)) {
        code = kRweDxfCodeLineSlots.code[slot];
        want = RWE_DxfWantBySlot<Sink>::table.want[slot];
        q += 4;
      } else {
        code = kRweDxfCodePrefix.value[w & 0xFFFF] + kRweDxfCodeDigit.value[(w >> 16) & 0xFF];
        if (code < 0) break;
        unsigned c3 = w >> 24;
        if (c3 == '\n')
          q += 4;
        else if (c3 == '\r' && q[4] == '\n')
          q += 5;
        else
          break;
        want = RWE_DxfWantTable<Sink, false>::OfSmall(code);
      }
    } else if (narrow) {
      code = *q;
      if (code == 255) break;  // an escaped wider code: the general reader's
      q += 1;
    } else {
      int16_t c16;
      std::memcpy(&c16, q, 2);  // little-endian on this platform
      code = c16;
      if (code < 0) break;
      q += 2;
    }
    if (code == 0) {
      if constexpr (Sink::kTakesVertices) {
        // The next VERTEX of a run, as writers give its name, goes on in
        // this loop when the sink can begin it here.
        if (std::memcmp(q, "VERTEX", 6) == 0) {
          const uint8_t* r = q + 6;
          const bool ends = binary ? *r++ == 0 : LineEnd(r);
          if (ends && sink.NextVertex()) {
            p = const_cast<uint8_t*>(r);
            goto run;
          }
        }
      }
      cursor_ = uint32_t(q - base);
      code_ = 0;
      kind_ = RWE_DxfKindOf(0);
      return true;
    }
    // What the sink wants of the code (in a binary form only what the
    // code's value kind allows; an ASCII code line's was found with its
    // code); reals, the commonest, first.
    if (binary) want = narrow ? RWE_DxfWantTable<Sink, true>::OfSmall(code) : RWE_DxfWantTable<Sink, true>::Of(code);
    uint8_t* r;
    if (want == RWE_FAST_REAL) {
      if (!(r = FastValue<kForm, RWE_FAST_REAL>(base, q, code, sink))) goto leave;
      p = r;
      continue;
    }
    switch (want) {
      case RWE_FAST_SHORT:
        if (!(r = FastValue<kForm, RWE_FAST_SHORT>(base, q, code, sink))) goto leave;
        break;
      case RWE_FAST_LONG:
        if (!(r = FastValue<kForm, RWE_FAST_LONG>(base, q, code, sink))) goto leave;
        break;
      case RWE_FAST_HANDLE:
        if (!(r = FastValue<kForm, RWE_FAST_HANDLE>(base, q, code, sink))) goto leave;
        break;
      case RWE_FAST_TEXT:
        if (!(r = FastValue<kForm, RWE_FAST_TEXT>(base, q, code, sink))) goto leave;
        break;
      case RWE_FAST_SKIP:
        if (!(r = FastValue<kForm, RWE_FAST_SKIP>(base, q, code, sink))) goto leave;
        break;
      default: goto leave;
    }
    p = r;
  }
leave:
  // The group at p is the general reader's.
  cursor_ = uint32_t(p - base);
  return false;
}
