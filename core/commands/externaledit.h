// The idle handler: the pointer's owner while no command runs. A click on
// an external object selects it (a click beside every object lets go of
// the selection); a press on the selected object's frame, one of its eight
// handles or, on a table, one of its vertical rules and a drag move or
// resize it (a corner keeps the frame's proportions) or move the rule,
// shown as a rubber frame or line and applied at the release. Over a
// handle the cursor shows the handle's cursor, and the selected table cell
// is outlined. In a turned view the left button and the hover do nothing.
// A right press on a cell of the selected table offers the cell menu
// (alignment, hidden rules, the cells it changes, the table's line
// styles). A right press with an embedded item selected offers its delete
// and its verbs; with nothing selected, the two selection commands, and
// with Ctrl held the structure dump and the loading of an add-on module as
// well.
#pragma once

#include "core/api/drawcom.h"

class CAD_ExtFrameComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int Cancel() override;
  int LButtonDown(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int LButtonDownMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int ShortCut(int item) override;
  // The handle (1 to 8 clockwise from the top-left, 9 the inside) being
  // dragged, 0 when none.
  int DraggedHandle() const { return m_handle; }

 private:
  void RuleBounds(long table);

  double m_rect[4] = {};  // x1, y1, x2, y2 with x1 <= x2 and y1 <= y2
  double m_aspect = 0;    // width over height as the drag began; 0 for a flat frame
  double m_offsetX = 0.0, m_offsetY = 0.0;  // the press from the frame's centre
  long m_id = 0;
  int m_handle = 0;
  int m_scope = 0;  // the cells a cell item changes (5009 to 5012); 0 before the first menu
  double m_pressX = 0.0, m_lineShift = 0.0;
  // How far the pressed table rule may be dragged: the column that takes up
  // the change keeps a width of its own.
  double m_shiftMin = 0.0, m_shiftMax = 0.0;
  int m_cellAlign = -1, m_cellLine = -1;  // the chosen cell's flags as the menu opened
};
extern CAD_ExtFrameComClass ExternalEditCom;

// Opens the structure-dump window (or refreshes it when it is open); set by
// the structure dump. Unset, its menu item does nothing.
extern void (*APP_StructDumpHook)();

// The rectangle (x1, y1, x2, y2, lower corner first) as handle 1 to 9 drags
// it to the pointer (x, y): a corner takes the pointer's y and keeps the
// aspect (width over height) from the opposite side, an edge takes the
// pointer's x or y, the inside keeps the pointer at the offset from the
// centre. The result is put in order again.
void EXT_DragRect(int handle, const double in[4], double aspect, double offsetX, double offsetY, double x, double y,
                  double out[4]);
// The handle of an embedded item's rectangle under (x, y): 9 inside, 1 to 8
// for the boxes at its corners and edge midpoints (each reaching half the
// pick margin inwards from them), 0 outside.
int EXT_ItemHandle(const double r[4], double margin, double x, double y);
// Whether the file is an ELF shared object (the only kind of module an
// add-on can be).
bool EXT_IsSharedObject(const char* path);
