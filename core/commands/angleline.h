// The line by angle and length (324): single segments from a clicked start
// at an angle to a reference, a picked line or (F9) the x axis, running
// along the angle or at right angles to it, whichever follows the pointer
// better; with a free length (told in the prompt) or the length of the box.
// The angle (radians) and the length live in the command settings section
// "角度指定線" (keys "angle" and "distance").
#pragma once

#include <cstdint>

#include "core/api/drawcom.h"

class CAD_AngleLineComClass : public CAD_DrawComClass {
 public:
  int StartCommand(char*) override;
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonUp(double x, double y) override;
  int ShortCut(int item) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  void SetParam(double* v) override;
  int ParamList(char** labels) override;
  int GetParam(double* v) override;
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;

  // The settings' values: the angle in radians, the length (0: free).
  static double& Angle();
  static double& Length();

  double m_sx = 0, m_sy = 0, m_ex = 0, m_ey = 0;
  double m_theta = 0;
  double m_reference = 0;  // radians; 0 in x-axis mode
  int32_t m_state = 0;     // 0 pick the reference, 1 start, 2 end
  int32_t m_fixed = 0;     // a length has been typed
  int32_t m_mode = 0;      // 0 reference line, 1 x axis

 private:
  void Reset();
};

extern CAD_AngleLineComClass AngleLineCom;
