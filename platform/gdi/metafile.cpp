// Windows metafiles: a recording context that turns drawing and state calls
// into standard metafile records, the metafile object, and the player.
//
// Metafiles also come from outside (files placed in a drawing), so the player
// reads them with bounds on everything: the header against the bytes, every
// record's size against what is left, every count and text against its
// record, every object index against the table the header announces, and
// every bitmap's header, colours and rows against the bytes that hold them.
// A metafile is checked whole before a handle is made from outside bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/bmpheader.h"
#include "platform/base/bytes.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/metafuzz.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"

namespace gdi_impl {
namespace {

// Metafile handles share the handle table with the other drawing objects. Giving them a kind of
// their own makes lookups through As reject a pen or a context passed where a metafile is
// expected.
constexpr Kind kMetafileKind = static_cast<Kind>(OBJ_METAFILE);
// The header in bytes: 2 type, 2 header size, 2 version, 4 total words, 2 object count, 4 largest
// record and 2 unused make 18, which the header itself states as 9 words. Recorder and player both
// start the records at this offset.
constexpr size_t kHeaderBytes = 18;
// This limit holds for recording, for reading a file and for bytes handed in. At 2^30 bytes a
// metafile is 2^29 words, so its word counts fit the 32-bit size fields of the header and the
// records.
constexpr size_t kMaxMetafileBytes = size_t(1) << 30;
// Bounds the picture that a block transfer copies into a record. 2^26 pixels at 3 bytes each come
// to about 201 million bytes, well below the limit for the whole metafile.
constexpr int64_t kMaxCapturePixels = int64_t(1) << 26;

struct MetafileObj : Object {
  MetafileObj() : Object(kMetafileKind) {}
  std::vector<uint8_t> bits;  // the header and the records
};

// Takes the bytes over and puts them behind a new handle without looking at them. Callers that
// hold bytes from outside must have run CheckWhole first.
HMETAFILE NewMetafile(std::vector<uint8_t> bits) {
  auto m = std::make_shared<MetafileObj>();
  m->bits = std::move(bits);
  return (HMETAFILE)Register(m);
}

std::shared_ptr<MetafileObj> MetafileOf(HMETAFILE h) { return As<MetafileObj>(h, kMetafileKind); }

// Metafile coordinates are 16 bits: values beyond are held at the nearest end.
int16_t Clamp16(int64_t v) { return (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The operation code sits in bits 16 to 23, and the source matters when swapping the source bit
// changes some result bit. PATCOPY has 0xF0: shifted by two it is 0x3C, the difference is 0xCC,
// and masked with 0x33 it gives 0, so no source. SRCCOPY has 0xCC: the shift gives 0x33, the
// difference is 0xFF, and the mask leaves 0x33, so a source is needed.
bool UsesSourceRop(DWORD rop) { return (((rop >> 2) ^ rop) & 0x00330000u) != 0; }

// One record being built: size and function first, the parameters after.
class RecordBuf {
 public:
  // The size is not known yet, so four zero bytes hold its place until Finish fills them in. The
  // function number follows, which makes six bytes, or three words, the smallest record there is.
  explicit RecordBuf(uint16_t fn) {
    bytes::Writer w(b_);
    w.U32(0);
    w.U16(fn);
  }
  // Signed values go in clamped, so 40000 is stored as 32767 instead of wrapping round to a
  // negative coordinate. U does not clamp: its callers must pass a value that fits or cut it down
  // themselves.
  RecordBuf& S(int64_t v) {
    bytes::Writer(b_).I16(Clamp16(v));
    return *this;
  }
  RecordBuf& U(uint16_t v) {
    bytes::Writer(b_).U16(v);
    return *this;
  }
  RecordBuf& D(uint32_t v) {
    bytes::Writer(b_).U32(v);
    return *this;
  }
  RecordBuf& Raw(const void* p, size_t n) {
    bytes::Writer(b_).Bytes(p, n);
    return *this;
  }
  // Texts are padded to a whole word.
  RecordBuf& Text(const char* p, size_t n) {
    Raw(p, n);
    if (n & 1) b_.push_back(0);
    return *this;
  }
  // Pads to a whole word, then writes the size in words over the placeholder, lowest byte first. A
  // record with one 16-bit parameter has 4 + 2 + 2 = 8 bytes and gets the size 4. Calling it twice
  // changes nothing, but values appended after it would leave the size stale. The reference lives
  // only as long as this buffer.
  std::vector<uint8_t>& Finish() {
    if (b_.size() & 1) b_.push_back(0);
    uint32_t words = (uint32_t)(b_.size() / 2);
    for (int i = 0; i < 4; i++) b_[(size_t)i] = (uint8_t)(words >> (8 * i));
    return b_;
  }

 private:
  std::vector<uint8_t> b_;
};

// Packed DIB bytes of a caller's picture: header, colours and rows.
size_t PackedDibSize(const BITMAPINFO* info, UINT usage, int lines) {
  // Returns 0 for a header that cannot be read or a size that overflows, and callers treat 0 as a
  // refusal. A negative `lines` means all rows; otherwise the rows are the smaller of `lines` and
  // the height, so that no more is read than the caller says the buffer holds.
  DibInfo d;
  if (!ParseDib(info, usage, nullptr, d)) return 0;
  size_t image = 0;
  if (d.compression == BI_RLE4 || d.compression == BI_RLE8) {
    // Run-length rows have no fixed stride, so their size is the one stated in the header. A core
    // header has no such field and counts as no image bytes.
    image = d.core ? 0 : info->bmiHeader.biSizeImage;
  } else if (!bytes::MulSize(d.stride, (size_t)(lines < 0 ? d.h : std::min(lines, d.h)), image)) {
    return 0;
  }
  return d.headerBytes + image;
}

// ---------------------------------------------------------------------------
// Recording

struct Slot {
  // One place in the object table that the player will rebuild. The recorder holds the object
  // weakly, so recording does not keep a deleted pen alive, and an expired pointer is the sign
  // that the place can be given back. A place with handle 0 belongs to a clip region, which Region
  // frees itself.
  bool used = false;
  uintptr_t handle = 0;
  std::weak_ptr<Object> obj;
  std::vector<uint8_t> create;  // the record that made it
};

// Turns calls on a recording context into records appended to one byte stream, and mirrors the
// object table and the save depth that a player will have at the same point. The mirror must stay
// exact: records name objects by place number, so a create or delete record without the matching
// change to the slots would make later records pick the wrong object.
class MetaRecorder : public Recorder {
 public:
  explicit MetaRecorder(std::string file) : file_(std::move(file)) {}

  BOOL Record(DCObj& dc, const Call& c) override;

  // The whole metafile: header, records and the closing record.
  std::vector<uint8_t> Finish(bool disk) {
    // The closing record is appended to the stream here, so this may be called once per recording.
    // It goes in before the header is written because the header's total size and largest record
    // must count it.
    RecordBuf eof(META_EOF);
    Put(eof);
    std::vector<uint8_t> out;
    bytes::Writer w(out);
    w.U16(disk ? 2 : 1);
    w.U16(9);
    w.U16(0x0300);
    w.U32((uint32_t)((kHeaderBytes + records_.size()) / 2));
    // The table never shrinks, so its length is the highest number of places in use at one time.
    // The player sizes its own table from this number, and NewSlot keeps it within 16 bits.
    w.U16((uint16_t)slots_.size());
    w.U32(maxRecord_);
    w.U16(0);
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
  }
  const std::string& File() const { return file_; }
  bool Failed() const { return failed_; }

 private:
  // A record goes in whole or not at all. Going over the limit sets the failure flag, which stays
  // set: Record then refuses further calls and CloseMetaFile gives back no metafile.
  void Put(RecordBuf& r) {
    std::vector<uint8_t>& b = r.Finish();
    if (records_.size() + b.size() > kMaxMetafileBytes) {
      failed_ = true;
      return;
    }
    // The header states the size of the largest record in words, so the maximum is kept as records
    // are added. It starts at 3, the size of the closing record, which has no parameters.
    maxRecord_ = std::max<uint32_t>(maxRecord_, (uint32_t)(b.size() / 2));
    records_.insert(records_.end(), b.begin(), b.end());
  }
  void PutBytes(const std::vector<uint8_t>& b) {
    if (records_.size() + b.size() > kMaxMetafileBytes) {
      failed_ = true;
      return;
    }
    maxRecord_ = std::max<uint32_t>(maxRecord_, (uint32_t)(b.size() / 2));
    records_.insert(records_.end(), b.begin(), b.end());
  }

  std::vector<uint8_t> CreateRecord(DCObj& dc, const Object& o);
  // Selects an object in the record stream, making it first when the stream
  // does not hold it yet.
  void Select(DCObj& dc, const std::shared_ptr<Object>& o);
  int NewSlot(const std::vector<uint8_t>& create, uintptr_t handle, const std::shared_ptr<Object>& o);
  void Box(uint16_t fn, const Call& c, int extra);
  bool flipX_ = false, flipY_ = false;  // the mapping turns the axis at this call
  // Which way the extents recorded so far turn the axes (x, y), with those of
  // each saved level: a metafile recorded without a mapping mode is played
  // scaled by its own extents, as every player of a placeable file does.
  struct Turns {
    bool windowX = false, windowY = false, viewX = false, viewY = false;
  };
  Turns turns_;
  std::vector<Turns> savedTurns_;
  void PolyPoints(uint16_t fn, const POINT* p, int n);
  void Blt(DCObj& dc, const Call& c);
  void Region(const RegionObj* g);
  void Text(const Call& c);

  std::string file_;
  std::vector<uint8_t> records_;
  uint32_t maxRecord_ = 3;
  std::vector<Slot> slots_;
  int depth_ = 0;  // saves made in the record stream
  bool failed_ = false;
};

// Builds the record that would make this object, without adding it to the stream. Select compares
// these bytes with earlier ones, so they must depend on nothing but what the object looks like
// now. Kinds without a record here give an empty result, and Select then writes nothing.
std::vector<uint8_t> MetaRecorder::CreateRecord(DCObj& dc, const Object& o) {
  switch (o.kind) {
    case Kind::Pen: {
      const PenObj& p = static_cast<const PenObj&>(o);
      // The two styles replaced here by a solid line have no counterpart in an indirect pen
      // record. The end cap and join bits are kept, as they fit beside the style in its 16 bits.
      int style = p.Style() == PS_USERSTYLE || p.Style() == PS_ALTERNATE ? PS_SOLID : p.Style();
      style |= (int)(p.style & (PS_ENDCAP_MASK | PS_JOIN_MASK));
      // A pen that follows the context's pen colour is recorded with the colour of this moment.
      // After a colour change the record bytes differ, so Select makes a new object instead of
      // reusing the old one.
      COLORREF color = p.dcPen ? dc.st.dcPenColor : p.color;
      RecordBuf r(META_CREATEPENINDIRECT);
      r.U((uint16_t)style).S(p.width).S(0).D(color & 0x00FFFFFF);
      return r.Finish();
    }
    case Kind::Brush: {
      const BrushObj& b = static_cast<const BrushObj&>(o);
      if ((b.style == BS_PATTERN || b.style == BS_DIBPATTERN || b.style == BS_DIBPATTERNPT) && b.pattern) {
        // The pattern as a DIB: one bit per pixel for a two-colour pattern
        // (drawn in the text and background colours), else 24 bits.
        const Surface& s = *b.pattern;
        bool mono = b.monoPattern;
        int bpp = mono ? 1 : 24;
        // DIB rows are padded to 4 bytes. A pattern 10 pixels wide takes (240 + 31) / 32 * 4 = 32
        // bytes a row at 24 bits, and (10 + 31) / 32 * 4 = 4 bytes at one bit.
        size_t stride = (((size_t)s.w * bpp + 31) / 32) * 4;
        RecordBuf r(META_DIBCREATEPATTERNBRUSH);
        r.U(mono ? BS_PATTERN : BS_DIBPATTERNPT).U(DIB_RGB_COLORS);
        // A 40-byte info header with a positive height, which means bottom-up rows; the loop below
        // therefore runs from the last row to the first. The two colours after it belong to the
        // one-bit case, with 0 as black and 1 as white.
        r.D(40).D((uint32_t)s.w).D((uint32_t)s.h).U(1).U((uint16_t)bpp).D(BI_RGB);
        r.D((uint32_t)(stride * s.h)).D(0).D(0).D(mono ? 2 : 0).D(0);
        if (mono) r.D(0x00000000).D(0x00FFFFFF);
        std::vector<uint8_t> row(stride);
        for (int y = s.h - 1; y >= 0; y--) {
          std::fill(row.begin(), row.end(), 0);
          for (int x = 0; x < s.w; x++) {
            uint32_t v = s.Get(x, y);
            if (mono) {
              // The leftmost pixel is the highest bit of its byte: x = 10 lands in byte 1 with the
              // mask 0x80 >> 2 = 0x20.
              if (v & 1) row[(size_t)x / 8] |= (uint8_t)(0x80 >> (x % 8));
            } else {
              COLORREF c = s.ToColor(v);
              row[(size_t)x * 3] = GetBValue(c);
              row[(size_t)x * 3 + 1] = GetGValue(c);
              row[(size_t)x * 3 + 2] = GetRValue(c);
            }
          }
          r.Raw(row.data(), row.size());
        }
        return r.Finish();
      }
      // Styles other than hatched and null are written as solid, including a pattern brush whose
      // pattern is missing. The player narrows the style it reads in the same way.
      UINT style = b.style == BS_HATCHED || b.style == BS_NULL ? b.style : BS_SOLID;
      COLORREF color = b.dcBrush ? dc.st.dcBrushColor : b.color;
      RecordBuf r(META_CREATEBRUSHINDIRECT);
      r.U((uint16_t)style).D(color & 0x00FFFFFF).U((uint16_t)b.hatch);
      return r.Finish();
    }
    case Kind::Font: {
      const LOGFONTA& lf = static_cast<const FontObj&>(o).lf;
      RecordBuf r(META_CREATEFONTINDIRECT);
      r.S(lf.lfHeight).S(lf.lfWidth).S(lf.lfEscapement).S(lf.lfOrientation).S(lf.lfWeight);
      uint8_t flags[8] = {lf.lfItalic,       lf.lfUnderline,     lf.lfStrikeOut, lf.lfCharSet,
                          lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily};
      r.Raw(flags, sizeof flags);
      char face[LF_FACESIZE] = {0};
      // One byte less than the field is copied into a zeroed buffer, so the name in the record
      // ends with a zero even when the source fills its whole field.
      std::memcpy(face, lf.lfFaceName, LF_FACESIZE - 1);
      r.Raw(face, sizeof face);
      return r.Finish();
    }
    default: return {};
  }
}

int MetaRecorder::NewSlot(const std::vector<uint8_t>& create, uintptr_t handle, const std::shared_ptr<Object>& o) {
  // Objects that are gone leave the table first, so that it stays small.
  for (size_t i = 0; i < slots_.size(); i++) {
    // The delete record is written as the place is freed, before the new object's create record.
    // The player then frees the same place first, and its search for the lowest free one arrives
    // at the number computed below. A handle of 0 is passed over, since a region's place has no
    // object to watch.
    Slot& s = slots_[i];
    if (s.used && s.handle != 0 && s.obj.expired()) {
      RecordBuf d(META_DELETEOBJECT);
      d.U((uint16_t)i);
      Put(d);
      s = Slot();
    }
  }
  // A new object takes the lowest free place, as every player numbers them.
  size_t i = 0;
  while (i < slots_.size() && slots_[i].used) i++;
  // Place numbers and the object count are 16-bit fields. Stopping at 0xFFFF places keeps both in
  // range; the recording as a whole then counts as failed.
  if (i >= 0xFFFF) {
    failed_ = true;
    return -1;
  }
  if (i == slots_.size()) slots_.emplace_back();
  // The reference is taken after the table may have grown, because growing can move the slots.
  Slot& s = slots_[i];
  s.used = true;
  s.handle = handle;
  s.obj = o;
  s.create = create;
  PutBytes(create);
  return (int)i;
}

// Objects are made lazily: one that is created but never selected leaves no trace in the metafile.
// Selecting the same pen twice gives one create record and two select records.
void MetaRecorder::Select(DCObj& dc, const std::shared_ptr<Object>& o) {
  if (!o) return;
  std::vector<uint8_t> create = CreateRecord(dc, *o);
  if (create.empty()) return;
  int slot = -1;
  for (size_t i = 0; i < slots_.size(); i++) {
    const Slot& s = slots_[i];
    // All the conditions are needed. A handle value may come back for a new object after the old
    // one is gone, which the expiry test catches, and the same object may look different now,
    // which the comparison of the create bytes catches.
    if (s.used && s.handle == o->handle && !s.obj.expired() && s.create == create) {
      slot = (int)i;
      break;
    }
  }
  if (slot < 0) slot = NewSlot(create, o->handle, o);
  if (slot < 0) return;
  RecordBuf r(META_SELECTOBJECT);
  r.U((uint16_t)slot);
  Put(r);
}

// Left, top, right, bottom and `extra` further values, written last first.
void MetaRecorder::Box(uint16_t fn, const Call& c, int extra) {
  // Drawing takes a box either way round, but other readers of the file
  // (libwmf, ImageMagick) take a box reversed on the device for negative
  // radii.
  int a[8];
  // The array holds the four box values and up to four more, as for arcs, so `extra` must not
  // exceed 4. Only the box is put in order below; corner sizes and the start and end points stay
  // as given.
  for (int i = 0; i <= 3 + extra; i++) a[i] = c.a[i];
  // Ordered as the device sees it: (left, top) is the corner that maps to
  // the device's top left, whichever way the mapping turns the axes (a
  // window extent negative in y makes a plan's upper edge the top).
  if ((a[0] > a[2]) != flipX_) std::swap(a[0], a[2]);
  // With the y axis turned, the larger logical y is the upper edge on the device. For a top of 10
  // and a bottom of 50, (10 > 50) is false and differs from flipY_, so they are swapped and 50 is
  // recorded as the top. A top of 50 and a bottom of 10 is left alone.
  if ((a[1] > a[3]) != flipY_) std::swap(a[1], a[3]);
  RecordBuf r(fn);
  for (int i = 3 + extra; i >= 0; i--) r.S(a[i]);
  Put(r);
}

// The count is stored in 16 bits without a check, so callers must split or refuse longer lists.
// Unlike most other records, the points are written x before y.
void MetaRecorder::PolyPoints(uint16_t fn, const POINT* p, int n) {
  RecordBuf r(fn);
  r.U((uint16_t)n);
  for (int i = 0; i < n; i++) r.S(p[i].x).S(p[i].y);
  Put(r);
}

void MetaRecorder::Text(const Call& c) {
  int len = std::min(c.len, 0x7FFF);
  // Spacing is written as one value per byte, so the flag for pairs is dropped and only the
  // horizontal part of each pair is taken below. Without a rectangle the two flags that need one
  // are dropped too, or a player would read the text bytes as a rectangle.
  UINT opts = c.flags & ~(UINT)ETO_PDY;
  if (!c.rect) opts &= ~(UINT)(ETO_OPAQUE | ETO_CLIPPED);
  // Plain text takes the shorter record. Its position follows the text instead of leading it, as
  // the player's reading order shows.
  if (opts == 0 && !c.dx) {
    RecordBuf r(META_TEXTOUT);
    r.U((uint16_t)len).Text(c.text, (size_t)len).S(c.a[1]).S(c.a[0]);
    Put(r);
    return;
  }
  RecordBuf r(META_EXTTEXTOUT);
  r.S(c.a[1]).S(c.a[0]).U((uint16_t)len).U((uint16_t)opts);
  if (opts & (ETO_OPAQUE | ETO_CLIPPED)) r.S(c.rect->left).S(c.rect->top).S(c.rect->right).S(c.rect->bottom);
  r.Text(c.text, (size_t)len);
  if (c.dx) {
    int step = (c.flags & ETO_PDY) ? 2 : 1;
    for (int i = 0; i < len; i++) r.S(c.dx[i * step]);
  }
  Put(r);
}

// A block transfer: a pattern-only operation as a pattern fill, else the
// source pixels as a 24-bit DIB stretched onto the destination.
void MetaRecorder::Blt(DCObj& dc, const Call& c) {
  (void)dc;
  DWORD rop = c.flags;
  // When the source does not enter the result there is no picture to store, and the source context
  // may then be missing altogether.
  if (!UsesSourceRop(rop)) {
    RecordBuf r(META_PATBLT);
    r.D(rop).S(c.a[3]).S(c.a[2]).S(c.a[1]).S(c.a[0]);
    Put(r);
    return;
  }
  auto sdc = DCOf(c.src);
  // The pixels are read while recording, so a source that is itself a recorder, or has no surface
  // to read from, cannot be captured and the transfer is left out.
  if (!sdc || sdc->recorder) return;
  Surface* s = Target(*sdc);
  if (!s) return;
  // Both corners of the source box are mapped to device pixels, instead of one corner and a size,
  // so scaling and mirroring of the source context show up in the differences. If x1 is less than
  // x0, the source is mirrored.
  int64_t x0 = LtoDX(sdc->st, c.a[4]) + sdc->origin.x, x1 = LtoDX(sdc->st, (int64_t)c.a[4] + c.a[6]) + sdc->origin.x;
  int64_t y0 = LtoDY(sdc->st, c.a[5]) + sdc->origin.y, y1 = LtoDY(sdc->st, (int64_t)c.a[5] + c.a[7]) + sdc->origin.y;
  int64_t w = std::llabs(x1 - x0), h = std::llabs(y1 - y0);
  // The width and height go into signed 16-bit fields, where clamping would make them disagree
  // with the DIB header. Empty and oversized captures are left out before any memory is taken for
  // them.
  if (w == 0 || h == 0 || w > 32767 || h > 32767 || w * h > kMaxCapturePixels) return;
  size_t stride = (((size_t)w * 24 + 31) / 32) * 4;
  RecordBuf r(META_STRETCHDIB);
  // The source origin is 0, 0 and the source size is the captured size, because the DIB holds
  // exactly the box that was read. The destination stays in logical units and is mapped when the
  // metafile is played.
  r.D(rop).U(DIB_RGB_COLORS).S(h).S(w).S(0).S(0).S(c.a[3]).S(c.a[2]).S(c.a[1]).S(c.a[0]);
  r.D(40).D((uint32_t)w).D((uint32_t)h).U(1).U(24).D(BI_RGB).D((uint32_t)(stride * h)).D(0).D(0).D(0).D(0);
  std::vector<uint8_t> row(stride);
  // Rows bottom-up; a mirrored source is read from its far side.
  for (int64_t j = h - 1; j >= 0; j--) {
    // For y0 = 10 and y1 = 4 the height is 6, and j = 0 to 5 reads rows 9 down to 4. The extra -1
    // is there because y0 is then the edge just past the first row.
    int64_t Y = y1 > y0 ? y0 + j : y0 - 1 - j;
    std::fill(row.begin(), row.end(), 0);
    for (int64_t i = 0; i < w; i++) {
      int64_t X = x1 > x0 ? x0 + i : x0 - 1 - i;
      // Parts of the box outside the source surface stay zero in the cleared row, which is black,
      // and are never read from the surface.
      if (X < 0 || Y < 0 || X >= s->w || Y >= s->h) continue;
      COLORREF col = s->ToColor(s->Get((int)X, (int)Y));
      row[(size_t)i * 3] = GetBValue(col);
      row[(size_t)i * 3 + 1] = GetGValue(col);
      row[(size_t)i * 3 + 2] = GetRValue(col);
    }
    r.Raw(row.data(), row.size());
  }
  Put(r);
}

// A clip region: made as a region object, selected and let go at once. No
// region stands for no clipping: a region over the whole coordinate range.
void MetaRecorder::Region(const RegionObj* g) {
  std::vector<RECT> rects = g ? g->rects : std::vector<RECT>{RECT{-32768, -32768, 32767, 32767}};
  // Bands of equal top and bottom become the scans of the region.
  struct Scan {
    int top, bottom;
    std::vector<std::pair<int, int>> runs;
  };
  std::vector<Scan> scans;
  for (const RECT& rc : rects) {
    // Only neighbours in the list are joined, so this relies on the rectangles coming band by
    // band. The rectangles (0,0,10,5), (20,0,30,5) and (0,5,30,8) become two scans, the first with
    // two runs and the second with one.
    if (scans.empty() || scans.back().top != rc.top || scans.back().bottom != rc.bottom)
      scans.push_back(Scan{rc.top, rc.bottom, {}});
    scans.back().runs.emplace_back(rc.left, rc.right);
  }
  RECT box{0, 0, 0, 0};
  size_t maxScan = 0, bytes = 22;
  for (size_t i = 0; i < rects.size(); i++) {
    const RECT& rc = rects[i];
    // The first rectangle replaces the zero box instead of being joined to it, otherwise every
    // bounding box would stretch to the origin. An empty region keeps the zero box and has no
    // scans.
    if (i == 0) box = rc;
    box.left = std::min(box.left, rc.left);
    box.top = std::min(box.top, rc.top);
    box.right = std::max(box.right, rc.right);
    box.bottom = std::max(box.bottom, rc.bottom);
  }
  for (const Scan& s : scans) {
    maxScan = std::max(maxScan, s.runs.size());
    // A scan takes 8 bytes for its two counts, top and bottom, and 4 for each run. Two scans with
    // two runs and one run give 22 + 16 + 12 = 50 bytes. The total must fit the 16-bit size field.
    bytes += 8 + 4 * s.runs.size();
  }
  if (scans.size() > 0x7FFF || bytes > 0xFFFF) return;
  RecordBuf r(META_CREATEREGION);
  r.U(0).U(6).D(0).U((uint16_t)bytes).U((uint16_t)scans.size()).U((uint16_t)maxScan);
  r.S(box.left).S(box.top).S(box.right).S(box.bottom);
  for (const Scan& s : scans) {
    // The count is the number of x values, two per run, and it is repeated after the runs.
    // Player::Region expects the same layout and reads past the second count.
    r.U((uint16_t)(s.runs.size() * 2)).S(s.top).S(s.bottom);
    for (const auto& run : s.runs) r.S(run.first).S(run.second);
    r.U((uint16_t)(s.runs.size() * 2));
  }
  std::vector<uint8_t> create = r.Finish();
  int slot = NewSlot(create, 0, nullptr);
  if (slot < 0) return;
  RecordBuf sel(META_SELECTCLIPREGION);
  sel.U((uint16_t)slot);
  Put(sel);
  RecordBuf del(META_DELETEOBJECT);
  del.U((uint16_t)slot);
  Put(del);
  // The place is freed here to match the delete record just written. The sweep in NewSlot skips
  // places with handle 0, so without this line each clip change would use up a place for good.
  slots_[(size_t)slot] = Slot();
}

BOOL MetaRecorder::Record(DCObj& dc, const Call& c) {
  if (failed_) return FALSE;
  {
    const DCState& st = dc.st;
    bool scaled = st.mapMode == MM_ISOTROPIC || st.mapMode == MM_ANISOTROPIC;
    // An axis is turned when exactly one of its two extents is negative. A window extent of -100
    // with a viewport extent of 100 turns it; two negative extents cancel out.
    if (scaled) {
      flipX_ = (st.vExt.cx < 0) != (st.wExt.cx < 0);
      flipY_ = (st.vExt.cy < 0) != (st.wExt.cy < 0);
    } else if (st.mapMode == MM_TEXT) {
      flipX_ = turns_.windowX != turns_.viewX;
      flipY_ = turns_.windowY != turns_.viewY;
    } else {
      flipX_ = false;
      flipY_ = true;  // the metric and twip modes point y up
    }
  }
  switch (c.op) {
    case Op::MoveTo:
    case Op::LineTo: {
      RecordBuf r(c.op == Op::MoveTo ? META_MOVETO : META_LINETO);
      r.S(c.a[1]).S(c.a[0]);
      Put(r);
      // A recording context draws nothing, so the position is tracked by hand. PolylineTo needs it
      // as its first point.
      dc.st.pos = POINT{c.a[0], c.a[1]};
      break;
    }
    case Op::Polyline:
    case Op::PolylineTo: {
      // One allocation sized up front (growing by push_back then insert
      // also trips GCC's overflow check on the copy).
      const size_t lead = c.op == Op::PolylineTo ? 1 : 0;
      // PolylineTo gets the current position put in front, so it can be written as an ordinary
      // polyline. Pieces hold up to 32767 points and start 32766 apart: 32768 points give one
      // piece with points 0 to 32766 and one with 32766 and 32767, so the line has no gap. A list
      // with fewer than two points writes no piece.
      std::vector<POINT> p(lead + (size_t)std::max(c.n, 0));
      if (lead) p[0] = dc.st.pos;
      if (c.n > 0) std::copy(c.pts, c.pts + c.n, p.begin() + lead);
      // Long lines go in pieces that share their end points.
      for (size_t i = 0; i + 1 < p.size(); i += 0x7FFE)
        PolyPoints(META_POLYLINE, &p[i], (int)std::min<size_t>(p.size() - i, 0x7FFF));
      if (c.op == Op::PolylineTo && c.n > 0) {
        // A polyline record does not move the player's position. The explicit move keeps a
        // following LineTo starting from the right point.
        dc.st.pos = c.pts[c.n - 1];
        RecordBuf r(META_MOVETO);
        r.S(dc.st.pos.y).S(dc.st.pos.x);
        Put(r);
      }
      break;
    }
    case Op::PolyPolyline: {
      const POINT* p = c.pts;
      for (int i = 0; i < c.nc; i++) {
        // Each part goes through Record as a polyline of its own, so long parts are split there,
        // and `p` steps over the points already used.
        Call one{Op::Polyline};
        one.pts = p;
        one.n = c.counts[i];
        Record(dc, one);
        p += c.counts[i];
      }
      break;
    }
    case Op::Polygon:
      // Unlike a line, a filled shape cannot be cut into pieces without changing its area, so one
      // with too many points is refused.
      if (c.n > 0x7FFF) return FALSE;
      PolyPoints(META_POLYGON, c.pts, c.n);
      break;
    case Op::PolyPolygon: {
      if (c.nc > 0x7FFF) return FALSE;
      RecordBuf r(META_POLYPOLYGON);
      r.U((uint16_t)c.nc);
      for (int i = 0; i < c.nc; i++) {
        if (c.counts[i] > 0x7FFF) return FALSE;
        r.U((uint16_t)c.counts[i]);
      }
      for (int i = 0; i < c.n; i++) r.S(c.pts[i].x).S(c.pts[i].y);
      Put(r);
      break;
    }
    case Op::Rectangle: Box(META_RECTANGLE, c, 0); break;
    case Op::Ellipse: Box(META_ELLIPSE, c, 0); break;
    case Op::RoundRect: Box(META_ROUNDRECT, c, 2); break;
    case Op::Arc: Box(META_ARC, c, 4); break;
    case Op::Pie: Box(META_PIE, c, 4); break;
    case Op::Chord: Box(META_CHORD, c, 4); break;
    case Op::FillRect:
    case Op::FrameRect: {
      // No record of their own: the brush is selected for pattern fills, and
      // the context's own brush selected again after.
      auto brush = Lookup(c.obj);
      if (!brush || brush->kind != Kind::Brush || !c.rect) return FALSE;
      Select(dc, brush);
      const RECT& rc = *c.rect;
      auto pat = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
        RecordBuf r(META_PATBLT);
        r.D(PATCOPY).S(h).S(w).S(y).S(x);
        Put(r);
      };
      int64_t w = (int64_t)rc.right - rc.left, h = (int64_t)rc.bottom - rc.top;
      if (c.op == Op::FillRect) {
        pat(rc.left, rc.top, w, h);
      } else if (w > 0 && h > 0) {
        // The frame is four strips that do not overlap. For a box 10 wide and 5 high they are 10
        // by 1 at the top and bottom and 1 by 3 at the sides. The tests on h and w keep a box one
        // or two units thin from being painted twice or with negative sizes.
        pat(rc.left, rc.top, w, 1);
        if (h > 1) pat(rc.left, rc.bottom - 1, w, 1);
        if (h > 2) {
          pat(rc.left, rc.top + 1, 1, h - 2);
          if (w > 1) pat(rc.right - 1, rc.top + 1, 1, h - 2);
        }
      }
      Select(dc, dc.st.brush);
      break;
    }
    case Op::InvertRect: {
      RecordBuf r(META_PATBLT);
      r.D(DSTINVERT).S((int64_t)c.rect->bottom - c.rect->top).S((int64_t)c.rect->right - c.rect->left);
      r.S(c.rect->top).S(c.rect->left);
      Put(r);
      break;
    }
    case Op::SetPixel: {
      RecordBuf r(META_SETPIXEL);
      r.D((uint32_t)c.a[2] & 0x00FFFFFF).S(c.a[1]).S(c.a[0]);
      Put(r);
      break;
    }
    case Op::PatBlt: {
      RecordBuf r(META_PATBLT);
      r.D(c.flags).S(c.a[3]).S(c.a[2]).S(c.a[1]).S(c.a[0]);
      Put(r);
      break;
    }
    case Op::BitBlt:
    case Op::StretchBlt: Blt(dc, c); break;
    case Op::StretchDIBits: {
      size_t n = PackedDibSize(c.info, (UINT)c.n, -1);
      if (n == 0 || !c.bits || n > kMaxMetafileBytes) return FALSE;
      DibInfo d;
      ParseDib(c.info, (UINT)c.n, nullptr, d);
      RecordBuf r(META_STRETCHDIB);
      r.D(c.flags).U((uint16_t)c.n).S(c.a[7]).S(c.a[6]).S(c.a[5]).S(c.a[4]);
      r.S(c.a[3]).S(c.a[2]).S(c.a[1]).S(c.a[0]);
      // Header with colours first, then the rows, so the record holds a packed DIB even when the
      // caller keeps the two parts in separate memory. PackedDibSize has already parsed this
      // header with success, so parsing it again here only fetches the header size.
      r.Raw(c.info, d.headerBytes).Raw(c.bits, n - d.headerBytes);
      Put(r);
      break;
    }
    case Op::SetDIBitsToDevice: {
      // a: x, y, w, h, xs, ys, start, lines, usage
      size_t n = PackedDibSize(c.info, (UINT)c.a[8], c.a[7]);
      if (n == 0 || !c.bits || n > kMaxMetafileBytes) return FALSE;
      DibInfo d;
      ParseDib(c.info, (UINT)c.a[8], nullptr, d);
      RecordBuf r(META_SETDIBTODEV);
      r.U((uint16_t)c.a[8]).U((uint16_t)c.a[7]).U((uint16_t)c.a[6]).S(c.a[5]).S(c.a[4]);
      r.S(c.a[3]).S(c.a[2]).S(c.a[1]).S(c.a[0]);
      r.Raw(c.info, d.headerBytes).Raw(c.bits, n - d.headerBytes);
      Put(r);
      break;
    }
    case Op::ExtTextOut: Text(c); break;
    case Op::SelectObject: Select(dc, Lookup(c.obj)); break;
    case Op::SaveDC: {
      RecordBuf r(META_SAVEDC);
      Put(r);
      depth_++;
      savedTurns_.push_back(turns_);
      break;
    }
    case Op::RestoreDC: {
      // Levels are written relative, so that the metafile plays inside any
      // saves of the context it is played into.
      int level = c.a[0];
      // A negative level counts back from now, a positive one names a save. With three saves open,
      // level 1 closes 3, level 3 closes 1 and level -1 closes 1. A level that does not match a
      // save made in this recording writes no record.
      int popped = level < 0 ? -level : depth_ - level + 1;
      if (popped <= 0 || popped > depth_) break;
      depth_ -= popped;
      if ((size_t)popped <= savedTurns_.size()) {
        // The entry taken is the one stored by the oldest save being closed. With three entries
        // and 3 closed it is entry 0, and that entry and those above it are then dropped.
        turns_ = savedTurns_[savedTurns_.size() - (size_t)popped];
        savedTurns_.resize(savedTurns_.size() - (size_t)popped);
      }
      RecordBuf r(META_RESTOREDC);
      r.S(-popped);
      Put(r);
      break;
    }
    case Op::SelectClip: {
      switch ((ClipOp)c.a[0]) {
        case ClipOp::SelectRegion: Region(c.obj ? As<RegionObj>(c.obj, Kind::Region).get() : nullptr); break;
        case ClipOp::IntersectRect:
        case ClipOp::ExcludeRect: {
          RecordBuf r((ClipOp)c.a[0] == ClipOp::IntersectRect ? META_INTERSECTCLIPRECT : META_EXCLUDECLIPRECT);
          r.S(c.a[4]).S(c.a[3]).S(c.a[2]).S(c.a[1]);
          Put(r);
          break;
        }
        case ClipOp::Offset: {
          RecordBuf r(META_OFFSETCLIPRGN);
          r.S(c.a[2]).S(c.a[1]);
          Put(r);
          break;
        }
      }
      break;
    }
    case Op::SetState: {
      auto one = [&](uint16_t fn, uint16_t v) {
        RecordBuf r(fn);
        r.U(v);
        Put(r);
      };
      // Pairs are written y before x, and the player reads them back in that order.
      auto pair = [&](uint16_t fn) {
        RecordBuf r(fn);
        r.S(c.a[2]).S(c.a[1]);
        Put(r);
      };
      switch ((StateOp)c.a[0]) {
        case StateOp::BkColor:
        case StateOp::TextColor: {
          RecordBuf r((StateOp)c.a[0] == StateOp::BkColor ? META_SETBKCOLOR : META_SETTEXTCOLOR);
          r.D((uint32_t)c.a[1]);
          Put(r);
          break;
        }
        case StateOp::BkMode: one(META_SETBKMODE, (uint16_t)c.a[1]); break;
        case StateOp::ROP2: one(META_SETROP2, (uint16_t)c.a[1]); break;
        case StateOp::StretchBltMode: one(META_SETSTRETCHBLTMODE, (uint16_t)c.a[1]); break;
        case StateOp::PolyFillMode: one(META_SETPOLYFILLMODE, (uint16_t)c.a[1]); break;
        case StateOp::TextCharacterExtra: one(META_SETTEXTCHAREXTRA, (uint16_t)c.a[1]); break;
        case StateOp::TextAlign: one(META_SETTEXTALIGN, (uint16_t)c.a[1]); break;
        case StateOp::MapMode: one(META_SETMAPMODE, (uint16_t)c.a[1]); break;
        case StateOp::WindowOrg: pair(META_SETWINDOWORG); break;
        case StateOp::WindowExt:
          pair(META_SETWINDOWEXT);
          turns_.windowX = c.a[1] < 0;
          turns_.windowY = c.a[2] < 0;
          break;
        case StateOp::ViewportOrg: pair(META_SETVIEWPORTORG); break;
        case StateOp::ViewportExt:
          pair(META_SETVIEWPORTEXT);
          turns_.viewX = c.a[1] < 0;
          turns_.viewY = c.a[2] < 0;
          break;
        case StateOp::OffsetWindowOrg: pair(META_OFFSETWINDOWORG); break;
        case StateOp::OffsetViewportOrg: pair(META_OFFSETVIEWPORTORG); break;
        case StateOp::ScaleWindowExt:
        case StateOp::ScaleViewportExt: {
          // a: x numerator, x denominator, y numerator, y denominator
          RecordBuf r((StateOp)c.a[0] == StateOp::ScaleWindowExt ? META_SCALEWINDOWEXT : META_SCALEVIEWPORTEXT);
          r.S(c.a[4]).S(c.a[3]).S(c.a[2]).S(c.a[1]);
          Put(r);
          bool window = (StateOp)c.a[0] == StateOp::ScaleWindowExt;
          // A negative factor turns the axis once more: -1 over 1 toggles the flag, while -1 over
          // -2 is positive and leaves it. Box depends on these flags in the text mapping mode, so
          // a new call that changes an extent must update them too.
          if ((c.a[1] < 0) != (c.a[2] < 0)) (window ? turns_.windowX : turns_.viewX) ^= true;
          if ((c.a[3] < 0) != (c.a[4] < 0)) (window ? turns_.windowY : turns_.viewY) ^= true;
          break;
        }
        case StateOp::ArcDirection: break;  // the format has no record for it
      }
      break;
    }
    case Op::Escape: break;
  }
  return failed_ ? FALSE : TRUE;
}

// ---------------------------------------------------------------------------
// Playing and checking

struct Header {
  uint16_t objects = 0;
  size_t bytes = 0;  // header and records
};

// The header and the chain of records: every record at least its size and
// function, inside the metafile, and the chain ends at the end record or at
// the metafile's last byte.
bool CheckStructure(const uint8_t* data, size_t size, Header& h) {
  if (!data || size < kHeaderBytes) return false;
  bytes::Reader r(data, size);
  uint16_t type = r.U16(), headerWords = r.U16(), version = r.U16();
  uint32_t words = r.U32();
  h.objects = r.U16();
  r.U32();  // largest record, not trusted
  r.U16();
  if (!r.Ok() || (type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300)) return false;
  // The stated size may be smaller than the data, and bytes behind it are ignored; a stated size
  // larger than the data is refused. Callers must go by h.bytes from here on, not by the size they
  // passed in.
  if ((size_t)words * 2 < kHeaderBytes || (size_t)words * 2 > size) return false;
  h.bytes = (size_t)words * 2;
  size_t pos = kHeaderBytes;
  while (pos < h.bytes) {
    if (h.bytes - pos < 6) return false;
    bytes::Reader rec(data + pos, h.bytes - pos);
    uint32_t recWords = rec.U32();
    uint16_t fn = rec.U16();
    // At least 3 words guarantees that the position moves on and that the player's parameter
    // length, words * 2 - 6, cannot drop below zero. The comparison is made in words, so a huge
    // record size is refused before it is multiplied.
    if (recWords < 3 || recWords > (h.bytes - pos) / 2) return false;
    pos += (size_t)recWords * 2;
    if (fn == META_EOF) return true;
  }
  return pos == h.bytes;
}

// A packed DIB inside a record, checked: a header the drawing layer reads,
// a colour table and rows that lie inside the record. Copied into aligned
// memory when `store` is given. Run-length pictures are well-formed but not
// played from outside bytes: -1, and the record draws nothing.
int TakeDib(const uint8_t* p, size_t n, UINT usage, std::vector<uint32_t>* store, const BITMAPINFO** info,
            const void** bits) {
  bytes::Reader r(p, n);
  bmp::InfoHeader ih;
  if (!bmp::ReadInfoHeader(r, ih, 1024)) return 0;
  // 64-bit sums keep the sizes computed from header fields from wrapping round before they are
  // compared with the record's length.
  uint64_t colors = 0, header = ih.size;
  if (ih.core) {
    colors = bmp::DepthEntries(ih.bitCount);
  } else {
    if (ih.compression == BI_BITFIELDS) {
      if (ih.size == bmp::kInfoHeaderBytes) header += 12;  // the masks follow a 40-byte header
    } else if (ih.compression == BI_RLE8 || ih.compression == BI_RLE4) {
      return -1;
    } else if (ih.compression != BI_RGB) {
      return 0;
    }
    colors = bmp::DepthEntries(ih.bitCount);
    // A picture may carry fewer colours than its depth allows, and its rows then start sooner. A
    // stated number above the depth's own is ignored.
    if (ih.clrUsed && ih.clrUsed < colors) colors = ih.clrUsed;
  }
  uint64_t tableBytes = bmp::TableBytes(colors, ih.EntryBytes(usage == DIB_PAL_COLORS));
  int bpp = ih.bitCount;
  if (ih.width <= 0 || ih.Rows() == 0 || ih.width > (1 << 16) || ih.Rows() > (1 << 16)) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  uint64_t image = ih.ImageBytes();
  // The first test makes the subtraction in the second one valid. In a record part of 100 bytes
  // with a 40-byte header and an 8-byte table, the rows may take up to 52 bytes.
  if (header + tableBytes > n || image > n - header - tableBytes) return 0;
  if (store) {
    // Rounded up to whole 32-bit units with one spare: 41 bytes take 11 + 1 units, or 48 bytes.
    // `info` and `bits` will point into this memory, so they hold only while the store is alive
    // and unchanged, and they are set only when the result is 1.
    store->assign((n + 3) / 4 + 1, 0);
    std::memcpy(store->data(), p, n);
    *info = reinterpret_cast<const BITMAPINFO*>(store->data());
    *bits = reinterpret_cast<const uint8_t*>(store->data()) + header + tableBytes;
  }
  return 1;
}

// Walks the records and either draws them or, with a null context, only parses them. Both runs
// take the same path through Do and assign the same table places, so a metafile that passes the
// check has its records and indexes read the same way when played. The table has a fixed size from
// the header, and its entries own the handles in them.
class Player {
 public:
  // Without a context the metafile is only checked.
  Player(HDC dc, uint16_t objects) : dc_(dc), table_(objects) {}
  // Cleaning up in the destructor covers the case where a damaged record stops the run halfway:
  // the caller's context still gets its own objects and saves back.
  ~Player() { Finish(); }

  bool Run(const uint8_t* data, const Header& h) {
    if (dc_) {
      // These handles belong to the caller. They are remembered before the first record can
      // replace them, and Finish selects them again.
      pen_ = GetCurrentObject(dc_, OBJ_PEN);
      brush_ = GetCurrentObject(dc_, OBJ_BRUSH);
      font_ = GetCurrentObject(dc_, OBJ_FONT);
    }
    size_t pos = kHeaderBytes;
    while (pos < h.bytes) {
      bytes::Reader head(data + pos, h.bytes - pos);
      uint32_t words = head.U32();
      uint16_t fn = head.U16();
      if (fn == META_EOF) break;
      // Each record gets a reader limited to its own parameters, so a wrong count inside one
      // record cannot reach into the next. This relies on CheckStructure having accepted the
      // chain.
      bytes::Reader params(data + pos + 6, (size_t)words * 2 - 6);
      if (!Do(fn, params)) return false;
      pos += (size_t)words * 2;
    }
    return true;
  }

 private:
  struct Entry {
    bool used = false;
    HGDIOBJ h = nullptr;
  };

  void Finish() {
    if (!dc_) return;
    // Saves the metafile left open are closed; the caller's objects come back
    // before the metafile's are deleted.
    if (depth_ > 0) RestoreDC(dc_, -depth_);
    if (pen_) SelectObject(dc_, pen_);
    if (brush_) SelectObject(dc_, brush_);
    if (font_) SelectObject(dc_, font_);
    for (Entry& e : table_)
      if (e.h) DeleteObject(e.h);
    table_.clear();
    dc_ = nullptr;
  }

  // A new object in the lowest free place; false when the table is full.
  bool Add(HGDIOBJ h) {
    for (Entry& e : table_)
      if (!e.used) {
        e.used = true;
        // A null handle takes a place too. That happens for each object during a check and for
        // pictures that are left out, and it keeps the numbers of later objects in step with the
        // file.
        e.h = h;
        return true;
      }
    if (h) DeleteObject(h);
    return false;
  }
  // The object at an index: false for an index beyond the table; null for
  // an empty place (the record is then left out).
  bool At(uint16_t index, Entry*& e) {
    if (index >= table_.size()) return false;
    e = &table_[index];
    return true;
  }

  bool Points(bytes::Reader& p, size_t n, std::vector<POINT>& out) {
    // The count is compared with the bytes present, 4 for each point, before memory is sized from
    // it. A record that claims 65535 points but holds ten is refused without the allocation.
    if (n > p.Remaining() / 4) return false;
    out.resize(n);
    for (size_t i = 0; i < n; i++) {
      out[i].x = p.I16();
      out[i].y = p.I16();
    }
    return p.Ok();
  }

  // 1 a picture to draw, 0 a damaged one, -1 one that is left out.
  int Dib(bytes::Reader& p, UINT usage, std::vector<uint32_t>& store, const BITMAPINFO*& info, const void*& bits) {
    return TakeDib(p.Here(), p.Remaining(), usage, dc_ ? &store : nullptr, &info, &bits);
  }

  bool Do(uint16_t fn, bytes::Reader& p);
  bool Region(bytes::Reader& p);

  HDC dc_;
  std::vector<Entry> table_;
  int depth_ = 0;
  HGDIOBJ pen_ = nullptr, brush_ = nullptr, font_ = nullptr;
};

// Rebuilds a region by joining the rectangles of its scans one at a time. The leading fields for
// size, largest scan and bounding box are read past, so wrong values there do no harm. In a check
// run no regions are made, but the same bytes are walked and the same table place is taken.
bool Player::Region(bytes::Reader& p) {
  p.U16();  // next in chain
  p.U16();  // object type
  p.U32();  // object count
  p.U16();  // region size
  uint16_t scans = p.U16();
  p.U16();    // largest scan
  p.Skip(8);  // bounding box
  if (!p.Ok()) return false;
  HRGN rgn = dc_ ? CreateRectRgn(0, 0, 0, 0) : nullptr;
  HRGN part = dc_ ? CreateRectRgn(0, 0, 0, 0) : nullptr;
  bool ok = true;
  for (uint16_t i = 0; i < scans && ok; i++) {
    uint16_t count = p.U16();
    int top = p.I16(), bottom = p.I16();
    // The count is the number of x values, so it must be even. One run has a count of 2 and needs
    // 2 * 2 + 2 = 6 more bytes: left, right and the repeated count.
    if (!p.Ok() || (count & 1) || (size_t)count * 2 + 2 > p.Remaining()) {
      ok = false;
      break;
    }
    for (uint16_t k = 0; k < count / 2; k++) {
      int left = p.I16(), right = p.I16();
      if (rgn && left < right && top < bottom) {
        SetRectRgn(part, left, top, right, bottom);
        CombineRgn(rgn, rgn, part, RGN_OR);
      }
    }
    p.U16();
    ok = p.Ok();
  }
  if (part) DeleteObject(part);
  if (!ok) {
    if (rgn) DeleteObject(rgn);
    return false;
  }
  return Add(rgn);
}

// Handles one record. False means a damaged record and ends the run; true also covers records that
// are well-formed but draw nothing. Parameters are read and tested before the context is looked
// at, so that a check run finds the same damage as playing would. A new record type must keep this
// order.
bool Player::Do(uint16_t fn, bytes::Reader& p) {
  HDC dc = dc_;
  Entry* e = nullptr;
  std::vector<POINT> pts;
  std::vector<uint32_t> store;
  const BITMAPINFO* info = nullptr;
  const void* bits = nullptr;
  switch (fn) {
    case META_SAVEDC:
      // Only saves that succeeded are counted, since Finish closes exactly this many on the
      // caller's context.
      if (dc && SaveDC(dc) > 0) depth_++;
      return true;
    case META_RESTOREDC: {
      int n = p.I16();
      if (!p.Ok()) return false;
      // Only the metafile's own saves can be restored.
      int popped = n < 0 ? -n : depth_ - n + 1;
      if (dc && popped > 0 && popped <= depth_ && RestoreDC(dc, -popped)) depth_ -= popped;
      return true;
    }
    case META_SETBKMODE:
    case META_SETMAPMODE:
    case META_SETROP2:
    case META_SETPOLYFILLMODE:
    case META_SETSTRETCHBLTMODE:
    case META_SETTEXTCHAREXTRA:
    case META_SETTEXTALIGN: {
      uint16_t v = p.U16();
      if (!p.Ok()) return false;
      if (!dc) return true;
      switch (fn) {
        case META_SETBKMODE: SetBkMode(dc, v); break;
        case META_SETMAPMODE: SetMapMode(dc, v); break;
        case META_SETROP2: SetROP2(dc, v); break;
        case META_SETPOLYFILLMODE: SetPolyFillMode(dc, v); break;
        case META_SETSTRETCHBLTMODE: SetStretchBltMode(dc, v); break;
        // This value can be negative, to draw characters closer together, so the 16 bits are read
        // as signed here and not in the other modes.
        case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(dc, (int16_t)v); break;
        default: SetTextAlign(dc, v); break;
      }
      return true;
    }
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR: {
      uint32_t c = p.U32();
      if (!p.Ok()) return false;
      if (dc) (fn == META_SETBKCOLOR ? SetBkColor : SetTextColor)(dc, c);
      return true;
    }
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_MOVETO:
    case META_LINETO:
    case META_OFFSETCLIPRGN: {
      int y = p.I16(), x = p.I16();
      if (!p.Ok()) return false;
      if (!dc) return true;
      switch (fn) {
        case META_SETWINDOWORG: SetWindowOrgEx(dc, x, y, nullptr); break;
        case META_SETWINDOWEXT: SetWindowExtEx(dc, x, y, nullptr); break;
        case META_SETVIEWPORTORG: SetViewportOrgEx(dc, x, y, nullptr); break;
        case META_SETVIEWPORTEXT: SetViewportExtEx(dc, x, y, nullptr); break;
        case META_OFFSETWINDOWORG: OffsetWindowOrgEx(dc, x, y, nullptr); break;
        case META_OFFSETVIEWPORTORG: OffsetViewportOrgEx(dc, x, y, nullptr); break;
        case META_MOVETO: MoveToEx(dc, x, y, nullptr); break;
        case META_LINETO: LineTo(dc, x, y); break;
        default: OffsetClipRgn(dc, x, y); break;
      }
      return true;
    }
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
      int yd = p.I16(), yn = p.I16(), xd = p.I16(), xn = p.I16();
      if (!p.Ok()) return false;
      // A zero denominator makes the record have no effect instead of rejecting the whole
      // metafile.
      if (dc && xd != 0 && yd != 0)
        (fn == META_SCALEWINDOWEXT ? ScaleWindowExtEx : ScaleViewportExtEx)(dc, xn, xd, yn, yd, nullptr);
      return true;
    }
    case META_POLYLINE:
    case META_POLYGON: {
      uint16_t n = p.U16();
      if (!p.Ok() || !Points(p, n, pts)) return false;
      if (dc && n >= 2) (fn == META_POLYLINE ? Polyline : Polygon)(dc, pts.data(), n);
      return true;
    }
    case META_POLYPOLYGON: {
      uint16_t polys = p.U16();
      // The counts must lie inside the record before the list is sized, and Points then tests
      // their sum against what is left.
      if (!p.Ok() || (size_t)polys * 2 > p.Remaining()) return false;
      std::vector<INT> counts(polys);
      size_t total = 0;
      for (uint16_t i = 0; i < polys; i++) {
        counts[i] = p.U16();
        total += (size_t)counts[i];
      }
      if (!Points(p, total, pts)) return false;
      // One polygon with fewer than two points drops the whole record, but the record still counts
      // as well-formed.
      bool drawable = polys > 0 && std::all_of(counts.begin(), counts.end(), [](INT k) { return k >= 2; });
      if (dc && drawable) PolyPolygon(dc, pts.data(), counts.data(), polys);
      return true;
    }
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT: {
      int b = p.I16(), r = p.I16(), t = p.I16(), l = p.I16();
      if (!p.Ok()) return false;
      if (!dc) return true;
      switch (fn) {
        case META_RECTANGLE: Rectangle(dc, l, t, r, b); break;
        case META_ELLIPSE: Ellipse(dc, l, t, r, b); break;
        case META_INTERSECTCLIPRECT: IntersectClipRect(dc, l, t, r, b); break;
        default: ExcludeClipRect(dc, l, t, r, b); break;
      }
      return true;
    }
    case META_ROUNDRECT: {
      int h = p.I16(), w = p.I16(), b = p.I16(), r = p.I16(), t = p.I16(), l = p.I16();
      if (!p.Ok()) return false;
      if (dc) RoundRect(dc, l, t, r, b, w, h);
      return true;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
      int ye = p.I16(), xe = p.I16(), ys = p.I16(), xs = p.I16();
      int b = p.I16(), r = p.I16(), t = p.I16(), l = p.I16();
      if (!p.Ok()) return false;
      if (dc) (fn == META_ARC ? Arc : fn == META_PIE ? Pie : Chord)(dc, l, t, r, b, xs, ys, xe, ye);
      return true;
    }
    case META_SETPIXEL: {
      uint32_t c = p.U32();
      int y = p.I16(), x = p.I16();
      if (!p.Ok()) return false;
      if (dc) SetPixelV(dc, x, y, c);
      return true;
    }
    case META_PATBLT: {
      uint32_t rop = p.U32();
      int h = p.I16(), w = p.I16(), y = p.I16(), x = p.I16();
      if (!p.Ok()) return false;
      // This record carries no picture, so an operation that needs a source is passed over.
      if (dc && !UsesSourceRop(rop)) PatBlt(dc, x, y, w, h, rop);
      return true;
    }
    case META_TEXTOUT: {
      uint16_t n = p.U16();
      // The text, its padding byte and the two coordinates must all be there: a text of 5 bytes
      // needs 5 + 1 + 4 = 10. Testing this first makes the string copy and the reads after it stay
      // inside the record.
      if (!p.Ok() || (size_t)n + (n & 1) + 4 > p.Remaining()) return false;
      std::string text((const char*)p.Here(), n);
      p.Skip((size_t)n + (n & 1));
      int y = p.I16(), x = p.I16();
      if (dc) TextOutA(dc, x, y, text.data(), n);
      return p.Ok();
    }
    case META_EXTTEXTOUT: {
      int y = p.I16(), x = p.I16();
      uint16_t n = p.U16(), opts = p.U16();
      RECT rc{0, 0, 0, 0};
      bool hasRect = (opts & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
      if (hasRect) {
        rc.left = p.I16();
        rc.top = p.I16();
        rc.right = p.I16();
        rc.bottom = p.I16();
      }
      if (!p.Ok() || (size_t)n > p.Remaining()) return false;
      std::string text((const char*)p.Here(), n);
      // The padding byte may be missing when the text is the last thing in the record, so the skip
      // is held to the bytes that are left.
      p.Skip(std::min(p.Remaining(), (size_t)n + (n & 1)));
      // Character spacing when the record holds one value per byte.
      std::vector<INT> dx;
      if (n > 0 && p.Remaining() >= (size_t)n * 2) {
        dx.resize(n);
        for (uint16_t i = 0; i < n; i++) dx[i] = p.I16();
      }
      if (dc)
        ExtTextOutA(dc, x, y, opts & ~(UINT)ETO_PDY, hasRect ? &rc : nullptr, text.data(), n,
                    dx.empty() ? nullptr : dx.data());
      return true;
    }
    case META_CREATEPENINDIRECT: {
      LOGPEN lp{};
      lp.lopnStyle = p.U16();
      lp.lopnWidth.x = p.I16();
      lp.lopnWidth.y = p.I16();
      lp.lopnColor = p.U32() & 0x00FFFFFF;
      if (!p.Ok()) return false;
      return Add(dc ? CreatePenIndirect(&lp) : nullptr);
    }
    case META_CREATEBRUSHINDIRECT: {
      LOGBRUSH lb{};
      lb.lbStyle = p.U16();
      lb.lbColor = p.U32() & 0x00FFFFFF;
      lb.lbHatch = p.U16();
      if (!p.Ok()) return false;
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
      if (lb.lbStyle == BS_HATCHED && lb.lbHatch > HS_DIAGCROSS) lb.lbHatch = HS_DIAGCROSS;
      return Add(dc ? CreateBrushIndirect(&lb) : nullptr);
    }
    case META_CREATEFONTINDIRECT: {
      LOGFONTA lf{};
      lf.lfHeight = p.I16();
      lf.lfWidth = p.I16();
      lf.lfEscapement = p.I16();
      lf.lfOrientation = p.I16();
      lf.lfWeight = p.I16();
      lf.lfItalic = p.U8();
      lf.lfUnderline = p.U8();
      lf.lfStrikeOut = p.U8();
      lf.lfCharSet = p.U8();
      lf.lfOutPrecision = p.U8();
      lf.lfClipPrecision = p.U8();
      lf.lfQuality = p.U8();
      lf.lfPitchAndFamily = p.U8();
      if (!p.Ok()) return false;
      // The face name may be shorter than its field, and may lack its end.
      size_t n = std::min<size_t>(p.Remaining(), LF_FACESIZE - 1);
      std::memcpy(lf.lfFaceName, p.Here(), n);
      lf.lfFaceName[n] = 0;
      return Add(dc ? CreateFontIndirectA(&lf) : nullptr);
    }
    case META_DIBCREATEPATTERNBRUSH: {
      uint16_t style = p.U16(), usage = p.U16();
      if (!p.Ok()) return false;
      // For this style the stored colour usage is ignored and the table is read as RGB, whatever
      // the record says.
      if (style == BS_PATTERN) usage = DIB_RGB_COLORS;
      if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
      int dib = Dib(p, usage, store, info, bits);
      if (dib == 0) return false;
      HBRUSH brush = nullptr;
      if (dc && dib > 0) {
        DibInfo d;
        if (style == BS_PATTERN && ParseDib(info, usage, nullptr, d) && d.bpp == 1) {
          // A two-colour pattern draws in the text and background colours.
          HBITMAP mono = CreateBitmap(d.w, d.h, 1, 1, nullptr);
          SetDIBits(nullptr, mono, 0, (UINT)d.h, bits, info, usage);
          brush = CreatePatternBrush(mono);
          DeleteObject(mono);
        } else {
          brush = CreateDIBPatternBrushPt(info, usage);
        }
      }
      // The handle is null in a check run and for a run-length picture. The place is taken all the
      // same, so that the objects after it keep their numbers.
      return Add(brush);
    }
    case META_CREATEPALETTE: {
      p.U16();  // start
      uint16_t n = p.U16();
      if (!p.Ok() || (size_t)n * 4 > p.Remaining()) return false;
      HPALETTE pal = nullptr;
      if (dc && n > 0) {
        // The buffer has room for one entry more than needed, because LOGPALETTE already contains
        // the first one.
        std::vector<uint8_t> mem(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * n);
        LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = n;
        for (uint16_t i = 0; i < n; i++) {
          lp->palPalEntry[i].peRed = p.U8();
          lp->palPalEntry[i].peGreen = p.U8();
          lp->palPalEntry[i].peBlue = p.U8();
          lp->palPalEntry[i].peFlags = p.U8();
        }
        pal = CreatePalette(lp);
      }
      return Add(pal);
    }
    case META_CREATEREGION: return Region(p);
    case META_SELECTOBJECT:
    case META_SELECTCLIPREGION:
    case META_SELECTPALETTE:
    case META_DELETEOBJECT: {
      uint16_t index = p.U16();
      // An index beyond the table means damage and stops the run, while an empty place inside it
      // is allowed and has no effect.
      if (!p.Ok() || !At(index, e)) return false;
      if (fn == META_DELETEOBJECT) {
        if (e->h) DeleteObject(e->h);
        *e = Entry();
        return true;
      }
      // In a check run every handle is null, so this line also keeps the selections below from
      // being reached without a context.
      if (!e->h) return true;
      if (fn == META_SELECTPALETTE) {
        // The type is tested because the index comes from the file and may name any object in the
        // table. A region becomes the clip region through either of the two select records, and an
        // object of the wrong type is passed over.
        if (GetObjectType(e->h) == OBJ_PAL) SelectPalette(dc, (HPALETTE)e->h, FALSE);
      } else if (GetObjectType(e->h) == OBJ_REGION) {
        SelectClipRgn(dc, (HRGN)e->h);
      } else if (fn == META_SELECTOBJECT) {
        SelectObject(dc, e->h);
      }
      return true;
    }
    case META_REALIZEPALETTE:
      if (dc) RealizePalette(dc);
      return true;
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_PAINTREGION:
    case META_INVERTREGION: {
      uint16_t region = p.U16();
      // Two of the four records have no brush field, so it is read only where it exists; reading
      // it elsewhere would make a good record look too short.
      uint16_t brush = fn == META_FILLREGION || fn == META_FRAMEREGION ? p.U16() : 0;
      int h = 0, w = 0;
      if (fn == META_FRAMEREGION) {
        h = p.I16();
        w = p.I16();
      }
      Entry* b = nullptr;
      bool withBrush = fn == META_FILLREGION || fn == META_FRAMEREGION;
      // Both indexes are tested even when nothing will be drawn, so a bad brush index is found in
      // the check run as well.
      if (!p.Ok() || !At(region, e) || (withBrush && !At(brush, b))) return false;
      if (!dc || !e->h || GetObjectType(e->h) != OBJ_REGION) return true;
      HBRUSH hb = b ? (HBRUSH)b->h : nullptr;
      switch (fn) {
        case META_FILLREGION:
          if (hb) FillRgn(dc, (HRGN)e->h, hb);
          break;
        case META_FRAMEREGION:
          if (hb) FrameRgn(dc, (HRGN)e->h, hb, w, h);
          break;
        case META_PAINTREGION: PaintRgn(dc, (HRGN)e->h); break;
        default: InvertRgn(dc, (HRGN)e->h); break;
      }
      return true;
    }
    case META_STRETCHDIB: {
      uint32_t rop = p.U32();
      uint16_t usage = p.U16();
      int sh = p.I16(), sw = p.I16(), sy = p.I16(), sx = p.I16();
      int dh = p.I16(), dw = p.I16(), dy = p.I16(), dx = p.I16();
      if (!p.Ok()) return false;
      // An operation without a source is drawn as a pattern fill before the DIB is examined, so
      // such a record may have no picture behind its parameters.
      if (!UsesSourceRop(rop)) {
        if (dc) PatBlt(dc, dx, dy, dw, dh, rop);
        return true;
      }
      if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
      int dib = Dib(p, usage, store, info, bits);
      if (dib == 0) return false;
      if (dc && dib > 0) StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, bits, info, usage, rop);
      return true;
    }
    case META_DIBSTRETCHBLT:
    case META_DIBBITBLT: {
      bool stretch = fn == META_DIBSTRETCHBLT;
      // Without a picture the record has one more word before the destination.
      bool bare = p.Remaining() == (stretch ? 22u : 18u);
      uint32_t rop = p.U32();
      int sh = 0, sw = 0;
      if (stretch) {
        sh = p.I16();
        sw = p.I16();
      }
      int sy = p.I16(), sx = p.I16();
      if (bare) p.U16();
      int dh = p.I16(), dw = p.I16(), dy = p.I16(), dx = p.I16();
      if (!stretch) {
        // A plain transfer has no source size of its own, so the destination size is used for
        // both.
        sh = dh;
        sw = dw;
      }
      if (!p.Ok()) return false;
      if (bare || !UsesSourceRop(rop)) {
        if (dc && !UsesSourceRop(rop)) PatBlt(dc, dx, dy, dw, dh, rop);
        return true;
      }
      int dib = Dib(p, DIB_RGB_COLORS, store, info, bits);
      if (dib == 0) return false;
      if (dc && dib > 0) StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, bits, info, DIB_RGB_COLORS, rop);
      return true;
    }
    case META_SETDIBTODEV: {
      uint16_t usage = p.U16(), scans = p.U16(), start = p.U16();
      int ys = p.I16(), xs = p.I16(), h = p.I16(), w = p.I16(), yd = p.I16(), xd = p.I16();
      if (!p.Ok() || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
      int dib = Dib(p, usage, store, info, bits);
      if (dib == 0) return false;
      if (dc && dib > 0) {
        DibInfo d;
        // Only the rows the picture holds are drawn.
        if (ParseDib(info, usage, nullptr, d) && w > 0 && h > 0)
          SetDIBitsToDevice(dc, xd, yd, (DWORD)w, (DWORD)h, xs, ys, start, std::min<UINT>(scans, (UINT)d.h), bits, info,
                            usage);
      }
      return true;
    }
    default: return true;  // records this layer does not draw are passed over
  }
}

// The check for bytes from outside: first the chain of records, then each record's contents
// through a player without a context. `h` is filled in on the way and is of use to the caller only
// when this returns true.
bool CheckWhole(const uint8_t* data, size_t size, Header& h) {
  if (!CheckStructure(data, size, h)) return false;
  Player check(nullptr, h.objects);
  return check.Run(data, h);
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bits) {
  // An empty result means the path has no counterpart in the file system, and nothing is written.
  std::string lp = winpath::LinuxOf(path);
  if (lp.empty()) return false;
  return kernel::WriteFileAtomic(lp, std::string(bits.begin(), bits.end()));
}

}  // namespace
}  // namespace gdi_impl

