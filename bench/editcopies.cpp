// The copying editing commands on large selections, in a 1920 x 1080
// drawing view of the started shell (headless), each against the plain work
// it must not exceed by much:
//  - Array copy of 1,000 selected prims 10 x 10 times (100,000 copies)
//    against inserting the same 100,000 prims through the same programming
//    interface, with the command log off and on: at most 1.5 times.
//  - The previews of array copy (one copy, 999 selected prims of 20
//    segments, just below "RubberMax": every element shown) and of mirror
//    (the axis click, which shows the mirrored prims as markers, and a
//    pointer move after it): each at most one full repaint of the view.
//  - Link paste of 1,000 copied objects of five prims (5,000 prims, all
//    shown whatever their number): one pointer move at most one repaint of
//    the view showing those prims.
//  - Decomposition of 20,000 rectangles (four lines each) against 2,000:
//    the time per prim at most twice, the pick and the finish each.
// The moves and the mirror's click go to the view as the pointer's
// messages, so the rubber bands and markers are drawn as a person sees them.
//
// The previews are timed in rounds, a full repaint and then the preview's
// step in each, and report the median of the rounds' ratios.
//
// Run by hand: build/release/bin/bench_editcopies [array|array-off|previews|array-preview|mirror|link-paste|decompose]
// [rounds]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/primdata.h"
#include "core/commands/arraycopy.h"
#include "core/commands/decompose.h"
#include "core/commands/mirror.h"
#include "core/commands/paste.h"
#include "core/commands/transform.h"
#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/cpus.h"
#include "platform/windows.h"

