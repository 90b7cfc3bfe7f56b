// The dialogs over the plans and layers of the current project: the plan
// and layer editing dialog "SET_LAYER" (command 713), the modeless layer box
// "LAYERBOX_DLG" (command 903) and the layer list (template 180, command
// 911). Each shows the plans of the project and the layers of one plan with
// their modes in the current window, and sets those modes.
#pragma once

#include "platform/base/wintypes.h"

class C_DIALOG;
class C_DIALOGBOX;

// Runs the plan and layer editing dialog modally.
int DLG_EditPlanLayer();
C_DIALOGBOX& PlanLayerDialog();

// The layer box: open while it has a window. The toggle closes an open box
// and opens a closed one; its mail 3 refills it, mail 4 (the last drawing
// window closed) closes it.
void DLG_ToggleLayerBox();
int DLG_LayerBoxOpen();
// Refills the layer list for the plan while the box is open.
void DLG_LayerBoxRefillPlan(short planId);
C_DIALOG& LayerBoxDialog();

// Runs the layer list modally.
int DLG_LayerList();
C_DIALOGBOX& LayerListDialog();
// The layer list's own paint of the preview box of a row of the page shown
// (for measuring it against a page move).
void DLG_PaintLayerPreview(HWND dlg, int row, HDC dc, const RECT& box);

// Layer box mail words.
constexpr int kLayerBoxRefresh = 3;
constexpr int kLayerBoxLastWindowClosed = 4;
