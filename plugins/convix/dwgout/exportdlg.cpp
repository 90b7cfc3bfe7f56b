// The FLX and DWG export dialog: the plan's name and, for each of its
// layers, the DWG layer name it gets, changed one row at a time; OK writes
// the drawing and keeps the names in the layer-table file beside it.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/listbox.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"
#include "plugins/convix/dwgout/dwgexport.h"
#include "plugins/convix/importdlg.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/maps.h"

namespace {

// These ids must match the controls of dialog resource 3002, since every message below reaches its
// control by them.
enum {
  kOk = 11,
  kCancel = 12,
  kPlanName = 1000,
  kLayers = 1001,
  kNewName = 1002,
  kChange = 1003,
  kHeading = 1004,
  kNewLabel = 1005,
};

// Declared ahead because g_dialog takes its address, while its body needs g_dialog.
INT_PTR ExportProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_dialog(3002, ExportProc, "DXFSAVEPROJ");
INT_PTR ExportProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dialog.DefWndProc(h, m, unsigned(w), long(l)); }

CVX_Format g_format = CVX_DWG;
std::string g_path;
int g_result = 1;  // what the save entry answers: 1 until a file was written

HWND D() { return g_dialog.Hwnd(); }
bool Flx() { return g_format == CVX_FLX; }

// Pointers into the export list itself, in list order. Nothing is copied, so a name changed
// through them is the name Ok later saves.
std::vector<DWGlayerPair*> Records() {
  std::vector<DWGlayerPair*> out;
  for (DWGlayerPair* r = DWGgetExportLayers(); r; r = r->next) out.push_back(r);
  return out;
}

