/*
 * Holds a whole R13 drawing: it opens and reads a DXF file, keeps tables, blocks and entity lists,
 * hands records out by walks and identifiers, and edits or writes them back. OpenDXF checks the
 * version; LoadDXF reads header and tables, then the blocks and entities, which look up their
 * names in those tables. Entities keep references as handle texts until GetRecord turns them into
 * indexes. An entity list may hold packed entities that become objects when they are needed.
 * Objects and records come from the drawing's pool, which sets the order in which the drawing is
 * taken down.
 */
#include "exchange/r13/r13drawing.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/libdrawing.h"
#include "exchange/r13/r13eed.h"
#include "exchange/r13/r13entities.h"
#include "platform/base/bytes.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {
char* Dup(const char* s) { return KDW_StrDup(s); }

uint32_t Le32(const unsigned char* p) { return bytes::Reader(p, 4).U32(); }

bool Is(const char* a, const char* b) { return sjis::CompareNoCase(a, b) == 0; }

// Null input or a length of 0 or less gives null, so callers can test the pointer to know whether
// there is data.
unsigned char* DupBytes(const unsigned char* p, int n) {
  if (!p || n <= 0) return nullptr;
  auto* c = new unsigned char[size_t(n)];
  std::memcpy(c, p, size_t(n));
  return c;
}
}  // namespace

// ---- Entity objects -----------------------------------------------------------

CDB_ENTITY* CR13Entity::NewRecord(CR13Drawing* drawing, size_t n) {
#ifdef KDW_R13_EXACT_RECORDS
  (void)drawing;
  // In this build each record is an allocation of exactly n bytes, apart from the pool. FreeRecord
  // has to follow the same switch.
  void* p = ::operator new(n);
#else
  void* p = CR12EntityPool::Allocate(drawing ? drawing->m_entityPool : nullptr, n);
#endif
  // The record starts as zeros, so fields that a reader does not fill are 0 or null. It may be
  // shorter than CDB_ENTITY: only n bytes may be touched.
  std::memset(p, 0, n);
  return static_cast<CDB_ENTITY*>(p);
}

void CR13Entity::FreeRecord(CDB_ENTITY* record) {
#ifdef KDW_R13_EXACT_RECORDS
  ::operator delete(record);
#else
  CR12EntityPool::Free(record);
#endif
}

CR13Entity::CR13Entity(CR13Drawing* drawing)
    : m_drawing(drawing), m_record(*NewRecord(drawing, sizeof(CDB_ENTITY))), m_recordBytes(sizeof(CDB_ENTITY)) {}

CR13Entity::CR13Entity(CR13Drawing* drawing, short type) : CR13Entity(drawing, type, KDW_EntityRecordSize(type)) {}

// Allocates only the bytes that a record of this type needs. m_recordBytes remembers the size, and
// SetRecord and CopyRecord use it as the limit of their copies.
CR13Entity::CR13Entity(CR13Drawing* drawing, short type, size_t bytes)
    : m_drawing(drawing), m_record(*NewRecord(drawing, bytes)), m_recordBytes(uint16_t(bytes)) {
  m_record.common.type = type;
}

// Objects are made with new (drawing), so that they come from that drawing's pool; a null drawing
// passes on a null pool.
void* CR13Entity::operator new(size_t n, CR13Drawing* drawing) {
  return CR12EntityPool::Allocate(drawing ? drawing->m_entityPool : nullptr, n);
}

CR13Entity::~CR13Entity() {
  // An object that goes leaves the chain it is in.
  if (m_chain) m_chain->Remove(this);
  // The handle text goes before the record that points at it; the record is an allocation of its
  // own that only this object frees.
  FreeHandleText();
  delete[] m_ownEed;
  FreeRecord(&m_record);
}

void KDW_RefText::Set(const char* text) {
  if (text) {
    Set(text, std::strlen(text));
  } else {
    Clear();
  }
}

// A text that fits with its terminating zero is kept in the object; a longer one goes to the heap,
// and the inline bytes then hold the pointer to it, stored with memcpy. Clear runs first, so text
// must not be the one this object already holds.
void KDW_RefText::Set(const char* text, size_t n) {
  Clear();
  char* to = m_inline;
  if (n >= sizeof m_inline) {
    to = new char[n + 1];
    std::memcpy(m_inline, &to, sizeof to);
  }
  std::memcpy(to, text, n);
  to[n] = 0;
  m_kind = n < sizeof m_inline ? kInline : kHeap;
}

// Gives the caller a heap text to free with delete[]: the inline text is duplicated, a heap text
// is handed over as it is. The record's handle field is not changed here, so the caller has to set
// it.
char* CR13Entity::ReleaseHandleText() {
  char* h = m_ownHandle == m_handleInline ? Dup(m_handleInline) : m_ownHandle;
  m_ownHandle = nullptr;
  return h;
}

void CR13Entity::CopyOwned(const CR13Entity& other) {
  m_dwgType = other.m_dwgType;
  // What a DWG object gave besides the record: a copy writes it back alike.
  m_dwg = other.m_dwg;
  if (other.m_linkTexts) SetLinkTexts(other.PrevLinkText(), other.NextLinkText());
  m_resolved = other.m_resolved;
  m_layerHandle.Set(other.m_layerHandle);
  m_ltypeHandle.Set(other.m_ltypeHandle);
  // Copied only when the other record really points at the handle text its entity owns, and
  // likewise for the extended data below. A BLOCK whose handle belongs to its record has that one
  // copied by TakeTexts.
  if (other.m_ownHandle && other.m_record.common.handle == other.m_ownHandle) SetHandleText(other.m_ownHandle);
  if (other.m_ownEed && other.m_record.common.eed == other.m_ownEed) {
    m_ownEed = DupBytes(other.m_ownEed, other.m_record.common.eed_size);
    m_record.common.eed = m_ownEed;
  }
}

void CR13Entity::SetLinkTexts(const char* previous, const char* next) {
  if (!m_linkTexts) m_linkTexts.reset(new std::string[2]);
  m_linkTexts[0] = previous ? previous : "";
  m_linkTexts[1] = next ? next : "";
}

// The old text is freed first, so text must not be the entity's present handle. A null text leaves
// the number at 0.
void CR13Entity::SetHandleText(const char* text) {
  FreeHandleText();
  m_handleNumber = 0;
  if (text) {
    KDW_ParseHandle(text, &m_handleNumber);
    const size_t n = std::strlen(text);
    m_ownHandle = n < sizeof m_handleInline ? m_handleInline : new char[n + 1];
    std::memcpy(m_ownHandle, text, n + 1);
  }
  m_record.common.handle = m_ownHandle;
}

int CR13Entity::ReadDxf(char*) { return 0; }

void CR13Entity::TakeGroup(short, const char*) {}

// Sets what holds when the file leaves the groups out. The line type is put as the handle text
// "-1", which ResolveIndexes reads as by layer.
void CR13Entity::DxfDefaults(short type) {
  CDB_COMMON_ENTITY_type& c = m_record.common;
  c.type = type;
  c.color = -1;
  c.extrusion[0] = c.extrusion[1] = 0;
  c.extrusion[2] = 1;
  m_ltypeHandle.Set("-1");
  c.ltscale = 1.0;
  c.invisible = 0;
  c.thickness = 0;
}

// Takes groups up to the next group 0, whose value goes to name: a caller gets the name of the
// following entity with it, and name needs kDxfValueSize bytes. Common groups are handled here and
// the others go to the kind's TakeGroup. Gives 0 when the input ends before a group 0.
int CR13Entity::ReadDxfGroups(char* name, bool withExtrusion, bool withScale) {
  CDB_COMMON_ENTITY_type& c = m_record.common;
  short code = 0;
  char value[kDxfValueSize];
  if (!m_drawing->ReadDxfGroup(&code, value)) return 0;
  for (;;) {
    if (code == 0) {
      std::memcpy(name, value, std::strlen(value) + 1);
      return 1;
    }
    if (code >= 1000) {
      CEntityEED eed(value, code, m_drawing);
      KDW_EedRef ref;
      // The block that ReadDxf fills becomes the entity's own and is freed with delete[]. A second
      // run of extended data replaces the first.
      if (!eed.ReadDxf(&ref, &code, value)) return 0;
      delete[] m_ownEed;
      m_ownEed = ref.block;
      c.eed = ref.block;
      c.eed_size = int16_t(ref.length);
      continue;  // the group after the data is handled next
    }
    switch (code) {
      case 5: SetHandleText(value); break;
      case 8: {
        CR13SymbolTable* layers = m_drawing->GetTable(51);
        // Layer and line type names are turned into handles at once, so the TABLES section must
        // have been read before. A name that is not found leaves the handle empty.
        m_layerHandle.Set(layers ? layers->GetHandleByName(value) : nullptr);
        break;
      }
      case 6: {
        if (Is(value, "BYBLOCK")) {
          // The texts "0" and "-1" stand for by block and by layer in place of a real handle;
          // ResolveIndexes tests for exactly these.
          m_ltypeHandle.Set("0");
        } else if (Is(value, "BYLAYER")) {
          m_ltypeHandle.Set("-1");
        } else {
          CR13SymbolTable* ltypes = m_drawing->GetTable(57);
          m_ltypeHandle.Set(ltypes ? ltypes->GetHandleByName(value) : nullptr);
        }
        break;
      }
      case 38: c.elevation = KDW_DxfReal(value); break;
      case 39: c.thickness = KDW_DxfReal(value); break;
      case 62: c.color = int16_t(KDW_DxfInteger(value)); break;
      case 67:
        c.paperspace = int16_t(KDW_DxfInteger(value));
        // Paper space is a property of the drawing, whatever its form.
        if (c.paperspace) m_drawing->SetAnyPaperSpace();
        break;
      case 48:
        // A kind read without withScale still uses up groups 48 and 60 here; they are not passed
        // on to TakeGroup. The same goes for 210 to 230 without withExtrusion.
        if (withScale) c.ltscale = KDW_DxfReal(value);
        break;
      case 60:
        if (withScale) c.invisible = int16_t(KDW_DxfInteger(value));
        break;
      case 210:
      case 220:
      case 230:
        // 210 gives 0, 220 gives 1 and 230 gives 2.
        if (withExtrusion) c.extrusion[code / 10 - 21] = KDW_DxfReal(value);
        break;
      default: TakeGroup(code, value); break;
    }
    if (!m_drawing->ReadDxfGroup(&code, value)) return 0;
  }
}

// ---- Entities from DWG R13 object records ----------------------------------------

void CR13Entity::ReadDwgBody(CBitReader&) {}

// Reads the common part, the kind's own body, then the common and the own handles. The order is
// fixed: the common part says where the handles start and which of them are there. A body reader
// can refuse the record by setting m_bodyRefused.
int CR13Entity::ReadDwg() {
  const unsigned char* record = m_drawing->GetObjectRecord();
  if (!record) return 0;
  CBitReader r(record);
  const short type = m_record.common.type;
  if (ReadCommonDwg(r) != 0) return 0;
  m_bodyRefused = false;
  ReadDwgBody(r);
  if (m_bodyRefused) return 0;
  // The handles start where the object's data size says, whatever of the
  // body this reader knows.
  const int64_t handles = int64_t(m_dwg.dataStart) * 8 + m_dwg.dataBits;
  // With dataStart 2 and dataBits 100 the handles start at bit 116, which is byte 14, bit 4. When
  // the size is 0 or points past the record, reading goes on where the body stopped.
  if (m_dwg.dataBits && handles <= int64_t(r.GetSize()) * 8) r.SetPosition(int32_t(handles >> 3), int32_t(handles & 7));
  ReadCommonHandles(r);
  ReadDwgHandles(r);
  m_record.common.type = type;
  return 1;
}

// Gives 0 when the common part was read and KDW_FAIL when the extended data is refused. The fields
// have no separators, so each read or skip has to use up exactly its own bits.
short CR13Entity::ReadCommonDwg(CBitReader& r) {
  CDB_COMMON_ENTITY_type& c = m_record.common;
  r.ReadModularShort();
  // The object's data size is counted from here, after the leading length, so this position is
  // kept for ReadDwg.
  m_dwg.dataStart = r.GetBytePos();
  m_dwgType = short(r.ReadBitShort());
  r.ReadBits(4);
  {
    // The handle's text, straight into the entity's own room for it, and
    // the number it spells (as KDW_ParseHandle would read it) from one read.
    static_assert(sizeof m_handleInline >= 17, "room for the reader's handle texts");
    FreeHandleText();
    uint64_t v = 0;
    r.ReadHandleText(m_handleInline, &v);
    m_handleNumber = uint32_t(v);
    m_ownHandle = m_handleInline;
    m_record.common.handle = m_ownHandle;
  }
  uint32_t spaces, links;
  uint64_t w;
  // The usual entity: no extended data (a first size of 0 or -1 by its
  // code alone), no preview and no reactors, its fields up to the link bits
  // in the one window.
  if (r.Peek(&w) && (w >> 62) >= 2 && !(w >> 61 & 1) && (w >> 26 & 1)) {
    delete[] m_ownEed;
    m_ownEed = nullptr;
    c.eed = nullptr;
    c.eed_size = 0;
    m_dwg.spareBit = 0;
    // From the top the window holds two bits of size code, the preview bit, 32 bits of data size,
    // four bits for the spaces and the reactor count, and two link bits. The data size is stored
    // low byte first, hence the swap.
    m_dwg.dataBits = __builtin_bswap32(uint32_t(w >> 29));
    spaces = uint32_t(w >> 25) & 15;
    links = uint32_t(w >> 23) & 3;
    m_dwg.reactorCount = 0;
    // 2 + 1 + 32 + 4 + 2 bits, the same number the slow branch would read for these values.
    r.Skip(41);
  } else {
    if (ReadEedDwg(r) != 0) return KDW_FAIL;
    // A preview image of the entity, which nothing here shows.
    m_dwg.spareBit = r.ReadBit();
    if (m_dwg.spareBit) r.Advance(int32_t(r.ReadRawLong() & 0x7FFFFFFF), 0);
    m_dwg.dataBits = r.ReadRawLong();
    // The model and paper space bits and the reactor count's code at once.
    spaces = r.ReadBits(4);
    // A bit long: 00 a raw long, 01 a byte, 10 none.
    m_dwg.reactorCount = spaces >> 1 & 1 ? 0 : spaces & 1 ? int32_t(r.ReadByte()) : int32_t(r.ReadRawLong() & 0xFFFF);
    links = r.ReadBits(2);
  }
  m_dwg.modelSpaceBit = int8_t(spaces >> 3 & 1);
  m_dwg.paperSpaceBit = int8_t(spaces >> 2 & 1);
  c.paperspace = int16_t(m_dwg.paperSpaceBit);
  if (m_dwg.paperSpaceBit) m_drawing->SetAnyPaperSpace();
  // The two code bits are kept as they were read, beside the count they gave.
  m_dwg.reactorBits[0] = int8_t(spaces >> 1 & 1);
  m_dwg.reactorBits[1] = int8_t(spaces & 1);
  m_dwg.ltypeByLayer = int8_t(links >> 1);
  m_dwg.noLinks = int8_t(links & 1);
  // An entity in neither space belongs to a block, and only then does an owner reference stand
  // among the handles.
  m_dwg.hasOwner = !m_dwg.modelSpaceBit && !m_dwg.paperSpaceBit;
  // The usual colour, a line type scale of 1.0 and visible, from one window.
  const unsigned code = r.Peek(&w) ? unsigned(w >> 62) : 4;
  // Each byte of the constant is the number of bits the colour takes for one code: a code of two
  // bits followed by 16, 8, 0 or 0 bits. Code 4 marks that no window could be had and sends the
  // read to the slow branch.
  const int used = code < 4 ? int(0x02020A12u >> (8 * code) & 0xFF) : 0;  // 18, 10, 2, 2 bits
  // The four bits after the colour must be 0110: 01 is a double of 1.0 for the scale, 10 is a
  // short of 0 for visible. A colour of 7 stored as one byte uses 10 bits, and Skip then passes
  // 14.
  if (code < 4 && (w << used) >> 60 == 6) {
    const uint32_t raw = uint32_t(w >> 46) & 0xFFFF;
    // Code 0 has both bytes, low one first; code 1 has one byte; code 2 gives 0 and code 3 gives
    // -1.
    c.color = code == 0   ? int16_t((raw >> 8) | (raw << 8))
              : code == 1 ? int16_t(w >> 54 & 0xFF)
                          : int16_t(-int(code & 1));
    c.ltscale = 1.0;
    c.invisible = 0;
    r.Skip(used + 4);
  } else {
    c.color = int16_t(r.ReadBitShort());
    c.ltscale = r.ReadBitDouble();
    c.invisible = int16_t(r.ReadBitShort());
  }
  // The common part has no extrusion. The default is set here, and a body that stores one
  // overwrites it afterwards.
  c.extrusion[0] = c.extrusion[1] = 0;
  c.extrusion[2] = 1;
  return 0;
}

