// Writing an R12 drawing whole as DWG: header image, sentinel, entities,
// the ten tables, the blocks, the extras and the trailer, then the header
// image and the BLOCK records once more with what the later steps learnt.
//
// Saves go to a temporary file beside the target and replace it only when
// every step succeeded, so a failed save leaves the old file whole and the
// drawing reading from it.
#include <cstring>
#include <memory>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12dwgwrite.h"
#include "exchange/r12/r12records.h"
#include "exchange/r12/r12stream.h"
#include "exchange/r12/r12tables.h"
#include "platform/kernel/save.h"

namespace {

void Put16(unsigned char* p, int v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(unsigned(v) >> 8);
}
void Put32(unsigned char* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// The opening sentinels of the sections, as R11/R12 files of other
// programs hold them.
const unsigned char kSentinels[14][16] = {
    {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30, 0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01},  // entities
    {0xDB, 0xEF, 0xB3, 0xF0, 0xC7, 0x3E, 0x6D, 0xA6, 0xC9, 0xB6, 0x24, 0x5C, 0x4C, 0x6F, 0x32, 0xCB},  // BLOCK
    {0x0E, 0xC4, 0x64, 0x6F, 0xBB, 0x1D, 0xD3, 0x8B, 0x00, 0x49, 0xC2, 0xEF, 0x18, 0xEA, 0x6F, 0xFB},  // LAYER
    {0xE2, 0x3E, 0xC1, 0x82, 0x43, 0x9F, 0x61, 0x77, 0x50, 0xAB, 0xC7, 0x66, 0x96, 0x00, 0x06, 0x18},  // STYLE
    {0xAC, 0x90, 0x1A, 0xCA, 0x1C, 0xBD, 0x95, 0x15, 0x16, 0x16, 0x4C, 0x14, 0xCE, 0x18, 0x88, 0xAF},  // LTYPE
    {0xC1, 0x3C, 0xAA, 0x56, 0x68, 0xF4, 0xB4, 0x1E, 0x4B, 0x74, 0xF4, 0x08, 0x42, 0x4D, 0xBF, 0xA5},  // VIEW
    {0x60, 0x4A, 0xFA, 0x3D, 0x84, 0x90, 0xCC, 0x5B, 0xEF, 0xE7, 0xD6, 0xA5, 0x7F, 0x1E, 0x61, 0xCD},  // UCS
    {0xF6, 0xED, 0x44, 0x61, 0x2A, 0xDC, 0xE4, 0x7B, 0x4E, 0xB9, 0x2B, 0xBB, 0x66, 0x60, 0x63, 0x8D},  // VPORT
    {0xE1, 0x25, 0xC2, 0x50, 0x36, 0x68, 0x6C, 0x0C, 0x3B, 0xD3, 0x5D, 0x56, 0xC1, 0x79, 0x1C, 0x3A},  // APPID
    {0xB4, 0x18, 0x3E, 0x42, 0xC9, 0x9F, 0xFF, 0xE5, 0xB6, 0xE2, 0xCB, 0xB3, 0x75, 0xC3, 0xC3, 0xB0},  // DIMSTYLE
    {0xE0, 0xCA, 0x36, 0x7C, 0xCE, 0xE7, 0x58, 0x6F, 0x2B, 0x7D, 0x74, 0x55, 0x05, 0xF1, 0x44, 0x7F},  // VX
    {0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C, 0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26},  // blocks
    {0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6, 0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17},  // extras
    {0x29, 0x8D, 0xD1, 0x49, 0xA9, 0x73, 0x1F, 0xEA, 0x99, 0xDE, 0x32, 0xF9, 0x4D, 0x0A, 0xE0, 0x19},  // trailer
};
// The kind numbers the trailer gives the tables (LTYPE is 5, none is 4).
const int16_t kTrailerKinds[KDW_R12_TABLES] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11};

// Writes to the drawing file, counting the bytes.
struct Out {
  CDrawingFile* f;
  int32_t* pos;
  bool Bytes(const void* p, uint32_t n) {
    if (!f->WriteBlock(p, n)) return false;
    *pos += int32_t(n);
    return true;
  }
  // The sentinels between a section and the next.
  bool After(int section) {
    unsigned char b[32];
    KDW_R12SentinelsAfter(section, b);
    return Bytes(b, 32);
  }
};

}  // namespace

const unsigned char* KDW_R12OpeningSentinel(int section) {
  return section >= 0 && section <= KDW_R12_SEC_TRAILER ? kSentinels[section] : nullptr;
}
void KDW_R12ClosingSentinel(int section, unsigned char* out16) {
  const unsigned char* open = KDW_R12OpeningSentinel(section);
  for (int i = 0; i < 16; ++i) out16[i] = open ? static_cast<unsigned char>(~open[i]) : 0;
}
void KDW_R12SentinelsAfter(int section, unsigned char* out32) {
  KDW_R12ClosingSentinel(section, out32);
  const unsigned char* next = KDW_R12OpeningSentinel(section + 1);
  if (next)
    std::memcpy(out32 + 16, next, 16);
  else
    std::memset(out32 + 16, 0, 16);
}

