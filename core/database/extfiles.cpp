// The files behind external objects: the recorded path of each object, the
// content loaded from its file (picture, metafile or text bytes), the
// conversion of JPEG and Targa pictures into temporary bitmap files, the
// file times, the reload of changed files and the natural size of a file.
//
// The files are outside input: a file that cannot be read or decoded leaves
// its object marked not found (pictures, metafiles) or empty (texts).
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/classlib/bmpfile.h"
#include "core/classlib/display.h"
#include "core/classlib/file.h"
#include "core/classlib/input.h"
#include "core/classlib/jpegfile.h"
#include "core/classlib/metafile.h"
#include "core/classlib/targafile.h"
#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/packed.h"
#include "core/database/tables.h"
#include "core/database/tempfiles.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

namespace {

// Paths and texts are cut into pieces of these sizes, one per fixed-size record. A piece without a
// zero byte is full.
constexpr size_t kPiece = sizeof(CAD_ExtPathRec::Path);
constexpr size_t kTextPiece = sizeof(CAD_ExtTextRec::Text);
// The text of an object is only ever read back up to this size.
constexpr LONG kTextKeep = static_cast<LONG>(CAD_EXT_TEXT_MAX);
// Bytes of a text file stored at most, whatever zeros it holds.
constexpr LONG kTextStoreMax = 4 * 1024 * 1024;
constexpr unsigned kImageBlock = 26000;

// The shared work objects, made on first use and kept to program exit.
C_BMPFILE& SizeBitmap() {
  static C_BMPFILE b;
  return b;
}
C_METAFILE& SizeMeta() {
  static C_METAFILE m;
  return m;
}
C_JPEGFILE& SizeJpeg() {
  static C_JPEGFILE j;
  return j;
}
// Kept apart from the sizing object, so that measuring a file does not disturb the one being
// converted.
C_JPEGFILE& ConvertJpeg() {
  static C_JPEGFILE j;
  return j;
}
C_TARGAFILE& SizeTarga() {
  static C_TARGAFILE t;
  return t;
}
C_TARGAFILE& ConvertTarga() {
  static C_TARGAFILE t;
  return t;
}

// Pixels in millimetres at the screen's resolution (88 x, 90 y).
double PixelsToMm(int pixels, int capability) {
  // A display that reports no resolution counts as 96 pixels per inch, which also avoids a
  // division by zero. At 96, 192 pixels give 50.8 mm.
  int perInch = Display.Get(capability);
  if (perInch <= 0) perInch = 96;
  return static_cast<double>(pixels) / perInch * 25.4;
}

// Year, month, day, hour, minute and second, in that order; StoreTime and SameTime rely on it.
struct FileTime {
  unsigned int v[6] = {};
};

// False for a null path as well as for a file whose time cannot be read.
bool TimeOf(const char* path, FileTime& t) {
  return path && File.GetTime(path, &t.v[0], &t.v[1], &t.v[2], &t.v[3], &t.v[4], &t.v[5]) != 0;
}

void StoreTime(CAD_ExternalRec* r, const FileTime& t) {
  int16_t* f[] = {&r->Year, &r->Month, &r->Day, &r->Hour, &r->Minute, &r->Second};
  for (int i = 0; i < 6; ++i) *f[i] = static_cast<int16_t>(t.v[i]);
}

// The parts are narrowed just as StoreTime narrows them, so a stored time compares equal to the
// one it came from. Any difference counts as a change, an older file included.
bool SameTime(const CAD_ExternalRec* r, const FileTime& t) {
  const int16_t f[] = {r->Year, r->Month, r->Day, r->Hour, r->Minute, r->Second};
  for (int i = 0; i < 6; ++i)
    if (f[i] != static_cast<int16_t>(t.v[i])) return false;
  return true;
}

// What a caller's buffer holds, never read past its size.
std::string Shown(const char* buffer, size_t size) {
  // A null buffer gives an empty string, so the converters can log their target before they check
  // it.
  return buffer ? std::string(buffer, strnlen(buffer, size)) : std::string();
}

// The part of a path after its last backslash.
const char* NameOf(const char* path) {
  // The search goes by Shift-JIS characters, because the second byte of a two-byte character can
  // have the value of a backslash.
  const char* slash = sjis::FindLastChar(path, '\\');
  return slash ? slash + 1 : path;
}

// Copies a file whole into a newly created file; false when anything fails
// (what was created stays for the temporary-file clean-up).
bool CopyFileWhole(const char* from, const char* to, bool* createFailed) {
  // The target is created before the source is opened, so a source that cannot be read leaves an
  // empty or partial file behind. createFailed is set only when the target itself cannot be made;
  // the caller must clear it first.
  HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    *createFailed = true;
    return false;
  }
  HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = in != INVALID_HANDLE_VALUE;
  char block[65536];
  while (ok) {
    DWORD got = 0, put = 0;
    if (!ReadFile(in, block, sizeof block, &got, nullptr)) ok = false;
    // A successful read of no bytes is the end of the file and leaves ok true.
    if (!ok || got == 0) break;
    if (!WriteFile(out, block, got, &put, nullptr) || put != got) ok = false;
  }
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  // A failure on closing the target also counts as a failed copy.
  if (!CloseHandle(out)) ok = false;
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths

bool CAD_FileData::AppendExternalPath(LONG id, int16_t kind, const char* path) {
  // Only the first record carries the id and kind. A path of 200 bytes becomes one record with the
  // id and 128 bytes, then one with ExtId 0, the other 72 bytes and the zero.
  CAD_ExtPathRec r;
  std::memset(&r, 0, sizeof r);
  r.ExtId = id;
  r.Kind = kind;
  size_t j = 0;
  // The terminating zero is always stored: a path of exactly 128 bytes takes
  // a second record that holds only the zero.
  for (const char* c = path ? path : "";; ++c) {
    if (j == kPiece) {
      if (cad::Append(m_extPaths, r) < 0) return false;
      // Clears the id too: ExtId 0 is what marks the next record as a continuation for
      // GetExternalFilePass.
      std::memset(&r, 0, sizeof r);
      j = 0;
    }
    r.Path[j++] = *c;
    if (*c == '\0') break;
  }
  return cad::Append(m_extPaths, r) >= 0;
}

// path is changed in place: it is upper-cased and may be replaced by the path of a copy, so it
// must be writable and pathSize must be its full size. Returns 0 when recorded, -2 when the object
// already has a path (tested first, even for a null path) and -1 on a null path or a failed
// append.
LONG CAD_FileData::SetExternalFilePass(LONG id, int16_t kind, char* path, size_t pathSize) {
  APP_WriteLog(1, "Set External File Pass:PRJID=%ld, ExtId=%ld, ExtType=%hd, Path=%s", m_fileId, id, kind,
               path ? path : "");
  for (LONG i = 0; i < m_extPaths.Count(); ++i) {
    const CAD_ExtPathRec* r = cad::At<CAD_ExtPathRec>(m_extPaths, i);
    if (r && r->ExtId == id) return -2;  // the first path of an object sticks
  }
  if (!path) return -1;
  sjis::ToUpper(path);

  // A file inside the temporary folder of an unpacked packed project is
  // copied out into a folder of its own, so that it outlives that folder.
  int copies = PKD_GetTempKMD2Count();
  // The first folder that holds the file settles the matter. If the copy cannot be made, the loop
  // still ends and the upper-cased original path is recorded.
  for (int k = 0; k < copies; ++k) {
    char folder[CAD_EXT_PATH_MAX] = {}, packed[CAD_EXT_PATH_MAX] = {};
    if (PKD_GetTempKMD2(k, folder, packed, sizeof folder) != 0) continue;
    // The path must go on with a backslash right after the folder name. Otherwise the folder
    // C:\T\AB would also claim C:\T\ABC\X.BMP. The length test comes first so that path[n] lies
    // inside the string.
    size_t n = std::strlen(folder);
    // The recorded path is upper-cased, the folder keeps its own spelling.
    if (packed[0] == '\0' || n == 0 || std::strlen(path) <= n || path[n] != '\\' ||
        sjis::CompareNoCase(std::string(path, n).c_str(), folder) != 0)
      continue;
    char newFolder[MAX_PATH];
    if (!CreateTempDirectoryA(nullptr, "~KM", newFolder, sizeof newFolder)) break;
    // The new folder and file are removed with the other temporary copies.
    AddTempFolder("", "", newFolder);
    std::string copy = std::string(newFolder) + "\\" + NameOf(path);
    // Equal length is already too long, since the closing zero needs a byte. The new folder is
    // registered by now and goes with the clean-up.
    if (copy.size() >= pathSize) break;  // the caller's buffer cannot take it
    // Registered before the copy starts, so that a partly written file is cleaned up as well.
    AddTempFile("", copy.c_str());
    bool createFailed = false;
    if (CopyFileWhole(path, copy.c_str(), &createFailed)) {
      // The caller's path changes only after a complete copy; the extra byte is the closing zero.
      std::memcpy(path, copy.c_str(), copy.size() + 1);
    } else {
      if (createFailed) MessageBoxA(GetFocus(), "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙの出力に失敗しました", "外部ﾌｧｲﾙ", MB_OK | MB_ICONSTOP);
      Mouse.Arrow();
    }
    break;
  }
  return AppendExternalPath(id, kind, path) ? 0 : -1;
}

// Finds the record with the id and joins the pieces that follow it in the list. The records of one
// path must therefore stay next to each other and in order.
LONG CAD_FileData::GetExternalFilePass(LONG id, int16_t* kind, char* out, size_t outSize) {
  LONG i = 0;
  for (; i < m_extPaths.Count(); ++i) {
    const CAD_ExtPathRec* r = cad::At<CAD_ExtPathRec>(m_extPaths, i);
    if (r && r->ExtId == id) break;
  }
  // Emptied before the search result is tested, so an object without a path gives -1 and an empty
  // string.
  if (out && outSize) out[0] = '\0';
  if (i >= m_extPaths.Count()) return -1;
  if (kind) *kind = cad::At<CAD_ExtPathRec>(m_extPaths, i)->Kind;
  std::string whole;
  for (LONG k = i; k < m_extPaths.Count(); ++k) {
    const CAD_ExtPathRec* r = cad::At<CAD_ExtPathRec>(m_extPaths, k);
    // A record with an id of its own starts another object's path.
    if (k > i && r->ExtId != 0) break;  // no continuation
    size_t n = 0;
    while (n < kPiece && r->Path[n]) ++n;
    whole.append(r->Path, n);
    // A piece with a zero in it is the last. A full piece of 128 bytes has none, so the next
    // record is read too.
    if (n < kPiece) break;
  }
  if (out && outSize) sjis::CopyBounded(out, outSize, whole.c_str(), whole.size());
  return 0;
}

// ---------------------------------------------------------------------------
// Loaded content

C_BMPFILE* CAD_FileData::ExternalBitmap(LONG id) {
  // The list keeps ownership of the object. The pointer stays good over reloads, which refill the
  // same object, until ReleaseExternalContent deletes it.
  for (LONG i = 0; i < m_loadedBitmaps.Count(); ++i) {
    CAD_ExtBitmapRec* e = cad::At<CAD_ExtBitmapRec>(m_loadedBitmaps, i);
    if (e && e->ExtId == id) return e->Bitmap;
  }
  return nullptr;
}

C_METAFILE* CAD_FileData::ExternalMetafile(LONG id) {
  for (LONG i = 0; i < m_loadedMetafiles.Count(); ++i) {
    CAD_ExtMetaRec* e = cad::At<CAD_ExtMetaRec>(m_loadedMetafiles, i);
    if (e && e->ExtId == id) return e->Meta;
  }
  return nullptr;
}

// The old content is dropped before the new file is read, so a failed load leaves the object
// without a picture. The file time is stored on success only; after a failure UpdateExternal still
// sees a difference and tries again.
LONG CAD_FileData::LoadExternalBitmap(LONG id, const char* path) {
  APP_WriteLog(1, "Load External Bitmap:PRJID=%ld, ExtId=%ld, Path=%s", m_fileId, id, path ? path : "");
  C_BMPFILE* bmp = ExternalBitmap(id);
  if (bmp) {
    bmp->ClearBmpFile();
  } else {
    std::unique_ptr<C_BMPFILE> fresh(new (std::nothrow) C_BMPFILE);
    CAD_ExtBitmapRec e{id, fresh.get()};
    // The list takes ownership only once the record is in it. If the append fails, the new object
    // is deleted on leaving the block.
    if (fresh && cad::Append(m_loadedBitmaps, e) >= 0) bmp = fresh.release();
  }
  bool read = bmp && path && bmp->ReadBmpFile(path) != 0;
  LONG i = FindExternal(id);
  // The content stays loaded under the id even when no live object has it; only the flag and time
  // have nowhere to go.
  if (i < 0) return -1;
  CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, i);
  if (read) {
    r->Flag &= static_cast<uint16_t>(~EXTERNAL_NOT_FOUND);
    FileTime t;
    if (TimeOf(path, t)) StoreTime(r, t);
    return 0;
  }
  r->Flag |= EXTERNAL_NOT_FOUND;
  return -1;
}

