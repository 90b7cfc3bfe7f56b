// Every DWG the library writes opens in LibreDWG (its WebAssembly build
// under node, tools/testing/dwg_judge.mjs) with no critical error and the
// entities, layers and texts the library wrote: a drawing made here, a
// re-save of another program's R11 DWG and of the R12 DXF samples.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/r12/tests/r12fixture.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"

namespace {

using r12test::TempFolder;

bool IsDir(const std::string& d) {
  struct stat st;
  return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& f) {
  struct stat st;
  return stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SharedFolder(const char* name) {
  for (const char* rel : {"/../shared/", "/../../shared/"}) {
    const std::string d = std::string(TEKUMA_SOURCE_DIR) + rel + name;
    if (IsDir(d)) return d;
  }
  return "";
}

std::string JudgesFolder() {
  if (const char* e = std::getenv("TEKUMA_JUDGES")) return e;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache/tekuma-judges";
}

// Why the judge cannot run here, or "".
std::string JudgeMissing() {
  if (std::system("node --version >/dev/null 2>&1") != 0) return "no node";
  if (!IsFile(JudgesFolder() + "/node_modules/@mlightcad/libredwg-web/dist/libredwg-web.js"))
    return "no @mlightcad/libredwg-web in " + JudgesFolder() + " (scripts/setup.sh installs it)";
  return "";
}

// Skips without the judge or the data, and fails for it under CI.
#define NEED(why)                                \
  do {                                           \
    const std::string missing_ = (why);          \
    if (!missing_.empty()) {                     \
      if (std::getenv("CI")) FAIL() << missing_; \
      GTEST_SKIP() << missing_;                  \
    }                                            \
  } while (0)

std::string Run(const std::string& cmd) {
  std::string out;
  std::FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// LibreDWG's reading of a file as sorted lines.
std::string Judge(const std::string& linuxPath) {
  return Run("TEKUMA_JUDGES='" + JudgesFolder() + "' node " TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs --lines '" +
             linuxPath + "'");
}

// A text of the library in UTF-8, its \U+XXXX escapes as the characters
// they stand for (as LibreDWG gives them).
std::string Utf8Of(const char* sjisText) {
  const std::string u = enc::Cp932ToUtf8(sjisText);
  std::string out;
  for (size_t i = 0; i < u.size();) {
    unsigned cp = 0;
    if (u.compare(i, 3, "\\U+") == 0 && i + 7 <= u.size() && std::sscanf(u.c_str() + i + 3, "%4x", &cp) == 1 &&
        std::isxdigit(static_cast<unsigned char>(u[i + 6]))) {
      if (cp < 0x80) {
        out += char(cp);
      } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
      } else {
        out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
      }
      i += 7;
    } else {
      out += u[i++];
    }
  }
  return out;
}

// Lines of a reading with every character past ASCII as '*': texts of other
// code pages are the importer's to convert, not this judge's to compare.
std::string AsciiFolded(const std::string& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(lines[i]);
    if (b < 0x80) {
      out += char(b);
    } else if ((b & 0xC0) != 0x80) {
      out += '*';
    }
  }
  return out;
}

// The library's own reading in the judge's terms: entities by LibreDWG's
// kind names (the spaces and the blocks), layers, texts in UTF-8.
std::string Library(short h) {
  std::map<std::string, int> kinds;
  std::multiset<std::string> texts;
  std::set<std::string> layers;
  auto kind = [](const CDB_ENTITY& e) -> std::string {
    switch (e.common.type) {
      case CDB_LINE: return "LINE";
      case CDB_POINT: return "POINT";
      case CDB_CIRCLE: return "CIRCLE";
      case CDB_ARC: return "ARC";
      case CDB_TEXT: return "TEXT";
      case CDB_SHAPE: return "SHAPE";
      case CDB_TRACE: return "TRACE";
      case CDB_SOLID: return "SOLID";
      case CDB_INSERT: return "INSERT";
      case CDB_ATTDEF: return "ATTDEF";
      case CDB_ATTRIB: return "ATTRIB";
      case CDB_3DFACE: return "3DFACE";
      case CDB_DIMENSION: return "DIMENSION";
      case CDB_VIEWPORT: return "VIEWPORT";
      case CDB_POLYLINE:
        return (e.polyline.flags & 8)    ? "POLYLINE3D"
               : (e.polyline.flags & 16) ? "POLYLINE_MESH"
               : (e.polyline.flags & 64) ? "POLYLINE_PFACE"
                                         : "POLYLINE2D";
      default: return "";
    }
  };
  auto walk = [&](short block) {
    CDB_ENTITY e;
    for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h)) {
      std::memset(static_cast<void*>(&e), 0, sizeof e);
      if (CDBGetCurrentEntity(h, &e) < 0) break;
      // LibreDWG's conversion hands out no attributes (it keeps them with
      // their inserts), traces or polyface meshes: those are not counted.
      const std::string k = kind(e);
      if (!k.empty() && k != "ATTRIB" && k != "POLYLINE_PFACE" && k != "TRACE") ++kinds[k];
      if (e.common.type == CDB_TEXT && e.text.value) texts.insert(Utf8Of(e.text.value));
      KDW_FreeEntityCopy(&e);
    }
  };
  walk(-1);
  CDB_STARTBLOCK_ENTITY_type b;
  short k = 0;
  for (short r = CDBGetFirstBlock(h, &b); r >= 0; r = CDBGetNextBlock(h, &b), ++k) {
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    walk(k);
  }
  layers.insert("0");  // LibreDWG gives every drawing its layer "0"
  for (short i = 0; i < CDBLayerTableCount(h); ++i) {
    CDB_LAYER_TBL_type l{};
    if (CDBLayerTableGet(h, i, &l) == 0 && l.name) layers.insert(Utf8Of(l.name));
  }
  std::ostringstream o;
  o << "error 0\ncritical 0\n";
  for (const auto& [name, n] : kinds) o << "E " << name << ' ' << n << '\n';
  for (const auto& n : layers) o << "L " << n << '\n';
  for (const auto& t : texts) o << "T " << t << '\n';
  return o.str();
}

