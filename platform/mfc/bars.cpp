// Control bars over the common controls (see afxext.h): tool bars, status
// bars, dialog bars, the floating frame, and the small wrappers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kernel/resource.h"
#include "platform/mfc/afxext.h"
#include "platform/user/controls.h"
#include "platform/base/bytes.h"
#include "platform/user/dialog.h"
#include "platform/user/progress.h"

namespace {

HINSTANCE AppInstance() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hInstance : nullptr;
}

constexpr int kBarBorder = 2;  // the bar's own edge around its buttons
constexpr WORD kToolBarResource = 241;  // the kind of tool-bar resources

}  // namespace

// ---- Bitmaps ---------------------------------------------------------------------

BOOL CBitmap::Attach(HBITMAP bitmap) {
  if (!bitmap || m_hObject) return FALSE;
  m_hObject = bitmap;
  return TRUE;
}

HBITMAP CBitmap::Detach() {
  HBITMAP h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CBitmap::DeleteObject() {
  if (!m_hObject) return FALSE;
  ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT id) {
  if (m_hObject) return FALSE;
  m_hObject = ::LoadBitmapA(AppInstance(), MAKEINTRESOURCEA(id));
  return m_hObject != nullptr;
}

HBITMAP AfxLoadSysColorBitmap(HINSTANCE instance, LPCSTR name) {
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (!instance || !res::FindBitmapBits(instance, name, data, size) || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  std::vector<uint8_t> copy(data, data + size);
  BITMAPINFOHEADER head;
  std::memcpy(&head, copy.data(), sizeof head);
  // Only bitmaps with a colour table of at most 256 entries that fits the
  // bytes have colours to map; others are taken as they are.
  if (head.biSize >= sizeof head && head.biBitCount <= 8 && head.biCompression == BI_RGB) {
    uint64_t colours = head.biClrUsed ? head.biClrUsed : (1ull << head.biBitCount);
    if (colours <= 256 && head.biSize + colours * 4 <= copy.size()) {
      struct Map {
        COLORREF from;
        int sys;
      } const maps[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
                        {RGB(128, 128, 128), COLOR_BTNSHADOW},
                        {RGB(192, 192, 192), COLOR_BTNFACE},
                        {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
      for (uint64_t i = 0; i < colours; ++i) {
        uint8_t* q = copy.data() + head.biSize + i * 4;  // blue, green, red, 0
        COLORREF c = RGB(q[2], q[1], q[0]);
        for (const Map& m : maps)
          if (c == m.from) {
            COLORREF to = GetSysColor(m.sys);
            q[0] = GetBValue(to), q[1] = GetGValue(to), q[2] = GetRValue(to);
            break;
          }
      }
    }
  }
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(copy.data());
  uint64_t colours = head.biBitCount <= 8 ? (head.biClrUsed ? head.biClrUsed : (1ull << head.biBitCount)) : 0;
  if (head.biCompression == BI_BITFIELDS) colours = 3;
  uint64_t offset = head.biSize + colours * 4;
  if (offset >= copy.size()) return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, copy.data() + offset, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bm;
}

// ---- Tool bars -------------------------------------------------------------------

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(parent);
  if (!parent || !parent->m_hWnd || m_hWnd) return FALSE;
  DWORD ws = WS_CHILD | (style & WS_VISIBLE) | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | ctrlStyle;
  if (style & CBRS_TOOLTIPS) ws |= TBSTYLE_TOOLTIPS;
  HWND h = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", ws, 0, 0, 100, 24, parent->m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), AppInstance(), nullptr);
  if (!h) return FALSE;
  if (!SubclassWindow(h)) {
    ::DestroyWindow(h);
    return FALSE;
  }
  m_dwStyle = style;
  ::SendMessageA(h, TB_SETPARENT, reinterpret_cast<WPARAM>(parent->m_hWnd), 0);
  if (frame) frame->AddControlBar(this);
  return TRUE;
}

void CToolBar::SetOrientation(BOOL horizontal) {
  DWORD s = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
  DWORD want = horizontal ? (s & ~CCS_VERT) : (s | CCS_VERT);
  if (want != s) SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(want));
}

BOOL CToolBar::LoadToolBar(UINT id) {
  if (!m_hWnd) return FALSE;
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(kToolBarResource));
  HGLOBAL data = found ? LoadResource(module, found) : nullptr;
  const void* bytesAt = data ? LockResource(data) : nullptr;
  if (!bytesAt) return FALSE;
  // u16 version 1, button width and height, count, then the ids (0 a separator).
  bytes::Reader r(bytesAt, SizeofResource(module, found));
  const uint16_t version = r.U16(), cx = r.U16(), cy = r.U16(), count = r.U16();
  if (!r.Ok() || version != 1 || cx == 0 || cy == 0 || r.Remaining() < size_t(count) * 2) return FALSE;
  std::vector<TBBUTTON> buttons(count);
  int images = 0;
  for (TBBUTTON& b : buttons) {
    b = TBBUTTON{};
    b.idCommand = r.U16();
    b.fsStyle = b.idCommand ? TBSTYLE_BUTTON : TBSTYLE_SEP;
    b.fsState = TBSTATE_ENABLED;
    b.iBitmap = b.idCommand ? images++ : 0;
  }
  HBITMAP picture = AfxLoadSysColorBitmap(module, MAKEINTRESOURCEA(id));
  if (!picture) return FALSE;
  Ctl(TB_SETBITMAPSIZE, 0, MAKELONG(cx, cy));
  Ctl(TB_SETBUTTONSIZE, 0, MAKELONG(cx + 7, cy + 7));
  TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(picture)};
  const int first = images ? static_cast<int>(Ctl(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&ab))) : 0;
  DeleteObject(picture);  // the bar keeps copies of its images
  if (first < 0) return FALSE;
  for (TBBUTTON& b : buttons)
    if (b.idCommand) b.iBitmap += first;
  return count == 0 || Ctl(TB_ADDBUTTONS, count, reinterpret_cast<LPARAM>(buttons.data())) ? TRUE : FALSE;
}

