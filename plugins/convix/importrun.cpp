// The import runs that the dialogs start, and the DXF import without dialog.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/shellsvc.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/classlib/input.h"
#include "platform/kernel/stdfile.h"
#include "platform/windows.h"
#include "plugins/convix/badfile.h"
#include "plugins/convix/dwg/blocks.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/importdlg.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/losses.h"
#include "plugins/convix/maps.h"
#include "plugins/convix/progress.h"
#include "platform/base/sjis.h"

namespace {

// The target window's project current and its window's plan-layer and
// layer records rebuilt from the project.
void TargetCurrent() {
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  if (CLI_SetCurWindow(DXF_ConvertState.TargetWindow) == 0) {
    CLI_CopyPLayer(1);
    CLI_CopyLayer(1);
  }
}

// A drawing that gave nothing: its plan goes again, with the one before it
// current; an open project it was read into gets back its drawing settings
// and its edit mark (a failed open marked an unchanged project changed).
void DropPlan(short previousPlan) {
  DXF_ConvertState.Result = -1;
  CLI_DeletePlan(DXF_ConvertState.TargetPlan);
  if (previousPlan > 0) CLI_SetCurPlan(previousPlan);
  if (CVX_Kept.kept) {
    CLI_SetDrawing(CVX_Kept.paper, CVX_Kept.width, CVX_Kept.length, CVX_Kept.orientation, CVX_Kept.scale);
    CLI_SetEditFlag(CVX_Kept.edit);
  }
}

// Whether the first line ends in CR LF (an empty file, or one without any
// line feed, does not).
bool FirstLineEndsInCrLf(const std::string& windowsPath) {
  FILE* f = kernel::OpenStream(windowsPath.c_str(), "rb");
  if (!f) return false;
  int before = EOF, c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') before = c;
  std::fclose(f);
  return c == '\n' && before == '\r';
}

// Why the DXF file gave no drawing: what keeps the file from being read,
// else what the reader met (its note names the file first), else that the
// file holds no drawing of its own.
std::string DxfProblem(int read) {
  const char* path = DXF_ConvertState.SourcePath.c_str();
  std::string why = CVX_FileProblem(path);
  if (!why.empty()) return why;
  if (read != 0) {
    why = DXF_ReadError();
    const size_t named = why.rfind(": ");
    if (named != std::string::npos) why.erase(0, named + 2);
    if (!why.empty()) return why + "。";
  }
  return "ＤＸＦファイルではないか、壊れています。";
}

}  // namespace

void CVX_RunDxfImport(DXF_LayerDef* layers, short previousPlan) {
  CVX_RunGuard running;
  const bool quiet = DXF_ConvertState.EntryMode == 2;
  DXF_SetImportLayers(layers);
  DXF_ConvertState.PlacementObject = -1;
  // The table beside the source as it was: a file that gives no drawing
  // leaves none behind (nor a changed one).
  const CVX_KeptTable table(DXF_LayerTableFile());
  DXF_WriteLayerTable(layers);
  CLI_MaskPaint(1);
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  // Header record, cleared warnings, options and font list.
  DXF_BeginImport();
  DXF_CreateLayers(layers, DXF_ConvertState.TargetPlan);
  // A drawing keeps its own coordinates, as other readers give them: the
  // writer puts the project's as they stand, so a round trip leaves it in
  // place too.
  DXF_ConvertState.DrawingOffsetX = DXF_ConvertState.DrawingOffsetY = 0;
  if (!quiet) DXF_OpenReadProgress();
  TargetCurrent();
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  const int read = DXF_ReadFile();
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  if (!quiet) DXF_CloseReadProgress();
  CLI_MaskPaint(0);
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  // A file that could not be read, or whose tables and entities made no
  // layer, is no drawing.
  const bool drawing = read == 0 && CLI_CountLayer(DXF_ConvertState.TargetPlan) > 0;
  if (!drawing) {
    DropPlan(previousPlan);
    table.Restore();
    if (!quiet) {
      const std::string text = CVX_BadFileText("ＤＸＦファイルのフォーマットが正しくありません",
                                               DXF_ConvertState.SourcePath.c_str(), DxfProblem(read));
      MessageBoxA(GetFocus(), text.c_str(), "Error", MB_OK);
    }
  }
  if (!quiet) {
    CLI_RedrawProject();
    CLI_RedrawProject();
  }
  // A file cut short keeps what was read (the person may want it), and is
  // said to be so over the drawing it gave; it was taken in silence.
  if (!quiet && drawing && DXF_EndedEarly())
    MessageBoxA(GetFocus(), CVX_CutDxfText(DXF_ConvertState.SourcePath.c_str()).c_str(), "",
                MB_OK | MB_ICONEXCLAMATION);
  // What the drawing holds and the import could not bring in, by kind.
  if (!quiet && drawing) CVX_ReportLosses();
  char warnings[512] = {};
  DXF_GetDefinitionWarnings(warnings);
  DXF_EndImport();
  DXF_ReleaseLayerTable();
  if (!quiet) {
    CLI_UpdateSystemMenu();
    Mouse.BackCursor();
  }
  DXF_SetImportLayers(nullptr);
  DXF_ReleaseLayerDefs(layers);
  if (DXF_ConvertState.EntryMode < 2 && warnings[0]) MessageBoxA(GetFocus(), warnings, "", MB_OK);
}

