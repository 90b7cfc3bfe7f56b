// The R12 tables written: DWG table sections of fixed-size records closed
// by their CRC, and the DXF TABLE parts of the eight named kinds.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12dxfwrite.h"
#include "exchange/r12/r12put.h"
#include "exchange/r12/r12records.h"
#include "exchange/r12/r12tablefields.h"
#include "exchange/r12/r12tables.h"
#include "platform/base/sjis.h"

namespace {

// Reads the low byte first: 34 12 00 40 gives 0x40001234. The fourth byte is cast before its
// shift, since as a plain int a value of 0x80 or more would be shifted into the sign bit.
int32_t Get32(const unsigned char* p) { return int32_t(uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

// The slot is cleared first, so a short name ends in zeros and a null name leaves 32 zero bytes.
// In the records built here it spans bytes 1 to 32, right behind the flags.
void PutName(unsigned char* slot, const char* name) {
  std::memset(slot, 0, 32);
  if (name) std::memcpy(slot, name, KDW_R12NameCut(name, 32));
}

// The last two bytes hold the CRC of everything before them: in a 45-byte record it covers bytes 0
// to 42 and stands at 43. It has to come last, and any later change to the record needs it
// computed again.
void SealCrc(unsigned char* record, int size) {
  Put16(record + size - 2, int16_t(KDW_DwgCrc(record, uint32_t(size - 2))));
}

unsigned char Flags(const void* record, int kind) {
  return *(static_cast<const unsigned char*>(record) + KDW_R12Kind(kind).flagsOffset);
}

// Nothing checks the type or the offset: T must be the type the exported record really holds
// there.
template <class T>
const T& At(const void* record, size_t offset) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(record) + offset);
}

// The groups of one record, through the drawing's group writer; stops at
// the first failure.
class DxfOut {
 public:
  // A failed group clears m_ok, which turns the remaining calls of the chain into no-ops, so
  // callers test Ok() once at the end.
  explicit DxfOut(CBaseDrawing* d) : m_d(d) {}
  DxfOut& Text(short code, const char* t) {
    if (!m_ok) return *this;
    char scratch[260];
    sjis::CopyBounded(scratch, sizeof scratch, t ? t : "");
    scratch[KDW_R12WholeEscapesLength(scratch)] = 0;  // no escape left half by a cut
    m_ok = m_d->WriteDxfGroup(code, scratch, short(std::strlen(scratch) + 1)) != 0;
    return *this;
  }
  // The length handed on is the size of the value (2 here, 8 in Real), where Text hands on its
  // string's length with the closing zero.
  DxfOut& Short(short code, int16_t v) {
    if (!m_ok) return *this;
    char b[32];
    m_d->FormatDxfShort(v, b);
    m_ok = m_d->WriteDxfGroup(code, b, 2) != 0;
    return *this;
  }
  DxfOut& Real(short code, double v) {
    if (!m_ok) return *this;
    char b[64];
    m_d->FormatDxfReal(v, b);
    m_ok = m_d->WriteDxfGroup(code, b, 8) != 0;
    return *this;
  }
  // Codes code, code + 10 (and code + 20) for the coordinates.
  DxfOut& Point(short code, const double* p, int n) {
    // Code 10 with three coordinates writes groups 10, 20 and 30.
    for (int i = 0; i < n; ++i) Real(short(code + 10 * i), p[i]);
    return *this;
  }
  bool Ok() const { return m_ok; }

 private:
  CBaseDrawing* m_d;
  bool m_ok = true;
};

}  // namespace

// ---------------------------------------------------------------- DWG

int32_t KDW_R12BlockAddress(CR12TableRecord* block) {
  // A null record or one of another kind answers 0, just as a block whose stored address is 0
  // does.
  unsigned char* b = block && block->Kind() == KDW_R12_BLOCK ? KDW_R12DwgBytes(block) : nullptr;
  return b ? Get32(b + 35) : 0;
}

void KDW_R12SetBlockAddress(CR12TableRecord* block, int32_t address) {
  unsigned char* b = block && block->Kind() == KDW_R12_BLOCK ? KDW_R12DwgBytes(block) : nullptr;
  if (b) Put32(b + 35, address);
}

