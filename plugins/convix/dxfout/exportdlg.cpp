/*
 * Runs the export dialog for both the DXF and the OKMD output and starts the drawing writer from
 * it. CVX_ExportDxf stores the format and path in file-level state and then creates the dialog,
 * whose handlers are plain functions with no context argument and so read that state. Open builds
 * a linked list of layer or class records, the name handlers edit those records in place, and Ok
 * passes the same list to the writer. The outcome travels back through the global DXFexportFailed.
 */
#include "plugins/convix/dxfout/exportdlg.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/viewcalls.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/listbox.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/importdlg.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/maps.h"
#include "plugins/convix/progress.h"

// Both are set only by Ok, so a cancelled run leaves the values of the last confirmed one.
LONG DXF_ExportProject = 0;
int DXF_ExportPlan = 0;
int DXF_GetExportPlan() { return DXF_ExportPlan; }

namespace {

enum {
  kOk = 11,
  kCancel = 12,
  kPlanName = 1000,
  kLayers = 1001,
  kNewName = 1002,
  kChange = 1003,
  kHeading = 1004,
  kLabel = 1005,
};

// Declared ahead because g_dialog takes its address while its body uses g_dialog.
INT_PTR ExportProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_dialog(3002, ExportProc, "DXFSAVEPROJ");
INT_PTR ExportProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dialog.DefWndProc(h, m, unsigned(w), long(l)); }

CVX_Format g_format = CVX_DXF;
std::string g_path;
DXF_LayerDef* g_list = nullptr;  // the export layer list or class list
bool g_decided = false;          // OK or Cancel ended the dialog

bool Okmd() { return g_format == CVX_OKMD; }
HWND D() { return g_dialog.Hwnd(); }

// Flattens the linked list so that a record's position can serve as its list box row. FillRows
// adds the rows in this order and Selected maps an index back through it, so both must see the
// same order.
std::vector<DXF_LayerDef*> Records() {
  std::vector<DXF_LayerDef*> r;
  for (DXF_LayerDef* d = g_list; d; d = d->next) r.push_back(d);
  return r;
}

