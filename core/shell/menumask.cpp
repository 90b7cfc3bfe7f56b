// Menu masking, the update handler of the main frame's commands, the
// accelerator list with its menu texts and table, and the small switches of
// the frame's command state.
#include "core/shell/personal.h"
#include "core/shell/menumask.h"
#include "core/shell/pluginbars.h"
#include "core/shell/recent.h"
#include "core/shell/menus.h"

#include "core/shell/buildmode.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/api/messages.h"
#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/menu.h"
#include "core/api/drawcom.h"
#include "core/commands/drawdispatch.h"
#include "core/database/copybuffer.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/windowdata.h"
#include "core/shell/addons.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "core/shell/viewctl.h"
#include "platform/base/sjis.h"
#include "platform/kernel/module.h"
#include "platform/user/clipboard.h"
#include "platform/user/menu.h"

// Works out which commands can be chosen and which keys start them. Each row of the mask table
// joins a command id to condition bits and the last state; a full APP_UpdateMenuMask gathers the
// conditions once, evaluates the rows and passes changed states to ShellControl, and
// APP_UpdateCommandUI later reads the stored states when an item asks. The keys live in one list,
// from which both the menu texts and the accelerator table are made, so a change to the list has
// to be followed by both steps, as APP_SetAccel does. Other modules reach masks and keys through
// hooks installed by static objects.
std::vector<APP_PluginMaskRow> (*APP_PluginMaskRows)() = nullptr;
int32_t APP_ShortcutMenuBuilding = 0;