using namespace gdi_impl;

// With a null or empty name the recording stays in memory. Otherwise the file is created empty
// here, so a path that cannot be written fails now and not after all the drawing is done; its
// contents come with CloseMetaFile.
HDC CreateMetaFileA(LPCSTR file) {
  if (file && *file) {
    // The file is made at once, as the recording's target.
    std::string lp = winpath::LinuxOf(file);
    std::FILE* f = lp.empty() ? nullptr : std::fopen(lp.c_str(), "wb");
    if (!f) return nullptr;
    std::fclose(f);
  }
  auto dc = std::make_shared<DCObj>();
  dc->type = DCType::Info;
  dc->caps.technology = DT_METAFILE;
  // The context starts with the stock objects selected, as any new context does. Nothing is
  // recorded for them, so a player uses whatever its own context has selected until the metafile
  // selects something.
  dc->st.pen = std::static_pointer_cast<PenObj>(Stock(BLACK_PEN));
  dc->st.brush = std::static_pointer_cast<BrushObj>(Stock(WHITE_BRUSH));
  dc->st.font = std::static_pointer_cast<FontObj>(Stock(SYSTEM_FONT));
  dc->st.palette = std::static_pointer_cast<PaletteObj>(Stock(DEFAULT_PALETTE));
  dc->recorder = std::make_unique<MetaRecorder>(file ? file : "");
  return (HDC)Register(dc);
}

