// Table records to and from their interface records; the add and modify
// workers of the nine tables the interface can change.
#include "engine/api/table_iface.h"

#include <cmath>
#include <cstring>

#include "engine/api/iface_util.h"
#include "engine/model/drawing.h"
#include "engine/model/strings.h"

namespace {

// The interface records' flags byte: the low 8 bits of the flag word.
uint8_t Flags8(const CRweObject& m) { return static_cast<uint8_t>(m.flags & 0xFF); }

// Gives a dash's style pointer something to point at when a linetype has no style array, so the
// pointer handed out is not null.
const RWE_HANDLE kNoHandle = 0;

// The interface's flags byte widened without sign into the flag word.
int16_t Flags8Of(uint8_t f) { return static_cast<int16_t>(f); }

// The model record types of each interface record, and how a fill works.
// A fill first copies what it needs from the caller (texts, arrays) and
// checks it; only then does it change the record, so that a refused fill
// changes nothing. It returns RWE_OK or an error code.


#include "engine/api/table_fields.inc"

}  // namespace

// ---- per-table fills -------------------------------------------------------

int32_t CRweLayerRecord::FromApi(const RWE_LAYER_TBL* r) {
  // No step in this fill can fail, so fields may be written as they are worked out. A null ltype
  // pointer selects the fallback, while a pointer to handle 0 is stored as 0. With no drawing at
  // all the linetype also stays 0.
  CRweLayerRecord& m = *this;
  CRweDrawing* d = IfaceDrawing();
  RWE_HANDLE lt = 0;
  if (r->ltype) {
    lt = *r->ltype;
  } else if (d) {
    // A layer's linetype is a real one: CONTINUOUS, else the first record.
    lt = d->ltypes.HandleByName("CONTINUOUS");
    if (!lt) lt = d->ltypes.GetRecordHandle(0);
  }
  // The byte widens without sign, so 0xC0 is stored as 192 and not as a negative number. The
  // assignment replaces the whole word, not just its low bits.
  m.flags = Flags8Of(r->flags);
  m.color = r->color;
  m.ltype = lt;
  int16_t lw = r->lineweight;
  // The call gets the address of a local copy, so the caller's record stays as it was whatever
  // happens to lw. The value left in lw is the one stored.
  int16_t idx = RWE_LineWeightToIndex(&lw);
  // Index and weight are replaced together, since the record keeps both and they must describe the
  // same lineweight.
  if (idx == 29) {  // by layer means nothing for a layer: the default
    idx = 31;
    lw = RWE_LineWeightFromIndex(31);
  }
  m.lineweightIndex = idx;
  m.lineweight = lw;
  // Unlike the linetype, a missing plot style has no fallback record and becomes handle 0.
  m.plotStyle = r->plotStyle ? *r->plotStyle : 0;
  m.plot = r->plotFlag;
  return RWE_OK;
}

int32_t CRweLtypeRecord::FromApi(const RWE_LTYPE_TBL* r) {
  CRweLtypeRecord& m = *this;
  CRweDrawing* d = IfaceDrawing();
  // Without a dash array the count is taken as 0, whatever dashCount says.
  int n = r->dashes ? r->dashCount : 0;
  // The record keeps the count in 8 bits: 255 still fits, but 256 would be stored as 0 beside an
  // array of 256 dashes.
  if (n < 0 || n > 255) return RWE_INVALID_PARAMETER;
  const char* desc = IfaceCopyTextOrEmpty(r->description);
  if (!desc) return RWE_DRAWING_CORRUPTED;
  CRweDash* dashes = nullptr;
  RWE_HANDLE* styles = nullptr;
  if (n > 0) {
    dashes = static_cast<CRweDash*>(IfaceAlloc(sizeof(CRweDash) * static_cast<size_t>(n)));
    styles = static_cast<RWE_HANDLE*>(IfaceAlloc(sizeof(RWE_HANDLE) * static_cast<size_t>(n)));
    if (!dashes || !styles) return RWE_DRAWING_CORRUPTED;
    // Looked up once for the whole loop; dashes that name no style share it. It is 0 when there is
    // no drawing.
    const RWE_HANDLE style0 = d ? d->styles.GetRecordHandle(0) : 0;
    for (int i = 0; i < n; ++i) {
      const RWE_LTYPE_DASH& s = r->dashes[i];
      CRweDash& t = dashes[i];
      // The new memory is cleared first, so members not assigned below, and any padding, hold
      // zeros.
      std::memset(&t, 0, sizeof t);
      t.length = s.length;
      t.shapeNumber = s.shapeNumber;
      t.scale = 1.0;
      t.rotation = 0.0;
      t.xOffset = 0.0;
      t.yOffset = 0.0;
      t.complexType = s.complexType;
      styles[i] = s.style ? *s.style : style0;
    }
  }
  // Every error return lies above this line. A new check or allocation belongs there too, or a
  // refused modify would leave the record half changed.
  m.flags = Flags8Of(r->flags);
  m.description = desc;
  m.alignment = r->alignment;
  m.dashCount = static_cast<uint8_t>(n);
  m.patternLength = r->patternLength;
  // With no dashes both pointers are null here, which also detaches the arrays a modified record
  // had before.
  m.dashes = dashes;
  m.dashStyles = styles;
  return RWE_OK;
}

