// Release-12 DWG files: drawings the fixture writer makes from their byte
// layout (and the same drawing through ezdxf as R12 DXF), the public R12
// samples of other writers against LibreDWG's reading, damaged files, and
// an R12 drawing saved as R13 and R2000 and read back.
#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <sstream>
#include <vector>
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
// drawings agree. Dimensions are left out: ezdxf writes none without its
// block, so the fixture's twin has none.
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
      "            if t == 'DIMENSION': continue\n"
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
      "a = ezdxf.readfile(sys.argv[1]); b = ezdxf.readfile(sys.argv[2])\n"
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

// A drawing of every kind the reader builds, in both spaces and a block;
// its tables and blocks.
const std::string kRichTables =
    u8R"("version": "AC1009",
  "layers": [{"name": "壁", "color": 3}, {"name": "DASH", "color": 5, "ltype": "DASHED"}],
  "ltypes": [{"name": "DASHED", "dashes": [0.5, -0.25]}],
  "styles": [{"name": "MINCHO", "font": "romans", "bigfont": "extfont2"}],
  "blocks": [{"name": "GONE", "erased": true},
             {"name": "DOOR", "base": [1, 2], "entities": [{"type": "CIRCLE", "center": [0, 0], "radius": 0.5},
                                                          {"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]}]}],)";
const std::string kRich = "{" + kRichTables +
                          u8R"(
  "entities": [{"type": "LINE", "layer": "壁", "start": [0, 0, 1], "end": [3, 4, 5], "color": 1},
               {"type": "LINE", "flat": true, "start": [1, 2], "end": [3, 4], "ltype": "BYBLOCK"},
               {"type": "3DLINE", "start": [1, 1, 1], "end": [2, 2, 2]},
               {"type": "POINT", "location": [7, 8, 9], "ltype": "BYLAYER"},
               {"type": "CIRCLE", "center": [1, 1], "radius": 2, "elevation": 5.0, "thickness": 2.0},
               {"type": "ARC", "center": [1, 1], "radius": 2, "start_angle": 0.5, "end_angle": 2.0, "ltype": "DASHED"},
               {"type": "TEXT", "text": "寝室", "insert": [1, 2], "height": 2.5, "rotation": 0.5, "width": 0.8},
               {"type": "TRACE", "corners": [[0, 0], [1, 0], [0, 1], [1, 1]], "elevation": 5.0},
               {"type": "SOLID", "corners": [[0, 0], [1, 0], [0, 1], [1, 1]], "elevation": 5.0},
               {"type": "3DFACE", "corners": [[0, 0, 0], [1, 0, 1], [1, 1, 2], [0, 1, 3]], "invisible": 261},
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
  EXPECT_STREQ(h.DWGCODEPAGE, "ANSI_932");
  // Model space: every record but the paper-space circle, the erased record
  // passed over and the jump (bit 31: from the jump base) followed.
  const std::vector<CRweEntity*> model = List(d->blocks.model);
  ASSERT_EQ(model.size(), 15u);
  const int16_t kinds[] = {RWE_LINE,   RWE_LINE,   RWE_LINE,     RWE_POINT,    RWE_CIRCLE,
                           RWE_ARC,    RWE_TEXT,   RWE_TRACE,    RWE_SOLID,    RWE_3DFACE,
                           RWE_INSERT, RWE_INSERT, RWE_POLYLINE, RWE_POLYLINE, RWE_DIMENSION};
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
  EXPECT_EQ(model[3]->ltype, h.LTYPEBYLAYER);               // index 32767
  auto* circle = static_cast<CRweCircle*>(model[4]);
  EXPECT_EQ(circle->center.z, 5.0);
  EXPECT_EQ(circle->Thickness(), 2.0);
  EXPECT_EQ(circle->ltype, h.LTYPEBYLAYER);  // no linetype word
  EXPECT_EQ(model[5]->ltype, d->ltypes.HandleByName("DASHED"));
  auto* text = static_cast<CRweText*>(model[6]);
  EXPECT_STREQ(text->text, "寝室");
  EXPECT_EQ(text->rotation, 0.5);
  EXPECT_EQ(text->dataFlags & 0x08, 0);  // the rotation is written as R2000
  EXPECT_EQ(text->dataFlags & 0x10, 0);  // and the width factor
  EXPECT_EQ(text->style, d->styles.GetRecordHandle(0));
  auto* trace = static_cast<CRweTrace*>(model[7]);
  EXPECT_EQ(trace->Elevation(), 5.0);
  EXPECT_EQ(trace->corner[3].z, 0.0);
  EXPECT_EQ(static_cast<CRweTrace*>(model[8])->corner[3].z, 5.0);  // SOLID
  EXPECT_EQ(static_cast<CRwe3dFace*>(model[9])->corner[3].z, 3.0);
  EXPECT_EQ(static_cast<CRwe3dFace*>(model[9])->invisibleEdges, 261);  // the whole word, not its low byte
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
  // The engine's R12 DXF is ezdxf's R12 drawing, kind by kind.
  const std::string out = Path("rich12.out.dxf");
  ASSERT_EQ(CDBSaveAsDxf(n, out.c_str(), 12), 0);
  EXPECT_EQ(R12Differences(out, twin), "");
  CDBEndOperation(n);
}

// The name LibreDWG gives an entity's kind; TRACE is left out (its
// database has none), as is what the engine does not build.
const char* LibreDwgKind(CRweEntity* e) {
  switch (e->GetType()) {
    case RWE_LINE: return "LINE";
    case RWE_POINT: return "POINT";
    case RWE_CIRCLE: return "CIRCLE";
    case RWE_ARC: return "ARC";
    case RWE_TEXT: return "TEXT";
    case RWE_SHAPE: return "SHAPE";
    case RWE_SOLID: return "SOLID";
    case RWE_3DFACE: return "3DFACE";
    case RWE_INSERT: return "INSERT";
    case RWE_ATTDEF: return "ATTDEF";
    case RWE_DIMENSION: return "DIMENSION";
    case RWE_VIEWPORT: return "VIEWPORT";
    case RWE_POLYLINE:
      switch (static_cast<CRwePolyline*>(e)->kind) {
        case RWE_PLINE_2D: return "POLYLINE2D";
        case RWE_PLINE_3D: return "POLYLINE3D";
        case RWE_PLINE_MESH: return "POLYLINE_MESH";
        default: return "POLYLINE_PFACE";
      }
    default: return nullptr;
  }
}

// The records of an R12 file's entity section marked erased (type bit 7),
// by kind, as LibreDWG's terms: it lists them with the others, where the
// engine drops them.
std::map<std::string, int> ErasedRecords(const std::string& dwg) {
  const std::string script =
      "import sys, struct\n"
      "d = open(sys.argv[1], 'rb').read(); loc = d[len(d) - 150:]\n"
      "p, end, _, base = struct.unpack_from('<4L', loc, 0)\n"
      "names = {1: 'LINE', 2: 'POINT', 3: 'CIRCLE', 4: 'SHAPE', 7: 'TEXT', 8: 'ARC', 11: 'SOLID', 14: 'INSERT',"
      " 15: 'ATTDEF', 22: '3DFACE', 23: 'DIMENSION'}\n"
      "while p < end:\n"
      "    t, n = d[p], struct.unpack_from('<h', d, p + 2)[0]\n"
      "    if t == 18:\n"
      "        g = struct.unpack_from('<L', d, p + 4)[0]; p = (g & 0xFFFF) + base if g & 0x80000000 else g; continue\n"
      "    if n <= 0: break\n"
      "    if t & 0x80: print(names.get(t & 0x7F, '?'))\n"
      "    p += n\n";
  std::map<std::string, int> out;
  std::istringstream in(Python(script, "'" + dwg + "'"));
  std::string line;
  while (std::getline(in, line)) ++out[line];
  return out;
}

// The helper above follows a jump, low or high, to the records past its
// gap and counts the erased ones there (a jump's target is its record's
// second word, as the reader and the fixture writer have it).
TEST_F(Dwg12, ErasedRecordsFoundPastAJump) {
  for (const char* high : {"false", "true"}) {
    SCOPED_TRACE(high);
    const std::string dwg = Make(std::string(R"({"version": "AC1009", "entities": [{"type": "LINE"}, {"type": "CIRCLE"},
        {"type": "LINE"}], "jump": {"after": 0, "high": )") +
                                     high + R"(}, "erased_after": 1})",
                                 "erased_jump.dwg");
    EXPECT_EQ(ErasedRecords(dwg), (std::map<std::string, int>{{"LINE", 1}}));
  }
}

// The R12 samples of another writer read with the entities and layers
// LibreDWG finds in them (but for the erased records, which it lists, and
// TRACE, which its database has not); written as R2000 DXF, ezdxf reads
// them.
TEST_F(Dwg12, SamplesReadAsLibreDwgReadsThem) {
  const std::string missing = LibreDwgMissing();
  const std::string samples = Shared("dwg-samples");
  if (!missing.empty() || samples.empty()) {
    if (std::getenv("CI")) FAIL() << (missing.empty() ? "shared/dwg-samples is missing" : missing);
    GTEST_SKIP() << missing << (samples.empty() ? " shared/dwg-samples is missing" : "");
  }
  for (const char* name : {"ldwg_r11_ACEB10.dwg", "ldwg_r11_entities-2d.dwg", "ldwg_r11_entities-3d.dwg"}) {
    SCOPED_TRACE(name);
    const std::string file = samples + "/" + name;
    const int32_t n = Open(file);
    ASSERT_GE(n, 0);
    std::string judged;
    {
      std::istringstream in(LibreDwg(file));
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("E ", 0) == 0 || line.rfind("L ", 0) == 0) judged += line + "\n";
    }
    EXPECT_EQ(LibreDwgTermsOf(Drawing(n), LibreDwgKind, ErasedRecords(file)), judged);
    const std::string out = Path((std::string(name) + ".dxf").c_str());
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    EXPECT_EQ(Python("import sys, ezdxf\nezdxf.readfile(sys.argv[1])\n", "'" + out + "'"), "");
    CDBEndOperation(n);
  }
}

// The CRCs of an R12 file that are wrong: the header block's, each entity
// record's (entities and block definitions), each table record's and the
// trailer's; one line each, the first five, "" when all are right.
std::string WrongCrcs(const std::string& dwg) {
  const std::string script =
      "import sys, struct\n"
      "T = []\n"
      "for i in range(256):\n"
      "    c = i\n"
      "    for _ in range(8): c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1\n"
      "    T.append(c)\n"
      "def crc(b):\n"
      "    r = 0xC0C1\n"
      "    for x in b: r = (r >> 8) ^ T[(r ^ x) & 0xFF]\n"
      "    return r\n"
      "d = open(sys.argv[1], 'rb').read(); bad = []\n"
      "def record(what, p, n):\n"
      "    if n < 2 or crc(d[p:p + n - 2]) != struct.unpack_from('<H', d, p + n - 2)[0]:\n"
      "        bad.append('%s at %d' % (what, p))\n"
      "def walk(what, p, end):\n"
      "    while p < end:\n"
      "        n = struct.unpack_from('<h', d, p + 2)[0]\n"
      "        if n <= 0: bad.append('%s at %d: length %d' % (what, p, n)); return\n"
      "        record(what, p, n); p += n\n"
      "record('header', 0, 1727)\n"
      "es, ee, bs, bsize = struct.unpack_from('<4L', d, 0x14)\n"
      "walk('entity', es, ee)\n"
      "walk('block entity', bs, bs + (bsize & 0xFFFFFF))\n"
      "for k, at in enumerate([44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695]):\n"
      "    size, count, p = struct.unpack_from('<hlL', d, at)\n"
      "    for i in range(count): record('table %d record' % k, p + i * size, size)\n"
      "record('trailer', len(d) - 154, 138)\n"
      "print('\\n'.join(bad[:5]), end='')\n";
  return Python(script, "'" + dwg + "'");
}

// A UTF-8 text in Shift-JIS (CP932), as the engine keeps names; "?" when
// it has no such form.
std::string ShiftJisOf(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == iconv_t(-1)) return "?";
  std::string out(utf8.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(utf8.data());
  char* to = &out[0];
  size_t left = utf8.size(), room = out.size();
  const bool ok = iconv(cd, &in, &left, &to, &room) != size_t(-1);
  iconv_close(cd);
  return ok ? out.substr(0, out.size() - room) : "?";
}

// The fixture writer's files are whole R12 files as other programs write
// them: LibreDWG reads them without an error and finds the entities and
// layers the engine reads (3DLINE and TRACE left out: it lists neither; an
// erased record it lists), and their CRCs are right by a check that passes
// on another writer's samples.
TEST_F(Dwg12, FixtureFilesReadInLibreDwgAsInTheEngine) {
  const std::string missing = LibreDwgMissing();
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const std::string samples = Shared("dwg-samples");
  if (!samples.empty()) {
    for (const char* name : {"ldwg_r11_ACEB10.dwg", "ldwg_r11_entities-2d.dwg"})
      EXPECT_EQ(WrongCrcs(samples + "/" + name), "") << name << ": the check itself is wrong";
  }
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"generated12.dwg",
       R"({"version": "AC1009", "generate": {"lines": 300, "circles": 20, "layers": 5, "blocks": 4}})"},
      {"kinds12.dwg", "{" + kRichTables + u8R"(
  "entities": [{"type": "LINE", "layer": "壁", "start": [0, 0, 1], "end": [3, 4, 5], "color": 1},
               {"type": "LINE", "flat": true, "start": [1, 2], "end": [3, 4], "ltype": "BYBLOCK"},
               {"type": "POINT", "location": [7, 8, 9]},
               {"type": "CIRCLE", "center": [1, 1], "radius": 2, "elevation": 5.0, "thickness": 2.0},
               {"type": "ARC", "center": [1, 1], "radius": 2, "start_angle": 0.5, "end_angle": 2.0, "ltype": "DASHED"},
               {"type": "TEXT", "text": "寝室", "insert": [1, 2], "height": 2.5, "rotation": 0.5, "width": 0.8},
               {"type": "SOLID", "corners": [[0, 0], [1, 0], [0, 1], [1, 1]], "elevation": 5.0},
               {"type": "3DFACE", "corners": [[0, 0, 0], [1, 0, 1], [1, 1, 2], [0, 1, 3]]},
               {"type": "INSERT", "block": "DOOR", "insert": [10, 10], "scale": [2, 2, 2],
                "attribs": [{"tag": "NO", "text": "101", "insert": [10, 12]}]},
               {"type": "POLYLINE", "vertices": [[0, 0], [10, 0], [10, 5]], "layer": "DASH"},
               {"type": "POLYLINE", "flags": 8, "vertices": [[0, 0, 1], [10, 0, 2], [10, 5, 3]]},
               {"type": "DIMENSION", "dimtype": 70, "points": {"10": [1, 0, 0], "13": [3, 0, 0], "14": [4, 0, 0]}},
               {"type": "CIRCLE", "center": [50, 50], "radius": 3, "paper": true}],
  "erased_after": 1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dwg = Make(c.json, c.name);
    std::vector<std::string> lines;
    std::string error;
    {
      std::istringstream in(LibreDwg(dwg));
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("E ", 0) == 0 || line.rfind("L ", 0) == 0)
          lines.push_back(ShiftJisOf(line));
        else if (line.rfind("error ", 0) == 0)
          error = line;
    }
    std::sort(lines.begin(), lines.end());
    std::string judged;
    for (const std::string& l : lines) judged += l + "\n";
    EXPECT_EQ(error, "error 0");
    EXPECT_EQ(WrongCrcs(dwg), "");
    const int32_t n = Open(dwg);
    ASSERT_GE(n, 0);
    EXPECT_EQ(LibreDwgTermsOf(Drawing(n), LibreDwgKind, ErasedRecords(dwg)), judged);
    CDBEndOperation(n);
  }
}

// The exchange library's R12 DWG writer (through the converter's template
// maker, a program of the same build) writes ezdxf's R12 drawing: the
// engine reads that file as the drawing ezdxf wrote.
TEST_F(Dwg12, TheExchangeLibrarysFilesReadAsTheirDrawing) {
  char self[4096] = {};
  const ssize_t got = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string tool = got > 0 ? std::string(self, size_t(got)) : "";
  tool = tool.substr(0, tool.rfind('/') + 1) + "convix_template";
  if (!Exists(tool)) {
    if (std::getenv("CI")) FAIL() << tool << " is not built";
    GTEST_SKIP() << tool << " is not built (the convix plug-in's build step)";
  }
  std::string twin;
  Make(
      u8R"({"version": "AC1009", "layers": [{"name": "WALL", "color": 3}],
    "blocks": [{"name": "DOOR", "entities": [{"type": "ARC", "center": [0, 0], "radius": 0.9}]}],
    "entities": [{"type": "LINE", "layer": "WALL", "start": [0, 0, 0], "end": [3, 4, 0], "color": 1},
                 {"type": "CIRCLE", "center": [1, 1], "radius": 2},
                 {"type": "TEXT", "text": "寝室", "insert": [1, 2], "height": 2.5, "rotation": 0.5},
                 {"type": "SOLID", "corners": [[0, 0], [1, 0], [0, 1], [1, 1]]},
                 {"type": "3DFACE", "corners": [[0, 0, 0], [1, 0, 1], [1, 1, 2], [0, 1, 3]]},
                 {"type": "INSERT", "block": "DOOR", "insert": [10, 10], "scale": [2, 2, 1]},
                 {"type": "POLYLINE", "vertices": [[0, 0], [10, 0], [10, 5]]},
                 {"type": "POLYLINE", "flags": 8, "vertices": [[0, 0, 1], [10, 0, 2], [10, 5, 3]]}]})",
      "exchange.dwg", &twin);
  const std::string dwg = Path("exchange.written.dwg");
  ASSERT_EQ(Shell("'" + tool + "' '" + twin + "' '" + dwg + "' 2>&1"), "");
  const int32_t n = Open(dwg);
  ASSERT_GE(n, 0);
  CRweDrawing* d = Drawing(n);
  EXPECT_EQ(List(d->blocks.model).size(), 8u);
  // Its linetypes are "ByBlock", "ByLayer" and "Continuous": none appended,
  // each taking the handle of its kind whatever its letters' case.
  ASSERT_EQ(d->ltypes.count, 3);
  EXPECT_EQ(d->ltypes.HandleByName("Continuous"), d->header.LTYPECONTINUOUS);
  EXPECT_EQ(d->ltypes.HandleByName("ByLayer"), d->header.LTYPEBYLAYER);
  EXPECT_EQ(d->ltypes.HandleByName("ByBlock"), d->header.LTYPEBYBLOCK);
  const std::string out = Path("exchange.out.dxf");
  ASSERT_EQ(CDBSaveAsDxf(n, out.c_str(), 12), 0);
  EXPECT_EQ(R12Differences(out, twin), "");
  CDBEndOperation(n);
}

