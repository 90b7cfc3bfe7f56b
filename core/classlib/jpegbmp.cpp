// The .bmp reader (compression source) and writer (decompression
// destination) of the JPEG conversions.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/classlib/jpegmodules.h"
#include "platform/base/bmpheader.h"
#include "platform/base/bytes.h"

namespace jpegio {

namespace {

constexpr uint32_t kFileHeaderSize = bmp::kFileHeaderBytes;

// ---- reader ----

struct BmpSource : ImageSource {
  JSAMPARRAY image;  // the whole picture as stored, bottom row first
  // Counted in bytes from the start of the file.
  uint32_t pixel_offset;
  JDIMENSION row_bytes;  // stored row length, padded to 4 bytes
  JDIMENSION next_row;   // next row handed out, counted from the top
  int bits;
  // Set for 8-bit pictures alone; entries of map from here on are never filled.
  int map_entries;
  JSAMPLE map[256][3];  // red, green, blue
};

// Turns the stored order round: with a height of 4, next_row 0 reads image[3] and next_row 3 reads
// image[0]. It must not be called more than image_height times, since the unsigned subtraction
// would wrap.
JDIMENSION GetBmpRow(j_compress_ptr cinfo, ImageSource* base) {
  BmpSource* s = static_cast<BmpSource*>(base);
  const JSAMPLE* in = s->image[cinfo->image_height - 1 - s->next_row];
  JSAMPLE* out = s->buffer[0];
  JDIMENSION width = cinfo->image_width;
  if (s->bits == 24) {
    for (JDIMENSION x = 0; x < width; x++, in += 3, out += 3) {
      // The file stores blue, green, red; the compressor was promised red, green, blue.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  } else {
    for (JDIMENSION x = 0; x < width; x++, out += 3) {
      int index = in[x];
      // A table may hold fewer than 256 colours, so a pixel byte can point past its end.
      if (index >= s->map_entries) ImageFail(Common(cinfo), IMG_BMP_INDEX, index);
      out[0] = s->map[index][0];
      out[1] = s->map[index][1];
      out[2] = s->map[index][2];
    }
  }
  s->next_row++;
  return 1;
}

// Rows are stored bottom-up, so the whole picture is read before the first
// row can be handed out.
JDIMENSION PreloadBmp(j_compress_ptr cinfo, ImageSource* base) {
  BmpSource* s = static_cast<BmpSource*>(base);
  j_common_ptr c = Common(cinfo);
  s->image = (*cinfo->mem->alloc_sarray)(c, JPOOL_IMAGE, s->row_bytes, cinfo->image_height);
  // The pixels need not follow the headers directly, so the position comes from the file header.
  if (std::fseek(s->input_file, static_cast<long>(s->pixel_offset), SEEK_SET) != 0) ImageFail(c, IMG_INPUT_EOF);
  for (JDIMENSION row = 0; row < cinfo->image_height; row++) ReadExact(c, s->input_file, s->image[row], s->row_bytes);
  // Replaces itself as the row function, so the picture is loaded once; the first call still has
  // to deliver a row.
  s->get_pixel_rows = GetBmpRow;
  return GetBmpRow(cinfo, base);
}

// Checks the headers and fills in what the compressor must know before it starts. The checks build
// on each other and count on ImageFail not returning: later lines use the values without testing
// them again.
void StartBmp(j_compress_ptr cinfo, ImageSource* base) {
  BmpSource* s = static_cast<BmpSource*>(base);
  j_common_ptr c = Common(cinfo);
  FILE* f = s->input_file;

  uint8_t head[kFileHeaderSize + 64];
  // Four bytes more than the file header, to learn the size of the info header that follows.
  ReadExact(c, f, head, kFileHeaderSize + 4);
  bytes::Reader first(head, kFileHeaderSize + 4);
  bmp::FileHeader file;
  bmp::ReadFileHeader(first, file);
  if (file.type != bmp::kFileType) ImageFail(c, IMG_BMP_NOT_BMP);
  uint32_t pixel_offset = file.offBits;
  uint32_t info_size = first.U32();
  // This also bounds the next read: the largest size, 64, just fills head.
  if (info_size != 12 && info_size != 40 && info_size != 64)
    ImageFail(c, IMG_BMP_HEADER, static_cast<int>(info_size > 0x7FFFFFFF ? 0x7FFFFFFF : info_size));
  ReadExact(c, f, head + kFileHeaderSize + 4, info_size - 4);

  bytes::Reader r(head, kFileHeaderSize + info_size);
  r.Skip(kFileHeaderSize);
  bmp::InfoHeader info;
  if (!bmp::ReadInfoHeader(r, info, 64)) ImageFail(c, IMG_BMP_HEADER, static_cast<int>(info_size));
  int64_t width = info.width, height = info.height;
  unsigned planes = info.planes;
  unsigned bits = info.bitCount;
  // The image size is passed over: rows are sized from the width.
  uint32_t compression = info.compression, clr_used = info.clrUsed;
  int32_t xppm = info.xPelsPerMeter, yppm = info.yPelsPerMeter;
  if (planes != 1) ImageFail(c, IMG_BMP_PLANES);
  if (bits != 8 && bits != 24) ImageFail(c, IMG_BMP_DEPTH, static_cast<int>(bits));
  if (compression != 0) ImageFail(c, IMG_BMP_COMPRESSED);
  // A negative height, the mark of a bitmap stored top row first, is refused here too, as the row
  // order is fixed to bottom-up.
  if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    ImageFail(c, IMG_BMP_SIZE, static_cast<int>(width), static_cast<int>(height));
  // Pixels per metre become dots per centimetre, cut down: 2835 gives 28. The result is held to
  // the 16 bits of the density fields, and unless both values are positive the density stays
  // untouched.
  if (xppm > 0 && yppm > 0) {
    cinfo->X_density = static_cast<UINT16>(xppm / 100 > 0xFFFF ? 0xFFFF : xppm / 100);
    cinfo->Y_density = static_cast<UINT16>(yppm / 100 > 0xFFFF ? 0xFFFF : yppm / 100);
    cinfo->density_unit = 2;  // dots per centimetre
  }

  uint32_t map_bytes = 0;
  if (bits == 8) {
    // A count of 0 stands for the full table of 256; the limit below keeps the read inside map.
    uint32_t entries = clr_used == 0 ? 256 : clr_used;
    if (entries > 256) ImageFail(c, IMG_BMP_COLORMAP, static_cast<int>(entries > 0x7FFFFFFF ? 0x7FFFFFFF : entries));
    uint32_t entry_size = info.EntryBytes();
    uint8_t map[256 * 4];
    map_bytes = entries * entry_size;
    ReadExact(c, f, map, map_bytes);
    bytes::Reader table(map, map_bytes);
    std::vector<bmp::Rgb> colors;
    bmp::ReadColors(table, entries, entry_size, colors);
    for (uint32_t i = 0; i < entries; i++) {
      s->map[i][0] = colors[i].red;
      s->map[i][1] = colors[i].green;
      s->map[i][2] = colors[i].blue;
    }
    s->map_entries = static_cast<int>(entries);
  }
  // With a 40-byte info header and 256 entries of 4 bytes this is 14 + 40 + 1024 = 1078; pixels
  // starting earlier would overlap the headers.
  uint64_t headers = kFileHeaderSize + info_size + map_bytes;
  if (pixel_offset < headers) ImageFail(c, IMG_BMP_OFFSET, static_cast<int>(pixel_offset));

  // The stored rows must all be there before anything is allocated for them.
  uint64_t row_bytes = info.Stride();
  uint64_t pixel_bytes = info.ImageBytes();
  if (pixel_bytes > kMaxPictureBytes) ImageFail(c, IMG_TOO_LARGE, static_cast<int>(width), static_cast<int>(height));
  long long length = FileLength(f);
  // The sum is made in 64 bits, so a large offset cannot wrap round and pass.
  if (length < 0 || static_cast<uint64_t>(length) < pixel_offset + pixel_bytes) ImageFail(c, IMG_INPUT_EOF);

  s->pixel_offset = pixel_offset;
  s->row_bytes = static_cast<JDIMENSION>(row_bytes);
  s->bits = static_cast<int>(bits);
  s->next_row = 0;
  cinfo->in_color_space = JCS_RGB;
  cinfo->input_components = 3;
  cinfo->data_precision = 8;
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
  // One row of three samples per pixel, whatever the stored depth, because 8-bit pixels are looked
  // up in the table.
  s->buffer = (*cinfo->mem->alloc_sarray)(c, JPOOL_IMAGE, cinfo->image_width * 3, 1);
  s->buffer_height = 1;
  s->get_pixel_rows = PreloadBmp;
}

// Nothing to free: the rows come from the image pool, which the JPEG library releases itself.
void FinishBmp(j_compress_ptr, ImageSource*) {}

// ---- writer ----

struct BmpDest : ImageDest {
  JSAMPARRAY image;  // the whole picture, top row first, rows padded
  JDIMENSION row_bytes;
  JDIMENSION next_row;
  int components;
};

// File and info headers, field by field (built before any write, so that
// nothing here is live when a write error ends the operation).
void BuildBmpHeaders(uint8_t out[54], uint32_t width, uint32_t height, int components, uint32_t row_bytes, int32_t xppm,
                     int32_t yppm) {
  std::vector<uint8_t> bytes;
  bytes::Writer w(bytes);
  uint32_t map_entries = components == 1 ? 256 : 0;
  bmp::FileHeader file;
  file.type = bmp::kFileType;
  // 54 is the 14-byte file header plus the 40-byte info header. A grey picture has 1024 bytes of
  // colour table after them, so its pixels start at 1078.
  file.offBits = 54 + 4 * map_entries;
  file.size = file.offBits + row_bytes * height;
  bmp::InfoHeader info;
  info.width = width;
  info.height = height;
  info.planes = 1;
  info.bitCount = static_cast<uint16_t>(components * 8);
  info.compression = bmp::kRgb;
  info.sizeImage = 0;  // rows are sized from the width
  info.xPelsPerMeter = xppm;
  info.yPelsPerMeter = yppm;
  info.clrUsed = map_entries;
  bmp::WriteFileHeader(w, file);
  bmp::WriteInfoHeader(w, info);
  std::memcpy(out, bytes.data(), 54);
}

// Accepts one grey or three RGB components and reserves memory for the whole picture, since the
// decompressor delivers the top row first and the file wants the bottom row first.
void StartWriteBmp(j_decompress_ptr dinfo, ImageDest* base) {
  BmpDest* d = static_cast<BmpDest*>(base);
  j_common_ptr c = Common(dinfo);
  if (dinfo->out_color_space == JCS_GRAYSCALE && dinfo->out_color_components == 1)
    d->components = 1;
  else if (dinfo->out_color_space == JCS_RGB && dinfo->out_color_components == 3)
    d->components = 3;
  else
    ImageFail(c, IMG_BMP_COLORSPACE);
  // Rounds up to a multiple of 4: five RGB pixels take 15 bytes and are stored as 16. The 64-bit
  // type keeps the size test below from wrapping.
  uint64_t row_bytes = (static_cast<uint64_t>(dinfo->output_width) * d->components + 3) & ~uint64_t(3);
  if (row_bytes * dinfo->output_height > kMaxPictureBytes)
    ImageFail(c, IMG_TOO_LARGE, static_cast<int>(dinfo->output_width), static_cast<int>(dinfo->output_height));
  d->row_bytes = static_cast<JDIMENSION>(row_bytes);
  d->next_row = 0;
  d->image = (*dinfo->mem->alloc_sarray)(c, JPOOL_IMAGE, d->row_bytes, dinfo->output_height);
  d->buffer = (*dinfo->mem->alloc_sarray)(c, JPOOL_IMAGE, dinfo->output_width * d->components, 1);
  d->buffer_height = 1;
}

void PutBmpRows(j_decompress_ptr dinfo, ImageDest* base, JDIMENSION rows) {
  BmpDest* d = static_cast<BmpDest*>(base);
  JDIMENSION width = dinfo->output_width;
  // The second condition stops surplus rows from running past the end of image.
  for (JDIMENSION r = 0; r < rows && d->next_row < dinfo->output_height; r++) {
    const JSAMPLE* in = d->buffer[r];
    JSAMPLE* out = d->image[d->next_row++];
    size_t used = static_cast<size_t>(width) * d->components;
    if (d->components == 1) {
      std::memcpy(out, in, used);
    } else {
      for (JDIMENSION x = 0; x < width; x++, in += 3) {
        out[3 * x + 0] = in[2];
        out[3 * x + 1] = in[1];
        out[3 * x + 2] = in[0];
      }
    }
    // Clears the padding, so no leftover memory reaches the file.
    std::memset(out + used, 0, d->row_bytes - used);
  }
}

void FinishWriteBmp(j_decompress_ptr dinfo, ImageDest* base) {
  BmpDest* d = static_cast<BmpDest*>(base);
  j_common_ptr c = Common(dinfo);
  int32_t xppm = 0, yppm = 0;
  // 39 dots per centimetre become 3900 per metre; with any other unit both values stay 0.
  if (dinfo->density_unit == 2) {
    xppm = static_cast<int32_t>(dinfo->X_density) * 100;
    yppm = static_cast<int32_t>(dinfo->Y_density) * 100;
  }
  uint8_t headers[54];
  BuildBmpHeaders(headers, dinfo->output_width, dinfo->output_height, d->components, d->row_bytes, xppm, yppm);
  WriteExact(c, d->output_file, headers, sizeof headers);
  if (d->components == 1) {
    uint8_t map[256 * 4];
    for (int i = 0; i < 256; i++) {
      // Entry i is the grey of level i, so the samples can serve as table indexes unchanged.
      map[4 * i + 0] = map[4 * i + 1] = map[4 * i + 2] = static_cast<uint8_t>(i);
      map[4 * i + 3] = 0;
    }
    WriteExact(c, d->output_file, map, sizeof map);
  }
  // Rows not delivered (never with a finished decompression) stay black.
  for (JDIMENSION row = d->next_row; row < dinfo->output_height; row++) std::memset(d->image[row], 0, d->row_bytes);
  // The test comes before the decrement, as an unsigned row could never fall below 0: a height of
  // 3 writes rows 2, 1, 0.
  for (JDIMENSION row = dinfo->output_height; row-- > 0;) WriteExact(c, d->output_file, d->image[row], d->row_bytes);
  // Buffered bytes may reach the disk no sooner than here, so a full disk can first show at this
  // point.
  if (std::fflush(d->output_file) != 0 || std::ferror(d->output_file)) ImageFail(c, IMG_WRITE);
}

}  // namespace

// Just hooks up the functions; the input file must be set before start_input runs, and start_input
// sets get_pixel_rows.
ImageSource* InitReadBmp(j_compress_ptr cinfo) {
  BmpSource* s = AllocateModule<BmpSource>(Common(cinfo));
  s->start_input = StartBmp;
  s->finish_input = FinishBmp;
  return s;
}

// The functions must run in the order start, put, finish: the first allocates the rows, the second
// fills them and the last writes them out.
ImageDest* InitWriteBmp(j_decompress_ptr dinfo) {
  BmpDest* d = AllocateModule<BmpDest>(Common(dinfo));
  d->start_output = StartWriteBmp;
  d->put_pixel_rows = PutBmpRows;
  d->finish_output = FinishWriteBmp;
  return d;
}

}  // namespace jpegio
