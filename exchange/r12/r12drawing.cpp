/*
 * Opens an R12 drawing from a DWG or DXF file, loads it in stages and hands out its blocks,
 * entities, extended data, header variables and table records. Opening checks the version and sets
 * m_fileKind, by which the later readers choose their form. LoadDWG or LoadDXF fills tables and
 * header; the block and entity calls load the body through TriggerLoading if that has not been
 * done. Loading reads from one shared file position, so its steps must keep the file's order. The
 * First, Next and Current calls share the current block and the cursors of the lists.
 */
#include "exchange/r12/r12drawing.h"

#include <cstring>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/shapetable.h"
#include "exchange/r12/r12eed.h"
#include "exchange/r12/r12stream.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {
// The read buffer of a drawing file: a read call about every 256 KiB.
constexpr int32_t kReadBuffer = 256 * 1024;

enum : short { KDW_ERR_SEEK = -403, KDW_ERR_NOT_OPEN = -406, KDW_ERR_CLOSE = -407 };

bool Is(const char* value, const char* word) { return sjis::CompareNoCase(value, word) == 0; }

// The class library's open flags of a mode: DWG binary, DXF without it.
UINT DwgFlags(CDB_OPEN_MODE mode) {
  // A mode not listed opens as for reading. Besides 0x8000, the read-and-write mode carries 0x20
  // here and not in DxfFlags: 0x8022 against 0x0002.
  switch (mode) {
    case CDB_OPEN_WRITE: return 0x8001;
    case CDB_OPEN_READWRITE: return 0x8022;
    case CDB_OPEN_CREATE: return 0x9002;
    default: return 0x8020;
  }
}
UINT DxfFlags(CDB_OPEN_MODE mode) {
  switch (mode) {
    case CDB_OPEN_WRITE: return 0x0001;
    case CDB_OPEN_READWRITE: return 0x0002;
    case CDB_OPEN_CREATE: return 0x1002;
    default: return 0x0020;
  }
}

}  // namespace

CR12Drawing::CR12Drawing(CLibDrawing* owner, int viewFlag) : CBaseDrawing(viewFlag) {
  m_owner = owner;
  m_entities = new CR12EntityList(this);
  m_blocks = new CR12BlockList(this);
  m_header = new CR12Header(this);
  // Created in the kinds' order 0, 1, 3, 6, 4, 5, 7, 9, 8, 2.
  for (int kind : {0, 1, 3, 6, 4, 5, 7, 9, 8, 2}) m_tables[kind] = new CR12Table(this, int16_t(kind));
  m_handle = -1;
  m_drawingFile = nullptr;
  m_shapeTable->OpenControlShapes();
}

// When the drawing's lists hold every live object of its pool, only the
// objects that free memory are destroyed; the others are not read at all
// and go with their chunks. Otherwise each list ends its objects itself.
void CR12Drawing::EndEntitiesAtOnce() {
  CR12EntityPool* pool = m_entityPool;
  std::vector<CR12EntityList*> lists{m_entities};
  for (int i = 0; m_blocks && i < m_blocks->GetCount(); ++i)
    if (CR12Block* b = m_blocks->GetAt(i))
      if (b->Entities()) lists.push_back(b->Entities());
  // One count runs through all the lists. The returns from here to the comparison with the pool
  // change nothing, so the ordinary destructors can still end the objects one by one.
  size_t held = 0;
  for (CR12EntityList* l : lists)
    if (l && !l->OnlyFrom(pool, &held)) return;
  for (const auto& r : m_removed) {
    if (!r || CR12EntityPool::PoolOf(r.get()) != pool) return;
    ++held;
  }
  // The sums must match exactly: 90 objects in lists, 4 removed and 6 apart account for 100 live
  // ones. With 101 live, some object is held elsewhere, and ending the whole pool would destroy it
  // too.
  if (held + pool->LiveApart() != pool->Live()) return;
  // The destructor alone: the object's space goes with its chunk.
  pool->EndAll([](void* o) { static_cast<CR12Entity*>(o)->~CR12Entity(); });
  // The lists and m_removed must let go of objects already ended, or their own destructors would
  // end them a second time.
  for (CR12EntityList* l : lists)
    if (l) l->DropAll();
  for (auto& r : m_removed) r.release();
  m_removed.clear();
}

CR12Drawing::~CR12Drawing() {
  // Has to come before the lists are deleted, since it walks them to count their objects.
  EndEntitiesAtOnce();
  m_entityPool->Release();
  // The entities, the tables in the order BLOCK, LAYER, LTYPE, VPORT, VIEW, UCS, APPID,
  // VX, DIMSTYLE, STYLE; then the header.
  delete m_entities;
  delete m_blocks;
  for (int kind : {0, 1, 3, 6, 4, 5, 7, 9, 8, 2}) delete m_tables[kind];
  delete m_header;
  // With m_referencedOwned set the referenced drawing belongs to someone else and is left alone.
  if (m_referenced && !m_referencedOwned) {
    m_referenced->CloseDWGFile();
    delete m_referenced;
  }
  if (!m_xrefFlag) ReleaseShapeTable();
  // An input file still open is the owner's to close; it is not leaked.
  if (m_input) {
    m_input->CloseFile();
    delete m_input;
  }
}

// Takes at most six characters and clears the field first, so a shorter word leaves no rest of the
// old one: "AC1009x" is stored as "AC1009", and "AC10" is followed by zeros.
int CR12Drawing::SetVersionWord(const char* text) {
  if (!m_input || !text) return 0;
  size_t n = std::min<size_t>(6, std::strlen(text));
  std::memset(m_input->m_version, 0, sizeof m_input->m_version);
  std::memcpy(m_input->m_version, text, n);
  return 1;
}

