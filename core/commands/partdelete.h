// Partial delete (229): the part of one line, double line, circle, arc,
// ellipse or elliptic arc between two points on it is removed. The pick
// fixes the first point, the pointer the second (shown as a rubber band),
// a third click confirms. A line keeps up to two pieces, a circle becomes
// an arc and an ellipse an elliptic arc; the prim is rewritten whole with
// the pieces in the element's place, everything else in it kept as it was.
// One partial delete is one undo step.
#pragma once

#include <vector>

#include "core/commands/cmdsteps.h"
#include "core/commands/wideline.h"
#include "platform/base/wintypes.h"

class CAD_PartDeleteComClass : public DRW_StepComClass {
 public:
  // One element of the prim as the command holds it: a double-line pair as
  // its centre line and width; kind 255 marks a break between pieces.
  struct Entry {
    char kind = 0;
    LONG element = -1;
    EDT_WideSegment wide;  // a double line: its width and the side of its first edge (v holds its centre line)
    double v[7] = {};
    std::vector<char> text;
    bool ownText = true;  // a dimension's value text has none: its value is formed anew
  };

  CAD_PartDeleteComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;
  int ParamMask(int* flags) override;

  char m_kind = 0;
  int m_mode = 0;  // 0 no fields, 1 the removed length, 2 the two angles
  int m_steep = 0;
  LONG m_prim = -1, m_element = -1;
  std::vector<Entry> m_table, m_out;
  size_t m_picked = 0;
  Entry m_data;
  double m_length = 0, m_lastLength = 0;
  double m_start = 0, m_lastStart = 0, m_end = 0, m_lastEnd = 0, m_sweep = 0, m_lastSweep = 0;
  double m_p1[2] = {}, m_p2[2] = {}, m_cursor[2] = {};
  double m_a1 = 0, m_a2 = 0, m_removed = 0;  // ellipses: m_removed is the removed sweep d
  double m_tolerance = 0;
  int m_pending = 0;
  double m_pendingPoint[2] = {};

 private:
  void SetMode(int mode);
  bool BuildTable();
  void FirstPoint(double x, double y);
  // The point of the picked arc or elliptic arc nearest the direction of
  // (x, y): on the curve when the direction passes it, else its nearer end.
  void CurvePoint(double x, double y, double* px, double* py, double* angle) const;
  void Cut();
  void Write();
  bool HasSize() const;
};

extern CAD_PartDeleteComClass PartDeleteCom;