int32_t CRweStyleRecord::FromApi(const RWE_STYLE_TBL* r) {
  CRweStyleRecord& m = *this;
  const char* font = IfaceCopyTextOrEmpty(r->fontFile);
  const char* big = IfaceCopyTextOrEmpty(r->bigFontFile);
  if (!font || !big) return RWE_DRAWING_CORRUPTED;
  m.flags = Flags8Of(r->flags);
  // The tag argument picks the direction: FromRecord{} in the fills, ToRecord{} in the copy-outs.
  // Members that need their own conversion, such as texts and handles, are set separately.
  Fields(FromRecord{}, m, *r);
  m.font = font;
  m.bigFont = big;
  return RWE_OK;
}

int32_t CRweUcsRecord::FromApi(const RWE_UCS_TBL* r) {
  CRweUcsRecord& m = *this;
  // The flag word is a constant for this table; this line does not consult the caller's record.
  m.flags = 12;
  Fields(FromRecord{}, m, *r);
  return RWE_OK;
}

int32_t CRweAppidRecord::FromApi(const RWE_APPID_TBL* r) {
  CRweAppidRecord& m = *this;
  m.flags = Flags8Of(r->flags);
  return RWE_OK;
}

int32_t CRweDimStyleRecord::FromApi(const RWE_DIMSTYLE_TBL* r) {
  CRweDimStyleRecord& m = *this;
  CRweDrawing* d = IfaceDrawing();
  const char* post = IfaceCopyTextOrEmpty(r->DIMPOST);
  const char* apost = IfaceCopyTextOrEmpty(r->DIMAPOST);
  const char* blk = IfaceCopyTextOrEmpty(r->DIMBLK);
  const char* blk1 = IfaceCopyTextOrEmpty(r->DIMBLK1);
  const char* blk2 = IfaceCopyTextOrEmpty(r->DIMBLK2);
  // All five texts are copied before the first is stored, so one failed copy leaves the old set
  // whole.
  if (!post || !apost || !blk || !blk1 || !blk2) return RWE_DRAWING_CORRUPTED;
  m.flags = 12;
  m.DIMPOST = post;
  m.DIMAPOST = apost;
  m.DIMBLKSTR = blk;
  m.DIMBLK1STR = blk1;
  m.DIMBLK2STR = blk2;
  Fields(FromRecord{}, m, *r);
  // A null pointer selects the first text style, or handle 0 when there is no drawing.
  m.DIMTXSTY = r->DIMTXSTY ? *r->DIMTXSTY : (d ? d->styles.GetRecordHandle(0) : 0);
  return RWE_OK;
}

