// The line commands that take their geometry from clicked or typed points:
// the two-point line (311), the continuous line of up to 999 points in one
// prim (312) and the infinite line through two points (323).
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "core/commands/polygons.h"

// Points closer than this in both coordinates are the same point.
constexpr double kSamePoint = 1e-10;

// Opens a figure on the drawing layer: current layer, no object (or the
// selected one), a new prim with the current colour and line style. false
// when a step failed; then nothing is to be drawn.
bool DRW_BeginFigure();

class CAD_TwoPointLineComClass : public DRW_StepComClass {
 public:
  CAD_TwoPointLineComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  int32_t& m_count = m_step;  // points taken
};

class CAD_PolyLineComClass : public DRW_StepComClass {
 public:
  static constexpr int kMaxPoints = 999;
  static constexpr unsigned kMemorySize = 20000;

  CAD_PolyLineComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Term() override;
  int BackSpace(double x, double y) override { return DropPoint(&m_count, 1, true, x, y); }

  int32_t m_count = 0;
  DRW_PointBuffer m_points;
  void Point(int i, double* x, double* y) const { m_points.Get(i, x, y); }

 private:
  void Insert();
};

class CAD_InfiniteLineComClass : public DRW_StepComClass {
 public:
  CAD_InfiniteLineComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  int32_t& m_count = m_step;  // points taken
};

extern CAD_TwoPointLineComClass TwoPointLineCom;
extern CAD_PolyLineComClass PolyLineCom;
extern CAD_InfiniteLineComClass InfiniteLineCom;