int CToolBar::GetCount() const { return static_cast<int>(Ctl(TB_BUTTONCOUNT)); }

int CToolBar::CommandToIndex(UINT id) const { return static_cast<int>(Ctl(TB_COMMANDTOINDEX, id)); }

void CToolBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  if (!Ctl(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))) *rect = RECT{0, 0, 0, 0};
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
  TBBUTTON b{};
  if (!Ctl(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b))) return;
  b.idCommand = static_cast<int>(id);
  b.fsStyle = static_cast<BYTE>(style);
  b.fsState = TBSTATE_ENABLED;
  b.iBitmap = image;
  Ctl(TB_DELETEBUTTON, static_cast<WPARAM>(index));
  Ctl(TB_INSERTBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL) {
  RECT all{0, 0, 0, 0};
  for (int i = 0; i < GetCount(); ++i) {
    RECT r;
    GetItemRect(i, &r);
    UnionRect(&all, &all, &r);
  }
  return CSize(all.right - all.left + 2 * kBarBorder, all.bottom - all.top + 2 * kBarBorder);
}

// ---- Status bars ------------------------------------------------------------------

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(parent);
  if (!parent || !parent->m_hWnd || m_hWnd) return FALSE;
  DWORD ws = WS_CHILD | (style & WS_VISIBLE) | CCS_NORESIZE | CCS_NOPARENTALIGN;
  HWND h = CreateWindowExA(0, STATUSCLASSNAMEA, "", ws, 0, 0, 100, 20, parent->m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), AppInstance(), nullptr);
  if (!h) return FALSE;
  if (!SubclassWindow(h)) {
    ::DestroyWindow(h);
    return FALSE;
  }
  m_dwStyle = style;
  if (frame) frame->AddControlBar(this);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (count < 0 || count > kStatusMaxParts || (count && !ids)) return FALSE;
  m_panes.assign(static_cast<size_t>(count), Pane());
  for (int i = 0; i < count; ++i) {
    m_panes[i].id = ids[i];
    m_panes[i].width = 100;
  }
  UpdateParts();
  return TRUE;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = m_panes[index];
  p.id = id, p.style = style, p.width = width;
  UpdateParts();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  if (index < 0 || index >= GetCount()) return;
  id = m_panes[index].id, style = m_panes[index].style, width = m_panes[index].width;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_panes[i].id == id) return i;
  return -1;
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
  if (index < 0 || index >= GetCount()) return FALSE;
  Pane& p = m_panes[index];
  p.text = text ? text : "";
  if (m_hWnd) {
    UINT type = p.style & (SBT_OWNERDRAW | SBT_NOBORDERS | SBT_POPOUT);
    ::SendMessageA(m_hWnd, SB_SETTEXTA, static_cast<WPARAM>(index) | type, reinterpret_cast<LPARAM>(p.text.c_str()));
    if (update) ::UpdateWindow(m_hWnd);
  }
  return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[index].text : std::string();
}

void CStatusBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  if (!m_hWnd || !::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)))
    *rect = RECT{0, 0, 0, 0};
}

void CStatusBar::UpdateParts() {
  if (!m_hWnd || m_panes.empty()) return;
  std::vector<int> rights;
  int x = 0;
  for (const Pane& p : m_panes) {
    x += p.width + 2 * kBarBorder;
    rights.push_back(x);
  }
  ::SendMessageA(m_hWnd, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
  for (size_t i = 0; i < m_panes.size(); ++i) {
    UINT type = m_panes[i].style & (SBT_OWNERDRAW | SBT_NOBORDERS | SBT_POPOUT);
    ::SendMessageA(m_hWnd, SB_SETTEXTA, i | type, reinterpret_cast<LPARAM>(m_panes[i].text.c_str()));
  }
}

void CStatusBar::OnSize(UINT, int, int) {
  Default();
  UpdateParts();
}

BOOL CStatusBar::OnChildNotify(UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
  if (msg != WM_DRAWITEM) return FALSE;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
  *result = TRUE;
  return TRUE;
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, 20); }

// ---- Dialog bars ------------------------------------------------------------------

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
  return Create(parent, MAKEINTRESOURCEA(templateId), style, id);
}

BOOL CDialogBar::Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id) {
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(parent);
  if (!parent || !parent->m_hWnd || m_hWnd || !templateName) return FALSE;
  res::DialogTemplate t;
  if (!res::FindDialog(AfxGetResourceHandle(), templateName, t)) return FALSE;
  t.style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE);
  t.style |= WS_CHILD | (style & WS_VISIBLE);
  t.exStyle &= ~static_cast<DWORD>(WS_EX_DLGMODALFRAME);
  HWND h = CreateDialogIndirectParamA(AppInstance(), &t, parent->m_hWnd, nullptr, 0);
  if (!h) return FALSE;
  SetWindowLongA(h, GWL_ID, static_cast<LONG>(id));
  if (!SubclassWindow(h)) {
    ::DestroyWindow(h);
    return FALSE;
  }
  RECT r;
  ::GetWindowRect(h, &r);
  m_sizeTemplate = CSize(r.right - r.left, r.bottom - r.top);
  m_sizeDefault = m_sizeTemplate;
  m_dwStyle = style;
  if (frame) frame->AddControlBar(this);
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL, BOOL) { return m_sizeTemplate; }

BOOL CDialogBar::OnCommand(WPARAM wp, LPARAM lp) {
  // The controls' notifications go on to the frame the bar belongs to.
  if (m_pDockSite && m_pDockSite->m_hWnd) {
    ::SendMessageA(m_pDockSite->m_hWnd, WM_COMMAND, wp, lp);
    return TRUE;
  }
  return FALSE;
}

// ---- The floating frame -----------------------------------------------------------

BOOL CFloatFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  static const char kClass[] = "TekumaFloatFrame";
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, kClass, &wc)) {
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AfxWndProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
  }
  cs.lpszClass = kClass;
  return TRUE;
}

void CFloatFrame::OnClose() {
  if (m_bar && m_bar->m_pDockSite)
    m_bar->m_pDockSite->ShowControlBar(m_bar, FALSE, FALSE);
  else
    ShowWindow(SW_HIDE);
}

void CFloatFrame::FitBar() {
  if (!m_hWnd || !m_bar || !m_bar->m_hWnd) return;
  BOOL horizontal = m_bar->IsHorizontal();
  m_bar->SetOrientation(horizontal);
  CSize s = m_bar->CalcFixedLayout(FALSE, horizontal);
  RECT r{0, 0, s.cx, s.cy};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ::MoveWindow(m_bar->m_hWnd, 0, 0, s.cx, s.cy, TRUE);
}

// ---- Controls ---------------------------------------------------------------------

namespace {
BOOL MakeControl(CWnd* self, const char* cls, const char* text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  if (!parent || !parent->m_hWnd || self->m_hWnd) return FALSE;
  HWND h = CreateWindowExA(0, cls, text ? text : "", style | WS_CHILD, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                           AppInstance(), nullptr);
  if (!h) return FALSE;
  if (!self->SubclassWindow(h)) {
    ::DestroyWindow(h);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL CEdit::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return MakeControl(this, "EDIT", "", style, r, parent, id);
}
BOOL CButton::Create(const char* text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return MakeControl(this, "BUTTON", text, style, r, parent, id);
}
HICON CButton::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
BOOL CStatic::Create(const char* text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return MakeControl(this, "STATIC", text, style, r, parent, id);
}

BOOL CComboBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  if (!parent || !parent->m_hWnd || m_hWnd) return FALSE;
  m_hWnd = CreateWindowExA(0, "COMBOBOX", "", style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), AppInstance(), nullptr);
  return m_hWnd != nullptr;
}