// Gathers the blocks of extended data into one buffer, each as its handle code byte, the handle
// bytes and the data. The sizes are not kept. A block of size 10 with the byte 0x51 adds 1 + 1 +
// 10 = 12 bytes. A size of 0 or less ends the list.
short CR13Entity::ReadEedDwg(CBitReader& r) {
  CDB_COMMON_ENTITY_type& c = m_record.common;
  // Most entities have none: a size of 0 first.
  const int32_t first = r.ReadBitShort();
  if (first <= 0 || r.Overrun()) {
    delete[] m_ownEed;
    m_ownEed = nullptr;
    c.eed = nullptr;
    c.eed_size = 0;
    return 0;
  }
  std::vector<unsigned char> eed;
  bool firstRead = true;
  for (;;) {
    const int32_t size = firstRead ? first : r.ReadBitShort();
    firstRead = false;
    if (size <= 0 || r.Overrun()) break;
    const unsigned char b = r.ReadByte();
    // The application's handle: code 5 and up to 8 bytes; a block that
    // says otherwise, or that runs past the record, is not extended data.
    const int handleBytes = b - 0x50;
    // Whole bytes left in the record; one that is partly used does not count. The total is held to
    // 32767 because eed_size has 16 bits.
    const int64_t left = int64_t(r.GetSize()) - r.GetBytePos() - (r.GetBitPos() ? 1 : 0);
    if (handleBytes < 0 || handleBytes > 8 || handleBytes + int64_t(size) > left ||
        eed.size() + 1 + size_t(handleBytes) + size_t(size) > 32767)
      return KDW_FAIL;
    eed.push_back(b);
    for (int i = 0; i < handleBytes + size; ++i) eed.push_back(r.ReadByte());
  }
  // The old data is replaced only now, so a refused block leaves the entity with what it had.
  delete[] m_ownEed;
  m_ownEed = DupBytes(eed.data(), int(eed.size()));
  c.eed = m_ownEed;
  c.eed_size = int16_t(eed.size());
  return 0;
}

// The handles stand in a fixed order: owner, reactors, dictionary, layer, line type, previous and
// next. Owner, line type and links are there only when the bits read by ReadCommonDwg say so;
// reading one that is absent would shift all that follow.
void CR13Entity::ReadCommonHandles(CBitReader& r) {
  if (m_dwg.hasOwner) {
    r.ReadHandleRef(&m_dwg.owner);
  } else {
    m_dwg.owner.value = 0;
  }
  // Reactor handles are stepped over and not kept. The test for an overrun ends the loop early
  // when the count is larger than the record can hold.
  for (int32_t i = 0; i < m_dwg.reactorCount && !r.Overrun(); ++i) {
    r.ReadBits(4);
    r.SkipHandle();
  }
  uint64_t w;
  // The usual dictionary reference, of no bytes, and the layer's code in
  // the one window.
  if (r.Peek(&w) && (w >> 56 & 15) == 0) {
    // Four bits of code, four of length, which is 0 here, and four for the layer reference's code:
    // 12 in all. The layer's handle text comes next in both branches.
    m_dwg.xdictionary = {int16_t(w >> 60), 0};
    r.Skip(12);
  } else {
    r.ReadHandleRef(&m_dwg.xdictionary);
    r.ReadBits(4);
  }
  r.ReadHandleText(m_layerHandle.Inline());
  if (m_dwg.ltypeByLayer) {
    std::memcpy(m_ltypeHandle.Inline(), "-1", 3);
  } else {
    r.ReadBits(4);
    r.ReadHandleText(m_ltypeHandle.Inline());
  }
  if (!m_dwg.noLinks) {
    r.ReadHandleRef(&m_dwg.previous);
    r.ReadHandleRef(&m_dwg.next);
  }
}

// ---- Records taken in for writing -------------------------------------------------

int CR13Entity::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  // The object keeps its own type whatever the caller's record says, since its record has only the
  // room of that type.
  const int type = m_record.common.type;
  const size_t n = std::min(KDW_EntityRecordSize(type), size_t(m_recordBytes));
  std::memcpy(static_cast<void*>(&m_record), in, n);
  m_record.common.type = short(type);
  // The caller's extended data stays the caller's: the entity keeps a copy.
  delete[] m_ownEed;
  // The entity's old data is gone by now, so in has to be another record than this entity's own.
  m_ownEed = DupBytes(in->common.eed, in->common.eed_size);
  m_record.common.eed = m_ownEed;
  if (!m_ownEed) m_record.common.eed_size = 0;
  // Replaces the caller's handle pointer that came with the copy; LinkRecord then gives the entity
  // a new handle.
  m_record.common.handle = m_ownHandle;
  return LinkRecord(owner, previous) == 0 ? 1 : 0;
}

// The reverse of ResolveIndexes: checks the record's layer and line type indexes and stores their
// handles. Index -1 becomes "-1" for by layer and -2 becomes "0" for by block. A bad line type
// clears the layer handle again, so that no half-set pair is left.
short CR13Entity::LinkLayerAndLtype() {
  CDB_COMMON_ENTITY_type& c = m_record.common;
  const char* layer = c.layer >= 0 ? m_drawing->GetTable(51)->GetHandleByIndex(c.layer) : nullptr;
  if (!layer) {
    m_drawing->SetError(KDW_ERR_BAD_LAYER);
    return KDW_FAIL;
  }
  m_layerHandle.Set(layer);
  m_ltypeHandle.Clear();
  if (c.ltype == -1) {
    m_ltypeHandle.Set("-1");
    m_dwg.ltypeByLayer = 1;
  } else if (c.ltype == -2) {
    m_ltypeHandle.Set("0");  // by block
  } else {
    const char* ltype = c.ltype >= 0 ? m_drawing->GetTable(57)->GetHandleByIndex(c.ltype) : nullptr;
    if (!ltype) {
      m_layerHandle.Clear();
      m_drawing->SetError(KDW_ERR_BAD_LTYPE);
      return KDW_FAIL;
    }
    m_ltypeHandle.Set(ltype);
  }
  return 0;
}

// Gives the entity a new handle and ties it to the entity before it and to its block record.
// Without previous it becomes the owner's first entity as well as its last, so entities have to be
// taken in in their drawing order. A failed layer or line type returns before the chain is
// touched.
short CR13Entity::LinkRecord(CR13TableRecord* owner, CR13Entity* previous) {
  CDB_COMMON_ENTITY_type& c = m_record.common;
  if (LinkLayerAndLtype() != 0) return KDW_FAIL;
  CR13Header* header = m_drawing->GetHeader();
  SetHandleText(header ? header->GetHandSeed() : "1");
  uint32_t self = 0;
  KDW_ParseHandle(m_ownHandle, &self);
  if (owner) owner->m_lastEntity = {4, self};
  if (!previous) {
    if (owner) owner->m_firstEntity = {4, self};
    m_dwg.previous = {4, 0};
  } else {
    // The neighbours refer to each other, each from its own handle to the other's, so the new
    // handle must already be set.
    KDW_HandleOffset(previous->GetHandle(), m_ownHandle, &previous->m_dwg.next);
    KDW_HandleOffset(m_ownHandle, previous->GetHandle(), &m_dwg.previous);
  }
  m_dwg.next = {4, 0};
  m_dwg.hasOwner = 0;
  // An entity with a real previous one must have its links written; noLinks would leave them out.
  if (m_dwg.previous.value != 0) m_dwg.noLinks = 0;
  const char* space = owner ? owner->GetName() : "";
  // The names are compared with case, unlike the DXF section names. An entity outside both spaces
  // gets an owner reference in place of a space bit.
  if (std::strcmp(space, "*MODEL_SPACE") == 0) {
    m_dwg.modelSpaceBit = 1, m_dwg.paperSpaceBit = 0;
  } else if (std::strcmp(space, "*PAPER_SPACE") == 0) {
    m_dwg.modelSpaceBit = 0, m_dwg.paperSpaceBit = 1;
  } else {
    m_dwg.modelSpaceBit = m_dwg.paperSpaceBit = 0;
    m_dwg.hasOwner = 1;
    KDW_HandleOffset(m_ownHandle, owner ? owner->GetHandle() : nullptr, &m_dwg.owner);
  }
  c.invisible = 0;
  m_dwg.xdictionary = {3, 0};
  m_dwg.spareBit = 0;
  m_dwg.reactorBits[0] = 1;
  m_dwg.reactorBits[1] = 0;
  // A drawing in one of the DXF forms gets no entry in the object map.
  if (!m_drawing->IsAsciiDxf() && !m_drawing->IsBinaryDxf())
    m_drawing->GetObjectMap()->InsertSorted({int32_t(self), 0});
  return 0;
}

// The handle "0" gives line type index 0 and "-1" gives -1, both without the offset. Other handles
// are looked up in their table and moved on by the external reference's base: place 3 with a base
// of 40 becomes 43.
void CR13Entity::ResolveIndexes(CR13Drawing* drawing, const char* layer, const char* ltype, int16_t* layerIndex,
                                int16_t* ltypeIndex, size_t layerLength, size_t ltypeLength) {
  const int32_t* offsets = drawing->GetXrefOffsets();
  const short layerBase = offsets ? short(offsets[KDW_XT_LAYER]) : short(0);
  const short ltypeBase = offsets ? short(offsets[KDW_XT_LTYPE]) : short(0);
  if (ltype && ltype[0] == '0' && !ltype[1]) {
    *ltypeIndex = 0;
  } else if (ltype && ltype[0] == '-' && ltype[1] == '1' && !ltype[2]) {
    *ltypeIndex = -1;
  } else {
    CR13SymbolTable* t = drawing->GetTable(57);
    *ltypeIndex = short((t ? drawing->TableIndexByHandle(t, ltype, ltypeLength) : -1) + ltypeBase);
  }
  CR13SymbolTable* layers = drawing->GetTable(51);
  *layerIndex = short((layers ? drawing->LayerIndexByHandle(layers, layer, layerLength) : -1) + layerBase);
}

namespace {
// A handle's text of up to eight characters as one word (kdw13::HandleWord)
// and its length: false for an empty or a longer text. A length the caller
// knows spares reading the text character by character.
inline bool ShortHandleText(const char* t, size_t length, uint64_t* text, size_t* n) {
  // With a known length the word comes from HandleWord in one step; the loop further down builds
  // the same word character by character.
  if (length != CR13Entity::kUnknownLength) {
    if (length == 0 || length > 8) return false;
    *text = kdw13::HandleWord(t, length);
    *n = length;
    return true;
  }
  uint64_t w = 0;
  size_t i = 0;
  // The first character takes the low byte: "1F" gives 0x4631 with a length of 2.
  for (; i < 8 && t[i]; ++i) w |= uint64_t(static_cast<unsigned char>(t[i])) << (8 * i);
  // Eight characters are accepted only when a zero follows them; a longer text cannot be told
  // apart by one word.
  if (i == 0 || (i == 8 && t[8])) return false;
  *text = w;
  *n = i;
  return true;
}
}  // namespace

short CR13Drawing::LayerIndexByHandle(CR13SymbolTable* layers, const char* handle, size_t length) {
  uint64_t text;
  size_t n;
  // Long handles, and tables that belong to another drawing, go to the plain lookup, because the
  // remembered answers are for this drawing's own table.
  if (!handle || !ShortHandleText(handle, length, &text, &n) || layers->GetDrawing() != this)
    return layers->FindIndexByHandle(handle);
  // The answers hold for one table and one setting of layer 0. When either changes they are all
  // cleared; a text of 0 marks an empty place.
  if (m_layerAnswersTable != layers || m_layerAnswersZero != m_layer0Settings) {
    for (LayerAnswer& a : m_layerAnswers) a.text = 0;
    m_layerAnswersTable = layers;
    m_layerAnswersZero = m_layer0Settings;
  }
  // By the handle's low eight bits: the layers' handles, given out in a
  // row, take places of their own.
  LayerAnswer& a = m_layerAnswers[kdw13::HandleLowDigits(text, n) & 255];
  if (a.text == text) {
    // Layer 0 answers with the negative of the base, so that a caller who adds that base ends at
    // 0: -40 + 40.
    if (a.zero) return short(-m_layerIndexBase);
    // The record is looked at only while it stands in the table.
    const char* now = layers->GetRecordAt(a.index) == a.record ? a.record->GetHandle() : nullptr;
    if (now && kdw13::IsHandleWord(now, text, n)) {
      // As the lookup moves the table's walk to what it finds.
      layers->m_walkIndex = a.index;
      return a.index;
    }
  }
  const short index = layers->FindIndexByHandle(handle);
  const char* zero = GetLayer0Handle();
  const bool isZero = zero && KDW_CompareHandleText(handle, zero) == 0;
  const CR13TableRecord* record = isZero ? nullptr : layers->GetRecordAt(index);
  // A handle that was not found is not remembered, so a layer added later will be found.
  if (isZero || (record && index >= 0)) {
    a.text = text;
    a.zero = isZero;
    a.index = index;
    a.record = record;
  }
  return index;
}

