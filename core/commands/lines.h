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

// A figure of two points, the input of the line and the infinite line:
// the first point, then the second, refused on the first (a message, or
// an error text), else the figure drawn at once and the command started
// over; the rubber runs from the first point to the pointer.
class DRW_TwoPointInput : public DRW_StepInput {
 public:
  using Segment = LONG (*)(double x1, double y1, double x2, double y2);
  using Rubber = void (*)(double x1, double y1, double x2, double y2, double scale);
  DRW_TwoPointInput(DRW_StepComClass* command, Segment draw, Rubber rubber, DRW_Say samePoint);
  int Start() override;
  int Click(double x, double y) override;
  int Move(double x, double y) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  int32_t& m_count = m_command.m_step;  // points taken

 private:
  Segment m_draw;
  Rubber m_rubber;
  DRW_Say m_samePoint;
};

class CAD_TwoPointLineComClass : public DRW_StepComClass, public DRW_TwoPointInput {
 public:
  CAD_TwoPointLineComClass();
};

class CAD_PolyLineComClass : public DRW_StepComClass {
 public:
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

class CAD_InfiniteLineComClass : public DRW_StepComClass, public DRW_TwoPointInput {
 public:
  CAD_InfiniteLineComClass();
};

extern CAD_TwoPointLineComClass TwoPointLineCom;
extern CAD_PolyLineComClass PolyLineCom;
extern CAD_InfiniteLineComClass InfiniteLineCom;
