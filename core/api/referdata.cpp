// The interface's reading of the current reference project: its prims,
// objects, groups and attributes, the object scans, highlight and hide,
// and the layers of the reference's plan (the project calls of the same
// roles, applied to the reference project).
#include <cstring>
#include <string>
#include <vector>

#include "core/api/pickscan.h"
#include "core/api/refer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

namespace {

// The current reference project; none without a current project.
CAD_FileData* Refer() { return CurFile ? CurReferFile : nullptr; }

// The plan the current reference shows: its entry is the one whose
// reference project it is (the project's file id is its reference id).
int16_t ReferPlan(CAD_FileData& r) { return CurFile->GetReferPlanId(r.GetFileId()); }

// A stored name may fill all 61 bytes without a terminating zero, so strnlen bounds the read. The
// comparison is exact, case included, and a null name matches nothing.
bool SameName(const char (&stored)[61], const char* name) {
  return name && std::string(stored, strnlen(stored, sizeof stored)) == name;
}

// How the layer calls present a stored mode.
char ShownMode(uint8_t mode) {
  // The mapping cannot be undone: a stored 2 and a stored 4 both come out as 4, so a caller cannot
  // learn the stored mode from this answer.
  if (mode == CAD_LAYER_HIDDEN || mode == CAD_LAYER_UNUSED) return char(mode);
  return char(CAD_LAYER_DISPLAY);
}

// Passed on unchanged to API_ReadObjectAttributes, so the two values have to agree with what that
// call expects.
constexpr int kSystem = 1, kUser = 2;

}  // namespace

// ----- Prims, objects and groups -----

int CLI_SetReferCurPrim(LONG prim) { return Refer() ? int(Refer()->SetCurPrim(prim)) : -1; }
// The cast keeps the low 16 bits as a signed value: 40000 would come back as -25536, and 65535 as
// -1, the same as the answer without a reference project.
LONG CLI_GetReferPrimObject() { return Refer() ? LONG(int16_t(Refer()->GetCurPrimObject())) : -1; }
LONG CLI_GetReferPrimGroup() { return Refer() ? LONG(int16_t(Refer()->GetCurPrimGroup())) : -1; }
int CLI_StartReferPrimData(LONG prim) { return Refer() ? int(Refer()->StartPrimData(prim)) : -1; }
int CLI_StartReferPrimTrueData(LONG prim) { return Refer() ? int(Refer()->StartPrimTrueData(prim)) : -1; }
// A null buffer gives 0, the value that also ends a data walk, so a loop over the elements stops
// at once.
char CLI_GetReferPrimData(double* values) { return Refer() && values ? Refer()->GetPrimData(values) : char(0); }

// The walk's texts are kept by the project walked: the reference's when
// there is one.
char* CLI_GetReferPrimText() {
  if (!CurFile) return nullptr;
  return (Refer() ? Refer() : CurFile)->GetPrimText();
}
char* CLI_GetReferPrimSunpoText() {
  if (!CurFile) return nullptr;
  return (Refer() ? Refer() : CurFile)->GetPrimSunpoText();
}

int CLI_SetReferCurObject(LONG object) { return Refer() ? int(Refer()->SetCurObject(object)) : -1; }
short CLI_GetReferCurObjectType() { return Refer() ? short(Refer()->GetCurObjectType()) : short(-1); }
int CLI_GetReferObjectTypeName(short typeId, char* out) {
  return Refer() && out ? int(Refer()->GetObjectTypeName(typeId, out)) : -1;
}
// 0 stands for "no such type", for a null name as well; the scans below rely on that value.
short CLI_GetReferObjectTypeId(char* name) { return Refer() && name ? Refer()->GetObjectTypeId(name) : short(0); }
LONG CLI_GetReferObjectTypeCount(short typeId) { return Refer() ? Refer()->GetObjectTypeCount(typeId) : -1; }
LONG CLI_CountReferObject() { return Refer() ? Refer()->CountObject() : -1; }
int CLI_StartReferObjectPrim(LONG object) { return Refer() ? int(Refer()->StartObjectPrim(object)) : -1; }
// Each prim read is also made current, so CLI_GetReferPrimObject and CLI_GetReferPrimGroup answer
// for it without a call of CLI_SetReferCurPrim. A negative result ends the walk and leaves the
// current prim as it was. CLI_GetReferGroupPrim does not do this.
LONG CLI_GetReferObjectPrim() {
  CAD_FileData* r = Refer();
  if (!r) return 0;
  const LONG prim = r->GetObjectPrim();
  if (prim >= 0) r->SetCurPrim(prim);
  return prim;
}
int CLI_StartReferGroupObject(LONG group) { return Refer() ? int(Refer()->StartGroupObject(group)) : 0; }
LONG CLI_GetReferGroupObject() { return Refer() ? Refer()->GetGroupObject() : -1; }
int CLI_StartReferGroupPrim(LONG group) { return Refer() ? int(Refer()->StartGroupPrim(group)) : 0; }
LONG CLI_GetReferGroupPrim() { return Refer() ? Refer()->GetGroupPrim() : -1; }
int CLI_GetReferGroupName(LONG group, char* out) { return Refer() && out ? int(Refer()->GetGroupName(group, out)) : -1; }
LONG CLI_GetReferGroupId(char* name) { return Refer() && name ? Refer()->GetGroupIdByName(name) : -1; }
LONG CLI_GetReferGroupId(LONG index) { return Refer() ? Refer()->GetGroupId(index) : -1; }
LONG CLI_CountReferGroup() { return Refer() ? Refer()->CountGroup() : -1; }

