// Plans, plan-layer entries and layers of a project.
#include <cstring>
#include <new>
#include <vector>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/tables.h"

namespace {

template <class T>
bool ListGet(C_LIST& list, LONG pos, T& out) {
  const char* p = (pos >= 0 && pos < list.Count()) ? list.Ptr(pos) : nullptr;
  if (!p) return false;
  std::memcpy(&out, p, sizeof out);
  return true;
}

template <class T>
bool ListPut(C_LIST& list, LONG pos, const T& in) {
  char* p = (pos >= 0 && pos < list.Count()) ? list.Ptr(pos) : nullptr;
  if (!p) return false;
  std::memcpy(p, &in, sizeof in);
  return true;
}

// Inserts before pos, or appends when pos is outside the list; the position
// taken, or -1.
template <class T>
LONG ListInsert(C_LIST& list, LONG pos, const T& in) {
  bool append = pos < 0 || pos >= list.Count();
  char* p = append ? list.Add() : list.Ins(pos);
  if (!p) return -1;
  std::memcpy(p, &in, sizeof in);
  return append ? list.Count() - 1 : pos;
}

}  // namespace

// ---------------------------------------------------------------------------
// Plans

LONG CAD_FileData::InsertPlan(const CAD_PlanRec* plan, LONG position) {
  if (!plan) return -1;
  int16_t maxId = 0;
  for (LONG i = 0; i < m_plans.Count(); ++i) {
    CAD_PlanRec p;
    if (ListGet(m_plans, i, p) && p.Id > maxId) maxId = p.Id;
  }
  CAD_PlanRec rec = *plan;
  rec.Id = static_cast<int16_t>(maxId + 1);
  LONG id = ListInsert(m_plans, position, rec) >= 0 ? rec.Id : -1;
  APP_WriteLog(1, "Insert Plan:PRJID=%ld, Idx=%ld, ID=%d", m_fileId, position, static_cast<int>(id));
  APP_WriteLog(1, "\t図面名=%s, 用紙番号=%d, 方向=%d, 幅=%f, 長さ=%f", plan->Name, static_cast<int>(plan->PaperNo),
               static_cast<int>(plan->Orientation), plan->Width, plan->Length);
  if (id < 0) return -1;
  SetEdited();
  return id;
}

LONG CAD_FileData::DeletePlan(int16_t id) {
  APP_WriteLog(1, "Delete Plan:PRJID=%ld, ID=%d", m_fileId, static_cast<int>(id));
  LONG found = -1;
  for (LONG i = 0; i < m_plans.Count() && found < 0; ++i) {
    CAD_PlanRec p;
    if (ListGet(m_plans, i, p) && p.Id == id) found = i;
  }
  if (found >= 0) m_plans.Del(found);
  for (LONG i = m_planLayers.Count() - 1; i >= 0; --i) {
    CAD_PlanLayer e;
    if (ListGet(m_planLayers, i, e) && e.PlanId == id) m_planLayers.Del(i);
  }
  NoteLayersChanged();
  if (found < 0) return -1;
  SetEdited();
  return 0;
}

LONG CAD_FileData::GetPlan(CAD_PlanRec* out, LONG position) {
  CAD_PlanRec p;
  if (!out || !ListGet(m_plans, position, p)) return -1;
  *out = p;
  return 0;
}

LONG CAD_FileData::SetPlan(const CAD_PlanRec* plan, LONG position) {
  if (!plan) return -1;
  APP_WriteLog(1, "Modify Plan:PRJID=%ld, Idx=%ld", m_fileId, position);
  APP_WriteLog(1, "\t図面名=%s, 用紙番号=%d, 方向e=%d, 幅=%f, 長さ=%f", plan->Name, static_cast<int>(plan->PaperNo),
               static_cast<int>(plan->Orientation), plan->Width, plan->Length);
  CAD_PlanRec old;
  if (!ListGet(m_plans, position, old)) return -1;
  CAD_PlanRec rec = *plan;
  rec.Id = old.Id;
  ListPut(m_plans, position, rec);
  // A renamed or resized plan is a change that a save must not miss.
  if (std::memcmp(&rec, &old, sizeof rec) != 0) SetEdited();
  return 0;
}

// ---------------------------------------------------------------------------
// Plan-layer entries

