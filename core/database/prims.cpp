// Prims of a project: insertion, replacement by a modified copy, copy,
// deletion and the current prim. Prims that share one point run (origin and
// link prims) are kept in step here.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

constexpr uint16_t kShared = PRIM_ORIGIN | PRIM_LINK;

// Replaces the entry equal to `from` in the prim selection by `to`. A prim
// stands once in the list (a deselected slot holds -1), and callers rewrite
// the selected prims in the list's order, so the search starts where the
// last one ended and goes round once: a pass over the whole selection stays
// linear.
void ReplaceSelected(C_DIM& list, LONG from, LONG to, LONG& hint) {
  const LONG n = list.Count();
  if (n == 0) return;
  if (hint < 0 || hint >= n) hint = 0;
  for (LONG k = 0; k < n; ++k) {
    const LONG s = hint + k < n ? hint + k : hint + k - n;
    LONG* e = cad::At<LONG>(list, s);
    if (e && *e == from) {
      *e = to;
      hint = s + 1;
      return;
    }
  }
}

}  // namespace

// Hangs a new prim onto its object's chain and counts it.
static void ChainPrim(CAD_FileData& f, LONG index, LONG owner) {
  if (owner < 1) return;
  CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(f.m_objects, owner);
  if (!o) return;
  LONG count = f.GetPrimCount(owner);
  if (count > 0) {
    for (LONG k = index - 1; k >= 0; --k) {
      CAD_PrimRec* p = cad::At<CAD_PrimRec>(f.m_prims, k);
      if (p && !(p->Flags & PRIM_GROUP) && p->Owner == owner) {
        p->Next = index;
        break;
      }
    }
  }
  o = cad::At<CAD_ObjectRec>(f.m_objects, owner);
  // A prim must be reachable from its object.
  if (o && o->FirstPrim < 0) o->FirstPrim = index;
  for (LONG i = f.m_primCounts.Count(); i <= owner; ++i) {
    char* p = f.m_primCounts.Ptr(i);
    if (!p) return;
    std::memset(p, 0, sizeof(CAD_PrimCount));
  }
  CAD_PrimCount* c = cad::At<CAD_PrimCount>(f.m_primCounts, owner);
  if (c) c->Count = static_cast<int16_t>(c->Count + 1);
}

// Adds a prim record and its extension at the end of the tables.
static LONG AddPrimRecords(CAD_FileData& f, const CAD_PrimRec& p, const CAD_PrimExtRec& e) {
  LONG n = f.m_prims.Count();
  if (cad::Append(f.m_prims, p) < 0) return -1;
  // The extension table runs beside the prim table, at the same index.
  if (f.m_primExts.Count() > n) f.m_primExts.Count(n);
  // Most prims have no extension values: their all-zero record is left to
  // the table's zeros where no record ever stood, so that a bulk insertion
  // never writes (and the system never fills) those pages.
  static constexpr CAD_PrimExtRec kNone{};
  const bool keepZeros = f.m_primExts.Untouched(n) && std::memcmp(&e, &kNone, sizeof e) == 0;
  char* q = f.m_primExts.Ptr(n);
  if (!q) {
    f.m_prims.Count(n);
    return -1;
  }
  if (!keepZeros) std::memcpy(q, &e, sizeof e);
  return n;
}

// Adds a new prim's record with its extension as the newest prim (the next
// id, no next in its chain) and stamps it for undo: its index, or -1.
static LONG AddNewPrim(CAD_FileData& f, CAD_PrimRec& rec, const CAD_PrimExtRec& e) {
  rec.Id = f.m_primIdCounter + 1;
  rec.Next = -1;
  const LONG index = AddPrimRecords(f, rec, e);
  if (index < 0) return -1;
  ++f.m_primIdCounter;
  f.StampInsertPrim(index);
  return index;
}

