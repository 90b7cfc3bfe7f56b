// Writing a drawing as DXF R13, R14 or R2000, ASCII or binary: the entry with
// the output file, the TABLES and BLOCKS sections, the OBJECTS section.
//
// The file is written under a temporary name beside its target, flushed to
// the disk and renamed over it only when every write succeeded; a failed
// save reports -418 "File write error" (the kept failure text names the
// file and the system's reason) and leaves an old file whole.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/api/eed.h"
#include "engine/api/registry.h"
#include "engine/dxf/dxf_entity_fields.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/dxf_records.h"
#include "engine/model/strings.h"

RWE_DxfWrite g_rweDxfWrite;

namespace {

// A drawing read from an R12 to R14 file, or made before R2000, has no
// layouts and no plot-style dictionary; R2000 output needs them (a layout
// dictionary of handle 0 makes the file unreadable), so they get their
// defaults first, as for a DWG R2000 write: Layout1 and Model.
}  // namespace

void RWE_DxfPrepareR2000Objects(CRweDrawing* d) {
  if (d->layouts.handle != 0) return;
  CRweHeader& h = d->header;
  if (!h.DICTNAMEDOBJECTS) return;
  h.DICTLAYOUTS = d->layouts.handle = d->NewHandle();
  if (!d->modelLayout) d->modelLayout = d->NewHandle();
  if (!d->firstPaperLayout) d->firstPaperLayout = d->NewHandle();
  if (!h.MSPACEBLOCK) h.MSPACEBLOCK = d->blocks.model.handle;
  if (!h.PSPACEBLOCK) h.PSPACEBLOCK = d->blocks.paper.handle;
  d->layouts.SetDefault();
  for (int32_t i = 0; i < d->layouts.count; ++i)
    if (CRweObject* l = d->layouts.GetRecord(i)) l->owner = h.DICTLAYOUTS;
  d->layouts.pair[1] = h.DICTNAMEDOBJECTS;
  d->blocks.paper.layout = d->layouts.GetRecordHandle(0);
  d->blocks.model.layout = d->modelLayout;
  if (!d->plotStyles.handle) {
    h.DICTPLOTSTYLES = d->plotStyles.handle = d->NewHandle();
    d->plotStyles.SetDefault();
    d->plotStyles.owner = d->plotStyles.reactor = h.DICTNAMEDOBJECTS;
    d->namedObjects.AddName("ACAD_PLOTSTYLENAME");
    d->namedObjects.AddHandle(h.DICTPLOTSTYLES);
  }
  if (!d->plotSettings.handle) {
    h.DICTPLOTSETTINGS = d->plotSettings.handle = d->NewHandle();
    d->plotSettings.owner = d->plotSettings.reactor = h.DICTNAMEDOBJECTS;
    d->namedObjects.AddName("ACAD_PLOTSETTINGS");
    d->namedObjects.AddHandle(h.DICTPLOTSETTINGS);
  }
  d->namedObjects.AddName("ACAD_LAYOUT");
  d->namedObjects.AddHandle(h.DICTLAYOUTS);
}

namespace {

// The failure text of a save that could not be written: the file and why.
int32_t WriteFailed(const char* path, int error) {
  std::string text = std::string("File write error: ") + path + ": " + std::strerror(error ? error : EIO);
  RWE_Registry().SetMessage(text.c_str());
  return RWE_FILE_WRITE_ERROR;
}

}  // namespace

void RWE_DxfWrite::IndexNames() {
  lastStyle = {0, nullptr, false};
  lastLtype = {0, nullptr, false};
  layerNames.Reset(drawing->layers.count);
  ltypeNames.Reset(drawing->ltypes.count);
  for (int32_t i = 0; i < drawing->layers.count; ++i)
    if (CRweObject* r = drawing->layers.GetRecord(i)) layerNames.Add(r->handle, NameOf(r->name, false));
  for (int32_t i = 0; i < drawing->ltypes.count; ++i)
    if (CRweObject* r = drawing->ltypes.GetRecord(i))
      ltypeNames.Add(r->handle, NameOf(r->name, r->name && RWE_StrCmpNoCase(r->name, "BYLAYER") == 0));
  CRweBlockTable& bt = drawing->blocks;
  blockRecords.Reset(bt.count + 2);
  blockRecords.Add(bt.model.handle, &bt.model);
  blockRecords.Add(bt.paper.handle, &bt.paper);
  for (int32_t i = 0; i < bt.count; ++i) blockRecords.Add(bt.records[i]->handle, bt.records[i]);
  auto records = [](const CRweSymbolTable& t, HandleIndex<CRweObject*>& index) {
    index.Reset(t.count);
    for (int32_t i = 0; i < t.count; ++i)
      if (CRweObject* r = t.GetRecord(i)) index.Add(r->handle, r);
  };
  records(drawing->appids, appRecords);
  records(drawing->layers, layerRecords);
}

