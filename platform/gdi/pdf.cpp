// Drawing recorded pages with cairo: into a PDF document in vectors (paths,
// pictures, and texts in the same FreeType faces as the raster text), or
// into a picture for a PNG file.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/gdi/printer_page.h"
#include "platform/kernel/lazylib.h"

// cairo and FreeType opened at the first page drawn (see lazylib.h); where
// cairo cannot be opened no document or picture is made.
#define TEKUMA_CAIRO_FUNCTIONS(X)          \
  X(cairo_arc_negative)                    \
  X(cairo_clip)                            \
  X(cairo_close_path)                      \
  X(cairo_create)                          \
  X(cairo_destroy)                         \
  X(cairo_fill)                            \
  X(cairo_fill_preserve)                   \
  X(cairo_font_face_destroy)               \
  X(cairo_font_face_set_user_data)         \
  X(cairo_font_options_create)             \
  X(cairo_font_options_destroy)            \
  X(cairo_font_options_set_hint_metrics)   \
  X(cairo_font_options_set_hint_style)     \
  X(cairo_ft_font_face_create_for_ft_face) \
  X(cairo_ft_font_face_set_synthesize)     \
  X(cairo_get_source)                      \
  X(cairo_glyph_extents)                   \
  X(cairo_identity_matrix)                 \
  X(cairo_image_surface_create)            \
  X(cairo_image_surface_get_data)          \
  X(cairo_image_surface_get_stride)        \
  X(cairo_line_to)                         \
  X(cairo_matrix_init_rotate)              \
  X(cairo_matrix_init_scale)               \
  X(cairo_matrix_init_translate)           \
  X(cairo_matrix_multiply)                 \
  X(cairo_move_to)                         \
  X(cairo_new_path)                        \
  X(cairo_paint)                           \
  X(cairo_pattern_create_for_surface)      \
  X(cairo_pattern_destroy)                 \
  X(cairo_pattern_set_extend)              \
  X(cairo_pattern_set_filter)              \
  X(cairo_pattern_set_matrix)              \
  X(cairo_pdf_surface_create_for_stream)   \
  X(cairo_pdf_surface_set_metadata)        \
  X(cairo_pdf_surface_set_size)            \
  X(cairo_recording_surface_create)        \
  X(cairo_rectangle)                       \
  X(cairo_restore)                         \
  X(cairo_save)                            \
  X(cairo_scale)                           \
  X(cairo_set_dash)                        \
  X(cairo_set_fill_rule)                   \
  X(cairo_set_font_face)                   \
  X(cairo_set_font_matrix)                 \
  X(cairo_set_font_options)                \
  X(cairo_set_line_cap)                    \
  X(cairo_set_line_join)                   \
  X(cairo_set_line_width)                  \
  X(cairo_set_operator)                    \
  X(cairo_set_source)                      \
  X(cairo_set_source_rgb)                  \
  X(cairo_set_source_surface)              \
  X(cairo_show_glyphs)                     \
  X(cairo_show_page)                       \
  X(cairo_status)                          \
  X(cairo_status_to_string)                \
  X(cairo_stroke)                          \
  X(cairo_stroke_preserve)                 \
  X(cairo_surface_destroy)                 \
  X(cairo_surface_finish)                  \
  X(cairo_surface_flush)                   \
  X(cairo_surface_mark_dirty)              \
  X(cairo_surface_status)                  \
  X(cairo_surface_write_to_png)            \
  X(cairo_translate)                       \
  X(cairo_user_to_device_distance)

namespace {

// This must stand before the defines that follow. The function list is expanded here while the
// cairo names are still plain; once they are macros, an entry such as cairo_clip could itself be
// expanded inside the list.
TEKUMA_LAZY_LIBRARY(CairoLib, TekumaCairo, "libcairo.so.2", TEKUMA_CAIRO_FUNCTIONS)

}  // namespace

