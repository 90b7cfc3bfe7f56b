// Line extension (224): one end of a line, double line, arc, elliptic arc
// or spline dragged to a new place. A line keeps its direction (its end
// slides along it, following the pointer's x on a flat line and its y on a
// steep one), an arc or elliptic arc its curve, a spline's end follows the
// pointer freely; the second click writes the prim anew. An element that
// would vanish takes its prim with it. One extension is one undo step.
#pragma once

#include <vector>

#include "core/commands/cmdsteps.h"
#include "core/commands/wideline.h"
#include "platform/base/wintypes.h"

class CAD_ExtendComClass : public DRW_StepComClass {
 public:
  CAD_ExtendComClass();
  int Init() override;
  int BackSpace(double, double) override { return Init(); }
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double, double) override { return 0; }
  int ParamMask(int* flags) override;
  // Whether a picked element of the kind is one edge of a pair: *first is 1
  // for lines and double lines; a double line's even element is its pair's
  // first edge (1), the odd one after it the second (2); 0 for other kinds.
  static int PairIndex(char kind, LONG element, int* first);

  char m_kind = 0;
  int m_movingEnd = 0;  // 0 the start moves, 1 the far end
  int m_steep = 0;
  int m_arcMode = 0;
  int m_fan = 0;
  LONG m_prim = -1, m_element = -1;
  double m_data[7] = {};
  double m_fixed[2] = {}, m_moving[2] = {}, m_new[2] = {};
  // Arcs and elliptic arcs: the new start, end and sweep; the shown values.
  double m_start = 0, m_end = 0, m_sweep = 0;
  double m_shown[4] = {};
  // Double lines: the prim's chain and the segment whose end moves.
  std::vector<EDT_WideSegment> m_chain;
  size_t m_centre = 0;
  // Splines: the points, and the one left out (-2 none).
  std::vector<double> m_x, m_y;
  int m_dropped = -2;

 private:
  int PrepareLine(double x, double y);
  int PrepareWide(double x, double y);
  // The moving and the fixed end of the segment v (x1, y1, x2, y2) by
  // m_movingEnd, and its steepness; -1 for a segment without length.
  int TakeEnds(const double* v);
  int PrepareArc(double x, double y);
  int PrepareEllipseArc(double x, double y);
  int PrepareSpline();
  void Apply();
  double Tolerance() const;
};

extern CAD_ExtendComClass ExtendCom;
