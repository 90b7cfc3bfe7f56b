// Inside the GDI stand-in: objects behind the handles, the device context,
// the pixel surface and the raster core. Not for callers outside platform/gdi.
#pragma once

#include <emmintrin.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi_impl {

enum class Kind {
  Pen = OBJ_PEN,
  Brush = OBJ_BRUSH,
  Font = OBJ_FONT,
  Bitmap = OBJ_BITMAP,
  Region = OBJ_REGION,
  Palette = OBJ_PAL,
  DC = OBJ_DC
};

// Numbers every object made, on any thread: unlike an address, one is never
// given to a later object, so a cache can name what it was made from.
inline std::atomic<uint64_t> g_objectSerial{0};

struct Object {
  explicit Object(Kind k) : kind(k), serial(g_objectSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  uintptr_t handle = 0;
  const uint64_t serial;
};

// ---- pixel memory ----
// Rows are addressed top-down; a bottom-up DIB has its base at the last row
// in memory and a negative stride. Raw values are what the pixel holds: a
// colour-table index (1, 4, 8 bits), a 5-5-5 or bit-field word (16 bits) or
// 0x00RRGGBB (24, 32 bits).
struct Surface {
  int w = 0, h = 0, bpp = 32;
  uint8_t* base = nullptr;
  ptrdiff_t stride = 0;
  // The memory unless it is a DIB section's: taken zeroed from the system,
  // so that fresh pages are not written once more to clear them.
  struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], FreeBytes> own;
  std::unique_ptr<uint8_t[]> dibMemory;
  std::vector<RGBQUAD> colors;                              // colour table for 1, 4, 8 bits
  uint32_t rmask = 0x7C00, gmask = 0x03E0, bmask = 0x001F;  // 16 bits
  mutable COLORREF lastColor = CLR_INVALID;
  mutable uint32_t lastRaw = 0;
  uint32_t tableVersion = 0;  // raised whenever `colors` changes in place

  uint8_t* Row(int y) const { return base + y * stride; }
  uint32_t Get(int x, int y) const;
  void Put(int x, int y, uint32_t raw);
  uint32_t FromColor(COLORREF c) const;
  // FromColor of a 24- or 32-bit picture.
  static uint32_t RawRgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
  COLORREF ToColor(uint32_t raw) const;
  uint32_t Mask() const { return bpp >= 32 ? 0x00FFFFFFu : bpp == 24 ? 0x00FFFFFFu : ((1u << bpp) - 1u); }
  // Allocates top-down memory with rows aligned to four bytes.
  bool Allocate(int width, int height, int bits);
};

struct PenObj : Object {
  PenObj() : Object(Kind::Pen) {}
  UINT style = PS_SOLID;  // style bits with cap, join and type
  int width = 0;          // logical units
  COLORREF color = 0;
  bool extended = false;
  bool dcPen = false;
  std::vector<DWORD> user;  // PS_USERSTYLE dash lengths
  // What a 32-bit picture's pixels take from this pen when it draws one
  // pixel wide and solid at one logical unit to a pixel in a colour of its
  // own (not the context's pen colour, not a palette entry): the lines of a
  // paint, walked without a set-up (draw.cpp). -1 for every other pen. Set
  // by FinishPen as the pen is made; a pen never changes after.
  int64_t thinRaw = -1;
  int Style() const { return (int)(style & PS_STYLE_MASK); }
};
// Sets what the pen's fields decide of its drawing (PenObj::thinRaw).
void FinishPen(PenObj& p);

struct BrushObj : Object {
  BrushObj() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  bool dcBrush = false;
  std::shared_ptr<Surface> pattern;  // BS_PATTERN: a copy of the bitmap
  bool monoPattern = false;          // 0 bits take the text colour, 1 bits the background
};

struct FontFace;  // a resolved face and size, owned by the text module
struct Recorder;

struct FontObj : Object {
  FontObj() : Object(Kind::Font) {}
  LOGFONTA lf{};
};

