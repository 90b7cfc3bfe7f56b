/*
 * Converts extended entity data between DXF groups (codes 1000 to 1071) and a packed block in
 * which a code byte starts each group. Building goes from ReadDxf through AddGroup, which appends
 * pieces to a list, to BuildBlock, which joins them into one array. Walking goes the other way:
 * NextValue decodes the group at a shared cursor and moves it on, and the application search and
 * WriteDxf are loops over it. Value buffers passed between these methods hold raw bytes for
 * numbers, points, layer indexes and binary chunks, so writer and walker must agree on each
 * layout. The entries at the end drive both directions with arbitrary input.
 */
#include "exchange/r13/r13eed.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13handles.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

// Returns -1 for a character that is no digit, which IsHexText tests for and FromHex turns into 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An empty text passes, so callers that need digits must test for it separately.
bool IsHexText(const char* s) {
  for (; *s; ++s)
    if (HexDigit(*s) < 0) return false;
  return true;
}

const char* SkipZeros(const char* s) {
  while (*s == '0') ++s;
  return s;
}

// Stores the low 16 bits, low byte first, the order TakeShort reads; higher bits are lost.
void Put16(unsigned char* p, int32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(uint32_t(v) >> 8);
}

// The largest block a reference can describe.
constexpr int kMaxBlock = 0xFFFF;

}  // namespace

// ---- Pieces and the hexadecimal codec ---------------------------------------------

CEedPieceNode::CEedPieceNode(const unsigned char* data, uint16_t size) : m_data(new unsigned char[size]), m_size(size) {
  if (size) std::memcpy(m_data, data, size);
}

CEedPieceNode::~CEedPieceNode() { delete[] m_data; }

// Returns an array the caller must delete[]. Two digits per byte plus one zero: 3 bytes need 7
// characters. The zero set up front covers n = 0, where the loop writes nothing.
char* CHexCodec::ToHex(const unsigned char* bytes, int n) {
  if (n < 0) n = 0;
  char* t = new char[size_t(2 * n + 1)];
  t[0] = 0;
  // Each byte's terminating zero is overwritten by the next byte's digits.
  for (int i = 0; i < n; ++i) KDW_ByteToHex(t + 2 * i, bytes[i]);
  return t;
}

// Works in place: "002A" becomes "2A" and "0000" becomes "0".
void CHexCodec::TrimZeros(char* text) {
  const char* rest = SkipZeros(text);
  if (!*rest) {
    // All zeros leave one; an empty text stays empty.
    if (*text) text[1] = 0;
    return;
  }
  // Source and target overlap, hence memmove; the extra 1 carries the terminating zero along.
  std::memmove(text, rest, std::strlen(rest) + 1);
}

// Gives at least one digit even for no bytes, so the result can be used as a handle text. The
// caller must delete[] it.
char* CHexCodec::ToHexTrimmed(const unsigned char* bytes, int n) {
  if (n <= 0) {
    char* zero = new char[2];
    std::strcpy(zero, "0");
    return zero;
  }
  char* t = ToHex(bytes, n);
  TrimZeros(t);
  return t;
}

// Pairs digits from the right, so an odd count leaves the first digit alone in its byte: "123"
// gives 01 23 and a count of 2. Characters that are not hexadecimal count as 0. Null or empty text
// gives nullptr and a count of 0; otherwise the caller must delete[] the result.
unsigned char* CHexCodec::FromHex(const char* text, int* count) {
  const int len = text ? int(std::strlen(text)) : 0;
  if (count) *count = (len + 1) / 2;
  if (len == 0) return nullptr;
  const int n = (len + 1) / 2;
  auto* b = new unsigned char[size_t(n)];
  auto digit = [](char c) { return std::max(HexDigit(c), 0); };
  int at = len;
  for (int i = n - 1; i >= 0; --i) {
    const int lo = digit(text[--at]);
    const int hi = at > 0 ? digit(text[--at]) : 0;
    b[i] = uint8_t(hi << 4 | lo);
  }
  return b;
}

// ---- The holder ---------------------------------------------------------------------

CEntityEED::CEntityEED(const KDW_EedRef& ref, CR13Drawing* drawing)
    : m_block(ref.block), m_length(ref.length), m_cursor(ref.cursor), m_drawing(drawing), m_handleText(new char[17]) {
  m_handleText[0] = 0;
}

