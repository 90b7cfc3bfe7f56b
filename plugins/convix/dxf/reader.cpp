#include "plugins/convix/dxf/reader.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/api/frame.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "platform/base/sjis.h"
#include "platform/kernel/stdfile.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/ahead.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/codepage.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/losses.h"
#include "plugins/convix/maps.h"
#include "plugins/convix/progress.h"

// The code page the file being read names (null: Shift-JIS): the texts
// inside binary data (proxy graphics) are recoded from it as drawn.
static const char* g_fileCodePage = nullptr;
const char* DXF_FileCodePage() { return g_fileCodePage; }

namespace {

// The pair that a record reader met and left for the next call.
struct Pushed {
  FILE* file = nullptr;
  int code = 0;
  long bytes = 0;
  char value[kDxfValueSize] = {};
};
Pushed g_pushed;

// A file's bytes: storage the read fills, not cleared before. A large
// file's bytes lie in pages of their own, asked for in large pages where
// the system has them: a drawing of tens of megabytes would otherwise take
// a page fault for every 4 KB the read fills.
constexpr size_t kLargeBytes = size_t(4) << 20;
constexpr size_t kLargePage = size_t(2) << 20;
template <class T>
struct Uncleared : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Uncleared<U>;
  };
  Uncleared() = default;
  template <class U>
  Uncleared(const Uncleared<U>&) {}
  static size_t Mapped(size_t n) { return (n * sizeof(T) + kLargePage - 1) / kLargePage * kLargePage; }
  T* allocate(size_t n) {
    if (n * sizeof(T) >= kLargeBytes) {
      void* p = mmap(nullptr, Mapped(n), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p != MAP_FAILED) {
        madvise(p, Mapped(n), MADV_HUGEPAGE);  // advice only: no large pages is no error
        return static_cast<T*>(p);
      }
    }
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, size_t n) {
    // Storage of the fallback is never page-aligned (the heap's large blocks
    // start past a header), so its unmapping fails and it goes back there.
    if (n * sizeof(T) >= kLargeBytes && munmap(p, Mapped(n)) == 0) return;
    std::allocator<T>::deallocate(p, n);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using Bytes = std::vector<char, Uncleared<char>>;

// The bytes of the files the reader opened, and where it is in each: the
// lines are taken straight from memory (the stream is the file's handle).
// The bytes are followed by kPad zero bytes, so that a line's end is looked
// for and its text copied a word at a time without a bound check per byte.
using dxf_pairs::kPad;
// A file mapped whole, read where the system keeps its pages: nothing is
// copied, and no memory is cleared to copy it into.
struct Unmap {
  size_t length = 0;
  void operator()(char* p) const { munmap(p, length); }
};
using Mapped = std::unique_ptr<char, Unmap>;

// A mapped file that another program shortens under the read would fault
// at the pages it lost. While files are mapped, such a fault maps zeros
// over what was lost, and the read ends there as at a file's end without
// its last line end; any other fault goes where it went before.
constexpr int kMaxMapped = 8;
struct Range {
  char* volatile base;
  size_t length;
};
Range g_ranges[kMaxMapped];
int g_mappedCount = 0;
size_t g_pageSize = 4096;
struct sigaction g_previousBus;

void OnBus(int, siginfo_t* info, void*) {
  char* const at = static_cast<char*>(info->si_addr);
  for (Range& r : g_ranges) {
    char* const base = r.base;
    if (!base || at < base || at >= base + r.length) continue;
    char* const from = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(at) & ~(g_pageSize - 1));
    if (mmap(from, static_cast<size_t>(base + r.length - from), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
             0) != MAP_FAILED)
      return;
    break;
  }
  sigaction(SIGBUS, &g_previousBus, nullptr);  // the fault comes again, to its own handler
}

bool GuardMapping(char* base, size_t length) {
  for (Range& r : g_ranges) {
    if (r.base) continue;
    if (g_mappedCount == 0) {
      g_pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
      struct sigaction a = {};
      a.sa_sigaction = OnBus;
      a.sa_flags = SA_SIGINFO;
      sigemptyset(&a.sa_mask);
      if (sigaction(SIGBUS, &a, &g_previousBus) != 0) return false;
    }
    r.length = length;
    r.base = base;
    ++g_mappedCount;
    return true;
  }
  return false;
}

void UnguardMapping(const char* base) {
  for (Range& r : g_ranges)
    if (r.base && r.base == base) {
      r.base = nullptr;
      if (--g_mappedCount == 0) sigaction(SIGBUS, &g_previousBus, nullptr);
    }
}
// Its data is the bytes' storage (read or mapped), which never moves.
struct OpenFile : dxf_pairs::MemFile {
  OpenFile(FILE* f, const char* d, size_t held, std::unique_ptr<Bytes> b, Mapped m)
      : MemFile{d, 0, held}, file(f), bytes(std::move(b)), mapped(std::move(m)) {}
  FILE* file;
  std::unique_ptr<Bytes> bytes;
  Mapped mapped;
};
std::vector<OpenFile> g_open;
OpenFile* g_last = nullptr;
// The short way is open to the last file looked for, in memory, with no
// pair held back.
inline FILE*& FastFile() { return dxf_pairs::g_fast.file; }

// The bytes read since the progress window last heard, while it would only
// add them to its count: every pair is reported, and a call for each would
// cost as much as reading it. They are handed on before the report that
// brings a refresh, and when the file closes.
int32_t g_quiet = 0;       // bytes that may still be gathered
int32_t g_unreported = 0;  // bytes gathered
// While the short way is open its pairs are gathered by position: from
// g_from on, up to g_fast.until (g_from and what may still be gathered).
// Whatever else reads the count or moves the position first takes in what
// the short way passed (Settle), and opens the gathering again after (Arm).
bool g_armed = false;
size_t g_from = 0;

