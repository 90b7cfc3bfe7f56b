// The download progress window "ﾌｧｲﾙのﾀﾞｳﾝﾛｰﾄﾞ" (template 168): modeless,
// without owner and without buttons, made and driven by the shell's
// download on the user-interface thread: the location text, the size and
// the bytes read so far (with thousands separators) and a bar that runs
// from 0 to 10000 whatever the size. An owner that can stop its transfer
// shows the window's ｷｬﾝｾﾙ, hidden otherwise, and asks whether it was pressed.
#pragma once

#include <string>

#include "platform/user/window.h"

class CDownloadProgressDlg {
 public:
  static constexpr int kTemplate = 168;
  CDownloadProgressDlg() = default;
  ~CDownloadProgressDlg() { Destroy(); }
  CDownloadProgressDlg(const CDownloadProgressDlg&) = delete;
  CDownloadProgressDlg& operator=(const CDownloadProgressDlg&) = delete;

  // Makes and shows the window; false when it cannot be made.
  bool Create();
  void Destroy();
  HWND Hwnd() const { return m_hwnd; }
  // Connecting shows only the location text; the transfer all three rows.
  // The location text itself stays shown whichever label is hidden.
  void HideLocationLabel();
  void ShowLocationLabel();
  void HideSizeRow();
  void ShowSizeRow();
  void HideStatusRow();
  void ShowStatusRow();
  // Shown by the next SetPos.
  std::string m_location;
  void SetTotal(long total);
  void SetPos(long done);
  int BarPos() const { return m_barPos; }
  // Shows ｷｬﾝｾﾙ (and takes Escape); Cancelled tells whether it was pressed.
  void AllowCancel();
  bool Cancelled() const { return m_cancelled; }

 private:
  HWND m_hwnd = nullptr;
  std::string m_size, m_status;
  long m_total = 0;
  double m_scale = 0.0;
  int m_barPos = 0;
  bool m_cancelled = false;
  static INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
};
