/*
 * Moves, scales and turns the selected elements, with a preview before anything is written. Two
 * commands feed one writer: each builds an EDT_Transform from its clicks and typed values and
 * passes it to EDT_MoveSelection, which rewrites the primitives and selects them again under their
 * new indices. The move command previews through EDT_PreviewSelection; the scale command has its
 * own Preview, which also refuses results that are too small and whose band is reused while
 * nothing has changed.
 */
#include "core/commands/move.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/rubber.h"
#include "core/api/windows.h"
#include "core/classlib/progbar.h"
#include "core/commands/framework.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

CAD_MoveRotateComClass MoveRotateCom;
CAD_ScaleRotateComClass ScaleRotateCom;

namespace {

char kXScale[] = "Ｘ拡大";
char kYScale[] = "Ｙ拡大";
char kAngle[] = "回転角度";

}  // namespace

// Returns the number of primitives re-inserted. Links and points are not in it, so 0 can also mean
// that just those were moved. The alt flag concerns the points alone.
LONG EDT_MoveSelection(const EDT_Transform& t, int alt, const char* progressTitle) {
  if (!CurFile) return 0;
  CAD_FileData& f = *CurFile;
  EDT_SelectionPrims sel = EDT_GatherSelection();
  const LONG count = static_cast<LONG>(sel.Prims.size() + sel.LinkObjects.size()) + f.CountSelectPoint();
  const bool progress = count >= EDT_RubberMax;
  if (progress) {
    CLI_ProgbarCreate(const_cast<char*>(progressTitle));
    CLI_ProgbarSetUnit(const_cast<char*>("ﾌﾟﾘﾐﾃｨﾌﾞ"));
    CLI_ProgbarSetRange(static_cast<unsigned long>(count));
  }
  // The selected prims leave the selection list while they are rewritten
  // and come back under their new indices, so that no rewrite searches the
  // whole list.
  std::vector<LONG> listed;
  f.StartSelectPrim();
  for (LONG p; (p = f.GetSelectPrim()) >= 0;) {
    listed.push_back(p);
    if (CAD_PrimRec* r = f.PrimAt(p)) r->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
  }
  f.m_selPrims.Clear();
  // Indexed by a primitive's index before the move; -1 marks one that was not rewritten. New
  // indices are stored in it but never used to index it, so the old count is size enough.
  std::vector<LONG> newIndex(static_cast<size_t>(f.CountPrim()), -1);
  unsigned long done = 0;
  // A link keeps its origin record: the origin goes by the offset and turns
  // about the target point, and the turn adds to the link's own angle.
  double offset[2] = {t.Dx, t.Dy}, centre[2] = {t.Bx, t.By};
  for (LONG o : sel.LinkObjects) {
    f.SetCurObject(o);
    CLI_MoveLinkObject(o, offset, centre, t.Angle);
    if (progress) CLI_ProgbarSetPos(++done);
  }
  LONG moved = 0;
  for (LONG p : sel.Prims) {
    LONG ni = EDT_ReemitPrimMoved(p, t);  // a prim that cannot be re-inserted is skipped
    if (ni >= 0) {
      newIndex[static_cast<size_t>(p)] = ni;
      ++moved;
    }
    if (progress && (++done % 256 == 0 || done == static_cast<unsigned long>(count))) CLI_ProgbarSetPos(done);
  }
  for (LONG p : listed) {
    // A primitive rewritten from 7 to 120 is selected as 120. One without a new index comes back
    // under its old one, unless it is deleted.
    LONG ni = p >= 0 && p < static_cast<LONG>(newIndex.size()) && newIndex[static_cast<size_t>(p)] >= 0
                  ? newIndex[static_cast<size_t>(p)]
                  : p;
    if (CAD_PrimRec* r = f.PrimAt(ni)) {
      if (r->Flags & PRIM_DELETE) continue;
      r->Flags |= PRIM_SELECT;
      cad::Append(f.m_selPrims, ni);
    }
  }
  // Points move by the offset alone: a transform without one leaves them.
  if (f.CountSelectPoint() && (t.Dx != 0 || t.Dy != 0)) {
    if (alt) {
      f.MovePointInPlace(t.Dx, t.Dy);
      CLI_RedrawProject();  // every view of the project, not the current one alone
    } else {
      f.MovePoint(t.Dx, t.Dy);
    }
  }
  if (progress) CLI_ProgbarClose();
  return moved;
}

