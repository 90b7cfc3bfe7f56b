// Inside the GDI stand-in: a printed page as the list of what was drawn on
// it, in device units of the printer (the printable area's corner is 0, 0),
// ready to be drawn by any back end at any resolution.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/internal.h"

namespace gdi_impl {
namespace page {

// One piece of outline: a move, a line, an elliptic arc or a close. An arc
// takes three pieces (its centre, then its radii, then its parameter
// angles), so that the pieces of lines, the most of a page, stay small.
struct Seg {
  enum Kind : uint8_t { Move, Line, Arc, Close, ArcMore } kind;
  double x = 0, y = 0;  // Move, Line: the point; Arc: the centre; ArcMore: radii, then angles
};

// An elliptic arc: centre, radii and parameter angles, counter-clockwise on
// the page from t0 to t1.
struct ArcSeg {
  double cx = 0, cy = 0, rx = 0, ry = 0, t0 = 0, t1 = 0;
};
inline void PushArc(std::vector<Seg>& path, const ArcSeg& a) {
  path.push_back(Seg{Seg::Arc, a.cx, a.cy});
  path.push_back(Seg{Seg::ArcMore, a.rx, a.ry});
  path.push_back(Seg{Seg::ArcMore, a.t0, a.t1});
}
// The arc that starts at path[*i] (an Arc piece); *i is left on its last piece.
inline ArcSeg ArcAt(const std::vector<Seg>& path, size_t* i) {
  ArcSeg a;
  a.cx = path[*i].x, a.cy = path[*i].y;
  if (*i + 2 < path.size() && path[*i + 1].kind == Seg::ArcMore && path[*i + 2].kind == Seg::ArcMore) {
    a.rx = path[*i + 1].x, a.ry = path[*i + 1].y;
    a.t0 = path[*i + 2].x, a.t1 = path[*i + 2].y;
    *i += 2;
  }
  return a;
}

struct Pen {
  bool none = true;
  double width = 1;  // device units; a cosmetic pen is one unit
  COLORREF color = 0;
  std::vector<double> dashes;  // on, off, ... (empty: solid)
  bool gaps = false;           // dashed with opaque gaps in gapColor
  COLORREF gapColor = 0;
  int cap = 0;   // PS_ENDCAP_ROUND, _SQUARE, _FLAT
  int join = 0;  // PS_JOIN_ROUND, _BEVEL, _MITER
};

// Pixels of a picture: 0x00RRGGBB, rows top-down.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

struct Fill {
  enum Kind : uint8_t { None, Solid, Hatch, Pattern } kind = None;
  COLORREF color = 0;
  int hatch = 0;
  bool opaqueBack = false;  // hatch gaps in backColor
  COLORREF backColor = 0;
  std::shared_ptr<const Picture> pattern;
  double orgX = 0, orgY = 0;  // brush origin, device units
};

// How an item meets what is already on the page.
enum class Blend : uint8_t { Copy, Invert, Xor, Multiply, Lighten, Skip };

struct Glyph {
  uint32_t index;  // in the font face
  double x, y;     // pen position on the baseline
  bool turned;     // stood up a quarter to the left in its cell (vertical faces)
};

struct Item {
  enum Kind : uint8_t { Shape, Image, Text } kind = Shape;
  Blend blend = Blend::Copy;
  std::shared_ptr<const std::vector<RECT>> clip;  // device rectangles; null: the whole page
  // Shape
  std::vector<Seg> path;
  bool winding = false;
  Fill fill;
  Pen pen;
  // Image: the picture's part (sx, sy, sw, sh) stretched over (x, y, w, h)
  std::shared_ptr<const Picture> picture;
  double x = 0, y = 0, w = 0, h = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  // Text
  std::string fontFile;
  int fontIndex = 0;
  double ppemX = 0, ppemY = 0, angle = 0;  // angle: radians counter-clockwise
  double ascent = 0, descent = 0;          // device units, for turned glyphs
  bool bold = false, italic = false;
  COLORREF color = 0;
  std::vector<Glyph> glyphs;
};

struct Page {
  std::vector<Item> items;
};

// What the device offers: paper and printable area in device units.
struct Sheet {
  int dpiX = 600, dpiY = 600;
  int physW = 0, physH = 0, offX = 0, offY = 0, horzRes = 0, vertRes = 0;
  int paperW10 = 0, paperH10 = 0;  // the paper in 0.1 mm (0: as the pixels give it)
};

// A print job of a context; the context owns it, so a context deleted in
// the middle of a job takes its job along.
struct JobBase {
  virtual ~JobBase() = default;
};

// The recorder of a printer context: turns every drawing call into items
// of the current page.
std::unique_ptr<Recorder> NewPageRecorder();
// The job of a recording printer context (null when none), and setting it.
JobBase* JobOf(DCObj& dc);
bool SetJob(DCObj& dc, std::unique_ptr<JobBase> job);
// The abort procedure of the context's jobs (SetAbortProc); null for a context that records no pages.
void** AbortSlot(DCObj& dc);
// Makes a printer context record pages.
void AttachPageRecorder(DCObj& dc);
// The page recorded since the last TakePage (empty when the context does not record pages).
Page TakePage(DCObj& dc);
// Drops what was recorded.
void ClearPage(DCObj& dc);

// ---- drawing a page (pdf.cpp) ----
struct Document {
  virtual ~Document() = default;
};
// Starts a PDF document on an open file (the document closes it); null with
// a reason when it cannot be made.
// The document's title (UTF-8) is its name as the job gave it.
std::unique_ptr<Document> OpenPdf(int fd, const std::string& title, std::string& why);
// Adds a page of the sheet; false when the document could not take it.
bool AddPdfPage(Document& doc, const Sheet& sheet, const Page& pg);
// Finishes the file; false when it could not be written whole.
bool ClosePdf(std::unique_ptr<Document> doc, std::string& why);
// The stroke width (PDF units) that stands for a hairline while cairo draws
// a document; no other stroke is this thin.
constexpr double kHairlineMark = 0.0123457;

// ---- content written by this program (pdfcontent.cpp) ----
// Part of a content stream compressed on its own: raw deflate data that
// ends on a byte boundary and is not the last (a sync flush), so that parts
// follow each other in one stream; with the length and Adler-32 of what it holds.
struct PackedContent {
  std::vector<uint8_t> data;
  uint64_t length = 0;
  uint32_t adler = 1;
};
// Compresses n bytes as a part at a zlib level; false without memory.
bool PackContent(const uint8_t* p, size_t n, int level, PackedContent& out);
void AppendContent(PackedContent& whole, const PackedContent& part);
// The parts as one zlib stream.
std::vector<uint8_t> ZlibStream(const PackedContent& whole);

// Whether an item is a plain shape: a path stroked with a pen, filled with
// one colour or both, drawn over the page (its content is written here).
bool PlainShape(const Item& it);
// Whether a page's plain shapes may be written here: square device units,
// a printable area, and nothing that cairo would draw as a picture of the page.
bool RunsWritable(const Sheet& sheet, const Page& pg);

// Writes a run of plain shapes as PDF operators in the page's units, within
// `q` and `Q`, compressed as it goes: a megabyte at a time, each a part of
// its own, compressed beside the writing on further processors.
class RunWriter {
 public:
  RunWriter(const Sheet& sheet, PackedContent& out);
  ~RunWriter();
  RunWriter(const RunWriter&) = delete;
  RunWriter& operator=(const RunWriter&) = delete;
  void Shape(const Item& it);
  // The run whole in `out`; false without memory.
  bool End();

