/*
 * Places the copy buffer in the drawing, as new elements or as linked objects, and draws the
 * preview that follows the pointer. A press stores the point, a drag turns the pointer position
 * into an offset, and the release writes the result. Preview and release both take their transform
 * from PlacementAt, so the two agree. A completed release ends in Init, which clears the offset
 * for the next placement. The link variant shares press, drag and transform, but first checks
 * where the buffer came from and keeps its recorded preview between moves.
 */
#include "core/api/shellsvc.h"
#include "core/commands/paste.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/classlib/progbar.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/rubber.h"
#include "core/geometry/sge_positions.h"

CAD_PasteComClass PasteCom;
CAD_LinkPasteComClass LinkPasteCom;

namespace {

// Not const, because ParamList hands it out as a char*; its static storage outlives that call.
char kAngleLabel[] = "角度";

}  // namespace

CAD_PasteComClass::Extent CAD_PasteComClass::BufferExtent() const {
  // A kept extent is reused until m_extentRead is cleared. With m_keepExtent false the buffer is
  // asked at every call.
  if (m_keepExtent && m_extentRead) return m_extent;
  Extent e;
  CLI_GetCopyCenterRect(&e.cx, &e.cy, &e.x1, &e.y1, &e.x2, &e.y2);
  m_extent = e;
  m_extentRead = m_keepExtent;
  return e;
}

EDT_Transform CAD_PasteComClass::PlacementAt(double x, double y, bool drag) const {
  Extent e = BufferExtent();
  EDT_Transform t;
  double dx = drag ? m_dx : 0.0, dy = drag ? m_dy : 0.0;
  // Dx, Dy move the buffer's centre onto the base point Bx, By, about which the contents are then
  // turned. With the centre at (50, 20), a press at (200, 100) and no drag, the shift is (150, 80)
  // and the base (200, 100).
  t.Dx = x - e.cx + dx, t.Dy = y - e.cy + dy;
  t.Bx = x + dx, t.By = y + dy;
  t.Angle = m_angle / 360.0 * 6.283185307;
  t.MirrorX = m_mirrors && CLI_XMirror() ? 1 : 0;
  t.MirrorY = m_mirrors && CLI_YMirror() ? 1 : 0;
  return t;
}

void CAD_PasteComClass::Restart() {
  CLI_CommandInit();
  CLI_ResetSelectPrim();
  CLI_ResetSelectObject();
  CLI_OutputMessage(m_startMessage);
  m_dx = m_dy = 0.0;
}

int CAD_PasteComClass::Init() {
  Restart();
  // LButtonUpMove compares this shared count with EDT_RubberMax to choose its preview, so it is
  // taken again at each start.
  EDT_ElementCount = static_cast<int32_t>(EDT_CountBuffer(EDT_ReadBuffer()));
  return 0;
}

int CAD_PasteComClass::LButtonDown(double x, double y) {
  CAD_DrawComClass::LButtonDown(x, y);
  CLI_OutputMessage(m_pressMessage);
  m_px = x, m_py = y;
  m_dx = m_dy = 0.0;
  CLI_SetFixPoint(x, y);
  return 0;
}

// Dragging more than a quarter of the contents' width (height) to one side
// puts the middle of the opposite edge (a corner when both) on the pressed
// point; the sides are judged in the turned frame of the contents.
void CAD_PasteComClass::DragTo(double x, double y) {
  const double a = m_angle / 360.0 * 6.283185307;
  double tx = x, ty = y;
  // The pointer is turned back about the pressed point, so that the tests below can use the
  // unturned width and height.
  SGE_PosRotPnt_02(m_px, m_py, x, y, -a, &tx, &ty);
  Extent e = BufferExtent();
  // Half sizes: for contents 40 wide w is 20 and the threshold 10. A pointer 12 to the right gives
  // dx = 20, which puts the left edge on the pressed point; exactly 10 still gives 0.
  double w = (e.x2 - e.x1) / 2.0, h = (e.y2 - e.y1) / 2.0;
  double dx = tx < m_px - w / 2.0 ? -w : tx > m_px + w / 2.0 ? w : 0.0;
  double dy = ty < m_py - h / 2.0 ? -h : ty > m_py + h / 2.0 ? h : 0.0;
  // The offset goes back into drawing directions: at 90 degrees (20, 0) becomes (0, 20).
  m_dx = dx * std::cos(a) - dy * std::sin(a);
  m_dy = dx * std::sin(a) + dy * std::cos(a);
}

int CAD_PasteComClass::LButtonDownMove(double x, double y) {
  DragTo(x, y);
  // The preview stays at the pressed point; the pointer only selects the offset.
  return LButtonUpMove(m_px, m_py);
}

