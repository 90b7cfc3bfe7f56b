// Before a DXF write: every object that the file will hold gets a handle of
// its own and the owner it is written under.
//
// Drawings read from other writers lack handles in many ways (an R12 file
// with only some of its tables, a file without a model-space record, an
// entity without group 5, empty or repeated handles); a handle 0 or a
// handle written twice makes the file unreadable to other programs. The
// first object of a handle keeps it, so references to it still find it;
// every other one takes a new handle from the drawing's counter, which is
// past every handle the drawing holds.
#include "engine/dxf/dxf_internal.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

#include <new>

bool RWE_DxfStartsNoCase(const char* s, const char* prefix) {
  if (!s) return false;
  for (; *prefix; ++prefix, ++s) {
    char c = *s >= 'a' && *s <= 'z' ? char(*s - 32) : *s;
    char p = *prefix >= 'a' && *prefix <= 'z' ? char(*prefix - 32) : *prefix;
    if (c != p) return false;
  }
  return true;
}

namespace {

// The handles met so far in one write. A drawing's handles run mostly
// densely from 1 up to its counter, so those below a limit set from the
// counter are bits of one array; the rest (far handles of other writers,
// new ones past the limit) are kept in an open-addressed table. Every
// handle is one lookup without a node to allocate, which a write of many
// entities would otherwise pay once for each.
class HandleSet {
 public:
  // Bits for the handles below the counter and a quarter more, at most
  // 2^23 (1 MB, cleared on every write).
  explicit HandleSet(RWE_HANDLE seed) {
    const uint64_t most = uint64_t(1) << 23;
    uint64_t limit = seed < most ? seed + seed / 4 + 1024 : most;
    bits_ = static_cast<uint64_t*>(RWE_New(size_t((limit + 63) / 64) * 8));
    if (bits_) limit_ = (limit + 63) / 64 * 64;
  }
  ~HandleSet() {
    RWE_Delete(bits_);
    RWE_Delete(table_);
  }
  HandleSet(const HandleSet&) = delete;
  HandleSet& operator=(const HandleSet&) = delete;
  // Adds h (not 0): true when it was not there yet. A handle that cannot be
  // kept (memory refused) sets refused and counts as new.
  __attribute__((always_inline)) bool Insert(RWE_HANDLE h) {
    if (h < limit_) {
      uint64_t& w = bits_[h >> 6];
      const uint64_t bit = uint64_t(1) << (h & 63);
      if (w & bit) return false;
      w |= bit;
      return true;
    }
    return InsertFar(h);
  }
  bool refused = false;

 private:
  bool InsertFar(RWE_HANDLE h) {
    if ((used_ + 1) * 2 > capacity_ && !Grow()) {
      refused = true;
      return true;
    }
    for (size_t i = Slot(h);; i = (i + 1) & (capacity_ - 1)) {
      if (table_[i] == h) return false;
      if (table_[i] == 0) {
        table_[i] = h;
        ++used_;
        return true;
      }
    }
  }
  size_t Slot(RWE_HANDLE h) const { return size_t((h * 0x9E3779B97F4A7C15ULL) >> 32) & (capacity_ - 1); }
  bool Grow() {
    const size_t old = capacity_;
    RWE_HANDLE* was = table_;
    const size_t capacity = old ? old * 2 : 1024;
    auto* t = static_cast<RWE_HANDLE*>(RWE_New(capacity * sizeof(RWE_HANDLE)));
    if (!t) return false;
    table_ = t;
    capacity_ = capacity;
    for (size_t k = 0; k < old; ++k)
      if (RWE_HANDLE h = was[k]) {
        size_t i = Slot(h);
        while (table_[i] != 0) i = (i + 1) & (capacity_ - 1);
        table_[i] = h;
      }
    RWE_Delete(was);
    return true;
  }
  uint64_t* bits_ = nullptr;
  uint64_t limit_ = 0;  // handles below it are bits
  RWE_HANDLE* table_ = nullptr;
  size_t capacity_ = 0, used_ = 0;
};

class HandleFixer {
 public:
  explicit HandleFixer(CRweDrawing* d) : d_(d), seen_(d->seed) {}
  // Keeps the handle when it is new to this write, else gives a new one.
  __attribute__((always_inline)) void Fix(RWE_HANDLE& h) {
    if (h != 0 && seen_.Insert(h)) return;
    Renumber(h);
  }
  __attribute__((noinline)) void Renumber(RWE_HANDLE& h) {
    h = d_->NewHandle();
    if (h != 0) seen_.Insert(h);
  }
  // True when h is new to this write (and now met): it keeps it. Nothing
  // is renumbered.
  __attribute__((always_inline)) bool Keeps(RWE_HANDLE h) { return h != 0 && seen_.Insert(h) && !seen_.refused; }
  // Set when a handle could not be stored (memory refused).
  bool Refused() const { return refused || seen_.refused; }
  bool refused = false;

