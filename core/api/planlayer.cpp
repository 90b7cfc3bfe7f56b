/*
 * Serves the plan and layer calls over two sets of data: the project (CurFile) with its plans,
 * layer records and the entries that place a layer on a plan, and the current window (CurWindow)
 * with its own copies of layers and entries. Changes to plans and layers go to the project, and
 * RefreshWindows then carries layer changes to the windows showing it; layer modes are read and
 * set in the window alone. A layer is named in three ways that must not be mixed: by id, by index
 * in the project's layer list, and by position within one plan.
 */
#include "core/api/planlayer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/hooks.h"
#include "core/api/frame.h"
#include "core/api/viewcalls.h"
#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/windowdata.h"
#include "platform/base/sjis.h"

// Both names are looked up by exact comparison, so a project that already holds the plan or layer
// is recognised only while these texts stay as they are.
const char kControlPlanName[] = "!#$%&管理用図面&%$#!";
const char kControlLayerName[] = "!#$%&管理用レイヤ&%$#!";

namespace {

// The mail that makes the layer box refill itself.
constexpr int kLayerBoxRefill = 3;

// ----- Records in and out -----

void PlanToRec(const CLI_PlanStruct& in, CAD_PlanRec& rec) {
  // Writes just the fields the interface carries. CLI_SetPlan relies on this: it passes the record
  // read from the project, whose Id must survive, while CLI_InsertPlan passes a zeroed one.
  sjis::CopyBounded(rec.Name, sizeof rec.Name, in.Name);
  sjis::CopyBounded(rec.Comment, sizeof rec.Comment, in.Comment);
  sjis::CopyBounded(rec.Date, sizeof rec.Date, in.Date);
  rec.PaperNo = static_cast<uint8_t>(in.PaperNo);
  rec.Orientation = static_cast<uint8_t>(in.Orientation);
  rec.Width = in.Width;
  rec.Length = in.Length;
}

void PlanFromRec(const CAD_PlanRec& rec, CLI_PlanStruct& out) {
  std::memset(&out, 0, sizeof out);
  sjis::CopyBounded(out.Name, sizeof out.Name, rec.Name);
  sjis::CopyBounded(out.Comment, sizeof out.Comment, rec.Comment);
  sjis::CopyBounded(out.Date, sizeof out.Date, rec.Date);
  // The record holds the byte unsigned and the interface signed, so -1 is stored as 255 and comes
  // back as -1.
  out.PaperNo = static_cast<signed char>(rec.PaperNo);
  out.Orientation = static_cast<signed char>(rec.Orientation);
  out.Width = rec.Width;
  out.Length = rec.Length;
}

// A layer record of the thirteen fields (display orders as asked).
CAD_LayerRec LayerToRec(const CLI_LayerStruct& in, bool withOrders) {
  CAD_LayerRec rec;
  std::memset(&rec, 0, sizeof rec);
  rec.UserNo = in.Reserved;
  sjis::CopyBounded(rec.Name, sizeof rec.Name, in.Name);
  sjis::CopyBounded(rec.Comment, sizeof rec.Comment, in.Comment);
  // CLI_InsertLayer passes false, so a new layer starts with both orders at 0 whatever the
  // caller's structure holds; CLI_SetLayer passes true and writes them.
  if (withOrders) {
    rec.FillOrder = in.Order1;
    rec.LineOrder = in.Order2;
  }
  rec.Mode = static_cast<uint8_t>(in.Mode);
  rec.PaperNo = static_cast<uint8_t>(in.PaperNo);
  rec.Orientation = static_cast<uint8_t>(in.Orientation);
  rec.OriginX = in.OriginX;
  rec.OriginY = in.OriginY;
  rec.Scale = in.Scale;
  rec.Width = in.Width;
  rec.Length = in.Length;
  // The interface's fields give no display ratio, so it is set here; the memset above would leave
  // it at 0.
  rec.DisplayRatio = 1.0;
  return rec;
}

void LayerFromRec(const CAD_LayerRec& rec, CLI_LayerStruct& out) {
  std::memset(&out, 0, sizeof out);
  out.Reserved = rec.UserNo;
  sjis::CopyBounded(out.Name, sizeof out.Name, rec.Name);
  sjis::CopyBounded(out.Comment, sizeof out.Comment, rec.Comment);
  out.Order1 = rec.FillOrder;
  out.Order2 = rec.LineOrder;
  out.Mode = static_cast<signed char>(rec.Mode);
  out.PaperNo = static_cast<signed char>(rec.PaperNo);
  out.Orientation = static_cast<signed char>(rec.Orientation);
  out.OriginX = rec.OriginX;
  out.OriginY = rec.OriginY;
  out.Scale = rec.Scale;
  out.Width = rec.Width;
  out.Length = rec.Length;
}

// The placement of a layer on one plan.
CAD_PlanLayer Entry(short planId, LONG layerId, const CLI_LayerStruct& in) {
  // Mode, paper, origin, scale and size are held per placement, so one layer can look different on
  // each plan that shares it. Name, comment and orders have no place here: they are in the layer
  // record.
  CAD_PlanLayer e;
  std::memset(&e, 0, sizeof e);
  e.PlanId = planId;
  e.LayerId = layerId;
  e.Mode = static_cast<uint8_t>(in.Mode);
  e.PaperNo = static_cast<uint8_t>(in.PaperNo);
  e.Orientation = static_cast<uint8_t>(in.Orientation);
  e.OriginX = in.OriginX;
  e.OriginY = in.OriginY;
  e.Scale = in.Scale;
  e.Width = in.Width;
  e.Length = in.Length;
  return e;
}

// A null second name counts as the empty name; the first must not be null. The comparison is
// exact, with upper and lower case distinct.
bool SameName(const char* a, const char* b) { return std::strcmp(a, b ? b : "") == 0; }

// ----- Look-ups in the project -----

LONG PlanIndexOf(CAD_FileData* f, short planId) {
  // Plan ids say nothing about the place in the list, since plans can be inserted in the middle
  // and deleted, so the list is walked.
  for (LONG i = 0; i < f->CountPlan(); ++i) {
    CAD_PlanRec p;
    if (f->GetPlan(&p, i) == 0 && p.Id == planId) return i;
  }
  return -1;
}

// Index of the first plan of the name, -1 none.
LONG PlanIndexByName(CAD_FileData* f, const char* name) {
  for (LONG i = 0; i < f->CountPlan(); ++i) {
    CAD_PlanRec p;
    if (f->GetPlan(&p, i) == 0 && SameName(p.Name, name)) return i;
  }
  return -1;
}

short PlanIdAt(CAD_FileData* f, LONG index) {
  CAD_PlanRec p;
  return f->GetPlan(&p, index) == 0 ? p.Id : short(-1);
}

// Layer index of a layer id, -1 none.
LONG IndexOfId(CAD_FileData* f, LONG layerId) { return f->GetLayer(nullptr, layerId); }

// Layer index at a position of a plan (project entries), -1 none.
LONG IndexAt(CAD_FileData* f, short planId, LONG pos) {
  // Two steps: the project's entry at the position gives the layer id, and the id gives the index.
  // WindowIndexAt starts from the window's entries instead.
  CAD_PlanLayer e;
  if (f->GetPlanLayer(planId, &e, pos) < 0) return -1;
  return IndexOfId(f, e.LayerId);
}

// The position in the plan of its first layer of the name; the layer id
// through id. -1 none.
LONG FindNamedLayer(CAD_FileData* f, short planId, const char* name, LONG* id) {
  // The loop has no bound of its own and ends when GetPlanLayer refuses the position after the
  // last entry. An entry whose layer record cannot be read is passed over and does not end the
  // search.
  for (LONG k = 0;; ++k) {
    CAD_PlanLayer e;
    if (f->GetPlanLayer(planId, &e, k) < 0) return -1;
    CAD_LayerRec l;
    if (f->GetLayer(&l, e.LayerId) >= 0 && SameName(l.Name, name)) {
      if (id) *id = e.LayerId;
      return k;
    }
  }
}

// The entries of the project that refer to a layer id.
LONG CountEntriesOf(CAD_FileData* f, LONG layerId) {
  // A result of 1 means that a single placement keeps the layer; CLI_DeleteLayer uses this to tell
  // whether the record goes with the entry.
  LONG n = 0;
  for (LONG i = 0; i < f->CountPlanLayerAll(); ++i) {
    CAD_PlanLayer e;
    if (f->GetPlanLayerAt(&e, i) == 0 && e.LayerId == layerId) ++n;
  }
  return n;
}

// The window's part of making a plan current: plan id 0 is the first plan;
// a plan without layers falls back to the first plan. 1: the plan asked
// for, 0: the first plan, -1: neither.
int SetWindowPlan(CAD_FileData* f, CAD_WindowData* w, short planId) {
  if (planId == 0) planId = PlanIdAt(f, 0);
  if (w->SetCurPlan(planId) == 0) return 1;
  return w->SetCurPlan(PlanIdAt(f, 0)) == 0 ? 0 : -1;
}

// Every window of the current project rebuilt from the project, keeping
// its own settings, and given its plan again; the current window stays.
// After a new layer (its record and entry the project's last, added at
// layer revision *added), a window whose lists were in step with the
// project takes that layer alone, as the rebuild would leave it: a run of
// new layers costs each the layer, not all the layers before it.
void RefreshWindows(const uint64_t* added = nullptr) {
  CAD_FileData* f = CurFile;
  if (!f) return;
  // The loop switches the current window, so it is noted here and set again at the end; f is held
  // in a local for the same reason.
  LONG keepWindow = FileWindowList.GetCurWindow();
  LONG fileId = f->GetFileId();
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
    if (FileWindowList.GetWindowFileId(i) != fileId) continue;
    if (FileWindowList.SetCurWindow(FileWindowList.GetWindowId(i)) != 0 || !CurWindow) continue;
    CAD_WindowData* w = CurWindow;
    // Any answer but 0 means that the window did not take the single layer, and the full rebuild
    // below follows.
    if (added && w->AppendNewLayer(f, *added) == 0) continue;
    w->UpdateLayers(f, 0);
    w->UpdatePlanLayers(0);
    // The plan is set again only after both lists are rebuilt, because it is looked up in them. A
    // window that fell back to the first plan (0) or has none (-1) is not marked in step, so its
    // next new layer goes through the full rebuild.
    if (SetWindowPlan(f, w, w->GetCurPlan()) == 1) w->MarkLayersInStep(f);
  }
  FileWindowList.SetCurWindow(keepWindow);
}

