/*
 * Draws two bars that take turns at the same place in the main frame: one for prompt, error,
 * rectangle and zoom texts, the other for the progress of a long job. Texts of the first bar go
 * through Show, which stores the text, divides the width anew where needed and paints at once.
 * Open lays the progress bar over the visible prompt bar and hides that one; Close swaps them
 * back. Between the two calls, SetUnit, SetRange and SetCount store their values and end in
 * Refresh, which paints at a limited rate. While the progress bar is hidden these calls do
 * nothing, so they must follow Open.
 */
#include "core/shell/statusbar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/classlib/numtext.h"
#include "core/dialogs/commandtext.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"

// GetTickCount value, in milliseconds, of the last repaint forced by Refresh. Open doesn't reset
// it, so the limit carries over from one job to the next.
DWORD APP_ProgressPaintTick = 0;

namespace {

void RepaintNow(HWND h) {
  // RDW_UPDATENOW paints before the call returns, so the text appears even if the caller stays
  // busy and handles no messages.
  if (h) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// A rectangle in the frame's client coordinates.
RECT InFrame(HWND h, HWND frame) {
  RECT r{};
  GetWindowRect(h, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(frame, &a);
  ScreenToClient(frame, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

}  // namespace

// ---- Prompt status bar -----------------------------------------------------------------

BOOL CPromptStatusBar::Build(CFrameWnd* frame, UINT id) {
  if (!Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, id)) return FALSE;
  const UINT ids[4] = {1, 2, 3, 4};
  SetIndicators(ids, 4);
  // Owner-drawn panes get their text painted by DrawItem. The widths of 300 last only until
  // LayoutPanes sets the parts.
  SetPaneInfo(0, 1, SBPS_OWNERDRAW, 300);
  SetPaneInfo(1, 2, SBPS_OWNERDRAW, 300);
  SetPaneInfo(2, 3, SBPS_NORMAL, 200);
  SetPaneInfo(3, 4, SBPS_NORMAL, 34);
  for (int i = 0; i < 4; ++i) SetPaneText(i, "");
  return TRUE;
}

// The text must be stored before LayoutPanes runs, because the layout measures what GetPaneText
// returns. A null text clears the pane.
void CPromptStatusBar::Show(int pane, const char* text) {
  SetPaneText(pane, text ? text : "", TRUE);
  if (pane <= 1) LayoutPanes();  // the prompt and the error share their room by their texts
  RepaintNow(m_hWnd);
}

int CPromptStatusBar::SetPrompt(const char* text) {
  Show(0, text);
  return 1;
}

// Returns 0 when the command has no help text; the prompt pane is then cleared, not left with the
// previous text.
int CPromptStatusBar::ShowCommandHelp(UINT cmd) {
  const char* help = APP_GetCommandHelp(static_cast<long>(cmd));
  Show(0, help);
  return help && *help ? 1 : 0;
}

int CPromptStatusBar::SetError(const char* text) {
  Show(1, text);
  return 1;
}

void CPromptStatusBar::ShowRect(LONG x1, LONG y1, LONG x2, LONG y2) {
  Show(2, crt_format("(%d,%d)-(%d,%d)", x1, y1, x2, y2).c_str());
}

void CPromptStatusBar::ShowZoom(double rate) { Show(3, crt_format("%.2f", rate).c_str()); }
void CPromptStatusBar::ClearRect() { Show(2, ""); }
void CPromptStatusBar::ClearZoom() { Show(3, ""); }

// Sets the right edges of the four parts. With a client width of 1034 in a maximized frame, room
// is 800; if the prompt needs 700 and the error 300, the error may take up to max(400, 100) and
// gets its 300, so the edges are 500, 800, 1000 and 1034.
void CPromptStatusBar::LayoutPanes() {
  CMainFrame* frame = APP_GetMainFrame();
  if (!frame || !frame->m_hWnd || !m_hWnd) return;
  RECT c;
  GetClientRect(&c);
  int height = c.bottom - c.top;
  // 234 is the fixed width of the last two panes, 200 and 34. Unless the frame is maximized, a
  // strip as wide as the bar is high also stays free at the right end.
  int reserve = IsZoomed(frame->m_hWnd) ? 234 : height + 234;
  const int room = std::max(0, static_cast<int>(c.right - c.left) - reserve);
  // The prompt and the error share the room by what their texts need in
  // the bar's font: the error gets its text's width (at least half the room
  // when both are long), the prompt the rest, so that a long prompt is not
  // cut beside an empty error pane.
  int prompt = 0, error = 0;
  if (HDC dc = ::GetDC(m_hWnd)) {
    // A DC from GetDC doesn't carry the bar's font, so without selecting it the widths would be
    // measured in another font.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    auto needs = [&](int pane) {
      const std::string t = GetPaneText(pane);
      SIZE size{0, 0};
      if (!t.empty()) GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &size);
      return t.empty() ? 0 : static_cast<int>(size.cx) + 12;
    };
    prompt = needs(0), error = needs(1);
    if (old) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
  }
  error = std::max(8, std::min(error, std::max(room / 2, room - prompt)));
  // The minimum of 8 can exceed a very small room; this second limit keeps the first edge from
  // going below 0.
  error = std::min(error, room);
  int rights[4] = {room - error, room, room + 200, room + 234};
  ::SendMessageA(m_hWnd, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(rights));
}

void CPromptStatusBar::OnSize(UINT type, int cx, int cy) {
  CStatusBar::OnSize(type, cx, cy);
  LayoutPanes();
}

// Takes screen coordinates, as GetWindowRect returns them.
int CPromptStatusBar::HitTest(int x, int y) {
  if (!m_hWnd || !IsWindowVisible()) return 0;
  RECT r;
  GetWindowRect(&r);
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom ? 1 : 0;
}

void CPromptStatusBar::DrawItem(LPDRAWITEMSTRUCT di) {
  if (!di || di->itemID > 1) return;
  std::string text = GetPaneText(static_cast<int>(di->itemID));
  HDC dc = di->hDC;
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // An empty string measures 0 high, so the height comes from the font.
  if (text.empty()) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    size.cy = tm.tmHeight;
  }
  COLORREF oldText = SetTextColor(dc, di->itemID == 0 ? RGB(0, 0, 0) : RGB(255, 0, 0));
  COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  UINT oldAlign = SetTextAlign(dc, TA_BOTTOM);
  const RECT& r = di->rcItem;
  // With TA_BOTTOM, y is the lower edge of the text. In a pane from 2 to 22 with text 14 high, y
  // is 22 - 3 = 19, which leaves 3 pixels above and below.
  int y = r.bottom - (r.bottom - r.top - size.cy) / 2;
  // A text longer than its pane stops at the pane's edge, not in the next pane.
  ExtTextOutA(dc, r.left, y, ETO_CLIPPED, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SetTextAlign(dc, oldAlign);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
}

// ---- Progress status bar ----------------------------------------------------------------

BOOL CProgressStatusBar::Build(CFrameWnd* frame, UINT id) {
  if (!Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, id)) return FALSE;
  const UINT ids[3] = {1, 2, 3};
  SetIndicators(ids, 3);
  SetPaneInfo(0, 1, SBPS_NOBORDERS, 200);
  SetPaneInfo(1, 2, SBPS_NOBORDERS, 150);
  SetPaneInfo(2, 3, SBPS_NOBORDERS, 300);
  for (int i = 0; i < 3; ++i) SetPaneText(i, "");
  // Created with an empty rectangle; Open gives it its place over pane 1.
  if (!m_progress.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, 100)) return FALSE;
  m_progress.SetRange32(0, 10000);
  m_range = 0, m_count = 0, m_scale = 1.0;
  ShowWindow(SW_HIDE);
  return TRUE;
}

