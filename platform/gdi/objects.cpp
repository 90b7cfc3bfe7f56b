// GDI objects behind their handles: the handle table, stock objects, pens,
// brushes, fonts' descriptions, palettes, selection and deletion.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/gdi/internal.h"

namespace gdi_impl {

namespace {

struct Table {
  std::mutex mu;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> map;
  // Far above small integers, which some calls accept in place of a handle
  // (a system colour index plus one for a brush, resource numbers).
  uintptr_t next = 0x10000;
};

Table& Handles() {
  static Table* t = new Table;  // lives for the process: objects may be released at exit
  return *t;
}

}  // namespace

std::mutex& Lock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

uintptr_t Register(std::shared_ptr<Object> obj) {
  Table& t = Handles();
  std::lock_guard<std::mutex> g(t.mu);
  // Handle values never repeat, so a stale handle finds nothing rather than another object.
  uintptr_t h = (t.next++ << 4) | (uintptr_t)obj->kind;
  obj->handle = h;
  t.map.emplace(h, std::move(obj));
  return h;
}

std::shared_ptr<Object> Lookup(const void* handle) {
  if (!handle) return nullptr;
  Table& t = Handles();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.map.find((uintptr_t)handle);
  return it == t.map.end() ? nullptr : it->second;
}

// Raised by every handle let go: what a thread's cache holds is good while
// it has not moved.
std::atomic<uint64_t> g_handlesReleased{0};

// A pointer in the initial-exec model costs a plain load per lookup (the
// library is loaded with the program); the cache itself is made on a
// thread's first lookup and let go when the thread ends.
__thread HandleCache* t_handleCache __attribute__((tls_model("initial-exec"))) = nullptr;

// The objects are let go after the cache is empty (their destructors do
// not call back into the table, but the cache stays whole if one did).
void HandleCache::Empty() {
  if (used == 0) return;
  std::shared_ptr<Object> out[kSlots];
  for (size_t i = 0; i < kSlots; i++) {
    key[i] = 0;
    out[i] = std::move(obj[i]);
  }
  used = 0;
}

namespace {

__thread bool t_cacheGone __attribute__((tls_model("initial-exec"))) = false;

HandleCache& ThreadCache() {
  HandleCache* c = t_handleCache;
  return c ? *c : *MakeThreadOwned(&t_handleCache, &t_cacheGone);
}

}  // namespace

// What the inline answer leaves: a thread's first lookup, a cache that
// another thread's release made stale, a handle not in the cache.
const std::shared_ptr<Object>* CachedSlow(const void* handle) {
  if (!handle) return nullptr;
  HandleCache& c = ThreadCache();
  const uint64_t released = g_handlesReleased.load(std::memory_order_acquire);
  if (c.released != released) {
    c.Empty();
    c.released = released;
  }
  const uintptr_t h = (uintptr_t)handle;
  const size_t i = (h >> 4) & (HandleCache::kSlots - 1);
  if (c.key[i] == h) return &c.obj[i];
  std::shared_ptr<Object> o = Lookup(handle);
  if (!o) return nullptr;
  c.key[i] = h;
  c.obj[i] = std::move(o);
  c.used++;
  return &c.obj[i];
}

void Unregister(const void* handle) {
  Table& t = Handles();
  std::shared_ptr<Object> keep;  // released outside the lock
  uint64_t before = 0;
  {
    std::lock_guard<std::mutex> g(t.mu);
    auto it = t.map.find((uintptr_t)handle);
    if (it == t.map.end()) return;
    keep = std::move(it->second);
    t.map.erase(it);
    before = g_handlesReleased.fetch_add(1, std::memory_order_release);
  }
  // This thread's own cache lets go at once, so that the object ends here
  // when nothing else holds it. A cache that saw every earlier release holds
  // nothing stale but this handle: only its slot goes (a brush made and
  // deleted per fill would otherwise empty the whole cache each time).
  // A thread without a cache has nothing to let go: one made later starts
  // stale and empties itself first. (Making one here at exit, for the
  // statics' last pens, cost the program's exit a sweep of the heap.)
  if (!t_handleCache) return;
  HandleCache& c = *t_handleCache;
  if (c.released == before) {
    const uintptr_t h = (uintptr_t)handle;
    const size_t i = (h >> 4) & (HandleCache::kSlots - 1);
    std::shared_ptr<Object> out;
    if (c.key[i] == h) {
      c.key[i] = 0;
      out = std::move(c.obj[i]);
    }
    c.released = before + 1;
  } else {
    c.Empty();
    c.released = g_handlesReleased.load(std::memory_order_acquire);
  }
}

namespace {

std::shared_ptr<Object> MakeStockBrush(UINT style, COLORREF c, bool dc = false) {
  auto b = std::make_shared<BrushObj>();
  b->style = style;
  b->color = c;
  b->stock = true;
  b->dcBrush = dc;
  Register(b);
  return b;
}

std::shared_ptr<Object> MakeStockPen(UINT style, COLORREF c, bool dc = false) {
  auto p = std::make_shared<PenObj>();
  p->style = style;
  p->color = c;
  p->stock = true;
  p->dcPen = dc;
  FinishPen(*p);
  Register(p);
  return p;
}

std::shared_ptr<Object> MakeStockFont(const char* face, int height, BYTE pitch) {
  auto f = std::make_shared<FontObj>();
  f->lf.lfHeight = height;
  f->lf.lfWeight = FW_NORMAL;
  f->lf.lfCharSet = SHIFTJIS_CHARSET;
  f->lf.lfPitchAndFamily = pitch;
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  f->stock = true;
  Register(f);
  return f;
}

struct Stocks {
  std::shared_ptr<Object> obj[20];
  std::shared_ptr<BitmapObj> defaultBitmap;
  Stocks() {
    obj[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    obj[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    obj[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    obj[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    obj[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    obj[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    obj[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    obj[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    obj[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    // The Japanese system's stock fonts, by the faces that stand in for them.
    obj[OEM_FIXED_FONT] = MakeStockFont("Terminal", 16, FIXED_PITCH | FF_MODERN);
    obj[ANSI_FIXED_FONT] = MakeStockFont("ＭＳ ゴシック", -13, FIXED_PITCH | FF_MODERN);
    obj[ANSI_VAR_FONT] = MakeStockFont("ＭＳ Ｐゴシック", -12, VARIABLE_PITCH | FF_SWISS);
    obj[SYSTEM_FONT] = MakeStockFont("System", 18, VARIABLE_PITCH | FF_SWISS);
    obj[DEVICE_DEFAULT_FONT] = MakeStockFont("System", 18, VARIABLE_PITCH | FF_SWISS);
    // The system's fixed-pitch font has the cell of the dialogs' font (6 by
    // 12 pixels): the layer lists of its dialogs take it so that a name
    // padded to 30 bytes puts the next column under its heading.
    obj[SYSTEM_FIXED_FONT] = MakeStockFont("ＭＳ ゴシック", -12, FIXED_PITCH | FF_MODERN);
    obj[DEFAULT_GUI_FONT] = MakeStockFont("ＭＳ Ｐゴシック", -12, VARIABLE_PITCH | FF_SWISS);
    auto pal = std::make_shared<PaletteObj>();
    static const BYTE sys[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                    {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (auto& e : sys) pal->entries.push_back(PALETTEENTRY{e[0], e[1], e[2], 0});
    pal->stock = true;
    Register(pal);
    obj[DEFAULT_PALETTE] = pal;
    obj[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255), true);
    obj[DC_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0), true);
    defaultBitmap = std::make_shared<BitmapObj>();
    defaultBitmap->s.Allocate(1, 1, 1);
    defaultBitmap->stock = true;
    Register(defaultBitmap);
  }
};

Stocks& TheStocks() {
  static Stocks* s = new Stocks;
  return *s;
}

}  // namespace

const std::shared_ptr<Object>& Stock(int index) {
  static const std::shared_ptr<Object> none;
  if (index < 0 || index >= 20) return none;
  return TheStocks().obj[index];
}

std::shared_ptr<BitmapObj> DefaultBitmap() { return TheStocks().defaultBitmap; }

}  // namespace gdi_impl

using namespace gdi_impl;

HGDIOBJ GetStockObject(int index) {
  const std::shared_ptr<Object>& o = Stock(index);  // no count taken: a paint asks for stock pens by the thousand
  return o ? (HGDIOBJ)o->handle : nullptr;
}

DWORD GetObjectType(HGDIOBJ h) {
  auto o = Lookup(h);
  if (!o) return 0;
  if (o->kind == Kind::DC) {
    auto dc = std::static_pointer_cast<DCObj>(o);
    if (dc->caps.technology == DT_METAFILE) return OBJ_METADC;
    return dc->type == DCType::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  if (o->kind == Kind::Pen && std::static_pointer_cast<PenObj>(o)->extended) return OBJ_EXTPEN;
  return (DWORD)o->kind;
}

// ---- system colours ----
namespace {

// The classic Windows scheme; the headless system has no theme.
const COLORREF kDefaultSysColors[31] = {RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
                                        RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
                                        RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
                                        RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
                                        RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
                                        RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
                                        RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
                                        RGB(192, 192, 192), RGB(49, 106, 197),  RGB(212, 208, 200)};

// The brushes are made at the first that is asked for: a program that only
// reads a colour (a dialog's at its start) makes and registers none of them.
struct SysColors {
  COLORREF c[31];
  std::shared_ptr<BrushObj> brush[31];
  bool brushes = false;
  SysColors() { std::memcpy(c, kDefaultSysColors, sizeof c); }
  SysColors& WithBrushes() {
    if (!brushes) {
      brushes = true;
      for (int i = 0; i < 31; i++) MakeBrush(i);
    }
    return *this;
  }
  void MakeBrush(int i) {
    auto b = std::make_shared<BrushObj>();
    b->color = c[i];
    b->stock = true;  // DeleteObject leaves system colour brushes alone
    if (brush[i]) Unregister((void*)brush[i]->handle);
    Register(b);
    brush[i] = b;
  }
};

SysColors& TheSysColors() {
  static SysColors* s = new SysColors;
  return *s;
}

}  // namespace

DWORD GetSysColor(int index) {
  if (index < 0 || index > 30) return 0;
  std::lock_guard<std::mutex> g(Lock());
  return TheSysColors().c[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > 30) return nullptr;
  std::lock_guard<std::mutex> g(Lock());
  return (HBRUSH)TheSysColors().WithBrushes().brush[index]->handle;
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors) {
  if (count < 0 || (count > 0 && (!indexes || !colors))) return FALSE;
  std::lock_guard<std::mutex> g(Lock());
  SysColors& s = TheSysColors().WithBrushes();
  for (int i = 0; i < count; i++) {
    if (indexes[i] < 0 || indexes[i] > 30) continue;
    s.c[indexes[i]] = colors[i] & 0xFFFFFF;
    // The old brush keeps its colour for whoever still holds it.
    auto b = std::make_shared<BrushObj>();
    b->color = s.c[indexes[i]];
    b->stock = true;
    Register(b);
    s.brush[indexes[i]] = b;
  }
  return TRUE;
}

// ---- pens ----
// One pixel wide at one logical unit to a pixel (a cosmetic pen is made a
// pixel wide), solid, in a colour that no context's state changes.
void gdi_impl::FinishPen(PenObj& p) {
  const bool thin = p.width <= 1 && p.Style() == PS_SOLID && !p.dcPen && (p.color >> 24) != 1;
  p.thinRaw = thin ? int64_t(Surface::RawRgb(p.color & 0x00FFFFFF)) : -1;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  auto p = std::make_shared<PenObj>();
  p->style = (UINT)style;
  p->width = width < 0 ? -width : width;
  p->color = color;
  FinishPen(*p);
  return (HPEN)Register(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count, const DWORD* styles) {
  if (!brush) return nullptr;
  auto p = std::make_shared<PenObj>();
  p->style = style;
  p->extended = true;
  // A cosmetic pen is always one pixel wide.
  p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? (int)std::min<DWORD>(width, 1u << 20) : 1;
  p->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
  if (brush->lbStyle == BS_NULL) p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
    if (!styles || count == 0 || count > 16) return nullptr;
    p->user.assign(styles, styles + count);
  }
  FinishPen(*p);
  return (HPEN)Register(p);
}

// ---- brushes ----
HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<BrushObj>();
  b->color = color;
  return (HBRUSH)Register(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto b = std::make_shared<BrushObj>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return (HBRUSH)Register(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = As<BitmapObj>(bitmap, Kind::Bitmap);
  if (!bm || bm->s.w <= 0 || bm->s.h <= 0) return nullptr;
  auto b = std::make_shared<BrushObj>();
  b->style = BS_PATTERN;
  // The brush keeps its own copy, so the bitmap may be deleted afterwards.
  auto pat = std::make_shared<Surface>();
  pat->Allocate(bm->s.w, bm->s.h, bm->s.bpp);
  pat->colors = bm->s.colors;
  pat->rmask = bm->s.rmask;
  pat->gmask = bm->s.gmask;
  pat->bmask = bm->s.bmask;
  for (int y = 0; y < bm->s.h; y++)
    for (int x = 0; x < bm->s.w; x++) pat->Put(x, y, bm->s.Get(x, y));
  b->monoPattern = bm->s.bpp == 1 && !bm->dib;
  b->pattern = pat;
  return (HBRUSH)Register(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return (HBRUSH)GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush((HBITMAP)lb->lbHatch);
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt((const void*)lb->lbHatch, lb->lbColor & 0xFFFF);
    default: return nullptr;
  }
}

COLORREF SetDCBrushColor(HDC h, COLORREF color) {
  auto dc = DCOf(h);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.dcBrushColor;
  dc->st.dcBrushColor = color;
  NoteState(*dc);
  return old;
}

COLORREF SetDCPenColor(HDC h, COLORREF color) {
  auto dc = DCOf(h);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.dcPenColor;
  dc->st.dcPenColor = color;
  NoteState(*dc);
  return old;
}

// ---- fonts ----
HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto f = std::make_shared<FontObj>();
  f->lf = *lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return (HFONT)Register(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = (BYTE)italic;
  lf.lfUnderline = (BYTE)underline;
  lf.lfStrikeOut = (BYTE)strikeOut;
  lf.lfCharSet = (BYTE)charSet;
  lf.lfOutPrecision = (BYTE)outPrecision;
  lf.lfClipPrecision = (BYTE)clipPrecision;
  lf.lfQuality = (BYTE)quality;
  lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
  if (face) {
    // Cut on a character boundary so a double-byte name is never split.
    size_t n = 0;
    const unsigned char* p = (const unsigned char*)face;
    while (p[n]) {
      bool lead = (p[n] >= 0x81 && p[n] <= 0x9F) || (p[n] >= 0xE0 && p[n] <= 0xFC);
      size_t step = lead && p[n + 1] ? 2 : 1;
      if (n + step > LF_FACESIZE - 1) break;
      n += step;
    }
    std::memcpy(lf.lfFaceName, face, n);
  }
  return CreateFontIndirectA(&lf);
}

// ---- palettes ----
HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) return nullptr;
  auto p = std::make_shared<PaletteObj>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return (HPALETTE)Register(p);
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, PALETTEENTRY* out) {
  auto p = As<PaletteObj>(h, Kind::Palette);
  if (!p) return 0;
  UINT n = (UINT)p->entries.size();
  if (!out) return n;
  if (start >= n) return 0;
  count = std::min(count, n - start);
  std::copy(p->entries.begin() + start, p->entries.begin() + start + count, out);
  return count;
}

UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
  auto p = As<PaletteObj>(h, Kind::Palette);
  if (!p || !in || p->stock) return 0;
  UINT n = (UINT)p->entries.size();
  if (start >= n) return 0;
  count = std::min(count, n - start);
  // A deferred paint's worker may read the entries.
  SettleDeferred();
  std::copy(in, in + count, p->entries.begin() + start);
  return count;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
  auto p = As<PaletteObj>(h, Kind::Palette);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  long bestD = -1;
  for (size_t i = 0; i < p->entries.size(); i++) {
    const auto& e = p->entries[i];
    long dr = (long)e.peRed - GetRValue(c), dg = (long)e.peGreen - GetGValue(c), db = (long)e.peBlue - GetBValue(c);
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = (UINT)i;
    }
  }
  return best;
}

HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL) {
  auto dc = DCOf(h);
  auto p = As<PaletteObj>(pal, Kind::Palette);
  if (!dc || !p) return nullptr;
  auto old = dc->st.palette;
  dc->st.palette = p;
  NoteState(*dc);
  return old ? (HPALETTE)old->handle : nullptr;
}

UINT RealizePalette(HDC h) {
  auto dc = DCOf(h);
  if (!dc || !dc->st.palette) return GDI_ERROR;
  // A true-colour device maps every entry; nothing changes in the system palette.
  dc->st.palette->realized++;
  return dc->st.palette->stock ? 0 : (UINT)dc->st.palette->entries.size();
}

UINT GetSystemPaletteEntries(HDC h, UINT start, UINT count, PALETTEENTRY* out) {
  if (!DCOf(h)) return 0;
  auto pal = std::static_pointer_cast<PaletteObj>(Stock(DEFAULT_PALETTE));
  return GetPaletteEntries((HPALETTE)pal->handle, start, count, out);
}

// ---- GetObject ----
int GetObjectA(HGDIOBJ h, int size, LPVOID out) {
  auto o = Lookup(h);
  if (!o || size < 0) return 0;
  auto give = [&](const void* data, int n) -> int {
    if (!out) return n;
    if (size < n) n = size;
    std::memcpy(out, data, (size_t)n);
    return n;
  };
  switch (o->kind) {
    case Kind::Pen: {
      auto p = std::static_pointer_cast<PenObj>(o);
      if (p->extended) {
        EXTLOGPEN e{};
        e.elpPenStyle = p->style;
        e.elpWidth = (DWORD)p->width;
        e.elpBrushStyle = p->Style() == PS_NULL ? BS_NULL : BS_SOLID;
        e.elpColor = p->color;
        return give(&e, (int)sizeof e);
      }
      LOGPEN lp{};
      lp.lopnStyle = p->style;
      lp.lopnWidth.x = p->width;
      lp.lopnColor = p->color;
      return give(&lp, (int)sizeof lp);
    }
    case Kind::Brush: {
      auto b = std::static_pointer_cast<BrushObj>(o);
      LOGBRUSH lb{};
      lb.lbStyle = b->style;
      lb.lbColor = b->style == BS_PATTERN ? 0 : b->color;
      lb.lbHatch = b->style == BS_HATCHED ? (ULONG_PTR)b->hatch : 0;
      return give(&lb, (int)sizeof lb);
    }
    case Kind::Font: {
      auto f = std::static_pointer_cast<FontObj>(o);
      return give(&f->lf, (int)sizeof f->lf);
    }
    case Kind::Palette: {
      WORD n = (WORD)std::static_pointer_cast<PaletteObj>(o)->entries.size();
      return give(&n, (int)sizeof n);
    }
    case Kind::Bitmap: {
      auto b = std::static_pointer_cast<BitmapObj>(o);
      SettleBitmap(*b);  // the answer shows where the pixels lie
      BITMAP bm{};
      bm.bmWidth = b->s.w;
      bm.bmHeight = b->s.h;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = (WORD)b->s.bpp;
      if (b->dib) {
        bm.bmWidthBytes = ((b->s.w * b->s.bpp + 31) / 32) * 4;
        bm.bmBits = b->dibHeader.biHeight > 0 ? b->s.Row(b->s.h - 1) : b->s.base;
        if (out && size >= (int)sizeof(DIBSECTION)) {
          DIBSECTION ds{};
          ds.dsBm = bm;
          ds.dsBmih = b->dibHeader;
          if (b->s.bpp == 16 || b->s.bpp == 32) {
            ds.dsBitfields[0] = b->s.bpp == 16 ? b->s.rmask : 0xFF0000;
            ds.dsBitfields[1] = b->s.bpp == 16 ? b->s.gmask : 0x00FF00;
            ds.dsBitfields[2] = b->s.bpp == 16 ? b->s.bmask : 0x0000FF;
          }
          return give(&ds, (int)sizeof ds);
        }
      } else {
        // Device-dependent rows are padded to a word, as GetBitmapBits gives them.
        bm.bmWidthBytes = ((b->s.w * b->s.bpp + 15) / 16) * 2;
      }
      return give(&bm, (int)sizeof bm);
    }
    default: return 0;
  }
}

// ---- deletion ----
BOOL DeleteObject(HGDIOBJ h) {
  auto o = Lookup(h);
  if (!o || o->kind == Kind::DC) return FALSE;
  if (o->stock) return TRUE;  // stock objects stay
  // A bitmap cannot go while a context draws into it.
  if (o->kind == Kind::Bitmap && std::static_pointer_cast<BitmapObj>(o)->selected > 0) return FALSE;
  // A context that still holds the object keeps it alive until it lets go.
  Unregister(h);
  return TRUE;
}
