// The frame of the DXF reader: the group-pair reader every reader of the
// converter calls, the section driver of the main pass, the HEADER section
// and the ENTITIES dispatcher, with the state that lives for one import.
//
// A file is a sequence of pairs of lines, a group code and a value; each
// line ends in CR LF, LF or CR, chosen anew for every line. Lines of any
// length are read whole, so the reader never falls out of step; a value is
// kept to its first 255 bytes, cut on a character boundary. Binary DXF is
// refused at its sentinel. The file is mapped whole (or read into memory
// once), so that the replays of inserted blocks seek without touching the
// disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The read modes of the entity readers.
enum DXF_ReadMode { DXF_READ_TOP = 0, DXF_READ_ANON = 1, DXF_READ_INSERT = 2, DXF_READ_ANON_INSERT = 3 };

// The caller's storage for one value: 255 characters, the two line-end
// bytes and the terminating zero.
constexpr int kDxfValueSize = 259;

struct DXF_HeaderVars {
  int AngDir;  // $ANGDIR: 0 counter-clockwise, non-zero clockwise
};

// The reader's short way, inline in every reader: it runs for every pair of
// a file. Not for use outside the reader.
namespace dxf_pairs {
#define DXF_PAIRS_HIDDEN __attribute__((visibility("hidden")))
// A file's bytes in memory, followed by kPad zero bytes, and where the
// reader is in them.
constexpr size_t kPad = 16;
struct MemFile {
  const char* data;
  size_t pos;   // never past size
  size_t size;  // without the padding
  // The bytes are looked through for CR ahead of the read, a piece at a
  // time: a pair starting below lfBelow has no CR among its first sixteen
  // bytes, so its line ends are LFs alone (most files hold no CR at all).
  size_t lfBelow = 0;
  size_t scanned = 0;    // the bytes looked through, from the start
  bool crFound = false;  // a CR met: nothing after it is looked through
};
struct Fast {
  FILE* file;    // the file whose next pair may go the short way, or NoFile()
  MemFile* mem;  // its bytes
  // The position from which a pair is no longer only gathered for the
  // progress count: the bytes the short way passes before it are counted
  // from the positions when the count is next looked at, so a pair costs
  // one comparison.
  size_t until;
  // Set on a thread that parses records ahead of the importing thread
  // (ahead.cpp): it reads the short way only, and a pair the short way
  // cannot take ends its parse (`stopped`) instead of going the full way,
  // whose state is the importing thread's.
  bool ahead;
  bool stopped;
};
// Each thread's own: a thread parsing ahead reads the same bytes with a
// position of its own. Initialised by a constant, so no access pays for a
// first-use check.
extern __thread Fast g_fast DXF_PAIRS_HIDDEN __attribute__((tls_model("initial-exec")));
struct CodeHeads;
extern const CodeHeads g_heads DXF_PAIRS_HIDDEN;
// No stream's address (that of the code table): with it in g_fast.file
// no file, not even a null one, goes the short way, so the way is chosen
// by one comparison.
inline FILE* NoFile() { return reinterpret_cast<FILE*>(const_cast<CodeHeads*>(&g_heads)); }
// The first two characters of a code line right-aligned in three, as the
// code less its units: "  " 0, " 4" 40, "10" 100; and its third, as the
// units. Anything else is kBadCodePart, so that a code line passes when the sum of
// its two parts is under 1000.
constexpr int16_t kBadCodePart = -2000;
struct CodeHeads {
  int16_t tens[65536];
  int16_t units[256];
  constexpr CodeHeads() : tens{}, units{} {
    for (int i = 0; i < 65536; ++i) {
      const int c0 = i & 0xFF, c1 = i >> 8;  // the bytes in file order
      const bool d0 = c0 >= '0' && c0 <= '9', d1 = c1 >= '0' && c1 <= '9';
      tens[i] = static_cast<int16_t>(c0 == ' ' && c1 == ' ' ? 0
                                     : c0 == ' ' && d1      ? (c1 - '0') * 10
                                     : d0 && d1             ? ((c0 - '0') * 10 + (c1 - '0')) * 10
                                                            : kBadCodePart);
    }
    for (int c = 0; c < 256; ++c) units[c] = static_cast<int16_t>(c >= '0' && c <= '9' ? c - '0' : kBadCodePart);
  }
};
extern const CodeHeads g_heads DXF_PAIRS_HIDDEN;
int ReadFully(FILE* file, int acceptZero, int* code, char* value) DXF_PAIRS_HIDDEN;
int Reported(int bytes) DXF_PAIRS_HIDDEN;

// The first LF or CR at or after p, or end. The padding holds neither; a
// load at a position before end stays inside it.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time: most values end in the first load.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (;;) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned m =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    if (m) {
      p += __builtin_ctz(m);
      return p < end ? p : end;
    }
    p += 16;
    if (p >= end) return end;
  }