// A new prim's record: the current attributes but its colour and line
// style, on the current layer, of the current object when it has one.
static void NewPrimRec(const CAD_FileData& f, CAD_PrimRec& rec, int16_t color, int16_t lstyle, bool owned) {
  CAD_InitPrimRec(rec);
  rec.Color = static_cast<uint8_t>(color);
  rec.Back = static_cast<uint8_t>(f.m_curBack);
  rec.LStyle = static_cast<uint8_t>(lstyle);
  rec.Pattern = static_cast<int16_t>(f.m_curPattern);
  rec.Font = static_cast<uint8_t>(f.m_curFont);
  rec.Layer = static_cast<int16_t>(f.m_curLayer);
  rec.Owner = owned ? f.m_curObject : 0;
}

LONG CAD_FileData::InsertPrim(const CAD_PrimRec* prim, const CAD_PrimExtRec* ext) {
  LONG index = m_prims.Count();
  if (APP_CmdLogOn()) APP_WriteLog(1, "Insert Prim:PRJID=%ld, Idx=%ld", m_fileId, index);
  CAD_PrimRec rec;
  CAD_PrimExtRec e;
  std::memset(&e, 0, sizeof e);
  LONG sharedOrigin = -1;  // origin object whose siblings get a copy
  bool selectNew = false;
  CAD_ObjectRec cur{};
  bool haveCur = m_curObject >= 1 && cad::Get(m_objects, m_curObject, cur);
  if (prim) {
    rec = *prim;
    if (ext) e = *ext;
    if (rec.Owner < 0) {
      rec.Owner = haveCur ? m_curObject : 0;
    } else if (!(rec.Flags & PRIM_GROUP)) {
      SetCurObject(rec.Owner);
    }
  } else {
    NewPrimRec(*this, rec, static_cast<int16_t>(m_curColor), static_cast<int16_t>(m_curLStyle), haveCur);
    if (haveCur && (cur.Flags & OBJECT_ORIGIN)) {
      rec.Flags |= PRIM_ORIGIN;
      sharedOrigin = m_curObject;
    } else if (haveCur && (cur.Flags & OBJECT_LINK)) {
      rec.Flags |= PRIM_LINK;
      sharedOrigin = cur.Link;
    }
  }
  if (m_curObject >= 1)
    if (const CAD_ObjectRec* now = cad::At<CAD_ObjectRec>(m_objects, m_curObject))
      selectNew = (now->Flags & OBJECT_SELECT) != 0;
  if (selectNew) rec.Flags |= PRIM_SELECT;
  if (AddNewPrim(*this, rec, e) < 0) return -1;
  if (!(rec.Flags & PRIM_GROUP)) ChainPrim(*this, index, rec.Owner);

  if (sharedOrigin >= 0) {
    // Every other object that shows the same origin gets a sibling prim; the
    // recorders then give them all the same points.
    std::vector<LONG> done;
    for (LONG i = 0; i < m_links.Count(); ++i) {
      CAD_LinkRec l;
      if (!cad::Get(m_links, i, l)) continue;
      LONG obj = l.Object;
      CAD_ObjectRec o;
      if (!cad::Get(m_objects, obj, o) || obj == m_curObject) continue;
      bool linked = l.Origin == sharedOrigin && !(o.Flags & OBJECT_DELETE);
      if (!linked && obj != sharedOrigin) continue;
      // An object with several link records gets one sibling.
      bool seen = false;
      for (LONG d : done) seen = seen || d == obj;
      if (seen) continue;
      done.push_back(obj);
      CAD_PrimRec s = rec;
      s.Flags = static_cast<uint16_t>(rec.Flags & ~(kShared | PRIM_DELETE | PRIM_SELECT));
      s.Flags |= (l.Origin == sharedOrigin) ? PRIM_LINK : PRIM_ORIGIN;
      if (o.Flags & OBJECT_DELETE) s.Flags |= PRIM_DELETE;
      s.Owner = obj;
      s.PointStart = -1;
      s.PointCount = 0;
      const LONG si = AddNewPrim(*this, s, e);
      if (si < 0) break;
      ChainPrim(*this, si, obj);
    }
  }
  SetEdited();
  return index;
}

