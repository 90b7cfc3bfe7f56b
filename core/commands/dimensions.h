// The dimension commands. The continuous dimensions: a chain of clicked points measured along x or
// y (371), along a picked line (372) or along the first two points (373),
// and the stepped dimensions from a base point (380). All four take their
// points the same way (DRW_SunpoChain): up to 99 points, a repeated point
// or End finishing the input, then the dimension line placed with the
// pointer. Every dimension element is inserted with no text, so the value
// shown is always derived from its two end points; each dimension and each
// extension line is a prim of its own.
#pragma once

#include <cstdint>
#include <string>

#include "core/commands/cmdsteps.h"

struct DRW_SunpoExtent;

// The measured points of a continuous dimension, kept in command memory
// (two doubles each), and the finish button that goes with them.
class DRW_SunpoChain {
 public:
  static constexpr int kMaxPoints = 99;
  static constexpr unsigned kMemorySize = 2000;

  // Empty, with fresh command memory.
  void Reset();
  int Count() const { return m_count; }
  void Point(int i, double* x, double* y) const;
  double X(int i) const;
  double Y(int i) const;
  // Dots at every stored point.
  void Dots() const;
  // Largest x, smallest x, largest y, smallest y.
  void Extent(double* xmax, double* xmin, double* ymax, double* ymin) const;

  enum Answer { kStored, kFinish, kIgnored, kFull };
  // A click while taking points: a repeated point finishes with more than
  // two stored (else nothing), a new one is stored while there is room.
  // With accept set, a new point it answers false for is not stored (it has
  // shown its own refusal). A stored point is dotted and fixed; at two the
  // finish button is asked for.
  Answer Take(double x, double y, bool (*accept)(void* self, double x, double y) = nullptr, void* self = nullptr);
  // Back Space while taking points: the last point dropped; false with
  // none to drop.
  bool Drop();
  // Back Space of the horizontal and stepped chains while taking points:
  // the last point dropped; none left restarts, one left closes the
  // finish button, more draw the rubber bands again.
  void Back(CAD_DrawComClass& command, double x, double y);
  // Back Space while placing: taking points again, the finish button asked
  // for; false when not placing.
  bool Unplace(int32_t* placing) const;
  // End of the horizontal and stepped chains: placing, with the extent of
  // the points; false with no point or already placing.
  bool Place(int32_t* placing, DRW_SunpoExtent* extent) const;

 private:
  void Set(int i, double x, double y);
  char* m_memory = nullptr;
  int32_t m_count = 0;
};

// The extent of the points and the direction the pointer chooses from it
// (horizontal and stepped dimensions).
struct DRW_SunpoExtent {
  double xmax = 0, xmin = 0, ymax = 0, ymin = 0;
  bool Flat() const;  // x or y extent 0.001 or less: every placement is taken
  // The corner nearest the pointer, 1 to 4, or 5 for a flat extent.
  int Corner(double x, double y) const;
  // 1 horizontal dimensions, 2 vertical, 0 no valid placement.
  int Mode(double x, double y) const;
};

// The chains placed against the points' extent (371, 380): the points
// clicked, ending places the chain, backspace first takes the placement
// back; a click places it where Mode gives a direction (any click on a
// flat extent, unless the stepped stack would reach over the points).
// Each command says what refuses a place and a point past the last (a
// message number, or with a text an error) and draws Figure.
class DRW_SunpoPlacedInput : public DRW_StepInput {
 public:
  DRW_SunpoPlacedInput(DRW_StepComClass* command, DRW_Say badPlace, DRW_Say full)
      : DRW_StepInput(command), m_badPlace(badPlace), m_full(full) {}
  int Start() override;
  int Click(double x, double y) override;
  int Move(double x, double y) override;
  int Back(double x, double y) override;
  int End() override;

  DRW_SunpoChain m_points;
  DRW_SunpoExtent m_extent;
  int32_t m_placing = 0;

 protected:
  virtual int Mode(double x, double y) const { return m_extent.Mode(x, y); }
  virtual void Figure(int mode, double x, double y, bool rubber) = 0;

 private:
  DRW_Say m_badPlace, m_full;
};

// 371: horizontal or vertical chains.
class CAD_SunpoHVComClass : public DRW_StepComClass, public DRW_SunpoPlacedInput {
 public:
  CAD_SunpoHVComClass();

 private:
  void Figure(int mode, double x, double y, bool rubber) override;
};

// 372 (along a picked line) and 373 (along the first two points), told
// apart by Id.
class CAD_SunpoParallelComClass : public DRW_StepComClass {
 public:
  CAD_SunpoParallelComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Term() override;

  double m_rx1 = 0, m_ry1 = 0, m_rx2 = 0, m_ry2 = 0;  // the reference line
  DRW_SunpoChain m_points;
  double* m_feet = nullptr;  // one foot per point on the reference line
  double m_angle = 0;        // of the dimension texts
  int32_t m_placing = 0;
  int32_t m_picked = 0;  // 372: the reference line is picked

 private:
  bool Free() const { return m_id == 373; }
  static bool Accept(void* self, double x, double y);
  void Figure(double x, double y, bool rubber);
};

// 380: every point after the first measured from it, on stepped lines.
class CAD_SunpoStepComClass : public DRW_StepComClass, public DRW_SunpoPlacedInput {
 public:
  CAD_SunpoStepComClass();

 private:
  int Mode(double x, double y) const override;  // after the stack test
  void Figure(int mode, double x, double y, bool rubber) override;
};