namespace {

// ----- The mask table ------------------------------------------------------------

struct Group {
  // The MASK_ bits shared by the ids of the group, so 0x10004 is MASK_WINDOW2 with
  // MASK_NOT_SECTION: enabled with a window, greyed in section drawing.
  uint32_t mask;
  std::vector<int> ids;  // a negative entry -n after m stands for m+1 .. n
};

// Writes the ranges out in full: {401, -405, 411} becomes 401, 402, 403, 404, 405, 411.
std::vector<int> Expand(const std::vector<int>& in) {
  std::vector<int> out;
  for (int v : in) {
    // A range starts after the last id already written, so a negative entry needs a plain id
    // before it; at the very front it would be copied as it is.
    if (v < 0 && !out.empty())
      for (int i = out.back() + 1; i <= -v; ++i) out.push_back(i);
    else
      out.push_back(v);
  }
  return out;
}

// Makes one row per listed id, in the order of the groups. An id listed twice, like 228, gets two
// rows, and APP_FindMaskRow answers with the earlier one, so the order of the groups matters.
std::vector<CAD_CommandMaskStruct> BuildTable() {
  const Group groups[] = {
      {0x4, {111,   127,   210,   215,   216,  223,  224,  226,  227,  228,  229,  233,  228,  237, 238, 239, 240,
             57639, 57856, 57857, 57872, 300,  301,  311,  312,  313,  314,  317,  315,  316,  321, 322, 323, 324,
             330,   331,   332,   333,   334,  340,  -354, 361,  362,  370,  -381, 391,  392,  393, 394, 401, -405,
             411,   412,   413,   414,   416,  415,  420,  -424, 500,  501,  503,  504,  505,  544, 507, 509, 510,
             511,   513,   516,   520,   522,  523,  524,  525,  531,  532,  553,  554,  555,  563, 564, 705, 770,
             711,   771,   772,   904,   1321, 1322, 1324, 1329, 1325, 1326, 1327, 1323, 1328, 1330}},
      {0x2, {103,  104,  105,  162,  109,  131,  151,  153,  152,  156,  166,  167,  235,  236,  601,
             -607, 609,  610,  713,  715,  716,  717,  718,  801,  802,  805,  803,  804,  901,  902,
             903,  911,  806,  1301, 1302, 1303, 1304, 1309, 1311, 1312, 1313, 1305, 1306, 1307, 1308,
             1315, 1316, 1317, 1318, 1314, 1319, 1341, 1342, 1361, 1362, 1363, 1366, 1364, 1209, 1210,
             1211, 1213, 1212, 1214, 1215, 1216, 1203, 1204, 1201, 1202, 1205, 1206, 1207, 1208}},
      {0x1,
       {101, 102, 107, 163, 164, 108, 121, 122, 123, 124, 135, 141, 154, 165, 712, 613, 807, 1001, -1005, 1400, -1418}},
      {0x10004, {502, 506, 541, 542, 543, 514, 512, 517, 550, 551, 552, 556, 557, 558, 559}},
      {0x80000004, {518, 519, 521, 560, 561, 562}},
      {0x200004, {106, 231, 234}},
      {0x40000004, {706, 1328}},
      {0x70, {213, 214, 221, 222, 232}},
      {0x80070, {219}},
      {0x8, {220}},
      {0x60, {161, 703}},
      {0x40, {125, 425, 426, 608, 701, 707, 708, 709, 710}},
      {0x20, {155, 241, 242, 702, 714, 773, 612}},
      {0x10, {704}},
      {0x100, {217}},
      {0x400, {218}},
      {0x20000, {211}},
      {0x40000, {212}},
      {0x2000, {1351, 1352, 1353, 1354, 719, 719}},
      {0x4000, {1331, 1332}},
      {0x8000, {99}},
  };
  std::vector<CAD_CommandMaskStruct> t;
  for (const Group& g : groups)
    for (int id : Expand(g.ids)) t.push_back({0, id, g.mask});
  // The closing row: the update loops stop at id 0, and a caller holding only the bare pointer can
  // find the end by it.
  t.push_back({0, 0, 0});
  return t;
}

// Built at the first call and then changed only in place (State and Mask). The number of rows
// stays the same, which keeps pointers from APP_FindMaskRow and APP_CommandMaskTable valid.
std::vector<CAD_CommandMaskStruct>& Table() {
  static std::vector<CAD_CommandMaskStruct> t = BuildTable();
  return t;
}

// What the evaluation depends on, gathered once per run.
struct Conditions {
  bool window = false, section = false;
  bool groups = false, objects = false, prims = false, points = false, externals = false, items = false;
  bool bufObjects = false, bufPrims = false, bufGroups = false;
  bool angle = false, mirror = false, grid = false, turned = false;
  // elementObject serves only the extra test of id 773 in Evaluate.
  bool undo = false, redo = false, selectedOrHidden = false, elementObject = false;
};

Conditions Gather() {
  Conditions c;
  // Read before the early return, because Evaluate tests the section bits with or without a
  // window.
  c.section = APP_BuildingDrawMode == 2;
  // Without a window all other conditions stay false, even when the copy buffer still holds
  // something.
  if (FileWindowList.CountWindow() <= 0) return c;
  c.window = true;
  // A window can be open while CurFile is null; the selection and undo conditions then stay false,
  // and the buffer and view are still read.
  if (CAD_FileData* f = CurFile) {
    c.groups = f->CountSelectGroup() > 0;
    c.objects = f->CountSelectObject() > 0;
    c.prims = f->CountSelectPrim() > 0;
    c.points = f->CountSelectPoint() > 0;
    c.externals = f->GetSelectExternal() > 0;
    c.items = CAD_CountSelectItem() > 0;  // the drawing view's selected embedded item
    // Whenever there is a step to take back or bring back, with or without
    // a command under way.
    c.undo = f->GetUndoMarker() > 2;
    // Steps recorded beyond the marker can be brought back: 5 steps with the marker at 3 give
    // true, with the marker at 5 false.
    c.redo = f->GetUndoStep() > f->GetUndoMarker();
    c.selectedOrHidden = c.objects || c.prims || c.groups || f->IsHideSelect();
    c.elementObject = APP_IsElementObjectSelected() != 0;
  }
  c.bufObjects = CopyBuffer.CountObject() > 0;
  c.bufPrims = CopyBuffer.CountPrim() > 0;
  c.bufGroups = CopyBuffer.CountGroup() > 0;
  if (CAD_DrawComClass* cmd = CommandState.Command) {
    c.angle = cmd->UseAngle() != 0;
    c.mirror = cmd->UseMirror() != 0;
  }
  if (CAD_WindowData* w = CurWindow) {
    c.grid = w->GetGrid() != 0;
    // The tolerance keeps a tiny rounding remainder in the angle from counting as a turned view;
    // fabs lets negative angles count as well.
    c.turned = std::fabs(w->GetDrawAngle()) > 0.00001;
  }
  return c;
}

// The state the mask gives, greyed while nothing would answer the command.
int Shown(int id, int state) { return state && APP_IsCommandBuilt(id) ? 1 : 0; }

// Works in two passes: any one matching condition enables, then any one greying condition
// overrules it, so the greying tests have to come last. The caller passes special773 as true for
// built-in rows and false for plug-in rows, whose id 773 gets no extra test.
int Evaluate(uint32_t m, int id, const Conditions& c, bool special773) {
  // Overrules every other bit, MASK_DEFAULT included.
  if (m & MASK_NEVER) return 0;
  int s = (m & MASK_DEFAULT) ? 1 : 0;
  auto any = [m](uint32_t bits) { return (m & bits) != 0; };
  // Both window bits have the same effect here.
  if (c.window && any(MASK_WINDOW | MASK_WINDOW2)) s = 1;
  if (c.groups && any(MASK_ANY_SELECTED | MASK_GROUPS)) s = 1;
  if (c.objects && any(MASK_ANY_SELECTED | MASK_OBJECTS)) {
    // The element dialog needs exactly one building element.
    if (!(special773 && id == 773) || c.elementObject) s = 1;
  }
  if (c.prims && any(MASK_ANY_SELECTED | MASK_PRIMS)) s = 1;
  if (c.points && any(MASK_ANY_SELECTED | MASK_POINTS)) s = 1;
  if ((c.externals || c.items) && any(MASK_ANY_SELECTED | MASK_EXTERNALS)) s = 1;
  if (c.bufGroups && any(MASK_BUFFER_ANY | MASK_BUFFER_GROUPS)) s = 1;
  if (c.bufObjects && any(MASK_BUFFER_ANY | MASK_BUFFER_OBJECTS)) s = 1;
  if (c.bufPrims && any(MASK_BUFFER_ANY | MASK_BUFFER_PRIMS)) s = 1;
  if (c.angle && any(MASK_ANGLE)) s = 1;
  if (c.mirror && any(MASK_MIRROR)) s = 1;
  bool project = CurFile != nullptr;
  if (project && c.window && c.undo && any(MASK_UNDO)) s = 1;
  if (project && c.redo && any(MASK_REDO)) s = 1;
  if (project && c.selectedOrHidden && any(MASK_SELECTED_OR_HIDDEN)) s = 1;
  // The conditions that grey.
  if (c.section && any(MASK_NOT_SECTION)) s = 0;
  if (!c.section && any(MASK_SECTION_ONLY)) s = 0;
  // A command for one kind only is greyed by a mixed selection. With objects and primitives both
  // selected, mask 0x40 is first enabled and then set back to 0, while 0x60 names both kinds and
  // stays 1.
  if (c.objects && any(MASK_PRIMS) && !any(MASK_OBJECTS)) s = 0;
  if (c.prims && any(MASK_OBJECTS) && !any(MASK_PRIMS)) s = 0;
  // The same rule for the copy buffer: mask 0x400 is greyed as soon as primitives or groups lie
  // beside the objects. MASK_BUFFER_ANY is left out of this test, so mask 0x100 accepts any
  // mixture.
  if (any(MASK_BUFFER_GROUPS | MASK_BUFFER_OBJECTS | MASK_BUFFER_PRIMS)) {
    if ((c.bufObjects && !any(MASK_BUFFER_OBJECTS)) || (c.bufPrims && !any(MASK_BUFFER_PRIMS)) ||
        (c.bufGroups && !any(MASK_BUFFER_GROUPS)))
      s = 0;
  }
  if (c.turned && any(MASK_UNTURNED)) s = 0;
  // Without a current window the grid condition is false too, so these rows are greyed then.
  if (!c.grid && any(MASK_GRID)) s = 0;
  return s;
}

// Greys each cascading popup whose items are all greyed; true when the
// popup is wholly greyed.
bool GreyPopups(HMENU menu, int depth) {
  // For a menu without items the loop does not run and the answer is true, so an empty popup
  // counts as wholly greyed.
  int n = GetMenuItemCount(menu);
  bool allGrey = true;
  for (int i = 0; i < n; ++i) {
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // Needed before the separator test: a popup of 8 items reports 0x0800 in its state, the same
    // bit as MF_SEPARATOR, and would be skipped if the state alone decided.
    HMENU sub = GetSubMenu(menu, i);
    // A pop-up's state carries its item count in the high byte.
    if (!sub && (state & MF_SEPARATOR)) continue;
    bool grey;
    if (sub) {
      // The inner levels are settled first, so a popup holding nothing but greyed popups is greyed
      // as well.
      grey = GreyPopups(sub, depth + 1);
      // Sets both directions: a popup greyed in an earlier run is enabled again once one of its
      // items can be chosen.
      if (depth > 0) EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (grey ? MF_GRAYED : MF_ENABLED));
      if (depth == 0) continue;  // the menus of the bar stay as they are
    } else {
      grey = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    }
    if (!grey) allGrey = false;
  }
  return allGrey;
}

