// Text output: ExtTextOutA and its relatives, extents, tabbed text and
// DrawTextA, with Win32's alignment, background and spacing rules.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/fonts.h"

namespace gdi_impl {

namespace {

struct Char {
  int offset, bytes;
  uint32_t cp;
};

// The characters of a text into out (emptied first; a thread's texts reuse
// one list, each text would otherwise allocate two).
void Split(const char* text, int count, std::vector<Char>& out) {
  out.clear();
  const unsigned char* p = (const unsigned char*)text;
  for (int i = 0; i < count;) {
    int n = 1;
    // Single-byte characters below 0x80 are themselves (most of a drawing's texts).
    uint32_t cp = p[i] < 0x80 ? p[i] : DecodeSjis(p + i, count - i, &n);
    out.push_back(Char{i, n, cp});
    i += n;
  }
}

// Advances of each character in device pixels along the baseline: the
// caller's per-byte spacing (in logical units; a double-byte character takes
// the sum of its two entries) or the font's advances with the extra spacing.
void Advances(DCObj& dc, RealFont& rf, const std::vector<Char>& cs, const INT* dx, std::vector<double>& adv) {
  adv.clear();
  adv.reserve(cs.size());
  double sx = ScaleX(dc.st);
  for (const Char& c : cs) {
    if (dx) {
      int64_t sum = 0;
      for (int k = 0; k < c.bytes; k++) sum += dx[c.offset + k];
      adv.push_back((double)sum * sx);
    } else {
      adv.push_back(rf.Advance(c.cp) + dc.st.charExtra * sx);
    }
  }
}

// A thread's lists of the characters and advances of the text in hand.
// Reached through a call the compiler cannot see into (noipa): in a shared
// library the address of a thread's variable is asked of the run-time, and
// a compiler that knows the lists are the thread's would ask again at every
// character instead of keeping the address.
struct TextLists {
  std::vector<Char> cs;
  std::vector<double> adv;
};
__attribute__((noipa)) TextLists& Lists() {
  thread_local TextLists lists;
  return lists;
}

// std::llround of a value well inside 2^52 (the callers check), without the
// library's call: halves away from zero.
inline int64_t RoundHalfAway(double v) {
  const int64_t t = (int64_t)v;        // toward zero
  const double rest = v - (double)t;  // exact
  return rest >= 0.5 ? t + 1 : rest <= -0.5 ? t - 1 : t;
}

double Sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

// Fills a rotated box given by its corner origin (on the baseline), its
// length along the baseline and the extents above and below it.
void FillTextBox(const Raster& r, double ox, double oy, double ux, double uy, double len, double up, double down,
                 const Ink& ink) {
  double vx = -uy, vy = ux;  // "down" on the page, perpendicular to the baseline
  std::vector<std::vector<std::pair<double, double>>> rings(1);
  auto pt = [&](double a, double b) { return std::make_pair(ox + ux * a + vx * b, oy + uy * a + vy * b); };
  rings[0] = {pt(0, -up), pt(len, -up), pt(len, down), pt(0, down)};
  // Snap an upright box to pixel edges, so the cell covers whole pixels.
  if (uy == 0 && ux == 1) {
    for (auto& p : rings[0]) {
      p.first = std::round(p.first);
      p.second = std::round(p.second);
    }
  }
  std::vector<Span> spans;
  PolygonSpans(rings, false, r.box, spans);
  std::vector<Span> copy = spans;
  r.FillSpans(copy, ink);
}

BOOL DrawText(DCObj& dc, int x, int y, UINT options, const RECT* rect, const char* text, int count, const INT* dx) {
  Raster r0;
  bool canDraw = MakeRaster(dc, r0);
  RealFont* rf = Realize(dc);
  if (!rf) return FALSE;
  std::vector<RECT> localClip;
  Raster r = r0;
  int64_t rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
  if (rect) {
    rx0 = LtoDX(dc.st, rect->left) + dc.origin.x;
    ry0 = LtoDY(dc.st, rect->top) + dc.origin.y;
    rx1 = LtoDX(dc.st, rect->right) + dc.origin.x;
    ry1 = LtoDY(dc.st, rect->bottom) + dc.origin.y;
    if (rx0 > rx1) std::swap(rx0, rx1);
    if (ry0 > ry1) std::swap(ry0, ry1);
  }
  if (canDraw && rect && (options & ETO_OPAQUE)) {
    Ink bk = SolidInk(*r.s, dc.st.bkColor, R2_COPYPEN);
    for (int64_t yy = std::max<int64_t>(ry0, r.box.top); yy < std::min<int64_t>(ry1, r.box.bottom); yy++)
      r.FillSpan((int)yy, (int)std::max<int64_t>(rx0, r.box.left), (int)std::min<int64_t>(rx1, r.box.right), bk);
  }
  if (canDraw && rect && (options & ETO_CLIPPED)) {
    for (const RECT& c : dc.eff) {
      RECT k{std::max<LONG>(c.left, (LONG)rx0), std::max<LONG>(c.top, (LONG)ry0), std::min<LONG>(c.right, (LONG)rx1),
             std::min<LONG>(c.bottom, (LONG)ry1)};
      if (k.left < k.right && k.top < k.bottom) localClip.push_back(k);
    }
    r.clip = &localClip;
    if (localClip.empty())
      canDraw = false;
    else {
      RECT b = localClip[0];
      for (const RECT& k : localClip) {
        b.left = std::min(b.left, k.left);
        b.top = std::min(b.top, k.top);
        b.right = std::max(b.right, k.right);
        b.bottom = std::max(b.bottom, k.bottom);
      }
      r.box = b;
    }
  }
  TextLists& lists = Lists();
  std::vector<Char>& cs = lists.cs;
  std::vector<double>& adv = lists.adv;
  Split(text, count, cs);
  Advances(dc, *rf, cs, dx, adv);
  double total = Sum(adv);
  bool updateCp = dc.st.textAlign & TA_UPDATECP;
  POINT ref = updateCp ? dc.st.pos : POINT{x, y};
  double px = LtoDXf(dc.st, ref.x) + dc.origin.x, py = LtoDYf(dc.st, ref.y) + dc.origin.y;
  px = std::round(px);
  py = std::round(py);
  double ux = std::cos(rf->angle), uy = -std::sin(rf->angle);
  double vx = -uy, vy = ux;
  UINT ha = dc.st.textAlign & TA_CENTER, va = dc.st.textAlign & TA_BASELINE;
  double shift = ha == TA_CENTER ? -total / 2 : ha == TA_RIGHT ? -total : 0;
  double down = va == TA_BASELINE ? 0 : va == TA_BOTTOM ? -rf->descent : rf->ascent;
  // The baseline's start on the page.
  double ox = px + ux * shift + vx * down, oy = py + uy * shift + vy * down;
  if (updateCp) {
    // The current position moves past the text (right-aligned text moves it back).
    double move = ha == TA_RIGHT ? -total : ha == TA_CENTER ? 0 : total;
    double sxl = ScaleX(dc.st);
    if (ha != TA_CENTER) dc.st.pos.x += (LONG)std::lround(move * ux / sxl);
  }
  if (!canDraw) return TRUE;
  if (dc.st.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)))
    FillTextBox(r, ox, oy, ux, uy, total, rf->ascent, rf->descent, SolidInk(*r.s, dc.st.bkColor, R2_COPYPEN));
  Ink ink = SolidInk(*r.s, dc.st.textColor, R2_COPYPEN);
  double pos = 0;
  std::vector<uint8_t> window;
  // A glyph inside the one clip rectangle, in plain ink on 32-bit pixels
  // (nearly every text of a drawing), has its pixels set straight: a span
  // per run of a row would cost more than the pixels.
  const bool plainInk = !ink.none && !ink.pat && r.s->bpp == 32 && ink.rop2 == R2_COPYPEN && r.clip->size() == 1;
  // rowBits, when given, holds the rows of bits as masks.
  auto drawBits = [&](const uint8_t* bits, const uint64_t* rowBits, int w, int h, int gx, int gy) {
    if (plainInk) {
      const RECT& c = (*r.clip)[0];
      if (gx >= std::max<LONG>(c.left, r.box.left) && gy >= std::max<LONG>(c.top, r.box.top) &&
          (int64_t)gx + w <= std::min<LONG>(c.right, r.box.right) &&
          (int64_t)gy + h <= std::min<LONG>(c.bottom, r.box.bottom)) {
        if (rowBits) {
          const uint32_t raw = ink.raw;
          for (int yy = 0; yy < h; yy++) {
            uint32_t* out = reinterpret_cast<uint32_t*>(r.s->Row(gy + yy)) + gx;
            for (uint64_t m = rowBits[yy]; m; m &= m - 1) out[__builtin_ctzll(m)] = raw;
          }
          return;
        }
        for (int yy = 0; yy < h; yy++) {
          uint32_t* out = reinterpret_cast<uint32_t*>(r.s->Row(gy + yy)) + gx;
          const uint8_t* row = bits + (size_t)yy * w;
          for (int xx = 0; xx < w; xx++)
            if (row[xx]) out[xx] = ink.raw;
        }
        return;
      }
    }
    for (int yy = 0; yy < h; yy++) {
      int Y = gy + yy;
      if (Y < r.box.top || Y >= r.box.bottom) continue;
      const uint8_t* row = bits + (size_t)yy * w;
      int xx = 0;
      while (xx < w) {
        while (xx < w && !row[xx]) xx++;
        int start = xx;
        while (xx < w && row[xx]) xx++;
        if (xx > start) r.FillSpan(Y, gx + start, gx + xx, ink);
      }
    }
  };
  const Char* const chars = cs.data();
  const double* const advances = adv.data();
  const size_t n = cs.size();
  for (size_t i = 0; i < n; i++) {
    // Glyphs are measured from their outlines; only those that reach the
    // clip are rendered, and a huge one only where it lies inside it.
    const uint32_t cp = chars[i].cp;
    const Glyph& m = rf->GlyphFor(cp);
    double fx = ox + ux * pos, fy = oy + uy * pos;
    if (!(std::fabs(fx) < 1e12 && std::fabs(fy) < 1e12)) {
      pos += advances[i];
      continue;
    }
    int64_t penX = RoundHalfAway(fx), penY = RoundHalfAway(fy);
    pos += advances[i];
    int64_t bx0 = std::max<int64_t>(penX + m.left - 1, r.box.left),
            by0 = std::max<int64_t>(penY + m.top - 1, r.box.top);
    int64_t bx1 = std::min<int64_t>(penX + m.left + m.w + 1, r.box.right);
    int64_t by1 = std::min<int64_t>(penY + m.top + m.h + 1, r.box.bottom);
    if (m.w <= 0 || m.h <= 0 || bx0 >= bx1 || by0 >= by1) continue;
    if ((int64_t)m.w * m.h <= RealFont::kLargestKeptGlyph) {
      const Glyph& g = rf->InkFor(cp);
      drawBits(g.bits.data(), g.rowBits.empty() ? nullptr : g.rowBits.data(), g.w, g.h, (int)penX + g.left,
               (int)penY + g.top);
    } else if (rf->RenderWindow(cp, (int)(bx0 - penX), (int)(by0 - penY), (int)(bx1 - penX), (int)(by1 - penY),
                                window)) {
      drawBits(window.data(), nullptr, (int)(bx1 - bx0), (int)(by1 - by0), (int)bx0, (int)by0);
    }
  }
  const LOGFONTA& lf = dc.st.font ? dc.st.font->lf : LOGFONTA{};
  if (lf.lfUnderline)
    FillTextBox(r, ox, oy, ux, uy, total, -(rf->underlinePos - 1.0), rf->underlinePos - 1.0 + rf->underlineThick, ink);
  if (lf.lfStrikeOut)
    FillTextBox(r, ox, oy, ux, uy, total, rf->strikePos, -(rf->strikePos - (double)rf->underlineThick), ink);
  return TRUE;
}

