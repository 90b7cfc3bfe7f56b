#include "core/api/objects.h"

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/api/hooks.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/api/attrtypes.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

const char CLI_GroupSystemTypeName[] = "TKMD:システムグループ部品";

namespace {

constexpr int kSystem = 1;
constexpr int kUser = 2;
constexpr size_t kNameField = 28;
const char kPrefix[] = "TKMD:";
constexpr size_t kPrefixLen = sizeof kPrefix - 1;

// The read-out buffers of each kind: one for the search and read-out calls,
// one for the copy of the input inside the array writers.
std::vector<CLI_ObjectTypeAttrTag>& ReadBuffer(int kind) {
  static std::vector<CLI_ObjectTypeAttrTag> buffers[2];
  return buffers[kind == kSystem ? 0 : 1];
}
std::vector<CLI_ObjectTypeAttrTag>& InputBuffer(int kind) {
  static std::vector<CLI_ObjectTypeAttrTag> buffers[2];
  return buffers[kind == kSystem ? 0 : 1];
}

LONG g_typeCursor = 0;

// The search state: the objects found, the layers searched, the cursor.
struct Search {
  std::vector<LONG> objects;
  std::vector<LONG> layers;
  size_t cursor = 0;
};
Search& TheSearch() {
  static Search s;
  return s;
}

// "TKMD:" and the name, unless the name holds a ':' of its own.
std::string PrefixedName(const char* name) {
  if (!name) return kPrefix;
  return sjis::FindChar(name, ':') ? std::string(name) : std::string(kPrefix) + name;
}

}  // namespace

int API_ReadObjectAttributes(CAD_FileData* f, int kind, LONG object, std::vector<CLI_ObjectTypeAttrTag>& buffer,
                             int* count, CLI_ObjectTypeAttrTag** out) {
  if (count) *count = 0;
  if (!f) return -1;
  if (f->SetCurObject(object) != 0) return -1;
  int16_t type = static_cast<int16_t>(f->GetCurObjectType());
  if (type <= 0) return -1;
  buffer.clear();
  f->FindAttributeFast(kind);
  for (int16_t number = 1; number > 0; ++number) {
    char name[kNameField + 1];
    if (f->GetAttTypeName(kind, type, number, name) != 0) break;
    const char* colon = sjis::FindChar(name, ':');
    if (colon && colon[1] == '\0') continue;  // a name without text after its colon
    CLI_ObjectTypeAttrTag entry;
    std::memset(&entry, 0, sizeof entry);
    const char* shown = std::strncmp(name, kPrefix, kPrefixLen) == 0 ? name + kPrefixLen : name;
    sjis::CopyBounded(entry.Name, sizeof entry.Name, shown);
    // The packed entry's flags may lie off their alignment: read into locals.
    int copy = 0, mask = 0, seq = 0;
    f->FindAttributeNext(kind, number, entry.Value, &copy, &mask, &seq, sizeof entry.Value, true);
    entry.CopyFlag = copy;
    entry.MaskFlag = mask;
    entry.SeqFlag = seq;
    buffer.push_back(entry);
  }
  if (count) *count = static_cast<int>(buffer.size());
  if (out) *out = buffer.empty() ? nullptr : buffer.data();
  return 0;
}