// Works as LoadExternalBitmap does: one content object per id, refilled on reload, with the flag
// and time set from the outcome.
LONG CAD_FileData::LoadExternalMetafile(LONG id, const char* path) {
  APP_WriteLog(1, "Load External Metafile:PRJID=%ld, ExtId=%ld, Path=%s", m_fileId, id, path ? path : "");
  C_METAFILE* meta = ExternalMetafile(id);
  if (meta) {
    meta->Clear();
  } else {
    std::unique_ptr<C_METAFILE> fresh(new (std::nothrow) C_METAFILE);
    CAD_ExtMetaRec e{id, fresh.get()};
    if (fresh && cad::Append(m_loadedMetafiles, e) >= 0) meta = fresh.release();
  }
  // Bytes that are no metafile read as a file but give none: not found.
  bool read = meta && path && meta->Read(path) != 0 && meta->m_metafile;
  LONG i = FindExternal(id);
  if (i < 0) return -1;
  CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, i);
  if (read) {
    r->Flag &= static_cast<uint16_t>(~EXTERNAL_NOT_FOUND);
    FileTime t;
    if (TimeOf(path, t)) StoreTime(r, t);
    return 0;
  }
  r->Flag |= EXTERNAL_NOT_FOUND;
  return -1;
}

// Empties the content but keeps the list entry, so ExternalBitmap still returns the object and a
// later load fills it again.
LONG CAD_FileData::DeleteExternalBitmap(LONG id) {
  APP_WriteLog(1, "Delete External Bitmap:PRJID=%ld, ExtId=%ld", m_fileId, id);
  C_BMPFILE* bmp = ExternalBitmap(id);
  if (!bmp) return -1;
  bmp->ClearBmpFile();
  return 0;
}

