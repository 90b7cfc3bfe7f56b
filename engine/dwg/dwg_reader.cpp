// The R13 to R2000 file structure: object map, classes, control objects,
// table records, block records and the entity chains.
#include "engine/dwg/dwg_reader.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>

#include "engine/api/registry.h"
#include "engine/dxf/bitreader.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

namespace {
void* PoolText(size_t n) { return RWE_CurrentPoolAlloc(n); }

// Object types of the file that this reader looks at.
enum : int16_t {
  kText = 1,
  kBlock = 4,
  kEndblk = 5,
  kArc = 17,
  kCircle = 18,
  kLine = 19,
  kPoint = 27,
  k3dFace = 28,
  kSolid = 31,
  kTrace = 32,
  kBlockRecord = 49,
};

// The seven dimension kinds, types 20 to 26; the model numbers the two
// angular ones the other way round.
bool IsDimension(int16_t type) { return type >= 20 && type <= 26; }
int32_t DimensionKind(int16_t type) {
  return type == 23 ? RWE_DIM_ANGULAR3P : type == 24 ? RWE_DIM_ANGULAR2L : int32_t(type);
}

// The kinds decoded ahead of their chains: those built here that are no
// part of a block's frame.
bool DecodedAhead(int16_t type) {
  return type == kLine || type == kCircle || type == kArc || type == kPoint || type == kText || type == kSolid ||
         type == kTrace || type == k3dFace;
}
}  // namespace

size_t CRweDwgReader::decodeAheadMin = 4096;
size_t CRweDwgReader::decodeAheadRun = 2048;

CRweDwgReader::CRweDwgReader(CRweDrawing* d, const uint8_t* data, size_t size) : d_(d), bits_(data, size) {}

// Inline where the chains count their objects; the abort flag (an atomic
// exchange) and the callback every 64 objects and at each step the
// callback reports, not for every object.
inline void CRweDwgReader::Tick() {
  ++objectsRead_;
  d_->progressRead = objectsRead_;
  if (objectsRead_ > d_->progressTotal) d_->progressTotal = objectsRead_ + 100;
  if (__builtin_expect(objectsRead_ >= nextTick_, 0)) TickSlow();
}

void CRweDwgReader::TickSlow() {
  d_->ProgressTick();
  const uint32_t step = d_->progressStep;
  nextTick_ = (objectsRead_ | 63) + 1;
  if (step) nextTick_ = std::min(nextTick_, (objectsRead_ / step + 1) * step);
}

// --- object map ------------------------------------------------------------

bool CRweDwgReader::ReadObjectMap() {
  Need(0, 64);
  bits_.SeekFilePos(44);
  const uint32_t seeker = bits_.ReadRawLong();
  const uint32_t size = bits_.ReadRawLong();
  if (seeker >= bits_.FileSize()) return false;
  if (uint64_t(seeker) + size > bits_.FileSize()) d_->ReadError(RWE_HEADER_CORRUPTED, nullptr);
  const size_t end = std::min<uint64_t>(uint64_t(seeker) + size, bits_.FileSize());
  // A damaged pair's modular bytes may go on to the file's end.
  Need(seeker, bits_.FileSize());
  bits_.SeekFilePos(seeker);
  map_.clear();
  // Each entry takes at least two bytes of the map: room for all at once,
  // where growing the list copied it again and again.
  map_.reserve((end - bits_.BytePos()) / 2);
  while (bits_.BytePos() + 2 <= end) {
    const uint32_t hi = bits_.ReadRawChar();
    const uint32_t sectionSize = hi * 256 + bits_.ReadRawChar();
    if (sectionSize <= 2) {
      // The closing empty section (or a damaged one): its CRC, and the
      // map ends there.
      bits_.SeekFilePos(std::min(bits_.BytePos() + 2, bits_.FileSize()));
      break;
    }
    const size_t sectionEnd = std::min(bits_.BytePos() + sectionSize - 2, end);
    RWE_HANDLE handle = 0;
    int64_t offset = 0;
    // The position in a local (the entries stored would otherwise make
    // the cursor's be loaded again for every pair).
    const uint8_t* const data = bits_.Data();
    const size_t fileSize = bits_.FileSize();
    size_t pos = bits_.BytePos();
    while (pos < sectionEnd) {
      // Most pairs are a byte or two each: read in place while both lie
      // well inside the section.
      const uint8_t* p = data + pos;
      if (pos + 4 <= sectionEnd && p[0] < 0x80 && (p[1] < 0x80 || p[2] < 0x80)) {
        // A handle step of one byte and an offset step of one or two (an
        // object's size mostly lies about 64 bytes, so either comes as
        // often): taken without a branch on which.
        const uint32_t b1 = p[1], b2 = p[2];
        const uint32_t two = b1 >> 7;
        const uint32_t last = two ? b2 : b1;
        const int64_t v = int64_t(two ? (b1 & 0x7F) | (b2 & 0x3F) << 7 : b1 & 0x3F);
        handle += p[0];
        offset += (last & 0x40) ? -v : v;
        pos += 2 + two;
      } else if (pos + 9 <= sectionEnd && p[0] < 0x80 && (p[1] < 0x80 || p[2] < 0x80 || p[3] < 0x80 || p[4] < 0x80)) {
        // A handle step of one byte, an offset step of up to four (objects
        // that lie out of order in the file, whose steps take two to four
        // bytes at random): the step's bytes from one load, its length from
        // the first without a continuation bit, no branch on either.
        // The step's bytes, the first lowest; the index of its last (0 to 3).
        uint64_t w;
        std::memcpy(&w, p + 1, 8);
        const unsigned last = unsigned(__builtin_ctzll(~w & 0x80808080u)) >> 3;
        // Seven bits of each byte side by side; of the last byte six, its
        // seventh the sign.
        const uint64_t groups =
            (w & 0x7F) | ((w >> 1) & (0x7Full << 7)) | ((w >> 2) & (0x7Full << 14)) | ((w >> 3) & (0x7Full << 21));
        const int64_t v = int64_t(groups & ((uint64_t(1) << (7 * last + 6)) - 1));
        const int64_t negative = int64_t((w >> (8 * last + 6)) & 1);
        handle += p[0];
        offset += (v ^ -negative) + negative;
        pos += last + 2;
      } else if (pos + 6 <= sectionEnd && p[0] < 0x80 && (p[1] < 0x80 || p[2] < 0x80 || p[3] < 0x80 || p[4] < 0x80)) {
        // The same near the section's end, byte by byte.
        size_t k = 1;
        int64_t v = 0;
        for (; p[k] >= 0x80; ++k) v |= int64_t(p[k] & 0x7F) << (7 * (k - 1));
        v |= int64_t(p[k] & 0x3F) << (7 * (k - 1));
        handle += p[0];
        offset += (p[k] & 0x40) ? -v : v;
        pos += k + 1;
      } else {
        bits_.SeekFilePos(pos);
        handle += bits_.ReadModularCharU64(nullptr);
        offset += bits_.ReadModularChar(nullptr);
        pos = bits_.BytePos();
      }
      if (offset >= 0 && uint64_t(offset) < fileSize) {
        // Stored field by field: an entry made whole on the stack and
        // copied was loaded before its two stores could pass to the load.
        MapEntry& m = map_.emplace_back();
        m.handle = handle;
        m.offset = uint32_t(offset);
        m.visited = 0;
      }
    }
    bits_.SeekFilePos(std::min(sectionEnd + 2, bits_.FileSize()));  // past the CRC
  }
  // Ordered by handle for the lookups (a file's map is mostly in order
  // already); a handle given twice keeps its last offset.
  // Mostly each handle is above the one before: then one look does.
  size_t first = map_.empty() ? 0 : 1;
  while (first < map_.size() && map_[first - 1].handle < map_[first].handle) ++first;
  if (first < map_.size()) {
    auto byHandle = [](const MapEntry& a, const MapEntry& b) { return a.handle < b.handle; };
    if (!std::is_sorted(map_.begin(), map_.end(), byHandle)) std::stable_sort(map_.begin(), map_.end(), byHandle);
    // Up to the first handle given twice the entries stay where they are.
    first = 1;
    while (first < map_.size() && map_[first - 1].handle != map_[first].handle) ++first;
  }
  size_t kept = first;
  for (size_t i = first; i < map_.size(); ++i) {
    if (kept && map_[kept - 1].handle == map_[i].handle)
      map_[kept - 1] = map_[i];
    else
      map_[kept++] = map_[i];
  }
  map_.resize(kept);
  if (!map_.empty()) d_->PassHandle(map_.back().handle);
  // Objects lying out of the file's order are read from the whole file,
  // brought in at once (through a window each would be a read of its own).
  if (source_ && source_->Windowed() && map_.size() > 64) {
    size_t descents = 0;
    for (size_t i = 1; i < map_.size(); ++i) descents += map_[i].offset < map_[i - 1].offset;
    if (descents >= map_.size() / 32) Need(0, bits_.FileSize());
  }
  d_->progressTotal = uint32_t(map_.size());
  d_->progressStep = d_->progressTotal / 20 <= 1 ? 10 : d_->progressTotal / 20;
  return true;
}

bool CRweDwgReader::Find(RWE_HANDLE h, size_t* offset, size_t* index) const {
  // A chain's next entity is mostly the next entry of the map.
  if (index && *index + 1 < map_.size() && map_[*index + 1].handle == h) {
    *offset = map_[++*index].offset;
    return true;
  }
  auto it = std::lower_bound(map_.begin(), map_.end(), h, [](const MapEntry& e, RWE_HANDLE v) { return e.handle < v; });
  if (it == map_.end() || it->handle != h) return false;
  *offset = it->offset;
  if (index) *index = size_t(it - map_.begin());
  return true;
}

// --- classes ---------------------------------------------------------------