namespace {

int ReadAttributes(int kind, LONG object, int* count, CLI_ObjectTypeAttrTag** out) {
  return API_ReadObjectAttributes(CurFile, kind, object, ReadBuffer(kind), count, out);
}

// A sequence value is kept up to and including its last ':'; one without a
// ':' is kept whole, there being no prefix to cut it to.
std::string StoredValue(const CLI_ObjectTypeAttrTag& entry) {
  std::string value(entry.Value, strnlen(entry.Value, sizeof entry.Value));
  if (!entry.SeqFlag) return value;
  const char* last = sjis::FindLastChar(value.c_str(), ':');
  if (last) value.resize(static_cast<size_t>(last - value.c_str()) + 1);
  return value;
}

int WriteAttributes(int kind, LONG object, int count, const CLI_ObjectTypeAttrTag* in) {
  if (!in || count <= 0) return 0;
  if (!CurFile) return -1;
  std::vector<CLI_ObjectTypeAttrTag>& input = InputBuffer(kind);
  input.assign(in, in + count);
  if (CurFile->SetCurObject(object) != 0) return -1;
  int existingCount = 0;
  CLI_ObjectTypeAttrTag* existing = nullptr;
  // An object whose attributes cannot be read (it has no type) cannot take
  // them either: the caller learns that nothing was written.
  if (ReadAttributes(kind, object, &existingCount, &existing) != 0) return -1;
  std::vector<CLI_ObjectTypeAttrTag> before(existing, existing + existingCount);
  int16_t type = static_cast<int16_t>(CurFile->GetCurObjectType());
  for (CLI_ObjectTypeAttrTag& entry : input) {
    entry.Name[sizeof entry.Name - 1] = entry.Value[sizeof entry.Value - 1] = '\0';
    const CLI_ObjectTypeAttrTag* same = nullptr;
    for (const CLI_ObjectTypeAttrTag& e : before)
      if (std::strcmp(e.Name, entry.Name) == 0) same = &e;
    if (same && std::strcmp(same->Value, entry.Value) == 0) continue;
    std::string name = PrefixedName(entry.Name);
    int16_t number = CurFile->GetAttTypeId(kind, type, name.c_str());
    if (number == 0) number = CurFile->SetAttType(kind, type, name.c_str());
    if (number == 0) continue;
    std::string value = StoredValue(entry);
    if (same) {
      CurFile->FindAttributeFast(kind);
      CurFile->DeleteAttribute(kind, number);
    }
    CurFile->AddAttribute(kind, number, value.c_str(), entry.CopyFlag, entry.MaskFlag, entry.SeqFlag);
  }
  return 0;
}

// The entries whose name and value equal the filter's.
int CountMatches(const CLI_ObjectTypeAttrTag* entries, int n, const std::string& name, const std::string& value) {
  int matches = 0;
  for (int i = 0; i < n; ++i)
    if (name == entries[i].Name && value == entries[i].Value) ++matches;
  return matches;
}

struct Filter {
  std::string name, value;
};

// Every filter met by exactly one attribute of this kind; an object whose
// attributes cannot be read meets none.
bool MeetsFilters(int kind, LONG object, const std::vector<Filter>& filters) {
  int n = 0;
  CLI_ObjectTypeAttrTag* entries = nullptr;
  if (ReadAttributes(kind, object, &n, &entries) != 0) return false;
  for (const Filter& f : filters)
    if (CountMatches(entries, n, f.name, f.value) != 1) return false;
  return true;
}

LONG LayerIndexOfId(LONG id) {
  for (LONG k = 0; k < CurFile->CountLayer(); ++k) {
    CAD_LayerRec l;
    if (CurFile->GetLayerAt(&l, k) == 0 && l.Id == id) return k;
  }
  return -1;
}

// The first live prim of the object's chain; -1 when none.
LONG FirstLivePrim(LONG object) {
  if (CurFile->StartObjectPrim(object) != 0) return -1;
  return CurFile->GetObjectPrim();
}

}  // namespace

// The call on the current project; -1 without one.
#define ON_FILE(expr) (CurFile ? static_cast<LONG>(CurFile->expr) : LONG(-1))

// ----- Objects ---------------------------------------------------------------

LONG CLI_InsertObject(short type) {
  if (!CurFile) return -1;
  LONG index = CurFile->InsertObject(type);
  if (index >= 0) CurFile->SetCurObject(index);
  return index;
}
LONG CLI_CopyObject(LONG index) { return ON_FILE(CopyObject(index)); }
int CLI_DeleteObject(LONG index) { return int(ON_FILE(DeleteObject(index))); }
LONG CLI_ChangeObject(LONG index, short type) { return ON_FILE(ModifyObject(index, type)); }
LONG CLI_PasteObject(LONG bufferIndex) { return ON_FILE(PasteObject(bufferIndex)); }
int CLI_SetCurObject(LONG index) { return int(ON_FILE(SetCurObject(index))); }