// Remembers lookups for line types, styles and block records; other tables go straight to their
// own search. An answer is used only while the same record still stands at the remembered place
// with the same handle, so a deleted or moved record leads to a fresh search.
short CR13Drawing::TableIndexByHandle(CR13SymbolTable* table, const char* handle, size_t length) {
  const short type = table->GetType();
  const int which = type == 57 ? 0 : type == 53 ? 1 : type == 49 ? 2 : -1;
  uint64_t text;
  size_t n;
  if (which < 0 || !handle || !ShortHandleText(handle, length, &text, &n) || table->GetDrawing() != this)
    return table->FindIndexByHandle(handle);
  std::unique_ptr<TableAnswers>& answers = m_tableAnswers[which];
  if (!answers) answers.reset(new TableAnswers);
  // Grown (doubled, up to four places for each record) as answers are
  // written, cleared whenever it grows.
  const size_t had = answers->answers.size();
  // A table with more than 64 records grows its 256 places to 512 once 64 answers are written,
  // since 64 * 4 reaches 256. The size stays a power of two, which the mask below depends on.
  if (answers->table != table || !had ||
      (answers->written * 4 >= had && had < 65536 && had < 4 * size_t(table->GetCount()))) {
    answers->answers.assign(answers->table == table && had ? had * 2 : 256, LayerAnswer{});
    answers->table = table;
    answers->written = 0;
  }
  // A line type's index is its record's number, not its place.
  const auto answer = [type](const CR13TableRecord* r, short at) { return type == 57 ? r->m_number : at; };
  LayerAnswer& a = answers->answers[kdw13::HandleLowDigits(text, n) & (answers->answers.size() - 1)];
  if (a.text == text) {
    const char* now = table->GetRecordAt(a.index) == a.record ? a.record->GetHandle() : nullptr;
    if (now && kdw13::IsHandleWord(now, text, n)) {
      // As the lookup moves the table's walk to what it finds.
      table->m_walkIndex = a.index;
      return answer(a.record, a.index);
    }
  }
  // The base class's search is called by name because the place in the table is wanted here;
  // answer turns it into the line type's number where that differs.
  const short at = table->CR13SymbolTable::FindIndexByHandle(handle);
  const CR13TableRecord* record = at >= 0 ? table->GetRecordAt(at) : nullptr;
  if (!record) return -1;
  a.text = text;
  a.zero = false;
  a.index = at;
  a.record = record;
  ++answers->written;
  return answer(record, at);
}

// Turns the handles into indexes on the first call and hands out the same record afterwards. It
// must not be called before the tables are loaded, as the result is not worked out again.
CDB_ENTITY* CR13Entity::GetRecord() {
  if (m_resolved) return &m_record;
  m_resolved = true;
  CDB_COMMON_ENTITY_type& c = m_record.common;
  ResolveIndexes(m_drawing, m_layerHandle, m_ltypeHandle, &c.layer, &c.ltype);
  ResolveOwn();
  return &m_record;
}

void CR13Entity::CopyRecord(CDB_ENTITY* out) {
  if (!out) return;
  GetRecord();
  const int type = m_record.common.type;
  // Writes only the bytes of this type; the rest of out keeps what it had. CopyTexts then gives
  // the receiver copies of the texts that a kind hands over.
  std::memcpy(static_cast<void*>(out), &m_record, std::min(KDW_EntityRecordSize(type), size_t(m_recordBytes)));
  CopyTexts(out);
}

// Only checks that the two indexes are in range; unlike LinkLayerAndLtype it stores no handles.
short CR13Entity::ResolveLayerAndLtype() {
  CDB_COMMON_ENTITY_type& c = m_record.common;
  if (c.layer < 0 || c.layer >= m_drawing->GetLayerTableCount()) {
    m_drawing->SetError(KDW_ERR_BAD_LAYER);
    return KDW_FAIL;
  }
  // -1 and -2 stand for by layer and by block.
  if (c.ltype < -2 || c.ltype >= m_drawing->GetLtypeTableCount()) {
    m_drawing->SetError(KDW_ERR_BAD_LTYPE);
    return KDW_FAIL;
  }
  return 0;
}

CR13EntBlock::CR13EntBlock(CR13Drawing* drawing) : CR13Entity(drawing, CDB_BLOCK) {}

// The record is copied with the other block's pointers in it, and TakeTexts at once replaces them
// with copies. The ENDBLK is copied too; the entities between belong to CR13Block and are not part
// of this.
CR13EntBlock::CR13EntBlock(const CR13EntBlock& other) : CR13Entity(other.m_drawing, CDB_BLOCK) {
  m_record.block = other.m_record.block;
  m_xrefResolved = other.m_xrefResolved;
  TakeTexts(other.m_record.block);
  CopyOwned(other);
  if (other.m_endblk) m_endblk = new (m_drawing) CR13EntEndblk(*other.m_endblk);
}

CR13EntBlock::~CR13EntBlock() {
  FreeTexts();
  delete m_endblk;
}

// Takes ownership of endblk and deletes the one held before. Setting the same object again is left
// alone, since the delete would destroy it.
void CR13EntBlock::SetEndblk(CR13EntEndblk* endblk) {
  if (endblk == m_endblk) return;
  delete m_endblk;
  m_endblk = endblk;
}

namespace {
// The room of each of a BLOCK's texts.
size_t BlockTextRoom(char* CDB_STARTBLOCK_ENTITY_type::*field) {
  return field == &CDB_STARTBLOCK_ENTITY_type::name ? 0 : field == &CDB_STARTBLOCK_ENTITY_type::name2 ? 1 : 2;
}
}  // namespace

void CR13EntBlock::SetText(char* CDB_STARTBLOCK_ENTITY_type::*field, const char* text) {
  // KeepText gets the old pointer and the field's own room and returns where the text now stands,
  // so the result has to go back into the slot.
  char*& slot = m_record.block.*field;
  slot = kdw13::KeepText(slot, m_textRoom[BlockTextRoom(field)], sizeof m_textRoom[0], text);
}

// Expects the record's own texts to be freed already: the pointers are set to null, not released.
// Callers that replace a block run FreeTexts first.
void CR13EntBlock::TakeTexts(const CDB_STARTBLOCK_ENTITY_type& from) {
  // The fields hold the other record's pointers, which stay its own.
  m_record.block.name = m_record.block.name2 = m_record.block.xref_path = nullptr;
  SetText(&CDB_STARTBLOCK_ENTITY_type::name, from.name);
  SetText(&CDB_STARTBLOCK_ENTITY_type::name2, from.name2);
  SetText(&CDB_STARTBLOCK_ENTITY_type::xref_path, from.xref_path);
  // The handle is the object's own text as well.
  m_record.block.handle = Dup(from.handle);
}

void CR13EntBlock::FreeTexts() {
  SetText(&CDB_STARTBLOCK_ENTITY_type::name, nullptr);
  SetText(&CDB_STARTBLOCK_ENTITY_type::name2, nullptr);
  SetText(&CDB_STARTBLOCK_ENTITY_type::xref_path, nullptr);
  // A read that stopped early leaves the handle with the entity's own texts.
  if (m_record.block.handle != m_ownHandle) delete[] m_record.block.handle;
  m_record.block.name = m_record.block.name2 = m_record.block.xref_path = m_record.block.handle = nullptr;
}

const char* CR13EntBlock::GetName() const { return m_record.block.name ? m_record.block.name : ""; }

// Copies the caller's fields and texts but not the extended data. The layer is checked last, so on
// KDW_FAIL the block already holds the new values.
short CR13EntBlock::CopyIn(const CDB_STARTBLOCK_ENTITY_type* block, const CDB_BLOCK_TBL*) {
  if (!block) return KDW_FAIL;
  FreeTexts();
  m_record.block = *block;
  m_record.block.eed = nullptr;
  m_record.block.eed_size = 0;
  TakeTexts(*block);
  m_record.common.type = CDB_BLOCK;
  CDB_COMMON_ENTITY_type& c = m_record.common;
  if (c.layer < 0 || c.layer >= m_drawing->GetLayerTableCount()) {
    m_drawing->SetError(KDW_ERR_BAD_LAYER);
    return KDW_FAIL;
  }
  return 0;
}

namespace {
// The owner links of a new block's BLOCK or ENDBLK: space bits from the
// block record's name (case kept), an owner reference for every block.
void LinkToBlockRecord(CR13Entity::DwgLinks* links, const char* handle, CR13TableRecord* blockRecord,
                       uint32_t dataBits) {
  const char* name = blockRecord ? blockRecord->GetName() : "";
  links->modelSpaceBit = std::strcmp(name, "*MODEL_SPACE") == 0 ? 1 : 0;
  links->paperSpaceBit = std::strcmp(name, "*PAPER_SPACE") == 0 ? 1 : 0;
  // The owner counts as present only outside the two spaces, but the reference is filled in either
  // way.
  links->hasOwner = links->modelSpaceBit || links->paperSpaceBit ? 0 : 1;
  KDW_HandleOffset(handle, blockRecord ? blockRecord->GetHandle() : nullptr, &links->owner);
  links->dataBits = dataBits;
  links->spareBit = 0;
  links->reactorBits[0] = 1;
  links->reactorBits[1] = 0;
  links->xdictionary = {3, 0};
  links->previous = {4, 0};
  links->next = {4, 0};
}
}  // namespace

// Sets up the BLOCK of a newly made block: caller's fields, layer and line type handles, a new
// handle from the header's seed, links to the block record and a place in the object map. The
// links need the new handle, so they come after it.
short CR13EntBlock::LinkBlockRecord(const CDB_STARTBLOCK_ENTITY_type* block, CR13TableRecord* blockRecord) {
  if (!block) return KDW_FAIL;
  FreeTexts();
  m_record.block = *block;
  m_record.block.eed = nullptr;
  m_record.block.eed_size = 0;
  m_record.block.handle = nullptr;
  TakeTexts(*block);
  if (LinkLayerAndLtype() != 0) return KDW_FAIL;
  CR13Header* header = m_drawing->GetHeader();
  m_record.block.handle = Dup(header ? header->GetHandSeed() : "1");
  LinkToBlockRecord(&m_dwg, m_record.block.handle, blockRecord, 0x8059);
  uint32_t self = 0;
  KDW_ParseHandle(m_record.block.handle, &self);
  if (CHandleMap* map = m_drawing->GetObjectMap()) map->Add({int32_t(self), 0});
  return 0;
}

// Does not test the name, unlike the other readers: the caller has already seen "BLOCK".
int CR13EntBlock::ReadDxf(char* name) {
  FreeTexts();
  DxfDefaults(CDB_BLOCK);
  const int ok = ReadDxfGroups(name, true, false);
  // The handle read is the record's (the block frees its texts itself).
  if (m_ownHandle) m_record.block.handle = ReleaseHandleText();
  // Checked only after the handle has moved to the record, so that FreeTexts finds it after a
  // failed read too.
  if (!ok) return 0;
  m_record.common.elevation = m_record.block.base_point[2];
  return 1;
}

int CR13EntBlock::SetRecord(const CDB_ENTITY* in, CR13TableRecord* owner, CR13Entity* previous) {
  if (!in) return 0;
  FreeTexts();
  m_record.block = in->block;
  m_record.common.type = CDB_BLOCK;
  TakeTexts(in->block);
  // The handle comes from the seed when it is linked.
  delete[] m_record.block.handle;
  m_record.block.handle = nullptr;
  // Does its own copying in place of the base class's SetRecord because the block's texts need
  // copies.
  delete[] m_ownEed;
  m_ownEed = DupBytes(in->common.eed, in->common.eed_size);
  m_record.common.eed = m_ownEed;
  if (!m_ownEed) m_record.common.eed_size = 0;
  // SetHandleText inside points the record at the entity's own handle text; FreeTexts recognises
  // that pointer and leaves it to the base class.
  return LinkRecord(owner, previous) == 0 ? 1 : 0;
}

void CR13EntBlock::ReadDwgBody(CBitReader& r) {
  // Read into a text of the call's own: the two copies are the block's.
  std::string name;
  r.ReadText(&name);
  SetText(&CDB_STARTBLOCK_ENTITY_type::name, name.c_str());
  SetText(&CDB_STARTBLOCK_ENTITY_type::name2, name.c_str());
  // The handle read is the record's (the block frees its texts itself).
  m_record.block.handle = m_ownHandle ? ReleaseHandleText() : nullptr;
  m_record.common.elevation = m_record.block.base_point[2];
}

void CR13EntBlock::TakeGroup(short code, const char* v) {
  CDB_STARTBLOCK_ENTITY_type& b = m_record.block;
  switch (code) {
    case 2: SetText(&CDB_STARTBLOCK_ENTITY_type::name, v); break;
    case 3: SetText(&CDB_STARTBLOCK_ENTITY_type::name2, v); break;
    case 70: b.flags = int16_t(KDW_DxfInteger(v)); break;
    case 10: b.base_point[0] = KDW_DxfReal(v); break;
    case 20: b.base_point[1] = KDW_DxfReal(v); break;
    case 30: b.base_point[2] = KDW_DxfReal(v); break;
    case 1:
      SetText(&CDB_STARTBLOCK_ENTITY_type::xref_path, v);
      // Uses the flags as read so far, so group 70 has to come before group 1: with bit 4 set the
      // path counts as not resolved.
      m_xrefResolved = (b.flags & 4) ? 0 : 1;
      break;
    default: break;
  }
}

CR13EntEndblk::CR13EntEndblk(CR13Drawing* drawing) : CR13Entity(drawing, CDB_ENDBLK) {}

CR13EntEndblk::CR13EntEndblk(const CR13EntEndblk& other) : CR13Entity(other.m_drawing, CDB_ENDBLK) {
  m_record.common = other.m_record.common;
  // The other entity's pointers are cleared before CopyOwned puts copies in their place; what it
  // does not copy stays null. The size is restored only when there is data.
  m_record.common.handle = nullptr;
  m_record.common.eed = nullptr;
  m_record.common.eed_size = 0;
  CopyOwned(other);
  if (m_record.common.eed) m_record.common.eed_size = other.m_record.common.eed_size;
}

int CR13EntEndblk::ReadDxf(char* name) {
  if (!Is(name, "ENDBLK")) return 0;
  DxfDefaults(CDB_ENDBLK);
  return ReadDxfGroups(name, true, false);
}

// Takes over only the common fields and checks the indexes. The ENDBLK starts without a handle or
// extended data; LinkEndblkRecord is the call that gives one a handle.
short CR13EntEndblk::CopyIn(const CDB_STARTBLOCK_ENTITY_type* block, const CDB_BLOCK_TBL*) {
  if (!block) return KDW_FAIL;
  // The common header only; its texts stay the caller's.
  m_record.common = *static_cast<const CDB_COMMON_ENTITY_type*>(block);
  m_record.common.type = CDB_ENDBLK;
  m_record.common.handle = nullptr;
  m_record.common.eed = nullptr;
  m_record.common.eed_size = 0;
  return ResolveLayerAndLtype();
}

short CR13EntEndblk::LinkEndblkRecord(const CDB_STARTBLOCK_ENTITY_type* block, CR13TableRecord* blockRecord) {
  if (!block) return KDW_FAIL;
  // The caller's common part, its type included; its texts stay the caller's.
  m_record.common = *static_cast<const CDB_COMMON_ENTITY_type*>(block);
  // The assignment brought the caller's handle pointer; the entity's own goes back in until a new
  // one is taken from the seed.
  m_record.common.handle = m_ownHandle;
  delete[] m_ownEed;
  m_ownEed = nullptr;
  m_record.common.eed = nullptr;
  m_record.common.eed_size = 0;
  if (LinkLayerAndLtype() != 0) return KDW_FAIL;
  CR13Header* header = m_drawing->GetHeader();
  SetHandleText(header ? header->GetHandSeed() : "1");
  LinkToBlockRecord(&m_dwg, m_ownHandle, blockRecord, 0x8024);
  uint32_t self = 0;
  KDW_ParseHandle(m_ownHandle, &self);
  CHandleMap* map = m_drawing->GetObjectMap();
  // Adds the handle only when the map does not have it yet.
  if (map && !map->Find(int32_t(self))) map->Add({int32_t(self), 0});
  return 0;
}

