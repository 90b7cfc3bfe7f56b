// The auxiliary line: an element holding one line, between two points or
// parallel to a picked line at the offset, on the cursor's side.
#pragma once

#include "core/elements/axes.h"

class CAD_AuxLineComClass : public ELM_OffsetPickComClass {
 public:
  CAD_AuxLineComClass();
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int RButtonDown(double x, double y) override;

 private:
  void Insert();
};

extern CAD_AuxLineComClass AuxLineCom;
