// Pattern hatching of closed outlines: the lines, arcs and circles of a
// pattern's format lines repeated over a lattice of cells that covers the
// outline, cut to its inside, drawn through the current window or stored in
// the current prim.
#include "core/display/hatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/outline.h"
#include "core/database/styletables.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/display/plotrun.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_path.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"

namespace {

constexpr double kTwoPi = 6.283185307;
constexpr double kTol = 1e-5;
// Points of one cut of a line and pieces of one cut of an arc.
constexpr int kCutPoints = 100;
// Cell numbers beyond this cannot be walked (nor held in an int).
constexpr double kMaxCellIndex = 1e7;

// The lattice of a pattern over an outline.
struct Lattice {
  double f = 1.0;                       // size factor
  double ox = 0.0, oy = 0.0;            // origin
  double r = 0.0;                       // rotation
  double dx = 0.0, dy = 0.0, of = 0.0;  // pitches and row shift, scaled
  bool colsOn = false, rowsOn = false;
  int colFirst = 0, colLast = 0, rowFirst = 0, rowLast = 0;

  void Turn(double* x, double* y) const {
    if (std::fabs(r) <= kTol) return;
    const double c = std::cos(r), s = std::sin(r);
    const double px = *x - ox, py = *y - oy;
    *x = ox + px * c - py * s;
    *y = oy + px * s + py * c;
  }
  double RowShift(int j) const { return colsOn ? std::fmod(j * of, dx) : 0.0; }
};

// A range of cell numbers two cells beyond the box each side; false when it
// cannot be walked.
bool CellRange(bool on, double lo, double hi, double origin, double pitch, int* first, int* last) {
  *first = *last = 0;
  if (!on) return true;
  double a = std::trunc((lo - origin) / pitch - 2.0), b = std::trunc((hi - origin) / pitch + 2.0);
  if (a > b) std::swap(a, b);  // a negative pitch walks the other way
  if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > kMaxCellIndex || std::fabs(b) > kMaxCellIndex)
    return false;
  *first = int(a);
  *last = int(b);
  return true;
}

struct Joins {
  bool vertical = false, horizontal = false;
};

// Whether a LINE joins with itself from row to row (vertical, unshifted
// rows) or from column to column (horizontal): the cell does not change the
// answer, so it is found once.
Joins JoinsOf(const Lattice& L, double a, double b, double c, double d, double rawOffset) {
  Joins j;
  const double f = L.f;
  j.vertical =
      std::fabs(rawOffset) < kTol && std::fabs(a * f - c * f) < kTol && std::fabs(d * f - (L.dy + b * f)) < kTol;
  j.horizontal = std::fabs(b * f - d * f) < kTol && std::fabs(c * f - (L.dx + a * f)) < kTol;
  return j;
}

// The outline as the path functions cut it. Outlines come with their runs
// joined piece to piece (a line after an arc starts at the arc's end, a run
// closes back to its first point); the path functions join only vertex to
// vertex. So the joins become edges and elliptic arcs their division
// points. Circles and ellipses stay as they are: the path functions count
// the inside of any of them as inside, so a circle inside a hatched figure
// is hatched over, not left as a hole.
class CutOutline {
 public:
  explicit CutOutline(CAD_OutlinePath* out) : m_out(out) { m_out->Clear(); }

  bool Build(int n, const char* kinds, const double* values) {
    long at = 0;
    for (int i = 0; i < n; ++i) {
      const int size = GEO_PathEntrySize(kinds[i]);
      if (size == 0) return false;
      const double* v = values + at;
      at += size;
      switch (kinds[i]) {
        case CAD_PATH_VERTEX:
        case CAD_PATH_SPLINE_POINT: Vertex(v[0], v[1]); break;
        case CAD_PATH_ARC: {
          const double sx = v[0] + v[2] * std::cos(v[3]), sy = v[1] + v[2] * std::sin(v[3]);
          Reach(sx, sy);
          // The arc functions take starts within one turn only.
          double start = std::fmod(v[3], kTwoPi);
          if (start < 0) start += kTwoPi;
          m_out->AddArc(v[0], v[1], v[2], start, std::max(-kTwoPi, std::min(kTwoPi, v[4])));
          m_x = v[0] + v[2] * std::cos(v[3] + v[4]);
          m_y = v[1] + v[2] * std::sin(v[3] + v[4]);
          m_placed = false;
          break;
        }
        case CAD_PATH_CIRCLE:
          Close();
          m_out->AddCircle(v[0], v[1], v[2]);
          break;
        case CAD_PATH_ELLIPSE_ARC: {
          int m = kDivisions;
          if (SGE_SplitEArc_02(v[0], v[1], v[2], v[3], v[4], v[5], v[6], &m, m_x2, m_y2) != 0) break;
          for (int k = 0; k < m && k < kDivisions + 2; ++k) Vertex(m_x2[k], m_y2[k]);
          break;
        }
        case CAD_PATH_ELLIPSE:
          Close();
          m_out->AddEllipse(v[0], v[1], v[2], v[3], v[4]);
          break;
      }
    }
    Close();
    return true;
  }