int CLI_SetCurObjectSelected() {
  if (!CurFile) return -1;
  CurFile->StartSelectObject();
  LONG last = -1;
  for (LONG i = CurFile->GetSelectObject(); i >= 0; i = CurFile->GetSelectObject()) last = i;
  if (last < 0) return -1;
  return int(CurFile->SetCurObject(last));
}

LONG CLI_CountObject() { return CurFile ? CurFile->CountObject() : 0; }

int CLI_IsValidObject(LONG index) {
  if (!CurFile || index < 1 || CurFile->SetCurObject(index) != 0) return 0;
  return FirstLivePrim(index) >= 0 ? 1 : 0;
}

int CLI_StartObjectPrim(LONG index) { return int(ON_FILE(StartObjectPrim(index))); }

LONG CLI_GetObjectPrim() {
  if (!CurFile) return 0;
  LONG prim = CurFile->GetObjectPrim();
  if (prim >= 0) CurFile->SetCurPrim(prim);
  return prim;
}

short CLI_GetCurObjectType() { return CurFile ? static_cast<short>(CurFile->GetCurObjectType()) : short(-1); }
LONG CLI_GetObjectGroup() { return ON_FILE(GetObjectGroup()); }
int CLI_SetGroupObject(LONG group) { return int(ON_FILE(SetGroupObject(group))); }
int CLI_GetObjectLink() { return int(ON_FILE(IsLinkObject())); }
int CLI_GetObjectOrigin(double* x, double* y, double* angle) { return int(ON_FILE(GetObjectOrigin(x, y, angle))); }
LONG CLI_PasteLinkObject(LONG bufferIndex, double x, double y, double angle) {
  return ON_FILE(PasteLinkObject(bufferIndex, x, y, angle));
}

// ----- Object types ------------------------------------------------------------

short CLI_SetObjectType(char* name, char* def) { return CurFile ? CurFile->SetObjectType(name, def) : short(0); }
short CLI_GetObjectTypeId(char* name) { return CurFile ? CurFile->GetObjectTypeId(name) : short(0); }
int CLI_GetObjectTypeName(short id, char* out) { return int(ON_FILE(GetObjectTypeName(id, out))); }
int CLI_GetObjectTypeDefault(short id, char* out) { return int(ON_FILE(GetObjectTypeDefault(id, out))); }
LONG CLI_GetObjectTypeCount(short id) { return ON_FILE(GetObjectTypeCount(id)); }

LONG CLI_StartObjectType() {
  g_typeCursor = 0;
  return CurFile ? CurFile->CountObjectType() : 0;
}

int CLI_GetObjectType(short* id, char* name) {
  if (!CurFile) return -1;
  int16_t found = 0;
  if (CurFile->GetObjectType(g_typeCursor, &found, name) != 0) return -1;
  ++g_typeCursor;
  if (id) *id = found;
  return 0;
}

// ----- Attribute types -------------------------------------------------------------

short CLI_SetSystemAttType(short type, char* name) {
  return CurFile ? CurFile->SetAttType(kSystem, type, name) : short(0);
}
short CLI_SetUserAttType(short type, char* name) {
  return CurFile ? CurFile->SetAttType(kUser, type, name) : short(-1);
}
short CLI_GetSystemAttTypeId(short type, char* name) {
  return CurFile ? CurFile->GetAttTypeId(kSystem, type, name) : short(0);
}
short CLI_GetUserAttTypeId(short type, char* name) {
  return CurFile ? CurFile->GetAttTypeId(kUser, type, name) : short(-1);
}
int CLI_GetSystemAttTypeName(short type, short number, char* out) {
  return int(ON_FILE(GetAttTypeName(kSystem, type, number, out)));
}
int CLI_GetUserAttTypeName(short type, short number, char* out) {
  return int(ON_FILE(GetAttTypeName(kUser, type, number, out)));
}