// Runs after the states are set, for both kinds of update. The add-on hook comes before the popups
// are judged, so whatever it does to the items is taken into account.
void CommonEnding() {
  if (CAD_FileData* f = CurFile) {
    // Command 711 shows its check mark only while a selection is hidden and no primitive, object
    // or group is selected openly.
    bool nothing = f->CountSelectPrim() == 0 && f->CountSelectObject() == 0 && f->CountSelectGroup() == 0;
    ShellControl.CheckCommand(711, f->IsHideSelect() && nothing ? 1 : 0);
  }
  APP_CallAddOnHook("TKMD_CustmMaskMenu");
  if (HMENU bar = APP_MaskMenu())
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      if (HMENU sub = GetSubMenu(bar, i)) GreyPopups(sub, 1);
}

// ----- Accelerators ------------------------------------------------------------------

const CAD_AccelStruct kDefaults[] = {
    {2003, 0, 0x08}, {2002, 0, 0x1B}, {2001, 0, 0x0D}, {2004, 0, 0x09}, {2005, 2, 0x09}, {101, 1, 'N'},
    {102, 1, 'O'},   {103, 1, 'S'},   {104, 1, 'A'},   {131, 1, 'P'},   {105, 1, 'Q'},   {211, 1, 'U'},
    {212, 1, 'R'},   {213, 1, 'X'},   {214, 1, 'C'},   {215, 3, 'X'},   {216, 3, 'C'},   {217, 1, 'V'},
    {218, 1, 'L'},   {219, 0, 0x2E},  {220, 0, 0x76},  {222, 0, 0x77},  {707, 1, 'D'},   {708, 1, 'F'},
    {709, 1, 'G'},   {710, 1, 'H'},   {1218, 0, 0x71}, {1219, 0, 0x72}, {1220, 0, 0x73}, {1209, 0, 0x24},
    {1210, 1, 0x24}, {1212, 1, 0x71}, {1214, 1, '2'},  {1203, 0, 0x26}, {1204, 0, 0x28}, {1202, 0, 0x27},
    {1201, 0, 0x25}, {1217, 1, '3'},  {1216, 1, '1'},  {1211, 0, 0x21}, {1213, 0, 0x22}, {1004, 0, 0x70},
    {1301, 1, 0x74}, {1302, 1, 0x75}, {1303, 1, 0x76}, {1305, 3, 0x74}, {1306, 3, 0x75}, {1307, 3, 0x76},
    {1365, 0, 0x78}, {2011, 0, 0x74}, {903, 4, 'Q'},   {2012, 0, 0x23},
};
static_assert(sizeof kDefaults / sizeof kDefaults[0] == 52, "52 default accelerators");

