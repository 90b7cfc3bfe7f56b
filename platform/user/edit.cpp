// The edit control: single-line and multi-line (lines end in CR LF), a
// selection that never splits a double-byte character, the length limit,
// read-only, number-only and password fields, undo of the last change, the
// clipboard, and the change, update, focus and limit notifications.
#include <algorithm>
#include <cstring>

#include "platform/base/sjis.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

// The state of one edit control; the text itself is kept in the Window and the switches
// (multi-line, read-only, number) in its style bits. A pointer to this goes stale when a message
// sent out destroys the window, so code that goes on after such a call asks IsWindow and fetches
// it again with ED.
struct Edit : ControlState {
  // Byte offsets into the text, not character counts. The anchor is the end that stays put while a
  // selection grows and may lie after the caret; both equal means nothing is selected.
  size_t anchor = 0, caret = 0;
  // In bytes, so a double-byte character counts as two. It holds back what Replace puts in;
  // WM_SETTEXT does not look at it.
  size_t limit = 30000;
  unsigned char lead = 0;  // first byte of a double-byte character typed as two WM_CHARs
  bool modified = false;
  char password = 0;
  // Zero-based index of the line painted at the top of a multi-line field; xOffset is how many
  // pixels the text is shifted to the left.
  int firstLine = 0;
  int xOffset = 0;
  bool focused = false;
  bool tracking = false;
  bool canUndo = false;
  // The whole text from before the last undoable change, with the selection of that moment.
  // EM_UNDO swaps it with the current text.
  std::string undoText;
  size_t undoAnchor = 0, undoCaret = 0;
  int leftMargin = 1, rightMargin = 1;
  // The line starts of the text, worked out when first asked for after the
  // text changed (every change comes through this control) and kept, so
  // that scrolling, painting and the line messages of a long text read them
  // in place of a scan of the whole text each.
  std::vector<size_t> starts;
  // The kept starts hold for one text and one mode. Code that stores a new text clears
  // startsKnown, since a change that keeps the length would not show in startsSize.
  bool startsKnown = false, startsMulti = false;
  size_t startsSize = 0;
  // The height of a line in the font it was measured for: the font's
  // metrics are asked again only when the control is given another font.
  HGDIOBJ heightFont = nullptr;
  int height = 0;
};

Edit* ED(HWND h) { return StateOf<Edit>(h); }
bool Multi(HWND h) { return (StyleOf(h) & ES_MULTILINE) != 0; }

void Notify(HWND h, int code) { NotifyParent(h, code); }

// The text itself, not a copy: valid until the text changes.
const std::string& TextOf(HWND h) {
  static const std::string none;
  Window* w = Find(h);
  return w ? w->text : none;
}

size_t LineOf(const std::vector<size_t>& starts, size_t pos) {
  auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  return static_cast<size_t>(it - starts.begin()) - 1;
}

// Positions never fall inside a double-byte character. A line starts on a
// character, so the walk starts at the line's start (starts: the text's).
size_t Snap(const std::string& s, const std::vector<size_t>& starts, size_t pos) {
  if (pos >= s.size()) return s.size();
  size_t i = starts[LineOf(starts, pos)];
  while (i < pos) {
    size_t l = sjis::CharLen(s.c_str() + i);
    // With a double-byte character at bytes 1 and 2, position 2 stops the walk at 1, since 1 + 2
    // is beyond 2. A length of 0 would keep the loop from advancing, so it ends it too.
    if (l == 0 || i + l > pos) break;
    i += l;
  }
  return i;
}

// The start of the character before pos. A trail byte can have a lead byte's value, so stepping
// back from pos cannot tell where a character starts; the walk goes forward from the line's start.
// Looking up pos - 1 makes a position at a line's start search the line before: in "ab\r\ncd", 4
// goes to 3 and then, over the pair, to 2.
size_t PrevChar(const std::string& s, const std::vector<size_t>& starts, size_t pos) {
  if (pos == 0) return 0;
  size_t i = starts[LineOf(starts, pos - 1)], prev = i;
  while (i < pos) {
    prev = i;
    size_t l = sjis::CharLen(s.c_str() + i);
    if (l == 0) break;
    i += l;
  }
  // Step over a CR LF pair as one.
  if (prev > 0 && prev + 1 == pos && s[prev] == '\n' && s[prev - 1] == '\r') --prev;
  return prev;
}

