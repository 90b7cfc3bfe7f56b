// The C interface to entities: iteration over a block's entities, moving
// to an entity by handle, attributes and vertices, adding, changing and
// deleting entities, and the extended data of the current entity.
#include <cstring>

#include "engine/api/eed.h"
#include "engine/api/entity_index.h"
#include "engine/api/entity_iface.h"
#include "engine/api/iface_util.h"
#include "engine/api/kadrix40.h"
#include "engine/api/registry.h"
#include "engine/model/drawing.h"
#include "engine/model/strings.h"

namespace {

CRweBlockRecord* BlockOf(CRweDrawing* d, const RWE_HANDLE* h) { return h ? d->blocks.FindByHandle(*h) : nullptr; }

CRweEntity* FindInChain(CRweBlockRecord& b, RWE_HANDLE h) {
  for (CRweEntity* e = b.first; e; e = e->next)
    if (e->handle == h) return e;
  return nullptr;
}

bool InRange(const CRweBlockRecord& b, RWE_HANDLE h) { return b.first && h >= b.firstHandle && h <= b.lastHandle; }

// Moves the current entity to the entity with the handle: the blocks whose
// handle range holds it first, then, so that no entity is missed whose
// handle lies outside its block's range, every chain.
int32_t GotoEntity(CRweDrawing* d, RWE_HANDLE h) {
  d->current = nullptr;
  CRweEntityPlace place;
  if (RWE_IndexedEntity(d, h, &place)) {
    d->current = place.entity;
    return RWE_OK;
  }
  CRweBlockTable& bt = d->blocks;
  CRweEntity* e = nullptr;
  if (InRange(bt.model, h)) e = FindInChain(bt.model, h);
  if (!e && InRange(bt.paper, h)) e = FindInChain(bt.paper, h);
  for (int32_t i = 0; !e && i < bt.count; ++i)
    if (InRange(*bt.records[i], h)) e = FindInChain(*bt.records[i], h);
  if (!e) e = FindInChain(bt.model, h);
  if (!e) e = FindInChain(bt.paper, h);
  for (int32_t i = 0; !e && i < bt.count; ++i) e = FindInChain(*bt.records[i], h);
  if (!e) return RWE_ENTITY_NOT_FOUND;
  d->current = e;
  return RWE_OK;
}

// The owner of an attribute or vertex walk: the current entity when it has
// the handle, else the entity found by it.
int32_t FindOwner(CRweDrawing* d, const RWE_HANDLE* owner, bool alwaysGoto) {
  if (!owner || *owner == 0) return RWE_INVALID_PARAMETER;
  if (!alwaysGoto && d->current && d->current->handle == *owner) return RWE_OK;
  return GotoEntity(d, *owner);
}

CRweInsert* CurrentInsert(CRweDrawing* d) {
  return d->current && d->current->GetType() == RWE_INSERT ? static_cast<CRweInsert*>(d->current) : nullptr;
}

CRwePolyline* CurrentPolyline(CRweDrawing* d) {
  return d->current && d->current->GetType() == RWE_POLYLINE ? static_cast<CRwePolyline*>(d->current) : nullptr;
}

CRweAttrib* FindAttrib(CRweInsert* ins, RWE_HANDLE h, CRweAttrib** before) {
  CRweAttrib* prev = nullptr;
  for (CRweEntity* e = ins->attribs; e; e = e->next) {
    if (e->handle == h) {
      if (before) *before = prev;
      return static_cast<CRweAttrib*>(e);
    }
    prev = static_cast<CRweAttrib*>(e);
  }
  return nullptr;
}

// The entity mode of an entity added to a block of that name.
int16_t ModeOfBlockName(const char* name) {
  if (RWE_StrCmpNoCase(name, "MODELSPACE") == 0 || RWE_StrCmpNoCase(name, "*MODELSPACE") == 0 ||
      RWE_StrCmpNoCase(name, "*MODEL_SPACE") == 0)
    return RWE_MODE_MODEL;
  if (RWE_StrCmpNoCase(name, "PAPERSPACE") == 0 || RWE_StrCmpNoCase(name, "*PAPERSPACE") == 0 ||
      RWE_StrCmpNoCase(name, "*PAPER_SPACE") == 0)
    return RWE_MODE_PAPER;
  return RWE_MODE_BLOCK;
}

// A new entity of the record's type; *err tells why there is none.
CRweEntity* MakeEntity(const RWE_ENTITY* rec, int32_t* err) {
  *err = RWE_DRAWING_CORRUPTED;
  switch (rec->type) {
    case RWE_LINE: return new CRweLine;
    case RWE_POINT: return new CRwePoint;
    case RWE_CIRCLE: return new CRweCircle;
    case RWE_SHAPE: return new CRweShape;
    case RWE_TEXT: return new CRweText;
    case RWE_ARC: return new CRweArc;
    case RWE_TRACE: return new CRweTrace;
    case RWE_SOLID: return new CRweSolid;
    case RWE_INSERT: return new CRweInsert(0);
    case RWE_ATTDEF: return new CRweAttdef;
    case RWE_POLYLINE: return new CRwePolyline(RWE_PLINE_2D);
    case RWE_3DFACE: return new CRwe3dFace;
    case RWE_DIMENSION: {
      uint8_t xType;
      return new CRweDimension(RWE_DimKindOfType(rec->dimension.dimType, &xType));
    }
    case RWE_VIEWPORT: return new CRweViewport;
    case RWE_ELLIPSE: return new CRweEllipse;
    case RWE_SPLINE: return new CRweSpline;
    case RWE_XLINE: return new CRweXline(0);
    case RWE_MTEXT: return new CRweMtext;
    case RWE_LEADER: return new CRweLeader;
    case RWE_TOLERANCE: return new CRweTolerance;
    case RWE_LWPOLYLINE: return new CRweLwpolyline;
    case RWE_HATCH: return new CRweHatch;
    case RWE_ATTRIB:
    case RWE_VERTEX: *err = RWE_API_CALL_ERROR; return nullptr;
    default: *err = RWE_UNSUPPORTED_ENTITY; return nullptr;
  }
}

}  // namespace

