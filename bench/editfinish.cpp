// The finishing steps of three editing commands on large drawings, each
// against the plain work it must not exceed by much:
//  - Trimming: 100 trims picked on 100 polylines of 10,000 segments, then
//    the finish button, against rewriting the same 100 prims unchanged with
//    the same calls.
//  - Layer change: a rectangle over 20,000 prims, half of them in 2,000
//    objects of five, then the finish; the pick per prim against 2,000 prims
//    (nothing quadratic) and the finish against 20,000 modify-prim calls.
//  - Find and replace through its dialog (answered by a script): 200,000
//    prims, 50,000 of them texts, 5,000 matching; the hit list (the first
//    "次を検索") against a plain walk over the texts, and "すべて置換"
//    against 5,000 prim rewrites with the same calls. The view is repainted
//    once: every rewrite only invalidates it.
//
// Run by hand: build/release/bin/bench_editfinish
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/windows.h"
#include "core/commands/findreplace.h"
#include "core/commands/layerchange.h"
#include "core/commands/transform.h"
#include "core/commands/trim.h"
#include "core/database/filedata.h"
#include "core/shell/shell.h"
#include "platform/kernel/cpus.h"
#include "platform/windows.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

using benchplan::Seconds;

struct Drawing : benchplan::PlanProject {
  Drawing() { CurFile = file.get(); }
  // A polyline along y of `segments` unit segments from x = 0.
  void Polyline(double y, int segments) {
    CAD_FileData& f = *file;
    const LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    f.SetCurObject(0);
    f.AppendPoint(POINT_DATA | POINT_MOVE, 0, y);
    for (int k = 1; k <= segments; ++k) f.AppendPoint(POINT_DATA | POINT_LINE, k, y);
    f.RefreshPrimExtent(p);
  }
  LONG Text(double x, double y, const char* text) {
    CAD_FileData& f = *file;
    f.SetCurObject(0);
    const LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    f.DrawText(x, y, 0, text, 0);
    f.RefreshPrimExtent(p);
    return p;
  }
};

// The prim written anew from its elements, as the commands write one.
void Rewrite(LONG prim, const char* from = nullptr, const char* to = nullptr) {
  const std::vector<EDT_Element> elements = EDT_ReadPrimElements(prim);
  const LONG copy = CLI_MovePrim(prim);
  for (const EDT_Element& el : elements) {
    if (el.Kind == 1 || copy < 0 || CLI_SetCurPrim(copy) != 0) continue;
    double v[7];
    std::memcpy(v, el.V, sizeof v);
    std::string text(el.Text.empty() ? "" : el.Text.data());
    if (from && el.Kind == 7) {
      const size_t at = EDT_FindOnBoundary(text, from);
      if (at != std::string::npos) text.replace(at, std::strlen(from), to);
    }
    CLI_DrawPrim(el.Kind, v, el.Text.empty() ? nullptr : &text[0]);
    CLI_RedrawWindow();
  }
}

void Trimming() {
  constexpr int kLines = 100, kSegments = 10000;
  double finish = 0, plain = 0;
  int trims = 0;
  {
    Drawing d;
    for (int j = 0; j < kLines; ++j) d.Polyline(j * 100.0, kSegments);
    const LONG edge = d.Seg(5000.5, -50, 5000.5, kLines * 100.0);  // crosses every polyline
    (void)edge;
    d.file->SetUndo();
    TrimCom.Id(223);
    TrimCom.Init();
    TrimCom.LButtonUp(5000.5, -40);
    for (int j = 0; j < kLines; ++j) TrimCom.LButtonUp(5000.8, j * 100.0);
    trims = TrimCom.m_count - 1;
    finish = Seconds([&] { TrimCom.Term(); });
  }
  {
    Drawing d;
    for (int j = 0; j < kLines; ++j) d.Polyline(j * 100.0, kSegments);
    d.file->SetUndo();
    plain = Seconds([&] {
      for (LONG p = 0; p < kLines; ++p) Rewrite(p);
    });
  }
  std::printf("%-56s %9.3f ms   unchanged rewrite %9.3f ms   %5.2f (at most 1.5)   %d trims\n",
              "trim finish, 100 polylines of 10,000 segments", finish * 1e3, plain * 1e3, finish / plain, trims);
}

// n prims in a lattice, half of them in objects of five prims; a rectangle
// over all of them, then the finish. The pick, the finish, and n
// modify-prim calls on a fresh copy.
struct LayerTimes {
  double pick = 0, finish = 0, plain = 0;
  int taken = 0;
};
LayerTimes LayerChange(int n) {
  auto build = [n](Drawing& d) {
    const int side = 200;
    for (int i = 0; i < n; ++i) {
      const double x = (i % side) * 10.0, y = (i / side) * 10.0;
      if (i < n / 2 && i % 5 == 0) d.file->SetCurObject(d.file->InsertObject(0));
      if (i >= n / 2) d.file->SetCurObject(0);
      const LONG p = d.file->InsertPrim();
      d.file->SetCurPrim(p);
      d.file->AppendPoint(POINT_DATA | POINT_MOVE, x, y);
      d.file->AppendPoint(POINT_DATA | POINT_LINE, x + 5, y + 2);
      d.file->RefreshPrimExtent(p);
    }
    d.file->SetCurObject(0);
    d.file->SetUndo();
  };
  LayerTimes t;
  {
    Drawing d;
    build(d);
    ElemLayerCom.Id(237);
    ElemLayerCom.m_mode = 1;
    ElemLayerCom.Init();
    ElemLayerCom.LButtonUp(-5, -5);
    t.pick = Seconds([&] { ElemLayerCom.LButtonUp(2010, n / 200 * 10.0 + 10); });
    t.taken = ElemLayerCom.m_count;
    t.finish = Seconds([&] { ElemLayerCom.Term(); });
  }
  {
    Drawing d;
    build(d);
    t.plain = Seconds([&] {
      for (LONG p = 0; p < LONG(n); ++p) d.file->ModifyPrim(p, 2);
    });
  }
  return t;
}