// Expects pos on the start of a character. CR LF is stepped over as one, and at least one byte is
// taken, so loops built on this move on even where CharLen gives 0.
size_t NextChar(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  if (s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n') return pos + 2;
  return pos + std::max<size_t>(1, sjis::CharLen(s.c_str() + pos));
}

// Line starts: a line ends at CR LF (or a lone LF) in a multi-line edit,
// where the LF is no trail byte. Whether it is one shows in the run of
// lead-range bytes just before it: the run starts on a character (the byte
// before it, being no lead, ends one), so an odd run ends in a lead byte
// that takes the LF. The text is searched for LFs alone.
std::vector<size_t> Lines(HWND h, const std::string& s) {
  // The first line starts at 0 even in an empty text, so the list has at least one entry, and a
  // single-line edit is one line to the code that works with lines.
  std::vector<size_t> starts{0};
  if (!Multi(h)) return starts;
  const char* p = s.data();
  const size_t n = s.size();
  for (size_t from = 0; from < n;) {
    const void* hit = std::memchr(p + from, '\n', n - from);
    if (!hit) break;
    const size_t q = static_cast<size_t>(static_cast<const char*>(hit) - p);
    // For the bytes 81 0A the run is 1, so the LF is the second half of a character; for 81 81 0A
    // it is 2, a complete character, and the LF ends the line.
    size_t run = 0;
    while (run < q && sjis::IsLead(p[q - 1 - run])) ++run;
    if (run % 2 == 0) starts.push_back(q + 1);
    from = q + 1;
  }
  return starts;
}

// The line starts of the control's current text, worked out once for it.
const std::vector<size_t>& LinesOf(HWND h, Edit* e) {
  const std::string& s = TextOf(h);
  const bool multi = Multi(h);
  // The mode is compared too, because the same text has other line starts when the multi-line
  // style changes. The reference handed out is to the kept list, which the next recount
  // overwrites.
  if (!e->startsKnown || e->startsMulti != multi || e->startsSize != s.size()) {
    e->starts = Lines(h, s);
    e->startsKnown = true;
    e->startsMulti = multi;
    e->startsSize = s.size();
  }
  return e->starts;
}

size_t LineEnd(const std::string& s, const std::vector<size_t>& starts, size_t line) {
  if (line + 1 >= starts.size()) return s.size();
  size_t e = starts[line + 1];
  if (e >= 1 && s[e - 1] == '\n') --e;
  if (e >= 1 && s[e - 1] == '\r') --e;
  return e;
}

// What the line shows: the password character for each character of it.
std::string Shown(const Edit* e, const std::string& s) {
  if (!e->password) return s;
  std::string out;
  // One mark for each character, not each byte: a double-byte character followed by a letter shows
  // as two marks. Widths are measured on this string as well, so the caret and the mouse agree
  // with what is painted.
  for (size_t i = 0; i < s.size(); i += std::max<size_t>(1, sjis::CharLen(s.c_str() + i))) out += e->password;
  return out;
}

// Holds the window's DC with its font selected for as long as several widths are needed. The
// destructor puts the former font back before it releases the DC.
struct Measure {
  HWND h;
  HDC dc;
  HGDIOBJ old;
  explicit Measure(HWND w) : h(w), dc(GetDC(w)), old(dc ? SelectWindowFont(w, dc) : nullptr) {}
  ~Measure() {
    if (dc && old) SelectObject(dc, old);
    if (dc) ReleaseDC(h, dc);
  }
  int Width(const std::string& t) {
    // An empty string is 0 wide; without a DC the width is estimated at 6 pixels a byte.
    if (!dc || t.empty()) return static_cast<int>(t.size()) * 6;
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    return sz.cx;
  }
};

// The x of a position within its line, from the line's text start.
int XOf(HWND h, const Edit* e, const std::string& s, size_t lineStart, size_t pos) {
  Measure m(h);
  return m.Width(Shown(e, s.substr(lineStart, pos - lineStart)));
}

// The position nearest to x within [start, end).
size_t PosAtX(HWND h, const Edit* e, const std::string& s, size_t start, size_t end, int x) {
  Measure m(h);
  size_t best = start;
  int prevW = 0;
  for (size_t i = start; i < end;) {
    size_t n = NextChar(s, i);
    if (n > end) n = end;
    // The whole stretch from the line's start is measured each time, not single characters, so the
    // sums match the text as it is drawn in one piece.
    int w = m.Width(Shown(e, s.substr(start, n - start)));
    // The middle of a character decides. With characters 8 wide, x = 11 passes the first middle
    // (4) but not the second (12), so the position is before the second character; x = 13 goes
    // after it. Beyond the last middle the end is returned.
    if (x < (prevW + w) / 2) return i;
    best = n;
    prevW = w;
    i = n;
  }
  return best;
}

// The client x where a line's text begins. Alignment applies while the line is narrower than the
// room: with a client width of 100, margins of 1 and a line of 40, the room is 98 and a centred
// line starts at 30, a right-aligned one at 59. A wider line starts at the margin, moved by the
// horizontal scroll.
int TextLeft(HWND h, const Edit* e, int lineWidth) {
  RECT c;
  GetClientRect(h, &c);
  int room = c.right - e->leftMargin - e->rightMargin;
  DWORD s = StyleOf(h);
  if (lineWidth < room) {
    if (s & ES_CENTER) return e->leftMargin + (room - lineWidth) / 2;
    if (s & ES_RIGHT) return e->leftMargin + room - lineWidth;
  }
  return e->leftMargin - e->xOffset;
}

int LineHeightOf(HWND h, Edit* e) {
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(h, WM_GETFONT, 0, 0));
  // A height of 0 means not measured yet; WM_SETFONT sets it so.
  if (!e->height || e->heightFont != font) {
    e->height = LineHeight(h);
    e->heightFont = font;
  }
  return e->height;
}

