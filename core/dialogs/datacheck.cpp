#include "core/dialogs/datacheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/shellsvc.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/listbox.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "platform/base/crtfmt.h"
#include "platform/user/window.h"

namespace {

INT_PTR ListProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct DialogForm {
  C_DIALOG dialog{20, ListProc, "TKMD_DATACHECKDLG"};
  C_LISTBOX list{&dialog, 21, 0u};
};
void BindDialogForm(DialogForm& c);
CLIB_FirstUse<DialogForm, BindDialogForm> DialogBox;
INT_PTR ListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

// The list fills the client area from the start: the dialog's first size
// comes before the list exists.
int OnCreate(unsigned int, unsigned int, long) {
  DialogBox().list.Create(0, 0, 0, 0);
  RECT r{};
  GetClientRect(DialogBox().dialog.Hwnd(), &r);
  DialogBox().list.Move(0, 0, r.right - r.left, r.bottom - r.top);
  return 1;
}
int OnSize(unsigned int, unsigned int, long) {
  DialogBox().list.Move(0, 0, DialogBox().dialog.ClientW(), DialogBox().dialog.ClientH());
  return 1;
}
int OnClose(unsigned int, unsigned int, long) { return 1; }

void BindDialogForm(DialogForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, OnCreate, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, OnSize, unsigned(CLIB_EV_SIZE)},
      {&c.dialog, OnClose, unsigned(CLIB_EV_CLOSE)},
  };
  (void)bindings;
}

constexpr size_t kBlock = 5000;
constexpr double kTiny = 0.001;

std::vector<DLG_ProblemRec> g_problems;
std::vector<int32_t> g_layerCounts;
int32_t g_problemCount = 0;
int g_pending = 0;
int g_show = 1;

// The bar follows a long walk in 256 steps: moving it for every prim costs
// as much as checking the prim.
class Progress {
 public:
  explicit Progress(unsigned long range) : m_step(std::max(1ul, range / 256)) {}
  void At(unsigned long i) {
    if (i < m_next) return;
    CLI_SetProgressBarCount(i);
    m_next = i + m_step;
  }

 private:
  unsigned long m_step, m_next = 0;
};

// The problems of each prim, by their place in g_problems, while a repair
// runs: a rebuilt prim's later problems are found without a walk over all
// the later problems.
std::unordered_map<LONG, std::vector<size_t>> g_byPrim;

void Append(const DLG_ProblemRec& r) {
  if (g_problems.size() == g_problems.capacity()) g_problems.reserve(g_problems.size() + kBlock);
  g_problems.push_back(r);
}

// The references of a prim record that point outside their tables. A
// record whose points end past the point table, or that names a group no
// group record has, would be read out of bounds by the painting and the
// walks; one that is its own next prim would make an object's walk endless.
bool Invalid(CAD_FileData& f, LONG index, const CAD_PrimRec& p, LONG objects, LONG prims,
             const std::unordered_set<LONG>& groupIds) {
  if (p.Flags & PRIM_GROUP) {
    if (!groupIds.count(p.Owner)) return true;
  } else if (p.Owner < 0 || p.Owner >= objects) {
    return true;
  }
  if (p.Next < -1 || p.Next >= prims || p.Next == index) return true;
  const LONG points = f.CountPrimPoint();
  // A prim that never had points starts nowhere (-1): an empty prim, which
  // the element pass lists as such.
  const bool empty = p.PointCount == 0 && p.PointStart == -1;
  if (!empty && (p.PointStart < 0 || p.PointCount < 0 || int64_t(p.PointStart) + p.PointCount > points)) return true;
  if (p.Layer < 0 || p.Layer >= f.CountLayer()) return true;
  return false;
}

void Neutralise(CAD_PrimRec& p) {
  p.Owner = 0;
  p.Flags = static_cast<uint16_t>(p.Flags & ~PRIM_GROUP);  // owner 0 names no group
  p.Next = -1;
  p.PointStart = 0;
  p.PointCount = 0;
  p.Layer = 0;
}

// Whether two points lie within kTiny of each other; the length is only
// worked out for the few that are that close along both axes.
bool WithinTiny(double x1, double y1, double x2, double y2) {
  const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
  return dx <= kTiny && dy <= kTiny && std::hypot(dx, dy) <= kTiny;
}

