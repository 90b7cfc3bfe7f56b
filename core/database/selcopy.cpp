// Deleting and copying the whole selection: selected groups, objects, prims
// and the selected external object. Deletions are the undo-stamped ones of
// the object and prim tables; a copy puts the records with everything they
// depend on (types, attribute values, styles) into the copy buffer, with
// the points in the coordinates of the window's drawing layer.
#include <set>
#include <vector>

#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

// Deselecting writes -1 into a slot instead of removing it, so negative entries are skipped here:
// a list of 4, -1, 9 yields 4, 9. The result is a copy, so a loop over it is not disturbed when
// the list itself changes.
std::vector<LONG> Entries(C_DIM& list) {
  std::vector<LONG> out;
  for (LONG i = 0; i < list.Count(); ++i) {
    const LONG* v = reinterpret_cast<const LONG*>(list.Ptr(i));
    if (v && *v >= 0) out.push_back(*v);
  }
  return out;
}

}  // namespace

// Groups go first, then single objects, single prims and the external object. Each record is read
// again just before its deletion, so one that already went with its group is passed over. The
// result is 1 if at least one of these deletions reported success, otherwise 0.
LONG CAD_FileData::DeleteSelection() {
  bool deleted = false;
  // Members of selected groups; they count as deleted too, so that callers
  // that open an undo step or repaint on a reported change see it.
  for (LONG group : Entries(m_selGroups)) {
    // Objects are walked from index 1 because an owner of 0 in a prim stands for no object.
    for (LONG i = 1; i < m_objects.Count(); ++i) {
      CAD_ObjectRec o;
      if (cad::Get(m_objects, i, o) && !(o.Flags & OBJECT_DELETE) && o.GroupId == group && DeleteObject(i) == 0)
        deleted = true;
    }
    for (LONG i = 0; i < m_prims.Count(); ++i) {
      CAD_PrimRec p;
      // Owner holds a group id only while PRIM_GROUP is set; otherwise it is an object index.
      // Without the flag test, deleting group 5 would also take the prims of object 5.
      if (cad::Get(m_prims, i, p) && !(p.Flags & PRIM_DELETE) && (p.Flags & PRIM_GROUP) && p.Owner == group &&
          DeletePrim(i) >= 0)
        deleted = true;
    }
  }
  m_selGroups.Clear();
  for (LONG o : Entries(m_selObjects)) {
    CAD_ObjectRec r;
    if (cad::Get(m_objects, o, r) && !(r.Flags & OBJECT_DELETE) && DeleteObject(o) == 0) deleted = true;
  }
  m_selObjects.Clear();
  for (LONG p : Entries(m_selPrims)) {
    CAD_PrimRec r;
    if (cad::Get(m_prims, p, r) && !(r.Flags & PRIM_DELETE) && DeletePrim(p) >= 0) deleted = true;
  }
  m_selPrims.Clear();
  // DeleteExternal and DeleteObject report success as 0, DeletePrim as any value from 0 up, so the
  // comparisons here differ on purpose.
  if (m_selExternal >= 0 && DeleteExternal(m_selExternal) == 0) deleted = true;
  m_selExternal = -1;
  // Items removed by this call mark the file as edited but do not turn the return value into 1.
  if (CAD_DeleteSelectItem() > 0) SetEdited();
  SetCurObject(m_curObject);
  SetCurPrim(m_curPrim);
  return deleted ? 1 : 0;
}

// A style number of 0 means none and is skipped. Nothing is remembered between calls, so a style
// shared by ten prims is handed to the buffer ten times.
void CAD_FileData::CopyPrimStyles(const CAD_PrimRec* prim, const CAD_PrimExtRec* ext) {
  if (prim->LStyle != 0) {
    CAD_LStyleStruct s;
    GetLStyleOrDefault(&s, prim->LStyle);
    CopyBuffer.AddLStyle(&s);
  }
  if (prim->Font != 0) {
    CAD_FontStruct s;
    GetFontOrDefault(&s, prim->Font);
    CopyBuffer.AddFont(&s);
  }
  if (prim->Pattern != 0) {
    CAD_PatternStruct s;
    GetPatternOrDefault(&s, prim->Pattern);
    CopyBuffer.AddPattern(&s);
  }
  // Without an extension record the two gradient colours count as 0 and drop out. A prim with
  // Color 7, Back 0 and no extension hands over colour 7 alone.
  for (int colour :
       {int(prim->Color), int(prim->Back), ext ? int(ext->GradColor1) : 0, ext ? int(ext->GradColor2) : 0}) {
    if (colour == 0) continue;
    CAD_ColorStruct c;
    GetColorOrDefault(&c, static_cast<int16_t>(colour));
    CopyBuffer.AddColor(&c);
  }
}

