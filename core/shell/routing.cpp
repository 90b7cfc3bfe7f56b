// Command routing: the application's handler of the ids 1 to 10000, the
// router, the central execution that every command id ends in, and the
// commands the shell handles itself.
#include <algorithm>

#include "core/api/cmdinput.h"
#include "core/classlib/mainwnd.h"
#include "core/api/drawcom.h"
#include "core/commands/drawdispatch.h"
#include "core/commands/editdispatch.h"
#include "core/commands/framework.h"
#include "core/commands/pickmodes.h"
#include "core/commands/pickup.h"
#include "core/commands/loadproject.h"
#include "core/commands/objectcmds.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/elements/dispatch.h"
#include "core/database/cmdlog.h"
#include "core/shell/frames.h"
#include "core/shell/filemenu.h"
#include "core/io/lists/filehelpers.h"
#include "core/io/print.h"
#include "core/io/archiver.h"
#include "core/io/netdlgs.h"
#include "core/shell/serverfiles.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/buildmode.h"
#include "core/shell/folders.h"
#include "core/shell/addons.h"
#include "core/shell/bitmapbar.h"
#include "core/shell/globals.h"
#include "core/api/shellsvc.h"
#include "core/shell/menus.h"
#include "core/shell/menumask.h"
#include "core/shell/projects.h"
#include "core/shell/recent.h"
#include "core/shell/palette.h"
#include "core/shell/personal.h"
#include "core/shell/pluginloader.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "core/api/grid.h"
#include "core/api/pickscan.h"
#include "core/classlib/help.h"
#include "core/dialogs/angledlg.h"
#include "core/dialogs/griddlg.h"
#include "core/dialogs/pickvaluedlg.h"
#include "core/api/command.h"
#include "core/api/selection.h"
#include "core/dialogs/layerdlgs.h"
#include "core/dialogs/objattrdlg.h"
#include "core/dialogs/projectdlg.h"
#include "core/dialogs/selectdlgs.h"
#include "core/dialogs/settingsdlgs.h"
#include "core/shell/custsheet.h"

std::vector<NetAddressEntry> APP_DownloadedFiles;
std::vector<NetAddressEntry> APP_NetSavedFiles;

void APP_AddServerFile(std::vector<NetAddressEntry>& list, const std::string& path) {
  if (path.empty()) return;
  NetAddressEntry e;
  e.Address = path;
  e.Number = list.empty() ? 1 : list.back().Number + 1;
  list.push_back(e);
}

void APP_DeleteServerFiles() {
  for (std::vector<NetAddressEntry>* list : {&APP_DownloadedFiles, &APP_NetSavedFiles}) {
    for (const NetAddressEntry& e : *list) DeleteFileA(e.Address.c_str());
    list->clear();
  }
}

namespace {

// Commands whose menu items the start-up removed: new, open, close, file
// input/output, delete, parts-library and fitting-part registration, exit,
// parts placement, tile, cascade, plus-one window.
const int kDropped[] = {101, 102, 105, 107, 108, 125, 127, 141, 391, 901, 902, 1216};

bool In(const int* first, const int* last, int id) { return std::find(first, last, id) != last; }

bool Transparent(int id) { return id == 1004 || (id >= 2001 && id <= 2012) || (id >= 1201 && id <= 1220); }
bool HelpId(int id) { return id == 1001 || id == 1002 || id == 1004 || id == 1005; }

bool InTable(const int32_t* table, int n, int id) {
  for (int i = 0; i < n && table[i] != 0; ++i)
    if (table[i] == id) return true;
  return false;
}

// Toggles one pick bit and keeps the combinations that go together.
void TogglePick(uint32_t bit) {
  uint32_t& f = CommandState.PickFlags;
  f ^= bit;
  if (bit & PICK_NONE)
    f &= PICK_NONE | PICK_GRID;
  else if (bit & (PICK_DIVIDE | PICK_CROSS2))
    f &= bit | PICK_GRID;
  else
    f &= ~(PICK_NONE | PICK_DIVIDE | PICK_CROSS2);
  APP_UpdatePickButtons(1);
}

// The three steps after a dispatcher started a command.
void AfterStart(int id) {
  for (LONG i = 0; i < FileWindowList.CountFile(); ++i)
    if (CAD_FileData* f = FileWindowList.FindFile(FileWindowList.GetFileId(i))) f->ClearRubber();
  APP_UpdateSelectButtons(id);
}

// The database's quiet calls (the project of the active view, as commands
// 151 to 153 take it) find the drawing view's window through the shell.
[[maybe_unused]] const bool g_viewHooked = (
    CAD_Hooks().activeViewWindow = [] { return APP_GetView() ? APP_GetViewWindowId() : LONG(0); }, true);

}  // namespace

