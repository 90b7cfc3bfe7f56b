// Deferred paints: while a window's full paint runs, the device context it
// paints on hands its drawing and state calls to the device worker thread,
// which draws them in call order into the context's bitmap; the
// user-interface thread goes on with the next prims at once. The paint ends
// with a flush, so its caller sees finished pixels, the same as a paint
// drawn call by call.
//
// How the work is shared:
// - The queue is one ring of a few MB with one producer (the thread that
//   began the paint, the user-interface thread) and one consumer (the
//   worker): no lock per call. The producer tells the worker of new calls
//   in steps and wakes it only for a large one, and the worker says how
//   far it got in large steps or when the producer waits for it: waking a
//   thread is costly. A side with nothing to do sleeps at once (a futex on
//   the word the other side changes, with a flag so that only a sleeper is
//   woken); neither spins.
// - State: the context of the paint stays the user-interface thread's. Its
//   state calls are applied to it by their entry points as always (so that
//   old pens, colours and positions are answered at once), and reach this
//   recorder only as marks; pens and brushes alone are selected by this
//   recorder, which holds each once and sets the context's own fields only
//   where something reads them (a paint selects them by the hundred
//   thousand). The worker draws on a context of its own on the
//   same bitmap, origin and bounds; before a drawing call goes into the ring
//   the state that changed since the last one goes ahead of it (the objects
//   selected, the plain values, the clip), taken from the user-interface
//   context, so that no field is read by one thread while the other writes
//   it. The worker alone knows where a pen's dash pattern stands; saving and
//   restoring the context go into the ring for that.
// - Every pointer of a call (points, counts, text, spacing, rectangle) is
//   copied into the ring: the caller's buffers are used again at once.
// - The commonest calls (lines, moves, polylines, polygons, outline
//   circles) and pen and brush selections are written into the ring by
//   their entry points themselves, a few stores each, into room this
//   recorder gives them while no other state waits to go ahead of them; the
//   room is counted in as one step before anything else reaches the ring.
//   The worker draws lines, moves, polylines and outline circles straight
//   from their entries. The paint's own context and the pens and brushes it
//   selected before are found without a handle looked up.
// - Objects: the worker draws with copies of the pens, brushes and fonts
//   (palettes as they are), made once in the paint and held until it ends,
//   so that one deleted in the middle of the paint stays whole and no
//   memory the worker reads is written by the other thread (the originals'
//   reference counts change at every selection); the worker gets the
//   objects themselves and looks up
//   no handle (the handle caches are each thread's, and a handle let go by
//   the user-interface thread would find nothing on the worker's; were it
//   to look one up, its cache would still answer right, as handles never
//   repeat and every release empties each thread's cache before its next
//   lookup).
// - Anything else that reaches the pixels waits for the worker first: every
//   way to a context's pixels (reading a pixel, blits from or to it, any
//   other context on the same bitmap, saving a picture) passes Target,
//   every way to a bitmap by its handle passes As, and both settle the
//   paint. Calls this recorder does not draw later (blits with a source,
//   device-independent pictures, texts that move the current position,
//   anything unknown) wait for the worker and are drawn at once. Changing
//   the bitmap or deleting the context ends the deferral.
// - Texts: realised fonts (FreeType faces and their glyphs) are each
//   thread's own (fonts.cpp), so that the user-interface thread measures
//   texts while the worker draws others, with no flush.
// - Copies beside a paint (a pan's part still shown, from the view's kept
//   picture to the screen while the strips are drawn): rows of plain
//   memory the caller vouches for, which the worker copies a few at a time
//   whenever it has no calls to draw, and the caller finishes.
//
// The worker thread touches only: the worker's context and the bitmap's
// pixels, the objects held by the paint (read only), its own font cache and
// thread-local buffers of the raster, and the rows of a copy beside the
// paint. Other threads (a download worker)
// draw on contexts and bitmaps of their own and never meet a deferred paint.
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "platform/gdi/internal.h"
#include "platform/kernel/cpus.h"

