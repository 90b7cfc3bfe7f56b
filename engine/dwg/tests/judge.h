// What the DWG tests ask of the outside judges (ezdxf, Debian's
// python3-ezdxf) and where the shared sample folders lie.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/tests/fixture.h"

inline bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of shared/ beside the tree, or "".
inline std::string Shared(const char* name) {
  const std::string root = std::string(TEKUMA_TEST_DATA) + "/../../../..";
  for (const char* up : {"/../shared/", "/../../shared/"})
    if (IsDir(root + up + name)) return root + up + name;
  return "";
}

// What a Python script printed (the system's Python, where ezdxf is), its
// arguments given as shell words.
inline std::string Python(const std::string& script, const std::string& args) {
  return Shell("/usr/bin/python3 -c \"$(cat <<'PYEOF'\n" + script + "PYEOF\n)\" " + args + " 2>&1");
}

// The file's own structure as data/check_dwg.py checks it ("ok VERSION ..."
// when it passes).
inline std::string CheckDwg(const std::string& dwg) {
  return Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/check_dwg.py' '" + dwg + "' 2>&1");
}

// Header variables as ezdxf's DWG reader decodes them, every CRC checked
// (R2000 through its whole reader; R13 and R14 through its file header and
// header section): the values of the names, separated by spaces ("?" for
// one its walk did not reach), or what went wrong.
inline std::string EzdxfHeader(const std::string& dwg, const std::string& names) {
  const std::string script =
      "import sys, struct\n"
      "from ezdxf.addons.dwg.fileheader import FileHeader\n"
      "from ezdxf.addons.dwg import header_section as hs\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "specs = FileHeader(data, crc_check=True)\n"
      "if specs.version == 'AC1015':\n"
      "    from ezdxf.addons import dwg\n"
      "    dwg.load(data, crc_check=True)\n"
      "seeker, size = specs.sections[0]\n"
      "from ezdxf.addons.dwg.crc import crc8\n"
      "from ezdxf.tools.binarydata import BitStream\n"
      "d = data[seeker:seeker + size]\n"
      // ezdxf's own walk of the variables, kept as far as it goes (its R13
      // and R14 description stops short of the section's end).
      "bs = BitStream(d[20:20 + struct.unpack_from('<L', d, 16)[0]], dxfversion=specs.version)\n"
      "v = {}; lo, hi = hs.ACAD_13, hs.ACAD_LATEST; skip = False\n"
      "try:\n"
      "    for cmd, p in hs.load_commands(hs.HEADER_DESCRIPTION):\n"
      "        if skip: skip = False; continue\n"
      "        if cmd == hs.CMD_SET_VERSION: lo, hi = p\n"
      "        elif cmd == hs.CMD_SKIP_BITS:\n"
      "            if lo <= specs.version <= hi: bs.skip(int(p))\n"
      "        elif cmd == hs.CMD_SKIP_NEXT_IF: skip = eval(p, None, {'header': v})\n"
      "        elif lo <= specs.version <= hi: v[p[0]] = bs.read_code(p[1])\n"
      "except Exception:\n"
      "    pass\n"
      "assert struct.unpack_from('<H', d, len(d) - 18)[0] == crc8(d[16:-18], seed=0xC0C1), 'header CRC'\n"
      "print(' '.join(str(v.get(n, '?')) for n in sys.argv[2].split()))\n";
  return Python(script, "'" + dwg + "' '" + names + "'");
}

// The fixture writer beside the tests: a drawing of the description
// (JSON) as DWG, and as DXF through ezdxf when a second path is given; what
// it printed ("" when it succeeded).
inline std::string MakeDwg(const std::string& json, const std::string& dwg, const std::string& dxf = "") {
  const std::string cmd = "/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/make_dwg.py' --json '" + json +
                          "' '" + dwg + "'" + (dxf.empty() ? "" : " '" + dxf + "'") + " 2>&1";
  return Shell(cmd);
}

