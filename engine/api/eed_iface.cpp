// Extended data: the stored item coding, and the cursor's walk and adds.
//
// Handles inside stored items (the application reference, layer and entity
// handles) are most significant byte first both ways, as a DWG file holds
// them; numbers are little-endian. A text item carries at most 255
// characters through the interface: longer stored texts are cut and always
// terminated, longer texts handed in are refused.
#include <cstring>

#include "engine/api/eed.h"
#include "engine/api/table_iface.h"
#include "engine/model/drawing.h"
#include "engine/model/strings.h"

namespace {

// The lookup hook is one variable shared by all cursors, not a cursor member. While it is null,
// RecordOf falls back to the table's own FindByHandle.
RWE_EedRecordFinder g_recordFinder = nullptr;

CRweObject* RecordOf(const CRweSymbolTable& t, RWE_HANDLE h) {
  return g_recordFinder ? g_recordFinder(t, h) : t.FindByHandle(h);
}

constexpr uint8_t kCodeText = 0;
constexpr uint8_t kCodeBrace = 2;
constexpr uint8_t kCodeLayer = 3;
constexpr uint8_t kCodeBinary = 4;
constexpr uint8_t kCodeHandle = 5;
constexpr uint8_t kCodePage = 30;  // the code-page byte of a text item
constexpr uint8_t kAppRef = 80;    // 80 + number of value bytes

// The first byte ends up highest: 01 2F with n = 2 gives 0x12F. With n above 8 the leading bytes
// would be shifted out of the 64 bits.
uint64_t GetBE(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}
void PutBE(uint8_t* p, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(v & 0xFF);
    v >>= 8;
  }
}
uint64_t GetLE(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
void PutLE(uint8_t* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) {
    p[i] = static_cast<uint8_t>(v & 0xFF);
    v >>= 8;
  }
}
double GetDouble(const uint8_t* p) {
  uint64_t bits = GetLE(p, 8);
  double d;
  // Copying the bits avoids reading a double through a byte pointer, which may be unaligned here
  // because items follow each other without padding.
  std::memcpy(&d, &bits, 8);
  return d;
}
void PutDouble(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PutLE(p, bits, 8);
}

// Length of a record's text, or -1 when it has no terminator within the
// 256 bytes.
int TextLength(const RWE_EED* rec) {
  // The scan stops at the array's size, so an unterminated text is detected without reading beyond
  // it.
  size_t n = strnlen(rec->value.text, sizeof rec->value.text);
  return n == sizeof rec->value.text ? -1 : static_cast<int>(n);
}

// An application name the interface accepts: terminated and not empty.
bool ValidAppName(const RWE_EED* rec) { return rec->code == RWE_EED_APPNAME && TextLength(rec) > 0; }

// The terminator is written at index n, at most RWE_EED_TEXT_MAX, so a longer name is cut. A null
// name leaves the text as it was, which is empty in a record ReadItem has just cleared.
void CopyText(RWE_EED* rec, const char* text) {
  if (!text) return;
  size_t n = strnlen(text, RWE_EED_TEXT_MAX);
  std::memcpy(rec->value.text, text, n);
  rec->value.text[n] = 0;
}

// Number of value bytes of a handle in an application reference.
int HandleBytes(RWE_HANDLE h) {
  // Starts at 1, so handle 0 still takes one byte; 0x2A5 takes two. The limit of 8 is tested
  // before the shift, since shifting a 64-bit value by 64 is undefined.
  int n = 1;
  while (n < 8 && (h >> (8 * n)) != 0) ++n;
  return n;
}

