// DWG R13, R14 and R2000 files of other writers (shared/dwg-samples): each
// reads, and where a DXF twin lies in shared/dxf-samples, the kinds this
// reader builds come out as ezdxf reads them from the twin: the same count
// of each kind in model space and in the named blocks, on the same layers,
// with the same colours, linetypes, points, radii, angles, texts and styles.
//
// Each drawing read is also written as DXF R2000, and ezdxf reads the same
// entities from that file.
//
// Without the folders the test is skipped, and fails when CI is set.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dwg/tests/judge.h"

namespace {

const char* Kind(int16_t type) {
  switch (type) {
    case RWE_LINE: return "LINE";
    case RWE_CIRCLE: return "CIRCLE";
    case RWE_ARC: return "ARC";
    case RWE_POINT: return "POINT";
    case RWE_TEXT: return "TEXT";
    case RWE_TRACE: return "TRACE";
    case RWE_SOLID: return "SOLID";
    case RWE_3DFACE: return "3DFACE";
    case RWE_DIMENSION: return "DIMENSION";
    default: return nullptr;
  }
}

// "block kind layer" -> count, for the built kinds: model space, and the
// named blocks (anonymous blocks are numbered apart by each writer).
std::map<std::string, int> EngineCounts(CRweDrawing* d) {
  std::map<std::string, int> out;
  auto walk = [&](const CRweBlockRecord& r, const std::string& space) {
    for (CRweEntity* e = r.first; e; e = e->next)
      if (const char* k = Kind(e->GetType())) {
        const char* layer = d->layers.NameOfHandle(e->layer);
        std::string l = layer ? layer : "?";
        for (char& c : l) c = char(std::toupper(static_cast<unsigned char>(c)));
        ++out[space + " " + k + " " + l];
      }
  };
  walk(d->blocks.model, "model");
  for (int32_t i = 0; i < d->blocks.count; ++i)
    if (CRweBlockRecord* r = d->blocks.RecordAt(i))
      if (r->name && r->name[0] != '*') walk(*r, r->name);
  return out;
}

// The same of the twin, for the named blocks the drawing has (a twin saved
// by a later program holds blocks the drawing never had).
std::map<std::string, int> EzdxfCounts(const std::string& dxf, CRweDrawing* d) {
  std::string names;
  for (int32_t i = 0; i < d->blocks.count; ++i)
    if (CRweBlockRecord* r = d->blocks.RecordAt(i))
      if (r->name && r->name[0] != '*') names += std::string(" '") + r->name + "'";
  const std::string script =
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "kinds = {'LINE', 'CIRCLE', 'ARC', 'POINT', 'TEXT', 'TRACE', 'SOLID', '3DFACE', 'DIMENSION'}\n"
      "from collections import Counter\n"
      "c = Counter()\n"
      "for e in doc.modelspace():\n"
      "    if e.dxftype() in kinds: c['model %s %s' % (e.dxftype(), e.dxf.layer.upper())] += 1\n"
      "names = set(sys.argv[2:])\n"
      "for b in doc.blocks:\n"
      "    if b.name not in names: continue\n"
      "    for e in b:\n"
      "        if e.dxftype() in kinds: c['%s %s %s' % (b.name, e.dxftype(), e.dxf.layer.upper())] += 1\n"
      "for k, v in sorted(c.items()): print('%s\\t%d' % (k, v))\n";
  std::string out =
      Shell("/usr/bin/python3 -c \"$(cat <<'PYEOF'\n" + script + "PYEOF\n)\" '" + dxf + "'" + names + " 2>&1");
  std::map<std::string, int> counts;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) {
      counts["(ezdxf) " + line] = -1;
      continue;
    }
    counts[line.substr(0, tab)] = std::atoi(line.c_str() + tab + 1);
  }
  return counts;
}

class DwgSamples : public EngineTest {};