// The one list behind menu texts and table. It is empty until APP_SetAccel or APP_InitAccelerators
// fills it.
std::vector<CAD_AccelStruct>& Accels() {
  static std::vector<CAD_AccelStruct> v;
  return v;
}

// The pointer leads into the vector, so it must not be used after an entry has been added or
// removed.
CAD_AccelStruct* FindAccel(int id) {
  for (CAD_AccelStruct& a : Accels())
    if (a.Id == id) return &a;
  return nullptr;
}

// A single object, created at first use and filled again by each APP_BuildAcceleratorTable.
C_ACCELERATOR& AccelObject() {
  static C_ACCELERATOR a("");
  return a;
}

// The settings file's command shortcuts come in through this.
struct HookSetter {
  // Installs the hook during static initialisation. Every shortcut that comes in goes through
  // APP_SetAccel, so key 0 removes a binding here too.
  HookSetter() {
    CAD_CustmAccelKeyHook = [](int16_t id, int alt, int shift, int ctrl, uint32_t key) {
      int flags = (ctrl ? ACCEL_CTRL : 0) | (shift ? ACCEL_SHIFT : 0) | (alt ? ACCEL_ALT : 0);
      APP_SetAccel(id, flags, static_cast<int>(key));
    };
  }
} g_hookSetter;

APP_DialogMessageHook g_dialogHook = nullptr;

}  // namespace

// ----- Masking -----------------------------------------------------------------------

CAD_CommandMaskStruct* APP_CommandMaskTable() { return Table().data(); }

void APP_RestoreCommandMasks() {
  const std::vector<CAD_CommandMaskStruct> built = BuildTable();
  std::vector<CAD_CommandMaskStruct>& t = Table();
  // Rows are matched by position, which works because both tables come from BuildTable. State is
  // left alone; the restored masks show at the next APP_UpdateMenuMask.
  for (size_t i = 0; i < t.size() && i < built.size(); ++i) t[i].Mask = built[i].Mask;
}

CAD_CommandMaskStruct* APP_FindMaskRow(int id) {
  // Keeps the closing row from being handed out as if it were a command.
  if (id == 0) return nullptr;
  for (CAD_CommandMaskStruct& r : Table())
    if (r.Id == id) return &r;
  return nullptr;
}

HMENU APP_MaskMenu() {
  if (APP_ShellBars.mainMenu) return APP_ShellBars.mainMenu;
  CWnd* main = AfxGetMainWnd();
  // Can be null when there is no main window or it has no menu; CommonEnding and
  // APP_SetAccelMenuText test for that.
  return main ? main->GetMenu() : nullptr;
}