int32_t CRweMlineStyle::FromApi(const RWE_MLINE_TBL* r) {
  CRweMlineStyle& m = *this;
  int n = r->elementCount;
  // A positive count without an array is refused here, whereas the linetype fill reads it as no
  // dashes. A count of 0 with a null array is accepted.
  if (n < 0 || (n > 0 && !r->elements)) return RWE_INVALID_PARAMETER;
  // The description is the drawing's own copy, never the caller's buffer.
  const char* desc = IfaceCopyTextOrEmpty(r->description);
  if (!desc) return RWE_DRAWING_CORRUPTED;
  CRweMlineElement* els = nullptr;
  if (n > 0) {
    els = static_cast<CRweMlineElement*>(IfaceAlloc(sizeof(CRweMlineElement) * static_cast<size_t>(n)));
    if (!els) return RWE_DRAWING_CORRUPTED;
    for (int i = 0; i < n; ++i) {
      els[i].offset = r->elements[i].offset;
      // The whole colour number: 256 (by layer) must not become 0.
      els[i].color = r->elements[i].color;
      els[i].ltypeIndex = r->elements[i].ltypeIndex;
    }
  }
  Fields(FromRecord{}, m, *r);
  m.description = desc;
  m.elementCount = n;
  m.elements = els;
  return RWE_OK;
}

namespace {
// A double flag as an 8-bit value; values no 8-bit value holds give 0.
uint8_t FlagOfDouble(double v) {
  // Written as a negated range test so that NaN, which fails both comparisons, also gives 0. The
  // test must come before the cast, because converting a double that does not fit an int is
  // undefined.
  if (!(v >= 0.0 && v < 256.0)) return 0;
  // The fraction is cut off: 1.0 gives 1, 0.5 gives 0 and 255.9 gives 255.
  return static_cast<uint8_t>(static_cast<int>(v));
}
}  // namespace

int32_t CRweVportRecord::FromApi(const RWE_VPORT_TBL* r) {
  CRweVportRecord& m = *this;
  m.flags = 48;
  Fields(FromRecord{}, m, *r);
  m.ucsPerViewport = FlagOfDouble(r->ucsFollow);
  return RWE_OK;
}

int32_t CRweViewRecord::FromApi(const RWE_VIEW_TBL* r) {
  CRweViewRecord& m = *this;
  m.flags = Flags8Of(r->flags);
  Fields(FromRecord{}, m, *r);
  // Cleared after the field copy, so these three end as 0 on a modify as well as on an add.
  m.viewFlags[0] = m.viewFlags[1] = m.viewFlags[2] = 0;
  return RWE_OK;
}

namespace {

// ---- add and modify, alike for every table ---------------------------------

template <typename Record, typename Table, typename Api>
int32_t Add(Table& t, const Api* r) {
  if (!r) return RWE_INVALID_PARAMETER;
  if (!r->name) return RWE_RECORD_WITHOUT_NAME;
  // An add never overwrites: a name already found in the table is refused before anything is
  // allocated.
  if (t.FindByName(r->name)) return RWE_NAME_EXISTS;
  const char* name = IfaceCopyText(r->name);
  if (!name) return RWE_DRAWING_CORRUPTED;
  auto* m = new Record;
  if (!m) return RWE_DRAWING_CORRUPTED;
  // The fill runs before a handle is requested, so a refused record takes no handle.
  int32_t rc = m->FromApi(r);
  if (rc) return rc;
  m->name = name;
  m->handle = IfaceNewHandle(m);
  if (m->handle == 0) return RWE_DRAWING_CORRUPTED;
  // Name, handle and owner are all set before AddRecord, so the table receives a complete record.
  // Its result becomes the result of the add.
  m->owner = t.handle;
  return t.AddRecord(m, 1);
}

// The record is found by handle, not by name, so the name in r may be a new one. Everything that
// can fail, the name copy included, comes before or within the fill; after that only the rename
// and the changed mark remain.
template <typename Record, typename Table, typename Api>
int32_t Modify(Table& t, const Api* r) {
  if (!r) return RWE_INVALID_PARAMETER;
  if (!r->name) return RWE_RECORD_WITHOUT_NAME;
  if (!r->handle) return RWE_INVALID_PARAMETER;
  CRweObject* found = t.FindByHandle(*r->handle);
  if (!found) return RWE_TABLE_NOT_FOUND;
  CRweObject* other = t.FindByName(r->name);
  // Finding the record itself is fine, as when its name is kept. Only a different record holding
  // the name blocks the change.
  if (other && other != found) return RWE_NAME_EXISTS;
  const char* name = IfaceCopyText(r->name);
  if (!name) return RWE_DRAWING_CORRUPTED;
  // The cast is unchecked and relies on table t holding records of type Record, as paired in the
  // worker list at the end.
  auto* m = static_cast<Record*>(found);
  int32_t rc = m->FromApi(r);
  if (rc) return rc;
  // Here the record is already in the table, so the rename goes through the table, while Add sets
  // the name directly before inserting.
  t.SetRecordName(m, name);
  m->changed = 1;
  return RWE_OK;
}

}  // namespace

