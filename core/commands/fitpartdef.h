// Fitting-part definition (127): on a placed part the user draws the
// opening frame as a rectangle, then any further base points; the finish
// button writes into the part one prim holding the frame (four closed lines
// in line style 14) and one point prim per base point, so that a later
// placement fits the part into walls.
#pragma once

#include <vector>

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

class CAD_FitPartDefComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int Term() override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int CreateFrame();

  struct Point {
    double X = 0, Y = 0;
  };
  int m_step = 0;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  std::vector<Point> m_points;
  LONG m_part = -1;
};

extern CAD_FitPartDefComClass FitPartDefCom;

// 1 when the project shown in the drawing view is a parts file (.KMP).
int PARTS_IsPartsFileActive();