void APP_UpdateMenuMask(int full) {
  // The menu set before the call, put back at the end; in between, mainMenu holds the one
  // APP_MaskMenu chose.
  HMENU keep = APP_ShellBars.mainMenu;
  APP_ShellBars.mainMenu = APP_MaskMenu();
  // The rows are a copy, but their State pointers lead to the plug-in table's own values, so
  // writing through them lasts beyond this call.
  std::vector<APP_PluginMaskRow> plugins = APP_PluginMaskRows ? APP_PluginMaskRows() : std::vector<APP_PluginMaskRow>();
  // The default pass sends every row to ShellControl whatever its old state, which brings the
  // stored states and the shown ones into step. The other branch relies on that and sends only
  // differences.
  if (full == 0) {
    for (CAD_CommandMaskStruct& r : Table()) {
      if (r.Id == 0) break;
      r.State = (r.Mask & MASK_DEFAULT) ? 1 : 0;
      ShellControl.EnableCommand(r.Id, Shown(r.Id, r.State));
    }
    for (APP_PluginMaskRow& r : plugins) {
      *r.State = (r.Mask & MASK_DEFAULT) ? 1 : 0;
      ShellControl.EnableCommand(r.Id, *r.State);
    }
  } else {
    // 1. Without any window the running command ends and the boxes empty.
    if (FileWindowList.CountWindow() <= 0 && !APP_EmbeddedStart) {
      // The command is ended while CommandState.Command is still set; the pointer is cleared only
      // afterwards.
      ViewControl.EndCommand(0);
      CLI_OutputMessage(1000);
      CommandState.Command = nullptr;
      ViewInput.interrupt = nullptr;
      ViewInput.zoomRectOn = 0;
      CommandState.CursorMode = 0;
      char* none[APP_PARAM_COUNT] = {};
      int flags[APP_INPUT_FIELDS] = {};
      ShellControl.SetParamLabels(none, 0, 1);
      ShellControl.SetParamMask(none, flags, 0);
      ShellControl.ClearPositionValues();
      ViewControl.UpdateTerminateButton();
      // No view is left, so neither its rectangle nor its zoom means anything.
      APP_ClearViewRect();
      APP_ClearZoom();
    }
    Conditions c = Gather();
    for (CAD_CommandMaskStruct& r : Table()) {
      if (r.Id == 0) break;
      int s = Evaluate(r.Mask, r.Id, c, true);
      // The comparison uses the mask's own result. Shown can still grey the item, but State keeps
      // the unfiltered value, so Shown has to be asked again wherever State is displayed.
      if (s != r.State) {
        ShellControl.EnableCommand(r.Id, Shown(r.Id, s));
        r.State = s;
      }
    }
    for (APP_PluginMaskRow& r : plugins) {
      int s = Evaluate(r.Mask, r.Id, c, false);
      if (s != *r.State) {
        ShellControl.EnableCommand(r.Id, s);
        *r.State = s;
      }
    }
    // The main bar's Undo and Redo buttons are greyed with their items.
    if (CMainFrame* f = APP_GetMainFrame())
      if (f->m_mainBar.m_hWnd)
        for (int id : {211, 212})
          if (CAD_CommandMaskStruct* r = APP_FindMaskRow(id))
            f->m_mainBar.EnableButton(static_cast<UINT>(id), Shown(id, r->State));
  }
  CommonEnding();
  // If no menu was set before, the one found for this run stays in mainMenu.
  APP_ShellBars.mainMenu = keep ? keep : APP_ShellBars.mainMenu;
}

// Asks its sources in turn, and the first that knows the id sets the item and ends the search:
// special ids, mask rows, plug-in rows, tool buttons, arrows, then the test for commands nobody
// answers.
int APP_UpdateCommandUI(CCmdUI* ui, int id) {
  if (!ui || APP_ShortcutMenuBuilding) return 0;
  // Id 239 also has a mask row that asks only for a window, so this clipboard test must come
  // before the row is looked up.
  if (id == 239) {
    bool on = FileWindowList.CountWindow() > 0 &&
              (IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_ENHMETAFILE));
    ui->Enable(on);
    return 1;
  }
  if (id == 102) APP_BuildRecentMenu();  // the recent projects follow the list
  // Sets only the text and then goes on, so the mask rows of these ids still decide whether the
  // item is enabled.
  if ((id == 103 || id == 104 || id == 105) && APP_GetViewDocument()) {
    // No document here is embedded in another program.
    const char* text = id == 104 ? "名前を付けて保存(&A)" : id == 103 ? "上書き保存(&S)" : "閉じる(&Q)";
    std::string full = text;
    int flags = 0, key = 0;
    if (APP_GetAccel(id, &flags, &key) == 0 && key) {
      char keys[64];
      APP_AccelText(flags, key, keys, sizeof keys);
      full += "\t";
      full += keys;
    }
    ui->SetText(full.c_str());
  }
  // Id 393 has a mask row as well; without this earlier test an open window would enable it.
  if (id == 393 && !DRW_IsDrawCommandBuilt(393)) {
    ui->Enable(FALSE);  // no plug-in offers the parts placement of other systems
    return 1;
  }
  if (CAD_CommandMaskStruct* r = APP_FindMaskRow(id)) {
    ui->Enable(Shown(id, r->State));
    return 1;
  }
  if (APP_PluginMaskRows)
    for (const APP_PluginMaskRow& r : APP_PluginMaskRows())
      if (r.Id == id) {
        ui->Enable(*r.State);
        return 1;
      }
  // A control of a plug-in tool bar that runs the command gives its state.
  int tool = APP_GetToolButtonEnabled(static_cast<unsigned>(id));
  // A negative answer means no tool button settles the id, so the next source is asked.
  if (tool >= 0) {
    ui->Enable(tool ? TRUE : FALSE);
    return 1;
  }
  // The personal box's arrows follow its paging.
  int arrow = APP_PersonalArrowState(id);
  if (arrow >= 0) {
    ui->Enable(arrow);
    return 1;
  }
  // A command without a mask row is greyed while nothing would answer it.
  if (id < 0xE000 && !APP_IsCommandBuilt(id)) {
    // Ids from 0xE000 (57344) up, where MFC keeps its standard commands, are not greyed here and
    // end with the answer 0.
    ui->Enable(FALSE);
    return 1;
  }
  return 0;
}

