// Printing as a person does it: the File menu's print entry opens the print
// sheet, its OK prints the drawing to the PDF printer and ends the command;
// the sheet's preview shows the work project and prints from it.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/io/print.h"
#include "core/shell/shellcontrol.h"
#include "platform/base/encoding.h"
#include "host/tests/x11/session.h"
#include "platform/gdi/printer.h"
#include "platform/user/presenter.h"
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

// The control `id` anywhere under the shown window titled `title`.
HWND ControlOf(const char* title, int id) {
  HWND top = FindWindowA(nullptr, title);
  if (!top || !IsWindowVisible(top)) return nullptr;
  std::vector<HWND> open{top};
  while (!open.empty()) {
    HWND h = open.back();
    open.pop_back();
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(c) == id && IsWindowVisible(c)) return c;
      open.push_back(c);
    }
  }
  return nullptr;
}

// A click on the control `id` of the window titled `title` (on a page of a
// sheet too).
Step ControlStep(const char* title, int id, std::function<bool()> done) {
  const std::string t = title;
  auto commands = [t, id]() -> std::string {
    HWND top = FindWindowA(nullptr, t.c_str());
    HWND c = ControlOf(t.c_str(), id);
    if (!c) return "";
    RECT r, wr;
    GetWindowRect(c, &r);
    GetWindowRect(top, &wr);
    RECT a = present::ShownArea(top);
    const long x = (r.left + r.right) / 2 - wr.left - a.left, y = (r.top + r.bottom) / 2 - wr.top - a.top;
    return ShownWindow(t, "B") + "xdotool mousemove --window $B " + N(x) + " " + N(y) + " sleep 0.2 click 1";
  };
  return Step{"click " + std::to_string(id) + " of " + enc::Cp932ToUtf8(t), commands, std::move(done)};
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// The whole drawing through the sheet's preview: the preview shows a work
// project of its own, its print button prints it fitted on A4 and ends the
// command; nothing of the work project stays.
void PrintsFromThePreview(Session& s) {
  const std::string out = s.Dir() + "/pdf";
  ASSERT_EQ(system(("mkdir -p '" + out + "'").c_str()), 0);
  TekumaSetPrintFolder(out.c_str());
  EXPECT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  auto previewShown = [] {
    HWND p = FindWindowA(nullptr, "印刷プレビュー");
    return p && IsWindowVisible(p);
  };
  LONG work = -1;
  auto checked = [] {
    HWND b = ControlOf("印刷", 103);
    return b && SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  EXPECT_TRUE(s.Run({Step{"menu 印刷", [clicks] { return clicks; }, SheetShown},
                     ControlStep("印刷", 103, checked),
                     ControlStep("印刷", 109,
                                 [&] {
                                   if (!previewShown()) return false;
                                   work = PRN_GetWorkWindow();
                                   return true;
                                 }),
                     ControlStep("印刷プレビュー", IDOK,
                                 [&out, previewShown] { return PdfsIn(out) == 1 && !previewShown() && !SheetShown(); })}));
  EXPECT_GT(work, 0);
  EXPECT_EQ(PRN_GetWorkWindow(), -1);
  EXPECT_EQ(ShellControl.m_lastCommand, 131);
  ASSERT_EQ(PdfsIn(out), 1);
  const std::string pdf = Run("ls '" + out + "'/*.pdf | head -1");
  const std::string file = pdf.substr(0, pdf.find('\n'));
  EXPECT_EQ(Run("pdfinfo '" + file + "' | awk '/^Pages:/ {print $2}'"), "1\n");
  // Fitted: the line's width is the A4 paper's over 1.05.
  const std::string seen = Run("pdftoppm -r 100 -png '" + file + "' '" + out + "/m' && /usr/bin/python3 -c \"import glob; "
                               "from PIL import Image; im = Image.open(sorted(glob.glob('" + out +
                               "/m*.png'))[0]).convert('L'); w, h = im.size; px = im.load(); xs = [x for x in range(w) "
                               "for y in range(h) if px[x, y] < 200] or [0]; print((max(xs) + 1 - min(xs)) * 25.4 / 100)\"");
  EXPECT_NEAR(std::atof(seen.c_str()), 210 / 1.05, 1.5) << seen;
  TekumaSetPrintFolder(nullptr);
}

TEST(X11Print, ThePreviewOfTheSheetPrintsTheWorkProject) { InChild("printpreview", false, PrintsFromThePreview); }

}  // namespace
