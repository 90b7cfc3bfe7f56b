// The drawing objects of the class library.
#include "core/classlib/gdiobj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "core/classlib/app.h"
#include "core/classlib/gdiprint.h"
#include "core/classlib/input.h"
#include "core/classlib/window.h"
#include "platform/base/sjis.h"

// Library-wide tables. Constant-initialised, so that they are ready before
// any constructor of the globals runs.
C_DIM CLIB_BrushTable;
C_DIM CLIB_PenTable;
C_DIM CLIB_FontList;

namespace {

constexpr unsigned kBrushBlock = 125 * sizeof(CLIB_BrushRecord);
constexpr unsigned kPenBlock = 62 * sizeof(CLIB_PenRecord);
constexpr unsigned kFaceSize = 51;  // up to 50 bytes and a NUL
constexpr unsigned kFaceBlock = 2000;

// The tables live as long as one of their owners does.
int BrushOwners = 0;
int PenOwners = 0;

// An index of the pen table by what each pen was made from, so that a paint
// changing pens with nearly every prim does not search the table. It holds
// exactly the table's records: every Add to the table adds here, every
// record dropped from the table is erased here, and both go when the table
// ends. Pens are made and deleted on the user-interface thread only (the
// class library's drawing objects are not shared with workers), so the
// index takes no lock.
struct PenKey {
  int32_t style, width;
  COLORREF color;
  bool operator==(const PenKey& o) const { return style == o.style && width == o.width && color == o.color; }
};
struct PenKeyHash {
  size_t operator()(const PenKey& k) const {
    uint64_t h = (uint64_t(uint32_t(k.style)) << 40) ^ (uint64_t(uint32_t(k.width)) << 24) ^ k.color;
    return size_t(h * 0x9E3779B97F4A7C15ull >> 16);
  }
};
std::unordered_map<PenKey, HPEN, PenKeyHash>& PenIndex() {
  static auto* index = new std::unordered_map<PenKey, HPEN, PenKeyHash>();  // outlives every global pen
  return *index;
}

// The index's answers kept by key in a small direct-mapped front, as a
// paint asks for a handful of pens over and over. It holds only pens the
// index holds: every erase from the index and its clearing empty it. Like
// the index it belongs to the user-interface thread: the one worker that
// runs beside it, the download of a dropped address, makes no drawing
// objects of the class library and paints no window (it reports through
// its own locked record and posts to the user-interface thread).
struct PenFront {
  static constexpr size_t kSlots = 64;
  PenKey key[kSlots];
  HPEN pen[kSlots] = {};
  static size_t Slot(const PenKey& k) { return PenKeyHash()(k) & (kSlots - 1); }
  HPEN Find(const PenKey& k) const {
    const size_t s = Slot(k);
    return pen[s] && key[s] == k ? pen[s] : nullptr;
  }
  void Keep(const PenKey& k, HPEN p) {
    const size_t s = Slot(k);
    key[s] = k;
    pen[s] = p;
  }
  void Clear() { std::fill(std::begin(pen), std::end(pen), nullptr); }
};
PenFront g_penFront;

char* CopyName(char const* name) {
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  size_t n = std::strlen(name);
  char* p = new char[n + 1];
  std::memcpy(p, name, n + 1);
  return p;
}

// Deletes every handle of an owner's list and empties it; `forget` drops the
// handle from the shared table before it dies.
template <class H, class Forget>
void DeleteMade(LIST& made, Forget forget) {
  for (int i = made.Count() - 1; i >= 0; --i) {
    H h;
    std::memcpy(&h, made.Get(i), sizeof h);
    forget(h);
    DeleteObject(h);
  }
  made.Init(int(sizeof(H)));
}

template <class Rec, class H>
void DropFromTable(C_DIM& table, H handle, H Rec::*field) {
  for (LONG i = table.Count() - 1; i >= 0; --i) {
    Rec r;
    char* p = table.Ptr(i);
    if (!p) continue;
    std::memcpy(&r, p, sizeof r);
    if (r.*field == handle) table.Del(i);
  }
}

}  // namespace

// ---- colours --------------------------------------------------------------

void C_COLOR::GetColor() {
  for (int i = 0; i < 19; i++) m_colors[i] = GetSysColor(i);
}

// ---- brushes --------------------------------------------------------------

C_BRUSH::C_BRUSH() {
  if (BrushOwners++ == 0) CLIB_BrushTable.Init(sizeof(CLIB_BrushRecord), kBrushBlock);
}

C_BRUSH::~C_BRUSH() {
  Delete();
  if (m_got) DeleteBrush();
  if (--BrushOwners == 0) CLIB_BrushTable.Term();
}

