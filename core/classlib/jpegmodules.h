// Private to the JPEG and Targa classes: the image modules that feed pixel
// rows to libjpeg and take them from it (.bmp and Targa readers for
// compression, .bmp and Targa writers for decompression), the error manager
// that turns every library failure into a message and a failure result, and
// the file helpers of the conversions.
//
// A library error ends an operation by longjmp back to the point where it
// was guarded. Everything between that point and the library (the guarded
// body, the modules) therefore holds only trivially destructible locals;
// the modules take all their memory from the library's own pools, which
// jpeg_destroy releases.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <jpeglib.h>

namespace jpegio {

// The modules' own message codes, after the library's.
enum ImageMessage {
  IMG_FIRST = 1000,
  IMG_BMP_NOT_BMP = IMG_FIRST,
  IMG_BMP_HEADER,
  IMG_BMP_PLANES,
  IMG_BMP_DEPTH,
  IMG_BMP_COMPRESSED,
  IMG_BMP_COLORMAP,
  IMG_BMP_OFFSET,
  IMG_BMP_SIZE,
  IMG_BMP_INDEX,
  IMG_BMP_COLORSPACE,
  IMG_TGA_TYPE,
  IMG_TGA_DEPTH,
  IMG_TGA_INTERLACED,
  IMG_TGA_COLORMAP,
  IMG_TGA_SIZE,
  IMG_TGA_INDEX,
  IMG_TGA_COLORSPACE,
  IMG_INPUT_EOF,
  IMG_WRITE,
  IMG_TOO_LARGE,
  IMG_MORE_THAN_FILE,
  IMG_TOO_MANY_SCANS,
  IMG_LAST = IMG_TOO_MANY_SCANS
};

// Largest picture (bytes of pixels) that a module holds whole, and the most
// memory the library may take for its own whole-image buffers. A hostile
// header cannot make either allocate more.
constexpr size_t kMaxPictureBytes = size_t(1) << 31;

// A JPEG is also bounded by what its file can hold, as decoders of outside
// files do with a pixel and a scan limit: real pictures take far more than
// a byte for every kPixelsPerFileByte pixels (even a flat grey one coded
// with one-bit codes takes a bit for every 64 pixels), while a few hundred
// bytes of empty scans can declare a picture of gigabytes. Pictures up to
// kFreePixels are never refused for their file's size.
constexpr uint64_t kPixelsPerFileByte = 1024;
constexpr uint64_t kFreePixels = uint64_t(1) << 22;
// Encoders write about ten scans; thousands of nearly empty ones would each
// take a pass over the whole picture.
constexpr int kMaxScans = 100;
// The most pixels along a side that a picture is ever shown with: larger
// ones are decoded at the library's reduced sizes (a half, a quarter, an
// eighth), which carry everything a drawing shows of them.
constexpr unsigned kShownSideMax = 8192;

// Compression source: the library pulls rows top-down, as RGB or grayscale.
struct ImageSource {
  void (*start_input)(j_compress_ptr cinfo, ImageSource* self);
  JDIMENSION (*get_pixel_rows)(j_compress_ptr cinfo, ImageSource* self);
  void (*finish_input)(j_compress_ptr cinfo, ImageSource* self);
  FILE* input_file;
  JSAMPARRAY buffer;
  JDIMENSION buffer_height;
};

// Decompression destination: takes rows top-down as they are decoded.
struct ImageDest {
  void (*start_output)(j_decompress_ptr cinfo, ImageDest* self);
  void (*put_pixel_rows)(j_decompress_ptr cinfo, ImageDest* self, JDIMENSION rows_supplied);
  void (*finish_output)(j_decompress_ptr cinfo, ImageDest* self);
  FILE* output_file;
  JSAMPARRAY buffer;
  JDIMENSION buffer_height;
};

// Ends the operation with one of the modules' messages (or the library's).
[[noreturn]] inline void ImageFail(j_common_ptr cinfo, int code, int p0 = 0, int p1 = 0) {
  cinfo->err->msg_code = code;
  cinfo->err->msg_parm.i[0] = p0;
  cinfo->err->msg_parm.i[1] = p1;
  (*cinfo->err->error_exit)(cinfo);
  std::abort();  // error_exit never returns
}
template <class T>
j_common_ptr Common(T* cinfo) {
  return reinterpret_cast<j_common_ptr>(cinfo);
}

// A module's state, from the library's image pool (released by jpeg_destroy).
template <class T>
T* AllocateModule(j_common_ptr cinfo) {
  void* p = (*cinfo->mem->alloc_small)(cinfo, JPOOL_IMAGE, sizeof(T));
  return new (p) T();
}

// Reads exactly n bytes or ends the operation as a premature end of file.
void ReadExact(j_common_ptr cinfo, FILE* f, void* buf, size_t n);
// Writes exactly n bytes or ends the operation as a write error.
void WriteExact(j_common_ptr cinfo, FILE* f, const void* buf, size_t n);

using SourceMaker = ImageSource* (*)(j_compress_ptr);
using DestMaker = ImageDest* (*)(j_decompress_ptr);

// Each module is allocated from the library's image pool of the object.
ImageSource* InitReadBmp(j_compress_ptr cinfo);
ImageSource* InitReadTarga(j_compress_ptr cinfo);
ImageDest* InitWriteBmp(j_decompress_ptr cinfo);
ImageDest* InitWriteTarga(j_decompress_ptr cinfo);

// Error manager of one operation. Errors are shown in a message box and end
// the guarded body; the first warning is shown too. A warning that the file
// ended early is held: when decoding then runs short of data, or any error
// follows, the operation fails with that text; otherwise it is shown at the
// end as the operation's first warning.
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  int eof_seen;  // the input ended before the library was done with it
  int held_eof;  // that warning was the first one and waits to be shown
  int failed;    // an error ended the operation
};