// On failure m_input is null again, which the other methods take as no file being open. A null
// name fails here too, so callers may use the name after success.
int CR12Drawing::OpenFile(const char* name, UINT flags) {
  m_input = new CDrawingFile;
  if (!name || !m_input->Open(name, flags)) {
    delete m_input;
    m_input = nullptr;
    return 0;
  }
  return 1;
}

int CR12Drawing::OpenDWG(const char* name, CDB_OPEN_MODE mode) {
  if (m_input) {
    m_lastError = KDW_ERR_ALREADY_OPEN;
    return 0;
  }
  if (!OpenFile(name, DwgFlags(mode))) {
    m_lastError = KDW_ERR_OPEN;
    return 0;
  }
  m_fileName = name;
  m_input->m_inEntities = 0;
  // The entities section, most of a DWG file, is read through in order.
  m_input->ReserveReadBuffer(kReadBuffer);
  m_blockRecords.clear();
  const int32_t length = m_input->GetFileLength();
  // An empty file has no version or trailer to check and is accepted as it stands, as a newly
  // created one must be.
  if (length != 0) {
    auto fail = [this](short error) {
      // Closing comes first because CloseDWGFile may set m_lastError itself; the real cause is
      // stored after it.
      CloseDWGFile();
      m_lastError = error;
      return 0;
    };
    m_input->Rewind();
    // The position shows a short read: a file of four bytes stops at 4, not 6.
    if (!m_input->Read(m_input->m_version, 6) || m_input->GetPos() != 6) return fail(KDW_ERR_READ);
    if (std::memcmp(m_input->m_version, "AC1009", 6) != 0) return fail(KDW_ERR_RELEASE);
    if (length - 150 < 0) return fail(KDW_ERR_NOT_DRAWING);
    // The 128 bytes begin 150 before the end. In a file of 1000 bytes they run from 850 to 978,
    // which is length - 22; any other position means that the read fell short.
    m_input->SetPos(length - 150, 0);
    if (!m_input->Read(m_input->m_trailer, 128) || m_input->GetPos() != length - 22) return fail(KDW_ERR_READ);
    if (!m_input->Rewind()) return fail(KDW_ERR_SEEK);
  }
  m_fileKind = KDW_FILE_DWG;
  return 1;
}

// Reads at most 255 bytes so that the closing zero strstr needs always fits: a file of 40 bytes
// gets it at head[40]. The file position is left behind those bytes, so the caller must rewind or
// reopen before reading groups.
int CR12Drawing::DetectBinaryDxf() {
  unsigned char head[256] = {};
  m_input->Rewind();
  if (!m_input->Read(head, 255)) return 0;
  const int32_t got = m_input->GetPos();
  head[got < 255 ? got : 255] = 0;
  // Up to the first zero byte only.
  const char* word = "AutoCAD Binary DXF";
  return std::strstr(reinterpret_cast<const char*>(head), word) ? 1 : 0;
}

// The header's $ACADVER, wherever it stands in the section, is the version
// checked (the first, when a header has more); `read` gives the groups.
template <class Read>
int CheckHeaderVersion(Read read, bool skipComments) {
  short code;
  char value[kDxfValueSize];
  // Gives the next group that counts. With skipComments a run of 999 groups is passed over
  // wherever it stands, even between $ACADVER and its value.
  auto next = [&]() {
    do {
      if (!read(&code, value)) return false;
    } while (skipComments && code == 999);
    return true;
  };
  // Text files open with the header; binary ones are taken as before from
  // their groups alone.
  if (skipComments && (!next() || !Is(value, "SECTION") || !next() || !Is(value, "HEADER"))) return 0;
  // Up to the end of the first section; a header holds a few hundred groups.
  for (int n = 0; n < 20000 && next(); ++n) {
    if (code == 0 && (Is(value, "ENDSEC") || Is(value, "EOF"))) break;
    // The version is the value of the group after the name: 9 $ACADVER, then AC1009. A failed read
    // there counts as a wrong version.
    if (code == 9 && Is(value, "$ACADVER")) return next() && Is(value, "AC1009") ? 1 : 0;
  }
  return 0;
}

int CR12Drawing::CheckDxfVersion() {
  m_input->Rewind();
  // Comment groups (999) that some writers put first are passed over.
  if (!CheckHeaderVersion([this](short* c, char* v) { return ReadDxfGroupAscii(c, v); }, true)) return 0;
  // The check has used up groups of the header, so loading must start again from the first one.
  m_input->Rewind();
  return 1;
}

int CR12Drawing::CheckBinaryDxfVersion() {
  // Binary groups begin right behind the sentinel. The position is put there before the check and
  // again after it, so that loading meets the same first group.
  m_input->SetPos(sizeof KDW_BinaryDxfSentinel, 0);
  if (!CheckHeaderVersion([this](short* c, char* v) { return ReadDxfGroupBinary(c, v); }, false)) return 0;
  m_input->SetPos(sizeof KDW_BinaryDxfSentinel, 0);
  return 1;
}

int CR12Drawing::OpenDXF(const char* name, CDB_OPEN_MODE mode) {
  if (m_input) {
    m_lastError = KDW_ERR_ALREADY_OPEN;
    return 0;
  }
  if (name) m_fileName = name;
  if (!OpenFile(name, DxfFlags(mode))) {
    m_lastError = KDW_ERR_OPEN;
    return 0;
  }
  if (!DetectBinaryDxf()) {
    // Set before the check, because ReadDxfGroupAscii answers 0 for any other kind; taken back if
    // the check fails.
    m_fileKind = KDW_FILE_ASCII_DXF;
    if (!CheckDxfVersion()) {
      m_fileKind = KDW_FILE_NONE;
      CloseDWGFile();
      m_lastError = KDW_ERR_NOT_DRAWING;
      return 0;
    }
  } else {
    // Binary groups need the bytes exactly as stored, while the file was opened as text for the
    // detection. It is therefore opened again with 0x8000 added: 0x0020 for reading becomes
    // 0x8020.
    m_input->CloseFile();
    if (!m_input->Open(name, DxfFlags(mode) | 0x8000)) {
      delete m_input;
      m_input = nullptr;
      m_lastError = KDW_ERR_OPEN;
      return 0;
    }
    m_fileKind = KDW_FILE_BINARY_DXF;
    if (!CheckBinaryDxfVersion()) {
      CloseDWGFile();
      m_lastError = KDW_ERR_RELEASE;
      return 0;
    }
  }
  m_input->m_inEntities = 0;
  // A DXF file is read through in order.
  m_input->ReserveReadBuffer(kReadBuffer);
  return 1;
}