void C_BRUSH::GetBrush() {
  m_got = true;
  m_black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  m_dkgray = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
  m_gray = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  m_hollow = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
  m_ltgray = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  m_null = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  m_white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  struct {
    HBRUSH* slot;
    int index;
  } const system[] = {
      {&m_window, COLOR_WINDOW},      {&m_windowFrame, COLOR_WINDOWFRAME}, {&m_appWorkspace, COLOR_APPWORKSPACE},
      {&m_buttonFace, COLOR_BTNFACE}, {&m_buttonShadow, COLOR_BTNSHADOW},  {&m_highlight, COLOR_HIGHLIGHT}};
  for (const auto& s : system)
    if (!*s.slot) *s.slot = CreateSolidBrush(GetSysColor(s.index));
}

void C_BRUSH::DeleteBrush() {
  // The stock objects stay as a fetch before the delete leaves them.
  if (!m_got) GetBrush();
  for (HBRUSH* b : {&m_window, &m_windowFrame, &m_appWorkspace, &m_buttonFace, &m_buttonShadow, &m_highlight}) {
    if (*b) DeleteObject(*b);
    *b = nullptr;
  }
}

HBRUSH C_BRUSH::Create(COLORREF color) {
  if (m_brush && color == m_color) return m_brush;
  for (LONG i = 0; i < CLIB_BrushTable.Count(); i++) {
    char* p = CLIB_BrushTable.Ptr(i);
    if (!p) continue;
    CLIB_BrushRecord r;
    std::memcpy(&r, p, sizeof r);
    if (r.color == color) {
      m_brush = r.brush;
      m_color = color;
      return m_brush;
    }
  }
  HBRUSH b = CreateSolidBrush(color);
  if (!b) return nullptr;
  m_brush = b;
  m_color = color;
  m_made.Add(&b);
  // A record that cannot be stored only costs a later search.
  if (char* p = CLIB_BrushTable.Add()) {
    CLIB_BrushRecord r{color, b};
    std::memcpy(p, &r, sizeof r);
  }
  return b;
}

void C_BRUSH::Delete() {
  // The table forgets each brush before it is deleted, so that no later
  // Create hands out a dead handle.
  DeleteMade<HBRUSH>(m_made, [](HBRUSH b) { DropFromTable(CLIB_BrushTable, b, &CLIB_BrushRecord::brush); });
  m_brush = nullptr;
  m_color = 0xFFFFFFFFu;
}

// ---- pens -----------------------------------------------------------------

int CLIB_PenStyle(int style) { return style >= 1 && style <= 7 ? style - 1 : PS_SOLID; }

C_PEN::C_PEN() {
  if (PenOwners++ == 0) CLIB_PenTable.Init(sizeof(CLIB_PenRecord), kPenBlock);
}

C_PEN::~C_PEN() {
  Delete();
  if (m_got) DeletePen();
  if (--PenOwners == 0) {
    CLIB_PenTable.Term();
    PenIndex().clear();
    g_penFront.Clear();
  }
}

void C_PEN::GetPen() {
  m_got = true;
  m_black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  m_null = static_cast<HPEN>(GetStockObject(NULL_PEN));
  m_white = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  if (!m_windowFrame) m_windowFrame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  if (!m_buttonShadow) m_buttonShadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  if (!m_highlight) m_highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHT));
}

void C_PEN::DeletePen() {
  // The stock objects stay as a fetch before the delete leaves them.
  if (!m_got) GetPen();
  for (HPEN* p : {&m_windowFrame, &m_buttonShadow, &m_highlight}) {
    if (*p) DeleteObject(*p);
    *p = nullptr;
  }
  m_pen = nullptr;
  m_style = m_width = 0;
  m_color = 0;
}

HPEN C_PEN::Create(int style, int width, COLORREF color) {
  if (m_pen && style == m_style && width == m_width && color == m_color) return m_pen;
  const PenKey key{style, width, color};
  HPEN known = g_penFront.Find(key);
  if (!known) {
    auto& index = PenIndex();
    auto found = index.find(key);
    if (found != index.end()) g_penFront.Keep(key, known = found->second);
  }
  if (known) {
    m_pen = known;
    m_style = style;
    m_width = width;
    m_color = color;
    return m_pen;
  }
  HPEN pen = CreatePen(CLIB_PenStyle(style), width, color);
  if (!pen) return nullptr;
  m_pen = pen;
  m_style = style;
  m_width = width;
  m_color = color;
  m_made.Add(&pen);
  // A record that cannot be stored only costs a later pen.
  if (char* p = CLIB_PenTable.Add()) {
    CLIB_PenRecord r{style, width, color, pen};
    std::memcpy(p, &r, sizeof r);
    PenIndex().emplace(PenKey{style, width, color}, pen);
  }
  return pen;
}