LONG CLI_ScanReferObjectType(int mode, char* type) {
  CAD_FileData* r = Refer();
  if (!r || !type) return 0;
  const int16_t id = r->GetObjectTypeId(type);
  // The scan takes type 0 as any type, so an unknown type name has to stop here; passed on, it
  // would scan the objects of every type.
  return id != 0 ? r->ScanObjectType(mode, id, nullptr, nullptr) : 0;
}
LONG CLI_ScanReferObjectName(int mode, char* name) {
  CAD_FileData* r = Refer();
  // A name scan is an attribute scan without a type restriction: type 0, with the name as the
  // value sought in CLI_ObjectNameAttr.
  return r && name ? r->ScanObjectType(mode, 0, CLI_ObjectNameAttr, name) : 0;
}
LONG CLI_ScanReferObjectAtt(int mode, char* type, char* attribute, char* value) {
  CAD_FileData* r = Refer();
  if (!r || !attribute || !value) return 0;
  // A name that is no type of the reference gives 0, which is any type.
  const int16_t id = type ? r->GetObjectTypeId(type) : int16_t(0);
  return r->ScanObjectType(mode, id, attribute, value);
}
LONG CLI_GetReferObjectNext() { return Refer() ? Refer()->GetObjectNext() : 0; }

namespace {

// Each kind's result buffer, replaced by the next call of its kind.
std::vector<CLI_ObjectTypeAttrTag>& AttrBuffer(int kind) {
  // The buffers live as long as the program and belong to no project. A caller can hold a system
  // array and a user array at the same time, but a second call of one kind ends the first array
  // even when it reads another object or reference.
  static std::vector<CLI_ObjectTypeAttrTag> buffers[2];
  return buffers[kind == kSystem ? 0 : 1];
}

int ReadAttributes(int kind, LONG object, int* count, CLI_ObjectTypeAttrTag** out) {
  // Both results are cleared before anything can fail, so a caller who ignores the -1 finds a
  // count of 0 and a null pointer, not values left from an earlier call. Without a reference
  // project the buffer itself is not touched.
  if (count) *count = 0;
  if (out) *out = nullptr;
  CAD_FileData* r = Refer();
  if (!r) return -1;
  std::vector<CLI_ObjectTypeAttrTag>& buffer = AttrBuffer(kind);
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity of the
  // largest object read so far.
  std::vector<CLI_ObjectTypeAttrTag>().swap(buffer);  // the earlier array released
  return API_ReadObjectAttributes(r, kind, object, buffer, count, out);
}

}  // namespace

int CLI_GetReferObjectSystemAttr(LONG object, int* count, CLI_ObjectTypeAttrTag** out) {
  return ReadAttributes(kSystem, object, count, out);
}
int CLI_GetReferObjectUserAttr(LONG object, int* count, CLI_ObjectTypeAttrTag** out) {
  return ReadAttributes(kUser, object, count, out);
}

// ----- Highlight and hide -----