// The degenerate elements of one live prim, walked in its stored
// coordinates: the thresholds are the drawing's, whatever the view.
void CheckElements(LONG prim) {
  if (CLI_StartPrimTrueData(prim) < 0) return;
  double v[10] = {};
  LONG element = 0;
  for (char kind; (kind = CLI_GetPrimData(v)) != 0; ++element) {
    switch (kind) {
      case PRIMDATA_LINE:
      case PRIMDATA_WLINE:
      case PRIMDATA_SUNPO:
        if (WithinTiny(v[0], v[1], v[2], v[3])) DLG_ReportProblem(prim, element, DLG_PROBLEM_ZERO_LINE, v[0], v[1]);
        break;
      case PRIMDATA_CIRCLE:
      case PRIMDATA_ARC:
        if (v[2] <= kTiny) DLG_ReportProblem(prim, element, DLG_PROBLEM_ZERO_RADIUS, v[0], v[1]);
        break;
      case PRIMDATA_ELLIPSE:
      case PRIMDATA_ELLARC:
        if (std::fabs(v[2]) <= kTiny && std::fabs(v[3]) <= kTiny)
          DLG_ReportProblem(prim, element, DLG_PROBLEM_ZERO_ELLIPSE, v[0], v[1]);
        if (kind == PRIMDATA_ELLARC && std::fabs(v[5]) <= kTiny)
          DLG_ReportProblem(prim, element, DLG_PROBLEM_ZERO_SWEEP, v[0], v[1]);
        break;
      default: break;
    }
  }
  if (element == 0) DLG_ReportProblem(prim, 0, DLG_PROBLEM_NO_POINTS, 0, 0);
}

struct WalkedElement {
  char kind;
  double v[10];
  std::string text;
};

// The elements of a prim as the current window shows them, the way they
// are drawn back (the drawing calls take the window's coordinates).
bool Walk(LONG prim, std::vector<WalkedElement>& out) {
  out.clear();
  if (CLI_StartPrimData(prim) < 0) return false;
  WalkedElement e{};
  while ((e.kind = CLI_GetPrimData(e.v)) != 0) {
    e.text.clear();
    if (e.kind == PRIMDATA_TEXT)
      if (const char* t = CLI_GetPrimText()) e.text = t;
    out.push_back(e);
  }
  return true;
}

void DeleteOnLayer(LONG layer) {
  for (LONG i = 0; i < CLI_CountPrim(); ++i) {
    const CAD_PrimRec* p = CurFile ? CurFile->PrimAt(i) : nullptr;
    if (!p || (p->Flags & PRIM_DELETE)) continue;
    if (CLI_SetCurPrim(i) != 0) continue;
    if (CLI_GetPrimLayer() == layer) CLI_DeletePrim(i);
  }
}

bool RebuildKind(char kind) {
  return kind == DLG_PROBLEM_ZERO_LINE || kind == DLG_PROBLEM_ZERO_RADIUS || kind == DLG_PROBLEM_ZERO_ELLIPSE ||
         kind == DLG_PROBLEM_ZERO_SWEEP;
}

// Rebuilds problem j's prim once without every bad element that problems
// from j on name: one copy per prim, however many of its elements are bad
// (a copy for each would walk and copy the prim again for every problem).
// The result is that of taking the problems one by one: a prim left with
// no good element goes, two problems of one element take it once, and any
// other later problem of the prim then names the copy, its element counted
// among the elements kept.
void RebuildWithout(size_t j) {
  const LONG old = g_problems[j].prim;
  std::vector<size_t> batch;
  std::vector<LONG> bad;
  for (size_t k : g_byPrim[old]) {
    const DLG_ProblemRec& r = g_problems[k];
    if (k < j || r.prim != old || !RebuildKind(r.kind)) continue;
    batch.push_back(k);
    bad.push_back(r.element);
  }
  std::sort(bad.begin(), bad.end());
  bad.erase(std::unique(bad.begin(), bad.end()), bad.end());
  auto isBad = [&bad](LONG e) { return std::binary_search(bad.begin(), bad.end(), e); };
  // Elements below e that are kept: e's place in the copy.
  auto keptBelow = [&bad](LONG e) { return e - LONG(std::lower_bound(bad.begin(), bad.end(), e) - bad.begin()); };

  std::vector<WalkedElement> elements;
  if (!Walk(old, elements)) return;
  size_t kept = 0;
  for (size_t e = 0; e < elements.size(); ++e) kept += !isBad(LONG(e));
  auto markRepaired = [&batch] {
    for (size_t k : batch) g_problems[k].kind = DLG_PROBLEM_REPAIRED;
  };
  if (elements.size() <= 1 || kept == 0) {
    CLI_DeletePrim(old);
    markRepaired();
    for (size_t k : g_byPrim[old])
      if (k > j && g_problems[k].kind != DLG_PROBLEM_UNKNOWN_LAYER && g_problems[k].prim == old)
        g_problems[k].kind = DLG_PROBLEM_REPAIRED;
    return;
  }
  const LONG copy = CLI_MovePrim(old);
  if (copy < 0) return;  // the prim stays as it is
  if (CLI_SetCurPrim(copy) != 0) return;
  for (size_t e = 0; e < elements.size(); ++e) {
    if (isBad(LONG(e))) continue;
    WalkedElement& w = elements[e];
    CLI_DrawPrim(w.kind, w.v, w.kind == PRIMDATA_TEXT ? &w.text[0] : nullptr);
  }
  markRepaired();
  std::vector<size_t> moved;
  for (size_t k : g_byPrim[old]) {
    DLG_ProblemRec& later = g_problems[k];
    if (k <= j || later.kind == DLG_PROBLEM_REPAIRED || later.kind == DLG_PROBLEM_UNKNOWN_LAYER || later.prim != old)
      continue;
    if (isBad(later.element)) {  // its element is gone
      later.kind = DLG_PROBLEM_REPAIRED;
      continue;
    }
    later.prim = copy;
    later.element = keptBelow(later.element);
    moved.push_back(k);
  }
  if (!moved.empty()) {
    std::vector<size_t>& now = g_byPrim[copy];
    now.insert(now.end(), moved.begin(), moved.end());
  }
}

}  // namespace