namespace {
// The extended-data cursor's records of handles during a write.
CRweObject* WriteRecordOf(const CRweSymbolTable& t, RWE_HANDLE h) {
  RWE_DxfWrite& w = RWE_DxfOut();
  const RWE_DxfWrite::HandleIndex<CRweObject*>* index = &t == &w.drawing->appids   ? &w.appRecords
                                                        : &t == &w.drawing->layers ? &w.layerRecords
                                                                                   : nullptr;
  if (!index || index->empty()) return t.FindByHandle(h);
  CRweObject* const* r = index->Find(h);
  return r ? *r : nullptr;
}

// The cursor answers from the write's indexes until the write ends, however
// it ends; the records' pointers do not outlive it (the drawing may end).
struct WriteRecordFinder {
  WriteRecordFinder() { RWE_EedSetRecordFinder(WriteRecordOf); }
  ~WriteRecordFinder() {
    RWE_EedSetRecordFinder(nullptr);
    RWE_DxfOut().appRecords.Clear();
    RWE_DxfOut().layerRecords.Clear();
  }
};
}  // namespace

int32_t CRweDrawing::WriteDxf(const char* path, int32_t ver, int32_t binary) {
  int32_t target = (ver == 13 || ver == 14 || ver == 15) ? ver : header.DXFVERSION;
  if (target != 14 && target != 15) target = 13;
  if (ver == 15) {
    seed += 3;
    if (vports.count > 0 && vports.GetRecord(0)) vports.GetRecord(0)->handle = NewHandle();
  }
  saveFlags = target + (binary ? 100 : 0);
  if (!path) return RWE_INVALID_PARAMETER;
  RWE_SafeOutput file;
  if (!file.Create(path)) return RWE_UNABLE_TO_OPEN;
  RWE_DxfWrite& w = RWE_DxfOut();
  w.drawing = this;
  w.target = target;
  w.space = 0;
  w.out.Reset(file.Fd());
  w.out.SetBinary(binary != 0);
  CRweDrawing* was = RWE_CurrentDrawing();
  RWE_SetCurrentDrawing(this);
  if (target == 15) RWE_DxfPrepareR2000Objects(this);
  bool prepared = false;
  RWE_DxfLateEntities* late = RWE_DxfPrepareWriteLate(this, target, &prepared);
  // Every write hands out this drawing's anonymous dimension names afresh.
  dimNameCursor = 0;
  dimNameNumber = 1;
  bool ok = true;
  while (prepared) {
    w.late = late;
    w.IndexNames();
    w.out.WriteBehind();
    {
      WriteRecordFinder finder;
      WriteDxfSections();
    }
    w.late = nullptr;
    // Its records' pointers do not outlive the write (the drawing may end).
    w.blockRecords.Clear();
    ok = w.out.Flush();
    ok = w.out.Finish() && ok;
    const bool again = late && RWE_DxfLateFailed(late);
    RWE_DxfEndLate(late);
    late = nullptr;
    if (!again || !ok) break;
    // An entity of a space needs a new handle: the whole preparation, and
    // the file written again from its start. The dimension names handed
    // out stay; the rest of them follow on.
    prepared = RWE_DxfPrepareWrite(this, target);
    if (!prepared) break;
    if (::ftruncate(file.Fd(), 0) != 0 || ::lseek(file.Fd(), 0, SEEK_SET) != 0) {
      RWE_SetCurrentDrawing(was);
      return WriteFailed(path, errno);
    }
    w.out.Reset(file.Fd());
  }
  if (!prepared) {
    // A handle could not be stored: no file rather than one with handles
    // twice; the old file stays.
    RWE_DxfEndLate(late);
    RWE_SetCurrentDrawing(was);
    return RWE_DRAWING_CORRUPTED;
  }
  RWE_SetCurrentDrawing(was);
  if (!ok) return WriteFailed(path, w.out.ErrorNumber());
  if (!file.Commit()) return WriteFailed(path, file.ErrorNumber());
  return RWE_OK;
}