// The rectangle serves the box alone, which stands in for the elements once EDT_ElementCount, set
// in the move command's Init, reaches the limit.
void EDT_PreviewSelection(const EDT_Transform& t, double x1, double y1, double x2, double y2) {
  if (!CurFile) return;
  if (EDT_ElementCount >= EDT_RubberMax) {
    EDT_RubberBox(x1, y1, x2, y2, t);
    return;
  }
  EDT_SelectionPrims sel = EDT_GatherSelection();
  for (LONG p : sel.Prims) EDT_RubberPrim(p, t);
  if (CurFile->CountSelectPoint()) {
    CurFile->StartSelectPoint();
    double x, y;
    while (CurFile->GetSelectPoint(&x, &y) >= 0) CLI_PointRubber(x + t.Dx, y + t.Dy, 1.0);
  }
}

// ---- Move and rotate ----------------------------------------------------------

CAD_MoveRotateComClass::CAD_MoveRotateComClass() {
  m_fields = {DRW_Above(kXScale, &m_sx, 0.001), DRW_Above(kYScale, &m_sy, 0.001), DRW_Typed(kAngle, &m_angle)};
}

int CAD_MoveRotateComClass::Init() {
  CLI_CommandInit();
  m_bx = m_by = m_tx = m_ty = 0.0;
  m_count = 0;
  CLI_OutputMessage(1270);
  // Points are only shifted, so scales and an angle typed earlier give way to 1, 1 and 0.
  if (CurFile && CurFile->CountSelectPoint()) {
    m_sx = m_sy = 1.0;
    m_angle = 0.0;
  }
  // Measured anew at each start: after a move the selection lies elsewhere, and the box preview is
  // drawn from this rectangle.
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  EDT_GetSelectedRect(&m_x1, &m_y1, &m_x2, &m_y2);
  EDT_ElementCount = static_cast<int32_t>(EDT_CountSelection());
  return 0;
}

int CAD_MoveRotateComClass::BackSpace(double, double) {
  if (m_count == 1) Init();
  return 0;
}

EDT_Transform CAD_MoveRotateComClass::TransformTo(double x, double y) const {
  EDT_Transform t;
  t.Dx = x - m_bx, t.Dy = y - m_by;
  t.Bx = x, t.By = y;
  t.Sx = m_sx, t.Sy = m_sy;
  t.Angle = m_angle / 360.0 * 6.283185307;
  return t;
}

int CAD_MoveRotateComClass::LButtonUp(double x, double y) {
  if (m_count == 0) {
    m_bx = x, m_by = y;
    m_count = 1;
    CLI_SetFixPoint(x, y);
    CLI_OutputMessage(1271);
    return 0;
  }
  m_tx = x, m_ty = y;
  EDT_MoveSelection(TransformTo(x, y), Key(VK_SHIFT) && Key(VK_CONTROL), "選択された要素を移動しています...");
  Init();
  // Set from the click itself, as Init has just zeroed m_tx and m_ty.
  CLI_SetFixPoint(x, y);
  return 1;
}

int CAD_MoveRotateComClass::LButtonUpMove(double x, double y) {
  if (m_count == 0) return 0;
  CLI_MoveRubber(m_bx, m_by, 1.0);
  CLI_LineRubber(m_bx, m_by, x, y, 1.0);
  EDT_PreviewSelection(TransformTo(x, y), m_x1, m_y1, m_x2, m_y2);
  return 0;
}

// The flags are set under the same condition that makes Init put the scales and the angle at 1, 1
// and 0.
int CAD_MoveRotateComClass::ParamMask(int* flags) {
  if (CurFile && CurFile->CountSelectPoint()) flags[0] = flags[1] = flags[2] = 1;
  return 0;
}

// ---- Scale and rotate ---------------------------------------------------------

namespace {

char kScaleX[] = "拡縮率Ｘ";
char kScaleY[] = "拡縮率Ｙ";
constexpr DWORD kPromptBase = 1280, kPromptConfirm = 1281, kDegenerate = 1282;
constexpr double kSmall = 0.001, kSweepRule = 0.0573;

bool SplinePoint(char kind) { return kind == 12 || kind == 13 || kind == 14; }

}  // namespace

