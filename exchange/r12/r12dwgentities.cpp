// DWG R12 entity records: the record header (deleted records and jumps
// followed), the common optional fields, each type's fields, the section's
// and the blocks' loops. Every field is read inside its record's data.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12eed.h"
#include "exchange/r12/r12entityfields.h"
#include "platform/base/bytes.h"

namespace {
bool ReadExact(CDrawingFile* f, void* out, uint32_t n) {
  int32_t at = f->GetPos();
  if (n == 0) return true;
  return f->Read(out, n) && f->GetPos() - at == int32_t(n);
}
// The next n bytes where they stand whole in the read buffer, passed over
// as a read of them would; null otherwise (nothing taken).
const unsigned char* TakeBuffered(CDrawingFile* f, uint32_t n) {
  int32_t buffered;
  const unsigned char* b = f->Buffered(&buffered);
  if (!b || n == 0 || uint32_t(buffered) < n) return nullptr;
  f->Skip(int32_t(n), n);
  return b;
}
int16_t Le16(const unsigned char* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
uint16_t Length(const unsigned char* h) { return uint16_t(h[2] | h[3] << 8); }
// A locator word of the drawing's input file (CR12Drawing::Locator), inline.
int32_t LocatorOf(const CDrawingFile* f, int word) {
  const unsigned char* p = f->m_trailer + 4 * word;
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
// The object of a record's type byte, for a record to decode: compact
// from the start where its class can be (the fields then go straight into
// the compact record unless the record needs the whole one).
CR12Entity* NewToDecode(CR12Drawing* d, int type) {
  const KDW_BornCompact b;
  switch (type) {
    case CDB_LINE: return new (d) CR12EntLine(d, b);
    case CDB_POINT: return new (d) CR12EntPoint(d, b);
    case CDB_CIRCLE: return new (d) CR12EntCircle(d, b);
    case CDB_TEXT: return new (d) CR12EntText(d, b);
    case CDB_ARC: return new (d) CR12EntArc(d, b);
    case CDB_TRACE: return new (d) CR12EntTrace(d, b);
    case CDB_SOLID: return new (d) CR12EntSolid(d, b);
    case CDB_ENDBLK: return new (d) CR12EntEndblk(d, b);
    case CDB_INSERT: return new (d) CR12EntInsert(d, b);
    case CDB_ATTDEF: return new (d) CR12EntAttdef(d, b);
    case CDB_ATTRIB: return new (d) CR12EntAttrib(d, b);
    case CDB_SEQEND: return new (d) CR12EntSeqend(d, b);
    case CDB_POLYLINE: return new (d) CR12EntPolyline(d, b);
    case CDB_VERTEX: return new (d) CR12EntVertex(d, b);
    case CDB_3DFACE: return new (d) CR12Ent3dface(d, b);
    default: return KDW_NewR12EntityByType(d, type);
  }
}
}  // namespace

uint8_t CR12Entity::ReadByte(CR12DwgData& d) { return d.Byte(); }
int16_t CR12Entity::ReadShort(CR12DwgData& d) { return d.Short(); }
int32_t CR12Entity::ReadLong(CR12DwgData& d) {
  const unsigned char* q = d.Take(4);
  return q ? int32_t(uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24) : 0;
}
double CR12Entity::ReadDouble(CR12DwgData& d) { return d.Double(); }
char* CR12Entity::ReadText(CR12DwgData& d) {
  int16_t n = d.Short();
  if (n <= 0) return nullptr;
  const unsigned char* q = d.Take(size_t(n));
  if (!q) return nullptr;
  char* t = new char[size_t(n) + 1];
  std::memcpy(t, q, size_t(n));
  t[n] = 0;
  return t;
}

int32_t CR12Drawing::Locator(int word) const {
  if (!m_input || word < 0 || word > 3) return 0;
  return bytes::Reader(m_input->m_trailer + 4 * word, 4).I32();
}

// ---------------------------------------------------------------- record header

int16_t CR12Entity::ReadDwgHeader(CR12Drawing* d, unsigned char* h, bool peek, int expected,
                                  std::vector<unsigned char>* data, const unsigned char** inPlace) {
  CDrawingFile* f = d ? d->GetInputFile() : nullptr;
  if (!f) return 0;
  const int32_t end = d->Locator(1), extras = d->Locator(3);
  for (;;) {
    const int32_t at = f->GetPos();
    if (f->m_inEntities && at >= end && at < extras) return -2;
    if (const unsigned char* b = TakeBuffered(f, 8))
      std::memcpy(h, b, 8);
    else if (!ReadExact(f, h, 8))
      return 0;
    const uint16_t length = Length(h);
    // A record a peek stops at is claimed when it is read or passed over:
    // the record after a block's ENDBLK is the next block's.
    if (((h[0] & 0x80) || h[0] == 18 || !peek) && !d->NoteBlockRecord(at))
      return d->SetError(KDW_ERR_DXF_VERSION), int16_t(0);
    if (h[0] & 0x80) {
      // A deleted record; a length that does not pass its header is damage.
      if (length < 8) return d->SetError(KDW_ERR_DXF_VERSION), int16_t(0);
      f->SetPos(length - 8, 1);
      continue;
    }
    if (h[0] == 18) {
      // A jump met again would loop for ever.
      if (!d->NoteJump(at)) return d->SetError(KDW_ERR_DXF_VERSION), int16_t(0);
      int32_t to = (h[7] & 0x80)
                       ? extras + Le16(h + 4)
                       : int32_t(uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 | uint32_t(h[7]) << 24);
      if (to < 0) return 0;
      f->SetPos(to, 0);
      continue;
    }
    if (peek) {
      f->SetPos(-8, 1);
      return 1;
    }
    bool match = h[0] == expected || (expected == CDB_LINE && h[0] == CDB_3DLINE);
    if (!match || length < 8) {
      f->SetPos(-8, 1);
      return 0;
    }
    // A block that stands whole in the read buffer is decoded there.
    if (inPlace && (*inPlace = TakeBuffered(f, length - 8u))) return 1;
    // Every byte is read over (a short read fails the record).
    data->resize(length - 8u);
    if (!ReadExact(f, data->data(), length - 8u)) return 0;
    if (inPlace) *inPlace = data->data();
    return 1;
  }
}

int CR12Entity::SkipDwgRecord(CR12Drawing* d) {
  unsigned char h[8];
  if (ReadDwgHeader(d, h, true, 0, nullptr) != 1) return 0;
  CDrawingFile* f = d->GetInputFile();
  if (Length(h) < 8) return 0;
  if (!d->NoteBlockRecord(f->GetPos())) return d->SetError(KDW_ERR_DXF_VERSION), 0;
  f->SetPos(Length(h), 1);
  return 1;
}

bool CR12Entity::ReadDwgCommon(int* zPresent, const unsigned char* h, CR12DwgData& d) {
  const uint8_t flags = h[1];
  const int type = h[0];
  const bool flatTypes = type == CDB_LINE || type == CDB_POINT || type == CDB_3DLINE || type == CDB_3DFACE;
  *zPresent = flatTypes ? !(flags & 4) : 0;
  // A compact object takes a record of its own type with colour, line
  // type, elevation and handle at most into the compact record; any other
  // (thickness, extended data, paper space; a LINE's record that says
  // 3DLINE) makes the record whole first, as one read whole and then
  // compacted would stay.
  if (!Whole() && !(flags & (8 | 64)) && type == m_classType) {
    const size_t need = (flags & 1) + ((flags & 2) ? 2u : 0u) + (!flatTypes && (flags & 4) ? 8u : 0u);
    // (A record without a body has no block: nothing is taken from it.)
    const unsigned char* q = d.Take(need);
    if (!d.ok) return false;
    const int16_t color = (flags & 1) ? int16_t(*q++) : int16_t(-1);
    int16_t ltype = -1;
    if (flags & 2) ltype = Le16(q), q += 2;
    if (!flatTypes && (flags & 4)) std::memcpy(&m_compact.elevation, q, 8);
    const int32_t* off = Drawing()->GetXrefOffsets();
    const int16_t layer = int16_t(Le16(h + 4) + (off ? off[KDW_XT_LAYER] : 0));
    if (ltype == 32766)
      ltype = -2;
    else if (ltype != -1)
      ltype = int16_t(ltype + (off ? off[KDW_XT_LTYPE] : 0));
    constexpr size_t kLayer = offsetof(CDB_COMMON_ENTITY_type, layer) - 16;
    constexpr size_t kLtype = offsetof(CDB_COMMON_ENTITY_type, ltype) - 16;
    std::memcpy(reinterpret_cast<char*>(&m_compact.layerWord) + kLayer, &layer, 2);
    std::memcpy(reinterpret_cast<char*>(&m_compact.layerWord) + kLtype, &ltype, 2);
    PutCompactColor(color);
    if (flags & 32) {
      const uint8_t n = ReadByte(d);
      q = d.Take(n);
      if (!d.ok) return false;
      char text[2 * 255 + 2];
      PutCompactHandle(text, CR12HandleText::TrimmedText(q, n, text));
    }
    return true;
  }
  CDB_COMMON_ENTITY_type& c = Rec()->common;
  uint8_t extra = 0;
  unsigned char* eed = nullptr;
  int16_t eedSize = 0;
  // The type, and the layer and line type of a reference's drawing moved
  // past the host's records.
  auto finish = [&] {
    c.type = int16_t(type);
    int32_t* off = Drawing()->GetXrefOffsets();
    c.layer = int16_t(Le16(h + 4) + (off ? off[KDW_XT_LAYER] : 0));
    if (c.ltype == 32766)
      c.ltype = -2;
    else if (c.ltype != -1)
      c.ltype = int16_t(c.ltype + (off ? off[KDW_XT_LTYPE] : 0));
  };
  // Most records carry colour, line type and elevation at most: those
  // read with one check of the record's length.
  if (!(flags & (8 | 16 | 32 | 64))) {
    const size_t need = (flags & 1) + ((flags & 2) ? 2u : 0u) + (!flatTypes && (flags & 4) ? 8u : 0u);
    if (const unsigned char* q = need ? d.Take(need) : d.p + d.at) {
      c.color = (flags & 1) ? int16_t(*q++) : int16_t(-1);
      c.ltype = -1;
      if (flags & 2) c.ltype = Le16(q), q += 2;
      if (!flatTypes && (flags & 4)) std::memcpy(&c.elevation, q, 8);
      finish();
      return true;
    }
  }
  if (flags & 64) extra = ReadByte(d);
  if (extra & 2) {
    int16_t n = ReadShort(d);
    const unsigned char* q = n > 0 ? d.Take(size_t(n)) : nullptr;
    if (n < 0 || (n > 0 && !q)) return false;
    if (q && (!Viewing() || type == CDB_VIEWPORT)) {
      eed = new unsigned char[size_t(n) + 1]();
      std::memcpy(eed, q, size_t(n));
      eedSize = n;
    }
  }
  c.color = (flags & 1) ? int16_t(ReadByte(d)) : int16_t(-1);
  c.ltype = (flags & 2) ? ReadShort(d) : int16_t(-1);
  if (!flatTypes && (flags & 4)) c.elevation = ReadDouble(d);
  if (flags & 8) c.thickness = ReadDouble(d);
  if (flags & 32) {
    uint8_t n = ReadByte(d);
    const unsigned char* q = d.Take(n);
    if (q) {
      char text[2 * 255 + 2];
      const size_t k = CR12HandleText::TrimmedText(q, n, text);
      SetHandle(text, k);
    }
  }
  if (extra & 4) {
    c.paperspace = ReadShort(d);
    Drawing()->SetAnyPaperSpace(c.paperspace);
  }
  if (!d.ok) {
    delete[] eed;
    return false;
  }
  finish();
  AttachEed(eed, eedSize);
  return true;
}

int16_t CR12Entity::ReadDwg(char* nextType) {
  unsigned char h[8];
  CR12Drawing* const drawing = Drawing();
  CDrawingFile* f = drawing ? drawing->GetInputFile() : nullptr;
  if (!f) return 0;
  const int32_t end = LocatorOf(f, 1), extras = LocatorOf(f, 3);
  // The record's head and data where they stand whole in the read buffer,
  // a plain record of the object's type inside its section: taken there
  // as ReadDwgHeader takes them, without its copies and calls. Anything
  // else (a deleted record, a jump, the section's end, a short buffer)
  // goes through ReadDwgHeader.
  const unsigned char* head = h;
  const unsigned char* block = nullptr;
  int32_t buffered;
  const unsigned char* b = f->Buffered(&buffered);
  const int32_t start = f->GetPos();
  if (b && buffered > 8 && !(f->m_inEntities && start >= end && start < extras)) {
    const int type = b[0];
    const uint16_t length = Length(b);
    if ((type == m_classType || (m_classType == CDB_LINE && type == CDB_3DLINE)) && length > 8 &&
        int32_t(length) <= buffered && drawing->NoteBlockRecord(start)) {
      head = b;
      block = b + 8;
      f->Skip(8, 8);
      f->Skip(int32_t(length) - 8, length - 8u);
    }
  }
  if (!block) {
    int16_t status = ReadDwgHeader(drawing, h, false, m_classType, &drawing->DwgRecordData(), &block);
    if (status != 1) return status;
  }
  const size_t size = Length(head) - 8u;
  m_dwgPosition = f->GetPos() - int32_t(size) - 8;
  // Nothing reads the file while the block is decoded.
  CR12DwgData d{block, size};
  int z = 0;
  if (!ReadDwgCommon(&z, head, d)) return 0;
  bool fields;
  if (!Whole()) {
    // The common part went into the compact record: the type's fields go
    // into its bytes, unless the body carries an extrusion (the record
    // whole from here on).
    const KDW_R12EntityKind* kind = KDW_R12EntityFields(m_classType);
    fields =
        !kind || KDW_R12EntityFromDwgCompact(*kind, Tail(), m_compact.elevation, d, head, z, drawing->GetXrefOffsets());
    if (!fields) Rec(), fields = CR12Entity::DwgFields(d, head, z);
  } else {
    // Only VIEWPORT and BLOCK add to the list's fields: the others without
    // the virtual call.
    fields = m_classType == CDB_VIEWPORT || m_classType == CDB_BLOCK ? DwgFields(d, head, z)
                                                                     : CR12Entity::DwgFields(d, head, z);
  }
  if (!fields || !d.ok) return 0;
  m_decoded = true;
  MakeCompact();
  // The next record's type straight from the read buffer when its header
  // stands there whole and it is a plain record inside the section: what
  // the peek below answers, without taking the header and giving it back.
  if (const unsigned char* n = f->Buffered(&buffered); n && buffered >= 8 && !(n[0] & 0x80) && n[0] != 18) {
    const int32_t at = f->GetPos();
    if (!(f->m_inEntities && at >= end && at < extras)) {
      *nextType = char(n[0]);
      return 1;
    }
  }
  int16_t status;
  unsigned char next[8];
  status = ReadDwgHeader(drawing, next, true, 0, nullptr);
  if (status == 1) {
    *nextType = char(next[0]);
    return 1;
  }
  *nextType = ' ';
  return status;
}

// ---------------------------------------------------------------- type fields

// Every type's fields stand in its list.
bool CR12Entity::DwgFields(CR12DwgData& d, const unsigned char* head, int z) {
  const KDW_R12EntityKind* kind = KDW_R12EntityFields(m_classType);
  if (kind) KDW_R12EntityFromDwg(*kind, Whole(), d, head, z, Drawing()->GetXrefOffsets());
  return true;
}
bool CR12EntViewport::DwgFields(CR12DwgData& d, const unsigned char* h, int z) {
  CR12Entity::DwgFields(d, h, z);
  if (d.ok) UnpackSettings();
  return true;
}

bool CR12EntBlock::DwgFields(CR12DwgData& d, const unsigned char* h, int z) {
  auto& e = Whole()->block;
  // The record's name is kept as the second name: the block's name is its
  // table record's.
  char* name = e.name;
  e.name = nullptr;
  delete[] e.xref_path;
  e.xref_path = nullptr;
  CR12Entity::DwgFields(d, h, z);
  delete[] e.name2;
  e.name2 = e.name;
  e.name = name;
  // A text the record does not carry is an empty one.
  for (char** t : {&e.xref_path, &e.name2})
    if (!*t) *t = NewText("");
  return true;
}

// ---------------------------------------------------------------- loops

int CR12EntityList::ReadDwgEntities() {
  if (Count()) return 0;
  if (!SeekEntities()) return -1;
  m_drawing->ResetJumps();
  // Room for the section's records at the least a record takes with a
  // point (a pointer each; the pages past those used are never touched),
  // so that the list is not copied as it grows.
  if (CDrawingFile* f = m_drawing->GetInputFile()) {
    const int64_t bytes = std::min(int64_t(m_drawing->Locator(1)) - m_drawing->Locator(0), int64_t(f->ReadLength()));
    if (bytes > 0) m_entities.SetSize(0, int(bytes / 24 + 1));
  }
  unsigned char h[8];
  int16_t status = CR12Entity::ReadDwgHeader(m_drawing, h, true, 0, nullptr);
  if (status == -2) return 1;  // a section without records
  if (status != 1) return status;
  int type = h[0];
  const bool viewing = m_drawing->ViewFlag() != 0;
  while (type != ' ') {
    CR12Entity* e = NewToDecode(m_drawing, type);
    if (!e) {
      // A type without a class is passed over by its length.
      if (!CR12Entity::SkipDwgRecord(m_drawing)) return -1;
      status = CR12Entity::ReadDwgHeader(m_drawing, h, true, 0, nullptr);
      if (status == -2) return 1;
      if (status != 1) return -1;
      type = h[0];
      continue;
    }
    // Only the VIEWPORT class makes records of that type.
    auto* viewport = e->ClassType() == CDB_VIEWPORT ? static_cast<CR12EntViewport*>(e) : nullptr;
    if (viewport) m_drawing->Viewports().Append(viewport);
    char next = ' ';
    status = e->CR12Entity::ReadDwg(&next);  // no class has its own
    e->SetTypeCode(int16_t(type));
    if (status == 0 && !e->Decoded()) {
      if (viewport) m_drawing->Viewports().Unlink(viewport);
      delete e;
      return -1;
    }
    TakeRead(e, viewport, viewing);
    if (status == -2) return 1;
    if (status == 0) return -1;  // the record after it cannot be read
    type = static_cast<unsigned char>(next);
  }
  return -1;
}

CR12Block* CR12Drawing::ReadDwgBlock(int n) {
  CR12TableRecord* tr = m_tables[KDW_R12_BLOCK]->GetAt(int16_t(n));
  if (!tr || !m_input) return nullptr;
  auto* rec = static_cast<CDB_BLOCK_TBL*>(tr->Data());
  auto* block = new CR12Block(this);
  block->m_kind = CDB_BLOCK;
  if (rec->flags & 0x80) {
    block->Record()->flags = 0x80;
    block->DropEntities();
    return block;
  }
  // A bare anonymous name ("*U", "*D", as some writers store them) is
  // numbered once, the number kept whole with the name; a name that has
  // its number or is a word ("*U1", "*Model_Space") stays as it was read.
  const bool bare = rec->name && rec->name[0] == '*' && rec->name[1] && !rec->name[2];
  if (bare && m_numberedAnonymous.insert(n).second) {
    std::string name = rec->name + std::to_string(m_blocks->m_anonymousCounter++);
    CDB_BLOCK_TBL r = *rec;
    r.name = const_cast<char*>(name.c_str());
    tr->CopyIn(&r);
    rec = static_cast<CDB_BLOCK_TBL*>(tr->Data());
  }
  const unsigned char* dwg = KDW_R12DwgBytes(tr);
  int32_t offset = int32_t(uint32_t(dwg[35]) | uint32_t(dwg[36]) << 8 | uint32_t(dwg[37]) << 16);
  m_input->SetPos(Locator(2) + offset, 0);
  ResetJumps();
  struct Walk {
    int& reading;
    int before;
    ~Walk() { reading = before; }
  } walk{m_blockReading, m_blockReading};
  m_blockReading = n;
  const bool viewing = m_viewFlag != 0;
  const std::unique_ptr<CR12EntBlock> held = KDW_NewR12BlockStart(this);
  CR12EntBlock& start = *held;
  char next = ' ';
  if (start.ReadDwg(&next) == 0) {
    delete block;
    return nullptr;
  }
  CDB_STARTBLOCK_ENTITY_type s = start.GetRecord()->block;
  s.name = rec->name;
  block->TakeStart(s);
  block->Record()->flags = rec->flags;
  block->m_hasEntities = (rec->flags & 4) ? 0 : 1;
  for (;;) {
    int type = static_cast<unsigned char>(next);
    CR12Entity* e = NewToDecode(this, type);
    if (!e) {
      if (!CR12Entity::SkipDwgRecord(this)) break;
      unsigned char h[8];
      if (CR12Entity::ReadDwgHeader(this, h, true, 0, nullptr) != 1) break;
      next = char(h[0]);
      continue;
    }
    int16_t status = e->CR12Entity::ReadDwg(&next);
    e->SetTypeCode(int16_t(type));
    if (status == 0 && !e->Decoded()) {
      delete e;
      break;
    }
    if (!viewing) {
      block->Entities()->Add(e);
    } else {
      if (block->m_hasEntities) PassToBlockCall(e->Disown());
      delete e;
    }
    if (type == CDB_ENDBLK) return block;
    if (status != 1) break;
  }
  // A block without its ENDBLK.
  m_lastError = KDW_ERR_DXF_VERSION;
  delete block;
  return nullptr;
}

int CR12BlockList::LoadDwgBlocks() {
  if (GetCount()) return 0;
  CDrawingFile* input = m_drawing->GetInputFile();
  if (!input) return -1;
  const int32_t keepPos = input->GetPos();
  const int keepFlag = input->m_inEntities;
  input->m_inEntities = 0;
  int result = 1;
  for (int i = 0; i < m_drawing->GetTable(KDW_R12_BLOCK)->Count(); ++i) {
    CR12Block* b = m_drawing->ReadDwgBlock(i);
    if (!b) {
      result = -1;
      break;
    }
    Add(b);
  }
  input->SetPos(keepPos, 0);
  input->m_inEntities = keepFlag;
  return result;
}
