// The area measurement (606) in three modes: the area a picked primitive
// encloses, the region of clicked points, or the sum over every primitive
// inside a rectangle. The mode is chosen from the command's shortcut menu or
// cycled with F9 and lasts until the program ends. The result is shown by
// "SURVEY_RES" in square metres.
//
// The point and segment lists grow with their figure: a primitive of any
// number of segments is measured whole.
#pragma once

#include <cstdint>
#include <vector>

#include "core/api/drawcom.h"
#include "platform/base/wintypes.h"

class CAD_SurveyAreaComClass : public CAD_DrawComClass {
 public:
  static constexpr int kSingle = 1, kRegion = 2, kRectangle = 3;
  static constexpr int kMaxEntries = 999;  // of the clicked region: 500 points

  int Init() override;
  int LButtonUp(double x, double y) override;
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override;
  int ShortCut(int item) override;
  int Term() override;
  int BackSpace(double x, double y) override;

  int32_t m_mode = kSingle;
  int32_t m_count = 0;  // region: entries of the point list; rectangle: corners fixed
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  std::vector<double> m_px, m_py;  // the region's edge pairs; a primitive's displayed segments
  std::vector<double> m_sx, m_sy;  // a primitive's stored segments
  double m_area = 0;

 private:
  int Result();
};

// The area of the primitive (1), or 0 when it encloses none; its outline
// marked.
int MSR_CalcArea(LONG prim, double* area);

extern CAD_SurveyAreaComClass SurveyAreaCom;
