// The pieces the DXF writer's files share: a buffer of group lines (every
// line ended by CR LF, reals with six decimals as the C run-time printed
// them, handles left as marks that the run numbers when it puts the buffers
// together), the attributes of the prim being written and its collected
// runs, arcs and ellipses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugins/convix/extent.h"

#include "core/database/records.h"

namespace dxfout {

// Stand for a handle in a buffer; no written value holds a control byte.
// Blocks and entities take the counter's handles in writing order, the
// tables of the R13 form those after them.
constexpr char kHandleMark = '\x01';
constexpr char kTableHandleMark = '\x02';

// Group lines are appended whole into a buffer of its own that grows by
// realloc (the system moves large blocks without copying): a file holds
// millions of them, so a group is one capacity check and plain copies.
class Out {
 public:
  Out() = default;
  Out(Out&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_), marks_(o.marks_) { o.p_ = nullptr, o.n_ = o.cap_ = o.marks_ = 0; }
  Out& operator=(Out&& o) noexcept {
    if (this != &o) {
      Free(p_, cap_);
      p_ = o.p_, n_ = o.n_, cap_ = o.cap_, marks_ = o.marks_;
      o.p_ = nullptr, o.n_ = o.cap_ = o.marks_ = 0;
    }
    return *this;
  }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  ~Out() { Free(p_, cap_); }

  // A line as it stands ("  0", "SECTION").
  void Line(const char* text) { Put(text, std::strlen(text)); }
  template <size_t N>
  void Line(const char (&text)[N]) {
    Put(text, N - 1);
  }
  // Bytes as they stand, line ends included.
  void Raw(const char* text, size_t n) {
    Room(n);
    std::memcpy(p_ + n_, text, n);
    n_ += n;
  }
  // A group code and its text value; control bytes of the value become blanks.
  template <size_t N>
  void Str(const char (&code)[N], const char* value) {
    Put(code, N - 1);
    Value(value ? value : "");
  }
  template <size_t N>
  void Str(const char (&code)[N], const char* value, size_t length) {
    Put(code, N - 1);
    Value(value, length);
  }
  // A group whose value is a literal of the writer's own (no byte to clean).
  template <size_t N, size_t M>
  void Lit(const char (&code)[N], const char (&value)[M]) {
    Room(N + M + 2);
    Append(code, N - 1);
    Append(value, M - 1);
  }
  template <size_t N>
  void Int(const char (&code)[N], int value) {
    Room(N + 16);
    Append(code, N - 1);
    IntValue(value);
  }
  template <size_t N>
  void Real(const char (&code)[N], double value) {
    Room(N + kRealRoom);
    Append(code, N - 1);
    RealValue(value, false);
  }
  // A gap of a line type: "-" before the printed length.
  template <size_t N>
  void NegReal(const char (&code)[N], double value) {
    Room(N + kRealRoom);
    Append(code, N - 1);
    RealValue(value, true);
  }
  // "  5" and a handle numbered when the file is put together.
  void Handle(char mark = kHandleMark) {
    const char h[] = {' ', ' ', '5', '\r', '\n', mark, '\r', '\n'};
    Raw(h, sizeof h);
    ++marks_;
  }
  void Reserve(size_t n) {
    if (n > cap_) Grow(n - n_);
  }
  const char* Data() const { return p_; }
  size_t Size() const { return n_; }
  // The handle marks written (of either kind).
  size_t Marks() const { return marks_; }

