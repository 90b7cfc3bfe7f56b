// Parts placement (391): a part is picked in a drawing (one object, or a
// group that carries the system object of a group part), held in the copy
// buffer and shown as a rubber band at the cursor; each click places one
// more copy into the current project, turned by the placement angle, scaled,
// mirrored by the coordinate box and put on the point by its current base
// point or by the anchor a drag from the press chose. A placed single
// object becomes an object of type "TKMD:部品" with the parts attributes.
//
// While the part is picked from a parts file shown in the drawing view, the
// view goes back to the project it showed before as soon as the part is in
// the buffer, and the command stays ready to place it there.
#pragma once

#include <vector>

#include "core/api/drawcom.h"
#include "core/commands/transform.h"

struct PARTS_BasePointRec {
  char Flag = 0;
  double X = 0, Y = 0;
  double SX = 0, SY = 0;
};

// One element of a fitting part: its doubles relative to the opening frame,
// the flags that say which frame edge each point follows (1 left, 2 right,
// 4 upper, 8 lower half; 0x10 a door arc whose radius follows the width)
// and the doubles stretched to the current opening.
struct PARTS_ElementRec {
  char Kind = 0;
  unsigned char F[4] = {0, 0, 0, 0};
  double R[7] = {0, 0, 0, 0, 0, 0, 0};
  double S[7] = {0, 0, 0, 0, 0, 0, 0};
  std::vector<char> Text;
};

// One prim of a fitting part: kind 1 the frame, 2 base points only, 0 other.
struct PARTS_PrimRec {
  int Kind = 0;
  std::vector<PARTS_ElementRec> Elements;
};

// A prim id with the doubles of one of its elements.
struct PARTS_ArcRec {
  LONG Prim = -1;
  double V[7] = {0, 0, 0, 0, 0, 0, 0};
};

class CAD_PartsPlaceComClass : public CAD_DrawComClass {
 public:
  CAD_PartsPlaceComClass();
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int item) override;
  int Tab(double x, double y) override;
  int Return(double x, double y) override;
  void SetParam(double* values) override;
  int ParamList(char** labels) override;
  int GetParam(double* values) override;
  int UseAngle() override { return m_mode == 0 ? 1 : 0; }
  void SetAngle(double degrees) override {
    if (m_mode == 0) m_angle = degrees;
  }
  int UseMirror() override { return m_mode == 0 ? 1 : 0; }
  int StartCommand(char* text) override;
  void InputAngle(double radians) override { m_angle = radians / 6.283185307 * 360.0; }

  LONG MakePartObject(LONG objectId, double scale);
  // Fitting parts: 0 when the selected object holds an opening frame (its
  // prims and base points then read relative to the frame), -1 otherwise.
  int AnalysePart();
  // The part stretched to the opening width and the current thickness.
  int StretchFitPart(double width);
  // The part fitted into the wall under (x, y): a rubber band, or inserted
  // when commit is 1.
  int FitIntoWall(double x, double y, int commit);
  int Redraw() { return LButtonUpMove(m_cursorX, m_cursorY); }
  void SetPreviewMode(int on) { m_preview = on; }
  void SetSourceWindow(LONG windowId) { m_sourceWindow = windowId; }

  // The transform that puts the part on the point (x, y): the box centre or
  // the current base point on it, with the anchor offset.
  EDT_Transform PlacementAt(double x, double y) const;
  // The box of what is placed: the copy buffer's, or the stored group box.
  void PartBox(double* cx, double* cy, double* x1, double* y1, double* x2, double* y2) const;

  // Set by the opening of a parts file in the drawing view: the project the
  // view showed before, brought back once the part is picked (0 none).
  void* m_returnDocument = nullptr;

  double m_angle = 0;
  double m_scaleX = 1, m_scaleY = 1;
  double m_clickX = 0, m_clickY = 0;
  double m_anchorX = 0, m_anchorY = 0;
  int m_step = 0, m_picked = 0, m_pressed = 0;
  int m_baseIndex = 1;
  int m_mode = 0;
  double m_cursorX = 0, m_cursorY = 0;
  double m_baseOffX = 0, m_baseOffY = 0;
  int m_preview = 0;
  LONG m_sourceWindow = 0;
  int m_groupFlag = 0;
  std::vector<PARTS_BasePointRec> m_basePoints;

  // Fitting parts (mode 1).
  std::vector<PARTS_PrimRec> m_primList;
  std::vector<PARTS_ArcRec> m_arcList, m_lineList;
  LONG m_framePrim = -1;
  double m_frame[4][2] = {};
  double m_width = 0, m_offset = 0, m_thick = 0, m_width0 = 0, m_thick0 = 0;
  int m_side = 1, m_orient = 0, m_arcWall = 0;
  int m_wallId = -1, m_prevWallId = -1;
  double m_axisA[2] = {}, m_axisB[2] = {}, m_freeA[2] = {}, m_freeB[2] = {};
  double m_corners[4][2] = {};
  double m_arcCentre[2] = {}, m_axisRadius = 0, m_startAngle = 0, m_endAngle = 0, m_sweep = 0;
  double m_openStart = 0, m_openEnd = 0, m_openAngle = 0;
  double m_place[2] = {}, m_first[2] = {}, m_foot[2] = {}, m_offA[2] = {}, m_offB[2] = {}, m_insert[2] = {};
  int m_faceSide = 0;
  double m_fitCos = 1, m_fitSin = 0;  // of the angle, for the points of one fitting
  // Set while the command comes back with its part: Init keeps it.
  bool m_resume = false;
  char m_partName[31] = "", m_maker[31] = "", m_comment[101] = "";

 private:
  int Pick(double x, double y);
  int Place();
  void ClearLists() {
    m_basePoints.clear();
    m_primList.clear();
    m_arcList.clear();
    m_lineList.clear();
  }
  // Mode 1 of the mouse and keys.
  int FitButtonDown(double x, double y);
  int FitButtonUp(double x, double y);
  int FitDrag(double x, double y);
  // A point of the stretched part where the fitted part puts it.
  void FitPoint(const double* in, double* out) const;
  // The stretched element as placed; its kind.
  char FitElement(const PARTS_ElementRec& e, double* out) const;
  bool Mirrored() const;
  void ChordNormal(double* n) const;
  void FaceCut(double radius, double* out) const;
  void AddBasePoint(double x, double y, bool merge);
  void FinishBasePoints();
  // The pasted prim filled with the transformed elements but the points; false when none was drawn.
  bool FillPasted(LONG bufferPrim, LONG prim, const EDT_Transform& t);
};

extern CAD_PartsPlaceComClass PartsPlaceCom;

// The anchor names of the nine anchor points, by index (0 "左上" ... 8 "右下").
const char* PARTS_AnchorName(int index);
// The anchor index of an anchor offset (components of 0.001 or less count as 0).
int PARTS_AnchorIndex(double dx, double dy);