// From here on a plain cairo call goes through the table. A macro is not expanded again within its
// own expansion, so the name after the dot stays the table's member. A cairo name without such a
// line stays a direct reference for the linker to resolve.
#define cairo_arc_negative TekumaCairo().cairo_arc_negative
#define cairo_clip TekumaCairo().cairo_clip
#define cairo_close_path TekumaCairo().cairo_close_path
#define cairo_create TekumaCairo().cairo_create
#define cairo_destroy TekumaCairo().cairo_destroy
#define cairo_fill TekumaCairo().cairo_fill
#define cairo_fill_preserve TekumaCairo().cairo_fill_preserve
#define cairo_font_face_destroy TekumaCairo().cairo_font_face_destroy
#define cairo_font_face_set_user_data TekumaCairo().cairo_font_face_set_user_data
#define cairo_font_options_create TekumaCairo().cairo_font_options_create
#define cairo_font_options_destroy TekumaCairo().cairo_font_options_destroy
#define cairo_font_options_set_hint_metrics TekumaCairo().cairo_font_options_set_hint_metrics
#define cairo_font_options_set_hint_style TekumaCairo().cairo_font_options_set_hint_style
#define cairo_ft_font_face_create_for_ft_face TekumaCairo().cairo_ft_font_face_create_for_ft_face
#define cairo_ft_font_face_set_synthesize TekumaCairo().cairo_ft_font_face_set_synthesize
#define cairo_get_source TekumaCairo().cairo_get_source
#define cairo_glyph_extents TekumaCairo().cairo_glyph_extents
#define cairo_identity_matrix TekumaCairo().cairo_identity_matrix
#define cairo_image_surface_create TekumaCairo().cairo_image_surface_create
#define cairo_image_surface_get_data TekumaCairo().cairo_image_surface_get_data
#define cairo_image_surface_get_stride TekumaCairo().cairo_image_surface_get_stride
#define cairo_line_to TekumaCairo().cairo_line_to
#define cairo_matrix_init_rotate TekumaCairo().cairo_matrix_init_rotate
#define cairo_matrix_init_scale TekumaCairo().cairo_matrix_init_scale
#define cairo_matrix_init_translate TekumaCairo().cairo_matrix_init_translate
#define cairo_matrix_multiply TekumaCairo().cairo_matrix_multiply
#define cairo_move_to TekumaCairo().cairo_move_to
#define cairo_new_path TekumaCairo().cairo_new_path
#define cairo_paint TekumaCairo().cairo_paint
#define cairo_pattern_create_for_surface TekumaCairo().cairo_pattern_create_for_surface
#define cairo_pattern_destroy TekumaCairo().cairo_pattern_destroy
#define cairo_pattern_set_extend TekumaCairo().cairo_pattern_set_extend
#define cairo_pattern_set_filter TekumaCairo().cairo_pattern_set_filter
#define cairo_pattern_set_matrix TekumaCairo().cairo_pattern_set_matrix
#define cairo_pdf_surface_create_for_stream TekumaCairo().cairo_pdf_surface_create_for_stream
#define cairo_pdf_surface_set_metadata TekumaCairo().cairo_pdf_surface_set_metadata
#define cairo_pdf_surface_set_size TekumaCairo().cairo_pdf_surface_set_size
#define cairo_recording_surface_create TekumaCairo().cairo_recording_surface_create
#define cairo_rectangle TekumaCairo().cairo_rectangle
#define cairo_restore TekumaCairo().cairo_restore
#define cairo_save TekumaCairo().cairo_save
#define cairo_scale TekumaCairo().cairo_scale
#define cairo_set_dash TekumaCairo().cairo_set_dash
#define cairo_set_fill_rule TekumaCairo().cairo_set_fill_rule
#define cairo_set_font_face TekumaCairo().cairo_set_font_face
#define cairo_set_font_matrix TekumaCairo().cairo_set_font_matrix
#define cairo_set_font_options TekumaCairo().cairo_set_font_options
#define cairo_set_line_cap TekumaCairo().cairo_set_line_cap
#define cairo_set_line_join TekumaCairo().cairo_set_line_join
#define cairo_set_line_width TekumaCairo().cairo_set_line_width
#define cairo_set_operator TekumaCairo().cairo_set_operator
#define cairo_set_source TekumaCairo().cairo_set_source
#define cairo_set_source_rgb TekumaCairo().cairo_set_source_rgb
#define cairo_set_source_surface TekumaCairo().cairo_set_source_surface
#define cairo_show_glyphs TekumaCairo().cairo_show_glyphs
#define cairo_show_page TekumaCairo().cairo_show_page
#define cairo_status TekumaCairo().cairo_status
#define cairo_status_to_string TekumaCairo().cairo_status_to_string
#define cairo_stroke TekumaCairo().cairo_stroke
#define cairo_stroke_preserve TekumaCairo().cairo_stroke_preserve
#define cairo_surface_destroy TekumaCairo().cairo_surface_destroy
#define cairo_surface_finish TekumaCairo().cairo_surface_finish
#define cairo_surface_flush TekumaCairo().cairo_surface_flush
#define cairo_surface_mark_dirty TekumaCairo().cairo_surface_mark_dirty
#define cairo_surface_status TekumaCairo().cairo_surface_status
#define cairo_surface_write_to_png TekumaCairo().cairo_surface_write_to_png
#define cairo_translate TekumaCairo().cairo_translate
#define cairo_user_to_device_distance TekumaCairo().cairo_user_to_device_distance