struct BitmapObj : Object {
  BitmapObj() : Object(Kind::Bitmap) {}
  Surface s;
  bool dib = false;
  BITMAPINFOHEADER dibHeader{};
  SIZE dimension{0, 0};
  int selected = 0;  // how many contexts hold it
  // The deferred paint whose device worker draws into it (deferred.cpp):
  // every other way to its pixels settles that paint first. Set and cleared
  // by the user-interface thread while the worker is idle.
  Recorder* pending = nullptr;
};

// A set of pixels as bands of non-overlapping rectangles, sorted by top and left.
struct RegionObj : Object {
  RegionObj() : Object(Kind::Region) {}
  std::vector<RECT> rects;
};

struct PaletteObj : Object {
  PaletteObj() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
  int realized = 0;
};

// ---- device context ----
enum class DCType { Display, Memory, Info, Printer, Bitmap };

struct DeviceCaps {
  int technology = DT_RASDISPLAY;
  int horzRes = 1920, vertRes = 1080;  // printable area for printers
  int dpiX = 96, dpiY = 96;
  int bitsPixel = 32;
  int physW = 1920, physH = 1080, offX = 0, offY = 0;
  int paperW10 = 0, paperH10 = 0;  // a printer's paper in 0.1 mm, as the pixels only round it
};

struct DCState {
  std::shared_ptr<PenObj> pen;
  std::shared_ptr<BrushObj> brush;
  std::shared_ptr<FontObj> font;
  std::shared_ptr<BitmapObj> bitmap;
  std::shared_ptr<PaletteObj> palette;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int fillMode = ALTERNATE;
  int arcDir = AD_COUNTERCLOCKWISE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  int mapMode = MM_TEXT;
  POINT wOrg{0, 0}, vOrg{0, 0};
  SIZE wExt{1, 1}, vExt{1, 1};
  POINT pos{0, 0};
  POINT brushOrg{0, 0};
  bool hasClip = false;
  std::vector<RECT> clip;  // device coordinates
  int penStylePos = 0;     // where the dash pattern stands along a path
};

struct DCObj;
struct Call;
enum class Op;

// What a recording context does instead of drawing: every state change and
// every drawing call passes it, in call order.
struct Recorder {
  virtual ~Recorder() = default;
  // Returns the result the call gives; state calls are also applied to the context.
  virtual BOOL Record(DCObj& dc, const Call& call) = 0;
  // MoveToEx and LineTo, the most of a paint's calls, without a Call made
  // for them (the same as Record of that call unless a recorder says else).
  virtual BOOL RecordPoint(DCObj& dc, Op op, int x, int y);
  // TekumaMoveLine: a MoveToEx and a LineTo, the commonest pair of a paint
  // (their two records unless a recorder says else).
  virtual BOOL RecordLine(DCObj& dc, int x0, int y0, int x1, int y1);
  // Polyline and Polygon, the next most (the same as Record of that call
  // unless a recorder says else).
  virtual BOOL RecordPoly(DCObj& dc, Op op, const POINT* pts, int n);
  // Whether selecting the object already selected is recorded too.
  bool everySelect = true;
  // Something outside the calls above is about to look at the pixels: a
  // deferred paint waits until its worker has drawn everything.
  virtual void Settle() {}
  // A state the context keeps without a record (brush origin, the colours
  // of the context's own pen and brush, the palette) has changed.
  virtual void StateChanged() {}
  // When set, the recorder keeps the pen and brush selections itself
  // (KeepSelected answers SelectObject for them) and the context's own pen and
  // brush fields may lag behind until Materialize brings them up to date;
  // everything that reads those fields calls it first.
  bool keepsSelection = false;
  virtual HGDIOBJ KeepSelected(DCObj&, const std::shared_ptr<Object>&) { return nullptr; }
  virtual void Materialize() {}
  // Where the commonest calls (lines, moves, polylines) may be written
  // straight, by their entry points, with no call into the recorder: room
  // [quickAt, quickEnd) while no state waits to go ahead of them (empty
  // otherwise, and for recorders that keep no such room). Each record is
  // an 8-byte head (quickHead, with the record's length added for a
  // polyline's) and its numbers.
  uint8_t* quickAt = nullptr;
  uint8_t* quickEnd = nullptr;
  // (kQuickHollow: TekumaHollowEllipse's box, its selections left out; 0
  // where a recorder takes none, or while no brush is selected to go back to.)
  enum { kQuickLine, kQuickMove, kQuickLineTo, kQuickPolyline, kQuickPolygon, kQuickHollow, kQuickKinds };
  uint64_t quickHead[kQuickKinds] = {};
  size_t QuickRoom() const { return size_t(quickEnd - quickAt); }
  // An entry of kind k with four integers (a line's ends, an ellipse's box)
  // written into the room; false when there is none for it.
  __attribute__((always_inline)) bool QuickFour(int k, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (__builtin_expect(QuickRoom() < 24, 0)) return false;
    const int32_t v[4] = {a, b, c, d};
    std::memcpy(quickAt, &quickHead[k], 8);
    std::memcpy(quickAt + 8, v, sizeof v);
    quickAt += 24;
    return true;
  }

