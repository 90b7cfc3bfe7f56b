/*
 * Holds pairs of a handle and its file offset in a vector, with a hash index over their positions
 * for lookups, and codes them to and from the DWG object map. Reading from a file follows the
 * locator at byte 44 to the map and hands its bytes to the buffer reader; writing encodes the
 * pairs, appends them to the file and then points the locator at them. The modular char coders
 * serve both directions. The rest are helpers for handle references and texts, hex, object lists
 * and large arrays.
 */
#include "exchange/r13/r13handles.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "exchange/r12/r12pool.h"

#include "exchange/interface/drawingfile.h"
#include "platform/base/bytes.h"
#include "platform/mfc/afxcoll.h"

// ---- The map ---------------------------------------------------------------

int CHandleMap::Add(const KDW_HandlePair& pair) {
  m_pairs.push_back(pair);
  // A duplicate key keeps its first position, since emplace does not replace; Reindex, which walks
  // from the front, gives the same result.
  if (m_indexValid) m_index.emplace(pair.key, m_pairs.size() - 1);
  if (pair.value < m_smallest) m_smallest = pair.value;
  return 1;
}

// Expects the pairs in ascending key order and searches from the back, so a key above all others
// costs one comparison. An equal key lands after those already there.
int CHandleMap::InsertSorted(const KDW_HandlePair& pair) {
  size_t at = m_pairs.size();
  while (at > 0 && pair.key < m_pairs[at - 1].key) --at;
  m_pairs.insert(m_pairs.begin() + std::ptrdiff_t(at), pair);
  m_indexValid = false;
  return 1;
}

int CHandleMap::RemoveByHandleText(const char* text) {
  uint32_t key = 0;
  if (!KDW_ParseHandle(text, &key)) return 0;
  Reindex();
  auto it = m_index.find(int32_t(key));
  if (it == m_index.end()) return 0;
  m_pairs.erase(m_pairs.begin() + std::ptrdiff_t(it->second));
  // The pairs behind the erased one have moved down, so their indexed positions no longer hold.
  m_indexValid = false;
  return 1;
}

void CHandleMap::RemoveAll() {
  m_pairs.clear();
  m_index.clear();
  m_indexValid = true;
}

// Runs from const lookups too, so a Find on an unchanged map may still rebuild the index.
void CHandleMap::Reindex() const {
  if (m_indexValid) return;
  m_index.clear();
  m_index.reserve(m_pairs.size());
  for (size_t i = 0; i < m_pairs.size(); ++i) m_index.emplace(m_pairs[i].key, i);
  m_indexValid = true;
}

// The pointer leads into the vector: adding, inserting or removing a pair can leave it dangling.
const KDW_HandlePair* CHandleMap::Find(int32_t key) const {
  Reindex();
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : &m_pairs[it->second];
}

// An absent handle gives 0, which a caller cannot tell from a stored value of 0.
int32_t CHandleMap::GetValue(int32_t key) const {
  const KDW_HandlePair* p = Find(key);
  return p ? p->value : 0;
}

int CHandleMap::SetValue(int32_t key, int32_t value) {
  const KDW_HandlePair* p = Find(key);
  if (!p) return 0;
  const_cast<KDW_HandlePair*>(p)->value = value;
  return 1;
}

// ---- Modular chars ----------------------------------------------------------

int KDW_ReadModularChar(const unsigned char* data, size_t end, size_t* at, uint32_t* value) {
  // Seven bits per byte, lowest first, with 0x80 marking that more follow: AC 02 gives 0x2C + (2
  // << 7) = 300. Five bytes can carry 35 bits, so the sum is kept in 64 and checked before it is
  // narrowed.
  uint64_t v = 0;
  for (int shift = 0; *at < end && shift < 35; shift += 7) {
    const unsigned char b = data[(*at)++];
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) {
      if (v > 0xFFFFFFFFu) return 0;
      *value = uint32_t(v);
      return 1;
    }
  }
  // The data ended or a fifth byte still asked for more. The value is left untouched, but the
  // position has moved past the bytes read.
  return 0;
}

int KDW_ReadSignedModularChar(const unsigned char* data, size_t end, size_t* at, int32_t* value) {
  uint64_t v = 0;
  for (int shift = 0; *at < end && shift < 35; shift += 7) {
    const unsigned char b = data[(*at)++];
    if (b & 0x80) {
      v |= uint64_t(b & 0x7F) << shift;
      continue;
    }
    // The last byte holds six bits of magnitude and the sign in 0x40: C8 41 gives 0x48 + (1 << 7)
    // = 200, negated to -200.
    v |= uint64_t(b & 0x3F) << shift;
    const bool negative = (b & 0x40) != 0;
    // The negative side reaches one further, so that INT32_MIN can be read.
    if (v > (negative ? 0x80000000u : 0x7FFFFFFFu)) return 0;
    *value = int32_t(negative ? uint32_t(0) - uint32_t(v) : uint32_t(v));
    return 1;
  }
  return 0;
}