// Where the drag can put the pressed point: the corners, the middles of the
// edges and the centre, placed at (x, y) without the drag offset.
void CAD_PasteComClass::MarkPlacements(double x, double y) const {
  Extent e = BufferExtent();
  // Contents without size in both directions would put all nine marks on one spot.
  if (e.x2 - e.x1 <= 1e-5 && e.y2 - e.y1 <= 1e-5) return;
  EDT_Transform marks = PlacementAt(x, y, false);
  const double xs[3] = {e.x1, e.cx, e.x2}, ys[3] = {e.y1, e.cy, e.y2};
  for (double mx : xs)
    for (double my : ys) {
      double in[7] = {mx, my, 0, 0, 0, 0, 0}, out[7];
      EDT_ConvertElement(9, in, marks, out);
      CLI_PointRubber(out[0], out[1], 1.0);
    }
}

int CAD_PasteComClass::LButtonUpMove(double x, double y) {
  EDT_Transform t = PlacementAt(x, y, true);
  EDT_BufferContents b = EDT_ReadBuffer();
  Extent e = BufferExtent();
  // From EDT_RubberMax elements on, only the transformed extent box is drawn, which keeps a move
  // cheap however large the buffer is.
  if (EDT_ElementCount < EDT_RubberMax) {
    for (const EDT_BufferContents::Group& g : b.Groups) {
      for (LONG o : g.Objects) {
        CLI_StartCopyObjectPrim(o);
        std::vector<LONG> prims;
        // The walk runs to its end, a negative id, before the first prim is drawn, so it does not
        // depend on what the drawing calls do.
        for (LONG p; (p = CLI_GetCopyObjectPrim()) >= 0;) prims.push_back(p);
        for (LONG p : prims) EDT_RubberCopyPrim(p, t);
      }
      for (LONG p : g.Prims) EDT_RubberCopyPrim(p, t);
    }
    for (const auto& prims : b.ObjectPrims)
      for (LONG p : prims) EDT_RubberCopyPrim(p, t);
    for (LONG p : b.Prims) EDT_RubberCopyPrim(p, t);
  } else {
    EDT_RubberBox(e.x1, e.y1, e.x2, e.y2, t);
  }
  MarkPlacements(x, y);
  return 0;
}

int CAD_PasteComClass::LButtonUp(double x, double y) {
  short layer = CLI_GetDrawLayer();
  // A negative draw layer leaves the current layer alone; a layer that cannot be set ends the
  // release before anything is pasted.
  if (layer >= 0 && CLI_SetCurLayer(layer) != 0) return 1;
  EDT_BufferContents b = EDT_ReadBuffer();
  const LONG count = EDT_CountBuffer(b);
  const bool progress = count >= EDT_RubberMax;
  if (progress) {
    CLI_ProgbarCreate(const_cast<char*>("要素を貼り付けしています..."));
    CLI_ProgbarSetUnit(const_cast<char*>("ﾌﾟﾘﾐﾃｨﾌﾞ"));
    CLI_ProgbarSetRange(static_cast<unsigned long>(count));
  }
  unsigned long done = 0;
  auto advance = [&](LONG n) {
    done += static_cast<unsigned long>(n);
    if (progress) CLI_ProgbarSetPos(done);
  };
  CLI_InitPasteObject();
  // Taken once from the pressed point, not the release point, so every element gets the same
  // transform.
  const EDT_Transform t = PlacementAt(m_px, m_py, true);
  for (const EDT_BufferContents::Group& g : b.Groups) {
    // When no group id comes back, the members are still pasted, with group 0 like the ungrouped
    // elements below.
    LONG group = CLI_PasteGroup(g.Id);
    for (LONG o : g.Objects) {
      LONG n = EDT_CountCopyObjectPrims(o);
      EDT_ReemitObjectPasted(o, group > 0 ? group : 0, t);
      advance(n);
    }
    for (LONG p : g.Prims) {
      // Loose prims belong to no object, so the current object is set to 0 before each one.
      CLI_SetCurObject(0);
      EDT_ReemitPrimPasted(p, group > 0 ? group : 0, t);
      advance(1);
    }
  }
  // Objects and ObjectPrims run in parallel: entry i of the second holds the prims of object i.
  for (size_t i = 0; i < b.Objects.size(); ++i) {
    EDT_ReemitObjectPasted(b.Objects[i], 0, t);
    advance(static_cast<LONG>(b.ObjectPrims[i].size()));
  }
  for (LONG p : b.Prims) {
    CLI_SetCurObject(0);
    EDT_ReemitPrimPasted(p, 0, t);
    advance(1);
  }
  CLI_TermPasteObject();
  if (progress) CLI_ProgbarClose();
  CLI_SetFixPoint(x, y);
  m_dx = m_dy = 0.0;
  Init();
  CLI_UpdateSystemMenu();
  return 1;
}

int CAD_PasteComClass::ParamList(char** labels) {
  labels[0] = kAngleLabel;
  return 1;
}

int CAD_PasteComClass::GetParam(double* values) {
  values[0] = m_angle;
  return 0;
}

// ---- Link paste -----------------------------------------------------------------

