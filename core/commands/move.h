// Move and rotate (220): the selection goes from a base point to a target
// point, scaled by its X and Y factors and turned by an angle about the
// target point; selected points move by the offset alone. Each move is one
// undo step; the command stays current for the next base point.
#pragma once

#include <cstdint>

#include "core/commands/cmdsteps.h"
#include "core/commands/transform.h"

// Moves the current selection under the transform: groups, objects, prims
// (each prim once), links, and the selected points by the offset (the
// second form with alt). With at least "RubberMax" elements a progress bar
// with the title runs. The number of prims re-inserted.
LONG EDT_MoveSelection(const EDT_Transform& t, int alt, const char* progressTitle);
// The preview of the selection under the transform: element by element
// below "RubberMax", else the transformed box of the selection's extent.
void EDT_PreviewSelection(const EDT_Transform& t, double x1, double y1, double x2, double y2);

class CAD_MoveRotateComClass : public DRW_StepComClass {
 public:
  CAD_MoveRotateComClass();
  int Init() override;
  int Cancel() override { return Init(); }
  int BackSpace(double, double) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double, double) override { return 0; }  // no restart: the base point stays
  int ParamMask(int* flags) override;
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { m_angle = degrees; }
  void InputAngle(double radians) override { m_angle = radians / 6.283185307 * 360.0; }

  EDT_Transform TransformTo(double x, double y) const;

  double m_bx = 0, m_by = 0, m_tx = 0, m_ty = 0;
  double m_sx = 1.0, m_sy = 1.0, m_angle = 0.0;
  int32_t m_count = 0;
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

// Scale and rotate (221): the selection scaled by its X and Y factors and
// turned by the angle about a clicked base point. The first click shows the
// result, the second writes it as one undo step; a shrink that would leave
// an element without length, radius or sweep is refused.
class CAD_ScaleRotateComClass : public DRW_StepComClass {
 public:
  CAD_ScaleRotateComClass();
  int Init() override;
  int Cancel() override { return Init(); }
  int BackSpace(double, double) override { return Init(); }
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int Tab(double x, double y) override;
  int GetParam(double* values) override { return DRW_StepComClass::GetParam(values), 3; }
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { m_angle = degrees; }
  void InputAngle(double radians) override { m_angle = radians / 6.283185307 * 360.0; }

  // The transform of the current values about the base point.
  EDT_Transform Transform() const;
  // Every converted element of the selection passes the degeneracy check
  // (1282 shown when one fails); with rubber, each is drawn as it passes.
  bool Preview(bool rubber);

  double m_sx = 1.0, m_sy = 1.0, m_angle = 0.0;
  double m_keptSx = 1.0, m_keptSy = 1.0, m_keptAngle = 0.0;  // as they stood at the base point
  double m_bx = 0, m_by = 0;
  int32_t m_state = 0;  // 0 waiting for the base point, 1 for the confirming click
  int32_t m_write = 0;  // 1 while the confirming click writes

 private:
  // The band the last preview recorded and what it was made for: a pointer
  // move with the same values shows the same band, which the rubber list
  // still holds (0 records: none kept).
  struct Shown {
    LONG records = 0;
    uint64_t digest[2] = {0, 0};
    double sx = 0, sy = 0, angle = 0, bx = 0, by = 0, drawAngle = 0;
    const void* file = nullptr;
    LONG window = 0;
  } m_shown;
  bool ShowsSame() const;
};

// A converted element that a shrink has left degenerate: a line without
// length, a circle, arc or fan without radius or sweep, a flat ellipse, a
// spline point on the one before it (prev, null for the first of a
// spline).
bool EDT_DegenerateElement(char kind, const double* v, const double* prev);

// One drawing element as a persistent marker. A dimension's geometry is
// held and drawn with the text element that follows it. 0 when something
// was drawn for a kind other than a text, else -1.
int EDT_MarkElement(char kind, double* data, char* text);

extern CAD_MoveRotateComClass MoveRotateCom;
extern CAD_ScaleRotateComClass ScaleRotateCom;