 private:
  struct State {
    bool strokeKnown = false, fillKnown = false, widthKnown = false, dashKnown = false;
    COLORREF stroke = 0, fill = 0;
    double width = 0;
    int cap = -1, join = -1;
    std::vector<double> dashes;
    const std::vector<RECT>* clip = nullptr;
  };
  struct Piece;
  void Begin();
  void Clip(const std::vector<RECT>* clip);
  void Path(const std::vector<Seg>& path);
  void Stroking(const Pen& pen, COLORREF color, const std::vector<double>& dashes);
  void Filling(COLORREF color);
  // Hands the bytes written so far to the compression: to a helper when
  // one is free, else (and for the last piece, which is waited for
  // anyway) packed here at once rather than waiting.
  void Flush(bool last = false);
  // Room for k more bytes; Done(p) takes what was written up to p.
  char* Room(size_t k);
  void Done(char* p) { n_ = (size_t)(p - buf_.data()); }
  void Text(const char* s);
  static char* Point(char* p, double x, double y, const char* op);
  static char* Color(char* p, COLORREF c, const char* op);

  const Sheet& sheet_;
  PackedContent& out_;
  std::vector<char> buf_;
  size_t n_ = 0;
  int helpers_ = 0;             // processors beside this one
  std::vector<Piece*> pieces_;  // in order; those of helpers may be running
  State st_;
};

// ---- the finished document (pdffinish.cpp) ----
// Where a run of the page belongs, cairo fills a square of this side (PDF
// units) near the printable area's corner: the smallest a path of cairo
// holds, which no drawing reaches (device units are far larger).
constexpr double kRunMarkSide = 1.0 / 256;
struct Run {
  PackedContent content;
  double markX = 0, markY = 0;  // the marker's corner, PDF units from the paper's top left
};
// Rewrites the content streams of cairo's finished document: strokes of the
// mark width become hairlines (when `hairlines`), and the markers of runs,
// in the order of the document, become the runs. False with the reason
// when the document is not laid out as cairo writes one or the markers do
// not match the runs.
bool FinishContent(std::vector<uint8_t>& pdf, bool hairlines, const std::vector<Run>& runs, std::string& why);
// Draws the page as a PNG picture at dpi (the whole paper, white outside the printable area).
bool WritePagePng(const Sheet& sheet, const Page& pg, int dpi, const std::string& linuxPath, std::string& why);

}  // namespace page

// The virtual printer's capabilities under a device mode (null: its defaults).
DeviceCaps VirtualPrinterCaps(const DEVMODEA* mode);

}  // namespace gdi_impl