// ----- Window look-ups -----

bool GetWindowEntry(short planId, LONG pos, CAD_PlanLayer* e) {
  return CurWindow && CurWindow->GetPlanLayer(planId, e, pos) == 0;
}

// Window mode at a position, -1 absent.
LONG WindowMode(short planId, LONG pos) {
  CAD_PlanLayer e;
  return GetWindowEntry(planId, pos, &e) ? e.Mode : -1;
}

// Window layer index at a position of a plan (through the window's entries).
LONG WindowIndexAt(short planId, LONG pos) {
  CAD_PlanLayer e;
  if (!CurFile || !GetWindowEntry(planId, pos, &e)) return -1;
  // The index found in the project also serves for the window, because the windows' layer lists
  // count in the project's order.
  return IndexOfId(CurFile, e.LayerId);
}

bool Shown(LONG mode) { return mode != CAD_LAYER_HIDDEN; }
bool Searched(LONG mode) { return mode == CAD_LAYER_DRAW || mode == CAD_LAYER_EDIT || mode == CAD_LAYER_REFER; }

char* NameBuffer(char (&buffer)[64], const char* name) {
  // The array comes by reference, so sizeof gives its 64 bytes; with a plain pointer it would give
  // the size of the pointer.
  sjis::CopyBounded(buffer, sizeof buffer, name ? name : "");
  return buffer;
}