  // The selections a recorder that keeps them (keepsSelection) knows, here
  // so that SelectObject answers most of them without a call into it
  // (nearly every prim of a paint selects a pen): the pen and brush
  // selected (cur, slot 0 the pen, 1 the brush) and the worker's copies of
  // them, whether the context's own fields lag behind (stale), what the
  // drawing side has in each of its slots (sent, by address and serial:
  // the same as cur while the room is open), and the objects kept so far
  // by handle while no handle has been let go since (sel: handles never
  // repeat, and one let go empties the table). A recorder that keeps none
  // leaves the table empty.
  const Object* cur[2] = {};
  Object* curCopy[2] = {};
  bool stale = false;
  static constexpr int kSentSlots = 4;
  const Object* sent[kSentSlots] = {};
  uint64_t sentSerial[kSentSlots] = {};
  struct Sel {
    uintptr_t handle = 0;
    const Object* o = nullptr;
    Object* copy = nullptr;
    uint8_t slot = 0;
  };
  static constexpr size_t kSel = 64;
  Sel sel[kSel];
  uint64_t selReleased = ~uint64_t(0);
  Sel& SelOf(uintptr_t h) { return sel[(h >> 4) & (kSel - 1)]; }
  // What sel keeps for handle h: null where it keeps none, or a handle was
  // let go since.
  inline const Sel* KeptOf(uintptr_t h);
  // The 8-byte head of a pen's selection written into the room (0: none).
  uint64_t quickPenHead = 0;
};
// The context's pen and brush made current, for a reader of its state.
inline void MaterializeState(DCObj& dc);

struct PenSetup;  // what a stroke needs of the pen, kept by the context (draw.cpp)
void FreePenSetup(PenSetup* p);
struct PenSetupFree {
  void operator()(PenSetup* p) const { FreePenSetup(p); }
};

struct DCObj : Object {
  DCObj() : Object(Kind::DC) {}
  DCType type = DCType::Memory;
  DeviceCaps caps;
  DCState st;
  std::vector<DCState> saved;
  POINT origin{0, 0};  // device 0,0 inside the bitmap (window contexts)
  bool hasBounds = false;
  RECT bounds{0, 0, 0, 0};  // bitmap coordinates the context may touch
  std::unique_ptr<Recorder> recorder;
  // Clipping in bitmap coordinates, remade when clip or bitmap change.
  bool clipDirty = true;
  std::vector<RECT> eff;
  RECT effBox{0, 0, 0, 0};
  uint64_t clipVersion = 0;  // raised by every remaking of eff
  std::unique_ptr<PenSetup, PenSetupFree> penSetup;
  // The pixels and the one rectangle of clip that a thin solid pen's lines
  // are walked into (draw.cpp), made again after the clip or the bitmap
  // changed (both raise clipVersion).
  struct LinePixels {
    uint64_t clipVersion = ~uint64_t(0);  // the clip they were made for
    bool quick = false;                   // 32-bit pixels and one rectangle of clip
    uint32_t* base = nullptr;
    ptrdiff_t stride = 0;  // pixels from a row to the next
    int64_t left = 0, top = 0;
    uint64_t w = 0, h = 0;  // the rectangle's size: x inside when uint64_t(x - left) < w
  } linePixels;
  // Pens and brushes this context selected, held here so that its state
  // can point at them without a count taken at every selection (dc.cpp).
  static constexpr size_t kPins = 32;
  std::shared_ptr<Object> pins[kPins];
  bool isMemory() const { return type == DCType::Memory; }
};