// Codes one data item (not an application name) into out; the count of
// bytes, or a negative error code.
int EncodeData(const RWE_EED* rec, uint8_t* out) {
  CRweDrawing* d = RWE_CurrentDrawing();
  switch (rec->code) {
    case RWE_EED_TEXT: {
      int n = TextLength(rec);
      if (n < 0 || n > RWE_EED_TEXT_MAX) return RWE_INVALID_PARAMETER;
      out[0] = kCodeText;
      // The length counts the characters only, not the code, the length itself or the code-page
      // byte. "AB" becomes 00 02 00 1E 41 42, and 6 is returned.
      PutLE(out + 1, static_cast<uint64_t>(n), 2);
      out[3] = kCodePage;
      std::memcpy(out + 4, rec->value.text, static_cast<size_t>(n));
      return 4 + n;
    }
    case RWE_EED_CONTROL: {
      const char* t = rec->value.text;
      // Exactly one brace is accepted. Checking t[1] refuses longer strings such as "{{", and an
      // empty text already fails on t[0].
      if ((t[0] != '{' && t[0] != '}') || t[1] != 0) return RWE_INVALID_PARAMETER;
      out[0] = kCodeBrace;
      out[1] = t[0] == '{' ? 0 : 1;
      return 2;
    }
    case RWE_EED_LAYER: {
      // The terminator is checked before the name reaches FindByName, which receives only a
      // pointer. Without a current drawing there is no layer table to resolve the name.
      if (TextLength(rec) < 0 || !d) return RWE_INVALID_PARAMETER;
      CRweObject* layer = d->layers.FindByName(rec->value.text);
      // Unlike an application name, an unknown layer is refused and not registered.
      if (!layer) return RWE_INVALID_PARAMETER;
      out[0] = kCodeLayer;
      // The item holds the layer's handle, not its name, so ReadItem reports whatever name the
      // layer record has at the time of reading.
      PutBE(out + 1, layer->handle, 8);
      return 9;
    }
    case RWE_EED_BINARY: {
      int16_t n = rec->value.binary.count;
      if (n < 0 || n > RWE_EED_BINARY_MAX) return RWE_INVALID_PARAMETER;
      out[0] = kCodeBinary;
      out[1] = static_cast<uint8_t>(n);
      std::memcpy(out + 2, rec->value.binary.bytes, static_cast<size_t>(n));
      return 2 + n;
    }
    case RWE_EED_HANDLE:
      out[0] = kCodeHandle;
      PutBE(out + 1, rec->value.handle, 8);
      return 9;
    case RWE_EED_POINT:
    case RWE_EED_WORLDPOS:
    case RWE_EED_WORLDDISP:
    case RWE_EED_WORLDDIR:
      // The stored code is the interface code less 1000, and ReadItem adds it back: a stored 11 is
      // read as 1011.
      out[0] = static_cast<uint8_t>(rec->code - 1000);
      PutDouble(out + 1, rec->value.point.x);
      PutDouble(out + 9, rec->value.point.y);
      PutDouble(out + 17, rec->value.point.z);
      return 25;
    case RWE_EED_REAL:
    case RWE_EED_DISTANCE:
    case RWE_EED_SCALE:
      out[0] = static_cast<uint8_t>(rec->code - 1000);
      PutDouble(out + 1, rec->value.real);
      return 9;
    case RWE_EED_INT16:
      out[0] = 70;
      // Going through the unsigned type keeps the bit pattern: -2 is stored as FE FF, and
      // ReadItem's cast to int16_t gives -2 again.
      PutLE(out + 1, static_cast<uint16_t>(rec->value.i16), 2);
      return 3;
    case RWE_EED_INT32:
      out[0] = 71;
      PutLE(out + 1, static_cast<uint32_t>(rec->value.i32), 4);
      return 5;
    default:
      // A code the interface does not know would write a group without a
      // value; it is refused.
      return RWE_INVALID_PARAMETER;
  }
}

// The APPID record of a name, registered when absent; null when it cannot
// be had.
CRweObject* AppidRecord(const char* name) {
  CRweDrawing* d = RWE_CurrentDrawing();
  if (!d) return nullptr;
  CRweObject* r = d->appids.FindByName(name);
  if (r) return r;
  RWE_APPID_TBL t{};
  t.name = name;
  t.flags = 4;
  if (d->appids.AddFromApi(&t) != RWE_OK) return nullptr;
  // AddFromApi reports only a status, so the new record is fetched by a second lookup.
  return d->appids.FindByName(name);
}

// Codes an application reference; the count of bytes.
int EncodeAppRef(const CRweObject* app, uint8_t* out) {
  int n = HandleBytes(app->handle);
  out[0] = static_cast<uint8_t>(kAppRef + n);
  PutBE(out + 1, app->handle, n);
  return 1 + n;
}

}  // namespace