// Width in logical units of text without spacing array.
int ExtentX(DCObj& dc, RealFont& rf, const char* text, int count) {
  TextLists& lists = Lists();
  Split(text, count, lists.cs);
  Advances(dc, rf, lists.cs, nullptr, lists.adv);
  return ToLogicalX(dc.st, Sum(lists.adv));
}

}  // namespace

BOOL ExecuteText(DCObj& dc, const Call& c) {
  if (c.op != Op::ExtTextOut) return FALSE;
  return DrawText(dc, c.a[0], c.a[1], c.flags, c.rect, c.text ? c.text : "", c.len, c.dx);
}

}  // namespace gdi_impl

using namespace gdi_impl;

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  auto dc = DCOf(h);
  if (!dc || (count > 0 && !text) || count > (1u << 24)) return FALSE;
  if (dc->recorder) {
    Call c{Op::ExtTextOut};
    c.a[0] = x;
    c.a[1] = y;
    c.flags = options;
    c.rect = rect;
    c.text = text;
    c.len = (int)count;
    c.dx = dx;
    return dc->recorder->Record(*dc, c);
  }
  return DrawText(*dc, x, y, options, rect, text ? text : "", (int)count, dx);
}

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutA(h, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int count, LPSIZE size) {
  auto dc = DCOf(h);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  RealFont* rf = Realize(*dc);
  if (!rf) return FALSE;
  size->cx = count ? ExtentX(*dc, *rf, text, count) : 0;
  size->cy = ToLogicalY(dc->st, rf->ascent + rf->descent);
  return TRUE;
}

