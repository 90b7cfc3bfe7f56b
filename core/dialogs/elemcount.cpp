/*
 * Counts drawing elements by kind and objects by type for each layer, and shows the sums for the
 * project, plan or layer picked in a modal dialog's tree. Opening the dialog walks the drawing
 * once into two tables; a new selection or mode then only adds up rows of them. Each tree item
 * carries a pointer to a record held by g_open, so the tables and records must exist before the
 * tree is filled and outlast its items.
 */
#include "core/dialogs/elemcount.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/classlib/app.h"
#include "core/database/custmdata.h"
#include "platform/user/treeview.h"

// Holds the control id of the chosen radio button, at first that of the count by element. It
// outlives the dialog, so the next opening starts with the last choice.
int MSR_ElementCountMode = 1163;

namespace {

constexpr int kTree = 1161, kByObject = 1162, kByElement = 1163, kList = 1004;

// The counter of an element kind, or -1 for kinds not counted.
int KindSlot(char kind) {
  // Kinds 2 and 15 share one counter. The slot numbers are also the order of kKindLines, so a
  // change here needs the same change there.
  switch (kind) {
    case 2:
    case 15: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 7: return 4;
    case 8: return 5;
    case 10: return 6;
    case 11: return 7;
    case 13: return 8;  // a spline counts once, at its start
    default: return -1;
  }
}

const char* const kKindLines[MSR_ElementCounts::kKinds] = {
    "線分　　　： %d", "Ｗ線分　　： %d", "円　　　　： %d", "円弧　　　： %d",     "文字　　　： %d",
    "寸法線　　： %d", "楕円　　　： %d", "楕円弧　　： %d", "スプライン： %d"};

// This setting affects only what the tree lists. Count does not ask for it, so hidden control
// layers still add to the sums of the project and of their plan.
bool ShowControl() { return CustmData.GetProfileInt(CUSTM_SEC_OTHER, "ShowControlPlanLayer", 0) != 0; }

// The dialog's open state: the counts and the items' data.
struct Open {
  MSR_ElementCounts counts;
  // A deque keeps its elements in place when it grows at the end; a vector could move them and
  // break the pointers stored in the tree items.
  std::deque<CAD_ElemCountItemStruct> items;
};
Open* g_open = nullptr;

// The tree copies the text, so a temporary string will do, but it keeps only the pointer to data.
HTREEITEM AddItem(HWND tree, HTREEITEM parent, const char* text, CAD_ElemCountItemStruct* data) {
  TVINSERTSTRUCTA is{};
  is.hParent = parent;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_PARAM;
  is.item.pszText = const_cast<char*>(text);
  is.item.lParam = reinterpret_cast<LPARAM>(data);
  return TreeView_InsertItem(tree, &is);
}

void BuildTree(HWND tree, Open& open) {
  char name[512] = {};
  if (CLI_GetProjectName(name) < 0) name[0] = '\0';
  // The first field tells what the item stands for: 1 the project, 2 a plan, 3 a layer.
  // MSR_ElementCountLines chooses its rows by it.
  open.items.push_back({1, 0, 0, 0});
  HTREEITEM root = AddItem(tree, TVI_ROOT, name, &open.items.back());
  const bool showControl = ShowControl();
  std::set<long> met;
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct plan{};
    if (CLI_GetPlan(&plan, i) < 0) continue;
    if (!showControl && std::strcmp(plan.Name, kControlPlanName) == 0) continue;
    const short planId = CLI_GetPlanId(i);
    open.items.push_back({2, 0, planId, 0});
    HTREEITEM planItem = AddItem(tree, root, plan.Name, &open.items.back());
    for (LONG pos = 0; pos < CLI_CountLayer(planId); ++pos) {
      CLI_LayerStruct layer{};
      if (CLI_GetLayer(planId, &layer, pos) < 0) continue;
      if (!showControl && std::strcmp(layer.Name, kControlLayerName) == 0) continue;
      const long number = CLI_GetLayerIdx(planId, pos);
      const bool shared = met.count(number) != 0;
      if (!shared && CLI_CountCommon(planId, &layer) != 0) met.insert(number);
      const std::string text = std::string(shared ? "[共] " : "[　] ") + layer.Name;
      open.items.push_back({3, uint8_t(shared ? 1 : 0), planId, int32_t(number)});
      AddItem(tree, planItem, text.c_str(), &open.items.back());
    }
  }
  TreeView_Expand(tree, root, TVE_EXPAND);
  // Selecting the root sends TVN_SELCHANGEDA, which fills the list at once, so the counts must be
  // complete by now.
  TreeView_SelectItem(tree, root);
  SetFocus(tree);
}