LONG CAD_FileData::InsertLinePrim(LONG object, int16_t color, int16_t lstyle, double x1, double y1, double x2,
                                  double y2) {
  if (SetCurObject(object) != 0) return -1;
  const CAD_ObjectRec* o = m_curObject >= 1 ? cad::At<CAD_ObjectRec>(m_objects, m_curObject) : nullptr;
  if (APP_CmdLogOn() || (o && (o->Flags & (OBJECT_ORIGIN | OBJECT_LINK)))) {
    // Logged, or prims sharing their points: the steps one by one.
    const LONG prim = InsertPrim();
    if (prim < 0 || SetCurPrim(prim) != 0) return -1;
    SetCurPrimColor(color);
    SetCurPrimLStyle(lstyle);
    DrawLine(x1, y1, x2, y2);
    return prim;
  }
  // A prim of its own: its colour and style go into the record it starts
  // with, and its two points in one go (a new prim has none to join).
  CAD_PrimRec rec;
  NewPrimRec(*this, rec, color, lstyle, o != nullptr);
  if (o && (o->Flags & OBJECT_SELECT)) rec.Flags |= PRIM_SELECT;
  CAD_PrimExtRec e;
  std::memset(&e, 0, sizeof e);
  const LONG index = AddNewPrim(*this, rec, e);
  if (index < 0) return -1;
  ChainPrim(*this, index, rec.Owner);
  SetEdited();
  if (SetCurPrim(index) != 0) return -1;
  ConvertPointToPrim(&x1, &y1, 0);
  ConvertPointToPrim(&x2, &y2, 0);
  CAD_PointRec r[2];
  std::memset(r, 0, sizeof r);
  r[0].Code = POINT_DATA | POINT_MOVE;
  r[0].X = x1;
  r[0].Y = y1;
  r[1].Code = POINT_DATA | POINT_LINE;
  r[1].X = x2;
  r[1].Y = y2;
  const LONG at = cad::Append(m_points, r[0]);
  if (at < 0) return index;
  CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, index);
  p->PointStart = at;
  p->PointCount = 1;
  if (cad::Append(m_points, r[1]) >= 0) ++p->PointCount;  // the points' table growing leaves the prims where they are
  return index;
}

// Moves the selected points of one prim to another, keeping a copy for the
// repaint of the old ones.
static void MoveSelectedPoints(CAD_FileData& f, LONG from, LONG to) {
  // A batch of rewrites gathers the renames and applies them in one pass.
  if (f.m_primRenames) {
    if (f.m_selPoints.Count() > 0) f.m_primRenames->emplace_back(from, to);
    return;
  }
  for (LONG s = 0; s < f.m_selPoints.Count(); ++s) {
    CAD_SelPoint sp;
    if (!cad::Get(f.m_selPoints, s, sp) || sp.Prim != from) continue;
    cad::Append(f.m_pointRepaint, sp);
    sp.Prim = to;
    cad::Put(f.m_selPoints, s, sp);
  }
}

void CAD_FileData::ReservePrims(LONG prims, LONG points) {
  auto reserve = [](C_DIMEXT& table, LONG more) {
    if (more <= 0 || table.m_perStep == 0) return;
    const uint64_t want = uint64_t(table.Count()) + uint64_t(more);
    if (want > 0x7FFFFFFFu) return;
    table.SetBlock(static_cast<unsigned int>((want - 1) / table.m_perStep));
  };
  reserve(m_prims, prims);
  reserve(m_primExts, prims);
  reserve(m_points, points);
}

