#include "plugins/convix/dxf/ahead.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/cpus.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/reader.h"

namespace {

int g_how = 0;
long g_parsedAhead = 0;
// Below this the thread's start costs more than it saves.
constexpr size_t kMinBytes = size_t(1) << 20;
// Records a batch holds, and batches parsed and not yet drawn: the helper
// waits when it is that far ahead. The first batches are smaller, so that
// the importing thread waits little for its first records.
constexpr size_t kFirstBatchRecords = 128, kBatchRecords = 512;
constexpr size_t kMaxBatches = 4;

enum class Kind : unsigned char { kOther, kLine, kPoint, kCircle, kArc, kText, kAttrib, kInsert, kPolyline };
struct Record {
  Kind kind;
  unsigned index;     // into the batch's forms of its kind
  size_t start, end;  // its "0" pair's position; after its pairs (parsed kinds)
};
struct Batch : DXF_ParsedForms {
  std::vector<Record> records;
  // Polylines, with the vertices of all in two stores (DXF_ParsePolyline).
  std::vector<DXF_PolylineRec> polylines;
  std::vector<DXF_Vertex> vertices;
  std::vector<DXF_MeshVertex> mesh;
  void Clear() {
    records.clear(), lines.clear(), points.clear(), circles.clear(), arcs.clear(), texts.clear(), inserts.clear();
    polylines.clear(), vertices.clear(), mesh.clear();
  }
};

// The kind of a record by its name, read from a value buffer (of
// kDxfValueSize bytes: a name's length, its end included, may be compared
// at once).
Kind KindOf(const char* v) {
  switch (v[0]) {
    case 'A':
      if (std::memcmp(v, "ARC", 4) == 0) return Kind::kArc;
      if (std::memcmp(v, "ATTRIB", 7) == 0) return Kind::kAttrib;
      break;
    case 'C':
      if (std::memcmp(v, "CIRCLE", 7) == 0) return Kind::kCircle;
      break;
    case 'I':
      if (std::memcmp(v, "INSERT", 7) == 0) return Kind::kInsert;
      break;
    case 'L':
      if (std::memcmp(v, "LINE", 5) == 0) return Kind::kLine;
      break;
    case 'P':
      if (std::memcmp(v, "POINT", 6) == 0) return Kind::kPoint;
      if (std::memcmp(v, "POLYLINE", 9) == 0) return Kind::kPolyline;
      break;
    case 'T':
      if (std::memcmp(v, "TEXT", 5) == 0) return Kind::kText;
      break;
  }
  return Kind::kOther;
}

class Ahead {
 public:
  Ahead(FILE* file, const dxf_pairs::MemFile& mem) : file_(file), mem_(mem) {
    mem_.pos = static_cast<size_t>(DXF_Position(file));
    thread_ = std::thread([this] { Run(); });
  }
  // A read that ends early (the file's end, an exception) stops the helper
  // here: no thread outlives the read.
  ~Ahead() {
    {
      std::lock_guard<std::mutex> g(lock_);
      quit_ = true;
    }
    room_.notify_one();
    thread_.join();
  }
  Ahead(const Ahead&) = delete;
  Ahead& operator=(const Ahead&) = delete;

  // The next batch in file order, null once the helper has stopped and
  // every batch was taken. The one before goes back for reuse.
  Batch* Next(std::unique_ptr<Batch> done) {
    std::unique_lock<std::mutex> g(lock_);
    if (done) {
      done->Clear();
      free_.push_back(std::move(done));
    }
    ready_.wait(g, [&] { return !full_.empty() || finished_; });
    if (full_.empty()) return nullptr;
    taken_ = std::move(full_.front());
    full_.pop_front();
    const bool wake = helperWaits_;
    g.unlock();
    if (wake) room_.notify_one();
    return taken_.get();
  }
  std::unique_ptr<Batch> Taken() { return std::move(taken_); }

 private:
  void Run() {
    using namespace dxf_pairs;
    // The helper's own position in the same bytes; the CRs of a file
    // recoded as read are looked for here, as far as they lie.
    if (!mem_.crFound && mem_.scanned < mem_.size) {
      const void* cr = std::memchr(mem_.data + mem_.scanned, '\r', mem_.size - mem_.scanned);
      mem_.crFound = cr != nullptr;
      mem_.scanned = cr ? static_cast<size_t>(static_cast<const char*>(cr) - mem_.data) : mem_.size;
      mem_.lfBelow = !mem_.crFound ? SIZE_MAX : mem_.scanned >= kPad ? mem_.scanned - (kPad - 1) : 0;
    }
    g_fast = Fast{file_, &mem_, SIZE_MAX, true, false};
    std::unique_ptr<Batch> batch;
    try {
      batch = Fresh();
      for (size_t limit = kFirstBatchRecords; batch && Parse(*batch, limit);
           limit = limit < kBatchRecords ? limit * 2 : kBatchRecords) {
        if (!Hand(batch)) break;
        batch = Fresh();
      }
      if (batch && !batch->records.empty()) Hand(batch);
    } catch (...) {
      // Without memory the importing thread reads on alone from where the
      // batches handed over end.
    }
    g_fast = Fast{NoFile(), nullptr, 0, false, false};
    {
      std::lock_guard<std::mutex> g(lock_);
      finished_ = true;
    }
    ready_.notify_one();
  }

