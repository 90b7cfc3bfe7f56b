// Condensing in memory and the data check with its repair.
//
// Condensing drops the deleted records from every table with the very
// renumbering a condensing save applies to the file (projectfile.cpp), so
// that an index in memory and in a condensed file name the same record. The
// data check finds broken objects, prims and attribute values; its repair
// deletes them.
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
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

// A prim whose records point outside their tables: the check of the prims
// where the data-check dialog does not take it (a project other than the
// current one, or a model without the dialog).
bool PrimFaulty(CAD_FileData& f, LONG index, const CAD_PrimRec& p) {
  if (p.PointCount < 0 || p.PointStart < 0 || static_cast<int64_t>(p.PointStart) + p.PointCount > f.CountPrimPoint())
    return true;
  if (p.Layer < 0 || p.Layer >= f.CountLayer()) return true;
  if (p.Next < -1 || p.Next >= f.CountPrim() || p.Next == index) return true;
  if (!(p.Flags & PRIM_GROUP) && (p.Owner < 0 || p.Owner >= f.CountObject())) return true;
  return false;
}

// The values of one (object id, attribute number) pair: its runs of
// consecutive records, in block order.
struct AttrRuns {
  std::vector<std::pair<LONG, LONG>> runs;  // [from, to)
};

struct PairHash {
  size_t operator()(const std::pair<LONG, int16_t>& k) const {
    return std::hash<int64_t>()((static_cast<int64_t>(k.first) << 16) ^ static_cast<uint16_t>(k.second));
  }
};

}  // namespace

LONG CAD_FileData::CheckData(int repair) {
  // Prims: the data-check dialog lists them and repairs what it listed.
  const CAD_ModelHooks& hooks = CAD_Hooks();
  const bool dialog = hooks.checkPrims && hooks.primRepairPending && hooks.repairPrims && CurFile == this;
  if (dialog) {
    if (!repair && hooks.checkPrims(1)) return 1;
    if (repair && hooks.primRepairPending()) hooks.repairPrims();
  } else {
    for (LONG i = 0; i < m_prims.Count(); ++i) {
      CAD_PrimRec p;
      if (!cad::Get(m_prims, i, p) || (p.Flags & PRIM_DELETE) || !PrimFaulty(*this, i, p)) continue;
      if (!repair) return 1;
      DeletePrim(i);
    }
  }
  // Objects without id, serial or type.
  std::unordered_set<LONG> live;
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
  // no live object, or a second run of a pair, is a fault. The repair keeps
  // the last run of each pair of a live object and drops every other run:
  // what dropping the first run of each faulty pair and looking again until
  // nothing is faulty comes to, in one pass over the values.
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT& blocks = kind == 1 ? m_sysValueBlocks : m_userValueBlocks;
    for (LONG b = 0; b < blocks.Count(); ++b) {
      C_DIMEXT* block = AttrBlock(kind, b * kObjectsPerBlock);
      if (!block) continue;
      std::unordered_map<std::pair<LONG, int16_t>, AttrRuns, PairHash> pairs;
      std::vector<std::pair<LONG, int16_t>> order;  // the pairs as first met
      LONG i = 0;
      const LONG n = block->Count();
      while (i < n) {
        CAD_AttrRec r;
        if (!cad::Get(*block, i, r) || (r.Flags & ATTRIBUTE_DELETE)) {
          ++i;
          continue;
        }
        const std::pair<LONG, int16_t> key{r.ObjectId, r.No};
        LONG to = i + 1;
        while (to < n) {
          const CAD_AttrRec* next = cad::At<CAD_AttrRec>(*block, to);
          if (!next || (next->Flags & ATTRIBUTE_DELETE) || next->ObjectId != key.first || next->No != key.second) break;
          ++to;
        }
        AttrRuns& runs = pairs[key];
        if (runs.runs.empty()) order.push_back(key);
        runs.runs.push_back({i, to});
        if (!repair && (runs.runs.size() > 1 || !live.count(key.first))) return 1;
        i = to;
      }
      bool changed = false;
      for (const std::pair<LONG, int16_t>& key : order) {
        const AttrRuns& runs = pairs[key];
        const size_t keep = live.count(key.first) ? runs.runs.size() - 1 : runs.runs.size();
        for (size_t k = 0; k < keep; ++k)
          for (LONG v = runs.runs[k].first; v < runs.runs[k].second; ++v)
            if (CAD_AttrRec* r = cad::At<CAD_AttrRec>(*block, v)) {
              r->Flags |= ATTRIBUTE_DELETE;
              changed = true;
            }
      }
      if (changed) SetEdited();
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