// 374: one dimension between two clicked points.
class CAD_SunpoPointComClass : public DRW_StepComClass {
 public:
  CAD_SunpoPointComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

// 375: a leader from a clicked tip to a text standing on a horizontal
// underline. The text is the text command's buffer, filled by the text
// entry dialog when the command starts and again on the right button.
class CAD_SunpoLeaderComClass : public DRW_StepComClass {
 public:
  CAD_SunpoLeaderComClass();
  // The start: the text emptied and asked for; a cancelled dialog ends
  // the command.
  int Exec() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override;

  // 0x44 when the text runs leftwards from q, else 0x41.
  unsigned short Flags(double qx, double qy) const;
  // The byte length of the text's longest line.
  static int LongestLine(const char* text);

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  uint16_t m_flags = 0x41;
  char* m_text = nullptr;
};

// 376: the angle between two picked lines, an arc about their meeting
// point through the clicked point, in the sector holding it.
class CAD_SunpoAngleComClass : public DRW_StepComClass {
 public:
  CAD_SunpoAngleComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int BackSpace(double x, double y) override;

  double m_pick1[2] = {}, m_line1[4] = {};
  double m_pick2[2] = {}, m_line2[4] = {};
  double m_cx = 0, m_cy = 0, m_qx = 0, m_qy = 0, m_r = 0;
  double m_start = 0, m_end = 0;

 private:
  void Arc(double qx, double qy);  // start and end for the point
  // The extension line of one arm; false when it has none.
  bool Extension(const double* line, const double* pick, double* out) const;
};

// 377: the radius of a picked circle or arc: a radial line from a point on
// or outside the circle towards the centre, and "R=" with the radius.
class CAD_SunpoRadiusComClass : public DRW_StepComClass {
 public:
  CAD_SunpoRadiusComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_cx = 0, m_cy = 0, m_r = 0;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0, m_tx = 0, m_ty = 0;
  double m_angle = 0;

 private:
  // The inner end for a click nearer the centre than the start point.
  void InnerEnd(double x, double y, double* px, double* py) const;
  bool Nearer(double x, double y) const;
};

// 378: the slope of a picked line as a small right triangle beside it,
// its legs labelled with the run-to-rise ratio (the smaller part 1).
class CAD_SunpoSlopeComClass : public DRW_StepComClass {
 public:
  CAD_SunpoSlopeComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_line[4] = {};
  double m_a = 0;
  double m_value1 = 0, m_value2 = 0;  // horizontal and vertical leg
  double m_t0[2] = {}, m_t1[2] = {}, m_t2[2] = {};
  double m_text1[2] = {}, m_text2[2] = {};
  uint16_t m_flags1 = 0x42, m_flags2 = 0x24;
  int32_t m_side = 0;
  int32_t m_ready = 0;  // a triangle has been computed
  double m_hypotenuse = 1000.0, m_distance = 100.0;

 private:
  bool Triangle(double x, double y);
};

// 379: a dimension's text moved beyond one of its ends (with the line
// continued up to it and a short overshoot at the other end, all in one
// group) or back to its middle.
class CAD_SunpoEditComClass : public DRW_StepComClass {
 public:
  CAD_SunpoEditComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  LONG m_prim = -1;
  LONG m_lines[2] = {-1, -1};  // the extra lines an earlier edit made
  LONG m_group = 0;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0, m_angle = 0;
  double m_tx = 0, m_ty = 0;  // the text origin as it stands
  double m_width = 0;
  std::string m_text;  // the text shown
  bool m_own = false;  // the dimension carries a text of its own
  double m_overshoot = 0;

  // The placement for a point: mode 0 (middle) or 1, with the near end,
  // the foot, the far end, its overshoot end and the text point.
  struct Placement {
    int mode = 0;
    double nx = 0, ny = 0, fx = 0, fy = 0, ox = 0, oy = 0, ex = 0, ey = 0, tx = 0, ty = 0;
  };
  Placement PlacementFor(double x, double y) const;

 private:
  bool Pick(LONG prim, char kind);  // false when it holds no dimension
  void Edit(double x, double y);
};

// The command of a dimension id, or null.
CAD_DrawComClass* DRW_DimensionCommandOf(int id);

// A prim of its own on the drawing layer in the current colour and the
// auxiliary line style 2, holding one line; false when it cannot be made.
bool DRW_AuxLine(double x1, double y1, double x2, double y2);
// A new prim on the drawing layer in the current colour, line style and
// font; false when it cannot be made.
bool DRW_BeginTextFigure();
// A dimension prim with no text of its own, standing centred on the text
// origin.
void DRW_InsertDimension(double x1, double y1, double x2, double y2, double tx, double ty, double angle);

// A font's character width in drawing units on the drawing layer (a print
// size font scaled by the layer).
double DRW_CharWidth(short font);

// A text angle turned by a half turn when it would read upside down.
double DRW_ReadingAngle(double a);

extern CAD_SunpoHVComClass SunpoHVCom;
extern CAD_SunpoParallelComClass SunpoParallelCom;
extern CAD_SunpoStepComClass SunpoStepCom;
extern CAD_SunpoPointComClass SunpoPointCom;
extern CAD_SunpoLeaderComClass SunpoLeaderCom;
extern CAD_SunpoAngleComClass SunpoAngleCom;
extern CAD_SunpoRadiusComClass SunpoRadiusCom;
extern CAD_SunpoSlopeComClass SunpoSlopeCom;
extern CAD_SunpoEditComClass SunpoEditCom;

// The value text of the angle, radius and slope dimensions: the value with
// the dimension decimals and thousands separators.
std::string DRW_ValueText(double value);
