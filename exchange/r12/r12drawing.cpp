#include "exchange/r12/r12drawing.h"

#include <cstring>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/shapetable.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

enum : short { KDW_ERR_SEEK = -403, KDW_ERR_NOT_OPEN = -406, KDW_ERR_CLOSE = -407 };

bool Is(const char* value, const char* word) { return sjis::CompareNoCase(value, word) == 0; }

// The class library's open flags of a mode: DWG binary, DXF without it.
UINT DwgFlags(CDB_OPEN_MODE mode) {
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
  m_header = new CR12Header(this);
  // Created in the kinds' order 0, 1, 3, 6, 4, 5, 7, 9, 8, 2.
  for (int kind : {0, 1, 3, 6, 4, 5, 7, 9, 8, 2}) m_tables[kind] = new CR12Table(this, int16_t(kind));
  m_handle = -1;
  m_drawingFile = nullptr;
  m_shapeTable->OpenControlShapes();
}

CR12Drawing::~CR12Drawing() {
  // The entities, the tables in the order BLOCK, LAYER, LTYPE, VPORT, VIEW, UCS, APPID,
  // VX, DIMSTYLE, STYLE; then the header.
  delete m_entities;
  for (int kind : {0, 1, 3, 6, 4, 5, 7, 9, 8, 2}) delete m_tables[kind];
  delete m_header;
  if (!m_xrefFlag) ReleaseShapeTable();
  // An input file still open is the owner's to close; it is not leaked.
  if (m_input) {
    m_input->CloseFile();
    delete m_input;
  }
}

int CR12Drawing::SetVersionWord(const char* text) {
  if (!m_input || !text) return 0;
  size_t n = std::min<size_t>(6, std::strlen(text));
  std::memset(m_input->m_version, 0, sizeof m_input->m_version);
  std::memcpy(m_input->m_version, text, n);
  return 1;
}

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
  const int32_t length = m_input->GetFileLength();
  if (length != 0) {
    auto fail = [this](short error) {
      CloseDWGFile();
      m_lastError = error;
      return 0;
    };
    m_input->Rewind();
    if (!m_input->Read(m_input->m_version, 6) || m_input->GetPos() != 6) return fail(KDW_ERR_READ);
    if (std::memcmp(m_input->m_version, "AC1009", 6) != 0) return fail(KDW_ERR_RELEASE);
    if (length - 150 < 0) return fail(KDW_ERR_NOT_DRAWING);
    m_input->SetPos(length - 150, 0);
    if (!m_input->Read(m_input->m_trailer, 128) || m_input->GetPos() != length - 22) return fail(KDW_ERR_READ);
    if (!m_input->Rewind()) return fail(KDW_ERR_SEEK);
  }
  m_fileKind = KDW_FILE_DWG;
  return 1;
}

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

int CR12Drawing::CheckDxfVersion() {
  m_input->Rewind();
  short code;
  char v[4][kDxfValueSize];
  for (auto& g : v)
    if (!KDW_ReadDxfGroup(m_input, KDW_FILE_ASCII_DXF, &code, g)) return 0;
  if (!Is(v[0], "SECTION") || !Is(v[1], "HEADER") || !Is(v[3], "AC1009")) return 0;
  m_input->Rewind();
  return 1;
}

int CR12Drawing::CheckBinaryDxfVersion() {
  m_input->SetPos(sizeof KDW_BinaryDxfSentinel, 0);
  short code;
  char value[kDxfValueSize];
  for (int i = 0; i < 4; ++i)
    if (!KDW_ReadDxfGroup(m_input, KDW_FILE_BINARY_DXF, &code, value)) return 0;
  if (!Is(value, "AC1009")) return 0;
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
    m_fileKind = KDW_FILE_ASCII_DXF;
    if (!CheckDxfVersion()) {
      m_fileKind = KDW_FILE_NONE;
      CloseDWGFile();
      m_lastError = KDW_ERR_NOT_DRAWING;
      return 0;
    }
  } else {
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
  return 1;
}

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
  if (m_fileKind == KDW_FILE_ASCII_DXF || m_fileKind == KDW_FILE_BINARY_DXF) return LoadDXF();
  if (!m_tablesLoaded) {
    if (!LoadDwgTables()) return 0;
    m_tablesLoaded = 1;
  }
  if (!m_xrefFlag && !m_headerLoaded && !LoadHeader()) return 0;
  return 1;
}