int32_t CRweBlockRecord::AddEntity(const RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_CurrentDrawing();
  CRweBlockRecord& b = *this;
  int32_t err;
  CRweEntity* e = MakeEntity(rec, &err);
  if (!e) return err;
  // A block without a name cannot hold an entity; that is said, not
  // reported as done.
  if (!b.name) return RWE_UNNAMED_BLOCK;
  // The two spaces are known by their records; other blocks by name.
  if (&b == &d->blocks.model)
    e->mode = RWE_MODE_MODEL;
  else if (&b == &d->blocks.paper)
    e->mode = RWE_MODE_PAPER;
  else
    e->mode = ModeOfBlockName(b.name);
  e->owner = b.handle;
  int32_t rc = e->FromApi(rec);
  if (rc) return rc;
  e->changed = 0;  // marked and logged once linked
  CRweEntity* before = b.last;
  if (b.last) d->MarkChanged(b.last);
  b.Append(e);
  RWE_IndexAppended(d, &b, e, before);
  d->MarkChanged(e);
  b.lastHandle = e->handle;
  d->current = e;
  b.changed = 1;
  return RWE_OK;
}

// The record's handle pointer names the entity to change.
int32_t CRweBlockRecord::ModifyEntity(const RWE_ENTITY* rec) {
  CRweBlockRecord& b = *this;
  if (!rec->handle) return RWE_INVALID_PARAMETER;
  CRweEntityPlace place;
  CRweEntity* e = nullptr;
  if (RWE_IndexedEntity(RWE_CurrentDrawing(), *rec->handle, &place))
    e = place.block == &b ? place.entity : nullptr;  // the one entity of the handle is elsewhere
  else
    e = FindInChain(b, *rec->handle);
  if (!e) return RWE_ENTITY_NOT_FOUND;
  // Marked for the next save, with the block that holds it; a change the
  // record made before it was refused is marked too.
  const uint8_t was = e->changed;
  int32_t rc = e->FromApi(rec);
  if (rc == RWE_OK || e->changed != was) {
    e->changed = was;
    RWE_CurrentDrawing()->MarkChanged(e);
  }
  if (rc == RWE_OK) b.changed = 1;
  return rc;
}