// ---- DXF output -------------------------------------------------------------------

namespace {
// The groups of one entity, in the drawing's form (ASCII or binary).
struct Groups {
  CR13Drawing* d;
  // A null text is written as an empty one. The length includes the terminating zero and is held
  // to 0x7FFF so that it fits a short.
  int Text(short code, const char* text) {
    if (!text) text = "";
    return d->WriteDxfGroup(code, text, short(std::min<size_t>(std::strlen(text) + 1, 0x7FFF)));
  }
  int Short(short code, int16_t v) {
    char b[32];
    d->FormatDxfShort(v, b);
    return d->WriteDxfGroup(code, b, 2);
  }
};
}  // namespace

int CR13Entity::WriteDxf() {
  // A kind the writer has no groups for is left out, counted by type, and
  // never stops the save.
  m_drawing->CountDxfLeftOut(m_record.common.type);
  return 1;
}

// The index must already be worked out, so GetRecord has to have run on entities that were read
// from a file.
const char* CR13Entity::LayerName() const {
  const char* name = m_drawing->GetLayerNameAt(m_record.common.layer);
  // Layer 0 is in every drawing: an entity is never written on no layer.
  return name && name[0] ? name : "0";
}

// Writes the groups in order and stops at the first that fails, through the chain of && tests.
int CR13EntBlock::WriteDxf() {
  const CDB_STARTBLOCK_ENTITY_type& b = m_record.block;
  Groups g{m_drawing};
  if (!g.Text(0, "BLOCK") || !g.Text(5, b.handle) || !g.Text(100, "AcDbEntity")) return 0;
  if (b.paperspace == 1 && !g.Short(67, 1)) return 0;
  return g.Text(8, LayerName()) && g.Text(100, "AcDbBlockBegin") && g.Text(2, b.name) && g.Short(70, b.flags) &&
         m_drawing->WriteDxfPoint3(b.base_point[0], b.base_point[1], b.base_point[2], 10) && g.Text(3, b.name2) &&
         g.Text(1, b.xref_path);
}

int CR13EntEndblk::WriteDxf() {
  const CDB_COMMON_ENTITY_type& c = m_record.common;
  Groups g{m_drawing};
  if (!g.Text(0, "ENDBLK") || !g.Text(5, c.handle) || !g.Text(100, "AcDbEntity")) return 0;
  if (c.paperspace == 1 && !g.Short(67, 1)) return 0;
  return g.Text(8, LayerName()) && g.Text(100, "AcDbBlockEnd");
}

// With inBlock 0 the list ends before its ENDBLK, which is not written; otherwise the ENDBLK is
// written along with the rest. Packed entities are turned into objects on the way.
int CR13EntityList::WriteDxf(int inBlock) {
  for (size_t i = m_head; i < m_list.size(); ++i) {
    CR13Entity* e = Held(i);
    if (!inBlock && e->Record().common.type == CDB_ENDBLK) return 1;
    if (!e->WriteDxf()) return 0;
  }
  return 1;
}

// Writes BLOCK, the entities and one ENDBLK. The closing entity may be the last of the list or be
// held by the BLOCK itself, so both places are looked at before a new one is made.
int CR13Block::WriteDxf() {
  if (!m_block->WriteDxf()) return 0;
  const int n = m_entities ? m_entities->GetCount() : 0;
  CR13Entity* last = n ? m_entities->GetAt(n - 1) : nullptr;
  if (last && last->Record().common.type != CDB_ENDBLK) last = nullptr;
  const char* name = m_block->GetName();
  if (sjis::CompareNoCase(name, "*MODEL_SPACE") == 0 || sjis::CompareNoCase(name, "*PAPER_SPACE") == 0) {
    // Their entities are the ENTITIES section's: the definition is empty.
    CR13Entity* end = m_drawing->IsAsciiDxf() || m_drawing->IsBinaryDxf() ? last : m_block->GetEndblk();
    if (end) return end->WriteDxf();
  } else {
    if (!m_entities || !m_entities->WriteDxf(1)) return 0;
    // The list ended with its own ENDBLK, so a second one must not follow.
    if (last) return 1;
  }
  // A definition without its ENDBLK still ends in the file.
  if (m_block->GetEndblk()) return m_block->GetEndblk()->WriteDxf();
  // A closing entity made for the moment, on the block's layer; it has no handle, so group 5 comes
  // out empty.
  CR13EntEndblk closing(m_drawing);
  closing.Record().common.layer = m_block->Record().common.layer;
  return closing.WriteDxf();
}

int CR13BlockList::WriteDxf() {
  for (CR13Block* b : m_list)
    if (!b->WriteDxf()) return 0;
  return Groups{m_drawing}.Text(0, "ENDSEC");
}

// ---- The viewport chain -------------------------------------------------------------

CR13EntityChain::~CR13EntityChain() {
  // The chain does not own its entities. It clears their links so that an entity that goes later
  // does not call Remove on a chain that is gone.
  for (CR13Entity* e = m_head; e;) {
    CR13Entity* next = e->m_chainNext;
    e->m_chainNext = e->m_chainPrev = nullptr;
    e->m_chain = nullptr;
    e = next;
  }
}

// Adds at the end. The entity must not be in a chain already, as its old links are overwritten.
// The first one added also becomes the current one.
void CR13EntityChain::Append(CR13Entity* entity) {
  if (!entity) return;
  entity->m_chain = this;
  entity->m_chainNext = nullptr;
  entity->m_chainPrev = m_tail;
  if (!m_head) {
    m_head = m_current = entity;
  } else {
    m_tail->m_chainNext = entity;
  }
  m_tail = entity;
}

CR13Entity* CR13EntityChain::First() {
  m_beforeHead = false;
  return m_current = m_head;
}

CR13Entity* CR13EntityChain::Next() {
  if (m_beforeHead) {
    m_beforeHead = false;
    return m_current = m_head;
  }
  return m_current = m_current ? m_current->m_chainNext : nullptr;
}

// An entity that is in no chain, or in another, is left alone. Removing the current B from A, B, C
// makes A current, so Next gives C. Removing a current A sets m_beforeHead, and Next then gives
// the new head B.
void CR13EntityChain::Remove(CR13Entity* entity) {
  if (!entity || entity->m_chain != this) return;
  entity->m_chain = nullptr;
  CR13Entity* next = entity->m_chainNext;
  CR13Entity* prev = entity->m_chainPrev;
  (prev ? prev->m_chainNext : m_head) = next;
  (next ? next->m_chainPrev : m_tail) = prev;
  // Next from here reaches the successor.
  if (m_current == entity) {
    m_current = prev;
    m_beforeHead = !prev;
  }
  entity->m_chainNext = entity->m_chainPrev = nullptr;
}

// ---- Lists and blocks -----------------------------------------------------------

namespace {
// The object brought near ahead of its turn in a pass over a list.
void Prefetch(const CR13Entity* e) {
  // A place in a list may hold a marked reference to packed bytes and not an object, so this test
  // has to come before the pointer is used.
  if (CR13EntityList::IsUndecoded(e)) {
    // A packed entity: its pool header and its first words, the rest.
    const char* at = reinterpret_cast<const char*>(CR13EntityList::UndecodedOf(e));
    __builtin_prefetch(at - 8);
    __builtin_prefetch(at + 56);
    return;
  }
  const char* at = reinterpret_cast<const char*>(e);
  for (size_t k = 0; k < sizeof(CR13Entity); k += 64) __builtin_prefetch(at + k);
}
}  // namespace

namespace {
// The drawing that is ending on this thread, and where its lists leave
// their places of packed entities (null while none is).
struct EndingDrawing {
  const CR13Drawing* drawing = nullptr;
  std::vector<KDW_BigVector<CR13Entity*>>* packed = nullptr;
};
// Kept for each thread, so that drawings ending on two threads do not see each other's lists.
thread_local EndingDrawing g_ending;
}  // namespace

CR13EntityList::~CR13EntityList() {
  // A list of the drawing that is ending leaves its packed entities unread
  // and hands its places over (the drawing's end frees them together); the
  // pointer is compared, not followed, so a list that outlives its drawing
  // is ended as ever.
  const bool leave = g_ending.drawing == m_drawing && g_ending.packed;
  // Starts at m_head, because the places before it were given away by RemoveHead and belong to
  // others.
  bool anyPacked = false;
  for (size_t i = m_head; i < m_list.size(); ++i) {
    CR13Entity*& slot = m_list[i];
    if (leave && IsUndecoded(slot)) {
      anyPacked = true;
      continue;
    }
    if (i + 4 < m_list.size() && !(leave && IsUndecoded(m_list[i + 4]))) Prefetch(m_list[i + 4]);
    Destroy(slot);
    slot = nullptr;
  }
  if (anyPacked) {
    // Only the live places are handed over. Those of destroyed objects are null by now, which the
    // drawing's destructor skips.
    m_list.erase(m_list.begin(), m_list.begin() + std::ptrdiff_t(m_head));
    g_ending.packed->push_back(std::move(m_list));
  }
}

// Turns a packed entity into an object on first use and puts the object in its place, so later
// calls give the same pointer and changes to it last.
CR13Entity* CR13EntityList::Held(size_t at) const {
  CR13Entity*& slot = m_list[at];
  if (IsUndecoded(slot)) slot = m_drawing->DecodeToHold(UndecodedOf(slot));
  return slot;
}

// Copies a packed entity straight from its bytes and leaves it packed, so a plain walk over the
// list does not build objects. A null out still answers whether the index is valid.
int CR13EntityList::CopyAt(int index, CDB_ENTITY* out) const {
  if (index < 0 || index >= GetCount()) return 0;
  CR13Entity* slot = m_list[m_head + size_t(index)];
  if (!IsUndecoded(slot)) {
    slot->CopyRecord(out);
  } else if (out) {
    m_drawing->CopyUndecoded(UndecodedOf(slot), out);
  }
  return 1;
}

bool CR13EntityList::IsFilteredAt(int index) const {
  if (!m_drawing || !m_drawing->HasEntityFilter() || index < 0 || index >= GetCount()) return false;
  CR13Entity* slot = m_list[m_head + size_t(index)];
  if (!IsUndecoded(slot)) return m_drawing->IsEntityFiltered(slot) != 0;
  CDB_ENTITY e;
  m_drawing->CopyUndecoded(UndecodedOf(slot), &e, false);
  return m_drawing->IsRecordFiltered(e.common) != 0;
}

void CR13EntityList::HoldAll() {
  for (size_t i = m_head; i < m_list.size(); ++i) Held(i);
}

// Goes to index, or to the first entity after it that the filter lets through. When there is none
// the position is left at the count and the result is 0.
int CR13EntityList::GoTo(int index) {
  if (index < 0 || index >= GetCount()) return 0;
  m_current = index;
  while (IsFilteredAt(m_current))
    if (++m_current >= GetCount()) return m_current = GetCount(), 0;
  return 1;
}

int CR13EntityList::GoNext() {
  // A position below 0 counts as before the first entity, so the step below reaches place 0.
  if (m_current < 0) m_current = -1;
  const int count = GetCount();
  // Without a filter nothing is stepped over.
  const bool filtered = m_drawing && m_drawing->HasEntityFilter();
  do {
    if (m_current + 1 >= count) {
      m_current = count;
      return 0;
    }
    ++m_current;
  } while (filtered && IsFilteredAt(m_current));
  // A walk hands out the entities in turn: the one a few places on is
  // brought near while this one is copied.
  if (m_current + 4 < count) Prefetch(m_list[m_head + size_t(m_current) + 4]);
  return 1;
}

// GetFirst and GetNext hand out objects and pay no attention to the filter, unlike GoTo and
// GoNext.
CR13Entity* CR13EntityList::GetFirst() {
  if (GetCount() == 0) return nullptr;
  m_current = 0;
  return GetAt(0);
}

CR13Entity* CR13EntityList::GetNext() {
  if (m_current < -1 || m_current + 1 >= GetCount()) return nullptr;
  return GetAt(++m_current);
}

CR13Entity* CR13EntityList::FindByHandle(const char* handle) const {
  if (!handle) return nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (KDW_HandleTextEqual(GetAt(i)->GetHandle(), handle) == 0) return GetAt(i);
  return nullptr;
}

// Only takes the entity out of the list: it is not deleted, and the links of its neighbours and
// the object map are not changed. RemoveEntity is the one that keeps those in step.
int CR13EntityList::RemoveByHandle(uint32_t handle) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", unsigned(handle));
  CR13Entity* e = FindByHandle(text);
  if (!e) return 0;
  for (size_t i = m_head; i < m_list.size(); ++i)
    if (m_list[i] == e) {
      m_list.erase(m_list.begin() + std::ptrdiff_t(i));
      return 1;
    }
  return 0;
}

void CR13EntityList::MovePaperSpaceEntities(CR13Block* target) {
  if (!target) return;
  auto* moved = new CR13EntityList(m_drawing);
  KDW_BigVector<CR13Entity*> kept;
  // Splits the list in one pass that keeps the order within both parts. The entities are turned
  // into objects because the test needs one.
  for (size_t i = m_head; i < m_list.size(); ++i) (Held(i)->IsPaperSpace() ? moved->m_list : kept).push_back(m_list[i]);
  m_list.swap(kept);
  m_head = 0;
  if (m_current > GetCount()) m_current = GetCount();
  // The entities that target already had follow the moved ones. AppendList empties the old list,
  // so SetEntityList deletes only an empty one.
  if (CR13EntityList* old = target->GetEntityList()) moved->AppendList(old);
  target->SetEntityList(moved);
}

int CR13EntityList::RemoveEntity(int index, CR13TableRecord* owner) {
  // The last place is refused because it holds the list's ENDBLK, which has to stay.
  if (index < 0 || index >= GetCount() - 1) return 0;
  CR13Entity* e = GetAt(index);
  // A DXF drawing has no handle links to mend; only the place in the list goes.
  if (m_drawing && !m_drawing->IsAsciiDxf() && !m_drawing->IsBinaryDxf()) {
    uint32_t h = 0;
    KDW_ParseHandle(e->GetHandle(), &h);
    if (!owner) owner = m_drawing->GetSpaceRecord(e->IsPaperSpace());
    CR13Entity* prev = GetAt(index - 1);
    CR13Entity* next = GetAt(index + 1);
    // The list's last entity is its ENDBLK, which is no link of the chain.
    if (next == GetAt(GetCount() - 1)) next = nullptr;
    // First and last are judged by the owner's references, not by the place in the list.
    const bool first = owner && owner->m_firstEntity.value == h;
    const bool last = owner && owner->m_lastEntity.value == h;
    uint32_t value = 0;
    // The only entity of its owner leaves both references null. In the other cases the owner's end
    // moves to the neighbour, or the two neighbours are joined.
    if (first && last) {
      owner->m_firstEntity = owner->m_lastEntity = {4, 0};
    } else if (first) {
      if (next && KDW_ParseHandle(next->GetHandle(), &value)) owner->m_firstEntity = {4, value};
      if (next) next->m_dwg.previous = {4, 0};
    } else if (last) {
      // The first entity of the list has no previous one: the block is left
      // with no last entity rather than one read from outside the list.
      owner->m_lastEntity = {4, 0};
      if (prev && KDW_ParseHandle(prev->GetHandle(), &value)) owner->m_lastEntity = {4, value};
      if (prev) prev->m_dwg.next = {4, 0};
    } else if (prev && next) {
      // The references run from one handle to another, so both have to be worked out anew for the
      // new pair. noLinks is cleared or they would not be written.
      KDW_HandleOffset(prev->GetHandle(), next->GetHandle(), &prev->m_dwg.next);
      KDW_HandleOffset(next->GetHandle(), prev->GetHandle(), &next->m_dwg.previous);
      prev->m_dwg.noLinks = next->m_dwg.noLinks = 0;
    } else if (next) {
      next->m_dwg.previous = {4, 0};
      next->m_dwg.noLinks = 0;
    } else if (prev) {
      prev->m_dwg.next = {4, 0};
      prev->m_dwg.noLinks = 0;
    }
    if (CHandleMap* map = m_drawing->GetObjectMap()) map->RemoveByHandleText(e->GetHandle());
  }
  // The object itself is not deleted; the caller still has it and has to do so.
  m_list.erase(m_list.begin() + std::ptrdiff_t(m_head) + index);
  // Keeps the walk on the same entity when one before it went.
  if (m_current > index) --m_current;
  return 1;
}