// Layer of the window at an index: its name, empty when absent.
char* WindowLayerName(char (&buffer)[64], LONG index) {
  CAD_LayerRec l;
  // The index is tested first because CLI_GetDrawLayer and CLI_GetBaseLayer hand in -1 when there
  // is no such layer.
  if (!CurWindow || index < 0 || CurWindow->GetLayer(&l, index) < 0) return NameBuffer(buffer, "");
  return NameBuffer(buffer, l.Name);
}

// Display order as a kind and a count.
void DecodeOrder(LONG value, int* kind, int* n) {
  // The order is a signed 16-bit number whose sign is the kind: 5 gives kind 1 and n 5, 65533 is
  // read as -3 and gives kind 2 and n 3, and 0 gives kind 0.
  int16_t v = static_cast<int16_t>(value);
  int k = v == 0 ? 0 : v > 0 ? 1 : 2;
  if (kind) *kind = k;
  if (n) *n = v < 0 ? -v : v;
}

// The reverse of DecodeOrder: kind 2 with n 3 is stored as 65533. A count of 0 reads back as kind
// 0 whatever kind was given. An unknown kind returns false and leaves *out unset, so callers must
// not use it then.
bool EncodeOrder(int kind, int n, uint16_t* out) {
  switch (kind) {
    case 0: *out = 0; return true;
    case 1: *out = static_cast<uint16_t>(n); return true;
    case 2: *out = static_cast<uint16_t>(-n); return true;
    default: return false;
  }
}

// Plan iteration and shared-layer counts.
struct LayerPlanWalk {
  // State of the one walk that CLI_StartLayerPlan begins and CLI_GetLayerPlan continues. A second
  // start replaces the first, so two walks cannot be interleaved.
  LONG layerIdx = -1;
  LONG count = 0;
  LONG nextPlan = 0;
} g_walk;

// Number of plan entries per layer id, with the id itself as the subscript. It is a snapshot taken
// by CLI_InitCountSharedLayer and does not follow later changes.
std::vector<LONG> g_shared;
bool g_sharedBuilt = false;

// Writes positions in the plan, not layer ids, and never more than `room`. With the modes draw,
// hidden, refer, hidden and the test Shown, want 1 gives 0 and 2, and want 0 gives 1 and 3.
int IdsOf(short planId, int want, bool (*test)(LONG), LONG* out, int room) {
  if (!CurFile || !out) return 0;
  int n = 0;
  LONG count = CurFile->CountPlanLayer(planId);
  for (LONG k = 0; k < count && n < room; ++k) {
    LONG mode = WindowMode(planId, k);
    if ((want != 0) == test(mode)) out[n++] = k;
  }
  return n;
}

}  // namespace

// ===== Plans ================================================================

short CLI_InsertPlan(CLI_PlanStruct* plan, LONG index) {
  if (!CurFile || !plan) return -1;
  CAD_PlanRec rec;
  std::memset(&rec, 0, sizeof rec);
  PlanToRec(*plan, rec);
  // An index outside the list is passed as -1, the value for no particular place. With three
  // plans, 2 stays as it is and 3 becomes -1.
  return static_cast<short>(CurFile->InsertPlan(&rec, index < 0 || index >= CurFile->CountPlan() ? -1 : index));
}

int CLI_DeletePlan(short planId) {
  CAD_FileData* f = CurFile;
  if (!f || !CurWindow) return -1;
  LONG keepWindow = FileWindowList.GetCurWindow();
  LONG keepMode = f->GetTkmdMode();
  // CLI_DeleteLayer refuses in any mode but 1. The caller's mode is put back right after the loop,
  // before the return for a failed plan deletion.
  f->SetTkmdMode(1);
  // Runs from the last position to the first, since each deletion moves the entries behind it down
  // by one.
  for (LONG k = f->CountPlanLayer(planId) - 1; k >= 0; --k) {
    CLI_DeleteLayer(planId, k, 0);
    // With refresh 0 CLI_DeleteLayer leaves the layer index alone, so it is rebuilt here before
    // the next layer is looked up. The windows wait until the plan itself is gone and are then
    // rebuilt once.
    f->RebuildLayerIndex();
  }
  f->SetTkmdMode(keepMode);
  if (f->DeletePlan(planId) < 0) return -1;
  LONG fileId = f->GetFileId();
  for (LONG i = 0; i < FileWindowList.CountWindow(); ++i) {
    if (FileWindowList.GetWindowFileId(i) != fileId) continue;
    if (FileWindowList.SetCurWindow(FileWindowList.GetWindowId(i)) != 0 || !CurWindow) continue;
    CurWindow->UpdateLayers(f, 0);
    CurWindow->UpdatePlanLayers(0);
  }
  FileWindowList.SetCurWindow(keepWindow);
  f->RebuildLayerIndex();
  return 0;
}

int CLI_GetPlan(CLI_PlanStruct* out, LONG index) {
  CAD_PlanRec p;
  if (!CurFile || !out || CurFile->GetPlan(&p, index) < 0) return -1;
  PlanFromRec(p, *out);
  return 0;
}

int CLI_SetPlan(CLI_PlanStruct* plan, LONG index) {
  CAD_PlanRec p;
  if (!CurFile || !plan || CurFile->GetPlan(&p, index) < 0) return -1;
  PlanToRec(*plan, p);
  return CurFile->SetPlan(&p, index) < 0 ? -1 : 0;
}

LONG CLI_CountPlan() { return CurFile ? CurFile->CountPlan() : -1; }

short CLI_GetPlanId(LONG index) { return CurFile ? PlanIdAt(CurFile, index) : short(-1); }

short CLI_GetPlanId(char* name) {
  if (!CurFile) return -1;
  LONG i = PlanIndexByName(CurFile, name);
  return i < 0 ? short(-1) : PlanIdAt(CurFile, i);
}