void CVX_RunOkmdImport(DXF_LayerDef* layers) {
  CVX_RunGuard running;
  DXF_SetImportLayers(layers);
  DXF_ConvertState.PlacementObject = -1;
  DXF_WriteLayerTable(layers);
  CLI_MaskPaint(1);
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  DXF_BeginImport(true);
  DXF_CreateLayers(layers, DXF_ConvertState.TargetPlan);
  // Link files are drawn where they lie: no offset.
  DXF_ConvertState.DrawingOffsetX = DXF_ConvertState.DrawingOffsetY = 0;
  OKMD_OpenReadProgress();
  TargetCurrent();
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  DXF_ReadFile();
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  OKMD_CloseReadProgress();
  CLI_MaskPaint(0);
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  CLI_RedrawProject();
  CLI_RedrawProject();
  DXF_EndImport();
  DXF_ReleaseLayerTable();
  Mouse.BackCursor();
}

void CVX_RunDwgImport(DWGlayerDef* layers) {
  CVX_RunGuard running;
  CLI_MaskPaint(1);
  TargetCurrent();
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  const CVX_KeptTable table(DWG_LayerTableFile(DXF_ConvertState.SourcePath.c_str()));
  DWGwriteLayerTable(DXF_ConvertState.SourcePath.c_str(), layers);
  if (!DXF_ConvertState.FlxFlag) DXF_LoadOptions(1);
  if (DXF_ConvertState.FlxFlag) FLXinitInserts();
  const int read = DWGimport(DXF_ConvertState.SourcePath.c_str());
  if (DXF_ConvertState.FlxFlag) FLXfreeInserts();
  if (!DXF_ConvertState.FlxFlag) DXF_ReleaseOptions();
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  CLI_MaskPaint(0);
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  // A drawing that cannot be read leaves no empty plan behind, and is
  // named with why (the run used to end in silence).
  if (read != 0) {
    DropPlan(-1);
    table.Restore();
    if (DXF_ConvertState.EntryMode != 2) {
      const char* path = DXF_ConvertState.SourcePath.c_str();
      const bool flx = DXF_ConvertState.FlxFlag != 0;
      std::string why = CVX_FileProblem(path);
      if (why.empty())
        why = flx ? "Flexa/Modanoファイルではないか、壊れています。" : "ＤＷＧファイルではないか、壊れています。";
      const std::string text = CVX_BadFileText(flx ? "Flexa/Modanoファイルのフォーマットが正しくありません"
                                                   : "ＤＷＧファイルのフォーマットが正しくありません",
                                               path, why);
      MessageBoxA(GetFocus(), text.c_str(), "Error", MB_OK);
    }
  } else {
    CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  }
  CLI_RedrawProject();
  CLI_RedrawProject();
  if (read == 0 && DXF_ConvertState.EntryMode != 2) CVX_ReportLosses();
  Mouse.BackCursor();
}

int DXF_ImportNoDialog() {
  DXF_ConvertStateType& st = DXF_ConvertState;
  st.Result = 0;
  if (st.SourcePath.empty() || !FirstLineEndsInCrLf(st.SourcePath)) {
    st.Result = -1;
    return 0;
  }
  DXF_LayerDef* layers = DXF_PreReadLayers(st.SourcePath.c_str());
  const std::string table = CVX_LayerTablePath(st.SourcePath.c_str(), CVX_TABLE_DXF);
  DXF_ReleaseLayerTable();
  DXF_ReadLayerTable(table.c_str());
  DXF_ApplyLayerTable(layers);
  DXF_ReleaseLayerTable();
  const char* name = DXFgetDefaultName(&st.SourcePath[0]);
  const std::string drawing = name ? name : "";
  DXF_SetLinkKind(2);
  if (drawing.empty()) {
    DXF_ReleaseLayerDefs(layers);
    st.Result = -1;
    return 0;
  }
  CLI_SetCurProject(st.TargetWindow);
  std::string project = drawing, empty;
  CLI_SetProjectName(&project[0]);
  CLI_SetProjectDate(&empty[0]);
  CLI_SetProjectComment(&empty[0]);
  const DXF_PaperSize& a0 = DXF_PaperSizes[0];
  st.Scale = 100;
  st.PaperWidth = a0.Long * 100;
  st.PaperLength = a0.Short * 100;
  CLI_SetDrawing(0, a0.Long, a0.Short, 2, 100);
  CLI_PlanStruct plan{};
  sjis::CopyBounded(plan.Name, sizeof plan.Name, drawing.c_str());
  st.TargetPlan = CLI_InsertPlan(&plan, -1);
  CVX_RunDxfImport(layers, -1);
  return 0;
}
