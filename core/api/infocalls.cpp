// The interface's reading of a project file's information without opening
// it (name, plans, layers, from the one information reader) and the layer
// data an exporter scales by.
#include <cmath>
#include <cstring>

#include "core/api/info.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectinfo.h"
#include "platform/base/sjis.h"

namespace {

// The position in the file's layer list of the layer with this id.
LONG LayerPosition(LONG layerId) {
  CAD_LayerRec l;
  for (LONG i = 0; InfoReader.GetLayerAt(&l, i) == 0; ++i)
    if (l.Id == layerId) return i;
  return -1;
}

}  // namespace

int CLI_InfoGetProjectName(char* out) {
  CAD_ProjectInfo info;
  if (!out || InfoReader.GetInfo(&info) != 0) return -1;
  sjis::CopyBounded(out, sizeof info.Name, info.Name);
  return 0;
}

int CLI_InfoGetProjectDate(char* out) {
  CAD_ProjectInfo info;
  if (!out || InfoReader.GetInfo(&info) != 0) return -1;
  sjis::CopyBounded(out, sizeof info.Date, info.Date);
  return 0;
}

int CLI_InfoGetProjectComment(char* out) {
  CAD_ProjectInfo info;
  if (!out || InfoReader.GetInfo(&info) != 0) return -1;
  sjis::CopyBounded(out, sizeof info.Comment, info.Comment);
  return 0;
}

int CLI_InfoGetPlan(CLI_PlanStruct* out, LONG index) {
  CAD_PlanRec p;
  if (!out || InfoReader.GetPlan(&p, index) != 0) return -1;
  sjis::CopyBounded(out->Name, sizeof out->Name, p.Name);
  sjis::CopyBounded(out->Comment, sizeof out->Comment, p.Comment);
  sjis::CopyBounded(out->Date, sizeof out->Date, p.Date);
  return 0;
}

short CLI_InfoGetPlanId(LONG index) {
  CAD_PlanRec p;
  if (InfoReader.GetPlan(&p, index) != 0) return -1;
  return p.Id;
}

LONG CLI_InfoCountLayer(short plan) { return InfoReader.CountPlanLayer(plan); }

int CLI_InfoGetLayer(short plan, CLI_LayerStruct* out, LONG n) {
  CAD_PlanLayer e;
  if (!out || InfoReader.GetPlanLayer(plan, &e, n) != 0) return -1;
  API_TakePlanLayerEntry(e, out);
  CAD_LayerRec l;
  if (InfoReader.GetLayerAt(&l, LayerPosition(e.LayerId)) == 0) {
    out->Reserved = l.UserNo;
    sjis::CopyBounded(out->Name, sizeof out->Name, l.Name);
    sjis::CopyBounded(out->Comment, sizeof out->Comment, l.Comment);
    out->Order1 = l.FillOrder;
    out->Order2 = l.LineOrder;
  }
  return 0;
}

LONG CLI_InfoGetLayerIdx(short plan, LONG n) {
  CAD_PlanLayer e;
  if (InfoReader.GetPlanLayer(plan, &e, n) != 0) return -1;
  return LayerPosition(e.LayerId);
}

int CLI_GetLayerData(short layer, CLI_LayerStruct* out) {
  CAD_FileData* f = CurFile;
  if (!f || !out) return -1;
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  const short plan = CLI_GetCurPlan();
  const LONG n = CLI_CountLayer(plan);
  for (LONG pos = 0; pos < n; ++pos) {
    if (CLI_GetLayerIdx(plan, pos) != layer) continue;
    if (CLI_GetLayer(plan, out, pos) != 0) return -1;
    // What the layer leaves open, the project's drawing settings give.
    if (std::fabs(out->Scale) < 0.0001) out->Scale = info.Scale;
    if (out->PaperNo == 0) out->PaperNo = static_cast<signed char>(info.PaperNo);
    if (out->Orientation == 0) out->Orientation = static_cast<signed char>(info.Orientation);
    if (std::fabs(out->Width) < 0.0001) out->Width = info.Width;
    if (std::fabs(out->Length) < 0.0001) out->Length = info.Length;
    return 0;
  }
  return -1;
}
