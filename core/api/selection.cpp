#include "core/api/selection.h"

#include <algorithm>
#include <vector>

#include "core/api/messages.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/api/state.h"

namespace {

// One of the mode forms over the model's add, remove and test of a kind.
template <class Is, class Add, class Del, class Reset>
int ApplyMode(int mode, Is is, Add add, Del del, Reset reset) {
  if (!CurFile) return 0;
  switch (mode) {
    case SELECT_REPLACE: reset(); return int(add());
    case SELECT_ADD: return is() ? 0 : int(add());
    case SELECT_REMOVE: return is() ? int(del()) : 0;
    case SELECT_TOGGLE: return is() ? int(del()) : int(add());
    default: return 0;
  }
}

}  // namespace

int CLI_SelectPrim(LONG prim) {
  if (!CurFile) return 0;
  CAD_PrimRec p;
  if (CurFile->GetPrim(prim, &p) != 0 || (p.Flags & (PRIM_DELETE | PRIM_HIDE))) return 0;
  return int(CurFile->AddSelectPrim(prim));
}
int CLI_SelectObject(LONG object) { return CurFile ? int(CurFile->AddSelectObject(object)) : 0; }
int CLI_SelectGroup(LONG group) { return CurFile ? int(CurFile->AddSelectGroup(group)) : 0; }

int CLI_SelectPrim(LONG prim, int mode) {
  return ApplyMode(
      mode, [&] { return CurFile->IsSelectPrim(prim) > 0; }, [&] { return CLI_SelectPrim(prim); },
      [&] { return CurFile->DelSelectPrim(prim); }, [&] { CurFile->ResetSelectPrim(); });
}
int API_SelectPrims(const std::vector<LONG>& prims, int mode) {
  if (!CurFile) return 0;
  if (mode == SELECT_ADD) return int(CurFile->AddSelectPrims(prims));
  if (mode == SELECT_REMOVE) return int(CurFile->DelSelectPrims(prims));
  int n = 0;
  for (LONG p : prims) n += CLI_SelectPrim(p, mode);
  return n;
}
int CLI_SelectObject(LONG object, int mode) {
  return ApplyMode(
      mode, [&] { return CurFile->IsSelectObject(object) > 0; }, [&] { return CurFile->AddSelectObject(object); },
      [&] { return CurFile->DelSelectObject(object); }, [&] { CurFile->ResetSelectObject(); });
}
int CLI_SelectGroup(LONG group, int mode) {
  return ApplyMode(
      mode, [&] { return CurFile->IsSelectGroup(group) > 0; }, [&] { return CurFile->AddSelectGroup(group); },
      [&] { return CurFile->DelSelectGroup(group); }, [&] { CurFile->ResetSelectGroup(); });
}

int CLI_SelectAll() { return CurFile ? (CurWindow ? int(CurFile->SelectAll()) : 0) : -1; }
int CLI_SelectPrimPoint(double x, double y, char mode) {
  return CurFile ? int(CurFile->SelectPrimPoint(x, y, mode)) : -1;
}
int CLI_SelectObjectPoint(double x, double y, char mode) {
  return CurFile ? int(CurFile->SelectObjectPoint(x, y, mode)) : -1;
}
int CLI_SelectGroupPoint(double x, double y, char mode) {
  return CurFile ? int(CurFile->SelectGroupPoint(x, y, mode)) : -1;
}
int CLI_SelectPrimRect(double x1, double y1, double x2, double y2, char mode) {
  if (!CurFile) return -1;
  return CurWindow ? int(CurFile->SelectPrimRect(x1, y1, x2, y2, mode)) : 0;
}
int CLI_SelectObjectRect(double x1, double y1, double x2, double y2, char mode) {
  if (!CurFile) return -1;
  return CurWindow ? int(CurFile->SelectObjectRect(x1, y1, x2, y2, mode)) : 0;
}
int CLI_SelectGroupRect(double x1, double y1, double x2, double y2, char mode) {
  if (!CurFile) return -1;
  return CurWindow ? int(CurFile->SelectGroupRect(x1, y1, x2, y2, mode)) : 0;
}