const char* DLG_ProblemText(int kind) {
  switch (kind) {
    case 1: return "ﾎﾟｲﾝﾄﾃﾞｰﾀのないﾌﾟﾘﾐﾃｨﾌﾞが見つかりました";
    case 2: return "長さ０の線分が見つかりました";
    case 3: return "半径０の円又は円弧が見つかりました";
    case 4: return "角度が正しくない円弧が見つかりました";
    case 5: return "長軸、短軸の長さが共に０の楕円又は楕円弧が見つかりました";
    case 6: return "相対角が０度の楕円弧が見つかりました";
    case 7: return "不明なﾚｲﾔに要素が存在します";
    case 8: return "無効なﾌﾟﾘﾐﾃｨﾌﾞが見つかりました";
    default: return "不明の問題点です";
  }
}

int DLG_CheckPrims(int show) {
  g_pending = 0;
  g_problemCount = 0;
  g_problems.clear();
  g_problems.reserve(kBlock);
  g_show = show;
  CAD_FileData* f = CurFile;
  if (!f) return 0;
  const LONG objects = CLI_CountObject(), prims = CLI_CountPrim(), layers = f->CountLayer();
  std::unordered_set<LONG> groupIds;
  for (LONG g = 0; g < f->CountGroup(); ++g) groupIds.insert(f->GetGroupId(g));
  g_layerCounts.assign(size_t(layers > 0 ? layers : 0), 0);

  char title[] = "ﾃﾞｰﾀをﾁｪｯｸしています...", unit[] = "ﾌﾟﾘﾐﾃｨﾌﾞ";
  CLI_CreateProgressBar(title);
  CLI_SetProgressBarUnit(unit);
  CLI_SetProgressBarRange(static_cast<unsigned long>(prims));
  Progress bar(static_cast<unsigned long>(prims));
  for (LONG i = 0; i < prims; ++i) {
    CAD_PrimRec* p = f->PrimAt(i);
    if (!p) continue;
    // Deleted records are looked at too: undo may bring them back.
    if (Invalid(*f, i, *p, objects, prims, groupIds)) {
      Neutralise(*p);
      bar.At(static_cast<unsigned long>(i));
      DLG_ReportProblem(i, 0, DLG_PROBLEM_INVALID_PRIM, 0, 0);
      continue;
    }
    // A deleted prim's elements are not the drawing's: repairing them would
    // bring it back.
    if (p->Flags & PRIM_DELETE) continue;
    // The layer read in place: making each prim current would work out its
    // layer's factors for the view, of no use to a check in stored
    // coordinates.
    const short layer = p->Layer;
    if (layer >= 0 && size_t(layer) < g_layerCounts.size()) ++g_layerCounts[size_t(layer)];
    CheckElements(i);
    bar.At(static_cast<unsigned long>(i));
  }
  CLI_DestroyProgressBar();

  for (LONG k = 0; k < CLI_CountPlan(); ++k) {
    const short plan = CLI_GetPlanId(k);
    for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
      const LONG layer = CLI_GetLayerIdx(plan, pos);
      if (layer >= 0 && size_t(layer) < g_layerCounts.size()) g_layerCounts[size_t(layer)] = 0;
    }
  }
  for (size_t layer = 0; layer < g_layerCounts.size(); ++layer)
    if (g_layerCounts[layer] != 0)
      DLG_ReportProblem(LONG(layer), g_layerCounts[layer], DLG_PROBLEM_UNKNOWN_LAYER, 0, 0);

  if (g_problemCount == 0) {
    if (DialogBox().dialog.Hwnd()) DialogBox().dialog.Close();
    return 0;
  }
  if (DialogBox().dialog.Hwnd()) UpdateWindow(DialogBox().dialog.Hwnd());
  g_pending = 1;
  return 1;
}