void C_PEN::Delete() {
  DeleteMade<HPEN>(m_made, [](HPEN p) {
    DropFromTable(CLIB_PenTable, p, &CLIB_PenRecord::pen);
    for (auto i = PenIndex().begin(); i != PenIndex().end();) i = i->second == p ? PenIndex().erase(i) : std::next(i);
    g_penFront.Clear();
  });
  m_pen = nullptr;
  m_style = m_width = 0;
  m_color = 0;
}

// ---- styled pen -----------------------------------------------------------

void C_PENSTYLE::Style(int style, int width, COLORREF color) {
  HDC dc = CLIB_PaintSlot();
  if (!(m_pen && style == m_style && width == m_width && color == m_color)) {
    HPEN old = m_pen;
    m_pen = CreatePen(CLIB_PenStyle(style), width, color);
    m_style = style;
    m_width = width;
    m_color = color;
    // The new pen goes in before the old one is deleted, so the paint
    // context never holds a dead pen.
    if (dc && m_pen) SelectObject(dc, m_pen);
    if (old) DeleteObject(old);
    return;
  }
  if (dc && m_pen) SelectObject(dc, m_pen);
}

void C_PENSTYLE::Init() {
  m_pen = nullptr;
  m_width = m_style = 0;
  m_color = 0;
}

void C_PENSTYLE::Term() {
  if (m_pen) DeleteObject(m_pen);
  Init();
}

// ---- bitmaps --------------------------------------------------------------

C_BITMAP::C_BITMAP(char const* name) : m_name(CopyName(name)) {}

C_BITMAP::C_BITMAP(unsigned short id) : m_id(id) {}

C_BITMAP::~C_BITMAP() {
  Term();
  delete[] m_name;
}

void C_BITMAP::Bitmap(char const* name) {
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  delete[] m_name;
  m_name = CopyName(name);
}

void C_BITMAP::Bitmap(unsigned short id) {
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  m_id = id;
}

HBITMAP C_BITMAP::Bitmap() {
  if (m_bitmap) return m_bitmap;
  HINSTANCE module = App.Instance(RT_BITMAP, m_name);
  if (module) {
    if (m_id)
      m_bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(m_id));
    else
      m_bitmap = LoadBitmapA(module, m_name);
  }
  return m_bitmap;
}

void C_BITMAP::Init() {
  m_bitmap = nullptr;
  m_id = 0;
  delete[] m_name;
  m_name = nullptr;
}

void C_BITMAP::Term() {
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
}

// ---- cursors --------------------------------------------------------------

C_CURSOR::C_CURSOR(char const* name) : m_name(CopyName(name)) {}

C_CURSOR::~C_CURSOR() {
  if (m_cursor) DestroyCursor(m_cursor);
  delete[] m_name;
}

HICON C_CURSOR::Cursor() {
  if (!m_cursor && m_name) m_cursor = LoadCursorA(App.Instance(), m_name);
  return m_cursor;
}

void C_CURSOR::Cursor(char* const name) {
  if (m_cursor) DestroyCursor(m_cursor);
  m_cursor = nullptr;
  delete[] m_name;
  m_name = CopyName(name);
  if (m_name) m_cursor = LoadCursorA(App.Instance(), m_name);
}

// ---- fonts ----------------------------------------------------------------

C_FONT::C_FONT() : m_printer(clib_print::SharedPrinter()) { m_cf.lStructSize = sizeof m_cf; }

C_FONT::~C_FONT() { Delete(); }

void C_FONT::Describe(char const* face, int size, int weight, unsigned char italic, int mode) {
  sjis::CopyBounded(m_lf.lfFaceName, sizeof m_lf.lfFaceName, face ? face : "");
  m_lf.lfHeight = mode == 1 ? size : -size;
  m_lf.lfWeight = weight;
  m_lf.lfItalic = italic;
  m_lf.lfUnderline = 0;
  m_lf.lfStrikeOut = 0;
  m_widthFactor = 0;
}

HFONT C_FONT::Font(char const* face, int size, int weight, unsigned char italic, int mode) {
  Describe(face, size, weight, italic, mode);
  HFONT f = Create();
  m_sizeMode = uint16_t(mode);
  return f;
}