inline void MaterializeState(DCObj& dc) {
  if (dc.recorder && dc.recorder->keepsSelection) dc.recorder->Materialize();
}

// ---- deferred paints (deferred.cpp) ----
// True on the device worker thread, which draws a deferred paint's calls.
extern __thread bool t_deviceWorker __attribute__((tls_model("initial-exec")));
// Waits until the worker has drawn every call of the paint that draws into
// the bitmap (any thread other than the worker; nothing when none does).
inline void SettleBitmap(const BitmapObj& bm) {
  if (__builtin_expect(bm.pending != nullptr, 0) && !t_deviceWorker) bm.pending->Settle();
}
// Waits for the deferred paint the calling thread runs, if any.
void SettleDeferred();
// The context of the deferred paint the calling thread runs (null when it
// runs none), and SelectObject of a pen or brush that paint selected
// before on it, answered without a handle looked up (nearly every prim
// selects one): false when the paint has not selected `obj` since the
// last handle was let go, and the selection is left to SelectObject.
extern __thread const void* t_paintDC __attribute__((tls_model("initial-exec")));
// Its context: DCAt answers the paint's own handle without a lookup (a
// paint's every call looks its context up; the handle lives as long as the
// paint, whose end DeleteDC calls first).
extern __thread DCObj* t_paintDCObj __attribute__((tls_model("initial-exec")));
// Paints begin and end on one thread as a rule, but another thread may end
// one (delete its context, select another bitmap into it): the pointers
// above are then stale on the paint's own thread, which lets go of them
// (false) where it finds its paint's context recording nothing and the
// paint ended (a paint drawing a call at once takes its recorder off the
// context meanwhile). A context deleted so is kept until then.
bool ForgetEndedPaint();
bool PaintStillLive();
bool SelectKept(const void* obj, HGDIOBJ* old);
// What deferred paints did since the process began: how often the
// user-interface thread waited for the worker (to flush, or for room in the
// ring) and how long its flushes took, and how many calls were drawn at
// once instead.
struct DeferStats {
  uint64_t paints = 0;  // paints handed to the device worker
  uint64_t flushes = 0, waits = 0, synchronous = 0;
  double flushWait = 0;  // seconds the flushes waited
  uint64_t sleeps = 0;   // times the worker slept for want of calls
  // The paints' wall time and the processor time of their two threads
  // (seconds), as each paint's end judges them, and the paints judged not
  // shortened by the worker (each sends the next few to draw alone).
  double wall = 0, paintCpu = 0, workerCpu = 0;
  uint64_t notShortened = 0;
};
DeferStats DeferredStats();
// Copies of rows of pixels beside a deferred paint: handed to the device
// worker, which copies them a few at a time whenever it has no calls to
// draw (at once on this thread without a worker); the end copies what the
// worker has not taken and waits for what it holds. The caller keeps the
// memory alive and unwritten by anyone else until the end.
struct RowCopy {
  uint8_t* to;
  const uint8_t* from;
  size_t bytes;
};
void CopyRowsBeside(const std::vector<RowCopy>& rows);
void FinishRowsBeside();
// A context's unrecorded state changed (see Recorder::StateChanged).
inline void NoteState(DCObj& dc) {
  if (dc.recorder) dc.recorder->StateChanged();
}
// Ends a deferred paint on the context, if one runs: the worker finishes
// first and the context draws for itself again.
// `deleting`: the context's last holder but the caller's, about to let go of
// it (kept while another thread's paint may still read it).
void EndDeferral(DCObj& dc, const std::shared_ptr<DCObj>* deleting = nullptr);

