// Inside the GDI stand-in: fonts realised through fontconfig and FreeType.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/internal.h"

namespace gdi_impl {

// One glyph as a one-bit image, positioned from the pen position on the
// baseline (device pixels, y down), and its advance along the baseline.
struct Glyph {
  int left = 0, top = 0;  // image's top-left relative to the pen position
  int w = 0, h = 0;
  std::vector<uint8_t> bits;  // w * h, 1 = ink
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
  ~RealFont();
  const Glyph& GlyphFor(uint32_t codepoint);
  int Advance(uint32_t codepoint) { return GlyphFor(codepoint).advance; }
};

// The font a context's selected font becomes at its current mapping.
RealFont* Realize(DCObj& dc);
// Next character of a Shift-JIS text: its code point and the bytes it takes.
uint32_t DecodeSjis(const unsigned char* p, int remaining, int* bytes);
// Logical units from device pixels, vertical and horizontal.
int ToLogicalY(const DCState& s, double v);
int ToLogicalX(const DCState& s, double v);

}  // namespace gdi_impl