void KDW_R12AddViewportHeader(CR12Table* vx, int32_t address, int16_t status, int16_t id) {
  if (!vx || vx->Kind() != KDW_R12_VX) return;
  auto add = [&](uint8_t flags, const char* name, int32_t at, int16_t value) {
    // Flags at 0, name at 1, -1 at 33, address at 35 and the value at 39 make 41 bytes. The last
    // two stay zero until BuildDwgRecord seals the record.
    unsigned char b[43] = {};
    b[0] = flags;
    PutName(b + 1, name);
    Put16(b + 33, int16_t(-1));
    Put32(b + 35, at);
    Put16(b + 39, value);
    CR12TableRecord* r = KDW_NewR12Record(vx->Drawing(), KDW_R12_VX);
    r->CopyIn(b);
    vx->Add(r);
  };
  if (vx->Count() == 0) add(0, "", int32_t(-1), 0);
  // Named by the viewport's id; the number after the address is its status,
  // which the reader gives the VIEWPORT back.
  char name[16];
  std::snprintf(name, sizeof name, "%d", id);
  add(1, name, address, status);
}

// A deleted record keeps its full size but carries only its flags and CRC, the rest being zero.
// `out` must have room for DwgRecordSize() bytes.
void CR12TableRecord::BuildDwgRecord(unsigned char* out) {
  const int size = DwgRecordSize();
  std::memset(out, 0, size_t(size));
  if (m_kind == KDW_R12_VX) {
    // Its own 41 bytes, kept as built during the save.
    std::memcpy(out, KDW_R12DwgBytes(this), 41);
    SealCrc(out, size);
    return;
  }
  const void* rec = Data();
  const unsigned char flags = Flags(rec, m_kind);
  out[0] = flags;
  if (!(flags & CDB_FLAG_DELETED)) {
    PutName(out + 1, NameText());
    if (m_kind == KDW_R12_BLOCK) {
      Put32(out + 35, KDW_R12BlockAddress(this));
    } else {
      if (m_kind != KDW_R12_UCS) Put16(out + 33, int16_t(-1));
      KDW_R12FieldsToDwg(rec, m_kind, out);
      if (m_kind == KDW_R12_VIEW) out[91] = out[92] = 0x0F;
      if (m_kind == KDW_R12_LTYPE) {
        // Room for twelve lengths: a longer pattern writes its first twelve.
        const auto& l = *static_cast<const CDB_LTYPE_TBL_type*>(rec);
        // Twelve doubles from byte 93 end at 188, and the CRC of the 191-byte record starts at
        // 189, so a thirteenth would run into it. A negative count becomes 0.
        const int n = l.dash_count < 0 ? 0 : l.dash_count > 12 ? 12 : l.dash_count;
        out[84] = uint8_t(n);
        for (int i = 0; l.dashes && i < n; ++i) PutF64(out + 93 + 8 * i, l.dashes[i]);
      }
    }
  }
  SealCrc(out, size);
}

int CR12TableRecord::WriteDwg(int32_t* position) {
  CDrawingFile* f = m_drawing ? m_drawing->GetDrawingFile() : nullptr;
  if (!f || !position) return 0;
  // Sized for the largest kind, DIMSTYLE with 324 bytes.
  unsigned char out[324];
  const int size = DwgRecordSize();
  if (size <= 0 || size > int(sizeof out)) return 0;
  BuildDwgRecord(out);
  if (!f->WriteBlock(out, uint32_t(size))) return 0;
  *position += size;
  return 1;
}

int CR12Table::WriteDwgSection(KDW_R12SectionInfo* info, int32_t* position) {
  if (!info || !position || m_kind < 0 || m_kind >= KDW_R12_TABLES) return 0;
  KDW_R12TableDescriptor& d = info->tables[m_kind];
  d.offset = *position;
  int ok = 1;
  int written = 0;
  // Deleted records are written too, so record i lies at offset + i * size and an index into the
  // table still fits the file.
  for (int i = 0; i < Count(); ++i) {
    CR12TableRecord* r = GetAt(int16_t(i));
    if (!r) break;
    if (!r->WriteDwg(position)) {
      ok = 0;
      break;
    }
    ++written;
  }
  // The descriptor is filled in after a failure as well, counting only the records that were
  // written whole.
  d.count = int16_t(written);
  d.size = DwgRecordSize();
  d.kind = m_kind;
  return ok;
}

int CR12Table::RewriteDwgBlocks(const KDW_R12SectionInfo& info) {
  CDrawingFile* f = m_drawing ? m_drawing->GetDrawingFile() : nullptr;
  if (!f || m_kind != KDW_R12_BLOCK) return 0;
  // Buffered bytes must reach the file before the seek moves its position.
  if (!f->FlushWrite()) return 0;
  try {
    if (f->Seek(info.tables[KDW_R12_BLOCK].offset, CDrawingFile::begin) != info.tables[KDW_R12_BLOCK].offset) return 0;
  } catch (...) {
    return 0;
  }
  for (int i = 0; i < Count(); ++i) {
    CR12TableRecord* r = GetAt(int16_t(i));
    if (!r) break;
    unsigned char out[45];
    // Built anew from the record, so an address set after the section was first written gets into
    // the file here. This relies on WriteDwgSection having filled the descriptor and on the
    // records being the same since.
    r->BuildDwgRecord(out);
    if (!(out[0] & CDB_FLAG_DELETED)) {
      // Only the bytes in `out` change, 0x00001234 becoming 0x40001234, while the record keeps its
      // plain address. The address lies under the CRC, hence the second seal. A deleted record has
      // no address and goes out as built, to keep its place.
      Put32(out + 35, KDW_SetTopByte(KDW_R12BlockAddress(r), 0x40));
      SealCrc(out, 45);
    }
    if (!f->WriteBlock(out, 45)) return 0;
  }
  return f->FlushWrite() ? 1 : 0;
}