int CLI_SetCurPlan(short planId) {
  CAD_FileData* f = CurFile;
  CAD_WindowData* w = CurWindow;
  if (!f || !w) return -1;
  if (SetWindowPlan(f, w, planId) < 0) return -1;
  LONG windowId = FileWindowList.GetCurWindow();
  // While painting is masked, the bars, the window caption and the plug-in hook are all left out;
  // the plan itself and the project's title are still set.
  const bool masked = CLI_MaskPaint() != 0;
  if (!masked) {
    CLI_UpdateLayerBox();
    API_RefreshPlanLayerBar();
  }
  // Makes the window current again after the bar updates. CurFile and CurWindow are tested anew,
  // and f and w are not used from here on.
  CLI_SetCurProject(windowId);
  if (!CurFile || !CurWindow) return -1;
  char project[64] = "";
  CLI_GetProjectName(project);
  // The title is plan name, slash, project name: plan "1F" in project "House" gives "1F/House".
  std::string title = std::string(CLI_GetCurPlanName()) + "/" + project;
  CurFile->SetTitle(title.c_str());
  if (!masked) {
    CLI_SetDrawWindowTitle(windowId, &title[0]);
    CAD_CallPluginHook("TKMD_CustmPlanChanged");
  }
  return 0;
}

int CLI_SetCurPlan(char* name) {
  if (!CurFile) return -1;
  LONG i = PlanIndexByName(CurFile, name);
  return i < 0 ? -1 : CLI_SetCurPlan(PlanIdAt(CurFile, i));
}

short CLI_GetCurPlan() { return CurFile && CurWindow ? CurWindow->GetCurPlan() : short(-1); }

int CLI_GetCurPlanData(CLI_PlanStruct* out) {
  if (!CurFile || !CurWindow) return -1;
  return CLI_GetPlan(out, PlanIndexOf(CurFile, CurWindow->GetCurPlan()));
}

char* CLI_GetCurPlanName() {
  // One buffer for all calls: the returned name is overwritten by the next call, so a caller that
  // keeps it must copy it.
  static char buffer[64];
  CAD_PlanRec p;
  if (!CurFile || !CurWindow || CurFile->GetPlan(&p, PlanIndexOf(CurFile, CurWindow->GetCurPlan())) < 0)
    return NameBuffer(buffer, "");
  return NameBuffer(buffer, p.Name);
}

LONG CLI_CopyPlanId() { return CopyBuffer.GetPlanId(); }

short CLI_InsertVornPlan(CLI_PlanStruct* plan, CLI_LayerStruct* pattern, int n) {
  if (!CurFile || !pattern) return -1;
  CLI_SetTkmdMode(1);
  LONG keepWindow = FileWindowList.GetCurWindow();
  short planId = CLI_InsertPlan(plan, -1);
  if (planId == -1) return -1;
  // The mask lasts until the plan is complete, so CLI_SetCurPlan below leaves bars, caption and
  // hook alone. CLI_UpdatePlanLayerBar brings the bar up to date once at the end.
  CLI_MaskPaint(1);
  // Works on a copy, so the caller's pattern keeps its own name and mode.
  CLI_LayerStruct copy = *pattern;
  copy.Mode = CAD_LAYER_EDIT;
  for (int k = 1; k < n; ++k) {
    std::snprintf(copy.Name, sizeof copy.Name, "Layer%d", k);
    CLI_InsertLayer(planId, &copy, 0);
  }
  // The last layer is inserted apart because it alone refreshes the windows. With n = 3, Layer1
  // and Layer2 go in silently and Layer3 brings all three to the windows; with n of 1 or less the
  // loop does not run and only Layer1 is made.
  std::snprintf(copy.Name, sizeof copy.Name, "Layer%d", n > 1 ? n : 1);
  CLI_InsertLayer(planId, &copy, 1);
  CLI_SetTkmdMode(2);
  CLI_SetCurProject(keepWindow);
  CLI_SetCurPlan(planId);
  CLI_MaskPaint(0);
  CLI_UpdatePlanLayerBar();
  return planId;
}

short CLI_GetControlPlanId() { return CLI_GetPlanId(const_cast<char*>(kControlPlanName)); }

short CLI_InsertControlPlan() {
  if (!CurFile) return -1;
  short id = CLI_GetControlPlanId();
  // An existing plan is answered as it is, so repeated calls do not pile up further plans of the
  // name.
  if (id != -1) return id;
  CLI_PlanStruct plan;
  std::memset(&plan, 0, sizeof plan);
  std::strcpy(plan.Name, kControlPlanName);
  std::strcpy(plan.Comment, "管理用図面");
  plan.PaperNo = 0;
  plan.Orientation = 1;
  plan.Width = 100.0;
  plan.Length = 100.0;
  return CLI_InsertPlan(&plan, -1);
}

// ===== Layers of a plan =====================================================

LONG CLI_InsertLayer(short planId, CLI_LayerStruct* layer) {
  // The mode is tested in this form only. The form with a refresh flag, which CLI_InsertVornPlan
  // calls, leaves it to the caller.
  if (!CurFile || CurFile->GetTkmdMode() != 1) return -1;
  return CLI_InsertLayer(planId, layer, 1);
}

LONG CLI_InsertLayer(short planId, CLI_LayerStruct* layer, int refresh) {
  CAD_FileData* f = CurFile;
  if (!f || !layer) return -1;
  // Read before the insertion changes it: RefreshWindows needs the revision from before the new
  // layer to tell which windows were in step and can take that layer alone.
  const uint64_t before = f->LayerRevision();
  CAD_LayerRec rec = LayerToRec(*layer, false);
  LONG id = f->InsertLayer(&rec);
  if (id < 0) return -1;
  CAD_PlanLayer e = Entry(planId, id, *layer);
  // The layer record alone is shown by no plan; this entry places it on one. What the function
  // returns is the layer id, not an index or a position.
  f->InsertPlanLayer(planId, &e, -1);
  if (refresh) RefreshWindows(&before);
  return id;
}

// For callers that inserted or deleted layers with refresh 0: one full rebuild of the windows
// after the whole run.
void CLI_RefreshLayerLists() { RefreshWindows(); }