namespace {

// A handle whose object is gone: 0 in the handle map (entered so where the
// map does not hold it), so that a save in place leaves it out of the file.
void Forget(CRweDrawing* d, RWE_HANDLE h) {
  if (!h) return;
  if (!d->handleMap->SetValue(h, 0)) (void)d->handleMap->Add(&h, 0);
  d->NoteGone(h);
}

// What an entity owns goes with it: its vertices, attributes and SEQEND.
void ForgetOwned(CRweDrawing* d, CRweEntity* e) {
  if (!d->handleMap) return;
  if (e->GetType() == RWE_POLYLINE) {
    auto* p = static_cast<CRwePolyline*>(e);
    for (int32_t i = 0; i < p->vertexCount; ++i) Forget(d, p->VertexHandle(i));
    Forget(d, p->seqend ? p->seqend->handle : p->plainSeqend);
  } else if (e->GetType() == RWE_INSERT) {
    auto* i = static_cast<CRweInsert*>(e);
    for (CRweEntity* a = i->attribs; a; a = a->next) Forget(d, a->handle);
    if (i->seqend) Forget(d, i->seqend->handle);
  }
}

int32_t DeleteEntity(CRweDrawing* d, CRweBlockRecord& b, RWE_HANDLE h) {
  CRweEntity* prev = nullptr;
  CRweEntity* e = nullptr;
  CRweEntityPlace place;
  if (RWE_IndexedEntity(d, h, &place, true)) {
    if (place.block != &b) return RWE_ENTITY_NOT_FOUND;
    e = place.entity;
    prev = place.before;
  } else {
    for (e = b.first; e && e->handle != h; e = e->next) prev = e;
    if (!e) return RWE_ENTITY_NOT_FOUND;
    place = CRweEntityPlace{e, &b, prev};
  }
  RWE_IndexUnlinked(d, place);
  if (prev)
    prev->next = e->next;
  else
    b.first = e->next;
  if (b.last == e) b.last = prev;
  // Both neighbours link to another entity now.
  if (prev) d->MarkChanged(prev);
  if (e->next) d->MarkChanged(e->next);
  if (d->handleMap) d->handleMap->SetValue(h, 0);
  d->NoteGone(h);
  ForgetOwned(d, e);
  --b.count;
  b.changed = 1;
  // An iteration standing on it goes on from its predecessor.
  if (d->current == e) d->current = prev;
  e->next = nullptr;
  e->linked = 0;
  return RWE_OK;
}

int32_t AddAttrib(CRweDrawing* d, const RWE_HANDLE* owner, const RWE_ENTITY* rec) {
  if (!owner || !rec || *owner == 0) return RWE_INVALID_PARAMETER;
  int32_t rc = FindOwner(d, owner, true);
  if (rc) return rc;
  CRweInsert* ins = CurrentInsert(d);
  if (!ins) return RWE_NOT_AN_INSERT;
  auto* a = new CRweAttrib;
  if (!a) return RWE_API_CALL_ERROR;
  a->owner = ins->handle;
  a->mode = ins->mode;
  // Filled before it is linked: a refused record leaves the insert's
  // attributes as they were.
  rc = a->FromApi(rec);
  if (rc) return rc;
  a->further = 0;
  if (!ins->attribs) {
    if (!ins->seqend) {
      auto* s = new CRweSeqend;
      if (!s) return RWE_DRAWING_CORRUPTED;
      s->handle = IfaceNewHandle(s);
      if (!s->handle) return RWE_DRAWING_CORRUPTED;
      s->owner = ins->handle;
      s->mode = ins->mode;
      s->linked = 1;
      ins->seqend = s;
      ins->seqendHandle = s->handle;
    }
    ins->attribs = a;
  } else {
    CRweEntity* last = ins->attribs;
    while (last->next) last = last->next;
    last->next = a;
  }
  a->linked = 1;
  ins->seqend->layer = ins->layer;
  ins->seqend->ltype = ins->ltype;
  if (!ins->attribsFollow) {
    ins->attribsFollow = 1;
    ins->firstAttrib = a->handle;
  }
  ins->lastAttrib = a->handle;
  d->MarkChanged(ins);
  d->currentSub = a;
  return RWE_OK;
}

// The vertex exports on the polyline the owner handle names: the owner is
// looked up first (it becomes the current entity), then the operation runs.
template <typename Record>
int32_t OnOwnerPolyline(int32_t drawing, RWE_HANDLE* owner, Record* rec, int32_t (CRwePolyline::*op)(Record*)) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!rec) return RWE_Result(RWE_INVALID_PARAMETER);
  int32_t rc = FindOwner(d, owner, false);
  if (rc) return RWE_Result(rc);
  CRwePolyline* p = CurrentPolyline(d);
  if (!p) return RWE_Result(RWE_NOT_A_POLYLINE);
  return RWE_Result((p->*op)(rec));
}

