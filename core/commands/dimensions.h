// The continuous dimensions: a chain of clicked points measured along x or
// y (371), along a picked line (372) or along the first two points (373),
// and the stepped dimensions from a base point (380). All four take their
// points the same way (DRW_SunpoChain): up to 99 points, a repeated point
// or End finishing the input, then the dimension line placed with the
// pointer. Every dimension element is inserted with no text, so the value
// shown is always derived from its two end points; each dimension and each
// extension line is a prim of its own.
#pragma once

#include <cstdint>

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

// The chains placed against the points' extent (371, 380): ending places
// the chain, backspace first takes the placement back.
class DRW_SunpoPlacedComClass : public DRW_StepComClass {
 public:
  int BackSpace(double x, double y) override;
  int Term() override;

  DRW_SunpoChain m_points;
  DRW_SunpoExtent m_extent;
  int32_t m_placing = 0;
};

// 371: horizontal or vertical chains.
class CAD_SunpoHVComClass : public DRW_SunpoPlacedComClass {
 public:
  CAD_SunpoHVComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

 private:
  void Figure(int mode, double x, double y, bool rubber);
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
class CAD_SunpoStepComClass : public DRW_SunpoPlacedComClass {
 public:
  CAD_SunpoStepComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

 private:
  int Mode(double x, double y) const;  // after the stack test
  void Figure(int mode, double x, double y, bool rubber);
};

// The command of a dimension id, or null.
CAD_DrawComClass* DRW_DimensionCommandOf(int id);

// A text angle turned by a half turn when it would read upside down.
double DRW_ReadingAngle(double a);

extern CAD_SunpoHVComClass SunpoHVCom;
extern CAD_SunpoParallelComClass SunpoParallelCom;
extern CAD_SunpoStepComClass SunpoStepCom;
