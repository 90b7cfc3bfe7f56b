// Menu masking and accelerators: which commands of the main menu and the
// bars can be chosen at each moment, the File-menu texts, the keyboard
// accelerators of the commands (a list the user can change, shown in the
// menu texts and turned into the accelerator table the message loop
// translates with), and a few small switches of the main frame's command
// state (plan/section drawing mode, mirror buttons, layer-box check), the
// numeric entry field of the boxes and the look-up of the plug-ins'
// dialog-message hook.
//
// The mask table is built in; the plug-in command table lends its rows
// through APP_PluginMaskRows once the plug-in commands exist.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/user/window.h"

class CCmdUI;

// Mask bits.
enum APP_MaskBits : uint32_t {
  MASK_DEFAULT = 0x1,
  MASK_WINDOW = 0x2,
  MASK_WINDOW2 = 0x4,
  MASK_ANY_SELECTED = 0x8,
  MASK_GROUPS = 0x10,
  MASK_OBJECTS = 0x20,
  MASK_PRIMS = 0x40,
  MASK_POINTS = 0x80,
  MASK_BUFFER_ANY = 0x100,
  MASK_BUFFER_GROUPS = 0x200,
  MASK_BUFFER_OBJECTS = 0x400,
  MASK_BUFFER_PRIMS = 0x800,
  MASK_ANGLE = 0x2000,
  MASK_MIRROR = 0x4000,
  MASK_NEVER = 0x8000,
  MASK_NOT_SECTION = 0x10000,
  MASK_UNDO = 0x20000,
  MASK_REDO = 0x40000,
  MASK_EXTERNALS = 0x80000,
  MASK_SELECTED_OR_HIDDEN = 0x100000,
  MASK_UNTURNED = 0x200000,
  MASK_GRID = 0x40000000,
  MASK_SECTION_ONLY = 0x80000000,
};

struct CAD_CommandMaskStruct {
  int32_t State;  // 1 enabled, 0 greyed
  int32_t Id;
  uint32_t Mask;
};
// The built-in table: 313 rows and a closing row of id 0.
CAD_CommandMaskStruct* APP_CommandMaskTable();
constexpr int APP_COMMAND_MASK_ROWS = 313;
// Every built-in row's mask back to the table's own: the masks plug-ins set
// go with them at the shut-down (their rows stay where they are).
void APP_RestoreCommandMasks();
// The mask of a built-in row (the first with the id); false when none.
CAD_CommandMaskStruct* APP_FindMaskRow(int id);

// A row of the plug-in command table as the masking sees it.
struct APP_PluginMaskRow {
  int32_t* State;
  int32_t Id;
  uint32_t Mask;
};
// Set by the plug-in command table; null while there is none.
extern std::vector<APP_PluginMaskRow> (*APP_PluginMaskRows)();
// Non-zero while a plug-in builds a shortcut menu (the update handler then
// changes nothing).
extern int32_t APP_ShortcutMenuBuilding;

// The menu the masking and the accelerator texts work on: the shell's main
// menu, else the main window's.
HMENU APP_MaskMenu();

// 0: every row back to its default; otherwise the state is evaluated.
void APP_UpdateMenuMask(int full);
// The splash runner of the start-up ("InitialBitmap" on): starts the splash
// program of the plug-in folder, waits for nothing and ends at once.
void APP_SplashThread();
// The update handler of every command id of the main frame; 1 when it set
// the item.
int APP_UpdateCommandUI(CCmdUI* ui, int id);

// Building drawing mode: 1 plan (531), 2 section (532); 0 before either.
// The building drawing mode (buildmode.h): 0, 1 plan or 2 section drawing.
int APP_GetBuildingDrawMode();
void APP_SetMirrorX(int pressed);
void APP_SetMirrorY(int pressed);
int APP_IsMirrorX();
int APP_IsMirrorY();
void APP_SetLayerBoxCheck(int off);

// ----- Accelerators -----
struct CAD_AccelStruct {
  uint16_t Id;
  uint16_t Flags;  // 1 Ctrl, 2 Shift, 4 Alt
  uint16_t Key;    // virtual key
};
constexpr uint16_t ACCEL_CTRL = 1, ACCEL_SHIFT = 2, ACCEL_ALT = 4;
const std::vector<CAD_AccelStruct>& APP_AccelList();
// Empties the list (start-up of a run in the same process).
void APP_ClearAccelList();
int APP_InitAccelerators();
int APP_RestoreDefaultAccel(int id);
int APP_GetAccel(int id, int* flags, int* key);
int APP_SetAccel(int id, int flags, int key);
int APP_SetAccelMenuText(int id, int flags, int key);
// The text after a menu item's tab for the keys ("" for key 0).
void APP_AccelText(int flags, int key, char* out, size_t outSize);
void APP_BuildAcceleratorTable();
// The table the message loop translates with (null before the first build).
HACCEL APP_AcceleratorTable();
// Translates a message for the main window; 1 when it became a command.
int APP_TranslateAccelerator(MSG* msg);

// ----- Numeric entry field -----
// Whether a character may be typed into a numeric field (digits, ".", "-", "+").
bool APP_NumEditAccepts(unsigned ch);
// Makes an edit control a numeric entry field.
class CNumEdit {
 public:
  // Subclasses the control; false when it has no window procedure.
  bool Attach(HWND edit);
  HWND m_hWnd = nullptr;
};

// ----- Dialog-message hook of the plug-ins -----
using APP_DialogMessageHook = int (*)();
void APP_FindDialogMessageHook();
APP_DialogMessageHook APP_GetDialogMessageHook();

// The interface's calls: a key bound to a command (Alt, Shift and Ctrl as
// switches; key 0 removes the binding) and read back (-1 without one, the
// outputs untouched); the menus masked anew, first as without a window.
int CLI_SetAccelKey(unsigned id, int alt, int shift, int ctrl, unsigned key);
int CLI_GetAccelKey(unsigned id, int* alt, int* shift, int* ctrl, unsigned* key);
void CLI_ResetMenuMask();