// The layer transform is set before GetPrimTransform fills t, and t then converts every point.
// Returns 0 when the prim went into the buffer and -1 otherwise.
LONG CAD_FileData::CopyPrimToBuffer(LONG groupId, LONG objectInBuffer, LONG primIndex, const CAD_LayerRec* drawLayer) {
  CAD_PrimRec p;
  CAD_PrimExtRec e;
  if (!cad::Get(m_prims, primIndex, p) || !cad::Get(m_primExts, primIndex, e)) return -1;
  CAD_LayerRec primLayer;
  if (!CurWindow || CurWindow->GetLayer(&primLayer, p.Layer) != 0) return -1;
  SetLayerTransform(drawLayer, &primLayer);
  CopyPrimStyles(&p, &e);
  LONG first = 0, count = 0;
  CAD_PrimTransform t;
  GetPrimTransform(&p, &first, &count, &t, 0, 0, 0);
  CAD_PrimRec copy = p;
  // The buffered prim gets the point range just reported, matching the points appended below; the
  // stored record stays as it is.
  copy.PointStart = first;
  copy.PointCount = count;
  if (CopyBuffer.AddPrim(groupId, objectInBuffer, &copy, &e) < 0) return -1;
  // AddPoint is not told which prim it serves, so the points follow directly after their AddPrim
  // and keep their order.
  for (LONG k = 0; k < count; ++k) {
    CAD_PointRec in, out;
    if (!cad::Get(m_points, first + k, in)) break;
    TransformPointRec(&t, &in, &out);
    CopyBuffer.AddPoint(&out);
  }
  return 0;
}

// Returns the object's index in the buffer, which its prims receive as their owner, or -1 if it
// could not be added.
LONG CAD_FileData::CopyObjectToBuffer(LONG groupId, LONG objectIndex, const CAD_LayerRec* drawLayer) {
  CAD_ObjectRec o;
  if (!cad::Get(m_objects, objectIndex, o)) return -1;
  LONG at = CopyBuffer.AddObject(groupId, &o, objectIndex);
  if (at < 0) return -1;
  // The type tables and value blocks are copied once per copy, with the first object that gets
  // into the buffer. A copy of bare prims therefore carries none of them.
  if (!m_copyTypesDone) {
    m_copyTypesDone = true;
    for (LONG i = 0; i < m_objectTypes.Count(); ++i) {
      CAD_ObjectTypeRec r;
      if (cad::Get(m_objectTypes, i, r)) CopyBuffer.AddObjectType(&r);
    }
    for (int kind = 1; kind <= 2; ++kind) {
      C_DIM& types = kind == 1 ? m_sysAttTypes : m_userAttTypes;
      for (LONG i = 0; i < types.Count(); ++i) {
        CAD_AttTypeRec r;
        if (cad::Get(types, i, r)) CopyBuffer.AddAttType(kind, &r);
      }
      C_DIMEXT& blocks = kind == 1 ? m_sysValueBlocks : m_userValueBlocks;
      for (LONG b = 0; b < blocks.Count(); ++b) CopyBuffer.CopyAttrBlock(kind, b, AttrBlock(kind, b * 100));
    }
  }
  std::set<LONG> seen;  // a broken chain that runs in a circle ends
  for (LONG k = o.FirstPrim; k >= 0 && k < m_prims.Count() && seen.insert(k).second;) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, k, p)) break;
    // The result is not looked at: a prim that cannot be copied is left out, and the rest of the
    // chain still follows.
    CopyPrimToBuffer(0, at, k, drawLayer);
    k = p.Next;
  }
  return at;
}

// An empty selection or a missing window returns before the buffer is cleared, so an earlier copy
// survives. The result is 0 once at least one record was copied, otherwise -1.
LONG CAD_FileData::Copy() {
  std::vector<LONG> groups = Entries(m_selGroups), objects = Entries(m_selObjects), prims = Entries(m_selPrims);
  if (groups.empty() && objects.empty() && prims.empty()) return -1;
  if (!CurWindow) return -1;
  CopyBuffer.Clear(m_fileId);
  CopyBuffer.SetAngle(CurWindow->GetDrawAngle());
  CopyBuffer.SetPlanId(CurWindow->GetCurPlan());
  CAD_LayerRec drawLayer;
  LONG drawIndex = CurWindow->GetDrawLayerIdx();
  if (CurWindow->GetLayer(&drawLayer, drawIndex) != 0) return -1;
  CurWindow->SetWorkLayer(drawIndex);
  // Has to be reset for each copy; left true, the cleared buffer would get objects without their
  // types.
  m_copyTypesDone = false;
  bool any = false;
  // A prim both selected and a member of a selected group is copied once,
  // with its group, so that a paste does not double it.
  std::set<LONG> copiedPrims, copiedObjects;
  for (LONG g : groups) {
    CAD_GroupRec* rec = FindGroup(g);
    if (rec && CopyBuffer.AddGroup(rec) >= 0) any = true;
    for (LONG i = 0; i < m_prims.Count(); ++i) {
      CAD_PrimRec p;
      if (cad::Get(m_prims, i, p) && !(p.Flags & PRIM_DELETE) && (p.Flags & PRIM_GROUP) && p.Owner == g &&
          CopyPrimToBuffer(g, 0, i, &drawLayer) == 0) {
        copiedPrims.insert(i);
        any = true;
      }
    }
    for (LONG i = 1; i < m_objects.Count(); ++i) {
      CAD_ObjectRec o;
      if (cad::Get(m_objects, i, o) && !(o.Flags & OBJECT_DELETE) && o.GroupId == g &&
          CopyObjectToBuffer(g, i, &drawLayer) >= 0) {
        copiedObjects.insert(i);
        any = true;
      }
    }
  }
  // Only prims that were really copied with a group are in the set, so one that failed there is
  // tried again here, without a group.
  for (LONG p : prims)
    if (!copiedPrims.count(p) && CopyPrimToBuffer(0, 0, p, &drawLayer) == 0) any = true;
  for (LONG o : objects)
    if (!copiedObjects.count(o) && CopyObjectToBuffer(0, o, &drawLayer) >= 0) any = true;
  SetCurObject(m_curObject);
  SetCurPrim(m_curPrim);
  return any ? 0 : -1;
}
