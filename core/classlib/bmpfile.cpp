// Windows .bmp pictures.
#include "core/classlib/bmpfile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/classlib/file.h"
#include "core/classlib/gdi.h"
#include "platform/base/bmpheader.h"
#include "platform/base/bytes.h"
#include "platform/kernel/save.h"

C_BMPFILE CLIB_BmpFile;

namespace {

// The class's own file object: pictures never disturb the shared File.
C_FILE& PictureFile() {
  static C_FILE file;
  return file;
}

constexpr uint32_t kFileHeaderSize = bmp::kFileHeaderBytes;
constexpr uint32_t kCoreSize = bmp::kCoreHeaderBytes;
constexpr uint32_t kInfoSize = bmp::kInfoHeaderBytes;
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
  bmp::FileHeader file;
  bmp::InfoHeader info;        // as held: a later header version as its first 40 bytes
  uint32_t entries = 0;        // colour entries in the file
  uint32_t heldEntries = 0;    // colour entries the header memory has room for
  std::vector<uint8_t> table;  // the entries as stored (3 or 4 bytes each)
  uint64_t pixelOffset = 0;
  uint64_t pixelBytes = 0;  // bytes of the pixel block
};

// Reads and checks the headers; false for anything that is not a picture
// the class can hold whole.
bool ReadHeaders(C_FILE& f, uint64_t fileSize, Picture& pic) {
  // The file header and the header's size field, then the rest of the
  // header once its size is known to be one the class reads.
  std::vector<uint8_t> head(kFileHeaderSize + 4);
  if (fileSize < head.size() || f.Read(reinterpret_cast<char*>(head.data()), LONG(head.size())) != LONG(head.size()))
    return false;
  bytes::Reader first(head.data(), head.size());
  bmp::ReadFileHeader(first, pic.file);
  uint32_t headerSize = first.U32();
  if (pic.file.type != bmp::kFileType) return false;
  bool core = headerSize == kCoreSize;
  if (!core && (headerSize < kInfoSize || headerSize > kLargestHeader)) return false;
  if (kFileHeaderSize + uint64_t(headerSize) > fileSize) return false;
  head.resize(kFileHeaderSize + headerSize);
  LONG rest = LONG(headerSize - 4);
  if (f.Read(reinterpret_cast<char*>(head.data() + kFileHeaderSize + 4), rest) != rest) return false;
  bytes::Reader r(head.data(), head.size());
  r.Skip(kFileHeaderSize);
  bmp::InfoHeader& ih = pic.info;
  if (!bmp::ReadInfoHeader(r, ih, kLargestHeader)) return false;
  int64_t declared;  // the pixel size the header gives
  int byDepth = TableLength(ih.bitCount);
  if (ih.core) {
    if (ih.bitCount == 16) return false;  // not a depth of the core header
    if (byDepth < 0 || ih.width <= 0 || ih.height <= 0) return false;
    pic.entries = pic.heldEntries = uint32_t(byDepth);
    declared = int64_t(pic.file.size) - 26 - 3 * int64_t(pic.entries);
  } else {
    ih.size = kInfoSize;  // a later header version is held as its first 40 bytes
    if (byDepth < 0) return false;
    // Run-length and bit-field pictures are not held: their rows cannot be
    // checked against the block before painting.
    if (ih.compression != BI_RGB) return false;
    if (ih.width <= 0 || ih.width > kLargestSide) return false;
    if (ih.height == 0 || ih.height < -kLargestSide || ih.height > kLargestSide) return false;
    uint32_t n = ih.clrUsed ? ih.clrUsed : uint32_t(byDepth);
    if (n > (ih.bitCount <= 8 ? uint32_t(byDepth) : 256u)) return false;
    pic.entries = n;
    pic.heldEntries = n > uint32_t(byDepth) ? n : uint32_t(byDepth);
    declared = ih.sizeImage ? int64_t(ih.sizeImage) : int64_t(pic.file.size) - 54 - 4 * int64_t(n);
  }
  if (ih.width > kLargestSide || ih.height > kLargestSide) return false;
  uint64_t tableBytes = bmp::TableBytes(pic.entries, ih.EntryBytes());
  uint64_t tableEnd = kFileHeaderSize + uint64_t(headerSize) + tableBytes;
  if (tableEnd > fileSize) return false;
  pic.table.resize(size_t(tableBytes));
  if (!pic.table.empty() &&
      f.Read(reinterpret_cast<char*>(pic.table.data()), LONG(pic.table.size())) != LONG(pic.table.size()))
    return false;
  // The pixels start where the file header says; an offset inside the
  // headers or past the end is damage. 0 means "right after the table".
  pic.pixelOffset = pic.file.offBits ? pic.file.offBits : tableEnd;
  if (pic.pixelOffset < tableEnd || pic.pixelOffset > fileSize) return false;
  uint64_t need = ih.ImageBytes();
  uint64_t available = fileSize - pic.pixelOffset;
  if (need == 0 || need > available) return false;
  // Every row the picture needs is in the block, whatever the header claims.
  pic.pixelBytes = declared < int64_t(need) ? need : (uint64_t(declared) < available ? uint64_t(declared) : available);
  return true;
}

// The held header of a block (12 or 40 bytes, the colour table after it);
// the reader then stands at the table.
bool HeldHeader(const Locked& h, bytes::Reader& r, bmp::InfoHeader& ih) {
  return h.p && bmp::ReadInfoHeader(r, ih, uint32_t(h.size < UINT32_MAX ? h.size : UINT32_MAX));
}

