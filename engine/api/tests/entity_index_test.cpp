// The handle index behind CDBGotoEntity, CDBGetEntity, CDBEntityModify and
// CDBEntityDelete gives what the walk of the chains gives: the same random
// run of calls, with the index and without, over three blocks, handles
// that are missing, in another block, shared by two entities and changed
// behind the index, and entities added and deleted between the lookups.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/api/entity_index.h"
#include "engine/tests/fixture.h"

namespace {

using EntityIndex = EngineTest;

// The answers of every call and the chains at the end, as text.
std::vector<std::string> RandomRun(const std::string& path, bool useIndex) {
  RWE_TestUseEntityIndex(useIndex);
  std::vector<std::string> log;
  const int32_t n = CDBNew(path.c_str(), 14);
  if (n < 0) return {"no drawing"};
  RWE_HANDLE* spaces[3] = {};
  CDBBlockTableFindHandle(n, "*MODEL_SPACE", &spaces[0]);
  CDBBlockTableFindHandle(n, "*Paper_Space", &spaces[1]);
  RWE_BLOCK_TBL door;
  CDBBlockTableDefault(&door);
  door.name = "DOOR";
  CDBAddBlock(n, &door);
  CDBBlockTableFindHandle(n, "DOOR", &spaces[2]);
  std::mt19937 rng(7);
  std::vector<RWE_HANDLE> handles;
  RWE_ENTITY e;
  auto add = [&](int block, double x) {
    CDBEntityDefault(n, &e, RWE_LINE);
    e.line.start.x = x;
    const int32_t r = CDBEntityAdd(n, spaces[block], &e);
    RWE_ENTITY back;
    if (r == 0 && CDBGetCurrentEntity(n, &back) == 0) handles.push_back(*back.handle);
  };
  for (int i = 0; i < 600; ++i) add(i % 7 == 0 ? 1 : i % 11 == 0 ? 2 : 0, i);
  CRweDrawing* d = RWE_Registry().Get(n);
  // Two entities of one handle, and a handle changed behind the index.
  d->blocks.model.first->next->next->handle = d->blocks.model.first->handle;
  const auto current = [&] { return std::to_string(d->current ? d->current->handle : 0); };
  for (int step = 0; step < 3000; ++step) {
    RWE_HANDLE h = handles[rng() % handles.size()] + (rng() % 10 == 0 ? 5000 : 0);
    const int block = int(rng() % 3);
    std::string line = std::to_string(step) + " ";
    switch (rng() % 6) {
      case 0: line += "goto " + std::to_string(CDBGotoEntity(n, &h)) + " " + current(); break;
      case 1: line += "get " + std::to_string(CDBGetEntity(n, &h, &e)) + " " + current(); break;
      case 2:
        CDBEntityDefault(n, &e, RWE_LINE);
        e.line.end.x = step;
        e.handle = &h;
        line += "modify " + std::to_string(CDBEntityModify(n, spaces[block], &e)) + " " + current();
        break;
      case 3: line += "delete " + std::to_string(CDBEntityDelete(n, spaces[block], &h)) + " " + current(); break;
      case 4:
        add(block, -step);
        line += "add";
        break;
      default:
        if (CRweEntity* first = d->blocks.paper.first) first->handle += 100000;
        line += "renumbered";
    }
    log.push_back(line);
  }
  for (int b = 0; b < 3; ++b) {
    std::string chain = "chain";
    RWE_HANDLE* h = nullptr;
    for (int32_t r = CDBFirstEntity(n, spaces[b], &h); r == 0; r = CDBNextEntity(n, &h)) {
      chain += " " + std::to_string(*h);
      RWE_ENTITY back;
      if (CDBGetCurrentEntity(n, &back) == 0) chain += ":" + std::to_string(back.line.end.x);
    }
    log.push_back(chain);
  }
  CDBEndOperation(n);
  RWE_TestUseEntityIndex(true);
  return log;
}

TEST_F(EntityIndex, TheIndexAnswersAsTheWalkDoes) {
  const std::vector<std::string> walked = RandomRun(Path("walk"), false);
  const std::vector<std::string> indexed = RandomRun(Path("index"), true);
  ASSERT_EQ(indexed.size(), walked.size());
  for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(indexed[i], walked[i]) << "line " << i;
}

}  // namespace
