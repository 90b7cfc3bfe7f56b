// The ellipse commands: inscribed in a rectangle of two diagonal corners
// turned by an angle (351, and 353 for an elliptic arc), or by the two ends
// of one axis and a third point whose distance from that axis gives the
// other axis (352, and 354 for an elliptic arc). The arcs then take a start
// and an end direction seen from the centre.
//
// An ellipse is its centre, the vector of its major half axis and its
// eccentricity. The axis stored and shown is turned back by the window's
// drawing angle; the members keep the computed one. The angle and the two
// diameters carry over from one figure to the next while the program runs.
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"

// The four commands differ in how the ellipse is given -- two corners of
// its rectangle (box) or the two ends of an axis and a third point -- and
// whether a start and an end direction then make an elliptic arc of it
// (arc); the click and the pointer's move follow from that, and the
// refused message is the one of a corner or third point that makes none.
// The box shows the two diameters and the angle, those the points give
// shown only (the two of the corners, all three of the three points),
// though SetParam takes what they show back; the angle buttons and the
// angle pick-up set the angle of the rectangle.
class CAD_EllipseComClass : public DRW_StepComClass {
 public:
  CAD_EllipseComClass(bool box, bool arc, DWORD refused);
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  // The ellipse in the rectangle from the first point to c3 along the angle
  // (members: centre, axis, eccentricity, diameters); false, changing
  // nothing, for a rectangle without width or height.
  bool EllipseFromBox(double x3, double y3);
  // The ellipse on the axis from the first to the second point whose other
  // half axis reaches t; false (the centre may already be updated) when the
  // two points coincide or t lies on their line: such an ellipse would be
  // flat, and is not made.
  bool EllipseFrom3Pnt(double tx, double ty);
  // The axis vector of the major diameter at the angle (degrees) from the
  // centre, pointing upwards, and the eccentricity.
  void AxisVector(double angleDeg);
  // The second point fixed by a click at (x, y).
  void SecondPoint(double x, double y, bool box);
  // The ellipse or (arc) the elliptic arc into a new prim.
  void Insert(bool arc);
  // The rubber of the whole ellipse with the turned axis.
  void EllipseRubber();

  double m_x1 = 0, m_y1 = 0;
  double m_x2 = 0, m_y2 = 0;
  double m_angle = 0;  // degrees
  double m_start = 0;  // radians
  double m_sweep = 0;  // radians
  double m_cx = 0, m_cy = 0;
  double m_ax = 0, m_ay = 0;
  double m_e = 0;
  double m_sx = 0, m_sy = 0;
  double m_ex = 0, m_ey = 0;
  double m_major = 0, m_minor = 0;

 protected:
  // The start direction of an arc from the pointer (steps of the start),
  // the sweep to the pointer (steps of the end); false when undefined.
  bool StartFrom(double x, double y);
  bool SweepTo(double x, double y);
  // The step of the second point: SecondPoint, then the next step from it.
  int SecondStep(double x, double y, bool box);
  // The step of the start direction: the next step once it is defined.
  int StartStep(double x, double y);
  void ArcRubber();
  void StartRubber();

 private:
  bool m_box, m_arc;
  DWORD m_refused;
};

class CAD_Ellipse2PntComClass : public CAD_EllipseComClass {
 public:
  CAD_Ellipse2PntComClass();
};

class CAD_Ellipse3PntComClass : public CAD_EllipseComClass {
 public:
  CAD_Ellipse3PntComClass();
};

class CAD_EllipseArc2PntComClass : public CAD_EllipseComClass {
 public:
  CAD_EllipseArc2PntComClass();
};

class CAD_EllipseArc3PntComClass : public CAD_EllipseComClass {
 public:
  CAD_EllipseArc3PntComClass();
};

extern CAD_Ellipse2PntComClass Ellipse2PntCom;
extern CAD_Ellipse3PntComClass Ellipse3PntCom;
extern CAD_EllipseArc2PntComClass EllipseArc2PntCom;
extern CAD_EllipseArc3PntComClass EllipseArc3PntCom;

// The axis vector (ax, ay) turned back by the current window's drawing
// angle, pointing upwards; unchanged within 0.001 of no angle.
void DRW_TurnAxisByDrawAngle(double* ax, double* ay);
