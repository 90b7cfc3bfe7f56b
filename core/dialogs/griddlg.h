// The grid edit dialog and the command that runs while it is open: the user
// sets the main grid's shape, pitch and origin of the current window, each
// click in the drawing moves the origin and previews the grid, OK keeps the
// settings (and stores them as the default under "Grid" in "Tkmd.ini"),
// Cancel puts back the grid of the moment the dialog opened.
#pragma once

#include <cstdint>

#include "core/api/drawcom.h"

class C_DIALOG;

// Started by the grid-set command (705) as an interrupting command.
class CAD_GridOriginComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int Cancel() override;
  // A clicked (or typed) point: the new origin; 0 when the grid was set,
  // 1 when a pitch below 1 mm kept it as it was.
  int LButtonUp(double x, double y) override;
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int StartCommand(char* param) override;
  int EndCommand() override;
};

extern CAD_GridOriginComClass GridOriginCommand;
// The modeless dialog "GRIDEDIT".
C_DIALOG& GridEditDialog();

// The grid setting's key in the settings file "Tkmd.ini" and its text,
// "%d,%f,%f,%f,%f": shape index 0 lines or 1 dots, pitch x and y, origin x
// and y.
constexpr const char* kGridSection = "その他";
constexpr const char* kGridKey = "Grid";