 private:
  CRweDrawing* d_;
  HandleSet seen_;
};

void FixEntity(HandleFixer& f, CRweEntity* e, RWE_HANDLE owner) {
  f.Fix(e->handle);
  // Stored only when it changes: an entity's memory left clean is not
  // written back, and a save passes over every entity.
  if (e->owner != owner) e->owner = owner;
  switch (e->GetType()) {
    case RWE_INSERT: {
      auto* i = static_cast<CRweInsert*>(e);
      for (CRweEntity* a = i->attribs; a; a = a->next) FixEntity(f, a, i->handle);
      if (i->seqend) FixEntity(f, i->seqend, i->handle);
      break;
    }
    case RWE_POLYLINE: {
      auto* p = static_cast<CRwePolyline*>(e);
      for (int32_t i = 0; i < p->vertexCount; ++i) {
        RWE_HANDLE h = p->VertexHandle(i);
        f.Fix(h);
        if (!p->SetVertexHandle(i, h)) f.refused = true;
      }
      if (p->seqend) FixEntity(f, p->seqend, p->handle);
      if (p->plainSeqend) f.Fix(p->plainSeqend);
      break;
    }
    default: break;
  }
}

bool KeepOwned(HandleFixer& f, CRweEntity* e, int16_t type);

// The same for an entity checked as it is written: false, and nothing
// renumbered, when it or what it owns would need a new handle. Inline for
// the entity itself, which every entity of a space passes; what an INSERT
// or a POLYLINE owns is looked at out of line.
__attribute__((always_inline)) inline bool KeepEntity(HandleFixer& f, CRweEntity* e, RWE_HANDLE owner) {
  if (!f.Keeps(e->handle)) return false;
  if (e->owner != owner) e->owner = owner;
  const int16_t type = e->GetType();
  return (type != RWE_INSERT && type != RWE_POLYLINE) || KeepOwned(f, e, type);
}

__attribute__((noinline)) bool KeepOwned(HandleFixer& f, CRweEntity* e, int16_t type) {
  if (type == RWE_INSERT) {
    auto* i = static_cast<CRweInsert*>(e);
    for (CRweEntity* a = i->attribs; a; a = a->next)
      if (!KeepEntity(f, a, i->handle)) return false;
    return !i->seqend || KeepEntity(f, i->seqend, i->handle);
  }
  auto* p = static_cast<CRwePolyline*>(e);
  for (int32_t i = 0; i < p->vertexCount; ++i)
    if (!f.Keeps(p->VertexHandle(i))) return false;
  if (p->seqend && !KeepEntity(f, p->seqend, p->handle)) return false;
  return !p->plainSeqend || f.Keeps(p->plainSeqend);
}

void FixTable(HandleFixer& f, CRweSymbolTable& t) {
  f.Fix(t.handle);
  t.owner = 0;
  for (int32_t i = 0; i < t.count; ++i)
    if (CRweObject* r = t.GetRecord(i)) {
      f.Fix(r->handle);
      r->owner = t.handle;
    }
}

// The BLOCK or ENDBLK entity of a record (or, without one, the handle the
// record keeps for it).
void FixEnd(HandleFixer& f, CRweEntity* e, RWE_HANDLE& kept, RWE_HANDLE record) {
  if (!e) return f.Fix(kept);
  f.Fix(e->handle);
  e->owner = record;
  kept = e->handle;
}

void FixBlock(HandleFixer& f, CRweBlockRecord& r, RWE_HANDLE table) {
  f.Fix(r.handle);
  r.owner = table;
  FixEnd(f, r.blockEntity, r.blockHandle, r.handle);
  FixEnd(f, r.endblkEntity, r.endblkHandle, r.handle);
}

void FixBlockEntities(HandleFixer& f, CRweBlockRecord& r, bool keptEntities) {
  if (keptEntities) return;
  for (CRweEntity* e = r.first; e; e = e->next) FixEntity(f, e, r.handle);
}

// The handle of a named-object dictionary entry, made when it is missing.
RWE_HANDLE Entry(HandleFixer& f, CRweNamedObjectDictionary& nod, const char* name) {
  for (int32_t i = 0; i < nod.count && i < nod.nameCount && nod.handles; ++i)
    if (nod.names[i] && RWE_StrCmpNoCase(nod.names[i], name) == 0) return nod.handles[i];
  RWE_HANDLE h = 0;
  f.Fix(h);
  if (!nod.AddName(name) || !nod.AddHandle(h)) return 0;
  return h;
}

// A paper-space block beyond the first: "*Paper_Space" and more.
bool FurtherPaperSpace(const char* n) { return RWE_DxfStartsNoCase(n, "*PAPER_SPACE") && n[12] != 0; }

}  // namespace

