#include "plugins/convix/exportdlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/viewcalls.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/input.h"
#include "core/classlib/listbox.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"
#include "plugins/convix/dwgout/dwgexport.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/importdlg.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/maps.h"
#include "plugins/convix/progress.h"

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

INT_PTR ExportProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_dialog(3002, ExportProc, "DXFSAVEPROJ");
INT_PTR ExportProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dialog.DefWndProc(h, m, unsigned(w), long(l)); }

CVX_Format g_format = CVX_DXF;
std::string g_path;
DXF_LayerDef* g_dxfList = nullptr;  // the DXF export list or the class list
int g_result = 1;                   // what the save entry answers: 1 until a file was written

HWND D() { return g_dialog.Hwnd(); }

// A row of the list: the Tekuma layer and the name (or class) the file
// gives it, a 40-byte field of the format's export list.
struct Row {
  const char* tekuma;
  char (*file)[40];
};

std::vector<Row> DwgRows() {
  std::vector<Row> rows;
  for (DWGlayerPair* r = DWGgetExportLayers(); r; r = r->next) rows.push_back({r->TekumaLayer, &r->FileLayer});
  return rows;
}

std::vector<Row> DxfRows() {
  std::vector<Row> rows;
  for (DXF_LayerDef* d = g_dxfList; d; d = d->next) rows.push_back({d->NewName, &d->Name});
  return rows;
}

// The number an FLX file layer name carries after its first five characters.
int FlxNumber(const char* name) { return std::strlen(name) > 5 ? std::atoi(name + 5) : 0; }

// The export lists with their default names. DWG and FLX take the names of
// the layer-table file beside the drawing; FLX numbers the layers it has no
// name for after the largest number there.
void DwgNames() {
  DWGreadLayerTable(g_path.c_str());
  DWGbuildExportLayers();
  const bool flx = g_format == CVX_FLX;
  int largest = 0;
  if (flx)
    for (const DWGlayerPair* e = DWGgetLayerTable(); e; e = e->next)
      largest = std::max(largest, FlxNumber(e->FileLayer));
  for (DWGlayerPair* r = DWGgetExportLayers(); r; r = r->next) {
    const DWGlayerPair* found = nullptr;
    for (const DWGlayerPair* e = DWGgetLayerTable(); e && !found; e = e->next)
      if (std::strcmp(e->TekumaLayer, r->TekumaLayer) == 0) found = e;
    if (found)
      std::memcpy(r->FileLayer, found->FileLayer, sizeof r->FileLayer);
    else if (flx)
      std::snprintf(r->FileLayer, sizeof r->FileLayer, "FLXS_%03d", ++largest);
  }
  DWGreleaseLayerTable();
}

void DxfNames() {
  DXF_ReleaseLayerTable();
  DXF_ReadLayerTable(CVX_LayerTablePath(g_path.c_str(), CVX_TABLE_DXF).c_str());
  g_dxfList = DXF_BuildExportLayers();
}

void ClassNames() { g_dxfList = DXF_BuildClassList(); }

// The runs OK starts, painting held: true when the file was written. The
// pairs are kept only for a drawing that was written.
bool RunDwg() {
  const bool flx = g_format == CVX_FLX;
  if (flx)
    DWGsetUnitCounter(0);
  else
    DXF_LoadOptions(1);
  DWGexportFailed = 0;
  DWGwriteDrawing(g_path.c_str());
  const bool written = DWGexportFailed == 0;
  if (written) DWGwriteLayerTable(g_path.c_str(), DWGgetExportLayers());
  if (!flx) DXF_ReleaseOptions();
  return written;
}

bool RunDxf() {
  const bool okmd = g_format == CVX_OKMD;
  DXF_SetLinkKind(okmd ? 1 : 2);
  DXF_ExportProject = CLI_GetCurFile();
  DXF_ExportPlan = CLI_GetCurPlan();
  DXF_SetExportLayers(g_dxfList);
  okmd ? OKMD_OpenSaveProgress() : DXF_OpenSaveProgress();
  DXFexportFailed = 0;
  std::string path = g_path;
  const bool written = DXF_WriteDrawing(&path[0]) == 0 && DXFexportFailed == 0;
  okmd ? OKMD_CloseSaveProgress() : DXF_CloseSaveProgress();
  // Named after SourcePath, which DXF_save set to the output path.
  if (written && !okmd) DXF_WriteLayerTable(g_dxfList);
  DXF_ReleaseFontNames();
  DXF_ClearExportLayers();
  return written;
}

// What sets the four exports apart, in the order of CVX_Format.
struct Kind {
  const char* title;    // null: the template's caption
  const char* heading;  // label 1004; null: the template's text
  const char* label;    // label 1005; null: the template's text
  const char* noName;   // an empty new name
  bool distinct;        // no two layers get the same file name
  bool classes;         // the new name is a class number from 1 to 255
  void (*names)();      // builds the export list with its default names
  std::vector<Row> (*rows)();
  bool (*run)();
  int* failed;  // the format's failure flag, set to the answer
};
const Kind kKinds[] = {
    {"Flexa/Modanoファイル出力", "Flexa/Modanoレイヤ名", "変更するFlexa/Modanoﾚｲﾔ名:", "レイヤ名が入力されていません",
     true, false, DwgNames, DwgRows, RunDwg, nullptr},
    {"DWGファイル出力", "DWGレイヤ名", "変更するDWGﾚｲﾔ名:", "レイヤ名が入力されていません", true, false, DwgNames,
     DwgRows, RunDwg, &DWGexportFailed},
    {nullptr, nullptr, nullptr, "レイヤ名が入力されていません", false, false, DxfNames, DxfRows, RunDxf,
     &DXFexportFailed},
    {"OmniKMD出力", "OmniKMDｸﾗｽ", "変更するOmniKMDｸﾗｽ:", "クラス番号が入力されていません", false, true, ClassNames,
     DxfRows, RunDxf, &DXFexportFailed},
};
const Kind& K() { return kKinds[g_format]; }