 private:
  static constexpr int kDivisions = 360;

  bool Apart(double x, double y) const { return std::fabs(x - m_x) > kTol || std::fabs(y - m_y) > kTol; }
  // An edge from where the run stands to (x, y); the start of a run.
  void Reach(double x, double y) {
    if (!m_have) {
      m_have = true;
      m_fx = m_x = x, m_fy = m_y = y;
      m_placed = false;
      return;
    }
    if (!Apart(x, y)) return;
    if (!m_placed) m_out->AddVertex(m_x, m_y);
    m_out->AddVertex(x, y);
    m_x = x, m_y = y;
    m_placed = true;
  }
  void Vertex(double x, double y) {
    Reach(x, y);
    if (!m_placed) {
      m_out->AddVertex(x, y);
      m_x = x, m_y = y;
      m_placed = true;
    }
  }
  void Close() {
    if (m_have) Reach(m_fx, m_fy);
    m_have = false;
  }

  CAD_OutlinePath* m_out;
  bool m_have = false, m_placed = false;
  double m_x = 0, m_y = 0, m_fx = 0, m_fy = 0;
  double m_x2[kDivisions + 2], m_y2[kDivisions + 2];
};

// The lattice of a pattern over an outline's box (lo, hi, mid) at size
// factor f and rotation r; its cell ranges are set apart.
Lattice LatticeFor(const CAD_PatternStruct& pat, double f, double r, const double* lo, const double* hi,
                   const double* mid) {
  Lattice L;
  L.f = f;
  const unsigned place = pat.Place;
  if (place & 0x1) L.ox = pat.StartX * f;
  if (place & 0x2) L.ox = lo[0];
  if (place & 0x4) L.ox = mid[0];
  if (place & 0x8) L.ox = hi[0];
  if (place & 0x10) L.oy = pat.StartY * f;
  if (place & 0x20) L.oy = lo[1];
  if (place & 0x40) L.oy = mid[1];
  if (place & 0x80) L.oy = hi[1];
  L.r = r;
  L.dx = pat.RepeatX * f;
  L.dy = pat.RepeatY * f;
  L.of = pat.OffsetX * f;
  L.colsOn = std::fabs(pat.RepeatX) > kTol && L.dx != 0.0;
  L.rowsOn = std::fabs(pat.RepeatY) > kTol && L.dy != 0.0;
  return L;
}

// A box (x0, y0, x1, y1) as the lattice sees it: the box itself, or when
// the lattice is turned the box of its corners turned back about the
// lattice origin.
void LatticeBox(const Lattice& L, double x0, double y0, double x1, double y1, double* b) {
  b[0] = x0, b[1] = y0, b[2] = x1, b[3] = y1;
  if (std::fabs(L.r) <= kTol) return;
  Lattice back = L;
  back.r = -L.r;
  b[0] = b[1] = 1e10;
  b[2] = b[3] = -1e10;
  const double cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
  for (int k = 0; k < 4; ++k) {
    double x = cx[k], y = cy[k];
    back.Turn(&x, &y);
    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
  }
}

// The cell ranges over a box in lattice space; false when they cannot be
// walked.
bool SetRanges(Lattice* L, const double* b) {
  return CellRange(L->colsOn, b[0], b[2], L->ox, L->dx, &L->colFirst, &L->colLast) &&
         CellRange(L->rowsOn, b[1], b[3], L->oy, L->dy, &L->rowFirst, &L->rowLast);
}

// The cuts the format lines of a pattern id need over the lattice's
// ranges, before anything is drawn; with reach, also how far a format line
// reaches from its cell's corner.
double CutsOver(CAD_FileData& file, int16_t id, const CAD_PatternStruct& pat, const Lattice& L, double* reach) {
  const double cols = double(L.colLast) - L.colFirst + 1, rows = double(L.rowLast) - L.rowFirst + 1;
  const double f = L.f;
  double cuts = 0.0;
  CAD_PatFormStruct line;
  if (file.StartFormatData(id) != 0) return cuts;
  while (file.GetFormatData(&line) == 0) {
    const double a = file.FormatValue(&pat, &line, 1), b = file.FormatValue(&pat, &line, 2),
                 c = file.FormatValue(&pat, &line, 3), d = file.FormatValue(&pat, &line, 4);
    if (line.Kind == 1) {
      Joins j = JoinsOf(L, a, b, c, d, pat.OffsetX);
      cuts += j.vertical ? cols : j.horizontal ? rows : cols * rows;
      if (reach) *reach = std::max(*reach, (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d)) * std::fabs(f));
    } else if (line.Kind == 2 || line.Kind == 3) {
      cuts += cols * rows;
      if (reach) *reach = std::max(*reach, (std::fabs(a) + std::fabs(b) + std::fabs(c)) * std::fabs(f));
    }
  }
  return cuts;
}