bool RWE_DxfSkipBlock(const CRweDrawing* d, const CRweBlockRecord& r, int32_t target) {
  if (&r == &d->blocks.model || &r == &d->blocks.paper) return false;
  const char* n = r.blockEntity && r.blockEntity->name ? r.blockEntity->name : r.name;
  if (!n || !FurtherPaperSpace(n)) return false;
  // R13 and R14 have one paper space; the further layouts' blocks would be
  // orphans there. R2000 keeps those that a layout names.
  if (target != 15) return true;
  for (int32_t i = 0; i < d->layouts.count; ++i)
    if (auto* l = static_cast<const CRweLayout*>(d->layouts.GetRecord(i)))
      if (l->blockRecord == r.handle) return false;
  return true;
}

bool RWE_DxfSkipLayout(const CRweDrawing* d, const CRweObject& layout) {
  const CRweBlockRecord* r = d->blocks.FindByHandle(static_cast<const CRweLayout&>(layout).blockRecord);
  return !r || RWE_DxfSkipBlock(d, *r, 15);
}

// What a write leaves of its preparation for the entities of model and
// paper space, which it checks as it writes them.
class RWE_DxfLateEntities {
 public:
  explicit RWE_DxfLateEntities(CRweDrawing* d) : fixer(d) {}
  HandleFixer fixer;
  bool failed = false;
};

namespace {

bool Prepare(HandleFixer& f, CRweDrawing* d, int32_t target, bool keptEntities, bool spacesLate) {
  CRweHeader& h = d->header;
  // Every DXF file has the standard records (layer "0" among them: a block
  // or entity without a layer is written on it).
  if (!d->MakeMissingStandardRecords()) return false;
  CRweSymbolTable* tables[] = {&d->vports, &d->ltypes, &d->layers, &d->styles,
                               &d->views,  &d->ucss,   &d->appids, &d->dimStyles};
  for (CRweSymbolTable* t : tables) FixTable(f, *t);
  f.Fix(h.BLOCKCTRL);
  CRweBlockTable& bt = d->blocks;
  const RWE_HANDLE oldModel = bt.model.handle, oldPaper = bt.paper.handle;
  FixBlock(f, bt.model, h.BLOCKCTRL);
  FixBlock(f, bt.paper, h.BLOCKCTRL);
  bt.modelHandle = h.MSPACEBLOCK = bt.model.handle;
  bt.paperHandle = h.PSPACEBLOCK = bt.paper.handle;
  for (int32_t i = 0; i < bt.count; ++i)
    if (CRweBlockRecord* r = bt.RecordAt(i))
      if (!RWE_DxfSkipBlock(d, *r, target)) FixBlock(f, *r, h.BLOCKCTRL);
  // Records before entities: a reference by handle finds its record, and an
  // entity that repeats a record's handle is the one renumbered.
  if (!spacesLate) {
    FixBlockEntities(f, bt.model, keptEntities);
    FixBlockEntities(f, bt.paper, keptEntities);
  }
  for (int32_t i = 0; i < bt.count; ++i)
    if (CRweBlockRecord* r = bt.RecordAt(i))
      if (!RWE_DxfSkipBlock(d, *r, target)) FixBlockEntities(f, *r, keptEntities);

  // Objects: the named-object dictionary owns the group, multiline-style,
  // layout, plot-settings and plot-style dictionaries.
  CRweNamedObjectDictionary& nod = d->namedObjects;
  f.Fix(nod.handle);
  h.DICTNAMEDOBJECTS = nod.handle;
  nod.owner = 0;
  for (int32_t i = 0; i < nod.count && nod.handles; ++i) {
    // Entries of the objects fixed below keep their handles for them.
    const char* n = i < nod.nameCount ? nod.names[i] : nullptr;
    bool own = n && (RWE_StrCmpNoCase(n, "ACAD_LAYOUT") == 0 || RWE_StrCmpNoCase(n, "ACAD_PLOTSETTINGS") == 0 ||
                     RWE_StrCmpNoCase(n, "ACAD_PLOTSTYLENAME") == 0);
    if (!own) f.Fix(nod.handles[i]);
  }
  h.DICTGROUP = d->groups.handle = Entry(f, nod, "ACAD_GROUP");
  // Kept image definitions and their reactors, with the dictionary that
  // owns the definitions.
  if (d->rawObjects) Entry(f, nod, "ACAD_IMAGE_DICT");
  for (CRweRawObject* r = d->rawObjects; r; r = r->next) f.Fix(r->handle);
  d->groups.owner = d->groups.reactor = nod.handle;
  RWE_HANDLE mlDict = Entry(f, nod, "ACAD_MLINESTYLE");
  h.DICTMLINESTYLE = mlDict;
  CRweMlineStyleTable& ms = d->mlineStyles;
  ms.dictOwner = nod.handle;
  for (int32_t i = 0; i < ms.count; ++i)
    if (CRweObject* s = ms.GetRecord(i)) {
      f.Fix(s->handle);
      s->owner = mlDict;
    }
  if (target != 15) return !f.Refused();
  CRweLayoutTable& lt = d->layouts;
  f.Fix(lt.handle);
  h.DICTLAYOUTS = lt.handle;
  lt.owner = lt.pair[1] = nod.handle;
  bool paperTaken = false;
  for (int32_t i = 0; i < lt.count; ++i)
    if (auto* l = static_cast<CRweLayout*>(lt.GetRecord(i))) {
      f.Fix(l->handle);
      l->owner = l->further = lt.handle;
      // The two spaces' layouts follow their block records' handles.
      // A layout naming no block record written takes the paper space
      // when that has none yet.
      bool model = l->name && RWE_StrCmpNoCase(l->name, "Model") == 0;
      const CRweBlockRecord* r = bt.FindByHandle(l->blockRecord);
      bool known = r && !RWE_DxfSkipBlock(d, *r, target);
      if (model || (oldModel && l->blockRecord == oldModel)) {
        l->blockRecord = bt.model.handle;
        bt.model.layout = l->handle;
      } else if ((oldPaper && l->blockRecord == oldPaper) || (!known && !paperTaken)) {
        l->blockRecord = bt.paper.handle;
        bt.paper.layout = l->handle;
      }
      paperTaken = paperTaken || l->blockRecord == bt.paper.handle;
    }
  CRweDictionary& ps = d->plotSettings;
  f.Fix(ps.handle);
  h.DICTPLOTSETTINGS = ps.handle;
  ps.owner = ps.reactor = nod.handle;
  CRweDictionaryWithDefault& st = d->plotStyles;
  f.Fix(st.handle);
  h.DICTPLOTSTYLES = st.handle;
  st.owner = st.reactor = nod.handle;
  // The one entry written, "Normal", is the default and names the
  // placeholder object written with it.
  f.Fix(st.normal);
  st.defaultEntry = st.normal;
  for (int32_t i = 0; i < nod.count && i < nod.nameCount && nod.handles; ++i) {
    const char* n = nod.names[i];
    if (!n) continue;
    if (RWE_StrCmpNoCase(n, "ACAD_LAYOUT") == 0) nod.handles[i] = lt.handle;
    if (RWE_StrCmpNoCase(n, "ACAD_PLOTSETTINGS") == 0) nod.handles[i] = ps.handle;
    if (RWE_StrCmpNoCase(n, "ACAD_PLOTSTYLENAME") == 0) nod.handles[i] = st.handle;
  }
  return !f.Refused();
}

}  // namespace

