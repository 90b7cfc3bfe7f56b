// Saving an R13 drawing read from a DWG R13 file as DWG R13. The writer
// rewrites its input: the file header, the classes and the picture come
// from it, the header variables with the drawing's handle seed, the blocks,
// entities and tables encoded anew, the objects the library does not model
// copied record by record, then the object map in handle order and the
// section locators patched. The file is written beside its target and
// renamed over it only once whole, so a save over the input reads an
// intact input throughout and a failed save leaves the old file as it was.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13header.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13tables.h"
#include "exchange/r13/r13textinsert.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"
#include "platform/kernel/save.h"

namespace {

uint32_t HandleOf(const char* text) {
  uint32_t v = 0;
  if (text) KDW_ParseHandle(text, &v);
  return v;
}

uint32_t U32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The file header's CRC is XORed with a word of its locator count.
int HeaderCrcMagic(int count, uint16_t* magic) {
  static const uint16_t kMagic[4] = {0xA598, 0x8101, 0x3CC4, 0x8461};
  if (count < 3 || count > 6) return 0;
  *magic = kMagic[count - 3];
  return 1;
}

bool IsSpaceName(const char* name, bool paper) {
  return sjis::CompareNoCase(name ? name : "", paper ? "*PAPER_SPACE" : "*MODEL_SPACE") == 0;
}

}  // namespace

// ---- The input's layout ------------------------------------------------------------

int KDW_ReadDwgLayout(const unsigned char* head, size_t headSize, int64_t fileLength, KDW_DwgLayout* out) {
  KDW_DwgLayout l;
  if (headSize < 0x3D || fileLength < 0x3D) return 0;
  l.count = head[0x15];
  if (l.count < 3 || 25 + 9 * int64_t(l.count) + 2 > int64_t(headSize)) return 0;
  l.headEnd = 25 + 9 * l.count + 2;
  l.headerAt = U32(head + 0x1A);
  l.headerSize = U32(head + 0x1E);
  l.classesAt = U32(head + 0x23);
  l.classesSize = U32(head + 0x27);
  l.mapAt = U32(head + 0x2C);
  l.mapSize = U32(head + 0x30);
  if (l.count > 3) {
    l.loc3At = U32(head + 0x35);
    l.loc3Size = U32(head + 0x39);
  }
  l.pictureAt = U32(head + 0x0D);
  auto Inside = [&](uint32_t at, uint32_t size) { return int64_t(at) + int64_t(size) <= fileLength; };
  // Everything copied must lie inside the file: the bytes before the
  // header section (the file header among them), the header and class
  // sections, the locator-3 block.
  if (l.headerAt < uint32_t(l.headEnd) || !Inside(l.headerAt, l.headerSize)) return 0;
  if (!Inside(l.classesAt, l.classesSize) || !Inside(l.mapAt, l.mapSize)) return 0;
  if (l.count > 3 && (l.loc3Size < 20 || !Inside(l.loc3At, l.loc3Size))) return 0;
  *out = l;
  return 1;
}

int KDW_ReadDwgPicture(const unsigned char* block, size_t size, uint32_t at, KDW_DwgLayout* l) {
  // The sentinel, the overall size, the count and the 9-byte entries.
  if (size < 21) return 0;
  const uint32_t s = U32(block + 16);
  const unsigned count = block[20];
  if (uint64_t(s) + 36 > size || 21 + 9 * uint64_t(count) > uint64_t(s) + 20) return 0;
  l->pictureAt = at;
  l->pictureSize = s + 36;
  return 1;
}

// ---- The header variables section ------------------------------------------------

