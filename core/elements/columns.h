// The column commands: a square column in plan (one, or one at every grid
// axis crossing in a rectangle), a round column in plan, and a column in
// section (a band along two points).
#pragma once

#include <vector>

#include "core/elements/elemcom.h"
#include "core/elements/keepattr.h"

// The outline of a square column at the point: sizes a and b, the centre
// displaced by (dx, dy) in the column's axes, turned by the angle in
// degrees about the point; false for a size below 1e-10.
bool ELM_SquareColumnOutline(double px, double py, double a, double b, double dx, double dy, double degrees,
                             double* corners);
// The drag rule of the square columns: the displacement that pushes the
// column to the cursor's side beyond one column size from the point.
void ELM_SquareColumnPush(double px, double py, double mx, double my, double a, double b, double u, double v,
                          double degrees, double* dx, double* dy);
// One square column element of the outline and sizes; its object index,
// or -1. A re-creation run, when given, moves the source's identity and
// attributes to it.
LONG ELM_InsertSquareColumn(const double* corners, double a, double b, double u, double v,
                            ELM_KeepRun* keep = nullptr);

// A column placed by a press on its reference point, a drag that pushes it
// to a side and the release; Return places it at once.
class ELM_PressColumnComClass : public ELM_ElementComClass {
 public:
  using ELM_ElementComClass::ELM_ElementComClass;
  int Init() override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override;
  int EndCommand() override;

  // Re-creation for the copy and move that keep attributes: the mode (0
  // normal, 1 copy, 2 move), the object copied or moved, its attributes
  // (at most 100 of each kind kept).
  void SetRecreateMode(int mode) { m_keep.mode = mode; }
  void SetOldObject(LONG object) { m_keep.source = object; }
  void SetKeptAttributes(int nSys, const CLI_ObjectTypeAttrTag* sys, int nUser, const CLI_ObjectTypeAttrTag* user) {
    m_keep.SetAttributes(nSys, sys, nUser, user);
  }
  const ELM_KeepRun& Keep() const { return m_keep; }

  double m_x = 0, m_y = 0, m_dx = 0, m_dy = 0;

 protected:
  ELM_KeepRun m_keep;
  // Whether the sizes make a column; the message shown when not.
  virtual bool Sized() = 0;
  virtual DWORD Unsized() const = 0;
  virtual void Create() = 0;
};

class CAD_SColPlaneComClass : public ELM_PressColumnComClass {
 public:
  CAD_SColPlaneComClass();
  // Size X, size Y, offset X, offset Y and the angle in degrees.
  void SetShape(double values[5]);
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { Param(4) = degrees; }
  void InputAngle(double radians) override { Param(4) = radians / 6.283185307 * 360; }

 private:
  bool Sized() override { return Param(0) > 1e-10 && Param(1) > 1e-10; }
  DWORD Unsized() const override { return 2002; }
  bool Outline(double* c) { return ELM_SquareColumnOutline(m_x, m_y, Param(0), Param(1), m_dx, m_dy, Param(4), c); }
  void Rubber();
  void Create() override;
};

class CAD_SColBulkComClass : public ELM_ElementComClass {
 public:
  CAD_SColBulkComClass();
  int Init() override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override;
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { Param(4) = degrees; }
  void InputAngle(double radians) override { Param(4) = radians / 6.283185307 * 360; }

  // The crossings of the grid axes inside the rectangle, in the order the
  // columns are placed: every vertical axis in object order, within it
  // every horizontal one.
  static std::vector<std::pair<double, double>> Crossings(double x1, double y1, double x2, double y2);

  double m_x1 = 0, m_y1 = 0, m_px = 0, m_py = 0, m_dx = 0, m_dy = 0;
  std::vector<std::pair<double, double>> m_points;

 private:
  void Rubber();
};

class CAD_CColPlaneComClass : public ELM_PressColumnComClass {
 public:
  CAD_CColPlaneComClass();
  // Diameter, offset X, offset Y.
  void SetShape(double values[3]);
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int GetParam(double* values) override;
  void SetParam(double* values) override;

 private:
  bool Sized() override { return Param(0) > 1e-10; }
  DWORD Unsized() const override { return 2032; }
  void Create() override;
};

class CAD_ColSectComClass : public ELM_ElementComClass {
 public:
  CAD_ColSectComClass();
  int Init() override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override;

  bool Outline(double* c);
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0, m_shift = 0;

 private:
  bool Square() { return Id() == 501; }
  void Rubber();
  void Create();
};

extern CAD_SColPlaneComClass SColPlaneCom;
extern CAD_SColBulkComClass SColBulkCom;
extern CAD_CColPlaneComClass CColPlaneCom;
extern CAD_ColSectComClass ColSectCom;
