// The grid axes: a whole grid placed by one click from the spans of the
// grid-axis store, and a single axis between two points (or parallel to a
// picked line) with its circled mark.
#pragma once

#include <string>
#include <vector>

#include "core/commands/cmdsteps.h"

// The point moved onto the nearer of the two lines parallel to the base
// line at the distance (the left one on a tie), to the foot of its
// perpendicular; a and b get that line's ends. false, and nothing changed,
// when the base line gives no parallel.
bool ELM_SnapToOffsetLine(const double* base, double distance, double* x, double* y, double* a, double* b);

// The commands that draw a line between two points, or, with an offset,
// between the feet of two points on a parallel to a picked line: the
// offset field and the mode it chooses, the pick of the base line and the
// preview. The prompts: pick the line, the first point, the second.
class ELM_OffsetPickComClass : public DRW_StepComClass {
 public:
  ELM_OffsetPickComClass(double& (*offset)(), DWORD pick, DWORD first, DWORD second);
  int Init() override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;
  void SetParam(double* values) override;
  int GetParam(double* values) override;
  int SaveParams(char* buffer) override;
  int LoadParams(char* buffer, int length) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0, m_previous = 500;
  double m_base[4] = {}, m_baseLength = 0;

 protected:
  bool OffsetMode() const;
  // Step 0 of the offset mode: the line-like element under the point
  // becomes the base line (marked; step 1). 1 when nothing lies there.
  int PickBase(double x, double y);

 private:
  double& (*m_offset)();
  DWORD m_pick, m_first, m_second;
};

class CAD_AxisBundleComClass : public DRW_StepComClass {
 public:
  CAD_AxisBundleComClass();
  int Init() override;
  int BackSpace(double, double) override { return Init(), 0; }
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override { return Init(), 0; }
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  int SaveParams(char*) override { return 0; }
  int LoadParams(char*, int) override { return 0; }

  double m_xExt = 500, m_yExt = 500;
  int m_nx = 0, m_ny = 0;

 private:
  struct Line {
    double x1, y1, x2, y2;
  };
  // The seven dimension settings times the drawing layer's scale.
  void Scaled(double* d) const;
  // The axes from the reference point.
  void Geometry(double px, double py, std::vector<Line>* horizontal, std::vector<Line>* vertical) const;
  void Create(double px, double py);

  std::vector<double> m_xs, m_ys;
  std::vector<std::string> m_xMarks, m_yMarks;
  double m_totalX = 0, m_totalY = 0;
};

class CAD_AxisIndvComClass : public ELM_OffsetPickComClass {
 public:
  CAD_AxisIndvComClass();
  int BackSpace(double, double) override { return Init(), 0; }
  int LButtonUp(double x, double y) override;
  int RButtonDown(double, double) override { return Init(), 0; }

  // Creates the axis from the first to the second point with the mark.
  void Create(const char* mark);

 private:
  int Second(double x, double y);
};

extern CAD_AxisBundleComClass AxisBundleCom;
extern CAD_AxisIndvComClass AxisIndvCom;

// The least forms of the grid-axis dialogs: the spans and mark sides of
// the whole grid, and the mark and side of a single axis; each answers the
// dialog result flag (1 after OK).
int ELM_RunAxisBundleDialog();
int ELM_RunAxisMarkDialog();