void RWE_EedSetRecordFinder(RWE_EedRecordFinder finder) noexcept { g_recordFinder = finder; }

// Because this operator is noexcept, a null from the pool makes the new expression yield null
// without running a constructor. The null checks after "new CRweEedBlock" depend on that.
void* CRweEedBlock::operator new(size_t size) noexcept { return RWE_CurrentPoolAlloc(size); }

// Expects one whole item per call, code byte first, because the size accounting looks at data[0].
// On failure the block's bytes, length and capacity are unchanged.
bool CRweEedBlock::Append(const uint8_t* data, uint16_t count) noexcept {
  uint32_t need = uint32_t{length} + count;
  // The length is a 16-bit field, so a block ends at 65535 bytes; the sum is formed in 32 bits so
  // that it cannot wrap before this test.
  if (need > 0xFFFF) return false;
  if (need >= capacity) {
    // Growth leaves slack for small items: length 250 plus 10 bytes at capacity 256 needs 260 and
    // gets 250 + 256 = 506. Items over 255 bytes get their own size plus one.
    uint32_t cap = uint32_t{length} + (count > 255 ? uint32_t{count} + 1 : 256u);
    if (cap > 0xFFFF) cap = 0xFFFF;
    auto* nb = static_cast<uint8_t*>(RWE_CurrentPoolAlloc(cap));
    if (!nb) return false;
    if (length) std::memcpy(nb, bytes, length);
    // The array moves here, so pointers into the old bytes go stale. Positions in a block are
    // therefore kept as offsets, as offset_ and AppendPendingLayer do.
    bytes = nb;
    capacity = static_cast<uint16_t>(cap);
  }
  std::memcpy(bytes + length, data, count);
  length = static_cast<uint16_t>(need);
  // dataSize leaves out application references (codes 81 to 88), so it is smaller than length by
  // the size of the reference. This is why BindApp can shorten the reference without touching it.
  if (!(count > 0 && data[0] > kAppRef && data[0] <= kAppRef + 8)) dataSize += count;
  return true;
}

// The cursor starts on no block, so FirstApp or SelectApp has to come before reading data. head_
// points at the object's own list field, which lets a first block be linked straight into the
// object.
void CRweEedCursor::SetObject(CRweObject* o) noexcept {
  block_ = nullptr;
  offset_ = 0;
  owner_ = o;
  head_ = o ? &o->eed : nullptr;
  ownerHandle_ = o ? o->handle : 0;
}

// The walk continues only for the same address with the same handle. The handle is compared as
// well, so a different entity found at the same address starts afresh.
void CRweEedCursor::Bind(CRweEntity* e) noexcept {
  if (!owner_ || owner_ != e || !e || ownerHandle_ != e->handle) Reset(e);
}

uint32_t CRweEedCursor::CopyBytes(const uint8_t* source, void* destination, uint32_t room, uint32_t count) noexcept {
  uint32_t n = count < room ? count : room;
  if (n) std::memcpy(destination, source, n);
  return n;
}