int CR12BlockList::WriteDwgBlocks(CR12DwgEntityWriter& writer, int32_t blocksStart, int32_t* position) {
  CR12Table* table = m_drawing->GetTable(KDW_R12_BLOCK);
  if (!table || !position) return 0;
  for (int i = 0; i < table->Count(); ++i) {
    CR12TableRecord* r = table->GetAt(int16_t(i));
    if (!r) return 0;
    if (r->IsDeleted()) continue;
    KDW_R12SetBlockAddress(r, *position - blocksStart);
    if (CR12Block* b = GetAt(i)) {
      // The BLOCK record names the block when its start record has no name.
      if (!b->WriteDwg(writer, position, r->NameText())) return 0;
      continue;
    }
    // A record whose definition could not be read: an empty block.
    CR12Block empty(m_drawing);
    empty.Record()->flags = int16_t(static_cast<const CDB_BLOCK_TBL*>(r->Data())->flags & 0x7F);
    if (!empty.WriteDwg(writer, position, r->NameText())) return 0;
  }
  return 1;
}

int CR12Block::WriteDwg(int32_t* position) {
  CR12DwgEntityWriter* writer = m_drawing ? m_drawing->DwgEntityWriter() : nullptr;
  return writer ? WriteDwg(*writer, position, nullptr) : 0;
}

int CR12Block::WriteDwg(CR12DwgEntityWriter& writer, int32_t* position, const char* recordName) {
  if (!position) return 0;
  const std::unique_ptr<CR12EntBlock> held = KDW_NewR12BlockStart(m_drawing);
  CR12EntBlock& start = *held;
  start.SetFromBlock(m_rec, recordName);
  if (!writer.WriteBlockStart(*start.GetRecord(), position)) return 0;
  CR12EntityList* list = Entities();
  CR12EntityRun run(writer);
  for (int32_t k = 0; list && k < list->Count(); ++k) {
    CR12Entity* e = list->GetAt(k);
    if (!e || !run.Write(e, position)) return 0;
    if (e->GetType() == CDB_ENDBLK) return 1;
  }
  // A block without its closing record still gets one in the file.
  CDB_ENTITY end;
  std::memset(static_cast<void*>(&end), 0, sizeof end);
  end.common.type = CDB_ENDBLK;
  end.common.ltype = -1;
  end.common.color = -1;
  end.common.extrusion[2] = 1;
  return writer.WriteDwg(end, position);
}

int CR12Drawing::WriteDwg(unsigned char* locatorOut) {
  CDrawingFile* f = GetDrawingFile();
  if (!f || !m_header || !m_entities) return 0;
  int32_t pos = 0;
  Out out{f, &pos};
  KDW_R12SectionInfo info;
  std::vector<unsigned char> image(kR12HeaderBlockSize, 0);
  if (!m_header->WriteDwg(&pos, image.data())) return 0;
  if (!out.Bytes(kSentinels[KDW_R12_SEC_ENTITIES], 16)) return 0;

  CR12DwgEntityWriter writer(f);
  // The entity objects write through it for the time of the write.
  struct WriterScope {
    CR12Drawing* d;
    ~WriterScope() { d->SetDwgEntityWriter(nullptr); }
  } writerScope{this};
  SetDwgEntityWriter(&writer);
  // The VX table is made anew from the VIEWPORT records as they are written
  // now: the loaded one holds the old file's addresses (and a drawing read
  // from DXF has none), which a reader would number the viewports from.
  CR12Table viewports(this, KDW_R12_VX);
  info.entitiesStart = pos;
  writer.SetInEntities(true);
  if (m_input) m_input->m_inEntities = 1;
  int ok = m_entities->WriteDwgAll(pos, &viewports);
  // The records added since StreamEntities, encoded already (the objects
  // before them write nothing).
  if (ok && m_stream && !m_stream->WriteTo(f, &pos, &viewports)) ok = 0;
  writer.SetInEntities(false);
  if (m_input) m_input->m_inEntities = 0;
  if (!ok) return 0;
  info.entitiesEnd = pos;
  if (!out.After(KDW_R12_SEC_ENTITIES)) return 0;

  for (int k = 0; k < KDW_R12_TABLES; ++k) {
    CR12Table* table = k == KDW_R12_VX ? &viewports : m_tables[k];
    if (!table || !table->WriteDwgSection(&info, &pos) || !out.After(KDW_R12_SEC_TABLES + k)) return 0;
    info.tables[k].kind = kTrailerKinds[k];
  }
  info.blocksStart = pos;
  if (!m_blocks || !m_blocks->WriteDwgBlocks(writer, info.blocksStart, &pos)) return 0;
  const int32_t blocksSize = pos - info.blocksStart;
  if (!out.After(KDW_R12_SEC_BLOCKS)) return 0;
  // The extras section, empty.
  info.closingOffset = pos;
  if (!out.After(KDW_R12_SEC_EXTRAS)) return 0;

  unsigned char trailer[154] = {};
  Put16(trailer, 16);
  Put16(trailer + 2, 138);
  unsigned char* loc = trailer + 4;
  Put32(loc, info.entitiesStart);
  Put32(loc + 4, info.entitiesEnd);
  Put32(loc + 8, info.blocksStart);
  Put32(loc + 12, info.closingOffset);
  Put16(loc + 26, KDW_R12_TABLES);
  for (int k = 0; k < KDW_R12_TABLES; ++k) {
    const KDW_R12TableDescriptor& t = info.tables[k];
    Put16(loc + 28 + 10 * k, t.kind);
    Put16(loc + 30 + 10 * k, t.size);
    Put16(loc + 32 + 10 * k, t.count);
    Put32(loc + 34 + 10 * k, t.offset);
  }
  Put32(trailer + 132, pos - 16);
  Put16(trailer + 136, KDW_DwgCrc(trailer, 136));
  KDW_R12ClosingSentinel(KDW_R12_SEC_TRAILER, trailer + 138);
  if (!out.Bytes(trailer, sizeof trailer)) return 0;
  if (!m_header->FinishDwg(info, blocksSize, image.data())) return 0;
  if (!m_tables[KDW_R12_BLOCK]->RewriteDwgBlocks(info)) return 0;
  if (!f->FlushWrite()) return 0;
  if (locatorOut) std::memcpy(locatorOut, loc, 128);
  return 1;
}