CAD_ElemCountItemStruct* CaretItem(HWND tree) {
  HTREEITEM caret = TreeView_GetSelection(tree);
  if (!caret) return nullptr;
  char text[256] = {};
  TVITEMA it{};
  it.mask = TVIF_TEXT | TVIF_PARAM;
  it.hItem = caret;
  it.pszText = text;
  it.cchTextMax = sizeof text;
  if (!TreeView_GetItem(tree, &it)) return nullptr;
  return reinterpret_cast<CAD_ElemCountItemStruct*>(it.lParam);
}

}  // namespace

void MSR_ElementCounts::Count() {
  // The rows: every layer number, at least one per plan layer and plan, and a spare.
  long layers = 0;
  long highest = -1;
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    const short planId = CLI_GetPlanId(i);
    const LONG n = CLI_CountLayer(planId);
    layers += n + 1;
    for (LONG pos = 0; pos < n; ++pos) highest = std::max(highest, long(CLI_GetLayerIdx(planId, pos)));
  }
  // Plans of 3 and 2 layers give layers = 4 + 3 = 7; if the highest layer number is 9, rows =
  // max(10, 7) + 1 = 11. With no plans at all there is still one row.
  rows = int(std::max(highest + 1, layers)) + 1;
  short highestType = 0;
  CLI_StartObjectType();
  short id = 0;
  char name[256];
  while (CLI_GetObjectType(&id, name) == 0) highestType = std::max(highestType, id);
  // Type ids index the table directly, so it is sized by the highest id, not by how many types
  // there are; ids not in use just stay at zero.
  types = highestType + 1;
  elements.assign(size_t(rows) * kKinds, 0);
  objects.assign(size_t(rows) * size_t(types), 0);

  const LONG prims = CLI_CountPrim();
  double v[10];
  for (LONG p = 0; p < prims; ++p) {
    if (CLI_SetCurPrim(p) != 0) continue;
    // The layer is that of the current prim, so CLI_SetCurPrim has to come first. All elements of
    // a prim count on this one row.
    const int row = RowOf(CLI_GetPrimLayer());
    if (CLI_StartPrimData(p) != 0) continue;
    for (char kind; (kind = CLI_GetPrimData(v)) != 0;) {
      const int slot = KindSlot(kind);
      if (slot >= 0) ++Element(row, slot);
    }
  }
  const LONG objectCount = CLI_CountObject();
  for (LONG o = 1; o < objectCount; ++o) {
    if (!CLI_IsValidObject(o) || CLI_StartObjectPrim(o) != 0) continue;
    // An object counts once, on the layer of its first prim that can be made current, even if its
    // other prims lie on other layers. Without such a prim it is not counted.
    LONG first = -1;
    for (LONG p; (p = CLI_GetObjectPrim()) >= 0;)
      if (CLI_SetCurPrim(p) == 0) {
        first = p;
        break;
      }
    if (first < 0) continue;
    const int row = RowOf(CLI_GetPrimLayer());
    if (CLI_SetCurObject(o) != 0) continue;
    const short type = CLI_GetCurObjectType();
    if (type >= 0 && type < types) ++Object(row, type);
  }
}

