// The library as a caller sees it: its exported names, and a new drawing
// through the C interface alone.
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/tests/fixture.h"

namespace {

using Interface = EngineTest;

// Every CDB name the header declares.
std::set<std::string> DeclaredNames() {
  std::ifstream in(std::string(TEKUMA_SOURCE_DIR) + "/engine/api/kadrix40.h");
  std::set<std::string> names;
  std::string word;
  while (in >> word) {
    auto p = word.find("CDB");
    auto q = word.find('(');
    if (p == 0 && q != std::string::npos) names.insert(word.substr(0, q));
  }
  return names;
}

TEST_F(Interface, TheLibraryExportsItsCFunctionsAndNothingElse) {
  std::set<std::string> names = DeclaredNames();
  EXPECT_EQ(names.size(), 116u);
  std::string lib = std::string(TEKUMA_BINARY_DIR) + "/lib/libkadrix40.so";
  void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  for (const std::string& n : names) EXPECT_NE(dlsym(h, n.c_str()), nullptr) << n;
  EXPECT_EQ(dlsym(h, "_ZN11CRweDrawing9NewHandleEv"), nullptr);  // the model stays inside
  dlclose(h);
  // The dynamic symbol table holds no other function of the engine.
  std::string cmd = "nm -D --defined-only '" + lib + "' | awk '$2==\"T\"{print $3}'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[512];
  int exported = 0;
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    s.erase(s.find_last_not_of("\n") + 1);
    if (s.rfind("CDB", 0) == 0)
      ++exported;
    else if (s.rfind("_Z", 0) == 0)
      ADD_FAILURE() << "exported: " << s;
  }
  pclose(p);
  EXPECT_EQ(exported, 116);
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
  EXPECT_EQ(CDBLayerTableCount(7), -1);

  RWE_HANDLE* ms = nullptr;
  ASSERT_EQ(CDBBlockTableFindHandle(0, "*Model_Space", &ms), 0);
  RWE_HANDLE model = *ms;
  RWE_ENTITY e;
  ASSERT_EQ(CDBEntityDefault(0, &e, RWE_LINE), 0);
  for (int i = 0; i < 3; ++i) {
    e.line.end.x = i;
    ASSERT_EQ(CDBEntityAdd(0, &model, &e), 0);
  }
  RWE_HANDLE* h = nullptr;
  ASSERT_EQ(CDBFirstEntity(0, &model, &h), 0);
  std::set<RWE_HANDLE> seen{*h};
  int walked = 1;
  int32_t r;
  while ((r = CDBGetNextEntity(0, &e)) == 0) {
    ++walked;
    seen.insert(*e.handle);
  }
  EXPECT_EQ(r, -412);
  EXPECT_EQ(walked, 3);
  EXPECT_EQ(seen.size(), 3u);
  // The new handles lie above every handle the defaults gave out.
  for (RWE_HANDLE x : seen) EXPECT_GT(x, 19u);
}

}  // namespace