TEST_F(DwgSamples, EachReadsWithTheEntitiesOfItsTwin) {
  const std::string dwg = Shared("dwg-samples"), dxf = Shared("dxf-samples");
  if (dwg.empty() || dxf.empty()) {
    if (std::getenv("CI")) FAIL() << "shared/dwg-samples or shared/dxf-samples is missing";
    GTEST_SKIP() << "no sample folders beside the tree";
  }
  std::ifstream m(dwg + "/manifest.tsv");
  std::string line;
  int read = 0, compared = 0;
  while (std::getline(m, line)) {
    std::istringstream f(line);
    std::string name, source, commit, path, release;
    std::getline(f, name, '\t'), std::getline(f, source, '\t'), std::getline(f, commit, '\t');
    std::getline(f, path, '\t'), std::getline(f, release, '\t');
    if (release != "AC1012" && release != "AC1014" && release != "AC1015") continue;
    SCOPED_TRACE(name);
    const int32_t n = CDBStartFileReading((dwg + "/" + name).c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    ++read;
    CRweDrawing* d = Drawing(n);
    EXPECT_GT(d->layers.count, 0);
    const std::map<std::string, int> engine = EngineCounts(d);
    // Written as DXF R2000 (what the host hands its converter), ezdxf reads
    // the same entities back.
    const std::string out = Path((name + ".dxf").c_str());
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0) << out;
    EXPECT_EQ(engine, EzdxfCounts(out, d)) << out;
    const std::string twin = dxf + "/" + name.substr(0, name.size() - 4) + ".dxf";
    std::ifstream t(twin);
    if (t) {
      EXPECT_EQ(engine, EzdxfCounts(twin, d)) << twin;
      EXPECT_EQ(ValueDifferences(out, twin), "") << twin;
      ++compared;
    }
    CDBEndOperation(n);
  }
  EXPECT_GE(read, 15);
  EXPECT_GE(compared, 5);
}

// The engine's reading in LibreDWG's terms: the built kinds counted over
// the spaces and every block, and the layer names.
std::string InLibreDwgTerms(CRweDrawing* d) {
  // (TRACE left out: LibreDWG's web build has none in its database.)
  return LibreDwgTermsOf(d, [](CRweEntity* e) { return e->GetType() == RWE_TRACE ? nullptr : Kind(e->GetType()); });
}

// The same of LibreDWG's lines: the built kinds and the layers.
std::string LibreDwgTerms(const std::string& judged) {
  std::istringstream in(judged);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("L ", 0) == 0) lines.push_back(line);
    if (line.rfind("E ", 0) != 0) continue;
    const std::string kind = line.substr(2, line.find(' ', 2) - 2);
    for (const char* k : {"LINE", "CIRCLE", "ARC", "POINT", "TEXT", "SOLID", "3DFACE", "DIMENSION"})
      if (kind == k) lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// LibreDWG reads every R13, R14 and R2000 sample and the fixtures of each
// release without a critical error, and finds the entities of the kinds
// the engine builds, and the layers, that the engine read.
TEST_F(DwgSamples, LibreDwgFindsWhatTheEngineRead) {
  const std::string missing = LibreDwgMissing();
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  std::vector<std::string> files;
  for (const char* v : {"AC1012", "AC1014", "AC1015"}) {
    const std::string dwg = Path((std::string(v) + ".judged.dwg").c_str());
    EXPECT_EQ(MakeDwg(std::string("{\"version\": \"") + v +
                          "\", \"generate\": {\"lines\": 100, \"circles\": 10, \"layers\": 5}, "
                          "\"views\": [{\"name\": \"PLAN\"}], \"dimstyles\": [{\"name\": \"STANDARD\"}], "
                          "\"blocks\": [{\"name\": \"DOOR\", \"entities\": [{\"type\": \"ARC\"}]}], "
                          "\"entities\": [{\"type\": \"TEXT\", \"text\": \"abc\"}, {\"type\": \"POINT\"}]}",
                      dwg),
              "");
    files.push_back(dwg);
  }
  const std::string samples = Shared("dwg-samples");
  if (samples.empty() && std::getenv("CI")) FAIL() << "shared/dwg-samples is missing";
  std::ifstream m(samples + "/manifest.tsv");
  std::string line;
  while (std::getline(m, line)) {
    std::istringstream f(line);
    std::string name, source, commit, path, release;
    std::getline(f, name, '\t'), std::getline(f, source, '\t'), std::getline(f, commit, '\t');
    std::getline(f, path, '\t'), std::getline(f, release, '\t');
    if (release == "AC1012" || release == "AC1014" || release == "AC1015") files.push_back(samples + "/" + name);
  }
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const int32_t n = CDBStartFileReading(file.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const std::string judged = LibreDwg(file);
    EXPECT_NE(judged.find("critical 0\n"), std::string::npos) << judged;
    EXPECT_EQ(InLibreDwgTerms(Drawing(n)), LibreDwgTerms(judged));
    CDBEndOperation(n);
  }
  EXPECT_GE(files.size(), 18u);
}

}  // namespace
