/*
 * Copies the current selection onto a grid in two clicks: the first sets the base point, the
 * second the pitch. Moves between them preview the copies, and the second click makes them and
 * calls Init to await a new base point. Preview and MakeArray both take their placement from
 * CopyAt, so what is shown matches what is stored.
 */
#include "core/commands/arraycopy.h"

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/rubber.h"
#include "core/classlib/progbar.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

CAD_ArrayCopyComClass ArrayCopyCom;

namespace {
constexpr int32_t kMostCount = 1000000;
}

CAD_ArrayCopyComClass::CAD_ArrayCopyComClass() {
  m_fields = {DRW_Above("Ｘ拡大", &m_sx, 0.001),
              DRW_Above("Ｙ拡大", &m_sy, 0.001),
              DRW_Typed("回転角度", &m_angle),
              DRW_Typed(nullptr, &m_unused),
              DRW_Whole("Ｘ回数", &m_nx, 1, kMostCount, false),
              DRW_Whole("Ｙ回数", &m_ny, 1, kMostCount, false)};
  m_steps = {DRW_Prompt(1290), DRW_Prompt(1291)};
}

int CAD_ArrayCopyComClass::Init() {
  // The selection is what is copied: it stays.
  CLI_CommandInit();
  m_bx = m_by = m_tx = m_ty = 0.0;
  m_step = 0;
  // The cached preview belongs to the selection as it was read, so it is dropped here together
  // with m_read.
  for (auto& shown : m_shown) shown.clear();
  m_read = false;
  Prompt(0);
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  EDT_GetSelectedRect(&m_x1, &m_y1, &m_x2, &m_y2);
  EDT_ElementCount = static_cast<int32_t>(EDT_CountSelection());
  return 0;
}

EDT_Transform CAD_ArrayCopyComClass::CopyAt(int i, int j, double x, double y) const {
  EDT_Transform t;
  // The indices run from 1, so no copy is shifted by zero steps onto the original. With base (0,
  // 0) and second point (10, 5), copy (2, 3) is shifted by (20, 15).
  t.Dx = i * (x - m_bx), t.Dy = j * (y - m_by);
  t.Bx = x, t.By = y;
  t.Sx = m_sx, t.Sy = m_sy;
  t.Angle = m_angle / 360.0 * 6.283185307;
  return t;
}

int CAD_ArrayCopyComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_bx, &m_by, false);
  m_tx = x, m_ty = y;
  MakeArray(x, y);
  Init();
  CLI_SetFixPoint(x, y);
  return 1;
}

LONG CAD_ArrayCopyComClass::MakeArray(double x, double y) {
  if (!CurFile) return 0;
  EDT_CopySelection sel = EDT_GatherCopySelection();
  // Every selected prim is copied n x m times: it is read once.
  EDT_ElementCache read;
  // The cache is a local of this call, so sel must not be kept beyond it.
  sel.Cache = &read;
  m_copies = static_cast<LONG>(EDT_ElementCount) * m_nx * m_ny;
  // The choice of showing progress goes by elements, but the bar itself counts prims, as done
  // does.
  const bool progress = m_copies >= EDT_RubberMax;
  const LONG total = sel.PrimCount * m_nx * m_ny;
  if (progress) {
    CLI_ProgbarCreate(const_cast<char*>("要素を複写しています..."));
    CLI_ProgbarSetUnit(const_cast<char*>("ﾌﾟﾘﾐﾃｨﾌﾞ"));
    CLI_ProgbarSetRange(static_cast<unsigned long>(total));
  }
  LONG done = 0;
  // Every group copy first, then the prims, then the objects.
  using Part = void (*)(const EDT_CopySelection&, const EDT_ElementRule&, LONG*);
  const Part parts[] = {EDT_CopyGroups, EDT_CopyPrims, EDT_CopyObjects};
  CLI_InitCopyObject();
  for (Part part : parts)
    for (int i = 1; i <= m_nx; ++i)
      for (int j = 1; j <= m_ny; ++j) {
        part(sel, EDT_TransformRule(CopyAt(i, j, x, y)), &done);
        if (progress) CLI_ProgbarSetPos(static_cast<unsigned long>(done));
      }
  CLI_SetCurObject(0);
  if (progress) CLI_ProgbarClose();
  CLI_TermCopyObject();
  return done;
}

int CAD_ArrayCopyComClass::LButtonUpMove(double x, double y) {
  if (m_step == 0 || !CurFile) return 0;
  CLI_MoveRubber(m_bx, m_by, 1.0);
  CLI_LineRubber(m_bx, m_by, x, y, 1.0);
  m_copies = static_cast<LONG>(EDT_ElementCount) * m_nx * m_ny;
  const double dx = x - m_bx, dy = y - m_by;
  if (m_copies >= EDT_RubberMax) {
    // The extent of the whole array, grown towards where the pitch points.
    double x1 = m_x1, y1 = m_y1, x2 = m_x2, y2 = m_y2;
    // The box is passed on with the transform of copy (1, 1), which already holds the first step,
    // so only the remaining steps widen it. Four copies at a pitch of 10 add 30 on the right; at
    // -10 they move the left edge by -30.
    const double wx = (m_nx - 1) * dx, wy = (m_ny - 1) * dy;
    if (dx > 0)
      x2 += wx;
    else
      x1 += wx;
    if (dy > 0)
      y2 += wy;
    else
      y1 += wy;
    EDT_RubberBox(x1, y1, x2, y2, CopyAt(1, 1, x, y));
    return 0;
  }
  if (!m_read) ReadShown();
  for (const auto& shown : m_shown)
    for (int i = 1; i <= m_nx; ++i)
      for (int j = 1; j <= m_ny; ++j) {
        const EDT_Transform t = CopyAt(i, j, x, y);
        EDT_RubberElementLists(shown, t);
      }
  return 0;
}

void CAD_ArrayCopyComClass::ReadShown() {
  // A flag records the reading, because an empty selection leaves the lists empty and would
  // otherwise be gathered again at every move.
  m_read = true;
  if (!CurFile) return;
  const EDT_CopySelection sel = EDT_GatherCopySelection();
  auto read = [](std::vector<std::vector<EDT_Element>>& into, LONG prim) {
    into.push_back(EDT_ReadPrimElements(prim));
  };
  for (const EDT_CopySelection::Group& g : sel.Groups) {
    for (LONG o : g.Objects) {
      std::vector<LONG> prims;
      // The walk over an object's prims keeps its position in CurFile, so it is run to its end, a
      // negative number, before any prim is read.
      CurFile->StartObjectPrim(o);
      for (LONG p; (p = CurFile->GetObjectPrim()) >= 0;) prims.push_back(p);
      for (LONG p : prims) read(m_shown[0], p);
    }
    for (LONG p : g.Prims) read(m_shown[0], p);
  }
  for (LONG o : sel.Objects) {
    std::vector<LONG> prims;
    CurFile->StartObjectPrim(o);
    for (LONG p; (p = CurFile->GetObjectPrim()) >= 0;) prims.push_back(p);
    for (LONG p : prims) read(m_shown[1], p);
  }
  for (LONG p : sel.Prims) read(m_shown[2], p);
}
