#include "core/classlib/metafile.h"

#include <cstring>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/kernel/save.h"

namespace {

const size_t kPlaceableBytes = 22;
const size_t kMetaHeaderBytes = 18;
const size_t kSlack = 128;  // bytes a placeable file may hold past its metafile

// Reads up to n bytes; the count read.
size_t ReadSome(HANDLE f, void* out, size_t n) {
  DWORD got = 0;
  if (!ReadFile(f, out, (DWORD)n, &got, nullptr)) return 0;
  return got;
}

}  // namespace

WORD PlaceableChecksum(const BYTE* header) {
  WORD sum = 0;
  for (int i = 0; i < 10; i++) sum ^= (WORD)(header[2 * i] | header[2 * i + 1] << 8);
  return sum;
}

C_METAFILE::C_METAFILE()
    : m_metafile(nullptr), m_recordDC(nullptr), m_left(0), m_top(0), m_right(0), m_bottom(0), m_units(0) {}

C_METAFILE::~C_METAFILE() {
  if (m_recordDC) DeleteMetaFile(CloseMetaFile(m_recordDC));
  if (m_metafile) DeleteMetaFile(m_metafile);
}

HDC C_METAFILE::Create() {
  if (m_recordDC) DeleteMetaFile(CloseMetaFile(m_recordDC));
  m_recordDC = CreateMetaFileA(nullptr);
  return m_recordDC;
}

int C_METAFILE::Close() {
  if (!m_recordDC) return 1;
  HMETAFILE recorded = CloseMetaFile(m_recordDC);
  m_recordDC = nullptr;
  if (m_metafile) DeleteMetaFile(m_metafile);
  m_metafile = recorded;
  return 1;
}

int C_METAFILE::Clear() {
  if (m_metafile) DeleteMetaFile(m_metafile);
  m_metafile = nullptr;
  m_left = m_top = m_right = m_bottom = 0;
  m_units = 0;
  return 1;
}

int C_METAFILE::Read(char const* path) {
  if (m_metafile) DeleteMetaFile(m_metafile);
  m_metafile = nullptr;
  if (!path) return 0;
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  BYTE head[kPlaceableBytes] = {0};
  size_t got = ReadSome(f, head, sizeof head);
  bytes::Reader r(head, got);
  if (got < 4 || r.U32() != kPlaceableKey) {
    // A plain Windows metafile: the drawing layer reads it from the path.
    CloseHandle(f);
    m_left = m_top = m_right = m_bottom = 0;
    m_units = 0;
    m_metafile = GetMetaFileA(path);
    return 1;
  }
  r.U16();  // handle
  m_left = r.I16();
  m_top = r.I16();
  m_right = r.I16();
  m_bottom = r.I16();
  m_units = r.U16();  // the checksum is not checked
  std::vector<BYTE> block(kMetaHeaderBytes);
  if (!r.Ok() || ReadSome(f, block.data(), kMetaHeaderBytes) != kMetaHeaderBytes) {
    CloseHandle(f);
    return 1;  // no metafile to build
  }
  size_t words = bytes::Reader(block.data() + 6, 4).U32();
  // The block holds the metafile and a little more; a file that holds more
  // is refused. It grows only as far as the file goes, however large the
  // header's size.
  size_t limit = words * 2 + kSlack;
  BYTE piece[1024];
  size_t n;
  while ((n = ReadSome(f, piece, sizeof piece)) > 0) {
    if (block.size() + n > limit) {
      CloseHandle(f);
      return 0;
    }
    block.insert(block.end(), piece, piece + n);
  }
  CloseHandle(f);
  // A file shorter than its metafile holds no whole metafile: none is built.
  if (block.size() >= words * 2) m_metafile = SetMetaFileBitsEx((UINT)block.size(), block.data());
  return 1;
}

int C_METAFILE::Play(HDC dc) {
  if (!m_metafile) return 1;
  int saved = SaveDC(dc);
  PlayMetaFile(dc, m_metafile);
  if (saved > 0) RestoreDC(dc, saved);
  return 1;
}

int C_METAFILE::Bounds(int* box, int* units) {
  if (box) {
    box[0] = m_left;
    box[1] = m_top;
    box[2] = m_right;
    box[3] = m_bottom;
  }
  if (units) *units = m_units;
  return 1;
}

int C_METAFILE::Write(char const* path, int* box, unsigned short units) {
  if (!m_metafile || !path || !box) return 0;
  std::vector<BYTE> bits(GetMetaFileBitsEx(m_metafile, 0, nullptr));
  if (bits.size() < kMetaHeaderBytes || GetMetaFileBitsEx(m_metafile, (UINT)bits.size(), bits.data()) != bits.size())
    return 0;
  size_t body = (size_t)bytes::Reader(bits.data() + 6, 4).U32() * 2;
  std::vector<BYTE> out;
  bytes::Writer w(out);
  w.U32(kPlaceableKey);
  w.U16(0);
  for (int i = 0; i < 4; i++) w.U16((uint16_t)box[i]);  // the low 16 bits
  w.U16(units);
  w.U32(0);
  w.U16(PlaceableChecksum(out.data()));
  out.insert(out.end(), bits.begin(), bits.begin() + (ptrdiff_t)std::min(body, bits.size()));
  // Written beside the old file and put in its place only when whole.
  kernel::SaveBeside save(path);
  if (save.TempPath().empty()) return 0;
  HANDLE f = CreateFileA(save.TempPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  BOOL ok = WriteFile(f, out.data(), (DWORD)out.size(), &written, nullptr);
  ok = CloseHandle(f) && ok;
  return ok && written == kPlaceableBytes + body && save.Commit() ? 1 : 0;
}

int C_METAFILE::Write(HMETAFILE metafile, char const* path, int* box, unsigned short units) {
  if (metafile != m_metafile) {
    if (m_metafile) DeleteMetaFile(m_metafile);
    m_metafile = metafile;
  }
  return Write(path, box, units);
}
