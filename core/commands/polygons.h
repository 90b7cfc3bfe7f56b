// Closed straight-sided figures, one prim each: the rectangle by two
// diagonal corners (331), by its centre and a corner (332), the polygon
// through clicked points (333) and the regular polygon (334). The
// rectangle and polygon input is shared with the hatched and filled
// figures (hatchcmds.h); the plain figures take the current pattern as an
// attribute but draw no hatching.
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "core/commands/shapes.h"
#include "platform/base/wintypes.h"

// Typed values are taken only when every one of the n is a number: an
// infinity or a NaN from the box would end up in the stored figure.
inline bool DRW_Finite(const double* values, int n) {
  for (int i = 0; i < n; ++i)
    if (!(values[i] - values[i] == 0.0)) return false;
  return true;
}

// The four corners of the rectangle spanned by the diagonal corners p1, p2
// whose sides run along the angle (degrees) and across it: p1, the corner
// along the angle, p2, the corner across it.
void DRW_RotatedRectCorners(double x1, double y1, double x2, double y2, double angle, double* xs, double* ys);
// The four corners of the rectangle about the centre c with the corner p,
// sides along the angle (degrees) and across it; p is corner 1.
void DRW_CentreRectCorners(double cx, double cy, double px, double py, double angle, double* xs, double* ys);
// One closed stroke through the n points and back to the first.
void DRW_DrawClosedStroke(int n, const double* xs, const double* ys);

// The point buffer of a figure with an open number of points: 20-byte
// records (code word, x, y) in command memory, room for 999 points and the
// closing one.
struct DRW_PointBuffer {
  static constexpr int kRecordSize = 20;
  static constexpr int kMaxPoints = 999;
  static constexpr unsigned kMemorySize = (kMaxPoints + 1) * kRecordSize;
  char* memory = nullptr;
  void Get(int i, double* x, double* y) const;
  void Set(int i, double x, double y);
};

// A rectangle spanned by two diagonal corners at the angle: the input of
// 331 and of the hatched and filled rectangles. The angle buttons and the
// angle pick-up set the angle.
class DRW_DiagonalRectInput : public DRW_StepInput {
 public:
  explicit DRW_DiagonalRectInput(DRW_StepComClass* command);
  int Start() override;
  int Click(double x, double y) override;
  int Move(double x, double y) override;

  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  double m_angle = 0;

 protected:
  // The prompt of the first corner, of the second, and the refusal.
  virtual DWORD Message(int which) const = 0;
  virtual void InsertFigure(const double* xs, const double* ys) = 0;
};

// Points clicked one after another, closed by End, by clicking the last
// point again, or by the finish button: the input of 333 and of the hatched
// and filled polygons. At most 999 points and the closing one.
class DRW_PolygonInput : public DRW_StepInput {
 public:
  explicit DRW_PolygonInput(DRW_StepComClass* command) : DRW_StepInput(command) { command->m_repaintOnRestart = true; }
  int Start() override;
  int Click(double x, double y) override;
  int Move(double x, double y) override;
  int Back(double x, double y) override;
  int End() override;

  DRW_PointBuffer m_points;
  int32_t m_count = 0;

 protected:
  enum { kFirst, kFull, kNext, kTooFew };
  virtual DWORD Message(int which) const = 0;
  virtual const char* Caption() const = 0;
  // After BackSpace to two points: the plain polygon repaints and shows the
  // rubber again; the hatched one waits for the next move.
  virtual bool RedrawAtTwo() const { return false; }
  virtual void InsertFigure(int n, const double* xs, const double* ys) = 0;
};

class CAD_RectDiagonalComClass : public DRW_StepComClass, public DRW_DiagonalRectInput {
 public:
  CAD_RectDiagonalComClass() : DRW_DiagonalRectInput(this) {}

 protected:
  DWORD Message(int which) const override { return 1510 + which; }
  void InsertFigure(const double* xs, const double* ys) override;
};

// The angle buttons and the angle pick-up set the angle.
class CAD_RectCentreComClass : public DRW_StepComClass {
 public:
  CAD_RectCentreComClass();
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;

  double m_cx = 0, m_cy = 0, m_px = 0, m_py = 0;
  double m_angle = 0;
};

class CAD_PolygonComClass : public DRW_StepComClass, public DRW_PolygonInput {
 public:
  CAD_PolygonComClass() : DRW_PolygonInput(this) {}

 protected:
  DWORD Message(int which) const override;
  const char* Caption() const override { return "多角形"; }
  bool RedrawAtTwo() const override { return true; }
  void InsertFigure(int n, const double* xs, const double* ys) override;
};

// The angle buttons set the angle.
class CAD_RegularPolygonComClass : public DRW_StepComClass {
 public:
  static constexpr int kMaxVertices = 1000;

  CAD_RegularPolygonComClass();
  int Init() override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;

  double m_cx = 0, m_cy = 0, m_vx = 0, m_vy = 0;
  double m_radius = 0;
  double m_angle = 0;
  double* m_xs = nullptr;
  double* m_ys = nullptr;
  int32_t m_vertices = 3;

 private:
  // The radius or the vertex count gives no figure: told, and true.
  bool Refused();
  // The vertices about the centre from the first vertex, the radius and
  // the angle; false while there is no figure (radius or count too small).
  bool Vertices(double cx, double cy);
  int Insert();
};

extern CAD_RectDiagonalComClass RectDiagonalCom;
extern CAD_RectCentreComClass RectCentreCom;
extern CAD_PolygonComClass PolygonCom;
extern CAD_RegularPolygonComClass RegularPolygonCom;
