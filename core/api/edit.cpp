// The interface's calls for deleting and copying the selection, cutting and
// copying a rectangle, copying a layer, and the output-prim iterator, over
// the project record's operations.
#include <cstring>

#include "core/api/info.h"
#include "core/api/copybuf.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/selection.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/display/outputprim.h"

int CLI_Delete() { return CurFile ? static_cast<int>(CurFile->DeleteSelection()) : -1; }
int CLI_CutRect(double x1, double y1, double x2, double y2) {
  return CurFile ? static_cast<int>(CurFile->CutRect(x1, y1, x2, y2)) : -1;
}
int CLI_CopyRect(double x1, double y1, double x2, double y2) {
  return CurFile ? static_cast<int>(CurFile->CopyRect(x1, y1, x2, y2)) : -1;
}

// The layers are named by window, plan and position. A position of -1 makes
// a new layer in the destination plan from the source layer's record.
int CLI_CopyLayer(LONG dstWindow, short dstPlan, LONG dstPos, LONG srcWindow, short srcPlan, LONG srcPos) {
  if (CLI_SetCurProject(srcWindow) != 0 || CLI_SetCurProject(dstWindow) != 0) return 0;
  const LONG destination = FileWindowList.GetCurWindow();
  if (dstWindow == srcWindow && dstPlan == srcPlan && (dstPos == srcPos || dstPos == -1)) return 0;
  CLI_SetCurProject(srcWindow);
  const LONG source = FileWindowList.GetCurWindow();
  CAD_FileData* src = CurFile;
  const LONG from = CLI_GetLayerIdx(srcPlan, srcPos);
  if (from < 0) {
    CLI_SetCurProject(destination);
    return 0;
  }
  if (dstPos == -1) {
    CLI_LayerStruct layer;
    const bool read = CLI_GetLayer(srcPlan, &layer, srcPos) == 0;
    CLI_SetCurProject(destination);
    if (!read || CLI_InsertLayer(dstPlan, &layer) < 0) return 0;
    dstPos = CLI_CountLayer(dstPlan) - 1;
  }
  CLI_SetCurProject(destination);
  CAD_FileData* dst = CurFile;
  const LONG to = CLI_GetLayerIdx(dstPlan, dstPos);
  if (to < 0) return 0;
  // Within one project the copy is the project's own; between projects the
  // contents travel through the transfer tables, styles and types mapped.
  if (src == dst) return dst->CopyLayer(from, to) == 0 ? 1 : 0;
  LONG fromList[] = {from}, toList[] = {to};
  CLI_SetCurProject(source);
  src->BeginLayerTransfer();
  src->GatherLayers(1, fromList);
  CLI_SetCurProject(destination);
  dst->InsertGathered(1, fromList, toList);
  CLI_SetCurProject(source);
  src->EndLayerTransfer();
  return 1;
}

int CLI_StartOutputPrim() { return CurFile ? static_cast<int>(CurFile->StartOutputPrim()) : -1; }
LONG CLI_GetOutputPrim() { return CurFile ? CurFile->GetOutputPrim() : -1; }
int CLI_StartOutputPrimData(LONG prim) { return CurFile ? static_cast<int>(CurFile->StartOutputPrimData(prim)) : -1; }
int16_t CLI_GetOutputPrimData(double* values) { return CurFile ? CurFile->GetOutputPrimData(values) : -1; }
char* CLI_GetOutputPrimText() { return CurFile ? CAD_OutputPrimText() : nullptr; }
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
