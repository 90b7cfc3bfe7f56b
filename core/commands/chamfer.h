// Corner chamfer (226): two picked lines are trimmed or extended to their
// crossing and shortened there by the command's distance; a straight
// segment joins the two new ends. The click on each line tells the part
// that stays. The distance is the one value of the settings section
// "角処理/角取り" and of its block in the parameter sets (kept by the
// parameter store). One confirmed chamfer is one undo step.
#pragma once

#include "core/commands/cmdsteps.h"
#include "core/commands/rounding.h"
#include "platform/base/wintypes.h"

class CAD_ChamferComClass : public DRW_StepComClass, public EDT_CornerInput {
 public:
  CAD_ChamferComClass();
  double Distance() const;

  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;

  double m_builtDistance = 0;
  double m_p[2] = {}, m_q[2] = {};  // the new ends: the chamfer runs from p to q

 private:
  bool Construct();
  void ShowExtensions();
  void Apply();
};

extern CAD_ChamferComClass ChamferCom;
