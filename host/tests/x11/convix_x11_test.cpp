// The drawing converter as a person reaches it: the plug-in that the core
// loads from its plug-in folder puts its file type into the File menu's
// open dialog, chosen there by real clicks.
#include <gtest/gtest.h>

#include <string>

#include "host/tests/x11/session.h"

namespace {

using namespace x11app;

// The items of every drop-down list of the visible top-level windows but
// the main window, and the title of the window holding them.
struct Found {
  HWND main;
  std::string items, title;
};
BOOL CALLBACK ComboItems(HWND child, LPARAM param) {
  char cls[32] = {};
  GetClassNameA(child, cls, sizeof cls);
  if (std::string(cls) != "combobox" && std::string(cls) != "ComboBox") return TRUE;
  Found* f = reinterpret_cast<Found*>(param);
  const int n = static_cast<int>(SendMessageA(child, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = {};
    SendMessageA(child, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    f->items += std::string(text) + "|";
  }
  return TRUE;
}
BOOL CALLBACK TopWindow(HWND w, LPARAM param) {
  Found* f = reinterpret_cast<Found*>(param);
  if (w == f->main || !IsWindowVisible(w)) return TRUE;
  const size_t before = f->items.size();
  EnumChildWindows(w, ComboItems, param);
  if (f->items.size() != before && f->title.empty()) {
    char title[128] = {};
    GetWindowTextA(w, title, sizeof title);
    f->title = title;
  }
  return TRUE;
}
Found OpenLists(Session& s) {
  Found f{s.Main(), "", ""};
  EnumWindows(TopWindow, reinterpret_cast<LPARAM>(&f));
  return f;
}

void OpenDialogListsTheType(Session& s) {
  Found found;
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  ASSERT_TRUE(s.Do("File, Open", clicks, [&] {
    found = OpenLists(s);
    return found.items.find("(*.kmd") != std::string::npos;
  }));
  EXPECT_NE(found.items.find("Flexa Plus/Modanoﾌｧｲﾙ(*.fxd)|"), std::string::npos) << found.items;
  const std::string title = found.title;
  // Escape closes the dialog and opens nothing.
  EXPECT_TRUE(s.Do("Escape", "xdotool key Escape", [title] { return !FindWindowA(nullptr, title.c_str()); }));
}

TEST(X11Convix, TheOpenDialogOfTheFileMenuListsTheConvertersType) { InChild("convix", false, OpenDialogListsTheType); }

}  // namespace