int CR12Drawing::LoadDwgTables() {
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

int CR12Drawing::NextGroup(short* code, char* value) {
  if (m_input && KDW_ReadDxfGroup(m_input, m_fileKind, code, value)) return 1;
  m_lastError = KDW_ERR_DXF_READ;
  return 0;
}

int CR12Drawing::LoadDXF() {
  if (m_tablesLoaded && m_headerLoaded) return 1;
  if (m_fileKind != KDW_FILE_ASCII_DXF && m_fileKind != KDW_FILE_BINARY_DXF) return 0;
  short code;
  char value[kDxfValueSize];
  if (!NextGroup(&code, value)) return 0;
  // A file without blocks and entities ends at its EOF.
  while (!Is(value, "BLOCKS") && !Is(value, "ENTITIES") && !Is(value, "EOF")) {
    if (!m_xrefFlag && Is(value, "HEADER")) {
      if (!LoadHeader()) return 0;
    } else if (Is(value, "TABLES")) {
      if (!ReadDxfTables()) return 0;
    }
    if (!NextGroup(&code, value)) return 0;
  }
  if (!m_header->ResolveTableNames()) return 0;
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
  } kTables[] = {{"VPORT", KDW_R12_VPORT}, {"LAYER", KDW_R12_LAYER}, {"LTYPE", KDW_R12_LTYPE},
                 {"STYLE", KDW_R12_STYLE}, {"DIMSTYLE", KDW_R12_DIMSTYLE}, {"VIEW", KDW_R12_VIEW},
                 {"UCS", KDW_R12_UCS},     {"APPID", KDW_R12_APPID}};
  for (;;) {
    if (!NextGroup(&code, value)) return 0;
    if (Is(value, "ENDSEC")) break;
    for (const auto& t : kTables)
      if (Is(value, t.name)) {
        if (!m_tables[t.kind]->LoadDxf(value)) return 0;
        break;
      }
  }
  ResolveLayerLtypes();
  return 1;
}

void CR12Drawing::ResolveLayerLtypes() {
  CR12Table* layers = m_tables[KDW_R12_LAYER];
  for (int i = 0; i < layers->Count(); ++i) {
    CR12TableRecord* r = layers->GetAt(int16_t(i));
    const char* name = KDW_R12LayerLtypeName(r);
    if (!name) continue;
    auto* rec = static_cast<CDB_LAYER_TBL_type*>(r->Data());
    if (rec->ltype == -1) KDW_R12SetLayerLtype(r, m_tables[KDW_R12_LTYPE]->Find(name));
  }
}

int CR12Drawing::SkipSection() {
  short code;
  char value[kDxfValueSize];
  do {
    if (!NextGroup(&code, value)) return 0;
  } while (!Is(value, "ENDSEC"));
  return 1;
}

int CR12Drawing::ReadEntitiesSection() {
  // The entity classes read the section; until they do it is passed over.
  if (m_fileKind == KDW_FILE_DWG) return 1;
  return SkipSection();
}

int CR12Drawing::ReadBlocksSection() {
  if (m_fileKind == KDW_FILE_DWG) return 1;
  return SkipSection();
}

int CR12Drawing::LoadDxfBody() {
  if (m_entitiesLoaded && m_blocksLoaded) return 1;
  if (m_fileKind != KDW_FILE_ASCII_DXF && m_fileKind != KDW_FILE_BINARY_DXF) return 0;
  short code;
  char value[kDxfValueSize];
  sjis::CopyBounded(value, sizeof value, m_sectionKeyword);
  if (!m_viewFlag) {
    while (!Is(value, "EOF")) {
      if (Is(value, "BLOCKS") && !ReadBlocksSection()) return 0;
      if (Is(value, "ENTITIES") && !ReadEntitiesSection()) return 0;
      if (!NextGroup(&code, value)) return 0;
    }
  } else {
    while (!Is(value, "ENTITIES") && !Is(value, "EOF")) {
      if (Is(value, "BLOCKS") && !ReadBlocksSection()) return 0;
      if (!NextGroup(&code, value)) return 0;
    }
  }
  m_entitiesLoaded = m_blocksLoaded = 1;
  return 1;
}

int CR12Drawing::LoadDwgBody() {
  if (!m_entitiesLoaded) {
    if (!ReadEntitiesSection()) return 0;
    m_entitiesLoaded = 1;
  }
  if (!m_blocksLoaded) {
    if (!ReadBlocksSection()) return 0;
    m_blocksLoaded = 1;
  }
  return 1;
}

int CR12Drawing::TriggerLoading() {
  if (m_fileKind == KDW_FILE_DWG) return LoadDwgBody();
  if (m_fileKind == KDW_FILE_ASCII_DXF || m_fileKind == KDW_FILE_BINARY_DXF) return LoadDxfBody();
  return 0;
}

void CR12Drawing::LoadEntities() { ReadEntitiesSection(); }

CDB_STARTBLOCK_ENTITY_type* CR12Drawing::LoadBlock(int block) {
  if (m_fileKind == KDW_FILE_DWG && block >= GetBlockTableCount()) return nullptr;
  // The block objects come with the entity readers.
  return nullptr;
}