// Starts a build from the first group of a run. The value is copied because ReadDxf adds it later,
// after it has already cleared the caller's buffer, which may be the same one.
CEntityEED::CEntityEED(const char* value, short code, CR13Drawing* drawing)
    : m_code(code), m_drawing(drawing), m_pieces(new CObList(10)), m_handleText(new char[17]) {
  m_handleText[0] = 0;
  if (!value) return;
  if (code == 1004 && drawing && drawing->IsBinaryDxf()) {
    // A binary chunk: its count byte and bytes, zeros among them.
    std::memcpy(m_value, value, size_t(1 + static_cast<unsigned char>(value[0])));
  } else {
    sjis::CopyBounded(m_value, sizeof m_value, value);
  }
}

// Frees the pieces and the handle text but not m_block; blocks belong to whoever holds the
// reference.
CEntityEED::~CEntityEED() {
  delete[] m_handleText;
  KDW_DeleteObList(m_pieces);
}

// Hands out the current cursor with the block, so a holder made from the result resumes where this
// one stands. Both then share the same bytes.
KDW_EedRef& CEntityEED::KDW_PairCopy(KDW_EedRef& to) const {
  to.block = const_cast<unsigned char*>(m_block);
  to.length = m_length;
  to.cursor = m_cursor;
  return to;
}

// The Take functions do no bounds check; the caller must first make sure enough bytes are left.
// Each moves the offset past what it read.
int16_t CEntityEED::TakeShort(const unsigned char* block, uint16_t* offset) {
  const unsigned char* p = block + *offset;
  *offset = uint16_t(*offset + 2);
  return int16_t(uint16_t(p[0] | p[1] << 8));
}