BOOL GetTextExtentPointA(HDC h, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32A(h, text, count, size);
}

BOOL GetTextExtentExPointA(HDC h, LPCSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  auto dc = DCOf(h);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  RealFont* rf = Realize(*dc);
  if (!rf) return FALSE;
  TextLists& lists = Lists();
  std::vector<Char>& cs = lists.cs;
  std::vector<double>& adv = lists.adv;
  Split(text, count, cs);
  Advances(*dc, *rf, cs, nullptr, adv);
  double sum = 0;
  int fitted = 0;
  bool stopped = false;
  for (size_t i = 0; i < cs.size(); i++) {
    sum += adv[i];
    int ext = ToLogicalX(dc->st, sum);
    for (int k = 0; k < cs[i].bytes; k++)
      if (dx) dx[cs[i].offset + k] = ext;
    if (!stopped && (maxExtent < 0 || ext <= maxExtent))
      fitted += cs[i].bytes;
    else
      stopped = true;
  }
  if (fit) *fit = fitted;
  size->cx = ToLogicalX(dc->st, sum);
  size->cy = ToLogicalY(dc->st, rf->ascent + rf->descent);
  return TRUE;
}

namespace {

uint32_t CodeToPoint(UINT code) {
  unsigned char b[2];
  int n;
  if (code > 0xFF) {
    b[0] = (unsigned char)(code >> 8);
    b[1] = (unsigned char)code;
    return DecodeSjis(b, 2, &n);
  }
  b[0] = (unsigned char)code;
  return DecodeSjis(b, 1, &n);
}

}  // namespace

