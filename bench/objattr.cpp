// The object attribute editor ("EDIT_ATT2", command 714) carrying changed
// copy flags to every object of the type ("ﾌﾟﾛｼﾞｪｸﾄ内の全ての同一ｵﾌﾞｼﾞｪｸﾄに
// 適用"), in the running application with its drawing view, headless:
//   - 20,000 objects of one type with 10 user attributes each, the copy
//     flag of all 10 rows switched in the dialog and OK pressed, against the
//     same 200,000 CLI_SetUserAttribute writes (object made current, value
//     and flags written) in a bare loop; target: at most 1.5 times;
//   - the undo records the OK leaves, for 10,000 and 20,000 objects: they
//     are to grow in step with the objects (target: per object within 1.1
//     times of each other).
// A run rewrites the whole project's values, so every run has a new
// project; the best of several, the dialog and the bare loop taking turns
// to go first. The figures and whether they meet the targets are printed,
// nothing here decides them.
// Pin it to one core or two with taskset to see both.
//
// bench_objattr [objects [runs]]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/selection.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/dialogs/objattrdlg.h"
#include "platform/kernel/cpus.h"
#include "platform/user/dialog.h"
#include "platform/user/listview.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

constexpr int kRows = 10;

// A plan with one layer holding `objects` objects of one type, each a line
// with kRows user values whose copy flag is 1. Its window id; the objects
// in *ids.
LONG MakeProject(CTkmdView* view, int objects, std::vector<LONG>* ids) {
  const LONG window = hostview::NewShownPlan(view, 1, "レイヤ");
  if (window <= 0) return -1;
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  const short type = CLI_SetObjectType(const_cast<char*>("TKMD:壁（平面）"), const_cast<char*>("TKMD:"));
  if (type <= 0) return -1;
  for (int n = 1; n <= kRows; ++n) {
    const std::string name = "TKMD:属性" + std::to_string(n);
    CLI_SetUserAttType(type, const_cast<char*>(name.c_str()));
  }
  ids->clear();
  for (int k = 0; k < objects; ++k) {
    const LONG o = CLI_InsertObject(type);
    CLI_SetCurObject(o);
    const LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    const double x = (k % 200) * 2.0, y = (k / 200) * 2.0;
    f->DrawLine(x, y, x + 1, y);
    f->RefreshPrimExtent(p);
    CLI_SetCurObject(o);
    for (short n = 1; n <= kRows; ++n) {
      const std::string value = "値" + std::to_string(k % 97);
      CLI_SetUserAttribute(n, const_cast<char*>(value.c_str()), 1, 0, 0);
    }
    ids->push_back(o);
  }
  CLI_SetUndo();
  return window;
}

// The user value undo records the project holds.
long UserStamps() {
  CAD_FileData* f = CurFile;
  long n = 0;
  for (LONG b = 0; f && b < f->m_userValueStamps.Count(); ++b)
    n += reinterpret_cast<C_DIMEXT*>(f->m_userValueStamps.Ptr(b))->Count();
  return n;
}

struct Figures {
  double dialog = 0, bare = 0;
  long stamps = 0;
  bool carried = false;
};

// The writes of the bare loop: each object made current and its value
// written with the copy flag on.
void BareWrites(const std::vector<LONG>& ids) {
  for (short n = 1; n <= kRows; ++n)
    for (LONG o : ids) {
      CLI_SetCurObject(o);
      const std::string value = "値" + std::to_string((o - ids.front()) % 97);
      CLI_SetUserAttribute(n, const_cast<char*>(value.c_str()), 1, 0, 0);
    }
}

// One run on a new project: the dialog's OK and the bare loop, in the
// order given (the second finds the undo log the first left).
Figures Measure(CTkmdView* view, int objects, bool dialogFirst) {
  Figures got;
  std::vector<LONG> ids;
  const LONG shownBefore = view->m_windowId;
  const LONG window = MakeProject(view, objects, &ids);
  if (window <= 0) {
    std::fprintf(stderr, "bench_objattr: the project of %d objects could not be made\n", objects);
    _exit(1);
  }
  auto bare = [&] {
    const double t1 = Now();
    BareWrites(ids);
    got.bare = Now() - t1;
    CLI_SetUndo();
  };
  if (!dialogFirst) bare();
  CLI_ResetSelect();
  CLI_SelectObject(ids.front());
  const long before = UserStamps();
  script::OnDialog("EDIT_ATT2", [&](HWND dlg) {
    CheckRadioButton(dlg, 201, 202, 202);
    script::PressButton(dlg, 202);
    HWND list = GetDlgItem(dlg, 102);
    for (int row = 0; row < kRows; ++row) {
      ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      script::PressButton(dlg, 300);
    }
    CheckDlgButton(dlg, 410, BST_CHECKED);
    const double t0 = Now();
    script::PressButton(dlg, 11);
    got.dialog = Now() - t0;
  });
  DLG_EditObjectAttr();
  CLI_SetCurProject(window);
  got.stamps = UserStamps() - before;
  // A run whose flags did not change timed nothing.
  char value[256] = {};
  int copy = -1, mask = 0, seq = 0;
  CLI_SetCurObject(ids.back());
  CLI_GetUserAttribute(kRows, value, &copy, &mask, &seq);
  got.carried = copy == 0;
  if (dialogFirst) bare();
  view->m_windowId = shownBefore;
  QPR_CloseProjectQuiet(0, window);
  hostview::Drain();
  return got;
}

using benchutil::Verdict;

}  // namespace

int main(int argc, char** argv) {
  const int objects = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_objattr")) _exit(1);
  script::SetEcho(false);
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  std::printf("(best of %d runs, the dialog and the bare loop taking turns to go first)\n", runs);
  const Figures half = Measure(v.view, objects / 2, true);
  Figures whole;
  whole.dialog = whole.bare = 1e9;
  whole.carried = true;
  for (int r = 0; r < runs; ++r) {
    const Figures got = Measure(v.view, objects, r % 2 == 0);
    whole.dialog = std::min(whole.dialog, got.dialog);
    whole.bare = std::min(whole.bare, got.bare);
    whole.carried = whole.carried && got.carried;
    if (r == 0) whole.stamps = got.stamps;
  }
  if (!half.carried || !whole.carried) std::printf("the dialog did not carry the flags: the figures mean nothing\n");
  const double ratio = whole.dialog / std::max(whole.bare, 1e-9);
  std::printf(
      "%d objects x %d rows: OK with every object of the type %.1f ms, the same %d writes in a bare loop "
      "%.1f ms, ratio %.2f (target <= 1.5: %s)\n",
      objects, kRows, whole.dialog * 1e3, objects * kRows, whole.bare * 1e3, ratio, Verdict(ratio <= 1.5));
  const double perHalf = double(half.stamps) / (objects / 2), perWhole = double(whole.stamps) / objects;
  const double grow = perWhole / std::max(perHalf, 1e-9);
  std::printf(
      "undo records of the OK: %ld for %d objects (%.2f each), %ld for %d (%.2f each), per object %.2f times "
      "(target within 1.1: %s)\n",
      half.stamps, objects / 2, perHalf, whole.stamps, objects, perWhole, grow,
      Verdict(grow <= 1.1 && grow >= 1 / 1.1));
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