// Takes in the bytes the short way passed before `upTo`, the position of
// its mem file.
void SettleTo(size_t upTo) {
  if (g_armed) {
    const int32_t n = static_cast<int32_t>(upTo - g_from);
    g_unreported += n;
    g_quiet -= n;
    g_armed = false;
  }
  dxf_pairs::g_fast.until = 0;  // every pair of the short way now reports
}
void Settle() {
  if (g_armed) SettleTo(dxf_pairs::g_fast.mem->pos);
}
// The piece of a file looked through for CR at a time, ahead of the read:
// the read then finds those bytes in the cache.
constexpr size_t kLookAhead = size_t(64) << 10;
// Notes the bytes before `scanned` as looked through, a CR at `scanned`
// when crFound.
void Scanned(dxf_pairs::MemFile& m, size_t scanned, bool crFound) {
  m.scanned = scanned;
  m.crFound = crFound;
  // A pair's sixteen bytes lie before the first byte not looked through;
  // past the file's end lies the padding, which holds no CR.
  m.lfBelow = !m.crFound && m.scanned == m.size ? SIZE_MAX : m.scanned >= kPad ? m.scanned - (kPad - 1) : 0;
}
// Looks through the bytes past what was looked through, up to a piece past
// the read's position, and moves lfBelow; stops for good at a CR.
void LookAhead(dxf_pairs::MemFile& m) {
  if (m.crFound || m.scanned >= m.size || m.pos < m.lfBelow) return;
  const size_t to = std::min(m.size, std::max(m.scanned, m.pos) + kLookAhead);
  const void* cr = std::memchr(m.data + m.scanned, '\r', to - m.scanned);
  Scanned(m, cr ? static_cast<size_t>(static_cast<const char*>(cr) - m.data) : to, cr != nullptr);
}
void Arm() {
  if (FastFile() == dxf_pairs::NoFile()) return;
  dxf_pairs::MemFile& m = *dxf_pairs::g_fast.mem;
  LookAhead(m);
  g_from = m.pos;
  size_t until = g_from + static_cast<size_t>(g_quiet > 0 ? g_quiet : 0);
  // While bytes are left to look through, the pair that passes lfBelow
  // comes here again (through Reported) to look further.
  if (!m.crFound && m.lfBelow != SIZE_MAX) until = std::min(until, m.lfBelow);
  dxf_pairs::g_fast.until = until;
  g_armed = true;
}
// For an entry that reads the count or moves the position.
struct Settled {
  Settled() { Settle(); }
  ~Settled() { Arm(); }
  Settled(const Settled&) = delete;
  Settled& operator=(const Settled&) = delete;
};

OpenFile* Find(FILE* f) {
  if (g_last && g_last->file == f) return g_last;
  for (OpenFile& o : g_open)
    if (o.file == f) {
      Settle();
      FastFile() = dxf_pairs::NoFile();
      g_last = &o;
      dxf_pairs::g_fast.mem = g_last;
      return g_last;
    }
  return nullptr;
}

bool g_atEnd = false;
bool g_sawEof = false;  // the EOF group came after the last section begun
bool g_report = true;
int g_replayDepth = 0;
std::string g_error;
double g_ltScale = 1.0;
std::unique_ptr<DXF_HeaderVars> g_header;
void* g_exportLayers = nullptr;

const char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";

// Reads one line of any length: up to 256 bytes of it are kept (the caller
// cuts to 255 on a character boundary). *ended tells whether a line end
// closed it; *bytes counts what the line took of the file.
size_t ReadLine(FILE* f, char* out, long* bytes, bool* ended) {
  size_t n = 0;
  *ended = false;
  for (;;) {
    int c = getc_unlocked(f);
    if (c == EOF) break;
    ++*bytes;
    if (c == '\n') {
      *ended = true;
      break;
    }
    if (c == '\r') {
      int next = getc_unlocked(f);
      if (next == '\n')
        ++*bytes;
      else if (next != EOF)
        ungetc(next, f);
      *ended = true;
      break;
    }
    if (n < 256) out[n++] = static_cast<char>(c);
  }
  out[n] = '\0';
  size_t keep = n > 255 ? sjis::CutLength(out, 255) : n;
  out[keep] = '\0';
  return keep;
}

// The same from memory. Lines of a DXF file are short (a code, a number, a
// name): one load finds the end of most.
inline __attribute__((always_inline)) size_t ReadLine(OpenFile& o, char* out, long* bytes, bool* ended) {
  const char* base = o.data;
  const char* begin = base + o.pos;
  const char* end = base + o.size;
  const char* p = dxf_pairs::FindLineEnd(begin, end);
  size_t n = static_cast<size_t>(p - begin);
  size_t keep = n < 256 ? n : 256;
  if (keep <= kPad)
    std::memcpy(out, begin, kPad);  // the caller's storage holds 259 bytes
  else
    std::memcpy(out, begin, keep);
  out[keep] = '\0';
  if (keep > 255) {
    keep = sjis::CutLength(out, 255);
    out[keep] = '\0';
  }
  *ended = p < end;
  if (p < end) p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
  *bytes += p - begin;
  o.pos = static_cast<size_t>(p - base);
  return keep;
}

// A replay's bytes were counted when the file first passed them: while one
// runs, everything is gathered and then dropped, so the usual pair goes the
// short way there too.
constexpr int32_t kReplayQuiet = 0x7FFFFFFF;

void FlushReport() {
  if (g_unreported > 0 && g_replayDepth == 0) DXF_ReadProgress(g_unreported);
  g_unreported = 0;
  g_quiet = g_replayDepth > 0 ? kReplayQuiet : 0;
}

// Gathering stops (g_quiet 0) whenever reporting is switched, a replay
// begins, or a file is opened or closed, so that only the bytes this rule
// would report are gathered.
__attribute__((noinline)) void ReportNow(int bytes) {
  FlushReport();
  if (!g_report || g_replayDepth > 0 || DXF_ConvertState.EntryMode == 2) return;
  if (DXF_ConvertState.LinkKind != 2) return OKMD_ReadProgress(bytes);
  DXF_ReadProgress(bytes);
  g_quiet = DXF_ReadProgressQuiet();
}

inline void Report(long bytes) {
  const int b = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
  if (b < g_quiet) {
    g_quiet -= b;
    g_unreported += b;
    return;
  }
  if (g_replayDepth > 0) {  // replays report nothing
    g_unreported = 0;
    g_quiet = kReplayQuiet;
    return;
  }
  ReportNow(b);
}

}  // namespace