// Decodes the item at offset_ and steps behind it. The record is cleared first, so unused fields
// read as zero. A value cut off by the block's end is mostly reported as RWE_OK with a zero value
// and the cursor at the end; a cut application reference is a coding error instead.
int32_t CRweEedCursor::ReadItem(RWE_EED* rec) noexcept {
  std::memset(rec, 0, sizeof *rec);
  CRweEedBlock* b = block_;
  if (!b || offset_ >= b->length) return RWE_EED_END;
  const uint8_t* p = b->bytes + offset_;
  const uint32_t left = b->length - offset_;  // the code byte included
  const uint8_t code = p[0];
  CRweDrawing* d = RWE_CurrentDrawing();

  // Takes n value bytes behind the code; false (the rest of the block
  // passed over) when they run past its end.
  auto take = [&](uint32_t n) {
    if (1 + n > left) {
      offset_ = b->length;
      return false;
    }
    offset_ += 1 + n;
    return true;
  };

  if (code == kCodeText) {
    if (left < 3) {
      offset_ = b->length;
      return RWE_EED_END;
    }
    uint32_t n = static_cast<uint32_t>(GetLE(p + 1, 2));
    // A stored length of 256 is still accepted and cut to 255 characters below; 257 or more is a
    // coding error, and the cursor stays on the item.
    if (n > 256) return RWE_EED_CODING;
    rec->code = RWE_EED_TEXT;
    if (!take(3 + n)) return RWE_OK;
    // Copying at most RWE_EED_TEXT_MAX bytes leaves the last byte of the cleared record at zero,
    // which terminates the text.
    CopyBytes(p + 4, rec->value.text, RWE_EED_TEXT_MAX, n);
    return RWE_OK;
  }
  if (code > kAppRef && code <= kAppRef + 8) {
    int n = code - kAppRef;
    if (static_cast<uint32_t>(1 + n) > left) {
      offset_ = b->length;
      return RWE_EED_CODING;
    }
    RWE_HANDLE h = GetBE(p + 1, n);
    CRweObject* app = d ? RecordOf(d->appids, h) : nullptr;
    // Returning before offset_ moves keeps the cursor on a reference whose record cannot be found,
    // so a repeated read meets the same item.
    if (!app) return RWE_EED_CODING;
    offset_ += 1 + n;
    rec->code = RWE_EED_APPNAME;
    CopyText(rec, app->name);
    return RWE_OK;
  }
  switch (code) {
    case kCodeBrace:
      rec->code = RWE_EED_CONTROL;
      // Byte 0 opens and any other value closes, although EncodeData writes only 0 or 1.
      if (take(1)) rec->value.text[0] = p[1] == 0 ? '{' : '}';
      return RWE_OK;
    case kCodeLayer: {
      if (left < 9) {
        rec->code = RWE_EED_LAYER;
        offset_ = b->length;
        return RWE_OK;
      }
      CRweObject* layer = d ? RecordOf(d->layers, GetBE(p + 1, 8)) : nullptr;
      if (!layer) return RWE_EED_CODING;
      offset_ += 9;
      rec->code = RWE_EED_LAYER;
      CopyText(rec, layer->name);
      return RWE_OK;
    }
    case kCodeBinary: {
      if (left < 2) {
        rec->code = RWE_EED_BINARY;
        offset_ = b->length;
        return RWE_OK;
      }
      uint8_t n = p[1];
      if (n > RWE_EED_BINARY_MAX) return RWE_EED_CODING;
      rec->code = RWE_EED_BINARY;
      if (!take(1u + n)) return RWE_OK;
      // The count is set only once the bytes are known to be present, so a truncated item reports
      // zero bytes.
      rec->value.binary.count = n;
      CopyBytes(p + 2, rec->value.binary.bytes, RWE_EED_BINARY_MAX, n);
      return RWE_OK;
    }
    case kCodeHandle:
      rec->code = RWE_EED_HANDLE;
      if (take(8)) rec->value.handle = GetBE(p + 1, 8);
      return RWE_OK;
    case 10:
    case 11:
    case 12:
    case 13:
      rec->code = static_cast<int16_t>(1000 + code);
      if (take(24)) {
        rec->value.point.x = GetDouble(p + 1);
        rec->value.point.y = GetDouble(p + 9);
        rec->value.point.z = GetDouble(p + 17);
      }
      return RWE_OK;
    case 40:
    case 41:
    case 42:
      rec->code = static_cast<int16_t>(1000 + code);
      if (take(8)) rec->value.real = GetDouble(p + 1);
      return RWE_OK;
    case 70:
      rec->code = RWE_EED_INT16;
      if (take(2)) rec->value.i16 = static_cast<int16_t>(GetLE(p + 1, 2));
      return RWE_OK;
    case 71:
      rec->code = RWE_EED_INT32;
      if (take(4)) rec->value.i32 = static_cast<int32_t>(GetLE(p + 1, 4));
      return RWE_OK;
    default: return RWE_EED_CODING;
  }
}

// Makes b the current block even when the read fails. A block has to begin with an application
// reference; any other first item is answered with RWE_EED_CODING.
int32_t CRweEedCursor::ReadAppOfBlock(CRweEedBlock* b, RWE_EED* rec) noexcept {
  block_ = b;
  offset_ = 0;
  int32_t r = ReadItem(rec);
  if (r == RWE_EED_CODING) return r;
  return rec->code == RWE_EED_APPNAME && r == RWE_OK ? RWE_OK : RWE_EED_CODING;
}

