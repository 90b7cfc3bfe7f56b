// Corner rounding (id 227): joins two lines with an arc of the command's
// radius. The radius is the one value of the settings section "角処理/丸め"
// and of its block in the parameter sets (kept by the parameter store); the
// command object exists so that the edit dispatcher can make it current with
// the editing state; the picking of the lines comes with the command itself.
#pragma once

#include "core/commands/drawcom.h"

class CAD_RoundComClass : public CAD_DrawComClass {
 public:
  // The radius as the settings keep it.
  double Radius() const;
};

extern CAD_RoundComClass RoundCom;
