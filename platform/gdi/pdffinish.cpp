// The finishing of a PDF document cairo wrote: hairlines, and the runs of
// plain shapes written by this program (pdfcontent.cpp) in place of their
// markers.
//
// A cosmetic pen is the thinnest line the device can draw; in PDF that is a
// line width of 0, which a viewer draws one pixel wide at any zoom and a
// printer as its thinnest line. cairo before 1.18 leaves out strokes of
// width 0, so such strokes are drawn with a mark width (kHairlineMark) that
// no other stroke has, and the finished document is rewritten here: in each
// content stream the operand of every `w` operator equal to the mark becomes
// 0.
//
// A run's marker is a fill of a square of kRunMarkSide at the run's mark,
// `x y w h re f`; the operators become the run's, whose compressed part
// goes into the stream as it is, between the parts of cairo's content
// compressed again.
//
// A content stream that changed is written again, and the objects after
// it and the cross-reference table move by the change in size.
//
// The document is cairo's own: one classic cross-reference table, every
// object at the offset it gives. Anything else leaves it as it is.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/printer_page.h"
#include "platform/kernel/lazylib.h"

// zlib is opened at the first content stream read or written again.
#define TEKUMA_ZLIB_FINISH_FUNCTIONS(X) X(inflateInit_) X(inflate) X(inflateEnd) X(compressBound) X(compress2)

namespace {

TEKUMA_LAZY_LIBRARY(ZlibFinish, TekumaZlibFinish, "libz.so.1", TEKUMA_ZLIB_FINISH_FUNCTIONS)

}  // namespace

#define inflateInit_ TekumaZlibFinish().inflateInit_
#define inflate TekumaZlibFinish().inflate
#define inflateEnd TekumaZlibFinish().inflateEnd
#define compressBound TekumaZlibFinish().compressBound
#define compress2 TekumaZlibFinish().compress2

