/*
 * Runs picture conversions through libjpeg. Each operation zeroes the caller's libjpeg struct,
 * installs an error manager and runs its steps as a lambda under Guard. An error inside reaches
 * ErrorExit, which shows the message and jumps back to RunGuarded, so the code after Guard runs
 * either way and can release the libjpeg object and choose the result. In a conversion, rows pass
 * through the buffer of a source or destination module. The output is an OutputFile, committed
 * after the guarded body has succeeded and otherwise aborted by its destructor.
 */
#include "core/classlib/jpegmodules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <jerror.h>

#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"
#include "platform/user/msgbox.h"
#include "platform/kernel/lazylib.h"

// libjpeg opened at the first conversion (see lazylib.h).
#define TEKUMA_JPEG_FUNCTIONS(X) \
  X(jpeg_CreateCompress)         \
  X(jpeg_CreateDecompress)       \
  X(jpeg_default_colorspace)     \
  X(jpeg_destroy_compress)       \
  X(jpeg_destroy_decompress)     \
  X(jpeg_finish_compress)        \
  X(jpeg_finish_decompress)      \
  X(jpeg_read_header)            \
  X(jpeg_read_scanlines)         \
  X(jpeg_set_defaults)           \
  X(jpeg_set_quality)            \
  X(jpeg_start_compress)         \
  X(jpeg_start_decompress)       \
  X(jpeg_std_error)              \
  X(jpeg_stdio_dest)             \
  X(jpeg_stdio_src)              \
  X(jpeg_write_scanlines)

namespace {

TEKUMA_LAZY_LIBRARY(JpegLib, TekumaJpeg, "libjpeg.so.62", TEKUMA_JPEG_FUNCTIONS)

}  // namespace

// These are object-like macros, so ordinary calls below go through the loaded library. A macro's
// name is not expanded again inside its own replacement. The jpeg_create_compress and
// jpeg_create_decompress macros of jpeglib.h are redirected as well, since they expand to the two
// names here.
#define jpeg_CreateCompress TekumaJpeg().jpeg_CreateCompress
#define jpeg_CreateDecompress TekumaJpeg().jpeg_CreateDecompress
#define jpeg_default_colorspace TekumaJpeg().jpeg_default_colorspace
#define jpeg_destroy_compress TekumaJpeg().jpeg_destroy_compress
#define jpeg_destroy_decompress TekumaJpeg().jpeg_destroy_decompress
#define jpeg_finish_compress TekumaJpeg().jpeg_finish_compress
#define jpeg_finish_decompress TekumaJpeg().jpeg_finish_decompress
#define jpeg_read_header TekumaJpeg().jpeg_read_header
#define jpeg_read_scanlines TekumaJpeg().jpeg_read_scanlines
#define jpeg_set_defaults TekumaJpeg().jpeg_set_defaults
#define jpeg_set_quality TekumaJpeg().jpeg_set_quality
#define jpeg_start_compress TekumaJpeg().jpeg_start_compress
#define jpeg_start_decompress TekumaJpeg().jpeg_start_decompress
#define jpeg_std_error TekumaJpeg().jpeg_std_error
#define jpeg_stdio_dest TekumaJpeg().jpeg_stdio_dest
#define jpeg_stdio_src TekumaJpeg().jpeg_stdio_src
#define jpeg_write_scanlines TekumaJpeg().jpeg_write_scanlines

