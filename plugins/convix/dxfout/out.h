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

// Stands for a handle in a buffer; no written value holds a control byte.
// Blocks and entities take the counter's handles in writing order, the
// tables and objects of the R13 form those after them. The byte after the
// mark says which handle: a line end the next one; kParent the next one,
// kept as the owner of the vertices and the SEQEND that follow; or an
// owner's (group 330): kNextBlock the record of the next block in the
// file's order (a BLOCK), kBlock that of the block begun last, kModel the
// model space's, kParentOwner the handle kept by kParent.
constexpr char kHandleMark = '\x01';
constexpr char kParent = 'R';
constexpr char kNextBlock = 'B';
constexpr char kBlock = 'C';
constexpr char kModel = 'M';
constexpr char kParentOwner = 'P';

// Group lines are appended whole into a buffer of its own that grows by
// realloc (the system moves large blocks without copying): a file holds
// millions of them, so a group is one capacity check and plain copies.
class Out {
 public:
  Out() = default;
  // owner: whose entities this buffer holds (kBlock or kModel).
  explicit Out(char owner) : owner_(owner) {}
  Out(Out&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_), marks_(o.marks_), owner_(o.owner_) {
    o.p_ = nullptr, o.n_ = o.cap_ = o.marks_ = 0;
  }
  Out& operator=(Out&& o) noexcept {
    if (this != &o) {
      Free(p_, cap_);
      p_ = o.p_, n_ = o.n_, cap_ = o.cap_, marks_ = o.marks_, owner_ = o.owner_;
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
  // "  5" and a handle numbered when the file is put together (kParent:
  // kept as the owner of the vertices after it).
  void Handle(char kind = '\r') {
    if (kind == '\r') {
      const char h[] = {' ', ' ', '5', '\r', '\n', kHandleMark, '\r', '\n'};
      Raw(h, sizeof h);
    } else {
      const char h[] = {' ', ' ', '5', '\r', '\n', kHandleMark, kind, '\r', '\n'};
      Raw(h, sizeof h);
    }
    ++marks_;
  }
  // "330" and an owner's handle, put in when the file is put together; 0:
  // the owner of this buffer's entities.
  void Owner(char kind = 0) {
    const char h[] = {'3', '3', '0', '\r', '\n', kHandleMark, kind ? kind : owner_, '\r', '\n'};
    Raw(h, sizeof h);
  }
  // A handle written as it stands (the tables and objects of the R13 form).
  template <size_t N>
  void HandleValue(const char (&code)[N], int handle) {
    char hex[16];
    char* p = hex + sizeof hex;
    for (unsigned v = static_cast<unsigned>(handle);; v >>= 4) {
      *--p = "0123456789ABCDEF"[v & 15];
      if (v < 16) break;
    }
    Str(code, p, static_cast<size_t>(hex + sizeof hex - p));
  }
  void Reserve(size_t n) {
    if (n > cap_) Grow(n - n_);
  }
  const char* Data() const { return p_; }
  size_t Size() const { return n_; }
  // The handles asked for (owners not counted).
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
  char owner_ = kBlock;
};

// The owners' handles as the marks name them: the block records in the
// order of the BLOCKS section (the model space's first), the block begun
// last, and the handle kParent kept.
struct Owners {
  std::vector<int> blocks;
  size_t next = 0;
  int block = 0, parent = 0;
};

// Writes text with each handle mark replaced by its handle (the next one,
// DXF_NextHandle, or an owner's) in hexadecimal; false when a write failed.
bool WriteResolved(std::FILE* f, const Out& text, Owners& owners);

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

// The entity writers (walks.cpp). EntityStart writes an entity's type and
// layer; in the R13 form between them its handle (handleKind as Handle
// takes it), its owner (0: the buffer's) and the entity's marker.
void EntityStart(Out& o, const char* type, const std::string& layer, char handleKind = '\r', char owner = 0);
void DXF_WriteLine(Out& o, const PrimAttr& a, double x1, double y1, double x2, double y2);
void DXF_WriteCircle(Out& o, const PrimAttr& a, double cx, double cy, double r);
void DXF_WritePoint(Out& o, const PrimAttr& a, double x, double y);
void DXF_WriteArc(Out& o, const PrimAttr& a, const ArcRec& arc);
void DXF_WriteArcs(Out& o, const PrimAttr& a, const std::vector<ArcRec>& arcs);
// One vertex source of a POLYLINE: a line (x1, y1 to x2, y2) or an arc.
struct SegNode {
  bool arc;
  double x1, y1, x2, y2;
  ArcRec a;
};
void DXF_WritePolyline(Out& o, const PrimAttr& a, const std::vector<SegNode>& nodes);
// The VERTEX records and the SEQEND of a POLYLINE.
void DXF_WriteVertices(Out& o, const PrimAttr& a, const std::vector<SegNode>& nodes);
// A run of two points as a LINE, of more as a POLYLINE.
void WriteRun(Out& o, const PrimAttr& a, const Run& run);
void DXF_WriteRuns(Out& o, const PrimAttr& a, const std::vector<const Run*>& runs);
void DXF_WriteChains(Out& o, const PrimAttr& a, const std::vector<const Run*>& runs, const std::vector<ArcRec>& arcs);
// Runs, arcs, ellipses and the spline of a prim, as every walk writes them.
void WriteCollected(Out& o, const PrimAttr& a, Collected& c);

// curves.cpp. The text is changed in place. The font is noted in
// notedFonts (for DXF.FNT, written once a font at the run's end).
int DXF_WriteText(Out& o, const PrimAttr& a, char* text, const double* element, short fontId,
                  std::vector<short>& notedFonts);
void DXF_WriteSpline(Out& o, const PrimAttr& a, const Run& run);
void DXF_WriteEllipses(Out& o, const PrimAttr& a, const std::vector<EllipseRec>& ellipses);
// Writes DXF.FNT as one text of each font in notes (in order) would have.
void NoteFonts(const std::vector<short>& notes);
// The style name of a font: its name through the font map.
std::string StyleName(const char* fontName);

// The line type of the first prim written on each layer, by the layer's
// written name.
using LayerLineTypes = std::map<std::string, std::string>;

using Extent = CVX_Extent;

// The handles of the R13 form's tables and objects, written as they
// stand: they follow the blocks' and entities', whose count the walk gives.
struct HeadHandles {
  int next = 1;
  int Take() { return next++; }
};

// One element as the core's output gave it: its kind, its text (kind 5;
// -1 none) and where its values start in OutputPrims::values (as many as
// its kind carries).
struct Element {
  short kind;
  int text;
  uint32_t at;
};
// One prim of the output iteration: whether its data could be read and
// whether it passed the preparation (a hidden layer or an invisible style
// writes nothing), its attributes (OutputPrims::attrs), font, whether its
// object is a part, and its elements.
struct OutputPrim {
  bool started = false, written = false, part = false;
  short font = 0;
  uint32_t attr = 0;
  size_t first = 0, count = 0;
};
// Prims that share a layer, colour and line style share their attributes.
struct OutputPrims {
  std::vector<OutputPrim> prims;
  std::vector<PrimAttr> attrs;
  std::vector<Element> elements;
  std::vector<double> values;
  std::vector<std::string> texts;
  const double* Values(const Element& e) const { return values.data() + e.at; }
};
// Reads the current project's output prims once, from the drawing origin
// on (nothing when the output cannot start); extent gets the box round
// every prim written, layerLineTypes each layer's first line type.
void ReadOutputPrims(OutputPrims& prims, LayerLineTypes& layerLineTypes, Extent* extent = nullptr);
// The names of the blocks the last BLOCKS section wrote after the two
// spaces' (the R13 form's block records), in order.
const std::vector<std::string>& BlockNames();

}  // namespace dxfout

// writer.cpp: HEADER (with the extents of what the walk wrote, and in the
// R13 form the handle seed and an empty CLASSES section) and TABLES (the
// R13 form's tables every reader looks for, and LTYPE, LAYER and STYLE:
// each layer with the line type of its first prim written).
void DXF_WriteHeader(dxfout::Out& o, const dxfout::Extent& extent, int handleSeed);
void DXF_WriteTables(dxfout::Out& o, const dxfout::LayerLineTypes& layerLineTypes, dxfout::HeadHandles& h,
                     const std::vector<std::string>& blockNames, dxfout::Owners& owners, const dxfout::Extent& extent);
void DXF_WriteLineTypes(dxfout::Out& o, dxfout::HeadHandles& h);
void DXF_WriteLayers(dxfout::Out& o, const dxfout::LayerLineTypes& lineTypes, dxfout::HeadHandles& h);
void DXF_WriteTextStyles(dxfout::Out& o, dxfout::HeadHandles& h);

// walks.cpp: BLOCKS (the hatching and dimension blocks, then the part
// blocks) and ENTITIES (the blocks' references, then the ordinary
// entities), each walk going through the prims read once; the block lists
// connect a block to its reference.
void DXF_WriteBlocks(dxfout::Out& o, const dxfout::OutputPrims& prims);
void DXF_WriteAnonBlocks(dxfout::Out& o, const dxfout::OutputPrims& prims);
void DXF_WritePartBlocks(dxfout::Out& o, const dxfout::OutputPrims& prims);
void DXF_WriteEntities(dxfout::Out& o, const dxfout::OutputPrims& prims);
void DXF_WritePrims(dxfout::Out& o, const dxfout::OutputPrims& prims);
void DXF_ReleaseBlockLists();
// what 2: the written name of layer id into out (char[256]); 1: the line
// type of line style id (char[256]); 3: the colour number of colour id
// (int*). Looked up once a run.
void DXF_ResolveAttribute(int what, short id, void* out);