// Needs a visible prompt bar. A second Open before Close finds that bar hidden and returns,
// leaving the title and counts of the running job as they are.
void CProgressStatusBar::Open(const char* title) {
  CMainFrame* frame = APP_GetMainFrame();
  CPromptStatusBar* status = frame ? &frame->m_statusBar : nullptr;
  if (!status || !status->m_hWnd || !status->IsWindowVisible() || !m_hWnd) return;
  RECT r = InFrame(status->m_hWnd, frame->m_hWnd);
  ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  // Must come before Refresh, which returns at once while the bar is hidden.
  ShowWindow(SW_SHOW);
  RECT pane;
  GetItemRect(1, &pane);
  pane.top += 2;
  pane.bottom -= 2;
  ::MoveWindow(m_progress.m_hWnd, pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top, TRUE);
  status->ShowWindow(SW_HIDE);
  m_range = 0, m_count = 0, m_scale = 1.0;
  m_unit[0] = m_rangeText[0] = m_countText[0] = '\0';
  SetPaneText(0, title ? title : "");
  Refresh();
}

void CProgressStatusBar::Close() {
  CMainFrame* frame = APP_GetMainFrame();
  if (!m_hWnd || !IsWindowVisible() || !frame) return;
  // The prompt bar takes the progress bar's present rectangle, so a move or resize made during the
  // job carries over.
  RECT r = InFrame(m_hWnd, frame->m_hWnd);
  CPromptStatusBar& status = frame->m_statusBar;
  if (status.m_hWnd) {
    ::MoveWindow(status.m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    status.ShowWindow(SW_SHOW);
  }
  ShowWindow(SW_HIDE);
}

void CProgressStatusBar::SetUnit(const char* unit) {
  if (!m_hWnd || !IsWindowVisible()) return;
  sjis::CopyBounded(m_unit, sizeof m_unit, unit ? unit : "");
  Refresh();
}

// Comes before SetCount, which uses the scale set here; the bar itself doesn't move until the next
// count.
void CProgressStatusBar::SetRange(uint32_t total) {
  if (!m_hWnd || !IsWindowVisible()) return;
  m_range = total;
  // A range of 0 has no scale: every count stands at the start.
  m_scale = total ? 10000.0 / total : 0.0;
  sjis::CopyBounded(m_rangeText, sizeof m_rangeText, scnvcf(crt_format("%u", total).c_str()));
  m_progress.SetRange32(0, 10000);
  Refresh();
}

void CProgressStatusBar::SetCount(uint32_t count) {
  if (!m_hWnd || !IsWindowVisible()) return;
  m_count = count;
  m_progress.SetPos(static_cast<int>(static_cast<double>(count) * m_scale));
  Refresh();
}

void CProgressStatusBar::Refresh() {
  if (!m_hWnd || !IsWindowVisible()) return;
  sjis::CopyBounded(m_countText, sizeof m_countText, crt_format("%u", m_count).c_str());
  // FALSE leaves the pane unpainted, so frequent counts don't each cost a repaint.
  SetPaneText(2, crt_format("%s/%s %s", m_countText, m_rangeText, m_unit).c_str(), FALSE);
  DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 100 it gives
  // 356, which is over 200 and repaints.
  if (now - APP_ProgressPaintTick > 200) {
    RepaintNow(m_hWnd);
    APP_ProgressPaintTick = now;
  }
}
