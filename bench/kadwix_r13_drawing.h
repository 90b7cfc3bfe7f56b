// The drawing the R13 benchmarks read and save: an ezdxf-made R2000
// drawing of about 240,000 LINE, CIRCLE, ARC and ELLIPSE entities on 50
// layers, with blocks, its version word set to "AC1012", ASCII and binary
// (the script's argument is the files' base name).
#pragma once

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
