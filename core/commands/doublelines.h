// Double lines ("Ｗ線"): two parallel lines at the width apart, centred on
// the drawn line, stored as wide-line elements (the two edges of each
// segment in turn). 321 draws one segment, 322 a chain whose corners are
// mitred: each side line runs to its meeting with the next one. Side 1 is
// the right-hand side in the drawing direction, side 2 the left. The width
// is the commands' saved setting ("interval" of "Ｗ線" and "Ｗ線連続").
#pragma once

#include <cstdint>

#include "core/commands/drawcom.h"
#include "core/commands/polygons.h"

class CAD_WLine2PntComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int BackSpace(double, double) override {
    if (m_step == 1) Init();
    return 0;
  }
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;

  double m_sx = 0, m_sy = 0, m_ex = 0, m_ey = 0;
  int32_t m_step = 0;
  // The width, kept with the command settings.
  double& Width();
};

class CAD_WLineContComClass : public CAD_DrawComClass {
 public:
  static constexpr int kMaxPoints = 999;
  static constexpr unsigned kMemorySize = 20000;

  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int BackSpace(double x, double y) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int Term() override;
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;

  DRW_PointBuffer m_centre, m_side1, m_side2;
  int32_t m_count = 0;
  double& Width();

 private:
  // Whether the new centre point p may follow the last two: refused when
  // the new segment turns back into the band of twice the width around the
  // previous one.
  bool CornerAllowed(double px, double py) const;
  void Insert();
};

// The side array's point n-1 moved to where the line through its points
// n-2 and n-1 meets the line a-b (a mitre), unless they are parallel.
void DRW_WLineCornerJoin(const DRW_PointBuffer& side, int n, double ax, double ay, double bx, double by, double* cx,
                         double* cy);

extern CAD_WLine2PntComClass WLine2PntCom;
extern CAD_WLineContComClass WLineContCom;