// The fixture writer's descriptions of the drawings the reading tests
// check (fixtures_test.cpp), which the save tests write again in every
// release: a thousand lines and ten circles on fifty layers, and views,
// dimension styles and a viewport entity header, in the release given;
// Japanese names, texts, tables and blocks in R2000.
inline std::string FixtureLines(const char* version) {
  return std::string("{\"version\": \"") + version +
         "\", \"generate\": {\"lines\": 1000, \"circles\": 10, \"layers\": 50}}";
}
inline std::string FixtureTables(const char* version) {
  return std::string("{\"version\": \"") + version + "\", " +
         R"("views": [{"name": "PLAN", "center": [30, 40], "height": 25, "width": 35.5, "twist": 0.25},
                          {"name": "ELEV", "ucs_origin": [1, 2, 3]}],
                 "dimstyles": [{"name": "STANDARD"},
                               {"name": "ARCH", "dimasz": 2.5, "dimtxt": 3.5, "dimscale": 100, "dimgap": 1,
                                "dimtad": 1, "dimclrd": 3, "dimpost": "<>mm"}],
                 "vx": [{"name": "", "on": false}],
                 "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]}]})";
}
inline const char kFixtureJapanese[] =
    u8R"({"version": "AC1015", "codepage": 38, "treedepth": 3000, "create_ms": 43200000, "flags_bit9": false,
           "layers": [{"name": "壁", "color": 3}, {"name": "OFF", "color": 7, "off": true, "lw": 31}],
           "entities": [{"type": "TEXT", "layer": "壁", "text": "寝室", "insert": [1, 2], "height": 2.5},
                        {"type": "LINE", "layer": "OFF", "ltype": "BYBLOCK", "start": [0, 0, 0], "end": [3, 4, 5]},
                        {"type": "ARC", "center": [1, 1, 0], "radius": 2, "start_angle": 0.5, "end_angle": 2.0},
                        {"type": "POINT", "location": [7, 8, 9]}],
           "vport": {"center": [120, 80], "height": 250, "aspect": 1.6, "snap": [10, 10], "grid": true},
           "ucs": [{"name": "FRONT"}, {"name": "TOP", "origin": [1, 2, 3]}], "ucsname": "FRONT", "pucsname": "TOP",
           "blocks": [{"name": "DOOR", "entities": [{"type": "CIRCLE", "center": [0, 0, 0], "radius": 0.5}]},
                      {"name": "*D1"}, {"name": "*U2"}]})";

// ezdxf's dump of the built kinds (layer, colour, linetype, points,
// radius, angles, texts, heights, style) over model space and the named
// blocks, and `differences(a, b)`: what a holds and b does not and the other
// way round, over the named blocks of a, as lines.
inline const char kEzdxfValues[] =
    "import sys, ezdxf\n"
    "def dump(doc, names=None):\n"
    "    out = []\n"
    "    r = lambda p: tuple(round(x, 4) for x in p)\n"
    "    for b in doc.blocks:\n"
    "        nm = b.name.upper()\n"
    "        if nm.startswith('*') and nm != '*MODEL_SPACE': continue\n"
    "        if names is not None and nm not in names: continue\n"
    "        for e in b:\n"
    "            t = e.dxftype()\n"
    "            if t == 'LINE': v = (r(e.dxf.start), r(e.dxf.end))\n"
    "            elif t == 'CIRCLE': v = (r(e.dxf.center), round(e.dxf.radius, 4))\n"
    "            elif t == 'ARC': v = (r(e.dxf.center), round(e.dxf.radius, 4), round(e.dxf.start_angle, 3), "
    "round(e.dxf.end_angle, 3))\n"
    "            elif t == 'POINT': v = r(e.dxf.location)\n"
    "            elif t in ('TRACE', 'SOLID', '3DFACE'): v = tuple(r(e.dxf.get('vtx%d' % i)) for i in range(4))\n"
    "            elif t == 'DIMENSION': v = (e.dxf.dimtype & 15, r(e.dxf.defpoint), r(e.dxf.text_midpoint))\n"
    "            elif t == 'TEXT': v = (e.dxf.text, r(e.dxf.insert), round(e.dxf.height, 4), "
    "round(e.dxf.rotation, 3), e.dxf.get('halign', 0), e.dxf.style.upper())\n"
    "            else: continue\n"
    "            out.append((nm, t, e.dxf.layer.upper(), e.dxf.color, e.dxf.linetype.upper(), v))\n"
    "    return out\n"
    "from collections import Counter\n"
    "def differences(a, b):\n"
    "    da = Counter(dump(a)); db = Counter(dump(b, {x.name.upper() for x in a.blocks}))\n"
    "    return (['engine only: %s' % (x,) for x in sorted((da - db).elements())[:10]] +\n"
    "            ['twin only: %s' % (x,) for x in sorted((db - da).elements())[:10]])\n";