#else
  // Eight bytes at a time: the bytes of a little-endian word that are LF or
  // CR, as their top bits; the lowest one set is exact (a borrow can mark
  // bytes above a match only).
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  for (;;) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const uint64_t lf = w ^ (kOnes * '\n'), cr = w ^ (kOnes * '\r');
    const uint64_t m = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh;
    if (m) {
      p += __builtin_ctzll(m) / 8;
      return p < end ? p : end;
    }
    p += 8;
    if (p >= end) return end;
  }
#endif
}
}  // namespace dxf_pairs

// 0 a pair was read; -1 bad arguments, or with acceptZero 0 a pair of group
// code 0 that stays unread for the next call; -99 the end of the file (a
// last pair without a line end is dropped). A code line without a number
// leaves *code as it was.
// The usual pair of a file in memory (a code right-aligned in three
// characters, a value line under 256 bytes) is read here; every other case
// goes the full way. A pair of code 0 that opens the next record is left
// where it is: the next call reads it again, which costs less than keeping
// a copy of it.
// With `text`, *text is where the value may be read as a number: its place
// in the file when it came the short way below the first CR (its line end
// after it), otherwise `value`. A number's parse then waits for no copy.
inline __attribute__((always_inline)) int DXF_ReadGroup(FILE* file, int acceptZero, int* code, char* value,
                                                        const char** text = nullptr) {
  using namespace dxf_pairs;
  if (text) *text = value;
  if (__builtin_expect(file != g_fast.file || !code || !value, 0)) return ReadFully(file, acceptZero, code, value);
  MemFile* const mem = g_fast.mem;
  // A position is never past the file's end: the code line's four bytes
  // lie in the file or its zero padding, which is no line end.
  const size_t start = mem->pos;
  const char* const b = mem->data + start;
  const unsigned head = static_cast<unsigned char>(b[0]) | static_cast<unsigned>(static_cast<unsigned char>(b[1])) << 8;
  // The code, or a number outside 0 to 999 for a code line of another form.
  const int parsed = g_heads.tens[head] + g_heads.units[static_cast<unsigned char>(b[2])];
  const bool usual = static_cast<unsigned>(parsed) < 1000;
#if defined(__SSE2__)
  // One load finds the code line's end and, for most pairs, the value's:
  // the line ends among the sixteen bytes from the code line on (they lie
  // in the file or its padding, which holds none).
  const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  // Sixteen bytes without CR: the code line ends at its fourth byte, and a
  // value ending among them at its first LF, followed by the next pair.
  if (__builtin_expect(start < mem->lfBelow, 1)) {
    const unsigned lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes16, _mm_set1_epi8('\n'))));
    const unsigned later = lfs >> 4;
    if (__builtin_expect(usual && (lfs & 8u) && later != 0, 1)) {
      if (!acceptZero && parsed == 0) {
        *code = 0;
        return -1;
      }
      const unsigned n = static_cast<unsigned>(__builtin_ctz(later));
      std::memcpy(value, b + 4, kPad);
      value[n] = '\0';
      if (text) *text = b + 4;
      const size_t next = start + 5 + n;
      mem->pos = next;
      *code = parsed;
      if (__builtin_expect(next >= g_fast.until, 0)) return Reported(static_cast<int>(next - start));
      return 0;
    }
  }
  const unsigned c3 = static_cast<unsigned char>(b[3]);
  const char* const end = mem->data + mem->size;
  const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(bytes16, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes16, _mm_set1_epi8('\r')))));
  // Blanks and digits are no line ends: the code line's first three bytes
  // hold none when they pass.
  if (__builtin_expect(!usual || !(ends & 8u), 0)) return ReadFully(file, acceptZero, code, value);
  // The byte after a code line's CR is the file's, or the zero padding.
  const unsigned at = 4u + (c3 == '\r' && b[4] == '\n');
  const char* const valueAt = b + at;
  const unsigned later = ends >> at;
  const char* p;
  size_t n;
  // A value ending among the sixteen bytes ends inside the file (the
  // padding holds no line end) and is shorter than one copy.
  const bool shortValue = later != 0;
  if (__builtin_expect(shortValue, 1)) {
    p = valueAt + __builtin_ctz(later);
    n = static_cast<size_t>(p - valueAt);
  } else {
    p = b + 16 < end ? FindLineEnd(b + 16, end) : end;
    n = static_cast<size_t>(p - valueAt);
    if (__builtin_expect(p >= end || n > 255, 0)) return ReadFully(file, acceptZero, code, value);
  }