void FillRows() {
  SendDlgItemMessageA(D(), kLayers, LB_RESETCONTENT, 0, 0);
  for (const Row& r : K().rows()) {
    const std::string row = CVX_LayerRow(r.tekuma, *r.file);
    SendDlgItemMessageA(D(), kLayers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
}

void EnableNewName(BOOL on) {
  EnableWindow(GetDlgItem(D(), kNewName), on);
  EnableWindow(GetDlgItem(D(), kChange), on);
}

// The record of the selected row (the first without a selection).
const Row* Selected(const std::vector<Row>& rows) {
  LRESULT sel = SendDlgItemMessageA(D(), kLayers, LB_GETCURSEL, 0, 0);
  if (sel < 0) sel = 0;
  return static_cast<size_t>(sel) < rows.size() ? &rows[static_cast<size_t>(sel)] : nullptr;
}

int Open(unsigned, unsigned, long) {
  HWND h = D();
  g_result = 1;
  SendDlgItemMessageA(h, kLayers, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(h, kNewName, "");
  // The columns of the rows line up only in a fixed-pitch font.
  SendDlgItemMessageA(h, kLayers, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  SendDlgItemMessageA(h, kPlanName, EM_LIMITTEXT, 28, 0);
  SendDlgItemMessageA(h, kNewName, EM_LIMITTEXT, 255, 0);
  if (K().title) SetWindowTextA(h, K().title);
  if (K().heading) SetDlgItemTextA(h, kHeading, K().heading);
  if (K().label) SetDlgItemTextA(h, kLabel, K().label);
  EnableWindow(GetDlgItem(h, kPlanName), FALSE);
  EnableNewName(FALSE);
  const short current = CLI_GetCurPlan();
  const LONG plans = CLI_CountPlan();
  for (LONG i = 0; i < plans; ++i) {
    if (CLI_GetPlanId(i) != current) continue;
    CLI_PlanStruct plan{};
    CLI_GetPlan(&plan, i);
    SetDlgItemTextA(h, kPlanName, plan.Name);
    K().names();
    FillRows();
    break;
  }
  return 1;
}

int LayerSelected(unsigned, unsigned, long) {
  const std::vector<Row> rows = K().rows();
  const Row* r = Selected(rows);
  if (!r) return 0;
  SetDlgItemTextA(D(), kNewName, *r->file);
  EnableNewName(TRUE);
  return 1;
}

int ChangeName(unsigned, unsigned, long) {
  char text[300] = {};
  GetDlgItemTextA(D(), kNewName, text, sizeof text);
  if (!*text) {
    g_dialog.ExclamationO(K().noName);
    return 1;
  }
  const std::vector<Row> rows = K().rows();
  char name[40];
  // A DWG layer name is kept to 31 bytes, and DWG tells no case apart: the
  // names are told apart as the drawing will hold them.
  CVX_SetNewName(name, K().distinct ? DWGlayerName(text).c_str() : text);
  if (K().distinct)
    for (const Row& r : rows)
      if (sjis::CompareNoCase(DWGlayerName(*r.file).c_str(), name) == 0) {
        g_dialog.ExclamationO("同一のレイヤ名が指定されています");
        return 1;
      }
  const Row* r = Selected(rows);
  if (!r) return 0;
  if (K().classes) {
    const int number = CVX_ClassNumber(text);
    if (number < 1 || number > 255) {
      g_dialog.ExclamationO("クラス番号は1から255の間を指定してください");
      return 1;
    }
    std::snprintf(*r->file, sizeof *r->file, "%d", number);
  } else {
    std::memcpy(*r->file, name, sizeof name);
  }
  SetDlgItemTextA(D(), kNewName, "");
  FillRows();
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

int Ok(unsigned, unsigned, long) {
  Mouse.Wait();
  g_dialog.Close();
  CLI_MaskPaint(1);
  const bool written = K().run();
  CLI_MaskPaint(0);
  Mouse.BackCursor();
  g_result = written ? 0 : 1;
  return 1;
}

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
  const long long v = std::strtoll(start, nullptr, 10);
  return v > 100000 ? 100000 : v < -100000 ? -100000 : static_cast<int>(v);
}

int CVX_ExportDialog(CVX_Format format, const char* path) {
  CVX_RunGuard running;
  g_format = format;
  g_path = path ? path : "";
  g_result = 1;
  // A path too short to name a file, and a dialog that cannot be made,
  // write nothing.
  if (g_path.size() >= 4) {
    if (format == CVX_FLX || format == CVX_DWG) DXF_ConvertState.FlxFlag = format == CVX_FLX ? 1 : 0;
    if (format == CVX_DXF) DXF_ConvertState.SourcePath = g_path;
    g_dialog.Create();
  }
  if (K().failed) *K().failed = g_result;
  return g_result;
}
