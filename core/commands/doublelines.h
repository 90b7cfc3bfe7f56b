// Double lines ("Ｗ線"): two parallel lines at the width apart, centred on
// the drawn line, stored as wide-line elements (the two edges of each
// segment in turn). 321 draws one segment, 322 a chain whose corners are
// mitred: each side line runs to its meeting with the next one. Side 1 is
// the right-hand side in the drawing direction, side 2 the left. The width
// is the commands' saved setting ("interval" of "Ｗ線" and "Ｗ線連続").
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "core/commands/polygons.h"

class CAD_WLine2PntComClass : public DRW_StepComClass {
 public:
  CAD_WLine2PntComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_sx = 0, m_sy = 0, m_ex = 0, m_ey = 0;
  // The width, kept with the command settings.
  static double& Width();
};

class CAD_WLineContComClass : public DRW_StepComClass {
 public:
  CAD_WLineContComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int BackSpace(double x, double y) override { return DropPoint(&m_count, 1, false, x, y); }
  int Term() override;

  DRW_PointBuffer m_centre, m_side1, m_side2;
  int32_t m_count = 0;
  static double& Width();

 private:
  void Insert();
};

// The side array's point n-1 moved to where the line through its points
// n-2 and n-1 meets the line a-b (a mitre), unless they are parallel.
void DRW_WLineCornerJoin(const DRW_PointBuffer& side, int n, double ax, double ay, double bx, double by, double* cx,
                         double* cy);

// Whether the new centre point p may follow the centre's points n-2 and
// n-1: 0 (refused) when the new segment turns back into the band of twice
// the width around the previous one, else 1.
int DRW_WLineCornerCheck(const DRW_PointBuffer& centre, int n, double width, double px, double py);

extern CAD_WLine2PntComClass WLine2PntCom;
extern CAD_WLineContComClass WLineContCom;
