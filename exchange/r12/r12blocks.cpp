/*
 * Keeps the block definitions of an R12 drawing and fills them from the BLOCKS section of a DXF
 * file. The section loader has a new block read its start entity and its entities up to ENDBLK,
 * then adds a BLOCK table record and the block together, so that block number and table index
 * agree. The name that ended one step stays in the shared value buffer and decides the next. A
 * block owns its record's texts and its entity list; the list owns its blocks.
 */
#include "exchange/r12/r12blocks.h"

#include <algorithm>
#include <cstring>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/r12drawing.h"
#include "platform/base/sjis.h"

namespace {
bool Is(const char* value, const char* word) { return sjis::CompareNoCase(value, word) == 0; }
char* Copy(const char* t, bool upper = false) {
  if (!t) return nullptr;
  size_t n = std::strlen(t);
  char* c = new char[n + 1];
  std::memcpy(c, t, n + 1);
  if (upper) sjis::ToUpper(c);
  return c;
}
}  // namespace

CR12Block::CR12Block(CR12Drawing* drawing) : m_drawing(drawing), m_entities(new CR12EntityList(drawing)) {
  std::memset(static_cast<void*>(&m_rec), 0, sizeof m_rec);
}

CR12Block::~CR12Block() {
  delete m_entities;
  delete[] m_rec.xref_path;
  delete[] m_rec.name;
  delete[] m_rec.name2;
  delete[] m_rec.handle;
  delete[] m_rec.eed;
}

void CR12Block::DropEntities() {
  delete m_entities;
  m_entities = nullptr;
}

// r must not be this block's own record: the old texts are deleted before r's are copied.
void CR12Block::TakeStart(const CDB_STARTBLOCK_ENTITY_type& r) {
  delete[] m_rec.xref_path;
  delete[] m_rec.name;
  delete[] m_rec.name2;
  delete[] m_rec.handle;
  delete[] m_rec.eed;
  // This copies r's pointers as well, so each is replaced below; otherwise two records would free
  // the same memory.
  m_rec = r;
  m_rec.xref_path = Copy(r.xref_path);
  m_rec.name = Copy(r.name);
  m_rec.name2 = Copy(r.name2);
  m_rec.handle = Copy(r.handle);
  m_rec.eed = nullptr;
  if (r.eed && r.eed_size > 0) {
    m_rec.eed = new unsigned char[size_t(r.eed_size) + 1]();
    std::memcpy(m_rec.eed, r.eed, size_t(r.eed_size));
  }
}

void CR12Block::SetStartRecord(const CDB_STARTBLOCK_ENTITY_type* record) {
  if (!record) return;
  TakeStart(*record);
  if (m_rec.name) sjis::ToUpper(m_rec.name);
  if (m_rec.name2) sjis::ToUpper(m_rec.name2);
}

// The caller owns the three texts and frees them with delete[]. Handle and extended data stay
// null, so nothing is shared with the block.
void CR12Block::GetStartRecord(CDB_STARTBLOCK_ENTITY_type* out) const {
  if (!out) return;
  std::memset(static_cast<void*>(out), 0, sizeof *out);
  out->flags = m_rec.flags;
  std::memcpy(out->base_point, m_rec.base_point, sizeof out->base_point);
  out->xref_path = Copy(m_rec.xref_path);
  out->name = Copy(m_rec.name);
  out->name2 = Copy(m_rec.name2);
}

void CR12Block::GetXrefPath(char* out, size_t size) const {
  if (out && size) sjis::CopyBounded(out, size, m_rec.xref_path ? m_rec.xref_path : "");
}