// ----- Attribute values ------------------------------------------------------------

int CLI_SetSystemAttribute(short number, char* value, int copy, int mask, int seq) {
  return int(ON_FILE(SetAttribute(kSystem, number, value, copy, mask, seq)));
}
int CLI_SetUserAttribute(short number, char* value, int copy, int mask, int seq) {
  return int(ON_FILE(SetAttribute(kUser, number, value, copy, mask, seq)));
}
int CLI_AddSystemAttribute(short number, char* value, int copy, int mask, int seq) {
  return int(ON_FILE(AddAttribute(kSystem, number, value, copy, mask, seq)));
}
int CLI_AddUserAttribute(short number, char* value, int copy, int mask, int seq) {
  return int(ON_FILE(AddAttribute(kUser, number, value, copy, mask, seq)));
}
int CLI_GetSystemAttribute(short number, char* out, int* copy, int* mask, int* seq) {
  return int(ON_FILE(GetAttribute(kSystem, number, out, copy, mask, seq, CAD_ATTR_VALUE_MAX, true)));
}
int CLI_GetUserAttribute(short number, char* out, int* copy, int* mask, int* seq) {
  return int(ON_FILE(GetAttribute(kUser, number, out, copy, mask, seq, CAD_ATTR_VALUE_MAX, true)));
}
int CLI_FindSystemAttributeFast() { return int(ON_FILE(FindAttributeFast(kSystem))); }
int CLI_FindUserAttributeFast() { return int(ON_FILE(FindAttributeFast(kUser))); }
int CLI_FindSystemAttributeNext(short number, char* out, int* copy, int* mask, int* seq) {
  return int(ON_FILE(FindAttributeNext(kSystem, number, out, copy, mask, seq, CAD_ATTR_VALUE_MAX, true)));
}
int CLI_FindUserAttributeNext(short number, char* out, int* copy, int* mask, int* seq) {
  return int(ON_FILE(FindAttributeNext(kUser, number, out, copy, mask, seq, CAD_ATTR_VALUE_MAX, true)));
}

// ----- Attribute arrays --------------------------------------------------------------

int CLI_GetObjectSystemAttr(LONG object, int* count, CLI_ObjectTypeAttrTag** out) {
  return ReadAttributes(kSystem, object, count, out);
}
int CLI_GetObjectUserAttr(LONG object, int* count, CLI_ObjectTypeAttrTag** out) {
  return ReadAttributes(kUser, object, count, out);
}
int CLI_SetObjectSystemAttr(LONG object, int count, CLI_ObjectTypeAttrTag* in) {
  return WriteAttributes(kSystem, object, count, in);
}
int CLI_SetObjectUserAttr(LONG object, int count, CLI_ObjectTypeAttrTag* in) {
  return WriteAttributes(kUser, object, count, in);
}

// ----- The fast object search -------------------------------------------------------