// --- groups ---

namespace {
CRweBitWriter& O() { return RWE_DxfOut().out; }
CRweDrawing* D() { return RWE_DxfOut().drawing; }
}  // namespace

namespace {
// A value in the form being written: the binary writer's call or the
// ASCII one's.
template <class Binary, class Ascii, class... V>
void InForm(Binary binary, Ascii ascii, V... v) {
  CRweBitWriter& o = O();
  if (o.IsBinary())
    (o.*binary)(v...);
  else
    (o.*ascii)(v...);
}
using W = CRweBitWriter;
}  // namespace

void CRweDrawing::WriteDxfCode(int code) { InForm(&W::PutBinaryCode, &W::PutAsciiInt, code); }
void CRweDrawing::WriteDxfString(const char* text) { InForm(&W::PutBinaryString, &W::PutAsciiLine, text); }
void CRweDrawing::WriteDxfChunk(const uint8_t* bytes, int count) {
  InForm(&W::PutBinaryChunk, &W::PutAsciiChunk, bytes, count);
}
void CRweDrawing::WriteDxfHandle(RWE_HANDLE handle) { InForm(&W::PutBinaryHandle, &W::PutAsciiHandle, handle); }
void CRweDrawing::WriteDxfInt8(int value) { InForm(&W::PutBinaryInteger, &W::PutAsciiInt, int64_t(int8_t(value))); }
void CRweDrawing::WriteDxfInt16(int value) { InForm(&W::PutBinaryInteger, &W::PutAsciiInt, int64_t(int16_t(value))); }
void CRweDrawing::WriteDxfInt32(int32_t value) { InForm(&W::PutBinaryInteger, &W::PutAsciiInt, int64_t(value)); }
void CRweDrawing::WriteDxfReal(double value) { InForm(&W::PutBinaryNumber, &W::PutAsciiReal, value); }

void CRweDrawing::WriteDxfPoint3(int base, double x, double y, double z) {
  CRweBitWriter& o = O();
  o.Real(base, x);
  o.Real(base + 10, y);
  o.Real(base + 20, z);
}

void CRweDrawing::WriteDxfPoint2(int base, double x, double y) {
  CRweBitWriter& o = O();
  o.Real(base, x);
  o.Real(base + 10, y);
}

void RWE_DxfWriteHexChunk(int code, const char* hex) {
  CRweBitWriter& o = RWE_DxfOut().out;
  if (!o.IsBinary()) {
    o.Text(code, hex);
    return;
  }
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
  };
  uint8_t bytes[255];
  int n = 0;
  bool any = false;
  for (const char* p = hex ? hex : ""; p[0] && p[1]; p += 2) {
    int hi = digit(p[0]), lo = digit(p[1]);
    if (hi < 0 || lo < 0) break;
    bytes[n++] = uint8_t(hi << 4 | lo);
    if (n == 255) {
      D()->WriteDxfCode(code);
      D()->WriteDxfChunk(bytes, n);
      n = 0;
      any = true;
    }
  }
  if (n > 0 || !any) {
    D()->WriteDxfCode(code);
    D()->WriteDxfChunk(bytes, n);
  }
}

// --- tables ---

namespace {

bool R2000() { return RWE_DxfOut().R2000(); }

}  // namespace

void CRweSymbolTable::WriteDxfTable(const char* name) {
  CRweSymbolTable& t = *this;
  CRweBitWriter& o = O();
  o.Literal(0, "TABLE");
  o.Text(2, name);
  RWE_DxfWriteFields<rwe_dxf_records::kTableHead>(t);
  o.Int16(70, RWE_StrCmpNoCase(name, "LTYPE") == 0 ? t.count - 2 : t.count);
  if (RWE_StrCmpNoCase(name, "DIMSTYLE") == 0 && R2000()) {
    auto& ds = static_cast<CRweDimStyleTable&>(t);
    int16_t own;
    std::memcpy(&own, ds.extra, sizeof own);
    o.Literal(100, "AcDbDimStyleTable");
    o.Int16(71, own);
    o.Handle(340, ds.second);
  }
  for (int32_t i = 0; i < t.count; ++i)
    if (CRweObject* r = t.GetRecord(i)) r->WriteDxf();
  o.Literal(0, "ENDTAB");
}

