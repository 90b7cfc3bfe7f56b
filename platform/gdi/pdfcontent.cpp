// Page content written by this program: the plain shapes of a page (lines,
// outlines and solid fills, the most of a drawing) go into the PDF content
// stream as operators written here, the rest through cairo.
//
// cairo takes every path into a recording of its own, analyses it, plays it
// again and prints every coordinate through the C library; a drawing of a
// few hundred thousand lines spends most of its print there. A run of
// plain shapes is written here instead, in device units under one matrix,
// and compressed as a part of its own; cairo draws a marker where the run
// belongs, which the finished document has replaced by the run.
//
// A run holds its own state: it starts with `q`, the page's matrix and the
// printable area's clip, and ends with `Q`, so that cairo's idea of the
// graphics state around it stays true.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "platform/gdi/printer_page.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/lazylib.h"

// zlib is opened at the first page compressed, not at every start.
#define TEKUMA_ZLIB_PACK_FUNCTIONS(X) \
  X(deflateInit2_) X(deflateBound) X(deflate) X(deflateEnd) X(adler32) X(adler32_combine)

namespace {

TEKUMA_LAZY_LIBRARY(ZlibPack, TekumaZlibPack, "libz.so.1", TEKUMA_ZLIB_PACK_FUNCTIONS)

}  // namespace

#define deflateInit2_ TekumaZlibPack().deflateInit2_
#define deflateBound TekumaZlibPack().deflateBound
#define deflate TekumaZlibPack().deflate
#define deflateEnd TekumaZlibPack().deflateEnd
#define adler32 TekumaZlibPack().adler32
#define adler32_combine TekumaZlibPack().adler32_combine