// The lattice walk: every format line of the pattern id in every cell of
// the lattice's ranges, cut by the outline (cn, ck, cv), and each piece
// whose middle lies inside it handed on: onLine(x1, y1, x2, y2) and
// onArc(cx, cy, radius, start, end, sweep).
template <class OnLine, class OnArc>
void WalkLattice(CAD_FileData& file, int16_t id, const CAD_PatternStruct& pat, const Lattice& L, int cn, const char* ck,
                 const double* cv, OnLine onLine, OnArc onArc) {
  double xs[kCutPoints], ys[kCutPoints];
  double starts[kCutPoints], ends[kCutPoints], sweeps[kCutPoints];
  // An outline of edges alone and its greatest x and y. A line wholly to
  // the right of it or above it (the lattice reaches two cells beyond the
  // outline on every side) meets no edge within the cut's tolerance (a
  // few thousandths), and the middle of such a piece tests outside: the
  // rays of the point test go right and up, away from every edge. So
  // nothing of it would be drawn, and it is not cut.
  bool edgesOnly = cn > 0;
  double maxX = -1e300, maxY = -1e300;
  for (int k = 0; k < cn && edgesOnly; ++k) {
    if (ck[k] != CAD_PATH_VERTEX) {
      edgesOnly = false;
      break;
    }
    maxX = std::max(maxX, cv[2 * k]);
    maxY = std::max(maxY, cv[2 * k + 1]);
  }
  auto cutLine = [&](double x1, double y1, double x2, double y2) {
    if (edgesOnly) {
      const double lowX = std::min(x1, x2), lowY = std::min(y1, y2);
      const double margin = 0.01 + 1e-9 * (std::fabs(lowX) + std::fabs(lowY) + std::fabs(maxX) + std::fabs(maxY));
      if (lowX > maxX + margin || lowY > maxY + margin) return;
    }
    double p1[2] = {x1, y1}, p2[2] = {x2, y2};
    int m = 0;
    if (GEO_InterLinPath(p1, p2, cn, ck, cv, &m, xs, ys, kCutPoints) != 0) return;
    for (int k = 0; k + 1 < m; ++k) {
      double c[2] = {(xs[k] + xs[k + 1]) / 2, (ys[k] + ys[k + 1]) / 2};
      if (GEO_PntInPath(c, cn, ck, cv)) onLine(xs[k], ys[k], xs[k + 1], ys[k + 1]);
    }
  };
  auto cutArc = [&](double cx, double cy, double radius, double start, double sweep) {
    double c[2] = {cx, cy};
    int m = 0;
    if (GEO_InterArcPath(c, radius, start, sweep, cn, ck, cv, &m, starts, ends, sweeps, kCutPoints) != 0) return;
    for (int k = 0; k < m; ++k) {
      const double a = starts[k] + sweeps[k] / 2;
      double p[2] = {cx + radius * std::cos(a), cy + radius * std::sin(a)};
      if (GEO_PntInPath(p, cn, ck, cv)) onArc(cx, cy, radius, starts[k], ends[k], sweeps[k]);
    }
  };

  const double f = L.f;
  CAD_PatFormStruct line;
  if (file.StartFormatData(id) != 0) return;
  while (file.GetFormatData(&line) == 0) {
    const double a = file.FormatValue(&pat, &line, 1), b = file.FormatValue(&pat, &line, 2),
                 c = file.FormatValue(&pat, &line, 3), d = file.FormatValue(&pat, &line, 4),
                 e = file.FormatValue(&pat, &line, 5);
    if (line.Kind == 1) {
      const Joins joins = JoinsOf(L, a, b, c, d, pat.OffsetX);
      for (int j = L.rowFirst; j <= L.rowLast; ++j) {
        const double rowY = L.oy + j * L.dy;
        const double shift = L.RowShift(j);
        const bool rowsJoined = j == L.rowFirst && joins.vertical;
        for (int i = L.colFirst; i <= L.colLast; ++i) {
          const double cellX = L.ox + shift + i * L.dx;
          double sx = cellX + a * f, sy = rowY + b * f, ex = cellX + c * f, ey = rowY + d * f;
          // A line that continues into the next row (or column) is cut
          // once across all of them.
          if (rowsJoined) ey = L.oy + (L.rowLast + 2) * L.dy + b * f;
          const bool colsJoined = i == L.colFirst && joins.horizontal;
          if (colsJoined) ex = L.ox + shift + (L.colLast + 2) * L.dx + a * f;
          L.Turn(&sx, &sy);
          L.Turn(&ex, &ey);
          cutLine(sx, sy, ex, ey);
          if (colsJoined) break;
        }
        if (rowsJoined) break;
      }
    } else if (line.Kind == 2 || line.Kind == 3) {
      const double start = line.Kind == 2 ? d : 0.0, sweep = line.Kind == 2 ? e : kTwoPi;
      for (int j = L.rowFirst; j <= L.rowLast; ++j) {
        const double rowY = L.oy + j * L.dy;
        const double shift = L.RowShift(j);
        for (int i = L.colFirst; i <= L.colLast; ++i) {
          double cx = L.ox + shift + i * L.dx + a * f, cy = rowY + b * f;
          L.Turn(&cx, &cy);
          cutArc(cx, cy, c * f, GEO_SumAngle(start, L.r), sweep);
        }
      }
    }
  }
}

