// The drawing the R13 benchmarks read and save: an ezdxf-made R2000
// drawing of about 240,000 LINE, CIRCLE, ARC and ELLIPSE entities on 50
// layers, with blocks, its version word set to "AC1012", ASCII and binary
// (the script's argument is the files' base name).
#pragma once

#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"

inline const char kR13BenchMake[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.new('R2000')\n"
    "for i in range(50): doc.layers.add('L%d' % i, color=1 + i % 7)\n"
    "for k in range(20):\n"
    "  b = doc.blocks.new('B%d' % k)\n"
    "  b.add_line((0, 0), (50, k))\n"
    "  b.add_circle((0, 0), 1 + k)\n"
    "  b.add_arc((0, 0), 2, 10, 200)\n"
    "m = doc.modelspace()\n"
    "L = lambda i: {'layer': 'L%d' % (i % 50)}\n"
    "for i in range(100000): m.add_line((i % 1000, i // 1000, 0.5), (i % 1000 + 5.25, i // 1000 + 3, 0), "
    "dxfattribs=L(i))\n"
    "for i in range(50000): m.add_circle((i % 500, i // 500), 2 + i % 7, dxfattribs=L(i))\n"
    "for i in range(50000): m.add_arc((i % 500, i // 500), 3, i % 360, (i * 7) % 360, dxfattribs=L(i))\n"
    "for i in range(40000): m.add_ellipse((i % 400, i // 400), (2 + i % 5, 1, 0), 0.5, 0, 1 + i % 5, "
    "dxfattribs=L(i))\n"
    "doc.saveas(sys.argv[1] + '.dxf')\n"
    "doc.saveas(sys.argv[1] + '.bin.dxf', fmt='bin')\n"
    "for p in (sys.argv[1] + '.dxf', sys.argv[1] + '.bin.dxf'):\n"
    "  d = open(p, 'rb').read().replace(b'AC1015', b'AC1012', 1)\n"
    "  open(p, 'wb').write(d)\n";

// The same additions in an ezdxf script (doc, layers and adds defined
// before it), for the saving benchmarks' other side.
#define KDW_R13_BENCH_EZDXF_ADDS                                                                        \
  "for i in range(layers): doc.layers.add('N%d' % i, color=1 + i % 7)\n"                                \
  "m = doc.modelspace()\n"                                                                              \
  "for i in range(adds):\n"                                                                             \
  "  a = {'layer': 'N%d' % (i % layers)}\n"                                                             \
  "  k = i % 3\n"                                                                                       \
  "  if k == 0: m.add_line((i % 1000, i // 1000, 0), (i % 1000 + 2, i // 1000 + 1, 0), dxfattribs=a)\n" \
  "  elif k == 1: m.add_circle((i % 1000, i // 1000), 1.5, dxfattribs=a)\n"                             \
  "  else: m.add_arc((i % 1000, i // 1000), 2, 10, 100, dxfattribs=a)\n"

// What the saving benchmarks add to the drawing open at h before they save
// it: `layers` layers N0.. and `adds` lines, circles and arcs in turn on
// them (the same as the ezdxf side's script adds); false when one fails.
inline bool AddR13BenchEntities(short h, int layers, int adds) {
  std::vector<std::string> names(static_cast<size_t>(layers));
  for (int i = 0; i < layers; ++i) {
    names[size_t(i)] = "N" + std::to_string(i);
    CDB_LAYER_TBL_type l;
    CDBLayerTableDefault(&l);
    l.name = &names[size_t(i)][0];
    l.color = short(1 + i % 7);
    if (CDBLayerTableAdd(h, &l) < 0) return false;
  }
  const short first = short(CDBLayerTableCount(h) - layers);
  CDB_ENTITY e;
  for (int i = 0; i < adds; ++i) {
    const int k = i % 3;
    CDBEntityDefault(h, &e, k == 0 ? CDB_LINE : k == 1 ? CDB_CIRCLE : CDB_ARC);
    e.common.layer = short(first + i % layers);
    const double x = i % 1000, y = i / 1000;
    if (k == 0) {
      e.line.start[0] = x, e.line.start[1] = y;
      e.line.end[0] = x + 2, e.line.end[1] = y + 1;
    } else if (k == 1) {
      e.circle.center[0] = x, e.circle.center[1] = y, e.circle.radius = 1.5;
    } else {
      e.arc.center[0] = x, e.arc.center[1] = y, e.arc.radius = 2, e.arc.start_angle = 10, e.arc.end_angle = 100;
    }
    if (CDBEntityAdd(h, -1, &e) < 0) return false;
  }
  return true;
}
