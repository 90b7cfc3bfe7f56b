// Printing a project of several plans as a person does it: each plan chosen
// in the plan box of the plan/layer bar, the print sheet opened from the File
// menu and its OK pressed. Each print is a PDF of one page with that plan's
// drawing alone; a layer set not shown in one plan stays out of its print;
// a plan with nothing drawn prints a blank page without failing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/planlayer.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/dialogbars.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "core/shell/statusbar.h"
#include "platform/base/encoding.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/commands/framework.h"
#include "platform/kernel/paths.h"
#include "platform/gdi/printer.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// The line of a box of the plan/layer bar whose data is `data` chosen by
// two clicks: the box, then the line in its list; `done` ends the choice.
bool ChooseInBox(Session& s, CDataComboBox& box, LONG data, std::function<bool()> done) {
  int line = -1;
  for (int i = 0; i < box.GetCount(); ++i)
    if (LONG(box.GetItemData(i)) == data) line = i;
  if (line < 0) return s.Fail("the box does not list " + std::to_string(data));
  RECT r;
  GetWindowRect(box.m_hWnd, &r);
  const POINT at = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return s.Run({Step{"open the box",
                     [at] { return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1"; },
                     [] { return DroppedList() != nullptr; }},
                Step{"choose line " + std::to_string(line),
                     [&s, line]() -> std::string {
                       HWND list = DroppedList();
                       RECT item{};
                       if (!list || SendMessageA(list, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&item)) == LB_ERR)
                         return "";
                       POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                       ClientToScreen(list, &p);
                       p = s.OnScreen(p);
                       return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
                     },
                     [done] { return !DroppedList() && done(); }}});
}

bool ChoosePlan(Session& s, short plan) {
  CPlanLayerBar* bar = APP_GetPlanLayerBar();
  if (!bar) return s.Fail("no plan/layer bar");
  return ChooseInBox(s, bar->m_plan, plan, [plan] { return CLI_GetCurPlan() == plan; });
}

// The layer at `pos` of the current plan made the drawing layer in the layer box.
bool ChooseLayer(Session& s, LONG pos) {
  CPlanLayerBar* bar = APP_GetPlanLayerBar();
  if (!bar) return s.Fail("no plan/layer bar");
  return ChooseInBox(s, bar->m_layer, pos,
                     [pos] { return CLI_GetDrawLayer() == CLI_GetLayerIdx(CLI_GetCurPlan(), pos); });
}

int PdfsIn(const std::string& dir) {
  return std::atoi(CommandOutput("ls '" + dir + "'/*.pdf 2>/dev/null | wc -l").c_str());
}

bool SheetShown() {
  HWND sheet = FindWindowA(nullptr, "印刷");
  return sheet && IsWindowVisible(sheet);
}

// The print sheet from the File menu, its OK: one more PDF in the folder,
// whose path comes back ("" when none came).
// `before` runs on the shown sheet before its OK.
std::string PrintThroughTheSheet(Session& s, const std::string& out, std::vector<Step> before = {}) {
  const int had = PdfsIn(out);
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "印刷");
  if (clicks.empty()) return "";
  std::vector<Step> steps{Step{"menu 印刷", [clicks] { return clicks; }, SheetShown}};
  steps.insert(steps.end(), before.begin(), before.end());
  steps.push_back(ButtonStep(s, "印刷", "OK", [&out, had] { return PdfsIn(out) == had + 1 && !SheetShown(); }));
  if (!s.Run(steps)) return "";
  const std::string pdf = CommandOutput("ls -t '" + out + "'/*.pdf | head -1");
  return pdf.substr(0, pdf.find('\n'));
}

