// Fonts: Windows face names resolved through aliases and fontconfig, sizes
// as Windows computes them from a logical font, glyphs from FreeType, and
// the metric and enumeration calls.
#include "platform/gdi/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/base/encoding.h"
#include "platform/kernel/lazylib.h"

// FreeType and fontconfig opened at the first font realised or face
// resolved (see lazylib.h); where they cannot be opened no face is found.
#define TEKUMA_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_Face)                    \
  X(FT_Get_Char_Index)               \
  X(FT_Get_Sfnt_Table)               \
  X(FT_Init_FreeType)                \
  X(FT_Load_Char)                    \
  X(FT_Load_Glyph)                   \
  X(FT_New_Face)                     \
  X(FT_Outline_Embolden)             \
  X(FT_Outline_Get_Bitmap)           \
  X(FT_Outline_Get_CBox)             \
  X(FT_Outline_Translate)            \
  X(FT_Render_Glyph)                 \
  X(FT_Set_Char_Size)                \
  X(FT_Set_Transform)

namespace {

TEKUMA_LAZY_LIBRARY(FreeTypeLib, TekumaFreeType, "libfreetype.so.6", TEKUMA_FREETYPE_FUNCTIONS)

}  // namespace

#define FT_Done_Face TekumaFreeType().FT_Done_Face
#define FT_Get_Char_Index TekumaFreeType().FT_Get_Char_Index
#define FT_Get_Sfnt_Table TekumaFreeType().FT_Get_Sfnt_Table
#define FT_Init_FreeType TekumaFreeType().FT_Init_FreeType
#define FT_Load_Char TekumaFreeType().FT_Load_Char
#define FT_Load_Glyph TekumaFreeType().FT_Load_Glyph
#define FT_New_Face TekumaFreeType().FT_New_Face
#define FT_Outline_Embolden TekumaFreeType().FT_Outline_Embolden
#define FT_Outline_Get_Bitmap TekumaFreeType().FT_Outline_Get_Bitmap
#define FT_Outline_Get_CBox TekumaFreeType().FT_Outline_Get_CBox
#define FT_Outline_Translate TekumaFreeType().FT_Outline_Translate
#define FT_Render_Glyph TekumaFreeType().FT_Render_Glyph
#define FT_Set_Char_Size TekumaFreeType().FT_Set_Char_Size
#define FT_Set_Transform TekumaFreeType().FT_Set_Transform

#define TEKUMA_FONTCONFIG_FUNCTIONS(X) \
  X(FcConfigSubstitute)                \
  X(FcDefaultSubstitute)               \
  X(FcFini)                            \
  X(FcFontList)                        \
  X(FcFontMatch)                       \
  X(FcFontSetDestroy)                  \
  X(FcInit)                            \
  X(FcObjectSetBuild)                  \
  X(FcObjectSetDestroy)                \
  X(FcPatternAddString)                \
  X(FcPatternCreate)                   \
  X(FcPatternDestroy)                  \
  X(FcPatternGetInteger)               \
  X(FcPatternGetString)

namespace {

TEKUMA_LAZY_LIBRARY(FontconfigLib, TekumaFontconfig, "libfontconfig.so.1", TEKUMA_FONTCONFIG_FUNCTIONS)

}  // namespace

#define FcConfigSubstitute TekumaFontconfig().FcConfigSubstitute
#define FcDefaultSubstitute TekumaFontconfig().FcDefaultSubstitute
#define FcFini TekumaFontconfig().FcFini
#define FcFontList TekumaFontconfig().FcFontList
#define FcFontMatch TekumaFontconfig().FcFontMatch
#define FcFontSetDestroy TekumaFontconfig().FcFontSetDestroy
#define FcInit TekumaFontconfig().FcInit
#define FcObjectSetBuild TekumaFontconfig().FcObjectSetBuild
#define FcObjectSetDestroy TekumaFontconfig().FcObjectSetDestroy
#define FcPatternAddString TekumaFontconfig().FcPatternAddString
#define FcPatternCreate TekumaFontconfig().FcPatternCreate
#define FcPatternDestroy TekumaFontconfig().FcPatternDestroy
#define FcPatternGetInteger TekumaFontconfig().FcPatternGetInteger
#define FcPatternGetString TekumaFontconfig().FcPatternGetString