int32_t CRweVportTable::WriteDxf() {
  WriteDxfTable("VPORT");
  return 0;
}
int32_t CRweLtypeTable::WriteDxf() {
  WriteDxfTable("LTYPE");
  return 0;
}
int32_t CRweLayerTable::WriteDxf() {
  WriteDxfTable("LAYER");
  return 0;
}
int32_t CRweStyleTable::WriteDxf() {
  WriteDxfTable("STYLE");
  return 0;
}
int32_t CRweViewTable::WriteDxf() {
  WriteDxfTable("VIEW");
  return 0;
}
int32_t CRweUcsTable::WriteDxf() {
  WriteDxfTable("UCS");
  return 0;
}
int32_t CRweAppidTable::WriteDxf() {
  WriteDxfTable("APPID");
  return 0;
}
int32_t CRweDimStyleTable::WriteDxf() {
  WriteDxfTable("DIMSTYLE");
  return 0;
}

namespace {

// A record's type, the groups of its head and its own marker.
template <const auto& head = rwe_dxf_records::kRecordHead>
void RecordHead(const CRweObject* r, const char* type, const char* marker) {
  CRweBitWriter& o = O();
  o.Text(0, type);
  RWE_DxfWriteFields<head>(*r);
  o.Text(100, marker);
}

template <const auto& head = rwe_dxf_records::kRecordHead>
void RecordStart(const CRweObject* r, const char* type, const char* marker) {
  RecordHead<head>(r, type, marker);
  RWE_DxfWriteFields<rwe_dxf_records::kRecordName>(*r);
  RWE_DxfWriteFields<rwe_dxf_records::kRecordFlags>(*r);
}

}  // namespace

int32_t CRweVportRecord::WriteDxf() {
  if (flags == 16) flags = 0;
  RecordStart(this, "VPORT", "AcDbViewportTableRecord");
  RWE_DxfWriteFields<rwe_dxf_records::kVport>(*this);
  RWE_DxfWriteEed(this);
  return 0;
}

int32_t CRweLtypeRecord::WriteDxf() {
  using namespace rwe_dxf_records;
  RecordStart(this, "LTYPE", "AcDbLinetypeTableRecord");
  RWE_DxfWriteFields<kLtype>(*this);
  RWE_DxfWriteFields<kLtypeLength>(*this);
  for (int i = 0; i < dashCount && dashes; ++i) {
    const CRweDash& dd = dashes[i];
    RWE_DxfWriteFields<kDashLength>(dd);
    RWE_DxfWriteFields<kDash>(dd);
    RWE_DxfWriteFields<kDashStyle>(RWE_DxfDashStyle{dashStyles ? dashStyles[i] : 0});
    RWE_DxfWriteFields<kDashPlace>(dd);
  }
  RWE_DxfWriteEed(this);
  return 0;
}

void rwe_dxf_records::WriteLtypeDashCount(const CRweLtypeRecord& r) { O().Int16(73, r.dashCount); }

int32_t CRweLayerRecord::WriteDxf() {
  RecordStart(this, "LAYER", "AcDbLayerTableRecord");
  RWE_DxfWriteFields<rwe_dxf_records::kLayer>(*this);
  RWE_DxfWriteFields<rwe_dxf_records::kLayer2000>(*this);
  RWE_DxfWriteEed(this);
  return 0;
}

void rwe_dxf_records::WriteLayerLtype(const CRweLayerRecord& r) {
  const char* lt = RWE_DxfOut().LtypeRecordName(r.ltype);
  O().Text(6, lt ? lt : "");
}

int32_t CRweStyleRecord::WriteDxf() {
  RecordStart(this, "STYLE", "AcDbTextStyleTableRecord");
  RWE_DxfWriteFields<rwe_dxf_records::kStyle>(*this);
  RWE_DxfWriteEed(this);
  return 0;
}

int32_t CRweViewRecord::WriteDxf() {
  RecordStart(this, "VIEW", "AcDbViewTableRecord");
  RWE_DxfWriteFields<rwe_dxf_records::kView>(*this);
  RWE_DxfWriteEed(this);
  return 0;
}

int32_t CRweUcsRecord::WriteDxf() {
  RecordStart<rwe_dxf_records::kUcsHead>(this, "UCS", "AcDbUCSTableRecord");
  RWE_DxfWriteFields<rwe_dxf_records::kUcs>(*this);
  RWE_DxfWriteEed(this);
  return 0;
}

