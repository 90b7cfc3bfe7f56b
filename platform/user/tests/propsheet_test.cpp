#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/user/propsheet.h"
#include "platform/user/user.h"

namespace {

void Str(bytes::Writer& w, const char* s) {
  size_t n = std::strlen(s);
  w.U16(static_cast<uint16_t>(n));
  w.Bytes(s, n);
}

// A page template with one check box (id 100).
std::vector<uint8_t> PageBytes(const char* caption) {
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  w.U32(DS_SETFONT | WS_POPUP | WS_CAPTION), w.U32(0);
  w.I16(0), w.I16(0), w.I16(150), w.I16(80), w.U16(9);
  Str(w, "ＭＳ ゴシック"), Str(w, caption), Str(w, ""), Str(w, "");
  w.U16(1);
  w.U16(100), w.U32(BS_AUTOCHECKBOX | WS_TABSTOP | WS_CHILD | WS_VISIBLE), w.U32(0);
  w.I16(10), w.I16(10), w.I16(80), w.I16(10);
  Str(w, "button"), Str(w, "check");
  return out;
}

std::vector<uint8_t> g_one = PageBytes("one"), g_two = PageBytes("two");
const res::Entry g_entries[] = {
    {5, nullptr, 0, "SHEET_ONE", g_one.data(), static_cast<DWORD>(g_one.size())},
    {5, nullptr, 0, "SHEET_TWO", g_two.data(), static_cast<DWORD>(g_two.size())},
};

// What each page heard, and whether it refuses to apply or to cancel.
struct PageLog {
  std::vector<std::string> heard;
  bool refuseApply = false, refuseCancel = false;
  bool selectOthersAtInit = false;  // the page makes page 2 from its own initialisation
  int checkedAtApply = -1;
};
PageLog g_log[2];

INT_PTR CALLBACK PageProc(HWND h, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEA*>(lp);
    SetWindowLongA(h, DWL_USER, static_cast<LONG>(page->lParam));
    g_log[page->lParam].heard.push_back("init");
    if (g_log[page->lParam].selectOthersAtInit) {
      PropSheet_SetCurSel(GetParent(h), nullptr, 1);
      PropSheet_SetCurSel(GetParent(h), nullptr, 0);
    }
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  PageLog& log = g_log[GetWindowLongA(h, DWL_USER)];
  switch (static_cast<int>(reinterpret_cast<NMHDR*>(lp)->code)) {
    case PSN_SETACTIVE: log.heard.push_back("active"); return TRUE;
    case PSN_APPLY:
      log.heard.push_back("apply");
      log.checkedAtApply = IsDlgButtonChecked(h, 100) == BST_CHECKED;
      SetWindowLongA(h, DWL_MSGRESULT, log.refuseApply ? PSNRET_INVALID : PSNRET_NOERROR);
      log.refuseApply = false;  // the next OK goes through
      return TRUE;
    case PSN_QUERYCANCEL:
      log.heard.push_back("query");
      SetWindowLongA(h, DWL_MSGRESULT, log.refuseCancel ? TRUE : FALSE);
      return TRUE;
    case PSN_RESET: log.heard.push_back("reset"); return TRUE;
  }
  return FALSE;
}

INT_PTR RunSheet() {
  PROPSHEETPAGEA pages[2] = {{sizeof(PROPSHEETPAGEA), PSP_USETITLE, nullptr, "SHEET_ONE", nullptr, "一", PageProc, 0},
                             {sizeof(PROPSHEETPAGEA), PSP_USETITLE, nullptr, "SHEET_TWO", nullptr, "二", PageProc, 1}};
  PROPSHEETHEADERA h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  h.pszCaption = "設定シート";
  h.nPages = 2;
  h.ppsp = pages;
  return PropertySheetA(&h);
}

class PropSheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { res::RegisterModule(g_entries, sizeof g_entries / sizeof g_entries[0]); }
  void SetUp() override {
    script::Reset();
    for (PageLog& l : g_log) l = PageLog{};
  }
};

}  // namespace

// A page is made when first shown; OK applies every made page, and a page
// that refuses keeps the sheet open until the next OK.
TEST_F(PropSheetTest, OkAppliesMadePagesAndARefusalKeepsTheSheetOpen) {
  g_log[1].refuseApply = true;
  HWND tabAtStart = nullptr, secondBefore = reinterpret_cast<HWND>(1);
  bool stillOpen = false;
  script::OnDialog("設定シート", [&](HWND sheet) {
    tabAtStart = PropSheet_GetTabControl(sheet);
    secondBefore = PropSheet_IndexToHwnd(sheet, 1);
    PropSheet_SetCurSel(sheet, nullptr, 1);
    CheckDlgButton(PropSheet_GetCurrentPageHwnd(sheet), 100, BST_CHECKED);
    script::PressButton(sheet, IDOK);
    stillOpen = IsWindowVisible(sheet) != FALSE;
    script::PressButton(sheet, IDOK);
  });
  EXPECT_EQ(RunSheet(), 1);
  EXPECT_NE(tabAtStart, nullptr);
  EXPECT_EQ(secondBefore, nullptr);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(g_log[0].heard, (std::vector<std::string>{"init", "active", "apply", "apply"}));
  // The page that refused is shown (again) for the user to mend.
  EXPECT_EQ(g_log[1].heard, (std::vector<std::string>{"init", "active", "apply", "active", "apply"}));
  EXPECT_EQ(g_log[1].checkedAtApply, 1);
}

// Cancel asks the shown page; a page that says no keeps the sheet; else
// every made page is reset. A page never shown is never made.
TEST_F(PropSheetTest, CancelAsksTheShownPageAndResetsTheMadeOnes) {
  g_log[0].refuseCancel = true;
  script::OnDialog("設定シート", [&](HWND sheet) {
    script::PressButton(sheet, IDCANCEL);
    g_log[0].refuseCancel = false;
    script::PressButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(RunSheet(), 0);
  EXPECT_EQ(g_log[0].heard, (std::vector<std::string>{"init", "active", "query", "query", "reset"}));
  EXPECT_TRUE(g_log[1].heard.empty());
}

// A page that, while it is being made, selects another page and itself
// again: the other page is made at once, the first is made once and shown.
// After OK the buttons do nothing more.
TEST_F(PropSheetTest, APageSelectingPagesFromItsInitialisationIsMadeOnceAndShown) {
  g_log[0].selectOthersAtInit = true;
  HWND first = nullptr, second = nullptr, shown = nullptr;
  script::OnDialog("設定シート", [&](HWND sheet) {
    first = PropSheet_IndexToHwnd(sheet, 0);
    second = PropSheet_IndexToHwnd(sheet, 1);
    shown = PropSheet_GetCurrentPageHwnd(sheet);
    script::PressButton(sheet, IDOK);
    script::PressButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(RunSheet(), 1);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(shown, first);
  EXPECT_EQ(g_log[0].heard, (std::vector<std::string>{"init", "active", "apply"}));
  EXPECT_EQ(g_log[1].heard, (std::vector<std::string>{"init", "active", "apply"}));
}