LONG CAD_FileData::DeleteExternalMetafile(LONG id) {
  APP_WriteLog(1, "Delete External Metafile:PRJID=%ld, ExtId=%ld", m_fileId, id);
  C_METAFILE* meta = ExternalMetafile(id);
  if (!meta) return -1;
  meta->Clear();
  return 0;
}

// Frees the records by setting their id to 0, for LoadExternalText to reuse. The loop runs to the
// end because one text can take many records. Returns -1 when the object had no text.
LONG CAD_FileData::DeleteExternalText(LONG id) {
  APP_WriteLog(1, "Delete External Text:PRJID=%ld, ExtId=%ld", m_fileId, id);
  LONG result = -1;
  for (LONG i = 0; i < m_loadedTexts.Count(); ++i) {
    CAD_ExtTextRec* t = cad::At<CAD_ExtTextRec>(m_loadedTexts, i);
    if (t && t->ExtId == id) {
      t->ExtId = 0;
      result = 0;
    }
  }
  return result;
}

// Returns 0 once any bytes were read. A missing or empty file gives -1 and leaves the object
// without text, as the old text is freed first. The shared File object is in use from OpenRead to
// Close, so nothing in between may open another file with it.
LONG CAD_FileData::LoadExternalText(LONG id, const char* path) {
  APP_WriteLog(1, "Load External Text:PRJID=%ld, ExtId=%ld, Path=%s", m_fileId, id, path ? path : "");
  DeleteExternalText(id);
  if (!path || File.OpenRead(path) == INVALID_HANDLE_VALUE) return -1;
  LONG result = -1;
  LONG slot = 0;     // where the search for a free slot goes on
  LONG visible = 0;  // bytes a read-back gives (a zero ends its piece)
  LONG stored = 0;   // bytes stored
  bool zeroSeen = false;
  CAD_ExtTextRec* piece = nullptr;
  // Starts as if a piece were full, so the first byte fetches a record.
  size_t used = kTextPiece;
  char block[512];
  // Nothing past what a read-back ever gives is kept.
  auto full = [&] { return visible >= kTextKeep || stored >= kTextStoreMax; };
  while (!full()) {
    LONG got = File.Read(block, sizeof block);
    if (got <= 0) break;
    result = 0;
    for (LONG b = 0; b < got; ++b) {
      if (used == kTextPiece) {
        // Leaves only the inner loop; the outer one then stops on the same test. The limits are
        // checked between blocks and between pieces, so a piece already begun can run past them.
        if (full()) break;
        // The slot only moves forward. Pieces thus lie in file order even when they fill gaps
        // between other texts, and GetExternalText can join them by index.
        while (slot < m_loadedTexts.Count()) {
          CAD_ExtTextRec* t = cad::At<CAD_ExtTextRec>(m_loadedTexts, slot);
          if (t && t->ExtId == 0) break;
          ++slot;
        }
        piece = reinterpret_cast<CAD_ExtTextRec*>(m_loadedTexts.Ptr(slot));  // grows at the end
        // Without memory the pieces stored so far are kept and the result is 0, but the file time
        // is not taken over.
        if (!piece) {
          File.Close();
          return result;
        }
        std::memset(piece, 0, sizeof *piece);
        piece->ExtId = id;
        ++slot;
        used = 0;
        // A zero hides only the rest of its own piece. A piece holding AB, a zero and CD adds 5 to
        // stored but 2 to visible, and the next piece counts afresh.
        zeroSeen = false;
      }
      piece->Text[used++] = block[b];
      ++stored;
      if (block[b] == '\0') zeroSeen = true;
      if (!zeroSeen) ++visible;
    }
  }
  File.Close();
  if (result == 0) {
    LONG i = FindExternal(id);
    FileTime t;
    if (i >= 0 && TimeOf(path, t)) StoreTime(cad::At<CAD_ExternalRec>(m_externals, i), t);
  }
  return result;
}