// Ends the recording and the context with it. A context that is not a metafile recording is
// refused and left as it is; for one that is, the handle is gone afterwards even when the result
// is null.
HMETAFILE CloseMetaFile(HDC h) {
  auto dc = DCOf(h);
  if (!dc) return nullptr;
  auto* rec = dynamic_cast<MetaRecorder*>(dc->recorder.get());
  if (!rec) return nullptr;
  bool disk = !rec->File().empty();
  bool failed = rec->Failed();
  std::vector<uint8_t> bits = rec->Finish(disk);
  // The name is copied because the next step destroys the recorder that owns it.
  std::string file = rec->File();
  dc->recorder.reset();
  DeleteDC(h);
  if (failed) return nullptr;
  if (disk && !WriteWholeFile(file.c_str(), bits)) return nullptr;
  return NewMetafile(std::move(bits));
}

BOOL DeleteMetaFile(HMETAFILE h) {
  if (!MetafileOf(h)) return FALSE;
  // Drops the handle and the bytes in memory. A file written from the metafile stays on disk.
  Unregister(h);
  return TRUE;
}

HMETAFILE CopyMetaFileA(HMETAFILE h, LPCSTR file) {
  auto m = MetafileOf(h);
  if (!m) return nullptr;
  std::vector<uint8_t> bits = m->bits;
  if (file && *file) {
    // The type is a 16-bit field with the lowest byte first, so setting byte 0 turns type 1 into
    // type 2. This is done on a copy; the source metafile keeps its own type.
    if (bits.size() >= 2) bits[0] = 2;  // a file's metafile
    if (!WriteWholeFile(file, bits)) return nullptr;
  }
  return NewMetafile(std::move(bits));
}

