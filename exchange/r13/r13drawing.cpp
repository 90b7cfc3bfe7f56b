#include "exchange/r13/r13drawing.h"

#include <algorithm>
#include <cstring>

#include "exchange/interface/drawingfile.h"
#include "platform/base/bytes.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

namespace {
char* Dup(const char* s) { return KDW_StrDup(s); }

uint32_t Le32(const unsigned char* p) { return bytes::Reader(p, 4).U32(); }
}  // namespace

// ---- Entity objects -----------------------------------------------------------

CR13Entity::CR13Entity(CR13Drawing* drawing) : m_drawing(drawing) {
  std::memset(static_cast<void*>(&m_record), 0, sizeof m_record);
}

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

CR13EntBlock::CR13EntBlock(CR13Drawing* drawing) : CR13Entity(drawing) { m_record.common.type = CDB_BLOCK; }

CR13EntBlock::CR13EntBlock(const CR13EntBlock& other) : CR13Entity(other.m_drawing) {
  m_record = other.m_record;
  TakeTexts(other.m_record.block);
  if (other.m_endblk) m_endblk = new CR13EntEndblk(*other.m_endblk);
}

CR13EntBlock::~CR13EntBlock() {
  FreeTexts();
  delete m_endblk;
}

void CR13EntBlock::SetEndblk(CR13EntEndblk* endblk) {
  if (endblk == m_endblk) return;
  delete m_endblk;
  m_endblk = endblk;
}

void CR13EntBlock::TakeTexts(const CDB_STARTBLOCK_ENTITY_type& from) {
  m_record.block.name = Dup(from.name);
  m_record.block.name2 = Dup(from.name2);
  m_record.block.xref_path = Dup(from.xref_path);
  // The handle is the object's own text as well.
  m_record.block.handle = Dup(from.handle);
}

void CR13EntBlock::FreeTexts() {
  delete[] m_record.block.name;
  delete[] m_record.block.name2;
  delete[] m_record.block.xref_path;
  delete[] m_record.block.handle;
  m_record.block.name = m_record.block.name2 = m_record.block.xref_path = m_record.block.handle = nullptr;
}

const char* CR13EntBlock::GetName() const { return m_record.block.name ? m_record.block.name : ""; }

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

CR13EntEndblk::CR13EntEndblk(CR13Drawing* drawing) : CR13Entity(drawing) { m_record.common.type = CDB_ENDBLK; }

CR13EntEndblk::CR13EntEndblk(const CR13EntEndblk& other) : CR13Entity(other.m_drawing) {
  m_record.common = other.m_record.common;
  m_record.common.handle = nullptr;
  m_record.common.eed = nullptr;
  m_record.common.eed_size = 0;
}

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

// ---- DXF output -------------------------------------------------------------------

namespace {
// The groups of one entity, in the drawing's form (ASCII or binary).
struct Groups {
  CR13Drawing* d;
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

int CR13Entity::WriteDxf() { return 0; }

const char* CR13Entity::LayerName() const {
  const char* name = m_drawing->GetLayerNameAt(m_record.common.layer);
  // Layer 0 is in every drawing: an entity is never written on no layer.
  return name && name[0] ? name : "0";
}

int CR13EntBlock::WriteDxf() {
  const CDB_STARTBLOCK_ENTITY_type& b = m_record.block;
  Groups g{m_drawing};
  if (!g.Text(0, "BLOCK") || !g.Text(5, b.handle) || !g.Text(100, "AcDbEntity")) return 0;
  if (b.paperspace == 1 && !g.Short(67, 1)) return 0;
  return g.Text(8, LayerName()) && g.Text(100, "AcDbBlockBegin") && g.Text(2, b.name) && g.Short(70, b.flags) &&
         m_drawing->WriteDxfPoint3(b.base_point[0], b.base_point[1], b.base_point[2], 10) && g.Text(3, b.name2) &&
         g.Text(1, "");
}

int CR13EntEndblk::WriteDxf() {
  const CDB_COMMON_ENTITY_type& c = m_record.common;
  Groups g{m_drawing};
  if (!g.Text(0, "ENDBLK") || !g.Text(5, c.handle) || !g.Text(100, "AcDbEntity")) return 0;
  if (c.paperspace == 1 && !g.Short(67, 1)) return 0;
  return g.Text(8, LayerName()) && g.Text(100, "AcDbBlockEnd");
}

int CR13EntityList::WriteDxf(int inBlock) {
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    auto* e = static_cast<CR13Entity*>(m_list.GetNext(pos));
    if (!inBlock && e->Record().common.type == CDB_ENDBLK) return 1;
    if (!e->WriteDxf()) return 0;
  }
  return 1;
}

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
    if (last) return 1;
  }
  // A definition without its ENDBLK still ends in the file.
  if (m_block->GetEndblk()) return m_block->GetEndblk()->WriteDxf();
  CR13EntEndblk closing(m_drawing);
  closing.Record().common.layer = m_block->Record().common.layer;
  return closing.WriteDxf();
}