LONG CLI_CommonLayer(short newPlan, short ownPlan, CLI_LayerStruct* layer) {
  CAD_FileData* f = CurFile;
  if (!f || !layer) return -1;
  LONG id = -1;
  // Makes no new layer: it finds the one that ownPlan already shows and gives it a second entry on
  // newPlan. Layers can share a name, so a match counts only if ownPlan has an entry with that
  // layer's id.
  for (LONG i = 0; i < f->CountLayer() && id < 0; ++i) {
    CAD_LayerRec l;
    if (f->GetLayerAt(&l, i) < 0 || !SameName(l.Name, layer->Name)) continue;
    for (LONG k = 0; k < f->CountPlanLayerAll(); ++k) {
      CAD_PlanLayer e;
      if (f->GetPlanLayerAt(&e, k) == 0 && e.PlanId == ownPlan && e.LayerId == l.Id) {
        id = l.Id;
        break;
      }
    }
  }
  if (id >= 0) {
    // The new placement takes mode, scale, origin and sheet from the caller's structure, not from
    // the entry on ownPlan.
    CAD_PlanLayer e = Entry(newPlan, id, *layer);
    f->InsertPlanLayer(newPlan, &e, -1);
  }
  RefreshWindows();
  return id;
}

int CLI_DeleteLayer(short planId, LONG pos) { return CLI_DeleteLayer(planId, pos, 1); }

int CLI_DeleteLayer(short planId, LONG pos, int refresh) {
  CAD_FileData* f = CurFile;
  if (!f || f->GetTkmdMode() != 1) return -1;
  CAD_PlanLayer e;
  if (f->GetPlanLayer(planId, &e, pos) < 0) return -1;
  // Counted while the entry still exists, so 1 stands for this entry alone and means that the
  // layer record goes too. The index below must also be found now, as the record may be gone after
  // the deletion.
  LONG sharing = CountEntriesOf(f, e.LayerId);
  // The layer's place in the project's layer list, which the windows' layer
  // lists and the embedded items count in.
  LONG index = -1;
  for (LONG i = 0; i < f->CountLayer() && index < 0; ++i) {
    CAD_LayerRec l;
    if (f->GetLayerAt(&l, i) >= 0 && l.Id == e.LayerId) index = i;
  }
  // The last entry of the project's only layer stays: removing it would
  // leave a layer that no plan shows, which the project cannot delete.
  if (sharing <= 1 && f->CountLayer() <= 1) return -1;
  if (f->DeletePlanLayer(planId, pos) < 0) return -1;
  if (CAD_ResetSelectItemHook) CAD_ResetSelectItemHook();
  // The embedded items on the layer go with it; those on later layers move
  // down by one when the layer record itself went (no other plan kept it).
  API_DeleteLayerItems(f->GetFileId(), index, sharing <= 1 ? 1 : 0);
  if (refresh) {
    RefreshWindows();
    f->RebuildLayerIndex();
  }
  return 0;
}

int CLI_GetLayer(short planId, CLI_LayerStruct* out, LONG pos) {
  CAD_FileData* f = CurFile;
  CAD_PlanLayer e;
  CAD_LayerRec l;
  // The answer is put together from two sources: the placement comes from the window's entry, the
  // name, comment and orders from the project's layer record.
  if (!f || !out || !GetWindowEntry(planId, pos, &e) || f->GetLayer(&l, e.LayerId) < 0) return -1;
  LayerFromRec(l, *out);
  // Must follow LayerFromRec, which clears the whole structure and fills in the record's own mode
  // and sheet; the entry's values then replace those.
  API_TakePlanLayerEntry(e, out);
  return 0;
}

void API_TakePlanLayerEntry(const CAD_PlanLayer& e, CLI_LayerStruct* out) {
  out->Mode = static_cast<signed char>(e.Mode);
  out->PaperNo = static_cast<signed char>(e.PaperNo);
  out->Orientation = static_cast<signed char>(e.Orientation);
  out->OriginX = e.OriginX;
  out->OriginY = e.OriginY;
  out->Scale = e.Scale;
  out->Width = e.Width;
  out->Length = e.Length;
}

int CLI_SetLayer(short planId, CLI_LayerStruct* layer, LONG pos) {
  CAD_FileData* f = CurFile;
  if (!f || f->GetTkmdMode() != 1 || !layer) return -1;
  int result = -1;
  CAD_PlanLayer e;
  if (f->GetPlanLayer(planId, &e, pos) == 0) {
    CAD_PlanLayer changed = Entry(planId, e.LayerId, *layer);
    // Entry zeroes what the interface does not carry, so these bytes are brought over from the old
    // entry; otherwise each change of a layer would wipe them.
    std::memcpy(changed.Reserved2, e.Reserved2, sizeof changed.Reserved2);
    LONG index = IndexOfId(f, e.LayerId);
    if (f->SetPlanLayer(planId, &changed, pos) == 0 && index >= 0) {
      // The record is shared by every plan that shows the layer, so a new name, comment or order
      // appears on all of them, while the placement written above changes on this plan alone.
      CAD_LayerRec rec = LayerToRec(*layer, true);
      if (f->SetLayerAt(&rec, index) == 0) result = 0;
    }
  }
  // Runs after a failure as well, because the entry may have been written before the record was
  // refused.
  RefreshWindows();
  return result;
}

LONG CLI_CountLayer(short planId) { return CurFile ? CurFile->CountPlanLayer(planId) : -1; }

int CLI_QueryLayer(short plan1, short plan2, CLI_LayerStruct* layer) {
  LONG id = -1;
  // The layer is taken from plan2 by name, but plan1 is searched for its id, so two separate
  // layers that merely have the same name answer 0.
  if (!CurFile || !layer || FindNamedLayer(CurFile, plan2, layer->Name, &id) < 0) return 0;
  for (LONG i = 0; i < CurFile->CountPlanLayerAll(); ++i) {
    CAD_PlanLayer e;
    if (CurFile->GetPlanLayerAt(&e, i) == 0 && e.PlanId == plan1 && e.LayerId == id) return 1;
  }
  return 0;
}