// Damage that would read records again and again, or walk backwards, is
// refused by name; a drawing without entities reads (its last progress
// report divides by nothing); a linetype of more than twelve dashes keeps
// the entries after it.
TEST_F(Dwg12, DamagedAndEdgeFiles) {
  const struct {
    const char* name;
    const char* json;
    const char* refusal;  // null: read
  } cases[] = {
      {"jump_back.dwg",
       R"({"version": "AC1009", "entities": [{"type": "LINE"}, {"type": "CIRCLE"}],
          "jump": {"after": 0}, "mutate": ["jump_back"]})",
       "Corrupted drawing file!"},
      {"jump_back_high.dwg",
       R"({"version": "AC1009", "entities": [{"type": "LINE"}, {"type": "CIRCLE"}],
          "jump": {"after": 0, "high": true}, "mutate": ["jump_back"]})",
       "Corrupted drawing file!"},
      {"short_record.dwg", R"({"version": "AC1009", "entities": [{"type": "LINE"}, {"type": "CIRCLE"}],
          "mutate": ["short_record"]})",
       "Corrupted drawing file!"},
      {"empty.dwg", R"({"version": "AC1009"})", nullptr},
      {"dashes.dwg",
       R"({"version": "AC1009", "ltypes": [{"name": "MANY", "dashes": [1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1]},
                                           {"name": "AFTER", "dashes": [2, -1]}],
          "layers": [{"name": "A", "ltype": "AFTER"}], "entities": [{"type": "LINE", "ltype": "AFTER"}]})",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dwg = Make(c.json, c.name);
    if (c.refusal) {
      EXPECT_EQ(Refusal(dwg), c.refusal);
      continue;
    }
    int reports = 0;
    static int* seen;
    seen = &reports;
    CDBSetProgressCallback([](uint32_t, uint32_t) -> int32_t { return ++*seen, 0; });
    const int32_t n = Open(dwg);
    CDBSetProgressCallback(nullptr);
    ASSERT_GE(n, 0);
    EXPECT_GT(reports, 0);
    CRweDrawing* d = Drawing(n);
    if (std::strcmp(c.name, "empty.dwg") == 0) {
      EXPECT_EQ(d->blocks.model.first, nullptr);
      // The read's counter ended below 46 and was raised to it: the first
      // object made after the read takes 46.
      EXPECT_EQ(d->header.DICTNAMEDOBJECTS, 46u);
      EXPECT_EQ(d->header.HANDSEED, d->seed);
    } else {
      auto* many = static_cast<CRweLtypeRecord*>(d->ltypes.FindByName("MANY"));
      auto* after = static_cast<CRweLtypeRecord*>(d->ltypes.FindByName("AFTER"));
      ASSERT_NE(many, nullptr);
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(many->dashCount, 12);
      ASSERT_EQ(after->dashCount, 2);
      EXPECT_EQ(after->dashes[0].length, 2.0);
      EXPECT_EQ(d->blocks.model.first->ltype, after->handle);
      EXPECT_EQ(static_cast<CRweLayerRecord*>(d->layers.FindByName("A"))->ltype, after->handle);
    }
    CDBEndOperation(n);
  }
}

