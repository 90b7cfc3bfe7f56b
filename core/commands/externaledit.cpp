// The idle handler of the drawing view (external objects selected, moved
// and resized with the pointer).
#include "core/commands/externaledit.h"

#include <algorithm>

#include "core/api/extobj.h"
#include "core/api/rubber.h"
#include "core/database/extplace.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/shell/cursors.h"
#include "core/shell/pluginloader.h"

CAD_ExternalEditComClass ExternalEditCom;

namespace {
// The object's rectangle where the current window shows it, in the drawing
// coordinates the pointer gives (its own layer's origin seen through the
// drawing layer); false when the object is gone.
bool ShownRect(LONG id, double out[4]) {
  CAD_ExternalRec r;
  CAD_WindowData* w = CurWindow;
  if (!CurFile || !w || CurFile->GetExternal(&r, id) != 0) return false;
  const extplace::LayerPlace l = extplace::PlaceOf(w, r.Layer), d = extplace::PlaceOf(w, w->GetDrawLayer());
  const double in[4] = {extplace::ViewX(r.X1, l, d), extplace::ViewY(r.Y1, l, d), extplace::ViewX(r.X2, l, d),
                        extplace::ViewY(r.Y2, l, d)};
  EXT_DragRect(0, in, 0.0, 0.0, out);
  return true;
}
}  // namespace

void EXT_DragRect(int handle, const double in[4], double dx, double dy, double out[4]) {
  double x1 = in[0], y1 = in[1], x2 = in[2], y2 = in[3];
  switch (handle) {
    case 1: x1 += dx, y2 += dy; break;
    case 2: y2 += dy; break;
    case 3: x2 += dx, y2 += dy; break;
    case 4: x2 += dx; break;
    case 5: x2 += dx, y1 += dy; break;
    case 6: y1 += dy; break;
    case 7: x1 += dx, y1 += dy; break;
    case 8: x1 += dx; break;
    case 9: x1 += dx, x2 += dx, y1 += dy, y2 += dy; break;
    default: break;
  }
  out[0] = std::min(x1, x2), out[2] = std::max(x1, x2);
  out[1] = std::min(y1, y2), out[3] = std::max(y1, y2);
}

int CAD_ExternalEditComClass::Init() {
  m_handle = 0;
  m_id = 0;
  return 0;
}

int CAD_ExternalEditComClass::LButtonDown(double x, double y) {
  m_handle = 0;
  const LONG selected = CLI_GetSelectExternal();
  if (selected > 0) {
    const int touched = CLI_TouchExternalFrame(x, y);
    if (touched >= 1 && touched <= 9 && ShownRect(selected, m_rect)) {
      m_handle = touched;
      m_id = selected;
      m_startX = x, m_startY = y;
      return 0;
    }
  }
  // Selecting clears the selection first: a press beside every object lets go of it.
  const LONG hit = CLI_SelectExternalObject(x, y);
  return (hit > 0 || selected > 0) ? 1 : 0;
}

int CAD_ExternalEditComClass::LButtonDownMove(double x, double y) {
  if (!m_handle) return 0;
  double r[4];
  EXT_DragRect(m_handle, m_rect, x - m_startX, y - m_startY, r);
  double edges[4][4] = {{r[0], r[1], r[2], r[1]}, {r[2], r[1], r[2], r[3]}, {r[2], r[3], r[0], r[3]}, {r[0], r[3], r[0], r[1]}};
  for (double* e : edges) CLI_PrimRubber(2, e);
  return 0;
}

int CAD_ExternalEditComClass::LButtonUp(double x, double y) {
  const int handle = m_handle;
  m_handle = 0;
  if (!handle || (x == m_startX && y == m_startY)) return 0;
  double r[4];
  EXT_DragRect(handle, m_rect, x - m_startX, y - m_startY, r);
  return CLI_MoveExternalObject(m_id, r[0], r[1], r[2], r[3]) == 0 ? 1 : 0;
}

int CAD_ExternalEditComClass::LButtonUpMove(double x, double y) {
  if (CLI_GetSelectExternal() <= 0) return 0;
  const int touched = CLI_TouchExternalFrame(x, y);
  if (touched >= 1 && touched <= 8) APP_SetHandleCursor(touched);
  return 0;
}

// The table cells' shortcut menu is not offered yet: a right press does nothing here.
int CAD_ExternalEditComClass::RButtonDown(double, double) { return 0; }

int CAD_ExternalEditComClass::ShortCut(int item) {
  APP_CallCustmHookInt("TKMD_CustmShortCutMenuExec", item);
  return 0;
}