int DXF_Int(const char* text) {
  if (!text) return 0;
  errno = 0;
  // The form files write, an optional minus and up to nine digits, read
  // here; blanks, a plus or a longer number as strtol reads them.
  {
    const bool negative = *text == '-';
    const char* p = text + negative;
    int v = 0, n = 0;
    for (unsigned d; n < 9 && (d = static_cast<unsigned>(static_cast<unsigned char>(p[n])) - '0') < 10; ++n)
      v = v * 10 + static_cast<int>(d);
    if (n > 0 && static_cast<unsigned>(static_cast<unsigned char>(p[n])) - '0' >= 10) return negative ? -v : v;
  }
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text) return 0;
  if (v > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (v < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
  return static_cast<int>(v);
}

namespace {
using dxf_pairs::kTen;
}  // namespace

double dxf_pairs::RealSlow(const char* text) {
  if (!text) return 0.0;
  // Only decimal forms: "nan", "inf" and hexadecimal floats are no numbers here.
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (!(*p >= '0' && *p <= '9') && !(*p == '.' && p[1] >= '0' && p[1] <= '9')) return 0.0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return 0.0;
  // The same with leading zeros, which are no digits of the count (the
  // point's zeros before the first other digit still scale).
  uint64_t digits = 0;
  int count = 0, scale = 0;
  const char* q = p;
  while (*q == '0') ++q;
  for (const char* first = q; static_cast<unsigned>(*q - '0') < 10; ++q) {
    digits = digits * 10 + static_cast<uint64_t>(*q - '0');
    count = static_cast<int>(q - first) + 1;
  }
  if (*q == '.') {
    ++q;
    if (count == 0)
      while (*q == '0') ++q, ++scale;
    const char* first = q;
    for (; static_cast<unsigned>(*q - '0') < 10; ++q) digits = digits * 10 + static_cast<uint64_t>(*q - '0');
    count += static_cast<int>(q - first);
    scale += static_cast<int>(q - first);
  }
  // Digits of at most 2^53 are a double exactly, as is a power of ten up to
  // 10^22: their quotient is the correctly rounded value.
  if ((count <= 15 || (count <= 19 && digits <= (uint64_t{1} << 53))) && scale <= 22 && *q != 'e' && *q != 'E') {
    const double v = static_cast<double>(digits) / kTen[scale];
    return negative ? -v : v;
  }
  // The 16 to 19 digits a double is written in, and longer forms: read
  // straight from the bytes, correctly rounded as strtod rounds them.
  if (*q != 'e' && *q != 'E') {
    double v = 0.0;
    if (std::from_chars(p, q, v, std::chars_format::fixed).ec == std::errc()) return negative ? -v : v;
  }
  // Longer forms: correctly rounded, as strtod rounds them, by the library's
  // reader of decimal forms, which costs a fraction of strtod; beyond the
  // range of doubles strtod says what it gives.
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
  if (r.ec == std::errc())
    v = negative ? -v : v;
  else
    v = std::strtod(text, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

void DXF_CopyName(char (&field)[40], const char* value) {
  // A name that fits whole is copied as it is, a byte at a time (names are
  // short): only a cut needs the character boundaries.
  if (!value) value = "";
  if (value == field) return;
  for (size_t i = 0; i < sizeof field; ++i)
    if ((field[i] = value[i]) == '\0') return;
  sjis::CopyBounded(field, sizeof field, value);
}

namespace {

// The code line of a pair in memory: blanks, then one to nine digits, then
// the line end, is the usual form; its code and the value line's start.
// The padding after the file's bytes is zeros, neither blank nor digit, so
// the scan stops there without a bound check per byte.
// The code line most files write: the code right-aligned in three
// characters.
inline __attribute__((always_inline)) bool ThreeWideCode(const char* b, const char* e, int* code, const char** value) {
  const unsigned c0 = static_cast<unsigned char>(b[0]), c1 = static_cast<unsigned char>(b[1]),
                 c2 = static_cast<unsigned char>(b[2]), c3 = static_cast<unsigned char>(b[3]);
  if ((c3 == '\n' || c3 == '\r') && b + 3 < e && c2 - '0' < 10) {
    const bool blank0 = c0 == ' ' || c0 == '\t', blank1 = c1 == ' ' || c1 == '\t';
    int v = -1;
    if (c1 - '0' < 10) {
      if (c0 - '0' < 10)
        v = static_cast<int>((c0 - '0') * 100 + (c1 - '0') * 10 + (c2 - '0'));
      else if (blank0)
        v = static_cast<int>((c1 - '0') * 10 + (c2 - '0'));
    } else if (blank0 && blank1) {
      v = static_cast<int>(c2 - '0');
    }
    if (v >= 0) {
      const char* q = b + 3;
      q += (c3 == '\r' && q + 1 < e && q[1] == '\n') ? 2 : 1;
      *code = v;
      *value = q;
      return true;
    }
  }
  return false;
}

inline bool QuickCode(const char* b, const char* e, int* code, const char** value) {
  if (ThreeWideCode(b, e, code, value)) return true;
  const char* q = b;
  while (*q == ' ' || *q == '\t') ++q;
  const char* const first = q;
  unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0';
  if (d >= 10) return false;
  int v = static_cast<int>(d);
  for (++q; (d = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0') < 10 && q - first < 9; ++q)
    v = v * 10 + static_cast<int>(d);
  if (q >= e || (*q != '\n' && *q != '\r')) return false;
  q += (*q == '\r' && q + 1 < e && q[1] == '\n') ? 2 : 1;
  *code = v;
  *value = q;
  return true;
}

// Hands over a pair whose value is in place: 0, or -1 with the pair kept
// for the next call when it opens the next record.
inline int Hand(FILE* file, bool push, int parsed, long bytes, int* code) {
  Report(bytes);
  *code = parsed;
  if (!push) return 0;
  g_pushed.file = file;
  FastFile() = dxf_pairs::NoFile();
  g_pushed.code = parsed;
  g_pushed.bytes = bytes;
  return -1;
}

// A code line that is not of the usual form, read whole: its code when it
// holds a number (else *parsed stays); false at the end of the file.
__attribute__((noinline)) bool ReadOddCode(OpenFile* mem, FILE* file, int* parsed, bool* codeRead, long* bytes) {
  char line[260];
  bool ended = false;
  if (mem)
    ReadLine(*mem, line, bytes, &ended);
  else
    ReadLine(file, line, bytes, &ended);
  if (!ended) return false;
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p >= '0' && *p <= '9' && (p[1] == '\0' || (p[1] >= '0' && p[1] <= '9' && p[2] == '\0'))) {
    *parsed = p[1] ? (p[0] - '0') * 10 + (p[1] - '0') : p[0] - '0';  // the usual one- and two-digit codes
    *codeRead = true;
  } else if ((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9')) {
    *parsed = DXF_Int(p);
    *codeRead = true;
  }
  return true;
}

// A pair of a file read through its stream (a pre-read of its beginning).
__attribute__((noinline)) int ReadStreamGroup(FILE* file, int acceptZero, int* code, char* value) {
  if (std::feof(file) != 0) {
    g_atEnd = true;
    return -99;
  }
  long bytes = 0;
  int parsed = *code;
  bool codeRead = false;
  if (!ReadOddCode(nullptr, file, &parsed, &codeRead, &bytes)) {
    g_atEnd = true;
    return -99;
  }
  const bool push = !acceptZero && parsed == 0;
  char* text = push ? g_pushed.value : value;
  bool ended = false;
  ReadLine(file, text, &bytes, &ended);
  if (!ended) {
    g_atEnd = true;
    return -99;
  }
  return Hand(file, push, parsed, bytes, code);
}

}  // namespace

namespace dxf_pairs {

constexpr CodeHeads g_heads;
__thread Fast g_fast = {reinterpret_cast<FILE*>(const_cast<CodeHeads*>(&g_heads)), nullptr, 0, false, false};

// The bytes of a pair that the progress gathering cannot take.
int Reported(int bytes) {
  if (g_armed) SettleTo(g_fast.mem->pos - static_cast<size_t>(bytes));
  Report(bytes);
  Arm();
  return 0;
}

int ReadFully(FILE* file, int acceptZero, int* code, char* value) {
  if (__builtin_expect(g_fast.ahead, 0)) {
    g_fast.stopped = true;
    return -99;
  }
  if (!file || !code || !value) return -1;
  const Settled settled;
  if (g_pushed.file == file) {
    if (!acceptZero && g_pushed.code == 0) {
      *code = 0;
      return -1;
    }
    *code = g_pushed.code;
    std::memcpy(value, g_pushed.value, std::strlen(g_pushed.value) + 1);
    g_pushed.file = nullptr;
    return 0;
  }
  OpenFile* mem = Find(file);
  if (!mem) return ReadStreamGroup(file, acceptZero, code, value);
  if (mem->pos >= mem->size) {
    g_atEnd = true;
    return -99;
  }
  const size_t start = mem->pos;
  int parsed = *code;
  bool codeRead = false;  // a code line without a number keeps the caller's code
  const char* const data = mem->data;
  const char* valueAt = nullptr;
  if (QuickCode(data + start, data + mem->size, &parsed, &valueAt)) {
    mem->pos = static_cast<size_t>(valueAt - data);
    codeRead = true;
  } else if (long odd = 0; !ReadOddCode(mem, nullptr, &parsed, &codeRead, &odd)) {
    g_atEnd = true;
    return -99;
  }
  // A pair that opens the next record is read again by the next call, or,
  // when its code came from the caller's (a code line without a number),
  // kept as it was read.
  const bool push = !acceptZero && parsed == 0;
  char* text = push ? g_pushed.value : value;
  long bytes = 0;
  bool ended = false;
  ReadLine(*mem, text, &bytes, &ended);
  if (!ended) {
    g_atEnd = true;
    return -99;
  }
  bytes = static_cast<long>(mem->pos - start);
  if (push && codeRead) {
    mem->pos = start;
    *code = 0;
    FastFile() = file;
    return -1;
  }
  const int handed = Hand(file, push, parsed, bytes, code);
  if (!g_pushed.file) FastFile() = file;
  return handed;
}

}  // namespace dxf_pairs

long DXF_Tell(FILE* file) {
  if (!file) return -1;
  OpenFile* mem = Find(file);
  long at = mem ? static_cast<long>(mem->pos) : std::ftell(file);
  if (at >= 0 && g_pushed.file == file) at -= g_pushed.bytes;
  return at;
}

int DXF_Seek(FILE* file, long position) {
  if (!file || position < 0) return -1;
  const Settled settled;
  if (g_pushed.file == file) g_pushed.file = nullptr;
  if (OpenFile* mem = Find(file)) {
    if (static_cast<size_t>(position) > mem->size) return -1;
    mem->pos = static_cast<size_t>(position);
    return 0;
  }
  return std::fseek(file, position, SEEK_SET);
}

bool DXF_AtEnd() { return g_atEnd; }
void DXF_ClearAtEnd() { g_atEnd = false; }
void DXF_SetReportProgress(bool report) {
  const Settled settled;
  FlushReport();
  g_report = report;
}
void DXF_EnterReplay() {
  const Settled settled;
  if (g_replayDepth == 0) FlushReport();
  ++g_replayDepth;
  g_quiet = kReplayQuiet;
}
void DXF_LeaveReplay() {
  const Settled settled;
  if (g_replayDepth > 0 && --g_replayDepth == 0) {
    g_unreported = 0;  // a replay's bytes, counted once already
    g_quiet = 0;
  }
}

namespace {

Mapped Map(FILE* raw) {
  struct stat st;
  if (fstat(fileno(raw), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return Mapped();
  const size_t length = static_cast<size_t>(st.st_size), page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t tail = length % page;
  if (tail == 0 || page - tail < kPad) return Mapped();
  void* m = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileno(raw), 0);
  if (m == MAP_FAILED) return Mapped();
  if (!GuardMapping(static_cast<char*>(m), length)) {
    munmap(m, length);
    return Mapped();
  }
  return Mapped(static_cast<char*>(m), Unmap{length});
}

// The kind of value a binary DXF group carries, by its code.
enum class BinaryValue { kText, kReal, kInt16, kInt32, kInt64, kBool, kChunk };
BinaryValue BinaryValueOf(int code) {
  if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
      (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
    return BinaryValue::kReal;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
    return BinaryValue::kInt16;
  if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 449) || code == 1071)
    return BinaryValue::kInt32;
  if ((code >= 160 && code <= 169) || (code >= 450 && code <= 459)) return BinaryValue::kInt64;
  if (code >= 290 && code <= 299) return BinaryValue::kBool;
  if ((code >= 310 && code <= 319) || code == 1004) return BinaryValue::kChunk;
  return BinaryValue::kText;
}

// A pair cut by the file's end is left out whole.
bool Cut(Bytes& out, size_t pair) {
  out.resize(pair);
  return false;
}

// A binary DXF file as the text form of the same groups, which the reader
// then reads as any other: codes of one byte (R12; 255 leads a code of two
// more) or of two (R13 on), values by their code's kind. A text's line ends
// would end its pair early: they become blanks. False when the groups run
// past the end.
bool BinaryToText(const std::string& in, Bytes& out) {
  size_t at = sizeof kBinarySentinel;  // the sentinel and its zero byte
  if (in.size() < at + 2) return false;
  const bool wide = in[at] == 0 && in[at + 1] == 0 && in.compare(at + 2, 7, "SECTION") == 0;
  size_t pair = 0;  // where the pair being read begins in the text
  const auto take = [&](size_t n, void* to) {
    if (in.size() - at < n) return false;
    std::memcpy(to, in.data() + at, n);
    at += n;
    return true;
  };
  const auto put = [&](const char* s, size_t n) { out.insert(out.end(), s, s + n); };
  // Numbers written by to_chars, as printf's "%lld" and "%.17g" write them
  // (which took most of the conversion's time), each with its CR LF.
  char line[64];
  const auto putLine = [&](char* end) {
    *end++ = '\r', *end++ = '\n';
    put(line, static_cast<size_t>(end - line));
  };
  // An integer of the width of v, little-endian, as its decimal line.
  const auto integer = [&](auto v) {
    if (!take(sizeof v, &v)) return false;
    putLine(std::to_chars(line, line + sizeof line - 2, static_cast<long long>(v)).ptr);
    return true;
  };
  while (at < in.size()) {
    pair = out.size();
    int code = 0;
    uint8_t b = 0;
    uint16_t w = 0;
    if (wide) {
      if (!take(2, &w)) return Cut(out, pair);
      code = static_cast<int16_t>(w);
    } else {
      if (!take(1, &b)) return Cut(out, pair);
      code = b;
      if (b == 255) {
        if (!take(2, &w)) return Cut(out, pair);
        code = static_cast<int16_t>(w);
      }
    }
    {
      // The code right-aligned in three characters, as "%3d" writes it.
      char digits[16];
      const char* end = std::to_chars(digits, digits + sizeof digits, code).ptr;
      const size_t n = static_cast<size_t>(end - digits);
      char* at = line;
      for (size_t k = n; k < 3; ++k) *at++ = ' ';
      std::memcpy(at, digits, n);
      putLine(at + n);
    }
    switch (BinaryValueOf(code)) {
      case BinaryValue::kReal: {
        double v = 0;
        if (!take(8, &v)) return Cut(out, pair);
        putLine(std::to_chars(line, line + sizeof line - 2, v, std::chars_format::general, 17).ptr);
        break;
      }
      case BinaryValue::kInt16:
        if (!integer(int16_t{})) return Cut(out, pair);
        break;
      case BinaryValue::kInt32:
        if (!integer(int32_t{})) return Cut(out, pair);
        break;
      case BinaryValue::kInt64:
        if (!integer(int64_t{})) return Cut(out, pair);
        break;
      case BinaryValue::kBool:
        if (!integer(uint8_t{})) return Cut(out, pair);
        break;
      case BinaryValue::kChunk: {
        if (!take(1, &b) || in.size() - at < b) return Cut(out, pair);
        static const char kHex[] = "0123456789ABCDEF";
        for (size_t i = 0; i < b; ++i) {
          const uint8_t c = static_cast<uint8_t>(in[at + i]);
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        }
        at += b;
        put("\r\n", 2);
        break;
      }
      case BinaryValue::kText: {
        const size_t end = in.find('\0', at);
        if (end == std::string::npos) return Cut(out, pair);
        for (size_t i = at; i < end; ++i) out.push_back(in[i] == '\r' || in[i] == '\n' ? ' ' : in[i]);
        const bool eof = code == 0 && in.compare(at, end - at, "EOF") == 0;
        at = end + 1;
        put("\r\n", 2);
        if (eof) return true;  // what follows is no drawing
        break;
      }
    }
  }
  return true;
}

bool ReadWhole(FILE* raw, const std::string& name, std::unique_ptr<Bytes>& bytes, size_t& held) {
  bytes = std::make_unique<Bytes>();
  const int64_t size = kernel::StreamFileSize(name.c_str());
  if (size > 0) {
    bytes->reserve(static_cast<size_t>(size) + kPad);  // the padding moves nothing
    bytes->resize(static_cast<size_t>(size));
  }
  size_t filled = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), raw);
  bytes->resize(filled);
  // A file that grew meanwhile is read to its end.
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, raw)) > 0;) bytes->insert(bytes->end(), chunk, chunk + n);
  held = bytes->size();
  bytes->insert(bytes->end(), kPad, '\0');
  return std::ferror(raw) == 0;
}

}  // namespace