namespace jpegio {

namespace {

// Texts of the modules' codes, from IMG_FIRST on.
const char* const kImageMessages[] = {
    "Not a BMP file - does not start with BM",
    "Unsupported BMP header size %d (12, 40 or 64 are read)",
    "Invalid BMP file: biPlanes not equal to 1",
    "Unsupported BMP depth of %d bits (8 and 24 are read)",
    "Compressed BMP files are not supported",
    "BMP colour map has %d entries (at most 256)",
    "Invalid BMP file: pixel data offset %d lies inside the headers",
    "Invalid BMP picture size %d x %d",
    "BMP colour index %d lies outside the colour map",
    "Only grayscale or RGB pictures can be written as BMP",
    "Unsupported Targa image type %d",
    "Unsupported Targa pixel size of %d bits for image type %d",
    "Interlaced Targa files are not supported",
    "Invalid or unsupported Targa colour map",
    "Invalid Targa picture size %d x %d",
    "Targa colour index %d lies outside the colour map",
    "Only grayscale or RGB pictures can be written as Targa",
    "Premature end of input file",
    "Output file write error --- out of disk space?",
    "Picture of %d x %d pixels is too large",
    "Picture of %d x %d pixels is more than its file can hold",
    "More than %d scans in the file",
};
// This compares only the counts. The order must be kept by hand, because libjpeg picks a text by
// its code minus IMG_FIRST.
static_assert(sizeof kImageMessages / sizeof kImageMessages[0] == IMG_LAST - IMG_FIRST + 1, "one text per code");

// Message boxes are owned by the window with the focus; the headless
// platform shows them without an owner until focus tracking exists.
HWND MessageOwner() { return nullptr; }

// The cast works because pub is the first member of JpegError, so both have the same address.
JpegError* Of(j_common_ptr cinfo) { return reinterpret_cast<JpegError*>(cinfo->err); }

void OutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  ShowMessage(text);
}

// Takes the place of libjpeg's error_exit, which must not return: the library does not expect to
// continue after an error. It settles which text is shown, marks the operation failed and jumps to
// the setjmp in RunGuarded.
void ErrorExit(j_common_ptr cinfo) {
  JpegError* err = Of(cinfo);
  // Whatever fails after the file ran out is a consequence of that.
  if (err->eof_seen) {
    cinfo->err->msg_code = JWRN_JPEG_EOF;
  } else if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) {
    // The library's whole-image buffers would exceed the memory limit.
    bool dec = cinfo->is_decompressor;
    JDIMENSION w = dec ? reinterpret_cast<j_decompress_ptr>(cinfo)->image_width
                       : reinterpret_cast<j_compress_ptr>(cinfo)->image_width;
    JDIMENSION h = dec ? reinterpret_cast<j_decompress_ptr>(cinfo)->image_height
                       : reinterpret_cast<j_compress_ptr>(cinfo)->image_height;
    // Replacing the code and both parameters makes the output_message call below format the
    // picture size instead of the library's text about backing store.
    cinfo->err->msg_code = IMG_TOO_LARGE;
    cinfo->err->msg_parm.i[0] = static_cast<int>(w);
    cinfo->err->msg_parm.i[1] = static_cast<int>(h);
  }
  // The failure message takes the place of a held warning, so the user sees one box for a
  // truncated file, not two.
  err->held_eof = 0;
  err->failed = 1;
  (*cinfo->err->output_message)(cinfo);
  longjmp(err->jump, 1);
}

// Shows the first warning of an operation and merely counts later ones. An early end of file as
// first warning is held and counted: num_warnings goes from 0 to 1, so a following warning stays
// silent, and EndMessages shows the held one if the operation succeeds.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages are not shown
  JpegError* err = Of(cinfo);
  jpeg_error_mgr* pub = cinfo->err;
  if (pub->msg_code == JWRN_JPEG_EOF) {
    err->eof_seen = 1;
    if (pub->num_warnings == 0) err->held_eof = 1;
    pub->num_warnings++;
    return;
  }
  // Decoding needs data beyond the end of the file: the picture is cut off.
  if (pub->msg_code == JWRN_HIT_MARKER && err->eof_seen) ErrorExit(cinfo);
  if (pub->num_warnings == 0) (*pub->output_message)(cinfo);
  pub->num_warnings++;
}

// The one place where a file name of the system becomes a Linux path.
std::string HostPath(const char* path) { return path ? winpath::LinuxOf(path) : std::string(); }

}  // namespace