// out must have room for 32,000 bytes, as no size is passed. Returns the length, or 32,000 when
// the text was cut: a text of 31,999 bytes fits whole and returns 31,999, and one byte more makes
// it a cut one.
LONG CAD_FileData::GetExternalText(LONG id, char* out) {
  if (!out) return 0;
  const LONG last = kTextKeep - 1;  // position 31,999 takes the zero
  LONG pos = 0;
  for (LONG i = 0; i < m_loadedTexts.Count(); ++i) {
    const CAD_ExtTextRec* t = cad::At<CAD_ExtTextRec>(m_loadedTexts, i);
    if (!t || t->ExtId != id) continue;
    for (size_t k = 0; k < kTextPiece && t->Text[k]; ++k) {
      if (pos == last) {
        out[pos] = '\0';
        return kTextKeep;
      }
      out[pos++] = t->Text[k];
    }
  }
  out[pos] = '\0';
  return pos;
}

LONG CAD_FileData::SetExternalFileTime(LONG id, const char* path) {
  FileTime t;
  if (!TimeOf(path, t)) return -1;
  LONG i = FindExternal(id);
  if (i < 0) return -1;
  StoreTime(cad::At<CAD_ExternalRec>(m_externals, i), t);
  return 0;
}

// Changes the live record in place, unlike a move or layer change, which appends a changed copy.
LONG CAD_FileData::FormatExternalTextFile(LONG id, uint32_t dtp, int16_t font, int16_t tab, int16_t color) {
  APP_WriteLog(1, "Set External Text Format:PRJID=%ld, ExtId=%ld, Dtp=%ld, Font=%hd, Tab=%hd, Col=%hd", m_fileId, id,
               static_cast<LONG>(dtp), font, tab, color);
  LONG i = FindExternal(id);
  if (i < 0) return -1;
  CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(m_externals, i);
  r->Dtp = dtp;
  r->Font = font;
  r->Tab = tab;
  r->Color = color;
  return 0;
}