  std::unique_ptr<Batch> Fresh() {
    std::lock_guard<std::mutex> g(lock_);
    // The batch drawn longest ago: its lines have left the importing
    // thread's caches, and are not fetched from there to be written again.
    if (free_.size() < kMaxBatches) {
      auto b = std::make_unique<Batch>();
      b->records.reserve(kBatchRecords);
      return b;
    }
    std::unique_ptr<Batch> b = std::move(free_.front());
    free_.pop_front();
    return b;
  }

  // Hands a full batch over, waiting while enough are parsed; false when
  // the read ended meanwhile.
  bool Hand(std::unique_ptr<Batch>& batch) {
    std::unique_lock<std::mutex> g(lock_);
    helperWaits_ = true;
    room_.wait(g, [&] { return full_.size() < kMaxBatches || quit_; });
    helperWaits_ = false;
    if (quit_) return false;
    const bool wake = full_.empty();
    full_.push_back(std::move(batch));
    g.unlock();
    if (wake) ready_.notify_one();
    return true;
  }

  template <class R>
  bool Keep(Batch& b, Kind kind, std::vector<R>& forms, size_t start, void (*parse)(FILE*, R&)) {
    forms.emplace_back();
    DXF_SkipRecordHead(file_);
    parse(file_, forms.back());
    if (dxf_pairs::g_fast.stopped) {
      forms.pop_back();
      return false;
    }
    b.records.push_back(Record{kind, static_cast<unsigned>(forms.size() - 1), start, mem_.pos});
    return true;
  }

  // A polyline with its vertices and SEQEND, and the SEQEND's pairs, which
  // the read of the next record passes over unread.
  bool KeepPolyline(Batch& b, size_t start) {
    const size_t vertices = b.vertices.size(), mesh = b.mesh.size();
    b.polylines.emplace_back();
    DXF_SkipRecordHead(file_);
    bool whole = DXF_ParsePolyline(file_, b.polylines.back(), b.vertices, b.mesh, true);
    if (whole) {
      int code = 0;
      char value[kDxfValueSize];
      while (DXF_ReadGroup(file_, 0, &code, value) == 0) {
      }
    }
    if (!whole || dxf_pairs::g_fast.stopped) {
      // The importing thread reads it from its start.
      b.polylines.pop_back();
      b.vertices.resize(vertices), b.mesh.resize(mesh);
      return false;
    }
    b.records.push_back(Record{Kind::kPolyline, static_cast<unsigned>(b.polylines.size() - 1), start, mem_.pos});
    return true;
  }

  // Parses records into the batch until it holds `limit` (true) or the
  // helper must stop: the section's end, a pair for the full way (false).
  bool Parse(Batch& b, size_t limit) {
    int code = 0;
    char value[kDxfValueSize];
    while (b.records.size() < limit) {
      const size_t at = mem_.pos;
      if (DXF_ReadGroup(file_, 1, &code, value) != 0) return false;
      if (code != 0) continue;
      bool kept = true;
      switch (KindOf(value)) {
        case Kind::kLine: kept = Keep(b, Kind::kLine, b.lines, at, DXF_ParseLine); break;
        case Kind::kPoint: kept = Keep(b, Kind::kPoint, b.points, at, DXF_ParsePoint); break;
        case Kind::kCircle: kept = Keep(b, Kind::kCircle, b.circles, at, DXF_ParseCircle); break;
        case Kind::kArc: kept = Keep(b, Kind::kArc, b.arcs, at, DXF_ParseArc); break;
        case Kind::kText: kept = Keep(b, Kind::kText, b.texts, at, DXF_ParseText); break;
        case Kind::kAttrib: kept = Keep(b, Kind::kAttrib, b.texts, at, DXF_ParseText); break;
        case Kind::kInsert: kept = Keep(b, Kind::kInsert, b.inserts, at, DXF_ParseInsert); break;
        case Kind::kPolyline: kept = KeepPolyline(b, at); break;
        case Kind::kOther:
          b.records.push_back(Record{Kind::kOther, 0, at, 0});
          if (std::memcmp(value, "ENDSEC", 7) == 0) return false;
          break;
      }
      if (!kept) return false;
    }
    return true;
  }