namespace gdi_impl {

__thread bool t_deviceWorker __attribute__((tls_model("initial-exec"))) = false;
__thread const void* t_paintDC __attribute__((tls_model("initial-exec"))) = nullptr;
__thread DCObj* t_paintDCObj __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

constexpr size_t kRingBytes = size_t(4) << 20;
// The producer tells the worker how far it wrote in small steps (a store
// the worker, if awake, reads as it draws), but wakes a sleeping worker only
// once a large step waits for it; the worker tells how far it drew in large
// steps, or when the producer waits for it.
constexpr uint64_t kTellEvery = 16 << 10;
constexpr uint64_t kWakeAfter = 256 << 10;
constexpr uint64_t kSayEvery = 256 << 10;
constexpr size_t kLargestEntry = kRingBytes / 4;
constexpr uint64_t kAhead = 2048;  // how far ahead the worker asks for the ring's memory

enum class Entry : uint8_t { Draw, Object, Scalars, Clip, Save, Restore, Wrap, Hollow };
// (Hollow: an ellipse's box, drawn with the null brush, TekumaHollowEllipse.)
struct Header {
  uint32_t bytes;  // the entry's whole length, a multiple of 8
  Entry kind;
  uint8_t op;     // Draw: the call; Object: the slot; Clip: whether there is a clip
  uint8_t ints;   // Draw: how many of the call's integers follow
  uint8_t parts;  // Draw: which of the call's other parts follow
};
static_assert(sizeof(Header) == 8, "entries are 8-byte aligned");
enum : uint8_t { kPts = 1, kCounts = 2, kText = 4, kDx = 8, kRect = 16, kHeld = 32, kFlags = 64, kMoveFirst = 128 };
// (kMoveFirst: a LineTo of four integers, a MoveTo to the first two before
// the line to the last two.)
enum Slot { kPen, kBrush, kFont, kPalette, kSlots };

// The plain values of a context's state.
struct Scalars {
  COLORREF bkColor, textColor, dcBrushColor, dcPenColor;
  int bkMode, rop2, stretchMode, fillMode, arcDir;
  UINT textAlign;
  int charExtra, mapMode;
  POINT wOrg, vOrg;
  SIZE wExt, vExt;
  POINT pos, brushOrg;
};
Scalars Take(const DCState& s) {
  return Scalars{s.bkColor,     s.textColor, s.dcBrushColor, s.dcPenColor, s.bkMode,    s.rop2,
                 s.stretchMode, s.fillMode,  s.arcDir,       s.textAlign,  s.charExtra, s.mapMode,
                 s.wOrg,        s.vOrg,      s.wExt,         s.vExt,       s.pos,       s.brushOrg};
}
void Put(DCState& s, const Scalars& v) {
  s.bkColor = v.bkColor;
  s.textColor = v.textColor;
  s.dcBrushColor = v.dcBrushColor;
  s.dcPenColor = v.dcPenColor;
  s.bkMode = v.bkMode;
  s.rop2 = v.rop2;
  s.stretchMode = v.stretchMode;
  s.fillMode = v.fillMode;
  s.arcDir = v.arcDir;
  s.textAlign = v.textAlign;
  s.charExtra = v.charExtra;
  s.mapMode = v.mapMode;
  s.wOrg = v.wOrg;
  s.vOrg = v.vOrg;
  s.wExt = v.wExt;
  s.vExt = v.vExt;
  s.pos = v.pos;
  s.brushOrg = v.brushOrg;
}

// A pointer to an object the paint holds, without a count of its own (the
// worker's context must not touch the objects' counts, which the
// user-interface thread changes).
template <class T>
std::shared_ptr<T> Borrowed(T* p) {
  return std::shared_ptr<T>(std::shared_ptr<T>(), p);
}

// An object on cache lines of its own: what the worker reads must not share
// a line with what the user-interface thread writes (its other allocations
// lie beside it on the heap).
template <class T>
struct alignas(64) Lines : T {
  Lines() = default;
  explicit Lines(const T& o) : T(o) {}
};

// Sleeps while the 32-bit word at `w` holds `seen`; wakes one sleeper on it.
// The low word of a 64-bit counter changes whenever the counter does (it
// moves by less than 4 GB between one side's look and its sleep).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the low word comes first");
inline uint32_t* Word(std::atomic<uint64_t>& a) { return reinterpret_cast<uint32_t*>(&a); }
inline uint32_t* Word(std::atomic<uint32_t>& a) { return reinterpret_cast<uint32_t*>(&a); }
inline void FutexWait(uint32_t* w, uint32_t seen) {
  syscall(SYS_futex, w, FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}
inline void FutexWake(uint32_t* w) { syscall(SYS_futex, w, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

using Clock = std::chrono::steady_clock;

// The worker thread and the ring. One paint at a time uses it.
class DeviceWorker {
 public:
  // Null when no thread can be started (or in a child process, which has
  // none of its parent's threads): paints are then drawn call by call.
  static DeviceWorker* Get() {
    static DeviceWorker* w = [] {
      auto* d = new DeviceWorker;  // lives for the process, like its thread
      if (!d->ring_) {
        delete d;
        return (DeviceWorker*)nullptr;
      }
      try {
        std::thread(&DeviceWorker::Run, d).detach();
      } catch (...) {
        delete d;
        return (DeviceWorker*)nullptr;
      }
      pthread_atfork(nullptr, nullptr, [] { forked = true; });
      return d;
    }();
    return forked ? nullptr : w;
  }
  static inline bool forked = false;

  alignas(64) std::atomic<bool> inUse{false};
  std::atomic<uint64_t> paints{0}, flushes{0}, waits{0}, synchronous{0}, flushWait{0};
  // The worker's processor time, as it last said how far it drew
  // (nanoseconds), and the paints left to draw on their own thread.
  std::atomic<uint64_t> workerCpu{0};
  std::atomic<uint64_t> sleeps{0};  // the worker's sleeps for want of calls
  // What the paints' ends judged: nanoseconds in all, and the paints not shortened.
  std::atomic<uint64_t> judgedWall{0}, judgedPaint{0}, judgedWorker{0}, notShortened{0};
  std::atomic<int> skipPaints{0};

  // ---- copies beside a paint ----
  // Rows of pixels to copy, taken a few at a time by the worker whenever it
  // has no calls to draw, and by the thread that posted them once it has
  // nothing else to do.
  void PostRows(const std::vector<RowCopy>& rows) {
    {
      std::lock_guard<std::mutex> g(sideMu);
      sideRows.insert(sideRows.end(), rows.begin(), rows.end());
      // Against the worker's going to sleep, as the ring's head is told.
      sideReady.store(sideNext < sideRows.size(), std::memory_order_seq_cst);
    }
    Ring();
  }
  // Copies one chunk of rows; false when none is left to take.
  bool TakeRows() {
    constexpr size_t kChunk = 16;
    RowCopy chunk[kChunk];  // taken out: more rows may be posted meanwhile
    size_t n;
    {
      std::lock_guard<std::mutex> g(sideMu);
      if (sideNext >= sideRows.size()) return false;
      n = std::min(kChunk, sideRows.size() - sideNext);
      std::copy(sideRows.begin() + ptrdiff_t(sideNext), sideRows.begin() + ptrdiff_t(sideNext + n), chunk);
      sideNext += n;
      ++sideBusy;
      if (sideNext >= sideRows.size()) sideReady.store(false, std::memory_order_relaxed);
    }
    for (size_t k = 0; k < n; ++k) std::memcpy(chunk[k].to, chunk[k].from, chunk[k].bytes);
    std::lock_guard<std::mutex> g(sideMu);
    if (--sideBusy == 0 && sideNext >= sideRows.size()) sideCv.notify_all();
    return true;
  }
  // The poster's end: the rows left, then a wait for the worker's chunk in
  // hand; the job is then empty.
  void FinishRows() {
    while (TakeRows()) {
    }
    std::unique_lock<std::mutex> g(sideMu);
    sideCv.wait(g, [&] { return sideBusy == 0; });
    sideRows.clear();
    sideNext = 0;
  }

  // A paint about to begin: false while paints are left to draw alone
  // (each such question counts one off).
  bool TakePaint() {
    int n = skipPaints.load(std::memory_order_relaxed);
    while (n > 0)
      if (skipPaints.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return false;
    return true;
  }
  // A paint ended that took `wallNs` while the paint's thread ran for
  // `paintNs` of processor time and the worker for `workerNs`. Drawn call
  // by call on a free processor it would have taken about the two together;
  // what handing the calls over gained is the time both ran at once, less
  // any time neither ran: their sum less the wall time, at most the shorter
  // of the two. With another program on one of the paint's processors the
  // two take turns on the other (or the worker draws at a fraction of its
  // speed) and the gain is gone: the next paints then draw on their own
  // thread, and then try again.
  // A paint with little to share says nothing of the next ones: its own
  // thread ran nearly throughout with little to hand over, or it handed
  // over a view's background and waited for the worker to fill it. The
  // sleeps and wakes of the two threads leave a few gaps where neither
  // runs; such a paint sends the next ones alone only when neither ran for
  // a good part of it (other programs on both processors).
  void Judge(uint64_t wallNs, uint64_t paintNs, uint64_t workerNs) {
    constexpr uint64_t kNoise = 2000000;  // two milliseconds
    constexpr int kAlone = 8;
    judgedWall.fetch_add(wallNs, std::memory_order_relaxed);
    judgedPaint.fetch_add(paintNs, std::memory_order_relaxed);
    judgedWorker.fetch_add(workerNs, std::memory_order_relaxed);
    if (wallNs <= kNoise) return;
    const uint64_t ran = paintNs + workerNs, shared = std::min(paintNs, workerNs);
    const bool gained = shared * 10 >= wallNs ? ran >= wallNs + shared / 4 : ran * 10 >= wallNs * 9;
    if (gained) return;
    skipPaints.store(kAlone, std::memory_order_relaxed);
    notShortened.fetch_add(1, std::memory_order_relaxed);
  }
  static uint64_t ThreadCpu() {
    timespec cpu;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) != 0) return 0;
    return (uint64_t)cpu.tv_sec * 1000000000u + (uint64_t)cpu.tv_nsec;
  }

  // ---- the producer's side ----
  // Room for an entry of n bytes (a multiple of 8, at most kLargestEntry),
  // contiguous in the ring; the caller fills it and calls Commit.
  __attribute__((always_inline)) uint8_t* Reserve(size_t n) {
    const size_t at = head_ % kRingBytes;
    if (__builtin_expect(at + n <= kRingBytes && head_ + n - seenDone_ <= kRingBytes, 1)) return ring_ + at;
    return ReserveSlow(n);
  }
  uint8_t* ReserveSlow(size_t n) {
    size_t at = head_ % kRingBytes;
    if (at + n > kRingBytes) {
      // The rest of the ring is skipped.
      const size_t rest = kRingBytes - at;
      Room(rest);
      Header h{(uint32_t)rest, Entry::Wrap, 0, 0, 0};
      std::memcpy(ring_ + at, &h, sizeof h);
      head_ += rest;
      at = 0;
    }
    Room(n);
    return ring_ + at;
  }
  __attribute__((always_inline)) void Commit(size_t n) {
    head_ += n;
    if (head_ - told_ >= kTellEvery) Tell(false);
  }
  // Room the caller may fill entry after entry and then commit at once:
  // contiguous and free, and no further than the next telling of the worker
  // (so that a commit of all of it tells as one entry's would).
  void Window(uint8_t** from, uint8_t** to) const {
    const uint64_t at = head_ % kRingBytes;
    uint64_t room = std::min<uint64_t>(kRingBytes - at, kRingBytes - (head_ - seenDone_));
    room = std::min<uint64_t>(room, head_ - told_ < kTellEvery ? told_ + kTellEvery - head_ : 0);
    *from = ring_ + at;
    *to = ring_ + at + room;
  }
  // Waits until the worker has drawn everything written.
  void Flush() {
    if (done_.load(std::memory_order_acquire) == head_) return;
    flushes.fetch_add(1, std::memory_order_relaxed);
    const auto t0 = Clock::now();
    Tell(true);
    WaitDone(head_);
    flushWait.fetch_add((uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count(),
                        std::memory_order_relaxed);
  }
  // The context the worker draws on, where its dash pattern was saved, and
  // its copy of the null brush (set while the worker is idle, before the
  // paint's first entry).
  void Start(DCObj* target, std::vector<int> styles, BrushObj* hollow) {
    target_ = target;
    styles_ = std::move(styles);
    hollow_ = hollow;
  }

 private:
  DeviceWorker() : ring_(static_cast<uint8_t*>(std::aligned_alloc(64, kRingBytes))) {}
  ~DeviceWorker() { std::free(ring_); }  // only when no thread could start

  // `wake`: whatever is left to draw; else a sleeping worker is left
  // asleep until a large step waits for it (it said how far it got before
  // it slept).
  void Tell(bool wake) {
    told_ = head_;
    head.store(head_, std::memory_order_seq_cst);
    if (wake || head_ - done_.load(std::memory_order_relaxed) >= kWakeAfter) Ring();
  }
  // Wakes the worker if it sleeps (after what it waits for was stored).
  void Ring() {
    if (!workerSleeping.load(std::memory_order_seq_cst)) return;
    bell_.fetch_add(1, std::memory_order_seq_cst);
    FutexWake(Word(bell_));
  }
  void Room(size_t n) {
    if (head_ + n - seenDone_ <= kRingBytes) return;
    seenDone_ = done_.load(std::memory_order_acquire);
    if (head_ + n - seenDone_ <= kRingBytes) return;
    Tell(true);
    // Room for more than this entry, or every entry after it would wait
    // again (the ring holds more than an entry and a step).
    static_assert(kLargestEntry + kSayEvery <= kRingBytes, "");
    WaitDone(head_ + n + kSayEvery - kRingBytes);
    seenDone_ = done_.load(std::memory_order_acquire);
  }
  // Sleeps until the worker has drawn up to `want`. The worker wakes it
  // once it gets there (it reads `waitFor` as it draws).
  void WaitDone(uint64_t want) {
    if (done_.load(std::memory_order_acquire) >= want) return;
    waits.fetch_add(1, std::memory_order_relaxed);
    waitFor.store(want, std::memory_order_seq_cst);
    for (;;) {
      const uint64_t d = done_.load(std::memory_order_seq_cst);
      if (d >= want) break;
      FutexWait(Word(done_), (uint32_t)d);
    }
    waitFor.store(kNobody, std::memory_order_relaxed);
  }

  // ---- the worker's side ----
  void Run() {
    t_deviceWorker = true;
    uint64_t tail = 0, said = 0;
    for (;;) {
      uint64_t h = head.load(std::memory_order_acquire);
      if (h == tail) {
        if (said != tail) Say(said = tail);
        // With no calls to draw, rows of a copy beside the paint.
        if (TakeRows()) continue;
        h = WaitWork(tail);
        if (h == tail) continue;
      }
      while (tail < h) {
        // The calls ahead were written by the other thread's processor:
        // asked for early, they arrive while this one draws.
        if (tail + kAhead < h) __builtin_prefetch(ring_ + (tail + kAhead) % kRingBytes);
        const uint8_t* e = ring_ + tail % kRingBytes;
        Header hd;
        std::memcpy(&hd, e, sizeof hd);
        try {
          Draw(hd, e);
        } catch (...) {
          // Out of memory in one call: it is lost, the paint goes on.
        }
        tail += hd.bytes;
        if (__builtin_expect(tail - said >= kSayEvery, 0)) {
          Say(said = tail);
        } else {
          const uint64_t w = waitFor.load(std::memory_order_relaxed);
          if (__builtin_expect(tail >= w && said < w, 0)) Say(said = tail);
        }
      }
    }
  }
  // Its processor time goes ahead of how far it drew: the paint's end,
  // woken by this, judges the paint by both.
  void Say(uint64_t tail) {
    workerCpu.store(ThreadCpu(), std::memory_order_relaxed);
    done_.store(tail, std::memory_order_seq_cst);
    if (tail >= waitFor.load(std::memory_order_seq_cst)) FutexWake(Word(done_));
  }
  // Sleeps until the producer tells of more calls or posts rows. The bell
  // is read before the flag is raised: a ring after that changes it, and
  // the sleep does not begin.
  uint64_t WaitWork(uint64_t tail) {
    auto more = [&] {
      return head.load(std::memory_order_seq_cst) != tail || sideReady.load(std::memory_order_seq_cst);
    };
    while (!more()) {
      const uint32_t bell = bell_.load(std::memory_order_seq_cst);
      workerSleeping.store(true, std::memory_order_seq_cst);
      if (!more()) {
        sleeps.fetch_add(1, std::memory_order_relaxed);
        FutexWait(Word(bell_), bell);
      }
      workerSleeping.store(false, std::memory_order_relaxed);
    }
    return head.load(std::memory_order_acquire);
  }
  void Draw(const Header& hd, const uint8_t* e) {
    DCObj& dc = *target_;
    const uint8_t* p = e + sizeof hd;
    switch (hd.kind) {
      case Entry::Wrap: return;
      case Entry::Hollow: {
        int32_t v[4];
        std::memcpy(v, p, sizeof v);
        return ExecuteHollowEllipse(dc, v[0], v[1], v[2], v[3], hollow_);
      }
      case Entry::Object: {
        Object* o;
        std::memcpy(&o, p, sizeof o);
        switch (hd.op) {
          case kPen: dc.st.pen = Borrowed(static_cast<PenObj*>(o)); break;
          case kBrush: dc.st.brush = Borrowed(static_cast<BrushObj*>(o)); break;
          case kFont: dc.st.font = Borrowed(static_cast<FontObj*>(o)); break;
          case kPalette: dc.st.palette = Borrowed(static_cast<PaletteObj*>(o)); break;
        }
        return;
      }
      case Entry::Scalars: {
        Scalars v;
        std::memcpy(&v, p, sizeof v);
        Put(dc.st, v);
        return;
      }
      case Entry::Clip: {
        uint32_t n;
        std::memcpy(&n, p, sizeof n);
        const RECT* r = reinterpret_cast<const RECT*>(p + 8);
        dc.st.hasClip = hd.op != 0;
        dc.st.clip.assign(r, r + n);
        dc.clipDirty = true;
        return;
      }
      case Entry::Save: styles_.push_back(dc.st.penStylePos); return;
      case Entry::Restore: {
        int level;
        std::memcpy(&level, p, sizeof level);
        const int n = (int)styles_.size();
        const int to = level < 0 ? n + 1 + level : level;
        if (to < 1 || to > n) return;
        dc.st.penStylePos = styles_[(size_t)to - 1];
        styles_.resize((size_t)to - 1);
        return;
      }
      case Entry::Draw: {
        // Lines, moves and polylines, most of a paint, straight to their
        // drawing.
        if (hd.parts == kMoveFirst) {
          int32_t v[4];
          std::memcpy(v, p, sizeof v);
          return ExecuteLine(dc, v[0], v[1], v[2], v[3]);
        }
        if (hd.parts == 0 && hd.ints == 2 && (hd.op == (uint8_t)Op::MoveTo || hd.op == (uint8_t)Op::LineTo)) {
          int32_t v[2];
          std::memcpy(v, p, sizeof v);
          return ExecutePoint(dc, (Op)hd.op, v[0], v[1]);
        }
        if (hd.parts == kPts && hd.op == (uint8_t)Op::Polyline) {
          int32_t n;
          std::memcpy(&n, p, sizeof n);
          return ExecutePolyline(dc, reinterpret_cast<const POINT*>(p + 8), n);
        }
        // One call made again for every entry: a call made afresh is zeroed
        // whole first, which costs more than its decoding. Every field an
        // entry may carry is set, the integers after its own zeroed.
        Call& c = call_;
        c.op = (Op)hd.op;
        int i = 0;
        for (; i < hd.ints; i++) std::memcpy(&c.a[i], p + sizeof(int) * (size_t)i, sizeof(int));
        for (; i < lastInts_; i++) c.a[i] = 0;
        lastInts_ = hd.ints;
        p += ((sizeof(int) * hd.ints + 7) & ~size_t(7));
        auto count = [&] {
          int32_t v;
          std::memcpy(&v, p, sizeof v);
          p += 8;
          return v;
        };
        auto pad = [](size_t b) { return (b + 7) & ~size_t(7); };
        c.flags = hd.parts & kFlags ? (UINT)count() : 0;
        c.n = 0, c.pts = nullptr;
        if (hd.parts & kPts) {
          c.n = count();
          c.pts = reinterpret_cast<const POINT*>(p);
          p += pad(sizeof(POINT) * (size_t)c.n);
        }
        c.nc = 0, c.counts = nullptr;
        if (hd.parts & kCounts) {
          c.nc = count();
          c.counts = reinterpret_cast<const INT*>(p);
          p += pad(sizeof(INT) * (size_t)c.nc);
        }
        c.len = 0, c.text = nullptr;
        if (hd.parts & kText) {
          c.len = count();
          c.text = reinterpret_cast<const char*>(p);
          p += pad((size_t)c.len);
        }
        c.dx = nullptr;
        if (hd.parts & kDx) {
          const int n = count();
          c.dx = reinterpret_cast<const INT*>(p);
          p += pad(sizeof(INT) * (size_t)n);
        }
        c.rect = nullptr;
        if (hd.parts & kRect) {
          c.rect = reinterpret_cast<const RECT*>(p);
          p += pad(sizeof(RECT));
        }
        c.held = nullptr;
        if (hd.parts & kHeld) std::memcpy(&c.held, p, sizeof c.held);
        if (hd.parts & kMoveFirst) {
          const int to[2] = {c.a[2], c.a[3]};
          c.op = Op::MoveTo;
          c.a[2] = c.a[3] = 0;
          ExecuteCall(dc, c);
          c.op = Op::LineTo;
          c.a[0] = to[0], c.a[1] = to[1];
        }
        ExecuteCall(dc, c);
        return;
      }
    }
  }

  // Each side's own fields and each shared one on cache lines apart: the
  // producer writes its position at every call.
  uint8_t* const ring_;
  // The worker's own while it runs (set by Start while it is idle).
  DCObj* target_ = nullptr;
  std::vector<int> styles_;  // the dash pattern's place at each saving of the context
  BrushObj* hollow_ = nullptr;
  // Written at every entry drawn, on lines of their own: the producer
  // reads the fields above at every call.
  alignas(64) Call call_{Op::MoveTo};  // the call of the entry drawn (see Draw)
  int lastInts_ = 0;
  // The producer's own.
  alignas(64) uint64_t head_ = 0;
  uint64_t told_ = 0, seenDone_ = 0;
  // Shared.
  alignas(64) std::atomic<uint64_t> head{0};   // written up to, as told
  alignas(64) std::atomic<uint64_t> done_{0};  // drawn up to, as told
  alignas(64) std::atomic<bool> workerSleeping{false};
  std::atomic<uint32_t> bell_{0};  // the worker sleeps on it; rung when it sleeps
  // What the producer sleeps until the worker has drawn, or kNobody.
  static constexpr uint64_t kNobody = ~uint64_t(0);
  alignas(64) std::atomic<uint64_t> waitFor{kNobody};
  std::mutex sideMu;
  std::condition_variable sideCv;
  std::vector<RowCopy> sideRows;
  size_t sideNext = 0;
  int sideBusy = 0;
  std::atomic<bool> sideReady{false};
};

bool Enabled() {
  const char* v = std::getenv("TEKUMA_PAINT_THREADS");
  if (v && std::atoi(v) == 1) return false;
  return kernel::ProcessorCount() > 1;
}

// The paint that the calling thread runs, if any.
struct DeferredPaint;
__thread DeferredPaint* t_running __attribute__((tls_model("initial-exec"))) = nullptr;
// Each paint's serial, kept by its thread, is the process's while the paint
// lives (one paint at a time); the process's moves on as the paint ends, on
// whichever thread: a thread whose paint another thread ended finds its
// pointers stale by it.
__thread uint64_t t_paintSerial __attribute__((tls_model("initial-exec"))) = 0;
std::atomic<uint64_t> g_paintSerial{1};  // no thread's serial before its first paint
// The contexts of paints deleted by another thread than the paint's own, by
// the paint's serial: held until that thread lets go of its pointer to the
// context (DCAt reads it).
std::mutex g_orphansMu;
std::vector<std::pair<uint64_t, std::shared_ptr<DCObj>>> g_orphans;
std::atomic<size_t> g_orphanCount{0};
// The calling thread's paint, unless another thread ended it.
inline DeferredPaint* Running() { return t_running && PaintStillLive() ? t_running : nullptr; }

struct DeferredPaint final : Recorder {
  DeviceWorker& wk;
  DCObj& ui;
  std::shared_ptr<BitmapObj> bitmap;
  std::unique_ptr<DCObj> own;  // the worker's context
  // What the worker's context holds, as the user-interface objects it was
  // sent from, by address and serial (the originals are not held: one
  // deleted may leave its address to a later object, told apart by its
  // serial).
  static_assert(kSlots <= kSentSlots, "a sent object for every slot");
  bool dirtyObjects = false, dirtyScalars = false, dirtyClip = false;
  // The worker draws with copies of the pens, brushes and fonts, made once
  // in the paint and held until it ends: the user-interface thread goes on
  // changing the originals' counts (every selection does), which lie beside
  // them in memory, and the worker would wait for those lines at every call.
  // Palettes are held as they are (their entries may change; such a change
  // waits for the worker). A small map by serial answers first.
  std::vector<std::shared_ptr<Object>> held;
  struct Kept {
    uint64_t serial = 0;
    Object* copy = nullptr;
    bool original = false;  // the original held too (see KeepSelected)
  } kept[64];
  struct Keep {
    Object* copy = nullptr;
    std::shared_ptr<Object> original;
  };
  std::unordered_map<uint64_t, Keep> keptAll;
  // The pen and brush selected, as the paint keeps them: every selection
  // of the paint passes KeepSelected, which holds each object once (a count
  // taken at every selection costs more than the paint's own work per
  // call), and the context's own fields are brought up to date only where
  // something reads them (Materialize).
  // (cur, curCopy and stale: the Recorder's, by slot kPen and kBrush.)

  // When the paint began, and the processor time of the worker and of the
  // paint's thread then.
  Clock::time_point startedAt;
  uint64_t workerCpuAtStart = 0, paintCpuAtStart = 0;

  DeferredPaint(DeviceWorker& w, DCObj& dc, std::shared_ptr<BitmapObj> bm)
      : wk(w), ui(dc), bitmap(std::move(bm)), own(new Lines<DCObj>) {
    startedAt = Clock::now();
    wk.paints.fetch_add(1, std::memory_order_relaxed);
    workerCpuAtStart = wk.workerCpu.load(std::memory_order_acquire);
    paintCpuAtStart = DeviceWorker::ThreadCpu();
    everySelect = false;  // the state sent is compared anyway
    keepsSelection = true;
    auto head = [](uint32_t bytes, Op op, uint8_t ints, uint8_t parts) {
      const Header h{bytes, Entry::Draw, (uint8_t)op, ints, parts};
      uint64_t v;
      std::memcpy(&v, &h, sizeof v);
      return v;
    };
    // As RecordLine, RecordPoint and RecordPoly write them.
    quickHead[kQuickLine] = head(24, Op::LineTo, 4, kMoveFirst);
    quickHead[kQuickMove] = head(16, Op::MoveTo, 2, 0);
    quickHead[kQuickLineTo] = head(16, Op::LineTo, 2, 0);
    quickHead[kQuickPolyline] = head(0, Op::Polyline, 0, kPts);
    quickHead[kQuickPolygon] = head(0, Op::Polygon, 0, kPts);
    {
      const Header h{24, Entry::Hollow, 0, 4, 0};
      std::memcpy(&hollowHead, &h, sizeof h);
    }
    {
      // As SelectStraight writes a pen's.
      const Header h{16, Entry::Object, (uint8_t)kPen, 0, 0};
      std::memcpy(&quickPenHead, &h, sizeof h);
    }
    TakeSelection();
    own->type = ui.type;
    own->caps = ui.caps;
    own->origin = ui.origin;
    own->hasBounds = ui.hasBounds;
    own->bounds = ui.bounds;
    own->st.bitmap = Borrowed(bitmap.get());
    Resync();
    std::vector<int> styles;
    for (const DCState& s : ui.saved) styles.push_back(s.penStylePos);
    wk.Start(own.get(), std::move(styles), Held(static_cast<const BrushObj*>(Stock(NULL_BRUSH).get())));
    QuickHollow();
    bitmap->pending = this;
    t_running = this;
    t_paintDC = (const void*)ui.handle;
    t_paintDCObj = &ui;
    t_paintSerial = g_paintSerial.load(std::memory_order_relaxed);
  }
  ~DeferredPaint() override {
    Fold();
    Materialize();
    wk.Flush();
    const uint64_t wall =
        (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startedAt).count();
    wk.Judge(wall, DeviceWorker::ThreadCpu() - paintCpuAtStart,
             wk.workerCpu.load(std::memory_order_acquire) - workerCpuAtStart);
    ui.st.penStylePos = own->st.penStylePos;
    bitmap->pending = nullptr;
    // The paint's own thread lets go of it here; any other finds it ended
    // by the serial.
    g_paintSerial.fetch_add(1, std::memory_order_release);
    if (t_running == this) ForgetEndedPaint();
    wk.Start(nullptr, {}, nullptr);
    own.reset();
    held.clear();
    wk.inUse.store(false, std::memory_order_release);
  }

  // The entries the entry points wrote into the room they were given
  // (Recorder::quickAt) counted in, and the room closed: every other way
  // into the ring and every change of state passes this first.
  uint8_t* quickFrom = nullptr;
  // The pen's and brush's entries written into the room (SelectStraight),
  // what the worker had before each, and where the room stood after the
  // last of them.
  struct Selected {
    uint8_t* at = nullptr;
    const Object* before = nullptr;
    uint64_t beforeSerial = 0;
  } straight[2];
  uint8_t* straightEnd = nullptr;
  void Fold() {
    if (quickAt != quickFrom) wk.Commit(size_t(quickAt - quickFrom));
    quickFrom = quickAt = quickEnd = straightEnd = nullptr;
    straight[0].at = straight[1].at = nullptr;
  }
  // Room given again once no state waits to go ahead of the next call.
  void Open() {
    if (dirtyObjects || dirtyScalars || dirtyClip) return;
    wk.Window(&quickAt, &quickEnd);
    quickFrom = quickAt;
  }

  void Settle() override {
    Fold();
    wk.Flush();
    Open();
  }
  void StateChanged() override {
    Fold();
    dirtyObjects = dirtyScalars = dirtyClip = true;
  }

  template <class T>
  static std::shared_ptr<Object> CopyOf(const T& o) {
    return std::make_shared<Lines<T>>(o);  // the serial too: the same pen to the worker's set-ups
  }
  // The worker's object for o, held until the paint ends; with `original`,
  // o itself is held as well.
  template <class T>
  T* Held(const T* o, const std::shared_ptr<Object>* original = nullptr) {
    if (!o) return nullptr;
    Kept& k = kept[o->serial & 63];
    if (k.serial != o->serial || (original && !k.original)) {
      auto it = keptAll.find(o->serial);
      if (it == keptAll.end()) {
        held.push_back(CopyOf(*o));
        it = keptAll.emplace(o->serial, Keep{held.back().get(), nullptr}).first;
      }
      if (original && !it->second.original) it->second.original = *original;
      k = Kept{o->serial, it->second.copy, it->second.original != nullptr};
    }
    return static_cast<T*>(k.copy);
  }
  // Palettes are held as they are (their entries may change; such a change
  // waits for the worker).
  PaletteObj* Held(const std::shared_ptr<PaletteObj>& o) {
    if (!o) return nullptr;
    Keep& k = keptAll[o->serial];
    if (!k.original) k = Keep{o.get(), o};
    return o.get();
  }
  template <class T>
  T* Held(const std::shared_ptr<T>& o) {
    return Held(o.get());
  }
  // A brush given by its handle (FillRect, FrameRect).
  const Object* HeldBrush(const std::shared_ptr<Object>& o) { return Held(static_cast<const BrushObj*>(o.get())); }

  HGDIOBJ KeepSelected(DCObj&, const std::shared_ptr<Object>& o) override {
    const int slot = o->kind == Kind::Pen ? kPen : kBrush;
    Object* const copy = slot == kPen ? (Object*)Held(static_cast<const PenObj*>(o.get()), &o)
                                      : Held(static_cast<const BrushObj*>(o.get()), &o);
    // Held from here on (with the original): SelectKept finds it by its
    // handle. The table is stamped with the count of handles let go as of
    // the lookup that found o (this thread's cache's), not as of now: a
    // handle let go by another thread in between must not stay selectable.
    if (const HandleCache* c = t_handleCache) {
      if (c->released != selReleased) {
        for (Sel& e : sel) e = Sel{};
        selReleased = c->released;
      }
      SelOf(o->handle) = Sel{o->handle, o.get(), copy, (uint8_t)slot};
    }
    return Select(slot, o.get(), copy);
  }
  HGDIOBJ Select(int slot, const Object* o, Object* copy) {
    const Object* was = cur[slot];
    if (was == o) return (HGDIOBJ)o->handle;
    curCopy[slot] = copy;
    cur[slot] = o;
    stale = true;
    QuickHollow();
    if (QuickRoom() >= 16) {
      SelectStraight(slot);
    } else {
      Fold();
      dirtyObjects = true;
    }
    return was ? (HGDIOBJ)was->handle : nullptr;
  }
  // The pens and brushes KeepSelected held are found by handle in the
  // Recorder's sel.
  bool SelectKept(uintptr_t h, HGDIOBJ* old) {
    const Sel* e = KeptOf(h);
    if (!e) return false;
    if (ui.recorder.get() != this) return false;  // drawn at once meanwhile (DrawNow)
    *old = Select(e->slot, e->o, e->copy);
    return true;
  }
  // The selection in the slot written into the open room at once (nothing
  // waits ahead of it). Selections with no drawing between them make one
  // entry, or none when they come back to what the worker has (a circle's
  // outline selects the hollow brush and back).
  void SelectStraight(int slot) {
    const Object* o = cur[slot];
    Selected& sel = straight[slot];
    if (quickAt != straightEnd) straight[kPen].at = straight[kBrush].at = nullptr;  // drawn since
    if (sel.at) {
      if (sel.at + 16 == quickAt && o == sel.before && o->serial == sel.beforeSerial) {
        quickAt = sel.at;
        sel.at = nullptr;
      } else {
        std::memcpy(sel.at + 8, &curCopy[slot], sizeof(Object*));
      }
    } else {
      if (Sent((Slot)slot, o)) return;
      sel = Selected{quickAt, sent[slot], sentSerial[slot]};
      const Header h{16, Entry::Object, (uint8_t)slot, 0, 0};
      std::memcpy(quickAt, &h, sizeof h);
      std::memcpy(quickAt + 8, &curCopy[slot], sizeof(Object*));
      quickAt += 16;
    }
    sent[slot] = o;
    sentSerial[slot] = o->serial;
    straightEnd = quickAt;
  }
  // The selection is the user-interface context's own (at the start, and
  // after a restoring of the context).
  void TakeSelection() {
    cur[kPen] = ui.st.pen.get();
    cur[kBrush] = ui.st.brush.get();
    curCopy[kPen] = Held(ui.st.pen);
    curCopy[kBrush] = Held(ui.st.brush);
    stale = false;
    QuickHollow();
  }
  // A hollow ellipse goes as one entry while a brush is selected to go
  // back to (else the null brush stays selected after it, as its two
  // selections leave it).
  uint64_t hollowHead = 0;
  void QuickHollow() { quickHead[kQuickHollow] = cur[kBrush] ? hollowHead : 0; }
  // The user-interface context's pen and brush made those selected.
  void Materialize() override {
    if (!stale) return;
    stale = false;
    // Every object selected since the context's fields were last right
    // passed KeepSelected, which holds it.
    auto original = [&](const Object* o) -> std::shared_ptr<Object> {
      auto it = o ? keptAll.find(o->serial) : keptAll.end();
      return it == keptAll.end() ? nullptr : it->second.original;
    };
    if (cur[kPen] != ui.st.pen.get())
      if (auto o = original(cur[kPen])) ui.st.pen = std::static_pointer_cast<PenObj>(std::move(o));
    if (cur[kBrush] != ui.st.brush.get())
      if (auto o = original(cur[kBrush])) ui.st.brush = std::static_pointer_cast<BrushObj>(std::move(o));
  }

  // The worker's context made equal to the user-interface one, written
  // directly while the worker is idle.
  void Resync() {
    own->st.pen = Borrowed(static_cast<PenObj*>(curCopy[kPen]));
    own->st.brush = Borrowed(static_cast<BrushObj*>(curCopy[kBrush]));
    own->st.font = Borrowed(Held(ui.st.font));
    own->st.palette = Borrowed(Held(ui.st.palette));
    auto note = [&](Slot slot, const Object* o) {
      sent[slot] = o;
      sentSerial[slot] = o ? o->serial : 0;
    };
    note(kPen, cur[kPen]);
    note(kBrush, cur[kBrush]);
    note(kFont, ui.st.font.get());
    note(kPalette, ui.st.palette.get());
    Put(own->st, Take(ui.st));
    own->st.hasClip = ui.st.hasClip;
    own->st.clip = ui.st.clip;
    own->clipDirty = true;
    dirtyObjects = dirtyScalars = dirtyClip = false;
  }

  // Whether the worker has o in the slot already (the same address and
  // serial: the same object, not a later one made where a deleted one lay).
  bool Sent(Slot slot, const Object* o) const { return o == sent[slot] && (!o || o->serial == sentSerial[slot]); }
  template <class T>
  void SendObject(Slot slot, const std::shared_ptr<T>& o) {
    if (!Sent(slot, o.get())) SendCopy(slot, o.get(), Held(o));
  }
  // The worker's copy p of o from here on.
  void SendCopy(Slot slot, const Object* o, const Object* p) {
    if (Sent(slot, o)) return;
    sent[slot] = o;
    sentSerial[slot] = o ? o->serial : 0;
    uint8_t* e = wk.Reserve(16);
    Header h{16, Entry::Object, (uint8_t)slot, 0, 0};
    std::memcpy(e, &h, sizeof h);
    std::memcpy(e + 8, &p, sizeof p);
    wk.Commit(16);
  }
  // The state changed since the last drawing call goes ahead of the next.
  void SendState() {
    if (dirtyObjects) {
      SendCopy(kPen, cur[kPen], curCopy[kPen]);
      SendCopy(kBrush, cur[kBrush], curCopy[kBrush]);
      SendObject(kFont, ui.st.font);
      SendObject(kPalette, ui.st.palette);
      dirtyObjects = false;
    }
    if (dirtyScalars) {
      const size_t n = 8 + ((sizeof(Scalars) + 7) & ~size_t(7));
      uint8_t* e = wk.Reserve(n);
      Header h{(uint32_t)n, Entry::Scalars, 0, 0, 0};
      std::memcpy(e, &h, sizeof h);
      const Scalars v = Take(ui.st);
      std::memcpy(e + 8, &v, sizeof v);
      wk.Commit(n);
      dirtyScalars = false;
    }
    if (dirtyClip) {
      const size_t n = 16 + ((sizeof(RECT) * ui.st.clip.size() + 7) & ~size_t(7));
      if (n > kLargestEntry) return Synchronise();
      uint8_t* e = wk.Reserve(n);
      Header h{(uint32_t)n, Entry::Clip, (uint8_t)(ui.st.hasClip ? 1 : 0), 0, 0};
      std::memcpy(e, &h, sizeof h);
      const uint32_t count = (uint32_t)ui.st.clip.size();
      std::memcpy(e + 8, &count, sizeof count);
      if (count) std::memcpy(e + 16, ui.st.clip.data(), sizeof(RECT) * count);
      wk.Commit(n);
      dirtyClip = false;
    }
  }
  // The worker's context brought up to date at once (state too large for the ring).
  void Synchronise() {
    wk.Flush();
    Resync();
  }

  void SendMark(Entry kind, int value) {
    uint8_t* e = wk.Reserve(16);
    Header h{16, kind, 0, 0, 0};
    std::memcpy(e, &h, sizeof h);
    std::memcpy(e + 8, &value, sizeof value);
    wk.Commit(16);
  }

  // The call drawn at once on the user-interface context, the worker idle.
  BOOL DrawNow(const Call& c) {
    Materialize();
    wk.Flush();
    wk.synchronous.fetch_add(1, std::memory_order_relaxed);
    ui.st.penStylePos = own->st.penStylePos;
    const HDC h = (HDC)ui.handle;
    auto self = std::move(ui.recorder);  // this object, kept alive meanwhile
    BOOL r = FALSE;
    switch (c.op) {
      case Op::BitBlt: r = BitBlt(h, c.a[0], c.a[1], c.a[2], c.a[3], c.src, c.a[4], c.a[5], c.flags); break;
      case Op::StretchBlt:
        r = StretchBlt(h, c.a[0], c.a[1], c.a[2], c.a[3], c.src, c.a[4], c.a[5], c.a[6], c.a[7], c.flags);
        break;
      case Op::StretchDIBits:
        r = StretchDIBits(h, c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], c.a[6], c.a[7], c.bits, c.info, (UINT)c.n,
                          c.flags);
        break;
      case Op::SetDIBitsToDevice:
        r = SetDIBitsToDevice(h, c.a[0], c.a[1], (DWORD)c.a[2], (DWORD)c.a[3], c.a[4], c.a[5], (UINT)c.a[6],
                              (UINT)c.a[7], c.bits, c.info, (UINT)c.a[8]);
        break;
      default: r = ExecuteCall(ui, c); break;
    }
    ui.recorder = std::move(self);
    Resync();
    return r;
  }

  BOOL Defer(const Call& c, const Object* heldObj = nullptr) {
    SendState();
    auto pad = [](size_t b) { return (b + 7) & ~size_t(7); };
    // Trailing zeros are left out (the point lists' calls have none).
    const bool pointList = c.op == Op::Polyline || c.op == Op::PolylineTo || c.op == Op::Polygon ||
                           c.op == Op::PolyPolyline || c.op == Op::PolyPolygon;
    int ints = pointList ? 0 : 12;
    while (ints > 0 && c.a[ints - 1] == 0) ints--;
    size_t n = 8 + pad(sizeof(int) * (size_t)ints);
    uint8_t parts = 0;
    const int dxCount = c.dx ? ((c.flags & ETO_PDY) ? 2 : 1) * c.len : 0;
    if (c.flags) parts |= kFlags, n += 8;
    if (c.pts) parts |= kPts, n += 8 + pad(sizeof(POINT) * (size_t)c.n);
    if (c.counts) parts |= kCounts, n += 8 + pad(sizeof(INT) * (size_t)c.nc);
    if (c.text) parts |= kText, n += 8 + pad((size_t)c.len);
    if (c.dx) parts |= kDx, n += 8 + pad(sizeof(INT) * (size_t)dxCount);
    if (c.rect) parts |= kRect, n += pad(sizeof(RECT));
    if (heldObj) parts |= kHeld, n += 8;
    if (n > kLargestEntry) return DrawNow(c);
    uint8_t* e = wk.Reserve(n);
    Header h{(uint32_t)n, Entry::Draw, (uint8_t)c.op, (uint8_t)ints, parts};
    std::memcpy(e, &h, sizeof h);
    uint8_t* p = e + 8;
    std::memcpy(p, c.a, sizeof(int) * (size_t)ints);
    p += pad(sizeof(int) * (size_t)ints);
    auto count = [&](int v) {
      std::memcpy(p, &v, sizeof v);
      p += 8;
    };
    auto bytes = [&](const void* src, size_t b) {
      if (b) std::memcpy(p, src, b);
      p += pad(b);
    };
    if (parts & kFlags) count((int)c.flags);
    if (parts & kPts) count(c.n), bytes(c.pts, sizeof(POINT) * (size_t)c.n);
    if (parts & kCounts) count(c.nc), bytes(c.counts, sizeof(INT) * (size_t)c.nc);
    if (parts & kText) count(c.len), bytes(c.text, (size_t)c.len);
    if (parts & kDx) count(dxCount), bytes(c.dx, sizeof(INT) * (size_t)dxCount);
    if (parts & kRect) bytes(c.rect, sizeof(RECT));
    if (parts & kHeld) std::memcpy(p, &heldObj, sizeof heldObj);
    wk.Commit(n);
    return TRUE;
  }

  BOOL RecordPoly(DCObj&, Op op, const POINT* pts, int n) override {
    Fold();
    const BOOL r = Poly(op, pts, n);
    Open();
    return r;
  }
  BOOL RecordPoint(DCObj&, Op op, int x, int y) override {
    Fold();
    Point(op, x, y);
    Open();
    return TRUE;
  }
  BOOL RecordLine(DCObj&, int x0, int y0, int x1, int y1) override {
    Fold();
    Line(x0, y0, x1, y1);
    Open();
    return TRUE;
  }
  BOOL Record(DCObj&, const Call& c) override {
    Fold();
    const BOOL r = Enter(c);
    Open();
    return r;
  }

  BOOL Poly(Op op, const POINT* pts, int n) {
    SendState();
    // As Defer writes a call of points alone.
    const size_t bytes = 16 + ((sizeof(POINT) * (size_t)n + 7) & ~size_t(7));
    if (bytes > kLargestEntry) {
      Call c{op};
      c.pts = pts;
      c.n = n;
      return DrawNow(c);
    }
    uint8_t* e = wk.Reserve(bytes);
    Header h{(uint32_t)bytes, Entry::Draw, (uint8_t)op, 0, kPts};
    std::memcpy(e, &h, sizeof h);
    const int32_t count = n;
    std::memcpy(e + 8, &count, sizeof count);
    std::memcpy(e + 16, pts, sizeof(POINT) * (size_t)n);
    wk.Commit(bytes);
    return TRUE;
  }

  void Point(Op op, int x, int y) {
    SendState();
    uint8_t* e = wk.Reserve(16);
    Header h{16, Entry::Draw, (uint8_t)op, 2, 0};
    std::memcpy(e, &h, sizeof h);
    std::memcpy(e + 8, &x, sizeof x);
    std::memcpy(e + 12, &y, sizeof y);
    wk.Commit(16);
    ui.st.pos = POINT{x, y};
  }

  void Line(int x0, int y0, int x1, int y1) {
    SendState();
    uint8_t* e = wk.Reserve(24);
    Header h{24, Entry::Draw, (uint8_t)Op::LineTo, 4, kMoveFirst};
    const int32_t ends[4] = {x0, y0, x1, y1};
    std::memcpy(e, &h, sizeof h);
    std::memcpy(e + 8, ends, sizeof ends);
    wk.Commit(24);
    ui.st.pos = POINT{x1, y1};
  }

  BOOL Enter(const Call& c) {
    switch (c.op) {
      // State calls: the entry point applies them to this context.
      case Op::SetState: dirtyScalars = true; return TRUE;
      case Op::SelectObject: dirtyObjects = true; return TRUE;
      case Op::SelectClip: dirtyClip = true; return TRUE;
      case Op::SaveDC: SendMark(Entry::Save, 0); return TRUE;
      case Op::RestoreDC:
        // The context's state is the saved one now, pen and brush too.
        TakeSelection();
        dirtyObjects = dirtyScalars = dirtyClip = true;
        SendMark(Entry::Restore, c.a[0]);
        return TRUE;
      // The current position is kept here as well, for the answers.
      // (after the call: one drawn at once starts from the old one).
      case Op::MoveTo:
      case Op::LineTo: {
        const BOOL r = Defer(c);
        ui.st.pos = POINT{c.a[0], c.a[1]};
        return r;
      }
      case Op::PolylineTo: {
        const BOOL r = Defer(c);
        if (c.n > 0) ui.st.pos = c.pts[c.n - 1];
        return r;
      }
      case Op::Polyline:
      case Op::PolyPolyline:
      case Op::Polygon:
      case Op::PolyPolygon:
      case Op::Rectangle:
      case Op::RoundRect:
      case Op::Ellipse:
      case Op::Arc:
      case Op::Pie:
      case Op::Chord:
      case Op::InvertRect:
      case Op::SetPixel:
      case Op::PatBlt: return Defer(c);
      case Op::FillRect:
      case Op::FrameRect: {
        const std::shared_ptr<Object>* b = Cached(c.obj);
        if (!b || (*b)->kind != Kind::Brush) return FALSE;
        return Defer(c, HeldBrush(*b));
      }
      case Op::ExtTextOut:
        // A text that moves the current position is drawn at once: only the
        // drawing knows how far.
        if (ui.st.textAlign & TA_UPDATECP) return DrawNow(c);
        return Defer(c);
      default: return DrawNow(c);
    }
  }
};

}  // namespace

void EndDeferral(DCObj& dc, const std::shared_ptr<DCObj>* deleting) {
  auto* p = dc.recorder ? dynamic_cast<DeferredPaint*>(dc.recorder.get()) : nullptr;
  if (!p) return;
  if (deleting && p != t_running) {
    std::lock_guard<std::mutex> g(g_orphansMu);
    g_orphans.emplace_back(g_paintSerial.load(std::memory_order_relaxed), *deleting);
    g_orphanCount.fetch_add(1, std::memory_order_release);
  }
  dc.recorder.reset();
}

bool ForgetEndedPaint() {
  const uint64_t serial = t_paintSerial;
  t_running = nullptr;
  t_paintDC = nullptr;
  t_paintDCObj = nullptr;
  t_paintSerial = 0;
  if (serial && g_orphanCount.load(std::memory_order_acquire) != 0) {
    std::vector<std::shared_ptr<DCObj>> mine;  // let go outside the lock
    std::lock_guard<std::mutex> g(g_orphansMu);
    for (size_t i = 0; i < g_orphans.size();)
      if (g_orphans[i].first == serial) {
        mine.push_back(std::move(g_orphans[i].second));
        g_orphans.erase(g_orphans.begin() + ptrdiff_t(i));
        g_orphanCount.fetch_sub(1, std::memory_order_relaxed);
      } else {
        ++i;
      }
  }
  return false;
}

bool PaintStillLive() { return t_paintSerial == g_paintSerial.load(std::memory_order_acquire) || ForgetEndedPaint(); }

void SettleDeferred() {
  if (DeferredPaint* p = Running()) p->Settle();
}

bool SelectKept(const void* obj, HGDIOBJ* old) {
  DeferredPaint* p = Running();
  return p && p->SelectKept((uintptr_t)obj, old);
}

// The worker that holds rows of the calling thread's copies, until their end.
thread_local DeviceWorker* t_rowsWith = nullptr;

void CopyRowsBeside(const std::vector<RowCopy>& rows) {
  if (rows.empty()) return;
  DeviceWorker* w = t_rowsWith ? t_rowsWith : Enabled() ? DeviceWorker::Get() : nullptr;
  if (!w) {
    for (const RowCopy& r : rows) std::memcpy(r.to, r.from, r.bytes);
    return;
  }
  t_rowsWith = w;
  w->PostRows(rows);
}

void FinishRowsBeside() {
  if (!t_rowsWith) return;
  t_rowsWith->FinishRows();
  t_rowsWith = nullptr;
}

DeferStats DeferredStats() {
  DeferStats s;
  if (DeviceWorker* w = DeviceWorker::Get()) {
    s.paints = w->paints.load();
    s.flushes = w->flushes.load();
    s.waits = w->waits.load();
    s.synchronous = w->synchronous.load();
    s.flushWait = w->flushWait.load() * 1e-9;
    s.sleeps = w->sleeps.load();
    s.wall = w->judgedWall.load() * 1e-9;
    s.paintCpu = w->judgedPaint.load() * 1e-9;
    s.workerCpu = w->judgedWorker.load() * 1e-9;
    s.notShortened = w->notShortened.load();
  }
  return s;
}

}  // namespace gdi_impl

using namespace gdi_impl;

BOOL TekumaBeginDeferredPaint(HDC h) {
  DCObj* dc = DCAt(h);
  if (!dc || dc->recorder || Running() || !Enabled()) return FALSE;
  if (dc->type != DCType::Memory && dc->type != DCType::Bitmap && dc->type != DCType::Display) return FALSE;
  if (!Target(*dc)) return FALSE;  // the bitmap is known from here on
  std::shared_ptr<BitmapObj> bm = dc->st.bitmap;
  if (!bm || bm->pending || bm->stock) return FALSE;
  DeviceWorker* w = DeviceWorker::Get();
  if (!w) return FALSE;
  bool free = false;
  if (!w->inUse.compare_exchange_strong(free, true, std::memory_order_acquire)) return FALSE;
  dc->recorder = std::make_unique<DeferredPaint>(*w, *dc, std::move(bm));
  return TRUE;
}

BOOL TekumaDeferring(HDC h) {
  DCObj* dc = DCAt(h);
  return dc && dc->recorder && dynamic_cast<DeferredPaint*>(dc->recorder.get()) ? TRUE : FALSE;
}

BOOL TekumaDeferralPays() {
  if (!Enabled()) return FALSE;
  DeviceWorker* w = DeviceWorker::Get();
  return w && w->TakePaint() ? TRUE : FALSE;
}

void TekumaEndDeferredPaint(HDC h) {
  if (DCObj* dc = DCAt(h)) EndDeferral(*dc);
}