// The pieces of a screen hatching kept with the prim (by project and point
// start), so that a repaint of the view, at any zoom, draws them again
// without the lattice walk: cutting every lattice line by the outline is
// most of a hatched prim's paint. A piece list is used only when every
// input of the walk is the same as when it was made (the outline, the
// pattern's fields the lattice reads, its format lines, the scales and the
// angle), so an edit of any of them makes it again; only the user-interface
// thread paints, as the outline kept above says.
//
// Each prim's inputs and pieces lie in one block of a single arena, found
// through an open-addressed table of keys: a repaint looks a hatched prim
// up among thousands while the picture's memory has pushed the table out
// of the caches, and a block read in order costs one miss where a map node
// and the lists it points to cost one each.
class HatchMemo {
 public:
  struct Key {
    const void* file;
    LONG start;
  };
  // The inputs of a walk and the pieces it cut, as a walk gathers them.
  struct Walk {
    int16_t pattern = 0;
    double a = 0, b = 0, angle = 0;
    double lattice[6] = {};  // StartX, StartY, RepeatX, RepeatY, OffsetX, Angle
    uint16_t place = 0;
    char sizeType = 0;
    std::vector<char> kinds;
    std::vector<double> values;
    std::vector<CAD_PatFormStruct> forms;
    // Pieces in walk order: 0 a line (4 values), 1 an arc (6 values).
    std::vector<char> pieceKinds;
    std::vector<double> pieces;
  };
  // The pieces of a kept walk, in place in the arena until the next Keep.
  struct Pieces {
    const char* kinds;
    size_t count;
    const double* values;
  };

  // The pieces kept under the key when the walk's inputs are its own;
  // compared where they lie, so that a hit copies nothing.
  bool Find(const Key& key, CAD_FileData& file, int16_t pattern, const CAD_PatternStruct& pat, int n, const char* kinds,
            const double* values, double a, double b, double angle, Pieces* out) {
    const Slot* slot = Lookup(key);
    if (!slot || !slot->at) return false;
    const double* block = &m_arena[slot->at - 1];
    Head h;
    std::memcpy(&h, block, sizeof h);
    const double lattice[6] = {pat.StartX, pat.StartY, pat.RepeatX, pat.RepeatY, pat.OffsetX, pat.Angle};
    if (h.pattern != pattern || !Bits(h.a, a) || !Bits(h.b, b) || !Bits(h.angle, angle) ||
        std::memcmp(h.lattice, lattice, sizeof lattice) != 0 || h.place != pat.Place || h.sizeType != pat.SizeType ||
        h.kinds != uint32_t(n))
      return false;
    const double* keptValues = block + kHead;
    const double* keptPieces = keptValues + h.values;
    const char* bytes = reinterpret_cast<const char*>(keptPieces + h.pieces);
    const char* keptForms = bytes;
    const char* keptKinds = keptForms + size_t(h.forms) * sizeof(CAD_PatFormStruct);
    if (std::memcmp(keptKinds, kinds, size_t(n)) != 0 ||
        std::memcmp(keptValues, values, size_t(h.values) * sizeof(double)) != 0)
      return false;
    // The same kinds take the same number of values.
    size_t k = 0;
    CAD_PatFormStruct line;
    if (file.StartFormatData(pattern) == 0)
      for (; file.GetFormatData(&line) == 0; ++k)
        if (k >= h.forms || std::memcmp(keptForms + k * sizeof line, &line, sizeof line) != 0) return false;
    if (k != h.forms) return false;
    *out = Pieces{keptKinds + n, h.pieceKinds, keptPieces};
    return true;
  }