// ---- The application's command-range handler -------------------------------

int32_t APP_DesktopApplication = 0;
APP_CommandRecord APP_LastCommand = {0, 0};

void APP_SetDesktopApplication(int on) { APP_DesktopApplication = on ? 1 : 0; }

void CTkmdApp::OnCommandRange(UINT uid) {
  int id = static_cast<int>(uid);
  // 1. A group id opens its group bar under its main-bar button (a second
  // click closes it); any other id closes the group bars.
  APP_GroupBarCommand(id);
  // 2. The library build drops what its menu no longer offers; the desktop
  // application offers it all.
  if (!APP_DesktopApplication && In(std::begin(kDropped), std::end(kDropped), id)) return;
  // 3, 4.
  APP_NewDocBuildsProject = 0;
  APP_LogCommandStart(id);
  // 5. Save.
  if (id == 103) {
    APP_LastCommand = {103, 1};
    APP_MenuNo = 103;
    APP_PrevCommand = 103;
    APP_SaveProject(103);
    return;
  }
  // 6.
  APP_RouteCommand(id);
}

int APP_RouteCommand(int id) {
  if (InTable(APP_ShortcutItems, 100, id) || InTable(APP_CommandAccels, 20, id)) {
    ViewControl.ShortCut(id);
    return 1;
  }
  // The keys of the running command (Return, Escape, BackSpace, Tab,
  // Shift+Tab, F5, End, F9) come as their accelerators' commands: they are
  // input to the view, not commands of their own, or a person's Escape would
  // do nothing.
  if ((id >= 2001 && id <= 2005) || id == 2011 || id == 2012 || id == 1365) {
    ViewControl.KeyCommand(id);
    return 1;
  }
  ViewControl.EndPending();
  ShellControl.ExecCommand(id, 0, 0);
  return 1;
}

int CLI_ExecTkmdCommand(int id) { return ShellControl.ExecCommand(id, 0, 0); }

void APP_ToggleConstraint(int id) {
  APP_CursorConstraint = APP_CursorConstraint == id ? 0 : id;
  APP_ToggleCursorConstraint(id);
}

// ---- The central execution ---------------------------------------------------

int CAD_ShellControl::EndInterruptCommand(int previousId, int) {
  if (previousId == 1212 && ViewInput.zoomRectOn) ZoomRectCom.Cancel();
  if (previousId == 1342 && ViewInput.angleInputOn) AngleCom.Cancel();
  if (previousId == 1329 && ViewInput.crossPickOn) PickCrossCom.Cancel();
  if (previousId == 1330 && ViewInput.midPickOn) PickMidCom.Cancel();
  CLI_UnsetInterruptCommand();
  return 0;
}