// Rows go in by list order, and Selected turns a row number back into a record by that order, so
// the list box must not sort. Refilling also drops the selection.
void FillLayers() {
  SendDlgItemMessageA(D(), kLayers, LB_RESETCONTENT, 0, 0);
  for (DWGlayerPair* r : Records()) {
    const std::string row = CVX_LayerRow(r->TekumaLayer, r->FileLayer);
    SendDlgItemMessageA(D(), kLayers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

void EnableNewName(BOOL on) {
  EnableWindow(GetDlgItem(D(), kChange), on);
  EnableWindow(GetDlgItem(D(), kNewName), on);
}

// With no row selected LB_GETCURSEL answers -1, which is taken as the first row; null comes back
// only when the row has no record, as with an empty list.
DWGlayerPair* Selected() {
  LRESULT sel = SendDlgItemMessageA(D(), kLayers, LB_GETCURSEL, 0, 0);
  if (sel < 0) sel = 0;
  std::vector<DWGlayerPair*> rows = Records();
  return static_cast<size_t>(sel) < rows.size() ? rows[static_cast<size_t>(sel)] : nullptr;
}

// The number an FLX file layer name carries after its first five characters.
int FlxNumber(const char* name) { return std::strlen(name) > 5 ? std::atoi(name + 5) : 0; }

// The names the file gets, from the layer-table file read before the dialog.
void DefaultNames() {
  DWGbuildExportLayers();
  // Numbering goes on from the largest in the whole table, matched or not, so a new name cannot
  // repeat one kept there: with FLXS_007 as the largest, the next new layer gets FLXS_008.
  int largest = 0;
  if (Flx())
    for (const DWGlayerPair* e = DWGgetLayerTable(); e; e = e->next) largest = std::max(largest, FlxNumber(e->FileLayer));
  for (DWGlayerPair* r : Records()) {
    const DWGlayerPair* found = nullptr;
    for (const DWGlayerPair* e = DWGgetLayerTable(); e && !found; e = e->next)
      if (std::strcmp(e->TekumaLayer, r->TekumaLayer) == 0) found = e;
    // A name from the table wins in both formats. Without one, a DWG layer keeps what
    // DWGbuildExportLayers gave it.
    if (found) {
      std::memcpy(r->FileLayer, found->FileLayer, sizeof r->FileLayer);
    } else if (Flx()) {
      std::snprintf(r->FileLayer, sizeof r->FileLayer, "FLXS_%03d", ++largest);
    }
  }
}

int Open(unsigned, unsigned, long) {
  HWND h = D();
  g_result = 1;
  DWGexportFailed = 0;
  SendDlgItemMessageA(h, kLayers, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(h, kNewName, "");
  SendDlgItemMessageA(h, kLayers, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  SendDlgItemMessageA(h, kPlanName, EM_LIMITTEXT, 28, 0);
  SendDlgItemMessageA(h, kNewName, EM_LIMITTEXT, 255, 0);
  SetWindowTextA(h, Flx() ? "Flexa/Modanoファイル出力" : "DWGファイル出力");
  SetDlgItemTextA(h, kHeading, Flx() ? "Flexa/Modanoレイヤ名" : "DWGレイヤ名");
  SetDlgItemTextA(h, kNewLabel, Flx() ? "変更するFlexa/Modanoﾚｲﾔ名:" : "変更するDWGﾚｲﾔ名:");
  const short current = CLI_GetCurPlan();
  const LONG plans = CLI_CountPlan();
  for (LONG i = 0; i < plans; ++i) {
    // CLI_GetPlan takes the index, not the id, hence the search. If no plan matches, the list
    // stays empty.
    if (CLI_GetPlanId(i) != current) continue;
    CLI_PlanStruct plan{};
    CLI_GetPlan(&plan, i);
    SetDlgItemTextA(h, kPlanName, plan.Name);
    DefaultNames();
    FillLayers();
    break;
  }
  EnableWindow(GetDlgItem(h, kPlanName), FALSE);
  // Stays off until LayerSelected has a row to change.
  EnableNewName(FALSE);
  return 1;
}

int LayerSelected(unsigned, unsigned, long) {
  DWGlayerPair* r = Selected();
  if (!r) return 0;
  SetDlgItemTextA(D(), kNewName, r->FileLayer);
  EnableNewName(TRUE);
  return 1;
}

// Refuses an empty or duplicate name with a message and leaves the record as it was.
int ChangeName(unsigned, unsigned, long) {
  char text[300] = {};
  GetDlgItemTextA(D(), kNewName, text, sizeof text);
  if (!*text) {
    g_dialog.ExclamationO("レイヤ名が入力されていません");
    return 1;
  }
  char field[40];
  // Cut to the field's 40 bytes before the comparison, so two long names that differ only past the
  // cut count as the same.
  sjis::CopyBounded(field, sizeof field, text);
  // The selected row is compared too, so confirming its name unchanged also brings the message.
  for (const DWGlayerPair* r : Records())
    if (std::strcmp(r->FileLayer, field) == 0) {
      g_dialog.ExclamationO("同一のレイヤ名が指定されています");
      return 1;
    }
  DWGlayerPair* r = Selected();
  if (!r) return 0;
  std::memcpy(r->FileLayer, field, sizeof field);
  SetDlgItemTextA(D(), kNewName, "");
  FillLayers();
  EnableNewName(FALSE);
  return 1;
}

int Cancel(unsigned, unsigned, long) {
  g_result = 1;
  g_dialog.Close();
  return 1;
}

// The close box, and the close that OK and Cancel ask for: it closes and
// leaves the answer as it stands (1 unless OK wrote the file).
int CloseBox(unsigned, unsigned, long) { return 1; }

// The dialog closes first and the drawing is written after, with g_result still 1 until the end.
// The wait cursor, the paint mask and the DWG options are each undone below, so an early return
// must not skip that.
int Ok(unsigned, unsigned, long) {
  Mouse.Wait();
  g_dialog.Close();
  CLI_MaskPaint(1);
  if (Flx())
    DWGsetUnitCounter(0);
  else
    DXF_LoadOptions(1);
  // The writer's outcome is read from this flag, so it is cleared just before the call.
  DWGexportFailed = 0;
  DWGwriteDrawing(g_path.c_str());
  // The names are kept only for a drawing that was written.
  if (DWGexportFailed == 0) DWGwriteLayerTable(g_path.c_str(), DWGgetExportLayers());
  if (!Flx()) DXF_ReleaseOptions();
  CLI_MaskPaint(0);
  Mouse.BackCursor();
  g_result = DWGexportFailed ? 1 : 0;
  return 1;
}

// Objects in one file are constructed in the order they are defined: the dialog, then its
// controls, then the events that point to them. Keep that order.
C_PUSHBUTTON g_ok(&g_dialog, kOk), g_cancel(&g_dialog, kCancel), g_change(&g_dialog, kChange);
C_LISTBOX g_layerList(&g_dialog, kLayers, 0);
C_EVENT g_onOpen(&g_dialog, Open, unsigned(CLIB_EV_CREATE));
C_EVENT g_onClose(&g_dialog, CloseBox, unsigned(CLIB_EV_CLOSE));
C_EVENT g_onOk(&g_ok, Ok, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onCancel(&g_cancel, Cancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onChange(&g_change, ChangeName, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSelect(&g_layerList, LayerSelected, unsigned(CLIB_EV_CHANGED));

}  // namespace

// Returns 0 once the file is written, otherwise 1. A null path or one under four characters
// returns 1 without showing the dialog.
int DWGrunExportDialog(CVX_Format format, const char* path) {
  g_format = format;
  g_path = path ? path : "";
  g_result = 1;
  if (g_path.size() < 4) return 1;
  DXF_ConvertState.FlxFlag = format == CVX_FLX ? 1 : 0;
  // Must come before Create, because Open looks up the default names in this table; it is released
  // once the dialog is done.
  DWGreadLayerTable(g_path.c_str());
  g_dialog.Create();
  DWGreleaseLayerTable();
  return g_result;
}