  void Keep(const Key& key, const Walk& walk) {
    const size_t bytes = walk.forms.size() * sizeof(CAD_PatFormStruct) + walk.kinds.size() + walk.pieceKinds.size();
    const size_t size = kHead + walk.values.size() + walk.pieces.size() + (bytes + 7) / 8;
    if (size > kMaxValues) return;
    // Past the bound every kept list goes: prims deleted leave theirs.
    if (m_live + size > kMaxValues) Clear();
    Slot* slot = Lookup(key);
    if (slot && slot->at) {
      const size_t old = BlockSize(slot->at - 1);
      m_live -= old;
      m_dead += old;
      slot->at = 0;
    }
    // Blocks replaced by edits are dropped once they outweigh the rest.
    if (m_dead > m_live && m_dead > kMinDead) Compact();
    if (!slot || slot->file != key.file || slot->start != key.start) slot = Insert(key);
    const size_t at = m_arena.size();
    m_arena.resize(at + size);
    double* block = &m_arena[at];
    Head h;
    h.pattern = walk.pattern;
    h.place = walk.place;
    h.sizeType = walk.sizeType;
    h.kinds = uint32_t(walk.kinds.size());
    h.values = uint32_t(walk.values.size());
    h.forms = uint32_t(walk.forms.size());
    h.pieceKinds = uint32_t(walk.pieceKinds.size());
    h.pieces = uint32_t(walk.pieces.size());
    h.a = walk.a, h.b = walk.b, h.angle = walk.angle;
    std::memcpy(h.lattice, walk.lattice, sizeof h.lattice);
    std::memcpy(block, &h, sizeof h);
    double* v = block + kHead;
    if (!walk.values.empty()) std::memcpy(v, walk.values.data(), walk.values.size() * sizeof(double));
    v += walk.values.size();
    if (!walk.pieces.empty()) std::memcpy(v, walk.pieces.data(), walk.pieces.size() * sizeof(double));
    char* c = reinterpret_cast<char*>(v + walk.pieces.size());
    if (!walk.forms.empty()) std::memcpy(c, walk.forms.data(), walk.forms.size() * sizeof(CAD_PatFormStruct));
    c += walk.forms.size() * sizeof(CAD_PatFormStruct);
    if (!walk.kinds.empty()) std::memcpy(c, walk.kinds.data(), walk.kinds.size());
    c += walk.kinds.size();
    if (!walk.pieceKinds.empty()) std::memcpy(c, walk.pieceKinds.data(), walk.pieceKinds.size());
    slot->at = uint32_t(at + 1);
    m_live += size;
  }

 private:
  // A block's head; its values, pieces, format lines, kinds and piece kinds
  // follow it.
  struct Head {
    int16_t pattern;
    uint16_t place;
    char sizeType;
    uint32_t kinds, values, forms, pieceKinds, pieces;
    double a, b, angle;
    double lattice[6];
  };
  static constexpr size_t kHead = (sizeof(Head) + 7) / 8;
  // A slot of the table; at is the block's place in the arena plus one, 0
  // for none.
  struct Slot {
    const void* file;
    LONG start;
    uint32_t at;
  };
  static constexpr size_t kMaxValues = size_t(8) << 20;  // 64 MB of values
  static constexpr size_t kMinDead = size_t(1) << 16;
  static bool Bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

  size_t BlockSize(size_t at) const {
    Head h;
    std::memcpy(&h, &m_arena[at], sizeof h);
    const size_t bytes = size_t(h.forms) * sizeof(CAD_PatFormStruct) + h.kinds + h.pieceKinds;
    return kHead + h.values + h.pieces + (bytes + 7) / 8;
  }
  size_t Home(const Key& key) const {
    uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(key.file)) * 0x9e3779b97f4a7c15ull ^ uint32_t(key.start);
    x *= 0xbf58476d1ce4e5b9ull;
    return size_t(x >> 32) & (m_slots.size() - 1);
  }
  // The slot of the key, or the empty one where it would go; null while the
  // table is empty.
  Slot* Lookup(const Key& key) {
    if (m_slots.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
      Slot& s = m_slots[i];
      if (!s.file || (s.file == key.file && s.start == key.start)) return &s;
    }
  }
  // A slot for a key not in the table, the table grown when half full.
  Slot* Insert(const Key& key) {
    if ((m_used + 1) * 2 > m_slots.size()) {
      std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2), Slot{nullptr, 0, 0});
      old.swap(m_slots);
      m_used = 0;
      for (const Slot& s : old)
        if (s.file) *Lookup(Key{s.file, s.start}) = s, ++m_used;
    }
    Slot* s = Lookup(key);
    s->file = key.file;
    s->start = key.start;
    s->at = 0;
    ++m_used;
    return s;
  }
  void Clear() {
    m_slots.clear();
    m_arena.clear();
    m_used = m_live = m_dead = 0;
  }
  // The live blocks moved together, in the order of the table.
  void Compact() {
    std::vector<double> arena;
    arena.reserve(m_live);
    for (Slot& s : m_slots) {
      if (!s.at) continue;
      const size_t at = s.at - 1, size = BlockSize(at);
      s.at = uint32_t(arena.size() + 1);
      arena.insert(arena.end(), m_arena.begin() + ptrdiff_t(at), m_arena.begin() + ptrdiff_t(at + size));
    }
    m_arena.swap(arena);
    m_dead = 0;
  }

  std::vector<Slot> m_slots;  // a power of two of them
  std::vector<double> m_arena;
  size_t m_used = 0, m_live = 0, m_dead = 0;
};

}  // namespace

