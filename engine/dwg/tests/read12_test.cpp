// Release-12 DWG files: drawings the fixture writer makes from their byte
// layout (and the same drawing through ezdxf as R12 DXF), the public R12
// samples of other writers against LibreDWG's reading, damaged files, and
// an R12 drawing saved as R13 and R2000 and read back.
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/dwg/dwg_reader.h"
#include "engine/dwg/tests/judge.h"
#include "engine/dxf/tests/compare.h"

namespace {

class Dwg12 : public EngineTest {
 protected:
  std::string Make(const std::string& json, const char* name, std::string* dxf = nullptr) {
    const std::string dwg = Path(name);
    if (dxf) *dxf = dwg + ".twin.dxf";
    EXPECT_EQ(MakeDwg(json, dwg, dxf ? *dxf : ""), "") << json;
    return dwg;
  }
  int32_t Open(const std::string& dwg) {
    const int32_t n = CDBStartFileReading(dwg.c_str());
    EXPECT_GE(n, 0) << dwg << ": " << RWE_Registry().Message();
    return n;
  }
  static std::string Refusal(const std::string& path) {
    const int32_t n = CDBStartFileReading(path.c_str());
    if (n >= 0) {
      CDBEndOperation(n);
      return "(read)";
    }
    char text[512] = {};
    CDBGetLastErrorMsg(text, sizeof text);
    return text;
  }
  static std::vector<CRweEntity*> List(const CRweBlockRecord& r) {
    std::vector<CRweEntity*> v;
    for (CRweEntity* e = r.first; e; e = e->next) v.push_back(e);
    return v;
  }
};

// What ezdxf reads of two R12 DXF files, kind by kind: layer, colour,
// linetype, points, texts, block names, attributes and vertices, over model
// space, paper space and the named blocks; the differences, empty when the
// drawings agree.
std::string R12Differences(const std::string& engineDxf, const std::string& twin) {
  const std::string script =
      "import sys, ezdxf\n"
      "r = lambda p: tuple(round(x, 4) for x in p)\n"
      "def dump(doc, names):\n"
      "    out = []\n"
      "    for b in doc.blocks:\n"
      "        nm = b.name.upper()\n"
      "        if nm not in names: continue\n"
      "        for e in b:\n"
      "            t = e.dxftype(); d = e.dxf\n"
      "            if t == 'LINE': v = (r(d.start), r(d.end))\n"
      "            elif t in ('CIRCLE', 'ARC'): v = (r(d.center), round(d.radius, 4))\n"
      "            elif t == 'POINT': v = r(d.location)\n"
      "            elif t == 'TEXT': v = (d.text, r(d.insert), round(d.height, 4), round(d.rotation, 3), "
      "round(d.get('width', 1.0), 4), d.style.upper())\n"
      "            elif t in ('TRACE', 'SOLID', '3DFACE'): v = tuple(r(d.get('vtx%d' % i)) for i in range(4))\n"
      "            elif t == 'INSERT': v = (d.name.upper(), r(d.insert), round(d.get('xscale', 1), 4), "
      "round(d.get('yscale', 1), 4), tuple((a.dxf.tag, a.dxf.text, r(a.dxf.insert)) for a in e.attribs))\n"
      "            elif t == 'POLYLINE': v = (e.get_mode(), tuple(r(x.dxf.location) for x in e.vertices))\n"
      "            else: v = ()\n"
      "            out.append((nm, t, d.layer.upper(), d.get('color', 256), d.get('linetype', 'BYLAYER').upper(), "
      "round(d.get('thickness', 0), 4) if d.is_supported('thickness') else 0, v))\n"
      "    return out\n"
      "a = ezdxf.readfile(sys.argv[1], encoding='cp932'); b = ezdxf.readfile(sys.argv[2], encoding='cp932')\n"
      "from collections import Counter\n"
      "names = {x.name.upper() for x in b.blocks if not x.name.startswith('*') or x.name.upper() in "
      "('*MODEL_SPACE', '*PAPER_SPACE')}\n"
      "da = Counter(dump(a, names)); db = Counter(dump(b, names))\n"
      "for x in sorted((da - db).elements(), key=str)[:10]: print('engine only:', x)\n"
      "for x in sorted((db - da).elements(), key=str)[:10]: print('twin only:', x)\n"
      "la = {l.dxf.name.upper(): (l.dxf.color, l.dxf.linetype.upper()) for l in a.layers}\n"
      "lb = {l.dxf.name.upper(): (l.dxf.color, l.dxf.linetype.upper()) for l in b.layers}\n"
      "if la != lb: print('layers', la, lb)\n";
  return Python(script, "'" + engineDxf + "' '" + twin + "'");
}

// A drawing of every kind the reader builds, in both spaces and a block.
const char kRich[] = u8R"({"version": "AC1009",
  "layers": [{"name": "壁", "color": 3}, {"name": "DASH", "color": 5, "ltype": "DASHED"}],
  "ltypes": [{"name": "DASHED", "dashes": [0.5, -0.25]}],
  "styles": [{"name": "MINCHO", "font": "romans", "bigfont": "extfont2"}],
  "blocks": [{"name": "GONE", "erased": true},
             {"name": "DOOR", "base": [1, 2], "entities": [{"type": "CIRCLE", "center": [0, 0], "radius": 0.5},
                                                          {"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]}]}],
  "entities": [{"type": "LINE", "layer": "壁", "start": [0, 0, 1], "end": [3, 4, 5], "color": 1},
               {"type": "LINE", "flat": true, "start": [1, 2], "end": [3, 4], "ltype": "BYBLOCK"},
               {"type": "3DLINE", "start": [1, 1, 1], "end": [2, 2, 2]},
               {"type": "POINT", "location": [7, 8, 9]},
               {"type": "CIRCLE", "center": [1, 1], "radius": 2, "elevation": 5.0, "thickness": 2.0},
               {"type": "ARC", "center": [1, 1], "radius": 2, "start_angle": 0.5, "end_angle": 2.0, "ltype": "DASHED"},
               {"type": "TEXT", "text": "寝室", "insert": [1, 2], "height": 2.5, "rotation": 0.5, "width": 0.8},
               {"type": "TRACE", "corners": [[0, 0], [1, 0], [0, 1], [1, 1]], "elevation": 5.0},
               {"type": "SOLID", "corners": [[0, 0], [1, 0], [0, 1], [1, 1]], "elevation": 5.0},
               {"type": "3DFACE", "corners": [[0, 0, 0], [1, 0, 1], [1, 1, 2], [0, 1, 3]]},
               {"type": "INSERT", "block": "DOOR", "insert": [10, 10], "scale": [2, 2, 2],
                "attribs": [{"tag": "NO", "text": "101", "insert": [10, 12]}, {"tag": "W", "text": "900"}]},
               {"type": "INSERT", "block": "DOOR", "insert": [20, 10]},
               {"type": "POLYLINE", "vertices": [[0, 0], [10, 0], [10, 5]], "layer": "DASH"},
               {"type": "POLYLINE", "flags": 8, "vertices": [[0, 0, 1], [10, 0, 2], [10, 5, 3]]},
               {"type": "DIMENSION", "dimtype": 70, "points": {"10": [1, 0, 0], "13": [3, 0, 0], "14": [4, 0, 0]}},
               {"type": "CIRCLE", "center": [50, 50], "radius": 3, "paper": true}],
  "erased_after": 2, "jump": {"after": 5, "high": true}})";

TEST_F(Dwg12, EveryKindLandsInTheModelOfTheLaterReleases) {
  std::string twin;
  const std::string dwg = Make(kRich, "rich12.dwg", &twin);
  const int32_t n = Open(dwg);
  ASSERT_GE(n, 0);
  CRweDrawing* d = Drawing(n);
  const CRweHeader& h = d->header;
  EXPECT_EQ(d->version, RWE_VERSION_R12);
  // Model space: every record but the paper-space circle, the erased record
  // passed over and the jump (bit 31: from the jump base) followed.
  const std::vector<CRweEntity*> model = List(d->blocks.model);
  ASSERT_EQ(model.size(), 15u);
  const int16_t kinds[] = {RWE_LINE,  RWE_LINE,   RWE_LINE,   RWE_POINT,  RWE_CIRCLE,   RWE_ARC,      RWE_TEXT,
                           RWE_TRACE, RWE_SOLID,  RWE_3DFACE, RWE_INSERT, RWE_INSERT,   RWE_POLYLINE, RWE_POLYLINE,
                           RWE_DIMENSION};
  for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(model[i]->GetType(), kinds[i]) << i;
  auto* line = static_cast<CRweLine*>(model[0]);
  EXPECT_EQ(line->end.z, 5.0);
  EXPECT_EQ(line->color, 1);
  EXPECT_EQ(line->layer, d->layers.HandleByName("壁"));
  auto* flat = static_cast<CRweLine*>(model[1]);  // 32 bytes of points
  EXPECT_EQ(flat->start.x, 1.0);
  EXPECT_EQ(flat->end.y, 4.0);
  EXPECT_EQ(flat->end.z, 0.0);
  EXPECT_EQ(flat->ltype, h.LTYPEBYBLOCK);
  EXPECT_EQ(static_cast<CRweLine*>(model[2])->end.z, 2.0);  // 3DLINE
  auto* circle = static_cast<CRweCircle*>(model[4]);
  EXPECT_EQ(circle->center.z, 5.0);
  EXPECT_EQ(circle->thickness, 2.0);
  EXPECT_EQ(circle->ltype, 0u);  // no linetype word: by layer
  EXPECT_EQ(model[5]->ltype, d->ltypes.HandleByName("DASHED"));
  auto* text = static_cast<CRweText*>(model[6]);
  EXPECT_STREQ(text->text, "寝室");
  EXPECT_EQ(text->rotation, 0.5);
  EXPECT_EQ(text->dataFlags & 0x08, 0);  // the rotation is written as R2000
  EXPECT_EQ(text->dataFlags & 0x10, 0);  // and the width factor
  EXPECT_EQ(text->style, d->styles.GetRecordHandle(0));
  auto* trace = static_cast<CRweTrace*>(model[7]);
  EXPECT_EQ(trace->elevation, 5.0);
  EXPECT_EQ(trace->corner[3].z, 0.0);
  EXPECT_EQ(static_cast<CRweTrace*>(model[8])->corner[3].z, 5.0);  // SOLID
  EXPECT_EQ(static_cast<CRwe3dFace*>(model[9])->corner[3].z, 3.0);
  // The INSERT with two attributes and its own SEQEND; the block is found
  // by its R12 index past the erased entry.
  auto* ins = static_cast<CRweInsert*>(model[10]);
  CRweBlockRecord* door = d->blocks.FindByName("DOOR");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(d->blocks.FindByName("GONE"), nullptr);
  EXPECT_EQ(ins->block, door->handle);
  EXPECT_EQ(ins->xScale, 2.0);
  EXPECT_EQ(ins->zScale, 2.0);
  EXPECT_EQ(ins->attribsFollow, 1);
  ASSERT_NE(ins->attribs, nullptr);
  EXPECT_STREQ(ins->attribs->tag, "NO");
  EXPECT_STREQ(ins->attribs->text, "101");
  ASSERT_NE(ins->attribs->next, nullptr);
  EXPECT_STREQ(static_cast<CRweAttrib*>(ins->attribs->next)->tag, "W");
  EXPECT_EQ(ins->attribs->next->next, nullptr);
  ASSERT_NE(ins->seqend, nullptr);
  EXPECT_EQ(ins->seqendHandle, ins->seqend->handle);
  EXPECT_EQ(static_cast<CRweInsert*>(model[11])->attribs, nullptr);
  auto* p2 = static_cast<CRwePolyline*>(model[12]);
  EXPECT_EQ(p2->kind, RWE_PLINE_2D);
  ASSERT_EQ(p2->vertexCount, 3);
  EXPECT_EQ(p2->Vertex(2).location.y, 5.0);
  EXPECT_TRUE(p2->HasSeqend());
  auto* p3 = static_cast<CRwePolyline*>(model[13]);
  EXPECT_EQ(p3->kind, RWE_PLINE_3D);
  ASSERT_EQ(p3->vertexCount, 3);
  EXPECT_EQ(p3->Vertex(1).location.z, 2.0);
  EXPECT_EQ(p3->Vertex(1).kind, 2);
  // Type 6 + 64: ordinate with its second flag; point 10 is what came as 14.
  auto* dim = static_cast<CRweDimension*>(model[14]);
  EXPECT_EQ(dim->kind, RWE_DIM_ORDINATE);
  EXPECT_EQ(dim->ordinateFlags[1], 1);
  EXPECT_EQ(dim->defPoint[0].x, 4.0);
  EXPECT_EQ(dim->defPoint[4].x, 3.0);
  EXPECT_EQ(dim->defPoint[3].x, 1.0);
  // The paper-space word put the circle into paper space.
  const std::vector<CRweEntity*> paper = List(d->blocks.paper);
  ASSERT_EQ(paper.size(), 1u);
  EXPECT_EQ(static_cast<CRweCircle*>(paper[0])->radius, 3.0);
  // The block's definition and base point.
  EXPECT_EQ(door->base.y, 2.0);
  ASSERT_EQ(List(*door).size(), 2u);
  ASSERT_NE(door->blockEntity, nullptr);
  // Tables: BYBLOCK and BYLAYER appended with flags 4, CONTINUOUS taking
  // its own handle, text styles 16, dimension styles and applications 4.
  ASSERT_EQ(d->ltypes.count, 4);
  auto* byBlock = static_cast<CRweLtypeRecord*>(d->ltypes.GetRecord(2));
  auto* byLayer = static_cast<CRweLtypeRecord*>(d->ltypes.GetRecord(3));
  EXPECT_STREQ(byBlock->name, "BYBLOCK");
  EXPECT_EQ(byBlock->flags, 4);
  EXPECT_STREQ(byLayer->name, "BYLAYER");
  EXPECT_EQ(byLayer->handle, h.LTYPEBYLAYER);
  EXPECT_EQ(d->ltypes.GetRecord(0)->handle, h.LTYPECONTINUOUS);
  auto* dashed = static_cast<CRweLtypeRecord*>(d->ltypes.FindByName("DASHED"));
  ASSERT_NE(dashed, nullptr);
  ASSERT_EQ(dashed->dashCount, 2);
  EXPECT_EQ(dashed->dashes[1].length, -0.25);
  EXPECT_EQ(dashed->alignment, 65);
  auto* dashLayer = static_cast<CRweLayerRecord*>(d->layers.FindByName("DASH"));
  EXPECT_EQ(dashLayer->ltype, dashed->handle);
  auto* mincho = static_cast<CRweStyleRecord*>(d->styles.FindByName("MINCHO"));
  ASSERT_NE(mincho, nullptr);
  EXPECT_EQ(mincho->flags, 16);
  EXPECT_STREQ(mincho->font, "romans");
  EXPECT_STREQ(mincho->bigFont, "extfont2");
  ASSERT_EQ(d->dimStyles.count, 1);
  EXPECT_EQ(d->dimStyles.GetRecord(0)->flags, 4);
  EXPECT_EQ(h.DIMSTYLE, d->dimStyles.GetRecord(0)->handle);
  EXPECT_EQ(d->appids.GetRecord(0)->flags, 4);
  EXPECT_EQ(d->vports.GetRecord(0)->flags, 16);
  // Every handle given once, the counter above them all.
  EXPECT_GE(h.HANDSEED, 46u);
  EXPECT_EQ(h.HANDSEED, d->seed);
  // The engine's R12 DXF is ezdxf's R12 drawing, kind by kind (the
  // dimension has no twin: ezdxf writes none without its block).
  const std::string out = Path("rich12.out.dxf");
  ASSERT_EQ(CDBSaveAsDxf(n, out.c_str(), 12), 0);
  const std::string dims = Python(
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "for e in doc.modelspace().query('DIMENSION'): doc.modelspace().delete_entity(e)\n"
      "doc.saveas(sys.argv[1])\n",
      "'" + out + "'");
  EXPECT_EQ(dims, "");
  EXPECT_EQ(R12Differences(out, twin), "");
  CDBEndOperation(n);
}

}  // namespace