int32_t CEntityEED::TakeLong(const unsigned char* block, uint16_t* offset) {
  const unsigned char* p = block + *offset;
  *offset = uint16_t(*offset + 4);
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

double CEntityEED::TakeDouble(const unsigned char* block, uint16_t* offset) {
  uint64_t u = 0;
  // Runs from the highest byte down, so byte 0 ends up lowest whatever the machine's own byte
  // order.
  for (int i = 7; i >= 0; --i) u = u << 8 | block[*offset + i];
  *offset = uint16_t(*offset + 8);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

unsigned char CEntityEED::TakeByte(const unsigned char* block, uint16_t* offset) {
  const unsigned char b = block[*offset];
  *offset = uint16_t(*offset + 1);
  return b;
}

// n counts a terminating zero that is not in the block: n = 5 copies 4 bytes, moves the offset by
// 4 and returns 5 bytes ending in 0. The caller must delete[] the result.
unsigned char* CEntityEED::TakeText(const unsigned char* block, uint16_t* offset, int n) {
  if (n < 1) n = 1;
  auto* t = new unsigned char[size_t(n)]();
  std::memcpy(t, block + *offset, size_t(n - 1));
  *offset = uint16_t(*offset + n - 1);
  return t;
}

// ---- Building -----------------------------------------------------------------------

void CEntityEED::AddPiece(const unsigned char* data, int size) {
  // A group that would take the block past what its length can say is left
  // out whole, so the block never holds half a group.
  if (!m_pieces || size <= 0 || m_total + size > kMaxBlock) return;
  m_pieces->AddTail(new CEedPieceNode(data, uint16_t(size)));
  // Stays unchanged when a piece is left out, which is how AddGroup tells whether a point was
  // stored.
  m_total += size;
}

// A holder without a piece list gives -1, one with an empty list 0; BuildBlock makes no block for
// either.
int CEntityEED::TotalSize() const { return m_pieces ? m_total : -1; }

// Packs one DXF group into a piece. Two states carry over between calls: m_dropApp, set while the
// current application has no usable handle, and m_pointCode, the code of a point whose y and z may
// still come. The result is 1 even for a group that is dropped.
int CEntityEED::AddGroup(short code, const char* value) {
  if (!value) value = "";
  const bool pointPart = (code >= 1020 && code <= 1023) || (code >= 1030 && code <= 1033);
  // Another group ends the open point. Without this, a later y or z would be written into the tail
  // piece of that other group.
  if (!pointPart) m_pointCode = 0;
  unsigned char b[520];
  if (code == 1001) {
    // The application's handle in as many bytes as its digits need; one
    // the APPID table does not know (or a handle no marker can hold) takes
    // its data with it, which would otherwise belong to the application
    // before.
    const char* handle = m_drawing ? m_drawing->FindAppidHandle(value) : nullptr;
    // Set before the checks and cleared only once the marker bytes are ready, so each early return
    // leaves the application's data dropped.
    m_dropApp = true;
    if (!handle || !handle[0] || !IsHexText(handle)) return 1;
    const char* digits = SkipZeros(handle);
    if (!*digits) digits = "0";
    // Sixteen digits fill 8 bytes, the most a marker may carry, since NextValue accepts codes 81
    // to 88 only.
    if (std::strlen(digits) > 16) return 1;
    int n = 0;
    unsigned char* bytes = CHexCodec::FromHex(digits, &n);
    // The code byte holds the handle's size: "123" needs 2 bytes and gives 82 01 23, with the
    // first byte in decimal.
    b[0] = uint8_t(80 + n);
    std::memcpy(b + 1, bytes, size_t(n));
    delete[] bytes;
    m_dropApp = false;
    AddPiece(b, 1 + n);
    return 1;
  }
  // Data before any known application has none to be written back under.
  if (m_dropApp) return 1;
  switch (code) {
    case 1000: {
      // The cut at 255 lets the length fit in b[1] alone, with the high byte b[2] left 0.
      // NextValue steps over b[3] without using it.
      const size_t n = sjis::CutLength(value, 255);
      b[0] = 0;
      b[1] = uint8_t(n);
      b[2] = 0;
      b[3] = 30;
      std::memcpy(b + 4, value, n);
      AddPiece(b, int(4 + n));
      break;
    }
    case 1002:
      b[0] = 2;
      // Any text other than "{" is stored as a closing brace.
      b[1] = std::strcmp(value, "{") == 0 ? 0 : 1;
      AddPiece(b, 2);
      break;
    case 1003:
      b[0] = 3;
      // Stores a layer index, not a handle. NextValue reads this 2-byte form only when the drawing
      // came from DXF, so such a block must be walked with a drawing of that kind.
      Put16(b + 1, m_drawing ? m_drawing->FindLayerIndex(value) : -1);
      AddPiece(b, 3);
      break;
    case 1004: {
      b[0] = 4;
      int n = 0;
      if (m_drawing && m_drawing->IsBinaryDxf()) {
        // Binary DXF gives the count byte and the bytes themselves.
        n = static_cast<unsigned char>(value[0]);
        std::memcpy(b + 2, value + 1, size_t(n));
      } else {
        // Hexadecimal text: at most 255 bytes of it.
        const std::string hex(value, std::min<size_t>(std::strlen(value), 510));
        unsigned char* bytes = CHexCodec::FromHex(hex.c_str(), &n);
        if (bytes) std::memcpy(b + 2, bytes, size_t(n));
        delete[] bytes;
      }
      b[1] = uint8_t(n);
      AddPiece(b, 2 + n);
      break;
    }
    case 1005: {
      // Right-aligned in 8 bytes; a longer text keeps its last 16 digits.
      const char* digits = SkipZeros(value);
      const size_t len = std::strlen(digits);
      if (len > 16) digits += len - 16;
      std::memset(b, 0, 9);
      b[0] = 5;
      int n = 0;
      unsigned char* bytes = CHexCodec::FromHex(digits, &n);
      // For "2A", n is 1 and the byte lands in b[8], leaving the seven before it 0.
      if (bytes) std::memcpy(b + 1 + 8 - n, bytes, size_t(n));
      delete[] bytes;
      AddPiece(b, 9);
      break;
    }
    case 1010: case 1011: case 1012: case 1013: {
      // The point's y and z follow as groups of their own; until they come
      // they are 0, so the piece is always whole.
      b[0] = uint8_t(code - 1000);
      const double xyz[3] = {std::strtod(value, nullptr), 0, 0};
      std::memcpy(b + 1, xyz, 24);
      const int before = m_total;
      AddPiece(b, 25);
      // Opens the point only if its piece was really added; otherwise the tail would be some other
      // group, or there would be none.
      if (m_total != before) m_pointCode = code;
      break;
    }
    case 1020: case 1021: case 1022: case 1023:
    case 1030: case 1031: case 1032: case 1033: {
      // Only after the point's x (a stray coordinate is dropped).
      const int axis = code - m_pointCode == 10 ? 1 : code - m_pointCode == 20 ? 2 : 0;
      if (!m_pointCode || !axis) break;
      const double v = std::strtod(value, nullptr);
      // The tail is the point's own piece as long as m_pointCode is set. Past the code byte and x,
      // y starts at byte 9 and z at 17.
      std::memcpy(static_cast<CEedPieceNode*>(m_pieces->GetTail())->m_data + 1 + 8 * axis, &v, 8);
      break;
    }
    case 1040: case 1041: case 1042: {
      b[0] = uint8_t(code - 1000);
      const double v = std::strtod(value, nullptr);
      std::memcpy(b + 1, &v, 8);
      AddPiece(b, 9);
      break;
    }
    case 1070:
      b[0] = 70;
      // Values over 32767 wrap: 40000 is walked back as -25536.
      Put16(b + 1, int32_t(std::strtol(value, nullptr, 10)));
      AddPiece(b, 3);
      break;
    case 1071: {
      b[0] = 71;
      const int32_t v = int32_t(std::strtoll(value, nullptr, 10));
      for (int i = 0; i < 4; ++i) b[1 + i] = uint8_t(uint32_t(v) >> (8 * i));
      AddPiece(b, 5);
      break;
    }
    default:
      break;  // groups this coding has no place for
  }
  return 1;
}

// Joins the pieces in the order they were added. The new block belongs to the caller, who must
// delete[] it; with no pieces the reference is left empty.
void CEntityEED::BuildBlock(KDW_EedRef* to) {
  if (!to) return;
  *to = KDW_EedRef{};
  const int total = TotalSize();
  if (total <= 0) return;
  auto* block = new unsigned char[size_t(total)];
  int at = 0;
  for (POSITION pos = m_pieces->GetHeadPosition(); pos;) {
    auto* p = static_cast<CEedPieceNode*>(m_pieces->GetNext(pos));
    std::memcpy(block + at, p->m_data, p->m_size);
    at += p->m_size;
  }
  to->block = block;
  to->length = uint16_t(total);
}

// Gathers a run of groups of code 1000 and up, starting with the one given to the constructor. The
// first lower group ends the run and comes back in code and value, since it has already been read
// and the caller must go on from it. If reading fails before that, the result is 0 and the
// reference stays empty.
int CEntityEED::ReadDxf(KDW_EedRef* to, short* code, char* value) {
  if (!to || !code || !value) return 0;
  *to = KDW_EedRef{};
  value[0] = 0;
  *code = short(-1);  // 65535: no group yet
  AddGroup(m_code, m_value);
  char group[kDxfValueSize];
  short c = 0;
  for (;;) {
    if (!m_drawing || !m_drawing->ReadDxfGroup(&c, group)) return 0;
    if (c < 1000) break;
    AddGroup(c, group);
  }
  // The whole buffer is copied, not just a string, because a binary value may contain zeros; value
  // must therefore have room for kDxfValueSize bytes.
  std::memcpy(value, group, sizeof group);
  *code = c;
  BuildBlock(to);
  return 1;
}

// ---- Walking ------------------------------------------------------------------------

int CEntityEED::NextValue(short* code, char* value) {
  if (!m_block || !code || !value) return 0;
  // A group is at least its code byte and one more.
  if (Left() < 2) return 0;
  const unsigned char* p = m_block + m_cursor;
  const int k = p[0];
  const int left = Left() - 1;  // after the code byte
  uint16_t at = uint16_t(m_cursor + 1);
  switch (k) {
    case 0: {
      if (left < 3) return 0;
      const int n = p[1] | p[2] << 8;
      // For the bytes 0, 2, 0, 30, 'A', 'B', n is 2 and left is 5, just enough; the cursor then
      // moves by 6.
      if (left < 3 + n) return 0;
      at = uint16_t(at + 3);
      // A text longer than the buffer is cut, but the offset still advances by the full n, so the
      // next group is found.
      const int keep = std::min(n, kDxfValueSize - 1);
      std::memcpy(value, m_block + at, size_t(keep));
      value[keep] = 0;
      at = uint16_t(at + n);
      break;
    }
    case 2:
      value[0] = p[1] == 0 ? '{' : '}';
      value[1] = 0;
      at = uint16_t(at + 1);
      break;
    case 3: {
      // Layers need the drawing: an index when it came from DXF, else a
      // handle its LAYER table knows.
      if (!m_drawing) return 0;
      int16_t index;
      if (m_drawing->IsAsciiDxf() || m_drawing->IsBinaryDxf()) {
        if (left < 2) return 0;
        index = TakeShort(m_block, &at);
      } else {
        if (left < 8) return 0;
        char* hex = CHexCodec::ToHexTrimmed(m_block + at, 8);
        at = uint16_t(at + 8);
        index = m_drawing->FindLayerIndexByHandle(hex);
        delete[] hex;
        // Only a found index is shifted by the base; a negative one must stay negative to mean no
        // layer.
        if (index >= 0) index = int16_t(index + m_drawing->GetLayerIndexBase());
      }
      Put16(reinterpret_cast<unsigned char*>(value), index);
      break;
    }
    case 4: {
      const int n = p[1];
      if (left < 1 + n) return 0;
      std::memset(value, 0, kDxfValueSize);
      // The count byte followed by the bytes is the form binary DXF uses, so WriteDxf can pass the
      // buffer on unchanged.
      value[0] = char(n);
      std::memcpy(value + 1, p + 2, size_t(n));
      at = uint16_t(at + 1 + n);
      break;
    }
    case 5: {
      if (left < 8) return 0;
      char* hex = CHexCodec::ToHexTrimmed(p + 1, 8);
      std::strcpy(value, hex);
      delete[] hex;
      at = uint16_t(at + 8);
      break;
    }
    case 10: case 11: case 12: case 13:
      if (left < 24) return 0;
      // The three doubles are packed into value as 24 raw bytes, which the caller must copy out
      // with memcpy.
      for (int i = 0; i < 3; ++i) {
        const double d = TakeDouble(m_block, &at);
        std::memcpy(value + 8 * i, &d, 8);
      }
      break;
    case 40: case 41: case 42: {
      if (left < 8) return 0;
      const double d = TakeDouble(m_block, &at);
      std::memcpy(value, &d, 8);
      break;
    }
    case 70:
      if (left < 2) return 0;
      Put16(reinterpret_cast<unsigned char*>(value), TakeShort(m_block, &at));
      break;
    case 71: {
      if (left < 4) return 0;
      const int32_t v = TakeLong(m_block, &at);
      std::memcpy(value, &v, 4);
      break;
    }
    default: {
      // An unknown code has no known length, so the walk cannot step over it and ends here.
      // Markers 81 to 88 hold 1 to 8 handle bytes and are all reported as 81, so callers test for
      // one code.
      if (k < 81 || k > 88) return 0;
      const int n = k - 80;
      if (left < n) return 0;
      char* hex = CHexCodec::ToHex(p + 1, n);
      // The first byte's leading zero is not part of the handle.
      const char* text = hex[0] == '0' && hex[1] ? hex + 1 : hex;
      std::strcpy(m_handleText, text);
      std::strcpy(value, text);
      delete[] hex;
      at = uint16_t(at + n);
      *code = 81;
      m_cursor = at;
      return 1;
    }
  }
  *code = short(k);
  m_cursor = at;
  return 1;
}

// Moves to the next application marker. On success the cursor stands just after it, so NextValue
// goes on with that application's data; with none left it returns to where it was. The returned
// text is the holder's own and is overwritten by the next marker walked.
const char* CEntityEED::SearchApp() {
  const uint16_t saved = m_cursor;
  short code;
  char value[kDxfValueSize];
  while (NextValue(&code, value)) {
    if (code == 81) return m_handleText;
  }
  m_cursor = saved;
  return nullptr;
}

const char* CEntityEED::NextApp() { return m_block ? SearchApp() : nullptr; }

const char* CEntityEED::FirstApp() {
  if (!m_block) return nullptr;
  const uint16_t saved = m_cursor;
  m_cursor = 0;
  const char* found = SearchApp();
  // SearchApp has put the cursor back to 0, its own starting point, so the position from before
  // this call must be restored here.
  if (!found) m_cursor = saved;
  return found;
}

// ---- Writing ------------------------------------------------------------------------

int CEntityEED::WriteDxf() {
  if (!m_block || !m_drawing) return 0;
  CR13Drawing* d = m_drawing;
  auto text = [d](short c, const char* t) { return d->WriteDxfGroup(c, t, short(std::strlen(t) + 1)); };
  short k;
  char v[kDxfValueSize];
  char b[kDxfValueSize];
  // Data of an application the APPID table cannot name is left out with it
  // (a 1001 group must name an application); lists are balanced within
  // each application, as readers require.
  bool skipping = true;
  int depth = 0;
  // Writes a "}" for each list still open and leaves depth at 0. After "{", "{", "}" one closing
  // brace is added.
  auto closeLists = [&]() {
    for (; depth > 0; --depth)
      if (!text(1002, "}")) return false;
    return true;
  };
  while (NextValue(&k, v)) {
    if (k == 81) {
      // Lists of the application before must be closed ahead of the new 1001 group, or their
      // braces would fall under the new name.
      if (!skipping && !closeLists()) return 0;
      const int app = d->FindAppidByHandle(v);
      const char* name = app >= 0 ? d->GetAppidNameAt(app) : nullptr;
      skipping = !name || !name[0];
      if (!skipping && !text(1001, name)) return 0;
      continue;
    }
    if (skipping) continue;
    int ok = 1;
    switch (k) {
      case 0: ok = text(1000, v); break;
      case 2:
        if (v[0] == '{') {
          ++depth;
        } else if (depth == 0) {
          break;  // a closing brace without its opening one
        } else {
          --depth;
        }
        ok = text(1002, v);
        break;
      case 3: {
        // The bytes go through unsigned char first; a signed char of 0x80 or more would otherwise
        // fill the high bits with ones.
        const int16_t index = int16_t(uint16_t(static_cast<unsigned char>(v[0]) | static_cast<unsigned char>(v[1]) << 8));
        const char* name = d->GetLayerNameAt(index);
        ok = text(1003, name ? name : "");
        break;
      }
      case 4: {
        const int n = static_cast<unsigned char>(v[0]);
        // Binary output takes the count byte and n bytes as they stand, zeros included; text
        // output needs them as 2n hexadecimal digits.
        if (d->GetBinaryDxf()) {
          ok = d->WriteDxfGroup(1004, v, short(n + 1));
        } else {
          char* hex = CHexCodec::ToHex(reinterpret_cast<unsigned char*>(v + 1), n);
          ok = text(1004, hex);
          delete[] hex;
        }
        break;
      }
      case 5: ok = text(1005, v); break;
      case 10: case 11: case 12: case 13: {
        double xyz[3];
        std::memcpy(xyz, v, 24);
        ok = d->WriteDxfPoint3(xyz[0], xyz[1], xyz[2], short(1000 + k));
        break;
      }
      case 40: case 41: case 42: {
        double r;
        std::memcpy(&r, v, 8);
        d->FormatDxfReal(r, b);
        ok = d->WriteDxfGroup(short(1000 + k), b, 8);
        break;
      }
      case 70:
        d->FormatDxfShort(int16_t(uint16_t(static_cast<unsigned char>(v[0]) | static_cast<unsigned char>(v[1]) << 8)), b);
        ok = d->WriteDxfGroup(1070, b, 2);
        break;
      case 71: {
        int32_t l;
        std::memcpy(&l, v, 4);
        d->FormatDxfLong(l, b);
        ok = d->WriteDxfGroup(1071, b, 4);
        break;
      }
      default: break;
    }
    if (!ok) return 0;
  }
  // While skipping, depth is already 0, because the lists were closed at the marker that started
  // the skipping.
  return skipping || closeLists() ? 1 : 0;
}

// ---- Fuzz entries -------------------------------------------------------------------

namespace kadwix_fuzz {
namespace {

// A drawing with three applications and two layers, for the walks to name.
class EedDrawing : public CR13Drawing {
 public:
  EedDrawing() : CR13Drawing(nullptr, 0) {}
  const char* FindAppidHandle(const char* name) override {
    const int i = FindName(name);
    return i >= 0 ? kApps[i].handle : nullptr;
  }
  int GetAppidRecordCount() override { return 3; }
  const char* GetAppidHandleAt(int i) override { return i >= 0 && i < 3 ? kApps[i].handle : nullptr; }
  const char* GetAppidNameAt(int i) override { return i >= 0 && i < 3 ? kApps[i].name : nullptr; }
  short FindLayerIndex(const char* name) override {
    return short(sjis::CompareNoCase(name, "0") == 0 ? 0 : sjis::CompareNoCase(name, "WALL") == 0 ? 1 : -1);
  }
  short FindLayerIndexByHandle(const char* handle) override {
    return short(std::strcmp(handle, "F") == 0 ? 0 : std::strcmp(handle, "2A") == 0 ? 1 : -1);
  }
  const char* GetLayerNameAt(int i) override { return i == 0 ? "0" : i == 1 ? "WALL" : nullptr; }

 private:
  struct App {
    const char* name;
    const char* handle;
  };
  // The handles take 1, 2 and 8 bytes, giving markers 81, 82 and 88; "123" also covers an odd
  // number of digits.
  static constexpr App kApps[3] = {{"ACAD", "12"}, {"TEKUMA", "123"}, {"LONG", "ABCDEF0123456789"}};
  static int FindName(const char* name) {
    for (int i = 0; i < 3; ++i)
      if (sjis::CompareNoCase(name, kApps[i].name) == 0) return i;
    return -1;
  }
};

// Walks every readable value, then the applications. FirstApp goes back to offset 0, so the second
// loop does not depend on where the first one stopped.
void Walk(const KDW_EedRef& ref, CR13Drawing* d) {
  CEntityEED e(ref, d);
  short k;
  char v[kDxfValueSize];
  while (e.NextValue(&k, v)) {
  }
  for (const char* a = e.FirstApp(); a; a = e.NextApp()) {
  }
}

}  // namespace

// Treats the input itself as a packed block, cut to 65535 bytes because the length has 16 bits.
// The bytes are only read, so the const_cast changes nothing in them.
int R13EedOne(const uint8_t* data, size_t size) {
  KDW_EedRef ref;
  ref.block = const_cast<unsigned char*>(data);
  ref.length = uint16_t(std::min<size_t>(size, kMaxBlock));
  // Both kinds are needed because a layer group is an 8-byte handle in one and a 2-byte index in
  // the other.
  for (int kind : {KDW_FILE_DWG, KDW_FILE_ASCII_DXF}) {
    EedDrawing d;
    d.SetFileKind(kind);
    Walk(ref, &d);
    fuzz::WithTempFile(nullptr, 0, [&](const std::string& path) {
      CDrawingFile out;
      if (!out.Create(winpath::ToWindows(path).c_str())) return;
      d.SetDrawingFile(&out);
      d.CBaseDrawing::SetBinaryDxf(kind == KDW_FILE_DWG);
      CEntityEED(ref, &d).WriteDxf();
      out.FlushWrite();
      out.CloseFile();
      // Detaches the file before out goes out of scope, since d lives on after this lambda.
      d.SetDrawingFile(nullptr);
    });
  }
  // Without a drawing, a layer group ends the walk.
  Walk(ref, nullptr);
  return 0;
}

// Treats the input as a DXF file and reads it once as text and once as binary, building and
// walking a block for each extended-data run.
int R13EedDxfOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    for (int kind : {KDW_FILE_ASCII_DXF, KDW_FILE_BINARY_DXF}) {
      EedDrawing d;
      auto* f = new CR13DrawingFile;
      if (!f->Open(winpath::ToWindows(path).c_str(), 0)) {
        // At this point f has not been handed to the drawing, so it must be deleted here.
        delete f;
        return;
      }
      d.SetInFile(f);
      d.SetFileKind(kind);
      // Steps over the 22-byte sentinel when the input has one; other input is read as binary
      // groups from its first byte.
      if (kind == KDW_FILE_BINARY_DXF && size >= 22 && std::memcmp(data, KDW_BinaryDxfSentinel, 22) == 0)
        f->SetPos(22, 0);
      short code;
      char value[kDxfValueSize];
      // Every extended-data run of the input, as an entity reader meets them.
      int groups = 0;
      bool more = d.ReadDxfGroup(&code, value) != 0;
      // The limit bounds the work on one input; a whole extended-data run counts as one step.
      while (more && ++groups < 100000) {
        if (code < 1000) {
          more = d.ReadDxfGroup(&code, value) != 0;
          continue;
        }
        CEntityEED e(value, code, &d);
        KDW_EedRef ref;
        // Code and value return holding the group that ended the run, so the loop tests it next
        // without another read.
        more = e.ReadDxf(&ref, &code, value) != 0;
        Walk(ref, &d);
        delete[] ref.block;
      }
    }
  });
  return 0;
}

}  // namespace kadwix_fuzz
