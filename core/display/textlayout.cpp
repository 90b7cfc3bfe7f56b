// Layout of texts in frames and the measures of a text (the engine behind
// the CLI_Dtp calls of the interface).
//
// The frame is a grid of cells: columns of one character width, rows of one
// row pitch. Other external objects that overlap the frame block cells
// (whole rows, or only the columns they cover); the source lines are then
// poured into the free cells row by row, each line a paragraph.
//
// The grid is never held whole: a huge frame in a tiny font has far more
// cells than any result can show. Each row's cells are made when the row is
// filled, from the list of blocking rectangles, and the filling stops as
// soon as no further row could go into the result.
#include "core/display/textlayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/styletables.h"
#include "core/database/windowdata.h"
#include "platform/base/sjis.h"

namespace {

// A text is walked over at most DTP_TEXT_WALK bytes; one that goes on is
// taken as its first DTP_TEXT_WALK - 1 bytes, cut on a character boundary.
constexpr size_t kTextCut = DTP_TEXT_WALK - 1;
// A row this wide can never go into the result together with its "\r\n".
constexpr int kMaxColumns = int(DTP_RESULT_MAX) - 2;
constexpr double kMaxRows = 1e15;
// Work units (cells made plus rectangles looked at) one layout may spend.
// A layout whose rows still fit into the result needs far less; only rows
// that can no longer be shown are cut off by it.
constexpr double kWorkBudget = 16e6;

// A lead byte and the byte after it form one character when that byte can
// be a trail byte; a control character (CR, LF, tab) never is one.
bool PairAt(const unsigned char* p, size_t i, size_t len) {
  return i + 1 < len && sjis::IsLead(p[i]) && p[i + 1] >= 0x40;
}

int TabStop(int16_t tab) { return tab > 0 ? tab : 1; }

// The part of the text that is measured and laid out.
struct TextSpan {
  const unsigned char* p = nullptr;
  size_t len = 0;
  bool cut = false;  // the text went on beyond the walk
};

TextSpan SpanOf(const char* text) {
  TextSpan s;
  s.p = reinterpret_cast<const unsigned char*>(text);
  const size_t walked = strnlen(text, DTP_TEXT_WALK);
  if (walked < DTP_TEXT_WALK) {
    s.len = walked;
    return s;
  }
  s.cut = true;
  size_t n = 0;
  while (n < kTextCut) {
    const size_t step = PairAt(s.p, n, walked) ? 2 : 1;
    if (n + step > kTextCut) break;
    n += step;
  }
  s.len = n;
  return s;
}

// Walks the lines of a span. The unfinished last line of a cut text is
// left out, as it is not known where it ends.
class LineWalker {
 public:
  explicit LineWalker(const TextSpan& s) : s_(s) {}
  bool Next(const unsigned char** begin, size_t* length) {
    const size_t start = pos_;
    size_t i = pos_;
    while (i < s_.len) {
      const unsigned char c = s_.p[i];
      if (c == '\r' || c == '\n') {
        *begin = s_.p + start;
        *length = i - start;
        ++i;
        if (i < s_.len && s_.p[i] == '\n') ++i;
        pos_ = i;
        return true;
      }
      i += PairAt(s_.p, i, s_.len) ? 2 : 1;
    }
    pos_ = s_.len;
    if (start < s_.len && !s_.cut) {
      *begin = s_.p + start;
      *length = s_.len - start;
      return true;
    }
    return false;
  }