// What of the built kinds the engine's DXF holds and the twin does not, and
// the other way round, over model space and the named blocks of the
// engine's file; empty when they agree. The engine writes six significant
// digits, so values are compared to 1e-4.
inline std::string ValueDifferences(const std::string& engineDxf, const std::string& twin) {
  const std::string script = std::string(kEzdxfValues) +
                             "import ezdxf\n"
                             "for line in differences(ezdxf.readfile(sys.argv[1]), ezdxf.readfile(sys.argv[2])):\n"
                             "    print(line)\n";
  return Python(script, "'" + engineDxf + "' '" + twin + "'");
}

// LibreDWG (its WebAssembly build under node, tools/testing/dwg_judge.mjs,
// installed by scripts/setup.sh): why it cannot run here, or "".
inline std::string JudgesFolder() {
  if (const char* e = std::getenv("TEKUMA_JUDGES")) return e;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache/tekuma-judges";
}
inline std::string LibreDwgMissing() {
  struct stat st;
  if (std::system("node --version >/dev/null 2>&1") != 0) return "no node";
  if (stat((JudgesFolder() + "/node_modules/@mlightcad/libredwg-web/dist/libredwg-web.js").c_str(), &st) != 0)
    return "no @mlightcad/libredwg-web in " + JudgesFolder() + " (scripts/setup.sh installs it)";
  return "";
}
// LibreDWG's reading of a file as sorted lines: "error N", "critical 0|1",
// "E KIND COUNT" over the spaces and blocks, "L LAYER", "T TEXT".
inline std::string LibreDwg(const std::string& dwg) {
  return Shell("TEKUMA_JUDGES='" + JudgesFolder() + "' node '" + std::string(TEKUMA_SOURCE_DIR) +
               "/tools/testing/dwg_judge.mjs' --lines '" + dwg + "' 2>&1");
}