#else
  const unsigned c3 = static_cast<unsigned char>(b[3]);
  const char* const end = mem->data + mem->size;
  if (__builtin_expect(!usual || (c3 != '\n' && c3 != '\r'), 0)) return ReadFully(file, acceptZero, code, value);
  // The byte after a code line's CR is the file's, or the zero padding.
  const char* const valueAt = b + 4 + (c3 == '\r' && b[4] == '\n');
  const char* p = FindLineEnd(valueAt, end);
  const size_t n = static_cast<size_t>(p - valueAt);
  if (__builtin_expect(p >= end || n > 255, 0)) return ReadFully(file, acceptZero, code, value);
  constexpr bool shortValue = false;
#endif
  if (!acceptZero && parsed == 0) {
    *code = 0;
    return -1;
  }
  // Sixteen bytes at a time: the file's padding covers the reads past the
  // value, and the last write ends within the 256 bytes of a value.
  static_assert(kDxfValueSize >= 256, "a value's copy writes whole sixteen-byte pieces");
  std::memcpy(value, valueAt, kPad);
  if (!shortValue)
    for (size_t k = kPad; k < n; k += kPad) std::memcpy(value + k, valueAt + k, kPad);
  value[n] = '\0';
  p += 1 + (*p == '\r' && p[1] == '\n');
  const size_t next = static_cast<size_t>(p - mem->data);
  mem->pos = next;
  *code = parsed;
  if (__builtin_expect(next >= g_fast.until, 0)) return Reported(static_cast<int>(next - start));
  return 0;
}
// Passes over the handle (5), owner (330) and subclass (100) pairs that
// lead most records, which no reader of a drawing entity takes, at the
// start of such a record: while they come the short way below the first CR
// (their code lines right-aligned, values ending among the sixteen bytes)
// and short of the next progress count, exactly as reading them would.
inline void DXF_SkipRecordHead(FILE* file) {
#if defined(__SSE2__)
  using namespace dxf_pairs;
  if (file != g_fast.file) return;
  MemFile* const mem = g_fast.mem;
  size_t pos = mem->pos;
  // The code lines "  5", "330" and "100" with their LF, as little-endian words.
  constexpr uint32_t kHandle = 0x0A352020u, kOwner = 0x0A303333u, kSubclass = 0x0A303031u;
  while (pos < mem->lfBelow) {
    const char* const b = mem->data + pos;
    uint32_t head;
    std::memcpy(&head, b, sizeof head);
    if (head != kHandle && head != kOwner && head != kSubclass) break;
    const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const unsigned later = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes16, _mm_set1_epi8('\n')))) >> 4;
    if (!later) break;
    const size_t next = pos + 5 + static_cast<unsigned>(__builtin_ctz(later));
    if (next >= g_fast.until) break;
    pos = next;
  }
  mem->pos = pos;
