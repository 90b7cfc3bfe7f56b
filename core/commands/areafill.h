// The one-point area fill (416): a click on an element that bounds a
// closed area fills that area with a new prim of its outline, in the
// current colour or, while the system bar's colour box shows its gradation
// entry, with the gradation of the gradation settings.
#pragma once

#include "core/commands/drawcom.h"

class CAD_OnePointFillComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int LButtonUp(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
};

extern CAD_OnePointFillComClass OnePointFillCom;
