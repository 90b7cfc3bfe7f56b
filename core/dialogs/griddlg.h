// The grid edit dialog and the command that runs while it is open: the user
// sets the main grid's shape, pitch and origin of the current window, each
// click in the drawing moves the origin and previews the grid, OK keeps the
// settings (and stores them as the default under "Grid" in "Tkmd.ini"),
// Cancel puts back the grid of the moment the dialog opened.
#pragma once

#include <cstdint>

class C_DIALOG;

// The operations the command framework calls on a drawing command.
class CAD_GridOriginComClass {
 public:
  virtual ~CAD_GridOriginComClass() = default;
  virtual int Init();
  virtual int Cancel();
  // A clicked (or typed) point: the new origin; 0 when the grid was set,
  // 1 when a pitch below 1 mm kept it as it was.
  virtual int LButtonUp(double x, double y);
  virtual int Return(double x, double y) { return LButtonUp(x, y); }
  virtual int StartCommand();
  virtual int EndCommand();
};

extern CAD_GridOriginComClass GridOriginCommand;
// The modeless dialog "GRIDEDIT".
C_DIALOG& GridEditDialog();

// The grid setting's key and its text, "%d,%f,%f,%f,%f": shape index 0
// lines or 1 dots, pitch x and y, origin x and y.
constexpr const char* kGridSection = "その他";
constexpr const char* kGridKey = "Grid";
constexpr const char* kGridProfile = "Tkmd.ini";