// Adding and changing go to the block record the block handle names.
int32_t OnBlock(int32_t drawing, RWE_HANDLE* block, RWE_ENTITY* rec,
                int32_t (CRweBlockRecord::*op)(const RWE_ENTITY*)) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!block || !rec) return RWE_Result(RWE_INVALID_PARAMETER);
  CRweBlockRecord* b = BlockOf(d, block);
  if (!b) return RWE_Result(RWE_BLOCK_NOT_FOUND);
  return RWE_Result((b->*op)(rec));
}

// The steps every extended-data export takes: the drawing, the record(s),
// a current entity, and the drawing's cursor on it (started afresh for the
// first application, else bound to it, which restarts it only when the
// current entity changed); then the work, whose result is the answer. Work
// that adds data marks the entity for the next save.
enum class EedUse { First, Read, Change };

template <class Work>
int32_t OnEed(int32_t drawing, bool given, EedUse use, Work work) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!given) return RWE_Result(RWE_INVALID_PARAMETER);
  if (!d->current) return RWE_Result(RWE_API_CALL_ERROR);
  CRweEedCursor& c = d->eedCursor;
  if (use == EedUse::First)
    c.Reset(d->current);
  else
    c.Bind(d->current);
  int32_t rc = work(c);
  if (use == EedUse::Change && rc == RWE_OK) d->MarkChanged(d->current);
  return RWE_Result(rc);
}

}  // namespace

extern "C" {

// ---- iteration -------------------------------------------------------------

int32_t CDBEntityCount(int32_t drawing, RWE_HANDLE* block, int32_t* count) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!count || !block) return RWE_Result(RWE_INVALID_PARAMETER);
  CRweBlockRecord* b = BlockOf(d, block);
  if (!b) return RWE_Result(RWE_BLOCK_NOT_FOUND);
  *count = b->count;
  return RWE_Result(RWE_OK);
}

int32_t CDBFirstEntity(int32_t drawing, RWE_HANDLE* block, RWE_HANDLE** handle) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!handle || !block) return RWE_Result(RWE_INVALID_PARAMETER);
  CRweBlockRecord* b = BlockOf(d, block);
  if (!b) return RWE_Result(RWE_BLOCK_NOT_FOUND);
  d->current = b->first;
  if (!d->current) return RWE_Result(RWE_EMPTY_BLOCK);
  *handle = &d->current->handle;
  return RWE_Result(RWE_OK);
}

int32_t CDBNextEntity(int32_t drawing, RWE_HANDLE** handle) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!handle) return RWE_Result(RWE_INVALID_PARAMETER);
  if (!d->current) return RWE_Result(RWE_API_CALL_ERROR);
  if (!d->current->next) return RWE_Result(RWE_ENTITY_NOT_FOUND);
  d->current = d->current->next;
  *handle = &d->current->handle;
  return RWE_Result(RWE_OK);
}

int32_t CDBGetCurrentEntity(int32_t drawing, RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!rec || !d->current) return RWE_Result(RWE_API_CALL_ERROR);
  d->current->ToApi(rec);
  return RWE_Result(RWE_OK);
}