// A drawing's reading in LibreDWG's terms (as LibreDwg gives them): "E KIND
// COUNT" over the spaces and every block, each entity under the name kindOf
// gives it (null: not counted), the counts of `kinds` added, and "L LAYER"
// of each layer; sorted, one a line.
template <class KindOf>
std::string LibreDwgTermsOf(CRweDrawing* d, KindOf kindOf, std::map<std::string, int> kinds = {}) {
  auto walk = [&](const CRweBlockRecord& r) {
    for (CRweEntity* e = r.first; e; e = e->next)
      if (const char* k = kindOf(e)) ++kinds[k];
  };
  walk(d->blocks.model);
  walk(d->blocks.paper);
  for (int32_t i = 0; i < d->blocks.count; ++i)
    if (CRweBlockRecord* r = d->blocks.RecordAt(i)) walk(*r);
  std::vector<std::string> lines;
  for (const auto& k : kinds) lines.push_back("E " + k.first + " " + std::to_string(k.second));
  for (int32_t i = 0; i < d->layers.count; ++i) lines.push_back(std::string("L ") + d->layers.GetRecord(i)->name);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// libdxfrw's reading (the second judge, R14 and later) as sorted lines:
// "read 1|0", "E KIND COUNT" of model space, "L LAYER".
inline std::string LibDxfrw(const std::string& dwg) {
  return Shell("TEKUMA_JUDGES='" + JudgesFolder() + "' node '" + std::string(TEKUMA_SOURCE_DIR) +
               "/tools/testing/dwg_judge_dxfrw.mjs' '" + dwg + "' 2>/dev/null");
}

// ezdxf's DWG reader over the file header (and for R2000 the whole file),
// every CRC checked: "" when it accepts them.
inline std::string EzdxfCrc(const std::string& dwg) {
  return Python(
      "import sys\n"
      "from ezdxf.addons.dwg.fileheader import FileHeader\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "h = FileHeader(data, crc_check=True)\n"
      "if h.version == 'AC1015':\n"
      "    from ezdxf.addons import dwg\n"
      "    doc = dwg.load(data, crc_check=True)\n",
      "'" + dwg + "'");
}

// The files saved from one drawing judged in one process: each file's
// structure (check_dwg.py), ezdxf's CRC checks (as EzdxfCrc), and the DXF
// the engine wrote from its read of the file (its path + ".dxf") against the
// twin (as ValueDifferences); a line naming the file for each fault, ""
// when there is none.
inline std::string SavesJudged(const std::vector<std::string>& dwgs, const std::string& twin) {
  const std::string script = std::string(kEzdxfValues) +
                             "sys.path.insert(0, sys.argv[1])\n"
                             "import ezdxf, check_dwg\n"
                             "from ezdxf.addons.dwg.fileheader import FileHeader\n"
                             "from ezdxf.addons import dwg\n"
                             "twin = ezdxf.readfile(sys.argv[2])\n"
                             "for path in sys.argv[3:]:\n"
                             "    said = check_dwg.check(path)\n"
                             "    if not said[0].startswith('ok'): print(path, 'structure:', *said)\n"
                             "    data = open(path, 'rb').read()\n"
                             "    try:\n"
                             "        if FileHeader(data, crc_check=True).version == 'AC1015':\n"
                             "            dwg.load(data, crc_check=True)\n"
                             "    except Exception as e:\n"
                             "        print(path, 'ezdxf:', repr(e))\n"
                             "    for line in differences(ezdxf.readfile(path + '.dxf'), twin): print(path, line)\n";
  std::string args = "'" + std::string(TEKUMA_TEST_DATA) + "' '" + twin + "'";
  for (const std::string& d : dwgs) args += " '" + d + "'";
  return Python(script, args);
}

// What LibreDWG should find of a DXF drawing written as DWG, in the lines
// of LibreDWG() (but for "error" and "critical"), from ezdxf's reading of
// the DXF: the entities by kind over the spaces and blocks (POLYLINE as
// POLYLINE2D or POLYLINE3D, an INSERT's attributes counted; meshes,
// MINSERTs and TRACEs left out, which LibreDWG's web build passes over),
// the layers, the texts.
inline std::string LibreDwgOfDxf(const std::string& dxf) {
  return Python(
      "import sys, ezdxf\n"
      "from collections import Counter\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "c = Counter(); texts = set()\n"
      "for b in doc.blocks:\n"
      "    for e in b:\n"
      "        t = e.dxftype()\n"
      "        if t == 'POLYLINE':\n"
      "            if e.is_poly_face_mesh or e.is_polygon_mesh: continue\n"
      "            t = 'POLYLINE2D' if e.is_2d_polyline else 'POLYLINE3D'\n"
      "        if t == 'TRACE' or t == 'INSERT' and (e.dxf.row_count > 1 or e.dxf.column_count > 1): continue\n"
      "        c[t] += 1\n"
      "        if t == 'INSERT': c['ATTRIB'] += len(e.attribs)\n"
      "        if t in ('TEXT', 'MTEXT'): texts.add(e.dxf.text)\n"
      "for k in sorted(c): print('E', k, c[k])\n"
      "for l in sorted(x.dxf.name for x in doc.layers): print('L', l)\n"
      "for t in sorted(texts): print('T', t)\n",
      "'" + dxf + "'");
}