int CLI_FindObjectFast(char* plan, int nLayers, char** layers, char* type, int nAttrs, char** attrs) {
  Search& s = TheSearch();
  // Emptied, its room kept: a search of thousands of objects would take
  // its list's pages afresh each time.
  s.objects.clear();
  s.layers.clear();
  s.cursor = 0;
  if (!CurFile) return -1;
  int16_t planId = -1;
  if (plan) {
    for (LONG p = 0; p < CurFile->CountPlan(); ++p) {
      CAD_PlanRec r;
      if (CurFile->GetPlan(&r, p) == 0 && std::strncmp(r.Name, plan, sizeof r.Name) == 0) planId = r.Id;
    }
  } else if (CurWindow) {
    planId = CurWindow->GetCurPlan();
  }
  if (planId < 0 || (!plan && planId == 0)) return -1;

  LONG entries = CurFile->CountPlanLayer(planId);
  if (nLayers > 0 && layers) {
    for (LONG n = 0; n < entries; ++n) {
      CAD_PlanLayer e;
      if (CurFile->GetPlanLayer(planId, &e, n) != 0) continue;
      LONG index = LayerIndexOfId(e.LayerId);
      CAD_LayerRec l;
      if (index < 0 || CurFile->GetLayerAt(&l, index) != 0) continue;
      for (int k = 0; k < nLayers; ++k)
        if (layers[k] && std::strncmp(l.Name, layers[k], sizeof l.Name) == 0) s.layers.push_back(index);
    }
  } else if (plan) {
    for (LONG n = 0; n < entries; ++n) {
      CAD_PlanLayer e;
      if (CurFile->GetPlanLayer(planId, &e, n) != 0) continue;
      LONG index = LayerIndexOfId(e.LayerId);
      if (index >= 0) s.layers.push_back(index);
    }
  } else {
    for (LONG k = 0; k < CurFile->CountLayer(); ++k) {
      CAD_LayerRec l;
      if (CurFile->GetLayerAt(&l, k) == 0 && l.Mode != CAD_LAYER_HIDDEN) s.layers.push_back(k);
    }
  }
  if (s.layers.empty()) return -1;

  int16_t typeId = 0;
  if (type) {
    typeId = CurFile->GetObjectTypeId(PrefixedName(type).c_str());
    if (typeId == 0) return -1;
  }
  for (LONG i = 0; i < CurFile->CountObject(); ++i) {
    if (CurFile->SetCurObject(i) != 0) continue;
    if (typeId && CurFile->GetCurObjectType() != typeId) continue;
    LONG prim = FirstLivePrim(i);
    CAD_PrimRec p;
    if (prim < 0 || CurFile->GetPrim(prim, &p) != 0) continue;
    for (LONG layer : s.layers)
      if (layer == p.Layer) {
        s.objects.push_back(i);
        break;
      }
  }

  std::vector<Filter> filters;
  for (int k = 0; attrs && k < nAttrs; ++k) {
    if (!attrs[k]) continue;
    const char* colon = sjis::FindChar(attrs[k], ':');
    if (!colon || colon[1] == '\0') continue;
    filters.push_back({std::string(attrs[k], static_cast<size_t>(colon - attrs[k])), std::string(colon + 1)});
  }
  if (!filters.empty()) {
    std::vector<LONG> kept;
    for (LONG object : s.objects)
      if (MeetsFilters(kSystem, object, filters) || MeetsFilters(kUser, object, filters)) kept.push_back(object);
    s.objects.swap(kept);
  }
  CurFile->SetCurObject(-1);
  return static_cast<int>(s.objects.size());
}

LONG CLI_FindObjectNext(int* nSys, int* nUser, CLI_ObjectTypeAttrTag** sys, CLI_ObjectTypeAttrTag** user) {
  if (nSys) *nSys = 0;
  if (nUser) *nUser = 0;
  Search& s = TheSearch();
  if (!CurFile || s.cursor >= s.objects.size()) return -1;
  LONG object = s.objects[s.cursor++];
  int a = 0, b = 0;
  if (ReadAttributes(kSystem, object, &a, sys) != 0 || ReadAttributes(kUser, object, &b, user) != 0) return -1;
  if (nSys) *nSys = a;
  if (nUser) *nUser = b;
  return object;
}

LONG API_FindObjectNextId() {
  Search& s = TheSearch();
  if (!CurFile || s.cursor >= s.objects.size()) return -1;
  return s.objects[s.cursor++];
}

const std::vector<LONG>& API_FoundObjects() { return TheSearch().objects; }

size_t API_ReadSystemValues(const std::vector<LONG>& objects, const std::vector<const char*>& names,
                            std::vector<std::string>* values) {
  values->clear();
  values->reserve(objects.size() * names.size());
  return API_ReadSystemValues(objects, names, [values, &names](size_t, const std::string_view* read) {
    for (size_t k = 0; k < names.size(); ++k) values->emplace_back(read[k]);
  });
}

size_t API_ReadSystemValues(const std::vector<LONG>& objects, const std::vector<const char*>& names,
                            const std::function<void(size_t, const std::string_view*)>& each) {
  return CurFile ? API_ReadSystemValues(*CurFile, objects, names, each) : 0;
}