int CLI_CountCommon(short planId, CLI_LayerStruct* layer) {
  LONG id = -1;
  if (!CurFile || !layer || FindNamedLayer(CurFile, planId, layer->Name, &id) < 0) return 0;
  // The plan's own entry is counted too: a layer on this plan alone gives 1, on three plans 3, and
  // an unknown name gives 0.
  return static_cast<int>(CountEntriesOf(CurFile, id));
}

LONG CLI_GetControlLayerId() {
  if (!CurFile || !CurWindow) return -1;
  LONG id = -1;
  if (FindNamedLayer(CurFile, CurWindow->GetCurPlan(), kControlLayerName, &id) < 0) return -1;
  // Despite the function's name the answer is the layer's index in the project's list, and only
  // the current plan is searched.
  return IndexOfId(CurFile, id);
}

LONG CLI_InsertControlLayer(short planId) {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  LONG found = CLI_GetControlLayerId();
  if (found >= 0) return found;
  CAD_LayerRec rec;
  std::memset(&rec, 0, sizeof rec);
  std::strcpy(rec.Name, kControlLayerName);
  rec.Mode = CAD_LAYER_HIDDEN;
  LONG id = f->InsertLayer(&rec);
  if (id < 0) return -1;
  CAD_PlanLayer e;
  std::memset(&e, 0, sizeof e);
  e.PlanId = planId;
  e.LayerId = id;
  // Hidden in the entry as well as in the record, because the mode on a plan is read from its
  // entry.
  e.Mode = CAD_LAYER_HIDDEN;
  f->InsertPlanLayer(planId, &e, -1);
  RefreshWindows();
  return id;
}

// ===== Look-ups =============================================================

LONG CLI_GetLayerIdx(short planId, LONG pos) { return CurFile ? IndexAt(CurFile, planId, pos) : -1; }

LONG CLI_GetLayerIdx(LONG layerId) { return CurFile ? IndexOfId(CurFile, layerId) : -1; }

short CLI_GetLayerIdx(char* planName, char* layerName) {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  short planId;
  // A null plan name means the current window's plan; with a name no window is needed.
  if (planName) {
    LONG i = PlanIndexByName(f, planName);
    if (i < 0) return -1;
    planId = PlanIdAt(f, i);
  } else {
    if (!CurWindow) return -1;
    planId = CurWindow->GetCurPlan();
  }
  LONG id = -1;
  if (FindNamedLayer(f, planId, layerName, &id) < 0) return -1;
  return static_cast<short>(IndexOfId(f, id));
}

short CLI_GetLayerId(short planId, LONG pos) {
  CAD_PlanLayer e;
  if (!CurFile || !GetWindowEntry(planId, pos, &e)) return -1;
  return static_cast<short>(e.LayerId);
}

int CLI_GetLayer(CLI_LayerStruct* out, short layerIdx) {
  CAD_LayerRec l;
  // Here everything, the mode and sheet included, comes from the window's layer record; no plan
  // entry is laid over it as in the form by plan and position.
  if (!CurFile || !CurWindow || !out || CurWindow->GetLayer(&l, layerIdx) < 0) return -1;
  LayerFromRec(l, *out);
  return 0;
}

double CLI_GetLayerScale(short layerIdx) {
  CAD_LayerRec l;
  // 0.0 is the answer for no such layer, so a caller that divides by the scale must test for it.
  if (!CurWindow || layerIdx < 0 || CurWindow->GetLayer(&l, layerIdx) < 0) return 0.0;
  return l.Scale;
}

LONG CLI_StartLayerPlan(LONG layerIdx) {
  g_walk = LayerPlanWalk();
  g_walk.layerIdx = layerIdx;
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  for (LONG p = 0; p < f->CountPlan(); ++p) {
    short id = PlanIdAt(f, p);
    LONG n = f->CountPlanLayer(id);
    for (LONG k = 0; k < n; ++k) {
      if (IndexAt(f, id, k) == layerIdx) {
        ++g_walk.count;
        // A plan counts once even if the layer has several entries on it, in step with
        // CLI_GetLayerPlan, which gives each plan once.
        break;
      }
    }
  }
  return g_walk.count;
}

LONG CLI_GetLayerPlan(LONG* pos) {
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  // Answers the plan's index, not its id, and continues behind the plan given last. For a layer on
  // the first and third of three plans, the start answers 2 and the calls here give 0, 2 and then
  // -1.
  for (LONG p = g_walk.nextPlan; p < f->CountPlan(); ++p) {
    short id = PlanIdAt(f, p);
    LONG n = f->CountPlanLayer(id);
    for (LONG k = 0; k < n; ++k) {
      if (IndexAt(f, id, k) != g_walk.layerIdx) continue;
      if (pos) *pos = k;
      g_walk.nextPlan = p + 1;
      return p;
    }
  }
  g_walk.nextPlan = f->CountPlan();
  return -1;
}

short CLI_GetPrimLayer() { return CurFile ? static_cast<short>(CurFile->GetCurPrimLayer()) : short(-1); }

LONG CLI_ChangePrimLayer(LONG primIdx) { return CurFile ? CurFile->ModifyPrim(primIdx, 2) : -1; }

// ===== Modes ================================================================

char CLI_GetPLayerMode(short planId, LONG pos) {
  if (!CurFile) return -1;
  return static_cast<char>(WindowMode(planId, pos));
}

int CLI_SetPLayerMode(short planId, LONG pos, char mode) {
  if (!CurFile || !CurWindow) return -1;
  return CurWindow->SetPLayerMode(planId, pos, mode) < 0 ? -1 : 0;
}

char CLI_GetLayerMode(short planId, LONG pos) {
  // This is the one difference from CLI_GetPLayerMode: without a window the answer is 0 here and
  // -1 there.
  if (!CurWindow) return 0;
  return CLI_GetPLayerMode(planId, pos);
}

int CLI_SetLayerMode(short planId, LONG pos, char mode) {
  if (!CurWindow) return 0;
  return CLI_SetPLayerMode(planId, pos, mode);
}

char CLI_GetLayerMode(LONG layerIdx) {
  if (!CurFile || !CurWindow) return -1;
  return static_cast<char>(CurWindow->GetLayerMode(layerIdx));
}

