// Array copy (222): the selection copied n × m times on a grid whose pitch
// is the step from a base point to a second point; copy (i, j) is shifted
// by (i dx, j dy), scaled and turned about the second point. The selection
// stays where it is and stays selected; each array is one undo step.
#pragma once

#include <cstdint>
#include <vector>

#include "core/commands/cmdsteps.h"
#include "core/commands/transform.h"

class CAD_ArrayCopyComClass : public DRW_StepComClass {
 public:
  CAD_ArrayCopyComClass();
  int Init() override;
  int Cancel() override { return Init(); }
  int RButtonDown(double, double) override { return 0; }
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { m_angle = degrees; }
  void InputAngle(double radians) override { m_angle = radians / 6.283185307 * 360.0; }

  // The transform of copy (i, j) to the second point (x, y).
  EDT_Transform CopyAt(int i, int j, double x, double y) const;
  // The array to the second point; the number of prims copied.
  LONG MakeArray(double x, double y);

  double m_bx = 0, m_by = 0, m_tx = 0, m_ty = 0;
  double m_angle = 0.0;  // degrees
  double m_sx = 1.0, m_sy = 1.0;
  double m_unused = 0.0;  // the box's fourth place, never shown
  int32_t m_nx = 1, m_ny = 1;
  LONG m_copies = 0;  // selected elements × counts, at every preview and array
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;

 private:
  // The selection's prims as the preview shows them (the groups' prims,
  // the objects' prims, the loose prims), read at the first move after the
  // base point: the selection does not change while the second point is
  // awaited, and every move shows all of them. Dropped by Init.
  std::vector<std::vector<EDT_Element>> m_shown[3];
  bool m_read = false;
  void ReadShown();
};

extern CAD_ArrayCopyComClass ArrayCopyCom;