// Closes DXF files as well as DWG files. If the close fails, m_input is kept, so a later call or
// the destructor can try again.
int CR12Drawing::CloseDWGFile() {
  if (!m_input) {
    m_lastError = KDW_ERR_NOT_OPEN;
    return 0;
  }
  if (!m_input->CloseFile()) {
    m_lastError = KDW_ERR_CLOSE;
    return 0;
  }
  delete m_input;
  m_input = nullptr;
  return 1;
}

// ---------------------------------------------------------------- loading

int CR12Drawing::LoadDWG() {
  // Callers may use this for either form; a DXF file goes through LoadDXF, which reads the body as
  // well.
  if (m_fileKind == KDW_FILE_ASCII_DXF || m_fileKind == KDW_FILE_BINARY_DXF) return LoadDXF();
  if (!m_tablesLoaded) {
    if (!LoadDwgTables()) return 0;
    m_tablesLoaded = 1;
  }
  // A drawing loaded as an external reference does without its header.
  if (!m_xrefFlag && !m_headerLoaded && !LoadHeader()) return 0;
  return 1;
}

int CR12Drawing::LoadDwgTables() {
  // Set in advance so that a return from the loop already carries the error; cleared once all ten
  // tables are in.
  m_lastError = KDW_ERR_READ;
  for (int kind : {KDW_R12_BLOCK, KDW_R12_LAYER, KDW_R12_VX, KDW_R12_DIMSTYLE, KDW_R12_VPORT, KDW_R12_VIEW,
                   KDW_R12_APPID, KDW_R12_UCS, KDW_R12_STYLE, KDW_R12_LTYPE})
    if (!m_tables[kind]->LoadDwg()) return 0;
  m_lastError = 0;
  return 1;
}

int CR12Drawing::LoadHeader() {
  if (m_fileKind == KDW_FILE_DWG) return m_header->ReadDwgHeader();
  if (m_fileKind == KDW_FILE_ASCII_DXF || m_fileKind == KDW_FILE_BINARY_DXF) return m_header->ReadDxfHeader();
  return 0;
}

int CR12Drawing::ReadDxfGroupAscii(short* code, char* value) {
  return m_input && m_fileKind == KDW_FILE_ASCII_DXF ? KDW_ReadDxfGroupAscii(m_input, code, value) : 0;
}
int CR12Drawing::ReadDxfGroupBinary(short* code, char* value) {
  return m_input ? KDW_ReadDxfGroupBinary(m_input, m_fileKind, code, value) : 0;
}
int CR12Drawing::ReadDxfPoint3(double* xyz) { return m_input ? KDW_ReadDxfPoint3(m_input, m_fileKind, xyz) : 0; }
int CR12Drawing::ReadDxfPoint2(double* xy) { return m_input ? KDW_ReadDxfPoint2(m_input, m_fileKind, xy) : 0; }
int CR12Drawing::ReadDxfShort(short* value) { return m_input ? KDW_ReadDxfShort(m_input, m_fileKind, value) : 0; }
int CR12Drawing::ReadDxfReal(double* value) { return m_input ? KDW_ReadDxfReal(m_input, m_fileKind, value) : 0; }
char* CR12Drawing::ReadDxfText() { return m_input ? KDW_ReadDxfText(m_input, m_fileKind) : nullptr; }

// Unlike the thin readers above, this one records an error. The end of the input and a missing
// file count as failures as well, so loops that wait for a word such as ENDSEC cannot run on for
// ever.
int CR12Drawing::ReadDxfGroup(short* code, char* value) {
  if (m_input && (m_fileKind == KDW_FILE_ASCII_DXF ? KDW_ReadDxfGroupAscii(m_input, code, value)
                                                   : KDW_ReadDxfGroupBinary(m_input, m_fileKind, code, value)))
    return 1;
  m_lastError = KDW_ERR_DXF_READ;
  return 0;
}

int CR12Drawing::LoadDXF() {
  // The groups have been read past by then, so a second call must not start reading again.
  if (m_tablesLoaded && m_headerLoaded) return 1;
  if (m_fileKind != KDW_FILE_ASCII_DXF && m_fileKind != KDW_FILE_BINARY_DXF) return 0;
  short code;
  char value[kDxfValueSize];
  if (!ReadDxfGroup(&code, value)) return 0;
  // A file without blocks and entities ends at its EOF.
  while (!Is(value, "BLOCKS") && !Is(value, "ENTITIES") && !Is(value, "EOF")) {
    if (!m_xrefFlag && Is(value, "HEADER")) {
      if (!LoadHeader()) return 0;
    } else if (Is(value, "TABLES")) {
      if (!ReadDxfTables()) return 0;
    }
    if (!ReadDxfGroup(&code, value)) return 0;
  }
  // The header normally comes before the tables in the file, so the table names it gives can be
  // resolved only now.
  if (!m_header->ResolveTableNames()) return 0;
  // The word that ended the loop has been read and will not come again. It is kept here, and
  // LoadDxfBody starts from it instead of reading a group.
  sjis::CopyBounded(m_sectionKeyword, sizeof m_sectionKeyword, value);
  m_tablesLoaded = m_headerLoaded = 1;
  return LoadDxfBody();
}