// Tells whether an element has shrunk too far to keep. The data must be converted already, and
// prev is the spline point before this one, or null where there is none to measure from.
bool EDT_DegenerateElement(char kind, const double* v, const double* prev) {
  switch (kind) {
    case 2:
    case 3:
    case 8: return std::hypot(v[2] - v[0], v[3] - v[1]) < kSmall;
    case 4: return v[2] < kSmall;
    case 5:
    // The least sweep falls as the radius grows, which holds the least arc length at 0.0573: a
    // radius of 10 asks for 0.00573 radians. The radius is tested first, so the division never
    // meets a zero.
    case 6: return v[2] < kSmall || std::fabs(v[5]) < kSweepRule / v[2];
    case 10:
    case 11: {
      // The shorter half-axis decides: a long one of 5 with 0.8 here gives 5 × 0.6 = 3, and an arc
      // on it then needs a sweep of 0.0191. The cap at 1 keeps the root from a negative number.
      const double e = std::min(std::fabs(v[kind == 10 ? 4 : 6]), 1.0);
      const double length = std::hypot(v[2], v[3]) * std::sqrt(1.0 - e * e);
      return length < kSmall || (kind == 11 && std::fabs(v[5]) < kSweepRule / length);
    }
    case 12:
    case 14: return prev && std::hypot(v[0] - prev[0], v[1] - prev[1]) < kSmall;
    default: return false;
  }
}

// Call order matters: a dimension (8) draws nothing until the next text (7) arrives, and the
// static data holds it between calls. The answer is 0 for an element drawn on its own, and -1 for
// dimensions, texts and unknown kinds.
int EDT_MarkElement(char kind, double* v, char* text) {
  // A dimension's geometry waits for its text, which carries the figure.
  static bool pending = false;
  static double dimension[4];
  switch (kind) {
    case 2:
    case 3: CLI_LineMarker(v[0], v[1], v[2], v[3], 1.0); return 0;
    case 4: CLI_CircleMarker(v[0], v[1], v[2], 1.0); return 0;
    case 5: CLI_ArcMarker(v[0], v[1], v[2], v[3], v[4], v[5], 1.0); return 0;
    case 6: CLI_FanMarker(v[0], v[1], v[2], v[3], v[4], v[5], 1.0); return 0;
    case 9: CLI_PointMarker(v[0], v[1], 1.0); return 0;
    case 10: CLI_EllipseMarker(v[0], v[1], v[2], v[3], v[4], 1.0); return 0;
    case 11: CLI_EllipseArcMarker(v[0], v[1], v[2], v[3], v[4], v[5], v[6], 1.0); return 0;
    case 15: CLI_RayMarker(v[0], v[1], v[2], v[3], 1.0); return 0;
    case 8:
      std::copy(v, v + 4, dimension);
      pending = true;
      return -1;
    case 7:
      if (!pending) {
        CLI_TextMarker(v[0], v[1], v[2], v[3], v[4], v[5], 1.0);
      } else {
        CLI_SunpoMarker(dimension[0], dimension[1], dimension[2], dimension[3], v[0], v[1], v[2],
                        text && *text ? text : nullptr, 0x42, 2, 1.0);
        pending = false;
      }
      return -1;
    default: return -1;
  }
}

CAD_ScaleRotateComClass::CAD_ScaleRotateComClass() {
  m_fields = {DRW_Above(kScaleX, &m_sx, 0), DRW_Above(kScaleY, &m_sy, 0), DRW_Typed(kAngle, &m_angle)};
}

int CAD_ScaleRotateComClass::Init() {
  CLI_CommandInit();
  m_state = 0;
  m_shown = Shown{};
  m_write = 0;
  CLI_OutputMessage(kPromptBase);
  return 1;
}

// No offset is set here: the pivot is the first click, and the second does not shift it.
EDT_Transform CAD_ScaleRotateComClass::Transform() const {
  EDT_Transform t;
  t.Bx = m_bx, t.By = m_by;
  t.Sx = m_sx, t.Sy = m_sy;
  t.Angle = m_angle / 360.0 * 6.283185307;
  return t;
}

