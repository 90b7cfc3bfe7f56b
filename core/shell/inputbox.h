// What the shell control does with the main frame's boxes and menus besides
// the prompt and error lines: the zone hints of the navigation frame, the
// positioning box (typed coordinates and distances from the fixed point),
// the parameter box of the running command, the keyboard focus among their
// ten fields, the checked and enabled commands of the main menu and the
// bars, and three file utilities.
//
// The boxes are windows whose fields are child controls by their ids; the
// frame names them (and the main menu) in APP_ShellBars when it makes them.
// Until then, or without them, these operations do nothing.
#pragma once

#include "platform/base/wintypes.h"

// Field and label ids of the two boxes.
enum APP_InputBoxIds : int {
  IDC_POS_LABEL_X = 1601,    // labels 1601..1604 of the positioning box
  IDC_PARAM_LABEL_1 = 1605,  // labels 1605..1610 of the parameter box
  IDC_POS_X = 1621,
  IDC_POS_Y = 1622,
  IDC_POS_DX = 1623,
  IDC_POS_DY = 1624,
  IDC_PARAM_1 = 1625,  // fields 1625..1630
};
constexpr int APP_PARAM_COUNT = 6;
constexpr int APP_INPUT_FIELDS = 10;  // the focus order: four position fields, six parameters
constexpr int APP_PARAM_LABEL_MAX = 15;

struct APP_ShellBarsRec {
  HMENU mainMenu = nullptr;
  HWND positionBox = nullptr;
  HWND paramBox = nullptr;
  // The window that holds the plan and layer boxes (combos 1635, 1636).
  HWND planLayerBar = nullptr;
};
extern APP_ShellBarsRec APP_ShellBars;

// The field where the focus goes when it leaves the last one (0..9).
extern int32_t APP_ParamStartField;
// The six parameter labels as SetParamLabels kept them.
extern char APP_ParamLabels[APP_PARAM_COUNT][APP_PARAM_LABEL_MAX + 1];

// The buttons of the main bar, the coordinate box and the personal box
// follow CheckCommand; 1 when the button of the id is checked.
int APP_IsButtonChecked(int id);

// Closes the input method of the window with the keyboard focus.
void APP_CloseInputMethod();