double CAD_FileData::FormatValue(const CAD_PatternStruct* pattern, const CAD_PatFormStruct* line, int n) {
  if (!pattern || !line || n < 1 || n > 5) return 0.0;
  switch (line->Const[n - 1]) {
    case 0: return line->Value[n - 1];
    case 1: return pattern->RepeatX;
    case 2: return pattern->RepeatY;
    case 3: return pattern->RepeatX / 2;
    case 4: return pattern->RepeatY / 2;
    case 5: return pattern->OffsetX;
    default: return 0.0;
  }
}

LONG CAD_FileData::StartFormatData(int16_t formatId) { return m_patterns.StartFormatData(formatId); }

LONG CAD_FileData::GetFormatData(CAD_PatFormStruct* out) { return m_patterns.GetFormatData(out); }

void CAD_FileData::PaintHatching(const CAD_PrimRec* prim, int n, const char* kinds, const double* values, double A,
                                 double B, double angle, int record) {
  CAD_WindowData* w = CurWindow;
  if (!prim || n <= 0 || !kinds || !values || (!record && !w)) return;
  CAD_PatternStruct pat;
  GetPatternOrDefault(&pat, prim->Pattern);

  // The walk's inputs, to find the pieces kept from an earlier paint.
  static HatchMemo memo;
  static HatchMemo::Walk inputs;
  const HatchMemo::Key key{this, prim->PointStart};
  // A piece drawn through the window.
  // Seen whole in a paint a piece goes to the device at once, as the
  // buffer's flush would send it.
  const bool seen = w && CurGdi && !w->m_recordMode && !w->IsPlotSuppressed();
  auto drawLine = [w, seen](double x1, double y1, double x2, double y2) {
    w->ResetPolyBuffer();
    const double xs[2] = {x1, x2}, ys[2] = {y1, y2};
    if (seen && CAD_PlotSeenRun(*w, xs, ys, 2)) return;
    w->PolyMoveTo(x1, y1);
    w->PolyLineTo(x2, y2);
    w->FlushPolyBuffer();
  };
  auto drawArc = [w](double cx, double cy, double radius, double start, double end, double sweep) {
    w->ResetPolyBuffer();
    w->DrawArc(cx, cy, radius, start, end, sweep);
    w->FlushPolyBuffer();
  };
  if (!record) {
    HatchMemo::Pieces kept;
    if (memo.Find(key, *this, prim->Pattern, pat, n, kinds, values, A, B, angle, &kept)) {
      const double* v = kept.values;
      for (size_t i = 0; i < kept.count; ++i) {
        if (seen) {
          w->ResetPolyBuffer();
          const size_t drawn = CAD_PlotSeenLines(*w, kept.kinds + i, v, kept.count - i);
          i += drawn;
          v += 4 * drawn;
          if (i == kept.count) break;
        }
        if (kept.kinds[i] == 0) {
          drawLine(v[0], v[1], v[2], v[3]);
          v += 4;
        } else {
          drawArc(v[0], v[1], v[2], v[3], v[4], v[5]);
          v += 6;
        }
      }
      return;
    }
    inputs.pattern = prim->Pattern;
    inputs.a = A, inputs.b = B, inputs.angle = angle;
    const double lattice[6] = {pat.StartX, pat.StartY, pat.RepeatX, pat.RepeatY, pat.OffsetX, pat.Angle};
    std::memcpy(inputs.lattice, lattice, sizeof lattice);
    inputs.place = pat.Place;
    inputs.sizeType = pat.SizeType;
    inputs.kinds.assign(kinds, kinds + n);
    long size = 0;
    for (int i = 0; i < n; ++i) size += GEO_PathEntrySize(kinds[i]);
    inputs.values.assign(values, values + size);
    inputs.forms.clear();
    CAD_PatFormStruct line;
    if (StartFormatData(prim->Pattern) == 0)
      while (GetFormatData(&line) == 0) inputs.forms.push_back(line);
    inputs.pieceKinds.clear();
    inputs.pieces.clear();
  }

  double lo[2], hi[2], mid[2];
  if (GEO_BoxPath(n, kinds, values, lo, hi, mid) != 0) return;
  static CAD_OutlinePath cut;
  if (!CutOutline(&cut).Build(n, kinds, values)) return;
  if (StartFormatData(prim->Pattern) != 0) return;

  Lattice L = LatticeFor(pat, pat.SizeType == 2 ? B : (A != 0 ? B / A : B),
                         GEO_SumAngle(pat.Angle / 360.0 * kTwoPi, angle), lo, hi, mid);
  double box[4];
  LatticeBox(L, lo[0], lo[1], hi[0], hi[1], box);
  double reach = 0.0;
  const bool whole = SetRanges(&L, box);
  bool cutWhole = true;
  if (!whole || CutsOver(*this, prim->Pattern, pat, L, &reach) > CAD_HATCH_MAX_CUTS) {
    cutWhole = false;
    // Too much to cut over the whole outline: on a screen only what can be
    // seen is cut, the lattice lines of the cells that reach the view (the
    // origin stays where the whole outline puts it, so the pieces are the
    // same as the whole hatching's). Printing, metafiles and records want
    // the whole hatching, and a view that cannot hold it draws nothing.
    if (record || w->m_recordMode || w->m_printing) return;
    if (!whole) CutsOver(*this, prim->Pattern, pat, L, &reach);  // the reach, whatever the range
    const double margin = reach + std::fabs(L.dx) + std::fabs(L.dy);
    double vx0 = std::max(lo[0], w->m_viewRect[0] - margin), vy0 = std::max(lo[1], w->m_viewRect[1] - margin);
    double vx1 = std::min(hi[0], w->m_viewRect[2] + margin), vy1 = std::min(hi[1], w->m_viewRect[3] + margin);
    if (!(vx0 <= vx1 && vy0 <= vy1)) return;  // nothing of the outline in view
    LatticeBox(L, vx0, vy0, vx1, vy1, box);
    if (!SetRanges(&L, box) || CutsOver(*this, prim->Pattern, pat, L, nullptr) > CAD_HATCH_MAX_CUTS) return;
  }

  WalkLattice(
      *this, prim->Pattern, pat, L, cut.Count(), cut.Kinds(), cut.Values(),
      [&](double x1, double y1, double x2, double y2) {
        if (record) {
          DrawMove(x1, y1);
          DrawLineTo(x2, y2);
        } else {
          if (cutWhole) {
            inputs.pieceKinds.push_back(0);
            inputs.pieces.insert(inputs.pieces.end(), {x1, y1, x2, y2});
          }
          drawLine(x1, y1, x2, y2);
        }
      },
      [&](double cx, double cy, double radius, double start, double end, double sweep) {
        if (record) {
          DrawArc(cx, cy, radius, start, end, sweep);
        } else {
          if (cutWhole) {
            inputs.pieceKinds.push_back(1);
            inputs.pieces.insert(inputs.pieces.end(), {cx, cy, radius, start, end, sweep});
          }
          drawArc(cx, cy, radius, start, end, sweep);
        }
      });
  // Only the whole hatching is kept: the part cut to a view depends on it.
  if (!record && cutWhole) memo.Keep(key, inputs);
}