LONG CAD_FileData::InsertPrimLike(LONG model, const CAD_PointRec* points, LONG n) {
  const CAD_PrimRec* m = cad::At<CAD_PrimRec>(m_prims, model);
  if (!m || (m->Flags & (kShared | PRIM_GROUP | PRIM_DELETE)) || !points || n <= 0) return -1;
  if (points[0].Code != (POINT_DATA | POINT_MOVE)) return -1;
  for (LONG i = 1; i < n; ++i)
    if (points[i].Code != (POINT_DATA | POINT_MOVE) && points[i].Code != (POINT_DATA | POINT_LINE)) return -1;
  CAD_PrimRec rec = *m;
  CAD_PrimExtRec e{};
  if (const CAD_PrimExtRec* me = cad::At<CAD_PrimExtRec>(m_primExts, model)) e = *me;
  const LONG start = m_points.Count();
  // The points' table grows once for the run.
  if (!m_points.Ptr(start + n - 1)) {
    m_points.Count(start);
    return -1;
  }
  // The box as the decoder would measure it: the ends of every line.
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  auto add = [&box](double x, double y) {
    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
  };
  CAD_PointRec* r = cad::At<CAD_PointRec>(m_points, start);
  for (LONG i = 0; i < n; ++i) {
    std::memset(&r[i], 0, sizeof r[i]);
    r[i].Code = points[i].Code;
    r[i].X = points[i].X;
    r[i].Y = points[i].Y;
    if (i > 0 && points[i].Code == (POINT_DATA | POINT_LINE))
      add(points[i - 1].X, points[i - 1].Y), add(points[i].X, points[i].Y);
  }
  rec.Id = m_primIdCounter + 1;
  rec.Next = -1;
  rec.PointStart = start;
  rec.PointCount = n;
  rec.Flags = uint16_t(rec.Flags | PRIM_SET_SIZE);
  const LONG index = AddPrimRecords(*this, rec, e);
  if (index < 0) {
    m_points.Count(start);
    return -1;
  }
  ++m_primIdCounter;
  ChainPrim(*this, index, rec.Owner);
  SetLinesExtent(index, box);
  return index;
}

LONG CAD_FileData::ModifyPrim(LONG index, int flags) {
  APP_WriteLog(1, "Modify Prim:PRJID=%ld, Idx=%ld, Flg=%d", m_fileId, index, flags);
  CAD_PrimRec old;
  CAD_PrimExtRec oldExt{};
  if (!cad::Get(m_prims, index, old)) return -1;
  cad::Get(m_primExts, index, oldExt);
  if ((flags & 1) && (old.Flags & kShared)) return -2;

  const LONG P = old.PointStart;
  const bool wasSelected = (old.Flags & PRIM_SELECT) != 0;
  const LONG countBefore = m_prims.Count();
  CAD_PrimRec copy = old;
  StampDeletePrim(index);
  CAD_PrimRec* o = cad::At<CAD_PrimRec>(m_prims, index);
  o->Flags = static_cast<uint16_t>((o->Flags | PRIM_DELETE) & ~PRIM_SELECT);

  copy.Flags &= static_cast<uint16_t>(~PRIM_SELECT);
  copy.EnvStart = -1;
  copy.EnvCount = 0;
  if (flags & 1) copy.Owner = -1;
  if (flags & 2) copy.Layer = static_cast<int16_t>(m_curLayer);
  if (flags & 4) {
    copy.Flags |= PRIM_SET_SIZE;
    copy.PointStart = -1;
    copy.PointCount = 0;
  }
  LONG ni = InsertPrim(&copy, &oldExt);
  if (ni < 0) return -1;
  StampInsertPrim(ni);
  CAD_PrimRec* np = cad::At<CAD_PrimRec>(m_prims, ni);
  if (wasSelected) {
    ReplaceSelected(m_selPrims, index, ni, m_selPrimHint);
    np->Flags |= PRIM_SELECT;
  } else {
    np->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
  }
  cad::Append(m_primRepaint, index);
  MoveSelectedPoints(*this, index, ni);

  if (old.Flags & kShared) {
    for (LONG k = 0; k < countBefore; ++k) {
      if (k == index) continue;
      CAD_PrimRec s;
      if (!cad::Get(m_prims, k, s) || s.PointStart != P) continue;
      bool origin = (s.Flags & PRIM_ORIGIN) != 0;
      bool liveLink = (s.Flags & PRIM_LINK) && !(s.Flags & PRIM_DELETE);
      if (!origin && !liveLink) continue;
      bool sel = (s.Flags & PRIM_SELECT) != 0;
      CAD_PrimRec c = s;
      c.Flags &= static_cast<uint16_t>(~PRIM_SELECT);
      if (flags & 2) c.Layer = static_cast<int16_t>(m_curLayer);
      if (flags & 4) {
        c.Flags |= PRIM_SET_SIZE;
        c.PointStart = -1;
        c.PointCount = 0;
        c.EnvStart = -1;
        c.EnvCount = 0;
      }
      if (!(s.Flags & PRIM_DELETE)) {
        CAD_PrimRec* sp = cad::At<CAD_PrimRec>(m_prims, k);
        sp->Flags = static_cast<uint16_t>((sp->Flags | PRIM_DELETE) & ~PRIM_SELECT);
        StampDeletePrim(k);
      }
      // The sibling keeps its own look (fill and gradation).
      CAD_PrimExtRec se{};
      cad::Get(m_primExts, k, se);
      LONG ci = InsertPrim(&c, &se);
      if (ci < 0) break;
      StampInsertPrim(ci);
      CAD_PrimRec* cp = cad::At<CAD_PrimRec>(m_prims, ci);
      if (sel) {
        ReplaceSelected(m_selPrims, k, ci, m_selPrimHint);
        cp->Flags |= PRIM_SELECT;
      } else {
        cp->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
      }
      cad::Append(m_primRepaint, k);
      MoveSelectedPoints(*this, k, ci);
    }
  }
  SetEdited();
  return ni;
}

