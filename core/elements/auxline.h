// The auxiliary line: an element holding one line, between two points or
// parallel to a picked line at the offset, on the cursor's side.
#pragma once

#include "core/commands/cmdsteps.h"

class CAD_AuxLineComClass : public DRW_StepComClass {
 public:
  CAD_AuxLineComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int Tab(double x, double y) override;
  void SetParam(double* values) override;
  int GetParam(double* values) override;
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0, m_previous = 500;
  double m_base[4] = {}, m_baseLength = 0;

 private:
  bool OffsetMode();
  void Insert();
};

extern CAD_AuxLineComClass AuxLineCom;
