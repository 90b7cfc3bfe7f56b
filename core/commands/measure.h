// The measuring commands that read a distance, a primitive's length, an
// angle or a radius off the drawing (603 to 605, 607) and their dispatcher. They insert nothing: they
// mark what they measured, show the result in the dialog "SURVEY_RES" (which
// reads the values kept here) and wait for the next measurement.
#pragma once

#include <cstdint>

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

// 603: the distance between two clicked points.
class CAD_SurveyDistanceComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override;
  int BackSpace(double, double) override;

  int32_t m_state = 0;  // 1: the first point is fixed
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  double m_length = 0;
};

// 605: the angle between two picked line-like elements, in degrees.
class CAD_SurveyAngleComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int LButtonUp(double x, double y) override;
  int RButtonDown(double, double) override;
  int BackSpace(double, double) override;

  int32_t m_state = 0;  // 1: the first line is picked
  signed char m_inFirst = 0, m_inSecond = 0;  // the meeting point lies inside that segment
  LONG m_prim = -1, m_element = -1;           // of the first line
  double m_pick1[2] = {}, m_line1[4] = {};
  double m_pick2[2] = {}, m_line2[4] = {};
  double m_angle = 0;

 private:
  void Measure();
};

// 607: the radius of a circle, arc or fan, or the axes of an ellipse.
class CAD_SurveyRadiusComClass : public CAD_DrawComClass {
 public:
  static constexpr int kRadius = 1, kAxes = 2;
  int Init() override;
  int LButtonUp(double x, double y) override;
  int RButtonDown(double, double) override;
  int BackSpace(double, double) override { return 0; }

  int32_t m_state = 0;
  double m_first = 0;   // the radius, or the major axis
  double m_second = 0;  // the minor axis
  int32_t m_kind = 0;   // kRadius or kAxes
};

// 604: the total drawn length of a clicked primitive.
class CAD_SurveyPrimLengthComClass : public CAD_DrawComClass {
 public:
  static constexpr double kInfinite = -123456.0;  // the length of a primitive holding an infinite line
  int Init() override;
  int LButtonUp(double x, double y) override;
  int RButtonDown(double, double) override;
  int BackSpace(double, double) override;

  int32_t m_state = 0;
  double m_length = 0;
};

// The drawn length of a primitive's stored elements; a hatched or filled
// primitive counts only its first closed outline. kInfinite when it holds
// an infinite line.
double MSR_PrimLength(LONG prim);

// The element under a click as the measurements pick it: found is the
// scan's answer (below 0 several candidates, the first marked; 0 nothing).
struct MSR_Pick {
  LONG found = 0, prim = -1, element = -1;
  char kind = 0;
  double v[7] = {};
};
MSR_Pick MSR_PickElement(double x, double y, LONG mask);

extern CAD_SurveyDistanceComClass SurveyDistanceCom;
extern CAD_SurveyPrimLengthComClass SurveyPrimLengthCom;
extern CAD_SurveyAngleComClass SurveyAngleCom;
extern CAD_SurveyRadiusComClass SurveyRadiusCom;

// The result dialog of the running measurement, modal over the main window;
// set by the dialogs' module.
extern void (*MSR_ShowSurveyResult)();