  FILE* const file_;
  dxf_pairs::MemFile mem_;  // the helper's
  std::mutex lock_;
  std::condition_variable ready_, room_;
  std::deque<std::unique_ptr<Batch>> full_;
  std::deque<std::unique_ptr<Batch>> free_;
  std::unique_ptr<Batch> taken_;
  bool finished_ = false, quit_ = false, helperWaits_ = false;
  std::thread thread_;
};

// Where a record's form lies (null for the others).
const void* FormOf(const Batch& b, const Record& r) {
  switch (r.kind) {
    case Kind::kLine: return &b.lines[r.index];
    case Kind::kPoint: return &b.points[r.index];
    case Kind::kCircle: return &b.circles[r.index];
    case Kind::kArc: return &b.arcs[r.index];
    case Kind::kText:
    case Kind::kAttrib: return &b.texts[r.index];
    case Kind::kInsert: return &b.inserts[r.index];
    case Kind::kPolyline: return &b.polylines[r.index];
    case Kind::kOther: break;
  }
  return nullptr;
}

// A polyline of a batch drawn from copies of its vertices, as its reader
// draws it from its own.
void DrawPolyline(const Batch& b, DXF_PolylineRec& r) {
  static std::vector<DXF_Vertex> kept;
  static std::vector<DXF_MeshVertex> keptMesh;
  std::vector<DXF_Vertex>& v = DXF_Scratch(kept);
  std::vector<DXF_MeshVertex>& mesh = DXF_Scratch(keptMesh);
  const auto vertices = b.vertices.begin() + static_cast<std::ptrdiff_t>(r.vertexFirst);
  const auto meshFirst = b.mesh.begin() + static_cast<std::ptrdiff_t>(r.meshFirst);
  v.assign(vertices, vertices + static_cast<std::ptrdiff_t>(r.vertexCount));
  mesh.assign(meshFirst, meshFirst + static_cast<std::ptrdiff_t>(r.meshCount));
  DXF_DrawPolylineRec(DXF_READ_TOP, nullptr, 0, r, v, mesh);
}

// Draws a batch's records where they stand; false once the section or the
// file ended.
bool DrawBatch(FILE* file, Batch& b) {
  constexpr size_t kAhead = 4;
  for (size_t i = 0; i < b.records.size(); ++i) {
    // The helper wrote the forms on its processor: the lines of one a few
    // records on are asked for while this one is drawn.
    if (i + kAhead < b.records.size())
      if (const char* f = static_cast<const char*>(FormOf(b, b.records[i + kAhead]))) {
        __builtin_prefetch(f);
        __builtin_prefetch(f + 64);
        __builtin_prefetch(f + 128);
      }
    const Record& r = b.records[i];
    if (DXF_AtEnd()) return false;
    size_t pos = static_cast<size_t>(DXF_Position(file));
    // Records before it that the helper did not see as such (pairs a
    // reader left) are read as one pass reads them.
    while (pos < r.start) {
      if (!DXF_ReadEntityRecord(file)) return false;
      pos = static_cast<size_t>(DXF_Position(file));
    }
    if (pos > r.start) continue;  // read by the reader of a record before it
    if (r.kind == Kind::kOther) {
      if (!DXF_ReadEntityRecord(file)) return false;
      continue;
    }
    DXF_PassParsed(file, r.end);
    ++g_parsedAhead;
    switch (r.kind) {
      case Kind::kLine: DXF_DrawLineRec(DXF_READ_TOP, nullptr, 0, b.lines[r.index]); break;
      case Kind::kPoint: DXF_DrawPointRec(DXF_READ_TOP, nullptr, 0, b.points[r.index]); break;
      case Kind::kCircle: DXF_DrawCircleRec(DXF_READ_TOP, nullptr, 0, b.circles[r.index]); break;
      case Kind::kArc: DXF_DrawArcRec(DXF_READ_TOP, nullptr, 0, b.arcs[r.index]); break;
      case Kind::kText: DXF_DrawTextRec(DXF_READ_TOP, nullptr, 0, b.texts[r.index]); break;
      // Placed as a text of an inserted block, as its reader places it.
      case Kind::kAttrib: DXF_DrawTextRec(DXF_READ_INSERT, nullptr, 0, b.texts[r.index]); break;
      case Kind::kInsert: DXF_DrawInsert(DXF_READ_TOP, file, nullptr, 0, b.inserts[r.index]); break;
      case Kind::kPolyline: DrawPolyline(b, b.polylines[r.index]); break;
      case Kind::kOther: break;
    }
  }
  return true;
}

}  // namespace

void DXF_SetReadAhead(int how) { g_how = how; }
long DXF_CountParsedAhead() { return g_parsedAhead; }

void DXF_ReadTopEntities(FILE* file) {
  const dxf_pairs::MemFile* mem = g_how < 0 ? nullptr : DXF_MemoryOf(file);
  const long at = mem ? DXF_Position(file) : -1;
  const bool pays = g_how > 0 || (mem && at >= 0 && mem->size - static_cast<size_t>(at) >= kMinBytes &&
                                  kernel::ProcessorCount() >= 2);
  if (!mem || at < 0 || !pays) return DXF_ReadEntities(file, DXF_READ_TOP, nullptr, 0);
  std::unique_ptr<Ahead> ahead;
  try {
    ahead = std::make_unique<Ahead>(file, *mem);
  } catch (...) {
    // No thread or memory for it: one pass alone.
    return DXF_ReadEntities(file, DXF_READ_TOP, nullptr, 0);
  }
  std::unique_ptr<Batch> done;
  while (Batch* b = ahead->Next(std::move(done))) {
    if (!DrawBatch(file, *b)) return;
    done = ahead->Taken();
  }
  ahead.reset();
  // Past what the helper parsed, alone.
  DXF_ReadEntities(file, DXF_READ_TOP, nullptr, 0);
}
