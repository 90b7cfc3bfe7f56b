// The building elements on a large plan: the wall search under 1,000
// clicks on 10,000 walls among 100,000 prims, against the same search
// with the prim index switched off (a walk over every prim's box); and the
// square columns at the crossings of 100 x 100 and 200 x 200 grid axes,
// against inserting the same columns one by one through bare programming-
// interface calls; and the grid command's axes, marks and chains at 101 and
// 201 axes a direction. Each figure prints its ratio; the walls found must
// be equal.
//
// Run by hand: build/release/bin/bench_elements
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/planproject.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/database/primindex.h"
#include "core/elements/axes.h"
#include "core/elements/axisdata.h"
#include "core/elements/catalogue.h"
#include "core/elements/columns.h"
#include "core/elements/elemcom.h"
#include "core/elements/wallscan.h"
#include "core/shell/buildmode.h"
#include "platform/kernel/cpus.h"

namespace {

using benchplan::Seconds;

void Report(const char* what, double a, double b, const char* against) {
  std::printf("%-52s %10.3f ms   %s %10.3f ms   ratio %7.2f\n", what, a * 1e3, against, b * 1e3,
              b / (a > 0 ? a : 1e-9));
}

struct Plan : benchplan::PlanProject {
  Plan() {
    CurFile = file.get();
    ELM_RegisterElementTypes();
  }
  // A closed four-line element of the type, its box stored.
  void Band(const char* type, double x1, double y1, double x2, double y2) {
    if (ELM_BeginElement(type, 1, 1) < 0) return;
    CLI_DrawMove(x1, y1);
    CLI_DrawLine(x1, y2);
    CLI_DrawLine(x2, y2);
    CLI_DrawLine(x2, y1);
    CLI_DrawLine(x1, y1);
    file->RefreshPrimExtent(file->CountPrim() - 1);
  }
  void Axis(double x1, double y1, double x2, double y2) {
    if (ELM_BeginElement("TKMD:通り芯", 0, 0, false) < 0) return;
    CLI_DrawLine(x1, y1, x2, y2);
    file->RefreshPrimExtent(file->CountPrim() - 1);
  }
};

void WallSearch() {
  Plan p;
  // 10,000 walls 120 thick on a 100 x 100 lattice 1000 apart, and 90,000
  // short segments between them.
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      p.Band("TKMD:壁（平面）", i * 1000.0, j * 1000.0 - 60, i * 1000.0 + 800, j * 1000.0 + 60);
      ELM_WriteAttributes("TKMD:壁（平面）", {"120", "60"});
    }
  for (int k = 0; k < 90000; ++k) p.Seg(k % 300 * 330.0 + 100, k / 300 * 330.0 + 300, k % 300 * 330.0 + 104, k / 300 * 330.0 + 303);
  std::printf("%ld prims\n", long(p.file->CountPrim()));
  auto clicks = [&](std::vector<int>& found) {
    found.clear();
    for (int k = 0; k < 1000; ++k) {
      const int i = k * 37 % 100, j = k * 53 % 100;
      double t = 0, a = 0, l1[4], l2[4], cs[2], ce[2], c1[2], c2[2], c3[2], c4[2];
      int arc = 0;
      found.push_back(ELM_ScanWallOutline(-1, -1, i * 1000.0 + 400, j * 1000.0 + 60, &t, &a, l1, l2, cs, ce, c1, c2,
                                          c3, c4, &arc));
    }
  };
  std::vector<int> indexed, walked;
  CAD_PrimIndexOn = true;
  clicks(indexed);  // builds the index
  const double on = Seconds([&] { clicks(indexed); });
  CAD_PrimIndexOn = false;
  const double off = Seconds([&] { clicks(walked); });
  CAD_PrimIndexOn = true;
  Report("1,000 wall searches among 100,000 prims", on, off, "walk over every prim");
  size_t hits = 0;
  for (int f : indexed) hits += f >= 0;
  std::printf("%-52s %zu of 1000, %s\n", "walls found", hits, indexed == walked ? "equal" : "DIFFER");
}