FILE* DXF_OpenFile(const char* path, std::string& why, bool whole) {
  const std::string name = path ? path : "";
  FILE* raw = kernel::OpenStream(name.c_str(), "rb");
  if (!raw) {
    why = name + ": ファイルを開けません (" + std::strerror(errno) + ")";
    return nullptr;
  }
  char head[sizeof kBinarySentinel - 1] = {};
  const size_t got = std::fread(head, 1, sizeof head, raw);
  const bool binary = got == sizeof head && std::memcmp(head, kBinarySentinel, sizeof head) == 0;
  std::rewind(raw);
  if (!whole && !binary) {
    // The layer pre-read reads the stream, unless the names it meets (in
    // the tables, near the start) must be recoded as the read will.
    static char peek[65536];
    const size_t n = std::fread(peek, 1, sizeof peek, raw);
    std::rewind(raw);
    if (!DXF_NeedsRecoding(peek, n, DXF_CodePageOfHeader(peek, n))) return raw;
  }
  // A regular file whose last page leaves room for the padding is mapped
  // (the bytes after a file's end in its last page read as zeros); any
  // other is read. A binary one is read as its text form.
  Mapped mapped = binary ? Mapped(nullptr, Unmap{0}) : Map(raw);
  size_t held = mapped ? mapped.get_deleter().length : 0;
  std::unique_ptr<Bytes> bytes;
  if (binary) {
    std::string in;
    // Read at once where the size is known, not grown chunk by chunk.
    const int64_t size = kernel::StreamFileSize(name.c_str());
    if (size > 0) {
      in.resize(static_cast<size_t>(size));
      in.resize(std::fread(in.data(), 1, in.size(), raw));
    }
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, raw)) > 0;) in.append(chunk, n);
    bytes = std::make_unique<Bytes>();
    bytes->reserve(in.size() * 2 + kPad);
    const bool complete = BinaryToText(in, *bytes);
    held = bytes->size();
    bytes->insert(bytes->end(), kPad, '\0');
    // Groups that run past the end are read as far as they went (the read
    // then says the file ended early).
    if (!complete && held == 0) {
      std::fclose(raw);
      why = name + ": バイナリ形式のＤＸＦファイルが壊れています";
      return nullptr;
    }
  } else if (!mapped && !ReadWhole(raw, name, bytes, held)) {
    std::fclose(raw);
    why = name + ": ファイルを読めません";
    return nullptr;
  }
  std::fclose(raw);
  // Texts of another code page, and escapes, become Shift-JIS once here;
  // the same look through the bytes finds their first CR, if it finds
  // nothing to recode.
  size_t firstCr = SIZE_MAX;
  {
    const char* in = mapped ? mapped.get() : bytes->data();
    const char* page = DXF_CodePageOfHeader(in, held);
    g_fileCodePage = page;
    if (DXF_NeedsRecoding(in, held, page, &firstCr)) {
      firstCr = SIZE_MAX;
      long unmapped = 0;
      const std::string text = DXF_Recode(in, held, page, &unmapped);
      if (whole) CVX_NoteUnmappedCharacters(unmapped);
      auto recoded = std::make_unique<Bytes>();
      recoded->reserve(text.size() + kPad);
      recoded->insert(recoded->end(), text.begin(), text.end());
      held = recoded->size();
      recoded->insert(recoded->end(), kPad, '\0');
      if (mapped) {
        UnguardMapping(mapped.get());
        mapped.reset();
      }
      bytes = std::move(recoded);
    }
  }
  // The stream is the handle the readers pass round; the lines are read
  // from the bytes themselves.
  static char handle[1] = {0};
  FILE* f = fmemopen(handle, 1, "r");
  if (!f) {
    if (mapped) UnguardMapping(mapped.get());
    why = name + ": ファイルを読めません";
    return nullptr;
  }
  Settle();
  g_last = nullptr;
  FastFile() = dxf_pairs::NoFile();
  FlushReport();
  const char* data = mapped ? mapped.get() : bytes->data();
  g_open.emplace_back(f, data, held, std::move(bytes), std::move(mapped));
  if (firstCr != SIZE_MAX) Scanned(g_open.back(), firstCr, firstCr < held);
  return f;
}