// ---------------------------------------------------------------------------
// Conversions

LONG CAD_FileData::ConvertExternalJpeg(LONG id, const char* src, char* dest, size_t destSize) {
  APP_WriteLog(1, "Convert External Jpeg:PRJID=%ld, ExtId=%ld, Src=%s, Des=%s", m_fileId, id, src ? src : "",
               Shown(dest, destSize).c_str());
  C_JPEGFILE& jpeg = ConvertJpeg();
  // The header is read first, so that a file that is no JPEG creates no temporary file.
  if (!src || !dest || destSize == 0 || jpeg.ReadHeader(src) == 0) return -1;
  // The list is set up on the first conversion, and again on the first one after
  // ReleaseExternalContent has ended it.
  if (m_extImagesUnset) {
    m_extImagesUnset = 0;
    m_extImages.Init(sizeof(CAD_ExtImageRec), kImageBlock);
    m_extImages.Clear();
  }
  // One temporary bitmap per object, reused on every reconversion.
  const CAD_ExtImageRec* entry = nullptr;
  for (LONG i = 0; i < m_extImages.Count() && !entry; ++i) {
    const CAD_ExtImageRec* e = reinterpret_cast<const CAD_ExtImageRec*>(m_extImages.Ptr(i));
    if (e && e->ExtId == id) entry = e;
  }
  // Declared outside the block because entry points to it after the block ends.
  CAD_ExtImageRec made;
  if (!entry) {
    char name[MAX_PATH] = {};
    if (!CAD_MakeTempFile(name, "~KM") || std::strlen(name) >= sizeof made.Path) return -1;
    std::memset(&made, 0, sizeof made);
    made.ExtId = id;
    std::memcpy(made.Path, name, std::strlen(name) + 1);
    char* slot = m_extImages.Add();
    if (!slot) {
      // No list entry will name this file, so ReleaseExternalContent could not delete it later.
      File.Delete(name);
      return -1;
    }
    std::memcpy(slot, &made, sizeof made);
    entry = &made;
  }
  // The entry and its temporary file stay in the list even when the caller's buffer is too small;
  // a later call finds them.
  if (std::strlen(entry->Path) >= destSize) return -1;
  std::memcpy(dest, entry->Path, std::strlen(entry->Path) + 1);
  // A failed conversion shows when the bitmap is loaded.
  jpeg.Jpeg2Bmp(src, dest);
  return 0;
}

