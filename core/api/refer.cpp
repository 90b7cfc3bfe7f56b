// The interface's reference list: loading a plan of a project file as a
// reference, adding, closing and choosing references, and the scans over
// all references or the current one (thin wrappers over the project's
// reference list and scans).
#include "core/api/refer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/info.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/rubber.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/database/projectinfo.h"
#include "core/database/windowdata.h"
#include "platform/kernel/files.h"

namespace {

int g_scanReferId = -1;
// The layer indices the last load chose.
std::vector<LONG> g_layerIndices;

bool IsFile(const char* path) {
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ProjectKind(const std::string& ext) {
  return ext == ".KMD" || ext == ".KMD2" || ext == ".KMC" || ext == ".KMT" || ext == ".KMP";
}

// The id of the plan named (the first plan without a name) in the file the
// information reader holds; false when there is none.
bool FindPlan(const char* name, short* plan) {
  const int n = CLI_InfoCountPlan();
  for (int i = 0; i < n; ++i) {
    CLI_PlanStruct p{};
    if (CLI_InfoGetPlan(&p, i) != 0) continue;
    if (name && std::strcmp(p.Name, name) != 0) continue;
    *plan = CLI_InfoGetPlanId(i);
    return true;
  }
  return false;
}

// The layers of the plan to show, as indices into the file's layer list, in
// the order of the plan's entries, each once.
void ChooseLayers(short plan, int count, char** names, std::vector<LONG>& out) {
  out.clear();
  const LONG entries = CLI_InfoCountLayer(plan);
  for (LONG n = 0; n < entries && out.size() < 32767; ++n) {
    const LONG index = CLI_InfoGetLayerIdx(plan, n);
    if (index < 0) continue;
    if (count > 0) {
      CLI_LayerStruct l{};
      if (CLI_InfoGetLayer(plan, &l, n) != 0) continue;
      bool named = false;
      for (int k = 0; k < count && !named; ++k) named = names[k] && std::strcmp(names[k], l.Name) == 0;
      if (!named) continue;
    }
    if (std::find(out.begin(), out.end(), index) == out.end()) out.push_back(index);
  }
}

// A walk over the live references of a project; the current window is in
// reference mode while it lasts.
class ReferWalk {
 public:
  explicit ReferWalk(CAD_FileData& f) : f_(f), on_(f.StartRefer() == 0) {}
  ~ReferWalk() { End(); }
  ReferWalk(const ReferWalk&) = delete;
  ReferWalk& operator=(const ReferWalk&) = delete;
  CAD_FileData* Next() { return on_ ? f_.NextRefer() : nullptr; }
  void End() {
    if (on_) f_.EndRefer();
    on_ = false;
  }

 private:
  CAD_FileData& f_;
  bool on_;
};

struct Element {
  char kind;
  double v[7];
};

// The elements of a reference prim, walked on the current reference
// project.
std::vector<Element> PrimElements(CAD_FileData& r, LONG prim) {
  std::vector<Element> out;
  if (r.StartPrimData(prim) < 0) return out;
  double v[10];
  for (char k; (k = r.GetPrimData(v)) != 0;) {
    Element e{k, {}};
    std::memcpy(e.v, v, sizeof e.v);
    out.push_back(e);
  }
  return out;
}

// The candidates of a point scan are marked in the project's marker list
// from the scan's mark on: the markers before it stay.
void MarkCandidate(const std::vector<Element>& elements) {
  CAD_FileData* f = CurFile;
  if (CurWindow) CurWindow->InitMarker();
  f->ClearScanListFromMark();
  f->MarkScanList();
  for (const Element& e : elements) CLI_PrimMarker(e.kind, const_cast<double*>(e.v));
  if (CurWindow) CurWindow->ShowMarkers();
}

void DropCandidate() {
  CAD_FileData* f = CurFile;
  if (CurWindow) CurWindow->InitMarker();
  f->ClearScanListFromMark();
  if (CurWindow) CurWindow->ShowMarkers();
}

// One point scan on a reference project (the current reference project):
// its hits, the first written out, and the candidate's elements to mark.
struct PointHit {
  LONG hits = 0;
  char kind = 0;
  std::vector<Element> marked;
};

PointHit ElementScan(CAD_FileData& r, double x, double y, LONG* prim, LONG* element, double* values, unsigned mask) {
  PointHit h;
  double v[7] = {0, 0, 0, 0, 0, 0, 0};
  r.CancelScanElement();
  h.hits = r.ScanElementPoint(x, y, prim, element, &h.kind, v, LONG(mask));
  if (h.hits <= 0) return h;
  if (values) std::memcpy(values, v, sizeof v);
  Element e{h.kind, {}};
  std::memcpy(e.v, v, sizeof v);
  h.marked.push_back(e);
  return h;
}

PointHit PrimScan(CAD_FileData& r, double x, double y, LONG* n, LONG* prim, unsigned mask) {
  PointHit h;
  LONG found = -1;
  r.CancelScanElement();
  h.hits = r.ScanPrimPoint(x, y, &found, LONG(mask));
  if (n) *n = h.hits;
  if (h.hits <= 0) return h;
  if (prim) *prim = found;
  h.kind = 1;
  if (h.hits >= 2) h.marked = PrimElements(r, found);
  return h;
}

// What a point scan answers once the walk has ended: the kind of one hit,
// -1 for several (the first marked, message 1190), 0 for none.
int Answer(const PointHit& h) {
  if (h.hits == 1) {
    DropCandidate();
    return h.kind;
  }
  if (h.hits >= 2) {
    MarkCandidate(h.marked);
    CLI_OutputMessage(CLI_MSG_SEVERAL_CANDIDATES);
    return -1;
  }
  return 0;
}

// A point scan over all live references in id order, each the current
// reference project in turn; the first with a hit ends it. The current
// reference project is put back.
template <class Scan>
int OverAll(Scan scan) {
  g_scanReferId = -1;
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  CAD_FileData* const saved = CurReferFile;
  PointHit h;
  {
    ReferWalk walk(*f);
    while (CAD_FileData* r = walk.Next()) {
      CurReferFile = r;
      h = scan(*r);
      if (h.hits <= 0) continue;
      g_scanReferId = int(r->GetFileId());
      break;
    }
  }
  CurReferFile = saved;
  return Answer(h);
}

// A point scan of the current reference project alone.
template <class Scan>
int OnCurrent(Scan scan) {
  CAD_FileData* f = CurFile;
  CAD_FileData* r = CurReferFile;
  if (!f || !r) return 0;
  PointHit h;
  {
    ReferWalk walk(*f);
    h = scan(*r);
  }
  return Answer(h);
}

// An area scan over all live references: the first with a count stays the
// current reference project; with none, no reference project is current.
// The window leaves reference mode either way.
template <class Scan>
LONG AreaOverAll(Scan scan) {
  g_scanReferId = -1;
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  ReferWalk walk(*f);
  while (CAD_FileData* r = walk.Next()) {
    CurReferFile = r;
    const LONG n = scan(*r);
    if (n < 1) continue;
    g_scanReferId = int(r->GetFileId());
    return n;
  }
  CurReferFile = nullptr;
  return 0;
}

template <class Scan>
LONG AreaOnCurrent(Scan scan) {
  CAD_FileData* f = CurFile;
  CAD_FileData* r = CurReferFile;
  if (!f || !r) return 0;
  ReferWalk walk(*f);
  return scan(*r);
}

}  // namespace

// ----- The reference list -----

int CLI_LoadRefer(char* path, char* planName, int layerCount, char** layerNames, int visibility, double dx, double dy,
                  short colour) {
  CAD_FileData* f = CurFile;
  if (!f || !path || !IsFile(path)) return -1;
  if (!ProjectKind(PKD_Extension(path))) return -1;
  if (layerCount < 0 || (layerCount > 0 && !layerNames)) return -1;
  // A file whose information cannot be read leaves the reader's earlier
  // answers: nothing of them may be taken.
  if (PKD_InfoLoad(path) != 0) return -1;
  short plan = 0;
  if (!FindPlan(planName, &plan)) return -1;
  ChooseLayers(plan, layerCount, layerNames, g_layerIndices);
  if (g_layerIndices.empty()) return -1;
  const LONG id = f->AddReferFile(plan, visibility, path, int16_t(g_layerIndices.size()), g_layerIndices.data(), colour);
  if (id < 0) return -1;
  if (CurReferFile) CurReferFile->MoveData(dx, dy);
  CLI_RedrawProject();
  return int(id);
}

int CLI_AddRefer(short planId, int visibility) { return CurFile ? int(CurFile->AddRefer(planId, visibility)) : -1; }

int CLI_CloseRefer(int referId) {
  CAD_FileData* f = CurFile;
  if (!f || f->DeleteRefer(referId) != 0) return -1;
  CLI_RedrawProject();
  return 0;
}

int CLI_SetCurRefer(int referId) { return CurFile ? int(CurFile->SetCurRefer(referId)) : -1; }
int CLI_GetCurRefer() { return CurFile ? int(CurFile->GetCurRefer()) : -1; }
int CLI_SetReferHide(int referId, int value) { return CurFile ? int(CurFile->SetReferHide(referId, value)) : -1; }
int CLI_GetReferHide(int referId) { return CurFile ? int(CurFile->GetReferHide(referId)) : -1; }
int CLI_GetScanReferId() { return g_scanReferId; }

// ----- Scans -----

char CLI_ScanReferElementPoint(double x, double y, LONG* prim, LONG* element, double* values, unsigned mask) {
  API_LastPointScan = API_PointScan::kElement;
  return char(OverAll([&](CAD_FileData& r) { return ElementScan(r, x, y, prim, element, values, mask); }));
}

int CLI_ScanReferPrimPoint(double x, double y, LONG* n, LONG* prim, unsigned mask) {
  API_LastPointScan = API_PointScan::kPrim;
  if (n) *n = 0;
  return OverAll([&](CAD_FileData& r) { return PrimScan(r, x, y, n, prim, mask); });
}

LONG CLI_StartReferScanElement1(double x, double y, unsigned mask) {
  return AreaOverAll([&](CAD_FileData& r) { return r.StartScanElement1(x, y, LONG(mask)); });
}
LONG CLI_StartReferScanElement2(double x1, double y1, double x2, double y2, unsigned mask) {
  return AreaOverAll([&](CAD_FileData& r) { return r.StartScanElement2(x1, y1, x2, y2, LONG(mask)); });
}
LONG CLI_StartReferScanElement3(int n, double* x, double* y, unsigned mask) {
  return AreaOverAll([&](CAD_FileData& r) { return r.StartScanElement3(n, x, y, LONG(mask)); });
}

char CLI_ScanCurReferElementPoint(double x, double y, LONG* prim, LONG* element, double* values, unsigned mask) {
  if (!CurFile || !CurReferFile) return 0;
  API_LastPointScan = API_PointScan::kElement;
  return char(OnCurrent([&](CAD_FileData& r) { return ElementScan(r, x, y, prim, element, values, mask); }));
}

int CLI_ScanCurReferPrimPoint(double x, double y, LONG* n, LONG* prim, unsigned mask) {
  if (n) *n = 0;
  if (!CurFile || !CurReferFile) return 0;
  API_LastPointScan = API_PointScan::kPrim;
  return OnCurrent([&](CAD_FileData& r) { return PrimScan(r, x, y, n, prim, mask); });
}

LONG CLI_StartCurReferScanElement1(double x, double y, unsigned mask) {
  return AreaOnCurrent([&](CAD_FileData& r) { return r.StartScanElement1(x, y, LONG(mask)); });
}
LONG CLI_StartCurReferScanElement2(double x1, double y1, double x2, double y2, unsigned mask) {
  return AreaOnCurrent([&](CAD_FileData& r) { return r.StartScanElement2(x1, y1, x2, y2, LONG(mask)); });
}
LONG CLI_StartCurReferScanElement3(int n, double* x, double* y, unsigned mask) {
  return AreaOnCurrent([&](CAD_FileData& r) { return r.StartScanElement3(n, x, y, LONG(mask)); });
}

char CLI_NextScanReferElement(LONG* prim, LONG* element, double* values) {
  CAD_FileData* f = CurFile;
  CAD_FileData* r = CurReferFile;
  if (!f || !r) return 0;
  std::vector<Element> marked;
  char answer = 0;
  {
    ReferWalk walk(*f);
    if (API_LastPointScan == API_PointScan::kElement) {
      Element e{0, {0, 0, 0, 0, 0, 0, 0}};
      if (r->NextScanElement(prim, element, &e.kind, e.v) == 1) {
        if (values) std::memcpy(values, e.v, sizeof e.v);
        marked.push_back(e);
        answer = e.kind;
      }
    } else if (API_LastPointScan == API_PointScan::kPrim) {
      LONG found = -1;
      if (r->NextScanPrim(&found) == 1) {
        if (prim) *prim = found;
        marked = PrimElements(*r, found);
        answer = 1;
      }
    }
  }
  if (answer != 0) MarkCandidate(marked);
  return answer;
}

int CLI_GetReferScanElement(LONG* prim, LONG* element) {
  return CurFile && CurReferFile ? int(CurReferFile->GetScanElement(prim, element)) : -1;
}

void CLI_SetReferScanMode(int mode) {
  if (CurFile && CurReferFile) CurReferFile->SetScanMode(mode);
}
int CLI_GetReferScanMode() { return CurFile && CurReferFile ? int(CurReferFile->GetScanMode()) : -1; }