// Hands the first entity to the caller, who then owns it. Only m_head moves at first: with 8
// entities the fourth call brings m_head to 4, and the four empty places are erased at once. This
// spares moving the whole vector for each entity.
CR13Entity* CR13EntityList::RemoveHead() {
  if (m_head >= m_list.size()) return nullptr;
  CR13Entity* e = Held(m_head++);
  // The removed front is given back once half the vector is behind it.
  if (m_head * 2 >= m_list.size()) {
    m_list.erase(m_list.begin(), m_list.begin() + std::ptrdiff_t(m_head));
    m_head = 0;
  }
  return e;
}

void CR13EntityList::AppendList(CR13EntityList* other) {
  if (!other || other == this) return;
  // Undecoded places are their own drawing's.
  if (other->m_drawing != m_drawing) other->HoldAll();
  // The pointers change owner. The other list must be emptied afterwards, or both would delete the
  // same entities.
  m_list.insert(m_list.end(), other->m_list.begin() + std::ptrdiff_t(other->m_head), other->m_list.end());
  other->m_list.clear();
  other->m_head = 0;
}

namespace {
// Steps over an entity the reader does not read: its groups up to the next
// group 0, whose value goes to value. 0 when the input ends first.
int StepOver(CR13Drawing* d, char* value) {
  // Any start value but 0 will do, so that at least one group is read.
  short code = 1;
  while (code != 0)
    if (!d->ReadDxfGroup(&code, value)) return 0;
  return 1;
}

// One entity named by value read into list (or stepped over); 1 with the
// next entity's name in value, 0 when the input ends.
int ReadOneEntity(CR13Drawing* d, char* value, KDW_BigVector<CR13Entity*>* list) {
  short dwgType = 0;
  int known = 0;
  CR13Entity* e = KDW_MakeR13Entity(value, d, &dwgType, &known);
  // A kind that has no class is passed over and counts as read, so unknown entities do not stop
  // the load.
  if (!e) return StepOver(d, value);
  if (e->ReadDxf(value)) {
    e->m_dwgType = dwgType;
    list->push_back(e);
    return 1;
  }
  // An entity cut off by the end of the input is dropped, not kept half read.
  delete e;
  return 0;
}
}  // namespace

// Expects the list's ENDBLK in its first place. That one is set aside, what follows it is
// destroyed, and the ENTITIES section up to ENDSEC is read in.
int CR13EntityList::ReadDxfEntities() {
  if (!m_drawing || GetCount() == 0) return 0;
  CR13Entity* endblk = m_list[m_head];
  for (size_t i = m_head + 1; i < m_list.size(); ++i) Destroy(m_list[i]);
  m_list.clear();
  m_head = 0;
  short code = 0;
  char value[kDxfValueSize];
  int ok = m_drawing->ReadDxfGroup(&code, value);
  while (ok && !Is(value, "ENDSEC")) {
    if (code == 0) {
      ok = ReadOneEntity(m_drawing, value, &m_list);
    } else {
      ok = m_drawing->ReadDxfGroup(&code, value);
    }
  }
  // The ENDBLK goes back as the last entity even after a failed read, so the list keeps the
  // closing entity that RemoveEntity and DeleteEntityAt count on.
  m_list.push_back(endblk);
  return ok;
}

CR13Block::CR13Block(CR13Drawing* drawing)
    : m_drawing(drawing),
      m_block(new (drawing) CR13EntBlock(drawing)),
      m_entities(new (drawing) CR13EntityList(drawing)),
      m_handle1(nullptr),
      m_handle2(nullptr) {}

// Copies the BLOCK entity but no entities: the list stays null until SetEntityList is called.
CR13Block::CR13Block(CR13Drawing* drawing, const CR13EntBlock& block, const char* handle1, const char* handle2)
    : m_drawing(drawing),
      m_block(new (drawing) CR13EntBlock(block)),
      m_entities(nullptr),
      m_handle1(nullptr),
      m_handle2(nullptr) {
  SetHandles(handle1, handle2);
}

CR13Block::~CR13Block() {
  delete m_block;
  delete m_entities;
  SetHandles(nullptr, nullptr);
}

void CR13Block::SetHandles(const char* first, const char* last) {
  m_handle1 = kdw13::KeepText(m_handle1, m_handleRoom[0], sizeof m_handleRoom[0], first);
  m_handle2 = kdw13::KeepText(m_handle2, m_handleRoom[1], sizeof m_handleRoom[1], last);
}

// Takes ownership of the list and deletes the one held before.
void CR13Block::SetEntityList(CR13EntityList* list) {
  if (list == m_entities) return;
  delete m_entities;
  m_entities = list;
}

CR13BlockList::~CR13BlockList() {
  for (CR13Block* b : m_list) delete b;
}

CR13Block* CR13BlockList::GetAt(short index) const {
  return index >= 0 && size_t(index) < m_list.size() ? m_list[size_t(index)] : nullptr;
}

// Compares without case and answers -2 for no block, since -1 names the entities section
// elsewhere. The search stops at 32768 blocks because the index is a short.
short CR13BlockList::Find(const char* name) const {
  if (!name) return -2;
  for (size_t i = 0; i < m_list.size() && i < 32768; ++i)
    if (Is(m_list[i]->GetBlockEntity()->GetName(), name)) return short(i);
  return -2;
}

// The block is not deleted: the caller has to fetch its pointer beforehand and keep it. The blocks
// after it move down by one.
int CR13BlockList::RemoveAt(short index) {
  if (index < 0 || size_t(index) >= m_list.size()) return 0;
  m_namesBuilt = false;
  m_list.erase(m_list.begin() + index);
  return 1;
}

CR13Block* CR13BlockList::GetFirst() {
  if (m_list.empty()) return nullptr;
  m_current = 0;
  m_drawing->SetCurBlock(0);
  return m_list[0];
}

CR13Block* CR13BlockList::GetLast() {
  if (m_list.empty()) return nullptr;
  m_current = short(std::min<size_t>(m_list.size(), 32768) - 1);
  m_drawing->SetCurBlock(m_current);
  return m_list[size_t(m_current)];
}

CR13Block* CR13BlockList::GetNext() {
  // At the last block, or at the highest index a short can hold, the position stays where it is.
  if (m_current + 1 >= GetCount() || m_current + 1 > 32767) return nullptr;
  ++m_current;
  m_drawing->SetCurBlock(m_current);
  return m_list[size_t(m_current)];
}

CR13Block* CR13BlockList::GetCurrent() {
  CR13Block* b = GetAt(m_current);
  if (b) m_drawing->SetCurBlock(m_current);
  return b;
}

// Fills an empty list only. Each block leaves the value of the group after its ENDBLK in value,
// which must be another BLOCK or the ENDSEC.
int CR13BlockList::ReadDxf() {
  if (!m_list.empty()) return 0;
  short code = 0;
  char value[kDxfValueSize];
  if (!m_drawing->ReadDxfGroup(&code, value)) return 0;
  while (!Is(value, "ENDSEC")) {
    if (!Is(value, "BLOCK")) return 0;
    auto* b = new CR13Block(m_drawing);
    if (!ReadDxfBlock(b, value)) {
      delete b;
      return 0;
    }
    m_list.push_back(b);
  }
  return 1;
}

int CR13BlockList::ReadDxfBlock(CR13Block* block, char* value) {
  char buffer[kDxfValueSize] = {};
  if (!block->GetBlockEntity()->ReadDxf(buffer)) return 0;
  auto* list = new CR13EntityList(m_drawing);
  KDW_BigVector<CR13Entity*> entities;
  // Each entity leaves the name of the next one in buffer, so the loop sees ENDBLK without reading
  // it twice.
  while (!Is(buffer, "ENDBLK")) {
    if (!ReadOneEntity(m_drawing, buffer, &entities)) {
      for (CR13Entity* e : entities) delete e;
      delete list;
      return 0;
    }
  }
  auto* endblk = new CR13EntEndblk(m_drawing);
  const int ended = endblk->ReadDxf(buffer);
  // The ENDBLK is added as the last entity even when its reading failed, and the block owns the
  // list from here on; the caller then deletes the block with all of it.
  entities.push_back(endblk);
  for (CR13Entity* e : entities) list->Add(e);
  block->SetEntityList(list);
  std::memcpy(value, buffer, std::strlen(buffer) + 1);
  return ended;
}

int CR13BlockList::FindObjectData() {
  CR13DrawingFile* f = m_drawing->GetInFile();
  if (!f) return 0;
  unsigned char head[256];
  // The position is compared after the read because Read can give fewer bytes at the end of the
  // file: 256 bytes must really have been there.
  if (!f->SetPos(0, 0) || !f->Read(head, sizeof head) || f->GetPos() != int32_t(sizeof head)) return 0;
  m_fileNumber = static_cast<int32_t>(Le32(head + 44));
  if (head[21] == 3) {
    // For this value of the byte the offset must have been set beforehand; a negative one means it
    // is not known.
    if (m_drawing->m_knownObjectData < 0) return 0;
    m_drawing->m_objectData = m_drawing->m_knownObjectData;
  } else {
    int32_t at = static_cast<int32_t>(Le32(head + 53));
    unsigned char block[256];
    if (at < 0 || !f->SetPos(at, 0) || !f->Read(block, sizeof block) || f->GetPos() != at + int32_t(sizeof block))
      return 0;
    m_drawing->m_objectData = static_cast<int32_t>(Le32(block + 16));
  }
  // An offset outside the file is refused before anything seeks to it.
  if (m_drawing->m_objectData < 0 || m_drawing->m_objectData >= f->GetFileLength()) return 0;
  return f->SetPos(m_drawing->m_objectData, 0);
}

// ---- The drawing ------------------------------------------------------------------

namespace {
// The tables' record types in the drawing's order of them.
const short kTableTypes[11] = {49, 51, 57, 67, 53, 61, 63, 65, 69, 71, 73};
}  // namespace

CR13Drawing::CR13Drawing(CLibDrawing* owner, int viewFlag)
    : CBaseDrawing(viewFlag),
      m_header(new CR13Header(this)),
      m_entities(new CR13EntityList(this)),
      m_objectMap(new CHandleMap) {
  m_blocks = new CR13BlockList(this);
  m_owner = owner;
  // Its binary DXF is the R13 form.
  SetWideDxfCodes(1);
  // The tables stand in the order of kTableTypes, and GetTable finds them by that same order.
  for (int i = 0; i < 11; ++i) m_tables[i].reset(KDW_NewR13Table(this, kTableTypes[i]));
}

// Runs the usual constructor and then drops the header, so m_header may be null and is tested
// before use.
CR13Drawing::CR13Drawing(CLibDrawing* owner, int viewFlag, int xref) : CR13Drawing(owner, viewFlag) {
  SetXrefFlag(xref);
  // An external reference's header is its host's.
  m_header.reset();
}

CR13Drawing::~CR13Drawing() {
  CloseInput();
  // The packed entities are plain bytes that free nothing of their own:
  // the lists leave them here, and when nothing else of the pool stands
  // once the objects are gone, they go with its chunks unread.
  std::vector<KDW_BigVector<CR13Entity*>> packed;
  // A list a block and the drawing's own: never moved as they come.
  if (m_anyUndecoded) packed.reserve(size_t(m_blocks ? m_blocks->GetCount() : 0) + 4);
  // Kept and put back below, in case another drawing is ending on this thread at the same moment.
  const EndingDrawing outer = g_ending;
  if (m_anyUndecoded) g_ending = {this, &packed};
  CR12EntityPool* const pool = m_entityPool;
  // The pool let go first: the objects that go now are not kept for reuse,
  // so their space is not written again on the way out, and the pool goes
  // with the last of them.
  m_entityPool->Release();
  m_entityPool = nullptr;
  // The lists run while g_ending names this drawing, so they leave their packed entities in
  // packed.
  delete m_blocks;
  // The entities go while the viewport chain they leave is still there.
  m_entities.reset();
  m_modelSpace.reset();
  m_paperSpace.reset();
  for (auto& p : m_passing) p.reset();
  // The records are of the pool as well: gone before it is looked at.
  for (auto& r : m_spaceRecords) r.reset();
  // The tables come last, after the objects that refer to their records.
  for (auto& t : m_tables) t.reset();
  g_ending = outer;
  delete[] m_fileName;
  // Every packed entity is of this pool, which therefore still stands.
  if (packed.empty()) return;
  // Destroyed places are null and are not counted.
  size_t count = 0;
  for (const auto& places : packed)
    for (CR13Entity* slot : places) count += slot != nullptr;
  // The pool is ended in one go only when it holds exactly these packed entities and nothing else;
  // one object more and its chunks have to stay, so the entities are then freed one by one.
  if (pool->Live() == count && pool->LiveApart() == 0 && pool->Owners() == 0) {
    pool->EndAll([](void*) {});
    pool->Release();
  } else {
    for (const auto& places : packed)
      for (CR13Entity* slot : places)
        if (slot) CR12EntityPool::Free(CR13EntityList::UndecodedOf(slot));
  }
}

CR13SymbolTable* CR13Drawing::GetTable(int type) const {
  for (int i = 0; i < 11; ++i)
    if (kTableTypes[i] == type) return m_tables[i].get();
  return nullptr;
}

// The drawing takes ownership of the file and closes the one before. A group that was put back
// belongs to the old file and is forgotten.
void CR13Drawing::SetInFile(CR13DrawingFile* file) {
  CloseInput();
  m_inFile = file;
  m_inputEnded = false;
  m_unread = false;
}

int CR13Drawing::CloseInput() {
  if (!m_inFile) return 0;
  m_inFile->CloseFile();
  delete m_inFile;
  m_inFile = nullptr;
  return 1;
}

void CR13Drawing::SetFileVersion(const char* word) {
  std::memset(m_fileVersion, 0, sizeof m_fileVersion);
  std::strncpy(m_fileVersion, word ? word : "", 6);
}

namespace {
bool In(int c, int lo, int hi) { return c >= lo && c <= hi; }
}  // namespace