int32_t CRweAppidRecord::WriteDxf() {
  RecordStart(this, "APPID", "AcDbRegAppTableRecord");
  RWE_DxfWriteEed(this);
  return 0;
}

int32_t CRweVxRecord::WriteDxf() { return 0; }

int32_t CRweDimStyleRecord::WriteDxf() {
  CRweBitWriter& o = O();
  RecordHead<rwe_dxf_records::kDimStyleHead>(this, "DIMSTYLE", "AcDbDimStyleTableRecord");
  RWE_DxfWriteFields<rwe_dxf_records::kRecordName>(*this);
  RWE_DxfWriteFields<rwe_dxf_records::kDimStyleFlags>(*this);
  RWE_DxfWriteFields<rwe_dxf_records::kDimStyle>(*this);
  o.Handle(340, DIMTXSTY ? DIMTXSTY : RWE_CurrentDrawing()->styles.GetRecordHandle(0));
  RWE_DxfWriteFields<rwe_dxf_records::kDimStyleTail>(*this);
  RWE_DxfWriteEed(this);
  return 0;
}

namespace {
bool Skip(const CRweBlockRecord& r) { return RWE_DxfSkipBlock(RWE_CurrentDrawing(), r, RWE_DxfOut().target); }
// A preview chunk, kept as the hexadecimal text of its file.
void PreviewChunk(const char* hex) {
  if (O().IsBinary())
    RWE_DxfWriteHexChunk(310, hex);
  else
    O().Text(310, hex);
}
}  // namespace

// The record's own name: the BLOCK entity's is upper-cased when read. A
// BLOCK name that is another name (the R2000 paper space's "*Paper_Space0")
// is its own.
const char* RWE_DxfBlockName(const CRweBlockRecord* r) {
  const char* b = r->blockEntity ? r->blockEntity->name : nullptr;
  if (!b || (r->name && *r->name && RWE_StrCmpNoCase(b, r->name) == 0)) return r->name;
  return b;
}

int32_t CRweBlockRecord::WriteDxf() {
  if (Skip(*this)) return 0;
  RecordHead(this, "BLOCK_RECORD", "AcDbBlockTableRecord");
  RWE_DxfWriteFields<rwe_dxf_entities::kBlockRecord>(*this);
  return 0;
}

void rwe_dxf_entities::WriteBlockPreview(const CRweBlockRecord& r) {
  for (int i = 0; i < r.previewCount && r.preview; ++i) PreviewChunk(r.preview[i]);
}

void CRweDrawing::WriteDxfSections() {
  WriteDxfHeaderSection();
  WriteDxfClassesSection();
  WriteDxfTablesSection();
  WriteDxfBlocksSection();
  WriteDxfEntitiesSection();
  WriteDxfObjectsSection();
  RWE_DxfOut().out.Literal(0, "EOF");
}

void CRweDrawing::WriteDxfTablesSection() {
  RWE_DxfWrite& w = RWE_DxfOut();
  CRweDrawing* d = w.drawing;
  CRweBitWriter& o = w.out;
  o.Literal(0, "SECTION");
  o.Literal(2, "TABLES");
  d->vports.WriteDxf();
  d->ltypes.WriteDxf();
  d->layers.WriteDxf();
  d->styles.WriteDxf();
  d->views.WriteDxf();
  d->ucss.WriteDxf();
  d->appids.WriteDxf();
  d->dimStyles.WriteDxf();
  d->blocks.WriteDxfTable();
  o.Literal(0, "ENDSEC");
}

// The BLOCK_RECORD table: model space, paper space, then every block.
void CRweBlockTable::WriteDxfTable() {
  RWE_DxfWrite& w = RWE_DxfOut();
  CRweDrawing* d = w.drawing;
  CRweBitWriter& o = w.out;
  o.Literal(0, "TABLE");
  o.Literal(2, "BLOCK_RECORD");
  o.Handle(5, d->header.BLOCKCTRL);
  if (w.R2000()) o.Handle(330, 0);
  o.Literal(100, "AcDbSymbolTable");
  o.Int16(70, count);
  model.WriteDxf();
  paper.WriteDxf();
  for (int32_t i = 0; i < count; ++i)
    if (CRweBlockRecord* r = RecordAt(i)) r->WriteDxf();
  o.Literal(0, "ENDTAB");
}

// --- blocks ---