int CAD_ShellControl::ExecCommand(int id, int, int) {
  int started = 0;
  APP_LastCommand = {id, 0};
  // 1, 2, 3.
  CAD_MouseState = 0;
  ViewControl.EndAutoScroll(APP_GetView());
  if (id != 1001 && id != 1002 && id != 1004 && id != 1005) m_lastCommand = id;
  if (!Transparent(id)) {
    EndInterruptCommand(APP_PrevCommand, id);
    APP_PrevCommand = id;
    if (!HelpId(id)) APP_MenuNo = id;
  }
  // 4. Plan and section drawing switch the building drawing mode and end
  // the running command.
  if (id == APP_PLAN_DRAWING_COMMAND || id == APP_SECTION_DRAWING_COMMAND) {
    APP_SetBuildingDrawMode(id);
    ViewControl.EndCommand(0);
  }
  // 5. The pick-up commands interrupt the running command; the pick modes.
  switch (id) {
    case 716:
    case 717:
    case 718:
    case 719: CLI_SetInterruptCommand(EDT_PickUpCommand(id)); break;
    case 706:
      if (CommandState.PickFlags & PICK_GRID) TogglePick(PICK_GRID);
      break;
    case 1321: TogglePick(PICK_NONE); break;
    case 1322: TogglePick(PICK_END); break;
    case 1323: TogglePick(PICK_MIDDLE); break;
    case 1324: TogglePick(PICK_CROSS); break;
    case 1325: TogglePick(PICK_ON_LINE); break;
    case 1328: TogglePick(PICK_GRID); break;
    case 1326:
    case 1327: {
      // Switching on asks for the count or distance first; switching off
      // needs no question.
      const uint32_t bit = id == 1326 ? PICK_DIVIDE : PICK_OFFSET;
      if ((CommandState.PickFlags & bit) || (id == 1326 ? DLG_AskDivideCount() : DLG_AskOffsetDistance()))
        TogglePick(bit);
      break;
    }
    default: break;
  }
  // 6. Cursor constraints: 1341 toggles the axis constraint; 1342 switches
  // the fixed angle off, or on through the angle command, which asks for the
  // angle first.
  if (id == kConstrainAxis) {
    APP_ToggleConstraint(id);
  } else if (id == kConstrainAngle) {
    if (APP_CursorConstraint == kConstrainAngle) {
      APP_ToggleConstraint(id);
    } else {
      AngleCom.Id(kConstrainAngle);
      AngleCom.Init();
    }
  }
  // The mirror buttons of the coordinate box toggle.
  if (id == 1331) APP_SetMirrorX(!APP_IsMirrorX());
  if (id == 1332) APP_SetMirrorY(!APP_IsMirrorY());
  // 7. The modes beside the running command, and the preset angles.
  if (DRW_StartMode(id)) started = 1;
  if (DRW_AngleButton(id)) started = 1;
  // 8. The group dispatchers in turn.
  int (*const defaults[4])(int) = {DRW_DispatchDrawCommand, ELM_ExecElementCommand, MSR_DispatchMeasureCommand,
                                   [](int c) { return API_ExecPluginCommand(static_cast<unsigned>(c)); }};
  for (int i = 0; i < 4; ++i) {
    int (*fn)(int) = m_dispatch[i] ? m_dispatch[i] : defaults[i];
    if (fn && fn(id)) {
      AfterStart(id);
      started = 1;
    }
  }
  // 9. Selection modes and the edit dispatcher.
  int editId = id;
  if (id >= 1301 && id <= 1304)
    APP_SelectMode = 1309;
  else if (id >= 1305 && id <= 1308)
    APP_SelectMode = 1311;
  else if (id >= 1315 && id <= 1318)
    APP_SelectMode = 1314;
  else if (id == 1309 || id == 1311 || id == 1314) {
    APP_SelectMode = id;
    editId = 0;
    if (CAD_DrawComClass* c = CommandState.Command) {
      int cur = static_cast<int>(c->Id()), kind = -1;
      if (cur >= 1301 && cur <= 1304)
        kind = cur - 1301;
      else if (cur >= 1305 && cur <= 1308)
        kind = cur - 1305;
      else if (cur >= 1315 && cur <= 1318)
        kind = cur - 1315;
      if (kind >= 0) editId = (id == 1309 ? 1301 : id == 1311 ? 1305 : 1315) + kind;
    }
  }
  if (editId && EDT_DispatchEditCommand(editId)) {
    AfterStart(editId);
    started = 1;
  }
  // 10. The File-menu command that prints (131).
  if (id == 131 && FILE_DispatchCommand(id)) {
    AfterStart(id);
    started = 1;
  }
  // 11. The view's scroll and zoom commands and the stored views.
  if (id >= 1201 && id <= 1220) ViewControl.WindowControl(id);
  if (id >= 1361 && id <= 1366) ViewControl.StoredView(id);
  // 12.
  APP_ExecBuiltinCommand(id);
  // A dispatcher that has a built command for the id ran it, even when a
  // cancelled dialog of its start made it answer 0.
  if (started || APP_IsCommandBuilt(id)) APP_LastCommand = {id, 1};
  // 13. A command that started begins unmirrored.
  if (started) {
    APP_SetMirrorX(0);
    APP_SetMirrorY(0);
  }
  // 16. The recent projects' ids.
  APP_OpenRecentFile(id);
  // 15.
  ViewInput.numericPending = 0;
  // A started command changes what the menus offer.
  if (started) APP_UpdateMenuMask(1);
  return 1;
}

