// Printing as a person does it: the File menu's print entry opens the print
// sheet, its OK prints the drawing to the PDF printer and ends the command.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "core/shell/shellcontrol.h"
#include "host/tests/x11/session.h"
#include "platform/gdi/printer.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

int PdfsIn(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      n += name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0;
    }
    closedir(d);
  }
  return n;
}

bool SheetShown() {
  HWND sheet = FindWindowA(nullptr, "印刷");
  return sheet && IsWindowVisible(sheet);
}

void PrintsThroughTheSheet(Session& s) {
  const std::string out = s.Dir() + "/pdf";
  ASSERT_EQ(system(("mkdir -p '" + out + "'").c_str()), 0);
  TekumaSetPrintFolder(out.c_str());
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  EXPECT_TRUE(s.Run({Step{"menu 印刷", [clicks] { return clicks; }, SheetShown},
                     ButtonStep(s, "印刷", "OK", [&out] { return PdfsIn(out) == 1 && !SheetShown(); })}));
  EXPECT_EQ(PdfsIn(out), 1);
  EXPECT_EQ(ShellControl.m_lastCommand, 131);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, TheFileMenuPrintsThroughThePrintSheet) { InChild("print", false, PrintsThroughTheSheet); }

}  // namespace
