// What the dialog tests read of a dialog's controls.
#pragma once

#include <string>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"

namespace dlgtest {

// The text of control id.
inline std::string Item(HWND dlg, int id) {
  char buf[256] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

// Row `row` of list box id, and its number of rows.
inline std::string ListLine(HWND dlg, int id, int row) {
  char buf[256] = {};
  SendDlgItemMessageA(dlg, id, LB_GETTEXT, WPARAM(row), LPARAM(buf));
  return buf;
}
inline int Rows(HWND dlg, int id) { return int(SendDlgItemMessageA(dlg, id, LB_GETCOUNT, 0, 0)); }

}  // namespace dlgtest