CDB_HEADER_type* CR12Drawing::GetAllVars() { return m_header->GetRecord(); }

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
template <class R>
R* RecordAt(CR12Table* t, int i) {
  CR12TableRecord* r = i >= -32768 && i <= 32767 ? t->GetAt(int16_t(i)) : nullptr;
  return r ? static_cast<R*>(r->Data()) : nullptr;
}
}  // namespace

int CR12Drawing::GetLayerTableCount() { return m_tables[KDW_R12_LAYER]->Count(); }
CDB_LAYER_TBL_type* CR12Drawing::GetLayerTable(int i) { return RecordAt<CDB_LAYER_TBL_type>(m_tables[KDW_R12_LAYER], i); }
int CR12Drawing::GetLtypeTableCount() { return m_tables[KDW_R12_LTYPE]->Count(); }
CDB_LTYPE_TBL_type* CR12Drawing::GetLtypeTable(int i) { return RecordAt<CDB_LTYPE_TBL_type>(m_tables[KDW_R12_LTYPE], i); }
int CR12Drawing::GetVportTableCount() { return m_tables[KDW_R12_VPORT]->Count(); }
CDB_VPORT_TBL_type* CR12Drawing::GetVportTable(int i) { return RecordAt<CDB_VPORT_TBL_type>(m_tables[KDW_R12_VPORT], i); }
int CR12Drawing::GetStyleTableCount() { return m_tables[KDW_R12_STYLE]->Count(); }
CDB_STYLE_TBL_type* CR12Drawing::GetStyleTable(int i) { return RecordAt<CDB_STYLE_TBL_type>(m_tables[KDW_R12_STYLE], i); }
int CR12Drawing::GetBlockTableCount() { return m_tables[KDW_R12_BLOCK]->Count(); }
CDB_BLOCK_TBL* CR12Drawing::GetBlockTable(int i) { return RecordAt<CDB_BLOCK_TBL>(m_tables[KDW_R12_BLOCK], i); }
int CR12Drawing::GetUcsTableCount() { return m_tables[KDW_R12_UCS]->Count(); }
CDB_UCS_TBL_type* CR12Drawing::GetUcsTable(int i) { return RecordAt<CDB_UCS_TBL_type>(m_tables[KDW_R12_UCS], i); }
int CR12Drawing::GetAppidTableCount() { return m_tables[KDW_R12_APPID]->Count(); }
CDB_APPID_TBL_type* CR12Drawing::GetAppidTable(int i) { return RecordAt<CDB_APPID_TBL_type>(m_tables[KDW_R12_APPID], i); }
int CR12Drawing::GetDimstyleTableCount() { return m_tables[KDW_R12_DIMSTYLE]->Count(); }
CDB_DIMSTYLE_TBL_type* CR12Drawing::GetDimstyleTable(int i) {
  return RecordAt<CDB_DIMSTYLE_TBL_type>(m_tables[KDW_R12_DIMSTYLE], i);
}
int CR12Drawing::GetViewTableCount() { return m_tables[KDW_R12_VIEW]->Count(); }
CDB_VIEW_TBL_type* CR12Drawing::GetViewTable(int i) { return RecordAt<CDB_VIEW_TBL_type>(m_tables[KDW_R12_VIEW], i); }

// ---------------------------------------------------------------- engine

namespace {
CBaseDrawing* MakeR12(CLibDrawing* owner, int viewFlag) { return new CR12Drawing(owner, viewFlag); }
int OpenR12Dwg(CBaseDrawing* d, const char* path, CDB_OPEN_MODE mode) {
  return static_cast<CR12Drawing*>(d)->OpenDWG(path, mode);
}
int OpenR12Dxf(CBaseDrawing* d, const char* path, CDB_OPEN_MODE mode) {
  return static_cast<CR12Drawing*>(d)->OpenDXF(path, mode);
}
const KDW_DrawingEngine kR12Engine = {MakeR12, OpenR12Dwg, OpenR12Dxf};
}  // namespace

const KDW_DrawingEngine* KDW_R12Engine() { return &kR12Engine; }

namespace kadwix_fuzz {

int R12DwgOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    CR12Drawing d(nullptr, 0);
    if (!d.OpenDWG(winpath::ToWindows(path).c_str(), CDB_OPEN_READ)) return;
    if (d.LoadDWG()) {
      CDB_VAR_VALUE_type v;
      d.GetVariableValue(const_cast<char*>("menu"), &v);
      for (int k = 0; k < KDW_R12_TABLES; ++k) d.GetTable(k)->Find("0");
    }
    d.CloseDWGFile();
  });
  return 0;
}

int R12DxfOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& path) {
    CR12Drawing d(nullptr, 0);
    if (!d.OpenDXF(winpath::ToWindows(path).c_str(), CDB_OPEN_READ)) return;
    d.LoadDXF();
    d.CloseDWGFile();
  });
  return 0;
}

}  // namespace kadwix_fuzz