std::vector<std::string> MSR_ElementCountLines(MSR_ElementCounts& counts, const CAD_ElemCountItemStruct& item,
                                               int mode) {
  std::vector<int> rows;
  if (item.Kind == 1) {
    for (int r = 0; r < counts.rows; ++r) rows.push_back(r);
  } else if (item.Kind == 2) {
    // A layer shared by two plans is summed under both: 10 lines on it show as 10 in each plan,
    // yet as 10 in the project, where each row is taken once.
    for (LONG pos = 0; pos < CLI_CountLayer(item.PlanId); ++pos)
      rows.push_back(counts.RowOf(CLI_GetLayerIdx(item.PlanId, pos)));
  } else {
    rows.push_back(counts.RowOf(item.Layer));
  }
  std::vector<std::string> lines;
  char line[512];
  if (mode == kByObject) {
    std::vector<std::pair<std::string, long>> found;
    for (int type = 1; type < counts.types; ++type) {
      long sum = 0;
      for (int r : rows) sum += counts.Object(r, type);
      // Types without objects are left out here, whereas the count by element lists its kinds even
      // at zero.
      if (sum == 0) continue;
      char name[256] = {};
      CLI_GetObjectTypeName(short(type), name);
      found.emplace_back(name, sum);
    }
    if (found.empty()) return {"ｵﾌﾞｼﾞｪｸﾄはありません"};
    size_t width = 0;
    // Widths are in bytes because %-*s pads by bytes: beside a name of 10 bytes, one of 4 gets 6
    // spaces, which lines up the colons in a fixed-pitch font.
    for (auto& f : found) width = std::max(width, f.first.size());
    for (auto& f : found) {
      std::snprintf(line, sizeof line, "%-*s： %ld", int(width), f.first.c_str(), f.second);
      lines.push_back(line);
    }
    return lines;
  }
  for (int k = 0; k < MSR_ElementCounts::kKinds; ++k) {
    long sum = 0;
    for (int r : rows) sum += counts.Element(r, k);
    std::snprintf(line, sizeof line, kKindLines[k], int(sum));
    lines.push_back(line);
  }
  return lines;
}

void MSR_FillElementCountList(HWND dialog, CAD_ElemCountItemStruct* item) {
  HWND list = GetDlgItem(dialog, kList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // The list has been emptied by now, so without a selection or an open dialog it stays blank.
  if (!item || !g_open) return;
  const int mode = MSR_ElementCountMode;
  std::vector<std::string> lines = MSR_ElementCountLines(g_open->counts, *item, mode);
  for (const std::string& l : lines) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(l.c_str()));
  // Object type names vary in length, so only these lines are measured for the horizontal scroll
  // range.
  if (mode != kByObject) return;
  HDC dc = GetDC(list);
  if (!dc) return;
  // A fresh DC holds the system font, so the list's own font is selected to get true widths. A
  // null answer means the list uses the system font already.
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  for (const std::string& l : lines) {
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, l.c_str(), int(l.size()), &sz);
    widest = std::max(widest, int(sz.cx));
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(list, dc);
  SendMessageA(list, LB_SETHORIZONTALEXTENT, WPARAM(widest), 0);
}

INT_PTR CALLBACK MSR_ElementCountProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_INITDIALOG: {
      delete g_open;
      g_open = new Open;
      CLI_SetCurProject(0);
      // Must come before BuildTree, whose selection of the root already reads these tables.
      g_open->counts.Count();
      BuildTree(GetDlgItem(dialog, kTree), *g_open);
      CLI_SetCurProject(0);
      CheckRadioButton(dialog, kByObject, kByElement, MSR_ElementCountMode);
      MSR_FillElementCountList(dialog, CaretItem(GetDlgItem(dialog, kTree)));
      return FALSE;  // the focus is on the tree
    }
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      if (nm && nm->idFrom == UINT_PTR(kTree) && int(nm->code) == TVN_SELCHANGEDA)
        MSR_FillElementCountList(dialog, CaretItem(GetDlgItem(dialog, kTree)));
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if ((id == kByObject || id == kByElement) && HIWORD(wp) == BN_CLICKED) {
        MSR_ElementCountMode = id;
        MSR_FillElementCountList(dialog, CaretItem(GetDlgItem(dialog, kTree)));
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
    case WM_DESTROY:
      // The tree reports its items first; their data goes with the tables.
      TreeView_DeleteAllItems(GetDlgItem(dialog, kTree));
      // Emptying the tree can still send selection changes that read the records, so they are
      // freed only after it. The null pointer then makes any later fill stop after clearing the
      // list.
      delete g_open;
      g_open = nullptr;
      return FALSE;
  }
  return FALSE;
}

int MSR_ShowElementCount() {
  HINSTANCE module = App.Instance(RT_DIALOG, "APL_ELEMCOUNT");
  // Modal: the call returns once the dialog has ended. The result is 1 even when no module holds
  // the template and nothing was shown.
  if (module) DialogBoxParamA(module, "APL_ELEMCOUNT", GetFocus(), MSR_ElementCountProc, 0);
  return 1;
}