bool RWE_DxfPrepareWrite(CRweDrawing* d, int32_t target, bool keptEntities) {
  HandleFixer f(d);
  return Prepare(f, d, target, keptEntities, false);
}

RWE_DxfLateEntities* RWE_DxfPrepareWriteLate(CRweDrawing* d, int32_t target, bool* prepared) {
  auto* late = new (std::nothrow) RWE_DxfLateEntities(d);
  if (!late) return (*prepared = RWE_DxfPrepareWrite(d, target)), nullptr;
  const RWE_HANDLE seed = d->seed;
  *prepared = Prepare(late->fixer, d, target, false, true);
  if (*prepared && d->seed != seed) {
    // New handles were given before the spaces' entities were looked at,
    // which come first: they are looked at now, and renumbered where they
    // must be (after the handles given, as they would not be in one pass).
    CRweBlockTable& bt = d->blocks;
    for (CRweBlockRecord* r : {&bt.model, &bt.paper})
      for (CRweEntity* e = r->first; e; e = e->next) FixEntity(late->fixer, e, r->handle);
    *prepared = !late->fixer.Refused();
    delete late;
    return nullptr;
  }
  if (!*prepared) {
    delete late;
    return nullptr;
  }
  return late;
}

bool RWE_DxfLateEntity(RWE_DxfLateEntities* late, CRweEntity* e, RWE_HANDLE owner) {
  if (late->failed) return false;
  if (!KeepEntity(late->fixer, e, owner)) late->failed = true;
  return !late->failed;
}

bool RWE_DxfLateFailed(const RWE_DxfLateEntities* late) { return late->failed || late->fixer.Refused(); }

void RWE_DxfEndLate(RWE_DxfLateEntities* late) { delete late; }