bool CAD_LinkPasteComClass::SourceHere() const {
  // The project is compared first, so the drawing ids are compared only within one project. Each
  // call also renews the prompt, on moves too.
  if (CLI_GetCurFile() != CLI_CopyFileId()) {
    CLI_OutputMessage(1252);
    return false;
  }
  if (CLI_GetCurPlan() != CLI_CopyPlanId()) {
    CLI_OutputMessage(1253);
    return false;
  }
  CLI_OutputMessage(1002);
  return true;
}

int CAD_LinkPasteComClass::Init() {
  // Everything kept from the last placement is dropped here, since the buffer may have been filled
  // anew before this start.
  m_shown.clear();
  m_read = false;
  m_banded = false;
  m_keepExtent = true;
  m_extentRead = false;
  m_mirrors = false;
  Restart();
  CLI_OutputMessage(CLI_GetCurFile() == CLI_CopyFileId() ? 1002 : 1252);
  return 0;
}

int CAD_LinkPasteComClass::LButtonDownMove(double x, double y) {
  if (!SourceHere()) return 0;
  DragTo(x, y);
  return LButtonUpMove(m_px, m_py);
}

CAD_LinkPasteComClass::Band CAD_LinkPasteComClass::BandNow() const {
  // Only the angle and the mirrors are used from this transform, and they do not depend on the
  // point given.
  const EDT_Transform t = PlacementAt(0, 0, true);
  Band b;
  b.file = CurFile;
  b.window = CurWindow ? CurWindow->GetWindowId() : -1;
  b.windowAngle = CurWindow ? CurWindow->GetDrawAngle() : 0.0;
  b.angle = t.Angle, b.dx = m_dx, b.dy = m_dy;
  b.mirrorX = t.MirrorX, b.mirrorY = t.MirrorY;
  return b;
}

int CAD_LinkPasteComClass::LButtonUpMove(double x, double y) {
  if (!SourceHere() || !CurFile) return 0;
  if (!m_read) {
    // Only ungrouped objects are read, the same ones that LButtonUp links.
    for (const auto& prims : EDT_ReadBuffer().ObjectPrims)
      for (LONG p : prims) m_shown.push_back(EDT_ReadCopyPrimElements(p));
    m_read = true;
  }
  // Every move shows the same shape at another place: it is recorded once
  // about the base point (0, 0), put back at each move the list was cleared
  // for, and moved to the base point of the pointer.
  const Band now = BandNow();
  CAD_FileData& f = *CurFile;
  if (!(m_banded && m_band == now && f.RestoreRubber(m_bandRecords, m_bandDigest))) {
    // Cleared before the early return below, so that a band drawn at its place is never taken for
    // one recorded about (0, 0).
    m_banded = false;
    if (f.CountRubber() != 0) {
      // Another's records stand in the list: the band recorded at its place.
      EDT_RubberElementLists(m_shown, PlacementAt(x, y, true));
      MarkPlacements(x, y);
      return 0;
    }
    // The pointer where the base point (the pointer plus the drag) is 0.
    EDT_RubberElementLists(m_shown, PlacementAt(-m_dx, -m_dy, true));
    MarkPlacements(-m_dx, -m_dy);
    m_band = now;
    m_banded = true;
    // Count and digest are taken with the marks included but before the shift, so they describe
    // the band about (0, 0) that RestoreRubber is asked for.
    m_bandRecords = f.CountRubber();
    m_bandDigest[0] = f.m_rubberDigest[0], m_bandDigest[1] = f.m_rubberDigest[1];
  }
  // With a drag offset of 20 the band was recorded for a pointer at -20, so its base is 0. A
  // pointer at 100 then shifts it by 120, the base PlacementAt would give.
  CAD_ShiftRubber(f, x + m_dx, y + m_dy);
  return 0;
}

int CAD_LinkPasteComClass::LButtonUp(double x, double y) {
  if (!SourceHere()) return 0;
  short layer = CLI_GetDrawLayer();
  if (layer >= 0 && CLI_SetCurLayer(layer) != 0) return 1;
  const EDT_Transform t = PlacementAt(m_px, m_py, true);
  EDT_BufferContents b = EDT_ReadBuffer();
  for (LONG o : b.Objects) {
    double cx = 0, cy = 0, x1, y1, x2, y2;
    CLI_GetCopyObjectCenterRect(o, &cx, &cy, &x1, &y1, &x2, &y2);
    LONG source = CLI_GetCopyObjectIdx(o);
    // A negative index means there is no source object to refer to, so nothing is placed for it.
    if (source < 0) continue;
    // The object's centre is shifted, then turned about the base. With the buffer centre (50, 20),
    // object centre (60, 20), a press at (200, 100) and 90 degrees, it goes to (210, 100) and then
    // to (200, 110).
    double nx = cx + t.Dx, ny = cy + t.Dy, rx = nx, ry = ny;
    SGE_PosRotPnt_02(t.Bx, t.By, nx, ny, t.Angle, &rx, &ry);
    CLI_PasteLinkObject(source, rx, ry, t.Angle);
  }
  m_dx = m_dy = 0.0;
  Init();
  CLI_SetFixPoint(x, y);
  CLI_UpdateSystemMenu();
  return 1;
}