namespace gdi_impl {
namespace page {

namespace {

using Bytes = std::vector<uint8_t>;

bool IsSpace(uint8_t c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; }
bool IsDelimiter(uint8_t c) {
  return IsSpace(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}

// Position of `what` in [from, to), or `to`.
size_t Find(const Bytes& b, size_t from, size_t to, const char* what) {
  size_t n = std::strlen(what);
  if (to > b.size()) to = b.size();
  if (from >= to || to - from < n) return to;
  auto it = std::search(b.begin() + (ptrdiff_t)from, b.begin() + (ptrdiff_t)to, what, what + n);
  return (size_t)(it - b.begin());
}

// A decimal number at p (digits only); false when there is none.
bool Number(const Bytes& b, size_t& p, size_t to, uint64_t& v) {
  size_t start = p;
  v = 0;
  while (p < to && b[p] >= '0' && b[p] <= '9' && p - start < 12) v = v * 10 + (uint64_t)(b[p++] - '0');
  return p > start;
}

void SkipSpace(const Bytes& b, size_t& p, size_t to) {
  while (p < to && IsSpace(b[p])) p++;
}

bool Inflate(const uint8_t* p, size_t n, Bytes& out) {
  z_stream z{};
  if (!TekumaZlibFinish().open || inflateInit(&z) != Z_OK) return false;
  out.clear();
  z.next_in = const_cast<Bytef*>(p);
  z.avail_in = (uInt)n;
  int rc = Z_OK;
  uint8_t chunk[1 << 15];
  while (rc == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;  // cut short
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

bool Deflate(const Bytes& in, Bytes& out) {
  if (!TekumaZlibFinish().open) return false;
  uLongf n = compressBound((uLong)in.size());
  out.resize(n);
  // The fastest level: the stream is written once more for every print, and
  // a drawing of many lines is megabytes of operators.
  if (compress2(out.data(), &n, in.data(), (uLong)in.size(), Z_BEST_SPEED) != Z_OK) return false;
  out.resize(n);
  return true;
}

// The content with every `mark w` made `0 w`; false when there is none.
bool ReplaceMarkedWidths(const Bytes& in, Bytes& out) {
  out.clear();
  out.reserve(in.size());
  size_t copied = 0;
  bool changed = false;
  for (size_t i = 0; i < in.size(); i++) {
    if (in[i] != 'w' || i < 2 || !IsSpace(in[i - 1]) || (i + 1 < in.size() && !IsDelimiter(in[i + 1]))) continue;
    size_t end = i - 1;
    while (end > 0 && IsSpace(in[end - 1])) end--;
    size_t start = end;
    while (start > 0 && (std::isdigit((unsigned char)in[start - 1]) || in[start - 1] == '.' || in[start - 1] == '-' ||
                         in[start - 1] == '+'))
      start--;
    if (start == end || end - start > 32 || (start > 0 && !IsDelimiter(in[start - 1]))) continue;
    std::string num(in.begin() + (ptrdiff_t)start, in.begin() + (ptrdiff_t)end);
    char* stop = nullptr;
    double v = std::strtod(num.c_str(), &stop);
    if (!stop || *stop || std::fabs(v - kHairlineMark) > kHairlineMark * 1e-4) continue;
    out.insert(out.end(), in.begin() + (ptrdiff_t)copied, in.begin() + (ptrdiff_t)start);
    out.push_back('0');
    copied = end;
    changed = true;
  }
  out.insert(out.end(), in.begin() + (ptrdiff_t)copied, in.end());
  return changed;
}

struct Object {
  uint64_t number = 0;
  size_t offset = 0, end = 0;  // its bytes in the document
  size_t entry = 0;            // its cross-reference entry
};

// What becomes of a content stream: its new compressed bytes, or false when it stays.
using ContentEdit = std::function<bool(const Bytes& content, Bytes& packed)>;

// A stream object whose content the edit changed: its new bytes.
bool RewriteStream(const Bytes& pdf, const Object& o, const std::map<uint64_t, const Object*>& byNumber,
                   const ContentEdit& edit, Bytes& replaced) {
  size_t dictStart = Find(pdf, o.offset, o.end, "<<");
  size_t kw = Find(pdf, o.offset, o.end, "stream");
  if (dictStart >= kw || kw == o.end) return false;
  // The dictionary ends right before the keyword.
  size_t dictEnd = kw;
  while (dictEnd > dictStart && IsSpace(pdf[dictEnd - 1])) dictEnd--;
  if (dictEnd - dictStart < 4 || pdf[dictEnd - 1] != '>' || pdf[dictEnd - 2] != '>') return false;
  std::string dict(pdf.begin() + (ptrdiff_t)dictStart, pdf.begin() + (ptrdiff_t)dictEnd);
  // Only content streams: page contents and forms, compressed once, nothing nested.
  if (dict.find("/Filter /FlateDecode") == std::string::npos || dict.find("/DecodeParms") != std::string::npos ||
      dict.find('[') != std::string::npos || dict.find("<<", 2) != std::string::npos ||
      dict.find("/Length1") != std::string::npos || dict.find("/Image") != std::string::npos)
    return false;
  size_t sub = dict.find("/Subtype");
  if (sub != std::string::npos && dict.compare(sub, 14, "/Subtype /Form") != 0) return false;
  size_t data = kw + 6;
  if (data < o.end && pdf[data] == '\r') data++;
  if (data >= o.end || pdf[data] != '\n') return false;
  data++;
  // Its length, given at once or as another object.
  size_t lenAt = dict.find("/Length ");
  if (lenAt == std::string::npos) return false;
  size_t lenEnd = dictStart + lenAt + 8, p = lenEnd;
  uint64_t length = 0, gen = 0;
  SkipSpace(pdf, p, dictEnd);
  if (!Number(pdf, p, dictEnd, length)) return false;
  size_t afterFirst = p;
  SkipSpace(pdf, p, dictEnd);
  size_t q = p;
  if (Number(pdf, q, dictEnd, gen)) {
    SkipSpace(pdf, q, dictEnd);
    if (q < dictEnd && pdf[q] == 'R') {
      auto it = byNumber.find(length);
      if (it == byNumber.end()) return false;
      const Object& lo = *it->second;
      size_t r = Find(pdf, lo.offset, lo.end, "obj");
      if (r == lo.end) return false;
      r += 3;
      SkipSpace(pdf, r, lo.end);
      if (!Number(pdf, r, lo.end, length)) return false;
      afterFirst = q + 1;
    }
  }
  if (length > o.end - data) return false;
  Bytes content, packed;
  if (!Inflate(pdf.data() + data, (size_t)length, content) || !edit(content, packed)) return false;
  replaced.assign(pdf.begin() + (ptrdiff_t)o.offset, pdf.begin() + (ptrdiff_t)lenEnd);
  std::string len = std::to_string(packed.size());
  replaced.insert(replaced.end(), len.begin(), len.end());
  replaced.insert(replaced.end(), pdf.begin() + (ptrdiff_t)afterFirst, pdf.begin() + (ptrdiff_t)data);
  replaced.insert(replaced.end(), packed.begin(), packed.end());
  static const char kTail[] = "\nendstream\nendobj\n";
  replaced.insert(replaced.end(), kTail, kTail + sizeof kTail - 1);
  return true;
}

// Every content stream of the document through the edit; false when the
// document is not laid out as cairo writes one.
bool RewriteContentStreams(std::vector<uint8_t>& pdf, const ContentEdit& edit) {
  // The last cross-reference table.
  size_t sx = std::string::npos;
  for (size_t p = Find(pdf, 0, pdf.size(), "startxref"); p < pdf.size(); p = Find(pdf, p + 1, pdf.size(), "startxref"))
    sx = p;
  if (sx == std::string::npos) return false;
  size_t p = sx + 9;
  SkipSpace(pdf, p, pdf.size());
  uint64_t xref = 0;
  if (!Number(pdf, p, pdf.size(), xref) || xref >= sx || Find(pdf, (size_t)xref, (size_t)xref + 4, "xref") != xref)
    return false;
  size_t trailer = Find(pdf, (size_t)xref, sx, "trailer");
  if (trailer == sx || Find(pdf, trailer, sx, "/Prev") != sx) return false;
  std::vector<Object> objects;
  p = (size_t)xref + 4;
  for (;;) {
    SkipSpace(pdf, p, trailer);
    if (p >= trailer) break;
    uint64_t first = 0, count = 0;
    if (!Number(pdf, p, trailer, first)) return false;
    SkipSpace(pdf, p, trailer);
    if (!Number(pdf, p, trailer, count)) return false;
    while (p < trailer && pdf[p] != '\n' && pdf[p] != '\r') p++;
    while (p < trailer && (pdf[p] == '\n' || pdf[p] == '\r')) p++;
    if (count > (trailer - p) / 20) return false;
    for (uint64_t k = 0; k < count; k++, p += 20) {
      if (pdf[p + 17] == 'n') {
        size_t q = p;
        uint64_t off = 0;
        if (!Number(pdf, q, p + 10, off) || q != p + 10 || off >= xref) return false;
        objects.push_back(Object{first + k, (size_t)off, 0, p});
      } else if (pdf[p + 17] != 'f') {
        return false;
      }
    }
  }
  if (objects.empty()) return false;
  std::sort(objects.begin(), objects.end(), [](const Object& a, const Object& b) { return a.offset < b.offset; });
  std::map<uint64_t, const Object*> byNumber;
  for (size_t i = 0; i < objects.size(); i++) {
    Object& o = objects[i];
    o.end = i + 1 < objects.size() ? objects[i + 1].offset : (size_t)xref;
    size_t q = o.offset;
    uint64_t n = 0;
    if (!Number(pdf, q, o.end, n) || n != o.number) return false;
    byNumber[o.number] = &o;
  }
  // The document again: objects moved by what changed before them.
  Bytes out;
  out.reserve(pdf.size());
  out.insert(out.end(), pdf.begin(), pdf.begin() + (ptrdiff_t)objects.front().offset);
  std::map<size_t, size_t> moved;  // cross-reference entry -> new offset
  bool any = false;
  Bytes replaced;
  for (const Object& o : objects) {
    moved[o.entry] = out.size();
    if (Find(pdf, o.offset, o.end, "stream") != o.end && RewriteStream(pdf, o, byNumber, edit, replaced)) {
      out.insert(out.end(), replaced.begin(), replaced.end());
      any = true;
    } else {
      out.insert(out.end(), pdf.begin() + (ptrdiff_t)o.offset, pdf.begin() + (ptrdiff_t)o.end);
    }
  }
  if (!any) return true;
  size_t newXref = out.size();
  size_t tableStart = out.size();
  out.insert(out.end(), pdf.begin() + (ptrdiff_t)xref, pdf.begin() + (ptrdiff_t)sx);
  for (const auto& m : moved) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010zu", m.second);
    std::memcpy(out.data() + tableStart + (m.first - (size_t)xref), digits, 10);
  }
  std::string tail = "startxref\n" + std::to_string(newXref) + "\n%%EOF\n";
  out.insert(out.end(), tail.begin(), tail.end());
  pdf.swap(out);
  return true;
}

// The number that ends at `end` (just before spaces and `end`): its start, or
// npos when there is none.
size_t NumberBefore(const Bytes& b, size_t end, double& v) {
  while (end > 0 && IsSpace(b[end - 1])) end--;
  size_t start = end;
  while (start > 0 && (std::isdigit((unsigned char)b[start - 1]) || b[start - 1] == '.' || b[start - 1] == '-'))
    start--;
  if (start == end || end - start > 24 || (start > 0 && !IsDelimiter(b[start - 1]))) return std::string::npos;
  std::string text(b.begin() + (ptrdiff_t)start, b.begin() + (ptrdiff_t)end);
  char* stop = nullptr;
  v = std::strtod(text.c_str(), &stop);
  return stop && !*stop ? start : std::string::npos;
}

// The markers of runs[next...] in the content, in order: [start, end) of each `x y w h re f`.
std::vector<std::pair<size_t, size_t>> FindMarkers(const Bytes& c, const std::vector<Run>& runs, size_t next) {
  std::vector<std::pair<size_t, size_t>> out;
  const double side = kRunMarkSide;
  for (size_t p = Find(c, 0, c.size(), "re"); p < c.size() && next + out.size() < runs.size();
       p = Find(c, p + 2, c.size(), "re")) {
    // `re`, then `f` alone.
    if (p == 0 || !IsSpace(c[p - 1]) || p + 4 > c.size() || !IsSpace(c[p + 2]) || c[p + 3] != 'f' ||
        (p + 4 < c.size() && !IsDelimiter(c[p + 4])))
      continue;
    double v[4];
    size_t at = p;
    bool ok = true;
    for (int k = 3; k >= 0 && ok; k--) {
      at = NumberBefore(c, at, v[k]);
      ok = at != std::string::npos;
    }
    const Run& run = runs[next + out.size()];
    // cairo keeps a path in 1/256 units and writes three decimals.
    if (!ok || std::fabs(v[2] - side) > 0.0015 || std::fabs(v[3] - side) > 0.0015 ||
        std::fabs(v[0] - run.markX) > 0.01 || std::fabs(v[1] - run.markY) > 0.01)
      continue;
    out.emplace_back(at, p + 4);
  }
  return out;
}

}  // namespace

bool FinishContent(std::vector<uint8_t>& pdf, bool hairlines, const std::vector<Run>& runs, std::string& why) {
  size_t next = 0;
  bool failed = false;
  auto edit = [&](const Bytes& content, Bytes& packed) {
    Bytes widened;
    const bool wider = hairlines && ReplaceMarkedWidths(content, widened);
    const Bytes& c = wider ? widened : content;
    const auto marks = runs.empty() ? std::vector<std::pair<size_t, size_t>>() : FindMarkers(c, runs, next);
    if (marks.empty()) return wider && Deflate(c, packed);
    // cairo's content between the runs, compressed again, and the runs as they are.
    PackedContent whole, part;
    size_t from = 0;
    for (const auto& m : marks) {
      if (!PackContent(c.data() + from, m.first - from, Z_DEFAULT_COMPRESSION, part)) return failed = true, false;
      AppendContent(whole, part);
      AppendContent(whole, runs[next++].content);
      from = m.second;
    }
    if (!PackContent(c.data() + from, c.size() - from, Z_DEFAULT_COMPRESSION, part)) return failed = true, false;
    AppendContent(whole, part);
    packed = ZlibStream(whole);
    return true;
  };
  if (!RewriteContentStreams(pdf, edit) && !runs.empty()) {
    why = "the document cairo wrote is not laid out as expected";
    return false;
  }
  if (failed || next != runs.size()) {
    why = failed ? "no memory for the document" : "the drawing's runs were not found in the document";
    return false;
  }
  return true;
}

}  // namespace page
}  // namespace gdi_impl