HMETAFILE GetMetaFileA(LPCSTR file) {
  if (!file) return nullptr;
  std::string lp = winpath::LinuxOf(file);
  if (lp.empty()) return nullptr;
  std::FILE* f = std::fopen(lp.c_str(), "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> bits;
  uint8_t buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before each block is added, so a huge file stops the reading near the limit instead
    // of filling memory.
    if (bits.size() + n > kMaxMetafileBytes) {
      ok = false;
      break;
    }
    bits.insert(bits.end(), buf, buf + n);
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  Header hd;
  if (!ok || !CheckWhole(bits.data(), bits.size(), hd)) return nullptr;
  // Bytes behind the size stated in the header are dropped, so the object holds just what was
  // checked.
  bits.resize(hd.bytes);
  return NewMetafile(std::move(bits));
}

// A null buffer asks for the size. A buffer that is too small gets nothing, not a part, and the
// result is 0.
UINT GetMetaFileBitsEx(HMETAFILE h, UINT size, LPVOID buffer) {
  auto m = MetafileOf(h);
  if (!m) return 0;
  if (!buffer) return (UINT)m->bits.size();
  if (size < m->bits.size()) return 0;
  std::memcpy(buffer, m->bits.data(), m->bits.size());
  return (UINT)m->bits.size();
}

// The bytes are checked in the caller's memory and only then copied, cut at the size the header
// states. The caller keeps its own buffer.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  Header hd;
  if (!data || size > kMaxMetafileBytes || !CheckWhole(data, size, hd)) return nullptr;
  return NewMetafile(std::vector<uint8_t>(data, data + hd.bytes));
}