// The header memory of a read picture: the header and its colour entries as
// stored, and room for the entries of its depth.
std::vector<uint8_t> HeldBytes(const Picture& pic) {
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  bmp::WriteInfoHeader(w, pic.info);
  w.Bytes(pic.table.data(), pic.table.size());
  w.Zeros(size_t(pic.heldEntries - pic.entries) * pic.info.EntryBytes());
  return out;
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
  bytes::Reader r(h.p, h.size);
  bmp::InfoHeader ih;
  if (!HeldHeader(h, r, ih)) return;
  int len = TableLength(ih.bitCount);
  uint32_t n = ih.clrUsed ? ih.clrUsed : (len > 0 ? uint32_t(len) : 0);
  std::vector<bmp::Rgb> colors;
  if (n == 0 || n > 256 || !bmp::ReadColors(r, n, ih.EntryBytes(), colors)) return;
  std::vector<uint8_t> store(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(store.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  for (uint32_t i = 0; i < n; i++) lp->palPalEntry[i] = PALETTEENTRY{colors[i].red, colors[i].green, colors[i].blue, 0};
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
    std::vector<uint8_t> held = HeldBytes(pic);
    header = Block(held.size());
    pixels = Block(size_t(pic.pixelBytes));
    Locked h(header), p(pixels);
    sound = h.p && p.p;
    if (sound) {
      std::memcpy(h.p, held.data(), held.size());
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
  m_fileHeader.bfType = pic.file.type;
  m_fileHeader.bfSize = pic.file.size;
  m_fileHeader.bfReserved1 = pic.file.reserved1;
  m_fileHeader.bfReserved2 = pic.file.reserved2;
  m_fileHeader.bfOffBits = pic.file.offBits;
  m_header = header;
  m_pixels = pixels;
  m_width = int32_t(pic.info.width);
  m_height = int32_t(pic.info.height);
  MakePalette();
  return 1;
}

int C_BMPFILE::WriteBmpFile(char const* path) {
  if (!path || !m_header || !m_pixels) return 0;
  std::vector<uint8_t> out;
  {
    Locked h(m_header), p(m_pixels);
    bytes::Reader r(h.p, h.size);
    bmp::InfoHeader ih;
    if (!p.p || !HeldHeader(h, r, ih)) return 0;
    int byDepth = TableLength(ih.bitCount);
    if (byDepth < 0) return 0;
    std::vector<uint8_t> table;
    if (ih.core) {
      // Written as a 40-byte header with four-byte colour entries.
      std::vector<bmp::Rgb> colors;
      if (!bmp::ReadColors(r, uint32_t(byDepth), ih.EntryBytes(), colors)) return 0;
      for (const bmp::Rgb& c : colors) table.insert(table.end(), {c.blue, c.green, c.red, 0});
      ih.core = false;
      ih.planes = 1;
    } else {
      uint32_t n = ih.clrUsed ? ih.clrUsed : uint32_t(byDepth);
      if (bmp::TableBytes(n, ih.EntryBytes()) > r.Remaining()) return 0;
      table.assign(r.Here(), r.Here() + 4 * size_t(n));
    }
    // Every row is written and the header gives the true size, whatever
    // size the picture was read with (a smaller one is damage its own
    // reader would refuse).
    uint64_t pixelBytes = ih.ImageBytes();
    if (pixelBytes == 0 || pixelBytes > p.size) return 0;
    ih.sizeImage = uint32_t(pixelBytes);
    // Offset and size follow what is written, whatever the picture was read with.
    bmp::FileHeader file;
    file.offBits = kFileHeaderSize + kInfoSize + uint32_t(table.size());
    file.type = m_fileHeader.bfType ? m_fileHeader.bfType : bmp::kFileType;
    file.size = uint32_t(file.offBits + pixelBytes);
    file.reserved1 = m_fileHeader.bfReserved1;
    file.reserved2 = m_fileHeader.bfReserved2;
    bytes::Writer w(out);
    bmp::WriteFileHeader(w, file);
    bmp::WriteInfoHeader(w, ih);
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
  if (copy && m_baseDC && m_memDC) BitBlt(m_baseDC, x, y, m_paintWidth, m_paintHeight, m_memDC, 0, 0, SRCCOPY);
  if (m_memDC) DeleteDC(m_memDC);
  m_memDC = nullptr;
  return 1;
}

int C_BMPFILE::CreateDIBits(int bits) {
  if (bits == 16) bits = 24;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) bits = 4;
  if (!m_memDC || !m_bitmap || m_paintWidth <= 0 || m_paintHeight <= 0) return 0;
  bmp::InfoHeader ih;
  ih.width = m_paintWidth;
  ih.height = m_paintHeight;
  ih.planes = 1;
  ih.bitCount = uint16_t(bits);
  std::vector<uint8_t> start;
  bytes::Writer w(start);
  bmp::WriteInfoHeader(w, ih);
  Free(m_header);
  m_header = Block(kInfoSize + 256 * 4);
  Locked h(m_header);
  if (!h.p) return 0;
  std::memcpy(h.p, start.data(), start.size());
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(h.p);
  if (!GetDIBits(m_memDC, m_bitmap, 0, UINT(m_paintHeight), nullptr, info, DIB_RGB_COLORS)) return 0;
  uint64_t image = ih.ImageBytes();
  Free(m_pixels);
  m_pixels = Block(size_t(image));
  Locked p(m_pixels);
  if (!p.p) return 0;
  if (!GetDIBits(m_memDC, m_bitmap, 0, UINT(m_paintHeight), p.p, info, DIB_RGB_COLORS)) return 0;
  // The header as the drawing layer filled it in.
  bytes::Reader r(h.p, h.size);
  if (!HeldHeader(h, r, ih)) return 0;
  int byDepth = TableLength(bits);
  uint32_t n = ih.clrUsed ? ih.clrUsed : uint32_t(byDepth > 0 ? byDepth : 0);
  uint32_t s = ih.sizeImage ? ih.sizeImage : uint32_t(image);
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
