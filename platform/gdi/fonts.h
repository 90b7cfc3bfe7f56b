// Inside the GDI stand-in: fonts realised through fontconfig and FreeType.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/internal.h"

namespace gdi_impl {

// One glyph: its advance along the baseline and the box of its ink from the
// pen position on the baseline (device pixels, y down), taken from the
// outline without rendering; and, once asked for and when not too large to
// keep, its one-bit image over that box.
struct Glyph {
  int left = 0, top = 0;  // image's top-left relative to the pen position
  int w = 0, h = 0;
  std::vector<uint8_t> bits;  // w * h, 1 = ink; empty until rendered
  // The same rows as bits (bit x of row y is column x), for glyphs at most
  // 64 pixels wide: a row's ink is found without looking at its blanks.
  std::vector<uint64_t> rowBits;
  bool rendered = false;      // bits (and the box) are those of the rendered image
  double advX = 0, advY = 0;  // rotated advance, device pixels
  int advance = 0;            // unrotated advance, device pixels, rounded
  uint32_t index = 0;         // the glyph of the face drawn for the character
  bool turned = false;        // stood up a quarter to the left (vertical faces)
};

struct RealFont {
  std::string path;
  int faceIndex = 0;
  void* face = nullptr;  // FT_Face
  bool vertical = false;
  bool fixedPitch = false;
  bool japanese = false, mincho = false;
  bool boldSynth = false, italicSynth = false;
  double ppemY = 0, ppemX = 0;
  double angle = 0;  // escapement, radians counter-clockwise
  // Device metrics
  int ascent = 0, descent = 0, intLeading = 0, extLeading = 0, avgWidth = 0, maxWidth = 0;
  int underlinePos = 0, underlineThick = 1, strikePos = 0;
  std::string familyCp932;
  std::unordered_map<uint32_t, Glyph> glyphs;
  // The glyphs of the first code points, once looked up (a drawing's texts
  // are mostly Latin letters and digits; a map's lookup divides): each
  // points into `glyphs`, whose elements stay where they are.
  static constexpr uint32_t kNear = 256;
  Glyph* nearGlyph[kNear] = {};
  ~RealFont();
  // The glyph's metrics: advance, face glyph and ink box; nothing rendered.
  const Glyph& GlyphFor(uint32_t codepoint) {
    if (codepoint < kNear && nearGlyph[codepoint]) return *nearGlyph[codepoint];
    return FindGlyph(codepoint);
  }
  // The same with its image, when the box holds at most kLargestKeptGlyph
  // pixels; a larger glyph keeps no image (draw it through RenderWindow).
  const Glyph& InkFor(uint32_t codepoint);
  // Renders only the part of the glyph inside [x0, x1) x [y0, y1) (device
  // pixels from the pen position, y down) as w * h one-bit cells.
  bool RenderWindow(uint32_t codepoint, int x0, int y0, int x1, int y1, std::vector<uint8_t>& bits);
  int Advance(uint32_t codepoint) { return GlyphFor(codepoint).advance; }
  static constexpr int64_t kLargestKeptGlyph = int64_t(1) << 20;
  // The largest em (device pixels) a font is realised at: larger sizes are
  // clamped, so that every metric stays well inside an int.
  static constexpr double kLargestEm = 1 << 20;

 private:
  const Glyph& FindGlyph(uint32_t codepoint);
  // Glyphs whose box is at most this many pixels each way are rendered
  // when first shaped.
  static constexpr int kInkWhenShaped = 64;
  // Renders the glyph loaded in the face's slot into g's image and box.
  void KeepInk(Glyph& g);
  // Loads the glyph's outline, shaped as it is drawn, into the face's slot
  // (with the face's transform set; the caller resets it) and fills the
  // metrics of g. False when the face cannot give the glyph.
  bool Shape(uint32_t codepoint, Glyph& g, bool& plain);
};

// The font a context's selected font becomes at its current mapping.
RealFont* Realize(DCObj& dc);
// Next character of a Shift-JIS text: its code point and the bytes it takes.
uint32_t DecodeSjis(const unsigned char* p, int remaining, int* bytes);
// Logical units from device pixels, vertical and horizontal.
int ToLogicalY(const DCState& s, double v);
int ToLogicalX(const DCState& s, double v);

}  // namespace gdi_impl
