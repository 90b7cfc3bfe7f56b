// The project file: save (optionally condensing the tables on the way out),
// load into a fresh record with checks, and the renumbering pass.
#include "core/database/projectfile.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectload.h"
#include "core/database/recordstream.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

constexpr LONG kObjectsPerBlock = 100;
// Largest layer id a file may carry.
constexpr LONG kLayerIdLimit = 1000000;
constexpr uint8_t kKeptAttrFlags = ATTRIBUTE_COPY | ATTRIBUTE_MASK | ATTRIBUTE_SEQNO;

// A table's record i copied out, or false.
template <class Rec, class Table>
bool RecordAt(Table& t, LONG i, Rec& r) {
  return cad::Get(t, i, r);
}

template <class Rec, class Table>
void WriteAll(cad::BlockWriter& w, uint16_t kind, uint16_t tag, Table& t) {
  w.Records<Rec>(kind, tag, t.Count(), [&](LONG i, Rec& r) { return RecordAt(t, i, r); });
}

// The text bytes of a value up to and including its first NUL, at most 14.
void CopyValueText(char* dst, const char* src) {
  std::memset(dst, 0, sizeof(CAD_AttrRec::Text));
  for (size_t i = 0; i < sizeof(CAD_AttrRec::Text); ++i) {
    dst[i] = src[i];
    if (src[i] == 0) break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Window state into the project

void CAD_FileData::SyncFromWindow() {
  CAD_WindowData* w = CurWindow;
  // Only a window onto this project says how its layers are shown.
  if (!w || w->GetFileId() != m_fileId) return;
  NoteLayersChanged();
  std::unordered_map<uint64_t, uint8_t> planModes;
  for (LONG i = 0; i < w->m_planLayers.Count(); ++i) {
    CAD_PlanLayer e;
    if (!cad::Get(w->m_planLayers, i, e)) continue;
    uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(e.PlanId)) << 32 | static_cast<uint32_t>(e.LayerId);
    planModes.emplace(key, e.Mode);
  }
  for (LONG i = 0; i < m_planLayers.Count(); ++i) {
    CAD_PlanLayer* e = reinterpret_cast<CAD_PlanLayer*>(m_planLayers.Ptr(i));
    if (!e) continue;
    uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(e->PlanId)) << 32 | static_cast<uint32_t>(e->LayerId);
    auto it = planModes.find(key);
    if (it != planModes.end()) e->Mode = it->second;
  }
  std::unordered_map<LONG, LONG> layerAt;
  for (LONG i = 0; i < w->m_layers.Count(); ++i) {
    CAD_LayerRec l;
    if (cad::Get(w->m_layers, i, l)) layerAt.emplace(l.Id, i);
  }
  for (LONG i = 0; i < m_layers.Count(); ++i) {
    CAD_LayerRec* l = reinterpret_cast<CAD_LayerRec*>(m_layers.Ptr(i));
    if (!l) continue;
    auto it = layerAt.find(l->Id);
    CAD_LayerRec wl;
    if (it == layerAt.end() || !cad::Get(w->m_layers, it->second, wl)) continue;
    l->Mode = wl.Mode;
    l->FillOrder = wl.FillOrder;
    l->LineOrder = wl.LineOrder;
  }
  m_info.SavedPlan = w->m_curPlan;
}

// ---------------------------------------------------------------------------
// Attribute values: blocks of 100 objects against the file's flat tables

void CAD_FileData::FlattenAttrValues() {
  m_sysValuesFile.Clear();
  m_userValuesFile.Clear();
  LONG lastBlock = (m_objects.Count() - 1) / kObjectsPerBlock;
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT& flat = kind == 1 ? m_sysValuesFile : m_userValuesFile;
    for (LONG b = 0; b <= lastBlock; ++b) {
      C_DIMEXT* block = AttrBlock(kind, b * kObjectsPerBlock);
      if (!block) continue;
      for (LONG i = 0; i < block->Count(); ++i) {
        CAD_AttrRec r;
        if (!cad::Get(*block, i, r) || (r.Flags & ATTRIBUTE_DELETE)) continue;
        CAD_AttrRec out;
        std::memset(&out, 0, sizeof out);
        out.ObjectId = r.ObjectId;
        out.No = r.No;
        out.Flags = r.Flags & kKeptAttrFlags;
        CopyValueText(out.Text, r.Text);
        if (cad::Append(flat, out) < 0) return;
      }
    }
  }
}

LONG CAD_FileData::DistributeAttrValues() {
  // The blocks are refilled from the flat tables alone.
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT& blocks = kind == 1 ? m_sysValueBlocks : m_userValueBlocks;
    for (LONG b = 0; b < blocks.Count(); ++b) {
      C_DIMEXT* block = AttrBlock(kind, b * kObjectsPerBlock);
      if (block) block->Clear();
    }
  }
  // The live objects' places by id: a table by id where the ids are about
  // as many as the objects (they are given in order), else a map.
  LONG maxId = 0, maxIndex = -1, live = 0;
  for (LONG i = 0; i < m_objects.Count(); ++i) {
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, i);
    if (!o || (o->Flags & OBJECT_DELETE)) continue;
    if (o->Id > maxId) maxId = o->Id;
    maxIndex = i;
    ++live;
  }
  const bool byTable = maxId <= 4 * live + 1024;
  std::vector<LONG> placeOf(byTable ? size_t(maxId) + 1 : 0, -1);
  std::unordered_map<LONG, LONG> indexOf;
  if (!byTable) indexOf.reserve(static_cast<size_t>(live));
  for (LONG i = 0; i <= maxIndex; ++i) {
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, i);
    if (!o || (o->Flags & OBJECT_DELETE) || o->Id < 1) continue;
    if (!byTable)
      indexOf.emplace(o->Id, i);
    else if (placeOf[size_t(o->Id)] < 0)
      placeOf[size_t(o->Id)] = i;
  }
  auto place = [&](LONG id) {
    if (byTable) return placeOf[size_t(id)];
    auto it = indexOf.find(id);
    return it == indexOf.end() ? LONG(-1) : it->second;
  };
  if (maxIndex >= 0 && !EnsureAttrBlocks(maxIndex)) return -1;
  std::vector<LONG> perBlock(size_t(maxIndex / kObjectsPerBlock + 1), 0);
  std::vector<char*> fill(perBlock.size());  // where a block's next value goes
  std::vector<size_t> step(perBlock.size());
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT& flat = kind == 1 ? m_sysValuesFile : m_userValuesFile;
    // The flat table is one region that nothing here grows: its records are
    // reached from the first one.
    const LONG count = flat.Count();
    const char* const values = count > 0 ? flat.Ptr(0) : nullptr;
    const size_t length = flat.Length();
    auto value = [&](LONG i) { return reinterpret_cast<const CAD_AttrRec*>(values + size_t(i) * length); };
    // A value's object index, -1 for one not taken. An object's values lie
    // together in the file: the object last found is asked first. Both
    // passes ask in the same order, rather than keeping every value's answer
    // in a table of its own, whose pages would be fresh at every load.
    struct Last {
      LONG id = 0, index = -1;
    };
    auto owner = [&](Last& last, LONG i) -> LONG {
      const CAD_AttrRec* r = value(i);
      if (r->Flags & ATTRIBUTE_DELETE) return -1;
      if (r->ObjectId < 1 || r->ObjectId > maxId) return -1;
      if (r->ObjectId != last.id) {
        const LONG at = place(r->ObjectId);
        if (at < 0) return -1;
        last.id = r->ObjectId;
        last.index = at;
      }
      return last.index;
    };
    std::fill(perBlock.begin(), perBlock.end(), 0);
    Last counting;
    for (LONG i = 0; i < count; ++i) {
      const LONG at = owner(counting, i);
      if (at >= 0) ++perBlock[size_t(at / kObjectsPerBlock)];
    }
    // Each block sized once to its values, instead of grown as they come;
    // the values then go straight to their places, and each block takes its
    // count when all are in.
    for (size_t b = 0; b < perBlock.size(); ++b) {
      if (perBlock[b] == 0) continue;
      C_DIMEXT* block = AttrBlock(kind, LONG(b) * kObjectsPerBlock);
      char* last = block ? block->Ptr(perBlock[b] - 1) : nullptr;
      if (!last) return -1;
      step[b] = block->Length();
      fill[b] = last - size_t(perBlock[b] - 1) * step[b];
      block->Clear();
    }
    Last placing;
    for (LONG i = 0; i < count; ++i) {
      const LONG at = owner(placing, i);
      if (at < 0) continue;
      const size_t b = size_t(at / kObjectsPerBlock);
      char* slot = fill[b];
      fill[b] += step[b];
      // Copied whole into its place and mended there: a record put together
      // on the stack field by field and then copied waits, at every value,
      // on reading its narrow stores back.
      std::memcpy(slot, value(i), sizeof(CAD_AttrRec));
      slot[offsetof(CAD_AttrRec, Flags)] &= kKeptAttrFlags;
      std::memset(slot + offsetof(CAD_AttrRec, Reserved), 0, sizeof(CAD_AttrRec) - offsetof(CAD_AttrRec, Reserved));
    }
    for (size_t b = 0; b < perBlock.size(); ++b)
      if (perBlock[b] > 0) AttrBlock(kind, LONG(b) * kObjectsPerBlock)->Ptr(perBlock[b] - 1);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Renumbering