 private:
  // Room for a number's line: the fast path's longest, or the formatter's.
  static constexpr size_t kRealRoom = 400;
  void Room(size_t n) {
    if (cap_ - n_ < n) Grow(n);
  }
  void Grow(size_t n);
  // A buffer of a file's size is kept for the next run, its pages left to
  // the system to take back if it needs them; others are freed.
  static void Free(char* p, size_t cap);
  // Text and its line end, room made.
  void Append(const char* text, size_t n) {
    std::memcpy(p_ + n_, text, n);
    p_[n_ + n] = '\r';
    p_[n_ + n + 1] = '\n';
    n_ += n + 2;
  }
  void Put(const char* text, size_t n) {
    Room(n + 2);
    Append(text, n);
  }
  void Value(const char* value) { Value(value, std::strlen(value)); }
  void Value(const char* value, size_t n);
  void IntValue(int value);
  void RealValue(double value, bool negative);
  char* p_ = nullptr;
  size_t n_ = 0, cap_ = 0, marks_ = 0;
};

// Writes text with each handle mark replaced by the next handle
// (DXF_NextHandle) in lower-case hexadecimal; false when a write failed.
bool WriteResolved(std::FILE* f, const Out& text, char mark);

struct Run {
  std::vector<double> xy;  // x, y pairs
  int Count() const { return static_cast<int>(xy.size() / 2); }
};
struct ArcRec {
  double CX, CY, Radius, Start, End;  // counter-clockwise from Start to End
};
struct EllipseRec {
  double CX, CY, AX, AY, Start, Sweep, Eccentricity;  // Sweep 0: whole
};

// What the prim preparation gives.
struct PrimAttr {
  std::string LayerName;
  int ColorNumber = 1;
  std::string LineTypeName;
  short LayerId = 0;
  double LayerScale = 1.0;
};

// What a run looks up once: the base layer's scale, and each font's record
// and style name (the font map is loaded once, at the name check).
void ResetRunCache();
double BaseLayerScale();
struct FontInfo {
  bool found;
  CAD_FontStruct font;
  std::string style;
};
const FontInfo& FontOf(short fontId);

// The collected geometry of one prim in one walk: its first `count` runs
// (kept with their room from prim to prim). A run that took spline points
// is a spline's control points.
struct Collected {
  std::vector<Run> runs;
  std::vector<bool> spline;
  size_t count = 0;
  std::vector<ArcRec> arcs;
  std::vector<EllipseRec> ellipses;
  std::vector<const Run*> plain, splines;  // the writer's sorting of the runs
  Run& NewRun() {
    if (count == runs.size()) {
      runs.emplace_back();
      spline.push_back(false);
    }
    runs[count].xy.clear();
    spline[count] = false;
    return runs[count++];
  }
  void Clear() {
    count = 0;
    arcs.clear();
    ellipses.clear();
  }
};

// The entity writers (walks.cpp).
void WriteLine(Out& o, const PrimAttr& a, double x1, double y1, double x2, double y2);
void WriteCircle(Out& o, const PrimAttr& a, double cx, double cy, double r);
void WritePoint(Out& o, const PrimAttr& a, double x, double y);
void WriteArc(Out& o, const PrimAttr& a, const ArcRec& arc);
// A run of two points as a LINE, of more as a POLYLINE.
void WriteRun(Out& o, const PrimAttr& a, const Run& run);
void WriteRuns(Out& o, const PrimAttr& a, const std::vector<const Run*>& runs);
void WriteChains(Out& o, const PrimAttr& a, const std::vector<const Run*>& runs, const std::vector<ArcRec>& arcs);
// Runs, arcs, ellipses and the spline of a prim, as every walk writes them.
void WriteCollected(Out& o, const PrimAttr& a, Collected& c);

// curves.cpp. The text is changed in place. The font is noted in
// notedFonts (for DXF.FNT, written once a font at the run's end).
int WriteText(Out& o, const PrimAttr& a, char* text, const double* element, short fontId,
              std::vector<short>& notedFonts);
void WriteSpline(Out& o, const PrimAttr& a, const Run& run);
void WriteEllipses(Out& o, const PrimAttr& a, const std::vector<EllipseRec>& ellipses);
// Writes DXF.FNT as one text of each font in notes (in order) would have.
void NoteFonts(const std::vector<short>& notes);
// The style name of a font: its name through the font map.
std::string StyleName(const char* fontName);

// The line type of the first prim written on each layer, by the layer's
// written name.
using LayerLineTypes = std::map<std::string, std::string>;

using Extent = CVX_Extent;

// walks.cpp: BLOCKS and ENTITIES from one output iteration, as pieces in
// the file's order; extent gets the box round every prim written.
void WriteBlocksAndEntities(std::vector<Out>& pieces, LayerLineTypes& layerLineTypes, Extent* extent = nullptr);

}  // namespace dxfout