namespace gdi_impl {

namespace {

struct FontSystem {
  std::mutex mu;
  FT_Library lib = nullptr;
  bool fcReady = false;
  struct Resolved {
    std::string path;
    int index = 0;
    std::string family;  // UTF-8
    bool fixed = false;
  };
  std::map<std::string, Resolved> names;  // by UTF-8 face name without '@'
  // Double-byte code -> code point, 0xFFFFFFFF unknown; filled as met, by
  // any thread (each writes the same value).
  std::unique_ptr<std::atomic<uint32_t>[]> sjis = std::make_unique<std::atomic<uint32_t>[]>(65536);
  // Raised by ResetFontCache: every thread's realised fonts are let go.
  std::atomic<uint64_t> generation{0};
  FontSystem() {
    if (TekumaFreeType().open && FT_Init_FreeType(&lib) != 0) lib = nullptr;
    fcReady = FcInit();
    // Fontconfig's configuration is only reachable from inside the library.
    if (fcReady) std::atexit([] { FcFini(); });
    for (size_t i = 0; i < 65536; i++) sjis[i].store(0xFFFFFFFFu, std::memory_order_relaxed);
  }
};

// Realised fonts are each thread's own: a FreeType face (and the glyphs
// kept with it) is used by one thread at a time, and a deferred paint's
// device worker draws texts while the user-interface thread measures
// others. The library is shared: faces are made and let go under the font
// system's lock, as FreeType asks.
struct ThreadFonts {
  uint64_t generation = 0;
  std::map<std::string, std::unique_ptr<RealFont>> real;
  // The fonts last realised, by all that decides them (the logical font
  // and the context's scales): a paint draws text after text in a few
  // fonts, and making the key of the map costs more than drawing most of
  // them. Each points into `real` and goes with it.
  struct Recent {
    LOGFONTA lf;
    double sx, sy;
    RealFont* rf;
  };
  static constexpr int kRecent = 4;
  Recent recent[kRecent];
  int recentCount = 0, recentNext = 0;
  void Clear() {
    real.clear();
    recentCount = recentNext = 0;
  }
  RealFont* Recalled(const LOGFONTA& lf, double sx, double sy) const {
    for (int i = 0; i < recentCount; i++) {
      const Recent& e = recent[i];
      if (e.sx == sx && e.sy == sy && std::memcmp(&e.lf, &lf, sizeof lf) == 0) return e.rf;
    }
    return nullptr;
  }
  void Remember(const LOGFONTA& lf, double sx, double sy, RealFont* rf) {
    Recent& e = recent[recentNext];
    std::memcpy(&e.lf, &lf, sizeof lf);
    e.sx = sx;
    e.sy = sy;
    e.rf = rf;
    recentNext = (recentNext + 1) % kRecent;
    if (recentCount < kRecent) recentCount++;
  }
};
thread_local ThreadFonts t_fonts;

FontSystem& Fonts() {
  static FontSystem* f = new FontSystem;
  return *f;
}

// The Japanese system's faces and the packaged faces that stand in for them.
const char* Alias(const std::string& utf8) {
  static const struct {
    const char* win;
    const char* here;
  } kAliases[] = {
      {u8"ＭＳ ゴシック", "IPAGothic"},    {u8"ＭＳ Ｐゴシック", "IPAPGothic"},
      {u8"ＭＳ 明朝", "IPAMincho"},        {u8"ＭＳ Ｐ明朝", "IPAPMincho"},
      {u8"MS Gothic", "IPAGothic"},        {u8"MS PGothic", "IPAPGothic"},
      {u8"MS Mincho", "IPAMincho"},        {u8"MS PMincho", "IPAPMincho"},
      {u8"MS UI Gothic", "IPAPGothic"},    {u8"ＭＳ ＵＩ ゴシック", "IPAPGothic"},
      {u8"System", "IPAGothic"},           {u8"FixedSys", "IPAGothic"},
      {u8"Terminal", "IPAGothic"},         {u8"MS Sans Serif", "IPAPGothic"},
      {u8"MS Shell Dlg", "IPAPGothic"},    {u8"MS Shell Dlg 2", "IPAPGothic"},
      {u8"Arial", "Nimbus Sans"},          {u8"Times New Roman", "Nimbus Roman"},
      {u8"Courier New", "Nimbus Mono PS"},
  };
  for (const auto& a : kAliases) {
    const char* x = a.win;
    const char* y = utf8.c_str();
    bool same = true;
    for (; *x && *y; x++, y++)
      if (std::tolower((unsigned char)*x) != std::tolower((unsigned char)*y)) {
        same = false;
        break;
      }
    if (same && !*x && !*y) return a.here;
  }
  return nullptr;
}

FontSystem::Resolved Resolve(FontSystem& fs, const std::string& utf8Name) {
  auto it = fs.names.find(utf8Name);
  if (it != fs.names.end()) return it->second;
  FontSystem::Resolved r;
  const char* alias = Alias(utf8Name);
  std::string want = alias ? alias : (utf8Name.empty() ? "IPAPGothic" : utf8Name);
  if (fs.fcReady) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)want.c_str());
    // An unknown face falls back to one that has the Japanese characters.
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)"IPAPGothic");
    FcPatternAddString(pat, FC_LANG, (const FcChar8*)"ja");
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    if (m) {
      FcChar8* file = nullptr;
      FcChar8* fam = nullptr;
      int index = 0, spacing = 0;
      if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) r.path = (const char*)file;
      if (FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch) r.index = index;
      if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch) r.family = (const char*)fam;
      if (FcPatternGetInteger(m, FC_SPACING, 0, &spacing) == FcResultMatch) r.fixed = spacing >= FC_MONO;
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
  }
  fs.names[utf8Name] = r;
  return r;
}