void CAD_FileData::ClearRenumber() {
  std::vector<RenumberObject>().swap(m_renumberObjects);
  std::vector<RenumberPrim>().swap(m_renumberPrims);
  std::vector<RenumberRun>().swap(m_renumberRuns);
  m_renumberPoints = 0;
}

namespace {

// Whether a prim is left out of a condensed file.
inline bool PrimDropped(const CAD_PrimRec& p, LONG nPts) {
  return p.PointStart < 0 || p.PointCount < 1 || static_cast<int64_t>(p.PointStart) + p.PointCount > nPts ||
         ((p.Flags & PRIM_DELETE) && !(p.Flags & PRIM_ORIGIN));
}

}  // namespace

// One pass without building anything: most saves have nothing to leave out.
bool CAD_FileData::AnythingToLeaveOut() {
  const LONG nPts = m_points.Count();
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    if (!p || PrimDropped(*p, nPts)) return true;
  }
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, i);
    if (!o || ((o->Flags & OBJECT_DELETE) && !(o->Flags & OBJECT_ORIGIN))) return true;
  }
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT& blocks = kind == 1 ? m_sysValueBlocks : m_userValueBlocks;
    for (LONG b = 0; b < blocks.Count(); ++b) {
      C_DIMEXT* block = AttrBlock(kind, b * kObjectsPerBlock);
      for (LONG i = 0; block && i < block->Count(); ++i) {
        const CAD_AttrRec* r = cad::At<CAD_AttrRec>(*block, i);
        if (r && (r->Flags & ATTRIBUTE_DELETE)) return true;
      }
    }
    C_DIM& types = kind == 1 ? m_sysAttTypes : m_userAttTypes;
    for (LONG i = 0; i < types.Count(); ++i) {
      const CAD_AttTypeRec* t = cad::At<CAD_AttTypeRec>(types, i);
      if (t && t->TypeId == 0) return true;
    }
  }
  return false;
}

LONG CAD_FileData::Renumber() {
  ClearRenumber();
  if (!AnythingToLeaveOut()) return 0;
  const LONG nObj = m_objects.Count(), nPrim = m_prims.Count(), nPts = m_points.Count();
  bool any = false;

  // Which prims stay: those with a point run inside the point table that
  // are not deleted, or are origins that link prims still draw.
  std::vector<uint8_t> kept(static_cast<size_t>(nPrim), 0);
  std::vector<LONG> nextOf(static_cast<size_t>(nPrim), -1);
  std::unordered_map<LONG, LONG> originAt;  // point start -> first kept origin prim
  for (LONG i = 0; i < nPrim; ++i) {
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    if (!p) continue;
    nextOf[i] = p->Next;
    bool dropped = PrimDropped(*p, nPts);
    kept[i] = dropped ? 0 : 1;
    if (!dropped && (p->Flags & PRIM_ORIGIN) && !(p->Flags & PRIM_LINK)) originAt.emplace(p->PointStart, i);
  }

  m_renumberPrims.assign(static_cast<size_t>(nPrim), RenumberPrim{-1, -1, -1});
  LONG newIndex = 0, newPoint = 0;
  std::vector<LONG> linkOrigin;  // prims whose points are those of an origin
  for (LONG i = 0; i < nPrim; ++i) {
    if (!kept[i]) {
      any = true;
      continue;
    }
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    RenumberPrim& m = m_renumberPrims[i];
    m.NewIndex = newIndex++;
    if (p->Flags & PRIM_LINK) {
      auto it = originAt.find(p->PointStart);
      if (it != originAt.end()) {
        // Resolved once every origin has its new start.
        m.PointStart = it->second;
        linkOrigin.push_back(i);
        continue;
      }
      // A link prim without its origin keeps its own points, never those
      // of another prim.
    }
    m.PointStart = newPoint;
    if (!m_renumberRuns.empty() && m_renumberRuns.back().Start + m_renumberRuns.back().Count == p->PointStart)
      m_renumberRuns.back().Count += p->PointCount;
    else
      m_renumberRuns.push_back(RenumberRun{p->PointStart, p->PointCount});
    newPoint += p->PointCount;
  }
  for (LONG i : linkOrigin) m_renumberPrims[i].PointStart = m_renumberPrims[m_renumberPrims[i].PointStart].PointStart;
  m_renumberPoints = newPoint;

  // The next kept prim along each chain, every chain walked once.
  std::vector<uint8_t> state(static_cast<size_t>(nPrim), 0);  // 0 open, 1 on the walk, 2 done
  std::vector<LONG> walk;
  for (LONG start = 0; start < nPrim; ++start) {
    if (state[start] == 2) continue;
    walk.clear();
    LONG cur = start, found = -1;
    for (;;) {
      walk.push_back(cur);
      state[cur] = 1;
      LONG q = nextOf[cur];
      if (q < 0 || q >= nPrim) break;
      if (kept[q]) {
        found = q;
        break;
      }
      if (state[q] == 2) {
        found = m_renumberPrims[q].NextKept;
        break;
      }
      if (state[q] == 1) break;  // a cycle: no kept prim ahead
      cur = q;
    }
    for (LONG k : walk) {
      m_renumberPrims[k].NextKept = found;
      state[k] = 2;
    }
  }

  m_renumberObjects.assign(static_cast<size_t>(nObj), RenumberObject{-1, -1});
  LONG newObject = 1;
  for (LONG i = 0; i < nObj; ++i) {
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, i);
    if (!o) continue;
    RenumberObject& m = m_renumberObjects[i];
    if (i == 0) {
      m.NewIndex = 0;
    } else if ((o->Flags & OBJECT_DELETE) && !(o->Flags & OBJECT_ORIGIN)) {
      any = true;
      continue;
    } else {
      m.NewIndex = newObject++;
    }
    LONG first = o->FirstPrim;
    if (first >= 0 && first < nPrim) m.FirstKept = kept[first] ? first : m_renumberPrims[first].NextKept;
  }

  if (!any) {
    for (int kind = 1; kind <= 2 && !any; ++kind) {
      C_DIMEXT& blocks = kind == 1 ? m_sysValueBlocks : m_userValueBlocks;
      for (LONG b = 0; b < blocks.Count() && !any; ++b) {
        C_DIMEXT* block = AttrBlock(kind, b * kObjectsPerBlock);
        for (LONG i = 0; block && i < block->Count(); ++i) {
          const CAD_AttrRec* r = cad::At<CAD_AttrRec>(*block, i);
          if (r && (r->Flags & ATTRIBUTE_DELETE)) {
            any = true;
            break;
          }
        }
      }
      C_DIM& types = kind == 1 ? m_sysAttTypes : m_userAttTypes;
      for (LONG i = 0; i < types.Count() && !any; ++i) {
        const CAD_AttTypeRec* t = cad::At<CAD_AttTypeRec>(types, i);
        if (t && t->TypeId == 0) any = true;
      }
    }
  }
  return any ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Save