 private:
  TextSpan s_;
  size_t pos_ = 0;
};

// Tab expansion of one line into out (when given), at most cap bytes, never
// ending inside a double-byte character. Returns the expanded length.
size_t Expand(const unsigned char* line, size_t len, int stop, size_t cap, std::string* out) {
  if (out) out->clear();
  size_t col = 0;
  for (size_t i = 0; i < len;) {
    if (line[i] == '\t') {
      size_t spaces = size_t(stop) - col % size_t(stop);
      if (col + spaces > cap) spaces = cap - col;
      if (out) out->append(spaces, ' ');
      col += spaces;
      if (col >= cap) break;
      ++i;
      continue;
    }
    const size_t step = PairAt(line, i, len) ? 2 : 1;
    if (col + step > cap) break;
    if (out) out->append(reinterpret_cast<const char*>(line + i), step);
    col += step;
    i += step;
  }
  return col;
}

void RowsAndColumns(const char* text, int16_t tab, int* rows, int* columns) {
  int r = 0, c = 0;
  if (text) {
    LineWalker lines(SpanOf(text));
    const unsigned char* b = nullptr;
    size_t n = 0;
    while (lines.Next(&b, &n)) {
      ++r;
      c = std::max(c, int(Expand(b, n, TabStop(tab), DTP_LINE_MAX, nullptr)));
    }
  }
  if (rows) *rows = r;
  if (columns) *columns = c;
}

double DrawLayerScale() {
  CAD_WindowData* w = CurWindow;
  CAD_LayerRec l;
  if (w && w->GetLayer(&l, w->GetDrawLayer()) == 0) return l.Scale;
  return 1.0;
}

// The font with the id, else font 1, of the current project (the system's
// table without one); all zero when neither exists.
CAD_FontStruct FontOf(int16_t id) {
  CAD_FontStruct f;
  std::memset(&f, 0, sizeof f);
  if (CurFile) {
    CurFile->GetFontOrDefault(&f, id);
  } else if (SystemFontTable.Get(&f, id) != 0) {
    SystemFontTable.Get(&f, 1);
  }
  return f;
}

void BlockSize(int16_t font, double columns, double rows, double* width, double* height) {
  const CAD_FontStruct f = FontOf(font);
  double w = columns * f.Width, h = rows * f.LineSpace;
  if (f.SizeType != 2) {
    // A layer without a usable scale leaves the size as it is.
    const double s = CurWindow ? DrawLayerScale() : 1.0;
    if (s > 0 && std::isfinite(s)) {
      w /= s;
      h /= s;
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

// ----- The layout ----------------------------------------------------------

// Cells another object blocks: rows r0..r1, columns c0..c1-1.
struct Block {
  int64_t r0, r1;
  int c0, c1;
};

// Cell states of one row.
constexpr uint8_t kBlocked = 0, kFree = 1, kPairFree = 2;  // kPairFree: the next one is free too

enum class Align { Left, Center, Right, Distributed };

Align AlignOf(uint32_t format) {
  if (format & DTP_LEFT) return Align::Left;
  if (format & DTP_CENTER) return Align::Center;
  if (format & DTP_RIGHT) return Align::Right;
  return Align::Distributed;
}

struct Layout {
  int C = 0;      // columns
  int64_t R = 0;  // rows
  double w = 0;   // character width
  double pitch = 0;
  uint32_t format = 0;
  std::vector<Block> blocks;

  // Work arrays, kept between calls.
  std::vector<uint8_t> state;
  std::vector<int> cover;
  std::string line, row, redo;
  std::vector<uint32_t> chars;  // offsets of the line's characters, and its end

  char* out = nullptr;
  size_t used = 0;
};

Layout& Work() {
  static Layout work;
  return work;
}

char* ResultBuffer() {
  static char result[DTP_RESULT_MAX];
  return result;
}

bool In(double v, double lo, double hi) { return v >= lo && v <= hi; }

// The objects other than the laid-out one that overlap the frame.
void CollectBlocks(Layout& L, LONG ownId, double xmin, double ymin, double xmax, double ymax) {
  L.blocks.clear();
  if (!(L.format & (DTP_FLOW_ROWS | DTP_FLOW_CELLS))) return;
  const LONG count = CurFile->CountExternal();
  for (LONG id = 1; id <= count; ++id) {
    if (id == ownId) continue;
    double a, b, c, d;
    if (CurFile->GetExternalTextRect(id, &a, &b, &c, &d) != 0) continue;
    const double oxmin = std::min(a, c), oxmax = std::max(a, c);
    const double oymin = std::min(b, d), oymax = std::max(b, d);
    const bool yMeets =
        In(oymin, ymin, ymax) || In(oymax, ymin, ymax) || In(ymin, oymin, oymax) || In(ymax, oymin, oymax);
    const bool xMeets =
        In(oxmin, xmin, xmax) || In(oxmax, xmin, xmax) || In(xmin, oxmin, oxmax) || In(xmax, oxmin, oxmax);
    const bool counts = ((In(oxmin, xmin, xmax) || In(oxmax, xmin, xmax)) && yMeets) ||
                        ((In(oymin, ymin, ymax) || In(oymax, ymin, ymax)) && xMeets);
    if (!counts) continue;
    double c0 = std::trunc((oxmin - xmin) / L.w), c1 = std::trunc((oxmax - xmin) / L.w) + 1;
    double r0 = std::trunc((ymax - oymax) / L.pitch), r1 = std::trunc((ymax - oymin) / L.pitch);
    if (std::isnan(c0) || std::isnan(c1) || std::isnan(r0) || std::isnan(r1)) continue;
    if (c0 < 0) c0 = 0;
    if (c1 > L.C) c1 = L.C;
    if (r0 < 0) r0 = 0;
    if (r1 > double(L.R - 1)) r1 = double(L.R - 1);
    if (L.format & DTP_FLOW_ROWS) {
      c0 = 0;
      c1 = L.C;
    }
    if (!(c0 < c1) || !(r0 <= r1)) continue;
    L.blocks.push_back(Block{int64_t(r0), int64_t(r1), int(c0), int(c1)});
  }
}

// Makes the cell states of row r; returns its usable count. A column that
// several objects cover lowers the count once for each.
int64_t MakeRow(Layout& L, int64_t r) {
  L.state.assign(size_t(L.C), kFree);
  L.cover.assign(size_t(L.C) + 1, 0);
  int64_t usable = L.C;
  bool any = false;
  for (const Block& b : L.blocks) {
    if (r < b.r0 || r > b.r1) continue;
    ++L.cover[size_t(b.c0)];
    --L.cover[size_t(b.c1)];
    usable -= b.c1 - b.c0;
    any = true;
  }
  if (any) {
    int depth = 0;
    for (int c = 0; c < L.C; ++c) {
      depth += L.cover[size_t(c)];
      if (depth > 0) L.state[size_t(c)] = kBlocked;
    }
  }
  for (int c = 0; c + 1 < L.C; ++c)
    if (L.state[size_t(c)] != kBlocked && L.state[size_t(c) + 1] != kBlocked) L.state[size_t(c)] = kPairFree;
  return usable;
}

size_t CharLenAt(const Layout& L, size_t j) { return L.chars[j + 1] - L.chars[j]; }

void Put(const Layout& L, std::string& row, int col, size_t j) {
  std::memcpy(&row[size_t(col)], L.line.data() + L.chars[j], CharLenAt(L, j));
}

// Fills characters first.. to the right from column from, while columns
// remain; at most count characters. Returns the characters placed.
size_t FillRight(const Layout& L, std::string& row, int from, size_t first, size_t count) {
  size_t j = first;
  const size_t end = first + count;
  for (int col = from; j < end && col < L.C;) {
    const uint8_t s = L.state[size_t(col)];
    if (s == kBlocked) {
      ++col;
    } else if (CharLenAt(L, j) == 1) {
      Put(L, row, col, j++);
      ++col;
    } else if (s == kPairFree) {
      Put(L, row, col, j++);
      col += 2;
    } else {
      ++col;  // no room for both halves: the character waits
    }
  }
  return j - first;
}

// Fills the characters from the last, from the row's last column to the
// left. true when all count characters went in.
bool FillFromRight(const Layout& L, std::string& row, size_t first, size_t count) {
  size_t left = count;
  for (int col = L.C - 1; left > 0 && col >= 0;) {
    const size_t j = first + left - 1;
    if (L.state[size_t(col)] == kBlocked) {
      --col;
    } else if (CharLenAt(L, j) == 1) {
      Put(L, row, col, j);
      --left;
      --col;
    } else if (col >= 1 && L.state[size_t(col) - 1] == kPairFree) {
      Put(L, row, col - 1, j);
      --left;
      col -= 2;
    } else {
      --col;
    }
  }
  return left == 0;
}

// Spreads the characters over the row with a gap after each one, from
// column 0. true when all count characters went in.
bool FillDistributed(const Layout& L, std::string& row, size_t first, size_t count, int64_t usable, int64_t n) {
  const int64_t gap = count >= 2 ? (usable - n) / int64_t(count - 1) : 0;
  size_t j = first;
  const size_t end = first + count;
  for (int64_t col = 0; j < end && col < L.C;) {
    const uint8_t s = L.state[size_t(col)];
    const size_t len = CharLenAt(L, j);
    if (s != kBlocked && (len == 1 || s == kPairFree)) {
      Put(L, row, int(col), j++);
      col += int64_t(len) + gap;
    } else {
      col += 1 + gap;
    }
  }
  return j == end;
}

bool Covered(const Layout& L, int64_t r) {
  for (const Block& b : L.blocks)
    if (b.r0 <= r && r <= b.r1) return true;
  return false;
}

// The first row after r that other objects cover differently, or R.
int64_t NextBand(const Layout& L, int64_t r) {
  int64_t next = L.R;
  for (const Block& b : L.blocks) {
    if (b.r0 > r) next = std::min(next, b.r0);
    if (b.r0 <= r && r <= b.r1) next = std::min(next, b.r1 + 1);
  }
  return next;
}

// Appends a row and its "\r\n" when both still fit; a row that does not is
// left out, and a shorter one later may still go in.
void Emit(Layout& L, const std::string& row) {
  if (L.used + row.size() + 2 >= DTP_RESULT_MAX) return;
  std::memcpy(L.out + L.used, row.data(), row.size());
  L.used += row.size();
  L.out[L.used++] = '\r';
  L.out[L.used++] = '\n';
  L.out[L.used] = '\0';
}

// No later row can go into the result: an empty row needs two bytes, and
// only distributed rows can be empty.
bool ResultFull(const Layout& L, Align align) {
  if (L.used + 2 >= DTP_RESULT_MAX) return true;
  return align != Align::Distributed && L.used + size_t(L.C) + 2 >= DTP_RESULT_MAX;
}

void Fill(Layout& L, const TextSpan& span, int stop) {
  const Align align = AlignOf(L.format);
  const bool left = (L.format & DTP_LEFT) != 0;
  const int rowCost = L.C + int(L.blocks.size()) + 1;
  double work = 0;
  int64_t r = 0;
  LineWalker lines(span);
  const unsigned char* b = nullptr;
  size_t n = 0;
  while (r < L.R && !ResultFull(L, align) && lines.Next(&b, &n)) {
    Expand(b, n, stop, DTP_LINE_MAX, &L.line);
    L.chars.clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(L.line.data());
    for (size_t i = 0; i < L.line.size(); i += PairAt(p, i, L.line.size()) ? 2 : 1) L.chars.push_back(uint32_t(i));
    L.chars.push_back(uint32_t(L.line.size()));
    const size_t total = L.chars.size() - 1;

    const int64_t s = r;  // the paragraph's first row
    size_t next = 0;      // first character not placed yet
    int64_t remaining = int64_t(L.line.size());
    for (; r < L.R; ++r) {
      if (ResultFull(L, align)) return;
      int k = 0;
      if (left && (((L.format & DTP_INDENT_FIRST) && r == s) ||
                   (!(L.format & DTP_INDENT_FIRST) && (L.format & DTP_INDENT_NEXT) && r > s)))
        k = 1;
      if (k >= L.C) k = 0;
      // The columns the rest of the paragraph needs in this row.
      const int64_t need = remaining + k;
      size_t placed = 0;
      size_t rowLength = size_t(L.C);
      if (L.used + size_t(L.C) + 2 >= DTP_RESULT_MAX && !Covered(L, r)) {
        // A full-width row can no longer go in, and no object covers this
        // one: only how far the paragraph gets matters, and whether the
        // row is an empty one.
        for (int64_t col = k; next + placed < total;) {
          const size_t len = CharLenAt(L, next + placed);
          if (col + int64_t(len) > L.C) break;
          col += int64_t(len);
          ++placed;
        }
        work += double(L.blocks.size() + placed + 1);
        if (align == Align::Distributed && need == 0) {
          L.row.clear();
          Emit(L, L.row);
          rowLength = 0;
        }
      } else {
        if ((work += rowCost) > kWorkBudget) return;
        const int64_t usable = MakeRow(L, r);
        L.row.assign(size_t(L.C), ' ');
        placed = FillRight(L, L.row, k, next, total - next);
        if (!left && need < usable) {
          // The last row of the paragraph, aligned: the same characters again.
          if (align == Align::Distributed && need == 0) {
            L.row.clear();
          } else {
            L.redo.assign(size_t(L.C), ' ');
            bool done = false;
            if (align == Align::Center)
              done = FillRight(L, L.redo, int((L.C - need) / 2), next, placed) == placed;
            else if (align == Align::Right)
              done = FillFromRight(L, L.redo, next, placed);
            else
              done = FillDistributed(L, L.redo, next, placed, usable, need);
            // Characters that do not all fit the aligned way stay left-aligned.
            if (done) L.row.swap(L.redo);
          }
        }
        Emit(L, L.row);
        rowLength = L.row.size();
      }
      remaining -= int64_t(L.chars[next + placed] - L.chars[next]);
      next += placed;
      // The paragraph ends with its last character placed (not when its
      // rest merely looks short enough: an indent or a covered column could
      // leave an empty row behind or a character out), and the next one
      // starts on the next row.
      if (next >= total) {
        ++r;
        break;
      }
      // A later row of the paragraph that took nothing and no longer goes
      // into the result: the rows after it under the same objects would be
      // the same (all covered, or too narrow for a double-byte character),
      // so the paragraph goes on where the objects change.
      if (placed == 0 && r > s && L.used + rowLength + 2 >= DTP_RESULT_MAX) r = NextBand(L, r) - 1;
    }
  }
}

}  // namespace

// ----- The entries ---------------------------------------------------------

namespace dtp {

int ExpandTabs(int16_t tab, const char* in, char* out) {
  if (!out) return 0;
  if (!in) {
    out[0] = '\0';
    return 0;
  }
  const size_t len = std::strlen(in);
  std::string expanded;
  Expand(reinterpret_cast<const unsigned char*>(in), len, TabStop(tab), DTP_TAB_OUT_MAX - 1, &expanded);
  std::memcpy(out, expanded.data(), expanded.size());
  out[expanded.size()] = '\0';
  return int(expanded.size());
}

void CountRowsColumns(const char* text, int16_t tab, int* rows, int* columns) {
  RowsAndColumns(text, tab, rows, columns);
}

void TextBlockSize(const char* text, int16_t font, int16_t tab, double* width, double* height) {
  int rows = 0, columns = 0;
  RowsAndColumns(text, tab, &rows, &columns);
  BlockSize(font, columns, rows, width, height);
}

void BlockSizeOf(int16_t font, int16_t columns, int16_t rows, double* width, double* height) {
  BlockSize(font, columns, rows, width, height);
}

char* LayoutText(LONG externalId, char* text, uint32_t format, int16_t font, int16_t tab,
                 const ExternalRectStruct* frame) {
  if (!text || !*text) return text;
  Layout& L = Work();
  L.out = ResultBuffer();
  L.out[0] = '\0';
  L.used = 0;
  if (!CurFile || !CurWindow || !frame) return L.out;

  const CAD_FontStruct f = FontOf(font);
  double w = f.Width, spacing = f.LineSpace, height = f.Size;
  if (f.SizeType == 2) {
    const double scale = DrawLayerScale();
    w *= scale;
    spacing *= scale;
    height *= scale;
  }
  const double frameW = std::fabs(frame->x1 - frame->x2), frameH = std::fabs(frame->y1 - frame->y2);
  const double pitch = frameH > spacing ? spacing : height;
  if (!(w > 0) || !(pitch > 0)) return L.out;
  const double cols = std::trunc(frameW / w), rows = std::trunc(frameH / pitch);
  if (!(cols >= 1) || !(rows >= 1)) return L.out;
  L.C = cols >= kMaxColumns ? kMaxColumns : int(cols);
  L.R = rows >= kMaxRows ? int64_t(kMaxRows) : int64_t(rows);
  L.w = w;
  L.pitch = pitch;
  L.format = format;

  CollectBlocks(L, externalId, std::min(frame->x1, frame->x2), std::min(frame->y1, frame->y2),
                std::max(frame->x1, frame->x2), std::max(frame->y1, frame->y2));
  Fill(L, SpanOf(text), TabStop(tab));
  return L.out;
}

}  // namespace dtp
