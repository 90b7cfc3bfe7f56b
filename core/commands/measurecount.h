// The object count (602): the objects of one type counted per layer, in the
// whole drawing or inside a rectangle, the type chosen by name in
// "SURVEY_COUNT" or taken from a clicked object; the counted objects are
// highlighted while "SURVEY_COUNT_RES" lists the counts.
#pragma once

#include <cstdint>
#include <vector>

#include "core/api/drawcom.h"

class CAD_SurveyCountComClass : public CAD_DrawComClass {
 public:
  static constexpr int kWhole = 1, kRectangle = 2;

  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override;
  int BackSpace(double, double) override;

  int32_t m_corners = 0;
  int32_t m_armed = 1;      // a new count may begin
  int16_t m_chosen = -1;    // the type chosen by name; -1 picks it from an object
  int16_t m_type = -1;      // the type being counted
  int32_t m_range = kWhole;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  std::vector<int32_t> m_counts;  // per layer number; grows with the layers met
  bool m_cornerClick = false;     // a click may fix the first corner

 private:
  int Counted();
};

// SURVEY_COUNT's OK: an empty name picks the type from an object.
void MSR_SetCountOptions(char* typeName, int range);
// Counts the selected objects of the current type per layer, highlights
// them and shows the counts.
void MSR_CountSelectedObjects();

extern CAD_SurveyCountComClass SurveyCountCom;