int CR13BlockList::WriteDxf() {
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    if (!static_cast<CR13Block*>(m_list.GetNext(pos))->WriteDxf()) return 0;
  }
  return Groups{m_drawing}.Text(0, "ENDSEC");
}

// ---- The viewport chain -------------------------------------------------------------

void CR13EntityChain::Append(CR13Entity* entity) {
  if (!entity) return;
  entity->m_chainNext = nullptr;
  entity->m_chainPrev = m_tail;
  if (!m_head) {
    m_head = m_current = entity;
  } else {
    m_tail->m_chainNext = entity;
  }
  m_tail = entity;
}

CR13Entity* CR13EntityChain::First() { return m_current = m_head; }

CR13Entity* CR13EntityChain::Next() { return m_current = m_current ? m_current->m_chainNext : nullptr; }

// ---- Lists and blocks -----------------------------------------------------------

CR13EntityList::~CR13EntityList() {
  while (!m_list.IsEmpty()) delete m_list.RemoveHead();
}

CR13Entity* CR13EntityList::GetAt(int index) const {
  POSITION pos = m_list.FindIndex(index);
  return pos ? static_cast<CR13Entity*>(const_cast<CObList&>(m_list).GetAt(pos)) : nullptr;
}

CR13Block::CR13Block(CR13Drawing* drawing)
    : m_drawing(drawing),
      m_block(new CR13EntBlock(drawing)),
      m_entities(new CR13EntityList(drawing)),
      m_handle1(nullptr),
      m_handle2(nullptr) {}

CR13Block::CR13Block(CR13Drawing* drawing, const CR13EntBlock& block, const char* handle1, const char* handle2)
    : m_drawing(drawing),
      m_block(new CR13EntBlock(block)),
      m_entities(nullptr),
      m_handle1(Dup(handle1)),
      m_handle2(Dup(handle2)) {}

CR13Block::~CR13Block() {
  delete m_block;
  delete m_entities;
  delete[] m_handle1;
  delete[] m_handle2;
}

CR13BlockList::~CR13BlockList() {
  while (!m_list.IsEmpty()) delete m_list.RemoveHead();
}

CR13Block* CR13BlockList::GetAt(short index) const {
  if (index < 0 || index >= m_list.GetCount()) return nullptr;
  POSITION pos = m_list.FindIndex(index);
  return static_cast<CR13Block*>(const_cast<CObList&>(m_list).GetAt(pos));
}

short CR13BlockList::Find(const char* name) const {
  if (!name) return -2;
  short i = 0;
  CObList& list = const_cast<CObList&>(m_list);
  for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
    CR13Block* b = static_cast<CR13Block*>(list.GetNext(pos));
    if (sjis::CompareNoCase(b->GetBlockEntity()->GetName(), name) == 0) return i;
  }
  return -2;
}

int CR13BlockList::FindObjectData() {
  CR13DrawingFile* f = m_drawing->GetInFile();
  if (!f) return 0;
  unsigned char head[256];
  if (!f->SetPos(0, 0) || !f->Read(head, sizeof head) || f->GetPos() != int32_t(sizeof head)) return 0;
  m_fileNumber = static_cast<int32_t>(Le32(head + 44));
  if (head[21] == 3) {
    if (m_drawing->m_knownObjectData < 0) return 0;
    m_drawing->m_objectData = m_drawing->m_knownObjectData;
  } else {
    int32_t at = static_cast<int32_t>(Le32(head + 53));
    unsigned char block[256];
    if (at < 0 || !f->SetPos(at, 0) || !f->Read(block, sizeof block) || f->GetPos() != at + int32_t(sizeof block))
      return 0;
    m_drawing->m_objectData = static_cast<int32_t>(Le32(block + 16));
  }
  if (m_drawing->m_objectData < 0 || m_drawing->m_objectData >= f->GetFileLength()) return 0;
  return f->SetPos(m_drawing->m_objectData, 0);
}