namespace {

// The big tables of an uncondensed save go out without a copy of each
// record: room for a run of records is made in the writer's buffer at once,
// and each record's fields are stored straight into it at their stored
// offsets, field by field in the file's order and widths, as the records'
// own writers store them (a condensed save uses those; the tests compare the
// two).

// Whether a table holds its records one after another in one region, as
// records of this type.
template <class Rec>
bool InOneRegion(const C_DIMEXT& t) {
  return t.Length() == sizeof(Rec) && (t.Count() == 0 || t.m_region);
}

// A whole table as an array block: pack(dst, r) stores the fields of r at
// dst. Records go through the writer's buffer a run at a time, each run in
// one loop.
template <class Rec, class Pack>
void PackedArray(cad::BlockWriter& w, uint16_t tag, const C_DIMEXT& t, Pack pack) {
  constexpr size_t stored = CAD_StoredSize<Rec>();
  const uint32_t n = static_cast<uint32_t>(t.Count());
  w.ArrayHeader(kRecordArray, tag, stored, n, n);
  const size_t per = cad::BlockWriter::BufferSize() / stored;
  const Rec* src = reinterpret_cast<const Rec*>(t.m_region);
  for (uint32_t i = 0; i < n;) {
    const size_t k = std::min<size_t>(per, n - i);
    uint8_t* dst = w.Room(k * stored);
    for (size_t j = 0; j < k; ++j) pack(dst + j * stored, src[j]);
    w.Took(k * stored);
    src += k;
    i += static_cast<uint32_t>(k);
  }
}

// The selection never goes to the file.
inline void PackObject(uint8_t* d, const CAD_ObjectRec& r) {
  bytes::Cursor c(d);
  const uint16_t kept = static_cast<uint16_t>(r.Flags & ~OBJECT_SELECT);
  Fields(c, r, kept);
}

// Nor do the selection and the highlight.
inline void PackPrim(uint8_t* d, const CAD_PrimRec& r) {
  bytes::Cursor c(d);
  const uint16_t kept = static_cast<uint16_t>(r.Flags & ~(PRIM_SELECT | PRIM_HIGHLIGHT));
  Fields(c, r, kept);
}

inline void PackPrimExt(uint8_t* d, const CAD_PrimExtRec& r) {
  bytes::Cursor c(d);
  Fields(c, r);
}

inline void PackPoint(uint8_t* d, const CAD_PointRec& r) {
  bytes::Cursor c(d);
  Fields(c, r);
}

// A value as FlattenAttrValues leaves it: only the kept flags, the text's
// bytes after its end zeroed, the reserved byte zero.
inline void PackValue(uint8_t* d, const CAD_AttrRec& r) {
  bytes::Cursor c(d);
  const uint8_t kept = static_cast<uint8_t>(r.Flags & kKeptAttrFlags), reserved = 0;
  Fields(c, r, kept, reserved);
  if (const void* end = std::memchr(r.Text, 0, sizeof r.Text)) {
    const size_t len = static_cast<size_t>(static_cast<const char*>(end) - r.Text) + 1;
    std::memset(d + 7 + len, 0, sizeof r.Text - len);
  }
}

// The values of one kind as a flat array block, straight from the blocks of
// 100 objects: what FlattenAttrValues would put in the flat table, in its
// order (the blocks in turn, the deleted values left out).
void WriteValues(CAD_FileData& f, cad::BlockWriter& w, int kind, uint16_t tag, bool& deletedSeen) {
  const int64_t headerAt = w.Position();
  w.ArrayHeader(kRecordArray, tag, kAttrRecSize, 0, 0);
  uint32_t n = 0;
  const LONG per = static_cast<LONG>(cad::BlockWriter::BufferSize() / kAttrRecSize);
  const LONG lastBlock = (f.m_objects.Count() - 1) / kObjectsPerBlock;
  for (LONG b = 0; b <= lastBlock; ++b) {
    C_DIMEXT* block = f.AttrBlock(kind, b * kObjectsPerBlock);
    const LONG count = block ? block->Count() : 0;
    for (LONG i = 0; i < count;) {
      const LONG end = std::min(count, i + per);
      uint8_t* d = w.Room(size_t(end - i) * kAttrRecSize);
      size_t used = 0;
      for (; i < end; ++i) {
        const CAD_AttrRec* r = cad::At<CAD_AttrRec>(*block, i);
        if (!r) continue;
        if (r->Flags & ATTRIBUTE_DELETE) {
          deletedSeen = true;
          continue;
        }
        PackValue(d + used, *r);
        used += kAttrRecSize;
      }
      w.Took(used);
      n += static_cast<uint32_t>(used / kAttrRecSize);
    }
  }
  if (n) w.FixCount(headerAt, kRecordArray, tag, kAttrRecSize, n, n);
}

// Whether anything of what AnythingToLeaveOut looks at would be left out,
// for the parts that an uncondensed save does not read anyway: the
// attribute types, the objects and the values of blocks past the last
// object's.
bool LeaveOutBesidesPrimsAndValues(CAD_FileData& f) {
  for (C_DIM* types : {&f.m_sysAttTypes, &f.m_userAttTypes})
    for (LONG i = 0; i < types->Count(); ++i) {
      const CAD_AttTypeRec* t = cad::At<CAD_AttTypeRec>(*types, i);
      if (t && t->TypeId == 0) return true;
    }
  for (LONG i = 1; i < f.m_objects.Count(); ++i) {
    const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(f.m_objects, i);
    if (!o || ((o->Flags & OBJECT_DELETE) && !(o->Flags & OBJECT_ORIGIN))) return true;
  }
  const LONG firstPast = (f.m_objects.Count() - 1) / kObjectsPerBlock + 1;
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT& blocks = kind == 1 ? f.m_sysValueBlocks : f.m_userValueBlocks;
    for (LONG b = firstPast; b < blocks.Count(); ++b) {
      C_DIMEXT* block = f.AttrBlock(kind, b * kObjectsPerBlock);
      for (LONG i = 0; block && i < block->Count(); ++i) {
        const CAD_AttrRec* r = cad::At<CAD_AttrRec>(*block, i);
        if (r && (r->Flags & ATTRIBUTE_DELETE)) return true;
      }
    }
  }
  return false;
}