// ---- Tool tips --------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* parent) {
  if (!parent || !parent->m_hWnd || m_hWnd) return FALSE;
  HWND h = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 10, 10,
                           parent->m_hWnd, nullptr, AppInstance(), nullptr);
  if (!h) return FALSE;
  if (!SubclassWindow(h)) {
    ::DestroyWindow(h);
    return FALSE;
  }
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, const RECT* rect, UINT_PTR id) {
  if (!wnd || !wnd->m_hWnd) return FALSE;
  Tool t{wnd->m_hWnd, id, rect ? *rect : RECT{0, 0, 0, 0}, text == LPSTR_TEXTCALLBACKA, std::string()};
  if (!t.callback && text) t.text = text;
  m_tools.push_back(t);
  return TRUE;
}

BOOL CToolTipCtrl::GetToolRect(HWND wnd, UINT_PTR id, RECT* rect) const {
  for (const Tool& t : m_tools)
    if (t.wnd == wnd && t.id == id) {
      if (rect) *rect = t.rect;
      return TRUE;
    }
  return FALSE;
}

std::string CToolTipCtrl::ShownText() const {
  if (!m_hWnd || m_shown < 0 || !IsWindowVisible()) return std::string();
  char text[256] = {};
  ::GetWindowTextA(m_hWnd, text, sizeof text);
  return text;
}

void CToolTipCtrl::Hide() {
  m_shown = -1;
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CToolTipCtrl::RelayEvent(const MSG* msg) {
  if (!msg || !m_hWnd) return;
  switch (msg->message) {
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: Hide(); return;
    default: return;
  }
  POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  int at = -1;
  for (size_t i = 0; i < m_tools.size(); ++i)
    if (m_tools[i].wnd == msg->hwnd && PtInRect(&m_tools[i].rect, p)) {
      at = static_cast<int>(i);
      break;
    }
  if (at == m_shown) return;
  Hide();
  if (at < 0) return;
  Tool t = m_tools[static_cast<size_t>(at)];
  std::string text = t.text;
  if (t.callback) {
    NMTTDISPINFOA info{};
    info.hdr = NMHDR{m_hWnd, t.id, TTN_NEEDTEXTA};
    ::SendMessageA(t.wnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    if (!m_hWnd) return;
    const char* s = info.lpszText ? info.lpszText : info.szText;
    text = s ? s : "";
  }
  if (text.empty()) return;
  m_shown = at;
  POINT below{t.rect.left, t.rect.bottom + 2};
  ClientToScreen(t.wnd, &below);
  SetWindowText(text.c_str());
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, below.x, below.y, static_cast<int>(text.size()) * 6 + 8, 16,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!parent || !parent->m_hWnd) return FALSE;
  m_hWnd = CreateWindowExA(0, PROGRESS_CLASSA, "", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                           AppInstance(), nullptr);
  return m_hWnd != nullptr;
}
void CProgressCtrl::SetRange32(int low, int high) { Send(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(Send(PBM_SETPOS, static_cast<WPARAM>(pos))); }
int CProgressCtrl::GetPos() const { return static_cast<int>(Send(PBM_GETPOS)); }

int CComboBox::AddString(const char* text) {
  return static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(Send(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
DWORD_PTR CComboBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(Send(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CComboBox::SetCurSel(int index) { return static_cast<int>(Send(CB_SETCURSEL, static_cast<WPARAM>(index))); }
int CComboBox::GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL)); }
int CComboBox::GetCount() const { return static_cast<int>(Send(CB_GETCOUNT)); }
void CComboBox::ResetContent() { Send(CB_RESETCONTENT); }
int CComboBox::SetItemHeight(int index, UINT height) {
  return static_cast<int>(Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height)));
}
int CComboBox::GetItemHeight(int index) const {
  return static_cast<int>(Send(CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
std::string CComboBox::GetLBText(int index) const {
  LRESULT n = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (n < 0) return std::string();
  std::string s(static_cast<size_t>(n) + 1, '\0');
  Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&s[0]));
  s.resize(std::strlen(s.c_str()));
  return s;
}