int32_t CRweEedCursor::FirstApp(RWE_EED* rec) noexcept {
  if (!HasData()) return RWE_NO_EED;
  return ReadAppOfBlock(*head_, rec);
}

int32_t CRweEedCursor::NextApp(RWE_EED* rec) noexcept {
  if (!block_) return RWE_API_CALL_ERROR;
  if (!block_->next) return RWE_LAST_EED_APP;
  return ReadAppOfBlock(block_->next, rec);
}

int32_t CRweEedCursor::SelectApp(const RWE_EED* rec) noexcept {
  if (!HasData()) return RWE_NO_EED;
  if (!ValidAppName(rec)) return RWE_INVALID_PARAMETER;
  RWE_EED app;
  // ReadAppOfBlock moves the cursor for each block tried, so the old position is saved and put
  // back when no name matches. Blocks that cannot be read are passed over.
  CRweEedBlock* keepBlock = block_;
  uint32_t keepOffset = offset_;
  for (CRweEedBlock* b = *head_; b; b = b->next) {
    if (ReadAppOfBlock(b, &app) == RWE_OK && RWE_StrCmpNoCase(app.value.text, rec->value.text) == 0)
      return RWE_OK;  // the cursor stands behind the application item
  }
  block_ = keepBlock;
  offset_ = keepOffset;
  return RWE_EED_APP_NOT_FOUND;
}

int32_t CRweEedCursor::FirstData(RWE_EED* rec) noexcept {
  if (!block_) return RWE_API_CALL_ERROR;
  RWE_EED app;
  // Reading the application item again rewinds to the block's start and leaves the cursor on the
  // first data item. It goes into a local record so that the caller's receives only data.
  int32_t r = ReadAppOfBlock(block_, &app);
  if (r != RWE_OK) {
    std::memset(rec, 0, sizeof *rec);
    return r;
  }
  return ReadItem(rec);
}

int32_t CRweEedCursor::NextData(RWE_EED* rec) noexcept {
  // Offset 0 means the application item has not been passed, so there is no data position to
  // continue from.
  if (!block_ || offset_ == 0) return RWE_API_CALL_ERROR;
  return ReadItem(rec);
}

int32_t CRweEedCursor::AppendItem(const RWE_EED* rec, int newBlock) noexcept {
  if (!rec) return RWE_INVALID_PARAMETER;
  if (!head_) return RWE_API_CALL_ERROR;
  uint8_t item[300];
  int n;
  if (rec->code == RWE_EED_APPNAME) {
    // An application name opens a block, and only a new one.
    if (!newBlock) return RWE_API_CALL_ERROR;
    if (!ValidAppName(rec)) return RWE_INVALID_PARAMETER;
    CRweObject* app = AppidRecord(rec->value.text);
    if (!app) return 1;
    n = EncodeAppRef(app, item);
  } else {
    if (newBlock) return RWE_API_CALL_ERROR;
    if (!block_) return RWE_API_CALL_ERROR;
    n = EncodeData(rec, item);
    if (n < 0) return n;
  }
  if (newBlock) {
    auto* b = new CRweEedBlock;
    if (!b) return RWE_BAD_EED_VALUE;
    LinkBehindCurrent(b);
    offset_ = 0;
  }
  if (!block_->Append(item, static_cast<uint16_t>(n))) return RWE_BAD_EED_VALUE;
  // Only a cursor at the block's start is moved. After a new 3-byte reference it stands at 3 and
  // stays there while data is appended, so NextData then returns those items from the first one
  // on.
  if (offset_ == 0) offset_ = block_->length;
  return RWE_OK;
}

// A new block goes behind the current one (behind the last when the cursor
// stands on none) and becomes current.
void CRweEedCursor::LinkBehindCurrent(CRweEedBlock* b) noexcept {
  if (!*head_) {
    *head_ = b;
  } else {
    CRweEedBlock* after = block_;
    if (!after)
      for (after = *head_; after->next; after = after->next) {
      }
    b->next = after->next;
    after->next = b;
  }
  block_ = b;
}

