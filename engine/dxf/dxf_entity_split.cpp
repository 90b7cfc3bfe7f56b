// The ENTITIES section of a large file read in parts by several threads.
//
// The section's bytes are cut into parts of g_rweDxfPartBytes. Each part
// but the first starts at a guessed entity start, the first after its
// bound: a code line "  0" and the name of an entity kind that a part
// reader takes (binary: the two bytes of code 0, the name and its zero).
// Threads take the parts in turn, each with a reader of its own over the
// same file, pool memory through a cursor of its own and the hooks of
// RWE_DxfPartReader, and read entities until the first group 0 at or after
// the next part's bound, keeping them in a list of the part's own.
//
// The reading thread reads parts too and, between its own, takes the parts
// already read in file order (the merge); the handle map then grows beside
// the others' reading, its heap calls under the pool's lock. Whatever the
// merge cannot take waits until every part is read. A part is taken only when
// it starts exactly where the part before it truly ended (so the guess was
// an entity start, read from there as one pass reads it) and it read to its
// end without refusing anything; its entities are then linked as the
// general loop links them (handle entered, "ByLayer" linetype, model or
// paper space). Any other part is read again from where the one before
// ended, by the general path, up to the next bound. So the drawing is
// always that of one pass, whatever the bytes; a refused part costs only
// its second reading. Tables do not change while parts are read (a name
// with no record refuses the part), so each answer a part reader found is
// the one the general path finds at that entity.
//
// A read that gives every entity a new handle (an R12 or header-less file)
// takes them from the drawing's seed, which each handle of the file moves
// past: a part logs what it passes and takes in order, and the merge
// replays the log on the drawing's seed, giving each entity the handles the
// general path gives it. Such a read takes POLYLINE too (its VERTEX and SEQEND
// runs read with it, never a part's start); its vertices hold their index
// meanwhile.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/dxf/dxf_internal.h"

uint32_t g_rweDxfPartBytes = 2u << 20;
uint64_t g_rweDxfSplitMinBytes = uint64_t(4) << 20;
int g_rweDxfPartsTaken = 0;

int RWE_DxfReadThreads() {
  const char* t = std::getenv("KADRIX40_THREADS");
  if (t && *t) {
    int n = std::atoi(t);
    if (n >= 1) return n < 16 ? n : 16;
  }
  // The processors this process may run on (its affinity), not the
  // machine's: pinned to one, a helper would only take turns with the read.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n < 1 ? 1 : n > 4 ? 4 : n;
}