char CLI_GetLayerMode(char* planName, char* layerName) {
  if (!CurFile || !CurWindow) return 0;
  LONG i = PlanIndexByName(CurFile, planName);
  if (i < 0) return 0;
  short planId = PlanIdAt(CurFile, i);
  LONG pos = FindNamedLayer(CurFile, planId, layerName, nullptr);
  if (pos < 0) return 0;
  return CLI_GetLayerMode(planId, pos);
}

int CLI_SetLayerMode(char* planName, char* layerName, char mode) {
  if (!CurFile) return -1;
  LONG i = PlanIndexByName(CurFile, planName);
  if (i < 0) return -1;
  short planId = PlanIdAt(CurFile, i);
  LONG pos = FindNamedLayer(CurFile, planId, layerName, nullptr);
  if (pos < 0) return -1;
  return CLI_SetLayerMode(planId, pos, mode);
}

int CLI_SetLayerMode(short planId, LONG pos, int disp, int search, int input) {
  if (!CurFile || !CurWindow) return -1;
  // Input takes precedence: disp and search are not looked at. The layer becomes the window's draw
  // and work layer only once its mode has been set.
  if (input) {
    int r = CLI_SetPLayerMode(planId, pos, static_cast<char>(CAD_LAYER_DRAW));
    if (r == 0) {
      LONG index = WindowIndexAt(planId, pos);
      CurWindow->SetDrawLayer(index);
      CurWindow->SetWorkLayer(index);
    }
    return r;
  }
  // Both flags give the edit mode, a single one the display mode whichever it is, and none hides
  // the layer.
  uint8_t mode = disp && search ? CAD_LAYER_EDIT : disp || search ? CAD_LAYER_DISPLAY : CAD_LAYER_HIDDEN;
  return CLI_SetPLayerMode(planId, pos, static_cast<char>(mode));
}

int CLI_GetLayerMode(short planId, LONG pos, int* disp, int* search, int* input) {
  int d = 0, s = 0, in = 0, result = 0;
  // Without a project the switch gets -1, as for an absent entry, and ends in the default: the
  // three flags are written as 0 and the result is -1.
  switch (CurFile ? WindowMode(planId, pos) : -1) {
    case CAD_LAYER_DRAW: d = s = in = 1; break;
    case CAD_LAYER_EDIT: d = s = 1; break;
    case CAD_LAYER_REFER:
    case CAD_LAYER_DISPLAY: d = 1; break;
    case CAD_LAYER_HIDDEN: break;
    default: result = -1;
  }
  if (disp) *disp = d;
  if (search) *search = s;
  if (input) *input = in;
  return result;
}

int CLI_IsInputLayer(short planId, LONG pos) { return CurFile && WindowMode(planId, pos) == CAD_LAYER_DRAW ? 1 : 0; }
int CLI_IsDispLayer(short planId, LONG pos) { return CurFile && Shown(WindowMode(planId, pos)) ? 1 : 0; }
int CLI_IsSearchLayer(short planId, LONG pos) { return CurFile && Searched(WindowMode(planId, pos)) ? 1 : 0; }

int CLI_GetDispLayerIds(short planId, int disp, LONG* out, int room) { return IdsOf(planId, disp, Shown, out, room); }
int CLI_GetDispLayerIds(short planId, int disp, LONG* out) {
  // The plan's entry count is passed as the room, so `out` must hold that many values even if
  // fewer pass the test.
  return CurFile ? CLI_GetDispLayerIds(planId, disp, out, static_cast<int>(CurFile->CountPlanLayer(planId))) : 0;
}
int CLI_GetSearchLayerIds(short planId, int search, LONG* out, int room) {
  return IdsOf(planId, search, Searched, out, room);
}
int CLI_GetSearchLayerIds(short planId, int search, LONG* out) {
  return CurFile ? CLI_GetSearchLayerIds(planId, search, out, static_cast<int>(CurFile->CountPlanLayer(planId))) : 0;
}

// ===== Drawing, current and base layer ======================================

int CLI_SetDrawPLayer(short planId, LONG pos) {
  if (!CurFile || !CurWindow) return -1;
  return CurWindow->SetDrawPLayer(planId, pos) < 0 ? -1 : 0;
}

int CLI_SetDrawLayer(short planId, LONG pos) {
  // The position is checked against the project's count before any mode is changed; CLI_CountLayer
  // answers -1 without a project, which no position passes.
  if (!CurFile || !CurWindow || pos < 0 || pos >= CLI_CountLayer(planId)) return -1;
  int r = CLI_SetPLayerMode(planId, pos, static_cast<char>(CAD_LAYER_DRAW));
  if (r == 0) {
    LONG index = WindowIndexAt(planId, pos);
    CurWindow->SetDrawLayer(index);
    CurWindow->SetWorkLayer(index);
  }
  return r;
}

int CLI_SetDrawLayer(LONG layerIdx) {
  if (!CurFile || !CurWindow) return -1;
  return CurWindow->SetDrawLayer(layerIdx) < 0 ? -1 : 0;
}

// The form by index sets the project's current layer, while the form by plan and position sets the
// window's work layer. The form by names ends here, since it resolves to an index.
int CLI_SetCurLayer(short layerIdx) { return CurFile && CurFile->SetCurLayerIdx(layerIdx) == 0 ? 0 : -1; }

int CLI_SetCurLayer(short planId, LONG pos) {
  if (!CurFile || !CurWindow || pos < 0 || pos >= CLI_CountLayer(planId)) return -1;
  LONG index = WindowIndexAt(planId, pos);
  if (index < 0) return -1;
  CurWindow->SetWorkLayer(index);
  return 0;
}

int CLI_SetCurLayer(char* planName, char* layerName) {
  short index = CLI_GetLayerIdx(planName, layerName);
  return index < 0 ? -1 : CLI_SetCurLayer(index);
}

short CLI_GetDrawLayer() {
  if (!CurFile || !CurWindow) return -1;
  return static_cast<short>(CurWindow->FindDrawLayer());
}