void rwe_dxf_entities::WriteBlockLayer(const CRweEntity& e) {
  const char* name = RWE_DxfOut().drawing->layers.NameOfHandle(e.layer);
  O().Text(8, name ? name : "0");
}
template <int code>
void rwe_dxf_entities::WriteBlockRecordName(const CRweBlockRecord& r) {
  O().Text(code, RWE_DxfBlockName(&r));
}

namespace {
// A BLOCK's or ENDBLK's type and the groups they begin with.
void WriteBlockEntity(const char* type, const CRweEntity& e) {
  O().Text(0, type);
  RWE_DxfWriteFields<rwe_dxf_entities::kBlockEntityHead>(e);
}
// One the drawing does not hold: made for the write.
template <class E>
E BlockEntity(RWE_HANDLE handle, RWE_HANDLE owner, RWE_HANDLE layer) {
  E e;
  e.handle = handle, e.owner = owner, e.layer = layer;
  return e;
}
}  // namespace

int32_t CRweEndblk::WriteDxf() {
  WriteBlockEntity("ENDBLK", *this);
  RWE_DxfWriteFields<rwe_dxf_entities::kBlockEnd>(*this);
  return 0;
}

void CRweBlockRecord::WriteDxfBlock(bool entities) {
  CRweBlockRecord& r = *this;
  CRweDrawing* d = RWE_DxfOut().drawing;
  if (Skip(r)) return;
  if (CRweBlock* b = r.blockEntity)
    WriteBlockEntity("BLOCK", *b);
  else
    WriteBlockEntity("BLOCK", BlockEntity<CRweBlock>(r.blockHandle, r.handle, d->defaultLayer));
  RWE_DxfWriteFields<rwe_dxf_entities::kBlockBegin>(r);
  if (entities && !r.loaded) WriteDxfEntities();
  if (r.endblkEntity)
    r.endblkEntity->WriteDxf();
  else
    BlockEntity<CRweEndblk>(r.endblkHandle, r.handle, d->defaultLayer).WriteDxf();
}

// Model and paper space without their entities (the ENTITIES section has
// them), then every block with its own.
void CRweBlockTable::WriteDxfBlocks() {
  RWE_DxfWrite& w = RWE_DxfOut();
  w.space = 1;
  model.WriteDxfBlock(false);
  w.space = 2;
  paper.WriteDxfBlock(false);
  w.space = 0;
  for (int32_t i = 0; i < count; ++i)
    if (CRweBlockRecord* r = RecordAt(i)) r->WriteDxfBlock(true);
}

void CRweDrawing::WriteDxfBlocksSection() {
  RWE_DxfWrite& w = RWE_DxfOut();
  w.out.Literal(0, "SECTION");
  w.out.Literal(2, "BLOCKS");
  w.drawing->blocks.WriteDxfBlocks();
  w.out.Literal(0, "ENDSEC");
}

namespace {
// A space's entities, each checked first where the write checks them as it
// goes; after one that fails, none (the write is made again).
void WriteSpaceEntities(const CRweBlockRecord& r) {
  RWE_DxfLateEntities* late = RWE_DxfOut().late;
  if (!late) return r.WriteDxfEntities();
  for (CRweEntity* e = r.first; e; e = e->next) {
    if (!RWE_DxfLateEntity(late, e, r.handle)) return;
    e->WriteDxf();
  }
}
}  // namespace

void CRweDrawing::WriteDxfEntitiesSection() {
  RWE_DxfWrite& w = RWE_DxfOut();
  CRweDrawing* d = w.drawing;
  w.out.Literal(0, "SECTION");
  w.out.Literal(2, "ENTITIES");
  w.space = 1;
  WriteSpaceEntities(d->blocks.model);
  w.space = 2;
  WriteSpaceEntities(d->blocks.paper);
  w.out.Literal(0, "ENDSEC");
}

void CRweBlockRecord::WriteDxfEntities() const {
  for (CRweEntity* e = first; e; e = e->next) e->WriteDxf();
}

// --- objects ---