BOOL GetCharWidth32A(HDC h, UINT first, UINT last, LPINT widths) {
  auto dc = DCOf(h);
  if (!dc || !widths || last < first || last - first > 65535) return FALSE;
  RealFont* rf = Realize(*dc);
  if (!rf) return FALSE;
  for (UINT c = first; c <= last; c++) widths[c - first] = ToLogicalX(dc->st, rf->Advance(CodeToPoint(c)));
  return TRUE;
}

BOOL GetCharWidthA(HDC h, UINT first, UINT last, LPINT widths) { return GetCharWidth32A(h, first, last, widths); }

BOOL GetCharABCWidthsA(HDC h, UINT first, UINT last, ABC* abc) {
  auto dc = DCOf(h);
  if (!dc || !abc || last < first || last - first > 65535) return FALSE;
  RealFont* rf = Realize(*dc);
  if (!rf) return FALSE;
  for (UINT c = first; c <= last; c++) {
    const Glyph& g = rf->InkFor(CodeToPoint(c));
    int a = g.w ? g.left : 0, b = g.w, adv = g.advance;
    abc[c - first] = ABC{ToLogicalX(dc->st, a), (UINT)ToLogicalX(dc->st, b), ToLogicalX(dc->st, adv - a - b)};
  }
  return TRUE;
}