// Characters that vertical text keeps lying along the line: long vowel
// marks, dashes, waves, ellipses and brackets.
bool LiesInVertical(uint32_t cp) {
  static const uint32_t kList[] = {0x2010, 0x2015, 0x2025, 0x2026, 0x3008, 0x3009, 0x300A, 0x300B, 0x300C, 0x300D,
                                   0x300E, 0x300F, 0x3010, 0x3011, 0x3014, 0x3015, 0x301C, 0x30FC, 0xFF08, 0xFF09,
                                   0xFF0D, 0xFF1C, 0xFF1D, 0xFF1E, 0xFF3B, 0xFF3D, 0xFF5B, 0xFF5D, 0xFF5E};
  return std::binary_search(std::begin(kList), std::end(kList), cp);
}

}  // namespace

uint32_t DecodeSjis(const unsigned char* p, int remaining, int* bytes) {
  unsigned char c = p[0];
  bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  if (lead && remaining >= 2 && p[1] >= 0x40 && p[1] != 0x7F && p[1] <= 0xFC) {
    *bytes = 2;
    FontSystem& fs = Fonts();
    uint32_t code = ((uint32_t)c << 8) | p[1];
    std::atomic<uint32_t>& slot = fs.sjis[code];
    uint32_t cp = slot.load(std::memory_order_relaxed);
    if (cp == 0xFFFFFFFFu) {
      std::string u = enc::Cp932ToUtf8(std::string((const char*)p, 2));
      uint32_t v = 0x30FB;  // a middle dot for what does not convert
      const unsigned char* q = (const unsigned char*)u.data();
      if (u.size() == 3 && (q[0] & 0xF0) == 0xE0)
        v = ((q[0] & 0x0Fu) << 12) | ((q[1] & 0x3Fu) << 6) | (q[2] & 0x3Fu);
      else if (u.size() == 2 && (q[0] & 0xE0) == 0xC0)
        v = ((q[0] & 0x1Fu) << 6) | (q[1] & 0x3Fu);
      else if (u.size() == 4)
        v = ((q[0] & 0x07u) << 18) | ((q[1] & 0x3Fu) << 12) | ((q[2] & 0x3Fu) << 6) | (q[3] & 0x3Fu);
      cp = v;
      slot.store(v, std::memory_order_relaxed);
    }
    return cp;
  }
  *bytes = 1;
  if (c >= 0xA1 && c <= 0xDF) return 0xFF61 + (c - 0xA1);  // half-width katakana
  if (c < 0x80) return c;
  return 0x30FB;
}

int ToLogicalY(const DCState& s, double v) { return (int)std::lround(v / ScaleY(s)); }
int ToLogicalX(const DCState& s, double v) { return (int)std::lround(v / ScaleX(s)); }

RealFont::~RealFont() {
  if (!face) return;
  std::lock_guard<std::mutex> g(Fonts().mu);
  FT_Done_Face((FT_Face)face);
}