namespace {

// List position of the n-th entry of a plan, -1 when it has no n-th (a walk:
// when no places can be made).
LONG PlanEntry(C_LIST& list, int16_t planId, LONG n) {
  if (n < 0) return -1;
  LONG k = 0;
  for (LONG i = 0; i < list.Count(); ++i) {
    CAD_PlanLayer e;
    if (ListGet(list, i, e) && e.PlanId == planId) {
      if (k == n) return i;
      ++k;
    }
  }
  return -1;
}

}  // namespace

const std::vector<LONG>* CAD_FileData::PlacesOf(int16_t planId) {
  // Every change of the entries notes a layer revision (NoteLayersChanged):
  // places of another revision are made again, all plans in one pass.
  if (m_planPlaces.revision != m_layerRevision) {
    m_planPlaces.revision = ~uint64_t(0);
    const bool made = m_planPlaces.places.Make(m_planLayers.Count(), [this](LONG i, LONG* id) {
      CAD_PlanLayer e;
      if (!ListGet(m_planLayers, i, e)) return false;
      *id = e.PlanId;
      return true;
    });
    if (!made) return nullptr;
    m_planPlaces.revision = m_layerRevision;
  }
  return &m_planPlaces.places.Of(planId);
}

LONG CAD_FileData::PlanPlace(int16_t planId, LONG n) {
  if (n < 0) return -1;
  const std::vector<LONG>* places = PlacesOf(planId);
  if (!places) return PlanEntry(m_planLayers, planId, n);
  return n < LONG(places->size()) ? (*places)[size_t(n)] : -1;
}

LONG CAD_FileData::InsertPlanLayer(int16_t planId, const CAD_PlanLayer* entry, LONG n) {
  if (!entry) return -1;
  LONG pos = n < 0 ? -1 : PlanPlace(planId, n);
  LONG at = ListInsert(m_planLayers, pos, *entry);
  // An entry after every other joins its plan's places made before (a run
  // of new layers asked for them after each, a walk of all the entries).
  const bool placesHeld = m_planPlaces.revision == m_layerRevision && at >= 0 && at == m_planLayers.Count() - 1;
  NoteLayersChanged();
  if (placesHeld && m_planPlaces.places.Append(entry->PlanId, at)) m_planPlaces.revision = m_layerRevision;
  if (at < 0) return -1;
  SetEdited();
  return at;
}

LONG CAD_FileData::DeletePlanLayer(int16_t planId, LONG n) {
  LONG pos = PlanPlace(planId, n);
  CAD_PlanLayer e;
  if (pos < 0 || !ListGet(m_planLayers, pos, e)) return -1;
  m_planLayers.Del(pos);
  NoteLayersChanged();
  SetEdited();
  for (LONG i = 0; i < m_planLayers.Count(); ++i) {
    CAD_PlanLayer o;
    if (ListGet(m_planLayers, i, o) && o.LayerId == e.LayerId) return 0;
  }
  DeleteLayer(e.LayerId);
  RebuildLayerIndex();
  return 0;
}

LONG CAD_FileData::GetPlanLayerAt(CAD_PlanLayer* out, LONG position) {
  CAD_PlanLayer e;
  if (!out || !ListGet(m_planLayers, position, e)) return -1;
  *out = e;
  return 0;
}

LONG CAD_FileData::GetPlanLayer(int16_t planId, CAD_PlanLayer* out, LONG n) {
  return GetPlanLayerAt(out, PlanPlace(planId, n));
}

LONG CAD_FileData::SetPlanLayer(int16_t planId, const CAD_PlanLayer* entry, LONG n) {
  LONG pos = PlanPlace(planId, n);
  CAD_PlanLayer old;
  if (!entry || pos < 0 || !ListGet(m_planLayers, pos, old)) return -1;
  ListPut(m_planLayers, pos, *entry);
  // An entry that stays in its plan leaves every place as it was: a caller
  // that changes each entry of a plan in turn keeps them.
  if (old.PlanId == entry->PlanId)
    NoteLayersChangedPlacesKept();
  else
    NoteLayersChanged();
  if (std::memcmp(&old, entry, sizeof old) != 0) SetEdited();
  return 0;
}

