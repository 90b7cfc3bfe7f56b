// Circles tangent to picked straight elements (lines, wide lines, the line
// of a dimension, rays; the circle touches the infinite lines through
// them): to two lines (349), with the radius set by the pointer or typed,
// and to three lines (350), choosing by the pointer among the circles that
// touch all three: inside a triangle the inscribed one, beyond a side the
// escribed one on that side. Prompts and refusals are fixed texts.
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "platform/base/wintypes.h"

// A picked straight element.
struct DRW_TangentLine {
  char kind = 0;
  LONG prim = -1;
  LONG object = -1;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double px = 0, py = 0;  // where it was picked
  bool SameElement(const DRW_TangentLine& o) const { return prim == o.prim && object == o.object; }
};

// The bisector of the angle between the two lines that holds both picks
// (0: A the crossing, B a second point on it, half the half angle), or the
// middle line of two parallel (or nearly parallel) lines (1: half 0); -2
// for a pick at the crossing, -1 for lines on one another.
int DRW_TangentBisector(const DRW_TangentLine& l1, const DRW_TangentLine& l2, double* ax, double* ay, double* bx,
                        double* by, double* half);
// Where the circle of the radius about the centre touches the line's
// extension: a dotted rubber line from the nearer end past the touching
// point. 0 when drawn, -1 when the touching point lies on the segment.
int DRW_ExtensionRubber(const DRW_TangentLine& line, double cx, double cy, double length);

class CAD_TangentCircle2ComClass : public DRW_StepComClass {
 public:
  CAD_TangentCircle2ComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int BackSpace(double x, double y) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;

  DRW_TangentLine m_line1, m_line2;
  int32_t m_result = 0;
  double m_ax = 0, m_ay = 0, m_bx = 0, m_by = 0;
  double m_specified = 0;
  double m_cx = 0, m_cy = 0;
  double m_half = 0;
  double m_displayed = 0;
  // The circle follows a pointer move made in this figure.
  bool m_candidate = false;
};

class CAD_TangentCircle3ComClass : public DRW_StepComClass {
 public:
  CAD_TangentCircle3ComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int BackSpace(double x, double y) override;
  int Tab(double, double) override { return 0; }  // the pointer alone chooses the circle
  int GetParam(double* values) override;

  DRW_TangentLine m_lines[3];
  // 0 a triangle; 1 lines 1 and 2 parallel, 2 lines 2 and 3, 3 lines 1 and 3.
  int32_t m_mode = 0;
  // The candidate the pointer chose in this figure, -1 before.
  int32_t m_selected = -1;
  double m_x12 = 0, m_y12 = 0, m_bx12 = 0, m_by12 = 0;
  double m_vx[3] = {}, m_vy[3] = {};
  double m_cx[4] = {}, m_cy[4] = {}, m_r[4] = {};
  int32_t m_candidates = 0;
  double m_polyX[4] = {}, m_polyY[4] = {};

 private:
  int PickThird(double x, double y);
  void Select(double x, double y);
};

extern CAD_TangentCircle2ComClass TangentCircle2Com;
extern CAD_TangentCircle3ComClass TangentCircle3Com;