// ----- Small switches ----------------------------------------------------------------

int APP_GetBuildingDrawMode() { return APP_BuildingDrawMode; }
// The check state of the button is the only store for the mirror switch; APP_IsMirrorX reads it
// back from there.
void APP_SetMirrorX(int pressed) { ShellControl.CheckCommand(1331, pressed ? 1 : 0); }
void APP_SetMirrorY(int pressed) { ShellControl.CheckCommand(1332, pressed ? 1 : 0); }
int APP_IsMirrorX() { return APP_IsButtonChecked(1331); }
int APP_IsMirrorY() { return APP_IsButtonChecked(1332); }
// The argument is inverted: a non-zero value removes the check mark of 903.
void APP_SetLayerBoxCheck(int off) { ShellControl.CheckCommand(903, off ? 0 : 1); }

// ----- Accelerators ------------------------------------------------------------------

const std::vector<CAD_AccelStruct>& APP_AccelList() { return Accels(); }
// Changes the list only; menu texts and the accelerator table stay as they were until they are
// built again.
void APP_ClearAccelList() { Accels().clear(); }

// Fills in the defaults only when the list is empty, so keys that came in earlier are kept. The
// answer is -1 when every text found its menu item and 0 when at least one id has none.
int APP_InitAccelerators() {
  if (Accels().empty())
    for (const CAD_AccelStruct& a : kDefaults) Accels().push_back(a);
  // These ids get their default back whenever they are missing from the list; any other command
  // without a key stays without one.
  for (int id : {2003, 2002, 2001, 2004, 2005, 2011, 903, 2012}) APP_RestoreDefaultAccel(id);
  int answer = -1;
  for (const CAD_AccelStruct& a : std::vector<CAD_AccelStruct>(Accels()))
    if (APP_SetAccelMenuText(a.Id, a.Flags, a.Key) != 0) answer = 0;
  APP_BuildAcceleratorTable();
  return answer;
}

// Answers 0 when the id already has an entry, 1 when the default was added and -1 when there is no
// default. It touches neither menu text nor table, so the caller has to refresh them.
int APP_RestoreDefaultAccel(int id) {
  if (FindAccel(id)) return 0;
  for (const CAD_AccelStruct& a : kDefaults)
    if (a.Id == id) {
      Accels().push_back(a);
      return 1;
    }
  return -1;
}

int APP_GetAccel(int id, int* flags, int* key) {
  CAD_AccelStruct* a = FindAccel(id);
  if (!a) return -1;
  if (flags) *flags = a->Flags;
  if (key) *key = a->Key;
  return 0;
}

// Adds, changes or removes one binding: a new id with a key is added, a known id with key 0 is
// removed, and an unknown id with key 0 leaves the list alone. Id, flags and key are cut to 16
// bits when stored.
int APP_SetAccel(int id, int flags, int key) {
  std::vector<CAD_AccelStruct>& v = Accels();
  CAD_AccelStruct* a = FindAccel(id);
  if (!a) {
    if (key != 0) v.push_back({static_cast<uint16_t>(id), static_cast<uint16_t>(flags), static_cast<uint16_t>(key)});
  } else if (key == 0) {
    // The pointer is turned into an index for erase and must not be used afterwards.
    v.erase(v.begin() + (a - v.data()));
  } else {
    a->Flags = static_cast<uint16_t>(flags);
    a->Key = static_cast<uint16_t>(key);
  }
  // Also needed after a removal, since key 0 takes the old keys off the menu text. The result is
  // ignored because a command may have keys without a menu item.
  APP_SetAccelMenuText(id, flags, key);
  APP_BuildAcceleratorTable();
  return 0;
}