// ---- The commands the shell handles itself ---------------------------------------

namespace {

// Exit goes to the main frame's command handler, as the library build has
// it (its handler drops it). The desktop application has it act. New and
// save run here: posted back to the frame, its command filter would drop
// them and nothing would happen.
int FrameCommand(int id) {
  CMainFrame* frame = APP_GetMainFrame();
  if (APP_DesktopApplication && id == 141) {
    if (frame) frame->PostMessage(WM_CLOSE, 0, 0);  // the close asks about every modified project
    return 1;
  }
  if (frame) frame->PostMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
  return 1;
}

int DisplayMode(int id) {
  // Fast display, line-width display, fast display with images.
  for (int c : {801, 802, 805}) ShellControl.CheckCommand(c, c == id);
  if (id != 801) ViewControl.SetWysiwygLevel(id == 802 ? 1 : 0);
  ViewControl.SetWysiwygMode(id == 801 ? 0 : 1);
  return 1;
}

int HiddenMode(int id) {
  // A plug-in may take the envelope display over.
  if (APP_CallCustmHookInt("TKMD_CustmHiddenMode", id == 804 ? 1 : 0) > 0) return 1;
  ShellControl.CheckCommand(803, id == 803);
  ShellControl.CheckCommand(804, id == 804);
  ViewControl.SetHiddenMode(id == 804, 0);
  return 1;
}

int HideLinePair(int id) {
  // Two pairs of hidden-line modes: the chosen one checked, its partner
  // not. The edit dispatcher already ran the mode's command; a second run
  // here would apply it twice.
  const int partner = (id == 707 || id == 709) ? id + 1 : id - 1;
  ShellControl.CheckCommand(id, 1);
  ShellControl.CheckCommand(partner, 0);
  return 1;
}

int ObjectDialog(int id) {
  // The object dialogs need exactly one selected object; anything else is
  // said as it is.
  LONG n = CurFile ? CurFile->CountSelectObject() : 0;
  if (n != 1) {
    const char* text = n == 0 ? "オブジェクトが選択されていません" : "複数のオブジェクトが選択されています";
    if (C_WINDOW* w = APP_LibMainWindow()) w->InformationO(text, nullptr);
  } else if (id == 714) {
    DLG_EditObjectAttr();
  } else {
    DLG_ModifyObject();
  }
  return 1;
}

int ServerFile(int id) {
  // The file the dialog left is deleted at shut-down.
  CLI_CommandInit();
  CNetOpenDlg open(nullptr);
  CNetSaveDlg save(nullptr);
  CNetBrowseDlg& dlg = id == 165 ? static_cast<CNetBrowseDlg&>(open) : save;
  if (dlg.DoModal() == IDOK) APP_AddServerFile(id == 165 ? APP_DownloadedFiles : APP_NetSavedFiles, dlg.GetFilePath());
  return 1;
}

int SelectionDialog(int id) {
  CLI_CommandInit();
  if (id == 770)
    DLG_HideModeBatch();
  else if (id == 771)
    DLG_SelectElements();
  else
    DLG_SelectByAttr();
  return 1;
}

// One row per id or range of ids of the built-in switch. A row without an
// action is the switch's, with nothing there to do: such an id answers 1
// and is not built.
struct BuiltinRow {
  int first, last;
  int (*run)(int id);
};

const BuiltinRow kBuiltin[] = {
    {101, 101, [](int) { return APP_NewProject() != 0 ? 0 : 1; }},
    {103, 103,
     [](int) {
       APP_MenuNo = 103;
       APP_PrevCommand = 103;
       return APP_SaveProject(103) != 0 ? 0 : 1;
     }},
    {141, 141, FrameCommand},
    {102, 102, [](int) { return APP_OpenProject(102), 1; }},
    {104, 104, [](int) { return APP_SaveProjectAs(104), 1; }},
    {105, 105, [](int) { return APP_CloseProject(105) == -1 ? 0 : 1; }},
    {107, 107, [](int) { return APP_MoveProjectFiles(), 1; }},
    {108, 108, [](int) { return APP_DeleteProjects(108), 1; }},
    {109, 109, [](int) { return APP_CheckProjectData(), 1; }},
    {111, 111,
     [](int) {
       // The project of the active window: the drawing view's, else the current one.
       CTkmdView* view = APP_GetView();
       LONG window = view && view->m_windowId > 0 ? view->m_windowId : FileWindowList.GetCurWindow();
       DLG_EditProject(window);
       return 1;
     }},
    {121, 121, [](int) { return APP_OpenLineStyleRegistration(), 1; }},
    {122, 122, [](int) { return APP_OpenFontRegistration(), 1; }},
    {123, 123,
     [](int) {
       if (!CLI_ColorPalette()) CLI_ColorPalette(1);
       return 1;
     }},
    {124, 124, [](int) { return APP_OpenPatternRegistration(), 1; }},
    {132, 132, [](int) { return APP_PrinterSetup(), 1; }},
    {135, 135, [](int) { return APP_PrintSavedProjects(), 1; }},
    {151, 151, [](int) { return REF_ReferProjectCommand(), 1; }},
    {152, 152, [](int) { return REF_ImportProjectCommand(), 1; }},
    {153, 153, [](int) { return REF_EndReferCommand(), 1; }},
    {162, 163, nullptr},  // compressed save and open
    {164, 164, [](int) { return ARC_SettingsDialog(), 1; }},
    {165, 166, ServerFile},
    {211, 211, [](int) { return ViewControl.Undo(), 1; }},
    {212, 212, [](int) { return ViewControl.Redo(), 1; }},
    {705, 705,
     [](int) {
       // The grid dialog stays open beside the running command; clicks set
       // the grid's origin.
       CLI_SetInterruptCommand(&GridOriginCommand);
       return 1;
     }},
    {706, 706,
     [](int) {
       // The main grid form with nothing in it: no grid, no grid snap.
       CLI_SetGrid(0, 0, 0, 0, 0);
       ShellControl.CheckCommand(1328, 0);
       return 1;
     }},
    {701, 704, [](int id) { return EDT_DispatchObjectCommand(id), 1; }},
    {711, 711, [](int id) { return EDT_DispatchObjectCommand(id), 1; }},
    {707, 710, HideLinePair},
    {712, 712, [](int) { return DLG_Customize(0), 1; }},
    {713, 713,
     [](int) {
       CLI_ResetSelect();
       DLG_EditPlanLayer();
       if (CTkmdView* view = APP_GetView()) view->Invalidate(TRUE);
       ShellControl.RefreshPlanLayerBar(1);
       return 1;
     }},
    {714, 714, ObjectDialog},
    {773, 773, ObjectDialog},
    {715, 715,
     [](int) {
       AngleCom.Id(715);
       AngleCom.Init();
       return 1;
     }},
    // The personal box page's slots (the sheet opened at the page first).
    {721, 760, [](int id) { return DLG_CustomizeSlot(id - 720), 1; }},
    {770, 772, SelectionDialog},
    {801, 802, DisplayMode},
    {805, 805, DisplayMode},
    {803, 804, HiddenMode},
    {901, 902,
     [](int id) {
       CMainFrame* frame = APP_GetMainFrame();
       if (frame && frame->m_hWndMDIClient)
         ::SendMessageA(frame->m_hWndMDIClient, id == 901 ? WM_MDITILE : WM_MDICASCADE, 0, 0);
       return 1;
     }},
    {903, 903, [](int) { return DLG_ToggleLayerBox(), 1; }},
    {905, 907, nullptr},
    {908, 908,
     [](int) {
       if (DLG_ToolBarSettings()) {
         APP_PostLayerBoxMail(kLayerBoxRefresh);
         ShellControl.RefreshPlanLayerBar(1);
       }
       return 1;
     }},
    {911, 911, [](int) { return DLG_LayerList(), 1; }},
    {1001, 1001, [](int) { return Help.Create(APP_LibMainWindow(), 0), 1; }},
    {1005, 1005, [](int) { return Help.Create(APP_LibMainWindow(), 0), 1; }},
    {1002, 1002, [](int) { return APP_HelpOnHelp.Create(APP_LibMainWindow(), 0), 1; }},
    {1003, 1003, [](int) { return DLG_About(), 1; }},
    {1319, 1319,
     [](int) {
       // The scan range: the selection takes what lies inside, or what touches.
       CLI_SetScanMode(!CLI_GetScanMode());
       APP_UpdateScanModeButton();
       return 1;
     }},
    {1328, 1328, [](int) { return ShellControl.CheckCommand(1328, ShellControl.IsMenuChecked(1328) ? 0 : 1), 1; }},
    {1501, 1506, [](int id) { return APP_PagePersonalBox(id), 1; }},
};

const BuiltinRow* BuiltinRowOf(int id) {
  for (const BuiltinRow& r : kBuiltin)
    if (id >= r.first && id <= r.last) return &r;
  return nullptr;
}

// The ids the central execution itself answers before and after the built-in
// switch: the pick-up commands, pick modes and cursor constraints, the
// mirror and angle buttons, the building drawing mode, the selection modes,
// the view's scroll, zoom and stored-view commands, the help of the moment,
// the recent projects and the save of the command handler.
bool ExecutionHandles(int id) {
  if (id >= 716 && id <= 719) return true;
  if (id >= 1321 && id <= 1330) return true;
  if (id == 1341 || id == 1342 || id == 1331 || id == 1332) return true;
  if (id >= 1351 && id <= 1354) return true;
  if (id == APP_PLAN_DRAWING_COMMAND || id == APP_SECTION_DRAWING_COMMAND) return true;
  if (id == 1309 || id == 1311 || id == 1314) return true;
  if (id >= 1201 && id <= 1220 && id != 1216) return true;  // plus one window needs windows of its own
  if ((id >= 1361 && id <= 1364) || id == 1366) return true;
  if (id == 1004 || id == 103) return true;
  if (id >= 21 && id <= 25) return true;
  if (id == 131) return true;  // the File-menu entry that prints
  return false;
}

}  // namespace