// ---- copy-out --------------------------------------------------------------

namespace {
// Every interface table record begins with the name and the handle pointer;
// nothing else of the caller's record survives.
template <class M, class R>
void Head(M& m, R* r) {
  // Must run before any other member is filled, since it wipes the whole record. Pointers not set
  // afterwards are therefore null.
  std::memset(static_cast<void*>(r), 0, sizeof *r);
  // Name and handle are not copied: both pointers lead into the model record and are good only
  // while it lives. Modify can take the handle pointer back as it is.
  r->name = m.name;
  r->handle = &m.handle;
}
}  // namespace

int32_t RWE_RecordToApi(CRweLayerRecord& m, RWE_LAYER_TBL* r) {
  Head(m, r);
  r->flags = Flags8(m);
  r->color = m.color;
  // Handles go out as addresses of the record's own members, so a later change to the record shows
  // through them.
  r->ltype = &m.ltype;
  r->lineweight = m.lineweight;
  r->plotStyle = &m.plotStyle;
  r->plotFlag = m.plot;
  return RWE_OK;
}

int32_t RWE_RecordToApi(CRweLtypeRecord& m, RWE_LTYPE_TBL* r) {
  Head(m, r);
  r->flags = Flags8(m);
  r->description = m.description;
  r->alignment = m.alignment;
  r->dashCount = m.dashCount;
  r->patternLength = m.patternLength;
  if (m.dashCount > 0 && m.dashes) {
    // The dashes in the interface's form, kept by the drawing.
    auto* ds = static_cast<RWE_LTYPE_DASH*>(IfaceAlloc(sizeof(RWE_LTYPE_DASH) * m.dashCount));
    // The count is reset because dashes is still null from Head; a caller looping over the count
    // must not meet a null array.
    if (!ds) {
      r->dashCount = 0;
      return RWE_DRAWING_CORRUPTED;
    }
    for (int i = 0; i < m.dashCount; ++i) {
      const CRweDash& s = m.dashes[i];
      ds[i].length = s.length;
      ds[i].shapeNumber = s.shapeNumber;
      ds[i].scale = s.scale;
      ds[i].rotation = s.rotation;
      ds[i].xOffset = s.xOffset;
      ds[i].yOffset = s.yOffset;
      ds[i].complexType = s.complexType;
      // Without a style array the dash points at a zero handle. Passed back to the linetype fill,
      // that is read as handle 0 and does not trigger the first-style fallback, which needs a null
      // pointer.
      ds[i].style = m.dashStyles ? &m.dashStyles[i] : &kNoHandle;
    }
    r->dashes = ds;
  } else {
    r->dashCount = 0;
  }
  return RWE_OK;
}

int32_t RWE_RecordToApi(CRweStyleRecord& m, RWE_STYLE_TBL* r) {
  Head(m, r);
  r->flags = Flags8(m);
  Fields(ToRecord{}, m, *r);
  r->fontFile = m.font;
  r->bigFontFile = m.bigFont;
  return RWE_OK;
}

int32_t RWE_RecordToApi(CRweUcsRecord& m, RWE_UCS_TBL* r) {
  Head(m, r);
  Fields(ToRecord{}, m, *r);
  return RWE_OK;
}

int32_t RWE_RecordToApi(CRweAppidRecord& m, RWE_APPID_TBL* r) {
  Head(m, r);
  r->flags = Flags8(m);
  return RWE_OK;
}