void CRweDwgReader::ReadClasses() {
  Need(0, 64);
  bits_.SeekFilePos(35);
  const uint32_t seeker = bits_.ReadRawLong();
  const uint32_t size = bits_.ReadRawLong();
  if (uint64_t(seeker) + 20 > bits_.FileSize()) return;
  Need(seeker, seeker + 20);
  bits_.SeekFilePos(seeker + 16);
  const uint32_t dataSize = bits_.ReadRawLong();
  const size_t start = seeker + 20;
  size_t end = std::min<uint64_t>(uint64_t(start) + dataSize, bits_.FileSize());
  if (size && uint64_t(seeker) + size < end) end = seeker + size;
  Need(start, end + kLoadSlack);
  bits_.BeginBits(start, end);
  CRweClassList& list = d_->classes;
  int16_t number = 500;
  while (bits_.BitsLeft() >= 8 * 8 && !bits_.Overrun()) {
    number = bits_.ReadBitShort();
    const int16_t proxy = bits_.ReadBitShort();
    const char* app = bits_.ReadText(PoolText);
    const char* cls = bits_.ReadText(PoolText);
    const char* dxf = bits_.ReadText(PoolText);
    const uint8_t zombie = uint8_t(bits_.ReadBit());
    const int16_t item = bits_.ReadBitShort();
    if (bits_.Overrun() || !cls) break;
    static const char* const kBuiltin[] = {"AcDbLWPOLYLINE", "AcDbOLE2FRAME", "AcDbRasterImage", "AcDbPOLYLINE",
                                           "AcDbHATCH"};
    bool placed = false;
    for (int i = 0; i < 5 && !placed; ++i)
      if (RWE_StrCmpNoCase(cls, kBuiltin[i]) == 0) {
        list.builtin[i].Set(cls, number, app, dxf, proxy, zombie, item);
        placed = true;
      }
    if (!placed && !list.Add(cls, number, app, dxf, proxy, zombie, item)) throw CRweFailure(kRweOutOfMemory);
    ++number;
  }
  list.nextNumber = number;
}

// --- control objects and tables ---------------------------------------------

int32_t CRweDwgReader::ReadControl(RWE_HANDLE h, std::vector<RWE_HANDLE>* entries) {
  entries->clear();
  size_t offset = 0;
  if (!Find(h, &offset)) return 0;
  if (!BeginObject(offset)) return RWE_DWG_OBJECT_ERROR;
  const int16_t type = objectType;
  if (r2000_) {
    bits_.ReadLong();  // size in bits
    bits_.SkipHandle();
    ReadEed(nullptr);
  } else {
    bits_.SkipHandle();
    ReadEed(nullptr);
    bits_.ReadLong();
  }
  int32_t reactors = r2000_ ? bits_.ReadBitLong() : bits_.ReadBitShort();
  int32_t count = 0;
  if (type == 68 && r2000_) {  // the dimension-style control
    count = bits_.ReadBitShort();
    bits_.ReadChar();
  } else {
    count = bits_.ReadBitLong();
  }
  // A count is bounded by what the object can hold (each handle one byte
  // at least), so a damaged one asks for no more than the file has.
  if (count < 0 || size_t(count) > bits_.BitsLeft() / 8) count = int32_t(bits_.BitsLeft() / 8);
  bits_.SkipHandle();  // parent
  if (reactors > 0 && size_t(reactors) <= bits_.BitsLeft() / 8)
    for (int32_t i = 0; i < reactors; ++i) bits_.SkipHandle();
  bits_.SkipHandle();  // extension dictionary
  for (int32_t i = 0; i < count && !bits_.Overrun(); ++i) entries->push_back(bits_.ReadHandleValue());
  if (type == 56 || type == 48) {
    // The block and linetype controls name two more records after theirs.
    RWE_HANDLE a = bits_.ReadHandleValue(), b = bits_.ReadHandleValue();
    if (!bits_.Overrun()) entries->push_back(a), entries->push_back(b);
  }
  return int32_t(entries->size());
}

void CRweDwgReader::ReadEed(CRweEedBlock** head) {
  CRweEedBlock* last = nullptr;
  for (;;) {
    int32_t size = bits_.ReadBitShort();
    if (size == 0 || bits_.Overrun()) return;
    if (size == -1) size = 256;
    if (size < 0) size &= 0xFFFF;
    // The application handle and the data lie inside the object.
    const uint8_t first = bits_.ReadChar();
    const int32_t appBytes = first >= 0x50 && first <= 0x58 ? first - 0x50 : 0;
    const size_t length = size_t(size) + size_t(appBytes) + 1;
    if ((length - 1) * 8 > bits_.BitsLeft()) {
      bits_.SetBitPos(bits_.BitEnd() + 1);  // overrun: the object is damaged
      return;
    }
    if (!head || length > 65535) {
      bits_.SkipBits(length - 1, 0);
      continue;
    }
    auto* b = new CRweEedBlock;
    uint8_t* bytes = b ? static_cast<uint8_t*>(RWE_CurrentPoolAlloc(length + 1)) : nullptr;
    if (!bytes) throw CRweFailure(kRweOutOfMemory);
    bytes[0] = first;
    for (size_t i = 1; i < length; ++i) bytes[i] = bits_.ReadChar();
    b->bytes = bytes;
    b->length = uint16_t(length);
    b->capacity = uint16_t(length + 1);
    b->dataSize = uint16_t(size);
    if (last)
      last->next = b;
    else
      *head = b;
    last = b;
  }
}

void CRweDwgReader::ReadReactors(int32_t count, int32_t* outCount, RWE_HANDLE** out) {
  if (count <= 0) return;
  if (size_t(count) > bits_.BitsLeft() / 8) {
    bits_.SetBitPos(bits_.BitEnd() + 1);
    return;
  }
  auto* a = static_cast<RWE_HANDLE*>(RWE_CurrentPoolAlloc(sizeof(RWE_HANDLE) * size_t(count)));
  if (!a) throw CRweFailure(kRweOutOfMemory);
  for (int32_t i = 0; i < count; ++i) a[i] = bits_.ReadHandleValue();
  if (out) *out = a;
  if (outCount) *outCount = count;
}

void CRweDwgReader::ReadRecordFlags(CRweObject* r) {
  r->flags = int16_t(64 * bits_.ReadBit());
  r->xrefIndex = int16_t(bits_.ReadBitShort() - 1);
  r->flags |= int16_t(16 * bits_.ReadBit());
}

void CRweDwgReader::RecordHead(CRweObject* r, bool dimstyle) {
  if (r2000_) {
    bits_.ReadLong();
    r->handle = bits_.ReadHandleValue();
    ReadEed(&r->eed);
    r->reactorCount = bits_.ReadBitLong();
  } else {
    r->handle = bits_.ReadHandleValue();
    ReadEed(&r->eed);
    bits_.ReadLong();
    r->reactorCount = dimstyle ? bits_.ReadBitLong() : bits_.ReadBitShort();
  }
  r->name = bits_.ReadText(PoolText);
  if (!r->name) r->name = d_->CopyText("");
}

void CRweDwgReader::RecordTail(CRweObject* r) {
  bits_.SkipHandle();  // the control object
  int32_t n = r->reactorCount;
  r->reactorCount = 0;
  ReadReactors(n, &r->reactorCount, &r->reactors);
}