void DXF_CloseFile(FILE* file) {
  if (!file) return;
  Settle();
  FlushReport();
  if (g_pushed.file == file) g_pushed.file = nullptr;
  std::fclose(file);
  g_last = nullptr;
  FastFile() = dxf_pairs::NoFile();
  for (size_t i = 0; i < g_open.size(); ++i)
    if (g_open[i].file == file) {
      const char* mapped = g_open[i].mapped.get();
      g_open.erase(g_open.begin() + static_cast<long>(i));
      if (mapped) UnguardMapping(mapped);
      break;
    }
}

long CVX_FileBytesLeft(FILE* file) {
  for (const OpenFile& o : g_open)
    if (o.file == file) {
      const long at = DXF_Tell(file);
      long size = static_cast<long>(o.size);
      return at >= 0 && at <= size ? size - at : 0;
    }
  return 0;
}

const char* DXF_ReadError() { return g_error.c_str(); }
bool DXF_EndedEarly() { return !g_sawEof; }
void DXF_NoteEof() { g_sawEof = true; }

namespace {
// Room in the project's tables for the prims the rest of the file is likely
// to give, from its size: about half the bytes a prim and a point of the
// usual drawings take (97 to 128 a prim, 37 to 48 a point), so that most
// files need no growth while they are read. Pages of the room not written
// are never taken.
constexpr long kDxfBytesPerPrim = 64, kDxfBytesPerPoint = 24;
void ReserveForEntities(long bytes) {
  if (bytes <= 0 || !CurFile) return;
  CurFile->ReservePrims(static_cast<LONG>(bytes / kDxfBytesPerPrim), static_cast<LONG>(bytes / kDxfBytesPerPoint));
}
}  // namespace