LONG CAD_FileData::CountPlanLayer(int16_t planId) {
  if (planId == 0) return m_layers.Count();
  if (const std::vector<LONG>* places = PlacesOf(planId)) return LONG(places->size());
  LONG n = 0;
  for (LONG i = 0; i < m_planLayers.Count(); ++i) {
    CAD_PlanLayer e;
    if (ListGet(m_planLayers, i, e) && e.PlanId == planId) ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Layers

namespace {

// Sizes below 0.001 take the drawing's.
void LayerDefaults(CAD_LayerRec& l, const CAD_ProjectInfo& info) {
  if (l.Scale < 0.001) l.Scale = info.Scale;
  if (l.Width < 0.001) l.Width = info.Width;
  if (l.Length < 0.001) l.Length = info.Length;
}

// Index entry of a layer id; gaps read -1.
void SetIndexEntry(C_DIM& index, LONG id, LONG pos) {
  if (id < 0) return;
  for (LONG i = index.Count(); i < id; ++i) {
    LONG* e = reinterpret_cast<LONG*>(index.Ptr(i));
    if (e) *e = -1;
  }
  LONG* e = reinterpret_cast<LONG*>(index.Ptr(id));
  if (e) *e = pos;
}

}  // namespace

LONG CAD_FileData::InsertLayer(const CAD_LayerRec* layer) {
  if (!layer) return -1;
  CAD_LayerRec rec = *layer;
  rec.Id = m_layerIdCounter + 1;
  rec.DisplayRatio = 1.0;
  LayerDefaults(rec, m_info);
  LONG pos = ListInsert(m_layers, -1, rec);
  // A layer record moves no plan's entries: places made before stay right.
  NoteLayersChangedPlacesKept();
  LONG id = -1;
  if (pos >= 0) {
    id = ++m_layerIdCounter;
    SetIndexEntry(m_layerIndex, id, pos);
  }
  APP_WriteLog(1, "Insert Layer:PRJID=%ld, ID=%ld", m_fileId, id);
  APP_WriteLog(1, "\tﾚｲﾔ名=%s, ﾓｰﾄﾞ=%d, 用紙番号=%d, 方向=%d, 幅=%f, 長さ=%f", layer->Name,
               static_cast<int>(layer->Mode), static_cast<int>(layer->PaperNo), static_cast<int>(layer->Orientation),
               layer->Width, layer->Length);
  APP_WriteLog(1, "\tＸ原点=%f, Ｙ原点=%f, 縮尺=%f", layer->OriginX, layer->OriginY, layer->Scale);
  if (id < 0) return -1;
  SetEdited();
  return id;
}

LONG CAD_FileData::DeleteLayer(LONG id) {
  LONG pos = -1;
  if (m_layers.Count() >= 2) {
    for (LONG i = 0; i < m_layers.Count() && pos < 0; ++i) {
      CAD_LayerRec l;
      if (ListGet(m_layers, i, l) && l.Id == id) pos = i;
    }
  }
  if (pos < 0) {
    APP_WriteLog(1, "Deletet Layer:PRID=%ld, ID=%ld, Idx=%ld", m_fileId, id, static_cast<LONG>(0));
    return -1;
  }
  m_layers.Del(pos);
  NoteLayersChanged();

  // Prims on the layer go, those above move down one position. Objects that
  // lose their last live prim here go with their values.
  std::vector<LONG> touched;
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    if (!p) continue;
    if (p->Layer == pos) {
      if (!(p->Flags & PRIM_DELETE)) {
        if (!(p->Flags & PRIM_GROUP) && p->Owner > 0) touched.push_back(p->Owner);
        p->Flags |= PRIM_DELETE;
        CAD_PrimRec copy = *p;
        DeselectPrim(&copy, i);
        cad::Put(m_prims, i, copy);
        if (i == m_curPrim) m_curPrim = -1;
      }
    } else if (p->Layer > pos) {
      --p->Layer;
      NotePrimChanged();
    }
  }
  for (LONG i = 0; i < m_externals.Count(); ++i) {
    CAD_ExternalRec* e = cad::At<CAD_ExternalRec>(m_externals, i);
    if (!e) continue;
    if (e->Layer == pos)
      e->Flag |= 0x1;
    else if (e->Layer > pos)
      --e->Layer;
  }
  // The current layer keeps naming the same layer.
  if (m_curLayer == pos)
    m_curLayer = -1;
  else if (m_curLayer > pos)
    --m_curLayer;

  for (LONG obj : touched) {
    CAD_ObjectRec o;
    if (!cad::Get(m_objects, obj, o) || (o.Flags & OBJECT_DELETE)) continue;
    bool live = false;
    LONG limit = m_prims.Count();
    for (LONG k = o.FirstPrim, steps = 0; k >= 0 && k < limit && steps <= limit && !live; ++steps) {
      CAD_PrimRec p;
      if (!cad::Get(m_prims, k, p)) break;
      if (!(p.Flags & PRIM_DELETE)) live = true;
      k = p.Next;
    }
    if (live) continue;
    o.Flags |= OBJECT_DELETE;
    if (o.Flags & OBJECT_SELECT) {
      o.Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
      for (LONG s = 0; s < m_selObjects.Count(); ++s) {
        LONG* e = cad::At<LONG>(m_selObjects, s);
        if (e && *e == obj) *e = -1;
      }
    }
    cad::Put(m_objects, obj, o);
    if (obj == m_curObject) m_curObject = -1;
    for (int kind = 1; kind <= 2; ++kind) {
      C_DIMEXT* block = AttrBlock(kind, obj);
      for (LONG v = 0; block && v < block->Count(); ++v) {
        CAD_AttrRec* a = cad::At<CAD_AttrRec>(*block, v);
        if (a && a->ObjectId == o.Id) a->Flags |= ATTRIBUTE_DELETE;
      }
    }
  }
  APP_WriteLog(1, "Deletet Layer:PRID=%ld, ID=%ld, Idx=%ld", m_fileId, id, pos);
  SetEdited();
  // Layers are outside undo: a step recorded before this deletion names
  // layer positions that have moved, so undoing or redoing it could bring a
  // prim back on another layer. The history ends here.
  ClearUndo();
  SetUndoPending(1);
  return 0;
}

LONG CAD_FileData::SetLayerAt(const CAD_LayerRec* layer, LONG position) {
  CAD_LayerRec old;
  if (!layer || !ListGet(m_layers, position, old)) return -1;
  CAD_LayerRec rec = *layer;
  rec.Id = old.Id;
  LayerDefaults(rec, m_info);
  ListPut(m_layers, position, rec);
  NoteLayersChanged();
  return 0;
}

LONG CAD_FileData::GetLayerAt(CAD_LayerRec* out, LONG position) {
  CAD_LayerRec l;
  if (!out || !ListGet(m_layers, position, l)) return -1;
  l.DisplayRatio = 1.0;
  *out = l;
  return 0;
}

LONG CAD_FileData::GetLayer(CAD_LayerRec* out, LONG id) {
  LONG pos;
  if (!cad::Get(m_layerIndex, id, pos)) return -1;
  CAD_LayerRec l;
  // The index may be stale between a change and its rebuild: trust it only
  // when the layer there has the id.
  if (!ListGet(m_layers, pos, l) || l.Id != id) {
    pos = -1;
    for (LONG i = 0; i < m_layers.Count() && pos < 0; ++i)
      if (ListGet(m_layers, i, l) && l.Id == id) pos = i;
    if (pos < 0) return -1;
  }
  if (out) *out = l;
  return pos;
}

LONG CAD_FileData::SetCurLayerIdx(LONG position) {
  if (position < 0 || position >= m_layers.Count()) return -1;
  m_curLayer = position;
  return 0;
}

LONG CAD_FileData::SetLayerMode(LONG position, uint8_t mode) {
  CAD_LayerRec l;
  if (!ListGet(m_layers, position, l)) return -1;
  l.Mode = mode;
  ListPut(m_layers, position, l);
  NoteLayersChanged();
  if (mode == CAD_LAYER_DRAW) m_curLayer = position;
  return 0;
}

LONG CAD_FileData::GetLayerMode(LONG position) {
  CAD_LayerRec l;
  return ListGet(m_layers, position, l) ? l.Mode : -1;
}

void CAD_FileData::RebuildLayerIndex() {
  m_layerIndex.Clear();
  for (LONG i = 0; i < m_layers.Count(); ++i) {
    CAD_LayerRec l;
    if (ListGet(m_layers, i, l)) SetIndexEntry(m_layerIndex, l.Id, i);
  }
}