// The hidden-line processing's hatching: the same walk with the pattern's
// own angle, a size factor of the drawing layer's scale for print-size
// patterns and 1 for real-size ones, and the pieces kept for cutting by
// the prim's partners instead of drawn. A lattice too large to cut adds
// nothing, as it draws nothing outside a screen.
void CAD_FileData::HideHatching(const CAD_PrimRec* prim, int n, const char* kinds, const double* values, double scale,
                                std::vector<CAD_HidePiece>* pieces) {
  if (!prim || !pieces || n <= 0 || !kinds || !values) return;
  CAD_PatternStruct pat;
  GetPatternOrDefault(&pat, prim->Pattern);
  double lo[2], hi[2], mid[2];
  if (GEO_BoxPath(n, kinds, values, lo, hi, mid) != 0) return;
  static CAD_OutlinePath cut;
  if (!CutOutline(&cut).Build(n, kinds, values)) return;
  if (StartFormatData(prim->Pattern) != 0) return;
  Lattice L =
      LatticeFor(pat, pat.SizeType == 2 ? scale : 1.0, GEO_SumAngle(pat.Angle / 360.0 * kTwoPi, 0.0), lo, hi, mid);
  double box[4];
  LatticeBox(L, lo[0], lo[1], hi[0], hi[1], box);
  if (!SetRanges(&L, box) || CutsOver(*this, prim->Pattern, pat, L, nullptr) > CAD_HATCH_MAX_CUTS) return;
  WalkLattice(
      *this, prim->Pattern, pat, L, cut.Count(), cut.Kinds(), cut.Values(),
      [&](double x1, double y1, double x2, double y2) {
        pieces->push_back({11, {x1, y1, x2, y2, 0.0, 0.0}});
      },
      [&](double cx, double cy, double radius, double start, double end, double sweep) {
        pieces->push_back({12, {cx, cy, radius, start, end, sweep}});
      });
}

