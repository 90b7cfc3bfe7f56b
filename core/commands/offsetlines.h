// The commands that take a line-like element of the drawing (line, wide
// line, dimension line or ray) and draw lines in relation to it: copies at
// an offset or through a point, repeated up to 1,000 times (313); one line
// of a given length parallel to it (314); one perpendicular to it (317).
// The distances of 313 and 314 live in the command settings sections
// "平行線１" and "平行線２".
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "platform/base/wintypes.h"

// What the three share: the picked base line and what they compute from
// it. Each command's steps are 0 pick the line, 1 and 2 its own.
struct DRW_BaseLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  // The pick at (x, y): 1 when several candidates were marked, 0 else;
  // picked (the line marked, the point cursor back) when a line-like
  // element was taken.
  int Pick(double x, double y, bool* picked);
  // The line through (x, y) at the distance from the base line (the side
  // nearer to the point, 2 when both are equally near), or through the
  // point itself for a distance of none; through gets the point's distance
  // from the base line. false for a base line that gives no parallel.
  bool Parallel(double distance, double x, double y, double* through, double* a, double* b,
                int* side = nullptr) const;
  // The base line's parallel moved into place for a start point q, and q
  // put on it.
  bool StartOnParallel(double distance, double* qx, double* qy, double* through, double* a, double* b) const;
};

// The start the three share: no base line, the point cursor to pick one;
// the right button restarts and repaints, so that the marked line goes.
class DRW_BaseLineInput : public DRW_StepInput {
 public:
  explicit DRW_BaseLineInput(DRW_StepComClass* command) : DRW_StepInput(command) { command->m_repaintOnRestart = true; }
  int Start() override;

  DRW_BaseLine m_base;
  int32_t& m_state = m_command.m_step;
};

class CAD_OffsetLineComClass : public DRW_StepComClass, public DRW_BaseLineInput {
 public:
  CAD_OffsetLineComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;

  static double& Offset();
  double m_through = 0;
  int32_t m_copies = 1;
  double m_cur[4] = {};
  LONG m_prim = -1, m_element = -1;
};

class CAD_ParallelLineComClass : public DRW_StepComClass, public DRW_BaseLineInput {
 public:
  CAD_ParallelLineComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;

  static double& Distance();
  double m_through = 0;
  double m_length = 1000;
  double m_sx = 0, m_sy = 0, m_ex = 0, m_ey = 0;

 private:
  // The rubber from the start on the parallel to the foot of (x, y), in the
  // box's length or, with measure, measured to the foot; start and end kept.
  void EndTowards(double x, double y, bool measure);
};

class CAD_PerpLineComClass : public DRW_StepComClass, public DRW_BaseLineInput {
 public:
  CAD_PerpLineComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;

  double m_length = 1000;
  double m_sx = 0, m_sy = 0, m_ex = 0, m_ey = 0;

 private:
  // A second point of the perpendicular through the start.
  void Direction(double* dx, double* dy) const;
  // The rubber from the start along the perpendicular to the foot of
  // (x, y), in the box's length or, with measure, measured to the foot.
  void EndTowards(double x, double y, bool measure);
};

extern CAD_OffsetLineComClass OffsetLineCom;
extern CAD_ParallelLineComClass ParallelLineCom;
extern CAD_PerpLineComClass PerpLineCom;