// ---- The drawing ------------------------------------------------------------------

CR13Drawing::CR13Drawing(CLibDrawing* owner, int viewFlag) : CBaseDrawing(viewFlag), m_blocks(new CR13BlockList(this)) {
  m_owner = owner;
  // Its binary DXF is the R13 form.
  SetWideDxfCodes(1);
}

CR13Drawing::CR13Drawing(CLibDrawing* owner, int viewFlag, int xref) : CR13Drawing(owner, viewFlag) {
  SetXrefFlag(xref);
}

CR13Drawing::~CR13Drawing() {
  CloseInput();
  delete m_blocks;
  delete[] m_fileName;
}

void CR13Drawing::SetInFile(CR13DrawingFile* file) {
  CloseInput();
  m_inFile = file;
}

int CR13Drawing::CloseInput() {
  if (!m_inFile) return 0;
  m_inFile->CloseFile();
  delete m_inFile;
  m_inFile = nullptr;
  return 1;
}

namespace {

bool In(int c, int lo, int hi) { return c >= lo && c <= hi; }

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
  int c = int16_t(uint16_t(b[0] | b[1] << 8));
  if (c == 255) {
    if (!ReadBytes(f, b, 2)) return 0;
    c = int16_t(uint16_t(b[0] | b[1] << 8));
  }
  *code = short(c);
  value[0] = 0;
  if (c == 1004 || c == 310) {
    unsigned char n;
    if (!ReadBytes(f, &n, 1)) return 0;
    value[0] = char(n);
    if (!ReadBytes(f, value + 1, n)) return 0;
    value[1 + n] = 0;
    return 1;
  }
  if (In(c, 10, 58) || In(c, 140, 147) || In(c, 210, 230) || In(c, 1010, 1042)) {
    if (!ReadBytes(f, b, 8)) return 0;
    // Seventeen digits: the text gives back the very double of the file.
    KDW_FormatRealDigits(bytes::Reader(b, 8).F64(), 17, value);
    return 1;
  }
  if (In(c, 90, 99) || c == 1071) {
    if (!ReadBytes(f, b, 4)) return 0;
    crt_snprintf(value, 16, "%d", bytes::Reader(b, 4).I32());
    return 1;
  }
  if (In(c, 62, 78) || In(c, 170, 178) || In(c, 270, 275) || In(c, 280, 289) || c == 1070) {
    if (!ReadBytes(f, b, 2)) return 0;
    crt_snprintf(value, 16, "%d", bytes::Reader(b, 2).I16());
    return 1;
  }
  return f->ReadZeroText(value, kDxfValueSize);
}

}  // namespace

int CR13Drawing::ReadDxfGroup(short* code, char* value) {
  if (!m_inFile || !code || !value) return 0;
  if (m_fileKind == KDW_FILE_ASCII_DXF) return KDW_ReadDxfGroupAscii(m_inFile, code, value);
  return m_fileKind == KDW_FILE_BINARY_DXF ? ReadR13BinaryGroup(m_inFile, code, value) : 0;
}

const char* CR13Drawing::FindAppidHandle(const char*) { return nullptr; }
int CR13Drawing::GetAppidRecordCount() { return 0; }
const char* CR13Drawing::GetAppidHandleAt(int) { return nullptr; }
const char* CR13Drawing::GetAppidNameAt(int) { return nullptr; }
short CR13Drawing::FindLayerIndex(const char*) { return -1; }
short CR13Drawing::FindLayerIndexByHandle(const char*) { return -1; }
const char* CR13Drawing::GetLayerNameAt(int) { return nullptr; }

namespace {
const char* SkipZeros(const char* s) {
  while (*s == '0') ++s;
  return s;
}
}  // namespace

int CR13Drawing::FindAppidByHandle(const char* handle) {
  if (!handle) return -1;
  const char* want = SkipZeros(handle);
  const int n = GetAppidRecordCount();
  for (int i = 0; i < n; ++i) {
    const char* h = GetAppidHandleAt(i);
    if (h && sjis::CompareNoCase(SkipZeros(h), want) == 0) return i;
  }
  return -1;
}