BOOL PlayMetaFile(HDC dc, HMETAFILE h) {
  auto m = MetafileOf(h);
  if (!m || !DCOf(dc)) return FALSE;
  Header hd;
  // Metafiles recorded here reach this point without having gone through CheckWhole, and the
  // player needs the object count and the checked chain, so the structure is tested on each play.
  if (!CheckStructure(m->bits.data(), m->bits.size(), hd)) return FALSE;
  Player player(dc, hd.objects);
  // False can mean that part of the picture has already been drawn. The player's destructor puts
  // the context's objects and saves back in either case.
  return player.Run(m->bits.data(), hd) ? TRUE : FALSE;
}

namespace wmf_fuzz {

// Sends the input through the same two steps as a real caller: checked on the way in, then played
// onto a 32 by 32 bitmap. Input that the check refuses ends early, which is a normal result and
// also returns 0.
int FuzzOne(const uint8_t* data, size_t size) {
  // An exact-size copy, so that the sanitizer sees any read past the end.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  HMETAFILE mf = SetMetaFileBitsEx((UINT)size, exact.get());
  if (!mf) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 32, 32);
  HGDIOBJ old = SelectObject(dc, bm);
  PlayMetaFile(dc, mf);
  // The bitmap is taken out of the context before it is deleted, and the context goes after it, so
  // repeated runs do not pile up handles.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  DeleteMetaFile(mf);
  return 0;
}

}  // namespace wmf_fuzz