namespace {

// An object's type and the groups it begins with.
void ObjectHead(const char* type, RWE_HANDLE handle, RWE_HANDLE reactor, RWE_HANDLE owner) {
  O().Text(0, type);
  RWE_DxfWriteFields<rwe_dxf_records::kObjectHead>(rwe_dxf_records::RWE_DxfObjectHead{handle, reactor, owner});
}

// The dictionary name of an image definition: its file's name without the
// folder and the extension ("IMAGE" when it has none).
std::string ImageName(const CRweRawObject& r) {
  const char* path = "";
  for (int32_t i = 0; i < r.raw.count; ++i)
    if (r.raw.codes[i] == 1) path = r.raw.values[i];
  std::string n = path;
  size_t cut = n.find_last_of("\\/");
  if (cut != std::string::npos) n = n.substr(cut + 1);
  cut = n.find_last_of('.');
  if (cut != std::string::npos && cut > 0) n = n.substr(0, cut);
  return n.empty() ? "IMAGE" : n;
}

const char* ElementLtype(int16_t index) {
  CRweDrawing* d = RWE_CurrentDrawing();
  if (index == -1) return "";
  const char* byName = index == 32767 ? "BYLAYER" : index == 32766 ? "BYBLOCK" : nullptr;
  if (byName) {
    CRweObject* r = d->ltypes.FindByName(byName);
    return r && r->name ? r->name : "";
  }
  CRweObject* r = index >= 0 && index < d->ltypes.count ? d->ltypes.GetRecord(index) : nullptr;
  return r && r->name ? r->name : "";
}

}  // namespace

int32_t CRweMlineStyle::WriteDxf() {
  CRweDrawing* d = RWE_CurrentDrawing();
  ObjectHead("MLINESTYLE", handle, d->namedObjects.FindHandle("ACAD_MLINESTYLE"), owner);
  RWE_DxfWriteFields<rwe_dxf_records::kMlineStyleMarker>(*this);
  RWE_DxfWriteFields<rwe_dxf_records::kRecordName>(*this);
  RWE_DxfWriteFields<rwe_dxf_records::kRecordFlags>(*this);
  RWE_DxfWriteFields<rwe_dxf_records::kMlineStyle>(*this);
  return 0;
}

void rwe_dxf_records::WriteMlineFill(const CRweMlineStyle& s) { O().Int16(62, s.fillColor); }

void rwe_dxf_records::WriteMlineElements(const CRweMlineStyle& s) {
  CRweBitWriter& o = O();
  int16_t n = int16_t(s.elementCount);
  o.Int16(71, n);
  for (int i = 0; i < n && s.elements; ++i) {
    o.Real(49, s.elements[i].offset);
    o.Int16(62, s.elements[i].color);
    o.Text(6, ElementLtype(s.elements[i].ltypeIndex));
  }
}

int32_t CRweLayout::WriteDxf() {
  ObjectHead("LAYOUT", handle, further, owner);
  RWE_DxfWriteFields<rwe_dxf_records::kLayoutOwn>(*this);
  return 0;
}

void rwe_dxf_records::WriteLayoutName(const CRweLayout& l) { O().Text(1, l.name); }
void rwe_dxf_records::WriteObjectReactors(const RWE_DxfObjectHead& h) {
  if (!h.reactors) return;
  CRweBitWriter& o = O();
  o.Literal(102, "{ACAD_REACTORS");
  o.Handle(330, h.reactor);
  o.Literal(102, "}");
}

namespace {
// The groups a dictionary object begins with: its type, handle, reactor,
// owner and marker, and in R2000 output its cloning flag; the named-object
// dictionary's has no reactor.
void DictionaryHead(const char* type, RWE_HANDLE handle, RWE_HANDLE reactor, RWE_HANDLE owner, int16_t cloning,
                    bool reactors = true) {
  O().Text(0, type);
  const rwe_dxf_records::RWE_DxfObjectHead head{handle, reactor, owner, cloning, reactors};
  RWE_DxfWriteFields<rwe_dxf_records::kObjectHead>(head);
  RWE_DxfWriteFields<rwe_dxf_records::kDictionary>(head);
}
}  // namespace

void CRweNamedObjectDictionary::WriteDxf() {
  CRweBitWriter& o = O();
  bool r2000 = R2000();
  // Objects name their owners in every release: a reader mends a dictionary
  // without one.
  DictionaryHead("DICTIONARY", handle, 0, owner, cloning, false);
  for (int32_t i = 0; i < count && names && handles; ++i) {
    // R13 and R14 files have no layout, plot-settings or plot-style objects:
    // entries naming them would point at nothing.
    const char* n = names[i];
    if (!r2000 && (RWE_StrCmpNoCase(n, "ACAD_LAYOUT") == 0 || RWE_StrCmpNoCase(n, "ACAD_PLOTSETTINGS") == 0 ||
                   RWE_StrCmpNoCase(n, "ACAD_PLOTSTYLENAME") == 0))
      continue;
    o.Text(3, n);
    o.Handle(350, handles[i]);
  }
}