namespace {
// The project's marks of texts to measure again after a font change wait
// for the read's end: the texts' reader makes fonts as it goes, and each
// mark walks every prim.
class FontMarksHeld {
 public:
  FontMarksHeld() : file_(CurFile) {
    if (file_) file_->HoldFontMarks();
  }
  ~FontMarksHeld() {
    if (file_) file_->ReleaseFontMarks();
  }
  FontMarksHeld(const FontMarksHeld&) = delete;
  FontMarksHeld& operator=(const FontMarksHeld&) = delete;

 private:
  CAD_FileData* file_;
};
}  // namespace

int DXF_ReadFile() {
  const FontMarksHeld held;
  g_error.clear();
  CVX_ClearLosses();
  g_atEnd = false;
  g_sawEof = false;
  g_replayDepth = 0;
  DXF_LoadColorMap();
  FILE* f = DXF_OpenFile(DXF_ConvertState.SourcePath.c_str(), g_error);
  if (!f) return -1;
  int code = 0;
  char value[kDxfValueSize];
  bool started = false;
  while (DXF_ReadGroup(f, 1, &code, value) == 0) {
    if (!started) {
      started = code == 0 && std::strcmp(value, "SECTION") == 0;
      continue;
    }
    if (code == 0 && std::strcmp(value, "EOF") == 0) g_sawEof = true;
    if (code != 2) continue;
    g_sawEof = false;
    if (std::strcmp(value, "HEADER") == 0)
      DXF_ReadHeader(f);
    else if (std::strcmp(value, "TABLES") == 0)
      DXF_ReadTables(f);
    else if (std::strcmp(value, "BLOCKS") == 0)
      DXF_ReadBlocks(f);
    else if (std::strcmp(value, "ENTITIES") == 0) {
      ReserveForEntities(CVX_FileBytesLeft(f));
      DXF_ReadTopEntities(f);
    } else if (std::strcmp(value, "OBJECTS") == 0)
      DXF_ReadObjects(f);
    if (g_atEnd) break;
  }
  DXF_CloseFile(f);
  return 0;
}