// The value types of the codes, as the DXF reference gives them.
KDW_DxfValueKind KDW_DxfValueKindOf(short c) {
  // The tests go by range, and codes that match none are text: 1000 to 1003 and 1005 end there,
  // while 1010 to 1059 are reals. In the binary form the kind decides how many bytes are read, so
  // a wrong range would put every later group out of step.
  if (c == 1004 || In(c, 310, 319)) return KDW_DXF_BYTES;
  if (In(c, 10, 59) || In(c, 110, 149) || In(c, 210, 239) || In(c, 460, 469) || In(c, 1010, 1059)) return KDW_DXF_REAL;
  if (In(c, 90, 99) || In(c, 420, 429) || In(c, 440, 459) || c == 1071) return KDW_DXF_INT32;
  if (In(c, 60, 79) || In(c, 170, 179) || In(c, 270, 289) || In(c, 370, 389) || In(c, 400, 409) || In(c, 1060, 1070))
    return KDW_DXF_INT16;
  if (In(c, 160, 169)) return KDW_DXF_INT64;
  if (In(c, 290, 299)) return KDW_DXF_BOOL;
  return KDW_DXF_TEXT;
}

namespace {

bool ReadBytes(CDrawingFile* f, void* out, uint32_t n) {
  // Read copies fewer bytes only at the end: a short value is the end.
  const int32_t before = f->GetPos();
  return n == 0 || (f->Read(out, n) && f->GetPos() - before == int32_t(n));
}

// One group of an R13 binary DXF file: two-byte codes (255 announces a
// further one), the value by its code's kind, delivered as text; 1004 and
// 310 as their length byte and bytes.
int ReadR13BinaryGroup(CDrawingFile* f, short* code, char* value) {
  unsigned char b[8];
  if (!ReadBytes(f, b, 2)) return 0;
  // The code has its low byte first: 0A 00 is 10. The bytes FF 00 E8 03 give 255 and then the real
  // code, 1000.
  int c = int16_t(uint16_t(b[0] | b[1] << 8));
  if (c == 255) {
    if (!ReadBytes(f, b, 2)) return 0;
    c = int16_t(uint16_t(b[0] | b[1] << 8));
  }
  *code = short(c);
  value[0] = 0;
  switch (KDW_DxfValueKindOf(short(c))) {
    case KDW_DXF_BYTES: {
      unsigned char n;
      if (!ReadBytes(f, &n, 1)) return 0;
      // The length byte goes in front, so value can need 257 bytes with the closing zero. The
      // bytes may contain zeros, so the length has to be taken from value[0].
      value[0] = char(n);
      if (!ReadBytes(f, value + 1, n)) return 0;
      value[1 + n] = 0;
      return 1;
    }
    case KDW_DXF_REAL: {
      if (!ReadBytes(f, b, 8)) return 0;
      // The shortest text that reads back as the very double of the file.
      const auto r = std::to_chars(value, value + 64, bytes::Reader(b, 8).F64());
      *r.ptr = 0;
      return 1;
    }
    case KDW_DXF_INT32:
      if (!ReadBytes(f, b, 4)) return 0;
      crt_snprintf(value, 16, "%d", bytes::Reader(b, 4).I32());
      return 1;
    case KDW_DXF_INT16:
      if (!ReadBytes(f, b, 2)) return 0;
      crt_snprintf(value, 16, "%d", bytes::Reader(b, 2).I16());
      return 1;
    case KDW_DXF_INT64:
      if (!ReadBytes(f, b, 8)) return 0;
      crt_snprintf(value, 32, "%lld", static_cast<long long>(bytes::Reader(b, 8).I64()));
      return 1;
    case KDW_DXF_BOOL:
      if (!ReadBytes(f, b, 1)) return 0;
      crt_snprintf(value, 16, "%d", int(b[0]));
      return 1;
    case KDW_DXF_TEXT: break;
  }
  return f->ReadZeroText(value, kDxfValueSize);
}

}  // namespace

int CR13Drawing::ReadDxfGroup(short* code, char* value) {
  if (!m_inFile || !code || !value) return 0;
  // A group that was put back is handed out first. There is room for one, so a second
  // UnreadDxfGroup before this read replaces the first.
  if (m_unread) {
    m_unread = false;
    *code = m_unreadCode;
    std::memcpy(value, m_unreadValue, std::strlen(m_unreadValue) + 1);
    return 1;
  }
  int ok = 0;
  if (m_fileKind == KDW_FILE_ASCII_DXF) {
    ok = KDW_ReadDxfGroupAscii(m_inFile, code, value);
  } else if (m_fileKind == KDW_FILE_BINARY_DXF) {
    ok = ReadR13BinaryGroup(m_inFile, code, value);
  }
  // Tells a value that is missing from a file that has ended; the ReadDxfInt family asks for it.
  if (!ok) m_inputEnded = true;
  return ok;
}

void CR13Drawing::UnreadDxfGroup(short code, const char* value) {
  m_unread = true;
  m_unreadCode = code;
  sjis::CopyBounded(m_unreadValue, sizeof m_unreadValue, value ? value : "");
}

namespace {
bool InRange(short code, int lo) { return code >= lo && code <= lo + 8; }
}  // namespace

// Coordinate i must have a code from 10 * (i + 1) to 8 above it: 10 to 18, then 20 to 28, then 30
// to 38. Another code is put back and the result is still 1, so after groups 10, 20 and 9 the
// third coordinate keeps its old value.
int CR13Drawing::ReadDxfCoordinates(double* p, int n) {
  for (int i = 0; i < n; ++i) {
    short code;
    char v[kDxfValueSize];
    if (!ReadDxfGroup(&code, v)) return 0;
    if (!InRange(code, 10 * (i + 1))) {
      UnreadDxfGroup(code, v);
      return 1;
    }
    p[i] = KDW_DxfReal(v);
  }
  return 1;
}

int CR13Drawing::ReadDxfPoint3(double* xyz) { return ReadDxfCoordinates(xyz, 3); }

int CR13Drawing::ReadDxfPoint2(double* xy) {
  // The present values go in first, so a coordinate that the file leaves out is not changed.
  double p[3] = {xy[0], xy[1], 0};
  // A third coordinate some writers give is passed over.
  const int ok = ReadDxfCoordinates(p, 3);
  xy[0] = p[0];
  xy[1] = p[1];
  return ok;
}

// A variable without a value group leaves *value alone and still gives 1; 0 means that the input
// has ended.
int CR13Drawing::ReadDxfInt(int16_t* value) {
  const char* t = ReadDxfText();
  if (t) *value = int16_t(KDW_DxfInteger(t));
  return t || !m_inputEnded;
}

int CR13Drawing::ReadDxfReal(double* value) {
  // Whatever its real code ($ANGBASE has 50): binary reals arrive exactly.
  const char* t = ReadDxfText();
  if (t) *value = KDW_DxfReal(t);
  return t || !m_inputEnded;
}

const char* CR13Drawing::ReadDxfText() {
  short code;
  if (!ReadDxfGroup(&code, m_textValue)) return nullptr;
  // Codes 0 and 9 begin something new, so the variable had no value and the group is put back for
  // the next reader. The text returned lives in m_textValue and lasts until the next call.
  if (code == 0 || code == 9) {
    UnreadDxfGroup(code, m_textValue);
    return nullptr;
  }
  return m_textValue;
}

// ---- Opening ----------------------------------------------------------------------

int CR13Drawing::CheckBinaryDxf() {
  if (!m_inFile || !m_inFile->SetPos(0, 0)) return 0;
  char head[256] = {};
  const int32_t before = m_inFile->GetPos();
  m_inFile->Read(head, 255);
  const int32_t n = m_inFile->GetPos() - before;
  // The search goes no further than the first zero byte, and not past what was really read.
  const size_t len = strnlen(head, size_t(n > 0 ? n : 0));
  static const char kWord[] = "AutoCAD Binary DXF";
  for (size_t i = 0; i + sizeof kWord - 1 <= len; ++i)
    if (std::memcmp(head + i, kWord, sizeof kWord - 1) == 0) {
      m_fileKind = KDW_FILE_BINARY_DXF;
      return 1;
    }
  return 0;
}

// Reads the first four groups after the 22 bytes of the sentinel and compares the fourth with
// AC1012. The kind has to be set first because ReadDxfGroup chooses its form by it; a failure puts
// the old kind back.
int CR13Drawing::CheckBinaryDxfVersion() {
  const int keep = m_fileKind;
  m_fileKind = KDW_FILE_BINARY_DXF;
  m_unread = false;
  short code;
  char v[kDxfValueSize];
  int ok = m_inFile && m_inFile->SetPos(22, 0);
  for (int i = 0; i < 4 && ok; ++i) ok = ReadDxfGroup(&code, v);
  if (ok && Is(v, "AC1012") && m_inFile->SetPos(22, 0)) {
    m_inputEnded = false;
    return 1;
  }
  m_fileKind = keep;
  return 0;
}

// The first two groups must be SECTION and HEADER and the fourth must be AC1012; the third is read
// without a test. On success the file stands at its start again, so LoadDXF reads it from the
// beginning.
int CR13Drawing::CheckDxfVersion() {
  m_unread = false;
  if (!m_inFile || !m_inFile->SetPos(0, 0)) return SetError(KDW_ERR_DXF_READ), 0;
  const int keep = m_fileKind;
  m_fileKind = KDW_FILE_ASCII_DXF;
  short code;
  char v[kDxfValueSize];
  const char* words[2] = {"SECTION", "HEADER"};
  for (int i = 0; i < 4; ++i) {
    // Comments in front of the first section are passed over.
    bool got = ReadDxfGroup(&code, v);
    while (got && i == 0 && code == 999) got = ReadDxfGroup(&code, v);
    if (!got || (i < 2 && !Is(v, words[i]))) {
      m_fileKind = keep;
      SetError(KDW_ERR_DXF_READ);
      return 0;
    }
  }
  if (!Is(v, "AC1012")) {
    m_fileKind = keep;
    SetError(KDW_ERR_DXF_VERSION);
    return 0;
  }
  m_inFile->SetPos(0, 0);
  m_inputEnded = false;
  return 1;
}

// Gives a file that the caller owns, or null with the error set. An open drawing is refused, so
// CloseInput has to come first.
CR13DrawingFile* CR13Drawing::OpenInput(const char* path) {
  if (m_inFile) {
    SetError(KDW_ERR_ALREADY_OPEN);
    return nullptr;
  }
  // Reading never creates or truncates, whatever the mode; bytes are read
  // as they are (no text mode).
  auto* f = new CR13DrawingFile;
  const UINT flags = kadwix::CFile::modeRead | kadwix::CFile::typeBinary | kadwix::CFile::shareDenyWrite;
  if (!path || f->Open(path, flags) != 1) {
    delete f;
    SetError(KDW_ERR_OPEN);
    return nullptr;
  }
  return f;
}

int CR13Drawing::OpenDXF(const char* path, CDB_OPEN_MODE) {
  CR13DrawingFile* f = OpenInput(path);
  if (!f) return 0;
  SetInFile(f);
  delete[] m_fileName;
  m_fileName = Dup(path);
  if (CheckBinaryDxf()) {
    if (!CheckBinaryDxfVersion()) {
      CloseInput();
      // With no kind set, LoadDWG and TriggerLoading refuse the drawing after a failed open.
      m_fileKind = KDW_FILE_NONE;
      SetError(KDW_ERR_NOT_DRAWING);
      return 0;
    }
  } else if (!CheckDxfVersion()) {
    CloseInput();
    m_fileKind = KDW_FILE_NONE;
    SetError(KDW_ERR_NOT_DRAWING);
    return 0;
  }
  SetFileVersion("AC1012");
  m_version = m_fileVersion;
  return 1;
}

// Gives 0 for success and the negative error code otherwise, unlike most calls here, which give 1.
int CR13Drawing::RewindFile() {
  if (!m_inFile) return SetError(-406), -406;
  m_unread = false;
  return m_inFile->SetPos(0, 0) ? 0 : (SetError(-403), -403);
}

int CR13Drawing::SeekFileEnd() {
  if (!m_inFile) return SetError(-406), -406;
  m_unread = false;
  return m_inFile->SetPos(0, 2) ? 0 : (SetError(-403), -403);
}

int CR13Drawing::CloseDWGFile() {
  if (!m_inFile) {
    SetError(-406);
    return 0;
  }
  return CloseInput();
}

int CR13Drawing::LoadDWG() {
  if (IsAsciiDxf() || IsBinaryDxf()) return LoadDXF();
  if (IsDwg()) return ReadDwg();
  return Refuse(0);
}

// ---- DXF reading ------------------------------------------------------------------

int CR13Drawing::ReadDxfTablesSection() {
  short code = 0;
  char value[kDxfValueSize];
  // Table names count only under code 2; groups of a table that is not in the list are read past
  // one by one.
  if (!ReadDxfGroup(&code, value)) return 0;
  static const struct {
    const char* name;
    short type;
  } kNames[] = {{"VPORT", 65}, {"LAYER", 51}, {"LTYPE", 57}, {"STYLE", 53},       {"DIMSTYLE", 69},
                {"VIEW", 61},  {"UCS", 63},   {"APPID", 67}, {"BLOCK_RECORD", 49}};
  while (!Is(value, "ENDSEC")) {
    if (code == 2)
      for (const auto& n : kNames)
        if (Is(value, n.name)) {
          if (!GetTable(n.type)->ReadDxf(value)) return 0;
          break;
        }
    if (!ReadDxfGroup(&code, value)) return 0;
  }
  // A layer whose line type came before the LTYPE table finds it now.
  CR13SymbolTable* layers = GetTable(51);
  CR13SymbolTable* ltypes = GetTable(57);
  for (short i = 0; i < layers->GetCount(); ++i) {
    CR13TableRecord* r = layers->GetRecordAt(i);
    // The layer kept the line type's name because the handle could not be found yet.
    if (!r->m_ltypeName.empty() && r->m_ltypeHandle.empty())
      if (const char* h = ltypes->GetHandleByName(r->m_ltypeName.c_str())) {
        r->m_ltypeHandle = h;
        r->Layer().ltype = ltypes->FindIndexByHandle(h);
      }
  }
  // Reference symbols go, layer "0" first, so that an entity on it has index 0.
  RemoveXrefSymbols();
  if (const char* zero = layers->GetHandleByName("0")) {
    m_layer0Handle = zero;
    // Tells LayerIndexByHandle that its remembered answers are out of date; the move below also
    // changes the places of other layers.
    ++m_layer0Settings;
    layers->MoveToHead(m_layer0Handle.c_str());
  }
  return 1;
}