// Writes the blocks. An uncondensed save given `leaveOut` also finds out,
// as it goes, whether a condensing save would leave anything out (what
// AnythingToLeaveOut finds), so that the prims and values are read once;
// it needs the prims in one region.
void WriteProjectBlocks(CAD_FileData& f, cad::BlockWriter& w, bool condense, bool* leaveOut = nullptr) {
  bool seen = leaveOut && LeaveOutBesidesPrimsAndValues(f);
  char header[kHeaderBlockSize];
  CAD_MakeHeaderBlock(header);
  w.Block(PRJ_TAG_HEADER, header, sizeof header);

  CAD_ProjectInfo info = f.m_info;
  info.EditFlag = 0;  // a saved file is not edited
  std::vector<uint8_t> infoBytes = CAD_Encode(info);
  w.Block(PRJ_TAG_INFO, infoBytes.data(), infoBytes.size());

  WriteAll<CAD_ObjectTypeRec>(w, kRecordArray, PRJ_TAG_OBJECT_TYPES, f.m_objectTypes);
  for (uint16_t tag : {PRJ_TAG_SYS_ATT_TYPES, PRJ_TAG_USER_ATT_TYPES}) {
    C_DIM& t = tag == PRJ_TAG_SYS_ATT_TYPES ? f.m_sysAttTypes : f.m_userAttTypes;
    w.Records<CAD_AttTypeRec>(kRecordArray, tag, t.Count(), [&](LONG i, CAD_AttTypeRec& r) {
      return RecordAt(t, i, r) && (!condense || r.TypeId != 0);
    });
  }
  WriteAll<CAD_PlanRec>(w, kRecordList, PRJ_TAG_PLANS, f.m_plans);
  WriteAll<CAD_PlanLayer>(w, kRecordList, PRJ_TAG_PLAN_LAYERS, f.m_planLayers);
  WriteAll<CAD_LayerRec>(w, kRecordList, PRJ_TAG_LAYERS, f.m_layers);

  const std::vector<CAD_FileData::RenumberObject>& om = f.m_renumberObjects;
  const std::vector<CAD_FileData::RenumberPrim>& pm = f.m_renumberPrims;
  const LONG nObj = static_cast<LONG>(om.size());
  auto newObject = [&](LONG old) -> LONG { return old >= 0 && old < nObj ? om[old].NewIndex : -1; };

  if (!condense && InOneRegion<CAD_ObjectRec>(f.m_objects)) {
    PackedArray<CAD_ObjectRec>(w, PRJ_TAG_OBJECTS, f.m_objects, PackObject);
  } else {
    w.Records<CAD_ObjectRec>(kRecordArray, PRJ_TAG_OBJECTS, f.m_objects.Count(), [&](LONG i, CAD_ObjectRec& r) {
      if (!RecordAt(f.m_objects, i, r)) return false;
      if (!condense) {
        r.Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
        return true;
      }
      if (i == 0) return true;
      if (i >= nObj || om[i].NewIndex < 0) return false;
      r.Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
      if (r.FirstPrim >= 0) r.FirstPrim = om[i].FirstKept >= 0 ? pm[om[i].FirstKept].NewIndex : -1;
      if (r.Flags & (OBJECT_LINK | OBJECT_ORIGIN)) {
        LONG to = newObject(r.Link);
        r.Link = to >= 0 ? to : 0;
      }
      return true;
    });
  }

  for (uint16_t tag : {PRJ_TAG_SYS_VALUES, PRJ_TAG_USER_VALUES}) {
    if (!condense) {
      WriteValues(f, w, tag == PRJ_TAG_SYS_VALUES ? 1 : 2, tag, seen);
      continue;
    }
    C_DIMEXT& t = tag == PRJ_TAG_SYS_VALUES ? f.m_sysValuesFile : f.m_userValuesFile;
    w.Records<CAD_AttrRec>(kRecordArray, tag, t.Count(), [&](LONG i, CAD_AttrRec& r) {
      return RecordAt(t, i, r) && (!condense || !(r.Flags & ATTRIBUTE_DELETE));
    });
  }

  const LONG nPrim = static_cast<LONG>(pm.size());
  if (!condense && InOneRegion<CAD_PrimRec>(f.m_prims)) {
    const LONG nPts = f.m_points.Count();
    bool dropped = false;
    PackedArray<CAD_PrimRec>(w, PRJ_TAG_PRIMS, f.m_prims, [&](uint8_t* d, const CAD_PrimRec& r) {
      dropped |= PrimDropped(r, nPts);
      PackPrim(d, r);
    });
    seen |= dropped;
  } else {
    w.Records<CAD_PrimRec>(kRecordArray, PRJ_TAG_PRIMS, f.m_prims.Count(), [&](LONG i, CAD_PrimRec& r) {
      if (!RecordAt(f.m_prims, i, r)) return false;
      r.Flags &= static_cast<uint16_t>(~(PRIM_SELECT | PRIM_HIGHLIGHT));
      if (!condense) return true;
      if (i >= nPrim || pm[i].NewIndex < 0) return false;
      if (!(r.Flags & PRIM_GROUP) && r.Owner > 0) {
        LONG to = newObject(r.Owner);
        r.Owner = to >= 0 ? to : 0;
      }
      if (r.Next != -1) r.Next = pm[i].NextKept >= 0 ? pm[pm[i].NextKept].NewIndex : -1;
      r.PointStart = pm[i].PointStart;
      return true;
    });
  }

  if (!condense && InOneRegion<CAD_PrimExtRec>(f.m_primExts)) {
    PackedArray<CAD_PrimExtRec>(w, PRJ_TAG_PRIM_EXTS, f.m_primExts, PackPrimExt);
  } else {
    w.Records<CAD_PrimExtRec>(kRecordArray, PRJ_TAG_PRIM_EXTS, f.m_primExts.Count(), [&](LONG i, CAD_PrimExtRec& r) {
      if (!RecordAt(f.m_primExts, i, r)) return false;
      return !condense || (i < nPrim && pm[i].NewIndex >= 0);
    });
  }

  if (!condense && InOneRegion<CAD_PointRec>(f.m_points)) {
    PackedArray<CAD_PointRec>(w, PRJ_TAG_POINTS, f.m_points, PackPoint);
  } else if (!condense) {
    WriteAll<CAD_PointRec>(w, kRecordArray, PRJ_TAG_POINTS, f.m_points);
  } else {
    w.ArrayHeader(kRecordArray, PRJ_TAG_POINTS, kPointRecSize, static_cast<uint32_t>(f.m_renumberPoints),
                  static_cast<uint32_t>(f.m_points.Count()));
    for (const CAD_FileData::RenumberRun& run : f.m_renumberRuns)
      for (LONG k = 0; k < run.Count; ++k) {
        CAD_PointRec p;
        if (!cad::Get(f.m_points, run.Start + k, p)) std::memset(&p, 0, sizeof p);
        w.Emit(p);
      }
  }

  w.Records<CAD_LinkRec>(kRecordArray, PRJ_TAG_LINKS, f.m_links.Count(), [&](LONG i, CAD_LinkRec& r) {
    if (!RecordAt(f.m_links, i, r)) return false;
    if (!condense) return true;
    LONG to = newObject(r.Object);
    if (to < 0) return false;
    r.Object = to;
    if (r.Origin >= 0) r.Origin = newObject(r.Origin);
    return true;
  });

  WriteAll<CAD_GroupRec>(w, kRecordArray, PRJ_TAG_GROUPS, f.m_groups);
  w.Records<CAD_ExternalRec>(kRecordArray, PRJ_TAG_EXTERNALS, f.m_externals.Count(),
                             [&](LONG i, CAD_ExternalRec& r) { return RecordAt(f.m_externals, i, r) && r.Id != 0; });
  w.Records<CAD_TableCellRec>(
      kRecordArray, PRJ_TAG_TABLE_CELLS, f.m_tableCells.Count(),
      [&](LONG i, CAD_TableCellRec& r) { return RecordAt(f.m_tableCells, i, r) && r.ExtId != 0; });
  if (leaveOut) *leaveOut = seen;
}

}  // namespace

