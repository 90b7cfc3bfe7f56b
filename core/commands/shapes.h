// Small helpers the shape commands (circles, arcs, ellipses, offset and
// tangent lines, the angle line and the area fill) share: the angle
// constants the commands use (2π and π to nine decimals, never exact),
// distances, degree conversions and the start of a figure with the current
// fill pattern.
#pragma once

#include <cmath>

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