int CR12Block::ReadDxf(char* name) {
  const std::unique_ptr<CR12EntBlock> held = KDW_NewR12BlockStart(m_drawing);
  CR12EntBlock& start = *held;
  if (start.ReadDxf(name) != 1) return 0;
  // The start's texts are copied; its handle and data move to the block.
  TakeStart(start.GetRecord()->block);
  m_kind = CDB_BLOCK;
  // Bit 4 marks an external reference: flags 36 give 36 & 4 = 4, so m_hasEntities is 0 and
  // IsXref() answers 1.
  m_hasEntities = (m_rec.flags & 4) ? 0 : 1;
  for (;;) {
    if (Is(name, "ENDBLK")) {
      auto* end = new (m_drawing) CR12EntEndblk(m_drawing);
      if (end->ReadDxf(name) != 1) {
        delete end;
        return 0;
      }
      end->SetTypeCode(CDB_ENDBLK);
      m_entities->Add(end);
      return 1;
    }
    if (Is(name, "ENDSEC") || Is(name, "EOF") || Is(name, "BLOCK")) return 0;  // a block without its end
    CR12Entity* e = KDW_NewR12EntityOfValue(m_drawing, name);
    if (!e) {
      // SkipEntity leaves the next entity's name in `name`, so the loop goes on without reading a
      // group itself.
      if (!m_drawing->SkipEntity(name)) return 0;
      continue;
    }
    if (e->ClassType() == CDB_VIEWPORT) m_drawing->Viewports().Append(static_cast<CR12EntViewport*>(e));
    int16_t type = e->GetType();
    int r = e->ReadDxfOfItsName(name);
    e->SetTypeCode(type);
    // Added before the result is checked, so that a partly read entity has an owner when the block
    // fails.
    m_entities->Add(e);
    if (r != 1) return 0;
  }
}

CR12BlockList::~CR12BlockList() {
  for (int i = 0; i < m_blocks.GetSize(); ++i) delete m_blocks[i];
  m_blocks.RemoveAll();
}

int16_t CR12BlockList::Add(CR12Block* block) {
  m_current = int16_t(m_blocks.Add(block));
  return m_current;
}

// Gaps are filled with null: number 3 on an empty list gives four places, the first three null.
void CR12BlockList::SetAt(int number, CR12Block* block) {
  if (number < 0) return;
  while (m_blocks.GetSize() <= number) m_blocks.Add(nullptr);
  delete m_blocks[number];
  m_blocks[number] = block;
}

CR12Block* CR12BlockList::First() {
  if (m_blocks.GetSize() == 0) return nullptr;
  m_current = 0;
  return GetAt(0);
}

CR12Block* CR12BlockList::Next() {
  if (m_current + 1 >= m_blocks.GetSize()) return nullptr;
  ++m_current;
  return GetAt(m_current);
}

CR12Block* CR12BlockList::Seek(int number) {
  if (m_blocks.GetSize() == 0) return nullptr;
  if (number < 0) number = 0;
  m_current = int16_t(std::min(number, m_blocks.GetSize() - 1));
  return GetAt(number);
}

int CR12BlockList::LoadDxfBlocks() {
  CR12Table* table = m_drawing ? m_drawing->GetTable(KDW_R12_BLOCK) : nullptr;
  // Both must be empty, or new blocks and their records would get different numbers.
  if (!table || table->Count() || GetCount()) return 0;
  CDrawingFile* f = m_drawing->GetInputFile();
  if (!f) return 0;
  const int keep = f->m_inEntities;
  short code;
  char value[kDxfValueSize];
  if (!m_drawing->ReadDxfGroup(&code, value)) return 0;
  // Set after the early returns, so the restore below covers every way out of the loop.
  f->m_inEntities = 1;
  int result = 0;
  for (;;) {
    if (Is(value, "ENDSEC")) {
      result = 1;
      break;
    }
    if (!Is(value, "BLOCK")) break;
    auto* block = new CR12Block(m_drawing);
    if (!block->ReadDxf(value)) {
      delete block;
      break;
    }
    auto* record = new CR12BlockRecord(m_drawing);
    CDB_BLOCK_TBL r{};
    r.flags = static_cast<unsigned char>(block->Record()->flags & 0xFF);
    r.name = block->Record()->name;
    record->CopyIn(&r);
    table->Add(record);
    Add(block);
  }
  f->m_inEntities = keep;
  return result;
}
