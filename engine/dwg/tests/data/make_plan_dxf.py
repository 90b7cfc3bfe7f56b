#!/usr/bin/env python3
"""Writes, through ezdxf, a plan of the kinds the DWG writer handles (lines,
texts, multi-line texts, three kinds of dimension with their blocks, a
leader, ellipse, solid, 3D face, ray, xline and a paper-space viewport),
and prints what LibreDWG's judge (tools/testing/dwg_judge.mjs --lines)
should find in the same drawing written as DWG.

    make_plan_dxf.py OUT.dxf
"""
import ezdxf, sys
doc = ezdxf.new('R2000')
msp = doc.modelspace()
doc.layers.add('WALL', color=1); doc.layers.add('DIM', color=2)
msp.add_line((0,0),(10,0), dxfattribs={'layer':'WALL'})
msp.add_line((10,0),(10,8), dxfattribs={'layer':'WALL'})
msp.add_text('ROOM', dxfattribs={'layer':'WALL','height':0.5}).set_placement((2,2))
msp.add_mtext('two\\Plines', dxfattribs={'layer':'DIM','char_height':0.4,'insert':(3,5)})
msp.add_linear_dim(base=(0,-2), p1=(0,0), p2=(10,0), dxfattribs={'layer':'DIM'}).render()
msp.add_aligned_dim(p1=(10,0), p2=(10,8), distance=1, dxfattribs={'layer':'DIM'}).render()
msp.add_radius_dim(center=(20,0), radius=3, angle=45, dxfattribs={'layer':'DIM'}).render()
msp.add_leader([(0,10),(2,12),(4,12)], dxfattribs={'layer':'DIM'})
msp.add_ellipse((30,0), major_axis=(3,0), ratio=0.5)
msp.add_solid([(0,20),(2,20),(0,22),(2,22)])
msp.add_3dface([(0,30,0),(2,30,0),(2,32,1),(0,32,1)])
msp.add_xline((0,0),(1,1)); msp.add_ray((0,0),(1,-1))
# Arrows are blocks inserted; the writer of inserts comes later.
for b in doc.blocks:
    for e in [e for e in b if e.dxftype() == 'INSERT']:
        b.delete_entity(e)
doc.layout('Layout1').add_viewport(center=(5,5), size=(8,6), view_center_point=(5,4), view_height=10)
doc.saveas(sys.argv[1])
counts = {}
texts = []
for b in doc.blocks:
    for e in b:
        counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
        if e.dxftype() in ("TEXT", "MTEXT"):
            texts.append(e.dxf.text if e.dxftype() == "TEXT" else e.text)
lines = ["E %s %d" % kv for kv in sorted(counts.items())]
lines += ["L %s" % n for n in sorted({l.dxf.name for l in doc.layers})]
lines += ["T %s" % t for t in sorted(texts)]
print("\n".join(lines))
