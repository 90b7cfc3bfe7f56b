#include "core/dialogs/downloaddlg.h"

#include <cstdio>

#include "core/classlib/app.h"
#include "core/classlib/numtext.h"
#include "platform/user/dialog.h"
#include "platform/user/progress.h"

namespace {

constexpr int kBar = 110;
constexpr int kLocation = 1020, kSize = 1021, kStatus = 1022;
constexpr int kLocationLabel = 1256;
constexpr int kSizeRow[] = {1257, 1021, 1258};
constexpr int kStatusRow[] = {1259, 1022, 1260};
constexpr int kBarRange = 10000;

INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

std::string Grouped(long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", n);
  return scnvcf(text);
}

}  // namespace

bool CDownloadProgressDlg::Create() {
  Destroy();
  const char* name = MAKEINTRESOURCEA(kTemplate);
  HINSTANCE module = App.Instance(RT_DIALOG, name);
  if (!module) return false;
  m_hwnd = CreateDialogParamA(module, name, nullptr, Proc, 0);
  if (!m_hwnd) return false;
  SendDlgItemMessageA(m_hwnd, kBar, PBM_SETRANGE32, 0, kBarRange);
  ShowWindow(m_hwnd, SW_SHOW);
  return true;
}

void CDownloadProgressDlg::Destroy() {
  if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  m_hwnd = nullptr;
}

void CDownloadProgressDlg::ShowRows(bool sizeAndStatus) {
  if (!m_hwnd) return;
  int show = sizeAndStatus ? SW_SHOW : SW_HIDE;
  ShowWindow(GetDlgItem(m_hwnd, kLocationLabel), show);
  for (int id : kSizeRow) ShowWindow(GetDlgItem(m_hwnd, id), show);
  for (int id : kStatusRow) ShowWindow(GetDlgItem(m_hwnd, id), show);
}

void CDownloadProgressDlg::SetTotal(long total) {
  m_total = total;
  // A size of 0 (an empty file, or none announced) leaves the bar at 0.
  m_scale = total > 0 ? double(kBarRange) / double(total) : 0.0;
  m_size = Grouped(total);
}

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
