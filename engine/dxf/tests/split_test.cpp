// The ENTITIES section read in parts by several threads gives the drawing
// of one pass: a table of sections (the kinds the parts take, kinds and
// groups they leave to the general path, texts and reals whose bytes look
// like an entity start, the section's end, damaged and hostile bytes), in
// ASCII with LF and CR LF and in binary, cut into parts of many sizes (so
// that cuts land on every kind of place, the window's end among them) and
// read by 2 and 4 threads, each compared with the read by one thread: the
// result and its message, every field, the handle map in order and the
// handle seed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/api/registry.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/dxf_load.h"
#include "engine/dxf/tests/compare.h"
#include "engine/dxf/tests/groups.h"
#include "engine/tests/fixture.h"
#include "tools/fuzz/fuzz.h"

namespace {

using namespace dxf_test;
const char* const kFormNames[] = {"LF", "CR LF", "binary", "binary of one-byte codes"};

std::string Hex(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// A real whose eight bytes (little-endian) hold code 0 and "LINE" with its
// zero: in binary it looks like an entity start.
std::string RealLikeACut() {
  const unsigned char bytes[8] = {0x00, 0x00, 'L', 'I', 'N', 'E', 0x00, 0x40};
  double d;
  std::memcpy(&d, bytes, 8);
  char b[64];
  std::snprintf(b, sizeof b, "%a", d);  // read back to the bit
  return b;
}

// Header, tables (layers, the "ByLayer" linetype, a text style) and the
// start of the ENTITIES section.
Groups Head() {
  return {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$HANDSEED"}, {5, "FFFFF"},
          {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {5, "5"}, {70, "2"},
          {0, "LTYPE"}, {5, "14"}, {2, "ByLayer"}, {70, "0"}, {3, ""}, {72, "65"}, {73, "0"}, {40, "0.0"},
          {0, "LTYPE"}, {5, "15"}, {2, "CONTINUOUS"}, {70, "0"}, {3, "Solid"}, {72, "65"}, {73, "0"},
          {40, "0.0"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {70, "3"}, {0, "LAYER"}, {5, "10"},
          {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}, {0, "LAYER"}, {5, "11"}, {2, "L1"}, {70, "0"},
          {62, "1"}, {6, "CONTINUOUS"}, {0, "LAYER"}, {5, "12"}, {2, "Layer Two"}, {70, "0"}, {62, "2"},
          {6, "CONTINUOUS"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "STYLE"}, {5, "3"}, {70, "1"}, {0, "STYLE"},
          {5, "13"}, {2, "STANDARD"}, {70, "0"}, {40, "0.0"}, {41, "1.0"}, {3, "txt"}, {0, "ENDTAB"},
          {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}};
}
const Groups kTail = {{0, "ENDSEC"}, {0, "EOF"}};

// Entity i of the kinds the parts take; texts and reals whose bytes look
// like an entity start or the section's end among them.
Groups Taken(int i) {
  const std::string h = Hex(0x100 + i), x = std::to_string(i) + ".25", layer = i % 3 == 0 ? "L1" : "Layer Two";
  const Groups common = {{5, h}, {330, "1F"}, {100, "AcDbEntity"}, {8, layer}};
  Groups g;
  auto with = [&](const char* name, Groups own) {
    g = {{0, name}};
    g.insert(g.end(), common.begin(), common.end());
    g.insert(g.end(), own.begin(), own.end());
  };
  switch (i % 11) {
    case 0: with("LINE", {{100, "AcDbLine"}, {10, x}, {20, "1.5"}, {30, "0.0"}, {11, "2"}, {21, "3"}, {31, "0"}}); break;
    case 1:
      with("LWPOLYLINE", {{90, "3"}, {70, "1"}, {10, x}, {20, "0.5"}, {10, "2"}, {20, "3"}, {42, "0.5"}, {10, "4"},
                          {20, "5"}, {40, "0.1"}, {41, "0.2"}});
      break;
    case 2: with("ARC", {{10, x}, {20, "2"}, {40, "1.75"}, {50, "15"}, {51, "165"}}); break;
    case 3: with("CIRCLE", {{10, x}, {20, "2"}, {30, "0"}, {40, "0.875"}, {62, "3"}, {6, "CONTINUOUS"}}); break;
    case 4: with("TEXT", {{10, x}, {20, "2"}, {40, "0.35"}, {1, "  0"}, {7, "standard"}}); break;
    case 5: with("TEXT", {{10, x}, {20, "2"}, {40, "0.35"}, {1, "LINE"}, {72, "1"}, {11, "1"}, {21, "2"}}); break;
    case 6: with("TEXT", {{10, x}, {1, "ENDSEC"}, {40, "1"}}); break;
    case 7: with("LINE", {{67, "1"}, {10, x}, {11, RealLikeACut()}, {21, "1"}}); break;  // paper space
    case 8: with("POINT", {{10, x}, {20, "1"}, {50, "30"}}); break;
    case 9: with("ELLIPSE", {{10, x}, {11, "2"}, {40, "0.5"}, {41, "0"}, {42, "6.28"}}); break;
    default: with("3DFACE", {{10, x}, {11, "1"}, {12, "2"}, {13, "3"}, {70, "5"}}); break;
  }
  return g;
}

// Entity i of the kinds and groups the parts leave to the general path.
Groups Refused(int i) {
  const std::string h = Hex(0x8000 + i);
  switch (i % 8) {
    case 0: return {{0, "INSERT"}, {5, h}, {8, "L1"}, {2, "NOBLOCK"}, {10, "1"}};
    case 1: return {{0, "MTEXT"}, {5, h}, {8, "L1"}, {1, "text"}, {10, "1"}};
    case 2: return {{0, "LINE"}, {5, h}, {8, "L1"}, {10, "1"}, {1001, "ACAD"}, {1000, "data"}};
    case 3: return {{0, "LINE"}, {5, h}, {8, "NEW LAYER " + std::to_string(i)}, {10, "1"}};
    case 4: return {{0, "line"}, {5, h}, {8, "L1"}, {10, "1"}};
    case 5: return {{0, "WIDGET"}, {5, h}, {8, "L1"}, {10, "1"}};
    case 6: return {{0, "CIRCLE"}, {5, h}, {5, Hex(0x9000 + i)}, {8, "L1"}, {40, "1"}};
    default: return {{0, "LINE"}, {8, "L1"}, {10, "1"}};  // no handle
  }
}

std::string Section(Form form, int count, int refusedEvery) {
  std::string s = Encode(Head(), form);
  for (int i = 0; i < count; ++i) {
    s += Encode(Taken(i), form);
    if (refusedEvery > 0 && i % refusedEvery == refusedEvery - 1) s += Encode(Refused(i / refusedEvery), form);
  }
  return s;
}

// Layers past the size from which a table answers from its name index,
// named by the entities in other letter cases: the parts look them up in
// the index at once, and the general path adds new layers between parts.
std::string ManyLayers(Form form, int count) {
  Groups head = Head(), layers;
  for (int k = 0; k < 48; ++k)
    layers.insert(layers.end(), {{0, "LAYER"}, {5, Hex(0x40 + k)}, {2, "Many " + std::to_string(k)}, {70, "0"},
                                 {62, "3"}, {6, "CONTINUOUS"}});
  auto at = std::find_if(head.begin(), head.end(), [](const Group& g) { return g.value == "Layer Two"; });
  at = std::find_if(at, head.end(), [](const Group& g) { return g.code == 0 && g.value == "ENDTAB"; });
  head.insert(at, layers.begin(), layers.end());
  std::string s = Encode(head, form);
  for (int i = 0; i < count; ++i) {
    Groups g = Taken(i);
    for (Group& x : g)
      if (x.code == 8) x.value = (i % 2 ? "MANY " : "many ") + std::to_string(i % 48);
    s += Encode(g, form);
    if (i % 5 == 4) s += Encode(Refused(i / 5), form);
  }
  return s;
}

std::string WithSentinel(const std::string& body, Form form) {
  if (form != kBinary && form != kBinaryR12) return body;
  return std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(1, '\0') + body;
}

struct Read {
  int32_t result;
  std::string message;
  CRweDrawing* drawing;
};

// The read, with memory refused after refuseAfter allocations when that
// is not -1.
Read ReadBytes(const std::string& bytes, long refuseAfter = -1) {
  RWE_Registry().ClearMessage();
  Read r{0, "", new CRweDrawing("t.dxf")};
  RWE_TestFailAllocations(refuseAfter);
  r.result = RWE_DxfLoadMemory(r.drawing, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  RWE_TestFailAllocations(-1);
  r.message = RWE_Registry().Message();
  return r;
}

// The split read's knobs for one read, put back after it.
struct SplitKnobs {
  SplitKnobs(uint32_t part, int threads) : part_(g_rweDxfPartBytes), min_(g_rweDxfSplitMinBytes) {
    const char* t = std::getenv("KADRIX40_THREADS");
    had_ = t != nullptr;
    if (t) threads_ = t;
    g_rweDxfPartBytes = part;
    g_rweDxfSplitMinBytes = 0;
    setenv("KADRIX40_THREADS", std::to_string(threads).c_str(), 1);
  }
  ~SplitKnobs() {
    g_rweDxfPartBytes = part_;
    g_rweDxfSplitMinBytes = min_;
    if (had_)
      setenv("KADRIX40_THREADS", threads_.c_str(), 1);
    else
      unsetenv("KADRIX40_THREADS");
  }
  uint32_t part_;
  uint64_t min_;
  bool had_ = false;
  std::string threads_;
};

void SameDrawing(CRweDrawing* split, CRweDrawing* one, const std::string& where) {
  DrawingDiff diff(split, one, 0.0);
  diff.All();
  for (const std::string& l : diff.lines) ADD_FAILURE() << where << ": " << l;
  ASSERT_TRUE(split->handleMap && one->handleMap) << where;
  ASSERT_EQ(split->handleMap->Count(), one->handleMap->Count()) << where;
  for (int32_t i = 0; i < one->handleMap->Count(); ++i) {
    ASSERT_EQ(split->handleMap->Entry(i)->handle, one->handleMap->Entry(i)->handle) << where << " map entry " << i;
  }
  EXPECT_EQ(split->seed, one->seed) << where;
  EXPECT_EQ(split->layers.count, one->layers.count) << where;
}

// Reads the bytes by one thread and split every way; the parts taken
// whole, summed over the split reads.
int CompareSplit(const std::string& bytes, const std::string& name) {
  Read one;
  {
    SplitKnobs k(64, 1);
    one = ReadBytes(bytes);
  }
  int taken = 0;
  for (uint32_t part : {64u, 333u, 4096u, 70000u}) {
    for (int threads : {2, 4}) {
      const std::string where = name + ", parts of " + std::to_string(part) + ", " + std::to_string(threads) + " threads";
      SplitKnobs k(part, threads);
      int before = g_rweDxfPartsTaken;
      Read split = ReadBytes(bytes);
      taken += g_rweDxfPartsTaken - before;
      EXPECT_EQ(split.result, one.result) << where;
      EXPECT_EQ(split.message, one.message) << where;
      if (split.result == 0 && one.result == 0) SameDrawing(split.drawing, one.drawing, where);
      delete split.drawing;
    }
  }
  delete one.drawing;
  return taken;
}

class DxfSplit : public EngineTest {};

// An R12 drawing: every entity, vertex and SEQEND gets a new handle from
// the seed, which the file's handles (when it has them) move past.
// POLYLINE runs of many lengths (parts of every size cut them everywhere),
// among them: vertex handles out of order (the seed jumps inside a run, so
// the new handles break their run), a SEQEND of its own (another layer),
// a vertex with extended data, no vertices; and kinds the parts leave to
// the general path (an INSERT of a block the file never defines makes its
// record; a handle of 0).
struct R12 {
  bool header = true;   // else no HEADER section at all
  bool handles = true;  // $HANDLING 1 and a handle on every object
  int next = 0x100;
  std::string Handle() { return Hex(next++); }
  Groups Head() const {
    Groups g;
    if (header) {
      g = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}};
      if (handles) g.insert(g.end(), {{9, "$HANDLING"}, {70, "1"}, {9, "$HANDSEED"}, {5, "FF"}});
      g.insert(g.end(), {{0, "ENDSEC"}});
    }
    g.insert(g.end(),
             {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "1"}, {0, "LTYPE"},
              {2, "CONTINUOUS"}, {70, "0"}, {3, "Solid"}, {72, "65"}, {73, "0"}, {40, "0.0"}, {0, "ENDTAB"},
              {0, "TABLE"}, {2, "LAYER"}, {70, "3"}, {0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"},
              {6, "CONTINUOUS"}, {0, "LAYER"}, {2, "L1"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"}, {0, "LAYER"},
              {2, "Layer Two"}, {70, "0"}, {62, "2"}, {6, "CONTINUOUS"}, {0, "ENDTAB"}, {0, "TABLE"},
              {2, "STYLE"}, {70, "1"}, {0, "STYLE"}, {2, "STANDARD"}, {70, "0"}, {40, "0.0"}, {41, "1.0"},
              {3, "txt"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    return g;
  }
  // An object's first groups: its name, its handle (when the file has
  // them) and its layer.
  Groups Open(const char* name, const std::string& layer) {
    Groups g = {{0, name}};
    if (handles) g.push_back({5, Handle()});
    g.push_back({8, layer});
    return g;
  }
  Groups Entity(int i) {
    const std::string x = std::to_string(i) + ".5", layer = i % 3 == 0 ? "L1" : "Layer Two";
    auto with = [&](const char* name, Groups own) {
      Groups g = Open(name, layer);
      g.insert(g.end(), own.begin(), own.end());
      return g;
    };
    switch (i % 9) {
      case 0: return with("LINE", {{10, x}, {20, "1.5"}, {30, "0.0"}, {11, "2"}, {21, "3"}, {31, "0"}});
      case 1: return with("ARC", {{10, x}, {20, "2"}, {40, "1.75"}, {50, "15"}, {51, "165"}});
      case 2: return with("CIRCLE", {{10, x}, {20, "2"}, {30, "0"}, {40, "0.875"}, {62, "3"}});
      case 3: return with("TEXT", {{10, x}, {20, "2"}, {40, "0.35"}, {1, "  0"}, {7, "STANDARD"}});
      case 4: return with("POINT", {{10, x}, {20, "1"}});
      default: {
        // A polyline of (i / 9) % 6 vertices (0 to 5).
        const int n = (i / 9) % 6, kind = (i / 54) % 5;
        Groups g = with("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, i % 2 ? "1" : "0"}});
        for (int v = 0; v < n; ++v) {
          Groups vx = Open("VERTEX", layer);
          if (kind == 1 && v == 1 && handles) vx[1].value = Hex(0x70000 + i * 8 + v);  // the seed jumps
          vx.insert(vx.end(), {{10, std::to_string(v) + ".25"}, {20, x}, {30, "0.0"}, {70, "0"}});
          if (kind == 2 && v == 0) vx.push_back({42, "0.5"});
          if (kind == 3 && v == n - 1 && i % 4 == 1) vx.insert(vx.end(), {{1001, "ACAD"}, {1000, "data"}});
          g.insert(g.end(), vx.begin(), vx.end());
        }
        Groups end = Open("SEQEND", kind == 4 && i % 4 == 3 ? "L1" : layer);
        g.insert(g.end(), end.begin(), end.end());
        return g;
      }
    }
  }
  Groups Refused(int i) {
    if (i % 2 == 0) {
      Groups g = Open("INSERT", "L1");
      g.insert(g.end(), {{2, "NOBLOCK" + std::to_string(i)}, {10, "1"}, {20, "2"}});
      return g;
    }
    Groups g = {{0, "LINE"}, {5, handles ? "0" : Handle()}, {8, "L1"}, {10, "1"}, {11, "2"}};
    return g;
  }
  std::string Bytes(Form form, int count, int refusedEvery) {
    next = 0x100;
    std::string s = Encode(Head(), form);
    for (int i = 0; i < count; ++i) {
      s += Encode(Entity(i), form);
      if (refusedEvery > 0 && i % refusedEvery == refusedEvery - 1) s += Encode(Refused(i / refusedEvery), form);
    }
    return WithSentinel(s + Encode(kTail, form), form);
  }
};

TEST_F(DxfSplit, R12ReadsAsOnePass) {
  struct Case {
    const char* name;
    bool header, handles;
    int refusedEvery;
  };
  const Case cases[] = {
      {"R12 with handles", true, true, 0},
      {"R12 without handles", true, false, 0},
      {"R12 with kinds left to the general path", true, true, 7},
      {"no header, no handles", false, false, 11},
  };
  for (const Case& c : cases) {
    for (Form form : {kLf, kCrLf, kBinaryR12}) {
      // (A binary file is of one-byte codes by its header's version.)
      if (!c.header && form == kBinaryR12) continue;
      const std::string name = std::string(c.name) + " (" + kFormNames[form] + ")";
      SCOPED_TRACE(name);
      R12 r12;
      r12.header = c.header;
      r12.handles = c.handles;
      const int taken = CompareSplit(r12.Bytes(form, 500, c.refusedEvery), name);
      EXPECT_GT(taken, 8) << name;
    }
  }
}

TEST_F(DxfSplit, ReadsAsOnePass) {
  struct Case {
    const char* name;
    std::function<std::string(Form)> bytes;
    bool partsTaken;  // some part is taken whole in every form
  };
  const Case cases[] = {
      {"kinds the parts take", [](Form f) { return Section(f, 400, 0) + Encode(kTail, f); }, true},
      {"with kinds and groups left to the general path",
       [](Form f) { return Section(f, 400, 5) + Encode(kTail, f); }, true},
      {"layers of an indexed table", [](Form f) { return ManyLayers(f, 400) + Encode(kTail, f); }, true},
      {"the section's end right after the first entity", [](Form f) { return Section(f, 1, 0) + Encode(kTail, f); },
       false},
      {"no entities", [](Form f) { return Section(f, 0, 0) + Encode(kTail, f); }, false},
      {"cut short inside the section",
       [](Form f) {
         std::string s = Section(f, 300, 4);
         return s.substr(0, s.size() * 2 / 3);
       },
       false},
      {"no section end, the file's end after an entity", [](Form f) { return Section(f, 300, 0); }, false},
      {"a count beyond the file in the middle",
       [](Form f) {
         return Section(f, 200, 0) + Encode({{0, "LWPOLYLINE"}, {5, "7777"}, {8, "L1"}, {90, "100000000"}}, f) +
                Section(f, 200, 0).substr(Encode(Head(), f).size()) + Encode(kTail, f);
       },
       false},
      {"a stray line (ASCII) or byte (binary) in the middle",
       [](Form f) {
         std::string s = Section(f, 300, 0);
         size_t at = s.size() / 2;
         at = s.find(f == kBinary ? std::string("\x08\0", 2) : std::string("  8"), at);
         s.insert(at, f == kBinary ? std::string(1, '\x07') : f == kLf ? "  0\n" : "  0\r\n");
         return s + Encode(kTail, f);
       },
       false},
      {"a code line that is no number near the end",
       [](Form f) {
         std::string s = Section(f, 300, 0);
         s.insert(s.size() - 40, f == kBinary ? std::string("\xff\xff", 2) : std::string("LINE\n"));
         return s + Encode(kTail, f);
       },
       false},
  };
  for (const Case& c : cases) {
    for (Form form : {kLf, kCrLf, kBinary}) {
      const std::string name = std::string(c.name) + " (" + kFormNames[form] + ")";
      SCOPED_TRACE(name);
      int taken = CompareSplit(WithSentinel(c.bytes(form), form), name);
      if (c.partsTaken) {
        EXPECT_GT(taken, 8) << name;
      }
    }
  }
}

// Damaged sections of every kind (mutants of a section of all kinds, R2000
// and R12 with its POLYLINE runs, the mutations inside the section): the
// split read fails or reads exactly as the one-thread read, never otherwise.
TEST_F(DxfSplit, MutantsReadAsOnePass) {
  std::mt19937 rng(4242);
  const struct {
    Form form;
    bool r12;
  } sources[] = {{kLf, false}, {kBinary, false}, {kLf, true}, {kBinaryR12, true}};
  for (const auto& source : sources) {
    const Form form = source.form;
    R12 r12;
    const std::string head = WithSentinel(Encode(source.r12 ? r12.Head() : Head(), form), form);
    const std::string body =
        (source.r12 ? r12.Bytes(form, 150, 4) : WithSentinel(Section(form, 150, 4) + Encode(kTail, form), form))
            .substr(head.size());
    for (int i = 0; i < 150; ++i) {
      std::vector<uint8_t> b(body.begin(), body.end());
      for (int r = 1 + int(rng() % 3); r > 0; --r) fuzz::Mutate(b, rng);
      const std::string bytes = head + std::string(b.begin(), b.end());
      Read one;
      {
        SplitKnobs k(64, 1);
        one = ReadBytes(bytes);
      }
      for (uint32_t part : {64u, 500u}) {
        const std::string where = std::string(kFormNames[form]) + (source.r12 ? " R12" : "") + " mutant " +
                                  std::to_string(i) + ", parts of " + std::to_string(part);
        SplitKnobs k(part, 3);
        Read split = ReadBytes(bytes);
        EXPECT_EQ(split.result, one.result) << where;
        EXPECT_EQ(split.message, one.message) << where;
        if (split.result == 0 && one.result == 0) SameDrawing(split.drawing, one.drawing, where);
        delete split.drawing;
      }
      delete one.drawing;
    }
  }
}

// Memory refused at every point of a split read (part blocks, handle-map
// blocks of the merge, windows): the read fails cleanly or, where the
// refusal fell on something the general path does again, reads exactly as
// by one thread.
TEST_F(DxfSplit, RefusedMemoryFailsCleanly) {
  R12 r12;
  for (const std::string& bytes : {Section(kLf, 600, 9) + Encode(kTail, kLf), r12.Bytes(kLf, 600, 9)}) {
    const char* what = bytes.find("AC1009") != std::string::npos ? "R12" : "R2000";
    Read one;
    {
      SplitKnobs k(64, 1);
      one = ReadBytes(bytes);
    }
    ASSERT_EQ(one.result, 0) << what;
    // One thread as well: the default records a file without OBJECTS gets
    // are made last, and a refusal there must fail the read too.
    for (int threads : {4, 1}) {
      int failed = 0;
      for (long n = 0; n < 120; n += threads == 1 ? 1 : 3) {
        SplitKnobs k(512, threads);
        Read split = ReadBytes(bytes, n);
        const std::string where =
            std::string(what) + ", refused after " + std::to_string(n) + ", " + std::to_string(threads) + " threads";
        if (split.result == 0) {
          SameDrawing(split.drawing, one.drawing, where);
        } else {
          EXPECT_EQ(split.result, RWE_DRAWING_CORRUPTED) << where;
          ++failed;
        }
        delete split.drawing;
      }
      // Both outcomes were met: the refusals reached into the read.
      EXPECT_GT(failed, 0) << what << ", " << threads;
      EXPECT_LT(failed, threads == 1 ? 120 : 40) << what << ", " << threads;
    }
    delete one.drawing;
  }
}

// A file read through its descriptor (part readers read it beside the read
// ahead, which starts again after the parts) and an ezdxf drawing of many
// kinds.
TEST_F(DxfSplit, FilesReadAsOnePass) {
  CRweBitReader::readAheadAnySize = true;
  const std::string path = Path("split.dxf");
  for (Form form : {kLf, kBinary}) {
    std::ofstream(path, std::ios::binary) << WithSentinel(Section(form, 3000, 7) + Encode(kTail, form), form);
    int32_t one, split;
    {
      SplitKnobs k(4096, 1);
      one = CDBStartFileReading(path.c_str());
    }
    {
      SplitKnobs k(4096, 4);
      split = CDBStartFileReading(path.c_str());
    }
    ASSERT_GE(one, 0);
    ASSERT_GE(split, 0);
    SameDrawing(Drawing(split), Drawing(one), kFormNames[form]);
    CDBEndOperation(one);
    CDBEndOperation(split);
  }
  CRweBitReader::readAheadAnySize = false;
  for (int binary = 0; binary < 2; ++binary) {
    const std::string made = Path(binary ? "rich_bin.dxf" : "rich.dxf");
    std::string cmd = "/usr/bin/python3 " + std::string(TEKUMA_TEST_DATA) + "/make_dxf.py '" + made + "' R2000 " +
                      std::to_string(binary) + " 3000 5 --extra 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char buf[256];
    std::string out;
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    ASSERT_EQ(out, "");
    std::ifstream in(made, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(CompareSplit(bytes, binary ? "ezdxf binary" : "ezdxf ASCII"), 8);
  }
}

}  // namespace
