// External references of R13 drawings: the paths tried for a reference,
// the prefix of its symbols, and a referenced DWG R13 drawing merged into
// its host (make_dwg13.py writes both); references met again end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/interface/tests/fixture.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"

namespace {

TEST(R13Xref, PathsTriedAndThePrefix) {
  const struct {
    const char *path, *host;
    std::vector<std::string> tries;
    const char* prefix;
  } cases[] = {
      // Relative: the host's folder, then the host's drive with the path
      // from its first backslash; never the process's folder.
      {"PARTS\\WALL", "D:\\WORK\\PLAN.DWG", {"D:\\WORK\\PARTS\\WALL.dwg", "D:\\WALL.dwg"}, "WALL"},
      {"WALL.DWG", "D:\\WORK\\PLAN.DWG", {"D:\\WORK\\WALL.DWG", "D:\\WALL.DWG"}, "WALL"},
      {"C:\\A\\B\\WALL.dwg", "D:\\WORK\\PLAN.DWG", {"C:\\A\\B\\WALL.dwg", "D:\\A\\B\\WALL.dwg"}, "A\\B\\WALL"},
      {"wall", "D:\\PLAN.DWG", {"D:\\wall.dwg"}, "WALL"},
      // Double-byte names: only ASCII letters become capitals.
      {"部品\\ドア", "D:\\WORK\\PLAN.DWG", {"D:\\WORK\\部品\\ドア.dwg", "D:\\ドア.dwg"}, "ドア"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const KDW_XrefPaths p = KDW_XrefPathsOf(c.path, c.host);
    EXPECT_EQ(p.tries, c.tries);
    EXPECT_EQ(p.prefix, c.prefix);
  }
  EXPECT_TRUE(KDW_XrefPathsOf("", "D:\\A.DWG").tries.empty());
}

std::string Make(const kadwix_test::TempFolder& t, const std::string& name, const std::string& json) {
  int rc = -1;
  const std::string out =
      r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                         "dwg " + t.Linux(name + ".dwg") + " " + t.Linux(name + ".dxf") + " '" + json + "'", &rc);
  EXPECT_EQ(rc, 0) << out;
  return t.Windows(name + ".dwg");
}

short BlockNamed(CR13Drawing& d, const char* name) { return d.GetBlockList()->Find(name); }

TEST(R13Xref, AReferencedDrawingJoinsItsHost) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::filesystem::create_directories(t.Linux("PARTS"));
  Make(t, "PARTS/WALL", R"({"layers": [{"name": "A", "color": 1}, {"name": "B", "color": 2}],
      "entities": [{"type": "LINE", "layer": "A", "start": [0, 0, 0], "end": [5, 0, 0]},
                   {"type": "CIRCLE", "layer": "B", "center": [1, 1, 0], "radius": 2}],
      "blocks": [{"name": "POST", "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [0, 1, 0]}]},
                 {"name": "BACK", "xref": "PLAN"}]})");
  const std::string host = Make(t, "PLAN", R"({"layers": [{"name": "WALL", "color": 3}],
      "entities": [{"type": "INSERT", "block": "XWALL", "insert": [10, 10, 0]}],
      "blocks": [{"name": "XWALL", "xref": "PARTS\\WALL"}]})");
  CR13Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDWG(host.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  const short x = BlockNamed(d, "XWALL");
  ASSERT_GE(x, 0);
  char path[256];
  EXPECT_EQ(d.GetXrefPath(x, path), 1);
  EXPECT_STREQ(path, "PARTS\\WALL");
  const int layers = d.GetLayerTableCount();
  const int blocks = d.GetBlockTableCount();
  // The insert refers to the reference's block.
  CDB_ENTITY e;
  ASSERT_GE(d.FirstEntity(-1), 0);
  d.GetCurrentEntity(&e);
  ASSERT_EQ(e.common.type, CDB_INSERT);
  EXPECT_EQ(e.insert.block, x);

  ASSERT_EQ(d.ResolveXREF(x), 1);
  EXPECT_EQ(d.GetXrefPath(x, path), 1);
  EXPECT_STREQ(path, "");
  // Its layers but "0", prefixed; its block and its back reference joined.
  ASSERT_EQ(d.GetLayerTableCount(), layers + 2);
  EXPECT_STREQ(d.GetLayerTable(layers)->name, "WALL|A");
  EXPECT_STREQ(d.GetLayerTable(layers + 1)->name, "WALL|B");
  EXPECT_EQ(d.GetBlockTableCount(), blocks + 2);
  EXPECT_GE(BlockNamed(d, "WALL|POST"), 0);
  // The block walks the reference's model space, on the joined layers.
  std::vector<short> types, layerOf;
  for (int32_t id = d.FirstEntity(x); id >= 0; id = d.NextEntity()) {
    d.GetCurrentEntity(&e);
    types.push_back(e.common.type);
    layerOf.push_back(e.common.layer);
  }
  EXPECT_EQ(types, (std::vector<short>{CDB_LINE, CDB_CIRCLE, CDB_ENDBLK}));
  ASSERT_EQ(layerOf.size(), 3u);
  EXPECT_EQ(layerOf[0], layers);
  EXPECT_EQ(layerOf[1], layers + 1);
  // Resolving again changes nothing; the reference back to the host ends
  // without opening it again, and resolving every block ends.
  EXPECT_EQ(d.ResolveXREF(x), 1);
  EXPECT_EQ(d.GetLayerTableCount(), layers + 2);
  for (int b = 0; b <= d.GetBlockTableCount() && b < 100; ++b)
    EXPECT_EQ(d.ResolveXREF(b), b < d.GetBlockTableCount() ? 1 : 0);
  EXPECT_EQ(d.GetLayerTableCount(), layers + 2);
  const short back = BlockNamed(d, "WALL|BACK");
  ASSERT_GE(back, 0);
  EXPECT_EQ(d.GetBlockList()->GetAt(back)->GetBlockEntity()->m_xrefResolved, 1);
  // A reference whose file is nowhere answers 0 and leaves the host alone.
  kadwix_test::TempFolder u;
  const std::string lone = Make(u, "LONE", R"({"blocks": [{"name": "GONE", "xref": "NOWHERE"}]})");
  CR13Drawing l(nullptr, 0);
  ASSERT_EQ(l.OpenDWG(lone.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(l.LoadDWG(), 1);
  EXPECT_EQ(l.ResolveXREF(BlockNamed(l, "GONE")), 0);
  EXPECT_EQ(l.ResolveXREF(-1), 0);
  EXPECT_EQ(l.GetBlockTableCount(), 1);
}

}  // namespace
