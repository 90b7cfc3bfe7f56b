#include <map>
#include <string>
#include <vector>

#include "core/api/primcreate.h"
#include "core/classlib/app.h"
#include "core/api/drawcom.h"
#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/inputbox.h"
#include "core/shell/menumask.h"
#include "core/shell/menus.h"
#include "core/shell/personal.h"
#include "core/shell/shell.h"
#include "core/shell/buildmode.h"
#include "core/shell/tests/shellfixture.h"

namespace {

using shelltest::ShellTest;

struct Idle : CAD_DrawComClass {};

// A menu item's text by command.
std::string Text(HMENU menu, UINT id) {
  int pos = -1;
  HMENU m = APP_FindMenuItem(menu, id, &pos);
  if (!m) return "<none>";
  char buf[300] = {};
  GetMenuStringA(m, static_cast<UINT>(pos), buf, sizeof buf, MF_BYPOSITION);
  return buf;
}
bool Greyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
int State(int id) { return APP_FindMaskRow(id) ? APP_FindMaskRow(id)->State : -1; }

// The whole main menu, as the resource holds it, stands in for the reduced one.
class MenuMask : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    Drain();
    full_ = LoadMenuA(App.Instance(), MAKEINTRESOURCEA(128));
    ASSERT_NE(full_, nullptr);
    kept_ = APP_ShellBars.mainMenu;
    APP_ShellBars.mainMenu = full_;
    APP_UpdateMenuMask(0);
  }
  void TearDown() override {
    CommandState.Command = nullptr;
    ViewInput.zoomRectOn = 0;
    CopyBuffer.Init();
    APP_ShellBars.mainMenu = kept_;
    DestroyMenu(full_);
    ShellTest::TearDown();
  }
  // The project of the first document's window, made current.
  CAD_FileData* Project() {
    EXPECT_GT(FileWindowList.CountWindow(), 0);
    FileWindowList.SetCurWindow(FileWindowList.GetWindowId(0));
    FileWindowList.SetCurFile(CurWindow->GetFileId());
    return CurFile;
  }
  HMENU full_ = nullptr, kept_ = nullptr;
  Idle idle_;
};

TEST_F(MenuMask, TheTableHas313RowsAndThreeCommandsTwice) {
  const CAD_CommandMaskStruct* t = APP_CommandMaskTable();
  std::map<int, int> seen;
  std::map<uint32_t, int> perMask;
  int n = 0;
  while (t[n].Id != 0) {
    ++seen[t[n].Id];
    ++perMask[t[n].Mask];
    ++n;
  }
  EXPECT_EQ(n, APP_COMMAND_MASK_ROWS);
  for (auto& [id, count] : seen)
    if (count > 1) {
      EXPECT_TRUE(id == 228 || id == 719 || id == 1328) << id;
    }
  EXPECT_EQ(seen[228], 2);
  EXPECT_EQ(seen[719], 2);
  EXPECT_EQ(seen[1328], 2);
  EXPECT_EQ(perMask[0x4], 128);
  EXPECT_EQ(perMask[0x2], 79);
  EXPECT_EQ(perMask[0x1], 41);
  EXPECT_EQ(perMask[0x10004], 15);
}

TEST_F(MenuMask, WithoutAWindowOnlyTheDefaultCommandsAndTheCommandEnds) {
  theApp.CloseAllDocuments(FALSE);
  Drain();
  ASSERT_EQ(FileWindowList.CountWindow(), 0);
  CommandState.Command = &idle_;
  ShellControl.OutputPrompt("x");
  APP_UpdateMenuMask(1);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "コマンドを選択してください。");
  for (const CAD_CommandMaskStruct* r = APP_CommandMaskTable(); r->Id; ++r) {
    SCOPED_TRACE(r->Id);
    EXPECT_EQ(r->State, (r->Mask & 1) ? 1 : 0);
  }
  EXPECT_FALSE(Greyed(full_, 121));  // a default command
  EXPECT_TRUE(Greyed(full_, 131));   // printing needs a window
  EXPECT_TRUE(Greyed(full_, 211));
  // "計測" holds only window commands: the popup itself is greyed.
  HMENU apply = GetSubMenu(full_, 4);
  ASSERT_NE(apply, nullptr);
  EXPECT_TRUE(GetMenuState(apply, 0, MF_BYPOSITION) & MF_GRAYED);
  // With a window again it comes back, as far as a command of it is built
  // (a popup of commands none of which is there stays greyed).
  APP_NewDocBuildsProject = 1;  // as the new-project command asks
  theApp.OnFileNew();
  Drain();
  APP_UpdateMenuMask(1);
  HMENU measure = GetSubMenu(apply, 0);
  ASSERT_NE(measure, nullptr);
  bool anyBuilt = false;
  for (int k = 0; k < GetMenuItemCount(measure); ++k) {
    const UINT item = GetMenuItemID(measure, k);
    if (item != 0 && item != UINT(-1)) anyBuilt = anyBuilt || APP_IsCommandBuilt(int(item));
  }
  EXPECT_EQ((GetMenuState(apply, 0, MF_BYPOSITION) & MF_GRAYED) == 0, anyBuilt);
  EXPECT_FALSE(Greyed(full_, 131));
}