int CR12Drawing::ReadDxfTables() {
  short code;
  char value[kDxfValueSize];
  static const struct {
    const char* name;
    int kind;
  } kTables[] = {{"VPORT", KDW_R12_VPORT}, {"LAYER", KDW_R12_LAYER},       {"LTYPE", KDW_R12_LTYPE},
                 {"STYLE", KDW_R12_STYLE}, {"DIMSTYLE", KDW_R12_DIMSTYLE}, {"VIEW", KDW_R12_VIEW},
                 {"UCS", KDW_R12_UCS},     {"APPID", KDW_R12_APPID}};
  // Values that name none of the listed tables, such as the word TABLE itself, are passed over. A
  // match hands the reading to that table, which goes on from the current group.
  for (;;) {
    if (!ReadDxfGroup(&code, value)) return 0;
    if (Is(value, "ENDSEC")) break;
    for (const auto& t : kTables)
      if (Is(value, t.name)) {
        if (!m_tables[t.kind]->LoadDxf(value)) return 0;
        break;
      }
  }
  // Waits for the end of the section because a LAYER table may stand before the LTYPE table its
  // records refer to.
  ResolveLayerLtypes();
  return 1;
}

void CR12Drawing::ResolveLayerLtypes() {
  CR12Table* layers = m_tables[KDW_R12_LAYER];
  for (int i = 0; i < layers->Count(); ++i) {
    CR12TableRecord* r = layers->GetAt(int16_t(i));
    if (!r || r->Kind() != KDW_R12_LAYER) continue;
    const char* name = KDW_R12LayerLtypeName(r);
    if (!name) continue;
    auto* rec = static_cast<CDB_LAYER_TBL_type*>(r->Data());
    // -1 marks a line type not yet found. A layer read after the line types may already have its
    // index, and that one is kept.
    if (rec->ltype == -1) KDW_R12SetLayerLtype(r, m_tables[KDW_R12_LTYPE]->Find(name));
  }
}

int CR12Drawing::SkipSection() {
  short code;
  char value[kDxfValueSize];
  do {
    if (!ReadDxfGroup(&code, value)) return 0;
  } while (!Is(value, "ENDSEC"));
  return 1;
}

// Reads up to the next group with code 0 and leaves its value, the next entity's name, in `name`.
// The buffer must have room for kDxfValueSize characters, since the groups passed over are read
// into it too.
int CR12Drawing::SkipEntity(char* name) {
  short code;
  do {
    if (!ReadDxfGroup(&code, name)) return 0;
  } while (code != 0);
  return 1;
}

int CR12Drawing::ReadEntitiesSection() {
  if (m_fileKind == KDW_FILE_DWG) return m_entities->ReadDwgEntities();
  return m_entities->ReadDxfEntities();
}

// For DWG only an answer of 0 with an empty list is a failure: -1 after three good blocks still
// answers 1 and keeps the three. For DXF a malformed section always fails, though the blocks read
// before the bad one stay in the list.
int CR12Drawing::ReadBlocksSection() {
  // A DWG block that cannot be read leaves the blocks before it.
  if (m_fileKind == KDW_FILE_DWG) return m_blocks->LoadDwgBlocks() == 0 && !m_blocks->GetCount() ? 0 : 1;
  if (m_blocks->LoadDxfBlocks()) return 1;
  if (m_lastError == 0) m_lastError = KDW_ERR_DXF_VERSION;  // a malformed BLOCKS section
  return 0;
}

int CR12Drawing::LoadDxfBody() {
  if (m_entitiesLoaded && m_blocksLoaded) return 1;
  if (m_fileKind != KDW_FILE_ASCII_DXF && m_fileKind != KDW_FILE_BINARY_DXF) return 0;
  short code;
  char value[kDxfValueSize];
  sjis::CopyBounded(value, sizeof value, m_sectionKeyword);
  // Without the view flag both sections are read up to EOF. In view mode reading stops at
  // ENTITIES, which leaves the file just where LoadEntities has to begin; the entities flag is set
  // all the same, so that TriggerLoading does not read on.
  if (!m_viewFlag) {
    while (!Is(value, "EOF")) {
      if (Is(value, "BLOCKS") && !ReadBlocksSection()) return 0;
      if (Is(value, "ENTITIES")) {
        if (!ReadEntitiesSection()) return 0;
        // The section's list is closed with an ENDBLK like a block's list, so both end alike. It
        // is counted as an entity by EntityCount.
        auto* end = new (this) CR12EntEndblk(this);
        end->SetTypeCode(CDB_ENDBLK);
        m_entities->Add(end);
      }
      if (!ReadDxfGroup(&code, value)) return 0;
    }
  } else {
    while (!Is(value, "ENTITIES") && !Is(value, "EOF")) {
      if (Is(value, "BLOCKS") && !ReadBlocksSection()) return 0;
      if (!ReadDxfGroup(&code, value)) return 0;
    }
  }
  m_entitiesLoaded = m_blocksLoaded = 1;
  return 1;
}

int CR12Drawing::LoadDwgBody() {
  // Entities and blocks have flags of their own: when the blocks fail, a later call tries them
  // again without adding the entities a second time.
  if (!m_entitiesLoaded) {
    if (!ReadEntitiesSection()) return 0;
    auto* end = new (this) CR12EntEndblk(this);
    end->SetTypeCode(CDB_ENDBLK);
    m_entities->Add(end);
    m_entitiesLoaded = 1;
  }
  if (!m_blocksLoaded) {
    if (!ReadBlocksSection()) return 0;
    // Runs after both reads, so that viewports met in either can take their numbers.
    NumberViewports();
    m_blocksLoaded = 1;
  }
  return 1;
}

