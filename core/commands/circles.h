// The circle commands: by centre and radius point (341), by two points on a
// diameter (342) and through three points (343). Each inserts one circle
// prim with the current colour, line style and fill pattern; the radius of
// the last circle carries over to the next figure while the program runs
// (nothing is written to the settings file).
#pragma once

#include <cstdint>

#include "core/commands/drawcom.h"

class CAD_CircleRadiusComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int BackSpace(double, double) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  void SetParam(double* v) override;
  int ParamList(char** labels) override;
  int GetParam(double* v) override;

  double m_cx = 0, m_cy = 0;
  double m_radius = 0;
  int32_t m_step = 0;

 private:
  void Preview();
};

class CAD_CircleDiameterComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int BackSpace(double, double) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int ParamList(char** labels) override;
  int ParamMask(int* flags) override;
  int GetParam(double* v) override;

  double m_cx = 0, m_cy = 0;
  double m_radius = 0;
  double m_x1 = 0, m_y1 = 0;
  int32_t m_step = 0;
};

class CAD_Circle3PntComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override {
    Init();
    return 0;
  }
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int ParamList(char** labels) override;
  int ParamMask(int* flags) override;
  int GetParam(double* v) override;

  double m_cx = 0, m_cy = 0;
  double m_radius = 0;
  double m_x1 = 0, m_y1 = 0;
  double m_x2 = 0, m_y2 = 0;
  int32_t m_step = 0;
};

extern CAD_CircleRadiusComClass CircleRadiusCom;
extern CAD_CircleDiameterComClass CircleDiameterCom;
extern CAD_Circle3PntComClass Circle3PntCom;

// Inserts the circle on the drawing layer with the current colour, line
// style and pattern; nothing when a step fails or the radius records
// nothing.
void DRW_InsertCircle(double cx, double cy, double r);