TEST_F(MenuMask, ObjectSelectionsAndTheElementDialog) {
  CAD_FileData* f = Project();
  ASSERT_NE(f, nullptr);
  LONG element = f->InsertObject(20), other = f->InsertObject(13), second = f->InsertObject(20);
  struct Case {
    const char* name;
    std::vector<LONG> selected;
    int state773;
  } cases[] = {{"one element", {element}, 1}, {"type 13", {other}, 0}, {"two elements", {element, second}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->ResetSelectObject();
    for (LONG i : c.selected) f->AddSelectObject(i);
    APP_UpdateMenuMask(1);
    EXPECT_EQ(State(773), c.state773);
    EXPECT_EQ(State(702), 1);  // any object command
  }
  // Primitives selected too: the primitive-only commands stay greyed.
  f->ResetSelectObject();
  FileWindowList.SetCurWindow(FileWindowList.GetWindowId(0));
  LONG prim = CLI_CreatePrimLine(0, 0, 100, 0, 0, 0);
  ASSERT_GE(prim, 0);
  f->AddSelectPrim(prim);
  f->AddSelectObject(element);
  APP_UpdateMenuMask(1);
  EXPECT_EQ(State(701), 0);
  EXPECT_EQ(State(213), 1);  // objects or primitives
  f->ResetSelectObject();
  APP_UpdateMenuMask(1);
  EXPECT_EQ(State(701), 1);
  EXPECT_EQ(State(702), 0);  // object-only, while primitives are selected
  // The copy buffer holding primitives: paste, not linked paste.
  ASSERT_EQ(f->Copy(), 0);
  ASSERT_GT(CopyBuffer.CountPrim(), 0);
  APP_UpdateMenuMask(1);
  EXPECT_EQ(State(217), 1);
  EXPECT_EQ(State(218), 0);
  EXPECT_FALSE(Greyed(full_, 217));
  EXPECT_TRUE(Greyed(full_, 218));
}

TEST_F(MenuMask, UndoRedoSectionModeTurnedWindowAndGrid) {
  CAD_FileData* f = Project();
  CommandState.Command = &idle_;
  f->ClearUndo();
  f->SetUndoPending(1);
  f->SetUndo();  // marker 2
  APP_UpdateMenuMask(1);
  EXPECT_EQ(f->GetUndoMarker(), 2);
  EXPECT_EQ(State(211), 0);
  EXPECT_EQ(State(212), 0);  // marker and step counter equal
  f->SetUndoPending(1);
  f->SetUndo();  // marker 3
  APP_UpdateMenuMask(1);
  EXPECT_EQ(State(211), 1);
  EXPECT_FALSE(Greyed(full_, 211));
  ASSERT_EQ(f->Undo(), 0);
  APP_UpdateMenuMask(1);
  EXPECT_EQ(State(212), 1);
  // Without a running command both still work: the steps are there.
  CommandState.Command = nullptr;
  APP_UpdateMenuMask(1);
  EXPECT_EQ(State(211), 0);  // the marker is back at 2
  EXPECT_EQ(State(212), 1);
  ASSERT_EQ(f->Redo(), 0);
  APP_UpdateMenuMask(1);
  EXPECT_EQ(State(211), 1);
  EXPECT_EQ(State(212), 0);

  APP_SetBuildingDrawMode(532);
  APP_UpdateMenuMask(1);
  EXPECT_EQ(APP_GetBuildingDrawMode(), 2);
  EXPECT_EQ(State(541), 0);
  EXPECT_EQ(State(521), 1);
  APP_SetBuildingDrawMode(531);
  APP_UpdateMenuMask(1);
  EXPECT_EQ(State(541), 1);
  EXPECT_EQ(State(521), 0);

  for (int id : {106, 231, 234}) EXPECT_EQ(State(id), 1);
  CurWindow->SetDrawAngle(0.001);
  APP_UpdateMenuMask(1);
  for (int id : {106, 231, 234}) EXPECT_EQ(State(id), 0);
  CurWindow->SetDrawAngle(0.0);
  EXPECT_EQ(State(706), CurWindow->GetGrid() ? 1 : 0);
}

TEST_F(MenuMask, AcceleratorTextsAndTable) {
  ASSERT_EQ(APP_SetAccel(213, 3, 0x58), 0);
  EXPECT_EQ(Text(full_, 213), "切り取り(&X)\tShift+Ctrl+X");
  int flags = 0, key = 0;
  ASSERT_EQ(APP_GetAccel(213, &flags, &key), 0);
  EXPECT_EQ(flags, 3);
  EXPECT_EQ(key, 0x58);
  // Alt comes first; a key without a name shows the modifiers only.
  APP_SetAccel(214, ACCEL_ALT | ACCEL_CTRL, 'C');
  EXPECT_EQ(Text(full_, 214), "ｺﾋﾟｰ(&C)\tAlt+Ctrl+C");
  APP_SetAccel(214, 0, 0x0D);
  EXPECT_EQ(Text(full_, 214), "ｺﾋﾟｰ(&C)\t");
  // Key 0 removes the record and the tab part.
  APP_SetAccel(217, 1, 'V');
  APP_SetAccel(217, 1, 0);
  EXPECT_EQ(APP_GetAccel(217, &flags, &key), -1);
  EXPECT_EQ(Text(full_, 217), "貼り付け(&V)");
  EXPECT_EQ(APP_SetAccelMenuText(4999, 1, 'Z'), -1);
  // The window system's table has each record with its modifier flags.
  HACCEL table = APP_AcceleratorTable();
  ASSERT_NE(table, nullptr);
  std::vector<ACCEL> entries(CopyAcceleratorTableA(table, nullptr, 0));
  CopyAcceleratorTableA(table, entries.data(), static_cast<int>(entries.size()));
  // Beside them Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z undo and redo, when no record takes those keys.
  EXPECT_EQ(entries.size(), APP_AccelList().size() + 3);
  bool found = false;
  int undoKeys = 0;
  for (const ACCEL& a : entries) {
    if (a.cmd == 213) {
      found = true;
      EXPECT_EQ(a.fVirt, FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT);
      EXPECT_EQ(a.key, 0x58);
    }
    undoKeys += (a.cmd == 211 && a.key == 'Z' && a.fVirt == (FVIRTKEY | FNOINVERT | FCONTROL)) ||
                (a.cmd == 212 && a.key == 'Y' && a.fVirt == (FVIRTKEY | FNOINVERT | FCONTROL)) ||
                (a.cmd == 212 && a.key == 'Z' && a.fVirt == (FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT));
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(undoKeys, 3);
  // A key a person gave to another command stays that command's.
  APP_SetAccel(217, ACCEL_CTRL, 'Y');
  entries.assign(CopyAcceleratorTableA(APP_AcceleratorTable(), nullptr, 0), ACCEL{});
  CopyAcceleratorTableA(APP_AcceleratorTable(), entries.data(), static_cast<int>(entries.size()));
  EXPECT_EQ(entries.size(), APP_AccelList().size() + 2);
  for (const ACCEL& a : entries) {
    if (a.key == 'Y' && a.fVirt == (FVIRTKEY | FNOINVERT | FCONTROL)) {
      EXPECT_EQ(a.cmd, 217);
    }
  }
  APP_SetAccel(217, ACCEL_CTRL, 'V');
}

TEST_F(MenuMask, InitialAcceleratorsFillAnEmptyListAndRestoreTheKeys) {
  APP_ClearAccelList();
  EXPECT_EQ(APP_InitAccelerators(), 0);  // most commands have no item in this menu
  EXPECT_EQ(APP_AccelList().size(), 52u);
  EXPECT_EQ(Text(full_, 211), "ｕｎｄｏ\tCtrl+U");
  EXPECT_EQ(Text(full_, 903), "ﾚｲﾔBOX\tAlt+Q");
  // Filled before: only the eight key commands come back.
  APP_ClearAccelList();
  APP_SetAccel(211, 1, 'Z');
  APP_InitAccelerators();
  EXPECT_EQ(APP_AccelList().size(), 9u);
  EXPECT_EQ(APP_RestoreDefaultAccel(2002), 0);
  EXPECT_EQ(APP_RestoreDefaultAccel(4999), -1);
  EXPECT_EQ(APP_RestoreDefaultAccel(103), 1);
  int flags = 0, key = 0;
  ASSERT_EQ(APP_GetAccel(2005, &flags, &key), 0);
  EXPECT_EQ(flags, ACCEL_SHIFT);
  EXPECT_EQ(key, 0x09);
}

TEST_F(MenuMask, UpdateHandlerEnablesByTheRowAndNamesTheSaveItems) {
  HWND host = MakeHostWithView("MaskHost");
  ASSERT_NE(host, nullptr);
  Drain();
  APP_SetAccel(103, 1, 'S');
  CCmdUI ui;
  ui.m_hMenu = full_;
  int pos = -1;
  ui.m_hMenu = APP_FindMenuItem(full_, 103, &pos);
  ui.m_nIndex = static_cast<UINT>(pos);
  ui.m_nID = 103;
  APP_UpdateMenuMask(1);
  EXPECT_EQ(APP_UpdateCommandUI(&ui, 103), 1);
  EXPECT_EQ(Text(full_, 103), "上書き保存(&S)\tCtrl+S");
  // 393 stays greyed without a plug-in that places parts of other systems.
  CCmdUI parts;
  parts.m_hMenu = APP_FindMenuItem(full_, 391, &pos);
  parts.m_nIndex = static_cast<UINT>(pos);
  parts.m_nID = 393;
  EXPECT_EQ(APP_UpdateCommandUI(&parts, 393), 1);
  // The menu's parts placement, registered for the personal box's parts
  // buttons as the start-up does, is offered: it opens the parts library sheet.
  char empty[1] = "";
  CLI_AddCommand(391, 1, APP_PartsPlaceCommand, empty, empty, empty);
  APP_SetDesktopApplication(1);  // as the program runs: the whole menu
  ASSERT_EQ(APP_IsCommandBuilt(391), 1);
  CCmdUI place;
  place.m_hMenu = APP_FindMenuItem(full_, 391, &pos);
  place.m_nIndex = static_cast<UINT>(pos);
  place.m_nID = 391;
  ASSERT_NE(place.m_hMenu, nullptr);
  EnableMenuItem(place.m_hMenu, 391, MF_BYCOMMAND | MF_ENABLED);
  EXPECT_EQ(APP_UpdateCommandUI(&place, 391), 1);
  EXPECT_FALSE(GetMenuState(place.m_hMenu, 391, MF_BYCOMMAND) & MF_GRAYED);
  APP_SetDesktopApplication(0);
  // Nothing changes while a plug-in builds a shortcut menu.
  APP_ShortcutMenuBuilding = 1;
  EXPECT_EQ(APP_UpdateCommandUI(&ui, 103), 0);
  APP_ShortcutMenuBuilding = 0;
  DestroyWindow(host);
}

TEST_F(MenuMask, NumericFieldTakesOnlyNumberCharacters) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  CNumEdit field;
  ASSERT_TRUE(field.Attach(edit));
  for (char c : std::string("a-1.5x")) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
  SendMessageA(edit, WM_CHAR, 0x08, 0);  // backspace is dropped too
  char text[32] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "-1.5");
  EXPECT_TRUE(SendMessageA(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  DestroyWindow(edit);
}

TEST_F(MenuMask, BuildingModeMirrorAndLayerBoxChecks) {
  APP_SetBuildingDrawMode(532);
  // The menu's two items and the buttons follow the mode.
  EXPECT_EQ(ShellControl.IsMenuChecked(531), 0);
  EXPECT_EQ(ShellControl.IsMenuChecked(532), 1);
  EXPECT_EQ(APP_IsButtonChecked(532), 1);
  EXPECT_EQ(APP_IsButtonChecked(531), 0);
  APP_SetBuildingDrawMode(777);
  EXPECT_EQ(APP_GetBuildingDrawMode(), 2);
  APP_SetMirrorX(1);
  EXPECT_EQ(APP_IsMirrorX(), 1);
  EXPECT_EQ(APP_IsMirrorY(), 0);
  APP_SetMirrorX(0);
  EXPECT_EQ(APP_IsMirrorX(), 0);
  APP_SetLayerBoxCheck(0);
  EXPECT_EQ(ShellControl.IsMenuChecked(903), 1);
  APP_SetLayerBoxCheck(1);
  EXPECT_EQ(ShellControl.IsMenuChecked(903), 0);
}

}  // namespace