// A drawing of lines, circles, arcs, Japanese texts and layers, read from
// DXF and written as DWG (the literals are Shift-JIS, as the system's).
std::string MadeHere() {
  std::string s =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$DWGCODEPAGE\n  3\nANSI_932\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n3\n"
      "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nWALL\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\n寸法\n 70\n0\n 62\n3\n  6\nCONTINUOUS\n"
      "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  auto line = [&](double x1, double y1, double x2, double y2, const char* layer) {
    s += "  0\nLINE\n  8\n" + std::string(layer) + "\n 10\n" + std::to_string(x1) + "\n 20\n" + std::to_string(y1) +
         "\n 30\n0\n 11\n" + std::to_string(x2) + "\n 21\n" + std::to_string(y2) + "\n 31\n0\n";
  };
  line(1000, 2000, 4000, 2000, "WALL");
  line(4000, 2000, 4000, 5000, "WALL");
  line(0, 0, 100, 100, "0");
  s += "  0\nCIRCLE\n  8\nWALL\n 10\n500\n 20\n500\n 30\n0\n 40\n250\n";
  s += "  0\nCIRCLE\n  8\n0\n 10\n-50\n 20\n75\n 30\n0\n 40\n12.5\n";
  s += "  0\nARC\n  8\n寸法\n 10\n0\n 20\n0\n 30\n0\n 40\n300\n 50\n0\n 51\n90\n";
  s += "  0\nTEXT\n  8\n寸法\n 10\n10\n 20\n20\n 30\n0\n 40\n250\n  1\n日本語の文字\n";
  s += "  0\nTEXT\n  8\nWALL\n 10\n10\n 20\n-400\n 30\n0\n 40\n100\n  1\n壁 A-1 ｶﾅ\n";
  s += "  0\nENDSEC\n  0\nEOF\n";
  return s;
}

// LibreDWG reads the re-saved file with no critical error and finds what
// the library reads in it (kinds and counts, layers, texts).
void ExpectJudgedAlike(const TempFolder& t, const std::string& source, const std::string& target, bool fold = false) {
  auto as = [fold](const std::string& lines) { return fold ? AsciiFolded(lines) : lines; };
  const short h = CDBStartFileReading(winpath::ToWindows(source).c_str(), nullptr);
  ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
  ASSERT_EQ(CDBSaveAsDWG(h, t.Windows(target).c_str()), 0) << CDBGetReadErrorNumber(h);
  const std::string want = Library(h);
  CDBEndOperation(h);
  EXPECT_EQ(as(Judge(t.Linux(target))), as(want));
  // The library reads its own file as it read the source.
  const short back = CDBStartFileReading(t.Windows(target).c_str(), nullptr);
  ASSERT_GE(back, 0) << CDBGetReadErrorNumber(back);
  EXPECT_EQ(Library(back), want);
  CDBEndOperation(back);
}

TEST(R12LibreDwg, ADrawingMadeHereOpensWithItsEntitiesLayersAndTexts) {
  NEED(JudgeMissing());
  r12test::NoControlFile nc;
  TempFolder t;
  t.Put("made.dxf", MadeHere());
  ExpectJudgedAlike(t, t.Linux("made.dxf"), "made.dwg");
  const std::string seen = Judge(t.Linux("made.dwg"));
  EXPECT_NE(seen.find(u8"T 日本語の文字\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find(u8"T 壁 A-1 ｶﾅ\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find(u8"L 寸法\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("E LINE 3\n"), std::string::npos) << seen;
}

// The reading benchmark's kinds: polylines with their vertices, inserts of
// blocks that hold a line and a Japanese text, texts on several layers.
TEST(R12LibreDwg, PolylinesInsertsAndBlocksOpenWithTheirEntities) {
  NEED(JudgeMissing());
  r12test::NoControlFile nc;
  TempFolder t;
  std::string s =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$DWGCODEPAGE\n  3\nANSI_932\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n3\n"
      "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nL1\n 70\n0\n 62\n2\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nL2\n 70\n0\n 62\n3\n  6\nCONTINUOUS\n"
      "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n";
  for (const char* name : {"B0", "B1"})
    s += std::string("  0\nBLOCK\n  8\n0\n  2\n") + name + "\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n" +
         "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n5\n 21\n0\n 31\n0\n"
         "  0\nTEXT\n  8\n0\n 10\n0\n 20\n1\n 30\n0\n 40\n1\n  1\n部品" +
         name + "\n  0\nENDBLK\n  8\n0\n";
  s += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < 3; ++i) {
    const std::string layer = i % 2 ? "L1" : "L2", x = std::to_string(i * 10);
    s += "  0\nPOLYLINE\n  8\n" + layer + "\n 66\n1\n 10\n0\n 20\n0\n 30\n0\n";
    for (const char* v : {"0\n 20\n0", "5.5\n 20\n0", "5.5\n 20\n4.25", "1.125\n 20\n2"})
      s += "  0\nVERTEX\n  8\n" + layer + "\n 10\n" + v + "\n 30\n0\n";
    s += "  0\nSEQEND\n  8\n" + layer + "\n";
    s += "  0\nINSERT\n  8\n" + layer + "\n  2\nB" + std::to_string(i % 2) + "\n 10\n" + x + "\n 20\n8\n 30\n0\n";
    s += "  0\nTEXT\n  8\n" + layer + "\n 10\n" + x + "\n 20\n-3\n 30\n0\n 40\n2.5\n 50\n90\n  1\n壁" +
         std::to_string(i) + " 寸法\n";
  }
  s += "  0\nENDSEC\n  0\nEOF\n";
  t.Put("kinds.dxf", s);
  ExpectJudgedAlike(t, t.Linux("kinds.dxf"), "kinds.dwg");
  const std::string seen = Judge(t.Linux("kinds.dwg"));
  for (const char* want :
       {"E POLYLINE2D 3\n", "E INSERT 3\n", "E LINE 2\n", "E TEXT 5\n", u8"T 部品B1\n", u8"T 壁2 寸法\n"})
    EXPECT_NE(seen.find(want), std::string::npos) << want << seen;
}

// Another program's R11 DWG and the R12 DXF samples, each saved as DWG.
TEST(R12LibreDwg, OtherProgramsDrawingsSavedAsDwgOpen) {
  NEED(JudgeMissing());
  const std::string dwg = SharedFolder("dwg-samples"), dxf = SharedFolder("dxf-samples");
  NEED(dwg.empty() || dxf.empty() ? "no shared/dwg-samples or shared/dxf-samples beside the tree" : "");
  r12test::NoControlFile nc;
  TempFolder t;
  std::vector<std::string> sources = {dwg + "/ldwg_r11_ACEB10.dwg"};
  std::ifstream manifest(dxf + "/manifest.tsv");
  ASSERT_TRUE(manifest) << dxf;
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> col;
    std::istringstream cells(line);
    for (std::string c; std::getline(cells, c, '\t');) col.push_back(c);
    if (col.size() >= 5 && col[4] == "AC1009") sources.push_back(dxf + "/" + col[0]);
  }
  ASSERT_GT(sources.size(), 3u);
  int judged = 0;
  for (const std::string& s : sources) {
    SCOPED_TRACE(s);
    const short h = CDBStartFileReading(winpath::ToWindows(s).c_str(), nullptr);
    if (h < 0) continue;  // refused on reading (the reading tests judge that)
    CDBEndOperation(h);
    ExpectJudgedAlike(t, s, "again.dwg", true);
    ++judged;
  }
  EXPECT_GT(judged, 3);
}

}  // namespace