void ShowMessage(const char* text) { MessageBoxA(MessageOwner(), text, "", MB_OK); }

// jpeg_std_error fills in the library's defaults, so the handlers and the message table must be
// set after it. The JpegError must outlive every use of the libjpeg object, which keeps the
// returned pointer.
jpeg_error_mgr* InitJpegError(JpegError* err) {
  std::memset(err, 0, sizeof *err);
  jpeg_std_error(&err->pub);
  err->pub.error_exit = ErrorExit;
  err->pub.emit_message = EmitMessage;
  err->pub.output_message = OutputMessage;
  err->pub.addon_message_table = kImageMessages;
  err->pub.first_addon_message = IMG_FIRST;
  err->pub.last_addon_message = IMG_LAST;
  return &err->pub;
}

// The body comes as a callback so that this frame, which holds the setjmp, is still active
// whenever ErrorExit jumps.
bool RunGuarded(JpegError* err, void (*body)(void*), void* ctx) {
  if (!TekumaJpeg().open) {
    err->failed = 1;
    ShowMessage("libjpeg (libjpeg.so.62) cannot be opened");
    return false;
  }
  // setjmp returns 0 on the direct call and 1 when ErrorExit jumps here, which skips the rest of
  // the body.
  if (setjmp(err->jump)) return false;
  body(ctx);
  return true;
}

void EndMessages(JpegError* err, j_common_ptr cinfo) {
  if (err->failed || !err->held_eof) return;
  err->held_eof = 0;
  // A later warning may have overwritten the code, so it is set again before formatting.
  cinfo->err->msg_code = JWRN_JPEG_EOF;
  (*cinfo->err->output_message)(cinfo);
}

void ReadExact(j_common_ptr cinfo, FILE* f, void* buf, size_t n) {
  // A read error is reported with the same text as a short file, as fread returns too few bytes in
  // both cases.
  if (n && std::fread(buf, 1, n, f) != n) ImageFail(cinfo, IMG_INPUT_EOF);
}

void WriteExact(j_common_ptr cinfo, FILE* f, const void* buf, size_t n) {
  // stdio buffers the data, so a full disk may show up only when Commit flushes.
  if (n && std::fwrite(buf, 1, n, f) != n) ImageFail(cinfo, IMG_WRITE);
}

FILE* OpenInput(const char* path) { return std::fopen(HostPath(path).c_str(), "rb"); }

// Asks for the size through the descriptor, so the read position stays where it is. Pipes and
// devices give -1 because their size says nothing about their content.
long long FileLength(FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

// Chooses between writing the target in place and writing a temporary file beside it. The caller
// gets a borrowed FILE: Commit or Abort closes it.
FILE* OutputFile::Open(const char* path) {
  // An output still open from an earlier call is dropped before target_ changes, since Abort may
  // need the old name.
  Abort();
  target_ = HostPath(path);
  if (target_.empty()) return nullptr;
  struct stat st;
  bool exists = lstat(target_.c_str(), &st) == 0;
  // Moving a new file over a link would replace the link itself, and a move needs no write
  // permission on the file it replaces, so these cases avoid the temporary file.
  if (exists && (!S_ISREG(st.st_mode) || access(target_.c_str(), W_OK) != 0)) {
    // Links, devices and files we may not replace are written in place
    // (or refused) as an ordinary open would.
    file_ = std::fopen(target_.c_str(), "wb");
    return file_;
  }
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so the old value is put back at once. With a mask of
    // 022, a new file gets 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // The temporary file sits in the target's own folder so that the final move stays within one
  // file system. For example, /a/b.bmp gives /a/.b.bmp.XXXXXX, and plain b.bmp gives
  // ./.b.bmp.XXXXXX.
  size_t slash = target_.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : target_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // The dot and the seven-character suffix bring a cut name to 208 bytes, below the usual Linux
  // limit of 255.
  if (base.size() > 200) base.resize(200);
  temp_ = dir + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
  int fd = mkstemp(&temp_[0]);
  if (fd < 0) {
    // A folder we cannot create in: write the file itself.
    temp_.clear();
    file_ = std::fopen(target_.c_str(), "wb");
    // Only a file that did not exist before may be deleted after a failure.
    if (file_ && !exists) removeOnAbort_ = true;
    return file_;
  }
  // mkstemp creates the file with mode 0600, so the mode worked out above has to be applied
  // explicitly.
  fchmod(fd, mode);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    close(fd);
    unlink(temp_.c_str());
    temp_.clear();
  }
  return file_;
}