#define TEKUMA_PDF_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_Face)                        \
  X(FT_Init_FreeType)                    \
  X(FT_New_Face)

namespace {

// As with cairo, the table has to be made before FT_Done_Face and the others become macros.
TEKUMA_LAZY_LIBRARY(PdfFreeTypeLib, TekumaPdfFreeType, "libfreetype.so.6", TEKUMA_PDF_FREETYPE_FUNCTIONS)

}  // namespace

#define FT_Done_Face TekumaPdfFreeType().FT_Done_Face
#define FT_Init_FreeType TekumaPdfFreeType().FT_Init_FreeType
#define FT_New_Face TekumaPdfFreeType().FT_New_Face

namespace gdi_impl {
namespace page {

namespace {

// The library handle is made once, at the first call, and shared by all drawings; initialising a
// local static is thread-safe in C++. A failed start is kept as null and not tried again, so
// callers must test the result.
FT_Library FreeType() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Only the address matters: cairo tells user data apart by the key's address, so the content is
// never set.
cairo_user_data_key_t kFaceKey;

// Has the signature of a cairo destroy callback. cairo calls it when the last reference to the
// font face goes, which may be later than the end of the Faces that made it.
void DoneFace(void* face) { FT_Done_Face((FT_Face)face); }

// Font faces made for one drawing, released with it.
struct Faces {
  // A null value is a font that could not be opened, remembered so that later texts of the same
  // drawing do not try the file again.
  std::map<std::string, cairo_font_face_t*> byKey;
  // Gives up only this map's references; cairo keeps a face alive for as long as it still uses it.
  ~Faces() {
    for (auto& f : byKey)
      if (f.second) cairo_font_face_destroy(f.second);
  }
  // The face returned is borrowed: the map keeps the reference, so the caller must not destroy it.
  // Null means the font cannot be used.
  cairo_font_face_t* Get(const Item& it) {
    // File a.ttf with index 0 gives "a.ttf|0|bi" for bold italic and "a.ttf|0|i" for italic alone.
    // The size is not in the key because it is set later through the font matrix.
    std::string key =
        it.fontFile + "|" + std::to_string(it.fontIndex) + (it.bold ? "|b" : "|") + (it.italic ? "i" : "");
    auto f = byKey.find(key);
    if (f != byKey.end()) return f->second;
    cairo_font_face_t* out = nullptr;
    FT_Face face = nullptr;
    if (FreeType() && FT_New_Face(FreeType(), it.fontFile.c_str(), it.fontIndex, &face) == 0) {
      out = cairo_ft_font_face_create_for_ft_face(face, 0);
      // Success ties the FreeType face to the cairo face, and DoneFace frees it from then on. On
      // failure nothing owns it yet, so both are released by hand, the cairo face first because it
      // refers to the other. A cairo face that came back in an error state also fails here.
      if (cairo_font_face_set_user_data(out, &kFaceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(out);
        FT_Done_Face(face);
        out = nullptr;
      } else {
        unsigned synth = (it.bold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (it.italic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
        if (synth) cairo_ft_font_face_set_synthesize(out, synth);
      }
    }
    byKey[key] = out;
    return out;
  }
};

// COLORREF keeps red in its lowest byte, and cairo wants parts from 0 to 1: 0x000080FF becomes red
// 1.0, green about 0.5 and blue 0.
void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// A picture's pixels as a cairo surface (opaque).
cairo_surface_t* SurfaceOf(const Picture& p) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.w, p.h);
  // The surface in its error state is returned, not null. Callers can use and destroy it like any
  // other, and the error spreads to the context that draws with it.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
  // cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards, or
  // it may work from stale contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.h; y++) {
    // The stride counts bytes, so the row is found on the byte pointer before the cast. The size_t
    // keeps the product from overflowing int in a large picture.
    uint32_t* row = (uint32_t*)(data + (size_t)y * stride);
    // The source rows lie close together, p.w pixels each, with the top row first.
    for (int x = 0; x < p.w; x++) row[x] = 0xFF000000u | p.px[(size_t)y * p.w + x];
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// The eight-unit tile of a hatch, as the raster draws it.
cairo_pattern_t* HatchPattern(const Fill& f) {
  cairo_rectangle_t ext{0, 0, 8, 8};
  // A recording surface keeps the tile as drawing commands and not as pixels, so it can stay sharp
  // at any scale. The alpha content leaves cells that are not painted transparent when the hatch
  // has no opaque background.
  cairo_surface_t* tile = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &ext);
  cairo_t* t = cairo_create(tile);
  if (f.opaqueBack) {
    SetColor(t, f.backColor);
    cairo_rectangle(t, 0, 0, 8, 8);
    cairo_fill(t);
  }
  SetColor(t, f.color);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      // Horizontal and vertical lines lie on the last row and column of the tile, so repeated
      // tiles give one line every eight units. The cell x=2, y=5 is on the backward diagonal
      // (2+5=7) but not on the forward one.
      bool h = y == 7, v = x == 7, fd = x == y, bd = x + y == 7, on = false;
      switch (f.hatch) {
        case HS_HORIZONTAL: on = h; break;
        case HS_VERTICAL: on = v; break;
        case HS_FDIAGONAL: on = fd; break;
        case HS_BDIAGONAL: on = bd; break;
        case HS_CROSS: on = h || v; break;
        case HS_DIAGCROSS: on = fd || bd; break;
        default: break;
      }
      if (on) cairo_rectangle(t, x, y, 1, 1);
    }
  // The cells were only gathered into one path; this single fill paints them all.
  cairo_fill(t);
  cairo_destroy(t);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
  // The pattern holds its own reference to the tile, so the tile lives on until the pattern goes.
  cairo_surface_destroy(tile);
  return pat;
}

// Sets the context's source and draws nothing. For a kind without a colour or pattern the source
// stays as it was, so DrawItem asks for a fill only when the kind is not None.
void SetFill(cairo_t* cr, const Fill& f) {
  cairo_pattern_t* pat = nullptr;
  switch (f.kind) {
    case Fill::Solid: SetColor(cr, f.color); return;
    case Fill::Hatch: pat = HatchPattern(f); break;
    case Fill::Pattern: {
      cairo_surface_t* s = SurfaceOf(*f.pattern);
      pat = cairo_pattern_create_for_surface(s);
      cairo_surface_destroy(s);
      // Without this, scaling would blur the edges between the pattern's pixels.
      cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
      break;
    }
    default: return;
  }
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t m;
  // A pattern matrix leads from the page to the pattern, the reverse of a drawing matrix, hence
  // the minus signs: with orgX 3, the page point x=3 falls on pattern column 0.
  cairo_matrix_init_translate(&m, -f.orgX, -f.orgY);
  cairo_pattern_set_matrix(pat, &m);
  cairo_set_source(cr, pat);
  // The context has taken its own reference by now.
  cairo_pattern_destroy(pat);
}

// Replaces the context's current path. Points pass through the matrix in force as they are added,
// so a later change of matrix does not move them; StrokeWith relies on this.
void AddPath(cairo_t* cr, const std::vector<Seg>& path) {
  cairo_new_path(cr);
  for (size_t i = 0; i < path.size(); i++) {
    const Seg& seg = path[i];
    switch (seg.kind) {
      case Seg::Move: cairo_move_to(cr, seg.x, seg.y); break;
      case Seg::Line: cairo_line_to(cr, seg.x, seg.y); break;
      case Seg::Close: cairo_close_path(cr); break;
      // Belongs to the arc before it and adds nothing by itself.
      case Seg::ArcMore: break;
      case Seg::Arc: {
        // ArcAt gets the index by address, so it can move the loop past the segments it has used.
        const ArcSeg s = ArcAt(path, &i);
        // A flat arc becomes a line to its centre. Scaling by zero would give a matrix without an
        // inverse and put the whole context into an error state.
        if (s.rx <= 0 || s.ry <= 0) {
          cairo_line_to(cr, s.cx, s.cy);
          break;
        }
        // The ellipse is a unit circle under a stretched matrix. Restoring brings back the matrix
        // but keeps the path, which is not part of the saved state. The angles change sign because
        // y grows downwards: an arc from 0 to a quarter turn runs from the rightmost point to the
        // top.
        cairo_save(cr);
        cairo_translate(cr, s.cx, s.cy);
        cairo_scale(cr, s.rx, s.ry);
        // Counter-clockwise on the page is the negative direction in y-down space.
        cairo_arc_negative(cr, 0, 0, 1, -s.t0, -s.t1);
        cairo_restore(cr);
        break;
      }
    }
  }
}

// Where a page is drawn: a hairline is the thinnest line of the target.
enum class Target { Pdf, Picture };

// Strokes the path already in the context and uses it up. Everything else it changes is put back
// at the end.
void StrokeWith(cairo_t* cr, const Pen& p, Target target) {
  bool thin = p.width <= 1;  // a cosmetic pen
  // A copy, since a thin pen's dashes are rescaled below.
  std::vector<double> dashes = p.dashes;
  cairo_save(cr);
  if (thin) {
    // One unit of the target whatever the scale: the path is already placed,
    // so the stroke is made in the target's own units, the dashes with it.
    double ux = 1, uy = 0, vx = 0, vy = 1;
    // Measures how long one unit along each axis becomes on the target, and takes the mean as the
    // scale for the dashes. At 72/600 both lengths are 0.12, so a dash of 10 units becomes 1.2
    // points.
    cairo_user_to_device_distance(cr, &ux, &uy);
    cairo_user_to_device_distance(cr, &vx, &vy);
    double k = (std::hypot(ux, uy) + std::hypot(vx, vy)) / 2;
    for (double& d : dashes) d *= k;
    // Must come after the measuring above, which needs the old matrix.
    cairo_identity_matrix(cr);
    if (target == Target::Picture) {
      cairo_set_line_width(cr, 1);
    } else {
#if CAIRO_VERSION >= CAIRO_VERSION_ENCODE(1, 18, 0)
      cairo_set_hairline(cr, 1);
#else
      cairo_set_line_width(cr, kHairlineMark);  // made a hairline when the document is finished
#endif
    }
  } else {
    // In the page's device units; the matrix still in force scales it to the target.
    cairo_set_line_width(cr, p.width);
  }
  // A thin pen ignores its own cap and join. For wider pens, any style not named here is drawn
  // round.
  cairo_set_line_cap(cr, thin                        ? CAIRO_LINE_CAP_BUTT
                         : p.cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                         : p.cap == PS_ENDCAP_FLAT   ? CAIRO_LINE_CAP_BUTT
                                                     : CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, thin                      ? CAIRO_LINE_JOIN_MITER
                          : p.join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                          : p.join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                    : CAIRO_LINE_JOIN_ROUND);
  // The gaps are coloured by stroking the whole line solid first and laying the dashes over it, so
  // the path has to survive the first stroke.
  if (p.gaps) {
    cairo_set_dash(cr, nullptr, 0, 0);
    SetColor(cr, p.gapColor);
    cairo_stroke_preserve(cr);
  }
  // An empty list means a solid line.
  cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), (int)dashes.size(), 0);
  SetColor(cr, p.color);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Draws one item between a save and a restore, so that its clip, blend, matrix and source do not
// reach the next one.
void DrawItem(cairo_t* cr, const Item& it, Faces& faces, Target target) {
  if (it.blend == Blend::Skip) return;
  cairo_save(cr);
  // No clip list means no limit, while an empty list clips everything away, because the clip path
  // is then empty. The sides are computed in double so that extreme coordinates do not overflow.
  if (it.clip) {
    cairo_new_path(cr);
    for (const RECT& r : *it.clip)
      cairo_rectangle(cr, r.left, r.top, (double)r.right - r.left, (double)r.bottom - r.top);
    cairo_clip(cr);
  }
  // Difference gives the distance between source and target in each channel: white over 0x30 gives
  // 0xCF, the inverse. It equals an exclusive or where the source channel is 0 or 255.
  switch (it.blend) {
    case Blend::Invert:
    case Blend::Xor: cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE); break;
    case Blend::Multiply: cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY); break;
    case Blend::Lighten: cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN); break;
    default: break;
  }
  switch (it.kind) {
    case Item::Shape:
      AddPath(cr, it.path);
      if (it.fill.kind != Fill::None) {
        cairo_set_fill_rule(cr, it.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        SetFill(cr, it.fill);
        // The path is kept because the pen strokes the same outline, on top of the fill.
        cairo_fill_preserve(cr);
      }
      if (!it.pen.none) StrokeWith(cr, it.pen, target);
      // The path outlives cairo_restore. With no pen it would still be there, and an image drawn
      // next would add its rectangle to it and clip to both.
      cairo_new_path(cr);
      break;
    case Item::Image: {
      // An empty source or target has nothing to show, and would lead to a division by zero or a
      // scale of zero below.
      if (!it.picture || it.sw <= 0 || it.sh <= 0 || it.w == 0 || it.h == 0) break;
      cairo_surface_t* s = SurfaceOf(*it.picture);
      cairo_translate(cr, it.x, it.y);
      // A negative size mirrors the picture within the same box. With x 100 and w -20 the origin
      // moves to 120 and runs back to 100, so x remains the left edge. Heights work alike.
      if (it.w < 0) {
        cairo_translate(cr, -it.w, 0);
        cairo_scale(cr, -1, 1);
      }
      if (it.h < 0) {
        cairo_translate(cr, 0, -it.h);
        cairo_scale(cr, 1, -1);
      }
      // From here one unit is one source pixel: 10 pixels drawn 40 wide are scaled by 4.
      cairo_scale(cr, std::fabs(it.w) / it.sw, std::fabs(it.h) / it.sh);
      cairo_rectangle(cr, 0, 0, it.sw, it.sh);
      cairo_clip(cr);
      // Shifts the picture so that its pixel (sx, sy) lies at the corner of the clipped box.
      cairo_set_source_surface(cr, s, -it.sx, -it.sy);
      // Has to follow the line above, which makes a new source pattern with the default filter.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_surface_destroy(s);
      break;
    }
    case Item::Text: {
      cairo_font_face_t* face = faces.Get(it);
      // A text whose font cannot be opened is left out, and the rest of the page is still drawn.
      if (!face) break;
      cairo_set_font_face(cr, face);
      cairo_font_options_t* fo = cairo_font_options_create();
      // Hinting would fit shapes and advances to the target's pixel grid; without it the glyphs
      // scale evenly and keep to the positions given below.
      cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
      cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
      cairo_set_font_options(cr, fo);
      cairo_font_options_destroy(fo);
      SetColor(cr, it.color);
      // Runs of upright and of turned glyphs, each with its own font matrix.
      double c = std::cos(it.angle), s = std::sin(it.angle);
      // Glyphs flagged upright, upright, turned, upright make three runs. The inner loop takes at
      // least the glyph at a, so each round moves on.
      for (size_t a = 0; a < it.glyphs.size();) {
        bool turned = it.glyphs[a].turned;
        size_t b = a;
        while (b < it.glyphs.size() && it.glyphs[b].turned == turned) b++;
        cairo_matrix_t scale, turn, rot, m1, fm;
        cairo_matrix_init_scale(&scale, it.ppemX, it.ppemY);
        // A positive angle turns clockwise in cairo, as y grows downwards, so the minus stands a
        // glyph a quarter turn counter-clockwise. The text's own angle is negated below for the
        // same reason.
        cairo_matrix_init_rotate(&turn, turned ? -M_PI / 2 : 0);
        cairo_matrix_init_rotate(&rot, -it.angle);
        // cairo applies the first factor first: the glyph is sized, then turned in its cell, then
        // tilted with the baseline. In another order unequal ppemX and ppemY would skew it.
        cairo_matrix_multiply(&m1, &scale, &turn);
        cairo_matrix_multiply(&fm, &m1, &rot);
        cairo_set_font_matrix(cr, &fm);
        std::vector<cairo_glyph_t> gs;
        gs.reserve(b - a);
        for (size_t i = a; i < b; i++) {
          const Glyph& g = it.glyphs[i];
          double dx = 0, dy = 0;
          if (turned) {
            // The turned glyph sits in its cell as the raster sets it: moved along the
            // baseline by the ascent and up by the centre of the cell less half its advance.
            cairo_text_extents_t ext;
            cairo_glyph_t one{g.index, 0, 0};
            // The advance is measured with the plain size matrix, so that it is the glyph's own
            // width and not one seen through the rotation. The restore brings back the run's
            // matrix.
            cairo_save(cr);
            cairo_set_font_matrix(cr, &scale);
            cairo_glyph_extents(cr, &one, 1, &ext);
            cairo_restore(cr);
            // With ascent 16, descent 4 and advance 10, tx is 16 and ty is 6 - 5 = 1. At angle 0
            // the glyph then moves 16 to the right and 1 up, so dy is -1.
            double tx = it.ascent, ty = (it.ascent - it.descent) / 2.0 - ext.x_advance / 2.0;
            // (tx, ty) is in glyph space with y up; on the page y grows down.
            dx = c * tx - s * ty;
            dy = -(s * tx + c * ty);
          }
          gs.push_back(cairo_glyph_t{g.index, g.x + dx, g.y + dy});
        }
        cairo_show_glyphs(cr, gs.data(), (int)gs.size());
        a = b;
      }
      break;
    }
  }
  cairo_restore(cr);
}