// Flags 3 with key 'X' give "Shift+Ctrl+" and the name of the key from CAD_KeyNameTable. A key
// missing from that table leaves only the modifiers, and key 0 gives an empty text.
void APP_AccelText(int flags, int key, char* out, size_t outSize) {
  std::string t;
  if (key != 0) {
    if (flags & ACCEL_ALT) t += "Alt+";
    if (flags & ACCEL_SHIFT) t += "Shift+";
    if (flags & ACCEL_CTRL) t += "Ctrl+";
    for (int i = 0; i < CAD_KeyNameCount; ++i)
      if (CAD_KeyNameTable[i].Key == static_cast<uint32_t>(key)) {
        t += CAD_KeyNameTable[i].Name;
        break;
      }
  }
  sjis::CopyBounded(out, outSize, t.c_str());
}

int APP_SetAccelMenuText(int id, int flags, int key) {
  HMENU bar = APP_MaskMenu();
  int pos = -1;
  HMENU menu = bar ? APP_FindMenuItem(bar, static_cast<UINT>(id), &pos) : nullptr;
  if (!menu) return -1;
  char text[257] = {};
  GetMenuStringA(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
  // Cuts off the keys shown so far; otherwise each change would append another tab and key text.
  if (char* tab = std::strchr(text, '\t')) *tab = '\0';
  std::string full = text;
  if (key != 0) {
    char keys[64];
    APP_AccelText(flags, key, keys, sizeof keys);
    full += "\t";
    full += keys;
  }
  // ModifyMenuA sets the item's state anew, so greyed and checked are read first and passed along;
  // without them the item would come back enabled and unchecked.
  UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  ModifyMenuA(menu, static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING | state, static_cast<UINT_PTR>(id), full.c_str());
  return 0;
}

void APP_BuildAcceleratorTable() {
  std::vector<ACCEL> table;
  for (const CAD_AccelStruct& a : Accels()) {
    ACCEL e{};
    // FVIRTKEY makes the key a virtual-key code, as the list stores it. The default {215, 3, 'X'}
    // thus becomes Ctrl+Shift+X for command 215.
    e.fVirt = static_cast<BYTE>(FVIRTKEY | FNOINVERT | ((a.Flags & ACCEL_CTRL) ? FCONTROL : 0) |
                                ((a.Flags & ACCEL_ALT) ? FALT : 0) | ((a.Flags & ACCEL_SHIFT) ? FSHIFT : 0));
    e.key = a.Key;
    e.cmd = a.Id;
    table.push_back(e);
  }
  // The undo and redo keys of every Linux desktop, beside the ones the menu
  // shows, unless a person gave those keys to another command.
  const ACCEL common[] = {{FVIRTKEY | FNOINVERT | FCONTROL, 'Z', 211},
                          {FVIRTKEY | FNOINVERT | FCONTROL, 'Y', 212},
                          {FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, 'Z', 212}};
  // Only the list's own entries can block a common key, so the count is taken before any common
  // one is added.
  const size_t own = table.size();
  for (const ACCEL& k : common) {
    bool taken = false;
    // Key and modifiers must both agree, so a binding on Ctrl+Shift+Z blocks that one and leaves
    // Ctrl+Z for undo. Comparing fVirt as a whole works because both sides carry FVIRTKEY and
    // FNOINVERT.
    for (size_t i = 0; i < own; ++i) taken = taken || (table[i].key == k.key && table[i].fVirt == k.fVirt);
    if (!taken) table.push_back(k);
  }
  AccelObject().Accelerator(table.empty() ? nullptr : table.data(), static_cast<int>(table.size()));
}

HACCEL APP_AcceleratorTable() { return C_ACCELERATOR::Table(); }

int APP_TranslateAccelerator(MSG* msg) {
  CWnd* main = AfxGetMainWnd();
  HACCEL table = C_ACCELERATOR::Table();
  // A disabled main window, as during a modal dialog, gets no commands from the keyboard.
  if (!msg || !main || !table || !IsWindowEnabled(main->m_hWnd)) return 0;
  // The command goes to the library's main window when that has a handle, else to the window
  // tested above.
  HWND target = APP_LibMainWindow() && APP_LibMainWindow()->Hwnd() ? APP_LibMainWindow()->Hwnd() : main->m_hWnd;
  return TranslateAcceleratorA(target, table, msg) ? 1 : 0;
}

// ----- Numeric entry field -----------------------------------------------------------

bool APP_NumEditAccepts(unsigned ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+'; }

namespace {
// The window property under this name holds the control's former window procedure and also marks
// the control as already attached.
const char* const kNumEditProp = "TekumaNumEditProc";
LRESULT CALLBACK NumEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC base = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kNumEditProp));
  if (msg == WM_CHAR && !APP_NumEditAccepts(static_cast<unsigned>(wp))) return 0;
  // Asks the dialog manager to leave all keys to the control, and adds whatever the former
  // procedure wants.
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS | (base ? CallWindowProcA(base, hwnd, msg, wp, lp) : 0);
  // The last message of the window: the former procedure and the property are put in order here,
  // while the local copy in base still serves the call below.
  if (msg == WM_NCDESTROY && base) {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    RemovePropA(hwnd, kNumEditProp);
  }
  return base ? CallWindowProcA(base, hwnd, msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}
}  // namespace