size_t API_ReadSystemValues(CAD_FileData& f, const std::vector<LONG>& objects, const std::vector<const char*>& names,
                            const std::function<void(size_t, const std::string_view*)>& each) {
  // The attribute numbers of the names, for each type met; 0 where a type
  // has no such name (no value has number 0).
  std::map<int16_t, std::vector<int16_t>> numbersOf;
  std::vector<LONG> run;
  size_t done = 0;
  auto flush = [&](int16_t type) {
    if (run.empty()) return;
    const size_t base = done;
    done += f.ReadAttributeValues(kSystem, run, numbersOf[type], sizeof(CLI_ObjectTypeAttrTag::Value),
                                  [&](size_t i, const std::string_view* read) { each(base + i, read); });
    run.clear();
  };
  int16_t runType = 0;
  bool ended = false;
  for (LONG o : objects) {
    if (f.SetCurObject(o) != 0) break;
    const int16_t type = static_cast<int16_t>(f.GetCurObjectType());
    if (type <= 0) break;
    if (type != runType) {
      const size_t before = done + run.size();
      flush(runType), runType = type;
      if (done < before) {  // an object of the run could not be read: the list ends there
        ended = true;
        break;
      }
    }
    if (!numbersOf.count(type)) {
      std::vector<int16_t>& numbers = numbersOf[type];
      numbers.assign(names.size(), 0);
      for (int16_t number = 1; number > 0; ++number) {
        char name[kNameField + 1];
        if (f.GetAttTypeName(kSystem, type, number, name) != 0) break;
        const char* colon = sjis::FindChar(name, ':');
        if (colon && colon[1] == '\0') continue;
        const char* shown = std::strncmp(name, kPrefix, kPrefixLen) == 0 ? name + kPrefixLen : name;
        char entry[sizeof(CLI_ObjectTypeAttrTag::Name)];
        sjis::CopyBounded(entry, sizeof entry, shown);
        for (size_t k = 0; k < names.size(); ++k)
          if (numbers[k] == 0 && std::strcmp(entry, names[k]) == 0) numbers[k] = number;
      }
    }
    run.push_back(o);
  }
  if (!ended) flush(runType);
  return done;
}

size_t API_WriteSystemValues(const std::vector<API_SystemWrite>& writes, int copy, int mask, int seq) {
  return CurFile ? CurFile->SetAttributeValues(kSystem, writes, copy, mask, seq) : 0;
}

// ----- Groups -----------------------------------------------------------------------

LONG CLI_CreateGroup(char* name) { return CurFile ? CurFile->InsertGroup(name) : 0; }
LONG CLI_ResetGroup(LONG id) { return ON_FILE(ResetGroup(id)); }
LONG CLI_ResetGroup(char* name) {
  if (!CurFile) return -1;
  LONG id = CurFile->GetGroupIdByName(name);
  return id > 0 ? CurFile->ResetGroup(id) : -1;
}
int CLI_GetGroupName(LONG id, char* out) { return int(ON_FILE(GetGroupName(id, out))); }
LONG CLI_GetGroupId(char* name) { return ON_FILE(GetGroupIdByName(name)); }
LONG CLI_GetGroupId(LONG index) { return ON_FILE(GetGroupId(index)); }
LONG CLI_CountGroup() { return ON_FILE(CountGroup()); }
int CLI_StartGroupObject(LONG id) { return CurFile ? int(CurFile->StartGroupObject(id)) : 0; }
LONG CLI_GetGroupObject() { return ON_FILE(GetGroupObject()); }
int CLI_StartGroupPrim(LONG id) { return CurFile ? int(CurFile->StartGroupPrim(id)) : 0; }
LONG CLI_GetGroupPrim() { return ON_FILE(GetGroupPrim()); }
int CLI_SetGroupPrim(LONG id) { return int(ON_FILE(SetGroupPrim(id))); }
LONG CLI_CopyGroup(LONG id) { return CurFile ? CurFile->CopyGroup(id) : 0; }

