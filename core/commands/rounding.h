// Corner rounding (id 227): two picked lines are cut back or lengthened to
// the tangent points of an arc of the command's radius, and the arc joins
// them; radius 0 makes a sharp corner. The radius is the one value of the
// settings section "角処理/丸め" and of its block in the parameter sets
// (kept by the parameter store).
#pragma once

#include "core/commands/cmdsteps.h"
#include "platform/base/wintypes.h"

// One prim written anew as a modified copy in the current undo step: the
// elements at the given indices replaced by new data of the same kind, and
// a joint element (the rounding's arc, the chamfer's line) drawn after the
// element at jointAfter (none when jointAfter is below 0 or the joint is
// null; after the last element when it is past the end). The copy, or -1.
// The corner commands share it.
struct EDT_CornerEdit {
  LONG element;
  char kind;
  double v[7];
};
LONG EDT_RewriteCornerPrim(LONG prim, const EDT_CornerEdit* edits, int count, LONG jointAfter,
                           const EDT_CornerEdit* joint);
// Where the joint of two picked elements of one prim goes: after the last
// element when the prim's lines close an outline and the two are not
// neighbours (wrap), else after the earlier of the two.
LONG EDT_CornerJointPlace(LONG prim, LONG first, LONG second, bool* wrap);

class CAD_RoundComClass : public DRW_StepComClass {
 public:
  CAD_RoundComClass();
  // The radius as the settings keep it.
  double Radius() const;

  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;

  struct PickedLine {
    LONG prim = -1, element = -1;
    char kind = 0;
    double v[7] = {};      // working data
    double px = 0, py = 0;  // the pick
    double saved[7] = {};  // as picked
  };
  PickedLine m_line[2];
  double m_builtRadius = 0;  // the radius of the last construction
  double m_cx = 0, m_cy = 0, m_start = 0, m_end = 0, m_sweep = 0;
  int m_failed = 0;

 private:
  bool Construct();
  void Preview();
  void Write();
};

extern CAD_RoundComClass RoundCom;