LONG CAD_FileData::CopyPrim(LONG index, int flags) {
  APP_WriteLog(1, "Copy Prim:PRJID=%ld, Idx=%ld, Flg=%d", m_fileId, index, flags);
  CAD_PrimRec src;
  CAD_PrimExtRec ext{};
  if (!cad::Get(m_prims, index, src)) return -1;
  cad::Get(m_primExts, index, ext);
  CAD_PrimRec c = src;
  c.Flags &= static_cast<uint16_t>(~PRIM_SELECT);
  if (c.Flags & PRIM_GROUP) {
    c.Flags &= static_cast<uint16_t>(~PRIM_GROUP);
    c.Owner = 0;
  }
  if (flags & 1) c.Owner = -1;
  if (flags & 2) c.Layer = static_cast<int16_t>(m_curLayer);
  if (flags & 4) {
    c.MinX = c.MinY = PRIM_EXTENT_EMPTY_MIN;
    c.MaxX = c.MaxY = PRIM_EXTENT_EMPTY_MAX;
    c.Flags |= PRIM_SET_SIZE;
    c.PointStart = -1;
    c.PointCount = 0;
    c.EnvStart = -1;
    c.EnvCount = 0;
  }
  LONG ni = InsertPrim(&c, &ext);
  if (ni < 0) return -1;
  if (!(flags & 4) && src.PointStart >= 0 && src.PointCount > 0) {
    // The copy gets its own run of points; the envelope stays shared.
    LONG first = m_points.Count();
    LONG copied = 0;
    for (LONG k = 0; k < src.PointCount; ++k) {
      CAD_PointRec pt;
      if (!cad::Get(m_points, src.PointStart + k, pt) || cad::Append(m_points, pt) < 0) break;
      ++copied;
    }
    CAD_PrimRec* np = cad::At<CAD_PrimRec>(m_prims, ni);
    np->PointStart = copied ? first : -1;
    np->PointCount = copied;
  }
  return ni;
}