void KDW_WriteModularChar(uint32_t value, std::vector<unsigned char>* out) {
  while (value > 127) {
    out->push_back(static_cast<unsigned char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out->push_back(static_cast<unsigned char>(value));
}

void KDW_WriteSignedModularChar(int32_t value, std::vector<unsigned char>* out) {
  const bool negative = value < 0;
  // Negated as unsigned, because -INT32_MIN would overflow an int32_t.
  uint32_t m = negative ? uint32_t(0) - uint32_t(value) : uint32_t(value);
  // Stops at 63, not 127, to leave 0x40 of the last byte for the sign: 100 needs two bytes, E4 00.
  while (m > 63) {
    out->push_back(static_cast<unsigned char>((m & 0x7F) | 0x80));
    m >>= 7;
  }
  out->push_back(static_cast<unsigned char>(m | (negative ? 0x40 : 0)));
}

// ---- The object map's coding ------------------------------------------------------

int CHandleMap::ReadObjectMap(const unsigned char* data, size_t size) {
  // The index is made when a lookup first needs it: a read walks the map
  // in order and may never look a handle up.
  m_indexValid = false;
  // Each pair takes two bytes at least.
  m_pairs.reserve(m_pairs.size() + size / 2);
  size_t at = 0;
  while (at < size) {
    if (size - at < 2) return 0;
    // The size is stored high byte first and counts its own two bytes, hence the 2 taken off
    // below.
    const size_t sectionSize = size_t(data[at]) << 8 | data[at + 1];
    at += 2;
    if (sectionSize <= 2) return 1;  // the closing empty section
    const size_t n = sectionSize - 2;
    if (n > size - at) return 0;
    const size_t end = at + n;
    // Both sums restart at zero in each section, as EncodeObjectMap does; carrying them over would
    // shift each later pair.
    uint32_t handle = 0;
    int32_t offset = 0;
    while (at < end) {
      uint32_t dh = 0;
      int32_t dv = 0;
      // The usual pair of a map written in handle order: a step of one
      // byte, then an offset's of one or two, read as the coders below
      // read them.
      bool read = false;
      // Three bytes must remain in the section because b2 is fetched before the length is known; a
      // two-byte pair at the very end goes through the coders instead. For 01 C8 41 the step is 1,
      // bytes is 2 and the offset step is -200.
      if (at + 3 <= end && !(data[at] & 0x80)) {
        const unsigned char b1 = data[at + 1], b2 = data[at + 2];
        const unsigned bytes = !(b1 & 0x80) ? 1 : !(b2 & 0x80) ? 2 : 0;
        if (bytes) {
          const unsigned char last = bytes == 1 ? b1 : b2;
          const uint32_t m = bytes == 1 ? b1 & 0x3Fu : (b1 & 0x7Fu) | (b2 & 0x3Fu) << 7;
          dh = data[at];
          dv = int32_t(last & 0x40 ? uint32_t(0) - m : m);
          at += 1 + bytes;
          read = true;
        }
      }
      // The short path moves the position only when it succeeds, so the coders start at the same
      // byte. On failure the pairs already decoded stay in the map.
      if (!read && (!KDW_ReadModularChar(data, end, &at, &dh) || !KDW_ReadSignedModularChar(data, end, &at, &dv)))
        return 0;
      handle += dh;
      offset = int32_t(uint32_t(offset) + uint32_t(dv));
      // Add's work, the index left to be made.
      m_pairs.push_back({int32_t(handle), offset});
      if (offset < m_smallest) m_smallest = offset;
    }
    // The check bytes, not verified.
    if (size - at < 2) return 0;
    at += 2;
  }
  // Data that stops right after a section's check bytes also counts as read, as does empty data.
  return 1;
}

int CHandleMap::ReadObjectMap(CDrawingFile* file) {
  if (!file) return 0;
  // The caller's position is put back at the end, whether or not the map could be read.
  const int32_t keep = file->GetPos();
  unsigned char locator[8];
  int ok = 0;
  const int32_t length = file->GetFileLength();
  // The locator is eight bytes, the map's offset and then its size; standing at 52 afterwards
  // confirms that all of them were read.
  if (file->SetPos(44, 0) && file->Read(locator, 8) && file->GetPos() == 52) {
    bytes::Reader r(locator, 8);
    const uint32_t offset = r.U32(), size = r.U32();
    // Sizes come from the file: the map must lie inside it.
    if (length >= 0 && offset <= uint32_t(length) && size <= uint32_t(length) - offset &&
        file->SetPos(int32_t(offset), 0)) {
      // Read where it stands in the file's buffer, not copied.
      if (size == 0)
        ok = ReadObjectMap(nullptr, 0);
      else if (const unsigned char* map = file->ReadInPlace(size))
        ok = ReadObjectMap(map, size);
    }
  }
  file->SetPos(keep, 0);
  return ok;
}

void CHandleMap::EncodeObjectMap(std::vector<unsigned char>* out) const {
  std::vector<unsigned char> section;
  size_t i = 0;
  while (i < m_pairs.size()) {
    section.clear();
    int32_t handle = 0, offset = 0;
    // A pair takes at most ten bytes, five for each number, so a section started below 0x7E0
    // (2016) ends at 2025 bytes or fewer and its size fits the two bytes.
    while (i < m_pairs.size() && section.size() < 0x7E0) {
      // Differences are taken modulo 2^32, so a key lower than the one before becomes a large step
      // that the reader's unsigned addition wraps back.
      KDW_WriteModularChar(uint32_t(m_pairs[i].key) - uint32_t(handle), &section);
      KDW_WriteSignedModularChar(int32_t(uint32_t(m_pairs[i].value) - uint32_t(offset)), &section);
      handle = m_pairs[i].key;
      offset = m_pairs[i].value;
      ++i;
    }
    const size_t n = section.size() + 2;
    const size_t start = out->size();
    out->push_back(static_cast<unsigned char>(n >> 8));
    out->push_back(static_cast<unsigned char>(n));
    out->insert(out->end(), section.begin(), section.end());
    // The section's CRC over its size and pairs, high byte first.
    const uint16_t crc = KDW_DwgCrc(out->data() + start, uint32_t(n));
    out->push_back(static_cast<unsigned char>(crc >> 8));
    out->push_back(static_cast<unsigned char>(crc));
  }
  // The size 2 means no pairs, which is where ReadObjectMap stops; an empty map consists of these
  // four bytes alone.
  const unsigned char closing[4] = {0x00, 0x02, 0x01, 0xD0};
  out->insert(out->end(), closing, closing + 4);
}

int CHandleMap::WriteObjectMap(CDrawingFile* file) const {
  if (!file || !file->FlushWrite()) return 0;
  std::vector<unsigned char> map;
  EncodeObjectMap(&map);
  try {
    // The map goes to the end of the file and is flushed before the locator changes, so a failure
    // up to then leaves the locator pointing where it did.
    const LONG start = file->Seek(0, CDrawingFile::end);
    if (!file->WriteBlock(map.data(), uint32_t(map.size())) || !file->FlushWrite()) return 0;
    const LONG end = file->Seek(0, CDrawingFile::current);
    if (end != start + LONG(map.size())) return 0;
    unsigned char locator[8];
    for (int i = 0; i < 4; ++i) {
      locator[i] = static_cast<unsigned char>(uint32_t(start) >> (8 * i));
      locator[4 + i] = static_cast<unsigned char>(uint32_t(end - start) >> (8 * i));
    }
    if (file->Seek(44, CDrawingFile::begin) != 44) return 0;
    if (!file->WriteBlock(locator, sizeof locator) || !file->FlushWrite()) return 0;
    return file->Seek(end, CDrawingFile::begin) == end ? 1 : 0;
  } catch (const CFileException&) {
    return 0;
  }
}

// ---- Handle texts ------------------------------------------------------------------

uint32_t KDW_RefTarget(const KDW_HandleRef& ref, uint32_t self) {
  // Codes 6, 8, 10 and 12 are relative to the referring object: from 0x50, code 10 with value 3
  // means 0x53. Other codes hold the handle itself.
  switch (ref.code) {
    case 6: return self + 1;
    case 8: return self - 1;
    case 10: return self + ref.value;
    case 12: return self - ref.value;
    default: return ref.value;
  }
}

int KDW_HandleOffset(const char* source, const char* target, KDW_HandleRef* out) {
  uint32_t s = 0, t = 0;
  KDW_ParseHandle(source, &s);
  KDW_ParseHandle(target, &t);
  const int64_t d = int64_t(s) - int64_t(t);
  const int64_t a = d < 0 ? -d : d;
  if (d == -1) {
    *out = {6, 0};
  } else if (d == 1) {
    *out = {8, 0};
  } else if (a > int64_t(t) || d == 0) {
    *out = {4, t};
  } else if (d < 0) {
    *out = {10, uint32_t(t - s)};
  } else {
    *out = {12, uint32_t(s - t)};
  }
  return 1;
}

namespace {
int FoldAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

// Returns 0 for equal, like strcmp, and 1 if either text is null. Case and leading zeros do not
// count, so "01F" matches "1f". The order is by character, not by number: "A" comes after "10"
// here, but before it in KDW_CompareHandleText.
int KDW_HandleTextEqual(const char* a, const char* b) {
  if (!a || !b) return 1;
  while (*a == '0') ++a;
  while (*b == '0') ++b;
  for (int i = 0; i < 16; ++i) {
    const int x = FoldAscii(static_cast<unsigned char>(a[i])), y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

int KDW_CompareHandleText(const char* a, const char* b) {
  uint32_t x = 0, y = 0;
  if (a && IsHexDigit(*a)) KDW_ParseHandle(a, &x);
  if (b && IsHexDigit(*b)) KDW_ParseHandle(b, &y);
  // Compared as signed, like the map's keys, so 80000000 sorts below 1. Null, or text that does
  // not start with a hex digit, counts as 0.
  const int32_t sx = int32_t(x), sy = int32_t(y);
  return sx < sy ? -1 : sx > sy ? 1 : 0;
}

void KDW_ByteToHex(char out[3], unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  out[0] = kDigits[byte >> 4];
  out[1] = kDigits[byte & 15];
  out[2] = 0;
}

// The list owns its objects: each is deleted as it is taken off, and the emptied list itself stays
// usable.
void KDW_ClearObList(CObList* list) {
  if (!list) return;
  while (!list->IsEmpty()) delete list->RemoveHead();
}

void KDW_DeleteObList(CObList* list) {
  KDW_ClearObList(list);
  delete list;
}

// Must divide by the same shortened pi the angles were written with: 3.14159265359 then comes back
// as exactly 180.
void KDW_RadToDeg(double* angle) { *angle = *angle / 3.14159265359 * 180.0; }

void KDW_HexToBytes(char* text, unsigned char* out) {
  // Measured once up front, because the loop below overwrites the text and a digit 0 becomes a
  // terminator.
  const size_t n = std::strlen(text);
  for (size_t i = 0; i < n; ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = char(text[i] - 'a' + 'A');
  unsigned char acc = 0;
  int digits = 0;
  for (size_t i = 0; i < n; ++i) {
    int v;
    if (text[i] >= 'A' && text[i] <= 'F') {
      v = text[i] - 'A' + 10;
    } else if (text[i] >= '0' && text[i] <= '9') {
      v = text[i] - '0';
    } else {
      break;
    }
    // The caller's text is used up: each digit is replaced by its value, so it cannot be parsed a
    // second time.
    text[i] = char(v);
    acc = static_cast<unsigned char>(acc * 16 + v);
    if (++digits == 2) {
      *out++ = acc;
      acc = 0;
      digits = 0;
    }
  }
  // An odd last digit becomes a byte of its own unless it is zero: "1F2" writes 1F 02, while "1F0"
  // writes 1F and leaves the next byte as it was.
  if (acc) *out = acc;
}

namespace kadwix_fuzz {
int R13ObjectMapOne(const uint8_t* data, size_t size) {
  CHandleMap map;
  // The result is ignored on purpose: a read that fails midway still leaves pairs, and these must
  // survive the round trip as well.
  map.ReadObjectMap(data, size);
  std::vector<unsigned char> again;
  map.EncodeObjectMap(&again);
  // What was read codes back into sections that read as the same pairs.
  CHandleMap back;
  if (back.ReadObjectMap(again.data(), again.size()) != 1 || back.GetCount() != map.GetCount()) std::abort();
  for (int i = 0; i < map.GetCount(); ++i)
    if (back.GetAt(i).key != map.GetAt(i).key || back.GetAt(i).value != map.GetAt(i).value) std::abort();
  return 0;
}
}  // namespace kadwix_fuzz

namespace {
constexpr size_t kBigArray = size_t(1) << 20;
constexpr size_t kLargePage = size_t(2) << 20;
// Rounds up to whole 2 MiB pages, which the mask can do because the page size is a power of two: 3
// MiB becomes 4.
size_t MappedBytes(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }
}  // namespace

void* KDW_BigArrayAllocate(size_t bytes) {
  if (bytes < kBigArray) return ::operator new(bytes);
  // Large pages only over the whole 2 MiB the array takes: its last part
  // keeps small pages, so that no more memory is made present than it fills.
  char* p = KDW_MapLargeAligned(MappedBytes(bytes), bytes & ~(kLargePage - 1));
  if (!p) throw std::bad_alloc();
  return p;
}

// Needs the byte count given at allocation, since it decides between heap and mapping and gives
// the length to unmap.
void KDW_BigArrayFree(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kBigArray)
    ::operator delete(p);
  else
    ::munmap(p, MappedBytes(bytes));
}
