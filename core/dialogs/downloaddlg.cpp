/*
 * Drives a modeless progress window from three inputs: the location text, the total and the bytes
 * done. Create hands the object's address to the window, so that Proc can turn a press of the
 * cancel button into a flag that the owner polls; nothing here stops a transfer. SetTotal works
 * out the scale that SetPos multiplies by, so the total has to be set before the first position.
 * Texts wait in members until SetPos writes them to the controls.
 */
#include "core/dialogs/downloaddlg.h"

#include <cstdio>

#include "core/classlib/app.h"
#include "core/classlib/numtext.h"
#include "platform/user/dialog.h"
#include "platform/user/progress.h"
#include "platform/windows.h"

namespace {

constexpr int kBar = 110;
constexpr int kLocation = 1020, kSize = 1021, kStatus = 1022;
constexpr int kLocationLabel = 1256;
constexpr int kLocationRow[] = {kLocationLabel};
constexpr int kSizeRow[] = {1257, 1021, 1258};
constexpr int kStatusRow[] = {1259, 1022, 1260};
constexpr int kBarRange = 10000;


std::string Grouped(long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", n);
  return scnvcf(text);
}

}  // namespace

INT_PTR CALLBACK CDownloadProgressDlg::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_INITDIALOG) {
    // The value is the this pointer given to CreateDialogParamA. Messages that come before this
    // one find null here, hence the test of self below.
    SetWindowLongPtrA(h, GWLP_USERDATA, l);
    return TRUE;
  }
  auto* self = reinterpret_cast<CDownloadProgressDlg*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  // Escape sends IDCANCEL even while the button is hidden, so without the visibility test it would
  // cancel a transfer that cannot be stopped.
  if (msg == WM_COMMAND && LOWORD(w) == IDCANCEL && self && IsWindowVisible(GetDlgItem(h, IDCANCEL))) {
    self->m_cancelled = true;
    EnableWindow(GetDlgItem(h, IDCANCEL), FALSE);
    return TRUE;
  }
  return FALSE;
}

bool CDownloadProgressDlg::Create() {
  // A second Create would otherwise lose the handle of the first window and leave it on screen.
  Destroy();
  m_cancelled = false;
  const char* name = MAKEINTRESOURCEA(kTemplate);
  HINSTANCE module = App.Instance(RT_DIALOG, name);
  if (!module) return false;
  m_hwnd = CreateDialogParamA(module, name, nullptr, Proc, reinterpret_cast<LPARAM>(this));
  if (!m_hwnd) return false;
  SendDlgItemMessageA(m_hwnd, kBar, PBM_SETRANGE32, 0, kBarRange);
  ShowWindow(GetDlgItem(m_hwnd, IDCANCEL), SW_HIDE);
  ShowWindow(m_hwnd, SW_SHOW);
  return true;
}

void CDownloadProgressDlg::AllowCancel() {
  m_cancelled = false;
  if (m_hwnd) ShowWindow(GetDlgItem(m_hwnd, IDCANCEL), SW_SHOW);
}

void CDownloadProgressDlg::Destroy() {
  // The window may already have gone by another way, so the handle is tested before use.
  if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  m_hwnd = nullptr;
}

namespace {

template <size_t N>
void ShowItems(HWND dlg, const int (&ids)[N], int show) {
  if (!dlg) return;
  for (int id : ids) ShowWindow(GetDlgItem(dlg, id), show);
}

}  // namespace

void CDownloadProgressDlg::HideLocationLabel() { ShowItems(m_hwnd, kLocationRow, SW_HIDE); }
void CDownloadProgressDlg::ShowLocationLabel() { ShowItems(m_hwnd, kLocationRow, SW_SHOW); }
void CDownloadProgressDlg::HideSizeRow() { ShowItems(m_hwnd, kSizeRow, SW_HIDE); }
void CDownloadProgressDlg::ShowSizeRow() { ShowItems(m_hwnd, kSizeRow, SW_SHOW); }
void CDownloadProgressDlg::HideStatusRow() { ShowItems(m_hwnd, kStatusRow, SW_HIDE); }
void CDownloadProgressDlg::ShowStatusRow() { ShowItems(m_hwnd, kStatusRow, SW_SHOW); }

void CDownloadProgressDlg::SetTotal(long total) {
  m_total = total;
  // A size of 0 (an empty file, or none announced) leaves the bar at 0.
  m_scale = total > 0 ? double(kBarRange) / double(total) : 0.0;
  m_size = Grouped(total);
}

// With a total of 40000 the scale is 0.25, so 10000 bytes done put the bar at 2500; 50000 would
// give 12500 and are held at 10000. The position and status text are kept even without a window.
void CDownloadProgressDlg::SetPos(long done) {
  m_status = Grouped(done);
  double pos = double(done) * m_scale;
  m_barPos = pos > kBarRange ? kBarRange : pos < 0 ? 0 : static_cast<int>(pos);
  if (!m_hwnd) return;
  SendDlgItemMessageA(m_hwnd, kBar, PBM_SETPOS, static_cast<WPARAM>(m_barPos), 0);
  SetDlgItemTextA(m_hwnd, kLocation, m_location.c_str());
  SetDlgItemTextA(m_hwnd, kSize, m_size.c_str());
  SetDlgItemTextA(m_hwnd, kStatus, m_status.c_str());
}
