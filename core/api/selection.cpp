#include "core/api/selection.h"

#include "core/database/filedata.h"
#include "core/database/filelist.h"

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