int VisibleLines(HWND h, Edit* e) {
  RECT c;
  GetClientRect(h, &c);
  // Counts whole lines: 50 pixels at a height of 16 give 3. At least 1, so that a very low window
  // still scrolls and pages by something.
  return std::max(1, static_cast<int>(c.bottom) / LineHeightOf(h, e));
}

// A multi-line field's own vertical bar shows its lines (disabled when all fit).
void UpdateBar(HWND h, Edit* e) {
  Window* w = Find(h);
  if (!w || !Multi(h) || !(w->style & WS_VSCROLL)) return;
  int lines = static_cast<int>(LinesOf(h, e).size());
  SCROLLINFO si{sizeof si,
                SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                0,
                std::max(0, lines - 1),
                static_cast<UINT>(VisibleLines(h, e)),
                e->firstLine,
                0};
  SetScrollInfo(h, SB_VERT, &si, FALSE);
  int page = static_cast<int>(si.nPage);
  // Five lines on a page of five leave nothing to scroll, so the bar is disabled; a sixth enables
  // it.
  EnableScrollBar(h, SB_VERT, lines > page ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

// The caret stays in view.
void ScrollToCaret(HWND h, Edit* e) {
  const std::string& s = TextOf(h);
  const std::vector<size_t>& starts = LinesOf(h, e);
  size_t line = LineOf(starts, e->caret);
  int before = e->firstLine, beforeX = e->xOffset;
  if (Multi(h)) {
    int vis = VisibleLines(h, e);
    if (static_cast<int>(line) < e->firstLine) e->firstLine = static_cast<int>(line);
    if (static_cast<int>(line) >= e->firstLine + vis) e->firstLine = static_cast<int>(line) - vis + 1;
  }
  RECT c;
  GetClientRect(h, &c);
  int room = std::max(1, static_cast<int>(c.right) - e->leftMargin - e->rightMargin);
  int x = XOf(h, e, s, starts[line], e->caret);
  // Sideways the view jumps by a third of the room beyond the caret, so that it does not scroll
  // again at each character. With a room of 90 and offset 0, a caret at 100 gives offset 40 and
  // stands 60 pixels in.
  if (x < e->xOffset) e->xOffset = std::max(0, x - room / 3);
  if (x > e->xOffset + room) e->xOffset = x - room + room / 3;
  UpdateBar(h, e);
  if (e->firstLine != before) Notify(h, EN_VSCROLL);
  if (e->xOffset != beforeX) Notify(h, EN_HSCROLL);
}

// Takes any two offsets: Snap brings those beyond the text to its end and those inside a character
// to its start. The order of anchor and caret is kept, so a later Shift move extends from the
// right end.
void Select(HWND h, Edit* e, size_t anchor, size_t caret) {
  const std::string& s = TextOf(h);
  const std::vector<size_t>& starts = LinesOf(h, e);
  e->anchor = Snap(s, starts, anchor);
  e->caret = Snap(s, starts, caret);
  ScrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
}

// Puts `with` in place of the selection; typing, pasting and deleting (with an empty string) go
// through here. Callers check ES_READONLY themselves where it applies. It works on a copy of the
// text, since TextOf's own changes when the new one is stored.
void Replace(HWND h, const std::string& with, bool notify, bool undoable = true) {
  Edit* e = ED(h);
  std::string s = TextOf(h);
  const std::vector<size_t>& starts = LinesOf(h, e);
  size_t a = Snap(s, starts, std::min(e->anchor, e->caret)), b = Snap(s, starts, std::max(e->anchor, e->caret));
  std::string add = with;
  if (!Multi(h)) {
    // A single line takes the first line of what is put in.
    size_t brk = add.find_first_of("\r\n");
    if (brk != std::string::npos) add.resize(brk);
  }
  size_t keep = s.size() - (b - a);
  // With a limit of 10, 8 bytes of text and 3 of them selected, 5 stay and 5 may come in. A text
  // already beyond the limit leaves no room; the test keeps the unsigned difference from wrapping.
  size_t room = e->limit > keep ? e->limit - keep : 0;
  bool cut = add.size() > room;
  // May end a byte short of the room, so that no half of a double-byte character is put in.
  if (cut) add.resize(sjis::CutLength(add.c_str(), room));
  // Nothing to insert and nothing selected: returning here leaves the text, the modified flag and
  // the stored undo as they were.
  if (add.empty() && a == b) {
    if (cut) Notify(h, EN_MAXTEXT);
    return;
  }
  if (undoable) {
    e->undoText = s;
    e->undoAnchor = e->anchor;
    e->undoCaret = e->caret;
    e->canUndo = true;
  }
  s.replace(a, b - a, add);
  // Called directly, not sent as a message: the control's own WM_SETTEXT case would put the caret
  // at 0 and drop the undo just stored.
  DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
  e = ED(h);
  // Must come before ScrollToCaret, which reads the line starts and would place the new caret by
  // those of the old text.
  e->startsKnown = false;
  e->anchor = e->caret = a + add.size();
  e->modified = true;
  ScrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  if (notify) {
    Notify(h, EN_UPDATE);
    // The parent may destroy the control while it handles EN_UPDATE, so the window is asked for
    // again before each further notification.
    if (IsWindow(h)) Notify(h, EN_CHANGE);
  }
  if (cut && IsWindow(h)) Notify(h, EN_MAXTEXT);
}

void Copy(HWND h, Edit* e) {
  if (e->password) return;  // a password is never copied out
  const std::string& s = TextOf(h);
  size_t a = std::min(e->anchor, e->caret), b = std::max(e->anchor, e->caret);
  if (b > s.size()) b = s.size();
  if (a >= b) return;
  const std::string part = s.substr(a, b - a);
  if (!OpenClipboard(h)) return;
  EmptyClipboard();
  // One byte more for the NUL that ends CF_TEXT. The block is not freed here, because after
  // SetClipboardData it belongs to the clipboard.
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, b - a + 1)) {
    if (char* p = static_cast<char*>(GlobalLock(mem))) {
      std::memcpy(p, part.data(), b - a);
      p[b - a] = 0;
      GlobalUnlock(mem);
      SetClipboardData(CF_TEXT, mem);
    }
  }
  CloseClipboard();
}

