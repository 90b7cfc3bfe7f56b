// The library as a caller sees it: its exported names, and a new drawing
// through the C interface alone.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/tests/fixture.h"

namespace {

using Interface = EngineTest;

// Every function a header declares for export.
std::set<std::string> DeclaredNames(const char* header) {
  // A declaration is found only when its line starts with the export mark and holds the name and
  // the opening parenthesis. A header that cannot be opened gives an empty set, which the size
  // checks in the test catch.
  std::ifstream in(std::string(TEKUMA_SOURCE_DIR) + "/engine/api/" + header);
  std::set<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("RWE_EXPORT ", 0) != 0) continue;
    const size_t q = line.find('(');
    // Searching backwards from the parenthesis leaves blanks among the parameters out of account,
    // and the star ends a pointer return type. In "RWE_EXPORT int32_t CDBNew(" q is 25 and the
    // last blank is at 18, so p is 19 and the name has 6 letters.
    const size_t p = line.find_last_of(" *", q) + 1;
    names.insert(line.substr(p, q - p));
  }
  return names;
}

// Every symbol the library's dynamic table defines.
std::set<std::string> ExportedNames(const std::string& lib) {
  std::set<std::string> names;
  // Each nm line reads address, type, name, hence the third column. If the command fails the set
  // is empty and the comparison fails.
  std::istringstream out(Shell("nm -D --defined-only '" + lib + "' | awk '{print $3}'"));
  for (std::string s; out >> s;) names.insert(s);
  return names;
}

std::string Library(const char* name) { return std::string(TEKUMA_BINARY_DIR) + "/lib/" + name; }

TEST_F(Interface, EachBuildExportsExactlyItsCFunctions) {
  const std::set<std::string> newer = DeclaredNames("kadrix40.h");
  EXPECT_EQ(newer.size(), 116u);
  // The older build lacks these, has the functions of its own header, and
  // names two of the newer build's otherwise.
  const char* const newerOnly[] = {
      "CDBAttribDelete",     "CDBAttribModify",   "CDBVertexModify",  "CDBGetTableIndex", "CDBGetDrawingVersion",
      "CDBLayOutTableCount", "CDBLayOutTableGet", "CDBSaveAs15",      "CDBSaveAsDxf15",   "CDBGetBlockTable",
      "CDBGetLayerTable",    "CDBGetLtypeTable",  "CDBGetStyleTable", "CDBGetUcsTable",   "CDBGetAppidTable",
      "CDBGetDimStyleTable", "CDBGetMlineTable",  "CDBGetVportTable", "CDBGetViewTable",  "CDBSaveAs",
      "CDBAddBlock"};
  // The expected set is the newer one less the 21 names above, joined with the older header's own
  // 14. Checking each erase catches a listed name that the newer header does not declare.
  std::set<std::string> older = newer;
  for (const char* n : newerOnly) EXPECT_EQ(older.erase(n), 1u) << n;
  const std::set<std::string> own = DeclaredNames("kadrix40r14.h");
  EXPECT_EQ(own.size(), 14u);
  for (const char* n : {"CDBGetAutoCADVersion", "CDBLayerTableFind", "CDBMlineTableFind", "PackEntityId",
                        "UnpackEntityId", "CDBSaveAsDWG", "CDBBlockAdd"})
    EXPECT_EQ(own.count(n), 1u) << n;
  older.insert(own.begin(), own.end());

  for (const auto& [lib, names] :
       {std::pair{Library("libkadrix40.so"), newer}, std::pair{Library("libkadrix40r14.so"), older}}) {
    // Only the older library may be absent, and only outside CI. The newer one comes first in the
    // list, so it has been checked before the skip leaves the test.
    if (!Exists(lib) && lib.find("r14") != std::string::npos && !getenv("CI"))
      GTEST_SKIP() << lib << " is not built (TEKUMA_ENGINE_OLDER off)";
    // Equal sets catch both a declared function that is not exported and an export that no header
    // declares.
    EXPECT_EQ(ExportedNames(lib), names) << lib;
    // Both libraries define many of the same names; RTLD_LOCAL keeps them apart, and each lookup
    // goes through this handle. RTLD_NOW makes an unresolved symbol fail here and not at a later
    // call.
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    for (const std::string& n : names) EXPECT_NE(dlsym(h, n.c_str()), nullptr) << lib << ": " << n;
    EXPECT_EQ(dlsym(h, "_ZN11CRweDrawing9NewHandleEv"), nullptr);  // the model stays inside
    // Each build's text of -433, its error texts ending inside the buffer.
    auto message = reinterpret_cast<int32_t (*)(int16_t, char*, int16_t)>(dlsym(h, "CDBGetErrorMessage"));
    ASSERT_NE(message, nullptr);
    char text[64];
    ASSERT_EQ(message(-433, text, sizeof text), 0);
    EXPECT_STREQ(text,
                 lib.find("r14") != std::string::npos ? "Duplicate Table Name" : "Table with this name already exists");
    // Filled with a letter first, so the terminating zero must come from the call itself: a size
    // of 5 leaves four letters and the zero.
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(message(-433, text, 5), 0);
    EXPECT_STREQ(text, lib.find("r14") != std::string::npos ? "Dupl" : "Tabl");
    dlclose(h);
  }
}

TEST_F(Interface, NewDrawingLayerAndLinesThroughTheInterface) {
  ASSERT_EQ(CDBNew(Path("a.tmp").c_str(), 14), 0);
  EXPECT_EQ(CDBLayerTableCount(0), 1);
  RWE_LAYER_TBL layer;
  ASSERT_EQ(CDBLayerTableGet(0, 0, &layer), 0);
  EXPECT_STREQ(layer.name, "0");
  EXPECT_EQ(layer.color, 7);
  ASSERT_NE(layer.handle, nullptr);
  EXPECT_EQ(*layer.handle, 8u);
  // Only drawing 0 is open, so number 7 is refused.
  EXPECT_EQ(CDBLayerTableCount(7), -1);

  RWE_HANDLE* ms = nullptr;
  ASSERT_EQ(CDBBlockTableFindHandle(0, "*Model_Space", &ms), 0);
  // Copied out, so the calls below pass the test's own variable and not the pointer the library
  // answered with.
  RWE_HANDLE model = *ms;
  RWE_ENTITY e;
  ASSERT_EQ(CDBEntityDefault(0, &e, RWE_LINE), 0);
  // One structure serves all three lines and only the end's x changes (0, 1, 2); each add must
  // still give its line a handle of its own.
  for (int i = 0; i < 3; ++i) {
    e.line.end.x = i;
    ASSERT_EQ(CDBEntityAdd(0, &model, &e), 0);
  }
  RWE_HANDLE* h = nullptr;
  ASSERT_EQ(CDBFirstEntity(0, &model, &h), 0);
  std::set<RWE_HANDLE> seen{*h};
  // CDBFirstEntity has already given the first line, so the loop should add two more.
  int walked = 1;
  int32_t r;
  while ((r = CDBGetNextEntity(0, &e)) == 0) {
    ++walked;
    seen.insert(*e.handle);
  }
  // Any nonzero answer ends the loop; this tells the regular end of the entities from a failure.
  EXPECT_EQ(r, -412);
  EXPECT_EQ(walked, 3);
  // Three steps alone could be one line met repeatedly; three distinct handles rule that out.
  EXPECT_EQ(seen.size(), 3u);
  // The new handles lie above every handle the defaults gave out.
  for (RWE_HANDLE x : seen) EXPECT_GT(x, 19u);
}

}  // namespace