// Draws a page with device units scaled by (sx, sy) to the target's units.
// With `runs` (a PDF page), runs of plain shapes are written by this
// program: cairo draws a marker for each, which the finished document has
// replaced by the run.
void DrawPage(cairo_t* cr, const Sheet& sheet, const Page& pg, double sx, double sy, Target target,
              std::vector<Run>* runs) {
  // One set for each page; its destructor also runs when the drawing ends in an exception.
  Faces faces;
  cairo_save(cr);
  // Scaling comes before the shift, so offsets count in device units: at a scale of 0.12, with
  // offX 100, the device point 0 lands at 12.
  cairo_scale(cr, sx, sy);
  cairo_translate(cr, sheet.offX, sheet.offY);
  // Nothing reaches the unprintable margin.
  cairo_rectangle(cr, 0, 0, sheet.horzRes, sheet.vertRes);
  cairo_clip(cr);
  // A page whose runs cannot be written this way is drawn by cairo throughout, without markers.
  if (runs && !RunsWritable(sheet, pg)) runs = nullptr;
  const size_t count = pg.items.size();
  // Both branches advance i: the first by one item, the second by the whole run, which has at
  // least the shape just tested.
  for (size_t i = 0; i < count;) {
    if (!runs || !PlainShape(pg.items[i])) {
      DrawItem(cr, pg.items[i++], faces, target);
      continue;
    }
    // The marker is drawn where the run belongs in the order of items, so shapes keep their place
    // below or above the texts and pictures around them. With offX 100 and a scale of 0.12 it
    // stands at x 12.25.
    Run run;
    // The marker, a quarter point into the printable area.
    run.markX = sheet.offX * sx + 0.25, run.markY = sheet.offY * sy + 0.25;
    cairo_save(cr);
    // The marker's place and side are in the target's units, so the page's matrix must not act on
    // them.
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, run.markX, run.markY, kRunMarkSide, kRunMarkSide);
    cairo_fill(cr);
    cairo_restore(cr);
    RunWriter writer(sheet, run.content);
    for (; i < count && PlainShape(pg.items[i]); i++) writer.Shape(pg.items[i]);
    if (!writer.End()) {
      // Balances the save at the top before leaving; AddPdfPage catches the exception and marks
      // the document as failed.
      cairo_restore(cr);
      throw std::bad_alloc();
    }
    runs->push_back(std::move(run));
  }
  cairo_restore(cr);
}