// A record already in the table finds its own name, unlike with HasName, so ask before adding it.
// A hit also moves the table's cursor.
int CR12Table::IsDuplicateName(CR12TableRecord* record) {
  const char* name = record ? record->NameText() : nullptr;
  if (!name || name[0] == '*') return 0;
  return Find(name) >= 0 ? 1 : 0;
}

// ---------------------------------------------------------------- DXF

int CR12TableRecord::WriteDxf() {
  const KDW_R12RecordKind& kind = KDW_R12Kind(m_kind);
  if (!kind.dxfName || IsDeleted()) return 1;
  const void* rec = Data();
  DxfOut o(m_drawing);
  o.Text(0, kind.dxfName).Text(2, NameText()).Short(70, int16_t(Flags(rec, m_kind)));
  for (size_t i = 0; i < kind.count; ++i) {
    const KDW_R12Field& f = kind.fields[i];
    switch (f.type) {
      case F_DOUBLE:
      case F_ANGLE: o.Real(f.code, At<double>(rec, f.exported)); break;
      // Both kinds are held as 16-bit values in the exported record; F_UBYTE is held as a single
      // byte and must be read as one.
      case F_SHORT:
      case F_BYTE: o.Short(f.code, At<int16_t>(rec, f.exported)); break;
      case F_UBYTE: o.Short(f.code, int16_t(At<unsigned char>(rec, f.exported))); break;
      case F_TEXT: o.Text(f.code, At<char*>(rec, f.exported)); break;
      case F_POINT: o.Point(f.code, &At<double>(rec, f.exported), f.width); break;
      case F_LTYPE: {
        // A line type index that names no record: the continuous line.
        const int16_t ltype = At<int16_t>(rec, f.exported);
        CR12Table* lt = m_drawing ? m_drawing->GetTable(KDW_R12_LTYPE) : nullptr;
        // The index is checked against the table first, and a deleted or nameless line type falls
        // back like a missing one.
        CR12TableRecord* r = lt && ltype >= 0 && ltype < lt->Count() ? lt->GetAt(ltype) : nullptr;
        o.Text(f.code, r && !r->IsDeleted() && r->NameText() && r->NameText()[0] ? r->NameText() : "CONTINUOUS");
        break;
      }
      case F_COUNT: {
        // The lengths the record holds, which follow its fields.
        const auto& l = *static_cast<const CDB_LTYPE_TBL_type*>(rec);
        // Not cut to twelve as in the DWG form: a pattern of 14 lengths announces 14, and the loop
        // after the fields writes as many 49 groups. Both must keep the same condition.
        o.Short(f.code, int16_t(l.dashes && l.dash_count > 0 ? l.dash_count : 0));
        break;
      }
    }
  }
  if (m_kind == KDW_R12_LTYPE) {
    const auto& l = *static_cast<const CDB_LTYPE_TBL_type*>(rec);
    for (int i = 0; l.dashes && i < l.dash_count; ++i) o.Real(49, l.dashes[i]);
  }
  return o.Ok() ? 1 : 0;
}

int CR12Table::WriteDxfTableHead(const char* name, int16_t count, int isTable) {
  DxfOut o(m_drawing);
  if (isTable)
    o.Text(0, "TABLE").Text(2, name).Short(70, count);
  else
    o.Text(0, name);
  return o.Ok() ? 1 : 0;
}

int CR12Table::WriteDxfEndTab() { return DxfOut(m_drawing).Text(0, "ENDTAB").Ok() ? 1 : 0; }

int CR12Table::WriteDxf(const char* name) {
  // The count includes deleted records, which write no groups: five records with two deleted
  // announce 5 and three follow.
  if (!WriteDxfTableHead(name, int16_t(Count()), 1)) return 0;
  for (int i = 0; i < Count(); ++i) {
    CR12TableRecord* r = GetAt(int16_t(i));
    if (r && !r->WriteDxf()) return 0;
  }
  return WriteDxfEndTab();
}