int CR13Drawing::OpenDWG(const char* path, CDB_OPEN_MODE mode) {
  (void)path;
  (void)mode;
  if (m_inFile) {
    SetError(KDW_ERR_ALREADY_OPEN);
    return 0;
  }
  SetError(KDW_ERR_RELEASE);
  return 0;
}

int CR13Drawing::OpenDXF(const char* path, CDB_OPEN_MODE mode) {
  (void)path;
  (void)mode;
  if (m_inFile) {
    SetError(KDW_ERR_ALREADY_OPEN);
    return 0;
  }
  SetError(KDW_ERR_NOT_DRAWING);
  return 0;
}

// A drawing that never opened a file answers every request with a failure.
int CR13Drawing::CloseDWGFile() {
  return CloseInput();
}

int CR13Drawing::LoadDWG() {
  return Refuse(0);
}

int CR13Drawing::LoadDXF() {
  return Refuse(0);
}

int CR13Drawing::PrepareForView() {
  return 1;
}

CDB_HEADER_type*CR13Drawing::GetAllVars() {
  return Refuse(nullptr);
}

void CR13Drawing::LoadEntities() {
  SetError(KDW_ERR_NOT_DRAWING);
}

CDB_STARTBLOCK_ENTITY_type*CR13Drawing::LoadBlock(int block) {
  (void)block;
  return Refuse(nullptr);
}

int CR13Drawing::GetLayerTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_LAYER_TBL_type*CR13Drawing::GetLayerTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetLtypeTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_LTYPE_TBL_type*CR13Drawing::GetLtypeTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetVportTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_VPORT_TBL_type*CR13Drawing::GetVportTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetStyleTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_STYLE_TBL_type*CR13Drawing::GetStyleTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetBlockTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_BLOCK_TBL*CR13Drawing::GetBlockTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetUcsTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_UCS_TBL_type*CR13Drawing::GetUcsTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetAppidTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_APPID_TBL_type*CR13Drawing::GetAppidTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetDimstyleTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_DIMSTYLE_TBL_type*CR13Drawing::GetDimstyleTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetMLineStyleTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_MLINESTYLE_TBL_type*CR13Drawing::GetMLineStyleTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

int CR13Drawing::GetViewTableCount() {
  return Refuse(KDW_FAIL);
}

CDB_VIEW_TBL_type*CR13Drawing::GetViewTable(int i) {
  (void)i;
  return Refuse(nullptr);
}

short CR13Drawing::GetFirstBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  (void)block;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::GetNextBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  (void)block;
  return Refuse(short(KDW_FAIL));
}

int32_t CR13Drawing::FirstEntity(short block) {
  (void)block;
  return Refuse(KDW_FAIL);
}

int32_t CR13Drawing::NextEntity() {
  return Refuse(KDW_FAIL);
}

int32_t CR13Drawing::GetCurrentEntity(CDB_ENTITY* record) {
  (void)record;
  return Refuse(KDW_FAIL);
}