// Reads header and tables, stops at BLOCKS or ENTITIES and then loads the rest. Once the header is
// loaded a further call gives 1 at once.
int CR13Drawing::LoadDXF() {
  if (m_headerLoaded) return 1;
  if (!IsAsciiDxf() && !IsBinaryDxf()) return 0;
  short code = 0;
  char value[kDxfValueSize];
  if (!ReadDxfGroup(&code, value)) return 0;
  while (!Is(value, "BLOCKS") && !Is(value, "ENTITIES")) {
    if (code == 2 && Is(value, "HEADER")) {
      if (m_header) {
        if (!m_header->ReadDxf()) return 0;
      }
    } else if (code == 2 && Is(value, "TABLES")) {
      if (!ReadDxfTablesSection()) return 0;
    }
    // A file without BLOCKS or ENTITIES ends here.
    if (!ReadDxfGroup(&code, value)) return 0;
  }
  if (m_header) {
    m_header->ResolveNames();
    m_header->ResolveIndices();
  }
  // The section's name has been used up from the input, so it is kept for ReadDxfRemainder, which
  // starts with it.
  sjis::CopyBounded(m_pendingSection, sizeof m_pendingSection, value);
  // Has to be set before TriggerLoading, which gives 0 without it.
  m_headerLoaded = true;
  if (!TriggerLoading()) return 0;
  const short model = m_blocks->Find("*MODEL_SPACE");
  if (model >= 0) {
    CR13Block* b = m_blocks->GetAt(model);
    // The model space entities become the drawing's own list, and the block leaves the block list,
    // so the numbers seen from outside count only the blocks that remain.
    m_entities->AppendList(b->GetEntityList());
    m_blocks->RemoveAt(model);
    m_modelSpace.reset(b);
  }
  // Looked up only after the model space block has gone, because its removal moves the indexes.
  const short paper = m_blocks->Find("*PAPER_SPACE");
  if (paper >= 0) {
    m_paperSpace.reset(m_blocks->GetAt(paper));
    m_blocks->RemoveAt(paper);
  }
  return 1;
}

// Reads from the kept section name up to EOF, and only once. Sections that it does not know are
// read past group by group.
int CR13Drawing::ReadDxfRemainder() {
  if (m_restLoaded) return 1;
  if (!IsAsciiDxf() && !IsBinaryDxf()) {
    SetError(KDW_ERR_NOT_DRAWING);
    return 0;
  }
  short code = 0;
  char value[kDxfValueSize];
  sjis::CopyBounded(value, sizeof value, m_pendingSection);
  bool blocksRead = false;
  while (!Is(value, "EOF")) {
    if (Is(value, "BLOCKS") && !blocksRead) {
      // A BLOCKS section that fails fails the load: nothing is half read.
      if (!m_blocks->ReadDxf()) return 0;
      blocksRead = true;
    } else if (Is(value, "ENTITIES")) {
      short model = m_blocks->Find("*MODEL_SPACE");
      if (model < 0) {
        // A file without the block (no BLOCKS section): its entities still
        // come in, closed by an ENDBLK of their own.
        auto* b = new CR13Block(this);
        // The new block needs its name before Find can see it, and an ENDBLK in its list before
        // ReadDxfEntities, which refuses an empty list.
        b->GetBlockEntity()->Record().block.name = Dup("*MODEL_SPACE");
        b->GetEntityList()->Add(new CR13EntEndblk(this));
        m_blocks->Add(b);
        model = m_blocks->Find("*MODEL_SPACE");
      }
      CR13Block* b = m_blocks->GetAt(model);
      // A failed section leaves m_restLoaded unset, so the drawing does not count as loaded.
      if (!b || !b->GetEntityList()->ReadDxfEntities()) return 0;
      // What follows the section is copied by a DXF save.
      m_dxfTailOffset = m_unread ? -1 : m_inFile->GetPos();
    } else if (code == 0 && Is(value, "MLINESTYLE")) {
      auto* r = new CR13MlineStyleRecord(this);
      const int ok = r->ReadDxf(value);
      GetTable(73)->AddTail(r);
      if (!ok && DxfInputEnded()) break;
      // ReadDxf has already put the next group's value in value, so the loop goes on to it without
      // reading; code 0 matches it.
      code = 0;
      continue;
    }
    // The end of the input ends the file as EOF would.
    if (!ReadDxfGroup(&code, value)) break;
  }
  m_restLoaded = true;
  return 1;
}

// For DXF this loads blocks and entities on first need; for DWG it only answers whether the header
// is loaded.
int CR13Drawing::TriggerLoading() {
  if (IsAsciiDxf() || IsBinaryDxf()) return m_headerLoaded ? ReadDxfRemainder() : 0;
  return IsDwg() && m_headerLoaded ? 1 : 0;
}

int CR13Drawing::PrepareForView() { return 1; }

CDB_HEADER_type* CR13Drawing::GetAllVars() {
  if (!m_header || !m_headerLoaded) return nullptr;
  if (!m_mlineStyleResolved) {
    m_header->ResolveMlineStyle();
    m_mlineStyleResolved = true;
  }
  // Tried again on each call until it succeeds.
  if (!m_indicesResolved) m_indicesResolved = m_header->ResolveIndices() != 0;
  return m_header->GetVars();
}

// Empties the list: each entity goes to the owner's callback and is deleted afterwards, so the
// record is good only during the call. Four kinds are deleted without being handed over. A second
// delivery of the same list finds nothing.
void CR13Drawing::Deliver(CR13EntityList* list, bool block) {
  CLibDrawing* owner = GetOwner();
  while (CR13Entity* e = list->RemoveHead()) {
    const short t = e->Record().common.type;
    if (owner && t != CDB_REGION && t != CDB_3DSOLID && t != CDB_BODY && t != CDB_OLE2FRAME) {
      if (block) {
        owner->BlockCall(e->GetRecord());
      } else {
        owner->EntityCall(e->GetRecord());
      }
    }
    delete e;
  }
}

void CR13Drawing::LoadEntities() {
  if (!Ready()) return;
  Deliver(m_entities.get(), false);
}

CDB_STARTBLOCK_ENTITY_type* CR13Drawing::LoadBlock(int block) {
  if (!Ready()) return nullptr;
  CR13Block* b = m_blocks->GetAt(short(block));
  // The cast to short could turn a large number into a valid one: 65536 becomes 0. The second test
  // refuses it.
  if (!b || block > 32767) return nullptr;
  if (b->GetEntityList()) Deliver(b->GetEntityList(), true);
  return &b->GetBlockEntity()->GetRecord()->block;
}

// ---- Tables ---------------------------------------------------------------------------

#define KDW_R13_TABLE(Count, Get, Type, type, member)                    \
  int CR13Drawing::Count() { return GetTable(type)->GetCount(); }        \
  Type* CR13Drawing::Get(int i) {                                        \
    CR13TableRecord* r = GetTable(type)->GetAt(i);                       \
    return r && i < GetTable(type)->GetCount() ? &r->member() : nullptr; \
  }
// Each line defines the count and the getter of one table. A getter gives null for a place at or
// past the count; otherwise the pointer leads into the drawing's own record, so writing through it
// changes the drawing.
KDW_R13_TABLE(GetLayerTableCount, GetLayerTable, CDB_LAYER_TBL_type, 51, Layer)
KDW_R13_TABLE(GetLtypeTableCount, GetLtypeTable, CDB_LTYPE_TBL_type, 57, Ltype)
KDW_R13_TABLE(GetVportTableCount, GetVportTable, CDB_VPORT_TBL_type, 65, Vport)
KDW_R13_TABLE(GetStyleTableCount, GetStyleTable, CDB_STYLE_TBL_type, 53, Style)
KDW_R13_TABLE(GetBlockTableCount, GetBlockTable, CDB_BLOCK_TBL, 49, Block)
KDW_R13_TABLE(GetUcsTableCount, GetUcsTable, CDB_UCS_TBL_type, 63, Ucs)
KDW_R13_TABLE(GetAppidTableCount, GetAppidTable, CDB_APPID_TBL_type, 67, Appid)
KDW_R13_TABLE(GetDimstyleTableCount, GetDimstyleTable, CDB_DIMSTYLE_TBL_type, 69, Dimstyle)
KDW_R13_TABLE(GetMLineStyleTableCount, GetMLineStyleTable, CDB_MLINESTYLE_TBL_type, 73, MlineStyle)
KDW_R13_TABLE(GetViewTableCount, GetViewTable, CDB_VIEW_TBL_type, 61, View)
#undef KDW_R13_TABLE

const char* CR13Drawing::FindAppidHandle(const char* name) { return GetTable(67)->GetHandleByName(name); }
int CR13Drawing::GetAppidRecordCount() { return GetTable(67)->GetCount(); }
// A negative index is replaced by one far beyond the range of a short, so it counts as out of
// range.
const char* CR13Drawing::GetAppidHandleAt(int i) { return GetTable(67)->GetHandleByIndex(i < 0 ? 1 << 20 : i); }
const char* CR13Drawing::GetAppidNameAt(int i) {
  CR13TableRecord* r = GetTable(67)->GetRecordAt(i);
  return r ? r->GetName() : nullptr;
}
short CR13Drawing::FindLayerIndex(const char* name) { return GetTable(51)->FindIndexByName(name); }
short CR13Drawing::FindLayerIndexByHandle(const char* handle) { return GetTable(51)->FindIndexByHandle(handle); }
const char* CR13Drawing::GetLayerNameAt(int i) {
  CR13TableRecord* r = GetTable(51)->GetRecordAt(i);
  return r ? r->GetName() : nullptr;
}

int CR13Drawing::FindAppidByHandle(const char* handle) {
  if (!handle) return -1;
  const int n = GetAppidRecordCount();
  for (int i = 0; i < n; ++i)
    if (KDW_HandleTextEqual(GetAppidHandleAt(i), handle) == 0) return i;
  return -1;
}

// ---- Navigation ------------------------------------------------------------------------

namespace {
// Entities-section indexes above 16 bits carry their high bits beside
// 0x4000, as the R12 drawing's identifiers do. A block above 0x3FFF would
// read back as the entities section: it has no identifier.
int32_t PackId(short block, int32_t index) {
  // The block goes into the high 16 bits and the index into the low ones: block 2, entity 5 is
  // 0x00020005. In the entities section, index 70000 is 0x11170 and gives 0x40011170. KDW_FAIL is
  // returned for a block with no identifier.
  if (block < -1 || block > 0x3FFF) return KDW_FAIL;
  const uint32_t high = block == -1 ? 0x4000u | ((uint32_t(index) >> 16) & 0x3FFFu) : uint16_t(block);
  return int32_t(high << 16 | (uint32_t(index) & 0xFFFFu));
}
void UnpackId(int32_t id, short* block, int32_t* index) {
  const uint32_t u = uint32_t(id), high = u >> 16;
  if (high & 0x4000u) {
    *block = -1;
    *index = int32_t((high & 0x3FFFu) << 16 | (u & 0xFFFFu));
  } else {
    *block = short(high);
    *index = int32_t(u & 0xFFFFu);
  }
}
// Counts and indexes above the range of a short are given as 32767.
short Short16(int32_t v) { return short(v > 32767 ? 32767 : v); }
}  // namespace

// Called first by the walks and getters that need loaded entities: it starts the loading and sets
// the error when there is no drawing.
int CR13Drawing::Ready() {
  if (TriggerLoading()) return 1;
  SetError(KDW_ERR_NOT_DRAWING);
  return 0;
}

// Block -1 is the entities section. Null comes back with the error already set, so callers only
// return.
CR13EntityList* CR13Drawing::ListOf(short block) {
  if (block == -1) return m_entities.get();
  // Entities of a block above 0x3FFF could not be named by an identifier.
  CR13Block* b = block > 0x3FFF ? nullptr : m_blocks->GetAt(block);
  if (!b || !b->GetEntityList()) {
    SetError(KDW_ERR_NO_BLOCK);
    return nullptr;
  }
  return b->GetEntityList();
}

namespace {
// The block's record as the walk hands records out: its texts are the
// caller's copies (freed as every engine's copies are), except in viewing
// mode, where they stay the drawing's.
void CopyBlock(CR13Drawing* d, CR13Block* b, CDB_STARTBLOCK_ENTITY_type* out) {
  if (!out) return;
  // Copies the record with the drawing's own text pointers in it, and outside viewing mode the
  // three texts are then duplicated. The handle is not: it stays the drawing's and must not be
  // freed.
  b->GetBlockEntity()->CopyRecord(reinterpret_cast<CDB_ENTITY*>(out));
  if (d->ViewFlag()) return;
  out->name = Dup(out->name);
  out->name2 = Dup(out->name2);
  out->xref_path = Dup(out->xref_path);
}
}  // namespace

short CR13Drawing::GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  if (!Ready()) return KDW_FAIL;
  CR13Block* b = m_blocks->GetFirst();
  if (!b) return SetError(KDW_ERR_NO_BLOCK), KDW_FAIL;
  CopyBlock(this, b, block);
  return 0;
}

short CR13Drawing::GetNextBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  if (!Ready()) return KDW_FAIL;
  CR13Block* b = m_blocks->GetNext();
  // The end of the walk is an ordinary answer and sets no error, unlike a missing first block.
  if (!b) return KDW_NO_BLOCK;
  CopyBlock(this, b, block);
  return 0;
}

short CR13Drawing::GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  if (!Ready()) return KDW_FAIL;
  CR13Block* b = m_blocks->GetCurrent();
  if (!b) return SetError(KDW_ERR_NO_BLOCK), KDW_FAIL;
  CopyBlock(this, b, block);
  return 0;
}

short CR13Drawing::EntityCount(short block) {
  if (!Ready()) return KDW_FAIL;
  CR13EntityList* list = ListOf(block);
  return list ? Short16(list->GetCount()) : short(KDW_FAIL);
}

int32_t CR13Drawing::FirstEntity(short block) {
  if (!Ready()) return KDW_FAIL;
  // Set before the list is looked up, so NextEntity and GetCurrentEntity refer to this block even
  // when the call fails.
  m_curBlock = block;
  CR13EntityList* list = ListOf(block);
  if (!list) return KDW_FAIL;
  if (!list->GoTo(0)) {
    if (list->GetCount() == 0) list->m_current = 0;
    return KDW_NO_ENTITY;
  }
  // The position and not 0, since the filter may have stepped over entities at the start.
  return PackId(block, list->m_current);
}

int32_t CR13Drawing::NextEntity() {
  if (!Ready()) return KDW_FAIL;
  CR13EntityList* list = ListOf(m_curBlock);
  if (!list) return KDW_FAIL;
  if (!list->GoNext()) return KDW_NO_ENTITY;
  return PackId(m_curBlock, list->m_current);
}

int32_t CR13Drawing::GetCurrentEntity(CDB_ENTITY* record) {
  if (!Ready()) return KDW_FAIL;
  CR13EntityList* list = ListOf(m_curBlock);
  if (!list) return KDW_FAIL;
  // A walk's copy: an undecoded entity is decoded for it, not held.
  if (!list->CopyAt(list->m_current, record)) return KDW_NO_ENTITY;
  return PackId(m_curBlock, list->m_current);
}

// Reads the entity named by id without moving the walk. The result is its index, held to 32767.
short CR13Drawing::GetEntity(int32_t id, CDB_ENTITY* record) {
  if (!Ready()) return KDW_FAIL;
  short block;
  int32_t index;
  UnpackId(id, &block, &index);
  if (index < 0) return SetError(KDW_ERR_NO_ENTITY), KDW_FAIL;
  CR13EntityList* list = ListOf(block);
  if (!list) return KDW_FAIL;
  if (!list->CopyAt(index, record)) return SetError(KDW_ERR_NO_ENTITY), KDW_FAIL;
  return Short16(index);
}

short CR13Drawing::GotoEntity(int32_t id) {
  if (!Ready()) return KDW_FAIL;
  short block;
  int32_t index;
  UnpackId(id, &block, &index);
  if (index < 0) return SetError(KDW_ERR_NO_ENTITY), KDW_FAIL;
  m_curBlock = block;
  CR13EntityList* list = ListOf(block);
  if (!list) return KDW_FAIL;
  // The walk may end on a later entity when the filter hides this one; the value returned is still
  // the index asked for.
  if (!list->GoTo(index)) return SetError(KDW_ERR_NO_ENTITY), KDW_FAIL;
  return Short16(index);
}

