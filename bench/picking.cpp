// Picking, selection, closed areas and hidden lines on a large drawing:
// 1,000,000 short segments on a plan 10,000 units square (a 1,000 x 1,000
// lattice), a room of four lines and a 100 x 100 grid of lines beside it.
// Each figure is printed with the same operation done by the walk over every
// prim (the prim index switched off) and the ratio of the two; the results
// of both must be equal. Hidden lines run on a project of their own: 10,000
// abutting rectangles that hide themselves and one another.
//
// Run by hand: build/release/bin/bench_picking
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/planproject.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/pick.h"
#include "platform/kernel/cpus.h"

namespace {

using benchplan::Seconds;
using Project = benchplan::PlanProject;

void Report(const char* what, double indexed, double walked, bool same) {
  std::printf("%-46s %10.3f ms   walk over every prim %10.3f ms   ratio %7.1f   results %s\n", what, indexed * 1e3,
              walked * 1e3, walked / (indexed > 0 ? indexed : 1e-9), same ? "equal" : "DIFFER");
}

}  // namespace

int main() {
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  Project big;
  CAD_FileData& f = *big.file;
  std::printf("building the drawing...\n");
  for (int i = 0; i < 1000; ++i)
    for (int j = 0; j < 1000; ++j) big.Seg(i * 10.0, j * 10.0, i * 10.0 + 4, j * 10.0 + 3);
  // A room of four lines and a 100 x 100 grid of lines, away from the rest.
  const LONG bottom = big.Seg(20000, 0, 20010, 0);
  big.Seg(20010, 0, 20010, 10);
  big.Seg(20010, 10, 20000, 10);
  big.Seg(20000, 10, 20000, 0);
  std::vector<LONG> rows;
  for (int i = 0; i <= 100; ++i) rows.push_back(big.Seg(30000, i * 10.0, 31000, i * 10.0));
  for (int i = 0; i <= 100; ++i) big.Seg(30000 + i * 10.0, 0, 30000 + i * 10.0, 1000);
  std::printf("%ld prims\n", long(f.CountPrim()));

  // The first query builds the index.
  std::vector<LONG> out;
  std::printf("%-46s %10.3f ms\n", "building the prim index (once)",
              Seconds([&] { f.m_primIndex.Query(f, 0, 0, 1, 1, out); }) * 1e3);

  const LONG mode = PICK_END | PICK_MIDDLE | PICK_CROSS | PICK_ONLINE;
  auto pickAll = [&](std::vector<double>& got) {
    got.clear();
    for (int k = 0; k < 100; ++k) {
      double x = 1234.5 + k * 53.0, y = 4321.5 + k * 37.0;
      got.push_back(double(f.PickPoint(mode, &x, &y, 4, 0.0, 0)));
      got.push_back(x), got.push_back(y);
    }
  };
  std::vector<double> a, b;
  CAD_PrimIndexOn = true;
  const double pickIndexed = Seconds([&] { pickAll(a); }) / 100;
  CAD_PrimIndexOn = false;
  const double pickWalked = Seconds([&] { pickAll(b); }) / 100;
  CAD_PrimIndexOn = true;
  Report("one point pick with snapping", pickIndexed, pickWalked, a == b);

  // A pick right after a one-prim edit (a prim's box changed in place, as a
  // move and its repaint leave it) against a pick on the unchanged index:
  // the index keeps the edit up without building again.
  {
    const LONG builds = f.m_primIndex.Builds();
    double edited = 0, unchanged = 0, update = 0;
    const int kEdits = 50;
    for (int k = 0; k < kEdits; ++k) {
      const LONG p = LONG(k) * 19997 % 1000000;
      CAD_PrimRec r;
      f.GetPrim(p, &r);
      r.MinX += 1, r.MaxX += 1;
      update += Seconds([&] { f.PutPrim(p, &r); });
      double x = 1234.5 + k * 53.0, y = 4321.5 + k * 37.0;
      edited += Seconds([&] { f.PickPoint(mode, &x, &y, 4, 0.0, 0); });
      x = 1234.5 + k * 53.0, y = 4321.5 + k * 37.0;
      unchanged += Seconds([&] { f.PickPoint(mode, &x, &y, 4, 0.0, 0); });
    }
    std::printf("%-46s %10.6f ms   (%ld builds of the index on the way)\n", "index update of a one-prim edit",
                update / kEdits * 1e3, long(f.m_primIndex.Builds() - builds));
    std::printf("%-46s %10.3f ms   unchanged index %10.3f ms   ratio %7.2f (at most 2)\n",
                "pick right after a one-prim edit", edited / kEdits * 1e3, unchanged / kEdits * 1e3,
                edited / (unchanged > 0 ? unchanged : 1e-9));
  }

  auto select = [&](std::vector<LONG>& got) {
    f.SetScanMode(1);
    f.SelectPrimRect(0, 0, 10000 * std::sqrt(0.1), 10000 * std::sqrt(0.1), 1);
    got.assign(size_t(f.m_selPrims.Count()), 0);
    for (LONG k = 0; k < f.m_selPrims.Count(); ++k) std::memcpy(&got[size_t(k)], f.m_selPrims.Ptr(k), sizeof(LONG));
    f.ResetSelectPrim();
    f.ResetCancel();
  };
  std::vector<LONG> sa, sb;
  const double selIndexed = Seconds([&] { select(sa); });
  CAD_PrimIndexOn = false;
  const double selWalked = Seconds([&] { select(sb); });
  CAD_PrimIndexOn = true;
  std::printf("(%zu prims selected)\n", sa.size());
  Report("rectangle selection of a tenth of the drawing", selIndexed, selWalked, sa == sb);

  auto area = [&](LONG prim, double x, double y, std::vector<double>& got) {
    got.clear();
    got.push_back(double(f.CreateArea(prim, 0, x, y, nullptr, 0)));
    if (f.StartAreaData() == 0) {
      double v[7];
      for (char k; (k = f.GetAreaData(v)) != 0;) got.insert(got.end(), {double(k), v[0], v[1], v[2], v[3]});
    }
  };
  const double roomIndexed = Seconds([&] { area(bottom, 20005, 5, a); });
  CAD_PrimIndexOn = false;
  const double roomWalked = Seconds([&] { area(bottom, 20005, 5, b); });
  CAD_PrimIndexOn = true;
  Report("closed area: a room among the prims", roomIndexed, roomWalked, a == b && a[0] == 0);
  const double gridIndexed = Seconds([&] { area(rows[50], 30505, 505, a); });
  CAD_PrimIndexOn = false;
  const double gridWalked = Seconds([&] { area(rows[50], 30505, 505, b); });
  CAD_PrimIndexOn = true;
  Report("closed area: a middle cell of a 100 x 100 grid", gridIndexed, gridWalked, a == b && a[0] == 0);

  // Hidden lines over 10,000 abutting rectangles.
  Project rects;
  CAD_FileData& g = *rects.file;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      const double x = i * 10.0, y = j * 10.0;
      LONG p = g.InsertPrim();
      g.SetCurPrim(p);
      g.AppendPoint(POINT_DATA | POINT_MOVE, x, y);
      g.AppendPoint(POINT_DATA | POINT_LINE, x + 10, y);
      g.AppendPoint(POINT_DATA | POINT_LINE, x + 10, y + 10);
      g.AppendPoint(POINT_DATA | POINT_LINE, x, y + 10);
      g.AppendPoint(POINT_DATA | POINT_LINE, x, y);
      CAD_PrimRec* r = g.PrimAt(p);
      r->Layer = 0;
      r->Flags = uint16_t((r->Flags & ~PRIM_SET_SIZE) | PRIM_HIDE_MYSELF | PRIM_HIDE_PARTNER);
      r->MinX = LONG(x), r->MinY = LONG(y), r->MaxX = LONG(x + 10), r->MaxY = LONG(y + 10);
    }
  auto hide = [&](std::vector<double>& got) {
    g.HideProcess();
    got.clear();
    for (LONG k = 0; k < g.CountPoint(1); ++k) {
      CAD_PointRec rec;
      g.GetPointAt(1, k, &rec);
      got.insert(got.end(), {double(rec.Code), rec.X, rec.Y});
    }
  };
  const double hideIndexed = Seconds([&] { hide(a); });
  CAD_PrimIndexOn = false;
  const double hideWalked = Seconds([&] { hide(b); });
  CAD_PrimIndexOn = true;
  Report("hidden lines of 10,000 abutting rectangles", hideIndexed, hideWalked, a == b);
  CurWindow = nullptr;
  return 0;
}