namespace gdi_impl {
namespace page {

namespace {

// The text of a colour part c / 255, at most four decimals.
const char* Part(int c) {
  static char table[256][8];
  static bool made = [] {
    for (int i = 0; i < 256; i++) {
      std::snprintf(table[i], sizeof table[i], "%.4f", i / 255.0);
      char* e = table[i] + std::strlen(table[i]);
      while (e > table[i] && e[-1] == '0') *--e = 0;
      if (e > table[i] && e[-1] == '.') *--e = 0;
    }
    return true;
  }();
  (void)made;
  return table[c & 0xFF];
}

char* PutText(char* p, const char* s) {
  while (*s) *p++ = *s++;
  return p;
}

char* PutUnsigned(char* p, uint64_t v) {
  // The digits are counted, then written from the last, two a step.
  int len = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : v < 10000 ? 4 : 5;
  for (uint64_t t = v / 100000; t > 0; t /= 10) len++;
  crt_digits_backward(v, p + len);
  return p + len;
}

// A coordinate in hundredths of a device unit, finer than any viewer shows.
char* PutNumber(char* p, double v) {
  // Whole numbers, the most of a drawing's coordinates, at once.
  if (v >= 0 && v < 1e9) {
    const uint32_t whole = (uint32_t)v;
    if ((double)whole == v) return PutUnsigned(p, whole);
  }
  double r = v * 100;
  if (!(std::fabs(r) < 9e15)) r = 0;
  int64_t q = std::llround(r);
  if (q < 0) {
    *p++ = '-';
    q = -q;
  }
  p = PutUnsigned(p, (uint64_t)(q / 100));
  int frac = (int)(q % 100);
  if (frac) {
    *p++ = '.';
    *p++ = (char)('0' + frac / 10);
    if (frac % 10) *p++ = (char)('0' + frac % 10);
  }
  return p;
}

// The largest turn of one Bézier piece of an arc of radius r (device units)
// that stays within a tenth of a unit of the arc.
double PieceTurn(double r) {
  const double quarter = M_PI / 2;
  if (r <= 0) return quarter;
  // A quarter circle as one piece is off by 2.7e-4 r; the error falls with
  // the sixth power of the turn.
  double k = std::pow(0.1 / (2.7e-4 * r), 1.0 / 6);
  return std::max(quarter / 64, std::min(quarter, quarter * k));
}

}  // namespace

bool PlainShape(const Item& it) {
  return it.kind == Item::Shape && it.blend == Blend::Copy && !it.path.empty() &&
         (it.fill.kind == Fill::None || it.fill.kind == Fill::Solid) && !(it.fill.kind == Fill::None && it.pen.none);
}

bool RunsWritable(const Sheet& sheet, const Page& pg) {
  // The printable area holds the marker (a quarter point in) with room to spare.
  if (sheet.dpiX != sheet.dpiY || sheet.dpiX <= 0 || sheet.horzRes * 72.0 / sheet.dpiX < 1 ||
      sheet.vertRes * 72.0 / sheet.dpiY < 1)
    return false;
  // Mixing operations are drawn by cairo as pictures of the page around
  // them, which would leave out what is written here.
  for (const Item& it : pg.items)
    if (it.blend != Blend::Copy && it.blend != Blend::Skip) return false;
  return true;
}

// A megabyte of the run and its compressed part, made here or by a helper.
struct RunWriter::Piece {
  std::vector<char> text;
  PackedContent part;
  bool ok = false;
  std::atomic<bool> packed{false};  // the helper is done with it
  std::thread helper;
};

namespace {
constexpr size_t kPieceBytes = 1 << 20;
}

RunWriter::RunWriter(const Sheet& sheet, PackedContent& out)
    : sheet_(sheet), out_(out), helpers_(std::min(3, kernel::ProcessorCount() - 1)) {
  out_ = PackedContent{};
  buf_.resize(kPieceBytes + 4096);
  Begin();
}

RunWriter::~RunWriter() {
  for (Piece* p : pieces_) {
    if (p->helper.joinable()) p->helper.join();
    delete p;
  }
}

void RunWriter::Flush(bool last) {
  if (n_ == 0) return;
  auto* piece = new Piece;
  pieces_.push_back(piece);
  // Helpers that are done are let go; the others are counted.
  int busy = 0;
  for (Piece* p : pieces_)
    if (p->helper.joinable()) {
      if (p->packed.load(std::memory_order_acquire))
        p->helper.join();
      else
        busy++;
    }
  bool helped = false;
  if (!last && busy < helpers_) {
    piece->text.assign(buf_.begin(), buf_.begin() + (ptrdiff_t)n_);
    auto pack = [piece] {
      try {
        piece->ok =
            PackContent(reinterpret_cast<const uint8_t*>(piece->text.data()), piece->text.size(), 1, piece->part);
      } catch (const std::bad_alloc&) {
        piece->ok = false;
      }
      std::vector<char>().swap(piece->text);
      piece->packed.store(true, std::memory_order_release);
    };
    try {
      piece->helper = std::thread(pack);
      helped = true;
    } catch (const std::system_error&) {
      std::vector<char>().swap(piece->text);
    }
  }
  // Packed here: one processor, every helper busy (this thread would only
  // wait for one), or the last piece; the buffer is used again.
  if (!helped) piece->ok = PackContent(reinterpret_cast<const uint8_t*>(buf_.data()), n_, 1, piece->part);
  n_ = 0;
}

char* RunWriter::Room(size_t k) {
  if (n_ >= kPieceBytes) Flush();
  if (n_ + k > buf_.size()) buf_.resize(n_ + k + 4096);
  return buf_.data() + n_;
}

void RunWriter::Text(const char* s) {
  char* p = Room(std::strlen(s));
  Done(PutText(p, s));
}

void RunWriter::Begin() {
  // Device units, their half moved into the matrix: points on pixel centres are whole numbers.
  const double k = 72.0 / sheet_.dpiX;
  char head[256];
  std::snprintf(head, sizeof head, "q\n%.8g 0 0 %.8g %.8g %.8g cm\n-0.5 -0.5 %d %d re W n\n", k, k,
                (sheet_.offX + 0.5) * k, (sheet_.offY + 0.5) * k, sheet_.horzRes, sheet_.vertRes);
  Text(head);
  st_ = State{};
}

void RunWriter::Clip(const std::vector<RECT>* clip) {
  if (clip == st_.clip) return;
  if (st_.clip) {
    // A clip only narrows: the run starts again from its own state.
    Text("Q\n");
    Begin();
  }
  st_.clip = clip;
  if (!clip) return;
  if (clip->empty()) Text("0 0 0 0 re\n");
  for (const RECT& r : *clip) {
    char* p = Room(96);
    p = PutNumber(p, r.left - 0.5);
    *p++ = ' ';
    p = PutNumber(p, r.top - 0.5);
    *p++ = ' ';
    p = PutNumber(p, (double)r.right - r.left);
    *p++ = ' ';
    p = PutNumber(p, (double)r.bottom - r.top);
    Done(PutText(p, " re\n"));
  }
  Text("W n\n");
}

char* RunWriter::Point(char* p, double x, double y, const char* op) {
  p = PutNumber(p, x - 0.5);
  *p++ = ' ';
  p = PutNumber(p, y - 0.5);
  return PutText(p, op);
}

void RunWriter::Path(const std::vector<Seg>& path) {
  double startX = 0, startY = 0;
  bool current = false, closed = false;
  // A line (or the start of a curve) from where the path stands, as cairo
  // takes it: a closed piece starts again at its first point, and without
  // a current point the line is a move.
  auto lineTo = [&](double x, double y) {
    char* p = Room(96);
    if (closed) p = Point(p, startX, startY, " m ");
    closed = false;
    if (current) {
      p = Point(p, x, y, " l\n");
    } else {
      p = Point(p, x, y, " m ");
      startX = x, startY = y;
      current = true;
    }
    Done(p);
  };
  for (size_t i = 0; i < path.size(); i++) {
    const Seg& seg = path[i];
    switch (seg.kind) {
      case Seg::Move:
        Done(Point(Room(48), seg.x, seg.y, " m "));
        startX = seg.x, startY = seg.y;
        current = true;
        closed = false;
        break;
      case Seg::Line: lineTo(seg.x, seg.y); break;
      case Seg::Close:
        if (!current || closed) break;
        Text("h\n");
        closed = true;
        break;
      case Seg::ArcMore: break;
      case Seg::Arc: {
        const ArcSeg s = ArcAt(path, &i);
        if (s.rx <= 0 || s.ry <= 0) {
          lineTo(s.cx, s.cy);
          break;
        }
        // Counter-clockwise on the page is the negative direction in y-down
        // space: from -t0 down to -t1, less than a turn further than needed.
        double a1 = -s.t0, a2 = -s.t1;
        if (a2 > a1) {
          a2 = std::fmod(a2 - a1, 2 * M_PI);
          if (a2 > 0) a2 -= 2 * M_PI;
          a2 += a1;
        }
        lineTo(s.cx + s.rx * std::cos(a1), s.cy + s.ry * std::sin(a1));
        const double sweep = a2 - a1;
        if (sweep == 0) break;
        const int pieces = std::max(1, (int)std::ceil(std::fabs(sweep) / PieceTurn(std::max(s.rx, s.ry)) - 1e-9));
        const double step = sweep / pieces, h = 4.0 / 3.0 * std::tan(step / 4);
        for (int k = 0; k < pieces; k++) {
          const double a = a1 + step * k, b = k + 1 == pieces ? a2 : a + step;
          const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
          char* p = Room(160);
          p = Point(p, s.cx + s.rx * (ca - h * sa), s.cy + s.ry * (sa + h * ca), " ");
          p = Point(p, s.cx + s.rx * (cb + h * sb), s.cy + s.ry * (sb - h * cb), " ");
          Done(Point(p, s.cx + s.rx * cb, s.cy + s.ry * sb, " c\n"));
        }
        break;
      }
    }
  }
}

char* RunWriter::Color(char* p, COLORREF c, const char* op) {
  p = PutText(p, Part(GetRValue(c)));
  *p++ = ' ';
  p = PutText(p, Part(GetGValue(c)));
  *p++ = ' ';
  p = PutText(p, Part(GetBValue(c)));
  return PutText(p, op);
}

void RunWriter::Stroking(const Pen& pen, COLORREF color, const std::vector<double>& dashes) {
  State& st = st_;
  const bool thin = pen.width <= 1;
  if (!st.strokeKnown || st.stroke != color) {
    Done(Color(Room(64), color, " RG\n"));
    st.stroke = color;
    st.strokeKnown = true;
  }
  // A cosmetic pen is a hairline, the thinnest line the reader can draw.
  const double width = thin ? 0 : pen.width;
  if (!st.widthKnown || st.width != width) {
    Done(PutText(PutNumber(Room(48), width), " w\n"));
    st.width = width;
    st.widthKnown = true;
  }
  const int cap = thin || pen.cap == PS_ENDCAP_FLAT ? 0 : pen.cap == PS_ENDCAP_SQUARE ? 2 : 1;
  const int join = thin || pen.join == PS_JOIN_MITER ? 0 : pen.join == PS_JOIN_BEVEL ? 2 : 1;
  if (cap != st.cap || join != st.join) {
    char text[32];
    std::snprintf(text, sizeof text, "%d J %d j 10 M\n", cap, join);
    Text(text);
    st.cap = cap;
    st.join = join;
  }
  if (!st.dashKnown || st.dashes != dashes) {
    char* p = Room(16 + dashes.size() * 24);
    *p++ = '[';
    for (size_t i = 0; i < dashes.size(); i++) {
      if (i) *p++ = ' ';
      p = PutNumber(p, dashes[i]);
    }
    Done(PutText(p, "] 0 d\n"));
    st.dashes = dashes;
    st.dashKnown = true;
  }
}

void RunWriter::Filling(COLORREF color) {
  if (st_.fillKnown && st_.fill == color) return;
  Done(Color(Room(64), color, " rg\n"));
  st_.fill = color;
  st_.fillKnown = true;
}

void RunWriter::Shape(const Item& it) {
  Clip(it.clip.get());
  const bool fill = it.fill.kind == Fill::Solid, stroke = !it.pen.none;
  const char* fillOp = it.winding ? "f\n" : "f*\n";
  if (fill) Filling(it.fill.color);
  if (stroke && it.pen.gaps) {
    // Opaque gaps: a solid stroke in the gap colour under the dashes.
    static const std::vector<double> kSolid;
    if (fill) {
      Path(it.path);
      Text(fillOp);
    }
    Stroking(it.pen, it.pen.gapColor, kSolid);
    Path(it.path);
    Text("S\n");
    Stroking(it.pen, it.pen.color, it.pen.dashes);
    Path(it.path);
    Text("S\n");
    return;
  }
  if (stroke) Stroking(it.pen, it.pen.color, it.pen.dashes);
  Path(it.path);
  Text(fill && stroke ? (it.winding ? "B\n" : "B*\n") : fill ? fillOp : "S\n");
}

bool RunWriter::End() {
  Text("Q\n");
  Flush(true);
  bool ok = true;
  for (Piece* p : pieces_) {
    if (p->helper.joinable()) p->helper.join();
    ok = ok && p->ok;
    if (ok) AppendContent(out_, p->part);
    delete p;
  }
  pieces_.clear();
  return ok;
}

// ---- parts of a compressed stream ----

bool PackContent(const uint8_t* p, size_t n, int level, PackedContent& out) {
  z_stream z{};
  if (!TekumaZlibPack().open || deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.data.resize(deflateBound(&z, (uLong)n) + 16);
  out.length = n;
  // zlib counts in 32 bits: long inputs go through in pieces.
  uLong adler = adler32(0, nullptr, 0);
  size_t done = 0;
  z.next_out = out.data.data();
  z.avail_out = (uInt)out.data.size();
  int rc = Z_OK;
  do {
    const size_t take = std::min<size_t>(n - done, 1u << 30);
    adler = adler32(adler, p + done, (uInt)take);
    z.next_in = const_cast<Bytef*>(p + done);
    z.avail_in = (uInt)take;
    done += take;
    // The part ends on a byte boundary and is not the last: parts follow each other.
    rc = deflate(&z, done == n ? Z_SYNC_FLUSH : Z_NO_FLUSH);
  } while (rc == Z_OK && done < n);
  const bool ok = rc == Z_OK && z.avail_in == 0;
  out.data.resize(z.total_out);
  deflateEnd(&z);
  out.adler = (uint32_t)adler;
  return ok;
}

void AppendContent(PackedContent& whole, const PackedContent& part) {
  whole.data.insert(whole.data.end(), part.data.begin(), part.data.end());
  whole.adler = (uint32_t)adler32_combine(whole.adler, part.adler, (z_off_t)part.length);
  whole.length += part.length;
}

std::vector<uint8_t> ZlibStream(const PackedContent& whole) {
  std::vector<uint8_t> out;
  out.reserve(whole.data.size() + 8);
  out.push_back(0x78);
  out.push_back(0x9C);
  out.insert(out.end(), whole.data.begin(), whole.data.end());
  // An empty last block, then the checksum of everything, high byte first.
  out.push_back(0x03);
  out.push_back(0x00);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((uint8_t)(whole.adler >> shift));
  return out;
}

}  // namespace page
}  // namespace gdi_impl