// Its handle is the named-object dictionary's entry.
void CRweGroupDictionary::WriteDxf() {
  DictionaryHead("DICTIONARY", D()->namedObjects.FindHandle("ACAD_GROUP"), reactor, owner, cloning);
}

void CRweLayoutTable::WriteDxfDictionary() {
  CRweBitWriter& o = O();
  CRweDrawing* d = D();
  DictionaryHead("DICTIONARY", handle, pair[1], owner, cloning);
  for (int32_t i = 0; i < count; ++i)
    if (CRweObject* l = GetRecord(i)) {
      if (RWE_DxfSkipLayout(d, *l)) continue;
      o.Text(3, l->name);
      o.Handle(350, l->handle);
    }
}

void CRweLayoutTable::WriteDxfLayouts() {
  CRweDrawing* d = D();
  for (int32_t i = 0; i < count; ++i)
    if (CRweObject* l = GetRecord(i))
      if (!RWE_DxfSkipLayout(d, *l)) l->WriteDxf();
}

// Its handle is the named-object dictionary's entry.
void CRweMlineStyleTable::WriteDxfDictionary() {
  CRweBitWriter& o = O();
  const CRweNamedObjectDictionary& nod = D()->namedObjects;
  DictionaryHead("DICTIONARY", nod.FindHandle("ACAD_MLINESTYLE"), nod.handle, dictOwner, cloning);
  for (int32_t i = 0; i < count; ++i)
    if (CRweObject* s = GetRecord(i)) {
      o.Text(3, s->name);
      o.Handle(350, s->handle);
    }
}

void CRweMlineStyleTable::WriteDxfStyles() {
  for (int32_t i = 0; i < count; ++i)
    if (CRweObject* s = GetRecord(i)) s->WriteDxf();
}

void CRweDictionary::WriteDxf() { DictionaryHead("DICTIONARY", handle, reactor, owner, cloning); }

void CRweDictionaryWithDefault::WriteDxf() {
  CRweBitWriter& o = O();
  DictionaryHead("ACDBDICTIONARYWDFLT", handle, reactor, owner, cloning);
  o.Literal(3, "Normal");
  o.Handle(350, normal);
  o.Literal(100, "AcDbDictionaryWithDefault");
  o.Handle(340, defaultEntry);
  // The entry's object: without it the dictionary names nothing.
  ObjectHead("ACDBPLACEHOLDER", normal, handle, handle);
}

void CRweDrawing::WriteDxfObjectsSection() {
  RWE_DxfWrite& w = RWE_DxfOut();
  CRweDrawing* d = w.drawing;
  CRweBitWriter& o = w.out;
  bool r2000 = w.R2000();
  o.Literal(0, "SECTION");
  o.Literal(2, "OBJECTS");
  CRweNamedObjectDictionary& nod = d->namedObjects;
  nod.WriteDxf();
  d->groups.WriteDxf();
  if (r2000) d->layouts.WriteDxfDictionary();
  d->mlineStyles.WriteDxfDictionary();
  if (r2000) {
    d->plotSettings.WriteDxf();
    d->plotStyles.WriteDxf();
    d->layouts.WriteDxfLayouts();
  }
  d->mlineStyles.WriteDxfStyles();
  // Image definitions, in the image dictionary of the named-object
  // dictionary, each entry named by its file's name; their reactors belong
  // to their images.
  RWE_HANDLE imageDict = nod.FindHandle("ACAD_IMAGE_DICT");
  if (d->rawObjects && imageDict) {
    DictionaryHead("DICTIONARY", imageDict, nod.handle, nod.handle, 1);
    for (const CRweRawObject* r = d->rawObjects; r; r = r->next) {
      if (RWE_StrCmpNoCase(r->kind, "IMAGEDEF") != 0) continue;
      std::string name = ImageName(*r);
      o.Text(3, name.c_str());
      o.Handle(350, r->handle);
    }
  }
  for (const CRweRawObject* r = d->rawObjects; r; r = r->next) {
    bool def = RWE_StrCmpNoCase(r->kind, "IMAGEDEF") == 0;
    ObjectHead(r->kind, r->handle, def ? imageDict : r->owner, def ? imageDict : r->owner);
    RWE_DxfWriteRawGroups(r->raw);
  }
  o.Literal(0, "ENDSEC");
}
