// Condensing in memory and the data check with its repair.
//
// Condensing drops the deleted records from every table with the very
// renumbering a condensing save applies to the file (projectfile.cpp), so
// that an index in memory and in a condensed file name the same record. The
// data check finds broken objects, prims and attribute values; its repair
// deletes them.
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

constexpr LONG kObjectsPerBlock = 100;

// Puts the staged records in place of the table's.
template <class Rec, class Table>
bool Refill(Table& t, const std::vector<Rec>& staged) {
  t.Clear();
  for (const Rec& r : staged)
    if (cad::Append(t, r) < 0) return false;
  return true;
}

}  // namespace

LONG CAD_FileData::Condense() {
  ClearRenumber();
  if (Renumber() != 1) {
    ClearRenumber();
    return 0;
  }
  ResetSelectGroup();
  ResetSelectPrim();  // applies the pending attribute changes first
  ResetSelectObject();
  ResetSelectPoint();
  for (C_DIM* list : {&m_pointRepaint, &m_primRepaint, &m_objectRepaint, &m_groupRepaint}) list->Clear();

  // The values, flat and without deleted ones, go back by object id below.
  FlattenAttrValues();

  const std::vector<RenumberObject>& om = m_renumberObjects;
  const std::vector<RenumberPrim>& pm = m_renumberPrims;
  const LONG nObj = static_cast<LONG>(om.size()), nPrim = static_cast<LONG>(pm.size());
  auto newObject = [&](LONG old) -> LONG { return old >= 0 && old < nObj ? om[old].NewIndex : -1; };

  std::vector<CAD_ObjectRec> objects;
  for (LONG i = 0; i < m_objects.Count(); ++i) {
    CAD_ObjectRec r;
    if (!cad::Get(m_objects, i, r)) continue;
    if (i > 0) {
      if (i >= nObj || om[i].NewIndex < 0) continue;
      if (r.FirstPrim >= 0) r.FirstPrim = om[i].FirstKept >= 0 ? pm[om[i].FirstKept].NewIndex : -1;
      if (r.Flags & (OBJECT_LINK | OBJECT_ORIGIN)) {
        LONG to = newObject(r.Link);
        r.Link = to >= 0 ? to : 0;
      }
    }
    objects.push_back(r);
  }
  std::vector<CAD_PrimRec> prims;
  std::vector<CAD_PrimExtRec> exts;
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    CAD_PrimRec r;
    if (!cad::Get(m_prims, i, r) || i >= nPrim || pm[i].NewIndex < 0) continue;
    if (!(r.Flags & PRIM_GROUP) && r.Owner > 0) {
      LONG to = newObject(r.Owner);
      r.Owner = to >= 0 ? to : 0;
    }
    if (r.Next != -1) r.Next = pm[i].NextKept >= 0 ? pm[pm[i].NextKept].NewIndex : -1;
    r.PointStart = pm[i].PointStart;
    prims.push_back(r);
    CAD_PrimExtRec e;
    if (!cad::Get(m_primExts, i, e)) std::memset(&e, 0, sizeof e);
    exts.push_back(e);
  }
  std::vector<CAD_PointRec> points;
  points.reserve(static_cast<size_t>(m_renumberPoints));
  for (const RenumberRun& run : m_renumberRuns)
    for (LONG k = 0; k < run.Count; ++k) {
      CAD_PointRec p;
      if (!cad::Get(m_points, run.Start + k, p)) std::memset(&p, 0, sizeof p);
      points.push_back(p);
    }
  std::vector<CAD_LinkRec> links;
  for (LONG i = 0; i < m_links.Count(); ++i) {
    CAD_LinkRec r;
    if (!cad::Get(m_links, i, r)) continue;
    LONG to = newObject(r.Object);
    if (to < 0) continue;
    r.Object = to;
    if (r.Origin >= 0) r.Origin = newObject(r.Origin);
    links.push_back(r);
  }

  LONG curObject = newObject(m_curObject);
  LONG curPrim = m_curPrim >= 0 && m_curPrim < nPrim ? pm[m_curPrim].NewIndex : -1;
  Refill(m_objects, objects);
  Refill(m_prims, prims);
  Refill(m_primExts, exts);
  Refill(m_points, points);
  Refill(m_links, links);
  DistributeAttrValues();
  // Every object's prim count, from its chain.
  const LONG nNew = m_objects.Count(), nNewPrim = m_prims.Count();
  m_primCounts.Count(0);
  for (LONG i = 0; i < nNew; ++i) {
    char* slot = m_primCounts.Ptr(i);
    if (!slot) break;
    CAD_PrimCount c{0, 0};
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, i);
    for (LONG k = o ? o->FirstPrim : -1, steps = 0; k >= 0 && k < nNewPrim && steps < nNewPrim; ++steps) {
      const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, k);
      if (!(p->Flags & PRIM_DELETE) && c.Count < INT16_MAX) ++c.Count;
      k = p->Next;
    }
    std::memcpy(slot, &c, sizeof c);
  }
  m_sysValuesFile.Clear();
  m_userValuesFile.Clear();
  ResetAttTypeIndex();
  ClearRenumber();
  // Stamps name records by index: none of the old ones holds any more.
  ClearUndo();
  m_curObject = curObject;
  m_curPrim = curPrim;
  SetEdited();
  SetTextPrimsSetSize();
  return 1;
}

