// Windows .bmp pictures.
#include "core/classlib/bmpfile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/classlib/file.h"
#include "core/classlib/gdi.h"
#include "platform/base/bytes.h"
#include "platform/kernel/save.h"

C_BMPFILE CLIB_BmpFile;

namespace {

// The class's own file object: pictures never disturb the shared File.
C_FILE& PictureFile() {
  static C_FILE file;
  return file;
}

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreSize = 12;
constexpr uint32_t kInfoSize = 40;
constexpr uint32_t kLargestHeader = 1024;  // later header versions are at most 124 bytes
constexpr int64_t kLargestSide = 65536;    // pixels across or down

// Colour-table length by bit depth; -1 for a depth the class does not hold.
int TableLength(int bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24: return 0;
    default: return -1;
  }
}

uint64_t RowBytes(int64_t width, int bits) { return ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4; }

HGLOBAL Block(size_t bytes) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes ? bytes : 1); }

void Free(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = nullptr;
}

// A locked view of a block for the length of a scope.
struct Locked {
  HGLOBAL h;
  uint8_t* p;
  size_t size;
  explicit Locked(HGLOBAL block)
      : h(block), p(block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr), size(p ? GlobalSize(block) : 0) {}
  ~Locked() {
    if (p) GlobalUnlock(h);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Everything a read takes from the file, checked before the object changes.
struct Picture {
  BITMAPFILEHEADER file{};
  bool core = false;
  BITMAPCOREHEADER coreHeader{};
  BITMAPINFOHEADER info{};
  int width = 0, height = 0, bits = 0;
  uint32_t entries = 0;       // colour entries in the file
  uint32_t heldEntries = 0;   // colour entries the header memory has room for
  std::vector<uint8_t> table;  // the entries as stored (3 or 4 bytes each)
  uint64_t pixelOffset = 0;
  uint64_t pixelBytes = 0;     // bytes of the pixel block
};

// Reads and checks the headers; false for anything that is not a picture
// the class can hold whole.
bool ReadHeaders(C_FILE& f, uint64_t fileSize, Picture& pic) {
  uint8_t head[kFileHeaderSize + 4];
  if (fileSize < sizeof head || f.Read(reinterpret_cast<char*>(head), sizeof head) != LONG(sizeof head)) return false;
  bytes::Reader r(head, sizeof head);
  pic.file.bfType = r.U16();
  pic.file.bfSize = r.U32();
  pic.file.bfReserved1 = r.U16();
  pic.file.bfReserved2 = r.U16();
  pic.file.bfOffBits = r.U32();
  uint32_t headerSize = r.U32();
  if (pic.file.bfType != 0x4D42) return false;  // "BM"
  pic.core = headerSize == kCoreSize;
  if (!pic.core && (headerSize < kInfoSize || headerSize > kLargestHeader)) return false;
  if (kFileHeaderSize + uint64_t(headerSize) > fileSize) return false;
  std::vector<uint8_t> rest(headerSize - 4);
  if (f.Read(reinterpret_cast<char*>(rest.data()), LONG(rest.size())) != LONG(rest.size())) return false;
  bytes::Reader h(rest.data(), rest.size());
  int64_t declared;  // the pixel size the header gives
  uint32_t entrySize;
  int byDepth;
  if (pic.core) {
    pic.coreHeader.bcSize = kCoreSize;
    pic.coreHeader.bcWidth = h.U16();
    pic.coreHeader.bcHeight = h.U16();
    pic.coreHeader.bcPlanes = h.U16();
    pic.coreHeader.bcBitCount = h.U16();
    pic.width = pic.coreHeader.bcWidth;
    pic.height = pic.coreHeader.bcHeight;
    pic.bits = pic.coreHeader.bcBitCount;
    if (pic.bits == 16) return false;  // not a depth of the core header
    byDepth = TableLength(pic.bits);
    if (byDepth < 0 || pic.width <= 0 || pic.height <= 0) return false;
    pic.entries = pic.heldEntries = uint32_t(byDepth);
    entrySize = 3;
    declared = int64_t(pic.file.bfSize) - 26 - 3 * int64_t(pic.entries);
  } else {
    BITMAPINFOHEADER& ih = pic.info;
    ih.biSize = kInfoSize;  // a later header version is held as its first 40 bytes
    ih.biWidth = h.I32();
    ih.biHeight = h.I32();
    ih.biPlanes = h.U16();
    ih.biBitCount = h.U16();
    ih.biCompression = h.U32();
    ih.biSizeImage = h.U32();
    ih.biXPelsPerMeter = h.I32();
    ih.biYPelsPerMeter = h.I32();
    ih.biClrUsed = h.U32();
    ih.biClrImportant = h.U32();
    pic.bits = ih.biBitCount;
    byDepth = TableLength(pic.bits);
    if (byDepth < 0) return false;
    // Run-length and bit-field pictures are not held: their rows cannot be
    // checked against the block before painting.
    if (ih.biCompression != BI_RGB) return false;
    if (ih.biWidth <= 0 || ih.biWidth > kLargestSide) return false;
    if (ih.biHeight == 0 || ih.biHeight < -kLargestSide || ih.biHeight > kLargestSide) return false;
    pic.width = ih.biWidth;
    pic.height = ih.biHeight;
    uint32_t n = ih.biClrUsed ? ih.biClrUsed : uint32_t(byDepth);
    if (n > (pic.bits <= 8 ? uint32_t(byDepth) : 256u)) return false;
    pic.entries = n;
    pic.heldEntries = n > uint32_t(byDepth) ? n : uint32_t(byDepth);
    entrySize = 4;
    declared = ih.biSizeImage ? int64_t(ih.biSizeImage) : int64_t(pic.file.bfSize) - 54 - 4 * int64_t(n);
  }
  if (pic.width > kLargestSide || pic.height > kLargestSide) return false;
  uint64_t tableEnd = kFileHeaderSize + uint64_t(headerSize) + uint64_t(entrySize) * pic.entries;
  if (tableEnd > fileSize) return false;
  pic.table.resize(size_t(entrySize) * pic.entries);
  if (!pic.table.empty() &&
      f.Read(reinterpret_cast<char*>(pic.table.data()), LONG(pic.table.size())) != LONG(pic.table.size()))
    return false;
  // The pixels start where the file header says; an offset inside the
  // headers or past the end is damage. 0 means "right after the table".
  pic.pixelOffset = pic.file.bfOffBits ? pic.file.bfOffBits : tableEnd;
  if (pic.pixelOffset < tableEnd || pic.pixelOffset > fileSize) return false;
  uint64_t rows = uint64_t(std::llabs(int64_t(pic.height)));
  uint64_t need = RowBytes(pic.width, pic.bits) * rows;
  uint64_t available = fileSize - pic.pixelOffset;
  if (need == 0 || need > available) return false;
  // Every row the picture needs is in the block, whatever the header claims.
  pic.pixelBytes = declared < int64_t(need) ? need : (uint64_t(declared) < available ? uint64_t(declared) : available);
  return true;
}

}  // namespace

// ---- life -----------------------------------------------------------------

C_BMPFILE::C_BMPFILE() {}

C_BMPFILE::~C_BMPFILE() { Release(); }

C_BMPFILE::C_BMPFILE(const C_BMPFILE& other) { CopyFrom(other); }

C_BMPFILE& C_BMPFILE::operator=(const C_BMPFILE& other) {
  if (this != &other) {
    Release();
    CopyFrom(other);
  }
  return *this;
}

void C_BMPFILE::CopyFrom(const C_BMPFILE& other) {
  m_fileHeader = other.m_fileHeader;
  m_width = other.m_width;
  m_height = other.m_height;
  m_paintWidth = other.m_paintWidth;
  m_paintHeight = other.m_paintHeight;
  for (auto [from, to] : {std::pair<HGLOBAL, HGLOBAL*>{other.m_header, &m_header}, {other.m_pixels, &m_pixels}}) {
    Locked src(from);
    if (!src.p) continue;
    *to = Block(src.size);
    Locked dst(*to);
    if (dst.p) std::memcpy(dst.p, src.p, src.size);
  }
  if (other.m_palette) MakePalette();
}

void C_BMPFILE::Release() {
  Free(m_header);
  Free(m_pixels);
  if (m_palette) DeleteObject(m_palette);
  m_palette = nullptr;
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
}

int C_BMPFILE::ClearBmpFile() {
  Release();
  m_fileHeader = BITMAPFILEHEADER{};
  m_width = m_height = 0;
  m_paintWidth = m_paintHeight = 0;
  return 1;
}

// The logical palette of the held colour table; none for a table of no entries.
void C_BMPFILE::MakePalette() {
  if (m_palette) DeleteObject(m_palette);
  m_palette = nullptr;
  Locked h(m_header);
  if (!h.p || h.size < 4) return;
  uint32_t size;
  std::memcpy(&size, h.p, 4);
  uint32_t n = 0, entry = 4;
  if (size == kCoreSize) {
    BITMAPCOREHEADER ch;
    std::memcpy(&ch, h.p, sizeof ch);
    int len = TableLength(ch.bcBitCount);
    n = len > 0 ? uint32_t(len) : 0;
    entry = 3;
  } else if (h.size >= kInfoSize) {
    BITMAPINFOHEADER ih;
    std::memcpy(&ih, h.p, sizeof ih);
    int len = TableLength(ih.biBitCount);
    n = ih.biClrUsed ? ih.biClrUsed : (len > 0 ? uint32_t(len) : 0);
  }
  if (n == 0 || n > 256 || size + uint64_t(n) * entry > h.size) return;
  std::vector<uint8_t> store(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(store.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  const uint8_t* t = h.p + size;
  for (uint32_t i = 0; i < n; i++, t += entry)
    lp->palPalEntry[i] = PALETTEENTRY{t[2], t[1], t[0], 0};  // stored blue, green, red
  m_palette = CreatePalette(lp);
}

// ---- files ----------------------------------------------------------------

int C_BMPFILE::ReadBmpFile(char const* path) {
  C_FILE& f = PictureFile();
  if (!path || f.OpenRead(path) == INVALID_HANDLE_VALUE) return 0;
  LONG end = f.Last();
  f.Head();
  Picture pic;
  bool sound = end > 0 && ReadHeaders(f, uint64_t(end), pic);
  HGLOBAL header = nullptr, pixels = nullptr;
  if (sound) {
    size_t headerBytes = pic.core ? kCoreSize + 3 * size_t(pic.heldEntries) : kInfoSize + 4 * size_t(pic.heldEntries);
    header = Block(headerBytes);
    pixels = Block(size_t(pic.pixelBytes));
    Locked h(header), p(pixels);
    sound = h.p && p.p;
    if (sound) {
      if (pic.core)
        std::memcpy(h.p, &pic.coreHeader, kCoreSize);
      else
        std::memcpy(h.p, &pic.info, kInfoSize);
      if (!pic.table.empty()) std::memcpy(h.p + (pic.core ? kCoreSize : kInfoSize), pic.table.data(), pic.table.size());
      sound = f.HSeek(LONG(pic.pixelOffset)) == LONG(pic.pixelOffset) &&
              f.Read(reinterpret_cast<char*>(p.p), LONG(pic.pixelBytes)) == LONG(pic.pixelBytes);
    }
  }
  int closed = f.Close();
  // A failed read leaves the object empty, as a refused bit count does.
  ClearBmpFile();
  if (!sound || !closed) {
    Free(header);
    Free(pixels);
    return 0;
  }
  m_fileHeader = pic.file;
  m_header = header;
  m_pixels = pixels;
  m_width = pic.width;
  m_height = pic.height;
  MakePalette();
  return 1;
}

int C_BMPFILE::WriteBmpFile(char const* path) {
  if (!path || !m_header || !m_pixels) return 0;
  std::vector<uint8_t> out;
  {
    Locked h(m_header), p(m_pixels);
    if (!h.p || !p.p || h.size < kCoreSize) return 0;
    BITMAPINFOHEADER ih{};
    std::vector<uint8_t> table;
    uint32_t size;
    std::memcpy(&size, h.p, 4);
    if (size == kCoreSize) {
      // Written as a 40-byte header with four-byte colour entries.
      BITMAPCOREHEADER ch;
      std::memcpy(&ch, h.p, sizeof ch);
      int n = TableLength(ch.bcBitCount);
      if (n < 0 || kCoreSize + 3 * size_t(n) > h.size) return 0;
      ih.biSize = kInfoSize;
      ih.biWidth = ch.bcWidth;
      ih.biHeight = ch.bcHeight;
      ih.biPlanes = 1;
      ih.biBitCount = ch.bcBitCount;
      for (int i = 0; i < n; i++) {
        const uint8_t* t = h.p + kCoreSize + 3 * i;
        table.insert(table.end(), {t[0], t[1], t[2], 0});
      }
    } else {
      if (h.size < kInfoSize) return 0;
      std::memcpy(&ih, h.p, sizeof ih);
      int byDepth = TableLength(ih.biBitCount);
      if (byDepth < 0) return 0;
      uint32_t n = ih.biClrUsed ? ih.biClrUsed : uint32_t(byDepth);
      if (kInfoSize + 4 * uint64_t(n) > h.size) return 0;
      table.assign(h.p + kInfoSize, h.p + kInfoSize + 4 * size_t(n));
    }
    // Every row is written and the header gives the true size, whatever
    // size the picture was read with (a smaller one is damage its own
    // reader would refuse).
    uint64_t pixelBytes = RowBytes(ih.biWidth, ih.biBitCount) * uint64_t(std::llabs(int64_t(ih.biHeight)));
    if (pixelBytes == 0 || pixelBytes > p.size) return 0;
    ih.biSizeImage = uint32_t(pixelBytes);
    // Offset and size follow what is written, whatever the picture was read with.
    uint32_t offset = kFileHeaderSize + kInfoSize + uint32_t(table.size());
    bytes::Writer w(out);
    w.U16(m_fileHeader.bfType ? m_fileHeader.bfType : 0x4D42);
    w.U32(uint32_t(offset + pixelBytes));
    w.U16(m_fileHeader.bfReserved1);
    w.U16(m_fileHeader.bfReserved2);
    w.U32(offset);
    w.U32(kInfoSize);
    w.I32(ih.biWidth);
    w.I32(ih.biHeight);
    w.U16(ih.biPlanes);
    w.U16(ih.biBitCount);
    w.U32(ih.biCompression);
    w.U32(ih.biSizeImage);
    w.I32(ih.biXPelsPerMeter);
    w.I32(ih.biYPelsPerMeter);
    w.U32(ih.biClrUsed);
    w.U32(ih.biClrImportant);
    w.Bytes(table.data(), table.size());
    w.Bytes(p.p, size_t(pixelBytes));
  }
  if (out.size() > 0x7FFFFFFF) return 0;
  // Written beside the old file and put in its place only when whole.
  kernel::SaveBeside save(path);
  C_FILE& f = PictureFile();
  if (save.TempPath().empty() || f.Create(save.TempPath().c_str()) == INVALID_HANDLE_VALUE) return 0;
  LONG written = f.Write(reinterpret_cast<const char*>(out.data()), LONG(out.size()));
  int closed = f.Close();
  return closed && written == LONG(out.size()) && save.Commit() ? 1 : 0;
}

// ---- painting -------------------------------------------------------------

int C_BMPFILE::BmpPaletteSet(HDC dc) {
  if (m_palette && dc) {
    SelectPalette(dc, m_palette, FALSE);
    RealizePalette(dc);
  }
  return 1;
}

int C_BMPFILE::StretchDIBits(HDC dc, int x, int y, int w, int h) {
  if (!m_header || !m_pixels) return 0;
  Locked info(m_header), bits(m_pixels);
  if (!info.p || !bits.p) return 0;
  BmpPaletteSet(dc);
  SetStretchBltMode(dc, COLORONCOLOR);
  int rows = ::StretchDIBits(dc, x, y, w, h, 0, 0, m_width, std::abs(m_height), bits.p,
                             reinterpret_cast<const BITMAPINFO*>(info.p), DIB_RGB_COLORS, SRCCOPY);
  return rows > 0 ? 1 : 0;
}

HDC C_BMPFILE::BitmapBeginPaint(C_GDI* gdi, int w, int h) {
  if (!gdi) return nullptr;
  HDC base = gdi->DC();
  HDC screen = base ? nullptr : CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(base ? base : screen, w, h);
  if (screen) DeleteDC(screen);
  return BitmapBeginPaint(gdi, bitmap, w, h);
}

HDC C_BMPFILE::BitmapBeginPaint(C_GDI* gdi, HBITMAP bitmap, int w, int h) {
  if (!gdi) return nullptr;
  HDC base = gdi->DC();
  if (m_memDC) DeleteDC(m_memDC);
  m_memDC = CreateCompatibleDC(base);
  if (m_bitmap && m_bitmap != bitmap) DeleteObject(m_bitmap);
  m_bitmap = bitmap;
  if (m_memDC && m_bitmap) SelectObject(m_memDC, m_bitmap);
  m_paintWidth = w;
  m_paintHeight = h;
  m_baseDC = base;
  if (m_memDC) gdi->DC(m_memDC);
  return base;
}

int C_BMPFILE::BitmapEndPaint(C_GDI* gdi, int x, int y, int copy) {
  if (gdi) gdi->DC(m_baseDC);
  if (copy && m_baseDC && m_memDC)
    BitBlt(m_baseDC, x, y, m_paintWidth, m_paintHeight, m_memDC, 0, 0, SRCCOPY);
  if (m_memDC) DeleteDC(m_memDC);
  m_memDC = nullptr;
  return 1;
}

int C_BMPFILE::CreateDIBits(int bits) {
  if (bits == 16) bits = 24;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) bits = 4;
  if (!m_memDC || !m_bitmap || m_paintWidth <= 0 || m_paintHeight <= 0) return 0;
  BITMAPINFOHEADER ih{};
  ih.biSize = kInfoSize;
  ih.biWidth = m_paintWidth;
  ih.biHeight = m_paintHeight;
  ih.biPlanes = 1;
  ih.biBitCount = WORD(bits);
  Free(m_header);
  m_header = Block(kInfoSize + 256 * 4);
  Locked h(m_header);
  if (!h.p) return 0;
  std::memcpy(h.p, &ih, sizeof ih);
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(h.p);
  if (!GetDIBits(m_memDC, m_bitmap, 0, UINT(m_paintHeight), nullptr, info, DIB_RGB_COLORS)) return 0;
  uint64_t row = RowBytes(m_paintWidth, bits);
  Free(m_pixels);
  m_pixels = Block(size_t(row * uint64_t(m_paintHeight)));
  Locked p(m_pixels);
  if (!p.p) return 0;
  if (!GetDIBits(m_memDC, m_bitmap, 0, UINT(m_paintHeight), p.p, info, DIB_RGB_COLORS)) return 0;
  std::memcpy(&ih, h.p, sizeof ih);
  int byDepth = TableLength(bits);
  uint32_t n = ih.biClrUsed ? ih.biClrUsed : uint32_t(byDepth > 0 ? byDepth : 0);
  uint32_t s = ih.biSizeImage ? ih.biSizeImage : uint32_t(row * uint64_t(m_paintHeight));
  m_fileHeader.bfType = 0x4D42;
  m_fileHeader.bfSize = s + 4 * n + 54;
  m_fileHeader.bfReserved1 = m_fileHeader.bfReserved2 = 0;
  m_fileHeader.bfOffBits = 4 * n + 54;
  m_width = m_paintWidth;
  m_height = m_paintHeight;
  return 1;
}

HBITMAP C_BMPFILE::MakeBitmap(HDC dc, int w, int h) {
  if (!m_header || !m_pixels) return nullptr;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return nullptr;
  if (m_bitmap) DeleteObject(m_bitmap);
  HDC screen = dc ? nullptr : CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  m_bitmap = CreateCompatibleBitmap(dc ? dc : screen, w, h);
  if (screen) DeleteDC(screen);
  if (m_bitmap) {
    HGDIOBJ old = SelectObject(mem, m_bitmap);
    SetStretchBltMode(mem, COLORONCOLOR);
    Locked info(m_header), bits(m_pixels);
    if (info.p && bits.p)
      ::StretchDIBits(mem, 0, 0, w, h, 0, 0, m_width, std::abs(m_height), bits.p,
                      reinterpret_cast<const BITMAPINFO*>(info.p), DIB_RGB_COLORS, SRCCOPY);
    if (old) SelectObject(mem, old);
  }
  DeleteDC(mem);
  return m_bitmap;
}

int C_BMPFILE::GetRgb(char* out, LONG n) {
  if (!out || n <= 0) return 1;
  Locked p(m_pixels);
  if (!p.p) return 0;
  size_t count = size_t(n) < p.size ? size_t(n) : p.size;
  std::memcpy(out, p.p, count);
  return 1;
}

int C_BMPFILE::PlgBlt(HDC dc, int, int, int w, int h, POINT* points) {
  if (!points) return 0;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return 0;
  HBITMAP bm = MakeBitmap(dc, w, h);
  int result = 0;
  if (bm) {
    HGDIOBJ old = SelectObject(mem, bm);
    result = ::PlgBlt(dc, points, mem, 0, 0, w, h, nullptr, 0, 0);
    if (old) SelectObject(mem, old);
  }
  DeleteDC(mem);
  return result;
}