CRweEedBlock* CRweEedCursor::OpenPendingBlock() noexcept {
  if (!head_) return nullptr;
  // The placeholder has the longest form, code 88 with eight zero bytes, so that the real
  // reference can later replace it without the block growing.
  uint8_t ref[9] = {static_cast<uint8_t>(kAppRef + 8)};
  auto* b = new CRweEedBlock;
  if (!b || !b->Append(ref, sizeof ref)) return nullptr;
  // Appended behind the current block, as AppendItem does.
  LinkBehindCurrent(b);
  offset_ = b->length;
  return b;
}

bool CRweEedCursor::BindApp(CRweEedBlock* b, const char* name) noexcept {
  // Only a reference in the 8-byte form is replaced; a block already bound to a shorter one is
  // refused.
  if (!b || b->length < 9 || b->bytes[0] != kAppRef + 8) return false;
  CRweObject* app = AppidRecord(name);
  if (!app) return false;
  uint8_t ref[9];
  int n = EncodeAppRef(app, ref);
  // The real reference is never longer than the placeholder.
  std::memmove(b->bytes + n, b->bytes + 9, size_t(b->length - 9));
  std::memcpy(b->bytes, ref, size_t(n));
  // For handle 0x2A5 the reference is 3 bytes long, so the items move from offset 9 to 3 and the
  // block shrinks by 6. Offsets taken earlier in this block no longer match afterwards.
  b->length = static_cast<uint16_t>(b->length - (9 - n));
  return true;
}

CRweEedBlock* CRweEedCursor::AppendPendingLayer(uint32_t* offset) noexcept {
  if (!head_ || !block_) return nullptr;
  uint8_t item[9] = {kCodeLayer};
  // The item will start at the old length. The offset handed back counts from the block's start,
  // placeholder included, and holds only while the bytes before it keep their size.
  uint32_t at = block_->length;
  if (!block_->Append(item, sizeof item)) return nullptr;
  *offset = at;
  return block_;
}

void CRweEedCursor::BindLayer(CRweEedBlock* b, uint32_t offset, RWE_HANDLE layer) noexcept {
  // The length and code checks make a null block, or an offset that does not lead to a whole layer
  // item, a silent no-op.
  if (b && offset + 9 <= b->length && b->bytes[offset] == kCodeLayer) PutBE(b->bytes + offset + 1, layer, 8);
}

int32_t CRweEedCursor::AddApp(const RWE_EED* app, const RWE_EED* data) noexcept {
  if (!app || !data || !head_) return RWE_INVALID_PARAMETER;
  if (!ValidAppName(app) || data->code == RWE_EED_APPNAME) return RWE_INVALID_PARAMETER;
  // The data item is coded before anything changes, so that a refused
  // item leaves the extended data as it was.
  uint8_t item[300];
  int n = EncodeData(data, item);
  if (n < 0) return n;

  RWE_EED name;
  for (CRweEedBlock* b = *head_; b; b = b->next) {
    // A match leaves the cursor behind the application item of the existing block, and the new
    // data goes after the items already there.
    if (ReadAppOfBlock(b, &name) == RWE_OK && RWE_StrCmpNoCase(name.value.text, app->value.text) == 0) {
      if (!b->Append(item, static_cast<uint16_t>(n))) return RWE_BAD_EED_VALUE;
      return RWE_OK;
    }
  }
  CRweObject* appRec = AppidRecord(app->value.text);
  if (!appRec) return RWE_INVALID_PARAMETER;
  uint8_t ref[9];
  int rn = EncodeAppRef(appRec, ref);
  auto* b = new CRweEedBlock;
  // Both items are appended before the block is linked, so a failure here leaves the object's list
  // unchanged. The block then goes to the end of the list, not behind the current one as in
  // AppendItem.
  if (!b || !b->Append(ref, static_cast<uint16_t>(rn)) || !b->Append(item, static_cast<uint16_t>(n)))
    return RWE_BAD_EED_VALUE;
  if (!*head_) {
    *head_ = b;
  } else {
    CRweEedBlock* last = *head_;
    while (last->next) last = last->next;
    last->next = b;
  }
  block_ = b;
  // The cursor stands behind the reference, so NextData returns the item just added.
  offset_ = static_cast<uint32_t>(rn);
  return RWE_OK;
}