short CLI_GetBaseLayer() {
  if (!CurFile || !CurWindow) return -1;
  // The names cross over: the base layer is what the window calls its draw layer, and
  // CLI_GetDrawLayer asks FindDrawLayer instead.
  return static_cast<short>(CurWindow->GetDrawLayer());
}

char* CLI_GetDrawLayerName() {
  // Separate from the buffer of CLI_GetBaseLayerName, so a caller can hold both names at once; a
  // second call of the same function overwrites its own.
  static char buffer[64];
  return WindowLayerName(buffer, CLI_GetDrawLayer());
}

char* CLI_GetBaseLayerName() {
  static char buffer[64];
  return WindowLayerName(buffer, CLI_GetBaseLayer());
}

// ===== Window copies, display order, shared-layer counts, bars ==============

int CLI_CopyLayer(int fresh) {
  if (!CurFile || !CurWindow) return -1;
  return CurWindow->UpdateLayers(CurFile, fresh) < 0 ? -1 : 0;
}

int CLI_CopyPLayer(int fresh) {
  if (CurFile && CurWindow) CurWindow->UpdatePlanLayers(fresh);
  return -1;
}

int CLI_SetLayerOrder(LONG layerIdx, int kind, int n) {
  uint16_t v;
  if (!CurFile || !EncodeOrder(kind, n, &v)) return 0;
  return static_cast<int>(CurFile->SetLayerOrder(layerIdx, v));
}
int CLI_SetLayerOrder(short planId, LONG pos, int kind, int n) {
  // The position only serves to find the layer. The order belongs to the layer record, so setting
  // it through one plan changes it on every plan that shares the layer.
  return CLI_SetLayerOrder(WindowIndexAt(planId, pos), kind, n);
}
int CLI_SetLayerOrder2(LONG layerIdx, int which, int kind, int n) {
  uint16_t v;
  if (!CurFile || !EncodeOrder(kind, n, &v)) return 0;
  return static_cast<int>(CurFile->SetLayerOrder2(layerIdx, which, v));
}
int CLI_SetLayerOrder2(short planId, LONG pos, int which, int kind, int n) {
  return CLI_SetLayerOrder2(WindowIndexAt(planId, pos), which, kind, n);
}
int CLI_GetLayerOrder(LONG layerIdx, int* kind, int* n) {
  if (!CurFile) return 0;
  DecodeOrder(CurFile->GetLayerOrder(layerIdx), kind, n);
  return 1;
}
int CLI_GetLayerOrder(short planId, LONG pos, int* kind, int* n) {
  return CLI_GetLayerOrder(WindowIndexAt(planId, pos), kind, n);
}
int CLI_GetLayerOrder2(LONG layerIdx, int which, int* kind, int* n) {
  if (!CurFile) return 0;
  // Any `which` other than 2 reads the first order.
  DecodeOrder(CurFile->GetLayerOrder2(layerIdx, which == 2 ? 2 : 1), kind, n);
  return 1;
}
int CLI_GetLayerOrder2(short planId, LONG pos, int which, int* kind, int* n) {
  return CLI_GetLayerOrder2(WindowIndexAt(planId, pos), which, kind, n);
}
int CLI_ResetLayerOrder(LONG layerIdx) { return CurFile ? static_cast<int>(CurFile->ResetLayerOrder(layerIdx)) : 0; }
int CLI_ResetLayerOrder(short planId, LONG pos) { return CLI_ResetLayerOrder(WindowIndexAt(planId, pos)); }
int CLI_ResetLayerOrder(short planId) {
  if (CurFile)
    for (LONG k = 0; k < CurFile->CountPlanLayer(planId); ++k) CLI_ResetLayerOrder(planId, k);
  return 1;
}

int CLI_InitCountSharedLayer() {
  if (!CurFile) return -1;
  CLI_TermCountSharedLayer();
  LONG maxId = 0;
  for (LONG i = 0; i < CurFile->CountPlanLayerAll(); ++i) {
    CAD_PlanLayer e;
    if (CurFile->GetPlanLayerAt(&e, i) == 0 && e.LayerId > maxId) maxId = e.LayerId;
  }
  // One place more than the highest id, so an id can be used directly as the subscript. Entries
  // with the ids 2, 5 and 2 give six places, with 2 at place 2 and 1 at place 5.
  g_shared.assign(static_cast<size_t>(maxId) + 1, 0);
  for (LONG i = 0; i < CurFile->CountPlanLayerAll(); ++i) {
    CAD_PlanLayer e;
    if (CurFile->GetPlanLayerAt(&e, i) == 0 && e.LayerId >= 0) ++g_shared[static_cast<size_t>(e.LayerId)];
  }
  g_sharedBuilt = true;
  return 0;
}

int CLI_CountSharedLayer(LONG layerId) {
  // Answers 0 before the table is built, for ids below 1, and for ids beyond the table, such as
  // those of layers added since it was built.
  if (!g_sharedBuilt || layerId < 1 || static_cast<size_t>(layerId) >= g_shared.size()) return 0;
  return static_cast<int>(g_shared[static_cast<size_t>(layerId)]);
}

int CLI_CountSharedLayer(short planId, LONG pos) {
  CAD_PlanLayer e;
  if (!GetWindowEntry(planId, pos, &e)) return 0;
  return CLI_CountSharedLayer(e.LayerId);
}

void CLI_TermCountSharedLayer() {
  g_shared.clear();
  // clear() alone keeps the capacity; this asks the vector to give the memory back as well.
  g_shared.shrink_to_fit();
  g_sharedBuilt = false;
}

void CLI_UpdatePlanLayerBar() {
  int mask = CLI_MaskPaint();
  // The mask is lifted for this one refresh and then set back to what it was, so the bar is
  // brought up to date even while the caller keeps painting masked.
  CLI_MaskPaint(0);
  API_RefreshPlanLayerBar();
  CLI_MaskPaint(mask);
}

void CLI_UpdateLayerBox() { API_PostLayerBoxMail(kLayerBoxRefill); }
