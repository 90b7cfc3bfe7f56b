// The Default functions of the table records.
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/cdb.h"
#include "platform/base/crtfmt.h"

namespace {

// Every Default function points its record's name here, so the next call of one of them, for
// whatever table, overwrites the name of the record before it. A caller that needs the name longer
// copies it first.
char g_nameBuffer[256];

// Buffers handed to callers' records: theirs to use, ours to release when
// the library is unloaded (the interface has no call that frees them).
struct Pool {
  // Guards blocks only; a new block is filled before the lock is taken.
  std::mutex lock;
  // Growth moves the owning pointers, not the blocks, so addresses already handed out stay valid.
  std::vector<std::unique_ptr<char[]>> blocks;
  // The capacity counts the terminator and must be at least 1. The block starts zeroed and strncpy
  // writes at most capacity - 1 bytes, so a longer text is cut and still ends in a zero.
  char* Text(size_t capacity, const char* text) {
    std::unique_ptr<char[]> b(new char[capacity]());
    std::strncpy(b.get(), text, capacity - 1);
    std::lock_guard<std::mutex> hold(lock);
    blocks.push_back(std::move(b));
    return blocks.back().get();
  }
  // Allocated as char so that both kinds of block share one list and one delete[]; new char[] is
  // aligned well enough for doubles.
  double* Doubles(size_t n) {
    std::unique_ptr<char[]> b(new char[n * sizeof(double)]());
    std::lock_guard<std::mutex> hold(lock);
    blocks.push_back(std::move(b));
    return reinterpret_cast<double*>(blocks.back().get());
  }
};

Pool& Buffers() {
  static Pool pool;
  return pool;
}

// The count rises after use: a table's first name ends in 0, its next in 1. Without a width, the 0
// in %0d pads nothing.
char* Name(const char* pattern, int& counter) {
  crt_snprintf(g_nameBuffer, sizeof g_nameBuffer, pattern, counter++);
  return g_nameBuffer;
}

template <class T>
void Clear(T* r) {
  // Must run before any field is set. The functions below rely on it and mostly write just the
  // fields that are not zero.
  std::memset(static_cast<void*>(r), 0, sizeof *r);
  KDW_SetLastError(0);
}

}  // namespace

extern "C" {

short CDBLayerTableDefault(CDB_LAYER_TBL_type* r) {
  static int counter = 0;
  Clear(r);
  r->name = Name("LAYER%0d", counter);
  r->flags = 64;
  r->color = 7;
  r->ltype = 0;
  return 0;
}

short CDBLineTypeTableDefault(CDB_LTYPE_TBL_type* r) {
  static int counter = 0;
  Clear(r);
  r->name = Name("LTYPE%0d", counter);
  r->flags = 4;
  r->description = Buffers().Text(48, "Solid line");
  r->alignment = 65;
  r->dash_count = 0;
  r->pattern_length = 0.0;
  // One zeroed double although dash_count is 0, so dashes is not null.
  r->dashes = Buffers().Doubles(1);
  return 0;
}

short CDBStyleTableDefault(CDB_STYLE_TBL_type* r) {
  static int counter = 0;
  Clear(r);
  r->name = Name("STYLE%0d", counter);
  r->flags = 16;
  r->width_factor = 1.0;
  r->last_height = 0.2;
  r->font_file = Buffers().Text(64, "txt");
  r->bigfont_file = Buffers().Text(64, "");
  return 0;
}

short CDBAppidTableDefault(CDB_APPID_TBL_type* r) {
  static int counter = 0;
  Clear(r);
  r->name = Name("APPID%0d", counter);
  r->flags = 4;
  return 0;
}

short CDBVportTableDefault(CDB_VPORT_TBL_type* r) {
  static int counter = 0;
  Clear(r);
  r->name = Name("VPORT%0d", counter);
  r->flags = 16;
  r->upper_right[0] = r->upper_right[1] = 1.0;
  // About half the view's width, 9.0 * 1.377111 / 2 = 6.197, as 4.5 is half its height; the view's
  // lower left corner thus falls near the origin.
  r->view_center[0] = 6.196998;
  r->view_center[1] = 4.5;
  r->snap_spacing[0] = r->snap_spacing[1] = 1.0;
  r->view_dir[1] = 1.0;
  r->view_dir[2] = 1.0;
  r->view_height = 9.0;
  r->aspect = 1.377111;
  r->lens_length = 50.0;
  r->status = 2;
  r->id = 5699;
  r->circle_zoom = 100;
  r->fast_zoom = 1;
  r->ucs_icon = 1;
  return 0;
}

short CDBDimStyleTableDefault(CDB_DIMSTYLE_TBL_type* r) {
  static int counter = 0;
  Clear(r);
  // The dimension styles are named from this pattern, counted on their own.
  r->name = Name("LTTYPE%0d", counter);
  r->flags = 4;
  // Two bytes hold the empty text and leave room for one character; each field gets its own block,
  // so writing one leaves the others alone.
  r->dimpost = Buffers().Text(2, "");
  r->dimapost = Buffers().Text(2, "");
  r->dimblk = Buffers().Text(2, "");
  r->dimblk1 = Buffers().Text(2, "");
  r->dimblk2 = Buffers().Text(2, "");
  r->reserved_word = 4;
  r->dimscale = 1.0;
  r->dimdli = 0.38;
  r->dimexe = 0.18;
  r->dimtxt = 0.18;
  r->dimcen = 0.09;
  r->dimaltf = 25.4;
  r->dimlfac = 1.0;
  r->dimtfac = 1.0;
  r->dimtih = 1;
  r->dimtoh = 1;
  r->dimaltd = 2;
  r->reserved_word2 = 0;
  return 0;
}

short CDBViewTableDefault(CDB_VIEW_TBL_type* r) {
  Clear(r);
  // Views are not counted: each gets a single space as its name.
  std::strcpy(g_nameBuffer, " ");
  r->name = g_nameBuffer;
  r->flags = 16;
  r->view_height = 9.0;
  r->view_width = 15.907;
  r->view_center[0] = 7.953782;
  r->view_center[1] = 4.5;
  r->view_dir[2] = 1.0;
  r->lens_length = 50.0;
  return 0;
}

short CDBUCSTableDefault(CDB_UCS_TBL_type* r) {
  static int counter = 0;
  Clear(r);
  r->name = Name("UCS%0d", counter);
  r->flags = 4;
  // With the zeros from Clear the axes are (1,0,0) and (0,1,0).
  r->x_axis[0] = 1.0;
  r->y_axis[1] = 1.0;
  return 0;
}
}