// Goes through a temporary JPEG and then ConvertExternalJpeg, so the result lands in the same one
// bitmap file per object. That call also checks dest and its size.
LONG CAD_FileData::ConvertExternalTarga(LONG id, const char* src, char* dest, size_t destSize) {
  APP_WriteLog(1, "Convert External Targa:PRJID=%ld, ExtId=%ld, Src=%s, Des=%s", m_fileId, id, src ? src : "",
               Shown(dest, destSize).c_str());
  C_TARGAFILE& targa = ConvertTarga();
  if (!src || targa.ReadHeader(src) == 0) return -1;
  char jpeg[MAX_PATH] = {};
  if (!CAD_MakeTempFile(jpeg, "~KM")) return -1;
  targa.Targa2Jpeg(src, jpeg);
  LONG result = ConvertExternalJpeg(id, jpeg, dest, destSize);
  // The JPEG is only a step between and is removed whether or not the second conversion worked.
  File.Delete(jpeg);
  return result;
}

// Deletes the loaded pictures and metafiles and the temporary bitmap files. Pointers handed out by
// ExternalBitmap and ExternalMetafile are invalid afterwards. Loaded texts are left alone.
void CAD_FileData::ReleaseExternalContent() {
  for (LONG i = 0; i < m_loadedBitmaps.Count(); ++i) {
    CAD_ExtBitmapRec* e = cad::At<CAD_ExtBitmapRec>(m_loadedBitmaps, i);
    if (e && e->Bitmap) {
      e->Bitmap->ClearBmpFile();
      delete e->Bitmap;
      e->Bitmap = nullptr;
    }
  }
  m_loadedBitmaps.Count(0);
  for (LONG i = 0; i < m_loadedMetafiles.Count(); ++i) {
    CAD_ExtMetaRec* e = cad::At<CAD_ExtMetaRec>(m_loadedMetafiles, i);
    if (e && e->Meta) {
      e->Meta->Clear();
      delete e->Meta;
      e->Meta = nullptr;
    }
  }
  m_loadedMetafiles.Count(0);
  // The entries are read only if the list was set up, and before Term, because they hold the names
  // of the files to delete.
  if (!m_extImagesUnset) {
    for (LONG i = 0; i < m_extImages.Count(); ++i) {
      const CAD_ExtImageRec* e = reinterpret_cast<const CAD_ExtImageRec*>(m_extImages.Ptr(i));
      if (e && e->Path[0]) File.Delete(e->Path);
    }
  }
  m_extImages.Term();
  m_extImagesUnset = 1;
}

// ---------------------------------------------------------------------------
// Reload of changed files

