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

// A line picked by a corner command: where it was picked, its working data
// (changed by the construction) and its data as picked.
struct EDT_CornerLine {
  LONG prim = -1, element = -1;
  char kind = 0;
  double v[7] = {};
  double px = 0, py = 0;
  double saved[7] = {};
};
// The line or double-line edge at the click, kept with its pick: 1; 0 for
// a click on anything else (the message is shown); -1 for several equally
// near (the scan has told).
int EDT_PickCornerLine(double x, double y, DWORD notLine, EDT_CornerLine* got);
// The pick of a corner command's first (step 0) or second line: 1 the
// first taken into line[0]; 2 the second taken into line[1], the first
// back as picked; 0 a click on anything else (notLine of the step shown)
// or on the first line again (sameTwice shown); -1 for several equally
// near (the scan has told).
int EDT_PickCornerLines(double x, double y, int step, DWORD notLineFirst, DWORD notLineSecond, DWORD sameTwice,
                        EDT_CornerLine line[2]);
// The input of rounding and chamfer: the start with the point cursor (and,
// with resetAll, the whole selection reset), the two picked lines, and
// Back Space, which from the confirmation goes back to the second pick
// (the first line as picked and marked alone) and else starts over.
class EDT_CornerInput : public DRW_StepInput {
 public:
  EDT_CornerInput(DRW_StepComClass* command, bool resetAll) : DRW_StepInput(command), m_resetAll(resetAll) {}
  int Start() override;
  int Back(double x, double y) override;

  using PickedLine = EDT_CornerLine;
  PickedLine m_line[2];
  int m_failed = 0;  // the corner could not be built: the confirmation makes nothing

 private:
  bool m_resetAll;
};

class CAD_RoundComClass : public DRW_StepComClass, public EDT_CornerInput {
 public:
  CAD_RoundComClass();
  // The radius as the settings keep it.
  double Radius() const;

  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;

  double m_builtRadius = 0;  // the radius of the last construction
  double m_cx = 0, m_cy = 0, m_start = 0, m_end = 0, m_sweep = 0;

 private:
  bool Construct();
  void Preview();
  void Write();
};

extern CAD_RoundComClass RoundCom;