// Success needs the flush, the stream's error flag, the close and the move to be all in order. On
// failure the temporary file, or a target newly created in place, is removed.
bool OutputFile::Commit() {
  if (!file_) return false;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  // fclose stands first in the condition so that it runs even when the flush has failed.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok && !temp_.empty()) ok = kernel::CommitTemp(temp_, target_);
  if (!ok) {
    if (!temp_.empty())
      unlink(temp_.c_str());
    else if (removeOnAbort_)
      unlink(target_.c_str());
  }
  // With these cleared and file_ null, the Abort in the destructor has nothing left to do.
  temp_.clear();
  removeOnAbort_ = false;
  return ok;
}

// Can be called repeatedly, as each step resets its own state. An existing file that was opened in
// place is closed but not deleted.
void OutputFile::Abort() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty())
    unlink(temp_.c_str());
  else if (removeOnAbort_)
    unlink(target_.c_str());
  temp_.clear();
  removeOnAbort_ = false;
}

namespace {

// libjpeg calls this through the progress monitor while it decodes. Scan 100 still passes;
// reaching scan 101 ends the operation through ImageFail.
void CountScans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (cinfo->is_decompressor && d->input_scan_number > kMaxScans) ImageFail(cinfo, IMG_TOO_MANY_SCANS, kMaxScans);
}

}  // namespace

// Call it between jpeg_read_header and jpeg_start_decompress: it needs the header's size, and the
// scale must be set before decoding starts.
void LimitPicture(jpeg_decompress_struct* dinfo, FILE* in, bool shown) {
  j_common_ptr c = Common(dinfo);
  const uint64_t w = dinfo->image_width, h = dinfo->image_height;
  const long long length = FileLength(in);
  // An input without a known length holds 0, so it is limited to kFreePixels. A file of 10,000
  // bytes holds 10,240,000 pixels: 5000 x 5000 is refused, while 2048 x 2048 is exactly
  // kFreePixels and passes whatever the length.
  const uint64_t holds = length > 0 ? static_cast<uint64_t>(length) * kPixelsPerFileByte : 0;
  if (w * h > kFreePixels && w * h > holds) ImageFail(c, IMG_MORE_THAN_FILE, static_cast<int>(w), static_cast<int>(h));
  // The monitor lives in the library's permanent pool, released with it.
  auto* progress =
      static_cast<jpeg_progress_mgr*>((*dinfo->mem->alloc_small)(c, JPOOL_PERMANENT, sizeof(jpeg_progress_mgr)));
  // Pool memory is not cleared by the library, so the counters would otherwise start with
  // arbitrary values.
  std::memset(progress, 0, sizeof *progress);
  progress->progress_monitor = CountScans;
  dinfo->progress = progress;
  if (!shown) return;
  // A picture of 20000 x 3000 goes from 1 to 2 (limit 16384) to 4 (limit 32768) and is decoded at
  // 5000 x 750. Stopping at 8 is enough, because a JPEG side is a 16-bit number.
  unsigned denom = 1;
  while (denom < 8 && (w > uint64_t(kShownSideMax) * denom || h > uint64_t(kShownSideMax) * denom)) denom *= 2;
  dinfo->scale_num = 1;
  dinfo->scale_denom = denom;
  // The reduced picture covers the same paper: fewer dots to the unit.
  if (dinfo->density_unit != 0 && denom > 1) {
    // At a denominator of 4, 300 dots per inch become 75, so 20000 and 5000 pixels both span about
    // 66.7 inches. The minimum of 1 keeps a small density from becoming 0. With unit 0 the values
    // are only an aspect ratio, which scaling does not change.
    dinfo->X_density = static_cast<UINT16>(std::max(1, dinfo->X_density / static_cast<int>(denom)));
    dinfo->Y_density = static_cast<UINT16>(std::max(1, dinfo->Y_density / static_cast<int>(denom)));
  }
}

