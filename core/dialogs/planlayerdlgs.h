// The dialogs that the plan and layer editing dialog opens: a plan made or
// changed with its paper ("CREATE_PLAN2"), a layer made or changed with its
// scale and origin ("CREATE_LAYER2"), a layer shared with another plan
// ("COMMON_LAYER"), and a layer's prims copied onto another layer
// ("COPY_LAYER"). Each handler first makes the active window's project
// current and does nothing without one.
#pragma once

#include "platform/base/wintypes.h"

class C_DIALOGBOX;

// What the opener hands the plan dialog and gets back.
struct PlanDialogRequest {
  int Create = 0;    // non-zero: a new plan
  int Accepted = 0;  // 1 after OK, 0 after Cancel or a frame close
  short PlanId = 0;  // in: the plan to change; out: the plan made or changed
};
extern PlanDialogRequest PlanRequest;

// What the opener hands the layer and the sharing dialogs.
struct LayerDialogRequest {
  int Create = 0;
  int Accepted = 0;
  short PlanId = 0;
  char LayerName[61] = {};  // the layer to change or to share
};
extern LayerDialogRequest LayerRequest;

// Runs each dialog modally; the accepted flag is reset first, so that a
// frame close counts as Cancel.
int DLG_RunPlanDialog();
int DLG_RunLayerDialog();
int DLG_RunCommonLayerDialog();
void DLG_RunCopyLayerDialog();

// The paper of a plan or layer: 0 the project's own (0 x 0), 1 to 12 the
// rows of the paper table; width and length swapped unless portrait (1).
// 1 for a paper of the table or 0, else 0 with 0 x 0.
int DLG_GetPaperSize(int paper, int orientation, double* width, double* length);

C_DIALOGBOX& PlanDialog();
C_DIALOGBOX& LayerDialog();
C_DIALOGBOX& CommonLayerDialog();
C_DIALOGBOX& CopyLayerDialog();