int CLI_HighlightReferPrim(LONG prim, int on) { return Refer() ? int(Refer()->HighlightPrim(prim, on)) : -1; }
int CLI_HighlightReferObject(LONG object, int on) { return Refer() ? int(Refer()->HighlightObject(object, on)) : -1; }
int CLI_HighlightReferGroup(LONG group, int on) { return Refer() ? int(Refer()->HighlightGroup(group, on)) : -1; }
void CLI_CancelReferHighlight() {
  if (Refer()) Refer()->CancelHighlight();
}
int CLI_HideReferPrim(LONG prim, int on) { return Refer() ? int(Refer()->HidePrim(prim, on)) : -1; }
int CLI_HideReferObject(LONG object, int on) { return Refer() ? int(Refer()->HideObject(object, on)) : -1; }
int CLI_HideReferGroup(LONG group, int on) { return Refer() ? int(Refer()->HideGroup(group, on)) : -1; }
void CLI_CancelReferHide() {
  if (Refer()) Refer()->CancelHide();
}

// ----- Layers of the reference's plan -----

LONG CLI_CountReferLayer() {
  CAD_FileData* r = Refer();
  return r ? r->CountPlanLayer(ReferPlan(*r)) : -1;
}

// Joins two records: the plan entry at pos, and the layer that the entry names by LayerId. If the
// second lookup fails the answer is -1 with the entry's fields already written, so the contents of
// out count only after a 0.
int CLI_GetReferLayer(LONG pos, CLI_LayerStruct* out) {
  CAD_FileData* r = Refer();
  CAD_PlanLayer e;
  if (!r || !out || r->GetPlanLayer(ReferPlan(*r), &e, pos) != 0) return -1;
  // Kept so that a failed layer lookup leaves Mode as the caller had it, whatever the entry copy
  // puts there.
  const signed char mode = out->Mode;
  API_TakePlanLayerEntry(e, out);
  out->Mode = mode;  // the layer's own, below
  CAD_LayerRec l;
  if (r->GetLayer(&l, e.LayerId) < 0) return -1;
  // The raw stored mode, not passed through ShownMode: a layer loaded as shown reads 2 here and 4
  // from CLI_GetReferLayerMode.
  out->Mode = static_cast<signed char>(l.Mode);
  out->Reserved = l.UserNo;
  std::memcpy(out->Name, l.Name, sizeof out->Name);
  // The copy takes the full array, so the last byte is forced to zero; a name that fills the array
  // loses its final character. The comment below is treated the same way.
  out->Name[sizeof out->Name - 1] = '\0';
  std::memcpy(out->Comment, l.Comment, sizeof out->Comment);
  out->Comment[sizeof out->Comment - 1] = '\0';
  out->Order1 = l.FillOrder;
  out->Order2 = l.LineOrder;
  return 0;
}

int CLI_SetReferLayerMode(char* name, char mode) {
  CAD_FileData* r = Refer();
  if (!r || !name) return -1;
  uint8_t stored;
  if (mode == char(CAD_LAYER_DISPLAY)) {
    // "Shown" is stored as the edit mode, not as the 4 passed in. Modes other than 4 and 5 are
    // refused before any layer is looked up, so 2 and 6 give -1.
    stored = CAD_LAYER_EDIT;
  } else if (mode == char(CAD_LAYER_HIDDEN)) {
    stored = CAD_LAYER_HIDDEN;
  } else {
    return -1;
  }
  const int16_t plan = ReferPlan(*r);
  // The outer loop goes by position because SetLayerMode is given the position i, while plan
  // entries refer to a layer by its id. A layer with the right name but no entry in the plan is
  // passed over and the search goes on. The mode belongs to the layer, not to the entry.
  for (LONG i = 0; i < r->CountLayer(); ++i) {
    CAD_LayerRec l;
    if (r->GetLayerAt(&l, i) < 0 || !SameName(l.Name, name)) continue;
    for (LONG k = 0; k < r->CountPlanLayerAll(); ++k) {
      CAD_PlanLayer e;
      if (r->GetPlanLayerAt(&e, k) == 0 && e.PlanId == plan && e.LayerId == l.Id) return int(r->SetLayerMode(i, stored));
    }
  }
  return -1;
}

char CLI_GetReferLayerMode(char* name) {
  CAD_FileData* r = Refer();
  if (!r || !name) return -1;
  const int16_t plan = ReferPlan(*r);
  const LONG n = r->CountPlanLayer(plan);
  for (LONG pos = 0; pos < n; ++pos) {
    CAD_PlanLayer e;
    CAD_LayerRec l;
    // An entry that cannot be read, or whose layer is not found, is skipped, so it does not hide a
    // matching layer further on.
    if (r->GetPlanLayer(plan, &e, pos) != 0 || r->GetLayer(&l, e.LayerId) < 0) continue;
    if (SameName(l.Name, name)) return ShownMode(l.Mode);
  }
  return -1;
}