// Walks the VX records and the chain of viewport entities in step. A record passed over does not
// use up a viewport, so the next usable record goes to the same one.
void CR12Drawing::NumberViewports() {
  CR12Table* vx = m_tables[KDW_R12_VX];
  CR12EntViewport* v = m_viewports.Head();
  for (int i = 0; i < vx->Count() && v; ++i) {
    unsigned char* r = KDW_R12DwgBytes(vx->GetAt(int16_t(i)));
    if (!r || r[0] == 0 || (r[0] & 0x80)) continue;
    // Two bytes, low one first: r[39] = 2 and r[40] = 1 give 2 | 256 = 258. A number of 0 is
    // replaced by the count of VX records.
    int16_t number = int16_t(r[39] | r[40] << 8);  // after the name and the entity address
    v->SetStatus(number ? number : int16_t(vx->Count()));
    v = v->m_next;
  }
}

// `kind` is a place in kKinds, not a KDW_R12 table number: 0 is BLOCK, 3 is STYLE, 8 is DIMSTYLE,
// and VX cannot be asked for. A kind outside 0 to 8 or a null name answers -2.
int CR12Drawing::FindTableRecord(int kind, const char* name) {
  static const int kKinds[] = {KDW_R12_BLOCK, KDW_R12_LAYER, KDW_R12_LTYPE, KDW_R12_STYLE,   KDW_R12_VPORT,
                               KDW_R12_VIEW,  KDW_R12_UCS,   KDW_R12_APPID, KDW_R12_DIMSTYLE};
  if (kind < 0 || kind >= int(sizeof kKinds / sizeof kKinds[0]) || !name) return -2;
  CR12Table* t = m_tables[kKinds[kind]];
  return t ? t->Lookup(name) : -2;
}

int CR12Drawing::TriggerLoading() {
  if (m_fileKind == KDW_FILE_DWG) return LoadDwgBody();
  if (m_fileKind == KDW_FILE_ASCII_DXF || m_fileKind == KDW_FILE_BINARY_DXF) return LoadDxfBody();
  return 0;
}

void CR12Drawing::LoadEntities() { ReadEntitiesSection(); }

// An external reference in view mode: its entities go to the owner, then
// the drawing is released (once).
void CR12Drawing::HandOverReference(int block) {
  if (!ResolveXREF(block) || !m_referenced) {
    if (m_referenced && !m_referencedOwned) delete m_referenced;
    m_referenced = nullptr;
    return;
  }
  CBaseDrawing* ref = m_referenced;
  // Cleared before the loading, because LoadBlock sends its calls to m_referenced as long as it is
  // set. From here on the local pointer alone keeps the drawing.
  m_referenced = nullptr;
  if (!m_referencedOwned) {
    ref->LoadEntities();
    ref->CloseDWGFile();
    delete ref;
  }
}

CDB_STARTBLOCK_ENTITY_type* CR12Drawing::LoadBlock(int block) {
  if (m_referenced) {
    // The number is moved from this drawing's counting to the referenced one's. With offsets of 5
    // here and 20 there, block 23 is asked for as 23 - 20 + 5 = 8.
    int32_t* mine = GetXrefOffsets();
    int32_t* theirs = m_referenced->GetXrefOffsets();
    return m_referenced->LoadBlock(block - theirs[KDW_XT_BLOCK] + mine[KDW_XT_BLOCK]);
  }
  if (m_fileKind == KDW_FILE_DWG) {
    if (block < 0 || block >= GetBlockTableCount() || !m_input) return nullptr;
    // A block may be asked for while another part of the file is being read, so position and flag
    // are put back before any result is looked at, on failure too.
    const int32_t keepPos = m_input->GetPos();
    const int keepFlag = m_input->m_inEntities;
    m_input->m_inEntities = 0;
    CR12Block* b = ReadDwgBlock(block);
    m_input->m_inEntities = keepFlag;
    m_input->SetPos(keepPos, 0);
    if (!b) return nullptr;
    // The list takes the block, destroying the one that stood there, so pointers to that earlier
    // block or its record end here.
    m_blocks->SetAt(block, b);
    if (b->IsXref()) HandOverReference(block);
    return b->Record();
  }
  // A DXF block is already in memory from the BLOCKS section. Nothing is read again; its entities
  // are only passed on one by one.
  CR12Block* b = block >= 0 ? m_blocks->GetAt(block) : nullptr;
  if (!b) return nullptr;
  if (b->IsXref()) {
    HandOverReference(block);
    return b->Record();
  }
  if (b->Entities())
    for (int32_t i = 0; i < b->Entities()->Count(); ++i) PassToBlockCall(b->Entities()->GetAt(i)->HandOut());
  return b->Record();
}

// ---------------------------------------------------------------- navigation

namespace {
// ENTITIES-section indexes above 16 bits carry their high bits beside 0x4000.
int32_t PackId(int16_t block, int32_t index) {
  // Block 3, index 5 becomes 0x00030005. Section index 70000 is 0x11170, so its high part is
  // 0x4000 | 1 and the id 0x40011170. The top bit stays clear, which keeps ids apart from the
  // negative answers. Block numbers must stay below 0x4000 and their indexes below 65536 for the
  // id to be turned back.
  uint32_t high = block == -1 ? 0x4000u | ((uint32_t(index) >> 16) & 0x3FFFu) : uint16_t(block);
  return int32_t(high << 16 | (uint32_t(index) & 0xFFFFu));
}
// The reverse of PackId: 0x40011170 has 0x4000 in its high part, so it is the section, with index
// 1 << 16 | 0x1170 = 70000.
void UnpackId(int32_t id, int16_t* block, int32_t* index) {
  uint32_t u = uint32_t(id);
  uint32_t high = u >> 16;
  if (high & 0x4000u) {
    *block = -1;
    *index = int32_t((high & 0x3FFFu) << 16 | (u & 0xFFFFu));
  } else {
    *block = int16_t(high);
    *index = int32_t(u & 0xFFFFu);
  }
}
// A 16-bit answer of an index never wraps into a failure.
short Short16(int32_t v) { return short(v > 32767 ? 32767 : v); }
// A deleted block answers 2, not a negative value, so loops that run while the answer is at least
// 0 go on past it.
short BlockAnswer(const CDB_STARTBLOCK_ENTITY_type* r) { return (r->flags & 0x80) ? 2 : 0; }
}  // namespace