int KDW_RewriteDwgHeader(const unsigned char* section, int32_t size, int32_t bytePos, int32_t bitPos, const char* seed,
                         std::vector<unsigned char>* out) {
  out->clear();
  // The seed's place must lie inside the section, its reference whole.
  if (size <= 0 || bytePos < 0 || bitPos < 0 || bitPos > 7 || bytePos >= size) return 0;
  CBitReader r(section, size);
  CBitWriter w;
  for (int32_t i = 0; i < bytePos; ++i) w.WriteByte(char(r.ReadByte()));
  if (bitPos) w.WriteBits(int32_t(r.ReadBits(bitPos)), bitPos);
  r.ReadBits(4);
  std::unique_ptr<char[]> old(r.ReadHandleText());
  if (r.Overrun()) return 0;
  w.WriteBits(0, 4);
  w.WriteHandleText(seed);
  const int rest = 8 - r.GetBitPos();
  w.WriteBits(int32_t(r.ReadBits(rest)), rest);
  for (int32_t i = r.GetBytePos(); i < size; ++i) w.WriteByte(char(section[i]));
  const int32_t n = w.GetByteLength();
  out->assign(w.GetData(), w.GetData() + n);
  // A section in its frame (sentinel, data size, data, CRC, sentinel) gets
  // the size and CRC of its data, which a longer seed made longer.
  static const unsigned char kStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                           0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  if (size >= 38 && n >= 38 && std::memcmp(section, kStart, 16) == 0 && U32(section + 16) == uint32_t(size - 38) &&
      bytePos >= 20) {
    unsigned char* d = out->data();
    const uint32_t data = uint32_t(n - 38);
    PutU32(d + 16, data);
    const uint16_t crc = KDW_DwgCrc(d + 16, data + 4);
    d[20 + data] = static_cast<unsigned char>(crc);
    d[21 + data] = static_cast<unsigned char>(crc >> 8);
  }
  return 1;
}

int KDW_HandleRefAt(const unsigned char* section, int32_t size, int32_t bytePos, int32_t bitPos, const char* handle) {
  if (!handle || !*handle || bytePos < 0 || bytePos >= size || bitPos < 0 || bitPos > 7) return 0;
  CBitReader r(section, size);
  r.SetPosition(bytePos, bitPos);
  if (r.ReadBits(4) != 0) return 0;
  std::unique_ptr<char[]> text(r.ReadHandleText());
  return !r.Overrun() && text && KDW_HandleTextEqual(text.get(), handle) == 0 ? 1 : 0;
}

int KDW_FindHandleRef(const unsigned char* section, int32_t size, const char* handle, int32_t* bytePos,
                      int32_t* bitPos) {
  if (!handle || !*handle || size <= 0) return 0;
  CBitWriter w;
  w.WriteBits(0, 4);
  w.WriteHandleText(handle);
  const int32_t n = w.GetBitLength();
  const unsigned char* p = w.GetData();
  auto Bit = [](const unsigned char* d, int64_t at) { return (d[at / 8] >> (7 - at % 8)) & 1; };
  int found = 0;
  for (int64_t at = 0; at + n <= int64_t(size) * 8; ++at) {
    int32_t k = 0;
    while (k < n && Bit(section, at + k) == Bit(p, k)) ++k;
    if (k < n) continue;
    if (++found > 1) return 0;
    *bytePos = int32_t(at / 8);
    *bitPos = int32_t(at % 8);
  }
  return found;
}

int CR13Header::WriteDwgHeader(const KDW_DwgLayout& layout, std::vector<unsigned char>* out) {
  CR13DrawingFile* in = m_drawing->GetInFile();
  if (!in) return 0;
  std::vector<unsigned char> section(layout.headerSize);
  if (layout.headerSize == 0 || !in->SetPos(int32_t(layout.headerAt), 0) ||
      !in->Read(section.data(), layout.headerSize) || in->GetPos() != int32_t(layout.headerAt + layout.headerSize))
    return 0;
  const int32_t size = int32_t(layout.headerSize);
  // The seed where the reader met it; else the one place the section
  // holds the file's seed; else the section as it stands.
  int32_t at = m_vars.seedbytepos, bit = m_vars.seedbitpos;
  const std::string* known = nullptr;
  for (const std::string& s : m_fileSeeds)
    if (!known && KDW_HandleRefAt(section.data(), size, at, bit, s.c_str())) known = &s;
  for (const std::string& s : m_fileSeeds)
    if (!known && KDW_FindHandleRef(section.data(), size, s.c_str(), &at, &bit)) known = &s;
  if (!known) {
    out->assign(section.begin(), section.end());
    return 1;
  }
  m_writtenSeedPos[0] = at;
  m_writtenSeedPos[1] = bit;
  return KDW_RewriteDwgHeader(section.data(), size, at, bit, m_seed, out);
}

void CR13Header::SavedDwg() {
  if (m_writtenSeedPos[0] < 0) return;
  m_vars.seedbytepos = m_writtenSeedPos[0];
  m_vars.seedbitpos = m_writtenSeedPos[1];
  m_fileSeeds[0] = m_fileSeeds[1] = m_seed;
  m_writtenSeedPos[0] = -1;
}

// ---- The output ----------------------------------------------------------------------

int CR13Drawing::WriteDwgBytes(const void* data, uint32_t n) {
  CDrawingFile* out = GetOutFile();
  if (!out || (n && !out->WriteBlock(data, n))) return 0;
  AddDwgOffset(int32_t(n));
  return 1;
}