bool RealFont::Shape(uint32_t cp, Glyph& g, bool& plain) {
  FT_Face f = (FT_Face)face;
  plain = false;
  if (!f) return false;
  FT_UInt gi = FT_Get_Char_Index(f, cp);
  // Vertical faces stand full-width characters up: each is turned a quarter
  // to the left within its cell, so that text run downwards reads upright.
  bool turn = vertical && cp >= 0x2E80 && !(cp >= 0xFF61 && cp <= 0xFF9F) && !LiesInVertical(cp);
  if (vertical && cp >= 0x3001 && cp <= 0x3002) {
    // Comma and full stop take their vertical forms, set in the cell's upper right.
    FT_UInt vg = FT_Get_Char_Index(f, cp == 0x3001 ? 0xFE11 : 0xFE12);
    if (vg) gi = vg;
  }
  g.index = gi;
  g.turned = turn;
  plain = angle == 0 && !turn && !italicSynth;
  // The unhinted advance places a turned glyph and is the advance of any
  // glyph not drawn plain; a plain glyph takes its hinted advance from the
  // load below and needs this one only when that load fails.
  double adv0 = 0;
  auto unhinted = [&] {
    if (FT_Load_Glyph(f, gi, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0) adv0 = f->glyph->metrics.horiAdvance / 64.0;
  };
  if (!plain) unhinted();
  double c = std::cos(angle), s = std::sin(angle);
  // Local transform (in y-up glyph space): italic shear, then the quarter turn.
  double a = 1, b = italicSynth ? 0.2 : 0, cc = 0, d = 1;  // [a b; cc d]
  double tx = 0, ty = 0;
  double advance = adv0;
  if (turn) {
    // rotate +90: (x, y) -> (-y, x)
    double na = -cc, nb = -d, nc = a, nd = b;
    a = na;
    b = nb;
    cc = nc;
    d = nd;
    tx = ascent;
    ty = (ascent - descent) / 2.0 - adv0 / 2.0;
    advance = ppemY;
  }
  // Escapement rotation (counter-clockwise on the page).
  double ma = c * a - s * cc, mb = c * b - s * d, mc = s * a + c * cc, md = s * b + c * d;
  double dx = c * tx - s * ty, dy = s * tx + c * ty;
  FT_Matrix m;
  m.xx = (FT_Fixed)std::lround(ma * 65536.0);
  m.xy = (FT_Fixed)std::lround(mb * 65536.0);
  m.yx = (FT_Fixed)std::lround(mc * 65536.0);
  m.yy = (FT_Fixed)std::lround(md * 65536.0);
  FT_Vector delta{(FT_Pos)std::lround(dx * 64.0), (FT_Pos)std::lround(dy * 64.0)};
  FT_Set_Transform(f, &m, &delta);
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (plain ? FT_LOAD_TARGET_MONO : FT_LOAD_NO_HINTING);
  bool loaded = FT_Load_Glyph(f, gi, flags) == 0;
  if (!loaded && plain) {
    unhinted();
    advance = adv0;
  }
  if (loaded) {
    FT_GlyphSlot slot = f->glyph;
    if (boldSynth && slot->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Embolden(&slot->outline, (FT_Pos)std::max(32.0, ppemY * 64.0 / 24.0));
    if (plain) advance = slot->metrics.horiAdvance / 64.0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
      FT_BBox box;
      FT_Outline_Get_CBox(&slot->outline, &box);
      // Whole pixels around the outline, as the renderer rounds them.
      int64_t x0 = (int64_t)std::floor(box.xMin / 64.0), x1 = (int64_t)std::ceil(box.xMax / 64.0);
      int64_t y0 = (int64_t)std::floor(box.yMin / 64.0), y1 = (int64_t)std::ceil(box.yMax / 64.0);
      g.left = (int)x0;
      g.top = (int)-y1;
      g.w = (int)(x1 - x0);
      g.h = (int)(y1 - y0);
    }
  }
  if (boldSynth) advance += 1;
  g.advance = (int)std::lround(advance);
  // The pen moves by the rounded advance along the baseline; y grows down on the page.
  g.advX = g.advance * c;
  g.advY = -g.advance * s;
  return loaded;
}

const Glyph& RealFont::FindGlyph(uint32_t cp) {
  auto it = glyphs.find(cp);
  if (it == glyphs.end()) {
    Glyph g;
    bool plain;
    // A glyph measured is nearly always drawn next: a small one keeps its
    // image from this shaping, so that drawing it shapes it no second time.
    if (Shape(cp, g, plain) && g.w > 0 && g.h > 0 && g.w <= kInkWhenShaped && g.h <= kInkWhenShaped) KeepInk(g);
    if (face) FT_Set_Transform((FT_Face)face, nullptr, nullptr);
    it = glyphs.emplace(cp, std::move(g)).first;
  }
  if (cp < kNear) nearGlyph[cp] = &it->second;
  return it->second;
}

void RealFont::KeepInk(Glyph& g) {
  FT_Face f = (FT_Face)face;
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) == 0) {
    const FT_Bitmap& bm = f->glyph->bitmap;
    g.w = (int)bm.width;
    g.h = (int)bm.rows;
    g.left = f->glyph->bitmap_left;
    g.top = -f->glyph->bitmap_top;
    g.bits.assign((size_t)g.w * g.h, 0);
    for (int y = 0; y < g.h; y++) {
      const unsigned char* row = bm.buffer + (ptrdiff_t)y * bm.pitch;
      for (int x = 0; x < g.w; x++) g.bits[(size_t)y * g.w + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    if (g.w <= 64) {
      g.rowBits.assign((size_t)g.h, 0);
      for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++) g.rowBits[(size_t)y] |= uint64_t(g.bits[(size_t)y * g.w + x]) << x;
    }
  } else {
    // Nothing to draw: the box of the metrics has no image behind it.
    g.w = g.h = 0;
  }
  g.rendered = true;
}

