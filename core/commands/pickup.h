// The pick-up commands of the settings menu: each takes something from the
// element the user clicks and makes it current, as an interrupting command,
// so the running command stays current underneath and goes on afterwards.
// Each ends itself after one pick (a click that finds nothing keeps 716 and
// 717 waiting); the right button ends it without a pick.
#pragma once

#include "core/api/drawcom.h"

class CAD_PickUpComClass : public CAD_DrawComClass {
 public:
  // The point cursor and the command's prompt.
  int Init() override;
  int RButtonDown(double x, double y) override;
  // Ends the interruption; the interrupted command continues.
  int Cancel() override;
};

// 716: the element's line style, colour, font and hatch pattern become current.
class CAD_AttrPickComClass : public CAD_PickUpComClass {
 public:
  int LButtonUp(double x, double y) override;
};

// 717: the element's layer (by its name in the current plan) becomes the
// drawing layer.
class CAD_LayerPickComClass : public CAD_PickUpComClass {
 public:
  int LButtonUp(double x, double y) override;
};

// 718 and 719: the direction of a line-like element is handed to the running
// command as its angle.
class CAD_AnglePickComClass : public CAD_PickUpComClass {
 public:
  int LButtonUp(double x, double y) override;
};

extern CAD_AttrPickComClass AttrPickCom;
extern CAD_LayerPickComClass LayerPickCom;
extern CAD_AnglePickComClass AnglePickCom;

// The pick-up command of a menu id (716 to 719), null for any other id.
CAD_DrawComClass* EDT_PickUpCommand(int id);