// The calling thread's T, made at its first use into the plain thread
// pointer *at that callers read (a thread_local with a destructor is
// looked up through the dynamic linker at every use) and let go at the
// thread's end, *at cleared and *gone set first; past that end (destructors
// of statics at exit) one is made that is never let go.
template <class T>
T* MakeThreadOwned(T** at, bool* gone) {
  struct Owner {
    std::unique_ptr<T> made;
    T** at = nullptr;
    bool* gone = nullptr;
    ~Owner() {
      if (at) *at = nullptr;
      if (gone) *gone = true;
    }
  };
  if (*gone) return *at = new T;
  static thread_local Owner owner;
  owner.made = std::make_unique<T>();
  owner.at = at;
  owner.gone = gone;
  return *at = owner.made.get();
}

// ---- handles ----
uintptr_t Register(std::shared_ptr<Object> obj);
// The table's own answer, under its lock.
std::shared_ptr<Object> Lookup(const void* handle);
// The handles a thread used last. Drawing calls look their context up (and
// selections their object) on every call; the user-interface thread paints
// through here, and other threads (a download worker) may make and draw on
// contexts of their own (the device worker of a deferred paint looks no
// handle up: it is given the objects), so the table stays behind its mutex
// and each thread answers the handles it used last from its own cache,
// without a lock or a reference count. The cache holds its objects
// strongly: one let go by another thread while this one draws with it lives
// until this thread's next lookup, which sees the release counter moved and
// empties the cache first, so that a deleted handle is never found again.
struct HandleCache {
  static constexpr size_t kSlots = 64;
  uint64_t released = 0;  // the counter below when the cache was last emptied
  size_t used = 0;        // slots filled since then
  uintptr_t key[kSlots] = {};
  std::shared_ptr<Object> obj[kSlots];
  void Empty();
};
// Raised by every handle let go, on any thread.
extern std::atomic<uint64_t> g_handlesReleased;
inline const Recorder::Sel* Recorder::KeptOf(uintptr_t h) {
  const Sel& e = SelOf(h);
  if (e.handle != h || !h || selReleased != g_handlesReleased.load(std::memory_order_acquire)) return nullptr;
  return &e;
}
// The calling thread's cache; null before its first lookup.
extern __thread HandleCache* t_handleCache __attribute__((tls_model("initial-exec")));
const std::shared_ptr<Object>* CachedSlow(const void* handle);
// The calling thread's cached answer: null for no object; the object stays
// alive at least until this thread's next lookup. A hit is answered inline.
// The answer when the cache holds it, else null (nothing looked up).
inline const std::shared_ptr<Object>* CachedHit(const void* handle) {
  const uintptr_t h = (uintptr_t)handle;
  const HandleCache* c = t_handleCache;
  const size_t i = (h >> 4) & (HandleCache::kSlots - 1);
  if (__builtin_expect(c && h && c->key[i] == h && c->released == g_handlesReleased.load(std::memory_order_acquire), 1))
    return &c->obj[i];
  return nullptr;
}
inline const std::shared_ptr<Object>* Cached(const void* handle) {
  const std::shared_ptr<Object>* hit = CachedHit(handle);
  return hit ? hit : CachedSlow(handle);
}
void Unregister(const void* handle);
template <class T>
std::shared_ptr<T> As(const void* h, Kind k) {
  const std::shared_ptr<Object>* o = Cached(h);
  if (!o || (*o)->kind != k) return nullptr;
  // A bitmap reached by its handle is about to be read or written.
  if constexpr (std::is_same<T, BitmapObj>::value) SettleBitmap(static_cast<const BitmapObj&>(**o));
  return std::static_pointer_cast<T>(*o);
}
// The object of a handle for the length of one call, without a reference
// of its own: for the drawing calls, which look their context up every time.
// Inline: the drawing calls look their context up at every call, and a
// call of its own would cost them a frame.
template <class T>
inline __attribute__((always_inline)) T* Find(const void* h, Kind k) {
  const std::shared_ptr<Object>* o = Cached(h);
  if (!o || (*o)->kind != k) return nullptr;
  return static_cast<T*>(o->get());
}
inline std::shared_ptr<DCObj> DCOf(HDC h) { return As<DCObj>(h, Kind::DC); }
inline __attribute__((always_inline)) DCObj* DCAt(HDC h) {
  if (h && h == t_paintDC && (__builtin_expect(t_paintDCObj->recorder != nullptr, 1) || PaintStillLive()))
    return t_paintDCObj;
  return Find<DCObj>(h, Kind::DC);
}
template <class H>
H ToHandle(const std::shared_ptr<Object>& o) {
  return o ? reinterpret_cast<H>(o->handle) : nullptr;
}

