// The tangent lines: from a point to its tangent point on a circle or arc
// (315), and a common tangent of two circles or arcs (316). One object
// serves both ids and tells them apart by its Id. Arcs are kept running
// counter-clockwise (a clockwise one has its ends swapped).
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "platform/base/wintypes.h"

class CAD_TangentLineComClass : public DRW_StepComClass {
 public:
  CAD_TangentLineComClass() { m_repaintOnRestart = true; }
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  struct Arc {
    double cx = 0, cy = 0, r = 0, start = 0, end = 0, sweep = 0;
  };
  double m_line[4] = {};
  LONG m_prim1 = -1, m_prim2 = -1;
  Arc m_arc1, m_arc2;
  double m_ax[4] = {}, m_ay[4] = {}, m_bx[4] = {}, m_by[4] = {};  // 315: T1, T2 in m_ax, m_ay
  int32_t m_count = 0;
  int32_t& m_state = m_step;

 private:
  bool TwoCircles() const { return Id() == 316; }
  // The scanned element as a counter-clockwise arc; false for other kinds.
  static bool TakeArc(char kind, const double* v, Arc* arc);
  void MarkArc(const Arc& a);
  // The line the pointer chooses in state 2.
  void Choose(double x, double y);
};

extern CAD_TangentLineComClass TangentLineCom;
