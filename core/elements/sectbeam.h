// The beam in section (504 in section mode): the beam's cross-section, a
// rectangle of its thickness and height turned by an angle, placed by a
// press and pushed to a side by a drag; and its re-creation for the copy
// and move that keep attributes.
#pragma once

#include "core/elements/elemcom.h"
#include "core/elements/keepattr.h"

// The corners of the rectangle: sizes w and h, its centre shifted by
// (dx, dy) from p, turned about p by the angle in degrees; false for a size
// below 1e-10.
bool ELM_SectBeamCorners(double px, double py, double w, double h, double dx, double dy, double degrees,
                         double* corners);

class CAD_GirderSectComClass : public ELM_ElementComClass {
 public:
  CAD_GirderSectComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override;
  void SetParam(double* values) override;
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { Param(4) = degrees; }
  void InputAngle(double radians) override { Param(4) = radians / 6.283185307 * 360; }
  int EndCommand() override;

  // Re-creation: W, H, OX, OY and the angle; the mode (0 normal, 1 keep
  // attributes, 2 replace); the object replaced in mode 2; the kept
  // attributes (at most 100 of each kind).
  void SetShape(double values[5]);
  void SetRecreateMode(int mode) { m_keep.mode = mode; }
  void SetSourceObject(LONG object) { m_keep.source = object; }
  void SetKeptAttributes(int nSys, const CLI_ObjectTypeAttrTag* sys, int nUser, const CLI_ObjectTypeAttrTag* user) {
    m_keep.SetAttributes(nSys, sys, nUser, user);
  }
  const ELM_KeepRun& Keep() const { return m_keep; }

  double m_x = 0, m_y = 0, m_dx = 0, m_dy = 0;

 private:
  bool Corners(double* c) { return ELM_SectBeamCorners(m_x, m_y, Param(0), Param(1), m_dx, m_dy, Param(4), c); }
  void Rubber();
  void Insert();
  ELM_KeepRun m_keep;
};

extern CAD_GirderSectComClass GirderSectCom;
