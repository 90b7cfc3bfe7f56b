// The project settings dialog answered by scripts: its paper rows, the name
// field under the parts registration, and the new-project routine asking
// through it (a Cancel drops the project just made).
#include <gtest/gtest.h>

#include <string>

#include "core/api/frame.h"
#include "core/classlib/dialog.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/filelist.h"
#include "core/dialogs/projectdlg.h"
#include "core/shell/shell.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

// The text is read from the list itself, so the selection does not move. CB_GETLBTEXT is given no
// length: a row must fit 255 bytes and its ending zero, and the zeroed buffer turns a row that
// yields no text into "".
std::string ComboRow(HWND dlg, int id, int row) {
  char buf[256] = {};
  SendDlgItemMessageA(dlg, id, CB_GETLBTEXT, WPARAM(row), LPARAM(buf));
  return buf;
}

class ProjectDialog : public cmdtest::ViewTest {};

// Rows count from 0, so Ａ３ is row 6 and Ｂ５ row 11. The shorter side comes first in the text,
// whatever orientation the project has.
TEST_F(ProjectDialog, PaperRowsShowBothSidesOfTheirOwn) {
  std::string a0, a3, b5;
  script::OnDialog("SET_PROJECT", [&](HWND dlg) {
    a0 = ComboRow(dlg, 105, 0);
    a3 = ComboRow(dlg, 105, 6);
    b5 = ComboRow(dlg, 105, 11);
    script::PressButton(dlg, IDCANCEL);
  });
  EXPECT_EQ(DLG_EditProject(view_->m_windowId), -1);
  EXPECT_EQ(a0, "Ａ０(841×1189)");
  EXPECT_EQ(a3, "Ａ３(297×420)");
  EXPECT_EQ(b5, "Ｂ５(182×257)");
}

TEST_F(ProjectDialog, TheNameIsTheRegistrationsUnderThePartsRegistration) {
  const int before = APP_MenuNo;
  // The dialog is opened directly here, not through Menu, so the command it looks at has to be put
  // into the global APP_MenuNo by hand and restored at the end for the tests that follow. Under
  // 125 the name field 101 is disabled, under 111 it is open.
  for (int command : {111, 125}) {
    SCOPED_TRACE(command);
    APP_MenuNo = command;
    bool enabled = false;
    script::OnDialog("SET_PROJECT", [&](HWND dlg) {
      enabled = IsWindowEnabled(GetDlgItem(dlg, 101)) != FALSE;
      script::PressButton(dlg, IDCANCEL);
    });
    DLG_EditProject(view_->m_windowId);
    EXPECT_EQ(enabled, command != 125);
  }
  APP_MenuNo = before;
}

TEST_F(ProjectDialog, CancelAfterANewProjectDropsItAndItsWindow) {
  const LONG files = FileWindowList.CountFile(), windows = FileWindowList.CountWindow();
  const LONG shown = view_->m_windowId;
  bool asked = false;
  script::OnMessageBox("", IDNO, false);
  script::OnDialog("SET_PROJECT", [&](HWND dlg) {
    asked = true;
    script::PressButton(dlg, IDCANCEL);
  });
  Menu(101);
  EXPECT_TRUE(asked);
  EXPECT_EQ(FileWindowList.CountFile(), files);
  EXPECT_EQ(FileWindowList.CountWindow(), windows);
  EXPECT_EQ(view_->m_windowId, shown);

  // OK keeps the new project, named in the dialog.
  script::Reset();
  script::OnMessageBox("", IDNO, false);
  script::OnDialog("SET_PROJECT", [&](HWND dlg) {
    SetDlgItemTextA(dlg, 101, "新築");
    script::PressButton(dlg, 11);
  });
  Menu(101);
  EXPECT_NE(view_->m_windowId, shown);
  // CLI_GetProjectName takes no project: it answers for the current one, so the view's new window
  // is made current first.
  CLI_SetCurProject(view_->m_windowId);
  char name[256] = {};
  CLI_GetProjectName(name);
  EXPECT_STREQ(name, "新築");
}

}  // namespace