LONG CAD_FileData::SaveProjectFile(const char* path) {
  APP_WriteLog(1, "Save Project File:PRJID=%ld, Path=%s", m_fileId, path ? path : "");
  cad::SetFileProblem("");
  if (!path || !*path) {
    cad::SetFileProblem("no file name");
    return CAD_FILE_FAILED;
  }
  SyncFromWindow();
  ClearRenumber();
  // Most saves have nothing to leave out. Where the uncondensed writing can
  // tell (the prims in one region), the file is written as it is and looked
  // at on the way; only when something turns up is it written again,
  // condensed. Otherwise the look comes first.
  const bool lookWhileWriting = m_condense && InOneRegion<CAD_PrimRec>(m_prims);
  bool condense = m_condense && !lookWhileWriting && Renumber() == 1;
  // The flat tables are a save's and a load's scratch: an uncondensed save
  // writes the values from their blocks without them.
  auto prepareValues = [&] {
    if (condense) {
      FlattenAttrValues();
    } else {
      m_sysValuesFile.Clear();
      m_userValuesFile.Clear();
    }
  };
  prepareValues();

  cad::SafeReplace target(path);
  bool ok = false;
  if (target.TempPath().empty()) {
    cad::SetFileProblem("no temporary file can be made beside the file");
  } else {
    cad::BlockWriter w;
    if (w.Create(target.TempPath().c_str())) {
      bool leaveOut = false;
      WriteProjectBlocks(*this, w, condense, lookWhileWriting ? &leaveOut : nullptr);
      ok = w.Close();
      if (ok && leaveOut && Renumber() == 1) {
        condense = true;
        prepareValues();
        ok = w.Create(target.TempPath().c_str());
        if (ok) {
          WriteProjectBlocks(*this, w, condense);
          ok = w.Close();
        }
      }
    }
    if (!ok)
      cad::SetFileProblem("the file cannot be written");
    else if (!(ok = target.Commit()))
      cad::SetFileProblem("the written file cannot replace the old one");
  }
  ClearRenumber();
  if (!ok) return CAD_FILE_FAILED;
  m_info.EditFlag = 0;
  return CAD_FILE_OK;
}

// ---------------------------------------------------------------------------
// Load

