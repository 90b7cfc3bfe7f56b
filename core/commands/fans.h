// Fans (circular sectors), one closed prim each: the radius to the start,
// the arc and the radius back, with the current colour, line style and
// fill pattern. The quarter and half fans (347, 348; one object, told
// apart by Id) and the fan by angle (420) take a centre and a point that
// gives the radius and the start direction; their sweep is 90, 180 or the
// typed angle, counter-clockwise for a positive one.
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "core/commands/shapes.h"
#include "platform/base/wintypes.h"

// Inserts the fan on the drawing layer: the sweep (degrees) brought within
// 360, the end angle start + sweep brought within 0 to 2π; the sweep keeps
// its sign. Angles in degrees.
void DRW_InsertFan(double cx, double cy, double radius, double startDeg, double sweepDeg);

// The fan by angle (420): a centre and a point that gives the radius and
// the start direction, the sweep typed; the angle buttons set the sweep,
// Tab and Return take the typed figure.
// The input of both it and the quarter and half fans: a centre, then a
// radius point that gives the start direction, at the sweep. The end is in
// radians, the working value of the rubber.
class DRW_FanAngleInput : public DRW_StepInput, public DRW_SweepFigure {
 public:
  using DRW_StepInput::DRW_StepInput;
  int Click(double x, double y) override;
  int Move(double x, double y) override;
  void Show() override;  // the rubber
  void Make() override;

  // The message of a radius point on the centre.
  DWORD m_onCentre = 1962;
};

// The sweep starts at 90.
class CAD_FanAngleComClass : public DRW_StepComClass, public DRW_FanAngleInput {
 public:
  CAD_FanAngleComClass();
};

// The quarter and half fans (347, 348; one object, told apart by Id): the
// fan by angle with the sweep fixed at 90 or 180 and its own messages; the
// angle buttons set the start direction.
class CAD_QuarterHalfFanComClass : public DRW_StepComClass, public DRW_FanAngleInput {
 public:
  CAD_QuarterHalfFanComClass();
  int Init() override;
};

// The fan by centre, start point and end point (421): the end point gives
// the end direction; counter-clockwise unless F9 switched it. Tab and
// Return take the typed figure.
class CAD_Fan2PntComClass : public DRW_StepComClass, public DRW_SweepInput {
 public:
  CAD_Fan2PntComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Init() override;

  double m_sx = 0, m_sy = 0;
  int32_t m_ccw = 1;

 private:
  void EndAt(double x, double y);
};

// The fan by its start point, its end point and a point on its arc (422):
// clockwise when that point lies left of the line from start to end. Tab
// and Return take the typed figure (Tab's first point the start point,
// Return's the centre).
class CAD_Fan3PntComClass : public DRW_StepComClass, public DRW_SweepInput {
 public:
  CAD_Fan3PntComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

 private:
  // The arc through both points and p; false (radius 0) when there is none.
  bool Through(double x, double y);
};

extern CAD_QuarterHalfFanComClass QuarterHalfFanCom;
extern CAD_Fan2PntComClass Fan2PntCom;
extern CAD_Fan3PntComClass Fan3PntCom;
extern CAD_FanAngleComClass FanAngleCom;