LONG CAD_FileData::DrawHatching(double angle) {
  const LONG cur = m_curPrim;
  CAD_PrimRec* target = cad::At<CAD_PrimRec>(m_prims, cur);
  if (cur < 0 || !target) return 0;
  const bool hatchedBefore = (target->Flags & PRIM_HATCHING) != 0;
  target->Flags |= PRIM_HATCHING;
  CAD_PrimRec prim = *target;

  // The prim's layer from the window, except in a reference project (or
  // without a window), whose layers the window does not hold.
  CAD_LayerRec layer{}, draw{};
  bool ownLayer = (this == CurReferFile) || !CurWindow || CurWindow->GetLayer(&layer, prim.Layer) < 0;
  if (ownLayer && GetLayerAt(&layer, prim.Layer) < 0) {
    layer = CAD_LayerRec{};
    layer.Scale = 1.0;
  }
  draw = CurWindow ? CurWindow->DrawLayer() : layer;
  if (draw.Scale == 0.0) draw = layer;
  SetLayerTransform(&draw, &layer);
  CAD_PrimTransform t;
  LONG first = 0, count = 0;
  GetPrimTransform(&prim, &first, &count, &t, 0, 1, 0);

  static CAD_OutlinePath outline;
  static std::vector<double> sx, sy, ox, oy;
  static std::vector<int> work;
  outline.Clear();
  const size_t cap = size_t(std::max<LONG>(count, CAD_SPLINE_POINTS)) + 1;
  if (sx.size() < cap) sx.resize(cap), sy.resize(cap);
  int splineCount = 0;
  double splineStartX = 0, splineStartY = 0;
  double firstX = 0, firstY = 0, endX = 0, endY = 0;
  bool haveFirst = false;
  CAD_DrawElement el;
  for (LONG k = 0; k < count; ++k) {
    CAD_PointRec rec;
    if (!cad::Get(m_points, first + k, rec)) continue;
    LONG cursor = first + k;
    t.Cursor = first + k;
    const char kind =
        ApplyPrimTransformForPaint(&t, &rec, &cursor, &el, nullptr, &splineCount, sx.data(), sy.data(), int(sx.size()));
    const double* e = el.E;
    bool closedCurve = false;
    switch (kind) {
      case 1:
        outline.AddVertex(e[0], e[1]);
        if (!haveFirst) firstX = e[0], firstY = e[1], haveFirst = true;
        break;
      case 2:
        outline.AddVertex(e[2], e[3]);
        endX = e[2], endY = e[3];
        break;
      case 4:
        outline.AddCircle(e[0], e[1], e[2]);
        closedCurve = true;
        break;
      case 5:
        outline.AddArc(e[0], e[1], e[2], e[3], e[5]);
        endX = e[0] + e[2] * std::cos(e[3] + e[5]);
        endY = e[1] + e[2] * std::sin(e[3] + e[5]);
        break;
      case 10:
        outline.AddEllipse(e[0], e[1], e[2], e[3], e[4]);
        closedCurve = true;
        break;
      case 11:
        // An elliptic arc bounds the outline as an arc does.
        outline.AddEllipseArc(e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
        break;
      case 13: splineStartX = e[0], splineStartY = e[1]; break;
      case 12: {
        const int n = std::min(splineCount, int(sx.size()));
        endX = e[0], endY = e[1];
        if (std::fabs(e[0] - splineStartX) > kTol || std::fabs(e[1] - splineStartY) > kTol || n < 2) break;
        if (n > SGE_SPLINE_MAX) {
          for (int i = 0; i < n; ++i) outline.AddVertex(sx[i], sy[i]);
          break;
        }
        const size_t m = size_t(n) * 10;
        if (ox.size() < m + 1) ox.resize(m + 1), oy.resize(m + 1), work.resize(m + 1);
        if (SGE_CreateSplin_02(n, sx.data(), sy.data(), int(m), ox.data(), oy.data(), work.data()) == 0)
          for (size_t i = 0; i <= m; ++i) outline.AddVertex(ox[i], oy[i]);
        break;
      }
      default: break;
    }
    // Hatching already stored after the outline is not outline: a prim
    // hatched before takes its outline up to where it first closes.
    if (hatchedBefore && kind != 0 &&
        (closedCurve ||
         (haveFirst && kind != 1 && std::fabs(endX - firstX) <= kTol && std::fabs(endY - firstY) <= kTol)))
      break;
  }

  if (!outline.Empty()) {
    if (CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, cur)) p->Flags |= PRIM_HATCHING;
    PaintHatching(&prim, outline.Count(), outline.Kinds(), outline.Values(), layer.Scale, draw.Scale, angle, 1);
    CAD_PrimRec after;
    if (cad::Get(m_prims, cur, after) && (after.Flags & (PRIM_ORIGIN | PRIM_LINK))) {
      for (LONG i = 0; i < m_prims.Count(); ++i) {
        CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
        if (p && p->PointStart == after.PointStart) p->Flags |= PRIM_HATCHING;
      }
    }
  }
  SetCurPrim(cur);
  return 0;
}

int CLI_DrawHatching(double angle) {
  if (!CurFile) return -1;
  return CurFile->DrawHatching(angle);
}