// A PDF's pages and, for each, where its ink lies (millimetres from the
// page's top left corner: x0 y0 x1 y1; none without ink), at 100 dpi.
struct Page {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::vector<Page> PagesOf(const std::string& pdf, const std::string& dir) {
  std::vector<Page> pages;
  const std::string said =
      CommandOutput("rm -f '" + dir + "'/pg*.png; pdftoppm -r 100 -png '" + pdf + "' '" + dir +
                    "/pg' && /usr/bin/python3 -c \"import glob; from PIL import Image\n"
                    "for f in sorted(glob.glob('" + dir + "/pg*.png')):\n"
                    "  im = Image.open(f).convert('L'); box = im.point(lambda v: 255 if v < 200 else 0).getbbox()\n"
                    "  print(*((v * 25.4 / 100) for v in (box or (0, 0, 0, 0))), 1 if box else 0)\"");
  size_t at = 0;
  while (at < said.size()) {
    const size_t end = said.find('\n', at);
    const std::string line = said.substr(at, end == std::string::npos ? std::string::npos : end - at);
    Page p;
    int any = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %d", &p.x0, &p.y0, &p.x1, &p.y1, &any) == 5) {
      p.any = any != 0;
      pages.push_back(p);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return pages;
}

// A plan of that name with one drawing layer, its id.
short NewPlan(const char* name) {
  CLI_PlanStruct plan{};
  std::strncpy(plan.Name, name, sizeof plan.Name - 1);
  const short id = CLI_InsertPlan(&plan, CLI_CountPlan());
  CLI_LayerStruct layer{};
  std::snprintf(layer.Name, sizeof layer.Name, "%s-1", name);
  layer.Mode = CAD_LAYER_DRAW;
  layer.Scale = 100;
  CLI_InsertLayer(id, &layer, 1);
  return id;
}

void PrintsEachPlan(Session& s) {
  const std::string out = s.Dir() + "/pdf";
  ASSERT_EQ(system(("mkdir -p '" + out + "'").c_str()), 0);
  TekumaSetPrintFolder(out.c_str());
  const short first = CLI_GetCurPlan();
  // The first plan: a flat line on the left.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {300, 300}}));
  EscapeCommand(s);
  // The second: a tall line, and on a second layer a flat one that the
  // plan does not show.
  const short second = NewPlan("second");
  const short empty = NewPlan("empty");
  CLI_LayerStruct hidden{};
  std::strncpy(hidden.Name, "second-hidden", sizeof hidden.Name - 1);
  hidden.Mode = CAD_LAYER_EDIT;
  hidden.Scale = 100;
  ASSERT_GE(CLI_InsertLayer(second, &hidden, 1), 0);
  if (CMainFrame* f = APP_GetMainFrame()) f->m_layerBar.FillPlans();
  ASSERT_TRUE(ChoosePlan(s, second));
  ASSERT_TRUE(ChooseLayer(s, 1));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{350, 300}, {550, 300}}));
  EscapeCommand(s);
  ASSERT_TRUE(ChooseLayer(s, 0));
  // The second layer not shown, as the layer dialogs set it.
  CLI_SetLayerMode(second, 1, char(CAD_LAYER_HIDDEN));
  CLI_SetCurPlan(second);
  ASSERT_EQ(CLI_GetLayerMode(second, 1), char(CAD_LAYER_HIDDEN));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{420, 340}, {420, 140}}));
  EscapeCommand(s);

  struct Case {
    short plan;
    const char* what;
  };
  std::vector<std::vector<Page>> printed;
  for (const Case& c : {Case{first, "first"}, Case{second, "second"}, Case{empty, "empty"}, Case{first, "first again"}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ChoosePlan(s, c.plan));
    const std::string pdf = PrintThroughTheSheet(s, out);
    ASSERT_FALSE(pdf.empty()) << enc::Cp932ToUtf8(APP_GetStatusBar() ? APP_GetStatusBar()->GetPaneText(1) : "");
    printed.push_back(PagesOf(pdf, out));
    // The screen does not show the second plan's hidden layer either.
    Picture shot;
    ASSERT_TRUE(s.Screenshot(std::string("plan-") + c.what, &shot));
    const POINT from = s.InView(440, 295), to = s.InView(550, 305);
    EXPECT_EQ(InkIn(shot, RECT{from.x, from.y, to.x, to.y}, 0xFFFFFF), 0);
    EXPECT_EQ(printed.back().size(), 1u);
    EXPECT_EQ(CLI_GetCurPlan(), c.plan) << "the print gives the plan back";
  }
  ASSERT_EQ(printed.size(), 4u);
  for (const auto& pages : printed) ASSERT_EQ(pages.size(), 1u);
  const Page& a = printed[0][0];
  const Page& b = printed[1][0];
  // The first plan's flat line, nothing else.
  EXPECT_TRUE(a.any);
  EXPECT_GT(a.x1 - a.x0, 10 * (a.y1 - a.y0 + 1));
  // The second plan's tall line alone: its hidden flat line stays out.
  EXPECT_TRUE(b.any);
  EXPECT_GT(b.y1 - b.y0, 10 * (b.x1 - b.x0 + 1)) << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1;
  EXPECT_FALSE(printed[2][0].any);
  // The first plan once more prints as it did.
  const Page& again = printed[3][0];
  EXPECT_NEAR(again.x0, a.x0, 0.5);
  EXPECT_NEAR(again.x1, a.x1, 0.5);
  EXPECT_NEAR(again.y0, a.y0, 0.5);
  TekumaSetPrintFolder(nullptr);
}

