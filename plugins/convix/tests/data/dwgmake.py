# R12 drawings for the DWG import tests, written by ezdxf: python3 dwgmake.py
# KIND OUT.dxf. Kadwix then writes each as an R12 DWG.
# python3 dwgmake.py lines FILE prints, for every LINE of a drawing, its x
# and the dash lengths of the line type it is drawn in as ezdxf reads them
# (by layer: the layer's; by block, or continuous: none).
import sys
import ezdxf

kind, out = sys.argv[1], sys.argv[2]
if kind == 'lines':
    doc = ezdxf.readfile(out)
    for e in doc.modelspace().query('LINE'):
        name = e.dxf.linetype
        if name.upper() == 'BYLAYER':
            name = doc.layers.get(e.dxf.layer).dxf.linetype
        dashes = []
        if name.upper() != 'BYBLOCK':
            dashes = [t.value for t in doc.linetypes.get(name).pattern_tags.tags if t.code == 49]
        print(e.dxf.start[0], len(dashes), *dashes)
    sys.exit(0)
doc = ezdxf.new('R12')
doc.layers.new('WALL', dxfattribs={'color': 1})
doc.layers.new('DOOR', dxfattribs={'color': 5})
msp = doc.modelspace()

doc.styles.get('Standard').dxf.name = 'STANDARD'
if kind == 'plan':
    msp.add_line((0, 0), (1000, 0), dxfattribs={'layer': 'WALL'})
    msp.add_arc((500, 500), 100, 350, 10, dxfattribs={'layer': 'DOOR', 'color': 3})
    pl = msp.add_polyline2d([(0, 0), (100, 0), (100, 100)], dxfattribs={'layer': 'WALL'}, close=True)
    pl.vertices[1].dxf.bulge = -0.5
    msp.add_text('AB', dxfattribs={'layer': 'WALL', 'height': 30, 'insert': (10, 10), 'style': 'STANDARD'})
    msp.add_text('CD', dxfattribs={'layer': 'WALL', 'height': 45, 'insert': (10, 60), 'style': 'STANDARD'})
    # A wall block inserted turned, with the width attribute.
    wall = doc.blocks.new('CKABE12', base_point=(0, 0))
    wall.add_line((0, 0), (100, 0))
    wall.add_line((0, 0), (0, 20))
    ins = msp.add_blockref('CKABE12', (1000, 2000), dxfattribs={'rotation': 90, 'layer': 'WALL'})
    ins.add_attrib('W', 'PD3500', (1000, 2000))
    # A part with a circle, scaled unequally, and a text.
    part = doc.blocks.new('MYBLOCK', base_point=(10, 10))
    part.add_circle((10, 10), 5)
    part.add_text('T', dxfattribs={'height': 10, 'insert': (10, 10)})
    msp.add_blockref('MYBLOCK', (300, 300), dxfattribs={'xscale': 2, 'yscale': 1})
    msp.add_blockref('MYBLOCK', (300, 600), dxfattribs={'xscale': 1, 'yscale': 2})
    msp.add_blockref('OBJ_TYPE_WALL_SECT3', (0, 0))
    doc.blocks.new('OBJ_TYPE_WALL_SECT3').add_line((0, 0), (5, 5))
    # Inner insertions: INNER read before OUTER; LATER read after FWD.
    inner = doc.blocks.new('INNER', base_point=(0, 0))
    inner.add_line((0, 0), (10, 0))
    outer = doc.blocks.new('OUTER', base_point=(0, 0))
    outer.add_blockref('INNER', (100, 0), dxfattribs={'rotation': 90})
    fwd = doc.blocks.new('FWD', base_point=(0, 0))
    fwd.add_blockref('LATER', (0, 100), dxfattribs={'xscale': 2, 'yscale': 2})
    fwd.add_blockref('FWD', (0, 0))  # itself: copied once along the chain
    later = doc.blocks.new('LATER', base_point=(0, 0))
    later.add_line((0, 0), (10, 0))
    later.add_blockref('FWD', (0, 0))
    msp.add_blockref('OUTER', (5000, 0))
    msp.add_blockref('FWD', (6000, 0))
    dim = msp.add_linear_dim(base=(0, -50), p1=(0, 0), p2=(300, 0), dxfattribs={'layer': 'DOOR'})
    dim.render()
elif kind == 'flx':
    # A wall block named by its OBJECT_NAME attribute, and a unit of three.
    w = doc.blocks.new('B1', base_point=(0, 0))
    w.add_attdef('OBJECT_NAME', (0, 0), text='CKABE7')
    w.add_line((0, 0), (100, 0))
    unit = doc.blocks.new('UNIT', base_point=(0, 0))
    for i in range(3):
        unit.add_blockref('B1', (0, i * 50), dxfattribs={'layer': 'WALL'})
    msp.add_blockref('UNIT', (1000, 0), dxfattribs={'layer': 'WALL'})
    msp.add_line((0, 0), (10, 10), dxfattribs={'layer': 'DOOR'})
elif kind == 'many':
    # One block of twenty lines inserted many times.
    b = doc.blocks.new('CKABE1')
    for i in range(20):
        b.add_line((i, 0), (i, 10))
    for i in range(int(sys.argv[3])):
        msp.add_blockref('CKABE1', (i * 30, 0))
elif kind == 'tables':
    # Big tables: layers (a line on each), line types of distinct dashes,
    # and texts of distinct styles and heights (each wants a font; no style
    # name is that of another's font made, a style name and a number).
    layers, ltypes, texts = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    for i in range(ltypes):
        doc.linetypes.add('T%d' % i, pattern=[1.25 + i * 0.001, 1 + i * 0.001, -0.25])
    # With "lines" after the counts, a line in each line type (at x = i).
    if len(sys.argv) > 6 and sys.argv[6] == 'lines':
        for i in range(ltypes):
            msp.add_line((i, 20), (i, 30), dxfattribs={'linetype': 'T%d' % i})
    for i in range(layers):
        doc.layers.add('L%d' % i, color=1 + i % 8)
        msp.add_line((i, 0), (i, 10), dxfattribs={'layer': 'L%d' % i})
    for i in range(texts):
        doc.styles.add('S%dX' % i, font='txt')
        msp.add_text('A', dxfattribs={'style': 'S%dX' % i, 'height': 2.5 + i * 0.5, 'insert': (i, 0)})
elif kind == 'positions':
    # More line types than the 256 a byte would number, a line in each (at
    # x = its number): all continuous but a few dashed ones on both sides of
    # T253, which stands at table position 256 after ByBlock, ByLayer and
    # Continuous. A layer drawn in T253 with a line of its own, and lines on
    # layer "0" by layer and by block.
    dashed = (100, 252, 253, 254, 260, 299)
    for i in range(300):
        pattern = [1.5 + i * 0.01, 1 + i * 0.01, -0.5] if i in dashed else [0.0]
        doc.linetypes.add('T%d' % i, pattern=pattern)
        msp.add_line((i, 20), (i, 30), dxfattribs={'linetype': 'T%d' % i})
    doc.layers.add('IN253', linetype='T253')
    msp.add_line((1000, 0), (1000, 10), dxfattribs={'layer': 'IN253'})
    msp.add_line((1001, 0), (1001, 10))
    msp.add_line((1002, 0), (1002, 10), dxfattribs={'linetype': 'BYBLOCK'})
doc.saveas(out)
