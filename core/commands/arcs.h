// The arc commands: by centre, radius point and sweep (344), by centre,
// start and end point (345), through start, end and a point on the arc
// (346), and the arcs closed by their chord, by centre, start and end
// (423) or by three points (424).
//
// Angles in the members and the parameter box are degrees; what goes to
// the geometry and the prims is radians (factors 360 and 6.283185307).
// A stored plain arc always runs counter-clockwise with a positive sweep;
// an arc with chord keeps its sign and takes the current fill pattern, its
// arc and chord in one prim. Radius, angles and direction carry over from
// one figure to the next while the program runs; nothing is saved.
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "core/commands/shapes.h"

// The angle buttons set the sweep; Tab and Return take the typed figure.
class CAD_ArcAngleComClass : public DRW_StepComClass, public DRW_SweepFigure {
 public:
  CAD_ArcAngleComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  // The sweep starts at 90; the end is in radians, of the preview.

 private:
  void Preview();
  void ShowFigure() override;
  void MakeFigure() override;
};

// F9 turns the direction; Tab and Return take the typed figure.
class CAD_Arc2PntComClass : public DRW_StepComClass, public DRW_SweepFigure {
 public:
  CAD_Arc2PntComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_sx = 0, m_sy = 0;  // start point
  int32_t m_direction = 0;  // 0 counter-clockwise, 1 clockwise

 private:
  void Preview();
  void ShowFigure() override;
  void MakeFigure() override;
};

class CAD_Arc3PntComClass : public DRW_StepComClass, public DRW_SweepFigure {
 public:
  CAD_Arc3PntComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

// F9 turns the direction; Tab and Return take the typed figure.
class CAD_ChordArc2PntComClass : public DRW_StepComClass, public DRW_SweepInput {
 public:
  CAD_ChordArc2PntComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_sx = 0, m_sy = 0;  // start point
  int32_t m_direction = 1;    // 1 counter-clockwise, 0 clockwise
};

// Tab and Return take the typed figure (Tab's first point the first
// point, Return's the centre).
class CAD_ChordArc3PntComClass : public DRW_StepComClass, public DRW_SweepInput {
 public:
  CAD_ChordArc3PntComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
};

extern CAD_ArcAngleComClass ArcAngleCom;
extern CAD_Arc2PntComClass Arc2PntCom;
extern CAD_Arc3PntComClass Arc3PntCom;
extern CAD_ChordArc2PntComClass ChordArc2PntCom;
extern CAD_ChordArc3PntComClass ChordArc3PntCom;

// The arc from its start (degrees) by its sweep (degrees) as one plain arc
// prim, stored counter-clockwise; reduce: a sweep above 360 loses whole
// turns first.
void DRW_InsertPlainArc(double cx, double cy, double r, double startDeg, double sweepDeg, bool reduce);
