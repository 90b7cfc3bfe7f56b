#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/gdifuncs.h"
#include "platform/mfc/afxdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

namespace {

// The dialog objects of the dialogs running (a modal dialog may open another).
std::map<HWND, CDialog*>& Running() {
  static std::map<HWND, CDialog*> m;
  return m;
}
CDialog* g_starting = nullptr;

struct ExchangeFailed {};

constexpr int kBox = 13;  // the check box's side in pixels

}  // namespace

void CDataExchange::Fail(int id) {
  if (HWND c = ::GetDlgItem(m_pDlgWnd->m_hWnd, id)) SetFocus(c);
  throw ExchangeFailed();
}

INT_PTR CDialog::DoModal() {
  HINSTANCE module = m_module ? m_module : AfxGetResourceHandle();
  HWND owner = m_parent ? m_parent->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  CDialog* outer = g_starting;
  g_starting = this;
  INT_PTR r = DialogBoxParamA(module, MAKEINTRESOURCEA(m_templateId), owner, Proc, reinterpret_cast<LPARAM>(this));
  g_starting = outer;
  if (m_hWnd) Running().erase(m_hWnd);
  m_hWnd = nullptr;
  return r;
}

INT_PTR CALLBACK CDialog::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    CDialog* d = reinterpret_cast<CDialog*>(lp);
    if (!d) d = g_starting;
    if (!d) return FALSE;
    d->m_hWnd = h;
    Running()[h] = d;
    return d->OnInitDialog();
  }
  auto it = Running().find(h);
  if (it == Running().end()) return FALSE;
  CDialog* d = it->second;
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED) {
        d->OnOK();
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        d->OnCancel();
        return TRUE;
      }
      return d->OnCommand(wp, lp);
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      CWnd* w = item ? CWnd::FromHandlePermanent(item->hwndItem) : nullptr;
      if (CCheckListBox* list = dynamic_cast<CCheckListBox*>(w)) {
        list->DrawItem(item);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY: Running().erase(h); return FALSE;
    default: return FALSE;
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM, LPARAM) { return FALSE; }

BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  try {
    DoDataExchange(&dx);
  } catch (const ExchangeFailed&) {
    return FALSE;
  }
  return TRUE;
}

CWnd* CDialog::GetDlgItem(int id) {
  HWND c = ::GetDlgItem(m_hWnd, id);
  if (!c) return nullptr;
  if (CWnd* w = CWnd::FromHandlePermanent(c)) return w;
  CWnd*& slot = m_items[id];
  if (!slot) slot = new CWnd;
  slot->m_hWnd = c;  // a temporary view of the control, not its owner
  return slot;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND c = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (c) control.SubclassWindow(c);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND dlg = dx->m_pDlgWnd->m_hWnd;
  if (!dx->m_bSaveAndValidate) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d", value);
    SetDlgItemTextA(dlg, id, buf);
    return;
  }
  std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(::GetDlgItem(dlg, id))) + 2);
  GetDlgItemTextA(dlg, id, text.data(), static_cast<int>(text.size()));
  const char* p = text.data();
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == p || !end || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
    AfxMessageBox("整数を入力してください。", MB_ICONEXCLAMATION);
    dx->Fail(id);
  }
  value = static_cast<int>(v);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND dlg = dx->m_pDlgWnd->m_hWnd;
  if (!dx->m_bSaveAndValidate) {
    SetDlgItemTextA(dlg, id, value);
    return;
  }
  std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(::GetDlgItem(dlg, id))) + 2);
  GetDlgItemTextA(dlg, id, text.data(), static_cast<int>(text.size()));
  value = text.data();
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND c = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageA(c, BM_GETCHECK, 0, 0));
  else
    SendMessageA(c, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND dlg = dx->m_pDlgWnd->m_hWnd;
  HWND first = ::GetDlgItem(dlg, id);
  if (!first) return;
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT), ++index) {
    if (c != first && (GetWindowLongA(c, GWL_STYLE) & WS_GROUP)) break;
    if (dx->m_bSaveAndValidate) {
      if (SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      SendMessageA(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

int AfxMessageBox(const char* text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  CWnd* main = AfxGetMainWnd();
  const char* caption = app && app->m_pszAppName ? app->m_pszAppName : "";
  return MessageBoxA(main ? main->m_hWnd : nullptr, text, caption, type);
}

int CCheckListBox::AddString(const char* text) {
  return static_cast<int>(SendMessageA(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CCheckListBox::GetCount() const { return static_cast<int>(SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0)); }
void CCheckListBox::SetCheck(int index, int check) {
  SendMessageA(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(index), check);
  InvalidateRect(m_hWnd, nullptr, TRUE);
}
int CCheckListBox::GetCheck(int index) const {
  LRESULT r = SendMessageA(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return r == LB_ERR ? 0 : static_cast<int>(r);
}

LRESULT CCheckListBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && IsWindowEnabled()) {
    const int x = static_cast<short>(LOWORD(lp));
    LRESULT hit = SendMessageA(m_hWnd, LB_ITEMFROMPOINT, 0, lp);
    const int index = static_cast<int>(LOWORD(hit));
    if (HIWORD(hit) == 0 && x < kBox + 4 && index < GetCount()) SetCheck(index, GetCheck(index) ? 0 : 1);
  } else if (msg == WM_KEYDOWN && wp == VK_SPACE && IsWindowEnabled()) {
    int index = static_cast<int>(SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0));
    if (index >= 0) SetCheck(index, GetCheck(index) ? 0 : 1);
  }
  return CWnd::WindowProc(msg, wp, lp);
}

void CCheckListBox::DrawItem(const DRAWITEMSTRUCT* item) {
  if (item->itemID == static_cast<UINT>(-1)) return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int top = r.top + (r.bottom - r.top - kBox) / 2;
  RECT box = {r.left + 2, top, r.left + 2 + kBox, top + kBox};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  MoveToEx(dc, box.left, box.top, nullptr);
  LineTo(dc, box.right - 1, box.top);
  LineTo(dc, box.right - 1, box.bottom - 1);
  LineTo(dc, box.left, box.bottom - 1);
  LineTo(dc, box.left, box.top);
  if (GetCheck(static_cast<int>(item->itemID))) {
    MoveToEx(dc, box.left + 3, box.top + 6, nullptr);
    LineTo(dc, box.left + 5, box.top + 9);
    LineTo(dc, box.left + 10, box.top + 3);
  }
  char text[256] = {};
  SendMessageA(m_hWnd, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  TextOutA(dc, box.right + 4, r.top + 1, text, static_cast<int>(std::strlen(text)));
}