int32_t CDBGetNextEntity(int32_t drawing, RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!rec) return RWE_Result(RWE_INVALID_PARAMETER);
  // A failed step is answered with its own code; the last error stays.
  if (!d->current) return RWE_API_CALL_ERROR;
  if (!d->current->next) return RWE_ENTITY_NOT_FOUND;
  d->current = d->current->next;
  d->current->ToApi(rec);
  return RWE_Result(RWE_OK);
}

int32_t CDBGetEntity(int32_t drawing, RWE_HANDLE* handle, RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!rec || !handle) return RWE_Result(RWE_INVALID_PARAMETER);
  int32_t rc = GotoEntity(d, *handle);
  if (rc) return rc;
  d->current->ToApi(rec);
  return RWE_Result(RWE_OK);
}

int32_t CDBGotoEntity(int32_t drawing, RWE_HANDLE* handle) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!handle) return RWE_Result(RWE_INVALID_PARAMETER);
  return RWE_Result(GotoEntity(d, *handle));
}

// ---- attributes ------------------------------------------------------------

int32_t CDBGetFirstAttrib(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!rec) return RWE_Result(RWE_INVALID_PARAMETER);
  int32_t rc = FindOwner(d, owner, false);
  if (rc) return RWE_Result(rc);
  CRweInsert* ins = CurrentInsert(d);
  if (!ins) return RWE_Result(RWE_NOT_AN_INSERT);
  if (!ins->attribs) return RWE_Result(RWE_NO_ATTRIBUTES);
  d->currentSub = ins->attribs;
  d->currentSub->ToApi(rec);
  return RWE_Result(RWE_OK);
}

int32_t CDBGetNextAttrib(int32_t drawing, RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!rec || !d->currentSub || d->currentSub->GetType() != RWE_ATTRIB) return RWE_Result(RWE_API_CALL_ERROR);
  if (!d->currentSub->next) return RWE_Result(RWE_ENTITY_NOT_FOUND);
  d->currentSub = d->currentSub->next;
  d->currentSub->ToApi(rec);
  return RWE_Result(RWE_OK);
}

int32_t CDBAddAttrib(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  return RWE_Result(AddAttrib(d, owner, rec));
}

int32_t CDBAttribModify(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!owner || !rec || !rec->handle) return RWE_Result(RWE_INVALID_PARAMETER);
  int32_t rc = GotoEntity(d, *owner);
  if (rc) return RWE_Result(rc);
  CRweInsert* ins = CurrentInsert(d);
  if (!ins) return RWE_Result(RWE_NOT_AN_INSERT);
  CRweAttrib* a = FindAttrib(ins, *rec->handle, nullptr);
  if (!a) return RWE_Result(RWE_ENTITY_NOT_FOUND);
  rc = a->FromApi(rec);
  if (rc == RWE_OK) d->MarkChanged(ins);
  return RWE_Result(rc);
}

int32_t CDBAttribDelete(int32_t drawing, RWE_HANDLE* owner, RWE_HANDLE* attrib) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!owner || !attrib) return RWE_Result(RWE_INVALID_PARAMETER);
  int32_t rc = GotoEntity(d, *owner);
  if (rc) return RWE_Result(rc);
  CRweInsert* ins = CurrentInsert(d);
  if (!ins) return RWE_Result(RWE_NOT_AN_INSERT);
  CRweAttrib* prev = nullptr;
  CRweAttrib* a = FindAttrib(ins, *attrib, &prev);
  if (!a) return RWE_Result(RWE_ENTITY_NOT_FOUND);
  if (prev)
    prev->next = a->next;
  else
    ins->attribs = static_cast<CRweAttrib*>(a->next);
  if (d->handleMap) d->handleMap->SetValue(a->handle, 0);
  d->NoteGone(a->handle);
  if (d->currentSub == a) d->currentSub = nullptr;
  // The insert's first and last attribute handles follow the list, so
  // that they never name a deleted attribute.
  if (!ins->attribs) {
    ins->attribsFollow = 0;
    ins->firstAttrib = ins->lastAttrib = 0;
  } else {
    ins->firstAttrib = ins->attribs->handle;
    CRweEntity* last = ins->attribs;
    while (last->next) last = last->next;
    ins->lastAttrib = last->handle;
  }
  a->next = nullptr;
  a->linked = 0;
  d->MarkChanged(ins);
  return RWE_Result(RWE_OK);
}

