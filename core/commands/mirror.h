// Mirror (232): mirrored copies of the selection about a picked line or
// ray; the selection stays where it is. Texts stay readable: their angle
// and alignment are chosen so that they take the mirrored place. One
// mirror is one undo step; the selection is not changed.
#pragma once

#include <vector>

#include "core/commands/cmdsteps.h"
#include "platform/base/wintypes.h"

// An arc's data brought to one form: a start or end above 2π comes down by
// 2π, and the sweep follows end − start when it differs from it by the
// arc's own tolerance ((5.73 / radius) × 0.01).
void EDT_NormalizeArcData(double* arc);

class CAD_MirrorComClass : public DRW_StepComClass {
 public:
  CAD_MirrorComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double, double) override { return 0; }
  int Tab(double, double) override { return 0; }

  // The element rules about the axis; each changes the data in place. The
  // text rule answers false for an axis of no length.
  void MirrorPoints(double* xy, int count) const;
  void MirrorArc(double* arc) const;
  bool MirrorText(double* text, bool keepCode) const;
  void MirrorEllipse(double* ellipse) const;
  void MirrorEllipseArc(double* arc) const;
  // The element mirrored; false when it cannot be (a text on a degenerate
  // axis). afterDimension: a dimension's value text.
  bool MirrorElement(char kind, double* v, bool afterDimension) const;

  LONG m_axisPrim = -1, m_axisElement = -1;
  double m_axis[7] = {};

 private:
  bool Preview();
  void Apply();
  void Point(double* x, double* y) const;
};

extern CAD_MirrorComClass MirrorCom;