// For -1 the block pointer is left as it was; the number alone then selects the section. A number
// past the list leaves a null pointer, which the entity calls report as no block.
void CR12Drawing::SetCurrentBlock(int16_t block) {
  if (block >= 0) m_currentBlock = m_blocks->GetAt(block);
  m_currentBlockNumber = block;
}

CR12EntityList* CR12Drawing::GetCurrentEntityList() const {
  if (m_currentBlockNumber == -1) return m_entities;
  return m_currentBlock ? m_currentBlock->Entities() : nullptr;
}

// The block walk uses the cursor inside m_blocks, not m_currentBlock. FirstEntity and NextEntity
// can therefore go through a block's entities between two steps of it. Reaching the end sets no
// error.
short CR12Drawing::GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* out) {
  if (!TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  CR12Block* b = m_blocks->First();
  if (!b) return KDW_NO_BLOCK;
  b->GetStartRecord(out);
  return BlockAnswer(b->Record());
}

short CR12Drawing::GetNextBlock(CDB_STARTBLOCK_ENTITY_type* out) {
  if (!TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  CR12Block* b = m_blocks->Next();
  if (!b) return KDW_NO_BLOCK;
  b->GetStartRecord(out);
  return BlockAnswer(b->Record());
}

// Moves the block walk as well: after number 4, GetNextBlock goes on with 5. A negative number is
// taken as 0.
short CR12Drawing::GetBlockAt(short number, CDB_STARTBLOCK_ENTITY_type* out) {
  if (!out) return KDW_FAIL;
  if (!TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  // Straight to the block; a number past the list is refused rather than
  // answered with an empty record.
  CR12Block* b = m_blocks->Seek(number);
  if (!b) return m_lastError = KDW_ERR_NO_BLOCK, KDW_FAIL;
  b->GetStartRecord(out);
  return 0;
}

short CR12Drawing::GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* out) {
  if (!TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  CR12Block* b = m_blocks->Current();
  if (!b) return m_lastError = KDW_ERR_NO_BLOCK, KDW_FAIL;
  b->GetStartRecord(out);
  return BlockAnswer(b->Record());
}

// The entity list of block b (-1 the section); -123/-133 with the error.
namespace {
struct ListOf {
  CR12EntityList* list;
  int32_t fail;
};
}  // namespace

// Declares `list` in the calling method and returns from that method on failure, so a block number
// `b` must be in scope. The block expression is evaluated only when b is not -1; `result` casts
// the error to the method's return type. A deleted block is told from a missing one by its answer.
#define KDW_BLOCK_LIST(blockObject, result)                            \
  CR12EntityList* list = nullptr;                                      \
  if (b == -1) {                                                       \
    list = m_entities;                                                 \
  } else {                                                             \
    CR12Block* blk = (blockObject);                                    \
    if (!blk) return m_lastError = KDW_ERR_NO_BLOCK, result(KDW_FAIL); \
    if (!blk->Entities() || (blk->Record()->flags & 0x80))             \
      return m_lastError = KDW_ERR_NO_ENTITY, result(KDW_NO_ENTITY);   \
    list = blk->Entities();                                            \
  }

#define AS32(x) int32_t(x)
#define AS16(x) short(x)

int32_t CR12Drawing::FirstEntity(short b) {
  if (!BodyLoaded() && !TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  // Makes the block current for the NextEntity and GetCurrentEntity calls that follow; they take
  // no block number.
  SetCurrentBlock(b);
  KDW_BLOCK_LIST(m_blocks->GetAt(b), AS32)
  if (!list->First()) return KDW_NO_ENTITY;
  return PackId(b, 0);
}

int32_t CR12Drawing::NextEntity() {
  if (!BodyLoaded() && !TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  int16_t b = m_currentBlockNumber;
  KDW_BLOCK_LIST(m_blocks->GetAt(b), AS32)
  // Past the end the index stays advanced: every further call ends too.
  if (list->GetIndex() >= list->Count()) return KDW_NO_ENTITY;
  if (!list->MoveNext()) return KDW_NO_ENTITY;
  return PackId(b, list->GetIndex());
}

// The record gets copies of its own; the caller releases them with KDW_FreeEntityCopy. The cursor
// is not moved, so repeated calls give the same entity.
int32_t CR12Drawing::GetCurrentEntity(CDB_ENTITY* record) {
  if (!BodyLoaded() && !TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  int16_t b = m_currentBlockNumber;
  KDW_BLOCK_LIST(m_currentBlock, AS32)
  CR12Entity* e = list->GetCurrent();
  if (!e) return KDW_NO_ENTITY;
  e->CopyOut(record);
  return PackId(b, list->GetIndex());
}

// Counts above 16 bits are capped: 40000 entities answer 32767. To visit them all, walk with
// NextEntity, whose ids carry the full index.
short CR12Drawing::EntityCount(short b) {
  if (!TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  if (b == -1) return Short16(m_entities->Count());
  CR12Block* blk = m_blocks->GetAt(b);
  if (!blk) return m_lastError = KDW_ERR_NO_BLOCK, KDW_FAIL;
  if (blk->Record()->flags & 0x80) return 0;
  return blk->Entities() ? Short16(blk->Entities()->Count()) : short(0);
}

// Moves the shared cursor, so NextEntity goes on from this entity. For the section's entity 70000
// the answer is capped at 32767 and tells success, not the index.
short CR12Drawing::GotoEntity(int32_t id) {
  if (!TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  int16_t b;
  int32_t i;
  UnpackId(id, &b, &i);
  SetCurrentBlock(b);
  KDW_BLOCK_LIST(m_currentBlock, AS16)
  if (!list->SetCurrent(i)) return KDW_FAIL;
  return Short16(i);
}

// Looks the block up directly and leaves the current block as it is, unlike GotoEntity.
short CR12Drawing::GetEntity(int32_t id, CDB_ENTITY* record) {
  if (!TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, KDW_FAIL;
  int16_t b;
  int32_t i;
  UnpackId(id, &b, &i);
  KDW_BLOCK_LIST(m_blocks->GetAt(b), AS16)
  CR12Entity* e = list->GetAt(i);
  if (!e) return m_lastError = KDW_ERR_NO_ENTITY, KDW_FAIL;
  e->CopyOut(record);
  return Short16(i);
}

// Does not start the loading as the block and entity calls do. The chain is filled while entities
// are read, so one of those calls has to come first.
int CR12Drawing::GetFirstViewport(CDB_ENTITY* record) {
  CR12EntViewport* v = m_viewports.First();
  if (!v) return 0;
  v->CopyOut(record);
  return 1;
}

int CR12Drawing::GetNextViewport(CDB_ENTITY* record) {
  CR12EntViewport* v = m_viewports.Next();
  if (!v) return 0;
  v->CopyOut(record);
  return 1;
}

// The cursor points into the record's own data and copies nothing. The record must not be released
// before the walk over its values is finished.
short CR12Drawing::GetEED(CDB_ENTITY* record, CDB_EED_type* eed) {
  if (!record || !eed) return m_lastError = KDW_ERR_BAD_ARGUMENT, KDW_FAIL;
  eed->data = record->common.eed;
  eed->size = record->common.eed_size;
  eed->position = 0;
  return 0;
}

// The reader object lives for one call; the place reached is kept in eed->position alone, so
// several cursors can be used side by side. The reader's -1 for no application is answered as -6.
short CR12Drawing::GetFirstAppid(CDB_EED_type* eed) {
  if (!eed) return m_lastError = KDW_ERR_BAD_ARGUMENT, KDW_FAIL;
  CR12Eed r(eed->data, eed->size, this);
  r.SetCursor(eed->position);
  int16_t a = r.FirstApp();
  eed->position = r.Cursor();
  return a == -1 ? short(-6) : a;
}

short CR12Drawing::GetNextAppid(CDB_EED_type* eed) {
  if (!eed) return m_lastError = KDW_ERR_BAD_ARGUMENT, KDW_FAIL;
  CR12Eed r(eed->data, eed->size, this);
  r.SetCursor(eed->position);
  int16_t a = r.NextApp();
  eed->position = r.Cursor();
  return a == -1 ? short(-6) : a;
}

short CR12Drawing::GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value) {
  if (!eed) return m_lastError = KDW_ERR_BAD_ARGUMENT, KDW_FAIL;
  eed->position = 0;
  return GetNextValue(eed, value);
}

short CR12Drawing::GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value) {
  if (!eed || !value) return m_lastError = KDW_ERR_BAD_ARGUMENT, KDW_FAIL;
  CR12Eed r(eed->data, eed->size, this);
  r.SetCursor(eed->position);
  int16_t k;
  // At the end the position is left unchanged, so a further call starts from the same place.
  if (!r.NextItem(&k, value)) return -6;
  eed->position = r.Cursor();
  return k;
}

CDB_HEADER_type* CR12Drawing::GetAllVars() { return m_header->GetRecord(); }

// A reference is returned, so the text is kept in a member; it is taken anew from the header at
// each call.
CString& CR12Drawing::GetAcadVersion() {
  m_version = m_header->GetRecord()->acadver;
  return m_version;
}

short CR12Drawing::GetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  if (!name || !value) {
    m_lastError = KDW_ERR_BAD_ARGUMENT;
    return KDW_FAIL;
  }
  return m_header->LookupVariable(name, value);
}

// ---------------------------------------------------------------- tables

namespace {
// A record of another kind than its table is never handed out as one of
// the table's: its data is of another size.
template <class R>
R* RecordAt(CR12Table* t, int i) {
  // The range is checked before the cast: 65536 would otherwise become 0 and answer the first
  // record.
  CR12TableRecord* r = i >= -32768 && i <= 32767 ? t->GetAt(int16_t(i)) : nullptr;
  return r && r->Kind() == t->Kind() ? static_cast<R*>(r->Data()) : nullptr;
}
}  // namespace

int CR12Drawing::GetLayerTableCount() { return m_tables[KDW_R12_LAYER]->Count(); }
// This and the getters below hand out the table's own data, not a copy. What is changed through
// the pointer changes the drawing, and null means no record at the index or one of another kind.
CDB_LAYER_TBL_type* CR12Drawing::GetLayerTable(int i) {
  return RecordAt<CDB_LAYER_TBL_type>(m_tables[KDW_R12_LAYER], i);
}
int CR12Drawing::GetLtypeTableCount() { return m_tables[KDW_R12_LTYPE]->Count(); }
CDB_LTYPE_TBL_type* CR12Drawing::GetLtypeTable(int i) {
  return RecordAt<CDB_LTYPE_TBL_type>(m_tables[KDW_R12_LTYPE], i);
}
int CR12Drawing::GetVportTableCount() { return m_tables[KDW_R12_VPORT]->Count(); }
CDB_VPORT_TBL_type* CR12Drawing::GetVportTable(int i) {
  return RecordAt<CDB_VPORT_TBL_type>(m_tables[KDW_R12_VPORT], i);
}
int CR12Drawing::GetStyleTableCount() { return m_tables[KDW_R12_STYLE]->Count(); }
CDB_STYLE_TBL_type* CR12Drawing::GetStyleTable(int i) {
  return RecordAt<CDB_STYLE_TBL_type>(m_tables[KDW_R12_STYLE], i);
}
int CR12Drawing::GetBlockTableCount() { return m_tables[KDW_R12_BLOCK]->Count(); }
CDB_BLOCK_TBL* CR12Drawing::GetBlockTable(int i) { return RecordAt<CDB_BLOCK_TBL>(m_tables[KDW_R12_BLOCK], i); }
int CR12Drawing::GetUcsTableCount() { return m_tables[KDW_R12_UCS]->Count(); }
CDB_UCS_TBL_type* CR12Drawing::GetUcsTable(int i) { return RecordAt<CDB_UCS_TBL_type>(m_tables[KDW_R12_UCS], i); }
int CR12Drawing::GetAppidTableCount() { return m_tables[KDW_R12_APPID]->Count(); }
CDB_APPID_TBL_type* CR12Drawing::GetAppidTable(int i) {
  return RecordAt<CDB_APPID_TBL_type>(m_tables[KDW_R12_APPID], i);
}
int CR12Drawing::GetDimstyleTableCount() { return m_tables[KDW_R12_DIMSTYLE]->Count(); }
CDB_DIMSTYLE_TBL_type* CR12Drawing::GetDimstyleTable(int i) {
  return RecordAt<CDB_DIMSTYLE_TBL_type>(m_tables[KDW_R12_DIMSTYLE], i);
}
int CR12Drawing::GetViewTableCount() { return m_tables[KDW_R12_VIEW]->Count(); }
CDB_VIEW_TBL_type* CR12Drawing::GetViewTable(int i) { return RecordAt<CDB_VIEW_TBL_type>(m_tables[KDW_R12_VIEW], i); }

// ---------------------------------------------------------------- engine

namespace {
CBaseDrawing* MakeR12(CLibDrawing* owner, int viewFlag) { return new CR12Drawing(owner, viewFlag); }
// The casts here and in OpenR12Dxf hold because the engine's drawings are made by MakeR12; a
// drawing of another class must not be passed in.
int OpenR12Dwg(CBaseDrawing* d, const char* path, CDB_OPEN_MODE mode) {
  return static_cast<CR12Drawing*>(d)->OpenDWG(path, mode);
}
int OpenR12Dxf(CBaseDrawing* d, const char* path, CDB_OPEN_MODE mode) {
  return static_cast<CR12Drawing*>(d)->OpenDXF(path, mode);
}
const KDW_DrawingEngine kR12Engine = {MakeR12, OpenR12Dwg, OpenR12Dxf};
}  // namespace

const KDW_DrawingEngine* KDW_R12Engine() { return &kR12Engine; }

void KDW_R12WalkAll(CR12Drawing& d) {
  // Every record copied out, its texts released, its data walked.
  auto take = [&](CDB_ENTITY& e) {
    CDB_EED_type cur;
    CDB_EED_VALUES v;
    if (d.GetEED(&e, &cur) == 0)
      while (d.GetNextValue(&cur, &v) >= 0) {
      }
    // Comes last, since `cur` reads the data that this releases.
    KDW_FreeEntityCopy(&e);
  };
  CDB_ENTITY e;
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity())
    if (d.GetCurrentEntity(&e) >= 0) take(e);
  CDB_STARTBLOCK_ENTITY_type b;
  short n = 0;
  // n goes up with each step, deleted blocks included, so it stays equal to the block's number in
  // the list. For a deleted block FirstEntity answers a negative value and the inner loop does not
  // run.
  for (short r = d.GetFirstBlock(&b); r >= 0; r = d.GetNextBlock(&b), ++n) {
    // These are the copies made by GetStartRecord; the next step overwrites the pointers, so they
    // are released first.
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    for (int32_t id = d.FirstEntity(n); id >= 0; id = d.NextEntity())
      if (d.GetCurrentEntity(&e) >= 0) take(e);
  }
  for (int r = d.GetFirstViewport(&e); r; r = d.GetNextViewport(&e)) KDW_FreeEntityCopy(&e);
}

// The type in the record tells which texts it holds, so it must still be the one that was copied
// out.
void KDW_FreeEntityCopy(CDB_ENTITY* e) { KDW_FreeEntityTexts(e, e->common.type); }

namespace kadwix_fuzz {

int R12DwgOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    CR12Drawing d(nullptr, 0);
    if (!d.OpenDWG(winpath::ToWindows(path).c_str(), CDB_OPEN_READ)) return;
    if (d.LoadDWG()) {
      CDB_VAR_VALUE_type v;
      d.GetVariableValue(const_cast<char*>("menu"), &v);
      for (int k = 0; k < KDW_R12_TABLES; ++k) d.GetTable(k)->Find("0");
      KDW_R12WalkAll(d);
      // Kept for after the walk, because it reads block 0 anew and puts it in place of the one in
      // the list.
      d.LoadBlock(0);
    }
    d.CloseDWGFile();
  });
  return 0;
}

int R12DxfOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    CR12Drawing d(nullptr, 0);
    if (!d.OpenDXF(winpath::ToWindows(path).c_str(), CDB_OPEN_READ)) return;
    // LoadDXF reads tables, header and body in one pass, so the walk finds everything in memory.
    if (d.LoadDXF()) KDW_R12WalkAll(d);
    d.CloseDWGFile();
  });
  return 0;
}

}  // namespace kadwix_fuzz
