// The modes that work beside the running command without replacing it:
// the intersection of two picked elements (1329), the point halfway between
// two clicks (1330) and the rectangle zoom (1212). While a mode's flag is
// up the drawing view gives it the clicks, moves, BackSpace and right
// button; the running command keeps its state. A pick mode that found its
// point leaves it as the project's snap point, and the view hands it to the
// running command as its next click.
#pragma once

#include <cstdint>

#include "core/api/drawcom.h"

// What the two pick modes share: the right button ends the mode and
// answers 1, Return is a click, and Back Space after the first pick
// (m_count above 0) starts the mode over and answers 1.
class DRW_PickModeComClass : public CAD_DrawComClass {
 public:
  int RButtonDown(double, double) override {
    Cancel();
    return 1;
  }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int BackSpace(double, double) override {
    if (m_count == 0) return 0;
    Init();
    return 1;
  }

  int32_t m_count = 0;
};

class CAD_PickCrossComClass : public DRW_PickModeComClass {
 public:
  int Init() override;
  int Cancel() override;
  int LButtonUp(double x, double y) override;

  char m_kind1 = 0, m_kind2 = 0;
  double m_data1[7] = {}, m_data2[7] = {};
  int32_t m_prim1 = -1, m_element1 = -1;
};

class CAD_PickMidComClass : public DRW_PickModeComClass {
 public:
  int Init() override;
  int Cancel() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_x1 = 0, m_y1 = 0;
};

class CAD_ZoomRectComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int Cancel() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int BackSpace(double, double) override;
  int RButtonDown(double, double) override { return Cancel(); }
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  void GetRect(double* xmin, double* ymin, double* xmax, double* ymax) const;
  void GetPrompt(char* result) const;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  int32_t m_count = 0;
};

extern CAD_PickCrossComClass PickCrossCom;
extern CAD_PickMidComClass PickMidCom;
extern CAD_ZoomRectComClass ZoomRectCom;

// The mode whose flag is up (zoom first), or null.
CAD_DrawComClass* DRW_ActiveMode();
// Starts the mode of 1212, 1329 or 1330; 1 when the id is one of them.
int DRW_StartMode(int id);
// After a mode's release: 1 when the pick mode left a point, which becomes
// the picked point pending for the running command's next click.
int DRW_TakeModePoint(double* x, double* y);
// After the zoom's release answered 1: the window shows the rectangle.
void DRW_ApplyZoom();
