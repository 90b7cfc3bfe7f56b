// Prim decomposition (240): the prims collected by clicks or rectangles are
// split at the finish into one prim per element, each keeping the source's
// layer, object, group and styles. The spline's points stay together, and
// so do the two edges of each double-line segment. The whole decomposition
// is one undo step; Back Space takes back the last pick whole.
#pragma once

#include <vector>

#include "core/commands/cmdsteps.h"
#include "platform/base/wintypes.h"

class CAD_DecomposeComClass : public DRW_StepComClass {
 public:
  CAD_DecomposeComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int ShortCut(int item) override;
  int Term() override;
  int Tab(double, double) override { return 0; }
  int Return(double, double) override { return 0; }

  // Splits one prim; the number of prims made.
  static LONG Split(LONG prim);

  std::vector<LONG> m_prims;  // collected, each once
  std::vector<LONG> m_picks;  // the pick that brought each
  int m_mode = 0;             // 0 by element, 1 by rectangle; lasts across runs
  int m_pick = 0;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;

 private:
  void SetMode(int mode);
  std::vector<char> m_listed;  // by prim index
};

extern CAD_DecomposeComClass DecomposeCom;
