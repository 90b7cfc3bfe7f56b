// Editing commands as a person uses them in the main window on a virtual X
// display: lines and a rectangle drawn through the menus, then from the
// edit menu a corner chamfered by three clicks, a line partly deleted by
// three clicks, the rectangle decomposed by a click and the finish button,
// a picked line copied once by array copy and mirrored about another.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/commands/decompose.h"
#include "core/commands/params.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "host/tests/x11/session.h"

namespace {

using namespace x11app;

CAD_FileData* Drawing() {
  CTkmdDoc* doc = APP_GetViewDocument();
  return doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
}

// The elements of every live prim, pen moves left out.
std::vector<std::vector<char>> Kinds() {
  std::vector<std::vector<char>> out;
  CAD_FileData* f = Drawing();
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    std::vector<char> k;
    double v[7];
    f->StartPrimTrueData(i);
    for (char c; (c = f->GetPrimData(v)) != 0;)
      if (c != 1) k.push_back(c);
    out.push_back(k);
  }
  return out;
}

size_t PrimsOfTwoLines() {
  size_t n = 0;
  for (const std::vector<char>& k : Kinds()) n += k == std::vector<char>{2, 2};
  return n;
}

// The length of the last live prim's first line, in drawing units.
double LastLineLength() {
  CAD_FileData* f = Drawing();
  for (LONG i = f ? f->CountPrim() - 1 : -1; i >= 0; --i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    double v[7];
    f->StartPrimTrueData(i);
    for (char c; (c = f->GetPrimData(v)) != 0;)
      if (c == 2) return std::hypot(v[2] - v[0], v[3] - v[1]);
  }
  return 0;
}

void EditsByTheMenu(Session& s) {
  // An L corner of two lines.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {400, 300}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{400, 300}, {400, 100}}));
  // The chamfer's distance a quarter of the lines, whatever the view's scale.
  std::vector<double>* distance = DRW_Param("角処理/角取り", "SunpoParam");
  ASSERT_NE(distance, nullptr);
  (*distance)[0] = LastLineLength() / 4;

  std::vector<Step> steps = MenuPathSteps(s, "編集", {"角処理", "角取り"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "both lines, then confirm", {{200, 300}, {400, 200}, {250, 250}},
                               [] { return PrimsOfTwoLines() == 1; }));
  EXPECT_TRUE(s.Run(steps)) << "the chamfer segment joins the second line's prim";

  // A line partly deleted: its middle goes, two pieces stay in one prim.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 420}, {400, 420}}));
  steps = MenuPathSteps(s, "編集", {"部分削除"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "first point, second point, confirm", {{200, 420}, {300, 420}, {300, 420}},
                               [] { return PrimsOfTwoLines() == 2; }));
  EXPECT_TRUE(s.Run(steps)) << "the middle of the line is removed";

  // A rectangle decomposed: four line prims in its place.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"多角形", "長方形・対角"}, {{480, 120}, {580, 220}}));
  const size_t before = LivePrims();
  steps = MenuPathSteps(s, "編集", {"ﾌﾟﾘﾐﾃｨﾌﾞ分解"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "pick the rectangle", {{480, 170}}, [] { return DecomposeCom.m_prims.size() == 1; }));
  steps.push_back(ButtonStep(s, "プリミティブ分解", "終了", [before] { return LivePrims() == before + 3; }));
  EXPECT_TRUE(s.Run(steps)) << "the rectangle comes apart into its four sides";

  // A line picked with the coordinate box's prim selection, copied once at
  // the pitch of two clicks, then mirrored about the partly deleted line.
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 520}, {220, 480}}));
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
                     ClicksInView(s, "pick the line", {{170, 500}}, [] { return EDT_CountSelection() == 1; })}));
  const size_t selected = LivePrims();
  steps = MenuPathSteps(s, "編集", {"配列複写（複写）"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "base point and pitch", {{120, 520}, {320, 520}},
                               [selected] { return LivePrims() == selected + 1; }));
  EXPECT_TRUE(s.Run(steps)) << "one copy at the pitch";
  steps = MenuPathSteps(s, "編集", {"鏡映反転"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "the axis, then confirm", {{120, 420}, {250, 250}},
                               [selected] { return LivePrims() == selected + 2; }));
  EXPECT_TRUE(s.Run(steps)) << "the mirrored copy of the selected line";
}

TEST(X11Edit, ChamferPartialDeleteDecompositionArrayCopyAndMirrorFromTheEditMenu) { InChild("edit", false, EditsByTheMenu); }

}  // namespace
