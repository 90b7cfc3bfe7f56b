// The data check as a person runs it on a virtual X display: File →
// ﾃﾞｰﾀﾁｪｯｸ on a drawing with faults asks first, shows the error list with a
// line per fault, asks to repair, and after yes the faults are gone; a
// second check finds nothing and takes the list away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/dialogs/datacheck.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr char kList[] = "ｴﾗｰﾘｽﾄ";

// The message box of the question or notice under way.
bool BoxShows() { return TopShows("Tekuma"); }

std::vector<Step> CheckSteps(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"ﾃﾞｰﾀﾁｪｯｸ"});
  if (!steps.empty()) steps.back().done = BoxShows;
  return steps;
}

void CheckAndRepair(Session& s) {
  // A sound line, a line drawn back onto its own start and a prim whose
  // next prim is past the table.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {500, 300}}));
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(FileWindowList.SetCurFile(f->GetFileId()), 0);
  const LONG zero = f->InsertPrim();
  f->SetCurPrim(zero);
  f->DrawLine(10, 10, 10, 10);
  const LONG orphan = f->InsertPrim();
  f->SetCurPrim(orphan);
  f->DrawLine(0, 0, 50, 50);
  CAD_PrimRec r{};
  f->GetPrim(orphan, &r);
  r.Next = f->CountPrim() + 1000;
  f->PutPrim(orphan, &r);
  ASSERT_EQ(LivePrims(), 3u);

  // In one run, so that each question's loop stays open for its answer:
  // yes to the check shows the list and asks about the repair; yes to that
  // repairs and says so.
  std::vector<Step> check = CheckSteps(s);
  ASSERT_FALSE(check.empty());
  std::vector<std::string> lines;
  check.push_back(ButtonStep(s, "Tekuma", "はい(&Y)", [&lines] {
    if (!TopShows(kList) || !BoxShows()) return false;
    lines = ListBoxLines(kList, 21);
    return true;
  }));
  check.push_back(ButtonStep(s, "Tekuma", "はい(&Y)", [] { return DLG_IsRepairPending() == 0 && BoxShows(); }));
  check.push_back(ButtonStep(s, "Tekuma", "OK", [] { return !BoxShows(); }));
  ASSERT_TRUE(s.Run(check));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("　　長さ０の線分が見つかりました [ﾚｲﾔ=", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "　　無効なﾌﾟﾘﾐﾃｨﾌﾞが見つかりました [ﾚｲﾔ= 座標=(0.00,0.00),ﾌﾟﾘﾐﾃｨﾌﾞ=" +
                          std::to_string(orphan) + "]");
  Picture shot;
  ASSERT_TRUE(s.Screenshot("repaired", &shot));
  EXPECT_EQ(LivePrims(), 1u);
  EXPECT_TRUE(TopShows(kList));  // the list stays until the next check

  // Checked again: nothing is found and the list goes.
  std::vector<Step> again = CheckSteps(s);
  ASSERT_FALSE(again.empty());
  again.push_back(ButtonStep(s, "Tekuma", "はい(&Y)", [] { return !TopShows(kList) && BoxShows(); }));
  again.push_back(ButtonStep(s, "Tekuma", "OK", [] { return !BoxShows(); }));
  ASSERT_TRUE(s.Run(again));
  EXPECT_EQ(LivePrims(), 1u);
}

TEST(X11DataCheck, APersonChecksADrawingSeesItsFaultsListedAndRepairsThem) {
  InChild("datacheck", true, CheckAndRepair);
}

}  // namespace