int APP_ExecBuiltinCommand(int id) {
  const BuiltinRow* row = BuiltinRowOf(id);
  int answer = 0;
  if (row) answer = row->run ? row->run(id) : 1;
  CMainFrame* frame = APP_GetMainFrame();
  // Also once the last window has closed: the masking then ends the command
  // and empties the boxes and the status bar.
  if (row && answer && frame && frame->m_hWnd) APP_UpdateMenuMask(1);
  return answer;
}

int APP_IsCommandBuilt(int id) {
  if (id <= 0) return 0;
  bool dropped = In(std::begin(kDropped), std::end(kDropped), id);
  if (dropped && !APP_DesktopApplication) return 0;  // the command handler drops it
  // 並べて表示 and 重ねて表示 arrange the project windows of the frame's
  // client window, which the desktop hides behind its one drawing view:
  // chosen, they moved nothing a person could see. Greyed there; a
  // plug-in's CLI_TileWindow still reaches the client window.
  if (APP_DesktopApplication && (id == 901 || id == 902)) return 0;
  // The running command's shortcut-menu items and keys go to the command.
  if (InTable(APP_ShortcutItems, 100, id) || InTable(APP_CommandAccels, 20, id)) return 1;
  if (const BuiltinRow* row = BuiltinRowOf(id)) return row->run ? 1 : 0;
  if (ExecutionHandles(id)) return 1;
  if (DRW_IsDrawCommandBuilt(id) || ELM_IsElementCommandBuilt(id) || MSR_IsMeasureCommandBuilt(id) ||
      EDT_IsEditCommandBuilt(id))
    return 1;
  return API_FindPluginCommand(static_cast<unsigned>(id)) ? 1 : 0;
}