void LayerChanges() {
  const LayerTimes small = LayerChange(2000), big = LayerChange(20000);
  std::printf("%-56s %9.3f ms   per prim against 2,000: %5.2f (at most 2)   %d taken\n",
              "layer change, rectangle over 20,000 prims", big.pick * 1e3,
              (big.pick / big.taken) / (small.pick / small.taken), big.taken);
  std::printf("%-56s %9.3f ms   20,000 modify-prim calls %9.3f ms   %5.2f (at most 1.2)\n", "its finish",
              big.finish * 1e3, big.plain * 1e3, big.finish / big.plain);
}

// Types into a box of the dialog as a person does: the text and the notice
// of its change.
void Type(HWND dlg, int id, const char* text) {
  SetDlgItemTextA(dlg, id, text);
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), LPARAM(GetDlgItem(dlg, id)));
}

void FindAndReplace() {
  constexpr int kPrims = 200000, kTexts = 50000, kMatches = 5000;
  auto build = [](Drawing& d, std::vector<LONG>* matching) {
    for (int i = 0; i < kPrims; ++i) {
      const double x = (i % 500) * 10.0, y = (i / 500) * 10.0;
      if (i % (kPrims / kTexts) == 0) {
        const int t = i / (kPrims / kTexts);
        const bool match = t % (kTexts / kMatches) == 0;
        const LONG p = d.Text(x, y, match ? ("居間" + std::to_string(t)).c_str() : ("寝室" + std::to_string(t)).c_str());
        if (match && matching) matching->push_back(p);
      } else {
        d.Seg(x, y, x + 5, y + 2);
      }
    }
    d.file->SetUndo();
  };
  double hits = 0, all = 0, walk = 0, plain = 0;
  size_t found = 0;
  {
    Drawing d;
    build(d, nullptr);
    // The plain walk: every prim's texts read and searched; the best of three.
    walk = 1e9;
    for (int run = 0; run < 3; ++run)
      walk = std::min(walk, Seconds([&] {
        found = 0;
        for (LONG p = 0; p < d.file->CountPrim(); ++p) {
          if (d.file->StartPrimData(p) != 0) continue;
          double v[10];
          for (char k; (k = d.file->GetPrimData(v)) != 0;)
            if (k == 7 && EDT_FindOnBoundary(d.file->GetPrimText(), "居間") != std::string::npos) ++found;
        }
      }));
    // The hit list is built anew at each opening: the best of three, then
    // replace all in the last.
    hits = 1e9;
    for (int run = 0; run < 3; ++run) {
      script::OnDialog("EDIT_REPLACE", [&](HWND dlg) {
        // The dialog's opening made the shell's own project current.
        CurFile = d.file.get();
        CurWindow = d.window.get();
        Type(dlg, 102, "居間");
        Type(dlg, 103, "ＬＤＫ");
        hits = std::min(hits, Seconds([&] { script::PressButton(dlg, 104); }));
        if (run == 2) all = Seconds([&] { script::PressButton(dlg, 106); });
        script::PressButton(dlg, 2);
      });
      EDT_FindReplace(238);
    }
  }
  {
    Drawing d;
    std::vector<LONG> matching;
    build(d, &matching);
    plain = Seconds([&] {
      for (LONG p : matching) {
        CLI_SetUndo();
        Rewrite(p, "居間", "ＬＤＫ");
        CLI_SetUndo();
      }
    });
  }
  std::printf("%-56s %9.3f ms   plain walk %9.3f ms   %5.2f (at most 1.5)   %zu matches\n",
              "find, the hit list over 200,000 prims", hits * 1e3, walk * 1e3, hits / walk, found);
  std::printf("%-56s %9.3f ms   5,000 rewrites %9.3f ms   %5.2f (at most 2)\n", "replace all", all * 1e3,
              plain * 1e3, all / plain);
}

}  // namespace

int main() {
  // The dialog needs the started shell: a configuration folder of the run's
  // own and a quiet start, headless.
  const std::string dir = benchutil::MakeQuietConfig();
  if (dir.empty()) return 1;
  if (!GetDllMainWnd()) {
    std::fprintf(stderr, "bench_editfinish: the shell did not start\n");
    return 1;
  }
  // The editing commands run on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  Trimming();
  LayerChanges();
  FindAndReplace();
  benchutil::RemoveFolder(dir);
  return 0;
}