// The selection a person made is offered as PRIMARY (never a password's).
void OfferSelected(HWND h, Edit* e) {
  if (e->password || e->anchor == e->caret) return;
  const std::string& s = TextOf(h);
  size_t a = std::min(e->anchor, e->caret), b = std::min(std::max(e->anchor, e->caret), s.size());
  if (a < b) OfferPrimary(s.substr(a, b - a));
}

void Paste(HWND h) {
  if (StyleOf(h) & ES_READONLY) return;
  if (!OpenClipboard(h)) return;
  std::string t;
  if (HANDLE mem = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
      size_t n = GlobalSize(mem);
      // The search for the NUL stops at the block's size, as the data may come without one.
      t.assign(p, strnlen(p, n));
      GlobalUnlock(mem);
    }
  }
  // Closed before Replace, whose notifications run the parent's code while the clipboard would
  // otherwise still be held open.
  CloseClipboard();
  // A number field takes all of the text or none: "12a" pastes nothing, not 12.
  if (StyleOf(h) & ES_NUMBER) {
    for (char c : t)
      if (c < '0' || c > '9') return;
  }
  Replace(h, t, true);
}

void PaintEdit(HWND h, Edit* e) {
  Paint p(h);
  if (!p.dc) return;
  DWORD s = StyleOf(h);
  bool enabled = IsWindowEnabled(h) != FALSE;
  // A disabled or read-only field asks its parent for the colours of a static control.
  UINT colorMsg = (!enabled || (s & ES_READONLY)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH bg = ControlBrush(h, p.dc, colorMsg);
  COLORREF fg = enabled ? GetTextColor(p.dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(p.dc, &p.client, bg);
  const std::string& text = TextOf(h);
  const std::vector<size_t>& starts = LinesOf(h, e);
  int lh = LineHeightOf(h, e);
  Measure m(h);
  size_t a = std::min(e->anchor, e->caret), b = std::max(e->anchor, e->caret);
  bool showSel = a != b && (e->focused || (s & ES_NOHIDESEL));
  int y = Multi(h) ? 0 : std::max(0, (static_cast<int>(p.client.bottom) - lh) / 2);
  for (size_t line = static_cast<size_t>(std::max(0, e->firstLine)); line < starts.size(); ++line) {
    if (y >= p.client.bottom) break;
    size_t ls = starts[line], le = LineEnd(text, starts, line);
    std::string shown = Shown(e, text.substr(ls, le - ls));
    int left = TextLeft(h, e, m.Width(shown));
    SetTextColor(p.dc, fg);
    TextOutA(p.dc, left, y, shown.c_str(), static_cast<int>(shown.size()));
    if (showSel && b > ls && a < le + (line + 1 < starts.size() ? 1 : 0)) {
      size_t sa = std::max(a, ls), sb = std::min(b, le);
      int x0 = left + m.Width(Shown(e, text.substr(ls, sa - ls)));
      int x1 = left + m.Width(Shown(e, text.substr(ls, sb - ls)));
      if (sb < b && sb == le) x1 += 4;  // the selected line break
      RECT sr{x0, y, x1, y + lh};
      FillSolid(p.dc, sr, GetSysColor(COLOR_HIGHLIGHT));
      std::string part = Shown(e, text.substr(sa, sb - sa));
      SetTextColor(p.dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOutA(p.dc, x0, y, part.c_str(), static_cast<int>(part.size()));
    }
    // The caret is painted as part of the text, while the field has the focus and nothing is
    // selected, so moving it needs a repaint.
    if (e->focused && a == b && LineOf(starts, e->caret) == line) {
      int x = left + m.Width(Shown(e, text.substr(ls, e->caret - ls)));
      VLine(p.dc, x, y, y + lh, GetSysColor(COLOR_WINDOWTEXT));
    }
    y += lh;
  }
  SetTextColor(p.dc, fg);
}

void MoveCaret(HWND h, Edit* e, size_t to, bool extend) { Select(h, e, extend ? e->anchor : to, to); }

void KeyDown(HWND h, Edit* e, WPARAM vk) {
  // The text and its lines stay as they are until the one change or move
  // each key makes, at its end.
  const std::string& s = TextOf(h);
  const std::vector<size_t>& starts = LinesOf(h, e);
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0, control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  size_t caret = Snap(s, starts, e->caret);
  size_t line = LineOf(starts, caret);
  switch (vk) {
    case VK_LEFT:
      // Without Shift an existing selection collapses to its near end: with 2 to 5 selected, Left
      // goes to 2 and Right to 5, with no further step.
      MoveCaret(h, e, shift || e->anchor == e->caret ? PrevChar(s, starts, caret) : std::min(e->anchor, caret), shift);
      return;
    case VK_RIGHT:
      MoveCaret(h, e, shift || e->anchor == e->caret ? NextChar(s, caret) : std::max(e->anchor, caret), shift);
      return;
    case VK_HOME: MoveCaret(h, e, control ? 0 : starts[line], shift); return;
    case VK_END: MoveCaret(h, e, control ? s.size() : LineEnd(s, starts, line), shift); return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!Multi(h)) {
        if (vk == VK_UP) MoveCaret(h, e, PrevChar(s, starts, caret), shift);
        if (vk == VK_DOWN) MoveCaret(h, e, NextChar(s, caret), shift);
        return;
      }
      // A page moves one line less than is visible, so one line of the old view stays as a guide:
      // 5 visible lines move by 4.
      int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines(h, e) - 1);
      long long to = static_cast<long long>(line) + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
      to = std::max(0LL, std::min<long long>(to, static_cast<long long>(starts.size()) - 1));
      // The column is kept in pixels, not bytes, and taken anew from the caret at each key, so
      // passing through a short line loses the wider column.
      int x = XOf(h, e, s, starts[line], caret);
      size_t t = static_cast<size_t>(to);
      MoveCaret(h, e, PosAtX(h, e, s, starts[t], LineEnd(s, starts, t), x), shift);
      return;
    }
    case VK_DELETE: {
      if (StyleOf(h) & ES_READONLY) return;
      if (shift && e->anchor != e->caret) {
        Copy(h, e);
        Replace(h, "", true);
        return;
      }
      // With no selection the next character (CR LF as one) is selected first, and Replace then
      // removes it. At the end of the text nothing is selected and Replace returns without a
      // change.
      if (e->anchor == e->caret && caret < s.size()) e->caret = NextChar(s, caret);
      Replace(h, "", true);
      return;
    }
    case VK_INSERT:
      if (control) Copy(h, e);
      if (shift) Paste(h);
      return;
  }
}

