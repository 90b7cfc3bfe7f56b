// Fans (circular sectors), one closed prim each: the radius to the start,
// the arc and the radius back, with the current colour, line style and
// fill pattern. The quarter and half fans (347, 348; one object, told
// apart by Id) and the fan by angle (420) take a centre and a point that
// gives the radius and the start direction; their sweep is 90, 180 or the
// typed angle, counter-clockwise for a positive one.
#pragma once

#include <cstdint>

#include "core/commands/drawcom.h"
#include "platform/base/wintypes.h"

// Inserts the fan on the drawing layer: the sweep (degrees) brought within
// 360, the end angle start + sweep brought within 0 to 2π; the sweep keeps
// its sign. Angles in degrees.
void DRW_InsertFan(double cx, double cy, double radius, double startDeg, double sweepDeg);

class DRW_CentreFanInput : public CAD_DrawComClass {
 public:
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int BackSpace(double, double) override {
    if (m_step != 0) Init();
    return 0;
  }
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  int UseAngle() override { return 1; }

  double m_cx = 0, m_cy = 0;
  double m_radius = 0;
  double m_sweep = 90;  // degrees
  double m_start = 0;   // degrees
  double m_end = 0;     // radians, the working value of the rubber
  int32_t m_step = 0;

 protected:
  enum { kCentre, kRadiusPoint, kOnCentre, kNoRadius };
  virtual DWORD Message(int which) const = 0;
  // The typed sweep is refused when it is zero (420 only).
  virtual bool SweepRefused() const { return false; }
  void Restart();
  void Rubber();
  int Insert();
};

class CAD_QuarterHalfFanComClass : public DRW_CentreFanInput {
 public:
  int Init() override;
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;
  // The preset angle is the start direction.
  void SetAngle(double degrees) override { m_start = degrees; }

 protected:
  DWORD Message(int which) const override { return (Id() == 348 ? 1630 : 1620) + which; }
};

class CAD_FanAngleComClass : public DRW_CentreFanInput {
 public:
  int Init() override;
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;
  // The preset angle is the sweep.
  void SetAngle(double degrees) override { m_sweep = degrees; }

 protected:
  DWORD Message(int which) const override;
  bool SweepRefused() const override;
};

// The fan by centre, start point and end point (421): the end point gives
// the end direction; counter-clockwise unless F9 switched it.
class CAD_Fan2PntComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int BackSpace(double x, double y) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  int ShortCut(int item) override;
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;

  double m_cx = 0, m_cy = 0, m_sx = 0, m_sy = 0;
  double m_radius = 0;
  double m_sweep = 0, m_start = 0, m_end = 0;  // degrees
  int32_t m_ccw = 1;
  int32_t m_step = 0;

 private:
  void EndAt(double x, double y);
  bool NoSweep() const;
  int Insert();
};

// The fan by its start point, its end point and a point on its arc (422):
// clockwise when that point lies left of the line from start to end.
class CAD_Fan3PntComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int BackSpace(double x, double y) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  int ParamList(char** labels) override;
  int ParamMask(int* flags) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;

  double m_cx = 0, m_cy = 0, m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  double m_radius = 0;
  double m_sweep = 0, m_start = 0, m_end = 0;  // degrees
  int32_t m_step = 0;

 private:
  // The arc through both points and p; false (radius 0) when there is none.
  bool Through(double x, double y);
  bool NoSweep() const;
  int Insert();
};

extern CAD_QuarterHalfFanComClass QuarterHalfFanCom;
extern CAD_Fan2PntComClass Fan2PntCom;
extern CAD_Fan3PntComClass Fan3PntCom;
extern CAD_FanAngleComClass FanAngleCom;