void DXF_ReadHeader(FILE* file) {
  g_ltScale = 1.0;
  DXF_HeaderVars* vars = DXF_GetHeaderVars();
  if (!vars) vars = DXF_CreateHeaderVars();
  if (!vars) return;
  int code = 0;
  char value[kDxfValueSize];
  // The next pair, used only with the expected code.
  auto take = [&](int expected, char* out) {
    int c = code;
    if (DXF_ReadGroup(file, 1, &c, out) != 0) return false;
    code = c;
    return c == expected;
  };
  while (DXF_ReadGroup(file, 1, &code, value) == 0) {
    if (code == 0 && std::strcmp(value, "ENDSEC") == 0) return;
    if (code != 9) continue;
    char v[kDxfValueSize];
    if (std::strcmp(value, "$ANGDIR") == 0) {
      if (take(70, v)) vars->AngDir = DXF_Int(v);
    } else if (std::strcmp(value, "$LTSCALE") == 0) {
      if (take(40, v)) {
        double s = DXF_Double(v);
        g_ltScale = s < 0 ? 1.0 : s;
      }
    }
    // The limits move nothing: a drawing keeps its own coordinates.
    if (g_atEnd) return;
  }
}

namespace {
typedef void (*EntityReader)(int mode, FILE* file, void* parent, long object);
void Dimension(int, FILE* file, void*, long) { DXF_ReadDimension(file); }
// An ATTRIB is placed as a text of an inserted block.
void Attrib(int, FILE* file, void* parent, long object) { DXF_ReadText(DXF_READ_INSERT, file, parent, object); }
// Two texts alike, compared in place: record names are short.
inline bool Same(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b)
    if (!*a) return true;
  return false;
}
// A name against a record name, its end included. Wide: the name lies in a
// reader's value buffer, so the record name's length may be read from it
// at once.
template <bool Wide, size_t N>
inline bool SameName(const char* v, const char (&name)[N]) {
  static_assert(N <= kDxfValueSize, "a record name's length of the value buffer is read");
  return Wide ? std::memcmp(v, name, N) == 0 : Same(v, name);
}

// The reader of the ENTITIES section's records of a name, or null: by the
// name's first letter, then the names of that letter.
template <bool Wide>
EntityReader ReaderOf(const char* v) {
  switch (v[0]) {
    case 'A':
      if (SameName<Wide>(v, "ARC")) return DXF_ReadArc;
      if (SameName<Wide>(v, "ATTRIB")) return Attrib;
      if (SameName<Wide>(v, "ACAD_TABLE")) return DXF_ReadTable;
      if (SameName<Wide>(v, "ARC_DIMENSION")) return Dimension;
      break;
    case 'C':
      if (SameName<Wide>(v, "CIRCLE")) return DXF_ReadCircle;
      break;
    case 'D':
      if (SameName<Wide>(v, "DIMENSION")) return Dimension;
      break;
    case 'E':
      if (SameName<Wide>(v, "ELLIPSE")) return DXF_ReadEllipse;
      break;
    case 'I':
      if (SameName<Wide>(v, "INSERT")) return DXF_ReadInsert;
      break;
    case 'L':
      if (SameName<Wide>(v, "LINE")) return DXF_ReadLine;
      if (SameName<Wide>(v, "LWPOLYLINE")) return DXF_ReadLwPolyline;
      if (SameName<Wide>(v, "LEADER")) return DXF_ReadLeader;
      if (SameName<Wide>(v, "LARGE_RADIAL_DIMENSION")) return Dimension;
      break;
    case 'M':
      if (SameName<Wide>(v, "MLINE")) return DXF_ReadMline;
      if (SameName<Wide>(v, "MTEXT")) return DXF_ReadMText;
      break;
    case 'P':
      if (SameName<Wide>(v, "POINT")) return DXF_ReadPoint;
      if (SameName<Wide>(v, "POLYLINE")) return DXF_ReadPolyline;
      break;
    case 'R':
      if (SameName<Wide>(v, "RAY")) return DXF_ReadRay;
      break;
    case 'S':
      if (SameName<Wide>(v, "SOLID")) return DXF_ReadSolid;
      if (SameName<Wide>(v, "SPLINE")) return DXF_ReadSpline;
      break;
    case 'T':
      if (SameName<Wide>(v, "TRACE")) return DXF_ReadTrace;
      if (SameName<Wide>(v, "TEXT")) return DXF_ReadText;
      break;
    case 'X':
      if (SameName<Wide>(v, "XLINE")) return DXF_ReadXline;
      break;
  }
  return nullptr;
}
}  // namespace

namespace {
// Records of the entities that draw nothing of their own.
bool NotDrawn(const char* name) {
  for (const char* n : {"VERTEX", "SEQEND", "VIEWPORT", "ATTDEF", "BLOCK"})
    if (Same(name, n)) return true;
  return false;
}
}  // namespace

bool DXF_IsEntityName(const char* name) { return ReaderOf<false>(name) != nullptr; }
bool DXF_DrawsNothing(const char* name) { return NotDrawn(name); }
bool DXF_MayHoldGraphics(const char* name) {
  for (const char* n : {"MULTILEADER", "MLEADER", "ACAD_PROXY_ENTITY"})
    if (Same(name, n)) return true;
  return false;
}