namespace cad {

namespace {

template <class Table>
char* AppendSlot(Table& t) {
  return t.Ptr(t.Count());
}
char* AppendSlot(C_LIST& t) { return t.Add(); }

// The pages a table's records are about to fill, made ready before they are
// written (hints only; a system without them faults page by page). A large
// table is filled with large pages where the system gives them: a fault per
// 4 KB page costs more than decoding the records on it. A smaller one is
// given its pages at once, one call instead of a fault for each; for a large
// one that would defeat the large pages.
void ReadyPages(char* region, size_t bytes) {
  constexpr uintptr_t kLarge = uintptr_t(2) << 20, kPage = 4096;
  const uintptr_t at = reinterpret_cast<uintptr_t>(region);
  if (bytes >= 4 * kLarge) {
    const uintptr_t from = (at + kLarge - 1) & ~(kLarge - 1), to = (at + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    return;
  }
  const uintptr_t from = (at + kPage - 1) & ~(kPage - 1), to = (at + bytes) & ~(kPage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

// Pages made ready only for a table in one region: a table of blocks has
// its records apart.
inline void ReadyPages(C_DIMEXT& t, size_t bytes) { ReadyPages(t.Ptr(0), bytes); }
inline void ReadyPages(C_DIM&, size_t) {}

template <class Table>
bool Reserve(Table& t, LONG n) {
  if (n <= 0) return true;
  if (!t.Ptr(n - 1)) return false;
  ReadyPages(t, size_t(n) * t.Length());
  t.Count(0);
  return true;
}
bool Reserve(C_LIST&, LONG) { return true; }

void EndTexts(CAD_ObjectTypeRec& r) {
  EndText(r.Name);
  EndText(r.DefaultName);
}
void EndTexts(CAD_AttTypeRec& r) { EndText(r.Name); }
void EndTexts(CAD_PlanRec& r) {
  EndText(r.Name);
  EndText(r.Comment);
  EndText(r.Date);
}
void EndTexts(CAD_LayerRec& r) {
  EndText(r.Name);
  EndText(r.Comment);
}
void EndTexts(CAD_GroupRec& r) { EndText(r.Name); }
template <class Rec>
void EndTexts(Rec&) {}

// Fills a table from its block; keep(rec) may change the record and says
// whether it is taken.
template <class Rec, class Table, class Keep>
int ReadTable(BlockReader& rd, uint16_t tag, bool required, Table& t, Keep keep) {
  return rd.ReadRecords<Rec>(
      tag, required,
      [&](LONG n) {
        t.Clear();
        return Reserve(t, n);
      },
      [&](Rec& r) {
        EndTexts(r);
        if (!keep(r)) return true;
        char* p = AppendSlot(t);
        if (!p) return false;
        std::memcpy(p, &r, sizeof r);
        return true;
      });
}

// The large tables' records are decoded where they stay: one pass over
// their bytes fewer. The region is made to hold every record the file
// states before the first arrives, so they are placed from its start and
// the count is set once at the end: a record written through the table at
// every record reloads the table's fields after each record's stores. A
// record not kept is overwritten by the next.
template <class Rec, class Keep>
int ReadTable(BlockReader& rd, uint16_t tag, bool required, C_DIMEXT& t, Keep keep) {
  char* base = nullptr;
  size_t length = 0;
  LONG kept = 0;
  const int rc = rd.ReadStoredRecords<Rec>(
      tag, required,
      [&](LONG n) {
        t.Clear();
        if (t.Length() < sizeof(Rec) || !Reserve(t, n)) return false;
        base = n > 0 ? t.Ptr(0) : nullptr;
        length = t.Length();
        t.Count(0);
        return true;
      },
      [&](const uint8_t* stored) {
        Rec& r = *reinterpret_cast<Rec*>(base + size_t(kept) * length);
        DecodeStored(stored, r);
        EndTexts(r);
        if (keep(r)) ++kept;
        return true;
      });
  if (kept > 0) t.Ptr(kept - 1);  // the count, within the region made above
  return rc;
}

template <class Rec, class Table>
int ReadTable(BlockReader& rd, uint16_t tag, bool required, Table& t) {
  return ReadTable<Rec>(rd, tag, required, t, [](Rec&) { return true; });
}

// Whether the n stored bytes at p are all zero.
template <size_t n>
inline bool AllZero(const uint8_t* p) {
  uint64_t any = 0;
  for (size_t k = 0; k + 8 <= n; k += 8) {
    uint64_t v;
    std::memcpy(&v, p + k, 8);
    any |= v;
  }
  for (size_t k = n / 8 * 8; k < n; ++k) any |= p[k];
  return any == 0;
}

// A table whose records are nearly all zero (the prim extensions), read
// into a region that nothing has been given out of: its bytes are zeros
// already, so a zero record is not written and its pages are not made
// ready. The pages of zero records are then never touched.
template <class Rec>
int ReadMostlyZeroTable(BlockReader& rd, uint16_t tag, bool required, C_DIMEXT& t) {
  t.Clear();
  if (t.Given() != 0 || t.Length() != sizeof(Rec) || sizeof(Rec) != CAD_StoredSize<Rec>())
    return ReadTable<Rec>(rd, tag, required, t);
  char* base = nullptr;
  LONG kept = 0;
  const int rc = rd.ReadStoredRecords<Rec>(
      tag, required,
      [&](LONG n) {
        if (n <= 0) return true;
        char* last = t.Ptr(n - 1);
        if (!last) return false;
        base = last - size_t(n - 1) * sizeof(Rec);
        t.Count(0);
        return true;
      },
      [&](const uint8_t* stored) {
        if (!AllZero<CAD_StoredSize<Rec>()>(stored))
          DecodeStored(stored, *reinterpret_cast<Rec*>(base + size_t(kept) * sizeof(Rec)));
        ++kept;
        return true;
      });
  if (kept > 0) t.Ptr(kept - 1);
  return rc;
}

}  // namespace

bool ReadProjectBlocks(BlockReader& rd, CAD_FileData& f, LoadedIds& ids,
                       const std::function<bool(CAD_ExternalRec&)>& externalFilter, bool drawing) {
  if (!rd.Whole()) return false;
  if (rd.ReadRaw(PRJ_TAG_HEADER, f.m_header, kHeaderBlockSize, true) != 0) return false;
  uint8_t infoBytes[kProjectInfoSize];
  if (rd.ReadRaw(PRJ_TAG_INFO, infoBytes, sizeof infoBytes, true) != 0) return false;
  CAD_Decode(infoBytes, sizeof infoBytes, f.m_info);
  EndText(f.m_info.Name);
  EndText(f.m_info.Date);
  EndText(f.m_info.Comment);

  auto raise = [](LONG& top, LONG id) {
    if (id > top) top = id;
  };
  if (ReadTable<CAD_ObjectTypeRec>(rd, PRJ_TAG_OBJECT_TYPES, true, f.m_objectTypes) < 0) return false;
  if (ReadTable<CAD_AttTypeRec>(rd, PRJ_TAG_SYS_ATT_TYPES, true, f.m_sysAttTypes) < 0) return false;
  if (ReadTable<CAD_AttTypeRec>(rd, PRJ_TAG_USER_ATT_TYPES, true, f.m_userAttTypes) < 0) return false;
  if (ReadTable<CAD_PlanRec>(rd, PRJ_TAG_PLANS, true, f.m_plans) < 0) return false;
  f.NoteLayersChanged();
  if (ReadTable<CAD_PlanLayer>(rd, PRJ_TAG_PLAN_LAYERS, true, f.m_planLayers) < 0) return false;
  if (ReadTable<CAD_LayerRec>(rd, PRJ_TAG_LAYERS, true, f.m_layers, [&](CAD_LayerRec& r) {
        if (r.Id <= kLayerIdLimit) raise(ids.layer, r.Id);
        return true;
      }) < 0)
    return false;
  if (ReadTable<CAD_ObjectRec>(rd, PRJ_TAG_OBJECTS, true, f.m_objects, [&](CAD_ObjectRec& r) {
        raise(ids.object, r.Id);
        return true;
      }) < 0)
    return false;
  if (ReadTable<CAD_AttrRec>(rd, PRJ_TAG_SYS_VALUES, true, f.m_sysValuesFile) < 0) return false;
  if (ReadTable<CAD_AttrRec>(rd, PRJ_TAG_USER_VALUES, true, f.m_userValuesFile) < 0) return false;
  if (ReadTable<CAD_PrimRec>(rd, PRJ_TAG_PRIMS, true, f.m_prims, [&](CAD_PrimRec& r) {
        raise(ids.prim, r.Id);
        return true;
      }) < 0)
    return false;
  // Files of earlier releases have no prim extensions, externals or cells.
  // Without the drawing the same blocks are asked for, of the same shapes.
  uint32_t points = 0;
  if (drawing ? ReadMostlyZeroTable<CAD_PrimExtRec>(rd, PRJ_TAG_PRIM_EXTS, false, f.m_primExts) < 0
              : rd.Expect<CAD_PrimExtRec>(PRJ_TAG_PRIM_EXTS, false, nullptr) < 0)
    return false;
  if (drawing ? ReadTable<CAD_PointRec>(rd, PRJ_TAG_POINTS, true, f.m_points) < 0
              : rd.Expect<CAD_PointRec>(PRJ_TAG_POINTS, true, &points) < 0)
    return false;
  if (!drawing) ids.pointsInFile = static_cast<LONG>(points);
  if (drawing ? ReadTable<CAD_LinkRec>(rd, PRJ_TAG_LINKS, true, f.m_links) < 0
              : rd.Expect<CAD_LinkRec>(PRJ_TAG_LINKS, true, nullptr) < 0)
    return false;
  if (ReadTable<CAD_GroupRec>(rd, PRJ_TAG_GROUPS, true, f.m_groups, [&](CAD_GroupRec& r) {
        raise(ids.group, r.Id);
        return true;
      }) < 0)
    return false;
  if (!drawing)
    return rd.Expect<CAD_ExternalRec>(PRJ_TAG_EXTERNALS, false, nullptr) >= 0 &&
           rd.Expect<CAD_TableCellRec>(PRJ_TAG_TABLE_CELLS, false, nullptr) >= 0;
  if (ReadTable<CAD_ExternalRec>(rd, PRJ_TAG_EXTERNALS, false, f.m_externals, [&](CAD_ExternalRec& r) {
        if (externalFilter && !externalFilter(r)) return false;
        raise(ids.external, r.Id);
        return true;
      }) < 0)
    return false;
  if (ReadTable<CAD_TableCellRec>(rd, PRJ_TAG_TABLE_CELLS, false, f.m_tableCells) < 0) return false;
  return true;
}

LONG CheckIndices(CAD_FileData& f, bool repair, std::vector<uint8_t>* faulty, std::string* problem, LONG points) {
  const LONG nObj = f.m_objects.Count(), nPrim = f.m_prims.Count(), nPts = points >= 0 ? points : f.m_points.Count();
  const LONG nLayers = f.m_layers.Count(), nGroups = f.m_groups.Count();
  LONG faults = 0;
  auto note = [&](const char* what, LONG index) {
    if (faults++ == 0 && problem)
      *problem = std::string(what) + " " + std::to_string(index) + " points outside its table";
  };
  // The marks are made at the first fault: a sound file costs none.
  if (faulty) faulty->clear();
  // The prims and objects are single regions: their records are reached from
  // the first one, not through the table at every record.
  char* const prims = nPrim > 0 ? f.m_prims.Ptr(0) : nullptr;
  const size_t primLength = f.m_prims.Length(), objectLength = f.m_objects.Length();
  for (LONG i = 0; prims && i < nPrim; ++i) {
    CAD_PrimRec* p = reinterpret_cast<CAD_PrimRec*>(prims + size_t(i) * primLength);
    bool bad = false;
    bool group = (p->Flags & PRIM_GROUP) != 0;
    if (p->Owner < 0 || (group && p->Owner > nGroups) || (!group && p->Owner >= nObj && p->Owner > 0)) {
      bad = true;
      if (repair) p->Owner = 0;
    }
    if (p->Next < -1 || p->Next >= nPrim) {
      bad = true;
      if (repair) p->Next = -1;
    }
    bool runBad = p->PointCount < 0 || p->PointStart < -1 ||
                  (p->PointCount > 0 && (p->PointStart < 0 || int64_t(p->PointStart) + p->PointCount > nPts)) ||
                  (p->PointCount == 0 && p->PointStart > nPts);
    if (runBad) {
      bad = true;
      if (repair) p->PointStart = p->PointCount = 0;
    }
    if (p->Layer < 0 || p->Layer >= nLayers) {
      bad = true;
      if (repair) p->Layer = 0;
    }
    if (bad) {
      note("prim", i);
      if (faulty) {
        if (faulty->empty()) faulty->assign(static_cast<size_t>(nPrim), 0);
        (*faulty)[i] = 1;
      }
    }
  }
  char* const objects = nObj > 0 ? f.m_objects.Ptr(0) : nullptr;
  for (LONG i = 0; objects && i < nObj; ++i) {
    CAD_ObjectRec* o = reinterpret_cast<CAD_ObjectRec*>(objects + size_t(i) * objectLength);
    bool bad = false;
    if (o->FirstPrim < -1 || o->FirstPrim >= nPrim) {
      bad = true;
      if (repair) o->FirstPrim = -1;
    }
    if ((o->Flags & (OBJECT_LINK | OBJECT_ORIGIN)) && (o->Link < 0 || o->Link >= nObj)) {
      bad = true;
      if (repair) o->Link = 0;
    }
    if (bad) note("object", i);
  }
  // The layer-id index has one entry per id up to the largest: an id no
  // counter could have given would make it enormous.
  LONG topLayerId = 0;
  for (LONG i = 0; i < nLayers; ++i) {
    const CAD_LayerRec* l = reinterpret_cast<const CAD_LayerRec*>(f.m_layers.Ptr(i));
    if (l && l->Id >= 0 && l->Id <= kLayerIdLimit && l->Id > topLayerId) topLayerId = l->Id;
  }
  if (repair) f.NoteLayersChanged();
  for (LONG i = 0; i < nLayers; ++i) {
    CAD_LayerRec* l = reinterpret_cast<CAD_LayerRec*>(f.m_layers.Ptr(i));
    if (!l || (l->Id >= 0 && l->Id <= kLayerIdLimit)) continue;
    note("layer", i);
    if (repair) l->Id = ++topLayerId;
  }
  for (LONG i = 0; i < f.m_links.Count(); ++i) {
    CAD_LinkRec* l = cad::At<CAD_LinkRec>(f.m_links, i);
    if (!l) continue;
    bool bad = false;
    if (l->Object < 0 || l->Object >= nObj) {
      bad = true;
      if (repair) {
        l->Object = 0;
        l->InUse = 0;
      }
    }
    if (l->Origin < -1 || l->Origin >= nObj) {
      bad = true;
      if (repair) l->Origin = -1;
    }
    if (bad) note("link", i);
  }
  return faults;
}

void FixLayerOrders(CAD_FileData& f) {
  f.NoteLayersChanged();
  bool marked = CAD_HeaderHasLayerOrder(f.m_header) != 0;
  if (!marked) {
    for (LONG i = 0; i < f.m_layers.Count(); ++i) {
      CAD_LayerRec* l = reinterpret_cast<CAD_LayerRec*>(f.m_layers.Ptr(i));
      if (l) l->FillOrder = l->LineOrder = 0;
    }
    f.m_info.FillOrder = 1;
  }
  if (f.m_info.FillOrder < 1 || f.m_info.FillOrder > 4) f.m_info.FillOrder = 1;
}

bool PadPrimExts(CAD_FileData& f) {
  CAD_PrimExtRec zero;
  std::memset(&zero, 0, sizeof zero);
  while (f.m_primExts.Count() < f.m_prims.Count())
    if (cad::Append(f.m_primExts, zero) < 0) return false;
  return true;
}

void TakeFileTables(CAD_FileData& to, CAD_FileData& from, const LoadedIds& ids) {
  std::swap(to.m_header, from.m_header);
  std::swap(to.m_info, from.m_info);
  std::swap(to.m_objectTypes, from.m_objectTypes);
  std::swap(to.m_sysAttTypes, from.m_sysAttTypes);
  std::swap(to.m_userAttTypes, from.m_userAttTypes);
  std::swap(to.m_plans, from.m_plans);
  std::swap(to.m_planLayers, from.m_planLayers);
  std::swap(to.m_layers, from.m_layers);
  to.NoteLayersChanged();
  from.NoteLayersChanged();
  std::swap(to.m_objects, from.m_objects);
  std::swap(to.m_sysValuesFile, from.m_sysValuesFile);
  std::swap(to.m_userValuesFile, from.m_userValuesFile);
  std::swap(to.m_prims, from.m_prims);
  to.NotePrimChanged();
  std::swap(to.m_primExts, from.m_primExts);
  std::swap(to.m_points, from.m_points);
  std::swap(to.m_links, from.m_links);
  std::swap(to.m_groups, from.m_groups);
  std::swap(to.m_externals, from.m_externals);
  std::swap(to.m_tableCells, from.m_tableCells);
  // Indices into the old tables mean nothing now.
  for (C_DIM* d : {&to.m_selPoints, &to.m_pointRepaint, &to.m_selPrims, &to.m_primRepaint, &to.m_selObjects,
                   &to.m_objectRepaint, &to.m_selGroups, &to.m_groupRepaint, &to.m_highlights, &to.m_highlightRepaint})
    d->Count(0);
  for (C_DIM& d : to.m_paintLists) d.Count(0);
  to.m_curObject = -1;
  to.m_curPrim = -1;
  to.m_selExternal = -1;
  to.m_prevSelExternal = -1;
  to.m_envPoints.Clear();
  to.ResetAttTypeIndex();
  to.m_layerIdCounter = ids.layer;
  to.m_objectIdCounter = ids.object;
  to.m_primIdCounter = ids.prim;
  to.m_groupIdCounter = ids.group;
  to.m_externalIdCounter = ids.external;
}

void CountObjectPrims(CAD_FileData& f, const std::vector<uint8_t>& faulty, bool rebuildChains) {
  const LONG nObj = f.m_objects.Count(), nPrim = f.m_prims.Count();
  f.m_primCounts.Count(0);
  // Counts past those ever given out are still the region's zeros: fresh
  // tables take no write before the prims' own.
  const LONG given = std::min<LONG>(nObj, f.m_primCounts.Given());
  CAD_PrimCount* counts =
      nObj > 0 && f.m_primCounts.Ptr(nObj - 1) ? cad::At<CAD_PrimCount>(f.m_primCounts, 0) : nullptr;
  if (counts && given > 0) std::memset(counts, 0, size_t(given) * f.m_primCounts.Length());
  // Both tables are single regions that nothing here grows: their records
  // are reached from the first one, not through the table at every prim.
  char* const prims = nPrim > 0 ? f.m_prims.Ptr(0) : nullptr;
  const size_t len = f.m_prims.Length();
  auto prim = [&](LONG i) { return reinterpret_cast<CAD_PrimRec*>(prims + size_t(i) * len); };
  std::vector<LONG> last(rebuildChains ? static_cast<size_t>(nObj) : 0, -1);
  LONG hidden = 0;
  for (LONG i = 0; prims && i < nPrim; ++i) {
    CAD_PrimRec* p = prim(i);
    if (p->Flags & PRIM_HIDE) hidden = 1;
    if ((p->Flags & PRIM_GROUP) || p->Owner <= 0 || p->Owner >= nObj) continue;
    if (rebuildChains) {
      LONG prev = last[p->Owner];
      if (prev >= 0) prim(prev)->Next = i;
      last[p->Owner] = i;
    }
    if (i < static_cast<LONG>(faulty.size()) && faulty[i]) continue;
    CAD_PrimCount* c = counts ? counts + p->Owner : nullptr;
    if (c && c->Count < INT16_MAX) ++c->Count;
  }
  for (LONG o = 0; o < static_cast<LONG>(last.size()); ++o)
    if (last[o] >= 0) prim(last[o])->Next = -1;
  f.m_hiddenPrims = hidden;
}

}  // namespace cad

namespace {

// A whole load, or without `drawing` one of what lists the objects.
LONG LoadProject(CAD_FileData& self, const char* path, int repair, bool drawing) {
  cad::SetFileProblem("");
  cad::BlockReader rd;
  if (!path || !rd.Open(path)) {
    cad::SetFileProblem("the file cannot be opened");
    return CAD_FILE_FAILED;
  }
  std::unique_ptr<CAD_FileData> fresh(new (std::nothrow) CAD_FileData);
  if (!fresh) {
    cad::SetFileProblem("no memory for the project");
    return CAD_FILE_FAILED;
  }
  fresh->Init();
  cad::LoadedIds ids;
  if (!cad::ReadProjectBlocks(rd, *fresh, ids, nullptr, drawing)) {
    cad::SetFileProblem(rd.Problem());
    return CAD_FILE_DAMAGED;
  }
  if (!rd.Close()) {
    cad::SetFileProblem("the file cannot be closed");
    return CAD_FILE_FAILED;
  }

  fresh->NoteLayersChanged();
  for (LONG i = 0; i < fresh->m_planLayers.Count(); ++i) {
    CAD_PlanLayer* e = reinterpret_cast<CAD_PlanLayer*>(fresh->m_planLayers.Ptr(i));
    if (e && (e->Mode < CAD_LAYER_DRAW || e->Mode > CAD_LAYER_HIDDEN)) e->Mode = CAD_LAYER_EDIT;
  }
  std::vector<uint8_t> faulty;
  std::string problem;
  if (cad::CheckIndices(*fresh, repair != 0, &faulty, &problem, ids.pointsInFile) > 0 && !repair) {
    cad::SetFileProblem(problem);
    return CAD_FILE_FAULTY;
  }
  cad::FixLayerOrders(*fresh);
  if (drawing && !cad::PadPrimExts(*fresh)) {
    cad::SetFileProblem("no memory for the prim extensions");
    return CAD_FILE_FAILED;
  }

  // Everything read and checked: the project takes the new tables.
  cad::TakeFileTables(self, *fresh, ids);
  fresh.reset();
  self.DistributeAttrValues();
  if (drawing) {  // a record only looked at is never edited: no undo to begin
    self.ClearUndo();
    self.SetUndoPending(1);
  }
  cad::CountObjectPrims(self, faulty, true);
  self.RebuildLayerIndex();
  self.m_info.EditFlag = 0;
  return CAD_FILE_OK;
}

}  // namespace

LONG CAD_FileData::LoadProjectFile(const char* path, int repair) {
  APP_WriteLog(1, "Load Project File:PRJID=%ld, Path=%s, Flg=%d", m_fileId, path ? path : "", repair);
  return LoadProject(*this, path, repair, true);
}

LONG CAD_FileData::LoadProjectObjects(const char* path) { return LoadProject(*this, path, 1, false); }