int CR13Drawing::CopyDwgInput(uint32_t at, uint32_t n, std::vector<unsigned char>* keep) {
  std::vector<unsigned char> local;
  std::vector<unsigned char>& b = keep ? *keep : local;
  b.resize(n);
  if (n && (!m_inFile->SetPos(int32_t(at), 0) || !m_inFile->Read(b.data(), n) || m_inFile->GetPos() != int32_t(at + n)))
    return 0;
  return keep ? 1 : WriteDwgBytes(b.data(), n);
}

// ---- Entity lists, blocks ----------------------------------------------------------

int CR13EntityList::WriteDwg(CR13EntBlock* blockEntity) {
  CR13Drawing* d = m_drawing;
  const char* name = blockEntity ? blockEntity->GetName() : "";
  int space = IsSpaceName(name, false) ? 0 : IsSpaceName(name, true) ? 1 : -1;
  // Without a paper space to hold them, paper-space entities stay with
  // model space's rather than be lost.
  if (space == 0 && !d->HasPaperSpaceBlock()) space = -1;
  // Written from objects: the undecoded ones are decoded and held first.
  HoldAll();
  const size_t count = m_list.size();
  for (size_t i = m_head; i < count; ++i) {
    CR13Entity* e = m_list[i];
    if (space >= 0 && e->IsPaperSpace() != space && i + 1 < count) continue;
    if (i + 1 == count) {
      // The list's closing ENDBLK stands for the block's own.
      return blockEntity ? d->WriteDwgEntity(blockEntity) : 1;
    }
    const short type = e->Record().common.type;
    if (type == CDB_POLYLINE) {
      // The run's first, last and closing entity.
      for (size_t j = i + 1; j + 1 < count; ++j) {
        CR13Entity* f = m_list[j];
        const short t = f->Record().common.type;
        if (t != CDB_VERTEX && t != CDB_SEQEND) return 0;
        auto* polyline = static_cast<CR13EntPolyline*>(e);
        if (j == i + 1) polyline->m_firstVertex = {4, HandleOf(f->GetHandle())};
        if (t == CDB_SEQEND) {
          polyline->m_seqend = {3, HandleOf(f->GetHandle())};
          polyline->m_lastVertex = {4, HandleOf(m_list[j - 1]->GetHandle())};
          break;
        }
      }
    } else if (type == CDB_INSERT && i + 1 < count && m_list[i + 1]->Record().common.type == CDB_ATTRIB) {
      auto* insert = static_cast<CR13EntInsert*>(e);
      insert->Record().insert.attribs_follow = 1;
      insert->m_firstAttrib = {4, HandleOf(m_list[i + 1]->GetHandle())};
      size_t j = i + 1;
      while (j + 1 < count && m_list[j + 1]->Record().common.type == CDB_ATTRIB) ++j;
      if (j + 1 < count && m_list[j + 1]->Record().common.type == CDB_SEQEND) {
        insert->m_seqend = {3, HandleOf(m_list[j + 1]->GetHandle())};
        insert->m_lastAttrib = {4, HandleOf(m_list[j]->GetHandle())};
      }
    }
    if (!d->WriteDwgEntity(e)) return 0;
  }
  return space == 1 && blockEntity ? d->WriteDwgEntity(blockEntity) : 1;
}

int CR13Block::WriteDwg() { return m_entities ? m_entities->WriteDwg(m_block) : 0; }

int CR13BlockList::WriteDwg() {
  CR13Drawing* d = m_drawing;
  CR13SymbolTable* records = d->GetTable(49);
  KDW_HandleRef spaces[2] = {{3, 0}, {3, 0}};
  for (int paper = 0; paper < 2; ++paper)
    if (CR13TableRecord* r = d->GetSpaceRecord(paper)) spaces[paper] = {3, HandleOf(r->GetHandle())};
  if (!records->WriteDwgControl(spaces)) return 0;
  for (int i = 0; i < GetCount(); ++i) {
    CR13TableRecord* r = records->GetRecordAt(i);
    if (!r || !r->WriteBlockHeader(m_list[size_t(i)]) || !m_list[size_t(i)]->WriteDwg()) return 0;
  }
  return 1;
}

// ---- The file --------------------------------------------------------------------