namespace {

using hostview::Current;
using hostview::Lattice;
using hostview::Make;
using hostview::Report;
using hostview::View;

template <class F>
double Seconds(F&& f) {
  const double t = benchutil::Now();
  f();
  return benchutil::Now() - t;
}

// ----- Array copy against plain inserts -----

constexpr int kArrayColumns = 40, kArrayRows = 25, kArraySegments = 4;  // 1,000 prims
constexpr int kArrayN = 10;
constexpr double kPitchX = 500, kPitchY = 300;

// The array copy of the whole lattice; the prims it made.
double ArrayCopy(View& v, LONG* made) {
  floorplan::Plan p = Make(v, {kArrayColumns, kArrayRows, kArraySegments});
  p.f->SelectPrimRect(-1e6, -1e6, 1e6, 1e6, 1);
  const LONG before = p.f->CountPrim();
  ArrayCopyCom.Id(222);
  ArrayCopyCom.m_nx = ArrayCopyCom.m_ny = kArrayN;
  ArrayCopyCom.m_sx = ArrayCopyCom.m_sy = 1.0;
  ArrayCopyCom.m_angle = 0;
  ArrayCopyCom.Init();
  CommandState.Command = &ArrayCopyCom;
  ArrayCopyCom.LButtonUp(0, 0);
  const double t = Seconds([&] {
    ArrayCopyCom.LButtonUp(kPitchX, kPitchY);
    APP_FlushCommandLog();
  });
  *made = p.f->CountPrim() - before;
  ViewControl.EndCommand(0);
  return t;
}

// The same 100,000 prims, each inserted and drawn element by element.
double PlainInserts(View& v) {
  floorplan::Plan p = Make(v, {kArrayColumns, kArrayRows, kArraySegments});
  std::vector<std::vector<EDT_Element>> source;
  for (LONG q = 0; q < p.f->CountPrim(); ++q) source.push_back(EDT_ReadPrimElements(q));
  return Seconds([&] {
    CLI_CommandInit();
    for (int i = 1; i <= kArrayN; ++i)
      for (int j = 1; j <= kArrayN; ++j)
        for (const std::vector<EDT_Element>& prim : source) {
          CLI_SetCurPrim(CLI_InsertPrim());
          for (const EDT_Element& e : prim) {
            double d[7];
            std::memcpy(d, e.V, sizeof d);
            d[0] += i * kPitchX, d[1] += j * kPitchY, d[2] += i * kPitchX, d[3] += j * kPitchY;
            CLI_DrawPrim(e.Kind, d, nullptr);
          }
        }
    APP_FlushCommandLog();
  });
}

void ArrayCopies(View& v, const std::string& dir, int logs) {
  for (int log = 0; log < logs; ++log) {
    if (log) {
      std::string win = "C:" + dir;
      for (char& c : win)
        if (c == '/') c = '\\';
      APP_CmdLog().on = 1;
      APP_CmdLog().sizeMB = 1;
      APP_OpenCommandLogIn(win.c_str(), 1, 2, 3, 4);
    }
    double copy = 1e9, plain = 1e9;
    LONG made = 0;
    for (int run = 0; run < 3; ++run) {  // in turns, so that the machine's load falls on both
      copy = std::min(copy, ArrayCopy(v, &made));
      plain = std::min(plain, PlainInserts(v));
    }
    char what[96];
    std::snprintf(what, sizeof what, "array copy 1,000 prims 10 x 10 (%ld made), log %s", long(made),
                  log ? "on" : "off");
    Report(what, copy, "plain inserts", plain, 1.5);
  }
  APP_FlushCommandLog();
  APP_CloseCommandLog();
  APP_CmdLog() = APP_CmdLogSettings();
}

// ----- Previews against one repaint -----

// A preview's step against a full repaint of its view, timed in turns: each
// round times one repaint and then one step, and the figure is the median of
// the rounds' ratios (a best of one side against a best of the other moved
// with whatever else the machine ran).
struct Rounds {
  std::vector<double> full, step, ratio;
  void Add(double f, double s) { full.push_back(f), step.push_back(s), ratio.push_back(s / f); }
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  void Report(const char* what) const {
    const double r = Median(ratio);

    std::printf("  %-54s %9.3f ms   %-16s %9.3f ms   %5.2f (at most 1) %s, median of %zu rounds\n", what,
                Median(step) * 1e3, "full repaint", Median(full) * 1e3, r, r <= 1 ? "met" : "NOT met", full.size());
  }
};

int g_rounds = 31;

// A full repaint of the settled view: the one after a command's end or a
// click draws again what they left to paint, untimed.
double SettledRepaint(View& v) {
  v.FullRepaint();
  return v.FullRepaint();
}

// Moves of a running preview back and forth: `warm` untimed, then one timed.
double MoveAfter(View& v, int warm) {
  for (int i = 0; i < warm; ++i) v.Move(i % 2 ? 900 : 960, i % 2 ? 500 : 530);
  return v.Move(warm % 2 ? 900 : 960, warm % 2 ? 500 : 530);
}

void ArrayCopyPreview(View& v) {
  floorplan::Plan p = Make(v, {37, 27, 20});  // 999 prims of 20 lines
  Current(p);
  p.f->SelectPrimRect(-1e6, -1e6, 1e6, 1e6, 1);
  v.FullRepaint();
  Rounds r;
  LONG rubbers = 0;
  for (int i = 0; i < g_rounds; ++i) {
    const double full = SettledRepaint(v);
    Current(p);
    ArrayCopyCom.Id(222);
    ArrayCopyCom.m_nx = ArrayCopyCom.m_ny = 1;
    ArrayCopyCom.Init();
    CommandState.Command = &ArrayCopyCom;
    ArrayCopyCom.LButtonUp(0, 0);
    // The first moves read the selection and show the band; the band changes
    // at every move after them.
    r.Add(full, MoveAfter(v, 3));
    rubbers = p.f->CountRubber();
    ViewControl.EndCommand(0);
  }
  char what[96];
  std::snprintf(what, sizeof what, "array copy preview, 999 prims x 20 lines (%ld rubbers)", long(rubbers));
  r.Report(what);
}

void MirrorPreview(View& v) {
  floorplan::Plan p = Make(v, {37, 27, 20});
  // The axis: a vertical line right of the lattice, not selected.
  p.f->SetCurObject(0);
  const LONG axis = p.f->InsertPrim();
  p.f->SetCurPrim(axis);
  p.f->AppendPoint(POINT_DATA | POINT_MOVE, 250, -200);
  p.f->AppendPoint(POINT_DATA | POINT_LINE, 250, 200);
  p.f->RefreshPrimExtent(axis);
  p.f->SetUndo();
  v.FullRepaint();
  Current(p);
  p.f->SelectPrimRect(-190, -190, 190, 190, 1);
  const LONG selected = p.f->CountSelectPrim();
  v.FullRepaint();
  MirrorCom.Id(232);
  MirrorCom.Init();
  CommandState.Command = &MirrorCom;
  Rounds click, move;
  LONG markers = 0;
  for (int i = 0; i < g_rounds; ++i) {
    const double full = SettledRepaint(v);
    click.Add(full, v.Click(250, 50));
    if (MirrorCom.m_step != 1) {
      std::printf("  mirror: the axis was not taken\n");
      return;
    }
    markers = p.f->CountMarker();
    move.Add(full, MoveAfter(v, 1));
    MirrorCom.BackSpace(0, 0);
  }
  char what[96];
  std::snprintf(what, sizeof what, "mirror axis click, %ld prims x 20 lines (%ld markers)", long(selected),
                long(markers));
  click.Report(what);
  move.Report("mirror, a pointer move with the markers shown");
  ViewControl.EndCommand(0);
}

void LinkPastePreview(View& v) {
  floorplan::Plan p = Make(v, {100, 50, 4, false, 5});  // 1,000 objects of five prims
  Current(p);
  p.f->SelectObjectRect(-1e6, -1e6, 1e6, 1e6, 1);
  const LONG objects = p.f->CountSelectObject();
  CLI_ExecTkmdCommand(214);  // copy
  hostview::Drain();
  Rounds r;
  for (int i = 0; i < g_rounds; ++i) {
    const double full = SettledRepaint(v);
    Current(p);
    CLI_ExecTkmdCommand(218);  // link paste
    hostview::Drain();
    if (CommandState.Command != &LinkPasteCom) {
      std::printf("  link paste did not start\n");
      return;
    }
    r.Add(full, MoveAfter(v, 3));
    ViewControl.EndCommand(0);
  }
  char what[96];
  std::snprintf(what, sizeof what, "link paste preview, %ld objects, 5,000 prims", long(objects));
  r.Report(what);
}

// ----- Decomposition per prim -----

struct Split {
  double pick = 0, finish = 0;
  LONG prims = 0, made = 0;
};

Split Decompose(View& v, int columns, int rows) {
  floorplan::Plan p = Make(v, {columns, rows, 4, true});
  Current(p);
  Split s;
  const LONG before = p.f->CountPrim();
  DecomposeCom.Id(240);
  DecomposeCom.m_mode = 1;
  DecomposeCom.Init();
  CommandState.Command = &DecomposeCom;
  DecomposeCom.LButtonUp(-1e6, -1e6);
  s.pick = Seconds([&] { DecomposeCom.LButtonUp(1e6, 1e6); });
  s.prims = LONG(DecomposeCom.m_prims.size());
  s.finish = Seconds([&] { DecomposeCom.Term(); });
  s.made = p.f->CountPrim() - before;
  ViewControl.EndCommand(0);
  return s;
}

void Decompositions(View& v) {
  const Split small = Decompose(v, 50, 40), big = Decompose(v, 200, 100);
  auto per = [](double t, LONG n) { return t / double(n > 0 ? n : 1); };
  std::printf(
      "  decompose %ld rectangles: pick %.3f ms, finish %.3f ms (%ld prims made); %ld: pick %.3f ms, finish %.3f ms\n",
      long(big.prims), big.pick * 1e3, big.finish * 1e3, long(big.made), long(small.prims), small.pick * 1e3,
      small.finish * 1e3);
  const double pick = per(big.pick, big.prims) / per(small.pick, small.prims);
  const double finish = per(big.finish, big.prims) / per(small.finish, small.prims);
  std::printf("  %-50s %5.2f (at most 2) %s\n", "decompose, pick per prim 20,000 against 2,000", pick,
              pick <= 2 ? "met" : "NOT met");
  std::printf("  %-50s %5.2f (at most 2) %s\n", "decompose, finish per prim 20,000 against 2,000", finish,
              finish <= 2 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  // One part alone when named: array (array-off: the log off only), previews
  // (or one of them: array-preview, mirror, link-paste), decompose; then the
  // previews' rounds.
  const std::string only = argc > 1 ? argv[1] : "";
  if (argc > 2) g_rounds = std::max(1, std::atoi(argv[2]));
  auto Runs = [&](const char* part) { return only.empty() || only == part; };
  View v;
  if (!hostview::Start(v, "bench_editcopies")) return 1;
  // The editing commands and their previews run on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1 (a full repaint: %d)   RubberMax %d\n", kernel::ProcessorCount(),
              benchutil::PaintThreads(kernel::ProcessorCount()), int(EDT_RubberMax));
  if (Runs("array") || only == "array-off") ArrayCopies(v, v.dir, only == "array-off" ? 1 : 2);
  if (Runs("previews") || only == "array-preview") ArrayCopyPreview(v);
  if (Runs("previews") || only == "mirror") MirrorPreview(v);
  if (Runs("previews") || only == "link-paste") LinkPastePreview(v);
  if (Runs("decompose")) Decompositions(v);
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  // The application is left as it is: its close asks questions a benchmark
  // has no one to answer.
  _exit(0);
}
