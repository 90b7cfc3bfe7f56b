// The interface's calls for deleting and copying the selection, cutting and
// copying a rectangle, copying a layer, and the output-prim iterator, over
// the project record's operations.
#include <cstring>

#include "core/api/info.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/display/outputprim.h"

namespace {

// The position of the layer with this id, -1 when none.
LONG LayerIndexOf(CAD_FileData* f, LONG id) {
  for (LONG i = 0; i < f->CountLayer(); ++i) {
    CAD_LayerRec l;
    if (f->GetLayerAt(&l, i) == 0 && l.Id == id) return i;
  }
  return -1;
}

// The project with this file id made current with one of its windows.
bool MakeProjectCurrent(LONG fileId) {
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i)
    if (FileWindowList.GetWindowFileId(i) == fileId) return QPR_SetCurProject(FileWindowList.GetWindowId(i)) == 0;
  return false;
}

}  // namespace

int CLI_Delete() { return CurFile ? static_cast<int>(CurFile->DeleteSelection()) : -1; }
int CLI_CutRect(double x1, double y1, double x2, double y2) {
  return CurFile ? static_cast<int>(CurFile->CutRect(x1, y1, x2, y2)) : -1;
}
int CLI_CopyRect(double x1, double y1, double x2, double y2) {
  return CurFile ? static_cast<int>(CurFile->CopyRect(x1, y1, x2, y2)) : -1;
}

int CLI_CopyLayer(LONG dstProject, int16_t dstPlan, LONG dstLayer, LONG srcProject, int16_t srcPlan, LONG srcLayer) {
  LONG before = FileWindowList.GetCurWindow();
  auto back = [&] {
    if (before > 0) QPR_SetCurProject(before);
  };
  if (!MakeProjectCurrent(srcProject)) return 0;
  CAD_FileData* src = CurFile;
  if (!MakeProjectCurrent(dstProject)) {
    back();
    return 0;
  }
  CAD_FileData* dst = CurFile;
  if (src == dst && dstPlan == srcPlan && (dstLayer == -1 || dstLayer == srcLayer)) {
    back();
    return 0;
  }
  LONG from = LayerIndexOf(src, srcLayer);
  LONG to = -1;
  if (dstLayer == -1 && from >= 0) {
    // A new layer in the destination plan made from the source layer's record.
    CAD_LayerRec l;
    src->GetLayerAt(&l, from);
    LONG id = dst->InsertLayer(&l);
    CAD_PlanLayer e{};
    e.PlanId = dstPlan;
    e.LayerId = id;
    e.Mode = 2;
    e.Scale = l.Scale;
    e.OriginX = l.OriginX;
    e.OriginY = l.OriginY;
    e.Width = l.Width;
    e.Length = l.Length;
    dst->InsertPlanLayer(dstPlan, &e, -1);
    to = LayerIndexOf(dst, id);
  } else {
    to = LayerIndexOf(dst, dstLayer);
  }
  if (from < 0 || to < 0) {
    back();
    return 0;
  }
  if (src == dst) return dst->CopyLayer(from, to) == 0 ? 1 : 0;
  LONG fromList[] = {from}, toList[] = {to};
  src->BeginLayerTransfer();
  src->GatherLayers(1, fromList);
  dst->InsertGathered(1, fromList, toList);
  src->EndLayerTransfer();
  return 1;
}

int CLI_StartOutputPrim() { return CurFile ? static_cast<int>(CurFile->StartOutputPrim()) : -1; }
LONG CLI_GetOutputPrim() { return CurFile ? CurFile->GetOutputPrim() : -1; }
int CLI_StartOutputPrimData(LONG prim) { return CurFile ? static_cast<int>(CurFile->StartOutputPrimData(prim)) : -1; }
int16_t CLI_GetOutputPrimData(double* values) { return CurFile ? CurFile->GetOutputPrimData(values) : -1; }
char* CLI_GetOutputPrimText() { return CurFile ? CurFile->GetPrimText() : nullptr; }
int16_t CLI_GetOutputPrimLayer() { return CurFile ? CAD_OutputAttr().Layer : -1; }
int16_t CLI_GetOutputPrimLStyle() { return CurFile ? CAD_OutputAttr().LStyle : -1; }
int16_t CLI_GetOutputPrimFont() { return CurFile ? CAD_OutputAttr().Font : -1; }
int16_t CLI_GetOutputPrimColor() { return CurFile ? CAD_OutputAttr().Color : -1; }
int16_t CLI_GetOutputPrimPattern() { return CurFile ? CAD_OutputAttr().Pattern : -1; }
int16_t CLI_GetOutputPrimBack() { return CurFile ? CAD_OutputAttr().Back : -1; }
int16_t CLI_GetOutputPrimHColor() { return CurFile ? CAD_OutputAttr().HColor : -1; }
int16_t CLI_GetOutputPrimHatching() { return CurFile ? 0 : -1; }
int CLI_GetOutputObjectType(char* out) {
  if (!CurFile) return -1;
  if (out) std::strcpy(out, CAD_OutputAttr().TypeName);
  return 0;
}
LONG CLI_GetOutputObjectNo() { return CurFile ? CAD_OutputAttr().ObjectId : -1; }
// The offset is the walk's own, kept for the next walk: no project needed.
int CLI_OutputOrigin(double x, double y) {
  CAD_SetOutputOrigin(x, y);
  return 0;
}
