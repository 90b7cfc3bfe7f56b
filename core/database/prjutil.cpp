/*
 * Helpers that work on the data handed to them and keep no state between calls. They copy record
 * tables, grow a bounding box held as {min x, min y, max x, max y}, measure plain and tabbed text,
 * and round values and angles. The box functions share one protocol: a nonzero init empties the
 * box first, and later calls with init 0 add further shapes to it. Angles are in radians and are
 * compared with a slack of 1e-5.
 */
#include "core/database/prjutil.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/geometry/sge_positions.h"

namespace {

constexpr double kTwoPi = 6.283185307;

// The box starts inside out, so the first point within these bounds sets all four sides.
void Empty(double* box) {
  box[0] = box[1] = 1e10;
  box[2] = box[3] = -1e10;
}

void Widen(double* box, double x, double y) {
  if (x < box[0]) box[0] = x;
  if (y < box[1]) box[1] = y;
  if (x > box[2]) box[2] = x;
  if (y > box[3]) box[3] = y;
}

// Whether the direction angle lies on the arc of a start and signed sweep.
bool OnArc(double angle, double start, double sweep) {
  // A negative sweep becomes the same arc walked forwards from its other end: start 1, sweep -2
  // turns into start 5.283, sweep 2. Angle 0 then lies 1.0 past the start and is on the arc.
  if (sweep < 0.0) {
    start += sweep;
    if (start < -1e-5) start += kTwoPi;
    sweep = -sweep;
  }
  if (sweep >= kTwoPi - 1e-5) return true;
  double d = std::fmod(angle - start, kTwoPi);
  if (d < -1e-5) d += kTwoPi;
  // An angle a hair before the start would measure as nearly a full turn; this brings it back to
  // about zero so that the slack accepts it.
  if (d > kTwoPi - 1e-5) d -= kTwoPi;
  return d >= -1e-5 && d <= sweep + 1e-5;
}

bool Blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

int PRJ_StrEqual(const char* a, const char* b) {
  if (!a || !b) return a == b ? 1 : 0;
  return std::strcmp(a, b) == 0 ? 1 : 0;
}

template <class Table>
static LONG CopyTable(Table* dst, Table* src) {
  if (!dst || !src) return 0;
  LONG n = src->Count();
  dst->Clear();
  dst->Count(0);
  for (LONG i = 0; i < n; ++i) {
    const char* s = src->Ptr(i);
    char* d = dst->Ptr(i);
    if (!s || !d) break;
    std::memcpy(d, s, src->Length());
  }
  return n;
}

LONG PRJ_CopyDim(C_DIM* destination, C_DIM* source) {
  // Records are copied as raw bytes of the source's length, so the destination must have the same
  // record length first. Init takes its block size in bytes, hence the product.
  if (destination && source && destination->Length() != source->Length())
    destination->Init(source->Length(), source->m_perBlock * source->Length());
  return CopyTable(destination, source);
}

LONG PRJ_CopyDimExt(C_DIMEXT* destination, C_DIMEXT* source) {
  if (destination && source && destination->Length() != source->Length())
    destination->Init(source->Length(), source->m_perStep * source->Length(), 1);
  return CopyTable(destination, source);
}

void PRJ_ExtendRectPoint(const double* p, double* box, int init) {
  if (init) Empty(box);
  Widen(box, p[0], p[1]);
}

void PRJ_ExtendRectSegment(const double* s, double* box, int init) {
  if (init) Empty(box);
  Widen(box, s[0], s[1]);
  Widen(box, s[2], s[3]);
}

void PRJ_ExtendRectCircle(const double* c, double* box, int init) {
  if (init) Empty(box);
  Widen(box, c[0] - c[2], c[1] - c[2]);
  Widen(box, c[0] + c[2], c[1] + c[2]);
}

void PRJ_ExtendRectArc(const double* a, double* box, int init) {
  if (init) Empty(box);
  const double cx = a[0], cy = a[1], r = a[2], s = a[3], e = a[4], sweep = a[5];
  Widen(box, cx + r * std::cos(s), cy + r * std::sin(s));
  Widen(box, cx + r * std::cos(e), cy + r * std::sin(e));
  if (OnArc(0.0, s, sweep) && cx + r > box[2]) box[2] = cx + r;
  if (OnArc(kTwoPi / 4, s, sweep) && cy + r > box[3]) box[3] = cy + r;
  if (OnArc(kTwoPi / 2, s, sweep) && cx - r < box[0]) box[0] = cx - r;
  if (OnArc(kTwoPi * 3 / 4, s, sweep) && cy - r < box[1]) box[1] = cy - r;
}

void PRJ_ExtendRectRotated(const double* f, double* box, int init) {
  if (init) Empty(box);
  const double ox = f[0], oy = f[1], angle = f[2], w = f[3], h = f[4];
  const int flags = static_cast<int>(f[5]);
  // The flags say where the anchor sits on the rectangle; without them it is the centre. For w 10,
  // h 4 and anchor 0,0, flags 0 span -5..5 by -2..2, while 0x11 spans 0..10 by -4..0.
  double left = w / 2, right = w / 2, above = h / 2, below = h / 2;
  if (flags & 0x01)
    left = 0, right = w;
  else if (flags & 0x04)
    left = w, right = 0;
  if (flags & 0x10)
    above = 0, below = h;
  else if (flags & 0x40)
    above = h, below = 0;
  const double corners[4][2] = {
      {ox - left, oy + above}, {ox + right, oy + above}, {ox + right, oy - below}, {ox - left, oy - below}};
  for (const auto& c : corners) {
    double x = c[0], y = c[1];
    if (std::fabs(angle) > 0.0) SGE_PosRotPnt_02(ox, oy, c[0], c[1], angle, &x, &y);
    Widen(box, x, y);
  }
}

void PRJ_CountTextSize(const char* text, LONG* bytes, LONG* longestLine, LONG* lines) {
  LONG b = 0, longest = 0, n = 0, line = 0;
  if (text) {
    for (const char* p = text; *p; ++p, ++b) {
      if (*p == '\n') {
        ++n;
        if (line > longest) longest = line;
        line = 0;
      } else if (*p != '\r') {
        ++line;
      }
    }
    if (line > longest) longest = line;
    // A last line without a newline counts only if it has characters: "ab\n" is one line,
    // "ab\r\ncde" is two, with 7 bytes and a longest line of 3.
    if (line > 0) ++n;
  }
  if (bytes) *bytes = b;
  if (longestLine) *longestLine = longest;
  if (lines) *lines = n;
}

void PRJ_CountTableSize(const char* text, LONG* columns, LONG* rows) {
  LONG cols = 0, nrows = 0;
  if (text && *text) {
    LONG fields = 1;
    nrows = 1;
    for (const char* p = text; *p; ++p) {
      // A tab that ends the text or stands before a carriage return opens no further column.
      if (*p == '\t' && p[1] != 0 && p[1] != '\r') ++fields;
      if (*p == '\n') {
        if (fields > cols) cols = fields;
        fields = 1;
        if (p[1] != 0) ++nrows;
      }
    }
    if (fields > cols) cols = fields;
  }
  if (columns) *columns = cols;
  if (rows) *rows = nrows;
}

void PRJ_TableColumnWidths(const char* text, LONG* widths, LONG* total) {
  PRJ_TableColumnWidths(text, widths, total, -1);
}

// Widths count non-blank characters only, so "c d" is 2 wide. Columns without such a character
// keep the caller's value and stay out of the total. A negative maxColumns sets no limit: widths
// then needs room for every column that holds text.
void PRJ_TableColumnWidths(const char* text, LONG* widths, LONG* total, LONG maxColumns) {
  if (total) *total = 0;
  if (!text || !*text || !widths) return;
  std::vector<bool> met;
  LONG col = 0, cell = 0;
  bool fits = true;
  auto commit = [&]() {
    fits = maxColumns < 0 || col < maxColumns;
    if (fits && static_cast<size_t>(col) < met.size() && met[static_cast<size_t>(col)] && cell > widths[col])
      widths[col] = cell;
    cell = 0;
  };
  for (const char* p = text;; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0) {
      commit();
      break;
    }
    if (c == '\t') {
      commit();
      if (p[1] != '\r') ++col;
    } else if (c == '\r') {
      commit();
    } else if (c == '\n') {
      commit();
      col = 0;
    } else if (!Blank(c)) {
      if (maxColumns < 0 || col < maxColumns) {
        if (static_cast<size_t>(col) >= met.size()) met.resize(static_cast<size_t>(col) + 1, false);
        // The first character met in a column clears its width, so the caller need not zero the
        // array.
        if (!met[static_cast<size_t>(col)]) {
          met[static_cast<size_t>(col)] = true;
          widths[col] = 0;
        }
      }
      ++cell;
    }
  }
  LONG sum = 0;
  for (size_t i = 0; i < met.size(); ++i)
    if (met[i]) sum += widths[i];
  if (total) *total = sum;
}

double PRJ_RoundValue(double value, int digits) {
  if (digits == 0) return value;
  double a = std::fabs(value);
  double m, q;
  // Negative digits count decimals, positive ones the place left of the point, 1 being units:
  // 1.236 with -2 gives 1.24, 1250 with 3 gives 1300.
  if (digits < 0) {
    m = std::pow(10.0, -digits);
    q = a * m;
  } else {
    m = std::pow(10.0, digits - 1);
    q = a / m;
  }
  double w = std::floor(q);
  // The small addend lets a half that floating point left just short still round up, away from
  // zero since the sign is put back afterwards.
  if (q - w + 1e-5 > 0.5) w += 1.0;
  double r = digits < 0 ? w / m : w * m;
  return value < 0 ? -r : r;
}

double PRJ_AddAngle(double angle, double value) {
  double s = value + angle;
  // The limit is one turn plus the 1e-5 slack. At most one turn is added or removed, so 6 + 1
  // gives 0.717, but a sum several turns out stays out of range.
  if (s > 6.283195307)
    s -= kTwoPi;
  else if (s < -1e-5)
    s += kTwoPi;
  if (s >= -1e-5 && s < 1e-5) s = 0.0;
  return s;
}