jpeg_error_mgr* InitJpegError(JpegError* err);
// Runs body(ctx); false when a library error ended it.
bool RunGuarded(JpegError* err, void (*body)(void*), void* ctx);
template <class F>
bool Guard(JpegError* err, F& body) {
  return RunGuarded(
      err, [](void* p) { (*static_cast<F*>(p))(); }, &body);
}
// Ends an operation: shows a held warning of a successful one.
void EndMessages(JpegError* err, j_common_ptr cinfo);
// Shows a text the way the library's messages are shown.
void ShowMessage(const char* text);

// Files of the conversions. Paths are the system's Windows texts.
FILE* OpenInput(const char* path);
// Size of an open file in bytes, or -1.
long long FileLength(FILE* f);

// An output written beside its target under a unique temporary name and
// moved over the target only when the conversion succeeded, so a failed
// conversion leaves any earlier file of that name as it was.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Abort(); }
  FILE* Open(const char* path);
  // Closes and moves the file into place; false on a write or move error.
  bool Commit();
  // Closes and removes whatever was written.
  void Abort();

 private:
  FILE* file_ = nullptr;
  std::string temp_;
  std::string target_;
  bool removeOnAbort_ = false;  // written in place as a new file
};

// The checks of a JPEG whose header was read from `in`: the picture within
// what its file can hold, and a scan limit while decoding. With `shown`
// the output is also reduced to the size it is shown at.
void LimitPicture(jpeg_decompress_struct* dinfo, FILE* in, bool shown);

// The conversions, shared by both classes. Results: 1 done, 0 a file could
// not be opened, -1 the library or a module failed (message shown).
int ReadJpegHeader(jpeg_decompress_struct* dinfo, FILE* in, int* width, int* height, bool* plainColor);
// With `shown` the picture is written at the size it is shown at (LimitPicture).
int DecompressFile(jpeg_decompress_struct* dinfo, FILE* in, const char* outPath, DestMaker make, FILE** outField,
                   int* width, int* height, bool shown = false);
int CompressFile(jpeg_compress_struct* cinfo, const char* inPath, const char* outPath, SourceMaker make, FILE** inField,
                 FILE** outField);
int ReadSourceHeader(jpeg_compress_struct* cinfo, FILE* in, SourceMaker make, int* width, int* height);

}  // namespace jpegio
