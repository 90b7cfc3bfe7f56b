// Small helpers the shape commands (circles, arcs, ellipses, offset and
// tangent lines, the angle line and the area fill) share: the angle
// constants the commands use (2π and π to nine decimals, never exact),
// distances, degree conversions and the start of a figure with the current
// fill pattern.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/commands/cmdsteps.h"

constexpr double kCmdTwoPi = 6.283185307;
constexpr double kCmdPi = 3.141592654;
constexpr double kCmdHalfPi = 1.570796327;

inline double DRW_Dist(double x1, double y1, double x2, double y2) {
  const double dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
  return std::sqrt(dx * dx + dy * dy);
}
inline double DRW_DegToRad(double d) { return d * kCmdTwoPi / 360.0; }
inline double DRW_RadToDeg(double r) { return r * 360.0 / kCmdTwoPi; }

// Opens a figure on the drawing layer as every drawing command does (layer,
// object, prim, current colour and line style) and gives it the current
// fill pattern too; false when a step failed.
bool DRW_BeginPatternFigure();

// The radius below which a circle or arc records nothing: such a figure is
// not inserted at all, so that no empty prim is left behind.
constexpr double kCmdMinRadius = 0.001;

// A sweep (degrees) of about none or about a whole turn: no arc with
// chord and no fan can have it.
bool DRW_NoTurn(double sweepDeg);

// The arc through the first point, the second and p: it starts at the
// first, ends at the second and passes p (degrees; a clockwise arc has a
// negative sweep). false, nothing set, when no circle passes the three.
bool DRW_ArcThrough(double x1, double y1, double x2, double y2, double px, double py, double* cx, double* cy,
                    double* r, double* startDeg, double* endDeg, double* sweepDeg);

// What the circle commands (plain, hatched or filled) keep of their
// figure: the centre and the radius. A member block, as the one below.
struct DRW_CircleFigure {
  double m_cx = 0, m_cy = 0;
  double m_radius = 0;
};

// What the arc, arc-with-chord and fan commands keep of their figure: the
// centre, the radius and the angles (degrees, where a command does not say
// otherwise). A member block: those commands take it beside the step
// helper, so that each keeps these members under their own names.
struct DRW_SweepFigure {
  double m_cx = 0, m_cy = 0;
  double m_radius = 0;
  double m_sweep = 0, m_start = 0, m_end = 0;
};

// The rubber of the start point of a figure by its centre, the radius
// already taken to (x, y): the centre's dot, and where the point gives a
// radius and a direction, that direction as the start, the circle and the
// dotted radius to the point; false without them.
bool DRW_StartRubber(DRW_SweepFigure& figure, double x, double y);

// The rubber of a figure by its centre, radius and angles in degrees (an
// arc with chord, a fan).
using DRW_SweepRubber = void (*)(double cx, double cy, double r, double startDeg, double endDeg, double sweepDeg);
// The typed figure by centre, start and end shown: the centre, and once
// there is a radius the start point and the figure, or, while the sweep is
// none or a whole turn, the circle and the start radius.
void DRW_CentreSweepTab(const DRW_SweepFigure& figure, DRW_SweepRubber rubber);
// The typed figure by three points shown: the first point, and while there
// is a sweep the second point and the figure, else the circle (either only
// once there is a radius).
void DRW_ThreePointSweepTab(double x1, double y1, double x2, double y2, const DRW_SweepFigure& figure,
                            DRW_SweepRubber rubber);

// The input of the arcs with chord and the fans by points (by centre,
// start and end; by three points), which holds their figure: Tab shows the
// typed figure with the command's rubber (by its centre, or by the first
// two points), Return makes it with the command's maker (the sweep of a
// figure by its centre first brought within 360), and the box's values
// give the end (start + sweep) and, with m_counterClockwise, the
// command's direction (1 counter-clockwise for a positive sweep). The clicks and the moves stay
// the command's own.
class DRW_SweepInput : public DRW_StepInput, public DRW_SweepFigure {
 public:
  DRW_SweepInput(DRW_StepComClass* command, DRW_SweepRubber rubber, DRW_SweepRubber make, bool threePoints)
      : DRW_StepInput(command), m_rubber(rubber), m_make(make), m_threePoints(threePoints) {}
  void Show() override;
  void Make() override;
  void Typed() override;

  // A figure by three points: the first two.
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  // The command's direction member, if it keeps one.
  int32_t* m_counterClockwise = nullptr;

 private:
  DRW_SweepRubber m_rubber, m_make;
  bool m_threePoints;
};