const std::shared_ptr<Object>& Stock(int index);  // stock objects live for the process
std::shared_ptr<BitmapObj> DefaultBitmap();       // the 1 x 1 monochrome bitmap of a new memory context
std::shared_ptr<BitmapObj> ScreenBitmap();        // the headless screen, made when first drawn on

// ---- device context helpers ----
Surface* Target(DCObj& dc);             // null when the context cannot draw
void UpdateClip(DCObj& dc);             // refreshes eff/effBox
bool Visible(DCObj& dc, int x, int y);  // bitmap coordinates
int64_t LtoDX(const DCState& s, int64_t x);
int64_t LtoDY(const DCState& s, int64_t y);
double LtoDXf(const DCState& s, double x);
double LtoDYf(const DCState& s, double y);
int64_t DtoLX(const DCState& s, int64_t x);
int64_t DtoLY(const DCState& s, int64_t y);
double ScaleX(const DCState& s);  // device units per logical unit
double ScaleY(const DCState& s);
void ResetMapping(DCObj& dc, int mode);

// ---- raster core ----
// How pixels are coloured: a solid raw value or a pattern, combined with the
// destination by a binary raster operation. Transparent pattern pixels (a
// hatch's background in transparent mode) are skipped.
struct Ink {
  int rop2 = R2_COPYPEN;
  uint32_t raw = 0;
  const uint32_t* pat = nullptr;     // pattern raw values, patW x patH
  const uint8_t* patMask = nullptr;  // 1 where the pattern draws
  int patW = 0, patH = 0, orgX = 0, orgY = 0;
  std::vector<uint32_t> patStore;
  std::vector<uint8_t> maskStore;
  bool none = false;  // null pen or hollow brush
};

struct Span {
  int y, x0, x1;
};  // x1 exclusive

struct Raster {
  Surface* s = nullptr;
  const std::vector<RECT>* clip = nullptr;
  RECT box{0, 0, 0, 0};  // the bounds of the clip's pieces
  void FillSpan(int y, int x0, int x1, const Ink& ink) const;
  // The rectangle [x0, x1) x [y0, y1): the pixels of FillSpan row by row.
  void FillRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Ink& ink) const;
  // The same of a plain ink copied onto a 32-bit picture, given as its raw value.
  void FillRectRaw(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t raw) const;
  void Plot(int x, int y, const Ink& ink) const;
  void FillSpans(std::vector<Span>& spans, const Ink& ink) const;  // sorts and merges first
};
// The context's pixels and clip for drawing; false when it draws nothing.
inline bool MakeRaster(DCObj& dc, Raster& r) {
  Surface* s = Target(dc);
  if (!s || dc.eff.empty()) return false;
  r.s = s;
  r.clip = &dc.eff;
  r.box = dc.effBox;
  return true;
}

