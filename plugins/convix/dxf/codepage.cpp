#include "plugins/convix/dxf/codepage.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <map>

#include "platform/base/sjis.h"

namespace {

// One descriptor per pair of code pages, kept for the process (iconv_open
// reads tables from disk).
struct Descriptors {
  std::map<std::string, iconv_t> open;
  ~Descriptors() {
    for (auto& d : open)
      if (d.second != reinterpret_cast<iconv_t>(-1)) iconv_close(d.second);
  }
};

iconv_t Descriptor(const char* to, const char* from) {
  static Descriptors all;
  const std::string key = std::string(to) + "<" + from;
  auto it = all.open.find(key);
  if (it == all.open.end()) it = all.open.emplace(key, iconv_open(to, from)).first;
  return it->second;
}

// One code point in Shift-JIS; false when it has none.
bool PutShiftJis(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return true;
  }
  iconv_t cd = Descriptor("CP932", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in[4] = {static_cast<char>(cp & 255), static_cast<char>(cp >> 8 & 255), static_cast<char>(cp >> 16 & 255),
                static_cast<char>(cp >> 24)};
  char buf[8];
  char* ip = in;
  char* op = buf;
  size_t il = 4, ol = sizeof buf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return false;
  out.append(buf, static_cast<size_t>(op - buf));
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code point of a "\U+XXXX" escape at p, or -1.
long Escape(const char* p, const char* end) {
  if (end - p < 7 || p[0] != '\\' || (p[1] != 'U' && p[1] != 'u') || p[2] != '+') return -1;
  long cp = 0;
  for (int i = 3; i < 7; ++i) {
    const int h = Hex(p[i]);
    if (h < 0) return -1;
    cp = cp * 16 + h;
  }
  return cp;
}

bool Ci(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if ((*a | 0x20) != (*b | 0x20)) return false;
  return *a == *b;
}

const void* Find(const char* data, size_t size, const char* what) {
  return memmem(data, size, what, std::strlen(what));
}

// The header's value of a variable: the second line after its name.
std::string HeaderValue(const char* data, size_t size, const char* name) {
  const char* at = static_cast<const char*>(Find(data, size, name));
  if (!at) return "";
  const char* end = data + size;
  const char* p = at;
  for (int lines = 0; p < end && lines < 2; ++p)
    if (*p == '\n') ++lines;
  while (p < end && *p == ' ') ++p;
  const char* q = p;
  while (q < end && *q != '\r' && *q != '\n') ++q;
  return std::string(p, q);
}

// Whether the bytes are UTF-8 (a sequence cut by their end counts as whole).
bool Utf8(const char* data, size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size;) {
    const unsigned c = p[i];
    const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || (n == 2 && c < 0xC2)) return false;
    for (size_t k = 1; k < n && i + k < size; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

const char* DXF_IconvNameOf(const char* page) {
  static const struct {
    const char *dxf, *iconv;
  } kPages[] = {
      {"ANSI_874", "CP874"},       {"ANSI_936", "CP936"},
      {"ANSI_949", "CP949"},       {"ANSI_950", "CP950"},
      {"ANSI_1250", "CP1250"},     {"ANSI_1251", "CP1251"},
      {"ANSI_1252", "CP1252"},     {"ANSI_1253", "CP1253"},
      {"ANSI_1254", "CP1254"},     {"ANSI_1255", "CP1255"},
      {"ANSI_1256", "CP1256"},     {"ANSI_1257", "CP1257"},
      {"ANSI_1258", "CP1258"},     {"ANSI_1361", "JOHAB"},
      {"DOS437", "CP437"},         {"DOS850", "CP850"},
      {"DOS852", "CP852"},         {"DOS855", "CP855"},
      {"DOS857", "CP857"},         {"DOS860", "CP860"},
      {"DOS861", "CP861"},         {"DOS863", "CP863"},
      {"DOS864", "CP864"},         {"DOS865", "CP865"},
      {"DOS866", "CP866"},         {"DOS869", "CP869"},
      {"MACINTOSH", "MACINTOSH"},  {"BIG5", "BIG5"},
      {"GB2312", "GB2312"},        {"KSC5601", "CP949"},
      {"JOHAB", "JOHAB"},          {"ISO8859-1", "ISO-8859-1"},
      {"ISO8859-2", "ISO-8859-2"}, {"ISO8859-5", "ISO-8859-5"},
      {"ISO8859-7", "ISO-8859-7"}, {"UTF-8", "UTF-8"},
      {"UTF8", "UTF-8"},
  };
  if (!page) return nullptr;
  for (const auto& p : kPages)
    if (Ci(page, p.dxf)) return p.iconv;
  return nullptr;
}

const char* DXF_CodePageOfHeader(const char* data, size_t size) {
  // The header's own variables stand before its first ENDSEC.
  const void* endsec = Find(data, size, "ENDSEC");
  const size_t head = endsec ? static_cast<size_t>(static_cast<const char*>(endsec) - data) : size;
  // From R2007 (AC1021) on a DXF file is UTF-8 whatever it names, when its
  // bytes are (some writers keep the code page they name).
  const std::string version = HeaderValue(data, head, "$ACADVER");
  if (version.size() == 6 && version.compare(0, 2, "AC") == 0 && version > "AC1018" && Utf8(data, size)) return "UTF-8";
  return DXF_IconvNameOf(HeaderValue(data, head, "$DWGCODEPAGE").c_str());
}

bool DXF_NeedsRecoding(const char* data, size_t size, const char* iconvName, size_t* firstCr) {
  // One pass over the whole file, sixteen bytes at a time: a byte past
  // ASCII (when the page is not Shift-JIS) or a backslash that opens an
  // escape. MTEXT codes put a backslash in most of its records, so the
  // backslashes are found by the same look as the high bytes; so is the
  // first CR, until it is met.
  const char* const end = data + size;
  const char* p = data;
  const char* cr = nullptr;
#if defined(__SSE2__)
  const __m128i slash = _mm_set1_epi8('\\');
  if (firstCr)
    for (const __m128i crs = _mm_set1_epi8('\r'); end - p >= 16; p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (iconvName && _mm_movemask_epi8(v) != 0) return true;
      for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, slash))); m; m &= m - 1)
        if (Escape(p + __builtin_ctz(m), end) >= 0) return true;
      if (const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) {
        cr = p + __builtin_ctz(m);
        p += 16;
        break;
      }
    }
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (iconvName && _mm_movemask_epi8(v) != 0) return true;
    for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, slash))); m; m &= m - 1)
      if (Escape(p + __builtin_ctz(m), end) >= 0) return true;
  }
