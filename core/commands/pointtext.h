// Single-purpose prims: a point per click (301), an open or closed spline
// through clicked points (361, 362; one object), and a text whose content
// and alignment come from the text entry dialog "TEXT_EDIT" (381). The text
// command also holds the text and format word that the dialog fills and
// the leader line reads.
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "core/commands/polygons.h"

class CAD_PointComClass : public DRW_StepComClass {
 public:
  CAD_PointComClass() { m_steps = {DRW_Prompt(1410)}; }
  int LButtonUp(double x, double y) override;

  double m_x = 0, m_y = 0;
};

class CAD_SplineComClass : public DRW_StepComClass {
 public:
  static constexpr int kMaxPoints = 100;

  CAD_SplineComClass() { m_repaintOnRestart = true; }
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int BackSpace(double x, double y) override { return DropPoint(&m_count, 2, true, x, y); }
  int Term() override;

  int32_t m_count = 0;
  double* m_xs = nullptr;
  double* m_ys = nullptr;

 private:
  bool Closed() const { return Id() == 362; }
  DWORD Message(int offset) const { return (Closed() ? 1684 : 1680) + offset; }
  // The closing point written after the last one when it lies apart from
  // the first; the number of points then.
  int CloseUp();
  void Insert();
};

// Its start keeps the selection (the dialog may work on the selected
// texts) and its right button opens the dialog again.
class CAD_TextComClass : public DRW_StepComClass {
 public:
  // The entry dialog allows 32,000 characters; a double-byte character
  // takes two bytes.
  static constexpr int kTextLength = 32000;
  static constexpr int kBufferSize = 2 * kTextLength + 1;

  // The angle buttons and the angle pick-up set the angle.
  CAD_TextComClass() {
    m_fields = {DRW_Typed("角度", &m_angle)};
    m_presetAngle = &m_angle, m_takesPickedAngle = true;
    m_text[0] = '\0';
  }
  int Init() override;
  int Exec() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override;

  char* Text() { return m_text; }
  void SetAlign(unsigned short align) { m_align = align; }
  unsigned short Align() const { return m_align; }
  void ClearText() { m_text[0] = '\0'; }

  double m_x = 0, m_y = 0;
  double m_angle = 0;
  uint16_t m_align = 34;  // centred both ways
  // A string: only its terminator is set. The command lives at namespace
  // scope, where the buffer is zero already; zeroed by the constructor it
  // was sixteen pages written at every program's start.
  char m_text[kBufferSize];
};

extern CAD_PointComClass PointCom;
extern CAD_SplineComClass SplineCom;
extern CAD_TextComClass TextCom;