Ink PenInk(DCObj& dc, const Surface& s);
Ink BrushInk(DCObj& dc, const Surface& s, const BrushObj* brush);
Ink SolidInk(const Surface& s, COLORREF c, int rop2);
uint32_t Rop2(int rop, uint32_t p, uint32_t d);
// n pixels of 32 bits set to v (p aligned to four bytes).
inline void Fill32(uint32_t* p, ptrdiff_t n, uint32_t v) {
  if (n < 8) {
    // A paint's short spans by two stores from the ends, overlapping in the
    // middle, in place of a loop whose end a predictor misses at every span
    // of another length.
    if (n >= 4) {
      const __m128i q = _mm_set1_epi32((int)v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), q);
    } else if (n >= 2) {
      const uint64_t q = uint64_t(v) | (uint64_t(v) << 32);
      std::memcpy(p, &q, sizeof q);
      std::memcpy(p + n - 2, &q, sizeof q);
    } else if (n == 1) {
      *p = v;
    }
    return;
  }
  // Sixteen bytes at a time (every x86-64 has SSE2): the ends unaligned,
  // overlapping the aligned middle.
  const __m128i q = _mm_set1_epi32((int)v);
  uint32_t* const end = p + n;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q);
  uint32_t* a = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(p) + 16) & ~uintptr_t(15));
  for (; a + 8 <= end; a += 8) {
    _mm_store_si128(reinterpret_cast<__m128i*>(a), q);
    _mm_store_si128(reinterpret_cast<__m128i*>(a + 4), q);
  }
  if (a + 4 <= end) _mm_store_si128(reinterpret_cast<__m128i*>(a), q);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), q);
}

// rows rows of n pixels set to v, the first at first, each stride bytes
// after the one before (the widest stores the processor has).
void FillRows32(uint32_t* first, ptrdiff_t stride, int64_t rows, int64_t n, uint32_t v);

uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d);

void NormalizeSpans(std::vector<Span>& spans);
// Scan conversion of closed polygons (device coordinates, doubles), pixel
// centres on integer coordinates, left and top edges in, right and bottom out.
void PolygonSpans(const std::vector<std::vector<std::pair<double, double>>>& rings, bool winding, const RECT& limit,
                  std::vector<Span>& out);

// ---- text (text.cpp) ----
bool TextMetricsFor(DCObj& dc, TEXTMETRICA* tm);
void ResetFontCache();

// ---- recording dispatch ----
enum class Op {
  MoveTo,
  LineTo,
  Polyline,
  PolylineTo,
  PolyPolyline,
  Polygon,
  PolyPolygon,
  Rectangle,
  RoundRect,
  Ellipse,
  Arc,
  Pie,
  Chord,
  FillRect,
  FrameRect,
  InvertRect,
  SetPixel,
  BitBlt,
  StretchBlt,
  PatBlt,
  StretchDIBits,
  SetDIBitsToDevice,
  ExtTextOut,
  SelectObject,
  SetState,
  SaveDC,
  RestoreDC,
  SelectClip,
  Escape,
};
struct Call {
  Op op;
  int a[12] = {0};
  const POINT* pts = nullptr;
  int n = 0;
  const INT* counts = nullptr;
  int nc = 0;
  const char* text = nullptr;
  int len = 0;
  const INT* dx = nullptr;
  UINT flags = 0;
  const RECT* rect = nullptr;
  HGDIOBJ obj = nullptr;
  const Object* held = nullptr;  // obj's object, resolved by the caller (a deferred paint's worker)
  HDC src = nullptr;
  const void* bits = nullptr;
  const BITMAPINFO* info = nullptr;
};

inline BOOL Recorder::RecordPoint(DCObj& dc, Op op, int x, int y) {
  Call c{op};
  c.a[0] = x;
  c.a[1] = y;
  return Record(dc, c);
}
inline BOOL Recorder::RecordLine(DCObj& dc, int x0, int y0, int x1, int y1) {
  const BOOL moved = RecordPoint(dc, Op::MoveTo, x0, y0);
  const BOOL drawn = RecordPoint(dc, Op::LineTo, x1, y1);
  return moved && drawn;
}
inline BOOL Recorder::RecordPoly(DCObj& dc, Op op, const POINT* pts, int n) {
  Call c{op};
  c.pts = pts;
  c.n = n;
  return Record(dc, c);
}

