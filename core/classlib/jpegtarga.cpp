// The Targa reader (compression source) and writer (decompression
// destination) of the JPEG conversions.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/classlib/jpegmodules.h"
#include "platform/base/bytes.h"

namespace jpegio {

namespace {

// Both directions depend on this size. StartTga consumes 3 + 4 + 1 + 4 + 4 + 2 bytes and
// BuildTgaHeader produces 3 + 5 + 8 + 2, which is 18 each time, so a change to one field must keep
// the sum.
constexpr size_t kHeaderSize = 18;

// ---- reader ----

enum TgaKind { kMapped = 1, kTrueColor = 2, kGray = 3 };

// The row methods cast the base pointer back to this type, so it has to be the object
// InitReadTarga allocated. StartTga fills it, except for image, which PreloadTga sets; map and
// map_entries are set for mapped pictures alone.
struct TgaSource : ImageSource {
  JSAMPARRAY image;     // bottom-up files: the whole picture, top row first
  JSAMPROW raw;         // one row of stored pixels
  JDIMENSION next_row;  // next row handed out, counted from the top
  // A TgaKind with the run-length offset removed: stored type 10 becomes kTrueColor here, with rle
  // set.
  int kind;
  int pixel_size;  // bytes per stored pixel, 1 to 4
  int rle;
  // Samples per pixel handed to the compressor, 1 for grey and 3 otherwise. It can differ from
  // pixel_size: a 16-bit pixel is 2 stored bytes but 3 samples.
  int components;
  // Number of filled entries in map; ReadTgaRow rejects an index at or above it.
  int map_entries;
  int block_count;  // pixels left in the current raw packet
  int dup_count;    // repeats left of the current run packet
  // The last pixel read, kept between calls because a run may continue into the next row.
  JSAMPLE pixel[4];
  JSAMPLE map[256][3];  // red, green, blue
};

// 5-bit channel to 8 bits, rounded.
constexpr JSAMPLE Expand5(unsigned v) { return static_cast<JSAMPLE>((v * 255 + 15) / 31); }

// Delivers one stored pixel per call. Header 0x83 reads a pixel now and leaves dup_count 3, so
// four equal pixels come out; header 0x03 leaves block_count 3, so four separate pixels are read.
// The counters live in the source, not the row, so a packet may cross a row end.
void ReadRlePixel(j_common_ptr c, TgaSource* s, JSAMPLE* out) {
  if (s->dup_count > 0) {
    s->dup_count--;
  } else {
    // Zero means the packet is used up: the decrement gives -1 and a new header is read.
    if (--s->block_count < 0) {
      int count = getc_unlocked(s->input_file);
      if (count == EOF) ImageFail(c, IMG_INPUT_EOF);
      if (count & 0x80) {
        s->dup_count = count & 0x7F;
        // Once the repeats are spent, this zero makes the next call fetch a header.
        s->block_count = 0;
      } else {
        s->block_count = count & 0x7F;
      }
    }
    for (int i = 0; i < s->pixel_size; i++) {
      int b = getc_unlocked(s->input_file);
      if (b == EOF) ImageFail(c, IMG_INPUT_EOF);
      s->pixel[i] = static_cast<JSAMPLE>(b);
    }
  }
  std::memcpy(out, s->pixel, static_cast<size_t>(s->pixel_size));
}

// Reads the next stored row and converts it into out.
void ReadTgaRow(j_compress_ptr cinfo, TgaSource* s, JSAMPLE* out) {
  j_common_ptr c = Common(cinfo);
  JDIMENSION width = cinfo->image_width;
  size_t ps = static_cast<size_t>(s->pixel_size);
  JSAMPLE* raw = s->raw;
  if (s->rle) {
    // Decoding into raw gives the conversion below the same layout as an uncompressed row.
    for (JDIMENSION x = 0; x < width; x++) ReadRlePixel(c, s, raw + x * ps);
  } else {
    ReadExact(c, s->input_file, raw, width * ps);
  }
  const JSAMPLE* in = raw;
  switch (s->kind) {
    // StartTga accepts grey at one byte per pixel only, so width is also the byte count.
    case kGray: std::memcpy(out, in, width); break;
    case kMapped:
      for (JDIMENSION x = 0; x < width; x++, out += 3) {
        int index = in[x];
        // A map may have fewer than 256 entries, so a stored byte can point past the filled part.
        if (index >= s->map_entries) ImageFail(c, IMG_TGA_INDEX, index);
        out[0] = s->map[index][0];
        out[1] = s->map[index][1];
        out[2] = s->map[index][2];
      }
      break;
    default:
      if (ps == 2) {
        for (JDIMENSION x = 0; x < width; x++, in += 2, out += 3) {
          // Little-endian, five bits per channel with red highest; bit 15 is ignored. The value
          // 0x7C00 gives red 31, expanded to 255, and green and blue 0.
          unsigned v = in[0] | in[1] << 8;
          out[0] = Expand5((v >> 10) & 0x1F);
          out[1] = Expand5((v >> 5) & 0x1F);
          out[2] = Expand5(v & 0x1F);
        }
      } else {
        // Pixels of 3 or 4 bytes, blue first. Stepping by ps passes over a fourth byte.
        for (JDIMENSION x = 0; x < width; x++, in += ps, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
      }
      break;
  }
}

// For top-down files: the stored order is already the wanted order, so one row is converted per
// call. The next call overwrites the same buffer.
JDIMENSION GetTgaRow(j_compress_ptr cinfo, ImageSource* base) {
  TgaSource* s = static_cast<TgaSource*>(base);
  ReadTgaRow(cinfo, s, s->buffer[0]);
  s->next_row++;
  return 1;
}

// Points buffer into the preloaded picture instead of copying. There is no end check, so the
// caller must not ask for more than image_height rows.
JDIMENSION GetPreloadedTgaRow(j_compress_ptr, ImageSource* base) {
  TgaSource* s = static_cast<TgaSource*>(base);
  s->buffer = s->image + s->next_row++;
  return 1;
}

// Bottom-up files are read whole before the top row can be handed out.
JDIMENSION PreloadTga(j_compress_ptr cinfo, ImageSource* base) {
  TgaSource* s = static_cast<TgaSource*>(base);
  JDIMENSION height = cinfo->image_height;
  s->image = (*cinfo->mem->alloc_sarray)(Common(cinfo), JPOOL_IMAGE,
                                         cinfo->image_width * static_cast<JDIMENSION>(s->components), height);
  // The first stored row is the bottom one: with height 3 the rows fill image[2], image[1],
  // image[0]. The test precedes the decrement, so the unsigned counter ends the loop after row 0.
  for (JDIMENSION row = height; row-- > 0;) ReadTgaRow(cinfo, s, s->image[row]);
  // Replacing the method makes the preload happen once; later calls just step through image.
  s->get_pixel_rows = GetPreloadedTgaRow;
  return GetPreloadedTgaRow(cinfo, base);
}

// Reads and checks the header, then the map, then the file length, and only then stores the
// picture's properties and allocates rows. The row methods repeat few of these checks, so a newly
// accepted format must also be handled in ReadTgaRow.
void StartTga(j_compress_ptr cinfo, ImageSource* base) {
  TgaSource* s = static_cast<TgaSource*>(base);
  j_common_ptr c = Common(cinfo);
  FILE* f = s->input_file;

  uint8_t head[kHeaderSize];
  ReadExact(c, f, head, kHeaderSize);
  bytes::Reader r(head, kHeaderSize);
  unsigned id_length = r.U8();
  unsigned map_type = r.U8();
  unsigned type = r.U8();
  unsigned map_start = r.U16();
  unsigned map_length = r.U16();
  unsigned map_bits = r.U8();
  r.Skip(4);  // origin
  unsigned width = r.U16();
  unsigned height = r.U16();
  unsigned bits = r.U8();
  unsigned flags = r.U8();
  // A 15-bit pixel still occupies two bytes, and 15 would fail the whole-byte test below.
  if (bits == 15) bits = 16;

  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3. Type 8 keeps its value and fails
  // the range test, as does 0.
  int rle = type > 8;
  unsigned kind = rle ? type - 8 : type;
  if (kind < kMapped || kind > kGray) ImageFail(c, IMG_TGA_TYPE, static_cast<int>(type));
  if ((bits & 7) != 0 || bits < 8 || bits > 32)
    ImageFail(c, IMG_TGA_DEPTH, static_cast<int>(bits), static_cast<int>(type));
  int ps = static_cast<int>(bits / 8);
  if ((kind == kMapped && ps != 1) || (kind == kTrueColor && ps < 2) || (kind == kGray && ps != 1))
    ImageFail(c, IMG_TGA_DEPTH, static_cast<int>(bits), static_cast<int>(type));
  if (flags >> 6) ImageFail(c, IMG_TGA_INTERLACED);
  if (width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    ImageFail(c, IMG_TGA_SIZE, static_cast<int>(width), static_cast<int>(height));
  if (map_type > 1 || (kind == kMapped && map_type != 1)) ImageFail(c, IMG_TGA_COLORMAP);

  // Large enough for both uses: the identification field is at most 255 bytes and an accepted map
  // at most 256 * 3 = 768.
  uint8_t scratch[256 * 4];
  // The identification text is read merely to move past it.
  ReadExact(c, f, scratch, id_length);
  if (map_type == 1) {
    if (kind == kMapped) {
      // The length limit must come before the read, as it bounds both scratch and s->map.
      if (map_start != 0 || map_length > 256 || map_bits != 24) ImageFail(c, IMG_TGA_COLORMAP);
      ReadExact(c, f, scratch, map_length * 3);
      for (unsigned i = 0; i < map_length; i++) {
        s->map[i][0] = scratch[3 * i + 2];
        s->map[i][1] = scratch[3 * i + 1];
        s->map[i][2] = scratch[3 * i + 0];
      }
      s->map_entries = static_cast<int>(map_length);
    } else {
      // A map beside true-colour or grey pixels is not used.
      size_t skip = static_cast<size_t>(map_length) * ((map_bits + 7) / 8);
      // Entry size is rounded up to whole bytes: 300 entries of 15 bits skip 600 bytes.
      if (std::fseek(f, static_cast<long>(skip), SEEK_CUR) != 0) ImageFail(c, IMG_INPUT_EOF);
    }
  }

  // The file must be able to hold the picture before anything is allocated:
  // stored pixels, or at best one packet of 1 + ps bytes per 128 pixels.
  uint64_t pixels = uint64_t(width) * height;
  // For 100 x 100 pixels of 3 bytes, uncompressed data needs 30000 bytes, while run-length data
  // needs at least 79 packets of 4 bytes, 316 in all.
  uint64_t least = rle ? (pixels + 127) / 128 * (1 + static_cast<uint64_t>(ps)) : pixels * static_cast<uint64_t>(ps);
  long long length = FileLength(f);
  long pos = std::ftell(f);
  // Negative results are tested first, since the casts would turn them into huge positive values.
  // The comparison also catches a map skip that went past the end, which fseek can allow.
  if (length < 0 || pos < 0 || static_cast<uint64_t>(length) < static_cast<uint64_t>(pos) + least)
    ImageFail(c, IMG_INPUT_EOF);

  s->kind = static_cast<int>(kind);
  s->pixel_size = ps;
  s->rle = rle;
  s->components = kind == kGray ? 1 : 3;
  // With both counters at zero the first ReadRlePixel call starts with a packet header.
  s->block_count = 0;
  s->dup_count = 0;
  s->next_row = 0;
  bool top_down = (flags & 0x20) != 0;
  // A top-down file needs just one row in memory, so the picture limit applies to the preloaded
  // case.
  if (!top_down && pixels * static_cast<uint64_t>(s->components) > kMaxPictureBytes)
    ImageFail(c, IMG_TOO_LARGE, static_cast<int>(width), static_cast<int>(height));

  cinfo->in_color_space = kind == kGray ? JCS_GRAYSCALE : JCS_RGB;
  cinfo->input_components = s->components;
  cinfo->data_precision = 8;
  cinfo->image_width = width;
  cinfo->image_height = height;
  // Both rows come from the library's image pool and are released with it. For a bottom-up file,
  // buffer is later redirected into image.
  s->raw = (*cinfo->mem->alloc_sarray)(c, JPOOL_IMAGE, width * static_cast<JDIMENSION>(ps), 1)[0];
  s->buffer = (*cinfo->mem->alloc_sarray)(c, JPOOL_IMAGE, width * static_cast<JDIMENSION>(s->components), 1);
  s->buffer_height = 1;
  s->get_pixel_rows = top_down ? GetTgaRow : PreloadTga;
}

// Nothing to release: the rows belong to the image pool, and the input file is not closed here.
void FinishTga(j_compress_ptr, ImageSource*) {}

// ---- writer ----

struct TgaDest : ImageDest {
  JSAMPROW row;  // one row in stored order (blue, green, red)
  // 1 for grey or 3 for colour, which is also the number of bytes written per pixel.
  int components;
};

void BuildTgaHeader(uint8_t out[kHeaderSize], uint16_t width, uint16_t height, int components) {
  std::vector<uint8_t> bytes;
  bytes::Writer w(bytes);
  w.U8(0);                        // no identification field
  w.U8(0);                        // no colour map
  w.U8(components == 1 ? 3 : 2);  // grey or true colour, uncompressed
  w.Zeros(5);                     // colour map description
  w.U16(0);                       // x origin
  w.U16(0);                       // y origin
  w.U16(width);
  w.U16(height);
  // 8 bits for grey, 24 for colour.
  w.U8(static_cast<uint8_t>(components * 8));
  w.U8(0x20);  // top row first
  std::memcpy(out, bytes.data(), kHeaderSize);
}

// Settles the format and writes the header before any row, so PutTgaRows can simply append. Colour
// spaces other than one-component grey and three-component RGB are refused.
void StartWriteTga(j_decompress_ptr dinfo, ImageDest* base) {
  TgaDest* d = static_cast<TgaDest*>(base);
  j_common_ptr c = Common(dinfo);
  if (dinfo->out_color_space == JCS_GRAYSCALE && dinfo->out_color_components == 1)
    d->components = 1;
  else if (dinfo->out_color_space == JCS_RGB && dinfo->out_color_components == 3)
    d->components = 3;
  else
    ImageFail(c, IMG_TGA_COLORSPACE);
  // The same limit as the .bmp writer, before a row is decoded: a small
  // file that claims a huge picture writes nothing. The header holds sides
  // of 16 bits.
  uint64_t picture = static_cast<uint64_t>(dinfo->output_width) * dinfo->output_height * d->components;
  // The product is formed in 64 bits so it cannot wrap before this test, and the side limits make
  // the 16-bit casts below lossless.
  if (picture > kMaxPictureBytes || dinfo->output_width > 0xFFFF || dinfo->output_height > 0xFFFF)
    ImageFail(c, IMG_TOO_LARGE, static_cast<int>(dinfo->output_width), static_cast<int>(dinfo->output_height));
  uint8_t head[kHeaderSize];
  BuildTgaHeader(head, static_cast<uint16_t>(dinfo->output_width), static_cast<uint16_t>(dinfo->output_height),
                 d->components);
  WriteExact(c, d->output_file, head, kHeaderSize);
  JDIMENSION row_samples = dinfo->output_width * static_cast<JDIMENSION>(d->components);
  d->buffer = (*dinfo->mem->alloc_sarray)(c, JPOOL_IMAGE, row_samples, 1);
  d->buffer_height = 1;
  // A second row for the swapped order, so the decoder's own buffer is left unchanged.
  d->row = (*dinfo->mem->alloc_sarray)(c, JPOOL_IMAGE, row_samples, 1)[0];
}

// Rows are written in the order they arrive, which matches the top-first flag in the header.
// StartWriteTga provides a one-row buffer, so rows must not exceed 1.
void PutTgaRows(j_decompress_ptr dinfo, ImageDest* base, JDIMENSION rows) {
  TgaDest* d = static_cast<TgaDest*>(base);
  j_common_ptr c = Common(dinfo);
  JDIMENSION width = dinfo->output_width;
  for (JDIMENSION r = 0; r < rows; r++) {
    const JSAMPLE* in = d->buffer[r];
    if (d->components == 1) {
      WriteExact(c, d->output_file, in, width);
      continue;
    }
    JSAMPLE* out = d->row;
    for (JDIMENSION x = 0; x < width; x++, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    WriteExact(c, d->output_file, d->row, static_cast<size_t>(width) * 3);
  }
}

void FinishWriteTga(j_decompress_ptr dinfo, ImageDest* base) {
  // Buffered data may fail to reach the disk only at the flush; ferror also reports an error left
  // from an earlier write.
  if (std::fflush(base->output_file) != 0 || std::ferror(base->output_file)) ImageFail(Common(dinfo), IMG_WRITE);
}

}  // namespace

// get_pixel_rows is not set here, because the choice depends on the row order in the header;
// start_input has to run first.
ImageSource* InitReadTarga(j_compress_ptr cinfo) {
  TgaSource* s = AllocateModule<TgaSource>(Common(cinfo));
  s->start_input = StartTga;
  s->finish_input = FinishTga;
  return s;
}

ImageDest* InitWriteTarga(j_decompress_ptr dinfo) {
  TgaDest* d = AllocateModule<TgaDest>(Common(dinfo));
  d->start_output = StartWriteTga;
  d->put_pixel_rows = PutTgaRows;
  d->finish_output = FinishWriteTga;
  return d;
}

}  // namespace jpegio