LONG CAD_FileData::DeletePrim(LONG index) {
  APP_WriteLog(1, "Delete Prim:PRJID=%ld, Idx=%ld", m_fileId, index);
  CAD_PrimRec p;
  if (!cad::Get(m_prims, index, p)) return -1;
  StampDeletePrim(index);
  cad::At<CAD_PrimRec>(m_prims, index)->Flags |= PRIM_DELETE;
  cad::Append(m_primRepaint, index);
  if (p.Flags & kShared) {
    for (LONG k = 0; k < m_prims.Count(); ++k) {
      if (k == index) continue;
      CAD_PrimRec* s = cad::At<CAD_PrimRec>(m_prims, k);
      if (!s || (s->Flags & PRIM_DELETE) || s->PointStart != p.PointStart) continue;
      if (!(s->Flags & kShared)) continue;
      s->Flags |= PRIM_DELETE;
      StampDeletePrim(k);
      cad::Append(m_primRepaint, k);
      if (k == m_curPrim) m_curPrim = -1;
    }
  }
  if (index == m_curPrim) m_curPrim = -1;
  SetEdited();
  return 0;
}

void CAD_FileData::DeselectPrim(CAD_PrimRec* prim, LONG index) {
  if (!prim || !(prim->Flags & PRIM_SELECT)) return;
  ReplaceSelected(m_selPrims, index, -1, m_selPrimHint);
  prim->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
}

void CAD_FileData::OnPrimDeleted(CAD_PrimRec* prim, LONG index) { DeselectPrim(prim, index); }

LONG CAD_FileData::GetPrim(LONG index, CAD_PrimRec* out) {
  CAD_PrimRec p;
  if (!out || !cad::Get(m_prims, index, p)) return -1;
  *out = p;
  return 0;
}

LONG CAD_FileData::PutPrim(LONG index, const CAD_PrimRec* prim) {
  if (!prim || !cad::Put(m_prims, index, *prim)) return -1;
  NotePrimChanged(index);
  return 0;
}

LONG CAD_FileData::GetPrimExt(LONG index, CAD_PrimExtRec* out) {
  CAD_PrimExtRec e;
  if (!out || !cad::Get(m_primExts, index, e)) return -1;
  *out = e;
  return 0;
}

LONG CAD_FileData::PutPrimExt(LONG index, const CAD_PrimExtRec* ext) {
  return ext && cad::Put(m_primExts, index, *ext) ? 0 : -1;
}

LONG CAD_FileData::SetCurPrim(LONG index) {
  if (index < 0) {
    m_curPrim = -1;
    return -1;
  }
  const CAD_PrimRec* rec = cad::At<CAD_PrimRec>(m_prims, index);
  if (!rec || (rec->Flags & PRIM_DELETE)) return -1;
  const CAD_PrimRec& p = *rec;  // read in place: an import makes each prim current
  m_curPrim = index;
  // Layer factors from the window's drawing layer to the prim's layer.
  m_curScale = 1.0;
  m_curOffsetX = m_curOffsetY = 0.0;
  // The prim's layer read in place too.
  const CAD_LayerRec* layer = CurWindow ? CurWindow->LayerRec(p.Layer) : nullptr;
  if (layer && layer->Scale != 0.0) {
    const CAD_LayerRec& pl = *layer;
    const CAD_LayerRec& d = CurWindow->DrawLayer();
    m_curScale = d.Scale / pl.Scale;
    m_curOffsetX = (pl.OriginX - d.OriginX) * pl.Scale;
    m_curOffsetY = (pl.OriginY - d.OriginY) * pl.Scale;
    if (m_curScale == 0.0) m_curScale = 1.0;
  }
  return 0;
}

LONG CAD_FileData::GetCurPrimLayer() {
  CAD_PrimRec p;
  if (m_curPrim < 0 || !cad::Get(m_prims, m_curPrim, p)) return -1;
  return p.Layer;
}

LONG CAD_FileData::GetCurPrimObject() {
  CAD_PrimRec p;
  if (m_curPrim < 0 || !cad::Get(m_prims, m_curPrim, p)) return -1;
  return (p.Flags & PRIM_GROUP) ? 0 : p.Owner;
}

LONG CAD_FileData::GetCurPrimGroup() {
  CAD_PrimRec p;
  if (m_curPrim < 0 || !cad::Get(m_prims, m_curPrim, p)) return -1;
  return (p.Flags & PRIM_GROUP) ? p.Owner : 0;
}