#else
  (void)file;
#endif
}
// The position of the next unread pair, and a move to a noted one.
long DXF_Tell(FILE* file);
int DXF_Seek(FILE* file, long position);

// The main pass over the file the conversion state names: 0 after the read,
// -1 when the file cannot be opened or is not DXF text (DXF_ReadError says
// which file and why).
int DXF_ReadFile();
const char* DXF_ReadError();
// Whether the last DXF_ReadFile that read the file came to the end of its
// data without the EOF group after the last section (a file cut short, a
// section cut in the middle). A reader that stops at the EOF group notes
// it with DXF_NoteEof.
bool DXF_EndedEarly();
void DXF_NoteEof();
void DXF_ReadHeader(FILE* file);
void DXF_ReadEntities(FILE* file, int mode, void* parent, long object);
// True once a read met the end of the file: every reader then stops.
bool DXF_AtEnd();
// Forgets that a read met the end (a look ahead that is read again).
void DXF_ClearAtEnd();
// Whether DXF_ReadEntities has a reader for a record of this name.
bool DXF_IsEntityName(const char* name);
// Whether records of the name draw nothing of their own (VERTEX, SEQEND,
// VIEWPORT, ATTDEF, BLOCK).
bool DXF_DrawsNothing(const char* name);
// Whether records of a kind without a reader are drawn from their own data
// or graphics as a rule (MULTILEADER, proxy entities); other such kinds in
// a block replayed from its parsed records are counted at each replay.
bool DXF_MayHoldGraphics(const char* name);
// The code page of the file being read, as its iconv name (null for
// Shift-JIS).
const char* DXF_FileCodePage();

// Opens a DXF file for reading, the whole file in memory unless `whole` is
// false (a read of its beginning only); null with the reason in `why` when
// it cannot be opened or is binary DXF.
FILE* DXF_OpenFile(const char* path, std::string& why, bool whole = true);
void DXF_CloseFile(FILE* file);
// The bytes of an open file after its next unread pair.
long CVX_FileBytesLeft(FILE* file);
// Whether the progress windows hear of the pairs read (not in a pre-read).
void DXF_SetReportProgress(bool report);
// A block's replay reads its records again: the progress windows count the
// file's bytes once, so they hear nothing while a replay runs.
void DXF_EnterReplay();
void DXF_LeaveReplay();

// Read-time state.
void DXF_SetFileId(long id);
long DXF_GetFileId();
void DXF_SetWindowId(long id);
long DXF_GetWindowId();
void DXF_SetPlanId(short id);
short DXF_GetPlanId();
void DXF_SetDrawingOffset(const double* x, const double* y);
void DXF_GetDrawingOffset(double* x, double* y);
void DXF_ClearDrawingOffset();
DXF_HeaderVars* DXF_CreateHeaderVars();
DXF_HeaderVars* DXF_GetHeaderVars();
void DXF_ReleaseHeaderVars();
double DXF_GetLineTypeScale();
// The export's layer list (the writer's) and the last import's pre-read list.
void DXF_SetExportLayers(void* layers);
void DXF_ClearExportLayers();
void* DXF_GetExportLayers();
struct DXF_LayerDef;
void DXF_SetImportLayers(DXF_LayerDef* head);
DXF_LayerDef* DXF_GetImportLayers();