namespace {

enum PartEnd : uint8_t {
  kNotRead,   // no thread came to it (the section ended before)
  kNoStart,   // no entity start was found in its bytes
  kAtNext,    // read up to the first group 0 at or after the next bound
  kAtEndsec,  // read up to the section's end
  kRefused,   // something only the general path may do, or damaged bytes
};

struct Part {
  uint64_t start = 0;  // the value of its first group 0
  uint64_t end = 0;    // kAtNext: that group 0's value; kAtEndsec: past ENDSEC
  CRweEntity* first = nullptr;
  uint64_t countedBytes = 0;
  PartEnd how = kNotRead;
  std::vector<uint64_t> handleLog;  // see RWE_DxfPartReader::handleLog
  std::atomic<bool> done{false};  // set by the thread that read it, last
};

// The names a guessed start may give (upper case, as files write them).
// polylines: the read takes POLYLINE (see the top).
bool PartKindName(const uint8_t* s, size_t n, bool polylines) {
  static const char* const kNames[] = {"LINE", "LWPOLYLINE", "TEXT", "CIRCLE", "ARC", "POINT",
                                       "ELLIPSE", "TRACE", "SOLID", "3DFACE", "3DLINE"};
  for (const char* k : kNames)
    if (std::strlen(k) == n && std::memcmp(k, s, n) == 0) return true;
  return polylines && n == 8 && std::memcmp(s, "POLYLINE", 8) == 0;
}

// The first guessed entity start (the position of its name) in [from, to),
// read through the reader's window; false when there is none.
bool FindEntityStart(CRweBitReader& in, uint64_t from, uint64_t to, bool polylines, uint64_t* at) {
  constexpr uint32_t kLook = 32;  // a code line, a name and their line ends
  const bool binary = in.IsBinary();
  const bool oneByte = binary && in.CodeWidth() == 1;  // R12's codes
  // The scan starts early by a code line and the line end before it, so
  // that a name at or just after from is found (as a part ends at it).
  const uint64_t early = binary ? 2 : 6;
  uint64_t pos = from > early ? from - early : 0;
  while (pos < to && pos < in.FileSize()) {
    if (!in.FillReadBuffer(pos)) return false;
    const uint8_t* b = in.GetBuffer();
    const uint32_t n = in.FilledLength();
    const bool last = pos + n >= in.FileSize();
    // Candidates whose bytes all lie in the window; the window after this
    // one starts at the first that may not.
    const uint32_t scan = last ? n : n > kLook ? n - kLook : 0;
    if (scan == 0) return false;
    for (uint32_t j = 0; j < scan; ++j) {
      uint32_t name;
      if (binary) {
        if (b[j] != 0) continue;
        if (oneByte) {
          name = j + 1;
        } else {
          if (j + 1 >= n || b[j + 1] != 0) continue;
          name = j + 2;
        }
      } else {
        if (b[j] != '\n' || j + 5 >= n || b[j + 1] != ' ' || b[j + 2] != ' ' || b[j + 3] != '0') continue;
        if (b[j + 4] == '\n')
          name = j + 5;
        else if (b[j + 4] == '\r' && b[j + 5] == '\n')
          name = j + 6;
        else
          continue;
      }
      if (pos + name >= to) return false;
      if (pos + name < from) continue;
      uint32_t e = name;
      const uint8_t stop = binary ? 0 : '\n';
      while (e < n && e - name < 12 && b[e] != stop) ++e;
      if (e >= n || b[e] != stop) continue;
      uint32_t len = e - name;
      if (!binary && len > 0 && b[e - 1] == '\r') --len;
      if (PartKindName(b + name, len, polylines)) {
        *at = pos + name;
        return true;
      }
    }
    if (last) return false;
    pos += scan;
  }
  return false;
}

// Reads a part from its start up to the first group 0 at or after bound, or
// the section's end; the entities in a list of its own (linked by next).
void ReadPart(Part& p, uint64_t bound, bool newHandles, CRweBitReader& in, RWE_DxfPartReader& reader,
              CRwePoolCursor& cursor) {
  CRweEntity* last = nullptr;
  reader.handleLog = newHandles ? &p.handleLog : nullptr;
  reader.logSeed = 0;
  try {
    in.SeekValue(p.start, 0);
    for (;;) {
      if (in.Position() >= bound) {
        p.end = in.Position();
        p.how = kAtNext;
        break;
      }
      const char* v = in.ReadValueText();
      if (!v) throw CRweDxfPartRefused();
      if ((v[0] | 0x20) == 'e' && RWE_DxfIsKeyword(v, "ENDSEC")) {
        p.end = in.Position();
        p.how = kAtEndsec;
        break;
      }
      CRweEntity* e = RWE_DxfMakePartEntity(v);
      if (!e) throw CRweDxfPartRefused();
      reader.entered = 0;
      reader.takes = reader.news = 0;
      int code = e->ReadDxf();
      if (code != 0 || cursor.refused || in.HasPushedValue()) throw CRweDxfPartRefused();
      if (newHandles) {
        // The new handles the merge gives it: one for each vertex and the
        // SEQEND, which the polyline's store holds as a run and a handle
        // alone, then its own.
        int32_t vertices = 0, seqends = 0;
        if (e->GetType() == RWE_POLYLINE) {
          const auto* pl = static_cast<const CRwePolyline*>(e);
          if (pl->seqend || (pl->vxMore && pl->vxMore->handles)) throw CRweDxfPartRefused();
          vertices = pl->vertexCount;
          seqends = pl->plainSeqend ? 1 : 0;
        }
        if (reader.takes != vertices || reader.news != seqends) throw CRweDxfPartRefused();
        reader.LogNew(RWE_DxfPartReader::kLogNew);
      }
      e->next = nullptr;
      if (last)
        last->next = e;
      else
        p.first = e;
      last = e;
    }
  } catch (...) {
    // Whatever it was, the general path meets it again in its place.
    p.how = kRefused;
  }
  reader.handleLog = nullptr;
  if (p.how == kRefused) std::vector<uint64_t>().swap(p.handleLog);
  p.countedBytes = reader.countedBytes;
  reader.countedBytes = 0;
}

// A part's handle log replayed on the drawing's seed for its entities in
// turn, each given the handles the general path gives it.
struct HandleReplay {
  CRweDrawing* d;
  const uint64_t* op;
  std::vector<RWE_HANDLE> given;  // a polyline's vertices' when no run
  // The next new handle, after the handles of the file passed before it
  // (the part logged one for each it counts on).
  RWE_HANDLE Next() {
    for (;; ++op) {
      if (*op == RWE_DxfPartReader::kLogNew) return ++op, RWE_DxfNewHandle();
      if (*op == RWE_DxfPartReader::kLogTake) {
        ++op;
        const RWE_HANDLE h = d->TakeHandle();
        if (!h) throw CRweFailure(kRweOutOfMemory);
        return h;
      }
      d->PassHandle(*op);
    }
  }
  void Entity(CRweEntity* e) {
    if (e->GetType() == RWE_POLYLINE) {
      auto* pl = static_cast<CRwePolyline*>(e);
      // The vertices' handles a run from the first, as nearly always (the
      // part's store holds one from 0); else each in its place, as the
      // general path's store then holds them.
      const int32_t n = pl->vertexCount;
      bool run = true;
      RWE_HANDLE first = 0;
      for (int32_t i = 0; i < n; ++i) {
        const RWE_HANDLE h = Next();
        if (i == 0) {
          first = h;
        } else if (h != first + RWE_HANDLE(i)) {
          if (run) given.assign(size_t(n), 0);
          run = false;
        }
        if (!run) given[size_t(i)] = h;  // (those before: the run)
      }
      if (n > 0) pl->vxFirstHandle = first;
      if (!run) {
        for (int32_t i = 0; i < n; ++i) {
          const RWE_HANDLE h = given[size_t(i)] ? given[size_t(i)] : first + RWE_HANDLE(i);
          if (!pl->SetVertexHandle(i, h)) throw CRweFailure(kRweOutOfMemory);
        }
      }
      if (pl->plainSeqend) pl->plainSeqend = Next();
    }
    e->handle = Next();
  }
};

}  // namespace