// Reads the header without decoding pixels. The result is 1 or -1, and the caller keeps ownership
// of the input file.
int ReadJpegHeader(jpeg_decompress_struct* dinfo, FILE* in, int* width, int* height, bool* plainColor) {
  JpegError err;
  auto body = [&] {
    jpeg_create_decompress(dinfo);
    // The memory manager exists only after jpeg_create_decompress, so the limit cannot be set
    // earlier.
    dinfo->mem->max_memory_to_use = static_cast<long>(kMaxPictureBytes);
    jpeg_stdio_src(dinfo, in);
    jpeg_read_header(dinfo, TRUE);
    LimitPicture(dinfo, in, false);
    *width = static_cast<int>(dinfo->image_width);
    *height = static_cast<int>(dinfo->image_height);
    *plainColor = dinfo->out_color_space == JCS_GRAYSCALE || dinfo->out_color_space == JCS_RGB;
  };
  // Zeroing leaves the memory manager null, so jpeg_destroy_decompress has nothing to release if
  // creation failed. err must be set before creation, which already reports errors through it.
  std::memset(dinfo, 0, sizeof *dinfo);
  dinfo->err = InitJpegError(&err);
  bool ok = Guard(&err, body);
  EndMessages(&err, Common(dinfo));
  jpeg_destroy_decompress(dinfo);
  return ok ? 1 : -1;
}

int DecompressFile(jpeg_decompress_struct* dinfo, FILE* in, const char* outPath, DestMaker make, FILE** outField,
                   int* width, int* height, bool shown) {
  JpegError err;
  // The OutputFile lives outside the guarded body because a longjmp would skip its destructor
  // there.
  OutputFile out;
  int opened = 1;
  auto body = [&] {
    jpeg_create_decompress(dinfo);
    dinfo->mem->max_memory_to_use = static_cast<long>(kMaxPictureBytes);
    jpeg_stdio_src(dinfo, in);
    jpeg_read_header(dinfo, TRUE);
    LimitPicture(dinfo, in, shown);
    // This is the size from the header, not the reduced size the output may have.
    if (width) *width = static_cast<int>(dinfo->image_width);
    if (height) *height = static_cast<int>(dinfo->image_height);
    *outField = out.Open(outPath);
    if (!*outField) {
      // A failed open is no library error: the body returns normally and the flag turns the result
      // into 0, without a message from here.
      opened = 0;
      return;
    }
    // The module is created after LimitPicture, when the output scale is already set in dinfo.
    ImageDest* dest = make(dinfo);
    dest->output_file = *outField;
    jpeg_start_decompress(dinfo);
    dest->start_output(dinfo, dest);
    while (dinfo->output_scanline < dinfo->output_height) {
      // The library may deliver fewer rows than the buffer holds, so the returned count is passed
      // on. The call also advances output_scanline, which ends the loop.
      JDIMENSION rows = jpeg_read_scanlines(dinfo, dest->buffer, dest->buffer_height);
      dest->put_pixel_rows(dinfo, dest, rows);
    }
    // Must come before jpeg_finish_decompress, which frees the image pool that holds the module.
    dest->finish_output(dinfo, dest);
    jpeg_finish_decompress(dinfo);
  };
  std::memset(dinfo, 0, sizeof *dinfo);
  dinfo->err = InitJpegError(&err);
  bool ok = Guard(&err, body);
  EndMessages(&err, Common(dinfo));
  jpeg_destroy_decompress(dinfo);
  *outField = nullptr;
  if (!ok) return -1;
  if (!opened) return 0;
  // Runs outside the guard, so a failure here is shown directly instead of through the error
  // manager. The two returns above leave the abort to the destructor.
  if (!out.Commit()) {
    ShowMessage(kImageMessages[IMG_WRITE - IMG_FIRST]);
    return -1;
  }
  return 1;
}