void CharTyped(HWND h, Edit* e, WPARAM wp) {
  unsigned char c = static_cast<unsigned char>(wp);
  DWORD s = StyleOf(h);
  // These codes come before the read-only test because selecting and copying work in a read-only
  // field. They cannot be a trail byte, which is 0x40 or more.
  switch (c) {
    case 1:  // Ctrl+A
      Select(h, e, 0, TextOf(h).size());
      OfferSelected(h, e);
      return;
    case 3: Copy(h, e); return;                          // Ctrl+C
    case 22: Paste(h); return;                           // Ctrl+V
    case 24:                                             // Ctrl+X
      if (s & ES_READONLY) return;
      Copy(h, e);
      // Copy does nothing for a password, so deleting here would lose text that the clipboard did
      // not get.
      if (!e->password) Replace(h, "", true);
      return;
    case 26: SendMessageA(h, EM_UNDO, 0, 0); return;  // Ctrl+Z
  }
  if (s & ES_READONLY) return;
  // A trail byte is taken before the tests below, which would misread it: 0x61 alone is "a" and
  // would be made upper case, and 0x81 would count as a new lead. A number field drops the
  // character once both bytes are in.
  if (e->lead) {
    char two[3] = {static_cast<char>(e->lead), static_cast<char>(c), 0};
    e->lead = 0;
    if (!(s & ES_NUMBER)) Replace(h, two, true);
    return;
  }
  if (sjis::IsLead(c)) {
    e->lead = c;
    return;
  }
  if (c == '\b') {
    const std::string& t = TextOf(h);
    const std::vector<size_t>& starts = LinesOf(h, e);
    if (e->anchor == e->caret) {
      if (e->caret == 0) return;
      // Selects the character before the caret for Replace to delete; a CR LF goes as one.
      e->anchor = PrevChar(t, starts, Snap(t, starts, e->caret));
    }
    Replace(h, "", true);
    return;
  }
  if (c == '\r' || c == '\n') {
    if (Multi(h)) Replace(h, "\r\n", true);
    return;
  }
  if (c < 0x20 && c != '\t') return;
  if (c == '\t' && !Multi(h)) return;
  if ((s & ES_NUMBER) && (c < '0' || c > '9')) {
    MessageBeep(0);
    return;
  }
  if ((s & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
  if ((s & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
  Replace(h, std::string(1, static_cast<char>(c)), true);
}

size_t PosFromPoint(HWND h, Edit* e, POINT p) {
  const std::string& s = TextOf(h);
  const std::vector<size_t>& starts = LinesOf(h, e);
  int lh = LineHeightOf(h, e);
  // Above the window the division would round -5 / 16 to 0 and stay on the first visible line; -1
  // gives the line before it, so a drag upwards scrolls. Beyond the first or last line the nearest
  // one is taken.
  long long line = Multi(h) ? e->firstLine + (p.y < 0 ? -1 : p.y / lh) : 0;
  line = std::max(0LL, std::min<long long>(line, static_cast<long long>(starts.size()) - 1));
  size_t l = static_cast<size_t>(line);
  size_t ls = starts[l], le = LineEnd(s, starts, l);
  Measure m(h);
  int left = TextLeft(h, e, m.Width(Shown(e, s.substr(ls, le - ls))));
  return PosAtX(h, e, s, ls, le, p.x - left);
}

}  // namespace

// The middle button pastes PRIMARY where it is pressed.
void PastePrimary(HWND h, Edit* e, POINT p) {
  if (StyleOf(h) & ES_READONLY) return;
  std::string t = PrimaryText();
  if (t.empty()) return;
  if (StyleOf(h) & ES_NUMBER) {
    for (char c : t)
      if (c < '0' || c > '9') return;
  }
  if (GetFocus() != h) {
    // The focus change sends messages to other windows, which may destroy this one.
    SetFocus(h);
    if (!IsWindow(h)) return;
    e = ED(h);
  }
  const size_t pos = PosFromPoint(h, e, p);
  // The selection is collapsed at the pressed point first, so the text is inserted there and does
  // not replace what was selected.
  Select(h, e, pos, pos);
  Replace(h, t, true);
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Edit* e = ED(h);
  if (!e) return 0;
  switch (msg) {
    case WM_CREATE:
      if (StyleOf(h) & ES_PASSWORD) e->password = '*';
      UpdateBar(h, e);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(h)) {
        code |= DLGC_WANTALLKEYS;
        // Enter presses the dialog's default button unless the edit keeps it; Escape and Tab are the dialog's.
        auto* m = reinterpret_cast<const MSG*>(lp);
        if (m && m->message == WM_KEYDOWN &&
            ((m->wParam == VK_RETURN && !(StyleOf(h) & ES_WANTRETURN)) || m->wParam == VK_ESCAPE ||
             m->wParam == VK_TAB))
          code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
      }
      // While its list is open, a combo's edit asks for Enter and Escape too, so that they reach
      // the list and not the dialog's buttons.
      if (IsComboEdit(h) && ComboDropped(GetParent(h))) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      e = ED(h);
      // Cleared before UpdateBar counts the lines of the new text.
      e->startsKnown = false;
      e->anchor = e->caret = 0;
      e->firstLine = 0;
      e->xOffset = 0;
      UpdateBar(h, e);
      e->modified = false;
      e->canUndo = false;
      // A lead byte still waiting must not join with the next byte typed into the new text.
      e->lead = 0;
      InvalidateRect(h, nullptr, TRUE);
      if (!Multi(h)) Notify(h, EN_CHANGE);
      return r;
    }
    case WM_SETFONT: e->height = 0; break;  // measured again in the new font
    case WM_CHAR: CharTyped(h, e, wp); return 0;
    case WM_SYSKEYDOWN:
      if (IsComboEdit(h) && (wp == VK_DOWN || wp == VK_UP)) return SendMessageA(GetParent(h), msg, wp, lp);
      break;
    case WM_KEYDOWN: {
      if (IsComboEdit(h)) {
        HWND combo = GetParent(h);
        bool dropped = ComboDropped(combo);
        // The combo handles the keys that move in or open its list; Enter and Escape go to it
        // while the list is open and stay with the edit otherwise.
        if (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT || wp == VK_F4 ||
            (dropped && (wp == VK_RETURN || wp == VK_ESCAPE)))
          return SendMessageA(combo, WM_KEYDOWN, wp, lp);
      }
      KeyDown(h, e, wp);
      // A selection made with Shift and the moving keys is offered as PRIMARY.
      if ((GetKeyState(VK_SHIFT) & 0x8000) && wp != VK_INSERT && wp != VK_DELETE && IsWindow(h))
        OfferSelected(h, ED(h));
      return 0;
    }
    case EM_GETSEL: {
      DWORD a = static_cast<DWORD>(std::min(e->anchor, e->caret)),
            b = static_cast<DWORD>(std::max(e->anchor, e->caret));
      if (wp) *reinterpret_cast<DWORD*>(wp) = a;
      if (lp) *reinterpret_cast<DWORD*>(lp) = b;
      // The result holds 16 bits of each position; beyond 65535 the full values come through the
      // two pointers.
      return MAKELONG(a, b);
    }
    case EM_SETSEL: {
      const std::string& s = TextOf(h);
      // Read as int, so that -1 counts as negative even where WPARAM has 64 bits. With 5 bytes of
      // text, 0 and -1 select 0 to 5.
      long long a = static_cast<int>(wp), b = static_cast<int>(lp);
      if (a < 0) {
        // -1 start: no selection, the caret stays.
        Select(h, e, e->caret, e->caret);
        return 0;
      }
      if (b < 0 || static_cast<size_t>(b) > s.size()) b = static_cast<long long>(s.size());
      if (static_cast<size_t>(a) > s.size()) a = static_cast<long long>(s.size());
      Select(h, e, static_cast<size_t>(a), static_cast<size_t>(b));
      return 0;
    }
    case EM_REPLACESEL: Replace(h, lp ? reinterpret_cast<const char*>(lp) : "", true, wp != 0); return 0;
    // 0 asks for the largest limit. A text already longer is not shortened; it just takes nothing
    // more.
    case EM_LIMITTEXT: e->limit = wp ? wp : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e->limit);
    case EM_SETREADONLY: {
      DWORD s = StyleOf(h);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(wp ? (s | ES_READONLY) : (s & ~ES_READONLY)));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY: return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY: e->modified = wp != 0; return 0;
    case EM_CANUNDO: return e->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
      if (!e->canUndo) return FALSE;
      // Undoing twice gives the change back, as the system's one-step undo does.
      std::string now = RawText(h);
      size_t na = e->anchor, nc = e->caret;
      std::string back = e->undoText;
      size_t ba = e->undoAnchor, bc = e->undoCaret;
      DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(back.c_str()));
      e = ED(h);
      e->startsKnown = false;
      e->undoText = now;
      e->undoAnchor = na;
      e->undoCaret = nc;
      e->modified = true;
      Select(h, e, ba, bc);
      Notify(h, EN_UPDATE);
      if (IsWindow(h)) Notify(h, EN_CHANGE);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER: e->canUndo = false; return 0;
    case EM_SETPASSWORDCHAR:
      e->password = static_cast<char>(wp);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(wp ? (StyleOf(h) | ES_PASSWORD) : (StyleOf(h) & ~ES_PASSWORD)));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(e->password);
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LinesOf(h, e).size());
    case EM_LINEINDEX: {
      const std::vector<size_t>& starts = LinesOf(h, e);
      long long line = static_cast<int>(wp);
      if (line < 0) line = static_cast<long long>(LineOf(starts, e->caret));
      // A line beyond the last gives -1; a negative number asked for the line with the caret.
      if (line >= static_cast<long long>(starts.size())) return -1;
      return static_cast<LRESULT>(starts[static_cast<size_t>(line)]);
    }
    case EM_LINEFROMCHAR: {
      const std::string& s = TextOf(h);
      const std::vector<size_t>& starts = LinesOf(h, e);
      long long pos = static_cast<int>(wp);
      size_t p = pos < 0 ? std::min(e->anchor, e->caret) : std::min(static_cast<size_t>(pos), s.size());
      return static_cast<LRESULT>(LineOf(starts, p));
    }
    case EM_LINELENGTH: {
      const std::string& s = TextOf(h);
      const std::vector<size_t>& starts = LinesOf(h, e);
      long long pos = static_cast<int>(wp);
      if (pos < 0) {
        // The unselected part of the lines that hold the selection.
        size_t a = std::min(e->anchor, e->caret), b = std::max(e->anchor, e->caret);
        size_t la = LineOf(starts, a), lb = LineOf(starts, b);
        // For "abcd" with 1 to 3 selected this is 1 before and 1 after, so 2.
        return static_cast<LRESULT>((a - starts[la]) + (LineEnd(s, starts, lb) - b));
      }
      size_t line = LineOf(starts, std::min(static_cast<size_t>(pos), s.size()));
      return static_cast<LRESULT>(LineEnd(s, starts, line) - starts[line]);
    }
    case EM_GETLINE: {
      const std::string& s = TextOf(h);
      const std::vector<size_t>& starts = LinesOf(h, e);
      size_t line = Multi(h) ? static_cast<size_t>(wp) : 0;
      char* buf = reinterpret_cast<char*>(lp);
      if (!buf || line >= starts.size()) return 0;
      WORD room;
      // On entry the first WORD of the buffer is its size. It must be read before the line is
      // copied over it.
      std::memcpy(&room, buf, sizeof room);
      size_t len = LineEnd(s, starts, line) - starts[line];
      size_t n = sjis::CutLength(s.c_str() + starts[line], std::min<size_t>(len, room));
      std::memcpy(buf, s.data() + starts[line], n);  // the line is not terminated
      return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE: return Multi(h) ? e->firstLine : 0;
    case EM_LINESCROLL: {
      if (!Multi(h)) return FALSE;
      int lines = static_cast<int>(LinesOf(h, e).size());
      // The last line may be scrolled up to the top; the limit is the number of lines, not the
      // last full page.
      e->firstLine = std::max(0, std::min(e->firstLine + static_cast<int>(lp), lines - 1));
      e->xOffset = std::max(0, e->xOffset + static_cast<int>(wp) * LOWORD(GetDialogBaseUnits()));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_SCROLLCARET:
      ScrollToCaret(h, e);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case EM_SCROLL: {
      if (!Multi(h)) return FALSE;
      int lines = static_cast<int>(LinesOf(h, e).size());
      int before = e->firstLine, vis = VisibleLines(h, e);
      switch (wp) {
        case SB_LINEUP: e->firstLine -= 1; break;
        case SB_LINEDOWN: e->firstLine += 1; break;
        case SB_PAGEUP: e->firstLine -= vis; break;
        case SB_PAGEDOWN: e->firstLine += vis; break;
      }
      e->firstLine = std::max(0, std::min(e->firstLine, lines - 1));
      UpdateBar(h, e);
      InvalidateRect(h, nullptr, TRUE);
      return MAKELONG(static_cast<WORD>(e->firstLine - before), TRUE);
    }
    case EM_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      GetClientRect(h, r);
      r->left += e->leftMargin;
      r->right -= e->rightMargin;
      return 0;
    }
    case EM_SETMARGINS:
      if (wp & 1) e->leftMargin = LOWORD(lp);
      if (wp & 2) e->rightMargin = HIWORD(lp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETMARGINS: return MAKELONG(e->leftMargin, e->rightMargin);
    case EM_POSFROMCHAR: {
      const std::string& s = TextOf(h);
      const std::vector<size_t>& starts = LinesOf(h, e);
      size_t pos = std::min(static_cast<size_t>(wp), s.size());
      size_t line = LineOf(starts, pos);
      Measure m(h);
      int left = TextLeft(h, e, m.Width(Shown(e, s.substr(starts[line], LineEnd(s, starts, line) - starts[line]))));
      int x = left + m.Width(Shown(e, s.substr(starts[line], pos - starts[line])));
      int y = (static_cast<int>(line) - e->firstLine) * LineHeightOf(h, e);
      return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
    }
    case EM_CHARFROMPOS: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      size_t pos = PosFromPoint(h, e, p);
      const std::vector<size_t>& starts = LinesOf(h, e);
      return MAKELONG(static_cast<WORD>(pos), static_cast<WORD>(LineOf(starts, pos)));
    }
    case EM_SETTABSTOPS: return TRUE;
    case WM_COPY: Copy(h, e); return 0;
    case WM_CUT:
      if (StyleOf(h) & ES_READONLY) return 0;
      Copy(h, e);
      if (!e->password) Replace(h, "", true);
      return 0;
    case WM_PASTE: Paste(h); return 0;
    case WM_CLEAR:
      if (!(StyleOf(h) & ES_READONLY)) Replace(h, "", true);
      return 0;
    case WM_SETFOCUS:
      e->focused = true;
      InvalidateRect(h, nullptr, TRUE);
      if (IsComboEdit(h)) ComboPartFocus(GetParent(h), true, reinterpret_cast<HWND>(wp));
      if (IsWindow(h)) Notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      InvalidateRect(h, nullptr, TRUE);
      if (IsComboEdit(h)) ComboPartFocus(GetParent(h), false, reinterpret_cast<HWND>(wp));
      if (IsWindow(h)) Notify(h, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != h) {
        SetFocus(h);
        if (!IsWindow(h)) return 0;
        e = ED(h);
      }
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      size_t pos = PosFromPoint(h, e, p);
      Select(h, e, (wp & MK_SHIFT) ? e->anchor : pos, pos);
      e->tracking = true;
      // With the capture the drag goes on outside the window, and the button's release is still
      // delivered here.
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->tracking) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        Select(h, e, e->anchor, PosFromPoint(h, e, p));
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this procedure. If
        // the capture is taken away during a drag, that message ends it and nothing is offered.
        e->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
        if (IsWindow(h)) OfferSelected(h, ED(h));
      }
      return 0;
    case WM_MBUTTONUP: PastePrimary(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_MBUTTONDOWN: return 0;
    case WM_CAPTURECHANGED: e->tracking = false; return 0;
    case WM_LBUTTONDBLCLK: {
      // A double click selects the word under the mouse.
      const std::string& s = TextOf(h);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      size_t pos = PosFromPoint(h, e, p);
      const std::vector<size_t>& starts = LinesOf(h, e);
      // A word here is a run without blanks, tabs or line breaks, so punctuation belongs to it. In
      // "foo bar" a double click at 5 selects 4 to 7. The end of the text counts as no word, which
      // stops the walk to the right.
      auto isWord = [&](size_t i) {
        return i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n';
      };
      size_t a = pos, b = pos;
      while (a > 0 && isWord(PrevChar(s, starts, a))) a = PrevChar(s, starts, a);
      while (isWord(b)) b = NextChar(s, b);
      Select(h, e, a, b);
      OfferSelected(h, e);
      return 0;
    }
    // Reported as done, because PaintEdit fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintEdit(h, e); return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    // A new size changes the visible lines and the room, so the view and the bar's page are worked
    // out again.
    case WM_SIZE: ScrollToCaret(h, e); return 0;
    case WM_VSCROLL: {
      WORD code = LOWORD(wp);
      if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        int lines = static_cast<int>(LinesOf(h, e).size());
        e->firstLine = std::max(0, std::min(static_cast<int>(HIWORD(wp)), lines - 1));
        InvalidateRect(h, nullptr, TRUE);
      } else if (code <= SB_PAGEDOWN) {
        // The line and page codes have the same values for WM_VSCROLL and EM_SCROLL, so the code
        // is passed on as it is.
        SendMessageA(h, EM_SCROLL, code, 0);
      }
      if (IsWindow(h)) UpdateBar(h, ED(h));
      return 0;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl
