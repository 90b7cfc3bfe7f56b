// Files other programs wrote (the shared DXF samples, read where they are):
// each R12 file opens through the C interface and its layers, blocks and
// entities equal ezdxf's reading of it; every other file ends in a result
// with a reason, never a crash or a hang.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/tests/r12fixture.h"
#include "platform/kernel/paths.h"

namespace {

std::string SamplesFolder() {
  struct stat st;
  if (const char* e = std::getenv("TEKUMA_DXF_SAMPLES")) return stat(e, &st) == 0 && S_ISDIR(st.st_mode) ? e : "";
  for (const char* rel : {"/../shared/dxf-samples", "/../../shared/dxf-samples"}) {
    std::string d = std::string(TEKUMA_SOURCE_DIR) + rel;
    if (stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return d;
  }
  return "";
}

// A name as the summary prints it: "~" for one outside ASCII (escaped
// characters included).
std::string Brief(const char* name) {
  std::string s = name ? name : "";
  for (unsigned char c : s)
    if (c >= 128) return "~";
  if (s.find("\\U+") != std::string::npos || s.find("\\M+") != std::string::npos) return "~";
  return s;
}

const char* TypeName(int type) {
  switch (type) {
    case CDB_LINE: return "LINE";
    case CDB_POINT: return "POINT";
    case CDB_CIRCLE: return "CIRCLE";
    case CDB_SHAPE: return "SHAPE";
    case CDB_TEXT: return "TEXT";
    case CDB_ARC: return "ARC";
    case CDB_TRACE: return "TRACE";
    case CDB_SOLID: return "SOLID";
    case CDB_INSERT: return "INSERT";
    case CDB_ATTDEF: return "ATTDEF";
    case CDB_ATTRIB: return "ATTRIB";
    case CDB_SEQEND: return "SEQEND";
    case CDB_POLYLINE: return "POLYLINE";
    case CDB_VERTEX: return "VERTEX";
    case CDB_3DFACE: return "3DFACE";
    case CDB_DIMENSION: return "DIMENSION";
    case CDB_VIEWPORT: return "VIEWPORT";
    default: return "?";
  }
}

bool LayoutBlock(std::string n) {
  for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
  return n == "*model_space" || n == "*paper_space" || n == "$model_space" || n == "$paper_space";
}

// The library's reading in the summary's form; the layers on their own.
std::string Summary(short h, std::vector<std::string>& layers) {
  std::ostringstream o;
  const short n = CDBLayerTableCount(h);
  for (short i = 0; i < n; ++i) {
    CDB_LAYER_TBL_type l{};
    if (CDBLayerTableGet(h, i, &l) == 0) layers.push_back(Brief(l.name));
  }
  auto entities = [&](short block) {
    CDB_ENTITY e;
    for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h)) {
      if (CDBGetCurrentEntity(h, &e) < 0) continue;
      if (e.common.type != CDB_ENDBLK) {
        CDB_LAYER_TBL_type l{};
        const char* layer = CDBLayerTableGet(h, e.common.layer, &l) >= 0 ? l.name : "?";
        o << "E " << TypeName(e.common.type) << ' ' << Brief(layer) << '\n';
      }
      KDW_FreeEntityCopy(&e);
    }
  };
  entities(-1);
  CDB_STARTBLOCK_ENTITY_type b;
  short k = 0;
  for (short r = CDBGetFirstBlock(h, &b); r >= 0; r = CDBGetNextBlock(h, &b), ++k) {
    const std::string name = b.name ? b.name : "";
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    if (LayoutBlock(name)) continue;
    o << "B " << Brief(name.c_str()) << '\n';
    entities(k);
  }
  return o.str();
}

// The manifest's rows (name, repository, commit, path, release, form, ...),
// comments left out; none without the manifest.
std::vector<std::vector<std::string>> ManifestRows(const std::string& folder) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream manifest(folder + "/manifest.tsv");
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty() || line[0] == '#') continue;
    rows.emplace_back();
    std::istringstream cells(line);
    for (std::string c; std::getline(cells, c, '\t');) rows.back().push_back(c);
  }
  return rows;
}

TEST(R12Samples, OtherProgramsFilesReadAsEzdxfReadsThem) {
  const std::string folder = SamplesFolder();
  if (folder.empty() && std::getenv("CI"))
    FAIL()
        << "CI is set and the DXF sample folder (TEKUMA_DXF_SAMPLES or shared/dxf-samples beside the tree) is missing";
  if (folder.empty()) GTEST_SKIP() << "no DXF sample folder (set TEKUMA_DXF_SAMPLES or put shared/dxf-samples beside the tree)";
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  r12test::NoControlFile nc;
  const std::vector<std::vector<std::string>> rows = ManifestRows(folder);
  ASSERT_FALSE(rows.empty()) << folder;
  int r12files = 0;
  for (const std::vector<std::string>& col : rows) {
    ASSERT_GE(col.size(), 6u) << col[0];
    const std::string& name = col[0];
    const std::string& release = col[4];
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    const short h = CDBStartFileReading(winpath::ToWindows(path).c_str(), nullptr);
    if (release != "AC1009") {
      // Other releases and files without one: opened or refused with a reason.
      if (h >= 0) {
        std::vector<std::string> layers;
        Summary(h, layers);
        CDBEndOperation(h);
      } else {
        EXPECT_NE(CDBGetReadErrorNumber(h), -422) << "refused without a reason";
      }
      continue;
    }
    int rc = -1;
    const std::string want =
        r12test::RunScript("exchange/r12/tests/make_entities.py", "--summary '" + path + "' 2>/dev/null", &rc);
    ASSERT_EQ(rc, 0) << want;
    if (want.rfind("REFUSED", 0) == 0) {
      if (h >= 0) CDBEndOperation(h);
      EXPECT_LT(h, 0) << "ezdxf refuses it: " << want;
      if (h < 0) {
        EXPECT_NE(CDBGetReadErrorNumber(h), -422);
      }
      continue;
    }
    if (want.rfind("FAILED", 0) == 0) {
      // No reading to compare with: walked whole, whatever it holds.
      if (h >= 0) {
        std::vector<std::string> layers;
        EXPECT_NE(Summary(h, layers), "");
        CDBEndOperation(h);
      }
      continue;
    }
    ++r12files;
    ASSERT_GE(h, 0) << "error " << CDBGetReadErrorNumber(h);
    std::vector<std::string> layers;
    const std::string got = Summary(h, layers);
    EXPECT_EQ(CDBEndOperation(h), 0);
    // ezdxf adds the layers "0" and "Defpoints" to a drawing without them.
    // It also makes an empty block of every BLOCK_RECORD entry that a file
    // of a later release's form carries without a block definition.
    std::vector<std::string> wantLayers;
    std::string rest;
    std::vector<std::string> lines;
    std::istringstream w(want);
    for (std::string l; std::getline(w, l);) lines.push_back(l);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const bool empty = i + 1 == lines.size() || lines[i + 1].rfind("E ", 0) != 0;
      if (l.rfind("B ", 0) == 0 && empty && got.find(l + "\n") == std::string::npos) continue;
      if (l.rfind("L ", 0) == 0) {
        const std::string n = l.substr(2);
        bool have = false;
        for (auto& g : layers) have = have || g == n;
        if (have || (n != "0" && n != "Defpoints")) wantLayers.push_back(n);
      } else {
        rest += l + "\n";
      }
    }
    EXPECT_EQ(layers, wantLayers);
    EXPECT_EQ(got, rest);
  }
  EXPECT_GT(r12files, 0);
}

// ---- ogrinfo's listing of the ASCII R12 files

// Per layer (named as the summary names them) and kind of feature: the
// count. Kinds: "point", "text", "insert", "drawn" (every other geometry).
using KindCounts = std::map<std::pair<std::string, std::string>, int>;

// ogrinfo's features of its "entities" layer, block references left whole.
bool OgrFeatures(const std::string& path, KindCounts* out) {
  const std::string cmd = "/usr/bin/ogrinfo -ro -q --config DXF_INLINE_BLOCKS FALSE -al '" + path + "' 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string layerOfOgr, layer, kind;
  bool inFeature = false, text = false, insert = false;
  auto finish = [&]() {
    if (inFeature && layerOfOgr == "entities" && !kind.empty())
      ++(*out)[{Brief(layer.c_str()), insert ? "insert" : text ? "text" : kind}];
    inFeature = text = insert = false;
    layer.clear();
    kind.clear();
  };
  char buf[65536];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string l = buf;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (l.rfind("Layer name: ", 0) == 0) {
      finish();
      layerOfOgr = l.substr(12);
    } else if (l.rfind("OGRFeature(", 0) == 0) {
      finish();
      inFeature = true;
    } else if (l.rfind("  Layer (String) = ", 0) == 0) {
      layer = l.substr(19);
    } else if (l.rfind("  Text (String) = ", 0) == 0) {
      text = true;
    } else if (l.rfind("  BlockName (String) = ", 0) == 0) {
      insert = true;
    } else if (l.size() > 2 && l[0] == ' ' && l[1] == ' ' && std::isupper(static_cast<unsigned char>(l[2])) &&
               l.find(" = ") == std::string::npos) {
      // The geometry's well-known text.
      kind = l.rfind("  POINT", 0) == 0 ? "point" : "drawn";
    }
  }
  finish();
  return pclose(p) == 0;
}

// The library's reading in ogrinfo's kinds, and the layers where ogrinfo
// lists more than the entities themselves: DIMENSIONs come out as the
// lines, solids, points and texts of their blocks (a block entity on layer
// "0" on the dimension's layer), ATTRIBs and ATTDEFs as texts.
void LibraryKinds(short h, KindCounts* kinds, std::set<std::string>* expanded) {
  std::vector<std::pair<short, std::string>> dimensions;
  CDB_ENTITY e;
  auto layerName = [&](short index) {
    CDB_LAYER_TBL_type l{};
    return Brief(CDBLayerTableGet(h, index, &l) >= 0 ? l.name : "?");
  };
  for (int32_t id = CDBFirstEntity(h, -1); id >= 0; id = CDBNextEntity(h)) {
    if (CDBGetCurrentEntity(h, &e) < 0) continue;
    const std::string layer = layerName(e.common.layer);
    switch (e.common.type) {
      case CDB_POINT: ++(*kinds)[{layer, "point"}]; break;
      case CDB_TEXT: ++(*kinds)[{layer, "text"}]; break;
      case CDB_INSERT:
        (*kinds)[{layer, "insert"}] += std::max<int>(1, e.insert.rows) * std::max<int>(1, e.insert.columns);
        break;
      case CDB_LINE: case CDB_3DLINE: case CDB_ARC: case CDB_CIRCLE: case CDB_POLYLINE: case CDB_TRACE:
      case CDB_SOLID: case CDB_3DFACE:
        ++(*kinds)[{layer, "drawn"}];
        break;
      case CDB_ATTRIB: case CDB_ATTDEF: expanded->insert(layer); break;
      case CDB_DIMENSION:
        expanded->insert(layer);
        dimensions.push_back({e.dimension.block, layer});
        break;
      default: break;
    }
    KDW_FreeEntityCopy(&e);
  }
  for (const auto& [block, layer] : dimensions)
    for (int32_t id = block >= 0 ? CDBFirstEntity(h, block) : -1; id >= 0; id = CDBNextEntity(h)) {
      if (CDBGetCurrentEntity(h, &e) < 0) continue;
      const std::string own = layerName(e.common.layer);
      expanded->insert(own == "0" ? layer : own);
      KDW_FreeEntityCopy(&e);
    }
}

// ogrinfo (gdal-bin) reads the ASCII R12 files of other programs into the
// same entities, layer by layer: the same points, texts, block references
// and drawn shapes, and on the layers where it expands dimensions and
// attributes at least those.
TEST(R12Samples, OgrinfoListsTheSameEntities) {
  const std::string folder = SamplesFolder();
  if (folder.empty() && std::getenv("CI"))
    FAIL()
        << "CI is set and the DXF sample folder (TEKUMA_DXF_SAMPLES or shared/dxf-samples beside the tree) is missing";
  if (folder.empty()) GTEST_SKIP() << "no DXF sample folder (set TEKUMA_DXF_SAMPLES or put shared/dxf-samples beside the tree)";
  if (access("/usr/bin/ogrinfo", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/ogrinfo (gdal-bin): the outside check is skipped";
  r12test::NoControlFile nc;
  int compared = 0;
  for (const std::vector<std::string>& col : ManifestRows(folder)) {
    if (col.size() < 6 || col[4] != "AC1009" || col[5] != "ASCII") continue;
    SCOPED_TRACE(col[0]);
    const std::string path = folder + "/" + col[0];
    KindCounts ogr;
    if (!OgrFeatures(path, &ogr)) continue;  // a file ogrinfo cannot open is not compared
    const short h = CDBStartFileReading(winpath::ToWindows(path).c_str(), nullptr);
    ASSERT_GE(h, 0) << "error " << CDBGetReadErrorNumber(h);
    KindCounts ours;
    std::set<std::string> expanded;
    LibraryKinds(h, &ours, &expanded);
    EXPECT_EQ(CDBEndOperation(h), 0);
    ++compared;
    std::set<std::pair<std::string, std::string>> keys;
    for (const auto& k : ogr) keys.insert(k.first);
    for (const auto& k : ours) keys.insert(k.first);
    for (const auto& key : keys) {
      const int want = ours.count(key) ? ours.at(key) : 0, got = ogr.count(key) ? ogr.at(key) : 0;
      if (expanded.count(key.first) && key.second != "insert") EXPECT_GE(got, want) << key.first << " " << key.second;
      else EXPECT_EQ(got, want) << key.first << " " << key.second;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