template <class Table, class Fill>
void CRweDwgReader::ReadTable(Table& table, RWE_HANDLE control, Fill fill) {
  table.handle = control;
  std::vector<RWE_HANDLE> entries;
  if (ReadControl(control, &entries) < 1) return;
  for (RWE_HANDLE h : entries) {
    size_t offset = 0;
    if (!Find(h, &offset)) continue;
    if (!BeginObject(offset)) break;
    auto* r = static_cast<decltype(fill(nullptr))>(table.NewRecord());
    if (!r) throw CRweFailure(kRweOutOfMemory);
    fill(r);
    if (bits_.Overrun()) continue;  // a record that does not fit its object is left out
    if (!r->handle) r->handle = h;
    // Records of a repeated handle are kept once.
    if (table.FindByHandle(r->handle)) continue;
    if (table.AddRecord(r, 0) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
    if (d_->handleMap->Add(&r->handle, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
  }
  objectsRead_ += uint32_t(table.count);
  Tick();
}

void CRweDwgReader::ReadTables() {
  CRweHeader& h = d_->header;
  // Layers.
  ReadTable(d_->layers, h.LAYERCTRL, [this](CRweLayerRecord* r) {
    if (!r) return r;
    RecordHead(r);
    int16_t off = 0;
    r->flags = 0;
    if (r2000_) {
      bits_.ReadBit();  // 64-flag
      r->xrefIndex = int16_t(bits_.ReadBitShort() - 1);
      if (r->xrefIndex != -1) r->flags |= 48;
      r->flags |= int16_t(16 * bits_.ReadBit());
      const uint32_t kind = bits_.ReadBits(2);
      int16_t index = int16_t(bits_.ReadBits(3));
      r->plot = int16_t(bits_.ReadBit());
      r->flags |= int16_t(4 * bits_.ReadBit());
      r->flags |= int16_t(2 * bits_.ReadBit());
      off = int16_t(bits_.ReadBit());
      r->flags |= int16_t(bits_.ReadBit());
      if (kind == 0) {  // the two-byte form
        r->value3 = int16_t(bits_.ReadBits(6));
        index = int16_t(index | 16 * bits_.ReadBit());
        index = int16_t(index | 8 * bits_.ReadBit());
      }
      r->lineweightIndex = index;
      r->lineweight = RWE_LineWeightFromIndex(index);
      r->color = bits_.ReadBitShort();
      if (off && r->color > 0) r->color = int16_t(-r->color);
    } else {
      ReadRecordFlags(r);
      r->flags |= int16_t(bits_.ReadBit());
      off = int16_t(bits_.ReadBit());
      r->flags |= int16_t(2 * bits_.ReadBit());
      r->flags |= int16_t(4 * bits_.ReadBit());
      r->color = bits_.ReadBitShort();
      if (off) r->color = int16_t(-r->color);
    }
    RecordTail(r);
    if (r2000_) {
      bits_.SkipHandle();  // extension dictionary
      bits_.SkipHandle();  // external-reference block
      r->plotStyle = bits_.ReadHandleValue();
    } else {
      bits_.SkipHandle();
      bits_.SkipHandle();
    }
    r->ltype = bits_.ReadHandleValue();
    return r;
  });
  if (d_->layers.count == 0) throw CRweFailure("Corrupted Drawing file");
  // Text styles.
  ReadTable(d_->styles, h.STYLECTRL, [this](CRweStyleRecord* r) {
    if (!r) return r;
    RecordHead(r);
    ReadRecordFlags(r);
    r->flags |= int16_t(bits_.ReadBit());
    r->flags |= int16_t(4 * bits_.ReadBit());
    r->fixedHeight = bits_.ReadBitDouble();
    r->widthFactor = bits_.ReadBitDouble();
    r->oblique = bits_.ReadBitDouble();
    r->generation = int8_t(bits_.ReadChar());
    r->lastHeight = bits_.ReadBitDouble();
    r->font = bits_.ReadText(PoolText);
    r->bigFont = bits_.ReadText(PoolText);
    RecordTail(r);
    return r;
  });
  // Linetypes: the control's entries, then BYLAYER and BYBLOCK.
  ReadTable(d_->ltypes, h.LTYPECTRL, [this](CRweLtypeRecord* r) {
    if (!r) return r;
    RecordHead(r);
    if (r2000_) {
      bits_.ReadBit();
      r->xrefIndex = int16_t(bits_.ReadBitShort() - 1);
      if (r->xrefIndex == 0) r->flags = 32;
    } else {
      r->flags = int16_t(64 * bits_.ReadBit());
      r->xrefIndex = int16_t(bits_.ReadBitShort() - 1);
    }
    r->flags |= int16_t(16 * bits_.ReadBit());
    r->description = bits_.ReadText(PoolText);
    r->patternLength = bits_.ReadBitDouble();
    r->alignment = int8_t(bits_.ReadChar());
    r->dashCount = bits_.ReadChar();
    if (r->dashCount) {
      r->dashes = static_cast<CRweDash*>(RWE_CurrentPoolAlloc(sizeof(CRweDash) * r->dashCount));
      r->dashStyles = static_cast<RWE_HANDLE*>(RWE_CurrentPoolAlloc(sizeof(RWE_HANDLE) * r->dashCount));
      if (!r->dashes || !r->dashStyles) throw CRweFailure(kRweOutOfMemory);
      for (int i = 0; i < r->dashCount; ++i) {
        CRweDash& dash = r->dashes[i];
        dash.length = bits_.ReadBitDouble();
        dash.shapeNumber = bits_.ReadBitShort();
        dash.xOffset = bits_.ReadDouble();
        dash.yOffset = bits_.ReadDouble();
        dash.scale = bits_.ReadBitDouble();
        dash.rotation = bits_.ReadBitDouble();
        dash.complexType = bits_.ReadBitShort();
      }
    }
    bits_.SkipBits(256, 0);  // the text area
    RecordTail(r);
    bits_.SkipHandle();
    bits_.SkipHandle();
    for (int i = 0; i < r->dashCount; ++i) r->dashStyles[i] = bits_.ReadHandleValue();
    return r;
  });
  // Registered applications.
  ReadTable(d_->appids, h.APPIDCTRL, [this](CRweAppidRecord* r) {
    if (!r) return r;
    RecordHead(r);
    ReadRecordFlags(r);
    bits_.ReadChar();
    RecordTail(r);
    return r;
  });
  // UCSs.
  ReadTable(d_->ucss, h.UCSCTRL, [this](CRweUcsRecord* r) {
    if (!r) return r;
    RecordHead(r);
    // The 64-flag, the reference index and the dependent bit decoded (as
    // raw bits they would give DXF flags no reader knows, and an index
    // coded otherwise would put the record out of step).
    ReadRecordFlags(r);
    bits_.Read3BitDouble(&r->origin);
    bits_.Read3BitDouble(&r->xAxis);
    bits_.Read3BitDouble(&r->yAxis);
    if (r2000_) {
      r->elevation = bits_.ReadBitDouble();
      bits_.ReadBitDouble();  // orthographic view type
      r->orthoType = bits_.ReadBitShort();
    }
    RecordTail(r);
    return r;
  });
  // Viewport records.
  ReadTable(d_->vports, h.VPORTCTRL, [this](CRweVportRecord* r) {
    if (!r) return r;
    RecordHead(r);
    CRweDwgBits& b = bits_;
    // The 64-flag, reference index and dependent bit, then the height: each
    // by its own code.
    ReadRecordFlags(r);
    r->height = b.ReadBitDouble();
    r->aspect = b.ReadBitDouble();
    if (r->height != 0.0) r->aspect /= r->height;  // the file holds aspect times height
    r->center.x = b.ReadDouble();
    r->center.y = b.ReadDouble();
    b.Read3BitDouble(&r->target);
    b.Read3BitDouble(&r->direction);
    r->twist = b.ReadBitDouble();
    r->lensLength = b.ReadBitDouble();
    r->frontClip = b.ReadBitDouble();
    r->backClip = b.ReadBitDouble();
    auto point2 = [&b](CRweVector2& p) {
      p.x = b.ReadDouble();
      p.y = b.ReadDouble();
    };
    if (r2000_) {
      r->viewMode = int32_t(b.ReadBit());
      r->viewMode |= int32_t(2 * b.ReadBit());
      r->viewMode |= int32_t(4 * b.ReadBit());
      if (!b.ReadBit()) r->viewMode |= 16;
      r->viewFlags[0] = uint8_t(b.ReadBits(5));
      r->renderMode = int16_t(b.ReadBits(3));
      point2(r->lowerLeft);
      point2(r->upperRight);
      r->viewMode |= int32_t(8 * b.ReadBit());
      r->circleZoom = b.ReadBitShort();
      r->fastZoom = int16_t(b.ReadBit());
      r->ucsIcon = int16_t(b.ReadBit());
      r->ucsIcon = int16_t(r->ucsIcon | 2 * b.ReadBit());
      r->gridOn = int16_t(b.ReadBit());
      point2(r->gridSpacing);
      r->snapOn = int16_t(b.ReadBit());
      r->snapStyle = int16_t(b.ReadBit());
      r->snapIsopair = b.ReadBitShort();
      r->snapRotation = b.ReadBitDouble();
      point2(r->snapBase);
      point2(r->snapSpacing);
      r->ucsIcon = int16_t(r->ucsIcon | 4 * b.ReadBit());
      r->ucsPerViewport = uint8_t(b.ReadBit());
      b.Read3BitDouble(&r->ucsOrigin);
      b.Read3BitDouble(&r->ucsX);
      b.Read3BitDouble(&r->ucsY);
      r->ucsElevation = b.ReadBitDouble();
      r->orthoType = uint8_t(b.ReadBitShort());
    } else {
      r->viewMode = int32_t(b.ReadBit());
      b.ReadBits(3);
      point2(r->lowerLeft);
      point2(r->upperRight);
      b.ReadBit();
      r->circleZoom = b.ReadBitShort();
      r->fastZoom = int16_t(b.ReadBit());
      r->ucsIcon = int16_t(b.ReadBit());
      r->snapOn = int16_t(b.ReadBit());
      r->gridOn = int16_t(b.ReadBit());
      point2(r->gridSpacing);
      r->snapStyle = int16_t(b.ReadBit());
      r->snapIsopair = int16_t(b.ReadBit());
      b.ReadBitShort();
      r->snapRotation = b.ReadBitDouble();
      point2(r->snapBase);
      point2(r->snapSpacing);
    }
    RecordTail(r);
    return r;
  });
  // Views.
  ReadTable(d_->views, h.VIEWCTRL, [this](CRweViewRecord* r) {
    if (!r) return r;
    RecordHead(r);
    CRweDwgBits& b = bits_;
    // As for the viewport records: the 64-flag, reference index, dependent
    // bit and the height each by its own code.
    ReadRecordFlags(r);
    r->height = b.ReadBitDouble();
    r->width = b.ReadBitDouble();
    r->center.x = b.ReadDouble();
    r->center.y = b.ReadDouble();
    b.Read3BitDouble(&r->target);
    b.Read3BitDouble(&r->direction);
    r->twist = b.ReadBitDouble();
    r->lensLength = b.ReadBitDouble();
    r->frontClip = b.ReadBitDouble();
    r->backClip = b.ReadBitDouble();
    if (r2000_) {
      r->viewMode = int32_t(b.ReadBit());
      r->viewMode |= int32_t(2 * b.ReadBit());
      r->viewMode |= int32_t(4 * b.ReadBit());
      if (!b.ReadBit()) r->viewMode |= 16;
      r->renderMode = int16_t(b.ReadBits(8));
      r->flags |= int16_t(b.ReadBit());  // a paper-space view
      r->ucsAssociated = uint8_t(b.ReadBit());
      if (r->ucsAssociated) {
        b.Read3BitDouble(&r->ucsOrigin);
        b.Read3BitDouble(&r->ucsX);
        b.Read3BitDouble(&r->ucsY);
        r->ucsElevation = b.ReadBitDouble();
        r->orthoType = uint8_t(b.ReadBitShort());
      }
    } else {
      r->viewMode = int32_t(b.ReadBit());
      r->viewFlags[0] = uint8_t(b.ReadBits(4));
    }
    // The handles after the reactors (extension dictionary, reference
    // block, the UCSs of an associated one) are not kept.
    RecordTail(r);
    return r;
  });
  // Dimension styles.
  ReadTable(d_->dimStyles, h.DIMSTYLECTRL, [this](CRweDimStyleRecord* r) {
    if (!r) return r;
    RecordHead(r, true);
    CRweDwgBits& b = bits_;
    ReadRecordFlags(r);
    auto bit = [&b](uint8_t& v) { v = uint8_t(b.ReadBit()); };
    auto low = [&b](uint8_t& v) { v = uint8_t(b.ReadBitShort()); };
    auto text = [&b]() { return b.ReadText(PoolText); };
    if (r2000_) {
      r->DIMPOST = text();
      r->DIMAPOST = text();
      for (double* v :
           {&r->DIMSCALE, &r->DIMASZ, &r->DIMEXO, &r->DIMDLI, &r->DIMEXE, &r->DIMRND, &r->DIMDLE, &r->DIMTP, &r->DIMTM})
        *v = b.ReadBitDouble();
      for (uint8_t* v : {&r->DIMTOL, &r->DIMLIM, &r->DIMTIH, &r->DIMTOH, &r->DIMSE1, &r->DIMSE2}) bit(*v);
      low(r->DIMTAD);
      low(r->DIMZIN);
      r->DIMAZIN = b.ReadBitDouble();
      for (double* v : {&r->DIMTXT, &r->DIMCEN, &r->DIMTSZ, &r->DIMALTF, &r->DIMLFAC, &r->DIMTVP, &r->DIMTFAC,
                        &r->DIMGAP, &r->DIMALTRND})
        *v = b.ReadBitDouble();
      bit(r->DIMALT);
      low(r->DIMALTD);
      for (uint8_t* v : {&r->DIMTOFL, &r->DIMSAH, &r->DIMTIX, &r->DIMSOXD}) bit(*v);
      for (int16_t* v : {&r->DIMCLRD, &r->DIMCLRE, &r->DIMCLRT, &r->DIMUNIT, &r->DIMDEC, &r->DIMTDEC, &r->DIMALTU,
                         &r->DIMALTTD, &r->DIMAUNIT, &r->DIMFRAC, &r->DIMLUNIT, &r->DIMDSEP, &r->DIMTMOVE})
        *v = b.ReadBitShort();
      low(r->DIMJUST);
      bit(r->DIMSD1);
      bit(r->DIMSD2);
      for (uint8_t* v : {&r->DIMTOLJ, &r->DIMTZIN, &r->DIMALTZ, &r->DIMALTTZ}) low(*v);
      bit(r->DIMUPT);
      for (int16_t* v : {&r->DIMATFIT, &r->DIMLWD, &r->DIMLWE}) *v = b.ReadBitShort();
      r->finalFlag = int16_t(b.ReadBit());
      RecordTail(r);
      b.SkipHandle();  // extension dictionary
      b.SkipHandle();  // reference block
      for (RWE_HANDLE* v : {&r->DIMTXSTY, &r->DIMLDRBLK, &r->DIMBLK, &r->DIMBLK1, &r->DIMBLK2})
        *v = b.ReadHandleValue();
    } else {
      for (uint8_t* v : {&r->DIMTOL, &r->DIMLIM, &r->DIMTIH, &r->DIMTOH, &r->DIMSE1, &r->DIMSE2, &r->DIMALT,
                         &r->DIMTOFL, &r->DIMSAH, &r->DIMTIX, &r->DIMSOXD})
        bit(*v);
      r->DIMALTD = b.ReadChar();
      r->DIMZIN = b.ReadChar();
      bit(r->DIMSD1);
      bit(r->DIMSD2);
      r->DIMTOLJ = b.ReadChar();
      r->DIMJUST = b.ReadChar();
      r->DIMFIT = b.ReadChar();
      bit(r->DIMUPT);
      r->DIMTZIN = b.ReadChar();
      r->DIMALTZ = b.ReadChar();
      r->DIMALTTZ = b.ReadChar();
      r->DIMTAD = b.ReadChar();
      for (int16_t* v : {&r->DIMUNIT, &r->DIMAUNIT, &r->DIMDEC, &r->DIMTDEC, &r->DIMALTU, &r->DIMALTTD})
        *v = b.ReadBitShort();
      for (double* v :
           {&r->DIMSCALE, &r->DIMASZ, &r->DIMEXO, &r->DIMDLI, &r->DIMEXE, &r->DIMRND, &r->DIMDLE, &r->DIMTP, &r->DIMTM,
            &r->DIMTXT, &r->DIMCEN, &r->DIMTSZ, &r->DIMALTF, &r->DIMLFAC, &r->DIMTVP, &r->DIMTFAC, &r->DIMGAP})
        *v = b.ReadBitDouble();
      for (const char** v : {&r->DIMPOST, &r->DIMAPOST, &r->DIMBLKSTR, &r->DIMBLK1STR, &r->DIMBLK2STR}) *v = text();
      for (int16_t* v : {&r->DIMCLRD, &r->DIMCLRE, &r->DIMCLRT}) *v = b.ReadBitShort();
      b.ReadBit();
      RecordTail(r);
      b.SkipHandle();
      b.SkipHandle();
      r->DIMTXSTY = b.ReadHandleValue();
    }
    return r;
  });
  // Viewport entity headers.
  ReadTable(d_->vxs, h.VXCTRL, [this](CRweVxRecord* r) {
    if (!r) return r;
    RecordHead(r);
    ReadRecordFlags(r);
    r->on = uint8_t(bits_.ReadBit());
    RecordTail(r);
    bits_.SkipHandle();
    bits_.SkipHandle();
    r->viewport = bits_.ReadHandleValue();
    r->nextVx = bits_.ReadHandleValue();
    return r;
  });
  // The default layer, linetype and text style: each table's first record.
  auto first = [](const CRweSymbolTable& t) { return t.count ? t.GetRecordHandle(0) : RWE_HANDLE(0); };
  d_->defaultLayer = first(d_->layers);
  d_->defaultLtype = first(d_->ltypes);
  d_->defaultStyle = first(d_->styles);
}

// --- blocks and entity chains ------------------------------------------------

bool CRweDwgReader::ReadBlockRecord(CRweBlockRecord* r) {
  if (objectType != kBlockRecord) return false;
  RecordHead(r);
  r->flags = 0;
  if (r2000_)
    bits_.ReadBit();
  else
    r->flags = int16_t(64 * bits_.ReadBit());
  const int16_t xrefPlusOne = bits_.ReadBitShort();
  r->xrefIndex = int16_t(xrefPlusOne - 1);
  if (r2000_ && (xrefPlusOne & 1)) r->flags |= 32;
  r->flags |= int16_t(16 * bits_.ReadBit());
  r->flags |= int16_t(bits_.ReadBit());
  r->flags |= int16_t(2 * bits_.ReadBit());
  r->refBits = int32_t(bits_.ReadBits(2));
  if (r2000_) {
    if (r->refBits & 1) r->flags |= 8;
    if (r->refBits & 2) r->flags |= 4;
    r->loaded = int32_t(bits_.ReadBit());
  }
  bits_.Read3BitDouble(&r->base);
  r->path = bits_.ReadText(PoolText);
  int32_t inserts = 0;
  if (r2000_) {
    while (bits_.ReadChar() != 0 && !bits_.Overrun()) ++inserts;
    int16_t desc = bits_.ReadBitShort();
    if (desc > 0) bits_.SkipBits(size_t(desc), 0);
    int16_t preview = bits_.ReadBitShort();
    if (preview != 0) bits_.SkipBits(size_t(uint16_t(preview)) + 2, 0);
  }
  RecordTail(r);
  bits_.SkipHandle();
  bits_.SkipHandle();
  r->blockHandle = bits_.ReadHandleValue();
  r->firstHandle = r->lastHandle = 0;
  if (r2000_ ? r->refBits == 0 : (xrefPlusOne == 0 && r->refBits == 0)) {
    r->firstHandle = bits_.ReadHandleValue();
    r->lastHandle = bits_.ReadHandleValue();
  }
  r->endblkHandle = bits_.ReadHandleValue();
  if (r2000_) {
    for (int32_t i = 0; i < inserts && !bits_.Overrun(); ++i) bits_.SkipHandle();
    r->layout = bits_.ReadHandleValue();
  }
  return !bits_.Overrun();
}

CRweEntity* CRweDwgReader::ReadEntity(RWE_HANDLE current, RWE_HANDLE* next, bool* built) {
  // Read at speed where the file has room around the object for the fast
  // cursor's loads; an object whose reads ran past its end is read again
  // through the bounded cursor, so that a damaged one reads as it always
  // has (what the first pass took from the pool stays unused there).
  // (Every caller has just begun the object: going back is beginning it
  // again at the same bit; one that overran already is read bounded.)
  if (!bits_.Overrun() && CRweDwgFastBits::Fits(bits_)) {
    const size_t start = bits_.BitPos();
    CRweEntity* e = ReadEntityWith<CRweDwgFastBits>(current, next, built);
    if (!bits_.Overrun()) return e;
    bits_.BeginBits(objectData, objectEnd);
    bits_.SetBitPos(start);
  }
  return ReadEntityWith<CRweDwgBits>(current, next, built);
}

template <class Bits>
CRweEntity* CRweDwgReader::ReadEntityWith(RWE_HANDLE current, RWE_HANDLE* next, bool* built) {
  // The cursor copied to a local for the entity's reads: stores into the
  // entity then need not be followed by reloading the reader's fields, and
  // its position stays in registers.
  Bits b(bits_);
  const int16_t type = objectType;
  CRweEntity* e = nullptr;
  bool further = false;  // one of dwg_complex.cpp's kinds
  switch (type) {
    case kLine: e = new CRweLine; break;
    case kCircle: e = new CRweCircle; break;
    case kArc: e = new CRweArc; break;
    case kPoint: e = new CRwePoint; break;
    case kText: e = new CRweText; break;
    case kTrace: e = new CRweTrace; break;
    case kSolid: e = new CRweSolid; break;
    case k3dFace: e = new CRwe3dFace; break;
    case kBlock: e = new CRweBlock; break;
    case kEndblk: e = new CRweEndblk; break;
    default:
      further = IsFurtherKind(type);
      if (further)
        e = NewFurtherEntity(type);
      else if (IsDimension(type))
        e = new CRweDimension(DimensionKind(type));
      break;
  }
  *built = e != nullptr;
  if (!e && (DecodedAhead(type) || type == kBlock || type == kEndblk)) {
    // No memory for it (the chain gives up; a thread decoding ahead leaves
    // it to the chain).
    *built = true;
    return nullptr;
  }
  // What other kinds hold is passed by its size: their common data and
  // handles are read for the links only, into the drawing's scratch entity.
  CRweEntity& c = e ? *e : d_->scratch;
  if (!e) c.eed = nullptr;
  // Common data.
  uint32_t bitSize = 0;
  int32_t reactors = 0;
  bool owned = false, noLinks = false, byLayer = false;
  uint32_t ltFlags = 0, psFlags = 0;
  if (r2000_) {
    bitSize = uint32_t(b.ReadLong());
    c.handle = b.ReadHandleValue();
  } else {
    b.SkipHandle();
  }
  // Most entities have no extended data: a size of 0 (BS code 2).
  if (!b.SkipIfNext(2, 2)) {
    bits_ = b;
    ReadEed(e ? &c.eed : nullptr);
    b = bits_;
  }
  if (b.ReadBit()) {
    const uint32_t n = uint32_t(b.ReadLong());
    b.SkipBits(n, 0);
  }
  if (!r2000_) bitSize = uint32_t(b.ReadLong());
  // From the mode to the lineweight most entities of a drawing repeat the
  // bits of one entity read shortly before: those are taken whole, with
  // the values they gave (decoding is a function of the bits alone).
  constexpr bool kFast = std::is_same<Bits, CRweDwgFastBits>::value;
  uint64_t peek = 0;
  unsigned long long commonStart = 0;
  const CommonRun* run = nullptr;
  if constexpr (kFast) {
    peek = b.Peek();
    for (const CommonRun& k : commonRuns_)
      if (k.len && (peek >> (64 - k.len)) == k.bits) run = &k;
    commonStart = b.BitPos();
  }
  if (run) {
    if constexpr (kFast) b.SkipPeeked(run->len);
    c.mode = run->mode;
    reactors = run->reactors;
    noLinks = run->noLinks;
    byLayer = run->byLayer;
    c.color = run->color;
    c.SetLtscale(run->ltscale);
    ltFlags = run->ltFlags;
    psFlags = run->psFlags;
    c.invisible = run->invisible;
    if (r2000_) {
      c.dwgFlags = run->dwgFlags;
      c.lineweightIndex = run->lineweightIndex;
      c.lineweight = run->lineweight;
    }
  } else {
    c.mode = int16_t(b.ReadBits(2));
    reactors = b.ReadBitShort();
    if (r2000_) {
      noLinks = b.ReadBit();
    } else {
      byLayer = b.ReadBit();
      noLinks = b.ReadBit();
    }
    c.color = b.ReadBitShort();
    c.SetLtscale(b.ReadBitDouble());
    if (r2000_) {
      ltFlags = b.ReadBits(2);
      psFlags = b.ReadBits(2);
      c.dwgFlags = int16_t(((ltFlags & 1) << 7) | (psFlags << 5));
      c.invisible = b.ReadBitShort();
      const uint32_t lw = b.ReadChar();
      c.dwgFlags = int16_t(c.dwgFlags | (lw >> 5));
      c.lineweightIndex = int16_t(lw & 31);
      c.lineweight = RWE_LineWeightFromIndex(c.lineweightIndex);
    } else {
      c.invisible = b.ReadBitShort();
    }
    if constexpr (kFast) {
      // Kept when the bits were the file's own and fit one look.
      const unsigned long long len = b.BitPos() - commonStart;
      if (len <= 56 && !b.Overrun()) {
        CommonRun& k = commonRuns_[commonVictim_];
        commonVictim_ ^= 1;
        k = {peek >> (64 - len),
             unsigned(len),
             reactors,
             c.Ltscale(),
             c.mode,
             c.color,
             c.invisible,
             c.dwgFlags,
             c.lineweightIndex,
             c.lineweight,
             uint8_t(ltFlags),
             uint8_t(psFlags),
             noLinks,
             byLayer};
      }
    }
  }
  owned = c.mode == 0;
  // The entity's own fields. A text is read through the reader's cursor,
  // and the helpers are macros, so that the local cursor's address is never
  // taken (and it stays in registers).
#define RWE_DWG_TEXT(to)           \
  do {                             \
    bits_ = b;                     \
    to = bits_.ReadText(PoolText); \
    b = bits_;                     \
  } while (0)
#define RWE_DWG_THICKNESS() (c.SetThickness(r2000_ ? (b.ReadBit() ? 0.0 : b.ReadBitDouble()) : b.ReadBitDouble()))
#define RWE_DWG_EXTRUSION()                                  \
  do {                                                       \
    if (!r2000_ || !b.ReadBit()) RWE_DwgReadExtrusion(b, c); \
  } while (0)
  switch (type) {
    case kLine: {
      auto* l = static_cast<CRweLine*>(e);
      if (r2000_) {
        const bool zeroZ = b.ReadBit();
        l->start.x = b.ReadDouble();
        l->end.x = b.ReadDoubleWithDefault(&l->start.x);
        l->start.y = b.ReadDouble();
        l->end.y = b.ReadDoubleWithDefault(&l->start.y);
        if (!zeroZ) {
          l->start.z = b.ReadDouble();
          l->end.z = b.ReadDoubleWithDefault(&l->start.z);
        }
        RWE_DWG_THICKNESS();
        RWE_DWG_EXTRUSION();
      } else {
        b.Read3BitDouble(&(l->start));
        b.Read3BitDouble(&(l->end));
        RWE_DWG_THICKNESS();
        RWE_DWG_EXTRUSION();
      }
      break;
    }
    case kCircle:
    case kArc: {
      auto* a = static_cast<CRweCircle*>(type == kCircle ? e : nullptr);
      auto* arc = static_cast<CRweArc*>(type == kArc ? e : nullptr);
      b.Read3BitDouble(&(a ? a->center : arc->center));
      (a ? a->radius : arc->radius) = b.ReadBitDouble();
      RWE_DWG_THICKNESS();
      RWE_DWG_EXTRUSION();
      if (arc) {
        arc->startAngle = b.ReadBitDouble();
        arc->endAngle = b.ReadBitDouble();
      }
      break;
    }
    case kPoint: {
      auto* p = static_cast<CRwePoint*>(e);
      b.Read3BitDouble(&(p->location));
      RWE_DWG_THICKNESS();
      RWE_DWG_EXTRUSION();
      p->xAxisAngle = b.ReadBitDouble();
      break;
    }
    case kText: {
      auto* t = static_cast<CRweText*>(e);
      if (r2000_) {
        const uint8_t f = b.ReadChar();
        t->dataFlags = f;
        c.SetElevation((f & 0x01) ? 0.0 : b.ReadDouble());
        t->insertion.x = b.ReadDouble();
        t->insertion.y = b.ReadDouble();
        if (!(f & 0x02)) {
          t->alignment.x = b.ReadDoubleWithDefault(&t->insertion.x);
          t->alignment.y = b.ReadDoubleWithDefault(&t->insertion.y);
        }
        RWE_DWG_EXTRUSION();
        RWE_DWG_THICKNESS();
        t->oblique = (f & 0x04) ? 0.0 : b.ReadDouble();
        t->rotation = (f & 0x08) ? 0.0 : b.ReadDouble();
        t->height = b.ReadDouble();
        if (!(f & 0x10)) t->widthFactor = b.ReadDouble();
        RWE_DWG_TEXT(t->text);
        t->generation = (f & 0x20) ? 0 : b.ReadBitShort();
        t->hJustify = (f & 0x40) ? 0 : b.ReadBitShort();
        t->vJustify = (f & 0x80) ? 0 : b.ReadBitShort();
      } else {
        c.SetElevation(b.ReadBitDouble());
        t->insertion.x = b.ReadDouble();
        t->insertion.y = b.ReadDouble();
        t->alignment.x = b.ReadDouble();
        t->alignment.y = b.ReadDouble();
        RWE_DwgReadExtrusion(b, c);
        c.SetThickness(b.ReadBitDouble());
        t->oblique = b.ReadBitDouble();
        t->rotation = b.ReadBitDouble();
        t->height = b.ReadBitDouble();
        t->widthFactor = b.ReadBitDouble();
        RWE_DWG_TEXT(t->text);
        t->generation = b.ReadBitShort();
        t->hJustify = b.ReadBitShort();
        t->vJustify = b.ReadBitShort();
        t->dataFlags = RWE_TextDataFlags(*t, c.Elevation());
      }
      t->insertion.z = c.Elevation();
      t->alignment.z = c.Elevation();
      if (!t->text) t->text = static_cast<const char*>(PoolText(1));  // "" (pool memory is zeroed)
      break;
    }
    case kTrace:
    case kSolid: {
      // The corners lie at the elevation.
      auto* t = static_cast<CRweTrace*>(e);
      RWE_DWG_THICKNESS();
      const double z = b.ReadBitDouble();
      for (CRweVector3& corner : t->corner) {
        corner.x = b.ReadDouble();
        corner.y = b.ReadDouble();
        corner.z = z;
      }
      RWE_DWG_EXTRUSION();
      break;
    }
    case k3dFace: {
      auto* f = static_cast<CRwe3dFace*>(e);
      c.SetThickness(0.0);
      if (r2000_) {
        const bool noFlags = b.ReadBit();
        const bool zeroZ = b.ReadBit();
        f->corner[0].x = b.ReadDouble();
        f->corner[0].y = b.ReadDouble();
        f->corner[0].z = zeroZ ? 0.0 : b.ReadDouble();
        for (int i = 1; i < 4; ++i) {
          f->corner[i].x = b.ReadDoubleWithDefault(&f->corner[i - 1].x);
          f->corner[i].y = b.ReadDoubleWithDefault(&f->corner[i - 1].y);
          f->corner[i].z = b.ReadDoubleWithDefault(&f->corner[i - 1].z);
        }
        f->invisibleEdges = noFlags ? 0 : b.ReadBitShort();
      } else {
        for (CRweVector3& corner : f->corner) b.Read3BitDouble(&corner);
        f->invisibleEdges = b.ReadBitShort();
      }
      break;
    }
    case kBlock: {
      auto* k = static_cast<CRweBlock*>(e);
      RWE_DWG_TEXT(k->name);
      break;
    }
    default:
      if (further) {
        bits_ = b;
        ReadFurtherFields(e, type);
        KeepModellerBits(e, type, objectData * 8 + bitSize);
        b = bits_;
      } else if (e && IsDimension(type)) {
        auto* m = static_cast<CRweDimension*>(e);
        CRweVector3* p = m->defPoint;
        RWE_DwgReadExtrusion(b, c);
        // The text's middle and the clone insertion point lie at the
        // dimension's elevation.
        p[1].x = b.ReadDouble();
        p[1].y = b.ReadDouble();
        p[1].z = p[2].z = b.ReadBitDouble();
        m->ordinateFlags[0] = b.ReadChar();
        RWE_DWG_TEXT(m->textOverride);
        m->rotation = b.ReadBitDouble();
        m->further = b.ReadBitDouble();
        m->xScale = b.ReadBitDouble();
        m->yScale = b.ReadBitDouble();
        m->zScale = b.ReadBitDouble();
        b.ReadBitDouble();  // the insertion's rotation
        if (r2000_) {
          m->attachment = b.ReadBitShort();
          m->spacingStyle = b.ReadBitShort();
          m->spacingFactor = b.ReadBitDouble();
          m->measurement = b.ReadBitDouble();
        }
        p[2].x = b.ReadDouble();
        p[2].y = b.ReadDouble();
        // The kind's own points, in the order its record gives them.
        static const int8_t kOrder[7][4] = {{0, 3, 4, -1}, {3, 4, 0, -1},  {3, 4, 0, -1}, {0, 3, 4, 5},
                                            {3, 4, 5, 0},  {0, 5, -1, -1}, {5, 0, -1, -1}};
        if (type == 24) {
          p[6].x = b.ReadDouble();
          p[6].y = b.ReadDouble();
        }
        for (int8_t i : kOrder[type - 20])
          if (i >= 0) b.Read3BitDouble(&p[i]);
        switch (type) {
          case 20: m->ordinateFlags[1] = b.ReadChar(); break;
          case 21:
          case 22:
            m->oblique = b.ReadBitDouble();
            if (type == 21) m->dimRotation = b.ReadBitDouble();
            break;
          case 25:
          case 26: m->leaderLength = b.ReadBitDouble(); break;
          default: break;
        }
      }
      break;
  }
#undef RWE_DWG_TEXT
#undef RWE_DWG_THICKNESS
#undef RWE_DWG_EXTRUSION
  // The handle data start where the object's size in bits says; a kind not
  // decoded reaches them only that way.
  const size_t handles = objectData * 8 + bitSize;
  // (Mostly the fields end right there: the cursor stays as it is.)
  if (bitSize && handles <= objectEnd * 8 && handles != b.BitPos()) b.SetBitPos(handles);
  if (owned) b.SkipHandle();
  if (reactors > 0) {
    if (size_t(reactors) > b.BitsLeft() / 8)
      b.SetBitPos(b.BitEnd() + 1);
    else
      for (int32_t i = 0; i < reactors; ++i) b.SkipHandle();
  }
  b.SkipHandle();  // extension dictionary
  CRweHandleRef nextRef;
  bool haveNext = false;
  const CRweHeader& h = d_->header;
  if (!r2000_) {
    c.layer = b.ReadHandleValue();
    c.ltype = byLayer ? h.LTYPEBYLAYER : b.ReadHandleValue();
    if (!noLinks) {
      b.SkipHandle();
      b.ReadHandle(&nextRef);
      haveNext = true;
    }
  } else {
    if (!noLinks) {
      b.SkipHandle();
      b.ReadHandle(&nextRef);
      haveNext = true;
    }
    c.layer = b.ReadHandleValue();
    switch (ltFlags) {
      case 0: c.ltype = h.LTYPEBYLAYER; break;
      case 1: c.ltype = h.LTYPEBYBLOCK; break;
      case 2: c.ltype = h.LTYPECONTINUOUS; break;
      default: c.ltype = b.ReadHandleValue(); break;
    }
    // The plot style is passed over (no slot shared by every drawing
    // keeps the last one read).
    if (psFlags == 3) b.SkipHandle();
  }
  if (type == kText) {
    static_cast<CRweText*>(e)->style = b.ReadHandleValue();
  } else if (e && IsDimension(type)) {
    auto* m = static_cast<CRweDimension*>(e);
    m->dimStyle = b.ReadHandleValue();
    m->block = b.ReadHandleValue();
  } else if (e && further) {
    bits_ = b;
    ReadFurtherHandles(e, type);
    b = bits_;
  }
  // The next entity: the links' reference resolved against this entity's
  // handle; without links the next handle follows.
  RWE_HANDLE n = current + 1;
  if (haveNext) {
    switch (nextRef.code) {
      case 2:
      case 3:
      case 4:
      case 5: n = nextRef.value; break;
      case 6: n = current + 1; break;
      case 8: n = current - 1; break;
      case 10: n = current + nextRef.value; break;
      case 12: n = current - nextRef.value; break;
      default: n = current; break;
    }
  }
  *next = n;
  if (e) {
    e->handle = current;
    e->linked = 1;
  }
  bits_ = b;
  return e;
}

void CRweDwgReader::ReadBlockEnds(CRweBlockRecord* r) {
  struct End {
    RWE_HANDLE handle;
    bool block;
  } ends[] = {{r->blockHandle, true}, {r->endblkHandle, false}};
  for (const End& end : ends) {
    size_t offset = 0;
    CRweEntity* e = nullptr;
    if (end.handle && Find(end.handle, &offset) && BeginObject(offset) &&
        objectType == (end.block ? kBlock : kEndblk)) {
      RWE_HANDLE next = 0;
      bool built = false;
      e = ReadEntity(end.handle, &next, &built);
      if (e && bits_.Overrun()) e = nullptr;
    }
    if (e) {
      e->owner = r->handle;
      if (end.block) {
        auto* k = static_cast<CRweBlock*>(e);
        if (!k->name) k->name = r->name;
        r->blockEntity = k;
        // R2000 names of anonymous dimension blocks, for the writers: the
        // drawing's own list, as long as the file has them.
        if (r2000_ && k->name[0] == '*' && (k->name[1] == 'D' || k->name[1] == 'd')) AddDimName(k->name);
      } else {
        r->endblkEntity = static_cast<CRweEndblk*>(e);
      }
      if (d_->handleMap->Add(&e->handle, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
    }
  }
  // A block whose BLOCK or ENDBLK the file lacks gets them new.
  if ((!r->blockEntity || !r->endblkEntity) && !d_->MakeBlockEntities(r)) throw CRweFailure(kRweOutOfMemory);
}

void CRweDwgReader::AddDimName(const char* name) {
  if (d_->dimNameCount == d_->dimNameCapacity) {
    if (d_->dimNameCapacity > INT32_MAX / 2) return;
    const int32_t cap = d_->dimNameCapacity < 16 ? 16 : d_->dimNameCapacity * 2;
    auto** a = static_cast<const char**>(RWE_New(sizeof(const char*) * size_t(cap)));
    if (!a) throw CRweFailure(kRweOutOfMemory);
    if (d_->dimNameCount) std::memcpy(a, d_->dimNames, sizeof(const char*) * size_t(d_->dimNameCount));
    RWE_Delete(d_->dimNames);
    d_->dimNames = a;
    d_->dimNameCapacity = cap;
  }
  d_->dimNames[d_->dimNameCount++] = name;
}

bool CRweDwgReader::DecodeEntries(const MapEntry* map, const uint32_t* order, size_t from, size_t to,
                                  CRweDwgDecoded* out) {
  // The objects a few places on are asked for ahead, in whatever order
  // they lie, so that each one's bytes are there when its turn comes (and,
  // further on, their map entries).
  constexpr size_t kAhead = 8;
  const uint8_t* data = bits_.Data();
  auto entry = [order](size_t k) { return order ? order[k] : uint32_t(k); };
  for (size_t k = from; k < to; ++k) {
    if (order && k + 2 * kAhead < to) __builtin_prefetch(&map[order[k + 2 * kAhead]]);
    if (k + kAhead < to) {
      const uint32_t ahead = entry(k + kAhead);
      const uint8_t* p = data + map[ahead].offset;
      __builtin_prefetch(p);
      __builtin_prefetch(p + 64);
      __builtin_prefetch(&out[ahead], 1);
    }
    const uint32_t i = entry(k);
    if (!BeginObject(map[i].offset) || !DecodedAhead(objectType)) continue;
    const int16_t type = objectType;
    RWE_HANDLE next = 0;
    bool built = false;
    CRweEntity* e = nullptr;
    try {
      e = ReadEntity(map[i].handle, &next, &built);
    } catch (const CRweFailure&) {
      e = nullptr;
    }
    CRwePoolCursor* cursor = g_rwePoolCursor;
    if (cursor && cursor->refused) {
      // A piece too large for the thread's own blocks: the chain reads
      // the object again from the drawing's pool.
      cursor->refused = false;
      continue;
    }
    if (!e) return false;
    out[i] = {e, next, type, uint8_t(bits_.Overrun() ? 2 : 1)};
  }
  return true;
}

void CRweDwgReader::DecodeAhead() {
  const size_t n = map_.size();
  if (n < decodeAheadMin || n > UINT32_MAX) return;
  // Below three threads the chains read every drawing themselves, objects
  // shuffled in the file too (asking for the bytes of the map entries
  // ahead): measured, one thread decoding ahead and then linking is slower
  // than that walk, and two share the decoding no faster (the helper's
  // start, its own pool blocks and the list by map entry cost what they
  // save).
  const int threads = RWE_DxfReadThreads();
  if (threads < 3) return;
  // The helpers read anywhere in the file.
  if (source_ && source_->NeedAll()) bits_.SetData(source_->Base());
  size_t descents = 0;
  uint32_t top = 0;
  for (size_t i = 1; i < n; ++i) {
    descents += map_[i].offset < map_[i - 1].offset;
    top = std::max(top, map_[i].offset);
  }
  const bool inFileOrder = descents < n / 32;
  // The map's entries in file order (none when they are in it already): a
  // radix sort of the offsets, 11 bits a pass.
  std::vector<uint32_t> order;
  if (!inFileOrder) {
    struct Key {
      uint32_t offset, entry;
    };
    std::vector<Key, CRweLargeListAllocator<Key>> keys(n), other(n);
    for (size_t i = 0; i < n; ++i) keys[i] = {map_[i].offset, uint32_t(i)};
    uint32_t start[2049];
    for (int shift = 0; shift < 32 && (uint64_t(top) >> shift) != 0; shift += 11) {
      std::fill(std::begin(start), std::end(start), 0);
      for (const Key& k : keys) ++start[((k.offset >> shift) & 2047) + 1];
      for (int b = 1; b <= 2048; ++b) start[b] += start[b - 1];
      for (const Key& k : keys) other[start[(k.offset >> shift) & 2047]++] = k;
      keys.swap(other);
    }
    order.resize(n);
    for (size_t i = 0; i < n; ++i) order[i] = keys[i].entry;
  }
  const uint32_t* ord = order.empty() ? nullptr : order.data();
  decoded_.assign(n, CRweDwgDecoded{nullptr, 0, 0, 0});
  // Runs of the file taken in turn by this thread and its helpers, each
  // with a reader and pool blocks of its own (the pool's heap calls take
  // the lock meanwhile): a helper the system starts late finds the work
  // done, and no one waits for it but at its end.
  const size_t kRun = decodeAheadRun ? decodeAheadRun : 1;
  const size_t runs = (n + kRun - 1) / kRun;
  std::atomic<size_t> nextRun{0};
  std::atomic<bool> failed{false};
  auto work = [&](CRweDwgReader* reader) {
    CRwePoolCursor cursor;
    cursor.pool = d_->pool;
    g_rwePoolCursor = &cursor;
    for (size_t r; !failed.load(std::memory_order_relaxed) && (r = nextRun.fetch_add(1)) < runs;)
      if (!reader->DecodeEntries(map_.data(), ord, r * kRun, std::min(n, (r + 1) * kRun), decoded_.data()))
        failed = true;
    g_rwePoolCursor = nullptr;
  };
  std::mutex poolLock;
  d_->pool->SetSharedLock(&poolLock);
  std::vector<std::unique_ptr<CRweDwgReader>> readers;
  std::vector<std::thread> helpers;
  try {
    for (int k = 1; k < threads; ++k) {
      readers.emplace_back(new CRweDwgReader(d_, bits_.Data(), bits_.FileSize()));
      readers.back()->r2000_ = r2000_;
      helpers.emplace_back(work, readers.back().get());
    }
  } catch (...) {
    // Fewer helpers (or none): the runs are shared by those there are.
  }
  work(this);
  for (std::thread& t : helpers) t.join();
  d_->pool->SetSharedLock(nullptr);
  if (failed) throw CRweFailure(kRweOutOfMemory);
}

void CRweDwgReader::ReadChain(CRweBlockRecord* r, int16_t spaceMode) {
  r->state = 2;
  r->count = 0;
  RWE_HANDLE current = r->firstHandle;
  const RWE_HANDLE last = r->lastHandle;
  size_t offset = 0, index = 0;
  if (current && Find(current, &offset, &index)) {
    for (;;) {
      if (map_[index].visited) {
        // A chain that meets a handle again would never end.
        d_->ReadError(RWE_ENTITY_UNREADABLE, "Entity Handle not found");
        break;
      }
      map_[index].visited = 1;
      int16_t type;
      RWE_HANDLE next = 0;
      CRweEntity* e;
      bool whole;
      if (!decoded_.empty() && decoded_[index].state) {
        // Entities decoded ahead lie in the pool in file order; a chain
        // mostly goes on with the next entries of the map: theirs are asked
        // for now, to be linked.
        if (index + 8 < decoded_.size()) __builtin_prefetch(decoded_[index + 8].entity, 1);
        const CRweDwgDecoded& ahead = decoded_[index];
        type = ahead.type;
        next = ahead.next;
        e = ahead.entity;
        whole = ahead.state == 1;
      } else {
        // A chain mostly goes on with the next entries of the map: the
        // bytes of the object a few on are asked for now, wherever in the
        // file it lies.
        if (index + 8 < map_.size()) {
          const uint8_t* p = bits_.Data() + map_[index + 8].offset;
          __builtin_prefetch(p);
          __builtin_prefetch(p + 64);
        }
        if (!BeginObject(offset)) {
          d_->ReadError(RWE_DWG_OBJECT_ERROR, nullptr);
          break;
        }
        type = objectType;
        bool built = false;
        e = ReadEntity(current, &next, &built);
        if (built && !e) throw CRweFailure(kRweOutOfMemory);
        whole = !bits_.Overrun();
      }
      Tick();
      if (e && whole && type != kBlock && type != kEndblk) {
        const RWE_HANDLE own = e->handle;
        if (spaceMode >= 0) e->mode = spaceMode;
        r->Append(e);
        e->handle = own;
        // The map's entry (the seed moved past it, as Add does).
        d_->PassHandle(own);
        if (d_->handleMap->Append(own, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
        if (!DecodedAhead(type) && OwnsFollowers(type)) ReadFollowers(e, type);
      }
      if (current == last || type == kEndblk) break;
      if (next == 0 || next == current) break;
      current = next;
      // Mostly the next entry of the map (Find's first look, here inline).
      if (index + 1 < map_.size() && map_[index + 1].handle == current) {
        offset = map_[++index].offset;
      } else if (!Find(current, &offset, &index)) {
        d_->ReadError(RWE_ENTITY_UNREADABLE, "Entity Handle not found");
        break;
      }
    }
  }
  // The count and range are the chain's (Append keeps them for built
  // entities; the file's first and last handles stay).
  r->firstHandle = r->first ? r->first->handle : 0;
  ReadBlockEnds(r);
}

void CRweDwgReader::ReadBlocks() {
  CRweHeader& h = d_->header;
  CRweBlockTable& t = d_->blocks;
  std::vector<RWE_HANDLE> entries;
  ReadControl(h.BLOCKCTRL, &entries);
  // The control's two handles after its entries are model and paper space.
  RWE_HANDLE model = h.MSPACEBLOCK, paper = h.PSPACEBLOCK;
  if (entries.size() >= 2) {
    RWE_HANDLE m = entries[entries.size() - 2], p = entries[entries.size() - 1];
    entries.resize(entries.size() - 2);
    if (m == h.MSPACEBLOCK) model = m, paper = p;
  }
  t.modelHandle = model;
  t.paperHandle = paper;
  objectsRead_ += uint32_t(entries.size()) + 3;
  Tick();
  DecodeAhead();
  for (RWE_HANDLE bh : entries) {
    size_t offset = 0;
    if (bh == model || bh == paper || !Find(bh, &offset)) continue;
    if (!BeginObject(offset)) {
      d_->ReadError(RWE_DWG_OBJECT_ERROR, nullptr);
      continue;
    }
    CRweBlockRecord* r = t.NewRecord();
    if (!r) throw CRweFailure(kRweOutOfMemory);
    if (!ReadBlockRecord(r)) {
      // Not a block record, or one that does not fit its object: left out.
      --t.count;
      continue;
    }
    r->handle = bh;
    t.Renamed(r, nullptr);
    if (d_->handleMap->Add(&r->handle, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
    ReadChain(r);
  }
  struct Space {
    CRweBlockRecord* record;
    RWE_HANDLE handle;
    int32_t code;
    int16_t mode;
  } spaces[] = {{&t.model, model, RWE_MODEL_SPACE_ERROR, RWE_MODE_MODEL},
                {&t.paper, paper, RWE_PAPER_SPACE_ERROR, RWE_MODE_PAPER}};
  for (Space& s : spaces) {
    size_t offset = 0;
    if (!Find(s.handle, &offset)) throw CRweFailure(kRweHandleNotFound);
    s.record->handle = s.handle;
    if (!BeginObject(offset) || !ReadBlockRecord(s.record)) {
      d_->ReadError(s.code, "Invalid File");
      s.record->handle = s.handle;
      if (!s.record->name) s.record->name = d_->CopyText(s.mode == RWE_MODE_MODEL ? "*Model_Space" : "*Paper_Space");
      s.record->firstHandle = s.record->lastHandle = 0;
    }
    s.record->handle = s.handle;
    if (d_->handleMap->Add(&s.record->handle, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
    ReadChain(s.record, s.mode);
    if (s.record->blockEntity) s.record->blockEntity->mode = s.mode;
    if (s.record->endblkEntity) s.record->endblkEntity->mode = s.mode;
  }
  h.MSPACEBLOCK = model;
  h.PSPACEBLOCK = paper;
}

// --- the whole read --------------------------------------------------------------

void CRweDwgReader::Read() {
  CRweHeader& h = d_->header;
  r2000_ = d_->version == RWE_VERSION_R2000;
  d_->saveFlags |= 2;
  if (bits_.FileSize() < 64) throw CRweFailure("Handles not found");
  Need(0, 64);
  bits_.SeekFilePos(8);
  d_->r2000Word = int32_t(bits_.ReadRawChar()) << 24;
  d_->r2000Word |= int32_t(bits_.ReadRawChar()) << 16;
  d_->r2000Word |= int32_t(bits_.ReadRawChar()) << 8;
  d_->r2000Word |= int32_t(bits_.ReadRawChar());
  bits_.SeekFilePos(19);
  h.CODEPAGE = int16_t(bits_.ReadRawShort());
  h.SetCodePageName(h.CODEPAGE);
  h.DXFVERSION = d_->version;
  ReadHeader();
  if (!ReadObjectMap()) throw CRweFailure("Handles not found");
  // A drawing of many objects (some 2 MB of entities and more): the pool
  // and the handle map grow on huge pages from here on, where their
  // growing first pieces would take small pages, each faulted in (a few
  // microseconds each: more than the decoding of an entity). Only for a
  // file at least as large as such a page, so that a damaged map's count
  // does not make a small file take them.
  constexpr size_t kManyObjects = 16384, kLargeFile = size_t(2) << 20;
  if (map_.size() >= kManyObjects && bits_.FileSize() >= kLargeFile && d_->pool) d_->pool->ExpectLarge();
  objectsRead_ = 0;
  ReadClasses();
  ReadTables();
  ReadBlocks();
  if (h.HANDSEED > d_->seed) d_->seed = h.HANDSEED;
  if (r2000_) h.CELWEIGHT = RWE_LineWeightFromIndex(int16_t(h.FLAGSBYTE0 & 31));
  // Each UCS text from its own handle.
  auto ucsName = [this](RWE_HANDLE u) { return u ? d_->ucss.NameOfHandle(u) : nullptr; };
  h.UCSNAMESTR = ucsName(h.UCSNAME);
  h.PUCSNAMESTR = ucsName(h.PUCSNAME);
  h.UCSORTHOREFSTR = ucsName(h.UCSORTHOREF);
  h.PUCSORTHOREFSTR = ucsName(h.PUCSORTHOREF);
  h.UCSBASESTR = ucsName(h.UCSBASE);
  h.PUCSBASESTR = ucsName(h.PUCSBASE);
  if (CRweBlockRecord* b = h.DIMLDRBLK ? d_->blocks.FindByHandle(h.DIMLDRBLK) : nullptr) h.DIMLDRBLKSTR = b->name;
}

void CRweDwgSource::ReadInto(uint8_t* out, size_t from, size_t to) {
  while (from < to) {
    const uint32_t want = uint32_t(std::min<size_t>(to - from, size_t(1) << 30));
    const uint32_t got = RWE_ReadFile(fd_, out, want, from);
    if (got < want) {
      // Cut short meanwhile: the rest reads as zeros, as bytes of no object.
      std::memset(out + got, 0, to - from - got);
      return;
    }
    from += got;
    out += got;
  }
}

namespace {
// The run from the start grows by steps of this much (the reads the system
// makes ahead of them overlap the decoding); pieces farther on than kFar
// are no part of it.
constexpr size_t kStep = size_t(256) << 10, kFar = size_t(1) << 20;
// The window's room, what a read far from it brings in, and how many such
// reads are taken before the whole file is (objects out of the file's
// order would otherwise be read a window each).
constexpr size_t kJumpRead = size_t(64) << 10;
constexpr uint32_t kJumps = 16;
}  // namespace

size_t CRweDwgSource::windowRoom = size_t(384) << 10;

namespace {
// The huge page the window and the room it lends share.
constexpr size_t kLendingPage = size_t(2) << 20;
}  // namespace

CRweDwgSource::CRweDwgSource(int fd, size_t size, size_t head)
    : fd_(fd), data_(nullptr), base_(nullptr), size_(size), head_(0), tail_(size), helped_(false), windowed_(true) {
  cap_ = std::min(size, std::max<size_t>(windowRoom, 64));
  // (A window smaller than a step is a test's, which moves it: it lends
  // nothing, so that it never grows into the room.)
  const bool lends = size > cap_ && cap_ >= kStep && cap_ + kStep <= kLendingPage;
  window_.reset(new (std::nothrow) CRweFileBuffer(lends ? kLendingPage : cap_));
  if (!window_ || !window_->data()) return;
  if (lends) {
    // The room starts on a cache line of its own.
    const size_t start = (cap_ + 63) & ~size_t(63);
    lent_.at = reinterpret_cast<char*>(window_->data()) + start;
    lent_.bytes = kLendingPage - start;
  }
  head = std::min(head, cap_);
  const size_t got = RWE_ReadFile(fd, window_->data(), uint32_t(head), 0);
  if (got < head) size_ = got;
  winEnd_ = got;
  base_ = window_->data();
}

bool CRweDwgSource::Slide(size_t from, size_t to) {
  if (to > size_) to = size_;
  if (from >= to || (from >= winStart_ && to <= winEnd_)) return false;
  const bool far = from < winStart_ || from > winEnd_ + kFar;
  if (size_ <= cap_ || (far && ++jumps_ > kJumps)) {
    // The whole file at once (it fits the window, or objects lie out of
    // order): no read leaves it again.
    if (size_ > cap_) {
      Replace(new (std::nothrow) CRweFileBuffer(size_));
      cap_ = size_;
    }
    ReadInto(window_->data(), 0, size_);
    winStart_ = 0;
    winEnd_ = size_;
    base_ = window_->data();
    return true;
  }
  if (to - from > cap_) {
    // An object (or the map) larger than the window: room for it, first
    // the room lent beside it while nothing has taken it.
    if (lent_.at && !lent_.taken && !lender_ && to - from <= kLendingPage) {
      lent_ = CRweLentRoom();
      cap_ = std::min(size_, kLendingPage);
    } else {
      cap_ = std::min(size_, std::max(to - from, 2 * cap_));
      Replace(new (std::nothrow) CRweFileBuffer(cap_));
    }
  }
  // On in the file's order a step (the system reads on ahead of it while
  // it is decoded); far from it a piece.
  const size_t end = std::min(size_, from + std::min(cap_, std::max(to - from, far ? kJumpRead : kStep)));
  ReadInto(window_->data(), from, end);
  winStart_ = from;
  winEnd_ = end;
  base_ = window_->data() - from;
  return true;
}

void CRweDwgSource::Replace(CRweFileBuffer* next) {
  if (!lent_.taken)
    lent_ = CRweLentRoom();
  else if (!lender_)
    lender_ = std::move(window_);
  window_.reset(next);
  if (!window_ || !window_->data()) throw CRweFailure(kRweOutOfMemory);
}

CRweDwgSource::~CRweDwgSource() {
  if (helper_.joinable()) {
    stop_ = true;
    helper_.join();
  }
}

void CRweDwgSource::Help(size_t from, size_t to) {
  for (size_t at = from; at < to && !stop_.load(std::memory_order_relaxed);) {
    const size_t end = std::min(at + kStep, to);
    ReadRun(at, end);
    {
      std::lock_guard<std::mutex> hold(lock_);
      head_.store(end >= to ? size_ : end, std::memory_order_release);
    }
    grown_.notify_all();
    at = end;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
  }
  grown_.notify_all();
}

void CRweDwgSource::Await(size_t to) {
  std::unique_lock<std::mutex> hold(lock_);
  grown_.wait(hold, [&] { return head_.load(std::memory_order_acquire) >= to || done_; });
}

void CRweDwgSource::Fill(size_t from, size_t to) {
  // A piece farther on that reaches the run at the end (the object map,
  // the release-12 tables) joins that run. Any other piece that far on
  // means objects lie out of the file's order: the rest is read at once,
  // in order, which the system does fastest.
  if (to > size_) to = size_;
  const size_t head = head_.load(std::memory_order_acquire);
  if (helper_.joinable()) {
    // The helper has the run from the start to the run at the end.
    Await(from > head + kFar || to > tail_ ? tail_ : to);
    return;
  }
  if (from > head + kFar) {
    if (to >= tail_) {
      ReadRun(from, tail_);
      tail_ = from;
      return;
    }
    to = tail_;
  }
  if (helped_ && tail_ - head > kStep) {
    try {
      helper_ = std::thread([this, head] { Help(head, tail_); });
      Await(to);
      return;
    } catch (const std::system_error&) {
      // No thread: read here.
    }
  }
  const size_t end = std::min(std::max(to, head + kStep), tail_);
  ReadRun(head, end);
  head_.store(end >= tail_ ? size_ : end, std::memory_order_release);
}

void CRweDrawing::ReadDwg() {
  // The file's bytes in memory (not mapped: a file cut short by another
  // program while it is read must not end the process): every later read
  // is a bounded look into them, and memory is bounded by the file. The
  // later releases' reader brings the bytes in as it comes to them, on one
  // processor through a window.
  struct stat st;
  if (fstat(fileno(source), &st) != 0 || st.st_size <= 0) throw CRweFailure("Invalid file format!");
  size_t size = size_t(st.st_size);
  const int fd = fileno(source);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The file header and what follows it first; a file shorter than it said
  // is read as what it holds.
  const size_t first = std::min<size_t>(size, size_t(64) << 10);
  if (version != RWE_VERSION_R12 && RWE_DxfReadThreads() < 2) {
    // One processor: through a window (every object is begun by asking
    // for its bytes).
    CRweDwgSource file(fd, size, first);
    if (!file.Base()) throw CRweFailure(kRweOutOfMemory);
    if (file.Size() == 0) throw CRweFailure("Invalid file format!");
    ReadDwgMemory(file.Base(), file.Size(), &file);
    return;
  }
  CRweFileBuffer bytes(size);
  if (!bytes.data()) throw CRweFailure(kRweOutOfMemory);
  const size_t got = RWE_ReadFile(fd, bytes.data(), uint32_t(first), 0);
  if (got == 0) throw CRweFailure("Invalid file format!");
  if (got < first) size = got;
  // A helper reads on while the objects are decoded when there is a
  // second processor.
  CRweDwgSource file(fd, bytes.data(), size, got, RWE_DxfReadThreads() >= 2);
  ReadDwgMemory(bytes.data(), size, &file);
}

void CRweDrawing::ReadDwgMemory(const uint8_t* data, size_t size, CRweDwgSource* file) {
  if (version == RWE_VERSION_R12) return RWE_ReadDwg12(this, data, size, file);
  CRweDwgReader reader(this, data, size);
  reader.SetSource(file);
  reader.Read();
  // The dictionaries and their objects as the file has them; a file without
  // a readable named-object dictionary gets a new drawing's, as it gets the
  // standard records it lacks.
  sectionMarks = kMarkHeader | kMarkTables | kMarkBlocks | kMarkEntities;
  if (!MakeMissingStandardRecords()) throw CRweFailure(kRweOutOfMemory);
  if (!reader.ReadObjects()) MakeDefaultObjects();
  sectionMarks |= kMarkObjects;
  if (memoryFailed) throw CRweFailure(kRweOutOfMemory);
}

int32_t RWE_DwgLoadMemory(CRweDrawing* d, const uint8_t* data, size_t size) {
  CRweDrawing* was = RWE_CurrentDrawing();
  RWE_SetCurrentDrawing(d);
  int32_t result = RWE_OK;
  RWE_ClearAbort();
  try {
    if (!d->MakeHandleMap()) throw CRweFailure(kRweOutOfMemory);
    if (size == 0) throw CRweFailure("Invalid file format!");
    d->DetectVersion(data, size);
    if (d->version < RWE_VERSION_R12) throw CRweFailure("Unsupported version (unknown)");
    d->ReadDwgMemory(data, size);
  } catch (const CRweFailure& f) {
    RWE_Registry().SetMessage(f.Text());
    result = RWE_DRAWING_CORRUPTED;
  }
  RWE_SetCurrentDrawing(was);
  return result;
}

namespace rwe_dwg_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  CRweDrawing* d = new CRweDrawing("fuzz.dwg");
  if (!d || !d->Valid()) {
    delete d;
    return 0;
  }
  RWE_DwgLoadMemory(d, data, size);
  delete d;
  return 0;
}

}  // namespace rwe_dwg_fuzz