int CLI_ResetSelect() {
  if (!CurFile) return -1;
  bool any = CurFile->CountSelectGroup() || CurFile->CountSelectPrim() || CurFile->CountSelectObject() ||
             CurFile->m_selPoints.Count();
  CurFile->ResetSelectGroup();
  CurFile->ResetSelectPrim();
  CurFile->ResetSelectObject();
  CurFile->ResetSelectPoint();
  return any ? 1 : 0;
}
int CLI_ResetSelectPrim() {
  if (!CurFile) return -1;
  bool any = CurFile->CountSelectPrim() || CurFile->m_selPoints.Count() || CurFile->CountSelectGroup();
  CurFile->ResetSelectPrim();
  CurFile->ResetSelectPoint();
  CurFile->ResetSelectExternal();
  CurFile->ResetSelectGroup();
  if (CLI_ResetSelectItem() > 0) any = true;
  return any ? 1 : 0;
}
int CLI_ResetSelectObject() {
  if (!CurFile) return -1;
  bool any = CurFile->CountSelectObject() > 0;
  CurFile->ResetSelectObject();
  return any ? 1 : 0;
}
int CLI_ResetCancel() { return CurFile ? int(CurFile->ResetCancel()) : -1; }

LONG CLI_CountSelectPrim() { return CurFile ? CurFile->CountSelectPrim() : 0; }
LONG CLI_CountSelectObject() { return CurFile ? CurFile->CountSelectObject() : 0; }
LONG CLI_CountSelectGroup() { return CurFile ? CurFile->CountSelectGroup() : 0; }
LONG CLI_StartSelectPrim() { return CurFile ? CurFile->StartSelectPrim() : 0; }
LONG CLI_StartSelectObject() { return CurFile ? CurFile->StartSelectObject() : 0; }
LONG CLI_StartSelectGroup() { return CurFile ? CurFile->StartSelectGroup() : 0; }
LONG CLI_GetSelectPrim() { return CurFile ? CurFile->GetSelectPrim() : -1; }
LONG CLI_GetSelectObject() { return CurFile ? CurFile->GetSelectObject() : -1; }
LONG CLI_GetSelectGroup() { return CurFile ? CurFile->GetSelectGroup() : -1; }

int CLI_SelectPointPoint(double x, double y, char mode) {
  return CurFile ? int(CurFile->SelectPointPoint(x, y, mode)) : -1;
}
int CLI_SelectPointRect(double x1, double y1, double x2, double y2, char mode) {
  if (!CurFile) return -1;
  return CurWindow ? int(CurFile->SelectPointRect(x1, y1, x2, y2, mode)) : 0;
}

LONG CLI_CountSelectPoint() { return CurFile ? CurFile->CountSelectPoint() : 0; }
LONG CLI_StartSelectPoint() { return CurFile ? CurFile->StartSelectPoint() : 0; }
LONG CLI_GetSelectPoint(double* x, double* y) {
  if (!CurFile) return 0;
  return CurFile->GetSelectPoint(x, y) < 0 ? -1 : CurFile->GetSelectPointPrim();
}
LONG CLI_GetSelectPointAll(double* x, double* y) {
  if (!CurFile) return -1;
  return CurFile->GetSelectPointAll(x, y) < 0 ? -1 : CurFile->GetSelectPointPrim();
}
LONG CLI_GetSelectPointPrim() { return CurFile ? CurFile->GetSelectPointPrim() : -1; }
int CLI_DeleteSelectPoint(LONG n) { return CurFile ? int(CurFile->DeleteSelectPoint(n)) : 0; }
int CLI_MovePoint(double dx, double dy) { return CurFile ? int(CurFile->MovePoint(dx, dy)) : 0; }

namespace {

LONG Slot(C_DIM& list, LONG i) { return *reinterpret_cast<LONG*>(list.Ptr(i)); }

// The live prims of an object's chain, each visited once.
template <class Fn>
void ForObjectPrims(CAD_FileData& f, LONG object, Fn fn) {
  const CAD_ObjectRec* o = object >= 1 ? f.ObjectAt(object) : nullptr;
  if (!o || (o->Flags & OBJECT_DELETE)) return;
  const LONG limit = f.CountPrim();
  LONG steps = 0;
  for (LONG k = o->FirstPrim; k >= 0 && k < limit && steps++ < limit;) {
    const CAD_PrimRec* p = f.PrimAt(k);
    if (!p) break;
    if (!(p->Flags & PRIM_DELETE)) fn(k);
    k = p->Next;
  }
}

// A box widened by another; false when the other is empty.
struct Box {
  double x1 = 1e10, y1 = 1e10, x2 = -1e10, y2 = -1e10;
  void Add(double a, double b, double c, double d) {
    x1 = std::min(x1, a), y1 = std::min(y1, b), x2 = std::max(x2, c), y2 = std::max(y2, d);
  }
};

void AddPrim(CAD_FileData& f, LONG prim, Box& box) {
  const CAD_PrimRec* p = f.PrimAt(prim);
  if (!p || (p->Flags & PRIM_DELETE)) return;
  double a, b, c, d;
  if (f.GetPrimRect(p, &a, &b, &c, &d, 1) > 0) box.Add(a, b, c, d);
}

void AddObject(CAD_FileData& f, LONG object, Box& box) {
  const CAD_ObjectRec* o = object >= 1 ? f.ObjectAt(object) : nullptr;
  if (!o || (o->Flags & OBJECT_DELETE)) return;
  double cx, cy, a, b, c, d;
  if (f.GetObjectRect(o, &cx, &cy, &a, &b, &c, &d, 1) > 0) box.Add(a, b, c, d);
}

}  // namespace

