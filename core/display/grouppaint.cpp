// Painting the members of groups: the selected groups, or those whose
// selection was just reset.
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

// The group ids of a list as a look-up by id (entries of -1 are removed ones).
struct GroupSet {
  std::vector<bool> in;
  bool any = false;
  explicit GroupSet(C_DIM& list) {
    for (LONG i = 0; i < list.Count(); ++i) {
      LONG id = *reinterpret_cast<LONG*>(list.Ptr(i));
      if (id < 0) continue;
      if (size_t(id) >= in.size()) in.resize(size_t(id) + 1, false);
      in[size_t(id)] = true;
      any = true;
    }
  }
  bool Has(LONG id) const { return id >= 0 && size_t(id) < in.size() && in[size_t(id)]; }
};

LONG PaintGroups(CAD_FileData& f, C_DIM& list, C_DIMEXT& prims, C_DIMEXT& objects) {
  if (list.Count() == 0) return 0;
  GroupSet groups(list);
  int view[4] = {0, 0, 0, 0};
  CAD_WindowData* w = CurWindow;
  if (!w) return 0;
  w->ResetGdiCache();
  w->SetWorkLayer(w->GetDrawLayer());
  w->GetViewRect(&view[0], &view[1], &view[2], &view[3]);
  const CAD_LayerRec draw = w->DrawLayer();
  // Members of a selection are drawn without their fill unless the
  // highlight fills them.
  const int keepFill = f.IsSolidHighlight(1);
  int layerSet = -1;
  CAD_LayerRec layer{};
  LONG painted = 0;
  auto paint = [&](LONG index, const CAD_PrimRec& p) {
    if (p.Flags & (PRIM_DELETE | PRIM_HIDE)) return;
    if (w->GetLayerMode(p.Layer) == CAD_LAYER_HIDDEN) return;
    if (!f.IsPrimRectOverlap(&p, view[0], view[1], view[2], view[3])) return;
    if (p.Layer != layerSet) {
      // A reference project's layers are its own; the window holds the
      // current project's.
      if ((&f == CurReferFile || w->GetLayer(&layer, p.Layer) < 0) && f.GetLayerAt(&layer, p.Layer) < 0) return;
      f.SetLayerTransform(&draw, &layer);
      layerSet = p.Layer;
    }
    CAD_PrimExtRec ext{};
    f.GetPrimExt(index, &ext);
    if (f.DrawPrim(&p, &ext, view, layer.Scale, draw.Scale, 0, 0, keepFill) > 0) ++painted;
  };
  if (!groups.any) return 0;
  for (LONG i = 0; i < prims.Count(); ++i) {
    CAD_PrimRec p;
    if (cad::Get(prims, i, p) && (p.Flags & PRIM_GROUP) && groups.Has(p.Owner)) paint(i, p);
  }
  const LONG limit = prims.Count();
  for (LONG i = 1; i < objects.Count(); ++i) {
    CAD_ObjectRec o;
    if (!cad::Get(objects, i, o) || (o.Flags & OBJECT_DELETE) || !groups.Has(o.GroupId)) continue;
    LONG k = o.FirstPrim;
    for (LONG steps = 0; k >= 0 && k < limit && steps < limit; ++steps) {
      CAD_PrimRec p;
      if (!cad::Get(prims, k, p)) break;
      paint(k, p);
      k = p.Next;
    }
  }
  return painted;
}

}  // namespace

LONG CAD_FileData::PaintSelectGroups() { return PaintGroups(*this, m_selGroups, m_prims, m_objects); }

LONG CAD_FileData::PaintResetGroups() { return PaintGroups(*this, m_groupRepaint, m_prims, m_objects); }