namespace {
// The pairs up to the next record and that record, read as DXF_ReadEntities
// reads them: false at the section's end (ENDSEC, in a replay ENDBLK) or
// the file's.
inline __attribute__((always_inline)) bool ReadRecord(FILE* file, int mode, void* parent, long object) {
  int code = 0;
  char value[kDxfValueSize];
  while (!g_atEnd && DXF_ReadGroup(file, 1, &code, value) == 0) {
    if (code != 0) continue;
    if (value[0] == 'E' && Same(value, "ENDSEC")) return false;
    if (value[0] == 'E' && Same(value, "ENDBLK")) {
      if (mode == DXF_READ_INSERT || mode == DXF_READ_ANON_INSERT) return false;
      return true;
    }
    if (const EntityReader reader = ReaderOf<true>(value)) {
      DXF_SkipRecordHead(file);
      reader(mode, file, parent, object);
    } else if (!NotDrawn(value)) {
      DXF_SkipRecordHead(file);
      DXF_ReadGraphicsOf(value, mode, file, parent, object);
    }
    return true;
  }
  return false;
}
}  // namespace

void DXF_ReadEntities(FILE* file, int mode, void* parent, long object) {
  while (ReadRecord(file, mode, parent, object)) {
  }
}

bool DXF_ReadEntityRecord(FILE* file) { return ReadRecord(file, DXF_READ_TOP, nullptr, 0); }

const dxf_pairs::MemFile* DXF_MemoryOf(FILE* file) {
  if (!file || g_pushed.file == file) return nullptr;
  const Settled settled;
  return Find(file);
}

long DXF_Position(FILE* file) {
  if (file == FastFile()) return static_cast<long>(dxf_pairs::g_fast.mem->pos);
  return DXF_Tell(file);
}

void DXF_PassParsed(FILE* file, size_t to) {
  // The short way counts what it passes from the positions: moved on, the
  // next count takes in these bytes as if their pairs had been read.
  if (file == FastFile()) {
    if (to > dxf_pairs::g_fast.mem->pos && to <= dxf_pairs::g_fast.mem->size) dxf_pairs::g_fast.mem->pos = to;
    return;
  }
  OpenFile* mem = Find(file);
  if (!mem || to <= mem->pos || to > mem->size) return;
  const Settled settled;
  if (g_pushed.file == file) g_pushed.file = nullptr;
  const size_t from = mem->pos;
  mem->pos = to;
  Report(static_cast<long>(to - from));
}

void DXF_SetFileId(long id) { DXF_ConvertState.TargetProject = static_cast<int32_t>(id); }
long DXF_GetFileId() { return DXF_ConvertState.TargetProject; }
void DXF_SetWindowId(long id) { DXF_ConvertState.TargetWindow = static_cast<int32_t>(id); }
long DXF_GetWindowId() { return DXF_ConvertState.TargetWindow; }
void DXF_SetPlanId(short id) { DXF_ConvertState.TargetPlan = id; }
short DXF_GetPlanId() { return DXF_ConvertState.TargetPlan; }
void DXF_SetDrawingOffset(const double* x, const double* y) {
  if (x) DXF_ConvertState.DrawingOffsetX = *x;
  if (y) DXF_ConvertState.DrawingOffsetY = *y;
}
void DXF_GetDrawingOffset(double* x, double* y) {
  if (x) *x = DXF_ConvertState.DrawingOffsetX;
  if (y) *y = DXF_ConvertState.DrawingOffsetY;
}
void DXF_ClearDrawingOffset() { DXF_ConvertState.DrawingOffsetX = DXF_ConvertState.DrawingOffsetY = 0.0; }
DXF_HeaderVars* DXF_CreateHeaderVars() {
  if (!g_header) g_header.reset(new DXF_HeaderVars{});
  return g_header.get();
}
DXF_HeaderVars* DXF_GetHeaderVars() { return g_header.get(); }
void DXF_ReleaseHeaderVars() { g_header.reset(); }
double DXF_GetLineTypeScale() { return g_ltScale; }
void DXF_SetExportLayers(void* layers) { g_exportLayers = layers; }
void DXF_ClearExportLayers() { g_exportLayers = nullptr; }
void* DXF_GetExportLayers() { return g_exportLayers; }
void DXF_SetImportLayers(DXF_LayerDef* head) { DXF_ConvertState.ImportLayers = head; }
DXF_LayerDef* DXF_GetImportLayers() { return DXF_ConvertState.ImportLayers; }

void DXF_BeginImport(bool linkFile) {
  DXF_CreateHeaderVars();
  // A link file keeps the warnings as they were and reads no font list.
  if (!linkFile) DXF_ClearWarnings();
  DXF_ResetColorCache();
  g_ltScale = 1.0;
  g_atEnd = false;
  DXF_LoadFontNames(2);
  DXF_LoadOptions(0);
  if (!linkFile) DXF_LoadFontList();
  DXF_HoldFontListWrites();
  DXF_ForgetInputLayer();
  DXF_ResetStyleIndex();
  DXF_ResetFontIndex();
}

void DXF_EndImport() {
  DXF_ReleaseConvertedLayers();
  DXF_ReleaseLineTypeMap();
  DXF_ReleaseVerticalStyles();
  DXF_ReleaseMlineStyles();
  DXF_ReleaseAnonBlocks();
  DXF_ReleaseNamedBlocks();
  DXF_ReleaseHeaderVars();
  DXF_ReleaseLineTypeNames();
  DXF_ReleaseFontNames();
  DXF_ReleaseOptions();
  DXF_ReleaseFontList();
  DXF_WriteHeldFontList();
  DXF_ResetStyleIndex();
  DXF_ResetFontIndex();
  DXF_ResetColorCache();
  DXF_ClearDrawingOffset();
}

int DXF_RunRead() {
  CVX_RunGuard running;
  DXF_SetLinkKind(2);
  DXF_LayerDef* layers = DXF_PreReadLayers(DXF_ConvertState.SourcePath.c_str());
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  DXF_BeginImport();
  DXF_CreateLayers(layers, DXF_ConvertState.TargetPlan);
  const bool shown = DXF_ConvertState.EntryMode != 2;
  if (shown) DXF_OpenReadProgress();
  const int result = DXF_ReadFile();
  if (shown) DXF_CloseReadProgress();
  DXF_EndImport();
  DXF_ReleaseLayerDefs(layers);
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  return result;
}