short CR13Drawing::EntityCount(short block) {
  (void)block;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::GotoEntity(int32_t id) {
  (void)id;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::GetEntity(int32_t id, CDB_ENTITY* record) {
  (void)id;
  (void)record;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::GetCurrentBlock(CDB_STARTBLOCK_ENTITY_type* block) {
  (void)block;
  return Refuse(short(KDW_FAIL));
}

int CR13Drawing::TriggerLoading() {
  return Refuse(0);
}

int CR13Drawing::GetFirstViewport(CDB_ENTITY* record) {
  (void)record;
  return Refuse(0);
}

int CR13Drawing::GetNextViewport(CDB_ENTITY* record) {
  (void)record;
  return Refuse(0);
}

char*CR13Drawing::GetFileName() {
  return m_fileName;
}

short CR13Drawing::GetEED(CDB_ENTITY* record, CDB_EED_type* eed) {
  (void)record;
  (void)eed;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::GetFirstAppid(CDB_EED_type* eed) {
  (void)eed;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::GetNextAppid(CDB_EED_type* eed) {
  (void)eed;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::GetFirstValue(CDB_EED_type* eed, CDB_EED_VALUES* value) {
  (void)eed;
  (void)value;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::GetNextValue(CDB_EED_type* eed, CDB_EED_VALUES* value) {
  (void)eed;
  (void)value;
  return Refuse(short(KDW_FAIL));
}

CString&CR13Drawing::GetAcadVersion() {
  return m_version;
}

short CR13Drawing::GetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  (void)name;
  (void)value;
  return Refuse(short(KDW_FAIL));
}

int CR13Drawing::IsAnyPaperSpace() {
  return Refuse(0);
}

int CR13Drawing::ResolveXREF(int block) {
  (void)block;
  return Refuse(0);
}

int CR13Drawing::GetXrefPath(short block, char* path) {
  (void)block;
  (void)path;
  return Refuse(0);
}

int CR13Drawing::LayerTableDelete(short i) {
  (void)i;
  return Refuse(0);
}

int CR13Drawing::LineTypeTableDelete(short i) {
  (void)i;
  return Refuse(0);
}

int CR13Drawing::StyleTableDelete(short i) {
  (void)i;
  return Refuse(0);
}

int CR13Drawing::VportTableDelete(short i) {
  (void)i;
  return Refuse(0);
}

int CR13Drawing::ViewTableDelete(short i) {
  (void)i;
  return Refuse(0);
}

int CR13Drawing::UCSTableDelete(short i) {
  (void)i;
  return Refuse(0);
}

int CR13Drawing::AppidTableDelete(short i) {
  (void)i;
  return Refuse(0);
}

int CR13Drawing::DimStyleTableDelete(short i) {
  (void)i;
  return Refuse(0);
}

short CR13Drawing::LayerTableAdd(CDB_LAYER_TBL_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::LineTypeTableAdd(CDB_LTYPE_TBL_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::StyleTableAdd(CDB_STYLE_TBL_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::VportTableAdd(CDB_VPORT_TBL_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::ViewTableAdd(CDB_VIEW_TBL_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::UCSTableAdd(CDB_UCS_TBL_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::AppidTableAdd(CDB_APPID_TBL_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::DimStyleTableAdd(CDB_DIMSTYLE_TBL_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::LayerTableModify(short i, CDB_LAYER_TBL_type* r) {
  (void)i;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::LineTypeTableModify(short i, CDB_LTYPE_TBL_type* r) {
  (void)i;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::StyleTableModify(short i, CDB_STYLE_TBL_type* r) {
  (void)i;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::VportTableModify(short i, CDB_VPORT_TBL_type* r) {
  (void)i;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::ViewTableModify(short i, CDB_VIEW_TBL_type* r) {
  (void)i;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::UCSTableModify(short i, CDB_UCS_TBL_type* r) {
  (void)i;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::AppidTableModify(short i, CDB_APPID_TBL_type* r) {
  (void)i;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::DimStyleTableModify(short i, CDB_DIMSTYLE_TBL_type* r) {
  (void)i;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::SetAllVariables(CDB_HEADER_type* header) {
  (void)header;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::SaveAsDWG(const char* path) {
  (void)path;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::SaveAsDXF(const char* path, int binary) {
  (void)path;
  (void)binary;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::Save() {
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::BlockAdd(CDB_STARTBLOCK_ENTITY_type* block) {
  (void)block;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::BlockTableAdd(CDB_BLOCK_TBL* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::BlockModify(short block, CDB_STARTBLOCK_ENTITY_type* r) {
  (void)block;
  (void)r;
  return Refuse(short(KDW_FAIL));
}

int CR13Drawing::BlockTableModify(short i, CDB_BLOCK_TBL* r) {
  (void)i;
  (void)r;
  return Refuse(0);
}

short CR13Drawing::BlockDefault(CDB_STARTBLOCK_ENTITY_type* r) {
  (void)r;
  return Refuse(short(KDW_FAIL));
}

int32_t CR13Drawing::EntityAdd(short block, CDB_ENTITY* record) {
  (void)block;
  (void)record;
  return Refuse(KDW_FAIL);
}

short CR13Drawing::EntityModify(int32_t id, CDB_ENTITY* record) {
  (void)id;
  (void)record;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::EntityDelete(int32_t id) {
  (void)id;
  return Refuse(short(KDW_FAIL));
}

short CR13Drawing::EntityDeleteCurrent() {
  return Refuse(short(KDW_FAIL));
}

int CR13Drawing::SetVariableValue(char* name, CDB_VAR_VALUE_type* value) {
  (void)name;
  (void)value;
  return Refuse(0);
}