// Walks the viewport chain with a position of its own, apart from the entity walk.
int CR13Drawing::GetFirstViewport(CDB_ENTITY* record) {
  CR13Entity* v = m_viewports.First();
  if (!v) return 0;
  v->CopyRecord(record);
  return 1;
}

int CR13Drawing::GetNextViewport(CDB_ENTITY* record) {
  CR13Entity* v = m_viewports.Next();
  if (!v) return 0;
  v->CopyRecord(record);
  return 1;
}

char* CR13Drawing::GetFileName() { return m_fileName; }

// Copies nothing: the descriptor points at the record's extended data, so it is good only as long
// as that data is.
short CR13Drawing::GetEED(CDB_ENTITY* record, CDB_EED_type* eed) {
  if (!record || !eed) return SetError(KDW_ERR_BAD_ARGUMENT), KDW_FAIL;
  eed->data = record->common.eed;
  eed->size = record->common.eed_size;
  eed->position = 0;
  return 0;
}

namespace {
KDW_EedRef RefOf(const CDB_EED_type* eed) {
  KDW_EedRef r;
  r.block = eed->data;
  r.length = uint16_t(eed->size < 0 ? 0 : eed->size);
  r.cursor = uint16_t(eed->position < 0 ? 0 : eed->position);
  return r;
}
}  // namespace

// Moves the descriptor's position to where the reader stopped, so GetNextAppid goes on from there.
// The answer -6 stands both for no further application and for one that is not in the table.
short CR13Drawing::AppidOf(CDB_EED_type* eed, bool first) {
  if (!eed) return SetError(KDW_ERR_BAD_ARGUMENT), KDW_FAIL;
  CEntityEED reader(RefOf(eed), nullptr);
  const char* app = first ? reader.FirstApp() : reader.NextApp();
  eed->position = int16_t(reader.Cursor());
  if (!app) return -6;
  const int i = FindAppidByHandle(app);
  return i < 0 ? short(-6) : short(i);
}

short CR13Drawing::GetFirstAppid(CDB_EED_type* eed) { return AppidOf(eed, true); }

short CR13Drawing::GetNextAppid(CDB_EED_type* eed) { return AppidOf(eed, false); }

short CR13Drawing::GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value) {
  if (!eed) return SetError(KDW_ERR_BAD_ARGUMENT), KDW_FAIL;
  eed->position = 0;
  return GetNextValue(eed, value);
}

// Gives the code of the value, or -6 at the end of the data, where the position is left as it was.
// A new reader is made for each call; the descriptor's position is all that is carried over.
short CR13Drawing::GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value) {
  if (!eed || !value) return SetError(KDW_ERR_BAD_ARGUMENT), KDW_FAIL;
  CEntityEED reader(RefOf(eed), this);
  short code = 0;
  if (!reader.NextValue(&code, value->text)) return -6;
  eed->position = int16_t(reader.Cursor());
  return code;
}

CString& CR13Drawing::GetAcadVersion() { return m_version; }

short CR13Drawing::GetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  if (!name || !value) return SetError(KDW_ERR_BAD_ARGUMENT), KDW_FAIL;
  return m_header ? m_header->GetVariable(name, value) : short(0);
}

int CR13Drawing::IsAnyPaperSpace() { return m_anyPaperSpace; }

int CR13Drawing::IsEntityFiltered(CR13Entity* entity) {
  if (!entity || (m_layerFilter == 0 && m_spaceFilter == 0)) return 0;
  // GetRecord is needed here because the filter goes by the layer's index, which is worked out on
  // its first call.
  return IsRecordFiltered(entity->GetRecord()->common);
}

int CR13Drawing::IsRecordFiltered(const CDB_COMMON_ENTITY_type& c) {
  if (m_layerFilter != 0) {
    // The base that ResolveIndexes added is taken off again to find the layer in this drawing's
    // own table.
    if (const CDB_LAYER_TBL_type* layer = GetLayerTable(c.layer - m_layerIndexBase)) {
      // Bit 1 hides layers with a negative colour and bit 2 the others, so both together hide each
      // entity whose layer is found. Bits 4 and 8 test flags 1 and 4 of the layer. An entity whose
      // layer is not found is judged by its space alone.
      if ((m_layerFilter & 1) && layer->color < 0) return 1;
      if ((m_layerFilter & 2) && layer->color >= 0) return 1;
      if ((m_layerFilter & 4) && (layer->flags & 1)) return 1;
      if ((m_layerFilter & 8) && (layer->flags & 4)) return 1;
    }
  }
  // Bit 1 hides paper space and bit 2 model space.
  if ((m_spaceFilter & 1) && c.paperspace) return 1;
  if ((m_spaceFilter & 2) && !c.paperspace) return 1;
  return 0;
}

namespace {
// The tables whose records external references bring in under their names.
constexpr int kXrefTables[] = {49, 51, 53, 57, 61, 63, 69, 73};
}  // namespace

// Drops the records from the tables listed above; it has to run before layer 0 is moved to the
// head, so that the places that remain are final.
void CR13Drawing::RemoveXrefSymbols() {
  for (int type : kXrefTables)
    if (CR13SymbolTable* t = GetTable(type)) t->DropXrefRecords();
}

void CR13Drawing::PrefixSymbolNames(const char* prefix) {
  for (int type : kXrefTables)
    if (CR13SymbolTable* t = GetTable(type)) t->PrefixNames(prefix);
}

int CR13Drawing::LayerTableDelete(short i) { return GetTable(51)->DeleteRecord(i); }

int CR13Drawing::LineTypeTableDelete(short i) { return GetTable(57)->DeleteRecord(i); }

int CR13Drawing::StyleTableDelete(short i) { return GetTable(53)->DeleteRecord(i); }

int CR13Drawing::VportTableDelete(short i) { return GetTable(65)->DeleteRecord(i); }

int CR13Drawing::ViewTableDelete(short i) { return GetTable(61)->DeleteRecord(i); }

int CR13Drawing::UCSTableDelete(short i) { return GetTable(63)->DeleteRecord(i); }

int CR13Drawing::AppidTableDelete(short i) { return GetTable(67)->DeleteRecord(i); }

int CR13Drawing::DimStyleTableDelete(short i) { return GetTable(69)->DeleteRecord(i); }

short CR13Drawing::LayerTableAdd(CDB_LAYER_TBL_type* r) { return GetTable(51)->AddRecord(r); }

short CR13Drawing::LineTypeTableAdd(CDB_LTYPE_TBL_type* r) { return GetTable(57)->AddRecord(r); }

short CR13Drawing::StyleTableAdd(CDB_STYLE_TBL_type* r) { return GetTable(53)->AddRecord(r); }

short CR13Drawing::VportTableAdd(CDB_VPORT_TBL_type* r) { return GetTable(65)->AddRecord(r); }

short CR13Drawing::ViewTableAdd(CDB_VIEW_TBL_type* r) { return GetTable(61)->AddRecord(r); }

short CR13Drawing::UCSTableAdd(CDB_UCS_TBL_type* r) { return GetTable(63)->AddRecord(r); }

short CR13Drawing::AppidTableAdd(CDB_APPID_TBL_type* r) { return GetTable(67)->AddRecord(r); }

short CR13Drawing::DimStyleTableAdd(CDB_DIMSTYLE_TBL_type* r) { return GetTable(69)->AddRecord(r); }

short CR13Drawing::LayerTableModify(short i, CDB_LAYER_TBL_type* r) { return GetTable(51)->ModifyRecord(i, r); }

short CR13Drawing::LineTypeTableModify(short i, CDB_LTYPE_TBL_type* r) { return GetTable(57)->ModifyRecord(i, r); }

short CR13Drawing::StyleTableModify(short i, CDB_STYLE_TBL_type* r) { return GetTable(53)->ModifyRecord(i, r); }

short CR13Drawing::VportTableModify(short i, CDB_VPORT_TBL_type* r) { return GetTable(65)->ModifyRecord(i, r); }

short CR13Drawing::ViewTableModify(short i, CDB_VIEW_TBL_type* r) { return GetTable(61)->ModifyRecord(i, r); }

short CR13Drawing::UCSTableModify(short i, CDB_UCS_TBL_type* r) { return GetTable(63)->ModifyRecord(i, r); }

short CR13Drawing::AppidTableModify(short i, CDB_APPID_TBL_type* r) { return GetTable(67)->ModifyRecord(i, r); }

short CR13Drawing::DimStyleTableModify(short i, CDB_DIMSTYLE_TBL_type* r) { return GetTable(69)->ModifyRecord(i, r); }

// Answers 0 even when there is no header to set.
short CR13Drawing::SetAllVariables(CDB_HEADER_type* header) {
  SetError(0);
  if (m_header) m_header->SetAllVariables(header);
  return 0;
}

// An R13 drawing is saved only under a name (SaveAsDWG, SaveAsDXF): Save
// writes nothing, and the last error is left as it was. The block table
// is not edited through its records either.
short CR13Drawing::Save() { return KDW_FAIL; }

short CR13Drawing::BlockTableAdd(CDB_BLOCK_TBL*) { return KDW_FAIL; }

short CR13Drawing::BlockModify(short, CDB_STARTBLOCK_ENTITY_type*) { return KDW_FAIL; }

int CR13Drawing::BlockTableModify(short, CDB_BLOCK_TBL*) { return 0; }

short CR13Drawing::DeleteEntityAt(short block, int index) {
  CR13EntityList* list = m_entities.get();
  CR13TableRecord* owner = nullptr;
  if (block != -1) {
    CR13Block* b = m_blocks->GetAt(block);
    if (!b || !b->GetEntityList()) {
      SetError(KDW_ERR_NO_BLOCK);
      return KDW_FAIL;
    }
    list = b->GetEntityList();
    // The block record at the same place as the block is taken as its owner, so the two lists have
    // to stay in step. For the entities section the owner is null, and RemoveEntity finds the
    // space record itself.
    owner = GetTable(49)->GetRecordAt(block);
  }
  CR13Entity* e = list->GetAt(index);
  if (!e || index >= list->GetCount() - 1) {
    SetError(short(-415));  // "Invalid Index."
    return KDW_FAIL;
  }
  // A POLYLINE or an INSERT goes with its run: its VERTEX or ATTRIB
  // entities and the SEQEND that closes it (never the list's ENDBLK).
  int n = 1;
  const short type = e->Record().common.type;
  if (type == CDB_POLYLINE || type == CDB_INSERT) {
    const short member = type == CDB_POLYLINE ? CDB_VERTEX : CDB_ATTRIB;
    while (index + n < list->GetCount() - 1 && list->GetAt(index + n)->Record().common.type == member) ++n;
    if (index + n < list->GetCount() - 1 && list->GetAt(index + n)->Record().common.type == CDB_SEQEND) ++n;
  }
  // From the last to the first, so that the places of those still to go do not move: 14 down to 10
  // in that example.
  for (int k = n - 1; k >= 0; --k) {
    CR13Entity* gone = list->GetAt(index + k);
    if (!list->RemoveEntity(index + k, owner)) {
      SetError(short(-415));  // "Invalid Index."
      return KDW_FAIL;
    }
    // RemoveEntity has only unlinked it.
    delete gone;
  }
  return 0;
}

short CR13Drawing::EntityDelete(int32_t id) {
  SetError(0);
  if (!TriggerLoading()) return KDW_FAIL;
  short index = 0, block = 0;
  KDW_UnpackEntityId(id, &index, &block);
  return DeleteEntityAt(block, index);
}

// Deletes the entity on which the walk of the current block stands, together with its run when it
// has one.
short CR13Drawing::EntityDeleteCurrent() {
  SetError(0);
  if (!TriggerLoading()) return KDW_FAIL;
  const short block = GetCurBlock();
  CR13Block* b = block == -1 ? nullptr : m_blocks->GetAt(block);
  CR13EntityList* list = block == -1 ? m_entities.get() : b ? b->GetEntityList() : nullptr;
  if (!list) {
    SetError(KDW_ERR_NO_BLOCK);
    return KDW_FAIL;
  }
  return DeleteEntityAt(block, list->m_current);
}

int CR13Drawing::SetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  SetError(0);
  // A name that is no settable variable answers 0 with "Record Not Found.".
  if (!m_header || m_header->SetVariableValue(name, value) == 0) {
    SetError(short(-410));
    return 0;
  }
  return 1;
}

namespace kadwix_fuzz {
// The bytes as a DXF R13 file (text or binary by its sentinel): opened,
// loaded and walked whole.
namespace {
// The texts of a record handed out, which are the caller's.
void FreeHandedTexts(CDB_ENTITY& e) {
  // Frees only the texts that a copied record owns; the handle and the extended data are still the
  // drawing's.
  switch (e.common.type) {
    case CDB_TEXT: delete[] e.text.value; break;
    case CDB_ATTDEF:
      delete[] e.attdef.value;
      delete[] e.attdef.prompt;
      delete[] e.attdef.tag;
      break;
    case CDB_ATTRIB:
      delete[] e.attrib.value;
      delete[] e.attrib.tag;
      break;
    case CDB_DIMENSION: delete[] e.dimension.text; break;
    case CDB_VIEWPORT: delete[] e.viewport.frozen_layers; break;
    default: break;
  }
}
}  // namespace

void WalkR13(CR13Drawing& d) {
  CDB_ENTITY e;
  CDB_EED_type eed;
  CDB_EED_VALUES v;
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
    d.GetCurrentEntity(&e);
    FreeHandedTexts(e);
    // The extended data can still be read after the texts are freed, because it belongs to the
    // drawing and not to the copy.
    if (d.GetEED(&e, &eed) == 0) {
      d.GetFirstAppid(&eed);
      // The limit ends the loop even if the values should never come to an end.
      for (int n = 0; n < 1000 && d.GetNextValue(&eed, &v) >= 0; ++n) {
      }
    }
  }
  CDB_STARTBLOCK_ENTITY_type b;
  short block = 0;
  // block counts along with GetNextBlock, as the entity walk needs the block's number. The three
  // texts freed below are the caller's because this drawing is made without the view flag.
  for (short r = d.GetFirstBlock(&b); r == 0; r = d.GetNextBlock(&b), ++block) {
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    for (int32_t id = d.FirstEntity(block); id >= 0; id = d.NextEntity()) {
      d.GetCurrentEntity(&e);
      FreeHandedTexts(e);
    }
  }
  d.GetAllVars();
}

// The drawing lives inside the callback, so its destructor closes the input before the callback
// returns to WithTempFile.
int R13DxfOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& linuxPath) {
    CR13Drawing d(nullptr, 0);
    const std::string win = winpath::ToWindows(linuxPath);
    if (d.OpenDXF(win.c_str(), CDB_OPEN_READ) && d.LoadDXF()) WalkR13(d);
  });
  return 0;
}

// The same for the bytes as a DWG file: only a drawing that opens and loads is walked.
int R13DwgOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& linuxPath) {
    CR13Drawing d(nullptr, 0);
    const std::string win = winpath::ToWindows(linuxPath);
    if (d.OpenDWG(win.c_str(), CDB_OPEN_READ) && d.LoadDWG()) WalkR13(d);
  });
  return 0;
}
}  // namespace kadwix_fuzz
