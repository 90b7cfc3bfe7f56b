// The one-point area fill (416): a click on an element that bounds a
// closed area fills that area with a new prim of its outline, in the
// current colour or, while the system bar's colour box shows its gradation
// entry, with the gradation of the gradation settings.
#pragma once

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

// The input of the commands of one click on a prim (the one-point fill,
// the hatching or fill of a picked prim and its removal): the start opens
// an undo step, drops the selected prims and shows the point cursor and
// the command's prompt; the right button starts over.
class DRW_PrimPickInput : public CAD_DrawComClass {
 public:
  int Init() override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }

 protected:
  virtual DWORD StartPrompt() const = 0;
  // The prim and element at the click: 1 found, 0 none, -1 several (the
  // scan marked the first).
  static LONG Scan(double x, double y, LONG* prim, LONG* element);
};

class CAD_OnePointFillComClass : public DRW_PrimPickInput {
 public:
  int LButtonUp(double x, double y) override;

 protected:
  DWORD StartPrompt() const override { return 2350; }
};

extern CAD_OnePointFillComClass OnePointFillCom;
