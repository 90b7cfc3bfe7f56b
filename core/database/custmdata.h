// The settings object of the shell, as far as the database and display read
// it: the dimension-text settings and what drawing windows take. The shell's settings dialog and file fill
// it; until then it holds the start-up values.
#pragma once

#include <cstdint>

class CAD_CustmData {
 public:
  // Decimals of dimension values ("RoundSunpo").
  uint8_t GetRoundSunpo() const { return m_roundSunpo; }
  void SetRoundSunpo(uint8_t n) { m_roundSunpo = n; }
  // 1: trailing zeros of dimension values are removed ("SetSunpoRound").
  uint8_t GetSetSunpoRound() const { return m_setSunpoRound; }
  void SetSetSunpoRound(uint8_t on) { m_setSunpoRound = on; }

  // ----- Drawing-window settings -----
  // Zoom and scroll steps in percent.
  double GetZoomRate() const { return m_zoomRate; }
  void SetZoomRate(double v) { m_zoomRate = v; }
  double GetScrollRate() const { return m_scrollRate; }
  void SetScrollRate(double v) { m_scrollRate = v; }
  // Largest zoom factor, and the divisor whose reciprocal is the smallest.
  double GetZoomMax() const { return m_zoomMax; }
  void SetZoomMax(double v) { m_zoomMax = v; }
  double GetZoomMin() const { return m_zoomMin; }
  void SetZoomMin(double v) { m_zoomMin = v; }
  // Colour ids of the system colour table.
  int16_t GetDrawColor() const { return m_drawColor; }
  void SetDrawColor(int16_t id) { m_drawColor = id; }
  int16_t GetBackColor() const { return m_backColor; }
  void SetBackColor(int16_t id) { m_backColor = id; }
  int16_t GetEditColor() const { return m_editColor; }
  void SetEditColor(int16_t id) { m_editColor = id; }
  int16_t GetGridColor() const { return m_gridColor; }
  void SetGridColor(int16_t id) { m_gridColor = id; }
  int16_t GetKenjiColor() const { return m_kenjiColor; }
  void SetKenjiColor(int16_t id) { m_kenjiColor = id; }
  int16_t GetRubColor() const { return m_rubColor; }
  void SetRubColor(int16_t id) { m_rubColor = id; }
  // Per channel, |colour - back colour| of DrawColor, EditColor, RubColor.
  void GetDrawColorDelta(int16_t* r, int16_t* g, int16_t* b) const;
  void GetEditColorDelta(int16_t* r, int16_t* g, int16_t* b) const;
  void GetRubColorDelta(int16_t* r, int16_t* g, int16_t* b) const;
  void GetGridColorRgb(int16_t* r, int16_t* g, int16_t* b) const;
  // 0 none, 1 full-window cross-hair, 2 short cross.
  int16_t GetCursorType() const { return m_cursorType; }
  void SetCursorType(int16_t v) { m_cursorType = v; }
  // On: printed texts keep their angle.
  uint8_t GetTextAngle() const { return m_textAngle; }
  void SetTextAngle(uint8_t v) { m_textAngle = v; }
  // First value of ArcDivide (on: circles printed as curves); the second,
  // the divide count, goes to count.
  uint8_t GetArcDivide(int* count) const {
    if (count) *count = m_arcDivideCount;
    return m_arcDivide;
  }
  void SetArcDivide(uint8_t on, int count) {
    m_arcDivide = on;
    m_arcDivideCount = count;
  }
  // Point marks: drawn at all, shape, size.
  uint8_t GetPointP() const { return m_pointP; }
  void SetPointP(uint8_t v) { m_pointP = v; }
  uint8_t GetPointT() const { return m_pointT; }
  void SetPointT(uint8_t v) { m_pointT = v; }
  double GetPointS() const { return m_pointS; }
  void SetPointS(double v) { m_pointS = v; }

  // ----- Hidden lines -----
  // Line-style id of the hidden lines a window in hidden mode draws beneath
  // the visible pieces ("HideLineType").
  int16_t GetHideLineType() const { return m_hideLineType; }
  void SetHideLineType(int16_t id) { m_hideLineType = id; }

  // ----- New projects -----
  // Paper number (0 A0 ... 11 B5), orientation and scale of a new project.
  int16_t GetDefaultPaper() const { return m_defaultPaper; }
  int16_t GetDefaultOrientation() const { return m_defaultOrientation; }
  double GetDefaultScale() const { return m_defaultScale; }
  void SetNewProjectDefaults(int16_t paper, int16_t orientation, double scale) {
    m_defaultPaper = paper;
    m_defaultOrientation = orientation;
    m_defaultScale = scale;
  }

  // ----- Grid defaults ("Grid" of "Tkmd.ini") -----
  // Shape index 0 lines, 1 dots; pitches and origin in millimetres.
  void GetGridDefault(int16_t* shape, double* px, double* py, double* ox, double* oy) const {
    *shape = m_gridShape;
    *px = m_gridPitchX;
    *py = m_gridPitchY;
    *ox = m_gridOriginX;
    *oy = m_gridOriginY;
  }
  void SetGridDefault(int16_t shape, double px, double py, double ox, double oy) {
    m_gridShape = shape;
    m_gridPitchX = px;
    m_gridPitchY = py;
    m_gridOriginX = ox;
    m_gridOriginY = oy;
  }

 private:
  int16_t m_defaultPaper = 6;  // A3
  int16_t m_defaultOrientation = 0;
  double m_defaultScale = 100.0;
  int16_t m_gridShape = 0;
  double m_gridPitchX = 10.0;
  double m_gridPitchY = 10.0;
  double m_gridOriginX = 0.0;
  double m_gridOriginY = 0.0;
  uint8_t m_roundSunpo = 0;
  uint8_t m_setSunpoRound = 0;
  double m_zoomRate = 50.0;
  double m_scrollRate = 25.0;
  double m_zoomMax = 100.0;
  double m_zoomMin = 10.0;
  int16_t m_drawColor = 1;
  int16_t m_backColor = 8;
  int16_t m_editColor = 3;
  int16_t m_gridColor = 7;
  int16_t m_kenjiColor = 5;
  int16_t m_rubColor = 4;
  int16_t m_cursorType = 1;
  uint8_t m_textAngle = 1;
  uint8_t m_arcDivide = 1;
  int m_arcDivideCount = 36;
  uint8_t m_pointP = 0;
  uint8_t m_pointT = 1;
  double m_pointS = 1.0;
  // Hidden lines.
  int16_t m_hideLineType = 10;
};

extern CAD_CustmData CustmData;