// The same 10,000 columns as bare programming-interface calls: per column
// the object, its outline prim with the current styles, the hide flags and
// the five attributes, with the type and attribute ids looked up once; the
// outline is the same arithmetic.
double ColumnsByCalls(int n) {
  const char* type = "TKMD:角柱（平面）";
  const CAD_ElementKind* kind = nullptr;
  for (const CAD_ElementKind& k : ELM_Catalogue())
    if (std::strcmp(k.Name, type + 5) == 0) kind = &k;
  if (!kind) return 0;
  const short typeId = CLI_GetObjectTypeId(const_cast<char*>(type));
  struct Attr {
    short id;
    std::string text;
    int copy, mask, seq;
  };
  std::vector<Attr> attrs;
  const std::vector<std::string> sizes = {ELM_Size(500), ELM_Size(500), ELM_Size(60), ELM_Size(60)};
  for (int i = 0; i < ELM_CountWrittenAttr(kind->Kind) && i <= int(sizes.size()); ++i) {
    const CAD_ElemAttrDef& a = kind->Attrs[i];
    std::string name = std::string("TKMD:") + a.Name;
    attrs.push_back({CLI_GetSystemAttTypeId(typeId, &name[0]), i == 0 ? a.Default : sizes[i - 1], a.Copy, a.NoEdit,
                     a.Numbering});
  }
  const short layer = CLI_GetDrawLayer();
  return Seconds([&] {
    CLI_SetCurLayer(layer);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double x = i * 1000.0 - 250, y = j * 1000.0 - 250;
        const LONG object = CLI_InsertObject(typeId);
        CLI_SetCurObject(object);
        CLI_SetCurPrim(CLI_InsertPrim());
        if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
        if (CLI_GetCurLStyle() >= 0) CLI_SetLStyle(CLI_GetCurLStyle());
        if (CLI_GetCurPattern() >= 0) CLI_SetPattern(CLI_GetCurPattern());
        CLI_SetHideMyself(1);
        CLI_SetHidePartner(1);
        CLI_DrawMove(x, y);
        CLI_DrawLine(x + 500, y);
        CLI_DrawLine(x + 500, y + 500);
        CLI_DrawLine(x, y + 500);
        CLI_DrawLine(x, y);
        for (Attr& a : attrs) {
          std::string text = a.text;
          CLI_SetSystemAttribute(a.id, &text[0], a.copy, a.mask, a.seq);
        }
      }
  });
}

// The square-column command's work at the crossings of n x n axes: the
// crossings found, then a column inserted at each.
double BulkColumns(int n, double* byCalls) {
  Plan p;
  for (int i = 0; i < n; ++i) p.Axis(i * 1000.0, -500, i * 1000.0, n * 1000.0);
  for (int j = 0; j < n; ++j) p.Axis(-500, j * 1000.0, n * 1000.0, j * 1000.0);
  double c[8];
  const double bulk = Seconds([&] {
    for (const auto& pt : CAD_SColBulkComClass::Crossings(-1000, -1000, n * 1000.0, n * 1000.0))
      if (ELM_SquareColumnOutline(pt.first, pt.second, 500, 500, 0, 0, 0, c)) ELM_InsertSquareColumn(c, 500, 500, 60, 60);
  });
  Plan q;
  *byCalls = ColumnsByCalls(n);
  return bulk;
}

// The grid of n + 1 by n + 1 axes with their marks and dimension chains,
// placed by the grid command from spans of 1000; the time per axis.
double AxisBundle(int n, LONG* prims) {
  Plan p;
  APP_BuildingDrawMode = 1;  // plan drawing: X and Y spans
  AxisData.ClearX(), AxisData.ClearY(), AxisData.ClearXMarks(), AxisData.ClearYMarks();
  for (int i = 0; i < n; ++i) AxisData.AddX(1000), AxisData.AddY(1000);
  for (int i = 0; i <= n; ++i) {
    const std::string m = "X" + std::to_string(i + 1), k = "Y" + std::to_string(i + 1);
    AxisData.AddXMark(m.c_str()), AxisData.AddYMark(k.c_str());
  }
  AxisData.SetXMarkPos(3), AxisData.SetYMarkPos(3);
  const double t = Seconds([&] {
    AxisBundleCom.Init();
    AxisBundleCom.LButtonUp(0, 0);
  });
  *prims = p.file->CountPrim();
  return t / (2 * (n + 1));
}

}  // namespace

int main() {
  // The element commands run on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  WallSearch();
  double calls100 = 0, calls200 = 0;
  const double bulk100 = BulkColumns(100, &calls100);
  const double bulk200 = BulkColumns(200, &calls200);
  std::printf("%-52s %10.3f ms   by calls %10.3f ms   %7.2f (at most 3)\n", "columns at 100 x 100 axis crossings",
              bulk100 * 1e3, calls100 * 1e3, bulk100 / calls100);
  std::printf("%-52s %10.3f ms   by calls %10.3f ms   %7.2f (at most 3)\n", "columns at 200 x 200 axis crossings",
              bulk200 * 1e3, calls200 * 1e3, bulk200 / calls200);
  std::printf("%-52s %7.2f (at most 2)\n", "time per column, 200 x 200 against 100 x 100",
              (bulk200 / 40000) / (bulk100 / 10000));
  LONG prims100 = 0, prims200 = 0;
  const double axis100 = AxisBundle(100, &prims100), axis200 = AxisBundle(200, &prims200);
  std::printf("%-52s %10.3f us   (%ld prims)\n", "grid of 101 x 101 axes, per axis", axis100 * 1e6, long(prims100));
  std::printf("%-52s %10.3f us   (%ld prims)\n", "grid of 201 x 201 axes, per axis", axis200 * 1e6, long(prims200));
  std::printf("%-52s %7.2f (at most 2)\n", "time per axis, 201 x 201 against 101 x 101", axis200 / axis100);
  return 0;
}
