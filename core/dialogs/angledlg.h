// The angle command: sets the paper angle of the current window (715) or the
// fixed angle of the cursor constraint (1342), typed in a small modeless
// dialog or taken from a line clicked while the dialog is open.
#pragma once

#include "core/api/drawcom.h"

class C_DIALOG;

class CAD_AngleComClass : public CAD_DrawComClass {
 public:
  // Opens the dialog of the command's id, the point cursor and prompt 1140.
  int Init() override;
  // Restores the cursor, ends the active state and closes the dialog.
  int Cancel() override;
  // Takes the angle of the line, wide line or ray at the point (1141 otherwise).
  int LButtonUp(double x, double y) override;
  int Return(double x, double y) override { return LButtonUp(x, y); }
};

extern CAD_AngleComClass AngleCom;

// For tests: the fixed-angle (1342) and paper-angle (715) dialogs.
C_DIALOG& FixedAngleDialog();
C_DIALOG& PaperAngleDialog();