short CR12Drawing::StreamEntities() {
  if (!TriggerLoading()) return KDW_FAIL;
  if (!m_entities || m_stream) return m_stream ? short(0) : short(KDW_FAIL);
  // Records streamed take their addresses from the section's start: only
  // objects that write nothing there (the ENDBLK a reading appends) may
  // stand before them.
  for (int32_t k = 0; k < m_entities->Count(); ++k) {
    CR12Entity* e = m_entities->GetAt(k);
    if (!e || e->GetType() != CDB_ENDBLK) {
      SetError(KDW_ERR_BAD_ARGUMENT);
      return KDW_FAIL;
    }
  }
  m_stream = std::make_unique<CR12EntityStream>(int32_t(kR12HeaderBlockSize + sizeof kSentinels[0]));
  return 0;
}

short CR12Drawing::SaveAsDWG(const char* name) {
  if (!name || !name[0]) {
    SetError(KDW_ERR_BAD_ARGUMENT);
    return KDW_FAIL;
  }
  if (!TriggerLoading()) return KDW_FAIL;
  kernel::SaveBeside save(name);
  if (!CreateOutput(save.TempPath().c_str())) return KDW_FAIL;
  unsigned char locator[128] = {};
  const int ok = WriteDwg(locator);
  CloseOutput();
  if (!ok || !save.Commit()) {
    // The old file and the drawing's hold on it stay as they were.
    SetError(KDW_ERR_OPEN);
    return KDW_FAIL;
  }
  return TakeSavedFile(name, KDW_FILE_DWG, locator) ? 0 : KDW_FAIL;
}

int CR12Drawing::CreateOutput(const char* name) {
  if (GetDrawingFile()) {
    SetError(KDW_ERR_ALREADY_OPEN);
    return 0;
  }
  // Large pieces: the file's bytes are the same, its writes far fewer.
  auto file = std::make_unique<CDrawingFile>(CWriteBuffer::kSaveBlock);
  if (!name || !name[0] || !file->Create(name)) {
    SetError(KDW_ERR_OPEN);
    return 0;
  }
  // With a second processor the kernel copies one block while the next is made.
  file->WriteBehind();
  SetDrawingFile(file.release());
  return 1;
}

void CR12Drawing::CloseOutput() {
  CDrawingFile* f = GetDrawingFile();
  SetDrawingFile(nullptr);
  if (!f) return;
  f->CloseFile();
  delete f;
}

bool CR12Drawing::TakeSavedFile(const char* name, int32_t kind, const unsigned char* locator) {
  auto reopened = std::make_unique<CDrawingFile>();
  if (!reopened->Open(name, 0)) {
    SetError(KDW_ERR_OPEN);
    return false;
  }
  std::memcpy(reopened->m_version, "AC1009", 6);
  if (locator) std::memcpy(reopened->m_trailer, locator, 128);
  reopened->m_inEntities = 0;
  if (m_input) {
    m_input->CloseFile();
    delete m_input;
  }
  m_input = reopened.release();
  m_fileName = name;
  m_fileKind = kind;
  return true;
}

short CR12Drawing::Save() {
  if (m_fileKind == KDW_FILE_DWG) return SaveAsDWG(std::string(m_fileName).c_str());
  if (m_fileKind == KDW_FILE_ASCII_DXF || m_fileKind == KDW_FILE_BINARY_DXF) {
    if (!TriggerLoading()) return KDW_FAIL;
    return SaveAsDXF(std::string(m_fileName).c_str(), m_fileKind == KDW_FILE_BINARY_DXF ? 1 : 0) == 0 ? 0 : KDW_FAIL;
  }
  return KDW_FAIL;
}