// The one way into drawing (draw.cpp): a recording context takes the call.
BOOL Dispatch(HDC h, const Call& c);
// Draws a call on a context that records nothing (a recorder's playback):
// lines, shapes, fills, pixels, pattern blits and texts.
BOOL ExecuteCall(DCObj& dc, const Call& c);
// The commonest calls drawn as ExecuteCall draws them, with no Call made:
// a MoveTo and a LineTo, one of them, a Polyline.
void ExecuteLine(DCObj& dc, int x0, int y0, int x1, int y1);
void ExecutePoint(DCObj& dc, Op op, int x, int y);
void ExecutePolyline(DCObj& dc, const POINT* pts, int n);
// An Ellipse drawn as with the brush `hollow` (the null brush) selected,
// the context's own brush left as it is (TekumaHollowEllipse).
void ExecuteHollowEllipse(DCObj& dc, int l, int t, int r, int b, BrushObj* hollow);
BOOL ExecuteBlt(DCObj& dc, const Call& c);   // PatBlt (blt.cpp)
BOOL ExecuteText(DCObj& dc, const Call& c);  // ExtTextOut (textout.cpp)

std::mutex& Lock();

// ---- state calls on a recording context ----
// Setters reach the recorder as Op::SetState with a[0] the state and a[1..]
// the caller's arguments; SaveDC as Op::SaveDC, RestoreDC as Op::RestoreDC
// (a[0] the level); SelectObject of a pen, brush or font as Op::SelectObject
// (obj); clipping as Op::SelectClip (a[0] the clip call, a[1..] its
// arguments, obj the region). The context applies each call as well.
enum class StateOp {
  BkColor,
  TextColor,
  BkMode,
  ROP2,
  StretchBltMode,
  PolyFillMode,
  ArcDirection,
  TextCharacterExtra,
  TextAlign,
  MapMode,
  WindowOrg,
  WindowExt,
  ViewportOrg,
  ViewportExt,
  OffsetWindowOrg,
  OffsetViewportOrg,
  ScaleWindowExt,
  ScaleViewportExt,
};
enum class ClipOp { SelectRegion, IntersectRect, ExcludeRect, Offset };
inline void RecordCall(DCObj& dc, Op op, int a0 = 0, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0,
                       HGDIOBJ obj = nullptr) {
  if (!dc.recorder) return;
  Call c{op};
  c.a[0] = a0;
  c.a[1] = a1;
  c.a[2] = a2;
  c.a[3] = a3;
  c.a[4] = a4;
  c.obj = obj;
  dc.recorder->Record(dc, c);
}
inline void RecordState(DCObj& dc, StateOp s, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0) {
  RecordCall(dc, Op::SetState, (int)s, a1, a2, a3, a4);
}

// A colour as drawn: a palette index (0x01000000 | index) looked up in the
// DC's palette, black when there is none; any other value's RGB part.
inline COLORREF ResolveColor(const DCObj& dc, COLORREF c) {
  if ((c >> 24) == 1) {
    WORD i = (WORD)(c & 0xFFFF);
    if (dc.st.palette && i < dc.st.palette->entries.size()) {
      const PALETTEENTRY& e = dc.st.palette->entries[i];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return 0;
  }
  return c & 0x00FFFFFF;
}

// Whether the brush is one plain colour copied onto the 32-bit picture s,
// and then the raw value it stores (BrushInk's, without an Ink made for
// it: its patterns and raster operations leave the ink to BrushInk).
inline bool PlainBrushRaw(const DCObj& dc, const Surface& s, const BrushObj* b, uint32_t& raw) {
  if (!b || s.bpp != 32 || dc.st.rop2 != R2_COPYPEN || b->style == BS_NULL || b->style == BS_HATCHED) return false;
  if ((b->style == BS_PATTERN || b->style == BS_DIBPATTERN) && b->pattern) return false;
  raw = Surface::RawRgb(ResolveColor(dc, b->dcBrush ? dc.st.dcBrushColor : b->color));
  return true;
}

}  // namespace gdi_impl