int CLI_SetGroupAttr(LONG group, int count, CLI_ObjectTypeAttrTag* attrs) {
  if (!CurFile) return -1;
  LONG layer = CurFile->ControlLayerIndex();
  if (layer < 0) return -1;
  const LONG previousLayer = CurFile->GetCurLayerIdx();
  CurFile->SetCurLayerIdx(layer);
  int16_t type = CurFile->GetObjectTypeId(CLI_GroupSystemTypeName);
  if (type == 0) type = CurFile->SetObjectType(CLI_GroupSystemTypeName, "NONAME:");
  LONG object = type != 0 ? CurFile->InsertObject(type) : -1;
  if (object >= 0) {
    CurFile->SetCurObject(object);
    for (int i = 0; attrs && i < count; ++i) {
      const CLI_ObjectTypeAttrTag& a = attrs[i];
      char name[sizeof a.Name];
      sjis::CopyBounded(name, sizeof name, a.Name, strnlen(a.Name, sizeof a.Name));
      char value[sizeof a.Value];
      sjis::CopyBounded(value, sizeof value, a.Value, strnlen(a.Value, sizeof a.Value));
      int16_t number = CurFile->SetAttType(kSystem, type, PrefixedName(name).c_str());
      if (number) CurFile->AddAttribute(kSystem, number, value, a.CopyFlag, a.MaskFlag, a.SeqFlag);
    }
    // Its one prim, so that the object has a place: a short line.
    LONG prim = CurFile->InsertPrim();
    if (prim >= 0) {
      CurFile->SetCurPrim(prim);
      CLI_PrimAttrTag attr = {1, 0, 1, 0, 0, 0, 0};
      CurFile->SetCurPrimAttr(&attr);
      CurFile->DrawLine(0.0, 0.0, 1.0, 1.0);
    }
    CurFile->SetCurObject(object);
    CurFile->SetGroupObject(group);
  }
  CurFile->SetCurLayerIdx(previousLayer);
  return object >= 0 ? 0 : -1;
}

LONG CLI_GetGroupSystemObject(LONG group) {
  if (!CurFile) return -1;
  int16_t type = CurFile->GetObjectTypeId(CLI_GroupSystemTypeName);
  if (type == 0) return -1;
  for (LONG i = 1; i < CurFile->CountObject(); ++i) {
    CAD_ObjectRec o;
    if (CurFile->GetObject(i, &o) == 0 && !(o.Flags & OBJECT_DELETE) && o.GroupId == group && o.Type == type) return i;
  }
  return -1;
}

int CLI_GetGroupAttr(LONG group, int* count, CLI_ObjectTypeAttrTag** out) {
  if (count) *count = 0;
  LONG object = CLI_GetGroupSystemObject(group);
  if (object < 0) return -1;
  return ReadAttributes(kSystem, object, count, out);
}

// ----- Attribute-type defaults into the project ------------------------------------------

void CLI_UpdateUserAttType() {
  CAD_FileData* f = CurFile;
  if (!f) return;
  const std::vector<APP_AttTypeDefault>* list = API_UserAttTypeDefaults();
  if (!list || list->empty()) return;
  const std::vector<APP_AttTypeDefault>& defaults = *list;
  f->ResetAttTypeIndex();
  const LONG types = f->CountObjectType();
  for (LONG i = 0; i < types; ++i) {
    int16_t id = 0;
    char name[64] = "";
    if (f->GetObjectType(i, &id, name) != 0 || id == 0) continue;
    for (const APP_AttTypeDefault& d : defaults) {
      if (strncmp(d.Type, name, APP_ATT_DEFAULT_NAME) != 0) continue;
      char attr[APP_ATT_DEFAULT_NAME + 1];
      sjis::CopyBounded(attr, sizeof attr, d.Attr, strnlen(d.Attr, APP_ATT_DEFAULT_NAME));
      if (attr[0]) CLI_SetUserAttType(id, attr);
    }
  }
}