#endif
  for (; p < end; ++p) {
    if (iconvName && static_cast<unsigned char>(*p) >= 0x80) return true;
    if (*p == '\\' && Escape(p, end) >= 0) return true;
    if (*p == '\r' && !cr) cr = p;
  }
  if (firstCr) *firstCr = cr ? static_cast<size_t>(cr - data) : size;
  return false;
}

std::string DXF_Recode(const char* data, size_t size, const char* iconvName, long* unmapped) {
  std::string out;
  out.reserve(size + size / 8);
  const char* const end = data + size;
  iconv_t toWide = iconvName ? Descriptor("UTF-32LE", iconvName) : reinterpret_cast<iconv_t>(-1);
  const auto lost = [&] {
    out += '?';
    if (unmapped) ++*unmapped;
  };
  for (const char* p = data; p < end;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\') {
      const long cp = Escape(p, end);
      if (cp >= 0) {
        if (!PutShiftJis(static_cast<uint32_t>(cp), out)) lost();
        p += 7;
        continue;
      }
    }
    if (c < 0x80) {
      out += *p++;
      continue;
    }
    if (!iconvName) {
      // Shift-JIS already: a double-byte character whole (its trail byte
      // may be a backslash).
      const size_t n = sjis::IsLead(c) && p + 1 < end ? 2 : 1;
      out.append(p, n);
      p += n;
      continue;
    }
    // One character of the source's code page (up to four bytes).
    uint32_t cp = 0;
    bool done = false;
    for (size_t n = 1; n <= 4 && p + n <= end && !done; ++n) {
      char* ip = const_cast<char*>(p);
      char* op = reinterpret_cast<char*>(&cp);
      size_t il = n, ol = 4;
      if (toWide == reinterpret_cast<iconv_t>(-1)) break;
      iconv(toWide, nullptr, nullptr, nullptr, nullptr);
      if (iconv(toWide, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0) {
        if (!PutShiftJis(cp, out)) lost();
        p += n;
        done = true;
      }
    }
    if (!done) {
      lost();
      ++p;
    }
  }
  return out;
}

std::string DXF_RecodeText(const std::string& text, const char* iconvName, long* unmapped) {
  if (!DXF_NeedsRecoding(text.data(), text.size(), iconvName)) return text;
  return DXF_Recode(text.data(), text.size(), iconvName, unmapped);
}