TEST(X11PrintPlans, EachPlanChosenPrintsItsOwnPage) { InChild("printplans", false, PrintsEachPlan); }

// A project shown under the drawing through File → 別ﾌﾟﾛｼﾞｪｸﾄ参照 (the
// drawing itself empty), then printed three times through the sheet, its
// "印刷する" box of the reference ticked as it opens, then clicked off, then
// on again: each print gives one page, with the reference's line only while
// the box is ticked, and the sheet opens again after each.
void PrintsWithAReference(Session& s) {
  const std::string out = s.Dir() + "/pdf";
  ASSERT_EQ(system(("mkdir -p '" + out + "'").c_str()), 0);
  TekumaSetPrintFolder(out.c_str());
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {500, 300}}));
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* file = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  ASSERT_NE(file, nullptr);
  const std::string other = winpath::ToWindows(s.Dir() + "/other.kmd");
  ASSERT_EQ(file->SaveProjectFile(other.c_str()), 0);
  ASSERT_TRUE(s.Do("undo by its key", "xdotool key ctrl+u", [] { return LivePrims() == 0; }));
  ASSERT_TRUE(ReferByMenu(s, other));
  ASSERT_GE(file->GetCurRefer(), 0);
  // The keys reach the program again once the dialog has gone: Escape ends
  // the reference's move without a click first.
  EscapeCommand(s);
  auto referTicked = [] {
    HWND box = DialogControl(FindWindowA(nullptr, "印刷"), 112);
    return box && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  struct Case {
    const char* what;
    bool click, ticked;
  };
  for (const Case& c : {Case{"as the sheet opens", false, true}, Case{"clicked off", true, false},
                        Case{"clicked on again", true, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<Step> before;
    if (c.click)
      before.push_back(ClickControlStep("印刷", 112, [referTicked, c] { return referTicked() == c.ticked; }));
    else
      before.push_back(Step{"the box as it opens", [] { return std::string("sleep 0.1"); },
                            [referTicked] { return referTicked(); }});
    const std::string pdf = PrintThroughTheSheet(s, out, before);
    ASSERT_FALSE(pdf.empty());
    const std::vector<Page> pages = PagesOf(pdf, out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].any, c.ticked);
  }
  TekumaSetPrintFolder(nullptr);
}

TEST(X11PrintPlans, AReferenceIsPrintedWhileItsBoxIsTicked) {
  InChild("printrefer", false, PrintsWithAReference);
}

}  // namespace