HFONT C_FONT::Font(char const* face, int size, int weight, unsigned char italic, unsigned char underline,
                   unsigned char strikeOut, int mode) {
  Describe(face, size, weight, italic, mode);
  m_lf.lfUnderline = underline;
  m_lf.lfStrikeOut = strikeOut;
  HFONT f = Create();
  m_sizeMode = uint16_t(mode);
  return f;
}

HFONT C_FONT::Font(char const* face, int size, int weight, unsigned char italic, int mode, double widthFactor) {
  Describe(face, size, weight, italic, mode);
  m_widthFactor = widthFactor;
  HFONT f = Create();
  m_sizeMode = uint16_t(mode);
  return f;
}

HFONT C_FONT::Create() {
  double w = std::trunc(double(m_lf.lfHeight) * m_widthFactor);
  int width = std::isfinite(w) && std::fabs(w) < 2147483647.0 ? int(w) : 0;
  LOGFONTA want = m_lf;
  want.lfWidth = width;
  want.lfEscapement = m_escapement;
  if (m_font && GetObjectType(m_font) == OBJ_FONT && std::memcmp(&want, &m_made_lf, sizeof want) == 0) return m_font;
  Delete();
  m_made_lf = want;
  m_font = CreateFontA(m_lf.lfHeight, width, m_escapement, 0, m_lf.lfWeight, m_lf.lfItalic, m_lf.lfUnderline,
                       m_lf.lfStrikeOut, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       4 /* pitch and family */, m_lf.lfFaceName);
  if (m_font) m_made.Add(&m_font);
  return m_font;
}

void C_FONT::Delete() {
  for (int i = m_made.Count() - 1; i >= 0; --i) {
    HFONT f;
    std::memcpy(&f, m_made.Get(i), sizeof f);
    if (DeleteObject(f)) m_made.Del(&f);
  }
  m_font = nullptr;
}

void C_FONT::Rotate(double degrees) {
  double e = std::trunc(degrees * 10);
  m_escapement = std::isfinite(e) && std::fabs(e) < 2147483647.0 ? int(e) : 0;
  Create();
}

void C_FONT::Select() {
  HDC dc = CLIB_PaintSlot();
  if (dc && m_font) SelectObject(dc, m_font);
}

void C_FONT::SetDialogDefault(char const* face, int size, int weight, unsigned char italic, int) {
  sjis::CopyBounded(m_lf.lfFaceName, sizeof m_lf.lfFaceName, face ? face : "");
  m_lf.lfHeight = LONG(std::trunc(size * 1.4 / 10));
  m_lf.lfWeight = weight;
  m_lf.lfItalic = italic;
}

int C_FONT::FontDialog(C_WINDOW* owner, unsigned int) {
  m_cf.lStructSize = sizeof m_cf;
  m_cf.hwndOwner = owner ? owner->Hwnd() : nullptr;
  m_cf.hDC = clib_print::PrinterContext(m_printer);
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_PRINTERFONTS | CF_SCALABLEONLY;
  Ime.Close();
  return ChooseFontA(&m_cf) ? 1 : 0;
}

int C_FONT::FontSize(int which) const { return which == 1 ? m_cf.iPointSize : m_lf.lfHeight; }

int C_FONT::PointToMM(int points) { return int(std::trunc(std::fabs(double(points)) * 25.4 / 72)); }

namespace {

int AddFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM) {
  if (CLIB_FontList.Length() == 0) CLIB_FontList.Init(kFaceSize, kFaceBlock);
  if (char* p = CLIB_FontList.Add()) sjis::CopyBounded(p, kFaceSize, lf->lfFaceName);
  return 1;
}

}  // namespace

int C_FONT::FontListCount() {
  if (CLIB_FontList.Count() == 0) {
    HDC dc = clib_print::PrinterContext(m_printer);
    bool own = false;
    if (!dc) {
      dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
      own = dc != nullptr;
    }
    if (dc) EnumFontFamiliesA(dc, nullptr, AddFace, 0);
    if (own) DeleteDC(dc);
  }
  return CLIB_FontList.Count();
}

void C_FONT::GetFontList(int index, char* buffer) {
  if (!buffer) return;
  buffer[0] = '\0';
  if (index < 0 || index >= FontListCount()) return;
  if (const char* p = CLIB_FontList.Ptr(index)) sjis::CopyBounded(buffer, kFaceSize, p);
}

void C_FONT::Init() {
  m_sizeMode = 0;
  m_escapement = 0;
  m_font = nullptr;
  m_lf = LOGFONTA{};
  m_widthFactor = 0;
}

void C_FONT::Term() { Delete(); }