void FillRows() {
  SendDlgItemMessageA(D(), kLayers, LB_RESETCONTENT, 0, 0);
  for (DXF_LayerDef* d : Records()) {
    const std::string row = CVX_LayerRow(d->NewName, d->Name);
    SendDlgItemMessageA(D(), kLayers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

void EnableNewName(BOOL on) {
  EnableWindow(GetDlgItem(D(), kNewName), on);
  EnableWindow(GetDlgItem(D(), kChange), on);
}

DXF_LayerDef* Selected() {
  LRESULT sel = SendDlgItemMessageA(D(), kLayers, LB_GETCURSEL, 0, 0);
  // With nothing selected LB_GETCURSEL gives LB_ERR (-1), and the first record is taken; an empty
  // list yields nullptr.
  if (sel < 0) sel = 0;
  std::vector<DXF_LayerDef*> r = Records();
  return static_cast<size_t>(sel) < r.size() ? r[static_cast<size_t>(sel)] : nullptr;
}

int Open(unsigned, unsigned, long) {
  HWND h = D();
  g_decided = false;
  SendDlgItemMessageA(h, kLayers, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(h, kNewName, "");
  SendDlgItemMessageA(h, kLayers, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  SendDlgItemMessageA(h, kPlanName, EM_LIMITTEXT, 28, 0);
  SendDlgItemMessageA(h, kNewName, EM_LIMITTEXT, 255, 0);
  if (Okmd()) {
    SetWindowTextA(h, "OmniKMD出力");
    SetDlgItemTextA(h, kHeading, "OmniKMDｸﾗｽ");
    SetDlgItemTextA(h, kLabel, "変更するOmniKMDｸﾗｽ:");
  }
  EnableWindow(GetDlgItem(h, kPlanName), FALSE);
  EnableNewName(FALSE);
  const short current = CLI_GetCurPlan();
  const LONG plans = CLI_CountPlan();
  LONG index = -1;
  // CLI_GetPlan is called with an index, not an id, so the current plan's id is first looked up
  // among all plans.
  for (LONG i = 0; i < plans; ++i)
    if (CLI_GetPlanId(i) == current) {
      index = i;
      break;
    }
  if (index < 0) return 1;
  CLI_PlanStruct plan{};
  CLI_GetPlan(&plan, index);
  SetDlgItemTextA(h, kPlanName, plan.Name);
  if (Okmd()) {
    g_list = DXF_BuildClassList();
  } else {
    DXF_ReleaseLayerTable();
    // The layer table is read from beside the output file, the last three characters of the path
    // swapped: "plan.dxf" gives "plan.kml". Reading comes before DXF_BuildExportLayers, and a path
    // under three characters skips it.
    if (g_path.size() >= 3) DXF_ReadLayerTable((g_path.substr(0, g_path.size() - 3) + "kml").c_str());
    g_list = DXF_BuildExportLayers();
  }
  FillRows();
  return 1;
}

int LayerSelected(unsigned, unsigned, long) {
  DXF_LayerDef* r = Selected();
  if (!r) return 0;
  // The field edits Name; NewName is only shown in the row.
  SetDlgItemTextA(D(), kNewName, r->Name);
  EnableNewName(TRUE);
  return 1;
}

int ChangeName(unsigned, unsigned, long) {
  char text[300] = {};
  GetDlgItemTextA(D(), kNewName, text, sizeof text);
  if (!text[0]) {
    g_dialog.ExclamationO(Okmd() ? "クラス番号が入力されていません" : "レイヤ名が入力されていません");
    return 1;
  }
  DXF_LayerDef* r = Selected();
  if (!r) return 0;
  if (Okmd()) {
    const int number = CVX_ClassNumber(text);
    if (number < 1 || number > 255) {
      g_dialog.ExclamationO("クラス番号は1から255の間を指定してください");
      return 1;
    }
    // Stores the parsed number, not the typed text, so " 007" becomes "7".
    std::snprintf(r->Name, sizeof r->Name, "%d", number);
  } else {
    DXF_CopyName(r->Name, text);
  }
  SetDlgItemTextA(D(), kNewName, "");
  // Refilling clears the selection, so the field is disabled until a row is picked again.
  FillRows();
  EnableNewName(FALSE);
  return 1;
}

int Cancel(unsigned, unsigned, long) {
  // Set before Close, so that a close event it raises is not taken for the close box.
  g_decided = true;
  g_dialog.Close();
  DXFexportFailed = 1;
  return 1;
}

// The close box writes nothing: the export did not happen.
int CloseBox(unsigned, unsigned, long) {
  if (!g_decided) DXFexportFailed = 1;
  return 1;
}

int Ok(unsigned, unsigned, long) {
  g_decided = true;
  Mouse.Wait();
  DXF_SetLinkKind(Okmd() ? 1 : 2);
  DXF_ExportProject = CLI_GetCurFile();
  DXF_ExportPlan = CLI_GetCurPlan();
  g_dialog.Close();
  CLI_MaskPaint(1);
  // The writer gets the list with the edited names, so this must precede DXF_WriteDrawing;
  // DXF_ClearExportLayers undoes it afterwards.
  DXF_SetExportLayers(g_list);
  if (!Okmd()) DXF_WriteLayerTable(g_list);
  if (Okmd())
    OKMD_OpenSaveProgress();
  else
    DXF_OpenSaveProgress();
  // A copy, since the writer takes a mutable pointer and g_path should stay as given.
  std::string path = g_path;
  DXF_WriteDrawing(&path[0]);
  if (Okmd())
    OKMD_CloseSaveProgress();
  else
    DXF_CloseSaveProgress();
  DXF_ReleaseFontNames();
  DXF_ClearExportLayers();
  CLI_MaskPaint(0);
  Mouse.BackCursor();
  return 1;
}

// These objects attach to g_dialog and the events to the controls, so the declaration order, which
// is also the construction order, matters.
C_PUSHBUTTON g_ok(&g_dialog, kOk), g_cancel(&g_dialog, kCancel), g_change(&g_dialog, kChange);
C_LISTBOX g_layerList(&g_dialog, kLayers, 0);
C_EVENT g_onOpen(&g_dialog, Open, unsigned(CLIB_EV_CREATE));
C_EVENT g_onClose(&g_dialog, CloseBox, unsigned(CLIB_EV_CLOSE));
C_EVENT g_onOk(&g_ok, Ok, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onCancel(&g_cancel, Cancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onChange(&g_change, ChangeName, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSelect(&g_layerList, LayerSelected, unsigned(CLIB_EV_CHANGED));

}  // namespace

int CVX_ClassNumber(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  // Parsing restarts at the sign, so "-5x" gives -5. strtoll saturates on overflow and the clamp
  // keeps the result within int, still outside the 1 to 255 that ChangeName accepts.
  const long long v = std::strtoll(start, nullptr, 10);
  return v > 100000 ? 100000 : v < -100000 ? -100000 : static_cast<int>(v);
}

int CVX_ExportDxf(CVX_Format format, const char* path) {
  if (format != CVX_DXF && format != CVX_OKMD) return 1;
  CVX_RunGuard guard;
  DXFexportFailed = 0;
  g_format = format;
  // Format and path must be in place before Create, because Open reads them.
  g_path = path ? path : "";
  if (format == CVX_DXF) DXF_ConvertState.SourcePath = g_path;
  if (!g_dialog.Create()) DXFexportFailed = 1;
  return DXFexportFailed;
}