namespace {

// Lays out text with tabs: each run between tabs starts at the next tab stop
// (stops in logical units from the tab origin; a single stop repeats; none
// means every eight average characters; a negative stop right-aligns).
LONG Tabbed(HDC h, DCObj& dc, int x, int y, const char* text, int count, int nTabs, const INT* stops, int origin,
            bool draw) {
  RealFont* rf = Realize(dc);
  if (!rf) return 0;
  TEXTMETRICA tm;
  TextMetricsFor(dc, &tm);
  int every = 8 * std::max<LONG>(1, tm.tmAveCharWidth);
  if (nTabs == 1 && stops && stops[0] > 0) every = stops[0];
  auto nextStop = [&](int at, bool& right) {
    right = false;
    if (nTabs > 1 && stops) {
      for (int i = 0; i < nTabs; i++) {
        int s = std::abs(stops[i]) + origin;
        if (s > at) {
          right = stops[i] < 0;
          return s;
        }
      }
    }
    int rel = at - origin;
    return origin + (rel / every + 1) * every;
  };
  int pos = x;
  int i = 0;
  const unsigned char* p = (const unsigned char*)text;
  while (i <= count) {
    int j = i;
    while (j < count && p[j] != '\t') {
      int n;
      DecodeSjis(p + j, count - j, &n);
      j += n;
    }
    int w = ExtentX(dc, *rf, text + i, j - i);
    bool right = false;
    int start = pos;
    if (j < count) {
      // The run before this tab ends here; the next run starts at the tab stop.
    }
    if (draw && j > i) {
      UINT keep = dc.st.textAlign;
      dc.st.textAlign = (keep & TA_BASELINE);
      ExtTextOutA(h, start, y, 0, nullptr, text + i, (UINT)(j - i), nullptr);
      dc.st.textAlign = keep;
    }
    pos = start + w;
    if (j >= count) break;
    int stop = nextStop(pos, right);
    if (right) {
      // The following run ends at the stop.
      int k = j + 1;
      while (k < count && p[k] != '\t') {
        int n;
        DecodeSjis(p + k, count - k, &n);
        k += n;
      }
      int w2 = ExtentX(dc, *rf, text + j + 1, k - j - 1);
      pos = std::max(pos, stop - w2);
    } else {
      pos = stop;
    }
    i = j + 1;
  }
  return MAKELONG(pos - x, tm.tmHeight);
}

}  // namespace

LONG TabbedTextOutA(HDC h, int x, int y, LPCSTR text, int count, int nTabs, const INT* stops, int origin) {
  auto dc = DCOf(h);
  if (!dc || count < 0 || (count > 0 && !text)) return 0;
  if (count == 0) return 0;
  return Tabbed(h, *dc, x, y, text, count, nTabs, stops, origin, true);
}

DWORD GetTabbedTextExtentA(HDC h, LPCSTR text, int count, int nTabs, const INT* stops) {
  auto dc = DCOf(h);
  if (!dc || count < 0 || (count > 0 && !text)) return 0;
  return (DWORD)Tabbed(h, *dc, 0, 0, text ? text : "", count, nTabs, stops, 0, false);
}