LONG CAD_FileData::UpdateExternal() {
  // Becomes 0 once a reload was attempted, whether or not it worked; -1 means that nothing had
  // changed.
  LONG result = -1;
  for (LONG i = 0; i < m_externals.Count(); ++i) {
    // A copy, so it keeps the kind and id while the loaders below write to the record itself.
    CAD_ExternalRec r;
    if (!cad::Get(m_externals, i, r) || r.Id == 0 || (r.Flag & EXTERNAL_DELETE)) continue;
    char path[CAD_EXT_PATH_MAX] = {};
    int16_t kind = 0;
    FileTime t;
    // Objects without a path, with a file whose time cannot be read or with an unchanged time are
    // left as they are.
    if (GetExternalFilePass(r.Id, &kind, path, sizeof path) != 0 || !TimeOf(path, t) || SameTime(&r, t)) continue;
    switch (kind) {
      case EXTERNAL_TEXT: LoadExternalText(r.Id, path); break;
      case EXTERNAL_BITMAP: LoadExternalBitmap(r.Id, path); break;
      case EXTERNAL_METAFILE: LoadExternalMetafile(r.Id, path); break;
      case EXTERNAL_TABLE:
        // The cells follow the new text.
        LoadExternalText(r.Id, path);
        // The old cells must go before new ones are made from the text just loaded.
        DeleteExternalTableCell(r.Id);
        SetExternalTableCell(r.Id);
        break;
      case EXTERNAL_JPEG:
      case EXTERNAL_TARGA: {
        char picture[CAD_EXT_PATH_MAX];
        std::memcpy(picture, path, sizeof picture);
        // Emptied so that a conversion that fails early hands an empty path to the loader, not the
        // picture's own.
        path[0] = '\0';
        if (r.Kind == EXTERNAL_JPEG)
          ConvertExternalJpeg(r.Id, picture, path, sizeof path);
        else if (r.Kind == EXTERNAL_TARGA)
          ConvertExternalTarga(r.Id, picture, path, sizeof path);
        LoadExternalBitmap(r.Id, path);
        // Must come after the load, which stored the temporary bitmap's time. With that time left
        // in place, the object would look changed at every call.
        SetExternalFileTime(r.Id, picture);
        break;
      }
      // Continues the outer loop, so an unknown kind does not count as a reload.
      default: continue;
    }
    result = 0;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Natural sizes

LONG CAD_FileData::SizeExternalBitmap(const char* path, double* w, double* h) {
  C_BMPFILE& b = SizeBitmap();
  if (!path || b.ReadBmpFile(path) == 0) return -1;
  if (w) *w = PixelsToMm(b.BitmapWidth(), 88);
  if (h) *h = PixelsToMm(b.BitmapHeight(), 90);
  // The work object lives to program exit, so the pixels are dropped as soon as the size is known.
  b.ClearBmpFile();
  return 0;
}

// Returns 0 with the size, -3 for an empty box and -1 for an unreadable file or bad units. The
// sizes are written only with 0.
LONG CAD_FileData::SizeExternalMetaFile(const char* path, double* w, double* h) {
  C_METAFILE& m = SizeMeta();
  if (!path || m.Read(path) == 0 || !m.m_metafile) {
    m.Clear();
    return -1;
  }
  int box[4] = {}, units = 0;
  m.Bounds(box, &units);
  LONG result = 0;
  if (box[2] - box[0] == 0 || box[3] - box[1] == 0) {
    result = -3;  // a metafile without a placeable header has no box
  } else if (units <= 0) {
    result = -1;  // a damaged header
  } else {
    // The units are counts per inch: a box 2880 wide at 1440 units per inch is 2 inches, or 50.8
    // mm.
    if (w) *w = static_cast<double>(box[2] - box[0]) / units * 25.4;
    if (h) *h = static_cast<double>(box[3] - box[1]) / units * 25.4;
  }
  m.Clear();
  return result;
}

// The header alone gives the size, so the picture is not decoded.
LONG CAD_FileData::SizeExternalJpegFile(const char* path, double* w, double* h) {
  C_JPEGFILE& j = SizeJpeg();
  if (!path || j.ReadHeader(path) == 0) return -1;
  if (w) *w = PixelsToMm(j.Width(), 88);
  if (h) *h = PixelsToMm(j.Height(), 90);
  return 0;
}

LONG CAD_FileData::SizeExternalTargaFile(const char* path, double* w, double* h) {
  C_TARGAFILE& t = SizeTarga();
  if (!path || t.ReadHeader(path) == 0) return -1;
  if (w) *w = PixelsToMm(t.Width(), 88);
  if (h) *h = PixelsToMm(t.Height(), 90);
  return 0;
}
