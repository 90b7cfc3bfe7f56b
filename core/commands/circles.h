// The circle commands: by centre and radius point (341), by two points on a
// diameter (342) and through three points (343). Each inserts one circle
// prim with the current colour, line style and fill pattern; the radius of
// the last circle carries over to the next figure while the program runs
// (nothing is written to the settings file).
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "core/commands/shapes.h"

// Tab and Return take the typed figure.
class CAD_CircleRadiusComClass : public DRW_StepComClass, public DRW_CircleFigure {
 public:
  CAD_CircleRadiusComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

 private:
  void ShowFigure() override;
  void MakeFigure() override;
};

class CAD_CircleDiameterComClass : public DRW_StepComClass, public DRW_CircleFigure {
 public:
  CAD_CircleDiameterComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_x1 = 0, m_y1 = 0;
};

class CAD_Circle3PntComClass : public DRW_StepComClass, public DRW_CircleFigure {
 public:
  CAD_Circle3PntComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_x1 = 0, m_y1 = 0;
  double m_x2 = 0, m_y2 = 0;
};

extern CAD_CircleRadiusComClass CircleRadiusCom;
extern CAD_CircleDiameterComClass CircleDiameterCom;
extern CAD_Circle3PntComClass Circle3PntCom;

// Inserts the circle on the drawing layer with the current colour, line
// style and pattern; nothing when a step fails or the radius records
// nothing.
void DRW_InsertCircle(double cx, double cy, double r);