namespace {

struct Line {
  std::string text;
  int prefixAt = -1;  // byte of the character to underline
};

// Removes '&' prefixes ("&&" stands for one '&'). The system's dialog
// templates mark an access key as 0x1E, the key letter, 0x1F ("OK(\x1EY\x1Fﾊ)"
// reads "OK(Yﾊ)" with the Y underlined): the marks are prefixes as well,
// never drawn as characters of their own.
Line StripPrefix(const std::string& s, bool prefix) {
  Line l;
  if (!prefix) {
    l.text = s;
    return l;
  }
  const unsigned char* p = (const unsigned char*)s.data();
  for (size_t i = 0; i < s.size();) {
    int n;
    DecodeSjis(p + i, (int)(s.size() - i), &n);
    if (n == 1 && p[i] == '&' && i + 1 < s.size()) {
      if (p[i + 1] == '&') {
        l.text += '&';
        i += 2;
        continue;
      }
      l.prefixAt = (int)l.text.size();
      i++;
      continue;
    }
    if (n == 1 && (p[i] == 0x1E || p[i] == 0x1F)) {
      if (p[i] == 0x1E && i + 1 < s.size()) l.prefixAt = (int)l.text.size();
      i++;
      continue;
    }
    l.text.append(s, i, (size_t)n);
    i += (size_t)n;
  }
  return l;
}

std::string ExpandTabs(const std::string& s, int tabChars) {
  std::string out;
  int col = 0;
  const unsigned char* p = (const unsigned char*)s.data();
  for (size_t i = 0; i < s.size();) {
    int n;
    DecodeSjis(p + i, (int)(s.size() - i), &n);
    if (p[i] == '\t') {
      int k = tabChars - col % tabChars;
      out.append((size_t)k, ' ');
      col += k;
    } else {
      out.append(s, i, (size_t)n);
      col += n;
    }
    i += (size_t)n;
  }
  return out;
}

int DrawTextImpl(HDC h, DCObj& dc, const char* text, int count, RECT* rc, UINT fmt, int tabChars, int lm, int rm) {
  RealFont* rf = Realize(dc);
  if (!rf) return 0;
  TEXTMETRICA tm;
  TextMetricsFor(dc, &tm);
  int lineH = tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  std::string all(text, (size_t)count);
  if (fmt & DT_EXPANDTABS) all = ExpandTabs(all, tabChars);
  int left = rc->left + lm, right = rc->right - rm;
  int width = right - left;
  bool prefix = !(fmt & DT_NOPREFIX);
  std::vector<Line> lines;
  // Hard breaks first, unless one line was asked for.
  std::vector<std::string> paras;
  if (fmt & DT_SINGLELINE) {
    std::string one;
    for (char c : all)
      if (c != '\r' && c != '\n') one += c;
    paras.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); i++) {
      char c = all[i];
      if (c == '\r' || c == '\n') {
        paras.push_back(cur);
        cur.clear();
        if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') i++;
      } else {
        cur += c;
      }
    }
    paras.push_back(cur);
  }
  for (const std::string& para : paras) {
    if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
      lines.push_back(StripPrefix(para, prefix));
      continue;
    }
    // Break where the line gets too wide: after a space, or between double-byte characters.
    Line whole = StripPrefix(para, prefix);
    const std::string& s = whole.text;
    const unsigned char* p = (const unsigned char*)s.data();
    size_t start = 0;
    if (s.empty()) lines.push_back(Line{});
    while (start < s.size()) {
      size_t i = start, lastBreak = std::string::npos;
      while (i < s.size()) {
        int n;
        DecodeSjis(p + i, (int)(s.size() - i), &n);
        if (ExtentX(dc, *rf, s.data() + start, (int)(i + (size_t)n - start)) > width && i > start) break;
        if (p[i] == ' ')
          lastBreak = i + 1;
        else if (n == 2)
          lastBreak = i;  // before a double-byte character
        i += (size_t)n;
        if (n == 2) lastBreak = i;
      }
      size_t end = i;
      if (i < s.size() && lastBreak != std::string::npos && lastBreak > start) end = lastBreak;
      Line l;
      l.text = s.substr(start, end - start);
      while (!l.text.empty() && l.text.back() == ' ') l.text.pop_back();
      if (whole.prefixAt >= (int)start && whole.prefixAt < (int)end) l.prefixAt = whole.prefixAt - (int)start;
      lines.push_back(l);
      start = end;
      while (start < s.size() && s[start] == ' ') start++;
    }
  }
  int total = lineH * (int)lines.size();
  int maxW = 0;
  for (const Line& l : lines) maxW = std::max(maxW, ExtentX(dc, *rf, l.text.data(), (int)l.text.size()));
  if (fmt & DT_CALCRECT) {
    if (!(fmt & DT_WORDBREAK) || maxW > width) rc->right = rc->left + lm + maxW + rm;
    rc->bottom = rc->top + total;
    return total;
  }
  int y = rc->top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER)
      y = rc->top + (rc->bottom - rc->top - lineH) / 2;
    else if (fmt & DT_BOTTOM)
      y = rc->bottom - lineH;
  }
  UINT keepAlign = dc.st.textAlign;
  dc.st.textAlign = TA_LEFT | TA_TOP;
  UINT opts = (fmt & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const Line& l : lines) {
    int w = ExtentX(dc, *rf, l.text.data(), (int)l.text.size());
    int x = left;
    if (fmt & DT_CENTER)
      x = left + (width - w) / 2;
    else if (fmt & DT_RIGHT)
      x = right - w;
    ExtTextOutA(h, x, y, opts, rc, l.text.data(), (UINT)l.text.size(), nullptr);
    if (l.prefixAt >= 0 && l.prefixAt < (int)l.text.size()) {
      int ux = x + ExtentX(dc, *rf, l.text.data(), l.prefixAt);
      int n;
      DecodeSjis((const unsigned char*)l.text.data() + l.prefixAt, (int)l.text.size() - l.prefixAt, &n);
      int uw = ExtentX(dc, *rf, l.text.data() + l.prefixAt, n);
      HBRUSH b = CreateSolidBrush(dc.st.textColor);
      RECT u{ux, y + tm.tmAscent + 1, ux + uw, y + tm.tmAscent + 2};
      FillRect(h, &u, b);
      DeleteObject(b);
    }
    y += lineH;
  }
  dc.st.textAlign = keepAlign;
  if (fmt & DT_SINGLELINE && (fmt & (DT_VCENTER | DT_BOTTOM))) return y - rc->top;
  return total;
}

}  // namespace

