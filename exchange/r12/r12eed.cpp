/*
 * Translates extended entity data between DXF groups, the R12 byte block and single values. On the
 * way in, ReadDxfGroups passes the first group and those that follow to Code, which appends their
 * bytes to m_items, and then copies these into a new block. On the way out, NextItem decodes one
 * item at m_cursor and moves past it. FirstApp and NextApp are built on NextItem and share that
 * cursor, so mixing the calls changes where the next one starts. The CR12HandleText functions
 * convert between bytes and hexadecimal text for handles and binary chunks.
 */
#include "exchange/r12/r12eed.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/r12drawing.h"

namespace {

// Low byte first, the order Get16 reads; -1 becomes FF FF and comes back as -1.
void Put16(std::vector<unsigned char>& v, int32_t x) {
  v.push_back(uint8_t(x & 0xFF));
  v.push_back(uint8_t((x >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& v, int32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t((uint32_t(x) >> (8 * i)) & 0xFF));
}
void PutReal(std::vector<unsigned char>& v, double d) {
  unsigned char b[8];
  std::memcpy(b, &d, 8);
  v.insert(v.end(), b, b + 8);
}
int16_t Get16(const unsigned char* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
int32_t Get32(const unsigned char* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A character that is no hexadecimal digit counts as 0, so bad text still gives bytes.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
}

// The data bytes after the code byte of item k; -1 for an unknown code
// (lengths of texts and chunks come from their length byte).
int DataSize(int k, const unsigned char* p, int left) {
  switch (k) {
    case 0:
    // The length byte counts itself in: a text "AB" is stored as 00 02 41 42, which gives 3 here
    // and moves the cursor by 4. Whether those bytes fit is for NextItem to check.
    case 4: return left >= 1 ? 1 + p[0] : -1;
    case 1:
    case 3:
    case 70: return 2;
    case 2: return 1;
    case 5: return 8;
    case 10:
    case 11:
    case 12:
    case 13: return 24;
    case 40:
    case 41:
    case 42: return 8;
    case 71: return 4;
    default: return -1;
  }
}

}  // namespace

CR12Eed::CR12Eed(const unsigned char* block, int16_t size, CR12Drawing* drawing)
    : m_block(block), m_size(size), m_drawing(drawing) {}

CR12Eed::CR12Eed(int16_t code, const char* value, CR12Drawing* drawing) : m_code(code), m_drawing(drawing) {
  // The last byte of m_value stays zero from its initializer, so a value cut at 511 bytes is still
  // terminated.
  std::strncpy(m_value, value ? value : "", sizeof m_value - 1);
}

void CR12Eed::Code(int16_t c, const char* v) {
  // A block's size is a 16-bit count: items that would pass it are dropped.
  std::vector<unsigned char> item;
  switch (c) {
    case 1000: {
      size_t n = std::min<size_t>(255, std::strlen(v));  // the length byte bounds a text
      item.push_back(0);
      item.push_back(uint8_t(n));
      item.insert(item.end(), v, v + n);
      break;
    }
    case 1001:
    case 1003: {
      int kind = c == 1001 ? KDW_R12_APPID : KDW_R12_LAYER;
      CR12Table* t = m_drawing ? m_drawing->GetTable(kind) : nullptr;
      item.push_back(uint8_t(c - 1000));
      // A name without a table to look it up in is stored as index -1.
      Put16(item, t ? t->Find(v) : -1);
      break;
    }
    case 1002:
      item.push_back(2);
      // Anything but an opening brace is coded as a closing one.
      item.push_back(std::strcmp(v, "{") == 0 ? 0 : 1);
      break;
    case 1004:
      item.push_back(4);
      if (m_drawing && m_drawing->IsBinaryDxf()) {
        // In binary DXF the value already starts with its count byte, so the count and data are
        // copied as they stand.
        unsigned char n = static_cast<unsigned char>(v[0]);
        item.insert(item.end(), reinterpret_cast<const unsigned char*>(v),
                    reinterpret_cast<const unsigned char*>(v) + 1 + n);
      } else {
        int16_t n = 0;
        // At most 255 bytes fit the length byte.
        std::string hex(v, std::min<size_t>(510, std::strlen(v)));
        unsigned char* b = CR12HandleText::TextToCountedBytes(hex.c_str(), &n);
        item.insert(item.end(), b, b + 1 + n);
        delete[] b;
      }
      break;
    case 1005: {
      // The last 16 digits fit the 8 bytes.
      size_t len = std::strlen(v);
      const char* tail = len > 16 ? v + len - 16 : v;
      int16_t n = 0;
      unsigned char* b = CR12HandleText::TextToBytes(tail, &n);
      item.push_back(5);
      // A handle fills 8 bytes, padded in front: "1F3" gives the two bytes 01 F3 after six zeros,
      // and NextItem trims it back to "1F3".
      item.insert(item.end(), size_t(8 - n), 0);
      item.insert(item.end(), b, b + n);
      delete[] b;
      break;
    }
    case 1010:
    case 1011:
    case 1012:
    case 1013:
    case 1040:
    case 1041:
    case 1042:
      item.push_back(uint8_t(c - 1000));
      PutReal(item, KDW_DxfReal(v));
      break;
    // The y and z come without a code byte of their own: 1010, 1020 and 1030 in turn make one
    // item, byte 10 and 24 bytes of data, as DataSize expects.
    case 1020:
    case 1021:
    case 1022:
    case 1023:
    case 1030:
    case 1031:
    case 1032:
    case 1033: PutReal(item, KDW_DxfReal(v)); break;
    case 1070:
      item.push_back(70);
      Put16(item, KDW_DxfInteger(v));
      break;
    case 1071:
      item.push_back(71);
      Put32(item, KDW_DxfInteger(v));
      break;
    default: return;
  }
  // This bound also lets ReadDxfGroups narrow the size to int16_t without loss.
  if (m_items.size() + item.size() > 32767) return;
  m_items.insert(m_items.end(), item.begin(), item.end());
}

int CR12Eed::ReadDxfGroups(unsigned char** block, int16_t* size, short* nextCode, char* nextValue) {
  *block = nullptr;
  *size = 0;
  *nextCode = -1;
  // nextValue may be the very buffer the first value came from, as in CR12Entity::ReadDxfGroups;
  // the constructor's copy in m_value outlives this clearing.
  nextValue[0] = 0;
  Code(m_code, m_value);
  short code;
  char value[kDxfValueSize];
  for (;;) {
    // When the input ends, the items gathered so far are not handed out: *block stays null and
    // *size 0.
    if (!m_drawing || !m_drawing->ReadDxfGroup(&code, value)) return 0;
    if (code < 1000) break;
    Code(code, value);
  }
  *nextCode = code;
  // The group that ended the run is already consumed from the input, so the caller must handle it
  // from here.
  std::memcpy(nextValue, value, kDxfValueSize);
  if (!m_items.empty()) {
    *size = int16_t(m_items.size());
    *block = new unsigned char[m_items.size() + 1]();
    std::memcpy(*block, m_items.data(), m_items.size());
  }
  return 1;
}

void CR12Eed::GetBlock(const unsigned char** block, int16_t* size) const {
  *block = m_block;
  *size = m_size;
}

int CR12Eed::NextItem(int16_t* k, CDB_EED_VALUES* value) {
  // A single byte left over cannot be an item, as each known code has at least one byte of data.
  if (!m_block || m_cursor < 0 || m_cursor >= m_size - 1) return 0;
  const unsigned char* p = m_block + m_cursor + 1;
  int left = m_size - m_cursor - 1;
  int code = m_block[m_cursor];
  int n = DataSize(code, p, left);
  // Tested before anything is copied or moved, so a refused item leaves value and cursor as they
  // were.
  if (n < 0 || n > left) return 0;
  switch (code) {
    case 0:
      // The block stores no zero after a text; the cleared value supplies it.
      std::memset(value, 0, sizeof *value);
      std::memcpy(value->text, p + 1, p[0]);
      break;
    case 1:
    case 3:
    case 70: value->shortval = Get16(p); break;
    case 2: value->control = p[0]; break;
    case 4:
      std::memset(value, 0, sizeof *value);
      std::memcpy(value->bytes, p, size_t(n));
      break;
    case 5: {
      char* t = CR12HandleText::BytesToTextTrimmed(p, 8);
      std::memset(value, 0, sizeof *value);
      std::strcpy(value->text, t);
      delete[] t;
      break;
    }
    case 10:
    case 11:
    case 12:
    case 13: std::memcpy(value->point, p, 24); break;
    case 40:
    case 41:
    case 42: std::memcpy(&value->realval, p, 8); break;
    case 71: value->longval = Get32(p); break;
  }
  *k = int16_t(code);
  // n is at most left, so the new cursor is at most m_size and fits 16 bits.
  m_cursor = int16_t(m_cursor + 1 + n);
  return 1;
}

int16_t CR12Eed::FirstApp() {
  int16_t keep = m_cursor;
  m_cursor = 0;
  int16_t r = NextApp();
  // NextApp restores only the 0 set above; the caller's position is put back here.
  if (r == -1) m_cursor = keep;
  return r;
}

int16_t CR12Eed::NextApp() {
  int16_t keep = m_cursor;
  int16_t k;
  CDB_EED_VALUES v;
  // On success the cursor stands just after the 1001 item, so NextItem goes on with that
  // application's data.
  while (NextItem(&k, &v))
    if (k == 1) return v.shortval;
  m_cursor = keep;
  return -1;
}

char* CR12HandleText::BytesToText(const unsigned char* bytes, int16_t count) {
  static const char kHex[] = "0123456789ABCDEF";
  int n = count > 0 ? count : 0;
  char* t = new char[2 * n + 1];
  for (int i = 0; i < n; ++i) {
    t[2 * i] = kHex[bytes[i] >> 4];
    t[2 * i + 1] = kHex[bytes[i] & 15];
  }
  t[2 * n] = 0;
  return t;
}

size_t CR12HandleText::TrimmedText(const unsigned char* bytes, int16_t count, char* out) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t k = 0;
  for (int i = 0; i < count; ++i) {
    // k is the length so far and also tells that a digit was written: leading zeros are skipped,
    // later ones kept. The bytes 05 00 give "500".
    if (k || bytes[i] >> 4) out[k++] = kHex[bytes[i] >> 4];
    if (k || bytes[i] & 15) out[k++] = kHex[bytes[i] & 15];
  }
  if (!k) out[k++] = '0';
  out[k] = 0;
  return k;
}

char* CR12HandleText::BytesToTextTrimmed(const unsigned char* bytes, int16_t count) {
  // A count of 0 still needs two bytes, for "0" and its terminator.
  char* t = new char[2 * size_t(count > 0 ? count : 0) + 2];
  TrimmedText(bytes, count, t);
  return t;
}

unsigned char* CR12HandleText::TextToBytes(const char* text, int16_t* count) {
  size_t len = text ? std::strlen(text) : 0;
  // Keeps the byte count, at most 16383, within int16_t; digits after the limit are ignored.
  if (len > 32766) len = 32766;
  size_t n = (len + 1) / 2;
  auto* b = new unsigned char[n ? n : 1]();
  // From the end, two digits a byte; an odd first digit is its byte's low half.
  for (size_t i = 0; i < n; ++i) {
    // For "1F3", n is 2: the first pass puts F3 in b[1], the second finds only the 1 and puts 01
    // in b[0].
    size_t hi = len - 2 * i - 1;  // index of the low digit
    int lo = HexDigit(text[hi]);
    int up = hi >= 1 ? HexDigit(text[hi - 1]) : 0;
    b[n - 1 - i] = uint8_t(up << 4 | lo);
  }
  *count = int16_t(n);
  return b;
}

unsigned char* CR12HandleText::TextToCountedBytes(const char* text, int16_t* count) {
  int16_t n = 0;
  std::unique_ptr<unsigned char[]> bytes(TextToBytes(text, &n));
  auto* b = new unsigned char[size_t(n) + 1];
  // The true count only up to 255 bytes, which is why Code passes at most 510 digits.
  b[0] = uint8_t(n);
  std::memcpy(b + 1, bytes.get(), size_t(n));
  *count = n;
  return b;
}

namespace kadwix_fuzz {
int R12EedOne(const uint8_t* data, size_t size) {
  int16_t n = int16_t(std::min<size_t>(size, 32767));
  CR12Eed e(data, n, nullptr);
  int16_t k;
  CDB_EED_VALUES v;
  // Ends for any input, since each item read moves the cursor forward by at least two bytes.
  while (e.NextItem(&k, &v)) {
  }
  e.FirstApp();
  while (e.NextApp() != -1) {
  }
  return 0;
}
}  // namespace kadwix_fuzz