bool CNumEdit::Attach(HWND edit) {
  // A second attach would store NumEditProc as its own predecessor, and each message passed on
  // would call it again without end.
  if (!edit || GetPropA(edit, kNumEditProp)) return false;
  LONG_PTR base = GetWindowLongPtrA(edit, GWLP_WNDPROC);
  if (!base) return false;
  // Stored before the procedure is exchanged, so the first message to reach NumEditProc already
  // finds its predecessor.
  SetPropA(edit, kNumEditProp, reinterpret_cast<HANDLE>(base));
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NumEditProc));
  m_hWnd = edit;
  return true;
}

// ----- Dialog-message hook -------------------------------------------------------------

void APP_FindDialogMessageHook() {
  // Cleared first, so a new search does not keep a hook from a module that is no longer loaded.
  g_dialogHook = nullptr;
  // Text before and after the function name: the plain export and two decorated C++ forms.
  const char* forms[3][2] = {{"", ""}, {"@", "$qv"}, {"?", "@@YAHXZ"}};
  for (LONG i = 0; i < App.CountDll(); ++i) {
    HINSTANCE module = App.Instance(i);
    if (!module) continue;
    for (auto& f : forms) {
      char name[96];
      std::snprintf(name, sizeof name, "%s%s%s", f[0], "TKMD_CustmDialogMessage", f[1]);
      // The search does not stop at a hit, so with several modules exporting the function the last
      // one found is used.
      if (FARPROC p = GetProcAddress(static_cast<HMODULE>(module), name))
        g_dialogHook = reinterpret_cast<APP_DialogMessageHook>(reinterpret_cast<void*>(p));
    }
  }
}

APP_DialogMessageHook APP_GetDialogMessageHook() { return g_dialogHook; }

// ----- The interface's mask and key calls -----

int CLI_SetAccelKey(unsigned id, int alt, int shift, int ctrl, unsigned key) {
  const int flags = (alt ? ACCEL_ALT : 0) | (shift ? ACCEL_SHIFT : 0) | (ctrl ? ACCEL_CTRL : 0);
  return APP_SetAccel(static_cast<int>(id), flags, static_cast<int>(key));
}

int CLI_GetAccelKey(unsigned id, int* alt, int* shift, int* ctrl, unsigned* key) {
  int flags = 0, k = 0;
  if (APP_GetAccel(static_cast<int>(id), &flags, &k) != 0) return -1;
  // Turns the flag bits back into plain switches, so flags 4 give alt 1 and the others 0. Outputs
  // passed as null are skipped.
  if (alt) *alt = (flags & ACCEL_ALT) ? 1 : 0;
  if (shift) *shift = (flags & ACCEL_SHIFT) ? 1 : 0;
  if (ctrl) *ctrl = (flags & ACCEL_CTRL) ? 1 : 0;
  if (key) *key = static_cast<unsigned>(k);
  return 0;
}

void CLI_ResetMenuMask() {
  // The order matters: the first pass sends the default of every row, and the second sends what
  // the present conditions change from there.
  APP_UpdateMenuMask(0);
  APP_UpdateMenuMask(1);
}

namespace {
// The built-in rows answer CLI_SetMenuMask before the plug-in commands.
struct BuiltinMaskSlot {
  BuiltinMaskSlot() {
    // The answer 1 means a built-in row took the mask; 0 lets the plug-in commands be tried.
    APP_BuiltinMenuMask = [](unsigned id, int mask) {
      CAD_CommandMaskStruct* row = APP_FindMaskRow(static_cast<int>(id));
      if (!row) return 0;
      // Only the mask changes here. The item follows at the next evaluating APP_UpdateMenuMask,
      // and the mask stays until it is set again or APP_RestoreCommandMasks runs.
      row->Mask = static_cast<uint32_t>(mask);
      return 1;
    };
  }
} g_builtinMaskSlot;
}  // namespace