// With rubber false nothing is drawn and only the check runs, as before the write. False means
// that a degenerate element was met and its message shown; having no current file counts as true.
bool CAD_ScaleRotateComClass::Preview(bool rubber) {
  if (!CurFile) return true;
  CAD_FileData& f = *CurFile;
  // Cleared first and filled after the last element, so that a band broken off at a degenerate
  // element is not taken for a whole one.
  if (rubber) m_shown = Shown{};
  // One turn for every element: the preview runs at each pointer move.
  const EDT_Affine t(Transform());
  // Only a shrink in one direction or both can make an element degenerate;
  // the check runs for the preview and for the write alike.
  const bool check = m_sx < 1.0 || m_sy < 1.0;
  for (LONG p : EDT_GatherSelection().Prims) {
    double prev[7] = {};
    bool inSpline = false;
    // The elements are read as they come; a rubber band keeps no text.
    if (f.StartPrimData(p) < 0) continue;
    double in[10];
    for (char kind; (kind = f.GetPrimData(in)) != 0;) {
      if (kind == 1) continue;
      double v[7];
      const char converted = EDT_ConvertElement(kind, in, t, v);
      // The kind after conversion is what gets tested. A 13 starts a spline and is compared with
      // nothing; each 14 and the closing 12 are measured from the point before.
      if (check && EDT_DegenerateElement(converted, v, inSpline && converted != 13 ? prev : nullptr)) {
        CLI_OutputMessage(kDegenerate);
        return false;
      }
      inSpline = SplinePoint(converted) && converted != 12;
      std::copy(v, v + 7, prev);
      if (rubber) CLI_PrimRubber(converted, v);
    }
  }
  if (rubber) {
    m_shown.records = f.CountRubber();
    m_shown.digest[0] = f.m_rubberDigest[0], m_shown.digest[1] = f.m_rubberDigest[1];
    m_shown.sx = m_sx, m_shown.sy = m_sy, m_shown.angle = m_angle, m_shown.bx = m_bx, m_shown.by = m_by;
    m_shown.drawAngle = CurWindow ? CurWindow->GetDrawAngle() : 0.0;
    m_shown.file = &f;
    m_shown.window = CurWindow ? CurWindow->GetWindowId() : 0;
  }
  return true;
}

// Exact comparison is enough, since Preview copied these very values: any difference means that
// something was changed since.
bool CAD_ScaleRotateComClass::ShowsSame() const {
  return m_shown.records > 0 && CurFile && CurWindow && m_shown.file == CurFile &&
         m_shown.window == CurWindow->GetWindowId() && m_shown.drawAngle == CurWindow->GetDrawAngle() &&
         m_shown.sx == m_sx && m_shown.sy == m_sy && m_shown.angle == m_angle && m_shown.bx == m_bx &&
         m_shown.by == m_by;
}

// The first click fixes the pivot; the second confirms, and its position is not used. A refused
// preview leaves m_state at 0, a refused write leaves it at 1, so the values can be changed and
// the click repeated.
int CAD_ScaleRotateComClass::LButtonUp(double x, double y) {
  if (m_state == 0) {
    m_keptSx = m_sx, m_keptSy = m_sy, m_keptAngle = m_angle;
    m_bx = x, m_by = y;
    if (!Preview(true)) return 1;
    CLI_ResetSelPointCursor();
    m_state = 1;
    CLI_OutputMessage(kPromptConfirm);
    return 1;
  }
  // A value typed between the clicks can make the result degenerate: the
  // write is checked as well, and refused then.
  if (!Preview(false)) return 1;
  m_write = 1;
  EDT_MoveSelection(Transform(), 0, "選択された要素を変換しています...");
  Init();
  return 1;
}

int CAD_ScaleRotateComClass::LButtonUpMove(double, double) {
  if (m_state != 1) return 1;
  // The band does not follow the pointer: the one cleared for this move
  // is put back while the values stand.
  if (ShowsSame() && CurFile->RestoreRubber(m_shown.records, m_shown.digest)) return 1;
  Preview(true);
  return 1;
}

// Gives up a fixed pivot; the typed scales and angle stay for the next try.
int CAD_ScaleRotateComClass::RButtonDown(double, double) {
  Init();
  CLI_RedrawWindow();
  return 1;
}

// A value that differs from those kept at the first click is shown at once, without waiting for
// the pointer to move.
int CAD_ScaleRotateComClass::Tab(double, double) {
  if (m_state == 1 && (m_sx != m_keptSx || m_sy != m_keptSy || m_angle != m_keptAngle)) Preview(true);
  return 1;
}
