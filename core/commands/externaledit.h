// The idle handler: the pointer's owner while no command runs. A press on
// an external object selects it (a press beside every object lets go of
// the selection); a press on the selected object's frame or one of its
// eight handles and a drag move or resize it, shown as a rubber frame and
// applied at the release. Over a handle the cursor shows the handle's
// resize cursor. A right press on a cell of the selected table offers the
// cell menu (alignment, hidden rules, the cells it changes, the table's
// line styles). A right press with an embedded item selected offers its
// delete and its verbs; with nothing selected, the two selection commands,
// and with Ctrl held the structure dump and the loading of an add-on
// module as well.
#pragma once

#include "core/commands/drawcom.h"

class CAD_ExtFrameComClass : public CAD_DrawComClass {
 public:
  int Init() override;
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
  int m_handle = 0;
  long m_id = 0;
  double m_startX = 0.0, m_startY = 0.0;
  double m_rect[4] = {};  // x1, y1, x2, y2 with x1 <= x2 and y1 <= y2
  int m_scope = 0;        // the cells a cell item changes (5009 to 5012); 0 before the first menu
  int m_cellAlign = -1, m_cellLine = -1;  // the chosen cell's flags as the menu opened
};
extern CAD_ExtFrameComClass ExternalEditCom;

// Opens the structure-dump window (or refreshes it when it is open); set by
// the structure dump. Unset, its menu item does nothing.
extern void (*APP_StructDumpHook)();

// The rectangle (x1, y1, x2, y2, lower corner first) after dragging handle
// by (dx, dy): the inside moves it whole, a corner moves its two edges, a
// middle handle its one edge. The result is put in order again.
void EXT_DragRect(int handle, const double in[4], double dx, double dy, double out[4]);