// ---------------------------------------------------------------------------
// The data check

namespace {

// A prim whose records point outside their tables.
bool PrimFaulty(CAD_FileData& f, const CAD_PrimRec& p) {
  if (p.PointCount < 0 || p.PointStart < 0 || static_cast<int64_t>(p.PointStart) + p.PointCount > f.CountPrimPoint())
    return true;
  if (p.Layer < 0 || p.Layer >= f.CountLayer()) return true;
  if (!(p.Flags & PRIM_GROUP) && (p.Owner < 0 || p.Owner >= f.CountObject())) return true;
  return false;
}

}  // namespace

LONG CAD_FileData::CheckData(int repair) {
  // Prims (what the data-check dialog lists).
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, i, p) || (p.Flags & PRIM_DELETE) || !PrimFaulty(*this, p)) continue;
    if (!repair) return 1;
    DeletePrim(i);
  }
  // Objects without id, serial or type.
  std::set<LONG> live;
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    CAD_ObjectRec o;
    if (!cad::Get(m_objects, i, o) || (o.Flags & OBJECT_DELETE)) continue;
    if (o.Id == 0 || o.Serial == 0 || o.Type == 0) {
      if (!repair) return 1;
      DeleteObject(i);
      continue;
    }
    live.insert(o.Id);
  }
  // Attribute values: one run of values per (object id, number); a run of
  // no live object, or a second run of a pair, is a fault. The repair drops
  // the first run of each faulty pair and looks again, so that of several
  // runs the last one stays and runs of missing objects go.
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT& blocks = kind == 1 ? m_sysValueBlocks : m_userValueBlocks;
    for (LONG b = 0; b < blocks.Count(); ++b) {
      C_DIMEXT* block = AttrBlock(kind, b * kObjectsPerBlock);
      if (!block) continue;
      for (;;) {
        std::vector<std::pair<std::pair<LONG, int16_t>, std::pair<LONG, LONG>>> firstRun;  // pair -> [from, to)
        std::set<std::pair<LONG, int16_t>> faulty;
        LONG i = 0;
        while (i < block->Count()) {
          CAD_AttrRec r;
          if (!cad::Get(*block, i, r) || (r.Flags & ATTRIBUTE_DELETE)) {
            ++i;
            continue;
          }
          std::pair<LONG, int16_t> key{r.ObjectId, r.No};
          LONG from = i, to = i + 1;
          while (to < block->Count()) {
            CAD_AttrRec n;
            if (!cad::Get(*block, to, n) || (n.Flags & ATTRIBUTE_DELETE) || n.ObjectId != key.first ||
                n.No != key.second)
              break;
            ++to;
          }
          bool seen = false;
          for (auto& e : firstRun)
            if (e.first == key) seen = true;
          if (!seen) firstRun.push_back({key, {from, to}});
          if (seen || !live.count(key.first)) faulty.insert(key);
          i = to;
        }
        if (faulty.empty()) break;
        if (!repair) return 1;
        for (auto& e : firstRun) {
          if (!faulty.count(e.first)) continue;
          for (LONG k = e.second.first; k < e.second.second; ++k) {
            CAD_AttrRec* r = cad::At<CAD_AttrRec>(*block, k);
            if (r) r->Flags |= ATTRIBUTE_DELETE;
          }
        }
        SetEdited();
      }
    }
  }
  return 0;
}

LONG PRJ_CondenseData() {
  if (!CurFile) return 0;
  LONG result = CurFile->Condense();
  CurFile->ClearUndo();
  CurFile->SetUndoPending(1);
  if (CurWindow) CurWindow->UpdateLayers(0);
  CAD_RedrawProject();
  return result;
}

LONG PRJ_CheckData(int repair) { return CurFile ? CurFile->CheckData(repair) : 0; }