int CR13Drawing::WriteDwgObjects() {
  if (!m_blocks->WriteDwg()) return 0;
  for (int paper = 0; paper < 2; ++paper) {
    CR13TableRecord* record = GetSpaceRecord(paper);
    CR13Block* block = paper ? m_paperSpace.get() : m_modelSpace.get();
    if (!record || !block) continue;
    if (!record->WriteBlockHeader(block) || !m_entities->WriteDwg(block->GetBlockEntity())) return 0;
  }
  for (int type : {51, 53, 57, 61, 63, 65, 67, 69, 71})
    if (!GetTable(type)->WriteDwg()) return 0;
  return 1;
}

int CR13Drawing::WriteDwgFile(const char* path) {
  // The writer rewrites a DWG R13 input; a drawing read from DXF has none.
  if (!IsDwg() || !m_inFile || !path || !*path) {
    SetError(KDW_ERR_NOT_DRAWING);
    return 0;
  }
  if (!TriggerLoading()) return 0;
  // The input is rewritten: every entity is written from its object.
  HoldAllEntities();
  // A run the input left open is closed as a reader expects it.
  CloseOpenRuns();
  // Entities need model space's block to be written in (an input whose
  // *MODEL_SPACE the reader did not find has none).
  if ((!GetSpaceRecord(0) || !m_modelSpace) && m_entities->GetCount() > 1) {
    SetError(KDW_ERR_READ);
    return 0;
  }
  CR13DrawingFile* in = m_inFile;
  const int64_t length = in->GetFileLength();
  // Six locators at most: the file header is at most 81 bytes long.
  unsigned char head[81] = {};
  const int32_t headRead = length < int64_t(sizeof head) ? int32_t(length) : int32_t(sizeof head);
  KDW_DwgLayout layout;
  if (!in->SetPos(0, 0) || !in->Read(head, uint32_t(headRead)) || in->GetPos() != headRead ||
      !KDW_ReadDwgLayout(head, size_t(headRead), length, &layout)) {
    SetError(KDW_ERR_READ);
    return 0;
  }
  std::vector<unsigned char> fileHead, picture, loc3, header;
  if (!CopyDwgInput(0, uint32_t(layout.headEnd), &fileHead)) {
    SetError(KDW_ERR_READ);
    return 0;
  }
  if (layout.pictureAt) {
    // A picture block must lie whole inside the file; one that does not is
    // not carried over (its locator is cleared).
    unsigned char ph[21];
    if (int64_t(layout.pictureAt) + 21 <= length && CopyDwgInput(layout.pictureAt, 21, &picture)) {
      std::memcpy(ph, picture.data(), 21);
      const uint32_t s = U32(ph + 16);
      if (int64_t(layout.pictureAt) + s + 36 > length || !CopyDwgInput(layout.pictureAt, s + 36, &picture) ||
          !KDW_ReadDwgPicture(picture.data(), picture.size(), layout.pictureAt, &layout))
        picture.clear();
    } else {
      picture.clear();
    }
  }
  if (layout.count > 3 && !CopyDwgInput(layout.loc3At, layout.loc3Size, &loc3)) {
    SetError(KDW_ERR_READ);
    return 0;
  }
  if (!m_header->WriteDwgHeader(layout, &header)) {
    SetError(KDW_ERR_READ);
    return 0;
  }

  kernel::SaveBeside save(path);
  if (save.TempPath().empty()) {
    SetError(KDW_ERR_OPEN);
    return 0;
  }
  std::unique_ptr<CDrawingFile> out(new CDrawingFile(CWriteBuffer::kSaveBlock));
  if (!out->Create(save.TempPath().c_str())) {
    SetError(KDW_ERR_OPEN);
    return 0;
  }
  // Written front to back but for the file header at the end: with two
  // processors its blocks are written behind by the file's helper.
  out->WriteBehind();
  SetOutFile(out.get());
  SetDwgOffset(0);
  // A failed save leaves the drawing on its input, the map's offsets too.
  auto Fail = [&](short error) {
    RestoreInputOffsets();
    SetOutFile(nullptr);
    out->CloseFile();
    SetError(error);
    return 0;
  };
  // The file header and what stands before the header section, then the
  // header section where it stood.
  if (!CopyDwgInput(0, layout.headerAt, nullptr) || !WriteDwgBytes(header.data(), uint32_t(header.size())))
    return Fail(KDW_ERR_READ);
  PutU32(fileHead.data() + 0x1E, uint32_t(header.size()));
  PutU32(fileHead.data() + 0x23, uint32_t(GetDwgOffset()));
  if (!CopyDwgInput(layout.classesAt, layout.classesSize, nullptr)) return Fail(KDW_ERR_READ);
  static const unsigned char kZeros[512] = {};
  if (!WriteDwgBytes(kZeros, sizeof kZeros)) return Fail(KDW_ERR_READ);
  SetObjectDataStart(GetDwgOffset());
  if (!WriteDwgObjects()) return Fail(KDW_ERR_SEQUENCE);
  // What the library keeps without modelling it, then the multiline styles.
  for (uint32_t h : m_carriedObjects) CopyObjectByHandle(int32_t(h));
  for (int i = 0; i < m_keptObjects.GetCount(); ++i) CopyObjectByHandle(m_keptObjects.GetAt(i).key);
  GetTable(73)->WriteDwg();

  // The object map of what this file holds, in handle order (a handle
  // written twice at its last place); handles nothing wrote leave it.
  std::vector<KDW_HandlePair> written;
  written.reserve(m_inputOffsets.size());
  for (const auto& moved : m_inputOffsets) written.push_back({moved.first, m_objectMap->GetValue(moved.first)});
  std::sort(written.begin(), written.end(),
            [](const KDW_HandlePair& a, const KDW_HandlePair& b) { return uint32_t(a.key) < uint32_t(b.key); });
  auto map = std::make_unique<CHandleMap>();
  for (const KDW_HandlePair& p : written) map->Add(p);
  std::vector<unsigned char> mapBytes;
  map->EncodeObjectMap(&mapBytes);
  PutU32(fileHead.data() + 0x2C, uint32_t(GetDwgOffset()));
  PutU32(fileHead.data() + 0x30, uint32_t(mapBytes.size()));
  if (!WriteDwgBytes(mapBytes.data(), uint32_t(mapBytes.size()))) return Fail(KDW_ERR_READ);
  if (layout.count > 3) {
    PutU32(loc3.data() + 16, uint32_t(GetObjectDataStart()));
    PutU32(fileHead.data() + 0x35, uint32_t(GetDwgOffset()));
    if (!WriteDwgBytes(loc3.data(), uint32_t(loc3.size()))) return Fail(KDW_ERR_READ);
  }
  if (!picture.empty()) {
    // The picture moves to the end, its entries' data offsets with it.
    const uint32_t to = uint32_t(GetDwgOffset());
    for (unsigned i = 0; i < picture[20]; ++i) {
      unsigned char* entry = picture.data() + 22 + 9 * i;
      PutU32(entry, U32(entry) - layout.pictureAt + to);
    }
    PutU32(fileHead.data() + 0x0D, to);
    if (!WriteDwgBytes(picture.data(), uint32_t(picture.size()))) return Fail(KDW_ERR_READ);
  } else {
    PutU32(fileHead.data() + 0x0D, 0);
  }
  // The file header with its locators and their CRC.
  uint16_t magic = 0;
  if (HeaderCrcMagic(layout.count, &magic)) {
    const uint16_t crc =
        uint16_t(KDW_CrcCompute(0, fileHead.data(), uint32_t(layout.headEnd - 2), -1, 1, 0x8005) ^ magic);
    fileHead[size_t(layout.headEnd - 2)] = static_cast<unsigned char>(crc);
    fileHead[size_t(layout.headEnd - 1)] = static_cast<unsigned char>(crc >> 8);
  }
  try {
    if (!out->FlushWrite() || out->Seek(0, CDrawingFile::begin) != 0 ||
        !out->WriteBlock(fileHead.data(), uint32_t(fileHead.size())) || !out->FlushWrite())
      return Fail(KDW_ERR_READ);
  } catch (const CFileException&) {
    return Fail(KDW_ERR_READ);
  }
  out->CloseFile();
  if (!save.Commit()) {
    RestoreInputOffsets();
    SetOutFile(nullptr);
    SetError(KDW_ERR_OPEN);
    return 0;
  }
  // The drawing stands on the file written: its map, its name, its input
  // (a file that cannot be opened again leaves it on the old one, whose
  // offsets the map takes back).
  auto* next = new CR13DrawingFile;
  if (next->Open(path, kadwix::CFile::modeRead) != 1) {
    delete next;
    RestoreInputOffsets();
    SetOutFile(nullptr);
    return 1;
  }
  SetOutFile(nullptr);
  out.reset();
  m_objectMap = std::move(map);
  m_header->SavedDwg();
  SetInFile(next);
  delete[] m_fileName;
  m_fileName = KDW_StrDup(path);
  return 1;
}

int CR13Drawing::WriteDwgEntity(CR13Entity* entity) { return entity->WriteDwg(); }

short CR13Drawing::SaveAsDWG(const char* path) { return WriteDwgFile(path) ? short(0) : short(KDW_FAIL); }
