// The rectangle-zoom command's state that the shell reads: whether the
// first corner of the rectangle has been taken (the navigation frame's hint
// for the zone of the rectangle zoom asks for the corner still missing).
#pragma once

class CAD_ZoomRectComClass {
 public:
  // Back to the first input state: no corner taken.
  void Init() { m_hasFirst = false; }
  void SetFirstCorner(double x, double y) {
    m_x = x;
    m_y = y;
    m_hasFirst = true;
  }
  bool HasFirstCorner() const { return m_hasFirst; }

 private:
  bool m_hasFirst = false;
  double m_x = 0.0, m_y = 0.0;
};

// The one rectangle-zoom object of the program.
extern CAD_ZoomRectComClass ZoomRectCommand;