const Glyph& RealFont::InkFor(uint32_t cp) {
  Glyph& g = const_cast<Glyph&>(GlyphFor(cp));
  if (g.rendered || !face || (int64_t)g.w * g.h > kLargestKeptGlyph) return g;
  Glyph shaped;
  bool plain;
  if (Shape(cp, shaped, plain)) {
    KeepInk(g);
  } else {
    g.w = g.h = 0;
    g.rendered = true;
  }
  FT_Set_Transform((FT_Face)face, nullptr, nullptr);
  return g;
}

bool RealFont::RenderWindow(uint32_t cp, int x0, int y0, int x1, int y1, std::vector<uint8_t>& bits) {
  bits.clear();
  if (!face || x1 <= x0 || y1 <= y0 || (int64_t)(x1 - x0) * (y1 - y0) > (int64_t(1) << 28)) return false;
  FT_Face f = (FT_Face)face;
  Glyph shaped;
  bool plain, ok = false;
  if (Shape(cp, shaped, plain) && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    int w = x1 - x0, h = y1 - y0;
    int pitch = (w + 7) / 8;
    std::vector<unsigned char> mono((size_t)pitch * h, 0);
    FT_Bitmap bm;
    std::memset(&bm, 0, sizeof bm);
    bm.rows = (unsigned)h;
    bm.width = (unsigned)w;
    bm.pitch = pitch;
    bm.buffer = mono.data();
    bm.pixel_mode = FT_PIXEL_MODE_MONO;
    bm.num_grays = 2;
    // The window's bottom-left corner becomes the bitmap's origin (y up in the outline).
    FT_Outline_Translate(&f->glyph->outline, -(FT_Pos)x0 * 64, (FT_Pos)y1 * 64);
    std::unique_lock<std::mutex> lib(Fonts().mu);  // the library's renderer
    const bool rendered = FT_Outline_Get_Bitmap(Fonts().lib, &f->glyph->outline, &bm) == 0;
    lib.unlock();
    if (rendered) {
      bits.assign((size_t)w * h, 0);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) bits[(size_t)y * w + x] = (mono[(size_t)y * pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
      ok = true;
    }
  }
  FT_Set_Transform(f, nullptr, nullptr);
  return ok;
}

RealFont* Realize(DCObj& dc) {
  FontSystem& fs = Fonts();
  ThreadFonts& tf = t_fonts;
  // Fonts are let go outside the lock (each takes it to close its face).
  const uint64_t generation = fs.generation.load(std::memory_order_acquire);
  if (tf.generation != generation) {
    tf.Clear();
    tf.generation = generation;
  }
  if (tf.real.size() > 256) tf.Clear();  // bounded cache; contexts re-realise on demand
  static const LOGFONTA kNoFont{};
  const LOGFONTA& lf = dc.st.font ? dc.st.font->lf : kNoFont;
  const double sy = ScaleY(dc.st), sx = ScaleX(dc.st);
  if (RealFont* known = tf.Recalled(lf, sx, sy)) return known;
  std::lock_guard<std::mutex> g(fs.mu);
  std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  bool vertical = !name.empty() && name[0] == '@';
  if (vertical) name.erase(0, 1);
  std::string utf8 = enc::Cp932ToUtf8(name);
  FontSystem::Resolved r = Resolve(fs, utf8);
  int weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  char key[512];
  std::snprintf(key, sizeof key, "%s|%d|%d|%d|%d|%.6f|%.6f|%d|%d|%d", r.path.c_str(), r.index, lf.lfHeight, lf.lfWidth,
                lf.lfEscapement, sx, sy, weight >= 600, lf.lfItalic != 0, vertical);
  auto it = tf.real.find(key);
  if (it != tf.real.end()) {
    tf.Remember(lf, sx, sy, it->second.get());
    return it->second.get();
  }

  auto rf = std::make_unique<RealFont>();
  rf->path = r.path;
  rf->faceIndex = r.index;
  rf->vertical = vertical;
  rf->fixedPitch = r.fixed;
  rf->familyCp932 = (vertical ? "@" : "") + enc::Utf8ToCp932(r.family);
  FT_Face f = nullptr;
  if (fs.lib && !r.path.empty() && FT_New_Face(fs.lib, r.path.c_str(), r.index, &f) != 0) f = nullptr;
  rf->face = f;
  int upem = 2048, winA = 1802, winD = 401, xAvg = 1024, lineGap = 0, hA = 1802, hD = -246;
  if (f) {
    upem = f->units_per_EM ? f->units_per_EM : 2048;
    TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(f, FT_SFNT_OS2);
    TT_HoriHeader* hh = (TT_HoriHeader*)FT_Get_Sfnt_Table(f, FT_SFNT_HHEA);
    if (os2 && os2->version != 0xFFFF) {
      winA = os2->usWinAscent;
      winD = os2->usWinDescent;
      xAvg = os2->xAvgCharWidth;
    } else {
      winA = f->ascender;
      winD = -f->descender;
      xAvg = upem / 2;
    }
    if (hh) {
      lineGap = hh->Line_Gap;
      hA = hh->Ascender;
      hD = hh->Descender;
    }
    if (winA + winD <= 0) {
      winA = upem * 7 / 8;
      winD = upem / 8;
    }
    // Pitch as the characters show it: narrow and wide Latin letters alike.
    FT_Pos ai = 0, aw = 0;
    if (FT_Load_Char(f, 'i', FT_LOAD_NO_SCALE) == 0) ai = f->glyph->metrics.horiAdvance;
    if (FT_Load_Char(f, 'W', FT_LOAD_NO_SCALE) == 0) aw = f->glyph->metrics.horiAdvance;
    rf->fixedPitch = ai != 0 && ai == aw;
    rf->japanese = FT_Get_Char_Index(f, 0x3042) != 0;
    rf->mincho =
        rf->familyCp932.find("Mincho") != std::string::npos || rf->familyCp932.find("Roman") != std::string::npos;
  }
  double ppem;
  int asc, desc;
  if (lf.lfHeight > 0) {
    // A positive height is the cell: ascent and descent together.
    double cell = std::min((double)lf.lfHeight * sy, RealFont::kLargestEm);
    ppem = cell * upem / (winA + winD);
    asc = (int)std::lround(winA * cell / (winA + winD));
    desc = (int)std::lround(cell) - asc;
  } else {
    ppem = lf.lfHeight == 0 ? 12.0 : std::min(-(double)lf.lfHeight * sy, RealFont::kLargestEm);
    asc = (int)std::lround(winA * ppem / upem);
    desc = (int)std::lround(winD * ppem / upem);
  }
  if (ppem < 1) ppem = 1;
  double naturalAvg = xAvg * ppem / upem;
  double ppemX = ppem;
  if (lf.lfWidth != 0 && naturalAvg > 0) ppemX = ppem * (std::fabs((double)lf.lfWidth) * sx) / naturalAvg;
  if (ppemX < 1) ppemX = 1;
  if (ppemX > RealFont::kLargestEm) ppemX = RealFont::kLargestEm;
  rf->ppemY = ppem;
  rf->ppemX = ppemX;
  rf->ascent = asc;
  rf->descent = desc;
  rf->intLeading = std::max(0, asc + desc - (int)std::lround(ppem));
  int ext = lineGap - ((winA + winD) - (hA - hD));
  rf->extLeading = ext > 0 ? (int)std::lround(ext * ppem / upem) : 0;
  rf->avgWidth = (int)std::lround(xAvg * ppemX / upem);
  rf->maxWidth = f ? (int)std::lround(f->max_advance_width * ppemX / upem) : (int)std::lround(ppemX);
  rf->boldSynth = weight >= 600;
  rf->italicSynth = lf.lfItalic != 0;
  rf->angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
  if (f) {
    FT_Set_Char_Size(f, (FT_F26Dot6)std::lround(ppemX * 64), (FT_F26Dot6)std::lround(ppem * 64), 72, 72);
    rf->underlinePos = std::max(1, (int)std::lround(-f->underline_position * ppem / upem));
    rf->underlineThick = std::max(1, (int)std::lround(f->underline_thickness * ppem / upem));
  } else {
    rf->underlinePos = std::max(1, desc / 2);
  }
  rf->strikePos = std::max(1, (int)std::lround(ppem * 0.3));
  RealFont* out = rf.get();
  tf.real.emplace(key, std::move(rf));
  tf.Remember(lf, sx, sy, out);
  return out;
}

void ResetFontCache() {
  FontSystem& fs = Fonts();
  fs.generation.fetch_add(1, std::memory_order_acq_rel);
  t_fonts.Clear();
  t_fonts.generation = fs.generation.load(std::memory_order_acquire);
}

namespace {

void FillMetrics(DCObj& dc, RealFont& rf, TEXTMETRICA* tm) {
  const DCState& s = dc.st;
  const LOGFONTA& lf = s.font ? s.font->lf : LOGFONTA{};
  std::memset(tm, 0, sizeof *tm);
  tm->tmAscent = ToLogicalY(s, rf.ascent);
  tm->tmDescent = ToLogicalY(s, rf.descent);
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = ToLogicalY(s, rf.intLeading);
  tm->tmExternalLeading = ToLogicalY(s, rf.extLeading);
  tm->tmAveCharWidth = ToLogicalX(s, rf.avgWidth);
  tm->tmMaxCharWidth = ToLogicalX(s, rf.maxWidth);
  tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  tm->tmOverhang = 0;
  tm->tmDigitizedAspectX = dc.caps.dpiX;
  tm->tmDigitizedAspectY = dc.caps.dpiY;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // The low bit set means variable pitch, as Windows has it.
  bool mincho = rf.mincho;
  tm->tmPitchAndFamily = (BYTE)((rf.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                (mincho          ? FF_ROMAN
                                 : rf.fixedPitch ? FF_MODERN
                                                 : FF_SWISS));
  tm->tmCharSet = rf.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
}

}  // namespace

bool TextMetricsFor(DCObj& dc, TEXTMETRICA* tm) {
  RealFont* rf = Realize(dc);
  if (!rf) return false;
  FillMetrics(dc, *rf, tm);
  return true;
}

}  // namespace gdi_impl

using namespace gdi_impl;

BOOL GetTextMetricsA(HDC h, LPTEXTMETRICA tm) {
  auto dc = DCOf(h);
  if (!dc || !tm) return FALSE;
  return TextMetricsFor(*dc, tm) ? TRUE : FALSE;
}

int GetTextFaceA(HDC h, int size, LPSTR out) {
  auto dc = DCOf(h);
  if (!dc) return 0;
  const char* face = dc->st.font ? dc->st.font->lf.lfFaceName : "";
  int n = (int)strnlen(face, LF_FACESIZE - 1);
  if (!out) return n + 1;
  if (size <= 0) return 0;
  int k = std::min(n, size - 1);
  std::memcpy(out, face, (size_t)k);
  out[k] = 0;
  return k + 1;
}

namespace {

// Faces offered to the font dialogs and lists: the Windows names that the
// packaged faces stand in for, each also in its vertical '@' form, then the
// other installed families.
std::vector<std::pair<std::string, std::string>> FaceList() {
  std::vector<std::pair<std::string, std::string>> out;  // CP932 name, file
  static const char* kWin[] = {u8"ＭＳ ゴシック", u8"ＭＳ Ｐゴシック", u8"ＭＳ 明朝", u8"ＭＳ Ｐ明朝"};
  FontSystem& fs = Fonts();
  std::lock_guard<std::mutex> g(fs.mu);
  for (const char* w : kWin) {
    auto r = Resolve(fs, w);
    if (r.path.empty()) continue;
    out.emplace_back(enc::Utf8ToCp932(w), r.path);
    out.emplace_back("@" + enc::Utf8ToCp932(w), r.path);
  }
  if (fs.fcReady) {
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, (char*)nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    std::vector<std::pair<std::string, std::string>> more;
    if (set) {
      for (int i = 0; i < set->nfont; i++) {
        FcChar8* fam = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
        FcPatternGetString(set->fonts[i], FC_FILE, 0, &file);
        std::string u = (const char*)fam;
        if (!enc::IsValidUtf8ForCp932(u)) continue;
        std::string n = enc::Utf8ToCp932(u);
        if (n.size() >= LF_FACESIZE) continue;
        more.emplace_back(n, file ? (const char*)file : "");
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::sort(more.begin(), more.end());
    for (auto& m : more) {
      bool dup = false;
      for (auto& o : out) dup |= o.first == m.first;
      if (!dup) out.push_back(m);
    }
  }
  return out;
}

int Enumerate(HDC h, LPCSTR family, FONTENUMPROCA proc, LPARAM param) {
  auto dc = DCOf(h);
  if (!dc || !proc) return 0;
  int last = 1;
  for (auto& face : FaceList()) {
    if (family && *family && face.first != family) continue;
    ENUMLOGFONTA elf{};
    std::memcpy(elf.elfLogFont.lfFaceName, face.first.data(), face.first.size());
    bool ja = face.second.find("ipa") != std::string::npos;
    elf.elfLogFont.lfCharSet = ja ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    elf.elfLogFont.lfOutPrecision = OUT_STROKE_PRECIS;
    elf.elfLogFont.lfClipPrecision = CLIP_STROKE_PRECIS;
    elf.elfLogFont.lfQuality = DRAFT_QUALITY;
    elf.elfLogFont.lfWeight = FW_NORMAL;
    std::memcpy(elf.elfFullName, face.first.data(), std::min<size_t>(face.first.size(), LF_FULLFACESIZE - 1));
    std::memcpy(elf.elfStyle, "Regular", 7);
    // Metrics of the face at the size the system lists scalable faces in.
    DCState keep = dc->st;
    auto fo = std::make_shared<FontObj>();
    fo->lf = elf.elfLogFont;
    fo->lf.lfHeight = -12;
    dc->st.font = fo;
    ResetMapping(*dc, MM_TEXT);
    dc->st.mapMode = MM_TEXT;
    TEXTMETRICA tm{};
    TextMetricsFor(*dc, &tm);
    dc->st = keep;
    NEWTEXTMETRICA ntm{};
    std::memcpy(&ntm, &tm, sizeof tm);
    ntm.ntmSizeEM = 2048;
    ntm.ntmCellHeight = 2203;
    ntm.ntmAvgWidth = 1024;
    elf.elfLogFont.lfHeight = tm.tmHeight;
    elf.elfLogFont.lfWidth = tm.tmAveCharWidth;
    elf.elfLogFont.lfPitchAndFamily =
        (BYTE)((tm.tmPitchAndFamily & TMPF_FIXED_PITCH ? VARIABLE_PITCH : FIXED_PITCH) | (tm.tmPitchAndFamily & 0xF0));
    last = proc(&elf.elfLogFont, (const TEXTMETRICA*)&ntm, TRUETYPE_FONTTYPE, param);
    if (!last) break;
  }
  return last;
}

}  // namespace

int EnumFontFamiliesA(HDC h, LPCSTR family, FONTENUMPROCA proc, LPARAM param) {
  return Enumerate(h, family, proc, param);
}

int EnumFontFamiliesExA(HDC h, LPLOGFONTA lf, FONTENUMPROCA proc, LPARAM param, DWORD) {
  return Enumerate(h, lf && lf->lfFaceName[0] ? lf->lfFaceName : nullptr, proc, param);
}

int EnumFontsA(HDC h, LPCSTR face, FONTENUMPROCA proc, LPARAM param) { return Enumerate(h, face, proc, param); }