// The document is held until it is finished, when its hairlines are made
// and it is written out.
struct PdfDocument : Document {
  FILE* file = nullptr;
  cairo_surface_t* surface = nullptr;
  std::vector<uint8_t> bytes;
  std::vector<Run> runs;  // the runs of plain shapes, in the order of their markers
  // Once set it stays set, and ClosePdf then writes nothing of the document.
  bool writeFailed = false;
  ~PdfDocument() override {
    // Destroying a surface that is not finished makes cairo finish it, which can still call
    // WriteOut. That is sound here because bytes is destroyed only after this body has run.
    if (surface) cairo_surface_destroy(surface);
    if (file) std::fclose(file);
  }
};

// cairo calls this from C code, which an exception must not cross, so a lack of memory becomes a
// status and a flag. The closure is the document itself, which stays at one address on the heap.
cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
  auto* d = (PdfDocument*)closure;
  try {
    d->bytes.insert(d->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    d->writeFailed = true;
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Returns null with the reason in why. Once fdopen succeeds the descriptor belongs to the document
// and is closed with it, also on the error return after that; before then it is left open.
std::unique_ptr<Document> OpenPdf(int fd, const std::string& title, std::string& why) {
  if (!TekumaCairo().open) {
    why = "cairo (libcairo.so.2) cannot be opened";
    return nullptr;
  }
  auto d = std::make_unique<PdfDocument>();
  d->file = fdopen(fd, "wb");
  if (!d->file) {
    why = "the document file cannot be written";
    return nullptr;
  }
  // The size is set again for every page.
  d->surface = cairo_pdf_surface_create_for_stream(WriteOut, d.get(), 595, 842);
  // cairo reports failure through the surface's status and does not return null.
  if (cairo_surface_status(d->surface) != CAIRO_STATUS_SUCCESS) {
    why = cairo_status_to_string(cairo_surface_status(d->surface));
    return nullptr;
  }
  cairo_pdf_surface_set_metadata(d->surface, CAIRO_PDF_METADATA_CREATOR, "Tekuma");
  if (!title.empty()) cairo_pdf_surface_set_metadata(d->surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  return d;
}

// The document must come from OpenPdf, as the cast is not checked. Pages appear in the order of
// the calls.
bool AddPdfPage(Document& doc, const Sheet& sheet, const Page& pg) {
  auto& d = static_cast<PdfDocument&>(doc);
  // Points are 72 to the inch. 4958 pixels at 600 dpi make 594.96, whereas a paper width of 2100,
  // at 254 to the inch, gives 595.28.
  double w = sheet.physW * 72.0 / sheet.dpiX, h = sheet.physH * 72.0 / sheet.dpiY;
  // The page is the paper itself, not the whole pixels that cover it.
  if (sheet.paperW10 > 0 && sheet.paperH10 > 0) w = sheet.paperW10 * 72.0 / 254, h = sheet.paperH10 * 72.0 / 254;
  // cairo takes a new size only before anything is drawn on the page.
  cairo_pdf_surface_set_size(d.surface, w, h);
  cairo_t* cr = cairo_create(d.surface);
  try {
    DrawPage(cr, sheet, pg, 72.0 / sheet.dpiX, 72.0 / sheet.dpiY, Target::Pdf, &d.runs);
  } catch (const std::bad_alloc&) {
    d.writeFailed = true;
  }
  cairo_show_page(cr);
  // Read before the context is destroyed, since its error goes with it. A failure on an earlier
  // page also counts here, because the flag is never cleared.
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && !d.writeFailed;
  cairo_destroy(cr);
  return ok && cairo_surface_status(d.surface) == CAIRO_STATUS_SUCCESS;
}

// Takes the document over, so it is gone on return whether or not the writing succeeded.
bool ClosePdf(std::unique_ptr<Document> doc, std::string& why) {
  auto* d = static_cast<PdfDocument*>(doc.get());
  // cairo hands over the last of the document only now, through WriteOut, so neither bytes nor the
  // status is final before this call.
  cairo_surface_finish(d->surface);
  cairo_status_t st = cairo_surface_status(d->surface);
  bool ok = st == CAIRO_STATUS_SUCCESS && !d->writeFailed;
  if (!ok) why = d->writeFailed ? "no memory for the document" : cairo_status_to_string(st);
  // Before cairo 1.18 hairlines are drawn with the mark width.
  const bool hairlines = CAIRO_VERSION < CAIRO_VERSION_ENCODE(1, 18, 0);
  if (ok && !FinishContent(d->bytes, hairlines, d->runs, why)) ok = false;
  // Reached only when every step before it succeeded; otherwise nothing is put into the file.
  if (ok && std::fwrite(d->bytes.data(), 1, d->bytes.size(), d->file) != d->bytes.size()) {
    ok = false;
    why = "the document could not be written whole";
  }
  // fwrite may only have filled the stream's buffer, so a full disk can first show up here or at
  // the close.
  if (std::fflush(d->file) != 0) {
    ok = false;
    why = "the document could not be written whole";
  }
  int rc = std::fclose(d->file);
  // Keeps the destructor from closing the same stream again.
  d->file = nullptr;
  // An earlier failure keeps its own reason.
  if (rc != 0 && ok) {
    ok = false;
    why = "the document could not be written whole";
  }
  return ok;
}

bool WritePagePng(const Sheet& sheet, const Page& pg, int dpi, const std::string& linuxPath, std::string& why) {
  if (!TekumaCairo().open) {
    why = "cairo (libcairo.so.2) cannot be opened";
    return false;
  }
  // Zero or less means 72, and the page's own resolution is the upper limit. Asking for 150 on a
  // 600 dpi page gives a factor of 0.25.
  if (dpi <= 0) dpi = 72;
  if (dpi > sheet.dpiX) dpi = sheet.dpiX;
  double fx = (double)dpi / sheet.dpiX, fy = (double)dpi / sheet.dpiY;
  // A picture is bounded whatever the paper: the resolution gives way.
  const double kMaxPixels = 16.0 * 1024 * 1024;
  double pixels = sheet.physW * fx * sheet.physH * fy;
  if (pixels > kMaxPixels) {
    // Both sides shrink by k, so the area shrinks by its square: a picture four times over the
    // limit gets k = 0.5.
    double k = std::sqrt(kMaxPixels / pixels);
    fx *= k;
    fy *= k;
  }
  // A tiny page still gets one pixel each way, as rounding could otherwise give an empty picture.
  int w = std::max(1, (int)std::lround(sheet.physW * fx)), h = std::max(1, (int)std::lround(sheet.physH * fy));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    why = "no memory for the page picture";
    cairo_surface_destroy(s);
    return false;
  }
  cairo_t* cr = cairo_create(s);
  // The paper has to be white before any item is drawn, because the blends combine with what lies
  // beneath.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Without a list of runs cairo draws every item itself; markers have a meaning only in a
  // document that is finished later.
  DrawPage(cr, sheet, pg, fx, fy, Target::Picture, nullptr);
  cairo_destroy(cr);
  cairo_status_t st = cairo_surface_write_to_png(s, linuxPath.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    why = "cannot write " + linuxPath;
    return false;
  }
  return true;
}

}  // namespace page
}  // namespace gdi_impl
