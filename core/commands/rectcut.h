// Rectangle cut (215) and rectangle copy (216): two corners give a region
// whose elements go into the copy buffer, split at its border; the cut
// also takes them out of the drawing. Both clear the prim and object
// selections when they start and stay current for the next region. The
// cut's inset switch (F9) makes the region 0.1 smaller on every side, so
// that elements lying on the drawn border stay.
#pragma once

#include "core/commands/cmdsteps.h"

// The input of both: a new undo step without a selected prim or object
// and no corner at the start (and on Cancel), the first corner, the
// rectangle's rubber to the pointer; the right button on the second corner
// starts over.
class DRW_RegionInput : public DRW_StepInput {
 public:
  using DRW_StepInput::DRW_StepInput;
  int Start() override;
  int Abort() override { return m_command.Init(); }
  int Right() override;
  int Move(double x, double y) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

class CAD_RectCutComClass : public DRW_StepComClass, public DRW_RegionInput {
 public:
  CAD_RectCutComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int ShortCut(int item) override;

  int m_inset = 0;  // kept across restarts; changed by F9 alone
};

class CAD_RectCopyComClass : public DRW_StepComClass, public DRW_RegionInput {
 public:
  CAD_RectCopyComClass();
  int LButtonUp(double x, double y) override;
};

extern CAD_RectCutComClass RectCutCom;
extern CAD_RectCopyComClass RectCopyCom;