int32_t RWE_RecordToApi(CRweDimStyleRecord& m, RWE_DIMSTYLE_TBL* r) {
  Head(m, r);
  r->DIMPOST = m.DIMPOST;
  r->DIMAPOST = m.DIMAPOST;
  r->DIMBLK = m.DIMBLKSTR;
  r->DIMBLK1 = m.DIMBLK1STR;
  r->DIMBLK2 = m.DIMBLK2STR;
  Fields(ToRecord{}, m, *r);
  r->DIMTXSTY = &m.DIMTXSTY;
  return RWE_OK;
}

int32_t RWE_RecordToApi(CRweMlineStyle& m, RWE_MLINE_TBL* r) {
  Head(m, r);
  Fields(ToRecord{}, m, *r);
  r->description = m.description;
  // The model's array is handed out below under the interface type, without a copy. This checks
  // the size only, so the members of both structs must also keep the same order and types.
  static_assert(sizeof(RWE_MLINE_ELEMENT) == sizeof(CRweMlineElement), "elements match");
  // A missing array gives count 0, so count and pointer agree.
  r->elementCount = static_cast<int16_t>(m.elements ? m.elementCount : 0);
  r->elements = reinterpret_cast<const RWE_MLINE_ELEMENT*>(m.elements);
  return RWE_OK;
}

int32_t RWE_RecordToApi(CRweVportRecord& m, RWE_VPORT_TBL* r) {
  Head(m, r);
  Fields(ToRecord{}, m, *r);
  // Any nonzero value reads back as 1.0: a ucsFollow of 3.0 is stored as 3 and returned as 1.0,
  // while 0.5 is stored as 0 and returned as 0.0.
  r->ucsFollow = m.ucsPerViewport ? 1.0 : 0.0;
  return RWE_OK;
}

int32_t RWE_RecordToApi(CRweViewRecord& m, RWE_VIEW_TBL* r) {
  Head(m, r);
  r->flags = Flags8(m);
  Fields(ToRecord{}, m, *r);
  return RWE_OK;
}

// Layouts have a copy-out only; the worker list below has no add or modify for them.
int32_t RWE_RecordToApi(CRweLayout& m, RWE_LAYOUT_TBL* r) {
  Head(m, r);
  Fields(ToRecord{}, m, *r);
  for (int i = 0; i < 4; ++i) r->margins[i] = m.margins[i];
  r->paperSize = RWE_POINT2D{m.paperWidth, m.paperHeight};
  r->blockRecord = &m.blockRecord;
  r->lastViewport = &m.lastViewport;
  r->baseUcs = &m.baseUcs;
  r->namedUcs = &m.namedUcs;
  return RWE_OK;
}

// ---- the workers -----------------------------------------------------------

#define RWE_TABLE_WORKERS(Table, Record, Api)                                         \
  int32_t Table::AddFromApi(const Api* r) { return Add<Record>(*this, r); } \
  int32_t Table::ModifyFromApi(const Api* r) { return Modify<Record>(*this, r); }

// Each row ties a table to its record and interface types. A Record whose FromApi does not accept
// Api fails to compile, but that the table really holds that Record is not checked.
RWE_TABLE_WORKERS(CRweLayerTable, CRweLayerRecord, RWE_LAYER_TBL)
RWE_TABLE_WORKERS(CRweLtypeTable, CRweLtypeRecord, RWE_LTYPE_TBL)
RWE_TABLE_WORKERS(CRweStyleTable, CRweStyleRecord, RWE_STYLE_TBL)
RWE_TABLE_WORKERS(CRweUcsTable, CRweUcsRecord, RWE_UCS_TBL)
RWE_TABLE_WORKERS(CRweAppidTable, CRweAppidRecord, RWE_APPID_TBL)
RWE_TABLE_WORKERS(CRweDimStyleTable, CRweDimStyleRecord, RWE_DIMSTYLE_TBL)
RWE_TABLE_WORKERS(CRweMlineStyleTable, CRweMlineStyle, RWE_MLINE_TBL)
RWE_TABLE_WORKERS(CRweVportTable, CRweVportRecord, RWE_VPORT_TBL)
RWE_TABLE_WORKERS(CRweViewTable, CRweViewRecord, RWE_VIEW_TBL)

#undef RWE_TABLE_WORKERS
