// Writing what a context or bitmap holds as a PNG file.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/gdi/internal.h"
#include "platform/kernel/lazylib.h"

// libpng opened at the first PNG file written (see lazylib.h).
#define TEKUMA_PNG_FUNCTIONS(X) \
  X(png_create_info_struct)     \
  X(png_create_write_struct)    \
  X(png_destroy_write_struct)   \
  X(png_init_io)                \
  X(png_set_IHDR)               \
  X(png_set_longjmp_fn)         \
  X(png_write_end)              \
  X(png_write_info)             \
  X(png_write_row)

namespace {

TEKUMA_LAZY_LIBRARY(PngLib, TekumaPng, "libpng16.so.16", TEKUMA_PNG_FUNCTIONS)

}  // namespace

// From here on the plain libpng names go through the opened library. The defines stand after the
// function list is expanded, which needs the names unchanged.
#define png_create_info_struct TekumaPng().png_create_info_struct
#define png_create_write_struct TekumaPng().png_create_write_struct
#define png_destroy_write_struct TekumaPng().png_destroy_write_struct
#define png_init_io TekumaPng().png_init_io
#define png_set_IHDR TekumaPng().png_set_IHDR
// TekumaSavePng does not name this one: libpng's png_jmpbuf macro calls it.
#define png_set_longjmp_fn TekumaPng().png_set_longjmp_fn
#define png_write_end TekumaPng().png_write_end
#define png_write_info TekumaPng().png_write_info
#define png_write_row TekumaPng().png_write_row

using namespace gdi_impl;

namespace {

// Owns the file and the libpng structs on every return path. The structs go before the file is
// closed, and a member still null is skipped, so leaving half way through the setup is fine.
struct PngFile {
  FILE* f = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (f) std::fclose(f);
  }
};

// Serves as both error and warning handler and prints nothing. After an error libpng jumps to the
// setjmp point once this returns.
void Quiet(png_structp, png_const_charp) {}

}  // namespace

BOOL TekumaSavePng(HGDIOBJ obj, const char* path) {
  if (!obj || !path || !*path || !TekumaPng().open) return FALSE;
  auto o = Lookup(obj);
  if (!o) return FALSE;
  std::shared_ptr<BitmapObj> bm;
  if (o->kind == Kind::DC) {
    auto dc = std::static_pointer_cast<DCObj>(o);
    if (!Target(*dc)) return FALSE;
    bm = dc->st.bitmap;
  } else if (o->kind == Kind::Bitmap) {
    bm = std::static_pointer_cast<BitmapObj>(o);
    SettleBitmap(*bm);  // (a context's Target settles it)
  }
  if (!bm || !bm->s.base || bm->s.w <= 0 || bm->s.h <= 0) return FALSE;
  const Surface& s = bm->s;
  // Rows are converted before the file is opened, so a failure leaves no file behind.
  std::vector<std::vector<png_byte>> rows((size_t)s.h, std::vector<png_byte>((size_t)s.w * 3));
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < s.w; x++) {
      COLORREF c = s.ToColor(s.Get(x, y));
      // Three bytes a pixel, red first: x = 2 starts at byte 6 of its row.
      png_byte* p = &rows[(size_t)y][(size_t)x * 3];
      p[0] = GetRValue(c);
      p[1] = GetGValue(c);
      p[2] = GetBValue(c);
    }
  PngFile pf;
  pf.f = std::fopen(path, "wb");
  if (!pf.f) return FALSE;
  pf.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Quiet);
  if (!pf.png) return FALSE;
  pf.info = png_create_info_struct(pf.png);
  if (!pf.info) return FALSE;
  // A libpng error in the calls below lands here. rows and pf exist before this point, so their
  // destructors still run on return. f is nulled after closing, or ~PngFile would close it twice.
  if (setjmp(png_jmpbuf(pf.png))) {
    std::fclose(pf.f);
    pf.f = nullptr;
    std::remove(path);
    return FALSE;
  }
  png_init_io(pf.png, pf.f);
  png_set_IHDR(pf.png, pf.info, (png_uint_32)s.w, (png_uint_32)s.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(pf.png, pf.info);
  for (auto& r : rows) png_write_row(pf.png, r.data());
  png_write_end(pf.png, pf.info);
  // Buffered bytes may reach the disk only now, so a full disk can show first in this result.
  int closed = std::fclose(pf.f);
  pf.f = nullptr;
  if (closed != 0) {
    std::remove(path);
    return FALSE;
  }
  return TRUE;
}