int DrawTextA(HDC h, LPCSTR text, int count, LPRECT rc, UINT fmt) {
  auto dc = DCOf(h);
  if (!dc || !rc || !text) return 0;
  if (count < 0) count = (int)std::strlen(text);
  TEXTMETRICA tm;
  int tab = 8;
  if ((fmt & DT_TABSTOP) && TextMetricsFor(*dc, &tm)) tab = (int)((fmt >> 8) & 0xFF);
  if (tab <= 0) tab = 8;
  return DrawTextImpl(h, *dc, text, count, rc, fmt & ((fmt & DT_TABSTOP) ? 0xFFFF00FFu : 0xFFFFFFFFu), tab, 0, 0);
}

int DrawTextExA(HDC h, LPSTR text, int count, LPRECT rc, UINT fmt, DRAWTEXTPARAMS* params) {
  auto dc = DCOf(h);
  if (!dc || !rc || !text) return 0;
  if (count < 0) count = (int)std::strlen(text);
  int tab = 8, lm = 0, rm = 0;
  if (params) {
    if (params->iTabLength > 0) tab = params->iTabLength;
    lm = params->iLeftMargin;
    rm = params->iRightMargin;
    params->uiLengthDrawn = (UINT)count;
  }
  return DrawTextImpl(h, *dc, text, count, rc, fmt, tab, lm, rm);
}
