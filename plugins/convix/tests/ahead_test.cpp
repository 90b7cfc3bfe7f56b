// The ENTITIES section read with its records parsed ahead by a helper
// thread draws what one pass draws: the same prims in the same order, the
// same losses and the same word on a file that ends early, whatever the
// line ends, and wherever the helper has to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/convix/dxf/ahead.h"
#include "plugins/convix/losses.h"
#include "plugins/convix/tests/convixfixture.h"
#include "plugins/convix/tests/dxfbuild.h"

namespace convixtest {
namespace {

class Ahead : public ConvixTest {
 protected:
  void TearDown() override {
    DXF_SetReadAhead(0);
    ConvixTest::TearDown();
  }
  // What the import made, prim by prim: elements, texts, attributes (the
  // parts numbered as they first come, the layer by name), then the
  // losses and whether the file ended early.
  std::string Import(const std::string& text, int how, const std::string& name) {
    DXF_SetReadAhead(how);
    std::remove((folder_ + "/DXF.FNT").c_str());  // as the first import found it
    const std::vector<LONG> made = ConvixTest::Import(text, name);
    std::string out;
    std::vector<LONG> parts;
    char line[160];
    for (LONG p : made) {
      double v[64];
      if (CLI_StartPrimData(p) >= 0)
        for (char k; std::memset(v, 0, sizeof v), (k = CLI_GetPrimData(v)) != 0;) {
          out += std::to_string(k);
          for (int i = 0; i < 16; ++i) {
            std::snprintf(line, sizeof line, " %a", v[i]);
            out += line;
          }
          if (const char* t = CLI_GetPrimText()) out += std::string(" \"") + t + "\"";
          out += "\n";
        }
      CLI_PrimAttrInfoTag a = Attr(p);
      const LONG owner = a.Owner;
      auto it = std::find(parts.begin(), parts.end(), owner);
      const long part = owner <= 0 ? -1 : static_cast<long>(it - parts.begin());
      if (owner > 0 && it == parts.end()) parts.push_back(owner);
      const std::string layer = LayerOf(p);
      a.Owner = 0;
      a.Layer = 0;
      const unsigned char* b = reinterpret_cast<const unsigned char*>(&a);
      for (size_t i = 0; i < sizeof a; ++i) out += "0123456789abcdef"[b[i] >> 4], out += "0123456789abcdef"[b[i] & 15];
      out += " part " + std::to_string(part) + " layer " + layer + "\n";
    }
    out += "losses: " + CVX_LossText() + "\nended early: " + (DXF_EndedEarly() ? "yes" : "no") +
           "\nresult: " + std::to_string(result_) + "\n";
    return out;
  }
};

// Many records of every kind the helper parses and of kinds it leaves to
// the importing thread, across several of its batches: an insert with
// attributes, a polyline's vertices, a record no reader takes, stray
// pairs between records, Japanese texts.
L Records(int n, bool heads) {
  L all;
  for (int i = 0; i < n; ++i) {
    const std::string x = std::to_string(i % 300), y = std::to_string(i / 300), layer = i % 3 ? "A" : "W";
    const L head = heads ? L{"5", std::to_string(100 + i), "330", "1F", "100", "AcDbEntity"} : L{};
    auto rec = [&](const char* name, const L& body) {
      L l = {"0", name};
      l.insert(l.end(), head.begin(), head.end());
      l.insert(l.end(), body.begin(), body.end());
      all.insert(all.end(), l.begin(), l.end());
    };
    switch (i % 11) {
      case 0: rec("LINE", {"8", layer, "10", x, "20", y, "11", x + ".5", "21", y + ".25", "62", "3"}); break;
      case 1: rec("POINT", {"8", layer, "10", x, "20", y}); break;
      case 2: rec("CIRCLE", {"8", layer, "10", x, "20", y, "40", "1.5"}); break;
      case 3: rec("ARC", {"8", layer, "10", x, "20", y, "40", "2", "50", "10", "51", "200"}); break;
      case 4: rec("TEXT", {"8", layer, "10", x, "20", y, "40", std::to_string(1 + i % 7), "1", "図面" + x}); break;
      case 5:
        rec("INSERT", {"8", layer, "66", "1", "2", "B", "10", x, "20", y, "50", std::to_string(i % 90)});
        rec("ATTRIB", {"8", layer, "10", x, "20", y, "40", "1", "1", "属性", "2", "T"});
        rec("SEQEND", {});
        break;
      case 6:
        // Polylines of each shape in turn, with their vertices and SEQEND.
        switch (i / 11 % 7) {
          case 0:
            rec("POLYLINE", {"8", layer, "66", "1", "70", "0"});
            rec("VERTEX", {"8", layer, "10", x, "20", y, "42", "0.5"});
            rec("VERTEX", {"8", layer, "10", x + ".75", "20", y});
            break;
          case 1:  // closed, wide: the larger of its widths
            rec("POLYLINE", {"8", layer, "66", "1", "70", "1", "40", "0.25", "41", "0." + x});
            rec("VERTEX", {"8", layer, "10", x, "20", y, "40", "9", "42", "-1"});
            rec("VERTEX", {"8", layer, "10", x + ".5", "20", y + ".5"});
            rec("VERTEX", {"8", layer, "10", x, "20", y + ".5", "42", "0.2"});
            break;
          case 2:  // fitted: a frame vertex stops at its flags, its later pairs read as the polyline's
            rec("POLYLINE", {"8", layer, "66", "1", "70", "2"});
            rec("VERTEX", {"8", layer, "10", x, "20", y, "70", "1"});
            rec("VERTEX", {"8", layer, "10", x + ".5", "20", y, "70", "0", "62", "5", "41", "0.7"});
            rec("VERTEX", {"8", layer, "10", x + ".5", "20", y + ".5", "70", "1"});
            break;
          case 3:  // 3D, closed
            rec("POLYLINE", {"8", layer, "66", "1", "70", "9"});
            rec("VERTEX", {"8", layer, "10", x, "20", y, "30", "4", "70", "32"});
            rec("VERTEX", {"8", layer, "10", x + ".5", "20", y, "30", "2", "70", "32"});
            rec("VERTEX", {"8", layer, "10", x, "20", y + ".5", "30", "1", "70", "32"});
            break;
          case 4:  // a polyface mesh: two faces, an unseen edge
            rec("POLYLINE", {"8", layer, "66", "1", "70", "64", "71", "4", "72", "2"});
            for (const char* d : {"0", ".5"})
              for (const char* e : {"0", ".5"}) rec("VERTEX", {"8", layer, "10", x + d, "20", y + e, "70", "192"});
            rec("VERTEX", {"8", layer, "10", "0", "20", "0", "70", "128", "71", "1", "72", "2", "73", "4"});
            rec("VERTEX", {"8", layer, "10", "0", "20", "0", "70", "128", "71", "-2", "72", "3", "73", "4"});
            break;
          case 5:  // a 2 by 2 polygon mesh, closed in n
            rec("POLYLINE", {"8", layer, "66", "1", "70", "48", "71", "2", "72", "2"});
            for (const char* d : {"0", ".5"})
              for (const char* e : {"0", ".5"}) rec("VERTEX", {"8", layer, "10", x + d, "20", y + e, "70", "64"});
            break;
          case 6:  // seen from below, raised; a record no polyline holds inside the run
            rec("POLYLINE", {"8", layer, "66", "1", "70", "0", "30", "3", "210", "0", "220", "0", "230", "-1"});
            rec("VERTEX", {"8", layer, "10", x, "20", y, "42", "0.4"});
            rec("CIRCLE", {"8", "W", "10", x, "20", y, "40", "1"});
            rec("VERTEX", {"8", layer, "10", x + ".5", "20", y});
            break;
        }
        rec("SEQEND", {"8", layer});
        break;
      case 7: rec("3DFACE", {"8", layer, "10", x, "20", y}); break;
      case 8:
        rec("INSERT", {"8", layer, "2", "B", "10", x, "20", y, "41", "2", "42", "-1"});
        // An attribute no insert reads: placed by the last insert.
        rec("ATTRIB", {"8", layer, "10", "1", "20", "2", "40", "1", "1", "A" + x, "2", "T"});
        break;
      case 9:
        rec("ELLIPSE", {"8", layer, "10", x, "20", y, "11", "3", "21", "1", "40", "0.5", "41", "0", "42", "3"});
        break;
      case 10:
        rec("LWPOLYLINE", {"8", layer, "90", "2", "10", x, "20", y, "42", "0.3", "10", x + ".5", "20", y});
        all.insert(all.end(), {"999", "a stray pair"});  // read past as the loop reads it
        break;
    }
  }
  return all;
}

// Pairs with their codes right-aligned in three characters, as programs
// write them: the helper reads only such pairs (and stops at any other).
std::string Written(const L& pairs, const std::string& end = "\r\n") {
  std::string s;
  for (size_t i = 0; i < pairs.size(); ++i)
    s += (i % 2 == 0 && pairs[i].size() < 3 ? std::string(3 - pairs[i].size(), ' ') : "") + pairs[i] + end;
  return s;
}

TEST_F(Ahead, TheHelperThreadsImportDrawsWhatOnePassDraws) {
  const L tables = Tables({{"A", "CONTINUOUS", 1}, {"W", "CONTINUOUS", 2}});
  const L blocks =
      Blocks({{"B", Cat({Line("A", 0, 0, 2, 0),
                         {"0", "CIRCLE", "8", "0", "10", "1", "20", "1", "40", "1"},
                         {"0",  "POLYLINE", "8",  "0", "66", "1",      "70", "1", "0",  "VERTEX", "10", "0",
                          "20", "0",        "42", "1", "0",  "VERTEX", "10", "1", "20", "0",      "0",  "SEQEND"}})}});
  const L r12Pairs = Cat({tables, blocks, Section("ENTITIES", Records(3600, false)), {"0", "EOF"}});
  const std::string r12 = Written(r12Pairs);
  const std::string r2000 = Written(Cat({tables, blocks, Section("ENTITIES", Records(1200, true)), {"0", "EOF"}}));
  const std::string lf = Written(r12Pairs, "\n");
  // The first CR half way through: the helper's pairs go both ways.
  const size_t half = lf.find("  0\nLINE", lf.size() / 2);
  const std::string halfCr = lf.substr(0, half) + "999\r\nfirst CR\r\n" + lf.substr(half);
  const size_t entities = r12.find("ENTITIES");
  // A value of 300 bytes and a code line that is no number in the middle
  // of the section: the helper stops before them, the importing thread
  // reads on alone.
  const size_t middle = r12.find("  0\r\nLINE", r12.size() / 2);
  const std::string longValue = r12.substr(0, middle) + "999\r\n" + std::string(300, 'x') + "\r\n" + r12.substr(middle);
  const std::string oddCode = r12.substr(0, middle) + "  +8\r\nW\r\n" + r12.substr(middle);
  // The same inside a polyline's run, and the file cut there.
  const size_t vertex = r12.find("VERTEX\r\n", r12.size() / 2) + 8;
  const std::string longInRun = r12.substr(0, vertex) + "999\r\n" + std::string(300, 'x') + "\r\n" + r12.substr(vertex);
  // A polyline that the section's end cuts before its SEQEND, and two
  // runs of VERTEX records with no polyline.
  const std::string unended =
      Written(Cat({tables,
                   blocks,
                   Section("ENTITIES", Cat({Records(400, false),
                                            {"0", "POLYLINE", "8", "A", "66", "1", "0", "VERTEX", "10", "1", "20", "1",
                                             "0", "VERTEX", "10", "2", "20", "1"}})),
                   {"0", "EOF"}}));
  const std::string stray =
      Written(Cat({tables,
                   blocks,
                   Section("ENTITIES", Cat({{"0", "VERTEX", "10", "1", "20", "1", "0", "SEQEND"},
                                            Records(400, false),
                                            {"0", "VERTEX", "10", "1", "20", "1", "0", "SEQEND"}})),
                   {"0", "EOF"}}));
  struct Case {
    const char* what;
    std::string text;
    bool helped;  // whether the helper takes records of it
    bool draws;
  } cases[] = {
      {"R12, CR LF", r12, true, true},
      {"R2000 heads (handle, owner, subclass)", r2000, true, true},
      {"LF", lf, true, true},
      {"LF, then CR LF from the middle", halfCr, true, true},
      {"a long value in the middle", longValue, true, true},
      {"an odd code line in the middle", oddCode, true, true},
      {"cut inside a record", r12.substr(0, r12.size() * 2 / 3), true, true},
      {"a long value inside a polyline's run", longInRun, true, true},
      {"cut inside a polyline's run", r12.substr(0, vertex + 6), true, true},
      {"a polyline the section's end cuts", unended, true, true},
      {"vertices with no polyline", stray, true, true},
      {"cut just after the section's start", r12.substr(0, entities + 12), false, false},
      {"a small file", Written(Cat({tables, Section("ENTITIES", Records(30, false)), {"0", "EOF"}})), true, true},
      {"codes not right-aligned", Dxf(r12Pairs), false, true},
  };

  // No thread of an import is left behind: the process keeps the ones it had.
  auto threads = [] {
    long n = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[128];
      while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "Threads: %ld", &n) == 1) break;
      std::fclose(f);
    }
    return n;
  };
  const long threadsBefore = threads();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string alone = Import(c.text, -1, "alone.dxf");
    const long before = DXF_CountParsedAhead();
    const std::string ahead = Import(c.text, 1, "ahead.dxf");
    EXPECT_EQ(DXF_CountParsedAhead() > before, c.helped);
    if (c.draws) {
      EXPECT_GT(alone.size(), 100u);
    }
    EXPECT_EQ(alone, ahead);
    EXPECT_EQ(threads(), threadsBefore);
  }
}

}  // namespace
}  // namespace convixtest