void DLG_ReportProblem(LONG prim, LONG element, char kind, double x, double y) {
  if (g_problemCount == 0) {
    if (!DialogBox().dialog.Hwnd()) {
      DialogBox().dialog.Create(nullptr);
      if (!g_show && DialogBox().dialog.Hwnd()) ShowWindow(DialogBox().dialog.Hwnd(), SW_HIDE);
    }
    DialogBox().list.Clear();
  }
  std::string layerName;
  if (kind != DLG_PROBLEM_UNKNOWN_LAYER && kind != DLG_PROBLEM_INVALID_PRIM && CLI_SetCurPrim(prim) == 0) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(&l, CLI_GetPrimLayer()) == 0) layerName.assign(l.Name, strnlen(l.Name, sizeof l.Name));
  }
  Append(DLG_ProblemRec{kind, prim, element});
  const std::string line = kind == DLG_PROBLEM_UNKNOWN_LAYER
                               ? crt_format("　　%s [要素数=%ld]", DLG_ProblemText(kind), long(element))
                               : crt_format("　　%s [ﾚｲﾔ=%s 座標=(%.2f,%.2f),ﾌﾟﾘﾐﾃｨﾌﾞ=%ld]", DLG_ProblemText(kind),
                                            layerName.c_str(), x, y, long(prim));
  ++g_problemCount;
  DialogBox().list.Add(line.c_str());
  // The list shows the first problems at once, then every 256th: painting
  // it for each of many problems would cost more than the check.
  if (DialogBox().dialog.Hwnd() && (g_problemCount <= 16 || g_problemCount % 256 == 0))
    UpdateWindow(DialogBox().dialog.Hwnd());
}

void DLG_RepairPrims() {
  char title[] = "問題点を修復しています...", unit[] = "ﾌﾟﾘﾐﾃｨﾌﾞ";
  CLI_CreateProgressBar(title);
  CLI_SetProgressBarUnit(unit);
  CLI_SetProgressBarRange(static_cast<unsigned long>(g_problems.size()));
  Progress bar(static_cast<unsigned long>(g_problems.size()));
  g_byPrim.clear();
  for (size_t j = 0; j < g_problems.size(); ++j)
    if (g_problems[j].kind != DLG_PROBLEM_UNKNOWN_LAYER) g_byPrim[g_problems[j].prim].push_back(j);
  // The repair is one step of its own for undo.
  CLI_SetUndo();
  for (size_t j = 0; j < g_problems.size(); ++j) {
    DLG_ProblemRec& r = g_problems[j];
    switch (r.kind) {
      case DLG_PROBLEM_NO_POINTS:
      case DLG_PROBLEM_INVALID_PRIM:
        CLI_DeletePrim(r.prim);
        r.kind = DLG_PROBLEM_REPAIRED;
        break;
      case DLG_PROBLEM_ZERO_LINE:
      case DLG_PROBLEM_ZERO_RADIUS:
      case DLG_PROBLEM_ZERO_ELLIPSE:
      case DLG_PROBLEM_ZERO_SWEEP: RebuildWithout(j); break;
      case DLG_PROBLEM_UNKNOWN_LAYER:
        DeleteOnLayer(r.prim);
        r.kind = DLG_PROBLEM_REPAIRED;
        break;
      default: break;
    }
    bar.At(static_cast<unsigned long>(j));
  }
  g_byPrim.clear();
  CLI_SetUndo();
  CLI_DestroyProgressBar();
  g_problems.clear();
  g_problems.shrink_to_fit();
  g_layerCounts.clear();
  g_pending = 0;
}

int DLG_IsRepairPending() { return g_pending; }

const DLG_ProblemRec* DLG_Problems(LONG* count) {
  if (count) *count = LONG(g_problems.size());
  return g_problems.data();
}

C_DIALOG& DLG_ErrorListDialog() { return DialogBox().dialog; }
C_LISTBOX& DLG_ErrorList() { return DialogBox().list; }

namespace {
[[maybe_unused]] const bool g_hooked =
    (CAD_Hooks().checkPrims = DLG_CheckPrims, CAD_Hooks().primRepairPending = DLG_IsRepairPending,
     CAD_Hooks().repairPrims = DLG_RepairPrims, true);
}  // namespace
