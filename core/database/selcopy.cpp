// Copying the selection into the copy buffer: the selected groups with
// their prims and objects, then the selected prims, then the selected
// objects, each prim with the styles it uses and its points in the
// coordinates of the current window's drawing layer.
#include <cstring>

#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

constexpr LONG kValuesPerBlock = 100;

// The live entries of a selection list (-1 marks an emptied slot).
std::vector<LONG> LiveEntries(C_DIM& list) {
  std::vector<LONG> out;
  for (LONG i = 0; i < list.Count(); ++i) {
    LONG e;
    if (cad::Get(list, i, e) && e >= 0) out.push_back(e);
  }
  return out;
}

void CopyStyles(CAD_FileData& f, const CAD_PrimRec& p, const CAD_PrimExtRec& e) {
  CAD_LStyleStruct l;
  CAD_FontStruct font;
  CAD_ColorStruct c;
  CAD_PatternStruct pat;
  if (p.LStyle && f.GetLStyleOrDefault(&l, p.LStyle) == 0) CopyBuffer.AddLStyle(&l);
  if (p.Font && f.GetFontOrDefault(&font, p.Font) == 0) CopyBuffer.AddFont(&font);
  for (int16_t id : {int16_t(p.Color), int16_t(p.Back), int16_t(e.GradColor1), int16_t(e.GradColor2)})
    if (id && f.GetColorOrDefault(&c, id) == 0) CopyBuffer.AddColor(&c);
  if (p.Pattern > 0 && f.GetPatternOrDefault(&pat, p.Pattern) == 0) CopyBuffer.AddPattern(&pat);
}

// One prim with its points mapped into the drawing layer; false when the
// prim is missing.
bool CopyPrimToBuffer(CAD_FileData& f, LONG groupId, LONG bufferObject, LONG index, const CAD_LayerRec& draw) {
  CAD_PrimRec p;
  CAD_PrimExtRec e{};
  if (f.GetPrim(index, &p) != 0) return false;
  f.GetPrimExt(index, &e);
  CAD_LayerRec layer = draw;
  if (!CurWindow || CurWindow->GetLayer(&layer, p.Layer) < 0) {
    if (f.GetLayerAt(&layer, p.Layer) < 0) layer = draw;
  }
  CAD_LayerRec from = draw.Scale == 0.0 ? layer : draw;
  f.SetLayerTransform(&from, &layer);
  CopyStyles(f, p, e);
  CAD_PrimTransform t;
  LONG first = 0, count = 0;
  f.GetPrimTransform(&p, &first, &count, &t, 0, 0, 0);
  if (CopyBuffer.AddPrim(groupId, bufferObject, &p, &e) < 0) return false;
  for (LONG k = 0; first >= 0 && k < count; ++k) {
    CAD_PointRec r, placed;
    if (f.GetPointAt(0, first + k, &r) != 0) break;
    f.TransformPointRec(&t, &r, &placed);
    CopyBuffer.AddPoint(&placed);
  }
  return true;
}

}  // namespace

LONG CAD_FileData::Copy() {
  std::vector<LONG> groups = LiveEntries(m_selGroups);
  std::vector<LONG> prims = LiveEntries(m_selPrims);
  std::vector<LONG> objects = LiveEntries(m_selObjects);
  if (groups.empty() && prims.empty() && objects.empty()) return -1;
  CopyBuffer.Clear(m_fileId);
  CopyBuffer.SetAngle(CurWindow ? CurWindow->GetDrawAngle() : 0.0);
  CopyBuffer.SetPlanId(CurWindow ? CurWindow->GetCurPlan() : 0);
  CAD_LayerRec draw{};
  if (CurWindow) {
    draw = CurWindow->DrawLayer();
    CurWindow->SetWorkLayer(CurWindow->GetDrawLayerIdx());
  }
  const LONG keepObject = m_curObject, keepPrim = m_curPrim;
  bool copied = false, tablesCopied = false;

  auto copyObject = [&](LONG groupId, LONG index) {
    CAD_ObjectRec o;
    if (GetObject(index, &o) != 0) return;
    LONG b = CopyBuffer.AddObject(groupId, &o, index);
    if (b < 0) return;
    copied = true;
    if (!tablesCopied) {
      // The first object brings every type and value the others may need.
      tablesCopied = true;
      for (LONG i = 0; i < m_objectTypes.Count(); ++i) CopyBuffer.AddObjectType(ObjectTypeAt(i));
      for (int kind = 1; kind <= 2; ++kind) {
        for (LONG i = 0; i < AttTypes(kind).Count(); ++i) CopyBuffer.AddAttType(kind, AttTypeAt(kind, i));
        for (LONG block = 0; block < CountAttrBlock(kind); ++block)
          CopyBuffer.CopyAttrBlock(kind, block, AttrBlock(kind, block * kValuesPerBlock));
      }
    }
    LONG limit = m_prims.Count();
    for (LONG k = o.FirstPrim, steps = 0; k >= 0 && k < limit && steps < limit; ++steps) {
      CAD_PrimRec p;
      if (GetPrim(k, &p) != 0) break;
      if (!(p.Flags & PRIM_DELETE)) CopyPrimToBuffer(*this, 0, b, k, draw);
      k = p.Next;
    }
  };

  for (LONG id : groups) {
    CAD_GroupRec* g = FindGroup(id);
    if (!g) continue;
    CAD_GroupRec rec = *g;
    if (CopyBuffer.AddGroup(&rec) >= 0) copied = true;
    for (LONG k = 0; k < m_prims.Count(); ++k) {
      const CAD_PrimRec* p = PrimAt(k);
      if ((p->Flags & (PRIM_GROUP | PRIM_DELETE)) == PRIM_GROUP && p->Owner == id)
        copied |= CopyPrimToBuffer(*this, id, 0, k, draw);
    }
    for (LONG i = 1; i < m_objects.Count(); ++i) {
      const CAD_ObjectRec* o = ObjectAt(i);
      if (!(o->Flags & OBJECT_DELETE) && o->GroupId == id) copyObject(id, i);
    }
  }
  for (LONG k : prims) copied |= CopyPrimToBuffer(*this, 0, 0, k, draw);
  for (LONG i : objects) copyObject(0, i);
  SetCurObject(keepObject);
  SetCurPrim(keepPrim);
  return copied ? 0 : -1;
}