int CLI_CountSelectObjectPrim(LONG object) {
  if (!CurFile) return 0;
  int n = 0;
  ForObjectPrims(*CurFile, object, [&](LONG) { ++n; });
  return n;
}

int CLI_GetSelectedRect(double* minX, double* minY, double* maxX, double* maxY, int* groups, int* objects,
                        int* elements) {
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  Box box;
  int nGroups = 0, nObjects = 0, nElements = 0, prims = 0;
  std::vector<LONG> groupIds;
  for (LONG i = 0; i < f->m_selGroups.Count(); ++i)
    if (Slot(f->m_selGroups, i) > 0) groupIds.push_back(Slot(f->m_selGroups, i));
  // The members of the selected groups in one pass over the tables.
  std::sort(groupIds.begin(), groupIds.end());
  groupIds.erase(std::unique(groupIds.begin(), groupIds.end()), groupIds.end());
  auto inGroups = [&](LONG id) { return id > 0 && std::binary_search(groupIds.begin(), groupIds.end(), id); };
  nGroups = int(groupIds.size());
  if (!groupIds.empty()) {
    for (LONG o = 1; o < f->CountObject(); ++o) {
      const CAD_ObjectRec* r = f->ObjectAt(o);
      if (!r || (r->Flags & OBJECT_DELETE) || !inGroups(r->GroupId)) continue;
      AddObject(*f, o, box);
      ++nObjects;
      prims += CLI_CountSelectObjectPrim(o);
    }
    for (LONG k = 0; k < f->CountPrim(); ++k) {
      const CAD_PrimRec* p = f->PrimAt(k);
      if (!p || (p->Flags & PRIM_DELETE) || !(p->Flags & PRIM_GROUP) || !inGroups(p->Owner)) continue;
      AddPrim(*f, k, box);
      ++nElements;
      ++prims;
    }
  }
  for (LONG i = 0; i < f->m_selObjects.Count(); ++i) {
    const LONG o = Slot(f->m_selObjects, i);
    if (o < 1) continue;
    AddObject(*f, o, box);
    ++nObjects;
    ++nElements;
    prims += CLI_CountSelectObjectPrim(o);
  }
  for (LONG i = 0; i < f->m_selPrims.Count(); ++i) {
    const LONG k = Slot(f->m_selPrims, i);
    if (k < 0) continue;
    AddPrim(*f, k, box);
    ++nElements;
    ++prims;
  }
  if (minX) *minX = box.x1;
  if (minY) *minY = box.y1;
  if (maxX) *maxX = box.x2;
  if (maxY) *maxY = box.y2;
  if (groups) *groups = nGroups;
  if (objects) *objects = nObjects;
  if (elements) *elements = nElements;
  return prims;
}

namespace {

int WriteCentreBox(const Box& b, double* cx, double* cy, double* minX, double* minY, double* maxX, double* maxY) {
  if (b.x1 > b.x2 || b.y1 > b.y2) return -1;
  if (cx) *cx = (b.x1 + b.x2) / 2;
  if (cy) *cy = (b.y1 + b.y2) / 2;
  if (minX) *minX = b.x1;
  if (minY) *minY = b.y1;
  if (maxX) *maxX = b.x2;
  if (maxY) *maxY = b.y2;
  return 0;
}

}  // namespace

int CLI_GetObjectCenterRect(LONG object, double* cx, double* cy, double* minX, double* minY, double* maxX,
                            double* maxY) {
  if (!CurFile || !CurWindow) return -1;
  Box b;
  AddObject(*CurFile, object, b);
  return WriteCentreBox(b, cx, cy, minX, minY, maxX, maxY);
}

int CLI_GetPrimCenterRect(LONG prim, double* cx, double* cy, double* minX, double* minY, double* maxX, double* maxY) {
  if (!CurFile || !CurWindow) return -1;
  Box b;
  AddPrim(*CurFile, prim, b);
  return WriteCentreBox(b, cx, cy, minX, minY, maxX, maxY);
}

int CLI_CountSelectItem() {
  if (!CurFile || !APP_GetView()) return -1;
  return CAD_CountSelectItem();
}
int CLI_DeleteSelectItem() { return CurFile ? CAD_DeleteSelectItem() : 0; }
