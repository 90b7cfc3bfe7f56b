// The move of the reference drawing (151): two points picked in the view
// move the current reference project's drawing by the vector between them;
// the command then waits for the next pair. The edit dispatcher starts it
// before the reference is chosen and loaded, so that the person places the
// reference at once.
#pragma once

#include <cstdint>

#include "core/api/drawcom.h"

class CAD_RefMoveComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int Cancel() override { return 0; }
  int BackSpace(double, double) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  // A typed point counts as a click.
  int Return(double x, double y) override { return LButtonUp(x, y); }

  double m_baseX = 0, m_baseY = 0;
  double m_secondX = 0, m_secondY = 0;
  int32_t m_count = 0;  // 1 while the base point is held
};

extern CAD_RefMoveComClass RefMoveCom;
