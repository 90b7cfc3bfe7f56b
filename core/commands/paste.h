// Paste (217): the copy buffer placed with its centre at the pressed point,
// turned by the command's angle and mirrored by the coordinate box's mirror
// buttons; a drag from the press shifts it so that an edge or a corner of
// its extent lies on the pressed point. Each placement is one undo step and
// the command stays ready for the next one.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/api/drawcom.h"
#include "core/commands/transform.h"

class CAD_PasteComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int LButtonDown(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonDown(x, y), LButtonUp(x, y); }
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  // A NaN or an infinity typed into the box leaves the angle as it was.
  void SetParam(double* values) override {
    if (std::isfinite(values[0])) m_angle = values[0];
  }
  int UseAngle() override { return 1; }
  void SetAngle(double degrees) override { m_angle = degrees; }
  void InputAngle(double radians) override { m_angle = radians / 6.283185307 * 360.0; }
  int UseMirror() override { return 1; }

  // The transform that puts the buffer's centre at (x, y) plus the drag
  // offset (without it when drag is false).
  EDT_Transform PlacementAt(double x, double y, bool drag) const;
  // The drag offset for the pointer at (x, y) with the button down.
  void DragTo(double x, double y);
  // The nine points where a drag can put the pressed point, for (x, y).
  void MarkPlacements(double x, double y) const;

  double m_angle = 0.0;  // degrees, kept across restarts
  double m_px = 0, m_py = 0;
  double m_dx = 0, m_dy = 0;
  bool m_mirrors = true;

  // The buffer's centre and extent.
  struct Extent {
    double cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  Extent BufferExtent() const;

 protected:
  // The start of each placement: a new undo step, nothing selected, the
  // start prompt, no drag.
  void Restart();
  // The prompts of the start and of the press.
  DWORD m_startMessage = 1240, m_pressMessage = 1241;
  // Link paste keeps the extent from its first move until its Init, as it
  // keeps the buffer's prims: a move asks for it three times.
  bool m_keepExtent = false;
  mutable bool m_extentRead = false;
  mutable Extent m_extent;
};

// Link paste (218): every object of the copy buffer placed as a linked
// object that refers to the object it was copied from, within that object's
// own project and drawing; groups and loose prims are not placed and no
// mirror applies.
class CAD_LinkPasteComClass : public CAD_PasteComClass {
 public:
  CAD_LinkPasteComClass() { m_startMessage = 1250, m_pressMessage = 1251; }
  int Init() override;
  int LButtonDownMove(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int UseMirror() override { return 0; }
  // 1002 when the buffer comes from the current project and drawing, else
  // 1252 (another project) or 1253 (another drawing) and false.
  bool SourceHere() const;

 private:
  // The buffered objects' prims as the preview shows them, read at the
  // first move after Init: the buffer does not change while the command
  // waits, and every move shows all of them.
  std::vector<std::vector<EDT_Element>> m_shown;
  bool m_read = false;
  // The band recorded last about the base point (0, 0), and what it was
  // recorded for: a move under the same turn, drag and window puts the
  // records back and moves them to the pointer rather than recording the
  // prims again.
  struct Band {
    const void* file = nullptr;
    LONG window = -1;
    double windowAngle = 0, angle = 0, dx = 0, dy = 0;
    int mirrorX = 0, mirrorY = 0;
    bool operator==(const Band& o) const {
      return file == o.file && window == o.window && windowAngle == o.windowAngle && angle == o.angle && dx == o.dx &&
             dy == o.dy && mirrorX == o.mirrorX && mirrorY == o.mirrorY;
    }
  };
  Band BandNow() const;
  Band m_band;
  bool m_banded = false;
  LONG m_bandRecords = 0;
  uint64_t m_bandDigest[2] = {0, 0};
};

extern CAD_PasteComClass PasteCom;
extern CAD_LinkPasteComClass LinkPasteCom;