// Unlike DecompressFile, it opens and closes the input itself. Both file fields must be null on
// entry, since an error before the open would otherwise close a stale input.
int CompressFile(jpeg_compress_struct* cinfo, const char* inPath, const char* outPath, SourceMaker make, FILE** inField,
                 FILE** outField) {
  JpegError err;
  OutputFile out;
  int opened = 1;
  auto body = [&] {
    jpeg_create_compress(cinfo);
    cinfo->mem->max_memory_to_use = static_cast<long>(kMaxPictureBytes);
    // jpeg_set_defaults needs an input colour space. RGB is provisional: jpeg_default_colorspace
    // below chooses again after start_input has read the source.
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    *inField = OpenInput(inPath);
    // The output is opened only once the input is, so a missing source leaves the target
    // untouched.
    if (*inField) *outField = out.Open(outPath);
    if (!*inField || !*outField) {
      opened = 0;
      return;
    }
    ImageSource* src = make(cinfo);
    src->input_file = *inField;
    // The picture size has to be known before jpeg_start_compress, which rejects an empty picture.
    src->start_input(cinfo, src);
    jpeg_default_colorspace(cinfo);
    jpeg_stdio_dest(cinfo, *outField);
    jpeg_set_quality(cinfo, 95, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
      JDIMENSION rows = src->get_pixel_rows(cinfo, src);
      jpeg_write_scanlines(cinfo, src->buffer, rows);
    }
    // Must come before jpeg_finish_compress, which frees the image pool that holds the module.
    src->finish_input(cinfo, src);
    jpeg_finish_compress(cinfo);
  };
  std::memset(cinfo, 0, sizeof *cinfo);
  cinfo->err = InitJpegError(&err);
  bool ok = Guard(&err, body);
  EndMessages(&err, Common(cinfo));
  jpeg_destroy_compress(cinfo);
  // Closing here instead of in the body also covers an error that jumped out of it.
  if (*inField) std::fclose(*inField);
  *inField = nullptr;
  *outField = nullptr;
  if (!ok) return -1;
  if (!opened) return 0;
  if (!out.Commit()) {
    ShowMessage(kImageMessages[IMG_WRITE - IMG_FIRST]);
    return -1;
  }
  return 1;
}

// Runs a source module only as far as its header: no output is opened and no compression starts.
// The caller keeps the input file open and closes it.
int ReadSourceHeader(jpeg_compress_struct* cinfo, FILE* in, SourceMaker make, int* width, int* height) {
  JpegError err;
  auto body = [&] {
    jpeg_create_compress(cinfo);
    cinfo->mem->max_memory_to_use = static_cast<long>(kMaxPictureBytes);
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    ImageSource* src = make(cinfo);
    src->input_file = in;
    src->start_input(cinfo, src);
    *width = static_cast<int>(cinfo->image_width);
    *height = static_cast<int>(cinfo->image_height);
    src->finish_input(cinfo, src);
  };
  // As in the other operations, a zeroed struct lets jpeg_destroy_compress run even when creation
  // failed.
  std::memset(cinfo, 0, sizeof *cinfo);
  cinfo->err = InitJpegError(&err);
  bool ok = Guard(&err, body);
  EndMessages(&err, Common(cinfo));
  jpeg_destroy_compress(cinfo);
  return ok ? 1 : -1;
}

}  // namespace jpegio