bool RWE_DxfReadEntitiesSplit(CRweDrawing* d, CRweBlockRecord* target, CRweBlockRecord* paper, int* code) {
  CRweBitReader& in = d->stream;
  // As the general path asks it (RWE_DxfReadEntitiesUpTo).
  const bool newHandles = d->header.DXFVERSION == 12 || d->noHeader;
  if (in.CurrentCode() != 0 || in.HasPushedValue()) return false;
  if (in.IsBinary() && in.CodeWidth() != 2 && !(in.CodeWidth() == 1 && d->header.DXFVERSION == 12)) return false;
  const uint64_t s0 = in.Position(), size = in.FileSize();
  if (s0 >= size || size - s0 < g_rweDxfSplitMinBytes) return false;
  const int threads = RWE_DxfReadThreads();
  if (threads < 2) return false;
  const uint64_t step = g_rweDxfPartBytes > 64 ? g_rweDxfPartBytes : 64;
  const size_t count = size_t((size - s0 + step - 1) / step);
  if (count < 2) return false;
  auto bound = [&](size_t k) { return k >= count ? UINT64_MAX : s0 + k * step; };

  // The reading thread's window (and its read ahead) is not needed
  // meanwhile: its memory serves the parts' windows, all made here.
  in.ReleaseWindow();
  std::unique_ptr<Part[]> parts;
  std::vector<std::unique_ptr<CRweBitReader>> readers;
  try {
    parts.reset(new Part[count]);
    for (int i = 0; i < threads; ++i) {
      readers.emplace_back(new CRweBitReader);
      readers.back()->AttachSame(in);
    }
  } catch (...) {
    // Without memory for it, the general path reads alone.
    in.SeekValue(s0, 0);
    if (!newHandles) in.StartReadAhead();
    return false;
  }

  // Every heap call of the drawing's pool (part readers' blocks, handle-map
  // blocks of the merge) takes this lock while parts are read.
  std::mutex poolLock;
  d->pool->SetSharedLock(&poolLock);
  std::atomic<size_t> next{0};
  std::atomic<size_t> endsecPart{SIZE_MAX};
  // The reading thread sleeps here for the next part in file order, woken
  // by each part read and by each helper that ends.
  std::mutex doneLock;
  std::condition_variable doneCv;
  auto tellDone = [&] {
    { std::lock_guard<std::mutex> g(doneLock); }
    doneCv.notify_one();
  };
  const uint64_t countedBefore = RWE_DxfCountedBytes();
  struct Reading {
    RWE_DxfPartReader reader;
    CRwePoolCursor cursor;
  };
  // Reads the next part with the thread's own reading state; false when no
  // part is left.
  auto readOne = [&](Reading& r) {
    size_t k = next.fetch_add(1);
    if (k >= count || k > endsecPart.load()) return false;
    Part& p = parts[k];
    CRweBitReader& own = *r.reader.in;
    p.start = s0;
    bool found = true;
    if (k > 0) {
      try {
        found = FindEntityStart(own, bound(k), std::min(bound(k + 1), size), newHandles, &p.start);
      } catch (...) {
        found = false;
      }
    }
    if (!found) {
      p.how = kNoStart;
    } else {
      r.cursor.refused = false;
      g_rweDxfPart = &r.reader;
      g_rwePoolCursor = &r.cursor;
      ReadPart(p, bound(k + 1), newHandles, own, r.reader, r.cursor);
      g_rweDxfPart = nullptr;
      g_rwePoolCursor = nullptr;
      if (p.how == kAtEndsec) {
        size_t seen = endsecPart.load();
        while (k < seen && !endsecPart.compare_exchange_weak(seen, k)) {
        }
      }
    }
    p.done.store(true, std::memory_order_release);
    tellDone();
    return true;
  };
  auto start = [&](Reading& r, CRweBitReader* own) {
    r.reader.in = own;
    r.reader.countedBefore = countedBefore;
    r.cursor.pool = d->pool;
  };

  // The merge, in file order: a part is taken whole when it starts where
  // the one before truly ended and read to its end.
  uint64_t pos = s0;
  size_t merged = 0;
  bool ended = false;  // a part taken ended the section
  uint64_t endsecAt = 0;
  auto takeable = [&](const Part& p) {
    return (p.how == kAtNext || p.how == kAtEndsec) && p.start == pos &&
           RWE_DxfCountedBytes() + p.countedBytes <= RWE_DxfCountLimit();
  };
  auto take = [&](Part& p) {
    RWE_DxfAddCountedBytes(p.countedBytes);
    ++g_rweDxfPartsTaken;
    CRweEntity* lastEntity = nullptr;
    HandleReplay replay{d, p.handleLog.data(), {}};
    for (CRweEntity* e = p.first; e;) {
      CRweEntity* following = e->next;
      // Another thread wrote the part's entities: the next one's lines are
      // asked for while this one is linked.
      if (following) {
        __builtin_prefetch(following, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(following) + 64, 1);
      }
      if (newHandles)
        replay.Entity(e);
      else if (e->handle)
        RWE_DxfEnterHandle(e->handle);
      RWE_DxfLinkEntity(e, target, paper);
      lastEntity = e;
      e = following;
    }
    std::vector<uint64_t>().swap(p.handleLog);
    // As the general path leaves the cursor (a polyline's read ends it).
    if (lastEntity) d->eedCursor.Reset(lastEntity->GetType() == RWE_POLYLINE ? nullptr : lastEntity);
    pos = p.end;
    if (p.how == kAtEndsec) {
      ended = true;
      endsecAt = p.end;
    }
  };
  // The parts read so far that can be taken, while the others are read;
  // false at one that needs the general path (after all are read).
  auto takeReady = [&] {
    while (!ended && merged < count && parts[merged].done.load(std::memory_order_acquire)) {
      if (!takeable(parts[merged])) return false;
      take(parts[merged++]);
    }
    return true;
  };

  std::vector<std::thread> helpers;
  std::atomic<int> reading{0};  // helpers still reading
  for (int i = 1; i < threads; ++i) {
    reading.fetch_add(1);
    try {
      helpers.emplace_back(
          [&](CRweBitReader* own) {
            Reading r;
            start(r, own);
            while (readOne(r)) {
            }
            reading.fetch_sub(1, std::memory_order_release);
            tellDone();
          },
          readers[size_t(i)].get());
    } catch (...) {
      reading.fetch_sub(1);
      break;  // fewer threads do the same work
    }
  }
  // This thread reads parts too, and takes those ready between them.
  bool stuck = false;
  try {
    Reading r;
    start(r, readers[0].get());
    while (readOne(r))
      if (!stuck) stuck = !takeReady();
    // The helpers' last parts are taken as they come in.
    while (!stuck && !ended && merged < count) {
      if (!takeReady()) break;
      if (merged < count && !parts[merged].done.load(std::memory_order_acquire)) {
        const Part& waited = parts[merged];
        std::unique_lock<std::mutex> g(doneLock);
        doneCv.wait(g, [&] {
          return waited.done.load(std::memory_order_acquire) || reading.load(std::memory_order_acquire) == 0;
        });
        if (!waited.done.load(std::memory_order_acquire)) break;  // no one reads it
      }
    }
  } catch (...) {
    // A failure of the merge (no memory for the handle map) ends the read
    // once the helpers are done.
    for (std::thread& t : helpers) t.join();
    d->pool->SetSharedLock(nullptr);
    throw;
  }
  for (std::thread& t : helpers) t.join();
  d->pool->SetSharedLock(nullptr);
  readers.clear();

  if (!newHandles) in.StartReadAhead();
  for (size_t k = merged;; ++k) {
    if (ended) break;
    Part* p = k < count ? &parts[k] : nullptr;
    if (p && takeable(*p)) {
      take(*p);
      continue;
    }
    // The general path from where the part before truly ended.
    in.SeekValue(pos, 0);
    if (!RWE_DxfReadEntitiesUpTo(d, target, paper, bound(k + 1), code)) return true;
    pos = in.Position();
  }
  in.SeekValue(endsecAt, 0);
  *code = in.ReadGroupCode();
  return true;
}