// ---- vertices --------------------------------------------------------------

int32_t CDBGetFirstVertex(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec) {
  return OnOwnerPolyline(drawing, owner, rec, &CRwePolyline::GetFirstVertex);
}

int32_t CDBGetNextVertex(int32_t drawing, RWE_ENTITY* rec) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  CRwePolyline* p = CurrentPolyline(d);
  if (!rec || !p) return RWE_Result(RWE_API_CALL_ERROR);
  return RWE_Result(p->GetNextVertex(rec));
}

int32_t CDBAddVertex(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec) {
  return OnOwnerPolyline<const RWE_ENTITY>(drawing, owner, rec, &CRwePolyline::AddVertex);
}

int32_t CDBVertexModify(int32_t drawing, RWE_HANDLE* owner, RWE_ENTITY* rec) {
  return OnOwnerPolyline<const RWE_ENTITY>(drawing, owner, rec, &CRwePolyline::ModifyVertex);
}

// ---- adding, changing and deleting -----------------------------------------

int32_t CDBEntityAdd(int32_t drawing, RWE_HANDLE* block, RWE_ENTITY* rec) {
  return OnBlock(drawing, block, rec, &CRweBlockRecord::AddEntity);
}

int32_t CDBEntityModify(int32_t drawing, RWE_HANDLE* block, RWE_ENTITY* rec) {
  return OnBlock(drawing, block, rec, &CRweBlockRecord::ModifyEntity);
}

int32_t CDBEntityDelete(int32_t drawing, RWE_HANDLE* block, RWE_HANDLE* entity) {
  CRweDrawing* d = RWE_EnterDrawing(drawing);
  if (!d) return -1;
  if (!block || !entity) return RWE_Result(RWE_INVALID_PARAMETER);
  CRweBlockRecord* b = BlockOf(d, block);
  if (!b) return RWE_Result(RWE_BLOCK_NOT_FOUND);
  return RWE_Result(DeleteEntity(d, *b, *entity));
}

// ---- extended data of the current entity ------------------------------------

int32_t CDBGetFirstEedAppid(int32_t drawing, RWE_EED* item) {
  return OnEed(drawing, item, EedUse::First, [item](CRweEedCursor& c) { return c.FirstApp(item); });
}

int32_t CDBGetNextEedAppid(int32_t drawing, RWE_EED* item) {
  return OnEed(drawing, item, EedUse::Read, [item](CRweEedCursor& c) { return c.NextApp(item); });
}

int32_t CDBSetCurrentEedAppid(int32_t drawing, RWE_EED* item) {
  return OnEed(drawing, item, EedUse::Read, [item](CRweEedCursor& c) { return c.SelectApp(item); });
}

int32_t CDBGetFirstEedData(int32_t drawing, RWE_EED* item) {
  return OnEed(drawing, item, EedUse::Read, [item](CRweEedCursor& c) { return c.FirstData(item); });
}

int32_t CDBGetNextEedData(int32_t drawing, RWE_EED* item) {
  return OnEed(drawing, item, EedUse::Read, [item](CRweEedCursor& c) { return c.NextData(item); });
}

int32_t CDBAddEedAppid(int32_t drawing, RWE_EED* app, RWE_EED* data) {
  return OnEed(drawing, app && data, EedUse::Change, [app, data](CRweEedCursor& c) { return c.AddApp(app, data); });
}

int32_t CDBAddEedData(int32_t drawing, RWE_EED* item) {
  return OnEed(drawing, item, EedUse::Change, [item](CRweEedCursor& c) { return c.AppendItem(item, 0); });
}

}  // extern "C"