// The state of one import, in the order the import runs call it: before
// the read (maps loaded, warnings cleared, header record made) and after it
// (every read-time store released, the drawing offset cleared).
void DXF_BeginImport(bool linkFile = false);
void DXF_EndImport();

// Text helpers of the readers: a leading decimal integer (0 without
// digits, clamped to int) and a leading floating-point number (0 without one;
// values that are not finite give 0).
int DXF_Int(const char* text);
namespace dxf_pairs {
constexpr double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
double RealSlow(const char* text);
}  // namespace dxf_pairs
// Inline for the form files write, an optional minus and digits with a
// point, of 1 to 15 digits in all: the digits and the power of ten are
// exact doubles, so their quotient is the correctly rounded value strtod
// would give (and a fraction of one zero leaves the digits before it, the
// quotient of n·10 by 10 being n). Any other form (an exponent, a
// hexadecimal float, blanks or a plus first) goes the long way.
// The number `text` begins with, where `ended` is the same value ended by
// its zero (as DXF_ReadGroup gives them): the long way reads `ended`.
inline double DXF_DoubleOf(const char* text, const char* ended) {
  const bool negative = *text == '-';
  const char* const p = text + negative;
  uint64_t digits = 0;
  const char* q = p;
  for (unsigned d; (d = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0') < 10; ++q)
    digits = digits * 10 + d;
  const long whole = q - p;
  long fraction = 0;
  if (*q == '.') {
    // Most often the text ends there ("12.0"): no digit, exponent or
    // hexadecimal mark to look for after the zero.
    if (q[1] == '0' &&
        (q[2] == '\0' || (static_cast<unsigned>(static_cast<unsigned char>(q[2])) - '0' >= 10 && (q[2] | 0x20) != 'e' &&
                          (q[2] | 0x20) != 'x')) &&
        static_cast<unsigned long>(whole) < 15) {
      const double v = static_cast<double>(digits);
      return negative ? -v : v;
    }
    const char* first = ++q;
    for (unsigned d; (d = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0') < 10; ++q)
      digits = digits * 10 + d;
    fraction = q - first;
  }
  if (__builtin_expect(
          static_cast<unsigned long>(whole + fraction - 1) < 15 && (*q | 0x20) != 'e' && (*q | 0x20) != 'x', 1)) {
    const double v = static_cast<double>(digits) / dxf_pairs::kTen[fraction];
    return negative ? -v : v;
  }
  return dxf_pairs::RealSlow(ended);
}
inline double DXF_Double(const char* text) {
  if (__builtin_expect(!text, 0)) return 0.0;
  return DXF_DoubleOf(text, text);
}
// Copies a value into a 40-byte field, cut on a character boundary.
void DXF_CopyName(char (&field)[40], const char* value);
// The same from a source of which a field's width may be read (a reader's
// value buffer, another field): the width copied at once, which is the
// name whole when it ends inside (the bytes after its end are no part of
// it); a longer one is copied by DXF_CopyName.
inline void DXF_CopyWide(char (&field)[40], const char* source) {
  if (__builtin_expect(!source || source == field, 0)) return DXF_CopyName(field, source);
  std::memcpy(field, source, sizeof field);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 24));
  const __m128i any =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)), _mm_cmpeq_epi8(c, zero));
  if (__builtin_expect(_mm_movemask_epi8(any) == 0, 0)) DXF_CopyName(field, source);
#else
  if (!std::memchr(field, '\0', sizeof field)) DXF_CopyName(field, source);
#endif
}
inline void DXF_CopyField(char (&field)[40], const char (&source)[40]) { DXF_CopyWide(field, source); }

// One read in the order the import runs make it, into the plan of the
// conversion state (its project and window current): the LAYER pre-read,
// the project layers, the read-time stores, the progress window (not
// without dialog), the main pass, and the release of every store. Returns
// what DXF_ReadFile returned.
int DXF_RunRead();