// An R12 drawing of every kind both the R12 and the later readers build,
// saved as R13 and as R2000 by the engine, reads back equal field by field.
// What the later records have no place for: the flags 4 and 16 R12 records
// get (linetypes, applications, dimension styles), the elevation of a TRACE
// and a SOLID beside their corners' z (the SOLID's corners keep it; the R12
// TRACE's corners are at 0, so its 5.0 is not written), a linetype of an
// INSERT's SEQEND
// (the R12 read gives it none; written, it is BYLAYER), the dimension style
// of a dimension (none in R12; written, the drawing's current one), and in
// R13 the
// closed bit of a 3-D polyline and all but the first bit of the viewport
// record's icon.
TEST_F(Dwg12, SavedAsR13AndR2000ReadsBackEqual) {
  std::string twin;
  const std::string dwg = Make(
      u8R"({"version": "AC1009", "layers": [{"name": "壁", "color": 3}],
    "blocks": [{"name": "MARK", "entities": [{"type": "CIRCLE", "center": [0, 0], "radius": 0.5}]},
               {"name": "DOOR", "base": [1, 2], "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]}]}],
    "entities": [{"type": "LINE", "layer": "壁", "start": [0, 0, 1], "end": [3, 4, 5], "color": 1},
                 {"type": "LINE", "flat": true, "start": [1, 2], "end": [3, 4], "ltype": "BYBLOCK"},
                 {"type": "POINT", "location": [7, 8, 9]},
                 {"type": "CIRCLE", "center": [1, 1], "radius": 2, "elevation": 5.0, "thickness": 2.0},
                 {"type": "ARC", "center": [1, 1], "radius": 2, "start_angle": 0.5, "end_angle": 2.0},
                 {"type": "TEXT", "text": "寝室", "insert": [1, 2], "height": 2.5, "rotation": 0.5, "width": 0.8},
                 {"type": "TRACE", "corners": [[0, 0], [1, 0], [0, 1], [1, 1]], "elevation": 5.0},
                 {"type": "SOLID", "corners": [[0, 0], [1, 0], [0, 1], [1, 1]], "elevation": 5.0},
                 {"type": "3DFACE", "corners": [[0, 0, 0], [1, 0, 1], [1, 1, 2], [0, 1, 3]]},
                 {"type": "INSERT", "block": "DOOR", "insert": [10, 10], "scale": [2, 2, 2],
                  "attribs": [{"tag": "NO", "text": "101", "insert": [10, 12]}, {"tag": "W", "text": "900"}]},
                 {"type": "INSERT", "block": "DOOR", "insert": [20, 10], "scale": [1, 2, 3]},
                 {"type": "POLYLINE", "vertices": [[0, 0], [10, 0], [10, 5]]},
                 {"type": "POLYLINE", "flags": 9, "vertices": [[0, 0, 1], [10, 0, 2], [10, 5, 3]]},
                 {"type": "DIMENSION", "dimtype": 70, "points": {"10": [1, 0, 0], "13": [3, 0, 0], "14": [4, 0, 0]}},
                 {"type": "DIMENSION", "dimtype": 1, "points": {"10": [1, 2, 0], "13": [3, 4, 0], "14": [5, 6, 0]}},
                 {"type": "CIRCLE", "center": [50, 50], "radius": 3, "paper": true}]})",
      "trip12.dwg", &twin);
  const int32_t n = Open(dwg);
  ASSERT_GE(n, 0);
  const std::string r12 = Path("trip.r12.dxf");
  ASSERT_EQ(CDBSaveAsDxf(n, r12.c_str(), 12), 0);
  EXPECT_EQ(R12Differences(r12, twin), "");
  for (int release : {13, 15}) {
    SCOPED_TRACE(release);
    const std::string saved = Path(release == 13 ? "trip.r13.dwg" : "trip.r2000.dwg");
    ASSERT_EQ(release == 13 ? CDBSaveAs(n, saved.c_str()) : CDBSaveAs15(n, saved.c_str()), 0)
        << RWE_Registry().Message();
    const int32_t m = Open(saved);
    ASSERT_GE(m, 0);
    DrawingDiff diff(Drawing(n), Drawing(m), 1e-12);
    diff.All();
    EXPECT_EQ(diff.entities, 20);
    std::string lines;
    auto endsWith = [](const std::string& l, const char* tail) {
      const size_t n = std::strlen(tail);
      return l.size() > n && l.compare(l.size() - n, n, tail) == 0;
    };
    const std::string current = " dimStyle: 0 != " + std::to_string(Drawing(m)->header.DIMSTYLE);
    for (const std::string& l : diff.lines) {
      if (endsWith(l, " flags: 4 != 0") || l == "/model/6 elevation: 5 != 0" || l == "/model/7 elevation: 5 != 0" ||
          endsWith(l, "/seqend ltype: 0 != 17") || endsWith(l, current.c_str()))
        continue;
      if (release == 13 && (l == "/VPORT/*ACTIVE ucsIcon: 3 != 1" || l == "/model/12 flags: 9 != 8")) continue;
      lines += l + "\n";
    }
    EXPECT_EQ(lines, "");
    CDBEndOperation(m);
  }
  CDBEndOperation(n);
}

}  // namespace
